// Randomized hammering of the text, file and path handling with hostile input:
// fixed seeds, bounded rounds, checked against simple reference models where
// one can be stated and otherwise only for crashes, sanitizer reports and the
// invariants every result must keep.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTOAlloc.h"
#include "VTOFile.h"
#include "VTOString.h"

namespace {

// Wraps a std::mt19937 seeded once, so a fixed seed replays the same inputs in every run and a
// failing round can be reproduced.
class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}
    // The distribution includes both bounds, so Int(0, 3) yields 0, 1, 2 or 3; low must not exceed
    // high.
    int Int(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    // Draws one of the 100 values 0..99, so Chance(5) is true for 5 of them, Chance(0) never and
    // Chance(100) always.
    bool Chance(int percent) { return Int(0, 99) < percent; }
    // Text drawn from `alphabet`; no terminator inside.
    std::string Text(const std::string& alphabet, int maxLength) {
        // The length is drawn from 0 to maxLength inclusive, so empty texts occur; the alphabet
        // must hold at least one character or the inner draw gets an empty range.
        std::string s(static_cast<size_t>(Int(0, maxLength)), ' ');
        for (char& c : s) c = alphabet[static_cast<size_t>(Int(0, static_cast<int>(alphabet.size()) - 1))];
        return s;
    }
    // Any bytes but the terminator.
    std::string Bytes(int maxLength) {
        std::string s(static_cast<size_t>(Int(0, maxLength)), ' ');
        // Drawing from 1 rather than 0 keeps the terminator out, so c_str() of the result hands
        // the whole string to a VTString.
        for (char& c : s) c = static_cast<char>(Int(1, 255));
        return s;
    }

private:
    std::mt19937 m_engine;
};

// Copies exactly GetLength() bytes starting at GetStr(), so any comparison with it also catches a
// stored length that disagrees with the text.
std::string Bytes(const VTString& s) { return std::string(s.GetStr(), static_cast<size_t>(s.GetLength())); }

// Indices 0 to 6 are 'a', 'b', blank, comma, semicolon, tab and double quote; the separator draw
// in the first test picks only from these. The alphabet holds no NUL, so text built from it
// survives c_str().
const std::string kTextAlphabet = std::string("ab ,;\t\"'\r\n.-+e0123456789") + "\xC3\xA9\xFF\x80";

// The pieces a tokenizer gave, with their separators put back, make the text again.
void CheckTokens(const std::string& text, const std::vector<std::string>& tokens, const std::vector<bool>& found,
                 const std::string& separator) {
    // A separator is added after token i only when found[i] is set, so a final token that ended
    // the text adds none: "a,b" split on ',' gives "a" (found) and "b" (not found), which join
    // back to "a," + "b".
    std::string joined;
    for (size_t i = 0; i < tokens.size(); ++i) {
        joined += tokens[i];
        if (found[i]) joined += separator;
    }
    EXPECT_EQ(joined, text);
}

