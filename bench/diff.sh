#!/bin/sh
# disklore-diff against the G command, whole processes side by side in one
# run: start, G of a full catalogue (16,379 files), quit; against the diff
# of that catalogue and the same with one file in twenty changed, moved or
# renamed (bench/make_diff_pair), which pairs most files by walking both
# sides in catalogue order. Each process is clocked from its fork to
# its exit, the two taken in turn, round after round, and compared by
# their medians; the instructions of one run of each (callgrind) beside.
# Then the diff's peak memory above its own start on two empty catalogues.
# Goals: the diff at most 1.5 times the load; its memory at most 8 times
# one catalogue's file size above the empty start.
#   sh bench/diff.sh BUILD_DIR
# The programs are BUILD_DIR/disklore (or $DISKLORE) and
# BUILD_DIR/disklore-diff.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
build=$(cd "${1:-build/bench}" && pwd)
tool="$build/bench/make_diff_pair"
prog=${DISKLORE:-$build/disklore}
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
diff_prog=$(dirname "$prog")/disklore-diff
for t in "$tool" "$prog" "$diff_prog"; do
  [ -x "$t" ] || { echo "diff: build it first ($t)"; exit 1; }
done
runs=${RUNS:-21}
work=$(mktemp -d /tmp/disklore-diff-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

set -- $("$tool" OLD.DIR NEW.DIR EMPTY.DIR DISKLORE.CNF)
changed=$1 moved=$2 renamed=$3
size=$(wc -c <OLD.DIR)
printf 'nNNGOLD.DIR\rQY' >load.keys

# The run must report what was done: each change once, a renamed file as
# one removal and one addition; its status 1, the catalogues differ.
status=0
"$diff_prog" OLD.DIR NEW.DIR >diff.out 2>diff.err || status=$?
want="disklore-diff: disks: 0 added, 0 removed, 0 renamed, 0 changed; files: $renamed added, $renamed removed, $changed changed, 0 commented, $moved moved"
if [ "$status" -ne 1 ] || [ "$(cat diff.err)" != "$want" ]; then
  echo "diff: status $status, $(cat diff.err); not $want"
  exit 1
fi

# Both pay one shell start: the diff's status 1 is its success.
load_run() { sh -c '"$0" <load.keys >/dev/null 2>&1' "$prog"; }
diff_run() { sh -c '"$0" OLD.DIR NEW.DIR >/dev/null 2>&1; [ $? -eq 1 ]' "$diff_prog"; }
clock() { t0=$(date +%s%N); "$1"; t1=$(date +%s%N); echo $(((t1 - t0) / 1000)) >>"$2"; }
i=0
while [ $i -lt "$runs" ]; do
  clock load_run load.us
  clock diff_run diff.us
  i=$((i + 1))
done
load_us=$(median <load.us)
diff_us=$(median <diff.us)
echo "diff: two catalogues of 16379 files, $size bytes each, $((changed + moved + renamed)) files changed, moved or renamed, $runs runs of each"
figures="${diff_us} us vs ${load_us} us"
if can_count diff "$diff_prog"; then
  diff_i=$(instructions_of - "$diff_prog" OLD.DIR NEW.DIR)
  load_i=$(instructions_of - "$prog" <load.keys)
  figures="$figures; instructions $diff_i vs $load_i"
fi
record "diff of two full catalogues vs start, G, Q" "$figures" \
  "$(ratio "$diff_us" "$load_us")" "<= 1.5" \
  "the second catalogue's reading and the report's writing stay on the path; near the goal the machine's load decides"

if [ -x /usr/bin/time ]; then
  peak_kb() { /usr/bin/time -f %M "$diff_prog" "$@" 2>&1 >/dev/null | tail -1; }
  empty_kb=$(peak_kb EMPTY.DIR EMPTY.DIR)
  full_kb=$(peak_kb OLD.DIR NEW.DIR)
  above=$(((full_kb - empty_kb) * 1024))
  record "diff memory above an empty start vs 8 x one catalogue" \
    "$above bytes (${full_kb} kB vs ${empty_kb} kB), catalogue $size bytes" \
    "$(ratio "$above" $((8 * size)))" "<= 1"
else
  echo "diff: GNU time (/usr/bin/time, Debian package time) not installed, no memory figures"
fi
exit 0
