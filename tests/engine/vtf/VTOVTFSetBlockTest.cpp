// The set block and the state-info block: first passes, loading, writing.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "VTFBlockFiles.h"
#include "VTFReaderTestFiles.h"

using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfsettest {

// Set blocks are found among blocks of kind 32, by default ID 1 as in the files below.
VTFSetBlock* SetOf(ParserFixture& f, int id = 1) { return static_cast<VTFSetBlock*>(f.parser->FindBlock(32, id)); }

// State-info blocks are found among blocks of kind 30, by default ID 1.
VTFDArireStateInfoBlock* StatesOf(ParserFixture& f, int id = 1) {
    return static_cast<VTFDArireStateInfoBlock*>(f.parser->FindBlock(30, id));
}

// Copies an item block's items into a vector so whole lists compare in one assertion.
std::vector<int> Items(const VTFSetItemBlock& block) {
    return std::vector<int>(block.m_items.GetData(), block.m_items.GetData() + block.m_items.GetNumItems());
}

// Sets only the five fields the tests vary. Group and parent keep their defaults, which the layout
// test shows written as 0 and -1.
VTFStateInfo State(int id, int step, const char* name, float value, int kind) {
    VTFStateInfo state;
    state.m_iStateID = id;
    state.m_iStepNumber = step;
    state.m_name = name;
    state.m_fRefValue = value;
    state.m_iRefType = kind;
    return state;
}

}  // namespace vtfsettest

using namespace vtfsettest;

// Under %MAP_ITEM_INDICES, items are 1-based in the file: 1, 2 and 5 load as 0, 1 and 4, and are
// written back as 1, 2 and 5.
TEST(VTFSetBlock, IndicesLoadZeroBasedAndWriteAsInTheFile) {
    ParserFixture f;
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*SET 1\n%NAME \"left side\"\n%MAP_ITEM_INDICES\n%BLOCK #3\n1\n2\n5\n"))
        << f.ErrorText();
    VTFSetBlock* set = SetOf(f);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetNumItems(), INT_MAX);  // not counted before loading
    ASSERT_TRUE(set->ReadBlock()) << vtftest::BlockErrorText(*set);
    // Only after ReadBlock does the count become the real 3, all in one item block for element
    // block 3.
    EXPECT_EQ(set->GetNumItems(), 3);
    ASSERT_EQ(set->GetNumItemBlocks(), 1);
    EXPECT_EQ(set->GetItemBlock(0).m_iElementBlockID, 3);
    EXPECT_EQ(Items(set->GetItemBlock(0)), std::vector<int>({0, 1, 4}));
    EXPECT_STREQ(set->GetName().GetStr(), "left side");

    const std::string file = WriteVTF(f.File("out.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFSetBlock copy(&writer, 1);
        copy.SetName(set->GetName());
        // AddItems takes the items, their count and the element block ID. The written copy must
        // carry the total of 3 items as well as the indices.
        ASSERT_TRUE(copy.AddItems(set->GetItemBlock(0).m_items.GetData(), 3, 3));
        ASSERT_TRUE(copy.WriteBlock());
    });
    EXPECT_NE(file.find("%MAP_ITEM_INDICES\n%BLOCK #3\n1\n2\n5\n"), std::string::npos) << file;
    EXPECT_NE(file.find("%TOTAL_NUM_ITEMS 3\n"), std::string::npos) << file;

    // A FreeBlock and a second load give the same items.
    set->FreeBlock();
    ASSERT_TRUE(set->ReadBlock());
    EXPECT_EQ(Items(set->GetItemBlock(0)), std::vector<int>({0, 1, 4}));
}

TEST(VTFSetBlock, ItemsBeforeTheFirstBlockFail) {
    ParserFixture f;
    // A data line, 7, stands before any %BLOCK, and the first pass refuses the whole file.
    EXPECT_FALSE(f.Parse("*VTF-1.00\n*SET 1\n%MAP_ITEM_IDS\n7\n%BLOCK #1\n8\n"));
    EXPECT_NE(f.ErrorText().find("SetBlock has data before the first %BLOCK identifier."), std::string::npos)
        << f.ErrorText();
}

