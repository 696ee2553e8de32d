// The item services of a drawable part: where its nodes, polygons and
// elements are and what they carry, picking with a ray, the element at a
// point, the index mappings the scene writers use and the highlight record.
// Indices come from keys that commands and files supply, so every one is
// checked against its array before it is used.
#include <cfloat>
#include <cmath>
#include <memory>

#include "VTOClipPlane.h"
#include "VTONumeric.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOElementExpansion.h"
#include "VTOElementTypeTable.h"
#include "VTOFrameSet.h"
#include "VTOGeometryMath.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOBBTree.h"
#include "VTOPart.h"
#include "VTOElementNodeTest.h"
#include "VTOFrameGenerator.h"
#include "VTOPartitionerPlanes.h"
#include "VTOPartResults.h"
#include "VTOPick.h"
#include "VTOSelectionManager.h"
#include "VTOSort.h"

namespace {

// Null counts as undefined, and so does any component above 2.99e38, which catches the FLT_MAX
// marker. Only large positive components are tested.
bool IsUndefinedVector(const VTVector* v) { return !v || v->x > 2.99e38f || v->y > 2.99e38f || v->z > 2.99e38f; }

// Lets callers chain through a missing node set without a separate null test.
const VTVectorArray* NodeArrayOf(const VTDisplayNodes* nodes) { return nodes ? nodes->GetNodeArray() : nullptr; }


}  // namespace

// ---------------------------------------------------------------------------
// Item queries

bool VTPart::GetItemPosition(int kind, const VTSelectItemKey& key, const VTVector* offset, VTVector* out) const {
    // Gets the world position of one item, picked by kind. Kind 1 is a node index into the current
    // node array, plus the offset if one is given. Kind 2 is a polygon centre. Kind 4 is an
    // element centroid. Kind 5 is the subIndex-th node of an element. Kind 9 is the offset itself
    // or the local box centre. All positions are built in local coordinates and get the part
    // matrix once at the end. Unknown kinds and bad indices return false and leave *out untouched.
    if (!out) return false;
    // An offset carrying the undefined marker is dropped, so it is never added to a node position
    // or taken as the kind 9 point.
    if (IsUndefinedVector(offset)) offset = nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const int index = key.itemIndex;
    VTVector position(0.0f, 0.0f, 0.0f);
    switch (kind) {
        case 1:
            if (!coords || !VTIsValidIndex(index, coords->GetNumItems())) return false;
            position = (*coords)[index];
            if (offset) position += *offset;
            break;
        case 2: {
            if (!coords || !m_pPartIFS || !VTIsValidIndex(index, m_pPartIFS->GetNumPolygons())) return false;
            GetPolygonCenter(&position, index, true);
            break;
        }
        case 4:
            // The matrix flag is false because the part matrix is applied once below for every
            // kind; applying it here too would transform the centroid twice.
            if (!GetElementCentroid(index, position, &position, false)) return false;
            break;
        case 5: {
            if (!coords || !elements || !VTIsValidIndex(index, elements->GetNumElements())) return false;
            if (key.subIndex >= elements->GetNumElementNodes(index)) return false;
            // The connectivity is checked against the current node array before the lookup,
            // because an element may name a node the array does not hold.
            const int node = elements->GetElementNodes(index)[key.subIndex];
            if (!VTIsValidIndex(node, coords->GetNumItems())) return false;
            position = (*coords)[node];
            break;
        }
        // With no offset and no surface the position stays at the origin. If the bounding box
        // query fails it also stays at the origin, yet the call still succeeds.
        case 9:
            if (offset) {
                position = *offset;
            } else if (m_pPartIFS) {
                VTBoundingBox box;
                if (GetLocalBoundingBox(&box, 0, true)) position = box.GetCenter();
            }
            break;
        default:
            return false;
    }
    VTMatrix4 matrix;
    // Without a matrix the local position is returned as it is.
    if (GetTransformationMatrix(&matrix)) position.Transform(matrix);
    *out = position;
    return true;
}

// The context is not used. The given point becomes the offset, so for kind 1 it shifts the node
// and for kind 9 it is the point itself.
bool VTPart::GetItemPoint(int kind, const VTSelectItemKey& key, void* context, const VTVector* point,
                          VTVector* out) const {
    (void)context;
    VTVector position;
    if (!out || !GetItemPosition(kind, key, point, &position)) return false;
    *out = position;
    return true;
}

// Maps a world point into the part's local frame, and only for kind 9. *out is preset to the
// FLT_MAX marker so that a failed call leaves a value IsUndefinedVector recognises.
bool VTPart::GetItemLocalPoint(int kind, const VTSelectItemKey& key, const VTVector& point, VTVector* out) const {
    if (!out) return false;
    *out = VTVector(FLT_MAX, FLT_MAX, FLT_MAX);
    VTVector position;
    // For kind 9 the position call cannot fail once out is set, so the kind test is what decides.
    // The position itself is not used.
    if (!GetItemPosition(kind, key, nullptr, &position) || kind != 9) return false;
    VTVector local = point;
    VTMatrix4 matrix;
    VTMatrix4 inverse;
    // If there is no matrix, or it cannot be inverted, the point is returned unchanged.
    if (GetTransformationMatrix(&matrix) && matrix.Invert(inverse)) local.Transform(inverse);
    *out = local;
    return true;
}

