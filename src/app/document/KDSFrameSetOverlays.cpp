// The overlays of the application's frame set, drawn after each frame:
// highlighted sets, node-set labels, boundary conditions, node and element
// numbers, the picked and highlighted items, user labels and measurements.
#include <GL/gl.h>

#include <algorithm>

#include "KDS2DLabelList.h"
#include "VTONumeric.h"
#include "KDSBoundaryConditionList.h"
#include "KDSDrawLabel.h"
#include "KDSFrameSet.h"
#include "KDSLabelDrawer.h"
#include "KDSLabelGroup.h"
#include "KDSLabelManager.h"
#include "KDSNodeSetList.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOIFSGeometry.h"
#include "VTOLabels.h"
#include "VTOPart.h"

namespace {

const VTubyte kBlue[3] = {0, 0, 255};
const VTubyte kRed[3] = {255, 0, 0};
const VTubyte kCyan[3] = {0, 255, 255};
const VTubyte kMagenta[3] = {255, 0, 255};


// Label at `position` with `textColor` in color slot 0; callers set slot 1 through SetBox and may
// overwrite slot 0 afterwards, as the highlighted-node label does.
VTLabel MakeLabel(const VTString& text, const VTVector& position, const VTubyte* textColor) {
    VTLabel label(text);
    label.SetPosition(position);
    label.SetColor(0, textColor[0], textColor[1], textColor[2], 255);
    return label;
}

// Sets color slot 1, the slot the callers use for a label's box, fully opaque.
void SetBox(VTLabel& label, VTubyte r, VTubyte g, VTubyte b) { label.SetColor(1, r, g, b, 255); }

// Draws everything queued on `dc` and then empties the queue, so each overlay section flushes its
// own labels and none are carried into the next section's flush.
void DrawAndClearLabels(VTDrawContext* dc) {
    dc->DrawQueuedLabels();
    dc->ClearQueuedLabels();
}

}  // namespace

// Called after each frame is drawn; the trailing flag is ignored and the overlay's result is
// passed back.
bool KDSFrameSet::DrawAfterFrame(VTDrawContext* dc, VTView* view, int frameIndex, bool) {
    return DrawOverlay(dc, view, frameIndex);
}

// Returns the master node (or element) displacements of `frame`, read once from the project and
// cached in m_frameDisplacements[frame]; later calls return the cached array, which the cache
// owns. The result is null when the generator's displacement result ID is not 1, the index is
// outside the cache, the drawn frame's ID differs from the ID recorded for the slot, or the
// project read fails.
const VTVectorArray* KDSFrameSet::FetchFrameDisplacements(int frame, bool nodes) const {
    const VTFrameGenerator* generator = GetFrameGenerator();
    if (!generator || generator->GetDisplacementResultID() != 1 ||
        !VTIsValidIndex(frame, static_cast<int>(m_frameDisplacements.size())))
        return nullptr;
    // The cache is changed from a const method, so it must be mutable; the slot chosen by `nodes`
    // is filled at most once per entry.
    FrameDisplacements& held = m_frameDisplacements[static_cast<size_t>(frame)];
    std::unique_ptr<VTVectorArray>& slot = nodes ? held.nodes : held.elements;
    if (slot) return slot.get();
    VTFrame* drawn = const_cast<KDSFrameSet*>(this)->GetFrame(frame);
    KDSProject* project = const_cast<KDSFrameSet*>(this)->GetProject();
    // A frame whose ID no longer matches the recorded one is not read, so another step's
    // displacements are never cached under this index.
    if (!drawn || !project || drawn->GetFrameID() != held.frameId) return nullptr;
    std::unique_ptr<VTVectorArray> fetched(new VTVectorArray);
    // The project is read by the frame's stored frame ID, not by the frame's position in the frame
    // set.
    const int step = drawn->GetStoredFrameID();
    // After a failed read the slot stays empty, so the next call tries the read again.
    if (!(nodes ? project->GetMasterNodeDispl(step, *fetched) : project->GetMasterElementDispl(step, *fetched)))
        return nullptr;
    slot = std::move(fetched);
    return slot.get();
}

