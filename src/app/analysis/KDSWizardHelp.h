// The help texts of the control-file wizard, read at start-up from
// "Vorn_Wizard.pfc". Its reader is not written yet: it logs its call
// (KDSStandInLog), accepts any file that can be opened and fails with the
// text a test sets.
#pragma once

#include "VTOString.h"

class KDSWizardHelp {
public:
    KDSWizardHelp();
    virtual ~KDSWizardHelp();

    bool ReadFile(const VTString& path, VTString* errorText);
};
