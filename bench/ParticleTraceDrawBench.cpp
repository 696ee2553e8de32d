// Tessellating and drawing particle traces: T traces of P points (100 and
// 10^4 by default) on helices along x, tessellated as tubes (12 segments)
// and ribbons, in ms per trace, then drawn at 1024 x 768 on the off-screen
// context as tubes, ribbons, line strips and sphere billboards (one per
// point), in frames per second.
// bench/compare_vtk.py --tubes runs vtkTubeFilter on the same polylines
// (with --no-draw: the tessellation alone).
//
// Usage: vorn_bench_tracedraw [traces] [points] [--no-draw]
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "BenchContext.h"
#include "VTODisplayParticleTrace.h"
#include "VTODrawContext.h"
#include "VTORenderContextWin.h"
#include "VTOShaderProgram.h"

namespace {

const int kWidth = 1024;
const int kHeight = 768;
// An absolute size, since Attributes turns relative feature size off: tubes of radius 0.05 around
// helices of radius 0.4.
const float kRadius = 0.05f;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Trace i: a helix of radius 0.4 about the line y = i % 10, z = i / 10,
// ten turns over x = 0 .. 10. compare_vtk.py --tubes builds the same.
void MakeTrace(VTDisplayParticleTrace* trace, int i, int points) {
    VTVectorArray positions;
    VTFloatArray times;
    positions.Alloc(points);
    times.Alloc(points);
    for (int k = 0; k < points; ++k) {
        // s runs from 0 to 1 inclusive; main requires points >= 2, so the divisor is never zero
        // (points = 3 gives s = 0, 0.5, 1).
        const double s = double(k) / double(points - 1);
        // Ten turns over s, with the phase shifted by i radians so that neighbouring helices start
        // at different angles.
        const double a = 2.0 * 3.141592653589793 * 10.0 * s + i;
        positions.Set(k,
                      VTVector(float(10.0 * s), float(i % 10 + 0.4 * std::sin(a)), float(i / 10 + 0.4 * std::cos(a))));
        // The times span 0 to 1, matching the draw time 1.0 that FramesPerSecond uses, so each
        // trace is drawn whole.
        times.Set(k, float(s));
    }
    trace->Set(positions, &times, nullptr, nullptr);
}

// Style 1 with primitives gives tubes, style 1 without them line strips, 3 ribbons and 2 sphere
// billboards, as main labels them.
VTParticleTraceAttributes Attributes(int style, bool primitives) {
    VTParticleTraceAttributes a;
    a.SetDrawStyle(style);
    a.SetDraw3DPrimitives(primitives);
    a.SetRelativeFeatureSize(false);
    a.SetFeatureSize(kRadius);
    a.SetIncremental(false);
    a.SetShowStartPosition(false);
    a.SetColor(VTColorUbyte(230, 120, 40));
    return a;
}

double FramesPerSecond(VTDrawContext& dc, std::vector<VTDisplayParticleTrace*>& traces,
                       const VTParticleTraceAttributes& a) {
    VTParticleTraceDrawInfo info;
    info.time = 1.0f;
    info.timeRange[1] = 1.0f;
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    // At least three frames, then more until two seconds have passed, capped at 50 frames below;
    // at 1 s per frame the loop stops after three frames and reports 1.0.
    while (frames < 3 || Seconds(start) < 2.0) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (VTDisplayParticleTrace* trace : traces) trace->DrawTrace(&dc, a, info);
        // Called once per frame, after every trace has drawn.
        VTDisplayParticleTrace::EndShaderPrograms(&dc);
        // Waits for the GPU to finish, so the time covers the rendering itself and not only the
        // queued commands.
        glFinish();
        ++frames;
        if (frames >= 50) break;
    }
    return frames / Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    // --no-draw is recognised only as the last argument; dropping it from argc keeps it out of the
    // positional traces and points.
    const bool draw = !(argc > 1 && std::strcmp(argv[argc - 1], "--no-draw") == 0);
    if (!draw) --argc;
    const int numTraces = argc > 1 ? std::atoi(argv[1]) : 100;
    const int numPoints = argc > 2 ? std::atoi(argv[2]) : 10000;
    if (numTraces < 1 || numPoints < 2) {
        std::fprintf(stderr, "usage: vorn_bench_tracedraw [traces >= 1] [points >= 2] [--no-draw]\n");
        return 1;
    }
    VTRenderContextWin rc;
    VTDrawContext dc;
    if (!vornbench::OpenOffscreenContext(rc, dc, kWidth, kHeight)) return 1;
    dc.SetViewport(0, 0, kWidth, kHeight, 1);
    dc.SetProjection(-20.0f, 20.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC, VTFloatRect(-0.5f, -1.0f, 10.5f, 10.0f), 1);
    dc.UpdateModelViewMatrix();
    dc.SetDepthTest(true);
    dc.SetModelRadius(8.0f);
    glEnable(GL_LIGHT0);
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    std::printf("%d traces of %d points, radius %g\n", numTraces, numPoints, double(kRadius));

