// A named group of user labels, shown or hidden as a whole; owns its labels.
#pragma once

#include <memory>
#include <vector>

#include "KDSLabel.h"

class KDSLabelGroup {
public:
    KDSLabelGroup() : m_bVisible(false) {}
    virtual ~KDSLabelGroup() {}

    // False for a null label; else the group takes it and appends it.
    bool AddLabel(KDSLabel* label) {
        if (!label) return false;
        label->m_pGroup = this;
        m_labels.emplace_back(label);
        return true;
    }
    int GetNumLabels() const { return static_cast<int>(m_labels.size()); }
    KDSLabel* GetLabel(int index) const {
        return index >= 0 && index < GetNumLabels() ? m_labels[index].get() : nullptr;
    }

    VTString m_heading;
    bool m_bVisible;

private:
    std::vector<std::unique_ptr<KDSLabel>> m_labels;
};
