#!/bin/sh
# Adding folders of archives with their archives read as folders (the drive
# map's word "archives"), whole processes as a user waits for them, each
# clocked from its fork to its exit by bench/time_run: the program started
# in a scratch folder with a drive map (A: the folder) and a configuration
# whose limits hold 16,379 files, fed the keys N, N, N, A, SPACE, another
# key, Q, Y. Medians of several runs, taken in turn, with a warm cache.
#
#   500 ZIP archives of 40 members (zip): A with "archives" against the
#   central-directory floor (bench/add_archives, a program that reads each
#   ZIP's central directory only) and against A of the same folder without
#   "archives" (the catalogue holds its first 16,379 files; every archive is
#   read as its directory is listed), and against listing each ZIP with
#   `unzip -Z -1`, a process each
#   500 ARJ, LZH and non-solid 7z archives of the same 40 members (arj,
#   lha, 7z -ms=off): the cost of a member (A with "archives" less A
#   without, over the members) against a ZIP member's
#   20 solid 7z archives and 20 .tar.gz of 500 members (7z, tar): A with
#   "archives" against decoding each stream once (7z x -so, gzip -dc) and A
#   of the folder without "archives"
#
# Goals: ZIP at most 2 times the floor, 3 times A without "archives" and
# half of unzip's listings;
# ARJ, LZH and 7z at most 2 times a ZIP member's cost; solid 7z and .tar.gz
# at most 1.2 times decoding once.
#   sh bench/add_archives.sh BUILD_DIR
# The program is BUILD_DIR/disklore (or $DISKLORE), beside disklore-unpack.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$(cd "${1:-build/bench}" && pwd)
floor="$build/bench/add_archives"
timer="$build/bench/time_run"
make_db="$build/bench/make_db"
prog=${DISKLORE:-$build/disklore}
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
export_prog=$(dirname "$prog")/disklore-export
for t in "$floor" "$timer" "$make_db" "$prog" "$export_prog"; do
  [ -x "$t" ] || { echo "add_archives: build it first ($t)"; exit 1; }
done
for t in zip unzip arj lha 7z tar gzip; do
  command -v "$t" >/dev/null 2>&1 || { echo "add_archives: $t is not installed"; exit 1; }
done
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-archives-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export LC_ALL=C
jobs=$(nproc 2>/dev/null || echo 2)

mkdir "$work/members" "$work/big" "$work/run"
for m in $(seq 1 40); do seq "$m" 2000 | head -c $((m * 50)) >"$work/members/FILE$m.TXT"; done
for m in $(seq 1 500); do seq "$m" 9000 | head -c $((m * 4 + 500)) >"$work/big/F$m.TXT"; done
# One archive of each kind: PACK<n> of the 40 members, BIG<n> of the 500;
# made side by side, one archiver a process.
cat >"$work/pack.sh" <<'EOF2'
work=$1
kind=$2
n=$3
cd "$work/members"
case $kind in
  zip) zip -qX "$work/zip/PACK$n.ZIP" FILE*.TXT ;;
  arj) arj a "$work/arj/PACK$n.ARJ" FILE*.TXT >/dev/null ;;
  lzh) lha aq "$work/lzh/PACK$n.LZH" FILE*.TXT >/dev/null 2>&1 ;;
  7z) 7z a -bd -ms=off "$work/7z/PACK$n.7Z" FILE*.TXT >/dev/null ;;
  solid) cd "$work/big" && 7z a -bd -ms=on "$work/solid/BIG$n.7Z" F*.TXT >/dev/null ;;
  tgz) cd "$work/big" && tar czf "$work/tgz/BIG$n.TGZ" F*.TXT ;;
esac
EOF2
for kind in zip arj lzh 7z solid tgz; do mkdir "$work/$kind"; done
{
  for n in $(seq 1 500); do for kind in zip arj lzh 7z; do echo "$kind $n"; done; done
  for n in $(seq 1 20); do echo "solid $n"; echo "tgz $n"; done
} | xargs -P "$jobs" -n 2 sh "$work/pack.sh" "$work"
# A folder drive keeps the names only of directories older than two seconds.
sleep 3
echo "add_archives: 500 ZIP, ARJ, LZH and 7z archives of 40 members, 20 solid 7z and .tar.gz of 500"