    std::vector<VTDisplayParticleTrace*> traces;
    for (int i = 0; i < numTraces; ++i) {
        traces.push_back(new VTDisplayParticleTrace());
        MakeTrace(traces.back(), i, numPoints);
    }

    std::printf("%-28s %12s %12s %12s\n", "tessellation", "ms / trace", "vertices", "quads");
    // Tubes twice: first into fresh memory (its first touch counted), then
    // into the memory the ribbons gave back.
    for (int style : {1, 3, 1}) {
        const VTParticleTraceAttributes a = Attributes(style, true);
        const auto start = std::chrono::steady_clock::now();
        for (VTDisplayParticleTrace* trace : traces) trace->ComputeTessellatedGeometry(&a, 1.0f, nullptr, nullptr);
        // Wall time of one pass over all traces, averaged per trace.
        const double ms = Seconds(start) * 1e3 / numTraces;
        long long vertices = 0, quads = 0;
        for (VTDisplayParticleTrace* trace : traces)
            if (trace->GetGeometry()) {
                vertices += trace->GetGeometry()->GetVertices().GetNumItems();
                // Four indices per quadrilateral.
                quads += trace->GetGeometry()->GetIndices().GetNumItems() / 4;
            }
        std::printf("%-28s %12.2f %12lld %12lld\n", style == 1 ? "tubes (12 segments)" : "ribbons", ms, vertices,
                    quads);
    }

    if (!draw) {
        // This early exit deletes the traces and releases the context without disbanding shader
        // programs, since nothing has been drawn.
        for (VTDisplayParticleTrace* trace : traces) delete trace;
        dc.ReleaseRenderContext();
        return 0;
    }
    std::printf("%-28s %12s\n", "drawing", "frames/s");
    struct Mode {
        const char* name;
        int style;
        bool primitives;
    };
    const Mode modes[] = {
        {"tubes", 1, true}, {"ribbons", 3, true}, {"line strips", 1, false}, {"sphere billboards", 2, true}};
    for (const Mode& m : modes) {
        const VTParticleTraceAttributes a = Attributes(m.style, m.primitives);
        // Tubes and ribbons are tessellated again for the current style before being drawn;
        // billboards (style 2) and line strips (primitives off) skip this step.
        if (m.primitives && m.style != 2)
            for (VTDisplayParticleTrace* trace : traces) trace->ComputeTessellatedGeometry(&a, 1.0f, nullptr, nullptr);
        // Billboards need GLSL; without it the mode reports that and is not timed.
        if (m.style == 2 && !VTIsGLSLSupported(&dc)) {
            std::printf("%-28s %12s\n", m.name, "no GLSL");
            continue;
        }
        std::printf("%-28s %12.2f\n", m.name, FramesPerSecond(dc, traces, a));
    }
    for (VTDisplayParticleTrace* trace : traces) delete trace;
    // The shader programs are disbanded while the render context still exists, before it is
    // released.
    if (dc.GetShaderPrograms()) dc.GetShaderPrograms()->DisbandAll(&rc);
    dc.ReleaseRenderContext();
    return 0;
}
