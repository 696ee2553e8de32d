/*
 * Builds and refreshes the frames of a frame set from the states of one database. The settings
 * held here (state list, models, results, set filter, frame counts) are stored by the setters or
 * applied from a property group, and GenerateDisplayModel turns them into frames. Each listed
 * state is loaded and written into its frame by UpdateFrame, which walks every global part through
 * UpdatePart, the LOD update and the result update. After that come legends, item colours,
 * interstate or mode-shape frames and result settings. At the end of a successful run the settings
 * that shape the mesh are copied into the last-run fields, and IsRebuildNeeded compares against
 * that copy to decide whether the next run rebuilds surfaces.
 */
#include "VTOFrameGenerator.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <algorithm>
#include <vector>

#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTOFrameSetSetAttributes.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOTrace.h"
#include "VTODataInterface.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOInfoHandler.h"
#include "VTOProgress.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOSelectionManager.h"
#include "VTOSystem.h"
#include "VTOToolManagers.h"
#include "VTOViewManager.h"

#define VTO_FRAME_GENERATOR_FILE "VTOFrameGenerator"
// Builds the error location from this file's tag, a function name string and a line; every error
// report below passes __LINE__ so the location points at the failing step.
#define VTO_FG_LOC(function, line) VTErrorLocation(VTO_FRAME_GENERATOR_FILE, function, line)

namespace {

// The element flag that marks membership in a visible set.
const int kSetModeMask = 4;

// True when id occurs anywhere in ids; used to check that a single requested state belongs to the
// state list.
bool ContainsID(const VTIntArray& ids, int id) { return ids.Find(id) >= 0; }

// A pushed progress range that is popped when it goes out of scope.
class ScopedProgressRange {
public:
    // Pushes the range from..to on construction and keeps what VTProgressPushRange returned, so
    // the pop can restore it.
    ScopedProgressRange(VTProgress* progress, int from, int to)
        : m_pProgress(progress), m_saved(VTProgressPushRange(progress, from, to)), m_bActive(true) {}
    ~ScopedProgressRange() { Pop(); }
    // Pop runs at most once: m_bActive makes the destructor skip a range already popped by hand,
    // so error paths can pop ranges inner first and then call FailRun without a second pop at
    // scope exit.
    void Pop() {
        if (!m_bActive) return;
        VTProgressPopRange(m_pProgress, m_saved);
        m_bActive = false;
    }

private:
    VTProgress* m_pProgress;
    VTIntRange m_saved;
    // False once the range has been popped.
    bool m_bActive;
};

}  // namespace

// ---------------------------------------------------------------------------
// Construction and settings

VTFrameGenerator::VTFrameGenerator(VTFrameSet* frameSet) : VTErrorBase(false), m_pFrameSet(frameSet) {
    // ResetSettings runs here so every field has its default before the first setter is called.
    SetClassTag("VTFrameGenerator");
    ResetSettings();
}

VTFrameGenerator::~VTFrameGenerator() {}

// Restores every setting to its default and also resets the last-run snapshot. With these defaults
// IsRebuildNeeded finds equal filters, visibility IDs, empty set lists and inner-surface flags, so
// only a fringe filter or the complement-mesh attribute can make the next run a rebuild.
void VTFrameGenerator::ResetSettings() {
    m_iDatabaseID = -1;
    m_aiStateIDs.Free();
    m_aiFEMModelIDs.Free();
    m_aiVisibleSetIDs.Free();
    // Source 2 is the value that UpdateScalarAndItemColorLegends and UpdatePartItemColors treat as
    // no item colours; 0 uses sets, and any other value uses the user property slot given by
    // m_iItemColorSourceID.
    m_iItemColorSource = 2;
    m_iItemColorSourceID = -1;
    // A resultID of -1 leaves fringe and contour unused: UpdatePartResults looks up no data for
    // them.
    m_fringeResultID = VTResultID(-1, -1);
    m_contourResultID = VTResultID(-1, -1);
    m_iDisplacementResultID = -1;
    m_vectorResultIDs.Free();
    m_elementResultIDs.Free();
    m_iVisibilityResultID = -1;
    m_aiTransformationResultIDs.Free();
    m_iNumModeShapeFrames = 0;
    m_bModeShapeBounce = true;
    m_bModeShapeOnlyPositive = false;
    m_iNumInterstateFrames = 0;
    m_iModeShapeScalarInterpolation = 0;
    // Mask and value 0 are set mode 0: no element is filtered by set membership.
    m_uSetFilterMask = 0;
    m_uSetFilterValue = 0;
    m_bRemoveInnerSurfaces = true;
    m_bSameNormalPerFace = false;

    // The last-run fields below hold what the previous successful run was built from;
    // GenerateDisplayModel writes them at its end and IsRebuildNeeded reads them.
    m_uLastSetFilterMask = 0;
    m_uLastSetFilterValue = 0;
    m_iLastVisibilityResultID = -1;
    m_aiLastStateIDs.Free();
    m_aiLastVisibleSetIDs.Free();
    // DataSetChangeCount also returns -1 when no data set manager is reachable, so without a
    // database this value matches and causes no rebuild.
    m_iLastDataSetChangeCount = -1;
    m_bLastRemoveInnerSurfaces = true;
    m_bLastComplementMesh = false;
}

// Returns false and keeps everything when id is already current. Otherwise all settings, including
// the last-run snapshot, are reset before the new ID is stored, and the frame set's frames are
// cleared.
bool VTFrameGenerator::SetDatabaseID(int id) {
    if (id == m_iDatabaseID) return false;
    ResetSettings();
    // Stored after ResetSettings, which writes -1 to the database ID.
    m_iDatabaseID = id;
    if (m_pFrameSet) m_pFrameSet->Clear();
    return true;
}

// Looks the database up by ID in the frame set's data manager on every call; null when there is no
// frame set, no manager or no database with m_iDatabaseID, and each caller checks for that.
VTDatabase* VTFrameGenerator::GetDatabase() const {
    VTDataManager* dataManager = m_pFrameSet ? m_pFrameSet->GetDataManager() : nullptr;
    return dataManager ? dataManager->m_apDatabases.FindByID(m_iDatabaseID) : nullptr;
}

// Assigns src to dst and records an allocation error when the out-of-memory check after the copy
// fires or the copy's count differs from the source's. Returns true on success and otherwise what
// SetAllocError returns.
template <class A>
bool VTFrameGenerator::CopyList(A& dst, const A& src, const char* function, int line) {
    VTCheckOutOfMemory(true);
    dst = src;
    const bool failed = VTCheckOutOfMemory(true) || dst.GetNumItems() != src.GetNumItems();
    return failed ? SetAllocError(VTO_FG_LOC(function, line)) : true;
}

// The longest state list allowed is the largest of kMaxStateListFrames, the number of states the
// database holds and the number of state infos in its metadata; without a database only the
// constant applies.
long long VTFrameGenerator::GetMaxNumStateIDs() const {
    long long most = kMaxStateListFrames;
    if (const VTDatabase* database = GetDatabase()) {
        most = std::max<long long>(most, database->GetNumStates());
        if (const VTDatabaseMetaData* meta = database->GetMetaData())
            most = std::max<long long>(most, meta->m_apStateInfo.GetNumItems());
    }
    return most;
}

// A refused list records error 1005 and leaves the current list as it was. Duplicates are kept as
// given, so a state listed twice gets two frames.
bool VTFrameGenerator::SetStateIDs(const VTIntArray& ids) {
    // Each entry makes a frame: a list from a settings file that repeats
    // the states a million times would insert a million frames.
    if (ids.GetNumItems() > GetMaxNumStateIDs())
        return SetError(VTO_FG_LOC("VTFrameGenerator::SetStateIDs()", __LINE__), 1005,
                        "A state list of %d entries is more than the %lld frames a run may show", ids.GetNumItems(),
                        GetMaxNumStateIDs());
    return CopyList(m_aiStateIDs, ids, "VTFrameGenerator::SetStateIDs()", __LINE__);
}

// The model list is passed to the state's part lookups in UpdateFrame and UpdatePart and to every
// load request, so it decides which models' parts appear in the frames.
bool VTFrameGenerator::SetFEMModelIDs(const VTIntArray& ids) {
    return CopyList(m_aiFEMModelIDs, ids, "VTFrameGenerator::SetFEMModelIDs()", __LINE__);
}

bool VTFrameGenerator::SetVisibleSetIDs(const VTIntArray& ids) {
    return CopyList(m_aiVisibleSetIDs, ids, "VTFrameGenerator::SetVisibleSetIDs()", __LINE__);
}

bool VTFrameGenerator::SetVectorResultIDs(const VTResultIDArray& ids) {
    return CopyList(m_vectorResultIDs, ids, "VTFrameGenerator::SetVectorResultIDs()", __LINE__);
}

bool VTFrameGenerator::SetElementResultIDs(const VTResultIDArray& ids) {
    return CopyList(m_elementResultIDs, ids, "VTFrameGenerator::SetElementResultIDs()", __LINE__);
}

bool VTFrameGenerator::SetTransformationResultIDs(const VTIntArray& ids) {
    return CopyList(m_aiTransformationResultIDs, ids, "VTFrameGenerator::SetTransformationResultIDs()", __LINE__);
}

namespace {
// Clears list and stores id only when it is non-negative, so a negative id leaves the list empty
// and still counts as success; false only when Add fails.
bool SetSingle(VTIntArray& list, int id) {
    list.Free();
    return id < 0 || list.Add(id);
}
}  // namespace

// SetStateID(-1) therefore empties the state list; FailRun and the abort path call it with the
// first state to keep a one-entry list.
bool VTFrameGenerator::SetStateID(int id) {
    return SetSingle(m_aiStateIDs, id) || SetAllocError(VTO_FG_LOC("VTFrameGenerator::SetStateID()", __LINE__));
}

bool VTFrameGenerator::SetFEMModelID(int id) {
    return SetSingle(m_aiFEMModelIDs, id) ||
           SetAllocError(VTO_FG_LOC("VTFrameGenerator::SetFEMModelID()", __LINE__));
}

bool VTFrameGenerator::SetVisibleSetID(int id) {
    return SetSingle(m_aiVisibleSetIDs, id) ||
           SetAllocError(VTO_FG_LOC("VTFrameGenerator::SetVisibleSetID()", __LINE__));
}

// A failed AddUnique is reported as an allocation error.
bool VTFrameGenerator::AddVisibleSetID(int id) {
    return m_aiVisibleSetIDs.AddUnique(id) ||
           SetAllocError(VTO_FG_LOC("VTFrameGenerator::AddVisibleSetID()", __LINE__));
}

bool VTFrameGenerator::AddVectorResultID(const VTResultID& id) {
    return m_vectorResultIDs.AddUnique(id) ||
           SetAllocError(VTO_FG_LOC("VTFrameGenerator::AddVectorResultID()", __LINE__));
}

// RemoveValue's result is returned as it is; no error is recorded when id was not in the list.
bool VTFrameGenerator::RemoveVisibleSetID(int id) { return m_aiVisibleSetIDs.RemoveValue(id); }

// Each getter copies the list and returns false when the copy did not receive every item, the same
// count check CopyList makes when setting.
bool VTFrameGenerator::GetStateIDs(VTIntArray& ids) const {
    ids = m_aiStateIDs;
    return ids.GetNumItems() == m_aiStateIDs.GetNumItems();
}

bool VTFrameGenerator::GetFEMModelIDs(VTIntArray& ids) const {
    ids = m_aiFEMModelIDs;
    return ids.GetNumItems() == m_aiFEMModelIDs.GetNumItems();
}

bool VTFrameGenerator::GetVisibleSetIDs(VTIntArray& ids) const {
    ids = m_aiVisibleSetIDs;
    return ids.GetNumItems() == m_aiVisibleSetIDs.GetNumItems();
}

bool VTFrameGenerator::GetVectorResultIDs(VTResultIDArray& ids) const {
    ids = m_vectorResultIDs;
    return ids.GetNumItems() == m_vectorResultIDs.GetNumItems();
}

bool VTFrameGenerator::GetElementResultIDs(VTResultIDArray& ids) const {
    ids = m_elementResultIDs;
    return ids.GetNumItems() == m_elementResultIDs.GetNumItems();
}

bool VTFrameGenerator::GetTransformationResultIDs(VTIntArray& ids) const {
    ids = m_aiTransformationResultIDs;
    return ids.GetNumItems() == m_aiTransformationResultIDs.GetNumItems();
}

// The single displacement result is handed out as a list, empty when it is -1, so it can go into a
// VTStateLoadRequest like the other ID lists.
void VTFrameGenerator::GetDisplacementResultIDs(VTIntArray& ids) const {
    ids.Free();
    if (m_iDisplacementResultID != -1) ids.Add(m_iDisplacementResultID);
}

// Same for the visibility result: an empty list when it is -1.
void VTFrameGenerator::GetVisibilityResultIDs(VTIntArray& ids) const {
    ids.Free();
    if (m_iVisibilityResultID != -1) ids.Add(m_iVisibilityResultID);
}

// Out-of-range counts return false without recording an error, unlike SetNumInterstateFrames; 0
// turns mode-shape animation off.
bool VTFrameGenerator::SetNumModeShapeFrames(int n) {
    if (n < 0 || n > kMaxModeShapeFrames) return false;
    m_iNumModeShapeFrames = n;
    return true;
}

// An out-of-range count records error 1005 and keeps the old value.
bool VTFrameGenerator::SetNumInterstateFrames(int n) {
    // The count comes from settings files too: 10^9 frames between each two
    // states would size the frame list by gigabytes.
    if (n < 0 || n > kMaxInterstateFrames)
        return SetError(VTO_FG_LOC("VTFrameGenerator::SetNumInterstateFrames()", __LINE__), 1005,
                        "Number of interstate frames %d is outside 0 to %d", n, kMaxInterstateFrames);
    m_iNumInterstateFrames = n;
    return true;
}

