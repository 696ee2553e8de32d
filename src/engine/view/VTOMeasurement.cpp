// The draw context's measurement drawing: distances and angles between
// picked points, their spheres, lines, arc and value label.
#include "VTOMeasurement.h"

#include <GL/gl.h>

#include <cmath>

#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"

namespace {

// Stipple value for the hidden stretch of an on-top measurement; passing 0 afterwards turns
// stippling off.
constexpr int kMeasurementStipple = 2;

// Sends the colour to the draw context as three bytes, red, green and blue.
void SendColor(VTDrawContext* dc, const VTColorUbyte& color) {
    const VTubyte rgb[3] = {color.red, color.green, color.blue};
    dc->SetColor3ub(rgb);
}

// Keeps the draw context's depth test and depth writes and switches both off
// while a measurement is drawn on top; sets them back when it goes.
class OnTopScope {
public:
    // The cached state is read before anything changes, so the destructor puts back what was in
    // force on entry, also after the early returns of the drawing methods when a point is
    // undefined.
    OnTopScope(VTDrawContext* dc, bool onTop)
        : m_dc(dc), m_test(dc->GetCachedDepthTest() != 0), m_mask(dc->GetCachedDepthMask() != 0) {
        if (onTop) SetDepth(false);
    }
    ~OnTopScope() {
        m_dc->SetDepthTest(m_test);
        m_dc->SetDepthMask(m_mask);
    }
    void SetDepth(bool on) {
        m_dc->SetDepthTest(on);
        m_dc->SetDepthMask(on);
    }

private:
    VTDrawContext* m_dc;
    bool m_test;
    bool m_mask;
};

// Lighting and colour material go on before the colour is sent, so the sphere is shaded in that
// colour; an undefined point draws nothing.
void DrawSphereIfDefined(VTDrawContext* dc, const VTVector& p, const VTColorUbyte& color) {
    if (!VTIsDefinedPoint(p)) return;
    dc->SetLighting(true);
    dc->SetColorMaterial(true);
    SendColor(dc, color);
    dc->DrawSphereMarker(p, 0.005f, 6, false);
}

// Draws `draw` once, or on top twice: stippled without depth, then solid
// with the depth test.
template <class Draw>
void DrawMaybeOnTop(VTDrawContext* dc, OnTopScope& scope, bool onTop, Draw draw) {
    // The depth-free stippled pass shows the hidden stretch dashed, then the depth pass draws the
    // visible stretch solid over it; depth test and writes then stay on until the scope ends.
    if (onTop) {
        scope.SetDepth(false);
        dc->SetLineStipple(kMeasurementStipple);
        draw();
        dc->SetLineStipple(0);
        scope.SetDepth(true);
    }
    draw();
}

void QueueLabel(VTDrawContext* dc, const VTVector& at, const VTString& text, const VTLabelStyle& style,
                bool onTop) {
    VTLabel label(text);
    label.SetPosition(at);
    label.SetLeaderMode(onTop);
    label.CopyAttributes(style);
    dc->AddLabel(label);
}

}  // namespace

void VTDrawContext::DrawDistance(const VTVector& p1, const VTVector& p2, const VTDistanceAttributes& attributes) {
    OnTopScope scope(this, attributes.onTop);
    if (attributes.showEndPoints) {
        DrawSphereIfDefined(this, p1, attributes.firstPointColor);
        DrawSphereIfDefined(this, p2, attributes.secondPointColor);
    }
    // End-point spheres come first, so a single defined point still gets its sphere although no
    // label or line follows.
    if (!VTIsDefinedPoint(p1) || !VTIsDefinedPoint(p2)) return;
    if (attributes.showLabel) {
        VTString text;
        if (!attributes.text.IsBlank())
            text.Format("%s%s%s", attributes.prefix.GetStr(), attributes.text.GetStr(), attributes.suffix.GetStr());
        else
            text.Format("%s%g%s", attributes.prefix.GetStr(), double((p2 - p1).GetLength()),
                        attributes.suffix.GetStr());
        // The label sits at the midpoint; e.g. points (0, 0, 0) and (3, 4, 0) give prefix, 5 and
        // suffix at (1.5, 2, 0).
        QueueLabel(this, (p1 + p2) * 0.5f, text, attributes.labelStyle, attributes.onTop);
    }
    if (attributes.showLine) {
        SetLighting(false);
        SendColor(this, attributes.lineColor);
        SetLineWidth(attributes.lineWidth);
        DrawMaybeOnTop(this, scope, attributes.onTop, [&] {
            glBegin(GL_LINES);
            glVertex3f(p1.x, p1.y, p1.z);
            glVertex3f(p2.x, p2.y, p2.z);
            glEnd();
        });
    }
}

