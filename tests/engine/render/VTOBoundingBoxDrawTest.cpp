#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "GLTestSupport.h"
#include "VTOBoundingBox.h"
#include "VTODrawContext.h"
#include "VTOLabels.h"

namespace {

struct RecordedLabel {
    VTVector position;
    std::string text;
    int rgb[3];
};

// A draw context that records colours and labels instead of calling OpenGL,
// and projects with a plain scale (window = 10 · (x, y)) unless told to use
// the real projection.
class RecordingDrawContext : public VTDrawContext {
public:
    RecordingDrawContext() { SetViewport(0, 0, 100, 100); }

    void SetViewport(int x, int y, int w, int h) {
        m_viewport[0] = x;
        m_viewport[1] = y;
        m_viewport[2] = w;
        m_viewport[3] = h;
    }
    void SetMatrices(const double modelView[16], const double projection[16]) {
        for (int i = 0; i < 16; ++i) {
            m_modelViewMatrixD[i] = modelView[i];
            m_projectionMatrix[i] = projection[i];
        }
    }

    bool ProjectToWindow(const VTVector& point, int window[2], double* depth) const override {
        if (realProjection) return VTDrawContext::ProjectToWindow(point, window, depth);
        if (point.x < 0.0f) return false;  // stands for a point that does not project
        window[0] = int(std::lround(point.x * 10.0f));
        window[1] = int(std::lround(point.y * 10.0f));
        return true;
    }
    void SetColor3ub(const VTubyte* rgb) override { colours.push_back({rgb[0], rgb[1], rgb[2]}); }
    bool AddTextLabel(const VTVector& position, const VTString& text, const VTubyte* rgb) override {
        labels.push_back({position, text.GetStr(), {rgb[0], rgb[1], rgb[2]}});
        return true;
    }

    bool realProjection = false;
    std::vector<std::vector<int>> colours;
    std::vector<RecordedLabel> labels;
};

const VTubyte kWhite[3] = {255, 255, 255};

std::vector<std::string> Texts(const std::vector<RecordedLabel>& labels) {
    std::vector<std::string> out;
    for (const RecordedLabel& l : labels) out.push_back(l.text);
    return out;
}

}  // namespace

TEST(VTOBoundingBoxDraw, RulersLabelEveryEdgeWithItsCoordinates) {
    RecordingDrawContext dc;
    VTBoundingBox box(0, 0, 0, 10, 10, 10);
    box.Draw(dc, false, true);

    // Twelve edges of length 10: ten labels each, 0 to 9, one unit apart
    // (labelling stops before the far corner), in white.
    ASSERT_EQ(dc.labels.size(), 120u);
    const std::vector<std::string> digits = {" 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9"};
    // Start corner and direction of each edge, in drawing order: x edges,
    // then y edges, then z edges.
    const VTVector starts[12] = {VTVector(0, 0, 10), VTVector(0, 0, 0),  VTVector(0, 10, 10), VTVector(0, 10, 0),
                                 VTVector(0, 0, 10), VTVector(10, 0, 10), VTVector(10, 0, 0), VTVector(0, 0, 0),
                                 VTVector(0, 0, 0),  VTVector(10, 0, 0), VTVector(0, 10, 0), VTVector(10, 10, 0)};
    const VTVector axes[3] = {VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1)};
    for (int e = 0; e < 12; ++e) {
        std::vector<RecordedLabel> edge(dc.labels.begin() + 10 * e, dc.labels.begin() + 10 * e + 10);
        EXPECT_EQ(Texts(edge), digits) << "edge " << e;
        for (int k = 0; k < 10; ++k) {
            VTVector expected = starts[e] + axes[e / 4] * float(k);
            EXPECT_NEAR(edge[k].position.x, expected.x, 1e-4f) << "edge " << e << " label " << k;
            EXPECT_NEAR(edge[k].position.y, expected.y, 1e-4f) << "edge " << e << " label " << k;
            EXPECT_NEAR(edge[k].position.z, expected.z, 1e-4f) << "edge " << e << " label " << k;
            EXPECT_EQ(edge[k].rgb[0], 255);
            EXPECT_EQ(edge[k].rgb[1], 255);
            EXPECT_EQ(edge[k].rgb[2], 255);
        }
    }
    // Edges coloured by axis when no colour is given.
    EXPECT_EQ(dc.colours, (std::vector<std::vector<int>>{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}));
}

