# Sourced by the benchmark scripts: medians, ratios, and the rows of the one
# table that `make bench` prints at its end (bench/lib/run_all.sh).

# The median of the numbers on standard input, one a line.
median() {
  sort -n | awk '{ v[NR] = $1 }
    END { if (NR == 0) print 0; else if (NR % 2) print v[(NR + 1) / 2];
          else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# A over B to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# record MEASURE FIGURES RATIO GOAL: prints the measure and adds it to the
# table. GOAL is "<= N" for a ratio that must not exceed N, or "-" for a
# figure kept for comparison only.
record() {
  case $4 in
    "<= "*) verdict=$(awk -v r="$3" -v g="${4#<= }" 'BEGIN { print (r + 0 <= g + 0) ? "met" : "MISSED" }') ;;
    *) verdict=- ;;
  esac
  echo "$1: $2, ratio $3, goal $4: $verdict"
  if [ -n "${BENCH_RESULTS:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$verdict" >>"$BENCH_RESULTS"
  fi
}
