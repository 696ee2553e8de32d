/*
 * Keeps one entry per non-null label and finds the topmost entry under a window point.
 */
#include "KDS2DLabelList.h"

bool KDS2DLabelList::Add(const KDSLabel* label) {
    // A null label is always appended, because Contains rejects null.
    if (label && Contains(label)) return false;
    m_entries.emplace_back(new KDS2DLabel(label));
    return true;
}

void KDS2DLabelList::Remove(const KDSLabel* label) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if ((*it)->GetLabel() == label) {
            m_entries.erase(it);
            return;
        }
    }
}

bool KDS2DLabelList::Contains(const KDSLabel* label) const {
    if (!label) return false;
    for (const auto& entry : m_entries)
        if (entry->GetLabel() == label) return true;
    return false;
}

KDS2DLabel* KDS2DLabelList::HitTest(int x, int y, int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    const float u = static_cast<float>(x) / width, v = static_cast<float>(y) / height;
    // The walk runs from the end, so the label detached last wins. An undefined (FLT_MAX)
    // rectangle never hits. Example: (100, 50) in 400×200 tests the point (0.25, 0.25).
    for (int i = GetNumItems() - 1; i >= 0; --i) {
        const VTFloatRect& r = m_entries[i]->GetRectangle();
        if (r.x0 <= u && u < r.x1 && r.y0 <= v && v < r.y1) return m_entries[i].get();
    }
    return nullptr;
}