// Maps a mode to the set filter used when surfaces and visibility are built: 0 no filter, 1 keeps
// elements whose flags masked by kSetModeMask equal kSetModeMask, 2 those whose masked flags are
// 0. Any other mode leaves mask and value unchanged.
void VTFrameGenerator::SetSetMode(int mode) {
    switch (mode) {
        case 0: m_uSetFilterMask = 0, m_uSetFilterValue = 0; break;
        case 1: m_uSetFilterMask = kSetModeMask, m_uSetFilterValue = kSetModeMask; break;
        case 2: m_uSetFilterMask = kSetModeMask, m_uSetFilterValue = 0; break;
        default: break;
    }
}

// Inverse of SetSetMode: no mask bit gives 0, the bit set in the value gives 1, otherwise 2; only
// the kSetModeMask bit is looked at.
int VTFrameGenerator::GetSetMode() const {
    if (!(m_uSetFilterMask & kSetModeMask)) return 0;
    return (m_uSetFilterValue & kSetModeMask) ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Results in use

bool VTFrameGenerator::IncludeTools(bool withTools) const {
    // With withTools false, tool results count only when the database's metadata has
    // m_iPrecomputedItems other than 1; without a database or metadata they are left out.
    // GenerateDisplayModel asks with false, the legend and settings updates with true.
    if (withTools) return true;
    VTDatabase* database = GetDatabase();
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    return metaData && metaData->m_iPrecomputedItems != 1;
}

// Collects the fringe and contour IDs as asked, then, when IncludeTools allows, merges in the
// scalar IDs used by the iso-surface, iso-volume, cut-plane, cut-surface and particle-trace
// managers. Undefined IDs are removed before the count is returned.
int VTFrameGenerator::GetUsedScalarResultIDs(VTResultIDArray& ids, bool withFringe, bool withContour,
                                             bool withTools) const {
    ids.Free();
    if (withFringe) ids.AddUnique(m_fringeResultID);
    if (withContour) ids.AddUnique(m_contourResultID);
    if (m_pFrameSet && IncludeTools(withTools)) {
        VTResultIDArray used;
        if (m_pFrameSet->GetIsoSurfaceManager()) m_pFrameSet->GetIsoSurfaceManager()->GetUsedScalarResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetIsoVolumeManager()) m_pFrameSet->GetIsoVolumeManager()->GetUsedScalarResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetCutPlaneManager()) m_pFrameSet->GetCutPlaneManager()->GetUsedScalarResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetCutSurfaceManager()) m_pFrameSet->GetCutSurfaceManager()->GetUsedScalarResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetParticleTraceManager())
            m_pFrameSet->GetParticleTraceManager()->GetUsedScalarResultIDs(used, true);
        ids.Merge(used);
    }
    ids.RemoveUndefined();
    return ids.GetNumItems();
}

// Same pattern as for scalars: the generator's own vector list when withVectors is set, then the
// vector results the tool managers use.
int VTFrameGenerator::GetUsedVectorResultIDs(VTResultIDArray& ids, bool withVectors, bool withTools) const {
    ids.Free();
    if (withVectors) ids.Merge(m_vectorResultIDs);
    if (m_pFrameSet && IncludeTools(withTools)) {
        VTResultIDArray used;
        if (m_pFrameSet->GetIsoSurfaceManager()) m_pFrameSet->GetIsoSurfaceManager()->GetUsedVectorResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetIsoVolumeManager()) m_pFrameSet->GetIsoVolumeManager()->GetUsedVectorResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetCutPlaneManager()) m_pFrameSet->GetCutPlaneManager()->GetUsedVectorResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetCutSurfaceManager()) m_pFrameSet->GetCutSurfaceManager()->GetUsedVectorResultIDs(used);
        ids.Merge(used);
        if (m_pFrameSet->GetParticleTraceManager())
            m_pFrameSet->GetParticleTraceManager()->GetUsedVectorResultIDs(used);
        ids.Merge(used);
    }
    ids.RemoveUndefined();
    return ids.GetNumItems();
}

// Read from the frame set's scalar settings of the fringe result; no frame set or no settings
// means off. When on, inner surfaces are kept, shared surfaces are copied in UpdatePart, and
// contour lines are recomputed at the end of a run.
bool VTFrameGenerator::IsFringeFilterOn() const {
    if (!m_pFrameSet) return false;
    VTResultID fringe = m_fringeResultID;
    VTScalarSettings* settings = m_pFrameSet->GetScalarSettings(fringe);
    return settings && settings->GetFilter();
}

// Factor for mode-shape frame frameIndex; frame 0 or a zero frame count gives 1. The angle steps
// by pi/n per frame (pi/2n with only-positive), doubled by bounce. With n = 4 and bounce, frames
// 1, 2, 3 give cos(pi/2), cos(pi), cos(3pi/2) = 0, -1, 0. With only-positive also on, the step is
// pi/4 and angles past pi/2 fold back: 0.707, 0, 0.707.
float VTFrameGenerator::GetModeShapeFactor(int frameIndex) const {
    if (frameIndex < 1 || m_iNumModeShapeFrames < 1) return 1.0f;
    const float pi = 3.14159265358979f;
    float angle = (m_bModeShapeOnlyPositive ? pi / 2.0f : pi) / static_cast<float>(m_iNumModeShapeFrames) *
                  static_cast<float>(frameIndex);
    if (m_bModeShapeBounce) angle *= 2.0f;
    if (m_bModeShapeOnlyPositive && angle > pi / 2.0f) angle = pi - angle;
    return std::cos(angle);
}

// The mode-shape count alone decides when set; otherwise each state makes one frame plus
// m_iNumInterstateFrames between each neighbouring pair. Three states with two interstate frames
// give 3 + 2*2 = 7 frames, the states at frames 0, 3 and 6; the 64-bit result is compared with
// limits before any cast to int.
long long VTFrameGenerator::GetNumFramesToGenerate() const {
    if (m_iNumModeShapeFrames > 0) return m_iNumModeShapeFrames;
    const long long states = m_aiStateIDs.GetNumItems();
    if (m_iNumInterstateFrames > 0 && states > 0)
        return states + static_cast<long long>(m_iNumInterstateFrames) * (states - 1);
    return states;
}

// ---------------------------------------------------------------------------
// Change detection

bool VTFrameGenerator::EffectiveRemoveInnerSurfaces() const { return m_bRemoveInnerSurfaces && !IsFringeFilterOn(); }

// Gives -1 when no data set manager is reachable; compared with the snapshot to see whether set
// contents changed since the last run.
int VTFrameGenerator::DataSetChangeCount() const {
    VTDatabase* database = GetDatabase();
    VTDataSetManager* sets = database ? database->GetDataSetManager() : nullptr;
    return sets ? sets->GetChangeCount() : -1;
}

// Reads the frame set's complement-mesh attribute; false without a frame set.
bool VTFrameGenerator::ComplementMesh() const { return m_pFrameSet && m_pFrameSet->GetAttributes()->m_bComplementMesh; }

// True when anything that shapes the built surfaces differs from the last successful run: the set
// filter, the visibility result, the state list while a visibility result is in use (common
// visibility is taken over all listed states), the set list or data set contents while sets are
// listed, a change from listed sets to none, the effective inner-surface removal or the
// complement-mesh attribute.
bool VTFrameGenerator::IsRebuildNeeded() const {
    if (m_uSetFilterMask != m_uLastSetFilterMask || m_uSetFilterValue != m_uLastSetFilterValue) return true;
    if (m_iVisibilityResultID != m_iLastVisibilityResultID) return true;
    if (m_iVisibilityResultID >= 0 && m_aiStateIDs != m_aiLastStateIDs) return true;
    if (m_aiVisibleSetIDs.GetNumItems() > 0) {
        if (m_aiVisibleSetIDs != m_aiLastVisibleSetIDs || DataSetChangeCount() != m_iLastDataSetChangeCount) return true;
    } else if (m_aiLastVisibleSetIDs.GetNumItems() > 0) {
        return true;
    }
    if (EffectiveRemoveInnerSurfaces() != m_bLastRemoveInnerSurfaces) return true;
    return ComplementMesh() != m_bLastComplementMesh;
}

// ---------------------------------------------------------------------------
// Property group

bool VTFrameGenerator::GetPropertyGroup(VTPropertyGroupAPI& group) const {
    // Writes every setting into the group under its property ID, lists by pointer to the
    // generator's own arrays; the first user ID, when the group has one, carries the frame set ID
    // or -1. The set filter is stored as the mode from GetSetMode, so only its kSetModeMask bit is
    // kept.
    group.SetClassType(VT_CT_FRAME_GENERATOR_SETTINGS);
    if (group.GetNumUserIDs() > 0) group.SetUserID(0, m_pFrameSet ? m_pFrameSet->GetID() : -1);
    group.SetIntArray(VT_PI_FG_STATE_IDS, &m_aiStateIDs);
    group.SetIntArray(VT_PI_FG_FEM_MODEL_IDS, &m_aiFEMModelIDs);
    group.SetIntArray(VT_PI_FG_VISIBLE_SET_IDS, &m_aiVisibleSetIDs);
    group.SetInt(VT_PI_FG_ITEM_COLOR_SOURCE, m_iItemColorSource);
    group.SetInt(VT_PI_FG_ITEM_COLOR_SOURCE_ID, m_iItemColorSourceID);
    group.SetResultID(VT_PR_FG_FRINGE_RESULT_ID, m_fringeResultID);
    group.SetResultID(VT_PR_FG_CONTOUR_RESULT_ID, m_contourResultID);
    group.SetInt(VT_PI_FG_DISPLACEMENT_RESULT_ID, m_iDisplacementResultID);
    group.SetResultIDArray(VT_PR_FG_VECTOR_RESULT_IDS, &m_vectorResultIDs);
    group.SetResultIDArray(VT_PR_FG_ELEMENT_RESULT_IDS, &m_elementResultIDs);
    group.SetInt(VT_PI_FG_VISIBILITY_RESULT_ID, m_iVisibilityResultID);
    group.SetIntArray(VT_PI_FG_TRANSFORMATION_RESULT_IDS, &m_aiTransformationResultIDs);
    group.SetInt(VT_PI_FG_NUM_MODE_SHAPE_FRAMES, m_iNumModeShapeFrames);
    group.SetInt(VT_PI_FG_NUM_INTERSTATE_FRAMES, m_iNumInterstateFrames);
    group.SetInt(VT_PI_FG_SET_MODE, GetSetMode());
    group.SetBool(VT_PB_FG_REMOVE_INNER_SURFACES, m_bRemoveInnerSurfaces);
    group.SetBool(VT_PB_FG_SAME_NORMAL_PER_FACE, m_bSameNormalPerFace);
    group.SetBool(VT_PB_FG_MODE_SHAPE_BOUNCE, m_bModeShapeBounce);
    group.SetBool(VT_PB_FG_MODE_SHAPE_ONLY_POSITIVE, m_bModeShapeOnlyPositive);
    group.SetInt(VT_PI_FG_MODE_SHAPE_INTERPOLATE_SCL, m_iModeShapeScalarInterpolation);
    return true;
}

// Applies a group written by GetPropertyGroup. Single values are assigned as they are met, so with
// duplicate IDs the last one wins; the mode-shape count, interstate count and set mode go through
// their setters and an out-of-range value keeps the old one. Returns true whatever the setters
// report.
bool VTFrameGenerator::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    VTIntArray stateIDs, modelIDs, setIDs, transformationIDs;
    VTResultIDArray vectorIDs, elementIDs;
    // The lists' entries are counted first and room made for each list at
    // once, so that a group of millions of entries applies in time in step
    // with its size.
    int counts[6] = {0, 0, 0, 0, 0, 0};
    const int listIDs[6] = {VT_PI_FG_STATE_IDS,         VT_PI_FG_FEM_MODEL_IDS,
                            VT_PI_FG_VISIBLE_SET_IDS,   VT_PI_FG_TRANSFORMATION_RESULT_IDS,
                            VT_PR_FG_VECTOR_RESULT_IDS, VT_PR_FG_ELEMENT_RESULT_IDS};
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        for (int l = 0; value && l < 6; ++l)
            if (value->GetID() == listIDs[l]) ++counts[l];
    }
    stateIDs.Resize(counts[0]);
    modelIDs.Resize(counts[1]);
    setIDs.Resize(counts[2]);
    transformationIDs.Resize(counts[3]);
    vectorIDs.Reserve(counts[4]);
    elementIDs.Reserve(counts[5]);
    // Second pass: list entries are appended in the group's order, which becomes the list order,
    // e.g. the frame order of the states.
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PI_FG_STATE_IDS: stateIDs.Add(value->GetInt()); break;
            case VT_PI_FG_FEM_MODEL_IDS: modelIDs.Add(value->GetInt()); break;
            case VT_PI_FG_VISIBLE_SET_IDS: setIDs.Add(value->GetInt()); break;
            // Item-colour source and ID are taken as given; no range check is made here.
            case VT_PI_FG_ITEM_COLOR_SOURCE: m_iItemColorSource = value->GetInt(); break;
            case VT_PI_FG_ITEM_COLOR_SOURCE_ID: m_iItemColorSourceID = value->GetInt(); break;
            case VT_PR_FG_FRINGE_RESULT_ID: m_fringeResultID = value->GetResultID(); break;
            case VT_PR_FG_CONTOUR_RESULT_ID: m_contourResultID = value->GetResultID(); break;
            case VT_PI_FG_DISPLACEMENT_RESULT_ID: m_iDisplacementResultID = value->GetInt(); break;
            case VT_PR_FG_VECTOR_RESULT_IDS: vectorIDs.Add(value->GetResultID()); break;
            case VT_PR_FG_ELEMENT_RESULT_IDS: elementIDs.Add(value->GetResultID()); break;
            case VT_PI_FG_VISIBILITY_RESULT_ID: m_iVisibilityResultID = value->GetInt(); break;
            case VT_PI_FG_TRANSFORMATION_RESULT_IDS: transformationIDs.Add(value->GetInt()); break;
            case VT_PI_FG_NUM_MODE_SHAPE_FRAMES: SetNumModeShapeFrames(value->GetInt()); break;
            case VT_PI_FG_NUM_INTERSTATE_FRAMES: SetNumInterstateFrames(value->GetInt()); break;
            case VT_PI_FG_SET_MODE: SetSetMode(value->GetInt()); break;
            case VT_PB_FG_REMOVE_INNER_SURFACES: m_bRemoveInnerSurfaces = value->GetBool(); break;
            case VT_PB_FG_SAME_NORMAL_PER_FACE: m_bSameNormalPerFace = value->GetBool(); break;
            case VT_PB_FG_MODE_SHAPE_BOUNCE: m_bModeShapeBounce = value->GetBool(); break;
            case VT_PB_FG_MODE_SHAPE_ONLY_POSITIVE: m_bModeShapeOnlyPositive = value->GetBool(); break;
            case VT_PI_FG_MODE_SHAPE_INTERPOLATE_SCL: m_iModeShapeScalarInterpolation = value->GetInt(); break;
            default: break;
        }
    }
    // An empty list in the group leaves the current list as it is, as does
    // one that SetStateIDs refuses.
    if (stateIDs.GetNumItems() > 0) SetStateIDs(stateIDs);
    if (modelIDs.GetNumItems() > 0) SetFEMModelIDs(modelIDs);
    if (setIDs.GetNumItems() > 0) SetVisibleSetIDs(setIDs);
    if (vectorIDs.GetNumItems() > 0) SetVectorResultIDs(vectorIDs);
    if (elementIDs.GetNumItems() > 0) SetElementResultIDs(elementIDs);
    if (transformationIDs.GetNumItems() > 0) SetTransformationResultIDs(transformationIDs);
    return true;
}

