#!/bin/sh
# The A command on a CD-ROM image of 16,200 files (the tree of the FAT16
# walk benchmark, 600 directories of 27 files, made into an ISO 9660 image
# by genisoimage), timed from the SPACE key to the next prompt, side by
# side with `isoinfo -l` listing the same image in the same run. Medians of
# several runs with a warm cache. Goal: adding takes at most half of
# isoinfo's time.
#   sh bench/add_iso.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/add_bench"
[ -x "$tool" ] || { echo "add_iso: build it first ($tool)"; exit 1; }
command -v genisoimage >/dev/null || { echo "add_iso: genisoimage not installed"; exit 0; }
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-iso-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C TZ=UTC

# The tree of the FAT16 benchmark, in a CD-ROM image.
. "$here/lib/fat16_image.sh"
make_fat16_image "$work" >/dev/null
img=$work/cd.iso
find "$work/tree" -exec touch -d '1998-03-05 10:20:30' {} +
genisoimage -quiet -V BENCHMARK_CD -o "$img" "$work/tree"

median_us() {  # median wall time of $runs runs of a command, in microseconds
  i=0
  while [ $i -lt "$runs" ]; do
    "$build/bench/time_run" - "$@"
    i=$((i + 1))
  done | median
}

isoinfo_us=$(median_us isoinfo -l -i "$img")
set -- $("$tool" "$img" "$runs")
add_us=$2
echo "add_iso: $6 files, $8 subdirectories added"
record "A of a 16,200-file CD vs isoinfo -l" "${add_us} us vs ${isoinfo_us} us" \
  "$(ratio "$add_us" "$isoinfo_us")" "<= 0.5"
exit 0
