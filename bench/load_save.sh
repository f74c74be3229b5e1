#!/bin/sh
# Whole runs of the program fed their keys from a file, side by side in one
# run with cp of the same database file: start, G of the benchmark
# catalogue (bench/lib/catalogue.h: 16379 files on 70 disks with 600
# subdirectories, comments and categories on about a third of the files),
# quit, against cp of the file; and
# start, G, W to a new name, quit, against cp followed by `sync FILE` of
# the copy, the file's own flush (the save pushes its file onto the
# medium; cp alone does not). Each process is clocked from its fork to its
# exit by bench/time_run, its output into a pipe, the measures taken
# in turn, round after round, and compared by their medians, with their
# CPU times beside; then the same runs in instructions (callgrind, start-up
# and exit included), and the start alone against cp for comparison.
# Goals: the load at most 1.5 times cp, the save at most twice cp and sync.
#   sh bench/load_save.sh BUILD_DIR
# The program is BUILD_DIR/disklore, or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/whole_run.sh"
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
printf 'nNNQY' >empty.keys
copy_run() { rm -f COPY.DIR; timed copy - cp BENCH.DIR COPY.DIR; }
synced_run() { rm -f COPY.DIR; timed synced - cp BENCH.DIR COPY.DIR ';' sync COPY.DIR; }
load_run() { timed load load.keys "$prog"; }
empty_run() { timed empty empty.keys "$prog"; }
save_run() { rm -f NEW.DIR NEW.BAK; timed save save.keys "$prog"; }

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
  empty_run
  synced_run
  save_run
  i=$((i + 1))
done
echo "load_save: the benchmark catalogue, $size bytes, $runs runs of each"
# What G costs beyond the start: the pages of fresh memory its records
# take, each one zeroed by the kernel as it is first touched.
faults_why=
if [ -x /usr/bin/time ]; then
  empty_faults=$(/usr/bin/time -f %R "$prog" <empty.keys 2>&1 >/dev/null | tail -1)
  load_faults=$(/usr/bin/time -f %R "$prog" <load.keys 2>&1 >/dev/null | tail -1)
  faults_why="the start alone is $(wall_of empty) us of it, and G's records take"
  faults_why="$faults_why $((load_faults - empty_faults)) pages of fresh memory, each a page fault"
fi
compare "start, G, Q vs cp of the file, whole process" load copy "<= 1.5" "$faults_why"
compare "start, G, W, Q vs cp and sync FILE, whole process" save synced "<= 2"
# What the start alone costs of the load: the program started and ended at
# once, against the same cp.
compare "start, Q vs cp of the file, whole process" empty copy "-"

if can_count load_save "$prog"; then
  rm -f COPY.DIR
  copy_ir=$(whole_instructions - cp BENCH.DIR COPY.DIR)
  sync_ir=$(whole_instructions - sync COPY.DIR)
  synced_ir=$((copy_ir + sync_ir))
  load_ir=$(whole_instructions load.keys "$prog")
  rm -f NEW.DIR NEW.BAK
  save_ir=$(whole_instructions save.keys "$prog")
  record "start, G, Q vs cp, instructions" "$load_ir vs $copy_ir" "$(ratio "$load_ir" "$copy_ir")" "-"
  record "start, G, W, Q vs cp and sync FILE, instructions" "$save_ir vs $synced_ir" \
    "$(ratio "$save_ir" "$synced_ir")" "-"
fi
exit 0
