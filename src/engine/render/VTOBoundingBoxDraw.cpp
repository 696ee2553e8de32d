// Drawing of the foundation's bounding box. It lives with the draw context
// so that the foundation does not depend on the render area.
#include <GL/gl.h>

#include <climits>

#include "VTOBoundingBox.h"
#include "VTODrawContext.h"
#include "VTONumeric.h"

namespace {

// The twelve edges as (start, end) indices into the drawing corners P0..P7:
// four along x, four along y, four along z; with the axis of each group.
const int kEdges[12][2] = {{0, 1}, {3, 2}, {4, 5}, {7, 6}, {0, 4}, {1, 5},
                           {2, 6}, {3, 7}, {3, 0}, {2, 1}, {7, 4}, {6, 5}};

}  // namespace

bool VTBoundingBox::GetProjectedPixelArea(VTDrawContext& drawContext, const VTPlane& plane, int* pixels) const {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    const int* viewport = drawContext.GetViewport();
    VTVector corners[8];
    GetCorners(corners);
    for (const VTVector& corner : corners) {
        // A corner behind the plane (such as the near plane) gives no area.
        if (plane.DistanceTo(corner) < 0.0f) return false;
        int window[2];
        if (!drawContext.ProjectToWindow(corner, window, nullptr)) continue;
        int x = window[0];
        int y = window[1];
        VTClamp(x, 0, viewport[2]);
        VTClamp(y, 0, viewport[3]);
        if (x < x0) x0 = x;
        if (x > x1) x1 = x;
        if (y < y0) y0 = y;
        if (y > y1) y1 = y;
    }
    if (x1 - x0 < 0 || y1 - y0 < 0) return false;
    // An area beyond the int range (a huge or still unknown viewport) is
    // reported as the largest int.
    const long long area = (static_cast<long long>(x1) - x0 + 1) * (static_cast<long long>(y1) - y0 + 1);
    if (pixels) *pixels = area > INT_MAX ? INT_MAX : static_cast<int>(area);
    return true;
}

void VTBoundingBox::Draw(VTDrawContext& drawContext, bool filled, bool withRulers, const VTColorUbyte* colour) const {
    VTVector corners[8];
    if (filled) {
        int faces[24];
        VTVector normals[6];
        GetFaces(corners, faces, normals);
        for (int f = 0; f < 6; ++f) {
            glBegin(GL_POLYGON);
            drawContext.SetNormal(normals[f]);
            for (int k = 0; k < 4; ++k) drawContext.Vertex(corners[faces[4 * f + k]]);
            glEnd();
        }
    } else {
        GetFaces(corners);
        static const VTubyte kRed[3] = {255, 0, 0};
        static const VTubyte kGreen[3] = {0, 255, 0};
        static const VTubyte kBlue[3] = {0, 0, 255};
        const VTubyte given[3] = {colour ? colour->red : VTubyte(0), colour ? colour->green : VTubyte(0),
                                  colour ? colour->blue : VTubyte(0)};
        glBegin(GL_LINES);
        for (int e = 0; e < 12; ++e) {
            // Edges along x in the given colour or red; with no colour given,
            // those along y in green and along z in blue.
            if (e == 0) drawContext.SetColor3ub(colour ? given : kRed);
            if (e == 4 && !colour) drawContext.SetColor3ub(kGreen);
            if (e == 8 && !colour) drawContext.SetColor3ub(kBlue);
            drawContext.Vertex(corners[kEdges[e][0]]);
            drawContext.Vertex(corners[kEdges[e][1]]);
        }
        glEnd();
    }
    if (!withRulers) return;
    // Rulers along every edge show the coordinates along the edge's axis.
    static const VTubyte kWhite[3] = {255, 255, 255};
    for (int e = 0; e < 12; ++e) {
        const VTVector& from = corners[kEdges[e][0]];
        const VTVector& to = corners[kEdges[e][1]];
        int axis = e / 4;
        drawContext.DrawRuler(from, to, kWhite, 10, from[axis], 1.0f, "%g", false);
    }
}
