/*
 * Installs a console sink that appends every engine write to this object's text, and puts back the
 * previous sink and its user data on destruction.
 */
#include "ConsoleCapture.h"

namespace vorntest {

ConsoleCapture::ConsoleCapture() {
    VTGetConsoleSink(&m_previousSink, &m_previousData);
    VTSetConsoleSink(&ConsoleCapture::Sink, this);
}

ConsoleCapture::~ConsoleCapture() { VTSetConsoleSink(m_previousSink, m_previousData); }

void ConsoleCapture::Sink(const char* text, size_t length, void* userData) {
    static_cast<ConsoleCapture*>(userData)->m_text.append(text, length);
}

}  // namespace vorntest
