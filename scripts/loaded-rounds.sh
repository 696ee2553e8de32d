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
rounds=${1:?rounds}
regex=${2:?test name pattern}
dir=${BUILD_DIR:-build/memcheck}
parallel=${PARALLEL:-1}

if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCH=OFF >/dev/null
fi
if grep -qE "^VORN_(SANITIZE|SANITIZE_THREAD|FUZZ):BOOL=ON" "$dir/CMakeCache.txt"; then
  echo "loaded-rounds: $dir is a sanitizer build, whose heap is not the C library's" >&2
  exit 2
fi
# shellcheck disable=SC2086
cmake --build "$dir" -j "$(nproc)" ${TARGETS:+--target $TARGETS} >/dev/null

out=$(mktemp -d /tmp/vorn-rounds.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
for _ in $(seq 1 "$(nproc)"); do
  (while :; do :; done) &
  pids+=($!)
done

heap=()
if [ "${HEAPCHECK:-1}" != 0 ]; then
  lib=$(/sbin/ldconfig -p 2>/dev/null | awk '/libc_malloc_debug\.so\.0/ && !found {print $NF; found = 1}')
  [ -n "$lib" ] || { echo "loaded-rounds: the C library's heap checks (libc_malloc_debug) are missing" >&2; exit 2; }
  heap=(LD_PRELOAD="$lib" GLIBC_TUNABLES=glibc.malloc.check=3 MALLOC_PERTURB_=165)
fi

# One worker: its own X server, rounds w, w + parallel, ...
worker() {
  local first=$1 numfile="$out/display.$1" xvfb
  : >"$numfile"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  local display=":$(tr -d '[:space:]' <"$numfile")"
  for round in $(seq "$first" "$parallel" "$rounds"); do
    local log="$out/round-$round.txt" config
    config=$(mktemp -d)
    if (cd "$dir" && env DISPLAY="$display" QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1 \
      XDG_CONFIG_HOME="$config" "${heap[@]}" \
      ctest -j 1 --timeout 900 -R "$regex" --output-on-failure >"$log" 2>&1); then
      echo "round $round: passed ($(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | awk '{print $NF}') tests)"
      rm -f "$log"
    else
      echo "round $round: FAILED: $(grep -E '^\s+[0-9]+ - ' "$log" | sed -E 's/^\s+[0-9]+ - //' | paste -sd' ' -)"
    fi
    rm -rf "$config"
  done
  kill "$xvfb" 2>/dev/null || true
}

for w in $(seq 1 "$parallel"); do
  worker "$w" | tee -a "$out/summary.txt" &
  pids+=($!)
done
wait "${pids[@]: -$parallel}"
failed=$(grep -c FAILED "$out/summary.txt" || true)
echo "failed rounds: $failed of $rounds (beside $(nproc) busy loops; output in $out)"
[ "$failed" -eq 0 ]
