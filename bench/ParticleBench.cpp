// Points per second of the particle integration methods (basic, element
// step, massed) through blocks of n^3 unit hexahedra (10^4 .. 10^6) with the
// smooth velocity field u = (1 + 0.25 sin(2 pi y / n), 0.25 sin(2 pi z / n),
// 0.25 sin(2 pi x / n)). S x S particles start on the plane x = 0.5 and are
// stepped until they leave the block or reach the point limit; the massed
// particle is as dense as the fluid, without gravity.
// bench/compare_vtk.py --particles runs vtkStreamTracer on the same block,
// field and seeds. Each method traces the seeds once untimed before its timed
// run.
//
// Usage: vorn_bench_particles [largest N] [--seeds S]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchBlock.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODisplayNodes.h"
#include "VTOPart.h"
#include "VTOParticleTraceMethod.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

const int kMaxPointsPerTrace = 200000;

struct Result {
    long long points = 0;
    int traces = 0;
    double seconds = 0.0;
};

Result Trace(VTParticleTraceMethod& method, const VTParticleTraceContext& context, int n, int seeds) {
    Result result;
    const auto start = std::chrono::steady_clock::now();
    for (int a = 0; a < seeds; a++)
        for (int b = 0; b < seeds; b++) {
            const float y = 0.5f + (n - 1) * (a + 0.5f) / seeds;
            const float z = 0.5f + (n - 1) * (b + 0.5f) / seeds;
            VTParticleState state;
            state.position = VTVector(0.5f, y, z);
            state.velocity = VTVector(1.0f, 0.0f, 0.0f);
            state.time = 0.0f;
            state.SetLocation(0, n * (int(y) + n * int(z)), -1);
            long long points = 1;
            for (; points < kMaxPointsPerTrace; points++) {
                VTParticleState next;
                if (!method.Step(context, false, state, &next)) break;
                if (next.position == state.position) break;
                state = next;
                if (state.status != 0) {
                    points++;
                    break;
                }
            }
            result.points += points;
            result.traces++;
        }
    result.seconds = vornbench::Seconds(start);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    long long largest = 1000000;
    int seeds = 10;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--seeds") == 0 && i + 1 < argc)
            seeds = std::atoi(argv[++i]);
        else
            largest = std::atoll(argv[i]);
    }
    const int sizes[] = {22, 46, 100};
    std::printf("%-10s %9s %-13s %10s %10s %12s\n", "block", "elements", "method", "points", "ms", "points/s");
    for (int n : sizes) {
        if ((long long)n * n * n > largest) break;
        VTDataFEMElements* elements = new VTDataFEMElements();
        VTNodes* nodes = new VTNodes();
        VTRefCountClass::AddRef(elements);
        VTRefCountClass::AddRef(nodes);
        VTVectorArray velocities;
        VTFloatArray densities, viscosities;
        const float w = 2.0f * 3.1415927f / n;
        vornbench::MakeHexBlock(n, n, n, 1.0f, elements, nodes, [&](int i, float x, float y, float z) {
            velocities.Set(i,
                           VTVector(1.0f + 0.25f * std::sin(w * y), 0.25f * std::sin(w * z), 0.25f * std::sin(w * x)));
            densities.Set(i, 1.0f);
            viscosities.Set(i, 1e-3f);
        });
        const auto neighbours = std::chrono::steady_clock::now();
        elements->ComputeNeighbourInformation();
        const double neighbourSeconds = vornbench::Seconds(neighbours);
        VTPart part(0);
        VTDisplayNodes display;
        display.SetNodes(nodes);
        VTParticleTraceContext context;
        context.part = &part;
        context.elements = elements;
        context.nodes = &display;
        context.coordinates = nodes->GetCoordinates();
        context.traceVectors = &velocities;
        context.fluidDensities = &densities;
        context.fluidViscosities = &viscosities;

        VTBasicParticle basic;
        VTElementStepParticle step;
        VTMassParticle mass;
        VTPropertyGroupAPI group;
        group.SetClassType(VT_CT_PARTICLE_TRACE_METHOD);
        group.SetResultID(VT_PR_TM_M_FLUID_DENS_RES_ID, VTResultID(2, -1));
        group.SetResultID(VT_PR_TM_M_FLUID_VISC_RES_ID, VTResultID(3, -1));
        group.SetFloat(VT_PF_TM_M_PARTICLE_RADIUS, 0.01f);
        group.SetFloat(VT_PF_TM_M_TIME_STEP, 0.05f);
        group.SetVector(VT_PV_TM_M_GRAVITY, VTVector(0.0f, 0.0f, 0.0f));
        mass.ApplyPropertyGroup(group);
        struct Entry {
            const char* name;
            VTParticleTraceMethod* method;
        };
        const Entry entries[] = {{"basic", &basic}, {"element-step", &step}, {"massed", &mass}};
        char label[32];
        std::snprintf(label, sizeof label, "block%d", n);
        for (const Entry& e : entries) {
            Trace(*e.method, context, n, seeds);
            const Result r = Trace(*e.method, context, n, seeds);
            std::printf("%-10s %9d %-13s %10lld %10.1f %12.0f\n", label, n * n * n, e.name, r.points, r.seconds * 1e3,
                        r.points / r.seconds);
        }
        std::printf("%-10s %9d neighbours %.1f ms, %d traces per method\n", label, n * n * n, neighbourSeconds * 1e3,
                    seeds * seeds);
        display.SetNodes(nullptr);
        VTRefCountClass::Release(elements);
        VTRefCountClass::Release(nodes);
    }
    return 0;
}
