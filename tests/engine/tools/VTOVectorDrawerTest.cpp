// The vector drawer: which vectors are drawn and at what length, the glyph
// shape and mesh, the orientation of a glyph, and the same arrow drawn from
// immediate mode, client arrays and buffer objects.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOVectorDrawer.h"

namespace {

// Checks each component to within 1e-4 and tags any failure with the label, so a failing row of a
// table names itself.
void ExpectVector(const VTVector& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// Settings in the 3D or line mode with the given line width and style.
void MakeSettings(VTVectorSettings& settings, int drawMode, int lineWidth, int type, float arrowSize) {
    // Builds a vector-settings property group that holds only the draw mode, line width, vector
    // type and arrow size, then applies it. The ASSERT ends only this helper on failure, and the
    // calling test goes on.
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_VECTOR_SETTINGS);
    group.SetInt(VT_PI_VA_VECTOR_DRAW_MODE, drawMode);
    group.SetInt(VT_PI_VA_LINE_WIDTH, lineWidth);
    group.SetInt(VT_PI_VA_VECTOR_TYPE, type);
    group.SetFloat(VT_PF_VA_ARROW_SIZE, arrowSize);
    ASSERT_TRUE(settings.ApplyPropertyGroup(group));
}

}  // namespace

// Every case uses scale 2, filter and clamp ranges of 1 to 3 and null threshold 0.01. Offset case:
// 0.5 plus offset 1 gives length 1.5, inside the filter, scaled to 3. Clamped up: 0.5 is raised to
// 1, then scaled to 2. Clamped down: 8 is lowered to 3, then scaled to 6. Filtered above: length 5
// is over 3, so it is dropped.
TEST(VTOVectorDrawer, ComputeDrawVectorDecidesAndScales) {
    struct Case {
        const char* what;
        VTVector v;
        bool filter, clamp, nullPoints;
        VTVector offset;
        bool drawn;
        VTVector out;
    };
    // The zero vector lies below the 0.01 null threshold. It is drawn only when null vectors are
    // drawn as points, and then it comes out as zero.
    const VTVector zero(0, 0, 0);
    // An FLT_MAX component marks an undefined vector, which is never drawn, even with every option
    // off.
    const Case cases[] = {
        {"undefined", VTVector(FLT_MAX, 0, 0), false, false, false, zero, false, zero},
        {"plain, scale 2", VTVector(1, 0, 0), false, false, false, zero, true, VTVector(2, 0, 0)},
        // The offset lifts a short vector into the filter range.
        {"offset before filter", VTVector(0.5f, 0, 0), true, false, false, VTVector(1, 0, 0), true,
         VTVector(3, 0, 0)},
        {"filtered out", VTVector(0.5f, 0, 0), true, false, false, zero, false, zero},
        {"filtered above", VTVector(0, 5, 0), true, false, false, zero, false, zero},
        {"clamped up", VTVector(0, 0.5f, 0), false, true, false, zero, true, VTVector(0, 2, 0)},
        {"clamped down", VTVector(0, 0, 8), false, true, false, zero, true, VTVector(0, 0, 6)},
        {"zero vector clamped", zero, false, true, false, zero, false, zero},
        {"zero vector as point", zero, false, true, true, zero, true, zero},
    };
    // A fresh drawer for each case, so no setting from an earlier row carries over.
    for (const Case& c : cases) {
        VTVectorDrawer drawer(100, "VD_NORM_100");
        ASSERT_TRUE(drawer.SetScaleFactor(2.0f));
        ASSERT_TRUE(drawer.SetFilter(c.filter));
        ASSERT_TRUE(drawer.SetFilterRange(1.0f, 3.0f));
        ASSERT_TRUE(drawer.SetClamp(c.clamp));
        ASSERT_TRUE(drawer.SetClampRange(1.0f, 3.0f));
        ASSERT_TRUE(drawer.SetDisplayOffset(c.offset));
        ASSERT_TRUE(drawer.SetNullVectorThreshold(0.01f));
        ASSERT_TRUE(drawer.SetNullVectorPoints(c.nullPoints, 0));
        // Pre-filled with -7, so a drawn case that left out untouched would fail the component
        // check.
        VTVector out(-7, -7, -7);
        // The return value decides whether out is compared at all; a vector that is not drawn
        // leaves out unchecked.
        EXPECT_EQ(drawer.ComputeDrawVector(c.v, out), c.drawn) << c.what;
        if (c.drawn) ExpectVector(out, c.out.x, c.out.y, c.out.z, c.what);
    }
}

