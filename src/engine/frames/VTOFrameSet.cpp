/*
 * Owns a list of frames together with per-part and per-set display records, scalar and vector
 * result settings, and the tool managers: cut planes, cut surfaces, iso surfaces and volumes,
 * particle traces, clip planes, annotations, primitives, selection, mirroring and legends. Part
 * records follow the parts of frame 0 and set records follow the database's set IDs; when they are
 * rebuilt, a record is carried over if its identity still matches. Attribute changes go through
 * OnPartAttributeChanged, which bumps tool change counts, the display model count and the modified
 * stamp, and dirties cached boxes. Lookups of the database, view manager and info handler walk up
 * through the parent and yield null at the first missing link.
 */
#include "VTOFrameSet.h"

#include <cstdarg>

#include "VTOAPIInstance.h"
#include "VTOAnnotation.h"
#include "VTOClipPlane.h"
#include "VTOColorLegend.h"
#include "VTODataFEMModel.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrame.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOFrameSetSetAttributes.h"
#include "VTOFramebuffer.h"
#include "VTOMirrorHandler.h"
#include "VTOPart.h"
#include "VTOPrimitive.h"
#include "VTOProperties.h"
#include "VTOResultSettings.h"
#include "VTOSelectionManager.h"
#include "VTOToolManagers.h"
#include "VTOTrace.h"

// File tag passed to VTErrorLocation, so that allocation errors reported by MissingComponent name
// this file.
#define VTO_FRAME_SET_FILE "VTOFrameSet"

// ---------------------------------------------------------------------------
// VTFrameSetAttributes

VTFrameSetAttributes::VTFrameSetAttributes()
    : m_fOutlineCreaseAngle(1.0471976f),
      m_fNormalEdgeThreshold(1.0471976f),
      m_bShowUndeformedModel(false),
      m_undeformedColor(0, 0, 255),
      m_bShowBoundingBox(false),
      m_bShowBoundingBoxAnnotations(true),
      m_boundingBoxColor(255, 255, 255),
      m_iMaxNumLabelsToDraw(233),
      m_iMaxNumLabelsToSort(1000),
      m_bMinMaxLabelsWithItemIdentity(false),
      m_iPartHighlightMode(1),
      m_iMinNumPixelsPartCulling(20),
      m_bComplementMesh(false),
      m_iMinNumLegendRows(1),
      m_bLegendsLeftSideOnly(false),
      m_bElementVectorsOnTop(false) {
    // The two angle fields start from the same value; the bounding box is off by default, but its
    // annotations are on.
    SetClassTag("VTFrameSetAttributes");
}

VTFrameSetAttributes::~VTFrameSetAttributes() {}

// ---------------------------------------------------------------------------
// Construction and teardown

VTFrameSet::VTFrameSet()
    : VTErrorBase(false),
      m_pParent(nullptr),
      m_iID(-1),
      m_pFrameGenerator(nullptr),
      m_pSelectionManager(nullptr),
      m_pMirrorHandler(nullptr),
      m_pCutPlaneManager(nullptr),
      m_pCutSurfaceManager(nullptr),
      m_pIsoSurfaceManager(nullptr),
      m_pIsoVolumeManager(nullptr),
      m_pParticleTraceManager(nullptr),
      m_pClipPlaneManager(nullptr),
      m_pAnnotationManager(nullptr),
      m_pPrimitiveManager(nullptr),
      m_iDisplayModelCount(0),
      m_uModifiedStamp(0),
      m_bDrawingBlocked(false),
      m_bPartVisibilityChanged(false),
      m_fLegendTopMargin(35.0f),
      m_fLegendBottomMargin(80.0f),
      m_pColorLegendHandler(nullptr) {
    // Every pointer is set to null in the initialiser list first, so the destructor and Clear can
    // test each one even if a VTNew below yields null.
    SetClassTag("VTFrameSet");
    // Each component on its own; one that cannot be had stays null.
    m_pCutPlaneManager = VTNew<VTCutPlaneManager>(this);
    m_pCutSurfaceManager = VTNew<VTCutSurfaceManager>(this);
    m_pIsoSurfaceManager = VTNew<VTIsoSurfaceManager>(this);
    m_pIsoVolumeManager = VTNew<VTIsoVolumeManager>(this);
    m_pParticleTraceManager = VTNew<VTParticleTraceManager>(this);
    m_pFrameGenerator = VTNew<VTFrameGenerator>(this);
    // The selection manager is built without an owner and is linked to this set on the
    // next-but-five line, once construction of the other parts has been tried.
    m_pSelectionManager = VTNew<VTSelectionManager>(nullptr);
    m_pMirrorHandler = VTNew<VTMirrorHandler>();
    m_pClipPlaneManager = VTNew<VTClipPlaneManager>();
    m_pAnnotationManager = VTNew<VTAnnotationManager>(this);
    m_pPrimitiveManager = VTNew<VTPrimitiveManager>();
    m_pColorLegendHandler = VTNew<VTColorLegendHandler>();
    if (m_pSelectionManager) m_pSelectionManager->SetFrameSet(this);
    // The stamp starts from a fresh unique ID rather than zero, so a fresh set differs from any
    // stamp recorded earlier elsewhere.
    m_uModifiedStamp = static_cast<unsigned int>(VTGetNextUniqueID());
    // An unset user box; FormBox only merges it once IsValid holds, after SetUserBoundingBox.
    m_userBox.Reset();
}

