#!/bin/sh
# A CD-ROM read through the forms collectors keep it in, whole processes
# side by side in one run, clocked by bench/time_run from fork to exit and
# compared by their medians. "A" is the program started in a scratch
# folder with a drive map (A: the image) and a configuration whose limits
# hold 16,379 files, fed the keys of A and quit (bench/lib/whole_run.sh).
#
# The bench disc: an ISO (genisoimage) of 2,000 files, half of them text
# (seq), half random bytes, in 20 directories. The disc of the goals is
# 650 MB; it is scaled to about 100 MB here (50 KB a file on average) so
# that it and its 7z build in about a minute, the 7z being what takes
# longest. Made from it:
#   the disc as BIN/CUE: one MODE1/2352 BIN, its sectors' sync and header
#   written here (EDC and ECC left zero: the program does not check them,
#   and a writer of them in Python takes minutes for 50,000 sectors)
#   the ISO packed by 7z a -mx=5 -mmt=1
# Goals: A of the BIN/CUE at most 1.1 times A of the ISO; A of the 7z at
# most 0.2 times 7z x -mmt=1 of it (to a folder); the peak memory of A of
# the 7z and of the BIN/CUE (GNU time, the program and its archive helper
# alike) at most 64 MB above the program started and ended at once.
# (The 1.44 MB .img.gz against gzip -d and A is measured by containers.sh.)
#   sh bench/cd_sets.sh BUILD_DIR
# The program is BUILD_DIR/disklore, or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/whole_run.sh"
. "$here/lib/programs.sh"
built_programs cd_sets "${1:-build/bench}"
for t in genisoimage 7z python3; do
  command -v "$t" >/dev/null 2>&1 || { echo "cd_sets: $t is not installed"; exit 1; }
done
runs=${RUNS:-9}
work=$(mktemp -d /tmp/disklore-cdsets-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export LC_ALL=C TZ=UTC
start=$(date +%s)

tree=$work/tree
python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(650)
for d in range(20):
    folder = os.path.join(root, "DIR%02d" % d)
    os.makedirs(folder)
    for f in range(100):
        n = 1000 + random.randrange(99000)
        path = os.path.join(folder, "F%03d.%s" % (f, "TXT" if f % 2 == 0 else "BIN"))
        with open(path, "wb") as out:
            if f % 2 == 0:
                line = 0
                text = []
                size = 0
                while size < n:
                    s = "%d line of text %d\r\n" % (line, d * 100 + f)
                    text.append(s)
                    size += len(s)
                    line += 1
                out.write("".join(text).encode()[:n])
            else:
                out.write(random.randbytes(n))
PY
iso=$work/disc.iso
genisoimage -quiet -V BENCHDISC -o "$iso" "$tree"
rm -rf "$tree"
python3 - "$iso" "$work/disc.bin" <<'PY'
import sys
sync = b"\x00" + b"\xff" * 10 + b"\x00"
bcd = lambda v: (v // 10) << 4 | v % 10
with open(sys.argv[1], "rb") as src, open(sys.argv[2], "wb") as out:
    lba = 0
    tail = bytes(288)
    while True:
        data = src.read(2048)
        if not data:
            break
        f = lba + 150
        out.write(sync + bytes([bcd(f // 4500), bcd(f // 75 % 60), bcd(f % 75), 1]) + data + tail)
        lba += 1
PY
printf 'FILE "disc.bin" BINARY\r\n  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n' >"$work/disc.cue"
(cd "$work" && 7z a -bd -mx=5 -mmt=1 disc.7z disc.iso >/dev/null)
mb=$(($(stat -c %s "$iso") / 1000000))
echo "cd_sets: a ${mb} MB disc, its BIN/CUE and 7z made in $(($(date +%s) - start)) s"

for form in iso cue 7z; do
  case $form in
    iso) src=$iso ;;
    cue) src=$work/disc.cue ;;
    7z) src=$work/disc.7z ;;
  esac
  drive_folder "$work/run-$form" "$src" "$make_db"
  files=$(added_files "$prog" "$work/run-$form")
  if [ "$files" != 2000 ]; then
    echo "cd_sets: A of the $form catalogued ${files:-no} files, not 2000"
    exit 1
  fi
done
printf '%s' "$add_keys" >"$work/add.keys"
printf 'nNNQY' >"$work/empty.keys"

cd "$work"
i=0
while [ $i -lt "$runs" ]; do
  (cd run-iso && timed ../iso "$work/add.keys" "$prog")
  (cd run-cue && timed ../cue "$work/add.keys" "$prog")
  (cd run-7z && timed ../sevenz "$work/add.keys" "$prog")
  rm -rf out
  timed unpack - 7z x -bd -mmt=1 -oout disc.7z
  i=$((i + 1))
done
rm -rf out
echo "cd_sets: $runs runs of each"
compare "A of a ${mb} MB CD as BIN/CUE vs A of its ISO" cue iso "<= 1.1"
compare "A of a ${mb} MB CD in a 7z vs 7z x -mmt=1 of it" sevenz unpack "<= 0.2"

# Peak memory (kB, GNU time) of a run in FOLDER with KEYS, the archive
# helper's among it (GNU time counts the largest of the process and its
# children that were waited for).
peak_kb() {  # peak_kb FOLDER KEYS
  for _ in 1 2 3; do
    (cd "$1" && /usr/bin/time -f %M "$prog" <"$2" 2>&1 >/dev/null | tail -1)
  done | median
}
if [ -x /usr/bin/time ]; then
  empty_kb=$(peak_kb run-iso "$work/empty.keys")
  for form in cue 7z; do
    add_kb=$(peak_kb "run-$form" "$work/add.keys")
    above_mb=$(awk -v a="$add_kb" -v e="$empty_kb" 'BEGIN { printf "%.1f", (a - e) / 1024 }')
    record "A of a ${mb} MB CD as $( [ $form = cue ] && echo BIN/CUE || echo 7z ), MB above the empty start" \
      "${add_kb} kB vs ${empty_kb} kB" "$above_mb" "<= 64"
  done
else
  echo "cd_sets: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
fi
exit 0
