#!/bin/sh
# Runs every benchmark script of bench/ and ends with one table of all
# their measures: each ratio, its goal, met or missed. Fails only when a
# script could not measure; a missed goal shows in the table.
#   sh bench/lib/run_all.sh BUILD_DIR
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
export BENCH_RESULTS="$build/bench/results.tsv"
: >"$BENCH_RESULTS"
status=0
for script in "$here"/*.sh; do
  name=$(basename "$script" .sh)
  echo "== $name"
  if ! sh "$script" "$build"; then
    printf '%s\t%s\t-\t-\tFAILED\n' "$name" "did not run to its end" >>"$BENCH_RESULTS"
    status=1
  fi
done
echo
awk -F '\t' '
  { for (i = 1; i <= 5; i++) { cell[NR, i] = $i; if (length($i) > w[i]) w[i] = length($i) } }
  END {
    split("measure|figures (medians unless best)|ratio|goal|result", head, "|")
    for (i = 1; i <= 5; i++) if (length(head[i]) > w[i]) w[i] = length(head[i])
    fmt = "%-" w[1] "s  %-" w[2] "s  %" w[3] "s  %-" w[4] "s  %s\n"
    printf fmt, head[1], head[2], head[3], head[4], head[5]
    for (r = 1; r <= NR; r++) printf fmt, cell[r, 1], cell[r, 2], cell[r, 3], cell[r, 4], cell[r, 5]
  }' "$BENCH_RESULTS"
exit $status
