#!/bin/sh
# The A command on the FAT16 image of the walk benchmark (walk_fat.sh): 600
# directories of 27 files, 16,200 files, limits raised to 16379, timed from
# the SPACE key to the next prompt, side by side with `mdir -/ -a` listing
# the same image in the same run, and with a bare walk of the image through
# its disk source. Medians of several runs with a warm cache; then the same
# two in instructions (callgrind) on a build without sanitizers. Goals:
# adding takes at most a third of mdir's time and at most twice the bare
# walk.
#   sh bench/add_fat16.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/add_bench"
[ -x "$tool" ] || { echo "add_fat16: build it first ($tool)"; exit 1; }
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-add-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

# The image of walk_fat.sh.
. "$here/lib/fat16_image.sh"
make_fat16_image "$work"

median_us() {  # median wall time of $runs runs of a command, in microseconds
  i=0
  while [ $i -lt "$runs" ]; do
    "$build/bench/time_run" - "$@"
    i=$((i + 1))
  done | median
}

mdir_us=$(median_us mdir -/ -a -i "$img" ::)
set -- $("$tool" "$img" "$runs")
add_us=$2
walk_us=$4
echo "add_fat16: $6 files, $8 subdirectories added"
record "A of 16,200 files vs mdir -/ -a" "${add_us} us vs ${mdir_us} us" \
  "$(ratio "$add_us" "$mdir_us")" "<= 0.33"
record "A of 16,200 files vs bare walk" "${add_us} us vs ${walk_us} us" \
  "$(ratio "$add_us" "$walk_us")" "<= 2"

# Instructions of the A command alone and of the bare walk alone, each
# collected only inside its own routine.
instructions() { instructions_of "$1" "$tool" "$img" 1; }
if can_count add_fat16 "$tool"; then
  ia=$(instructions 'disklore::diskadd(*')
  iw=$(instructions '*walk_image(*')
  record "A vs bare walk, instructions" "$ia vs $iw" "$(ratio "$ia" "$iw")" "-"
fi

exit 0
