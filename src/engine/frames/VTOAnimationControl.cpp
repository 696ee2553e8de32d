#include "VTOAnimationControl.h"

// ---------------------------------------------------------------------------
// VTAnimationFrame

VTAnimationFrame::VTAnimationFrame()
    : m_iFrameSetIndex(-1), m_iFrameIndex(-1), m_fDuration(-1.0f), m_iNumParticleSteps(100) {
    SetClassTag("VTAnimationFrame");
}

VTAnimationFrame::~VTAnimationFrame() {}

VTAnimationFrame::VTAnimationFrame(const VTAnimationFrame& other)
    : VTObject(other),
      VTErrorBase(other),
      m_iFrameSetIndex(other.m_iFrameSetIndex),
      m_iFrameIndex(other.m_iFrameIndex),
      m_fDuration(other.m_fDuration),
      m_iNumParticleSteps(other.m_iNumParticleSteps) {}

VTAnimationFrame& VTAnimationFrame::operator=(const VTAnimationFrame& other) {
    if (this == &other) return *this;
    VTErrorBase::operator=(other);
    m_iFrameSetIndex = other.m_iFrameSetIndex;
    m_iFrameIndex = other.m_iFrameIndex;
    m_fDuration = other.m_fDuration;
    m_iNumParticleSteps = other.m_iNumParticleSteps;
    return *this;
}

bool VTAnimationFrame::ApplyPropertyGroup(VTView* view, const VTPropertyGroup& group) {
    (void)view;
    (void)group;
    return true;
}

bool VTAnimationFrame::GetPropertyGroup(VTView* view, VTPropertyGroupAPI* group, int index) const {
    (void)view;
    (void)group;
    (void)index;
    return true;
}

VTAnimationFramePtrArray::~VTAnimationFramePtrArray() { Clear(); }

// ---------------------------------------------------------------------------
// VTAnimationControl

VTAnimationControl::VTAnimationControl()
    : m_pView(nullptr),
      m_bRunning(false),
      m_iDirection(0),
      m_iCurrentDirection(0),
      m_bCycle(false),
      m_iCurrentFrame(0),
      m_bParticleAnimation(false),
      m_iCurrentParticleStep(0),
      m_fCurrentParticleValue(0.0f),
      m_iCutPlaneIndex(-1),
      m_fCutPlaneDistance(2.0f),
      m_iCutPlaneNumFrames(0),
      m_iFirstFrameDelay(40),
      m_iLastFrameDelay(40),
      m_iFrameChangeDelay(40),
      m_uLastChangeTime(0),
      m_fTotalDuration(0.0f),
      m_iPassCounter(0) {
    SetClassTag("VTAnimationControl");
}

VTAnimationControl::~VTAnimationControl() {}

bool VTAnimationControl::SetAnimationRunning(bool running) {
    if (running == m_bRunning) return false;
    m_bRunning = running;
    m_iPassCounter = 0;
    return true;
}

void VTAnimationControl::SetAnimationDirection(int direction) {
    m_iDirection = direction;
    m_iCurrentDirection = direction;
}

void VTAnimationControl::SetFrameChangeDelay(int ms, bool alsoFirstAndLast) {
    m_iFrameChangeDelay = ms;
    if (alsoFirstAndLast) m_iFirstFrameDelay = m_iLastFrameDelay = ms;
}

VTAnimationFrame* VTAnimationControl::GetAnimationFrame(int index) const {
    if (index < 0 || index >= m_frames.GetNumItems()) return nullptr;
    return m_frames.GetAt(index);
}

VTAnimationFrame* VTAnimationControl::GetCurrentFrame() const { return GetAnimationFrame(m_iCurrentFrame); }

bool VTAnimationControl::SetCurrentAnimationFrame(int index) {
    (void)index;
    return false;
}
bool VTAnimationControl::SetCurrentAnimationStep(int step) {
    (void)step;
    return false;
}
int VTAnimationControl::GetNumAnimationSteps() const { return m_frames.GetNumItems(); }
int VTAnimationControl::GetCurrentAnimationStep() const { return m_iCurrentFrame; }
bool VTAnimationControl::StepForward() { return false; }
bool VTAnimationControl::StepBackward() { return false; }
bool VTAnimationControl::Tick(int* index) {
    if (index) *index = m_iCurrentFrame;
    return false;
}
bool VTAnimationControl::Rewind() { return false; }
bool VTAnimationControl::CreateDefaultAnimationFrames() { return true; }
bool VTAnimationControl::RemoveInvalidAnimationFrames() { return true; }
bool VTAnimationControl::UpdateFlipbookAnimation(bool invalidateAll, bool invalidateChanged) {
    (void)invalidateAll;
    (void)invalidateChanged;
    return true;
}
bool VTAnimationControl::ApplyPropertyGroup(const VTPropertyGroup& group) {
    (void)group;
    return true;
}
bool VTAnimationControl::GetPropertyGroup(VTPropertyGroupAPI* group) const {
    (void)group;
    return true;
}
bool VTAnimationControl::AddPropertyGroups(VTPropertyGroup* parent) const {
    (void)parent;
    return true;
}
bool VTAnimationControl::ApplyAllPropertyGroups(const VTPropertyGroup& group) {
    (void)group;
    return true;
}
