#!/bin/sh
# Prints every table bench/README.md keeps, each under the command that
# prints it, the load average before and after and the time it took, at
# 10^4, 10^5 and 10^6 elements where the table has sizes: builds the release
# bench tree build/bench, runs bench/open_tables.sh (the open and VTF tables),
# then the whole program against a minimal VTK viewer, the VTFx export, the
# cut plane with threads, the drawing against VTK
# and the draw bench's rows, the frame's tools, particle tracing, tubes and
# their drawing, the document's lookups, image files and image export.
# Under 25 minutes on a quiet 8-core machine with the defaults.
#
# Usage: bench/all_tables.sh [REPEAT] [FOLDER]
# (REPEAT: the interleaved rounds or turns of each comparison, 5 by default;
# FOLDER: where files are written, /tmp by default; up to about 1.5 GB lie
# there at once.) THREADS sets the thread count of both sides of every
# comparison (the processors the script may run on by default); JOBS the
# build's parallel jobs. Without DISPLAY the drawing comparison starts a
# private Xvfb for VTK's window.
set -e
cd "$(dirname "$0")/.."
. bench/tables_lib.sh
repeat=${1:-5}
folder=${2:-/tmp}
threads=${THREADS:-$(nproc)}
compare="/usr/bin/python3 bench/compare_vtk.py"
bin=build/bench/bench
all_start=$(date +%s)
build_benches vorn_bench_open vorn_bench_vtf vorn_bench_model vorn_bench_partdraw vorn_bench_tools \
    vorn_bench_particles vorn_bench_tracedraw vorn_bench_document vorn_bench_images vorn_bench_export vorn
echo "$(uname -srm), $(nproc) processors for this script, threads $threads; $(date -u '+%d %b %Y %H:%M UTC')"
git log -1 --format='tree of commit %h' 2>/dev/null || true

bench/open_tables.sh "$repeat" "$folder"
table $compare --program --vorn build/bench/src/app/vorn --bench $bin/vorn_bench_open --lp-threads "$threads" \
    --repeat "$repeat" --folder "$folder"
table $compare --vtfx-export --bench $bin/vorn_bench_vtf --n 100 --rounds "$repeat" --repeat 3 --folder "$folder"
table $compare --cut --bench $bin/vorn_bench_model --rounds "$repeat" --repeat 5
table env -u DISPLAY $compare --draw --bench $bin/vorn_bench_partdraw --threads "$threads" --repeat "$repeat"
table $bin/vorn_bench_partdraw 1000000
for n in 22 46 100; do
    table $compare --tools --bench $bin/vorn_bench_tools --n $n --threads "$threads" --rounds "$repeat" \
        --repeat 3 --folder "$folder"
done
for n in 22 46 100; do
    table $compare --particles --bench $bin/vorn_bench_particles --n $n --threads "$threads" --rounds "$repeat" \
        --repeat 3
done
table $compare --tubes --bench $bin/vorn_bench_tracedraw --threads "$threads" --rounds "$repeat" --repeat 3
table $bin/vorn_bench_tracedraw
table $bin/vorn_bench_document
table $bin/vorn_bench_images 4096 "$folder"
table $bin/vorn_bench_export "$folder"
echo
echo "== all tables took $(($(date +%s) - all_start)) s"
