// The frame set's settings as property groups: its own attributes group,
// the dispatcher that applies a collection of groups (creating the result
// settings, legends, set records, tools and part records they name) and the
// writer of that collection. VTF and VTFx files, view settings files and
// commands carry frame-set settings this way.
#include "VTOAPIPropertyIDs.h"
#include "VTOAnnotation.h"
#include "VTOClipPlane.h"
#include "VTOColorLegend.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOFrameSetSetAttributes.h"
#include "VTOMirrorHandler.h"
#include "VTONewSubGroup.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"

// Error location for this file's reports, filled in with the caller's __LINE__.
#define VTO_FS_GROUPS_LOC(line) VTErrorLocation("VTOFrameSet", "VTFrameSet::ApplyAllPropertyGroups()", line)

namespace {

// User ID i of a group; unset when the group has no such user ID.
int UserID(const VTPropertyGroupAPI* group, int i) {
    // Yields the unset marker when the group is null or has fewer than i+1 user IDs, so callers
    // can test the result with IsUnset instead of checking the group first.
    return group && i < group->GetNumUserIDs() ? group->GetUserID(i) : int(VTPropertyGroupAPI::USER_ID_UNSET);
}

// Any ID at or above the unset marker counts as unset, not just the marker itself, so every
// fallback from UserID tests as unset.
bool IsUnset(int id) { return id >= VTPropertyGroupAPI::USER_ID_UNSET; }

// The part attributes record of tool item `id` in the manager, the item made
// when missing; null when it cannot be made.
template <class Manager>
VTFrameSetPartAttributes* ToolPartAttributes(Manager* manager, int id) {
    // A negative ID gives null without touching the manager; callers have already turned away
    // unset IDs.
    if (!manager || id < 0) return nullptr;
    int index = manager->FindIndexByID(id);
    // A missing item is added under this ID, so a part attributes group can arrive before its
    // tool's own group and still find a record.
    if (index < 0) index = manager->Add(id, false);
    return index >= 0 ? manager->GetPartAttributes(index) : nullptr;
}

// The index of trace `id`, the trace added when missing; -1 when there is
// none and none can be added.
int TraceIndex(VTParticleTraceManager* manager, int id) {
    // Unset and negative IDs, as well as a null manager, give -1 so that the caller can treat
    // every failure alike.
    if (!manager || id < 0 || IsUnset(id)) return -1;
    const int index = manager->FindIndexByID(id);
    return index >= 0 ? index : manager->Add(id, false, false);
}

// Applies a tool group to the item with the group's user ID 1, the item
// added when missing; false when there is no such item and none can be
// added.
template <class Manager>
bool ApplyToolGroup(Manager* manager, const VTPropertyGroupAPI* group) {
    // User ID 1 holds the tool item's ID. Reading it before the null check is fine because UserID
    // returns the unset marker for a null group.
    const int id = UserID(group, 1);
    if (!manager || !group || id < 0 || IsUnset(id)) return false;
    int index = manager->FindIndexByID(id);
    if (index < 0) index = manager->Add(id, false);
    return index >= 0 && manager->ApplyPropertyGroup(index, *group);
}

// One group per item of the tool.
template <class Manager>
bool AddToolGroups(VTPropertyGroupAPI& collection, const Manager* manager, int frameSetID) {
    // The null test sits in the loop condition, so a missing tool manager adds no groups and still
    // returns true.
    for (int i = 0; manager && i < manager->GetNumItems(); ++i)
        if (!VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return manager->GetPropertyGroup(i, g, frameSetID); }))
            return false;
    return true;
}

}  // namespace

