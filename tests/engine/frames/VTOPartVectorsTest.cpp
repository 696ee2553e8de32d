// Vector glyphs of a part: which positions are drawn for the start offset and
// skip-by of the vector settings, the drawer shared by the parts of one draw
// context, and the anchors of per-polygon vectors.
#include <gtest/gtest.h>

#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOVectorDrawer.h"

namespace {

// 100 pixels across a 10-unit view makes one model unit 10 pixels; Drawn converts node positions
// to pixels with this scale.
const int kPixels = 100;

// An orthographic view of [0, 10] x [0, 10]; parts of ten nodes along
// y = row at x = 0.5, 1.5, ... 9.5, each with an upward vector of length 1
// per node, drawn as lines.
class PartVectorsTest : public ::testing::Test {
protected:
    // The order matters: the frame must belong to the frame set before SetFrame, and the render
    // context must be set and current before the viewport and projection are set.
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        VTRefCountClass::AddRef(frameSet);
        frame = new VTFrame();
        frame->SetFrameSet(frameSet);
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        // The test expects null back from setting the render context on a fresh draw context.
        ASSERT_EQ(nullptr, dc.SetRenderContext(&gl.Context()));
        ASSERT_TRUE(dc.MakeCurrent());
        ASSERT_TRUE(dc.SetViewport(0, 0, kPixels, kPixels, 1));
        ASSERT_TRUE(dc.SetProjection(-50.0f, 50.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                     VTFloatRect(0.0f, 0.0f, 10.0f, 10.0f), 1));
        dc.UpdateModelViewMatrix();
        dc.SetModelRadius(10.0f);
        dc.SetLighting(false);
        // A black background means any pixel with red above 100 can only come from a glyph.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        settings = new VTVectorSettings();
        // AddPart gives each part a vector result with this same ID (1, -1), so these settings
        // govern the drawing.
        ASSERT_TRUE(settings->SetResultID(VTResultID(1, -1)));
        ASSERT_TRUE(frameSet->AddVectorSettings(settings));
    }
    // The render context is released before the frame set so the context is gone before the parts'
    // drawing objects go.
    void TearDown() override {
        dc.ReleaseRenderContext();
        VTRefCountClass::Release(frameSet);
    }

    VTPart* AddPart(float row) {
        VTPart* part = frameSet->CreatePart();
        // The part reference takes the part count before AddPart, so its index is the position the
        // part gets.
        part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
        EXPECT_GE(frame->AddPart(part), 0);
        // Attributes are sized to the new part count; without this GetPartAttributes of the new
        // part would have no record to return.
        EXPECT_TRUE(frameSet->SetNumPartAttributes(frame->GetNumParts()));
        // Without arrow heads each glyph is a plain vertical line over its node, which keeps lit
        // pixels in the node's column.
        part->GetPartAttributes()->SetDrawVectorArrowHeads(false);
        VTNodes* nodes = new VTNodes();
        VTDataPartVectorResult* data = new VTDataPartVectorResult();
        EXPECT_TRUE(data->SetNumVectors(10, false));
        for (int i = 0; i < 10; ++i) {
            nodes->AddNode(VTVector(0.5f + float(i), row, 0.0f));
            data->SetVector(i, VTVector(0.0f, 1.0f, 0.0f));
        }
        data->SetMapping(1);
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(nodes);
        part->SetNodes(display);
        VTPartVectorResult* result = new VTPartVectorResult();
        result->SetResultID(VTResultID(1, -1));
        result->SetDataResult(data);
        EXPECT_GE(part->AddVectorResult(result), 0);
        return part;
    }
    // Both properties go in one group, so every case sets start offset and skip-by together.
    void Skip(int startOffset, int skipBy) {
        VTPropertyGroupAPI group;
        group.SetClassType(VT_CT_VECTOR_SETTINGS);
        group.SetInt(VT_PI_VA_DRAW_START_OFFSET, startOffset);
        group.SetInt(VT_PI_VA_DRAW_SKIP_BY, skipBy);
        ASSERT_TRUE(settings->ApplyPropertyGroup(group));
    }
    // The node positions with a glyph above them in the row.
    std::vector<int> Drawn(float row) {
        // Rendering must finish before the pixels are read.
        glFinish();
        std::vector<int> drawn;
        for (int i = 0; i < 10; ++i) {
            // The line lies on a pixel edge: either neighbour may be lit.
            const int x = int((0.5f + float(i)) * kPixels / 10.0f), y = int((row + 0.5f) * kPixels / 10.0f);
            if (gl.Pixel(x, y).r > 100 || gl.Pixel(x - 1, y).r > 100) drawn.push_back(i);
        }
        return drawn;
    }

    vorntest::OffscreenGL gl{kPixels, kPixels};
    VTDrawContext dc;
    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    VTVectorSettings* settings = nullptr;
};

TEST_F(PartVectorsTest, StartOffsetAndSkipBy) {
    // Skip-by counts the nodes left out between glyphs: start 1, skip 2 steps by 3 to give 1, 4,
    // 7; start -4, skip 4 steps by 5 and gives 0, 5, the same as start 0.
    const struct {
        int start, skip;
        std::vector<int> drawn;
    } cases[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {1, 2, {1, 4, 7}},
        {-4, 4, {0, 5}},
        {0, -3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // a skip-by below 0 steps by 1
    };
    VTPart* part = AddPart(2.0f);
    for (const auto& c : cases) {
        // Each case clears first so glyphs of the earlier case do not count.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Skip(c.start, c.skip);
        ASSERT_TRUE(part->DrawVectors(&dc, nullptr));
        EXPECT_EQ(Drawn(2.0f), c.drawn) << c.start << " " << c.skip;
    }
}

TEST_F(PartVectorsTest, PartsOfOneDrawContextShareOneDrawer) {
    VTPart* low = AddPart(2.0f);
    VTPart* high = AddPart(6.0f);
    ASSERT_TRUE(low->DrawVectors(&dc, nullptr));
    ASSERT_TRUE(high->DrawVectors(&dc, nullptr));
    // Two parts drew, yet the draw context holds a single object: the second part reused the
    // drawer of the first.
    EXPECT_EQ(dc.GetNumContextObjects(), 1);
    VTContextObject* drawer = dc.GetContextObject(199, VTVectorDrawer::TYPE_CODE);
    ASSERT_NE(drawer, nullptr);
    // The drawer is found by ID 199 and the drawer type code, and its name carries that ID.
    EXPECT_STREQ(drawer->GetName().GetStr(), "VD_NORM_199");
    EXPECT_EQ(Drawn(2.0f).size(), 10u);
    EXPECT_EQ(Drawn(6.0f).size(), 10u);
}

TEST_F(PartVectorsTest, HiddenSettingsDrawNothing) {
    VTPart* part = AddPart(2.0f);
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_VECTOR_SETTINGS);
    group.SetBool(VT_PB_VA_SHOW_VECTORS, false);
    ASSERT_TRUE(settings->ApplyPropertyGroup(group));
    // With vectors hidden, DrawVectors still reports success but lights no pixel.
    ASSERT_TRUE(part->DrawVectors(&dc, nullptr));
    EXPECT_TRUE(Drawn(2.0f).empty());
}

}  // namespace
