// The VTFx exporter: geometry. One Nodes block and one Elements or
// IndexedFaceSet block per exported part (as drawn, or as the finite-element
// model), the Geometry block's states and parts, the StateInfo block and the
// part transformation matrices. Every bulk block is written as soon as it is
// filled and freed again.
#include <climits>
#include <memory>
#include <vector>

#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataInterface.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOElementExpansion.h"
#include "VTOElementTypeTable.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOProgress.h"
#include "VTOSort.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxExportParts.h"

using namespace vtfxexport;

namespace {

// Builds the error location handed to the SetError helpers; each method builds it once on entry
// and reuses it on every failure path.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFxExport", function, line); }

// WriteElements and the first-order builders skip elements of this type code, and
// ElementTypeOfPolygonSize returns it for polygon sizes that have no type; outline edges go into
// one group of kBeamElementType.
constexpr int kUnknownElementType = 21;
constexpr int kBeamElementType = 0;

// Element type of a polygon of the size.
int ElementTypeOfPolygonSize(int size) {
    switch (size) {
        case 1: return 18;
        case 2: return 0;
        case 3: return 2;
        case 4: return 4;
        case 6: return 3;
        case 8: return 5;
        default: return kUnknownElementType;
    }
}

// The surface part of an FE part: it holds a face set of its own and no
// elements.
bool IsSurfacePart(const VTDataFEMPart* fem) { return fem && fem->GetNumElements() == 0 && fem->GetFaceSet(); }

// The element group being filled; a group that stays empty is dropped.
struct GroupBuilder {
    std::unique_ptr<VTFxElementGroup> group;
    int size = 0;
};

// The beam data of the elements first .. first + count - 1 into the group:
// per element the position of its cross section in the table (-1 for none),
// its direction and its eccentricities (the table's vectors per element).
bool SetExpansionSlice(const VTElementExpansionManager& expansions, int first, int count, VTFxElementGroup* group) {
    const int perElement = expansions.GetNumVectorsPerElement();
    const long long numEccentricities = static_cast<long long>(count) * perElement;
    if (numEccentricities > INT_MAX || !group->ElementToCrossSectionMapping.Alloc(count, -1, true) ||
        !group->Directions.Alloc(count, -1, true) ||
        !group->Eccentricities.Alloc(static_cast<int>(numEccentricities), -1, true))
        return false;
    for (int i = 0; i < count; ++i) {
        const int element = first + i;
        // Slot i of the group holds element first + i, so the table is always read at the
        // element's absolute index.
        group->ElementToCrossSectionMapping[i] = expansions.GetExpansionIndex(element);
        group->Directions[i] = *expansions.GetOrientation(element);
        for (int k = 0; k < perElement; ++k)
            group->Eccentricities[i * perElement + k] = *expansions.GetOffsetVector(element, k);
    }
    return true;
}

}  // namespace

// ===========================================================================
// Lookups
// ===========================================================================

bool VTFxExport::IsOutlineExport(VTFrameSet* frameSet) const {
    // True only when the polygon-model and outline settings are both on and the frame set has at
    // least one part attribute. Every attribute must then be non-null and OUTLINE, and none may
    // draw vectors while the generator has vector results; a single other part turns the whole
    // frame set off.
    if (!frameSet || !m_settings.m_bPolygonModel || !m_settings.m_bExportOutlines) return false;
    if (frameSet->GetNumPartAttributes() == 0) return false;
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTResultIDArray vectors;
    if (generator) generator->GetVectorResultIDs(vectors);
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) {
        const VTFrameSetPartAttributes* attributes = frameSet->GetPartAttributes(i);
        if (!attributes || attributes->GetDrawStyle() != VTFrameSetPartAttributes::OUTLINE) return false;
        // With no generator, vectors stays empty, so a part's draw-vectors flag can never block
        // the outline export.
        if (attributes->GetDrawVectors() && vectors.GetNumItems() > 0) return false;
    }
    return true;
}

VTFxGeometryState* VTFxExport::FindGeometryEntryForFrame(VTFxGeometryBlock* geometry, VTFrame* frame) const {
    // It builds the same geometry ID list as ExportGeometry: when the generator names FEM model
    // IDs the list is limited to them, and an empty list is passed as null. The lookup therefore
    // finds the state that ExportGeometry wrote or reused for the frame. A frame without a state
    // gives null.
    if (!geometry || !frame || !frame->GetState()) return nullptr;
    VTIntArray ids;
    VTIntArray modelIDs;
    const VTFrameSet* frameSet = frame->GetFrameSet();
    const VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    if (generator) generator->GetFEMModelIDs(modelIDs);
    frame->GetState()->GetGeometryIDs(ids, modelIDs.GetNumItems() > 0 ? &modelIDs : nullptr);
    return geometry->FindStateByAPIGeometryIDs(ids);
}

// ===========================================================================
// Block writers
// ===========================================================================

bool VTFxExport::WriteNodes(VTFxDatabase* database, const VTNodes* nodes, int blockID, const VTIntArray* nodeMapping,
                            const VTMatrix4* transformation) {
    // Writes one node block with the ID blockID. Without a mapping all coordinates are written.
    // With one, only nodes whose entry is >= 0 are kept, in their original order, so the k-th kept
    // node becomes node k of the block. Connectivity remapped through the same array matches these
    // positions only when the mapping numbers the kept nodes 0, 1, 2 in that order.
    const VTString location = Location("VTFxExport::WriteNodes()", __LINE__);
    // The unique_ptr frees the block on every return, after writing or failing.
    std::unique_ptr<VTFxNodeBlock> block(VTNew<VTFxNodeBlock>(database, blockID));
    if (!block) return SetAllocError(location);
    const VTVectorArray* coordinates = nodes ? nodes->GetCoordinates() : nullptr;
    if (coordinates && coordinates->GetNumItems() > 0) {
        const VTIntArray* ids = nodes->GetNodeIDs();
        // IDs are used only when there is exactly one per coordinate; a list of another length is
        // dropped as a whole rather than cut.
        if (ids && ids->GetNumItems() != coordinates->GetNumItems()) ids = nullptr;
        if (!nodeMapping) {
            if (!block->SetNodes(*coordinates, ids)) return SetAllocError(location);
        } else {
            int count = 0;
            const int n = coordinates->GetNumItems();
            // The kept nodes are counted first so the allocation is exact. Both loops stop at the
            // shorter of the two arrays, so nodes past the mapping's end are dropped. Example:
            // mapping {0,-1,1} over 3 coordinates gives count 2, and nodes 0 and 2 are written.
            for (int i = 0; i < n && i < nodeMapping->GetNumItems(); ++i)
                if ((*nodeMapping)[i] >= 0) ++count;
            // When no node is kept, nothing is allocated and the block is written empty.
            if (count > 0) {
                if (!block->Allocate(count, ids != nullptr)) return SetAllocError(location);
                for (int i = 0; i < n && i < nodeMapping->GetNumItems(); ++i) {
                    if ((*nodeMapping)[i] < 0) continue;
                    if (!block->AddNode((*coordinates)[i], ids ? (*ids)[i] : -1)) return SetAllocError(location);
                }
            }
        }
        // The matrix is applied to all nodes once the block is filled; every call in this file
        // passes null.
        if (transformation) block->Transform(*transformation);
    }
    // Missing or empty node data still produces an empty block, so each part has a node block
    // under its ID.
    if (!block->WriteBlock()) return SetErrorFrom(location, *block, 1106, "%s", "File write error");
    return true;
}

