/*
 * Holds the OpenGL state a view draws with: the attached render context, fonts, a label queue,
 * cached copies of the model-view and projection matrices with the viewing geometry, and
 * registries of per-context resources. UpdateModelViewMatrix and UpdateProjectionMatrix must run
 * after the matrices change, because projection, unprojection, view direction and frustum planes
 * read only the cached copies. Begin2D and its variants save the projection and push a matrix, and
 * End2D restores both. Rulers and ticks become queued labels that DrawQueuedLabels draws later.
 * Switching or releasing the render context first frees or detaches every resource made in the old
 * one.
 */
#include "VTODrawContext.h"

#include <GL/glu.h>

#include <climits>
#include <cmath>

#include "VTOAlloc.h"
#include "VTOFramebuffer.h"
#include "VTOLabels.h"
#include "VTONumeric.h"
#include "VTOPartitionerPlanes.h"
#include "VTORenderContext.h"
#include "VTOShaderProgram.h"
#include "VTOStereo.h"
#include "VTOSystem.h"

namespace {

// out = m · v for a 4×4 matrix in OpenGL's column order.
void MultiplyMatrixVector(const double m[16], const double v[4], double out[4]) {
    // The element in row r and column c lies at m[4c + r].
    for (int r = 0; r < 4; ++r) {
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r] * v[3];
    }
}

