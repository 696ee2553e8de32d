// Times a frame's result tools on the model benchmark's block of n^3 unit
// hexahedra (n = 22, 46, 100) with the node field
// f = sin(3x/n) + cos(2y/n) + (z/n)^2 as the frame's state result, through
// the frame's own computation (VTFrame::Compute*): the cut plane through the
// centre with normal (0.3, 0.4, 1) mapping f with contour lines of f, the iso
// surface f = 1.2 mapping f, the iso volume 1.0 <= f <= 1.4, a cut surface
// (a wavy sheet of 100 x 100 quadrilaterals across the block, f resampled
// onto it; its first run builds the part's search tree) and a 100 x 100 grid
// on the cut plane z = n/2 + 0.25. Each step runs once untimed, then the
// repeats are timed (the first cut surface, which builds the search tree, is
// one cold run). One line per size and step: milliseconds (median of the
// repeats), ns per element, polygons and contour segments made, and the best
// of the repeats.
// bench/compare_vtk.py --tools runs the same work through VTK.
//
// Usage: vorn_bench_tools [--largest N] [--repeat R]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>

#include "BenchBlock.h"
#include "VTOColorLegend.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODisplayTools.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTOParallel.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOTrace.h"

namespace {

const VTResultID kField(10, -1);

struct ToolCounts {
    int polygons = 0;
    int segments = 0;
};

template <class Item>
ToolCounts CountParts(const Item& item) {
    ToolCounts c;
    for (int i = 0; i < item.GetNumParts(); ++i) {
        const VTPart* part = item.GetPart(i);
        if (!part) continue;
        c.polygons += part->GetNumPolygons();
        if (const VTPartContourLines* lines = part->GetPartContourLines())
            c.segments += lines->GetNodeLineValues().GetNumItems();
    }
    return c;
}

void Line(int n, const char* step, const vornbench::Timings& t, const ToolCounts& c, const char* made = "polygons") {
    const int N = n * n * n;
    const double seconds = t.Median();
    std::printf("block%-4d %9d  %-22s %10.3f ms %9.1f ns/elem %9d %-8s %9d segments  best %.3f ms\n", n, N, step,
                1e3 * seconds, 1e9 * seconds / N, c.polygons, made, c.segments, 1e3 * t.Best());
    std::fflush(stdout);
}

// The repeats' times, after `warm` untimed runs.
vornbench::Timings Time(int warm, int repeat, const std::function<void()>& run) {
    for (int r = 0; r < warm; ++r) run();
    vornbench::Timings times;
    for (int r = 0; r < repeat; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        times.Add(vornbench::Seconds(t0));
    }
    return times;
}

// A wavy sheet of m x m quadrilaterals over the block at mid height.
void MakeSheet(int n, int m, VTCutSurfaceSettings* settings) {
    VTNodes* nodes = new VTNodes();
    for (int j = 0; j <= m; ++j)
        for (int i = 0; i <= m; ++i) {
            const float x = 0.5f + (n - 1.0f) * float(i) / float(m);
            const float y = 0.5f + (n - 1.0f) * float(j) / float(m);
            nodes->AddNode(VTVector(x, y, 0.5f * n + 0.2f * n * std::sin(6.0f * x / n) * std::cos(4.0f * y / n)));
        }
    VTPartIFS* ifs = new VTPartIFS();
    ifs->GetIFS()->Allocate(m * m, 4 * m * m, true, 0, false, false, false);
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < m; ++i) {
            const int a = j * (m + 1) + i;
            const int quad[4] = {a, a + 1, a + m + 2, a + m + 1};
            ifs->GetIFS()->AddPolygon(quad, 4, -1);
        }
    ifs->GetIFS()->ComputePolygonSizeCode();
    settings->SetSurface(ifs);
    settings->SetNodes(nodes);
}

bool RunTools(int n, int repeat, VTFrame* frame);

bool RunBlock(int n, int repeat) {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry();
    VTRefCountClass::AddRef(geometry);
    geometry->SetID(1);
    VTDataFEMPart* femPart = new VTDataFEMPart();
    femPart->SetID(1);
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTNodes* nodes = new VTNodes();
    VTDataPartScalarResult* values = new VTDataPartScalarResult();
    values->SetMapping(1);
    const int numNodes = (n + 1) * (n + 1) * (n + 1);
    const float s = 1.0f / n;
    if (!values->SetNumResults(numNodes, false) ||
        !vornbench::MakeHexBlock(n, n, n, 1.0f, elements, nodes, [values, s](int i, float x, float y, float z) {
            values->SetValue(i, std::sin(3.0f * x * s) + std::cos(2.0f * y * s) + (z * s) * (z * s));
        })) {
        std::printf("block%d: cannot allocate the block\n", n);
        return false;
    }
    femPart->SetElements(elements);
    femPart->SetNodes(nodes);
    geometry->AddPart(femPart);

    VTDataState* state = new VTDataState();
    VTRefCountClass::AddRef(state);
    state->SetID(1);
    VTDataFEMModel* model = new VTDataFEMModel();
    model->SetID(1);
    model->SetGeometry(geometry);
    VTDataScalarResult* result = new VTDataScalarResult();
    result->SetResultID(kField);
    result->AddPartResult(values);
    model->AddScalarResult(result);
    state->AddModel(model);

    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    // The contour levels: 17 (the scalar settings' default) spread over the
    // legend's range, the field's range here.
    VTFloatRange fieldRange(1e30f, -1e30f);
    for (int i = 0; i < numNodes; ++i) {
        fieldRange.min = std::min(fieldRange.min, values->GetValue(i));
        fieldRange.max = std::max(fieldRange.max, values->GetValue(i));
    }
    VTColorLegend* legend = frameSet->CreateColorLegend();
    legend->SetKind(VTColorLegend::KIND_RESULT);
    legend->SetResultID(kField);
    if (!legend->SetRange(fieldRange, true) || frameSet->GetColorLegendHandler()->AddLegend(legend) < 0) {
        std::printf("block%d: no legend\n", n);
        return false;
    }
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetFEMModelID(1);
    generator->SetFringeResultID(kField);
    VTFrame* frame = frameSet->CreateFrame();
    bool ok = frame && frameSet->SetFrame(0, frame);
    bool mesh = false, moved = false;
    ok = ok && generator->UpdateFrame(frame, 0, state, true, false, true, &mesh, &moved, nullptr);
    if (!ok || frame->GetNumParts() < 1) {
        std::printf("block%d: the frame was not made\n", n);
        return false;
    }

    ok = RunTools(n, repeat, frame);
    VTRefCountClass::Release(frameSet);
    VTRefCountClass::Release(state);
    VTRefCountClass::Release(geometry);
    return ok;
}

