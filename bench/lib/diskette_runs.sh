# Sourced by the benchmarks that catalogue one disk image with A as a user
# would: the program started in the scratch folder $run with a drive map
# (DISKLORE.DRV, A: the image) and a configuration whose limits hold 16,379
# files. Needs $work (the scratch folder), $run, $make_db (bench/make_db),
# $prog (disklore) and $export_prog (disklore-export); results.sh sourced
# first.

# text_diskette IMAGE KB LABEL PER_FOLDER LINES STEP: a FAT diskette of KB
# kilobytes (mkfs.fat, mtools) with PER_FOLDER text files in the root and
# in two directories below it, file f of the n-th holding the numbers from
# n * 97 to n * 97 + LINES + f * STEP, one a line.
text_diskette() {
  faketime -f '2024-04-02 10:00:00' mkfs.fat -C -n "$3" "$1" "$2" >/dev/null
  mkdir "$work/fd" "$work/fd/DOCS" "$work/fd/DOCS/OLD"
  i=0
  for d in "$work/fd" "$work/fd/DOCS" "$work/fd/DOCS/OLD"; do
    f=0
    while [ $f -lt "$4" ]; do
      seq $((i * 97)) $((i * 97 + $5 + f * $6)) >"$d/TEXT$f.TXT"
      f=$((f + 1))
      i=$((i + 1))
    done
  done
  faketime -f '2024-04-02 10:05:00' mcopy -s -i "$1" "$work/fd"/* ::/
}

# catalogue_keys: the configuration (limits of 16379) in $run, and the
# keys: add.keys N (instructions), N, N (the configuration), A, SPACE,
# another key, Q, Y; check.keys the same saving the catalogue as
# CHECK.DIR; empty.keys the program started and ended at once.
catalogue_keys() {
  (cd "$work" && "$make_db" LIMITS.DIR "$run/DISKLORE.CNF" 1 && rm LIMITS.DIR)
  printf 'nNNA xQY' >"$work/add.keys"
  printf 'nNNA xWCHECK.DIR\rQY' >"$work/check.keys"
  printf 'nNNQY' >"$work/empty.keys"
}

# map SOURCE: the drive map of A: SOURCE, in the current folder.
map() { printf 'A: %s\n' "$1" >DISKLORE.DRV; }

# Each run must catalogue the disk it is timed for: the files it finds.
files_of() {  # files_of SOURCE: the files A catalogues from SOURCE
  map "$1"
  rm -f CHECK.DIR
  "$prog" <"$work/check.keys" >/dev/null 2>&1
  "$export_prog" --disks CHECK.DIR | awk -F, 'NR == 2 { print $4 }'
}

# Peak memory (kB, GNU time) of a run with these keys and this drive.
peak_kb() {  # peak_kb KEYS SOURCE
  map "$2"
  for _ in 1 2 3; do
    /usr/bin/time -f %M "$prog" <"$1" 2>&1 >/dev/null | tail -1
  done | median
}

# above_empty_start BENCH MEASURE SOURCE: the row of the peak memory of A
# of SOURCE above that of the program started and ended at once, at most
# 64 MB; without GNU time, BENCH says there are no memory figures.
above_empty_start() {
  if [ -x /usr/bin/time ]; then
    empty_kb=$(peak_kb "$work/empty.keys" "$3")
    add_kb=$(peak_kb "$work/add.keys" "$3")
    above_mb=$(awk -v a="$add_kb" -v e="$empty_kb" 'BEGIN { printf "%.1f", (a - e) / 1024 }')
    record "$2, MB above the empty start" "${add_kb} kB vs ${empty_kb} kB" "$above_mb" "<= 64"
  else
    echo "$1: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
  fi
}
