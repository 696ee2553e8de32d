// Frames per second of a fringed part of N triangles at 1024 x 768 off
// screen: the general immediate path (mixed sizes), the uniform path, the
// vertex-buffer path and sorted transparency (one sort per frame), next to
// a bare OpenGL reference: the same triangles and colours drawn from one
// buffer object without the engine, the renderer's own rate for them. The
// same part drawn by a view (uniform path), without and with the drop shadow,
// and the depth-only draw the shadow pass adds, show what the shadow costs;
// the shadow's blur program is compiled once, not per frame.
//
// "view-lit-fringe" is the part as the program shows a result: a view, lit,
// with the fringe through the legend's texture, drawn by the application's
// default path (buffer objects where the context has them; the geometry is
// uploaded by the first, untimed frame); "view-lit-fringe-immediate" the
// same view with buffer objects switched off. "opengl-reference-lit" is the
// renderer's own rate for lit, textured triangles seen as the views see
// them: the part's nodes with normals and texture coordinates in one buffer
// object, its triangles drawn by index, lighting and a texture on.
//
// Usage: vorn_bench_partdraw [largest N, default 1000000] [path name: only that path]
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <vector>

#include "BenchBlock.h"
#include "BenchContext.h"
#include "VTOColorLegend.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTODropShadow.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOGLExtensions.h"
#include "VTOIFSGeometry.h"
#include "VTONavigationHandler.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTORenderContextWin.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace {

using vornbench::Seconds;

const int kWidth = 1024;
const int kHeight = 768;

// The height of the curved surface over (x, y) in [0, 1] x [0, 1]: a
// saddle with a ripple, so that normals, light and fringe vary everywhere.
// compare_vtk.py --draw builds the same surface.
float CurvedHeight(float x, float y) {
    return 0.25f * (x - 0.5f) * (y - 0.5f) * 4.0f + 0.05f * std::sin(6.2831853f * x) * std::sin(6.2831853f * y);
}

// A grid part of about n triangles over [0, 1] x [0, 1] with a per-node
// result (the node's y); with `mixed` one quadrilateral replaces the last
// two triangles, so the part takes the general path; with `curved` its
// nodes rise to CurvedHeight (the triangles share their nodes either way).
VTPart* MakePart(VTFrameSet* frameSet, VTFrame* frame, VTColorLegend* legend, int n, bool mixed,
                 bool curved = false) {
    int columns = 1;
    while (columns * columns * 2 < n) ++columns;
    VTNodes* nodes = new VTNodes();
    for (int j = 0; j <= columns; ++j)
        for (int i = 0; i <= columns; ++i) {
            const float x = float(i) / columns, y = float(j) / columns;
            nodes->AddNode(VTVector(x, y, curved ? CurvedHeight(x, y) : 0.0f));
        }
    VTPartIFS* ifs = new VTPartIFS();
    const int triangles = columns * columns * 2;
    ifs->GetIFS()->Allocate(triangles, triangles * 3, true, 0, false, false, false);
    for (int q = 0; q < columns * columns; ++q) {
        const int i = q % columns, j = q / columns;
        const int a = j * (columns + 1) + i, b = a + 1, c = a + columns + 2, d = a + columns + 1;
        if (mixed && q == columns * columns - 1) {
            const int quad[4] = {a, b, c, d};
            ifs->GetIFS()->AddPolygon(quad, 4, q);
            continue;
        }
        const int t1[3] = {a, b, c}, t2[3] = {a, c, d};
        ifs->GetIFS()->AddPolygon(t1, 3, q);
        ifs->GetIFS()->AddPolygon(t2, 3, q);
    }
    ifs->GetIFS()->ComputePolygonSizeCode();
    VTPart* part = frameSet->CreatePart();
    part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
    frame->AddPart(part);
    frameSet->SetNumPartAttributes(frame->GetNumParts());
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    part->SetPartIFS(ifs);
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    data->SetMapping(1);
    data->SetNumResults(nodes->GetNumNodes(), false);
    for (int k = 0; k < nodes->GetNumNodes(); ++k) data->SetValue(k, (*nodes->GetCoordinates())[k].y);
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetResultID(VTResultID(5, -1));
    result->SetDataResult(data);
    part->SetPartScalarResult(result);
    result->UpdateFringeColors(legend, part);
    part->GetPartAttributes()->SetDrawFringeColors(true);
    part->GetPartAttributes()->SetLighting(false);
    return part;
}

