/*
 * Writes the bytes to a fresh temporary file, reads that file as a utility catalogue and checks
 * the result. A refusal must keep no descriptions and must give a reason. An accepted catalogue
 * may hold only descriptions with a program name, a program file and a has-parameter of 0 or 1.
 * The file is removed before the function returns whenever it could be made.
 */
#include "UtilityCatalogueRoad.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "KDSUtilityInfos.h"

namespace vornfuzz {

std::string RunUtilityCatalogue(const uint8_t* data, size_t size) {
    const char* folder = std::getenv("TMPDIR");
    // TMPDIR is used when it is set and not empty, otherwise /tmp; mkstemp replaces the six X's in
    // place.
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/vorn-utils-XXXXXX";
    const int descriptor = mkstemp(&path[0]);
    if (descriptor < 0) return "cannot make the input file";
    // An empty input skips the write and reads an empty file.
    const bool written = size == 0 || write(descriptor, data, size) == static_cast<ssize_t>(size);
    close(descriptor);
    std::string finding;
    if (!written) {
        finding = "cannot write the input file";
    } else {
        KDSUtilityInfos infos;
        VTString errorText;
        const bool read = infos.ReadFile(VTString(path.c_str()), &errorText);
        if (!read && infos.GetCount() != 0) finding = "a refused catalogue keeps descriptions";
        if (!read && errorText.IsEmpty()) finding = "a refused catalogue gives no reason";
        for (int i = 0; read && i < infos.GetCount(); ++i) {
            const KDSUtilityInfo* info = infos.GetAt(i);
            if (!info || info->m_programName.IsBlank() || info->m_programFile.IsBlank())
                finding = "a description without program name or file";
            else if (info->m_hasParameter != 0 && info->m_hasParameter != 1)
                finding = "has-parameter neither 0 nor 1";
        }
    }
    unlink(path.c_str());
    return finding;
}

}  // namespace vornfuzz
