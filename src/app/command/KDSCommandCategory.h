// A category of the catalogue of the analysis program's input commands: a
// name and its commands in file order.
#pragma once

#include <memory>
#include <vector>

#include "KDSCommandInfo.h"
#include "VTOString.h"

class KDSCommandCategory {
public:
    explicit KDSCommandCategory(const VTString& name);
    virtual ~KDSCommandCategory();
    KDSCommandCategory(const KDSCommandCategory&) = delete;
    KDSCommandCategory& operator=(const KDSCommandCategory&) = delete;

    const VTString& GetName() const { return m_name; }
    // Takes the command over and appends it; false for null.
    bool AddCommandInfo(KDSCommandInfo* command);
    int GetNumCommands() const { return static_cast<int>(m_commands.size()); }
    // Null for an index outside the category.
    KDSCommandInfo* GetCommandInfo(int index) const;

private:
    VTString m_name;
    std::vector<std::unique_ptr<KDSCommandInfo>> m_commands;
};