// The tools on the frame; their items go before the frame set.
bool RunTools(int n, int repeat, VTFrame* frame) {
    bool ok = true;
    VTCutPlaneSettings plane;
    plane.SetPosition(VTVector(0.5f * n, 0.5f * n, 0.5f * n));
    plane.SetNormal(VTVector(0.3f, 0.4f, 1.0f));
    plane.SetMapScalarResultID(kField);
    plane.SetContourLinesResultID(kField);
    VTDisplayCutPlane cut(frame);
    const vornbench::Timings tCut =
        Time(1, repeat, [&] { ok = frame->ComputeCutPlane(plane, 0, &cut, nullptr) && ok; });
    Line(n, "cut plane + contours", tCut, CountParts(cut));

    VTIsoSurfaceSettings iso;
    iso.SetIsoValue(1.2f);
    iso.SetIsoScalarResultID(kField);
    iso.SetMapScalarResultID(kField);
    VTDisplayIsoSurface surface;
    const vornbench::Timings tIso =
        Time(1, repeat, [&] { ok = frame->ComputeIsoSurface(iso, 0, &surface, nullptr) && ok; });
    Line(n, "iso surface", tIso, CountParts(surface));

    VTIsoVolumeSettings range;
    range.SetMinIsoValue(1.0f);
    range.SetMaxIsoValue(1.4f);
    range.SetIsoScalarResultID(kField);
    range.SetMapScalarResultID(kField);
    VTDisplayIsoVolume volume;
    const vornbench::Timings tVolume =
        Time(1, repeat, [&] { ok = frame->ComputeIsoVolume(range, 0, &volume, nullptr) && ok; });
    Line(n, "iso volume", tVolume, CountParts(volume));

    VTCutSurfaceSettings sheet;
    MakeSheet(n, 100, &sheet);
    sheet.SetMapScalarResultID(kField);
    VTDisplayCutSurface resampled;
    const vornbench::Timings tFirst =
        Time(0, 1, [&] { ok = frame->ComputeCutSurface(sheet, 0, &resampled, nullptr) && ok; });
    Line(n, "cut surface, first", tFirst, CountParts(resampled));
    const vornbench::Timings tSheet =
        Time(0, repeat, [&] { ok = frame->ComputeCutSurface(sheet, 0, &resampled, nullptr) && ok; });
    Line(n, "cut surface", tSheet, CountParts(resampled));

    // The grid on an axial plane: the section is n x n, so a relative spacing
    // just below 1/99 gives 100 points each way.
    VTCutPlaneSettings axial;
    axial.SetPosition(VTVector(0.5f * n, 0.5f * n, 0.5f * n + 0.25f));
    axial.SetNormal(VTVector(0.0f, 0.0f, 1.0f));
    axial.SetMapScalarResultID(kField);
    VTDisplayCutPlane gridPlane(frame);
    ok = frame->ComputeCutPlane(axial, 1, &gridPlane, nullptr) && ok;
    VTBoundingBox box;
    box.min.Set(0.0f, 0.0f, 0.0f);
    box.max.Set(float(n), float(n), float(n));
    box.dirty = 0;
    const float spacing = 0.9999f / 99.0f;
    const vornbench::Timings tGrid =
        Time(1, repeat, [&] { ok = gridPlane.ComputeGrid(spacing, true, 0.0f, 0.0f, 0.0f, box) && ok; });
    const VTCutPlaneGrid* grid = gridPlane.GetGrid();
    int defined = 0;
    for (int i = 0; grid && i < grid->valid.GetNumItems(); ++i) defined += grid->valid[i] != 0;
    char step[64];
    std::snprintf(step, sizeof step, "grid %d x %d", grid ? grid->nI : 0, grid ? grid->nJ : 0);
    ToolCounts gridCounts;
    gridCounts.polygons = defined;
    Line(n, step, tGrid, gridCounts, "defined");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The frame traces its tool computations; keep the console to the table.
    VTSetConsoleSink([](const char*, size_t, void*) {}, nullptr);
    long largest = 1000000;
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--largest") && i + 1 < argc) {
            largest = std::strtol(argv[++i], nullptr, 10);
        } else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc) {
            repeat = (int)std::strtol(argv[++i], nullptr, 10);
        } else {
            std::fprintf(stderr, "usage: %s [--largest N] [--repeat R]\n", argv[0]);
            return 2;
        }
    }
    if (repeat < 1) repeat = 1;
    std::printf("threads %d, median (and best) of %d runs after one untimed run (the first cut surface once)\n",
                VTGetNumWorkerThreads(), repeat);
    bool ok = true;
    for (int n : {22, 46, 100}) {
        if ((long)n * n * n > largest) break;
        ok = RunBlock(n, repeat) && ok;
    }
    return ok ? 0 : 1;
}
