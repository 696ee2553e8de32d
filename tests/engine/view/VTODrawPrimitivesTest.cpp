// The draw context's 3D arrow with its name and tick labels, and the tick
// labels along a segment.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTODrawContext.h"
#include "VTOLabels.h"

namespace primitivestest {

std::vector<std::string> Texts(VTDrawContext& dc) {
    std::vector<std::string> out;
    const VTLabelDrawer* drawer = dc.GetLabelDrawer();
    for (int i = 0; i < drawer->GetNumLabels(); ++i) out.push_back(drawer->GetLabel(i)->GetText().GetStr());
    return out;
}

// A 64 x 64 off-screen context seen with one model unit per pixel, looking
// down -z.
class ArrowTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
        ASSERT_TRUE(m_dc.SetViewport(0, 0, kSize, kSize, 1));
        ASSERT_TRUE(m_dc.SetProjection(-40.0f, 40.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(0.0f, 0.0f, float(kSize), float(kSize)), 1));
        m_dc.UpdateModelViewMatrix();
        m_dc.SetModelRadius(32.0f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_dc.SetDepthTest(true);
        glEnable(GL_LIGHT0);
    }
    void TearDown() override { m_dc.ReleaseRenderContext(); }

    vorntest::OffscreenGL m_gl{kSize, kSize};
    VTDrawContext m_dc;
};

}  // namespace primitivestest

using namespace primitivestest;

TEST(VTODrawPrimitives, TickLabelsAlongASegment) {
    const VTubyte rgb[3] = {10, 20, 30};
    VTDrawContext dc;
    // Length 10, at most 3 ticks: the step 5 gives 0 and 5; 10 lies at the
    // end, which gets no tick.
    ASSERT_TRUE(dc.DrawTickLabels(VTVector(0, 0, 0), VTVector(0, 10, 0), rgb, 3, "%g", false));
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{" 0", " 5"}));
    const VTLabel* five = dc.GetLabelDrawer()->GetLabel(1);
    EXPECT_FLOAT_EQ(five->GetPosition().y, 5.0f);
    EXPECT_FALSE(five->GetStyle().showBox);
    EXPECT_TRUE(five->GetStyle().showMarker);
    EXPECT_EQ(five->GetStyle().markerSize, 3);
    EXPECT_FLOAT_EQ(five->GetColor(3)[1], 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(five->GetColor(0)[3], 1.0f);
    dc.ClearQueuedLabels();

    // Zero skipped; an unchecked format falls back to "%g".
    ASSERT_TRUE(dc.DrawTickLabels(VTVector(0, 0, 0), VTVector(2, 0, 0), rgb, 5, "%s%n", true));
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{" 0.5", " 1", " 1.5"}));
    dc.ClearQueuedLabels();
    ASSERT_TRUE(dc.DrawTickLabels(VTVector(0, 0, 0), VTVector(1, 0, 0), rgb, 2, "%.2f", false));
    EXPECT_EQ(Texts(dc), (std::vector<std::string>{" 0.00", " 0.50"}));
    dc.ClearQueuedLabels();

    // A segment far too short for a step ends at once, without ticks; so do
    // one without length and one without ticks.
    EXPECT_FALSE(dc.DrawTickLabels(VTVector(0, 0, 0), VTVector(1e-35f, 0, 0), rgb, 3, "%g", false));
    EXPECT_FALSE(dc.DrawTickLabels(VTVector(1, 1, 1), VTVector(1, 1, 1), rgb, 3, "%g", false));
    EXPECT_FALSE(dc.DrawTickLabels(VTVector(0, 0, 0), VTVector(1, 0, 0), rgb, 0, "%g", false));
    EXPECT_EQ(dc.GetLabelDrawer()->GetNumLabels(), 0);
}

TEST_F(ArrowTest, SolidArrowWithNameAndTicks) {
    const VTubyte red[3] = {255, 0, 0};
    const VTubyte white[3] = {255, 255, 255};
    const VTString name("x");
    VTVector origin(8, 32, 0);
    ASSERT_TRUE(m_dc.DrawSolidArrow(origin, VTVector(2, 0, 0), 40.0f, red, white, &name, true, 4, true, 0.05f,
                                    0.1f, 0.2f, false));
    glFinish();
    // The lit shaft along y = 32 and the wider head near the tip.
    auto reddish = [&](int x, int y) {
        const vorntest::RGB p = m_gl.Pixel(x, y);
        return p.r > 60 && p.g < 30 && p.b < 30;
    };
    EXPECT_TRUE(reddish(20, 32));
    EXPECT_FALSE(reddish(20, 36)) << "the shaft's radius is 2";
    EXPECT_TRUE(reddish(42, 34)) << "the head's radius is 4";
    EXPECT_FALSE(reddish(52, 32)) << "the tip is at x = 48";

    // The name as a label at the tip, then the ticks from the origin moved
    // off the shaft towards the eye (+z) by the shaft radius, zero skipped:
    // the shaft's first 0.75 of the length holds 10 and 20.
    EXPECT_EQ(Texts(m_dc), (std::vector<std::string>{"x", " 10", " 20"}));
    const VTLabelDrawer* drawer = m_dc.GetLabelDrawer();
    EXPECT_FLOAT_EQ(drawer->GetLabel(0)->GetPosition().x, 48.0f);
    EXPECT_FALSE(drawer->GetLabel(0)->GetStyle().showBox);
    EXPECT_FALSE(drawer->GetLabel(0)->GetStyle().showMarker);
    EXPECT_FLOAT_EQ(origin.z, 2.0f);
    EXPECT_FLOAT_EQ(origin.x, 8.0f);
    EXPECT_FLOAT_EQ(drawer->GetLabel(1)->GetPosition().x, 18.0f);
    EXPECT_FLOAT_EQ(drawer->GetLabel(1)->GetPosition().z, 2.0f);

    // A zero direction draws nothing.
    EXPECT_FALSE(m_dc.DrawSolidArrow(origin, VTVector(0, 0, 0), 40.0f, red, white, nullptr, false, 0, false, 0.05f,
                                     0.1f, 0.2f, false));
}

TEST_F(ArrowTest, SolidArrowNameDrawnWithoutDepthTestUnlessKept) {
    const VTubyte red[3] = {255, 0, 0};
    const VTubyte white[3] = {255, 255, 255};
    const VTString name("WWW");
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // A wall in front of where the name goes.
        m_dc.SetLighting(false);
        glColor3ub(0, 0, 255);
        glBegin(GL_QUADS);
        glVertex3f(30, 20, 30);
        glVertex3f(64, 20, 30);
        glVertex3f(64, 64, 30);
        glVertex3f(30, 64, 30);
        glEnd();
        VTVector origin(8, 32, 0);
        ASSERT_TRUE(m_dc.DrawSolidArrow(origin, VTVector(1, 0, 0), 30.0f, red, white, &name, false, 0, false, 0.05f,
                                        0.1f, 0.2f, keep));
        glFinish();
        int whites = 0;
        for (int y = 30; y < 64; ++y)
            for (int x = 38; x < 64; ++x) whites += m_gl.Pixel(x, y) == vorntest::RGB{255, 255, 255} ? 1 : 0;
        if (keep) {
            EXPECT_EQ(whites, 0) << "hidden behind the wall";
        } else {
            EXPECT_GT(whites, 5) << "drawn over the wall";
        }
        EXPECT_EQ(m_dc.GetCachedDepthTest(), 1) << "the depth test is back on";
    }
}