TEST(InputStressTest, StringOperationsHoldOnRandomText) {
    Random random(20261212);
    for (int round = 0; round < 3000; ++round) {
        // About one round in twenty gets text of up to 3000 characters; the rest stay at up to 24.
        const std::string text = random.Text(kTextAlphabet, random.Chance(5) ? 3000 : 24);
        const int length = static_cast<int>(text.size());
        VTString s(text.c_str());
        ASSERT_EQ(Bytes(s), text);

        // Tokenizers: single character, text and quoted separators.
        const char separator = kTextAlphabet[static_cast<size_t>(random.Int(0, 6))];
        std::vector<std::string> tokens;
        std::vector<bool> found;
        bool hit = false;
        // The walk ends only when all three hold: an empty token, no separator hit and nothing
        // remaining. An empty token with a hit is a real empty field, as between the two commas of
        // ",,". The size bound is there because n separators give at most n + 1 tokens, so a walk
        // that stops advancing fails instead of looping.
        for (VTString t = s.GetFirstToken(separator, &hit);; t = s.GetNextToken(separator, &hit)) {
            if (t.GetLength() == 0 && !hit && Bytes(s.GetRemainder()).empty()) break;
            tokens.push_back(Bytes(t));
            found.push_back(hit);
            ASSERT_LE(tokens.size(), text.size() + 1);
        }
        CheckTokens(text, tokens, found, std::string(1, separator));

        // The text separator can be empty, since its length is drawn from 0 to 2; that walk still
        // runs to catch crashes, but the join check is skipped for it.
        const std::string textSeparator = random.Text(", \"", 2);
        tokens.clear();
        found.clear();
        for (VTString t = s.GetFirstToken(VTString(textSeparator.c_str()), &hit);;
             t = s.GetNextToken(VTString(textSeparator.c_str()), &hit)) {
            if (t.GetLength() == 0 && !hit && Bytes(s.GetRemainder()).empty()) break;
            tokens.push_back(Bytes(t));
            found.push_back(hit);
            ASSERT_LE(tokens.size(), text.size() + 1);
        }
        if (!textSeparator.empty()) CheckTokens(text, tokens, found, textSeparator);

        tokens.clear();
        found.clear();
        // Double and single quote are passed as the quote characters, and the join check still
        // requires tokens plus separators to rebuild the text, so quote characters must stay
        // inside the tokens.
        for (VTString t = s.GetFirstTokenQuoted(separator, '"', '\'', &hit);;
             t = s.GetNextTokenQuoted(separator, '"', '\'', &hit)) {
            if (t.GetLength() == 0 && !hit && Bytes(s.GetRemainder()).empty()) break;
            tokens.push_back(Bytes(t));
            found.push_back(hit);
            ASSERT_LE(tokens.size(), text.size() + 1);
        }
        CheckTokens(text, tokens, found, std::string(1, separator));
        // Only a non-negative count is required here.
        EXPECT_GE(s.GetNumTokens(separator, '"', '\''), 0);

        // Words never hold a blank, nor a comma after their first character,
        // and the walk ends.
        auto wordShape = [](const std::string& w) {
            // find(',', 1) starts at index 1, so a comma is accepted as a word's first character
            // but nowhere else.
            return w.find_first_of(" \t") == std::string::npos && w.find(',', 1) == std::string::npos;
        };
        int words = 0;
        // The walk stops at the first empty word; the bound of one word per character stops a walk
        // that never ends.
        for (VTString w = s.GetFirstWord(); !w.IsEmpty(); w = s.GetNextWord()) {
            EXPECT_TRUE(wordShape(Bytes(w))) << Bytes(w);
            ASSERT_LE(++words, length);
        }
        // Indices -2 and -1, and those past the last word, must still give a word-shaped result,
        // which may be empty.
        for (int i = -2; i < 4; ++i) EXPECT_TRUE(wordShape(Bytes(s.GetWord(i))));
        EXPECT_GE(s.GetNumWords(), 0);
        EXPECT_GE(s.GetNumLines(), 0);

        // Search and substrings with bounds anywhere, against std::string.
        const std::string sub = random.Text("aBb e", 3);
        // Start ranges from -3 to length + 3, so it covers other negative values, the -1 special
        // case and positions past the end.
        const int start = random.Int(-3, length + 3);
        const int forward = s.Find(VTString(sub.c_str()), start, true);
        // With length 10 and sub "ab", -1 gives from = 8, the last place the pattern fits. Every
        // other negative start, any start at or past the end, and an empty pattern must give -1.
        const int from = start == -1 ? length - static_cast<int>(sub.size()) : start;  // -1: the last place
        if (sub.empty() || from < 0 || from >= length) {
            EXPECT_EQ(forward, -1);
        } else {
            // std::string::find from the same position is the reference, so the first match at or
            // after from is the expected index.
            size_t at = text.find(sub, static_cast<size_t>(from));
            EXPECT_EQ(forward, at == std::string::npos ? -1 : static_cast<int>(at));
        }
        // A backward search from -1 must match rfind over the whole text; it is checked only when
        // the pattern fits in the text.
        if (!sub.empty() && length >= static_cast<int>(sub.size())) {
            size_t at = text.rfind(sub);
            EXPECT_EQ(s.Find(VTString(sub.c_str()), -1, false), at == std::string::npos ? -1 : static_cast<int>(at));
        }
        // These two results are not checked; the calls only have to survive arbitrary bounds.
        s.FindChar(separator, start, random.Chance(50), random.Chance(50));
        s.CountChar(separator, start, random.Chance(50));

        const int first = random.Int(-3, length + 3);
        const int last = random.Int(-3, length + 3);
        std::string expected;
        // A negative last means through the end, so with length 5, first 1 and last -2, end is 4
        // and substr(1, 4) is expected. If first is out of range, or end lies before first or past
        // the end, an empty result is expected.
        const int end = last < 0 ? length - 1 : last;
        if (first >= 0 && first < length && end >= first && end < length)
            expected = text.substr(static_cast<size_t>(first), static_cast<size_t>(end - first + 1));
        EXPECT_EQ(Bytes(s.SubString(first, last)), expected);
        const int count = random.Int(-3, length + 3);
        expected.clear();
        // A negative count means the rest of the text, and substr clips a count that runs past the
        // end: with length 5, first 3 and count 9, only two characters are expected.
        if (first >= 0 && first < length) expected = text.substr(static_cast<size_t>(first), count < 0 ? std::string::npos : static_cast<size_t>(count));
        EXPECT_EQ(Bytes(s.Mid(first, count)), expected);
        // Left and Right are only held to the text's length for any count, including negative
        // ones.
        EXPECT_LE(s.Left(count).GetLength(), length);
        EXPECT_LE(s.Right(count).GetLength(), length);

        // Replace: the non-overlapping occurrences from the left, up to a
        // maximum (0: all), optionally ignoring case.
        const std::string replacement = random.Text("xAb", 4);
        // A maximum of 0 means all occurrences; 1 to 3 cap the number replaced.
        const int most = random.Int(0, 3);
        const bool caseSensitive = random.Chance(50);
        VTString replaced(s);
        int replacements =
            replaced.Replace(VTString(sub.c_str()), VTString(replacement.c_str()), most, caseSensitive);
        // Upper-casing keeps the length unchanged, so positions found in the folded copy are valid
        // in the unfolded reference.
        auto folded = [caseSensitive](std::string t) {
            if (!caseSensitive)
                for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return t;
        };
        std::string reference = text;
        int referenceCount = 0;
        if (!sub.empty()) {
            // The folded copy is rebuilt every pass because reference changes. The next search
            // resumes after the inserted replacement, which keeps matches non-overlapping and
            // never searches replaced text: "ab ab" with sub "ab" and replacement "b" becomes "b
            // ab", resumes at 1, finds index 2 and ends as "b b".
            for (size_t at = folded(reference).find(folded(sub)); at != std::string::npos;
                 at = folded(reference).find(folded(sub), at + replacement.size())) {
                // With a positive maximum the loop stops once that many replacements are made.
                if (most > 0 && referenceCount == most) break;
                reference.replace(at, sub.size(), replacement);
                ++referenceCount;
            }
        }
        EXPECT_EQ(replacements, referenceCount);
        EXPECT_EQ(Bytes(replaced), reference);

        // Editing keeps the invariants of its result.
        VTString simple(s);
        // The simplified result may hold no double blank and no tab, and may neither start nor end
        // with whitespace.
        simple.SimplifyWhiteSpace();
        const std::string simplified = Bytes(simple);
        EXPECT_EQ(simplified.find("  "), std::string::npos);
        EXPECT_EQ(simplified.find('\t'), std::string::npos);
        if (!simplified.empty()) {
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(simplified.front())));
            EXPECT_FALSE(std::isspace(static_cast<unsigned char>(simplified.back())));
        }
        VTString unquoted(s);
        // Quote removal and trimming are checked only for not growing the text.
        unquoted.RemoveQuotes('"', random.Chance(50));
        EXPECT_LE(unquoted.GetLength(), length);
        VTString trimmed(s);
        trimmed.Trim(random.Chance(50));
        EXPECT_LE(trimmed.GetLength(), length);
        VTString crlf(s);
        // ToCRLF must report success for any text, including empty text.
        EXPECT_TRUE(crlf.ToCRLF());

        // Numbers: a blank text gives the default integer, 0 as a float.
        s.IsNumber(random.Chance(50));
        const int integer = s.ToInt(-7);
        const float real = s.ToFloat(-7.0f);
        // For empty or all-blank text the integer must come back as the default. The float comes
        // back as the default only for empty text and as 0 for blank non-empty text.
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
            EXPECT_EQ(integer, -7);
            EXPECT_EQ(real, text.empty() ? -7.0f : 0.0f);
        }
    }
}