const VTVectorArray* KDSFrameSet::GetNodeDisplacements(int frame) const { return FetchFrameDisplacements(frame, true); }

const VTVectorArray* KDSFrameSet::GetElementDisplacements(int frame) const {
    return FetchFrameDisplacements(frame, false);
}

// True only when the generator's displacement result ID is 1, the cache has exactly one entry per
// frame, and common part attribute 16003 reads back as on; a failed attribute read counts as off.
bool KDSFrameSet::IsDrawnDisplaced() const {
    const VTFrameGenerator* generator = GetFrameGenerator();
    if (!generator || generator->GetDisplacementResultID() != 1) return false;
    const int frames = GetNumFrames();
    if (frames == 0 || static_cast<int>(m_frameDisplacements.size()) != frames) return false;
    bool on = false;
    return const_cast<KDSFrameSet*>(this)->GetCommonPartAttributeBool(16003, &on, 0, -1) && on;
}

// Places a node label (kind 1) or an element label (any other kind) at its stored position. When
// `displaced`, it adds the frame's displacement times m_displacementScale, then adds depthOffset *
// k and the item's own offset along the unit depthOffset direction. Example: position (0,0,0),
// displacement (1,0,0), scale 10, depthOffset (0,0,0.5), k 2 and item offset 3 give (10,0,0) +
// (0,0,1) + (0,0,3) = (10,0,4). False for an index out of range or an undefined position.
bool KDSFrameSet::GetLabelPoint(int kind, int index, int frameIndex, bool displaced, float k,
                                const VTVector& depthOffset, VTVector& out) const {
    const bool node = kind == 1;
    const VTVectorArray& positions = node ? m_nodeLabelPositions : m_elementLabelPositions;
    const VTFloatArray& offsets = node ? m_nodeLabelOffsets : m_elementLabelOffsets;
    if (!VTIsValidIndex(index, positions.GetNumItems())) return false;
    out = positions[index];
    if (out.IsUndefined()) return false;
    if (displaced) {
        const VTVectorArray* displacements = node ? GetNodeDisplacements(frameIndex) : GetElementDisplacements(frameIndex);
        // A missing, short or undefined displacement leaves the label at its undisplaced place
        // instead of failing.
        if (displacements && VTIsValidIndex(index, displacements->GetNumItems()) && !(*displacements)[index].IsUndefined())
            out += (*displacements)[index] * m_displacementScale;
    }
    // Items without a stored offset get 0 and move only by depthOffset * k.
    const float offset = VTIsValidIndex(index, offsets.GetNumItems()) ? offsets[index] : 0.0f;
    out += depthOffset * k + depthOffset.GetNormalized() * offset;
    return !out.IsUndefined();
}

// Gives both the true displaced node position (displacement unscaled) and the drawn one
// (displacement times m_displacementScale); both stay undefined for a bad index or an undefined
// position. Example: position (1,0,0), displacement (0.01,0,0) and scale 100 give true (1.01,0,0)
// and drawn (2,0,0).
void KDSFrameSet::GetMeasurementPoint(int nodeIndex, int frameIndex, bool displaced, VTVector& truePoint,
                                      VTVector& drawnPoint) const {
    truePoint.SetUndefined();
    drawnPoint.SetUndefined();
    if (!VTIsValidIndex(nodeIndex, m_nodeLabelPositions.GetNumItems())) return;
    const VTVector position = m_nodeLabelPositions[nodeIndex];
    if (position.IsUndefined()) return;
    truePoint = drawnPoint = position;
    const VTVectorArray* displacements = displaced ? GetNodeDisplacements(frameIndex) : nullptr;
    if (displacements && VTIsValidIndex(nodeIndex, displacements->GetNumItems()) &&
        !(*displacements)[nodeIndex].IsUndefined()) {
        truePoint += (*displacements)[nodeIndex];
        drawnPoint += (*displacements)[nodeIndex] * m_displacementScale;
    }
}