// A negative scale factor is refused, and the scale reads back its default of 1.
TEST(VTOVectorDrawer, RefusedSettingsChangeNothing) {
    VTVectorDrawer drawer(200, "VD_CUTPLANEGRID");
    EXPECT_FALSE(drawer.SetScaleFactor(-1.0f));
    EXPECT_FLOAT_EQ(drawer.GetScaleFactor(), 1.0f);
    // A negative filter minimum is refused, and so is a clamp range whose minimum is above its
    // maximum.
    EXPECT_FALSE(drawer.SetFilterRange(-1.0f, 2.0f));
    EXPECT_FALSE(drawer.SetClampRange(3.0f, 2.0f));
    // The refused range left the filter open: the default squares are 0.
    EXPECT_TRUE(drawer.SetFilter(true));
    VTVector out;
    // With the filter range still at its default, even a unit vector fails the filter.
    EXPECT_FALSE(drawer.ComputeDrawVector(VTVector(1, 0, 0), out));
    // The drawer reports TYPE_CODE, whatever name and number it was built with.
    EXPECT_EQ(drawer.GetType(), VTVectorDrawer::TYPE_CODE);
}

TEST(VTOVectorDrawer, GlyphShapeFromTheSettings) {
    const struct {
        int lineWidth;
        float shaft;
    } widths[] = {{0, 0.02f}, {1, 0.02f}, {3, 0.045f}, {5, 0.07f}, {9, 0.07f}};
    // The expected radii are 0.02 for widths 0 and 1 and 0.07 for widths 5 and 9. Only width 3, at
    // 0.045, checks a value in between.
    for (const auto& w : widths) {
        VTVectorDrawer drawer(100, "VD_NORM_100");
        VTVectorSettings settings;
        // 3D draw mode, arrow style 3 and arrow size 2. The style is expected to read back
        // unchanged.
        MakeSettings(settings, VTVectorSettings::DRAW_BASIC_3D, w.lineWidth, 3, 2.0f);
        // True keeps arrow heads. The call at 114 passes false and gets style 0.
        ASSERT_TRUE(drawer.ApplyVectorSettings(settings, true, nullptr));
        EXPECT_TRUE(drawer.GetGlyph3D());
        EXPECT_NEAR(drawer.GetShaftRadius(), w.shaft, 1e-6f) << w.lineWidth;
        EXPECT_EQ(drawer.GetArrowStyle(), 3);
        // Head radius and head length stay the same for every line width in the table.
        EXPECT_NEAR(drawer.GetHeadRadius(), 0.14f, 1e-6f);
        EXPECT_NEAR(drawer.GetHeadLength(), 0.4f, 1e-6f);
    }
    VTVectorDrawer drawer(100, "VD_NORM_100");
    VTVectorSettings settings;
    MakeSettings(settings, VTVectorSettings::DRAW_BASIC_3D, 1, 3, 1.0f);
    ASSERT_TRUE(drawer.ApplyVectorSettings(settings, false, nullptr));
    EXPECT_EQ(drawer.GetArrowStyle(), 0) << "without arrow heads";

    // Out-of-range input is not refused: the call returns true. A negative shaft radius and head
    // length read back as 0, and the unknown style 4 reads back as 0.
    ASSERT_TRUE(drawer.SetGlyphShape(-1.0f, 4, 0.1f, -2.0f));
    EXPECT_EQ(drawer.GetArrowStyle(), 0);
    EXPECT_EQ(drawer.GetShaftRadius(), 0.0f);
    EXPECT_EQ(drawer.GetHeadLength(), 0.0f);
    // Style 105 is accepted as given, the last of the centred styles built below.
    ASSERT_TRUE(drawer.SetGlyphShape(0.05f, 105, 0.1f, 0.2f));
    EXPECT_EQ(drawer.GetArrowStyle(), 105);
}

