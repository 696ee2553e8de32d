// The VTF reader's geometry: the parts of a state built from the element and
// face-set blocks that the geometry step in effect lists, each holding only
// the nodes it uses; beam cross sections and element properties.
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataInterfaceVTFBlockTypes.h"
#include "VTOElementExpansion.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOParallel.h"
#include "VTOProgress.h"
#include "VTOScopedRef.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFElementBlock.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"
#include "VTOVTFStepBlocks.h"

namespace {

VTString Location(const char* function, int line) {
    return VTErrorLocation(VTO_DATA_INTERFACE_VTF_FILE, function, line);
}

// Frees the data of every block of a type.
void FreeBlocksOfType(VTFParser& parser, int type) {
    for (int b = 0;; ++b) {
        VTFBlock* block = parser.GetBlock(type, b);
        if (!block) break;
        block->FreeBlock();
    }
}

// The node set of a part: the marked nodes of the node block (mark >= 0 is
// the node's new number; no marks: every node, in its order), with
// coordinates, node IDs when the block has them, and node-block indices.
// With `take` and every node used, the block's arrays are taken over rather
// than copied and the block is left not loaded. Null when memory runs out.
VTNodes* MakeCompactNodes(VTFNodeBlock& nodeBlock, const int* marks, int used, bool take) {
    VTVectorArray& coordinates = nodeBlock.GetCoordinates();
    VTIntArray& ids = nodeBlock.GetIDs();
    const int numNodes = coordinates.GetNumItems();
    const bool withIDs = ids.GetNumItems() >= numNodes && ids.GetNumItems() > 0;
    VTNodes* nodes = VTNew<VTNodes>(withIDs, true);
    if (!nodes) return nullptr;
    const bool every = !marks && used == numNodes;
    // Taken over, the block's arrays are the part's: only the source indices are new.
    const bool takeOver = take && every && (!withIDs || ids.GetNumItems() == numNodes);
    if (!nodes->GetCoordinates() || !nodes->GetSourceIndices() || (withIDs && !nodes->GetNodeIDs()) ||
        (takeOver ? !nodes->GetSourceIndices()->Alloc(used, -1, true) : !nodes->SetNumNodes(used))) {
        delete nodes;
        return nullptr;
    }
    int* targetSource = nodes->GetSourceIndices()->GetData();
    if (every) {
        // Every node of the block, in its order.
        if (takeOver) {
            nodes->GetCoordinates()->SwapContents(coordinates);
            if (withIDs) nodes->GetNodeIDs()->SwapContents(ids);
            nodeBlock.FreeBlock();
        } else {
            std::memcpy(nodes->GetCoordinates()->GetData(), coordinates.GetData(),
                        sizeof(VTVector) * static_cast<size_t>(numNodes));
            if (withIDs)
                std::memcpy(nodes->GetNodeIDs()->GetData(), ids.GetData(), sizeof(int) * static_cast<size_t>(numNodes));
        }
        for (int i = 0; i < numNodes; ++i) targetSource[i] = i;
        nodes->ComputeBoundingBox();
        return nodes;
    }
    VTVector* targetXYZ = nodes->GetCoordinates()->GetData();
    int* targetIDs = withIDs ? nodes->GetNodeIDs()->GetData() : nullptr;
    const VTVector* sourceXYZ = coordinates.GetData();
    for (int i = 0; i < numNodes; ++i) {
        const int k = marks[i];
        if (k < 0) continue;
        targetXYZ[k] = sourceXYZ[i];
        if (targetIDs) targetIDs[k] = ids[i];
        targetSource[k] = i;
    }
    nodes->ComputeBoundingBox();
    return nodes;
}

const int kMaxMarkParts = 64;

// Marks the node of each reference in [begin, end) (node indices) with a 1
// in mark; the first reference outside [0, numNodes) is returned before it
// is marked, -1 when there is none. Parts on other threads may mark the
// same nodes at once: the bytes are stored atomically (a plain byte store).
int MarkReferences(const int* references, int begin, int end, int numNodes, VTubyte* mark) {
    const unsigned int limit = static_cast<unsigned int>(numNodes);
    auto outside = [&](int r) { return static_cast<unsigned int>(references[r]) >= limit; };
    int r = begin;
    // Runs of 16 are checked whole first (vector instructions, no branch
    // per reference); a run with a reference outside is searched again.
    for (; r + 16 <= end; r += 16) {
        unsigned int run = 0;
        for (int j = 0; j < 16; ++j) run |= static_cast<unsigned int>(outside(r + j));
        if (run) break;
        for (int j = 0; j < 16; ++j) __atomic_store_n(mark + references[r + j], VTubyte(1), __ATOMIC_RELAXED);
    }
    for (; r < end; ++r) {
        if (outside(r)) return r;
        __atomic_store_n(mark + references[r], VTubyte(1), __ATOMIC_RELAXED);
    }
    return -1;
}

// The part-local numbering of a part's node references: each reference (a
// node index, or else looked up in the node block) is replaced by the number
// of its node among the used nodes, numbered 0, 1, 2 ... in node-block
// order. When some node of the block is unused, marks gets one int per node
// of the block: the node's new number, or -1 for an unused node; with every
// node used the new numbers are the node indices and marks stays empty.
// False when memory runs out (bad stays -1) or when reference `bad` names
// no node of the block; that reference keeps its value, the references
// before it are left half rewritten.
bool RenumberReferences(VTFNodeBlock& nodeBlock, bool asIndices, int* references, int count, VTIntArray& marks,
                        int& used, int& bad) {
    bad = -1;
    used = 0;
    marks.Free();
    const int numNodes = nodeBlock.GetCoordinates().GetNumItems();
    // One byte per node of the block: whether a reference names it.
    VTUbyteArray seen;
    if (numNodes > 0 && !seen.Alloc(numNodes, -1, true)) return false;
    seen.SetAll(0);
    VTubyte* mark = seen.GetData();
    // The node index of each reference, kept in place until the renumbering.
    if (asIndices) {
        // In parts on the worker threads; the first part with a reference
        // outside holds the first such reference.
        const int wanted = VTGetNumParallelParts(count);
        const int parts = wanted < kMaxMarkParts ? wanted : kMaxMarkParts;
        int firstBad[kMaxMarkParts];
        VTRunParallel(parts, [&](int part) {
            firstBad[part] = MarkReferences(references, VTParallelPartStart(count, parts, part),
                                            VTParallelPartStart(count, parts, part + 1), numNodes, mark);
        });
        for (int part = 0; part < parts; ++part)
            if (firstBad[part] >= 0) {
                bad = firstBad[part];
                return false;
            }
    } else {
        for (int r = 0; r < count; ++r) {
            const int index = nodeBlock.GetNodeIndex(references[r]);
            if (index < 0 || index >= numNodes) {
                bad = r;
                return false;
            }
            references[r] = index;
            mark[index] = 1;
        }
    }
    int marked = 0;
    for (int i = 0; i < numNodes; ++i) marked += mark[i];
    used = marked;
    // With every node used the new numbers are the node indices.
    if (used == numNodes) return true;
    if (!marks.Alloc(numNodes, -1, true)) {
        used = 0;
        return false;
    }
    int* number = marks.GetData();
    int next = 0;
    for (int i = 0; i < numNodes; ++i) number[i] = mark[i] ? next++ : -1;
    for (int r = 0; r < count; ++r) references[r] = number[references[r]];
    return true;
}

// A beam section of a class with N parameters from the section's list;
// parameters the list does not hold are 0. orientation: the parameter after
// the N is the orientation code, truncated to an integer.
template <class Section>
VTBeamCrossSection* MakeSection(const VTFloatArray& parameters, bool orientation) {
    Section* section = VTNew<Section>();
    if (!section) return nullptr;
    const int given = parameters.GetNumItems();
    for (int i = 0; i < Section::NUM_PARAMS; ++i) section->SetParam(i, i < given ? parameters[i] : 0.0f);
    if (orientation)
        section->SetOrientationCode(given > Section::NUM_PARAMS ? static_cast<int>(parameters[Section::NUM_PARAMS]) : 0);
    return section;
}

}  // namespace