bool VTFrameSet::ApplyAttributesPropertyGroup(const VTPropertyGroup& group) {
    if (group.GetClassType() >= 500) return false;
    // Properties whose IDs are not listed are skipped, so a group holding only some attributes
    // changes only those attributes and leaves the others as they are.
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PF_FS_OUTLINE_CREASE_ANGLE: m_attributes.m_fOutlineCreaseAngle = value->GetFloat(); break;
            case VT_PF_FS_NORMAL_EDGE_THRESHOLD: m_attributes.m_fNormalEdgeThreshold = value->GetFloat(); break;
            case VT_PB_FS_SHOW_UNDEFORMED_MODEL: m_attributes.m_bShowUndeformedModel = value->GetBool(); break;
            case VT_PC_FS_UNDEFORMED_COLOR: m_attributes.m_undeformedColor = value->GetColor(); break;
            case VT_PB_FS_SHOW_BOUNDING_BOX: m_attributes.m_bShowBoundingBox = value->GetBool(); break;
            case VT_PB_FS_SHOW_BBOX_ANNOTATIONS: m_attributes.m_bShowBoundingBoxAnnotations = value->GetBool(); break;
            case VT_PC_FS_BOUNDING_BOX_COLOR: m_attributes.m_boundingBoxColor = value->GetColor(); break;
            case VT_PI_FS_MAX_NUM_LABELS_TO_DRAW: m_attributes.m_iMaxNumLabelsToDraw = value->GetInt(); break;
            case VT_PI_FS_MAX_NUM_LABELS_TO_SORT: m_attributes.m_iMaxNumLabelsToSort = value->GetInt(); break;
            case VT_PI_FS_PART_HIGHLIGHT_MODE: m_attributes.m_iPartHighlightMode = value->GetInt(); break;
            case VT_PI_FS_MIN_NUM_PIXELS_PARTBB_CULL: m_attributes.m_iMinNumPixelsPartCulling = value->GetInt(); break;
            case VT_PI_FS_MIN_NUM_LEGEND_ROWS: m_attributes.m_iMinNumLegendRows = value->GetInt(); break;
            case VT_PB_FS_LEGENDS_LEFT_SIDE_ONLY: m_attributes.m_bLegendsLeftSideOnly = value->GetBool(); break;
            default: break;
        }
    }
    // The current corners serve as defaults, so a group without user box vectors keeps the
    // existing box.
    m_userBox.min = group.GetVector(VT_PV_FS_USER_BOUNDING_BOX_MIN, m_userBox.min);
    m_userBox.max = group.GetVector(VT_PV_FS_USER_BOUNDING_BOX_MAX, m_userBox.max);
    // All three boxes are marked dirty after every successful apply, even when the group carried
    // no box property.
    m_currentBox.dirty = 1;
    m_undeformedBox.dirty = 1;
    m_userBox.dirty = 1;
    return true;
}

bool VTFrameSet::GetAttributesPropertyGroup(VTPropertyGroupAPI& group) const {
    group.SetClassType(VT_CT_FRAME_SET_ATTRIBUTES);
    // User ID 0 receives the frame set's ID only when the group has a slot for it.
    if (group.GetNumUserIDs() > 0) group.SetUserID(0, m_iID);
    const VTFrameSetAttributes& a = m_attributes;
    // The chain of && stops at the first setter that fails, so the properties after it are not
    // written and the result is false.
    return group.SetFloat(VT_PF_FS_OUTLINE_CREASE_ANGLE, a.m_fOutlineCreaseAngle) &&
           group.SetFloat(VT_PF_FS_NORMAL_EDGE_THRESHOLD, a.m_fNormalEdgeThreshold) &&
           group.SetBool(VT_PB_FS_SHOW_UNDEFORMED_MODEL, a.m_bShowUndeformedModel) &&
           group.SetColor(VT_PC_FS_UNDEFORMED_COLOR, a.m_undeformedColor) &&
           group.SetBool(VT_PB_FS_SHOW_BOUNDING_BOX, a.m_bShowBoundingBox) &&
           group.SetBool(VT_PB_FS_SHOW_BBOX_ANNOTATIONS, a.m_bShowBoundingBoxAnnotations) &&
           group.SetColor(VT_PC_FS_BOUNDING_BOX_COLOR, a.m_boundingBoxColor) &&
           group.SetInt(VT_PI_FS_MAX_NUM_LABELS_TO_DRAW, a.m_iMaxNumLabelsToDraw) &&
           group.SetInt(VT_PI_FS_MAX_NUM_LABELS_TO_SORT, a.m_iMaxNumLabelsToSort) &&
           group.SetInt(VT_PI_FS_PART_HIGHLIGHT_MODE, a.m_iPartHighlightMode) &&
           group.SetInt(VT_PI_FS_MIN_NUM_PIXELS_PARTBB_CULL, a.m_iMinNumPixelsPartCulling) &&
           group.SetInt(VT_PI_FS_MIN_NUM_LEGEND_ROWS, a.m_iMinNumLegendRows) &&
           group.SetBool(VT_PB_FS_LEGENDS_LEFT_SIDE_ONLY, a.m_bLegendsLeftSideOnly) &&
           group.SetVector(VT_PV_FS_USER_BOUNDING_BOX_MIN, m_userBox.min) &&
           group.SetVector(VT_PV_FS_USER_BOUNDING_BOX_MAX, m_userBox.max);
}

