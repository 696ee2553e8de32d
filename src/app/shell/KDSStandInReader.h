// The shared reading of the start-up files by the classes that stand in for
// their readers: logs "<operation> <path>", fails with the text a test set
// for the operation, and otherwise accepts any file that can be opened.
#pragma once

#include "VTOString.h"

bool KDSStandInReadFile(const char* operation, const VTString& path, VTString* errorText);
