/*
 * Reads a command's parameters one after another from the text the parser itself holds, starting
 * at m_tokenPos. Each typed read (string, int, float, colour) counts the parameter in
 * m_iParamNumber, fetches its text and converts it, checking numbers against an optional range.
 * The first failure is recorded with SetErrorText. From then on every GetNextParam and
 * GetFirstParam returns false without reading, and the GetFirstParam forms restart at the
 * beginning before reading.
 */
#include "VTOParamParser.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const char* kSource = "VTOParamParser";
const char* kMissing = "Required paramter missing";

// What a "%d" conversion reads from the text: blanks, a sign and digits; 0
// when there are none. False when the number does not fit an int.
bool ReadInt(const VTString& text, int& value) {
    const char* p = text.GetStr();
    errno = 0;
    char* end = nullptr;
    // Trailing text after the digits is ignored; "3000000000" parses but exceeds INT_MAX, so the
    // result is false.
    const long long v = std::strtoll(p, &end, 10);
    if (end == p) {
        value = 0;
        return true;
    }
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

// The engine's float conversion: the value when only white space follows the
// number, else 0. False when the number lies beyond the float range.
bool ReadFloat(const VTString& text, float& value) {
    const char* p = text.GetStr();
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // Trailing text is checked first, so "1.5x" yields 0 with success, while "1e39" or "inf" fail
    // the range test.
    for (const char* q = end; *q; ++q) {
        if (*q != ' ' && *q != '\t' && *q != '\n' && *q != '\r' && *q != '\f' && *q != '\v') {
            value = 0.0f;
            return true;
        }
    }
    if (end == p) {
        value = 0.0f;
        return true;
    }
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    value = static_cast<float>(v);
    return true;
}

}  // namespace

VTParamParser::VTParamParser(const VTString& parameters)
    : VTString(parameters), m_iParamNumber(0), m_cSeparator(' '), m_bQuoted(false), m_pCommandItem(nullptr) {}

VTParamParser::~VTParamParser() {}

void VTParamParser::Restart() {
    // The count is set to 0, so the next read is reported as parameter 1.
    m_tokenPos = 0;
    m_iParamNumber = 0;
}

// The message names m_iParamNumber, so callers count the parameter before calling this.
bool VTParamParser::SetParamError(const char* function, int line, int code, const VTString& detail) {
    VTString message;
    message.Format("Error parsing parameter number %d.", m_iParamNumber);
    if (!detail.IsBlank()) {
        message += "\n";
        message += detail;
    }
    return SetErrorText(VTErrorLocation(kSource, function, line), code, message);
}

// This function does not count the parameter; its callers do. A token that trims to blank counts
// as missing, the error is recorded only when required, and text is left unchanged on failure.
bool VTParamParser::FetchNextParamAsString(VTString& text, bool required, bool honourQuotes) {
    VTString piece;
    bool present = m_tokenPos < GetLength();
    if (present) {
        piece = honourQuotes ? GetNextTokenQuoted(m_cSeparator, '"', '"') : GetNextToken(m_cSeparator);
        piece.Trim();
    }
    if (!present || piece.IsBlank()) {
        if (required)
            SetParamError("VTParamParser::FetchNextParamAsString()", __LINE__, ERROR_MISSING, VTString(kMissing));
        return false;
    }
    text = piece;
    return true;
}

bool VTParamParser::GetNextParam(VTString& text, bool required, int mode, bool* quoted) {
    if (quoted) *quoted = false;
    if (HasError()) return false;
    ++m_iParamNumber;
    // The rest of the text is taken as one parameter, with no separator or quote handling.
    if (mode == MODE_REST_OF_LINE) {
        VTString rest = GetRemainder();
        if (rest.IsBlank()) {
            if (required) SetParamError("VTParamParser::GetNextParam", __LINE__, ERROR_MISSING, VTString(kMissing));
            return false;
        }
        text = rest;
        return true;
    }
    // Quotes are honoured either for this call through the mode or for every call through
    // m_bQuoted.
    const bool honourQuotes = mode == MODE_PARAM_QUOTED || m_bQuoted;
    return FetchNextParamAsString(text, required, honourQuotes);
}

// Counts the parameter and saves position and count first, so MODE_OPTIONAL_KEEP can rewind on a
// non-number and let the next read see the same text. Other modes turn a non-number into an error,
// and only MODE_REQUIRED reports a missing one.
bool VTParamParser::FetchNumberText(VTString& piece, int mode) {
    ++m_iParamNumber;
    const int savedPosition = m_tokenPos;
    const int savedNumber = m_iParamNumber - 1;
    if (!FetchNextParamAsString(piece, mode == MODE_REQUIRED, false)) return false;
    if (piece.IsNumber()) return true;
    if (mode == MODE_OPTIONAL_KEEP) {
        m_tokenPos = savedPosition;
        m_iParamNumber = savedNumber;
        return false;
    }
    return SetParamError("VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
                         VTStringFormat("Numerical parameter expected. \"%s\" is not a number.", piece.GetStr()));
}

