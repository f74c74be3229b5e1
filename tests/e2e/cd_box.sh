#!/bin/sh
# One CD-ROM, made by genisoimage under a frozen clock, in every form a
# collector keeps a disc in, side by side in the folder given (the box of
# the CD forms test, cd_box_test.cpp). The raw sectors are written by
# tests/fixtures/lib/raw_sectors.py from the published sector layout, the
# Alcohol and Nero images by tests/fixtures/lib/mds_nrg.py and the CloneCD
# descriptor here, from their published layouts (no Debian tool writes
# them); every archive and compressed file by its own tool:
#
#   01-iso.iso                    the disc itself
#   02-cue.cue, 02-cue (Track N).bin   a CUE sheet, track 1 MODE1/2352,
#                                 track 2 AUDIO, one BIN a track
#   03-zipset.zip                 that set, by zip -X
#   04-7zset.7z                   that set, by 7z a -mx=5 -mmt=1
#   05-ccd.ccd, .img, .sub        CloneCD
#   06-mds.mds, .mdf              Alcohol, 2352-byte sectors
#   07-nrg.nrg                    Nero, the new footer
#   08-bin.bin                    raw sectors with no sheet
#   09-xz.xz, 10-bz2.bz2, 11-gz.gz, 12-7z.7z   the ISO by xz, bzip2, gzip, 7z
#   13-chd.chd                    chdman createcd from the CUE sheet: its
#                                 MODE1/2352 track and its audio track
#   14-isochd.chd                 chdman createcd from the ISO
#
# The disc holds README.TXT and NOTES.TXT in the root, NOISE.BIN
# (pseudo-random bytes) in \DATA and an empty file in \DATA\OLD.
#   sh tests/e2e/cd_box.sh FOLDER
set -eu
out=$(cd "$1" && pwd)
lib="$(cd "$(dirname "$0")/../fixtures/lib" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C TZ=UTC

t=$work/tree
mkdir -p "$t/DATA/OLD"
printf 'read me\r\n' >"$t/README.TXT"
seq 20000 >"$t/NOTES.TXT"
python3 -c 'import random, sys; random.seed(650); sys.stdout.buffer.write(random.randbytes(90000))' \
  >"$t/DATA/NOISE.BIN"
: >"$t/DATA/OLD/EMPTY.TXT"
touch -d '2001-09-01 08:00:00' "$t/README.TXT"
touch -d '2001-09-02 09:30:00' "$t/NOTES.TXT"
touch -d '2001-09-03 10:45:12' "$t/DATA/NOISE.BIN"
touch -d '2001-09-04 23:59:58' "$t/DATA/OLD/EMPTY.TXT"
touch -d '2001-09-05 12:00:00' "$t/DATA/OLD" "$t/DATA"
iso=$out/01-iso.iso
genisoimage -quiet -V CDBOX -o "$iso" "$t"

python3 "$lib/raw_sectors.py" mode1 0 "$iso" "$work/data.bin"
python3 -c 'import random, sys; random.seed(44); sys.stdout.buffer.write(b"\1" + random.randbytes(300 * 2352 - 1))' \
  >"$work/audio.bin"
set_dir=$work/set
mkdir -p "$set_dir"
cp "$work/data.bin" "$set_dir/02-cue (Track 1).bin"
cp "$work/audio.bin" "$set_dir/02-cue (Track 2).bin"
cat >"$set_dir/02-cue.cue" <<'CUE'
FILE "02-cue (Track 1).bin" BINARY
  TRACK 01 MODE1/2352
    INDEX 01 00:00:00
FILE "02-cue (Track 2).bin" BINARY
  TRACK 02 AUDIO
    INDEX 00 00:00:00
    INDEX 01 00:02:00
CUE
cp "$set_dir"/* "$out/"
find "$set_dir" -exec touch -d '2004-01-01 00:00:00' {} +
(cd "$set_dir" && zip -X -q "$out/03-zipset.zip" 02-cue.cue "02-cue (Track 1).bin" \
  "02-cue (Track 2).bin")
(cd "$set_dir" && 7z a -bd -mx=5 -mmt=1 "$out/04-7zset.7z" 02-cue.cue "02-cue (Track 1).bin" \
  "02-cue (Track 2).bin" >/dev/null)

printf '[CloneCD]\r\nVersion=3\r\n[Disc]\r\nTocEntries=4\r\nSessions=1\r\n' >"$out/05-ccd.ccd"
printf '[Session 1]\r\nPreGapMode=1\r\n[Entry 0]\r\nSession=1\r\nPoint=0x01\r\nControl=0x04\r\nPLBA=0\r\n' \
  >>"$out/05-ccd.ccd"
printf '[TRACK 1]\r\nMODE=1\r\nINDEX 1=0\r\n' >>"$out/05-ccd.ccd"
cp "$work/data.bin" "$out/05-ccd.img"
head -c $(($(stat -c %s "$work/data.bin") / 2352 * 96)) /dev/zero >"$out/05-ccd.sub"

python3 "$lib/mds_nrg.py" mds "$out/06-mds.mds" '*.mdf' "mode1:2352:$work/data.bin"
python3 "$lib/mds_nrg.py" nrg new dao "$out/07-nrg.nrg" "mode1:2352:$work/data.bin"
cp "$work/data.bin" "$out/08-bin.bin"

xz -c "$iso" >"$out/09-xz.xz"
bzip2 -c "$iso" >"$out/10-bz2.bz2"
gzip -n -c "$iso" >"$out/11-gz.gz"
cp "$iso" "$work/cd.iso"
(cd "$work" && 7z a -bd -mx=5 -mmt=1 "$out/12-7z.7z" cd.iso >/dev/null)

chdman createcd -f -i "$set_dir/02-cue.cue" -o "$out/13-chd.chd" >/dev/null 2>&1
chdman createcd -f -i "$iso" -o "$out/14-isochd.chd" >/dev/null 2>&1
for f in 13-chd.chd 14-isochd.chd; do
  [ -s "$out/$f" ] || { echo "chdman made no $f" >&2; exit 1; }
done