VTFrameSet::~VTFrameSet() {
    // Frames, part records, set records and result settings are owned through their arrays, so
    // each item is deleted here before the arrays are emptied.
    for (int i = 0; i < m_apFrames.GetNumItems(); ++i) delete m_apFrames[i];
    for (int i = 0; i < m_apPartAttributes.GetNumItems(); ++i) delete m_apPartAttributes[i];
    for (int i = 0; i < m_apSetAttributes.GetNumItems(); ++i) delete m_apSetAttributes[i];
    for (int i = 0; i < m_apScalarSettings.GetNumItems(); ++i) delete m_apScalarSettings[i];
    for (int i = 0; i < m_apVectorSettings.GetNumItems(); ++i) delete m_apVectorSettings[i];
    m_apFrames.SetSize(0);
    m_apPartAttributes.SetSize(0);
    m_apSetAttributes.SetSize(0);
    m_apScalarSettings.SetSize(0);
    m_apVectorSettings.SetSize(0);
    delete m_pCutPlaneManager;
    delete m_pCutSurfaceManager;
    delete m_pIsoSurfaceManager;
    delete m_pIsoVolumeManager;
    delete m_pParticleTraceManager;
    delete m_pFrameGenerator;
    // The selection's destructor must not stamp a frame set going away.
    if (m_pSelectionManager) m_pSelectionManager->SetFrameSet(nullptr);
    delete m_pSelectionManager;
    delete m_pMirrorHandler;
    delete m_pClipPlaneManager;
    delete m_pAnnotationManager;
    delete m_pPrimitiveManager;
    delete m_pColorLegendHandler;
}

// Reports an allocation error located at the given function and line; callers pass its result on
// as their own return value.
bool VTFrameSet::MissingComponent(const char* function, int line) {
    return SetAllocError(VTErrorLocation(VTO_FRAME_SET_FILE, function, line));
}

void VTFrameSet::Dump() {
    VTTraceF(">>>>VTFrameSet");
    VTTraceF("  m_iID: %d", m_iID);
}

// Factory hooks that give plain objects; VTNew may yield null, and callers are expected to check.
VTFrame* VTFrameSet::CreateFrame() { return VTNew<VTFrame>(); }

VTPart* VTFrameSet::CreatePart() { return VTNew<VTPart>(static_cast<VTubyte>(0)); }

VTColorLegend* VTFrameSet::CreateColorLegend() { return VTNew<VTColorLegend>(); }

VTColorLegend* VTFrameSet::GetColorLegend(int kind, VTResultID& id) const {
    if (!m_pColorLegendHandler) return nullptr;
    // A result legend asked for with both IDs at -1 means the generator's current fringe result;
    // the caller's id is overwritten, so it learns which result was used.
    if (kind == VTColorLegend::KIND_RESULT && id.resultID == -1 && id.sectionID == -1 && m_pFrameGenerator)
        id = m_pFrameGenerator->GetFringeResultID();
    return m_pColorLegendHandler->GetLegend(kind, id);
}

// Marks the undeformed box dirty first, because the frames that built it are deleted on the next
// line.
void VTFrameSet::Clear() {
    m_undeformedBox.dirty = 1;
    SetNumFrames(0);
    SetNumPartAttributes(0);
    for (int i = 0; i < m_apScalarSettings.GetNumItems(); ++i) delete m_apScalarSettings[i];
    for (int i = 0; i < m_apVectorSettings.GetNumItems(); ++i) delete m_apVectorSettings[i];
    m_apScalarSettings.SetSize(0);
    m_apVectorSettings.SetSize(0);

    // The check is taken before clearing, so every component that does exist is still cleared and
    // a missing one is reported once at the end.
    const bool complete = m_pSelectionManager && m_pMirrorHandler && m_pCutPlaneManager && m_pCutSurfaceManager &&
                          m_pIsoSurfaceManager && m_pIsoVolumeManager && m_pParticleTraceManager &&
                          m_pClipPlaneManager && m_pAnnotationManager && m_pColorLegendHandler;
    if (m_pSelectionManager) m_pSelectionManager->Clear();
    if (m_pMirrorHandler) m_pMirrorHandler->Reset();
    if (m_pCutPlaneManager) m_pCutPlaneManager->Clear();
    if (m_pCutSurfaceManager) m_pCutSurfaceManager->Clear();
    if (m_pIsoSurfaceManager) m_pIsoSurfaceManager->Clear();
    if (m_pIsoVolumeManager) m_pIsoVolumeManager->Clear();
    if (m_pParticleTraceManager) m_pParticleTraceManager->Clear();
    if (m_pClipPlaneManager) m_pClipPlaneManager->RemoveAllClipPlanes();
    // Both arguments at -1 select every annotation.
    if (m_pAnnotationManager) m_pAnnotationManager->RemoveAnnotations(-1, -1);
    if (m_pColorLegendHandler) m_pColorLegendHandler->DeleteAll();
    if (!complete) MissingComponent("VTFrameSet::Clear()", __LINE__);
}

// ---------------------------------------------------------------------------
// The way up to the engine instance

