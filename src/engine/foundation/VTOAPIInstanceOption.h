// Process-wide option of the engine instance module that lower layers read.
// The engine instance class itself lives with the views; the option lives
// here so that foundation code can ask for it without linking upward.
#pragma once

// True while each new engine instance makes itself the current one. The
// option is on from the start of the process and nothing switches it off.
bool VTDArireAPIInstanceIsGlobal();
