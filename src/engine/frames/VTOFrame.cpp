#include "VTOFrame.h"

#include "VTODataFEMModel.h"
#include "VTOPart.h"

VTFrame::VTFrame() : m_iFrameID(-1), m_iFrameKind(0), m_pFrameSet(nullptr), m_pState(nullptr), m_bFringeVisibilityStale(0) {
    SetClassTag("VTFrame");
}

VTFrame::~VTFrame() {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) delete m_apParts[i];
    m_apParts.SetSize(0);
    VTRefCountClass::Release(m_pState);
}

void VTFrame::SetState(VTDataState* state) {
    if (state == m_pState) return;
    VTRefCountClass::Release(m_pState);
    m_pState = state;
    VTRefCountClass::AddRef(m_pState);
}

void VTFrame::ReplaceSlot(int index, VTPart* part) {
    m_apParts.RemoveAt(index);
    m_apParts.InsertAt(index, part);
}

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
    if (index >= m_apParts.GetNumItems() && !m_apParts.SetSize(index + 1)) return;
    VTPart* old = m_apParts[index];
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
    if (index < 0 || index >= m_apParts.GetNumItems()) return nullptr;
    VTPart* part = m_apParts[index];
    ReplaceSlot(index, nullptr);
    return part;
}

VTPart* VTFrame::GetPartByKey(const VTItemRef& ref) const {
    for (int i = 0; i < m_apParts.GetNumItems(); ++i) {
        VTPart* part = m_apParts[i];
        if (!part) continue;
        const VTItemRef& own = part->GetPartRef();
        VTItemRef a = own;
        VTItemRef b = ref;
        a.stateID = b.stateID = -1;
        if (a.Matches(b, false, true, true)) return part;
    }
    return nullptr;
}

bool VTFrame::GetItemPosition(int itemKind, const VTSelectItemKey& key, const VTVector* offset, VTVector* position) {
    (void)offset;
    (void)position;
    if (!key.IsValid(itemKind) || !GetPartByKey(key.part)) return false;
    // Items of a part are located by the part's item lookups, which come
    // with part picking; until then no position is known.
    return false;
}

bool VTFrame::GetItemPoint(int itemKind, const VTSelectItemKey& key, int unused, float* point) {
    (void)unused;
    (void)point;
    if (key.part.geometryID < 0 || key.part.partID < 0 || key.part.modelID < 0) return false;
    if (!key.IsValid(itemKind) || !GetPartByKey(key.part)) return false;
    return false;
}

bool VTFrame::GetBoundingBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies) {
    (void)mode;
    (void)noPartMatrix;
    (void)cached;
    (void)withMirrorCopies;
    if (!box || m_boundingBox.dirty || !m_boundingBox.IsValid()) return false;
    box->min = m_boundingBox.min;
    box->max = m_boundingBox.max;
    return true;
}

void VTFrame::SetBoundingBox(const VTBoundingBox& box) {
    m_boundingBox.min = box.min;
    m_boundingBox.max = box.max;
    m_boundingBox.dirty = 0;
}

void VTFrame::GetParticleTraceRange(VTFloatRange* range) const {
    if (!range) return;
    // The frame holds no particle traces yet.
    range->SetUndefined();
}
