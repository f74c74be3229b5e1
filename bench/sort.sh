#!/bin/sh
# The sort of the S command with eight keys on the benchmark catalogue
# (bench/lib/catalogue.h), against std::sort over keys extracted beforehand.
# Goal: at most 1.5 times that floor, and no allocation during the sort.
#   sh bench/sort.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/sort_bench"
[ -x "$tool" ] || { echo "sort: build it first ($tool)"; exit 1; }
out=$("$tool" "${RUNS:-15}")
echo "$out"
# "... sortfiles N us, floor N us; N allocations during the sort"
ours=$(echo "$out" | sed -n 's/.*sortfiles \([0-9]*\) us.*/\1/p')
floor=$(echo "$out" | sed -n 's/.*floor \([0-9]*\) us.*/\1/p')
allocs=$(echo "$out" | sed -n 's/.* \([0-9]*\) allocations during the sort.*/\1/p')
if [ -z "$ours" ] || [ -z "$floor" ] || [ -z "$allocs" ]; then
  echo "sort: no measure in the output of $tool"
  exit 1
fi
record "S, 8 keys, sortfiles vs std::sort of extracted keys, in process" "$ours us vs $floor us" \
  "$(ratio "$ours" "$floor")" "<= 1.5"
record "S, 8 keys, allocations during the sort, in process" "$allocs" "$allocs" "<= 0"
