// The VTF reader's element sets, 2D plots, textures, property groups and
// the part transformations of the older *TRANSFORMATIONS form.
#include <vector>

#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataInterfaceVTFBlockTypes.h"
#include "VTODataManager.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTOIFSGeometry.h"
#include "VTOImage.h"
#include "VTONodes.h"
#include "VTOProgress.h"
#include "VTOPropertyClasses.h"
#include "VTOSort.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFParser.h"

namespace {

// Turns blocks held by the VTF parser into the program's data objects. Element sets become lists
// of part-and-item keys, and texture blocks become named RGB images in the data manager's image
// manager. Property blocks become sub-groups of a view-case group, 2D plot blocks answer name,
// variable and value queries, and transformation blocks give one matrix per geometry part for a
// step. Each reader first reads the block it needs with ReadBlock and records failures through the
// SetError family, tagging each error with a location that SetsLoc builds from the function name
// and line. Plot indices run over data blocks first and then series blocks, so with d data blocks
// index d is the first series block.
VTString SetsLoc(const char* function, int line) {
    return VTErrorLocation(VTO_DATA_INTERFACE_VTF_FILE, function, line);
}

}  // namespace

// ---------------------------------------------------------------------------
// Sets
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::GetSet(const VTFEMSetSpec& wanted, VTDataSet* target, VTProgress* progress) {
    const char* function = "VTDataVTFInterface::GetSet()";
    if (!target || !m_pParser) return SetError(SetsLoc(function, __LINE__), 1004, "%s", "");
    // The geometry block is read before the element-block-to-geometry lookup below is made on it.
    auto* geometry = static_cast<VTFDArireGeometryBlock*>(FindGeometryBlock());
    if (!geometry) return SetErrorText(SetsLoc(function, __LINE__), 1208, VTString());
    if (!geometry->ReadBlock()) return SetErrorFromCode(SetsLoc(function, __LINE__), *geometry, "%s", "");
    VTFSetBlock* block = nullptr;
    // Linear search over the set blocks; the first block with the wanted set ID wins, and later
    // blocks with the same ID are never reached.
    for (int i = 0; i < m_pParser->GetNumBlocks(VTF_TYPE_SET) && !block; ++i) {
        auto* candidate = static_cast<VTFSetBlock*>(m_pParser->GetBlock(VTF_TYPE_SET, i));
        if (candidate && candidate->GetSetID() == wanted.setID) block = candidate;
    }
    if (!block) return SetErrorText(SetsLoc(function, __LINE__), 1210, VTString());
    if (!block->ReadBlock()) return SetErrorFromCode(SetsLoc(function, __LINE__), *block, "%s", "");

    // A set that fails is left without items.
    auto fail = [&](bool recorded) {
        target->SetNumItems(0);
        return recorded && false;
    };
    target->SetID(block->GetSetID());
    target->SetType(block->GetSetType());
    // The announced total sizes no more than the items the block holds.
    long long present = 0;
    // The sum is kept as long long so that many large item blocks cannot overflow int before the
    // comparison. Blocks holding 3 and 4 items with 10 announced give a total of 7, while 10 held
    // with 6 announced give 6.
    for (int j = 0; j < block->GetNumItemBlocks(); ++j) present += block->GetItemBlock(j).m_items.GetNumItems();
    const int announced = block->GetNumItems();
    const int total = static_cast<int>(present < announced ? present : announced);
    if (!target->SetNumItems(total)) return fail(SetAllocError(SetsLoc(function, __LINE__)));

    // slot is the next write position in target and is shared across all item blocks.
    int slot = 0;
    const int numItemBlocks = block->GetNumItemBlocks();
    for (int j = 0; j < numItemBlocks; ++j) {
        VTProgressSetStep(progress, j, numItemBlocks);
        const VTFSetItemBlock& items = block->GetItemBlock(j);
        const int elementBlockID = items.m_iElementBlockID;
        int geometryID = -1;
        int partID = -1;
        VTFElementBlock* elements = nullptr;
        // For set type 4 the item block's element block is traced to its geometry ID, then to the
        // part whose source element block matches, then to the element block itself.
        if (block->GetSetType() == 4) {
            geometryID = geometry->FindGeometryIDOfElementBlock(elementBlockID);
            const VTDataFEMGeometry* model = geometryID >= 0 ? wanted.FindGeometry(geometryID) : nullptr;
            if (!model)
                return fail(SetError(SetsLoc(function, __LINE__), 1400,
                                     "Cannot find FEM geometry from element block (%d)", elementBlockID));
            // The first part whose source element block matches supplies the part ID.
            for (int p = 0; p < model->GetNumParts() && partID < 0; ++p) {
                const VTDataFEMPart* part = model->GetPart(p);
                if (part && part->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK) == elementBlockID) partID = part->GetID();
            }
            elements = static_cast<VTFElementBlock*>(m_pParser->FindBlock(VTF_TYPE_ELEMENTS, elementBlockID));
            if (!elements)
                return fail(SetError(SetsLoc(function, __LINE__), 1210,
                                     "Set %d refers an Element Block %d that does not exist.", block->GetSetID(),
                                     elementBlockID));
            if (!elements->ReadBlock()) return fail(SetErrorFromCode(SetsLoc(function, __LINE__), *elements, "%s", ""));
        }
        if (partID < 0)
            return fail(SetError(SetsLoc(function, __LINE__), 1210,
                                 "The block (%d) specified in the set items block: %d does not exist in the geometry "
                                 "with ID: %d",
                                 elementBlockID, block->GetID(), geometryID));
        const int numElements = elements->GetNumItems();
        VTIntArray elementIDs;
        // When the set block maps item IDs, items are element IDs found through a sorted index
        // over the element block's combined ID array. Otherwise they are zero-based indices
        // checked against the element count.
        const bool byID = block->GetMapItemIDs() != 0;
        if (byID && !elements->GetCombinedElementIDArray(elementIDs))
            return fail(SetErrorFromCode(SetsLoc(function, __LINE__), *elements, "%s", ""));
        // The index is built only in ID mode; in index mode it is never searched.
        VTSortIndex lookup(elementIDs);
        if (byID && !lookup.Build())
            return fail(SetError(SetsLoc(function, __LINE__), 1400, "%s", "Error sorting element indices"));
        // The slot < total guard stops filling once the total is reached, which drops items beyond
        // the announced count.
        for (int i = 0; i < items.m_items.GetNumItems() && slot < total; ++i) {
            const int value = items.m_items[i];
            int index = value;
            if (byID) {
                index = lookup.Find(value);
                // Find gives a negative value for an ID that is not in the element block.
                if (index < 0)
                    return fail(SetError(SetsLoc(function, __LINE__), 1214,
                                         "The set \"%s\" refers an Element with ID=%d in part with ID=%d that does not "
                                         "exist.",
                                         block->GetName().GetStr(), value, partID));
            } else if (index < 0 || index >= numElements) {
                // The message shows the index one-based: a value of 5 in a block of 5 elements is
                // reported as index 6.
                return fail(SetError(SetsLoc(function, __LINE__), 1214,
                                     "The set \"%s\" refers an Element with index=%d in part with ID=%d that does not "
                                     "exist.",
                                     block->GetName().GetStr(), value + 1, partID));
            }
            // A key is allocated for each item and handed to target at the current slot.
            VTSelectItemKey* key = VTNew<VTSelectItemKey>();
            if (!key) return fail(SetAllocError(SetsLoc(function, __LINE__)));
            key->part.geometryID = geometryID;
            key->part.partID = partID;
            key->itemIndex = index;
            target->SetItem(slot++, key);
        }
    }
    // Sorted once all slots are filled, so the final item order is the target's and not the
    // file's.
    target->Sort();
    VTProgressSetPercent(progress, 100);
    return true;
}