// ---------------------------------------------------------------------------
// Messages

void VTFrameGenerator::DebugMessage(const char* fmt, ...) const {
    // Formats only when the handler has debug output on, so the many debug calls in part updates
    // cost one check each when it is off.
    VTInfoHandler* handler = m_pFrameSet ? m_pFrameSet->GetInfoHandler() : nullptr;
    if (!handler || !handler->IsDebugInfoEnabled()) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    VTInfoHandler::DebugInfo(handler, text);
}

void VTFrameGenerator::InfoMessage(const char* fmt, ...) const {
    // Info messages go out whenever a handler exists; without one they are dropped.
    VTInfoHandler* handler = m_pFrameSet ? m_pFrameSet->GetInfoHandler() : nullptr;
    if (!handler) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    VTInfoHandler::Info(handler, text);
}

// ---------------------------------------------------------------------------
// The steps of a run that the part update, the interstate and mode-shape
// frames and the legends complete.

bool VTFrameGenerator::UpdateFrame(VTFrame* frame, int position, VTDataState* state, bool stateChanged, bool rebuild,
                                   bool removeInner, bool* meshChanged, bool* displacementsChanged,
                                   VTProgress* progress) {
    // Writes state into frame: parts of kind 255 are lifted out, the part list is sized to the
    // state's global part count, every part is updated, and the lifted parts are added back. On
    // failure the kept parts are restored and the frame's state is cleared, so the frame never
    // refers to a state it does not show; the output flags stay false.
    static const char* const function = "VTFrameGenerator::UpdateFrame()";
    if (meshChanged) *meshChanged = false;
    if (displacementsChanged) *displacementsChanged = false;
    if (!frame) return false;
    VTTraceTimer timer("UpdateFrame");
    // A null state gives 0 parts, so the frame is left with no generator parts.
    const int n = state ? state->GetNumParts(&m_aiFEMModelIDs) : 0;
    // Progress is set about every hundredth part: 250 parts give a step of 2, fewer than 200 a
    // step of 1.
    const int step = n / 100 > 1 ? n / 100 : 1;

    // Parts that the generator does not own wait aside.
    VTOArray<VTPart*> kept;
    for (int i = 0; i < frame->GetNumParts(); ++i) {
        VTPart* part = frame->GetPart(i);
        if (part && part->GetKind() == 255) {
            // Each kind 255 part is added to kept before it is detached, so restoreKept can put it
            // back on every exit.
            if (kept.Add(part) < 0) {
                frame->SetState(nullptr);
                return SetAllocError(VTO_FG_LOC(function, __LINE__));
            }
            frame->DetachPart(i);
        }
    }
    // A kept part that AddPart refuses is deleted here.
    auto restoreKept = [&]() {
        for (int i = 0; i < kept.GetNumItems(); ++i)
            if (frame->AddPart(kept[i]) < 0) delete kept[i];
        kept.SetSize(0);
    };
    // Sizes the frame's part list to n, the same call EnsureAllFramesHaveSameNumParts uses to pad
    // frames with empty parts.
    if (!frame->RemovePartsFrom(n)) {
        restoreKept();
        frame->SetState(nullptr);
        return SetAllocError(VTO_FG_LOC(function, __LINE__));
    }

    // Crease angle for normals is the frame set's normal edge threshold; 1.0471976 is the fallback
    // used throughout this file when there is no frame set.
    const float crease = m_pFrameSet ? m_pFrameSet->GetAttributes()->GetNormalEdgeThreshold() : 1.0471976f;
    bool anyRebuilt = false;
    bool mesh = false;
    bool moved = false;
    for (int j = 0; j < n; ++j) {
        if (j % step == 0) VTProgressSetStep(progress, j, n);
        bool partRebuilt = false;
        // A failing part stops the frame at once; parts already updated keep their new contents.
        if (!UpdatePart(frame, state, position, j, rebuild, removeInner, stateChanged, crease, &partRebuilt, &mesh,
                        &moved)) {
            restoreKept();
            frame->SetState(nullptr);
            return false;
        }
        // Any part whose surface or counters changed, like a state change, clears the tool results
        // below.
        anyRebuilt = anyRebuilt || partRebuilt;
    }
    timer.PrintLapMs("part loop", true);

    // With a displacement result, each model's displacement range is computed over its geometry
    // once all parts are updated.
    if (m_iDisplacementResultID != -1 && state) {
        for (int m = 0; m < state->GetNumModels(); ++m) {
            VTDataFEMModel* model = state->GetModel(m);
            VTDataDisplacements* displacements = model ? model->GetDisplacements(m_iDisplacementResultID) : nullptr;
            if (!displacements || !model->GetGeometry()) continue;
            displacements->ComputeRange(*model->GetGeometry(), false);
            DebugMessage("Computing displaced min/max.");
        }
    }
    // Kept parts come back only after the part loop, so UpdatePart works on indexes 0 to n-1
    // without them.
    restoreKept();
    frame->InvalidateBoundingBox();
    // Cut planes, cut surfaces, iso-surfaces, iso-volumes and particle traces depend on the
    // surfaces and state, so they are dropped when either changed.
    if (anyRebuilt || stateChanged) {
        frame->ClearCutPlanes();
        frame->ClearCutSurfaces();
        frame->ClearIsoSurfaces();
        frame->ClearIsoVolumes();
        frame->ClearParticleTraces();
    }
    // The state is attached last; kind 0 marks a frame built from a state, against 1 for
    // interstate and 2 for mode-shape clones.
    frame->SetState(state);
    frame->SetFrameKind(0);
    timer.PrintElapsedMs("Total");
    if (meshChanged) *meshChanged = mesh;
    if (displacementsChanged) *displacementsChanged = moved;
    return true;
}

// Returns the first part in an earlier state frame with the same geometry ID and part ID as ref,
// or null. Only positions before position are searched, so the first state always builds its own
// parts.
VTPart* VTFrameGenerator::FindSharedPart(const VTItemRef& ref, int position) const {
    if (!m_pFrameSet) return nullptr;
    // Frames of earlier states: state position i sits at frame i, or at
    // i (n + 1) with n interstate frames between states.
    const int stride = m_iNumInterstateFrames > 0 ? m_iNumInterstateFrames + 1 : 1;
    // With 2 interstate frames, position 2 searches frames 0 and 3.
    for (int i = 0; i < position; ++i) {
        const long long index = static_cast<long long>(i) * stride;
        // Frame indexes past the frame count are skipped rather than read.
        VTFrame* frame = index < m_pFrameSet->GetNumFrames() ? m_pFrameSet->GetFrame(static_cast<int>(index)) : nullptr;
        if (!frame) continue;
        for (int k = 0; k < frame->GetNumParts(); ++k) {
            VTPart* part = frame->GetPart(k);
            if (part && part->GetPartRef().geometryID == ref.geometryID && part->GetPartRef().partID == ref.partID)
                return part;
        }
    }
    return nullptr;
}

// Builds one flag byte per element with the value 4 (kSetModeMask) set on the elements at the
// indices the data set manager returns for ref and the listed sets. False without elements,
// without a manager or when the indices cannot be read; the caller then builds the surface without
// set flags.
bool VTFrameGenerator::GetVisibleSetElementFlags(VTUbyteArray& flags, const VTItemRef& ref,
                                                 const VTDataFEMElements* elements) {
    const int numElements = elements ? elements->GetNumElements() : 0;
    VTDatabase* database = GetDatabase();
    VTDataSetManager* sets = database ? database->GetDataSetManager() : nullptr;
    if (numElements < 1 || !sets) return false;
    VTIntArray indices;
    if (!sets->GetElementIndices(ref, m_aiVisibleSetIDs, indices)) return false;
    if (!flags.Alloc(numElements, -1, true) || flags.GetNumItems() != numElements)
        return SetAllocError(VTO_FG_LOC("VTFrameGenerator::GetVisibleSetElementFlags()", __LINE__));
    // All flags start at 0, so elements not returned fail the mode 1 filter; indices outside 0 to
    // numElements-1 are ignored.
    std::memset(flags.GetData(), 0, static_cast<size_t>(numElements));
    for (int i = 0; i < indices.GetNumItems(); ++i)
        if (indices[i] >= 0 && indices[i] < numElements) flags[indices[i]] |= 4;
    return true;
}