// Draws the listed part-local polygons through the part's drawn nodes, each
// vertex moved by `offset`. With `parts`, entry i belongs to part parts[i]
// of the frame; otherwise every entry belongs to `part`. Entries naming a
// part or polygon the drawn frame lacks are skipped.
void KDSFrameSet::DrawPolygons(VTDrawContext* dc, VTFrame* frame, VTPart* part, const VTIntArray& polygons,
                               const VTIntArray* parts, const VTVector& offset) {
    for (int i = 0; i < polygons.GetNumItems(); ++i) {
        VTPart* target = part;
        if (parts) {
            // With a parts list, each entry's part is looked up by its own frame part index; an
            // entry beyond that list is skipped rather than falling back to `part`.
            target = frame && VTIsValidIndex(i, parts->GetNumItems()) ? frame->GetPart((*parts)[i]) : nullptr;
            if (!target) continue;
        }
        const VTPartIFS* surface = target->GetPartIFS();
        const VTVectorArray* nodes = target->GetCurrentNodeArray();
        const int polygon = polygons[i];
        // A regenerated frame may have fewer polygons than the list names.
        if (!surface || !nodes || !VTIsValidIndex(polygon, surface->GetNumPolygons())) continue;
        const int n = surface->GetPolygonNumNodes(polygon);
        if (n < 2) continue;
        const int* vertices = surface->GetPolygon(polygon);
        // A two-node polygon is drawn as a single line segment, and a larger one as one filled
        // polygon.
        glBegin(n == 2 ? GL_LINES : GL_POLYGON);
        for (int j = 0; j < n; ++j) {
            // A vertex outside the part's node array is left out, so the primitive gets fewer
            // vertices than the polygon lists.
            if (!VTIsValidIndex(vertices[j], nodes->GetNumItems())) continue;
            const VTVector p = (*nodes)[vertices[j]] + offset;
            dc->Vertex(p);
        }
        glEnd();
    }
}

// Queues the ID of every item whose visibility flag is exactly 1, blue for nodes and red for
// elements, at its label point with depth factor 1, then flushes. The loop runs over the label
// positions, and an item without a visibility flag is skipped.
void KDSFrameSet::DrawNumbers(VTDrawContext* dc, int frameIndex, bool displaced, bool nodes,
                              const VTVector& depthOffset) {
    KDSProject* project = GetProject();
    const VTIntArray& visible = nodes ? m_nodeVisible : m_elementVisible;
    const int count = nodes ? m_nodeLabelPositions.GetNumItems() : m_elementLabelPositions.GetNumItems();
    for (int i = 0; i < count; ++i) {
        if (!VTIsValidIndex(i, visible.GetNumItems()) || visible[i] != 1) continue;
        VTVector point;
        if (!GetLabelPoint(nodes ? 1 : 4, i, frameIndex, displaced, 1.0f, depthOffset, point)) continue;
        VTString text;
        // The label shows the project's node or element ID, not the document index i.
        text.Format("%d", nodes ? project->GetNodeIdAt(i) : project->GetElementIdAt(i));
        dc->AddTextLabel(point, text, nodes ? kBlue : kRed);
    }
    DrawAndClearLabels(dc);
}