// ---------------------------------------------------------------------------
// Textures and property groups
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::LoadTexturesIntoImageManager() {
    const char* function = "VTDataVTFInterface::LoadTexturesIntoImageManager()";
    // The flag makes the load run once per reader. It is also set when no image manager exists, so
    // later calls then load nothing.
    if (m_bTexturesLoaded) return true;
    VTDataManager* dataManager = GetOwner() ? GetOwner()->GetDataManager() : nullptr;
    VTDataImageManager* images = dataManager ? dataManager->GetImageManager() : nullptr;
    const int n = m_pParser ? m_pParser->GetNumBlocks(VTF_TYPE_TEXTURES) : 0;
    // Without an image manager the loop body never runs.
    for (int i = 0; i < n && images; ++i) {
        auto* block = static_cast<VTFTextureBlock*>(m_pParser->GetBlock(VTF_TYPE_TEXTURES, i));
        // Only blocks of the texture category that read successfully become images; all others are
        // skipped without an error.
        if (!block || block->GetCategory() != VTFTextureBlock::CATEGORY_TEXTURE || !block->ReadBlock()) continue;
        VTRGBImage* image = VTNew<VTRGBImage>();
        if (!image) return SetAllocError(SetsLoc(function, __LINE__));
        // The reference taken here is dropped by the Release further down, whether or not the
        // image was added.
        VTRefCountClass::AddRef(image);
        if (block->GetPixels() && image->SetFromRGBBuffer(block->GetPixels(), block->GetWidth(), block->GetHeight())) {
            image->SetName(block->GetName());
            // An image already registered under the same name is kept, so the first texture with a
            // given name wins.
            if (!images->FindImageByName(block->GetName())) images->AddImage(image);
        }
        VTRefCountClass::Release(image);
        // FreeBlock is called on each texture block that was read, after the image has been built
        // from its pixels.
        block->FreeBlock();
    }
    m_bTexturesLoaded = 1;
    return true;
}