// The plane whose points p satisfy plane · (m · p) = 0: the coefficients
// (a, b, c, d) as a row times the matrix. Exact for every invertible matrix,
// non-uniform scales included. The result is scaled to a unit normal.
VTPlane PlaneTimesMatrix(const VTPlane& plane, const VTMatrix4& matrix) {
    // r[col] = Σk plane_k · M[k][col], with M[k][col] at m[4·col + k]. Example: the plane (0, 0,
    // 1, 1), that is z = −1, under a translation by (0, 0, 5) (m[14] = 5) gives (0, 0, 1, 6);
    // points with z = −6 land on z = −1.
    const float* m = matrix.m;
    const double a = plane.a, b = plane.b, c = plane.c, d = plane.d;
    double r[4];
    for (int col = 0; col < 4; ++col) {
        r[col] = a * m[4 * col] + b * m[4 * col + 1] + c * m[4 * col + 2] + d * m[4 * col + 3];
    }
    const double length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // A near-zero normal is left unscaled instead of being divided by almost nothing.
    if (length > 1e-60) {
        for (double& v : r) v /= length;
    }
    return VTPlane(float(r[0]), float(r[1]), float(r[2]), float(r[3]));
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and the render context

VTDrawContext::VTDrawContext()
    : m_scaleMatrixSet(false),
      m_partMatrixSet(false),
      m_modelRadius(1.0f),
      m_highlightInFrame(false),
      m_pRenderContext(nullptr),
      m_pLabelDrawer(nullptr),
      m_currentFont(0),
      m_currentFrameSetDisplayLists(0),
      m_pShaderPrograms(nullptr),
      m_pFlipbook(nullptr),
      m_pStereo(nullptr) {
    SetClassTag("VTDrawContext");
    // The projection copy stays zero until UpdateProjectionMatrix reads it.
    for (int i = 0; i < 16; ++i) m_projectionMatrix[i] = 0.0;

    // One size and flag set per font slot; SetCurrentFont selects a slot by its index into this
    // table.
    static const struct {
        int size;
        int flags;
    } kFonts[NUM_FONTS] = {{8, 0},
                           {8, VTBitmapFont::ITALIC},
                           {10, 0},
                           {10, VTBitmapFont::BOLD},
                           {10, VTBitmapFont::VERTICAL},
                           {12, VTBitmapFont::BOLD},
                           {12, VTBitmapFont::BOLD | VTBitmapFont::ITALIC},
                           {8, 0},
                           {8, 0},
                           {8, 0}};
    for (int i = 0; i < NUM_FONTS; ++i) {
        m_fonts[i].SetSize(kFonts[i].size);
        m_fonts[i].SetFlags(kFonts[i].flags);
    }
    // The label drawer, shader programs, flipbook and stereo objects are owned here and deleted in
    // the destructor; the methods that use them check for null first.
    m_pLabelDrawer = VTNew<VTLabelDrawer>(this);
    InvalidateStateCache(true);
    m_pShaderPrograms = VTNew<VTShaderProgramINPArray>();
    m_pFlipbook = VTNew<VTFlipbookAnimation>();
    m_pStereo = VTNew<VTSideBySideStereo>();
}

VTDrawContext::~VTDrawContext() {
    InvalidateStateCache(true);
    // The render context is released first, so its GL objects are deleted while it can still be
    // made current. It is deleted only when marked auto-delete; otherwise it stays with whoever
    // made it.
    VTRenderContext* rc = ReleaseRenderContext();
    if (rc && rc->GetAutoDelete()) delete rc;
    // Without a render context the registered display lists were never
    // released; their OpenGL names went with their context.
    DeleteAllFrameSetDisplayLists(false);
    delete m_pLabelDrawer;
    m_pLabelDrawer = nullptr;
    delete m_pShaderPrograms;
    m_pShaderPrograms = nullptr;
    delete m_pFlipbook;
    m_pFlipbook = nullptr;
    delete m_pStereo;
    m_pStereo = nullptr;
    m_contextObjects.Clear();
    m_frameSetContextObjects.Clear();
}

// A null context only releases the current one. Otherwise the old context is fully released before
// anything attaches to rc; fonts and context objects are then attached to rc, and flipbook or
// stereo are switched off when rc cannot support them. The previous context is returned to the
// caller.
VTRenderContext* VTDrawContext::SetRenderContext(VTRenderContext* rc) {
    if (!rc) return ReleaseRenderContext();
    VTRenderContext* previous = ReleaseRenderContext();
    for (VTBitmapFont& font : m_fonts) font.SetRenderContext(rc);
    for (int i = 0; i < m_contextObjects.GetNumItems(); ++i) {
        if (VTContextObject* object = m_contextObjects[i]) object->AttachContext(rc);
    }
    if (m_pFlipbook && m_pFlipbook->IsEnabled() && !VTFlipbookAnimation::IsSupported(rc))
        m_pFlipbook->Enable(rc, false);
    if (m_pStereo && m_pStereo->IsEnabled() && !VTSideBySideStereo::IsSupported(rc)) m_pStereo->Enable(rc, false);
    m_pRenderContext = rc;
    InvalidateStateCache(true);
    return previous;
}

VTRenderContext* VTDrawContext::ReleaseRenderContext() {
    VTRenderContext* rc = m_pRenderContext;
    if (rc) {
        // The thread's current context is remembered and made current again afterwards; when there
        // was none, no context is left current.
        VTRenderContext* previous = VTGetCurrentRenderContext();
        const bool current = rc->MakeCurrent();
        // OpenGL calls only reach rc while it is current; otherwise they would
        // land in whatever context the thread has, so buffer objects are then
        // forgotten rather than deleted.
        VTRenderContext* glContext = current ? rc : nullptr;
        // Shader programs, fonts and context objects receive rc whether or not it became current;
        // display lists are deleted as GL objects only when it did.
        if (m_pShaderPrograms) m_pShaderPrograms->DisbandAll(rc);
        DeleteAllFrameSetDisplayLists(current);
        for (VTBitmapFont& font : m_fonts) font.ReleaseRenderContext();
        ReleaseAllFrameSetContextObjects(glContext);
        // The context objects stay registered after releasing, so a later SetRenderContext
        // attaches them to its new context. The frame-set context objects, in contrast, are
        // dropped from their list.
        for (int i = 0; i < m_contextObjects.GetNumItems(); ++i) {
            if (VTContextObject* object = m_contextObjects[i]) object->ReleaseContext(rc);
        }
        if (m_pFlipbook) m_pFlipbook->Free(rc);
        if (m_pStereo) m_pStereo->Free(rc);
        if (previous)
            previous->MakeCurrent();
        else
            VTReleaseCurrentRenderContext();
    }
    m_pRenderContext = nullptr;
    InvalidateStateCache(true);
    return rc;
}

bool VTDrawContext::MakeCurrent() { return m_pRenderContext ? m_pRenderContext->MakeCurrent() : false; }

bool VTDrawContext::IsRenderContextCurrent() const { return m_pRenderContext && m_pRenderContext->IsCurrent(); }

// ---------------------------------------------------------------------------
// Matrices and viewing geometry

void VTDrawContext::UpdateModelViewMatrix() {
    // Reads a float copy, used for vectors and inversion, and a double copy, used for projection
    // and unprojection.
    glGetFloatv(GL_MODELVIEW_MATRIX, m_modelViewMatrix.m);
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelViewMatrixD);
    // A singular matrix keeps the previous inverse.
    m_modelViewMatrix.Invert(m_inverseModelView);
    // The eye sits at the origin of eye space, so carrying the origin through the inverse gives
    // its position in model coordinates.
    m_eyePosition.Set(0.0f, 0.0f, 0.0f);
    m_eyePosition.Transform(m_inverseModelView);
}

