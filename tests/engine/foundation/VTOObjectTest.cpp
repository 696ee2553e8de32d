/*
 * Exercises the object base layer: class tags and live/dead markers on VTObject, reference
 * counting on VTRefCountClass, code-to-text lookup, location strings and their parsing, and the
 * error holder VTErrorBase. The holder tests cover its chains, keep-first and keep-newest modes,
 * deep copies, transfer from another holder, console logging and behaviour under injected
 * allocation failures. The ErrorTest fixture captures the console for each test. Its TearDown
 * turns logging back on, stops injected failures and consumes the out-of-memory flag, so a test
 * that changes any of these does not leak that state into the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "ConsoleCapture.h"
#include "VTOAPIInstanceOption.h"
#include "VTOAlloc.h"
#include "VTOObject.h"

namespace {

// Error-logging output goes to a captured console; the switch is restored.
class ErrorTest : public ::testing::Test {
protected:
    // Logging is switched on so the captured console receives error reports even if an earlier
    // test disabled them.
    void SetUp() override { VTSetErrorLogging(true); }
    void TearDown() override {
        VTSetErrorLogging(true);
        VTTestSetAllocFailures(0);
        // Passing true reads and clears the flag, as OutOfMemoryFlag shows.
        VTCheckOutOfMemory(true);
    }
    vorntest::ConsoleCapture console;
};

// Keep-first holder as most engine classes have it.
class Holder : public VTErrorBase {
public:
    // With true, a newer SetError replaces the held error. With the default, the first error stays
    // until it is cleared.
    explicit Holder(bool keepNewest = false) : VTErrorBase(keepNewest) {}
};

// Only the line varies, so expected texts can name the fixed file VTOTest and function
// Test::Run().
VTString Loc(int line) { return VTErrorLocation("VTOTest", "Test::Run()", line); }

// Copies the error without clearing the holder, then renders it. Depth -1 renders the whole chain,
// 0 only the top error, and 1 the top plus one inner error. withLocation appends function, file
// and line to each entry.
std::string Text(VTErrorBase& holder, bool withLocation, int depth) {
    VTError error;
    holder.GetError(error, false);
    return error.GetText(withLocation, depth).GetStr();
}

// Reports its destruction through the flag it points to, so tests can see when Release deletes it.
// Its tag is longer than the stored length.
class Tagged : public VTRefCountClass {
public:
    explicit Tagged(bool* destroyed) : m_destroyed(destroyed) { SetClassTag("VTDArireAPIInstance"); }
    ~Tagged() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

}  // namespace

TEST(VTObject, ClassTagsAndMarkers) {
    VTObject plain;
    // Default tags are the class name with a leading '*'.
    EXPECT_STREQ(plain.GetClassTag(), "*VTObject");
    EXPECT_EQ(plain.GetMarker(), 12345678);

    VTRefCountClass counted;
    EXPECT_STREQ(counted.GetClassTag(), "*VTRefCountClas");  // cut to 15 characters
    EXPECT_EQ(VTRefCountClass::GetRefCount(&counted), 0);
    EXPECT_FALSE(counted.GetUserData());
    counted.SetUserData(true);
    EXPECT_TRUE(counted.GetUserData());

    bool destroyed = false;
    Tagged tagged(&destroyed);
    EXPECT_STREQ(tagged.GetClassTag(), "VTDArireAPIInst");  // first 15 characters

    // The destructor leaves the dead marker in the object's storage.
    alignas(VTObject) unsigned char storage[sizeof(VTObject)];
    // Placement new on a local buffer allows the bytes to be inspected after the destructor
    // without touching freed heap memory. The scan tries every byte offset, so the test does not
    // depend on where the marker sits in the layout.
    VTObject* object = new (storage) VTObject;
    object->~VTObject();
    const int dead = 87654321;
    bool found = false;
    for (size_t i = 0; i + sizeof dead <= sizeof storage; ++i) found = found || std::memcmp(storage + i, &dead, sizeof dead) == 0;
    EXPECT_TRUE(found);
}

TEST(VTRefCountClass, CountsAndDeletesAtZero) {
    bool destroyed = false;
    Tagged* object = new Tagged(&destroyed);
    // AddRef returns the count before incrementing (0, then 1), and Release returns the count
    // after decrementing. The object is deleted when Release brings it to 0.
    EXPECT_EQ(VTRefCountClass::AddRef(object), 0);
    EXPECT_EQ(VTRefCountClass::AddRef(object), 1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(object), 2);
    EXPECT_EQ(VTRefCountClass::Release(object), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(VTRefCountClass::Release(object), 0);
    EXPECT_TRUE(destroyed);

    // A count already at 0 is deleted by the next release.
    destroyed = false;
    EXPECT_EQ(VTRefCountClass::Release(new Tagged(&destroyed)), 0);
    EXPECT_TRUE(destroyed);

    // A copy is a new object that nobody holds yet.
    VTRefCountClass original;
    VTRefCountClass::AddRef(&original);
    original.SetUserData(true);
    // User data is copied but the count is not, and assignment also leaves the target's count at
    // 0.
    VTRefCountClass copy(original);
    EXPECT_EQ(VTRefCountClass::GetRefCount(&copy), 0);
    EXPECT_TRUE(copy.GetUserData());
    copy = original;
    EXPECT_EQ(VTRefCountClass::GetRefCount(&copy), 0);

    // The static helpers accept null and return 0.
    EXPECT_EQ(VTRefCountClass::AddRef(nullptr), 0);
    EXPECT_EQ(VTRefCountClass::Release(nullptr), 0);
    EXPECT_EQ(VTRefCountClass::GetRefCount(nullptr), 0);
}

// Codes with no entry inside a numbered group, such as 1211, 1803 and 2003, give 'Unknown error',
// as do negative codes. Codes from 90000 on, such as 123456, give 'User defined error', while
// 89999 is still unknown.
TEST(VTErrorText, CodesGapsAndUserCodes) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "No error."},
        {1001, "General error"},
        {1002, "Allocation failed"},
        {1104, "File open error"},
        {1202, "The VTF file uses a newer version of the VTF format than this program supports"},
        {1211, "Unknown error"},
        {1214, "Illegal ID Specified."},
        {1257, "Missing data"},
        {1300, "Interface error"},
        {1506, "No element result found or specified"},
        {1803, "Unknown error"},
        {1808, "File not open"},
        {1907, "X server does not support the GLX extension"},
        {2002, "Method not implemented"},
        {2003, "Unknown error"},
        {89999, "Unknown error"},
        {90000, "User defined error"},
        {123456, "User defined error"},
        {-1, "Unknown error"},
    };
    for (const auto& c : cases) EXPECT_STREQ(VTErrorText(c.code), c.text) << c.code;
}

// Only text starting with '%' is split at newlines into file, function and line. Otherwise the
// whole text becomes the file, and function and line fall back to UNKNOWN and -1. Blank text
// yields UNKNOWN for the file as well. An empty line part gives 0, and reading the line skips
// leading blanks and stops at the first non-digit, so '  -7 trailing' gives -7.
TEST(VTError, ParseLocation) {
    const struct {
        const char* location;
        const char* file;
        const char* function;
        int line;
    } cases[] = {
        {"%f\nfn\n42", "f", "fn", 42},
        {"%VTOFile\nVTFile::Open\n225", "VTOFile", "VTFile::Open", 225},
        {"text", "text", "UNKNOWN", -1},
        {"f\nfn\n42", "f\nfn\n42", "UNKNOWN", -1},
        {"", "UNKNOWN", "UNKNOWN", -1},
        {" \t\r\n", "UNKNOWN", "UNKNOWN", -1},
        {"%f\nfn\n", "f", "fn", 0},
        {"%f\nfn\n  -7 trailing", "f", "fn", -7},
    };
    for (const auto& c : cases) {
        VTError error;
        error.ParseLocation(VTString(c.location));
        EXPECT_STREQ(error.GetFile().GetStr(), c.file) << c.location;
        EXPECT_STREQ(error.GetFunction().GetStr(), c.function) << c.location;
        EXPECT_EQ(error.GetLine(), c.line) << c.location;
    }
    // VTErrorLocation produces exactly the format ParseLocation splits.
    EXPECT_STREQ(VTErrorLocation("VTOArray", "VTOArray::SetSize()", 1282).GetStr(), "%VTOArray\nVTOArray::SetSize()\n1282");
}

TEST_F(ErrorTest, ChainedTextAndDepth) {
    Holder holder;
    // Messages are printf-formatted, so 'm%d' with 1 becomes 'm1'. Both calls return false.
    EXPECT_FALSE(holder.SetError(Loc(10), 1105, "m%d", 1));
    EXPECT_FALSE(holder.SetErrorChained(Loc(20), 1200, "m2"));
    EXPECT_EQ(holder.GetErrorCode(), 1200);
    // The chained error renders on top, and each inner error follows after a line of twelve
    // dashes.
    EXPECT_EQ(Text(holder, false, -1), "VTF error\nm2\n------------\nFile read error\nm1");
    EXPECT_EQ(Text(holder, false, 0), "VTF error\nm2");
    EXPECT_EQ(Text(holder, true, 1),
              "VTF error\nm2\n  -Function name: Test::Run()\n  -File name: VTOTest\n  -Line number: 20"
              "\n------------\n"
              "File read error\nm1\n  -Function name: Test::Run()\n  -File name: VTOTest\n  -Line number: 10");

    // Empty and blank messages add no line; a percent sign stays as it is.
    Holder blank;
    blank.SetErrorText(VTString(""), 1001, VTString(" \t "));
    EXPECT_EQ(Text(blank, false, -1), "General error");
    // SetErrorText takes a ready VTString and does no formatting, which is why '%s' survives
    // below.
    Holder percent;
    percent.SetErrorText(Loc(1), 1001, VTString("100% done %s"));
    EXPECT_EQ(Text(percent, false, -1), "General error\n100% done %s");
}

// With 150 chained errors, the rendering is capped at the top plus 99 inner errors. That gives 99
// separators, e149 on top, e50 as the deepest shown and e49 cut off. Depth 3 shows only e149 down
// to e146. Logging is off so that 150 reports do not fill the captured console.
TEST_F(ErrorTest, LongChainShowsTopAndNinetyNineInner) {
    VTSetErrorLogging(false);
    Holder holder;
    for (int i = 0; i < 150; ++i) holder.SetErrorChained(Loc(i), 1001, "e%d", i);
    std::string text = Text(holder, false, -1);
    size_t separators = 0;
    for (size_t pos = text.find("------------"); pos != std::string::npos; pos = text.find("------------", pos + 1))
        ++separators;
    EXPECT_EQ(separators, 99u);
    EXPECT_EQ(text.rfind("General error\ne149\n", 0), 0u);  // the newest on top
    EXPECT_NE(text.find("\ne50"), std::string::npos);       // the 99th inner
    EXPECT_EQ(text.find("\ne49"), std::string::npos);
    EXPECT_EQ(Text(holder, false, 3).find("\ne145"), std::string::npos);
}

TEST_F(ErrorTest, KeepFirstAndKeepNewest) {
    Holder first;
    first.SetError(Loc(1), 1104, "open");
    // While an error is held in keep-first mode, this call is ignored. After ClearError, the next
    // one is recorded.
    first.SetError(Loc(2), 1101, "missing");
    EXPECT_EQ(first.GetErrorCode(), 1104);
    first.ClearError();
    EXPECT_FALSE(first.HasError());
    first.SetError(Loc(3), 1101, "missing");
    EXPECT_EQ(first.GetErrorCode(), 1101);

    Holder newest(true);
    newest.SetError(Loc(1), 1104, "a");
    newest.SetError(Loc(2), 1105, "b");
    EXPECT_EQ(newest.GetErrorCode(), 1105);
    // Keep-newest replaces without chaining, so only 'b' renders.
    EXPECT_EQ(Text(newest, false, -1), "File read error\nb");

    // Chaining records in both modes.
    first.SetErrorChained(Loc(4), 1200, "top");
    EXPECT_EQ(first.GetErrorCode(), 1200);
}

TEST_F(ErrorTest, GetErrorCopiesAndClears) {
    Holder holder;
    VTError out;
    // Even when nothing is held, the output is filled with a reset record: code 0 and line -1.
    EXPECT_FALSE(holder.GetError(out, false));
    EXPECT_EQ(out.GetCode(), 0);
    EXPECT_EQ(out.GetLine(), -1);

    holder.SetError(Loc(5), 1105, "inner");
    holder.SetErrorChained(Loc(6), 1200, "outer");
    // Passing true clears the holder after copying. The chain comes along as GetInnerError links
    // ending in null.
    EXPECT_TRUE(holder.GetError(out, true));
    EXPECT_FALSE(holder.HasError());
    EXPECT_EQ(out.GetCode(), 1200);
    EXPECT_EQ(out.GetLine(), 6);
    ASSERT_NE(out.GetInnerError(), nullptr);
    EXPECT_EQ(out.GetInnerError()->GetCode(), 1105);
    EXPECT_EQ(out.GetInnerError()->GetInnerError(), nullptr);

    // Cleared holder: a copy of its reset record, no error.
    EXPECT_FALSE(holder.GetError(out, false));
    EXPECT_EQ(out.GetCode(), 0);
    EXPECT_EQ(out.GetInnerError(), nullptr);

    holder.SetError(Loc(7), 1006, "x");
    // GetErrorCode(true) returns the code and clears it, so the following plain call sees 0.
    EXPECT_EQ(holder.GetErrorCode(true), 1006);
    EXPECT_EQ(holder.GetErrorCode(), 0);

    // Copies of errors and holders are deep.
    holder.SetError(Loc(8), 1105, "low");
    holder.SetErrorChained(Loc(9), 1200, "high");
    // Copy construction and assignment duplicate the whole chain, so clearing the source
    // afterwards leaves the copy intact. Assigning from a holder without an error empties the
    // target.
    Holder copied(holder);
    VTError errorCopy(out);
    holder.ClearError();
    EXPECT_EQ(Text(copied, false, -1), "VTF error\nhigh\n------------\nFile read error\nlow");
    Holder assigned;
    assigned = copied;
    copied.ClearError();
    EXPECT_EQ(assigned.GetErrorCode(), 1200);
    assigned = holder;
    EXPECT_FALSE(assigned.HasError());
    EXPECT_EQ(errorCopy.GetCode(), out.GetCode());

    // Reset and IsError accept null.
    VTError::Reset(nullptr);
    EXPECT_FALSE(VTError::IsError(nullptr));
    EXPECT_TRUE(VTError::IsError(&out) == (out.GetCode() != 0));
}

TEST_F(ErrorTest, KeepCodeAndAllocError) {
    Holder none;
    // SetErrorKeepCode reuses the held error's code for a new top entry and chains the old one
    // below. With nothing held it falls back to 1001, 'General error'.
    none.SetErrorKeepCode(Loc(1), "context");
    EXPECT_EQ(Text(none, false, -1), "General error\ncontext");

    Holder held;
    held.SetError(Loc(1), 1105, "read");
    held.SetErrorKeepCode(Loc(2), "while loading %s", "a.vtf");
    EXPECT_EQ(Text(held, false, -1), "File read error\nwhile loading a.vtf\n------------\nFile read error\nread");

    Holder alloc;
    // SetAllocError records code 1002 with no message line.
    alloc.SetAllocError(Loc(3));
    EXPECT_EQ(Text(alloc, false, -1), "Allocation failed");
}

TEST_F(ErrorTest, SetErrorFromMovesTheOtherError) {
    Holder source;
    source.SetError(Loc(1), 1105, "read failed");
    source.SetErrorChained(Loc(2), 1200, "bad block");
    Holder target;
    // SetErrorFrom moves the other holder's whole chain under a new top error with the given code,
    // leaving the source cleared. SetErrorFromCode uses the source's code for the new entry
    // instead.
    EXPECT_FALSE(target.SetErrorFrom(Loc(3), source, 1300, "reader %d", 7));
    EXPECT_EQ(Text(target, false, -1),
              "Interface error\nreader 7\n------------\nVTF error\nbad block\n------------\nFile read error\nread failed");
    EXPECT_FALSE(source.HasError());

    // The other's code passes on.
    Holder source2, target2;
    source2.SetError(Loc(1), 1104, "open");
    target2.SetErrorFromCode(Loc(2), source2, "outer");
    EXPECT_EQ(target2.GetErrorCode(), 1104);
    EXPECT_EQ(Text(target2, false, -1), "File open error\nouter\n------------\nFile open error\nopen");

    // A holder without error gives no code: the interface error stands in
    // instead of "No error.".
    Holder empty, target3;
    target3.SetErrorFromCode(Loc(2), empty, "nothing below");
    EXPECT_EQ(Text(target3, false, -1), "Interface error\nnothing below");

    // A kept older error does not take an unrelated newer one under it.
    Holder kept, other;
    kept.SetError(Loc(1), 1104, "first");
    other.SetError(Loc(2), 1105, "unrelated");
    // The target ignores the call because it keeps its first error, yet the other holder is still
    // emptied.
    kept.SetErrorFrom(Loc(3), other, 1200, "second");
    EXPECT_EQ(Text(kept, false, -1), "File open error\nfirst");
    EXPECT_FALSE(other.HasError());

    // Taking one's own error chains it instead of losing it.
    Holder self;
    self.SetError(Loc(1), 1105, "low");
    // Passing the holder itself behaves like SetErrorChained.
    self.SetErrorFrom(Loc(2), self, 1200, "high");
    EXPECT_EQ(Text(self, false, -1), "VTF error\nhigh\n------------\nFile read error\nlow");
}

TEST_F(ErrorTest, LoggedBlocksAndLoggingSwitch) {
    Holder holder;
    // A logged block is a newline, 79 dashes, a header, the full text with location and three
    // newlines. Only the format string is interpreted, so the '%' inside the substituted name
    // stays literal.
    holder.SetError(Loc(42), 1104, "Error opening file %s", "a%b.txt");
    const std::string text =
        "File open error\nError opening file a%b.txt\n  -Function name: Test::Run()\n  -File name: VTOTest\n  -Line number: 42";
    EXPECT_EQ(console.Text(), "\n" + std::string(79, '-') + "\n!!!ERROR  message : \n" + text + "\n\n\n");

    // Chaining logs the new error alone.
    console.Clear();
    // An empty location logs as UNKNOWN with line -1.
    holder.SetErrorChained(VTString(""), 1200, "top");
    EXPECT_EQ(console.Text(), "\n" + std::string(79, '-') +
                                  "\n!!!ERROR  message : \nVTF error\ntop\n  -Function name: UNKNOWN\n  -File name: "
                                  "UNKNOWN\n  -Line number: -1\n\n\n");

    console.Clear();
    // VTAllocError logs under its own header with a Function/File/Line layout and returns false.
    EXPECT_FALSE(VTAllocError("VTOArray::SetSize()", "VTOTemplateArray", 649));
    EXPECT_EQ(console.Text(), "\n" + std::string(79, '-') +
                                  "\n!!!ALLOC ERROR  message : \nMemory allocation error.\n  Function:   "
                                  "VTOArray::SetSize()\n  File:       VTOTemplateArray\n  Line:       649\n\n\n");

    // With logging off, no report reaches the console. Errors are still recorded, and VTAllocError
    // still raises the out-of-memory flag.
    VTSetErrorLogging(false);
    EXPECT_FALSE(VTGetErrorLogging());
    console.Clear();
    Holder quiet;
    quiet.SetError(Loc(1), 1001, "silent");
    quiet.SetErrorChained(Loc(2), 1001, "silent");
    VTAllocError("f", "VTOTemplateArray", 699);
    EXPECT_EQ(console.Text(), "");
    EXPECT_TRUE(quiet.HasError());
    EXPECT_TRUE(VTCheckOutOfMemory(true));  // the flag is set even without logging

    // VTDebugError prints even though logging is off, and it returns false.
    EXPECT_FALSE(VTDebugError("VTView::Draw()", "VTOView", 7, "Index %d is out of range", 3));
    EXPECT_EQ(console.Text(), "\n" + std::string(79, '-') +
                                  "\n!!!DEBUG ERROR  message : \nIndex 3 is out of range\n  Function:   "
                                  "VTView::Draw()\n  File:       VTOView\n  Line:       7\n\n\n");
}

TEST_F(ErrorTest, OutOfMemoryFlag) {
    VTSetErrorLogging(false);
    EXPECT_TRUE(VTDArireAPIInstanceIsGlobal());
    // VTCheckOutOfMemory(true) reports the flag raised by VTAllocError once and clears it.
    EXPECT_FALSE(VTCheckOutOfMemory(false));
    VTAllocError("f", "file", 1);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_FALSE(VTCheckOutOfMemory(true));

    // A flag set through VTSetAllocFailed stays visible to checks with false until it is set back
    // to false.
    VTSetAllocFailed(true);
    EXPECT_TRUE(VTCheckOutOfMemory(false));
    EXPECT_TRUE(VTCheckOutOfMemory(false));
    VTSetAllocFailed(false);
    EXPECT_FALSE(VTCheckOutOfMemory(false));
}

TEST_F(ErrorTest, AllocationFailuresLoseTheErrorQuietly) {
    VTSetErrorLogging(false);
    Holder holder;
    VTTestSetAllocFailures(1000);
    // While injected failures last, SetError cannot store anything: it returns false and leaves
    // the holder empty. The next call after the failures stop records normally.
    EXPECT_FALSE(holder.SetError(Loc(1), 1104, "lost"));
    VTTestSetAllocFailures(0);
    EXPECT_FALSE(holder.HasError());
    holder.SetError(Loc(2), 1104, "kept");  // a later call tries again
    EXPECT_EQ(holder.GetErrorCode(), 1104);

    // Chaining that cannot allocate leaves the held error as it was.
    VTTestSetAllocFailures(1000);
    EXPECT_FALSE(holder.SetErrorChained(Loc(3), 1200, "dropped"));
    VTTestSetAllocFailures(0);
    EXPECT_EQ(Text(holder, false, -1), "File open error\nkept");
}

// A zero-size request returns null. A nonzero one gives writable memory that is released with
// VTFree.
TEST(VTMalloc, ZeroGivesNull) {
    EXPECT_EQ(VTMalloc(0), nullptr);
    void* block = VTMalloc(16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0, 16);
    VTFree(block);
}
