/*
 * Accepts a file by opening and closing it, unless the receiver names a failure for the operation
 * first.
 */
#include "KDSStandInReader.h"

#include <cstdio>
#include <string>

#include "KDSStandInLog.h"

bool KDSStandInReadFile(const char* operation, const VTString& path, VTString* errorText) {
    KDSStandInLog::Record(std::string(operation) + " " + path.GetStr());
    std::string failure;
    if (KDSStandInLog::GetFailure(operation, &failure)) {
        if (errorText) *errorText = failure.c_str();
        return false;
    }
    // The "e" mode flag (glibc) opens with close-on-exec; the file is closed at once and nothing
    // is read from it.
    std::FILE* file = std::fopen(path.GetStr(), "rbe");
    if (!file) {
        if (errorText) errorText->Format("Could not open file '%s'.", path.GetStr());
        return false;
    }
    std::fclose(file);
    return true;
}