TEST(VTFSetBlock, EmptyItemBlocksAndRoundTripsInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("set.vtf"), form, [&](VTFParser& writer) {
            // The element blocks the set names, as in every file a viewer
            // can show.
            vtfreaderfiles::WriteNodes(writer, 1, 3);
            // Element blocks 4 and 5 each hold one triangle over nodes 0, 1 and 2 of node block 1.
            for (int id : {4, 5}) vtfreaderfiles::WriteElements(writer, id, 1, {{VT_ELEMENT_TRIANGLE, {0, 1, 2}}});
            VTFSetBlock set(&writer, 1);
            set.SetSetID(12);
            set.SetGeometryID(7);
            set.SetName("welds");
            set.SetMapItemIDs(1);
            const int items[] = {100, 200};
            ASSERT_TRUE(set.AddItems(items, 2, 4));
            // Block 5 is added with a null pointer and a count of 0, and must come back as an
            // empty item block of its own.
            ASSERT_TRUE(set.AddItems(nullptr, 0, 5));
            ASSERT_TRUE(set.WriteBlock()) << vtftest::BlockErrorText(set);
        });
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        VTFSetBlock* set = SetOf(f);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetGeometryID(), 7);
        EXPECT_EQ(set->GetSetID(), 12);
        EXPECT_STREQ(set->GetName().GetStr(), "welds");
        EXPECT_EQ(set->GetMapItemIDs(), 1);
        ASSERT_TRUE(set->ReadBlock()) << vtftest::BlockErrorText(*set);
        ASSERT_EQ(set->GetNumItemBlocks(), 2);
        EXPECT_EQ(set->GetItemBlock(0).m_iElementBlockID, 4);
        EXPECT_EQ(Items(set->GetItemBlock(0)), std::vector<int>({100, 200}));
        EXPECT_EQ(set->GetItemBlock(1).m_iElementBlockID, 5);
        EXPECT_TRUE(Items(set->GetItemBlock(1)).empty());
        // The empty item block adds nothing, so the count is that of block 4 alone.
        EXPECT_EQ(set->GetNumItems(), 2);
    }
}

TEST(VTFSetBlock, AddItemsAppendsToOneBlockAndTheTypeStays) {
    VTFSetBlock set(nullptr, 1);
    const int first[] = {1, 2};
    const int second[] = {3};
    ASSERT_TRUE(set.AddItems(first, 2, 9));
    // Items for element block 9 added twice append to the one item block rather than opening a
    // second.
    ASSERT_TRUE(set.AddItems(second, 1, 9));
    ASSERT_EQ(set.GetNumItemBlocks(), 1);
    EXPECT_EQ(Items(set.GetItemBlock(0)), std::vector<int>({1, 2, 3}));
    // Asking for type 2 is refused and the type stays 4; asking for 4 again succeeds.
    EXPECT_FALSE(set.SetSetType(2));
    EXPECT_EQ(set.GetSetType(), 4);
    EXPECT_TRUE(set.SetSetType(4));

    VTFSetBlock empty(nullptr, 2);
    // A set with no item blocks cannot be written.
    EXPECT_FALSE(empty.WriteBlock());
}

// Counts from a binary header or item record that the data section cannot
// hold are refused before anything is sized.
TEST(VTFSetBlock, BinaryCountsBeyondTheSectionFail) {
    vtftest::BinaryFile fields;
    // The binary set header is ID 1 and an 80-byte name, then fields that include the item-block
    // count and the total item count the lambda takes.
    auto header = [](int blocks, int total) {
        vtftest::BinaryFile h;
        h.Int(1).Text80("s").Int(4).Int(1).Int(blocks).Int(-1).Int(total);
        return h.Get();
    };
    struct Case {
        const char* name;
        std::string header;
        std::string payload;
        bool parses;
        bool loads;
    };
    // Each record starts with its size, 12 for its three fixed ints, and its items follow. The
    // good case is element block 1 with the 2 items 5 and 6. The first pass refuses a block count
    // of 1000000000 or -1, an item count of INT_MAX with one item present, and a record size of 8.
    const Case cases[] = {
        {"block count", header(1000000000, 0), vtftest::BinaryFile().Int(12).Int(1).Int(0).Get(), false, false},
        {"negative blocks", header(-1, 0), "", false, false},
        {"item count", header(1, 0), vtftest::BinaryFile().Int(12).Int(1).Int(INT_MAX).Int(5).Get(), false, false},
        {"record size", header(1, 0), vtftest::BinaryFile().Int(8).Int(1).Int(0).Get(), false, false},
        {"good", header(1, 0), vtftest::BinaryFile().Int(12).Int(1).Int(2).Int(5).Int(6).Get(), true, true},
    };
    for (const Case& c : cases) {
        ParserFixture f;
        vtftest::BinaryFile file;
        file.Header().Block(1033, 1, c.header, c.payload);
        EXPECT_EQ(f.Parse(file.Get()), c.parses) << c.name << f.ErrorText();
        // Refused files stop here, so the item check below only runs for the good case.
        if (!c.parses) continue;
        VTFSetBlock* set = SetOf(f);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->ReadBlock(), c.loads) << c.name;
        EXPECT_EQ(Items(set->GetItemBlock(0)), std::vector<int>({5, 6}));
    }
}

