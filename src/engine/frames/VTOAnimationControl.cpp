/*
 * Plays an animation over a view's frames. Each VTAnimationFrame names a frame set index and a
 * frame index, and may carry its own duration. VTAnimationControl owns the ordered list m_frames
 * and tracks the current frame, particle step and particle value, pushing each change to the view
 * through ApplyPosition. Tick waits out a per-frame delay and then calls Step, which moves inside
 * the current frame's particle steps first and only then to a neighbouring frame, bouncing or
 * wrapping at the ends. Property groups save and restore the control and each frame, and
 * UpdateFlipbookAnimation keeps the draw context's flipbook sized to the number of animation
 * steps.
 */
#include "VTOAnimationControl.h"

#include <cfloat>
#include <climits>
#include <cstdint>

#include "VTOAPIPropertyIDs.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFramebuffer.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOSystem.h"
#include "VTOView.h"
#include "VTOViewManager.h"

// File name passed, together with __LINE__, to the error-reporting calls below.
#define VTO_ANIMATION_CONTROL_FILE "VTOAnimationControl"

namespace {

// The particle value of a position that shows no particle-trace time.
constexpr float NO_PARTICLE_VALUE = 3.4028235e38f;

// The frame set at an index of the view; null outside its frame sets.
VTFrameSet* FrameSetAt(const VTView* view, int index) {
    // Also guards against a null view, so callers can pass m_pView unchecked.
    if (!view || index < 0 || index >= view->GetNumFrameSets()) return nullptr;
    return view->GetFrameSet(index);
}

}  // namespace

// ---------------------------------------------------------------------------
// VTAnimationFrame

VTAnimationFrame::VTAnimationFrame()
    : m_iFrameSetIndex(-1), m_iFrameIndex(-1), m_fDuration(-1.0f), m_iNumParticleSteps(100) {
    // The initializers mark an unset entry: indices of -1 point at no frame, and a negative
    // duration makes Tick and ComputeTotalDuration fall back to the control's delays.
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
    // Only VTErrorBase and the four fields are assigned; the VTObject part of this object is left
    // as it was.
    if (this == &other) return *this;
    VTErrorBase::operator=(other);
    m_iFrameSetIndex = other.m_iFrameSetIndex;
    m_iFrameIndex = other.m_iFrameIndex;
    m_fDuration = other.m_fDuration;
    m_iNumParticleSteps = other.m_iNumParticleSteps;
    return *this;
}

// Unknown IDs and null entries are skipped, and values are stored without range checks, so the
// result is always true. Indices that no longer resolve are caught later by GetParticleRange and
// RemoveInvalidAnimationFrames.
bool VTAnimationFrame::ApplyPropertyGroup(VTView* view, const VTPropertyGroup& group) {
    const VTPropertyValue* frameSetID = nullptr;
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PI_AF_FRAME_SET_INDEX:
                m_iFrameSetIndex = value->GetInt();
                break;
            case VT_PI_AF_FRAME_INDEX:
                m_iFrameIndex = value->GetInt();
                break;
            case VT_PI_AF_NUM_PARTICLE_STEPS:
                m_iNumParticleSteps = value->GetInt();
                break;
            case VT_PI_AF_FRAME_SET_ID:
                frameSetID = value;
                break;
            default:
                break;
        }
    }
    // The ID names the frame set whatever the order of the properties, but
    // only a frame set the view knows replaces the index.
    if (frameSetID && view) {
        const int index = view->FindFrameSet(frameSetID->GetInt());
        if (index >= 0) m_iFrameSetIndex = index;
    }
    return true;
}

// User ID 0 holds the view's ID and user ID 1 holds this entry's position in the control's list.
// ApplyAllPropertyGroups reads user ID 1 to route the group back to the same entry. The && chain
// stops at the first SetInt that fails, and the frame set ID is -1 when the stored index names no
// frame set of the view.
bool VTAnimationFrame::GetPropertyGroup(VTView* view, VTPropertyGroupAPI* group, int index) const {
    if (!group) return false;
    group->SetClassType(VT_CT_ANIMATION_FRAME);
    if (group->GetNumUserIDs() >= 2) {
        group->SetUserID(0, view ? view->GetID() : -1);
        group->SetUserID(1, index);
    }
    const VTFrameSet* frameSet = FrameSetAt(view, m_iFrameSetIndex);
    return group->SetInt(VT_PI_AF_FRAME_SET_INDEX, m_iFrameSetIndex) &&
           group->SetInt(VT_PI_AF_FRAME_INDEX, m_iFrameIndex) &&
           group->SetInt(VT_PI_AF_NUM_PARTICLE_STEPS, m_iNumParticleSteps) &&
           group->SetInt(VT_PI_AF_FRAME_SET_ID, frameSet ? frameSet->GetID() : -1);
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
    // Delays are in milliseconds and default to 40. The three cut-plane fields are only stored and
    // serialized in this code.
    SetClassTag("VTAnimationControl");
}

