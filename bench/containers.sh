#!/bin/sh
# Disks read straight through their containers, against converting them to
# a raw image with the container's own tool and cataloguing that: whole
# processes as a user waits for them, each clocked from its fork to its
# exit by bench/time_run. "A" is the program started in a scratch folder
# with a drive map (DISKLORE.DRV, A: the image) and a configuration whose
# limits hold 16,379 files, fed the keys N (instructions), N, N (the
# configuration), A, SPACE, another key, Q, Y.
#
#   a 1.44 MB diskette (mkfs.fat, mtools) as ImageDisk and Teledisk files
#   (dsktrans) and gzipped (gzip -n): A of each against dsktrans or
#   gzip -d to a raw image then A of that; the Teledisk file again with
#   advanced compression, by the LZH archiver library's encoder
#   (tests/fixtures/lib/Td0Advanced.java)
#   a 500 MB hard disk of 16,000 files in 400 directories (sfdisk,
#   mkfs.fat, mtools) as a dynamic VHD and as a compressed qcow2
#   (qemu-img convert -c): A of each against qemu-img convert to raw then
#   A of that
#   each container against its raw twin: A of the container against A of
#   the raw image its tool gives back (for the hard disks, a walk of 401
#   directories, each a directory search of the drive)
#   the peak memory of A of a 2 GB dynamic VHD of the same 16,000 files,
#   above that of the program started and ended at once
#
# The measures are taken in turn, round after round, and compared by their
# medians. Goals: reading through the container at most half the
# conversion and A of the raw image; every container at most 1.5 times A
# of its raw twin (a container decoded whole, or whose directories each
# lie inside a compressed cluster inflated from its start up to them, pays
# that decoding beyond the raw walk: the compressed qcow2's instructions
# but those inflating are shown against the raw twin's); at most 64 MB
# above the empty start.
#   sh bench/containers.sh BUILD_DIR
# The programs are BUILD_DIR/disklore (or $DISKLORE) and
# BUILD_DIR/disklore-export.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/hard_disk_image.sh"
. "$here/lib/diskette_runs.sh"
build=$(cd "${1:-build/bench}" && pwd)
timer="$build/bench/time_run"
make_db="$build/bench/make_db"
prog=${DISKLORE:-$build/disklore}
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
export_prog=$(dirname "$prog")/disklore-export
for t in "$timer" "$make_db" "$prog" "$export_prog"; do
  [ -x "$t" ] || { echo "containers: build it first ($t)"; exit 1; }
done
for t in dsktrans qemu-img gzip mcopy mkfs.fat sfdisk faketime java; do
  command -v "$t" >/dev/null 2>&1 || { echo "containers: $t is not installed"; exit 1; }
done
[ -r /usr/share/java/jlha.jar ] || { echo "containers: libjlha-java is not installed"; exit 1; }
runs=${RUNS:-21}
big_runs=${BIG_RUNS:-7}
work=$(mktemp -d /tmp/disklore-containers-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C
img=$work/img
run=$work/run
mkdir "$img" "$run"
start=$(date +%s)

# The diskette: 96 text files in the root and two directories, about 1 MB.
fd=$img/fd.img
text_diskette "$fd" 1440 BENCH144 32 1500 37
faketime -f '2024-04-02 11:00:00' dsktrans -itype raw -otype imd -format pcw1440 "$fd" "$img/fd.imd" \
  >/dev/null 2>&1
faketime -f '2024-04-02 11:00:00' dsktrans -itype raw -otype tele -format pcw1440 "$fd" \
  "$img/fd.td0" >/dev/null 2>&1
java -cp /usr/share/java/jlha.jar "$here/../tests/fixtures/lib/Td0Advanced.java" "$img/fd.td0" \
  "$img/fd.td0adv"
gzip -n -c "$fd" >"$img/fd.img.gz"

# The hard disks.
make_file_tree "$work/tree"
make_hard_disk "$work/hd.raw" 500 16 "$work/tree"
qemu-img convert -f raw -O vpc -o subformat=dynamic "$work/hd.raw" "$img/hd.vhd"
qemu-img convert -c -f raw -O qcow2 "$work/hd.raw" "$img/hd.qcow2"
make_hard_disk "$work/hd.raw" 2048 32 "$work/tree"
qemu-img convert -f raw -O vpc -o subformat=dynamic "$work/hd.raw" "$img/hd2g.vhd"
rm -rf "$work/hd.raw" "$work/tree" "$work/fd"
echo "containers: images made in $(($(date +%s) - start)) s"

catalogue_keys
cd "$run"

# The conversion of each kind of container to a raw image by its own tool,
# as a command line for time_run: out.raw in the scratch folder (gzip -d
# writes it beside out.raw.gz, a copy of the file put there first).
conversion() {
  case $1 in
    imd) echo dsktrans -itype imd -otype raw -format pcw1440 "$img/fd.imd" out.raw ;;
    td0 | td0adv) echo dsktrans -itype tele -otype raw -format pcw1440 "$img/fd.$1" out.raw ;;
    gz) echo gzip -d -k -f out.raw.gz ;;
    vhd) echo qemu-img convert -f vpc -O raw "$img/hd.vhd" out.raw ;;
    qcow2) echo qemu-img convert -f qcow2 -O raw "$img/hd.qcow2" out.raw ;;
  esac
}
before_conversion() {
  rm -f out.raw
  if [ "$1" = gz ]; then cp "$img/fd.img.gz" out.raw.gz; fi
}
source_of() {
  case $1 in
    imd | td0 | td0adv) echo "$img/fd.$1" ;;
    gz) echo "$img/fd.img.gz" ;;
    vhd) echo "$img/hd.vhd" ;;
    qcow2) echo "$img/hd.qcow2" ;;
  esac
}

