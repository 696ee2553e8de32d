// Faces of elements: the node lists of single faces, the offsets of face nodes
// in per-face-node arrays, the neighbour across every face of solid elements
// and the extraction of a part's visible surface as an indexed face set.
//
// The operations are members of VTDataFEMElements (declared with the class,
// defined in VTOElementFaces.cpp). Faces are numbered per element in the order
// of the type's face rows; a global face index counts the faces of all
// elements in element order.
#pragma once

#include "VTODataFEMElements.h"

// Whether two faces, given by their global node indices, are the same face:
// the same node count and every node of the first among those of the second
// (order and orientation do not matter). The neighbour search matches faces
// by their sorted node lists, which is the same for faces without repeated
// nodes; of two degenerate faces it takes those whose nodes repeat alike.
bool VTIsSameElementFace(const int* piNodesA, int iNumA, const int* piNodesB, int iNumB);

// Test and diagnostics support: how often a set has built its table of
// face-node offsets since the program started.
int VTTestGetFaceNodeOffsetBuilds();

// Test support: the neighbour search refers to faces through a
// face-to-element table, as it does for sets too large to pack an element
// and a face into one int.
void VTTestSetNeighbourFaceTable(bool on);
