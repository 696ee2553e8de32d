// One entry of the table of the analysis program's input commands: the
// command's id, keyword, title (as description) and syntax text, and the
// index of its catalogue category. Always available.
#pragma once

#include "VTOCommandItem.h"

class KDSPelarCommandItem : public VTCommandItem {
public:
    KDSPelarCommandItem();
    ~KDSPelarCommandItem() override;

    int GetCategoryIndex() const { return m_iCategoryIndex; }
    void SetCategoryIndex(int index) { m_iCategoryIndex = index; }

private:
    int m_iCategoryIndex;
};
