// The application's 3D view: the engine view registered with the view
// manager under ID 20 by the view widget. It adds the info-box lines, the
// display defaults from the user's preferences, the zoom conversions of
// view-attribute files and the retained view state, picking through the
// application's frame set, the labels shown in the 2D overlay and the
// off-screen image of the view.
#pragma once

#include <vector>

#include "KDS2DLabelList.h"
#include "VTOView.h"

class KDSLabel;
class KDSPickResult;
class VTRGBImage;
struct VTIntRect;
struct VTPickRay;

class KDSView : public VTView {
public:
    // An engine view with view ID -1, with the preference defaults.
    KDSView();
    ~KDSView() override;

    // Rebuilds the info box's lines after the engine's update.
    void UpdateCurrentFrameSet() override;
    // The display defaults from the preferences; empties the 2D label list.
    void ApplyPreferences();

    // Camera zoom as a parallel frustum height and as a perspective angle
    // (degrees). The setters ignore values that are not finite or not above
    // 0, and angles of 180 degrees or more.
    double GetOrthoZoom() const;
    void SetOrthoZoom(double height);
    double GetPerspectiveAngle() const;
    void SetPerspectiveAngle(double angle);

    // Picks through the current KDSFrameSet in the current frame; false
    // outside the viewport or without frame set or frame.
    virtual bool PickAt(int x, int y, KDSPickResult& result);
    // The same, storing the hit as the frame set's master item.
    virtual bool PickMasterElement(int x, int y);

    KDS2DLabelList& Get2DLabels() { return m_2DLabels; }
    bool Has2DLabel(const KDSLabel* label) const { return label && m_2DLabels.Contains(label); }
    bool Toggle2DLabel(const KDSLabel* label);
    bool Attach2DLabels(const std::vector<const KDSLabel*>& labels);
    // Drops the 2D labels whose label group is hidden.
    void RemoveHidden2DLabels();

    // Draws the view off screen into the target image, the whole view or
    // the window rectangle (x0, y0, x1, y1; y downwards) of it, in any drag
    // direction. False when the image could not be made.
    virtual bool RenderImage(VTRGBImage* target, const VTIntRect* rectangle);

private:
    // The pick ray under a window point; false outside the viewport.
    bool ComputeRayAt(int x, int y, VTPickRay& ray) const;

    KDS2DLabelList m_2DLabels;
};
