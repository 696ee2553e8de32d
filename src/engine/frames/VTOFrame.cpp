/*
 * Keeps a frame's parts in an owned pointer array, together with five owned arrays of tool display
 * items, a reference-counted data state and a pointer to the frame set that supplies the database,
 * mirror handler, scalar settings and part attributes. Result, range, bounding-box and pick
 * queries fan out over the parts first, then fall back to the state and finally to the tool items
 * when the parts yield nothing. Bounding boxes and picks repeat over mirror passes and rotation
 * copies, moving boxes forward and pick rays backward into each copy. The cached frame box stays
 * usable only while its dirty flag is clear; UpdateBoundingBox and SetBoundingBox clear it, and
 * UpdateDisplacements invalidates it.
 */
#include "VTOFrame.h"

#include <cfloat>
#include <cstdarg>

#include "VTOAlloc.h"
#include "VTODataFEMModel.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODisplayNodes.h"
#include "VTODisplayTools.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOInfoHandler.h"
#include "VTOMirrorHandler.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"
#include "VTOPick.h"
#include "VTOResultSettings.h"

// Source name passed with __LINE__ to VTAllocError so allocation failures can be located.
#define VTO_FRAME_FILE "VTOFrame"

namespace {

// Which parts a picking pass tries.
enum PartFilter { SURFACE_PARTS, NOT_OUTLINE_PARTS, OUTLINE_PARTS };

}  // namespace

// ---------------------------------------------------------------------------
// Construction, copy and destruction

VTFrame::VTFrame()
    : m_iFrameID(-1),
      m_iFrameKind(0),
      m_pFrameSet(nullptr),
      m_pState(nullptr),
      m_papCutPlanes(VTNew<VTOArray<VTDisplayCutPlane*>>()),
      m_papCutSurfaces(VTNew<VTOArray<VTDisplayCutSurface*>>()),
      m_papIsoSurfaces(VTNew<VTOArray<VTDisplayIsoSurface*>>()),
      m_papIsoVolumes(VTNew<VTOArray<VTDisplayIsoVolume*>>()),
      m_papParticleTraces(VTNew<VTOArray<VTDisplayParticleTrace*>>()),
      m_bFringeVisibilityStale(0) {
    // The five tool-item arrays are allocated here and owned by the frame; AddItem and ClearItems
    // tolerate a null array, so a failed allocation only makes those calls return false.
    SetClassTag("VTFrame");
}

// Order matters: tool arrays are emptied through ClearItems, which deletes each item, before the
// arrays themselves are deleted; deleting the arrays alone would not free the items.
VTFrame::~VTFrame() {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) delete m_apParts[i];
    m_apParts.SetSize(0);
    VTRefCountClass::Release(m_pState);
    ClearCutPlanes();
    ClearCutSurfaces();
    ClearIsoSurfaces();
    ClearIsoVolumes();
    ClearParticleTraces();
    delete m_papCutPlanes;
    delete m_papCutSurfaces;
    delete m_papIsoSurfaces;
    delete m_papIsoVolumes;
    delete m_papParticleTraces;
}