// Needs at least one element and reports error 1006 otherwise. The element block takes the node
// block's ID and refers to nodes by index, not by node ID.
bool VTFxExport::WriteElements(VTFxDatabase* database, const VTDataFEMPart& part, int blockID) {
    const VTString location = Location("VTFxExport::WriteElements()", __LINE__);
    const VTDataFEMElements* elements = part.GetElements();
    if (!elements || elements->GetNumElements() < 1) return SetError(location, 1006, "%s", "No data");
    VTFxElementBlock block(database, blockID);
    block.SetNodeBlock(blockID);
    block.SetMapToNodeIDs(false);
    const int numElements = elements->GetNumElements();
    const VTIntArray* ids = elements->GetElementIDs();
    if (ids && ids->GetNumItems() != numElements) ids = nullptr;
    const VTIntArray& connects = elements->GetConnects();
    // The beam data go with the elements when asked for and the elements'
    // table holds cross sections (a null entry counts: it is written as a
    // section without type).
    const VTElementExpansionManager* expansions =
        m_settings.m_bExportElementExpansions ? elements->GetElementExpansion() : nullptr;
    // An empty expansion table counts as none, so neither a cross-section block nor any beam data
    // is written.
    if (expansions && expansions->GetNumItems() == 0) expansions = nullptr;

    // Runs of consecutive elements of one type become one group each (all
    // elements when they share a type); Unknown elements get no group.
    int first = 0;
    // Example: types {4,4,2,2,2,4} give three groups, [0,2) of type 4, [2,5) of type 2 and [5,6)
    // of type 4. Each run's connectivity is read as one slice that begins at the first element's
    // node start, so the run's elements must lie back to back in connects.
    while (first < numElements) {
        const int type = elements->GetElementType(first);
        int last = first + 1;
        while (last < numElements && elements->GetElementType(last) == type) ++last;
        // Runs of the Unknown type or of a type outside the table are dropped whole. Later runs
        // still read IDs and beam data by absolute element index, so they stay aligned.
        if (type != kUnknownElementType && type >= 0 && type < VT_NUM_ELEMENT_TYPES) {
            std::unique_ptr<VTFxElementGroup> group(VTNew<VTFxElementGroup>());
            if (!group) return SetAllocError(location);
            group->Type = type;
            group->NumElements = last - first;
            const int start = elements->GetElementNodeStart(first);
            const int count = group->NumElements * VTElementTypeTable[type].iNumNodes;
            // The slice is bounds-checked before copying: example, start 90 with count 16 against
            // 100 connects reports error 1007 for that element range.
            if (start < 0 || start + count > connects.GetNumItems())
                return SetError(location, 1007, "The connectivity of elements %d to %d is incomplete", first,
                                last - 1);
            if (count > 0 && !group->Connectivity.SetValuesFromArray(connects, count, 0, start))
                return SetAllocError(location);
            if (ids && !group->ElementIDs.SetValuesFromArray(*ids, group->NumElements, 0, first))
                return SetAllocError(location);
            // The beam data use the same absolute range first .. last - 1 as the IDs.
            if (expansions && !SetExpansionSlice(*expansions, first, group->NumElements, group.get()))
                return SetAllocError(location);
            if (group->NumElements > 0 && !block.AddElementGroup(group.release())) return SetAllocError(location);
        }
        first = last;
    }
    // The cross sections go into their own block under the same blockID. The element block records
    // that ID and the number of eccentricity vectors per element, which SetExpansionSlice used to
    // lay out Eccentricities.
    if (expansions) {
        if (!WriteCrossSections(database, *expansions, blockID))
            return SetErrorChained(location, 1106, "%s", "Error writing cross sections.");
        block.SetCrossSectionsID(blockID);
        block.SetNumEccPerElement(expansions->GetNumVectorsPerElement());
    }
    if (m_settings.m_bExportElementProperties) {
        // Property arrays are added in slot order, and null or empty slots are skipped.
        for (int slot = 0; slot < elements->GetNumPropertyArrays(); ++slot) {
            const VTIntArray* properties = elements->GetPropertyArray(slot);
            if (properties && properties->GetNumItems() > 0 && !block.AddProperties(*properties))
                return SetAllocError(location);
        }
    }
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

bool VTFxExport::WriteCrossSections(VTFxDatabase* database, const VTElementExpansionManager& expansions,
                                    int blockID) {
    // Writes one section per table entry in table order, so the expansion index that
    // SetExpansionSlice stores for an element points at its section. A null entry still adds a
    // default section with no parameters, which keeps the later positions aligned.
    const VTString location = Location("VTFxExport::WriteCrossSections()", __LINE__);
    VTFxCrossSectionsBlock block(database, blockID);
    for (int i = 0; i < expansions.GetNumItems(); ++i) {
        VTFxCrossSection* section = VTNew<VTFxCrossSection>();
        if (!section) return SetAllocError(location);
        if (const VTElementExpansion* expansion = expansions.GetAt(i)) {
            section->Type = expansion->GetTypeCode();
            expansion->GetNamesAndValues(&section->ParameterNames, &section->ParameterValues);
        }
        // AddCrossSection signals failure with a negative result.
        if (block.AddCrossSection(section) < 0) return SetAllocError(location);
    }
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

bool VTFxExport::WriteIndexedFaceSet(VTFxDatabase* database, const VTPartIFS* ifs, int blockID,
                                     const VTIntArray* nodeMapping) {
    // A null face set writes nothing and counts as success. The connectivity is copied and, with a
    // mapping, each node is replaced by its mapped index; the polygon starts are copied one per
    // polygon.
    const VTString location = Location("VTFxExport::WriteIndexedFaceSet()", __LINE__);
    if (!ifs) return true;
    VTFxIndexedFaceSetBlock block(database, blockID);
    block.SetNodeBlock(blockID);
    block.SetMapToNodeIDs(false);
    VTIntArray connectivity;
    const VTIntArray& connects = ifs->GetConnects();
    if (connects.GetNumItems() > 0 && !connectivity.SetValuesFromArray(connects)) return SetAllocError(location);
    if (nodeMapping)
        for (int i = 0; i < connectivity.GetNumItems(); ++i) {
            const int node = connectivity[i];
            // Example with mapping {0,-1,1}: node 2 becomes 1, node 1 becomes -1, and node 5, out
            // of range, becomes -1.
            connectivity[i] = node >= 0 && node < nodeMapping->GetNumItems() ? (*nodeMapping)[node] : -1;
        }
    VTIntArray starts;
    const int numPolygons = ifs->GetNumPolygons();
    if (numPolygons > 0 && !starts.Alloc(numPolygons, -1, true)) return SetAllocError(location);
    // The starts array is only allocated when there are polygons, so a face set with none writes
    // empty arrays.
    for (int p = 0; p < numPolygons; ++p) starts[p] = ifs->GetPolygonStart(p);
    if (!block.SetConnectivity(connectivity) || !block.SetPolygonStarts(starts)) return SetAllocError(location);
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "Error writing the IFS block");
    return true;
}

bool VTFxExport::GetWrittenPolygonOrder(const VTPartIFS& ifs, const VTPart* part, VTIntArray* order) {
    // Lists the polygons that the element-block WriteIndexedFaceSet writes, in its order, which
    // the result mapping follows too. It skips polygons with a bad range, fewer than one node, a
    // range past the connects, or a flag hit by the part's standard mask. Example with sizes
    // {4,3,2,3}: the order is 2, then 1 and 3, then 0.
    order->Truncate(0);
    const int numPolygons = ifs.GetNumPolygons();
    const int numConnects = ifs.GetNumConnects();
    const VTubyte mask = part ? part->GetStandardMask() : VTubyte(0);
    bool uniform = true;
    // Uniformity is judged over all polygons, skipped ones included; when it holds, a single pass
    // keeps the original order.
    for (int p = 1; p < numPolygons && uniform; ++p)
        uniform = ifs.GetPolygonNumNodes(p) == ifs.GetPolygonNumNodes(0);
    // Other sizes first, then triangles, then quadrilaterals.
    for (int pass = 0; pass < (uniform ? 1 : 3); ++pass)
        for (int p = 0; p < numPolygons; ++p) {
            int start = 0, size = 0;
            if (!ifs.GetPolygonRange(p, &start, &size) || size < 1 || start + size > numConnects ||
                (part && (part->GetPolygonFlag(p) & mask) != 0))
                continue;
            const int group = uniform ? 0 : (size == 3 ? 1 : (size == 4 ? 2 : 0));
            // A false return means the Add failed, and callers report it as an allocation error.
            if (group == pass && !order->Add(p)) return false;
        }
    return true;
}

int VTFxExport::WrittenPolygonCorner(int size, int k) {
    // For sizes 6 and 8, corner k is read from slot 2k in the first half and from slot 2(k -
    // size/2) + 1 in the second. Example for size 6: k = 0..5 reads slots 0,2,4,1,3,5. All other
    // sizes read slot k.
    if (size != 6 && size != 8) return k;
    return k < size / 2 ? 2 * k : 2 * (k - size / 2) + 1;
}

bool VTFxExport::GetWrittenPolygonResultMapping(const VTPartIFS& ifs, const VTPart* part,
                                                const VTDataFEMElements& elements, int mapping, VTIntArray* indices) {
    // Adds indices per written polygon. Mapping 2 adds the polygon's element, mapping 4 adds the
    // element's face start index plus the face, and mapping 3 adds one entry per written corner;
    // any other value adds nothing. Each entry is -1 when the element is out of range, the face is
    // VT_NO_FACE, or the node is not found. The entries line up with the non-outline groups of the
    // element-block WriteIndexedFaceSet.
    const VTString location = Location("VTFxExport::GetWrittenPolygonResultMapping()", __LINE__);
    indices->Truncate(0);
    VTIntArray order;
    if (!GetWrittenPolygonOrder(ifs, part, &order)) return SetAllocError(location);
    const int numElements = elements.GetNumElements();
    // Reading start + corner stays inside the connects, because the written order has already
    // dropped polygons whose range runs past them.
    const int* connects = ifs.GetConnects().GetData();
    for (int i = 0; i < order.GetNumItems(); ++i) {
        const int p = order[i];
        const int e = ifs.GetPolygonElement(p);
        const bool valid = e >= 0 && e < numElements;
        bool ok = true;
        if (mapping == 2) {
            ok = indices->Add(valid ? e : -1);
        } else if (mapping == 4) {
            const VTubyte face = ifs.GetPolygonElementFace(p);
            ok = indices->Add(valid && face != VT_NO_FACE ? elements.GetElementFaceStartIndex(e) + face : -1);
        } else if (mapping == 3) {
            int start = 0, size = 0;
            ifs.GetPolygonRange(p, &start, &size);
            for (int k = 0; k < size && ok; ++k) {
                const int node = connects[start + WrittenPolygonCorner(size, k)];
                // Example: element nodes {10,11,12,13} with node start 40 and corner node 12; if
                // VTFindNth reports position 2, the entry is 42. A negative result gives -1.
                const int at = valid ? VTFindNth(elements.GetElementNodes(e), elements.GetNumElementNodes(e), node, 1)
                                     : -1;
                ok = indices->Add(at < 0 ? -1 : elements.GetElementNodeStart(e) + at);
            }
        }
        if (!ok) return SetAllocError(location);
    }
    return true;
}

bool VTFxExport::WriteIndexedFaceSet(VTFxDatabase* database, const VTPart* part, const VTPartIFS& ifs, int blockID,
                                     const VTIntArray* nodeMapping, bool outline) {
    // Writes the drawn polygons as element groups under the node block's ID, with nodes remapped
    // through nodeMapping. In outline mode only the marked edges are written, as two-node groups;
    // otherwise the polygons are written by size, in written order.
    const VTString location = Location("VTFxExport::WriteIndexedFaceSet()", __LINE__);
    VTFxElementBlock block(database, blockID);
    block.SetNodeBlock(blockID);
    block.SetMapToNodeIDs(false);
    const int numPolygons = ifs.GetNumPolygons();
    const int* connects = ifs.GetConnects().GetData();
    const int numConnects = ifs.GetNumConnects();
    // Without a mapping the raw node index is used; with one, nodes out of its range become -1.
    auto node = [&](int slot) {
        const int n = connects[slot];
        if (!nodeMapping) return n;
        return n >= 0 && n < nodeMapping->GetNumItems() ? (*nodeMapping)[n] : -1;
    };
    // The same mask test as in GetWrittenPolygonOrder, so both modes drop the same flagged
    // polygons.
    auto leftOut = [&](int p) { return part && (part->GetPolygonFlag(p) & part->GetStandardMask()) != 0; };

    // The vector owns the groups until they are handed to the block; a group still held here when
    // the method returns is freed.
    std::vector<std::unique_ptr<VTFxElementGroup>> groups;
    auto newGroup = [&](int type) -> VTFxElementGroup* {
        std::unique_ptr<VTFxElementGroup> group(VTNew<VTFxElementGroup>());
        if (!group) return nullptr;
        group->Type = type;
        groups.push_back(std::move(group));
        return groups.back().get();
    };
    // Appends the polygon's nodes in written order.
    auto append = [&](VTFxElementGroup& group, int start, int size) {
        for (int k = 0; k < size; ++k)
            if (!group.Connectivity.Add(node(start + WrittenPolygonCorner(size, k)))) return false;
        ++group.NumElements;
        return true;
    };

    if (numPolygons > 0 && connects) {
        if (outline) {
            // A single group collects every edge; if no edge qualifies it stays empty, is not
            // added, and the block is written with no groups.
            VTFxElementGroup* beams = newGroup(kBeamElementType);
            if (!beams) return SetAllocError(location);
            const VTubyte* edgeTypes = ifs.GetEdgeTypes();
            // Without edge types no edge is written.
            for (int p = 0; p < numPolygons && edgeTypes; ++p) {
                int start = 0, size = 0;
                if (!ifs.GetPolygonRange(p, &start, &size) || size < 2 || start + size > numConnects ||
                    leftOut(p))
                    continue;
                // A two-node polygon has one edge; a polygon of n > 2 nodes has n, the last
                // wrapping back to its first node. Example for size 3 at start 9: slots (9,10),
                // (10,11) and (11,9). Edges follow raw slot order, not WrittenPolygonCorner.
                const int edges = size > 2 ? size : 1;
                for (int k = 0; k < edges; ++k) {
                    // Only edges whose type byte has the bit of value 2 set are written.
                    if (!(edgeTypes[start + k] & 2)) continue;
                    if (!beams->Connectivity.Add(node(start + k)) ||
                        !beams->Connectivity.Add(node(start + (k + 1) % size)))
                        return SetAllocError(location);
                    ++beams->NumElements;
                }
            }
        } else {
            // One group per run of one size in written order.
            VTIntArray order;
            if (!GetWrittenPolygonOrder(ifs, part, &order)) return SetAllocError(location);
            VTFxElementGroup* run = nullptr;
            int runSize = -1;
            for (int i = 0; i < order.GetNumItems(); ++i) {
                int start = 0, size = 0;
                // The range was already checked when the order was built.
                ifs.GetPolygonRange(order[i], &start, &size);
                if (!run || runSize != size) {
                    run = newGroup(ElementTypeOfPolygonSize(size));
                    if (!run) return SetAllocError(location);
                    runSize = size;
                }
                if (!append(*run, start, size)) return SetAllocError(location);
            }
        }
    }
    for (auto& group : groups) {
        if (!group || group->NumElements == 0) continue;
        if (!block.AddElementGroup(group.release())) return SetAllocError(location);
    }
    if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    return true;
}

// ===========================================================================
// ExportGeometry
// ===========================================================================

bool VTFxExport::ExportGeometry(VTFxDatabase* database, VTFxGeometryBlock* geometry, VTFrameSet* frameSet,
                                VTFxGeometryMapping& mapping, VTProgress* progress) {
    // For each exported frame it first decides whether the parts changed. A changed frame gets a
    // new geometry state unless a state with the same geometry IDs already exists and the fringe
    // filter is off. A new state gets the next geometry ID, and its parts get consecutive block
    // IDs from m_iNextNodeBlockID. mapping pairs each frame's geometry IDs with the GeometryID
    // used.
    const VTString location = Location("VTFxExport::ExportGeometry()", __LINE__);
    VTDatabase* engineDatabase = frameSet ? frameSet->GetDatabase() : nullptr;
    if (!engineDatabase || !database || !geometry)
        return SetError(location, 1007, "%s", "No database associated with the frameset");
    const VTDatabaseMetaData* metaData = engineDatabase->GetMetaData();
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTProgressSetPercent(progress, 0);
    const bool outline = IsOutlineExport(frameSet);
    // When this holds, a changed frame always gets a new state, even if its geometry IDs match a
    // state already written.
    const bool filtered = m_settings.m_bPolygonModel && generator && generator->GetFringeResultID().resultID >= 0 &&
                          generator->IsFringeFilterOn();
    int geometryIndex = geometry->GetNextGeometryID();
    int blockID = m_iNextNodeBlockID;
    VTIntArray modelIDs;
    if (generator) generator->GetFEMModelIDs(modelIDs);

    std::vector<VTFrame*> frames;
    GetExportedFrames(*frameSet, frames);
    std::vector<VTPart*> parts;
    std::vector<VTPart*> previous;
    for (size_t f = 0; f < frames.size(); ++f) {
        VTFrame* frame = frames[f];
        VTProgressSetStep(progress, static_cast<int>(f), static_cast<int>(frames.size()));
        if (!frame) continue;
        GetExportedParts(*frame, m_settings.m_bVisiblePartsOnly, parts);
        // The first frame always counts as changed. After that, each part with nodes is compared
        // by pointer, IFS and display nodes, with the part at the same position in the previous
        // frame. Extra parts count as a change; fewer parts do not.
        bool changed = f == 0;
        for (size_t k = 0; k < parts.size() && !changed; ++k) {
            if (parts[k]->GetNumNodes() == 0) continue;
            const VTPart* before = k < previous.size() ? previous[k] : nullptr;
            changed = !before || before->GetPartIFS() != parts[k]->GetPartIFS() ||
                      before->GetDisplayNodes() != parts[k]->GetDisplayNodes();
        }
        // previous is replaced every frame, so each frame is compared with the one just before it.
        previous = parts;

        VTDataState* state = frame->GetState();
        VTIntArray geometryIDs;
        if (state) state->GetGeometryIDs(geometryIDs, modelIDs.GetNumItems() > 0 ? &modelIDs : nullptr);
        VTFxGeometryState* existing = state ? geometry->FindStateByAPIGeometryIDs(geometryIDs) : nullptr;
        // When this fails because an earlier state matches, that state's geometry ID is recorded
        // instead. An unchanged frame with no matching state records nothing.
        if (changed && (!existing || filtered)) {
            VTFxGeometryState* entry = VTNew<VTFxGeometryState>();
            if (!entry) return SetAllocError(location);
            // A frame without a state takes its 1-based position as its ID.
            entry->ID = state ? state->GetID() : static_cast<int>(f) + 1;
            entry->GeometryID = geometryIndex++;
            if (geometryIDs.GetNumItems() > 0 && !entry->DArireAPIGeometryIDs.SetValuesFromArray(geometryIDs)) {
                delete entry;
                return SetAllocError(location);
            }
            if (!geometry->AddState(entry) || !mapping.Add(geometryIDs, entry->GeometryID))
                return SetAllocError(location);
            for (VTPart* part : parts) {
                // Each part in each new state takes a fresh block ID, shared by its node block and
                // its element or face-set block.
                const int id = blockID;
                const VTDataFEMPart* fem = part->GetFEMPart();
                int kind = VTFX_ELEMENTS;
                // A part drawn without finite-element data is written as drawn
                // also in the finite-element model.
                if (fem && (!m_settings.m_bPolygonModel || IsSurfacePart(fem))) {
                    if (!WriteNodes(database, fem->GetNodes(), id, nullptr, nullptr))
                        return SetErrorChained(location, 1209, "%s", "Error writing nodes to VTFx file");
                    // Only this path writes a face-set block; all others write element blocks, so
                    // kind keeps VTFX_ELEMENTS.
                    if (IsSurfacePart(fem)) {
                        kind = VTFX_INDEXED_FACE_SET;
                        if (!WriteIndexedFaceSet(database, fem->GetFaceSet(), id, nullptr))
                            return SetErrorChained(location, 1209, "%s", "Error writing indexed face set to VTFx file");
                    } else if (!WriteElements(database, *fem, id)) {
                        return SetErrorChained(location, 1209, "%s", "Error writing elements to VTFx file");
                    }
                } else if (!m_settings.m_bFirstOrderNodesOnly || outline) {
                    VTIntArray nodeMapping;
                    // One mapping picks the nodes and remaps the connectivity, so the node block
                    // and the element block agree.
                    if (!part->GetPartNodeToPolygonNodeMapping(&nodeMapping, outline)) return SetAllocError(location);
                    const VTNodes* nodes = part->GetDisplayNodes() ? part->GetDisplayNodes()->GetNodes() : nullptr;
                    if (!WriteNodes(database, nodes, id, &nodeMapping, nullptr))
                        return SetErrorChained(location, 1209, "%s", "Error writing nodes to VTFx file");
                    const VTPartIFS* surface = part->GetPartIFS();
                    // A part with no IFS is written from an empty one and still gets its element
                    // block.
                    VTPartIFS empty;
                    if (!WriteIndexedFaceSet(database, part, surface ? *surface : empty, id, &nodeMapping, outline))
                        return SetErrorChained(location, 1209, "%s", "Error writing elements to VTFx file");
                } else if (!ExportFirstOrderPolys(database, engineDatabase, frameSet, *part, id)) {
                    return SetErrorChained(location, 1209, "%s", "Error writing elements to VTFx file");
                }
                // Parts are added in exported order; WriteTransformationMatrices reads Parts[k] as
                // the k-th exported part of a frame.
                VTFxGeometryPart* partEntry = VTNew<VTFxGeometryPart>();
                if (!partEntry) return SetAllocError(location);
                partEntry->PartID = part->GetPartRef().partID;
                partEntry->BlockID = id;
                partEntry->BlockType = kind;
                partEntry->APIGeometryID = part->GetGeometryID();
                const VTDataFEMPartInfo* info =
                    metaData ? metaData->FindFEMPartInfo(partEntry->APIGeometryID, partEntry->PartID) : nullptr;
                if (info) partEntry->PartName = info->m_sName;
                if (entry->Parts.Add(partEntry) < 0) {
                    delete partEntry;
                    return SetAllocError(location);
                }
                ++blockID;
            }
        } else if (existing && !mapping.Add(existing->DArireAPIGeometryIDs, existing->GeometryID)) {
            return SetAllocError(location);
        }
    }
    // Stored only on success, so the next call continues the block numbering after this one.
    m_iNextNodeBlockID = blockID;
    VTProgressSetPercent(progress, 100);
    return true;
}

// ===========================================================================
// StateInfo
// ===========================================================================

bool VTFxExport::ExportStateInfo(VTFxDatabase* database, VTFrameSet* frameSet, VTProgress* progress) {
    // Reads the existing state-info block 1 if there is one, or makes a new one, then adds one
    // state per exported frame whose ID the block lacks. Each state carries the metadata name and
    // reference values, the export settings, the visible set IDs and one flag word per part
    // attribute.
    const VTString location = Location("VTFxExport::ExportStateInfo()", __LINE__);
    if (!database || !frameSet) return SetError(location, 1006, "%s", "No data");
    VTProgressSetPercent(progress, 0);
    std::unique_ptr<VTFxStateInfoBlock> made;
    auto* block = static_cast<VTFxStateInfoBlock*>(database->GetBlock(VTFX_STATE_INFO, 1));
    if (block) {
        if (!block->ReadBlock()) return SetErrorFrom(location, *block, 1105, "%s", "File read error");
    } else {
        made.reset(VTNew<VTFxStateInfoBlock>(database, 1));
        if (!made) return SetAllocError(location);
        block = made.get();
    }
    const VTDatabase* engineDatabase = frameSet->GetDatabase();
    const VTDatabaseMetaData* metaData = engineDatabase ? engineDatabase->GetMetaData() : nullptr;
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTIntArray visibleSets;
    if (generator) generator->GetVisibleSetIDs(visibleSets);
    VTIntArray flags;
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) {
        const VTFrameSetPartAttributes* attributes = frameSet->GetPartAttributes(i);
        int word = 0;
        // Bit 1 marks a visible part and bit 2 an outline part, so a visible outline part gets 3.
        if (attributes && attributes->GetVisible()) word |= 1;
        if (attributes && attributes->GetDrawStyle() == VTFrameSetPartAttributes::OUTLINE) word |= 2;
        if (!flags.Add(word)) return SetAllocError(location);
    }

    std::vector<VTFrame*> frames;
    GetExportedFrames(*frameSet, frames);
    for (size_t f = 0; f < frames.size(); ++f) {
        if (!frames[f]) continue;
        const int id = GetExportedStateID(*frames[f], static_cast<int>(f));
        // IDs already in the block are skipped, so a repeated export adds no duplicates.
        if (block->FindState(id)) continue;
        VTFxStateInfo* state = VTNew<VTFxStateInfo>();
        if (!state) return SetAllocError(location);
        state->ID = id;
        const VTDataStateInfo* info = nullptr;
        // Linear search for the first metadata entry with the same ID; without metadata, info
        // stays null.
        for (int i = 0; metaData && i < metaData->m_apStateInfo.GetNumItems() && !info; ++i)
            if (metaData->m_apStateInfo[i] && metaData->m_apStateInfo[i]->m_iID == id) info = metaData->m_apStateInfo[i];
        if (info) {
            state->Name = info->m_sName;
            state->RefValue = info->m_fRefValue;
            state->RefType = info->m_iStateType;
            // ParentID is set to -1 only when metadata was found.
            state->ParentID = -1;
        }
        state->ExportInfo.PolygonModel = m_settings.m_bPolygonModel;
        state->ExportInfo.VisiblePartsOnly = m_settings.m_bVisiblePartsOnly;
        state->ExportInfo.FirstOrderNodesOnly = m_settings.m_bFirstOrderNodesOnly;
        if ((visibleSets.GetNumItems() > 0 && !state->ExportInfo.VisibleSetIDs.SetValuesFromArray(visibleSets)) ||
            (flags.GetNumItems() > 0 && !state->ExportInfo.PartFlags.SetValuesFromArray(flags))) {
            delete state;
            return SetAllocError(location);
        }
        if (!block->AddState(state)) return SetAllocError(location);
    }
    const bool written = block->WriteBlock();
    // Only the database's block is freed here; a block made here is released by its unique_ptr.
    // Either way the write result is checked after freeing.
    if (!made) block->FreeBlock();
    if (!written) return SetErrorFrom(location, *block, 1106, "%s", "File write error");
    VTProgressSetPercent(progress, 100);
    return true;
}

