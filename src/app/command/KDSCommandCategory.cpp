/*
 * Keeps a named category's commands in the order they were added, owning each through a unique
 * pointer and handing out raw pointers that stay valid while the category lives.
 */
#include "KDSCommandCategory.h"

KDSCommandCategory::KDSCommandCategory(const VTString& name) : m_name(name) {}

KDSCommandCategory::~KDSCommandCategory() {}

bool KDSCommandCategory::AddCommandInfo(KDSCommandInfo* command) {
    if (!command) return false;
    m_commands.push_back(std::unique_ptr<KDSCommandInfo>(command));
    return true;
}

KDSCommandInfo* KDSCommandCategory::GetCommandInfo(int index) const {
    if (index < 0 || index >= GetNumCommands()) return nullptr;
    return m_commands[static_cast<size_t>(index)].get();
}
