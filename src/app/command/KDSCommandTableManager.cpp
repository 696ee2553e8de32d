#include "KDSCommandTableManager.h"

#include "KDSStandInLog.h"
#include "KDSStandInReader.h"

KDSCommandTableManager::KDSCommandTableManager() : m_bHasCommands(false), m_bHasTypeNPick(false) {}

KDSCommandTableManager::~KDSCommandTableManager() {}

bool KDSCommandTableManager::ReadCommandFile(const VTString& path, VTString* errorText) {
    m_bHasCommands = KDSStandInReadFile("KDSCommandTableManager::ReadCommandFile", path, errorText);
    return m_bHasCommands;
}

bool KDSCommandTableManager::ReadTypeNPickFile(const VTString& path, VTString* errorText) {
    if (!m_bHasCommands) {
        if (errorText) *errorText = "The command catalogue has not been read.";
        return false;
    }
    m_bHasTypeNPick = KDSStandInReadFile("KDSCommandTableManager::ReadTypeNPickFile", path, errorText);
    return m_bHasTypeNPick;
}

void KDSCommandTableManager::Clear() {
    KDSStandInLog::Record("KDSCommandTableManager::Clear");
    m_bHasCommands = false;
    m_bHasTypeNPick = false;
}