// Must be called after the projection changes, because ProjectToWindow and UnProjectFromWindow use
// only this copy.
void VTDrawContext::UpdateProjectionMatrix() { glGetDoublev(GL_PROJECTION_MATRIX, m_projectionMatrix); }

bool VTDrawContext::GetViewDirection(VTVector& out) const {
    // A radius this close to the float maximum counts as undefined: the eye-space default (0, 0,
    // −1) is returned with false.
    if (m_modelRadius > 2.99e38f) {
        out.Set(0.0f, 0.0f, -1.0f);
        return false;
    }
    // The vector is scaled by the radius before normalizing, but only its direction is returned.
    VTVector d(0.0f, 0.0f, -0.5f * m_modelRadius);
    d.TransformDirection(m_inverseModelView);
    const bool ok = d.Normalize();
    out = d;
    return ok;
}

bool VTDrawContext::GetUpVector(VTVector& out) const {
    VTVector up(0.0f, 1.0f, 0.0f);
    up.TransformDirection(m_inverseModelView);
    const bool ok = up.Normalize();
    out = up;
    return ok;
}

void VTDrawContext::SetScaleMatrix(const VTMatrix4* m) {
    if (m) {
        m_scaleMatrix = *m;
        m_scaleMatrixSet = true;
    } else {
        m_scaleMatrix.SetIdentity();
        m_scaleMatrixSet = false;
    }
}

// Clearing leaves the old matrix in place; only the flag tells readers to ignore it.
void VTDrawContext::SetPartMatrix(const VTMatrix4* m) {
    if (m) {
        m_partMatrix = *m;
        m_partMatrixSet = true;
    } else {
        m_partMatrixSet = false;
    }
}

// ---------------------------------------------------------------------------
// Geometric operations

void VTDrawContext::GetDepthOffsetVector(float factor, VTVector& out) const {
    VTVector d;
    GetViewDirection(d);  // (0, 0, -1) when the radius is undefined
    // The offset points back toward the viewer, in proportion to the depth range: near 1, far 1001
    // and factor 1 give 0.3 units. With a part matrix set, it is carried into part coordinates
    // through the inverse.
    out = d * (-(m_far - m_near) * 0.0003f * factor);
    if (m_partMatrixSet) {
        VTMatrix4 inverse = m_partMatrix;
        inverse.Invert();
        out.TransformDirection(inverse);
    }
}

float VTDrawContext::GetDistanceForPixelSize(float length, float pixels) const {
    // World units per pixel on the near plane, taking the finer of the two axes. Example: a window
    // 2 wide at near 1 on a 200-pixel viewport gives 0.01, so a length of 1 spans 10 pixels at a
    // distance of 1 · 1 / (0.01 · 10) = 10.
    const float sx = m_frustumWindow.GetWidth() / float(m_viewport[2]);
    const float sy = m_frustumWindow.GetHeight() / float(m_viewport[3]);
    const float s = sx < sy ? sx : sy;
    if (VTIsZero(s)) return 0.0f;
    return m_near * length / (s * pixels);
}

bool VTDrawContext::GetFrustumPlanes(VTPartitionerPlanes& planes, bool inPartCoordinates) const {
    // The planes in eye space, then each carried as a plane into model
    // coordinates (eye = model-view · model) and, when asked, into part
    // coordinates (model = part matrix · part).
    VTPartitionerPlanes eye;
    VTMatrix4 identity;
    if (!eye.SetFrustum(m_frustumWindow, m_near, m_far, identity, m_projectionKind == PROJECTION_ORTHOGRAPHIC)) {
        // Without a near distance there is no frustum to build.
        return true;
    }
    // The planes go on into part coordinates only when asked and a part matrix is set; otherwise
    // they stay in model coordinates.
    const bool toPart = inPartCoordinates && m_partMatrixSet;
    for (int i = 0; i < eye.GetNumPlanes(); ++i) {
        VTPartitionPlane plane = *eye.GetPlane(i);
        VTPlane p = PlaneTimesMatrix(plane.GetPlane(), m_modelViewMatrix);
        if (toPart) p = PlaneTimesMatrix(p, m_partMatrix);
        plane.SetPlane(p);
        planes.AddPlane(plane);
    }
    planes.SetRequiredCount(6);
    return true;
}

