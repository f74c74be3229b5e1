#!/bin/sh
# The walk of the add-comments screen through a selection that rejects
# every file but the last in fileorder: forward to that file, then
# backward off the start, over the catalogue of the reports at 16,379
# files and over the same spread over 4,096, timed inside one process
# (bench/walk_select, median of several runs, the two sizes in turn); then
# the same walks in instructions (callgrind), which hold steady on a noisy
# machine. Goal: linear, the time per file at 16,379 files at most 1.5
# times that at 4,096. The time to reach the last file is reported.
#   sh bench/walk_select.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/walk_select"
[ -x "$tool" ] || { echo "walk_select: build it first ($tool)"; exit 1; }
runs=${RUNS:-15}

# Two lines: "files N forward NS backward NS", the small catalogue first.
set -- $("$tool" "$runs")
small=$2 fs=$4 bs=$6
large=$8 fl=${10} bl=${12}
per_file() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.1f", t / n }'; }
us() { awk -v t="$1" 'BEGIN { printf "%.0f", t / 1000 }'; }
fs_pf=$(per_file "$fs" "$small") fl_pf=$(per_file "$fl" "$large")
bs_pf=$(per_file "$bs" "$small") bl_pf=$(per_file "$bl" "$large")
echo "walk_select: $runs runs; forward to the last file $(us "$fs") us of $small files," \
  "$(us "$fl") us of $large; backward off the start $(us "$bs") us, $(us "$bl") us"
record "C walk forward per file, in process, $large vs $small files" "${fl_pf} ns vs ${fs_pf} ns" \
  "$(ratio "$fl_pf" "$fs_pf")" "<= 1.5"
record "C walk backward per file, in process, $large vs $small files" "${bl_pf} ns vs ${bs_pf} ns" \
  "$(ratio "$bl_pf" "$bs_pf")" "<= 1.5"
record "C walk to the last of $large files, forward and back, in process" \
  "$(us "$fl") us and $(us "$bl") us" "-" "-"

# Instructions of one walk over $1 files, the catalogue's making left out.
instructions() { instructions_of '*walk_counted(*' "$tool" 0 "$1"; }
if can_count walk_select "$tool"; then
  is=$(instructions "$small")
  il=$(instructions "$large")
  if [ "${is:-0}" -eq 0 ] || [ "${il:-0}" -eq 0 ]; then
    echo "walk_select: instructions: callgrind counted none in walk_counted"
    exit 1
  fi
  is_pf=$(per_file "$is" "$small") il_pf=$(per_file "$il" "$large")
  record "C walk per file, in process, $large vs $small files, instructions" "$il_pf vs $is_pf" \
    "$(ratio "$il_pf" "$is_pf")" "<= 1.5"
fi
exit 0
