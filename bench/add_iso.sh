#!/bin/sh
# The A command on a CD-ROM image of 16,200 files (the tree of the FAT16
# walk benchmark, 600 directories of 27 files, made into an ISO 9660 image
# by genisoimage). Whole processes side by side in one run: the program
# started in a scratch folder with a drive map (A: the image) and a
# configuration whose limits hold 16,379 files, fed the keys of A and quit
# (bench/lib/whole_run.sh), against `isoinfo -l` listing the same image;
# each clocked from its fork to its exit, its output into a pipe, the two
# taken in turn, round after round, and compared by their medians, with
# their CPU times beside and then their instructions (callgrind, start-up
# and exit included). Goal: A at most 0.6 times isoinfo's time.
#   sh bench/add_iso.sh BUILD_DIR
# The program is BUILD_DIR/disklore, or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/whole_run.sh"
. "$here/lib/programs.sh"
built_programs add_iso "${1:-build/bench}"
command -v genisoimage >/dev/null || { echo "add_iso: genisoimage not installed"; exit 0; }
runs=${RUNS:-15}
work=$(mktemp -d /tmp/disklore-iso-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C TZ=UTC

# The tree of the FAT16 benchmark, in a CD-ROM image.
. "$here/lib/fat16_image.sh"
make_fat16_image "$work" >/dev/null
img=$work/cd.iso
find "$work/tree" -exec touch -d '1998-03-05 10:20:30' {} +
genisoimage -quiet -V BENCHMARK_CD -o "$img" "$work/tree"
drive_folder "$work/run" "$img" "$make_db"
printf '%s' "$add_keys" >"$work/add.keys"
files=$(added_files "$prog" "$work/run")
if [ "$files" != 16200 ]; then
  echo "add_iso: A catalogued ${files:-no} files of the image, not 16200"
  exit 1
fi

cd "$work/run"
i=0
while [ $i -lt "$runs" ]; do
  timed add "$work/add.keys" "$prog"
  timed isoinfo - isoinfo -l -i "$img"
  i=$((i + 1))
done
echo "add_iso: $files files added, $runs runs of each"
compare "A of a 16,200-file CD vs isoinfo -l, whole process" add isoinfo "<= 0.6"
if can_count add_iso "$prog"; then
  ia=$(whole_instructions "$work/add.keys" "$prog")
  ii=$(whole_instructions - isoinfo -l -i "$img")
  record "A of a 16,200-file CD vs isoinfo -l, instructions" "$ia vs $ii" "$(ratio "$ia" "$ii")" "-"
fi
exit 0