(cd "$work" && "$make_db" LIMITS.DIR "$work/run/DISKLORE.CNF" 1 && rm LIMITS.DIR)
printf 'nNNA xQY' >"$work/add.keys"
printf 'nNNA xWCHECK.DIR\rQY' >"$work/check.keys"
cd "$work/run"
map() { printf 'A: %s %s\n' "$work/$1" "${2:-}" >DISKLORE.DRV; }
files_of() {  # files_of KIND [archives]: the files A catalogues
  map "$@"
  rm -f CHECK.DIR
  "$prog" <"$work/check.keys" >/dev/null 2>&1
  "$export_prog" --disks CHECK.DIR | awk -F, 'NR == 2 { print $4 }'
}
for kind in zip arj lzh 7z solid tgz; do
  plain=$(files_of $kind)
  with=$(files_of $kind archives)
  echo "add_archives: $kind: $plain files without archives, $with with"
  if [ "$with" -le "$plain" ]; then
    echo "add_archives: $kind: the archives' members were not catalogued"
    exit 1
  fi
done

# Each round times every measure once.
for _ in $(seq 1 "$runs"); do
  for kind in zip arj lzh 7z solid tgz; do
    map $kind archives
    "$timer" "$work/add.keys" "$prog" >>"$work/$kind.archives.us"
    map $kind
    "$timer" "$work/add.keys" "$prog" >>"$work/$kind.plain.us"
  done
  "$timer" - "$floor" "$work/zip" >>"$work/floor.us"
  set --
  for a in "$work"/solid/*.7Z; do set -- "$@" 7z x -so "$a" ";"; done
  map solid
  "$timer" "$work/add.keys" "$@" "$prog" >>"$work/solid.decode.us"
  set --
  for a in "$work"/tgz/*.TGZ; do set -- "$@" gzip -dc "$a" ";"; done
  map tgz
  "$timer" "$work/add.keys" "$@" "$prog" >>"$work/tgz.decode.us"
done

# Listing the same ZIPs one by one with unzip, a process each (three runs:
# 500 processes a run).
set --
for z in "$work"/zip/*.ZIP; do
  [ $# -gt 0 ] && set -- "$@" ";"
  set -- "$@" unzip -Z -1 "$z"
done
for _ in 1 2 3; do "$timer" - "$@" >>"$work/unzip.us"; done

us() { median <"$work/$1.us"; }
zip_us=$(us zip.archives)
zip_plain_us=$(us zip.plain)
floor_us=$(us floor)
record "add 500 ZIPs of 40 members as folders vs the central-directory floor" \
  "${zip_us} us vs ${floor_us} us" "$(ratio "$zip_us" "$floor_us")" "<= 2"
unzip_us=$(us unzip)
record "add 500 ZIPs of 40 members as folders vs unzip -Z -1 on each" \
  "${zip_us} us vs ${unzip_us} us" "$(ratio "$zip_us" "$unzip_us")" "<= 0.5"
record "add 500 ZIPs of 40 members as folders vs as files" "${zip_us} us vs ${zip_plain_us} us" \
  "$(ratio "$zip_us" "$zip_plain_us")" "<= 3"
# The cost of a member: A with "archives" less A without, over 20,000.
per_member() { awk -v a="$(us "$1.archives")" -v p="$(us "$1.plain")" 'BEGIN { printf "%.2f", (a - p) / 20000 }'; }
zip_member=$(per_member zip)
for kind in arj lzh 7z; do
  m=$(per_member $kind)
  record "a $kind member vs a ZIP member, added as folders" "${m} us vs ${zip_member} us" \
    "$(ratio "$m" "$zip_member")" "<= 2"
done
for kind in solid tgz; do
  a=$(us $kind.archives)
  d=$(us $kind.decode)
  label="20 solid 7z of 500 members"
  peer="7z x -so each, A"
  [ $kind = tgz ] && label="20 .tar.gz of 500 members" && peer="gzip -dc each, A"
  record "add $label as folders vs $peer" "${a} us vs ${d} us" "$(ratio "$a" "$d")" "<= 1.2"
done
exit 0
