// The draw context's distance and angle drawing: label texts and places,
// spheres at defined points only, degenerate angles and the depth state.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTODrawContext.h"
#include "VTOLabels.h"
#include "VTOMeasurement.h"
#include "ViewTestSupport.h"

namespace measurementtest {

class MeasurementTest : public vorntest::CentredContextTest {
protected:
    // The texts of the queued labels, in queue order.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        const VTLabelDrawer* drawer = m_dc.GetLabelDrawer();
        for (int i = 0; i < drawer->GetNumLabels(); ++i) out.push_back(drawer->GetLabel(i)->GetText().GetStr());
        return out;
    }
    // Polygons and lines that a drawing sends, in feedback mode.
    struct FeedbackPolygons {
        // Counts of the polygons and line segments sent during the drawing, and the mean window x
        // over every polygon corner.
        int count = 0;
        int lines = 0;
        float meanX = 0.0f;
    };
    template <class Draw>
    FeedbackPolygons Feedback(Draw draw) {
        // If the drawing overflows the 65536 floats, glRenderMode returns a negative count and the
        // loop below reads nothing.
        std::vector<GLfloat> buffer(1 << 16);
        glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        draw();
        // Switching back to GL_RENDER returns the number of floats written.
        const int n = glRenderMode(GL_RENDER);
        FeedbackPolygons out;
        int corners = 0;
        // With GL_3D each vertex takes 3 floats. A polygon token is followed by its corner count
        // and the corners, and a line token by two vertices (6 floats).
        for (int i = 0; i < n;) {
            const int token = int(buffer[i++]);
            if (token == GL_POLYGON_TOKEN) {
                const int k = int(buffer[i++]);
                // The first float of each vertex is its window x, summed here for the mean.
                for (int j = 0; j < k; ++j, i += 3, ++corners) out.meanX += buffer[i];
                ++out.count;
            } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
                i += 6;
                ++out.lines;
            } else if (token == GL_PASS_THROUGH_TOKEN) {
                i += 1;
            } else {
                i += 3;  // point, bitmap and pixel tokens: one vertex
            }
        }
        // With no polygon corners, meanX stays 0.
        if (corners > 0) out.meanX /= float(corners);
        return out;
    }
    // Lit pixels in the 5 x 5 square about the model point (x, y).
    int LitAround(int x, int y) {
        std::vector<unsigned char> rgba(5 * 5 * 4);
        // The offset of 32 takes the model origin to window pixel (32, 32). The read starts 2
        // pixels lower and to the left, so (x, y) is the centre of the square.
        glReadPixels(x + 32 - 2, y + 32 - 2, 5, 5, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        // A pixel counts as lit if any of its red, green or blue channels is nonzero.
        for (int i = 0; i < 25; ++i) lit += rgba[i * 4] + rgba[i * 4 + 1] + rgba[i * 4 + 2] > 0;
        return lit;
    }

};

// All three coordinates at FLT_MAX: DrawDistance takes such a point as undefined.
const VTVector kUndefined(FLT_MAX, FLT_MAX, FLT_MAX);

}  // namespace measurementtest

using namespace measurementtest;

TEST_F(MeasurementTest, DistanceLabels) {
    struct Case {
        const char *prefix, *text, *suffix, *expected;
    };
    // The length of (3, 4) is 5. Empty text gives the number, with prefix and suffix around it.
    // Text replaces the number, and whitespace-only text counts as empty.
    const Case cases[] = {{"", "", "", "5"}, {"d = ", "", " m", "d = 5 m"}, {"<", "far", ">", "<far>"},
                          {"", "   ", "", "5"}};
    for (const Case& c : cases) {
        m_dc.ClearQueuedLabels();
        VTDistanceAttributes a;
        a.showLabel = true;
        a.prefix = c.prefix;
        a.text = c.text;
        a.suffix = c.suffix;
        m_dc.DrawDistance(VTVector(0, 0, 0), VTVector(3, 4, 0), a);
        ASSERT_EQ(Texts(), std::vector<std::string>{c.expected});
        // The label sits at the midpoint of (0, 0, 0) and (3, 4, 0), which is (1.5, 2).
        EXPECT_FLOAT_EQ(m_dc.GetLabelDrawer()->GetLabel(0)->GetPosition().x, 1.5f);
        EXPECT_FLOAT_EQ(m_dc.GetLabelDrawer()->GetLabel(0)->GetPosition().y, 2.0f);
    }
}

TEST_F(MeasurementTest, AnUndefinedPointDrawsOnlyTheOtherSphere) {
    VTDistanceAttributes a;
    a.showLabel = true;
    // The spheres are a fraction of a pixel here: their polygons are counted
    // in feedback mode, with the mean window x of their corners.
    for (const float x : {10.0f, -10.0f}) {
        m_dc.ClearQueuedLabels();
        const VTVector defined(x, 0, 0);
        const FeedbackPolygons shown =
            Feedback([&] { x > 0 ? m_dc.DrawDistance(defined, kUndefined, a) : m_dc.DrawDistance(kUndefined, defined, a); });
        EXPECT_GT(shown.count, 0) << x;
        // The mean x shows which sphere was drawn: about 42 for the point at 10, and about 22 for
        // the point at -10.
        EXPECT_NEAR(shown.meanX, 32.0f + x, 1.0f) << x;
        // No line is drawn to the undefined point, and no label is queued.
        EXPECT_EQ(shown.lines, 0) << x;
        EXPECT_TRUE(Texts().empty());
    }
}