VTAnimationControl::~VTAnimationControl() {}

// Stopping first lets the view manager update its timer before the list is emptied. Direction,
// cycle and particle mode are kept, and the duration is recomputed to 0 because no frames remain.
void VTAnimationControl::Reset() {
    SetAnimationRunning(false);
    ResizeFrames(0);
    m_iCurrentFrame = 0;
    m_iCurrentParticleStep = 0;
    m_fCurrentParticleValue = 0.0f;
    m_iFirstFrameDelay = 40;
    m_iLastFrameDelay = 40;
    m_iFrameChangeDelay = 40;
    m_iPassCounter = 0;
    ComputeTotalDuration();
}

// Returns false when the state does not change, so nothing else happens in that case. The flipbook
// texture cache is dropped on both start and stop, and the pass counter restarts either way.
bool VTAnimationControl::SetAnimationRunning(bool running) {
    if (running == m_bRunning) return false;
    m_bRunning = running;
    if (m_pView) {
        if (VTViewManager* manager = m_pView->GetViewManager()) manager->UpdateAnimationTimer();
        VTDrawContext* dc = m_pView->GetDrawContext();
        VTFlipbookAnimation* flipbook = dc ? dc->GetFlipbookAnimation() : nullptr;
        if (flipbook && flipbook->IsEnabled()) dc->InvalidateTextureCache();
    }
    m_iPassCounter = 0;
    return true;
}

// Direction 0 steps toward higher indices and any other value steps toward lower ones. Setting
// both fields undoes any reversal that a bounce left in m_iCurrentDirection.
void VTAnimationControl::SetAnimationDirection(int direction) {
    m_iDirection = direction;
    m_iCurrentDirection = direction;
}

// With alsoFirstAndLast, the first and last frames use the same delay as the middle frames.
void VTAnimationControl::SetFrameChangeDelay(int ms, bool alsoFirstAndLast) {
    m_iFrameChangeDelay = ms;
    if (alsoFirstAndLast) m_iFirstFrameDelay = m_iLastFrameDelay = ms;
    ComputeTotalDuration();
}

VTAnimationFrame* VTAnimationControl::GetAnimationFrame(int index) const {
    if (index < 0 || index >= m_frames.GetNumItems()) return nullptr;
    return m_frames.GetAt(index);
}

VTAnimationFrame* VTAnimationControl::GetCurrentFrame() const { return GetAnimationFrame(m_iCurrentFrame); }

// The (-1, -1) arguments are overwritten at once. In non-particle mode the particle time may be
// NO_PARTICLE_VALUE.
void VTAnimationControl::ApplyPosition() {
    const VTAnimationFrame* frame = GetCurrentFrame();
    if (!m_pView || !frame) return;
    VTFramePosition position(-1, -1);
    position.iFrameSetIndex = frame->m_iFrameSetIndex;
    position.iFrameIndex = frame->m_iFrameIndex;
    position.fParticleTime = m_fCurrentParticleValue;
    m_pView->SetAnimationPosition(position);
}

// An empty list is accepted and only resets the index, without touching the view. Otherwise the
// change restarts Tick's wait and the pass count. The particle step is left as it was.
bool VTAnimationControl::SetCurrentAnimationFrame(int index) {
    const int n = m_frames.GetNumItems();
    if (n == 0) {
        m_iCurrentFrame = 0;
        return true;
    }
    if (index < 0 || index >= n)
        return VTDebugError("VTAnimationControl::SetCurrentAnimationFrame()", VTO_ANIMATION_CONTROL_FILE, __LINE__,
                            "Index is out of range");
    m_iCurrentFrame = index;
    m_uLastChangeTime = VTGetTimeMs();
    m_iPassCounter = 0;
    ApplyPosition();
    return true;
}

