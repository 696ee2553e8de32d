// The VTF reader: construction, opening and closing, the state table, the
// metadata and the information getters.
#include "VTODataInterfaceVTF.h"
#include "VTODataInterfaceVTFBlockTypes.h"

#include <cctype>
#include <cstring>
#include <new>

#include "VTOAlloc.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOProgress.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"
#include "VTOVTFStepBlocks.h"

namespace {

// Builds the location that each error raised in this file carries: the reader's source name, the
// calling function and the line.
VTString Location(const char* function, int line) {
    return VTErrorLocation(VTO_DATA_INTERFACE_VTF_FILE, function, line);
}

// The name of a step block: its %NAME, or its description when that is empty.
VTString StepBlockName(const VTFDArireStepBlock& block) {
    // Only IsEmpty is tested, so a name made of spaces alone is still used as the name.
    return block.GetName().IsEmpty() ? block.GetDescription() : block.GetName();
}

// The result ID of a step block: its %RESULT_ID, else its block ID.
int StepBlockResultID(const VTFDArireStepBlock& block) {
    // Any negative result ID falls back to the block ID. For example, a block with %RESULT_ID -1
    // and ID 12 gives 12, and one with %RESULT_ID 0 keeps 0.
    return block.GetResultID() >= 0 ? block.GetResultID() : block.GetID();
}

// Linear search that skips null slots. The first info with the ID wins, so callers that append
// only when this returns null keep one info per ID.
VTDataResultInfo* FindResultInfo(const VTDataResultInfoINPArray& infos, int id) {
    for (int i = 0; i < infos.GetNumItems(); ++i) {
        VTDataResultInfo* info = infos.GetAt(i);
        if (info && info->m_iID == id) return info;
    }
    return nullptr;
}

// A new result info of the kind, appended to the array; null when memory
// runs out.
VTDataResultInfo* AppendResultInfo(VTDataResultInfoINPArray& infos, int id, const VTString& name, int resultType,
                                   int mapping) {
    // Once Add succeeds, the array holds the info. If Add fails, the info is deleted here and the
    // caller has nothing to free.
    VTDataResultInfo* info = VTNew<VTDataResultInfo>();
    if (!info) return nullptr;
    info->m_iID = id;
    // A new info starts as a top-level, non-group entry, with parent -1.
    info->m_iParentID = -1;
    info->m_bGroup = false;
    info->m_sName = name;
    info->m_resultType = resultType;
    info->m_iMapping = mapping;
    if (infos.Add(info) < 0) {
        delete info;
        return nullptr;
    }
    return info;
}

// Case-insensitive search for the letters "time" anywhere in the name, not as a whole word: "Step
// Time 0.5" and "TIMESTEP" both match, and "Tim" does not. The inner loop stops at the terminator,
// so nothing past the string is read.
bool ContainsWordTime(const VTString& name) {
    const char* text = name.GetStr();
    for (int i = 0; text[i]; ++i) {
        int j = 0;
        while (j < 4 && text[i + j] && std::tolower(static_cast<unsigned char>(text[i + j])) == "time"[j]) ++j;
        if (j == 4) return true;
    }
    return false;
}

// The step count and the largest step number of a block that the state
// table counts steps in; false for a block of another kind.
bool StepFacts(VTFBlock* block, int& count, int& last) {
    // The outputs are reset first, so a false return leaves count 0 and last -1.
    count = 0;
    last = -1;
    // The casts are tried in this order, and the first that succeeds decides the kind. Visibility
    // and transformation blocks scan every step number for the largest; a step block reports its
    // last step number directly.
    if (auto* visibility = dynamic_cast<VTFDArireVisibilityBlock*>(block)) {
        count = visibility->GetNumItems();
        for (int i = 0; i < count; ++i)
            if (visibility->GetStepNumber(i) > last) last = visibility->GetStepNumber(i);
        return true;
    }
    if (auto* transformations = dynamic_cast<VTFTransformationBlock*>(block)) {
        count = transformations->GetNumLoadedSteps();
        for (int i = 0; i < count; ++i)
            if (transformations->GetStepNumber(i) > last) last = transformations->GetStepNumber(i);
        return true;
    }
    if (auto* steps = dynamic_cast<VTFDArireStepBlock*>(block)) {
        count = steps->GetNumSteps();
        last = steps->GetLastStepNumber();
        return true;
    }
    return false;
}

}  // namespace

// ===========================================================================
// Construction