// Reads the current scalar result at a node (kind 1), an element (kind 4) or an element node (kind
// 5). *value is preset to FLT_MAX so any early return leaves the undefined marker. *interpolated
// is set to 1 when the data reported the value as averaged.
bool VTPart::GetItemScalarValue(int kind, const VTSelectItemKey& key, float* value, VTubyte* interpolated) const {
    if (value) *value = FLT_MAX;
    const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(m_pScalarResult);
    if (!value || !data) return false;
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    bool averaged = false;
    const int index = key.itemIndex;
    switch (kind) {
        case 1:
            if (index < 0) return false;
            *value = data->GetValue(index, &averaged);
            break;
        case 4:
            if (!elements || !VTIsValidIndex(index, elements->GetNumElements())) return false;
            *value = data->GetElementValue(index, *elements, &averaged);
            break;
        case 5:
            if (!elements || !VTIsValidIndex(index, elements->GetNumElements())) return false;
            if (key.subIndex >= elements->GetNumElementNodes(index)) return false;
            *value = data->GetElementNodeValue(index, key.subIndex, *elements, &averaged);
            break;
        default:
            return false;
    }
    if (interpolated) *interpolated = averaged ? 1 : 0;
    // The value is written even when it is the undefined marker, but the call then reports false.
    return !(*value > 2.99e38f);
}

// ---------------------------------------------------------------------------
// Node, polygon and element queries

bool VTPart::GetNodeCoordinate(VTVector* out, int node, bool displayed) const {
    // Starts from the undeformed display nodes. The displaced array is used only when
    // displacements are switched on in the attributes and that array holds the node.
    const VTVectorArray* undeformed = NodeArrayOf(m_pDisplayNodes);
    if (!out || !undeformed || !VTIsValidIndex(node, undeformed->GetNumItems())) return false;
    VTVector result = (*undeformed)[node];
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    const VTVectorArray* moved = m_pDisplacements ? NodeArrayOf(m_pDisplacements->GetDisplayNodes()) : nullptr;
    if (attributes && attributes->GetDisplacements() && moved && VTIsValidIndex(node, moved->GetNumItems())) {
        const VTVector d = (*moved)[node];
        const VTDataPartDisplacements* data = m_pDisplacements->GetDataDisplacements();
        const float s = data ? data->GetScaleFactor() : 1.0f;
        // The displaced array holds u + s*d, where s is the scale factor. A displayed request
        // takes that value directly. Otherwise the scaling is undone: u=0, stored 5, s=10 gives 0
        // + (5-0)/10 = 0.5. When s is within a relative 1e-5 of 1 the stored value is already
        // true. When s is near zero the division is avoided and the stored value is used.
        if (displayed || std::fabs(s - 1.0f) <= 1e-5f * std::fmax(1.0f, std::fabs(s)) || std::fabs(s) < 1e-30f) {
            result = d;
        } else {
            result = result + (d - result) / s;
        }
    }
    *out = result;
    return true;
}

// Node IDs come from the current nodes first, then from the display nodes. If neither ID array
// covers the node, an in-range index gives index+1 when indexFallback is set (node 0 gives ID 1).
// Otherwise the result is -1.
int VTPart::GetNodeID(int node, bool indexFallback) const {
    const VTDisplayNodes* current = GetCurrentNodes(nullptr);
    const VTIntArray* ids = current && current->GetNodes() ? current->GetNodes()->GetNodeIDs() : nullptr;
    if (!ids && m_pDisplayNodes && m_pDisplayNodes->GetNodes()) ids = m_pDisplayNodes->GetNodes()->GetNodeIDs();
    if (ids && VTIsValidIndex(node, ids->GetNumItems())) return (*ids)[node];
    if (node < 0 || node >= GetNumNodes()) return -1;
    return indexFallback ? node + 1 : -1;
}

// Same rule as for nodes. An element outside the element array always gives -1, even with
// indexFallback, while a missing ID array gives element+1 when indexFallback is set.
int VTPart::GetElementID(int element, bool indexFallback) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    if (!elements || !VTIsValidIndex(element, elements->GetNumElements())) return -1;
    const VTIntArray* ids = elements->GetElementIDs();
    if (ids && VTIsValidIndex(element, ids->GetNumItems())) return (*ids)[element];
    return indexFallback ? element + 1 : -1;
}

// Returns -1 for an out-of-range polygon or a missing surface, so callers can run the result
// straight through an index check.
int VTPart::GetPolygonElement(int polygon) const {
    if (!m_pPartIFS || !VTIsValidIndex(polygon, m_pPartIFS->GetNumPolygons())) return -1;
    return m_pPartIFS->GetPolygonElement(polygon);
}

// Turns corner j of a polygon into a global element-node slot. The slot is the element's node
// start plus the place of the corner's node in the element's node list, as VTFindNth finds it. For
// example, with a start of 40 and the node found at place 2, the result is 42. The result is -1
// when the node is not in the element.
int VTPart::GetElementNodeOfPolygonNode(int polygon, int j) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const int element = GetPolygonElement(polygon);
    if (!elements || !VTIsValidIndex(element, elements->GetNumElements())) return -1;
    // m_pPartIFS is known to be non-null here, because GetPolygonElement only gives a valid
    // element when the surface exists.
    if (!VTIsValidIndex(j, m_pPartIFS->GetPolygonNumNodes(polygon))) return -1;
    const int node = m_pPartIFS->GetPolygon(polygon)[j];
    const int position = VTFindNth(elements->GetElementNodes(element), elements->GetNumElementNodes(element), node, 1);
    return position < 0 ? -1 : elements->GetElementNodeStart(element) + position;
}

// Scans every polygon, so the cost grows with the surface size. The output is cleared first, so
// every early return hands back an empty array. If an Add fails, the scan stops and the polygons
// gathered so far are kept.
int VTPart::GetElementPolygons(int element, VTIntArray* polygons) const {
    if (!polygons) return 0;
    polygons->Free();
    if (!m_pPartIFS || !m_pPartIFS->GetPolygonElementArray() || element < 0) return 0;
    const int n = m_pPartIFS->GetNumPolygons();
    for (int p = 0; p < n; ++p)
        if (m_pPartIFS->GetPolygonElement(p) == element && !polygons->Add(p)) break;
    return polygons->GetNumItems();
}

