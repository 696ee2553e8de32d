/*
 * Adapts the engine frame set to the document. The engine hooks fill new legends, settings and
 * part attributes from the document, and OnDisplayModelGenerated caches label positions,
 * per-element and per-node visibility flags, the node-to-element adjacency and per-frame
 * displacement slots. Element flags are the source, and UpdateNodeVisibility derives the node
 * flags through the adjacency, so it hides every node until the first generation has built it.
 * Picking runs PickAt, then PickMasterElement stores the hit, and BuildPickedElementPolygons maps
 * the element's model polygons to part-local polygons of frame 0 through CollectPartPolygons, as
 * BuildMasterElementPolygons does for the highlighted element.
 */
#include "KDSFrameSet.h"
#include "VTONumeric.h"

#include <algorithm>
#include <cmath>

#include "KDSProject.h"
#include "VTOAlloc.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODatabase.h"
#include "VTODisplayNodes.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPick.h"
#include "VTOResultSettings.h"

namespace {

// The set ID that IsOnlyWorkSetShown expects as the only visible set.
const int kWorkSetId = 2147483647;


}  // namespace

KDSFrameSet::KDSFrameSet()
    : m_bShowMasterElementNumbers(false),
      m_bShowMasterNodeNumbers(false),
      m_bShowBoundaryConditions(false),
      m_defaultZoomFactor(1.25f),
      m_defaultRotationAngle(22.5f),
      m_displacementScale(1.0f),
      m_bNodeElementsBuilt(false),
      m_measurements(this) {
    SetClassTag("KDSFrameSet");
    // Undefined, so OnDisplayModelGenerated imposes no fringe range until the user sets one.
    m_userScalarRange.SetUndefined();
    // The pick and highlight fields have no initialisers; these calls and assignments set them to
    // -1 (nothing) before any getter can read them.
    ClearPickedMasterElement();
    ClearMasterElement();
    m_highlightElementId = -1;
    m_highlightElementPart = m_highlightElementPartNumber = -1;
    ClearHighlightNode();
}

KDSFrameSet::~KDSFrameSet() { FreeDisplacements(); }

// Null when there is no database or it is not a KDSProject; callers check for null.
KDSProject* KDSFrameSet::GetProject() const { return dynamic_cast<KDSProject*>(GetDatabase()); }

// ---------------------------------------------------------------------------
// Engine hooks

void KDSFrameSet::OnColorLegendCreated(VTColorLegend* legend) {
    VTFrameGenerator* generator = GetFrameGenerator();
    KDSProject* project = GetProject();
    // Only result legends of the current fringe result are renamed; all other legends keep the
    // engine's description.
    if (!legend || !generator || !project || legend->GetLegendKind() != VTColorLegend::KIND_RESULT) return;
    const int id = legend->GetResultID().resultID;
    if (id != generator->GetFringeResultID().resultID) return;
    // The legend takes the second of the project's two names for the result, with auto description
    // off; a result the project cannot name leaves the legend untouched.
    VTString first, second;
    if (!project->GetResultNames(id, first, second)) return;
    legend->SetAutoDescription(false);
    legend->SetName(second);
}

bool KDSFrameSet::OnScalarSettingsCreated(VTScalarSettings* settings) {
    // Full-range automatic scaling is switched off for each new scalar setting; the hook returns
    // false in every case.
    if (settings) settings->SetAutoFullRange(false);
    return false;
}

void KDSFrameSet::OnVectorSettingsCreated(VTVectorSettings* settings) {
    // New vector settings start black; ApplyVectorSettings later sets the record's colour.
    if (settings) settings->SetVectorColor(VTColorUbyte(0, 0, 0));
}

void KDSFrameSet::OnPartAttributesCreated(VTFrameSetPartAttributes* attributes) {
    KDSProject* project = GetProject();
    if (!attributes || !project) return;
    // Part IDs are 1-based and the project's records 0-based, so part ID 3 reads record 2; ID 0,
    // or an ID beyond the record count, leaves the engine defaults.
    const int part = attributes->GetPartID() - 1;
    if (!VTIsValidIndex(part, project->GetNumPartAttributes())) return;
    const KDSPartAttributes& record = project->GetPartAttributes(part);
    attributes->SetColor(VTColor(record.m_red, record.m_green, record.m_blue));
    // Any non-zero alpha marks the part transparent.
    attributes->SetTransparent(record.m_alpha != 0);
    attributes->SetAlpha(record.m_alpha, true);
    attributes->SetVisible(record.m_visible != 0);
    attributes->SetSmooth(record.m_smooth != 0);
}