// ===========================================================================
// Part transformations
// ===========================================================================

bool VTFxExport::ExportPartTransformationMatrices(VTFxDatabase* database, VTFrameSet* frameSet,
                                                  VTFxGeometryBlock* geometry, bool framesHaveOwnGeometry) {
    // Nothing is done, and success is returned, when no part has a transformation or result block
    // 1 already exists.
    if (!frameSet || !HasPartTransformations(frameSet)) return true;
    if (database && database->FindTransformationResultBlock(1)) return true;
    return WriteTransformationMatrices(*this, database, frameSet, geometry, framesHaveOwnGeometry, 1,
                                       "Part transformation result", false);
}

bool vtfxexport::WriteTransformationMatrices(VTFxExport& exporter, VTFxDatabase* database, VTFrameSet* frameSet,
                                             VTFxGeometryBlock* geometry, bool framesHaveOwnGeometry, int resultID,
                                             const VTString& name, bool onlyWhenNew) {
    // Finds or makes the result block for resultID; a new block's index is the count of blocks of
    // that kind. For each exported frame it adds a result state if absent, with one value block
    // per part that has a matrix. Each value block points at the part's block ID and type in the
    // frame's geometry state. A frame whose state cannot be found fails with 1007.
    const VTString location = Location("VTFxExport::ExportPartTransformationMatrices()", __LINE__);
    if (!database || !frameSet || !geometry) return exporter.SetError(location, 1006, "%s", "No data");
    std::unique_ptr<VTFxTransformationResultsBlock> made;
    VTFxTransformationResultsBlock* block = database->FindTransformationResultBlock(resultID);
    // With onlyWhenNew, an existing block is left untouched.
    if (block && onlyWhenNew) return true;
    if (block) {
        if (!block->ReadBlock())
            return exporter.SetErrorFrom(location, *block, 1105, "%s", "Error reading result block");
    } else {
        made.reset(VTNew<VTFxTransformationResultsBlock>(database, database->GetNumBlocks(VTFX_TRANSFORMATION_RESULTS)));
        if (!made) return exporter.SetAllocError(location);
        made->SetName(name);
        made->SetResultID(resultID);
        block = made.get();
    }
    // Value block IDs continue after those present: with 5 already written, the first new one is
    // 5.
    int nextValues = database->GetNumBlocks(VTFX_TRANSFORMATION_RESULT_VALUES);
    std::vector<VTFrame*> frames;
    GetExportedFrames(*frameSet, frames);
    std::vector<VTPart*> parts;
    const bool visibleOnly = exporter.GetSettings().m_bVisiblePartsOnly;
    for (size_t f = 0; f < frames.size(); ++f) {
        VTFrame* frame = frames[f];
        if (!frame) continue;
        const int position = static_cast<int>(f);
        VTFxGeometryState* entry =
            framesHaveOwnGeometry ? (position < geometry->GetNumStates() ? geometry->GetState(position) : nullptr)
                                  : exporter.FindGeometryEntryForFrame(geometry, frame);
        if (!entry)
            return exporter.SetError(location, 1007, "Cannot find the geometry state (%d) for the given frame (%d)",
                                     frame->GetFrameID(), position);
        const int stateID = GetExportedStateID(*frame, position);
        bool present = false;
        // Frames whose state ID is already present are skipped, so only new states are added.
        for (int i = 0; i < block->GetNumStates() && !present; ++i) present = block->GetState(i)->ID == stateID;
        if (present) continue;
        VTFxResultState* state = VTNew<VTFxResultState>();
        if (!state || !block->AddState(state)) return exporter.SetAllocError(location);
        state->ID = stateID;
        GetExportedParts(*frame, visibleOnly, parts);
        for (size_t k = 0; k < parts.size(); ++k) {
            VTMatrix4 matrix;
            // Parts without a matrix, and parts past the geometry state's part count, get no value
            // block.
            if (!parts[k]->GetTransformationMatrix(&matrix)) continue;
            if (static_cast<int>(k) >= entry->Parts.GetNumItems()) continue;
            const VTFxGeometryPart* partEntry = entry->Parts[static_cast<int>(k)];
            VTFxTransformationResultValuesBlock values(database, nextValues);
            values.SetMatrix(matrix);
            values.SetMapToBlockID(partEntry->BlockID);
            values.SetMapToBlockType(partEntry->BlockType);
            if (!values.WriteBlock()) return exporter.SetErrorFrom(location, values, 1106, "%s", "File write error");
            // The state lists its value block IDs in part order.
            if (!state->ResultValues.Add(nextValues++)) return exporter.SetAllocError(location);
        }
    }
    const bool written = block->WriteBlock();
    if (!made) block->FreeBlock();
    if (!written) return exporter.SetErrorFrom(location, *block, 1106, "%s", "File write error");
    return true;
}