VTDatabase* VTFrameSet::GetDatabase() const { return m_pFrameGenerator ? m_pFrameGenerator->GetDatabase() : nullptr; }

// Walks parent, display manager, API instance; any null link gives a null data manager instead of
// a crash.
VTDataManager* VTFrameSet::GetDataManager() const {
    VTDisplayManager* display = m_pParent ? m_pParent->GetDisplayManager() : nullptr;
    VTDArireAPIInstance* instance = display ? display->GetAPIInstance() : nullptr;
    return instance ? instance->GetDataManager() : nullptr;
}

VTViewManager* VTFrameSet::GetViewManager() const {
    VTDisplayManager* display = m_pParent ? m_pParent->GetDisplayManager() : nullptr;
    return display ? display->GetViewManager() : nullptr;
}

VTInfoHandler* VTFrameSet::GetInfoHandler() const {
    VTDisplayManager* display = m_pParent ? m_pParent->GetDisplayManager() : nullptr;
    VTDArireAPIInstance* instance = display ? display->GetAPIInstance() : nullptr;
    return instance ? instance->GetInfoHandler() : nullptr;
}

void VTFrameSet::DebugMessage(const char* fmt, ...) {
    VTInfoHandler* handler = GetInfoHandler();
    // Returns before formatting, so the variable arguments are only formatted when debug output is
    // enabled.
    if (!handler || !handler->IsDebugInfoEnabled()) return;
    va_list args;
    va_start(args, fmt);
    VTString text = VTStringFormatV(fmt, args);
    va_end(args);
    VTInfoHandler::DebugInfo(handler, text);
}

// ---------------------------------------------------------------------------
// Frames

VTFrame* VTFrameSet::GetFrame(int index) const {
    // Out-of-range indices, negative ones included, give null instead of failing.
    return index >= 0 && index < m_apFrames.GetNumItems() ? m_apFrames[index] : nullptr;
}

bool VTFrameSet::SetFrame(int index, VTFrame* frame) {
    if (index < 0) return false;
    // Writing past the end first grows the array; new slots are then filled by the replacement
    // below.
    if (index >= m_apFrames.GetNumItems() && !m_apFrames.SetSize(index + 1)) return false;
    VTFrame* old = m_apFrames[index];
    // Storing the same frame again keeps it alive; only a different frame replaces and deletes the
    // old one. Passing null deletes the frame at that slot and leaves the slot empty.
    if (old != frame) {
        delete old;
        m_apFrames.RemoveAt(index);
        m_apFrames.InsertAt(index, frame);
    }
    // Each stored frame is pointed back to this set, even when it was already there.
    if (frame) frame->SetFrameSet(this);
    return true;
}

bool VTFrameSet::SetNumFrames(int n) {
    // A negative count is treated as zero, so SetNumFrames(-1) deletes every frame.
    if (n < 0) n = 0;
    // Shrinking cannot fail; the array does not touch its items.
    for (int i = n; i < m_apFrames.GetNumItems(); ++i) delete m_apFrames[i];
    return m_apFrames.SetSize(n);
}

// Collects one part per frame. With index >= 0 it takes part index from each frame; with index < 0
// and ref.partID < 0 it takes every part; otherwise it looks each frame up by ref. An index at or
// past the part record count yields an empty list.
int VTFrameSet::GetPartsOfFrames(int index, const VTItemRef& ref, VTOArray<VTPart*>& parts) const {
    parts.SetSize(0);
    if (index >= GetNumPartAttributes()) return 0;
    for (int f = 0; f < m_apFrames.GetNumItems(); ++f) {
        VTFrame* frame = m_apFrames[f];
        if (!frame) continue;
        if (index >= 0) {
            if (index < frame->GetNumParts() && frame->GetPart(index)) parts.Add(frame->GetPart(index));
        } else if (ref.partID < 0) {
            for (int p = 0; p < frame->GetNumParts(); ++p)
                if (frame->GetPart(p)) parts.Add(frame->GetPart(p));
        } else {
            VTPart* part = frame->GetPartByKey(ref);
            if (part) parts.Add(part);
        }
    }
    return parts.GetNumItems();
}

bool VTFrameSet::GetItemPosition(int frameIndex, int itemKind, const VTSelectItemKey& key, const VTVector* offset,
                                 VTVector* position) {
    VTFrame* frame = GetFrame(frameIndex);
    return frame ? frame->GetItemPosition(itemKind, key, offset, position) : false;
}

bool VTFrameSet::GetItemPoint(int frameIndex, int itemKind, const VTSelectItemKey& key, int unused, float* point) {
    VTFrame* frame = GetFrame(frameIndex);
    return frame ? frame->GetItemPoint(itemKind, key, unused, point) : false;
}

// ---------------------------------------------------------------------------
// Part attributes

VTFrameSetPartAttributes* VTFrameSet::GetPartAttributes(int index) const {
    return index >= 0 && index < m_apPartAttributes.GetNumItems() ? m_apPartAttributes[index] : nullptr;
}