bool KDSFrameSet::OnDisplayModelGenerated() {
    KDSProject* project = GetProject();
    if (!project) return false;
    // The picked polygons are rebuilt against the new parts first, so this happens even when a
    // later step fails.
    BuildPickedElementPolygons();

    // Label positions are fetched only once. On failure both arrays are freed, so the next
    // generation tries again, and the hook returns false.
    if (m_nodeLabelPositions.GetNumItems() == 0 &&
        !project->GetMasterNodePositions(m_nodeLabelPositions, m_nodeLabelOffsets)) {
        m_nodeLabelPositions.Free();
        m_nodeLabelOffsets.Free();
        return false;
    }
    if (m_elementLabelPositions.GetNumItems() == 0 &&
        !project->GetMasterElementPositions(m_elementLabelPositions, m_elementLabelOffsets)) {
        m_elementLabelPositions.Free();
        m_elementLabelOffsets.Free();
        return false;
    }

    const int elementCount = project->GetElementCount(), nodeCount = project->GetNodeCount();
    // Visibility flags are allocated once and start all visible; later generations keep the user's
    // choices.
    if (m_elementVisible.GetNumItems() == 0 && elementCount > 0) {
        if (!m_elementVisible.Alloc(elementCount, -1, true)) return false;
        m_elementVisible.SetAll(1);
    }
    if (m_nodeVisible.GetNumItems() == 0 && nodeCount > 0) {
        if (!m_nodeVisible.Alloc(nodeCount, -1, true)) return false;
        m_nodeVisible.SetAll(1);
    }
    // The adjacency is built once: every vertex links its node to its element, and AddUnique keeps
    // each element once. Example: vertices (node 3, element 7), (3, 7) and (3, 9) give node 3 the
    // list {7, 9}. Out-of-range indices are skipped, and without vertex items every list stays
    // empty.
    if (!m_bNodeElementsBuilt) {
        m_nodeElements.assign(static_cast<size_t>(nodeCount), VTIntArray());
        for (int v = 0; project->m_vertexItems && v < project->GetVertexCount(); ++v) {
            const int node = project->GetVertexNodeIndex(v), element = project->GetVertexElementIndex(v);
            if (VTIsValidIndex(node, nodeCount) && VTIsValidIndex(element, elementCount))
                m_nodeElements[static_cast<size_t>(node)].AddUnique(element);
        }
        m_bNodeElementsBuilt = true;
    }

    VTFrameGenerator* generator = GetFrameGenerator();
    // Slots are kept only when frames are displaced by result 1. The cache is resized to the frame
    // count, and a slot keeps its fetched arrays only while its frame ID is unchanged.
    if (generator && generator->GetDisplacementResultID() == 1) {
        // The master displacements are fetched when something asks for them:
        // here a frame whose ID changed only forgets what it held.
        const int frames = GetNumFrames();
        m_frameDisplacements.resize(static_cast<size_t>(std::max(frames, 0)));
        for (int i = 0; i < frames; ++i) {
            VTFrame* frame = GetFrame(i);
            FrameDisplacements& held = m_frameDisplacements[static_cast<size_t>(i)];
            const int id = frame ? frame->GetFrameID() : -1;
            if (held.frameId == id) continue;
            held.frameId = id;
            held.nodes.reset();
            held.elements.reset();
        }
        // The stored displacement scale is reapplied to result 1 in the database on each
        // generation.
        if (VTDatabase* database = GetDatabase())
            database->SetDisplacementScaleFactor(m_displacementScale, 1, VTResultID());
        UpdateDisplacements(true);
    }

    // A user fringe range overrides the engine range after each generation, and the hook then
    // returns what SetScalarRange returns.
    if (m_userScalarRange.IsValid() && generator && generator->GetFringeResultID().resultID >= 0)
        return SetScalarRange(m_userScalarRange.min, m_userScalarRange.max, generator->GetFringeResultID());
    return true;
}

void KDSFrameSet::FreeDisplacements() { m_frameDisplacements.clear(); }

// ---------------------------------------------------------------------------
// Display state