// Moves each point toward the element centroid by factor. 0 leaves the point alone, 1 puts it on
// the centroid, and a point at 0 with centroid 10 and factor 0.25 ends at 2.5.
bool VTPart::ShrinkToElementCentroid(int element, VTVector* points, int count, float factor) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!elements || !coords || !points || !VTIsValidIndex(element, elements->GetNumElements())) return false;
    VTVector c;
    elements->GetElementCentroid(element, *coords, &c);
    for (int i = 0; i < count; ++i) points[i] = points[i] + (c - points[i]) * factor;
    return true;
}

// Finds the face of the element whose centroid is nearest the point. *face is preset to 255, which
// means no face, and the return value says whether a face was found. If filterNode is given, only
// faces containing that node take part.
bool VTPart::FindNearestElementFace(int element, const VTVector& point, VTubyte* face, const int* filterNode) const {
    if (face) *face = 255;
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!face || !elements || !coords || !m_pPartIFS || !VTIsValidIndex(element, elements->GetNumElements())) return false;
    const VTubyte* elementFlags = m_pPartIFS->GetElementFlags();
    const int numFlags = m_pPartIFS->GetNumElementFlags();
    const int numFaces = elements->GetNumElementFaces(element);
    float best = 1e30f;
    VTIntArray faceNodes;
    // Faces stop at 254, so no real face index can equal the 255 marker.
    for (int f = 0; f < numFaces && f < 255; ++f) {
        int neighbour = -1;
        // A face that has a neighbouring element counts only when that neighbour's element flag
        // has bit 1 set. A face with no neighbour always counts.
        if (elements->GetNeighbour(element, f, &neighbour) && neighbour >= 0) {
            if (!elementFlags || !VTIsValidIndex(neighbour, numFlags) || !(elementFlags[neighbour] & 1)) continue;
        }
        if (filterNode) {
            if (!elements->GetElementSurface(element, static_cast<VTubyte>(f), &faceNodes)) continue;
            if (faceNodes.Find(*filterNode) < 0) continue;
        }
        VTVector centre;
        // A centroid count below 1 means the face gave no centroid, so it cannot be measured.
        if (elements->GetElementSurfaceCentroid(element, static_cast<VTubyte>(f), *coords, &centre, nullptr) < 1)
            continue;
        const float distance = (centre - point).GetLength();
        if (distance < best) {
            best = distance;
            *face = static_cast<VTubyte>(f);
        }
    }
    return *face != 255;
}

// After a successful face search, the elements and the current node array are known to exist. The
// transform uses m_pMatrix directly, not GetTransformationMatrix.
bool VTPart::GetNearestElementFaceCenter(int element, const VTVector& point, VTVector* out, bool transform) const {
    VTubyte face = 255;
    if (!out || !FindNearestElementFace(element, point, &face, nullptr)) return false;
    VTVector centre;
    m_pDataPart->GetElements()->GetElementSurfaceCentroid(element, face, *GetCurrentNodeArray(), &centre, nullptr);
    if (transform && m_pMatrix) centre.Transform(*m_pMatrix);
    *out = centre;
    return true;
}

// Places a marker a quarter of the way from an element's node toward a target. For beam types the
// target is the element centroid. For other types it is the centroid of the face nearest the eye
// that contains the node. For example, node (0,0,0) and target (4,0,0) give (1,0,0). An undefined
// target leaves the marker on the node.
bool VTPart::GetElementNodeMarkerPosition(int element, int localNode, const VTVector& eye, VTVector* out) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!out || !elements || !coords || !VTIsValidIndex(element, elements->GetNumElements())) return false;
    if (!VTIsValidIndex(localNode, elements->GetNumElementNodes(element))) return false;
    const int node = elements->GetElementNodes(element)[localNode];
    if (!VTIsValidIndex(node, coords->GetNumItems())) return false;
    VTVector target;
    const int type = elements->GetElementType(element);
    if (type == VT_ELEMENT_BEAM || type == VT_ELEMENT_BEAM_3) {
        elements->GetElementCentroid(element, *coords, &target);
    } else {
        VTubyte face = 255;
        // The eye is the reference point and the node is the filter, so the marker lies on a face
        // through the node that is nearest the viewer. If no such face exists the call fails.
        if (!FindNearestElementFace(element, eye, &face, &node)) return false;
        elements->GetElementSurfaceCentroid(element, face, *coords, &target, nullptr);
    }
    const VTVector n = (*coords)[node];
    *out = target.IsUndefined() ? n : n + (target - n) * 0.25f;
    return true;
}

// The position argument is ignored. All of the element's node indices must fall inside the current
// array before the centroid is taken.
bool VTPart::GetElementCentroid(int element, const VTVector&, VTVector* out, bool applyMatrix) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!out || !elements || !coords || !VTIsValidIndex(element, elements->GetNumElements())) return false;
    if (!elements->ElementNodesIn(element, coords->GetNumItems())) return false;
    VTVector centroid;
    elements->GetElementCentroid(element, *coords, &centroid);
    VTMatrix4 matrix;
    if (applyMatrix && GetTransformationMatrix(&matrix)) centroid.Transform(matrix);
    *out = centroid;
    return true;
}

