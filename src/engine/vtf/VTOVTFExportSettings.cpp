// The VTF exporter's settings: the property groups of a view and of its frame
// sets, adjusted to refer to what the file holds, the cut surfaces as face-set
// and node blocks, and the part textures as *TEXTURES blocks.
#include <climits>
#include <cstring>
#include <memory>

#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOAnimationControl.h"
#include "VTOAnnotation.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataImageManager.h"
#include "VTODataManager.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOImage.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOProgress.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFExport.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"
#include "VTOView.h"

namespace {

// Builds the location tag that every error in this source passes to SetError, so a failure names
// its function and line.
VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFExportSettings", function, line); }

// Returns null when the sub-group is missing or is not an API group, and every caller skips such
// sub-groups.
VTPropertyGroupAPI* ApiSubGroup(const VTPropertyGroup& groups, int index) {
    return dynamic_cast<VTPropertyGroupAPI*>(groups.GetSubGroup(index));
}

// A one-value int array property (one value per item) in place of what the
// property held.
bool SetSingleIntArray(VTPropertyGroup& group, int propertyID, int value) {
    // The old values go first, whatever their count, so that afterwards the property holds only
    // the one value.
    group.RemoveProperty(propertyID);
    return group.SetInt(propertyID, value, false);
}

// The number of export steps of a frame set: one for mode-shape frames,
// else one per frame.
int StepsOfFrameSet(const VTFrameSet& frameSet) {
    const VTFrameGenerator* generator = frameSet.GetFrameGenerator();
    // Any mode-shape frame makes the whole set count as one step. For example, a generator with 20
    // mode-shape frames gives 1, while a set with no generator and 12 frames gives 12.
    if (generator && generator->GetNumModeShapeFrames() >= 1) return 1;
    return frameSet.GetNumFrames();
}

// Finds the frame set and the frame index of export step n; false when the
// view has fewer steps.
bool LocateStep(const VTView* view, int n, const VTFrameSet*& frameSet, int& frame) {
    // A null view or a negative step fails at once, so the frame-set arguments are left untouched.
    if (!view || n < 0) return false;
    // Walks the frame sets in view order and subtracts each set's step count until n falls inside
    // one. With sets of 3 and 5 steps and n = 4, the first set is passed (n becomes 1) and the
    // second set gives frame 1. Null frame sets take no steps, which matches CountSteps.
    for (int f = 0; f < view->GetNumFrameSets(); ++f) {
        const VTFrameSet* candidate = view->GetFrameSet(f);
        if (!candidate) continue;
        const int steps = StepsOfFrameSet(*candidate);
        if (n < steps) {
            frameSet = candidate;
            // For a mode-shape frame set, steps is 1, so the frame found there is always frame 0.
            frame = n;
            return true;
        }
        n -= steps;
    }
    return false;
}

}  // namespace

int VTFExport::CountSteps(const VTView* view) const {
    // Sums the same per-set counts that LocateStep walks, so LocateStep finds every n below the
    // result.
    int steps = 0;
    for (int f = 0; view && f < view->GetNumFrameSets(); ++f)
        if (const VTFrameSet* frameSet = view->GetFrameSet(f)) steps += StepsOfFrameSet(*frameSet);
    return steps;
}

VTFrame* VTFExport::GetFrameOfStep(const VTView* view, int n) const {
    const VTFrameSet* frameSet = nullptr;
    int frame = 0;
    // Returns null also when the step is found but the frame set has no frame at that index.
    return LocateStep(view, n, frameSet, frame) ? frameSet->GetFrame(frame) : nullptr;
}

// The view-wide step number n is also the index into the written state information records. The
// ids array is appended to and not cleared, and the result is always true.
bool VTFExport::CollectStateItemIDs(const VTView* view, int frameSetID, VTIntArray& ids) const {
    const int steps = CountSteps(view);
    for (int n = 0; n < steps; ++n) {
        const VTFrameSet* frameSet = nullptr;
        int frame = 0;
        if (!LocateStep(view, n, frameSet, frame) || frameSet->GetID() != frameSetID) continue;
        // When there is no state info block, or fewer than n + 1 records, the step gets -1. That
        // way ids still holds one entry per step of the frame set.
        const bool known = m_pStateInfoBlock && m_pStateInfoBlock->GetNumStates() > n;
        ids.Add(known ? m_pStateInfoBlock->GetState(n).m_iStateID : -1);
    }
    return true;
}

