#include "KDSCommandPacket.h"

#include <cctype>
#include <cstdarg>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "VTOFile.h"

namespace {

// Numbers are read with a point, whatever the process's locale.
locale_t CLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}

}  // namespace

bool KDSSetupLine::Read(VTASCIIFile& file) {
    if (!file.ReadLine(line)) return false;
    // The keyword is taken from the line without white space at its ends,
    // so that a line kept as text (trimmed, as a heading line) is read as
    // the same kind of line again once it is written.
    VTString trimmed = line.Trimmed();
    keyword = trimmed.GetFirstWord();
    keyword.MakeUpper();
    value = trimmed.GetRemainder().Trimmed();
    return true;
}

int KDSScanNumbers(const VTString& text, const char* kinds, int* ints, float* floats) {
    const char* p = text.GetStr();
    int read = 0;
    for (; kinds[read]; ++read) {
        char* end = nullptr;
        if (kinds[read] == 'i') {
            errno = 0;
            const long value = std::strtol(p, &end, 10);
            if (end == p) break;
            ints[read] = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
        } else {
            const float value = strtof_l(p, &end, CLocale());
            if (end == p) break;
            floats[read] = value;
        }
        p = end;
    }
    return read;
}

float KDSTextToFloat(const VTString& word) {
    const char* p = word.GetStr();
    char* end = nullptr;
    const float value = strtof_l(p, &end, CLocale());
    if (end == p) return 0.0f;
    for (; *end; ++end)
        if (!std::isspace(static_cast<unsigned char>(*end))) return 0.0f;
    return value;
}

bool KDSSetupError(VTString& error, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    error.FormatV(fmt, args);
    va_end(args);
    return false;
}

VTString KDSFormatFloat(float value) {
    const locale_t previous = uselocale(CLocale());
    const VTString text = VTStringFormat("%g", static_cast<double>(value));
    uselocale(previous);
    return text;
}

KDSCommandPacket::~KDSCommandPacket() {}

bool KDSCommandPacket::Write(VTString& text, bool withKeywords) const {
    text = "";
    if (!IsValid(&text)) return false;
    if (withKeywords) {
        text += BeginKeyword();
        text += "\n";
    }
    WriteBody(text);
    if (withKeywords) text += EndKeyword();
    return true;
}

bool KDSCommandPacket::ReadBodyLine(VTASCIIFile& file, KDSSetupLine& line) const {
    if (!line.Read(file)) return false;
    return line.keyword.Compare(EndKeyword()) != 0;
}