bool VTDataVTFInterface::GetProperties(VTPropertyGroupAPI* target) {
    const char* function = "VTDataVTFInterface::GetProperties()";
    // Returns false without recording an error when there is no target or parser, and also when
    // the file holds no property blocks.
    if (!target || !m_pParser) return false;
    if (!LoadTexturesIntoImageManager()) return false;
    const int n = m_pParser->GetNumBlocks(VTF_TYPE_PROPERTIES);
    if (n < 1) return false;
    // The target becomes a view-case group with ID 1, and each property block's group is added to
    // it as a sub-group.
    target->SetID(1);
    target->SetClassType(VT_CT_VIEW_CASE);
    for (int i = 0; i < n; ++i) {
        auto* block = static_cast<VTFPropertiesBlock*>(m_pParser->GetBlock(VTF_TYPE_PROPERTIES, i));
        // Blocks that fail to read or hold no group are skipped.
        if (!block || !block->ReadBlock()) continue;
        VTPropertyGroupAPI* group = block->GetPropertyGroup();
        if (!group) continue;
        const int classType = group->GetClassType();
        if (classType == VT_CT_PART_ATTRIBUTES) {
            // For part attributes with more than two user IDs, the user ID at index 2 is set to 1.
            if (group->GetNumUserIDs() > 2) group->SetUserID(2, 1);
        } else if (classType == VT_CT_FRAME_GENERATOR_SETTINGS) {
            // For frame generator settings, any stored FEM model IDs are removed and replaced by
            // the single ID 1.
            group->RemoveProperty(VT_PI_FG_FEM_MODEL_IDS);
            group->SetInt(VT_PI_FG_FEM_MODEL_IDS, 1, false);
        } else if (classType == VT_CT_CUT_SURFACE && (group->FindProperty(VT_PP_CU_PART_IFS_PTR) ||
                                                       group->FindProperty(VT_PN_CU_NODES_PTR))) {
            // A surface exported before it was computed names no block and
            // comes back without its face set and nodes.
            const int surfaceID = group->GetNumUserIDs() > 1 ? group->GetUserID(1) : -1;
            // In the file the two pointer properties hold block IDs as integers. Each is looked up
            // as an IFS or node block, and -1 is used when the property is absent.
            const int ifsID = group->GetInt(VT_PP_CU_PART_IFS_PTR, -1);
            const int nodesID = group->GetInt(VT_PN_CU_NODES_PTR, -1);
            auto* ifs = static_cast<VTFIndexedFaceSetBlock*>(m_pParser->FindBlock(VTF_TYPE_IFS, ifsID));
            if (!ifs)
                return SetError(SetsLoc(function, __LINE__), 1200, "Not able to read IFS block %d for cut surface %d",
                                ifsID, surfaceID);
            auto* nodeBlock = static_cast<VTFNodeBlock*>(m_pParser->FindBlock(VTF_TYPE_NODES, nodesID));
            if (!nodeBlock)
                return SetError(SetsLoc(function, __LINE__), 1200,
                                "Not able to read Nodes block %d for cut surface %d", nodesID, surfaceID);
            // Both blocks are located before either is read, so a missing block is reported before
            // any read is attempted.
            if (!ifs->ReadBlock()) return SetErrorFrom(SetsLoc(function, __LINE__), *ifs, 1105, "%s", "");
            if (!nodeBlock->ReadBlock()) return SetErrorFrom(SetsLoc(function, __LINE__), *nodeBlock, 1105, "%s", "");
            // The nodes object is filled from the node block's coordinates.
            VTNodes* nodes = VTNew<VTNodes>(false, false);
            VTRefCountClass::AddRef(nodes);
            if (!nodes || !nodes->CopyCoordinates(nodeBlock->GetCoordinates())) {
                VTRefCountClass::Release(nodes);
                return SetAllocError(SetsLoc(function, __LINE__));
            }
            VTPartIFS* faceSet = ifs->GetIFS();
            if (!faceSet) {
                VTRefCountClass::Release(nodes);
                return SetErrorFromCode(SetsLoc(function, __LINE__), *ifs, "%s", "Error creating IFS for cut surface");
            }
            VTRefCountClass::AddRef(faceSet);
            // The integer properties are removed before the objects are stored under the same
            // property IDs.
            group->RemoveProperty(VT_PP_CU_PART_IFS_PTR);
            group->RemoveProperty(VT_PN_CU_NODES_PTR);
            const bool set = group->SetObject(VT_PP_CU_PART_IFS_PTR, faceSet, false) &&
                             group->SetObject(VT_PN_CU_NODES_PTR, nodes, false);
            // The local references on both objects are dropped in every outcome before the result
            // of storing them is checked.
            VTRefCountClass::Release(faceSet);
            VTRefCountClass::Release(nodes);
            if (!set) return SetAllocError(SetsLoc(function, __LINE__));
        }
        // Every group that reaches here, changed or not, is added with an automatic sub-group ID.
        // An allocation error stops the remaining blocks from being added.
        if (!target->AddSubGroupAutoID(group)) return SetAllocError(SetsLoc(function, __LINE__));
    }
    return true;
}

