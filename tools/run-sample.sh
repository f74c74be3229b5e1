#!/bin/sh
# Starts DISKLORE. A user with a drive map of their own (DISKLORE.DRV here, or
# in the configuration folder) gets it as it is; anyone else gets a scratch
# folder under build/ whose drive map puts the sample diskettes in A:. The
# folder is kept between runs (labels written, catalogues saved); only what
# is missing from it is made again, so `make run-fresh` removes it first.
prog=$(readlink -f "$1")
top=$(dirname "$0")/..
conf=${XDG_CONFIG_HOME:-$HOME/.config}/disklore/drives
if [ -f DISKLORE.DRV ] || [ -f "$conf" ] || [ ! -d "$top/samples" ]; then
  exec "$prog"
fi
scratch="$top/build/sample-run"
mkdir -p "$scratch/images"
for z in "$top"/samples/*.img.gz; do
  [ -e "$z" ] || continue
  img="$scratch/images/$(basename "$z" .gz)"
  [ -f "$img" ] || gzip -dc "$z" >"$img"
done
[ -f "$scratch/DISKLORE.DRV" ] || printf 'A: images/*.img\nC: .\n' >"$scratch/DISKLORE.DRV"
cd "$scratch" && exec "$prog"
