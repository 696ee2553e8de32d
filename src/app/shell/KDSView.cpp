/*
 * Extends the engine view, and each part works through the engine's state. UpdateCurrentFrameSet
 * refills the info box from the project's result names after the engine's own update.
 * ApplyPreferences, also run by the constructor, takes colours from the settings store and sets
 * lighting, projection and the navigation cube. The zoom methods convert between the navigation
 * handler's zoom factor and a frustum height or a view angle. Picking casts a ray into the current
 * KDSFrameSet's frame, and RenderImage draws off screen through an image exporter, cropping when
 * given a rectangle. The 2D label list is the only state the class adds.
 */
#include "KDSView.h"

#include <cmath>

#include "KDSApplication.h"

#include <cstdlib>
#include "KDSFrameSet.h"
#include "KDSLabel.h"
#include "KDSLabelGroup.h"
#include "KDSPickResult.h"
#include "KDSProject.h"
#include "KDSSettings.h"
#include "VTOFrameGenerator.h"
#include "VTOImage.h"
#include "VTOImageExporter.h"
#include "VTOLighting.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTOPick.h"

namespace {

const double kPi = 3.1415927410125732;

}  // namespace

KDSView::KDSView() : VTView(-1) { ApplyPreferences(); }

KDSView::~KDSView() {}

// --- info box ------------------------------------------------------------------------

void KDSView::UpdateCurrentFrameSet() {
    // The base update runs first, so the info-box settings below override whatever it set.
    VTView::UpdateCurrentFrameSet();
    VTFrameSet* frameSet = GetCurrentFrameSet();
    if (!frameSet) return;

    VTInfoBox* box = GetSettings()->GetInfoBox();
    box->SetUserMode(true);
    // Custom lines are cleared on each update, so lines never pile up; the name-and-version line
    // always comes first.
    box->SetNumCustomLines(0);
    box->SetUserModeDateAndTime(true);
    VTString title;
    title.Format("%s %s", KDSGetShortAppName().GetStr(), KDSGetVersionString().GetStr());
    box->AddCustomLine(title);
    box->SetShowModelNames(false);
    box->SetShowResultInfo(false);
    box->SetShowResultNames(false);
    SetChanged();

    // The title line stays even without a KDSProject or a frame generator; the result lines need
    // both.
    const KDSProject* project = dynamic_cast<const KDSProject*>(frameSet->GetDatabase());
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    if (!project || !generator) return;

    const VTResultID& fringe = generator->GetFringeResultID();
    // A negative ID means no fringe result. Otherwise two lines are added, both empty when the
    // project has no names for the result.
    if (fringe.resultID >= 0) {
        VTString first, second;
        if (!project->GetResultNames(fringe.resultID, first, second)) first = second = VTString();
        box->AddCustomLine(first);
        box->AddCustomLine(second);
    }

    // Each vector result adds two lines. Its range, when the frame set has one, is appended to the
    // second line, e.g. " (min: -0.5, max: 2)".
    VTResultIDArray vectors;
    if (generator->GetVectorResultIDs(vectors)) {
        for (int i = 0; i < vectors.GetNumItems(); ++i) {
            VTString first, second;
            if (!project->GetResultNames(vectors.Get(i).resultID, first, second)) first = second = VTString();
            VTFloatRange range;
            if (frameSet->GetScalarResultRange(range, vectors.Get(i))) {
                VTString limits;
                limits.Format(" (min: %g, max: %g)", range.min, range.max);
                second += limits;
            }
            box->AddCustomLine(first);
            box->AddCustomLine(second);
        }
    }

    // Only modes from 1 up get an eigen-period line.
    const int mode = KDSProject::DisplacementIdToMode(generator->GetDisplacementResultID());
    if (mode >= 1) {
        float period = 0.0f;
        VTString line("Eigen period: ");
        // For example, a period of 0.25 gives "Eigen period: 0.25".
        if (project->GetEigenPeriod(period, mode)) {
            VTString value;
            value.Format("%g", period);
            line += value;
        } else {
            line += "UNKNOWN";
        }
        box->AddCustomLine(line);
    }
    // Needed for the lines added after the first SetChanged; the early returns above rely on that
    // first call.
    SetChanged();
}

// --- preferences -------------------------------------------------------------------------

