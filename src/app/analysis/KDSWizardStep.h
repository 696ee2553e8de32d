// The pages of the set-up wizard, as their Validated signal names them.
#pragma once

#include <QMetaType>

enum KDSWizardStep {
    StepCyclic = 1,
    StepStatic = 2,
    StepDynDamping = 3,
    StepDynDuration = 4,
    StepDynLoadHist = 5,
    StepDynTimeHist = 6
};

Q_DECLARE_METATYPE(KDSWizardStep)

// The identifier of the page's text in the wizard help ("STATIC_ANALYSIS",
// ...); empty for a value that is no page.
const char* KDSWizardStepHelpId(KDSWizardStep step);
