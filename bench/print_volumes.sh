#!/bin/sh
# The volume listing sorted by free space to a disk file, for catalogues of
# 4096, 8192 and 16379 disks (one file each), each run whole with its keys
# on the standard input: start, G, V 1 D, quit. The time per disk should
# stay level as the catalogue grows; the load alone (start, G, quit) is
# timed too and taken off (best of the runs). Goal: the listing's time
# per disk at 16379 disks at most 1.5 times that at 4096.
#   sh bench/print_volumes.sh BUILD_DIR
# The program is build/release/disklore (`make`), or $DISKLORE.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
root=$(cd "$here/.." && pwd)
build=${1:-build/bench}
make_volumes="$build/bench/make_volumes"
prog=${DISKLORE:-$root/build/release/disklore}
[ -x "$make_volumes" ] || { echo "print_volumes: build the tools first ($make_volumes)"; exit 1; }
[ -x "$prog" ] || { echo "print_volumes: build the program first (make; $prog)"; exit 1; }
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
case $make_volumes in /*) ;; *) make_volumes=$(pwd)/$make_volumes ;; esac
runs=${RUNS:-7}
work=$(mktemp -d /tmp/disklore-volumes-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
export DISKLORE_TODAY=2026-12-22

run_keys() { rm -f VOLS.TXT; "$prog" <"$1" >/dev/null 2>&1; }

printf 'nNNGBENCH.DIR\rV1DVOLS.TXT\rQY' >list.keys
printf 'nNNGBENCH.DIR\rQY' >load.keys
first_ns=
for n in 4096 8192 16379; do
  "$make_volumes" BENCH.DIR DISKLORE.CNF $n
  run_keys list.keys || true
  rows=$(($(wc -l <VOLS.TXT) - 2 * ((n + 63) / 64)))
  if [ "$rows" -ne "$n" ]; then
    echo "print_volumes: $n disks gave $rows rows"
    exit 1
  fi
  list_us=$(best_us run_keys list.keys)
  load_us=$(best_us run_keys load.keys)
  per_ns=$(((list_us - load_us) * 1000 / n))
  [ -n "$first_ns" ] || first_ns=$per_ns
  echo "print_volumes: $n disks: start+G+V+Q ${list_us} us, start+G+Q ${load_us} us, V ${per_ns} ns a disk"
done
record "V by free space, time a disk at 16379 disks vs at 4096" "best: $per_ns ns vs $first_ns ns" \
  "$(ratio "$per_ns" "$first_ns")" "<= 1.5"
exit 0