// Frames per second of draw(): the mean over at least three frames and a
// second, at most fifty frames, and beside it the median and the best single
// frame of the same run, which another program's load on the machine moves
// far less than the mean.
struct FrameRate {
    double mean = 0.0;
    double median = 0.0;
    double best = 0.0;
};

template <class Draw>
FrameRate Fps(Draw draw) {
    std::vector<double> times;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0.0;
    while (times.size() < 3 || elapsed < 1.0) {
        const auto frameStart = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        glFinish();
        times.push_back(Seconds(frameStart));
        elapsed = Seconds(start);
        if (times.size() >= 50) break;
    }
    FrameRate rate;
    rate.mean = double(times.size()) / elapsed;
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : 0.5 * (times[n / 2 - 1] + times[n / 2]);
    rate.median = median > 0.0 ? 1.0 / median : 0.0;
    rate.best = times[0] > 0.0 ? 1.0 / times[0] : 0.0;
    return rate;
}

// The part's triangles with their fringe colours in one buffer object,
// drawn in batches of 60000 vertices with nothing else: the figure the
// engine's paths are measured against.
FrameRate ReferenceFps(VTRenderContext& rc, VTPart* part, const VTColorLegend* legend) {
    VTOGLExtensions* ext = rc.GetExtensions();
    const VTIFS* ifs = part->GetPartIFS()->GetIFS();
    const VTVectorArray* nodes = part->GetCurrentNodeArray();
    const VTUshortArray* indices = VTPartScalarResult::GetNodeColorIndices(part->GetPartScalarResult());
    if (!VTOGLExtensions::IsVBOSupported(ext) || !ifs || !nodes || !indices) return FrameRate();
    struct Vertex {
        float xyz[3];
        VTubyte rgba[4];
    };
    std::vector<Vertex> vertices;
    for (int p = 0; p < ifs->GetNumPolygons(); ++p) {
        if (ifs->GetPolygonNumNodes(p) != 3) continue;
        const int* poly = ifs->GetPolygon(p);
        for (int k = 0; k < 3; ++k) {
            const VTVector& v = (*nodes)[poly[k]];
            const VTColorUbyte& c = legend->TableColor((*indices)[poly[k]]);
            vertices.push_back(Vertex{{v.x, v.y, v.z}, {c.red, c.green, c.blue, 255}});
        }
    }
    GLuint buffer = 0;
    ext->glGenBuffersARB(1, &buffer);
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    ext->glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(Vertex)), vertices.data(),
                         GL_STATIC_DRAW_ARB);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), nullptr);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), reinterpret_cast<const void*>(offsetof(Vertex, rgba)));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    const int count = int(vertices.size());
    const FrameRate fps = Fps([count] {
        for (int first = 0; first < count; first += 60000)
            glDrawArrays(GL_TRIANGLES, first, count - first < 60000 ? count - first : 60000);
    });
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    ext->glDeleteBuffersARB(1, &buffer);
    return fps;
}

