#!/bin/sh
# Reading a disk again that is already in the catalogue (the A command
# answered Y to its replace question), every one of its 8,189 files with a
# comment and a category, against adding the same disk to an empty
# catalogue: a FAT16 image of 300 directories of 27 files and 89 files in
# the root, timed inside one process from the SPACE key to the next prompt
# (bench/replace_bench, median of several runs, the two taken in turn);
# then the same two in instructions (callgrind), which hold steady on a
# noisy machine. Goal: replacing takes at most three times the add.
#   sh bench/replace_disk.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/replace_bench"
[ -x "$tool" ] || { echo "replace_disk: build it first ($tool)"; exit 1; }
runs=${RUNS:-9}
work=$(mktemp -d /tmp/disklore-replace-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

. "$here/lib/fat16_image.sh"
make_fat16_image "$work" 10 89

set -- $("$tool" "$img" "$runs")
add_us=$2
replace_us=$4
echo "replace_disk: a disk of $6 files, $runs runs of each"
record "A again, Y, all files commented, vs A, in process" "${replace_us} us vs ${add_us} us" \
  "$(ratio "$replace_us" "$add_us")" "<= 3"

# Instructions of one routine of one run.
instructions() { instructions_of "$1" "$tool" "$img" 1; }
if can_count replace_disk "$tool"; then
  ia=$(instructions '*add_plain(*')
  ir=$(instructions '*add_again(*')
  record "A again vs A, in process, instructions" "$ir vs $ia" "$(ratio "$ir" "$ia")" "<= 3"
fi
exit 0
