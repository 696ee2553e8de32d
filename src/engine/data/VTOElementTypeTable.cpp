// The element-type table and the lookups on it.
#include "VTOElementTypeTable.h"

#include <cstring>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"

// Topology rows. Types that share rows point at the same arrays: the
// quadratic types take the faces of their first-order type as corner faces
// and its edges as their own.

static const VTubyte s_BeamPolygons[1][10] = {
    {VT_NO_FACE, 2, 0, 1, 0, 0, 0, 0, 0, 0},
};
// Each edge row is a pair of local node indices. A polygon row holds its face index in byte 0 and
// its node count in byte 1, then the nodes, padded with zeros to 10 bytes. Beams have no faces, so
// their single polygon carries VT_NO_FACE.
static const VTubyte s_BeamEdges[1][2] = {
    {0, 1},
};

// Beam_3 is drawn as two segments through its middle node 1. Its one edge joins the end nodes 0
// and 2 directly, skipping node 1.
static const VTubyte s_Beam_3Polygons[2][10] = {
    {VT_NO_FACE, 2, 0, 1, 0, 0, 0, 0, 0, 0},
    {VT_NO_FACE, 2, 1, 2, 0, 0, 0, 0, 0, 0},
};
static const VTubyte s_Beam_3Edges[1][2] = {
    {0, 2},
};

// A face row holds its node count in byte 0, then the nodes padded to 9 bytes, so a face row has
// at most 8 nodes. The triangle uses this one row both as its face and as its corner face.
static const VTubyte s_TrianglePolygons[1][10] = {
    {0, 3, 0, 1, 2, 0, 0, 0, 0, 0},
};
static const VTubyte s_TriangleFaces[1][9] = {
    {3, 0, 1, 2, 0, 0, 0, 0, 0},
};
static const VTubyte s_TriangleEdges[3][2] = {
    {0, 1},
    {1, 2},
    {2, 0},
};

// The six-node triangle is cut into three corner triangles plus the middle triangle 3, 4, 5. All
// four carry face 0, giving 4 × 3 = 12 polygon nodes.
static const VTubyte s_Triangle_6Polygons[4][10] = {
    {0, 3, 0, 3, 5, 0, 0, 0, 0, 0},
    {0, 3, 3, 1, 4, 0, 0, 0, 0, 0},
    {0, 3, 4, 2, 5, 0, 0, 0, 0, 0},
    {0, 3, 3, 4, 5, 0, 0, 0, 0, 0},
};
// The face row walks the boundary, alternating corners and mid-side nodes (0, 3, 1, 4, 2, 5). The
// corner-face row reused from the triangle lists only 0, 1, 2.
static const VTubyte s_Triangle_6Faces[1][9] = {
    {6, 0, 3, 1, 4, 2, 5, 0, 0},
};

static const VTubyte s_QuadPolygons[1][10] = {
    {0, 4, 0, 1, 2, 3, 0, 0, 0, 0},
};
static const VTubyte s_QuadFaces[1][9] = {
    {4, 0, 1, 2, 3, 0, 0, 0, 0},
};
static const VTubyte s_QuadEdges[4][2] = {
    {0, 1},
    {1, 2},
    {2, 3},
    {3, 0},
};

// Four triangles cut off the corners. The two triangles 4-5-7 and 5-6-7 cover the inner quad of
// mid-side nodes.
static const VTubyte s_Quad_8Polygons[6][10] = {
    {0, 3, 0, 4, 7, 0, 0, 0, 0, 0}, {0, 3, 4, 1, 5, 0, 0, 0, 0, 0}, {0, 3, 5, 2, 6, 0, 0, 0, 0, 0},
    {0, 3, 6, 3, 7, 0, 0, 0, 0, 0}, {0, 3, 4, 5, 7, 0, 0, 0, 0, 0}, {0, 3, 5, 6, 7, 0, 0, 0, 0, 0},
};
static const VTubyte s_Quad_8Faces[1][9] = {
    {8, 0, 4, 1, 5, 2, 6, 3, 7},
};