// Brings the part at partIndex in line with the state's global part: reuses or creates the VTPart,
// picks its nodes and surface, recomputes normals when needed, then updates LODs and results and
// stores the data's change counters. The surface comes, in this order, from an earlier state's
// part of the same geometry, the data's own face set, the current surface when nothing changed,
// the elements, or is none.
bool VTFrameGenerator::UpdatePart(VTFrame* frame, VTDataState* state, int position, int partIndex, bool rebuild,
                                  bool removeInner, bool stateChanged, float creaseAngle, bool* partRebuilt,
                                  bool* meshChanged, bool* displacementsChanged) {
    static const char* const function = "VTFrameGenerator::UpdatePart()";
    if (partRebuilt) *partRebuilt = false;
    // The data part may be null; the ref is still filled from the state so the part keeps its
    // place and identity.
    VTDataFEMPart* data = state->GetPartOfGlobalPart(partIndex, &m_aiFEMModelIDs);
    VTItemRef ref;
    state->GetPartRefOfGlobalPart(&ref, partIndex, &m_aiFEMModelIDs);
    ref.stateID = state->GetID();
    if (data) {
        ref.geometryID = data->GetGeometryID();
        ref.partID = data->GetID();
    }

    // A kind 255 part at this index is left alone.
    VTPart* part = frame->GetPart(partIndex);
    if (part && part->GetKind() == 255) return true;
    bool elementsChanged = true;
    bool nodesChanged = true;
    if (part) {
        // Counter slots 0, 1 and 2 hold the node, element and face set change counts stored after
        // the last update; a mismatch, a missing data part or another data part marks nodes and
        // elements as changed.
        elementsChanged = !data || part->GetDataChangeCount(1) != data->GetElementChangeCount();
        nodesChanged = !data || part->GetDataChangeCount(0) != data->GetNodeChangeCount();
        if (part->GetFEMPart() != data) elementsChanged = nodesChanged = true;
        // A part with another part ID or model ID is not reused; the new one replaces it through
        // SetPart.
        if (part->GetPartRef().partID != ref.partID || part->GetPartRef().modelID != ref.modelID) part = nullptr;
    }
    if (!part) {
        // With a frame set the part is made by CreatePart, otherwise by VTNew; a new part counts
        // as fully changed.
        part = m_pFrameSet ? m_pFrameSet->CreatePart() : VTNew<VTPart>(VTubyte(0));
        if (!part) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        frame->SetPart(partIndex, part);
        part->SetFrame(frame);
        part->SetIndex(partIndex);
        part->SetPartRef(ref);
        DebugMessage("Part %4d: Created", ref.partID);
        elementsChanged = nodesChanged = true;
    }
    // With no data part the part only takes the current ref and counts as updated.
    if (!data) {
        part->SetPartRef(ref);
        return true;
    }
    // Set here and again in UpdatePartResults, combined there with transformation results when
    // some are listed.
    part->SetTransformationMatrix(data->GetMatrix());

    // Nodes: shared with an earlier state of the same geometry, or on the
    // data nodes.
    VTPart* shared = FindSharedPart(ref, position);
    // If the search returns this very part it is not used as a source.
    if (shared == part) shared = nullptr;
    if (shared) {
        // Nodes are taken from the earlier part; for a shared part, highlights and normals are
        // left as they are below.
        part->SetNodes(shared->GetDisplayNodes());
        DebugMessage("Copying nodes from part ID: %d", shared->GetPartRef().partID);
    } else if (data->GetNodes()) {
        if (!part->GetDisplayNodes()) {
            VTDisplayNodes* nodes = VTNew<VTDisplayNodes>();
            if (!nodes) return SetAllocError(VTO_FG_LOC(function, __LINE__));
            part->SetNodes(nodes);
            DebugMessage("Creating new nodes.");
        }
        data->GetNodes()->GetBoundingBox(nullptr);
        part->GetDisplayNodes()->SetNodes(data->GetNodes());
    } else {
        part->SetNodes(nullptr);
    }

    // Surface.
    bool built = false;
    if (shared) {
        // With the fringe filter on, the shared surface is copied into a new one for this part
        // instead of being shared.
        if (IsFringeFilterOn() && shared->GetPartIFS()) {
            VTPartIFS* surface = VTNew<VTPartIFS>();
            if (!surface || !surface->Copy(*shared->GetPartIFS(), true)) {
                delete surface;
                return SetAllocError(VTO_FG_LOC(function, __LINE__));
            }
            part->SetPartIFS(surface);
            DebugMessage("New PartIFS, reuse IFS from part ID: %d", shared->GetPartRef().partID);
        } else {
            part->SetPartIFS(shared->GetPartIFS());
            DebugMessage("Reusing PartIFS from part ID: %d", shared->GetPartRef().partID);
        }
    } else if (data->GetFaceSet()) {
        VTPartIFS* faceSet = data->GetFaceSet();
        // Clearing the part's surface makes the next inequality true, which is the only route to
        // the recomputation for a face set already in use.
        if (faceSet == part->GetPartIFS() &&
            (rebuild || part->GetDataChangeCount(2) != data->GetFaceSetChangeCount())) {
            // Refilled in place: fresh size code, edge types and flags.
            part->SetPartIFS(nullptr);
        }
        if (faceSet != part->GetPartIFS()) {
            faceSet->ComputePolygonSizeCode();
            faceSet->SetChanged(true);
            faceSet->SetUserData(false);
        }
        part->SetPartIFS(faceSet);
        DebugMessage("Using Data-model IFS");
    } else if (!elementsChanged && !rebuild) {
        // The current surface stays.
    } else if (data->GetElements() && data->GetNumElements() > 0) {
        VTDataFEMElements* elements = data->GetElements();
        const int numElements = elements->GetNumElements();
        VTUbyteArray visibility;
        const VTubyte* visible = nullptr;
        // Visibility common to all listed states is requested for the part; a failed query fails
        // the part with error 1007.
        if (m_iVisibilityResultID != -1) {
            VTDatabase* database = GetDatabase();
            if (!database || !database->GetCommonVisibility(m_iVisibilityResultID, &m_aiStateIDs, ref.geometryID,
                                                            data->GetIndexInGeometry(), visibility)) {
                return SetError(VTO_FG_LOC(function, __LINE__), 1007, "%s",
                                "Error getting element visibility information.");
            }
            // No listed state has flags for the part: every element counts.
            if (visibility.GetNumItems() == numElements) visible = visibility.GetData();
            DebugMessage("Getting element visibility from database.");
        }
        VTUbyteArray setFlags;
        const VTubyte* flags = nullptr;
        bool emptySurface = false;
        // Set flags are used only when sets are listed and the flags could be built.
        if (m_aiVisibleSetIDs.GetNumItems() > 0 && GetVisibleSetElementFlags(setFlags, ref, elements))
            flags = setFlags.GetData();
        // Mode 1 without set flags builds an empty surface: no element can carry the set bit, so
        // nothing would pass.
        if (!flags && m_uSetFilterMask == 4 && m_uSetFilterValue == 4) emptySurface = true;

        VTPartIFS* surface = VTNew<VTPartIFS>();
        if (!surface) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        // The local AddRef holds the surface until the Release below, whether or not it reaches
        // the part.
        VTRefCountClass::AddRef(surface);
        // The filter mask and value go to CreateIFS only together with flags; without flags both
        // are 0.
        bool ok = emptySurface || elements->CreateIFS(surface, flags, flags ? m_uSetFilterMask : 0,
                                                       flags ? m_uSetFilterValue : 0, visible, removeInner, false);
        if (ok) {
            surface->ComputePolygonSizeCode();
            surface->SetChanged(true);
        }
        // Complement mesh: with the set bit in the mask and the frame set's attribute on, a second
        // surface is built from the same elements with the set bit of the filter value flipped, so
        // mode 1 (value 4) uses 0 and mode 2 (value 0) uses 4. It gets its own display nodes over
        // the data nodes and its own normals.
        if (ok && (m_uSetFilterMask & 4) && ComplementMesh()) {
            VTPartIFS* second = VTNew<VTPartIFS>();
            VTDisplayNodes* secondNodes = VTNew<VTDisplayNodes>();
            ok = second && secondNodes;
            if (ok) {
                VTRefCountClass::AddRef(second);
                VTRefCountClass::AddRef(secondNodes);
                secondNodes->SetNodes(data->GetNodes());
                ok = elements->CreateIFS(second, flags, flags ? m_uSetFilterMask : 0,
                                         VTubyte((flags ? m_uSetFilterValue : 0) ^ 4), visible, removeInner, false);
                if (ok) {
                    second->ComputePolygonSizeCode();
                    second->SetChanged(true);
                    second->ComputeNormals(secondNodes, m_bSameNormalPerFace, elements, creaseAngle);
                    part->SetSecondSurface(second);
                    part->SetSecondSurfaceNodes(secondNodes);
                    DebugMessage("Complement mesh generated.");
                }
                VTRefCountClass::Release(second);
                VTRefCountClass::Release(secondNodes);
            } else {
                delete second;
                delete secondNodes;
            }
        } else {
            // Without a complement mesh, or when the main surface failed, any earlier second
            // surface and its nodes are removed.
            part->SetSecondSurface(nullptr);
            part->SetSecondSurfaceNodes(nullptr);
        }
        if (ok) {
            part->SetPartIFS(surface);
            DebugMessage("Part %4d: New IFS generated. #elt: %6d, #polys: %6d", ref.partID, numElements,
                         surface->GetNumPolygons());
        }
        VTRefCountClass::Release(surface);
        // The surface is released before the error is reported; on failure the part keeps its
        // previous surface.
        if (!ok) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        built = true;
    } else {
        // A data part without elements gets no surface.
        part->SetPartIFS(nullptr);
        DebugMessage("Data part had no elements.");
    }
    (void)built;

    // Highlights refer to the old mesh, so they are cleared when elements changed or on rebuild,
    // and the run is told the mesh changed; shared parts skip this.
    if ((elementsChanged || rebuild) && !shared) {
        part->ClearHighlight();
        if (meshChanged) *meshChanged = true;
    }
    // Normals are computed for the part's own surface over its display nodes when nodes, elements
    // or the rebuild flag call for it; a shared surface keeps its first part's normals.
    if (part->GetPartIFS() && part->GetDisplayNodes() && !shared && (nodesChanged || elementsChanged || rebuild)) {
        part->GetPartIFS()->ComputeNormals(part->GetDisplayNodes(), m_bSameNormalPerFace, data->GetElements(),
                                           creaseAngle);
        part->GetPartIFS()->SetChanged(true);
        part->GetPartIFS()->SetUserData(false);
    }

    // Data part, ref, frame and index are set again since the part may have been reused from
    // another state.
    part->SetDataPart(data);
    part->SetPartRef(ref);
    part->SetFrame(frame);
    part->SetIndex(partIndex);
    // LOD and result updates come after the base surface; a failure in either returns false with
    // the error already recorded.
    if (!UpdateLODParts(part, creaseAngle)) return false;
    bool moved = false;
    // Results are forced when the mesh, nodes, state or rebuild flag changed, so result objects
    // point at this state's data.
    if (!UpdatePartResults(part, state, elementsChanged || nodesChanged || stateChanged || rebuild, &moved))
        return false;
    if (moved && displacementsChanged) *displacementsChanged = true;
    part->ComputeBoundingBoxes(true, true, true);

    // partRebuilt is taken from the counters before they are overwritten; storing them last means
    // the next call sees no change unless the data changes again.
    const bool countersDiffer = part->GetDataChangeCount(0) != data->GetNodeChangeCount() ||
                                part->GetDataChangeCount(1) != data->GetElementChangeCount() ||
                                part->GetDataChangeCount(2) != data->GetFaceSetChangeCount();
    if (partRebuilt) *partRebuilt = countersDiffer || nodesChanged || elementsChanged;
    part->SetDataChangeCount(0, data->GetNodeChangeCount());
    part->SetDataChangeCount(1, data->GetElementChangeCount());
    part->SetDataChangeCount(2, data->GetFaceSetChangeCount());
    return true;
}

// Mirrors the data part's LOD levels: none deletes the part's LODs; if every level already has a
// LOD with the same face set and node array, nothing is done; otherwise all LODs are rebuilt, one
// per non-null level, each with its own display nodes and normals on the level's face set. Null
// levels are skipped, so the part can end with fewer LODs than levels, and the next comparison
// then rebuilds again.
bool VTFrameGenerator::UpdateLODParts(VTPart* part, float creaseAngle) {
    const VTDataFEMPart* data = part ? part->GetFEMPart() : nullptr;
    if (!data) return true;
    const int n = data->GetNumLODParts();
    if (n == 0) {
        part->DeleteLODs();
        return true;
    }
    bool same = part->GetNumLODs() == n;
    for (int k = 0; same && k < n; ++k) {
        const VTDataFEMPart* level = data->GetLODPart(k);
        const VTPartLOD* lod = part->GetLOD(k);
        same = level && lod && lod->GetSurface() == level->GetFaceSet() && lod->GetDisplayNodes() &&
               lod->GetDisplayNodes()->GetNodes() == level->GetNodes();
    }
    if (same) return true;
    part->DeleteLODs();
    for (int k = 0; k < n; ++k) {
        VTDataFEMPart* level = data->GetLODPart(k);
        if (!level) continue;
        VTPartLOD* lod = VTNew<VTPartLOD>();
        VTDisplayNodes* nodes = VTNew<VTDisplayNodes>();
        if (!lod || !nodes) {
            delete lod;
            delete nodes;
            return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdateLODParts()", __LINE__));
        }
        nodes->SetNodes(level->GetNodes());
        if (level->GetFaceSet()) level->GetFaceSet()->ComputeNormals(nodes, m_bSameNormalPerFace, nullptr, creaseAngle);
        lod->SetDisplayNodes(nodes);
        lod->SetSurface(level->GetFaceSet());
        lod->SetSwitchDistance(level->GetSwitchDistance());
        // A LOD that AddLOD refuses is deleted here; LODs already added stay on the part.
        if (!part->AddLOD(lod)) {
            delete lod;
            return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdateLODParts()", __LINE__));
        }
    }
    DebugMessage("Part %4d: %d LOD Parts updated.", part->GetPartRef().partID, part->GetNumLODs());
    return true;
}