bool VTFrameSet::ApplyPartAttributesGroup(const VTPropertyGroupAPI& group) {
    // User ID 1 selects the record type by its low byte, so for example 0x102 masks to 2 and
    // chooses the cut plane manager. User ID 2 is the model and user ID 3 the part or tool item.
    const int type = UserID(&group, 1) & 0xff;
    const int modelID = UserID(&group, 2);
    const int id = UserID(&group, 3);
    // The unmasked user ID 1 is tested here, since masking could turn the unset marker into a
    // small value that looks valid.
    if (IsUnset(UserID(&group, 1)) || IsUnset(modelID) || IsUnset(id)) return false;
    VTFrameSetPartAttributes* record = nullptr;
    switch (type) {
        // Type 0 is a model part. It is looked up by part and model only, with geometry and state
        // set to -1, and a record is made when none exists.
        case 0: {
            VTItemRef ref;
            ref.geometryID = -1;
            ref.partID = id;
            ref.stateID = -1;
            ref.modelID = modelID;
            record = GetPartAttributes(ref);
            if (!record) {
                record = VTNew<VTFrameSetPartAttributes>();
                if (!record) return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                record->SetFrameSet(this);
                // The record is set up with the current record count as its index, before it is
                // added to the array. The creation hook and SetPartID run after
                // InitPartAttributes.
                InitPartAttributes(ref, GetNumPartAttributes(), record);
                OnPartAttributesCreated(record);
                record->SetPartID(id, modelID);
                // If the array cannot take the record it is not owned by anything yet, so it is
                // deleted here.
                if (m_apPartAttributes.Add(record) < 0) {
                    delete record;
                    return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                }
            }
            break;
        }
        // Types 1 to 4 use the records owned by the tool managers, creating the tool item on
        // demand. Any other type fails without setting an error.
        case 1: record = ToolPartAttributes(m_pIsoSurfaceManager, id); break;
        case 2: record = ToolPartAttributes(m_pCutPlaneManager, id); break;
        case 3: record = ToolPartAttributes(m_pCutSurfaceManager, id); break;
        case 4: record = ToolPartAttributes(m_pIsoVolumeManager, id); break;
        default: return false;
    }
    if (!record) return false;
    // Existing and new records alike get the whole group; a failure is reported with code 1300.
    if (!record->ApplyPropertyGroup(group))
        return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1300, "%s", "Error applying Part Attribute settings");
    return true;
}