// ===========================================================================
// GetGeometry

bool VTDataVTFInterface::GetGeometry(const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target,
                                     VTProgress* progress) {
    const char* const function = "VTDataVTFInterface::GetGeometry()";
    const VTDataVTFStateEntry* entry = FindStateEntry(wanted.stateID);
    if (!entry || entry->stepNumber < 1)
        return SetError(Location(function, __LINE__), 1200, "State %d does not exist", wanted.stateID);
    auto* geometry = dynamic_cast<VTFDArireGeometryBlock*>(m_pParser ? m_pParser->FindBlock(VTF_TYPE_GEOMETRY, 1)
                                                                       : nullptr);
    if (!geometry)
        return SetError(Location(function, __LINE__), 1200,
                        "DArire Geometry Block (*DARIREGEOMETRY) with id = %d not found in VTF file.", 1);
    if (!target) return SetError(Location(function, __LINE__), 1003, "%s", "No geometry to fill");
    if (!geometry->ReadBlock()) return SetErrorFromCode(Location(function, __LINE__), *geometry, "%s", "");

    const int stateIndex = entry->stepNumber - 1;
    const int k = geometry->FindStepIndex(stateIndex);
    if (k < 0)
        return SetError(Location(function, __LINE__), 1200, "The geometry has no step for state %d",
                        wanted.stateID);
    target->RemovePartsFrom(0);
    target->SetID(wanted.geometryID);
    const int numFaceSets = geometry->GetNumIFSBlocks(k);
    const int numParts = numFaceSets + geometry->GetNumElementBlocks(k);
    if (!target->SetNumParts(numParts)) return SetAllocError(Location(function, __LINE__));
    VTProgressMessage(progress, "%s", "Getting geometry...");

    // Whether each part is the last one of its node block, which may then
    // hand its arrays over to the part (a missing block counts as node block -1).
    // The data sections of the parts' blocks and their node blocks are
    // expanded ahead, side by side, when the file is compressed.
    std::vector<char> lastOfNodeBlock;
    std::vector<VTFBlock*> sections;
    try {
        std::vector<std::pair<int, int>> byNodeBlock;  // (node block ID, part)
        byNodeBlock.reserve(static_cast<size_t>(numParts));
        for (int g = 0; g < numParts; ++g) {
            VTFBlock* found = g < numFaceSets
                                  ? m_pParser->FindBlock(VTF_TYPE_IFS, geometry->GetIFSBlockID(stateIndex, g))
                                  : m_pParser->FindBlock(VTF_TYPE_ELEMENTS, geometry->GetElementBlockID(stateIndex, g));
            const auto* faceSet = g < numFaceSets ? dynamic_cast<VTFIndexedFaceSetBlock*>(found) : nullptr;
            const auto* elements = g < numFaceSets ? nullptr : dynamic_cast<VTFElementBlock*>(found);
            const int nodeBlockID = faceSet ? faceSet->GetNodeBlockID() : elements ? elements->GetNodeBlockID() : -1;
            byNodeBlock.emplace_back(nodeBlockID, g);
            if (m_pParser->GetCompression() && (faceSet || elements)) {
                sections.push_back(found);
                if (VTFBlock* nodes = m_pParser->FindBlock(VTF_TYPE_NODES, nodeBlockID)) sections.push_back(nodes);
            }
        }
        std::sort(byNodeBlock.begin(), byNodeBlock.end());
        lastOfNodeBlock.assign(static_cast<size_t>(numParts), 0);
        for (size_t i = 0; i < byNodeBlock.size(); ++i)
            if (i + 1 == byNodeBlock.size() || byNodeBlock[i + 1].first != byNodeBlock[i].first)
                lastOfNodeBlock[static_cast<size_t>(byNodeBlock[i].second)] = 1;
    } catch (const std::bad_alloc&) {
        return SetAllocError(Location(function, __LINE__));
    }
    auto lastUse = [&](int g) { return lastOfNodeBlock[static_cast<size_t>(g)] != 0; };
    if (sections.size() > 1) m_pParser->PrefetchSections(sections.data(), static_cast<int>(sections.size()));

    bool built = true;
    for (int g = 0; g < numParts && built; ++g) {
        VTDataFEMPart* part = nullptr;
        if (g < numFaceSets) {
            const int id = geometry->GetIFSBlockID(stateIndex, g);
            auto* block = dynamic_cast<VTFIndexedFaceSetBlock*>(m_pParser->FindBlock(VTF_TYPE_IFS, id));
            if (!block) {
                SetError(Location(function, __LINE__), 1210,
                         "The geometry refers to an IFS block with ID: %d, which does not exist.", id);
                built = false;
                break;
            }
            part = CreateFEMPart(block, block->GetPartID() >= 0 ? block->GetPartID() : g + 1, lastUse(g));
        } else {
            const int id = geometry->GetElementBlockID(stateIndex, g);
            auto* block = dynamic_cast<VTFElementBlock*>(m_pParser->FindBlock(VTF_TYPE_ELEMENTS, id));
            if (!block) {
                SetError(Location(function, __LINE__), 1210,
                         "The geometry refers to an Element block with ID: %d, which does not exist.", id);
                built = false;
                break;
            }
            part = CreateFEMPart(block, block->GetPartID() >= 0 ? block->GetPartID() : g + 1, lastUse(g));
        }
        if (!part) {
            built = false;
            break;
        }
        // A part whose ID is taken already is not stored; its place stays empty.
        target->SetPart(g, part);
        VTRefCountClass::Release(part);
        VTProgressSetPercent(progress, (g + 1) * 100 / numParts);
    }

    // The file's element and node data live in the parts now (or nowhere,
    // after a failure); the blocks are read again for another state.
    FreeBlocksOfType(*m_pParser, VTF_TYPE_ELEMENTS);
    FreeBlocksOfType(*m_pParser, VTF_TYPE_NODES);
    m_pParser->DropPrefetchedSections();
    if (!built) {
        FreeBlocksOfType(*m_pParser, VTF_TYPE_IFS);
        // The caller owns the geometry and releases it; it is left without
        // parts rather than with some.
        target->RemovePartsFrom(0);
        return false;
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

// ===========================================================================
// Parts from element blocks

VTDataFEMPart* VTDataVTFInterface::CreateFEMPart(VTFElementBlock* block, int partID, bool takeNodes) {
    const char* const function = "VTDataVTFInterface::CreateFEMPart()";
    if (!block) {
        SetError(Location(function, __LINE__), 1003, "%s", "No element block");
        return nullptr;
    }
    VTScopedRef<VTDataFEMPart> part(VTNew<VTDataFEMPart>());
    if (!part.Get()) {
        SetAllocError(Location(function, __LINE__));
        return nullptr;
    }
    const int elementBlockID = block->GetID();
    if (!block->ReadBlock()) {
        SetErrorFrom(Location(function, __LINE__), *block, 1200, "Error reading element block: %d", elementBlockID);
        return nullptr;
    }
    const int nodeBlockID = block->GetNodeBlockID();
    part.Get()->SetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK, elementBlockID);
    part.Get()->SetSourceBlock(VTF_SOURCE_NODE_BLOCK, nodeBlockID);
    if (nodeBlockID < 0) {
        SetError(Location(function, __LINE__), 1200, "Element block %d is not associated with any node block",
                 elementBlockID);
        return nullptr;
    }
    auto* nodeBlock = dynamic_cast<VTFNodeBlock*>(m_pParser->FindBlock(VTF_TYPE_NODES, nodeBlockID));
    if (!nodeBlock) {
        SetError(Location(function, __LINE__), 1200, "Element block %d has a reference to Node block %d which does not exist.",
                 elementBlockID, nodeBlockID);
        return nullptr;
    }
    part.Get()->SetID(partID);

    VTDataFEMElements* made = block->GetFEMElements(true);
    if (!made) {
        SetErrorFrom(Location(function, __LINE__), *block, 1200,
                     "Error creating elements from VTF file. Element Block: %d, Node Block: %d", elementBlockID,
                     nodeBlockID);
        return nullptr;
    }
    VTScopedRef<VTDataFEMElements> elements(made);
    VTRefCountClass::Release(made);  // GetFEMElements handed over one reference
    // The elements hold the connectivity now (taken over from the block or
    // copied): the block's goes before the node block comes in, so the two
    // are never held at once.
    block->FreeBlock();
    if (!CreateFEMElementExpansions(elements.Get(), block)) {
        SetErrorChained(Location(function, __LINE__), 1200,
                        "Error creating element expansions from VTF file. Element Block: %d, Node Block: %d",
                        elementBlockID, nodeBlockID);
        return nullptr;
    }
    if (!ReadElementProperties(elements.Get(), elementBlockID)) {
        SetErrorChained(Location(function, __LINE__), 1200,
                        "Error reading element properties from VTF file. Element Block: %d", elementBlockID);
        return nullptr;
    }
    if (!nodeBlock->ReadBlock()) {
        SetErrorFrom(Location(function, __LINE__), *nodeBlock, 1200, "Error reading node block: %d", nodeBlockID);
        return nullptr;
    }

    const int numNodes = nodeBlock->GetCoordinates().GetNumItems();
    if (numNodes < 1) {
        VTNodes* empty = VTNew<VTNodes>();
        if (!empty) {
            SetAllocError(Location(function, __LINE__));
            return nullptr;
        }
        part.Get()->SetNodes(empty);
        return part.Detach();
    }

    VTIntArray& connects = elements.Get()->GetConnects();
    const int numReferences = connects.GetNumItems();
    if (numReferences < 1) return part.Detach();

    const int mapMode = block->GetMapMode();
    const bool asIndices = mapMode == VTFElementBlock::MAP_NODE_INDICES;
    // References the block counted from 1 were made 0-based when it was read.
    const bool countedFromOne = asIndices || (mapMode == VTFElementBlock::MAP_NOT_GIVEN && !nodeBlock->HasIDs());
    VTIntArray marks;
    int used = 0, bad = -1;
    if (!RenumberReferences(*nodeBlock, asIndices, connects.GetData(), numReferences, marks, used, bad)) {
        if (bad < 0) {
            SetAllocError(Location(function, __LINE__));
        } else {
            const int value = connects[bad];
            SetError(Location(function, __LINE__), 1200,
                     "Element block %d with Node block %d has a reference to node %d which does not exist.",
                     elementBlockID, nodeBlockID, countedFromOne ? value + 1 : value);
        }
        return nullptr;
    }
    VTNodes* nodes = MakeCompactNodes(*nodeBlock, marks.GetData(), used, takeNodes);
    if (!nodes) {
        SetAllocError(Location(function, __LINE__));
        return nullptr;
    }
    part.Get()->SetElements(elements.Get());
    part.Get()->SetNodes(nodes);
    return part.Detach();
}

// ===========================================================================
// Parts from indexed face sets

VTDataFEMPart* VTDataVTFInterface::CreateFEMPart(VTFIndexedFaceSetBlock* block, int partID, bool takeNodes) {
    const char* const function = "VTDataVTFInterface::CreateFEMPart()";
    if (!block) {
        SetError(Location(function, __LINE__), 1003, "%s", "No face-set block");
        return nullptr;
    }
    VTScopedRef<VTDataFEMPart> part(VTNew<VTDataFEMPart>());
    if (!part.Get()) {
        SetAllocError(Location(function, __LINE__));
        return nullptr;
    }
    const int faceSetID = block->GetID();
    const int nodeBlockID = block->GetNodeBlockID();
    part.Get()->SetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK, -1);
    part.Get()->SetSourceBlock(VTF_SOURCE_IFS_BLOCK, faceSetID);
    part.Get()->SetSourceBlock(VTF_SOURCE_NODE_BLOCK, nodeBlockID);
    if (nodeBlockID < 0) {
        SetError(Location(function, __LINE__), 1200, "IFS block %d is not associated with any node block", faceSetID);
        return nullptr;
    }
    auto* nodeBlock = dynamic_cast<VTFNodeBlock*>(m_pParser->FindBlock(VTF_TYPE_NODES, nodeBlockID));
    if (!nodeBlock) {
        SetError(Location(function, __LINE__), 1200, "IFS block %d has a reference to Node block %d which does not exist.",
                 faceSetID, nodeBlockID);
        return nullptr;
    }
    part.Get()->SetID(partID);

    VTPartIFS* made = block->GetIFS();
    if (!made) {
        SetErrorFrom(Location(function, __LINE__), *block, 1200,
                     "Error creating IFS from VTF file. IFS Block: %d, Node Block: %d", faceSetID, nodeBlockID);
        return nullptr;
    }
    VTScopedRef<VTPartIFS> faceSet(made);
    if (!nodeBlock->ReadBlock()) {
        SetErrorFrom(Location(function, __LINE__), *nodeBlock, 1200,
                     "Error reading node block. IFS Block: %d, Node Block: %d", faceSetID, nodeBlockID);
        return nullptr;
    }

    VTIFS* faces = faceSet.Get()->GetIFS();
    VTIntArray* connects = faces ? &faces->GetConnects() : nullptr;
    const int numReferences = connects ? connects->GetNumItems() : 0;
    const int mapMode = block->GetMapMode();
    const bool asIndices = mapMode == VTFIndexedFaceSetBlock::MAP_NODE_INDICES ||
                           (mapMode == VTFIndexedFaceSetBlock::MAP_NOT_GIVEN && !nodeBlock->HasIDs());
    VTIntArray marks;
    int used = 0, bad = -1;
    if (!RenumberReferences(*nodeBlock, asIndices, numReferences > 0 ? connects->GetData() : nullptr, numReferences,
                            marks, used, bad)) {
        if (bad < 0) {
            SetAllocError(Location(function, __LINE__));
        } else {
            const int value = (*connects)[bad];
            SetError(Location(function, __LINE__), 1200,
                     "IFS block %d with Node block %d has a reference to node %d which does not exist.", faceSetID,
                     nodeBlockID, asIndices ? value + 1 : value);
        }
        return nullptr;
    }
    VTNodes* nodes = nodeBlock->GetCoordinates().GetNumItems() > 0
                         ? MakeCompactNodes(*nodeBlock, marks.GetData(), used, takeNodes)
                         : VTNew<VTNodes>();
    if (!nodes) {
        SetAllocError(Location(function, __LINE__));
        return nullptr;
    }
    part.Get()->SetFaceSet(faceSet.Get());
    part.Get()->SetNodes(nodes);
    return part.Detach();
}

