/*
 * Checks the math value types by their observable results: VTVector, VTDoubleVector and VTVector4
 * for normalisation, angles, comparison and colour forms, VTMatrix4 for storage order, composition
 * order, aliased products and inversion, VTQuaternion and VTAxisFrame through the matrices they
 * build, and two free geometry functions. Matrices are stored column-major, with row r, column c
 * at m[4*c + r], and points are transformed as column vectors. So a product a*b applies b first,
 * Translate/Scale/Rotate apply after what the matrix already holds, and TranslateLocal applies
 * before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "VTOVector.h"

// These pin the layout to exactly three and sixteen floats with no padding or hidden members, and
// make copying a plain byte copy.
static_assert(sizeof(VTVector) == 12, "three floats");
static_assert(sizeof(VTMatrix4) == 64, "sixteen floats");
static_assert(std::is_trivially_copyable<VTVector>::value, "plain value type");
static_assert(std::is_trivially_copyable<VTMatrix4>::value, "plain value type");

namespace {

const float kPi = 3.14159265f;

// The default tolerance suits unit-length results; callers pass 1e-5 where the values reach
// magnitude 10.
void ExpectNearXYZ(const VTVector& v, float x, float y, float z, float tol = 1e-6f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

// Converts a row-major literal into the column-major storage. For example, rows[0][3], the x
// translation in the column-vector reading, lands in m[12].
VTMatrix4 MatrixFromRows(const float rows[4][4]) {
    VTMatrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[4 * c + r] = rows[r][c];
    return m;
}

// The scales multiply to 2*3*0.5 = 3, and the rotation and translation have determinant 1, so this
// matrix has determinant 3 and keeps handedness. The inverse, adjoint and handedness tests rely on
// that.
VTMatrix4 SomeAffineMatrix() {
    VTMatrix4 m;
    m.Scale(2.0f, 3.0f, 0.5f);
    m.RotateTransposed(1.0f, 2.0f, 3.0f, 0.7f);
    m.Translate(1.0f, -2.0f, 5.0f);
    return m;
}

}  // namespace

TEST(VTVector, NormalizeAndSetLength) {
    VTVector v(1e-30f, 0.0f, 0.0f);  // its square underflows to 0
    // A failed Normalize also leaves the vector exactly zero, which is what the strict
    // IsZero(true) below checks; GetNormalized likewise returns the zero vector.
    EXPECT_FALSE(v.Normalize());
    EXPECT_TRUE(v.IsZero(true));
    VTVector z;
    EXPECT_FALSE(z.Normalize());
    VTVector u(3, 0, 4);
    EXPECT_TRUE(u.Normalize());
    ExpectNearXYZ(u, 0.6f, 0.0f, 0.8f);
    EXPECT_EQ(VTVector(0, 2, 0).GetNormalized(), VTVector(0, 1, 0));
    EXPECT_EQ(VTVector(1e-30f, 0, 0).GetNormalized(), VTVector(0, 0, 0));

    VTVector s(3, 0, 4);
    // A target length of 0 succeeds and gives an exact zero, but a zero vector cannot be given any
    // length: it returns false and stays zero.
    EXPECT_TRUE(s.SetLength(0.0f));
    EXPECT_TRUE(s.IsZero(true));
    VTVector s0;
    EXPECT_FALSE(s0.SetLength(2.0f));
    EXPECT_TRUE(s0.IsZero(true));
    VTVector s2(3, 0, 4);
    // A negative length reverses the direction: (3,0,4) has length 5, so it is scaled by -10/5 =
    // -2, giving (-6,0,-8).
    EXPECT_TRUE(s2.SetLength(-10.0f));
    ExpectNearXYZ(s2, -6.0f, 0.0f, -8.0f, 1e-5f);

    // Without the flag IsZero is tolerant, so components of 1e-31 count as zero; with true only an
    // exact zero passes.
    EXPECT_TRUE(VTVector(1e-31f, -1e-31f, 0).IsZero());
    EXPECT_FALSE(VTVector(1e-31f, 0, 0).IsZero(true));
}

TEST(VTVector, AnglesAndComponents) {
    const VTVector a(1, 2, 3);
    // Angles are in radians unless the flag asks for degrees. Antiparallel vectors give exactly
    // the float value of pi, and a zero vector gives 0 rather than NaN.
    EXPECT_EQ(a.GetAngle(a), 0.0f);
    EXPECT_EQ(a.GetAngle(-a), 3.1415927f);
    EXPECT_EQ(a.GetAngle(-a, true), 180.0f);
    EXPECT_EQ(VTVector().GetAngle(a), 0.0f);
    EXPECT_NEAR(VTVector(1, 0, 0).GetAngle(VTVector(0, 5, 0), true), 90.0f, 1e-4f);

    int index = -1;
    // On a tie the first index wins: (2,2,1) reports index 0.
    EXPECT_EQ(VTVector(2, 2, 1).GetMaxComponent(&index), 2.0f);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(VTVector(1, 2, 5).GetMaxComponent(&index), 5.0f);
    EXPECT_EQ(index, 2);
    // GetMaxAbsComponent returns the index, not the value; |-3| and 3 tie, so index 0 wins, and in
    // (1,-4,3) the -4 gives index 1.
    EXPECT_EQ(VTVector(-3, 3, 0).GetMaxAbsComponent(), 0);
    EXPECT_EQ(VTVector(1, -4, 3).GetMaxAbsComponent(), 1);

    // Worked values: cross = (2*6-3*5, 3*4-1*6, 1*5-2*4) = (-3,6,-3); dot = 4+10+18 = 32; a 3-4-5
    // triangle gives 5; the squared distance is 1+4+9 = 14.
    EXPECT_EQ(VTVector(1, 2, 3).Cross(VTVector(4, 5, 6)), VTVector(-3, 6, -3));
    EXPECT_EQ(VTVector(1, 2, 3).Dot(VTVector(4, 5, 6)), 32.0f);
    EXPECT_EQ(VTVector(0, 0, 0).GetDistance(VTVector(3, 4, 0)), 5.0f);
    EXPECT_EQ(VTVector(1, 1, 1).GetSquaredDistance(VTVector(2, 3, 4)), 14.0f);

    // The perpendicular is exactly orthogonal (dot exactly 0) even for axis-aligned and zero
    // input; for the zero vector it is the y axis.
    for (const VTVector& v : {VTVector(1, 2, 3), VTVector(2, 5, 0), VTVector(7, 0, 0), VTVector()}) {
        EXPECT_EQ(v.GetPerpendicular().Dot(v), 0.0f);
    }
    EXPECT_EQ(VTVector().GetPerpendicular(), VTVector(0, 1, 0));

    VTVector und;
    und.SetUndefined();
    EXPECT_TRUE(und.IsUndefined());
    EXPECT_EQ(und, VTUndefinedVector);
    EXPECT_FALSE(VTXAxis.IsUndefined());
}

TEST(VTVector, IsParallelAndIsEqual) {
    // IsParallel reads as "a is a multiple of b", so it is not symmetric. A zero a is parallel to
    // anything (factor 0), while a nonzero a is never parallel to a zero b, and moving one
    // component from 6 to 6.1 breaks parallelism.
    struct {
        VTVector a, b;
        bool parallel;
    } cases[] = {
        {VTVector(2, 4, 6), VTVector(-1, -2, -3), true},
        {VTVector(0, 1, 0), VTVector(1, 0, 0), false},
        {VTVector(0, 0, 0), VTVector(0, 0, 0), true},
        {VTVector(0, 0, 0), VTVector(1, 2, 3), true},  // factor 0
        {VTVector(1, 0, 0), VTVector(0, 0, 0), false},
        {VTVector(0, 3, 6), VTVector(0, 1, 2), true},
        {VTVector(0, 3, 6.1f), VTVector(0, 1, 2), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.a.IsParallel(c.b), c.parallel) << c.a.x << "," << c.a.y << "," << c.a.z;

    // The IsEqual tolerance grows with magnitude: a difference of 0.005 passes at 1000, while
    // 0.00002 fails at 1.
    EXPECT_TRUE(VTVector(1, 1000, 0).IsEqual(VTVector(1.000005f, 1000.005f, 1e-31f)));
    EXPECT_FALSE(VTVector(1, 1, 1).IsEqual(VTVector(1, 1, 1.00002f)));
    VTVector nan(NAN, 0, 0);
    // Comparison is component-wise on floats, so a NaN component makes a vector unequal to itself.
    EXPECT_TRUE(nan != nan);
}

TEST(VTVector, RotationsAndProjection) {
    VTVector v(1, 0, 0);
    VTVector axis(0, 0, 5);
    // A quarter turn about +z carries x to y. The axis need not be unit length.
    v.RotateAboutAxis(axis, kPi / 2);
    ExpectNearXYZ(v, 0, 1, 0);
    ExpectNearXYZ(axis, 0, 0, 1);  // normalised in place
    VTVector zeroAxis;
    VTVector w(1, 2, 3);
    // A zero axis leaves the vector unchanged.
    w.RotateAboutAxis(zeroAxis, 1.0f);
    EXPECT_EQ(w, VTVector(1, 2, 3));

    // RotateX/Y/Z take a precomputed cosine and sine and turn counter-clockwise: y to z about x, z
    // to x about y, and x to y about z.
    const float c = std::cos(kPi / 2), s = std::sin(kPi / 2);
    VTVector rx(0, 1, 0), ry(0, 0, 1), rz(1, 0, 0);
    rx.RotateX(c, s);
    ry.RotateY(c, s);
    rz.RotateZ(c, s);
    ExpectNearXYZ(rx, 0, 0, 1);
    ExpectNearXYZ(ry, 1, 0, 0);
    ExpectNearXYZ(rz, 0, 1, 0);

    VTVector p(1, 2, 3);
    // The plane normal need not be unit length; only the component along it is removed.
    EXPECT_TRUE(p.ProjectOntoPlane(VTVector(0, 0, 10)));
    ExpectNearXYZ(p, 1, 2, 0, 1e-6f);
    VTVector par(0, 0, 2);
    // A vector along the normal would project to zero, so the call returns false and leaves the
    // vector as it was.
    EXPECT_FALSE(par.ProjectOntoPlane(VTVector(0, 0, 1)));
    EXPECT_EQ(par, VTVector(0, 0, 2));

    VTVector d;
    // Each component is narrowed to float: 0.1 rounds to the same value as 0.1f, and 1e300 becomes
    // infinity rather than being clamped.
    d.SetFromDoubleVector(VTDoubleVector(0.1, 1e300, -2.5));
    EXPECT_EQ(d.x, 0.1f);
    EXPECT_TRUE(std::isinf(d.y));
    EXPECT_EQ(d.z, -2.5f);
}

TEST(VTDoubleVector, NormalizeAndAngle) {
    // 1e-62 is well inside double range, so the refusal comes from a threshold, not from
    // underflow; IsZero's default threshold lies between 1e-61 and 1e-59.
    VTDoubleVector v(1e-31, 0, 0);  // squared length 1e-62
    EXPECT_FALSE(v.Normalize());
    EXPECT_TRUE(v.IsZero(true));
    VTDoubleVector u(0, 3, 4);
    EXPECT_TRUE(u.Normalize());
    EXPECT_DOUBLE_EQ(u.z, 0.8);
    EXPECT_TRUE(VTDoubleVector(1e-61, 0, 0).IsZero());
    EXPECT_FALSE(VTDoubleVector(1e-59, 0, 0).IsZero());
    EXPECT_EQ(VTDoubleVector(1, 2, 3).GetAngle(VTDoubleVector(-2, -4, -6)), 3.141592653589793);
    EXPECT_NEAR(VTDoubleVector(1, 0, 0).GetAngle(VTDoubleVector(1, 1, 0), true), 45.0, 1e-12);
}

TEST(VTVector4, ColourForms) {
    VTVector4 c;
    // Bytes map to channel/255, so 51 gives 0.2 and alpha defaults to 1. Invert replaces every
    // channel, alpha included, by 1 minus itself.
    c.SetFromUbyteColor(VTColorUbyte(255, 0, 51));
    EXPECT_EQ(c, VTVector4(1.0f, 0.0f, 0.2f, 1.0f));
    c.Invert();
    EXPECT_EQ(c, VTVector4(0.0f, 1.0f, 1.0f - 0.2f, 0.0f));
    EXPECT_FALSE(c.IsUndefined());
    c.w = 3e38f;
    EXPECT_TRUE(c.IsUndefined());
}

TEST(VTMatrix4, IdentityTranslateScale) {
    VTMatrix4 id;
    // A default-constructed matrix is the identity. IsIdentity tolerates 1.000001 on the diagonal
    // and 1e-31 off it, but not 1e-29.
    EXPECT_TRUE(id.IsIdentity());
    VTMatrix4 t = id;
    t.m[0] = 1.000001f;
    t.m[1] = 1e-31f;
    EXPECT_TRUE(t.IsIdentity());
    t.m[1] = 1e-29f;
    EXPECT_FALSE(t.IsIdentity());
    EXPECT_TRUE(VTMatrix4(0.0f) != id);
    VTMatrix4 nanM;
    nanM.m[3] = NAN;
    EXPECT_TRUE(nanM != nanM);

    VTMatrix4 local;
    // TranslateLocal applies before the existing scale, so its offset of 1 is doubled to 2 in
    // m[12]; Translate applies after it, so m[12] stays 1.
    local.Scale(2, 2, 2);
    VTMatrix4 global = local;
    local.TranslateLocal(1, 0, 0);
    global.Translate(1, 0, 0);
    EXPECT_EQ(local.m[12], 2.0f);
    EXPECT_EQ(global.m[12], 1.0f);

    VTMatrix4 st;
    // The point is translated to (2,3,4) and then scaled to (4,9,16). TransformDirection skips the
    // translation, so (1,1,1) only scales to (2,3,4).
    st.Translate(1, 2, 3);
    st.Scale(2, 3, 4);  // scales the translation too
    VTVector p(1, 1, 1);
    p.Transform(st);
    EXPECT_EQ(p, VTVector(4, 9, 16));
    VTVector d(1, 1, 1);
    d.TransformDirection(st);
    EXPECT_EQ(d, VTVector(2, 3, 4));

    // GetRow returns a pointer to a stored group of four. Group 3 is the translation column, whose
    // y entry is 2 scaled by 3 = 6, and an index outside 0..3 such as 7 yields the start of the
    // array.
    EXPECT_EQ(st.GetRow(3), st.m + 12);
    EXPECT_EQ(st.GetRow(7), st.m);
    EXPECT_EQ(st.GetRow(3)[1], 6.0f);
}

TEST(VTMatrix4, RotateTurnsXAxisOppositeWaysToRotateTransposed) {
    VTMatrix4 r;
    // Under column-vector transforms, Rotate by a quarter turn about +z sends x to -y, while
    // RotateTransposed sends it to +y.
    r.Rotate(0, 0, 1, kPi / 2);
    VTVector x1 = VTXAxis;
    x1.Transform(r);
    ExpectNearXYZ(x1, 0, -1, 0);

    VTMatrix4 rt;
    rt.RotateTransposed(VTVector(0, 0, 1), kPi / 2);
    VTVector x2 = VTXAxis;
    x2.Transform(rt);
    ExpectNearXYZ(x2, 0, 1, 0);

    // Applied after the existing matrix: translate first, then rotate.
    VTMatrix4 tr;
    // Trace: the origin moves to (1,0,0) and then turns to (0,1,0).
    tr.Translate(1, 0, 0);
    tr.RotateTransposed(0, 0, 1, kPi / 2);
    VTVector o;
    o.Transform(tr);
    ExpectNearXYZ(o, 0, 1, 0);

    // Components are in (x,y,z,w) order, so z = sin(pi/4) with w = cos(pi/4) is a quarter turn
    // about z; the transposed form turns the same way as RotateTransposed.
    VTQuaternion q(0, 0, std::sin(kPi / 4), std::cos(kPi / 4));
    VTMatrix4 qm;
    qm.SetFromQuaternionTransposed(q);
    VTVector x3 = VTXAxis;
    x3.Transform(qm);
    ExpectNearXYZ(x3, 0, 1, 0);

    VTQuaternion zq;
    // A zero axis yields a quaternion whose matrix is the identity. Starting from a matrix filled
    // from 5 shows that SetFromQuaternion overwrites what was there.
    zq.SetFromAxisAngle(0, 0, 0, 1.3f);
    VTMatrix4 zm(5.0f);
    zm.SetFromQuaternion(zq);
    EXPECT_TRUE(zm.IsIdentity());

    // Rotations and positive scales keep right-handedness; mirroring one axis loses it.
    EXPECT_TRUE(r.IsRightHanded());
    EXPECT_TRUE(SomeAffineMatrix().IsRightHanded());
    VTMatrix4 mirror;
    mirror.Scale(-1, 1, 1);
    EXPECT_FALSE(mirror.IsRightHanded());
}

TEST(VTMatrix4, AliasedMultiplyEqualsUnaliasedProduct) {
    const float ra[4][4] = {{1, 2, 3, 4}, {0, 1, 5, -2}, {2, 0, 1, 3}, {0, 0, 0, 1}};
    const float rb[4][4] = {{2, -1, 0, 1}, {1, 3, 2, 0}, {0, 1, 4, -3}, {1, 0, 0, 2}};
    const VTMatrix4 a = MatrixFromRows(ra), b = MatrixFromRows(rb);
    VTMatrix4 ab;
    // With small integers every product is exact, so exact equality with the hand-computed sum is
    // expected.
    VTMatrix4::Multiply(a, b, ab);
    // Row r, column c of a*b in the column-vector reading.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += ra[r][k] * rb[k][c];
            EXPECT_EQ(ab.m[4 * c + r], s);
        }

    VTMatrix4 x = a;
    // The output may alias either input or both; *= and SetProduct give the same product.
    VTMatrix4::Multiply(x, b, x);
    EXPECT_EQ(x, ab);
    VTMatrix4 y = b;
    VTMatrix4::Multiply(a, y, y);
    EXPECT_EQ(y, ab);
    VTMatrix4 z = a;
    z *= b;
    EXPECT_EQ(z, ab);
    VTMatrix4 sq = a, sqExpected;
    VTMatrix4::Multiply(a, a, sqExpected);
    VTMatrix4::Multiply(sq, sq, sq);
    EXPECT_EQ(sq, sqExpected);
    VTMatrix4 sp;
    sp.SetProduct(a, b);
    EXPECT_EQ(sp, ab);

    // a*b applies b first.
    VTMatrix4 scale, trans, prod;
    // scale*trans applies trans first: the origin moves to (1,0,0) and is then scaled to (2,0,0).
    scale.Scale(2, 2, 2);
    trans.Translate(1, 0, 0);
    VTMatrix4::Multiply(scale, trans, prod);
    VTVector p;
    p.Transform(prod);
    EXPECT_EQ(p, VTVector(2, 0, 0));
}

TEST(VTMatrix4, InverseDeterminantAndSingularMatrices) {
    VTMatrix4 t;
    t.Translate(1, 2, 3);
    VTMatrix4 ti;
    ASSERT_TRUE(t.Invert(ti));
    VTMatrix4 expected;
    expected.Translate(-1, -2, -3);
    EXPECT_EQ(ti, expected);

    const VTMatrix4 m = SomeAffineMatrix();
    EXPECT_NEAR(m.GetDeterminant(), 3.0, 1e-5);
    VTMatrix4 adj;
    // The adjoint satisfies m*adj = det*I, so the diagonal entries (i % 5 == 0: 0, 5, 10, 15)
    // equal the determinant 3 and the rest are 0.
    m.GetAdjoint(adj);
    VTMatrix4 prod;
    VTMatrix4::Multiply(m, adj, prod);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(prod.m[i], (i % 5 == 0) ? 3.0f : 0.0f, 1e-4f) << i;

    VTMatrix4 inPlace = m;
    ASSERT_TRUE(inPlace.Invert());
    EXPECT_EQ(inPlace, m.GetInverse());
    VTMatrix4 back;
    VTMatrix4::Multiply(m, inPlace, back);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(back.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;

    // Singular: zero matrix and a matrix with two equal columns.
    const float rs[4][4] = {{1, 1, 2, 0}, {3, 3, 1, 0}, {4, 4, 5, 1}, {0, 0, 0, 1}};
    // The second matrix has equal first and second columns, so its determinant is exactly 0. A
    // failed Invert leaves both the matrix and the out-parameter (still filled from 7) untouched,
    // while GetInverse returns the matrix built from 0.
    for (const VTMatrix4& singular : {VTMatrix4(0.0f), MatrixFromRows(rs)}) {
        EXPECT_EQ(singular.GetDeterminant(), 0.0);
        VTMatrix4 s = singular;
        EXPECT_FALSE(s.Invert());
        EXPECT_EQ(s, singular);
        VTMatrix4 out(7.0f);
        EXPECT_FALSE(singular.Invert(out));
        EXPECT_EQ(out, VTMatrix4(7.0f));
        EXPECT_EQ(singular.GetInverse(), VTMatrix4(0.0f));
    }
}

TEST(VTQuaternion, NormalizeMultiply) {
    VTQuaternion q(0, 0, 3, 4);
    // Normalize returns the length before scaling: (0,0,3,4) has length 5, so z becomes 0.6. A
    // zero quaternion returns 0 and stays all zero.
    EXPECT_EQ(q.Normalize(), 5.0f);
    EXPECT_FLOAT_EQ(q.z, 0.6f);
    VTQuaternion zero(0, 0, 0, 0);
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero.w, 0.0f);

    // Two quarter turns about z make a half turn.
    VTQuaternion a, out;
    a.SetFromAxisAngle(0, 0, 1, kPi / 2);
    EXPECT_NEAR(a.Multiply(a, out), 1.0f, 1e-6f);
    VTMatrix4 m;
    m.SetFromQuaternionTransposed(out);
    VTVector x = VTXAxis;
    x.Transform(m);
    // A half turn about z sends x to -x.
    ExpectNearXYZ(x, -1, 0, 0);

    // Hamilton product with this on the left: i * j = k.
    VTQuaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k;
    i.Multiply(j, k);
    EXPECT_EQ(k.z, 1.0f);
    // The product is not commutative: j*i gives -k.
    j.Multiply(i, k);
    EXPECT_EQ(k.z, -1.0f);
    i.Multiply(j, i);  // out may alias
    EXPECT_EQ(i.z, 1.0f);
    EXPECT_EQ(i.x, 0.0f);
}

TEST(VTAxisFrame, AlignmentCarriesAxesAndPoint) {
    struct {
        VTVector first, second;
    } targets[] = {
        {VTVector(0, 1, 0), VTVector(-1, 0, 0)},
        {VTVector(-1, 0, 0), VTVector(0, 0, 1)},  // opposite first axis
        {VTVector(0, 0, 1), VTVector(0, 1, 0)},
        {VTVector(1, 0, 0), VTVector(0, -1, 0)},  // same first axis, flipped second
    };
    for (const auto& t : targets) {
        // The target frame is right-handed by construction. The first-axis-reversed and
        // first-axis-unchanged cases are those where the cross product of old and new first axes
        // is zero.
        VTAxisFrame target(t.first, t.second, t.first.Cross(t.second));
        const VTVector from(1, 2, 3), to(-4, 5, 6);
        VTMatrix4 out;
        EXPECT_TRUE(VTStandardAxisFrame.GetAlignmentMatrix(target, &from, &to, out));
        VTVector a = VTXAxis, b = VTYAxis, p = from;
        a.TransformDirection(out);
        b.TransformDirection(out);
        p.Transform(out);
        ExpectNearXYZ(a, t.first.x, t.first.y, t.first.z, 1e-5f);
        ExpectNearXYZ(b, t.second.x, t.second.y, t.second.z, 1e-5f);
        ExpectNearXYZ(p, to.x, to.y, to.z, 1e-5f);
    }
}

TEST(VTGeometry, PointLineSquaredDistance) {
    // The second argument is a second point on the line. In the first case the offset (0,3,4)
    // gives 9+16 = 25; in the second both points coincide, so the result is the squared distance
    // to that point, (0,2,0) giving 4.
    EXPECT_EQ(VTPointLineSquaredDistance(VTVector(0, 0, 0), VTVector(1, 0, 0), VTVector(5, 3, 4)), 25.0f);
    EXPECT_EQ(VTPointLineSquaredDistance(VTVector(1, 1, 1), VTVector(1, 1, 1), VTVector(1, 3, 1)), 4.0f);
}

TEST(VTGeometry, InverseDistanceInterpolation) {
    VTVector pos[20];
    float scalars[20];
    VTVector vectors[20];
    int indices[20];
    // Node i sits at x = i and carries scalar 10*i and vector (0,i,1). The index list is reversed,
    // so the first 16 entries are nodes 19 down to 4.
    for (int i = 0; i < 20; ++i) {
        pos[i] = VTVector(static_cast<float>(i), 0, 0);
        scalars[i] = 10.0f * i;
        vectors[i] = VTVector(0, static_cast<float>(i), 1);
        indices[i] = 19 - i;  // node order is the order of the index list
    }

    // At a node: that node's values exactly, in both modes.
    for (int mode : {1, 2}) {
        float s = -1;
        VTVector v;
        VTVector at(7, 0, 0);
        VTInterpolateInverseDistance(pos, indices, 20, scalars, vectors, mode, &at, &s, &v);
        EXPECT_EQ(s, 70.0f);
        EXPECT_EQ(v, VTVector(0, 7, 1));
    }

    // Midway between two nodes: equal weights.
    int two[2] = {2, 3};
    float s = 0;
    VTVector v;
    VTVector mid(2.5f, 0, 0);
    // Equal weights average nodes 2 and 3: (20+30)/2 = 25, and the vector is (0,2.5,1).
    VTInterpolateInverseDistance(pos, two, 2, scalars, vectors, 1, &mid, &s, &v);
    EXPECT_FLOAT_EQ(s, 25.0f);
    ExpectNearXYZ(v, 0, 2.5f, 1);

    // Only the first 16 of the index list count: nodes 19..4. A point on node
    // 0 (17th in the list) takes no value from it; on node 4 (16th) it does.
    VTVector onNode0(0, 0, 0);
    VTInterpolateInverseDistance(pos, indices, 20, scalars, nullptr, 2, &onNode0, &s, nullptr);
    // Node 0 is not among the counted nodes, so the result is a weighted mix strictly between node
    // 4's 40 and node 19's 190.
    EXPECT_GT(s, 40.0f);
    EXPECT_LT(s, 190.0f);
    VTVector onNode4(4, 0, 0);
    VTInterpolateInverseDistance(pos, indices, 20, scalars, nullptr, 2, &onNode4, &s, nullptr);
    EXPECT_EQ(s, 40.0f);

    // Missing inputs: outputs untouched.
    s = 123;
    VTInterpolateInverseDistance(pos, indices, 20, scalars, vectors, 1, nullptr, &s, &v);
    EXPECT_EQ(s, 123.0f);
    // Missing values: outputs zeroed.
    VTInterpolateInverseDistance(pos, two, 2, nullptr, nullptr, 1, &mid, &s, &v);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(v, VTVector(0, 0, 0));
}
