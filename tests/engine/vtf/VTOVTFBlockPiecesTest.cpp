// The fill and query pieces of the element, geometry, set and
// transformation-result blocks that the export and the reader call.
#include <gtest/gtest.h>

#include <vector>

#include "VTFBlockFiles.h"

namespace vtfpiecestest {

// Puts the given IDs in order into a new heap group, duplicates included, and sets the element
// count to the list length.
VTFElementGroup* NewPiecesGroup(std::initializer_list<int> ids) {
    auto* group = new VTFElementGroup;
    for (int id : ids) group->m_ids.Add(id);
    group->m_iElementCount = static_cast<int>(ids.size());
    return group;
}

// Builds a heap step with its number, its geometry ID and the element block IDs in the given
// order.
VTFDArireGeometryStep* NewPiecesStep(int number, int geometryID, std::initializer_list<int> elementBlocks) {
    auto* step = new VTFDArireGeometryStep;
    step->m_iStepNumber = number;
    step->m_iGeometryID = geometryID;
    for (int id : elementBlocks) step->m_elementIDs.Add(id);
    return step;
}

}  // namespace vtfpiecestest

using namespace vtfpiecestest;

// The index counts across groups. The first 21 sits at position 1 of the second group, after the
// three IDs of the first group, giving 4. The later duplicate 21 does not change that, and an
// absent ID gives -1.
TEST(VTFBlockPieces, ElementIndexRunsOverTheGroups) {
    VTFElementBlock block(nullptr, 1);
    ASSERT_TRUE(block.AddGroup(NewPiecesGroup({10, 11, 12})));
    ASSERT_TRUE(block.AddGroup(NewPiecesGroup({20, 21, 22, 21})));
    EXPECT_EQ(block.FindElementIndex(21), 4);
    EXPECT_EQ(block.FindElementIndex(10), 0);
    EXPECT_EQ(block.FindElementIndex(99), -1);
    EXPECT_EQ(block.GetElementGroup(1)->m_iElementCount, 4);
    // A block with no part assigned reports part ID -1.
    EXPECT_EQ(block.GetPartID(), -1);
}

// GetGeometryIDs appends to the array, so the 100 already in it stays first. Step 1 has geometry
// ID -1 and reports its step number 1 instead. Step 3's ID 0 is kept as 0.
TEST(VTFBlockPieces, GeometryIDsOfSteps) {
    VTFDArireGeometryBlock block(nullptr, 1);
    ASSERT_TRUE(block.AddStep(NewPiecesStep(1, -1, {4, 5})));
    ASSERT_TRUE(block.AddStep(NewPiecesStep(2, 7, {5, 6})));
    ASSERT_TRUE(block.AddStep(NewPiecesStep(3, 0, {8})));
    VTIntArray ids;
    ids.Add(100);
    ASSERT_TRUE(block.GetGeometryIDs(ids));
    EXPECT_EQ(std::vector<int>(ids.GetData(), ids.GetData() + ids.GetNumItems()), std::vector<int>({100, 1, 7, 0}));
    // Element block 5 appears in steps 1 and 2, and the value from step 1 is returned. A block
    // found in no step gives -1.
    EXPECT_EQ(block.FindGeometryIDOfElementBlock(5), 1);
    EXPECT_EQ(block.FindGeometryIDOfElementBlock(6), 7);
    EXPECT_EQ(block.FindGeometryIDOfElementBlock(8), 0);
    EXPECT_EQ(block.FindGeometryIDOfElementBlock(9), -1);
}

TEST(VTFBlockPieces, SetAndTransformationResultFields) {
    VTFSetBlock set(nullptr, 1);
    // A set type of 2 is refused, and the type stays at 4.
    EXPECT_FALSE(set.SetSetType(2));
    EXPECT_EQ(set.GetSetType(), 4);

    VTFTransformationResultBlock result(nullptr, 1);
    // A new result block has no matrix, and both of its block IDs are -1.
    EXPECT_EQ(result.GetMatrix(), nullptr);
    EXPECT_EQ(result.GetIFSBlockID(), -1);
    EXPECT_EQ(result.GetElementBlockID(), -1);
    VTMatrix4 matrix;
    matrix.m[12] = 5;
    ASSERT_TRUE(result.SetMatrix(matrix));
    matrix.m[12] = 6;
    ASSERT_TRUE(result.SetMatrix(matrix));
    // The later SetMatrix call wins.
    EXPECT_EQ(result.GetMatrix()->m[12], 6);
    result.SetIFSBlockID(3);
    result.SetElementBlockID(4);
    EXPECT_EQ(result.GetIFSBlockID(), 3);
    EXPECT_EQ(result.GetElementBlockID(), 4);
}

// A text line's words counted as the split makes them: blanks, tabs and
// commas separate, runs of them and separators at either end make no word.
TEST(VTFBlockPieces, WordsCountedAsSplit) {
    // Each entry of counts is the expected word count for the line at the same index. The trailing
    // "\r\n" makes no word, and "%WITH_ID" counts as one word.
    const char* lines[] = {"", "   ", "1 2 3", "  1\t2,3  ", "1,,2", ",1,", "%WITH_ID", "1 2 3 4 5 6 7 8 9\r\n"};
    const int counts[] = {0, 0, 3, 3, 2, 1, 1, 9};
    for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
        const VTString line(lines[i]);
        EXPECT_EQ(VTFBlock::CountWords(line), counts[i]) << '"' << lines[i] << '"';
        // CountWords must agree with the size of the SplitWords result for every line.
        EXPECT_EQ(VTFBlock::CountWords(line), static_cast<int>(VTFBlock::SplitWords(line).size())) << lines[i];
    }
}
