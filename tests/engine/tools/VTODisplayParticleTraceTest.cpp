// The display object of a particle trace: its arrays and ranges, the tube
// and ribbon geometry, the emission times of animated particles, the vectors
// along the path, and the drawing of a trace and its GLSL programs on the
// off-screen context.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOColorLegend.h"
#include "VTODisplayParticleTrace.h"
#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTOParticleTraceSettings.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTORenderContext.h"
#include "VTOResultSettings.h"
#include "VTOShaderProgram.h"

namespace displayparticletracetest {

// Appends each point by setting it at the current item count, so point i of the input lands at
// index i and the array's length equals the input's.
VTVectorArray Path(const std::vector<VTVector>& points) {
    VTVectorArray out;
    for (const VTVector& p : points) out.Set(out.GetNumItems(), p);
    return out;
}

// Same appending scheme as Path, for float values; Set and Values later compare these lengths
// against the position count.
VTFloatArray Values(const std::vector<float>& values) {
    VTFloatArray out;
    for (float v : values) out.Set(out.GetNumItems(), v);
    return out;
}

// Tubes of an absolute radius drawn with 3D primitives.
VTParticleTraceAttributes TubeAttributes(int style, float radius) {
    VTParticleTraceAttributes a;
    a.SetDrawStyle(style);
    a.SetDraw3DPrimitives(true);
    // With the relative size off, the feature size is taken as the radius itself, so the model
    // extent passed to NeedsTessellation or ComputeTessellatedGeometry does not change it; the
    // relative case below shows the opposite.
    a.SetRelativeFeatureSize(false);
    a.SetFeatureSize(radius);
    return a;
}

// Used to measure how far tube ring vertices lie from the path point they surround.
float Distance(const VTVector& a, const VTVector& b) { return (a - b).GetLength(); }

}  // namespace displayparticletracetest

using namespace displayparticletracetest;

// ---------------------------------------------------------------------------
// Arrays and ranges

TEST(VTODisplayParticleTrace, ConfigureReservesInStepsAndRefusesANegativeCapacity) {
    // The four flags of Configure here yield times, scalars and orientations but no vectors, as
    // the null checks below show; the last argument is the point budget.
    VTDisplayParticleTrace trace;
    // A point budget from a file: two thousand million points are not
    // reserved at once.
    ASSERT_TRUE(trace.Configure(true, true, false, true, 2000000000));
    // Only a bounded first reservation is made from the budget, at most 1024 items here, and the
    // arrays grow as points arrive.
    EXPECT_LE(trace.GetPositions().GetCapacity(), 1024);
    ASSERT_NE(trace.GetTimes(), nullptr);
    ASSERT_NE(trace.GetScalars(), nullptr);
    EXPECT_EQ(trace.GetVectors(), nullptr);
    ASSERT_NE(trace.GetOrientations(), nullptr);
    // AddPoint returns the index of the new point. 1500 points pass the first reservation, so the
    // times grow in step with the positions, as the count below confirms.
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(trace.AddPoint(VTVector(float(i), 0, 0)), i);
    EXPECT_EQ(trace.GetTimes()->GetNumItems(), 1500);
    // A point added without a scalar carries FLT_MAX. The range test below leaves that value out
    // of the scalar range.
    EXPECT_EQ((*trace.GetScalars())[1499], FLT_MAX);
    EXPECT_FALSE(trace.SetVector(0, VTVector(1, 0, 0)));  // no vector array
    // A negative capacity makes Configure fail. The failed call still leaves the trace with no
    // points, so the 1500 points added above are gone.
    EXPECT_FALSE(trace.Configure(true, false, false, false, -1));
    EXPECT_EQ(trace.GetNumPoints(), 0);
}

TEST(VTODisplayParticleTrace, SetTimeAtTheMinimumOrMaximumRecomputesTheRange) {
    VTDisplayParticleTrace trace;
    ASSERT_TRUE(trace.Configure(true, false, false, false, 4));
    const float times[] = {1.0f, 2.0f, 3.0f};
    // AddPoint's returned index feeds SetTime directly, giving times 1, 2, 3 at points 0, 1, 2.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(trace.SetTime(trace.AddPoint(VTVector(float(i), 0, 0)), times[i]));
    EXPECT_EQ(trace.GetTimeRange().min, 1.0f);
    EXPECT_EQ(trace.GetTimeRange().minIndex, 0);
    // The point holding the minimum moves past the others: the range is
    // computed again (2 .. 5), not widened (1 .. 5).
    ASSERT_TRUE(trace.SetTime(0, 5.0f));
    EXPECT_EQ(trace.GetTimeRange().min, 2.0f);
    EXPECT_EQ(trace.GetTimeRange().max, 5.0f);
    EXPECT_EQ(trace.GetTimeRange().maxIndex, 0);
    // After the previous step the times are 5, 2, 3 with the maximum at point 0. Lowering point 0
    // to 1.5 recomputes the range over 1.5, 2, 3, giving 1.5 .. 3 rather than keeping 5 as the
    // maximum.
    ASSERT_TRUE(trace.SetTime(0, 1.5f));  // the maximum again
    EXPECT_EQ(trace.GetTimeRange().min, 1.5f);
    EXPECT_EQ(trace.GetTimeRange().max, 3.0f);
    ASSERT_TRUE(trace.SetTime(1, 0.5f));  // an inner point only widens
    EXPECT_EQ(trace.GetTimeRange().min, 0.5f);
}