// Syncs the part's result objects with the settings for this state: fringe, contour, vectors,
// displacements, element results, transformation and polygon visibility. Objects whose result ID
// still matches are kept unless force is set. A missing fringe, contour or displacement is
// removed; vector and element results are removed only when no longer listed.
bool VTFrameGenerator::UpdatePartResults(VTPart* part, VTDataState* state, bool force, bool* displacementsChanged) {
    static const char* const function = "VTFrameGenerator::UpdatePartResults()";
    if (displacementsChanged) *displacementsChanged = false;
    const VTItemRef& ref = part->GetPartRef();
    const int id = ref.partID;

    // Fringe and contours.
    VTDataPartScalarResult* fringe =
        m_fringeResultID.resultID != -1 ? state->GetPartScalarResult(ref, m_fringeResultID) : nullptr;
    if (fringe) {
        VTPartScalarResult* own = part->GetPartScalarResult();
        // Replaced when there is none, when it holds another result ID or on force; the new object
        // points at this state's data.
        if (!own || !(own->GetResultID() == m_fringeResultID) || force) {
            VTPartScalarResult* result = VTNew<VTPartScalarResult>();
            if (!result) return SetAllocError(VTO_FG_LOC(function, __LINE__));
            result->SetResultID(m_fringeResultID);
            result->SetDataResult(fringe);
            part->SetPartScalarResult(result);
            DebugMessage("Part %4d: VTPartScalarResult created.", id);
        }
    } else {
        part->SetPartScalarResult(nullptr);
    }
    VTDataPartScalarResult* contour =
        m_contourResultID.resultID != -1 ? state->GetPartScalarResult(ref, m_contourResultID) : nullptr;
    if (contour) {
        VTPartContourLines* own = part->GetPartContourLines();
        if (!own || !(own->GetResultID() == m_contourResultID) || force) {
            VTPartContourLines* lines = VTNew<VTPartContourLines>();
            if (!lines) return SetAllocError(VTO_FG_LOC(function, __LINE__));
            lines->SetResultID(m_contourResultID);
            lines->SetDataResult(contour);
            part->SetPartContourLines(lines);
            DebugMessage("Part %4d: VTPartContourLines created.", id);
        }
    } else {
        part->SetPartContourLines(nullptr);
    }

    // Vectors.
    for (int i = 0; i < m_vectorResultIDs.GetNumItems(); ++i) {
        const VTResultID vid = m_vectorResultIDs.Get(i);
        VTDataPartVectorResult* vdata = state->GetPartVectorResult(ref, vid);
        if (!vdata) continue;
        const int index = part->GetVectorResultIndex(vid);
        if (index >= 0 && !force) continue;
        VTPartVectorResult* result = VTNew<VTPartVectorResult>();
        if (!result) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        result->SetResultID(vid);
        result->SetDataResult(vdata);
        if (index >= 0) {
            part->SetVectorResult(index, result);
        } else if (part->AddVectorResult(result) < 0) {
            delete result;
            return SetAllocError(VTO_FG_LOC(function, __LINE__));
        }
        DebugMessage("Part %4d: VTPartVectorResult created. ID: %d", id, vid.resultID);
    }
    // Walks from the end so RemoveVectorResult does not shift entries still to be checked; null
    // entries and those not listed are removed.
    for (int i = part->GetNumVectorResults() - 1; i >= 0; --i) {
        const VTPartVectorResult* result = part->GetVectorResult(i);
        bool listed = false;
        for (int k = 0; result && k < m_vectorResultIDs.GetNumItems() && !listed; ++k)
            listed = m_vectorResultIDs.Get(k) == result->GetResultID();
        if (listed) continue;
        DebugMessage("Part %4d: VTPartVectorResult deleted. ID: %d", id, result ? result->GetResultID().resultID : -1);
        part->RemoveVectorResult(i);
    }

    // Displacements.
    VTDataPartDisplacements* ddata =
        m_iDisplacementResultID != -1 ? state->GetPartDisplacements(ref, m_iDisplacementResultID) : nullptr;
    // No displacement data, or data without nodes: the part's displacements are dropped, and
    // displacementsChanged reports whether it had any.
    if (!ddata || !ddata->GetNodes()) {
        if (displacementsChanged) *displacementsChanged = part->GetPartDisplacements() != nullptr;
        part->SetPartDisplacements(nullptr);
    } else {
        VTPartDisplacements* own = part->GetPartDisplacements();
        if (!own) {
            own = VTNew<VTPartDisplacements>();
            if (!own) return SetAllocError(VTO_FG_LOC(function, __LINE__));
            part->SetPartDisplacements(own);
        }
        own->SetDataDisplacements(ddata);
        own->SetDisplacementID(m_iDisplacementResultID);
        if (!own->GetDisplayNodes()) {
            VTDisplayNodes* nodes = VTNew<VTDisplayNodes>();
            if (!nodes) return SetAllocError(VTO_FG_LOC(function, __LINE__));
            own->SetDisplayNodes(nodes);
        }
        VTDisplayNodes* nodes = own->GetDisplayNodes();
        // Displaced nodes are refreshed when they point at other data or on force; normals are
        // recomputed over them and the displacement range is taken against the part's undeformed
        // nodes.
        if (nodes->GetNodes() != ddata->GetNodes() || force) {
            nodes->SetNodes(ddata->GetNodes());
            ddata->GetNodes()->GetBoundingBox(nullptr);
            if (part->GetPartIFS() && part->GetFEMPart())
                part->GetPartIFS()->ComputeNormals(nodes, m_bSameNormalPerFace, part->GetFEMPart()->GetElements(),
                                                   m_pFrameSet ? m_pFrameSet->GetAttributes()->GetNormalEdgeThreshold()
                                                               : 1.0471976f);
            ddata->ComputeRange(part->GetDisplayNodes() ? part->GetDisplayNodes()->GetNodes() : nullptr);
            if (displacementsChanged) *displacementsChanged = true;
            DebugMessage("Part %4d: Displacements updated.", id);
        }
        part->ComputeBoundingBoxes(true, true, true);
    }

    // Element results.
    for (int i = 0; i < m_elementResultIDs.GetNumItems(); ++i) {
        const VTResultID eid = m_elementResultIDs.Get(i);
        VTDataPartElementResult* edata = state->GetPartElementResult(ref, eid);
        if (!edata || part->GetElementResultIndex(eid) >= 0) continue;
        VTPartElementResult* result = VTNew<VTPartElementResult>();
        if (!result) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        result->SetResultID(eid);
        result->SetScaleFactor(edata->GetSize());
        result->SetDataResult(edata);
        if (part->AddElementResult(result) < 0) {
            delete result;
            return SetAllocError(VTO_FG_LOC(function, __LINE__));
        }
        DebugMessage("Part %4d: VTPartElementResult created. ID: %d", id, eid.resultID);
    }
    for (int i = part->GetNumElementResults() - 1; i >= 0; --i) {
        const VTPartElementResult* result = part->GetElementResult(i);
        bool listed = false;
        for (int k = 0; result && k < m_elementResultIDs.GetNumItems() && !listed; ++k)
            listed = m_elementResultIDs.Get(k) == result->GetResultID();
        if (listed) continue;
        DebugMessage("Part %4d: VTPartElementResult deleted. ID: %d", id, result ? result->GetResultID().resultID : -1);
        part->RemoveElementResult(i);
    }

    // Transformation.
    const VTDataFEMPart* data = part->GetFEMPart();
    // With no transformation results, the data's matrix or none. Otherwise the data matrix is the
    // start and each listed transformation the state has is applied with *= in list order, so IDs
    // [5, 7] give M *= T5 then *= T7; missing ones are skipped.
    if (m_aiTransformationResultIDs.GetNumItems() == 0) {
        part->SetTransformationMatrix(data ? data->GetMatrix() : nullptr);
    } else {
        VTMatrix4 matrix;
        if (data && data->GetMatrix()) matrix = *data->GetMatrix();
        for (int i = 0; i < m_aiTransformationResultIDs.GetNumItems(); ++i) {
            const VTMatrix4* step = state->GetPartTransformation(ref, m_aiTransformationResultIDs[i]);
            if (step) matrix *= *step;
        }
        part->SetTransformationMatrix(&matrix);
    }

    // Visibility.
    const VTDataPartVisibilityResult* visibility =
        m_iVisibilityResultID != -1 ? state->GetPartVisibilityResult(ref, m_iVisibilityResultID) : nullptr;
    // Used only for a surface that maps polygons to elements. A polygon is hidden when its
    // element's bit 0 is clear; a visible polygon is also hidden when the neighbour across its
    // face is visible and passes the set filter, making it an inner face between two shown
    // elements. Polygons with face 255 keep their flags.
    VTPartIFS* surface = part->GetPartIFS();
    if (visibility && surface && surface->GetPolygonElementArray()) {
        const VTUbyteArray& flags = *visibility->GetVisibilityArray();
        const int numFlags = flags.GetNumItems();
        const VTDataFEMElements* elements = data ? data->GetElements() : nullptr;
        const VTubyte* setFlags = surface->GetElementFlags();
        const int numSetFlags = surface->GetNumElementFlags();
        bool anyHidden = false;
        for (int p = 0; p < surface->GetNumPolygons(); ++p) {
            const int element = surface->GetPolygonElement(p);
            // An element outside the visibility array leaves the polygon flag as it was; the
            // summary gets the hidden state found so far.
            if (element < 0 || element >= numFlags) {
                part->SetFlagSummaryBits(VTPart::FLAG_INVISIBLE, anyHidden);
                continue;
            }
            bool hidden = (flags[element] & 1) == 0;
            const VTubyte face = surface->GetPolygonElementFace(p);
            if (face == 255) continue;
            int neighbour = -1;
            if (!hidden && elements && elements->GetNeighbour(element, face, &neighbour) && neighbour >= 0 &&
                neighbour < numFlags && (flags[neighbour] & 1)) {
                // A surface without set flags, or a neighbour past them, counts as passing.
                const bool passes = !setFlags || neighbour >= numSetFlags ||
                                    (setFlags[neighbour] & m_uSetFilterMask) == m_uSetFilterValue;
                if (passes) hidden = true;
            }
            part->SetPolygonFlagBits(p, VTPart::FLAG_INVISIBLE, hidden);
            anyHidden = anyHidden || hidden;
            part->SetFlagSummaryBits(VTPart::FLAG_INVISIBLE, anyHidden);
        }
        DebugMessage("Part %4d: Visibility result updated.", id);
    }
    return true;
}

// Finds the largest part count over all frames and, if any two frames differ, grows every smaller
// frame to it. Frames with 3, 5 and 5 parts: the first grows to 5. Null frames are ignored.
bool VTFrameGenerator::EnsureAllFramesHaveSameNumParts() {
    if (!m_pFrameSet) return true;
    const int numFrames = m_pFrameSet->GetNumFrames();
    int most = -1;
    bool equal = true;
    for (int i = 0; i < numFrames; ++i) {
        VTFrame* frame = m_pFrameSet->GetFrame(i);
        if (!frame) continue;
        if (most >= 0 && frame->GetNumParts() != most) equal = false;
        if (frame->GetNumParts() > most) most = frame->GetNumParts();
    }
    if (most < 0 || equal) return true;
    DebugMessage("Warning: Different number of parts found in the FrameSet's frames. Adding empty parts");
    for (int i = 0; i < numFrames; ++i) {
        VTFrame* frame = m_pFrameSet->GetFrame(i);
        if (frame && frame->GetNumParts() < most && !frame->RemovePartsFrom(most))
            return SetAllocError(VTO_FG_LOC("VTFrameGenerator::EnsureAllFramesHaveSameNumParts()", __LINE__));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Legends, item colours and result settings

VTString VTFrameGenerator::GetResultUsePrefix(const VTResultID& id) const {
    // Short label for how id is used, checked in a fixed order: fringe, contour, then cut planes,
    // cut surfaces, iso-surfaces, iso-volumes and particle traces, each tool's uses checked over
    // all its items before the next use. The first match names the legend; no use gives an empty
    // label.
    if (m_fringeResultID == id) return "Frin";
    if (m_contourResultID == id) return "Cont";
    if (!m_pFrameSet) return "";
    if (const VTCutPlaneManager* m = m_pFrameSet->GetCutPlaneManager()) {
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetMapScalarResultID() == id) return "Cut";
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetContourLinesResultID() == id) return "Cut Cont";
    }
    if (const VTCutSurfaceManager* m = m_pFrameSet->GetCutSurfaceManager()) {
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetMapScalarResultID() == id) return "CSu";
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetContourLinesResultID() == id) return "CSu Cont";
    }
    if (const VTIsoSurfaceManager* m = m_pFrameSet->GetIsoSurfaceManager()) {
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetIsoScalarResultID() == id) return "Iso";
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetMapScalarResultID() == id) return "Iso Map";
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetContourLinesResultID() == id) return "Iso Cont";
    }
    if (const VTIsoVolumeManager* m = m_pFrameSet->GetIsoVolumeManager()) {
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetIsoScalarResultID() == id) return "IsoVol";
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetMapScalarResultID() == id) return "IsoVol Map";
    }
    if (const VTParticleTraceManager* m = m_pFrameSet->GetParticleTraceManager()) {
        for (int i = 0; i < m->GetNumItems(); ++i)
            if (m->GetSettings(i) && m->GetSettings(i)->GetMapScalarResultID() == id) return "Particle";
    }
    return "";
}

// Gives each used scalar result, tools included, a result legend: a missing one is created, one
// marked for update recomputed, and auto-described ones named from the use label, result ID and
// metadata name, e.g. Frin [7] with the name on a second line. Legends of unused results free
// their colour tables. Then, unless item colours are off, the item-colour legend is made or
// refreshed.
bool VTFrameGenerator::UpdateScalarAndItemColorLegends() {
    const char* function = "VTFrameGenerator::UpdateScalarAndItemColorLegends()";
    VTDatabase* database = GetDatabase();
    if (!database || !m_pFrameSet) return false;
    VTColorLegendHandler* handler = m_pFrameSet->GetColorLegendHandler();
    if (!handler) return SetAllocError(VTO_FG_LOC(function, __LINE__));
    VTResultIDArray used;
    GetUsedScalarResultIDs(used, true, true, true);
    VTDatabaseMetaData* metaData = database->GetMetaData();

    for (int i = 0; i < used.GetNumItems(); ++i) {
        const VTResultID r = used.Get(i);
        VTColorLegend* legend = handler->GetLegend(VTColorLegend::KIND_RESULT, r);
        // A new legend is reported to the frame set only after the handler accepts it; a refused
        // one is deleted.
        if (!legend) {
            legend = m_pFrameSet->CreateColorLegend();
            if (!legend) return SetAllocError(VTO_FG_LOC(function, __LINE__));
            legend->SetKind(VTColorLegend::KIND_RESULT);
            legend->SetResultID(r);
            if (handler->AddLegend(legend) < 0) {
                delete legend;
                return SetAllocError(VTO_FG_LOC(function, __LINE__));
            }
            m_pFrameSet->OnColorLegendCreated(legend);
        } else if (legend->IsMarkedForUpdate()) {
            legend->Recompute();
        }
        if (legend->GetAutoDescription()) {
            VTString text = VTStringFormat("%s [%i]", GetResultUsePrefix(r).GetStr(), r.resultID);
            const VTDataResultInfo* info = metaData ? metaData->m_apScalarInfo.FindByID(r.resultID) : nullptr;
            if (info && !info->m_sName.IsBlank()) text += VTStringFormat("\n%s", info->m_sName.GetStr());
            legend->SetName(text);
        }
    }

    // Legends of results no longer in use keep their settings for later use.
    for (int i = 0; i < handler->GetNumLegends(); ++i) {
        VTColorLegend* legend = handler->GetLegendAt(i);
        if (legend && legend->GetLegendKind() == VTColorLegend::KIND_RESULT && used.Find(legend->GetResultID()) < 0)
            legend->FreeColorTables();
    }

    // Source 2 means no item colours; the result legends alone are done.
    if (m_iItemColorSource == 2) return true;
    bool created = false;
    VTColorLegend* legend = handler->GetLegend(VTColorLegend::KIND_ITEM_COLORS, VTResultID());
    if (!legend) {
        legend = m_pFrameSet->CreateColorLegend();
        if (!legend) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        legend->SetKind(VTColorLegend::KIND_ITEM_COLORS);
        legend->SetResultID(VTResultID());
        // The name is set only on creation, so a legend made as Sets keeps that name if the source
        // later changes to a user property.
        legend->SetName(m_iItemColorSource == 0 ? "Sets" : "User");
        if (handler->AddLegend(legend) < 0) {
            delete legend;
            return SetAllocError(VTO_FG_LOC(function, __LINE__));
        }
        m_pFrameSet->OnColorLegendCreated(legend);
        created = true;
    }
    if (m_iItemColorSource == 0) {
        UpdateSetLegend(legend, created);
        return true;
    }

    // User property: the distinct values over the elements of the parts shown.
    std::vector<const VTDataFEMPart*> seen;
    // Each data part is read once even when several frames show it; values come from the property
    // array at slot m_iItemColorSourceID, a slot outside the part's arrays adds nothing, and
    // entries equal to INT_MAX are left out.
    std::vector<int> values;
    for (int f = 0; f < m_pFrameSet->GetNumFrames(); ++f) {
        const VTFrame* frame = m_pFrameSet->GetFrame(f);
        for (int k = 0; frame && k < frame->GetNumParts(); ++k) {
            const VTPart* part = frame->GetPart(k);
            const VTDataFEMPart* data = part ? part->GetFEMPart() : nullptr;
            const VTDataFEMElements* elements = data ? data->GetElements() : nullptr;
            if (!elements || std::find(seen.begin(), seen.end(), data) != seen.end()) continue;
            seen.push_back(data);
            const int slot = m_iItemColorSourceID;
            const VTIntArray* property =
                slot >= 0 && slot < elements->GetNumPropertyArrays() ? elements->GetPropertyArray(slot) : nullptr;
            for (int e = 0; property && e < property->GetNumItems(); ++e)
                if ((*property)[e] != 2147483647) values.push_back((*property)[e]);
        }
    }
    // Sorted and de-duplicated into one level per distinct value: 3, 1, 3, 2 gives levels with IDs
    // 1, 2 and 3 in that order.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    legend->SetLegendMode(VTColorLegend::MODE_LEVELS);
    // More values than MAX_NUM_LEVELS, or a count the legend refuses, fails with error 1001 before
    // any level ID is written.
    if (static_cast<long long>(values.size()) > VTColorLegend::MAX_NUM_LEVELS ||
        !legend->SetNumLevels(static_cast<int>(values.size()), false))
        return SetError(VTO_FG_LOC(function, __LINE__), 1001, "Too many user property values: %d",
                        static_cast<int>(values.size()));
    for (int i = 0; i < static_cast<int>(values.size()); ++i) {
        VTColorLegendLevel* level = legend->GetLevel(i);
        if (level) level->levelID = values[i];
    }
    if (created) m_pFrameSet->OnColorLegendCreated(legend);
    // Default colours are assigned after the level IDs, then the legend is recomputed.
    legend->AssignDefaultLevelColors(false, true);
    legend->Recompute();
    return true;
}

