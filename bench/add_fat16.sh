#!/bin/sh
# The A command on a FAT16 image of about 16,000 files in 40 directories,
# limits raised to 16379, timed from the SPACE key to the next prompt, side
# by side with `mdir -/ -a` listing the same image in the same run, and with
# a bare walk of the image through its disk source. Best of several runs
# with a warm cache. Goals: adding takes at most a third of mdir's time and
# at most twice the bare walk.
#   sh bench/add_fat16.sh BUILD_DIR
set -eu
build=${1:-build/bench}
tool="$build/bench/add_bench"
[ -x "$tool" ] || { echo "add_fat16: build it first ($tool)"; exit 1; }
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-add-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C

# 40 directories of 399 files and a root of 40 files: 16,000 files.
tree=$work/tree
mkdir -p "$tree"
(cd "$tree" && touch $(seq -f 'ROOT%g.TXT' 1 40))
for d in $(seq 1 40); do
  mkdir "$tree/DIR$d"
  (cd "$tree/DIR$d" && touch $(seq -f 'F%05g.DAT' 1 399))
done
img=$work/fat16.img
faketime -f '2024-06-01 12:00:00' mkfs.fat -C -F 16 -s 4 -n BENCH16 "$img" 65536 >/dev/null
faketime -f '2024-06-01 12:01:00' mcopy -s -i "$img" "$tree"/* ::/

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
echo "add_fat16: A (SPACE to next prompt) ${add_us} us, bare walk ${walk_us} us, mdir -/ -a ${mdir_us} us"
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