TEST(VTODisplayParticleTrace, SetRefusesValueArraysOfAnotherLength) {
    VTDisplayParticleTrace trace;
    std::vector<VTVector> ten;
    std::vector<float> values;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(VTVector(float(i), 0, 0));
        values.push_back(float(i));
    }
    const VTFloatArray tenScalars = Values(values);
    // The same ten values serve as times and as scalars, so the time range runs 0 .. 9.
    ASSERT_TRUE(trace.Set(Path(ten), &tenScalars, &tenScalars, nullptr));
    EXPECT_EQ(trace.GetTimeRange().max, 9.0f);

    for (VTVector& p : ten) p.y = 1.0f;
    values.pop_back();
    const VTFloatArray nine = Values(values);
    const VTVectorArray nineVectors = Path(std::vector<VTVector>(9, VTVector(1, 0, 0)));
    // Set takes the new positions before it checks the value arrays. This refused call therefore
    // still moves every point to y = 1, while the nine scalars are not taken.
    EXPECT_FALSE(trace.Set(Path(ten), nullptr, &nine, nullptr));
    EXPECT_EQ(trace.GetPoint(3).y, 1.0f);  // positions replaced
    ASSERT_NE(trace.GetScalars(), nullptr);
    EXPECT_EQ(trace.GetScalars()->GetNumItems(), 10);  // scalars unchanged
    EXPECT_EQ((*trace.GetScalars())[9], 9.0f);
    // A null times argument in a refused Set does not clear the times set earlier.
    EXPECT_NE(trace.GetTimes(), nullptr);  // nothing further changed
    // Nine vectors against ten positions are refused in the same way, and the earlier scalars
    // survive this call as well.
    EXPECT_FALSE(trace.Set(Path(ten), nullptr, nullptr, &nineVectors));
    EXPECT_NE(trace.GetScalars(), nullptr);
}

TEST(VTODisplayParticleTrace, SetRefusesTimesOfAnotherLength) {
    // The drawing finds the current point by the times: more times than
    // positions would point past the positions, fewer would be read past
    // their end.
    VTDisplayParticleTrace trace;
    const VTVectorArray two = Path({VTVector(0, 0, 0), VTVector(1, 0, 0)});
    const VTFloatArray twoTimes = Values({0.0f, 1.0f});
    ASSERT_TRUE(trace.Set(two, &twoTimes, nullptr, nullptr));
    // Two wrong lengths are tried against the two positions: five times and one time. After each,
    // the original times must still answer GetCurrentIndex.
    for (const VTFloatArray& times : {Values({0.0f, 1.0f, 2.0f, 3.0f, 4.0f}), Values({0.0f})}) {
        EXPECT_FALSE(trace.Set(two, &times, nullptr, nullptr));
        ASSERT_NE(trace.GetTimes(), nullptr);
        EXPECT_EQ(trace.GetTimes()->GetNumItems(), 2);  // times unchanged
        // 4.0 lies past the last time, 1.0, so no point is current. At exactly the last time the
        // last point, index 1, is current.
        EXPECT_EQ(trace.GetCurrentIndex(4.0f), -1);
        EXPECT_EQ(trace.GetCurrentIndex(1.0f), 1);
    }
}

TEST(VTODisplayParticleTrace, RangesOnlyForTheMappedResults) {
    VTParticleTraceSettings settings;
    settings.SetMapScalarResultID(VTResultID(5, -1));
    settings.SetMapVectorResultID(VTResultID(6, -1));
    VTDisplayParticleTrace trace;
    // The mapped result IDs decide which ranges the trace keeps: 5 for scalars and 6 for vectors.
    ASSERT_TRUE(trace.CopySettings(settings, false));
    const VTFloatArray scalars = Values({3.0f, FLT_MAX, -1.0f});
    const VTVectorArray vectors = Path({VTVector(3, 4, 0), VTUndefinedVector, VTVector(0, 0, 1)});
    ASSERT_TRUE(trace.Set(Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 0, 0)}), nullptr, &scalars,
                          &vectors));
    VTIndexedFloatRange range;
    // Result 6 is mapped as the vector result, so no scalar range is kept for it.
    EXPECT_FALSE(trace.GetScalarRange(VTResultID(6, -1), &range));
    ASSERT_TRUE(trace.GetScalarRange(VTResultID(5, -1), &range));
    // The FLT_MAX scalar is skipped. The range comes from 3 and -1 only, with -1 as the minimum.
    EXPECT_EQ(range.min, -1.0f);
    EXPECT_EQ(range.max, 3.0f);
    range.SetUndefined();
    EXPECT_FALSE(trace.GetVectorLengthRange(VTResultID(5, -1), &range));
    // The lengths are 5 for (3, 4, 0) and 1 for (0, 0, 1). The undefined vector is left out, so
    // the range is 1 .. 5.
    ASSERT_TRUE(trace.GetVectorLengthRange(VTResultID(6, -1), &range));
    EXPECT_FLOAT_EQ(range.min, 1.0f);
    EXPECT_FLOAT_EQ(range.max, 5.0f);
}

TEST(VTODisplayParticleTrace, CurrentIndexOfATime) {
    VTDisplayParticleTrace trace;
    const VTFloatArray times = Values({1.0f, 2.0f, 4.0f});
    ASSERT_TRUE(trace.Set(Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 0, 0)}), &times, nullptr,
                          nullptr));
    // Each case pairs a time with the index of the last point whose time it has reached, or -1
    // before the first time and past the last one.
    const struct {
        float time;
        int index;
    } cases[] = {{0.5f, -1}, {1.0f, 0}, {1.5f, 0}, {2.0f, 1}, {2.0f * 0.999999f, 1}, {3.9f, 1}, {4.0f, 2},
                 {4.5f, -1}};
    // With times 1, 2, 4: 1.5 gives 0 and 3.9 gives 1. 2 × 0.999999 = 1.999998 still gives 1, so a
    // time a rounding step below a point's time counts as that point. 4.5 lies past 4 and gives
    // -1.
    for (const auto& c : cases) EXPECT_EQ(trace.GetCurrentIndex(c.time), c.index) << c.time;
}

// ---------------------------------------------------------------------------
// Geometry

