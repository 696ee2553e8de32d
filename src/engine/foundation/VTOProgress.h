// Progress reporting of long engine operations.
//
// An operation reports percentages and messages to an optional VTProgress
// and asks it whether the user has aborted. The base class does nothing with
// the reports; the application derives its own. An operation that hands a
// share of its work to a sub-operation narrows the range first, so that the
// sub-operation's 0..100 percent fills only that share; ranges nest to any
// depth. All reporting goes through the free functions below, which accept a
// null progress object so that callers never test for one.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"

class VTProgress : public VTObject {
public:
    VTProgress();
    ~VTProgress() override;

    // An absolute percentage (already mapped through the nested ranges).
    virtual void SetProgress(int percent);
    virtual bool IsAborted();
    virtual void ShowMessage(const VTString& text);

    // The percentage of the current sub-operation mapped into the current
    // range: percent itself while the range is (0, 100).
    int MapPercent(int percent) const {
        if (m_range.min == 0 && m_range.max == 100) return percent;
        float offset = static_cast<float>(m_range.max - m_range.min) *
                           (static_cast<float>(percent) / 100.0f) +
                       0.5f;
        // Absurd inputs must not overflow the conversion.
        if (offset > 1e9f) offset = 1e9f;
        if (offset < -1e9f) offset = -1e9f;
        return m_range.min + static_cast<int>(offset);
    }

    const VTIntRange& GetRange() const { return m_range; }

private:
    friend VTIntRange VTProgressPushRange(VTProgress* progress, int fromPercent, int toPercent);
    friend void VTProgressPopRange(VTProgress* progress, const VTIntRange& saved);
    friend int VTProgressGetDepth(const VTProgress* progress);

    VTIntRange m_range;
    int m_iDepth;
};

// Reports percent of the current sub-operation.
void VTProgressSetPercent(VTProgress* progress, int percent);
// Reports step of count as step * 100 / count percent (100 when count is 0 or
// the product is negative).
void VTProgressSetStep(VTProgress* progress, int step, int count);
// True (and nothing reported) when the user has aborted; otherwise reports
// percent and returns false. False for null.
bool VTProgressStepCheckAbort(VTProgress* progress, int percent);
bool VTProgressIsAborted(VTProgress* progress);
void VTProgressMessage(VTProgress* progress, const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
void VTProgressMessageText(VTProgress* progress, const VTString& text);
// Makes [map(from), map(to)] the current range and returns the range it
// replaces, to be handed back to VTProgressPopRange. (0, 100) for null.
VTIntRange VTProgressPushRange(VTProgress* progress, int fromPercent, int toPercent);
void VTProgressPopRange(VTProgress* progress, const VTIntRange& saved);
int VTProgressGetDepth(const VTProgress* progress);
