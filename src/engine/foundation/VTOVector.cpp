/*
 * Implements the out-of-line operations of the vector, quaternion, matrix and axis-frame types,
 * plus two free geometric helpers. The determinant, adjugate and inverse share one
 * double-precision cofactor routine. Rotations are built as quaternions and turned into matrices
 * by SetFromQuaternion. The alignment matrix chains GetAngle, SetFromAxisAngle, Multiply,
 * SetFromQuaternion and Translate in that order. The interpolation routine weighs node values by
 * inverse powers of their squared distance to the query point.
 */
#include "VTOVector.h"

#include <cmath>

namespace {

constexpr float PI_F = 3.1415927f;
constexpr double PI_D = 3.141592653589793;

// Element (row r, column c) of a matrix in the column-vector reading.
inline double At(const float* m, int r, int c) { return static_cast<double>(m[4 * c + r]); }

// Cofactor (r, c) of the 4x4 matrix, in double precision.
double Cofactor(const float* m, int r, int c) {
    // Collects the three rows and columns other than r and c, expands that 3x3 minor along its
    // first row, then signs it by the parity of r + c. For example, r = 0, c = 1 keeps rows 1..3
    // and columns 0, 2, 3 and negates the minor.
    int rows[3], cols[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != r) rows[k++] = i;
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != c) cols[k++] = i;
    double a = At(m, rows[0], cols[0]), b = At(m, rows[0], cols[1]), d = At(m, rows[0], cols[2]);
    double e = At(m, rows[1], cols[0]), f = At(m, rows[1], cols[1]), g = At(m, rows[1], cols[2]);
    double h = At(m, rows[2], cols[0]), i = At(m, rows[2], cols[1]), j = At(m, rows[2], cols[2]);
    // The minor's entries are named a, b, d, e, … so that c stays the column parameter.
    double minor = a * (f * j - g * i) - b * (e * j - g * h) + d * (e * i - f * h);
    return ((r + c) % 2 == 0) ? minor : -minor;
}