// Unlike Quad_8, the middle is split into four triangles meeting at the centre node 8.
static const VTubyte s_Quad_9Polygons[8][10] = {
    {0, 3, 0, 4, 7, 0, 0, 0, 0, 0}, {0, 3, 4, 1, 5, 0, 0, 0, 0, 0}, {0, 3, 5, 2, 6, 0, 0, 0, 0, 0},
    {0, 3, 6, 3, 7, 0, 0, 0, 0, 0}, {0, 3, 4, 8, 7, 0, 0, 0, 0, 0}, {0, 3, 4, 5, 8, 0, 0, 0, 0, 0},
    {0, 3, 5, 6, 8, 0, 0, 0, 0, 0}, {0, 3, 6, 7, 8, 0, 0, 0, 0, 0},
};
// The face row lists only the eight boundary nodes; the centre node 8 appears in the polygons but
// never in the face row.
static const VTubyte s_Quad_9Faces[1][9] = {
    {8, 0, 4, 1, 5, 2, 6, 3, 7},
};

// Polygon row p carries face index p and the same node order as face row p. The surface polygons
// and the faces therefore coincide for first-order solids.
static const VTubyte s_TetrahedronPolygons[4][10] = {
    {0, 3, 0, 2, 1, 0, 0, 0, 0, 0},
    {1, 3, 0, 1, 3, 0, 0, 0, 0, 0},
    {2, 3, 1, 2, 3, 0, 0, 0, 0, 0},
    {3, 3, 0, 3, 2, 0, 0, 0, 0, 0},
};
static const VTubyte s_TetrahedronFaces[4][9] = {
    {3, 0, 2, 1, 0, 0, 0, 0, 0},
    {3, 0, 1, 3, 0, 0, 0, 0, 0},
    {3, 1, 2, 3, 0, 0, 0, 0, 0},
    {3, 0, 3, 2, 0, 0, 0, 0, 0},
};
static const VTubyte s_TetrahedronEdges[6][2] = {
    {0, 3}, {0, 1}, {1, 3}, {1, 2}, {0, 2}, {2, 3},
};

// Each of the four faces is split into four triangles, one per corner plus one of mid-side nodes,
// giving 16 rows.
static const VTubyte s_Tetrahedron_10Polygons[16][10] = {
    {0, 3, 0, 6, 4, 0, 0, 0, 0, 0}, {0, 3, 6, 5, 4, 0, 0, 0, 0, 0}, {0, 3, 6, 2, 5, 0, 0, 0, 0, 0},
    {0, 3, 4, 5, 1, 0, 0, 0, 0, 0}, {1, 3, 0, 4, 7, 0, 0, 0, 0, 0}, {1, 3, 4, 8, 7, 0, 0, 0, 0, 0},
    {1, 3, 4, 1, 8, 0, 0, 0, 0, 0}, {1, 3, 7, 8, 3, 0, 0, 0, 0, 0}, {2, 3, 1, 5, 8, 0, 0, 0, 0, 0},
    {2, 3, 5, 9, 8, 0, 0, 0, 0, 0}, {2, 3, 5, 2, 9, 0, 0, 0, 0, 0}, {2, 3, 8, 9, 3, 0, 0, 0, 0, 0},
    {3, 3, 2, 6, 9, 0, 0, 0, 0, 0}, {3, 3, 6, 7, 9, 0, 0, 0, 0, 0}, {3, 3, 6, 0, 7, 0, 0, 0, 0, 0},
    {3, 3, 9, 7, 3, 0, 0, 0, 0, 0},
};
// Each face row runs around the face, alternating corner and mid-side nodes, so the count is 6.
static const VTubyte s_Tetrahedron_10Faces[4][9] = {
    {6, 0, 6, 2, 5, 1, 4, 0, 0},
    {6, 0, 4, 1, 8, 3, 7, 0, 0},
    {6, 1, 5, 2, 9, 3, 8, 0, 0},
    {6, 0, 7, 3, 9, 2, 6, 0, 0},
};