// Maps a global step to an entry and a local step. For step counts 3 and 5, step 4 fails 4 < 3,
// then passes 4 < 8, giving entry 1 and local step 1. With a range of 0..8 and k = 5, the spacing
// s is 2, so the value is 2. Without a valid range the value stays 0.
bool VTAnimationControl::SetCurrentAnimationStep(int step) {
    if (!m_bParticleAnimation) return SetCurrentAnimationFrame(step);
    if (step < 0) return false;
    // 64-bit so that summing many step counts cannot overflow.
    int64_t first = 0;
    for (int i = 0; i < m_frames.GetNumItems(); ++i) {
        const VTAnimationFrame* frame = m_frames.GetAt(i);
        const int k = frame->GetStepCount();
        if (step < first + k) {
            m_iCurrentFrame = i;
            m_iCurrentParticleStep = static_cast<int>(step - first);
            float value = 0.0f;
            float minValue = 0.0f, maxValue = 0.0f;
            if (GetParticleRange(frame, &minValue, &maxValue)) {
                float s = maxValue - minValue;
                if (k != 1) s /= static_cast<float>(k - 1);
                // Same spacing rules as in ComputeParticleStep.
                if (s <= 0.0f) {
                    value = maxValue;
                } else if (k == 1) {
                    value = minValue + s;
                } else {
                    value = static_cast<float>(m_iCurrentParticleStep) * s + minValue;
                    if (value > maxValue) value = maxValue;
                    if (value < minValue) value = minValue;
                }
            }
            m_fCurrentParticleValue = value;
            ApplyPosition();
            return true;
        }
        first += k;
    }
    // The step lies past the last entry; nothing is changed.
    return false;
}

