// The off-screen OpenGL context the drawing benchmarks draw in.
#pragma once

#include <cstdio>

#include "VTODrawContext.h"
#include "VTORenderContextWin.h"

namespace vornbench {

// A pbuffer of the size made current, kept by the caller (not deleted by
// the context), and the draw context on it with the default state; false,
// with a message, when there is no off-screen context.
inline bool OpenOffscreenContext(VTRenderContextWin& rc, VTDrawContext& dc, int width, int height) {
    if (!rc.CreatePBuffer(width, height) || !rc.MakeCurrent()) {
        std::fprintf(stderr, "no off-screen OpenGL context\n");
        return false;
    }
    rc.SetAutoDelete(false);
    dc.SetRenderContext(&rc);
    dc.MakeCurrent();
    dc.SetDefaultState();
    return true;
}

}  // namespace vornbench