VTDataVTFInterface::VTDataVTFInterface(VTDArireAPIInstance* owner)
    : VTDataInterface(VT_DATA_INTERFACE_VTF, owner),
      m_pParser(nullptr),
      m_iCachedGeometryID(-1),
      m_bTexturesLoaded(0) {
    // With nothrow, a failed allocation leaves m_pParser null instead of throwing. IsReadable then
    // answers false and Open reports an allocation error.
    SetClassTag("VTDataVTFInterface");
    m_pParser = new (std::nothrow) VTFParser(owner, VTString(""));
}

// The reader deletes its parser here; copying is deleted in the header, so no two readers hold the
// same pointer.
VTDataVTFInterface::~VTDataVTFInterface() { delete m_pParser; }

// Returns null instead of throwing when memory runs out.
VTDataInterface* VTDataVTFInterface::CreateFactory(VTDArireAPIInstance* owner) {
    return new (std::nothrow) VTDataVTFInterface(owner);
}

VTDataInterfaceFileType VTDataVTFInterface::GetFileFilter() {
    return VTDataInterfaceFileType("VTF", "VTF File", "*.vtf");
}

bool VTDataVTFInterface::IsReadable(const VTStringArray& fileNames) {
    if (fileNames.GetNumItems() < 1 || !m_pParser) return false;
    // Only the first file name is tested; any further names are ignored.
    return m_pParser->IsVTFFile(fileNames[0]);
}

VTDataInterface* VTDataVTFInterface::CreateInterface(VTDArireAPIInstance* owner) {
    VTDataVTFInterface* created = new (std::nothrow) VTDataVTFInterface(owner);
    // The new reader gets its own parser and an empty state table; only the node-average settings
    // are copied from this one.
    if (created) created->CopyComputeNodeAverages(*this);
    return created;
}

// ===========================================================================
// Opening and closing

void VTDataVTFInterface::ResetContent() {
    if (m_pParser) m_pParser->Reset();
    // Swapping with an empty vector also frees the table's capacity, which clear would keep.
    std::vector<VTDataVTFStateEntry>().swap(m_states);
    m_geometrySteps.Free();
    m_geometryIDs.Free();
    m_partBlockIDs.Free();
    m_partNodeBlockIDs.Free();
    // -1 marks that the part block arrays belong to no geometry.
    m_iCachedGeometryID = -1;
    m_bTexturesLoaded = 0;
}

VTFBlock* VTDataVTFInterface::FindGeometryBlock() const {
    // Null both when there is no parser and when the file has no geometry block with ID 1; callers
    // treat the two cases alike.
    return m_pParser ? m_pParser->FindBlock(VTF_TYPE_GEOMETRY, 1) : nullptr;
}

bool VTDataVTFInterface::TakeOverError(const char* function, int line, VTErrorBase& other, const char* message) {
    // The other object's error code is carried over, with this call's location and the given
    // message.
    return SetErrorFromCode(Location(function, line), other, "%s", message);
}

bool VTDataVTFInterface::Open(const VTStringArray& fileNames, VTProgress* progress) {
    const char* const function = "VTDataVTFInterface::Open()";
    // Without a parser nothing can be read; this is where the constructor's allocation failure
    // surfaces.
    if (!m_pParser) return SetAllocError(Location(function, __LINE__));
    // What an earlier Open built goes first, so a second Open does not add to
    // the geometry steps of the first.
    ResetContent();
    // The reader counts as closed for the whole parse, so every failure below leaves it closed and
    // emptied.
    SetOpen(false);
    // An empty name list is not rejected here. It becomes an empty name that goes through the same
    // IsVTFFile test.
    const VTString fileName = fileNames.GetNumItems() > 0 ? fileNames[0] : VTString("");
    if (!m_pParser->IsVTFFile(fileName)) {
        ResetContent();
        // Error 1109 with its standard text when the file is not recognised as VTF.
        return SetError(Location(function, __LINE__), 1109, "%s", VTErrorText(1109));
    }
    m_pParser->Reset();
    m_pParser->SetFileName(fileName);
    VTProgressMessage(progress, "%s", "Opening VTF file...");
    // ParseFile builds the block table. On failure the parser's error is moved onto this reader
    // before the content is dropped.
    if (!m_pParser->ParseFile(progress)) {
        TakeOverError(function, __LINE__, *m_pParser, "Error parsing VTF file");
        ResetContent();
        return false;
    }
    // A file without a geometry block still opens, with an empty state table. Only when the block
    // exists can a failed step computation undo the Open.
    if (FindGeometryBlock() && !ComputeStepInfo()) {
        ResetContent();
        return false;
    }
    VTProgressMessage(progress, "%s", "VTF file opened");
    SetOpen(true);
    return true;
}

bool VTDataVTFInterface::Close() {
    ResetContent();
    // Content is dropped first; then the base class does its own closing and supplies the result.
    return VTDataInterface::Close();
}