void KDSFrameSet::SetDisplacementScale(float factor) {
    if (!std::isfinite(factor) || !(factor > 0.0f)) return;
    VTFrameGenerator* generator = GetFrameGenerator();
    VTDatabase* database = GetDatabase();
    // The database factor is set only when a generator has a displacement result. The factor is
    // stored in any case, so OnDisplayModelGenerated reapplies it when frames use result 1.
    if (generator && database && generator->GetDisplacementResultID() >= 0)
        database->SetDisplacementScaleFactor(factor, generator->GetDisplacementResultID(), VTResultID());
    UpdateDisplacements(true);
    m_displacementScale = factor;
}

bool KDSFrameSet::IsOnlyWorkSetShown() const {
    const VTFrameGenerator* generator = GetFrameGenerator();
    if (!generator) return false;
    const VTIntArray& sets = generator->GetVisibleSetIDList();
    // True only for exactly one visible set equal to kWorkSetId; an empty list gives false.
    return sets.GetNumItems() == 1 && sets[0] == kWorkSetId;
}

bool KDSFrameSet::HasVisibleElements() const {
    for (int i = 0; i < m_elementVisible.GetNumItems(); ++i)
        if (m_elementVisible[i]) return true;
    return false;
}

void KDSFrameSet::SetElementsVisible(const VTIntArray& elementIndices, bool visible) {
    // Indices outside the flag array are skipped; node flags are recomputed after every change.
    for (int i = 0; i < elementIndices.GetNumItems(); ++i)
        if (VTIsValidIndex(elementIndices[i], m_elementVisible.GetNumItems())) m_elementVisible[elementIndices[i]] = visible;
    UpdateNodeVisibility();
}

void KDSFrameSet::SetAllElementsVisible(bool visible) {
    m_elementVisible.SetAll(visible ? 1 : 0);
    UpdateNodeVisibility();
}

void KDSFrameSet::InvertElementVisibility() {
    for (int i = 0; i < m_elementVisible.GetNumItems(); ++i) m_elementVisible[i] = m_elementVisible[i] ? 0 : 1;
    UpdateNodeVisibility();
}

void KDSFrameSet::ApplySetVisibility() {
    VTFrameGenerator* generator = GetFrameGenerator();
    KDSProject* project = GetProject();
    const int mode = generator ? generator->GetSetMode() : 0;
    // Mode 1 hides every element, then shows the elements of each shown set; mode 2 shows all,
    // then hides them. Other modes keep the element flags and only refresh the node flags. A set
    // with no group or no element list is skipped.
    if (project && (mode == 1 || mode == 2)) {
        m_elementVisible.SetAll(mode == 2 ? 1 : 0);
        const VTIntArray& sets = generator->GetVisibleSetIDList();
        for (int s = 0; s < sets.GetNumItems(); ++s) {
            const int group = project->FindGroupOfSet(sets[s]);
            if (group < 0) continue;
            VTIntArray elements;
            if (!project->GetGroupElements(elements, group)) continue;
            for (int e = 0; e < elements.GetNumItems(); ++e)
                if (VTIsValidIndex(elements[e], m_elementVisible.GetNumItems())) m_elementVisible[elements[e]] = (mode == 1);
        }
    }
    UpdateNodeVisibility();
}

void KDSFrameSet::UpdateNodeVisibility() {
    // A node is visible when any element in its adjacency list is visible, and the scan stops at
    // the first one. Nodes with no list yet, or with only out-of-range elements, are hidden.
    for (int n = 0; n < m_nodeVisible.GetNumItems(); ++n) {
        int visible = 0;
        if (static_cast<size_t>(n) < m_nodeElements.size()) {
            const VTIntArray& elements = m_nodeElements[static_cast<size_t>(n)];
            for (int k = 0; !visible && k < elements.GetNumItems(); ++k)
                visible = VTIsValidIndex(elements[k], m_elementVisible.GetNumItems()) && m_elementVisible[elements[k]];
        }
        m_nodeVisible[n] = visible;
    }
}

bool KDSFrameSet::SetHighlightNode(int nodeId) {
    KDSProject* project = GetProject();
    const int index = project ? project->GetNodeIndex(nodeId) : -1;
    // An unknown ID, or no document, clears the highlight index and returns false; the previous ID
    // stays as it was.
    if (index < 0) {
        m_highlightNodeIndex = -1;
        return false;
    }
    m_highlightNodeId = nodeId;
    m_highlightNodeIndex = index;
    return true;
}

void KDSFrameSet::ClearHighlightNode() {
    m_highlightNodeIndex = -1;
    m_highlightNodeId = 0;
}