// Draws the overlay sections in a fixed order: highlighted sets, node-set labels, boundary
// conditions, node and element numbers, the picked element, the highlighted element, the
// highlighted node, user labels and then measurements. Labels are flushed after each section.
// Returns false only when there is no project or no draw context.
bool KDSFrameSet::DrawOverlay(VTDrawContext* dc, VTView* view, int frameIndex) {
    KDSProject* project = GetProject();
    if (!project || !dc) return false;
    const KDSNodeSetList* nodeSets = project->GetNodeSets();
    const bool nodeSetsWanted = nodeSets && nodeSets->HasSelection();
    KDSLabelManager* labels = project->GetLabelManager();
    const bool displaced = IsDrawnDisplaced();
    // A non-null label manager alone counts as something to draw, even when no group is visible.
    const bool anything = m_bShowMasterElementNumbers || m_bShowMasterNodeNumbers || m_bShowBoundaryConditions ||
                          nodeSetsWanted || HasMasterElement() || m_highlightElementIndex >= 0 ||
                          m_highlightNodeIndex >= 0 || m_highlightParts.GetNumItems() > 0 || labels;
    // With nothing else to show, the measurements are still drawn.
    if (!anything) {
        DrawMeasurements(dc, view, frameIndex, displaced);
        return true;
    }

    VTVector d;
    // d is the depth offset for factor 1; the sections scale it (0.9 for set highlights, 1 for
    // numbers, 2 for picked and highlighted labels) so the layers are offset by different
    // multiples.
    dc->GetDepthOffsetVector(1.0f, d);
    VTFrame* frame = GetFrame(frameIndex);
    VTFrameGenerator* generator = GetFrameGenerator();

    // Highlighted sets.
    if (m_highlightParts.GetNumItems() > 0 && frame && generator && generator->GetSetMode() == 0) {
        dc->SetLighting(false);
        dc->SetColor3ub(kMagenta);
        DrawPolygons(dc, frame, nullptr, m_highlightPolygons, &m_highlightParts, d * 0.9f);
    }

    // Node-set labels.
    if (nodeSetsWanted) {
        // Only highlighted sets whose position is in range are labelled, and within them only
        // nodes with a nonzero visibility flag.
        for (int position : nodeSets->GetHighlightedSets()) {
            if (!VTIsValidIndex(position, nodeSets->GetCount())) continue;
            for (int node : nodeSets->At(position).nodes) {
                if (!VTIsValidIndex(node, m_nodeVisible.GetNumItems()) || !m_nodeVisible[node]) continue;
                VTVector point;
                if (!GetLabelPoint(1, node, frameIndex, displaced, 1.0f, d, point)) continue;
                VTString text;
                text.Format("Node %d", project->GetNodeIdAt(node));
                VTLabel label = MakeLabel(text, point, kBlue);
                SetBox(label, 240, 240, 240);
                // Color slot 2 is set to magenta, while the box in slot 1 stays light grey.
                label.SetColor(2, 255, 0, 255, 255);
                dc->AddLabel(label);
            }
        }
        DrawAndClearLabels(dc);
    }

    // Boundary conditions.
    const KDSBoundaryConditionList* conditions = project->GetBoundaryConditions();
    // Each condition is labelled at its node with the node ID followed by its six codes, for
    // example "Node 12: 1 1 1 0 0 0".
    if (m_bShowBoundaryConditions && conditions && conditions->GetCount() > 0) {
        for (int i = 0; i < conditions->GetCount(); ++i) {
            const KDSBoundaryCondition& c = conditions->At(i);
            if (!VTIsValidIndex(c.nodeIndex, m_nodeVisible.GetNumItems()) || !m_nodeVisible[c.nodeIndex]) continue;
            VTVector point;
            if (!GetLabelPoint(1, c.nodeIndex, frameIndex, displaced, 1.0f, d, point)) continue;
            VTString text;
            text.Format("Node %d: %d %d %d %d %d %d", c.nodeId, c.codes[0], c.codes[1], c.codes[2], c.codes[3],
                        c.codes[4], c.codes[5]);
            VTLabel label = MakeLabel(text, point, kBlue);
            SetBox(label, 240, 240, 240);
            // These labels go to the context's label drawer directly and are skipped when the
            // context has none.
            if (dc->GetLabelDrawer()) dc->GetLabelDrawer()->AddLabel(label);
        }
        DrawAndClearLabels(dc);
    }

    if (m_bShowMasterNodeNumbers) DrawNumbers(dc, frameIndex, displaced, true, d);
    if (m_bShowMasterElementNumbers) DrawNumbers(dc, frameIndex, displaced, false, d);

    // The picked master element.
    if (HasMasterElement()) {
        VTPart* part = frame ? frame->GetPart(m_pickedPart) : nullptr;
        dc->SetLighting(false);
        dc->SetColor3ub(kCyan);
        if (part) DrawPolygons(dc, frame, part, m_pickedElementPolygons, nullptr, d);
        // With a nonzero m_pickedTensDigit, the picked master node and element are labelled at
        // their label points with depth factor 2. Otherwise the element ID is placed at the picked
        // part's hit vertex, moved by 2d, and only when that vertex is in range.
        if (m_pickedTensDigit != 0) {
            VTVector point;
            VTString text;
            if (GetLabelPoint(1, m_masterNodeIndex, frameIndex, displaced, 2.0f, d, point)) {
                text.Format("Node %d, element end %d", m_masterNodeId, m_pickedElementEnd);
                dc->AddTextLabel(point, text, kBlue);
            }
            if (GetLabelPoint(4, m_masterElementIndex, frameIndex, displaced, 2.0f, d, point)) {
                text.Format("Element %d", m_masterElementId);
                dc->AddTextLabel(point, text, kRed);
            }
        } else if (part) {
            const VTVectorArray* nodes = part->GetCurrentNodeArray();
            if (nodes && VTIsValidIndex(m_pickedHitVertex, nodes->GetNumItems())) {
                VTString text;
                text.Format("Element %d", m_masterElementId);
                dc->AddTextLabel((*nodes)[m_pickedHitVertex] + d * 2.0f, text, kRed);
            }
        }
        DrawAndClearLabels(dc);
    }

    // The highlighted master element.
    if (m_highlightElementIndex >= 0) {
        // The geometry comes from m_masterElementPolygons in part m_highlightElementPart, and the
        // label from the element's own label point.
        VTPart* part = frame ? frame->GetPart(m_highlightElementPart) : nullptr;
        dc->SetLighting(false);
        dc->SetColor3ub(kMagenta);
        if (part) DrawPolygons(dc, frame, part, m_masterElementPolygons, nullptr, d);
        VTVector point;
        if (GetLabelPoint(4, m_highlightElementIndex, frameIndex, displaced, 2.0f, d, point)) {
            VTString text;
            text.Format("Element %d", m_highlightElementId);
            dc->AddTextLabel(point, text, kRed);
        }
        DrawAndClearLabels(dc);
    }

    // The highlighted master node (shown also where the node is hidden).
    if (m_highlightNodeIndex >= 0) {
        dc->SetLighting(false);
        VTVector point;
        // Depth factor 2 puts this label at the same layer as the picked-item labels, further out
        // than the numbers drawn at factor 1.
        if (GetLabelPoint(1, m_highlightNodeIndex, frameIndex, displaced, 2.0f, d, point)) {
            VTString text;
            text.Format("Node %d", m_highlightNodeId);
            VTLabel label = MakeLabel(text, point, kMagenta);
            label.SetColor(0, 255, 255, 255, 255);
            SetBox(label, 255, 0, 255);
            dc->AddLabel(label);
        }
        DrawAndClearLabels(dc);
    }

    // User labels come before measurements, which are drawn last in every path through this
    // method.
    if (labels) DrawUserLabels(dc, view, labels, frameIndex, displaced, d);
    DrawMeasurements(dc, view, frameIndex, displaced);
    return true;
}