bool VTDrawContext::GetNearFarPlanes(VTPlane* nearPlane, VTPlane* farPlane) const {
    // Without a near distance no plane is built and nothing is written.
    if (m_near == 0.0f) return false;
    VTVector n;
    GetViewDirection(n);  // (0, 0, -1) when the radius is undefined
    if (nearPlane) {
        // The near plane passes through the frustum window's corner at −near in eye space, and the
        // far point is that corner scaled by far / near along the same eye ray. Both planes take
        // the view direction.
        VTVector p(m_frustumWindow.x0, m_frustumWindow.y0, -m_near);
        p.Transform(m_inverseModelView);
        nearPlane->SetFromNormalAndPoint(p, n);
    }
    if (farPlane) {
        const float k = m_far / m_near;
        VTVector p(m_frustumWindow.x0 * k, m_frustumWindow.y0 * k, -m_far);
        p.Transform(m_inverseModelView);
        farPlane->SetFromNormalAndPoint(p, n);
    }
    return true;
}

bool VTDrawContext::ProjectToWindow(const VTVector& point, int window[2], double* depth) const {
    // The projection of gluProject, on the cached matrices and viewport.
    const double in[4] = {point.x, point.y, point.z, 1.0};
    double eye[4];
    double clip[4];
    MultiplyMatrixVector(m_modelViewMatrixD, in, eye);
    MultiplyMatrixVector(m_projectionMatrix, eye, clip);
    // A point with w = 0 lies in the eye's plane and has no window position.
    if (clip[3] == 0.0) return false;
    double x = clip[0] / clip[3];
    double y = clip[1] / clip[3];
    double z = clip[2] / clip[3];
    // Normalized coordinates in −1..1 map onto the viewport, so with viewport (0, 0, 800, 600) an
    // x of 0 gives 400. Depth maps to 0..1.
    double wx = m_viewport[0] + (x * 0.5 + 0.5) * m_viewport[2];
    double wy = m_viewport[1] + (y * 0.5 + 0.5) * m_viewport[3];
    double wz = z * 0.5 + 0.5;
    // Only coordinates that fit an int after rounding are reported (a NaN fails too).
    if (!(wx <= 2147483646.0 && wx >= -2147483645.0 && wy <= 2147483646.0 && wy >= -2147483645.0)) return false;
    // Rounds by adding 0.5 before truncating: 10.4 gives 10 and 10.5 gives 11.
    window[0] = static_cast<int>(wx + 0.5);
    window[1] = static_cast<int>(wy + 0.5);
    if (depth) *depth = wz;
    return true;
}

bool VTDrawContext::UnProjectFromWindow(const int xy[2], double depth, VTVector& out) const {
    // 64-bit, so the viewport origin plus its size cannot overflow.
    const long long x = xy[0], y = xy[1];
    const long long vx = m_viewport[0], vy = m_viewport[1];
    // Only pixels inside the viewport unproject, and each is taken at its centre (x + 0.5).
    if (x < vx || x >= vx + m_viewport[2] || y < vy || y >= vy + m_viewport[3]) return false;
    GLdouble ox = 0.0, oy = 0.0, oz = 0.0;
    if (gluUnProject(double(x) + 0.5, double(y) + 0.5, depth, m_modelViewMatrixD, m_projectionMatrix, m_viewport,
                     &ox, &oy, &oz) != GL_TRUE)
        return false;
    out.Set(float(ox), float(oy), float(oz));
    return true;
}

// ---------------------------------------------------------------------------
// 2D drawing mode

void VTDrawContext::SaveProjectionFor2D() {
    m_savedNear = m_near;
    m_savedFar = m_far;
    m_savedWindow = m_frustumWindow;
    // Every projection kind other than perspective is saved as orthographic.
    m_savedProjectionKind = m_projectionKind == PROJECTION_PERSPECTIVE ? PROJECTION_PERSPECTIVE
                                                                       : PROJECTION_ORTHOGRAPHIC;
    m_savedProjectionScale = m_projectionScale;
    // The saved values have one slot, so 2D modes do not nest; End2D restores only when exactly
    // one Begin is open.
    glPushMatrix();
    m_projectionScale = 1.0f;
}