TEST(VTODisplayParticleTrace, NeedsTessellationFollowsStyleRadiusAndPrimitives) {
    VTDisplayParticleTrace trace;
    ASSERT_TRUE(trace.Set(Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 0, 0)}), nullptr, nullptr,
                          nullptr));
    // The reference attributes for the geometry computed below: style 1 with primitives and radius
    // 0.1.
    const VTParticleTraceAttributes tubes = TubeAttributes(1, 0.1f);
    struct Case {
        const char* what;
        int style;
        bool primitives;
        float radius;
        bool needs;
    };
    // Without a geometry.
    const Case before[] = {{"tubes", 1, true, 0.1f, true},
                           {"lines", 1, false, 0.1f, false},
                           {"spheres", 2, true, 0.1f, false},
                           {"comets", 4, true, 0.1f, false},
                           {"ribbons", 3, true, 0.1f, true}};
    // Before any geometry exists, only tubes and ribbons drawn as primitives ask for tessellation.
    // Lines, spheres and comets do not.
    for (const Case& c : before) {
        VTParticleTraceAttributes a = TubeAttributes(c.style, c.radius);
        a.SetDraw3DPrimitives(c.primitives);
        // The second argument is the model extent, which matters only for relative sizes.
        EXPECT_EQ(trace.NeedsTessellation(&a, 10.0f), c.needs) << c.what;
    }
    // Computing the geometry with the tube attributes stores them, so the cases below are judged
    // against radius 0.1 and style 1.
    ASSERT_TRUE(trace.ComputeTessellatedGeometry(&tubes, 10.0f, nullptr, nullptr));
    ASSERT_NE(trace.GetGeometry(), nullptr);
    // With the geometry of tubes of radius 0.1.
    const Case after[] = {{"same attributes redrawn", 1, true, 0.1f, false},
                          {"ribbons", 3, true, 0.1f, true},
                          {"another radius", 1, true, 0.2f, true},
                          {"lines", 1, false, 0.1f, true},
                          {"spheres", 2, true, 0.1f, true}};
    // Once a geometry exists, any change of style, radius or primitives asks for tessellation
    // again. Lines ask too, so that the stored geometry can be dropped.
    for (const Case& c : after) {
        VTParticleTraceAttributes a = TubeAttributes(c.style, c.radius);
        a.SetDraw3DPrimitives(c.primitives);
        EXPECT_EQ(trace.NeedsTessellation(&a, 10.0f), c.needs) << c.what;
    }
    // A relative radius follows the model extent.
    VTParticleTraceAttributes relative = tubes;
    relative.SetRelativeFeatureSize(true);
    ASSERT_TRUE(trace.ComputeTessellatedGeometry(&relative, 10.0f, nullptr, nullptr));
    // The relative radius is stored for extent 10, so extent 10 matches it and extent 20 gives
    // another radius.
    EXPECT_FALSE(trace.NeedsTessellation(&relative, 10.0f));
    EXPECT_TRUE(trace.NeedsTessellation(&relative, 20.0f));
    // Lines drop the geometry.
    VTParticleTraceAttributes lines = tubes;
    lines.SetDraw3DPrimitives(false);
    ASSERT_TRUE(trace.ComputeTessellatedGeometry(&lines, 10.0f, nullptr, nullptr));
    EXPECT_EQ(trace.GetGeometry(), nullptr);
}

TEST(VTODisplayParticleTraceGeometry, OnePointGivesNoTubeAndEqualPointsNoRing) {
    const VTParticleTraceAttributes a = TubeAttributes(1, 0.1f);
    VTDisplayParticleTraceGeometry geometry;
    // A single point makes no segment. Create succeeds but yields no vertices and no indices.
    ASSERT_TRUE(geometry.Create(a, 0.1f, Path({VTVector(0, 0, 0)}), nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(geometry.GetVertices().GetNumItems(), 0);
    EXPECT_EQ(geometry.GetIndices().GetNumItems(), 0);

    // Point 1 repeats at point 2: no ring for point 1, and the quads of
    // point 2 join its ring to the ring of point 0.
    ASSERT_TRUE(geometry.Create(a, 0.1f, Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(1, 0, 0),
                                               VTVector(2, 0, 0)}),
                                nullptr, nullptr, nullptr, nullptr));
    // The default attributes give a ring of 12 vertices per tube point.
    const int ring = geometry.GetRingSize();
    ASSERT_EQ(ring, 12);
    // Four points give only three rings, because point 1 repeats point 2 and gets none. The two
    // segments each add 12 quads of 4 indices.
    EXPECT_EQ(geometry.GetVertices().GetNumItems(), 3 * ring);
    EXPECT_EQ(geometry.GetIndices().GetNumItems(), 2 * ring * 4);
    // Point 1 shares its ring start with point 2, the next ring, since it has no ring of its own.
    const VTIntArray& start = geometry.GetRingStart();
    EXPECT_EQ(start[0], 0);
    EXPECT_EQ(start[1], ring);
    EXPECT_EQ(start[2], ring);
    EXPECT_EQ(start[3], 2 * ring);
    // Each entry is the last index of the quads ending at that point, counted over the whole index
    // array, so indices 0 .. last[i] cover the path up to point i. -1 marks points with no quads:
    // the first point and the repeated one.
    const VTIntArray& last = geometry.GetLastIndex();
    EXPECT_EQ(last[0], -1);
    EXPECT_EQ(last[1], -1);
    EXPECT_EQ(last[2], ring * 4 - 1);
    EXPECT_EQ(last[3], 2 * ring * 4 - 1);
    // First quad: (c, p, p + 1, c + 1) from the ring at 12 to the ring at 0.
    EXPECT_EQ(geometry.GetIndices()[0], ring);
    EXPECT_EQ(geometry.GetIndices()[1], 0);
    EXPECT_EQ(geometry.GetIndices()[2], 1);
    EXPECT_EQ(geometry.GetIndices()[3], ring + 1);
    // The ring of point 2 lies around point 2.
    for (int k = 0; k < ring; ++k)
        EXPECT_NEAR(Distance(geometry.GetVertices()[ring + k], VTVector(1, 0, 0)), 0.1f, 1e-5f) << k;
}