TEST(VTOBoundingBoxDraw, GivenColourAppliesToAllEdgesAndRulersAreOptional) {
    RecordingDrawContext dc;
    VTBoundingBox box(-2, 0, 0, 3, 1, 1);
    VTColorUbyte colour(10, 20, 30);
    box.Draw(dc, false, false, &colour);
    EXPECT_EQ(dc.colours, (std::vector<std::vector<int>>{{10, 20, 30}}));
    EXPECT_TRUE(dc.labels.empty());

    // Rulers start at the box's own coordinates: x from -2 to 3.
    box.Draw(dc, true, true);
    ASSERT_FALSE(dc.labels.empty());
    std::vector<RecordedLabel> firstEdge(dc.labels.begin(), dc.labels.begin() + 10);
    EXPECT_EQ(Texts(firstEdge),
              (std::vector<std::string>{" -2", " -1.5", " -1", " -0.5", " 0", " 0.5", " 1", " 1.5", " 2", " 2.5"}));
    EXPECT_NEAR(firstEdge[4].position.x, 0.0f, 1e-5f);
}

TEST(VTOBoundingBoxDraw, RulerStepsStartAndSkipZero) {
    RecordingDrawContext dc;
    // Length 2.5, start value 0.3: step 0.5, first label at 0.5.
    ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(2.5f, 0, 0), kWhite, 10, 0.3f, 1.0f, "%g", false));
    EXPECT_EQ(Texts(dc.labels), (std::vector<std::string>{" 0.5", " 1", " 1.5", " 2", " 2.5"}));
    EXPECT_NEAR(dc.labels[0].position.x, 0.2f, 1e-5f);
    EXPECT_NEAR(dc.labels[4].position.x, 2.2f, 1e-5f);

    // From -1 over length 2 (a nice step of 0.5): the value near zero shows
    // as 0, or not at all with skipZero.
    dc.labels.clear();
    ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(0, 2, 0), kWhite, 10, -1.0f, 1.0f, "%g", false));
    EXPECT_EQ(Texts(dc.labels), (std::vector<std::string>{" -1", " -0.5", " 0", " 0.5"}));
    EXPECT_NEAR(dc.labels[3].position.y, 1.5f, 1e-6f);
    dc.labels.clear();
    ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(0, 2, 0), kWhite, 10, -1.0f, 1.0f, "%g", true));
    EXPECT_EQ(Texts(dc.labels), (std::vector<std::string>{" -1", " -0.5", " 0.5"}));

    // A value factor scales the values, not the positions.
    dc.labels.clear();
    ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(1, 0, 0), kWhite, 4, 0.0f, 100.0f, "%.1f", false));
    EXPECT_EQ(Texts(dc.labels), (std::vector<std::string>{" 0.0", " 50.0"}));
    EXPECT_NEAR(dc.labels[1].position.x, 0.5f, 1e-6f);

    // A format that is no number format (a string, two numbers) prints "%g".
    for (const char* format : {"%s", "%g %g", "%n"}) {
        dc.labels.clear();
        ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(1, 0, 0), kWhite, 4, 0.0f, 100.0f, format, false));
        EXPECT_EQ(Texts(dc.labels), (std::vector<std::string>{" 0", " 50"})) << format;
    }

    // A start value a hair above a step multiple still labels that multiple
    // when it is not negative; a negative one starts at the next multiple.
    dc.labels.clear();
    ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(10, 0, 0), kWhite, 10, 3.0000002f, 1.0f, "%g", false));
    ASSERT_FALSE(dc.labels.empty());
    EXPECT_EQ(dc.labels[0].text, " 3");
    dc.labels.clear();
    ASSERT_TRUE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(10, 0, 0), kWhite, 10, -2.9999998f, 1.0f, "%g", false));
    ASSERT_FALSE(dc.labels.empty());
    EXPECT_EQ(dc.labels[0].text, " -2");

    dc.labels.clear();
    EXPECT_FALSE(dc.DrawRuler(VTVector(1, 1, 1), VTVector(1, 1, 1), kWhite, 10, 0.0f, 1.0f, "%g", false));
    EXPECT_FALSE(dc.DrawRuler(VTVector(0, 0, 0), VTVector(1, 0, 0), kWhite, 0, 0.0f, 1.0f, "%g", false));
    EXPECT_TRUE(dc.labels.empty());
}