// ===========================================================================
// State table

const VTDataVTFStateEntry* VTDataVTFInterface::FindStateEntry(int stateID) const {
    // With duplicate IDs the first entry is returned. ReadStateInfoBlocks stores no duplicates,
    // but a computed table can hold several entries with ID -1.
    for (const VTDataVTFStateEntry& entry : m_states)
        if (entry.stateID == stateID) return &entry;
    return nullptr;
}

bool VTDataVTFInterface::ReadStateInfoBlocks() {
    const char* const function = "VTDataVTFInterface::ReadStateInfoBlocks()";
    // Returns false without setting an error when there is no parser or no state-info block;
    // ComputeStepInfo takes that as the cue to count steps instead.
    const int count = m_pParser ? m_pParser->GetNumBlocks(VTF_TYPE_STATE_INFO) : 0;
    if (count < 1) return false;
    // Entries from an earlier build are dropped before the blocks are merged.
    m_states.clear();
    for (int b = 0; b < count; ++b) {
        auto* block = dynamic_cast<VTFDArireStateInfoBlock*>(m_pParser->GetBlock(VTF_TYPE_STATE_INFO, b));
        if (!block) continue;
        // A block that cannot be read ends the build with that block's error; entries already
        // merged are kept.
        if (!block->ReadBlock()) return TakeOverError(function, __LINE__, *block);
        for (int i = 0; i < block->GetNumStates(); ++i) {
            const VTFStateInfo& item = block->GetState(i);
            VTDataVTFStateEntry entry;
            entry.stateID = item.m_iStateID;
            entry.stepNumber = item.m_iStepNumber;
            entry.name = item.m_name;
            entry.refValue = item.m_fRefValue;
            entry.refKind = item.m_iRefType;
            entry.group = item.m_group;
            entry.parentID = item.m_iParentID;
            // A state ID seen before, in this block or an earlier one, is overwritten by the later
            // record, so the table keeps first-seen order. IDs 3, 5, 3 give two entries, with the
            // second record for 3 in the first position. The pointer is used only in the overwrite
            // branch, so a push_back that moves the vector does not affect it.
            VTDataVTFStateEntry* existing = const_cast<VTDataVTFStateEntry*>(FindStateEntry(item.m_iStateID));
            try {
                if (existing)
                    *existing = entry;
                else
                    m_states.push_back(entry);
            } catch (const std::bad_alloc&) {
                // A bad_alloc from growing the vector becomes the reader's allocation error.
                return SetAllocError(Location(function, __LINE__));
            }
        }
    }
    return true;
}