// Face index p again equals the row index, and each quad is listed with the same node order as its
// face row.
static const VTubyte s_HexahedronPolygons[6][10] = {
    {0, 4, 0, 3, 2, 1, 0, 0, 0, 0}, {1, 4, 4, 5, 6, 7, 0, 0, 0, 0}, {2, 4, 0, 1, 5, 4, 0, 0, 0, 0},
    {3, 4, 1, 2, 6, 5, 0, 0, 0, 0}, {4, 4, 2, 3, 7, 6, 0, 0, 0, 0}, {5, 4, 0, 4, 7, 3, 0, 0, 0, 0},
};
static const VTubyte s_HexahedronFaces[6][9] = {
    {4, 0, 3, 2, 1, 0, 0, 0, 0}, {4, 4, 5, 6, 7, 0, 0, 0, 0}, {4, 0, 1, 5, 4, 0, 0, 0, 0},
    {4, 1, 2, 6, 5, 0, 0, 0, 0}, {4, 2, 3, 7, 6, 0, 0, 0, 0}, {4, 0, 4, 7, 3, 0, 0, 0, 0},
};
static const VTubyte s_HexahedronEdges[12][2] = {
    {1, 5}, {0, 1}, {0, 4}, {0, 3}, {1, 2}, {2, 6}, {5, 6}, {4, 5}, {4, 7}, {3, 7}, {6, 7}, {2, 3},
};

// The two end faces (0 and 1) each have four mid-side nodes and are cut into six triangles. Each
// side face has mid-side nodes only on its end-face edges and is drawn as two quads. That makes 12
// × 3 + 8 × 4 = 68 polygon nodes.
static const VTubyte s_Hexahedron_16Polygons[20][10] = {
    {0, 3, 3, 10, 11, 0, 0, 0, 0, 0}, {0, 3, 10, 9, 11, 0, 0, 0, 0, 0},  {0, 3, 10, 2, 9, 0, 0, 0, 0, 0},
    {0, 3, 11, 8, 0, 0, 0, 0, 0, 0},  {0, 3, 11, 9, 8, 0, 0, 0, 0, 0},   {0, 3, 8, 9, 1, 0, 0, 0, 0, 0},
    {1, 3, 4, 12, 15, 0, 0, 0, 0, 0}, {1, 3, 12, 13, 15, 0, 0, 0, 0, 0}, {1, 3, 12, 5, 13, 0, 0, 0, 0, 0},
    {1, 3, 15, 14, 7, 0, 0, 0, 0, 0}, {1, 3, 15, 13, 14, 0, 0, 0, 0, 0}, {1, 3, 14, 13, 6, 0, 0, 0, 0, 0},
    {2, 4, 0, 8, 12, 4, 0, 0, 0, 0},  {2, 4, 8, 1, 5, 12, 0, 0, 0, 0},   {3, 4, 1, 9, 13, 5, 0, 0, 0, 0},
    {3, 4, 9, 2, 6, 13, 0, 0, 0, 0},  {4, 4, 2, 10, 14, 6, 0, 0, 0, 0},  {4, 4, 10, 3, 7, 14, 0, 0, 0, 0},
    {5, 4, 3, 11, 15, 7, 0, 0, 0, 0}, {5, 4, 11, 0, 4, 15, 0, 0, 0, 0},
};
// The end faces list eight nodes each and the side faces six, for a total of 8 + 8 + 4 × 6 = 40.
static const VTubyte s_Hexahedron_16Faces[6][9] = {
    {8, 0, 11, 3, 10, 2, 9, 1, 8}, {8, 4, 12, 5, 13, 6, 14, 7, 15}, {6, 0, 8, 1, 5, 12, 4, 0, 0},
    {6, 1, 9, 2, 6, 13, 5, 0, 0},  {6, 2, 10, 3, 7, 14, 6, 0, 0},   {6, 0, 4, 15, 7, 3, 11, 0, 0},
};

