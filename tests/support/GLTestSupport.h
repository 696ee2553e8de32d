// The off-screen OpenGL context that drawing tests draw into: a pbuffer of a
// chosen size, made current, whose pixels are read back for checking. Needs no
// display: without one it runs on Mesa's surfaceless platform.
#pragma once

#include <vector>

#include "VTORenderContextWin.h"

class VTDrawContext;

namespace vorntest {

struct RGB {
    unsigned char r, g, b;
    bool operator==(const RGB& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const RGB& o) const { return !(*this == o); }
};

class OffscreenGL {
public:
    // Creates a width x height context; with `makeCurrent` it is current on
    // the calling thread afterwards.
    OffscreenGL(int width, int height, bool makeCurrent = true);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool IsValid() const { return m_context.IsValid(); }
    VTRenderContextWin& Context() { return m_context; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool MakeCurrent() { return m_context.MakeCurrent(); }

    // The colour buffer as RGB bytes, bottom row first, rows not padded.
    // Makes the context current.
    std::vector<unsigned char> ReadPixels();
    // One pixel, x from the left and y from the bottom.
    RGB Pixel(int x, int y);

private:
    VTRenderContextWin m_context;
    int m_width;
    int m_height;
};

// Makes dc draw into the context with an orthographic projection of the
// model window (x0, y0) .. (x1, y1) over the whole viewport, depths -10 .. 10,
// and the depth test on; false when the context cannot be used.
bool DrawOrthographic(VTDrawContext& dc, OffscreenGL& gl, float x0, float y0, float x1, float y1);

}  // namespace vorntest
