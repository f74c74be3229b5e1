#!/bin/sh
# Adding a folder drive of 500 ZIP archives of 40 members each with its
# archives read as folders, against listing the same archives one by one
# with `unzip -Z -1`, and against adding the same folder without reading
# its archives. Times are medians of several runs with a warm cache: the
# adds in one process (bench/add_archives), the listings each a process
# clocked by bench/time_run from the first fork to the last exit.
#   sh bench/add_archives.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=${1:-build/bench}
tool="$build/bench/add_archives"
[ -x "$tool" ] || { echo "add_archives: build it first ($tool)"; exit 1; }
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-archives-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM

mkdir "$work/members" "$work/disk"
for m in $(seq 1 40); do seq "$m" 2000 | head -c $((m * 50)) >"$work/members/FILE$m.TXT"; done
for a in $(seq 1 500); do
  (cd "$work/members" && zip -qX "$work/disk/PACK$a.ZIP" FILE*.TXT)
done
# A folder drive keeps the names only of directories older than two seconds.
sleep 3
echo "add_archives: 500 ZIP archives of 40 members"

set --
for z in "$work"/disk/*.ZIP; do
  [ $# -gt 0 ] && set -- "$@" ";"
  set -- "$@" unzip -Z -1 "$z"
done
unzip_us=$(i=0; while [ $i -lt "$runs" ]; do "$build/bench/time_run" - "$@"; i=$((i + 1)); done | median)
set -- $("$tool" "$work/disk" "$runs")
plain_us=$2
archives_us=$4
echo "files catalogued: $6 without archives, $7 with"
record "add 500 ZIPs as folders vs unzip -Z -1 on each" "${archives_us} us vs ${unzip_us} us" \
  "$(ratio "$archives_us" "$unzip_us")" "<= 0.5"
record "add 500 ZIPs as folders vs as files" "${archives_us} us vs ${plain_us} us" \
  "$(ratio "$archives_us" "$plain_us")" "<= 3"
