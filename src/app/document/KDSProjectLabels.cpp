// The document's user labels: loading a label file.
#include "KDSLabelManager.h"
#include "KDSProject.h"

bool KDSProject::LoadLabels(const VTString& fileName, VTString* error, bool* invalidIds) {
    std::unique_ptr<KDSLabelManager> manager(new KDSLabelManager);
    if (!manager->Read(fileName, error)) return false;
    VTIntArray missingNodes, missingElements;
    if (!manager->ResolveIds(this, missingNodes, missingElements)) {
        if (error) error->Format("Found invalid node IDs and/or invalid element IDs in '%s'.", fileName.GetStr());
        if (invalidIds) *invalidIds = true;
    }
    SetLabelManager(manager.release());
    return true;
}
