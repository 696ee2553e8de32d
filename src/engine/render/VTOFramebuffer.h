// Framebuffer objects, render buffers and the flipbook of a view's draw
// context; also the engine-wide unique-ID counter that views and frame sets
// stamp their changes with.
#pragma once

// A process-wide counter starting at 0; returns its incremented value, so the
// first ID is 1. Not guarded against concurrent use (GUI thread only).
int VTGetNextUniqueID();