bool VTFExport::ExportPropertyGroup(const VTPropertyGroup& groups) {
    // Each API sub-group takes the next property block ID before it is written, so the IDs rise in
    // sub-group order. A failed block has still used its ID, and the sub-groups after it are not
    // written.
    for (int i = 0; i < groups.GetNumSubGroups(); ++i) {
        const VTPropertyGroupAPI* group = ApiSubGroup(groups, i);
        if (!group) continue;
        VTFPropertiesBlock block(m_pWriter, m_iPropertyBlockCounter++);
        if (!block.WritePropertiesBlock(*group))
            return SetErrorFrom(Location("VTFExport::ExportPropertyGroup()", __LINE__), block, 1209, "%s", "");
    }
    return true;
}

bool VTFExport::ExportSnapshot(const VTRGBImage& image, int category) {
    const char* function = "VTFExport::ExportSnapshot()";
    // The texture ID is taken from the counter before the image is checked, so a refused image
    // still advances the counter.
    auto block = std::unique_ptr<VTFTextureBlock>(VTNew<VTFTextureBlock>(m_pWriter, m_iTextureCounter++));
    if (!block) return SetAllocError(Location(function, __LINE__));
    int size[2] = {0, 0};
    image.GetSize(size);
    // Width x height x 3 in 64 bits; a buffer the file cannot hold is refused.
    const long long bytes = static_cast<long long>(size[0]) * size[1] * 3;
    // Refuses negative sizes, sizes above the section limit, a missing data pointer, and data
    // shorter than width x height x 3. This keeps the memcpy below within the image's buffer.
    if (size[0] < 0 || size[1] < 0 || bytes > VTF_MAX_SECTION_SIZE || !image.GetData() ||
        static_cast<long long>(image.GetDataSize()) < bytes)
        return SetError(Location(function, __LINE__), 1802, "The image of %d x %d pixels cannot be exported",
                        size[0], size[1]);
    // Any category other than 1 is written as a texture, including the 0 that ExportSettings
    // passes for part textures.
    block->SetCategory(category == 1 ? VTFTextureBlock::CATEGORY_SNAPSHOT : VTFTextureBlock::CATEGORY_TEXTURE);
    block->SetName(image.GetName());
    block->SetSize(size[0], size[1]);
    // An image with a zero width or height writes its block without pixels.
    if (bytes > 0) {
        auto* pixels = static_cast<VTubyte*>(VTMemAlloc(static_cast<size_t>(bytes)));
        if (!pixels) return SetAllocError(Location(function, __LINE__));
        // The block is given a copy of the pixel bytes, not the image's own buffer.
        std::memcpy(pixels, image.GetData(), static_cast<size_t>(bytes));
        block->SetPixels(pixels);
    }
    if (!block->WriteBlock()) return SetErrorFrom(Location(function, __LINE__), *block, 1802, "%s", "");
    return true;
}