// Asks GetNodeCoordinate for the non-displayed form, so displacement scaling is removed before the
// part matrix is applied.
bool VTPart::GetTrueNodePosition(int node, VTVector* out) const {
    VTVector position;
    if (!out || !GetNodeCoordinate(&position, node, false)) return false;
    VTMatrix4 matrix;
    if (GetTransformationMatrix(&matrix)) position.Transform(matrix);
    *out = position;
    return true;
}

// ---------------------------------------------------------------------------
// Picking

bool VTPart::Pick(const VTPickRay& ray, VTPickResult* result) const {
    if (!result) return false;
    // The result is cleared first, so every failure below leaves it empty.
    result->Clear();
    const VTDisplayNodes* current = GetCurrentNodes(nullptr);
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    if (!current || !current->GetNodeArray() || !m_pDisplayNodes || !m_pPartIFS) return false;
    if (!attributes || !attributes->GetVisible()) return false;

    VTPickSpec pickSpec;
    pickSpec.origin = ray.origin;
    pickSpec.direction = ray.direction;
    // The clip planes are stored in model coordinates: their limits are
    // parameters along the model ray, which an affine map leaves unchanged
    // as long as the direction is mapped without renormalising.
    if (const VTFrameSet* frameSet = GetFrameSet()) {
        if (const VTClipPlaneManager* clips = frameSet->GetClipPlaneManager())
            clips->GetClipDistances(ray, &pickSpec.fMaxDistance, &pickSpec.fMinDistance);
    }
    VTMatrix4 matrix;
    VTMatrix4 inverse;
    // The ray is moved into local coordinates only when the matrix exists and can be inverted. The
    // same matrix maps hit coordinates back to world coordinates at the end.
    const bool transformed = GetTransformationMatrix(&matrix) && matrix.Invert(inverse);
    if (transformed) {
        pickSpec.origin.Transform(inverse);
        pickSpec.direction.TransformDirection(inverse);
    }

    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    // Expanded beams are picked when elements exist, carry an expansion manager, and the part
    // attributes ask for expansion.
    const bool expanded = elements && elements->GetNumElements() > 0 && elements->GetElementExpansion() &&
                          attributes->GetExpandElements();
    VTBoundingBox box;
    const bool haveBox = GetLocalBoundingBox(&box, 0, true) && box.IsValid();
    const float diagonal = haveBox ? box.GetDiagonalLength() : 0.0f;
    // The pick tolerance scales with the part size. A diagonal of 200 and a ray tolerance of 0.01
    // give 2 model units for point radius, line tolerance and box growth.
    const float tolerance = diagonal * ray.tolerance;
    // The box test is skipped for expanded beams, which are hit within their extent around the
    // beam line, and when there is no box. Otherwise a ray missing the grown box rejects the part
    // before any polygon is tested.
    if (!expanded && diagonal != 0.0f) {
        VTBoundingBox grown = box;
        grown.Inflate(tolerance);
        if (!grown.IntersectRay(pickSpec.origin, pickSpec.direction)) return false;
    }
    pickSpec.fPointRadius = tolerance;
    pickSpec.fLineTolerance = tolerance;
    pickSpec.mask = static_cast<VTubyte>(0xff & ~FLAG_HIGHLIGHT);

    // The surface is picked against the current nodes, so deformed positions are what get hit.
    bool hit = m_pPartIFS->Pick(pickSpec, current, m_polygonFlags.GetData(), *result);
    if (expanded) {
        VTPickRay local = ray;
        local.origin = pickSpec.origin;
        local.direction = pickSpec.direction;
        VTPickResult beams;
        // The beam pass gets the ray already moved into local coordinates. Its hits are merged
        // with the surface hits, and MergeNearest decides which of them are kept.
        if (PickExpandedBeams(local, &beams)) {
            result->MergeNearest(beams);
            hit = true;
        }
    }
    if (!hit || result->GetNumItems() == 0) return false;

    // The part ID comes from the data part when there is one, and from the stored part reference
    // otherwise.
    result->SetPart(m_iIndex, m_pDataPart ? m_pDataPart->GetID() : m_partRef.partID);
    const VTIntArray* displayIDs =
        m_pDisplayNodes->GetNodes() ? m_pDisplayNodes->GetNodes()->GetNodeIDs() : nullptr;
    for (int k = 0; k < result->GetNumItems(); ++k) {
        VTPickItem* item = result->GetItem(k);
        item->SetGeometryID(m_partRef.geometryID);
        item->SetFEMModelID(m_partRef.modelID);
        item->SetPartType(m_iKind);
        const int element = item->GetElementIndex();
        const int node = item->GetNodeIndex();
        if (elements && VTIsValidIndex(element, elements->GetNumElements())) {
            item->SetElement(element, GetElementID(element, false));
            // Element-node, face and face-node details are filled in only for parts of kind 0 with
            // a node hit. The face comes from the picked polygon, and 255 means it has no element
            // face.
            if (m_iKind == 0 && node >= 0) {
                const int local =
                    VTFindNth(elements->GetElementNodes(element), elements->GetNumElementNodes(element), node, 1);
                if (local >= 0) item->SetElementNode(static_cast<VTubyte>(local));
                const int polygon = item->GetPolygon();
                if (VTIsValidIndex(polygon, m_pPartIFS->GetNumPolygons())) {
                    const VTubyte face = m_pPartIFS->GetPolygonElementFace(polygon);
                    item->SetElementFace(face);
                    VTIntArray faceNodes;
                    if (face != 255 && elements->GetElementSurface(element, face, &faceNodes)) {
                        const int position = faceNodes.Find(node);
                        if (position >= 0) item->SetElementFaceNode(static_cast<VTubyte>(position));
                    }
                }
            }
        }
        // The node ID is taken from the display nodes only when the pick did not set one already.
        if (m_iKind == 0 && node >= 0 && item->GetNodeID() < 0)
            item->SetNode(node, displayIDs && VTIsValidIndex(node, displayIDs->GetNumItems()) ? (*displayIDs)[node] : -1);
        // Hit coordinates go back to world space. Undefined ones stay as the marker.
        if (transformed) {
            VTVector point = item->GetCoordinate();
            if (!point.IsUndefined()) {
                point.Transform(matrix);
                item->SetCoordinate(point);
            }
        }
    }
    return true;
}

