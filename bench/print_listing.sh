#!/bin/sh
# The print job a user runs, whole, side by side in one run with the same
# job done by standard tools: start, load the benchmark catalogue (16379
# files on 70 disks with 600 subdirectories, comments and categories on
# about a third of the files; bench/lib/catalogue.h), sort by
# -6,3,4,1,2,5,7,8, print with selection 0 to a disk file, quit, all in one
# process with its keys on the standard input; against LC_ALL=C sort with
# the same eight keys over the same records as text, piped into awk that
# formats the same listing. The two listings must be the same bytes. Goal:
# DISKLORE at most 0.5 times the pipeline's wall time (best of several
# runs, warm cache). Also the peak memory of a start that loads the
# catalogue next to that of a start that loads nothing: goal under 2 MB
# more.
#   sh bench/print_listing.sh BUILD_DIR
# The program is build/release/disklore (`make`), or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
root=$(cd "$here/.." && pwd)
build=${1:-build/bench}
make_db="$build/bench/make_db"
records="$build/bench/db_records"
prog=${DISKLORE:-$root/build/release/disklore}
for t in "$make_db" "$records"; do
  [ -x "$t" ] || { echo "print_listing: build the tools first ($t)"; exit 1; }
done
[ -x "$prog" ] || { echo "print_listing: build the program first (make; $prog)"; exit 1; }
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
case $make_db in /*) ;; *) make_db=$(pwd)/$make_db ;; esac
case $records in /*) ;; *) records=$(pwd)/$records ;; esac
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-print-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
export DISKLORE_TODAY=2026-12-22

"$make_db" BENCH.DIR DISKLORE.CNF
"$records" BENCH.DIR >RECORDS

# No instructions, no configuration changes; G, P to OUT.TXT, quit.
keys='nNNGBENCH.DIR\rP-6,3,4,1,2,5,7,8\rDOUT.TXT\r0\rQY'
printf "$keys" >job.keys
printf 'nNNQY' >empty.keys
job_run() { rm -f OUT.TXT; "$prog" <job.keys >/dev/null 2>&1; }

tab=$(printf '\t')
# The listing with the default printer settings: width 80, 66 lines a page,
# one line if possible, form feeds, comments and categories shown.
pipe_run() {
  LC_ALL=C sort -t "$tab" -k1,1r -k2,2r -k3,3 -k4,4 -k5,5 -k6,6 -k7,7n -k8,8 -k9,9 RECORDS |
    LC_ALL=C awk -F "$tab" '
      function header(lead) {
        printf "%-10sDISKLORE Directory Listing December 22, 2026                page %d\r\n", lead, page
        printf "  File name      Size     Last updated     Disk volume Subdirectory\r\n"
      }
      BEGIN { page = 1; lines = 2; header(" ") }
      {
        d = $1 + 0; t = $2 + 0
        com = substr($9, 1, 1) == "1"; cat = substr($8, 1, 1) == "1"
        c = substr($9, 2); k = substr($8, 2)
        lines++; width = 55 + length($4); cf = 0; kf = 0
        if (com) {
          if (width + 2 + length(c) > 80) { lines++; width = length(c) + 5; cf = 1 }
          else width += length(c) + 2
        }
        if (cat) {
          if (width + 4 + length(k) > 80) { lines++; kf = 1 }
          else width += length(k) + 4
        }
        if (lines > 66) { page++; header("\f "); lines = 3 + cf + kf }
        printf "%-9s%-4s%8d  %2d/%2d/%2d  %2d:%02d:%02d  %-11s %s", $5, $6, $7,
          int(d / 32) % 16, d % 32, (int(d / 512) + 80) % 100,
          int(t / 2048), int(t / 32) % 64, (t % 32) * 2, $3, $4
        if (cf) printf "\r\n   "
        if (com) printf "  %s", c
        if (kf) printf "\r\n   "
        if (cat) printf "  (%s)", k
        printf "\r\n"
      }' >PIPE.TXT
}

job_run || true
pipe_run
if [ ! -s OUT.TXT ]; then
  echo "print_listing: the program wrote no listing"
  exit 1
fi
if ! cmp -s OUT.TXT PIPE.TXT; then
  echo "print_listing: the program's listing and the pipeline's differ:"
  diff OUT.TXT PIPE.TXT | head -6
  exit 1
fi

peak_kb() {  # peak resident memory of the program with keys from $1
  /usr/bin/time -f %M "$prog" <"$1" 2>&1 >/dev/null | tail -1
}

pipe_us=$(best_us pipe_run)
job_us=$(best_us job_run)
files=$(wc -l <RECORDS)
echo "print_listing: $files files, a listing of $(wc -c <OUT.TXT) bytes, the same bytes as the pipeline's; $runs runs of each"
record "start, G, sort, P, Q vs sort | awk" "best: ${job_us} us vs ${pipe_us} us" \
  "$(ratio "$job_us" "$pipe_us")" "<= 0.5"
if [ -x /usr/bin/time ]; then
  rm -f OUT.TXT
  job_kb=$(peak_kb job.keys)
  empty_kb=$(peak_kb empty.keys)
  printf 'nNNGBENCH.DIR\rQY' >load.keys
  load_kb=$(peak_kb load.keys)
  echo "print_listing: peak memory: an empty start ${empty_kb} KB, the catalogue loaded ${load_kb} KB, the whole print job ${job_kb} KB"
  record "catalogue in core, KB over an empty start, of 2048" "$((load_kb - empty_kb)) KB" \
    "$(ratio "$((load_kb - empty_kb))" 2048)" "<= 1"
  record "print job, KB over an empty start" "$((job_kb - empty_kb)) KB" "-" "-"
else
  echo "print_listing: /usr/bin/time not installed, no peak memory"
fi
exit 0