// Every face has eight nodes and is cut into six triangles, for 36 rows in all.
static const VTubyte s_Hexahedron_20Polygons[36][10] = {
    {0, 3, 3, 10, 11, 0, 0, 0, 0, 0}, {0, 3, 10, 9, 11, 0, 0, 0, 0, 0},  {0, 3, 10, 2, 9, 0, 0, 0, 0, 0},
    {0, 3, 11, 8, 0, 0, 0, 0, 0, 0},  {0, 3, 11, 9, 8, 0, 0, 0, 0, 0},   {0, 3, 8, 9, 1, 0, 0, 0, 0, 0},
    {1, 3, 4, 12, 15, 0, 0, 0, 0, 0}, {1, 3, 12, 13, 15, 0, 0, 0, 0, 0}, {1, 3, 12, 5, 13, 0, 0, 0, 0, 0},
    {1, 3, 15, 14, 7, 0, 0, 0, 0, 0}, {1, 3, 15, 13, 14, 0, 0, 0, 0, 0}, {1, 3, 14, 13, 6, 0, 0, 0, 0, 0},
    {2, 3, 0, 8, 16, 0, 0, 0, 0, 0},  {2, 3, 8, 17, 16, 0, 0, 0, 0, 0},  {2, 3, 8, 1, 17, 0, 0, 0, 0, 0},
    {2, 3, 16, 12, 4, 0, 0, 0, 0, 0}, {2, 3, 16, 17, 12, 0, 0, 0, 0, 0}, {2, 3, 12, 17, 5, 0, 0, 0, 0, 0},
    {3, 3, 1, 9, 17, 0, 0, 0, 0, 0},  {3, 3, 9, 18, 17, 0, 0, 0, 0, 0},  {3, 3, 9, 2, 18, 0, 0, 0, 0, 0},
    {3, 3, 17, 13, 5, 0, 0, 0, 0, 0}, {3, 3, 17, 18, 13, 0, 0, 0, 0, 0}, {3, 3, 13, 18, 6, 0, 0, 0, 0, 0},
    {4, 3, 2, 10, 18, 0, 0, 0, 0, 0}, {4, 3, 10, 19, 18, 0, 0, 0, 0, 0}, {4, 3, 10, 3, 19, 0, 0, 0, 0, 0},
    {4, 3, 18, 14, 6, 0, 0, 0, 0, 0}, {4, 3, 18, 19, 14, 0, 0, 0, 0, 0}, {4, 3, 14, 19, 7, 0, 0, 0, 0, 0},
    {5, 3, 3, 11, 19, 0, 0, 0, 0, 0}, {5, 3, 11, 16, 19, 0, 0, 0, 0, 0}, {5, 3, 11, 0, 16, 0, 0, 0, 0, 0},
    {5, 3, 19, 15, 7, 0, 0, 0, 0, 0}, {5, 3, 19, 16, 15, 0, 0, 0, 0, 0}, {5, 3, 15, 16, 4, 0, 0, 0, 0, 0},
};
static const VTubyte s_Hexahedron_20Faces[6][9] = {
    {8, 0, 11, 3, 10, 2, 9, 1, 8},  {8, 4, 12, 5, 13, 6, 14, 7, 15}, {8, 0, 8, 1, 17, 5, 12, 4, 16},
    {8, 1, 9, 2, 18, 6, 13, 5, 17}, {8, 2, 10, 3, 19, 7, 14, 6, 18}, {8, 0, 16, 4, 15, 7, 19, 3, 11},
};

// Faces 0 and 1 are the triangular ends and faces 2 to 4 the quad sides, giving 3 + 3 + 4 + 4 + 4
// = 18 face nodes.
static const VTubyte s_PentahedronPolygons[5][10] = {
    {0, 3, 0, 2, 1, 0, 0, 0, 0, 0}, {1, 3, 3, 4, 5, 0, 0, 0, 0, 0}, {2, 4, 0, 1, 4, 3, 0, 0, 0, 0},
    {3, 4, 1, 2, 5, 4, 0, 0, 0, 0}, {4, 4, 0, 3, 5, 2, 0, 0, 0, 0},
};
static const VTubyte s_PentahedronFaces[5][9] = {
    {3, 0, 2, 1, 0, 0, 0, 0, 0}, {3, 3, 4, 5, 0, 0, 0, 0, 0}, {4, 0, 1, 4, 3, 0, 0, 0, 0},
    {4, 1, 2, 5, 4, 0, 0, 0, 0}, {4, 0, 3, 5, 2, 0, 0, 0, 0},
};
static const VTubyte s_PentahedronEdges[9][2] = {
    {1, 4}, {0, 1}, {0, 3}, {0, 2}, {1, 2}, {2, 5}, {4, 5}, {3, 4}, {3, 5},
};

