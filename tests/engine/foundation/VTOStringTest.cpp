/*
 * Tests VTString, especially how a string with no buffer (GetPtr null, GetStr "") differs from one
 * that holds empty text. Covered areas are buffer sizing and direct buffer writes, comparisons,
 * searching and counting, number parsing, trimming and quote removal, substrings and editing,
 * concatenation, printf-style formatting, the stateful token and word readers, Latin-1/UTF-8
 * conversion and the hash. Text results are compared through S. Allocation failures are armed with
 * VTTestSetAllocFailures(1) immediately before the call under test. Depending on the operation,
 * the expected result is either the old text or a string with no buffer.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "FoundationTestSupport.h"
#include "VTOAlloc.h"
#include "VTOString.h"

namespace {

using foundationtest::S;

}  // namespace

TEST(VTString, BufferlessAndEmptyStringsReadAlikeButCompareApart) {
    VTString none;
    VTString empty("");
    EXPECT_STREQ(none.GetStr(), "");
    EXPECT_EQ(none.GetPtr(), nullptr);
    EXPECT_NE(empty.GetPtr(), nullptr);
    EXPECT_EQ(none.GetLength(), 0);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_TRUE(none.IsBlank());
    EXPECT_TRUE(empty.IsEmpty());
    // Compare orders a string with no buffer before an allocated empty one, returning exactly -1
    // and 1, while two strings with no buffer compare equal.
    EXPECT_EQ(none.Compare(empty), -1);
    EXPECT_EQ(empty.Compare(none), 1);
    EXPECT_EQ(none.Compare(VTString()), 0);
    EXPECT_TRUE(VTString(nullptr).GetPtr() == nullptr);
    // Only space, tab, CR and LF count as blank.
    EXPECT_TRUE(VTString(" \t\r\n").IsBlank());
    EXPECT_FALSE(VTString(" x ").IsBlank());
}

TEST(VTString, SetStopsAtTerminatorAndSurvivesSelfAssignment) {
    VTString s;
    // The copy stops at the embedded terminator, so the length is 2, but the buffer is sized from
    // the given length: 5 + 1 = 6.
    s.Set("ab\0cd", 5);
    EXPECT_EQ(s.GetLength(), 2);
    EXPECT_EQ(s.GetBufferSize(), 6);
    EXPECT_EQ(S(s), "ab");

    VTString t("hello world");
    // The source points into t's own buffer and -1 means read to the terminator. The result shows
    // that the text is read before the buffer is replaced.
    t.Set(t.GetStr() + 6, -1);  // from its own text
    EXPECT_EQ(S(t), "world");
    t = t;
    EXPECT_EQ(S(t), "world");

    EXPECT_EQ(S(VTString(42)), "42");
    EXPECT_EQ(S(VTString(1.5f)), "1.5");
}

TEST(VTString, BufferOperations) {
    VTString s("abcdef");
    // A buffer of 4 holds three characters plus the terminator, so a shrink cuts the text. A size
    // of 0 is refused and leaves the text untouched.
    ASSERT_TRUE(s.SetBufferSize(4));  // cut to three characters, length kept in line
    EXPECT_EQ(S(s), "abc");
    EXPECT_EQ(s.GetLength(), 3);
    EXPECT_FALSE(s.SetBufferSize(0));
    EXPECT_EQ(S(s), "abc");

    ASSERT_TRUE(s.SetBufferSize(32));
    // Writing through GetBuffer bypasses Set, yet both GetLength and GetLengthCached report the
    // new 7 characters.
    std::strcpy(s.GetBuffer(), "written");
    EXPECT_EQ(s.GetLength(), 7);
    EXPECT_EQ(s.GetLengthCached(), 7);
    // Writing a terminator with SetAt shortens the text. Truncate(1) terminates at index 1 and
    // returns the text, and EnsureTerminated then reports length 1.
    s.SetAt(3, '\0');
    EXPECT_EQ(S(s), "wri");
    EXPECT_STREQ(s.Truncate(1), "w");
    EXPECT_EQ(s.EnsureTerminated(), 1);
    // Indices outside the buffer (of 32 bytes) change nothing.
    for (int index : {-1, 32, 1000}) {
        s.SetAt(index, 'z');
        EXPECT_STREQ(s.Truncate(index), "w") << index;
    }
    VTString none;
    none.SetAt(0, 'z');
    // A string with no buffer ignores SetAt and its Truncate returns null.
    EXPECT_EQ(none.Truncate(0), nullptr);

    VTString full("xyz");
    // The memset also overwrote the terminator at index 3 of the 4-byte buffer. EnsureTerminated
    // writes it back and returns 3, and EnsureTerminated on a string with no buffer returns -1.
    std::memset(full.GetBuffer(), 'q', 4);  // no terminator left in the buffer
    EXPECT_EQ(full.GetLength(), 3);  // never past the buffer
    full.TrimRight();
    EXPECT_EQ(full.EnsureTerminated(), 3);
    EXPECT_EQ(S(full), "qqq");
    EXPECT_EQ(VTString().EnsureTerminated(), -1);

    char out[6];
    std::memset(out, 'x', sizeof(out));
    // A size of 5 copies at most five characters plus a terminator, so the target must hold 6
    // bytes.
    VTString("abcdefgh").CopyToBuffer(out, 5);
    EXPECT_STREQ(out, "abcde");
    VTString().CopyToBuffer(out, 5);
    EXPECT_STREQ(out, "");
    // Bad arguments copy nothing.
    EXPECT_FALSE(VTString("abc").CopyToBuffer(out, -1));
    EXPECT_FALSE(VTString("abc").CopyToBuffer(nullptr, 3));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(VTString("abc").CopyToBuffer(out, 0));
    EXPECT_STREQ(out, "");

    VTString kept("keep");
    VTTestSetAllocFailures(1);
    // A failed grow keeps the old buffer and text. A failed construction leaves the string with no
    // buffer.
    EXPECT_FALSE(kept.SetBufferSize(100));
    EXPECT_EQ(S(kept), "keep");
    VTTestSetAllocFailures(1);
    VTString lost("gone");  // no buffer could be had: empty
    EXPECT_EQ(lost.GetPtr(), nullptr);
    VTTestSetAllocFailures(0);
}

TEST(VTString, Comparisons) {
    EXPECT_LT(VTString("abc").Compare("abd"), 0);
    // Bytes compare as unsigned, so 0xE6 ranks above 'a'.
    EXPECT_GT(VTString("\xE6").Compare("a"), 0);  // bytes compare unsigned
    // The second argument limits the comparison to the first 3 characters.
    EXPECT_EQ(VTString("abcX").Compare("abcY", 3), 0);
    EXPECT_EQ(VTString("Hello").CompareNoCase("hELLO"), 0);
    // CompareNoCase returns exactly -1, 0 or 1, and a shorter prefix ranks lower.
    EXPECT_EQ(VTString("ab").CompareNoCase("ABC"), -1);
    EXPECT_EQ(VTString("abd").CompareNoCase("ABC"), 1);
    EXPECT_EQ(VTString("abcd").CompareNoCase("ABCE", 3), 0);
    EXPECT_EQ(VTString().CompareNoCase("a"), -1);

    EXPECT_TRUE(VTString("keyword").StartsWith("key"));
    EXPECT_TRUE(VTString("key").StartsWith(""));
    EXPECT_FALSE(VTString("ke").StartsWith("key"));
    // A string with no buffer starts with another such string but not with "". This matches
    // Compare's ordering of no buffer before empty.
    EXPECT_TRUE(VTString().StartsWith(VTString()));
    EXPECT_FALSE(VTString().StartsWith(""));

    // The relational operators follow the same order as Compare: a string with no buffer is below
    // everything, and "" is not below a string with no buffer.
    EXPECT_TRUE(VTString() < VTString("a"));
    EXPECT_FALSE(VTString("") < VTString());
    EXPECT_TRUE(VTString("a") < VTString("b"));
    EXPECT_TRUE(VTString("b") > VTString("a"));
    EXPECT_FALSE(VTString("a") < VTString(""));
}

TEST(VTString, FindAndCount) {
    VTString s("abcb");
    // A start of -1 with false searches backward from the end, giving the last "b" at 3. Start 0
    // with true searches forward, giving 1.
    EXPECT_EQ(s.Find("b", -1, false), 3);
    EXPECT_EQ(s.Find("b", 0, true), 1);
    EXPECT_EQ(s.Find("cb", -1, false), 2);
    // A fourth argument of false matches "CB" against "cb" regardless of case, while true requires
    // the exact case.
    EXPECT_EQ(s.Find("CB", 0, true, false), 2);
    EXPECT_EQ(s.Find("CB", 0, true, true), -1);
    // "bc" starting at 3 would run past the end, and a start equal to the length finds nothing. An
    // empty pattern also gives -1.
    EXPECT_EQ(s.Find("bc", 3), -1);  // runs past the end
    EXPECT_EQ(s.Find("b", 4), -1);
    EXPECT_EQ(s.Find(""), -1);
    EXPECT_EQ(VTString("").Find("a"), -1);
    EXPECT_EQ(VTString().Find("a", -1, false), -1);

    EXPECT_EQ(VTString("aXa").FindChar('a', -1, true), 2);  // only the last character
    EXPECT_EQ(VTString("aXb").FindChar('a', -1, true), -1);
    // With a fourth argument of false, 'x' matches the 'X' at 1.
    EXPECT_EQ(VTString("aXb").FindChar('x', 0, true, false), 1);
    // Searching backward from index 2 reaches the 'a' at 0.
    EXPECT_EQ(VTString("aXb").FindChar('a', 2, false), 0);
    EXPECT_EQ(VTString("aXb").FindChar('a', 3), -1);

    EXPECT_EQ(VTString("a,b,c").CountChar(','), 2);
    // Counting from index 2 sees only the second comma, a start past the end counts 0, and -1 with
    // false counts the whole text backward.
    EXPECT_EQ(VTString("a,b,c").CountChar(',', 2), 1);
    EXPECT_EQ(VTString("a,b,c").CountChar(',', -1, false), 2);
    EXPECT_EQ(VTString("a,b,c").CountChar(',', 9), 0);

    // The result is the position of the sign or first digit: 2 for the '-' in "x=-12".
    EXPECT_EQ(VTString("x=-12").FindNumberStart(), 2);
    EXPECT_EQ(VTString("x12").FindNumberStart(), 1);
    EXPECT_EQ(VTString("none").FindNumberStart(), -1);
}

TEST(VTString, WordLineAndTokenCounts) {
    struct Case {
        const char* text;
        int words;
    } words[] = {{"", 0}, {"a b", 2}, {"a,b", 2}, {"a , b", 3}, {"  a\tb  ", 2}, {"a\nb", 1}, {"a,,b", 3}};
    for (const Case& c : words) EXPECT_EQ(VTString(c.text).GetNumWords(), c.words) << c.text;

    EXPECT_EQ(VTString("a\nb").GetNumLines(), 2);
    // A trailing newline does not start another line. Empty text and a string with no buffer both
    // have 0 lines.
    EXPECT_EQ(VTString("a\n").GetNumLines(), 1);
    EXPECT_EQ(VTString("").GetNumLines(), 0);
    EXPECT_EQ(VTString().GetNumLines(), 0);

    struct TokenCase {
        const char* text;
        int tokens;
    } tokens[] = {{"a,,b", 2}, {"a,b,", 2}, {",a", 2}, {"", 1}, {"a", 1}, {"a,b,c", 3}, {"a,\r\n", 1}};
    for (const TokenCase& c : tokens) EXPECT_EQ(VTString(c.text).GetNumTokens(','), c.tokens) << c.text;
    // Separators inside the open/close pair do not split, so "(a,b)" and "\"a,b\"" each count as
    // one token.
    EXPECT_EQ(VTString("\"a,b\",c").GetNumTokens(',', '"', '"'), 2);
    EXPECT_EQ(VTString("(a,b),c,(d)").GetNumTokens(',', '(', ')'), 3);
}

TEST(VTString, NumbersFromText) {
    struct IntCase {
        const char* text;
        int value;
    } ints[] = {{"12abc", 12}, {"abc", -7}, {"", -7}, {"  -42 ", -42}, {"+5", 5}, {"99999999999", INT_MAX}};
    // Leading blanks and a sign are accepted and trailing text is ignored. Text with no leading
    // number gives the default, and an overflowing number clamps to INT_MAX.
    for (const IntCase& c : ints) EXPECT_EQ(VTString(c.text).ToInt(-7), c.value) << c.text;
    EXPECT_EQ(VTString().ToInt(3), 3);

    struct FloatCase {
        const char* text;
        float value;
    } floats[] = {{"1.5 ", 1.5f}, {"1.5x", -1.0f}, {"", -1.0f}, {"   ", 0.0f}, {"-2e3", -2000.0f}, {"abc", -1.0f}};
    // Trailing non-blank text such as "1.5x" gives the default. Blank text "   " gives 0, while ""
    // gives the default.
    for (const FloatCase& c : floats) EXPECT_EQ(VTString(c.text).ToFloat(-1.0f), c.value) << c.text;

    // Only the characters are checked (digits, sign, point, e, outer blanks), which is why "e-.",
    // and even "   ", passes. An inner space fails. 'd' is accepted only when the argument is
    // true.
    EXPECT_TRUE(VTString(" 1.5e+3 ").IsNumber());
    EXPECT_TRUE(VTString("e-.").IsNumber());  // the order is not checked
    EXPECT_TRUE(VTString("   ").IsNumber());
    EXPECT_FALSE(VTString("1 2").IsNumber());
    EXPECT_FALSE(VTString("1.0d0").IsNumber());
    EXPECT_TRUE(VTString("1.0d0").IsNumber(true));
    EXPECT_FALSE(VTString("").IsNumber());
    EXPECT_FALSE(VTString().IsNumber());
}

TEST(VTString, CaseAndTrimming) {
    VTString s("MiXeD 1\xC6");
    // Only ASCII letters change case; the 0xC6 byte is left as it is.
    EXPECT_EQ(S(s.Lowered()), "mixed 1\xC6");
    EXPECT_EQ(S(s.Upper()), "MIXED 1\xC6");
    s.MakeLower();
    EXPECT_EQ(S(s), "mixed 1\xC6");

    VTString t(" \t\x01 a b \x02\r\n");
    VTString plain(t);
    // Plain Trim removes only whitespace, so the 0x01 and 0x02 bytes remain. Trim(true) also
    // strips those control bytes and updates the length to 3.
    plain.Trim();
    EXPECT_EQ(S(plain), "\x01 a b \x02");
    t.Trim(true);
    EXPECT_EQ(S(t), "a b");
    EXPECT_EQ(t.GetLength(), 3);

    VTString high("\xA0 x \xA0");  // bytes of 0x80 and above are content
    high.Trim();
    EXPECT_EQ(S(high), "\xA0 x \xA0");

    VTString left("  x  ");
    left.TrimLeft();
    EXPECT_EQ(S(left), "x  ");
    left.TrimRight();
    EXPECT_EQ(S(left), "x");
    EXPECT_EQ(S(VTString("  y \n").Trimmed()), "y");

    VTString ws("  a \t\t b   c  ");
    // Runs of spaces and tabs collapse to one space and both ends are trimmed.
    ws.SimplifyWhiteSpace();
    EXPECT_EQ(S(ws), "a b c");

    VTString none;
    none.Trim();
    EXPECT_EQ(none.GetPtr(), nullptr);
}

TEST(VTString, RemoveQuotes) {
    VTString a("\"abc\"");
    // With true both quotes are required. With false a missing closing quote still lets the
    // opening one be removed.
    EXPECT_TRUE(a.RemoveQuotes('"', true));
    EXPECT_EQ(S(a), "abc");

    VTString b("\"abc");
    EXPECT_TRUE(b.RemoveQuotes('"', false));
    EXPECT_EQ(S(b), "abc");
    VTString c("\"abc");
    // The opening quote is stripped even though the call reports false.
    EXPECT_FALSE(c.RemoveQuotes('"', true));
    EXPECT_EQ(S(c), "abc");

    VTString d("  abc ");
    EXPECT_FALSE(d.RemoveQuotes('"'));
    EXPECT_EQ(S(d), "  abc ");
    VTString e(" \" ");
    // The quote is removed and the text ends up empty, but the result is false because no closing
    // quote was found.
    EXPECT_FALSE(e.RemoveQuotes('"', true));
    EXPECT_EQ(S(e), "");
    VTString none;
    EXPECT_FALSE(none.RemoveQuotes('"'));
}

TEST(VTString, SubstringsAndEditing) {
    VTString abc("abc");
    // The end index is inclusive and -1 means the end of the text. An end before the start, or
    // past the last index (as in (0, 3)), gives "".
    EXPECT_EQ(S(abc.SubString(2, 1)), "");
    EXPECT_EQ(S(abc.SubString(5, -1)), "");
    EXPECT_EQ(S(abc.SubString(1, -1)), "bc");
    EXPECT_EQ(S(abc.SubString(0, 3)), "");
    EXPECT_EQ(S(abc.SubString(1, 1)), "b");
    // Mid clamps the count to the text, and -1 takes the rest. Left(-1) returns everything, while
    // Right returns "" for any negative count, including INT_MIN.
    EXPECT_EQ(S(abc.Mid(1, 99)), "bc");
    EXPECT_EQ(S(abc.Mid(3, 1)), "");
    EXPECT_EQ(S(abc.Mid(0, -1)), "abc");
    EXPECT_EQ(S(abc.Left(2)), "ab");
    EXPECT_EQ(S(abc.Left(-1)), "abc");
    EXPECT_EQ(S(abc.Right(2)), "bc");
    EXPECT_EQ(S(abc.Right(9)), "abc");
    EXPECT_EQ(S(abc.Right(-1)), "");
    EXPECT_EQ(S(abc.Right(INT_MIN)), "");
    EXPECT_EQ(S(abc.Left(INT_MAX)), "abc");

    VTString r("a-b-c");
    // The return value is the number of removed characters, and the cached length follows the
    // shorter text.
    EXPECT_EQ(r.RemoveChar('-'), 2);
    EXPECT_EQ(S(r), "abc");
    EXPECT_EQ(r.GetLength(), 3);
    EXPECT_EQ(r.RemoveChar('x'), 0);

    VTString rc("aAbA");
    // The third argument limits how many characters are replaced (0 sets no limit here) and false
    // ignores case, so both 'A's are replaced too.
    EXPECT_EQ(rc.ReplaceChar('a', 'x', 0, false), 3);
    EXPECT_EQ(S(rc), "xxbx");
    VTString lines("one\ntwo\nthree");
    // The limit of 1 replaces only the first newline, and replacing it with a terminator cuts the
    // text to length 3.
    EXPECT_EQ(lines.ReplaceChar('\n', '\0', 1), 1);
    EXPECT_EQ(S(lines), "one");
    EXPECT_EQ(lines.GetLength(), 3);

    VTString rep("foo bar foo FOO");
    // By default the match is case-sensitive, so "FOO" stays. With a limit of 2 and case ignored,
    // only the first two matches change.
    EXPECT_EQ(rep.Replace("foo", "x"), 2);
    EXPECT_EQ(S(rep), "x bar x FOO");
    VTString rep2("foo bar foo FOO");
    EXPECT_EQ(rep2.Replace("FOO", "longer", 2, false), 2);
    EXPECT_EQ(S(rep2), "longer bar longer FOO");
    VTString rep3("aaa");
    EXPECT_EQ(rep3.Replace("a", "aa"), 3);  // searching goes on after the inserted text
    EXPECT_EQ(S(rep3), "aaaaaa");
    EXPECT_EQ(rep3.Replace("zz", "y"), 0);
    // "aaaaaa" holds three non-overlapping "aa", so removing them leaves "".
    EXPECT_EQ(rep3.Replace("aa", ""), 3);
    EXPECT_EQ(S(rep3), "");

    struct CrlfCase {
        const char* in;
        const char* out;
    } crlf[] = {{"a\nb", "a\r\nb\r\n"}, {"a\n", "a\r\n"}, {"a\r\n", "a\r\r\n"}, {"a\n\nb", "a\r\n\r\nb\r\n"}, {"", ""}};
    for (const CrlfCase& c : crlf) {
        VTString t(c.in);
        EXPECT_TRUE(t.ToCRLF());
        EXPECT_EQ(S(t), c.out) << c.in;
    }
}

TEST(VTString, Concatenation) {
    VTString a("ab");
    EXPECT_EQ(S(a + VTString("cd")), "abcd");
    EXPECT_EQ(S(VTString() + VTString("cd")), "cd");
    EXPECT_EQ(S(a + VTString()), "ab");
    EXPECT_EQ(S(a + 'c'), "abc");
    // Integers and floats are appended as formatted text: -12 becomes "-12" and 0.25f becomes
    // "0.25".
    EXPECT_EQ(S(a + -12), "ab-12");
    EXPECT_EQ(S(a + 0.25f), "ab0.25");

    VTString b;
    b += "x";
    b += 'y';
    b += 3;
    b += 2.5f;
    b += VTString("!");
    EXPECT_EQ(S(b), "xy32.5!");
    // Appending a string to itself doubles the text rather than reading a half-written buffer.
    b += b;
    EXPECT_EQ(S(b), "xy32.5!xy32.5!");

    // After a reserve, appending strings stays in the same buffer.
    VTString joined("start");
    // The 30-character result fits in the reserved 64 bytes, so the appends reuse the buffer at
    // the same address.
    ASSERT_TRUE(joined.SetBufferSize(64));
    const char* buffer = joined.GetPtr();
    for (int i = 0; i < 5; ++i) joined += VTString("-part");
    EXPECT_EQ(joined.GetPtr(), buffer);
    EXPECT_EQ(S(joined), "start-part-part-part-part-part");
    EXPECT_EQ(joined.GetLength(), 30);
}

TEST(VTString, FormattingNeverCutsNorMisreads) {
    std::string longText(200, 'x');
    longText[199] = 'E';
    // The final 'E' at index 199 checks that the last byte of a 200-character result is kept.
    VTString s = VTStringFormat("%s", longText.c_str());
    EXPECT_EQ(S(s), longText);
    EXPECT_EQ(s.GetLength(), 200);

    char expected[400];
    // snprintf on the same platform defines the expected text.
    std::snprintf(expected, sizeof(expected), "%f", 1e300);
    VTString big = VTStringFormat("%f", 1e300);
    EXPECT_EQ(S(big), expected);
    EXPECT_EQ(big.GetLength(), 308);  // 301 digits, the point and six decimals

    // 64-bit and size arguments ahead of a string: nothing read from the wrong slot.
    VTString mixed = VTStringFormat("%lld %zu %s", 123456789012345LL, static_cast<size_t>(4000000000u), "tail");
    EXPECT_EQ(S(mixed), "123456789012345 4000000000 tail");
    // %hhd prints 300 as a signed char, 44, and "%5.1f" of 2.25 matches the C library's rounding
    // of that tie.
    EXPECT_EQ(S(VTStringFormat("%hhd|%jd|%td|%-5s|%5.1f|%%", 300, INTMAX_C(-9), static_cast<ptrdiff_t>(7), "ab", 2.25)),
              "44|-9|7|ab   |  2.2|%");
    // The * width 6 and precision 2 give "    ab", and the # flag prefixes 0x.
    EXPECT_EQ(S(VTStringFormat("%*.*s|%#x", 6, 2, "abcdef", 255)), "    ab|0xff");

    VTString into("old text");
    // The argument points into the buffer being replaced, and the result shows it is read before
    // the overwrite.
    into.Format("%d-%s", 7, into.GetStr());  // an argument pointing into the target
    EXPECT_EQ(S(into), "7-old text");
}

// Passes formats the compiler cannot see through to FormatV.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
static bool FormatInto(VTString& s, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // The va_list is passed on untouched, so FormatV sees exactly the caller's arguments, and
    // va_end runs before the result is returned.
    bool ok = s.FormatV(fmt, args);
    va_end(args);
    return ok;
}
#pragma GCC diagnostic pop

TEST(VTString, FormattingRefusesStoreConversion) {
    // Formats built at run time: a %n must never reach the C library.
    std::string fmt = "abc%";
    fmt += "n";
    int written = -1;
    VTString s("before");
    // A format containing %n is refused: the result is false, the target becomes empty and the
    // pointed-to int is never written.
    EXPECT_FALSE(FormatInto(s, fmt.c_str(), &written));
    EXPECT_EQ(written, -1);
    EXPECT_EQ(S(s), "");
    std::string flagged = "%1$";
    flagged += "hhn";
    signed char small = -1;
    // A positional %hhn with a length modifier is refused the same way.
    EXPECT_FALSE(FormatInto(s, flagged.c_str(), &small));
    EXPECT_EQ(small, -1);
    std::string literal = "%d%%";
    literal += "n";
    // "%%" is an escaped percent, so the following 'n' is plain text.
    EXPECT_TRUE(FormatInto(s, literal.c_str(), 5));  // "%%" followed by a letter n is plain text
    EXPECT_EQ(S(s), "5%n");
    EXPECT_FALSE(FormatInto(s, nullptr));
}

TEST(VTString, Tokenizer) {
    VTString s("a;b");
    bool found = false;
    // found reports whether a separator followed the token: true after "a", false after "b". Once
    // the text is used up, the result is a string with no buffer.
    EXPECT_EQ(S(s.GetFirstToken(';', &found)), "a");
    EXPECT_TRUE(found);
    EXPECT_EQ(S(s.GetNextToken(';', &found)), "b");
    EXPECT_FALSE(found);
    VTString end = s.GetNextToken(';', &found);
    EXPECT_EQ(end.GetPtr(), nullptr);
    EXPECT_FALSE(found);

    VTString t("a;");
    EXPECT_EQ(S(t.GetFirstToken(';')), "a");
    // A trailing separator does not yield an empty token; the next read has no buffer.
    EXPECT_EQ(t.GetNextToken(';').GetPtr(), nullptr);

    VTString m("one::two::three");
    // A multi-character separator works like a single one. GetRemainder returns the unread text
    // after the current position.
    EXPECT_EQ(S(m.GetFirstToken(VTString("::"), &found)), "one");
    EXPECT_TRUE(found);
    EXPECT_EQ(S(m.GetRemainder()), "two::three");
    EXPECT_EQ(S(m.GetNextToken(VTString("::"))), "two");
    EXPECT_EQ(S(m.GetNextToken(VTString("::"), &found)), "three");
    EXPECT_FALSE(found);
    EXPECT_EQ(S(m.GetRemainder()), "");

    VTString q("x,\"a,b\",y");
    EXPECT_EQ(S(q.GetFirstTokenQuoted(',', '"', '"')), "x");
    // A quoted token keeps its quotes, and the separator inside the quotes does not split it.
    EXPECT_EQ(S(q.GetNextTokenQuoted(',', '"', '"', &found)), "\"a,b\"");
    EXPECT_TRUE(found);
    EXPECT_EQ(S(q.GetNextTokenQuoted(',', '"', '"', &found)), "y");
    EXPECT_FALSE(found);

    VTString again("k=v");
    again.GetFirstToken('=');
    // Assignment resets the reading position, so GetNextToken starts at the new text's beginning.
    again = "p=q";  // assignment starts reading from the beginning
    EXPECT_EQ(S(again.GetNextToken('=')), "p");
}

TEST(VTString, Words) {
    VTString s("a, b");
    EXPECT_EQ(S(s.GetFirstWord()), "a");
    EXPECT_EQ(S(s.GetNextWord()), "b");
    EXPECT_EQ(S(s.GetNextWord()), "");

    VTString t("a ,b");
    EXPECT_EQ(S(t.GetFirstWord()), "a");
    // Separators are skipped after a word ends, but a comma that begins a word stays in it, giving
    // ",b".
    EXPECT_EQ(S(t.GetNextWord()), ",b");

    struct LineEnd {
        const char* text;
        const char* word;
    } ends[] = {{"a\r\n", "a"}, {"a\n\r", "a"}, {"\r\n", "\r"}, {"ab\n", "ab"}};
    for (const LineEnd& c : ends) EXPECT_EQ(S(VTString(c.text).GetFirstWord()), c.word);

    VTString w("zero one\ttwo,three");
    // Word indices are 0-based over space, tab and comma separators, and an index past the last
    // word gives "".
    EXPECT_EQ(S(w.GetWord(0)), "zero");
    EXPECT_EQ(S(w.GetWord(3)), "three");
    EXPECT_EQ(S(w.GetWord(4)), "");
    EXPECT_EQ(S(w.GetNextWord()), "zero");  // GetWord leaves the reading position alone
    EXPECT_EQ(S(w.GetRemainder()), "one\ttwo,three");
}

TEST(VTString, Latin1AndUtf8) {
    int length = 0;
    // The buffer is allocated with new[] and the caller frees it with delete[]. The reported
    // length includes the terminator: 4 for "abc", and 1 for a string with no buffer.
    char* plain = VTString("abc").ToUTF8(&length);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(plain, "abc");
    delete[] plain;

    char* none = VTString().ToUTF8(&length);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(length, 1);
    delete[] none;

    VTString latin("\xE6\xF8\xE5");
    char* utf8 = latin.ToUTF8(&length);
    ASSERT_NE(utf8, nullptr);
    // Each of the three high bytes becomes a two-byte sequence: 3 * 2 + 1 = 7.
    EXPECT_EQ(length, 7);
    EXPECT_STREQ(utf8, "\xC3\xA6\xC3\xB8\xC3\xA5");
    VTString back = VTStringFromUTF8(utf8, length);
    EXPECT_EQ(S(back), "\xE6\xF8\xE5");
    delete[] utf8;

    struct Case {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"price \xE2\x82\xAC 5", "price _ 5"},  // U+20AC
        {"\xC3\xBE\xC3\xBF", "\xFE_"},          // U+00FE stays, U+00FF does not
        {"\xF0\x9F\x98\x80!", "_!"},            // one '_' per code point
        {"\xC0\xAF", "_"},                      // overlong form
        {"a\xE2\x82", "a_"},                    // cut short at the end
        {"\x80x", "_x"},                        // stray continuation byte
        {"tab\there", "tab\there"},
    };
    // Code points outside the one-byte range, and malformed sequences, become a single '_' each.
    for (const Case& c : cases) EXPECT_EQ(S(VTStringFromUTF8(c.utf8, -1)), c.latin1) << c.utf8;
    // The whole text comes back even though the given length is 3.
    EXPECT_EQ(S(VTStringFromUTF8("plain", 3)), "plain");
    EXPECT_EQ(VTStringFromUTF8(nullptr, 0).GetLength(), 0);

    VTTestSetAllocFailures(1);
    // A failed ToUTF8 returns null and sets the length to -1. A failed VTStringFromUTF8 gives
    // empty text.
    EXPECT_EQ(latin.ToUTF8(&length), nullptr);
    EXPECT_EQ(length, -1);
    VTTestSetAllocFailures(1);
    EXPECT_EQ(S(VTStringFromUTF8("\xC3\xA6", -1)), "");
    VTTestSetAllocFailures(0);
}

TEST(VTString, Hash) {
    EXPECT_EQ(VTString("").GetHash(), 0);
    EXPECT_EQ(VTString().GetHash(), 0);
    // The hash starts at 0, so one byte gives 0 times the multiplier plus the byte: 97 for "a".
    EXPECT_EQ(VTString("a").GetHash(), 97);
    // "ab": the multiplier has moved on once before the second byte.
    EXPECT_EQ(VTString("ab").GetHash(), static_cast<int>(97u * (63689u * 378551u) + 98u));
    // Bytes count as signed: 0xFF adds -1.
    EXPECT_EQ(VTString("\xFF").GetHash(), -1);
    // Long texts wrap around without overflow faults.
    std::string text(1000, 'z');
    // Reference loop: each step multiplies by the current multiplier, adds the byte and then
    // advances the multiplier. Unsigned arithmetic wraps modulo 2^32, and the result is compared
    // as int.
    unsigned int h = 0, m = 63689;
    for (char c : text) {
        h = h * m + static_cast<unsigned int>(c);
        m *= 378551u;
    }
    EXPECT_EQ(VTString(text.c_str()).GetHash(), static_cast<int>(h));
}

TEST(VTString, AllocationFailuresLeaveDefinedStates) {
    VTString edit("a\nb");
    VTTestSetAllocFailures(1);
    // A failed ToCRLF returns false, and a failed Replace returns 0. Both leave "a\nb" unchanged.
    EXPECT_FALSE(edit.ToCRLF());  // unchanged
    VTString from("a"), to("xyz");
    VTTestSetAllocFailures(1);
    EXPECT_EQ(edit.Replace(from, to), 0);
    EXPECT_EQ(S(edit), "a\nb");

    VTString grow("abc");
    VTTestSetAllocFailures(1);
    grow += "def";  // the joined text has no buffer: the string is empty
    EXPECT_EQ(grow.GetPtr(), nullptr);

    VTString formatted("old");
    VTTestSetAllocFailures(1);
    // A failed FormatV leaves the string with no buffer rather than keeping "old".
    EXPECT_FALSE(FormatInto(formatted, "%d", 5));
    EXPECT_EQ(formatted.GetPtr(), nullptr);
    VTString left("a"), right("b");
    VTTestSetAllocFailures(1);
    // The failure is consumed by the concatenation, so the sum comes out empty.
    VTString sum = left + right;
    EXPECT_TRUE(sum.IsEmpty());
    VTTestSetAllocFailures(0);
}
