/*
 * Fills whichever outputs the caller passes from fixed constants; the major and minor numbers are
 * parsed with atoi from the same strings that build the version text, so the two always agree.
 */
#include "VTOAPIVersion.h"

#include <cstdlib>

namespace {

const char* const kVersionMajor = "2";
const char* const kVersionMinor = "4";
const char* const kVersionSuffix = "Vorn";
const int kBuildNumber = 21;

}  // namespace

void VTGetAPIVersion(int* major, int* minor, int* build, VTString* versionText) {
    if (major) *major = std::atoi(kVersionMajor);
    if (minor) *minor = std::atoi(kVersionMinor);
    if (build) *build = kBuildNumber;
    if (versionText) versionText->Format("%s.%s%s", kVersionMajor, kVersionMinor, kVersionSuffix);
}
