#!/bin/sh
# The find's sort across catalogues (keys -5,1) over every file of 20
# copies of the benchmark catalogue, against std::sort over keys extracted
# beforehand. Goal: at most 1.5 times that floor.
#   sh bench/find_sort.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/find_sort_bench"
[ -x "$tool" ] || { echo "find_sort: build it first ($tool)"; exit 1; }
out=$("$tool" 20 "${RUNS:-9}")
echo "$out"
ours=$(echo "$out" | sed -n 's/.*sort_found \([0-9]*\) us.*/\1/p')
floor=$(echo "$out" | sed -n 's/.*floor \([0-9]*\) us.*/\1/p')
if [ -z "$ours" ] || [ -z "$floor" ]; then
  echo "find_sort: no measure in the output of $tool"
  exit 1
fi
record "find --sort -5,1 vs std::sort of extracted keys" "$ours us vs $floor us" \
  "$(ratio "$ours" "$floor")" "<= 1.5"