bool VTDataVTFInterface::ComputeStepInfo() {
    const char* const function = "VTDataVTFInterface::ComputeStepInfo()";
    auto* geometry = dynamic_cast<VTFDArireGeometryBlock*>(FindGeometryBlock());
    // Error 1208 when the file has no geometry block with ID 1.
    if (!geometry) return SetError(Location(function, __LINE__), 1208, "%s", VTErrorText(1208));
    if (!geometry->ReadBlock()) return TakeOverError(function, __LINE__, *geometry);

    // The arrays describe this file only.
    m_geometrySteps.Free();
    m_geometryIDs.Free();
    // Index k of both arrays describes geometry step k. The geometry ID falls back to the step
    // number when the step's ID is negative.
    for (int k = 0; k < geometry->GetNumSteps(); ++k) {
        const VTFDArireGeometryStep* step = geometry->GetGeometryStep(k);
        const int id = step->m_iGeometryID >= 0 ? step->m_iGeometryID : step->m_iStepNumber;
        if (!m_geometrySteps.Add(step->m_iStepNumber) || !m_geometryIDs.Add(id))
            return SetAllocError(Location(function, __LINE__));
    }

    // A state-info table, when it is present and read, decides the states. The geometry arrays
    // above are filled in either case.
    if (ReadStateInfoBlocks()) return true;

    // Counting starts from the geometry block: its largest step number, clamped at 0, and its step
    // count as the count to beat.
    long long numStates = geometry->GetLastStepNumber() > 0 ? geometry->GetLastStepNumber() : 0;
    VTFBlock* source = geometry;
    int bestCount = geometry->GetNumSteps();
    // Every block of these types is read and can raise the state count to its largest step number.
    // The block with the most steps becomes the source of names and values, and ties keep the
    // earlier one, geometry first. For example, geometry steps 1 and 2, a scalar block with steps
    // 1 to 5 and a visibility block with steps 1 to 3 give 5 states, named from the scalar block.
    static const int kStepTypes[] = {VTF_TYPE_SCALAR,     VTF_TYPE_VECTOR,          VTF_TYPE_DISPLACEMENT,
                                     VTF_TYPE_VISIBILITY, VTF_TYPE_TRANSFORMATIONS, VTF_TYPE_DARIRE_TRANSFORMATION};
    for (int type : kStepTypes) {
        for (int b = 0;; ++b) {
            VTFBlock* block = m_pParser->GetBlock(type, b);
            if (!block) break;
            // Each block is read before its kind is checked, and any failed read ends the
            // computation.
            if (!block->ReadBlock()) return TakeOverError(function, __LINE__, *block);
            int count = 0, last = -1;
            if (!StepFacts(block, count, last)) continue;
            if (last >= numStates) numStates = last;
            if (count > bestCount) {
                source = block;
                bestCount = count;
            }
        }
    }

    // Error 1006 when no block has a step number of 1 or more.
    if (numStates < 1)
        return SetError(Location(function, __LINE__), 1006, "%s",
                        "The steps of the VTF file give no state (no step number of 1 or more)");
    // The cap is checked before allocating. numStates is long long to match the %lld in the
    // message.
    if (numStates > VTF_MAX_STATE_COUNT)
        return SetError(Location(function, __LINE__), 1007,
                        "The VTF file numbers a step %lld; at most %d states are supported", numStates,
                        VTF_MAX_STATE_COUNT);

    try {
        // There is one entry per step number from 1 to numStates, not one per step present, so a
        // gap in the numbering still gets an entry.
        m_states.assign(static_cast<size_t>(numStates), VTDataVTFStateEntry());
    } catch (const std::bad_alloc&) {
        m_states.clear();
        return SetAllocError(Location(function, __LINE__));
    }
    auto* stepSource = dynamic_cast<VTFDArireStepBlock*>(source);
    auto* visibilitySource = dynamic_cast<VTFDArireVisibilityBlock*>(source);
    auto* transformationSource = dynamic_cast<VTFTransformationBlock*>(source);
    for (int i = 1; i <= static_cast<int>(numStates); ++i) {
        VTDataVTFStateEntry& entry = m_states[static_cast<size_t>(i - 1)];
        entry.stepNumber = i;
        // Visibility and transformation sources are taken by position: entry i uses the source's
        // step at index i-1 and gets state ID i. Entries past the source's step count keep
        // refValue -1 and get a generated name.
        if (visibilitySource || transformationSource) {
            entry.stateID = i;
            entry.refValue = -1.0f;
            if (i <= bestCount) {
                entry.name = visibilitySource ? visibilitySource->GetStepName(i - 1)
                                              : transformationSource->GetStepName(i - 1);
                entry.refValue = visibilitySource ? visibilitySource->GetStepTime(i - 1)
                                                  : transformationSource->GetStepTime(i - 1);
            }
        } else if (stepSource) {
            // Step blocks are looked up by step number. A number the block lacks gives state ID -1
            // and value -1.
            const int index = stepSource->FindStep(i);
            if (index >= 0) {
                const VTFDArireStep* step = stepSource->GetStepRecord(index);
                entry.name = step->m_name;
                entry.refValue = step->m_fTime;
                entry.stateID = step->m_iState;
            } else {
                entry.stateID = -1;
                entry.refValue = -1.0f;
            }
        }
        // A blank name becomes a generated one, such as "Step : 3" for the third entry.
        if (entry.name.IsBlank()) entry.name = VTStringFormat("Step : %d", i);
    }
    return true;
}

// ===========================================================================
// Metadata