// On a failed copy the partial clone is deleted, and its destructor frees any parts already cloned
// into it.
VTFrame* VTFrame::Clone() const {
    VTFrame* copy = VTNew<VTFrame>();
    if (!copy) {
        VTAllocError("VTFrame::Clone()", VTO_FRAME_FILE, __LINE__);
        return nullptr;
    }
    if (!copy->CopyMembers(*this)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Shares the frame set pointer and the state with the source (SetState adds a reference) but
// deep-clones every part, so each frame owns its own parts.
bool VTFrame::CopyMembers(const VTFrame& source) {
    m_iFrameID = source.m_iFrameID;
    m_iFrameKind = source.m_iFrameKind;
    m_boundingBox = source.m_boundingBox;
    m_pFrameSet = source.m_pFrameSet;
    SetState(source.m_pState);
    const int n = source.GetNumParts();
    // With an empty source this returns before touching this frame's parts, so any parts already
    // present are kept.
    if (n == 0) return true;
    // Trims this frame to n slots, deleting parts beyond; slots below n are then overwritten by
    // SetPart, which deletes the part it replaces, while a null source slot leaves the existing
    // slot as it is.
    if (!RemovePartsFrom(n)) return VTAllocError("VTFrame::CopyMembers()", VTO_FRAME_FILE, __LINE__);
    for (int i = 0; i < n; ++i) {
        const VTPart* part = source.m_apParts[i];
        if (!part) continue;
        VTPart* clone = part->Clone();
        if (!clone) return VTAllocError("VTFrame::CopyMembers()", VTO_FRAME_FILE, __LINE__);
        SetPart(i, clone);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Identity and state

int VTFrame::GetFrameID() const {
    // Kind 2 frames report their base ID plus their position in the frame set, e.g. base 10 at
    // index 3 gives 13; a kind 2 frame not found in a set reports the base ID.
    if (m_iFrameKind != 2) return m_iFrameID;
    const int index = GetIndexInFrameSet();
    return index >= 0 ? m_iFrameID + index : m_iFrameID;
}

void VTFrame::SetState(VTDataState* state) {
    // The identity check keeps a call with the current state from releasing it before adding the
    // reference back.
    if (state == m_pState) return;
    VTRefCountClass::Release(m_pState);
    m_pState = state;
    VTRefCountClass::AddRef(m_pState);
}

int VTFrame::GetIndexInFrameSet() const {
    // Linear search by pointer identity; -1 means no frame set or this frame is not one of its
    // frames.
    if (!m_pFrameSet) return -1;
    for (int i = 0; i < m_pFrameSet->GetNumFrames(); ++i)
        if (m_pFrameSet->GetFrame(i) == this) return i;
    return -1;
}

float VTFrame::GetReferenceValue() const {
    const VTDataStateInfo* info = m_pState ? m_pState->GetStateInfo() : nullptr;
    // FLT_MAX marks the absence of a reference value: no state, no state info, or a state type
    // other than 0.
    return info && info->m_iStateType == 0 ? info->m_fRefValue : FLT_MAX;
}

VTDataPartScalarResult* VTFrame::GetPartScalarResult(const VTItemRef& part, const VTResultID& id) const {
    // Without a state there is nothing to look up, so the result is null.
    return m_pState ? m_pState->GetPartScalarResult(part, id) : nullptr;
}

VTDataPartVectorResult* VTFrame::GetPartVectorResult(const VTItemRef& part, const VTResultID& id) const {
    return m_pState ? m_pState->GetPartVectorResult(part, id) : nullptr;
}

void VTFrame::DebugMessage(const char* fmt, ...) const {
    // The message is formatted only when a handler exists and debug info is enabled, so disabled
    // debugging costs no formatting.
    VTInfoHandler* handler = m_pFrameSet ? m_pFrameSet->GetInfoHandler() : nullptr;
    if (!handler || !handler->IsDebugInfoEnabled()) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    VTInfoHandler::DebugInfo(handler, text);
}

// ---------------------------------------------------------------------------
// Parts

void VTFrame::ReplaceSlot(int index, VTPart* part) {
    // Replaces the slot contents while keeping the array size; the old pointer is not deleted, so
    // callers delete it first when they own it.
    m_apParts.RemoveAt(index);
    m_apParts.InsertAt(index, part);
}

// A part whose key already exists (state ID ignored) is marked with index -1 and neither stored
// nor deleted; it is still bound to this frame because SetFrame runs before the lookup. A null
// part is appended without any check and takes a slot.
int VTFrame::AddPart(VTPart* part) {
    if (part) {
        part->SetFrame(this);
        if (GetPartByKey(part->GetPartRef())) {
            part->SetIndex(-1);
            return -1;
        }
    }
    const int index = m_apParts.Add(part);
    if (part) part->SetIndex(index);
    return index;
}

void VTFrame::SetPart(int index, VTPart* part) {
    if (index < 0) return;
    // Growing to index + 1 lets a part be placed past the current end, e.g. SetPart(4, p) on two
    // parts yields five slots; a negative index or failed growth returns silently without taking
    // the part.
    if (index >= m_apParts.GetNumItems() && !m_apParts.SetSize(index + 1)) return;
    VTPart* old = m_apParts[index];
    // Setting the same pointer again keeps it alive; otherwise the previous occupant is deleted.
    if (old != part) {
        delete old;
        ReplaceSlot(index, part);
    }
    if (part) {
        part->SetFrame(this);
        part->SetIndex(index);
    }
}

VTPart* VTFrame::DetachPart(int index) {
    // The slot is set to null rather than removed, so the indices of later parts stay valid; the
    // caller becomes owner of the returned part.
    if (index < 0 || index >= m_apParts.GetNumItems()) return nullptr;
    VTPart* part = m_apParts[index];
    ReplaceSlot(index, nullptr);
    return part;
}

bool VTFrame::RemovePartsFrom(int first) {
    // A negative start clamps to 0, which deletes every part and empties the array.
    if (first < 0) first = 0;
    for (int i = first; i < m_apParts.GetNumItems(); ++i) {
        delete m_apParts[i];
        ReplaceSlot(i, nullptr);
    }
    return m_apParts.SetSize(first);
}

VTPart* VTFrame::GetPartByKey(const VTItemRef& ref) const {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTPart* part = m_apParts[i];
        if (!part) continue;
        VTItemRef a = part->GetPartRef();
        VTItemRef b = ref;
        // Clearing the state ID on both copies lets a part match the key whatever state either
        // reference was taken from.
        a.stateID = b.stateID = -1;
        if (a.Matches(b, false, true, true)) return part;
    }
    return nullptr;
}

int VTFrame::GetNumElements() const {
    int n = 0;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) n += m_apParts[i]->GetNumElements();
    return n;
}

void VTFrame::SetPartsUserData(bool value) {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->SetUserData(value);
}

bool VTFrame::CollectItemsInRegion(const VTPartitioner& region, VTDataSet* collector) const {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i] && !m_apParts[i]->CollectItemsInRegion(region, collector, true)) return false;
    return true;
}

