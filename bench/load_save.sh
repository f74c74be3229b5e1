#!/bin/sh
# Whole runs of the program fed their keys through a pipe, side by side in
# one run with cp of the same database file: start, G of a database of
# 16379 files (comments on a third of them), quit; and start, G, W to a new
# name, quit. Prints both ratios to the copy in wall time (best of several
# runs, warm cache) and in instructions (callgrind). Goals: the load run at
# most 2.5 times the copy, the load-and-save run at most 4 times.
#   sh bench/load_save.sh BUILD_DIR
# The program is build/release/disklore (`make`), or $DISKLORE.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/bench}
tool="$build/bench/make_db"
prog=${DISKLORE:-$root/build/release/disklore}
[ -x "$tool" ] || { echo "load_save: build the tools first ($tool)"; exit 1; }
[ -x "$prog" ] || { echo "load_save: build the program first (make; $prog)"; exit 1; }
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
case $tool in /*) ;; *) tool=$(pwd)/$tool ;; esac
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-load-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# The database, and a configuration whose limits hold it.
"$tool" BENCH.DIR DISKLORE.CNF 16379
size=$(wc -c <BENCH.DIR)

# No instructions, no configuration changes, not saved; then the command.
load_keys='nNNGBENCH.DIR\rQY'
save_keys='nNNGBENCH.DIR\rWNEW.DIR\rQY'
load_run() { printf "$load_keys" | "$prog" >/dev/null 2>&1; }
save_run() { rm -f NEW.DIR NEW.BAK; printf "$save_keys" | "$prog" >/dev/null 2>&1; }
copy_run() { rm -f COPY.DIR; cp BENCH.DIR COPY.DIR; }

# The runs must do what they are timed for.
save_run || true
if ! cmp -s BENCH.DIR NEW.DIR; then
  echo "load_save: the program did not load and save the database (is the file layer built in?)"
  exit 1
fi

best_us() {  # best wall time of $runs runs of a command, in microseconds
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

instructions() {  # instructions of one run of a command, through callgrind
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --trace-children=no "$@" 2>&1 |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1
}

copy_us=$(best_us copy_run)
load_us=$(best_us load_run)
save_us=$(best_us save_run)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
echo "load_save: database of 16379 files, $size bytes"
echo "load_save: cp ${copy_us} us, start+G+Q ${load_us} us ($(ratio "$load_us" "$copy_us") x), start+G+W+Q ${save_us} us ($(ratio "$save_us" "$copy_us") x)"

if command -v valgrind >/dev/null 2>&1; then
  rm -f COPY.DIR
  copy_ir=$(instructions cp BENCH.DIR COPY.DIR)
  printf "$load_keys" >load.keys
  printf "$save_keys" >save.keys
  load_ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" <load.keys 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1)
  rm -f NEW.DIR NEW.BAK
  save_ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$prog" <save.keys 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | tail -1)
  echo "load_save: instructions: cp ${copy_ir}, start+G+Q ${load_ir} ($(ratio "$load_ir" "$copy_ir") x), start+G+W+Q ${save_ir} ($(ratio "$save_ir" "$copy_ir") x)"
else
  echo "load_save: valgrind not installed, no instruction counts"
fi

ok=yes
if [ $((load_us * 10)) -gt $((copy_us * 25)) ]; then
  echo "load_save: SLOW: the load run takes more than 2.5 times the copy"
  ok=no
fi
if [ "$save_us" -gt $((copy_us * 4)) ]; then
  echo "load_save: SLOW: the load-and-save run takes more than 4 times the copy"
  ok=no
fi
[ $ok = yes ] && echo "load_save: within both goals"
exit 0