bool VTFExport::ExportSettings(VTView* view, VTProgress* progress, bool singleState) {
    const char* function = "VTFExport::ExportSettings()";
    VTProgressMessage(progress, "Exporting properties...");
    // Fails without setting an error when the view is missing or its first frame set is null. The
    // first frame set is the one whose result selection later frame sets copy.
    if (!view || view->GetNumFrameSets() < 1 || !view->GetFrameSet(0)) return false;
    VTFrameSet* first = view->GetFrameSet(0);

    VTPropertyGroupAPI groups;
    if (!view->GetAllPropertyGroups(groups)) return false;
    // The running flag is overwritten only for an animation with more than one frame; otherwise
    // the group keeps its own value.
    const bool animated = view->GetAnimationControl()->GetNumAnimationFrames() > 1;
    for (int g = 0; g < groups.GetNumSubGroups(); ++g) {
        VTPropertyGroupAPI* group = ApiSubGroup(groups, g);
        if (!group) continue;
        switch (group->GetClassType()) {
            case VT_CT_ANIMATION_CONTROL:
                if (animated) group->SetBool(VT_PB_AC_ANIMATION_RUNNING, m_settings.animationRunning != 0);
                break;
            case VT_CT_VIEW_SETTINGS:
                // Removes every property ID from the first logo ID through the last, both ends
                // included; the navigation-cube case does the same for its image IDs.
                for (int id = VT_PB_VS_LO_LOGO_SHOW; id <= VT_PI_VS_LO_LOGO_YOFFSET; ++id) group->RemoveProperty(id);
                break;
            case VT_CT_NAVIGATION_CUBE:
                for (int id = VT_PG_NC_POS_X_IMAGE; id <= VT_PG_NC_NEG_Z_IMAGE; ++id) group->RemoveProperty(id);
                break;
            default: break;
        }
    }
    // The view's groups are written before any frame set's groups, so their property block IDs
    // come first.
    if (!ExportPropertyGroup(groups)) return false;

    for (int f = 0; f < view->GetNumFrameSets(); ++f) {
        VTFrameSet* frameSet = view->GetFrameSet(f);
        // Null frame sets are skipped; the first frame set that fails ends the export.
        if (frameSet && !ExportFrameSetSettings(view, frameSet, first, singleState)) return false;
    }

    // Texture image IDs are gathered from the part attributes of all frame sets and kept sorted,
    // so the textures are written in ascending ID order. A false return from InsertSorted is
    // reported as an allocation failure.
    if (m_settings.textures) {
        VTIntArray ids;
        VTDataImageManager* images = nullptr;
        for (int f = 0; f < view->GetNumFrameSets(); ++f) {
            const VTFrameSet* frameSet = view->GetFrameSet(f);
            if (!frameSet) continue;
            // The image manager comes from the first frame set that has a data manager; when none
            // has one, no texture is written.
            if (!images && frameSet->GetDataManager()) images = frameSet->GetDataManager()->GetImageManager();
            for (int p = 0; p < frameSet->GetNumPartAttributes(); ++p) {
                const VTFrameSetPartAttributes* attributes = frameSet->GetPartAttributes(p);
                // A missing attribute or texture gives a negative ID, which is skipped.
                const int id = VTRGBImage::GetImageID(attributes ? attributes->GetTextureImage() : nullptr);
                if (id >= 0 && !ids.InsertSorted(id)) return SetAllocError(Location(function, __LINE__));
            }
        }
        for (int i = 0; images && i < ids.GetNumItems(); ++i) {
            const VTRGBImage* image = images->FindImageByID(ids[i]);
            // An ID that the manager cannot find is skipped. An export failure replaces the
            // message but keeps the error code.
            if (image && !ExportSnapshot(*image, 0))
                return SetErrorKeepCode(Location(function, __LINE__), "%s", "Error exporting part textures");
        }
    }
    VTProgressMessage(progress, "Done.");
    return true;
}