// A compressed set block of 40 kB whose section expands, as it says, to
// 1 GiB of item-block records without items (89 million, all naming element
// block 2) once made a record in memory of each: 7 GB and most of a minute
// to open. Every item block names an element block of the file, and each of
// those takes at least 124 bytes of it: a set declaring more item blocks
// than that is refused before its section is expanded. One of as many still
// reads.
TEST(VTFSetBlock, MoreItemBlocksThanTheFileCouldHoldElementBlocksAreRefusedUnexpanded) {
    {
        ParserFixture f;
        vtftest::ResetPeakResident();
        const double before = vtftest::ResidentMegabytes("VmRSS:");
        const std::string file = vtftest::CorpusFile("compressed_set_of_89_million_empty_item_blocks");
        EXPECT_FALSE(f.Parse(file));
        // The limit is the file size divided by 124 bytes per element block. For example, a
        // 372-byte file allows 3.
        EXPECT_NE(f.ErrorText().find("The set declares 89478485 item blocks, more than the " +
                                     std::to_string(file.size() / 124) + " element blocks a file of " +
                                     std::to_string(file.size()) + " bytes can hold."),
                  std::string::npos)
            << f.ErrorText();
        // VmRSS is read before parsing and VmHWM, the peak reset just before, after it. The parse
        // must raise the peak by less than 64 MB, and the check is skipped when either reading is
        // negative.
        const double peak = vtftest::ResidentMegabytes("VmHWM:");
        if (before >= 0 && peak >= 0) {
            EXPECT_LT(peak - before, 64.0);
        }
    }
    // A file just long enough for the element blocks its set names.
    for (int padding : {0, -1}) {
        SCOPED_TRACE(padding);
        vtftest::BinaryFile header;
        header.Int(1).Text80("s").Int(4).Int(1).Int(3).Int(-1).Int(0);
        vtftest::BinaryFile records;
        // Three records of 12 bytes name element blocks 1, 2 and 3, with no items.
        for (int b = 0; b < 3; ++b) records.Int(12).Int(b + 1).Int(0);
        vtftest::BinaryFile file;
        file.Header().Block(1033, 1, header.Get(), records.Get());
        // A block of a newer kind, which the parser passes over, fills the
        // file up to its length.
        const size_t filled = static_cast<size_t>(3 * 124 + padding) - file.Get().size() - 20;
        file.Block(1400, 9, "", std::string(filled, 'x'));
        ASSERT_EQ(file.Get().size(), static_cast<size_t>(3 * 124 + padding));
        ParserFixture f;
        // The parse result is not asserted here: whether the set block exists decides which case
        // applies.
        f.Parse(file.Get());
        VTFSetBlock* set = SetOf(f);
        if (padding < 0) {
            EXPECT_EQ(set, nullptr);
            EXPECT_NE(f.ErrorText().find("The set declares 3 item blocks, more than the 2 element blocks"),
                      std::string::npos)
                << f.ErrorText();
            continue;
        }
        ASSERT_NE(set, nullptr) << f.ErrorText();
        ASSERT_TRUE(set->ReadBlock()) << vtftest::BlockErrorText(*set);
        EXPECT_EQ(set->GetNumItemBlocks(), 3);
    }
}