// ---------------------------------------------------------------------------
// 2D plots
// ---------------------------------------------------------------------------

VTF2DPlotDataBlock* VTDataVTFInterface::Get2DPlotDataBlock(int plotIndex) {
    // Data blocks occupy plot indices 0 to d-1; any index outside that range gives null without an
    // error.
    const int d = m_pParser ? m_pParser->GetNumBlocks(VTF_TYPE_2DPLOT_DATA) : 0;
    if (plotIndex < 0 || plotIndex >= d) return nullptr;
    auto* block = static_cast<VTF2DPlotDataBlock*>(m_pParser->GetBlock(VTF_TYPE_2DPLOT_DATA, plotIndex));
    if (!block) return nullptr;
    // A read failure records an error and returns null; FetchPlot then sees the error and clears
    // it.
    if (!block->ReadBlock()) {
        SetErrorFromCode(SetsLoc("VTDataVTFInterface::Get2DPlotDataBlock()", __LINE__), *block, "%s", "");
        return nullptr;
    }
    return block;
}

VTF2DPlotSeriesBlock* VTDataVTFInterface::Get2DPlotSeriesBlock(int plotIndex) {
    const int d = m_pParser ? m_pParser->GetNumBlocks(VTF_TYPE_2DPLOT_DATA) : 0;
    const int s = m_pParser ? m_pParser->GetNumBlocks(VTF_TYPE_2DPLOT_SERIES) : 0;
    // Series blocks follow the data blocks. With 3 data blocks and 2 series blocks, indices 3 and
    // 4 map to series 0 and 1, and any other index gives null.
    if (plotIndex < d || plotIndex - d >= s) return nullptr;
    auto* block = static_cast<VTF2DPlotSeriesBlock*>(m_pParser->GetBlock(VTF_TYPE_2DPLOT_SERIES, plotIndex - d));
    if (!block) return nullptr;
    if (!block->ReadBlock()) {
        SetErrorFromCode(SetsLoc("VTDataVTFInterface::Get2DPlotSeriesBlock()", __LINE__), *block, "%s", "");
        return nullptr;
    }
    return block;
}