void KDSView::ApplyPreferences() {
    m_2DLabels.Clear();

    // White and black are used when the store lacks these keys or holds no valid colour there.
    VTColorUbyte background(255, 255, 255);
    VTColorUbyte mesh(0, 0, 0);
    {
        // The store lives only in this block, so it is written and released before the view
        // settings change.
        std::unique_ptr<KDSSettings> settings = KDSInitSettings();
        background = KDSSettingsGetColor(*settings, "preferences/backgroundClr", background);
        mesh = KDSSettingsGetColor(*settings, "preferences/meshClr", mesh);
    }

    VTViewSettings* settings = GetSettings();
    VTBackground* bg = settings->GetBackground();
    // All five background colours get one value, giving a uniform background.
    bg->SetCenterColor(background);
    bg->SetTopLeftColor(background);
    bg->SetTopRightColor(background);
    bg->SetBottomLeftColor(background);
    bg->SetBottomRightColor(background);

    settings->GetDrawSettings()->SetMeshColor(mesh);
    // Text stays black whatever background colour was chosen.
    settings->GetDrawSettings()->SetTextColor(VTColorUbyte(0, 0, 0));
    settings->SetShowLegend(false);

    VTOpenGLLighting* lighting = GetLighting();
    // When there is no lighting object, the lighting calls are skipped.
    if (lighting) {
        lighting->SetLightsEnabled(-1, false);
        lighting->SetLightsEnabled(4, true);
        lighting->SetLightsEnabled(6, true);
    }

    settings->GetRenderSettings()->SetPolygonOffset(true);
    settings->GetDrawSettings()->SetMeshLiftFactor(0.0f);
    settings->SetShowTitle(true);
    settings->GetInfoBox()->SetShowViewTitle(false);

    SetPerspectiveProjection(true, false);

    VTNavigationCube* cube = GetNavigationCube();
    if (cube) {
        cube->SetEnabled(true);
        cube->SetAnchor(VTNavigationCube::ANCHOR_BOTTOM_LEFT);
        cube->SetViewportSize(100, 100);
        cube->SetShowAxisLabels(true);
    }

    settings->GetAxisCross()->SetShowFixedAxis(false);
    SetChanged();
}

// --- zoom conversions ----------------------------------------------------------------------

double KDSView::GetOrthoZoom() const {
    // Visible height is the frustum height divided by the zoom. For example, y0 -1 and y1 1 at
    // zoom 4 give 0.5. Without a handler the zoom counts as 1; a zoom that is not above 0 returns
    // the frustum height unchanged.
    const VTFloatRect& frustum = GetFrustum();
    const double height = static_cast<double>(frustum.y1) - frustum.y0;
    const float zoom = GetNavigationHandler() ? GetNavigationHandler()->GetZoomFactor() : 1.0f;
    return zoom > 0.0f ? height / zoom : height;
}

void KDSView::SetOrthoZoom(double height) {
    // Values come from view-attribute files.
    if (!std::isfinite(height) || !(height > 0.0) || !GetNavigationHandler()) return;
    const VTFloatRect& frustum = GetFrustum();
    // This is the inverse of GetOrthoZoom: a frustum height of 2 and a requested 0.5 give zoom 4.
    // A frustum of height 0 yields zoom 0, which is refused below.
    const float zoom = static_cast<float>((static_cast<double>(frustum.y1) - frustum.y0) / height);
    if (!std::isfinite(zoom) || !(zoom > 0.0f)) return;
    GetNavigationHandler()->SetZoomFactor(zoom);
}

double KDSView::GetPerspectiveAngle() const {
    const VTFloatRect& frustum = GetFrustum();
    const float zoom = GetNavigationHandler() ? GetNavigationHandler()->GetZoomFactor() : 1.0f;
    float nearDistance = 0.0f;
    GetClipPlanes(&nearDistance, nullptr);
    if (!(frustum.y1 > 0.0f) || !(zoom > 0.0f) || !(nearDistance > 0.0f)) return 0.0;
    // The full vertical angle comes from the half-height at the near plane. With y1 1, zoom 1 and
    // near 1 this gives 2·atan(1), which is 90 degrees. The method returns 0 when the frustum,
    // zoom or near distance is unusable.
    return 2.0 * std::atan(static_cast<double>(frustum.y1) / zoom / nearDistance) * 180.0 / kPi;
}

void KDSView::SetPerspectiveAngle(double angle) {
    // Values come from view-attribute files.
    if (!std::isfinite(angle) || !(angle > 0.0) || angle >= 180.0 || !GetNavigationHandler()) return;
    const VTFloatRect& frustum = GetFrustum();
    float nearDistance = 0.0f;
    GetClipPlanes(&nearDistance, nullptr);
    if (!(frustum.y1 > 0.0f) || !(nearDistance > 0.0f)) return;
    // This is the inverse of GetPerspectiveAngle: 90 degrees with y1 1 and near 1 gives 1/(tan
    // 45°·1) = 1.
    const double zoom = frustum.y1 / (std::tan(angle * 0.5 * kPi / 180.0) * nearDistance);
    if (!std::isfinite(zoom) || !(zoom > 0.0)) return;
    GetNavigationHandler()->SetZoomFactor(static_cast<float>(zoom));
}