bool VTFExport::ExportFrameSetSettings(VTView* view, VTFrameSet* frameSet, VTFrameSet* firstFrameSet,
                                       bool singleState) {
    const char* function = "VTFExport::ExportFrameSetSettings()";
    if (!frameSet) return false;
    VTPropertyGroupAPI groups;
    if (!frameSet->GetAllPropertyGroups(groups)) return false;
    const VTFrameGenerator* firstGenerator = firstFrameSet ? firstFrameSet->GetFrameGenerator() : nullptr;
    for (int g = 0; g < groups.GetNumSubGroups(); ++g) {
        VTPropertyGroupAPI* group = ApiSubGroup(groups, g);
        if (!group) continue;
        switch (group->GetClassType()) {
            case VT_CT_FRAME_GENERATOR_SETTINGS: {
                // The list of model IDs becomes the single value 1.
                if (!SetSingleIntArray(*group, VT_PI_FG_FEM_MODEL_IDS, 1))
                    return SetAllocError(Location(function, __LINE__));
                // A single-state export writes set mode 0 and drops the visible set IDs.
                if (singleState) {
                    group->SetInt(VT_PI_FG_SET_MODE, 0);
                    group->RemoveProperty(VT_PI_FG_VISIBLE_SET_IDS);
                }
                // The first frame set, and every frame set when the first has no generator, keeps
                // its own selection. Every other set gets the first set's fringe, vector,
                // displacement and transformation results. Its states come from
                // CollectStateItemIDs for the set's own ID.
                if (frameSet == firstFrameSet || !firstGenerator) break;
                group->SetResultID(VT_PR_FG_FRINGE_RESULT_ID, firstGenerator->GetFringeResultID());
                group->RemoveProperty(VT_PR_FG_VECTOR_RESULT_IDS);
                VTResultIDArray vectors;
                if (firstGenerator->GetUsedVectorResultIDs(vectors, true, true) > 0 &&
                    !group->SetResultIDArray(VT_PR_FG_VECTOR_RESULT_IDS, &vectors))
                    return SetAllocError(Location(function, __LINE__));
                group->SetInt(VT_PI_FG_DISPLACEMENT_RESULT_ID, firstGenerator->GetDisplacementResultID());
                group->RemoveProperty(VT_PI_FG_TRANSFORMATION_RESULT_IDS);
                VTIntArray transformations;
                firstGenerator->GetTransformationResultIDs(transformations);
                // Only the first transformation result ID of the first generator is kept.
                if (transformations.GetNumItems() > 0 &&
                    !SetSingleIntArray(*group, VT_PI_FG_TRANSFORMATION_RESULT_IDS, transformations[0]))
                    return SetAllocError(Location(function, __LINE__));
                group->RemoveProperty(VT_PI_FG_STATE_IDS);
                VTIntArray states;
                CollectStateItemIDs(view, frameSet->GetID(), states);
                if (!group->SetIntArray(VT_PI_FG_STATE_IDS, &states)) return SetAllocError(Location(function, __LINE__));
                break;
            }
            case VT_CT_PART_ATTRIBUTES:
                // In groups with at least three user IDs, the one at index 2 is set to 1; groups
                // with fewer are left alone.
                if (group->GetNumUserIDs() > 2) group->SetUserID(2, 1);
                break;
            case VT_CT_SCALAR_SETTINGS:
                // For a single state the scalar range is fixed, because auto full range is
                // switched off.
                if (singleState) group->SetBool(VT_PB_SA_AUTO_FULL_RANGE, false);
                break;
            case VT_CT_VECTOR_SETTINGS: {
                // Auto-scaled vectors are written with auto scale off. The factor becomes the
                // frame set's computed auto-scale factor for the result built from user IDs 1 and
                // 2. Without three user IDs or matching settings, the stored factor stays as it
                // was.
                const VTPropertyValue* autoScale = group->FindProperty(VT_PB_VA_AUTO_SCALE);
                if (!autoScale || !autoScale->GetBool()) break;
                group->SetBool(VT_PB_VA_AUTO_SCALE, false);
                if (group->GetNumUserIDs() < 3) break;
                const VTVectorSettings* settings =
                    frameSet->GetVectorSettings(VTResultID(group->GetUserID(1), group->GetUserID(2)));
                if (settings) group->SetFloat(VT_PF_VA_VECTOR_SCALE_FACTOR, settings->GetAutoScaleFactor());
                break;
            }
            case VT_CT_CUT_SURFACE:
                // The part ID is user ID 1, or -1 when the group has fewer than two user IDs. A
                // failure returns false with the error ExportCutSurface set.
                if (!ExportCutSurface(*group, group->GetNumUserIDs() > 1 ? group->GetUserID(1) : -1)) return false;
                break;
            case VT_CT_ANNOTATION: {
                const VTAnnotationAnchorIDs* anchors = nullptr;
                // The anchor pairs are chosen by user ID 2 and converted in order; the first
                // failure stops the frame set.
                const int count = VTGetAnnotationAnchorIDs(group->GetNumUserIDs() > 2 ? group->GetUserID(2) : -1,
                                                           &anchors);
                for (int a = 0; a < count; ++a)
                    if (!ConvertAnchor(*frameSet, *group, anchors[a].typeID, anchors[a].itemID, singleState))
                        return false;
                break;
            }
            default: break;
        }
    }
    // The groups are written only after every sub-group has been adjusted.
    return ExportPropertyGroup(groups);
}

