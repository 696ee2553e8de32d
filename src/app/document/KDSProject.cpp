#include "KDSProject.h"

KDSProject::KDSProject() {
    SetClassTag("KDSProject");
    SetID(PROJECT_DATABASE_ID);
}

KDSProject::~KDSProject() {}

VTString KDSProject::GetFileName() const {
    const VTStringArray& names = GetFileNames();
    return names.GetNumItems() > 0 ? VTString(names[0]) : VTString();
}