// One step per frame in normal mode. In particle mode it is the sum of the frames' step counts,
// capped at INT_MAX.
int VTAnimationControl::GetNumAnimationSteps() const {
    const int n = m_frames.GetNumItems();
    if (!m_bParticleAnimation) return n;
    int64_t total = 0;
    for (int i = 0; i < n; ++i) total += m_frames.GetAt(i)->GetStepCount();
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

// Inverse of SetCurrentAnimationStep: the step counts of the earlier frames plus the local step.
int VTAnimationControl::GetCurrentAnimationStep() const {
    if (!m_bParticleAnimation) return m_iCurrentFrame;
    int64_t total = m_iCurrentParticleStep;
    for (int i = 0; i < m_iCurrentFrame && i < m_frames.GetNumItems(); ++i) total += m_frames.GetAt(i)->GetStepCount();
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

// Fails for dangling frame set or frame indices, or when the frame reports no valid particle-trace
// range.
bool VTAnimationControl::GetParticleRange(const VTAnimationFrame* f, float* minValue, float* maxValue) const {
    if (!f || !FrameSetAt(m_pView, f->m_iFrameSetIndex)) return false;
    if (f->m_iFrameIndex < 0 || f->m_iFrameIndex >= m_pView->GetNumFrames(f->m_iFrameSetIndex)) return false;
    const VTFrame* frame = m_pView->GetFrameOfFrameSet(f->m_iFrameSetIndex, f->m_iFrameIndex);
    if (!frame) return false;
    VTFloatRange range;
    frame->GetParticleTraceRange(&range);
    if (!range.IsValid()) return false;
    *minValue = range.min;
    *maxValue = range.max;
    return true;
}

// Non-particle positions show the top of the range, or the sentinel when there is none.
float VTAnimationControl::GetFrameValue(const VTAnimationFrame* f) const {
    float minValue = 0.0f, maxValue = 0.0f;
    return GetParticleRange(f, &minValue, &maxValue) ? maxValue : NO_PARTICLE_VALUE;
}

// s is the spacing between steps. With a range of 0..10 and k = 5, s is 2.5. When starting,
// direction 0 begins at step 0 with value 0, and direction 1 begins at step 4 with value 10. When
// not starting, the next step is taken. Leaving the range clamps the step and returns false, which
// tells Step to change frames.
bool VTAnimationControl::ComputeParticleStep(int direction, const VTAnimationFrame* f, bool starting, int* step,
                                             float* value) const {
    *step = 0;
    *value = 0.0f;
    float minValue = 0.0f, maxValue = 0.0f;
    if (!GetParticleRange(f, &minValue, &maxValue)) return false;
    const int k = f->GetStepCount();
    float s = maxValue - minValue;
    if (k != 1) s /= static_cast<float>(k - 1);
    // Covers an empty range, and also step counts below 1, where dividing by k - 1 (at most -1)
    // makes s non-positive.
    if (s <= 0.0f) {
        *value = maxValue;
        return starting;
    }
    // A single-step frame shows the top of its range and never advances inside itself.
    if (k == 1) {
        *value = minValue + s;
        return starting;
    }
    if (starting) {
        *step = direction == 1 ? k - 1 : 0;
        *value = static_cast<float>(*step) * s + minValue;
        return true;
    }
    // Direction 0 moves up and any other value moves down, which matches frame stepping in Step.
    int next = m_iCurrentParticleStep + (direction == 0 ? 1 : -1);
    bool clamped = false;
    if (next < 0) {
        next = 0;
        clamped = true;
    } else if (next > k - 1) {
        next = k - 1;
        clamped = true;
    }
    float v = static_cast<float>(next) * s + minValue;
    // Clamps float rounding at the range ends.
    if (v > maxValue) v = maxValue;
    if (v < minValue) v = minValue;
    *step = next;
    *value = v;
    return !clamped;
}

// A bounce needs both m_bCycle and bounceAllowed, so StepForward and StepBackward never bounce.
// The work is done on local copies and committed only through MoveTo.
bool VTAnimationControl::Step(int direction, bool particle, bool wrap, bool bounceAllowed) {
    const int n = m_frames.GetNumItems();
    if (n == 0) return false;
    const bool bounce = m_bCycle && bounceAllowed;
    int d = direction;
    int target = m_iCurrentFrame;
    int particleStep = m_iCurrentParticleStep;
    float value = m_fCurrentParticleValue;

    bool withinFrame = false;
    const VTAnimationFrame* current = GetCurrentFrame();
    if (particle && current) {
        withinFrame = ComputeParticleStep(d, current, false, &particleStep, &value);
        // At the far end of the last frame going forward, or the first frame going backward, a
        // bounce reverses the direction and retries inside the same frame. m_iCurrentDirection is
        // flipped so that later Ticks keep the new direction.
        if (!withinFrame && bounce && ((d == 0 && m_iCurrentFrame == n - 1) || (d == 1 && m_iCurrentFrame == 0))) {
            m_iCurrentDirection = 1 - m_iCurrentDirection;
            d = 1 - d;
            withinFrame = ComputeParticleStep(d, current, false, &particleStep, &value);
        }
        // The frame is exhausted, so its current values are restored before a frame change is
        // chosen.
        if (!withinFrame) {
            particleStep = m_iCurrentParticleStep;
            value = m_fCurrentParticleValue;
        }
    }

    if (!withinFrame) {
        bool hitEnd = false;
        // With 4 frames at frame 3 going forward, the target 4 is out of range. A bounce turns it
        // to frame 2 and reverses the direction, wrap turns it to 0, and otherwise the control
        // stays on frame 3.
        if (n <= 1) {
            target = 0;
            hitEnd = true;
        } else {
            target = m_iCurrentFrame + (d == 0 ? 1 : -1);
            if (target >= n || target < 0) {
                hitEnd = true;
                if (bounce)
                    target = d == 0 ? n - 2 : 1;
                else
                    target = d == 0 ? 0 : n - 1;
            }
        }
        if (hitEnd) {
            if (bounce) {
                m_iCurrentDirection = 1 - m_iCurrentDirection;
                d = 1 - d;
            } else if (!wrap) {
                target = m_iCurrentFrame;
            }
        }
        // Entering a frame forward starts at its step 0, and entering backward starts at its last
        // step. This holds because d has already been flipped for a bounce.
        const VTAnimationFrame* frame = GetAnimationFrame(target);
        if (particle)
            ComputeParticleStep(d, frame, true, &particleStep, &value);
        else
            value = GetFrameValue(frame);
    }

    // MoveTo reports no change when the position is identical, for example with wrap off at an
    // end.
    if (!MoveTo(target, particleStep, value)) return false;
    // Counts landings on step index n - 1, where n is the frame count. The counter is reset by
    // SetAnimationRunning, SetCurrentAnimationFrame, Rewind, Reset and
    // CreateDefaultAnimationFrames.
    if (GetCurrentAnimationStep() == n - 1) ++m_iPassCounter;
    return true;
}

bool VTAnimationControl::MoveTo(int frame, int particleStep, float value) {
    // An exact float comparison is enough here, because the values are copied rather than
    // recomputed when nothing moved.
    if (frame == m_iCurrentFrame && particleStep == m_iCurrentParticleStep && value == m_fCurrentParticleValue)
        return false;
    m_iCurrentFrame = frame;
    m_iCurrentParticleStep = particleStep;
    m_fCurrentParticleValue = value;
    ApplyPosition();
    return true;
}

// Moves one frame at a time with wrap, ignoring particle steps, which keep their current index.
bool VTAnimationControl::StepForward() { return Step(0, false, true, false); }

bool VTAnimationControl::StepBackward() { return Step(1, false, true, false); }

// index receives the current frame even when nothing steps.
bool VTAnimationControl::Tick(int* index) {
    if (index) *index = m_iCurrentFrame;
    const VTAnimationFrame* frame = GetCurrentFrame();
    if (!m_bRunning || !frame) return false;

    const int n = m_frames.GetNumItems();
    unsigned int delay;
    // An explicit duration is in milliseconds and is rounded, so 12.6 gives 13. Otherwise the
    // first-frame delay applies at index 0 (including a single-frame list), the last-frame delay
    // at the end, and the change delay in between. Negative delays count as 0.
    if (frame->m_fDuration >= 0.0f) {
        delay = static_cast<unsigned int>(frame->m_fDuration + 0.5f);
    } else {
        int ms;
        if (m_iCurrentFrame == 0)
            ms = m_iFirstFrameDelay;
        else if (m_iCurrentFrame == n - 1)
            ms = m_iLastFrameDelay;
        else
            ms = m_iFrameChangeDelay;
        delay = ms < 0 ? 0u : static_cast<unsigned int>(ms);
    }

    // Unsigned 32-bit difference: right across the clock's wrap-around.
    const unsigned int now = VTGetTimeMs();
    if (now - m_uLastChangeTime < delay) return false;

    // Uses m_iCurrentDirection, which a bounce may have reversed. The time base moves on even when
    // Step changed nothing, so the next attempt waits a full delay again.
    bool changed = Step(m_iCurrentDirection, m_bParticleAnimation, true, true);
    m_uLastChangeTime = now;
    if (index) *index = m_iCurrentFrame;
    return changed;
}

// Goes to the start for the configured direction, not the bounced one, and does not restore
// m_iCurrentDirection or the time base. Returns false when already there.
bool VTAnimationControl::Rewind() {
    const int n = m_frames.GetNumItems();
    m_iPassCounter = 0;
    if (n == 0) return false;
    const int target = m_iDirection == 1 ? n - 1 : 0;
    const VTAnimationFrame* frame = GetAnimationFrame(target);
    int particleStep = m_iCurrentParticleStep;
    float value;
    if (m_bParticleAnimation)
        ComputeParticleStep(m_iDirection, frame, true, &particleStep, &value);
    else
        value = GetFrameValue(frame);
    return MoveTo(target, particleStep, value);
}

// Total running time in seconds. If every frame has a duration of at least 0, the durations are
// summed. A single untimed frame switches to the delays: 4 frames at 40 ms give 40 + 40 + 2 × 40 =
// 160 ms, which is 0.16 s. This matches the delay choice in Tick.
void VTAnimationControl::ComputeTotalDuration() {
    const int n = m_frames.GetNumItems();
    bool allTimed = n > 0;
    double sum = 0.0;
    for (int i = 0; i < n && allTimed; ++i) {
        const float duration = m_frames.GetAt(i)->m_fDuration;
        if (duration < 0.0f)
            allTimed = false;
        else
            sum += duration;
    }
    double ms;
    if (allTimed)
        ms = sum;
    else if (n == 0)
        ms = 0.0;
    else if (n == 1)
        ms = m_iFirstFrameDelay;
    else
        ms = static_cast<double>(m_iFirstFrameDelay) + m_iLastFrameDelay +
             static_cast<double>(n - 2) * m_iFrameChangeDelay;
    m_fTotalDuration = static_cast<float>(ms / 1000.0);
}

bool VTAnimationControl::ResizeFrames(int count) {
    // Valid counts run from 0 to MAX_NUM_ANIMATION_FRAMES inclusive. m_iCurrentFrame is not
    // adjusted, so GetCurrentFrame yields null if it now lies past the end, and Tick then does
    // nothing.
    if (count < 0 || count > MAX_NUM_ANIMATION_FRAMES) return false;
    const int n = m_frames.GetNumItems();
    if (count < n) {
        m_frames.RemoveItems(count, n - count);
        return true;
    }
    // New entries are unset frames with indices of -1. If an allocation fails, the entries already
    // appended stay in the list.
    for (int i = n; i < count; ++i) {
        VTAnimationFrame* frame = VTNew<VTAnimationFrame>();
        if (!frame || m_frames.Add(frame) < 0) {
            delete frame;
            return SetAllocError(
                VTErrorLocation(VTO_ANIMATION_CONTROL_FILE, "VTAnimationControl::ResizeFrames()", __LINE__));
        }
    }
    return true;
}

// One entry per frame of every frame set, in order. Sets holding 3 and 2 frames give (0,0), (0,1),
// (0,2), (1,0), (1,1). The fields are set only after Add succeeds, and a failure leaves the
// partial list in place.
bool VTAnimationControl::CreateDefaultAnimationFrames() {
    m_frames.Clear();
    const int numFrameSets = m_pView ? m_pView->GetNumFrameSets() : 0;
    for (int fs = 0; fs < numFrameSets; ++fs) {
        const int numFrames = m_pView->GetNumFrames(fs);
        for (int f = 0; f < numFrames; ++f) {
            VTAnimationFrame* frame = VTNew<VTAnimationFrame>();
            if (!frame || m_frames.Add(frame) < 0) {
                delete frame;
                return SetAllocError(VTErrorLocation(VTO_ANIMATION_CONTROL_FILE,
                                                     "VTAnimationControl::CreateDefaultAnimationFrames()", __LINE__));
            }
            frame->m_iFrameSetIndex = fs;
            frame->m_iFrameIndex = f;
        }
    }
    m_iCurrentFrame = 0;
    ComputeTotalDuration();
    // The flipbook is fully invalidated because every entry may now show different content.
    UpdateFlipbookAnimation(true, true);
    m_iPassCounter = 0;
    return true;
}

bool VTAnimationControl::RemoveInvalidAnimationFrames() {
    bool removed = false;
    // Runs backward so that RemoveAt never shifts an entry that has not been checked yet. Without
    // a view, only entries with indices of -1 count as valid.
    for (int i = m_frames.GetNumItems() - 1; i >= 0; --i) {
        const VTAnimationFrame* frame = m_frames.GetAt(i);
        const bool valid = m_pView ? m_pView->IsValidFramePosition(frame->m_iFrameSetIndex, frame->m_iFrameIndex)
                                   : (frame->m_iFrameSetIndex == -1 && frame->m_iFrameIndex == -1);
        if (valid) continue;
        m_frames.RemoveAt(i);
        removed = true;
    }
    const int n = m_frames.GetNumItems();
    if (n > 1) {
        if (m_iCurrentFrame > n - 1) m_iCurrentFrame = n - 1;
        if (m_iCurrentFrame < 0) m_iCurrentFrame = 0;
    } else {
        // With one entry or none left, a removal stops playback, since stepping could no longer
        // change frames.
        if (removed) SetAnimationRunning(false);
        m_iCurrentFrame = 0;
    }
    ComputeTotalDuration();
    UpdateFlipbookAnimation(false, true);
    return true;
}

// Returns true when no flipbook is enabled. If the size and count already match, cached frames are
// only invalidated. Otherwise the flipbook is allocated, resized or given a new count. Failures
// report error 1002.
bool VTAnimationControl::UpdateFlipbookAnimation(bool invalidateAll, bool invalidateChanged) {
    VTDrawContext* dc = m_pView ? m_pView->GetDrawContext() : nullptr;
    VTFlipbookAnimation* flipbook = dc ? dc->GetFlipbookAnimation() : nullptr;
    if (!flipbook || !flipbook->IsEnabled()) return true;
    VTRenderContext* rc = dc->GetRenderContext();

    const int m = GetNumAnimationSteps();
    int width = 0, height = 0;
    m_pView->GetViewportSize(&width, &height);
    const bool sameSize = flipbook->GetWidth() == width && flipbook->GetHeight() == height;

    if (sameSize && flipbook->GetFrameCount() == m) {
        if (invalidateAll) {
            flipbook->InvalidateAll();
        } else if (invalidateChanged) {
            const unsigned int viewStamp = m_pView->GetChangeStamp();
            for (int i = 0; i < m_frames.GetNumItems(); ++i) {
                const VTFrameSet* frameSet = FrameSetAt(m_pView, m_frames.GetAt(i)->m_iFrameSetIndex);
                unsigned int stamp = frameSet ? frameSet->GetModifiedStamp() : 0u;
                // The newer of the view-wide stamp and the frame set's own stamp decides whether a
                // stored frame is stale.
                if (viewStamp > stamp) stamp = viewStamp;
                if (!flipbook->IsFrameStored(i, stamp)) flipbook->SetFrameDirty(i, true);
            }
        }
        return true;
    }

    if (!sameSize) {
        // A 0×0 flipbook has never been allocated, so it gets a fresh allocation with m frames; an
        // existing one is resized.
        const bool ok = (flipbook->GetWidth() == 0 && flipbook->GetHeight() == 0)
                            ? flipbook->Allocate(rc, m, width, height)
                            : flipbook->Resize(rc, width, height);
        if (!ok)
            return SetError(VTErrorLocation(VTO_ANIMATION_CONTROL_FILE, "VTAnimationControl::UpdateFlipbookAnimation()",
                                            __LINE__),
                            1002, "Error allocating flipbook animation frames");
        dc->InvalidateTextureCache();
    } else {
        dc->InvalidateTextureCache();
        if (!flipbook->SetFrameCount(rc, m))
            return SetError(VTErrorLocation(VTO_ANIMATION_CONTROL_FILE, "VTAnimationControl::UpdateFlipbookAnimation()",
                                            __LINE__),
                            1002, "Error setting the number of flipbook animation frames");
        flipbook->Enable(rc, true);
    }
    return true;
}

// Properties apply in group order. A failed resize returns false with the earlier properties
// already applied. Changing particle mode does not resize the flipbook here.
bool VTAnimationControl::ApplyPropertyGroup(const VTPropertyGroup& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PI_AC_NUM_ANIMATION_FRAMES:
                if (!ResizeFrames(value->GetInt())) return false;
                ComputeTotalDuration();
                UpdateFlipbookAnimation(false, true);
                break;
            case VT_PB_AC_ANIMATION_RUNNING:
                SetAnimationRunning(value->GetBool());
                break;
            case VT_PI_AC_ANIMATION_DIR:
                SetAnimationDirection(value->GetInt());
                break;
            case VT_PB_AC_CYCLE:
                m_bCycle = value->GetBool();
                // Turning cycling off drops any bounce reversal.
                if (!m_bCycle) m_iCurrentDirection = m_iDirection;
                break;
            case VT_PB_AC_PARTICLE_ANIMATION:
                m_bParticleAnimation = value->GetBool();
                break;
            case VT_PI_AC_FIRST_FRAME_DELAY:
                m_iFirstFrameDelay = value->GetInt();
                ComputeTotalDuration();
                break;
            case VT_PI_AC_LAST_FRAME_DELAY:
                m_iLastFrameDelay = value->GetInt();
                ComputeTotalDuration();
                break;
            case VT_PI_AC_FRAME_CHANGE_DELAY:
                m_iFrameChangeDelay = value->GetInt();
                ComputeTotalDuration();
                break;
            case VT_PI_AC_CUTPLANE_INDEX:
                m_iCutPlaneIndex = value->GetInt();
                break;
            case VT_PF_AC_CUTPLANE_DISTANCE:
                m_fCutPlaneDistance = value->GetFloat();
                break;
            case VT_PI_AC_CUTPLANE_NUM_FRAMES:
                m_iCutPlaneNumFrames = value->GetInt();
                break;
            default:
                break;
        }
    }
    return true;
}

