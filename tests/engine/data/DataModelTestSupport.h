// Helpers of the result, metadata and model tests.
#pragma once

#include <string>

#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOTrace.h"

namespace modeltest {

// Collects what the engine writes to its console (trace lines, error blocks)
// while it lives.
class Console {
public:
    Console() {
        VTGetConsoleSink(&m_previousSink, &m_previousUserData);
        VTSetConsoleSink(&Console::Sink, this);
    }
    ~Console() { VTSetConsoleSink(m_previousSink, m_previousUserData); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    const std::string& Text() const { return m_text; }
    bool Contains(const std::string& s) const { return m_text.find(s) != std::string::npos; }

private:
    static void Sink(const char* text, size_t length, void* userData) {
        static_cast<Console*>(userData)->m_text.append(text, length);
    }
    std::string m_text;
    VTConsoleSink m_previousSink = nullptr;
    void* m_previousUserData = nullptr;
};

// Makes allocations fail on purpose: after `skip` successful ones, the next
// `count` fail, for the life of the object.
class AllocFailures {
public:
    AllocFailures(int count, int skip) {
        VTCheckOutOfMemory(true);
        VTTestSetAllocFailures(count, skip);
    }
    ~AllocFailures() { VTTestSetAllocFailures(0); }
    AllocFailures(const AllocFailures&) = delete;
    AllocFailures& operator=(const AllocFailures&) = delete;
};

}  // namespace modeltest
