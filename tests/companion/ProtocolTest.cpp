// The data protocol: prepare, size and fetch; the failures of each step give a
// negative status with a message, and caller buffers are written only within
// their counts.
#include <algorithm>
#include <climits>

#include "CompanionFixture.h"
#include "TestSupport.h"

namespace companiontest {
namespace {

// The six reals served as code 202. Code 1002 serves only the first two of them. The values differ
// from each other, so a fetched element that came from the wrong index fails its comparison.
const double kDisplacements[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
// Served as the type 3 text of code 147. The registered count is sizeof minus one, so the
// terminating zero is not part of the data: 25 characters, the number the short-buffer row's
// message names.
const char kHeading[] = "Heading of the test model";

// Each test starts from the same four served codes, registered through the test hooks before the
// test body runs.
class ProtocolTest : public CompanionTest {
protected:
    void SetUp() override {
        CompanionTest::SetUp();
        // Code 202, type 2, six reals and no characters. The trailing 0 is the presentation
        // format, read back later through VornWhatPresentationFormat.
        ASSERT_EQ(0, VornTestSetData(202, 2, kDisplacements, 6, nullptr, 0, 0));
        ASSERT_EQ(0, VornTestSetData(147, 3, nullptr, 0, kHeading, sizeof kHeading - 1, 0));
        const double ranges[4] = {-1.0, 1.0, -2.0, 2.0};
        // Code 2, type 23, carries both parts: four plot ranges and the three characters "X\nY".
        // VornSizeData therefore reports 4 + 3 = 7 for it, and the two counts come from
        // VornSizeDataFloat and VornSizeDataChar.
        ASSERT_EQ(0, VornTestSetData(2, 23, ranges, 4, "X\nY", 3, 0));
        // Code 1002 serves only two of the six reals, so a fetch of six fails with -22. Its last
        // argument, 2, is the presentation format that the first test reads back.
        ASSERT_EQ(0, VornTestSetData(1002, 2, kDisplacements, 2, nullptr, 0, 2));
    }
};

TEST_F(ProtocolTest, PreparedDataIsSizedAndFetchedByType) {
    WorkArea area;
    OpenAndInitiate(area);

    // Step 2 of code 202. VornSizeData and the fetches below name the same code, because they only
    // answer for the code that was last prepared on this area.
    ASSERT_EQ(0, Execute(area, 202, 2));
    int code = 202, type = 0, count = 0, status = 99;
    // Status starts at 99, so a call that never wrote it cannot pass as 0.
    VornSizeData(area.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2, type);
    EXPECT_EQ(6, count);
    int reals = -1, chars = -1;
    // For a pure type 2 code the split counts are 6 reals and 0 characters, which matches the
    // total of 6 from VornSizeData.
    VornSizeDataFloat(area.iwa(), &reals, &status);
    VornSizeDataChar(area.iwa(), &chars, &status);
    EXPECT_EQ(6, reals);
    EXPECT_EQ(0, chars);
    // The buffer is exactly six elements long; Intact afterwards checks that the fetch stayed
    // within that count.
    Guarded<double> values(6);
    VornGetFloat(area.iwa(), area.rwa(), &code, &count, values.data(), &status);
    EXPECT_EQ(0, status);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(kDisplacements[k], values[size_t(k)]);
    EXPECT_TRUE(values.Intact());

    // Type 3: the text, not terminated within its count.
    ASSERT_EQ(0, Execute(area, 147));
    code = 147;
    VornSizeData(area.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(3, type);
    EXPECT_EQ(int(sizeof kHeading - 1), count);
    // Sized to the count with no room for a terminator. The fetch is given count as its buffer
    // length, so a terminator written past the text would be caught by Intact.
    Guarded<char> text{static_cast<size_t>(count)};
    VornGetChar(area.iwa(), &code, &count, text.data(), count, &status);
    EXPECT_EQ(0, status);
    // The text is compared over count bytes only, because nothing guarantees a terminating zero
    // inside a buffer this size.
    EXPECT_EQ(std::string(kHeading), std::string(text.data(), size_t(count)));
    EXPECT_TRUE(text.Intact());

    // Type 23: reals and characters counted apart; the plot ranges' real
    // count comes from VornSizeDataFloat.
    ASSERT_EQ(0, Execute(area, 2));
    code = 2;
    VornSizeData(area.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(23, type);
    // 7 is the sum of the 4 reals and the 3 characters of this type 23 code.
    EXPECT_EQ(7, count);
    VornSizeDataFloat(area.iwa(), &reals, &status);
    VornSizeDataChar(area.iwa(), &chars, &status);
    EXPECT_EQ(4, reals);
    EXPECT_EQ(3, chars);
    Guarded<double> ranges(4);
    Guarded<char> titles(4);
    // The real count passed is reals (4), not count (7): for type 23 the total mixes both kinds,
    // and 7 reals would exceed what is prepared.
    VornGetFloat(area.iwa(), area.rwa(), &code, &reals, ranges.data(), &status);
    EXPECT_EQ(0, status);
    // Four characters of room for a three-character text.
    VornGetChar(area.iwa(), &code, &chars, titles.data(), 4, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2.0, ranges[3]);
    // The expected string holds four bytes, the fourth being zero, so this checks that a
    // terminator is written when the buffer has room past the text.
    EXPECT_EQ(std::string("X\nY", 4), std::string(titles.data(), 4));  // terminated inside the longer buffer
    EXPECT_TRUE(ranges.Intact() && titles.Intact());

    int format = -1;
    code = 1002;
    // Code 1002 reports the format 2 it was registered with.
    VornWhatPresentationFormat(area.iwa(), &code, &format, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2, format);
    // Code 999 was never registered, yet the call succeeds with format 0, so an unknown code is
    // not an error for this query.
    code = 999;
    VornWhatPresentationFormat(area.iwa(), &code, &format, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(0, format);
}

// Every row: a call that must fail with its status and a message, leaving
// the caller's buffer untouched.
TEST_F(ProtocolTest, ProtocolFaultsGiveNegativeStatusAndMessage) {
    // One failing call per row: its expected status, a fragment of the expected message, and where
    // that message is stored.
    struct Row {
        const char* what;
        // The runner gets both areas and both buffers so each row can choose which ones to use. It
        // returns the status its last call produced.
        int (*run)(WorkArea& area, WorkArea& other, Guarded<double>& reals, Guarded<char>& chars);
        int status;
        const char* message;
        int where = 0;  // the message is kept on: 0 the area, 1 the other area, 2 globally
    };
    const Row rows[] = {
        {"fetch before execute",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             // Nothing has been executed on this area yet, so the fetch must fail with -20 even
             // though count and buffer are valid.
             int code = 202, count = 6, status = 99;
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -20, "No data prepared for code 202"},
        {"fetch of another code",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             // Execute's result is ignored here; the row only needs code 202 to be the prepared
             // one.
             Execute(a, 202);
             int code = 147, count = 6, status = 99;
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -21, "Data of code 147 asked; code 202 is prepared"},
        {"size of another code",
         [](WorkArea& a, WorkArea&, Guarded<double>&, Guarded<char>&) {
             Execute(a, 202);
             int code = 2, type = 0, count = 0, status = 99;
             VornSizeData(a.iwa(), &code, &type, &count, &status);
             return status;
         },
         -21, "code 202 is prepared"},
        {"count above the prepared one",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             // Code 1002 prepared two reals, and six are asked: 6 > 2 gives -22.
             Execute(a, 1002);
             int code = 1002, count = 6, status = 99;
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -22, "Fetch of 6 reals of code 1002; 2 are prepared"},
        {"short buffer",
         [](WorkArea& a, WorkArea&, Guarded<double>&, Guarded<char>& c) {
             Execute(a, 147);
             int code = 147, count = int(sizeof kHeading - 1), status = 99;
             // The buffer length passed is 24 for the 25-character text, so the fetch must refuse
             // with -23 rather than copy a cut text.
             VornGetChar(a.iwa(), &code, &count, c.data(), count - 1, &status);
             return status;
         },
         -23, "Buffer of 24 characters for a text of 25"},
        {"characters fetched as reals",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             Execute(a, 147);
             int code = 147, count = int(sizeof kHeading - 1), status = 99;
             // Code 147 is type 3, so fetching it as reals fails with -24 and no real is written.
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -24, "prepared characters only"},
        {"zeroed work area",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             Execute(a, 202);
             // Zeroing the first 16 words wipes the header, so the area is no longer recognised as
             // holding this library's state (-2).
             std::fill(a.words.begin(), a.words.begin() + 16, 0);
             int code = 202, count = 6, status = 99;
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -2, "holds no state of this library"},
        {"another open's work area",
         [](WorkArea& a, WorkArea& other, Guarded<double>& r, Guarded<char>&) {
             Execute(a, 202);
             int code = 202, count = 6, status = 99;
             // The data was prepared through a, but the fetch goes through other. Other holds its
             // own open with nothing prepared, so the failure and its message land on other (where
             // = 1).
             VornGetFloat(other.iwa(), other.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -20, "No data prepared for code 202", 1},
        {"foreign header",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             Execute(a, 202);
             // Altering word 3 of the header makes it fail the library's check that it wrote this
             // header, which gives -4 rather than -2.
             a.words[3] ^= 0x5A5A;
             int code = 202, count = 6, status = 99;
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -4, "not written by this library"},
        {"null values",
         [](WorkArea& a, WorkArea&, Guarded<double>&, Guarded<char>&) {
             Execute(a, 202);
             int code = 202, count = 6, status = 99;
             // The work area and code are valid, and only the destination is null.
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, nullptr, &status);
             return status;
         },
         -1, "null argument"},
        {"null work area",
         [](WorkArea&, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             int code = 202, count = 6, status = 99;
             // With no work area there is nowhere to keep the message, so it is kept globally and
             // read back with a null area (where = 2).
             VornGetFloat(nullptr, nullptr, &code, &count, r.data(), &status);
             return status;
         },
         -1, "The work area is a null pointer", 2},
        {"unknown code",
         [](WorkArea& a, WorkArea&, Guarded<double>&, Guarded<char>&) { return Execute(a, 777); }, -30,
         "Code 777 is not served"},
        {"unknown step",
         [](WorkArea& a, WorkArea&, Guarded<double>&, Guarded<char>&) { return Execute(a, 202, 3); }, -31,
         "Step 3 of code 202; the file has steps 1 to 2"},
        {"negative parameter count",
         [](WorkArea& a, WorkArea&, Guarded<double>&, Guarded<char>&) {
             // A negative integer-parameter count is refused with -32 before the null parameter
             // arrays are looked at.
             int code = 202, step = 1, ints = -1, reals = 0, status = 99;
             VornExecute(a.iwa(), a.rwa(), &code, &step, nullptr, &ints, nullptr, &reals, &status);
             return status;
         },
         -32, "-1 integer and 0 real parameters"},
        {"failed execute leaves nothing to fetch",
         [](WorkArea& a, WorkArea&, Guarded<double>& r, Guarded<char>&) {
             Execute(a, 202);
             // A failed execute drops the earlier prepared data, so the following fetch of 202
             // finds nothing (-20).
             Execute(a, 777);
             int code = 202, count = 6, status = 99;
             VornGetFloat(a.iwa(), a.rwa(), &code, &count, r.data(), &status);
             return status;
         },
         -20, "No data prepared"},
    };
    // Each row runs against freshly reset hooks and two newly opened areas, so no state or message
    // from an earlier row can satisfy a later one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The reset clears the registered codes; SetUp registers the fixture's four codes again
        // before the areas are opened.
        VornTestReset();
        SetUp();
        WorkArea area, other;
        OpenAndInitiate(area);
        OpenAndInitiate(other);
        Guarded<double> reals(6);
        Guarded<char> chars(32);
        const int status = row.run(area, other, reals, chars);
        EXPECT_EQ(row.status, status);
        int flag = 99;
        // Selects where the row's message is stored: 0 the first area, 1 the other area, 2
        // globally through a null area.
        int* where = row.where == 0 ? area.iwa() : row.where == 1 ? other.iwa() : nullptr;
        const std::string message = MessageOf(where, status, &flag);
        EXPECT_NE(std::string::npos, message.find(row.message)) << message;
        // Flag 0 means the message was copied whole; the other test shows 1 for a cut copy, -1 for
        // no message and -2 for a null buffer.
        EXPECT_EQ(0, flag);
        // Untouched is stricter than Intact: no element of either buffer was written, even inside
        // its count.
        EXPECT_TRUE(reals.Untouched());
        EXPECT_TRUE(chars.Untouched());
    }
}

TEST_F(ProtocolTest, ErrorMessageCopiesAtMostTheGivenLength) {
    WorkArea area;
    OpenAndInitiate(area);
    const int status = Execute(area, 777);
    ASSERT_EQ(-30, status);
    int length = 0;
    // The length is that of the message without a terminator: 22 for "Code 777 is not served".
    VornSizeMessage(area.iwa(), &length, &status);
    ASSERT_EQ(int(std::string("Code 777 is not served").size()), length);

    Guarded<char> shortBuffer(4);
    int flag = 99;
    // A 4-byte buffer for a 22-character message: the copy stops at 4, flag 1 reports the cut, and
    // no terminator goes past the buffer.
    VornErrorMessage(area.iwa(), shortBuffer.data(), 4, &flag, &status);
    EXPECT_EQ(1, flag);  // cut to the buffer
    EXPECT_EQ("Code", std::string(shortBuffer.data(), 4));
    EXPECT_TRUE(shortBuffer.Intact());

    // Another status than the last failure's gets the table text; a status
    // without a text has no message.
    const int other = -31;
    // A status other than the last failure's gets the generic table text, so the length is that of
    // "Unknown step" rather than of a stored message.
    VornSizeMessage(area.iwa(), &length, &other);
    EXPECT_EQ(int(std::string("Unknown step").size()), length);
    const int none = -9999;
    // A status with no table text reports length 0.
    VornSizeMessage(area.iwa(), &length, &none);
    EXPECT_EQ(0, length);
    Guarded<char> untouched(8);
    // Flag -1 says there was nothing to copy, and the buffer is not written at all.
    VornErrorMessage(area.iwa(), untouched.data(), 8, &flag, &none);
    EXPECT_EQ(-1, flag);
    EXPECT_TRUE(untouched.Untouched());
    // A null buffer gives flag -2 instead of a write.
    VornErrorMessage(area.iwa(), nullptr, 8, &flag, &status);
    EXPECT_EQ(-2, flag);
}

TEST_F(ProtocolTest, CopiedAndResizedWorkAreaKeepsItsState) {
    // One unit. The copy below moves this block into a three-unit one.
    WorkArea small(1);
    OpenAndInitiate(small);
    ASSERT_EQ(0, Execute(small, 202, 2));

    // As the application grows its work area: a new block, the old words
    // copied, the rest left as it was.
    WorkArea large(3);
    // The words past the old block keep nonzero contents, as a reallocated block would, so the
    // state must be found from the copied words alone.
    std::fill(large.words.begin(), large.words.end(), 0x7777);
    std::copy(small.words.begin(), small.words.end(), large.words.begin());
    // The old block is zeroed, so any state still read from the old place would show up as a
    // failed fetch.
    small.words.assign(small.words.size(), 0);
    int units = 3, status = 99;
    // VornResizeIwa tells the library the state now lives here with three units. It must be called
    // at the new address before the next fetch.
    VornResizeIwa(large.iwa(), &units, &status);
    ASSERT_EQ(0, status);

    int code = 202, count = 6;
    Guarded<double> values(6);
    VornGetFloat(large.iwa(), large.rwa(), &code, &count, values.data(), &status);
    EXPECT_EQ(0, status);
    // The last of the six prepared values survives the move, so the prepared data stayed with the
    // state.
    EXPECT_EQ(6.0, values[5]);

    // A size of zero units is refused with -5, and the message names the count.
    units = 0;
    VornResizeIwa(large.iwa(), &units, &status);
    EXPECT_EQ(-5, status);
    EXPECT_NE(std::string::npos, MessageOf(large.iwa(), status).find("0 units"));
}

TEST_F(ProtocolTest, TwoWorkAreasHoldIndependentOpens) {
    WorkArea first, second;
    OpenAndInitiate(first);
    VornTestModelShape other = SmallShape();
    // Only the node count differs from the shape the first area opens with, so each area's first
    // model count shows which open it answers for (4 and 9).
    other.nodeCount = 9;
    OpenAndInitiate(second, other);
    ASSERT_EQ(0, Execute(first, 202));
    ASSERT_EQ(0, Execute(second, 147));

    // VornSizeModel writes 18 counts plus a status. Only the first count is checked here.
    int counts[18] = {0}, status = 99;
    VornSizeModel(first.iwa(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                  &counts[7], &counts[8], &counts[9], &counts[10], &counts[11], &counts[12], &counts[13],
                  &counts[14], &counts[15], &counts[16], &counts[17], &status);
    EXPECT_EQ(4, counts[0]);
    VornSizeModel(second.iwa(), &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5], &counts[6],
                  &counts[7], &counts[8], &counts[9], &counts[10], &counts[11], &counts[12], &counts[13],
                  &counts[14], &counts[15], &counts[16], &counts[17], &status);
    EXPECT_EQ(9, counts[0]);

    int code = 202, type = 0, count = 0;
    VornSizeData(first.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(2, type);
    code = 147;
    VornSizeData(second.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ(3, type);

    // Each area keeps its own last message.
    EXPECT_EQ(-30, Execute(first, 555));
    EXPECT_EQ(-31, Execute(second, 202, 9));
    EXPECT_NE(std::string::npos, MessageOf(first.iwa(), -30).find("Code 555"));
    EXPECT_NE(std::string::npos, MessageOf(second.iwa(), -31).find("Step 9"));
}

TEST_F(ProtocolTest, NewOpenReplacesTheStateAndLiveStatesAreBounded) {
    WorkArea area;
    OpenAndInitiate(area);
    ASSERT_EQ(0, Execute(area, 202));
    // Opening over an area that already holds a state replaces it, so the live count stays 1
    // instead of reaching 2.
    ASSERT_EQ(0, OpenSynthetic(area));
    EXPECT_EQ(1, VornTestLiveStates());
    int code = 202, type = 0, count = 0, status = 99;
    VornSizeData(area.iwa(), &code, &type, &count, &status);
    EXPECT_EQ(-20, status);  // the new open has nothing prepared

    // The application frees work areas without telling: the oldest of more
    // than eight is released.
    std::vector<WorkArea> areas(8);
    for (WorkArea& a : areas)
        ASSERT_EQ(0, OpenSynthetic(a));
    EXPECT_EQ(8, VornTestLiveStates());
    // The released state is reported as -3 with a message saying it was released, not as a missing
    // header.
    VornInitiate(area.iwa(), area.rwa(), &status);
    EXPECT_EQ(-3, status);
    EXPECT_NE(std::string::npos, MessageOf(area.iwa(), status).find("was released"));
    // The first of the eight newer areas is still live, so exactly one state was dropped.
    VornInitiate(areas[0].iwa(), areas[0].rwa(), &status);
    EXPECT_EQ(0, status);
}

// A work area freed and handed out again to the next open holds no header
// (fresh memory), and a heap may hand it out a few words off: an open of an
// area that overlaps a state's releases that state, so the library does not
// keep closed documents' models. A state whose area moved, and was found at
// its new place, is kept.
TEST_F(ProtocolTest, AnOpenOverAFreedAreaReleasesItsState) {
    // Two units of words, enough to open one-unit areas at word offsets 0, 8 and 999000.
    WorkArea memory(2);  // room for areas of one unit at a few offsets
    const std::string path = "model.raf";
    auto openAt = [&](size_t offset) {
        // The whole block is zeroed before each open, so no header survives and the library can
        // only recognise an earlier state by its address range.
        std::fill(memory.words.begin(), memory.words.end(), 0);  // freed and handed out again
        int units = 1, needed = 0, status = 99;
        VornOpenRaf(memory.iwa() + offset, memory.rwa(), &units, path.data(), static_cast<int>(path.size()),
                    &needed, &status);
        return status;
    };
    VornTestModelShape shape = SmallShape();
    VornTestSetModel(&shape);
    ASSERT_EQ(0, openAt(8));
    // A second open at the same offset replaces the state there.
    ASSERT_EQ(0, openAt(8));
    EXPECT_EQ(1, VornTestLiveStates());
    // One unit spans 1,000,000 words, so the area at offset 8 covers words 8 to 1,000,007. An open
    // at 0 overlaps it, so the old state is released and the count stays 1.
    ASSERT_EQ(0, openAt(0));  // the same memory, a few words before
    EXPECT_EQ(1, VornTestLiveStates());
    // The state at 0 covers words 0 to 999,999. An open at 999,000 overlaps its last 1,000 words,
    // so it is released too.
    ASSERT_EQ(0, openAt(999000));  // overlaps the end of the last
    EXPECT_EQ(1, VornTestLiveStates());

    // Moved: the header copied to a new block, the library told there.
    WorkArea area;
    ASSERT_EQ(0, OpenSynthetic(area));
    WorkArea moved;
    // Only the first four words are copied, and the resize succeeds, so those four words are
    // enough for the library to find the state.
    std::copy(area.words.begin(), area.words.begin() + 4, moved.words.begin());
    int units = moved.units, status = 99;
    VornResizeIwa(moved.iwa(), &units, &status);
    ASSERT_EQ(0, status);
    std::fill(area.words.begin(), area.words.end(), 0);
    // The state was told its new place, so reopening the zeroed old block adds a state instead of
    // releasing it. That makes three: memory's, moved's and this one.
    ASSERT_EQ(0, OpenSynthetic(area));
    EXPECT_EQ(3, VornTestLiveStates());
    VornInitiate(moved.iwa(), moved.rwa(), &status);
    EXPECT_EQ(0, status);

    // Moved without telling the library, and the old place opened again:
    // the state is gone, and the message says why it may be.
    WorkArea silent;
    // The header is copied to silent without a VornResizeIwa call, so the library still places
    // this state at moved.
    std::copy(moved.words.begin(), moved.words.begin() + 4, silent.words.begin());
    std::fill(moved.words.begin(), moved.words.end(), 0);
    // Opening at moved's address overlaps the state the library places there, so that state is
    // released; the count stays 3.
    ASSERT_EQ(0, OpenSynthetic(moved));
    EXPECT_EQ(3, VornTestLiveStates());
    VornInitiate(silent.iwa(), silent.rwa(), &status);
    // Silent carries a header for the released state, so it gets -3, and the message suggests that
    // the memory went to another open.
    EXPECT_EQ(-3, status);
    EXPECT_NE(std::string::npos, MessageOf(silent.iwa(), status).find("memory handed to another open"));
}

TEST_F(ProtocolTest, PathsAreBoundedByTheirLengthAndNeverCut) {
    // With no synthetic model set, opens go to the file readers, so file contents and file-system
    // errors decide the status.
    VornTestSetModel(nullptr);  // the real readers
    WorkArea area;
    int units = 1, needed = 0, status = 99;
    vorntest::TempDir dir;
    const std::string file = dir.File("plain.raf");
    // The file exists but its content is in no known format, which the reader reports as -11 with
    // file and line.
    ASSERT_TRUE(vorntest::WriteFile(file, "no format\n"));

    // The length bounds the path: the bytes after it are not read.
    const std::string padded = file + "XYZ";
    // Only file.size() bytes are passed as the length. The message naming the path without "XYZ"
    // shows that the bytes past the length were not read.
    VornOpenRaf(area.iwa(), area.rwa(), &units, padded.data(), int(file.size()), &needed, &status);
    EXPECT_EQ(-11, status);
    EXPECT_NE(std::string::npos, MessageOf(area.iwa(), status).find("(file '" + file + "', line 1)"));

    const std::string missing = dir.File("missing.raf");
    VornOpenRaf(area.iwa(), area.rwa(), &units, missing.data(), int(missing.size()), &needed, &status);
    EXPECT_EQ(-10, status);
    EXPECT_NE(std::string::npos, MessageOf(area.iwa(), status).find("No such file"));
    // A directory path fails at the same stage as a missing file (-10), with its own reason.
    VornOpenRaf(area.iwa(), area.rwa(), &units, dir.Path().data(), int(dir.Path().size()), &needed, &status);
    EXPECT_EQ(-10, status);
    EXPECT_NE(std::string::npos, MessageOf(area.iwa(), status).find("not a regular file"));

    struct Row {
        const char* what;
        std::string path;
        int length;
        // The name length plus one, passed by pointer to VornOpenFem. A value above length + 1
        // means the caller cut a longer name to fit.
        int nameLengthPlusOne;
        int mode;
        int status;
        const char* message;
    };
    // 5000 bytes exceeds the 4095 accepted, which gives -6.
    const std::string longPath(5000, 'a');
    // Five bytes with a zero in the middle. The explicit length keeps the zero inside the path.
    const std::string zero("ab\0cd", 5);
    const Row rows[] = {
        {"over-long", longPath, 5000, 5001, 1, -6, "Path of 5000 bytes; at most 4095 are taken"},
        {"empty", "", 0, 1, 1, -6, "Empty path"},
        {"zero byte", zero, 5, 6, 1, -6, "zero byte"},
        {"cut by the caller", "abc", 3, 10, 1, -6, "cut to 3 of its 9 bytes"},
        {"unknown mode", file, int(file.size()), int(file.size()) + 1, 2, -32, "Unknown open mode 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WorkArea fresh;
        // Each row uses a new, zero-filled area, so a header written by a failing open would show
        // in words[0].
        VornOpenFem(fresh.iwa(), fresh.rwa(), &units, row.path.data(), row.length, &row.nameLengthPlusOne, &row.mode,
                    &needed, &status);
        EXPECT_EQ(row.status, status);
        // These fail before any header: the message is kept globally.
        EXPECT_EQ(0, fresh.words[0]);
        EXPECT_NE(std::string::npos, MessageOf(fresh.iwa(), status).find(row.message)) << MessageOf(fresh.iwa(), status);
    }
}

TEST_F(ProtocolTest, AFileNameLengthAtOrBelowThePathIsNoCutWhateverItsValue) {
    // The caller's name length is outside data: any value not above the path
    // length + 1 opens the file as the path gives it (no wrap-around on the
    // way to the cut check).
    VornTestSetModel(nullptr);
    vorntest::TempDir dir;
    const std::string file = dir.File("plain.raf");
    ASSERT_TRUE(vorntest::WriteFile(file, "no format\n"));
    const int units = 1, mode = 1, length = int(file.size());
    int needed = 0, status = 99;
    WorkArea reference;
    // Length + 1 is the value for a name that was not cut. The status it gets is the reference for
    // every other value.
    const int fullName = length + 1;
    VornOpenFem(reference.iwa(), reference.rwa(), &units, file.data(), length, &fullName, &mode, &needed, &status);
    const int expected = status;
    // The reference must not itself be a path failure, or matching it would prove nothing.
    ASSERT_NE(-6, expected);
    // Every value here is at most length + 1, so each must behave like the reference. INT_MIN
    // would overflow if 1 were subtracted from it before the cut comparison.
    for (const int nameLengthPlusOne : {INT_MIN, INT_MIN + 1, -1, 0, 1}) {
        SCOPED_TRACE(nameLengthPlusOne);
        WorkArea fresh;
        status = 99;
        VornOpenFem(fresh.iwa(), fresh.rwa(), &units, file.data(), length, &nameLengthPlusOne, &mode, &needed, &status);
        EXPECT_EQ(expected, status);
        EXPECT_EQ(std::string::npos, MessageOf(fresh.iwa(), status).find("was cut")) << MessageOf(fresh.iwa(), status);
    }
}

TEST_F(ProtocolTest, WritingAModelNeedsAnOpenModelWithElementNodes) {
    WorkArea area;
    int status = 99;
    // The area was never opened, so the write fails like any call on an area without state (-2).
    VornWriteModel(area.iwa(), area.rwa(), "out.fem", 7, &status);
    EXPECT_EQ(-2, status);
    // The synthetic model has a surface but no element nodes to write.
    OpenAndInitiate(area);
    VornWriteModel(area.iwa(), area.rwa(), "out.fem", 7, &status);
    // After an open of the synthetic shape the write still fails, with -41, and the message names
    // the output file.
    EXPECT_EQ(-41, status);
    EXPECT_NE(std::string::npos,
              MessageOf(area.iwa(), status).find("the open model holds no element nodes (file 'out.fem')"))
        << MessageOf(area.iwa(), status);
}

// An area told a smaller size keeps its state when the memory it gave back
// is opened, up to the last word it still holds.
TEST_F(ProtocolTest, AShrunkAreaKeepsItsStateBesideAnOpenInTheMemoryItGaveBack) {
    // Three units, so a two-unit open can be placed one unit past the start.
    WorkArea memory(3);
    const std::string path = "model.raf";
    VornTestModelShape shape = SmallShape();
    VornTestSetModel(&shape);
    auto openAt = [&](size_t offset, int units) {
        int needed = 0, status = 99;
        VornOpenRaf(memory.iwa() + offset, memory.rwa(), &units, path.data(), static_cast<int>(path.size()),
                    &needed, &status);
        return status;
    };
    // Two units at offset 0 cover words 0 to 1,999,999.
    ASSERT_EQ(0, openAt(0, 2));
    int units = 1, status = 99;
    // Shrunk to one unit, the state now covers only words 0 to 999,999.
    VornResizeIwa(memory.iwa(), &units, &status);
    ASSERT_EQ(0, status);
    // The open covers words 1,000,000 to 2,999,999, which does not overlap the shrunk state, so
    // both stay live.
    ASSERT_EQ(0, openAt(1000000, 2));  // right after its last word
    EXPECT_EQ(2, VornTestLiveStates());
    // The shrunk state is still usable at its original address.
    VornInitiate(memory.iwa(), memory.rwa(), &status);
    EXPECT_EQ(0, status);
}

}  // namespace
}  // namespace companiontest
