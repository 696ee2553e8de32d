/*
 * Filters and formats engine messages. The static senders accept a null handler and format
 * printf-style text. They drop debug information unless the handler enables it and pass the rest
 * to the virtual Message. The base Message writes one prefixed trace line while trace output is
 * on.
 */
#include "VTOInfoHandler.h"

#include <cstdarg>

#include "VTOTrace.h"

VTInfoHandler::VTInfoHandler() : m_bTraceOutput(false), m_bDebugInfo(false) { SetClassTag("VTInfoHandler"); }

VTInfoHandler::~VTInfoHandler() {}

void VTInfoHandler::Message(int kind, const VTString& text) {
    if (!m_bTraceOutput) return;
    // A kind other than the three known ones gets no prefix, so its text is traced as it stands.
    const char* prefix = kind == INFO         ? "INFO: "
                         : kind == DEBUG_INFO ? "INFO_D: "
                         : kind == WARNING    ? "WARNING: "
                                              : "";
    VTString line(prefix);
    line += text;
    VTTraceString(line);
}

void VTInfoHandler::Post(VTInfoHandler* handler, int kind, const VTString& text) {
    if (!handler) return;
    if (kind == DEBUG_INFO && !handler->m_bDebugInfo) return;
    handler->Message(kind, text);
}

void VTInfoHandler::Info(VTInfoHandler* handler, const VTString& text) { Post(handler, INFO, text); }

void VTInfoHandler::Info(VTInfoHandler* handler, const char* fmt, ...) {
    // Checked before formatting, so a null handler costs no formatting work.
    if (!handler) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    Post(handler, INFO, text);
}

void VTInfoHandler::Warning(VTInfoHandler* handler, const char* fmt, ...) {
    if (!handler) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    Post(handler, WARNING, text);
}

void VTInfoHandler::DebugInfo(VTInfoHandler* handler, const VTString& text) { Post(handler, DEBUG_INFO, text); }

void VTInfoHandler::DebugInfo(VTInfoHandler* handler, const char* fmt, ...) {
    // Post checks the flag too, but testing it here avoids formatting text that would only be
    // dropped.
    if (!handler || !handler->m_bDebugInfo) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    Post(handler, DEBUG_INFO, text);
}
