// Work split over threads: element ranges handed to std::thread workers.
// Callers split their work into contiguous parts, run each part on its own
// thread and put the parts' results together in part order, so that the
// result is the same for every thread count.
#pragma once

#include <atomic>
#include <exception>
#include <thread>
#include <vector>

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
inline int VTParallelPartStart(int numItems, int numParts, int part)
{
    return (int)((long long)numItems * part / numParts);
}

// Runs fn(part) for every part in [0, numParts): part 0 on the calling
// thread, the others on threads of their own; returns when all are done.
// A thread that cannot be started runs its part on the calling thread.
// The parts must not allocate through VTMemAlloc when a caller relies on
// the order of injected allocation failures.
template <class Fn>
void VTRunParallel(int numParts, Fn&& fn)
{
    if (numParts <= 1) {
        if (numParts == 1) fn(0);
        return;
    }
    std::vector<std::thread> threads;
    std::vector<int> inline_parts;
    try {
        threads.reserve((size_t)numParts - 1);
    } catch (const std::exception&) {
    }
    for (int part = 1; part < numParts; part++) {
        try {
            threads.emplace_back([&fn, part]() { fn(part); });
        } catch (const std::exception&) {
            try {
                inline_parts.push_back(part);
            } catch (const std::exception&) {
                // No memory even to remember it: run it now.
                fn(part);
            }
        }
    }
    fn(0);
    for (int part : inline_parts) fn(part);
    for (std::thread& t : threads) t.join();
}

// Runs fn(task) for every task in [0, numTasks) on up to numThreads threads
// (the calling one included) that take the tasks in turn: work split into
// more tasks than threads evens out threads that run slower than others.
template <class Fn>
void VTRunParallelTasks(int numTasks, int numThreads, Fn&& fn)
{
    if (numThreads > numTasks) numThreads = numTasks;
    std::atomic<int> next{0};
    VTRunParallel(numThreads, [&](int) {
        for (int task = next++; task < numTasks; task = next++) fn(task);
    });
}
