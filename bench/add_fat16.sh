#!/bin/sh
# The A command on the FAT16 image of the walk benchmark (walk_fat.sh): 600
# directories of 27 files, 16,200 files. Whole processes side by side in
# one run: the program started in a scratch folder with a drive map (A:
# the image) and a configuration whose limits hold 16,379 files, fed the
# keys of A and quit (bench/lib/whole_run.sh), against `mdir -/ -a` listing
# the same image; each clocked from its fork to its exit, its output into
# a pipe, the two taken in turn, round after round, and compared by their
# medians, with their CPU times beside and then their instructions
# (callgrind, start-up and exit included). Then, in process, for want of a
# peer's command: A timed from the SPACE key to the next prompt
# (bench/add_bench) against a bare walk of the image through its disk
# source. Goals: A at most a third of mdir's time, and at most twice the
# bare walk.
#   sh bench/add_fat16.sh BUILD_DIR
# The program is BUILD_DIR/disklore, or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/whole_run.sh"
build=$(cd "${1:-build/bench}" && pwd)
tool="$build/bench/add_bench"
timer="$build/bench/time_run"
make_db="$build/bench/make_db"
prog=${DISKLORE:-$build/disklore}
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
for t in "$tool" "$timer" "$make_db" "$prog"; do
  [ -x "$t" ] || { echo "add_fat16: build it first ($t)"; exit 1; }
done
runs=${RUNS:-15}
work=$(mktemp -d /tmp/disklore-add-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

# The image of walk_fat.sh.
. "$here/lib/fat16_image.sh"
make_fat16_image "$work"
drive_folder "$work/run" "$img" "$make_db"
printf '%s' "$add_keys" >"$work/add.keys"
files=$(added_files "$prog" "$work/run")
if [ "$files" != 16200 ]; then
  echo "add_fat16: A catalogued ${files:-no} files of the image, not 16200"
  exit 1
fi

cd "$work/run"
i=0
while [ $i -lt "$runs" ]; do
  timed add "$work/add.keys" "$prog"
  timed mdir - mdir -/ -a -i "$img" ::
  i=$((i + 1))
done
echo "add_fat16: $files files added, $runs runs of each"
compare "A of 16,200 files vs mdir -/ -a, whole process" add mdir "<= 0.33"
if can_count add_fat16 "$prog"; then
  ia=$(whole_instructions "$work/add.keys" "$prog")
  im=$(whole_instructions - mdir -/ -a -i "$img" ::)
  record "A of 16,200 files vs mdir -/ -a, instructions" "$ia vs $im" "$(ratio "$ia" "$im")" "-"
fi

# In process: the A command alone against the bare walk, and the
# instructions of each, collected only inside its own routine.
set -- $("$tool" "$img" "$runs")
record "A of 16,200 files vs bare walk, in process" "${2} us vs ${4} us" \
  "$(ratio "$2" "$4")" "<= 2"
instructions() { instructions_of "$1" "$tool" "$img" 1; }
if can_count add_fat16 "$tool"; then
  ia=$(instructions 'disklore::diskadd(*')
  iw=$(instructions '*walk_image(*')
  record "A vs bare walk, in process, instructions" "$ia vs $iw" "$(ratio "$ia" "$iw")" "-"
fi

exit 0
