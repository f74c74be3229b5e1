#!/bin/sh
# One 1.44 MB diskette, made by mkfs.fat and mtools under a frozen clock, in
# every container the program reads, each made by its own tool, in the
# folder given (the box of the container test, box_test.cpp):
#
#   01-raw.img       the diskette itself
#   02-imd.imd       dsktrans -otype imd
#   03-td0.td0       dsktrans -otype tele
#   04-cqm.cqm       dsktrans -otype copyqm
#   05-gzip.img.gz   gzip -n
#   06-zip.zip       zip -X
#   07-vhdfix.vhd    qemu-img: VHD fixed
#   08-vhddyn.vhd    VHD dynamic
#   09-sparse.vmdk   VMDK monolithic sparse
#   10-stream.vmdk   VMDK stream-optimised
#   11-vdi.vdi       VDI dynamic
#   12-qcow2.qcow2   qcow2
#   13-qcow2c.qcow2  qcow2 compressed
#   14-xz.xz         xz
#   15-bzip2.bz2     bzip2
#   16-7z.7z         7z a -mx=5 -mmt=1
#   17-imd7z.7z      the ImageDisk file in a 7z
#
# The diskette holds README.TXT and BIG.DAT (text spread over many tracks)
# in the root, NOISE.BIN (pseudo-random bytes) and LETTER.DOC in \DOCS, and
# an empty file in \DOCS\OLD, each dated apart.
#   sh tests/e2e/container_box.sh FOLDER
. "$(dirname "$0")/../fixtures/lib/mtools_setup.sh"
out=$(cd "$out" && pwd)

seq 40000 >"$work/big"
printf 'read me\r\n' >"$work/readme"
printf 'Dear reader,\r\nthe box is catalogued.\r\n' >"$work/letter"
awk 'BEGIN { srand(1440); for (i = 0; i < 70000; i++) printf "%c", int(rand() * 256) }' \
  >"$work/noise"
: >"$work/empty"

img=$work/disk.img
at '2023-05-01 08:00:00' mkfs.fat -C -i 0B0C5EED -n CONTAINED "$img" 1440 >/dev/null
at '2023-05-01 08:01:00' mcopy -i "$img" "$work/readme" ::/README.TXT
at '2023-05-01 08:02:30' mcopy -i "$img" "$work/big" ::/BIG.DAT
at '2023-05-02 09:00:00' mmd -i "$img" ::/DOCS ::/DOCS/OLD
at '2023-05-02 09:10:12' mcopy -i "$img" "$work/noise" ::/DOCS/NOISE.BIN
at '2023-05-03 17:45:58' mcopy -i "$img" "$work/letter" ::/DOCS/LETTER.DOC
at '2023-05-04 23:59:58' mcopy -i "$img" "$work/empty" ::/DOCS/OLD/EMPTY.TXT

cp "$img" "$out/01-raw.img"
dsk() {  # dsk type name: dsktrans's own conversion, its progress left out
  at '2023-06-01 12:00:00' dsktrans -itype raw -otype "$1" -format pcw1440 "$img" "$out/$2" \
    >/dev/null 2>&1
  [ -s "$out/$2" ] || { echo "dsktrans made no $2" >&2; exit 1; }
}
dsk imd 02-imd.imd
dsk tele 03-td0.td0
dsk copyqm 04-cqm.cqm
gzip -n -c "$img" >"$out/05-gzip.img.gz"
(cd "$work" && touch -d '2023-06-01 12:00:00' disk.img && TZ=UTC zip -X -q "$out/06-zip.zip" disk.img)
qemu-img convert -f raw -O vpc -o subformat=fixed "$img" "$out/07-vhdfix.vhd"
qemu-img convert -f raw -O vpc -o subformat=dynamic "$img" "$out/08-vhddyn.vhd"
qemu-img convert -f raw -O vmdk -o subformat=monolithicSparse "$img" "$out/09-sparse.vmdk"
qemu-img convert -f raw -O vmdk -o subformat=streamOptimized "$img" "$out/10-stream.vmdk"
qemu-img convert -f raw -O vdi "$img" "$out/11-vdi.vdi"
qemu-img convert -f raw -O qcow2 "$img" "$out/12-qcow2.qcow2"
qemu-img convert -f raw -O qcow2 -c "$img" "$out/13-qcow2c.qcow2"
xz -c "$img" >"$out/14-xz.xz"
bzip2 -c "$img" >"$out/15-bzip2.bz2"
(cd "$work" && 7z a -bd -mx=5 -mmt=1 "$out/16-7z.7z" disk.img >/dev/null)
cp "$out/02-imd.imd" "$work/disk.imd"
(cd "$work" && 7z a -bd -mx=5 -mmt=1 "$out/17-imd7z.7z" disk.imd >/dev/null)