// Tests each two-node polygon as an expanded beam. The polygon's flag must have none of bits 1, 4
// and 8 (mask 13), and its element must have an enabled expansion. The ray must pass within the
// expansion extent of the segment. elements is known to be non-null here because the expansion
// manager comes from it.
bool VTPart::PickExpandedBeams(const VTPickRay& ray, VTPickResult* result) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTElementExpansionManager* expansions = elements ? elements->GetElementExpansion() : nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!result || !expansions || !coords || !m_pPartIFS) return false;
    const VTDisplayNodes* current = GetCurrentNodes(nullptr);
    const VTIntArray* nodeIDs = current && current->GetNodes() ? current->GetNodes()->GetNodeIDs() : nullptr;
    const int numNodes = coords->GetNumItems();
    float best = 1e30f;
    bool added = false;
    for (int p = 0; p < m_pPartIFS->GetNumPolygons(); ++p) {
        if (m_pPartIFS->GetPolygonNumNodes(p) != 2 || (GetPolygonFlag(p) & 13)) continue;
        const int element = m_pPartIFS->GetPolygonElement(p);
        if (!VTIsValidIndex(element, elements->GetNumElements())) continue;
        const VTElementExpansion* expansion = expansions->GetByID(element);
        if (!expansion || expansion->GetDisabled()) continue;
        const int* nodes = m_pPartIFS->GetPolygon(p);
        if (!VTIsValidIndex(nodes[0], numNodes) || !VTIsValidIndex(nodes[1], numNodes)) continue;
        const VTVector& a = (*coords)[nodes[0]];
        const VTVector& b = (*coords)[nodes[1]];
        VTVector hit;
        float t = 0.0f;
        if (!VTRayHitsLineSegment(a, b, expansion->GetExtent(), ray.origin, ray.direction, 0.0f, &hit, &t)) continue;
        // best holds the nearest t so far, so farther hits are skipped, though a hit at equal
        // distance is still offered to AddIfNearest.
        if (t > best) continue;
        VTPickItem item;
        item.SetPolygon(p);
        // The item records whichever endpoint is nearer the hit. A tie picks the first endpoint,
        // and slot is that corner's index in the connect array.
        const bool first = (hit - a).GetLength() <= (hit - b).GetLength();
        const int slot = m_pPartIFS->GetPolygonStart(p) + (first ? 0 : 1);
        const int node = nodes[first ? 0 : 1];
        item.SetPolygonEdge(slot);
        item.SetElement(element, -1);
        item.SetNode(node, nodeIDs && VTIsValidIndex(node, nodeIDs->GetNumItems()) ? (*nodeIDs)[node] : -1);
        item.SetCoordinate(hit);
        item.SetDistance(t);
        result->AddIfNearest(item);
        best = t;
        added = true;
    }
    return added;
}

// Finds the element containing a point given in world coordinates, after moving the point into
// local coordinates. The search tree path ignores the tolerance and leaves the distance at 0. The
// linear search reports both face and distance.
bool VTPart::FindElementAtPoint(const VTVector& point, int* element, VTubyte* face, float tolerance,
                                float* distance, bool useTree) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!element || !elements || elements->GetNumElements() < 1 || !coords || coords->GetNumItems() < 1)
        return false;
    VTVector local = point;
    VTMatrix4 matrix;
    VTMatrix4 inverse;
    if (GetTransformationMatrix(&matrix) && matrix.Invert(inverse)) local.Transform(inverse);
    int foundFace = 255;
    float foundDistance = 0.0f;
    if (useTree && m_pDataPart->GetSearchTree()) {
        if (!m_pDataPart->GetSearchTree()->FindElementContainingPoint(local, element)) return false;
        // The tree only names the element, so the point-in-element test is run just to fill in the
        // face. Its result does not change the outcome.
        elements->IsPointInElement(*element, local, *coords, &foundFace);
    } else if (!elements->FindElementContainingPoint(local, *coords, element, &foundFace, tolerance,
                                                     &foundDistance)) {
        return false;
    }
    // A face outside 0..255 is reported as 255, the no-face marker.
    if (face) *face = static_cast<VTubyte>(foundFace < 0 || foundFace > 255 ? 255 : foundFace);
    if (distance) *distance = foundDistance;
    return true;
}

namespace {

// Hands an element's (or one face's) nodes to the region as a polygon.
class RegionNodeTest : public VTElementNodeTest {
public:
    // Holds only a reference, so the region must outlive the test object.
    explicit RegionNodeTest(const VTPartitioner& region) : m_region(region) {}
    bool TestNodes(const VTVectorArray& coordinates, const int* nodes, int numNodes) override {
        return m_region.TestPolygon(coordinates, nodes, numNodes);
    }

private:
    const VTPartitioner& m_region;
};

}  // namespace