// Rebuilds the sets legend with one level per set attribute record of the frame set, in its order.
// A missing record gives a white level with ID -1 named NULL set; others take the record's colour
// and set ID, and the metadata name, or Set 12 for set 12 when that name is blank.
void VTFrameGenerator::UpdateSetLegend(VTColorLegend* legend, bool created) {
    if (!legend || !m_pFrameSet) return;
    const int n = m_pFrameSet->GetNumSetAttributes();
    legend->SetLegendMode(VTColorLegend::MODE_LEVELS);
    // A count the legend refuses leaves it as it was, without an error.
    if (!legend->SetNumLevels(n, false)) return;
    VTDatabase* database = GetDatabase();
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    for (int i = 0; i < n; ++i) {
        VTColorLegendLevel* level = legend->GetLevel(i);
        if (!level) continue;
        const VTFrameSetSetAttributes* record = m_pFrameSet->GetSetAttributesAt(i);
        if (!record) {
            level->SetColor(VTColorUbyte(255, 255, 255), 255);
            level->levelID = -1;
            level->name = "NULL set";
            continue;
        }
        level->SetColor(record->GetColor(), 255);
        level->colorSpecified = true;
        level->levelID = record->GetSetID();
        const VTDataSetInfo* info = metaData ? metaData->m_apSetInfo.FindByID(record->GetSetID()) : nullptr;
        if (info && !info->m_sName.IsBlank())
            level->name = info->m_sName;
        else
            level->name = VTStringFormat("Set %d", record->GetSetID());
    }
    if (created) m_pFrameSet->OnColorLegendCreated(legend);
    legend->Recompute();
}

// With sets as the source, every set the metadata lists is loaded first, and a load failure
// records error 1100. Then each part of each frame up to the count this run generates gets item
// colours from the item-colour legend; a null legend removes them.
bool VTFrameGenerator::UpdateItemColors(VTDatabase* database, VTProgress* progress) {
    const char* function = "VTFrameGenerator::UpdateItemColors()";
    if (!m_pFrameSet) return false;
    VTStopwatch stopwatch;
    if (m_iItemColorSource == 0 && database) {
        VTProgressMessage(progress, "%s", "Loading Sets...");
        VTIntArray setIDs;
        if (VTDatabaseMetaData* metaData = database->GetMetaData())
            for (int i = 0; i < metaData->m_apSetInfo.GetNumItems(); ++i)
                if (metaData->m_apSetInfo[i]) setIDs.Add(metaData->m_apSetInfo[i]->m_iID);
        if (!database->AddSets(setIDs))
            return SetErrorFrom(VTO_FG_LOC(function, __LINE__), *database, 1100, "%s", "Error reading sets.");
    }
    DebugMessage("UpdateItemColors(): Sets loaded. Time: %s", stopwatch.GetElapsedText().GetStr());
    VTColorLegend* legend = m_pFrameSet->GetColorLegendHandler()
                                ? m_pFrameSet->GetColorLegendHandler()->GetLegend(VTColorLegend::KIND_ITEM_COLORS,
                                                                                  VTResultID())
                                : nullptr;
    const long long count = GetNumFramesToGenerate();
    // Bounded by both the generated count and the frames present; in GenerateDisplayModel this
    // runs before interstate and mode-shape frames are made.
    for (int f = 0; f < count && f < m_pFrameSet->GetNumFrames(); ++f) {
        VTFrame* frame = m_pFrameSet->GetFrame(f);
        for (int k = 0; frame && k < frame->GetNumParts(); ++k) {
            VTPart* part = frame->GetPart(k);
            if (part && !UpdatePartItemColors(part, legend, database)) return false;
        }
    }
    DebugMessage("UpdateItemColors() (set colors) finished. Time: %s", stopwatch.GetElapsedText().GetStr());
    return true;
}

// Item colours are removed when the source is 2 or there is no legend with levels. Otherwise a new
// VTPartItemColors computes indices for the part and is attached only when that succeeds; the
// local reference is released either way.
bool VTFrameGenerator::UpdatePartItemColors(VTPart* part, VTColorLegend* legend, VTDatabase* database) {
    if (!part) return true;
    if (m_iItemColorSource == 2 || !legend || legend->GetNumLevels() < 1) {
        part->SetPartItemColors(nullptr);
        return true;
    }
    VTPartItemColors* colors = VTNew<VTPartItemColors>();
    if (!colors) return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdatePartItemColors()", __LINE__));
    VTRefCountClass::AddRef(colors);
    colors->SetSource(m_iItemColorSource);
    colors->SetSourceID(m_iItemColorSourceID);
    const bool ok = colors->ComputeItemColorIndices(part, legend, database);
    if (ok) part->SetPartItemColors(colors);
    VTRefCountClass::Release(colors);
    if (!ok)
        return SetError(VTO_FG_LOC("VTFrameGenerator::UpdatePartItemColors()", __LINE__), 1001, "%s",
                        "Error computing indices for item colors");
    return true;
}

// Loads the visible sets only when the metadata knows stateID; an unknown state, or no metadata,
// is a success with nothing loaded.
bool VTFrameGenerator::LoadStateSets(VTDatabase* database, int stateID) {
    if (!database) return false;
    VTDatabaseMetaData* metaData = database->GetMetaData();
    if (metaData && metaData->m_apStateInfo.FindByID(stateID)) return database->AddSets(m_aiVisibleSetIDs);
    return true;
}

// Needs a frame set; UpdateResultSettings checks it first. Existing settings: with withRange, a
// legend marked for update is recomputed, then either the full range is set (auto full range) or
// fringes and contours are updated. New settings are added, the legend recomputed if marked, and
// OnScalarSettingsCreated decides whether the full range is taken; withRange false stops before
// any range work.
bool VTFrameGenerator::EnsureScalarSettings(const VTResultID& r, bool withRange) {
    VTColorLegendHandler* handler = m_pFrameSet->GetColorLegendHandler();
    VTColorLegend* legend = handler ? handler->GetLegend(VTColorLegend::KIND_RESULT, r) : nullptr;
    VTResultID key = r;
    if (VTScalarSettings* settings = m_pFrameSet->GetScalarSettings(key)) {
        if (!withRange) return true;
        if (legend && legend->IsMarkedForUpdate()) legend->Recompute();
        if (settings->GetAutoFullRange())
            m_pFrameSet->SetFullScalarRange(r);
        else
            m_pFrameSet->UpdateFringesAndContours(r, false);
        return true;
    }
    VTScalarSettings* settings = VTNew<VTScalarSettings>();
    if (!settings) return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdateResultSettings()", __LINE__));
    settings->SetResultID(r);
    if (!m_pFrameSet->AddScalarSettings(settings)) {
        delete settings;
        return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdateResultSettings()", __LINE__));
    }
    if (legend && legend->IsMarkedForUpdate()) legend->Recompute();
    const bool fullRange = m_pFrameSet->OnScalarSettingsCreated(settings);
    if (!withRange) return true;
    if (fullRange) {
        DebugMessage("%s", "Creating scalar settings and setting full range");
        m_pFrameSet->SetFullScalarRange(r);
    } else {
        m_pFrameSet->UpdateFringesAndContours(r, true);
    }
    return true;
}

// Creates and registers vector settings for r when the frame set has none; new ones are announced
// through OnVectorSettingsCreated.
bool VTFrameGenerator::EnsureVectorSettings(const VTResultID& r) {
    if (m_pFrameSet->GetVectorSettings(r)) return true;
    VTVectorSettings* settings = VTNew<VTVectorSettings>();
    if (!settings) return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdateResultSettings()", __LINE__));
    settings->SetResultID(r);
    if (!m_pFrameSet->AddVectorSettings(settings)) {
        delete settings;
        return SetAllocError(VTO_FG_LOC("VTFrameGenerator::UpdateResultSettings()", __LINE__));
    }
    m_pFrameSet->OnVectorSettingsCreated(settings);
    return true;
}

