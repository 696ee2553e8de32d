// The result block's loading and its accessors of the loaded values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VTFBlockFiles.h"

using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfresultreadertest {

// Finds the loaded result block by ID among blocks of kind 8. The default ID 2 is the one every
// writer in this file uses.
VTFResultBlock* LoadedResults(ParserFixture& f, int id = 2) {
    return static_cast<VTFResultBlock*>(f.parser->FindBlock(8, id));
}

// Values that no text form rounds.
const float kScalars[] = {1.5f, -2.25f, 0.125f, 1e6f};

}  // namespace vtfresultreadertest

using namespace vtfresultreadertest;

TEST(VTFResultReader, ValuesInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        for (int dimension : {1, 3}) {
            for (bool withIDs : {false, true}) {
                SCOPED_TRACE(std::string(FormName(form)) + " dimension " + std::to_string(dimension) +
                             (withIDs ? " ids" : ""));
                ParserFixture f;
                VTIntArray ids;
                // The IDs are out of order, so a lookup must give the position in file order: 30
                // stands third and gives index 2.
                for (int id : {40, 10, 30, 20}) ids.Add(id);
                const std::string file = WriteVTF(f.File("values.vtf"), form, [&](VTFParser& writer) {
                    VTFResultBlock block(&writer, 2);
                    block.SetDimension(dimension);
                    block.SetMapToBlock(1);
                    if (dimension == 1) {
                        VTFloatArray values;
                        for (float v : kScalars) values.Set(values.GetNumItems(), v);
                        ASSERT_TRUE(block.SetScalarValues(values, withIDs ? &ids : nullptr));
                    } else {
                        VTVectorArray values;
                        for (int i = 0; i < 4; ++i) values.Set(i, VTVector(kScalars[i], -kScalars[i], 2.0f * i));
                        ASSERT_TRUE(block.SetVectorValues(values, withIDs ? &ids : nullptr));
                    }
                    ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
                });
                ASSERT_TRUE(f.Parse(file)) << f.ErrorText();
                VTFResultBlock* block = LoadedResults(f);
                ASSERT_NE(block, nullptr);
                // The accessors load on demand.
                if (dimension == 1) {
                    // Only the accessor matching the dimension yields values. The other returns
                    // null without loading anything.
                    EXPECT_EQ(block->GetVectorResults(), nullptr);
                    VTFloatArray* values = block->GetScalarResults();
                    ASSERT_NE(values, nullptr) << vtftest::BlockErrorText(*block);
                    ASSERT_EQ(values->GetNumItems(), 4);
                    for (int i = 0; i < 4; ++i) EXPECT_EQ((*values)[i], kScalars[i]);
                } else {
                    EXPECT_EQ(block->GetScalarResults(), nullptr);
                    VTVectorArray* values = block->GetVectorResults();
                    ASSERT_NE(values, nullptr) << vtftest::BlockErrorText(*block);
                    ASSERT_EQ(values->GetNumItems(), 4);
                    for (int i = 0; i < 4; ++i) EXPECT_EQ((*values)[i], VTVector(kScalars[i], -kScalars[i], 2.0f * i));
                }
                EXPECT_TRUE(block->IsLoaded());
                // HasIDIndex follows whether IDs were written. Without them, the lookup numbers
                // values from 1, so ID 1 gives index 0.
                EXPECT_EQ(block->HasIDIndex(), withIDs);
                if (withIDs) {
                    VTIntArray* read = block->GetIDs();
                    ASSERT_NE(read, nullptr);
                    EXPECT_TRUE(*read == ids);
                    EXPECT_EQ(block->GetIndexOfID(30), 2);
                    EXPECT_EQ(block->GetIndexOfID(50), -1);
                } else {
                    EXPECT_EQ(block->GetIDs(), nullptr);
                    EXPECT_EQ(block->GetIndexOfID(1), 0);
                }
                // FreeBlock drops the loaded values: the block reports not loaded and zero items
                // until it is loaded again.
                block->FreeBlock();
                EXPECT_FALSE(block->IsLoaded());
                EXPECT_EQ(block->GetNumItems(), 0);
            }
        }
    }
}

TEST(VTFResultReader, EmptyBlockLoadsWithoutReading) {
    vtftest::BinaryFile file;
    // 0 values and a data section that holds nothing readable.
    file.Header().Block(1001, 1, vtftest::BinaryFile().Int(0).Int(1).Get(), vtftest::BinaryFile().Float(0).Float(0).Float(0).Get());
    // The result block's last header field, its value count, is 0, and its data section is empty.
    // The block with ID 1 before it gives the file its first block.
    file.Block(1009, 2, vtftest::BinaryFile().Int(1).Int(1).Int(0).Int(0).Int(0).Get(), "");
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFResultBlock* block = LoadedResults(f);
    // Loading zero values must succeed and leave a non-null scalar array of zero items.
    ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
    EXPECT_TRUE(block->IsLoaded());
    ASSERT_NE(block->GetScalarResults(), nullptr);
    EXPECT_EQ(block->GetScalarResults()->GetNumItems(), 0);
}

// A count the data section cannot hold fails before the values are sized,
// and a failed load keeps nothing.
TEST(VTFResultReader, CountsBeyondTheSection) {
    // The last header int is the value count. 1000000000 floats against a section of six floats,
    // 24 bytes, is refused while the file is first parsed.
    const std::string header = vtftest::BinaryFile().Int(1).Int(1).Int(0).Int(0).Int(1000000000).Get();
    const std::string data = vtftest::BinaryFile().Float(1).Float(2).Float(3).Float(4).Float(5).Float(6).Get();
    {
        vtftest::BinaryFile file;
        file.Header().Block(1009, 2, header, data);
        ParserFixture f;
        EXPECT_FALSE(f.Parse(file.Get()));
        EXPECT_NE(f.ErrorText().find("more than the data section holds"), std::string::npos) << f.ErrorText();
    }
    // A compressed section whose count passes the first pass: the load
    // compares it with the expanded section.
    vtftest::BinaryFile file;
    // Here the count is 100000000 instead, and the section is stored compressed.
    file.Header(2, 1).Block(1009, 2, vtftest::BinaryFile().Int(1).Int(1).Int(0).Int(0).Int(100000000).Get(), data);
    ParserFixture f;
    ASSERT_TRUE(f.Parse(file.Get())) << f.ErrorText();
    VTFResultBlock* block = LoadedResults(f);
    // The load fails, and the block keeps nothing: the accessor gives null, the block is not
    // loaded with zero items, and the parser is not left in memory mode.
    EXPECT_EQ(block->GetScalarResults(), nullptr);
    EXPECT_FALSE(block->IsLoaded());
    EXPECT_EQ(block->GetNumItems(), 0);
    EXPECT_FALSE(f.parser->IsMemoryMode());
}
