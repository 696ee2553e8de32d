// Free drawing functions of the view area that only issue OpenGL and GLU
// calls: one polygon from indexed vertices, arrow heads, lines, rectangles,
// spheres and disks, cylinders, tubes, cones and solid arrows between two
// points, line arrows, and the faces of one segment of a beam section. None keeps state between calls.
//
// Functions that colour by result take an optional colour legend and colour
// indices: with a legend that draws textured fringes an index becomes a
// texture coordinate of the legend's band, otherwise the legend sets the
// index's colour with alpha 255. Without a legend the current colour applies.
#pragma once

#include "VTODefs.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTColorLegend;
class VTDrawContext;
class VTString;

// One polygon of count vertices vertices[indices[i]]: points for 1, lines
// for 2, triangles, quads, or a polygon; a line loop when not filled. With
// the normal flag (filled, more than two vertices) the face normal is set.
// With a legend each vertex takes the colour of colours[i] (per position) or
// colours[indices[i]].
void VTDrawPolygon(const VTVector* vertices, const int* indices, int count, bool normal, const VTushort* colours,
                   const VTColorLegend* legend, bool coloursPerPosition, bool filled);
// One finite element of the element-type table's type: filled, its
// surface polygons (each as VTDrawPolygon, with the face normal when asked);
// otherwise its edges as lines with lighting off. Vertex k of the element is
// vertices[nodes[k]]. With a legend the colour indices by mapping: 1 the
// node's, 2 the first, 3 the element node's, 4 the face's, 5 the face
// node's (faces counted in the type's order); other mappings no colours.
// Node indices past the vertices and an unknown type draw nothing; colour
// indices past the array give the undefined colour 0. Lighting is off for
// points and lines and restored afterwards.
void VTDrawElement(VTDrawContext* dc, const VTVector* vertices, int numVertices, const int* nodes, int elementType,
                   bool normal, bool filled, int mapping, const VTushort* colours, int numColours,
                   const VTColorLegend* legend);
// Cap types of cylinders, tubes and cones.
enum { VT_CAP_NONE = 0, VT_CAP_DISK = 1, VT_CAP_SPHERE = 2 };

// Sends the result colour of a colour index (nothing without a legend).
void VTSetResultColor(const VTColorLegend* pLegend, int iColorIndex);

// An arrow head at the tip of the segment from the tail; its length is
// 0.2 x size x the segment length. Head types: 1, 101, 999 crossed head
// planes; 2, 102 a head pointing back from the tip; 3, 103 two heads in a
// row; 4 the type 1 head as line loops; 105 a line across the tip; any other
// type nothing.
void VTDrawArrow3D(const VTVector& tail, const VTVector& tip, float fSize, int iHeadType);

// The six faces of a beam-section segment. Corners 0..3 are the first
// section and 4..7 the second, each a 2 x 2 grid a, b, c, d (a, b, d, c runs
// round the section); colour index 1 at the first, 2 at the second section.
void VTDrawBeamSectionFaces(const VTVector aCorners[8], const VTColorLegend* pLegend, int iColor1, int iColor2);

// A cylinder along +z from 0 to the length.
void VTDrawCylinder(float fRadius, float fLength, int iSegments, bool bSmooth, const VTColorLegend* pLegend,
                    int iBaseColor, int iTopColor, int iBaseCap, int iTopCap);
// The cylinder turned onto the segment from start to end.
void VTDrawCylinderBetween(const VTVector& start, const VTVector& end, float fRadius, bool bSmooth, int iSegments,
                           const VTColorLegend* pLegend, int iStartColor, int iEndColor, int iStartCap, int iEndCap);
// A tube: outer cylinder and inner cylinder (outer radius - thickness); a
// disk cap is a ring between the radii, a sphere cap one of the outer radius.
void VTDrawTubeBetween(const VTVector& start, const VTVector& end, float fOuterRadius, float fThickness, bool bSmooth,
                       int iSegments, const VTColorLegend* pLegend, int iStartColor, int iEndColor, int iStartCap,
                       int iEndCap);
// A truncated cone along +z.
void VTDrawCone(float fBaseRadius, float fTopRadius, float fLength, int iSegments, bool bSmooth,
                const VTColorLegend* pLegend, int iBaseColor, int iTopColor, int iBaseCap, int iTopCap);
// The cone turned onto the segment from start to end.
void VTDrawConeBetween(const VTVector& start, const VTVector& end, float fBaseRadius, float fTopRadius, int iSegments,
                       bool bSmooth, const VTColorLegend* pLegend, int iStartColor, int iEndColor, int iStartCap,
                       int iEndCap);

// One line between two points.
void VTDrawLine(const VTVector& p, const VTVector& q);
// A 2D line loop through (x0, y0), (x1, y0), (x1, y1), (x0, y1).
void VTDrawRectOutline(float x0, float y0, float x1, float y1);
void VTDrawRectOutline(const VTFloatRect& rect);
// A width x height rectangle centred on the origin in the z = 0 plane: one
// quad with normal (0, 0, 1) when filled, else a line loop; the second form
// centred on the point.
void VTDrawCenteredRect(float width, float height, bool filled);
void VTDrawCenteredRectAt(const VTVector& point, float width, float height, bool filled);
// A sphere (outside orientation, smooth or flat normals), the second form
// centred on the point.
void VTDrawSphere(float radius, int slices, int stacks, bool smooth);
void VTDrawSphereAt(const VTVector& point, float radius, int slices, int stacks, bool smooth);
// A partial disk in the z = 0 plane without normals; angles in radians.
// Filled it faces +z (normal (0, 0, 1)); otherwise its outline.
void VTDrawPartialDisk(float innerRadius, float outerRadius, int slices, int loops, float startAngle,
                       float sweepAngle, bool filled);
// The number of solid-arrow shapes (VTDrawContext::DrawSolidArrow) the
// context keeps as display lists: one per distinct shape drawn lately, 0
// without a render context.
int VTGetNumSolidArrowLists(const VTDrawContext* dc);
// A solid arrow from start to end: a cylinder shaft of the radius and a cone
// head over the head fraction of the length, the head's base radius being
// shaftRadius x headRadiusFactor; with capped, disks close the shaft's start
// and the head's base. Nothing for equal points.
void VTDrawSolidArrowBetween(const VTVector& start, const VTVector& end, float shaftRadius, float headFraction,
                             float headRadiusFactor, int segments, bool smooth, bool capped);
// A line arrow of the length from origin along direction in rgb, with an
// arrow head (type 1) when headSize > 0. A name (may be null) goes at the
// end: as a label without box and marker in textRgb (nameAsLabel), or drawn
// there with font 0 in textRgb. With maxTicks >= 1 tick labels in textRgb
// run from the origin to the end.
void VTDrawLineArrow(VTDrawContext* dc, const VTVector& origin, const VTVector& direction, float length,
                     float headSize, const VTubyte* rgb, const VTubyte* textRgb, const VTString* name,
                     bool nameAsLabel, int maxTicks);