// The && chain stops at the first setter that fails.
bool VTAnimationControl::GetPropertyGroup(VTPropertyGroupAPI* group) const {
    if (!group) return false;
    group->SetClassType(VT_CT_ANIMATION_CONTROL);
    if (group->GetNumUserIDs() >= 1) group->SetUserID(0, m_pView ? m_pView->GetID() : -1);
    return group->SetInt(VT_PI_AC_NUM_ANIMATION_FRAMES, m_frames.GetNumItems()) &&
           group->SetBool(VT_PB_AC_ANIMATION_RUNNING, m_bRunning) &&
           group->SetInt(VT_PI_AC_ANIMATION_DIR, m_iDirection) && group->SetBool(VT_PB_AC_CYCLE, m_bCycle) &&
           group->SetBool(VT_PB_AC_PARTICLE_ANIMATION, m_bParticleAnimation) &&
           group->SetInt(VT_PI_AC_FIRST_FRAME_DELAY, m_iFirstFrameDelay) &&
           group->SetInt(VT_PI_AC_LAST_FRAME_DELAY, m_iLastFrameDelay) &&
           group->SetInt(VT_PI_AC_FRAME_CHANGE_DELAY, m_iFrameChangeDelay) &&
           group->SetInt(VT_PI_AC_CUTPLANE_INDEX, m_iCutPlaneIndex) &&
           group->SetFloat(VT_PF_AC_CUTPLANE_DISTANCE, m_fCutPlaneDistance) &&
           group->SetInt(VT_PI_AC_CUTPLANE_NUM_FRAMES, m_iCutPlaneNumFrames);
}

