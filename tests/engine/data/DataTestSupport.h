// Helpers shared by the data-model tests.
#pragma once

#include <string>

#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOTrace.h"

namespace datatest {

// Collects what the engine writes to the console (trace lines, error blocks)
// while it lives.
class ConsoleCapture {
public:
    ConsoleCapture() {
        VTGetConsoleSink(&m_previousSink, &m_previousUserData);
        VTSetConsoleSink(&ConsoleCapture::Sink, this);
    }
    ~ConsoleCapture() { VTSetConsoleSink(m_previousSink, m_previousUserData); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    static void Sink(const char* text, size_t length, void* userData) {
        static_cast<ConsoleCapture*>(userData)->m_text.append(text, length);
    }
    std::string m_text;
    VTConsoleSink m_previousSink = nullptr;
    void* m_previousUserData = nullptr;
};

// Makes allocations fail on purpose for the life of the object.
class AllocFailures {
public:
    AllocFailures(int count, int skip = 0) {
        VTCheckOutOfMemory(true);
        VTTestSetAllocFailures(count, skip);
    }
    ~AllocFailures() { VTTestSetAllocFailures(0); }
};

}  // namespace datatest
