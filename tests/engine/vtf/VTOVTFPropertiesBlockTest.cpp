// The properties block: first pass, loading, the writer's layout and sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "VTFBlockFiles.h"
#include "VTOFrameGenerator.h"
#include "VTOPropertyClasses.h"

using vtftest::BinaryFile;
using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfpropstest {

// Looks up the block of type 29 with the given ID. The static_cast does no check, so callers rely
// on that type being the properties block, as the first test confirms with GetBlockType().
VTFPropertiesBlock* PropertiesOf(ParserFixture& f, int id = 1) {
    return static_cast<VTFPropertiesBlock*>(f.parser->FindBlock(29, id));
}

// A binary file with one properties block of class `classType` whose data
// section holds one context of `context` and then `records`.
std::string PropertiesFile(int code, int classType, int count, const std::vector<int>& context,
                           const std::string& records, int contextSize = -1) {
    // Builds the block header from class type, count and context size, and a data section holding
    // the context followed by the raw record bytes.
    BinaryFile file;
    file.Header();
    // The context size defaults to one int for the context count plus one per value, so {7} gives
    // 8 and four IDs give 20. A caller passes an explicit size to make header and data disagree.
    const int size = contextSize >= 0 ? contextSize : 4 + 4 * static_cast<int>(context.size());
    BinaryFile data = file.Fields();
    // With no context values, no context bytes are written at all, whatever size is passed.
    // Passing 0 then gives a section with no context.
    if (!context.empty()) {
        data.Int(1);
        for (int value : context) data.Int(value);
    }
    // The block gets ID 1. Its header fields go in the order class type, property count, context
    // size.
    return file.Block(code, 1, file.Fields().Int(classType).Int(count).Int(size).Get(), data.Get() + records).Get();
}

// Gives a 16-byte record header: record size 16, value size, property ID, type code. The caller
// appends the value bytes, so the announced value size can differ from what follows. For example,
// Record(4, 5, 1) plus one int reads back as int property 5.
std::string Record(int valueSize, int id, int code) {
    return BinaryFile().Int(16).Int(valueSize).Int(id).Int(code).Get();
}

// Reads 4 bytes in host byte order through memcpy, so the offset needs no alignment. There is no
// bounds check: offset + 4 must lie within the bytes.
int IntAt(const std::string& bytes, size_t offset) {
    int value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// A group of a class with its user IDs set.
VTPropertyGroupAPI* NewGroup(int classType, std::initializer_list<int> userIDs) {
    // The returned group carries one reference, which the caller must Release. Failed setters are
    // only recorded as test failures, and the group is still returned.
    VTPropertyGroupAPI* group = new VTPropertyGroupAPI;
    VTRefCountClass::AddRef(group);
    EXPECT_TRUE(group->SetClassType(classType));
    VTIntArray ids;
    for (int id : userIDs) ids.Add(id);
    EXPECT_TRUE(group->SetUserIDs(ids));
    return group;
}

// The (result, section) pairs of the array.
std::vector<std::pair<int, int>> Pairs(const VTResultIDArray& ids) {
    // Copies into a std::vector of pairs so EXPECT_EQ can compare two arrays and print them on
    // failure.
    std::vector<std::pair<int, int>> pairs;
    for (int i = 0; i < ids.GetNumItems(); ++i) pairs.emplace_back(ids.Get(i).resultID, ids.Get(i).sectionID);
    return pairs;
}

}  // namespace vtfpropstest

using namespace vtfpropstest;

TEST(VTFPropertiesBlock, NewKeywordReadsAsPropertiesBlock) {
    ParserFixture f;
    // Block code 1036 with class 101, one context value 7, and one int record of ID 5 holding 42.
    ASSERT_TRUE(f.Parse(PropertiesFile(1036, 101, 1, {7}, Record(4, 5, 1) + BinaryFile().Int(42).Get())))
        << f.ErrorText();
    VTFPropertiesBlock* block = PropertiesOf(f);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetBlockType(), 29);
    // The 1036 code yields a type-29 block and nothing of type 35.
    EXPECT_EQ(f.parser->GetNumBlocks(35), 0);
    // The item count comes from the header in the first pass, before ReadBlock loads any values.
    EXPECT_EQ(block->GetNumItems(), 1);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    VTPropertyGroupAPI* group = block->GetPropertyGroup();
    EXPECT_EQ(group->GetClassType(), 101);
    // The group takes its ID from the block ID given to the file builder.
    EXPECT_EQ(group->GetID(), 1);
    ASSERT_EQ(group->GetNumUserIDs(), 1);
    EXPECT_EQ(group->GetUserID(0), 7);
    EXPECT_EQ(group->GetInt(5, -1), 42);
    VTString info;
    block->GetInfoString(info);
    EXPECT_NE(std::string(info.GetStr()).find("Class Type: VT_CT_VIEW_SETTINGS (ID: 101)"), std::string::npos) << info.GetStr();
    EXPECT_NE(std::string(info.GetStr()).find("Context: [0]:7"), std::string::npos) << info.GetStr();

    // Freed and loaded again, the block keeps its class.
    block->FreeBlock();
    EXPECT_EQ(block->GetPropertyGroup()->GetNumProperties(), 0);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_EQ(block->GetPropertyGroup()->GetClassType(), 101);
    EXPECT_EQ(block->GetPropertyGroup()->GetInt(5, -1), 42);
}

