#include "KDSProject.h"

KDSProject::KDSProject() {
    SetClassTag("KDSProject");
    SetID(PROJECT_DATABASE_ID);
}

KDSProject::~KDSProject() {}
