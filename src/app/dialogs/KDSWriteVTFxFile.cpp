#include "KDSWriteVTFxFile.h"

#include <cstdio>
#include <string>

#include "KDSStandInLog.h"

bool KDSWriteVTFxFile(const VTString& path, KDSProject* project, KDSFrameSet* frameSet, VTView* view) {
    KDSStandInLog::Record(std::string("KDSWriteVTFxFile ") + path.GetStr());
    if (!project || !frameSet || !view) return false;
    // No archive writer yet: nothing is written unless a test asks for a
    // successful write.
    if (KDSStandInLog::GetAnswer("KDSWriteVTFxFile", 0) == 0) return false;
    FILE* file = fopen(path.GetStr(), "wb");
    if (!file) return false;
    const bool written = fputs("VTFx placeholder\n", file) >= 0;
    const bool closed = fclose(file) == 0;
    return written && closed;
}
