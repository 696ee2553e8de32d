// The engine's version: major and minor number, build number and the version
// text shown to users.
#pragma once

#include "VTOString.h"

// Fills each output given (null ones are skipped): major 2, minor 4, build
// 21 and the text "2.4Vorn" ("%s.%s%s" of the two numbers and the suffix).
void VTGetAPIVersion(int* major, int* minor, int* build, VTString* versionText);