// A ref field at -1 is a wildcard. Example: ref {partID 5, modelID -1} matches a record with part
// ID 5 under any model. Records without a part ID (< 0) never match.
bool VTFrameSet::RecordMatches(const VTFrameSetPartAttributes* record, const VTItemRef& ref) {
    if (!record || record->GetPartID() < 0) return false;
    if (ref.partID != -1 && record->GetPartID() != ref.partID) return false;
    return ref.modelID == -1 || record->GetModelID() == ref.modelID;
}

// Linear search; returns the first matching record, so with wildcards the lowest index wins.
int VTFrameSet::FindPartAttributes(const VTItemRef& ref) const {
    for (int i = 0; i < m_apPartAttributes.GetNumItems(); ++i)
        if (RecordMatches(m_apPartAttributes[i], ref)) return i;
    return -1;
}

VTFrameSetPartAttributes* VTFrameSet::GetPartAttributes(const VTItemRef& ref) const {
    return GetPartAttributes(FindPartAttributes(ref));
}

// Shrinking deletes the records cut off; growing adds new records tied to this set. A failed VTNew
// leaves a null slot, which readers of the array skip.
bool VTFrameSet::SetNumPartAttributes(int n) {
    if (n < 0) n = 0;
    const int count = m_apPartAttributes.GetNumItems();
    if (n == count) return true;
    if (n < count) {
        for (int i = n; i < count; ++i) delete m_apPartAttributes[i];
        return m_apPartAttributes.SetSize(n);
    }
    if (!m_apPartAttributes.SetSize(n)) return false;
    for (int i = count; i < n; ++i) {
        VTFrameSetPartAttributes* record = VTNew<VTFrameSetPartAttributes>();
        if (record) record->SetFrameSet(this);
        // RemoveAt followed by InsertAt at the same index is how a slot is overwritten, keeping
        // the array length unchanged.
        m_apPartAttributes.RemoveAt(i);
        m_apPartAttributes.InsertAt(i, record);
    }
    return true;
}

// Rebuilds the part records so that slot i follows part i of frame 0. With no frames all records
// are dropped; a missing frame 0 is a failure with the records left untouched.
bool VTFrameSet::UpdatePartAttributes() {
    if (m_apFrames.GetNumItems() == 0) return SetNumPartAttributes(0), true;
    VTFrame* first = m_apFrames[0];
    if (!first) return false;

    const int n = first->GetNumParts();
    const int oldCount = m_apPartAttributes.GetNumItems();
    // Fast path: same count and every non-null part still matches its record's part and model ID,
    // so nothing is rebuilt and user edits stay as they are.
    if (oldCount == n) {
        bool same = true;
        for (int i = 0; same && i < n; ++i) {
            VTPart* part = first->GetPart(i);
            if (!part) continue;
            const VTFrameSetPartAttributes* record = m_apPartAttributes[i];
            same = record && record->GetPartID() >= 0 && record->GetPartID() == part->GetPartRef().partID &&
                   record->GetModelID() == part->GetPartRef().modelID;
        }
        if (same) return true;
    }

    // The new records, and a copy of the old list (the array may shrink).
    VTFrameSetPartAttributes** records =
        static_cast<VTFrameSetPartAttributes**>(VTMemAlloc(sizeof(VTFrameSetPartAttributes*) * (size_t)(n > 0 ? n : 1)));
    VTFrameSetPartAttributes** old = static_cast<VTFrameSetPartAttributes**>(
        VTMemAlloc(sizeof(VTFrameSetPartAttributes*) * (size_t)(oldCount > 0 ? oldCount : 1)));
    if (!records || !old) {
        VTMemFree(records);
        VTMemFree(old);
        return MissingComponent("VTFrameSet::UpdatePartAttributes()", __LINE__);
    }
    // The old pointers are copied out so that matches can still be read from them, and deleted
    // later, whatever size the array takes.
    for (int i = 0; i < oldCount; ++i) old[i] = m_apPartAttributes[i];

    for (int i = 0; i < n; ++i) {
        records[i] = VTNew<VTFrameSetPartAttributes>();
        if (!records[i]) continue;
        records[i]->SetFrameSet(this);
        VTPart* part = first->GetPart(i);
        const VTFrameSetPartAttributes* match = nullptr;
        // Searches every old record, not just slot i, so a part that moved position keeps its
        // edited attributes.
        if (part)
            for (int k = 0; !match && k < oldCount; ++k)
                if (RecordMatches(old[k], part->GetPartRef())) match = old[k];
        if (match) {
            records[i]->CopyFrom(*match);
            continue;
        }
        // A part without a match starts from database or default values on a stack record, then
        // the OnPartAttributesCreated hook may adjust it before it is copied in.
        VTFrameSetPartAttributes temporary;
        if (part) InitPartAttributes(part->GetPartRef(), i, &temporary);
        OnPartAttributesCreated(&temporary);
        records[i]->CopyFrom(temporary);
    }

    // If resizing fails, the new records are dropped and the array keeps its old records, so the
    // set stays consistent.
    if (!m_apPartAttributes.SetSize(n)) {
        for (int i = 0; i < n; ++i) delete records[i];
        VTMemFree(records);
        VTMemFree(old);
        return MissingComponent("VTFrameSet::UpdatePartAttributes()", __LINE__);
    }
    // The old records are deleted only after all copies from them are done.
    for (int i = 0; i < oldCount; ++i) delete old[i];
    for (int i = 0; i < n; ++i) {
        m_apPartAttributes.RemoveAt(i);
        m_apPartAttributes.InsertAt(i, records[i]);
    }
    VTMemFree(records);
    VTMemFree(old);
    return true;
}