bool VTFrame::UpdateFringeVisibility() {
    bool ok = true;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTPart* part = m_apParts[i];
        // A part without surface has nothing to filter.
        if (part && part->GetPartIFS() && !part->UpdateFringeVisibility()) ok = false;
    }
    m_bFringeVisibilityStale = 0;
    return ok;
}

bool VTFrame::UpdateDisplacements(bool scaleChanged) {
    bool ok = true;
    // A state frame shows the state's own displacements, which the database
    // has rescaled already; interpolated and mode-shape frames hold
    // displacements of their own.
    if (m_iFrameKind != 0 && scaleChanged) {
        const VTFrameGenerator* generator = m_pFrameSet ? m_pFrameSet->GetFrameGenerator() : nullptr;
        const VTDatabase* database = m_pFrameSet ? m_pFrameSet->GetDatabase() : nullptr;
        // FLT_MAX stands for "no factor" when the generator or database is missing; the loop
        // condition below then skips rescaling entirely.
        const float factor = generator && database
                                 ? database->GetDisplacementScaleFactor(generator->GetDisplacementResultID())
                                 : FLT_MAX;
        for (int i = 0; !(factor > 2.99e38f) && i < m_apParts.GetNumItems(); ++i) {
            VTPart* part = m_apParts[i];
            VTPartDisplacements* displacements = part ? part->GetPartDisplacements() : nullptr;
            VTDataPartDisplacements* data = displacements ? displacements->GetDataDisplacements() : nullptr;
            const VTDisplayNodes* nodes = part ? part->GetDisplayNodes() : nullptr;
            if (data && nodes && !data->SetScaleFactor(factor, nodes->GetNodes(), nullptr)) ok = false;
        }
    }
    // Surface geometry is refreshed for every frame kind and the cached box invalidated, since
    // displaced nodes may lie outside the old box.
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->UpdateSurfaceGeometry(scaleChanged);
    InvalidateBoundingBox();
    return ok;
}

int VTFrame::GetNumNodes() const {
    int sum = 0;
    // Sums node counts of non-null parts.
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) sum += m_apParts[i]->GetNumNodes();
    return sum;
}

