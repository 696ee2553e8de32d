#include "KDSWizardHelp.h"

#include "KDSStandInReader.h"

KDSWizardHelp::KDSWizardHelp() {}

KDSWizardHelp::~KDSWizardHelp() {}

bool KDSWizardHelp::ReadFile(const VTString& path, VTString* errorText) {
    return KDSStandInReadFile("KDSWizardHelp::ReadFile", path, errorText);
}
