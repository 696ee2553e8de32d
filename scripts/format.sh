#!/usr/bin/env bash
# Formats C and C++ sources in place with the project's .clang-format.
#   scripts/format.sh FILE...   the files given
#   scripts/format.sh           every tracked source (src, tests, bench)
set -euo pipefail
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" >/dev/null 2>&1 || format=clang-format
if [ "$#" -gt 0 ]; then
  exec "$format" -i --style=file "$@"
fi
cd "$(dirname "$0")/.."
git ls-files -z -- 'src/*.cpp' 'src/*.h' 'src/*.c' 'tests/*.cpp' 'tests/*.h' 'tests/*.c' \
  'bench/*.cpp' 'bench/*.h' | xargs -0 -r "$format" -i --style=file