kinds="imd td0 td0adv gz vhd qcow2"
hard_disk() { [ "$1" = vhd ] || [ "$1" = qcow2 ]; }
for kind in $kinds; do
  want=96
  hard_disk $kind && want=16000
  before_conversion $kind
  # shellcheck disable=SC2046
  $(conversion $kind) >/dev/null 2>&1
  direct=$(files_of "$(source_of $kind)")
  raw=$(files_of "$run/out.raw")
  if [ "$direct" != $want ] || [ "$raw" != $want ]; then
    echo "containers: $kind: $direct files through the container, $raw from the raw image, not $want"
    exit 1
  fi
done

# One round: A through the container, the conversion then A of its raw
# image, and A of the raw image left by the conversion.
round() {  # round KIND
  map "$(source_of "$1")"
  "$timer" "$work/add.keys" "$prog" >>"$1.direct.us"
  before_conversion "$1"
  map out.raw
  # shellcheck disable=SC2046
  "$timer" "$work/add.keys" $(conversion "$1") ';' "$prog" >>"$1.peer.us"
  "$timer" "$work/add.keys" "$prog" >>"$1.raw.us"
}
for kind in $kinds; do
  n=$runs
  hard_disk $kind && n=$big_runs
  i=0
  while [ $i -lt "$n" ]; do
    round $kind
    i=$((i + 1))
  done
done

label() {
  case $1 in
    imd) echo "A of a 1.44 MB .IMD" ;;
    td0) echo "A of a 1.44 MB .TD0" ;;
    td0adv) echo "A of a 1.44 MB .TD0 of advanced compression" ;;
    gz) echo "A of a 1.44 MB .img.gz" ;;
    vhd) echo "A of a 500 MB dynamic VHD, 16,000 files," ;;
    qcow2) echo "A of a 500 MB compressed qcow2, 16,000 files," ;;
  esac
}
peer() {
  case $1 in
    imd | td0 | td0adv) echo "dsktrans to raw, A" ;;
    gz) echo "gzip -d, A" ;;
    vhd | qcow2) echo "qemu-img convert to raw, A" ;;
  esac
}
echo "containers: $runs runs of each diskette measure, $big_runs of each hard disk measure"
for kind in $kinds; do
  direct_us=$(median <$kind.direct.us)
  peer_us=$(median <$kind.peer.us)
  raw_us=$(median <$kind.raw.us)
  record "$(label $kind) vs $(peer $kind)" "${direct_us} us vs ${peer_us} us" \
    "$(ratio "$direct_us" "$peer_us")" "<= 0.5"
  # A gzip file of one member is read through once (to show it holds no
  # other) and inflated only as far as the walk reads; a diskette archive is
  # looked through at opening and each sector unpacked as the walk reads
  # it (a .TD0 of advanced compression has its one stream decoded to its
  # end at opening: the disk's size is in its last track's header); a
  # virtual disk is read where the walk reads, its volume opened once
  # for the whole walk (a compressed qcow2 would otherwise unpack the FAT's
  # clusters again at every directory), a compressed cluster inflated only
  # as far as the walk reads into it.
  record "$(label $kind) vs A of its raw twin" "${direct_us} us vs ${raw_us} us" \
    "$(ratio "$direct_us" "$raw_us")" "<= 1.5"
done

# Where the compressed qcow2's walk goes beyond its raw twin's: each of its
# 401 directories lies in a compressed cluster of its own, on average 28 KB
# into it, and a deflate stream is decoded from its start: 37 KB of each
# 64 KB cluster are inflated to read one directory of 8 KB. Its
# instructions but those inflating clusters, against the raw twin's, show
# what the rest of the walk costs.
if can_count containers "$prog"; then
  before_conversion qcow2
  # shellcheck disable=SC2046
  $(conversion qcow2) >/dev/null 2>&1
  map "$img/hd.qcow2"
  all_i=$(instructions_of - "$prog" <"$work/add.keys")
  inflate_i=$(instructions_of 'disklore::media::InflatingBlocks::read*' "$prog" <"$work/add.keys")
  map out.raw
  raw_i=$(instructions_of - "$prog" <"$work/add.keys")
  record "A of a 500 MB compressed qcow2, instructions inflating aside, vs A of its raw twin" \
    "$((all_i - inflate_i)) (of $all_i, $inflate_i inflating) vs $raw_i" \
    "$(ratio $((all_i - inflate_i)) "$raw_i")" "-"
fi

if [ -x /usr/bin/time ] && [ "$(files_of "$img/hd2g.vhd")" != 16000 ]; then
  echo "containers: the 2 GB VHD did not give its 16,000 files"
  exit 1
fi
above_empty_start containers "A of a 2 GB dynamic VHD, 16,000 files" "$img/hd2g.vhd"
exit 0