// ===========================================================================
// Sets
// ===========================================================================

bool VTFxExport::ExportSets(VTFxDatabase* database, VTFxGeometryBlock* geometry, VTFrameSet* frameSet,
                            VTProgress* progress) {
    // With m_bExportAllSets, every set in the metadata is written; a set missing from the manager
    // is read from the database. Otherwise only the manager's sets that the generator lists as
    // visible are written. Only non-empty element sets get a block, and their items are given per
    // part block.
    const VTString location = Location("VTFxExport::ExportSets()", __LINE__);
    VTDatabase* engineDatabase = frameSet ? frameSet->GetDatabase() : nullptr;
    if (!engineDatabase) return SetError(location, 1007, "%s", "Sets cannot be exported without a database");
    if (!database || !geometry) return SetError(location, 1006, "%s", "No data");
    const VTDatabaseMetaData* metaData = engineDatabase->GetMetaData();
    VTDataSetManager* manager = engineDatabase->GetDataSetManager();
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    const bool all = m_settings.m_bExportAllSets;
    // A missing metadata in "all" mode, or a missing manager otherwise, writes nothing and counts
    // as success.
    if (all && !metaData) return true;
    if (!all && !manager) return true;
    const int n = all ? metaData->m_apSetInfo.GetNumItems() : manager->GetNumSets();
    for (int i = 0; i < n; ++i) {
        VTProgressSetStep(progress, i, n);
        const VTDataSetInfo* info = nullptr;
        const VTDataSet* set = nullptr;
        // A set loaded here from the data interface goes after its block.
        std::unique_ptr<VTDataSet> loaded;
        if (all) {
            info = metaData->m_apSetInfo[i];
            if (!info) continue;
            set = manager ? manager->GetSet(info->m_iID) : nullptr;
            if (!set) {
                loaded.reset(engineDatabase->ReadSet(info->m_iID));
                if (!loaded)
                    return SetErrorFrom(location, *engineDatabase, 1105, "%s", "Cannot load set from interface");
                set = loaded.get();
            }
        } else {
            set = manager->GetSetAt(i);
            if (!set) continue;
            // Without a generator, no set passes in this mode.
            if (!generator || generator->GetVisibleSetIDList().Find(set->GetID()) < 0) continue;
            info = metaData ? metaData->m_apSetInfo.FindByID(set->GetID()) : nullptr;
        }
        if (set->GetNumItems() == 0 || set->GetType() != VTDataSet::ELEMENT_SET) continue;

        // The block ID is the set's position in the loop plus one, not its set ID: position 2
        // gives block 3, and skipped positions leave gaps.
        VTFxSetBlock block(database, i + 1);
        block.SetSetID(set->GetID());
        block.SetItemType(VTDataSet::ELEMENT_SET);
        // Items are given as element indices inside the part's element block.
        block.SetItemsSpecifiedAsIDs(false);
        if (info) block.SetName(info->m_sName);
        // The items in key order, cut into runs of one part of one geometry.
        std::vector<int> indices;
        int added = 0;
        // Each run of consecutive items on the same geometry and part becomes one AddItems call; a
        // part that appears in two separate runs gets two calls.
        for (int k = 0; k < set->GetNumItems();) {
            const VTItemRef ref = set->GetItem(k).part;
            indices.clear();
            for (; k < set->GetNumItems() && set->GetItem(k).part.geometryID == ref.geometryID &&
                   set->GetItem(k).part.partID == ref.partID;
                 ++k)
                indices.push_back(set->GetItem(k).itemIndex);
            int kind = VTFX_ELEMENTS;
            const int blockID = geometry->FindPart(ref.geometryID, ref.partID, &kind);
            // A face-set block has no elements for the indices, so such a set is an error.
            if (blockID >= 0 && kind == VTFX_INDEXED_FACE_SET)
                return SetError(location, 1007, "Set %d has items on part %d, which is written as a face set",
                                set->GetID(), ref.partID);
            // Runs on parts with no written block are skipped silently.
            if (blockID < 0) continue;
            const VTDataFEMGeometry* femGeometry = engineDatabase->FindGeometry(ref.geometryID);
            // A run's part must exist in the database's geometry; otherwise the error 1007 names
            // the set, part and geometry.
            if (!femGeometry || !femGeometry->GetPartByID(ref.partID))
                return SetError(location, 1007, "Set %d has items on part %d of geometry %d, which the database lacks",
                                set->GetID(), ref.partID, ref.geometryID);
            if (!block.AddItems(indices.data(), static_cast<int>(indices.size()), blockID))
                return SetAllocError(location);
            added += static_cast<int>(indices.size());
        }
        // The total counts only the runs added.
        block.SetTotalNumItems(added);
        if (!block.WriteBlock()) return SetErrorFrom(location, block, 1106, "%s", "File write error");
    }
    VTProgressSetStep(progress, n, n);
    return true;
}