void VTDrawContext::Begin2D() {
    SaveProjectionFor2D();
    // One unit per viewport pixel, from (0, 0) to the viewport's width and height, with depth −1
    // to 1.
    SetProjection(-1.0f, 1.0f, PROJECTION_ORTHOGRAPHIC,
                  VTFloatRect(0.0f, 0.0f, float(m_viewport[2]), float(m_viewport[3])), 0);
    ++m_2DCounter;
}

void VTDrawContext::Begin2DNormalized() {
    SaveProjectionFor2D();
    // The window is −1..1 on both axes whatever the viewport's shape.
    SetProjection(-1.0f, 1.0f, PROJECTION_ORTHOGRAPHIC, VTFloatRect(-1.0f, -1.0f, 1.0f, 1.0f), 0);
    ++m_2DCounter;
}

void VTDrawContext::Begin2DAspect(float nearDistance, float farDistance, float halfHeight) {
    // Example: an 800 × 600 viewport with halfHeight 1 gives the window (−1.333, −1, 1.333, 1). A
    // viewport under one pixel high counts as square.
    const float a = m_viewport[3] < 1 ? 1.0f : float(m_viewport[2]) / float(m_viewport[3]);
    const float h = halfHeight;
    SaveProjectionFor2D();
    SetProjection(nearDistance, farDistance, PROJECTION_ORTHOGRAPHIC, VTFloatRect(-a * h, -h, a * h, h), 0);
    ++m_2DCounter;
}

bool VTDrawContext::BeginProjection(float nearDistance, float farDistance, VTubyte kind, const VTFloatRect& window) {
    SaveProjectionFor2D();
    // The save and the counter happen even when SetProjection fails, so End2D is still required.
    const bool ok = SetProjection(nearDistance, farDistance, kind, window, 0);
    ++m_2DCounter;
    return ok;
}

bool VTDrawContext::End2D() {
    // An unbalanced or nested call returns false and restores nothing.
    if (m_2DCounter != 1) return false;
    m_projectionScale = m_savedProjectionScale;
    SetProjection(m_savedNear, m_savedFar, m_savedProjectionKind, m_savedWindow, 0);
    glPopMatrix();
    --m_2DCounter;
    return true;
}

// ---------------------------------------------------------------------------
// Text and labels

bool VTDrawContext::SetCurrentFont(int index) {
    // An out-of-range index keeps the current font.
    if (index < 0 || index >= NUM_FONTS) return false;
    m_currentFont = index;
    return true;
}

bool VTDrawContext::DrawText2D(float x, float y, const VTString& text) {
    glRasterPos2f(x, y);
    return m_fonts[m_currentFont].DrawTextAtRasterPos(text);
}

bool VTDrawContext::DrawText2D(float x, float y, const VTString& text, int hAlign, int vAlign) {
    return m_fonts[m_currentFont].DrawText(x, y, text, hAlign, vAlign, -1, nullptr, false, false);
}

bool VTDrawContext::DrawText3D(const VTVector& p, const VTString& text) {
    glRasterPos3fv(&p.x);
    return m_fonts[m_currentFont].DrawTextAtRasterPos(text);
}

// Accepts exactly one floating conversion (e, E, f, g or G) with optional flags, at most three
// width and three precision digits, and an optional l; "%%" is literal. "%8.3f m" passes; "%d" and
// "%f/%f" fail. A valid format therefore takes exactly one double argument.
bool VTDrawContext::IsValidNumberFormat(const char* format) {
    if (!format) return false;
    int conversions = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        // The loop's own increment then steps past the second %.
        if (*p == '%') continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0') ++p;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            ++p;
            if (++digits > 3) return false;
        }
        if (*p == '.') {
            ++p;
            digits = 0;
            while (*p >= '0' && *p <= '9') {
                ++p;
                if (++digits > 3) return false;
            }
        }
        if (*p == 'l') ++p;
        // A % at the end of the text also fails here, since *p is then the terminator.
        if (*p != 'e' && *p != 'E' && *p != 'f' && *p != 'g' && *p != 'G') return false;
        ++conversions;
    }
    return conversions == 1;
}

void VTDrawContext::SetNumberFormat(const VTString& format) {
    // An invalid format falls back to "%g" instead of keeping the previous one.
    if (IsValidNumberFormat(format.GetStr()))
        m_numberFormat = format;
    else
        m_numberFormat = "%g";
}

bool VTDrawContext::AddLabel(const VTLabel& label) { return m_pLabelDrawer && m_pLabelDrawer->AddLabel(label); }