int VTFrame::GetNumConnects() const {
    int sum = 0;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        // Only parts with a surface contribute connectivity counts.
        const VTPartIFS* surface = m_apParts[i] ? m_apParts[i]->GetPartIFS() : nullptr;
        if (surface) sum += surface->GetNumConnects();
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Tool items

template <class T>
bool VTFrame::AddItem(VTOArray<T*>* array, T* item) {
    // Fails on a null array, null item or negative add index; on failure the item is not stored
    // and stays with the caller.
    return array && item && array->Add(item) >= 0;
}

template <class T>
bool VTFrame::ClearItems(VTOArray<T*>* array) {
    // Deletes every item before emptying the array, so callers must not keep pointers to cleared
    // items.
    if (!array) return false;
    for (int i = 0; i < array->GetNumItems(); ++i) delete (*array)[i];
    return array->SetSize(0);
}

bool VTFrame::AddCutPlane(VTDisplayCutPlane* item) { return AddItem(m_papCutPlanes, item); }
bool VTFrame::AddCutSurface(VTDisplayCutSurface* item) { return AddItem(m_papCutSurfaces, item); }
bool VTFrame::AddIsoSurface(VTDisplayIsoSurface* item) { return AddItem(m_papIsoSurfaces, item); }
bool VTFrame::AddIsoVolume(VTDisplayIsoVolume* item) { return AddItem(m_papIsoVolumes, item); }
bool VTFrame::AddParticleTrace(VTDisplayParticleTrace* item) { return AddItem(m_papParticleTraces, item); }
bool VTFrame::ClearCutPlanes() { return ClearItems(m_papCutPlanes); }
bool VTFrame::ClearCutSurfaces() { return ClearItems(m_papCutSurfaces); }
bool VTFrame::ClearIsoSurfaces() { return ClearItems(m_papIsoSurfaces); }
bool VTFrame::ClearIsoVolumes() { return ClearItems(m_papIsoVolumes); }
bool VTFrame::ClearParticleTraces() { return ClearItems(m_papParticleTraces); }

bool VTFrame::SyncParticleTraces(const VTOArray<VTParticleTraceSettings*>* settings) {
    // Null settings means no traces are wanted, so all existing traces are deleted.
    if (!settings) return ClearParticleTraces();
    if (!m_papParticleTraces) return false;
    // VTMatchDisplayObjects brings the trace array in line with the settings array.
    return VTMatchDisplayObjects(*m_papParticleTraces, *settings);
}

void VTFrame::GetParticleTraceRange(VTFloatRange* range) const {
    if (!range) return;
    // The range starts undefined and stays so when no trace reports a time range.
    range->SetUndefined();
    VTIndexedFloatRange all;
    for (int i = 0; i < GetNumParticleTraces(); ++i) {
        VTFloatRange own;
        const VTDisplayParticleTrace* trace = GetParticleTrace(i);
        if (trace && trace->GetTimeRange(&own)) {
            // Minimum and maximum are included as separate values with index -1, so the merged
            // range spans every trace's interval.
            all.Include(own.min, -1);
            all.Include(own.max, -1);
        }
    }
    if (all.IsValid()) range->Set(all.min, all.max);
}

// ---------------------------------------------------------------------------
// Items of one part

bool VTFrame::GetItemPosition(int itemKind, const VTSelectItemKey& key, const VTVector* offset, VTVector* position) {
    // The key is checked against the item kind before any part lookup.
    if (!key.IsValid(itemKind)) return false;
    const VTPart* part = GetPartByKey(key.part);
    return part && part->GetItemPosition(itemKind, key, offset, position);
}

bool VTFrame::GetItemPoint(int itemKind, const VTSelectItemKey& key, int unused, float* point) {
    (void)unused;
    // point must have room for three floats; it is written only on success.
    if (!point) return false;
    // Negative geometry, part or model IDs are rejected before the key check.
    if (key.part.geometryID < 0 || key.part.partID < 0 || key.part.modelID < 0) return false;
    if (!key.IsValid(itemKind)) return false;
    const VTPart* part = GetPartByKey(key.part);
    VTVector out;
    if (!part || !part->GetItemPoint(itemKind, key, nullptr, nullptr, &out)) return false;
    point[0] = out.x;
    point[1] = out.y;
    point[2] = out.z;
    return true;
}

bool VTFrame::GetItemScalarValue(int itemKind, const VTSelectItemKey& key, float* value, bool* interpolated) {
    if (!key.IsValid(itemKind)) return false;
    const VTPart* part = GetPartByKey(key.part);
    // The interpolated flag is written even when the lookup fails, and then reads false.
    VTubyte derived = 0;
    const bool ok = part && part->GetItemScalarValue(itemKind, key, value, &derived);
    if (interpolated) *interpolated = derived != 0;
    return ok;
}

// ---------------------------------------------------------------------------
// Ranges

bool VTFrame::GetScalarResultRange(const VTResultID& id, VTIndexedFloatRange* range) const {
    if (!range) return false;
    range->SetUndefined();
    VTScalarSettings* settings = nullptr;
    if (m_pFrameSet) {
        // The ID is copied so the settings lookup gets its own value instead of the caller's const
        // reference.
        VTResultID asked = id;
        settings = m_pFrameSet->GetScalarSettings(asked);
    }
    // Without settings, every part counts and ranges are not node-averaged.
    const bool visibleOnly = settings && settings->GetComputeMinMaxVisibleItems();
    const bool nodeAverage = settings && settings->GetNodeAveragedRange();

    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        const VTPart* part = m_apParts[i];
        if (!part || !part->GetPartScalarResult()) continue;
        if (visibleOnly) {
            const VTFrameSetPartAttributes* attributes = m_pFrameSet ? m_pFrameSet->GetPartAttributes(i) : nullptr;
            // Visibility is looked up by the part's slot index in the frame-set attributes.
            if (attributes && !attributes->GetVisible()) continue;
        }
        VTIndexedFloatRange own;
        if (VTGetPartScalarRange(part, id, &own, nodeAverage)) range->Include(own);
    }

    // Second tier: only when no part gave a range, ask the state, using the mapping from the
    // database metadata, or 1 when no matching scalar info is found.
    if (!range->IsValid() && m_pState) {
        int mapping = 1;
        VTDatabase* database = m_pFrameSet ? m_pFrameSet->GetDatabase() : nullptr;
        const VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
        const VTDataResultInfo* info = metaData ? metaData->m_apScalarInfo.FindByID(id.resultID) : nullptr;
        if (info) mapping = info->m_iMapping;
        VTIndexedFloatRange own;
        if (m_pState->GetScalarRange(-1, id, own, mapping)) range->Include(own);
    }

    // Third tier: tool items, tried only when parts and state gave nothing.
    if (!range->IsValid()) {
        // Each tool item answers its own range.
        VTIndexedFloatRange own;
        for (int i = 0; i < GetNumCutPlanes(); ++i)
            if (GetCutPlane(i) && GetCutPlane(i)->GetScalarRange(id, &own)) range->Include(own);
        for (int i = 0; i < GetNumIsoSurfaces(); ++i)
            if (GetIsoSurface(i) && GetIsoSurface(i)->GetScalarRange(id, &own)) range->Include(own);
        for (int i = 0; i < GetNumParticleTraces(); ++i)
            if (GetParticleTrace(i)) GetParticleTrace(i)->GetScalarRange(id, range);
    }
    return range->IsValid();
}

