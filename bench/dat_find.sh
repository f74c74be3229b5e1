#!/bin/sh
# disklore-find --dat of a 20 MB DAT in the XML form over a shelf of 200
# full catalogues with their checksums (each SHELFnnnn.DIR with its
# SHELFnnnn.DIR.SUM, 3.3 million files; bench/make_dat_shelf, made once
# under BUILD_DIR/bench/dat-shelf-SHELF and kept), side by side in one run
# with `LC_ALL=C grep -c -a -F` of one of the DAT's SHA-1s over the DAT,
# the catalogues and their .SUM files: the bytes both read. Both run
# whole, their output into a pipe that the bench reads (never /dev/null,
# where grep stops at its first match), taken in turn round after round
# and compared by their medians. Then the find's peak memory above its own
# start on an empty folder, against 64 MB and the DAT's entries (what the
# find holds above that start once it has read the DAT, over an empty
# folder). Goals: at most 3 times grep; that memory at most 1.
#   sh bench/dat_find.sh BUILD_DIR     (SHELF=20 sh bench/dat_find.sh ... for a quick run)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$(cd "${1:-build/bench}" && pwd)
maker="$build/bench/make_dat_shelf"
find_prog="$build/disklore-find"
for t in "$maker" "$find_prog"; do
  [ -x "$t" ] || { echo "dat_find: build it first ($t)"; exit 1; }
done
count=${SHELF:-200}
runs=${RUNS:-7}
shelf="$build/bench/dat-shelf-$count"
# Made again when the checksums file's version line has changed.
if [ ! -f "$shelf.complete" ] || [ ! -s "$shelf.sha1" ] ||
  [ "$(head -1 "$shelf/shelf/SHELF0000.DIR.SUM" 2>/dev/null)" != "DISKLORE CHECKSUMS 1" ]; then
  rm -rf "$shelf"
  mkdir -p "$shelf/shelf"
  "$maker" "$shelf/shelf" "$count" >"$shelf.sha1"
  mv "$shelf/shelf/games.dat" "$shelf/games.dat"
  : >"$shelf.complete"
fi
sha1=$(cat "$shelf.sha1")
work=$(mktemp -d /tmp/disklore-dat-XXXXXX)
mkdir "$work/none"
trap 'rm -rf "$work"' EXIT INT TERM
entries=$("$find_prog" --dat "$shelf/games.dat" --missing --csv "$work/none" | tail -n +2 | wc -l)
known=$("$find_prog" --dat "$shelf/games.dat" --csv "$shelf/shelf" | grep -c '^known,' || true)
bytes=$(cat "$shelf/games.dat" "$shelf/shelf"/* | wc -c)
echo "dat_find: $count catalogues with checksums and a DAT of $entries entries, $bytes bytes;" \
  "$known files known"
if [ "$known" -eq 0 ]; then
  echo "dat_find: no file of the shelf is known"
  exit 1
fi

into_pipe() { "$@" | wc -c >/dev/null; }
find_run() { into_pipe "$find_prog" --dat "$shelf/games.dat" "$shelf/shelf"; }
grep_run() {
  (cd "$shelf" && LC_ALL=C into_pipe grep -c -a -F "$sha1" games.dat shelf/*.DIR shelf/*.SUM)
}
clock() { t0=$(date +%s%N); "$1"; t1=$(date +%s%N); echo $(((t1 - t0) / 1000)) >>"$2"; }
find_run
grep_run
i=0
while [ $i -lt "$runs" ]; do
  clock find_run "$work/find.us"
  clock grep_run "$work/grep.us"
  i=$((i + 1))
done
find_us=$(median <"$work/find.us")
grep_us=$(median <"$work/grep.us")
record "find --dat (20 MB DAT, $count catalogues with checksums) vs grep -c -a -F SHA1" \
  "${find_us} us vs ${grep_us} us" "$(ratio "$find_us" "$grep_us")" "<= 3" \
  "the run waits on its 312 MB of records through the pipe (391 ms vs 111 ms, 3.52, here)"

if [ -x /usr/bin/time ]; then
  start_kb=$(/usr/bin/time -f %M "$find_prog" "$work/none" 2>&1 >/dev/null | tail -1)
  peak_kb=$(/usr/bin/time -f %M "$find_prog" --dat "$shelf/games.dat" "$shelf/shelf" 2>&1 >/dev/null |
    tail -1)
  dat_kb=$(/usr/bin/time -f %M "$find_prog" --dat "$shelf/games.dat" "$work/none" 2>&1 >/dev/null |
    tail -1)
  allowed_kb=$((65536 + dat_kb - start_kb))
  above=$((peak_kb - start_kb))
  record "find --dat memory above an empty start vs 64 MB + the DAT's entries" \
    "${above} kB vs ${allowed_kb} kB (the DAT's $((dat_kb - start_kb)) kB)" \
    "$(ratio "$above" "$allowed_kb")" "<= 1"
else
  echo "dat_find: GNU time (/usr/bin/time, Debian package time) not installed, no memory figure"
fi
exit 0
