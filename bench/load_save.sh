#!/bin/sh
# Whole runs of the program fed their keys from a file, side by side in one
# run with cp of the same database file: start, G of the benchmark
# catalogue (bench/lib/catalogue.h: 16379 files on 70 disks with 600
# subdirectories, comments and categories on about a third of the files),
# quit, against cp of the file; and
# start, G, W to a new name, quit, against cp followed by sync of the copy
# (the save pushes its file onto the medium; cp alone does not). Each
# process is clocked from its fork to its exit by bench/time_run, the four
# measures taken in turn, round after round, and compared by their
# medians. Then the same runs in instructions (callgrind), for comparison.
# Goals: each run at most twice its peer.
#   sh bench/load_save.sh BUILD_DIR
# The program is BUILD_DIR/disklore, or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$(cd "${1:-build/bench}" && pwd)
tool="$build/bench/make_db"
timer="$build/bench/time_run"
prog=${DISKLORE:-$build/disklore}
for t in "$tool" "$timer" "$prog"; do
  [ -x "$t" ] || { echo "load_save: build it first ($t)"; exit 1; }
done
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
runs=${RUNS:-21}
work=$(mktemp -d /tmp/disklore-load-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# The database, and a configuration whose limits hold it.
"$tool" BENCH.DIR DISKLORE.CNF
size=$(wc -c <BENCH.DIR)

# No instructions, no configuration changes, not saved; then the command.
printf 'nNNGBENCH.DIR\rQY' >load.keys
printf 'nNNGBENCH.DIR\rWNEW.DIR\rQY' >save.keys
copy_run() { rm -f COPY.DIR; "$timer" - cp BENCH.DIR COPY.DIR >>copy.us; }
synced_run() { rm -f COPY.DIR; "$timer" - cp BENCH.DIR COPY.DIR ';' sync COPY.DIR >>synced.us; }
load_run() { "$timer" load.keys "$prog" >>load.us; }
save_run() { rm -f NEW.DIR NEW.BAK; "$timer" save.keys "$prog" >>save.us; }

# The runs must do what they are timed for.
save_run
if ! cmp -s BENCH.DIR NEW.DIR; then
  echo "load_save: the program did not load and save the database (is the file layer built in?)"
  exit 1
fi
rm -f save.us

i=0
while [ $i -lt "$runs" ]; do
  copy_run
  load_run
  synced_run
  save_run
  i=$((i + 1))
done
copy_us=$(median <copy.us)
synced_us=$(median <synced.us)
load_us=$(median <load.us)
save_us=$(median <save.us)
echo "load_save: the benchmark catalogue, $size bytes, $runs runs of each"
record "start, G, Q vs cp of the file" "${load_us} us vs ${copy_us} us" \
  "$(ratio "$load_us" "$copy_us")" "<= 2"
record "start, G, W, Q vs cp and sync" "${save_us} us vs ${synced_us} us" \
  "$(ratio "$save_us" "$synced_us")" "<= 2"

if command -v valgrind >/dev/null 2>&1; then
  instructions() {  # instructions of one run: INPUT COMMAND...
    input=$1
    shift
    instructions_of - "$@" <"$input"
  }
  rm -f COPY.DIR
  copy_ir=$(instructions /dev/null cp BENCH.DIR COPY.DIR)
  load_ir=$(instructions load.keys "$prog")
  rm -f NEW.DIR NEW.BAK
  save_ir=$(instructions save.keys "$prog")
  record "start, G, Q vs cp, instructions" "$load_ir vs $copy_ir" "$(ratio "$load_ir" "$copy_ir")" "-"
  record "start, G, W, Q vs cp, instructions" "$save_ir vs $copy_ir" \
    "$(ratio "$save_ir" "$copy_ir")" "-"
else
  echo "load_save: valgrind not installed, no instruction counts"
fi
exit 0