TEST(VTFDArireStateInfoBlock, TextStates) {
    ParserFixture f;
    // One state opens at each %STATE_ID. The first gets a name, reference value 0.5,
    // %REF_FREQUENCY as ref type 1, %GROUP as group 1, and parent 3. State 2 has nothing more and
    // is given the name "State 2" and a reference value above 2.99e38. The state with ID -1 takes
    // ID 5 from %STEP 5 and is named "State 5".
    ASSERT_TRUE(f.Parse("*VTF-1.00\n*DARIRESTATEINFO 1\n%STATE_ID 1\n%STATE_NAME \"Load 1\"\n%REF_VALUE 0.5\n"
                        "%REF_FREQUENCY\n%GROUP\n%PARENT 3\n%STATE_ID 2\n%STATE_ID -1\n%STEP 5\n"))
        << f.ErrorText();
    VTFDArireStateInfoBlock* states = StatesOf(f);
    ASSERT_NE(states, nullptr);
    // The first pass already counts the three states; loading them needs ReadBlock.
    EXPECT_EQ(states->GetNumItems(), 3);
    ASSERT_TRUE(states->ReadBlock()) << vtftest::BlockErrorText(*states);
    ASSERT_EQ(states->GetNumStates(), 3);
    const VTFStateInfo& first = states->GetState(0);
    EXPECT_STREQ(first.m_name.GetStr(), "Load 1");
    EXPECT_FLOAT_EQ(first.m_fRefValue, 0.5f);
    EXPECT_EQ(first.m_iRefType, 1);
    EXPECT_EQ(first.m_group, 1);
    EXPECT_EQ(first.m_iParentID, 3);
    EXPECT_STREQ(states->GetState(1).m_name.GetStr(), "State 2");
    EXPECT_GT(states->GetState(1).m_fRefValue, 2.99e38f);
    EXPECT_EQ(states->GetState(2).m_iStateID, 5);
    EXPECT_STREQ(states->GetState(2).m_name.GetStr(), "State 5");
    EXPECT_NE(states->FindState(5), nullptr);
    EXPECT_EQ(states->FindState(7), nullptr);
    // FreeBlock empties the loaded states, but the count from the first pass still reports 3.
    states->FreeBlock();
    EXPECT_EQ(states->GetNumStates(), 0);
    EXPECT_EQ(states->GetNumItems(), 3);
}

TEST(VTFDArireStateInfoBlock, DirectiveBeforeStateIDFails) {
    // Each directive stands before any %STATE_ID. The first pass accepts the file, and only the
    // load refuses it.
    for (const char* directive : {"%STEP 5", "%REF_TIME", "%PARENT 1", "%STATE_NAME \"a\""}) {
        ParserFixture f;
        ASSERT_TRUE(f.Parse(std::string("*VTF-1.00\n*DARIRESTATEINFO 1\n") + directive + "\n%STATE_ID 1\n"));
        VTFDArireStateInfoBlock* states = StatesOf(f);
        EXPECT_FALSE(states->ReadBlock());
        // The word is the directive up to its first space. %REF_TIME has no space, so find gives
        // npos and substr keeps the whole string.
        const std::string word = std::string(directive).substr(0, std::string(directive).find(' '));
        EXPECT_NE(vtftest::BlockErrorText(*states).find("STATE_ID not defined before " + word), std::string::npos)
            << vtftest::BlockErrorText(*states);
        // A failed load keeps no states.
        EXPECT_FALSE(states->IsLoaded());
        EXPECT_EQ(states->GetNumStates(), 0);
    }
}

TEST(VTFDArireStateInfoBlock, FreeStateID) {
    struct Case {
        std::vector<int> ids;
        int free;
    };
    // The expected free ID depends on the order the IDs were added. {3, 0, 1} gives 4 while {4, 0,
    // 2} gives 1, and an empty block gives 1.
    const Case cases[] = {{{1, 2, 3}, 4}, {{0, 3}, 1}, {{}, 1}, {{0, 1, 2, 3}, 5}, {{0, 2}, 3}, {{3, 0, 1}, 4}, {{4, 0, 2}, 1}};
    for (const Case& c : cases) {
        VTFDArireStateInfoBlock block(nullptr, 1);
        for (int id : c.ids) block.AddState(State(id, -1, "", 0, 0));
        EXPECT_EQ(block.GetFreeStateID(), c.free) << ::testing::PrintToString(c.ids);
    }
}

TEST(VTFDArireStateInfoBlock, BinaryLayoutMatchesPythonStruct) {
    vorntest::TempDir folder;
    const std::string file = WriteVTF(folder.File("states.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFDArireStateInfoBlock block(&writer, 3);
        block.AddState(State(1, 2, "First", 0.25f, 2));
        ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
    });
    // After block type 1031 and ID 3, the header size 12 covers itself, the data size 112 and the
    // state count 1. The record repeats its size 112: four ints, the 80-byte name, the float and
    // three ints make 16 + 80 + 4 + 12. The unset group and parent go out as 0 and -1, and -999
    // closes the block.
    const std::string expected =
        PythonPack(folder, "<9i80sf4i", "1031, 3, 12, 112, 1, 112, 0, 1, 2, b'First', 0.25, 2, 0, -1, -999");
    ASSERT_EQ(file.size(), FileHeaderSize(BINARY_FORM) + expected.size());
    EXPECT_EQ(file.substr(FileHeaderSize(BINARY_FORM)), expected);
}

