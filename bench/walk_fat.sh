#!/bin/sh
# Times our walk of a whole FAT16 image (walk_fat: every entry with its
# name, attributes, size, date and time) against `mdir -/ -a` of the same
# image, in wall time (medians of several runs, each process clocked from
# its fork to its exit by bench/time_run) and in instructions (callgrind).
# Usage: walk_fat.sh BUILD_DIR   (the folder that holds bench/walk_fat)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$1
tool=$build/bench/walk_fat
[ -x "$tool" ] || { echo "walk_fat.sh: no $tool" >&2; exit 1; }
export MTOOLS_SKIP_CHECK=1
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$here/lib/fat16_image.sh"
start=$(date +%s)
make_fat16_image "$work"
dirs=$(find "$tree" -type d | wc -l)
files=$(find "$tree" -type f | wc -l)
echo "walk_fat: image of $files files in $((dirs - 1)) directories made in $(($(date +%s) - start)) s"

# The median of seven runs, in microseconds.
median_of() {
  for _ in 1 2 3 4 5 6 7; do "$build/bench/time_run" - "$@"; done | median
}
ours=$(median_of "$tool" "$img")
theirs=$(median_of mdir -/ -a -i "$img" ::/)
lines_ours=$("$tool" "$img" | wc -l)
lines_theirs=$(mdir -/ -a -i "$img" ::/ | wc -l)
echo "walk_fat: $lines_ours and $lines_theirs lines"
record "FAT walk of 16,200 files vs mdir -/ -a" "$ours us vs $theirs us" "$(ratio "$ours" "$theirs")" "-"

instructions() { instructions_of - "$@"; }
if can_count walk_fat "$tool"; then
  io=$(instructions "$tool" "$img")
  it=$(instructions mdir -/ -a -i "$img" ::/)
  record "FAT walk vs mdir, instructions" "$io vs $it" "$(ratio "$io" "$it")" "-"
fi
