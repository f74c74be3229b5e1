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

# record MEASURE FIGURES RATIO GOAL [WHY]: prints the measure and adds it
# to the table. GOAL is "<= N" for a ratio that must not exceed N, or "-"
# for a figure kept for comparison only. WHY, the reason a goal is missed,
# follows MISSED when it is.
record() {
  case $4 in
    "<= "*) verdict=$(awk -v r="$3" -v g="${4#<= }" 'BEGIN { print (r + 0 <= g + 0) ? "met" : "MISSED" }') ;;
    *) verdict=- ;;
  esac
  if [ "$verdict" = MISSED ] && [ -n "${5:-}" ]; then verdict="MISSED: $5"; fi
  echo "$1: $2, ratio $3, goal $4: $verdict"
  if [ -n "${BENCH_RESULTS:-}" ]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$verdict" >>"$BENCH_RESULTS"
  fi
}

# best_us COMMAND...: the best wall time of $runs runs of a command, in
# microseconds (for the measures the machine's noise would swamp as medians).
best_us() {
  bestus=
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(date +%s%N)
    "$@" || true
    t1=$(date +%s%N)
    us=$(((t1 - t0) / 1000))
    if [ -z "$bestus" ] || [ "$us" -lt "$bestus" ]; then bestus=$us; fi
    i=$((i + 1))
  done
  echo "$bestus"
}

# instructions_of ROUTINE COMMAND...: the instructions callgrind counts for
# one run of the command (its standard input as given, its output into a
# pipe), inside ROUTINE (a callgrind --toggle-collect pattern) or, with
# ROUTINE "-", in all of it.
instructions_of() {
  routine=$1
  shift
  log=$(mktemp /tmp/disklore-callgrind-XXXXXX)
  if [ "$routine" = - ]; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log" "$@" 2>/dev/null |
      cat >/dev/null
  else
    valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log" \
      --toggle-collect="$routine" "$@" 2>/dev/null | cat >/dev/null
  fi
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' "$log" | tail -1
  rm -f "$log"
}

# can_count NAME TOOL: whether callgrind can count TOOL's instructions
# (valgrind there, TOOL built without sanitizers); says why not under NAME.
can_count() {
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "$1: instructions: valgrind not installed"
    return 1
  elif ldd "$2" | grep -q libasan; then
    echo "$1: instructions: $2 is built with sanitizers; use a Release build"
    return 1
  fi
  return 0
}