TEST(VTOVectorDrawer, GlyphMeshesOfEveryStyle) {
    // Styles below 100 build glyphs from z 0 to 1; the 101 to 105 styles are centred on the
    // origin.
    const int styles[] = {0, 1, 2, 3, 101, 102, 103, 104, 105};
    for (int style : styles) {
        // The nodes are handed to the display nodes and the test never deletes them. Only the
        // display is reference-counted, and it is released at the end of each pass.
        VTNodes* nodes = new VTNodes();
        VTDisplayNodes* display = new VTDisplayNodes();
        VTRefCountClass::AddRef(display);
        display->SetNodes(nodes);
        VTIFS faces;
        // 20 segments around the axis. The index count checked below must reach at least one
        // triangle per segment.
        ASSERT_TRUE(VTVectorDrawer::BuildGlyphMesh(0.05f, style, 0.1f, 0.2f, 20, true, faces, *nodes)) << style;
        // Normals are computed into the display nodes before the drawer copies vertices and
        // normals from them.
        ASSERT_TRUE(faces.ComputeNormals(display, false, nullptr, 3.14159265f));
        VTVectorDrawer drawer(100, "VD_NORM_100");
        ASSERT_TRUE(drawer.SetMeshArrays(*display, faces)) << style;
        // One mesh vertex per node, and only whole triangles in the index array.
        EXPECT_EQ(drawer.GetMeshVertices().GetNumItems(), nodes->GetNumNodes());
        EXPECT_GE(drawer.GetMeshIndices().GetNumItems(), 3 * 20);
        EXPECT_EQ(drawer.GetMeshIndices().GetNumItems() % 3, 0);
        // Every glyph spans z from 0 to 1, or from -0.5 to 0.5 when centred.
        float low = 1e9f, high = -1e9f;
        for (int i = 0; i < nodes->GetNumNodes(); ++i) {
            low = std::fmin(low, (*nodes->GetCoordinates())[i].z);
            high = std::fmax(high, (*nodes->GetCoordinates())[i].z);
        }
        EXPECT_NEAR(low, style < 100 ? 0.0f : -0.5f, 1e-5f) << style;
        EXPECT_NEAR(high, style < 100 ? 1.0f : 0.5f, 1e-5f) << style;
        VTRefCountClass::Release(display);
    }
    VTNodes nodes;
    VTIFS faces;
    // Style 4 is rejected by BuildGlyphMesh, just as SetGlyphShape turns it into 0.
    EXPECT_FALSE(VTVectorDrawer::BuildGlyphMesh(0.05f, 4, 0.1f, 0.2f, 20, true, faces, nodes));
}

// The node limit lies between 65534 and 65535. A refused mesh leaves the index array empty, and
// one built at 65534 nodes holds the single triangle's 3 indices.
TEST(VTOVectorDrawer, MeshOfTooManyNodesIsRefused) {
    VTNodes* nodes = new VTNodes();
    VTDisplayNodes* display = new VTDisplayNodes();
    VTRefCountClass::AddRef(display);
    display->SetNodes(nodes);
    ASSERT_TRUE(nodes->SetNumNodes(65535));
    ASSERT_TRUE(display->SizeNodeNormals(65535));
    VTIFS faces;
    const int triangle[3] = {0, 1, 2};
    // One triangle on nodes 0 to 2 is enough, because only the node count decides the outcome.
    ASSERT_TRUE(faces.Allocate(1, 3, false, 0, false, false, false));
    ASSERT_TRUE(faces.AddPolygon(triangle, 3, -1));
    VTVectorDrawer drawer(100, "VD_NORM_100");
    EXPECT_FALSE(drawer.SetMeshArrays(*display, faces));
    EXPECT_EQ(drawer.GetMeshIndices().GetNumItems(), 0);
    ASSERT_TRUE(nodes->SetNumNodes(65534));
    ASSERT_TRUE(display->SizeNodeNormals(65534));
    EXPECT_TRUE(drawer.SetMeshArrays(*display, faces));
    EXPECT_EQ(drawer.GetMeshIndices().GetNumItems(), 3);
    VTRefCountClass::Release(display);
}

