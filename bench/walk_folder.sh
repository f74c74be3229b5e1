#!/bin/sh
# A full walk of a folder drive against find(1) doing the same walk: a tree
# of about 16,000 files in about 600 directories (long names, blanks, case
# twins, hidden files), every entry's name, attributes, size, date and time
# printed. Wall time is the median of several runs with a warm cache, each
# process clocked from its fork to its exit by bench/time_run;
# instructions are counted by callgrind (user space only).
#   sh bench/walk_folder.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/walk_folder"
[ -x "$tool" ] || { echo "walk_folder: build it first ($tool)"; exit 1; }
runs=${RUNS:-15}
tree=$(mktemp -d /tmp/disklore-walk-XXXXXX)
trap 'rm -rf "$tree"' EXIT INT TERM

# 24 directories of 24 subdirectories each (600 in all, the root's included
# in the count), 27 files in each subdirectory and in each of the 24.
for a in $(seq 1 24); do
  top="$tree/Project Folder $a"
  mkdir "$top"
  (cd "$top" && touch "Read Me.txt" readme.txt README.TXT .hidden report-$a.document.txt \
      $(seq -f 'data%g.bin' 1 22))
  for b in $(seq 1 24); do
    sub="$top/sub$b"
    mkdir "$sub"
    (cd "$sub" && touch "Long File Name $b.txt" "Long File Name $b.doc" notes.md MAKEFILE \
        .config $(seq -f 'f%03g.c' 1 22))
  done
done
# A folder drive keeps the names only of directories that were not changed
# in the last two seconds (a change in the same clock tick could go
# unseen); a folder being catalogued is older than that.
sleep 3
files=$(find "$tree" -type f | wc -l)
dirs=$(find "$tree" -type d | wc -l)
echo "walk_folder: $files files in $dirs directories"

# The median wall time of $runs runs of a command, in microseconds.
median_us() {
  i=0
  while [ $i -lt "$runs" ]; do
    "$build/bench/time_run" - "$@"
    i=$((i + 1))
  done | median
}

find_us=$(median_us find "$tree" -printf '%f %s %T@\n')
walk_us=$(median_us "$tool" "$tree")
scan_us=$(median_us "$tool" --scan "$tree")
record "folder walk of $files files vs find" "${walk_us} us vs ${find_us} us" \
  "$(ratio "$walk_us" "$find_us")" "<= 1.1"
record "folder walk, scan-style, vs find" "${scan_us} us vs ${find_us} us" \
  "$(ratio "$scan_us" "$find_us")" "-"

if command -v valgrind >/dev/null 2>&1; then
  instr() {
    out="$tree.cg"
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    n=$(awk '/^summary:/ { print $2 }' "$out")
    rm -f "$out"
    echo "$n"
  }
  find_i=$(instr find "$tree" -printf '%f %s %T@\n')
  walk_i=$(instr "$tool" "$tree")
  scan_i=$(instr "$tool" --scan "$tree")
  record "folder walk vs find, instructions" "$walk_i vs $find_i" "$(ratio "$walk_i" "$find_i")" "-"
else
  echo "instr  (valgrind not installed: no instruction counts)"
fi
