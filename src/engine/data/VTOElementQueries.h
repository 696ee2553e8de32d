// Geometric queries on single elements: centroids, boxes, positions at natural
// coordinates and the point-in-element test. The per-element operations are
// members of VTDataFEMElements (declared with the class, defined in
// VTOElementQueries.cpp); the free test below works on raw arrays so that the
// element search loops can call it without a detour.
#pragma once

#include "VTODataFEMElements.h"
#include "VTOVector.h"

// Whether the point lies in the element whose iNumNodes node indices
// (piNodes, into pCoordinates) form an element of the given type. Every face
// plane (through corners 0, 1, 2 of its corner-face row and, for four or more
// corners, also through 0, 2, 3, the nearer of the two counting) must have the
// point on its inner side; a point barely outside one face (by less than 1e-4
// of the spread of the face distances) still counts as inside, with *piFace
// naming that face. *piFace is -1 for a point clearly inside. False for two
// nodes or fewer, for a type without faces and for a code outside the table.
bool VTIsPointInElement(const VTVector& point, const VTVector* pCoordinates, const int* piNodes, int iNumNodes,
                        int iType, int* piFace);
