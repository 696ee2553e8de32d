#!/usr/bin/env bash
# Runs tests round after round beside a busy loop on every core, under the
# C library's heap checks, to bring out faults that only a loaded machine
# shows (a draw that comes after a window closed, a race):
#
#   scripts/loaded-rounds.sh ROUNDS REGEX
#
# REGEX chooses the tests by their CTest names (such as
# 'VornCleanEndOnDisplay\.' or 'OnDisplay\.' for every display and
# end-to-end test). The build is one without sanitizers that has the tests
# (BUILD_DIR, default build/memcheck, made as scripts/memcheck.sh makes
# it); PARALLEL rounds run at once, each on an X server of its own
# (default 1); TARGETS names the build targets to bring up to date first
# (default all); HEAPCHECK=0 runs without the heap checks. Prints a line a
# round and the number of failed rounds; the output of a failed round is
# kept in the folder printed at the end. The exit status is 1 when a round
# failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-env.sh
rounds=${1:?rounds}
regex=${2:?test name pattern}
dir=${BUILD_DIR:-build/memcheck}
parallel=${PARALLEL:-1}

vorn_plain_build_folder "$dir" loaded-rounds || exit 2
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" ${TARGETS:+--target $TARGETS} >/dev/null

out=$(mktemp -d /tmp/vorn-rounds.XXXXXX)
heap=()
if [ "${HEAPCHECK:-1}" != 0 ]; then
  read -r -a heap <<<"$(vorn_heapcheck_environment)"
  [ "${#heap[@]}" -gt 0 ] || { echo "loaded-rounds: the C library's heap checks (libc_malloc_debug) are missing" >&2; exit 2; }
fi

# Every busy loop and worker runs in a process group of its own (job
# control), so that an interrupted run ends each with all it started: the
# worker's X server, ctest and the test programs.
set -m
groups=()
cleanup() {
  for group in "${groups[@]}"; do kill -- "-$group" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for _ in $(seq 1 "$(nproc)"); do
  (while :; do :; done) &
  groups+=($!)
done

# One worker: its own X server, rounds w, w + parallel, ...
report() {
  echo "$1"
  echo "$1" >>"$out/summary.txt"
}
worker() {
  local first=$1
  vorn_start_xvfb "$out" || { report "worker $first: Xvfb did not start: FAILED"; return; }
  local display=$xvfb_display
  for round in $(seq "$first" "$parallel" "$rounds"); do
    local log="$out/round-$round.txt" config
    config=$(mktemp -d)
    if (cd "$dir" && env DISPLAY="$display" QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1 \
      XDG_CONFIG_HOME="$config" "${heap[@]}" \
      ctest -j 1 --timeout 900 -R "$regex" --output-on-failure --no-tests=error >"$log" 2>&1); then
      report "round $round: passed ($(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | awk '{print $NF}') tests)"
      rm -f "$log"
    else
      report "round $round: FAILED: $(grep -E '^\s+[0-9]+ - ' "$log" | sed -E 's/^\s+[0-9]+ - //' | paste -sd' ' -)"
    fi
    rm -rf "$config"
  done
  kill "$xvfb_pid" 2>/dev/null || true
}

# The test lists are found once, before the workers: two ctest runs that
# find them at once in one build folder would both write them.
(cd "$dir" && ctest -N -R "$regex" >/dev/null)

: >"$out/summary.txt"
workers=()
for w in $(seq 1 "$parallel"); do
  worker "$w" &
  workers+=($!)
  groups+=($!)
done
wait "${workers[@]}"
failed=$(grep -c FAILED "$out/summary.txt" || true)
echo "failed rounds: $failed of $rounds (beside $(nproc) busy loops; output in $out)"
[ "$failed" -eq 0 ]
