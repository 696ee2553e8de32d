// The VTF reader's results: the result getters (scalars, vectors,
// displacements, visibility, element results), the transformations of the
// *DARIRETRANSFORMATION form, the query of single values, and the routines
// that apply one *RESULTS or *POSITIONRESULTS block to the parts of a
// geometry.
//
// Ownership: a getter never deletes the result object it is given. When it
// fails, it leaves the object without per-part results and the caller
// releases it.
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataInterfaceVTFBlockTypes.h"
#include "VTODataResults.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOProgress.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

// Builds the error location from this file's constant, the calling function's name and the line
// passed in; every call site passes `__LINE__`, so a reported error points at the statement that
// raised it.
VTString Loc(const char* function, int line) { return VTErrorLocation(VTO_DATA_INTERFACE_VTF_FILE, function, line); }

// The part's block that a VTF mapping compares with the map-to block.
int PartBlockForMapping(const VTDataFEMPart& part, int vtfMapping) {
    // Picks the part's source block that a mapping's values are tied to: the node block for
    // per-node, the IFS block for per-face, and the element block for the four element-based
    // mappings. Any other mapping gives -1, which can never equal the non-negative target that
    // `BlockMatchesPart` requires.
    switch (vtfMapping) {
        case VTFResultBlock::PER_NODE:
            return part.GetSourceBlock(VTF_SOURCE_NODE_BLOCK);
        case VTFResultBlock::PER_FACE:
            return part.GetSourceBlock(VTF_SOURCE_IFS_BLOCK);
        case VTFResultBlock::PER_ELEMENT:
        case VTFResultBlock::PER_ELEMENT_NODE:
        case VTFResultBlock::PER_ELEMENT_FACE:
        case VTFResultBlock::PER_ELEMENT_FACE_NODE:
            return part.GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK);
        default:
            return -1;
    }
}

// Whether the block's values belong to the part.
bool BlockMatchesPart(const VTDataFEMPart& part, const VTFResultBlock& block) {
    // The block's map-to target is read for its own mapping, and a negative target matches no
    // part. For example, a per-node block mapped to node block 3 matches only parts whose node
    // source block is 3, so each of a step's *RESULTS blocks fills its own parts.
    const int mapping = block.GetMapping();
    const int target = block.GetMapToBlock(mapping);
    return target >= 0 && PartBlockForMapping(part, mapping) == target;
}

// The number of values a part takes for a VTF mapping.
int PartValueCount(const VTDataFEMPart& part, int vtfMapping) {
    // A part with no elements or no face set takes zero values for the mappings that need them,
    // and an unlisted mapping also takes zero. Callers then size their arrays to zero and write
    // nothing.
    const VTDataFEMElements* elements = part.GetElements();
    switch (vtfMapping) {
        case VTFResultBlock::PER_NODE:
            return part.GetNumNodes();
        case VTFResultBlock::PER_ELEMENT:
            return elements ? elements->GetNumElements() : 0;
        case VTFResultBlock::PER_FACE:
            return part.GetFaceSet() ? part.GetFaceSet()->GetNumPolygons() : 0;
        case VTFResultBlock::PER_ELEMENT_NODE:
            return elements ? elements->GetNumElementNodes(-1) : 0;
        case VTFResultBlock::PER_ELEMENT_FACE:
            return elements ? elements->GetNumElementFaces(-1) : 0;
        case VTFResultBlock::PER_ELEMENT_FACE_NODE:
            return elements ? elements->GetNumElementSurfaceNodes(-1) : 0;
        default:
            return 0;
    }
}

// The keyword of a mapping in the "ID mapped results" message.
const char* MappingName(int vtfMapping) {
    // In the message's path, per-node and per-element blocks never reach here, so those two fall
    // to "Unknown" only in theory.
    switch (vtfMapping) {
        case VTFResultBlock::PER_FACE:
            return "PER_FACE";
        case VTFResultBlock::PER_ELEMENT_NODE:
            return "PER_ELEMENT_NODE";
        case VTFResultBlock::PER_ELEMENT_FACE:
            return "PER_ELEMENT_FACE";
        case VTFResultBlock::PER_ELEMENT_FACE_NODE:
            return "PER_ELEMENT_FACE_NODE";
        default:
            return "Unknown";
    }
}

// For each part entry (node or element) the position of its value in the
// block, -1 where it has none: by node or element ID when the block and
// the part carry IDs, by node-block index for per-node values without IDs,
// else by position. Positions at or past `available` become -1.
bool ValuePositions(const VTDataFEMPart& part, VTFResultBlock& block, int count, int available,
                    std::vector<int>& positions) {
    // Every entry starts at -1, meaning "no value", so an entry that no branch below writes stays
    // without a value. A negative count yields an empty vector.
    positions.assign(static_cast<size_t>(count > 0 ? count : 0), -1);
    const int mapping = block.GetMapping();
    const bool withIDs = block.HasIDs();
    const VTIntArray* partIDs = nullptr;
    // Only per-node and per-element mappings have IDs on the part side. For any other mapping
    // `partIDs` stays null, `byID` is false, and values are taken by position.
    if (mapping == VTFResultBlock::PER_NODE)
        partIDs = part.GetNodes() ? part.GetNodes()->GetNodeIDs() : nullptr;
    else if (mapping == VTFResultBlock::PER_ELEMENT)
        partIDs = part.GetElements() ? part.GetElements()->GetElementIDs() : nullptr;
    // ID lookup needs a part ID for each of the `count` entries. A part ID array shorter than
    // `count`, or a block without IDs, falls back to the branches below.
    const bool byID = withIDs && partIDs && partIDs->GetNumItems() >= count;
    const VTIntArray* sources = part.GetNodes() ? part.GetNodes()->GetSourceIndices() : nullptr;
    int* out = positions.data();
    // Within [0, available) as one unsigned comparison (available >= 0).
    const unsigned int limit = available > 0 ? static_cast<unsigned int>(available) : 0u;
    // A negative k cast to unsigned becomes huge, so negative and too-large positions both fail
    // the single test. For example, with a limit of 10, k = -1 gives -1, k = 10 gives -1, and k =
    // 9 stays 9.
    auto within = [limit](int k) { return static_cast<unsigned int>(k) < limit ? k : -1; };
    // Each part ID is looked up in the block. Any index the block returns outside [0, available)
    // becomes -1, so a node or element the block does not list gets no value.
    if (byID) {
        for (int i = 0; i < count; ++i) out[i] = within(block.GetIndexOfID((*partIDs)[i]));
    } else if (mapping == VTFResultBlock::PER_NODE) {
        const int numSources = sources ? sources->GetNumItems() : 0;
        const int* source = numSources > 0 ? sources->GetData() : nullptr;
        const int mapped = count < numSources ? count : numSources;
        for (int i = 0; i < mapped; ++i) out[i] = within(source[i]);
    } else {
        // For other mappings, entry i takes value i. With a count of 8 and 6 values available,
        // entries 6 and 7 stay -1.
        for (int i = 0; i < count; ++i) out[i] = within(i);
    }
    // Returns whether the ID lookup was used; the callers in this file do not read it.
    return byID;
}

}  // namespace

// Translates the block's mapping constant to the engine's mapping constant. Any mapping not listed
// gives `VT_MAPPING_NOT_SET`.
int VTFResultMappingToEngine(int vtfMapping) {
    switch (vtfMapping) {
        case VTFResultBlock::PER_NODE:
            return VT_MAPPING_NODE;
        case VTFResultBlock::PER_ELEMENT:
            return VT_MAPPING_ELEMENT;
        case VTFResultBlock::PER_FACE:
            return VT_MAPPING_SURFACE_POLYGON;
        case VTFResultBlock::PER_ELEMENT_NODE:
            return VT_MAPPING_ELEMENT_NODE;
        case VTFResultBlock::PER_ELEMENT_FACE:
            return VT_MAPPING_ELEMENT_FACE;
        case VTFResultBlock::PER_ELEMENT_FACE_NODE:
            return VT_MAPPING_ELEMENT_FACE_NODE;
        default:
            return VT_MAPPING_NOT_SET;
    }
}