// ===========================================================================
// First-order faces
// ===========================================================================

namespace {

// What the first-order form of a drawn part is made of: per element face
// (in element order, faces numbered from each element's first face) whether
// the drawn part has a polygon from it, and per element whether the set
// filter keeps it.
struct FirstOrderSource {
    // Null when the part lacks FE elements.
    const VTDataFEMElements* elements = nullptr;
    // Prefix sums with n + 1 entries; element e's faces are slots faceStart[e] .. faceStart[e+1] -
    // 1. Example: elements with 6, 0 and 4 faces give {0,6,6,10}.
    std::vector<int> faceStart;
    // One flag per face slot, set when a drawn polygon comes from that face.
    std::vector<unsigned char> faceUsed;
    // Consulted only for elements with no faces.
    std::vector<unsigned char> elementKept;

    // Returns false when the part has no elements or no IFS; then faceStart, faceUsed and
    // elementKept are left unfilled.
    bool Make(const VTPart& part) {
        const VTDataFEMPart* fem = part.GetFEMPart();
        elements = fem ? fem->GetElements() : nullptr;
        const VTPartIFS* ifs = part.GetPartIFS();
        if (!elements || elements->GetNumElements() < 1 || !ifs) return false;
        const int n = elements->GetNumElements();
        faceStart.assign(static_cast<size_t>(n) + 1, 0);
        for (int e = 0; e < n; ++e) {
            const int type = elements->GetElementType(e);
            const int faces = type >= 0 && type < VT_NUM_ELEMENT_TYPES ? VTElementTypeTable[type].iNumFaces : 0;
            faceStart[static_cast<size_t>(e) + 1] = faceStart[static_cast<size_t>(e)] + faces;
        }
        faceUsed.assign(static_cast<size_t>(faceStart.back()), 0);
        for (int p = 0; p < ifs->GetNumPolygons(); ++p) {
            const int e = ifs->GetPolygonElement(p);
            const VTubyte face = ifs->GetPolygonElementFace(p);
            // Polygons with no element or no face are ignored, and the check below drops a face
            // index past the element's face count.
            if (e < 0 || e >= n || face == VT_NO_FACE) continue;
            const int at = faceStart[static_cast<size_t>(e)] + face;
            if (at < faceStart[static_cast<size_t>(e) + 1]) faceUsed[static_cast<size_t>(at)] = 1;
        }
        elementKept.assign(static_cast<size_t>(n), 1);
        VTFrameSet* frameSet = part.GetFrameSet();
        VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
        const int mode = generator ? generator->GetSetMode() : 0;
        // Mode 1 keeps the elements in visible sets and mode 2 keeps those outside them; elements
        // past the flag array, or all elements if the flags cannot be had, stay kept.
        if (mode == 1 || mode == 2) {
            VTUbyteArray flags;
            if (generator->GetVisibleSetElementFlags(flags, part.GetPartRef(), elements))
                for (int e = 0; e < n && e < flags.GetNumItems(); ++e) {
                    const bool inSets = flags[e] != 0;
                    elementKept[static_cast<size_t>(e)] = mode == 1 ? inSets : !inSets;
                }
        }
        return true;
    }
    // FaceUsed does not check f against NumFaces(e); callers loop f below NumFaces(e).
    int NumFaces(int e) const { return faceStart[static_cast<size_t>(e) + 1] - faceStart[static_cast<size_t>(e)]; }
    bool FaceUsed(int e, int f) const { return faceUsed[static_cast<size_t>(faceStart[static_cast<size_t>(e)] + f)] != 0; }
};

// The first-order faces of the source's elements, in element order; false
// when they cannot be allocated.
bool MakeFirstOrderFaces(const FirstOrderSource& source, VTPartIFS* faces, int* numPolygonsOut) {
    // Makes one whole-element polygon set per kept faceless element and one per used face. With no
    // elements it makes nothing and returns true.
    int numPolygons = 0, numConnects = 0;
    const int n = source.elements ? source.elements->GetNumElements() : 0;
    // Counted first, then filled in the same order.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // With nothing counted, nothing is allocated and numPolygonsOut gets 0.
            if (numPolygons == 0) break;
            if (!faces->GetIFS()->Allocate(numPolygons, numConnects, true, 0, true, false, false)) return false;
        }
        for (int e = 0; e < n; ++e) {
            const int type = source.elements->GetElementType(e);
            if (type == kUnknownElementType || type < 0 || type >= VT_NUM_ELEMENT_TYPES) continue;
            const int* nodes = source.elements->GetElementNodes(e);
            if (source.NumFaces(e) == 0) {
                if (!source.elementKept[static_cast<size_t>(e)]) continue;
                int polygons = 0, vertices = 0;
                // VT_NO_FACE asks for the whole element's polygons. The same arguments go to the
                // count and to the add, which keeps the two passes in step.
                VTGetElementSurfacePolygonCounts(type, VT_NO_FACE, &polygons, &vertices, true);
                if (pass == 0) {
                    numPolygons += polygons;
                    numConnects += vertices;
                } else if (!VTAddElementSurfacePolygons(type, nodes, faces, e, VT_NO_FACE, true)) {
                    return false;
                }
                continue;
            }
            for (int f = 0; f < source.NumFaces(e); ++f) {
                if (!source.FaceUsed(e, f)) continue;
                int polygons = 0, vertices = 0;
                VTGetElementSurfacePolygonCounts(type, static_cast<VTubyte>(f), &polygons, &vertices, true);
                if (pass == 0) {
                    numPolygons += polygons;
                    numConnects += vertices;
                } else if (!VTAddElementSurfacePolygons(type, nodes, faces, e, static_cast<VTubyte>(f), true)) {
                    return false;
                }
            }
        }
    }
    // Sizes are computed once all polygons are in.
    if (numPolygons > 0) faces->GetIFS()->ComputePolygonSizes();
    *numPolygonsOut = numPolygons;
    return true;
}

}  // namespace

