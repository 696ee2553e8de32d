// Times what every drawn primitive pays the draw context: the cached state
// setters that parts call before each primitive (against sending the same
// state to OpenGL every time), and drawing N triangles on the software
// renderer in immediate mode and from buffer objects filled through mapping.
//
// Usage: vorn_bench_draw [largest N, default 1000000]
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchBlock.h"
#include "BenchContext.h"
#include "VTODrawContext.h"
#include "VTORenderContextWin.h"

namespace {

using vornbench::Seconds;

const int kSize = 512;

// The state a part sets before each of its primitives, through the cache.
void CachedState(VTDrawContext& dc) {
    dc.SetLighting(true);
    dc.SetSmoothShading(true);
    dc.SetTwoSidedLighting(true);
    dc.SetColorMaterial(true);
    dc.SetDepthTest(true);
    dc.SetPolygonOffset(true);
    dc.SetLineWidth(1);
    dc.SetPolygonStipple(VTDrawContext::POLYGON_STIPPLE_OFF);
}

// The same state sent to OpenGL every time.
void DirectState() {
    glEnable(GL_LIGHTING);
    glShadeModel(GL_SMOOTH);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glLineWidth(1.0f);
    glDisable(GL_POLYGON_STIPPLE);
}

// The columns of a square grid of at least n triangles.
int Columns(int n) {
    int columns = 1;
    while (columns * columns * 2 < n) ++columns;
    return columns;
}

// Triangle t of a grid of triangles in the columns covering the viewport.
void Triangle(int t, int columns, float out[3][3]) {
    const float cell = float(kSize) / float(columns);
    const int quad = t / 2;
    const float x = float(quad % columns) * cell, y = float(quad / columns) * cell;
    const float corners[4][2] = {{x, y}, {x + cell, y}, {x + cell, y + cell}, {x, y + cell}};
    const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int v = 0; v < 3; ++v) {
        out[v][0] = corners[order[t % 2][v]][0];
        out[v][1] = corners[order[t % 2][v]][1];
        out[v][2] = 0.0f;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    VTRenderContextWin rc;
    VTDrawContext dc;
    if (!vornbench::OpenOffscreenContext(rc, dc, kSize, kSize)) return 1;
    dc.SetViewport(0, 0, kSize, kSize, 0);
    dc.SetProjection(-1.0f, 1.0f, 0, VTFloatRect(0, 0, kSize, kSize), 0);
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    // State per primitive.
    const int calls = largest;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) CachedState(dc);
    const double cached = Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) DirectState();
    glFinish();
    const double direct = Seconds(start);
    std::printf("state of 8 setters per primitive, %d primitives: cached %.1f ns, sent every time %.1f ns\n", calls,
                cached * 1e9 / calls, direct * 1e9 / calls);

    dc.SetDefaultState();
    std::printf("%10s %16s %16s %16s\n", "triangles", "immediate ms", "buffers ms", "buffer fill ms");
    for (int n = 10000; n <= largest; n *= 10) {
        const int columns = Columns(n);
        // Immediate mode, one glBegin for all triangles.
        dc.ClearBuffers(nullptr);
        start = std::chrono::steady_clock::now();
        glBegin(GL_TRIANGLES);
        float tri[3][3];
        for (int t = 0; t < n; ++t) {
            Triangle(t, columns, tri);
            glNormal3f(0, 0, 1);
            for (auto& v : tri) glVertex3fv(v);
        }
        glEnd();
        glFinish();
        const double immediate = Seconds(start);

        // Buffer objects: filled once through mapping, then drawn.
        start = std::chrono::steady_clock::now();
        VTPartCtxObj part;
        VTVBOSet* set = new VTVBOSet();
        bool ok = set->SetLayout(&rc, true, false) && set->Allocate(&rc, 3, n, GL_DYNAMIC_DRAW_ARB);
        float* positions = nullptr;
        float* normals = nullptr;
        ok = ok && set->Map(&rc, &positions, &normals, nullptr);
        if (ok) {
            for (int t = 0; t < n; ++t) {
                Triangle(t, columns, tri);
                for (int v = 0; v < 3; ++v)
                    for (int k = 0; k < 3; ++k) {
                        positions[(t * 3 + v) * 3 + k] = tri[v][k];
                        normals[(t * 3 + v) * 3 + k] = k == 2 ? 1.0f : 0.0f;
                    }
            }
        }
        ok = set->Unmap(&rc) && ok;
        const double fill = Seconds(start);
        if (!ok || !part.AddSet(set)) {
            std::fprintf(stderr, "buffer objects failed at %d triangles\n", n);
            if (!ok) part.AddSet(set);
            part.ReleaseAll(&rc);
            return 1;
        }
        dc.ClearBuffers(nullptr);
        start = std::chrono::steady_clock::now();
        part.Draw(&rc);
        glFinish();
        const double buffered = Seconds(start);
        part.ReleaseAll(&rc);
        std::printf("%10d %16.1f %16.1f %16.1f\n", n, immediate * 1e3, buffered * 1e3, fill * 1e3);
    }
    dc.ReleaseRenderContext();
    return 0;
}