// ---------------------------------------------------------------------------
// Step-block search
// ---------------------------------------------------------------------------

namespace {

// Returns the first block of the type whose own result ID equals `resultID`; a block with a
// negative result ID is compared by its block ID instead. With `withSection` set, a non-negative
// `sectionID` must also match, while a negative one accepts any section. A null parser or no match
// gives null.
template <class Block>
Block* FindResultStepBlock(VTFParser* parser, int type, int resultID, int sectionID, bool withSection) {
    if (!parser) return nullptr;
    const int n = parser->GetNumBlocks(type);
    for (int i = 0; i < n; ++i) {
        auto* block = static_cast<Block*>(parser->GetBlock(type, i));
        if (!block) continue;
        const int own = block->GetResultID() >= 0 ? block->GetResultID() : block->GetID();
        if (own != resultID) continue;
        if (withSection && sectionID >= 0 && block->GetSectionID() != sectionID) continue;
        return block;
    }
    return nullptr;
}

}  // namespace

// Finds the scalar step block with section filtering. Both this and the vector search go through
// the same first-match rule.
VTFDArireScalarBlock* VTDataVTFInterface::FindDArireScalarBlock(int resultID, int sectionID) const {
    return FindResultStepBlock<VTFDArireScalarBlock>(m_pParser, VTF_TYPE_SCALAR, resultID, sectionID, true);
}

VTFDArireVectorBlock* VTDataVTFInterface::FindDArireVectorBlock(int resultID, int sectionID) const {
    return FindResultStepBlock<VTFDArireVectorBlock>(m_pParser, VTF_TYPE_VECTOR, resultID, sectionID, true);
}

