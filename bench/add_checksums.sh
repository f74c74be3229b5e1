#!/bin/sh
# The A command on a drive with "checksums": every file read whole for its
# CRC32, MD5 and SHA-1. Whole processes side by side in one run, as
# bench/add_iso.sh times them: the program started in a scratch folder with
# a drive map and fed the keys of A and quit, against
# `rhash --crc32 --md5 --sha1` over the same bytes, each clocked from its
# fork to its exit, its output into a pipe, taken in turn and compared by
# their medians:
#   - a CD-ROM image of 2,000 files (made by genisoimage) against rhash -r
#     over the same files in a folder, on every core this process may use
#     (goal 0.6) and on two (taskset -c 0,1, both commands; goal 0.8: the
#     files are hashed side by side, the three checksums of each too);
#   - one large file on a folder drive against rhash on that file (goal
#     1.1: MD5 of one run of bytes cannot be split, so its MD5 alone,
#     about 0.6 of the three, is the floor).
# The data is scaled down from 650 MB to $MB (default 256) so that it is
# made in seconds; the ratios hold at any size above a few megabytes.
#   sh bench/add_checksums.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/whole_run.sh"
. "$here/lib/programs.sh"
built_programs add_checksums "${1:-build/bench}"
for tool in genisoimage rhash; do
  command -v $tool >/dev/null || { echo "add_checksums: $tool not installed"; exit 0; }
done
runs=${RUNS:-5}
mb=${MB:-256}
files=2000
work=$(mktemp -d /tmp/disklore-sums-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export LC_ALL=C TZ=UTC

# 2,000 files of random bytes in 20 directories, and the CD image of them.
mkdir -p "$work/tree" "$work/big"
head -c $((mb * 1024 * 1024)) /dev/urandom >"$work/pool"
(cd "$work/tree" && split -n $files -a 4 -d "$work/pool" F)
d=0
while [ $d -lt 20 ]; do
  mkdir "$work/tree/D$d"
  i=0
  while [ $i -lt 100 ]; do
    n=$(printf '%04d' $((d * 100 + i)))
    mv "$work/tree/F$n" "$work/tree/D$d/F$n.DAT"
    i=$((i + 1))
  done
  d=$((d + 1))
done
mv "$work/pool" "$work/big/BIG.BIN"
genisoimage -quiet -V SUMS_CD -o "$work/cd.iso" "$work/tree"
drive_folder "$work/cd" "$work/cd.iso" "$make_db"
printf 'A: %s checksums\n' "$work/cd.iso" >"$work/cd/DISKLORE.DRV"
drive_folder "$work/one" "$work/big" "$make_db"
printf 'A: %s label=BIG checksums\n' "$work/big" >"$work/one/DISKLORE.DRV"
printf '%s' "$add_keys" >"$work/add.keys"

# The checksums are there: A and W, then the lines of the checksums file.
sums_lines() {
  (cd "$1" && rm -f CHECK.DIR CHECK.DIR.SUM &&
    printf 'nNNA xWCHECK.DIR\rQY' | "$prog" >/dev/null 2>&1 &&
    grep -c "^$2" CHECK.DIR.SUM)
}
got=$(sums_lines "$work/cd" file || true)
if [ "$got" != $files ]; then
  echo "add_checksums: the CD's checksums file holds ${got:-no} file lines, not $files"
  exit 1
fi
got=$(sums_lines "$work/one" file || true)
if [ "$got" != 1 ]; then
  echo "add_checksums: the folder's checksums file holds ${got:-no} file lines, not 1"
  exit 1
fi

cores=$(nproc)
cd "$work/cd"
i=0
while [ $i -lt "$runs" ]; do
  timed "$work/add" "$work/add.keys" "$prog"
  timed "$work/rhash" - rhash --crc32 --md5 --sha1 -r "$work/tree"
  timed "$work/add2" "$work/add.keys" taskset -c 0,1 "$prog"
  timed "$work/rhash2" - taskset -c 0,1 rhash --crc32 --md5 --sha1 -r "$work/tree"
  i=$((i + 1))
done
cd "$work/one"
i=0
while [ $i -lt "$runs" ]; do
  timed "$work/one" "$work/add.keys" "$prog"
  timed "$work/rhash1" - rhash --crc32 --md5 --sha1 "$work/big/BIG.BIN"
  i=$((i + 1))
done
echo "add_checksums: $files files of $mb MB in all, $runs runs of each"
compare "A with checksums of a $mb MB CD of $files files vs rhash -r, $cores cores" \
  "$work/add" "$work/rhash" "<= 0.6"
compare "A with checksums of the same CD vs rhash -r, 2 cores" "$work/add2" "$work/rhash2" "<= 0.8"
compare "A with checksums of one $mb MB file vs rhash on it" "$work/one" "$work/rhash1" "<= 1.1"
exit 0
