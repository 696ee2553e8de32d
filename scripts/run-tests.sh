#!/usr/bin/env bash
# Runs every test of a build folder.
#
# Tests whose suite name ends in "OnDisplay" (ctest names "...OnDisplay.Test")
# need an X display: they run on a private virtual X server (Xvfb). Every other
# test runs with no display at all, as on a build machine, so off-screen
# OpenGL goes through Mesa's surfaceless EGL platform there.
#
# With a third argument, the optimised program (the one `make run` starts),
# the end-to-end tests run once more against it, under the C library's heap
# checks: the sanitizers bring a heap of their own, so a write that breaks
# the C library's heap from inside another library (OpenGL, X, Qt) shows
# only there, as an abort that fails the test.
set -euo pipefail
source "$(dirname "$0")/test-env.sh"
dir=${1:-build/test}
jobs=${2:-2}
optimised=${3:-}
# Resolved here: the tests run in the build folder.
[ -z "$optimised" ] || optimised=$(realpath -m "$optimised")
display_tests='OnDisplay\.'
program_tests='^Vorn[A-Za-z]*OnDisplay\.'

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export XDG_CONFIG_HOME=$(mktemp -d)

xvfb_pid=
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$XDG_CONFIG_HOME"
}
trap cleanup EXIT

status=0

# Everything that needs no display, without one.
(cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY \
  ctest --output-on-failure -j "$jobs" --timeout 600 -E "$display_tests") || status=1

# The tests that need a display, on a fresh virtual X server.
display=
if command -v Xvfb >/dev/null 2>&1 && vorn_start_xvfb "$XDG_CONFIG_HOME"; then
  display=$xvfb_display
fi
if [ -z "$display" ]; then
  display=${DISPLAY:-}
  [ -n "$display" ] || echo "run-tests: no X server available; the tests that need a display skip themselves" >&2
fi

# The end-to-end tests start the whole program and find its main window by
# title, so two of them side by side would read each other's windows: they
# run one after the other.
(cd "$dir" && DISPLAY="$display" \
  ctest --output-on-failure -j "$jobs" --timeout 600 -R "$display_tests" -E "$program_tests" \
    --no-tests=ignore) || status=1
(cd "$dir" && DISPLAY="$display" \
  ctest --output-on-failure -j 1 --timeout 600 -R "$program_tests" --no-tests=ignore) || status=1

if [ -n "$optimised" ]; then
  heapcheck=$(vorn_heapcheck_environment)
  if [ ! -x "$optimised" ] || [ -z "$heapcheck" ]; then
    echo "run-tests: the optimised program ($optimised) or the C library's heap checks (libc_malloc_debug) are missing" >&2
    status=1
  else
    (cd "$dir" && DISPLAY="$display" VORN_TEST_PROGRAM="$optimised" VORN_TEST_LAUNCHER="env $heapcheck" \
      ctest --output-on-failure -j 1 --timeout 600 -R "$program_tests" --no-tests=error) || status=1
  fi
fi

exit "$status"