// Position-result step blocks match on their result ID alone. There is no fallback to the block ID
// and no section check, so a block with a negative result ID is never found for a non-negative
// `resultID`.
VTFDArirePositionResultBlock* VTDataVTFInterface::FindDArirePositionResultBlock(int resultID) const {
    if (!m_pParser) return nullptr;
    const int n = m_pParser->GetNumBlocks(VTF_TYPE_DARIRE_POSITION);
    for (int i = 0; i < n; ++i) {
        auto* block = static_cast<VTFDArirePositionResultBlock*>(m_pParser->GetBlock(VTF_TYPE_DARIRE_POSITION, i));
        if (block && block->GetResultID() == resultID) return block;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Applying one block to the parts
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::ApplyScalarResultBlock(VTDataFEMGeometry* geometry, VTFResultBlock* block,
                                                VTDataScalarResult* result) {
    const char* function = "VTDataVTFInterface::ApplyScalarResultBlock()";
    // Null input is not treated as an error: nothing is applied and the call succeeds.
    if (!geometry || !block || !result) return true;
    // The block is read here even when the step loop has already read it. A read failure records
    // the error from the block's own code.
    if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    const int mapping = block->GetMapping();
    // The values: scalars, or the lengths of the vectors.
    const VTFloatArray* source = nullptr;
    VTFloatArray lengths;
    // Dimension 1 uses the scalars as they are. Dimension 3 turns each vector into its length, so
    // (3, 4, 0) gives 5. Any other dimension, or an empty vector array, leaves `source` null, and
    // the call returns true below without touching any part.
    if (block->GetDimension() == 1) {
        source = block->GetScalarResults();
    } else if (block->GetDimension() == 3) {
        const VTVectorArray* vectors = block->GetVectorResults();
        if (vectors && vectors->GetNumItems() > 0) {
            const int n = vectors->GetNumItems();
            if (!lengths.Alloc(n, -1, true)) return SetAllocError(Loc(function, __LINE__));
            for (int i = 0; i < n; ++i) {
                const VTVector& v = (*vectors)[i];
                lengths.Set(i, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
            }
            source = &lengths;
        }
    }
    const int available = source ? source->GetNumItems() : 0;
    // A block with no values changes no part and counts as success.
    if (available < 1) return true;
    // Only parts present in both the geometry and the result are visited. `GetStepResult` sizes
    // the result to the geometry's part count, so the two normally agree.
    const int numParts = geometry->GetNumParts() < result->GetNumParts() ? geometry->GetNumParts() : result->GetNumParts();
    std::vector<int> positions;
    for (int p = 0; p < numParts; ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        // Parts whose matching source block differs from the block's target are skipped and keep
        // whatever earlier blocks of the step wrote.
        if (!part || !BlockMatchesPart(*part, *block)) continue;
        VTDataPartScalarResult* partResult = result->GetPartResult(p);
        // A part's result is created by the first block that touches the part, then handed to the
        // result object with `SetPartResult`.
        if (!partResult) {
            partResult = VTNew<VTDataPartScalarResult>();
            if (!partResult) return SetAllocError(Loc(function, __LINE__));
            result->SetPartResult(p, partResult);
        }
        const int count = PartValueCount(*part, mapping);
        // A new array: every entry written below, those without a value as undefined.
        const bool fresh = partResult->GetNumValues() != count;
        if (fresh && !partResult->SetNumResults(count, false)) return SetAllocError(Loc(function, __LINE__));
        // The check comes after the part result is created and sized. The error it returns makes
        // `GetStepResult` empty the whole result, so that partial state does not reach the caller.
        if (block->HasIDs() && mapping != VTFResultBlock::PER_NODE && mapping != VTFResultBlock::PER_ELEMENT)
            return SetError(Loc(function, __LINE__), 1007, "ID mapped results not supported for %s mapping (*RESULTS block %d)",
                            MappingName(mapping), block->GetID());
        ValuePositions(*part, *block, count, available, positions);
        VTFloatArray* values = partResult->GetValueArray();
        const float* from = source->GetData();
        // Within the array's items the values go straight in; Set grows it
        // for any beyond.
        const int held = values->GetNumItems() < count ? values->GetNumItems() : count;
        float* to = values->GetData();
        for (int i = 0; i < held; ++i) {
            const int k = positions[static_cast<size_t>(i)];
            // In a freshly sized array, an entry without a value is set to `FLT_MAX` as the
            // undefined marker. In an existing array it keeps its earlier value.
            if (k >= 0)
                to[i] = from[k];
            else if (fresh)
                to[i] = FLT_MAX;
        }
        // Beyond the held items only entries with a value are set. An entry between them without a
        // value is whatever growing the array left there.
        for (int i = held; i < count; ++i) {
            const int k = positions[static_cast<size_t>(i)];
            if (k >= 0) values->Set(i, from[k]);
        }
        // The mapping is set by every block that touches the part, so the last applied block
        // decides it.
        partResult->SetMapping(VTFResultMappingToEngine(mapping));
    }
    return true;
}

bool VTDataVTFInterface::ApplyVectorResultBlock(VTDataFEMGeometry* geometry, VTFResultBlock* block,
                                                VTDataVectorResult* result) {
    const char* function = "VTDataVTFInterface::ApplyVectorResultBlock()";
    if (!geometry || !block || !result) return true;
    if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    // Only three-component blocks carry vectors; any other dimension is skipped as success.
    if (block->GetDimension() != 3) return true;
    const VTVectorArray* vectors = block->GetVectorResults();
    const int available = vectors ? vectors->GetNumItems() : 0;
    if (available < 1) return true;
    const int mapping = block->GetMapping();
    const int numParts = geometry->GetNumParts() < result->GetNumParts() ? geometry->GetNumParts() : result->GetNumParts();
    std::vector<int> positions;
    for (int p = 0; p < numParts; ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        if (!part || !BlockMatchesPart(*part, *block)) continue;
        VTDataPartVectorResult* partResult = result->GetPartResult(p);
        if (!partResult) {
            partResult = VTNew<VTDataPartVectorResult>();
            if (!partResult) return SetAllocError(Loc(function, __LINE__));
            result->SetPartResult(p, partResult);
        }
        const int count = PartValueCount(*part, mapping);
        // The vector array is allocated only when it is missing and the count is positive. An
        // existing array is not resized to `count`, so only its first `held` entries can be
        // written below.
        if (!partResult->GetVectorArray() && count > 0 && !partResult->SetNumVectors(count, true))
            return SetAllocError(Loc(function, __LINE__));
        // Only per-node and per-element values are looked up by ID; the
        // others go by position.
        ValuePositions(*part, *block, count, available, positions);
        const int held = partResult->GetNumVectors();
        // Entries whose position is -1 keep what the array already held, so several blocks of one
        // step can fill disjoint parts of one array.
        for (int i = 0; i < count && i < held; ++i) {
            const int k = positions[static_cast<size_t>(i)];
            if (k >= 0) partResult->SetVector(i, (*vectors)[k]);
        }
        partResult->SetMapping(VTFResultMappingToEngine(mapping));
    }
    return true;
}

bool VTDataVTFInterface::ApplyDisplacementResultBlock(VTDataFEMGeometry* geometry, VTFResultBlock* block,
                                                      VTDataDisplacements* displacements, bool relative) {
    const char* function = "VTDataVTFInterface::ApplyDisplacementResultBlock()";
    if (!geometry || !block || !displacements) return true;
    // Blocks without a per-node target are skipped before they are loaded: a displacement moves
    // nodes, so other mappings are never read.
    if (block->GetMapToBlock(VTFResultBlock::PER_NODE) < 0) return true;
    if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    if (block->GetDimension() != 3) return true;
    const VTVectorArray* vectors = block->GetVectorResults();
    const int available = vectors ? vectors->GetNumItems() : 0;
    if (available < 1) return true;
    const int numParts =
        geometry->GetNumParts() < displacements->GetNumParts() ? geometry->GetNumParts() : displacements->GetNumParts();
    std::vector<int> positions;
    for (int p = 0; p < numParts; ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        // Parts without nodes have no coordinates to move and get no displacements from this
        // block.
        if (!part || !BlockMatchesPart(*part, *block) || !part->GetNodes()) continue;
        VTDataPartDisplacements* partDisplacements = displacements->GetPartDisplacements(p);
        if (!partDisplacements) {
            partDisplacements = VTNew<VTDataPartDisplacements>();
            if (!partDisplacements) return SetAllocError(Loc(function, __LINE__));
            displacements->SetPartDisplacements(p, partDisplacements);
        }
        const VTNodes* undeformed = part->GetNodes();
        // The displaced nodes always start from a copy of the part's undeformed coordinates, not
        // from nodes set by an earlier block. Each matching block rebuilds the part's nodes whole.
        VTNodes* nodes = VTNew<VTNodes>(false, false);
        // The local reference keeps the new nodes alive while they are filled. It is released on
        // the failure path and again once `SetNodes` has been given the nodes.
        VTRefCountClass::AddRef(nodes);
        if (!nodes || !undeformed->GetCoordinates() || !nodes->CopyCoordinates(*undeformed->GetCoordinates())) {
            VTRefCountClass::Release(nodes);
            return SetAllocError(Loc(function, __LINE__));
        }
        // Every part node whose value position lies within the block's
        // vectors moves; the others keep their place.
        const int count = undeformed->GetNumNodes();
        ValuePositions(*part, *block, count, available, positions);
        VTVectorArray& coordinates = *nodes->GetCoordinates();
        for (int i = 0; i < count; ++i) {
            const int k = positions[static_cast<size_t>(i)];
            if (k < 0) continue;
            // In relative mode the vector is added to the undeformed position; otherwise the
            // vector is the new position. Node (1, 0, 0) with vector (0, 2, 0) goes to (1, 2, 0)
            // when relative and to (0, 2, 0) when absolute. Nodes without a value keep their
            // place.
            coordinates[i] = relative ? coordinates[i] + (*vectors)[k] : (*vectors)[k];
        }
        // The coordinates were changed in place, so the bounding box is marked for recomputation
        // before the nodes are handed on.
        nodes->SetBoundingBoxDirty();
        partDisplacements->SetNodes(nodes);
        VTRefCountClass::Release(nodes);
    }
    return true;
}

bool VTDataVTFInterface::ApplyElementResultBlock(VTDataFEMGeometry* geometry, VTFPositionResultBlock* block,
                                                 VTDataElementResult* result) {
    const char* function = "VTDataVTFInterface::ApplyElementResultBlock()";
    if (!geometry || !block || !result) return true;
    if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    const int dimension = block->GetDimension();
    // Only scalar (1) or vector (3) position results are handled; any other dimension is skipped
    // as success.
    if (dimension != 1 && dimension != 3) return true;
    const int numParts = geometry->GetNumParts() < result->GetNumParts() ? geometry->GetNumParts() : result->GetNumParts();
    for (int p = 0; p < numParts; ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        // Parts are matched only by their element block. A part without an element source block,
        // or with a different one, is skipped.
        if (!part || part->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK) < 0 ||
            part->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK) != block->GetElementBlockID())
            continue;
        VTDataPartElementResult* partResult = result->GetPartResult(p);
        if (!partResult) {
            partResult = VTNew<VTDataPartElementResult>();
            if (!partResult) return SetAllocError(Loc(function, __LINE__));
            // Color and arrow size come from the first block that creates the part's result. Later
            // blocks for the same part do not change them.
            const VTubyte* color = block->GetVectorColor();
            partResult->SetColor(color[0], color[1], color[2]);
            partResult->SetSize(block->GetScalingFactor());
            result->SetPartResult(p, partResult);
        }
        const VTDataFEMElements* elements = part->GetElements();
        const int numElements = elements ? elements->GetNumElements() : 0;
        // The per-element record array is sized to the part's element count by every block that
        // touches the part, including blocks that then add nothing.
        if (!(dimension == 1 ? partResult->SetNumElements1D(numElements) : partResult->SetNumElements3D(numElements)))
            return SetAllocError(Loc(function, __LINE__));
        // With no ID mapping the item references cannot be tied to elements, so the part only gets
        // its sized arrays.
        if (block->GetIDMapping() == VTFPositionResultBlock::MAP_NONE || !elements) continue;
        const VTIntArray& references = block->GetItemIDs();
        const VTVectorArray& positions = block->GetPositions();
        // Item IDs and positions are read as pairs, only up to the shorter of the two lists.
        const int numItems = references.GetNumItems() < positions.GetNumItems() ? references.GetNumItems()
                                                                                 : positions.GetNumItems();
        // Positions count as natural (element-local) coordinates unless the block says they are
        // global. The flag is set on every record a value is added to.
        const bool local = !block->HasGlobalPositions();
        for (int item = 0; item < numItems; ++item) {
            // Each item names an element by ID. An ID that gives no index, or an index past the
            // element count, is skipped.
            const int e = elements->GetElementIndex(references[item]);
            if (e < 0 || e >= numElements) continue;
            bool added;
            if (dimension == 1) {
                // An item past the end of the scalar list has no value and is skipped. The vector
                // branch applies the same rule to the vector list.
                if (item >= block->GetScalars().GetNumItems()) continue;
                VTDataElementResult1D* record = partResult->GetElementResult1D(e);
                if (!record) {
                    record = VTNew<VTDataElementResult1D>();
                    if (!record) return SetAllocError(Loc(function, __LINE__));
                    partResult->SetElementResult1D(e, record);
                }
                record->SetNaturalCoordinates(local);
                added = record->AddValue(positions[item], block->GetScalars()[item]);
            } else {
                if (item >= block->GetVectors().GetNumItems()) continue;
                VTDataElementResult3D* record = partResult->GetElementResult3D(e);
                if (!record) {
                    record = VTNew<VTDataElementResult3D>();
                    if (!record) return SetAllocError(Loc(function, __LINE__));
                    partResult->SetElementResult3D(e, record);
                }
                record->SetNaturalCoordinates(local);
                // An item past the end of the arrow-style list gets style 0.
                const int style = item < block->GetArrowStyles().GetNumItems() ? block->GetArrowStyles()[item] : 0;
                added = record->AddValue(positions[item], block->GetVectors()[item], style);
            }
            // A failed `AddValue` is reported as an allocation failure, which ends the getter and
            // empties the result.
            if (!added) return SetAllocError(Loc(function, __LINE__));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Result getters
// ---------------------------------------------------------------------------

namespace {

// The 0-based state index of the step a state shows; -1 when the state is
// not in the table (no step is in effect then).
int StateIndexOf(const VTDataVTFInterface& reader, int stateID) {
    // Step numbers in the state table are 1-based, so a state showing step 3 gives index 2. A
    // missing entry or a step number below 1 gives -1, and `StepIDs` then returns no blocks.
    const VTDataVTFStateEntry* entry = reader.FindStateEntry(stateID);
    return entry && entry->stepNumber >= 1 ? entry->stepNumber - 1 : -1;
}

// The data-block IDs of the step in effect for a state index.
std::vector<int> StepIDs(const VTFDArireResultStepBlock& block, int stateIndex) {
    std::vector<int> ids;
    // A state index of -1 makes `n` negative, so the list stays empty and the getter applies
    // nothing.
    const int n = stateIndex >= 0 ? block.GetNumResultIDs(stateIndex) : -1;
    for (int i = 0; i < n; ++i) ids.push_back(block.GetResultID(stateIndex, i));
    return ids;
}
std::vector<int> StepIDs(const VTFDArirePositionResultBlock& block, int stateIndex) {
    std::vector<int> ids;
    // Position-result blocks store a step number per item. The item that `VTFFindValueIndex` picks
    // for the state index supplies the data-block IDs, and no pick gives an empty list.
    const int steps = const_cast<VTFDArirePositionResultBlock&>(block).GetNumItems();
    std::vector<int> numbers;
    for (int i = 0; i < steps; ++i) numbers.push_back(block.GetStepNumber(i));
    const int k = stateIndex >= 0 ? VTFFindValueIndex(stateIndex, numbers.data(), steps) : -1;
    if (k < 0) return ids;
    const int* list = block.GetStepIDs(k);
    for (int i = 0; list && i < block.GetNumStepIDs(k); ++i) ids.push_back(list[i]);
    return ids;
}

}  // namespace

// The common road of the scalar, vector, displacement and element-result
// getters: for each data block of the step in effect, find it, load it,
// apply it and free it. `apply` is given the loaded block.
template <class Step, class Apply>
static bool ApplyStepDataBlocks(VTDataVTFInterface& reader, const char* function, Step& stepBlock, int dataType,
                                const char* dataKeyword, const char* stepKeyword, const char* applyText,
                                int stateIndex, VTProgress* progress, Apply apply) {
    // The data-block IDs of the step in effect. An empty list applies nothing but still succeeds.
    const std::vector<int> ids = StepIDs(stepBlock, stateIndex);
    VTFParser* parser = reader.GetParser();
    const int count = static_cast<int>(ids.size());
    // A compressed file's data blocks of the step (one per part, say) are
    // expanded ahead, side by side.
    if (count > 1 && parser->GetCompression()) {
        std::vector<VTFBlock*> blocks;
        try {
            for (int id : ids)
                if (VTFBlock* data = parser->FindBlock(dataType, id)) blocks.push_back(data);
        } catch (const std::bad_alloc&) {
            // On an allocation failure the list is emptied, so `PrefetchSections` gets zero blocks
            // and the loop reads each block itself.
            blocks.clear();  // each read on its own
        }
        parser->PrefetchSections(blocks.data(), static_cast<int>(blocks.size()));
    }
    // The destructor drops the prefetched sections on every return, including each error return in
    // the loop. It also runs when nothing was prefetched.
    struct Dropper {
        VTFParser* parser;
        ~Dropper() { parser->DropPrefetchedSections(); }
    } dropper{parser};
    for (int i = 0; i < count; ++i) {
        // Progress advances one step per data block before that block is searched for.
        VTProgressSetStep(progress, i, count);
        VTFBlock* data = parser->FindBlock(dataType, ids[static_cast<size_t>(i)]);
        if (!data)
            return reader.SetError(Loc(function, __LINE__), 1200,
                                   "Could not find %s block with ID #%d. Referenced by %s block with ID #%d",
                                   dataKeyword, ids[static_cast<size_t>(i)], stepKeyword, stepBlock.GetID());
        // A read failure is reported with the data block's own error code before `apply` runs.
        if (!data->ReadBlock()) return reader.SetErrorFromCode(Loc(function, __LINE__), *data, "%s", "");
        const bool applied = apply(data);
        // The block is freed right after `apply`, whether or not it succeeded. This keeps only one
        // data block loaded at a time, besides the prefetched sections.
        data->FreeBlock();
        // The chained error keeps whatever error the apply routine recorded and adds this getter's
        // text above it.
        if (!applied) return reader.SetErrorChained(Loc(function, __LINE__), 1200, "%s", applyText);
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

// The road of a result getter: the step block must exist and load, the
// result gets one slot per part of the geometry, and the data blocks of the
// step in effect are applied; a failure leaves the result without parts.
template <class Step, class Result, class Apply>
static bool GetStepResult(VTDataVTFInterface& reader, const char* function, Step* block, Result* target,
                          const VTFEMResultSpec& wanted, int dataType, const char* dataKeyword,
                          const char* stepKeyword, const char* progressText, const char* applyText,
                          VTProgress* progress, Apply apply) {
    // A null target is an error with code 1004, and nothing else is touched.
    if (!target) return reader.SetError(Loc(function, __LINE__), 1004, "%s", "");
    VTDataFEMGeometry* geometry = wanted.GetGeometry();
    bool ok;
    if (!block) {
        // A missing step block is reported with code 1210 and an empty text.
        ok = reader.SetErrorText(Loc(function, __LINE__), 1210, VTString());
    } else if (!block->ReadBlock()) {
        ok = reader.SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    } else if (!target->SetNumParts(geometry ? geometry->GetNumParts() : 0)) {
        ok = reader.SetAllocError(Loc(function, __LINE__));
    } else {
        VTProgressMessage(progress, "%s", progressText);
        ok = ApplyStepDataBlocks(reader, function, *block, dataType, dataKeyword, stepKeyword, applyText,
                                 StateIndexOf(reader, wanted.stateID), progress,
                                 [&](VTFBlock* data) { return apply(geometry, data); });
    }
    // Any failure above empties the target's parts, so a caller never sees a result filled by only
    // some of the step's blocks.
    if (!ok) target->SetNumParts(0);
    return ok;
}

bool VTDataVTFInterface::GetScalar(const VTFEMResultSpec& wanted, VTDataScalarResult* target, VTProgress* progress) {
    // The step block is picked by result ID and section ID, and the step's *RESULTS blocks are
    // applied as scalars. Vector blocks among them give their lengths.
    return GetStepResult(*this, "VTDataVTFInterface::GetScalar()",
                         FindDArireScalarBlock(wanted.resultID.resultID, wanted.resultID.sectionID), target, wanted,
                         VTF_TYPE_RESULTS, "*RESULTS", "*DARIRESCALAR", "Getting Scalar Result...",
                         "Error applying scalar results from VTF file.", progress,
                         [&](VTDataFEMGeometry* geometry, VTFBlock* data) {
                             return ApplyScalarResultBlock(geometry, static_cast<VTFResultBlock*>(data), target);
                         });
}

bool VTDataVTFInterface::GetVector(const VTFEMResultSpec& wanted, VTDataVectorResult* target, VTProgress* progress) {
    // Same road as `GetScalar`, with the vector step block; only three-component *RESULTS blocks
    // are applied.
    return GetStepResult(*this, "VTDataVTFInterface::GetVector()",
                         FindDArireVectorBlock(wanted.resultID.resultID, wanted.resultID.sectionID), target, wanted,
                         VTF_TYPE_RESULTS, "*RESULTS", "*DARIREVECTOR", "Getting Vector Result...",
                         "Error applying vector results from VTF file.", progress,
                         [&](VTDataFEMGeometry* geometry, VTFBlock* data) {
                             return ApplyVectorResultBlock(geometry, static_cast<VTFResultBlock*>(data), target);
                         });
}

bool VTDataVTFInterface::GetElementResult(const VTFEMResultSpec& wanted, VTDataElementResult* target,
                                          VTProgress* progress) {
    // The step block is matched on result ID only, and its *POSITIONRESULTS blocks fill
    // per-element records.
    return GetStepResult(*this, "VTDataVTFInterface::GetElementResult()",
                         FindDArirePositionResultBlock(wanted.resultID.resultID), target, wanted,
                         VTF_TYPE_POSITION_RESULTS, "*POSITIONRESULTS", "*DARIREPOSITIONRESULT",
                         "Getting element result...", "Error applying element results from VTF file.", progress,
                         [&](VTDataFEMGeometry* geometry, VTFBlock* data) {
                             return ApplyElementResultBlock(geometry, static_cast<VTFPositionResultBlock*>(data),
                                                            target);
                         });
}

bool VTDataVTFInterface::GetDisplacement(const VTFEMResultSpec& wanted, VTDataDisplacements* target,
                                         VTProgress* progress) {
    // A file with no displacement blocks at all falls back to building displacements from the
    // vector result with the same spec.
    if (!m_pParser || m_pParser->GetNumBlocks(VTF_TYPE_DISPLACEMENT) < 1)
        return CreateDisplacementFromVector(wanted, target, progress);
    // The target's ID is set before the search, so it is set even when no block matches and the
    // getter fails.
    if (target) target->SetID(wanted.resultID.resultID);
    VTFDArireDisplacementBlock* block = nullptr;
    // Takes the first displacement block whose result ID, or block ID when the result ID is
    // negative, matches. No section check is made.
    for (int i = 0; i < m_pParser->GetNumBlocks(VTF_TYPE_DISPLACEMENT) && !block; ++i) {
        auto* candidate = static_cast<VTFDArireDisplacementBlock*>(m_pParser->GetBlock(VTF_TYPE_DISPLACEMENT, i));
        if (!candidate) continue;
        const int own = candidate->GetResultID() >= 0 ? candidate->GetResultID() : candidate->GetID();
        if (own == wanted.resultID.resultID) block = candidate;
    }
    return GetStepResult(*this, "VTDataVTFInterface::GetDisplacement()", block, target, wanted, VTF_TYPE_RESULTS,
                         "*RESULTS", "*DARIREDISPLACEMENT", "Getting Displacement Result...",
                         "Error applying displacement results from VTF file.", progress,
                         [&](VTDataFEMGeometry* geometry, VTFBlock* data) {
                             // `block` is non-null here because `GetStepResult` calls `apply` only
                             // after the step block was found and read.
                             return ApplyDisplacementResultBlock(geometry, static_cast<VTFResultBlock*>(data),
                                                                 target, block->IsRelative());
                         });
}

bool VTDataVTFInterface::CreateDisplacementFromVector(const VTFEMResultSpec& wanted,
                                                      VTDataDisplacements* displacements, VTProgress* progress) {
    const char* function = "VTDataVTFInterface::CreateDisplacementFromVector()";
    if (!displacements) return SetError(Loc(function, __LINE__), 1004, "%s", "");
    VTDataVectorResult* vectors = VTNew<VTDataVectorResult>();
    if (!vectors) return SetAllocError(Loc(function, __LINE__));
    VTRefCountClass::AddRef(vectors);
    // The temporary result is released on every road out.
    struct Releaser {
        VTDataVectorResult* result;
        ~Releaser() { VTRefCountClass::Release(result); }
    } releaser{vectors};
    // The vector result is read without progress. On failure its recorded error stands and the
    // displacements are left untouched.
    if (!GetVector(wanted, vectors, nullptr)) return false;
    // The displacements take the vector result's part count, which `GetStepResult` set from the
    // same geometry.
    const int numParts = vectors->GetNumParts();
    if (!displacements->SetNumParts(numParts)) return SetAllocError(Loc(function, __LINE__));
    displacements->SetID(wanted.resultID.resultID);
    VTProgressMessage(progress, "%s", "Getting Displacement Result...");
    const VTDataFEMGeometry* geometry = wanted.GetGeometry();
    for (int p = 0; p < numParts; ++p) {
        VTProgressSetStep(progress, p, numParts);
        // Every part gets a displacement object, including parts skipped below. Those end up
        // holding no nodes.
        VTDataPartDisplacements* partDisplacements = VTNew<VTDataPartDisplacements>();
        if (!partDisplacements) {
            // Parts are cleared here by hand on failure, because this road does not go through
            // `GetStepResult`.
            displacements->SetNumParts(0);
            return SetAllocError(Loc(function, __LINE__));
        }
        displacements->SetPartDisplacements(p, partDisplacements);
        const VTDataPartVectorResult* partVectors = vectors->GetPartResult(p);
        const VTDataFEMPart* part = geometry ? geometry->GetPart(p) : nullptr;
        if (!partVectors || !part || !part->GetNodes() || !part->GetNodes()->GetCoordinates()) continue;
        VTNodes* nodes = VTNew<VTNodes>(false, false);
        VTRefCountClass::AddRef(nodes);
        if (!nodes || !nodes->CopyCoordinates(*part->GetNodes()->GetCoordinates())) {
            VTRefCountClass::Release(nodes);
            displacements->SetNumParts(0);
            return SetAllocError(Loc(function, __LINE__));
        }
        // Only the vectors the part result holds move their nodes; a node
        // without a defined vector stays where it is.
        VTVectorArray& coordinates = *nodes->GetCoordinates();
        // Only the first min(node count, vector count) nodes can move. The vector is always added
        // to the undeformed position, as a relative displacement.
        const int n = nodes->GetNumNodes() < partVectors->GetNumVectors() ? nodes->GetNumNodes()
                                                                          : partVectors->GetNumVectors();
        for (int j = 0; j < n; ++j) {
            const VTVector v = partVectors->GetVector(j);
            // A vector with any undefined component, such as a `FLT_MAX` placeholder for a node
            // without a value, leaves its node where it is.
            if (VTValueRules::IsUndefined(v.x) || VTValueRules::IsUndefined(v.y) || VTValueRules::IsUndefined(v.z))
                continue;
            coordinates[j] = coordinates[j] + v;
        }
        nodes->SetBoundingBoxDirty();
        partDisplacements->SetNodes(nodes);
        VTRefCountClass::Release(nodes);
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

// ---------------------------------------------------------------------------
// Visibility
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::GetVisibility(const VTFEMResultSpec& wanted, VTDataVisibilityResult* target,
                                       VTProgress* progress) {
    const char* function = "VTDataVTFInterface::GetVisibility()";
    if (!target) return SetError(Loc(function, __LINE__), 1004, "%s", "");
    // The visibility block is found by block ID equal to the result ID, unlike the scalar and
    // vector getters, which match result IDs.
    auto* block = m_pParser ? static_cast<VTFDArireVisibilityBlock*>(
                                  m_pParser->FindBlock(VTF_TYPE_VISIBILITY, wanted.resultID.resultID))
                            : nullptr;
    if (!block) return SetErrorText(Loc(function, __LINE__), 1210, VTString());
    if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    // Elements take the block's default visibility unless a value flips them.
    const VTubyte byDefault = block->IsDefaultVisible() ? 1 : 0;
    VTDataFEMGeometry* geometry = wanted.GetGeometry();
    const int numParts = geometry ? geometry->GetNumParts() : 0;
    if (!target->SetNumParts(numParts)) return SetAllocError(Loc(function, __LINE__));
    VTProgressMessage(progress, "%s", "Getting Visibility Result...");
    const std::vector<int> ids = StepIDs(*block, StateIndexOf(*this, wanted.stateID));
    const int count = static_cast<int>(ids.size());
    // Sets progress to 100 and empties the target. The expression `recorded && false` is always
    // false, so the lambda returns false whatever the error call returned; the error itself was
    // recorded by the call passed in.
    auto fail = [&](bool recorded) {
        VTProgressSetPercent(progress, 100);
        target->SetNumParts(0);
        return recorded && false;
    };
    for (int d = 0; d < count; ++d) {
        auto* data = static_cast<VTFResultBlock*>(m_pParser->FindBlock(VTF_TYPE_RESULTS, ids[static_cast<size_t>(d)]));
        // A *RESULTS block the step names but the file lacks is never used.
        if (!data)
            return fail(SetError(Loc(function, __LINE__), 1200,
                                 "Could not find *RESULTS block with ID #%d. Referenced by *DARIREVISIBILITY "
                                 "block with ID #%d",
                                 ids[static_cast<size_t>(d)], block->GetID()));
        if (!data->ReadBlock()) return fail(SetErrorFromCode(Loc(function, __LINE__), *data, "%s", ""));
        // Only scalar *RESULTS blocks carry visibility. Other dimensions give no values, and the
        // part loop below does not run.
        const VTFloatArray* values = data->GetDimension() == 1 ? data->GetScalarResults() : nullptr;
        const int available = values ? values->GetNumItems() : 0;
        const int elementBlock = data->GetMapToBlock(VTFResultBlock::PER_ELEMENT);
        // A block with no values, or with no per-element target, touches no part but still counts
        // as a step done.
        for (int p = 0; p < numParts && available > 0 && elementBlock >= 0; ++p) {
            const VTDataFEMPart* part = geometry->GetPart(p);
            if (!part || part->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK) != elementBlock) continue;
            const VTDataFEMElements* elements = part->GetElements();
            const int numElements = elements ? elements->GetNumElements() : 0;
            VTDataPartVisibilityResult* partResult = target->GetPartResult(p);
            if (!partResult) {
                partResult = VTNew<VTDataPartVisibilityResult>();
                if (!partResult) return fail(SetAllocError(Loc(function, __LINE__)));
                target->SetPartResult(p, partResult);
            }
            VTUbyteArray flags;
            if (numElements > 0 && !flags.Alloc(numElements, -1, true))
                return fail(SetAllocError(Loc(function, __LINE__)));
            // Each element starts at the default, and a value above 0.5 flips it to the opposite.
            // With default visible, 1.0 hides the element and 0.2 leaves it visible; with default
            // hidden, 1.0 shows it.
            flags.SetAll(byDefault);
            const VTIntArray* elementIDs = elements ? elements->GetElementIDs() : nullptr;
            // Elements are looked up by ID only when the block has IDs and the part has an ID for
            // every element; otherwise element j takes value j.
            const bool byID = data->HasIDs() && elementIDs && elementIDs->GetNumItems() >= numElements;
            for (int j = 0; j < numElements; ++j) {
                const int k = byID ? data->GetIndexOfID((*elementIDs)[j]) : j;
                if (k >= 0 && k < available && (*values)[k] > 0.5f) flags[j] = byDefault ? 0 : 1;
            }
            *partResult->GetVisibilityArray() = flags;
            if (partResult->GetVisibilityArray()->GetNumItems() != numElements)
                return fail(SetAllocError(Loc(function, __LINE__)));
        }
        VTProgressSetStep(progress, d + 1, count);
    }
    // The target's ID is set only when every block was applied.
    target->SetID(wanted.resultID.resultID);
    VTProgressSetPercent(progress, 100);
    return true;
}

// ---------------------------------------------------------------------------
// Transformations
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::GetTransformations(const VTFEMResultSpec& wanted, VTDataTransformations* target,
                                            VTProgress*) {
    const char* function = "VTDataVTFInterface::GetTransformations()";
    if (!target || !m_pParser) return SetError(Loc(function, __LINE__), 1004, "%s", "");
    const int resultID = wanted.resultID.resultID;
    // An old-style transformation block whose block ID equals the result ID takes precedence. Its
    // step number is 0 when the state is not in the table.
    if (auto* old = static_cast<VTFTransformationBlock*>(m_pParser->FindBlock(VTF_TYPE_TRANSFORMATIONS, resultID))) {
        const VTDataVTFStateEntry* entry = FindStateEntry(wanted.stateID);
        return GetOldTransformations(old, entry ? entry->stepNumber : 0, resultID, wanted.GetGeometry(), target);
    }
    const int n = m_pParser->GetNumBlocks(VTF_TYPE_DARIRE_TRANSFORMATION);
    for (int i = 0; i < n; ++i) {
        auto* block = static_cast<VTFDArireTransformationBlock*>(m_pParser->GetBlock(VTF_TYPE_DARIRE_TRANSFORMATION, i));
        if (!block) continue;
        // Otherwise the first *DARIRETRANSFORMATION block whose result ID, or block ID when the
        // result ID is negative, matches is used.
        const int own = block->GetResultID() >= 0 ? block->GetResultID() : block->GetID();
        if (own == resultID)
            return GetDArireTransformations(block, wanted.stateID, resultID, wanted.GetGeometry(), target);
    }
    // Neither kind of block matched, so the error is reported with code 1210.
    return SetErrorText(Loc(function, __LINE__), 1210, VTString());
}

bool VTDataVTFInterface::GetDArireTransformations(VTFDArireTransformationBlock* block, int stateID, int resultID,
                                                  VTDataFEMGeometry* geometry,
                                                  VTDataTransformations* transformations) {
    const char* function = "VTDataVTFInterface::GetDArireTransformations()";
    if (!block || !transformations) return SetError(Loc(function, __LINE__), 1004, "%s", "");
    if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
    const int numParts = geometry ? geometry->GetNumParts() : 0;
    // Every part first gets a default-constructed matrix. Parts that no data block names keep it.
    if (!transformations->SetNumMatrices(numParts)) return SetAllocError(Loc(function, __LINE__));
    for (int p = 0; p < numParts; ++p) transformations->SetMatrix(p, VTMatrix4());
    // With no step in effect the loop is empty, and every part keeps the default matrix.
    for (int id : StepIDs(*block, StateIndexOf(*this, stateID))) {
        auto* data = static_cast<VTFTransformationResultBlock*>(m_pParser->FindBlock(VTF_TYPE_TRANSFORMATION_RESULT, id));
        if (!data)
            return SetError(Loc(function, __LINE__), 1200,
                            "Could not find *TRANSFORMATIONRESULTS block with ID #%d. Referenced by "
                            "*DARIRETRANSFORMATION block with ID #%d",
                            id, block->GetID());
        if (!data->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *data, "%s", "");
        // A data block without a matrix changes no part but is still freed below.
        if (const VTMatrix4* matrix = data->GetMatrix()) {
            const int elementBlock = data->GetElementBlockID();
            const int ifsBlock = data->GetIFSBlockID();
            for (int p = 0; p < numParts; ++p) {
                const VTDataFEMPart* part = geometry->GetPart(p);
                if (!part) continue;
                // A block naming neither an element block nor an IFS block applies to every part.
                // Otherwise a part matches through either its element block or its IFS block. A
                // later data block overwrites the matrix an earlier one set.
                const bool all = elementBlock == -1 && ifsBlock == -1;
                const bool byElements = elementBlock >= 0 && part->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK) == elementBlock;
                const bool byFaceSet = ifsBlock >= 0 && part->GetSourceBlock(VTF_SOURCE_IFS_BLOCK) == ifsBlock;
                if (all || byElements || byFaceSet) transformations->SetMatrix(p, *matrix);
            }
        }
        data->FreeBlock();
    }
    transformations->SetID(resultID);
    return true;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::Query(const VTFEMQuerySpec& wanted, VTDataValueCollection* target, VTProgress* progress) {
    const char* function = "VTDataVTFInterface::Query()";
    if (!target || !m_pParser) return SetError(Loc(function, __LINE__), 1004, "%s", "");
    // Only model 1 can be queried.
    if (wanted.modelID != 1)
        return SetError(Loc(function, __LINE__), 1007, "Only model %d is avalable from the VTF interface", 1);
    if (wanted.mapping == VT_MAPPING_NOT_SET) return SetError(Loc(function, __LINE__), 1004, "No mapping specified");
    VTProgressMessage(progress, "%s", "Processing Query...");
    // The query works on a copy, so the index resolution in `ComputeIndices` never changes the
    // caller's spec. A copy with a different item count is taken as a failed allocation.
    VTFEMQuerySpec request(wanted);
    if (request.GetNumItems() != wanted.GetNumItems()) return SetAllocError(Loc(function, __LINE__));
    ComputeIndices(request);
    // A failing query takes back the values it added.
    const int first = target->GetNumValues();
    auto fail = [&](bool recorded) {
        target->RemoveValuesFrom(first);
        return recorded && false;
    };
    const int numStates = request.stateIDs.GetNumItems();
    const int numResults = request.resultIDs.GetNumItems();
    int done = 0;
    // Every state is crossed with every result. `done` counts the pairs for progress, for example
    // 2 states and 3 results give 6 steps.
    for (int s = 0; s < numStates; ++s) {
        const int stateID = request.stateIDs[s];
        const int stateIndex = StateIndexOf(*this, stateID);
        for (int r = 0; r < numResults; ++r, ++done) {
            VTProgressSetStep(progress, done, numStates * numResults);
            const int resultID = request.resultIDs[r];
            VTFDArireScalarBlock* block = nullptr;
            const char* keyword = "*DARIRESCALAR";
            // The dimension chooses between the scalar and the vector step block. Any other
            // dimension ends the query with an error.
            if (request.dimension == 1) {
                block = FindDArireScalarBlock(resultID, request.sectionID);
            } else if (request.dimension == 3) {
                block = FindDArireVectorBlock(resultID, request.sectionID);
                keyword = "*DARIREVECTOR";
            } else {
                return fail(SetError(Loc(function, __LINE__), 1200, "Dimension %d not supported in VTF Query.",
                                     request.dimension));
            }
            if (!block) return fail(SetErrorText(Loc(function, __LINE__), 1210, VTString()));
            if (!block->ReadBlock()) return fail(SetErrorFromCode(Loc(function, __LINE__), *block, "%s", ""));
            // Every *RESULTS block of the step in effect is offered to `QueryValues`, which skips
            // blocks whose mapping, dimension or target does not fit the items.
            for (int id : StepIDs(*block, stateIndex)) {
                auto* data = static_cast<VTFResultBlock*>(m_pParser->FindBlock(VTF_TYPE_RESULTS, id));
                if (!data)
                    return fail(SetError(Loc(function, __LINE__), 1200,
                                         "Could not find *RESULTS block with ID #%d. Referenced by %s block with ID #%d",
                                         id, keyword, block->GetID()));
                const bool collected = QueryValues(request, target, data, stateID, resultID);
                // The data block is freed before the outcome is checked, so it is released on both
                // roads.
                data->FreeBlock();
                if (!collected)
                    return fail(SetErrorChained(Loc(function, __LINE__), 1200, "%s",
                                                request.dimension == 1 ? "Error querying scalar results from VTF file."
                                                                    : "Error querying vector results from VTF file."));
            }
        }
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

bool VTDataVTFInterface::ComputeIndices(VTFEMQuerySpec& wanted) {
    const char* function = "VTDataVTFInterface::ComputeIndices()";
    // With a geometry, the spec resolves its own indices, and no VTF blocks are read.
    if (wanted.GetGeometry()) {
        if (wanted.ResolveIndices()) return true;
        return SetError(Loc(function, __LINE__), 1007, "%s", "The query items could not be resolved on the model");
    }
    const int numItems = wanted.GetNumItems();
    for (int i = 0; i < numItems; ++i) {
        VTFEMQueryItem& item = *wanted.GetItem(i);
        // Without a geometry, part IDs are 1-based, so part 3 becomes part index 2.
        if (item.partID >= 0) item.partIndex = item.partID - 1;
        // Items are resolved only when there is a state and the item names an ID; other items keep
        // the indices they came with.
        if (wanted.stateIDs.GetNumItems() < 1 || item.itemID < 0) continue;
        auto* geometry = static_cast<VTFDArireGeometryBlock*>(FindGeometryBlock());
        if (!geometry)
            return SetError(Loc(function, __LINE__), 1200,
                            "DArire Geometry Block (*DARIREGEOMETRY) with id = %d not found in VTF file.", 1);
        if (!geometry->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *geometry, "%s", "");
        // Block lookups use the first state of the query, so every state is resolved against that
        // state's geometry step.
        const int stateIndex = StateIndexOf(*this, wanted.stateIDs[0]);
        const int k = geometry->FindStepIndex(stateIndex);
        const int numIFS = k >= 0 ? geometry->GetNumIFSBlocks(k) : 0;
        int nodeBlockID = -1;
        // Part indices below the step's IFS count name IFS blocks, and the rest name element
        // blocks. `GetPartBlockID` orders parts the same way.
        if (item.partIndex < numIFS) {
            const int ifsID = geometry->GetIFSBlockID(stateIndex, item.partIndex);
            auto* ifs = static_cast<VTFIndexedFaceSetBlock*>(m_pParser->FindBlock(VTF_TYPE_IFS, ifsID));
            if (!ifs) return SetError(Loc(function, __LINE__), 1200, "Cannot find IFS block %d.", ifsID);
            nodeBlockID = ifs->GetNodeBlockID();
        } else {
            const int elementID = geometry->GetElementBlockID(stateIndex, item.partIndex);
            auto* elements = static_cast<VTFElementBlock*>(m_pParser->FindBlock(VTF_TYPE_ELEMENTS, elementID));
            if (!elements) return SetError(Loc(function, __LINE__), 1200, "Cannot find element block %d.", elementID);
            // For mappings 2 to 5, the element is looked up by ID. An unknown ID falls back to ID
            // minus one, so ID 7 gives index 6.
            if (wanted.mapping >= 2 && wanted.mapping <= 5) {
                if (!elements->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *elements, "%s", "");
                const int index = elements->FindElementIndex(item.itemID);
                item.itemIndex = index >= 0 ? index : item.itemID - 1;
            }
            nodeBlockID = elements->GetNodeBlockID();
        }
        if (wanted.mapping == VT_MAPPING_NODE) {
            auto* nodes = static_cast<VTFNodeBlock*>(m_pParser->FindBlock(VTF_TYPE_NODES, nodeBlockID));
            if (!nodes) return SetError(Loc(function, __LINE__), 1200, "Cannot find node block %d.", nodeBlockID);
            if (!nodes->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *nodes, "%s", "");
            // For node mapping, the node index comes from the node block's IDs. A block without
            // IDs leaves the index at -1.
            item.itemIndex = nodes->HasIDs() ? nodes->GetNodeIndex(item.itemID) : -1;
        }
    }
    return true;
}

// Returns the block a part's values map to: for node mapping, the node block behind the part's IFS
// or element block; otherwise the IFS or element block itself. Any failure gives -1, which matches
// no block's target.
int VTDataVTFInterface::GetPartBlockID(int partIndex, int mapping, int stateID) {
    const VTDataVTFStateEntry* entry = FindStateEntry(stateID);
    if (!entry || entry->stepNumber < 1) return -1;
    auto* geometry = static_cast<VTFDArireGeometryBlock*>(FindGeometryBlock());
    if (!geometry || !geometry->ReadBlock()) return -1;
    const int k = geometry->FindStepIndex(entry->stepNumber - 1);
    if (k < 0) return -1;
    // The geometry ID is taken from `m_geometryIDs` when it has an entry for the step, else it is
    // the step index plus one.
    const int geometryID = k < m_geometryIDs.GetNumItems() ? m_geometryIDs[k] : k + 1;
    // The part lists are rebuilt only when the geometry ID changes or the lists are empty.
    // Repeated queries on one geometry step reuse them.
    if (geometryID != m_iCachedGeometryID || m_partBlockIDs.GetNumItems() == 0) {
        m_partBlockIDs.Truncate(0);
        m_partNodeBlockIDs.Truncate(0);
        // The cache is marked invalid during the rebuild, so a failed `Add` leaves it invalid and
        // the next call rebuilds.
        m_iCachedGeometryID = -1;
        const VTFDArireGeometryStep* step = geometry->GetGeometryStep(k);
        for (int i = 0; i < step->m_ifsIDs.GetNumItems(); ++i) {
            auto* ifs = static_cast<VTFIndexedFaceSetBlock*>(m_pParser->FindBlock(VTF_TYPE_IFS, step->m_ifsIDs[i]));
            // A missing IFS block still adds an entry, with node block -1, so the two lists stay
            // parallel and indexed by part.
            if (!m_partBlockIDs.Add(step->m_ifsIDs[i]) || !m_partNodeBlockIDs.Add(ifs ? ifs->GetNodeBlockID() : -1))
                return -1;
        }
        for (int i = 0; i < step->m_elementIDs.GetNumItems(); ++i) {
            auto* elements = static_cast<VTFElementBlock*>(m_pParser->FindBlock(VTF_TYPE_ELEMENTS, step->m_elementIDs[i]));
            if (!m_partBlockIDs.Add(step->m_elementIDs[i]) ||
                !m_partNodeBlockIDs.Add(elements ? elements->GetNodeBlockID() : -1))
                return -1;
        }
        m_iCachedGeometryID = geometryID;
    }
    // A part index outside the cached lists has no block.
    if (partIndex < 0 || partIndex >= m_partBlockIDs.GetNumItems()) return -1;
    return mapping == VT_MAPPING_NODE ? m_partNodeBlockIDs[partIndex] : m_partBlockIDs[partIndex];
}

bool VTDataVTFInterface::QueryValues(const VTFEMQuerySpec& wanted, VTDataValueCollection* target,
                                     VTFResultBlock* block, int stateID, int resultID) {
    const char* function = "VTDataVTFInterface::QueryValues()";
    if (!block || !target) return true;
    int vtfMapping = -1;
    switch (wanted.mapping) {
        case VT_MAPPING_NODE: vtfMapping = VTFResultBlock::PER_NODE; break;
        case VT_MAPPING_ELEMENT: vtfMapping = VTFResultBlock::PER_ELEMENT; break;
        case VT_MAPPING_ELEMENT_NODE: vtfMapping = VTFResultBlock::PER_ELEMENT_NODE; break;
        case VT_MAPPING_ELEMENT_FACE: vtfMapping = VTFResultBlock::PER_ELEMENT_FACE; break;
        case VT_MAPPING_ELEMENT_FACE_NODE: vtfMapping = VTFResultBlock::PER_ELEMENT_FACE_NODE; break;
        case VT_MAPPING_SURFACE_POLYGON: vtfMapping = VTFResultBlock::PER_FACE; break;
        default: break;
    }
    // A block whose mapping differs from the wanted one is skipped as success. An unknown wanted
    // mapping accepts any block mapping.
    if (vtfMapping >= 0 && block->GetMapping() != vtfMapping) return true;
    const int mapTo = block->GetMapToBlock(block->GetMapping());
    // A block that maps nowhere or has a different dimension gives no values.
    if (mapTo < 0 || block->GetDimension() != wanted.dimension) return true;
    const VTDataFEMGeometry* model = wanted.GetGeometry();
    for (int i = 0; i < wanted.GetNumItems(); ++i) {
        const VTFEMQueryItem& item = *wanted.GetItem(i);
        // Items on parts whose block is not this block's target are skipped without a value.
        if (GetPartBlockID(item.partIndex, wanted.mapping, stateID) != mapTo) continue;
        // The block is loaded only once an item matches, so a block that no item uses is never
        // read here.
        if (!block->ReadBlock()) return SetErrorFromCode(Loc(function, __LINE__), *block, "%s", "");
        VTDataValue value;
        value.modelID = wanted.modelID;
        value.resultID = resultID;
        value.stateID = stateID;
        value.partID = item.partID;
        // The item is reported by ID when it has one, else by 1-based index: index 4 is reported
        // as 5.
        value.item = item.itemID >= 0 ? item.itemID : item.itemIndex + 1;
        value.subItem = item.subItem;
        // The value's position: by ID in a block keyed by IDs; else the
        // node-block index of a part-local node when the items name the
        // nodes of a target model; else the item index as it stands (a
        // node-block index when resolved without a model).
        const VTDataFEMPart* part = model ? model->GetPart(item.partIndex) : nullptr;
        int k = item.itemIndex;
        if (block->HasIDs()) {
            k = block->GetIndexOfID(item.itemID);
        } else if (wanted.mapping == VT_MAPPING_NODE && model) {
            const VTIntArray* sources = part && part->GetNodes() ? part->GetNodes()->GetSourceIndices() : nullptr;
            // Turns the part-local node index into a node-block index. With source indices {10,
            // 11, 12}, part node 2 reads value 12; out of range gives -1.
            k = sources && item.itemIndex >= 0 && item.itemIndex < sources->GetNumItems() ? (*sources)[item.itemIndex]
                                                                                          : -1;
        }
        if (wanted.dimension == 1) {
            const VTFloatArray* values = block->GetScalarResults();
            const int n = values ? values->GetNumItems() : 0;
            // `FLT_MAX` marks an undefined value. It is added for any item whose position has no
            // value, so every matching item gets exactly one entry.
            float f = FLT_MAX;
            if (k >= 0 && k < n) {
                if (wanted.mapping == VT_MAPPING_NODE || wanted.mapping == VT_MAPPING_ELEMENT) {
                    f = (*values)[k];
                } else if (wanted.mapping == VT_MAPPING_ELEMENT_NODE) {
                    const VTDataFEMElements* elements = part ? part->GetElements() : nullptr;
                    if (elements && k < elements->GetNumElements()) {
                        // Element k's values start at its first element-node, offset by the
                        // sub-item. A start of 12 with sub-item 2 reads value 14. Other mappings
                        // stay undefined.
                        const int position = elements->GetElementNodeStart(k) + item.subItem;
                        if (position >= 0 && position < n) f = (*values)[position];
                    }
                }
            }
            value.AddValue(f);
        } else {
            const VTVectorArray* vectors = block->GetVectorResults();
            const int n = vectors ? vectors->GetNumItems() : 0;
            // Vectors are read at the position directly for every mapping. A position with no
            // value gives the undefined vector.
            value.SetVector(k >= 0 && k < n ? (*vectors)[k] : VTUndefinedVector);
        }
        // A negative index from `AddValue` is treated as a failed allocation, and `Query` then
        // removes every value this query added.
        if (target->AddValue(value) < 0) return SetAllocError(Loc(function, __LINE__));
    }
    return true;
}
