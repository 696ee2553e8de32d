#include "KDSLabelDrawer.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

#include "VTODrawContext.h"
#include "VTOFont.h"

KDSLabelDrawer::KDSLabelDrawer(VTDrawContext* dc) : VTLabelDrawer(dc) { SetClassTag("KDSLabelDrawer"); }

KDSLabelDrawer::~KDSLabelDrawer() { SetClassTag("VTLabelDrawer"); }

bool KDSLabelDrawer::DrawAll(std::vector<VTIntRect>* rectangles, const int* style) {
    VTDrawContext* dc = GetDrawContext();
    if (GetNumLabels() == 0) return true;
    if (!dc) return false;
    dc->SetLighting(false);
    dc->SetLineWidth(1);

    // Anchor pass: window positions and the anchor test.
    dc->SetDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    std::vector<bool> projected(static_cast<size_t>(GetNumLabels()), false);
    for (int i = 0; i < GetNumLabels(); ++i) {
        VTLabel* label = m_labels[i];
        label->SetVisible(false);
        VTVector window;
        if (!ProjectAnchor(dc, label->GetPosition(), window)) continue;
        projected[static_cast<size_t>(i)] = true;
        label->SetWindowPosition(window);
        const VTLabelStyle& labelStyle = EffectiveStyle(*label);
        if (labelStyle.alwaysVisible) {
            label->SetVisible(true);
            continue;
        }
        glColor4fv(labelStyle.GetColor(3));
        label->SetVisible(IsAnchorVisible(dc, label->GetPosition(), window));
    }
    dc->SetDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);

    // Leader pass.
    for (int i = 0; i < GetNumLabels(); ++i) {
        const VTLabel* label = m_labels[i];
        if (!label->IsVisible() || !label->HasLeaderPoint()) continue;
        glColor3fv(EffectiveStyle(*label).GetColor(3));
        glBegin(GL_LINES);
        glVertex3fv(&label->GetLeaderPoint().x);
        glVertex3fv(&label->GetPosition().x);
        glEnd();
    }

    dc->Begin2D();
    dc->SetDepthTest(false);
    bool ok = true;
    for (int i = 0; ok && i < GetNumLabels(); ++i) {
        VTIntRect rectangle;
        // A label whose anchor does not project has no window position.
        if (projected[static_cast<size_t>(i)]) ok = DrawLabel(*m_labels[i], rectangles ? &rectangle : nullptr, style);
        if (ok && rectangles) rectangles->push_back(rectangle);
    }
    dc->End2D();
    dc->SetDepthTest(true);
    dc->SetLighting(true);
    return ok;
}

bool KDSLabelDrawer::DrawLabel(const VTLabel& label, VTIntRect* rectangle, const int* style) {
    VTDrawContext* dc = GetDrawContext();
    const VTLabelStyle& labelStyle = EffectiveStyle(label);
    VTBitmapFont* font = dc ? dc->GetFont(labelStyle.font) : nullptr;
    if (!font) return false;
    const int previousFlags = font->GetFlags();
    if (style && *style != previousFlags) font->SetFlags(*style);

    const int* vp = dc->GetViewport();
    const float a = std::floor(label.GetWindowPosition()[0]) - float(vp[0]);
    const float b = std::floor(label.GetWindowPosition()[1]) - float(vp[1]);
    int extent[2];
    GetLabelExtent(extent, dc, label);
    const float w = float(extent[0]), h = float(extent[1]);
    const int lines = label.GetText().IsEmpty() ? 1 : label.GetText().GetNumLines();

    if (rectangle) rectangle->Set(0, 0, 0, 0);
    if (labelStyle.showBox) {
        const float x1 = a + w + 6.0f, y1 = b + h * float(lines) + 6.0f;
        glColor4fv(labelStyle.GetColor(1));
        glRectf(a, b, x1, y1);
        glColor4fv(labelStyle.GetColor(2));
        glBegin(GL_LINE_LOOP);
        glVertex2f(a + 0.5f, b + 0.5f);
        glVertex2f(x1 - 0.5f, b + 0.5f);
        glVertex2f(x1 - 0.5f, y1 - 0.5f);
        glVertex2f(a + 0.5f, y1 - 0.5f);
        glEnd();
        if (rectangle) rectangle->Set(int(a), int(b), int(x1), int(y1));
    }

    glColor4fv(labelStyle.GetColor(0));
    float y = b + float(lines - 1) * h + (labelStyle.showBox ? 3.0f : 0.0f);
    const char* text = label.GetText().GetStr();
    while (text && *text) {
        const char* end = std::strchr(text, '\n');
        const size_t n = end ? size_t(end - text) : std::strlen(text);
        VTString line;
        line.Set(text, int(n));
        if (!line.IsEmpty()) font->DrawText(a + 3.0f, y, line, 1, labelStyle.showBox ? 4 : 2, -1, nullptr, false, false);
        y -= h;
        if (!end) break;
        text = end + 1;
    }

    if (labelStyle.showMarker) {
        dc->SetPointSize(labelStyle.markerSize);
        glColor4fv(labelStyle.GetColor(3));
        glBegin(GL_POINTS);
        glVertex2f(a + 0.5f, b + 0.5f);
        glEnd();
    }
    if (style && font->GetFlags() != previousFlags) font->SetFlags(previousFlags);
    return true;
}
