// The labels a view shows in its 2D overlay, in the order of detaching. The
// list owns its entries; the labels belong to the document.
#pragma once

#include <memory>
#include <vector>

#include "KDS2DLabel.h"

class KDS2DLabelList {
public:
    // False when the label has an entry already; else appends one with an
    // undefined rectangle.
    bool Add(const KDSLabel* label);
    // Removes the label's entry, keeping the order of the rest.
    void Remove(const KDSLabel* label);
    bool Contains(const KDSLabel* label) const;
    // The last entry whose rectangle holds the window point; null when none.
    KDS2DLabel* HitTest(int x, int y, int width, int height) const;
    void Clear() { m_entries.clear(); }
    int GetNumItems() const { return static_cast<int>(m_entries.size()); }
    KDS2DLabel* GetAt(int index) const {
        return index >= 0 && index < GetNumItems() ? m_entries[index].get() : nullptr;
    }
    // Removes every entry the predicate accepts.
    template <class Predicate>
    void RemoveIf(Predicate predicate) {
        std::vector<std::unique_ptr<KDS2DLabel>> kept;
        for (auto& entry : m_entries)
            if (!predicate(*entry)) kept.push_back(std::move(entry));
        m_entries.swap(kept);
    }

private:
    std::vector<std::unique_ptr<KDS2DLabel>> m_entries;
};