// Adds to the collector the elements whose nodes the region accepts, filtered by the element flags
// and the frame generator's set filter. A part with no elements or no coordinates succeeds without
// collecting anything.
bool VTPart::CollectItemsInRegion(const VTPartitioner& region, VTDataSet* collector, bool withSetFilter) const {
    if (!m_pDataPart || !collector) return false;
    const VTDataFEMElements* elements = m_pDataPart->GetElements();
    const VTNodes* nodes = m_pDataPart->GetNodes();
    if (!elements || elements->GetNumElements() < 1 || !nodes || !nodes->GetCoordinates()) return true;

    // The flags are used only when there is one for every element.
    const VTubyte* flags = nullptr;
    // The flags are passed only when there is one for every element; otherwise null is passed.
    if (m_pPartIFS && m_pPartIFS->GetNumElementFlags() >= elements->GetNumElements())
        flags = m_pPartIFS->GetElementFlags();
    VTubyte mask = 0;
    VTubyte value = 0;
    const VTFrameSet* frameSet = GetFrameSet();
    const VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    // The filter stays at mask 0 and value 0 unless the caller asks for it and a frame generator
    // exists.
    if (withSetFilter && generator) {
        mask = generator->GetSetFilterMask();
        value = generator->GetSetFilterValue();
    }
    // Without flags every element counts as unflagged, as when the
    // generator made the surface: a filter that wants a flag shows nothing.
    if (!flags && (value & mask) != 0) return true;

    VTMatrix4 matrix;
    VTMatrix4 inverse;
    // Without a usable matrix, the caller's region is tested as it is. Otherwise a clone is moved
    // into local coordinates, so the caller's region is never changed.
    if (!GetTransformationMatrix(&matrix) || !matrix.Invert(inverse)) {
        RegionNodeTest test(region);
        return m_pDataPart->SelectElements(&test, collector, flags, mask, value);
    }
    std::unique_ptr<VTPartitioner> local(region.Clone());
    if (!local) return VTAllocError("VTPart::CollectItemsInRegion()", "VTOPartItems", __LINE__);
    local->Transform(inverse);
    RegionNodeTest test(*local);
    return m_pDataPart->SelectElements(&test, collector, flags, mask, value);
}

// ---------------------------------------------------------------------------
// Index mappings

VTubyte VTPart::HiddenMask(bool includeHidden) const {
    // Bits 1, 4 and 8 (13) always hide a polygon from the listings. When fringe colours are drawn,
    // bit 2 also hides it (15). includeHidden turns the mask off entirely.
    if (includeHidden) return 0;
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    return (attributes && attributes->GetDrawFringeColors()) ? 15 : 13;
}

// The listed polygons in surface order or, by size, the polygons that are
// neither triangles nor quadrilaterals, then the triangles, then the quads.
bool VTPart::ListedPolygons(VTIntArray* out, bool bySize, bool includeHidden) const {
    // With bySize, polygons of sizes [4,3,5,3] are listed as 2, then 1 and 3, then 0. Each pass
    // rescans every polygon for its group.
    const VTubyte mask = HiddenMask(includeHidden);
    const int n = m_pPartIFS->GetNumPolygons();
    out->Free();
    // Room for every polygon is reserved up front. If that reservation fails, the call returns
    // false.
    if (n > 0 && !out->Alloc(n)) return false;
    for (int pass = 0; pass < (bySize ? 3 : 1); ++pass) {
        for (int p = 0; p < n; ++p) {
            if (GetPolygonFlag(p) & mask) continue;
            if (bySize) {
                const int size = m_pPartIFS->GetPolygonNumNodes(p);
                const int group = size == 3 ? 1 : (size == 4 ? 2 : 0);
                if (group != pass) continue;
            }
            out->Add(p);
        }
    }
    return true;
}

// Fills out with one entry per node: 1 for a node used by a shown polygon, -1 otherwise. The early
// returns succeed but leave out untouched. slot walks the connect array in polygon order, assuming
// each polygon's corners follow the previous polygon's.
bool VTPart::GetUsedNodes(VTIntArray* out, bool outlineOnly, bool includeHidden) const {
    if (!out || !m_pPartIFS || !m_pDisplayNodes || GetNumNodes() < 1 || m_pPartIFS->GetNumPolygons() < 1)
        return true;
    const int numNodes = GetNumNodes();
    if (!out->Alloc(numNodes, -1, true)) return VTAllocError("VTPart::GetUsedNodes()", "VTOPartItems", __LINE__);
    out->SetAll(-1);
    const VTubyte mask = HiddenMask(includeHidden);
    const VTubyte* edgeTypes = m_pPartIFS->GetEdgeTypes();
    const int* connects = m_pPartIFS->GetConnects().GetData();
    const int numConnects = m_pPartIFS->GetNumConnects();
    auto mark = [&](int node) {
        if (VTIsValidIndex(node, numNodes)) (*out)[node] = 1;
    };
    int slot = 0;
    for (int p = 0; p < m_pPartIFS->GetNumPolygons(); ++p) {
        const int size = m_pPartIFS->GetPolygonNumNodes(p);
        const int start = slot;
        slot += size;
        // A polygon whose corners would run past the connect array is skipped. slot still
        // advances, so later polygons keep their offsets.
        if (size < 1 || start + size > numConnects || (GetPolygonFlag(p) & mask)) continue;
        if (!outlineOnly) {
            for (int k = 0; k < size; ++k) mark(connects[start + k]);
        } else if (edgeTypes) {
            if (size == 1) {
                if (edgeTypes[start] & 2) mark(connects[start]);
            } else {
                for (int k = 0; k < size; ++k) {
                    if (!(edgeTypes[start + k] & 2)) continue;
                    mark(connects[start + k]);
                    mark(connects[start + (k + 1) % size]);
                }
            }
        }
    }
    return true;
}