// The renderer's own rate for the lit, textured part as the views show it:
// the same perspective (40 degrees, the views' eye point), one light
// (two-sided, the colour as material, as the views light parts), a
// 256-texel texture of the legend's colours, the part's nodes with normals
// and texture coordinates in one buffer object and its triangles by 16-bit
// index in batches of 20000 with their own vertices, with nothing else.
FrameRate LitReferenceFps(VTRenderContext& rc, VTPart* part, const VTColorLegend* legend) {
    VTOGLExtensions* ext = rc.GetExtensions();
    const VTIFS* ifs = part->GetPartIFS()->GetIFS();
    const VTVectorArray* nodes = part->GetCurrentNodeArray();
    const VTNormals* normals = part->GetDisplayNodes() ? part->GetDisplayNodes()->GetVertexNormals() : nullptr;
    if (!VTOGLExtensions::IsVBOSupported(ext) || !ifs || !nodes) return FrameRate();
    // Batches of 20000 triangles, each with its own vertices (a node used
    // in a batch once) and 16-bit indices: the layout the renderer draws
    // fastest (compact vertex ranges for its vertex cache).
    const int perBatch = 20000;
    std::vector<float> vertices;  // position, normal, texture coordinate
    std::vector<GLushort> triangles;
    std::vector<int> batchVertex, batchIndex;  // first vertex and index of each batch
    std::vector<int> localOf(size_t(nodes->GetNumItems()), -1), seenIn(size_t(nodes->GetNumItems()), -1);
    int batch = -1, inBatch = perBatch, base = 0;
    for (int p = 0; p < ifs->GetNumPolygons(); ++p) {
        if (ifs->GetPolygonNumNodes(p) != 3) continue;
        if (inBatch == perBatch) {
            ++batch;
            inBatch = 0;
            base = int(vertices.size() / 8);
            batchVertex.push_back(base);
            batchIndex.push_back(int(triangles.size()));
        }
        ++inBatch;
        const int* poly = ifs->GetPolygon(p);
        for (int k = 0; k < 3; ++k) {
            const int node = poly[k];
            if (seenIn[node] != batch) {
                seenIn[node] = batch;
                localOf[node] = int(vertices.size() / 8) - base;
                const VTVector& v = (*nodes)[node];
                VTVector normal(0.0f, 0.0f, 1.0f);
                if (normals && node < normals->GetNumNormals()) normals->Get(node, &normal);
                vertices.insert(vertices.end(), {v.x, v.y, v.z, normal.x, normal.y, normal.z, v.y, 0.5f});
            }
            triangles.push_back(GLushort(localOf[node]));
        }
    }
    batchIndex.push_back(int(triangles.size()));
    std::vector<VTubyte> texels;
    for (int i = 0; i < 256; ++i) {
        const VTColorUbyte& c = legend->TableColor(3 + i * legend->GetNumLevelColors() / 256);
        texels.insert(texels.end(), {c.red, c.green, c.blue, 255});
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    // The lighting of the views: two-sided, the colour as material.
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glShadeModel(GL_SMOOTH);
    glColor3ub(255, 255, 255);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(40.0, double(kWidth) / kHeight, 0.1, 10.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.5, -1.0, 1.5, 0.5, 0.5, 0.0, 0.0, 0.0, 1.0);
    GLuint buffers[2] = {0, 0};
    ext->glGenBuffersARB(2, buffers);
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffers[0]);
    ext->glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(vertices.size() * sizeof(float)), vertices.data(),
                         GL_STATIC_DRAW_ARB);
    ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffers[1]);
    ext->glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(triangles.size() * sizeof(GLushort)),
                         triangles.data(), GL_STATIC_DRAW_ARB);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const auto draw = [&] {
        const size_t stride = 8 * sizeof(float);
        for (size_t b = 0; b + 1 < batchIndex.size(); ++b) {
            const size_t first = size_t(batchVertex[b]) * stride;
            glVertexPointer(3, GL_FLOAT, GLsizei(stride), reinterpret_cast<const void*>(first));
            glNormalPointer(GL_FLOAT, GLsizei(stride), reinterpret_cast<const void*>(first + 3 * sizeof(float)));
            glTexCoordPointer(2, GL_FLOAT, GLsizei(stride), reinterpret_cast<const void*>(first + 6 * sizeof(float)));
            glDrawElements(GL_TRIANGLES, batchIndex[b + 1] - batchIndex[b], GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(batchIndex[b] * sizeof(GLushort)));
        }
    };
    // The first frame compiles the renderer's state variant: not timed, as
    // in the views.
    draw();
    glFinish();
    const FrameRate fps = Fps(draw);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    ext->glDeleteBuffersARB(2, buffers);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDeleteTextures(1, &texture);
    return fps;
}

