// The VTF reader's precomputed cut planes, surfaces and particle traces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VTFReaderTestFiles.h"
#include "VTOCutIsoSettings.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataResults.h"
#include "VTODisplayParticleTrace.h"
#include "VTODisplayTools.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOParticleTraceSettings.h"

namespace vtfprecomputedtest {

using PrecomputedReader = vtfreaderfiles::ReaderFixture;

// The parser's block type of *RESULTS.
constexpr int kPrecomputedResultsType = 8;

// A triangle face set 12 over node block 12, a 4 x 5 grid in node block
// 30 with flags 31 and scalars 32, fringe values 20 and trace blocks 40, 41.
std::string Blocks() {
    std::string grid = "*NODES 30\n";
    std::string flags = "*RESULTS 31\n%DIMENSION 1\n%PER_NODE #30\n";
    std::string values = "*RESULTS 32\n%DIMENSION 1\n%PER_NODE #30\n";
    std::string extra = "*RESULTS 33\n%DIMENSION 1\n%PER_NODE #30\n";
    for (int i = 0; i < 25; ++i) extra += "1\n";
    for (int i = 0; i < 20; ++i) {
        grid += std::to_string(i % 4) + " " + std::to_string(i / 4) + " 0\n";
        flags += i % 2 ? "1\n" : "0\n";
        values += std::to_string(i) + "\n";
    }
    return "*VTF-1.00\n*NODES 12\n0 0 0\n1 0 0\n0 1 0\n"
           "*INDEXEDFACESET 12\n%NODES #12\n%MAP_NODE_INDICES\n1 2 -3\n"
           "*RESULTS 20\n%DIMENSION 1\n%PER_NODE #12\n1\n2\n3\n"
           "*RESULTS 21\n%DIMENSION 1\n%PER_NODE #12\n1\n2\n"
           "*RESULTS 22\n%DIMENSION 1\n%PER_NODE #12\n4.5\n" +
           grid + flags + values + extra +
           "*RESULTS 40\n%DIMENSION 3\n%PER_NODE #12\n0 0 0\n1 0 0\n2 0 0\n"
           "*RESULTS 41\n%DIMENSION 1\n%PER_NODE #12\n5\n6\n7\n";
}

std::string Item(const std::string& text) { return "*INTERNALSTRING 90\n" + text; }

// Cut plane 3 of the step as the reader gives it into `plane`.
bool CutPlaneAt(PrecomputedReader& f, int step, VTDisplayCutPlane* plane) {
    VTCutPlaneSettings settings;
    settings.SetID(3);
    return f.reader->GetCutPlane(nullptr, &settings, step, 0, plane, nullptr);
}

}  // namespace vtfprecomputedtest

using namespace vtfprecomputedtest;

// "%CUTPLANE 3 1" then "5 1 12,-1,-1,-1": frame 5 gets one cut-plane part,
// frame 6 nothing; the grid entry gives a 4 x 5 grid without vectors.
TEST(VTFReaderPrecomputed, CutPlanePartsAndGrid) {
    PrecomputedReader f;
    ASSERT_TRUE(
        f.OpenText(Blocks() + Item("%CUTPLANE 3 2\n5 1 12,-1,-1,-1\n7 1 12,22,-1,-1,2 GRID: 30,4,5,31,32,-1\n")))
        << f.ErrorText();
    VTDisplayCutPlane plane;
    ASSERT_TRUE(CutPlaneAt(f, 5, &plane)) << f.ErrorText();
    ASSERT_EQ(plane.GetNumParts(), 1);
    EXPECT_EQ(plane.GetPart(0)->GetKind(), 2);
    EXPECT_EQ(plane.GetPart(0)->GetPartScalarResult(), nullptr);
    EXPECT_EQ(plane.GetGrid(), nullptr);

    VTDisplayCutPlane none;
    EXPECT_FALSE(CutPlaneAt(f, 6, &none));
    EXPECT_EQ(none.GetNumParts(), 0);
    EXPECT_EQ(f.ErrorCode(), 0);

    VTDisplayCutPlane withGrid;
    ASSERT_TRUE(CutPlaneAt(f, 7, &withGrid)) << f.ErrorText();
    ASSERT_EQ(withGrid.GetNumParts(), 1);
    const VTPartScalarResult* fringes = withGrid.GetPart(0)->GetPartScalarResult();
    ASSERT_TRUE(fringes && fringes->GetDataResult());
    EXPECT_EQ(fringes->GetDataResult()->GetMapping(), 2);
    const VTCutPlaneGrid* grid = withGrid.GetGrid();
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->nI, 4);
    EXPECT_EQ(grid->nJ, 5);
    EXPECT_EQ(grid->vectors, nullptr);
    ASSERT_TRUE(grid->scalars);
    EXPECT_FLOAT_EQ((*grid->scalars)[19], 19.0f);
    EXPECT_EQ(grid->valid[1], 1);
    EXPECT_EQ(grid->valid[2], 0);
    EXPECT_FLOAT_EQ(grid->points[5].x, 1.0f);
}

