/*
 * Exercises VTFile, VTASCIIFile and the free path, folder, search, access and byte-order helpers
 * against real files in a throwaway current folder. Most checks act through the library and then
 * read bytes back with the vorntest helpers, or read a failure back out of the object with Held.
 * Error expectations pin the exact code, message text, source file, function and line held, so
 * they must change with the code that raises them. Relative names such as "t", "sub" or "pipe"
 * resolve inside the fixture's folder, whose Path() is the base for every full-path expectation.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "ConsoleCapture.h"
#include "FoundationTestSupport.h"
#include "TestSupport.h"
#include "VTOAlloc.h"
#include "VTOFile.h"

namespace {

// Files live in a private current folder; error-log output is captured.
class FileTest : public ::testing::Test {
protected:
    // Its Path() is the absolute folder that the full-path expectations are built from.
    vorntest::TempDir dir{true};
    vorntest::ConsoleCapture console;
};

// Flat copy of a held error, so cases compare plain strings and ints.
struct Record {
    int code;
    std::string text;
    std::string file;
    std::string function;
    int line;
};

// Passing false leaves the error in place; the binary test calls Held twice in a row and sees the
// same code both times.
Record Held(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return {error.GetCode(), error.GetText(false, -1).GetStr(), error.GetFile().GetStr(), error.GetFunction().GetStr(),
            error.GetLine()};
}

using foundationtest::S;

}  // namespace

TEST(VTFileMode, FlagsGiveModeStrings) {
    // Each mode is a sum of flags, paired with the expected string and whether a fallback is
    // reported. 3+16+32 and 2+32 are the only fallbacks here, both mapped to r+b. 64 and 128
    // append ccs encodings, and 1+32 stays plain rb.
    const struct {
        int mode;
        const char* text;
        bool fallback;
    } cases[] = {
        {1, "rb", false},     {2, "wb", false},   {9, "rt", false},     {10, "wt", false},
        {4, "ab", false},     {5, "a+b", false},  {4 + 16 + 32, "ab", false}, {3, "r+b", false},
        {3 + 16, "w+b", false}, {3 + 16 + 32, "r+b", true}, {2 + 32, "r+b", true}, {1 + 32, "rb", false},
        {2 + 16, "wb", false}, {2 + 64, "wb,ccs=UNICODE", false}, {9 + 128, "rt,ccs=UTF-16LE", false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so GetModeString must write it.
        bool fallback = !c.fallback;
        EXPECT_STREQ(VTFile::GetModeString(c.mode, &fallback).GetStr(), c.text) << c.mode;
        EXPECT_EQ(fallback, c.fallback) << c.mode;
    }
}

TEST_F(FileTest, OpenModesOnRealFiles) {
    // Update-or-create makes a missing file and keeps an existing one.
    for (int mode : {3 + 16 + 32, 2 + 32}) {
        std::string name = "uc" + std::to_string(mode);
        VTFile file;
        // The first open creates the file. The second keeps its content, so writing X at the start
        // leaves the bc of abc.
        ASSERT_TRUE(file.Open(VTString(name.c_str()), mode)) << mode;
        EXPECT_TRUE(vorntest::FileExists(name));
        EXPECT_EQ(file.Write("abc", 1, 3), 3);
        file.Close();
        ASSERT_TRUE(file.Open(VTString(name.c_str()), mode));
        EXPECT_EQ(file.Write("X", 1, 1), 1);
        file.Close();
        EXPECT_EQ(vorntest::ReadFile(name), "Xbc");
    }
    // Plain update needs the file; create-or-truncate empties it.
    VTFile file;
    // Mode 3 alone needs an existing file. Adding 16 truncates "old" to nothing.
    EXPECT_FALSE(file.Open(VTString("missing"), 3));
    ASSERT_TRUE(vorntest::WriteFile("t", "old"));
    ASSERT_TRUE(file.Open(VTString("t"), 3 + 16));
    file.Close();
    EXPECT_EQ(vorntest::ReadFile("t"), "");
    // Append adds at the end.
    ASSERT_TRUE(vorntest::WriteFile("a", "1"));
    ASSERT_TRUE(file.Open(VTString("a"), 4));
    file.Write("2", 1, 1);
    file.Close();
    EXPECT_EQ(vorntest::ReadFile("a"), "12");
}

TEST_F(FileTest, OpenFailuresRecordTheirErrors) {
    VTFile file;
    // An empty name fails with code 1100 before any file is touched.
    EXPECT_FALSE(file.Open(VTString(""), 1));
    Record r = Held(file);
    EXPECT_EQ(r.code, 1100);
    EXPECT_EQ(r.text, "File error\nEmpty file name specified");
    EXPECT_EQ(r.file, "VTOFile");
    EXPECT_EQ(r.function, "VTFile::Open");
    EXPECT_EQ(r.line, 273);

    VTFile unnamed;
    // Open with no stored name fails as well, held at a different line.
    EXPECT_FALSE(unnamed.Open());
    EXPECT_EQ(Held(unnamed).line, 225);

    const struct {
        int mode;
        const char* purpose;
    } cases[] = {{1, " for reading"}, {9, " for reading"}, {2, " for writing"}, {3, " for reading and writing"},
                 {4, ""}};
    for (const auto& c : cases) {
        // The case table gives the purpose suffix each mode adds to the message; mode 4 adds none.
        VTFile f(VTString("kept.txt"), 1);
        EXPECT_FALSE(f.Open(VTString("no/such/file.txt"), c.mode));
        r = Held(f);
        EXPECT_EQ(r.code, 1104);
        EXPECT_EQ(r.text, std::string("File open error\nError opening file no/such/file.txt") + c.purpose);
        EXPECT_EQ(r.line, 286);
        EXPECT_STREQ(f.GetFileName().GetStr(), "kept.txt");  // name and mode stay
        EXPECT_EQ(f.GetMode(), 1);
    }

    // A folder is no file.
    ASSERT_EQ(mkdir("folder", 0755), 0);
    VTFile folder;
    // Opening a folder for reading fails with the ordinary open error.
    EXPECT_FALSE(folder.Open(VTString("folder"), 1));
    EXPECT_EQ(Held(folder).text, "File open error\nError opening file folder for reading");

    // A named pipe is refused at once instead of blocking for a writer or reader.
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    for (int mode : {1, 9, 2, 3, 2 | 32}) {
        VTFile pipe;
        EXPECT_FALSE(pipe.Open(VTString("pipe"), mode)) << mode;
        EXPECT_EQ(Held(pipe).code, 1104) << mode;
    }
    // A character device is no text to read: the zero device never ends its
    // first line. Its binary reads and its writers are left alone.
    VTASCIIFile device;
    // Mode 9 on the zero device is refused for the text class, and the object stays closed.
    EXPECT_FALSE(device.Open(VTString("/dev/zero"), 9));
    EXPECT_EQ(Held(device).text, "File open error\nError opening file /dev/zero for reading");
    EXPECT_FALSE(device.IsOpen());
    VTASCIIFile update;
    EXPECT_FALSE(update.Open(VTString("/dev/zero"), 8 | 3));
    // Unlike the VTFile reader below, this VTASCIIFile built with mode 1 is refused as well.
    VTASCIIFile textReader(VTString("/dev/zero"), 1);
    EXPECT_FALSE(textReader.Open());
    VTFile binaryReader;
    EXPECT_TRUE(binaryReader.Open(VTString("/dev/zero"), 1));
    VTASCIIFile textWriter;
    EXPECT_TRUE(textWriter.Open(VTString("/dev/null"), 2));
    EXPECT_TRUE(textWriter.WriteLine(VTString("dropped")));

    VTFile probe(VTString("pipe"), 1);
    // CheckBinary on the pipe returns false. Size by name is 0 for both the pipe and the folder.
    EXPECT_FALSE(probe.CheckBinary());
    EXPECT_EQ(VTGetFileSizeByName(VTString("pipe")), 0);
    EXPECT_EQ(VTGetFileSizeByName(VTString("folder")), 0);

    VTFile stored(VTString("absent.txt"), 1);
    // A name given to the constructor is used by Open with no arguments; the error is held at
    // another line than the named open.
    EXPECT_FALSE(stored.Open());
    r = Held(stored);
    EXPECT_EQ(r.text, "File open error\nError opening file absent.txt for reading");
    EXPECT_EQ(r.line, 237);

    // A successful open clears the error and knows the full path.
    ASSERT_TRUE(vorntest::WriteFile("absent.txt", "x"));
    // Once the file exists, the same stored name opens and HasError is false. GetFullPath is the
    // current folder plus the name, and Close empties it.
    EXPECT_TRUE(stored.Open());
    EXPECT_FALSE(stored.HasError());
    EXPECT_EQ(S(stored.GetFullPath()), dir.Path() + "/absent.txt");
    stored.Close();
    EXPECT_STREQ(stored.GetFullPath().GetStr(), "");
}

TEST_F(FileTest, ClosedFileOperationsReport) {
    VTASCIIFile file(VTString("x"), 1);
    char buffer[4];
    VTString line;
    const struct {
        int line;
        int code;
        bool result;
    } expected[] = {{445, 1808, false}, {482, 1808, false}, {504, 1808, false}, {634, 1108, true},
                    {1089, 1808, false}, {1167, 1808, false}, {1512, 1808, false}, {1539, 1808, false}};
    // Each case uses a fresh file that was never opened, so no earlier error leaks in. Every call
    // fails with 1808, except GetEof, which returns true and holds 1108.
    for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) {
        VTASCIIFile f(VTString("x"), 1);
        bool result = false;
        switch (i) {
            case 0: result = f.Read(buffer, 1, 4) != 0; break;
            case 1: result = f.Write("a", 1, 1) != 0; break;
            case 2: result = f.Flush(); break;
            case 3: result = f.GetEof(); break;
            case 4: result = f.ReadLine(line); break;
            case 5: result = f.SkipToNextLine(); break;
            case 6: result = f.WriteString(VTString("a")); break;
            case 7: result = f.WriteLine(VTString("a")); break;
        }
        Record r = Held(f);
        EXPECT_EQ(result, expected[i].result) << i;
        EXPECT_EQ(r.code, expected[i].code) << i;
        EXPECT_EQ(r.line, expected[i].line) << i;
    }
    // Rewind and SeekToEnd on the closed file just return false.
    EXPECT_FALSE(file.Rewind());
    EXPECT_FALSE(file.SeekToEnd());
}

TEST_F(FileTest, BinaryTransferAndStreamHandling) {
    VTFile out;
    ASSERT_TRUE(out.Open(VTString("data.bin"), 2));
    const int values[3] = {1, -2, 300000};
    // Write and Read count whole items of the given size, not bytes.
    EXPECT_EQ(out.Write(values, sizeof(int), 3), 3);
    EXPECT_TRUE(out.Flush());
    out.Close();

    VTFile in(VTString("data.bin"), 1);
    ASSERT_TRUE(in.Open());
    int back[4] = {0, 0, 0, 0};
    EXPECT_EQ(in.Read(back, sizeof(int), 4), 3);  // a short read at the end is no error
    EXPECT_FALSE(in.HasError());
    EXPECT_TRUE(in.GetEof());
    EXPECT_EQ(back[2], 300000);
    // Rewind clears the end-of-file state.
    EXPECT_TRUE(in.Rewind());
    EXPECT_FALSE(in.GetEof());
    EXPECT_TRUE(in.SeekToEnd());
    int64_t position = -1;
    EXPECT_TRUE(VTGetFilePos(in.GetFile(), position));
    // The end position equals the three ints written; a missing file's size by name is 0.
    EXPECT_EQ(position, 12);
    EXPECT_EQ(VTGetFileSize(in.GetFile()), 12);
    EXPECT_EQ(VTGetFileSizeByName(VTString("data.bin")), 12);
    EXPECT_EQ(VTGetFileSizeByName(VTString("none.bin")), 0);

    // Writing to a file opened for reading is a write error.
    EXPECT_EQ(in.Write(values, sizeof(int), 1), 0);
    EXPECT_EQ(Held(in).code, 1106);
    // The write error is held at its own code and line.
    EXPECT_EQ(Held(in).line, 487);

    // Detach hands over the FILE* and clears the object's name and mode. The caller then owns the
    // stream and must fclose it.
    FILE* stream = in.Detach();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(in.IsOpen());
    EXPECT_STREQ(in.GetFileName().GetStr(), "");
    EXPECT_EQ(in.GetMode(), 0);
    // From the end at 12, seeking back 8 leaves the position at 4.
    EXPECT_TRUE(VTSeekRelative(stream, -8));
    EXPECT_TRUE(VTGetFilePos(stream, position));
    EXPECT_EQ(position, 4);
    fclose(stream);
}

TEST_F(FileTest, ReadLineHandlesLineEnds) {
    // These files are built with the VTASCIIFile constructor, so CR LF becomes LF for modes 1 and
    // 9 alike. A lone CR mid-line is kept, and so is a final CR with no LF.
    const struct {
        std::string content;
        int mode;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab\r\n\r\n", 1, {"ab\n", "\n"}},
        // A NUL ends the text of its line, also in a line longer than one
        // read piece; the next line is read whole.
        {std::string("a\0b\nc\n", 6), 9, {"a", "c\n"}},
        {std::string("a\0b", 3) + std::string(3000, 'x') + "\nnext\n", 9, {"a", "next\n"}},
        {"ab\r\n\r\n", 9, {"ab\n", "\n"}},
        {"a\rb\nlast", 1, {"a\rb\n", "last"}},
        {"x\n\ny\r", 1, {"x\n", "\n", "y\r"}},
        {"", 1, {}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(vorntest::WriteFile("lines.txt", c.content));
        VTASCIIFile file(VTString("lines.txt"), c.mode);
        ASSERT_TRUE(file.Open());
        VTString line;
        for (const std::string& expected : c.lines) {
            ASSERT_TRUE(file.ReadLine(line)) << c.content;
            EXPECT_EQ(S(line), expected) << c.content;
        }
        // Past the last line ReadLine returns false at end of file without holding an error. An
        // empty file yields no lines at all.
        EXPECT_FALSE(file.ReadLine(line)) << c.content;
        EXPECT_FALSE(file.HasError());
        EXPECT_TRUE(file.GetEof());
    }

    // A file opened without the text flag keeps its CRs.
    ASSERT_TRUE(vorntest::WriteFile("lines.txt", "ab\r\n"));
    VTASCIIFile binary;
    ASSERT_TRUE(binary.Open(VTString("lines.txt"), 1));
    VTString line;
    ASSERT_TRUE(binary.ReadLine(line));
    EXPECT_EQ(S(line), "ab\r\n");
}

TEST_F(FileTest, LongLinesAndLimits) {
    std::string longLine(3000, 'x');
    for (int i = 0; i < 3000; ++i) longLine[i] = static_cast<char>('a' + i % 26);
    // A CR LF split across the 1023-character pieces still reads as one line end.
    std::string edge(1022, 'e');
    // With 1022 e's, the CR is the 1023rd character of its line, the last of a piece, and the LF
    // starts the next piece.
    ASSERT_TRUE(vorntest::WriteFile("long.txt", longLine + "\r\nnext\n" + edge + "\r\nend"));

    VTASCIIFile file(VTString("long.txt"), 1);
    ASSERT_TRUE(file.Open());
    VTString line;
    // -1 means no maximum, so the 3000-character line comes back whole with LF in place of CR LF.
    ASSERT_TRUE(file.ReadLine(line, -1));
    EXPECT_EQ(S(line), longLine + "\n");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(S(line), "next\n");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(S(line), edge + "\n");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(S(line), "end");

    // With a maximum the rest of the line is skipped.
    ASSERT_TRUE(file.Rewind());
    // At most 10 characters come back, with no line end, and the rest of the line is passed over.
    ASSERT_TRUE(file.ReadLine(line, 10));
    EXPECT_EQ(S(line), longLine.substr(0, 10));
    ASSERT_TRUE(file.ReadLine(line, 10));
    EXPECT_EQ(S(line), "next\n");
    ASSERT_TRUE(file.SkipToNextLine());
    // SkipToNextLine passes the edge line. "end" has no line end, and a further skip fails at end
    // of file.
    ASSERT_TRUE(file.ReadLine(line, 3));
    EXPECT_EQ(S(line), "end");
    EXPECT_FALSE(file.SkipToNextLine());

    // Partial reads tell where the line ends.
    ASSERT_TRUE(file.Rewind());
    char piece[8];
    bool endOfLine = true;
    // The count excludes the terminator: 7 characters plus NUL fill the 8-byte buffer, and
    // endOfLine is false mid-line.
    ASSERT_TRUE(file.ReadPartialLine(piece, 7, endOfLine));
    EXPECT_STREQ(piece, longLine.substr(0, 7).c_str());
    EXPECT_FALSE(endOfLine);
    ASSERT_TRUE(file.SkipToNextLine());
    // Five characters exactly cover "next" plus LF, so endOfLine is true.
    ASSERT_TRUE(file.ReadPartialLine(piece, 5, endOfLine));
    EXPECT_STREQ(piece, "next\n");
    EXPECT_TRUE(endOfLine);
}

// A line whose text cannot be kept is an error, never an empty line read.
TEST_F(FileTest, ReadLineReportsAFailedAllocation) {
    const std::string longLine(2500, 'q');
    ASSERT_TRUE(vorntest::WriteFile("alloc.txt", longLine + "\nnext\n"));
    const struct {
        int skip;  // allocations that succeed first
        bool read;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        VTASCIIFile file(VTString("alloc.txt"), 1);
        ASSERT_TRUE(file.Open());
        VTString line;
        // One failure is armed after c.skip successes and disarmed right after the read, so later
        // allocations are unaffected.
        VTTestSetAllocFailures(1, c.skip);
        const bool read = file.ReadLine(line);
        VTTestSetAllocFailures(0);
        EXPECT_EQ(read, c.read) << c.skip;
        if (read) {
            EXPECT_EQ(S(line), longLine + "\n") << c.skip;
        } else {
            EXPECT_EQ(Held(file).code, 1002) << c.skip;
            EXPECT_STREQ(line.GetStr(), "");
        }
    }
}

TEST_F(FileTest, WritersWriteLineFeeds) {
    VTASCIIFile file(VTString("out.txt"), 2);
    // The VTASCIIFile constructor turns mode 2 into 10.
    EXPECT_EQ(file.GetMode(), 10);
    ASSERT_TRUE(file.Open());
    // Strings are written verbatim, so % sequences are not formatted. Empty strings succeed, and
    // WriteLine adds a lone LF.
    EXPECT_TRUE(file.WriteString(VTString("100% ")));
    EXPECT_TRUE(file.WriteString(VTString("")));
    EXPECT_TRUE(file.WriteLine(VTString("a %s")));
    EXPECT_TRUE(file.WriteLine(VTString("")));
    file.Close();
    EXPECT_EQ(vorntest::ReadFile("out.txt"), "100% a %s\n\n");
}

TEST_F(FileTest, CheckBinaryLooksAtTheFirstKilobyte) {
    std::string text = "col1\tcol2\r\n";
    // Tab, CR LF and bytes 128 to 254 all count as text.
    for (int c = 128; c <= 254; ++c) text += static_cast<char>(c);
    text += "\n";
    std::string nearEnd(1023, 'a');
    // Worked bounds: the 0xff is the 1024th byte, still inside the first kilobyte, so the file is
    // binary. The NUL after 1024 bytes is beyond it, so that file is text. ESC marks binary, and
    // an empty file is text.
    const struct {
        std::string content;
        bool binary;
    } cases[] = {
        {text, false},
        {std::string("ab") + '\0' + "cd", true},
        {nearEnd + '\xff', true},
        {nearEnd + 'a' + '\0', false},  // beyond the first 1024 bytes
        {std::string("a\x1b"), true},
        {"", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(vorntest::WriteFile("probe", c.content));
        VTFile file(VTString("probe"), 1);
        EXPECT_EQ(file.CheckBinary(), c.binary) << c.content.size();
        // CheckBinary opens and closes the file itself.
        EXPECT_FALSE(file.IsOpen());
    }

    VTFile missing(VTString("gone.dat"), 1);
    // A missing file returns false with the read error 1105, not the open error.
    EXPECT_FALSE(missing.CheckBinary());
    Record r = Held(missing);
    EXPECT_EQ(r.code, 1105);
    EXPECT_EQ(r.text, "File read error\nError reading from file gone.dat");
    EXPECT_EQ(r.function, "VTFile::CheckBinary()");
    EXPECT_EQ(r.line, 676);
}

TEST(VTPath, ExtensionsWithBothSeparators) {
    const struct {
        const char* path;
        const char* extension;
    } extensions[] = {{"C:\\a.b\\file", ""}, {"/a.b/file", ""}, {"file.tar.gz", ".gz"}, {"", ""},
                      {"dir\\x.TXT", ".TXT"}, {"dir/x.txt", ".txt"}, {"noext", ""}};
    // Dots in folder names are ignored with either separator. Only the last dot of the name starts
    // the extension, and its case is kept.
    for (const auto& c : extensions) EXPECT_STREQ(VTGetExtension(VTString(c.path)).GetStr(), c.extension) << c.path;

    const struct {
        const char* path;
        const char* extension;
        bool replace;
        const char* result;
    } sets[] = {
        {"model.txt", "vtf", false, "model.txt.vtf"}, {"model.txt", "vtf", true, "model.vtf"},
        {"model.VTF", ".vtf", false, "model.vtf"},    {"C:\\a.b\\model", "vtf", false, "C:\\a.b\\model.vtf"},
        {"/a.b/model", "vtf", true, "/a.b/model.vtf"}, {"dir\\m.raf", "pfa", true, "dir\\m.pfa"},
        {"model.txt", " ", true, "model.txt"},
    };
    // Without replace the extension is appended, unless the name already ends in it in any case,
    // which is rewritten to the given case. The leading dot is optional, and an extension of one
    // space leaves the path unchanged.
    for (const auto& c : sets) {
        VTString path(c.path);
        VTSetExtension(path, VTString(c.extension), c.replace);
        EXPECT_STREQ(path.GetStr(), c.result) << c.path << " " << c.extension;
    }

    const struct {
        const char* path;
        bool removed;
        const char* result;
    } removes[] = {{"a/b.txt", true, "a/b"}, {"a\\b.c\\d", false, "a\\b.c\\d"}, {"a/b.c/d", false, "a/b.c/d"},
                   {".profile", false, ".profile"}, {"x.tar.gz", true, "x.tar"}};
    for (const auto& c : removes) {
        VTString path(c.path);
        // Returns false and leaves the path when its final name has no extension; a name that only
        // starts with a dot has none. Only the last extension is removed.
        EXPECT_EQ(VTRemoveExtension(path), c.removed) << c.path;
        EXPECT_STREQ(path.GetStr(), c.result) << c.path;
    }

    VTString path("a\\b.txt");
    // ReplaceExtension changes only an existing extension; a/b gets none.
    VTReplaceExtension(path, VTString("vtf"));
    EXPECT_STREQ(path.GetStr(), "a\\b.vtf");
    path = "a/b";
    VTReplaceExtension(path, VTString("vtf"));
    EXPECT_STREQ(path.GetStr(), "a/b");
    EXPECT_STREQ(VTToBackslashes(VTString("a/b\\c/d")).GetStr(), "a\\b\\c\\d");
}

TEST(VTPath, FoldersAndFileNames) {
    const struct {
        const char* path;
        const char* withSeparator;
        const char* withoutSeparator;
        const char* name;
        const char* bareName;
    } cases[] = {
        {"C:\\dir\\name.ext", "C:/dir/", "C:/dir", "name.ext", "name"},
        {"/dir/name.ext", "/dir/", "/dir", "name.ext", "name"},
        {"rel/sub\\name", "rel/sub/", "rel/sub", "name", "name"},
        {"\"C:\\my dir\\q.txt\"", "C:/my dir/", "C:/my dir", "q.txt", "q"},
        {"/name", "/", "/", "name", "name"},
        {"\\name", "/", "/", "name", "name"},
        {"\\\\server", "", "", "", ""},
        {"name.ext", "", "", "name.ext", "name"},
        {".profile", "", "", ".profile", ".profile"},
        {"dir/.profile", "dir/", "dir", ".profile", ".profile"},
    };
    // Separators come back as slashes and surrounding quotes are dropped. The root keeps its slash
    // even without separator, and \\server gives empty results throughout. A dot-leading name is
    // its own bare name.
    for (const auto& c : cases) {
        VTString path(c.path);
        EXPECT_STREQ(VTGetPath(path, true).GetStr(), c.withSeparator) << c.path;
        EXPECT_STREQ(VTGetPath(path, false).GetStr(), c.withoutSeparator) << c.path;
        EXPECT_STREQ(VTGetFileName(path, true).GetStr(), c.name) << c.path;
        EXPECT_STREQ(VTGetFileName(path, false).GetStr(), c.bareName) << c.path;
    }
}

TEST(VTPath, AbbreviatePath) {
    const struct {
        const char* path;
        const char* reference;
        int maximum;
        const char* result;
    } cases[] = {
        {"", "", 10, ""},
        {"C:\\work\\m.raf", "D:\\other", 80, "C:/work/m.raf"},  // short enough
        {"C:\\work\\model.raf", "C:\\work", 5, "model.raf"},     // in the reference folder
        {"C:/work/model.raf", "C:\\work\\", 5, "model.raf"},
        {"/home/u/model.raf", "/home/u", 80, "model.raf"},
        {"C:\\Users\\john\\projects\\bridge\\results\\model.raf", "", 30, "C:/Users/.../model.raf"},
        {"C:\\Users\\john\\projects\\bridge\\results\\model.raf", "", 40, "C:/Users/.../bridge/results/model.raf"},
        {"/home/john/projects/bridge/results/model.raf", "", 30, "/home/.../results/model.raf"},
        {"\\\\server\\share\\a\\b\\c\\file.txt", "", 20, "//server/share/.../file.txt"},
        {"\\\\server\\share\\a\\b\\c\\file.txt", "", 27, "//server/share/.../file.txt"},
        {"\\\\server\\share\\a\\b\\c\\file.txt", "", 28, "//server/share/.../file.txt"},
        {"/a/b/verylongfilename.txt", "", 10, "verylongfilename.txt"},  // the name alone is too long
        {"ab/cdefghijkl", "", 12, "cdefghijkl"},                        // no third component
        {"C:/dir/file.txt", "", 10, "C:/dir/.../file.txt"},             // longer than the path itself
        // The quotes of a quoted name leave the name, not the folders before it.
        {"C:\\\"my dir\"\\sub\\deeper\\x\\\"file.txt\"", "", 27, "C:/\"my dir\"/.../x/file.txt"},
        {"C:\\\"my dir\"\\sub\\deeper\\x\\\"file.txt\"", "", 34, "C:/\"my dir\"/.../deeper/x/file.txt"},
    };
    // Paths in the reference folder become bare names. Longer paths keep their leading component
    // and as many trailing folders as fit around "...". Worked: //server/share/.../file.txt is 27
    // characters and adding c/ makes 29, so maxima of 20, 27 and 28 all give the same result. If
    // no folder fits at all, only the name comes back.
    for (const auto& c : cases)
        EXPECT_STREQ(VTAbbreviatePath(VTString(c.path), VTString(c.reference), c.maximum).GetStr(), c.result)
            << c.path << " " << c.maximum;
}

TEST_F(FileTest, FullPathAndCurrentFolder) {
    VTString full;
    // An empty path fails. Otherwise .. and . are resolved, backslashes become separators, and
    // relative paths join the current folder.
    EXPECT_FALSE(VTGetFullPath(VTString(""), full));
    ASSERT_TRUE(VTGetFullPath(VTString("x/../y.txt"), full));
    EXPECT_EQ(S(full), dir.Path() + "/y.txt");
    ASSERT_TRUE(VTGetFullPath(VTString("a\\b"), full));
    EXPECT_EQ(S(full), dir.Path() + "/a/b");
    ASSERT_TRUE(VTGetFullPath(VTString("/a/./b"), full));
    EXPECT_STREQ(full.GetStr(), "/a/b");

    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(mkdir("sub2", 0755), 0);
    VTString current;
    // On success the new current folder comes back; a folder that does not exist fails and leaves
    // the current one.
    ASSERT_TRUE(VTSetCurrentFolder(VTString("sub"), &current));
    EXPECT_EQ(S(current), dir.Path() + "/sub");
    EXPECT_FALSE(VTSetCurrentFolder(VTString("does-not-exist")));
    ASSERT_TRUE(VTGetCurrentFolder(current));
    EXPECT_EQ(S(current), dir.Path() + "/sub");
    // Only the folder part of the path is used, resolved from the current folder, so ..\sub2 from
    // sub lands in sub2.
    VTSetCurrentFolderFromPath(VTString("..\\sub2\\file.txt"));
    ASSERT_TRUE(VTGetCurrentFolder(current));
    EXPECT_EQ(S(current), dir.Path() + "/sub2");
    VTSetCurrentFolderFromPath(VTString("file.txt"));  // no folder: unchanged
    ASSERT_TRUE(VTGetCurrentFolder(current));
    EXPECT_EQ(S(current), dir.Path() + "/sub2");
}

TEST_F(FileTest, AccessTests) {
    ASSERT_TRUE(vorntest::WriteFile("here.txt", "x"));
    const struct {
        const char* path;
        int kind;
        bool access;
        bool can;
    } cases[] = {
        {"here.txt", 0, true, true},         {"here.txt", 2, true, true},   {"here.txt", 3, true, true},
        {"here.txt", 7, false, false},       {"missing.txt", 0, false, false}, {"missing.txt", 1, false, true},
        {"nodir/missing.txt", 1, false, false}, {"missing.txt", 3, false, false}, {"", 3, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VTFileAccess(VTString(c.path), c.kind), c.access) << c.path << " " << c.kind;
        EXPECT_EQ(VTCanAccess(VTString(c.path), c.kind), c.can) << c.path << " " << c.kind;
    }
}

TEST_F(FileTest, WildcardSearchAndDeletion) {
    for (const char* name : {"a1.txt", "a2.txt", "b.txt", "a[1].txt", "a*b.txt", "aXb.txt"})
        ASSERT_TRUE(vorntest::WriteFile(name, "x"));
    ASSERT_EQ(mkdir("a3.txt", 0755), 0);  // folders are not files

    // Collects names until FindFirstFile or FindNextFile returns an empty one. FindClose must then
    // null the handle.
    auto find = [](const char* pattern) {
        std::set<std::string> names;
        VTFindHandle handle = nullptr;
        for (VTString n = VTFindFirstFile(&handle, VTString(pattern)); !n.IsEmpty(); n = VTFindNextFile(&handle))
            names.insert(n.GetStr());
        VTFindClose(&handle);
        EXPECT_EQ(handle, nullptr);
        return names;
    };
    EXPECT_EQ(find("a?.txt"), (std::set<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(find((dir.Path() + "/a?.txt").c_str()), (std::set<std::string>{"a1.txt", "a2.txt"}));
    EXPECT_EQ(find(".\\a*b.txt"), (std::set<std::string>{"a*b.txt", "aXb.txt"}));
    EXPECT_EQ(find("a[1].txt"), (std::set<std::string>{"a[1].txt"}));  // '[' is no wildcard
    EXPECT_EQ(find("*.none"), std::set<std::string>{});

    // A failed first search resets any handle value to nullptr and returns an empty name.
    VTFindHandle handle = reinterpret_cast<VTFindHandle>(1);
    EXPECT_STREQ(VTFindFirstFile(&handle, VTString("nodir/*")).GetStr(), "");
    EXPECT_EQ(handle, nullptr);

    // A named file is deleted alone, even with wildcard characters in its name.
    EXPECT_TRUE(VTDeleteFile(VTString("a*b.txt")));
    EXPECT_FALSE(vorntest::FileExists("a*b.txt"));
    EXPECT_TRUE(vorntest::FileExists("aXb.txt"));
    EXPECT_FALSE(VTDeleteFile(VTString("a*b.txt")));

    // Only matching files go; the folder a3.txt and a[1].txt are left.
    VTDeleteFiles(VTString("./a?.txt"));
    EXPECT_FALSE(vorntest::FileExists("a1.txt"));
    EXPECT_FALSE(vorntest::FileExists("a2.txt"));
    EXPECT_TRUE(vorntest::FileExists("a3.txt"));
    EXPECT_TRUE(vorntest::FileExists("b.txt"));
    EXPECT_TRUE(vorntest::FileExists("a[1].txt"));
}

TEST_F(FileTest, ByteOrderHelpers) {
    const unsigned char bigOne[4] = {0, 0, 0, 1};
    const unsigned char littleOne[4] = {1, 0, 0, 0};
    ASSERT_TRUE(vorntest::WriteFile("big", std::string(reinterpret_cast<const char*>(bigOne), 4) + "rest"));
    ASSERT_TRUE(vorntest::WriteFile("little", std::string(reinterpret_cast<const char*>(littleOne), 4)));
    ASSERT_TRUE(vorntest::WriteFile("short", "ab"));
    FILE* big = fopen("big", "rb");
    FILE* little = fopen("little", "rb");
    FILE* shortFile = fopen("short", "rb");
    // The bytes 0,0,0,1 give true and 1,0,0,0 give false; the stream position is put back to 0. A
    // two-byte file and a null stream give false.
    EXPECT_TRUE(VTNeedsByteSwap(big, 0, 10));
    int64_t position = -1;
    EXPECT_TRUE(VTGetFilePos(big, position));
    EXPECT_EQ(position, 0);
    EXPECT_FALSE(VTNeedsByteSwap(little, 0, 10));
    EXPECT_FALSE(VTNeedsByteSwap(shortFile, 0, 10));
    EXPECT_FALSE(VTNeedsByteSwap(nullptr, 0, 10));
    fclose(big);
    fclose(little);
    fclose(shortFile);

    unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Reverses each of 2 groups of 4 bytes in place, so 1..8 becomes 4,3,2,1,8,7,6,5. One group of
    // 2 then swaps the first two bytes to 3,4.
    VTSwapBytes(bytes, 4, 2);
    EXPECT_EQ(std::string(bytes, bytes + 8), std::string("\4\3\2\1\10\7\6\5"));
    VTSwapBytes(bytes, 2, 1);
    EXPECT_EQ(bytes[0], 3);
    // Group sizes of 1 and 33 leave the bytes unchanged, so bytes[0] stays 3.
    VTSwapBytes(bytes, 1, 8);
    VTSwapBytes(bytes, 33, 1);
    EXPECT_EQ(bytes[0], 3);
}