// Works in two passes. The first pass dispatches each sub group by class type, creating any
// missing settings, legends and records. The second pass applies legend levels, so that a level
// finds its legend wherever it stood in the collection. The first failure ends the call, and
// groups already applied keep their effect.
bool VTFrameSet::ApplyAllPropertyGroups(const VTPropertyGroup& collection) {
    const int count = collection.GetNumSubGroups();
    for (int i = 0; i < count; ++i) {
        const VTPropertyGroup* plain = collection.GetSubGroup(i);
        if (!plain) continue;
        // Null when the sub group is not an API group. Frame-set attributes need only the plain
        // group, while every other class needs user IDs from the API group.
        const VTPropertyGroupAPI* group = dynamic_cast<const VTPropertyGroupAPI*>(plain);
        const int classType = plain->GetClassType();
        switch (classType) {
            case VT_CT_FRAME_SET_ATTRIBUTES:
                if (!ApplyAttributesPropertyGroup(*plain))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying Frame Set settings");
                break;
            case VT_CT_SCALAR_SETTINGS: {
                if (!group || IsUnset(UserID(group, 1)))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Illegal context for Scalar Settings");
                // The result ID pair comes from user IDs 1 and 2. Here user ID 2 is passed as it
                // stands even when unset, unlike the legend branches, which map an unset second ID
                // to -1.
                VTResultID pair(UserID(group, 1), UserID(group, 2));
                VTScalarSettings* settings = GetScalarSettings(pair);
                if (!settings) {
                    settings = VTNew<VTScalarSettings>();
                    if (!settings) return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    settings->SetResultID(pair);
                    // Settings that could not be added are not owned, so they are deleted. The
                    // creation hook runs only for newly added settings and only after they have
                    // been added.
                    if (!AddScalarSettings(settings)) {
                        delete settings;
                        return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    }
                    OnScalarSettingsCreated(settings);
                }
                if (!settings->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying Scalar Settings");
                break;
            }
            case VT_CT_VECTOR_SETTINGS: {
                if (!group || IsUnset(UserID(group, 1)))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Illegal context for Vector Settings");
                const VTResultID pair(UserID(group, 1), UserID(group, 2));
                VTVectorSettings* settings = GetVectorSettings(pair);
                if (!settings) {
                    settings = VTNew<VTVectorSettings>();
                    if (!settings) return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    settings->SetResultID(pair);
                    if (!AddVectorSettings(settings)) {
                        delete settings;
                        return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    }
                    OnVectorSettingsCreated(settings);
                }
                if (!settings->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying Vector Settings");
                break;
            }
            case VT_CT_COLOR_LEGEND_SETTINGS: {
                // User ID 1 is the legend kind, and user IDs 2 and 3 form the result pair. A
                // missing second ID becomes -1, so a group with only user ID 2 set uses the pair
                // (id, -1).
                if (!group || IsUnset(UserID(group, 2))) return false;
                const int kind = UserID(group, 1);
                VTResultID pair(UserID(group, 2), IsUnset(UserID(group, 3)) ? -1 : UserID(group, 3));
                VTColorLegend* legend = GetColorLegend(kind, pair);
                if (!legend) {
                    legend = CreateColorLegend();
                    // A legend made without a handler to hold it is deleted and reported as an
                    // allocation error.
                    if (!legend || !m_pColorLegendHandler) {
                        delete legend;
                        return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    }
                    legend->SetKind(kind);
                    legend->SetResultID(pair);
                    if (m_pColorLegendHandler->AddLegend(legend) < 0) {
                        delete legend;
                        return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    }
                    OnColorLegendCreated(legend);
                }
                if (!legend->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying Legend Settings");
                break;
            }
            // Levels are applied after the loop, once every legend in the collection exists.
            case VT_CT_COLOR_LEGEND_LEVEL: break;  // second pass
            case VT_CT_SET_ATTRIBUTES: {
                const int id = UserID(group, 1);
                // Set attributes are keyed by user ID 1, and a missing record is created with that
                // set ID before the group is applied.
                if (!group || id < 0 || IsUnset(id)) return false;
                VTFrameSetSetAttributes* record = GetSetAttributes(id);
                if (!record) {
                    record = VTNew<VTFrameSetSetAttributes>();
                    if (!record) return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    record->SetSetID(id);
                    if (m_apSetAttributes.Add(record) < 0) {
                        delete record;
                        return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    }
                }
                if (!record->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying set settings");
                break;
            }
            case VT_CT_FRAME_GENERATOR_SETTINGS:
                // The frame generator is never created here; without one, the group is reported as
                // an error with code 1300.
                if (!group || !m_pFrameGenerator || !m_pFrameGenerator->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1300, "%s", "Error applying Frame Generator settings");
                break;
            case VT_CT_PART_ATTRIBUTES:
                if (!group || !ApplyPartAttributesGroup(*group)) return false;
                break;
            case VT_CT_CLIPPING_SETTINGS: {
                const int id = UserID(group, 1);
                // Clip planes are keyed by user ID 1, and a missing plane is constructed with that
                // ID and appended to the manager. A missing manager fails without setting an
                // error.
                if (!group || id < 0 || IsUnset(id) || !m_pClipPlaneManager) return false;
                VTClipPlane* plane = m_pClipPlaneManager->GetClipPlaneByID(id);
                if (!plane) {
                    plane = VTNew<VTClipPlane>(id);
                    if (!plane) return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    if (m_pClipPlaneManager->AppendClipPlane(plane) < 0) {
                        delete plane;
                        return SetAllocError(VTO_FS_GROUPS_LOC(__LINE__));
                    }
                }
                if (!plane->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying Clip plane settings");
                break;
            }
            case VT_CT_MIRROR_SETTINGS:
                if (!group || !m_pMirrorHandler || !m_pMirrorHandler->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1300, "%s", "Error applying Mirror Handler settings");
                break;
            case VT_CT_ANNOTATION:
                if (!group || !m_pAnnotationManager || !m_pAnnotationManager->ApplyPropertyGroup(*group))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1300, "%s", "Error applying Annotation settings");
                break;
            case VT_CT_CUTPLANE:
                // Add reports its own failure.
                if (!ApplyToolGroup(m_pCutPlaneManager, group)) return false;
                break;
            case VT_CT_CUT_SURFACE:
                // Add reports its own failure.
                if (!ApplyToolGroup(m_pCutSurfaceManager, group)) return false;
                break;
            case VT_CT_ISO_SURFACE:
                // Add reports its own failure.
                if (!ApplyToolGroup(m_pIsoSurfaceManager, group)) return false;
                break;
            case VT_CT_ISO_VOLUME:
                // Add reports its own failure.
                if (!ApplyToolGroup(m_pIsoVolumeManager, group)) return false;
                break;
            // All three trace classes share the lookup by user ID 1, which adds the trace when it
            // is missing. Only the object that matches the class type is applied. A null group
            // leaves the index at -1, so each class fails with its own error.
            case VT_CT_PARTICLE_TRACE:
            case VT_CT_PARTICLE_TRACE_ATTRIBUTES:
            case VT_CT_PARTICLE_TRACE_METHOD: {
                VTParticleTraceManager* manager = m_pParticleTraceManager;
                const int index = group ? TraceIndex(manager, UserID(group, 1)) : -1;
                VTParticleTraceSettings* settings = index >= 0 ? manager->GetSettings(index) : nullptr;
                VTParticleTraceAttributes* attributes = index >= 0 ? manager->GetAttributes(index) : nullptr;
                // The method is reached through the settings, so it is null whenever the settings
                // are.
                VTParticleTraceMethod* method = settings ? settings->GetMethod() : nullptr;
                if (classType == VT_CT_PARTICLE_TRACE && !(settings && settings->ApplyPropertyGroup(*group, manager)))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying particle trace settings");
                if (classType == VT_CT_PARTICLE_TRACE_ATTRIBUTES && !(attributes && attributes->ApplyPropertyGroup(*group)))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying particle trace attributes");
                if (classType == VT_CT_PARTICLE_TRACE_METHOD && !(method && method->ApplyPropertyGroup(*group)))
                    return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s",
                                    "Error applying particle trace method settings");
                break;
            }
            default:
                // Classes from 500 on are for a derived frame set.
                if (classType >= 500) ApplyAttributesPropertyGroup(*plain);
                break;
        }
    }
    // With no sub groups there are no levels to look for.
    if (count < 1) return true;

    // Levels after their legends, wherever the groups stood.
    for (int i = 0; i < count; ++i) {
        const VTPropertyGroupAPI* group = dynamic_cast<const VTPropertyGroupAPI*>(collection.GetSubGroup(i));
        if (!group || group->GetClassType() != VT_CT_COLOR_LEGEND_LEVEL) continue;
        // User ID 4 is the level index within the legend named by user IDs 1 to 3.
        const int level = UserID(group, 4);
        if (IsUnset(UserID(group, 2)) || level < 0 || IsUnset(level)) return false;
        VTResultID pair(UserID(group, 2), IsUnset(UserID(group, 3)) ? -1 : UserID(group, 3));
        VTColorLegend* legend = GetColorLegend(UserID(group, 1), pair);
        // GetLevel only finds levels and does not create them. A level index the legend lacks ends
        // the call with false and no error set.
        VTColorLegendLevel* record = legend ? legend->GetLevel(level) : nullptr;
        if (!record) return false;
        if (!record->ApplyPropertyGroup(*group))
            return SetError(VTO_FS_GROUPS_LOC(__LINE__), 1001, "%s", "Error applying Legend Level Settings");
    }
    return true;
}

// Writes the groups in a fixed order: attributes, mirror, clip planes, scalar and vector settings,
// legends, set attributes, frame generator, part attributes, annotations, the four tool kinds and
// then traces. ApplyAllPropertyGroups defers levels, so it does not depend on where a level group
// stands. Each group is filled by the lambda handed to VTAddNewSubGroup, and the first failure
// returns false.
bool VTFrameSet::GetAllPropertyGroups(VTPropertyGroupAPI& collection) const {
    // The frame set's own attributes are always written first, whatever other objects exist.
    if (!VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return GetAttributesPropertyGroup(g); })) return false;
    if (m_pMirrorHandler &&
        !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return m_pMirrorHandler->GetPropertyGroup(g, m_iID); }))
        return false;
    for (int i = 0; m_pClipPlaneManager && i < m_pClipPlaneManager->GetNumClipPlanes(); ++i) {
        const VTClipPlane* plane = m_pClipPlaneManager->GetClipPlane(i);
        // Null entries in the owned lists are skipped here and in the loops below, and every group
        // is tagged with the frame set's ID.
        if (plane && !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return plane->GetPropertyGroup(g, m_iID); }))
            return false;
    }
    for (int i = 0; i < m_apScalarSettings.GetNumItems(); ++i) {
        const VTScalarSettings* s = m_apScalarSettings[i];
        if (s && !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return s->GetPropertyGroup(g, m_iID); }))
            return false;
    }
    for (int i = 0; i < m_apVectorSettings.GetNumItems(); ++i) {
        const VTVectorSettings* s = m_apVectorSettings[i];
        if (s && !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return s->GetPropertyGroup(g, m_iID); }))
            return false;
    }
    for (int i = 0; m_pColorLegendHandler && i < m_pColorLegendHandler->GetNumLegends(); ++i) {
        const VTColorLegend* legend = m_pColorLegendHandler->GetLegendAt(i);
        // Each legend adds its own groups straight into the collection, instead of going through
        // one sub group.
        if (legend && !legend->GetAllPropertyGroups(collection, m_iID)) return false;
    }
    for (int i = 0; i < m_apSetAttributes.GetNumItems(); ++i) {
        const VTFrameSetSetAttributes* s = m_apSetAttributes[i];
        if (s && !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return s->GetPropertyGroup(g, m_iID); }))
            return false;
    }
    if (m_pFrameGenerator &&
        !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return m_pFrameGenerator->GetPropertyGroup(g); }))
        return false;
    for (int i = 0; i < m_apPartAttributes.GetNumItems(); ++i) {
        const VTFrameSetPartAttributes* r = m_apPartAttributes[i];
        // Model parts and tool parts alike are written from m_apPartAttributes, with a third
        // argument of 0.
        if (r && !VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return r->GetPropertyGroup(g, m_iID, 0); }))
            return false;
    }
    if (m_pAnnotationManager && !m_pAnnotationManager->GetAllPropertyGroups(collection, m_iID)) return false;
    // The tools are written in the order cut plane, cut surface, iso surface, iso volume; a
    // missing manager contributes nothing.
    if (!AddToolGroups(collection, m_pCutPlaneManager, m_iID) || !AddToolGroups(collection, m_pCutSurfaceManager, m_iID) ||
        !AddToolGroups(collection, m_pIsoSurfaceManager, m_iID) || !AddToolGroups(collection, m_pIsoVolumeManager, m_iID))
        return false;
    const VTParticleTraceManager* traces = m_pParticleTraceManager;
    for (int i = 0; traces && i < traces->GetNumItems(); ++i) {
        const VTParticleTraceSettings* s = traces->GetSettings(i);
        const VTParticleTraceAttributes* a = traces->GetAttributes(i);
        // A trace without settings is skipped whole, along with its attributes, because the
        // attributes and method groups are keyed by the settings' trace ID.
        if (!s) continue;
        const VTParticleTraceMethod* method = s->GetMethod();
        // For each trace the settings group comes first, then the attributes and the method groups
        // when those exist. The || chain stops at the first group that fails.
        if (!VTAddNewSubGroup(collection, [&](VTPropertyGroupAPI& g) { return s->GetPropertyGroup(g, m_iID); }) ||
            (a && !VTAddNewSubGroup(collection,
                            [&](VTPropertyGroupAPI& g) { return a->GetPropertyGroup(g, m_iID, s->GetID()); })) ||
            (method && !VTAddNewSubGroup(collection,
                                 [&](VTPropertyGroupAPI& g) { return method->GetPropertyGroup(g, m_iID, s->GetID()); })))
            return false;
    }
    return true;
}
