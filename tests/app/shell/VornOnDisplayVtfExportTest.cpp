// "export vtf" run by the real program: a start-up command file opens the
// sample, shows a fringe, the displaced shape and its sets, and exports all
// states and then the current one into a temporary folder; both files are
// read back with the VTF parser, and the window still shows the model.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOVTFBlock.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFParser.h"
#include "VTOVTFStepBlocks.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vtfexporte2e {

// The block type numbers this test hands to the parser's GetNumBlocks, GetBlock and FindBlock
// calls; the step-block types among them are cast to VTFDArireStepBlock in StepCounts.
enum { ELEMENTS = 6, GEOMETRY = 7, SCALAR = 9, VECTOR = 10, STATEINFO = 30, DISPLACEMENT = 31, SET = 32 };

// What a written VTF file holds, as far as this test looks.
struct VtfContent {
    // True only when the file's first three 32-bit words, read in host byte order, equal
    // VTF_MAGIC_1, VTF_MAGIC_2 and VTF_MAGIC_3 in turn; a file shorter than twelve bytes leaves it
    // false.
    bool binaryHeader = false;
    bool parsed = false;
    // When resolved is false only error is filled; every count stays zero and every list stays
    // empty.
    bool resolved = false;
    int elements = 0;
    int elementBlocks = 0;
    // One entry per block of that type, each being that block's step count: a single scalar block
    // of 5 steps gives {5}, two blocks of 5 and 1 give {5, 1}.
    std::vector<int> scalarSteps, vectorSteps, displacementSteps;
    std::vector<std::string> stateNames;
    int sets = 0;
    std::string error;
};

// Casts every block of the given type to a step block, so it must only be called with types whose
// blocks carry steps.
std::vector<int> StepCounts(VTFParser& parser, int type) {
    std::vector<int> counts;
    for (int i = 0; i < parser.GetNumBlocks(type); ++i)
        counts.push_back(static_cast<VTFDArireStepBlock*>(parser.GetBlock(type, i))->GetNumSteps());
    return counts;
}

// Reads the file twice, first raw for the magic words and then through the parser; a failed magic
// check does not stop the parse.
VtfContent ReadVtf(const std::string& path) {
    VtfContent content;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        int32_t magic[3] = {0, 0, 0};
        content.binaryHeader = fread(magic, 4, 3, file) == 3 && magic[0] == VTF_MAGIC_1 && magic[1] == VTF_MAGIC_2 &&
                               magic[2] == VTF_MAGIC_3;
        fclose(file);
    }
    VTDArireAPIInstance instance(1);
    VTFParser parser(&instance, VTString(path.c_str()));
    content.parsed = parser.ParseFile(nullptr);
    // The && skips ResolveReferences when the parse failed, so resolved implies parsed.
    content.resolved = content.parsed && parser.ResolveReferences(nullptr);
    if (!content.resolved) {
        VTError error;
        parser.GetError(error);
        content.error = error.GetText(false, -1).GetStr();
        return content;
    }
    content.elementBlocks = parser.GetNumBlocks(ELEMENTS);
    for (int i = 0; i < content.elementBlocks; ++i) {
        VTFBlock* block = parser.GetBlock(ELEMENTS, i);
        // Elements are counted only from blocks whose ReadBlock succeeds; a block that fails to
        // read adds nothing.
        if (block->ReadBlock()) content.elements += block->GetNumItems();
    }
    content.scalarSteps = StepCounts(parser, SCALAR);
    content.vectorSteps = StepCounts(parser, VECTOR);
    content.displacementSteps = StepCounts(parser, DISPLACEMENT);
    // Only the state info block with id 1 is read; when it is absent or unreadable, stateNames
    // stays empty.
    if (auto* info = static_cast<VTFDArireStateInfoBlock*>(parser.FindBlock(STATEINFO, 1)))
        if (info->ReadBlock())
            for (int i = 0; i < info->GetNumStates(); ++i) content.stateNames.push_back(info->GetState(i).m_name.GetStr());
    // Counts set blocks, not the items inside them.
    content.sets = parser.GetNumBlocks(SET);
    return content;
}

}  // namespace vtfexporte2e

using namespace vtfexporte2e;

TEST_F(VornOnDisplay, ExportVtfWritesAllStatesAndTheCurrentOne) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir folder;
    const std::string all = folder.File("all.vtf");
    const std::string current = folder.File("current.vtf");
    int before = 0, after = 0;
    RunWithScript(display,
                  "open " + sample +
                      "\nresults fringe GLOBAL, NODE, Displacement length\nresults displacements on\nset show -1\nexport vtf " +
                      all + "\nexport vtf " + current + ", current\n",
                  [&](Window window) {
                      // The view is sampled as soon as it settles and again after the
                      // current-state file resolves, so the two counts bracket the exports.
                      before = ModelPixelCount(SettledView(display, window));
                      // The all-states export comes earlier in the script, so waiting for the
                      // current-state file to resolve leaves both files written before the program
                      // is ended.
                      WaitUntil([&] { return vorntest::FileExists(current) && ReadVtf(current).resolved; });
                      after = ModelPixelCount(SettledView(display, window));
                  });
    ASSERT_TRUE(vorntest::FileExists(all));
    ASSERT_TRUE(vorntest::FileExists(current));
    EXPECT_GE(after, 50) << "the view no longer shows the model";
    EXPECT_GE(before, 50);

    const VtfContent a = ReadVtf(all);
    const VtfContent c = ReadVtf(current);
    for (const VtfContent* content : {&a, &c}) {
        EXPECT_TRUE(content->binaryHeader);
        ASSERT_TRUE(content->resolved) << content->error;
        // The sample's 36 model elements are written as the document's
        // engine geometry: 56 elements in the four part blocks.
        EXPECT_EQ(content->elements, 56);
        EXPECT_EQ(content->elementBlocks, 4);
        EXPECT_GT(content->sets, 0);
    }
    // The number of states in the all-states file is the step count each of its result blocks must
    // have: with 3 states, the scalar, vector and displacement lists must each be {3}, a single
    // block of 3 steps.
    const size_t n = a.stateNames.size();
    ASSERT_GE(n, 2u);
    EXPECT_EQ(a.scalarSteps, std::vector<int>{static_cast<int>(n)});
    EXPECT_EQ(a.vectorSteps, std::vector<int>{static_cast<int>(n)});
    EXPECT_EQ(a.displacementSteps, std::vector<int>{static_cast<int>(n)});
    // The current-state file holds one block per result kind with a single step, and its one state
    // carries the same name as the first state of the all-states file.
    EXPECT_EQ(c.scalarSteps, std::vector<int>{1});
    EXPECT_EQ(c.vectorSteps, std::vector<int>{1});
    EXPECT_EQ(c.displacementSteps, std::vector<int>{1});
    ASSERT_EQ(c.stateNames.size(), 1u);
    EXPECT_EQ(c.stateNames[0], a.stateNames[0]);
    for (const std::string& name : a.stateNames) EXPECT_FALSE(name.empty());
}