bool VTDataVTFInterface::FillMetaData(VTDatabaseMetaData* metaData, void*) {
    const char* const function = "VTDataVTFInterface::FillMetaData()";
    // Error 1003 when there is no metadata object to fill.
    if (!metaData) return SetError(Location(function, __LINE__), 1003, "%s", "No metadata to fill");
    // Without a geometry block nothing is described, and the call succeeds with the metadata
    // untouched. This also means the getters below always run with a parser.
    if (!FindGeometryBlock()) return true;

    // The getters run in this order and stop at the first failure. GetResultSectionInfo must come
    // after the scalar and vector getters, because it reads the arrays they fill.
    const bool filled = GetGeometryInfo(metaData->m_apFEMGeometryInfo) &&
                        GetScalarResultInfo(metaData->m_apScalarInfo) && GetVectorResultInfo(metaData) &&
                        GetDisplacementInfo(metaData->m_apDisplacementInfo) &&
                        GetElementResultInfo(metaData->m_apElementResultInfo) &&
                        GetVisibilityResultInfo(metaData->m_apVisibilityResultInfo) &&
                        GetTransformationInfo(metaData->m_apTransformationInfo) &&
                        GetStateInfo(metaData->m_apStateInfo) &&
                        GetResultSectionInfo(metaData->m_apResultSectionInfo, metaData->m_apScalarInfo,
                                             metaData->m_apVectorInfo) &&
                        GetSetInfo(metaData->m_apSetInfo);
    // A single model with ID 1 is added only after every getter has succeeded; GetStateInfo gives
    // each state model ID 1 to match.
    VTDataFEMModelInfo* model = filled ? VTNew<VTDataFEMModelInfo>() : nullptr;
    if (model) {
        model->m_iID = 1;
        model->m_sName = "";
        model->m_bReadFromInterface = true;
        if (metaData->m_apFEMModelInfo.Add(model) < 0) {
            delete model;
            model = nullptr;
        }
    }
    // A failed getter has already set its error, so only a failed model allocation sets one here.
    if (!model) {
        if (filled) SetAllocError(Location(function, __LINE__));
        // Half-filled metadata would describe a database that cannot be
        // loaded consistently: it is left empty.
        metaData->Clear();
        return false;
    }

    // The state quantity defaults to kind 4, named "Step". It switches to kind 1, "Time", when the
    // first state's name contains "time" in any case.
    metaData->m_iStateQuantityKind = 4;
    metaData->m_sStateQuantityName = "Step";
    metaData->m_iPrecomputedItems = HasPrecomputedItems() ? 1 : 0;
    // m_pParser is used unchecked here because FindGeometryBlock found a block above, which needs
    // a parser.
    if (m_pParser->IsAscii())
        metaData->m_sFileType = "VTF ASCII file";
    else
        metaData->m_sFileType = m_pParser->GetCompression() ? "VTF Binary file [Compressed]" : "VTF Binary file";
    if (metaData->m_apStateInfo.GetNumItems() > 0) {
        const VTDataStateInfo* first = metaData->m_apStateInfo.GetAt(0);
        if (first && ContainsWordTime(first->m_sName)) {
            metaData->m_iStateQuantityKind = 1;
            metaData->m_sStateQuantityName = "Time";
        }
    }
    return true;
}

bool VTDataVTFInterface::HasPrecomputedItems() {
    const int count = m_pParser ? m_pParser->GetNumBlocks(VTF_TYPE_INTERNAL_STRING) : 0;
    for (int b = 0; b < count; ++b) {
        auto* block = dynamic_cast<VTFInternalStringBlock*>(m_pParser->GetBlock(VTF_TYPE_INTERNAL_STRING, b));
        // Blocks of another kind, or blocks that cannot be read, are skipped rather than failing
        // the check.
        if (!block || !block->ReadBlock()) continue;
        const char* text = block->GetText().GetStr();
        size_t length = 0;
        while (text[length] && !std::isspace(static_cast<unsigned char>(text[length]))) ++length;
        for (const char* keyword : {"%CUTPLANE", "%ISOSURFACE", "%PARTICLETRACE", "%CUTSURFACE"})
            if (std::strlen(keyword) == length && std::strncmp(text, keyword, length) == 0) return true;
    }
    return false;
}

// ===========================================================================
// Information getters

