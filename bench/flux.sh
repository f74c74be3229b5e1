#!/bin/sh
# Diskettes kept as bit cells or flux, against their raw image: whole
# processes as a user waits for them, each clocked from its fork to its
# exit by bench/time_run. "A" is the program started in a scratch folder
# with a drive map (DISKLORE.DRV, A: the image) and a configuration whose
# limits hold 16,379 files, fed the keys N (instructions), N, N (the
# configuration), A, SPACE, another key, Q, Y.
#
#   a 360 KB FAT diskette (mkfs.fat, mtools: 60 text files in the root and
#   two directories) written by the test encoder (bench/make_flux) as HFE,
#   86F, HxC MFM, PCE PRI, TransCopy and PCE PSI (bit cells, sectors) and as
#   a SuperCard Pro image and a KryoFlux dump (flux over three revolutions,
#   with jitter and a wobbling speed): A of each against A of the raw image
#   decoding every track of the 360 KB KryoFlux capture of the fixtures (a
#   real drive's flux, in a ZIP) to its raw image, against `unzip -p` of
#   the same ZIP, both into a pipe and pinned to one core
#   the peak memory of A of the KryoFlux dump, above that of the program
#   started and ended at once
#
# The measures are taken in turn, round after round, and compared by their
# medians. Goals: A of a bit-cell or sector form at most 2 times A of the
# raw image, of a flux form at most 5 times; the capture decoded in at most
# 5 times what unzip takes; at most 64 MB above the empty start.
#   sh bench/flux.sh BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/lib/results.sh"
. "$here/lib/diskette_runs.sh"
build=$(cd "${1:-build/bench}" && pwd)
timer="$build/bench/time_run"
make_db="$build/bench/make_db"
make_flux="$build/bench/make_flux"
decode="$build/bench/decode_flux"
prog=${DISKLORE:-$build/disklore}
case $prog in /*) ;; *) prog=$(pwd)/$prog ;; esac
export_prog=$(dirname "$prog")/disklore-export
for t in "$timer" "$make_db" "$make_flux" "$decode" "$prog" "$export_prog"; do
  [ -x "$t" ] || { echo "flux: build it first ($t)"; exit 1; }
done
for t in mcopy mkfs.fat faketime unzip taskset; do
  command -v "$t" >/dev/null 2>&1 || { echo "flux: $t is not installed"; exit 1; }
done
capture="$here/../tests/fixtures/flux/sector_test_kryoflux_360k.zip"
capture_raw="$here/../tests/fixtures/flux/sector_test_360k.img"
runs=${RUNS:-21}
work=$(mktemp -d /tmp/disklore-flux-XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
export MTOOLS_SKIP_CHECK=1 LC_ALL=C
img=$work/img
run=$work/run
mkdir "$img" "$run"

# The diskette: 60 text files in the root and two directories, about 300 KB.
fd=$img/fd.img
text_diskette "$fd" 360 BENCH360 20 600 11
"$make_flux" "$fd" "$img"
rm -rf "$work/fd"

catalogue_keys
cd "$run"

kinds="raw hfe 86f mfm pri tc psi scp kf"
source_of() {
  case $1 in
    raw) echo "$img/fd.img" ;;
    kf) echo "$img/kf" ;;
    *) echo "$img/disk.$1" ;;
  esac
}
for kind in $kinds; do
  found=$(files_of "$(source_of $kind)")
  if [ "$found" != 60 ]; then
    echo "flux: $kind: $found files, not 60"
    exit 1
  fi
done
if ! "$decode" "$capture" | cmp -s - "$capture_raw"; then
  echo "flux: the capture does not decode to its raw image"
  exit 1
fi

i=0
while [ $i -lt "$runs" ]; do
  for kind in $kinds; do
    map "$(source_of $kind)"
    "$timer" "$work/add.keys" "$prog" >>"$kind.us"
  done
  taskset -c 0 "$timer" - "$decode" "$capture" >>decode.us
  taskset -c 0 "$timer" - unzip -p "$capture" >>unzip.us
  i=$((i + 1))
done

label() {
  case $1 in
    hfe) echo "HFE" ;;
    86f) echo "86F" ;;
    mfm) echo "HxC MFM" ;;
    pri) echo "PCE PRI" ;;
    tc) echo "TransCopy" ;;
    psi) echo "PCE PSI" ;;
    scp) echo "SuperCard Pro" ;;
    kf) echo "KryoFlux dump" ;;
  esac
}
echo "flux: $runs runs of each measure"
raw_us=$(median <raw.us)
for kind in $kinds; do
  [ $kind = raw ] && continue
  us=$(median <$kind.us)
  goal="<= 2"
  if [ $kind = scp ] || [ $kind = kf ]; then goal="<= 5"; fi
  record "A of a 360 KB diskette as $(label $kind) vs A of its raw image" "${us} us vs ${raw_us} us" \
    "$(ratio "$us" "$raw_us")" "$goal"
done
decode_us=$(median <decode.us)
unzip_us=$(median <unzip.us)
record "decoding every track of the 360 KB KryoFlux capture vs unzip -p of it, one core" \
  "${decode_us} us vs ${unzip_us} us" "$(ratio "$decode_us" "$unzip_us")" "<= 5"

above_empty_start flux "A of a 360 KB KryoFlux dump" "$img/kf"
exit 0
