// The passes a part draws over or instead of its surface: the highlight,
// shrunken and expanded elements, node and element labels, numeric values,
// element results and vectors (mesh lines are drawn with the edge paths,
// contour lines with the overlays). Labels are chosen within the frame's
// label budget and queued in the draw context.
#include <algorithm>
#include <cmath>
#include <vector>

#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOGeometryMath.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartLabelSelection.h"
#include "VTOPartitionerPlanes.h"
#include "VTODrawPrimitives.h"
#include "VTOElementExpansion.h"
#include "VTOElementTypeTable.h"
#include "VTOPartDrawCommon.h"
#include "VTOPartElementResults.h"
#include "VTODataResults.h"
#include "VTOPartResults.h"
#include "VTOResultSettings.h"
#include "VTOViewSettings.h"
#include "VTOVectorDrawer.h"
#include <new>

namespace {

typedef VTFrameSetPartAttributes PA;

// The items a label pass tested, in their stored order: what each stands
// for (node, polygon, ...), where its label goes and whether it is in view.
struct LabelCandidates {
    VTIntArray items;
    VTVectorArray positions;
    VTUbyteArray inView;
    VTFloatArray squaredDistances;
    VTFloatArray values;  // value labels only
    VTIntArray colours;   // value labels only: colour index, -1 none
    // Appends the candidate at the next index n of every parallel array, so index k names the same
    // candidate in all of them. A frustum with no planes counts every point as in view. The
    // squared distance from the eye goes to the label selection. Returns false as soon as one
    // array fails to take its entry.
    bool Add(int item, const VTVector& position, const VTPartitionerPlanes& frustum, const VTVector& eye) {
        const bool inside = frustum.GetNumPlanes() == 0 || frustum.TestPoint(position);
        const VTVector d = position - eye;
        const int n = items.GetNumItems();
        return items.Set(n, item) && positions.Set(n, position) && inView.Set(n, inside ? 1 : 0) &&
               squaredDistances.Set(n, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    // Fills values and colours at the same index n that Add used, so they stay aligned with items.
    // If Add fails, nothing is written to them. Only value labels fill these two arrays, so a
    // queue for text labels must not read them.
    bool AddValue(int item, const VTVector& position, float value, int colour, const VTPartitionerPlanes& frustum,
                  const VTVector& eye) {
        const int n = items.GetNumItems();
        return Add(item, position, frustum, eye) && values.Set(n, value) && colours.Set(n, colour);
    }
};

// The frame's total of an item count over its parts (the part alone when it
// is in no frame).
long long FrameItems(const VTPart* part, int (VTPart::*count)() const) {
    // Sums the count over every part of the frame and skips null parts. The sum is a long long so
    // many large int counts cannot overflow. Example: parts of 1000 and 3000 nodes give 4000.
    const VTFrame* frame = part->GetFrame();
    if (!frame) return (part->*count)();
    long long total = 0;
    for (int i = 0; i < frame->GetNumParts(); ++i) {
        const VTPart* other = frame->GetPart(i);
        if (other) total += (other->*count)();
    }
    return total;
}

// The part's draw and sort budgets for an item count.
void LabelBudgets(const VTPart* part, int (VTPart::*count)() const, int* draw, int* sort) {
    *draw = *sort = 0;
    // Without a frame set both budgets stay 0, and every caller then queues nothing. The two
    // budgets use the same part count and frame total, each with its own frame-wide limit.
    VTFrameSet* fs = part->GetFrameSet();
    if (!fs) return;
    const VTFrameSetAttributes* a = fs->GetAttributes();
    const long long frameItems = FrameItems(part, count);
    *draw = VTPartLabelBudget(a->m_iMaxNumLabelsToDraw, (part->*count)(), frameItems);
    *sort = VTPartLabelBudget(a->m_iMaxNumLabelsToSort, (part->*count)(), frameItems);
}

// Queues the labels of the candidates the budgets select, lifted toward the
// eye: the function queues the label of candidate k at the position. With
// byItem, thinning takes all candidates of every k-th item (element results
// thin by element).
template <typename Queue>
bool QueueLabels(VTDrawContext* dc, const VTViewSettings* vs, const LabelCandidates& c, int draw, int sort,
                 Queue queue, bool byItem = false) {
    // The identity list 0..n-1 makes the selection work on candidate indices. The indices it
    // returns then address positions, values, colours and items of the same candidate.
    VTIntArray tested;
    for (int i = 0; i < c.items.GetNumItems(); ++i)
        if (!tested.Set(i, i)) return false;
    VTIntArray chosen;
    // With byItem the item array goes to the selection so it can group candidates by item. On
    // failure nothing is queued and false is returned.
    if (!VTSelectLabelItems(tested, c.inView, c.squaredDistances.GetData(), draw, sort, &chosen,
                            byItem ? c.items.GetData() : nullptr))
        return false;
    // Without view settings the lift stays zero. Otherwise every chosen position is shifted by the
    // same depth-offset vector before it is queued.
    VTVector lift(0.0f, 0.0f, 0.0f);
    if (vs) dc->GetDepthOffsetVector(vs->GetDrawSettings()->GetVectorAndLabelLiftFactor(), lift);
    for (int i = 0; i < chosen.GetNumItems(); ++i) queue(chosen[i], c.positions[chosen[i]] + lift);
    return true;
}

// Frustum planes and eye in part coordinates.
void ViewOf(VTDrawContext* dc, VTPartitionerPlanes* frustum, VTVector* eye) {
    dc->GetFrustumPlanes(*frustum, true);
    dc->GetEyePosition(eye);
}

// The base points of the vectors of one mapping: the node (1), the element
// centroid (2), the node at the element-node slot (3), the centre of the
// element face (4), the face node (5), the polygon centre (6) or the node at
// the connectivity slot of the surface (7). Face slots are resolved once per
// result into their element, face and position in the face.
class VectorAnchors {
public:
    // Only face mappings 4 and 5 need the owner, face and slot tables. For other mappings, or with
    // no elements or no positions, they stay empty, so FaceAnchor fails for every k. An unclaimed
    // position keeps owner -1.
    VectorAnchors(int mapping, int count, const VTVectorArray& nodes, const VTPartIFS* surface,
                  const VTDataFEMElements* elements)
        : m_mapping(mapping), m_nodes(nodes), m_surface(surface), m_elements(elements) {
        if ((mapping != 4 && mapping != 5) || !elements || count < 1) return;
        VTIntArray faceNodeStarts;
        // If the face-node starts cannot be computed, the tables are never sized, so every
        // face-node anchor of this result fails.
        if (mapping == 5 && !elements->ComputeElementSurfaceNodeStartArray(&faceNodeStarts)) return;
        m_owner.assign(size_t(count), -1);
        m_face.assign(size_t(count), 0);
        m_slot.assign(size_t(count), 0);
        for (int e = 0; e < elements->GetNumElements(); ++e) {
            const int first = elements->GetElementFaceStartIndex(e);
            if (first < 0) continue;
            const VTElementTypeRecord& record = RecordOf(e);
            // A face row holds its node count first and then the element-local node numbers, as
            // FaceAnchor reads it. A record without a face table claims nothing.
            for (int f = 0; f < record.iNumFaces && record.pFaces; ++f) {
                if (mapping == 4) {
                    Claim(first + f, e, f, 0);
                } else if (first + f < faceNodeStarts.GetNumItems()) {
                    // Each face node claims position start+q. A position claimed twice keeps the
                    // later element's face and slot.
                    for (int q = 0; q < record.pFaces[f][0]; ++q) Claim(faceNodeStarts[first + f] + q, e, f, q);
                }
            }
        }
    }

    // Returns false when k has no usable anchor, and the caller then skips that vector. Positions
    // come from a loop that starts at a non-negative offset.
    bool Get(int k, VTVector* out) const {
        switch (m_mapping) {
            case 1: return Node(k, out);
            case 2: return ElementCentre(k, out);
            case 3: return k < m_elements_connects() && Node(m_elements->GetConnects()[k], out);
            case 4:
            case 5: return FaceAnchor(k, out);
            case 6: return PolygonCentre(k, out);
            case 7:
                return m_surface && k < m_surface->GetNumConnects() && Node(m_surface->GetConnects()[k], out);
            default: return false;
        }
    }

private:
    // The element connectivity length, or 0 without elements, so mapping 3 then finds no anchor.
    int m_elements_connects() const { return m_elements ? m_elements->GetConnects().GetNumItems() : 0; }
    // The unsigned cast also turns a negative type into a large value. Example: type -1 fails the
    // range test and reads the VT_ELEMENT_NULL record.
    const VTElementTypeRecord& RecordOf(int e) const {
        const int type = m_elements->GetElementType(e);
        return VTElementTypeTable[(unsigned)type < (unsigned)VT_NUM_ELEMENT_TYPES ? type : VT_ELEMENT_NULL];
    }
    // Positions outside the sized tables are ignored, so a bad face start cannot write past them.
    void Claim(int position, int e, int f, int q) {
        if (position < 0 || position >= int(m_owner.size())) return;
        m_owner[size_t(position)] = e;
        m_face[size_t(position)] = f;
        m_slot[size_t(position)] = q;
    }
    // Checks the node index against the node array, and FaceAnchor, ElementNode and PolygonCentre
    // all go through it.
    bool Node(int n, VTVector* out) const {
        if (n < 0 || n >= m_nodes.GetNumItems()) return false;
        *out = m_nodes[n];
        return true;
    }
    // Node `local` of element e.
    bool ElementNode(int e, int local, VTVector* out) const {
        // A local index past the element's connectivity range, or an element without a start,
        // gives no point.
        const int start = m_elements->GetElementNodeStart(e);
        if (local < 0 || start < 0 || start + local >= m_elements_connects()) return false;
        return Node(m_elements->GetConnects()[start + local], out);
    }
    // The mean of all the element's nodes, and any node outside the array makes it fail. Example:
    // nodes (0,0,0) and (2,0,0) give (1,0,0). An element with no nodes gives no centre.
    bool ElementCentre(int e, VTVector* out) const {
        if (!m_elements || e >= m_elements->GetNumElements()) return false;
        const int n = m_elements->GetNumElementNodes(e);
        VTVector sum(0.0f, 0.0f, 0.0f), p;
        for (int j = 0; j < n; ++j) {
            if (!ElementNode(e, j, &p)) return false;
            sum = sum + p;
        }
        if (n < 1) return false;
        *out = sum * (1.0f / float(n));
        return true;
    }
    // Mapping 5 returns the one face node at the claimed slot. Mapping 4 averages all nodes of the
    // face row, whose first byte is the node count.
    bool FaceAnchor(int k, VTVector* out) const {
        if (k >= int(m_owner.size()) || m_owner[size_t(k)] < 0) return false;
        const int e = m_owner[size_t(k)];
        const VTubyte* row = RecordOf(e).pFaces[m_face[size_t(k)]];
        if (m_mapping == 5) return ElementNode(e, row[1 + m_slot[size_t(k)]], out);
        VTVector sum(0.0f, 0.0f, 0.0f), p;
        for (int q = 0; q < row[0]; ++q) {
            if (!ElementNode(e, row[1 + q], &p)) return false;
            sum = sum + p;
        }
        if (row[0] < 1) return false;
        *out = sum * (1.0f / float(row[0]));
        return true;
    }
    // The mean of the polygon's nodes. The polygon range must lie within the surface connectivity,
    // and every node must exist.
    bool PolygonCentre(int k, VTVector* out) const {
        if (!m_surface || k >= m_surface->GetNumPolygons()) return false;
        const int start = m_surface->GetPolygonStart(k), size = m_surface->GetPolygonNumNodes(k);
        if (size < 1 || start < 0 || start + size > m_surface->GetNumConnects()) return false;
        VTVector sum(0.0f, 0.0f, 0.0f), p;
        for (int j = 0; j < size; ++j) {
            if (!Node(m_surface->GetConnects()[start + j], &p)) return false;
            sum = sum + p;
        }
        *out = sum * (1.0f / float(size));
        return true;
    }

    // The node array is held by reference, so the anchors must not outlive the array they were
    // built from.
    int m_mapping;
    const VTVectorArray& m_nodes;
    const VTPartIFS* m_surface;
    const VTDataFEMElements* m_elements;
    std::vector<int> m_owner, m_face, m_slot;
};

}  // namespace

bool VTPart::DrawNumericValues(VTDrawContext* dc, const VTColorLegend* legend, bool referencedOnly,
                               const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(m_pScalarResult);
    VTFrameSet* fs = GetFrameSet();
    // Every exit of this pass, including missing inputs and a failed candidate, returns true.
    if (!dc || !a || !data || !coords || coords->GetNumItems() < 1 || !m_pPartIFS || !fs) return true;
    const int numNodes = coords->GetNumItems();
    VTResultID id = m_pScalarResult->GetResultID();
    const vtpartdraw::ScalarFilter filter(fs->GetScalarSettings(id));
    // Defined and passing the filter.
    auto shown = [&](float v) { return v <= 2.99e38f && filter.Passes(v); };
    int mapping = 99;
    const VTUshortArray* indices = GetFringeColorIndices(&mapping);
    const int valueMapping = m_pScalarResult->GetResultMapping();
    // Colour indices are only used when numeric fringe colours are on and a legend exists.
    // Otherwise colourAt gives -1, meaning the label has no colour.
    if (!a->GetFringes().numericFringeColors || !legend) indices = nullptr;
    // The index is the label's item: node number, element number or element-node value index,
    // depending on the mapping.
    auto colourAt = [&](int i) { return indices ? int(vtpartdraw::ColorIndexAt(indices, i)) : -1; };
    VTPartitionerPlanes frustum;
    VTVector eye;
    ViewOf(dc, &frustum, &eye);
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    LabelCandidates c;
    int draw = 0, sort = 0;
    if (valueMapping == 1) {
        LabelBudgets(this, &VTPart::GetNumNodes, &draw, &sort);
        // Referenced-only keeps the nodes whose type has bit 1 set. A node past the type array is
        // skipped.
        const VTubyte* types = referencedOnly ? m_pPartIFS->GetNodeTypes() : nullptr;
        const int numTypes = types ? m_pPartIFS->GetNumNodeTypes() : 0;
        for (int i = 0; i < numNodes; ++i) {
            if (types && (i >= numTypes || !(types[i] & 1))) continue;
            const float v = data->GetMappedValue(i);
            // A failed AddValue abandons the whole pass without queuing any label.
            if (shown(v) && !c.AddValue(i, (*coords)[i], v, colourAt(i), frustum, eye)) return true;
        }
    } else if (valueMapping == 2 || valueMapping == 3) {
        if (!elements) return true;
        // Per-element labels split the frame's limits evenly instead of by item count. Example: a
        // draw limit of 1000 over 3 parts gives each part 333.
        if (valueMapping == 2) {
            // The frame's limits shared evenly by its parts.
            const VTFrame* frame = GetFrame();
            const int parts = frame && frame->GetNumParts() > 0 ? frame->GetNumParts() : 1;
            draw = fs->GetAttributes()->m_iMaxNumLabelsToDraw / parts;
            sort = fs->GetAttributes()->m_iMaxNumLabelsToSort / parts;
        } else {
            // Element-node labels are budgeted against the part's polygon-node count.
            LabelBudgets(this, &VTPart::GetNumPolygonNodes, &draw, &sort);
        }
        const int* connects = m_pPartIFS->GetConnects().GetData();
        const int numConnects = m_pPartIFS->GetNumConnects();
        // Labels are found through the surface polygons, and a polygon whose element is out of
        // range or has nodes outside the node array is skipped.
        for (int p = 0; p < m_pPartIFS->GetNumPolygons(); ++p) {
            const int element = GetPolygonElement(p);
            if (element < 0 || element >= elements->GetNumElements() ||
                !elements->ElementNodesIn(element, numNodes))
                continue;
            const VTubyte face = m_pPartIFS->GetPolygonElementFace(p);
            VTVector centre(0.0f, 0.0f, 0.0f);
            // The centre is the centroid of the element face. When that call returns 0 for a face
            // other than 255, the polygon's own centre replaces it.
            if (elements->GetElementSurfaceCentroid(element, face, *coords, &centre, nullptr) == 0 && face != 255)
                GetPolygonCenter(&centre, p, true);
            if (valueMapping == 2) {
                const int type = elements->GetElementType(element);
                // Beam and point elements get no per-element value label here, nor do polygons
                // with any of the flag bits 15 set. An element with several surface polygons gets
                // one candidate per polygon, at each face centre.
                if (type == VT_ELEMENT_BEAM || type == VT_ELEMENT_BEAM_3 || type == VT_ELEMENT_POINT) continue;
                if (GetPolygonFlag(p) & 15) continue;
                const float v = data->GetMappedValue(element);
                if (shown(v) && !c.AddValue(element, centre, v, colourAt(element), frustum, eye)) return true;
                continue;
            }
            const int start = m_pPartIFS->GetPolygonStart(p);
            const int size = m_pPartIFS->GetPolygonNumNodes(p);
            if (start < 0 || size < 1 || start + size > numConnects) continue;
            // Equal defined values merged: one label at the face centre.
            bool equal = a->GetFringes().mergeEqualElementNodeValues;
            const float first = data->GetMappedValue(GetElementNodeOfPolygonNode(p, 0));
            for (int k = 0; k < size && equal; ++k) {
                const float v = data->GetMappedValue(GetElementNodeOfPolygonNode(p, k));
                equal = v <= 2.99e38f && std::fabs(v - first) <= 1e-5f * std::max(std::fabs(first), std::fabs(v));
            }
            if (equal) {
                // The merged label takes the value index, and so the colour, of the polygon's
                // first node.
                const int index = GetElementNodeOfPolygonNode(p, 0);
                if (shown(first) && !c.AddValue(index, centre, first, colourAt(index), frustum, eye)) return true;
                continue;
            }
            // Unmerged, each node's label is moved 0.42265 of the way toward the face centre.
            // Example: node (0,0,0) and centre (1,0,0) give (0.42265,0,0), inside the face.
            for (int k = 0; k < size; ++k) {
                const int node = connects[start + k];
                const int index = GetElementNodeOfPolygonNode(p, k);
                const float v = data->GetMappedValue(index);
                if (node < 0 || node >= numNodes || !shown(v)) continue;
                const VTVector& at = (*coords)[node];
                if (!c.AddValue(index, at + (centre - at) * 0.42265f, v, colourAt(index), frustum, eye)) return true;
            }
        }
    } else {
        // Other value mappings produce no labels.
        return true;
    }
    if (draw <= 0) return true;
    QueueLabels(dc, vs, c, draw, sort, [&](int k, const VTVector& at) {
        VTColorUbyte colour;
        // A colour index of 0 or above exists only when indices were kept, and they are kept only
        // with a legend, so legend is non-null here. A label without an index is queued with no
        // colour.
        if (c.colours[k] >= 0) legend->GetIndexColor(c.colours[k], &colour);
        const VTubyte rgb[3] = {colour.red, colour.green, colour.blue};
        dc->AddValueLabel(c.values[k], at, c.colours[k] >= 0 ? rgb : nullptr);
    });
    return true;
}
bool VTPart::DrawElementResults(VTDrawContext* dc, const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    VTFrameSet* fs = GetFrameSet();
    if (!dc || !a || !fs || !coords || !elements || GetNumElementResults() < 1) return true;
    int draw = 0, sort = 0;
    // Each element result below queues its labels with these same budgets, one selection per
    // result.
    LabelBudgets(this, &VTPart::GetNumElements, &draw, &sort);
    if (draw < 1) return true;
    VTPartitionerPlanes frustum;
    VTVector eye;
    ViewOf(dc, &frustum, &eye);
    const PA::General& g = a->GetGeneral();
    // Glyphs are drawn unlit with plain glColor, at the part's line width and point size.
    dc->SetLighting(false);
    dc->SetColorMaterial(false);
    dc->SetLineWidth(g.lineWidth);
    dc->SetPointSize(g.pointSize);
    // The lift is computed once. Labels get it through QueueLabels, and glyphs get it as a matrix
    // translation.
    VTVector lift(0.0f, 0.0f, 0.0f);
    if (vs) dc->GetDepthOffsetVector(vs->GetDrawSettings()->GetVectorAndLabelLiftFactor(), lift);
    const int numElements = elements->GetNumElements();
    const VTubyte* flags = m_pPartIFS ? m_pPartIFS->GetElementFlags() : nullptr;
    const int numFlags = m_pPartIFS ? m_pPartIFS->GetNumElementFlags() : 0;
    for (int r = 0; r < GetNumElementResults(); ++r) {
        const VTPartElementResult* result = GetElementResult(r);
        const VTDataPartElementResult* data = VTPartElementResult::GetDataResult(result);
        if (!data) continue;
        const bool surface = result->GetSurfaceOnly();
        if (surface && GetNumPolygons() < 1) continue;
        const float shrink = g.shrunkenElements ? g.shrinkFactor : 0.0f;
        // An entry's global position; false for a record it may not use.
        auto place = [&](int element, bool natural, const VTVector& p, VTVector* out) {
            if (surface && (!flags || element >= numFlags || (flags[element] & 1))) return false;
            if (!natural) {
                *out = p;
                return true;
            }
            if (!surface || element >= numElements || !elements->ElementNodesIn(element, coords->GetNumItems()))
                return false;
            elements->GetScaledNaturalPoint(element, p, *coords, shrink, out);
            return true;
        };
        // Value labels of the scalar entries.
        if (a->GetFringes().numericValues) {
            LabelCandidates c;
            // The record index is used as the element number for flags and natural points.
            for (int e = 0; e < data->GetNumElements1D(); ++e) {
                const VTDataElementResult1D* record = data->GetElementResult1D(e);
                for (int i = 0; record && i < record->GetNumValues(); ++i) {
                    const float v = record->GetValue(i);
                    VTVector at;
                    if (v > 2.99e38f || !place(e, record->IsNaturalCoordinates(), record->GetPosition(i), &at))
                        continue;
                    // A failed AddValue stops only this element's entries, and the loop goes on
                    // with the next element.
                    if (!c.AddValue(e, at, v, -1, frustum, eye)) break;
                }
            }
            // byItem makes thinning keep or drop all value labels of one element together.
            QueueLabels(
                dc, vs, c, draw, sort, [&](int k, const VTVector& at) { dc->AddValueLabel(c.values[k], at, nullptr); },
                true);
        }
        // Vector glyphs.
        if (!a->GetDrawVectors() || data->GetNumElements3D() < 1) continue;
        const VTVectorSettings* vectorSettings = fs->GetVectorSettings(result->GetResultID());
        const float arrowSize = vectorSettings ? vectorSettings->GetArrowSize() : 1.0f;
        const float scale = result->GetScaleFactor();
        // The push and the lift translation are matched by the pop after the loop, so each result
        // leaves the matrix stack as it found it.
        glPushMatrix();
        glTranslatef(lift.x, lift.y, lift.z);
        const VTColorUbyte colour = data->GetColor();
        for (int e = 0; e < data->GetNumElements3D(); ++e) {
            const VTDataElementResult3D* record = data->GetElementResult3D(e);
            // Per-entry colours are used only when there is a colour for every value; otherwise
            // the result's single colour is used.
            const bool ownColours = record && record->GetNumColors() >= record->GetNumValues();
            for (int i = 0; record && i < record->GetNumValues(); ++i) {
                VTVector at;
                if (!place(e, record->IsNaturalCoordinates(), record->GetPosition(i), &at)) continue;
                const VTVector v = record->GetVector(i);
                // A clipped record drops a vector when any one component lies outside that axis's
                // clip range.
                if (record->IsClipped() && (!data->GetClipRange(0).Contains(v.x) ||
                                            !data->GetClipRange(1).Contains(v.y) ||
                                            !data->GetClipRange(2).Contains(v.z)))
                    continue;
                const VTColorUbyte cc = ownColours ? record->GetColor(i) : colour;
                glColor3ub(cc.red, cc.green, cc.blue);
                VTDrawElementResultGlyph(at, v * scale, record->GetIntValue(i), a->GetVectors().drawArrowHeads,
                                         arrowSize);
            }
        }
        glPopMatrix();
    }
    return true;
}
bool VTPart::DrawVectors(VTDrawContext* dc, const VTColorLegend* legend) {
    VTubyte displaced = 0;
    const VTDisplayNodes* nodes = GetCurrentNodes(&displaced);
    const VTVectorArray* coordinates = nodes ? nodes->GetNodeArray() : nullptr;
    const VTFrameSetPartAttributes* a = GetPartAttributes();
    VTFrameSet* fs = GetFrameSet();
    if (!dc || !coordinates || !a || !fs) return true;
    // The inverse exists only when the part has a transformation matrix and it can be inverted.
    VTMatrix4 inverse;
    bool hasInverse = false;
    {
        VTMatrix4 m;
        if (GetTransformationMatrix(&m)) hasInverse = m.Invert(inverse);
    }
    dc->SetPolygonOffset(false);
    const bool onTop = fs->GetAttributes()->m_bElementVectorsOnTop;
    // While vectors are drawn on top, depth testing is off. It is turned back on after the loop,
    // which the in-loop continues never skip.
    if (onTop) dc->SetDepthTest(false);
    const VTPartIFS* surface = GetPartIFS();
    const int numNodes = coordinates->GetNumItems();
    for (int i = 0; i < GetNumVectorResults(); ++i) {
        VTPartVectorResult* result = GetVectorResult(i);
        if (!result) continue;
        // Keys below 199 all become 199. Example: kind 2 and i 1 give 121, which becomes 199; kind
        // 10 and i 0 give 200.
        const int key = std::max(199, 100 + 10 * GetKind() + i);
        // The drawer is looked up in the draw context by key. When absent it is created under the
        // name VD_NORM_<key> and deleted again only if the context does not take it, in which case
        // this result is skipped.
        VTVectorDrawer* drawer =
            static_cast<VTVectorDrawer*>(dc->GetContextObject(key, VTVectorDrawer::TYPE_CODE));
        if (!drawer) {
            VTString name;
            name.Format("VD_NORM_%d", key);
            drawer = new (std::nothrow) VTVectorDrawer(key, name);
            if (!drawer || !dc->AddContextObject(drawer)) {
                delete drawer;
                continue;
            }
        }
        // Node averaging forces node mapping. The stored array is used when its mapping matches,
        // the node vectors when mapping 1 is asked for, and otherwise there is nothing to draw.
        const int m = a->GetVectors().nodeAverage ? 1 : result->GetMapping();
        const VTDataPartVectorResult* data = result->GetDataResult();
        const VTVectorArray* vectors =
            data ? (m == data->GetMapping() ? data->GetVectorArray() : m == 1 ? data->GetNodeVectors() : nullptr)
                 : nullptr;
        if (!vectors || vectors->GetNumItems() < 1 || numNodes < 1) continue;
        const VTVectorSettings* settings = fs->GetVectorSettings(result->GetResultID());
        if (!settings || !settings->GetShowVectors()) continue;
        drawer->SetFilter(settings->GetFilter());
        drawer->SetFilterRange(settings->GetVisibleRange().min, settings->GetVisibleRange().max);
        drawer->SetClamp(settings->GetClamp());
        drawer->SetClampRange(settings->GetClampRange().min, settings->GetClampRange().max);
        // Example: a scale of 2 with a result scale of 0.5 draws vectors at 1 times their length.
        // An auto scale uses its own factor alone.
        drawer->SetScaleFactor(settings->GetAutoScale() ? settings->GetAutoScaleFactor()
                                                        : settings->GetScaleFactor() * result->GetScale());
        drawer->SetDisplayOffset(settings->GetDisplayOffsetVector());
        // The null threshold is relative to the model radius. Example: radius 10 and a threshold
        // of 0.01 give 0.1.
        drawer->SetNullVectorThreshold(dc->GetModelRadius() * settings->GetNullVectorThreshold());
        drawer->SetNullVectorPoints(settings->GetNullVectorPoints(), settings->GetNullVectorPointSize());
        drawer->ApplyVectorSettings(*settings, a->GetVectors().drawArrowHeads, dc);
        // Colour: one colour, or the fringe colour of the same position.
        const VTDataPartScalarResult* scalar = VTPartScalarResult::GetDataResult(m_pScalarResult);
        const VTFloatArray* scalarValues = scalar ? scalar->GetValues(m) : nullptr;
        const VTUshortArray* nodeColors = VTPartScalarResult::GetNodeColorIndices(m_pScalarResult);
        // Scalar colouring needs a legend, scalar values at the vectors' mapping and, for nodes,
        // the node colour indices.
        const bool byScalar = settings->GetColorMode() == VTVectorSettings::COLOR_SCALAR && legend &&
                              scalarValues && (m != 1 || nodeColors);
        // A fixed colour is set once before drawing. Scalar mode without the data it needs falls
        // back to legend colour 0, or grey 150 without a legend.
        if (settings->GetColorMode() != VTVectorSettings::COLOR_SCALAR) {
            const VTColorUbyte c = settings->GetVectorColor();
            glColor4ub(c.red, c.green, c.blue, 255);
        } else if (!byScalar) {
            VTColorUbyte c(150, 150, 150);
            if (legend) legend->GetIndexColor(0, &c);
            glColor4ub(c.red, c.green, c.blue, 255);
        }
        // Positions start, start + step, ...; a skip-by below 0 still steps by 1.
        const int start = std::max(0, settings->GetStartOffset());
        // Example: start offset 2 with skip-by 1 draws positions 2, 4, 6 and so on.
        const int step = std::max(1, settings->GetSkipBy() + 1);
        int count = vectors->GetNumItems();
        // Node vectors beyond the node count have no node to stand on.
        if (m == 1) count = std::min(count, numNodes);
        // A result whose Begin fails is skipped, and End is not called for it.
        if (!drawer->Begin(dc, VTVectorDrawer::MODE_AUTO)) continue;
        // When the settings do not ask for local coordinates and the inverse exists, each vector's
        // direction goes through the inverse part transform.
        const bool local = hasInverse && !settings->GetLocalCoordinates();
        const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
        const VectorAnchors anchors(m, count, *coordinates, surface, elements);
        const bool referencedOnly = settings->GetShowOnlyReferencedNodes() && surface;
        const VTubyte* nodeTypes = referencedOnly ? surface->GetNodeTypes() : nullptr;
        const VTubyte* elementFlags = referencedOnly ? surface->GetElementFlags() : nullptr;
        for (int k = start; k < count; k += step) {
            // Node positions need type bit 1 and are dropped past the type array. Element
            // positions are dropped only when their flag bit 1 is set, so elements past the flag
            // array stay.
            if (m == 1 && nodeTypes && (k >= surface->GetNumNodeTypes() || !(nodeTypes[k] & 1))) continue;
            if (m == 2 && elementFlags && k < surface->GetNumElementFlags() && (elementFlags[k] & 1)) continue;
            VTVector v = (*vectors)[k];
            if (local) v.TransformDirection(inverse);
            VTVector out;
            // ComputeDrawVector turns the stored vector into the one to draw. When it rejects the
            // vector, the anchor is not even looked up.
            if (!drawer->ComputeDrawVector(v, out)) continue;
            VTVector anchor;
            if (!anchors.Get(k, &anchor)) continue;
            if (byScalar) {
                VTushort index = 0;
                // Node colours come from the index array, and 0 past its end. Other mappings
                // compute the index from the scalar value at the same position k.
                if (m == 1)
                    index = k < nodeColors->GetNumItems() ? (*nodeColors)[k] : 0;
                else
                    legend->GetColorIndex(scalarValues->GetData(), scalarValues->GetNumItems(), &k, 1, &index);
                VTColorUbyte c;
                legend->GetIndexColor(index, &c);
                glColor4ub(c.red, c.green, c.blue, 255);
            }
            drawer->DrawVector(dc, anchor, out);
        }
        drawer->End(dc);
    }
    if (onTop) dc->SetDepthTest(true);
    return true;
}

bool VTPart::DrawHighlight(VTDrawContext* dc, const VTViewSettings* vs) {
    VTFrameSet* fs = GetFrameSet();
    const PA* a = GetPartAttributes();
    if (!dc || !fs || !a) return true;
    // Mode 1 draws the bounding box and modes 2 and 3 the mesh lines; any other mode only sets the
    // white colour and the lift.
    const int mode = fs->GetAttributes()->m_iPartHighlightMode;
    const VTDrawSettings* ds = vs ? vs->GetDrawSettings() : nullptr;
    dc->SetLighting(false);
    glColor3f(1.0f, 1.0f, 1.0f);
    VTVector lift;
    // The highlight is lifted by the mesh lift factor, or by a zero factor without view settings.
    dc->GetDepthOffsetVector(ds ? ds->GetMeshLiftFactor() : 0.0f, lift);
    glPushMatrix();
    glTranslatef(lift.x, lift.y, lift.z);
    // The context's model-view is refreshed after the lift translation and again after the pop, so
    // both sides agree.
    dc->UpdateModelViewMatrix();
    const VTColorUbyte text = ds ? ds->GetTextColor() : VTColorUbyte(255, 255, 255);
    if (mode == 1) {
        // The box of the nodes drawn: displaced when displacements show.
        VTBoundingBox box;
        if (GetBoundingBox(&box, 0, true, true) && box.IsValid()) {
            dc->SetLineWidth(1);
            box.Draw(*dc, false, false, &text);
        }
    } else if (mode == 2 || mode == 3) {
        VTColorUbyte c = text;
        // Mode 3 takes the front diffuse material colour, and mode 2 the text colour, white
        // without settings.
        if (mode == 3) c = a->GetMaterial().diffuseFront.ToUbyte();
        const VTubyte rgb[3] = {c.red, c.green, c.blue};
        DrawMeshLines(dc, vs, true, false, true, 3, rgb);
    }
    glPopMatrix();
    dc->UpdateModelViewMatrix();
    return true;
}
bool VTPart::DrawNodeLabels(VTDrawContext* dc, bool referencedOnly, int labelType, const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!dc || !a || !coords || coords->GetNumItems() < 1) return true;
    int draw = 0, sort = 0;
    LabelBudgets(this, &VTPart::GetNumNodes, &draw, &sort);
    // A zero node budget ends the pass before any state is changed.
    if (draw <= 0) return true;
    dc->SetLighting(false);
    glColor3f(1.0f, 1.0f, 1.0f);
    VTPartitionerPlanes frustum;
    VTVector eye;
    ViewOf(dc, &frustum, &eye);
    const PA::General& g = a->GetGeneral();
    const int numNodes = coords->GetNumItems();
    LabelCandidates c;
    // With shrunken elements one candidate is added per polygon corner, at the position shrunk
    // toward its element's centroid. A node shared by several polygons gets several candidates,
    // all carrying its node number.
    if (g.shrunkenElements && m_pPartIFS) {
        // One label per polygon node, moved with its shrunken element.
        const int* connects = m_pPartIFS->GetConnects().GetData();
        const int numConnects = m_pPartIFS->GetNumConnects();
        for (int p = 0; p < m_pPartIFS->GetNumPolygons(); ++p) {
            const int start = m_pPartIFS->GetPolygonStart(p);
            const int size = m_pPartIFS->GetPolygonNumNodes(p);
            if (start < 0 || size < 1 || start + size > numConnects) continue;
            const int element = GetPolygonElement(p);
            for (int k = 0; k < size; ++k) {
                const int node = connects[start + k];
                if (node < 0 || node >= numNodes) continue;
                VTVector at = (*coords)[node];
                ShrinkToElementCentroid(element, &at, 1, g.shrinkFactor);
                if (!c.Add(node, at, frustum, eye)) return true;
            }
        }
    } else {
        // Otherwise one candidate is added per node, limited to nodes with type bit 1 when only
        // referenced nodes are asked for.
        const VTubyte* types = referencedOnly && m_pPartIFS ? m_pPartIFS->GetNodeTypes() : nullptr;
        const int numTypes = types ? m_pPartIFS->GetNumNodeTypes() : 0;
        for (int i = 0; i < numNodes; ++i) {
            if (types && (i >= numTypes || !(types[i] & 1))) continue;
            if (!c.Add(i, (*coords)[i], frustum, eye)) return true;
        }
    }
    // The text buffer is reused for every label, and a label is queued only when its text was
    // found.
    VTString text;
    QueueLabels(dc, vs, c, draw, sort, [&](int k, const VTVector& at) {
        if (GetNodeLabelText(c.items[k], labelType, &text)) dc->AddTextLabel(at, text, nullptr);
    });
    return true;
}

bool VTPart::DrawElementLabels(VTDrawContext* dc, int labelType, const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    if (!dc || !a || !coords || !elements || !m_pPartIFS) return true;
    int draw = 0, sort = 0;
    LabelBudgets(this, &VTPart::GetNumElements, &draw, &sort);
    if (draw <= 0) return true;
    dc->SetLighting(false);
    glColor3f(1.0f, 1.0f, 1.0f);
    VTPartitionerPlanes frustum;
    VTVector eye;
    ViewOf(dc, &frustum, &eye);
    const PA::General& g = a->GetGeneral();
    const float shrink = g.shrunkenElements ? g.shrinkFactor : 0.0f;
    const int numElements = elements->GetNumElements();
    LabelCandidates c;
    // The item is the polygon index, so the text is taken from the polygon's element and face, and
    // an element with several surface polygons gets one candidate per polygon.
    for (int p = 0; p < m_pPartIFS->GetNumPolygons(); ++p) {
        const int element = GetPolygonElement(p);
        if (element < 0 || element >= numElements || !elements->ElementNodesIn(element, coords->GetNumItems()))
            continue;
        const VTubyte face = m_pPartIFS->GetPolygonElementFace(p);
        VTVector at(0.0f, 0.0f, 0.0f);
        // A face the element type does not have: the polygon's own centre.
        if (elements->GetElementSurfaceCentroid(element, face, *coords, &at, shrink > 0.0f ? &shrink : nullptr) == 0 &&
            face != 255)
            GetPolygonCenter(&at, p, true);
        if (!c.Add(p, at, frustum, eye)) return true;
    }
    VTString text;
    QueueLabels(dc, vs, c, draw, sort, [&](int k, const VTVector& at) {
        const int polygon = c.items[k];
        if (GetElementLabelText(GetPolygonElement(polygon), m_pPartIFS->GetPolygonElementFace(polygon), labelType,
                                &text))
            dc->AddTextLabel(at, text, nullptr);
    });
    return true;
}
bool VTPart::DrawShrunkenPolygons(VTDrawContext* dc, const float* rgb, bool lines, bool noFringes) {
    const PA* a = GetPartAttributes();
    vtpartdraw::Geometry geo;
    // Unlike the label passes, this pass returns false when the geometry cannot be set up or the
    // colours are per face node.
    if (!dc || !a || !m_pDataPart || !geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return false;
    const PA::General& g = a->GetGeneral();
    const float f = g.shrinkFactor;
    const int type = GetEffectiveFringesType();
    const bool fringes = a->GetDrawFringeColors() && !noFringes && type != FRINGES_NONE;
    int mapping = 99;
    const VTUshortArray* indices = nullptr;
    const VTColorLegend* legend = nullptr;
    if (fringes) {
        indices = GetFringeColorIndices(&mapping);
        legend = indices ? GetColorLegend() : nullptr;
    }
    if (legend && mapping == 5) return false;
    // Lines are unlit in the plain line width. Filled polygons use colour material for ambient and
    // diffuse, so glColor drives the material.
    if (lines) {
        dc->SetLighting(false);
        dc->SetColorMaterial(false);
        dc->SetLineWidth(g.lineWidth);
    } else {
        dc->SetLineWidth(g.polygonLineWidth);
        dc->SetPointSize(g.polygonPointSize);
        dc->SetLighting(g.lighting);
        dc->SetColorMaterial(true);
        dc->SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
    }
    const bool texture = legend && legend->IsActive();
    if (legend) {
        // Shading is flat only for per-element colours without texture and without the smooth
        // setting. A texture is drawn over a white base colour and is unbound after the loop.
        dc->SetSmoothShading(g.smooth || (!texture && mapping != 2));
        if (texture) {
            glColor3f(1.0f, 1.0f, 1.0f);
            dc->SetTextureModulate(g.lighting);
            dc->BindFrameSetTexture(true, legend->GetTextureIndex());
        }
    } else if (rgb) {
        glColor3fv(rgb);
    }
    // One colour per polygon for per-polygon layouts and item colours;
    // otherwise per node (mapping 1) or per polygon vertex.
    const bool perPolygon = mapping == 2 || mapping == 4 || mapping == 6 || type == FRINGES_ITEM_COLORS;
    // Twenty nodes fit the fixed buffer; larger polygons use a grown one.
    VTVector fixed[20];
    VTVectorArray grown;
    for (int p = 0; p < geo.NumPolygons(); ++p) {
        int start, size;
        if (!geo.Polygon(p, &start, &size)) continue;
        VTVector* points = fixed;
        if (size > 20) {
            // The grown array is reallocated only when it is smaller than the polygon and is
            // reused afterwards. If allocation fails, the failure is reported and drawing stops,
            // though the texture is still unbound.
            if (grown.GetNumItems() < size && !grown.Alloc(size, -1, true)) {
                VTAllocError("VTPart::DrawShrunkenPolygons()", __FILE__, __LINE__);
                break;
            }
            points = grown.GetData();
        }
        VTVector c(0.0f, 0.0f, 0.0f);
        for (int k = 0; k < size; ++k) {
            points[k] = geo.Node(start + k);
            c += points[k];
        }
        c = c / float(size);
        // Each node moves the fraction f toward the centroid. Example: f 0.2, node (0,0,0) and
        // centroid (1,0,0) give (0.2,0,0). An f of 0 leaves the polygon as it is, and an f of 1
        // collapses it to a point.
        for (int k = 0; k < size; ++k) points[k] = points[k] + (c - points[k]) * f;
        dc->SetLighting(!lines && size >= 3 && g.lighting);
        GLenum mode = GL_LINE_LOOP;
        if (!lines) mode = size == 1 ? GL_POINTS : size == 2 ? GL_LINES : size == 3 ? GL_TRIANGLES
                           : size == 4 ? GL_QUADS : GL_POLYGON;
        // The face normal is set before glBegin and stays current for every vertex of the filled
        // polygon.
        if (!lines && size > 2) {
            VTVector n;
            VTComputeFaceNormal(nullptr, size, points, &n);
            glNormal3f(n.x, n.y, n.z);
        }
        glBegin(mode);
        if (legend && perPolygon) vtpartdraw::SendFringe(legend, vtpartdraw::ColorIndexAt(indices, p), texture, 255);
        for (int k = 0; k < size; ++k) {
            if (legend && !perPolygon) {
                // Node colours are read by node number; the other per-vertex layouts are read by
                // connectivity position.
                const int i = mapping == 1 ? geo.connects[start + k] : start + k;
                vtpartdraw::SendFringe(legend, vtpartdraw::ColorIndexAt(indices, i), texture, 255);
            }
            glVertex3fv(&points[k].x);
        }
        glEnd();
    }
    if (texture) dc->BindFrameSetTexture(false, -1);
    return true;
}

bool VTPart::DrawShrunkenElements(VTDrawContext* dc, const float* rgb, bool lines, bool noFringes) {
    const PA* a = GetPartAttributes();
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!dc || !a || !m_pDataPart || !coords || coords->GetNumItems() < 1) return false;
    const int numNodes = coords->GetNumItems();
    const PA::General& g = a->GetGeneral();
    const float f = g.shrinkFactor;
    const VTDataFEMElements* elements = m_pDataPart->GetElements();
    // A part without elements falls back to shrinking its surface polygons.
    if (!elements || elements->GetNumElements() < 1) return DrawShrunkenPolygons(dc, rgb, lines, noFringes);

    const bool fringes = a->GetDrawFringeColors() && !noFringes;
    if (lines) {
        dc->SetLighting(false);
        dc->SetColorMaterial(false);
        dc->SetLineWidth(g.lineWidth);
    } else {
        dc->SetLineWidth(g.polygonLineWidth);
        dc->SetPointSize(g.polygonPointSize);
        dc->SetLighting(g.lighting);
        dc->SetColorMaterial(true);
        dc->SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
    }
    const int type = GetEffectiveFringesType();
    int mapping = 99;
    const VTUshortArray* indices = nullptr;
    const VTColorLegend* legend = nullptr;
    // Item colours fetch the colour indices even when fringe colours are off.
    if ((fringes && type != FRINGES_NONE) || type == FRINGES_ITEM_COLORS) {
        indices = GetFringeColorIndices(&mapping);
        legend = indices ? GetColorLegend() : nullptr;
    }
    // Without a legend, mapping 99 matches none of the colour branches below, so elements take the
    // plain colour.
    if (!legend) mapping = 99;
    const bool texture = legend && legend->IsActive();
    if (legend) {
        dc->SetSmoothShading(g.smooth || mapping != 2);
        if (texture) {
            glColor3f(1.0f, 1.0f, 1.0f);
            dc->SetTextureModulate(!lines && g.lighting);
            dc->BindFrameSetTexture(true, legend->GetTextureIndex());
        }
    } else if (rgb) {
        glColor3fv(rgb);
    }
    const bool perElement = legend && (mapping == 2 || mapping == 6);
    // Filled, beams with a section of their own are drawn as solids.
    const VTElementExpansionManager* expansions =
        !lines && g.expandElements ? elements->GetElementExpansion() : nullptr;
    const int* connects = elements->GetConnects().GetData();
    const int numConnects = elements->GetConnects().GetNumItems();
    const int numIndices = indices ? indices->GetNumItems() : 0;
    const VTushort* indexData = indices ? indices->GetData() : nullptr;
    const VTubyte* flags = m_pPartIFS ? m_pPartIFS->GetElementFlags() : nullptr;
    const int numFlags = m_pPartIFS ? m_pPartIFS->GetNumElementFlags() : 0;
    // The shrunk points are already in element order, so the element is drawn through the identity
    // node list.
    const int identity[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    VTVector points[20];
    VTushort colours[20];
    // The running total advances for every element, including the skipped ones, before the flag
    // test. Example: elements with 12 and 24 face nodes put the third element's first value at 36.
    long long faceNodeStart = 0;  // the element's first face-node value
    for (int e = 0; e < elements->GetNumElements(); ++e) {
        const int elementType = elements->GetElementType(e);
        const int faceNodes = elementType >= 0 && elementType < VT_NUM_ELEMENT_TYPES
                                  ? VTGetElementTotalFaceNodes(elementType) : 0;
        const long long faceNodeFirst = faceNodeStart;
        faceNodeStart += faceNodes;
        // Unless all elements are included, an element with flag bit 1 set, or with no flag, is
        // skipped.
        if (!g.shrunkenIncludeAll && (!flags || e >= numFlags || (flags[e] & 1))) continue;
        // Node count from the type table, checked against the connectivity.
        const int count = elements->GetNumElementNodes(e);
        const int start = elements->GetElementNodeStart(e);
        // Up to 20 nodes fit the fixed points and colours arrays. An element with a node outside
        // the node array is skipped whole.
        if (count < 1 || count > 20 || start < 0 || start + count > numConnects) continue;
        VTVector c(0.0f, 0.0f, 0.0f);
        bool ok = true;
        for (int k = 0; k < count && ok; ++k) {
            const int node = connects[start + k];
            ok = node >= 0 && node < numNodes;
            if (ok) points[k] = (*coords)[node];
            if (ok) c += points[k];
        }
        if (!ok) continue;
        c = c / float(count);
        for (int k = 0; k < count; ++k) points[k] = points[k] + (c - points[k]) * f;
        // Colour indices: read only within the colour-index array.
        auto at = [&](long long i) -> VTushort { return i >= 0 && i < numIndices ? indexData[i] : VTushort(0); };
        const VTushort* elementColours = colours;
        int numElementColours = 0;
        int drawMapping = 99;
        if (perElement) {
            // A per-element colour is set once, before the element is drawn.
            VTSetResultColor(legend, at(e));
        } else if (legend && (mapping == 1 || mapping == 3)) {
            // Node colours are read by node number and element-node colours by connectivity
            // position. Both are drawn as mapping 3, since the colours are then in element node
            // order.
            for (int k = 0; k < count; ++k) colours[k] = at(mapping == 1 ? connects[start + k] : start + k);
            numElementColours = count;
            drawMapping = 3;
        } else if (legend && mapping == 4) {
            // Face colours are read from the element's first face index, capped at 20 faces. An
            // element without a face start gets index 0 for every face.
            const int first = elements->GetElementFaceStartIndex(e);
            const int faces = elementType >= 0 && elementType < VT_NUM_ELEMENT_TYPES
                                  ? VTElementTypeTable[elementType].iNumFaces : 0;
            for (int k = 0; k < faces && k < 20; ++k) colours[k] = first < 0 ? VTushort(0) : at(first + k);
            numElementColours = faces < 20 ? faces : 20;
            drawMapping = 4;
        } else if (legend && mapping == 5) {
            // Face-node values: the slice of the array from the element's start.
            elementColours = faceNodeFirst < numIndices ? indexData + faceNodeFirst : nullptr;
            numElementColours = elementColours ? int(std::min<long long>(faceNodes, numIndices - faceNodeFirst)) : 0;
            drawMapping = 5;
        }
        const VTElementExpansion* expansion = expansions && count >= 2 ? expansions->GetByID(e) : nullptr;
        // An element whose expansion is disabled is not drawn at all.
        if (expansion && expansion->GetDisabled()) continue;
        if (const VTBeamCrossSection* section = dynamic_cast<const VTBeamCrossSection*>(expansion)) {
            // The shrunk ends, with the colours of the ends when colours
            // run along the beam.
            const bool ends = drawMapping == 3 && numElementColours >= count;
            int endColours[3] = {0, 0, 0};
            for (int k = 0; ends && k < 3 && k < count; ++k) endColours[k] = colours[k];
            dc->SetLighting(g.lighting);
            vtpartdraw::DrawBeamSection(*section, *expansions, e, points, count, g.beamOffsetScale, g.smooth,
                                        ends ? legend : nullptr, endColours);
            continue;
        }
        dc->SetLighting(!lines && count >= 3 && g.lighting);
        // Shrunken elements go through VTDrawElement with the element type, filled or as lines,
        // and with the colour layout chosen above.
        VTDrawElement(dc, points, count, identity, elementType, true, !lines, drawMapping, elementColours,
                      numElementColours, legend);
    }
    // The texture is unbound after the loop, and colour material is switched off again after
    // filled drawing.
    if (texture) dc->BindFrameSetTexture(false, -1);
    if (!lines) dc->SetColorMaterial(false);
    return true;
}
bool VTPart::DrawExpandedElements(VTDrawContext* dc, VTElementExpansionManager* expansions, const VTViewSettings* vs,
                                  const VTColorLegend* legend) {
    const PA* a = GetPartAttributes();
    vtpartdraw::Geometry geo;
    // Like the label passes, this pass returns true on every exit, including when nothing can be
    // drawn.
    if (!dc || !a || !expansions || !geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return true;
    VTVector eye;
    dc->GetEyePosition(&eye);
    const bool byDistance = expansions->GetDistanceFlag() != 0;
    int mapping = 99;
    const VTUshortArray* indices = legend ? GetFringeColorIndices(&mapping) : nullptr;
    if (!indices) legend = nullptr;
    // A per-element colour is read at the polygon index p. Per-vertex colours come from the node
    // number or connectivity position.
    const bool perElement = legend && (GetEffectiveFringesType() == FRINGES_ITEM_COLORS || mapping == 2 || mapping == 4);
    const bool strips = legend && mapping == 1;
    const bool texture = legend && legend->IsActive();
    const VTubyte alpha = a->GetMaterial().alphaFront;
    VTPartitionerPlanes frustum;
    // Without frustum planes nothing is drawn. The planes are moved out by the largest section
    // extent before segments are clipped against them.
    if (!dc->GetFrustumPlanes(frustum, true) || frustum.GetNumPlanes() == 0) return true;
    frustum.OffsetPlanes(expansions->GetMaxExtent());
    const bool smoothLines = vs && vs->GetDrawSettings()->GetSmoothLines();
    // The cached lighting is restored at the end if far lines turned it off.
    const bool smooth = dc->GetCachedSmoothShading() != 0;
    const bool lighting = dc->GetCachedLighting() != 0;
    const PA::General& g = a->GetGeneral();

    // open tells whether a glBegin for far lines is pending, and last is the end of the last strip
    // vertex, so a following beam can continue the strip.
    bool open = false;
    bool litOff = false;
    VTVector last(0.0f, 0.0f, 0.0f);
    auto close = [&]() {
        if (open) glEnd();
        open = false;
    };
    auto send = [&](VTushort index) {
        if (legend && !perElement) vtpartdraw::SendFringe(legend, index, texture, alpha);
    };
    for (int p = 0; p < geo.NumPolygons(); ++p) {
        // Polygons with any of the flag bits 13 set are skipped. Only the first two nodes of a
        // polygon are drawn.
        if (GetPolygonFlag(p) & 13) continue;
        int start, size;
        if (!geo.Polygon(p, &start, &size) || size < 2) continue;
        const int n0 = geo.connects[start], n1 = geo.connects[start + 1];
        const VTVector& p0 = geo.nodes[n0];
        const VTVector& p1 = geo.nodes[n1];
        const int element = GetPolygonElement(p);
        VTushort c0 = 0, c1 = 0;
        if (legend && !perElement) {
            if (mapping == 1) {
                c0 = vtpartdraw::ColorIndexAt(indices, n0);
                c1 = vtpartdraw::ColorIndexAt(indices, n1);
            } else if (mapping == 3 || mapping == 5) {
                c0 = vtpartdraw::ColorIndexAt(indices, start);
                c1 = vtpartdraw::ColorIndexAt(indices, start + 1);
            }
        }
        const VTushort elementColour = perElement ? vtpartdraw::ColorIndexAt(indices, p) : VTushort(0);
        // Every expansion the table holds is a beam section; another kind is
        // drawn as a plain line.
        const VTBeamCrossSection* expansion = dynamic_cast<const VTBeamCrossSection*>(expansions->GetByID(element));
        if (expansion) {
            // A beam is drawn as a section when distance sorting is off or its first node is
            // closer than d, with squared values compared. Example: d 50 and an eye distance of 40
            // give 1600 below 2500, so the section is drawn.
            const float d = dc->GetDistanceForPixelSize(2.0f * expansion->GetExtent(), 1.0f);
            const VTVector toEye = p0 - eye;
            if (!byDistance || d * d > toEye.Dot(toEye)) {
                VTVector q0, q1;
                if (!frustum.ClipSegment(p0, p1, &q0, &q1)) continue;
                // Any open line batch is ended first, since DrawSegment draws primitives of its
                // own and glBegin cannot nest.
                close();
                if (perElement) vtpartdraw::SendFringe(legend, elementColour, texture, alpha);
                // Offset vectors 1 and 2, or 2 and 3 on a three-node beam's second half.
                const int k0 = vtpartdraw::IsSecondBeamHalf(geo.ifs, p) ? 1 : 0;
                expansion->DrawSegment(*expansions->GetOrientation(element), p0, p1,
                                       *expansions->GetOffsetVector(element, k0),
                                       *expansions->GetOffsetVector(element, k0 + 1), g.beamOffsetScale, smooth,
                                       perElement ? nullptr : legend, c0, c1);
                continue;
            }
            // A far beam: a line, without frustum test.
            if (open && strips && !p0.IsEqual(last)) close();
            if (!open) {
                // Smooth lines are drawn unlit. Lighting is turned off once and restored after the
                // loop.
                if (smoothLines && !litOff) {
                    dc->SetLighting(false);
                    litOff = true;
                }
                dc->SetLineSmooth(smoothLines);
                glBegin(strips ? GL_LINE_STRIP : GL_LINES);
                open = true;
                if (strips) {
                    send(c0);
                    glVertex3f(p0.x, p0.y, p0.z);
                }
            }
            if (!smoothLines) {
                // Lit so that it faces the viewer.
                const VTVector along = p1 - p0;
                // The double cross product is perpendicular to the beam and lies in the plane of
                // the beam and the ray from the eye.
                VTVector n = (p0 - eye).Cross(along).Cross(along);
                n.Normalize();
                glNormal3f(n.x, n.y, n.z);
            }
            if (perElement) vtpartdraw::SendFringe(legend, elementColour, texture, alpha);
            // Separate lines need both ends, while a strip only adds the far end to the point
            // already sent.
            if (!strips) {
                send(c0);
                glVertex3f(p0.x, p0.y, p0.z);
            }
            send(c1);
            glVertex3f(p1.x, p1.y, p1.z);
            last = p1;
            continue;
        }
        // A polygon without a beam section becomes one plain line, at the polygon line width, in
        // its own batch.
        close();
        dc->SetLineWidth(g.polygonLineWidth);
        glBegin(GL_LINES);
        if (perElement) vtpartdraw::SendFringe(legend, elementColour, texture, alpha);
        send(c0);
        glVertex3f(p0.x, p0.y, p0.z);
        send(c1);
        glVertex3f(p1.x, p1.y, p1.z);
        glEnd();
    }
    // The last open batch is closed, lighting is restored if it was turned off, and line smoothing
    // is switched off.
    close();
    if (litOff) dc->SetLighting(lighting);
    dc->SetLineSmooth(false);
    return true;
}