bool VTDataVTFInterface::GetGeometryInfo(VTDataFEMGeometryInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetGeometryInfo()";
    auto* geometry = dynamic_cast<VTFDArireGeometryBlock*>(FindGeometryBlock());
    // Error 1208 when the file has no geometry block with ID 1.
    if (!geometry) return SetError(Location(function, __LINE__), 1208, "%s", VTErrorText(1208));
    if (!geometry->ReadBlock()) return TakeOverError(function, __LINE__, *geometry);
    // The array is emptied first, so it ends up holding only this file's geometries.
    infos.SetSize(0);
    // The block's name, or its description when the name is blank, is given to every geometry step
    // alike.
    const VTString name = geometry->GetName().IsBlank() ? geometry->GetDescription() : geometry->GetName();
    for (int k = 0; k < geometry->GetNumSteps(); ++k) {
        const VTFDArireGeometryStep* step = geometry->GetGeometryStep(k);
        // A step without a geometry ID gets its 1-based position, so index 2 becomes ID 3;
        // ComputeStepInfo falls back to the step number instead.
        const int geometryID = step->m_iGeometryID >= 0 ? step->m_iGeometryID : k + 1;
        VTDataFEMGeometryInfo* info = VTNew<VTDataFEMGeometryInfo>();
        if (!info || !info->m_iID.Add(geometryID)) {
            delete info;
            return SetAllocError(Location(function, __LINE__));
        }
        info->m_sName = name;
        // j runs over the step's face-set and element blocks together, as one range of parts.
        const int numParts = geometry->GetNumIFSBlocks(k) + geometry->GetNumElementBlocks(k);
        for (int j = 0; j < numParts; ++j) {
            VTDataFEMPartInfo* part = VTNew<VTDataFEMPartInfo>();
            if (!part) {
                delete info;
                return SetAllocError(Location(function, __LINE__));
            }
            const int partID = geometry->GetPartID(j, k);
            // A part without an ID gets its 1-based position, and a blank name becomes "Part
            // <ID>", such as "Part 1".
            part->m_iID = partID >= 0 ? partID : j + 1;
            geometry->GetPartName(j, k, part->m_sName);
            if (part->m_sName.IsBlank()) part->m_sName = VTStringFormat("Part %d", part->m_iID);
            float rgb[3];
            // When the part has a colour, it gets attributes with that colour as both ambient and
            // diffuse; otherwise it gets none.
            if (geometry->GetPartColor(j, k, rgb)) {
                VTFrameSetPartAttributes* attributes = VTNew<VTFrameSetPartAttributes>();
                if (!attributes) {
                    delete part;
                    delete info;
                    return SetAllocError(Location(function, __LINE__));
                }
                attributes->SetPartID(part->m_iID, geometryID);
                const VTColor color(rgb[0], rgb[1], rgb[2]);
                attributes->SetAmbient(color, true);
                attributes->SetDiffuse(color, true);
                part->SetPartAttributes(attributes);
            }
            // On any failure, the info and part built so far are deleted; infos already added stay
            // in the array.
            if (info->m_apPartInfo.Add(part) < 0) {
                delete part;
                delete info;
                return SetAllocError(Location(function, __LINE__));
            }
        }
        if (infos.Add(info) < 0) {
            delete info;
            return SetAllocError(Location(function, __LINE__));
        }
    }
    return true;
}

namespace {

// The engine mapping of a scalar or vector block: the first VTF mapping that
// any of its *RESULTS blocks uses, in the order per node, per element, per
// element node, per element face, per element-face node; 99 for none.
int ResultBlockMapping(const VTFDArireScalarBlock& block) {
    static const int kOrder[] = {0, 1, 3, 4, 5};
    // The first code found in this order wins: a block with both per-element and per-node results
    // maps as per node.
    for (int vtf : kOrder)
        if (block.HasResultMapping(vtf, -1)) return VTFResultMappingToEngine(vtf);
    return 99;
}

// Scalar and vector infos: one per result ID, with the sections of every
// block of that result.
bool FillResultInfos(VTDataVTFInterface& reader, VTFParser& parser, int type, int resultType,
                            VTDataResultInfoINPArray& infos, const char* function) {
    infos.SetSize(0);
    for (int b = 0;; ++b) {
        // A block of the type that is not a DArire scalar block is skipped; the second GetBlock
        // call tells a skipped block apart from the end of the list.
        auto* block = dynamic_cast<VTFDArireScalarBlock*>(parser.GetBlock(type, b));
        if (!block) {
            if (!parser.GetBlock(type, b)) break;
            continue;
        }
        if (!block->ReadBlock())
            return reader.SetErrorFromCode(Location(function, __LINE__), *block, "%s", "");
        // Infos are merged by result ID. For example, two blocks with result ID 7 and sections 1
        // and 2 give one info with both sections, named and mapped from the first such block.
        const int id = StepBlockResultID(*block);
        VTDataResultInfo* info = FindResultInfo(infos, id);
        if (!info) info = AppendResultInfo(infos, id, StepBlockName(*block), resultType, ResultBlockMapping(*block));
        if (!info) return reader.SetAllocError(Location(function, __LINE__));
        const int section = block->GetSectionID();
        // Negative section IDs and repeated sections are not added.
        if (section >= 0 && info->m_aiSectionIDs.Find(section) < 0 && !info->m_aiSectionIDs.Add(section))
            return reader.SetAllocError(Location(function, __LINE__));
    }
    return true;
}

}  // namespace

bool VTDataVTFInterface::GetScalarResultInfo(VTDataResultInfoINPArray& infos) {
    // Scalars get result type 0, and vectors below get type 1.
    return FillResultInfos(*this, *m_pParser, VTF_TYPE_SCALAR, 0, infos, "VTDataVTFInterface::GetScalarResultInfo()");
}

bool VTDataVTFInterface::GetVectorResultInfo(VTDatabaseMetaData* metaData) {
    const char* const function = "VTDataVTFInterface::GetVectorResultInfo()";
    if (!metaData) return SetError(Location(function, __LINE__), 1003, "%s", "No metadata to fill");
    return FillResultInfos(*this, *m_pParser, VTF_TYPE_VECTOR, 1, metaData->m_apVectorInfo, function);
}