bool VTFrame::GetVectorResultRange(VTIndexedFloatRange* range, const VTResultID& id) const {
    if (!range) return false;
    range->SetUndefined();
    // Same three-tier fallback as the scalar range, without visibility filtering or a mapping.
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTIndexedFloatRange own;
        if (VTGetPartVectorRange(m_apParts[i], id, &own)) range->Include(own);
    }
    if (!range->IsValid() && m_pState) {
        VTIndexedFloatRange own;
        if (m_pState->GetVectorRange(-1, id, own)) range->Include(own);
    }
    if (!range->IsValid()) {
        VTIndexedFloatRange own;
        for (int i = 0; i < GetNumCutPlanes(); ++i)
            if (GetCutPlane(i) && GetCutPlane(i)->GetVectorRange(id, &own)) range->Include(own);
        for (int i = 0; i < GetNumIsoSurfaces(); ++i)
            if (GetIsoSurface(i) && GetIsoSurface(i)->GetVectorRange(id, &own)) range->Include(own);
        for (int i = 0; i < GetNumParticleTraces(); ++i)
            if (GetParticleTrace(i)) GetParticleTrace(i)->GetVectorLengthRange(id, range);
    }
    return range->IsValid();
}

// ---------------------------------------------------------------------------
// Bounding boxes

namespace {

// The box of a part in a box mode: its surface box (transformed by its
// matrix unless asked not to); a part without surface gives the box of its
// display nodes.
bool PartBoundingBox(const VTPart* part, VTBoundingBox* box, int mode = 0, bool noPartMatrix = false,
                     bool cached = false) {
    if (part && part->GetPartIFS()) {
        VTBoundingBox own;
        // The cached part box is used only when the part's local box is available and not dirty;
        // otherwise it is recomputed.
        if (cached && part->GetLocalBoundingBox(&own, mode, true) && !own.dirty)
            return part->GetBoundingBox(box, mode, noPartMatrix, true) && box->IsValid();
        return part->GetBoundingBox(box, mode, noPartMatrix, false) && box->IsValid();
    }
    // A part without surface falls back to the bounding box of its display nodes.
    VTDisplayNodes* displayNodes = part ? part->GetDisplayNodes() : nullptr;
    VTNodes* nodes = displayNodes ? displayNodes->GetNodes() : nullptr;
    if (!nodes || !nodes->GetBoundingBox(box)) return false;
    return box->IsValid();
}

}  // namespace