void VTFrameSet::InitPartAttributes(const VTItemRef& ref, int index, VTFrameSetPartAttributes* record) {
    if (!record) return;
    VTDatabase* database = GetDatabase();
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    // Attributes stored with the part in the database take precedence over the defaults chosen by
    // position.
    VTDataFEMPartInfo* info = metaData ? metaData->FindFEMPartInfo(ref.geometryID, ref.partID) : nullptr;
    if (info && info->GetPartAttributes()) {
        record->CopyFrom(*info->GetPartAttributes());
        // The record keeps its part's identity, so that it follows the part
        // through later generations.
        record->SetPartID(ref.partID, ref.modelID);
        return;
    }
    VTFrameSetPartAttributes fresh;
    // Defaults depend on the part's position, so two new parts at different indices can start
    // differently.
    fresh.SetDefaults(index);
    fresh.SetPartID(ref.partID, ref.modelID);
    record->CopyFrom(fresh);
}

// Fills the arrays with IDs for the records first..last inclusive; negative bounds mean the whole
// range. Example: 4 records, first -1, last -1 gives first 0, last 3, n 4. An empty list, a null
// partIDs or a range past the end returns false.
bool VTFrameSet::GetPartIDs(int first, int last, VTIntArray* partIDs, VTIntArray* modelIDs) const {
    const int count = m_apPartAttributes.GetNumItems();
    if (count == 0 || !partIDs) return false;
    if (last < 0) last = count - 1;
    if (first < 0) first = 0;
    if (first > last || last > count - 1) return false;
    const int n = last - first + 1;
    if (!partIDs->Alloc(n, -1, true)) return false;
    if (modelIDs && !modelIDs->Alloc(n, -1, true)) return false;
    for (int i = first; i <= last; ++i) {
        const VTFrameSetPartAttributes* record = m_apPartAttributes[i];
        (*partIDs)[i - first] = record ? record->GetPartID() : -1;
        // Null records give -1 in both arrays, so the positions still line up with the record
        // indices.
        if (modelIDs) (*modelIDs)[i - first] = record ? record->GetModelID() : -1;
    }
    return true;
}

VTString VTFrameSet::GetPartName(int index) const {
    // The name comes from the database meta data reached through frame 0's state; any missing
    // link, or an index out of range for frame 0, gives an empty string.
    VTFrame* first = GetFrame(0);
    VTDataState* state = first ? first->GetState() : nullptr;
    VTDatabase* database = state ? state->GetDatabase() : nullptr;
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    VTPart* part = metaData && index >= 0 && index < first->GetNumParts() ? first->GetPart(index) : nullptr;
    VTDataFEMPartInfo* info = part ? metaData->FindFEMPartInfo(part->GetPartRef().geometryID, part->GetPartRef().partID) : nullptr;
    return info ? info->m_sName : VTString();
}

// Returns true and writes the value only when every record in range that has the property agrees.
// Records without it are skipped, and if none has it the result is false. Example: values 2, 2, 3
// give false; 2, null record, 2 give true with 2.
bool VTFrameSet::GetCommonPartAttributeValue(VTPropertyValue* value, int first, int last) const {
    if (!value) return false;
    const int count = m_apPartAttributes.GetNumItems();
    // A last out of range is clamped to the final record; with no records it becomes -1 and the
    // loop does nothing.
    if (last < 0 || last > count - 1) last = count - 1;
    if (first < 0) first = 0;
    VTPropertyValue common(value->GetID());
    VTPropertyValue answer(value->GetID());
    bool any = false;
    for (int i = first; i <= last; ++i) {
        const VTFrameSetPartAttributes* record = m_apPartAttributes[i];
        if (!record || !record->GetProperty(value->GetID(), &answer)) continue;
        if (!any) {
            common = answer;
            any = true;
        } else if (common != answer) {
            return false;
        }
    }
    if (!any) return false;
    *value = common;
    return true;
}

bool VTFrameSet::GetCommonPartAttributeBool(int propertyID, bool* value, int first, int last) const {
    VTPropertyValue common(propertyID);
    if (!GetCommonPartAttributeValue(&common, first, last)) return false;
    if (value) *value = common.GetBool();
    return true;
}

bool VTFrameSet::GetCommonPartAttributeInt(int propertyID, int* value, int first, int last) const {
    VTPropertyValue common(propertyID);
    if (!GetCommonPartAttributeValue(&common, first, last)) return false;
    if (value) *value = common.GetInt();
    return true;
}

// Applies the value to every record in range; returns true if at least one record reported a
// change, so an already-uniform range returns false.
bool VTFrameSet::SetCommonPartAttributeBool(int propertyID, bool value, int first, int last) {
    VTPropertyValue property(propertyID);
    property.SetBool(value);
    const int count = m_apPartAttributes.GetNumItems();
    if (last < 0 || last > count - 1) last = count - 1;
    if (first < 0) first = 0;
    bool changed = false;
    for (int i = first; i <= last; ++i)
        if (m_apPartAttributes[i] && m_apPartAttributes[i]->ApplyProperty(property, nullptr)) changed = true;
    return changed;
}

