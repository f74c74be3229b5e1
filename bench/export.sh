#!/bin/sh
# disklore-export against the G command, whole processes side by side in
# one run: start, G of the database of 16379 files, quit; against the
# export of the same file as CSV and as JSON Lines to the standard output,
# and the duplicates report; and, for comparison, as JSON Lines to a file
# (-o: written under a temporary name, pushed onto the medium, put in
# place). Each process is clocked from its fork
# to its exit by bench/time_run, the measures taken in turn, round after
# round, and compared by their medians. Then the export's peak memory for
# catalogues of 4096 and 16379 files. Goals: the files as CSV and as JSON
# Lines to the standard output at most 1.3 times the load, the duplicates
# at most twice; memory growing no faster than the catalogue.
#   sh bench/export.sh BUILD_DIR
# The programs are BUILD_DIR/disklore (or $DISKLORE) and
# BUILD_DIR/disklore-export.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$(cd "${1:-build/bench}" && pwd)
tool="$build/bench/make_db"
timer="$build/bench/time_run"
prog=${DISKLORE:-$build/disklore}
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
export_prog=$(dirname "$prog")/disklore-export
for t in "$tool" "$timer" "$prog" "$export_prog"; do
  [ -x "$t" ] || { echo "export: build it first ($t)"; exit 1; }
done
runs=${RUNS:-21}
work=$(mktemp -d /tmp/disklore-export-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

"$tool" BENCH.DIR DISKLORE.CNF 16379
size=$(wc -c <BENCH.DIR)
printf 'nNNGBENCH.DIR\rQY' >load.keys

load_run() { "$timer" load.keys "$prog" >>load.us; }
csv_run() { "$timer" - "$export_prog" --csv BENCH.DIR >>csv.us; }
jsonl_run() { "$timer" - "$export_prog" --json BENCH.DIR >>jsonl.us; }
json_run() { rm -f OUT.json; "$timer" - "$export_prog" --json -o OUT.json BENCH.DIR >>json.us; }
dup_run() { "$timer" - "$export_prog" --duplicates BENCH.DIR >>dup.us; }

# The runs must do what they are timed for.
json_run
if [ "$(wc -l <OUT.json)" -ne 16379 ]; then
  echo "export: the export did not write one line per file"
  exit 1
fi
rm -f json.us

i=0
while [ $i -lt "$runs" ]; do
  load_run
  csv_run
  jsonl_run
  json_run
  dup_run
  i=$((i + 1))
done
load_us=$(median <load.us)
csv_us=$(median <csv.us)
jsonl_us=$(median <jsonl.us)
json_us=$(median <json.us)
dup_us=$(median <dup.us)
echo "export: database of 16379 files, $size bytes, $runs runs of each"
record "export --csv vs start, G, Q" "${csv_us} us vs ${load_us} us" \
  "$(ratio "$csv_us" "$load_us")" "<= 1.3"
record "export --json vs start, G, Q" "${jsonl_us} us vs ${load_us} us" \
  "$(ratio "$jsonl_us" "$load_us")" "<= 1.3"
# -o pushes the file onto the medium before it is put in place: the time of
# the medium, kept for comparison.
record "export --json -o FILE vs start, G, Q" "${json_us} us vs ${load_us} us" \
  "$(ratio "$json_us" "$load_us")" "-"
record "export --duplicates vs start, G, Q" "${dup_us} us vs ${load_us} us" \
  "$(ratio "$dup_us" "$load_us")" "<= 2"

# Peak memory (kB) of one export of a catalogue of N files, by GNU time.
peak_kb() {
  "$tool" "MEM$1.DIR" MEM.CNF "$1"
  /usr/bin/time -f %M "$export_prog" --json "MEM$1.DIR" 2>&1 >/dev/null | tail -1
}
if [ -x /usr/bin/time ]; then
  small_kb=$(peak_kb 4096)
  large_kb=$(peak_kb 16379)
  record "export memory, 16379 vs 4096 files" "${large_kb} kB vs ${small_kb} kB" \
    "$(ratio "$large_kb" "$small_kb")" "<= 4"
else
  echo "export: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
fi
exit 0