int VTFrame::GetMirrorRepetitions(VTMatrix4* master, bool* hasMaster, int* numCopies) const {
    const VTMirrorHandler* mirror = m_pFrameSet ? m_pFrameSet->GetMirrorHandler() : nullptr;
    *numCopies = mirror ? mirror->GetNumCopies() : 1;
    if (*numCopies < 1) *numCopies = 1;
    *hasMaster = mirror && mirror->IsEnabled() && mirror->GetPlaneMirrorMatrix(master);
    return *hasMaster ? 2 : 1;
}

bool VTFrame::GetRepetitionMatrix(int pass, int copy, const VTMatrix4& master, VTMatrix4* matrix) const {
    matrix->SetIdentity();
    if (copy > 0) {
        const VTMirrorHandler* mirror = m_pFrameSet ? m_pFrameSet->GetMirrorHandler() : nullptr;
        VTMatrix4 rotation;
        // Copy k uses rotation k - 1; a missing rotation falls back to identity rather than
        // failing.
        if (!mirror || !mirror->GetRotationCopyMatrix(copy - 1, &rotation)) rotation.SetIdentity();
        *matrix = rotation;
    }
    // The master reflection applied to the copy.
    if (pass == 1) VTMatrix4::Multiply(master, *matrix, *matrix);
    return true;
}

bool VTFrame::GetBoundingBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies) {
    if (!box) return false;
    if (withMirrorCopies) {
        VTBoundingBox plain;
        // The plain box is built once, then every non-identity repetition transforms a copy of it
        // and grows the result; with six repetitions five moved boxes are merged.
        if (!GetBoundingBox(&plain, mode, noPartMatrix, cached, false)) return false;
        *box = plain;
        VTMatrix4 master;
        bool hasMaster = false;
        int numCopies = 1;
        const int passes = GetMirrorRepetitions(&master, &hasMaster, &numCopies);
        for (int pass = 0; pass < passes; ++pass) {
            for (int copy = 0; copy < numCopies; ++copy) {
                if (pass == 0 && copy == 0) continue;
                VTMatrix4 matrix;
                GetRepetitionMatrix(pass, copy, master, &matrix);
                VTBoundingBox moved = plain;
                moved.Transform(matrix);
                box->Include(moved);
            }
        }
        box->dirty = 0;
        return true;
    }
    // The cached frame box answers only for mode 0 with part matrices, when the cache is clean and
    // valid.
    if (mode == 0 && !noPartMatrix && cached && !m_boundingBox.dirty && m_boundingBox.IsValid()) {
        *box = m_boundingBox;
        return true;
    }
    bool any = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTBoundingBox own;
        if (!PartBoundingBox(m_apParts[i], &own, mode, noPartMatrix, cached)) continue;
        // The output box is reset only when a first part contributes, so with no usable part it is
        // left untouched and the call returns false.
        if (!any) box->Reset();
        box->Include(own);
        any = true;
    }
    if (any) box->dirty = 0;
    return any;
}

void VTFrame::UpdateBoundingBox(bool force) {
    if (!force && !m_boundingBox.dirty) return;
    // Marking dirty first means that when no part yields a box the cache stays dirty and
    // GetBoundingBox will not return stale bounds.
    m_boundingBox.dirty = 1;
    VTBoundingBox box;
    bool any = false;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTBoundingBox own;
        // Uses mode 0 with part matrices and no cached part boxes, matching the case
        // GetBoundingBox serves from the cache.
        if (!PartBoundingBox(m_apParts[i], &own)) continue;
        if (!any) box.Reset();
        box.Include(own);
        any = true;
    }
    if (any) SetBoundingBox(box);
}

void VTFrame::ComputeOutlinesAndBoundingBox() {
    // Outlines are computed before the forced box update.
    for (int i = 0; i < m_apParts.GetNumItems(); ++i)
        if (m_apParts[i]) m_apParts[i]->ComputeOutlines();
    UpdateBoundingBox(true);
}

