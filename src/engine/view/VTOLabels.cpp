/*
 * Keeps labels: text anchored at a 3D point, optionally with a leader point, and a style of font,
 * box, marker and four colours. VTLabelDrawer stores its own copies of added labels and draws them
 * in passes. AnchorPass projects each anchor to window coordinates and decides visibility with a
 * depth probe. LeaderPass draws leader lines in 3D. The pixel pass then draws boxes, text and
 * markers in 2D with clip planes off. DrawLabel reads the window position and visibility that
 * AnchorPass stores, so AnchorPass must run first in each frame.
 */
#include "VTOLabels.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOFont.h"

namespace {

// Indexed as the drawing code uses them: 0 text, 1 box fill, 2 box outline, 3 marker, probe sphere
// and leader line.
const float kDefaultColors[4][4] = {
    {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f, 1.0f}};

// Calls f(line) for every line of text (separated by line feeds; a trailing
// line feed adds no line).
template <class F>
void ForEachLine(const VTString& text, F f) {
    // For the text "a\n\nb" the lines are "a", "" and "b"; for "a\n" there is only "a"; an empty
    // text never calls f.
    const char* s = text.GetStr();
    while (*s) {
        const char* end = std::strchr(s, '\n');
        const size_t n = end ? size_t(end - s) : std::strlen(s);
        VTString line;
        if (n > 0) {
            char buffer[256];
            // Lines shorter than the buffer are copied through the stack; longer ones are taken as
            // a substring of the text.
            if (n < sizeof(buffer)) {
                std::memcpy(buffer, s, n);
                buffer[n] = '\0';
                line = buffer;
            } else {
                line = text.SubString(int(s - text.GetStr()), int(s - text.GetStr() + n) - 1);
            }
        }
        f(line);
        if (!end) break;
        s = end + 1;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Style and label

void VTLabelStyle::SetDefaults() {
    font = 0;
    showBox = true;
    std::memcpy(colors, kDefaultColors, sizeof(colors));
    showMarker = true;
    markerSize = 3;
    alwaysVisible = false;
}

// Any index outside 1..3, including 0, gives the text colour colors[0].
const float* VTLabelStyle::GetColor(int index) const { return (index >= 1 && index <= 3) ? colors[index] : colors[0]; }

VTLabel::VTLabel() {
    SetClassTag("VTLabel");
    Reset();
}

VTLabel::VTLabel(const VTString& text) {
    SetClassTag("VTLabel");
    Reset();
    m_text = text;
}

VTLabel::VTLabel(const VTLabel& other)
    : VTObject(),
      m_text(other.m_text),
      m_style(other.m_style),
      m_anchor(other.m_anchor),
      m_leaderPoint(other.m_leaderPoint),
      m_visible(other.m_visible) {
    SetClassTag("VTLabel");
    std::memcpy(m_windowPosition, other.m_windowPosition, sizeof(m_windowPosition));
}

VTLabel& VTLabel::operator=(const VTLabel& other) {
    if (this == &other) return *this;
    m_text = other.m_text;
    m_style = other.m_style;
    m_anchor = other.m_anchor;
    m_leaderPoint = other.m_leaderPoint;
    std::memcpy(m_windowPosition, other.m_windowPosition, sizeof(m_windowPosition));
    m_visible = other.m_visible;
    return *this;
}

VTLabel::~VTLabel() {}

void VTLabel::Reset() {
    m_text = VTString();
    m_style.SetDefaults();
    m_anchor.Set(0.0f, 0.0f, 0.0f);
    m_leaderPoint.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    m_windowPosition[0] = m_windowPosition[1] = m_windowPosition[2] = 0.0f;
    m_visible = false;
}

bool VTLabel::HasLeaderPoint() const {
    // A component above 2.99e38 counts as unset, so the FLT_MAX that Reset stores means no leader
    // point.
    return !(m_leaderPoint.x > 2.99e38f || m_leaderPoint.y > 2.99e38f || m_leaderPoint.z > 2.99e38f);
}

void VTLabel::SetColor(int index, VTubyte r, VTubyte g, VTubyte b, VTubyte a) {
    // Indices 0..3 as in GetColor; bytes are scaled to 0..1, so 128 becomes about 0.502.
    if (index < 0 || index > 3) return;
    float* c = m_style.colors[index];
    c[0] = r / 255.0f;
    c[1] = g / 255.0f;
    c[2] = b / 255.0f;
    c[3] = a / 255.0f;
}

void VTLabel::SetWindowPosition(const VTVector& window) {
    m_windowPosition[0] = window.x;
    m_windowPosition[1] = window.y;
    m_windowPosition[2] = window.z;
}

// ---------------------------------------------------------------------------
// Drawer

VTLabelDrawer::VTLabelDrawer(VTDrawContext* owner) : m_pOwner(owner), m_pOverrideStyle(nullptr) {
    SetClassTag("VTLabelDrawer");
}

VTLabelDrawer::~VTLabelDrawer() {
    ClearLabels();
    delete m_pOverrideStyle;
}

bool VTLabelDrawer::AddLabel(const VTLabel& label) {
    VTLabel* copy = VTNew<VTLabel>(label);
    if (!copy) return VTAllocError("VTLabelDrawer::AddLabel()", "VTOLabels", __LINE__);
    // The anchor is moved by the current part matrix once, when the label is added; a later change
    // of the part matrix does not move labels already added.
    const VTMatrix4* part = m_pOwner ? m_pOwner->GetPartMatrix() : nullptr;
    if (part) {
        VTVector anchor = copy->GetPosition();
        anchor.Transform(*part);
        copy->SetPosition(anchor);
    }
    // When the array cannot take the copy, it is freed here, so the drawer holds only the labels
    // it stored.
    if (m_labels.Add(copy) < 0) {
        delete copy;
        return false;
    }
    return true;
}

bool VTLabelDrawer::SetOverrideStyle(const VTLabelStyle* style) {
    if (!style) {
        delete m_pOverrideStyle;
        m_pOverrideStyle = nullptr;
        return true;
    }
    // An existing override style is reused and overwritten rather than allocated again.
    if (!m_pOverrideStyle) {
        m_pOverrideStyle = VTNew<VTLabelStyle>();
        if (!m_pOverrideStyle) return VTAllocError("VTLabelDrawer::SetOverrideStyle()", "VTOLabels", __LINE__);
    }
    *m_pOverrideStyle = *style;
    return true;
}

bool VTLabelDrawer::ProjectAnchor(VTDrawContext* dc, const VTVector& anchor, VTVector& window) const {
    if (!dc) return false;
    const int* vp = dc->GetViewport();
    double x = 0.0, y = 0.0, z = 0.0;
    if (gluProject(anchor.x, anchor.y, anchor.z, dc->GetModelViewMatrixD(), dc->GetProjectionMatrix(), vp, &x, &y,
                   &z) != GL_TRUE)
        return false;
    // Outside the viewport (also NaN) does not count.
    if (!(x >= vp[0] && y >= vp[1] && x < double(vp[0]) + vp[2] && y < double(vp[1]) + vp[3])) return false;
    window.Set(float(x), float(y), float(z));
    return true;
}

bool VTLabelDrawer::IsAnchorVisible(VTDrawContext* dc, const VTVector& anchor, const VTVector& window) const {
    if (!dc) return false;
    const int* vp = dc->GetViewport();
    const int w = vp[2], h = vp[3];
    const float x = window.x - float(vp[0]), y = window.y - float(vp[1]);
    // The anchor must lie at least one pixel from the left and bottom edges and more than two
    // pixels from the right and top edges, so the 3 x 3 read around it stays inside the viewport.
    // With a viewport 800 pixels wide, x must lie in [1, 798).
    if (x < 1.0f || y < 1.0f || x >= float(w - 2) || y >= float(h - 2)) return false;

    // The probe's size is the world length the context gives at the anchor for 3/max(w, h) of the
    // viewport; the sphere below takes half of it as its radius.
    const float r = dc->GetWorldScaleAt(anchor, 3.0f / float(w > h ? w : h));
    const GLint px = GLint(window.x) - 1, py = GLint(window.y) - 1;
    float before[9], after[9];
    // Depth around the anchor's pixel is read before and after a small sphere is drawn there. If
    // any of the nine depths changed, part of the sphere passed the depth test, so the anchor is
    // not hidden behind geometry. The sphere also lands in the colour buffer, in the colour the
    // caller set.
    glReadPixels(px, py, 3, 3, GL_DEPTH_COMPONENT, GL_FLOAT, before);

    glPushMatrix();
    VTVector at = anchor;
    // With a scale matrix set, the anchor is transformed by it, and the matrix's inverse, when one
    // exists, is multiplied onto the current matrix before the translation.
    if (dc->IsScaleMatrixSet()) {
        at.Transform(dc->GetScaleMatrix());
        VTMatrix4 inverse;
        if (dc->GetScaleMatrix().Invert(inverse)) glMultMatrixf(inverse.m);
    }
    glTranslatef(at.x, at.y, at.z);
    if (GLUquadric* quadric = gluNewQuadric()) {
        gluQuadricNormals(quadric, GLU_FLAT);
        gluSphere(quadric, double(r) * 0.5, 6, 6);
        gluDeleteQuadric(quadric);
    }
    glPopMatrix();

    glReadPixels(px, py, 3, 3, GL_DEPTH_COMPONENT, GL_FLOAT, after);
    return std::memcmp(before, after, sizeof(before)) != 0;
}

void VTLabelDrawer::GetLabelExtent(int out[2], VTDrawContext* dc, const VTLabel& label) const {
    // Gives the widest line width and the tallest line height in pixels; both are 0 without a
    // context, a font or text. Empty lines add nothing.
    out[0] = out[1] = 0;
    VTBitmapFont* font = dc ? dc->GetFont(EffectiveStyle(label).font) : nullptr;
    if (!font || label.GetText().IsEmpty()) return;
    ForEachLine(label.GetText(), [&](const VTString& line) {
        int e[2] = {0, 0};
        if (!line.IsEmpty()) font->GetTextExtent(e, line);
        if (e[0] > out[0]) out[0] = e[0];
        if (e[1] > out[1]) out[1] = e[1];
    });
}

bool VTLabelDrawer::DrawLabel(VTDrawContext* dc, const VTLabel& label, VTIntRect* rectangle,
                              const int* fontStyle) const {
    if (rectangle) rectangle->Set(0, 0, 0, 0);
    const VTLabelStyle& style = EffectiveStyle(label);
    VTBitmapFont* font = dc ? dc->GetFont(style.font) : nullptr;
    if (!font) return false;
    const int previousFlags = font->GetFlags();
    // A requested set of font flags applies for this call only; the previous flags are restored at
    // the end.
    if (fontStyle && *fontStyle != previousFlags) font->SetFlags(*fontStyle);
    const int* vp = dc->GetViewport();
    // Pixel mode counts from the viewport's corner; the label starts at the
    // pixel that holds its anchor.
    const float x = std::floor(label.GetWindowPosition()[0]) - float(vp[0]);
    const float y = std::floor(label.GetWindowPosition()[1]) - float(vp[1]);
    int extent[2];
    GetLabelExtent(extent, dc, label);
    const float w = float(extent[0]), h = float(extent[1]);
    const int n = label.GetText().GetNumLines();

    if (style.showBox) {
        // The box has three pixels of padding on each side. With an extent of 40 x 12 and two
        // lines, it spans x to x + 46 and y to y + 30.
        const float x1 = x + w + 6.0f, y1 = y + h * float(n) + 6.0f;
        glColor4fv(style.GetColor(1));
        glRectf(x, y, x1, y1);
        glColor4fv(style.GetColor(2));
        glBegin(GL_LINE_LOOP);
        glVertex2f(x + 0.5f, y + 0.5f);
        glVertex2f(x1 - 0.5f, y + 0.5f);
        glVertex2f(x1 - 0.5f, y1 - 0.5f);
        glVertex2f(x + 0.5f, y1 - 0.5f);
        glEnd();
        if (rectangle) rectangle->Set(int(x), int(y), int(x1), int(y1));
    }
    glColor4fv(style.GetColor(0));
    float tx = x + 3.0f;
    // Without a box the marker sits at the label's corner, so the text moves right by half the
    // marker size: 1.5 pixels for size 3.
    if (style.showMarker && !style.showBox) tx += 0.5f * float(style.markerSize);
    // Text starts at the top line and moves down one line height per line. With h = 12, two lines
    // and a box, the baselines are y + 15 and y + 3.
    float ty = y + h * float(n - 1) + (style.showBox ? 3.0f : 0.0f);
    ForEachLine(label.GetText(), [&](const VTString& line) {
        if (!line.IsEmpty()) font->DrawText(tx, ty, line, 1, style.showBox ? 4 : 2, -1, nullptr, false, false);
        ty -= h;
    });
    if (style.showMarker) {
        dc->SetPointSize(style.markerSize);
        glColor4fv(style.GetColor(3));
        glBegin(GL_POINTS);
        glVertex2f(x + 0.5f, y + 0.5f);
        glEnd();
    }
    if (fontStyle && font->GetFlags() != previousFlags) font->SetFlags(previousFlags);
    return true;
}

void VTLabelDrawer::AnchorPass(VTDrawContext* dc, std::vector<bool>* projected) {
    // When given, projected gets one entry per label, true where the anchor lands inside the
    // viewport.
    if (projected) projected->assign(size_t(GetNumLabels()), false);
    dc->SetLighting(false);
    dc->SetLineWidth(1);
    // GL_LEQUAL and face culling apply while the probe spheres are drawn. After the loop they are
    // set to GL_LESS and disabled, whatever they were before.
    dc->SetDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    for (int i = 0; i < GetNumLabels(); ++i) {
        VTLabel* label = m_labels[i];
        const VTLabelStyle& style = EffectiveStyle(*label);
        // Hidden first, so a label whose anchor falls outside the viewport stays hidden; labels
        // marked always visible skip the depth probe.
        label->SetVisible(false);
        VTVector window;
        if (!ProjectAnchor(dc, label->GetPosition(), window)) continue;
        if (projected) (*projected)[size_t(i)] = true;
        label->SetWindowPosition(window);
        if (style.alwaysVisible) {
            label->SetVisible(true);
            continue;
        }
        glColor4fv(style.GetColor(3));
        bool visible = IsAnchorVisible(dc, label->GetPosition(), window);
        VTVector leaderWindow;
        // A hidden anchor still shows the label when its leader point projects into the viewport
        // and passes the probe.
        if (!visible && label->HasLeaderPoint() && ProjectAnchor(dc, label->GetLeaderPoint(), leaderWindow))
            visible = IsAnchorVisible(dc, label->GetLeaderPoint(), leaderWindow);
        label->SetVisible(visible);
    }
    dc->SetDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
}

void VTLabelDrawer::LeaderPass(VTDrawContext* dc) {
    dc->SetLighting(false);
    dc->SetLineWidth(1);
    for (int i = 0; i < GetNumLabels(); ++i) {
        const VTLabel* label = m_labels[i];
        // Only labels marked visible that have a leader point get a line, from the leader point to
        // the anchor.
        if (!label->IsVisible() || !label->HasLeaderPoint()) continue;
        glColor3fv(EffectiveStyle(*label).GetColor(3));
        glBegin(GL_LINES);
        glVertex3fv(&label->GetLeaderPoint().x);
        glVertex3fv(&label->GetPosition().x);
        glEnd();
    }
}

void VTLabelDrawer::BeginPixelPass(VTDrawContext* dc, bool clipped[6]) {
    for (int i = 0; i < 6; ++i) {
        // Clip planes that are on are remembered and switched off so they cannot cut the 2D
        // drawing; EndPixelPass switches on only these again.
        clipped[i] = glIsEnabled(GLenum(GL_CLIP_PLANE0 + i)) == GL_TRUE;
        if (clipped[i]) glDisable(GLenum(GL_CLIP_PLANE0 + i));
    }
    dc->Begin2D();
    dc->SetDepthTest(false);
}

void VTLabelDrawer::EndPixelPass(VTDrawContext* dc, const bool clipped[6]) {
    dc->End2D();
    // Depth test and lighting are switched on at the end, whatever their state was before the
    // pass.
    dc->SetDepthTest(true);
    dc->SetLighting(true);
    for (int i = 0; i < 6; ++i)
        if (clipped[i]) glEnable(GLenum(GL_CLIP_PLANE0 + i));
}

bool VTLabelDrawer::DrawLabels() {
    VTDrawContext* dc = m_pOwner;
    if (GetNumLabels() == 0 || !dc) return true;
    AnchorPass(dc, nullptr);
    LeaderPass(dc);
    bool clipped[6];
    BeginPixelPass(dc, clipped);
    // Only the labels that this frame's AnchorPass marked visible are drawn.
    for (int i = 0; i < GetNumLabels(); ++i)
        if (m_labels[i]->IsVisible()) DrawLabel(dc, *m_labels[i]);
    EndPixelPass(dc, clipped);
    return true;
}
