#!/usr/bin/env bash
# Checks that the companion library exports exactly the entry points of its
# public header and the test hooks of its test header, unmangled.
# Usage: check-exports.sh LIBRARY PUBLIC_HEADER TEST_HEADER
set -euo pipefail
lib=$1
shift
declared=$(cat "$@" | tr '\n' ' ' | grep -oE 'VORN_API [^;(]*\bVorn[A-Za-z0-9]+\(' | grep -oE 'Vorn[A-Za-z0-9]+\($' | tr -d '(' | sort -u)
exported=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "declared but not exported:"; comm -23 <(echo "$declared") <(echo "$exported")
  echo "exported but not declared:"; comm -13 <(echo "$declared") <(echo "$exported")
  exit 1
fi
count=$(echo "$declared" | wc -l)
public=$(grep -cE '^VORN_API' "$1" || true)
echo "check-exports: $count symbols, as declared ($public in the public header)"
[ "$count" -ge 27 ]
