#!/bin/sh
# disklore-find over a shelf of catalogues, side by side in one run with
# ripgrep (`rg -c -a`, Debian package ripgrep) over the same files, warm:
# the fastest scan of the bytes there is. Both run whole, as a user runs
# them, on the same cores (all of them, then `taskset -c 0` for both), and
# both write into a pipe that the bench reads (not /dev/null, where a grep
# may stop at its first match). The shelf is SHELF catalogues of 16,379
# files each (1000 by default, about 620 MB, made once under
# BUILD_DIR/bench/shelf-SHELF in about half a minute and kept), with a few
# planted hits. Goals: the search for GAME*.* at most twice `rg -c -a GAME`
# on all cores and at most 1.5 times on one; `--text WORD` at most twice
# `rg -c -a -i WORD` on all cores; the search for GAME*.* at most 1 second;
# its peak memory at most 64 MB above the find's own start on an empty
# folder; `--sort` (by a name, by a text, by texts and more than two keys,
# by every key) and `--duplicates`, every file a hit, at most 512 MB each,
# and with the checksums files beside the catalogues at most 768 MB.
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
command -v rg >/dev/null || { echo "find: ripgrep (Debian package ripgrep) not installed"; exit 0; }
command -v taskset >/dev/null || { echo "find: taskset (Debian package util-linux) not installed"; exit 0; }
# --text with a word no text of the shelf holds (every text read and
# searched, no hit: the scan itself, as for the name), and with one held by
# 690,000 texts, where writing the hits is most of the work.
rare=${RARE_WORD:-zebra}
word=${WORD:-draft}
# Each command's output goes into a pipe read to its end by the bench.
into_pipe() { "$@" | wc -c >"$empty/bytes.out"; }
find_name() { into_pipe "$@" "$find_prog" --name 'GAME*.*' "$shelf"; }
rg_name() { (cd "$shelf" && into_pipe "$@" rg -c -a GAME .); }
find_text() { into_pipe "$@" "$find_prog" --text "$word" "$shelf"; }
rg_text() { (cd "$shelf" && into_pipe "$@" rg -c -a -i "$word" .); }
find_rare() { into_pipe "$@" "$find_prog" --text "$rare" "$shelf"; }
rg_rare() { (cd "$shelf" && into_pipe "$@" rg -c -a -i "$rare" .); }
# compare MEASURE GOAL FIND RG [taskset ARGS]: best of $runs runs of each;
# $why, when set, the reason should the goal be missed.
compare() {
  measure=$1 goal=$2 mine=$3 theirs=$4
  shift 4
  "$mine" "$@"
  "$theirs" "$@"
  best_us "$mine" "$@" >/dev/null
  mine_us=$bestus
  best_us "$theirs" "$@" >/dev/null
  theirs_us=$bestus
  record "$measure" "${mine_us} us vs ${theirs_us} us" "$(ratio "$mine_us" "$theirs_us")" "$goal" \
    "${why:-}"
  why=
}
# The listing of the hits of --text alone, made once, through a pipe.
pipe_listing() { into_pipe cat "$empty/listing.out"; }
text_hits=$("$find_prog" --text "$word" "$shelf" | tail -n +2 | wc -l)
echo "find: $count catalogues, $bytes bytes, $hits hits of GAME*.*, $text_hits of --text $word," \
  "best of $runs runs"
compare "find --name GAME*.* vs rg -c -a GAME, all cores" "<= 2" find_name rg_name
find_best=$mine_us
why="beyond the kernel's copy of the shelf, which both pay, each of the find's"
why="$why $((count * 16379)) entries is walked by its texts' line ends and its numbers checked"
compare "find --name GAME*.* vs rg -c -a GAME, one core" "<= 1.5" find_name rg_name taskset -c 0
why="the find reads every entry and checks its numbers, where rg searches bytes"
compare "find --text $rare (no hit) vs rg -c -a -i $rare, all cores" "<= 2" find_rare rg_rare
"$find_prog" --text "$word" "$shelf" >"$empty/listing.out"
listing_bytes=$(wc -c <"$empty/listing.out")
listing_us=$(best_us pipe_listing)
why="the find writes $listing_bytes bytes of listing where rg writes $count counts;"
why="$why piping that listing alone takes ${listing_us} us"
compare "find --text $word ($text_hits hits) vs rg -c -a -i $word, all cores" "<= 2" \
  find_text rg_text
record "piping the listing of --text $word alone (cat) vs the find" "${listing_us} us" \
  "$(ratio "$listing_us" "$mine_us")" "-"
record "find --name GAME*.* vs 1 s" "${find_best} us" "$(ratio "$find_best" 1000000)" "<= 1"

if [ -x /usr/bin/time ]; then
  start_kb=$(/usr/bin/time -f %M "$find_prog" "$empty/none" 2>&1 >/dev/null | tail -1)
  shelf_kb=$(/usr/bin/time -f %M "$find_prog" --name 'GAME*.*' "$shelf" 2>&1 >/dev/null | tail -1)
  above=$((shelf_kb - start_kb))
  record "find memory above an empty start vs 64 MB" "${above} kB (${shelf_kb} kB vs ${start_kb} kB)" \
    "$(ratio "$above" 65536)" "<= 1"
  # Every file of the shelf a hit: the sort and the duplicates hold each
  # hit's keys alone, never its record; texts as ranks in a table of the
  # shelf's. Whole process, the median of MEM_RUNS runs (3 by default) of
  # the peak and of the time, the output into a pipe.
  mem_runs=${MEM_RUNS:-3}
  peak_of() {
    log=$(mktemp /tmp/disklore-peak-XXXXXX)
    i=0
    while [ $i -lt "$mem_runs" ]; do
      /usr/bin/time -a -o "$log" -f "%M %e" "$find_prog" "$@" | cat >/dev/null
      i=$((i + 1))
    done
    peak_kb=$(cut -d' ' -f1 "$log" | median)
    peak_s=$(cut -d' ' -f2 "$log" | awk '{ printf "%d\n", $1 * 1000 }' | median)
    rm -f "$log"
  }
  for what in "--sort 1" "--sort 7" "--sort 8,-4,3" "--sort 2,1,3,4,5,6,7,8" "--duplicates"; do
    # shellcheck disable=SC2086 # the options and their arguments, several words
    peak_of $what "$shelf"
    record "find $what (every file a hit) peak memory vs 512 MB" "${peak_kb} kB, ${peak_s} ms" \
      "$(ratio "$peak_kb" 524288)" "<= 1"
  done
  # The same shelf with its checksums files (every tenth file of other
  # bytes on each catalogue): the duplicates split by SHA-1 and grouped by
  # it alone, at most 768 MB.
  sums_shelf="$build/bench/shelf-sums-$count"
  if [ ! -f "$sums_shelf.complete" ]; then
    rm -rf "$sums_shelf"
    mkdir -p "$sums_shelf"
    "$maker" "$sums_shelf" "$count" sums
    : >"$sums_shelf.complete"
  fi
  for what in "--duplicates" "--duplicates --by-content"; do
    # shellcheck disable=SC2086 # the options, one or two words
    peak_of $what "$sums_shelf"
    record "find $what with checksums peak memory vs 768 MB" "${peak_kb} kB, ${peak_s} ms" \
      "$(ratio "$peak_kb" 786432)" "<= 1"
  done
else
  echo "find: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
fi
exit 0
