#include "VTODrawPrimitives.h"

#include <GL/gl.h>

#include "VTOColorLegend.h"
#include "VTOGeometryMath.h"

void VTDrawPolygon(const VTVector* vertices, const int* indices, int count, bool normal, const VTushort* colours,
                   const VTColorLegend* legend, bool coloursPerPosition, bool filled) {
    if (!vertices || !indices || count < 1) return;
    GLenum mode = GL_LINE_LOOP;
    if (filled) {
        if (normal && count > 2) {
            VTVector n;
            VTComputeFaceNormal(indices, count, vertices, &n);
            glNormal3f(n.x, n.y, n.z);
        }
        mode = count == 1 ? GL_POINTS : count == 2 ? GL_LINES : count == 3 ? GL_TRIANGLES : count == 4 ? GL_QUADS
                                                                                                     : GL_POLYGON;
    }
    glBegin(mode);
    for (int i = 0; i < count; ++i) {
        if (legend && colours) {
            VTColorUbyte c;
            legend->GetIndexColor(coloursPerPosition ? colours[i] : colours[indices[i]], &c);
            glColor4ub(c.red, c.green, c.blue, 255);
        }
        const VTVector& v = vertices[indices[i]];
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}