bool KDSFrameSet::SetMasterElement(int elementId) {
    KDSProject* project = GetProject();
    if (!project) return false;
    const int element = project->GetElementIndex(elementId);
    if (element < 0) return false;
    VTIntArray polygons;
    // The document takes 1-based element numbers, hence index + 1.
    project->GetElementPolygons(element + 1, polygons);
    // The part number is the first polygon's 0-based part plus one. A value of 0 means there are
    // no polygons or no polygon-part table, and the call then fails without changing anything.
    const int partNumber = polygons.GetNumItems() > 0 && project->m_polygonPart ? project->GetPolygonPart(polygons[0]) + 1 : 0;
    if (partNumber <= 0) return false;
    // The same element in the same part keeps the polygons already built.
    if (partNumber == m_highlightElementPartNumber && element == m_highlightElementIndex) return true;
    m_highlightElementPart = partNumber - 1;
    m_highlightElementPartNumber = partNumber;
    m_highlightElementIndex = element;
    m_highlightElementId = elementId;
    BuildMasterElementPolygons();
    return true;
}

void KDSFrameSet::ClearMasterElement() {
    m_highlightElementPart = m_highlightElementPartNumber = -1;
    m_highlightElementIndex = -1;
    m_masterElementPolygons.Free();
}

void KDSFrameSet::CollectPartPolygons(int partIndex, const VTIntArray& modelPolygons, VTIntArray& out) const {
    out.Free();
    KDSProject* project = GetProject();
    VTFrame* frame = GetFrame(0);
    VTPart* part = frame ? frame->GetPart(partIndex) : nullptr;
    VTPartIFS* surface = part ? part->GetPartIFS() : nullptr;
    if (!project || !surface || modelPolygons.GetNumItems() == 0 || !project->m_partPolygonStart ||
        !VTIsValidIndex(partIndex, project->m_partCount))
        return;
    // The surface polygon's element value, checked against the part's polygon count, selects entry
    // start - 1 + element of m_partPolygons, whose value minus one is the model polygon; start 10
    // and element 3 read entry 12. The loop ends once as many polygons are found as were asked
    // for.
    const int start = project->m_partPolygonStart[partIndex];
    const int count = project->m_partPolygonStart[partIndex + 1] - start;
    for (int p = 0; p < surface->GetNumPolygons() && out.GetNumItems() < modelPolygons.GetNumItems(); ++p) {
        const int element = surface->GetPolygonElement(p);
        if (!VTIsValidIndex(element, count)) continue;
        const int model = project->m_partPolygons[start - 1 + element] - 1;
        // binary_search needs modelPolygons sorted ascending, and both callers sort it before the
        // call.
        if (model >= 0 && std::binary_search(modelPolygons.GetData(),
                                             modelPolygons.GetData() + modelPolygons.GetNumItems(), model))
            out.Add(p);
    }
    out.Sort();
}

void KDSFrameSet::BuildMasterElementPolygons() {
    m_masterElementPolygons.Free();
    KDSProject* project = GetProject();
    if (!project || m_highlightElementIndex < 0) return;
    VTIntArray polygons;
    project->GetElementPolygons(m_highlightElementIndex + 1, polygons);
    polygons.Sort();
    CollectPartPolygons(m_highlightElementPart, polygons, m_masterElementPolygons);
}

void KDSFrameSet::BuildPickedElementPolygons() {
    m_pickedElementPolygons.Free();
    if (!HasMasterElement()) return;
    KDSProject* project = GetProject();
    const bool known = project && project->GetElementIdAt(m_masterElementIndex) >= 0;
    // An element index outside the flag array, such as before the flags exist, counts as visible.
    // An element the document does not know, or a hidden one, drops the whole pick.
    const bool visible = !VTIsValidIndex(m_masterElementIndex, m_elementVisible.GetNumItems()) ||
                         m_elementVisible[m_masterElementIndex] != 0;
    if (!known || !visible) {
        ClearPickedMasterElement();
        return;
    }
    VTIntArray polygons;
    project->GetPolygonsOfSameElement(m_pickedPolygon, polygons);
    polygons.Sort();
    CollectPartPolygons(m_pickedPart, polygons, m_pickedElementPolygons);
}

bool KDSFrameSet::SetHighlightItems(const VTIntArray& setIds) {
    m_highlightSets = setIds;
    // Always true: a rebuild that fails on an unknown set leaves nothing highlighted but is not
    // reported.
    return RebuildHighlightPolygons() || true;
}

