#!/bin/sh
# Makes the seed corpus of the fuzz targets in tests/fuzz/corpus/<target>/:
# the heads of the sample diskettes (up to their last sector in use), two
# small CD-ROM images, a
# catalogue of two of them and the default configuration, both written by
# the release program itself, and key sequences a terminal sends. Every
# seed starts with the bytes its target reads as its own choices (limits,
# core, when the key wait runs out). The output is the same every time.
#
# Usage: tools/make-fuzz-corpus.sh   (from anywhere; builds the release program)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/tests/fuzz/corpus
make -C "$top" release >/dev/null
prog=$top/build/release/disklore
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out/fuzz_fat" "$out/fuzz_iso" "$out/fuzz_getkat" "$out/fuzz_getconf" "$out/fuzz_keys"

# fuzz_fat: each sample image cut after its last sector holding a byte other
# than zero (boot sector, FATs, root directory and the clusters in use).
for z in "$top"/samples/*.img.gz; do
  name=$(basename "$z" .img.gz)
  gzip -dc "$z" >"$work/$name.img"
  python3 - "$work/$name.img" "$out/fuzz_fat/$name" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
used = len(data.rstrip(b"\0"))
open(sys.argv[2], "wb").write(data[:(used + 511) // 512 * 512])
PY
done

# fuzz_iso: small CD-ROM images made by genisoimage under a frozen clock:
# level 1 with Joliet and Rock Ridge, and level 3 with long names, nested
# directories and a hidden file.
iso_seeds() {
  t=$work/iso
  mkdir -p "$t/DOCS/OLD" "$t/TOOLS"
  printf 'read me\r\n' >"$t/README.TXT"
  printf 'long\r\n' >"$t/DOCS/A_LONG_FILE_NAME.TEXT"
  printf 'old\r\n' >"$t/DOCS/OLD/OLD.TXT"
  printf 'hidden\r\n' >"$t/TOOLS/HIDDEN.DAT"
  find "$t" -exec touch -d '1996-07-14 12:34:56' {} +
  TZ=UTC faketime -f '2000-01-01 00:00:00' genisoimage -quiet -no-pad -J -R -V PLAIN \
    -o "$out/fuzz_iso/plain" "$t"
  TZ=UTC faketime -f '2000-01-01 00:00:00' genisoimage -quiet -no-pad -iso-level 3 \
    -V ARCHIVE_CD_2000 -hidden HIDDEN.DAT -o "$out/fuzz_iso/level3" "$t"
}
iso_seeds

# A catalogue of ACCOUNTS (drive A:) and GAMES (drive B:) and the default
# configuration, written by the program from keys on its standard input.
printf 'A: %s\nB: %s\nC: .\n' "$work/accounts.img" "$work/games.img" >"$work/DISKLORE.DRV"
(cd "$work" && printf 'NNY\rA xIBA xW\r' | DISKLORE_TODAY=1990-01-02 "$prog" >/dev/null 2>&1) || true
# fuzz_getkat: limits byte 7Fh (64 files, 6 disks, 16 subdirectories), core
# byte 0 (no core limit).
printf '\177\000' | cat - "$work/DISKLORE.DIR" >"$out/fuzz_getkat/two-disks"
# fuzz_getconf: core byte 0 (no core limit).
printf '\000' | cat - "$work/DISKLORE.CNF" >"$out/fuzz_getconf/default"

# fuzz_keys: the first byte says after how many bytes the wait for the rest
# of a sequence runs out (0: only at the end).
keys() {  # keys name every bytes...
  name=$1 every=$2
  shift 2
  printf "\\$every$*" >"$out/fuzz_keys/$name"
}
keys function-keys 000 '\033OP\033OQ\033[11~\033[15~\033[24~\033[[A\033[[E\033[1;2P\033[1;5P\033[1;3P'
keys cursor-keys 000 '\033[A\033OB\033[C\033OD\033[H\033[F\033[1~\033[4~\033[5~\033[6~\033[2~\033[3~\033[1;5D\033[1;5C'
keys typing 003 'NNNA \033 x\177\010GAMES\rPLAY\r\033\033[Z\033[200~x\033[201~'
ls -l "$out"/*
