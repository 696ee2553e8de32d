/*
 * Tests a parser that splits one text line into parameters at a separator and reads them as text,
 * integers, floats or RGB colours. Each test builds a parser on a string and sets its separator
 * and quoting, usually through Commas. It then reads with GetFirstParam and successive
 * GetNextParam calls, checking the values, the running parameter count and the error record that
 * ErrorOf copies out. Outputs are preset to sentinel values, so a failed read is seen to leave
 * them untouched.
 */
#include <gtest/gtest.h>

#include <string>

#include "ConsoleCapture.h"
#include "VTOParamParser.h"

namespace {

// A plain copy of one recorded error, so the checks compare std::string values instead of engine
// strings.
struct Held {
    int code;
    std::string message;
    std::string function;
};

// A parser with no recorded error yields code 0 and an empty message here, which the table rows
// expecting no error rely on.
Held ErrorOf(VTParamParser& parser) {
    VTError error;
    parser.GetError(error, false);
    return {error.GetCode(), error.GetMessage().GetStr(), error.GetFunction().GetStr()};
}

// Returns the parser for chaining, though every caller here ignores the result.
VTParamParser* Commas(VTParamParser& parser) {
    parser.SetSeparator(',');
    parser.SetQuoted(true);
    return &parser;
}

}  // namespace

TEST(ParamParser, QuotedTextKeepsItsCommaAndNumbersSplitEverywhere) {
    vorntest::ConsoleCapture console;  // the error log of the recorded errors
    VTParamParser parser(VTString(" first , \"a, b\" ,last "));
    Commas(parser);
    VTString a, b, c, d("untouched");
    bool quoted = true;
    // The flag is preset to true so that the false result shows the unquoted first parameter reset
    // it.
    EXPECT_TRUE(parser.GetFirstParam(a, false, 0, &quoted));
    EXPECT_FALSE(quoted);
    EXPECT_TRUE(parser.GetNextParam(b, false, 0));
    EXPECT_TRUE(parser.GetNextParam(c, false, 0));
    // A read past the last parameter returns false without recording an error and leaves d as it
    // was.
    EXPECT_FALSE(parser.GetNextParam(d, false, 0));
    EXPECT_STREQ(a.GetStr(), "first");
    // The quotes stay in the text and the comma inside them does not split it.
    EXPECT_STREQ(b.GetStr(), "\"a, b\"");
    EXPECT_STREQ(c.GetStr(), "last");
    EXPECT_STREQ(d.GetStr(), "untouched");
    EXPECT_FALSE(parser.HasError());
    // The count is 4 after three parameters and one empty read, so the failed attempt is counted
    // too.
    EXPECT_EQ(parser.GetParamNumber(), 4);

    // Quotes do not hold number reads together.
    VTParamParser numbers(VTString("\"1,2\",3"));
    Commas(numbers);
    int value = -1;
    // The number read splits at the comma inside the quotes, leaving "\"1" to convert.
    EXPECT_FALSE(numbers.GetFirstParam(value, 0));  // "\"1" is no number
    EXPECT_EQ(ErrorOf(numbers).code, 1004);
    VTParamParser plain(VTString("1,\"2,3\""));
    Commas(plain);
    int x = 0, y = 0;
    EXPECT_TRUE(plain.GetFirstParam(x, 0));
    VTString middle;
    EXPECT_TRUE(plain.GetNextParam(middle, false, 1));  // quotes honoured by mode 1
    EXPECT_STREQ(middle.GetStr(), "\"2,3\"");
    // GetFirstParam starts again from the beginning of the line.
    EXPECT_TRUE(plain.GetFirstParam(x, 0));
    EXPECT_FALSE(plain.GetNextParam(y, 0));  // "\"2"
    EXPECT_EQ(x, 1);

    // Without the quoted setting, a mode-0 read splits inside quotes.
    VTParamParser unquoted(VTString("\"a,b\""));
    unquoted.SetSeparator(',');
    // With quoting off, the comma inside the quotes ends the parameter.
    EXPECT_TRUE(unquoted.GetFirstParam(a, false, 0));
    EXPECT_STREQ(a.GetStr(), "\"a");
}