void VTFrame::SetBoundingBox(const VTBoundingBox& box) {
    // Only min and max are taken from the argument; the cache is always marked clean.
    m_boundingBox.min = box.min;
    m_boundingBox.max = box.max;
    m_boundingBox.dirty = 0;
}

// ---------------------------------------------------------------------------
// Picking

namespace {

// A pass over the parts that the filter selects by their draw style (SURFACE
// 0, OUTLINE 3); each part picks into a fresh result merged by nearness.
bool PickParts(VTFrame& frame, const VTPickRay& ray, VTPickResult* result, PartFilter filter) {
    bool hit = false;
    for (int i = 0; i < frame.GetNumParts(); ++i) {
        const VTPart* part = frame.GetPart(i);
        if (!part) continue;
        // Style 0 selects surface parts for SURFACE_PARTS and style 3 selects outline parts;
        // NOT_OUTLINE_PARTS takes every style but 3.
        const int style = part->GetDrawStyle(7);
        if (filter == SURFACE_PARTS && style != 0) continue;
        if (filter == NOT_OUTLINE_PARTS && style == 3) continue;
        if (filter == OUTLINE_PARTS && style != 3) continue;
        VTPickResult own;
        if (!part->Pick(ray, &own)) continue;
        result->MergeNearest(own);
        hit = true;
    }
    return hit;
}

void TransformPickRay(VTPickRay* ray, const VTMatrix4& matrix) {
    // The origin is transformed as a point and the direction as a direction, so translations move
    // the ray without turning it.
    ray->origin.Transform(matrix);
    ray->direction.TransformDirection(matrix);
}

}  // namespace

bool VTFrame::FindPartElementAtPoint(const VTVector& point, int* partIndex, int* element, VTubyte* face,
                                     const VTIntArray* excluded, float tolerance, bool useTree) const {
    // Reports the part's own stored index, not its loop position.
    if (!partIndex) return false;
    *partIndex = -1;
    float best = 1e30f;
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        const VTPart* part = m_apParts[i];
        if (!part) continue;
        if (excluded && excluded->Find(part->GetIndex()) >= 0) continue;
        VTBoundingBox box;
        // The cached part box gives a quick rejection before the element search.
        if (!part->GetBoundingBox(&box, 0, false, true) || !box.Contains(point)) continue;
        int foundElement = -1;
        VTubyte foundFace = 255;
        float distance = 1e30f;
        if (!part->FindElementAtPoint(point, &foundElement, &foundFace, tolerance, &distance, useTree)) continue;
        // A strictly smaller distance wins, so on ties the earlier part is kept; element and face
        // are written only on improvement.
        if (distance < best) {
            best = distance;
            *partIndex = part->GetIndex();
            if (element) *element = foundElement;
            if (face) *face = foundFace;
        }
    }
    return *partIndex >= 0;
}

bool VTFrame::PickToolItems(const VTPickRay& ray, VTPickResult* result) {
    if (!result) return false;
    bool hit = false;
    // Particle traces are not picked here; only the four other tool arrays are passed in below.
    auto pickAll = [&](auto* array) {
        for (int i = 0; array && i < array->GetNumItems(); ++i) {
            VTDisplayToolParts* item = (*array)[i];
            if (!item) continue;
            VTPickResult own;
            if (!item->Pick(ray, &own) || own.GetNumItems() == 0) continue;
            for (int k = 0; k < own.GetNumItems(); ++k) {
                VTPickItem* picked = own.GetItem(k);
                // Tags each hit with its position within its own array and the item's settings ID
                // and change count; positions restart at 0 in each array.
                picked->SetPartTypeItem(i, item->GetSettingsID());
                picked->SetPartItemVersion(item->GetSettingsChangeCount());
            }
            result->MergeNearest(own);
            hit = true;
        }
    };
    pickAll(m_papCutPlanes);
    pickAll(m_papCutSurfaces);
    pickAll(m_papIsoSurfaces);
    pickAll(m_papIsoVolumes);
    return hit;
}

