// The vector glyphs of the element results of a part.
#pragma once

#include "VTOVector.h"

// One vector glyph of an element-result entry at the position: glyph types
// 1, 2 and 4 (and any unknown type, drawn as 1) a line from the position to
// position + vector with, when arrow heads are on, a head of that type at its
// end; 101, 102, 104 and 105 a line centred on the position with heads of
// that type at both ends, pointing outward.
void VTDrawElementResultGlyph(const VTVector& position, const VTVector& vector, int iGlyphType, bool bArrowHeads,
                              float fArrowSize);
