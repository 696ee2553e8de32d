/*
 * Implements VTString, a byte string in a VTMemAlloc buffer with a cached length and a tokenizer
 * cursor. New buffers are built first and then handed to Adopt, which frees the old one, so a
 * source that points into the string's own text is still readable while it is copied. A length of
 * -1 means "not yet measured"; GetLengthCached measures and stores it. The cursor m_tokenPos is
 * shared by the GetFirst/GetNext token and word methods and by GetRemainder: the GetFirst methods
 * reset it, the GetNext methods continue from it, and Set, assignment and FormatV reset it.
 * Lengths above kMaxLength and failed allocations usually leave the string without text.
 */
#include "VTOString.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "VTOAlloc.h"

namespace {

// Largest accepted text length; with its terminator the buffer size is at most 2147483647, which
// still fits in an int.
const int kMaxLength = 2147483646;

// The ctype functions need a value in unsigned char range, so every byte goes through here before
// toupper, tolower, isspace or iscntrl.
inline unsigned char U(char c) { return static_cast<unsigned char>(c); }
inline int ToUpperChar(char c) { return std::toupper(U(c)); }
inline int ToLowerChar(char c) { return std::tolower(U(c)); }
// Narrower than isspace: vertical tab and form feed are not blank here. IsBlank and GetNumWords
// use this set.
inline bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// White space as isspace sees it; a byte of 0x80 or above is always content.
inline bool IsTrimmable(char c, bool controlToo) {
    unsigned char u = U(c);
    if (u >= 0x80) return false;
    // With controlToo every control byte is trimmed as well, e.g. 0x01 or 0x7F.
    return std::isspace(u) || (controlToo && std::iscntrl(u));
}
// Bytes below 0x20 and DEL; GetNumTokens uses this to decide whether only control bytes follow the
// last separator.
inline bool IsControl(char c) { return U(c) < 0x20 || U(c) == 0x7F; }

// Whether the format holds the %n conversion, which writes through a pointer
// argument and is never accepted from an engine format.
bool HasStoreConversion(const char* fmt) {
    for (const char* p = fmt; *p; ++p) {
        if (*p != '%') continue;
        // Skips flags, width, precision, positional '$' and length modifiers between '%' and the
        // conversion letter. A "%%" pair is skipped as well: the second '%' is not in the set and
        // not 'n', so "%%n" is read as literal text.
        ++p;
        while (*p && std::strchr("-+ #0'123456789.*$hlLqjzZtI", *p)) ++p;
        if (*p == 'n') return true;
        // A lone '%' at the end of the format: stop here so the loop's ++p never steps past the
        // terminator.
        if (!*p) break;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and assignment

VTString::VTString(const char* text) { Set(text, -1); }

VTString::VTString(const VTString& other) {
    // A source without text leaves this string without text too; Set copies at most GetLength
    // bytes, stopping at an earlier NUL.
    if (other.m_text) Set(other.m_text, other.GetLength());
}

VTString::VTString(VTString&& other) noexcept
    : m_text(other.m_text), m_length(other.m_length), m_bufferSize(other.m_bufferSize) {
    // The source keeps no buffer and its cursor restarts, so it can still be used or destroyed.
    other.m_text = nullptr;
    other.m_length = 0;
    other.m_bufferSize = 0;
    other.m_tokenPos = 0;
}

VTString::VTString(int value) { Format("%d", value); }

// "%g" with its default precision of six digits: 0.5 gives "0.5", 1000000 gives "1e+06".
VTString::VTString(float value) { Format("%g", static_cast<double>(value)); }

VTString::~VTString() { VTMemFree(m_text); }

// A null text drops the buffer. A negative length means strlen; otherwise at most length bytes are
// copied, stopping at the first NUL, and the rest of the wanted+1 bytes are zeroed. Example:
// Set("ab\0cd", 5) allocates 6 bytes, holds "ab" and has length 2.
void VTString::Set(const char* text, int length) {
    m_tokenPos = 0;
    if (!text) {
        VTMemFree(m_text);
        m_text = nullptr;
        m_length = 0;
        m_bufferSize = 0;
        return;
    }
    size_t wanted;
    if (length < 0) {
        wanted = std::strlen(text);
    } else {
        wanted = static_cast<size_t>(length);
    }
    char* buffer = nullptr;
    size_t actual = 0;
    // A length above kMaxLength or a failed allocation leaves buffer null, so the string ends up
    // without text rather than shortened.
    if (wanted <= static_cast<size_t>(kMaxLength)) {
        buffer = static_cast<char*>(VTMemAlloc(wanted + 1));
        if (buffer) {
            actual = length < 0 ? wanted : strnlen(text, wanted);
            std::memcpy(buffer, text, actual);
            std::memset(buffer + actual, 0, wanted + 1 - actual);
        }
    }
    // The old buffer goes only now: the source may be this string's own text.
    Adopt(buffer, buffer ? static_cast<int>(wanted) + 1 : 0, buffer ? static_cast<int>(actual) : 0);
}

// Takes ownership of buffer and frees the previous one; callers must finish reading the old text
// first. The given length is stored as is.
void VTString::Adopt(char* buffer, int bufferSize, int length) {
    VTMemFree(m_text);
    m_text = buffer;
    m_bufferSize = bufferSize;
    m_length = length;
}

VTString& VTString::operator=(const VTString& other) {
    // A source without text passes length -1 with a null pointer, so Set empties this string.
    // Self-assignment only rewinds the cursor.
    if (this != &other) {
        Set(other.m_text, other.m_text ? other.GetLength() : -1);
    } else {
        m_tokenPos = 0;
    }
    return *this;
}

VTString& VTString::operator=(VTString&& other) noexcept {
    if (this != &other) {
        // The old buffer is freed before the other one is taken over; the cursor restarts in both
        // strings.
        VTMemFree(m_text);
        m_text = other.m_text;
        m_length = other.m_length;
        m_bufferSize = other.m_bufferSize;
        other.m_text = nullptr;
        other.m_length = 0;
        other.m_bufferSize = 0;
        other.m_tokenPos = 0;
    }
    m_tokenPos = 0;
    return *this;
}

VTString& VTString::operator=(const char* text) {
    Set(text, -1);
    return *this;
}

// ---------------------------------------------------------------------------
// Access

// The text ends at its terminator. When a caller has overwritten every
// terminator, it ends before the last byte of the buffer (where
// EnsureTerminated puts one), so no operation reaches past the buffer.
int VTString::MeasureLength() const {
    // Precondition: m_text is non-null. Example: an 8-byte buffer with no zero byte measures as 7,
    // the position EnsureTerminated would terminate.
    size_t n = strnlen(m_text, static_cast<size_t>(m_bufferSize));
    if (n >= static_cast<size_t>(m_bufferSize)) n = static_cast<size_t>(m_bufferSize) - 1;
    return static_cast<int>(n);
}

int VTString::GetLengthCached() {
    if (!m_text) return 0;
    // -1 is set by Truncate and by ReplaceChar with '\0'; the first call after that measures once
    // and caches the result.
    if (m_length < 0) m_length = MeasureLength();
    return m_length;
}

// A string of length 0 counts as blank, as does one of only space, tab, CR and LF.
bool VTString::IsBlank() const {
    const char* p = GetStr();
    for (int i = 0, n = GetLength(); i < n; ++i) {
        if (!IsBlankChar(p[i])) return false;
    }
    return true;
}

char* VTString::Truncate(int index) {
    // An index outside the buffer leaves the text as it is. An index within the buffer but past
    // the text changes nothing visible, yet the length is still measured again.
    if (index < 0 || index >= m_bufferSize) return m_text;
    m_text[index] = '\0';
    m_length = -1;
    return m_text;
}

int VTString::EnsureTerminated() {
    // Returns the position of the first NUL in the buffer, or writes one into the last byte and
    // returns that position; -1 when there is no buffer.
    if (!m_text || m_bufferSize <= 0) return -1;
    const void* zero = std::memchr(m_text, 0, static_cast<size_t>(m_bufferSize));
    if (zero) return static_cast<int>(static_cast<const char*>(zero) - m_text);
    m_text[m_bufferSize - 1] = '\0';
    m_length = m_bufferSize - 1;
    return m_bufferSize - 1;
}

// Reallocates to exactly size bytes and keeps as much text as fits before the last byte. Example:
// "hello" with size 4 becomes "hel". On failure the old buffer and text are kept.
bool VTString::SetBufferSize(int size) {
    if (size == m_bufferSize) return true;
    if (size < 1) return false;
    char* buffer = static_cast<char*>(VTMemAlloc(static_cast<size_t>(size)));
    if (!buffer) return false;
    int keep = GetLength();
    if (keep > size - 1) keep = size - 1;
    if (keep > 0) std::memcpy(buffer, m_text, static_cast<size_t>(keep));
    buffer[keep] = '\0';
    // The last byte always holds a terminator as well, as EnsureTerminated expects.
    buffer[size - 1] = '\0';
    Adopt(buffer, size, keep);
    return true;
}

bool VTString::CopyToBuffer(char* destination, int n) const {
    // A negative count would turn into a huge copy far past the buffer.
    if (!destination || n < 0) return false;
    // destination must hold n+1 bytes: at most n are copied, strncpy zero-fills after a shorter
    // text, and the extra byte is always set to NUL.
    std::strncpy(destination, GetStr(), static_cast<size_t>(n));
    destination[n] = '\0';
    return true;
}

// ---------------------------------------------------------------------------
// Comparison

int VTString::Compare(const VTString& other, int maxLength) const {
    // A string without text sorts before any string that has one, even "". A negative maxLength
    // compares whole strings; otherwise only the first maxLength bytes, so "abc" and "abd" compare
    // equal with maxLength 2.
    if (!m_text && !other.m_text) return 0;
    if (!m_text) return -1;
    if (!other.m_text) return 1;
    if (maxLength < 0) return std::strcmp(m_text, other.m_text);
    return std::strncmp(m_text, other.m_text, static_cast<size_t>(maxLength));
}

// Compares the toupper of each byte, so the order follows uppercase codes: "a" becomes 'A' (0x41)
// and sorts before "_" (0x5F). A negative maxLength means no limit; the loop ends at the shared
// terminator.
int VTString::CompareNoCase(const VTString& other, int maxLength) const {
    if (!m_text && !other.m_text) return 0;
    if (!m_text) return -1;
    if (!other.m_text) return 1;
    const char* a = m_text;
    const char* b = other.m_text;
    for (int i = 0; maxLength < 0 || i < maxLength; ++i) {
        int ca = ToUpperChar(a[i]);
        int cb = ToUpperChar(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) break;
    }
    return 0;
}

bool VTString::StartsWith(const VTString& other) const {
    // Two strings without text match; one without text never matches the other. An empty prefix
    // matches every string that has text.
    if (!m_text && !other.m_text) return true;
    if (!m_text || !other.m_text) return false;
    int n = other.GetLength();
    if (n > GetLength()) return false;
    return std::memcmp(m_text, other.m_text, static_cast<size_t>(n)) == 0;
}

bool VTString::operator<(const VTString& other) const {
    // An empty string is less only than a non-empty one, so two empty strings tie; otherwise byte
    // order from strcmp, which compares bytes as unsigned char.
    if (IsEmpty()) return !other.IsEmpty();
    if (other.IsEmpty()) return false;
    return std::strcmp(m_text, other.m_text) < 0;
}

// ---------------------------------------------------------------------------
// Search and counting

int VTString::Find(const VTString& sub, int start, bool forward, bool caseSensitive) const {
    const int length = GetLength();
    const int subLength = sub.GetLength();
    if (length == 0 || subLength == 0) return -1;
    // start -1 means the last position where sub still fits. Example: "abcabc", "bc", backward
    // from -1 starts at 4 and returns 4. A start past that position returns -1 in both directions.
    if (start == -1) start = length - subLength;
    if (start < 0 || start >= length) return -1;
    if (start > length - subLength) return -1;
    const char* s = sub.m_text;
    auto matches = [&](int at) {
        if (caseSensitive) return std::memcmp(m_text + at, s, static_cast<size_t>(subLength)) == 0;
        for (int k = 0; k < subLength; ++k) {
            // Case-insensitive matching compares toupper of each byte in the current locale.
            if (ToUpperChar(m_text[at + k]) != ToUpperChar(s[k])) return false;
        }
        return true;
    };
    if (forward) {
        for (int i = start; i <= length - subLength; ++i) {
            if (matches(i)) return i;
        }
    } else {
        for (int i = start; i >= 0; --i) {
            if (matches(i)) return i;
        }
    }
    return -1;
}

int VTString::FindChar(char c, int start, bool forward, bool caseSensitive) const {
    const int length = GetLength();
    // start -1 means the last character in both directions, so a forward search from -1 looks only
    // at that character.
    if (start == -1) start = length - 1;
    if (start < 0 || start >= length) return -1;
    const int wanted = caseSensitive ? U(c) : ToLowerChar(c);
    const int step = forward ? 1 : -1;
    for (int i = start; i >= 0 && i < length; i += step) {
        int have = caseSensitive ? U(m_text[i]) : ToLowerChar(m_text[i]);
        if (have == wanted) return i;
    }
    return -1;
}

// Counts from start toward the end or the beginning. Example: in "a,b,c" counting ',' backward
// from 2 checks 2, 1 and 0 and finds one.
int VTString::CountChar(char c, int start, bool forward) const {
    const int length = GetLength();
    if (start == -1) start = length - 1;
    if (start < 0 || start >= length) return 0;
    int count = 0;
    const int step = forward ? 1 : -1;
    for (int i = start; i >= 0 && i < length; i += step) {
        if (m_text[i] == c) ++count;
    }
    return count;
}

int VTString::FindNumberStart() const {
    const int length = GetLength();
    for (int i = 0; i < length; ++i) {
        if (m_text[i] >= '0' && m_text[i] <= '9') {
            // A sign directly before the first digit starts the number: "x-12" gives 1. A decimal
            // point does not: ".5" gives 1.
            if (i > 0 && (m_text[i - 1] == '+' || m_text[i - 1] == '-')) return i - 1;
            return i;
        }
    }
    return -1;
}

int VTString::GetNumWords() const {
    const int length = GetLength();
    int count = 0;
    char previous = ' ';
    for (int i = 0; i < length; ++i) {
        char c = m_text[i];
        // A word starts at a non-blank byte after space, tab or comma; previous starts as a space,
        // so a leading word counts. "a,b" gives 2, but "a\nb" gives 1 because a newline is not a
        // separator here.
        if (!IsBlankChar(c) && (previous == ' ' || previous == '\t' || previous == ',')) ++count;
        previous = c;
    }
    return count;
}

int VTString::GetNumLines() const {
    const int length = GetLength();
    if (length == 0) return 0;
    int lines = 1;
    for (int i = 0; i < length; ++i) {
        if (m_text[i] == '\n') ++lines;
    }
    // A final newline does not open another line: "a\nb" and "a\nb\n" both give 2, "\n" gives 1.
    if (m_text[length - 1] == '\n') --lines;
    return lines;
}

// Starts at one token and adds one for each run of unquoted separators, so "a,,b" gives 2 and ",a"
// gives 2. Separators followed only by control bytes are not counted: "a,b," gives 2. An empty
// string gives 1. openQuote 0 turns quoting off.
int VTString::GetNumTokens(char separator, char openQuote, char closeQuote) const {
    const int length = GetLength();
    int count = 1;
    bool previousWasSeparator = false;
    bool contentAfterSeparator = true;
    bool quoted = false;
    for (int i = 0; i < length; ++i) {
        char c = m_text[i];
        if (!quoted && c == separator) {
            if (!previousWasSeparator) ++count;
            previousWasSeparator = true;
            contentAfterSeparator = false;
            continue;
        }
        previousWasSeparator = false;
        if (quoted) {
            if (c == closeQuote) quoted = false;
        } else if (openQuote != 0 && c == openQuote) {
            quoted = true;
        }
        if (!IsControl(c)) contentAfterSeparator = true;
    }
    if (!contentAfterSeparator) --count;
    return count;
}

// Checks only the character set after trimming white space, not the syntax: "1-2e" passes, and so
// does a string of only white space. allowD accepts 'd' and 'D' as well.
bool VTString::IsNumber(bool allowD) const {
    const int length = GetLength();
    if (length == 0) return false;
    int first = 0;
    int last = length - 1;
    while (first <= last && std::isspace(U(m_text[first]))) ++first;
    while (last >= first && std::isspace(U(m_text[last]))) --last;
    for (int i = first; i <= last; ++i) {
        char c = m_text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-') continue;
        if (allowD && (c == 'd' || c == 'D')) continue;
        return false;
    }
    return true;
}

int VTString::ToInt(int defaultValue) const {
    if (GetLength() == 0) return defaultValue;
    // Reads like sscanf with " %d " but with a defined result on overflow.
    char* end = nullptr;
    // strtol skips leading white space and stops at the first byte that is not part of the number,
    // so "12abc" gives 12 and "abc" gives defaultValue. On overflow strtol returns LONG_MAX or
    // LONG_MIN, which the lines below clamp to the int range.
    long value = std::strtol(m_text, &end, 10);
    if (end == m_text) return defaultValue;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float VTString::ToFloat(float defaultValue) const {
    if (GetLength() == 0) return defaultValue;
    char* end = nullptr;
    double value = std::strtod(m_text, &end);
    // Unlike ToInt, trailing text other than white space rejects the value: "1.5 " gives 1.5,
    // "1.5x" gives defaultValue.
    for (const char* p = end; *p; ++p) {
        if (!std::isspace(U(*p))) return defaultValue;
    }
    return static_cast<float>(value);
}

// ---------------------------------------------------------------------------
// Case and trimming

void VTString::MakeLower() {
    // Byte by byte through tolower in the current locale; the length stays the same.
    for (int i = 0, n = GetLength(); i < n; ++i) m_text[i] = static_cast<char>(ToLowerChar(m_text[i]));
}

void VTString::MakeUpper() {
    for (int i = 0, n = GetLength(); i < n; ++i) m_text[i] = static_cast<char>(ToUpperChar(m_text[i]));
}

VTString VTString::Lowered() const {
    VTString copy(*this);
    copy.MakeLower();
    return copy;
}

VTString VTString::Upper() const {
    VTString copy(*this);
    copy.MakeUpper();
    return copy;
}

void VTString::TrimLeft(bool controlToo) {
    const int length = GetLength();
    int first = 0;
    while (first < length && IsTrimmable(m_text[first], controlToo)) ++first;
    if (first == 0) return;
    // The + 1 also moves the terminator down.
    std::memmove(m_text, m_text + first, static_cast<size_t>(length - first) + 1);
    m_length = length - first;
}

void VTString::TrimRight(bool controlToo) {
    int length = GetLength();
    // GetLength comes first, so the text is checked for null only before it is written.
    if (!m_text) return;
    while (length > 0 && IsTrimmable(m_text[length - 1], controlToo)) --length;
    m_text[length] = '\0';
    m_length = length;
}

void VTString::Trim(bool controlToo) {
    if (!m_text) return;
    TrimLeft(controlToo);
    TrimRight(controlToo);
}

// Never trims control bytes. A source without text gives a result without text.
VTString VTString::Trimmed() const {
    const int length = GetLength();
    int first = 0;
    int last = length;
    while (first < last && IsTrimmable(m_text[first], false)) ++first;
    while (last > first && IsTrimmable(m_text[last - 1], false)) --last;
    VTString result;
    if (m_text) result.Set(m_text + first, last - first);
    return result;
}

void VTString::SimplifyWhiteSpace() {
    if (!m_text) return;
    // After trimming, tabs become spaces and runs of spaces shrink to one; newlines and other
    // white space stay. "a \t b" becomes "a b". The write position never passes the read position,
    // so the text is compacted in place.
    Trim(false);
    int out = 0;
    for (int i = 0, n = GetLength(); i < n; ++i) {
        char c = m_text[i] == '\t' ? ' ' : m_text[i];
        if (c == ' ' && out > 0 && m_text[out - 1] == ' ') continue;
        m_text[out++] = c;
    }
    m_text[out] = '\0';
    m_length = out;
}

// Works on a copy trimmed with control bytes, so this string stays unchanged when it returns false
// for a missing opening quote. Otherwise the string becomes the text between the quotes and is
// changed even if the function then returns false because requireClosing finds no closing quote:
// "\"abc\"" and "\"abc" both give abc.
bool VTString::RemoveQuotes(char quote, bool requireClosing) {
    if (!m_text) return false;
    VTString copy(*this);
    copy.Trim(true);
    if (copy.IsBlank() || copy.m_text[0] != quote) return false;
    bool closed = false;
    const int length = copy.GetLength();
    if (length == 1) {
        Set("", 0);
    } else {
        int end = length;
        // With two or more bytes a final quote closes the text, so "\"\"" becomes an empty string;
        // a single quote byte alone is handled above.
        if (copy.m_text[length - 1] == quote) {
            --end;
            closed = true;
        }
        Set(copy.m_text + 1, end - 1);
    }
    return requireClosing ? closed : true;
}

// ---------------------------------------------------------------------------
// Substrings and editing

VTString VTString::SubString(int first, int last) const {
    // first and last are inclusive; a negative last means through the end. Any range that does not
    // fit gives "" with a buffer, not a string without text.
    const int length = GetLength();
    if (last < 0) last = length - 1;
    VTString result;
    if (first < 0 || first >= length || last < first || last >= length) {
        result.Set("", 0);
    } else {
        result.Set(m_text + first, last - first + 1);
    }
    return result;
}

VTString VTString::Mid(int position, int count) const {
    const int length = GetLength();
    VTString result;
    if (position < 0 || position >= length) {
        result.Set("", 0);
        return result;
    }
    // A negative or too large count is clipped to the rest of the text: "hello" Mid(1, 3) gives
    // "ell", Mid(1, 99) gives "ello".
    int available = length - position;
    if (count < 0 || count > available) count = available;
    result.Set(m_text + position, count);
    return result;
}

VTString VTString::Left(int n) const { return Mid(0, n); }

VTString VTString::Right(int n) const {
    const int length = GetLength();
    if (n < 0) return Mid(length, -1);  // never a valid start: ""
    // "hello" Right(2) is Mid(3) = "lo"; any n of at least the length gives the whole text, and
    // Right(0) gives "".
    return Mid(n > length ? 0 : length - n, -1);
}

int VTString::RemoveChar(char c) {
    const int length = GetLength();
    int out = 0;
    // Compacts in place and returns how many bytes were removed; the length changes only when
    // something was removed.
    for (int i = 0; i < length; ++i) {
        if (m_text[i] != c) m_text[out++] = m_text[i];
    }
    const int removed = length - out;
    if (removed > 0) {
        m_text[out] = '\0';
        m_length = out;
    }
    return removed;
}

int VTString::ReplaceChar(char c, char newChar, int maximum, bool caseSensitive) {
    const int length = GetLength();
    const int wanted = caseSensitive ? U(c) : ToLowerChar(c);
    int count = 0;
    for (int i = 0; i < length; ++i) {
        // A maximum of 0 or less means no limit.
        if (maximum > 0 && count >= maximum) break;
        int have = caseSensitive ? U(m_text[i]) : ToLowerChar(m_text[i]);
        if (have == wanted) {
            m_text[i] = newChar;
            ++count;
        }
    }
    // Writing a '\0' shortens the visible text, so the length is measured again on the next use.
    if (count > 0 && newChar == '\0') m_length = -1;
    return count;
}

int VTString::Replace(const VTString& oldText, const VTString& newText, int maximum, bool caseSensitive) {
    const int length = GetLength();
    const int oldLength = oldText.GetLength();
    const int newLength = newText.GetLength();
    if (length == 0 || oldLength == 0) return 0;
    // Count first so that the result is allocated once.
    int count = 0;
    // First pass: counts matches that do not overlap, each search starting after the previous
    // match. "aaaa" with "aa" counts 2 and becomes "bb" when replaced by "b". The search ends once
    // a match reaches the end of the text.
    for (int at = Find(oldText, 0, true, caseSensitive); at >= 0;
         at = at + oldLength < length ? Find(oldText, at + oldLength, true, caseSensitive) : -1) {
        ++count;
        if (maximum > 0 && count >= maximum) break;
    }
    if (count == 0) return 0;
    // Computed in 64 bits because count times the growth can pass the int range. On overflow or a
    // failed allocation the string is left unchanged and 0 is returned.
    long long total = static_cast<long long>(length) + static_cast<long long>(count) * (newLength - oldLength);
    if (total > kMaxLength) return 0;
    char* buffer = static_cast<char*>(VTMemAlloc(static_cast<size_t>(total) + 1));
    if (!buffer) return 0;
    int in = 0;
    int out = 0;
    for (int done = 0; done < count; ++done) {
        // The text is unchanged until Adopt, so this pass finds the same positions the counting
        // pass did.
        int at = Find(oldText, in, true, caseSensitive);
        std::memcpy(buffer + out, m_text + in, static_cast<size_t>(at - in));
        out += at - in;
        if (newLength > 0) std::memcpy(buffer + out, newText.m_text, static_cast<size_t>(newLength));
        out += newLength;
        in = at + oldLength;
    }
    std::memcpy(buffer + out, m_text + in, static_cast<size_t>(length - in));
    out += length - in;
    buffer[out] = '\0';
    Adopt(buffer, out + 1, out);
    return count;
}

bool VTString::ToCRLF() {
    const int length = GetLength();
    if (length == 0) return true;
    int lines = 0;
    for (int i = 0; i < length; ++i) {
        if (m_text[i] == '\n') ++lines;
    }
    const bool open = m_text[length - 1] != '\n';
    // Example: "a\nb" has length 3, one LF and no final LF, so the total is 3 + 1 + 2 = 6 and the
    // result is "a\r\nb\r\n".
    long long total = static_cast<long long>(length) + lines + (open ? 2 : 0);
    if (total > kMaxLength) return false;
    char* buffer = static_cast<char*>(VTMemAlloc(static_cast<size_t>(total) + 1));
    if (!buffer) return false;
    int out = 0;
    for (int i = 0; i < length; ++i) {
        if (m_text[i] == '\n') buffer[out++] = '\r';
        buffer[out++] = m_text[i];
    }
    if (open) {
        buffer[out++] = '\r';
        buffer[out++] = '\n';
    }
    buffer[out] = '\0';
    Adopt(buffer, out + 1, out);
    return true;
}

// ---------------------------------------------------------------------------
// Concatenation and formatting

VTString& VTString::Append(const char* text, int n, bool inPlace) {
    if (n <= 0) return *this;
    const int length = GetLength();
    // The in-place path needs a measured length and room for the terminator: a 16-byte buffer
    // holding 10 bytes takes n = 5 (15 < 16) but not n = 6. memmove allows text that lies in this
    // string's own spare room.
    if (inPlace && m_text && m_length >= 0 && length + n < m_bufferSize) {
        std::memmove(m_text + length, text, static_cast<size_t>(n));
        m_text[length + n] = '\0';
        m_length = length + n;
        return *this;
    }
    // A result above kMaxLength leaves the string without text.
    if (static_cast<long long>(length) + n > kMaxLength) {
        Set(nullptr, 0);
        return *this;
    }
    char* buffer = static_cast<char*>(VTMemAlloc(static_cast<size_t>(length) + static_cast<size_t>(n) + 1));
    if (!buffer) {
        // As for any text whose buffer cannot be had: the string becomes empty.
        Set(nullptr, 0);
        return *this;
    }
    // text is copied into the new buffer before Adopt frees the old one, so text may point into
    // this string.
    if (length > 0) std::memcpy(buffer, m_text, static_cast<size_t>(length));
    std::memcpy(buffer + length, text, static_cast<size_t>(n));
    buffer[length + n] = '\0';
    Adopt(buffer, length + n + 1, length + n);
    return *this;
}

VTString VTString::operator+(const VTString& other) const {
    // If one side has no text, the result is a copy of the other. Overflow or a failed allocation
    // gives a result without text.
    if (!m_text) return other;
    if (!other.m_text) return *this;
    VTString result;
    const int a = GetLength();
    const int b = other.GetLength();
    if (static_cast<long long>(a) + b > kMaxLength) return result;
    result.m_text = static_cast<char*>(VTMemAlloc(static_cast<size_t>(a) + static_cast<size_t>(b) + 1));
    if (!result.m_text) return result;
    std::memcpy(result.m_text, m_text, static_cast<size_t>(a));
    std::memcpy(result.m_text + a, other.m_text, static_cast<size_t>(b));
    result.m_text[a + b] = '\0';
    result.m_bufferSize = a + b + 1;
    result.m_length = a + b;
    return result;
}

VTString VTString::operator+(char c) const {
    VTString result(*this);
    result += c;
    return result;
}

VTString VTString::operator+(int value) const {
    VTString result(*this);
    result += value;
    return result;
}

VTString VTString::operator+(float value) const {
    VTString result(*this);
    result += value;
    return result;
}

VTString& VTString::operator+=(const VTString& other) {
    // Only this overload appends in place, so it can reuse spare room, for example after
    // SetBufferSize.
    if (!other.m_text) return *this;
    if (!m_text) {
        *this = other;
        return *this;
    }
    return Append(other.m_text, other.GetLength(), true);
}

VTString& VTString::operator+=(const char* text) {
    if (!text) return *this;
    size_t n = std::strlen(text);
    if (n > static_cast<size_t>(kMaxLength)) {
        Set(nullptr, 0);
        return *this;
    }
    // The other overloads call Append with inPlace false and always build a new buffer.
    if (!m_text) {
        Set(text, static_cast<int>(n));
        return *this;
    }
    return Append(text, static_cast<int>(n), false);
}

VTString& VTString::operator+=(char c) {
    if (c == '\0') return *this;  // "%c" of 0 reads as an empty text
    if (!m_text) {
        Set(&c, 1);
        return *this;
    }
    return Append(&c, 1, false);
}

VTString& VTString::operator+=(int value) {
    char text[16];
    // 16 bytes hold the longest int, "-2147483648", with its terminator.
    int n = std::snprintf(text, sizeof(text), "%d", value);
    if (!m_text) {
        Set(text, n);
        return *this;
    }
    return Append(text, n, false);
}

// Appends the "%g" text of the value, as built by the float constructor.
VTString& VTString::operator+=(float value) { return *this += VTString(value); }

// Returns the string even when FormatV fails; the string is then empty or without text.
VTString& VTString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
    return *this;
}

bool VTString::FormatV(const char* fmt, va_list args) {
    // A null format or one holding %n gives an empty text and false.
    if (!fmt || HasStoreConversion(fmt)) {
        Set("", 0);
        return false;
    }
    // Measure, then format into a buffer of exactly that size: nothing is
    // cut and every length modifier is read by the C library itself.
    va_list measure;
    // Measuring consumes the argument list, so it runs on a copy and args stays fresh for the
    // second call.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, fmt, measure);
    va_end(measure);
    // A negative result means the C library could not format; both it and a too long result leave
    // "".
    if (n < 0 || n > kMaxLength) {
        Set("", 0);
        return false;
    }
    char* buffer = static_cast<char*>(VTMemAlloc(static_cast<size_t>(n) + 1));
    if (!buffer) {
        // Unlike the failures above, a failed allocation leaves the string without text.
        Set(nullptr, 0);
        return false;
    }
    // The length stops at the first NUL in the output: Format("%c", 0) produces n = 1 byte but a
    // length of 0.
    std::vsnprintf(buffer, static_cast<size_t>(n) + 1, fmt, args);
    // The old text goes only now: an argument may point into it.
    Adopt(buffer, n + 1, static_cast<int>(strnlen(buffer, static_cast<size_t>(n))));
    m_tokenPos = 0;
    return true;
}

VTString VTStringFormat(const char* fmt, ...) {
    VTString result;
    va_list args;
    va_start(args, fmt);
    result.FormatV(fmt, args);
    va_end(args);
    return result;
}

VTString VTStringFormatV(const char* fmt, va_list args) {
    VTString result;
    result.FormatV(fmt, args);
    return result;
}

// ---------------------------------------------------------------------------
// Tokenizer

VTString VTString::GetNextToken(char separator, bool* found) {
    // Takes text from the cursor up to the next separator and moves the cursor past it; found is
    // true only when a separator ended the token. "a,,b" gives "a", "" and "b" with found true,
    // true, false. At the end the token is default-constructed and found is false, so "a," gives
    // "a" and then an end token that looks like an empty last token.
    if (found) *found = false;
    VTString token;
    const int length = GetLength();
    if (m_tokenPos >= length) return token;
    const char* start = m_text + m_tokenPos;
    const void* hit = std::memchr(start, U(separator), static_cast<size_t>(length - m_tokenPos));
    if (hit) {
        int n = static_cast<int>(static_cast<const char*>(hit) - start);
        token.Set(start, n);
        m_tokenPos += n + 1;
        if (found) *found = true;
    } else {
        token.Set(start, length - m_tokenPos);
        m_tokenPos = length;
    }
    return token;
}

VTString VTString::GetNextToken(const VTString& separator, bool* found) {
    if (found) *found = false;
    VTString token;
    const int length = GetLength();
    if (m_tokenPos >= length) return token;
    // An empty separator is never found, so the whole rest becomes the token.
    int at = Find(separator, m_tokenPos, true, true);
    if (at >= 0) {
        token.Set(m_text + m_tokenPos, at - m_tokenPos);
        m_tokenPos = at + separator.GetLength();
        if (found) *found = true;
    } else {
        token.Set(m_text + m_tokenPos, length - m_tokenPos);
        // The cursor may go past the length; every call then stops at the check above.
        m_tokenPos = length + separator.GetLength();
    }
    return token;
}

VTString VTString::GetNextTokenQuoted(char separator, char openQuote, char closeQuote, bool* found) {
    if (found) *found = false;
    VTString token;
    const int length = GetLength();
    if (m_tokenPos >= length) return token;
    bool quoted = false;
    for (int i = m_tokenPos; i < length; ++i) {
        char c = m_text[i];
        // Separators between openQuote and closeQuote are skipped and the quotes stay in the
        // token: a"b,c",d split on ',' gives a"b,c" and d. The open state is checked first, so one
        // character can serve as both quotes; a quote that is never closed keeps the rest of the
        // text as one token.
        if (quoted) {
            if (c == closeQuote) quoted = false;
        } else if (c == separator) {
            token.Set(m_text + m_tokenPos, i - m_tokenPos);
            m_tokenPos = i + 1;
            if (found) *found = true;
            return token;
        } else if (c == openQuote) {
            quoted = true;
        }
    }
    token.Set(m_text + m_tokenPos, length - m_tokenPos);
    m_tokenPos = length;
    return token;
}

VTString VTString::GetFirstToken(char separator, bool* found) {
    m_tokenPos = 0;
    return GetNextToken(separator, found);
}

VTString VTString::GetFirstToken(const VTString& separator, bool* found) {
    m_tokenPos = 0;
    return GetNextToken(separator, found);
}

VTString VTString::GetFirstTokenQuoted(char separator, char openQuote, char closeQuote, bool* found) {
    m_tokenPos = 0;
    return GetNextTokenQuoted(separator, openQuote, closeQuote, found);
}

// Skips spaces and tabs; a word runs to the next space, tab or comma, and position moves one past
// that byte. The first byte always joins the word, so a leading comma becomes part of it: "a,,b"
// gives "a" and then ",b". A start outside the text returns "" and leaves position as it was.
VTString VTString::GetNextWordFrom(int& position) const {
    VTString word;
    word.Set("", 0);
    const int length = GetLength();
    int start = position;
    while (start >= 0 && start < length && (m_text[start] == ' ' || m_text[start] == '\t')) ++start;
    if (start < 0 || start >= length) return word;
    int end = start + 1;  // the first character always belongs to the word
    while (end < length && m_text[end] != ' ' && m_text[end] != '\t' && m_text[end] != ',') ++end;
    int n = end - start;
    position = end + 1;
    const char* p = m_text + start;
    // Drops one trailing CR or LF, and a second one only when the word had at least three bytes:
    // "ab\r\n" gives "ab".
    if (n > 0 && (p[n - 1] == '\n' || p[n - 1] == '\r')) {
        const bool longWord = n >= 3;
        --n;
        if (longWord && (p[n - 1] == '\n' || p[n - 1] == '\r')) --n;
    }
    word.Set(p, n);
    return word;
}

// Uses the shared cursor, so words and tokens can be read in turn from the same position.
VTString VTString::GetNextWord() { return GetNextWordFrom(m_tokenPos); }

VTString VTString::GetFirstWord() {
    m_tokenPos = 0;
    return GetNextWordFrom(m_tokenPos);
}

VTString VTString::GetWord(int index) const {
    int position = 0;
    VTString word;
    // Zero-based: "one two three" with index 1 gives "two". An index past the last word gives "",
    // and a negative index gives "" as well.
    for (int i = 0; i <= index; ++i) {
        word = GetNextWordFrom(position);
        if (word.IsEmpty()) break;
    }
    if (index < 0) word.Set("", 0);
    return word;
}

VTString VTString::GetRemainder() const {
    const int length = GetLength();
    VTString rest;
    // Text from the cursor on: after GetFirstToken(',') on "a,b,c" it gives "b,c".
    if (m_tokenPos >= length || m_tokenPos < 0) {
        rest.Set("", 0);
    } else {
        rest.Set(m_text + m_tokenPos, length - m_tokenPos);
    }
    return rest;
}

// ---------------------------------------------------------------------------
// Conversion and hashing

char* VTString::ToUTF8(int* lengthOut) const {
    // Reads the bytes as Latin-1 and returns a VTNewArray buffer with a terminator. lengthOut
    // counts that terminator: the single byte 0xE9 becomes C3 A9 and lengthOut is 3. On failure it
    // returns null and lengthOut is -1.
    const int length = GetLength();
    const unsigned char* text = reinterpret_cast<const unsigned char*>(GetStr());
    int extra = 0;
    for (int i = 0; i < length; ++i) {
        if (text[i] >= 0x80) ++extra;
    }
    // Latin-1 code points below 0x80 are one UTF-8 byte, the others two.
    const long long total = static_cast<long long>(length) + extra + 1;
    char* out = total <= INT_MAX ? VTNewArray<char>(static_cast<size_t>(total)) : nullptr;
    if (!out) {
        if (lengthOut) *lengthOut = -1;
        return nullptr;
    }
    int o = 0;
    for (int i = 0; i < length; ++i) {
        unsigned char c = text[i];
        if (c < 0x80) {
            out[o++] = static_cast<char>(c);
        } else {
            out[o++] = static_cast<char>(0xC0 | (c >> 6));
            out[o++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out[o++] = '\0';
    if (lengthOut) *lengthOut = o;
    return out;
}

int VTString::GetHash() const {
    unsigned int h = 0;
    unsigned int m = 63689;
    for (int i = 0, n = GetLength(); i < n; ++i) {
        // Each byte is sign-extended, so bytes of 0x80 and above add large unsigned values. The
        // multiplier changes after every byte and unsigned arithmetic wraps. "A" hashes to 65.
        int c = static_cast<signed char>(m_text[i]);
        h = h * m + static_cast<unsigned int>(c);
        m *= 378551u;
    }
    return static_cast<int>(h);
}

// Decodes UTF-8 into one byte per code point: code points up to 0xFE are kept as bytes, the rest
// and any broken sequence become '_'. A negative length means the input ends at its NUL. Input
// with no control byte, DEL or byte of 0x80 and above is copied unchanged.
VTString VTStringFromUTF8(const char* bytes, int length) {
    VTString result;
    if (!bytes) {
        result.Set("", 0);
        return result;
    }
    bool plain = true;
    for (int i = 0; length < 0 || i < length; ++i) {
        unsigned char c = U(bytes[i]);
        if (c == 0 && length < 0) break;
        if (c < 0x20 || c == 0x7F || c >= 0x80) {
            plain = false;
            break;
        }
    }
    if (plain) {
        result.Set(bytes, -1);
        // If the copy fails the result falls back to an empty text.
        if (!result.GetPtr()) result.Set("", 0);
        return result;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    // Never longer than the UTF-8 bytes: reserve that and write in place.
    const size_t n = std::strlen(bytes);
    // Each decoded sequence writes exactly one byte, so the input length plus a terminator is
    // enough room.
    if (n > static_cast<size_t>(kMaxLength) || !result.SetBufferSize(static_cast<int>(n) + 1)) {
        result.Set("", 0);
        return result;
    }
    char* out = result.GetBuffer();
    size_t o = 0;
    size_t i = 0;
    while (i < n) {
        unsigned int c = p[i];
        unsigned int code = 0;
        size_t need = 0;
        unsigned int minimum = 0;
        // The lead byte gives the number of continuation bytes and the smallest code point that
        // may use that many, so overlong forms are rejected: C0 80 decodes to 0, which is below
        // 0x80, and gives '_'.
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            need = 1;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            need = 2;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            need = 3;
            minimum = 0x10000;
        } else {
            out[o++] = '_';  // a stray continuation byte or an invalid lead byte
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= need && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) code = (code << 6) | (p[i + k] & 0x3F);
        // Only the lead and the continuation bytes already read are skipped. E2 82 41 gives '_'
        // and then 'A'.
        if (k <= need) {
            // Cut short: one '_' for the broken sequence, then go on after it.
            out[o++] = '_';
            i += k;
            continue;
        }
        i += need + 1;
        // Surrogates and values above 0x10FFFF are invalid. C3 A9 decodes to 0xE9 and is stored as
        // that byte; U+20AC is above 0xFE and becomes '_'.
        bool valid = code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
        if (need == 0) valid = true;
        out[o++] = valid && code <= 0xFE ? static_cast<char>(code) : '_';
    }
    out[o] = '\0';
    return result;
}
