// The element-type table: one constant record per element type code with its
// node counts, faces, edges and the polygons into which its surface is cut for
// drawing. Every piece of topology in the engine is read from this table.
#pragma once

#include "VTODefs.h"

class VTString;
class VTIntArray;
class VTPartIFS;

// Element type codes (index into VTElementTypeTable).
enum VTElementType {
    VT_ELEMENT_BEAM = 0,
    VT_ELEMENT_BEAM_3 = 1,
    VT_ELEMENT_TRIANGLE = 2,
    VT_ELEMENT_TRIANGLE_6 = 3,
    VT_ELEMENT_QUAD = 4,
    VT_ELEMENT_QUAD_8 = 5,
    VT_ELEMENT_QUAD_9 = 6,
    VT_ELEMENT_TETRAHEDRON = 7,
    VT_ELEMENT_TETRAHEDRON_10 = 8,
    VT_ELEMENT_HEXAHEDRON = 9,
    VT_ELEMENT_HEXAHEDRON_16 = 10,
    VT_ELEMENT_HEXAHEDRON_20 = 11,
    VT_ELEMENT_PENTAHEDRON = 12,
    VT_ELEMENT_PENTAHEDRON_15 = 13,
    VT_ELEMENT_BRICK = 14,
    VT_ELEMENT_THICK_SHELL = 15,
    VT_ELEMENT_SHELL = 16,
    VT_ELEMENT_RIGID_SHELL = 17,
    VT_ELEMENT_POINT = 18,
    VT_ELEMENT_PYRAMID = 19,
    VT_ELEMENT_PYRAMID_13 = 20,
    VT_ELEMENT_UNKNOWN = 21,
    // Also the mark of "no common type" in an element set.
    VT_ELEMENT_NULL = 22
};

const int VT_NUM_ELEMENT_TYPES = 23;

// Face byte of a surface polygon that belongs to no face (beams, points);
// as a face argument it means "all faces".
const VTubyte VT_NO_FACE = 255;

// Row layouts of the topology tables.
//   polygon row: [0] face (VT_NO_FACE for none), [1] vertex count n (1..8),
//                [2..9] local node indices, first n used, rest 0
//   face row:    [0] node count n (3..8), [1..8] local node indices along the
//                face boundary, first n used, rest 0
//   edge row:    the two local corner nodes
const int VT_ELEMENT_POLYGON_ROW = 10;
const int VT_ELEMENT_FACE_ROW = 9;

struct VTElementTypeRecord {
    int iType;                  // the code, equal to the record's index
    VTubyte iNumNodes;          // nodes of one element (its stretch of the connectivity)
    VTubyte iNumCornerNodes;    // nodes of the first-order shape
    VTubyte iNumSurfacePolygons;
    VTubyte iNumSurfaceNodes;   // polygon vertices, or face nodes for volume types
    VTubyte iNumFaces;
    VTubyte iNumEdges;
    VTubyte bVolume;            // 1 when the faces close a volume
    const char* pszName;        // the name used in VTFx archives
    const char* pszKeyword;     // the element keyword of VTF files
    const VTubyte (*pPolygons)[VT_ELEMENT_POLYGON_ROW];
    const VTubyte (*pFaces)[VT_ELEMENT_FACE_ROW];
    const VTubyte (*pCornerFaces)[VT_ELEMENT_FACE_ROW];
    const VTubyte (*pEdges)[2];
};

extern const VTElementTypeRecord VTElementTypeTable[VT_NUM_ELEMENT_TYPES];

// The operations below trust the type code (0..22): another value is a
// caller error. Face arguments are bytes, so -1 arrives as VT_NO_FACE.

// Node count of one face row; 0 when the type has no such face.
int VTGetElementFaceNumNodes(int iType, VTubyte iFace);

// Sum of the node counts of all face rows (0 for types without faces).
int VTGetElementTotalFaceNodes(int iType);

// Number of surface polygons and their total vertex count for one face
// (VT_NO_FACE: all polygon rows). With bFirstOrder, the one polygon that
// VTAddElementSurfacePolygons adds in first-order mode.
void VTGetElementSurfacePolygonCounts(int iType, VTubyte iFace, int* piNumPolygons, int* piNumNodes,
                                      bool bFirstOrder);

// Appends the surface polygons of one element to a face set; the local node
// indices are mapped through piElementNodes (the element's stretch of the
// connectivity). Defined with the face sets (VTOIFSGeometry.cpp).
bool VTAddElementSurfacePolygons(int iType, const int* piElementNodes, VTPartIFS* pPartIFS, int iElementIndex,
                                 VTubyte iFace, bool bFirstOrder);

// Offsets of every face's nodes in the concatenation of the face rows.
// False for a type without faces, or when the array cannot be sized.
bool VTGetElementFaceNodeStarts(int iType, VTIntArray* pStarts);

VTString VTGetElementTypeName(int iType);
VTString VTGetElementTypeKeyword(int iType);

// Case-sensitive lookup in code order; no match gives VT_ELEMENT_UNKNOWN
// for a name and VT_ELEMENT_NULL for a keyword.
int VTGetElementTypeFromName(const char* pszName);
int VTGetElementTypeFromKeyword(const char* pszKeyword);