TEST(VTODisplayParticleTraceGeometry, BendsStretchTheRingUpToSixtyDegrees) {
    const float r = 0.1f;
    const struct {
        float degrees;
        float stretch;
    } cases[] = {
        {0.0f, 1.0f},
        {30.0f, 1.0f / std::cos(15.0f * 3.14159265f / 180.0f)},
        {45.0f, 1.0f / std::cos(22.5f * 3.14159265f / 180.0f)},
        {60.0f, 1.1547005f},
        // Bends beyond 60 degrees are mitred as 60 degrees, the right angle
        // among them.
        {90.0f, 1.1547005f},
        {135.0f, 1.1547005f},
    };
    const VTParticleTraceAttributes a = TubeAttributes(1, r);
    for (const auto& c : cases) {
        const float b = c.degrees * 3.14159265f / 180.0f;
        const VTVector corner(1, 0, 0);
        // The second segment leaves the corner at angle b to the first, which runs along +x, so b
        // is the bend angle.
        const VTVector next = corner + VTVector(std::cos(b), std::sin(b), 0);
        VTDisplayParticleTraceGeometry geometry;
        const VTVector up(0, 1, 0);
        // The last argument of Create is the up direction, taken as +y here.
        ASSERT_TRUE(geometry.Create(a, r, Path({VTVector(0, 0, 0), corner, next}), nullptr, nullptr, nullptr, &up));
        const int ring = geometry.GetRingSize();
        ASSERT_EQ(geometry.GetVertices().GetNumItems(), 3 * ring);
        float lo = FLT_MAX, hi = 0.0f;
        for (int k = 0; k < ring; ++k) {
            // Across the corner ring, the smallest distance stays at the radius and the largest
            // grows by the mitre stretch.
            const float d = Distance(geometry.GetVertices()[ring + k], corner);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
            // Normals point away from the centre.
            EXPECT_GT(geometry.GetNormals()[ring + k].Dot(geometry.GetVertices()[ring + k] - corner), 0.0f);
        }
        // The divisor keeps the tolerance on the stretch ratio independent of r.
        EXPECT_NEAR(lo, r, 1e-5f) << c.degrees;
        EXPECT_NEAR(hi / r, c.stretch, 1e-4f) << c.degrees;
    }
}

TEST(VTODisplayParticleTraceGeometry, RibbonsKeepTheirWidthDirection) {
    // Style 3 builds ribbons. Their rings have 8 vertices and 4 quads per segment, as asserted
    // below.
    const VTParticleTraceAttributes a = TubeAttributes(3, 0.1f);
    const VTVectorArray zigzag = Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 1, 0), VTVector(3, 1, 0),
                                       VTVector(4, -1, 0), VTVector(5, -1, 0)});
    struct Case {
        const char* what;
        bool orientations;
        VTVector orientation;
        VTVector width;
    };
    const Case cases[] = {
        {"running normal", false, VTVector(0, 0, 0), VTVector(0, 0, 1)},
        {"orientation across the path", true, VTVector(0, 0, 1), VTVector(0, 0, 1)},
        // Velocities along the path give no up direction; the ribbon keeps
        // its width instead of collapsing.
        {"orientation along the path", true, VTVector(1, 0, 0), VTVector(0, 0, 1)},
    };
    for (const Case& c : cases) {
        VTVectorArray orientations;
        for (int i = 0; i < zigzag.GetNumItems(); ++i) {
            VTVector o = c.orientation;
            // In the along-the-path case each orientation is the direction of the segment leaving
            // the point. The last point keeps (1, 0, 0), which also lies along its incoming
            // segment.
            if (c.orientation.x != 0.0f && i + 1 < zigzag.GetNumItems()) o = zigzag[i + 1] - zigzag[i];
            orientations.Set(i, o);
        }
        VTDisplayParticleTraceGeometry geometry;
        const VTVector up(0, 0, 1);
        // The orientations go in as the fourth argument only where the case asks for them.
        // Otherwise the ribbon follows the running normal of the path, with +z as up.
        ASSERT_TRUE(geometry.Create(a, 0.1f, zigzag, c.orientations ? &orientations : nullptr, nullptr, nullptr, &up));
        EXPECT_EQ(geometry.GetRingSize(), 8);
        EXPECT_EQ(geometry.GetQuadsPerSegment(), 4);
        ASSERT_EQ(geometry.GetVertices().GetNumItems(), 8 * zigzag.GetNumItems()) << c.what;
        for (int i = 0; i < zigzag.GetNumItems(); ++i) {
            // Vertices 0 and 1 of each ring span the ribbon's width. Its length 0.2 is twice the
            // feature size, and a dot product near 1 means it points along +z, not flipped.
            const VTVector w = geometry.GetVertices()[8 * i] - geometry.GetVertices()[8 * i + 1];
            EXPECT_NEAR(w.GetLength(), 0.2f, 1e-5f) << c.what << " " << i;
            EXPECT_NEAR(w.GetNormalized().Dot(c.width), 1.0f, 1e-4f) << c.what << " " << i;
        }
    }
}

TEST(VTODisplayParticleTraceGeometry, SizesThatDoNotFitAreRefused) {
    VTParticleTraceAttributes a = TubeAttributes(1, 0.1f);
    // Three rings of a billion vertices each go past what the vertex count can hold.
    a.SetTubeSegments(1000000000);  // three rings of 10^9 vertices
    VTDisplayParticleTraceGeometry geometry;
    // Create refuses the sizes and leaves its arrays empty.
    EXPECT_FALSE(geometry.Create(a, 0.1f, Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 0, 0)}), nullptr,
                                 nullptr, nullptr, nullptr));
    EXPECT_EQ(geometry.GetVertices().GetNumItems(), 0);
    VTCheckOutOfMemory(true);
    // The trace then has no geometry and draws without one.
    VTDisplayParticleTrace trace;
    ASSERT_TRUE(trace.Set(Path({VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(2, 0, 0)}), nullptr, nullptr,
                          nullptr));
    // ComputeTessellatedGeometry still reports success but keeps no geometry, so drawing falls
    // back to drawing without one.
    EXPECT_TRUE(trace.ComputeTessellatedGeometry(&a, 1.0f, nullptr, nullptr));
    EXPECT_EQ(trace.GetGeometry(), nullptr);
    VTCheckOutOfMemory(true);
}

// ---------------------------------------------------------------------------
// Emission and vectors

