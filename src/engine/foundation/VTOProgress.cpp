/*
 * Implements the free reporting functions over VTProgress. Each returns at once for a null
 * progress object, and every percentage passes through MapPercent into the current range before it
 * reaches the virtual SetProgress. Push and pop must pair: the caller keeps the range that push
 * returns and hands it back to pop, which restores both the outer range and the depth.
 */
#include "VTOProgress.h"

#include <climits>
#include <cstdarg>

// The range starts at (0, 100), so at depth 0 MapPercent passes percentages through unchanged.
VTProgress::VTProgress() : m_range(0, 100), m_iDepth(0) { SetClassTag("VTProgress"); }

VTProgress::~VTProgress() {}

void VTProgress::SetProgress(int) {}

bool VTProgress::IsAborted() { return false; }

void VTProgress::ShowMessage(const VTString&) {}

void VTProgressSetPercent(VTProgress* progress, int percent) {
    if (!progress) return;
    progress->SetProgress(progress->MapPercent(percent));
}

void VTProgressSetStep(VTProgress* progress, int step, int count) {
    if (!progress) return;
    // In 64 bits: step * 100 must not overflow for large step counts.
    const long long scaled = static_cast<long long>(step) * 100;
    // Example: step 3 of count 4 gives 300 / 4 = 75; a count of 0 or a negative product leaves
    // 100.
    int percent = 100;
    if (count != 0 && scaled >= 0) {
        long long p = scaled / count;
        // A count of 1 with a huge step can exceed an int, and a negative count can fall below
        // INT_MIN, so the quotient is clamped first.
        if (p > INT_MAX) p = INT_MAX;
        if (p < INT_MIN) p = INT_MIN;
        percent = static_cast<int>(p);
    }
    VTProgressSetPercent(progress, percent);
}

bool VTProgressStepCheckAbort(VTProgress* progress, int percent) {
    if (!progress) return false;
    // The abort test comes first, so an aborted operation reports no further percentage.
    if (progress->IsAborted()) return true;
    VTProgressSetPercent(progress, percent);
    return false;
}

bool VTProgressIsAborted(VTProgress* progress) { return progress ? progress->IsAborted() : false; }

void VTProgressMessage(VTProgress* progress, const char* fmt, ...) {
    if (!progress) return;
    VTString text;
    va_list args;
    va_start(args, fmt);
    text.FormatV(fmt, args);
    va_end(args);
    progress->ShowMessage(text);
}

void VTProgressMessageText(VTProgress* progress, const VTString& text) {
    if (progress) progress->ShowMessage(text);
}

// Example: pushing (0, 50) from (0, 100) gives (0, 50), and pushing (50, 100) inside that gives
// (25, 50).
VTIntRange VTProgressPushRange(VTProgress* progress, int fromPercent, int toPercent) {
    if (!progress) return VTIntRange(0, 100);
    const VTIntRange saved = progress->m_range;
    const int from = progress->MapPercent(fromPercent);
    const int to = progress->MapPercent(toPercent);
    progress->m_range.Set(from, to);
    ++progress->m_iDepth;
    return saved;
}

void VTProgressPopRange(VTProgress* progress, const VTIntRange& saved) {
    if (!progress) return;
    progress->m_range = saved;
    --progress->m_iDepth;
}

int VTProgressGetDepth(const VTProgress* progress) { return progress ? progress->m_iDepth : 0; }