TEST(VTOBoundingBoxDraw, ProjectedPixelAreaCoversTheProjectedCorners) {
    RecordingDrawContext dc;
    VTBoundingBox box(1, 1, 1, 3, 4, 5);
    int pixels = -1;
    ASSERT_TRUE(box.GetProjectedPixelArea(dc, VTPlane(0, 0, 1, 0), &pixels));
    EXPECT_EQ(pixels, 21 * 31);

    // One corner behind the plane is enough to give up.
    pixels = -1;
    EXPECT_FALSE(box.GetProjectedPixelArea(dc, VTPlane(0, 0, 1, -2), &pixels));
    EXPECT_EQ(pixels, -1);

    // Corners outside the viewport are limited to it.
    VTBoundingBox wide(5, 5, 0, 50, 6, 1);
    ASSERT_TRUE(wide.GetProjectedPixelArea(dc, VTPlane(0, 0, 1, 0), &pixels));
    EXPECT_EQ(pixels, (100 - 50 + 1) * (60 - 50 + 1));

    // No corner projects: no area.
    VTBoundingBox hidden(-3, 0, 0, -1, 1, 1);
    EXPECT_FALSE(hidden.GetProjectedPixelArea(dc, VTPlane(0, 0, 1, 0), &pixels));

    // An area beyond the int range (a viewport as large as an int can say)
    // is the largest int.
    dc.SetViewport(0, 0, INT_MAX, INT_MAX);
    VTBoundingBox huge(0, 0, 0, 2e8f, 2e8f, 1);
    ASSERT_TRUE(huge.GetProjectedPixelArea(dc, VTPlane(0, 0, 1, 0), &pixels));
    EXPECT_EQ(pixels, INT_MAX);
}

TEST(VTOBoundingBoxDraw, ProjectToWindowUsesTheCachedMatricesAndViewport) {
    RecordingDrawContext dc;
    dc.realProjection = true;
    dc.SetViewport(10, 20, 200, 100);
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    dc.SetMatrices(identity, identity);
    int window[2] = {-7, -7};
    double depth = -1;
    ASSERT_TRUE(dc.ProjectToWindow(VTVector(0.5f, -0.5f, 0), window, &depth));
    EXPECT_EQ(window[0], 160);
    EXPECT_EQ(window[1], 45);
    EXPECT_DOUBLE_EQ(depth, 0.5);

    // A translation in the model-view moves the point; rounding is to the nearest pixel.
    double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.0025, 0, 0, 1};
    dc.SetMatrices(shifted, identity);
    ASSERT_TRUE(dc.ProjectToWindow(VTVector(0, 0, 0), window, nullptr));
    EXPECT_EQ(window[0], 110);  // 110.25 rounds down
    EXPECT_EQ(window[1], 70);

    // Window x of 3e9 does not fit an int: false, nothing written.
    window[0] = window[1] = -7;
    EXPECT_FALSE(dc.ProjectToWindow(VTVector(3e7f, 0, 0), window, nullptr));
    EXPECT_EQ(window[0], -7);

    // A projection that yields w = 0 does not project.
    const double flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
    dc.SetMatrices(identity, flat);
    EXPECT_FALSE(dc.ProjectToWindow(VTVector(1, 1, 1), window, nullptr));
}