int VTDataVTFInterface::GetNum2DPlots() {
    if (!m_pParser) return 0;
    // The plot count is the sum of both block kinds, matching the index ranges of the two getters.
    return m_pParser->GetNumBlocks(VTF_TYPE_2DPLOT_DATA) + m_pParser->GetNumBlocks(VTF_TYPE_2DPLOT_SERIES);
}

namespace {

// The two blocks of a plot index (at most one is set); false when fetching
// left an error, which is cleared (the plot queries answer "nothing").
bool FetchPlot(VTDataVTFInterface& reader, int plotIndex, VTF2DPlotDataBlock*& data, VTF2DPlotSeriesBlock*& series) {
    data = reader.Get2DPlotDataBlock(plotIndex);
    series = reader.Get2DPlotSeriesBlock(plotIndex);
    // Both getters run for every index, so a read error from either one makes the fetch fail.
    return reader.GetErrorCode(true) == 0 && (data || series);
}

}  // namespace

VTString VTDataVTFInterface::Get2DPlotName(int plotIndex) {
    VTF2DPlotDataBlock* data;
    VTF2DPlotSeriesBlock* series;
    if (!FetchPlot(*this, plotIndex, data, series)) return VTString();
    // A successful fetch guarantees that one of the two blocks is set.
    return data ? data->GetName() : series->GetName();
}

int VTDataVTFInterface::Get2DPlotIndex(int plotID) {
    if (!m_pParser) return -1;
    // Data blocks are searched first, so an ID present in both kinds resolves to the data block.
    const int d = m_pParser->FindBlockIndex(VTF_TYPE_2DPLOT_DATA, plotID);
    if (d >= 0) return d;
    return m_pParser->FindBlockIndex(VTF_TYPE_2DPLOT_SERIES, plotID);
}

int VTDataVTFInterface::Get2DPlotNumXVariables(int plotIndex) {
    VTF2DPlotDataBlock* data;
    VTF2DPlotSeriesBlock* series;
    if (!FetchPlot(*this, plotIndex, data, series)) return -1;
    // A data block's variables count as both its X and its Y variables, while a series block has a
    // single X variable.
    return data ? data->GetNumItems() : 1;
}

int VTDataVTFInterface::Get2DPlotNumYVariables(int plotIndex) {
    VTF2DPlotDataBlock* data;
    VTF2DPlotSeriesBlock* series;
    if (!FetchPlot(*this, plotIndex, data, series)) return -1;
    // -1 signals a plot that could not be fetched.
    return data ? data->GetNumItems() : series->GetNumItems();
}

namespace {

// x selects the X side and units selects units over names. A data block lists all its variables
// for either side. A series block gives either one X axis name, with an empty unit, or one entry
// per series.
VTStringArray PlotTexts(VTDataVTFInterface& reader, int plotIndex, bool x, bool units) {
    VTStringArray texts;
    VTF2DPlotDataBlock* data;
    VTF2DPlotSeriesBlock* series;
    if (!FetchPlot(reader, plotIndex, data, series)) return texts;
    if (data) {
        for (int i = 0; i < data->GetNumItems(); ++i)
            texts.Set(texts.GetNumItems(), units ? data->GetVariableUnit(i) : data->GetVariableName(i));
    } else if (x) {
        texts.Set(texts.GetNumItems(), units ? VTString("") : series->GetXAxisName());
    } else {
        for (int i = 0; i < series->GetNumItems(); ++i)
            texts.Set(texts.GetNumItems(), units ? series->GetSeriesUnit(i) : series->GetSeriesName(i));
    }
    return texts;
}

}  // namespace

VTStringArray VTDataVTFInterface::Get2DPlotXVariableNames(int plotIndex) {
    return PlotTexts(*this, plotIndex, true, false);
}
VTStringArray VTDataVTFInterface::Get2DPlotYVariableNames(int plotIndex) {
    return PlotTexts(*this, plotIndex, false, false);
}
VTStringArray VTDataVTFInterface::Get2DPlotXVariableUnits(int plotIndex) {
    return PlotTexts(*this, plotIndex, true, true);
}
VTStringArray VTDataVTFInterface::Get2DPlotYVariableUnits(int plotIndex) {
    return PlotTexts(*this, plotIndex, false, true);
}

