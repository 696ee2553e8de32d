// Least body of the document's label-file reading, used by the file
// commands until the document's own arrives.
#include "KDSProject.h"

bool KDSProject::LoadLabels(const VTString& fileName, VTString* errorText, bool* invalidIds) {
    (void)fileName;
    if (invalidIds) *invalidIds = false;
    if (errorText) *errorText = "Reading label files is not available yet.";
    return false;
}

