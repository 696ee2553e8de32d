// Drawing helpers of the view area that parts and overlays share: one
// polygon from indexed vertices, optionally coloured through a legend.
#pragma once

#include "VTODefs.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTColorLegend;

// One polygon of count vertices vertices[indices[i]]: points for 1, lines
// for 2, triangles, quads, or a polygon; a line loop when not filled. With
// the normal flag (filled, more than two vertices) the face normal is set.
// With a legend each vertex takes the colour of colours[i] (per position) or
// colours[indices[i]].
void VTDrawPolygon(const VTVector* vertices, const int* indices, int count, bool normal, const VTushort* colours,
                   const VTColorLegend* legend, bool coloursPerPosition, bool filled);