bool VTDataVTFInterface::GetPlotValues(int plotIndex, int xVariable, int yVariable, VTFloatArray* x,
                                       VTFloatArray* y) {
    // A pending error makes the query fail before any block is fetched.
    if (xVariable < 0 || yVariable < 0 || !x || !y || HasError()) return false;
    if (VTF2DPlotDataBlock* data = Get2DPlotDataBlock(plotIndex)) {
        // Both variable indices must lie within the data block's variable count.
        if (xVariable >= data->GetNumItems() || yVariable >= data->GetNumItems()) return false;
        return data->GetVariableValues(xVariable, *x) && data->GetVariableValues(yVariable, *y);
    }
    // A read error left by the data getter stops the call before the series getter is tried.
    if (HasError()) return false;
    if (VTF2DPlotSeriesBlock* series = Get2DPlotSeriesBlock(plotIndex)) {
        if (yVariable >= series->GetNumItems()) return false;
        // For a series block, xVariable is only checked to be non-negative; the chosen series
        // fills both x and y.
        return series->GetSeries(yVariable, *x, *y);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Transformations of the *TRANSFORMATIONS form
// ---------------------------------------------------------------------------

bool VTDataVTFInterface::GetOldTransformations(VTFTransformationBlock* block, int stepNumber, int transformationID,
                                               VTDataFEMGeometry* geometry, VTDataTransformations* transformations) {
    const char* function = "VTDataVTFInterface::GetOldTransformations()";
    // geometry may be null, in which case zero matrices are set and the ID is still assigned.
    if (!block || !transformations) return SetError(SetsLoc(function, __LINE__), 1004, "%s", "");
    if (!block->ReadBlock()) return SetErrorFromCode(SetsLoc(function, __LINE__), *block, "%s", "");
    const int numParts = geometry ? geometry->GetNumParts() : 0;
    if (!transformations->SetNumMatrices(numParts)) return SetAllocError(SetsLoc(function, __LINE__));
    // The step in effect for the state's step number.
    std::vector<int> numbers;
    // The step numbers of the loaded steps are gathered so that the state's step can be looked up
    // among them.
    for (int k = 0; k < block->GetNumLoadedSteps(); ++k) numbers.push_back(block->GetStepNumber(k));
    // The one-based step number is made zero-based for the lookup, so step number 3 is searched as
    // 2. A step number below 1 gives -1, and every part then keeps the default matrix.
    const int step = stepNumber >= 1 ? VTFFindValueIndex(stepNumber - 1, numbers.data(), static_cast<int>(numbers.size()))
                                     : -1;
    for (int p = 0; p < numParts; ++p) {
        // Parts that match no entry keep VTMatrix4's default-constructed value.
        VTMatrix4 matrix;
        const VTDataFEMPart* part = geometry->GetPart(p);
        if (part && step >= 0) {
            const auto& elementEntries = block->GetElementEntries(step);
            const auto& faceSetEntries = block->GetIFSEntries(step);
            // With IDs, entries match a part by its source element block or face set block. A
            // later match overrides an earlier one, and face set entries are applied after element
            // entries, so a face set match wins.
            if (block->HasIDs()) {
                const int elementBlock = part->GetSourceBlock(VTF_SOURCE_ELEMENT_BLOCK);
                const int faceSet = part->GetSourceBlock(VTF_SOURCE_IFS_BLOCK);
                for (const VTFTransformationEntry& entry : elementEntries)
                    if (elementBlock >= 0 && entry.blockID == elementBlock) matrix = entry.matrix;
                for (const VTFTransformationEntry& entry : faceSetEntries)
                    if (faceSet >= 0 && entry.blockID == faceSet) matrix = entry.matrix;
            } else {
                // Without IDs, entries match parts by position, element entries first and then
                // face set entries. With 2 element entries, part 3 takes face set entry 1.
                const size_t i = static_cast<size_t>(p);
                if (i < elementEntries.size())
                    matrix = elementEntries[i].matrix;
                else if (i - elementEntries.size() < faceSetEntries.size())
                    matrix = faceSetEntries[i - elementEntries.size()].matrix;
            }
        }
        transformations->SetMatrix(p, matrix);
    }
    // The ID is set only after all matrices have been filled.
    transformations->SetID(transformationID);
    return true;
}
