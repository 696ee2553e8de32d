// The engine's message sink: information, debug information and warnings
// from engine code reach the host through one VTInfoHandler, owned by the
// engine instance. The application installs its own subclass that shows the
// texts in its command window; the base writes them to the engine trace when
// trace output is on.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"

class VTInfoHandler : public VTObject {
public:
    // Message kinds.
    enum { INFO = 0, DEBUG_INFO = 1, WARNING = 10 };

    VTInfoHandler();
    ~VTInfoHandler() override;
    VTInfoHandler(const VTInfoHandler&) = delete;
    VTInfoHandler& operator=(const VTInfoHandler&) = delete;

    // Writes the text as one trace line with the prefix of its kind, while
    // trace output is on. The text is written as it stands ('%' is not
    // interpreted).
    virtual void Message(int kind, const VTString& text);

    void SetTraceOutput(bool on) { m_bTraceOutput = on; }
    bool IsDebugInfoEnabled() const { return m_bDebugInfo; }

    // Hands the text to Message, except debug information while it is off.
    // Every sender accepts a null handler.
    static void Post(VTInfoHandler* handler, int kind, const VTString& text);
    static void Info(VTInfoHandler* handler, const VTString& text);
    static void Info(VTInfoHandler* handler, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    static void Warning(VTInfoHandler* handler, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    static void DebugInfo(VTInfoHandler* handler, const VTString& text);
    // Formatting is skipped altogether while debug information is off.
    static void DebugInfo(VTInfoHandler* handler, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);

protected:
    bool m_bTraceOutput;
    // Nothing in the engine switches debug information on; a host's
    // subclass may.
    bool m_bDebugInfo;
};