bool VTFrameSet::SetCommonPartAttributeInt(int propertyID, int value, int first, int last) {
    VTPropertyValue property(propertyID);
    property.SetInt(value);
    const int count = m_apPartAttributes.GetNumItems();
    if (last < 0 || last > count - 1) last = count - 1;
    if (first < 0) first = 0;
    bool changed = false;
    for (int i = first; i <= last; ++i)
        if (m_apPartAttributes[i] && m_apPartAttributes[i]->ApplyProperty(property, nullptr)) changed = true;
    return changed;
}

// ---------------------------------------------------------------------------
// Set attributes

VTFrameSetSetAttributes* VTFrameSet::GetSetAttributes(int setID) const {
    // Search by set ID, not by position; GetSetAttributesAt does the positional lookup.
    for (int i = 0; i < m_apSetAttributes.GetNumItems(); ++i)
        if (m_apSetAttributes[i] && m_apSetAttributes[i]->GetSetID() == setID) return m_apSetAttributes[i];
    return nullptr;
}

VTFrameSetSetAttributes* VTFrameSet::GetSetAttributesAt(int index) const {
    return index >= 0 && index < m_apSetAttributes.GetNumItems() ? m_apSetAttributes[index] : nullptr;
}

// Rebuilds the set records to follow the database's set IDs in order, keeping the records of sets
// that remain and giving new sets a default colour by position.
bool VTFrameSet::UpdateSetAttributes() {
    VTDatabase* database = GetDatabase();
    if (!database) return false;
    VTIntArray setIDs;
    VTDatabaseMetaData* metaData = database->GetMetaData();
    if (metaData) metaData->GetSetIDs(setIDs);
    // Without IDs from the meta data the data set manager is asked instead; a null set adds -1 to
    // keep the positions aligned.
    if (setIDs.GetNumItems() == 0) {
        setIDs.Free();
        VTDataSetManager* sets = database->GetDataSetManager();
        for (int i = 0; sets && i < sets->GetNumSets(); ++i) {
            VTDataSet* set = sets->GetSetAt(i);
            if (!setIDs.Add(set ? set->GetID() : -1)) return MissingComponent("VTFrameSet::UpdateSetAttributes()", __LINE__);
        }
    }
    const int n = setIDs.GetNumItems();
    const int oldCount = m_apSetAttributes.GetNumItems();
    if (oldCount == n) {
        bool same = true;
        for (int i = 0; same && i < n; ++i)
            same = m_apSetAttributes[i] && m_apSetAttributes[i]->GetSetID() == setIDs[i];
        if (same) return true;
    }

    VTFrameSetSetAttributes** records =
        static_cast<VTFrameSetSetAttributes**>(VTMemAlloc(sizeof(VTFrameSetSetAttributes*) * (size_t)(n > 0 ? n : 1)));
    VTFrameSetSetAttributes** old = static_cast<VTFrameSetSetAttributes**>(
        VTMemAlloc(sizeof(VTFrameSetSetAttributes*) * (size_t)(oldCount > 0 ? oldCount : 1)));
    if (!records || !old) {
        VTMemFree(records);
        VTMemFree(old);
        return MissingComponent("VTFrameSet::UpdateSetAttributes()", __LINE__);
    }
    for (int i = 0; i < oldCount; ++i) old[i] = m_apSetAttributes[i];
    for (int i = 0; i < n; ++i) {
        records[i] = VTNew<VTFrameSetSetAttributes>();
        if (!records[i]) continue;
        const int setID = setIDs[i];
        // A negative ID leaves the freshly made record at its defaults, with no set ID or colour
        // assigned.
        if (setID < 0) continue;  // the defaults
        const VTFrameSetSetAttributes* match = nullptr;
        for (int k = 0; !match && k < oldCount; ++k)
            if (old[k] && old[k]->GetSetID() == setID) match = old[k];
        if (match) {
            records[i]->CopyFrom(*match);
        } else {
            records[i]->SetDefaultColor(i);
            records[i]->SetSetID(setID);
        }
    }
    // On failure the new records are dropped and the old ones stay in place, as in
    // UpdatePartAttributes.
    if (!m_apSetAttributes.SetSize(n)) {
        for (int i = 0; i < n; ++i) delete records[i];
        VTMemFree(records);
        VTMemFree(old);
        return MissingComponent("VTFrameSet::UpdateSetAttributes()", __LINE__);
    }
    for (int i = 0; i < oldCount; ++i) delete old[i];
    for (int i = 0; i < n; ++i) {
        m_apSetAttributes.RemoveAt(i);
        m_apSetAttributes.InsertAt(i, records[i]);
    }
    VTMemFree(records);
    VTMemFree(old);
    return true;
}

// ---------------------------------------------------------------------------
// Result settings

bool VTFrameSet::AddScalarSettings(VTScalarSettings* settings) {
    if (!settings || FindScalarSettings(settings->GetResultID()) >= 0) return false;
    return m_apScalarSettings.Add(settings) >= 0;
}

bool VTFrameSet::AddVectorSettings(VTVectorSettings* settings) {
    if (!settings || FindVectorSettings(settings->GetResultID()) >= 0) return false;
    return m_apVectorSettings.Add(settings) >= 0;
}