bool VTFrame::Pick(const VTPickRay& ray, VTPickResult* result) {
    if (!result) return false;
    result->Clear();
    VTMatrix4 master;
    bool hasMaster = false;
    int numCopies = 1;
    const int passes = GetMirrorRepetitions(&master, &hasMaster, &numCopies);
    VTMatrix4 masterInverse;
    // A non-invertible master falls back to identity, so reflected picks then use the unmoved ray.
    if (hasMaster && !master.Invert(masterInverse)) masterInverse.SetIdentity();
    const VTMirrorHandler* mirror = m_pFrameSet ? m_pFrameSet->GetMirrorHandler() : nullptr;

    for (int pass = 0; pass < passes; ++pass) {
        for (int copy = 0; copy < numCopies; ++copy) {
            // Each repetition gets a ray moved into its local space by inverse matrices, while
            // back collects the forward matrices that map hits to world space.
            VTPickRay local = ray;
            VTMatrix4 back;
            if (pass == 1) {
                TransformPickRay(&local, masterInverse);
                back = master;
            }
            if (copy > 0) {
                VTMatrix4 rotation;
                VTMatrix4 inverse;
                if (!mirror || !mirror->GetRotationCopyMatrix(copy - 1, &rotation)) rotation.SetIdentity();
                // A non-invertible rotation also falls back to identity.
                if (!rotation.Invert(inverse)) inverse.SetIdentity();
                TransformPickRay(&local, inverse);
                back *= rotation;
            }

            VTPickResult found;
            bool hit = false;
            // Kind 0 picks all parts and tools; 1 to 3 try surface parts and tools first, with
            // kinds 1 and 2 falling back to non-outline parts and kind 2 also to outlines; 4 skips
            // outlines; 5 tries outlines only when nothing else hit; 6 picks tools only; other
            // kinds pick nothing.
            switch (ray.kind) {
                case 0:
                    hit = PickParts(*this, local, &found, NOT_OUTLINE_PARTS);
                    hit = PickParts(*this, local, &found, OUTLINE_PARTS) || hit;
                    hit = PickToolItems(local, &found) || hit;
                    break;
                case 1:
                case 2:
                case 3:
                    hit = PickParts(*this, local, &found, SURFACE_PARTS);
                    hit = PickToolItems(local, &found) || hit;
                    if (!hit && ray.kind != 3) {
                        hit = PickParts(*this, local, &found, NOT_OUTLINE_PARTS);
                        if (ray.kind == 2) hit = PickParts(*this, local, &found, OUTLINE_PARTS) || hit;
                    }
                    break;
                case 4:
                    hit = PickParts(*this, local, &found, NOT_OUTLINE_PARTS);
                    hit = PickToolItems(local, &found) || hit;
                    break;
                case 5:
                    hit = PickParts(*this, local, &found, NOT_OUTLINE_PARTS);
                    if (!hit) hit = PickParts(*this, local, &found, OUTLINE_PARTS);
                    break;
                case 6:
                    hit = PickToolItems(local, &found);
                    break;
                default:
                    break;
            }
            if (!hit) continue;
            // The identity repetition needs no mapping back; coordinates above 2.99e38 mark hits
            // without a position and are left as they are.
            if (pass != 0 || copy != 0) {
                for (int k = 0; k < found.GetNumItems(); ++k) {
                    VTPickItem* item = found.GetItem(k);
                    VTVector point = item->GetCoordinate();
                    if (point.x > 2.99e38f || point.y > 2.99e38f || point.z > 2.99e38f) continue;
                    point.Transform(back);
                    item->SetCoordinate(point);
                }
            }
            result->MergeNearest(found);
        }
    }
    // The base frame ID is stamped on the result even when nothing was hit.
    result->SetFrameID(m_iFrameID);
    return result->GetNumItems() > 0;
}

bool VTFrame::UpdateResultColors(const VTResultID& id, bool force) {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTPart* part = m_apParts[i];
        const VTPartScalarResult* result = part ? part->GetPartScalarResult() : nullptr;
        // Only parts currently showing the requested result have their fringe colors and contour
        // lines refreshed; the call always reports success.
        if (!result || !(result->GetResultID() == id)) continue;
        part->UpdateFringeColors(force);
        part->UpdateContourLines();
    }
    return true;
}

bool VTFrame::ClipParts(const VTPartitionerPlanes& planes, int mode) {
    bool ok = true;
    for (int i = 0; i < GetNumParts(); ++i)
        if (VTPart* part = GetPart(i)) ok = part->ClipSurface(planes, mode) && ok;
    return ok;
}