// Ensures settings for every result a run shows: scalar settings with range work for used scalars,
// vector settings for used vectors, and both kinds for each element result except ID -1, its
// scalar settings without range work. Stops at the first failure.
bool VTFrameGenerator::UpdateResultSettings() {
    if (!m_pFrameSet) return false;
    VTResultIDArray scalars;
    GetUsedScalarResultIDs(scalars, true, true, true);
    for (int i = 0; i < scalars.GetNumItems(); ++i)
        if (!EnsureScalarSettings(scalars.Get(i), true)) return false;
    VTResultIDArray vectors;
    GetUsedVectorResultIDs(vectors, true, true);
    for (int i = 0; i < vectors.GetNumItems(); ++i)
        if (!EnsureVectorSettings(vectors.Get(i))) return false;
    for (int i = 0; i < m_elementResultIDs.GetNumItems(); ++i) {
        const VTResultID r = m_elementResultIDs.Get(i);
        if (r.resultID == -1) continue;
        if (!EnsureScalarSettings(r, false) || !EnsureVectorSettings(r)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Interstate and mode-shape frames

namespace {

// Node count of the displacements' display nodes, or -1 when missing; InterpolatePart pairs
// displacements only when these counts match.
int NumNodesOf(const VTPartDisplacements* d) {
    const VTDisplayNodes* nodes = d ? d->GetDisplayNodes() : nullptr;
    return nodes ? nodes->GetNumNodes() : -1;
}

int NumValuesOf(const VTDataPartScalarResult* r) {
    return r && r->GetValueArray() ? r->GetValueArray()->GetNumItems() : -1;
}

int NumVectorsOf(const VTDataPartVectorResult* r) {
    return r && r->GetVectorArray() ? r->GetVectorArray()->GetNumItems() : -1;
}

// A counted new object held by the caller until it is handed to a part.
template <class T>
class NewCounted {
public:
    // Makes a new T and takes one reference; a failed VTNew leaves a null pointer, which operator
    // bool reports and callers check.
    NewCounted() : m_p(VTNew<T>()) { VTRefCountClass::AddRef(m_p); }
    // Adopts an object already made, such as a clone, and takes a reference to it the same way.
    explicit NewCounted(T* adopted) : m_p(adopted) { VTRefCountClass::AddRef(m_p); }
    // Releases the reference on every path out of the caller's scope, including early error
    // returns.
    ~NewCounted() { VTRefCountClass::Release(m_p); }
    // Not copyable, so the single reference is released exactly once.
    NewCounted(const NewCounted&) = delete;
    NewCounted& operator=(const NewCounted&) = delete;
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p;
};

}  // namespace

// Recomputes the part surface's normals over the displaced nodes with the frame set's crease
// angle; a missing part, nodes or surface is not an error, a failing ComputeNormals is recorded as
// an allocation error.
bool VTFrameGenerator::ComputeDisplacedNormals(VTPart* part, VTPartDisplacements* displacements) {
    VTDisplayNodes* nodes = displacements ? displacements->GetDisplayNodes() : nullptr;
    if (!part || !nodes || !part->GetPartIFS()) return true;
    const float crease = m_pFrameSet ? m_pFrameSet->GetAttributes()->GetNormalEdgeThreshold() : 1.0471976f;
    const VTDataFEMElements* elements = part->GetFEMPart() ? part->GetFEMPart()->GetElements() : nullptr;
    if (!part->GetPartIFS()->ComputeNormals(nodes, m_bSameNormalPerFace, elements, crease))
        return SetAllocError(VTO_FG_LOC("VTFrameGenerator::ComputeDisplacedNormals()", __LINE__));
    return true;
}

// Fills the cloned part g with results between h and l at fraction t: displacements with normals
// recomputed, the fringe scalar, each vector result by position, and contour lines. Each kind is
// interpolated only when both h and l have it.
bool VTFrameGenerator::InterpolatePart(VTPart* g, const VTPart* h, const VTPart* l, float t) {
    const char* function = "VTFrameGenerator::InterpolatePart()";
    // Parts whose geometry changed between the states (other node or value
    // counts) keep what was cloned: nothing is read past the shorter array.
    VTPartDisplacements* hd = h->GetPartDisplacements();
    VTPartDisplacements* ld = l->GetPartDisplacements();
    if (hd && ld && NumNodesOf(hd) == NumNodesOf(ld)) {
        NewCounted<VTPartDisplacements> d;
        if (!d) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        if (!d->CreateInterpolatedResult(*hd, *ld, t)) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        g->SetPartDisplacements(d.get());
        if (!ComputeDisplacedNormals(g, d.get())) return false;
    }

    VTPartScalarResult* hs = h->GetPartScalarResult();
    VTPartScalarResult* ls = l->GetPartScalarResult();
    if (hs && ls && hs->GetDataResult() && ls->GetDataResult() &&
        NumValuesOf(hs->GetDataResult()) == NumValuesOf(ls->GetDataResult())) {
        NewCounted<VTPartScalarResult> s;
        if (!s || !s->CreateInterpolatedResult(*hs, *ls, t)) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        g->SetPartScalarResult(s.get());
    }

    // Vectors are paired by index over g's count, so h and l must hold the same vector results in
    // the same order; the new vector keeps h's scale.
    for (int j = 0; j < g->GetNumVectorResults(); ++j) {
        VTPartVectorResult* hv = h->GetVectorResult(j);
        VTPartVectorResult* lv = l->GetVectorResult(j);
        if (!hv || !lv || !hv->GetDataResult() || !lv->GetDataResult() ||
            NumVectorsOf(hv->GetDataResult()) != NumVectorsOf(lv->GetDataResult()))
            continue;
        NewCounted<VTPartVectorResult> v;
        if (!v || !v->CreateInterpolatedResult(*hv, *lv, t)) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        v->SetScale(hv->GetScale());
        g->SetVectorResult(j, v.get());
    }

    VTPartContourLines* hc = h->GetPartContourLines();
    VTPartContourLines* lc = l->GetPartContourLines();
    if (hc && lc) {
        NewCounted<VTPartContourLines> c(hc->Clone());
        if (!c) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        VTPartScalarResult* gs = g->GetPartScalarResult();
        // When contours and fringe share a result, the lines take g's fringe data, interpolated
        // above when counts matched; otherwise the contour data itself is interpolated, and with
        // unequal counts the cloned lines keep what Clone gave them.
        if (m_contourResultID == m_fringeResultID && gs && gs->GetDataResult()) {
            c->SetDataResult(gs->GetDataResult());
        } else if (hc->GetDataResult() && lc->GetDataResult() &&
                   NumValuesOf(hc->GetDataResult()) == NumValuesOf(lc->GetDataResult())) {
            NewCounted<VTDataPartScalarResult> data;
            if (!data || !data->CreateInterpolatedResult(*hc->GetDataResult(), *lc->GetDataResult(), t))
                return SetAllocError(VTO_FG_LOC(function, __LINE__));
            c->SetDataResult(data.get());
        }
        g->SetPartContourLines(c.get());
    }
    return true;
}

// Fills the frames between each pair of neighbouring state frames: state i sits at frame i(n+1),
// and frame i(n+1)+d+1 is a clone of it interpolated toward state i+1 at t = (d+1)/(n+1). With n =
// 2, frames 1 and 2 get t = 1/3 and 2/3 between frames 0 and 3. Progress counts (states-1)*n
// frames.
bool VTFrameGenerator::CreateInterpolatedFrames(VTProgress* progress) {
    const char* function = "VTFrameGenerator::CreateInterpolatedFrames()";
    const int numStates = m_aiStateIDs.GetNumItems();
    if (numStates < 1 || !m_pFrameSet) return true;
    const int n = m_iNumInterstateFrames;
    if (n < 1) return true;
    VTProgressMessage(progress, "%s", "Generating interstate frames...");
    const int total = (numStates - 1) * n;
    int made = 0;
    for (int i = 0; i + 1 < numStates; ++i) {
        VTFrame* a = m_pFrameSet->GetFrame(i * (n + 1));
        VTFrame* b = m_pFrameSet->GetFrame((i + 1) * (n + 1));
        for (int d = 0; d < n; ++d) {
            const int e = i * (n + 1) + d + 1;
            // The old frame at e is removed before its replacement is cloned.
            m_pFrameSet->SetFrame(e, nullptr);
            VTFrame* f = a ? a->Clone() : nullptr;
            // A missing state frame is error 1001; a failed clone of an existing one is an
            // allocation error.
            if (!f) {
                VTProgressSetPercent(progress, 100);
                return a ? SetAllocError(VTO_FG_LOC(function, __LINE__))
                         : SetError(VTO_FG_LOC(function, __LINE__), 1001, "Missing state frame %d", i * (n + 1));
            }
            f->SetFrameKind(1);
            const float t = (1.0f / static_cast<float>(n + 1)) * static_cast<float>(d + 1);
            bool ok = true;
            for (int k = 0; ok && k < f->GetNumParts(); ++k) {
                VTPart* g = f->GetPart(k);
                const VTPart* h = a->GetPart(k);
                // A missing next-state frame or part leaves that part as cloned from state i.
                const VTPart* l = b ? b->GetPart(k) : nullptr;
                if (g && h && l) ok = InterpolatePart(g, h, l, t);
            }
            // A failed part has already recorded its error, so only a failed SetFrame records one
            // here; the unplaced clone is deleted.
            if (!ok || !m_pFrameSet->SetFrame(e, f)) {
                if (ok) SetAllocError(VTO_FG_LOC(function, __LINE__));
                delete f;
                VTProgressSetPercent(progress, 100);
                return false;
            }
            VTProgressSetStep(progress, ++made, total);
        }
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

// Builds frames 1 to count-1 as clones of frame 0, with displacements scaled by
// GetModeShapeFactor(i) between each part's undeformed and displaced nodes; frame 0 stays as
// built. Contour lines are cloned, and the scalar result is scaled with the signed factor for mode
// 1 or its absolute value for mode 2. With 4 frames and bounce, factors 0, -1, 0 become 0, 1, 0
// for scalars in mode 2. Parts without displacements are left as cloned.
bool VTFrameGenerator::CreateModeShapeFrames(VTProgress* progress) {
    const char* function = "VTFrameGenerator::CreateModeShapeFrames()";
    VTFrame* f0 = m_pFrameSet ? m_pFrameSet->GetFrame(0) : nullptr;
    if (!f0) return false;
    VTProgressMessage(progress, "%s", "Setting up mode shape animation...");
    const int count = m_iNumModeShapeFrames;
    for (int i = 1; i < count; ++i) {
        m_pFrameSet->SetFrame(i, nullptr);
        VTFrame* f = f0->Clone();
        if (!f) return SetAllocError(VTO_FG_LOC(function, __LINE__));
        f->SetFrameKind(2);
        const float a = GetModeShapeFactor(i);
        bool ok = true;
        for (int k = 0; ok && k < f->GetNumParts(); ++k) {
            VTPart* g = f->GetPart(k);
            const VTPart* b = f0->GetPart(k);
            VTPartDisplacements* c = b ? b->GetPartDisplacements() : nullptr;
            if (!g || !c) continue;
            const VTDisplayNodes* undeformed = b->GetDisplayNodes();
            const VTDisplayNodes* displaced = c->GetDisplayNodes();
            if (undeformed && displaced && undeformed->GetNodes() && displaced->GetNodes()) {
                NewCounted<VTPartDisplacements> d;
                ok = bool(d);
                if (ok) {
                    d->SetDisplacementID(c->GetDisplacementID());
                    // The data displacements' scale factor, or 1 without data, is passed along
                    // with the mode-shape factor.
                    const float scale = c->GetDataDisplacements() ? c->GetDataDisplacements()->GetScaleFactor() : 1.0f;
                    // Node counts that differ leave the part as cloned.
                    if (undeformed->GetNumNodes() == displaced->GetNumNodes()) {
                        ok = d->CreateInterpolatedDisplacements(*undeformed->GetNodes(), *displaced->GetNodes(), a,
                                                                scale);
                        if (ok) g->SetPartDisplacements(d.get());
                        if (ok) ok = ComputeDisplacedNormals(g, d.get());
                    }
                }
                if (!ok) break;
            }
            if (b->GetPartContourLines()) {
                NewCounted<VTPartContourLines> lines(b->GetPartContourLines()->Clone());
                ok = bool(lines);
                if (!ok) break;
                g->SetPartContourLines(lines.get());
            }
            if (b->GetPartScalarResult() && m_iModeShapeScalarInterpolation != 0) {
                NewCounted<VTPartScalarResult> s;
                ok = s && s->CreateModeShapeResult(*b->GetPartScalarResult(),
                                                m_iModeShapeScalarInterpolation == 2 ? std::fabs(a) : a);
                if (ok) g->SetPartScalarResult(s.get());
            }
        }
        // An allocation error is recorded for a failed part as well as a failed SetFrame, and the
        // clone is deleted.
        if (!ok || !m_pFrameSet->SetFrame(i, f)) {
            SetAllocError(VTO_FG_LOC(function, __LINE__));
            delete f;
            return false;
        }
        VTProgressSetStep(progress, i + 1, count);
    }
    VTProgressSetPercent(progress, 100);
    return true;
}

// ---------------------------------------------------------------------------
// The run

bool VTFrameGenerator::FailRun(bool keepOneFrame, VTProgress* progress, int line) {
    // Common exit of a failed run: progress goes to 100, frames are cut to one (keepOneFrame) or
    // to none, and drawing is unblocked. A kept frame's stored frame ID becomes the whole state
    // list, so settings and frames agree; with no frame left, none remain. The error is reported
    // at GenerateDisplayModel's location.
    VTProgressSetPercent(progress, 100);
    if (m_pFrameSet) {
        if (keepOneFrame) {
            m_pFrameSet->SetNumFrames(1);
            VTFrame* first = m_pFrameSet->GetFrame(0);
            if (first) {
                SetStateID(first->GetStoredFrameID());
            } else {
                m_pFrameSet->SetNumFrames(0);
            }
            // The colour legends without valid levels are computed again
            // once the frame set keeps its legends.
        } else {
            m_pFrameSet->SetNumFrames(0);
        }
        m_pFrameSet->SetDrawingBlocked(false);
    }
    return SetErrorKeepCode(VTO_FG_LOC("VTFrameGenerator::GenerateDisplayModel()", line), "%s",
                            "Error creating display model");
}

// Runs one build: checks the settings, sizes the frame set, loads each listed state (or only
// stateID, -1 meaning all) into its frame, then does legends, item colours, interstate or
// mode-shape frames, result settings and frame preparation, and stores the last-run snapshot.
// Errors before drawing is blocked return without touching the frame set; after that every exit
// unblocks drawing, here or in FailRun.
bool VTFrameGenerator::GenerateDisplayModel(VTProgress* progress, int stateID, bool clearFrames, bool forceReload) {
    const char* const function = "VTFrameGenerator::GenerateDisplayModel()";
    VTStopwatch stopwatch(true);
    DebugMessage("VTFrameGenerator::GenerateDisplayModel() called");

    VTDatabase* database = GetDatabase();
    if (!database || !m_pFrameSet)
        return SetError(VTO_FG_LOC(function, __LINE__), 1500, "Database not found: ID: %d", m_iDatabaseID);

    // Mode shapes need exactly one state and no interstate frames, both checked before anything
    // changes.
    if (m_iNumModeShapeFrames > 0) {
        if (m_aiStateIDs.GetNumItems() != 1)
            return SetError(VTO_FG_LOC(function, __LINE__), 1004, "%s",
                            "Mode shape animation requires only one state specified.");
        if (m_iNumInterstateFrames > 0)
            return SetError(VTO_FG_LOC(function, __LINE__), 1004, "%s",
                            "Interstate frames is not possible when doing mode shape animation");
    }
    // Each count within its bound, many states with many frames between each
    // two still make more frames than a run may: refused before anything
    // changes.
    if (m_iNumInterstateFrames > 0 && GetNumFramesToGenerate() > kMaxInterstateRunFrames)
        return SetError(VTO_FG_LOC(function, __LINE__), 1005,
                        "%d states with %d interstate frames make %lld frames, more than the %d of a run",
                        m_aiStateIDs.GetNumItems(), m_iNumInterstateFrames, GetNumFramesToGenerate(),
                        kMaxInterstateRunFrames);

    VTFrameSet* frameSet = m_pFrameSet;
    frameSet->SetDrawingBlocked(true);
    // The display model count goes up for every call past the checks, including one that returns
    // early for a state outside the list.
    frameSet->IncrementDisplayModelCount();

    // Rebuild and inner-surface removal are fixed once for the whole run, before any frame
    // changes.
    const bool rebuild = IsRebuildNeeded();
    const bool removeInner = EffectiveRemoveInnerSurfaces();
    const bool allStates = stateID == -1;

    if (clearFrames) frameSet->SetNumFrames(0);

    // A single state not in the list is a success with nothing loaded; with clearFrames the frames
    // were already removed.
    if (!allStates && !ContainsID(m_aiStateIDs, stateID)) {
        frameSet->SetDrawingBlocked(false);
        return true;
    }

    // What the states are loaded with.
    VTProgressMessage(progress, "%s", "Generating Display Model...");
    // Load lists leave out tool results unless IncludeTools allows them; the element list is
    // copied and checked as CopyList does.
    VTCheckOutOfMemory(true);
    VTResultIDArray scalarIDs;
    VTResultIDArray vectorIDs;
    VTIntArray displacementIDs;
    VTIntArray visibilityIDs;
    VTResultIDArray elementIDs;
    GetUsedScalarResultIDs(scalarIDs, true, true, false);
    GetUsedVectorResultIDs(vectorIDs, true, false);
    GetDisplacementResultIDs(displacementIDs);
    GetVisibilityResultIDs(visibilityIDs);
    elementIDs = m_elementResultIDs;
    if (VTCheckOutOfMemory(true) || elementIDs.GetNumItems() != m_elementResultIDs.GetNumItems()) {
        SetAllocError(VTO_FG_LOC(function, __LINE__));
        return FailRun(false, progress, __LINE__);
    }

    // The frame count comes from settings, commands and files: computed in
    // 64 bits and refused, not wrapped, when it cannot be held.
    const long long numFrames = GetNumFramesToGenerate();
    // The frame list is sized before any frame is filled; state frames land at their stride
    // positions and the gaps are filled later by CreateInterpolatedFrames or
    // CreateModeShapeFrames.
    if (numFrames > INT_MAX || !frameSet->SetNumFrames(static_cast<int>(numFrames))) {
        SetAllocError(VTO_FG_LOC(function, __LINE__));
        return FailRun(false, progress, __LINE__);
    }

    // Set attributes are refreshed and each tool manager gets the current set filter before any
    // state is loaded.
    if (!frameSet->UpdateSetAttributes()) {
        SetErrorFrom(VTO_FG_LOC(function, __LINE__), *frameSet, 1001, "%s", "Error updating set attributes");
        return FailRun(false, progress, __LINE__);
    }
    if (frameSet->GetCutPlaneManager()) frameSet->GetCutPlaneManager()->SetSetFilter(m_uSetFilterMask, m_uSetFilterValue);
    if (frameSet->GetIsoSurfaceManager())
        frameSet->GetIsoSurfaceManager()->SetSetFilter(m_uSetFilterMask, m_uSetFilterValue);
    if (frameSet->GetIsoVolumeManager()) frameSet->GetIsoVolumeManager()->SetSetFilter(m_uSetFilterMask, m_uSetFilterValue);
    if (frameSet->GetCutSurfaceManager())
        frameSet->GetCutSurfaceManager()->SetSetFilter(m_uSetFilterMask, m_uSetFilterValue);

    // With a visibility result, all listed states are first loaded with only their visibility
    // data, since UpdatePart asks for visibility common to all of them.
    if (m_iVisibilityResultID >= 0) {
        VTStateLoadRequest visibility;
        visibility.pModelIDs = &m_aiFEMModelIDs;
        visibility.pVisibilityIDs = &visibilityIDs;
        if (!database->AddStates(m_aiStateIDs, visibility, false, nullptr)) {
            SetErrorFrom(VTO_FG_LOC(function, __LINE__), *database, 1100, "%s", "Error reading states for visibility.");
            return FailRun(true, progress, __LINE__);
        }
    }

    const int numStates = m_aiStateIDs.GetNumItems();
    // The state loop takes 0 to weight of the progress and the later frame generation weight to
    // 100: 25 for mode shapes, 50 with interstate frames, all of it otherwise.
    const int weight = m_iNumModeShapeFrames > 0 ? 25 : (m_iNumInterstateFrames > 0 ? 50 : 100);
    // Each state gets an equal share of the loop range; with 4 states, state 2 covers 50 to 75.
    const float share = numStates > 0 ? 100.0f / static_cast<float>(numStates) : 1.0f;
    ScopedProgressRange loopRange(progress, 0, weight);

    VTStateLoadRequest request;
    request.pModelIDs = &m_aiFEMModelIDs;
    request.pScalarResultIDs = &scalarIDs;
    request.pVectorResultIDs = &vectorIDs;
    request.pElementResultIDs = &elementIDs;
    request.pDisplacementIDs = &displacementIDs;
    request.pTransformationIDs = &m_aiTransformationResultIDs;
    request.pVisibilityIDs = &visibilityIDs;
    request.iGeometryOption = GetSetMode();
    request.pSetIDs = &m_aiVisibleSetIDs;

    // On rebuild, states are re-read when the data interface asks for it; forceReload re-reads
    // always.
    const bool reloadOnRebuild =
        rebuild && database->GetDataInterface() && database->GetDataInterface()->GetPassReRead();
    bool meshChanged = false;
    bool displacementsChanged = false;
    int previousStateIndex = -1;

    for (int i = 0; i < m_aiStateIDs.GetNumItems(); ++i) {
        const int s = m_aiStateIDs[i];
        if (!allStates && s != stateID) continue;

        // Within a state's share, 10 to 60 is loading, up to 70 the sets, 70 to 100 the frame
        // update.
        ScopedProgressRange stateRange(progress, static_cast<int>(static_cast<float>(i) * share),
                                       static_cast<int>(static_cast<float>(i + 1) * share));
        VTProgressSetPercent(progress, 10);

        // Abort is checked only when building all states and after the first, so at least one
        // frame is built; the frame set and state list are cut to the first state and the
        // remaining steps still run.
        if (allStates && i > 0 && VTProgressIsAborted(progress)) {
            stateRange.Pop();
            frameSet->SetNumFrames(1);
            // Leaves only the first state listed, so the frame count and later steps work with one
            // state.
            SetStateID(m_aiStateIDs[0]);
            InfoMessage("%s", "Animation setup aborted.");
            break;
        }

        {
            ScopedProgressRange loadRange(progress, 10, 60);
            // On failure, ranges are popped inner to outer before FailRun so its 100 percent
            // applies to the whole run.
            if (!database->AddState(s, request, forceReload || reloadOnRebuild, progress)) {
                SetErrorFromCode(VTO_FG_LOC(function, __LINE__), *database, "Error reading state ID=%d from DataModel.",
                                 s);
                loadRange.Pop();
                stateRange.Pop();
                loopRange.Pop();
                return FailRun(true, progress, __LINE__);
            }
        }
        VTProgressSetPercent(progress, 65);

        VTDatabaseMetaData* metaData = database->GetMetaData();
        // Visible sets are loaded for each state the metadata knows; a failure ends the run with
        // error 1100.
        if (m_aiVisibleSetIDs.GetNumItems() > 0 && metaData && metaData->m_apStateInfo.FindByID(s)) {
            if (!database->AddSets(m_aiVisibleSetIDs)) {
                SetErrorFrom(VTO_FG_LOC(function, __LINE__), *database, 1100, "%s", "Error reading sets.");
                stateRange.Pop();
                loopRange.Pop();
                return FailRun(true, progress, __LINE__);
            }
        }
        VTProgressSetPercent(progress, 70);

        // The loaded state: first right after the one of the previous position.
        VTDataState* state = nullptr;
        const int numLoaded = database->GetNumStates();
        // A list that repeats or reorders states falls back to the full search; the index found
        // becomes the start for the next position.
        if (previousStateIndex + 1 < numLoaded && previousStateIndex + 1 >= 0) {
            VTDataState* next = database->GetState(previousStateIndex + 1);
            if (next && next->GetID() == s) state = next, ++previousStateIndex;
        }
        for (int k = 0; !state && k < numLoaded; ++k) {
            VTDataState* candidate = database->GetState(k);
            if (candidate && candidate->GetID() == s) state = candidate, previousStateIndex = k;
        }
        if (!state) {
            // Reported loaded but not in the state list: a read failure.
            SetError(VTO_FG_LOC(function, __LINE__), 1006, "Error reading state ID=%d from DataModel.", s);
            stateRange.Pop();
            loopRange.Pop();
            return FailRun(true, progress, __LINE__);
        }

        // Position 2 with 3 interstate frames is frame 8.
        const long long index = m_iNumInterstateFrames > 0 ? static_cast<long long>(i) * (m_iNumInterstateFrames + 1)
                                                          : static_cast<long long>(i);
        const int f = static_cast<int>(index);  // below the frame count, which fits an int
        bool stateChanged = false;
        VTFrame* frame = frameSet->GetFrame(f);
        if (frame) {
            // An existing frame showing another state is relabelled and counted as a state change,
            // which forces result updates and clears tools in UpdateFrame.
            if (frame->GetFrameID() != s) {
                frame->SetFrameID(s);
                stateChanged = true;
            }
        } else {
            // A missing frame is created, placed and counted as changed; a failed placement
            // deletes it and ends the run with no frames kept.
            frame = frameSet->CreateFrame();
            if (!frame || !frameSet->SetFrame(f, frame)) {
                delete frame;
                SetAllocError(VTO_FG_LOC(function, __LINE__));
                stateRange.Pop();
                loopRange.Pop();
                return FailRun(false, progress, __LINE__);
            }
            frame->SetFrameID(s);
            DebugMessage("VTFrame created. StateID: %d", s);
            stateChanged = true;
        }

        {
            ScopedProgressRange updateRange(progress, 70, 100);
            bool frameMeshChanged = false;
            bool frameDisplacementsChanged = false;
            if (!UpdateFrame(frame, i, state, stateChanged, rebuild, removeInner, &frameMeshChanged,
                             &frameDisplacementsChanged, progress)) {
                updateRange.Pop();
                stateRange.Pop();
                loopRange.Pop();
                return FailRun(false, progress, __LINE__);
            }
            meshChanged = meshChanged || frameMeshChanged;
            displacementsChanged = displacementsChanged || frameDisplacementsChanged;
        }

        // Fringe visibility is invalidated after a rebuild or a new state so it is worked out
        // again for the new surfaces.
        frameSet->OnFrameUpdated(f, frame);
        if (rebuild || stateChanged) frame->InvalidateFringeVisibility();
    }

    DebugMessage("State loop finished. Time: %s", stopwatch.GetElapsedText().GetStr());
    UpdateScalarAndItemColorLegends();

    // Frames are padded to one part count before item colours and interpolation, which pair parts
    // by index across frames.
    if (!EnsureAllFramesHaveSameNumParts()) {
        loopRange.Pop();
        return FailRun(false, progress, __LINE__);
    }
    VTProgressSetPercent(progress, 100);
    loopRange.Pop();
    if (!UpdateItemColors(database, progress)) return FailRun(false, progress, __LINE__);

    VTProgressMessage(progress, "%s", "Updating Frame Set settings...");
    // At most one of interstate and mode-shape frames is requested, as checked at the start;
    // either fills the rest of the progress.
    if (m_iNumInterstateFrames > 0) {
        ScopedProgressRange range(progress, weight, 100);
        if (!CreateInterpolatedFrames(progress)) {
            range.Pop();
            return FailRun(false, progress, __LINE__);
        }
    } else if (m_iNumModeShapeFrames > 0) {
        ScopedProgressRange range(progress, weight, 100);
        if (!CreateModeShapeFrames(progress)) {
            range.Pop();
            return FailRun(false, progress, __LINE__);
        }
    }
    // Part attributes and result settings come after all frames exist.
    if (!frameSet->UpdatePartAttributes() || !UpdateResultSettings()) return FailRun(false, progress, __LINE__);

    // All states: the whole frame set is prepared. A single state: only its frame computes
    // outlines and bounding box, found at the same stride as in the loop.
    if (allStates) {
        if (!frameSet->PrepareFrameSet(true)) return FailRun(false, progress, __LINE__);
    } else {
        const int at = m_aiStateIDs.Find(stateID);
        VTFrame* frame = frameSet->GetFrame(m_iNumInterstateFrames > 0 ? at * (m_iNumInterstateFrames + 1) : at);
        if (frame) {
            frame->ComputeOutlinesAndBoundingBox();
        }
    }
    // Contour lines are recomputed when displacements moved and a contour result is set, or when
    // the fringe filter is on.
    if ((displacementsChanged && m_contourResultID.resultID >= 0) || IsFringeFilterOn()) {
        if (!frameSet->UpdateAllContourLines()) return FailRun(false, progress, __LINE__);
    }
    if (!frameSet->UpdatePartLegend()) return FailRun(false, progress, __LINE__);

    // Remember what this run was built from.
    m_uLastSetFilterMask = m_uSetFilterMask;
    m_uLastSetFilterValue = m_uSetFilterValue;
    m_iLastVisibilityResultID = m_iVisibilityResultID;
    m_aiLastStateIDs = m_aiStateIDs;
    m_aiLastVisibleSetIDs = m_aiVisibleSetIDs;
    // Read after the run, so sets loaded during this run are part of the snapshot.
    m_iLastDataSetChangeCount = DataSetChangeCount();
    // The flag stored is the one this run used, fixed before the loop.
    m_bLastRemoveInnerSurfaces = removeInner;
    m_bLastComplementMesh = ComplementMesh();

    frameSet->OnDisplayModelGenerated();
    if (VTViewManager* views = frameSet->GetViewManager()) views->UpdateCurrentFrameSets(frameSet);
    // The selection keeps its items across new frames and shows them on the
    // new parts; a changed mesh drops it.
    if (VTSelectionManager* selection = frameSet->GetSelectionManager()) {
        if (meshChanged)
            selection->Clear();
        else if (selection->GetHighlightParts())
            selection->ApplyAllHighlights();
    }
    // Runs only on success, after the new frames are in place.
    database->RemoveUnusedStatesAndResults();

    VTProgressSetPercent(progress, 100);
    VTProgressMessage(progress, "%s", "Done.");
    InfoMessage("Display model generated. Time used: %s", stopwatch.GetElapsedText().GetStr());
    frameSet->SetDrawingBlocked(false);
    return true;
}