TEST(VTOVectorDrawer, GlyphGeneratorsAndOrientation) {
    VTNodes circle;
    VTIFS lines;
    // Centre (1,2,3), radius 2, four segments. Node 0 is the centre plus 2 along y, (1,4,3), and
    // node 1 is the centre minus 2 along x, (-1,2,3): a quarter turn per node. Segment 3 closes
    // the loop from node 3 back to node 0.
    ASSERT_TRUE(VTGlyphCircle(VTVector(1, 2, 3), 2.0f, 4, &lines, circle));
    ASSERT_EQ(circle.GetNumNodes(), 4);
    ExpectVector((*circle.GetCoordinates())[0], 1, 4, 3, "first circle node");
    ExpectVector((*circle.GetCoordinates())[1], -1, 2, 3, "second circle node");
    ASSERT_EQ(lines.GetNumPolygons(), 4);
    EXPECT_EQ(lines.GetPolygon(3)[0], 3);
    EXPECT_EQ(lines.GetPolygon(3)[1], 0);

    VTNodes disk;
    VTIFS diskFaces;
    // Four fan triangles. With reversed winding, triangle 0 joins the centre to node 1 and node 4,
    // the last rim node.
    ASSERT_TRUE(VTGlyphDisk(1.0f, 4, true, diskFaces, disk));
    ASSERT_EQ(diskFaces.GetNumPolygons(), 4);
    // Reversed: (0, c+1, c) from c = n down, the first closing to node 1.
    EXPECT_EQ(diskFaces.GetPolygon(0)[1], 1);
    EXPECT_EQ(diskFaces.GetPolygon(0)[2], 4);

    struct Direction {
        VTVector d;
    } directions[] = {{VTVector(0, 0, 1)}, {VTVector(1, 0, 0)}, {VTVector(0, 0, -3)}, {VTVector(1, 2, 3)}};
    // The directions include +z itself, its opposite -z, and the non-unit (1,2,3). The expected
    // column is compared against the normalised direction.
    for (const auto& dir : directions) {
        VTMatrix4 m;
        VTGlyphOrientation(dir.d, m);
        const VTVector n = dir.d.GetNormalized();
        // +z is turned onto the direction.
        EXPECT_NEAR(m[8], n.x, 1e-5f);
        EXPECT_NEAR(m[9], n.y, 1e-5f);
        EXPECT_NEAR(m[10], n.z, 1e-5f);
    }
    VTNodes cone;
    VTIFS coneFaces;
    // Cone from (1,1,1) to (3,1,1) with 8 segments. Node 8 follows the eight ring nodes and sits
    // at the end point.
    ASSERT_TRUE(VTGlyphConeBetween(VTVector(1, 1, 1), VTVector(3, 1, 1), 0.5f, 8, true, false, true, coneFaces, cone));
    ExpectVector((*cone.GetCoordinates())[8], 3, 1, 1, "apex at the end");
}

// One arrow drawn by each draw mode over the same pixels; an arrow along -z
// turned half about y; the line glyph.
class VectorDrawerDrawTest : public ::testing::Test {
protected:
    // The orthographic range of -2 to 2 over 64 pixels gives 16 pixels per unit, so world x lands
    // in column (x + 2) / 4 * 64.
    static const int kSize = 64;
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        // SetRenderContext is expected to return nullptr when it accepts the context.
        ASSERT_EQ(nullptr, dc.SetRenderContext(&gl.Context()));
        ASSERT_TRUE(dc.MakeCurrent());
        ASSERT_TRUE(dc.SetViewport(0, 0, kSize, kSize, 1));
        ASSERT_TRUE(dc.SetProjection(-10.0f, 10.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                     VTFloatRect(-2.0f, -2.0f, 2.0f, 2.0f), 1));
        dc.UpdateModelViewMatrix();
        dc.SetDepthTest(true);
    }
    void TearDown() override { dc.ReleaseRenderContext(); }

    // The covered pixels after drawing one vector from p.
    std::vector<bool> Draw(VTVectorDrawer& drawer, int mode, const VTVector& p, const VTVector& v) {
        // A black clear means any pixel the glyph touches has a nonzero red channel.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Colour material: every lit pixel keeps at least the ambient part.
        dc.SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
        dc.SetColorMaterial(true);
        glEnable(GL_LIGHT0);
        glColor3ub(255, 255, 255);
        EXPECT_TRUE(drawer.Begin(&dc, mode));
        VTVector out;
        EXPECT_TRUE(drawer.ComputeDrawVector(v, out));
        drawer.DrawVector(&dc, p, out);
        drawer.End(&dc);
        glFinish();
        const std::vector<unsigned char> pixels = gl.ReadPixels();
        std::vector<bool> covered;
        // The pixels are read as RGB triples, row after row. A pixel counts as covered when its
        // first byte is nonzero.
        for (size_t i = 0; i < pixels.size(); i += 3) covered.push_back(pixels[i] > 0);
        return covered;
    }
    static int Count(const std::vector<bool>& covered) {
        int n = 0;
        for (bool c : covered) n += c ? 1 : 0;
        return n;
    }

    vorntest::OffscreenGL gl{kSize, kSize};
    VTDrawContext dc;
};

