#!/bin/sh
# disklore-find over a shelf of catalogues, side by side in one run with
# LC_ALL=C grep -c -a over the same files, warm: the floor of reading the
# bytes at all. The shelf is SHELF catalogues of 16,379 files each (1000 by
# default, about 620 MB, made once under BUILD_DIR/bench/shelf-SHELF in
# about half a minute and kept), with a few planted hits. Goals: the
# search for GAME*.* at most twice the grep and at most 1 second; its
# peak memory at most 64 MB above the find's own start on an empty folder.
#   sh bench/find.sh BUILD_DIR        (SHELF=100 sh bench/find.sh ... for a quick run)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$(cd "${1:-build/bench}" && pwd)
maker="$build/bench/make_shelf"
find_prog="$build/disklore-find"
for t in "$maker" "$find_prog"; do
  [ -x "$t" ] || { echo "find: build it first ($t)"; exit 1; }
done
count=${SHELF:-1000}
runs=${RUNS:-7}
shelf="$build/bench/shelf-$count"
if [ ! -f "$shelf.complete" ]; then
  rm -rf "$shelf"
  mkdir -p "$shelf"
  t0=$(date +%s)
  "$maker" "$shelf" "$count"
  : >"$shelf.complete"
  echo "find: made $count catalogues in $(($(date +%s) - t0)) s"
fi
empty=$(mktemp -d /tmp/disklore-find-XXXXXX)
mkdir "$empty/none"
trap 'rm -rf "$empty"' EXIT INT TERM
bytes=$(cat "$shelf"/*.DIR | wc -c)
expected=$(( (count + 96) / 97 ))

hits=$("$find_prog" --name 'GAME*.*' "$shelf" | tail -n +2 | wc -l)
if [ "$hits" -ne "$expected" ]; then
  echo "find: $hits hits, not the $expected planted"
  exit 1
fi
# Both write to a file: grep writing to /dev/null stops at the first match.
search() { "$find_prog" --name 'GAME*.*' "$shelf" >"$empty/find.out"; }
floor() { (cd "$shelf" && LC_ALL=C grep -c -a GAME ./*.DIR >"$empty/grep.out"); }
search
floor
best_us search >/dev/null
find_best=$bestus
best_us floor >/dev/null
grep_best=$bestus
echo "find: $count catalogues, $bytes bytes, $hits hits, best of $runs runs"
record "find --name GAME*.* vs grep -c -a GAME" "${find_best} us vs ${grep_best} us" \
  "$(ratio "$find_best" "$grep_best")" "<= 2"
record "find --name GAME*.* vs 1 s" "${find_best} us" "$(ratio "$find_best" 1000000)" "<= 1"

if [ -x /usr/bin/time ]; then
  start_kb=$(/usr/bin/time -f %M "$find_prog" "$empty/none" 2>&1 >/dev/null | tail -1)
  shelf_kb=$(/usr/bin/time -f %M "$find_prog" --name 'GAME*.*' "$shelf" 2>&1 >/dev/null | tail -1)
  above=$((shelf_kb - start_kb))
  record "find memory above an empty start vs 64 MB" "${above} kB (${shelf_kb} kB vs ${start_kb} kB)" \
    "$(ratio "$above" 65536)" "<= 1"
else
  echo "find: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
fi
exit 0
