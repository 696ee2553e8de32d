// The binary data sections of the element, node and result blocks, written
// from whole arrays, against the record-by-record layout built here value by
// value: IDs in front of each record, node numbers 1-based, and enough
// records that a section spans several of the writer's pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "VTFBlockFiles.h"
#include "VTOElementTypeTable.h"
#include "VTOVTFElementBlock.h"

using namespace vtfblockfiles;

namespace vtfrecordbytestest {

// Records enough for a section of several 64 KB pieces.
constexpr int kManyRecords = 5000;

struct Bytes {
    std::string data;
    void Int(int value) {
        const int32_t v = value;
        data.append(reinterpret_cast<const char*>(&v), 4);
    }
    void Float(float value) { data.append(reinterpret_cast<const char*>(&value), 4); }
};

// The payload of a binary block: after the block's `headerBytes` (its code,
// ID and header record), before its end marker.
std::string Payload(const std::string& file, size_t headerBytes) {
    const size_t start = FileHeaderSize(BINARY_FORM) + headerBytes;
    if (file.size() < start + 4) return std::string();
    return file.substr(start, file.size() - start - 4);
}

}  // namespace vtfrecordbytestest

using namespace vtfrecordbytestest;

TEST(VTFRecordBytes, ElementGroupsWithIDsAcrossPieces) {
    vorntest::TempDir folder;
    Bytes expected;
    const std::string file = WriteVTF(folder.File("elements.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFElementBlock block(&writer, 2);
        block.SetNodeBlockID(1);
        block.SetMapMode(VTFElementBlock::MAP_NODE_INDICES);
        auto* hexahedra = new VTFElementGroup;
        hexahedra->m_iElementType = VT_ELEMENT_HEXAHEDRON;
        hexahedra->m_iElementCount = kManyRecords;
        auto* beams = new VTFElementGroup;
        beams->m_iElementType = VT_ELEMENT_BEAM;
        beams->m_iElementCount = 3;
        beams->m_iCrossSectionsID = 4;
        for (int e = 0; e < kManyRecords; ++e) {
            ASSERT_TRUE(hexahedra->m_ids.Add(10 + 3 * e));
            for (int v = 0; v < 8; ++v) ASSERT_TRUE(hexahedra->m_connectivity.Add(7 * e + v));
        }
        for (int e = 0; e < 3; ++e) {
            ASSERT_TRUE(beams->m_ids.Add(-e));
            for (int v = 0; v < 2; ++v) ASSERT_TRUE(beams->m_connectivity.Add(e + v));
        }
        for (const VTFElementGroup* group : {hexahedra, beams}) {
            for (int value : {20, VTFGetElementCode(group->m_iElementType), group->m_iElementCount,
                              group->m_iCrossSectionsID, group->m_iDirectionsID})
                expected.Int(value);
            const int k = VTElementTypeTable[group->m_iElementType].iNumNodes;
            for (int e = 0; e < group->m_iElementCount; ++e) {
                expected.Int(group->m_ids[e]);
                for (int v = 0; v < k; ++v) expected.Int(group->m_connectivity[e * k + v] + 1);
            }
        }
        ASSERT_TRUE(block.AddGroup(hexahedra));
        ASSERT_TRUE(block.AddGroup(beams));
        ASSERT_TRUE(block.WriteBlock());
    });
    // Code, ID, the 124 bytes of the header record.
    EXPECT_TRUE(Payload(file, 8 + 124) == expected.data) << file.size();
}

TEST(VTFRecordBytes, NodesAndVectorsWithIDsAcrossPieces) {
    vorntest::TempDir folder;
    Bytes nodesExpected, vectorsExpected;
    std::string nodesFile, vectorsFile;
    VTIntArray ids;
    VTVectorArray values;
    for (int i = 0; i < kManyRecords; ++i) {
        ASSERT_TRUE(ids.Add(5 + i));
        ASSERT_TRUE(values.Set(i, VTVector(0.5f * i, -1.25f * i, 3.0f + i)));
    }
    for (int i = 0; i < kManyRecords; ++i) {
        for (Bytes* bytes : {&nodesExpected, &vectorsExpected}) {
            bytes->Int(ids[i]);
            bytes->Float(values[i].x);
            bytes->Float(values[i].y);
            bytes->Float(values[i].z);
        }
    }
    nodesFile = WriteVTF(folder.File("nodes.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFNodeBlock block(&writer, 1);
        ASSERT_TRUE(block.SetNodes(&values[0].x, kManyRecords, ids.GetData()));
        ASSERT_TRUE(block.WriteBlock());
    });
    vectorsFile = WriteVTF(folder.File("vectors.vtf"), BINARY_FORM, [&](VTFParser& writer) {
        VTFResultBlock block(&writer, 3);
        block.SetDimension(3);
        block.SetMapping(VTFResultBlock::PER_NODE);
        block.SetMapToBlock(1);
        ASSERT_TRUE(block.SetVectorValues(values, &ids));
        ASSERT_TRUE(block.WriteBlock());
    });
    // Node block: code, ID, 16 bytes of header record; result block: code,
    // ID, 28 bytes of header record.
    EXPECT_TRUE(Payload(nodesFile, 8 + 16) == nodesExpected.data) << nodesFile.size();
    EXPECT_TRUE(Payload(vectorsFile, 8 + 28) == vectorsExpected.data) << vectorsFile.size();
}

// Records of no bytes (no ID and no values, as elements of no nodes without
// IDs have) write nothing, with or without an addend, and do not fail.
TEST(VTFRecordBytes, RecordsOfNoBytesWriteNothing) {
    vorntest::TempDir folder;
    const int values[1] = {7};
    for (int add : {0, 1}) {
        SCOPED_TRACE(add);
        const std::string file = WriteVTF(folder.File("empty.vtf"), BINARY_FORM, [&](VTFParser& writer) {
            const int64_t before = writer.GetOutputBytes();
            EXPECT_TRUE(writer.WriteRecords(nullptr, values, 0, 1000, add));
            EXPECT_TRUE(writer.WriteRecords(nullptr, nullptr, 0, 1000, add));
            EXPECT_EQ(writer.GetOutputBytes(), before);
            EXPECT_EQ(writer.GetFailureCount(), 0);
        });
        EXPECT_EQ(file.size(), FileHeaderSize(BINARY_FORM));
    }
}
