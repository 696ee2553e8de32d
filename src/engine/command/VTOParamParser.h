// Reads the parameters of one command from its parameter text, one after
// another: as text, integers, floats or colours, each optionally with a range.
// The parser is the parameter text itself; its token position is the read
// position. A failed read records an error (the first one is kept) and the
// parser never prints anything; once an error is held, every read fails at
// once without touching its output.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"

class VTCommandItem;

class VTParamParser : public VTString, public VTErrorBase {
public:
    // Modes of the reads. Text: one parameter (quotes honoured when the
    // quoted setting is on), one parameter with quotes honoured, or the rest
    // of the text. Numbers: optional, optional and left unread when not a
    // number, or required.
    enum { MODE_OPTIONAL = 0, MODE_OPTIONAL_KEEP = 1, MODE_REQUIRED = 2 };
    enum { MODE_PARAM = 0, MODE_PARAM_QUOTED = 1, MODE_REST_OF_LINE = 2 };
    // An integer minimum that switches the range check off.
    enum { NO_INT_RANGE = 2147483647 };
    // The codes of the recorded errors: a required parameter absent or blank;
    // a parameter given that is not a number or out of range.
    enum { ERROR_MISSING = 1003, ERROR_ILLEGAL = 1004 };

    explicit VTParamParser(const VTString& parameters);
    ~VTParamParser() override;
    VTParamParser(const VTParamParser&) = delete;
    VTParamParser& operator=(const VTParamParser&) = delete;

    void SetSeparator(char separator) { m_cSeparator = separator; }
    char GetSeparator() const { return m_cSeparator; }
    void SetQuoted(bool quoted) { m_bQuoted = quoted; }
    bool GetQuoted() const { return m_bQuoted; }
    void SetCommandItem(VTCommandItem* item) { m_pCommandItem = item; }
    VTCommandItem* GetCommandItem() const { return m_pCommandItem; }
    int GetParamNumber() const { return m_iParamNumber; }

    // The next-reads continue from the read position; the first-reads start
    // over at the first parameter. True when a value was delivered.
    bool GetNextParam(VTString& text, bool required, int mode, bool* quoted = nullptr);
    // A minimum of NO_INT_RANGE means no range check.
    bool GetNextParam(int& value, int mode, int minimum = NO_INT_RANGE, int maximum = NO_INT_RANGE);
    // A minimum above 2.99e38 means no range check.
    bool GetNextParam(float& value, int mode, float minimum = 3.0e38f, float maximum = 3.0e38f);
    bool GetNextParam(VTubyte& red, VTubyte& green, VTubyte& blue, bool required);

    bool GetFirstParam(VTString& text, bool required, int mode, bool* quoted = nullptr);
    bool GetFirstParam(int& value, int mode, int minimum = NO_INT_RANGE, int maximum = NO_INT_RANGE);
    bool GetFirstParam(float& value, int mode, float minimum = 3.0e38f, float maximum = 3.0e38f);
    bool GetFirstParam(VTubyte& red, VTubyte& green, VTubyte& blue, bool required);

protected:
    // The text up to the next separator (separators between double quotes do
    // not count when honouring quotes), trimmed; false when it is blank.
    bool FetchNextParamAsString(VTString& text, bool required, bool honourQuotes);
    // The next parameter as the text of a number (counted as the next
    // parameter). False when it is missing, or not a number: then with the
    // error recorded, or (MODE_OPTIONAL_KEEP) left unread and uncounted.
    bool FetchNumberText(VTString& piece, int mode);
    // Records error `code` for the current parameter with the detail.
    bool SetParamError(const char* function, int line, int code, const VTString& detail);
    void Restart();

    int m_iParamNumber;
    char m_cSeparator;
    bool m_bQuoted;
    VTCommandItem* m_pCommandItem;
};