int VTFrameSet::FindScalarSettings(const VTResultID& id) const {
    for (int i = 0; i < m_apScalarSettings.GetNumItems(); ++i)
        if (m_apScalarSettings[i] && m_apScalarSettings[i]->GetResultID() == id) return i;
    return -1;
}

int VTFrameSet::FindVectorSettings(const VTResultID& id) const {
    for (int i = 0; i < m_apVectorSettings.GetNumItems(); ++i)
        if (m_apVectorSettings[i] && m_apVectorSettings[i]->GetResultID() == id) return i;
    return -1;
}

VTScalarSettings* VTFrameSet::GetScalarSettings(VTResultID& id) const {
    // The undefined ID stands for the generator's current fringe result, and the caller's id is
    // updated to it.
    if (id == VTUndefinedResultID && m_pFrameGenerator) id = m_pFrameGenerator->GetFringeResultID();
    const int index = FindScalarSettings(id);
    return index >= 0 ? m_apScalarSettings[index] : nullptr;
}

VTVectorSettings* VTFrameSet::GetVectorSettings(const VTResultID& id) const {
    const int index = FindVectorSettings(id);
    return index >= 0 ? m_apVectorSettings[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Results in use

int VTFrameSet::GetUsedScalarResultIDs(VTResultIDArray& ids) {
    // Without a generator the list starts empty and the error is reported, but tool results are
    // still merged, so the count may still be non-zero.
    if (!m_pFrameGenerator) {
        ids.Free();
        MissingComponent("VTFrameSet::GetUsedScalarResultIDs()", __LINE__);
    } else {
        m_pFrameGenerator->GetUsedScalarResultIDs(ids, true, true, true);
    }
    VTResultIDArray used;
    // The same scratch array is reused for each manager before its contents are merged into ids.
    if (m_pCutPlaneManager) m_pCutPlaneManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pIsoSurfaceManager) m_pIsoSurfaceManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pIsoVolumeManager) m_pIsoVolumeManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pParticleTraceManager) m_pParticleTraceManager->GetUsedScalarResultIDs(used, true), ids.Merge(used);
    return ids.GetNumItems();
}

// Unlike the scalar form, iso volumes are not consulted here.
int VTFrameSet::GetUsedVectorResultIDs(VTResultIDArray& ids) {
    if (!m_pFrameGenerator) {
        ids.Free();
        MissingComponent("VTFrameSet::GetUsedVectorResultIDs()", __LINE__);
    } else {
        m_pFrameGenerator->GetUsedVectorResultIDs(ids, true, true);
    }
    VTResultIDArray used;
    if (m_pCutPlaneManager) m_pCutPlaneManager->GetUsedVectorResultIDs(used), ids.Merge(used);
    if (m_pIsoSurfaceManager) m_pIsoSurfaceManager->GetUsedVectorResultIDs(used), ids.Merge(used);
    if (m_pParticleTraceManager) m_pParticleTraceManager->GetUsedVectorResultIDs(used), ids.Merge(used);
    return ids.GetNumItems();
}

// Unlike the two counters above, this also asks the cut surface manager, optionally adds the
// generator's fringe and contour results, and drops undefined IDs at the end.
void VTFrameSet::GetResultIDsInUse(VTResultIDArray& ids, bool withGenerator) {
    ids.Free();
    if (withGenerator && m_pFrameGenerator) {
        ids.AddUnique(m_pFrameGenerator->GetFringeResultID());
        ids.AddUnique(m_pFrameGenerator->GetContourResultID());
    }
    VTResultIDArray used;
    if (m_pIsoSurfaceManager) m_pIsoSurfaceManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pIsoVolumeManager) m_pIsoVolumeManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pCutPlaneManager) m_pCutPlaneManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pCutSurfaceManager) m_pCutSurfaceManager->GetUsedScalarResultIDs(used), ids.Merge(used);
    if (m_pParticleTraceManager) m_pParticleTraceManager->GetUsedScalarResultIDs(used, true), ids.Merge(used);
    ids.RemoveUndefined();
}

// ---------------------------------------------------------------------------
// Change tracking

void VTFrameSet::SetModified() { m_uModifiedStamp = static_cast<unsigned int>(VTGetNextUniqueID()); }

// Every existing manager is still bumped; the return is false only when a needed manager is
// missing. Particle traces are skipped unless requested and always get false for the visible-parts
// flag.
bool VTFrameSet::IncrementToolChangeCounts(bool visiblePartsOnly, bool withParticleTraces) {
    bool complete = true;
    if (!m_pCutPlaneManager || !m_pCutSurfaceManager || !m_pIsoSurfaceManager || !m_pIsoVolumeManager ||
        (withParticleTraces && !m_pParticleTraceManager))
        complete = MissingComponent("VTFrameSet::IncrementToolChangeCounts()", __LINE__);
    if (m_pCutPlaneManager) m_pCutPlaneManager->IncrementChangeCounts(visiblePartsOnly);
    if (m_pCutSurfaceManager) m_pCutSurfaceManager->IncrementChangeCounts(visiblePartsOnly);
    if (m_pIsoSurfaceManager) m_pIsoSurfaceManager->IncrementChangeCounts(visiblePartsOnly);
    if (m_pIsoVolumeManager) m_pIsoVolumeManager->IncrementChangeCounts(visiblePartsOnly);
    if (withParticleTraces && m_pParticleTraceManager) m_pParticleTraceManager->IncrementChangeCounts(false);
    return complete;
}