TEST_F(VectorDrawerDrawTest, EveryDrawModeCoversTheSamePixels) {
    VTVectorDrawer drawer(100, "VD_NORM_100");
    // One drawer is reused for all three modes. Each Draw clears the buffers first, so the three
    // results are independent.
    ASSERT_TRUE(drawer.SetGlyphShape(0.1f, 1, 0.25f, 0.3f));
    const VTVector p(-1.5f, -0.2f, 0.0f), v(3.0f, 0.0f, 0.0f);
    const std::vector<bool> immediate = Draw(drawer, VTVectorDrawer::MODE_IMMEDIATE, p, v);
    EXPECT_EQ(drawer.GetDrawMode(), VTVectorDrawer::MODE_IMMEDIATE);
    const std::vector<bool> arrays = Draw(drawer, VTVectorDrawer::MODE_CLIENT_ARRAYS, p, v);
    EXPECT_EQ(drawer.GetDrawMode(), VTVectorDrawer::MODE_CLIENT_ARRAYS);
    const std::vector<bool> buffers = Draw(drawer, VTVectorDrawer::MODE_BUFFER_OBJECTS, p, v);
    EXPECT_GT(Count(immediate), 50);
    // All three modes must cover exactly the same pixels, not just the same number of pixels.
    EXPECT_EQ(immediate, arrays);
    EXPECT_EQ(immediate, buffers);
    // The head is wider than the shaft: more rows covered at its base.
    auto column = [&](const std::vector<bool>& c, int x) {
        int n = 0;
        for (int y = 0; y < kSize; ++y) n += c[y * kSize + x] ? 1 : 0;
        return n;
    };
    // Tip column: x = -1.5 + 0.75 * 3 = 0.75, and (0.75 + 2) / 4 * 64 = 44. Shaft column: x = -1.5
    // + 0.3 * 3 = -0.6, which gives column 22.
    const int tipColumn = int((p.x + 0.75f * v.x + 2.0f) / 4.0f * kSize);
    const int shaftColumn = int((p.x + 0.3f * v.x + 2.0f) / 4.0f * kSize);
    EXPECT_GT(column(immediate, tipColumn), column(immediate, shaftColumn));
    dc.ReleaseRenderContext();
}

TEST_F(VectorDrawerDrawTest, ArrowAlongMinusZIsTurnedAboutY) {
    VTVectorDrawer drawer(100, "VD_NORM_100");
    ASSERT_TRUE(drawer.SetGlyphShape(0.1f, 0, 0.25f, 0.3f));
    // Seen along z, a shaft along -z covers a small disk around its base,
    // not nothing and not a smear.
    const std::vector<bool> covered = Draw(drawer, VTVectorDrawer::MODE_CLIENT_ARRAYS, VTVector(0, 0, 1),
                                           VTVector(0, 0, -2));
    // The base at the origin projects to pixel (32, 32). The radius of 0.1 is 1.6 pixels, so 8
    // pixels to the right (0.5 units) must stay dark.
    EXPECT_GT(Count(covered), 0);
    EXPECT_TRUE(covered[(kSize / 2) * kSize + kSize / 2]);
    EXPECT_FALSE(covered[(kSize / 2) * kSize + kSize / 2 + 8]);
}

TEST_F(VectorDrawerDrawTest, LineGlyphAndNullPoints) {
    VTVectorDrawer drawer(100, "VD_NORM_100");
    VTVectorSettings settings;
    // Line mode with width 1, style 0 and arrow size 1. The draw context is passed in, unlike the
    // settings tests above.
    MakeSettings(settings, VTVectorSettings::DRAW_BASIC, 1, 0, 1.0f);
    ASSERT_TRUE(drawer.ApplyVectorSettings(settings, true, &dc));
    EXPECT_FALSE(drawer.GetGlyph3D());
    // The line runs 3 units, or 48 pixels. y = 0.01 keeps it off the boundary between rows 31 and
    // 32, where y = 0 falls.
    const std::vector<bool> line =
        Draw(drawer, VTVectorDrawer::MODE_AUTO, VTVector(-1.5f, 0.01f, 0), VTVector(3.0f, 0, 0));
    EXPECT_GE(Count(line), 40);
    EXPECT_LE(Count(line), 60);
    // A null vector as a point of size 3.
    ASSERT_TRUE(drawer.SetNullVectorThreshold(0.1f));
    ASSERT_TRUE(drawer.SetNullVectorPoints(true, 3));
    const std::vector<bool> point = Draw(drawer, VTVectorDrawer::MODE_AUTO, VTVector(0, 0, 0), VTVector(0, 0, 0));
    // Point size 3 covers a 3 by 3 block of 9 pixels.
    EXPECT_EQ(Count(point), 9);
    // A second Begin while busy is refused.
    ASSERT_TRUE(drawer.Begin(&dc, VTVectorDrawer::MODE_AUTO));
    // While a Begin is open, a second Begin and a glyph shape change are both refused until End.
    EXPECT_FALSE(drawer.Begin(&dc, VTVectorDrawer::MODE_AUTO));
    EXPECT_FALSE(drawer.SetGlyphShape(0.1f, 1, 0.1f, 0.1f));
    drawer.End(&dc);
}
