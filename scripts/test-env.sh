# Shared by the test scripts (sourced, not run).

# Starts a virtual X server of its own with one 1280x1024 screen. Xvfb picks
# a free display number itself and reports it, through a file in FOLDER,
# when it is ready; -noreset keeps it from restarting between clients. Sets
# xvfb_pid and xvfb_display (":<n>"); status 1 when it did not start.
vorn_start_xvfb() {
  local folder=$1 numfile
  numfile=$(mktemp "$folder/xvfb-display.XXXXXX")
  xvfb_display=
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    if [ -s "$numfile" ]; then
      xvfb_display=":$(tr -d '[:space:]' <"$numfile")"
      break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$numfile"
  [ -n "$xvfb_display" ]
}

# The C library's heap-check library (libc_malloc_debug.so.0) of the C
# library the programs load, found beside it; empty when it is missing.
vorn_heapcheck_library() {
  local libc folder
  libc=$(ldd /bin/sh 2>/dev/null | awk '$1 == "libc.so.6" {print $3}') || true
  folder=$(dirname "${libc:-/lib/x86_64-linux-gnu/libc.so.6}")
  if [ -f "$folder/libc_malloc_debug.so.0" ]; then
    echo "$folder/libc_malloc_debug.so.0"
  fi
}

# The environment of a program run under the heap checks, as NAME=value
# words: check=3 reports a broken chunk and aborts; the perturb byte fills
# freed and fresh blocks, so that a use after free reads garbage. Empty when
# the library is missing.
vorn_heapcheck_environment() {
  local library
  library=$(vorn_heapcheck_library)
  if [ -n "$library" ]; then
    echo "LD_PRELOAD=$library GLIBC_TUNABLES=glibc.malloc.check=3 MALLOC_PERTURB_=165"
  fi
}

# Makes FOLDER a build without sanitizers that has the tests (RelWithDebInfo)
# when it holds no build yet; status 1, with a message for CALLER, when it
# holds a sanitizer build (valgrind cannot run it, and its heap is not the C
# library's).
vorn_plain_build_folder() {
  local folder=$1 caller=$2
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_BUILD_BENCH=OFF >/dev/null
  elif grep -qE "^VORN_(SANITIZE|SANITIZE_THREAD|FUZZ):BOOL=ON" "$folder/CMakeCache.txt"; then
    echo "$caller: $folder is a sanitizer build; choose another BUILD_DIR" >&2
    return 1
  fi
}
