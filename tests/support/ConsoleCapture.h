// Captures what the engine writes to its console (the trace and the error
// log) while the object lives, by replacing the engine's console sink.
#pragma once

#include <string>

#include "VTOTrace.h"

namespace vorntest {

class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    static void Sink(const char* text, size_t length, void* userData);

    std::string m_text;
    VTConsoleSink m_previousSink = nullptr;
    void* m_previousData = nullptr;
};

}  // namespace vorntest