TEST(VTFPropertiesBlock, ClassWithoutContextLoadsWithoutValues) {
    ParserFixture f;
    // Class 106 with count 0 and context size 0: a header with no context and no records is
    // accepted.
    ASSERT_TRUE(f.Parse(PropertiesFile(1030, 106, 0, {}, "", 0))) << f.ErrorText();
    VTFPropertiesBlock* block = PropertiesOf(f);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_TRUE(block->IsLoaded());
    EXPECT_EQ(block->GetPropertyGroup()->GetNumProperties(), 0);
    EXPECT_EQ(block->GetPropertyGroup()->GetNumUserIDs(), 0);
}

// A record whose size does not fit its type is passed over by its value
// size; the records after it still read.
TEST(VTFPropertiesBlock, IllSizedOrUnknownRecordIsPassedOver) {
    // A valid int record with ID 6 placed after the bad one. It reads only if the reader skipped
    // exactly the 8 announced value bytes.
    const std::string after = Record(4, 6, 1) + BinaryFile().Int(42).Get();
    const std::string eightBytes = BinaryFile().Float(1).Float(2).Get();
    struct Case {
        const char* name;
        std::string first;
    };
    // Each first record announces 8 value bytes and carries 8 bytes. It is either a type whose
    // value size does not match 8, an unknown code, or raw bytes, which the reader also drops.
    const Case cases[] = {
        {"vector of 8 bytes", Record(8, 5, 4) + eightBytes},
        {"unknown type code", Record(8, 5, 77) + eightBytes},
        {"raw bytes", Record(8, 5, 9) + eightBytes},
        {"int of 8 bytes", Record(8, 5, 1) + eightBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserFixture f;
        ASSERT_TRUE(f.Parse(PropertiesFile(1030, 101, 2, {7}, c.first + after))) << f.ErrorText();
        VTFPropertiesBlock* block = PropertiesOf(f);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        VTPropertyGroupAPI* group = block->GetPropertyGroup();
        // The passed-over record leaves no property behind, not even an empty one.
        EXPECT_EQ(group->FindProperty(5), nullptr);
        EXPECT_EQ(group->GetInt(6, -1), 42);
    }
}

TEST(VTFPropertiesBlock, HostileValueSizeFailsAndKeepsNothing) {
    // A negative size, sizes larger than the 4 bytes that remain, and INT_MAX, which would
    // overflow an offset sum.
    for (int valueSize : {-1, 1000, 2147483647}) {
        SCOPED_TRACE(valueSize);
        ParserFixture f;
        // A good int record comes first, so the checks below show that a failing load keeps none
        // of the values it had already read.
        const std::string records = Record(4, 5, 1) + BinaryFile().Int(3).Get() + Record(valueSize, 6, 6) + "abcd";
        ASSERT_TRUE(f.Parse(PropertiesFile(1030, 101, 2, {7}, records))) << f.ErrorText();
        VTFPropertiesBlock* block = PropertiesOf(f);
        EXPECT_FALSE(block->ReadBlock());
        // Error code 1200 goes with the "Illegal value size" message.
        EXPECT_EQ(BlockErrorCode(*block), 1200);
        EXPECT_NE(vtftest::BlockErrorText(*block).find("Illegal value size"), std::string::npos)
            << vtftest::BlockErrorText(*block);
        EXPECT_FALSE(block->IsLoaded());
        // The load is all or nothing: the group is empty and the block is not loaded.
        EXPECT_EQ(block->GetPropertyGroup()->GetNumProperties(), 0);
    }
}

TEST(VTFPropertiesBlock, HeaderChecks) {
    struct Case {
        const char* name;
        std::string file;
        const char* message;
    };
    // Every case must fail in the first pass (Parse), not in ReadBlock. The context case claims 12
    // bytes where one value needs 8. The count case claims 1000 records with no record bytes
    // present.
    const Case cases[] = {
        {"text form", "*VTF-1.00\n*PROPERTIES 1\n", "ASCII Settings not supported"},
        {"context size", PropertiesFile(1030, 101, 0, {7}, "", 12), "Illegal context size specified"},
        {"count beyond the section", PropertiesFile(1030, 101, 1000, {7}, ""), "more than the data section holds"},
        {"negative count", PropertiesFile(1030, 101, -1, {7}, ""), "Illegal property count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParserFixture f;
        EXPECT_FALSE(f.Parse(c.file));
        EXPECT_NE(f.ErrorText().find(c.message), std::string::npos) << f.ErrorText();
    }
}

TEST(VTFPropertiesBlock, ValueAndDataSizes) {
    VTPropertyGroupAPI* group = NewGroup(101, {1});
    group->SetBool(1, true);
    group->SetColor(2, VTColorUbyte(1, 2, 3));
    group->SetString(3, VTString("abc"));
    // One user ID and three properties (bool, color, three-character string) total 68 bytes of
    // data.
    EXPECT_EQ(VTFPropertiesBlock::GetDataSize(*group), 20 + 28 + 3 + 17);
    VTPropertyValue raw(4);
    const VTubyte bytes[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(raw.SetRawData(bytes, 5));
    // The value size of raw data is its byte count, here 5, with no padding.
    EXPECT_EQ(VTFPropertiesBlock::GetValueSize(raw), 5);
    EXPECT_EQ(VTFPropertiesBlock::GetTypeCode(VT_PROP_TYPE_RAW), 9);
    EXPECT_EQ(VTFPropertiesBlock::GetTypeCode(VT_PROP_TYPE_PART_ITEM), 11);
    // The object type has no file code, so GetTypeCode returns -1 for it.
    EXPECT_EQ(VTFPropertiesBlock::GetTypeCode(VT_PROP_TYPE_OBJECT), -1);
    VTRefCountClass::Release(group);
}

TEST(VTFPropertiesWriter, BlockCodeFollowsTheClass) {
    struct Case {
        int classType;
        std::initializer_list<int> userIDs;
        int code;
    };
    // The code depends on the class: 124 and 101 write 1030, while 125 and 129 write 1036. Each
    // case gets a user ID count its class accepts.
    const Case cases[] = {{124, {1, 2, 3}, 1030}, {125, {1, 2}, 1036}, {101, {1}, 1030}, {129, {1, 2}, 1036}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classType);
        ParserFixture f;
        VTPropertyGroupAPI* group = NewGroup(c.classType, c.userIDs);
        group->SetInt(1, 5);
        const std::string file = WriteVTF(f.File("out.vtf"), BINARY_FORM, [&](VTFParser& writer) {
            VTFPropertiesBlock block(&writer, 2);
            ASSERT_TRUE(block.WritePropertiesBlock(*group)) << vtftest::BlockErrorText(block);
        });
        // Offset 16 is just past the 16-byte binary file header, so this reads the block code the
        // writer chose.
        EXPECT_EQ(IntAt(file, 16), c.code);
        VTRefCountClass::Release(group);
    }
}

TEST(VTFPropertiesWriter, RefusesIllegalContextAndTextFiles) {
    ParserFixture f;
    // Class 110 takes four user IDs (see the layout test), so three is refused. The second group
    // is refused because its only user ID is unset.
    VTPropertyGroupAPI* wrongCount = NewGroup(110, {1, 2, 3});
    VTPropertyGroupAPI* unset = NewGroup(101, {VTPropertyGroupAPI::USER_ID_UNSET});
    for (VTPropertyGroupAPI* group : {wrongCount, unset}) {
        const std::string file = WriteVTF(f.File("out.vtf"), BINARY_FORM, [&](VTFParser& writer) {
            VTFPropertiesBlock block(&writer, 2);
            EXPECT_FALSE(block.WritePropertiesBlock(*group));
            EXPECT_NE(vtftest::BlockErrorText(block).find(
                          VTStringFormat("Property block (class: %d) has an illegal context", group->GetClassType()).GetStr()),
                      std::string::npos)
                << vtftest::BlockErrorText(block);
        });
        // A refused write leaves the file with only its header: no partial block is emitted.
        EXPECT_EQ(file.size(), FileHeaderSize(BINARY_FORM));
    }
    VTPropertyGroupAPI* good = NewGroup(101, {1});
    WriteVTF(f.File("out.vtf"), ASCII_FORM, [&](VTFParser& writer) {
        VTFPropertiesBlock block(&writer, 2);
        // SetPropertyGroup plus WriteBlock is the second write path. The ASCII form is refused on
        // it too.
        block.SetPropertyGroup(good);
        EXPECT_FALSE(block.WriteBlock());
        EXPECT_NE(vtftest::BlockErrorText(block).find("ASCII Settings not supported"), std::string::npos);
    });
    // Each of the three groups holds the one reference taken by NewGroup.
    for (VTPropertyGroupAPI* group : {wrongCount, unset, good}) VTRefCountClass::Release(group);
}

// The layout against Python's struct; raw bytes are written as the record
// announces them, so the value after them reads back.
TEST(VTFPropertiesWriter, LayoutMatchesStructAndReadsBack) {
    ParserFixture f;
    VTPropertyGroupAPI* group = NewGroup(110, {1, 2, 3, 4});
    group->SetInt(7, 42);
    const VTubyte bytes[5] = {'a', 'b', 'c', 'd', 'e'};
    // A raw property of 5 bytes. It is written as announced, with no padding before the next
    // record.
    ASSERT_TRUE(group->AddCreateProperty(8, true)->SetRawData(bytes, 5));
    const std::string file = WriteVTF(f.File("props.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFPropertiesBlock block(&writer, 3);
        ASSERT_TRUE(block.WritePropertiesBlock(*group)) << vtftest::BlockErrorText(block);
    });
    // Context 4 + 16 (count and four IDs), int record 16 + 4, raw record 16 + 5, giving 61 bytes.
    const int dataSize = 4 + 16 + 16 + 4 + 16 + 5;
    // Little-endian: code and ID; header record of 20, data size, class, count and context size;
    // context count 1 and IDs 1 to 4; record 7 of type 1 holding 42; record 8 of type 9 holding
    // the five raw bytes; and the -999 end marker.
    const std::string expected = PythonPack(
        vorntest::TempDir(), "<2i5i5i4ii4i5si",
        "1030,3,20," + std::to_string(dataSize) + ",110,2,20,1,1,2,3,4,16,4,7,1,42,16,5,8,9,b'abcde',-999");
    EXPECT_EQ(file.substr(FileHeaderSize(BINARY_FORM)), expected);

    // A value after the raw bytes still reads, in both binary forms.
    group->SetFloat(9, 2.5f);
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        const std::string written = WriteVTF(f.File("props.vtf"), form, [&](VTFParser& writer) {
            VTFPropertiesBlock block(&writer, 3);
            block.SetPropertyGroup(group);
            ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Parse(written, "props.vtf")) << f.ErrorText();
        VTFPropertiesBlock* block = PropertiesOf(f, 3);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        VTPropertyGroupAPI* read = block->GetPropertyGroup();
        EXPECT_EQ(read->GetClassType(), 110);
        ASSERT_EQ(read->GetNumUserIDs(), 4);
        EXPECT_EQ(read->GetUserID(3), 4);
        EXPECT_EQ(read->GetInt(7, -1), 42);
        // The reader writes raw records but does not keep them, so property 8 is absent after
        // loading.
        EXPECT_EQ(read->FindProperty(8), nullptr);
        EXPECT_FLOAT_EQ(read->GetFloat(9, -1), 2.5f);
    }
    VTRefCountClass::Release(group);
}

// Every value type writes and reads back; the selection key goes in the
// field order fourth, third, first, second, fifth, sixth.
TEST(VTFPropertiesWriter, EveryTypeRoundTrips) {
    ParserFixture f;
    VTPropertyGroupAPI* group = NewGroup(101, {9});
    VTSelectItemKey key;
    // Four item-reference fields plus two more values make the six ints of the key.
    key.Set(VTItemRef(3, 4, 1, 2), 5, 6);  // state 3, model 4, geometry 1, part 2
    VTMatrix4 matrix;
    for (int i = 0; i < 16; ++i) matrix.m[i] = static_cast<float>(i);
    VTVector4 four;
    four.x = 1;
    four.y = 2;
    four.z = 3;
    four.w = 4;
    group->SetPartItem(1, key);
    group->SetFloat(2, 1.5f);
    group->SetBool(3, true);
    group->SetVector(4, VTVector(1, 2, 3));
    group->SetMatrix(5, matrix);
    group->SetString(6, VTString("steel"));
    group->SetColor(7, VTColorUbyte(10, 20, 250));
    group->SetResultID(8, VTResultID(11, 12));
    group->SetFloat4(10, four);
    const std::string file = WriteVTF(f.File("types.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFPropertiesBlock block(&writer, 1);
        ASSERT_TRUE(block.WritePropertiesBlock(*group)) << vtftest::BlockErrorText(block);
    });
    // File header, code and ID, 20 header bytes, context count and ID, the
    // first record's 16 bytes.
    const size_t key_at = 16 + 8 + 20 + 8 + 16;
    // In the file, the model comes first, then state, geometry and part, then the two extra
    // values.
    const int fields[6] = {4, 3, 1, 2, 5, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(IntAt(file, key_at + 4 * i), fields[i]) << i;

    ASSERT_TRUE(f.Parse(file, "types.vtf")) << f.ErrorText();
    VTFPropertiesBlock* block = PropertiesOf(f);
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    VTPropertyGroupAPI* read = block->GetPropertyGroup();
    ASSERT_EQ(read->GetNumProperties(), group->GetNumProperties());
    for (int i = 0; i < group->GetNumProperties(); ++i) {
        const VTPropertyValue* written = group->GetProperty(i);
        const VTPropertyValue* loaded = read->FindProperty(written->GetID());
        ASSERT_NE(loaded, nullptr) << written->GetID();
        EXPECT_EQ(loaded->GetDataType(), written->GetDataType()) << written->GetID();
        // Compares through operator!= for the full value, beyond the data type checked above.
        EXPECT_FALSE(*loaded != *written) << written->GetID();
    }
    EXPECT_TRUE(read->FindProperty(1)->GetPartItem() == key);
    VTRefCountClass::Release(group);
}

// The frame generator writes its lists (states, models, visible sets, vector
// and element results, transformations) as one record per item under the
// list's property ID; every record reads back, in order, and the lists come
// back whole.
TEST(VTFPropertiesWriter, ListsOfRepeatedIDsReadBackWhole) {
    VTFrameGenerator written;
    ASSERT_TRUE(written.SetStateIDs(VTIntArray(4, 5, 6)));
    ASSERT_TRUE(written.SetFEMModelIDs(VTIntArray(1, 2)));
    ASSERT_TRUE(written.SetVisibleSetIDs(VTIntArray(7, 8, 9)));
    ASSERT_TRUE(written.AddVectorResultID(VTResultID(20, -1)));
    ASSERT_TRUE(written.AddVectorResultID(VTResultID(21, 3)));
    VTResultIDArray elementResults;
    elementResults.Add(VTResultID(30, -1));
    elementResults.Add(VTResultID(31, -1));
    ASSERT_TRUE(written.SetElementResultIDs(elementResults));
    ASSERT_TRUE(written.SetTransformationResultIDs(VTIntArray(11, 12)));
    ASSERT_TRUE(written.SetNumInterstateFrames(2));
    // The frame generator context is a single user ID of -1.
    VTPropertyGroupAPI* group = NewGroup(VT_CT_FRAME_GENERATOR_SETTINGS, {-1});
    // Fills the group from the generator. Each list item becomes its own record, with list
    // properties repeating the same ID.
    ASSERT_TRUE(written.GetPropertyGroup(*group));
    for (Form form : {BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ParserFixture f;
        const std::string file = WriteVTF(f.File("lists.vtf"), form, [&](VTFParser& writer) {
            VTFPropertiesBlock block(&writer, 4);
            ASSERT_TRUE(block.WritePropertiesBlock(*group)) << vtftest::BlockErrorText(block);
        });
        ASSERT_TRUE(f.Parse(file, "lists.vtf")) << f.ErrorText();
        VTFPropertiesBlock* block = PropertiesOf(f, 4);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        const VTPropertyGroupAPI* read = block->GetPropertyGroup();
        // The count and order of properties must match, so records with repeated IDs are all kept,
        // not merged.
        ASSERT_EQ(read->GetNumProperties(), group->GetNumProperties());
        for (int i = 0; i < group->GetNumProperties(); ++i) {
            EXPECT_EQ(read->GetProperty(i)->GetID(), group->GetProperty(i)->GetID()) << i;
            EXPECT_FALSE(*read->GetProperty(i) != *group->GetProperty(i)) << i;
        }
        VTFrameGenerator back;
        // Rebuilds a generator from the loaded group. This only matches if each list's records
        // come back in order.
        ASSERT_TRUE(back.ApplyPropertyGroup(*read));
        EXPECT_EQ(back.GetStateIDList(), written.GetStateIDList());
        EXPECT_EQ(back.GetFEMModelIDList(), written.GetFEMModelIDList());
        EXPECT_EQ(back.GetVisibleSetIDList(), written.GetVisibleSetIDList());
        EXPECT_EQ(Pairs(back.GetElementResultIDList()), Pairs(written.GetElementResultIDList()));
        EXPECT_EQ(back.GetTransformationResultIDList(), written.GetTransformationResultIDList());
        VTResultIDArray vectors;
        ASSERT_TRUE(back.GetVectorResultIDs(vectors));
        // Section IDs survive per item, -1 for the first vector result and 3 for the second.
        EXPECT_EQ(Pairs(vectors), (std::vector<std::pair<int, int>>{{20, -1}, {21, 3}}));
        EXPECT_EQ(back.GetNumInterstateFrames(), 2);
    }
    VTRefCountClass::Release(group);
}

// A properties group of five million int records (6 kB compressed) grew its
// value list one bounded step at a time, copying the whole list each time:
// more than two minutes to read. The loader makes room for the values the
// header counts (as many as the section can hold) at once; the group reads
// in time in step with its size.
TEST(VTFPropertiesBlock, AGroupOfFiveMillionRecordsReadsInTimeInStepWithItsSize) {
    ParserFixture f;
    // The corpus file holds one compressed properties block of five million int records.
    ASSERT_TRUE(f.Parse(vtftest::CorpusFile("compressed_properties_group_of_5_million_records"))) << f.ErrorText();
    VTFPropertiesBlock* block = PropertiesOf(f);
    ASSERT_NE(block, nullptr);
    // Only ReadBlock is timed, not parsing the header.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const VTPropertyGroupAPI* group = block->GetPropertyGroup();
    ASSERT_EQ(group->GetNumProperties(), 5000000);
    // Checks the first and the last record, so the whole count was read into place.
    for (int i : {0, 4999999}) {
        EXPECT_EQ(group->GetProperty(i)->GetID(), 7);
        EXPECT_EQ(group->GetProperty(i)->GetInt(), 42);
    }
    // Seconds even with the sanitizers on a busy machine; minutes before.
    EXPECT_LT(seconds, 60.0);
    // Frees the five million loaded values before the fixture goes away.
    block->FreeBlock();
}
