// The engine's character string: an owned, terminated 8-bit (Latin-1) text with
// a cached length and a built-in tokenizer (a read position inside the text).
#pragma once

#include <cstdarg>

#include "VTODefs.h"

class VTString {
public:
    VTString() = default;
    VTString(const char* text);  // NOLINT: implicit on purpose, C texts are strings everywhere
    VTString(const VTString& other);
    VTString(VTString&& other) noexcept;
    explicit VTString(int value);    // "%d"
    explicit VTString(float value);  // "%g"
    ~VTString();

    // Core assignment: copies at most `length` characters (all of them when
    // length < 0), stopping at a terminator of the source. Null frees the
    // buffer. The token position returns to 0. A string may be set from its
    // own text.
    void Set(const char* text, int length);
    VTString& operator=(const VTString& other);
    VTString& operator=(VTString&& other) noexcept;
    VTString& operator=(const char* text);

    // Access. GetStr never returns null; GetPtr returns the buffer or null.
    const char* GetStr() const { return m_text ? m_text : ""; }
    const char* GetPtr() const { return m_text; }
    // Writable buffer; the cached length becomes unknown.
    char* GetBuffer() {
        m_length = -1;
        return m_text;
    }
    int GetLength() const {
        if (!m_text) return 0;
        return m_length >= 0 ? m_length : MeasureLength();
    }
    // As GetLength, storing a recomputed length in the cache.
    int GetLengthCached();
    int GetBufferSize() const { return m_bufferSize; }
    bool IsEmpty() const { return !m_text || GetLength() == 0; }
    bool IsBlank() const;
    // An index outside the buffer changes nothing (so does Truncate's).
    void SetAt(int index, char c) {
        if (index < 0 || index >= m_bufferSize) return;
        m_text[index] = c;
        m_length = -1;
    }
    char* Truncate(int index);
    int EnsureTerminated();
    bool SetBufferSize(int size);
    // Copies at most n characters and a terminator at index n (n + 1 bytes);
    // false, copying nothing, for a null buffer or a negative n.
    bool CopyToBuffer(char* destination, int n) const;

    // Comparison. maxLength -1 compares the whole texts.
    int Compare(const VTString& other, int maxLength = -1) const;
    int CompareNoCase(const VTString& other, int maxLength = -1) const;
    bool StartsWith(const VTString& other) const;
    bool operator<(const VTString& other) const;
    bool operator>(const VTString& other) const { return other < *this; }

    // Search and counting; positions are 0-based, -1 means not found.
    int Find(const VTString& sub, int start = 0, bool forward = true, bool caseSensitive = true) const;
    int FindChar(char c, int start = 0, bool forward = true, bool caseSensitive = true) const;
    int CountChar(char c, int start = 0, bool forward = true) const;
    int FindNumberStart() const;
    int GetNumWords() const;
    int GetNumLines() const;
    // A quote character of 0 means no quoting.
    int GetNumTokens(char separator, char openQuote = 0, char closeQuote = 0) const;
    bool IsNumber(bool allowD = false) const;
    int ToInt(int defaultValue = 0) const;
    float ToFloat(float defaultValue = 0.0f) const;

    // Case and trimming.
    void MakeLower();
    void MakeUpper();
    VTString Lowered() const;
    VTString Upper() const;
    void TrimLeft(bool controlToo = false);
    void TrimRight(bool controlToo = false);
    void Trim(bool controlToo = false);
    VTString Trimmed() const;
    void SimplifyWhiteSpace();
    bool RemoveQuotes(char quote, bool requireClosing = false);

    // Substrings and editing.
    VTString SubString(int first, int last) const;
    VTString Mid(int position, int count = -1) const;
    VTString Left(int n) const;
    VTString Right(int n) const;
    int RemoveChar(char c);
    int ReplaceChar(char c, char newChar, int maximum = 0, bool caseSensitive = true);
    int Replace(const VTString& oldText, const VTString& newText, int maximum = 0,
                bool caseSensitive = true);
    bool ToCRLF();

    // Concatenation and formatting.
    VTString operator+(const VTString& other) const;
    VTString operator+(char c) const;
    VTString operator+(int value) const;
    VTString operator+(float value) const;
    VTString& operator+=(const VTString& other);
    VTString& operator+=(const char* text);
    VTString& operator+=(char c);
    VTString& operator+=(int value);
    VTString& operator+=(float value);
    VTString& Format(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);
    // Formats into this string. Never truncates. A format holding the %n
    // conversion is refused, as is a format the C library cannot expand (or
    // an allocation failure): the string becomes "" and the result is false.
    bool FormatV(const char* fmt, va_list args) VT_FORMAT_PRINTF(2, 0);

    // Tokenizer. `found` (optional) tells whether a separator ended the token.
    VTString GetNextToken(char separator, bool* found = nullptr);
    VTString GetNextToken(const VTString& separator, bool* found = nullptr);
    VTString GetNextTokenQuoted(char separator, char openQuote, char closeQuote, bool* found = nullptr);
    VTString GetFirstToken(char separator, bool* found = nullptr);
    VTString GetFirstToken(const VTString& separator, bool* found = nullptr);
    VTString GetFirstTokenQuoted(char separator, char openQuote, char closeQuote, bool* found = nullptr);
    VTString GetNextWord();
    VTString GetFirstWord();
    VTString GetWord(int index) const;
    VTString GetRemainder() const;

    // Conversion and hashing. ToUTF8 returns a new array (delete[] by the
    // caller) holding the Latin-1 text in UTF-8 and a terminator; the length
    // counts the terminator. Null and -1 when memory runs out.
    char* ToUTF8(int* length) const;
    int GetHash() const;

protected:
    int MeasureLength() const;
    // Frees the current buffer and takes `buffer` (of bufferSize bytes, the
    // text `length` characters long) in its place.
    void Adopt(char* buffer, int bufferSize, int length);
    // Appends n bytes; in place only when allowed and when they fit.
    VTString& Append(const char* text, int n, bool inPlace);
    VTString GetNextWordFrom(int& position) const;

    char* m_text = nullptr;
    int m_length = 0;      // -1: unknown
    int m_bufferSize = 0;  // bytes allocated
    int m_tokenPos = 0;
};

VTString VTStringFormat(const char* fmt, ...) VT_FORMAT_PRINTF(1, 2);
VTString VTStringFormatV(const char* fmt, va_list args) VT_FORMAT_PRINTF(1, 0);

// Latin-1 text from UTF-8: code points up to U+00FE become that byte, any other
// (and every malformed sequence) '_'. When the first `length` bytes (or the
// bytes up to the terminator, length < 0) are printable ASCII, the text is
// taken as it stands. The bytes must be terminated.
VTString VTStringFromUTF8(const char* bytes, int length);