// Lines that do not read whole hand nothing over and leave the display
// object as it was.
// A flag block longer than the grid sets only the grid's flags.
TEST(VTFReaderPrecomputed, GridFlagsStayInsideTheGrid) {
    PrecomputedReader f;
    ASSERT_TRUE(f.OpenText(Blocks() + Item("%CUTPLANE 3 1\n5 1 12,-1,-1,-1 GRID: 30,4,5,33,-1,-1\n"))) << f.ErrorText();
    VTDisplayCutPlane plane;
    ASSERT_TRUE(CutPlaneAt(f, 5, &plane)) << f.ErrorText();
    ASSERT_TRUE(plane.GetGrid());
    EXPECT_EQ(plane.GetGrid()->valid.GetNumItems(), 20);
    EXPECT_EQ(plane.GetGrid()->valid[19], 1);
}

TEST(VTFReaderPrecomputed, BrokenLinesHandNothingOver) {
    struct Case {
        const char* line;
        int code;
        const char* text;
    };
    const Case cases[] = {
        {"5 2 12,-1,-1,-1 13,-1,-1,-1\n", 1210, "Could not find IFS or node block for cutplane"},
        {"5 2 12,-1,-1,-1 12,21,-1,-1\n", 1007, "*RESULTS block 21 holds 2 values"},
        {"5 1 12,-1,-1\n", 1210, "Could not find vector results block for cutplane"},
        {"5 1 12,88,-1,-1\n", 1210, "Could not find scalar results block for cutplane"},
        {"5 1 12,-1,-1,-1 GRID: 30,5,5,31,32,-1\n", 1007, "Node block 30 holds 20 points"},
        {"5 1 12,-1,-1,-1 GRID: 30,100000,100000,31,-1,-1\n", 1007, "Illegal cutplane grid size"},
        {"5 1 12,-1,-1,-1 GRID: 30,4,5,77,-1,-1\n", 1210, "Could not find node and computed blocks for cutplane grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PrecomputedReader f;
        ASSERT_TRUE(f.OpenText(Blocks() + Item(std::string("%CUTPLANE 3 1\n") + c.line))) << f.ErrorText();
        VTDisplayCutPlane plane;
        EXPECT_FALSE(CutPlaneAt(f, 5, &plane));
        EXPECT_EQ(f.ErrorCode(), c.code);
        EXPECT_NE(f.ErrorText().find(c.text), std::string::npos) << f.ErrorText();
        EXPECT_EQ(plane.GetNumParts(), 0);
        EXPECT_EQ(plane.GetGrid(), nullptr);
    }
}

// A face set that names a node ID its node block lacks is refused.
TEST(VTFReaderPrecomputed, FaceSetReferencesAreChecked) {
    PrecomputedReader f;
    ASSERT_TRUE(f.OpenText("*VTF-1.00\n*NODES 12\n%WITH_ID\n1 0 0 0\n2 1 0 0\n3 0 1 0\n"
                       "*INDEXEDFACESET 12\n%NODES #12\n%MAP_NODE_IDS\n1 2 -9\n" +
                       Item("%ISOSURFACE 4 1\n5 1 12,-1,-1,-1\n")))
        << f.ErrorText();
    VTIsoSurfaceSettings settings;
    settings.SetID(4);
    VTDisplayIsoSurface surface;
    EXPECT_FALSE(f.reader->GetIsoSurface(nullptr, &settings, 5, 0, &surface, nullptr));
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_NE(f.ErrorText().find("has a reference to node"), std::string::npos) << f.ErrorText();
    EXPECT_EQ(surface.GetNumParts(), 0);
}

// "7 40,-1,41,-1" hands over positions and scalars.
TEST(VTFReaderPrecomputed, ParticleTrace) {
    PrecomputedReader f;
    ASSERT_TRUE(f.OpenText(Blocks() + Item("%PARTICLETRACE 2 1\n7 40,-1,41,-1\n"))) << f.ErrorText();
    VTParticleTraceSettings settings;
    settings.SetID(2);
    VTDisplayParticleTrace trace;
    ASSERT_TRUE(f.reader->GetParticleTrace(nullptr, &settings, 7, &trace, nullptr)) << f.ErrorText();
    ASSERT_EQ(trace.GetNumPoints(), 3);
    EXPECT_FLOAT_EQ(trace.GetPositions()[2].x, 2.0f);
    ASSERT_TRUE(trace.GetScalars());
    EXPECT_FLOAT_EQ((*trace.GetScalars())[1], 6.0f);
    EXPECT_FALSE(f.reader->GetParticleTrace(nullptr, &settings, 8, &trace, nullptr));

    PrecomputedReader g;
    ASSERT_TRUE(g.OpenText(Blocks() + Item("%PARTICLETRACE 2 1\n7 41,-1,-1,-1\n"))) << g.ErrorText();
    VTDisplayParticleTrace flat;
    EXPECT_FALSE(g.reader->GetParticleTrace(nullptr, &settings, 7, &flat, nullptr));
    EXPECT_EQ(g.ErrorCode(), 1007);

    // A missing position block is 1210.
    PrecomputedReader h;
    ASSERT_TRUE(h.OpenText(Blocks() + Item("%PARTICLETRACE 2 1\n7 45,-1,-1,-1\n"))) << h.ErrorText();
    EXPECT_FALSE(h.reader->GetParticleTrace(nullptr, &settings, 7, &flat, nullptr));
    EXPECT_EQ(h.ErrorCode(), 1210);
    EXPECT_NE(h.ErrorText().find("Could not find particle trace position block"), std::string::npos);
    EXPECT_EQ(flat.GetNumPoints(), 0);
}

// A flag is its value truncated to an integer, taken as a byte; values
// beyond the integers count as the integers' ends and not-a-number as 0.
TEST(VTFReaderPrecomputed, GridFlagsOfAnyValue) {
    const char* const values[] = {"2.9", "-0.5", "256", "257.5", "3.4e38", "-3.4e38", "nan", "1e10", "-1e10", "1"};
    std::string flags = "*RESULTS 34\n%DIMENSION 1\n%PER_NODE #30\n";
    for (int i = 0; i < 20; ++i) flags += std::string(values[i % 10]) + "\n";
    PrecomputedReader f;
    ASSERT_TRUE(f.OpenText(Blocks() + flags + Item("%CUTPLANE 3 1\n5 1 12,-1,-1,-1 GRID: 30,4,5,34,-1,-1\n")))
        << f.ErrorText();
    VTDisplayCutPlane plane;
    ASSERT_TRUE(CutPlaneAt(f, 5, &plane)) << f.ErrorText();
    ASSERT_TRUE(plane.GetGrid());
    const std::vector<int> expected = {2, 0, 0, 1, 255, 0, 0, 255, 0, 1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(plane.GetGrid()->valid[i], expected[static_cast<size_t>(i)]) << values[i];
}

// Times, scalars or vectors of another count than the positions, or from a
// block of the other dimension (the count would fit): the line fails with a
// reason and the display trace keeps what it held.
TEST(VTFReaderPrecomputed, ParticleTraceValuesOfAnotherCountHandNothingOver) {
    struct Case {
        const char* line;
        const char* text;
    };
    const Case cases[] = {
        {"8 42,41,-1,-1\n", "*RESULTS block 41 holds 3 values; the particle trace takes 2"},
        {"8 42,-1,41,-1\n", "*RESULTS block 41 holds 3 values; the particle trace takes 2"},
        {"8 42,-1,-1,40\n", "*RESULTS block 40 holds 3 vectors; the particle trace takes 2"},
        {"8 40,40,-1,-1\n", "*RESULTS block 40 holds no scalar values for the particle trace's times"},
        {"8 40,-1,40,-1\n", "*RESULTS block 40 holds no scalar values for the particle trace's scalars"},
        {"8 40,-1,-1,41\n", "*RESULTS block 41 holds no vectors for the particle trace's vectors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        PrecomputedReader f;
        const std::string twoPositions = "*RESULTS 42\n%DIMENSION 3\n%PER_NODE #12\n5 5 5\n6 6 6\n";
        ASSERT_TRUE(
            f.OpenText(Blocks() + twoPositions + Item(std::string("%PARTICLETRACE 2 2\n7 40,41,-1,-1\n") + c.line)))
            << f.ErrorText();
        VTParticleTraceSettings settings;
        settings.SetID(2);
        VTDisplayParticleTrace trace;
        ASSERT_TRUE(f.reader->GetParticleTrace(nullptr, &settings, 7, &trace, nullptr)) << f.ErrorText();
        EXPECT_FALSE(f.reader->GetParticleTrace(nullptr, &settings, 8, &trace, nullptr));
        EXPECT_EQ(f.ErrorCode(), 1007);
        EXPECT_NE(f.ErrorText().find(c.text), std::string::npos) << f.ErrorText();
        ASSERT_EQ(trace.GetNumPoints(), 3);
        EXPECT_FLOAT_EQ(trace.GetPositions()[2].x, 2.0f);
        ASSERT_TRUE(trace.GetTimes());
        EXPECT_EQ(trace.GetTimes()->GetNumItems(), 3);
    }
}

// A compressed file whose precomputed item names a *RESULTS block with a
// damaged data section: the item fails with 1105, the block's error chained,
// and hands nothing over.
TEST(VTFReaderPrecomputed, AResultsBlockThatDoesNotLoadIs1105WithItsErrorChained) {
    PrecomputedReader f;
    const std::string path = f.WriteForm(vtfblockfiles::COMPRESSED_FORM, [](VTFParser& writer) {
        // 64 nodes and values.
        vtfreaderfiles::WriteNodes(writer, 12, 64);
        vtfreaderfiles::WriteTriangleFaceSet(writer, 12, 12);
        VTFInternalStringBlock item(&writer, 90);
        item.SetText(VTString("%CUTPLANE 3 1\n5 1 12,22,-1,-1\n"));
        ASSERT_TRUE(item.WriteBlock()) << vtftest::BlockErrorText(item);
        VTFResultBlock values(&writer, 22);
        values.SetDimension(1);
        values.SetMapping(VTFResultBlock::PER_NODE);
        values.SetMapToBlock(12);
        VTFloatArray scalars;
        for (int i = 0; i < 64; ++i) scalars.Set(i, 0.5f * i);
        ASSERT_TRUE(values.SetScalarValues(scalars, nullptr));
        ASSERT_TRUE(values.WriteBlock()) << vtftest::BlockErrorText(values);
    });
    int64_t sectionStart = 0;
    int sectionSize = 0;
    {
        // Undamaged, the item reads; the parser tells where the results
        // block's data section lies (after its header of H bytes, counted
        // from the header-size field).
        PrecomputedReader whole;
        ASSERT_TRUE(whole.Open(path)) << whole.ErrorText();
        VTDisplayCutPlane plane;
        ASSERT_TRUE(CutPlaneAt(whole, 5, &plane)) << whole.ErrorText();
        ASSERT_EQ(plane.GetNumParts(), 1);
        const VTFBlock* block = whole.Block(kPrecomputedResultsType, 22);
        ASSERT_TRUE(block);
        sectionStart = block->GetFilePos();
        sectionSize = block->GetDataSize();
    }
    std::string bytes = vorntest::ReadFile(path);
    int headerSize = 0;
    ASSERT_LE(sectionStart + 4, static_cast<int64_t>(bytes.size()));
    std::memcpy(&headerSize, &bytes[static_cast<size_t>(sectionStart)], 4);
    sectionStart += headerSize;
    ASSERT_LE(sectionStart + sectionSize, static_cast<int64_t>(bytes.size()));
    // The writer stored these few values raw (the mark -1 before them);
    // the mark is turned into a stored size, so that the values are taken
    // for a bzip2 stream: the file still opens (the first pass does not
    // read sections), the block does not load.
    int mark = 0;
    std::memcpy(&mark, &bytes[static_cast<size_t>(sectionStart)], 4);
    ASSERT_EQ(mark, -1);
    const int storedSize = sectionSize - 4;
    std::memcpy(&bytes[static_cast<size_t>(sectionStart)], &storedSize, 4);
    vorntest::WriteFile(path, bytes);
    ASSERT_TRUE(f.Open(path)) << f.ErrorText();
    VTDisplayCutPlane plane;
    EXPECT_FALSE(CutPlaneAt(f, 5, &plane));
    EXPECT_EQ(f.ErrorCode(), 1105);
    VTError error;
    f.reader->GetError(error);
    EXPECT_NE(error.GetInnerError(), nullptr) << f.ErrorText();
    EXPECT_NE(f.ErrorText().find("Error reading data section of a block into memory"), std::string::npos)
        << f.ErrorText();
    EXPECT_EQ(plane.GetNumParts(), 0);
}
