// Frame generation of 50 states over one block of N hexahedra: every state
// shares the geometry and carries its own per-node scalar result, as a
// result file of many time steps does. The first run builds one surface and
// one set of display nodes that all states share; an unchanged second run
// creates nothing. Usage: vorn_bench_frames [largest N]; the engine trace
// file "APItrace.txt" is written into the current folder.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchBlock.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOPart.h"
#include "VTOTrace.h"

namespace {

const int kStates = 50;

bool RunSize(int edge) {
    using Clock = std::chrono::steady_clock;
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry();
    VTRefCountClass::AddRef(geometry);
    geometry->SetID(1);
    VTDataFEMPart* part = new VTDataFEMPart();
    part->SetID(1);
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTNodes* nodes = new VTNodes();
    if (!vornbench::MakeHexBlock(edge, edge, edge, 1.0f, elements, nodes, [](int, float, float, float) {})) return false;
    part->SetElements(elements);
    part->SetNodes(nodes);
    geometry->AddPart(part);
    const int numNodes = nodes->GetNumNodes();

    std::vector<VTDataState*> states;
    const auto loadStart = Clock::now();
    for (int s = 0; s < kStates; ++s) {
        VTDataState* state = new VTDataState();
        VTRefCountClass::AddRef(state);
        state->SetID(s + 1);
        VTDataFEMModel* model = new VTDataFEMModel();
        model->SetID(1);
        model->SetGeometry(geometry);
        VTDataScalarResult* result = new VTDataScalarResult();
        result->SetResultID(VTResultID(10, -1));
        VTDataPartScalarResult* values = new VTDataPartScalarResult();
        values->SetMapping(1);
        if (!values->SetNumResults(numNodes, false)) return false;
        for (int i = 0; i < numNodes; ++i) values->SetValue(i, std::sin(0.001f * i + 0.1f * s));
        result->AddPartResult(values);
        model->AddScalarResult(result);
        state->AddModel(model);
        states.push_back(state);
    }
    const double loadSeconds = vornbench::Seconds(loadStart);

    VTFrameSet* frameSet = new VTFrameSet();
    VTRefCountClass::AddRef(frameSet);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetFEMModelID(1);
    generator->SetFringeResultID(VTResultID(10, -1));
    double seconds[2] = {0.0, 0.0};
    bool ok = true;
    for (int run = 0; run < 2 && ok; ++run) {
        const auto start = Clock::now();
        for (int s = 0; s < kStates && ok; ++s) {
            VTFrame* frame = frameSet->GetFrame(s);
            if (!frame) {
                frame = frameSet->CreateFrame();
                ok = frame && frameSet->SetFrame(s, frame);
            }
            bool mesh = false;
            bool moved = false;
            ok = ok && generator->UpdateFrame(frame, s, states[s], run == 0, false, true, &mesh, &moved, nullptr);
        }
        seconds[run] = vornbench::Seconds(start);
    }
    // Sharing: every frame's part holds the first frame's surface and nodes.
    const VTPart* first = frameSet->GetFrame(0) ? frameSet->GetFrame(0)->GetPart(0) : nullptr;
    int shared = 0;
    for (int s = 0; ok && first && s < kStates; ++s) {
        const VTPart* p = frameSet->GetFrame(s)->GetPart(0);
        if (p && p->GetPartIFS() == first->GetPartIFS() && p->GetDisplayNodes() == first->GetDisplayNodes()) ++shared;
    }
    std::printf("N=%8d  states=%d  polygons=%8d  result load %.3f s  first run %.3f s  second run %.3f s  "
                "frames sharing surface and nodes %d/%d%s\n",
                edge * edge * edge, kStates, first ? first->GetNumPolygons() : 0, loadSeconds, seconds[0],
                seconds[1], shared, kStates, ok ? "" : "  FAILED");
    VTRefCountClass::Release(frameSet);
    for (VTDataState* state : states) VTRefCountClass::Release(state);
    VTRefCountClass::Release(geometry);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The generator traces every frame update; keep the console to the table.
    VTSetConsoleSink([](const char*, size_t, void*) {}, nullptr);
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    bool ok = true;
    for (int edge : {10, 22, 46, 100}) {
        if (static_cast<long long>(edge) * edge * edge > largest) break;
        ok = RunSize(edge) && ok;
    }
    return ok ? 0 : 1;
}