void VTDrawContext::DrawAngle(const VTVector& p1, const VTVector& vertex, const VTVector& p3,
                              const VTAngleAttributes& attributes) {
    OnTopScope scope(this, attributes.onTop);
    if (attributes.showPoints) {
        DrawSphereIfDefined(this, p1, attributes.firstPointColor);
        DrawSphereIfDefined(this, vertex, attributes.vertexColor);
        DrawSphereIfDefined(this, p3, attributes.thirdPointColor);
    }
    if (!VTIsDefinedPoint(p1) || !VTIsDefinedPoint(vertex) || !VTIsDefinedPoint(p3)) return;
    const VTVector d1 = p1 - vertex;
    const VTVector d2 = p3 - vertex;
    const float t = d1.GetLength();
    const float u = d2.GetLength();
    const float w = d1.GetAngle(d2, false);
    // Arc radius from the shorter leg, e.g. legs 3 and 6 with the default 33.33 give r = 3 × 33.33
    // / 100, about 1.0.
    const float r = std::fmin(t, u) * attributes.arcRadius / 100.0f;
    // A zero-length leg or collinear legs span no plane: no arc, and the
    // label stands at the vertex.
    const VTVector normal = d1.Cross(d2);
    // |d1 × d2| equals t u sin w, so the test asks for sin w above 1e-12 without dividing.
    const bool hasPlane = t > 0.0f && u > 0.0f && normal.GetLength() > 1e-12f * t * u;

    if (attributes.showLabel) {
        VTString text;
        // The conversion treats w as radians, e.g. π/2 prints as 90.000 with degrees on.
        const double angle = attributes.degrees ? double(w) * 180.0 / M_PI : double(w);
        text.Format("%s%.3f%s", attributes.prefix.GetStr(), angle, attributes.suffix.GetStr());
        VTVector at = vertex;
        if (t > 0.0f && u > 0.0f) {
            // The shorter leg is stretched to the longer one's length, so their sum runs along the
            // bisector; e.g. legs of length 1 and 2 both become 2. Opposite legs sum to zero and
            // the label stays at the vertex.
            const VTVector shorter = t < u ? d1 * (u / t) : d1;
            const VTVector longer = t < u ? d2 : d2 * (t / u);
            VTVector bisector = shorter + longer;
            const float length = bisector.GetLength();
            if (length > 0.0f && std::isfinite(length)) at = vertex + bisector * (r / length);
        }
        QueueLabel(this, at, text, attributes.labelStyle, attributes.onTop);
    }
    if (attributes.showLines) {
        SetLighting(false);
        SendColor(this, attributes.lineColor);
        SetLineWidth(attributes.lineWidth);
        DrawMaybeOnTop(this, scope, attributes.onTop, [&] {
            glBegin(GL_LINE_STRIP);
            glVertex3f(p1.x, p1.y, p1.z);
            glVertex3f(vertex.x, vertex.y, vertex.z);
            glVertex3f(p3.x, p3.y, p3.z);
            glEnd();
        });
    }
    if (attributes.showArc && hasPlane && r > 0.0f) {
        SetLighting(false);
        SendColor(this, attributes.arcColor);
        SetLineWidth(attributes.arcLineWidth);
        const VTAxisFrame target(d2.Cross(normal).GetNormalized(), d2.GetNormalized(), normal.GetNormalized());
        VTMatrix4 rotation;
        VTNavigationRotation(VTStandardAxisFrame, target, vertex, &rotation);
        // The push and pop keep the arc's rotation out of everything drawn later.
        glPushMatrix();
        glMultMatrixf(rotation.m);
        // About 16 slices per radian, e.g. w = 1.5708 gives 25; angles under 1/16 would give 0 and
        // are drawn with 1.
        const int slices = int(w * 16.0f);
        DrawMaybeOnTop(this, scope, attributes.onTop,
                       [&] { VTDrawPartialDisk(r, r, slices > 0 ? slices : 1, 1, 0.0f, w, false); });
        glPopMatrix();
    }
}
