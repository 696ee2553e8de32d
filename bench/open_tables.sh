#!/bin/sh
# Prints the open and VTF read tables against VTK at 10^4, 10^5 and 10^6
# cells, both sides and their ratios from one run, with the command of each
# table, the load and the time each took: builds the two benchmarks in the
# release tree build/bench first. Usage: bench/open_tables.sh [REPEAT] [FOLDER]
# (REPEAT: interleaved turns of each table, 5 by default; FOLDER: where the
# files are written, /tmp by default; up to about 1.5 GB lie there at once).
# bench/all_tables.sh runs it with the other tables.
set -e
cd "$(dirname "$0")/.."
. bench/tables_lib.sh
repeat=${1:-5}
folder=${2:-/tmp}
build_benches vorn_bench_open vorn_bench_vtf
uname -srm
nproc
table /usr/bin/python3 bench/compare_vtk.py --open --bench build/bench/bench/vorn_bench_open --repeat "$repeat" \
    --folder "$folder"
for n in 22 46 100; do
    table /usr/bin/python3 bench/compare_vtk.py --vtf --bench build/bench/bench/vorn_bench_vtf --n "$n" \
        --repeat "$repeat" --folder "$folder"
done