// With allocations failing at random points no operation crashes or leaves
// a string whose length and text disagree.
TEST(InputStressTest, StringOperationsSurviveFailedAllocations) {
    // Each round builds fresh strings, arms allocation failures with two random parameters for a
    // single operation, then runs the checks.
    Random random(31);
    for (int round = 0; round < 1500; ++round) {
        const std::string text = random.Text(kTextAlphabet, 30);
        VTString s(text.c_str());
        VTString other(random.Text("ab ,", 4).c_str());
        VTTestSetAllocFailures(random.Int(1, 3), random.Int(0, 4));
        bool found = false;
        // Twelve cases, 0 to 11, with the default branch covering 11.
        switch (random.Int(0, 11)) {
            case 0: s.Replace(other, VTString("xyz")); break;
            case 1: s += other; break;
            case 2: s = s + other; break;
            case 3: s.GetFirstToken(',', &found); s.GetNextTokenQuoted(' ', '"', '"', &found); break;
            case 4: s.SimplifyWhiteSpace(); s.RemoveQuotes('"'); break;
            case 5: s = s.SubString(random.Int(-1, 5), random.Int(-1, 40)); break;
            case 6: s = VTStringFromUTF8(text.c_str(), -1); break;
            case 7: s.ToCRLF(); break;
            case 8: s.Format("%s|%d", text.c_str(), round); break;
            case 9: s.SetBufferSize(random.Int(1, 50)); break;
            case 10: s = s.GetWord(random.Int(0, 3)) + s.Trimmed(); break;
            default: {
                int length = 0;
                // The buffer returned by ToUTF8 belongs to the caller and is released with
                // delete[].
                delete[] s.ToUTF8(&length);
                s += 'c';
                s += round;
                break;
            }
        }
        // Failures are switched off before any check, so the checks and the "tail" append run with
        // normal allocation.
        VTTestSetAllocFailures(0);
        // Whatever failed, the string must still have non-null text whose strlen equals
        // GetLength().
        ASSERT_NE(s.GetStr(), nullptr);
        EXPECT_EQ(static_cast<int>(std::strlen(s.GetStr())), s.GetLength());
        s += "tail";
        // After the append the length is at least 4, so the substr cannot underflow; the string
        // must still accept new text correctly.
        EXPECT_EQ(Bytes(s).substr(static_cast<size_t>(s.GetLength()) - 4), "tail");
    }
}