bool VTPart::GetPolygonToElementMapping(VTIntArray* out, bool bySize, bool includeHidden) const {
    if (!out || !m_pPartIFS || m_pPartIFS->GetNumPolygons() < 1) return true;
    VTIntArray listed;
    out->Free();
    if (!ListedPolygons(&listed, bySize, includeHidden) || !out->Alloc(m_pPartIFS->GetNumPolygons()))
        return VTAllocError("VTPart::GetPolygonToElementMapping()", "VTOPartItems", __LINE__);
    // Entry i holds the element of the i-th listed polygon, in the same order ListedPolygons
    // gives.
    for (int i = 0; i < listed.GetNumItems(); ++i) out->Add(m_pPartIFS->GetPolygonElement(listed[i]));
    return true;
}

bool VTPart::GetPolygonToElementSurfaceMapping(VTIntArray* out, bool includeHidden) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    if (!out || !m_pPartIFS || m_pPartIFS->GetNumPolygons() < 1 || !elements || elements->GetNumElements() < 1)
        return true;
    VTIntArray listed;
    out->Free();
    if (!ListedPolygons(&listed, false, includeHidden) || !out->Alloc(listed.GetNumItems()))
        return VTAllocError("VTPart::GetPolygonToElementSurfaceMapping()", "VTOPartItems", __LINE__);
    for (int i = 0; i < listed.GetNumItems(); ++i) {
        const int element = m_pPartIFS->GetPolygonElement(listed[i]);
        const VTubyte face = m_pPartIFS->GetPolygonElementFace(listed[i]);
        // Each listed polygon maps to a global face index, which is the element's first face index
        // plus the face. It maps to -1 when the element is invalid or the polygon has no face.
        out->Add(VTIsValidIndex(element, elements->GetNumElements()) && face != 255
                     ? elements->GetElementFaceStartIndex(element) + face
                     : -1);
    }
    return true;
}

bool VTPart::GetPolygonNodeToElementNodeMapping(VTIntArray* out, bool bySize, bool includeHidden) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    if (!out || !m_pPartIFS || m_pPartIFS->GetNumPolygons() < 1 || !elements || elements->GetNumElements() < 1)
        return true;
    VTIntArray listed;
    out->Free();
    if (!ListedPolygons(&listed, bySize, includeHidden) || !out->Alloc(m_pPartIFS->GetNumConnects()))
        return VTAllocError("VTPart::GetPolygonNodeToElementNodeMapping()", "VTOPartItems", __LINE__);
    for (int i = 0; i < listed.GetNumItems(); ++i) {
        const int size = m_pPartIFS->GetPolygonNumNodes(listed[i]);
        // Gives one entry per corner of each listed polygon, in listed order, holding the
        // element-node slot or -1.
        for (int j = 0; j < size; ++j) out->Add(GetElementNodeOfPolygonNode(listed[i], j));
    }
    return true;
}

bool VTPart::GetPolygonNodeToPartNodeMapping(VTIntArray* out, bool outlineOnly, bool includeHidden) const {
    if (!out || !m_pPartIFS || GetNumNodes() < 1) return true;
    VTIntArray used;
    if (!GetUsedNodes(&used, outlineOnly, includeHidden))
        return VTAllocError("VTPart::GetPolygonNodeToPartNodeMapping()", "VTOPartItems", __LINE__);
    out->Free();
    // Collects the used node indices in ascending order. This is the inverse of the numbering
    // GetPartNodeToPolygonNodeMapping builds when both use the same outline setting and hidden
    // polygons are excluded.
    for (int i = 0; i < used.GetNumItems(); ++i)
        if (used[i] >= 0 && !out->Add(i))
            return VTAllocError("VTPart::GetPolygonNodeToPartNodeMapping()", "VTOPartItems", __LINE__);
    return true;
}

bool VTPart::GetPartNodeToPolygonNodeMapping(VTIntArray* out, bool outlineOnly) const {
    if (!out || !m_pPartIFS || GetNumNodes() < 1) return true;
    if (!GetUsedNodes(out, outlineOnly, false)) return false;
    int next = 0;
    // Renumbers the used nodes densely in node order. Used flags [1,-1,1,1] become [0,-1,1,2].
    for (int i = 0; i < out->GetNumItems(); ++i)
        if ((*out)[i] >= 0) (*out)[i] = next++;
    return true;
}

// ---------------------------------------------------------------------------
// Highlight

bool VTPart::EnsureHighlight(const char* function) {
    // The highlight record is created on first use. An allocation failure returns VTAllocError's
    // result.
    if (m_pHighlight) return true;
    m_pHighlight = VTNew<HighlightRecord>();
    if (!m_pHighlight) return VTAllocError(function, "VTOPartItems", __LINE__);
    return true;
}