// The current driver's entry points with glCompileShader counted, and
// without the framebuffer-object group while g_withoutFramebuffers is set.
PFNGLCOMPILESHADERPROC g_compileShader = nullptr;
int g_compiles = 0;
bool g_withoutFramebuffers = false;
void APIENTRY CountingCompileShader(GLuint shader) {
    ++g_compiles;
    g_compileShader(shader);
}
VTGLProc ResolveForViews(const char* name) {
    if (g_withoutFramebuffers && (std::strstr(name, "Framebuffer") || std::strstr(name, "Renderbuffer")))
        return nullptr;
    if (std::strcmp(name, "glCompileShader") == 0) {
        g_compileShader = reinterpret_cast<PFNGLCOMPILESHADERPROC>(VTGetGLProcAddress(name));
        return reinterpret_cast<VTGLProc>(CountingCompileShader);
    }
    return VTGetGLProcAddress(name);
}

// Frames per second of a view of the frame set in its own context, the part
// seen from the front and above, with or without the drop shadow: the
// framebuffer pass with the blurred quad, or (`copy`, the context's table
// without framebuffer objects) the copy pass, unblurred. The compiles of the
// whole run go to `compiles`.
FrameRate ViewFps(VTRenderContextWin& rc, VTFrameSet* frameSet, bool shadow, bool copy, bool buffers, int* compiles) {
    rc.MakeCurrent();
    g_withoutFramebuffers = copy;
    rc.GetExtensions()->Load(ResolveForViews);
    VTView view(1);
    view.SetRenderContext(&rc);
    view.SetViewport(0, 0, kWidth, kHeight);
    view.GetSettings()->GetRenderSettings()->SetPolygonOffset(false);
    view.GetSettings()->GetRenderSettings()->SetUseVertexBuffers(buffers);
    view.AddFrameSet(frameSet);
    view.SetCurrentFramePosition(VTFramePosition(0, 0));
    view.ResetView(false);
    view.GetNavigationHandler()->ApplyLookAt(VTVector(0.5f, -1.0f, 1.5f), VTVector(0.5f, 0.5f, 0.0f),
                                             VTVector(0.0f, 0.0f, 1.0f));
    view.GetSettings()->GetDropShadow()->SetEnabled(shadow);
    g_compiles = 0;
    // The first frame makes the textures and programs, and the renderer
    // compiles its state variants: not timed.
    view.Draw(true);
    const FrameRate fps = Fps([&view] { view.Draw(true); });
    *compiles = g_compiles;
    view.DetachRenderContext();
    view.RemoveFrameSets(0);
    g_withoutFramebuffers = false;
    return fps;
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const char* only = argc > 2 ? argv[2] : nullptr;
    VTRenderContextWin rc;
    VTDrawContext dc;
    if (!vornbench::OpenOffscreenContext(rc, dc, kWidth, kHeight)) return 1;
    dc.SetViewport(0, 0, kWidth, kHeight, 1);
    dc.SetProjection(-10.0f, 10.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC, VTFloatRect(0, 0, 1, 1), 1);
    dc.UpdateModelViewMatrix();
    dc.SetDepthTest(true);
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    // The views draw in a context of their own, whose blur compiles are counted.
    VTRenderContextWin viewContext;
    if (!viewContext.CreatePBuffer(kWidth, kHeight) || !viewContext.MakeCurrent()) {
        std::fprintf(stderr, "no second off-screen OpenGL context\n");
        return 1;
    }
    viewContext.SetAutoDelete(false);
    rc.MakeCurrent();

    for (int n = largest < 10000 ? largest : 10000; n <= largest; n *= 10) {
        const char* paths[] = {"general",          "uniform",          "vertex-buffer",
                               "sorted-transparent", "opengl-reference", "view",
                               "view-shadow",      "view-shadow-copy", "depth-only",
                               "view-lit-fringe",  "view-lit-fringe-immediate", "opengl-reference-lit"};
        const int numPaths = int(sizeof paths / sizeof paths[0]);
        for (int path = 0; path < numPaths; ++path) {
            if (only && std::strcmp(only, paths[path]) != 0) continue;
            VTFrameSet* frameSet = new VTFrameSet();
            VTRefCountClass::AddRef(frameSet);
            VTFrame* frame = frameSet->CreateFrame();
            frameSet->SetFrame(0, frame);
            VTColorLegend* legend = new VTColorLegend();
            legend->SetKind(VTColorLegend::KIND_RESULT);
            legend->SetResultID(VTResultID(5, -1));
            legend->SetTexturedFringes(false);
            legend->Recompute();
            frameSet->GetColorLegendHandler()->AddLegend(legend);
            frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(5, -1));
            VTView view(1);
            VTRenderSettings* rs = view.GetSettings()->GetRenderSettings();
            rs->SetPolygonOffset(false);
            // Lit, with the fringe through the legend's texture, on the
            // curved surface.
            const bool litFringe = path >= 9;
            VTPart* part = MakePart(frameSet, frame, legend, n, path == 0, litFringe);
            if (path == 2) {
                // The vertex-buffer path draws fringes through the legend's
                // texture coordinates.
                legend->SetTexturedFringes(true);
                legend->Recompute();
                VTFrameSetCtxObj* buffers = new VTFrameSetCtxObj(frameSet->GetID());
                dc.AddFrameSetContextObject(buffers);
                buffers->SetNumParts(&rc, 1);
                rs->SetUseVertexBuffers(true);
            }
            if (path == 3) part->GetPartAttributes()->SetTransparent(true);
            if (litFringe) {
                legend->SetTexturedFringes(true);
                legend->Recompute();
                // Smooth with node normals, as the application makes its parts.
                part->GetPartIFS()->ComputeNormals(part->GetDisplayNodes(), false, nullptr, 30.0f);
                part->GetPartAttributes()->SetLighting(true);
                part->GetPartAttributes()->SetSmooth(true);
            }
            if ((path >= 5 && path <= 7) || path == 9 || path == 10) {
                int compiles = 0;
                const bool shadow = path == 6 || path == 7;
                const FrameRate fps = ViewFps(viewContext, frameSet, shadow, path == 7, path != 10, &compiles);
                rc.MakeCurrent();
                std::printf("%-9d triangles  %-20s %8.2f fps  median %.2f fps  best %.2f fps  "
                            "(blur compiles over the run: %d)\n",
                            part->GetNumPolygons(), paths[path], fps.mean, fps.median, fps.best, compiles);
                std::fflush(stdout);
                VTRefCountClass::Release(frameSet);
                continue;
            }
            const auto build = std::chrono::steady_clock::now();
            if (path < 4) frame->Draw(&dc, &view, nullptr, false);
            if (path == 8) part->DrawDepthOnly(&dc);
            glFinish();
            const double first = Seconds(build);
            FrameRate fps;
            if (path < 4)
                fps = Fps([&] { frame->Draw(&dc, &view, nullptr, false); });
            else if (path == 4)
                fps = ReferenceFps(rc, part, legend);
            else if (path == 11)
                fps = LitReferenceFps(rc, part, legend);
            else
                fps = Fps([&] { part->DrawDepthOnly(&dc); });
            std::printf("%-9d triangles  %-20s %8.2f fps  median %.2f fps  best %.2f fps  (first frame %.3f s)\n",
                        part->GetNumPolygons(), paths[path], fps.mean, fps.median, fps.best, first);
            std::fflush(stdout);
            dc.ReleaseAllFrameSetContextObjects(&rc);
            VTRefCountClass::Release(frameSet);
        }
    }
    dc.ReleaseRenderContext();
    viewContext.Destroy();
    return 0;
}