bool VTFxExport::ExportFirstOrderPolys(VTFxDatabase* database, VTDatabase*, VTFrameSet*, const VTPart& part,
                                       int blockID) {
    // Builds the first-order faces of the part and copies the FE nodes into compact. It then
    // writes both as node block and element block under blockID. Both ref-counted objects are
    // released through done on every return.
    const VTString location = Location("VTFxExport::ExportFirstOrderPolys()", __LINE__);
    FirstOrderSource source;
    const VTDataFEMPart* fem = part.GetFEMPart();
    VTPartIFS* faces = VTNew<VTPartIFS>();
    VTNodes* compact = VTNew<VTNodes>();
    VTRefCountClass::AddRef(faces);
    VTRefCountClass::AddRef(compact);
    auto done = [&](bool result) {
        VTRefCountClass::Release(faces);
        VTRefCountClass::Release(compact);
        return result;
    };
    if (!faces || !compact) return done(SetAllocError(location));
    int numPolygons = 0;
    // When Make fails or the FE part has no nodes, the elements are cleared, so no faces are made
    // and empty blocks are still written for the part.
    if (!(source.Make(part) && fem && fem->GetNodes())) source.elements = nullptr;
    if (!MakeFirstOrderFaces(source, faces, &numPolygons)) return done(SetAllocError(location));
    if (numPolygons > 0) {
        if (!faces->GetIFS()->RemoveUnusedNodes(*fem->GetNodes(), *compact)) return done(SetAllocError(location));
    }
    if (!WriteNodes(database, compact, blockID, nullptr, nullptr)) return done(false);
    // With a null part, no polygon is left out by flags.
    if (!WriteIndexedFaceSet(database, nullptr, *faces, blockID, nullptr, false)) return done(false);
    return done(true);
}

