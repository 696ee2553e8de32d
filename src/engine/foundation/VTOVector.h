// Vector, matrix and quaternion value types of the engine.
//
// VTVector is three floats; VTMatrix4 is sixteen floats in the array order of
// OpenGL's matrix calls: element m[4c + r] is row r, column c of the matrix
// read with column vectors, the translation sits in elements 12..14, and the
// product a*b transforms by b first. All arithmetic is single precision
// unless noted (the determinant, adjoint and inverse use doubles). Degenerate
// input (zero vectors, singular matrices) is reported by a false result.
// Nothing here allocates or records errors.
#pragma once

#include <cmath>

#include "VTOTypes.h"

struct VTMatrix4;
struct VTDoubleVector;

// ---------------------------------------------------------------------------
struct VTVector {
    float x;
    float y;
    float z;

    constexpr VTVector() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr VTVector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

    void Set(float ax, float ay, float az) {
        x = ax;
        y = ay;
        z = az;
    }
    void SetZero() { x = y = z = 0.0f; }
    inline void SetUndefined();
    // Any component above 2.99e38.
    bool IsUndefined() const {
        return VTValueRules::IsUndefined(x) || VTValueRules::IsUndefined(y) ||
               VTValueRules::IsUndefined(z);
    }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    // Exact comparison; a NaN component makes the vectors unequal.
    bool operator==(const VTVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const VTVector& o) const { return !(*this == o); }

