#!/bin/sh
# The sort of the S command with eight keys on the benchmark catalogue
# (bench/lib/catalogue.h), against std::sort over keys extracted beforehand.
# Goal: at most 1.5 times that floor, and no allocation during the sort.
#   sh bench/sort.sh BUILD_DIR
set -eu
build=${1:-build/bench}
tool="$build/bench/sort_bench"
[ -x "$tool" ] || { echo "sort: build it first ($tool)"; exit 1; }
"$tool" "${RUNS:-15}"
