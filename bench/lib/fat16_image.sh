# Sourced by the FAT benchmarks: make_fat16_image WORK [TOPS [ROOT_FILES]]
# makes WORK/tree, TOPS top directories (20 unless told) of 29
# subdirectories each (600 directories for 20, each with 27 small files:
# 16 200 files) and ROOT_FILES files in the root (none unless told), and
# copies it into the FAT16 image WORK/walk16.img, under a frozen clock.
# mcopy -s copies the whole tree in one go.
make_fat16_image() {
  tree=$1/tree
  tops=${2:-20}
  root_files=${3:-0}
  mkdir "$tree"
  t=0
  while [ $t -lt "$tops" ]; do
    top=$tree/TOP$t
    mkdir "$top"
    s=0
    while [ $s -lt 30 ]; do
      [ $s -eq 0 ] && dir=$top || { dir=$top/SUB$s; mkdir "$dir"; }
      f=0
      while [ $f -lt 27 ]; do
        printf '%s' "$t$s$f" >"$dir/FILE$f.DAT"
        f=$((f + 1))
      done
      s=$((s + 1))
    done
    t=$((t + 1))
  done
  f=0
  while [ $f -lt "$root_files" ]; do
    printf '%s' "$f" >"$tree/ROOT$f.TXT"
    f=$((f + 1))
  done
  img=$1/walk16.img
  faketime -f '2024-03-05 10:20:30' mkfs.fat -C -F 16 -s 4 -n WALKDISK "$img" 65536 >/dev/null
  faketime -f '2024-03-05 10:20:30' mcopy -s -i "$img" "$tree"/* ::/
}
