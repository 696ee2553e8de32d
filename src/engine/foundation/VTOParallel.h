// Work split over threads: element ranges handed to std::thread workers.
// Callers split their work into contiguous parts, run each part on its own
// thread and put the parts' results together in part order, so that the
// result is the same for every thread count.
#pragma once

#include <atomic>
#include <type_traits>

// The number of worker threads: set by VTSetNumWorkerThreads, else by the
// environment variable VORN_THREADS (a number from 1), else the number of
// hardware threads of the machine.
int VTGetNumWorkerThreads();
// 0 goes back to the environment or the machine's count.
void VTSetNumWorkerThreads(int numThreads);

// The least number of items that is worth a thread of its own; work below
// twice that runs on the calling thread. Tests lower it to run small models
// through the parallel paths.
int VTGetParallelMinimum();
void VTTestSetParallelMinimum(int numItems);

// The number of parts that numItems items are split into: at most the
// worker-thread count, at least 1, and none smaller than the minimum above.
int VTGetNumParallelParts(long long numItems);

// The first item of part `part` of `numParts` equal contiguous parts of
// [0, numItems).
inline int VTParallelPartStart(int numItems, int numParts, int part) {
    return (int)((long long)numItems * part / numParts);
}

// The parts of one parallel run, type-erased: invoke(context, part).
void VTRunParallelParts(int numParts, void (*invoke)(void*, int), void* context);

// Runs fn(part) for every part in [0, numParts): on the calling thread and
// on worker threads kept for the program's lifetime (started when first
// needed); returns when all are done. Without workers (none can be
// started, or another run is in progress on another thread) the calling
// thread runs every part. The parts must not allocate through VTMemAlloc
// when a caller relies on the order of injected allocation failures.
template <class Fn>
void VTRunParallel(int numParts, Fn&& fn) {
    if (numParts <= 1) {
        if (numParts == 1) fn(0);
        return;
    }
    using F = typename std::remove_reference<Fn>::type;
    VTRunParallelParts(
        numParts, [](void* context, int part) { (*static_cast<F*>(context))(part); },
        const_cast<void*>(static_cast<const void*>(&fn)));
}

// Runs fn(task) for every task in [0, numTasks) on up to numThreads threads
// (the calling one included) that take the tasks in turn: work split into
// more tasks than threads evens out threads that run slower than others.
template <class Fn>
void VTRunParallelTasks(int numTasks, int numThreads, Fn&& fn) {
    if (numThreads > numTasks) numThreads = numTasks;
    std::atomic<int> next{0};
    VTRunParallel(numThreads, [&](int) {
        for (int task = next++; task < numTasks; task = next++) fn(task);
    });
}
