/*
 * Returns a default-constructed range for any result ID.
 */
#include "KDSProject.h"

VTFloatRange KDSProject::GetResultValuesRange(int resultId) {
    (void)resultId;
    return VTFloatRange();
}