bool VTDrawContext::AddTextLabel(const VTVector& position, const VTString& text, const VTubyte* rgb) {
    VTLabel label(text);
    label.SetPosition(position);
    // Without rgb the label keeps its default colours; with it, colour slot 0 becomes opaque rgb.
    if (rgb) label.SetColor(0, rgb[0], rgb[1], rgb[2], 255);
    return AddLabel(label);
}

VTString VTDrawContext::FormatNumber(const VTString& format, double value) {
    // The number format is always checked: one conversion of one double.
    const char* checked = IsValidNumberFormat(format.GetStr()) ? format.GetStr() : "%g";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The warning about a runtime format is silenced because the format was checked above to take
    // one double.
    return VTStringFormat(checked, value);
#pragma GCC diagnostic pop
}

bool VTDrawContext::AddValueLabel(float value, const VTVector& position, const VTubyte* rgb) {
    return AddTextLabel(position, FormatNumber(m_numberFormat, double(value)), rgb);
}

bool VTDrawContext::DrawQueuedLabels() { return m_pLabelDrawer ? m_pLabelDrawer->DrawLabels() : false; }

void VTDrawContext::ClearQueuedLabels() {
    if (m_pLabelDrawer) m_pLabelDrawer->ClearLabels();
}

float VTDrawContext::DrawSphereMarker(const VTVector& point, float fraction, int slices, bool smooth) {
    // The radius is capped at half the model radius whenever that radius is positive.
    float radius = GetWorldScaleAt(point, fraction);
    const float limit = 0.5f * m_modelRadius;
    if (limit > 0.0f && radius > limit) radius = limit;
    glPushMatrix();
    VTVector at = point;
    // The point is carried through the scale matrix, and the matrix's inverse is multiplied onto
    // the current matrix before translating; a singular scale matrix skips the inverse.
    if (m_scaleMatrixSet) {
        at.Transform(m_scaleMatrix);
        VTMatrix4 inverse;
        if (m_scaleMatrix.Invert(inverse)) glMultMatrixf(inverse.m);
    }
    glTranslatef(at.x, at.y, at.z);
    // When no quadric can be made, nothing is drawn but the radius is still returned.
    if (GLUquadric* quadric = gluNewQuadric()) {
        gluQuadricNormals(quadric, smooth ? GLU_SMOOTH : GLU_FLAT);
        gluSphere(quadric, double(radius), slices, slices);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();
    return radius;
}

float VTDrawContext::GetWorldScaleAt(const VTVector& point, float fraction) const {
    // In an orthographic view the size does not depend on depth: it is the fraction of the larger
    // window extent.
    if (m_projectionKind != PROJECTION_PERSPECTIVE) {
        const float w = std::fabs(m_frustumWindow.GetWidth()), h = std::fabs(m_frustumWindow.GetHeight());
        return fraction * (w > h ? w : h);
    }
    VTVector eye = m_eyePosition, p = point, direction;
    GetViewDirection(direction);
    if (m_scaleMatrixSet) {
        eye.Transform(m_scaleMatrix);
        p.Transform(m_scaleMatrix);
        direction.TransformDirection(m_scaleMatrix);
        direction.Normalize();
    }
    if (VTIsZero(m_projectionScale)) return 0.0f;
    // Depth along the view direction divided by the projection scale: depth 10, scale 2 and
    // fraction 0.01 give 0.05.
    const float depth = (p - eye).Dot(direction);
    return fraction * depth / m_projectionScale;
}

namespace {

// The labelled values of a ruler from start to end: a value range of the
// segment's length x factor in nice steps of about range / divisions, from
// the first step multiple at or after startValue, while the value's fraction
// of the segment is below 0.99. queue(point, text) takes every label. False
// when no step can be taken (no length, no divisions, a step of 0 or not
// finite).
template <class Queue>
bool QueueRulerLabels(const VTVector& start, const VTVector& end, int divisions, float startValue, float factor,
                      const char* format, bool skipZero, Queue queue) {
    const VTVector segment = end - start;
    // In double precision, so that very short segments keep a length.
    const float length = float(std::sqrt(double(segment.x) * segment.x + double(segment.y) * segment.y +
                                         double(segment.z) * segment.z));
    if (!(length > 0.0f) || divisions < 1 || !format) return false;
    const float range = length * factor;
    const float step = VTNiceNumber(range / float(divisions));
    // A value range without extent (factor 0, a segment too short for a
    // step, or not finite) has no steps.
    if (!(step > 0.0f) || !std::isfinite(step) || !std::isfinite(range)) return false;

    // The first step multiple at or after the start value; for a start value
    // of 0 or more a multiple that is fuzzy-equal to it counts too.
    const float q = startValue / step;
    // Example: start value 3 and step 2 give q = 1.5 and first = 4, since 2 below is not
    // fuzzy-equal to 3.
    float first = std::ceil(q) * step;
    // For a negative start value only the ceiling is used.
    if (startValue >= 0.0f) {
        const float below = std::floor(q) * step;
        if (below < first && VTFuzzyEqual(below, startValue)) first = below;
    }
    // The fraction of the segment at which a value stands is its distance
    // from the start value over the value range.
    const float firstFraction = (first - startValue) / range;
    const float fractionStep = step / range;
    for (int k = 0;; ++k) {
        const float fraction = firstFraction + float(k) * fractionStep;
        // The negated test also ends the loop on a NaN fraction.
        if (!(fraction < 0.99f)) break;
        float value = first + float(k) * step;
        // Values within 1e-6 of zero print as 0 instead of a tiny number or −0, and skipZero then
        // catches them.
        if (std::fabs(value) < 1e-6f) value = 0.0f;
        if (skipZero && value == 0.0f) continue;
        const VTString number = VTDrawContext::FormatNumber(format, double(value));
        // Each label text starts with a space.
        VTString text(" ");
        text += number;
        queue(start + segment * fraction, text);
    }
    return true;
}

}  // namespace

bool VTDrawContext::DrawRuler(const VTVector& start, const VTVector& end, const VTubyte* rgb, int divisions,
                              float startValue, float factor, const char* format, bool skipZero) {
    // Labels join the queue in the given colour; nothing is drawn until DrawQueuedLabels.
    return QueueRulerLabels(start, end, divisions, startValue, factor, format, skipZero,
                            [&](const VTVector& point, const VTString& text) { AddTextLabel(point, text, rgb); });
}

bool VTDrawContext::DrawTickLabels(const VTVector& start, const VTVector& end, const VTubyte* rgb, int maxTicks,
                                   const char* numberFormat, bool skipZero) {
    // One label object is reused for every tick; AddLabel receives it once per value with that
    // value's text and position.
    VTLabel tick;
    tick.SetShowBox(false);
    tick.SetMarkerSize(3);
    if (rgb) {
        tick.SetColor(0, rgb[0], rgb[1], rgb[2], 255);
        tick.SetColor(3, rgb[0], rgb[1], rgb[2], 255);
    }
    const char* format = IsValidNumberFormat(numberFormat) ? numberFormat : "%g";
    // Start value 0 and factor 1 make the values distances along the segment from start.
    return QueueRulerLabels(start, end, maxTicks, 0.0f, 1.0f, format, skipZero,
                            [&](const VTVector& point, const VTString& text) {
                                tick.SetText(text);
                                tick.SetPosition(point);
                                AddLabel(tick);
                            });
}

// ---------------------------------------------------------------------------
// Plain OpenGL wrappers

void VTDrawContext::ClearBuffers(const VTubyte* rgb) {
    // Depth is cleared to the far value 1.0. A null rgb clears depth only and keeps the colour
    // buffer.
    glClearDepth(1.0);
    if (!rgb) {
        glClear(GL_DEPTH_BUFFER_BIT);
        return;
    }
    glClearColor(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void VTDrawContext::SetClipPlane(int n, const VTPlane* plane) {
    // n counts from GL_CLIP_PLANE0. glClipPlane takes the plane in the coordinates of the
    // model-view matrix current at this call.
    const GLenum id = GLenum(GL_CLIP_PLANE0 + n);
    if (plane) {
        const GLdouble eq[4] = {plane->a, plane->b, plane->c, plane->d};
        glClipPlane(id, eq);
        glEnable(id);
    } else {
        glDisable(id);
    }
}

void VTDrawContext::SetColor3ub(const VTubyte* rgb) { glColor3ubv(rgb); }

void VTDrawContext::DrawPoint(const VTVector& p) {
    glBegin(GL_POINTS);
    glVertex3fv(&p.x);
    glEnd();
}

void VTDrawContext::DrawLine(const VTVector& p, const VTVector& q) {
    glBegin(GL_LINES);
    glVertex3fv(&p.x);
    glVertex3fv(&q.x);
    glEnd();
}

// ---------------------------------------------------------------------------
// Registries of context resources

bool VTDrawContext::AddFrameSetDisplayLists(int frameSetId) {
    // A frame-set id already present is refused with false.
    for (int i = 0; i < m_frameSetDisplayLists.GetNumItems(); ++i) {
        if (m_frameSetDisplayLists[i]->GetFrameSetID() == frameSetId) return false;
    }
    VTFrameSetDisplayLists* lists = VTNew<VTFrameSetDisplayLists>(frameSetId);
    if (!lists) return VTAllocError("VTDrawContext::AddFrameSetDisplayLists()", "VTODrawContext", __LINE__);
    lists->GetLegendTextures().SetDisplayListMode(false);
    lists->GetPartTextures().SetDisplayListMode(false);
    // When the list cannot take the entry, the new lists are deleted here.
    if (m_frameSetDisplayLists.Add(lists) < 0) {
        delete lists;
        return false;
    }
    return true;
}

bool VTDrawContext::SelectFrameSetDisplayLists(int frameSetId) {
    for (int i = 0; i < m_frameSetDisplayLists.GetNumItems(); ++i) {
        if (m_frameSetDisplayLists[i]->GetFrameSetID() == frameSetId) {
            // The texture cache is invalidated only when the selection changes. An unknown id also
            // invalidates it but keeps the current index and returns false.
            if (i != m_currentFrameSetDisplayLists) {
                m_currentFrameSetDisplayLists = i;
                InvalidateTextureCache();
            }
            return true;
        }
    }
    InvalidateTextureCache();
    return false;
}

VTFrameSetDisplayLists* VTDrawContext::GetCurrentFrameSetDisplayLists() const {
    const int i = m_currentFrameSetDisplayLists;
    // Returns null for an index outside the list, such as 0 while the list is empty.
    if (i < 0 || i >= m_frameSetDisplayLists.GetNumItems()) return nullptr;
    return m_frameSetDisplayLists[i];
}

void VTDrawContext::DeleteAllFrameSetDisplayLists(bool deleteGLObjects) {
    for (int i = 0; i < m_frameSetDisplayLists.GetNumItems(); ++i) {
        VTFrameSetDisplayLists* lists = m_frameSetDisplayLists[i];
        if (deleteGLObjects) {
            // The GL objects of the three arrays are deleted only when requested; the lists
            // themselves are deleted either way.
            for (int k = 0; k < 3; ++k) lists->GetArray(k)->Delete();
        }
        delete lists;
    }
    m_frameSetDisplayLists.Clear();
    // Reset to 0, which GetCurrentFrameSetDisplayLists turns into null while the list is empty.
    m_currentFrameSetDisplayLists = 0;
    InvalidateTextureCache();
}

bool VTDrawContext::AddContextObject(VTContextObject* object) {
    // Duplicates are not checked, and lookups find the first match.
    if (!object) return false;
    return m_contextObjects.Add(object) >= 0;
}

int VTDrawContext::FindContextObjectIndex(int key, int type) const {
    for (int i = 0; i < m_contextObjects.GetNumItems(); ++i) {
        const VTContextObject* object = m_contextObjects[i];
        // A negative type matches any type; the first matching object wins.
        if (object && object->GetKey() == key && (type < 0 || object->GetType() == type)) return i;
    }
    return -1;
}

VTContextObject* VTDrawContext::GetContextObject(int key, int type) const {
    const int i = FindContextObjectIndex(key, type);
    return i < 0 ? nullptr : m_contextObjects[i];
}

bool VTDrawContext::AddFrameSetContextObject(VTFrameSetCtxObj* object) {
    if (!object) return false;
    return m_frameSetContextObjects.Add(object) >= 0;
}

VTFrameSetCtxObj* VTDrawContext::FindFrameSetContextObject(int frameSetId) const {
    return m_frameSetContextObjects.FindByID(frameSetId);
}

// Receives null when the render context could not be made current; each object releases its parts,
// then the list is emptied.
void VTDrawContext::ReleaseAllFrameSetContextObjects(VTRenderContext* rc) {
    for (int i = 0; i < m_frameSetContextObjects.GetNumItems(); ++i) {
        VTFrameSetCtxObj* object = m_frameSetContextObjects[i];
        if (object) object->ReleaseAllParts(rc);
    }
    m_frameSetContextObjects.Clear();
}