TEST(InputStressTest, UTF8ConversionOfRandomBytesBothWays) {
    Random random(7);
    for (int round = 0; round < 3000; ++round) {
        // Bytes never yields a NUL, so every byte reaches the conversions through c_str().
        const std::string bytes = random.Bytes(random.Chance(5) ? 2000 : 16);
        // Any bytes as UTF-8: never longer than they are, never a control character made up.
        VTString latin = VTStringFromUTF8(bytes.c_str(), random.Int(-1, static_cast<int>(bytes.size())));
        ASSERT_NE(latin.GetPtr(), nullptr);
        EXPECT_LE(latin.GetLength(), static_cast<int>(bytes.size()));

        // Latin-1 to UTF-8 and back gives the text again (0xFF has no way back).
        VTString original(bytes.c_str());
        int length = 0;
        char* utf8 = original.ToUTF8(&length);
        ASSERT_NE(utf8, nullptr);
        // The returned length counts the terminator. Requiring it to equal strlen + 1 also rules
        // out a NUL inside the converted text.
        ASSERT_EQ(length, static_cast<int>(std::strlen(utf8)) + 1);
        std::string expected = bytes;
        // The expected round-trip result has '_' in place of each 0xFF byte.
        for (char& c : expected)
            if (static_cast<unsigned char>(c) == 0xFF) c = '_';
        EXPECT_EQ(Bytes(VTStringFromUTF8(utf8, -1)), expected);
        delete[] utf8;
    }
}