// Adds items of one kind to the highlight record and returns how many were new. Out-of-range items
// and items already present are skipped. Kind 3 items are connect indices, and their polygons are
// stored in a parallel array. Kind 5 items pair with the local node at the same index of second.
int VTPart::AddHighlightItems(int kind, const VTIntArray& items, const VTIntArray* second) {
    if (!EnsureHighlight("VTPart::AddHighlightItems")) return 0;
    const VTFrameSet* frameSet = GetFrameSet();
    const VTSelectionManager* selection = frameSet ? frameSet->GetSelectionManager() : nullptr;
    const bool marks = selection && selection->GetDrawMarks();
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    int limit = 0;
    switch (kind) {
        case 1: limit = GetNumNodes(); break;
        case 2: limit = GetNumPolygons(); break;
        case 3: limit = GetNumPolygonNodes(); break;
        case 4:
        case 5: limit = elements ? elements->GetNumElements() : 0; break;
        default: return 0;
    }
    HighlightRecord& h = *m_pHighlight;
    int added = 0;
    VTIntArray polygons;
    for (int i = 0; i < items.GetNumItems(); ++i) {
        const int item = items[i];
        if (!VTIsValidIndex(item, limit)) continue;
        bool isNew = false;
        switch (kind) {
            case 1: h.nodes.AddUnique(item, &isNew); break;
            case 2: h.polygons.AddUnique(item, &isNew); break;
            case 4: h.elements.AddUnique(item, &isNew); break;
            case 3: {
                const int polygon = m_pPartIFS->GetPolygonFromConnect(item);
                if (polygon < 0 || h.polygonNodes.Find(item) >= 0) break;
                // If the second Add fails, the first is undone, so the two parallel arrays keep
                // equal lengths and matching positions.
                if (h.polygonNodes.Add(item) && h.polygonNodePolygons.Add(polygon)) {
                    isNew = true;
                } else {
                    h.polygonNodes.Remove(h.polygonNodes.GetNumItems() - 1);
                }
                break;
            }
            case 5: {
                if (!second || i >= second->GetNumItems()) break;
                const int local = (*second)[i];
                // elements is non-null here, because a kind 5 item only passes the index check
                // when there are elements.
                if (!VTIsValidIndex(local, elements->GetNumElementNodes(item))) break;
                bool present = false;
                // Pairs are compared with a linear scan, because the same element can appear with
                // several local nodes.
                for (int k = 0; k < h.elementNodeElements.GetNumItems() && !present; ++k)
                    present = h.elementNodeElements[k] == item && h.elementNodeLocalNodes[k] == local;
                if (present) break;
                if (h.elementNodeElements.Add(item) && h.elementNodeLocalNodes.Add(local)) {
                    isNew = true;
                } else {
                    h.elementNodeElements.Remove(h.elementNodeElements.GetNumItems() - 1);
                }
                break;
            }
        }
        if (!isNew) continue;
        ++added;
        // Polygon flag bits change only when the selection manager draws marks. Only polygon and
        // element highlights touch the flags.
        if (!marks) continue;
        if (kind == 2) {
            SetPolygonFlagBits(item, FLAG_HIGHLIGHT, true);
        } else if (kind == 4) {
            GetElementPolygons(item, &polygons);
            for (int k = 0; k < polygons.GetNumItems(); ++k) SetPolygonFlagBits(polygons[k], FLAG_HIGHLIGHT, true);
        }
        if (kind == 2 || kind == 4) SetFlagSummaryBits(FLAG_HIGHLIGHT, true);
    }
    return added;
}

// Removes items of one kind from the highlight record. Items not present are ignored. The
// highlight bit on polygons is cleared whether or not marks are drawn. The call returns false only
// when no highlight record exists.
bool VTPart::RemoveHighlightItems(int kind, const VTIntArray& items, const VTIntArray* second) {
    if (!m_pHighlight) return false;
    HighlightRecord& h = *m_pHighlight;
    bool flagsChanged = false;
    VTIntArray polygons;
    for (int i = 0; i < items.GetNumItems(); ++i) {
        const int item = items[i];
        int at = -1;
        switch (kind) {
            case 1: h.nodes.RemoveValue(item); break;
            case 2:
                if (h.polygons.RemoveValue(item)) {
                    SetPolygonFlagBits(item, FLAG_HIGHLIGHT, false);
                    flagsChanged = true;
                }
                break;
            case 4:
                if (h.elements.RemoveValue(item)) {
                    GetElementPolygons(item, &polygons);
                    for (int k = 0; k < polygons.GetNumItems(); ++k)
                        SetPolygonFlagBits(polygons[k], FLAG_HIGHLIGHT, false);
                    flagsChanged = true;
                }
                break;
            case 3:
                at = h.polygonNodes.Find(item);
                if (at >= 0) {
                    h.polygonNodes.Remove(at);
                    h.polygonNodePolygons.Remove(at);
                }
                break;
            case 5:
                if (!second || i >= second->GetNumItems()) break;
                for (int k = 0; k < h.elementNodeElements.GetNumItems(); ++k) {
                    // Only the first matching (element, local node) pair is removed, and both
                    // parallel arrays drop the same position.
                    if (h.elementNodeElements[k] == item && h.elementNodeLocalNodes[k] == (*second)[i]) {
                        h.elementNodeElements.Remove(k);
                        h.elementNodeLocalNodes.Remove(k);
                        break;
                    }
                }
                break;
            default: break;
        }
    }
    // The summary is rebuilt by OR-ing all polygon flags, because other polygons may still carry
    // the highlight bit that was just cleared.
    if (flagsChanged) {
        VTubyte summary = 0;
        for (int p = 0; p < m_polygonFlags.GetNumItems(); ++p) summary |= m_polygonFlags[p];
        m_uFlagSummary = summary;
    }
    return true;
}

int VTPart::AddHighlight3DCoordinates(const VTVectorArray& points) {
    if (!EnsureHighlight("VTPart::AddHighlight3DCoordinates")) return 0;
    int added = 0;
    for (int i = 0; i < points.GetNumItems(); ++i) {
        // A point already held is not added again. Setting at the current count appends it, and
        // only successful appends are counted.
        if (m_pHighlight->coordinates.Find(points[i], false) >= 0) continue;
        if (m_pHighlight->coordinates.Set(m_pHighlight->coordinates.GetNumItems(), points[i])) ++added;
    }
    return added;
}

bool VTPart::RemoveHighlight3DCoordinates(const VTVectorArray& points) {
    if (!m_pHighlight) return false;
    for (int i = 0; i < points.GetNumItems(); ++i) {
        // Each point removes at most one matching stored coordinate.
        const int at = m_pHighlight->coordinates.Find(points[i], false);
        if (at >= 0) m_pHighlight->coordinates.Remove(at);
    }
    return true;
}