// Writes the control's group first, then one group per frame, each tagged with its index by the
// frame's GetPropertyGroup. The reference taken with AddRef is released right after AddSubGroup,
// whether it succeeded or failed.
bool VTAnimationControl::AddPropertyGroups(VTPropertyGroup* parent) const {
    if (!parent) return false;
    VTPropertyGroupAPI* group = VTNew<VTPropertyGroupAPI>();
    if (!group)
        return VTAllocError("VTAnimationControl::AddPropertyGroups()", VTO_ANIMATION_CONTROL_FILE, __LINE__);
    VTRefCountClass::AddRef(group);
    bool ok = GetPropertyGroup(group) && parent->AddSubGroup(group);
    VTRefCountClass::Release(group);
    if (!ok) return false;
    for (int i = 0; i < m_frames.GetNumItems(); ++i) {
        VTPropertyGroupAPI* frameGroup = VTNew<VTPropertyGroupAPI>();
        if (!frameGroup)
            return VTAllocError("VTAnimationControl::AddPropertyGroups()", VTO_ANIMATION_CONTROL_FILE, __LINE__);
        VTRefCountClass::AddRef(frameGroup);
        ok = m_frames.GetAt(i)->GetPropertyGroup(m_pView, frameGroup, i) && parent->AddSubGroup(frameGroup);
        VTRefCountClass::Release(frameGroup);
        if (!ok) return false;
    }
    return true;
}

