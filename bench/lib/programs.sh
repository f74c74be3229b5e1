# Sourced by the benchmarks that run the program built in BUILD_DIR (their
# first argument, build/bench by default) against the clock.

# built_programs BENCH BUILD_DIR: sets $build, $timer (bench/time_run),
# $make_db (bench/make_db) and $prog (BUILD_DIR/disklore, or $DISKLORE,
# made absolute); the benchmark BENCH ends when one is not built.
built_programs() {
  build=$(cd "$2" && pwd)
  timer="$build/bench/time_run"
  make_db="$build/bench/make_db"
  prog=${DISKLORE:-$build/disklore}
  case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
  for t in "$timer" "$make_db" "$prog"; do
    [ -x "$t" ] || { echo "$1: build it first ($t)"; exit 1; }
  done
}