TEST(VTODisplayParticleTrace, EmissionTimesEveryFactorShiftedByTheStep) {
    struct Case {
        const char* what;
        int steps, factor, phase;
        float end;
        // For n steps over the time 0 .. 1, step k lies at time k / (n - 1).
        std::vector<int> ks;  // the emitted k, times k / (n - 1)
    };
    const Case cases[] = {
        {"factor 3, step 0", 100, 3, 0, 1.0f, {0, 3, 6, 9}},
        {"factor 3, step 1", 100, 3, 1, 1.0f, {1, 4, 7, 10}},
        {"factor 3, step 2", 100, 3, 2, 1.0f, {2, 5, 8, 11}},
        {"factor 3, step 4 as step 1", 100, 3, 4, 1.0f, {1, 4, 7, 10}},
        {"up to the time", 100, 3, 0, 6.5f / 99.0f, {0, 3, 6}},
        {"the last step always", 5, 3, 0, 1.0f, {0, 3, 4}},
        // One step has no spacing of its own: the default of 100 steps.
        {"one step", 1, 1, 0, 2.5f / 99.0f, {0, 1, 2}},
        {"no steps", 0, 1, 0, 2.5f / 99.0f, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        VTParticleTraceEmission emission;
        // SetSteps receives the step count and the time span 0 .. 1.
        emission.SetSteps(c.steps, 0.0f, 1.0f);
        emission.factor = c.factor;
        emission.phase = c.phase;
        emission.endTime = c.end;
        // For one or no steps the spacing must not come from dividing by n - 1 = 0.
        ASSERT_TRUE(std::isfinite(emission.dt)) << c.what;
        VTFloatArray times;
        ASSERT_TRUE(emission.GetTimes(&times));
        // numSteps is read back after SetSteps, since one or no steps become 100 and the expected
        // times must use that count.
        const int n = emission.numSteps;
        const size_t compared = std::min<size_t>(c.ks.size(), size_t(times.GetNumItems()));
        // The exact count is checked only for short runs. For the full 100-step runs, only the
        // first four emissions and the final time are compared.
        if (c.end < 1.0f || n < 100) {
            EXPECT_EQ(size_t(times.GetNumItems()), c.ks.size()) << c.what;
        }
        for (size_t i = 0; i < compared; ++i)
            EXPECT_NEAR(times[int(i)], float(c.ks[i]) / float(n - 1), 1e-6f) << c.what << " " << i;
        // When the end time reaches 1, the last emitted time is 1, the last step.
        if (c.end >= 1.0f) {
            EXPECT_NEAR(times[times.GetNumItems() - 1], 1.0f, 1e-6f) << c.what;
        }
    }
}

TEST(VTODisplayParticleTrace, VectorsAlongTheTrace) {
    VTVectorSettings filtered;
    filtered.SetFilter(true);
    // With the filter on, only lengths between 1 and 3 are drawn.
    filtered.SetVisibleRange(VTFloatRange(1.0f, 3.0f));
    VTVectorSettings clamped;
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_VECTOR_SETTINGS);
    group.SetBool(VT_PB_VA_CLAMP, true);
    group.SetFloat(VT_PF_VA_CLAMP_RANGE_MIN, 1.0f);
    group.SetFloat(VT_PF_VA_CLAMP_RANGE_MAX, 3.0f);
    // The clamp is set through the property group of the vector settings class. The filter above
    // is set through the direct setters.
    ASSERT_TRUE(clamped.ApplyPropertyGroup(group));
    ASSERT_TRUE(clamped.GetClamp());
    // The threshold compares the scaled length against R × 0.00707 = 0.707. So 0.70 is dropped,
    // 0.72 is kept, and 0.4 scaled by 2 gives 0.8, which is kept.
    const float R = 100.0f;  // model radius: vectors below 0.707 are not drawn
    struct Case {
        const char* what;
        VTVector v;
        float scale;
        const VTVectorSettings* settings;
        bool drawn;
        float length;
    };
    const Case cases[] = {
        {"undefined", VTUndefinedVector, 1.0f, nullptr, false, 0.0f},
        {"shorter than 0.00707 R", VTVector(0.70f, 0, 0), 1.0f, nullptr, false, 0.0f},
        {"longer than 0.00707 R", VTVector(0, 0.72f, 0), 1.0f, nullptr, true, 0.72f},
        {"scaled past the threshold", VTVector(0.4f, 0, 0), 2.0f, nullptr, true, 0.8f},
        {"filtered below", VTVector(0.9f, 0, 0), 1.0f, &filtered, false, 0.0f},
        {"within the filter", VTVector(2.0f, 0, 0), 1.0f, &filtered, true, 2.0f},
        {"filtered above", VTVector(3.5f, 0, 0), 1.0f, &filtered, false, 0.0f},
        {"clamped up", VTVector(0.8f, 0, 0), 1.0f, &clamped, true, 1.0f},
        {"clamped down", VTVector(0, 0, 5.0f), 2.0f, &clamped, true, 6.0f},
    };
    for (const Case& c : cases) {
        VTVector out;
        EXPECT_EQ(VTDisplayParticleTrace::ComputeTraceVector(c.v, c.scale, R, c.settings, &out), c.drawn) << c.what;
        if (c.drawn) {
            EXPECT_NEAR(out.GetLength(), c.length, 1e-4f) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------
// Drawing on the off-screen context

namespace displayparticletracetest {

// Each test draws on a 64 × 64 off-screen context. The window shows the model square -2 .. 2
// through an orthographic projection, and one trace is shared by the helpers below.
class TraceDrawTest : public ::testing::Test {
protected:
    static const int kSize = 64;
    // The window is shifted by a small offset so that no point or line of
    // the tests lies on a pixel border.
    static constexpr float kOff = 0.01f;
    void SetUp() override {
        ASSERT_TRUE(vorntest::DrawOrthographic(dc, gl, -2.0f - kOff, -2.0f - kOff, 2.0f - kOff, 2.0f - kOff));
        // A model radius of 2 matches the window's half width.
        dc.SetModelRadius(2.0f);
        // Light 0 is enabled so that lit tubes and sphere billboards show a bright middle.
        glEnable(GL_LIGHT0);
    }
    void TearDown() override {
        // The shader programs are ended and disbanded against the off-screen context before the
        // render context is released from the draw context.
        VTDisplayParticleTrace::EndShaderPrograms(&dc);
        if (dc.GetShaderPrograms()) dc.GetShaderPrograms()->DisbandAll(&gl.Context());
        dc.ReleaseRenderContext();
    }
    void Clear() {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The pixel at model position (x, y).
    vorntest::RGB At(float x, float y) {
        glFinish();
        // This inverts the window mapping: column = (x + 2 + kOff) / 4 × 64. For x = -1.5 that is
        // 2.01 / 4 × 64 = 8.16, so column 8.
        return gl.Pixel(int((x + 2.0f + kOff) / 4.0f * kSize), int((y + 2.0f + kOff) / 4.0f * kSize));
    }
    // A threshold of 20 per channel counts a pixel as lit; anything dimmer counts as background.
    static bool Lit(const vorntest::RGB& c) { return c.r > 20 || c.g > 20 || c.b > 20; }
    static int Brightness(const vorntest::RGB& c) { return c.r + c.g + c.b; }

    // A trace along x from -1.5 to 1.5 in three points at times 1, 2, 3,
    // starting from (0, 1).
    void MakeStraightTrace() {
        VTParticleTraceSettings settings;
        // The start position (0, 1) is off the path, so its marker can be told apart from the
        // trace.
        settings.SetStartPosition(VTVector(0, 1, 0));
        ASSERT_TRUE(trace.CopySettings(settings, false));
        const VTFloatArray times = Values({1.0f, 2.0f, 3.0f});
        // Times 1, 2, 3 place points at x = -1.5, 0, 1.5. Time 2 therefore makes (0, 0) the
        // current point.
        ASSERT_TRUE(trace.Set(Path({VTVector(-1.5f, 0, 0), VTVector(0, 0, 0), VTVector(1.5f, 0, 0)}), &times,
                              nullptr, nullptr));
    }
    void Draw(const VTParticleTraceAttributes& a, float time) {
        Clear();
        VTParticleTraceDrawInfo info;
        info.time = time;
        // The frame's time range matches the trace's own first and last times.
        info.timeRange[0] = 1.0f;
        info.timeRange[1] = 3.0f;
        trace.DrawTrace(&dc, a, info);
    }

    vorntest::OffscreenGL gl{kSize, kSize};
    VTDrawContext dc;
    VTDisplayParticleTrace trace;
};

}  // namespace displayparticletracetest

TEST_F(TraceDrawTest, BeforeItsFirstTimeOnlyTheMarkers) {
    MakeStraightTrace();
    VTParticleTraceAttributes a;
    // With an incremental trace, only the part up to the current time is drawn.
    a.SetIncremental(true);
    a.SetColor(VTColorUbyte(0, 255, 0));
    Draw(a, 0.5f);
    // The start position marker is white, and the marker of a particle before its first time is
    // pink at the first point.
    EXPECT_EQ(At(0, 1), (vorntest::RGB{255, 255, 255}));      // start position
    EXPECT_EQ(At(-1.5f, 0), (vorntest::RGB{255, 128, 255}));  // before the first point
    EXPECT_FALSE(Lit(At(-0.75f, 0)));                          // no trace yet
    // At time 2 the trace is drawn up to its current point, marked white.
    Draw(a, 2.0f);
    // At time 2 the first segment is drawn in the trace colour, and the current point at (0, 0) is
    // marked white.
    EXPECT_EQ(At(-0.75f, 0), (vorntest::RGB{0, 255, 0}));
    EXPECT_EQ(At(0, 0), (vorntest::RGB{255, 255, 255}));
    EXPECT_FALSE(Lit(At(0.75f, 0)));
    // With 3D primitives neither marker is drawn.
    a.SetDraw3DPrimitives(true);
    // The style is left unset on these attributes, so the markers vanish only because of the
    // primitives flag.
    Draw(a, 0.5f);
    EXPECT_FALSE(Lit(At(0, 1)));
    EXPECT_FALSE(Lit(At(-1.5f, 0)));
}

TEST_F(TraceDrawTest, StylesWithoutPrimitives) {
    MakeStraightTrace();
    struct Case {
        const char* what;
        int style;
        bool betweenPoints;
    };
    // Without primitives, lines and ribbons become line strips covering the middle of each
    // segment. Spheres and comets become bare points at the trace points only.
    const Case cases[] = {{"lines", 1, true}, {"ribbons as a line strip", 3, true}, {"comets as points", 4, false},
                          {"spheres as points", 2, false}};
    for (const Case& c : cases) {
        VTParticleTraceAttributes a;
        a.SetDrawStyle(c.style);
        a.SetIncremental(false);
        // A point size of 3 makes the points at the trace positions cover the sampled pixel.
        a.SetPointSize(3);
        a.SetShowStartPosition(false);
        a.SetColor(VTColorUbyte(0, 255, 0));
        // At time 3, non-incremental, the whole path is drawn.
        Draw(a, 3.0f);
        EXPECT_EQ(At(-1.5f, 0), (vorntest::RGB{0, 255, 0})) << c.what;
        EXPECT_EQ(Lit(At(-0.75f, 0)), c.betweenPoints) << c.what;
        EXPECT_EQ(Lit(At(0.75f, 0)), c.betweenPoints) << c.what;
    }
}

TEST_F(TraceDrawTest, WithoutGLSLSpheresAndCometsAreDrawnAsPoints) {
    MakeStraightTrace();
    // A draw context that knows no render context offers no GLSL; the
    // off-screen context stays current and receives the drawing.
    VTDrawContext plain;
    ASSERT_FALSE(VTIsGLSLSupported(&plain));
    for (int style : {2, 4}) {
        // TubeAttributes asks for 3D primitives with radius 0.5. Without GLSL the styles still
        // fall back to points.
        VTParticleTraceAttributes a = TubeAttributes(style, 0.5f);
        a.SetIncremental(false);
        a.SetPointSize(3);
        a.SetColor(VTColorUbyte(0, 255, 0));
        Clear();
        VTParticleTraceDrawInfo info;
        info.time = 3.0f;
        info.timeRange[0] = 1.0f;
        info.timeRange[1] = 3.0f;
        trace.DrawTrace(&plain, a, info);
        EXPECT_EQ(At(-1.5f, 0), (vorntest::RGB{0, 255, 0})) << style;
        // (-1.5, 0.3) lies inside the 0.5 radius a sphere billboard would cover.
        EXPECT_FALSE(Lit(At(-1.5f, 0.3f))) << style;  // no billboard
        EXPECT_FALSE(Lit(At(-0.75f, 0))) << style;
    }
}

TEST_F(TraceDrawTest, TailsAreNotDrawnWithPrimitives) {
    MakeStraightTrace();
    VTParticleTraceAttributes a;
    a.SetShowTrace(false);
    a.SetShowStartPosition(false);
    a.SetShowTail(true);
    // At time 3, a tail time span of 1 covers times 2 .. 3, the segment from x = 0 to 1.5.
    a.SetTailTimeSpan(1.0f);
    a.SetTailColor(VTColorUbyte(255, 0, 0));
    Draw(a, 3.0f);
    // The trace itself is hidden, so only the tail colour can light the second segment.
    EXPECT_EQ(At(0.75f, 0), (vorntest::RGB{255, 0, 0}));  // the last time unit
    EXPECT_FALSE(Lit(At(-0.75f, 0)));                      // before the tail
    a.SetDraw3DPrimitives(true);
    Draw(a, 3.0f);
    EXPECT_FALSE(Lit(At(0.75f, 0)));
}

TEST_F(TraceDrawTest, StraightTubeCoversItsBandLitInTheMiddle) {
    MakeStraightTrace();
    VTParticleTraceAttributes a = TubeAttributes(1, 0.5f);
    a.SetIncremental(false);
    a.SetColor(VTColorUbyte(200, 200, 200));
    // With an absolute radius the extent 1 passed here has no effect. The geometry must exist
    // before drawing, as the check below requires.
    ASSERT_TRUE(trace.ComputeTessellatedGeometry(&a, 1.0f, nullptr, nullptr));
    ASSERT_NE(trace.GetGeometry(), nullptr);
    Draw(a, 3.0f);
    for (float x : {-1.0f, 0.0f, 1.0f}) {
        // Radius 0.5 around y = 0: y = ±0.4 lies inside the tube and y = ±0.62 lies outside it.
        EXPECT_TRUE(Lit(At(x, 0.0f))) << x;
        EXPECT_TRUE(Lit(At(x, 0.4f))) << x;
        EXPECT_TRUE(Lit(At(x, -0.4f))) << x;
        EXPECT_FALSE(Lit(At(x, 0.62f))) << x;
        EXPECT_FALSE(Lit(At(x, -0.62f))) << x;
        // The head light falls on the tube's middle.
        EXPECT_GT(Brightness(At(x, 0.0f)), Brightness(At(x, 0.42f)) + 30) << x;
    }
    EXPECT_FALSE(Lit(At(1.75f, 0.0f)));  // beyond the end cap
}

TEST_F(TraceDrawTest, SphereBillboardsAreRound) {
    if (!VTIsGLSLSupported(&dc)) GTEST_SKIP() << "no GLSL on this context";
    MakeStraightTrace();
    VTParticleTraceAttributes a = TubeAttributes(2, 0.5f);
    a.SetIncremental(false);
    a.SetColor(VTColorUbyte(0, 200, 255));
    // A nonzero smooth factor is set for the edge of the sphere, while the round shape is still
    // checked below.
    a.SetSmoothFactor(0.05f);
    Draw(a, 3.0f);
    // Drawing spheres registers the sphere program in the draw context under its fixed ID.
    ASSERT_NE(dc.GetShaderPrograms()->GetByID(VTDisplayParticleTrace::SPHERE_PROGRAM_ID), nullptr);
    for (float x : {-1.5f, 0.0f, 1.5f}) {
        EXPECT_TRUE(Lit(At(x, 0.0f))) << x;
        EXPECT_TRUE(Lit(At(x, 0.4f))) << x;
        EXPECT_TRUE(Lit(At(x + 0.4f, 0.0f))) << x;
        // The corners of the square are discarded.
        EXPECT_FALSE(Lit(At(x - 0.4f, 0.4f))) << x;
        EXPECT_FALSE(Lit(At(x - 0.4f, -0.4f))) << x;
        EXPECT_GT(Brightness(At(x, 0.0f)), Brightness(At(x, 0.42f))) << x;
    }
    EXPECT_FALSE(Lit(At(-0.75f, 0.0f)));  // only at the points
}

TEST_F(TraceDrawTest, ProgramsByVariant) {
    if (!VTIsGLSLSupported(&dc)) GTEST_SKIP() << "no GLSL on this context";
    MakeStraightTrace();
    // Scalars with colour indices for the comets' fringes.
    const VTFloatArray scalars = Values({0.0f, 0.5f, 1.0f});
    // The trace's own positions and times are passed back, so only the scalars are new, one per
    // point.
    ASSERT_TRUE(trace.Set(trace.GetPositions(), trace.GetTimes(), &scalars, nullptr));
    VTColorLegend legend;
    // The colour indices, computed from the scalars through the legend, feed the fringe variants.
    ASSERT_TRUE(trace.UpdateColorIndices(&legend));
    struct Case {
        int style;
        bool halo, fringes;
        int id;
        const char* name;
    };
    // Each variant's ID is the style's base plus 1 for a halo and 2 for fringes. For example, a
    // comet with both is 10030 + 3 = 10033.
    const Case cases[] = {
        {2, false, false, 10010, "SphereShaderProgram (mod 0)"}, {2, true, false, 10011, "SphereShaderProgram (mod 1)"},
        {2, false, true, 10012, "SphereShaderProgram (mod 2)"},  {2, true, true, 10013, "SphereShaderProgram (mod 3)"},
        {4, false, false, 10030, "CometShaderProgram (mod 0)"},  {4, true, false, 10031, "CometShaderProgram (mod 1)"},
        {4, false, true, 10032, "CometShaderProgram (mod 2)"},   {4, true, true, 10033, "CometShaderProgram (mod 3)"},
    };
    VTOGLExtensions* ext = gl.Context().GetExtensions();
    for (const Case& c : cases) {
        VTParticleTraceAttributes a = TubeAttributes(c.style, 0.5f);
        a.SetShowHalo(c.halo);
        a.SetFringes(c.fringes);
        int id = -1;
        // The legend is passed only for fringe variants. Each call builds the program if needed
        // and puts it in use.
        ASSERT_TRUE(trace.SetUpShaderProgram(&dc, a, c.fringes ? &legend : nullptr, &id)) << c.name;
        EXPECT_EQ(id, c.id);
        VTShaderProgram* program = dc.GetShaderPrograms()->GetByID(id);
        ASSERT_NE(program, nullptr);
        EXPECT_STREQ(program->GetName().GetStr(), c.name);
        EXPECT_TRUE(program->IsInUse(&gl.Context()));
        EXPECT_EQ(program->GetLastError().GetLength(), 0) << program->GetLastError().GetStr();
        // Each enabled option adds one define to both shader sources, so the counts are 0, 1 or 2.
        const int defines = (c.halo ? 1 : 0) + (c.fringes ? 1 : 0);
        EXPECT_EQ(program->GetVertexShaderSource()->GetNumDefines(), defines);
        EXPECT_EQ(program->GetFragmentShaderSource()->GetNumDefines(), defines);
        // The defines reach the compiled program: the halo size and the
        // fringe texture exist only in their variants.
        const GLuint object = program->GetProgramObject();
        if (c.style == 2) {
            // The halo uniform is checked for the sphere programs only.
            EXPECT_EQ(ext->glGetUniformLocation(object, "u_fHaloSize") >= 0, c.halo) << c.name;
        }
        EXPECT_EQ(ext->glGetUniformLocation(object, "u_s2DFringeTexture") >= 0, c.fringes) << c.name;
        // Only this program is in use.
        for (const Case& other : cases) {
            VTShaderProgram* p = dc.GetShaderPrograms()->GetByID(other.id);
            if (p && other.id != id) {
                EXPECT_FALSE(p->IsInUse(&gl.Context())) << other.name;
            }
        }
    }
    // A uniform the program lacks is reported.
    VTShaderProgram* plain = dc.GetShaderPrograms()->GetByID(10010);
    int id = -1;
    ASSERT_TRUE(trace.SetUpShaderProgram(&dc, TubeAttributes(2, 0.5f), nullptr, &id));
    // Program 10010 is built without the halo define, so the uniform is missing, the call fails,
    // and the message names the uniform and the program.
    EXPECT_FALSE(plain->SetUniformFloat("u_fHaloSize", 1.0f));
    EXPECT_STREQ(plain->GetLastError().GetStr(),
                 "Could not get location for uniform 'u_fHaloSize' in program 'SphereShaderProgram (mod 0)'");
    VTDisplayParticleTrace::EndShaderPrograms(&dc);
    // Every program of the cases exists after the loop, so GetByID is not null here. After
    // EndShaderPrograms none of them is in use.
    for (const Case& c : cases) EXPECT_FALSE(dc.GetShaderPrograms()->GetByID(c.id)->IsInUse(&gl.Context()));
    // Lines are no program's.
    EXPECT_FALSE(trace.SetUpShaderProgram(&dc, TubeAttributes(1, 0.5f), nullptr, &id));
    EXPECT_EQ(id, -1);
}

TEST_F(TraceDrawTest, EmitterPointsMoveWithTheStep) {
    MakeStraightTrace();
    VTParticleTraceAttributes a;
    a.SetDrawStyle(2);
    a.SetEmitFactor(3);
    a.SetIncremental(false);
    // Point size 1 keeps each emission within a single column, so the lit columns can be compared
    // step by step.
    a.SetPointSize(1);
    a.SetShowStartPosition(false);
    a.SetColor(VTColorUbyte(0, 255, 0));
    auto litColumns = [&](int step, int numSteps) {
        Clear();
        VTParticleTraceDrawInfo info;
        info.time = 3.0f;
        info.timeRange[0] = 1.0f;
        info.timeRange[1] = 3.0f;
        info.step = step;
        info.numSteps = numSteps;
        trace.DrawTrace(&dc, a, info);
        glFinish();
        std::vector<int> columns;
        // Row 32 holds model y = 0, since (0 + 2.01) / 4 × 64 = 32.16.
        for (int x = 0; x < kSize; ++x)
            if (gl.Pixel(x, kSize / 2).g > 100) columns.push_back(x);
        return columns;
    };
    // 13 emissions over 3 model units and 48 pixels: every third of 37
    // steps lands 3 pixels on; the next step moves them on.
    const std::vector<int> step0 = litColumns(0, 37);
    const std::vector<int> step1 = litColumns(1, 37);
    ASSERT_GE(step0.size(), 10u);
    EXPECT_NE(step0, step1);
    // Column 8 is x = -1.5, the first point, by the mapping of At.
    EXPECT_EQ(step0.front(), 8);  // x = -1.5
    EXPECT_GT(step1.front(), 8);
    // One animation step: the default spacing, no division by zero.
    const std::vector<int> one = litColumns(0, 1);
    EXPECT_GE(one.size(), 10u);
    EXPECT_EQ(one.front(), 8);
}

TEST_F(TraceDrawTest, CometHeadJustPastTheLastTimeEndsItsTailInThePath) {
    // The last emission lands a rounding step past the last point's time
    // (the frame's time range is the caller's), which still counts as the
    // last point; with a comet length too short to reach back one point the
    // tail ends in the last segment, never past the path.
    MakeStraightTrace();
    trace.Compact();  // no room past the points to hide a read beyond them
    VTParticleTraceAttributes a;
    a.SetDrawStyle(4);
    a.SetDraw3DPrimitives(true);
    a.SetIncremental(true);
    // With an emit factor of 1, every step emits.
    a.SetEmitFactor(1);
    // The comet length is far shorter than one segment, so the tail cannot reach back to the
    // previous point.
    a.SetCometLength(1e-12f);
    a.SetShowStartPosition(false);
    a.SetColor(VTColorUbyte(0, 255, 0));
    Clear();
    VTParticleTraceDrawInfo info;
    info.time = 4.0f;
    info.timeRange[0] = 1.0f;
    // The range ends one float step above 3, so an emission can fall just past the last point's
    // time.
    info.timeRange[1] = std::nextafter(3.0f, 4.0f);
    info.particleAnimation = true;
    // Two steps over 1 .. nextafter(3) put step 1 at that end time.
    info.numSteps = 2;
    info.step = 0;
    trace.DrawTrace(&dc, a, info);
    glFinish();
    // The draw must complete without leaving a GL error. The comet's tail stays within the last
    // segment of the compacted arrays.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