// The angle between two vectors, all in the precision T of their components:
// 0 when either is (near) zero, pi and 0 beyond the cosine limits.
template <class T, class V>
T AngleBetween(const V& a, const V& b, bool degrees, T cosineLimit, T pi) {
    // One square root of the product of squared lengths gives |a||b|.
    T p = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    if (VTIsZero(p)) return T(0);
    T c = a.Dot(b) / p;
    T angle;
    // Snapping near-unit cosines keeps acos from receiving values that rounding has pushed past
    // ±1. In float, a cosine of 0.9999995 yields exactly 0.
    if (c < -cosineLimit)
        angle = pi;
    else if (c > cosineLimit)
        angle = T(0);
    else
        angle = std::acos(c);
    if (degrees) angle = angle * T(180) / pi;
    return angle;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTVector

bool VTVector::IsParallel(const VTVector& other) const {
    // k is taken from the first component where other is non-zero. A zero there requires this
    // component to be zero too. For (2, 4, 0) against (1, 2, 0), k = 2 and all checks pass. A
    // negative k is accepted, so opposite directions count as parallel.
    float k = 0.0f;
    bool haveFactor = false;
    for (int c = 0; c < 3; ++c) {
        if (VTIsZero(other[c])) {
            if (!VTIsZero((*this)[c])) return false;
        } else if (!haveFactor) {
            k = (*this)[c] / other[c];
            haveFactor = true;
        }
    }
    for (int c = 0; c < 3; ++c)
        if (!VTFuzzyEqual(k * other[c], (*this)[c])) return false;
    return true;
}

bool VTVector::SetLength(float length) {
    double sq = static_cast<double>(x * x + y * y + z * z);
    // Uses the same 1e-60 floor as Normalize. Asking for length 0 always succeeds, while a vector
    // too short to scale fails.
    if (sq < 1e-60 || length == 0.0f) {
        x = y = z = 0.0f;
        return length == 0.0f;
    }
    float len = static_cast<float>(std::sqrt(sq));
    // Dividing by len/length rescales: (3, 4, 0) with length 10 gives k = 0.5 and (6, 8, 0). A
    // negative length also reverses the direction.
    float k = len / length;
    x /= k;
    y /= k;
    z /= k;
    return true;
}

float VTVector::GetAngle(const VTVector& other, bool degrees) const {
    return AngleBetween<float>(*this, other, degrees, 0.999999f, PI_F);
}

void VTVector::RotateAboutAxis(VTVector& axis, float angle) {
    if (!axis.Normalize()) return;
    float c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    float a = axis.x, b = axis.y, d = axis.z;
    // Rodrigues rotation matrix applied row by row. With axis (0, 0, 1) and angle pi/2, (1, 0, 0)
    // becomes (0, 1, 0).
    float nx = (t * a * a + c) * x + (t * a * b - s * d) * y + (t * a * d + s * b) * z;
    float ny = (t * a * b + s * d) * x + (t * b * b + c) * y + (t * b * d - s * a) * z;
    float nz = (t * a * d - s * b) * x + (t * b * d + s * a) * y + (t * d * d + c) * z;
    x = nx;
    y = ny;
    z = nz;
}

bool VTVector::ProjectOntoPlane(const VTVector& normal) {
    // n x (v x n) is the in-plane part of v scaled by |n|^2. Normalising it and projecting v onto
    // it removes that scale. For v = (1, 1, 1) and n = (0, 0, 2): u = (4, 4, 0), and the result is
    // (1, 1, 0).
    VTVector u = normal.Cross(Cross(normal));
    float len = std::sqrt(u.Dot(u));
    // v along the normal, or a zero v or normal, gives no in-plane direction; the vector is left
    // unchanged.
    if (VTIsZero(len)) return false;
    u /= len;
    *this = u * u.Dot(*this);
    return true;
}

// ---------------------------------------------------------------------------
// VTDoubleVector

double VTDoubleVector::GetAngle(const VTDoubleVector& other, bool degrees) const {
    // The double version snaps only much closer to ±1 than the float one.
    return AngleBetween<double>(*this, other, degrees, 0.999999999, PI_D);
}

// ---------------------------------------------------------------------------
// VTQuaternion

void VTQuaternion::SetFromAxisAngle(VTVector& axis, float angle) {
    // The success flag is ignored: a zero axis simply yields a zero vector part.
    axis.Normalize();
    double half = static_cast<double>(angle) * 0.5;
    double s = std::sin(half);
    x = static_cast<float>(axis.x * s);
    y = static_cast<float>(axis.y * s);
    z = static_cast<float>(axis.z * s);
    w = static_cast<float>(std::cos(half));
}

void VTQuaternion::SetFromAxisAngle(float ax, float ay, float az, float angle) {
    VTVector axis(ax, ay, az);
    SetFromAxisAngle(axis, angle);
}

float VTQuaternion::Normalize() {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (VTIsZero(n)) return n;
    x /= n;
    y /= n;
    z /= n;
    w /= n;
    return n;
}

float VTQuaternion::Multiply(const VTQuaternion& o, VTQuaternion& out) const {
    // The product goes into a temporary first, so out may alias this or o.
    VTQuaternion r(w * o.x + x * o.w + y * o.z - z * o.y,
                   w * o.y + y * o.w + z * o.x - x * o.z,
                   w * o.z + z * o.w + x * o.y - y * o.x,
                   w * o.w - x * o.x - y * o.y - z * o.z);
    out = r;
    // Renormalising keeps chained products from drifting off unit length.
    return out.Normalize();
}

// ---------------------------------------------------------------------------
// VTMatrix4

void VTMatrix4::SetFromQuaternion(const VTQuaternion& q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float n = x * x + y * y + z * z + w * w;
    // Scaling by 2/n handles non-unit quaternions. A zero quaternion gives s = 0, hence the
    // identity.
    float s = (n > 0.0f) ? 2.0f / n : 0.0f;
    m[0] = 1.0f - s * (y * y + z * z);
    // m[1] is row 1, column 0 and holds 2(xy - wz): the transposed entry, so the matrix turns by
    // the inverse of q.
    m[1] = s * (x * y - w * z);
    m[2] = s * (x * z + w * y);
    m[3] = 0.0f;
    m[4] = s * (x * y + w * z);
    m[5] = 1.0f - s * (x * x + z * z);
    m[6] = s * (y * z - w * x);
    m[7] = 0.0f;
    m[8] = s * (x * z - w * y);
    m[9] = s * (y * z + w * x);
    m[10] = 1.0f - s * (x * x + y * y);
    m[11] = 0.0f;
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

void VTMatrix4::SetFromQuaternionTransposed(const VTQuaternion& q) {
    SetFromQuaternion(q);
    float t;
    // Swapping the three off-diagonal pairs transposes the 3x3 block. The translation and last row
    // are already 0 and 1.
    t = m[1], m[1] = m[4], m[4] = t;
    t = m[2], m[2] = m[8], m[8] = t;
    t = m[6], m[6] = m[9], m[9] = t;
}

namespace {
// m = R * m, R the matrix of the axis-angle quaternion or its transpose.
void RotateBy(VTMatrix4& m, float ax, float ay, float az, float angle, bool transposed) {
    VTQuaternion q;
    q.SetFromAxisAngle(ax, ay, az, angle);
    VTMatrix4 r;
    if (transposed)
        r.SetFromQuaternionTransposed(q);
    else
        r.SetFromQuaternion(q);
    // Pre-multiplies; Multiply copies the aliased operand, so writing into m is allowed.
    VTMatrix4::Multiply(r, m, m);
}
}  // namespace

void VTMatrix4::Rotate(float ax, float ay, float az, float angle) { RotateBy(*this, ax, ay, az, angle, false); }

void VTMatrix4::RotateTransposed(float ax, float ay, float az, float angle) {
    RotateBy(*this, ax, ay, az, angle, true);
}

bool VTMatrix4::IsRightHanded() const {
    VTVector ax(1, 0, 0), ay(0, 1, 0), az(0, 0, 1);
    // The images of the basis vectors are the columns of the 3x3 block, so their triple product is
    // its determinant. Zero counts as not right-handed.
    ax.TransformDirection(*this);
    ay.TransformDirection(*this);
    az.TransformDirection(*this);
    return ax.Cross(ay).Dot(az) > 0.0f;
}

double VTMatrix4::GetDeterminant() const {
    double det = 0.0;
    // Laplace expansion down column 0.
    for (int r = 0; r < 4; ++r) det += At(m, r, 0) * Cofactor(m, r, 0);
    return det;
}

void VTMatrix4::GetAdjoint(VTMatrix4& out) const {
    // Cofactors are collected in a buffer because out may be this matrix, whose elements must stay
    // intact until all are read.
    float adj[16];
    // adj(r, c) = cofactor(c, r), stored at 4c + r.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) adj[4 * c + r] = static_cast<float>(Cofactor(m, c, r));
    for (int i = 0; i < 16; ++i) out.m[i] = adj[i];
}

bool VTMatrix4::Invert(VTMatrix4& out) const {
    double det = GetDeterminant();
    // Checking before GetAdjoint leaves out untouched on failure.
    if (std::fabs(det) < 1e-60) return false;
    GetAdjoint(out);
    for (float& e : out.m) e = static_cast<float>(static_cast<double>(e) / det);
    return true;
}

// ---------------------------------------------------------------------------
// VTAxisFrame

bool VTAxisFrame::GetAlignmentMatrix(const VTAxisFrame& target, const VTVector* fromPoint,
                                     const VTVector* toPoint, VTMatrix4& out) const {
    VTQuaternion q1;
    // q1 starts as the identity and stays so when the first axes already agree.
    float a = first.GetAngle(target.first, false);
    if (!VTIsZero(a)) {
        VTVector r = first.Cross(target.first);
        // Only an exactly zero cross product (opposite axes) falls back to target.second as the
        // turning axis.
        if (r.IsZero(true)) r = target.second;
        // The angle is negated because SetFromQuaternion builds the inverse rotation; the matrix
        // then turns first onto target.first.
        q1.SetFromAxisAngle(r, -a);
    }
    out.SetFromQuaternion(q1);

    VTVector s = second;
    // The second axis is carried through the first rotation before its own angle is measured.
    s.TransformDirection(out);
    float b = s.GetAngle(target.second, false);
    if (!VTIsZero(b)) {
        VTVector r2 = s.Cross(target.second);
        if (r2.IsZero(true)) r2 = target.first;
        VTQuaternion q2;
        q2.SetFromAxisAngle(r2, -b);
        // q1 becomes q1 (x) q2. Since the matrix is the transpose, it applies the first rotation
        // and then the second.
        q1.Multiply(q2, q1);
    }
    out.SetFromQuaternion(q1);

    if (fromPoint && toPoint) {
        VTVector p = *fromPoint;
        // Rotated fromPoint, then a pre-multiplied translation that lands it on toPoint. For
        // example, (1, 0, 0) rotated to (0, 1, 0) with toPoint (5, 5, 0) adds (5, 4, 0).
        p.Transform(out);
        out.Translate(*toPoint - p);
    }
    return true;
}

bool VTNavigationRotation(const VTAxisFrame& from, const VTAxisFrame& to, const VTVector& translation,
                          VTMatrix4* out) {
    const VTVector origin(0.0f, 0.0f, 0.0f);
    // With the origin as fromPoint, translation becomes the matrix offset. A null out gives false.
    return out && from.GetAlignmentMatrix(to, &origin, &translation, *out);
}

// ---------------------------------------------------------------------------
// Free functions

float VTPointLineSquaredDistance(const VTVector& a, const VTVector& b, const VTVector& p) {
    VTVector d = b - a;
    if (d.IsZero(true)) return p.GetSquaredDistance(a);
    // t locates the foot of the perpendicular. For a = 0, b = (2, 0, 0), p = (1, 3, 0): t = 0.5,
    // foot (1, 0, 0), result 9.
    float t = (p - a).Dot(d) / d.Dot(d);
    VTVector foot = a + d * t;
    return p.GetSquaredDistance(foot);
}

void VTInterpolateInverseDistance(const VTVector* positions, const int* nodeIndices, int count,
                                  const float* scalarValues, const VTVector* vectorValues,
                                  int mode, const VTVector* point, float* outScalar,
                                  VTVector* outVector) {
    if (!positions || !nodeIndices || !point) return;
    // Outputs are cleared first, so count <= 0 leaves them zero without dividing.
    if (outScalar) *outScalar = 0.0f;
    if (outVector) outVector->SetZero();

    // Only the first 16 nodes fit the fixed weight array.
    const int maxNodes = 16;
    int n = count < maxNodes ? count : maxNodes;
    float w[maxNodes];
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const int node = nodeIndices[i];
        const VTVector& pos = positions[node];
        float e = 0.0f;
        const float delta[3] = {point->x - pos.x, point->y - pos.y, point->z - pos.z};
        for (float dd : delta)
            if (!(std::fabs(dd) < 1e-18f)) e += dd * dd;
        float wi;
        // Mode 1 weighs by squared distance, other modes by its square (the fourth power of the
        // distance).
        if (mode == 1)
            wi = e;
        else
            wi = (std::fabs(e) < 1e-18f) ? 0.0f : e * e;
        // A point on a node would divide by zero, so that node's values are returned directly.
        if (std::fabs(wi) < 1e-30f) {
            if (outScalar && scalarValues) *outScalar = scalarValues[node];
            if (outVector && vectorValues) *outVector = vectorValues[node];
            return;
        }
        w[i] = wi;
        sum += 1.0f / wi;
    }
    for (int i = 0; i < n; ++i) {
        const int node = nodeIndices[i];
        // Normalised inverse weights sum to 1. For squared distances 1 and 4 in mode 1: inverses 1
        // and 0.25, sum 1.25, weights 0.8 and 0.2.
        float weight = 1.0f / (sum * w[i]);
        if (outScalar && scalarValues) *outScalar += weight * scalarValues[node];
        if (outVector && vectorValues) *outVector += vectorValues[node] * weight;
    }
}
