# Sourced by the benchmarks that time whole processes against a peer's
# command: each run clocked by bench/time_run from its fork to its exit,
# its output read through a pipe, with its CPU time beside the wall time.
# Needs $timer (bench/time_run); results.sh sourced first.

# timed NAME INPUT COMMAND...: one run of the command with INPUT as its
# standard input ("-": none); adds "WALL CPU" in microseconds to NAME.us.
timed() {
  name=$1
  shift
  "$timer" -c "$@" >>"$name.us"
}

# wall_of NAME, cpu_of NAME: the medians of the runs timed under NAME.
wall_of() { cut -d' ' -f1 <"$1.us" | median; }
cpu_of() { cut -d' ' -f2 <"$1.us" | median; }

# compare MEASURE OURS THEIRS GOAL [WHY]: the row of the wall times of the
# runs timed as OURS and THEIRS, their CPU times beside, the ratio of the
# wall times against GOAL (WHY the reason, should it be missed); then a row
# of the CPU times' ratio, for comparison.
compare() {
  w1=$(wall_of "$2")
  w2=$(wall_of "$3")
  c1=$(cpu_of "$2")
  c2=$(cpu_of "$3")
  record "$1" "${w1} us vs ${w2} us wall" "$(ratio "$w1" "$w2")" "$4" "${5:-}"
  record "$1, CPU time" "${c1} us vs ${c2} us" "$(ratio "$c1" "$c2")" "-"
}

# drive_folder DIR IMAGE MAKE_DB: makes DIR, where the program starts with
# a configuration whose limits hold 16,379 files (made by bench/make_db)
# and a drive map with IMAGE in drive A:.
drive_folder() {
  mkdir -p "$1"
  (cd "$1" && "$3" LIMITS.DIR DISKLORE.CNF 1 && rm LIMITS.DIR)
  printf 'A: %s\n' "$2" >"$1/DISKLORE.DRV"
}

# The keys of A of drive A: and nothing more: no instructions, no changes
# to the configuration, A, SPACE at the prompt, another key after the
# disk's report, quit without saving.
add_keys='nNNA xQY'

# added_files PROGRAM DIR: the files A of drive A: catalogues, run in DIR
# and saved there as CHECK.DIR for disklore-export (beside PROGRAM) to count.
added_files() {
  (cd "$2" && rm -f CHECK.DIR &&
    printf 'nNNA xWCHECK.DIR\rQY' | "$1" >/dev/null 2>&1 &&
    "$(dirname "$1")/disklore-export" --disks CHECK.DIR | awk -F, 'NR == 2 { print $4 }')
}

# whole_instructions INPUT COMMAND...: the instructions callgrind counts in
# the whole of one run, start-up and exit included, its output into a pipe.
whole_instructions() {
  input=$1
  shift
  [ "$input" = - ] && input=/dev/null
  instructions_of - "$@" <"$input"
}