// Control groups are applied in a first pass so that the frame count is set before the frame
// groups index into m_frames.
bool VTAnimationControl::ApplyAllPropertyGroups(const VTPropertyGroup& group) {
    const int numGroups = group.GetNumSubGroups();
    for (int i = 0; i < numGroups; ++i) {
        const VTPropertyGroup* sub = group.GetSubGroup(i);
        if (!sub || sub->GetClassType() != VT_CT_ANIMATION_CONTROL) continue;
        if (!ApplyPropertyGroup(*sub))
            return SetError(VTErrorLocation(VTO_ANIMATION_CONTROL_FILE, "VTAnimationControl::ApplyAllPropertyGroups()",
                                            __LINE__),
                            1001, "Error applying Animation Control settings");
    }
    for (int i = 0; i < numGroups; ++i) {
        const VTPropertyGroup* sub = group.GetSubGroup(i);
        if (!sub || sub->GetClassType() != VT_CT_ANIMATION_FRAME) continue;
        // User IDs are read through VTPropertyGroupAPI, which the dynamic_cast reaches. A group
        // without a usable index returns false without setting an error.
        const VTPropertyGroupAPI* api = dynamic_cast<const VTPropertyGroupAPI*>(sub);
        const int index = (api && api->GetNumUserIDs() >= 2) ? api->GetUserID(1) : -1;
        if (index < 0 || index >= m_frames.GetNumItems()) return false;
        if (!m_frames.GetAt(index)->ApplyPropertyGroup(m_pView, *sub))
            return SetError(VTErrorLocation(VTO_ANIMATION_CONTROL_FILE, "VTAnimationControl::ApplyAllPropertyGroups()",
                                            __LINE__),
                            1001, "Error applying Animation Frame settings");
    }
    return true;
}