// Draws user labels in two passes. First come visible-group labels attached at their node or
// element as plain black text, skipping any label the view holds as a detached 2D label. Then,
// when the view is a KDSView, the detached labels are drawn as boxes with a leader to their point.
// Labels with an unresolved index (below 0) or on a hidden item are not drawn in either pass.
void KDSFrameSet::DrawUserLabels(VTDrawContext* dc, VTView* view, KDSLabelManager* labels, int frameIndex,
                                 bool displaced, const VTVector& d) {
    KDSView* kdsView = dynamic_cast<KDSView*>(view);
    // Label point of a label whose item's visibility flag is nonzero, at depth factor 2; any kind
    // other than node is treated as an element.
    auto position = [&](const KDSLabel* label, VTVector& out) {
        const bool node = label->m_kind == KDSLabel::KIND_NODE;
        const VTIntArray& visible = node ? m_nodeVisible : m_elementVisible;
        if (!VTIsValidIndex(label->m_index, visible.GetNumItems()) || !visible[label->m_index]) return false;
        return GetLabelPoint(node ? 1 : 4, label->m_index, frameIndex, displaced, 2.0f, d, out);
    };

    const VTubyte black[3] = {0, 0, 0};
    for (int g = 0; g < labels->GetNumGroups(); ++g) {
        const KDSLabelGroup* group = labels->GetGroup(g);
        if (!group || !group->m_bVisible) continue;
        for (int i = 0; i < group->GetNumLabels(); ++i) {
            const KDSLabel* label = group->GetLabel(i);
            if (label->m_index < 0 || (kdsView && kdsView->Has2DLabel(label))) continue;
            VTVector point;
            if (!position(label, point)) continue;
            dc->AddTextLabel(point, label->m_text, black);
        }
    }
    DrawAndClearLabels(dc);

    if (!kdsView) return;
    KDS2DLabelList& detached = kdsView->Get2DLabels();
    if (detached.GetNumItems() == 0) return;
    // The viewport gives x, y, width and height; the stored rectangles are fractions of width and
    // height, scaled back to pixels here. Example: r.x0 0.25 in an 800-pixel-wide viewport at x 0
    // gives corner x 200.
    const int* vp = dc->GetViewport();
    const int width = vp[2], height = vp[3];
    KDSLabelDrawer drawer(dc);
    KDSDrawLabel templateLabel;
    templateLabel.SetLeaderMode(true);
    std::vector<KDS2DLabel*> queued;
    for (int i = 0; i < detached.GetNumItems(); ++i) {
        KDS2DLabel* entry = detached.GetAt(i);
        const KDSLabel* label = entry ? entry->GetLabel() : nullptr;
        if (!label || label->m_index < 0) continue;
        VTVector point;
        if (!position(label, point)) continue;
        templateLabel.SetText(label->m_text);
        templateLabel.SetLeaderPoint(point);
        VTVector anchor = point;
        // A detached label with a stored rectangle is anchored at the unprojection of its
        // left-bottom corner at window depth 0, and one without keeps its item's point. A failed
        // unprojection skips the label.
        if (entry->IsRectangleDefined()) {
            const VTFloatRect& r = entry->GetRectangle();
            const int corner[2] = {vp[0] + int(r.x0 * float(width)), vp[1] + int(r.y0 * float(height))};
            if (!dc->UnProjectFromWindow(corner, 0.0, anchor)) continue;
        }
        templateLabel.SetPosition(anchor);
        // Only labels the drawer accepted are remembered, so queued[n] pairs with the n-th
        // rectangle that DrawAll appends.
        if (!drawer.AddLabel(templateLabel)) continue;
        queued.push_back(entry);
    }
    std::vector<VTIntRect> rectangles;
    const int bold = VTBitmapFont::BOLD;
    // Everything is drawn in bold, and each drawn box is written back to its entry, together with
    // the viewport size, as that label's rectangle.
    drawer.DrawAll(&rectangles, &bold);
    drawer.ClearLabels();
    for (size_t n = 0; n < queued.size() && n < rectangles.size(); ++n) {
        const VTIntRect& r = rectangles[n];
        queued[n]->SetRectangle(r.x0, r.y0, r.x1, r.y1, width, height);
    }
}

// The displaced flag is not passed on; m_measurements draws by frame index alone.
void KDSFrameSet::DrawMeasurements(VTDrawContext* dc, VTView* view, int frameIndex, bool) {
    m_measurements.Draw(dc, view, frameIndex);
}