bool KDSFrameSet::RebuildHighlightPolygons() {
    m_highlightPolygons.Free();
    m_highlightParts.Free();
    KDSProject* project = GetProject();
    // With no document or no sets nothing is highlighted, which counts as success.
    if (!project || m_highlightSets.GetNumItems() == 0) return true;
    // Any set without a group fails the whole rebuild, with the arrays already emptied.
    for (int s = 0; s < m_highlightSets.GetNumItems(); ++s)
        if (project->FindGroupOfSet(m_highlightSets[s]) < 0) return false;
    VTIntArray elements;
    if (!project->GetSetElementLists(elements, m_highlightSets)) return false;
    // How often each element is listed; one pass over the polygons then
    // collects them in ascending order, each once per listing.
    std::vector<int> listed(static_cast<size_t>(std::max(project->GetElementCount(), 0)), 0);
    for (int e = 0; e < elements.GetNumItems(); ++e)
        if (VTIsValidIndex(elements[e], project->GetElementCount())) ++listed[static_cast<size_t>(elements[e])];
    // Missing polygon tables leave the arrays empty yet return true.
    if (!project->m_polygonElements || !project->m_polygonPart || !project->m_polygonPartElement) return true;
    for (int p = 0; p < project->m_polygonCount; ++p) {
        // Polygon element numbers are 1-based and sit at every second entry. Each polygon is added
        // once per listing, as parallel part and part-local entries: an element listed by two
        // sets, with polygons 10 and 11, yields 10, 10, 11, 11.
        const int element = project->m_polygonElements[2 * p] - 1;
        if (!VTIsValidIndex(element, project->GetElementCount())) continue;
        for (int k = 0; k < listed[static_cast<size_t>(element)]; ++k) {
            m_highlightParts.Add(project->GetPolygonPart(p));
            m_highlightPolygons.Add(project->GetPolygonPartElement(p));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Picking

bool KDSFrameSet::PickAt(const VTPickRay& ray, int frameIndex, KDSPickResult& result) {
    // Both indices start at -1, so every failing path leaves them at -1.
    result.m_index = result.m_polygon = -1;
    VTPickResult pick;
    if (!Pick(ray, frameIndex, &pick)) return false;
    const VTPickItem* item = pick.GetFirstItem();
    // Only hits on part type 0 are accepted.
    if (!item || item->GetPartType() != 0) return false;
    VTFrame* frame = GetFrame(frameIndex);
    VTPart* part = frame ? frame->GetPart(item->GetPartIndex()) : nullptr;
    if (!part) return false;
    const VTDisplayNodes* nodes = part->GetDisplayNodes();
    // m_index is the source index of the hit display node, taken from the nodes' source-index map.
    // m_polygon is property 0 of the hit FEM element. Each is -1 when its table is missing or the
    // index is out of range.
    const VTIntArray* map = nodes && nodes->GetNodes() ? nodes->GetNodes()->GetSourceIndices() : nullptr;
    const int node = item->GetNodeIndex();
    result.m_index = map && VTIsValidIndex(node, map->GetNumItems()) ? (*map)[node] : -1;
    const VTDataFEMElements* elements = part->GetFEMPart() ? part->GetFEMPart()->GetElements() : nullptr;
    const int element = item->GetElementIndex();
    result.m_polygon = elements && elements->GetPropertyArray(0) &&
                               VTIsValidIndex(element, elements->GetPropertyArray(0)->GetNumItems())
                           ? elements->GetProperty(0, element)
                           : -1;
    result.m_item.Assign(*item);
    return true;
}

bool KDSFrameSet::PickMasterElement(const VTPickRay& ray, int frameIndex) {
    KDSPickResult result;
    KDSProject* project = GetProject();
    int nodeIndex = -1, nodeId = -1, elementIndex = -1, elementId = -1, end = -1, endCount = -1, tens = -1,
        points = -1, sections = -1, point = -1, section = -1;
    // Any miss or failed document lookup clears the previous pick; values beyond int range are
    // rejected before the casts below.
    if (!project || !PickAt(ray, frameIndex, result) || result.m_index < 0 || result.m_polygon < 0 ||
        result.m_index > 2147483647 || result.m_polygon > 2147483647 ||
        !project->GetSurfaceItemInfo(static_cast<int>(result.m_index), static_cast<int>(result.m_polygon),
                                     &nodeIndex, &nodeId, &elementIndex, &elementId, &end, &endCount, &tens,
                                     &points, &sections, &point, &section)) {
        ClearPickedMasterElement();
        return false;
    }
    m_pickedPart = result.m_item.GetPartIndex();
    m_pickedHitVertex = result.m_item.GetNodeIndex();
    m_pickedVertex = static_cast<int>(result.m_index);
    m_pickedPolygon = static_cast<int>(result.m_polygon);
    m_masterNodeIndex = nodeIndex;
    m_masterNodeId = nodeId;
    m_masterElementIndex = elementIndex;
    m_masterElementId = elementId;
    m_pickedElementEnd = end;
    m_pickedEndCount = endCount;
    m_pickedTensDigit = tens;
    m_pickedPointCount = points;
    m_pickedSectionCount = sections;
    m_pickedPoint = point;
    m_pickedSection = section;
    // The picked element's part-local polygons are rebuilt from the new hit.
    BuildPickedElementPolygons();
    return true;
}

void KDSFrameSet::ClearPickedMasterElement() {
    // Every field is set to -1, so HasMasterElement is false.
    m_pickedPart = m_pickedHitVertex = m_pickedVertex = m_pickedPolygon = -1;
    m_masterNodeIndex = m_masterNodeId = m_masterElementIndex = m_masterElementId = -1;
    m_pickedElementEnd = m_pickedEndCount = m_pickedTensDigit = m_pickedPointCount = -1;
    m_pickedSectionCount = m_pickedPoint = m_pickedSection = -1;
    m_pickedElementPolygons.Free();
}

// ---------------------------------------------------------------------------
// Vectors

bool KDSFrameSet::ComputeAutoVectorScale(float& scale, int resultId, float relativeLength) {
    KDSProject* project = GetProject();
    if (!project) return false;
    const int kind = project->GetResultKind(resultId);
    // Only result kinds 2 and 3 are treated as vectors here.
    if (kind != 2 && kind != 3) return false;
    const VTFloatRange range = project->GetResultValuesRange(resultId);
    if (!range.IsValid()) return false;
    VTBoundingBox box;
    // The scale makes the largest magnitude span relativeLength of the model diagonal. A range of
    // [-4, 2], diagonal 10 and relativeLength 0.1 give m = 0.4 and scale 0.25, so the largest
    // vector is 1 long. An all-zero range gives 1, and no bounding box gives relativeLength
    // itself.
    const float d = GetBoundingBox(&box, 0, false, true, false) ? box.GetDiagonalLength() : 0.0f;
    if (d > 0.0f) {
        const float m = std::max(std::fabs(range.min), std::fabs(range.max)) / d;
        scale = m > 0.0f ? relativeLength / m : 1.0f;
    } else {
        scale = relativeLength;
    }
    return true;
}

bool KDSFrameSet::ApplyVectorSettings(int resultId) {
    KDSProject* project = GetProject();
    if (!project) return false;
    const int kind = project->GetResultKind(resultId);
    if (kind != 2 && kind != 3) return false;
    // Kind 2 uses the plain vector record and vector type 1; kind 3 uses the mass record and type
    // 0.
    const KDSVectorSettings& record = kind == 2 ? m_vectorSettings : m_massVectorSettings;
    float autoScale = 1.0f;
    if (!ComputeAutoVectorScale(autoScale, resultId, record.GetScaleRatio())) return false;
    const VTResultID id(resultId, -1);
    VTVectorSettings* settings = GetVectorSettings(id);
    // Missing engine settings are created and added. If that fails, the object that was not added
    // is deleted and the allocation error is returned.
    if (!settings) {
        settings = VTNew<VTVectorSettings>();
        if (settings) settings->SetResultID(id);
        if (!settings || !AddVectorSettings(settings)) {
            delete settings;
            return SetAllocError(VTErrorLocation(__FILE__, "KDSFrameSet::ApplyVectorSettings", __LINE__));
        }
    }
    // Engine auto scaling is turned off because the factor is chosen here: the computed auto scale
    // or the record's fixed factor.
    settings->SetAutoScale(false);
    settings->SetScaleFactor(record.GetAutoScale() ? autoScale : record.GetFixedScaleFactor());
    settings->SetVectorColor(record.m_color);
    settings->SetLineWidth(record.GetLineWidth());
    settings->SetVectorType(kind == 2 ? 1 : 0);
    return true;
}
