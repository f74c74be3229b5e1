#!/bin/sh
# The A command on the FAT16 image of the walk benchmark (walk_fat.sh): 600
# directories of 27 files, 16,200 files, limits raised to 16379, timed from
# the SPACE key to the next prompt, side by side with `mdir -/ -a` listing
# the same image in the same run, and with a bare walk of the image through
# its disk source. Best of several runs with a warm cache; then the same
# two in instructions (callgrind) on a build without sanitizers. Goals:
# adding takes at most a third of mdir's time and at most twice the bare
# walk.
#   sh bench/add_fat16.sh BUILD_DIR
set -eu
build=${1:-build/bench}
tool="$build/bench/add_bench"
[ -x "$tool" ] || { echo "add_fat16: build it first ($tool)"; exit 1; }
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-add-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

# The image of walk_fat.sh.
. "$(dirname "$0")/lib/fat16_image.sh"
make_fat16_image "$work"

best_us() {  # best wall time of $runs runs of a command, in microseconds
  bestus=
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1
    t1=$(date +%s%N)
    us=$(((t1 - t0) / 1000))
    if [ -z "$bestus" ] || [ "$us" -lt "$bestus" ]; then bestus=$us; fi
    i=$((i + 1))
  done
  echo "$bestus"
}

mdir_us=$(best_us mdir -/ -a -i "$img" ::)
set -- $("$tool" "$img" "$runs")
add_us=$2
walk_us=$4
echo "add_fat16: $6 files, $8 subdirectories added"
echo "add_fat16: time: A (SPACE to next prompt) ${add_us} us, bare walk ${walk_us} us," \
  "ratio $(awk "BEGIN{printf \"%.2f\", $add_us/$walk_us}"), mdir -/ -a ${mdir_us} us"

# Instructions of the A command alone and of the bare walk alone, each
# collected only inside its own routine.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --toggle-collect="$1" \
    "$tool" "$img" 1 2>&1 >/dev/null | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
if ! command -v valgrind >/dev/null; then
  echo "add_fat16: instructions: valgrind not installed"
elif ldd "$tool" | grep -q libasan; then
  echo "add_fat16: instructions: $tool is built with sanitizers; use a Release build"
else
  ia=$(instructions 'disklore::diskadd(*')
  iw=$(instructions '*walk_image(*')
  echo "add_fat16: instructions: A $ia, bare walk $iw, ratio $(awk "BEGIN{printf \"%.2f\", $ia/$iw}")"
fi

ok=yes
if [ $((add_us * 3)) -gt "$mdir_us" ]; then
  echo "add_fat16: SLOW: adding takes more than a third of mdir's time"
  ok=no
fi
if [ "$add_us" -gt $((walk_us * 2)) ]; then
  echo "add_fat16: SLOW: adding takes more than twice the bare walk"
  ok=no
fi
[ $ok = yes ] && echo "add_fat16: within both goals"
exit 0
