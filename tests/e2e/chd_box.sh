#!/bin/sh
# A CD and a hard disk, each plain and as CHD images made by chdman, in
# the folder given (the box of the CHD test, chd_box_test.cpp):
#
#   1-iso.iso   the CD: genisoimage of a small tree, dated apart
#   2-cd.chd    chdman createcd from it
#   3-raw.chd   chdman createcd from a CUE sheet of its MODE1/2352
#               sectors (tests/fixtures/lib/raw_sectors.py)
#   4-hd.img    a 16 MB hard disk (sfdisk) of one FAT16 partition
#               (mkfs.fat, mtools)
#   5-hd.chd    chdman createhd from it, LZMA and Huffman hunks
#   sh tests/e2e/chd_box.sh FOLDER
. "$(dirname "$0")/../fixtures/lib/mtools_setup.sh"
out=$(cd "$out" && pwd)
raw="python3 $(dirname "$0")/../fixtures/lib/raw_sectors.py"

t=$work/tree
mkdir -p "$t/DOCS"
seq 30000 >"$t/BIG.DAT"
printf 'read me\r\n' >"$t/README.TXT"
awk 'BEGIN { srand(2448); for (i = 0; i < 70000; i++) printf "%c", int(rand() * 256) }' \
  >"$t/DOCS/NOISE.BIN"
touch -d '2003-04-05 06:07:08' "$t/BIG.DAT" "$t/DOCS"
touch -d '2003-04-06 07:08:10' "$t/README.TXT" "$t/DOCS/NOISE.BIN"
genisoimage -quiet -V CHDBOX -o "$out/1-iso.iso" "$t"
chdman createcd -f -i "$out/1-iso.iso" -o "$out/2-cd.chd" >/dev/null 2>&1
$raw mode1 0 "$out/1-iso.iso" "$work/cd.bin"
printf 'FILE "cd.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n' >"$work/cd.cue"
chdman createcd -f -i "$work/cd.cue" -o "$out/3-raw.chd" >/dev/null 2>&1

hd=$out/4-hd.img
truncate -s 16M "$hd"
printf 'label: dos\nstart=2048, size=30720, type=6\n' |
  sfdisk --no-reread --no-tell-kernel -q "$hd" >/dev/null
at '2024-10-01 10:00:00' mkfs.fat -F 16 --offset 2048 -i 0C4D0C4D -n HARDDISK "$hd" 15360 \
  >/dev/null 2>&1
at '2024-10-01 10:01:00' mmd -i "$hd@@1048576" ::/GAMES
at '2024-10-01 10:02:00' mcopy -i "$hd@@1048576" "$t/BIG.DAT" ::/GAMES/BIG.DAT
at '2024-10-01 10:03:00' mcopy -i "$hd@@1048576" "$t/DOCS/NOISE.BIN" ::/NOISE.BIN
chdman createhd -f -c lzma,huff -i "$hd" -o "$out/5-hd.chd" >/dev/null 2>&1
for f in 2-cd.chd 3-raw.chd 5-hd.chd; do
  [ -s "$out/$f" ] || { echo "chdman made no $f" >&2; exit 1; }
done