// The lines a text-mode reader should give for `content` with at most
// `maximum` characters kept (CR LF read as LF); none of the texts holds a NUL.
std::vector<std::string> ReferenceLines(const std::string& content, int maximum) {
    // CR is dropped only when an LF follows, so a lone CR stays in the text. The text is then
    // split after each LF, which stays with its line, and a last line without LF is kept. Example:
    // "a\r\nbc" with maximum 1 gives "a" and "b". Empty content gives no lines.
    std::string text;
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n') continue;
        text += content[i];
    }
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        // A negative maximum means lines are not cut.
        if (maximum >= 0 && static_cast<int>(line.size()) > maximum) line.resize(static_cast<size_t>(maximum));
        lines.push_back(line);
        at = end;
    }
    return lines;
}

TEST(InputStressTest, FileReadingOfRandomBytes) {
    // The same file in the temporary directory is rewritten each round.
    vorntest::TempDir dir;
    Random random(4711);
    const std::string path = dir.File("random.txt");
    for (int round = 0; round < 300; ++round) {
        std::string content;
        // Four kinds: short text of a, b, CR and LF; one long run of 1000 to 5000 'x' between
        // short pieces; up to 60 characters that may include NUL; and up to 200 raw bytes that
        // hold no NUL.
        const int kind = random.Int(0, 3);
        if (kind == 0) {
            content = random.Text("ab\r\n", 40);
        } else if (kind == 1) {
            // The explicit length 4 keeps the NUL in the alphabet; a plain literal would end at
            // it.
            content = random.Text(std::string("a\0\r\n", 4), 3) + std::string(static_cast<size_t>(random.Int(1000, 5000)), 'x') +
                      random.Text("ab\r\n", 8);
        } else if (kind == 2) {
            content = random.Text(std::string("a\0\r\n", 4), 60);
        } else {
            content = random.Bytes(200);
        }
        // Only kinds 1 and 2 can hold a NUL.
        const bool hasNul = content.find('\0') != std::string::npos;
        ASSERT_TRUE(vorntest::WriteFile(path, content));

        // Lines: with random maximums, including none, 0 and 1.
        const int maximum = random.Int(0, 4) == 0 ? -1 : random.Int(0, 3) == 0 ? random.Int(0, 1) : random.Int(0, 1100);
        VTASCIIFile file(VTString(path.c_str()), VT_FILE_READ);
        ASSERT_TRUE(file.Open());
        std::vector<std::string> lines;
        VTString line;
        // The bound of one line per content byte fails a reader that stops advancing.
        while (file.ReadLine(line, maximum)) {
            lines.push_back(Bytes(line));
            ASSERT_LE(lines.size(), content.size());
        }
        EXPECT_FALSE(file.HasError());
        if (maximum != 0) {
            // A maximum of 0 keeps nothing: no line counts as read.
            EXPECT_TRUE(file.GetEof());
            const std::vector<std::string> expected = ReferenceLines(content, maximum);
            if (!hasNul) {
                EXPECT_EQ(lines, expected) << "maximum " << maximum;
            } else {
                // A text ends at a NUL: each line is cut there, but none is lost.
                ASSERT_EQ(lines.size(), expected.size());
                for (size_t i = 0; i < lines.size(); ++i)
                    EXPECT_EQ(lines[i], expected[i].substr(0, lines[i].size()));
            }
        }
        // Partial reads of random sizes put together give the whole text,
        // and each says whether it ended a line.
        if (!hasNul) {
            // Partial reads are checked only without a NUL, since strlen is used to measure each
            // piece.
            ASSERT_TRUE(file.Rewind());
            std::string joined;
            char piece[40];
            bool endOfLine = false;
            // The guard allows at most content.size() + 1 reads, and each one must deliver at
            // least one character.
            for (int guard = 0; guard <= static_cast<int>(content.size()); ++guard) {
                // n is at most 39, so even n characters plus a terminator fit in the 40-byte
                // piece.
                const int n = random.Int(1, 39);
                if (!file.ReadPartialLine(piece, n, endOfLine)) break;
                const size_t got = std::strlen(piece);
                ASSERT_GE(got, 1u);
                ASSERT_LE(got, static_cast<size_t>(n));
                // Only one direction is checked: a piece ending in LF must report the end of a
                // line.
                if (piece[got - 1] == '\n') {
                    EXPECT_TRUE(endOfLine);
                }
                joined += piece;
            }
            std::string all;
            // The joined pieces must equal the uncut reference lines, that is, the content with
            // each CR LF read as LF.
            for (const std::string& l : ReferenceLines(content, -1)) all += l;
            EXPECT_EQ(joined, all);
            EXPECT_FALSE(file.HasError());
        }
        file.Close();

        // Binary reads in random item sizes and counts, past the end too.
        VTFile binary(VTString(path.c_str()), VT_FILE_READ);
        ASSERT_TRUE(binary.Open());
        std::string read;
        // itemCount can be 0, which asks for nothing; the loop ends at end of file, or after 10000
        // reads at most.
        for (int guard = 0; guard < 10000 && !binary.GetEof(); ++guard) {
            const int itemSize = random.Int(1, 3);
            const int itemCount = random.Int(0, 700);
            // The extra byte keeps the buffer non-empty even when itemCount is 0.
            std::vector<char> buffer(static_cast<size_t>(itemSize) * static_cast<size_t>(itemCount) + 1);
            const int items = binary.Read(buffer.data(), itemSize, itemCount);
            ASSERT_GE(items, 0);
            ASSERT_LE(items, itemCount);
            // Only whole items are appended, counted from the reported item number.
            read.append(buffer.data(), static_cast<size_t>(items) * static_cast<size_t>(itemSize));
        }
        EXPECT_FALSE(binary.HasError());
        EXPECT_EQ(read, content.substr(0, read.size()));
        // Items are at most 3 bytes, so a partial item left at the end of the file is at most 2
        // bytes.
        EXPECT_LE(content.size() - read.size(), 2u);  // a partial last item is not read

        bool binaryByte = false;
        // The reference looks only at the first 1024 bytes. A byte counts as binary when it is 255
        // or a control character other than tab, LF and CR, so NUL counts.
        for (size_t i = 0; i < content.size() && i < 1024; ++i) {
            unsigned char c = static_cast<unsigned char>(content[i]);
            if (c == 255 || (c < 32 && c != 9 && c != 10 && c != 13)) binaryByte = true;
        }
        EXPECT_EQ(binary.CheckBinary(), binaryByte);
    }
}

