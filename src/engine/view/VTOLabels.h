// Labels: short texts anchored at model points (values, min/max marks,
// measurements), queued in the label drawer of a draw context while the
// scene is drawn and drawn at the end in pixel coordinates, each anchor
// tested for occlusion first.
#pragma once

#include <vector>

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDrawContext;

// How a label looks. Colour indices: 0 text, 1 box fill, 2 box frame,
// 3 marker and leader line.
struct VTLabelStyle {
    int font;  // draw-context bitmap font 0..9
    bool showBox;
    float colors[4][4];
    bool showMarker;
    int markerSize;  // pixels
    bool alwaysVisible;

    VTLabelStyle() { SetDefaults(); }
    void SetDefaults();
    // Colour 1, 2 or 3 for those indices, colour 0 for any other.
    const float* GetColor(int index) const;
};

class VTLabel : public VTObject {
public:
    VTLabel();
    explicit VTLabel(const VTString& text);
    VTLabel(const VTLabel& other);
    VTLabel& operator=(const VTLabel& other);
    ~VTLabel() override;

    // Empty text, anchor at the origin, no leader point, default style.
    void Reset();

    void SetText(const VTString& text) { m_text = text; }
    const VTString& GetText() const { return m_text; }
    void SetPosition(const VTVector& anchor) { m_anchor = anchor; }
    const VTVector& GetPosition() const { return m_anchor; }
    void SetLeaderPoint(const VTVector& point) { m_leaderPoint = point; }
    const VTVector& GetLeaderPoint() const { return m_leaderPoint; }
    // No component above 2.99e38.
    bool HasLeaderPoint() const;

    // Colour index 0..3 becomes the bytes / 255; other indices change nothing.
    void SetColor(int index, VTubyte r, VTubyte g, VTubyte b, VTubyte a);
    void SetColor(int index, const VTColorUbyte& rgb, VTubyte a) { SetColor(index, rgb.red, rgb.green, rgb.blue, a); }
    const float* GetColor(int index) const { return m_style.GetColor(index); }
    void SetShowBox(bool on) { m_style.showBox = on; }
    void SetShowMarker(bool on) { m_style.showMarker = on; }
    void SetMarkerSize(int pixels) { m_style.markerSize = pixels; }
    // The always-visible flag: the anchor is not tested for occlusion.
    void SetLeaderMode(bool alwaysVisible) { m_style.alwaysVisible = alwaysVisible; }
    void SetFont(int font) { m_style.font = font; }
    void CopyAttributes(const VTLabelStyle& style) { m_style = style; }
    const VTLabelStyle& GetStyle() const { return m_style; }

    // Written by the label drawer's visibility pass.
    const float* GetWindowPosition() const { return m_windowPosition; }
    void SetWindowPosition(const VTVector& window);
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

private:
    VTString m_text;
    VTLabelStyle m_style;
    VTVector m_anchor;
    VTVector m_leaderPoint;
    float m_windowPosition[3];
    bool m_visible;
};

// The queue and drawer of the labels of one draw context, which owns it.
class VTLabelDrawer : public VTObject {
public:
    explicit VTLabelDrawer(VTDrawContext* owner);
    ~VTLabelDrawer() override;
    VTLabelDrawer(const VTLabelDrawer&) = delete;
    VTLabelDrawer& operator=(const VTLabelDrawer&) = delete;

    VTDrawContext* GetDrawContext() const { return m_pOwner; }

    // Queues a copy of the label, its anchor moved by the draw context's
    // part matrix when one is set. False only when the queue cannot grow.
    bool AddLabel(const VTLabel& label);
    int GetNumLabels() const { return m_labels.GetNumItems(); }
    // Null outside the queue.
    const VTLabel* GetLabel(int i) const { return (i >= 0 && i < GetNumLabels()) ? m_labels[i] : nullptr; }
    // Deletes every queued label.
    void ClearLabels() { m_labels.Clear(); }
    // Decides which labels are visible, draws their leader lines and the
    // visible labels in pixel coordinates (needs the context current).
    bool DrawLabels();

    // The passes of DrawLabels. The anchor pass projects every anchor
    // (recording in `projected`, when given, whose anchor projected into the
    // viewport) and tests it for occlusion, with the leader point as the
    // second chance; the leader pass draws the leader lines of the visible
    // labels.
    void AnchorPass(VTDrawContext* dc, std::vector<bool>* projected);
    void LeaderPass(VTDrawContext* dc);
    // Pixel coordinates without depth test and with the user clip planes
    // off (labels are never clipped); the end puts back what the beginning
    // changed, with depth test and lighting on.
    void BeginPixelPass(VTDrawContext* dc, bool clipped[6]);
    void EndPixelPass(VTDrawContext* dc, const bool clipped[6]);
    // Draws one label at its window position (in a pixel pass): the box, the
    // text lines from the top and the marker point. The box goes to
    // `rectangle` when given (left, bottom, right, top in viewport pixels;
    // all 0 without a box); fontStyle, when given, replaces the font's style
    // flags meanwhile. False when the label's font does not exist.
    bool DrawLabel(VTDrawContext* dc, const VTLabel& label, VTIntRect* rectangle = nullptr,
                   const int* fontStyle = nullptr) const;

    // A style that replaces the style of every label; null removes it.
    // False (keeping the previous one) when it cannot be stored.
    bool SetOverrideStyle(const VTLabelStyle* style);
    const VTLabelStyle* GetOverrideStyle() const { return m_pOverrideStyle; }

    // The anchor in window coordinates (x, y, depth) with the draw
    // context's matrices and viewport; false when it does not project or
    // lies outside the viewport.
    bool ProjectAnchor(VTDrawContext* dc, const VTVector& anchor, VTVector& window) const;
    // Whether a small sphere at the anchor passes the depth test (the
    // sphere is drawn in the current colour). Hidden within 1 pixel of the
    // left and bottom and 2 pixels of the right and top edges.
    bool IsAnchorVisible(VTDrawContext* dc, const VTVector& anchor, const VTVector& window) const;
    // The pixel extent of the label's text: the widest line and the tallest
    // line ((0, 0) for an empty text).
    void GetLabelExtent(int out[2], VTDrawContext* dc, const VTLabel& label) const;

protected:
    const VTLabelStyle& EffectiveStyle(const VTLabel& label) const {
        return m_pOverrideStyle ? *m_pOverrideStyle : label.GetStyle();
    }

    VTAEX<VTLabel*, VTANRC<VTLabel*>, VTADP*, VTANP<VTLabel*, VTADP*>> m_labels;
    VTDrawContext* m_pOwner;          // not owned
    VTLabelStyle* m_pOverrideStyle;  // owned; null: none
};