bool VTFExport::ExportCutSurface(VTPropertyGroup& group, int partID) {
    const char* function = "VTFExport::ExportCutSurface()";
    const VTPropertyValue* surface = group.FindProperty(VT_PP_CU_PART_IFS_PTR);
    const VTPropertyValue* nodeValue = group.FindProperty(VT_PN_CU_NODES_PTR);
    const auto* ifs = surface ? dynamic_cast<const VTPartIFS*>(surface->GetObject()) : nullptr;
    const auto* nodes = nodeValue ? dynamic_cast<const VTNodes*>(nodeValue->GetObject()) : nullptr;
    // A surface not computed (no face set or no nodes) names no block, so
    // that the file's settings read back; the pointers never reach the file.
    const bool computed = ifs && ifs->GetIFS() && nodes;
    // The face set and its nodes share one part block ID. For example, with the counter at 7 both
    // are written as block 7, the counter moves to 8, and both properties below hold 7.
    const int id = computed ? m_iPartBlockCounter++ : -1;
    if (computed && !WriteIndexedFaceSet(ifs, partID, id, nullptr, nullptr))
        return SetErrorChained(Location(function, __LINE__), 1209, "Error writing IFS for cut surface");
    if (computed && !WriteNodes(nodes, id, nullptr, nullptr))
        return SetErrorChained(Location(function, __LINE__), 1209, "Error writing Nodes for cut surface");
    group.RemoveProperty(VT_PP_CU_PART_IFS_PTR);
    group.RemoveProperty(VT_PN_CU_NODES_PTR);
    if (!computed) return true;
    if (!group.SetInt(VT_PP_CU_PART_IFS_PTR, id, false) || !group.SetInt(VT_PN_CU_NODES_PTR, id, false))
        return SetAllocError(Location(function, __LINE__));
    return true;
}

bool VTFExport::ConvertAnchor(const VTFrameSet& frameSet, VTPropertyGroup& group, int typeID, int itemID,
                              bool singleState) {
    const VTPropertyValue* value = group.FindProperty(itemID);
    // A group without the item property is left unchanged and counts as success.
    if (!value) return true;
    VTSelectItemKey key = value->GetPartItem();
    // With no type property the type is -1. No mapping branch applies to it, so only the model ID
    // changes.
    int anchorType = group.GetInt(typeID, -1);
    if (singleState) {
        const VTPart* part = nullptr;
        // Searches the frames in order for the first one that holds the anchor's part; without
        // one, the item index is kept.
        for (int f = 0; f < frameSet.GetNumFrames() && !part; ++f) {
            const VTFrame* frame = frameSet.GetFrame(f);
            part = frame ? frame->GetPartByKey(key.part) : nullptr;
        }
        if (part) {
            VTIntArray mapping;
            int index = key.itemIndex;
            bool mapped = true;
            if (anchorType == 5) {
                // An element node becomes the node it stands on.
                const VTDataFEMPart* fePart = part->GetFEMPart();
                const VTDataFEMElements* elements = fePart ? fePart->GetElements() : nullptr;
                // The element index must lie within the part's elements and the sub-index below
                // that element's node count. Otherwise the anchor counts as not mapped.
                mapped = elements && index >= 0 && index < elements->GetNumElements() &&
                         key.subIndex < elements->GetNumElementNodes(index);
                if (mapped) index = elements->GetElementNodes(index)[key.subIndex];
            }
            // Types 1 and 5 go through the part-node to polygon-node mapping. For example, part
            // node 12 with mapping[12] = 40 becomes item 40.
            if (mapped && (anchorType == 1 || anchorType == 5)) {
                mapped = part->GetPartNodeToPolygonNodeMapping(&mapping, false) && index >= 0 &&
                         index < mapping.GetNumItems();
                if (mapped) index = mapping[index];
            } else if (mapped && anchorType == 4) {
                mapped = part->GetPolygonToElementMapping(&mapping, false, false);
                // For type 4 the index becomes the position at which the element index is found in
                // the polygon-to-element mapping.
                if (mapped) index = mapping.Find(index);
            }
            // An anchor that cannot be mapped stays as it was.
            if (!mapped) return true;
            key.itemIndex = index;
            // A converted type 5 anchor now names a polygon node, so its type becomes 1.
            if (anchorType == 5) group.SetInt(typeID, 1);
        }
    }
    // Every anchor reaches this line except an unmappable one, which returned above with its model
    // ID unchanged.
    key.part.modelID = 1;
    // A false return from SetPartItem is reported as an allocation failure.
    return group.SetPartItem(itemID, key) || SetAllocError(Location("VTFExport::ConvertAnchor()", __LINE__));
}