TEST(InputStressTest, PathHelpersOnRandomMixes) {
    Random random(99);
    for (int round = 0; round < 5000; ++round) {
        // The alphabet mixes both slash kinds, dot, double quote, colon, asterisk, blank and a
        // letter.
        const std::string text = random.Text("/\\.\"a b:*", random.Chance(30) ? 48 : 14);
        const VTString path(text.c_str());

        const std::string extension = Bytes(VTGetExtension(path));
        // A non-empty extension must start with its dot and hold no separator or double quote.
        if (!extension.empty()) {
            EXPECT_EQ(extension[0], '.');
            EXPECT_EQ(extension.find_first_of("/\\\""), std::string::npos);
        }
        const std::string name = Bytes(VTGetFileName(path, true));
        const std::string bare = Bytes(VTGetFileName(path, false));
        // The name without its extension may not be longer than the name with it.
        EXPECT_LE(bare.size(), name.size());
        // Only paths that contain a separator require the returned name to be free of separators
        // and double quotes.
        if (text.find_first_of("/\\") != std::string::npos) {
            EXPECT_EQ(name.find_first_of("/\\\""), std::string::npos);
        }
        const std::string folder = Bytes(VTGetPath(path, random.Chance(50)));
        // The folder may be at most one byte longer than the input.
        EXPECT_LE(folder.size(), text.size() + 1);

        // Setting an extension makes it the path's extension (a bare "\\server" has no file name).
        const bool serverRoot = text.size() >= 2 && (text[0] == '/' || text[0] == '\\') &&
                                (text[1] == '/' || text[1] == '\\');
        // Both choices are four characters once a dot leads, so the resulting extension is
        // expected to be four bytes long.
        VTString withExtension(path);
        VTSetExtension(withExtension, VTString(random.Chance(50) ? "vtf" : ".VTF"), random.Chance(50));
        if (!serverRoot) {
            EXPECT_EQ(Bytes(VTGetExtension(withExtension)).size(), 4u) << text;
        }
        VTString replaced(path);
        // The replaced result is not checked.
        VTReplaceExtension(replaced, VTString("x"));
        VTString removed(path);
        VTRemoveExtension(removed);
        EXPECT_LE(removed.GetLength(), path.GetLength());
        // Turning separators into backslashes must keep the length unchanged.
        EXPECT_EQ(VTToBackslashes(path).GetLength(), path.GetLength());

        const std::string reference = random.Text("/\\a", 4);
        const int maximum = random.Int(-2, 50);
        // The maximum ranges from -2 to 50, so it covers negative and zero limits as well as
        // limits longer than any path.
        const std::string shortened = Bytes(VTAbbreviatePath(path, VTString(reference.c_str()), maximum));
        // For text shorter than the maximum, with no double quote and not all blanks, the result
        // must be the text itself with backslashes turned to forward slashes, unless the result is
        // just the file name.
        if (static_cast<int>(text.size()) < maximum && text.find('"') == std::string::npos &&
            text.find_first_not_of(" ") != std::string::npos && shortened != name) {
            std::string forward = text;
            for (char& c : forward)
                if (c == '\\') c = '/';
            EXPECT_EQ(shortened, forward);
        }
        // A shortened form keeps the head and a tail of the path.
        const size_t marker = shortened.find("/.../");
        // For text with no double quote and no "..." of its own, the part before the marker must
        // match the head of the forward-slash text and the part after it must match the text's
        // tail: "a/b/c/d" shortened to "a/.../d" has head "a" and tail "d".
        if (marker != std::string::npos && text.find('"') == std::string::npos &&
            text.find("...") == std::string::npos) {
            std::string forward = text;
            for (char& c : forward)
                if (c == '\\') c = '/';
            // The offset 5 skips the five characters of "/.../".
            const std::string tail = shortened.substr(marker + 5);
            EXPECT_EQ(forward.compare(0, marker, shortened, 0, marker), 0) << text;
            ASSERT_GE(forward.size(), tail.size()) << text;
            EXPECT_EQ(forward.substr(forward.size() - tail.size()), tail) << text;
        }
    }
}

}  // namespace
