// One command of the application's built-in command table.
#pragma once

#include "VTOCommandItem.h"

struct KDSCommandRecord;

class KDSCommandItem : public VTCommandItem {
public:
    KDSCommandItem();
    ~KDSCommandItem() override;

    // Takes ID, keyword, flags, minimum parameters, syntax, description and
    // help from a built-in record.
    void SetFromRecord(const KDSCommandRecord& record);

    // Only whether it is 0 matters: the handler then asks for no parameter.
    VTubyte GetMinParams() const { return m_minParams; }
    const VTString& GetHelp() const { return m_help; }

private:
    VTubyte m_minParams;
    VTString m_help;
};
