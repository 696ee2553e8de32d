// The vector glyphs of the element results of a part.
#include <GL/gl.h>

#include "VTODrawPrimitives.h"
#include "VTOPartElementResults.h"

void VTDrawElementResultGlyph(const VTVector& position, const VTVector& vector, int iGlyphType, bool bArrowHeads,
                              float fArrowSize) {
    const bool centred = iGlyphType == 101 || iGlyphType == 102 || iGlyphType == 104 || iGlyphType == 105;
    const bool known = centred || iGlyphType == 1 || iGlyphType == 2 || iGlyphType == 4;
    const int headType = known ? iGlyphType : 1;
    const VTVector start = centred ? position - vector * 0.5f : position;
    const VTVector end = centred ? position + vector * 0.5f : position + vector;
    glBegin(GL_LINES);
    glVertex3f(start.x, start.y, start.z);
    glVertex3f(end.x, end.y, end.z);
    glEnd();
    if (!bArrowHeads) return;
    if (centred) {
        // Each head on its own half, pointing away from the position.
        VTDrawArrow3D(position, end, fArrowSize, headType);
        VTDrawArrow3D(position, start, fArrowSize, headType);
    } else {
        VTDrawArrow3D(start, end, fArrowSize, headType);
    }
}