bool VTParamParser::GetNextParam(int& value, int mode, int minimum, int maximum) {
    if (HasError()) return false;
    VTString piece;
    if (!FetchNumberText(piece, mode)) return false;
    int v = 0;
    if (!ReadInt(piece, v)) {
        // Beyond the int range: refused rather than wrapped.
        const bool ranged = minimum != NO_INT_RANGE;
        return SetParamError("VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
                             VTStringFormat("Parameter out of range. Value: %s. Legal range: %d - %d", piece.GetStr(),
                                            ranged ? minimum : INT_MIN, ranged ? maximum : INT_MAX));
    }
    // A minimum equal to NO_INT_RANGE turns the check off and the maximum is ignored; with range 1
    // to 10, text "12" records "Value: 12. Legal range: 1 - 10".
    if (minimum != NO_INT_RANGE && (v < minimum || v > maximum)) {
        return SetParamError(
            "VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
            VTStringFormat("Parameter out of range. Value: %d. Legal range: %d - %d", v, minimum, maximum));
    }
    value = v;
    return true;
}

bool VTParamParser::GetNextParam(float& value, int mode, float minimum, float maximum) {
    if (HasError()) return false;
    VTString piece;
    if (!FetchNumberText(piece, mode)) return false;
    // A minimum above 2.99e38f switches the range check off; the overflow message then shows the
    // whole float range.
    const bool ranged = !(minimum > 2.99e38f);
    float v = 0.0f;
    if (!ReadFloat(piece, v)) {
        // Beyond the float range: refused rather than made infinite.
        return SetParamError(
            "VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
            VTStringFormat("Parameter out of range. Value: %s. Legal range: %g - %g", piece.GetStr(),
                           ranged ? double(minimum) : -double(FLT_MAX), ranged ? double(maximum) : double(FLT_MAX)));
    }
    if (ranged && (v < minimum || v > maximum)) {
        return SetParamError("VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
                             VTStringFormat("Parameter out of range. Value: %g. Legal range: %g - %g", double(v),
                                            double(minimum), double(maximum)));
    }
    value = v;
    return true;
}

bool VTParamParser::GetNextParam(VTubyte& red, VTubyte& green, VTubyte& blue, bool required) {
    if (HasError()) return false;
    ++m_iParamNumber;
    // With the blank separator each component is the next word of the text; with another separator
    // the components are the first three words of one separated parameter, and the three count as
    // one parameter.
    VTString words[3];
    if (m_cSeparator == ' ') {
        for (VTString& word : words) word = GetNextWord();
    } else {
        VTString piece;
        if (!FetchNextParamAsString(piece, required, false)) return false;
        for (int i = 0; i < 3; ++i) words[i] = piece.GetWord(i);
    }
    // When the parameter is optional and incomplete, true is returned with red, green and blue
    // untouched. With a non-blank separator and nothing left, the fetch above has already returned
    // false instead.
    if (words[0].IsBlank() || words[1].IsBlank() || words[2].IsBlank()) {
        if (!required) return true;
        return SetParamError("VTParamParser::GetNextParam()", __LINE__, ERROR_MISSING, VTString(kMissing));
    }
    if (!words[0].IsNumber() || !words[1].IsNumber() || !words[2].IsNumber()) {
        return SetParamError(
            "VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
            VTStringFormat("Numerical color parameter expected. \"<%s %s %s>\" is not a numerical color.",
                           words[0].GetStr(), words[1].GetStr(), words[2].GetStr()));
    }
    int v[3];
    bool inRange = true;
    // Every component is range-checked before any is stored, so "255 128 300" fails as a whole and
    // leaves all three outputs unchanged.
    for (int i = 0; i < 3; ++i) {
        if (!ReadInt(words[i], v[i])) v[i] = words[i].ToInt();  // clamped; out of range either way
        if (v[i] < 0 || v[i] > 255) inRange = false;
    }
    if (!inRange) {
        return SetParamError(
            "VTParamParser::GetNextParam()", __LINE__, ERROR_ILLEGAL,
            VTStringFormat("Parameter out of range. Value: <%d %d %d>. Legal range: 0 - 255", v[0], v[1], v[2]));
    }
    red = static_cast<VTubyte>(v[0]);
    green = static_cast<VTubyte>(v[1]);
    blue = static_cast<VTubyte>(v[2]);
    return true;
}

bool VTParamParser::GetFirstParam(VTString& text, bool required, int mode, bool* quoted) {
    if (quoted) *quoted = false;
    // The error check comes before Restart, so a parser holding an error keeps its position.
    if (HasError()) return false;
    Restart();
    return GetNextParam(text, required, mode, quoted);
}

bool VTParamParser::GetFirstParam(int& value, int mode, int minimum, int maximum) {
    if (HasError()) return false;
    Restart();
    return GetNextParam(value, mode, minimum, maximum);
}

bool VTParamParser::GetFirstParam(float& value, int mode, float minimum, float maximum) {
    if (HasError()) return false;
    Restart();
    return GetNextParam(value, mode, minimum, maximum);
}

bool VTParamParser::GetFirstParam(VTubyte& red, VTubyte& green, VTubyte& blue, bool required) {
    if (HasError()) return false;
    Restart();
    return GetNextParam(red, green, blue, required);
}