bool VTFxExport::GetFirstOrderResultMapping(const VTPart& part, int mapping, VTIntArray* indices) {
    // Gives result indices for what ExportFirstOrderPolys writes. With a null indices nothing is
    // done; when Make fails, indices stays empty. Both return true.
    const VTString location = Location("VTFxExport::GetFirstOrderResultMapping()", __LINE__);
    if (!indices) return true;
    indices->Truncate(0);
    FirstOrderSource source;
    if (!source.Make(part)) return true;
    const VTDataFEMElements& elements = *source.elements;
    const int n = elements.GetNumElements();
    // Mapping 1 lists, in ascending order, each FE node used by a first-order face, taken only
    // from corner nodes. Duplicates collapse through the used flags.
    if (mapping == 1) {
        const VTDataFEMPart* fem = part.GetFEMPart();
        std::vector<unsigned char> used(static_cast<size_t>(fem->GetNumNodes()), 0);
        auto use = [&](int node) {
            if (node >= 0 && node < static_cast<int>(used.size())) used[static_cast<size_t>(node)] = 1;
        };
        for (int e = 0; e < n; ++e) {
            const int type = elements.GetElementType(e);
            if (type == kUnknownElementType || type < 0 || type >= VT_NUM_ELEMENT_TYPES) continue;
            const int* nodes = elements.GetElementNodes(e);
            const VTElementTypeRecord& record = VTElementTypeTable[type];
            if (source.NumFaces(e) == 0) {
                if (!source.elementKept[static_cast<size_t>(e)]) continue;
                // Example: element nodes {7,9,8} use 7 and 8.
                if (record.iNumNodes == 3 && record.iNumCornerNodes == 2) {
                    use(nodes[0]);
                    use(nodes[2]);
                } else {
                    for (int k = 0; k < record.iNumCornerNodes; ++k) use(nodes[k]);
                }
                continue;
            }
            for (int f = 0; f < source.NumFaces(e); ++f) {
                if (!source.FaceUsed(e, f) || !record.pCornerFaces) continue;
                // row[0] is the corner count, and row[1..] are positions in the element's node
                // list: row {3,0,1,2} uses nodes 0, 1 and 2.
                const VTubyte* row = record.pCornerFaces[f];
                for (int k = 0; k < row[0]; ++k) use(nodes[row[1 + k]]);
            }
        }
        // Scanning by node index gives ascending order.
        for (size_t i = 0; i < used.size(); ++i)
            if (used[i] && !indices->Add(static_cast<int>(i))) return SetAllocError(location);
        return true;
    }
    // Other mappings rebuild the faces and take the indices from GetWrittenPolygonResultMapping
    // with no part; zero polygons leave indices empty. faces is released before the result is
    // checked.
    VTPartIFS* faces = VTNew<VTPartIFS>();
    VTRefCountClass::AddRef(faces);
    int numPolygons = 0;
    const bool ok = faces && MakeFirstOrderFaces(source, faces, &numPolygons) &&
                    (numPolygons == 0 || GetWrittenPolygonResultMapping(*faces, nullptr, elements, mapping, indices));
    VTRefCountClass::Release(faces);
    if (!ok) return SetAllocError(location);
    return true;
}