// ===========================================================================
// Beam cross sections and directions

bool VTDataVTFInterface::CreateFEMElementExpansions(VTDataFEMElements* elements, VTFElementBlock* block) {
    const char* const function = "VTDataVTFInterface::CreateFEMElementExpansions()";
    if (!elements || !block) return SetError(Location(function, __LINE__), 1003, "%s", "No elements");
    bool referenced = false;
    for (int g = 0; g < block->GetNumGroups() && !referenced; ++g) {
        const VTFElementGroup* group = block->GetElementGroup(g);
        referenced = group->m_iCrossSectionsID >= 0 || group->m_iDirectionsID >= 0;
    }
    if (!referenced) return true;

    const int numElements = block->GetNumItems();
    VTElementExpansionManager* manager = VTNew<VTElementExpansionManager>(3);
    if (!manager || !manager->SetNumItems(numElements, true)) {
        delete manager;
        return SetAllocError(Location(function, __LINE__));
    }
    long long first = 0;  // r: the group's first element
    for (int g = 0; g < block->GetNumGroups(); ++g) {
        const VTFElementGroup* group = block->GetElementGroup(g);
        const int groupSize = group->m_iElementCount;
        auto* sections = group->m_iCrossSectionsID >= 0
                             ? dynamic_cast<VTFCrossections*>(m_pParser->FindBlock(VTF_TYPE_CROSSSECTIONS,
                                                                                  group->m_iCrossSectionsID))
                             : nullptr;
        if (sections) {
            if (!sections->ReadBlock()) {
                delete manager;
                return SetErrorFromCode(Location(function, __LINE__), *sections, "%s", "");
            }
            const int numSections = sections->GetNumSections();
            for (int i = 0; i < numSections; ++i) {
                const long long element = first + i;
                // Sections past the block's last element are listed but name no element.
                const bool assigned = element < numElements;
                const int type = sections->GetType(i);
                const VTFloatArray& parameters = sections->GetParameters(i);
                VTBeamCrossSection* section = nullptr;
                switch (type) {
                    case VTFCrossections::IORH: section = MakeSection<VTBeamCrossSectionIORH>(parameters, false); break;
                    case VTFCrossections::PIPE: section = MakeSection<VTBeamCrossSectionPipe>(parameters, false); break;
                    case VTFCrossections::BOX: section = MakeSection<VTBeamCrossSectionBox>(parameters, false); break;
                    case VTFCrossections::CYLINDER:
                        section = MakeSection<VTBeamCrossSectionCylinder>(parameters, false);
                        break;
                    case VTFCrossections::L_SECTION: section = MakeSection<VTBeamCrossSectionL>(parameters, true); break;
                    case VTFCrossections::CHANNEL:
                        section = MakeSection<VTBeamCrossSectionChannel>(parameters, true);
                        break;
                    case VTFCrossections::BAR: section = MakeSection<VTBeamCrossSectionBar>(parameters, false); break;
                    case VTFCrossections::UNSYMMETRIC_I:
                        section = MakeSection<VTBeamCrossSectionUnsymmetricI>(parameters, false);
                        break;
                    case VTFCrossections::CONE: section = MakeSection<VTBeamCrossSectionCone>(parameters, false); break;
                    case VTFCrossections::NONE: break;
                    default:
                        // An unknown type appends nothing; the element has no section.
                        continue;
                }
                if (type != VTFCrossections::NONE && !section) {
                    delete manager;
                    return SetAllocError(Location(function, __LINE__));
                }
                if (section) section->SetOffsets(sections->GetOffsetY(i), sections->GetOffsetZ(i));
                const int index = manager->AddExpansion(section);
                if (index < 0) {
                    delete section;
                    delete manager;
                    return SetAllocError(Location(function, __LINE__));
                }
                if (!assigned) continue;
                manager->SetExpansionIndex(static_cast<int>(element), index);
                for (int v = 0; v < 3; ++v)
                    manager->SetOffsetVector(static_cast<int>(element), v, sections->GetEccentricity(v, i));
            }
            // One section for the whole group.
            if (numSections == 1 && groupSize > 1 && first < numElements) {
                const int index = manager->GetNumItems() - 1;
                const bool known = sections->GetType(0) == VTFCrossections::NONE ||
                                   (sections->GetType(0) >= VTFCrossections::IORH &&
                                    sections->GetType(0) <= VTFCrossections::CONE);
                for (long long e = first + 1; known && e < first + groupSize && e < numElements; ++e) {
                    manager->SetExpansionIndex(static_cast<int>(e), index);
                    for (int v = 0; v < 3; ++v)
                        manager->SetOffsetVector(static_cast<int>(e), v, sections->GetEccentricity(v, 0));
                }
            }
        }
        auto* directions = group->m_iDirectionsID >= 0
                               ? dynamic_cast<VTFDirections*>(m_pParser->FindBlock(VTF_TYPE_DIRECTIONS,
                                                                                  group->m_iDirectionsID))
                               : nullptr;
        if (directions) {
            if (!directions->ReadBlock()) {
                delete manager;
                return SetErrorFromCode(Location(function, __LINE__), *directions, "%s", "");
            }
            const VTVectorArray& vectors = directions->GetDirections();
            for (int i = 0; i < vectors.GetNumItems() && first + i < numElements; ++i)
                manager->SetOrientation(static_cast<int>(first + i), vectors.GetData()[i]);
        }
        first += groupSize > 0 ? groupSize : 0;
    }
    elements->SetElementExpansion(manager);
    return true;
}

// ===========================================================================
// Element properties

bool VTDataVTFInterface::ReadElementProperties(VTDataFEMElements* elements, int elementBlockID) {
    const char* const function = "VTDataVTFInterface::ReadElementProperties()";
    if (!elements || !m_pParser) return false;
    for (int b = 0;; ++b) {
        VTFBlock* found = m_pParser->GetBlock(VTF_TYPE_ELEMENT_PROPERTIES, b);
        if (!found) break;
        auto* block = dynamic_cast<VTFElementPropertiesBlock*>(found);
        if (!block || block->GetElementBlockID() != elementBlockID) continue;
        if (!block->ReadBlock())
            return SetErrorFrom(Location(function, __LINE__), *block, 1200,
                                "Error reading element properties from VTF file. Block ID: %d", block->GetID());
        if (!elements->AddPropertyArray(block->GetPropertyIDs())) return false;
    }
    return true;
}
