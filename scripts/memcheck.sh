#!/usr/bin/env bash
# Runs chosen end-to-end and display tests under valgrind's memcheck, which
# sees what the sanitizers cannot: writes made inside the OpenGL, X, Qt and
# image libraries into memory of ours or into their own, and reads of
# indeterminate memory there.
#
#   scripts/memcheck.sh [FILTER]
#
# FILTER is a GoogleTest filter of the tests to run (default: the roads
# that once broke the heap, and the view's and exporter's display tests).
# The tests build without sanitizers in build/memcheck (BUILD_DIR= to
# choose another folder). The end-to-end tests start the program under
# valgrind; the display tests run in valgrind themselves. Reports that
# tests/valgrind.supp does not explain fail the run; each program's log
# is kept in the folder printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/test-env.sh
dir=${BUILD_DIR:-build/memcheck}
filter=${1:-'VornCleanEndOnDisplay.*:VornOnDisplay.StartsShowsItsWindowAndClosesCleanly:VornOnDisplay.QuitInAStartUpFileEndsTheProgram:VornAnimationOnDisplay.ControlShowsAndTheAnimationExportsAsAvi:VornOnDisplay.CopiedImagesOfTheViewAndOfARubberBandMatchTheWindow:ViewWidget*OnDisplay.*:ImageExportOnDisplay.*:KDSAPIViewWidgetOnDisplay.*'}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

command -v valgrind >/dev/null 2>&1 || { echo "memcheck: valgrind is not installed" >&2; exit 2; }
command -v Xvfb >/dev/null 2>&1 || { echo "memcheck: Xvfb is not installed" >&2; exit 2; }

vorn_plain_build_folder "$dir" memcheck || exit 2
cmake --build "$dir" -j "$jobs" --target test_app_shell test_engine_qt vorn

logs=$(mktemp -d /tmp/vorn-memcheck.XXXXXX)
export XDG_CONFIG_HOME="$logs/config"
mkdir -p "$XDG_CONFIG_HOME"
export QT_QPA_PLATFORM=offscreen LIBGL_ALWAYS_SOFTWARE=1

xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true' EXIT
vorn_start_xvfb "$logs" || { echo "memcheck: Xvfb did not start" >&2; exit 2; }
export DISPLAY=$xvfb_display

# The launcher of the end-to-end tests is split at blanks: the suppressions
# go where the logs go, a folder with none in its name.
cp tests/valgrind.supp "$logs/valgrind.supp"
memcheck=(valgrind --tool=memcheck --error-limit=no --num-callers=40 --child-silent-after-fork=yes
  --suppressions="$logs/valgrind.supp" --error-exitcode=99)

status=0
# The end-to-end tests start the program under valgrind; the test program
# itself runs as it is.
export VORN_TEST_LAUNCHER="${memcheck[*]} --log-file=$logs/vorn.%p.log"
listed=$(cd "$dir/tests/app/shell" && ./test_app_shell --gtest_list_tests --gtest_filter="$filter")
programTests=$(awk '/^[^ ]/ {suite = $1} /^  / {print suite $1}' <<<"$listed" |
  { grep -E '^Vorn[A-Za-z]*OnDisplay\.' || true; } | paste -sd: -)
if [ -n "$programTests" ]; then
  (cd "$dir/tests/app/shell" && ./test_app_shell --gtest_filter="$programTests" --gtest_color=no) || status=1
fi
unset VORN_TEST_LAUNCHER
# The display tests of the view widget and the exporter run in valgrind
# themselves (the end-to-end suites are left out: their program is already
# under valgrind above).
# A filter with negative patterns of its own takes one more.
case "$filter" in
  *-*) inProcess="$filter:Vorn*" ;;
  *) inProcess="$filter-Vorn*" ;;
esac
for program in tests/engine/qt/test_engine_qt tests/app/shell/test_app_shell; do
  name=$(basename "$program")
  (cd "$dir/$(dirname "$program")" &&
    "${memcheck[@]}" --log-file="$logs/$name.%p.log" "./$name" --gtest_filter="$inProcess" --gtest_color=no) ||
    status=1
done

# Every log of a process memcheck watched: its errors after suppression
# (a program a test stopped has no summary, but its reports are there).
reported=0
errors='^==[0-9]+== (Invalid|Conditional jump|Use of uninitialised|Syscall param|Mismatched|Source and destination|Argument .* of function)'
for log in "$logs"/*.log; do
  [ -e "$log" ] || continue
  if grep -qE "$errors" "$log" || grep -qE "ERROR SUMMARY: [1-9]" "$log"; then
    echo "memcheck: reports in $log" >&2
    grep -m1 -A24 -E "$errors" "$log" >&2 || true
    reported=1
  fi
done
[ "$reported" -eq 0 ] || status=1
echo "memcheck: logs in $logs"
exit "$status"
