#!/usr/bin/env bash
# Regenerates the polygon font's glyph table (src/engine/render/VTOPolygonFontGlyphs.cpp)
# from Liberation Sans (package fonts-liberation2, SIL Open Font License 1.1).
# Run once by hand; the generated table is committed. Needs g++, FreeType and GLU.
#
# The tolerance is chosen so that the 94 glyphs come to about 1,480 triangles.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
font="${1:-/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf}"
tolerance="${2:-0.0227}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
g++ -O2 -std=c++17 -o "$work/make_polygon_glyphs" "$here/make_polygon_glyphs.cpp" \
  $(pkg-config --cflags --libs freetype2) -lGLU -lGL
"$work/make_polygon_glyphs" "$font" "$tolerance" > "$work/table.cpp"
mv "$work/table.cpp" "$root/src/engine/render/VTOPolygonFontGlyphs.cpp"