TEST(VTFDArireStateInfoBlock, RoundTripInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("states.vtf"), form, [&](VTFParser& writer) {
            VTFDArireStateInfoBlock block(&writer, 1);
            // The second state also sets a group and a parent, so every field reaches the file and
            // must come back in each form.
            block.AddState(State(1, 1, "Time 1", 1.5f, 0));
            VTFStateInfo second = State(2, 2, "Mode 2", 12.0f, 1);
            second.m_group = 1;
            second.m_iParentID = 1;
            block.AddState(second);
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
        VTFDArireStateInfoBlock* states = StatesOf(f);
        ASSERT_NE(states, nullptr);
        EXPECT_EQ(states->GetNumItems(), 2);
        ASSERT_TRUE(states->ReadBlock()) << vtftest::BlockErrorText(*states);
        ASSERT_EQ(states->GetNumStates(), 2);
        EXPECT_STREQ(states->GetState(1).m_name.GetStr(), "Mode 2");
        EXPECT_EQ(states->GetState(1).m_iStepNumber, 2);
        EXPECT_FLOAT_EQ(states->GetState(1).m_fRefValue, 12.0f);
        EXPECT_EQ(states->GetState(1).m_iRefType, 1);
        EXPECT_EQ(states->GetState(1).m_group, 1);
        EXPECT_EQ(states->GetState(1).m_iParentID, 1);
    }
}

// A record of 100 to 111 bytes keeps the defaults of the fields beyond it
// and never reads bytes of the next record.
TEST(VTFDArireStateInfoBlock, ShortBinaryRecords) {
    // A record is its size, 0, the ID, the step, an 80-byte name and the float: 100 bytes. Each
    // further 4 bytes adds one int: ref type at 104, group at 108, parent at 112, and at 116 a 99
    // that is never read. The second record reads correctly in every size, so the reader advances
    // by each record's own size.
    for (int size : {100, 104, 108, 112, 116}) {
        SCOPED_TRACE(size);
        vtftest::BinaryFile data;
        for (int s = 0; s < 2; ++s) {
            data.Int(size).Int(0).Int(s + 1).Int(s + 10).Text80("S").Float(2.5f);
            if (size >= 104) data.Int(3);
            if (size >= 108) data.Int(1);
            if (size >= 112) data.Int(7);
            if (size >= 116) data.Int(99);
        }
        vtftest::BinaryFile file;
        file.Header().Block(1031, 1, vtftest::BinaryFile().Int(2).Get(), data.Get());
        ParserFixture f;
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        VTFDArireStateInfoBlock* states = StatesOf(f);
        ASSERT_TRUE(states->ReadBlock()) << vtftest::BlockErrorText(*states);
        ASSERT_EQ(states->GetNumStates(), 2);
        for (int s = 0; s < 2; ++s) {
            const VTFStateInfo& state = states->GetState(s);
            EXPECT_EQ(state.m_iStateID, s + 1);
            EXPECT_EQ(state.m_iStepNumber, s + 10);
            EXPECT_FLOAT_EQ(state.m_fRefValue, 2.5f);
            // Fields the record is too short to hold keep their defaults: ref type 0, group 0 and
            // parent -1.
            EXPECT_EQ(state.m_iRefType, size >= 104 ? 3 : 0);
            EXPECT_EQ(state.m_group, size >= 108 ? 1 : 0);
            EXPECT_EQ(state.m_iParentID, size >= 112 ? 7 : -1);
        }
    }
    // A record below 100 bytes, and a count the section cannot hold.
    for (int count : {1, 1000000}) {
        vtftest::BinaryFile data;
        // A 96-byte record, below the 100 bytes of the fixed fields. With a count of 1, the first
        // pass accepts it and the load fails. With a count of 1000000, the first pass refuses the
        // block outright.
        data.Int(96).Int(0).Int(1).Int(1).Text80("S").Int(0);
        vtftest::BinaryFile file;
        file.Header().Block(1031, 1, vtftest::BinaryFile().Int(count).Get(), data.Get());
        ParserFixture f;
        if (count > 1) {
            EXPECT_FALSE(f.Parse(file.Get()));
            continue;
        }
        ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
        EXPECT_FALSE(StatesOf(f)->ReadBlock());
        EXPECT_NE(vtftest::BlockErrorText(*StatesOf(f)).find("Illegal header size found."), std::string::npos);
        // The failed load keeps no states.
        EXPECT_EQ(StatesOf(f)->GetNumStates(), 0);
    }
}
