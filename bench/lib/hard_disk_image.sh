# Sourced by the container benchmarks: the hard disks they read, made with
# sfdisk, mkfs.fat and mtools under a frozen clock.
#
#   make_file_tree DIR   16,000 files of 512 bytes to 33 KB (about 270 MB)
#                        in 400 directories: TOP00..TOP19, each with 40
#                        files and SUB01..SUB19 of 40 files each
#   make_hard_disk IMAGE MEGABYTES FAT TREE
#                        a raw hard disk of that size with one partition,
#                        from sector 2048 to the end, formatted FAT (16 or
#                        32) and holding a copy of TREE (mcopy -s, one call)

make_file_tree() {
  python3 - "$1" <<'PY'
import os, sys
root = sys.argv[1]
n = 0
for t in range(20):
    top = os.path.join(root, "TOP%02d" % t)
    for s in range(20):
        d = top if s == 0 else os.path.join(top, "SUB%02d" % s)
        os.makedirs(d)
        for f in range(40):
            size = 512 + n * 7919 % 32768
            seed = ("%05d " % n).encode()
            with open(os.path.join(d, "F%02d.DAT" % f), "wb") as out:
                out.write((seed * (size // len(seed) + 1))[:size])
            n += 1
PY
}

make_hard_disk() {
  disk=$1
  megabytes=$2
  fat=$3
  tree=$4
  rm -f "$disk"
  truncate -s "${megabytes}M" "$disk"
  type=6
  [ "$fat" = 32 ] && type=c
  printf 'label: dos\nlabel-id: 0x0b0c5eed\nstart=2048, type=%s\n' "$type" | sfdisk -q "$disk"
  sectors=$((megabytes * 2048 - 2048))
  faketime -f '2024-04-01 09:00:00' mkfs.fat -F "$fat" --offset 2048 -n "HARDDISK$fat" "$disk" \
    $((sectors / 2)) >/dev/null 2>&1
  faketime -f '2024-04-01 09:30:00' mcopy -s -i "$disk@@1048576" "$tree"/* ::/
}
