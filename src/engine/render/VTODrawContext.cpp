#include "VTODrawContext.h"

#include <GL/gl.h>

#include <cmath>

#include "VTONumeric.h"
#include "VTOSystem.h"

namespace {

// out = m · v for a 4×4 matrix in OpenGL's column order.
void MultiplyMatrixVector(const double m[16], const double v[4], double out[4]) {
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    }
}

}  // namespace

VTDrawContext::VTDrawContext() : m_pLabelDrawer(nullptr) {
    SetClassTag("VTDrawContext");
    // The viewport is unknown until a viewport is set; the projection is
    // unknown (all zero) until it is read back.
    for (int& v : m_viewport) v = 0x7fffffff;
    for (int i = 0; i < 16; ++i) {
        m_projectionMatrix[i] = 0.0;
        m_modelViewMatrixD[i] = (i % 5 == 0) ? 1.0 : 0.0;
    }
}

VTDrawContext::~VTDrawContext() {}

bool VTDrawContext::ProjectToWindow(const VTVector& point, int window[2], double* depth) const {
    // The projection of gluProject, on the cached matrices and viewport.
    const double in[4] = {point.x, point.y, point.z, 1.0};
    double eye[4];
    double clip[4];
    MultiplyMatrixVector(m_modelViewMatrixD, in, eye);
    MultiplyMatrixVector(m_projectionMatrix, eye, clip);
    if (clip[3] == 0.0) return false;
    double x = clip[0] / clip[3];
    double y = clip[1] / clip[3];
    double z = clip[2] / clip[3];
    double wx = m_viewport[0] + (x * 0.5 + 0.5) * m_viewport[2];
    double wy = m_viewport[1] + (y * 0.5 + 0.5) * m_viewport[3];
    double wz = z * 0.5 + 0.5;
    // Only coordinates that fit an int after rounding are reported (a NaN fails too).
    if (!(wx <= 2147483646.0 && wx >= -2147483645.0 && wy <= 2147483646.0 && wy >= -2147483645.0)) return false;
    window[0] = static_cast<int>(wx + 0.5);
    window[1] = static_cast<int>(wy + 0.5);
    if (depth) *depth = wz;
    return true;
}

void VTDrawContext::SetColor3ub(const VTubyte* rgb) { glColor3ubv(rgb); }

void VTDrawContext::SetNormal(const VTVector& normal) { glNormal3fv(&normal.x); }

void VTDrawContext::Vertex(const VTVector& point) { glVertex3fv(&point.x); }

bool VTDrawContext::AddTextLabel(const VTVector& position, const VTString& text, const VTubyte* rgb) {
    (void)position;
    (void)text;
    (void)rgb;
    // Labels are queued in the label drawer, which this draw context does
    // not have yet; nothing is queued.
    return false;
}

bool VTDrawContext::DrawRuler(const VTVector& start, const VTVector& end, const VTubyte* rgb, int divisions,
                              float startValue, float factor, const char* format, bool skipZero) {
    VTVector segment = end - start;
    float length = segment.GetLength();
    if (!(length > 0.0f) || divisions < 1 || !format) return false;
    float range = length * factor;
    float step = VTNiceNumber(range / float(divisions));
    // A value range without extent (factor 0, or not finite) has no steps.
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(range)) return false;

    // The first step multiple at or after the start value; for a start value
    // of 0 or more a multiple that is fuzzy-equal to it counts too.
    float q = startValue / step;
    float first = std::ceil(q) * step;
    if (startValue >= 0.0f) {
        float below = std::floor(q) * step;
        if (below < first && VTFuzzyEqual(below, startValue)) first = below;
    }
    // The fraction of the segment at which a value stands is its distance
    // from the start value over the value range.
    float firstFraction = (first - startValue) / range;
    float fractionStep = step / range;

    VTString text;
    for (int k = 0;; ++k) {
        float fraction = firstFraction + float(k) * fractionStep;
        if (!(fraction < 0.99f)) break;
        float value = first + float(k) * step;
        if (std::fabs(value) < 1e-6f) value = 0.0f;
        if (skipZero && value == 0.0f) continue;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        VTString number = VTStringFormat(format, double(value));
#pragma GCC diagnostic pop
        text = " ";
        text += number;
        AddTextLabel(start + segment * fraction, text, rgb);
    }
    return true;
}
