#!/usr/bin/env bash
# Builds the test programs of the code that runs on our own threads with
# ThreadSanitizer (build/tsan, -DVORN_SANITIZE_THREAD=ON) and runs them with
# no display:
#   test_engine_foundation  the engine's worker pool (VTRunParallel), VTFaultInPages
#   test_engine_data        neighbours, outer surfaces, cuts and iso surfaces on the workers
#   test_engine_vtf         bzip2 blocks, node renumbering and page fault-in of the VTF reader
#   test_engine_vtfx        deflate chunks of the VTFx archive
#   test_companion          the companion library's pool, page prefaulting, result-file parser
#   companion_c_caller      every entry point of the companion library from plain C
# The status is 0 only when every test passed and ThreadSanitizer reported
# nothing beyond tests/tsan.supp (library noise). Logs: build/tsan/tsan-logs.
#
#   scripts/tsan.sh [BUILD_JOBS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build/tsan
jobs=${1:-6}
programs=(
  tests/engine/foundation/test_engine_foundation
  tests/engine/data/test_engine_data
  tests/engine/vtf/test_engine_vtf
  tests/engine/vtfx/test_engine_vtfx
  tests/companion/test_companion
  tests/companion/companion_c_caller
)

cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DVORN_SANITIZE_THREAD=ON -DVORN_BUILD_BENCH=OFF >/dev/null
targets=()
for p in "${programs[@]}"; do targets+=("$(basename "$p")"); done
nice cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

logs=$dir/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
XDG_CONFIG_HOME=$(mktemp -d)
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
export QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1
# Mesa's rasteriser on the calling thread: its own threads would only add
# reports from inside Mesa (tests/tsan.supp).
export LP_NUM_THREADS=0
# Thread counts for the tests that do not set their own.
export VORN_THREADS=${VORN_THREADS:-4}
export TSAN_OPTIONS="halt_on_error=0 second_deadlock_stack=1 history_size=7 exitcode=66 suppressions=$root/tests/tsan.supp ${TSAN_OPTIONS:-}"

# The programs side by side, each into its log.
pids=()
for p in "${programs[@]}"; do
  name=$(basename "$p")
  (
    start=$(date +%s)
    status=0
    cd "$dir/$(dirname "$p")"
    env -u DISPLAY -u WAYLAND_DISPLAY nice "./$name" >"$logs/$name.log" 2>&1 || status=$?
    echo "$status $(($(date +%s) - start))" >"$logs/$name.status"
  ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

failed=0
for p in "${programs[@]}"; do
  name=$(basename "$p")
  status=ended seconds=-
  [ ! -f "$logs/$name.status" ] || read -r status seconds <"$logs/$name.status"
  races=$(grep -c '^WARNING: ThreadSanitizer' "$logs/$name.log" 2>/dev/null || true)
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\./\1/p' "$logs/$name.log" 2>/dev/null | tail -n 1 || true)
  printf '%-24s status %-3s %4s s  %s tests passed  %s ThreadSanitizer reports\n' \
    "$name" "$status" "$seconds" "${passed:--}" "$races"
  if [ "$status" != 0 ] || [ "$races" != 0 ]; then
    failed=1
    grep -A 30 '^WARNING: ThreadSanitizer' "$logs/$name.log" | head -n 120 || true
    grep '^\[  FAILED  \]' "$logs/$name.log" || true
  fi
done
if [ "$failed" != 0 ]; then
  echo "tsan: races or failing tests; the logs are in $logs" >&2
  exit 1
fi
echo "tsan: no race reported"
