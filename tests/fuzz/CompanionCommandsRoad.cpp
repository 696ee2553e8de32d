/*
 * Runs fuzz text through the companion interpreter after a fixed heading. A refused text must be a
 * syntax refusal that names a line and leaves the control text as it was. An accepted text must
 * yield a control text ending in "END\n", and a following WriteAll must prepare exactly that text.
 */
#include "CompanionCommandsRoad.h"

#include "CompanionCommands.h"

namespace vornfuzz {

std::string RunCompanionCommands(const uint8_t* data, size_t size) {
    using namespace vorncompanion;
    Session session;
    session.kind = SessionKind::Commands;
    CompanionError error;
    // The heading gives the session known content, so that "before" can show any change made by a
    // refused text.
    if (ExecuteCommandText(session, "BEGINHEADING\nKept\nENDHEADING\n", error) != kOk) return "the heading is refused";
    const std::string before = ControlFileText(session);

    const std::string text(reinterpret_cast<const char*>(data), size);
    const int status = ExecuteCommandText(session, text, error);
    if (status != kOk) {
        // Any refusal other than a syntax error is a finding.
        if (status != kCommandSyntax) return "refused with status " + std::to_string(status);
        if (error.line < 1 || error.text.empty()) return "a refusal names no line";
        if (ControlFileText(session) != before) return "a refused text changed the blocks";
        return std::string();
    }
    const std::string made = ControlFileText(session);
    if (made.empty() || made.compare(made.size() - 4, 4, "END\n") != 0) return "the control text does not end in END";
    if (ExecuteCommandText(session, "BeginInternalCommands\nWriteAll\nEndInternalCommands\n", error) != kOk)
        return "WriteAll is refused";
    // The prepared delivery must be valid, carry the control-text code and type 3, and hold the
    // same characters as the made text.
    if (!session.prepared.valid || session.prepared.code != kControlTextCode || session.prepared.type != 3 ||
        session.prepared.chars != made)
        return "WriteAll prepared another text";
    return std::string();
}

}  // namespace vornfuzz
