#include "VTOParallel.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> g_numThreads{0};
std::atomic<int> g_parallelMinimum{16384};

int DefaultThreads()
{
    if (const char* env = std::getenv("VORN_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1) return n > 256 ? 256 : (int)n;
    }
    const unsigned hw = std::thread::hardware_concurrency();
    return hw >= 1 ? (hw > 256 ? 256 : (int)hw) : 1;
}

}  // namespace

int VTGetNumWorkerThreads()
{
    const int n = g_numThreads.load(std::memory_order_relaxed);
    return n >= 1 ? n : DefaultThreads();
}

void VTSetNumWorkerThreads(int numThreads)
{
    g_numThreads.store(numThreads >= 1 ? (numThreads > 256 ? 256 : numThreads) : 0, std::memory_order_relaxed);
}

int VTGetParallelMinimum()
{
    return g_parallelMinimum.load(std::memory_order_relaxed);
}

void VTTestSetParallelMinimum(int numItems)
{
    g_parallelMinimum.store(numItems >= 1 ? numItems : 16384, std::memory_order_relaxed);
}

int VTGetNumParallelParts(long long numItems)
{
    const int threads = VTGetNumWorkerThreads();
    const long long minimum = VTGetParallelMinimum();
    long long parts = numItems / minimum;
    if (parts > threads) parts = threads;
    return parts >= 1 ? (int)parts : 1;
}
