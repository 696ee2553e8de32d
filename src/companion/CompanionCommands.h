// The command interpreter of VornExecuteCommands: it accepts the blocks of an
// analysis set-up (heading, analysis control, time histories, damping) and the
// internal-command block whose "WriteAll" prepares the control-file text as
// code 4, type 3. The accepted blocks and the text form are described in
// docs/companion.md.
#pragma once

#include <string>

#include "CompanionSession.h"

namespace vorncompanion {

// The code under which the control-file text is prepared.
constexpr int kControlTextCode = 4;

// Interprets `text` in the command state `session`. The whole text is
// checked before anything is kept: on failure (kCommandSyntax, the error
// naming the line) the state is as before. A block replaces the block of the
// same kind accepted earlier. Any call clears the prepared data; "WriteAll"
// prepares the control-file text.
int ExecuteCommandText(Session& session, const std::string& text, CompanionError& error);

// The control-file text made from the accepted blocks; empty without blocks.
std::string ControlFileText(const Session& session);

}  // namespace vorncompanion