bool VTDataVTFInterface::GetDisplacementInfo(VTDataResultInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetDisplacementInfo()";
    infos.SetSize(0);
    // Displacement blocks are used when any exist; otherwise vector blocks stand in for them.
    const bool fromVectors = m_pParser->GetNumBlocks(VTF_TYPE_DISPLACEMENT) < 1;
    const int type = fromVectors ? VTF_TYPE_VECTOR : VTF_TYPE_DISPLACEMENT;
    for (int b = 0;; ++b) {
        VTFBlock* found = m_pParser->GetBlock(type, b);
        if (!found) break;
        auto* block = dynamic_cast<VTFDArireStepBlock*>(found);
        if (!block) continue;
        if (fromVectors) {
            // Only a vector block with results per node moves the nodes.
            auto* vectors = static_cast<VTFDArireScalarBlock*>(block);
            if (!vectors->ReadBlock()) return TakeOverError(function, __LINE__, *vectors);
            // Mapping code 0 is per node.
            if (!vectors->HasResultMapping(0, -1)) continue;
        }
        // From vectors, the ID is the vector block's own ID; from displacement blocks, it is the
        // result ID with block-ID fallback. Each block gives its own info, with result type 2 and
        // mapping 1 and no merging.
        VTDataResultInfo* info = AppendResultInfo(infos, fromVectors ? block->GetID() : StepBlockResultID(*block),
                                                  StepBlockName(*block), 2, 1);
        if (!info) return SetAllocError(Location(function, __LINE__));
        if (!fromVectors) {
            // Only true displacement blocks carry a scale factor, marked with flag 1.
            info->m_fScaleFactor = block->GetScaleFactor();
            info->m_iScaleFactorFlag = 1;
        }
    }
    return true;
}

bool VTDataVTFInterface::GetVisibilityResultInfo(VTDataResultInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetVisibilityResultInfo()";
    infos.SetSize(0);
    for (int b = 0;; ++b) {
        VTFBlock* found = m_pParser->GetBlock(VTF_TYPE_VISIBILITY, b);
        if (!found) break;
        auto* block = dynamic_cast<VTFDArireStepBlock*>(found);
        if (!block) continue;
        // One info per visibility block, keyed by block ID, with result type 3 and mapping 99; the
        // blocks are not read here.
        if (!AppendResultInfo(infos, block->GetID(), StepBlockName(*block), 3, 99))
            return SetAllocError(Location(function, __LINE__));
    }
    return true;
}

bool VTDataVTFInterface::GetElementResultInfo(VTDataResultInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetElementResultInfo()";
    infos.SetSize(0);
    for (int b = 0;; ++b) {
        VTFBlock* found = m_pParser->GetBlock(VTF_TYPE_DARIRE_POSITION, b);
        if (!found) break;
        auto* block = dynamic_cast<VTFDArirePositionResultBlock*>(found);
        if (!block) continue;
        if (!block->ReadBlock()) return TakeOverError(function, __LINE__, *block);
        // The result ID is used as is. A repeated ID is skipped, so the first block with it gives
        // the name. The infos get result type 5 and mapping 2.
        const int id = block->GetResultID();
        if (FindResultInfo(infos, id)) continue;
        if (!AppendResultInfo(infos, id, StepBlockName(*block), 5, 2)) return SetAllocError(Location(function, __LINE__));
    }
    return true;
}

bool VTDataVTFInterface::GetTransformationInfo(VTDataTransformationInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetTransformationInfo()";
    infos.SetSize(0);
    // When any DArire transformation blocks exist, they replace the older transformation blocks;
    // the two kinds are never mixed.
    const bool old = m_pParser->GetNumBlocks(VTF_TYPE_DARIRE_TRANSFORMATION) < 1;
    const int type = old ? VTF_TYPE_TRANSFORMATIONS : VTF_TYPE_DARIRE_TRANSFORMATION;
    for (int b = 0;; ++b) {
        VTFBlock* found = m_pParser->GetBlock(type, b);
        if (!found) break;
        int id = found->GetID();
        VTString name;
        if (auto* darire = dynamic_cast<VTFDArireStepBlock*>(found)) {
            // DArire blocks use the result ID with block-ID fallback; older blocks keep their
            // block ID.
            id = StepBlockResultID(*darire);
            name = StepBlockName(*darire);
        } else if (auto* transformations = dynamic_cast<VTFTransformationBlock*>(found)) {
            name = transformations->GetName();
        } else {
            continue;
        }
        VTDataTransformationInfo* info = VTNew<VTDataTransformationInfo>();
        if (!info) return SetAllocError(Location(function, __LINE__));
        info->m_iID = id;
        info->m_sName = name;
        if (infos.Add(info) < 0) {
            delete info;
            return SetAllocError(Location(function, __LINE__));
        }
    }
    return true;
}