// Triangular ends give four triangles each, and each quad side gives six triangles: 4 + 4 + 6 + 6
// + 6 = 26 rows.
static const VTubyte s_Pentahedron_15Polygons[26][10] = {
    {0, 3, 0, 8, 6, 0, 0, 0, 0, 0},   {0, 3, 8, 7, 6, 0, 0, 0, 0, 0},   {0, 3, 8, 2, 7, 0, 0, 0, 0, 0},
    {0, 3, 6, 7, 1, 0, 0, 0, 0, 0},   {1, 3, 5, 11, 10, 0, 0, 0, 0, 0}, {1, 3, 11, 9, 10, 0, 0, 0, 0, 0},
    {1, 3, 11, 3, 9, 0, 0, 0, 0, 0},  {1, 3, 10, 9, 4, 0, 0, 0, 0, 0},  {2, 3, 0, 6, 12, 0, 0, 0, 0, 0},
    {2, 3, 6, 1, 13, 0, 0, 0, 0, 0},  {2, 3, 12, 6, 9, 0, 0, 0, 0, 0},  {2, 3, 6, 13, 9, 0, 0, 0, 0, 0},
    {2, 3, 12, 9, 3, 0, 0, 0, 0, 0},  {2, 3, 9, 13, 4, 0, 0, 0, 0, 0},  {3, 3, 1, 7, 13, 0, 0, 0, 0, 0},
    {3, 3, 7, 2, 14, 0, 0, 0, 0, 0},  {3, 3, 13, 7, 10, 0, 0, 0, 0, 0}, {3, 3, 7, 14, 10, 0, 0, 0, 0, 0},
    {3, 3, 13, 10, 4, 0, 0, 0, 0, 0}, {3, 3, 10, 14, 5, 0, 0, 0, 0, 0}, {4, 3, 2, 8, 14, 0, 0, 0, 0, 0},
    {4, 3, 8, 0, 12, 0, 0, 0, 0, 0},  {4, 3, 14, 8, 11, 0, 0, 0, 0, 0}, {4, 3, 8, 12, 11, 0, 0, 0, 0, 0},
    {4, 3, 14, 11, 5, 0, 0, 0, 0, 0}, {4, 3, 11, 12, 3, 0, 0, 0, 0, 0},
};
static const VTubyte s_Pentahedron_15Faces[5][9] = {
    {6, 0, 8, 2, 7, 1, 6, 0, 0},    {6, 3, 9, 4, 10, 5, 11, 0, 0},  {8, 0, 6, 1, 13, 4, 9, 3, 12},
    {8, 1, 7, 2, 14, 5, 10, 4, 13}, {8, 0, 12, 3, 11, 5, 14, 2, 8},
};

