# Shared by bench/open_tables.sh and bench/all_tables.sh (sourced, not run):
# the release bench tree and one table's run under its command, the load and
# the time it took.
# JOBS: the build's parallel jobs (the machine's processors by default).

# Builds the given bench targets in the release tree build/bench.
build_benches() {
    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCH=ON -DVORN_BUILD_TESTS=OFF \
        >/dev/null
    cmake --build build/bench -j"${JOBS:-$(nproc)}" --target "$@" >/dev/null
}

# Runs one table's command: the command line, the load average before and
# after and the seconds it took, around the table it prints.
table() {
    echo
    echo "== table: $*"
    echo "== load before: $(cut -d' ' -f1-3 /proc/loadavg)"
    table_start=$(date +%s)
    "$@"
    echo "== load after: $(cut -d' ' -f1-3 /proc/loadavg); the table took $(($(date +%s) - table_start)) s"
}