// --- picking -----------------------------------------------------------------------------

bool KDSView::ComputeRayAt(int x, int y, VTPickRay& ray) const {
    // The engine's ray call takes the window point as a two-int array.
    const int point[2] = {x, y};
    return ComputePickRay(point, ray);
}

bool KDSView::PickAt(int x, int y, KDSPickResult& result) {
    VTPickRay ray;
    if (!ComputeRayAt(x, y, ray)) return false;
    KDSFrameSet* frameSet = dynamic_cast<KDSFrameSet*>(GetCurrentFrameSet());
    // The ray comes first, so a point outside the viewport fails before the frame set is looked
    // at. The frame index must lie in [0, number of frames).
    const int frame = GetCurrentFramePosition().iFrameIndex;
    if (!frameSet || frame < 0 || frame >= frameSet->GetNumFrames()) return false;
    return frameSet->PickAt(ray, frame, result);
}

bool KDSView::PickMasterElement(int x, int y) {
    VTPickRay ray;
    if (!ComputeRayAt(x, y, ray)) return false;
    KDSFrameSet* frameSet = dynamic_cast<KDSFrameSet*>(GetCurrentFrameSet());
    const int frame = GetCurrentFramePosition().iFrameIndex;
    if (!frameSet || frame < 0 || frame >= frameSet->GetNumFrames()) return false;
    return frameSet->PickMasterElement(ray, frame);
}

// --- 2D labels ------------------------------------------------------------------------------

bool KDSView::Toggle2DLabel(const KDSLabel* label) {
    // A label already in the list is removed and an absent one is added, so two calls restore the
    // list.
    if (!label) return false;
    if (m_2DLabels.Contains(label))
        m_2DLabels.Remove(label);
    else
        m_2DLabels.Add(label);
    SetChanged();
    return true;
}

// Null entries are skipped; the result is true even when nothing was added.
bool KDSView::Attach2DLabels(const std::vector<const KDSLabel*>& labels) {
    for (const KDSLabel* label : labels)
        if (label) m_2DLabels.Add(label);
    SetChanged();
    return true;
}

void KDSView::RemoveHidden2DLabels() {
    // Labels without a group are kept; only those whose group exists and is hidden are removed.
    m_2DLabels.RemoveIf([](const KDS2DLabel& entry) {
        const KDSLabel* label = entry.GetLabel();
        return label && label->m_pGroup && !label->m_pGroup->m_bVisible;
    });
    SetChanged();
}

// --- off-screen image ---------------------------------------------------------------------------

bool KDSView::RenderImage(VTRGBImage* target, const VTIntRect* rectangle) {
    if (!target) return false;
    VTImageExporter exporter;
    exporter.SetUsePBuffer(true);
    if (!exporter.AttachView(this)) return false;
    // With no rectangle, the exporter fills the target directly, without an intermediate image.
    if (!rectangle) return exporter.RenderImage(target);

    // The whole picture in the target's pixel kind (RGB or RGBA): a copy
    // only goes between images of one kind.
    VTRGBImage* whole = target->GetBytesPerPixel() == 4 ? static_cast<VTRGBImage*>(VTNew<VTRGBAImage>())
                                                        : VTNew<VTRGBImage>();
    if (!whole) return false;
    // This reference is released at the end on every path past here, whether or not the copy
    // worked.
    VTRefCountClass::AddRef(whole);
    bool copied = false;
    if (exporter.RenderImage(whole)) {
        int size[2] = {0, 0};
        whole->GetSize(size);
        // Any drag direction: the smaller x, and for rows of the bottom-up
        // image the row of the larger (lower on screen) y.
        const int left = rectangle->x0 < rectangle->x1 ? rectangle->x0 : rectangle->x1;
        const int bottom = rectangle->y0 > rectangle->y1 ? rectangle->y0 : rectangle->y1;
        // Both corners are inclusive: x0 10 and x1 3 give left 3 and width 8.
        const int width = std::abs(rectangle->x1 - rectangle->x0) + 1;
        const int height = std::abs(rectangle->y1 - rectangle->y0) + 1;
        // Rows are flipped to the image's bottom-up order: in a 600-row image with bottom y 99,
        // the origin row is 600 - 1 - 99 = 500.
        const int origin[2] = {left, size[1] - 1 - bottom};
        const int extent[2] = {width, height};
        // A failed render leaves copied false, and nothing is copied into the target.
        copied = target->Set(whole, origin, extent);
    }
    VTRefCountClass::Release(whole);
    return copied;
}
