// The passes a part draws over its surface: item overlays, second-surface
// edges, vectors, normals, contour lines, selection marks, mesh and outline
// lines, the undeformed mesh, the highlight, shrunken and expanded elements,
// labels, numeric values and element results. Until their drawing is in
// place they draw nothing.
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartLabelSelection.h"
#include "VTOPartitionerPlanes.h"
#include "VTOViewSettings.h"

namespace {

typedef VTFrameSetPartAttributes PA;

// The items a label pass tested, in their stored order: what each stands
// for (node, polygon, ...), where its label goes and whether it is in view.
struct LabelCandidates {
    VTIntArray items;
    VTVectorArray positions;
    VTUbyteArray inView;
    VTFloatArray squaredDistances;
    bool Add(int item, const VTVector& position, const VTPartitionerPlanes& frustum, const VTVector& eye) {
        const bool inside = frustum.GetNumPlanes() == 0 || frustum.TestPoint(position);
        const VTVector d = position - eye;
        const int n = items.GetNumItems();
        return items.Set(n, item) && positions.Set(n, position) && inView.Set(n, inside ? 1 : 0) &&
               squaredDistances.Set(n, d.x * d.x + d.y * d.y + d.z * d.z);
    }
};

// The frame's total of an item count over its parts (the part alone when it
// is in no frame).
long long FrameItems(const VTPart* part, int (VTPart::*count)() const) {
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
    VTFrameSet* fs = part->GetFrameSet();
    if (!fs) return;
    const VTFrameSetAttributes* a = fs->GetAttributes();
    const long long frameItems = FrameItems(part, count);
    *draw = VTPartLabelBudget(a->m_iMaxNumLabelsToDraw, (part->*count)(), frameItems);
    *sort = VTPartLabelBudget(a->m_iMaxNumLabelsToSort, (part->*count)(), frameItems);
}

// Queues the labels of the candidates the budgets select, lifted toward the
// eye, with the text the function gives for a candidate's item.
template <typename TextOf>
bool QueueLabels(VTDrawContext* dc, const VTViewSettings* vs, const LabelCandidates& c, int draw, int sort,
                 TextOf textOf) {
    VTIntArray tested;
    for (int i = 0; i < c.items.GetNumItems(); ++i)
        if (!tested.Set(i, i)) return false;
    VTIntArray chosen;
    if (!VTSelectLabelItems(tested, c.inView, c.squaredDistances.GetData(), draw, sort, &chosen)) return false;
    VTVector lift(0.0f, 0.0f, 0.0f);
    if (vs) dc->GetDepthOffsetVector(vs->GetDrawSettings()->GetVectorAndLabelLiftFactor(), lift);
    VTString text;
    for (int i = 0; i < chosen.GetNumItems(); ++i) {
        const int k = chosen[i];
        if (!textOf(c.items[k], &text)) continue;
        dc->AddTextLabel(c.positions[k] + lift, text, nullptr);
    }
    return true;
}

// Whether every node of the element indexes the node array.
bool ElementNodesIn(const VTDataFEMElements* elements, int element, int numNodes) {
    const int* nodes = elements->GetElementNodes(element);
    const int count = elements->GetNumElementNodes(element);
    if (!nodes || count < 1) return false;
    for (int k = 0; k < count; ++k)
        if (nodes[k] < 0 || nodes[k] >= numNodes) return false;
    return true;
}

// Frustum planes and eye in part coordinates.
void ViewOf(VTDrawContext* dc, VTPartitionerPlanes* frustum, VTVector* eye) {
    dc->GetFrustumPlanes(*frustum, true);
    dc->GetEyePosition(eye);
}

}  // namespace

bool VTPart::DrawNumericValues(VTDrawContext*, const VTColorLegend*, bool, const VTViewSettings*) { return true; }
bool VTPart::DrawElementResults(VTDrawContext*, const VTViewSettings*) { return true; }
bool VTPart::DrawVectors(VTDrawContext*, const VTColorLegend*) { return true; }
bool VTPart::DrawHighlight(VTDrawContext* dc, const VTViewSettings* vs) {
    VTFrameSet* fs = GetFrameSet();
    const PA* a = GetPartAttributes();
    if (!dc || !fs || !a) return true;
    const int mode = fs->GetAttributes()->m_iPartHighlightMode;
    const VTDrawSettings* ds = vs ? vs->GetDrawSettings() : nullptr;
    dc->SetLighting(false);
    glColor3f(1.0f, 1.0f, 1.0f);
    VTVector lift;
    dc->GetDepthOffsetVector(ds ? ds->GetMeshLiftFactor() : 0.0f, lift);
    glPushMatrix();
    glTranslatef(lift.x, lift.y, lift.z);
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
    if (draw <= 0) return true;
    dc->SetLighting(false);
    glColor3f(1.0f, 1.0f, 1.0f);
    VTPartitionerPlanes frustum;
    VTVector eye;
    ViewOf(dc, &frustum, &eye);
    const PA::General& g = a->GetGeneral();
    const int numNodes = coords->GetNumItems();
    LabelCandidates c;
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
        const VTubyte* types = referencedOnly && m_pPartIFS ? m_pPartIFS->GetNodeTypes() : nullptr;
        const int numTypes = types ? m_pPartIFS->GetNumNodeTypes() : 0;
        for (int i = 0; i < numNodes; ++i) {
            if (types && (i >= numTypes || !(types[i] & 1))) continue;
            if (!c.Add(i, (*coords)[i], frustum, eye)) return true;
        }
    }
    QueueLabels(dc, vs, c, draw, sort,
                [&](int node, VTString* text) { return GetNodeLabelText(node, labelType, text); });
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
    for (int p = 0; p < m_pPartIFS->GetNumPolygons(); ++p) {
        const int element = GetPolygonElement(p);
        if (element < 0 || element >= numElements || !ElementNodesIn(elements, element, coords->GetNumItems()))
            continue;
        const VTubyte face = m_pPartIFS->GetPolygonElementFace(p);
        VTVector at(0.0f, 0.0f, 0.0f);
        // A face the element type does not have: the polygon's own centre.
        if (elements->GetElementSurfaceCentroid(element, face, *coords, &at, shrink > 0.0f ? &shrink : nullptr) == 0 &&
            face != 255)
            GetPolygonCenter(&at, p, true);
        if (!c.Add(p, at, frustum, eye)) return true;
    }
    QueueLabels(dc, vs, c, draw, sort, [&](int polygon, VTString* text) {
        return GetElementLabelText(GetPolygonElement(polygon), m_pPartIFS->GetPolygonElementFace(polygon), labelType,
                                   text);
    });
    return true;
}
bool VTPart::DrawContourLines(VTDrawContext*, const VTViewSettings*) { return true; }
bool VTPart::DrawShrunkenElements(VTDrawContext*, const float*, bool, bool) { return false; }
bool VTPart::DrawExpandedElements(VTDrawContext*, VTElementExpansionManager*, const VTViewSettings*,
                                  const VTColorLegend*) {
    return true;
}
