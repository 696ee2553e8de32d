#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "GLTestSupport.h"
#include "VTOPartElementResults.h"

namespace {

// A 60 x 60 picture of the square -3..3 seen along -z, white on black.
struct GlyphPicture {
    GlyphPicture() : gl(60, 60) {}
    bool Begin() {
        if (!gl.IsValid()) return false;
        glViewport(0, 0, 60, 60);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-3, 3, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3ub(255, 255, 255);
        return true;
    }
    // Lit pixels in the column band around model x (a vertical strip), in
    // rows y0..y1 of model space.
    int LitAround(float x, float y0, float y1) {
        glFinish();
        std::vector<unsigned char> px = gl.ReadPixels();
        const int cx = int(std::floor((x + 3) * 10));
        int n = 0;
        for (int py = int((y0 + 3) * 10); py < int((y1 + 3) * 10); py++)
            for (int pxl = cx - 1; pxl <= cx + 1; pxl++) n += px[3 * (py * 60 + pxl)] > 128;
        return n;
    }
    vorntest::OffscreenGL gl;
};

}  // namespace

TEST(VTPartElementResultGlyph, ArrowFromOrCentredOnThePosition) {
    GlyphPicture pic;
    if (!pic.Begin()) GTEST_SKIP() << "no off-screen OpenGL";
    // The vector is tilted out of the view plane so that both head planes
    // show. Glyph 1: from the position (0.05, -2) up to (0.05, 2), with a head
    // just below the end.
    const VTVector pos(0.05f, -2, 0), vec(0, 4, 1);
    VTDrawElementResultGlyph(pos, vec, 1, true, 1.0f);
    EXPECT_GT(pic.LitAround(0.05f, -1.9f, 1.9f), 30);   // the line
    EXPECT_GT(pic.LitAround(0.25f, 1.3f, 1.9f), 0);     // the head is wider than the line
    EXPECT_EQ(pic.LitAround(0.25f, -1.9f, -1.3f), 0);   // no head at the position
    EXPECT_EQ(pic.LitAround(0.05f, -2.9f, -2.1f), 0);   // nothing behind the position

    // Glyph 101: centred on the position, heads at both ends.
    ASSERT_TRUE(pic.Begin());
    VTDrawElementResultGlyph(VTVector(0.05f, 0, 0), vec, 101, true, 2.0f);  // heads on halves
    EXPECT_GT(pic.LitAround(0.05f, -1.9f, 1.9f), 30);
    EXPECT_GT(pic.LitAround(0.25f, 1.3f, 1.9f), 0);
    EXPECT_GT(pic.LitAround(0.25f, -1.9f, -1.3f), 0);
    EXPECT_EQ(pic.LitAround(0.25f, -0.5f, 0.5f), 0);

    // Without arrow heads only the line; an unknown glyph type is type 1.
    ASSERT_TRUE(pic.Begin());
    VTDrawElementResultGlyph(pos, vec, 77, false, 1.0f);
    EXPECT_EQ(pic.LitAround(0.25f, 1.3f, 1.9f), 0);
    EXPECT_GT(pic.LitAround(0.05f, -1.9f, 1.9f), 30);
    ASSERT_TRUE(pic.Begin());
    VTDrawElementResultGlyph(pos, vec, 77, true, 1.0f);
    EXPECT_GT(pic.LitAround(0.25f, 1.3f, 1.9f), 0);

    // A zero vector: a head between equal points draws nothing.
    ASSERT_TRUE(pic.Begin());
    VTDrawElementResultGlyph(VTVector(0.05f, 0, 0), VTVector(0, 0, 0), 1, true, 1.0f);
    EXPECT_LE(pic.LitAround(0.05f, -2.9f, 2.9f), 1);
}
