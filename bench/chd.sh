#!/bin/sh
# The A command on a CD kept as a CHD image, against chdman extractcd of
# the same image (the conversion to a sheet and a BIN that a CHD would
# otherwise need before any reader could catalogue it). Whole processes
# side by side in one run: the program started in a scratch folder with a
# drive map (A: the CHD) and a configuration whose limits hold 16,379
# files, fed the keys of A and quit (bench/lib/whole_run.sh), against
# chdman extractcd writing its sheet and BIN into the scratch folder; each
# clocked from its fork to its exit, the two taken in turn, round after
# round, and compared by their medians, their CPU times beside. Then the
# peak memory of A (GNU time) above that of the program started and ended
# at once.
#
# The disc: 2,000 files in 20 directories, half of them text (numbers),
# half random bytes, 650 MB in all (genisoimage), made a CHD by chdman
# createcd (hunks in its CD LZMA, deflate and FLAC codecs); made in about
# 10 s on 15 cores. BENCH_CHD_MB=260 scales the disc down (the files'
# sizes with it) for a slower machine: the walk reads only the
# directories, whatever the disc's size, while extractcd decodes every
# hunk, so a smaller disc only makes the ratio harder to meet.
# Goals: A at most 0.05 times extractcd; at most 64 MB above the empty start.
#   sh bench/chd.sh BUILD_DIR
# The program is BUILD_DIR/disklore, or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/whole_run.sh"
. "$here/lib/programs.sh"
built_programs chd "${1:-build/bench}"
for t in genisoimage chdman python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "chd: $t is not installed"; exit 1; }
done
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-chd-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export LC_ALL=C TZ=UTC
start=$(date +%s)

# 1,000 text files and 1,000 of random bytes, 325 KB on average (for 650 MB).
disc_mb=${BENCH_CHD_MB:-650}
python3 - "$work/tree" "$disc_mb" <<'PY'
import os, random, sys
root = sys.argv[1]
mean = int(sys.argv[2]) * 1000000 // 2000
random.seed(2000)
for d in range(20):
    os.makedirs(os.path.join(root, "DIR%02d" % d))
for i in range(2000):
    folder = os.path.join(root, "DIR%02d" % (i % 20))
    size = random.randrange(mean // 6, mean * 11 // 6)
    if i % 2:
        with open(os.path.join(folder, "R%05d.BIN" % i), "wb") as f:
            f.write(random.randbytes(size))
    else:
        line = " ".join(str(n) for n in range(i, i + 400)) + "\r\n"
        with open(os.path.join(folder, "T%05d.TXT" % i), "w") as f:
            f.write((line * (size // len(line) + 1))[:size])
PY
find "$work/tree" -exec touch -d '1999-06-07 08:09:10' {} +
genisoimage -quiet -V BENCH_CHD -o "$work/cd.iso" "$work/tree"
rm -rf "$work/tree"
chdman createcd -f -i "$work/cd.iso" -o "$work/cd.chd" >/dev/null 2>&1
iso_mb=$(($(wc -c <"$work/cd.iso") / 1048576))
chd_mb=$(($(wc -c <"$work/cd.chd") / 1048576))
rm -f "$work/cd.iso"
echo "chd: a $iso_mb MB disc as a $chd_mb MB CHD, made in $(($(date +%s) - start)) s"

drive_folder "$work/run" "$work/cd.chd" "$make_db"
printf '%s' "$add_keys" >"$work/add.keys"
printf 'nNNQY' >"$work/empty.keys"
files=$(added_files "$prog" "$work/run")
if [ "$files" != 2000 ]; then
  echo "chd: A catalogued ${files:-no} files of the CHD, not 2000"
  exit 1
fi

cd "$work/run"
i=0
while [ $i -lt "$runs" ]; do
  timed add "$work/add.keys" "$prog"
  rm -f out.cue out.bin
  timed extract - chdman extractcd -f -i "$work/cd.chd" -o out.cue -ob out.bin
  i=$((i + 1))
done
rm -f out.cue out.bin
echo "chd: $files files added, $runs runs of each"
compare "A of a $iso_mb MB CD as a CHD vs chdman extractcd, whole process" add extract "<= 0.05"

# Peak memory (kB, GNU time) of a run with these keys.
peak_kb() {  # peak_kb KEYS
  for _ in 1 2 3; do
    /usr/bin/time -f %M "$prog" <"$1" 2>&1 >/dev/null | tail -1
  done | median
}
if [ -x /usr/bin/time ]; then
  empty_kb=$(peak_kb "$work/empty.keys")
  add_kb=$(peak_kb "$work/add.keys")
  above_mb=$(awk -v a="$add_kb" -v e="$empty_kb" 'BEGIN { printf "%.1f", (a - e) / 1024 }')
  record "A of a $iso_mb MB CD as a CHD, MB above the empty start" \
    "${add_kb} kB vs ${empty_kb} kB" "$above_mb" "<= 64"
else
  echo "chd: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
fi
exit 0
