// The engine's message sink: information, debug information and warnings
// from engine code reach the host through one VTInfoHandler, owned by the
// engine instance. The application installs its own subclass that shows the
// texts in its command window; the base writes them to the engine trace when
// trace output is on.
//
// Lower areas of the engine (the data model) send their messages through
// this class, so it is defined here in full; they do not link the view area.
#pragma once

#include <cstdarg>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTrace.h"

class VTInfoHandler : public VTObject {
public:
    // Message kinds.
    enum { INFO = 0, DEBUG_INFO = 1, WARNING = 10 };

    VTInfoHandler() : m_bTraceOutput(false), m_bDebugInfo(false) { SetClassTag("VTInfoHandler"); }
    ~VTInfoHandler() override {}
    VTInfoHandler(const VTInfoHandler&) = delete;
    VTInfoHandler& operator=(const VTInfoHandler&) = delete;

    // Writes the text as one trace line with the prefix of its kind, while
    // trace output is on. The text is written as it stands ('%' is not
    // interpreted).
    virtual void Message(int kind, const VTString& text) {
        if (!m_bTraceOutput) return;
        const char* prefix = kind == INFO         ? "INFO: "
                             : kind == DEBUG_INFO ? "INFO_D: "
                             : kind == WARNING    ? "WARNING: "
                                                  : "";
        VTString line(prefix);
        line += text;
        VTTraceString(line);
    }

    void SetTraceOutput(bool on) { m_bTraceOutput = on; }
    bool IsDebugInfoEnabled() const { return m_bDebugInfo; }

    // Hands the text to Message, except debug information while it is off.
    // Every sender accepts a null handler.
    static void Post(VTInfoHandler* handler, int kind, const VTString& text) {
        if (!handler) return;
        if (kind == DEBUG_INFO && !handler->m_bDebugInfo) return;
        handler->Message(kind, text);
    }
    static void Info(VTInfoHandler* handler, const VTString& text) { Post(handler, INFO, text); }
    static void Info(VTInfoHandler* handler, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3) {
        if (!handler) return;
        va_list args;
        va_start(args, fmt);
        VTString text = VTStringFormatV(fmt, args);
        va_end(args);
        Post(handler, INFO, text);
    }
    static void Warning(VTInfoHandler* handler, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3) {
        if (!handler) return;
        va_list args;
        va_start(args, fmt);
        VTString text = VTStringFormatV(fmt, args);
        va_end(args);
        Post(handler, WARNING, text);
    }
    static void DebugInfo(VTInfoHandler* handler, const VTString& text) { Post(handler, DEBUG_INFO, text); }
    static void DebugInfo(VTInfoHandler* handler, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3) {
        // Formatting is skipped altogether while debug information is off.
        if (!handler || !handler->m_bDebugInfo) return;
        va_list args;
        va_start(args, fmt);
        VTString text = VTStringFormatV(fmt, args);
        va_end(args);
        Post(handler, DEBUG_INFO, text);
    }

protected:
    bool m_bTraceOutput;
    // Nothing in the engine switches debug information on; a host's
    // subclass may.
    bool m_bDebugInfo;
};