    // Single-precision arithmetic.
    VTVector operator+(const VTVector& o) const { return VTVector(x + o.x, y + o.y, z + o.z); }
    VTVector operator-(const VTVector& o) const { return VTVector(x - o.x, y - o.y, z - o.z); }
    VTVector operator-() const { return VTVector(-x, -y, -z); }
    VTVector operator*(float f) const { return VTVector(x * f, y * f, z * f); }
    VTVector operator/(float f) const { return VTVector(x / f, y / f, z / f); }
    VTVector& operator+=(const VTVector& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    VTVector& operator-=(const VTVector& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    VTVector& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    VTVector& operator/=(float f) {
        x /= f;
        y /= f;
        z /= f;
        return *this;
    }

    float Dot(const VTVector& o) const { return x * o.x + y * o.y + z * o.z; }
    // this x o = (y*o.z - z*o.y, z*o.x - x*o.z, x*o.y - y*o.x)
    VTVector Cross(const VTVector& o) const {
        return VTVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    // this = a x b (a or b may be this vector)
    void SetCross(const VTVector& a, const VTVector& b) { *this = a.Cross(b); }

    // |v|^2 in single precision; |v| as the double square root rounded to float.
    float GetSquaredLength() const { return x * x + y * y + z * z; }
    float GetLength() const { return static_cast<float>(std::sqrt(static_cast<double>(GetSquaredLength()))); }

    // strict: all components exactly 0; otherwise every |component| < 1e-30.
    bool IsZero(bool strict = false) const {
        if (strict) return x == 0.0f && y == 0.0f && z == 0.0f;
        return VTIsZero(x) && VTIsZero(y) && VTIsZero(z);
    }
    bool IsEqual(const VTVector& o) const {
        return VTFuzzyEqual(x, o.x) && VTFuzzyEqual(y, o.y) &&
               VTFuzzyEqual(z, o.z);
    }
    bool IsParallel(const VTVector& other) const;

    // Unit length; a vector whose squared length is not above 1e-60 becomes
    // the zero vector and the result is false.
    bool Normalize() {
        double sq = static_cast<double>(x * x + y * y + z * z);
        if (!(sq > 1e-60)) {
            x = y = z = 0.0f;
            return false;
        }
        float f = static_cast<float>(1.0 / std::sqrt(sq));
        x *= f;
        y *= f;
        z *= f;
        return true;
    }
    VTVector GetNormalized() const {
        VTVector v(*this);
        v.Normalize();
        return v;
    }
    bool SetLength(float length);

    float GetSquaredDistance(const VTVector& o) const {
        float dx = x - o.x, dy = y - o.y, dz = z - o.z;
        return dx * dx + dy * dy + dz * dz;
    }
    float GetDistance(const VTVector& o) const { return std::sqrt(GetSquaredDistance(o)); }

    float GetAngle(const VTVector& other, bool degrees = false) const;

    // Largest component; ties go to the lower index.
    float GetMaxComponent(int* index = nullptr) const {
        float m = x;
        int i = 0;
        if (y > m) {
            m = y;
            i = 1;
        }
        if (z > m) {
            m = z;
            i = 2;
        }
        if (index) *index = i;
        return m;
    }
    int GetMaxAbsComponent() const {
        float m = std::fabs(x);
        int i = 0;
        if (std::fabs(y) > m) {
            m = std::fabs(y);
            i = 1;
        }
        if (std::fabs(z) > m) i = 2;
        return i;
    }

    // A vector perpendicular to this one (not normalised).
    VTVector GetPerpendicular() const {
        if (z != 0.0f) return VTVector(1.0f, 0.0f, -x / z);
        if (y != 0.0f) return VTVector(1.0f, -x / y, 0.0f);
        return VTVector(0.0f, 1.0f, 0.0f);
    }

    inline void Transform(const VTMatrix4& m);           // point, translation included
    inline void TransformDirection(const VTMatrix4& m);  // upper-left 3x3 only

    // Right-handed rotation by +angle (radians) about axis; the axis is
    // normalised in place. A zero axis leaves the vector unchanged.
    void RotateAboutAxis(VTVector& axis, float angle);
    bool ProjectOntoPlane(const VTVector& normal);

    // Rotations by the angle with cosine c and sine s.
    void RotateX(float c, float s) {
        float ny = c * y - s * z;
        float nz = s * y + c * z;
        y = ny;
        z = nz;
    }
    void RotateY(float c, float s) {
        float nx = c * x + s * z;
        float nz = c * z - s * x;
        x = nx;
        z = nz;
    }
    void RotateZ(float c, float s) {
        float nx = c * x - s * y;
        float ny = s * x + c * y;
        x = nx;
        y = ny;
    }

    inline void SetFromDoubleVector(const VTDoubleVector& d);
};

inline VTVector operator*(float f, const VTVector& v) { return v * f; }

// Program-wide constants.
inline constexpr VTVector VTUndefinedVector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
inline constexpr VTVector VTXAxis(1.0f, 0.0f, 0.0f);
inline constexpr VTVector VTYAxis(0.0f, 1.0f, 0.0f);
inline constexpr VTVector VTZAxis(0.0f, 0.0f, 1.0f);

inline void VTVector::SetUndefined() { *this = VTUndefinedVector; }

// ---------------------------------------------------------------------------
struct VTDoubleVector {
    double x;
    double y;
    double z;

    constexpr VTDoubleVector() : x(0.0), y(0.0), z(0.0) {}
    constexpr VTDoubleVector(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    explicit VTDoubleVector(const VTVector& v) : x(v.x), y(v.y), z(v.z) {}

    void Set(double ax, double ay, double az) {
        x = ax;
        y = ay;
        z = az;
    }

    bool operator==(const VTDoubleVector& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const VTDoubleVector& o) const { return !(*this == o); }

    VTDoubleVector operator+(const VTDoubleVector& o) const {
        return VTDoubleVector(x + o.x, y + o.y, z + o.z);
    }
    VTDoubleVector operator-(const VTDoubleVector& o) const {
        return VTDoubleVector(x - o.x, y - o.y, z - o.z);
    }
    VTDoubleVector operator*(double f) const { return VTDoubleVector(x * f, y * f, z * f); }
    double Dot(const VTDoubleVector& o) const { return x * o.x + y * o.y + z * o.z; }
    VTDoubleVector Cross(const VTDoubleVector& o) const {
        return VTDoubleVector(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }

    bool IsZero(bool strict = false) const {
        if (strict) return x == 0.0 && y == 0.0 && z == 0.0;
        return VTIsZero(x) && VTIsZero(y) && VTIsZero(z);
    }
    bool Normalize() {
        double sq = x * x + y * y + z * z;
        if (!(sq > 1e-60)) {
            x = y = z = 0.0;
            return false;
        }
        double f = 1.0 / std::sqrt(sq);
        x *= f;
        y *= f;
        z *= f;
        return true;
    }
    double GetAngle(const VTDoubleVector& other, bool degrees = false) const;
};

inline void VTVector::SetFromDoubleVector(const VTDoubleVector& d) {
    x = static_cast<float>(d.x);
    y = static_cast<float>(d.y);
    z = static_cast<float>(d.z);
}

// ---------------------------------------------------------------------------
// Four floats, also read as red, green, blue, alpha in 0..1.
struct VTVector4 {
    float x;
    float y;
    float z;
    float w;

    constexpr VTVector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr VTVector4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    void Set(float ax, float ay, float az, float aw) {
        x = ax;
        y = ay;
        z = az;
        w = aw;
    }
    void SetFromUbyteColor(const VTColorUbyte& c) {
        x = static_cast<float>(c.red) / 255.0f;
        y = static_cast<float>(c.green) / 255.0f;
        z = static_cast<float>(c.blue) / 255.0f;
        w = 1.0f;
    }
    // Each component c becomes 1 - c, alpha included.
    void Invert() {
        x = 1.0f - x;
        y = 1.0f - y;
        z = 1.0f - z;
        w = 1.0f - w;
    }
    bool operator==(const VTVector4& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    bool operator!=(const VTVector4& o) const { return !(*this == o); }
    bool IsUndefined() const {
        return VTValueRules::IsUndefined(x) || VTValueRules::IsUndefined(y) ||
               VTValueRules::IsUndefined(z) || VTValueRules::IsUndefined(w);
    }
};

// ---------------------------------------------------------------------------
// Rotation quaternion: vector part x, y, z and scalar part w.
struct VTQuaternion {
    float x;
    float y;
    float z;
    float w;

    constexpr VTQuaternion() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr VTQuaternion(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}

    // The axis is normalised in place (the caller's vector changes). A zero
    // axis gives (0, 0, 0, cos(angle/2)).
    void SetFromAxisAngle(VTVector& axis, float angle);
    void SetFromAxisAngle(float ax, float ay, float az, float angle);
    // Divides by the length unless it is near zero; returns the length.
    float Normalize();
    // out = this (x) other (Hamilton product), normalised; returns the length
    // before normalising. out may be this quaternion or other.
    float Multiply(const VTQuaternion& other, VTQuaternion& out) const;
};

// ---------------------------------------------------------------------------
struct VTMatrix4 {
    float m[16];

    // Identity.
    VTMatrix4() { SetIdentity(); }
    // All sixteen elements set to value.
    explicit VTMatrix4(float value) {
        for (float& e : m) e = value;
    }

    void SetZero() {
        for (float& e : m) e = 0.0f;
    }
    void SetIdentity() {
        for (float& e : m) e = 0.0f;
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
    bool IsIdentity() const {
        for (int i = 0; i < 16; ++i) {
            bool ok = (i % 5 == 0) ? VTFuzzyEqual(m[i], 1.0f) : VTIsZero(m[i]);
            if (!ok) return false;
        }
        return true;
    }

    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }

    // Exact comparison; a NaN counts as different.
    bool operator!=(const VTMatrix4& o) const {
        for (int i = 0; i < 16; ++i)
            if (!(m[i] == o.m[i])) return true;
        return false;
    }
    bool operator==(const VTMatrix4& o) const { return !(*this != o); }

    // Elements 4i..4i+3 for i = 1, 2, 3, else 0..3 (column i in the
    // column-vector reading).
    float* GetRow(int i) { return (i >= 1 && i <= 3) ? m + 4 * i : m; }
    const float* GetRow(int i) const { return (i >= 1 && i <= 3) ? m + 4 * i : m; }

    // result = a * b; any of the three may be the same object.
    static void Multiply(const VTMatrix4& a, const VTMatrix4& b, VTMatrix4& result) {
        float ta[16], tb[16];
        const float* pa = a.m;
        const float* pb = b.m;
        if (&result == &a) {
            for (int i = 0; i < 16; ++i) ta[i] = a.m[i];
            pa = ta;
        }
        if (&result == &b) {
            for (int i = 0; i < 16; ++i) tb[i] = b.m[i];
            pb = tb;
        }
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                float s = 0.0f;
                for (int k = 0; k < 4; ++k) s += pa[4 * k + j] * pb[4 * i + k];
                result.m[4 * i + j] = s;
            }
        }
    }
    VTMatrix4& operator*=(const VTMatrix4& b) {
        Multiply(*this, b, *this);
        return *this;
    }
    void SetProduct(const VTMatrix4& a, const VTMatrix4& b) { Multiply(a, b, *this); }

    // this = T * this: the translation applies after this matrix.
    void Translate(float tx, float ty, float tz) {
        const float t[3] = {tx, ty, tz};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m[4 * c + r] += t[r] * m[4 * c + 3];
    }
    void Translate(const VTVector& t) { Translate(t.x, t.y, t.z); }
    // this = this * T: the translation applies first, in local coordinates.
    void TranslateLocal(float tx, float ty, float tz) {
        for (int r = 0; r < 4; ++r) m[12 + r] += tx * m[r] + ty * m[4 + r] + tz * m[8 + r];
    }
    // this = S * this: scales the translation too.
    void Scale(float sx, float sy, float sz) {
        m[0] *= sx;
        m[4] *= sx;
        m[8] *= sx;
        m[12] *= sx;
        m[1] *= sy;
        m[5] *= sy;
        m[9] *= sy;
        m[13] *= sy;
        m[2] *= sz;
        m[6] *= sz;
        m[10] *= sz;
        m[14] *= sz;
    }

    // The inverse rotation of q (turns points by the opposite sense of q).
    void SetFromQuaternion(const VTQuaternion& q);
    // The rotation that q describes.
    void SetFromQuaternionTransposed(const VTQuaternion& q);

    // this = R * this with R from SetFromQuaternion: a rotation by -angle.
    void Rotate(float ax, float ay, float az, float angle);
    void Rotate(const VTVector& axis, float angle) { Rotate(axis.x, axis.y, axis.z, angle); }
    // this = R * this with R from SetFromQuaternionTransposed: a right-handed
    // rotation by +angle.
    void RotateTransposed(float ax, float ay, float az, float angle);
    void RotateTransposed(const VTVector& axis, float angle) {
        RotateTransposed(axis.x, axis.y, axis.z, angle);
    }

    // The upper-left 3x3 part has a positive determinant.
    bool IsRightHanded() const;

    double GetDeterminant() const;
    // out = adjugate (transposed cofactors, each computed in double and
    // stored as float); out may be this matrix.
    void GetAdjoint(VTMatrix4& out) const;
    // out = inverse; false and out untouched when |det| < 1e-60. out may be
    // this matrix.
    bool Invert(VTMatrix4& out) const;
    // Inverse, or the zero matrix for a singular matrix.
    VTMatrix4 GetInverse() const {
        VTMatrix4 r(0.0f);
        Invert(r);
        return r;
    }
    // In place; a singular matrix is left unchanged (false).
    bool Invert() { return Invert(*this); }
};

inline void VTVector::Transform(const VTMatrix4& mat) {
    const float* m = mat.m;
    float nx = m[0] * x + m[4] * y + m[8] * z + m[12];
    float ny = m[1] * x + m[5] * y + m[9] * z + m[13];
    float nz = m[2] * x + m[6] * y + m[10] * z + m[14];
    x = nx;
    y = ny;
    z = nz;
}

inline void VTVector::TransformDirection(const VTMatrix4& mat) {
    const float* m = mat.m;
    float nx = m[0] * x + m[4] * y + m[8] * z;
    float ny = m[1] * x + m[5] * y + m[9] * z;
    float nz = m[2] * x + m[6] * y + m[10] * z;
    x = nx;
    y = ny;
    z = nz;
}

// ---------------------------------------------------------------------------
// A frame of three axes. Only the first two take part in alignment.
struct VTAxisFrame {
    VTVector first;
    VTVector second;
    VTVector third;

    constexpr VTAxisFrame() : first(1, 0, 0), second(0, 1, 0), third(0, 0, 1) {}
    constexpr VTAxisFrame(const VTVector& a, const VTVector& b, const VTVector& c)
        : first(a), second(b), third(c) {}

    // out turns this frame's first axis onto target.first and then its second
    // axis onto target.second; with both points given it also carries
    // fromPoint onto toPoint. Always true.
    bool GetAlignmentMatrix(const VTAxisFrame& target, const VTVector* fromPoint,
                            const VTVector* toPoint, VTMatrix4& out) const;
};

inline constexpr VTAxisFrame VTStandardAxisFrame{};

// The rotation that takes the axes of `from` onto those of `to`, followed by
// the translation to `translation`. Always true.
bool VTNavigationRotation(const VTAxisFrame& from, const VTAxisFrame& to, const VTVector& translation,
                          VTMatrix4* out);

// ---------------------------------------------------------------------------
// Squared distance from p to the infinite line through a and b (to a when the
// two points coincide).
float VTPointLineSquaredDistance(const VTVector& a, const VTVector& b, const VTVector& p);

// Inverse-distance (Shepard) interpolation at point from the first
// min(count, 16) nodes of nodeIndices. mode 1 weighs by the squared distance,
// any other mode by its square. A point on a node takes that node's values.
// outScalar / outVector are written when given (values read when given).
void VTInterpolateInverseDistance(const VTVector* positions, const int* nodeIndices, int count,
                                  const float* scalarValues, const VTVector* vectorValues,
                                  int mode, const VTVector* point, float* outScalar,
                                  VTVector* outVector);