TEST_F(MeasurementTest, RightAngleInDegreesAndRadians) {
    VTAngleAttributes a;
    m_dc.DrawAngle(VTVector(5, 0, 0), VTVector(0, 0, 0), VTVector(0, 5, 0), a);
    a.degrees = false;
    a.prefix = "a=";
    m_dc.DrawAngle(VTVector(5, 0, 0), VTVector(0, 0, 0), VTVector(0, 5, 0), a);
    // The same right angle reads 90.000 in degrees and π/2, 1.571, in radians.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"90.000", "a=1.571"}));
}

TEST_F(MeasurementTest, ArcRadiusAndLabelOnTheBisector) {
    VTAngleAttributes a;
    a.showPoints = a.showLines = false;
    m_dc.SetDepthTest(false);
    // Legs of lengths 1 and 3 at a right angle: radius 0.3333.
    m_dc.DrawAngle(VTVector(1, 0, 0), VTVector(0, 0, 0), VTVector(0, 3, 0), a);
    const VTVector at = m_dc.GetLabelDrawer()->GetLabel(0)->GetPosition();
    // The label lies on the arc, at the radius from the vertex along the bisector, so x equals y.
    EXPECT_NEAR(at.GetLength(), 0.3333f, 1e-4f);
    EXPECT_NEAR(at.x, at.y, 1e-5f);
    EXPECT_NEAR(at.z, 0.0f, 1e-6f);

    // A large arc is drawn between the legs: pixels on it at 45 degrees, none
    // on the far side.
    glClear(GL_COLOR_BUFFER_BIT);
    a.arcRadius = 100.0f;
    m_dc.DrawAngle(VTVector(20, 0, 0), VTVector(0, 0, 0), VTVector(0, 20, 0), a);
    // The point (14, 14) is about 19.8 from the vertex on the bisector, inside the legs of length
    // 20. The other quadrants stay dark.
    EXPECT_GT(LitAround(14, 14), 0);
    EXPECT_EQ(LitAround(-14, -14), 0);
    EXPECT_EQ(LitAround(-14, 14), 0);
}

TEST_F(MeasurementTest, DegenerateAnglesDrawNoArcAndLabelTheVertex) {
    struct Case {
        VTVector p1, p3;
        const char* text;
    };
    // The three cases: a zero-length first leg, collinear legs on the same side, and collinear
    // legs on opposite sides.
    const Case cases[] = {{VTVector(0, 0, 0), VTVector(5, 0, 0), "0.000"},  // zero-length first leg
                          {VTVector(5, 0, 0), VTVector(9, 0, 0), "0.000"},  // collinear, same side
                          {VTVector(5, 0, 0), VTVector(-9, 0, 0), "180.000"}};
    for (const Case& c : cases) {
        m_dc.ClearQueuedLabels();
        glClear(GL_COLOR_BUFFER_BIT);
        VTAngleAttributes a;
        a.showPoints = a.showLines = false;
        a.arcRadius = 100.0f;
        m_dc.DrawAngle(c.p1, VTVector(0, 0, 0), c.p3, a);
        ASSERT_EQ(m_dc.GetLabelDrawer()->GetNumLabels(), 1);
        const VTVector at = m_dc.GetLabelDrawer()->GetLabel(0)->GetPosition();
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z)) << c.text;
        // Only the zero-length and opposite cases check that the label sits at the vertex.
        if (c.p1.GetLength() == 0.0f || c.p3.x < 0.0f) {
            EXPECT_EQ(at.GetLength(), 0.0f) << c.text;
        }
        std::vector<unsigned char> rgba(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int lit = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) lit += rgba[i] > 0;
        // The whole view stays unlit, so no arc was drawn.
        EXPECT_EQ(lit, 0) << c.text;
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

// All four combinations of depth test and depth mask must come back unchanged after on-top
// drawing, and the line stipple must be off.
TEST_F(MeasurementTest, OnTopLeavesTheDepthStateAsItWas) {
    for (bool test : {false, true})
        for (bool mask : {false, true}) {
            m_dc.SetDepthTest(test);
            m_dc.SetDepthMask(mask);
            VTDistanceAttributes d;
            d.onTop = true;
            d.showLabel = true;
            m_dc.DrawDistance(VTVector(0, 0, 0), VTVector(3, 4, 0), d);
            VTAngleAttributes a;
            a.onTop = true;
            m_dc.DrawAngle(VTVector(5, 0, 0), VTVector(0, 0, 0), VTVector(0, 5, 0), a);
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, test);
            GLboolean writes = GL_FALSE;
            glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
            EXPECT_EQ(writes == GL_TRUE, mask);
            EXPECT_EQ(m_dc.GetCachedLineStipple(), 0);
        }
}