TEST(VTOBoundingBoxDraw, BaseDrawContextQueuesRulerLabelsInItsLabelDrawer) {
    VTDrawContext dc;
    ASSERT_NE(dc.GetLabelDrawer(), nullptr);
    EXPECT_EQ(dc.GetLabelDrawer()->GetDrawContext(), &dc);
    EXPECT_TRUE(dc.AddTextLabel(VTVector(1, 2, 3), VTString("x"), kWhite));
    ASSERT_EQ(dc.GetLabelDrawer()->GetNumLabels(), 1);
    const VTLabel* label = dc.GetLabelDrawer()->GetLabel(0);
    EXPECT_STREQ(label->GetText().GetStr(), "x");
    EXPECT_FLOAT_EQ(label->GetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(label->GetColor(0)[0], 1.0f);
    EXPECT_EQ(dc.GetViewport()[2], 0x7fffffff);

    // The rulers of a box queue through it too.
    dc.ClearQueuedLabels();
    VTBoundingBox(0, 0, 0, 10, 10, 10).Draw(dc, false, true);
    EXPECT_EQ(dc.GetLabelDrawer()->GetNumLabels(), 120);
    EXPECT_STREQ(dc.GetLabelDrawer()->GetLabel(1)->GetText().GetStr(), " 1");
}

TEST(VTOBoundingBoxDraw, AnnotatedBoxShowsItsRulerLabels) {
    const int size = 128;
    vorntest::OffscreenGL gl(size, size);
    ASSERT_TRUE(gl.IsValid());
    VTDrawContext dc;
    ASSERT_EQ(nullptr, dc.SetRenderContext(&gl.Context()));
    ASSERT_TRUE(dc.MakeCurrent());
    ASSERT_TRUE(dc.SetViewport(0, 0, size, size, 1));
    ASSERT_TRUE(dc.SetProjection(-20.0f, 20.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                 VTFloatRect(-1.0f, -1.0f, 11.0f, 11.0f), 1));
    dc.UpdateModelViewMatrix();
    dc.SetLighting(false);
    dc.SetDepthTest(true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    VTBoundingBox(0, 0, 0, 10, 10, 10).Draw(dc, false, true);
    ASSERT_EQ(dc.GetLabelDrawer()->GetNumLabels(), 120);
    ASSERT_TRUE(dc.DrawQueuedLabels());
    glFinish();
    // Light-yellow label boxes with white ruler values in them.
    int boxes = 0, text = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const vorntest::RGB p = gl.Pixel(x, y);
            if (p == vorntest::RGB{255, 255, 204}) ++boxes;
            if (p == vorntest::RGB{255, 255, 255}) ++text;
        }
    EXPECT_GT(boxes, 200);
    EXPECT_GT(text, 20);
    // The label of the value 5 on the bottom x edge stands at x = 5, y = 0.
    int window[2];
    ASSERT_TRUE(dc.ProjectToWindow(VTVector(5, 0, 0), window));
    int near = 0;
    for (int y = window[1]; y < window[1] + 10; ++y)
        for (int x = window[0]; x < window[0] + 10; ++x)
            if (gl.Pixel(x, y) == vorntest::RGB{255, 255, 204}) ++near;
    EXPECT_GT(near, 10);
    dc.ClearQueuedLabels();
    dc.ReleaseRenderContext();
}

TEST(VTOBoundingBoxDraw, WireframeDrawsAxisColouredEdgesInOpenGL) {
    vorntest::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.IsValid());
    glViewport(0, 0, 64, 64);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 11, -1, 11, -20, 20);  // looking down z: 12 units over 64 pixels
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    VTDrawContext dc;
    VTBoundingBox(0, 0, 0, 10, 10, 10).Draw(dc, false, false);
    glFinish();
    // Edges along x (y = 0 and 10) are red, those along y (x = 0 and 10) green.
    EXPECT_EQ(gl.Pixel(32, 5), (vorntest::RGB{255, 0, 0}));
    EXPECT_EQ(gl.Pixel(32, 58), (vorntest::RGB{255, 0, 0}));
    EXPECT_EQ(gl.Pixel(5, 32), (vorntest::RGB{0, 255, 0}));
    EXPECT_EQ(gl.Pixel(58, 32), (vorntest::RGB{0, 255, 0}));
    EXPECT_EQ(gl.Pixel(32, 32), (vorntest::RGB{0, 0, 0}));

    // Filled, the faces cover the inside in the current colour.
    glColor3ub(0, 0, 200);
    VTBoundingBox(0, 0, 0, 10, 10, 10).Draw(dc, true, false);
    glFinish();
    EXPECT_EQ(gl.Pixel(32, 32), (vorntest::RGB{0, 0, 200}));
}