TEST(ParamParser, NumberReadsModesAndErrors) {
    vorntest::ConsoleCapture console;  // the error log of the recorded errors
    // Mode 1 leaves a word for the next text read.
    VTParamParser keep(VTString("on, 5"));
    Commas(keep);
    int value = 7;
    VTString word;
    // Mode 1 rejects a word without recording an error and without consuming it: the value and the
    // count stay unchanged.
    EXPECT_FALSE(keep.GetFirstParam(value, 1));
    EXPECT_FALSE(keep.HasError());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(keep.GetParamNumber(), 0);
    // After the refused first read, GetNextParam still begins at the first parameter.
    EXPECT_TRUE(keep.GetNextParam(word, false, 0));
    EXPECT_STREQ(word.GetStr(), "on");
    EXPECT_TRUE(keep.GetNextParam(value, 1, 1, 10));
    EXPECT_EQ(value, 5);

    // Mode 0 on a word records 1004; every later read fails, first reads too.
    VTParamParser bad(VTString("3, abc, 4"));
    Commas(bad);
    EXPECT_TRUE(bad.GetFirstParam(value, 0));
    EXPECT_EQ(value, 3);
    // The message counts parameters from 1, so "abc" is parameter 2.
    EXPECT_FALSE(bad.GetNextParam(value, 0));
    Held held = ErrorOf(bad);
    EXPECT_EQ(held.code, 1004);
    EXPECT_EQ(held.message, "Error parsing parameter number 2.\nNumerical parameter expected. \"abc\" is not a number.");
    EXPECT_EQ(held.function, "VTParamParser::GetNextParam()");
    word = "kept";
    // Once an error is recorded, every read fails, first reads included, and no output is written.
    EXPECT_FALSE(bad.GetFirstParam(value, 0));
    EXPECT_FALSE(bad.GetFirstParam(word, false, 2));
    EXPECT_EQ(value, 3);
    EXPECT_STREQ(word.GetStr(), "kept");

    // Each row gives the mode and range of one GetFirstParam call. A minimum of NO_INT_RANGE
    // checks only the int limits, which the error text then reports as the legal range. Mode 2
    // makes a missing value error 1003, while mode 0 lets an empty text fail silently.
    const struct {
        const char* text;
        int mode;
        int minimum, maximum;
        bool ok;
        int value;  // expected output (the default 99 when not delivered)
        int code;
        const char* message;
    } cases[] = {
        {"11", 0, 1, 10, false, 99, 1004, "Error parsing parameter number 1.\nParameter out of range. Value: 11. Legal range: 1 - 10"},
        {"10", 0, 1, 10, true, 10, 0, ""},
        {"1.5", 0, VTParamParser::NO_INT_RANGE, 0, true, 1, 0, ""},
        {"-2147483648", 0, VTParamParser::NO_INT_RANGE, 0, true, -2147483647 - 1, 0, ""},
        {"+", 0, VTParamParser::NO_INT_RANGE, 0, true, 0, 0, ""},
        // Beyond the int range: refused, not wrapped.
        {"4294967297", 0, VTParamParser::NO_INT_RANGE, 0, false, 99, 1004,
         "Error parsing parameter number 1.\nParameter out of range. Value: 4294967297. Legal range: -2147483648 - 2147483647"},
        {"99999999999999999999", 2, 1, 10, false, 99, 1004,
         "Error parsing parameter number 1.\nParameter out of range. Value: 99999999999999999999. Legal range: 1 - 10"},
        {"", 0, VTParamParser::NO_INT_RANGE, 0, false, 99, 0, ""},
        {" , ", 2, VTParamParser::NO_INT_RANGE, 0, false, 99, 1003, "Error parsing parameter number 1.\nRequired paramter missing"},
        {"1 2", 0, VTParamParser::NO_INT_RANGE, 0, false, 99, 1004,
         "Error parsing parameter number 1.\nNumerical parameter expected. \"1 2\" is not a number."},
    };
    // A fresh parser per row, so no recorded error carries over into the next row.
    for (const auto& c : cases) {
        VTParamParser parser{VTString(c.text)};
        Commas(parser);
        int out = 99;
        EXPECT_EQ(parser.GetFirstParam(out, c.mode, c.minimum, c.maximum), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
        held = ErrorOf(parser);
        EXPECT_EQ(held.code, c.code) << c.text;
        EXPECT_EQ(held.message, c.message) << c.text;
    }
    // A missing required parameter is found by the basic read.
    VTParamParser empty(VTString(""));
    // With mode 2 on an empty text, the string fetch reports the missing parameter before any
    // number conversion.
    EXPECT_FALSE(empty.GetFirstParam(value, 2));
    EXPECT_EQ(ErrorOf(empty).function, "VTParamParser::FetchNextParamAsString()");
}

TEST(ParamParser, FloatReads) {
    vorntest::ConsoleCapture console;  // the error log of the recorded errors
    // Rows with minimum 3.0e38 and maximum 0 check only the float limits, as the message of the
    // 1e39 row shows. A bare "1e" is accepted as 0.
    const struct {
        const char* text;
        int mode;
        float minimum, maximum;
        bool ok;
        float value;
        const char* message;
    } cases[] = {
        {"2.5", 0, 3.0e38f, 0.0f, true, 2.5f, ""},
        {"-1e3", 2, -1e4f, 0.0f, true, -1000.0f, ""},
        {"1.5", 0, 2.0f, 3.0f, false, 9.0f, "Error parsing parameter number 1.\nParameter out of range. Value: 1.5. Legal range: 2 - 3"},
        {"1e", 0, 3.0e38f, 0.0f, true, 0.0f, ""},
        {"1e39", 0, 3.0e38f, 0.0f, false, 9.0f,
         "Error parsing parameter number 1.\nParameter out of range. Value: 1e39. Legal range: -3.40282e+38 - 3.40282e+38"},
        {"x", 0, 3.0e38f, 0.0f, false, 9.0f,
         "Error parsing parameter number 1.\nNumerical parameter expected. \"x\" is not a number."},
    };
    for (const auto& c : cases) {
        VTParamParser parser{VTString(c.text)};
        Commas(parser);
        float out = 9.0f;
        EXPECT_EQ(parser.GetFirstParam(out, c.mode, c.minimum, c.maximum), c.ok) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
        EXPECT_EQ(ErrorOf(parser).message, c.message) << c.text;
    }
}

TEST(ParamParser, Colours) {
    vorntest::ConsoleCapture console;  // the error log of the recorded errors
    // A colour is three blank-separated numbers, each 0 to 255, read from one parameter. The first
    // one or two rows with a comma separator take just the first comma field. When the required
    // flag is false, fewer than three numbers give true and leave the output alone.
    const struct {
        const char* text;
        char separator;
        bool required;
        bool ok;
        int r, g, b;  // the output; 1, 2, 3 is the default left alone
        int code;
        const char* detail;
    } cases[] = {
        {"10 20 30", ',', true, true, 10, 20, 30, 0, ""},
        {"10 20 30, 4", ',', false, true, 10, 20, 30, 0, ""},
        {"10 20", ',', false, true, 1, 2, 3, 0, ""},
        {"10 20", ',', true, false, 1, 2, 3, 1003, "Required paramter missing"},
        {"10 256 0", ',', false, false, 1, 2, 3, 1004, "Parameter out of range. Value: <10 256 0>. Legal range: 0 - 255"},
        {"-1 0 0", ',', false, false, 1, 2, 3, 1004, "Parameter out of range. Value: <-1 0 0>. Legal range: 0 - 255"},
        {"1 red 3", ',', false, false, 1, 2, 3, 1004,
         "Numerical color parameter expected. \"<1 red 3>\" is not a numerical color."},
        {"", ',', true, false, 1, 2, 3, 1003, "Required paramter missing"},
        {"", ',', false, false, 1, 2, 3, 0, ""},
        // With blank separators the next three words are taken.
        {"7 8,9 rest", ' ', true, true, 7, 8, 9, 0, ""},
    };
    for (const auto& c : cases) {
        VTParamParser parser{VTString(c.text)};
        // The separator is set per row because the last row splits at blanks.
        parser.SetSeparator(c.separator);
        VTubyte r = 1, g = 2, b = 3;
        EXPECT_EQ(parser.GetFirstParam(r, g, b, c.required), c.ok) << c.text;
        EXPECT_EQ(r, c.r) << c.text;
        EXPECT_EQ(g, c.g) << c.text;
        EXPECT_EQ(b, c.b) << c.text;
        const Held held = ErrorOf(parser);
        EXPECT_EQ(held.code, c.code) << c.text;
        // The message is checked only for rows that expect an error.
        if (c.code) {
            EXPECT_EQ(held.message, std::string("Error parsing parameter number 1.\n") + c.detail) << c.text;
        }
    }
}

TEST(ParamParser, EmptyTextAndRestOfLine) {
    vorntest::ConsoleCapture console;  // the error log of the recorded errors
    VTParamParser empty(VTString(""));
    Commas(empty);
    VTString text("default");
    int i = 5;
    float f = 5.0f;
    // On an empty text, optional and mode-0 reads of every kind fail without recording an error.
    EXPECT_FALSE(empty.GetFirstParam(text, false, 0));
    EXPECT_FALSE(empty.GetNextParam(text, false, 2));
    EXPECT_FALSE(empty.GetNextParam(i, 0));
    EXPECT_FALSE(empty.GetNextParam(f, 1));
    EXPECT_FALSE(empty.HasError());
    // Only the rest-of-line read in mode 2 records 1003.
    EXPECT_FALSE(empty.GetNextParam(text, true, 2));
    EXPECT_EQ(ErrorOf(empty).code, 1003);
    // This function name has no "()", unlike the one recorded by the number read.
    EXPECT_EQ(ErrorOf(empty).function, "VTParamParser::GetNextParam");
    EXPECT_STREQ(text.GetStr(), "default");
    EXPECT_EQ(i, 5);

    // The rest keeps the blank after the separator and does not move on.
    VTParamParser rest(VTString("a, b c ,d"));
    Commas(rest);
    EXPECT_TRUE(rest.GetFirstParam(text, true, 0));
    EXPECT_TRUE(rest.GetNextParam(text, true, 2));
    EXPECT_STREQ(text.GetStr(), " b c ,d");
    EXPECT_TRUE(rest.GetNextParam(text, true, 0));
    EXPECT_STREQ(text.GetStr(), "b c");
    // The rest read counted as parameter 2 and the following read as 3, so reading the rest does
    // not advance past "b c".
    EXPECT_EQ(rest.GetParamNumber(), 3);
}