// Each property ID is mapped to the cached state it invalidates; every path, the default included,
// ends by renewing the modified stamp.
void VTFrameSet::OnPartAttributeChanged(int propertyID) {
    switch (propertyID) {
        case 16001:
            m_bPartVisibilityChanged = true;
            IncrementToolChangeCounts(true, false);
            IncrementDisplayModelCount();
            break;
        case 16003:
        case 16004:
            // These two IDs dirty the current box and each frame's box and bump the tool counts;
            // only the first of the two also bumps the display model count.
            m_currentBox.dirty = 1;
            for (int i = 0; i < m_apFrames.GetNumItems(); ++i)
                if (m_apFrames[i]) m_apFrames[i]->InvalidateBoundingBox();
            IncrementToolChangeCounts(false, true);
            if (propertyID == 16003) IncrementDisplayModelCount();
            break;
        case 16038: {
            // An ID of (-1, -1) asks for the current fringe settings; frames' fringe visibility is
            // refreshed only when those settings carry a filter.
            VTResultID fringe(-1, -1);
            VTScalarSettings* settings = GetScalarSettings(fringe);
            if (settings && settings->GetFilter())
                for (int i = 0; i < m_apFrames.GetNumItems(); ++i)
                    if (m_apFrames[i]) m_apFrames[i]->InvalidateFringeVisibility();
            IncrementDisplayModelCount();
            break;
        }
        case 16005:
        case 16039:
        case 16100:
        case 16101:
        case 16106:
            IncrementDisplayModelCount();
            break;
        default:
            break;
    }
    SetModified();
}

// ---------------------------------------------------------------------------
// Bounding boxes

bool VTFrameSet::FormBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies) {
    // Merges every frame box that can be formed plus a valid user box; returns false, with the box
    // left reset, when neither exists.
    box->Reset();
    bool any = false;
    for (int i = 0; i < m_apFrames.GetNumItems(); ++i) {
        VTFrame* frame = m_apFrames[i];
        VTBoundingBox frameBox;
        if (frame && frame->GetBoundingBox(&frameBox, mode, noPartMatrix, cached, withMirrorCopies)) {
            box->Include(frameBox);
            any = true;
        }
    }
    if (m_userBox.IsValid()) {
        box->Include(m_userBox);
        any = true;
    }
    return any;
}

bool VTFrameSet::GetBoundingBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies) {
    if (!box) return false;
    // The undeformed cache serves only mode 1, no part matrix, uncached, no mirror copies; these
    // are the exact arguments UpdateBoundingBoxes uses to build it.
    if (mode == 1 && noPartMatrix && !cached && !withMirrorCopies && !m_undeformedBox.dirty) {
        *box = m_undeformedBox;
        return true;
    }
    // The current cache serves only mode 0 with part matrix, cached frame boxes and no mirror
    // copies; any other combination is computed afresh.
    if (mode == 0 && !noPartMatrix && cached && !withMirrorCopies && !m_currentBox.dirty) {
        *box = m_currentBox;
        return true;
    }
    return FormBox(box, mode, noPartMatrix, cached, withMirrorCopies);
}

void VTFrameSet::UpdateBoundingBoxes(bool force) {
    // Force rebuilds both boxes; otherwise only a dirty box is rebuilt. A box whose FormBox fails
    // stays dirty and is tried again on the next call.
    if (force || m_currentBox.dirty) {
        VTBoundingBox box;
        if (FormBox(&box, 0, false, true, false)) {
            m_currentBox = box;
            m_currentBox.dirty = 0;
        }
        if (!force && !m_undeformedBox.dirty) return;
    } else if (!m_undeformedBox.dirty) {
        return;
    }
    VTBoundingBox box;
    if (FormBox(&box, 1, true, false, false)) {
        m_undeformedBox = box;
        m_undeformedBox.dirty = 0;
    }
}

// Only min and max are copied. Both caches are dirtied so that the next rebuild merges the user
// box.
void VTFrameSet::SetUserBoundingBox(const VTBoundingBox& box) {
    m_userBox.min = box.min;
    m_userBox.max = box.max;
    m_currentBox.dirty = 1;
    m_undeformedBox.dirty = 1;
}

// Updates each frame and always goes on, even after a frame fails. When only the scale changed,
// the undeformed box is kept and only the current box is rebuilt.
bool VTFrameSet::UpdateDisplacements(bool scaleChanged) {
    bool framesDone = true;
    for (int i = 0; i < m_apFrames.GetNumItems(); ++i)
        if (m_apFrames[i] && !m_apFrames[i]->UpdateDisplacements(scaleChanged)) framesDone = false;
    const bool complete = IncrementToolChangeCounts(false, true) && framesDone;
    m_currentBox.dirty = 1;
    if (!scaleChanged) m_undeformedBox.dirty = 1;
    UpdateBoundingBoxes(false);
    IncrementDisplayModelCount();
    SetModified();
    return complete;
}