bool VTDataVTFInterface::GetStateInfo(VTDataStateInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetStateInfo()";
    infos.SetSize(0);
    // One state info per table entry, in table order; state IDs of -1 are passed through
    // unchanged.
    for (size_t i = 0; i < m_states.size(); ++i) {
        const VTDataVTFStateEntry& entry = m_states[i];
        VTDataStateInfo* info = VTNew<VTDataStateInfo>();
        if (!info) return SetAllocError(Location(function, __LINE__));
        info->m_iID = entry.stateID;
        info->m_sName = entry.name;
        info->m_fRefValue = entry.refValue;
        info->m_iStateType = entry.refKind;
        info->m_bGroup = entry.group != 0;
        info->m_iParentID = entry.parentID;
        // The geometry in effect at the entry's step, the one GetGeometry
        // serves: a state-info table need not list one state per step.
        const int index =
            VTFFindValueIndex(entry.stepNumber - 1, m_geometrySteps.GetData(), m_geometrySteps.GetNumItems());
        // The geometry ID is -1 when the found index falls outside m_geometryIDs.
        const int geometryID = index >= 0 && index < m_geometryIDs.GetNumItems() ? m_geometryIDs[index] : -1;
        if (!info->m_aiModelIDs.Add(1) || !info->m_aiGeometryIDs.Add(geometryID) || infos.Add(info) < 0) {
            delete info;
            return SetAllocError(Location(function, __LINE__));
        }
    }
    return true;
}

bool VTDataVTFInterface::GetResultSectionInfo(VTDataResultSectionInfoINPArray& sections,
                                              const VTDataResultInfoINPArray& scalars,
                                              const VTDataResultInfoINPArray& vectors) {
    const char* const function = "VTDataVTFInterface::GetResultSectionInfo()";
    // Scalars are handled first, then vectors. The array is not emptied, so IDs already listed,
    // from either pass or an earlier call, are not added twice. For example, scalar sections 2 and
    // 3 with vector sections 3 and 4 add "Section 2", "Section 3" and "Section 4".
    for (const VTDataResultInfoINPArray* infos : {&scalars, &vectors}) {
        for (int r = 0; r < infos->GetNumItems(); ++r) {
            const VTDataResultInfo* result = infos->GetAt(r);
            if (!result) continue;
            for (int s = 0; s < result->m_aiSectionIDs.GetNumItems(); ++s) {
                const int id = result->m_aiSectionIDs[s];
                // Negative IDs count as already listed, so they never get an entry.
                bool listed = id < 0;
                for (int k = 0; k < sections.GetNumItems() && !listed; ++k)
                    listed = sections.GetAt(k) && sections.GetAt(k)->m_iID == id;
                if (listed) continue;
                VTDataResultSectionInfo* info = VTNew<VTDataResultSectionInfo>();
                if (!info) return SetAllocError(Location(function, __LINE__));
                info->m_iID = id;
                info->m_sName = VTStringFormat("Section %d", id);
                if (sections.Add(info) < 0) {
                    delete info;
                    return SetAllocError(Location(function, __LINE__));
                }
            }
        }
    }
    return true;
}

bool VTDataVTFInterface::GetSetInfo(VTDataSetInfoINPArray& infos) {
    const char* const function = "VTDataVTFInterface::GetSetInfo()";
    VTFBlock* geometry = FindGeometryBlock();
    if (!geometry) return SetError(Location(function, __LINE__), 1208, "%s", VTErrorText(1208));
    // The geometry block must exist and be readable, even though the set infos come only from the
    // set blocks.
    if (!geometry->ReadBlock()) return TakeOverError(function, __LINE__, *geometry);
    infos.SetSize(0);
    for (int b = 0;; ++b) {
        VTFBlock* found = m_pParser->GetBlock(VTF_TYPE_SET, b);
        if (!found) break;
        auto* block = dynamic_cast<VTFSetBlock*>(found);
        if (!block) continue;
        VTDataSetInfo* info = VTNew<VTDataSetInfo>();
        if (!info) return SetAllocError(Location(function, __LINE__));
        // Each set block gives one info, with its set ID, name, type and item count; the block is
        // not read first.
        info->m_iID = block->GetSetID();
        info->m_sName = block->GetName();
        info->m_type = block->GetSetType();
        info->m_iNumItems = block->GetNumItems();
        if (infos.Add(info) < 0) {
            delete info;
            return SetAllocError(Location(function, __LINE__));
        }
    }
    return true;
}