// A point is a single one-node polygon with no face. Its table row has null face, corner-face and
// edge arrays.
static const VTubyte s_PointPolygons[1][10] = {
    {VT_NO_FACE, 1, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The base quad is face 0, and faces 1 to 4 are triangles meeting at the apex node 4.
static const VTubyte s_PyramidPolygons[5][10] = {
    {0, 4, 0, 3, 2, 1, 0, 0, 0, 0}, {1, 3, 0, 1, 4, 0, 0, 0, 0, 0}, {2, 3, 1, 2, 4, 0, 0, 0, 0, 0},
    {3, 3, 2, 3, 4, 0, 0, 0, 0, 0}, {4, 3, 0, 4, 3, 0, 0, 0, 0, 0},
};
static const VTubyte s_PyramidFaces[5][9] = {
    {4, 0, 3, 2, 1, 0, 0, 0, 0}, {3, 0, 1, 4, 0, 0, 0, 0, 0}, {3, 1, 2, 4, 0, 0, 0, 0, 0},
    {3, 2, 3, 4, 0, 0, 0, 0, 0}, {3, 0, 4, 3, 0, 0, 0, 0, 0},
};
static const VTubyte s_PyramidEdges[8][2] = {
    {0, 1}, {1, 2}, {2, 3}, {0, 3}, {0, 4}, {1, 4}, {2, 4}, {3, 4},
};

// The eight-node base is cut into six triangles, and each six-node side into four: 6 + 4 × 4 = 22
// rows.
static const VTubyte s_Pyramid_13Polygons[22][10] = {
    {0, 3, 1, 5, 6, 0, 0, 0, 0, 0},   {0, 3, 5, 8, 6, 0, 0, 0, 0, 0},   {0, 3, 5, 0, 8, 0, 0, 0, 0, 0},
    {0, 3, 6, 7, 2, 0, 0, 0, 0, 0},   {0, 3, 6, 8, 7, 0, 0, 0, 0, 0},   {0, 3, 7, 8, 3, 0, 0, 0, 0, 0},
    {1, 3, 0, 5, 9, 0, 0, 0, 0, 0},   {1, 3, 5, 10, 9, 0, 0, 0, 0, 0},  {1, 3, 5, 1, 10, 0, 0, 0, 0, 0},
    {1, 3, 9, 10, 4, 0, 0, 0, 0, 0},  {2, 3, 1, 6, 10, 0, 0, 0, 0, 0},  {2, 3, 6, 11, 10, 0, 0, 0, 0, 0},
    {2, 3, 6, 2, 11, 0, 0, 0, 0, 0},  {2, 3, 10, 11, 4, 0, 0, 0, 0, 0}, {3, 3, 2, 7, 11, 0, 0, 0, 0, 0},
    {3, 3, 7, 12, 11, 0, 0, 0, 0, 0}, {3, 3, 7, 3, 12, 0, 0, 0, 0, 0},  {3, 3, 11, 12, 4, 0, 0, 0, 0, 0},
    {4, 3, 3, 8, 12, 0, 0, 0, 0, 0},  {4, 3, 8, 9, 12, 0, 0, 0, 0, 0},  {4, 3, 8, 0, 9, 0, 0, 0, 0, 0},
    {4, 3, 12, 9, 4, 0, 0, 0, 0, 0},
};
static const VTubyte s_Pyramid_13Faces[5][9] = {
    {8, 0, 8, 3, 7, 2, 6, 1, 5},   {6, 0, 5, 1, 10, 4, 9, 0, 0}, {6, 1, 6, 2, 11, 4, 10, 0, 0},
    {6, 2, 7, 3, 12, 4, 11, 0, 0}, {6, 0, 9, 4, 12, 3, 8, 0, 0},
};

// The first column equals the row index, so a type code indexes its row directly and the name and
// keyword searches return that index. Brick and Thick shell reuse the hexahedron arrays, and Shell
// and Rigid Shell reuse the quad arrays. The last two rows carry no topology at all.
const VTElementTypeRecord VTElementTypeTable[VT_NUM_ELEMENT_TYPES] = {
    {0, 2, 2, 1, 2, 0, 1, 0, "Beam", "%BEAMS", s_BeamPolygons, nullptr, nullptr, s_BeamEdges},
    {1, 3, 2, 2, 4, 0, 1, 0, "Beam_3", "%BEAMS_3", s_Beam_3Polygons, nullptr, nullptr, s_Beam_3Edges},
    {2, 3, 3, 1, 3, 1, 3, 0, "Triangle", "%TRIANGLES", s_TrianglePolygons, s_TriangleFaces, s_TriangleFaces,
     s_TriangleEdges},
    {3, 6, 3, 4, 12, 1, 3, 0, "Triangle_6", "%TRIANGLES_6", s_Triangle_6Polygons, s_Triangle_6Faces, s_TriangleFaces,
     s_TriangleEdges},
    {4, 4, 4, 1, 4, 1, 4, 0, "Quad", "%QUADS", s_QuadPolygons, s_QuadFaces, s_QuadFaces, s_QuadEdges},
    {5, 8, 4, 6, 18, 1, 4, 0, "Quad_8", "%QUADS_8", s_Quad_8Polygons, s_Quad_8Faces, s_QuadFaces, s_QuadEdges},
    {6, 9, 4, 8, 24, 1, 4, 0, "Quad_9", "%QUADS_9", s_Quad_9Polygons, s_Quad_9Faces, s_QuadFaces, s_QuadEdges},
    {7, 4, 4, 4, 12, 4, 6, 1, "Tetrahedron", "%TETRAHEDRONS", s_TetrahedronPolygons, s_TetrahedronFaces,
     s_TetrahedronFaces, s_TetrahedronEdges},
    {8, 10, 4, 16, 24, 4, 6, 1, "Tetrahedron_10", "%TETRAHEDRONS_10", s_Tetrahedron_10Polygons, s_Tetrahedron_10Faces,
     s_TetrahedronFaces, s_TetrahedronEdges},
    {9, 8, 8, 6, 24, 6, 12, 1, "Hexahedron", "%HEXAHEDRONS", s_HexahedronPolygons, s_HexahedronFaces, s_HexahedronFaces,
     s_HexahedronEdges},
    {10, 16, 8, 20, 40, 6, 12, 1, "Hexahedron_16", "%HEXAHEDRONS_16", s_Hexahedron_16Polygons, s_Hexahedron_16Faces,
     s_HexahedronFaces, s_HexahedronEdges},
    {11, 20, 8, 36, 48, 6, 12, 1, "Hexahedron_20", "%HEXAHEDRONS_20", s_Hexahedron_20Polygons, s_Hexahedron_20Faces,
     s_HexahedronFaces, s_HexahedronEdges},
    {12, 6, 6, 5, 18, 5, 9, 1, "Pentahedron", "%PENTAHEDRONS", s_PentahedronPolygons, s_PentahedronFaces,
     s_PentahedronFaces, s_PentahedronEdges},
    {13, 15, 6, 26, 36, 5, 9, 1, "Pentahedron_15", "%PENTAHEDRONS_15", s_Pentahedron_15Polygons, s_Pentahedron_15Faces,
     s_PentahedronFaces, s_PentahedronEdges},
    {14, 8, 8, 6, 24, 6, 12, 1, "Brick", "%BRICK", s_HexahedronPolygons, s_HexahedronFaces, s_HexahedronFaces,
     s_HexahedronEdges},
    {15, 8, 8, 6, 24, 6, 12, 1, "Thick shell", "%THICKSHELL", s_HexahedronPolygons, s_HexahedronFaces,
     s_HexahedronFaces, s_HexahedronEdges},
    {16, 4, 4, 1, 4, 1, 4, 0, "Shell", "%SHELL", s_QuadPolygons, s_QuadFaces, s_QuadFaces, s_QuadEdges},
    {17, 4, 4, 1, 4, 1, 4, 0, "Rigid Shell", "%RIGIDSHELL", s_QuadPolygons, s_QuadFaces, s_QuadFaces, s_QuadEdges},
    {18, 1, 1, 1, 1, 0, 0, 0, "Point", "%POINTS", s_PointPolygons, nullptr, nullptr, nullptr},
    {19, 5, 5, 5, 16, 5, 8, 1, "Pyramid", "%PYRAMIDS", s_PyramidPolygons, s_PyramidFaces, s_PyramidFaces,
     s_PyramidEdges},
    {20, 13, 5, 22, 32, 5, 8, 1, "Pyramid_13", "%PYRAMIDS_13", s_Pyramid_13Polygons, s_Pyramid_13Faces, s_PyramidFaces,
     s_PyramidEdges},
    {21, 0, 0, 0, 0, 0, 0, 0, "Unknown", "%UNKNOWN", nullptr, nullptr, nullptr, nullptr},
    {22, 0, 0, 0, 0, 0, 0, 0, "NULL", "NULL", nullptr, nullptr, nullptr, nullptr},
};

// No range check is made on iType. A type without faces has iNumFaces 0, so every iFace returns 0
// before the null pFaces is read. An iFace past the last face also gives 0.
int VTGetElementFaceNumNodes(int iType, VTubyte iFace) {
    const VTElementTypeRecord& rec = VTElementTypeTable[iType];
    if (iFace >= rec.iNumFaces) return 0;
    return rec.pFaces[iFace][0];
}

// The result is the sum of the count bytes of all face rows. For example, Pentahedron gives 3 + 3
// + 4 + 4 + 4 = 18. Types without faces give 0.
int VTGetElementTotalFaceNodes(int iType) {
    const VTElementTypeRecord& rec = VTElementTypeTable[iType];
    int iTotal = 0;
    for (int f = 0; f < rec.iNumFaces; f++) iTotal += rec.pFaces[f][0];
    return iTotal;
}

// iFace == VT_NO_FACE selects all faces. Example: Hexahedron_20 face 2 gives six polygons with 18
// nodes in the full mode. In first-order mode it gives one polygon of 4 nodes, taken from the
// hexahedron corner face. An iFace past the last face gives 0 and 0 in first-order mode; in the
// full mode it simply matches no polygon row.
void VTGetElementSurfacePolygonCounts(int iType, VTubyte iFace, int* piNumPolygons, int* piNumNodes, bool bFirstOrder) {
    const VTElementTypeRecord& rec = VTElementTypeTable[iType];
    int iPolys = 0;
    int iNodes = 0;
    if (bFirstOrder) {
        // The single polygon of first-order mode: the corner face, or for
        // "all faces" the end-to-end segment of a Beam_3 or the first row.
        if (iFace != VT_NO_FACE) {
            if (iFace < rec.iNumFaces) {
                iPolys = 1;
                iNodes = rec.pCornerFaces[iFace][0];
            }
        } else if (iType == VT_ELEMENT_BEAM_3) {
            iPolys = 1;
            iNodes = 2;
        } else if (rec.iNumSurfacePolygons > 0) {
            iPolys = 1;
            iNodes = rec.pPolygons[0][1];
        }
    } else {
        for (int p = 0; p < rec.iNumSurfacePolygons; p++) {
            // Beam and point polygon rows carry VT_NO_FACE as their face. A specific face index
            // therefore never matches them, and only the "all faces" call counts them.
            if (iFace == VT_NO_FACE || rec.pPolygons[p][0] == iFace) {
                iPolys++;
                iNodes += rec.pPolygons[p][1];
            }
        }
    }
    // Either output pointer may be null; only the requested counts are written.
    if (piNumPolygons) *piNumPolygons = iPolys;
    if (piNumNodes) *piNumNodes = iNodes;
}

// The function fills pStarts with each face's offset into the concatenation of all face rows. For
// example, Pentahedron gives 0, 3, 6, 10, 14. It returns false, touching nothing, for types
// without faces.
bool VTGetElementFaceNodeStarts(int iType, VTIntArray* pStarts) {
    const VTElementTypeRecord& rec = VTElementTypeTable[iType];
    if (rec.iNumFaces < 1) return false;
    // When Alloc fails, the global allocation-failure flag is raised before returning false, and
    // pStarts is left unfilled.
    if (!pStarts->Alloc(rec.iNumFaces, -1, true)) {
        VTSetAllocFailed(true);
        return false;
    }
    int* piStarts = pStarts->GetData();
    int iStart = 0;
    for (int f = 0; f < rec.iNumFaces; f++) {
        piStarts[f] = iStart;
        iStart += rec.pFaces[f][0];
    }
    return true;
}

// iType is not range-checked here or in the keyword variant, so it must be a valid row index below
// VT_NUM_ELEMENT_TYPES.
VTString VTGetElementTypeName(int iType) { return VTString(VTElementTypeTable[iType].pszName); }

VTString VTGetElementTypeKeyword(int iType) { return VTString(VTElementTypeTable[iType].pszKeyword); }

// The match is exact and case-sensitive, so "Thick shell" must include its space. A null or
// unmatched name falls back to VT_ELEMENT_UNKNOWN.
int VTGetElementTypeFromName(const char* pszName) {
    if (pszName) {
        for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
            if (strcmp(pszName, VTElementTypeTable[t].pszName) == 0) return t;
        }
    }
    return VT_ELEMENT_UNKNOWN;
}

// Unlike the name search, a null or unmatched keyword falls back to VT_ELEMENT_NULL rather than
// VT_ELEMENT_UNKNOWN. Callers that switch between the two lookups must expect the different
// fallback.
int VTGetElementTypeFromKeyword(const char* pszKeyword) {
    if (pszKeyword) {
        for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
            if (strcmp(pszKeyword, VTElementTypeTable[t].pszKeyword) == 0) return t;
        }
    }
    return VT_ELEMENT_NULL;
}
