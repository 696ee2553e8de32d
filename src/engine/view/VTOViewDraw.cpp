// Drawing a view: Draw prepares the OpenGL state, replays or records
// flipbook frames, runs the stereo passes and swaps; DrawScene fixes the
// order in which background, logo, model, decorations, texts and plots reach
// the picture.
#include <GL/gl.h>

#include <cfloat>

#include "VTOAPIInstance.h"
#include "VTODatabaseMetaData.h"
#include "VTODataFEMModel.h"
#include "VTODrawContext.h"
#include "VTODropShadow.h"
#include "VTOFont.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFramebuffer.h"
#include "VTOInfoHandler.h"
#include "VTOLighting.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTONumeric.h"
#include "VTORenderContext.h"
#include "VTOStereo.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewTextManager.h"

namespace {

// Decrements the draw nesting counter on every way out of Draw.
class NestingGuard {
public:
    // Raising the counter here pairs with the decrement in the destructor, so the counter goes
    // back to its earlier value however Draw leaves, including each of its early returns.
    explicit NestingGuard(int& counter) : m_counter(counter) { ++m_counter; }
    ~NestingGuard() { --m_counter; }
    // Copying is forbidden because a copy would run the destructor a second time and lower the
    // counter once more than it was raised.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    // Refers to the view's own counter, so the guard must not outlive the view it was built from.
    int& m_counter;
};

// Whether the first visible plot is opaque and fills the whole view.
bool IsCoveredByPlot(const VTView& view, int width, int height) {
    // Plots are checked in index order, skipping null and hidden ones. Only the first visible plot
    // decides the answer: if plot 0 is hidden and plot 1 is opaque and fills the view, the view
    // counts as covered, whatever later plots do.
    for (int i = 0; i < view.GetNumPlots(); ++i) {
        const VTPlot* plot = view.GetPlot(i);
        if (!plot || !plot->IsVisible()) continue;
        // Any alpha below 255 lets the scene show through, so the view is not covered.
        if (plot->GetBackgroundAlpha() != 255) return false;
        if (plot->IsRelativePlacement()) {
            const VTFloatRect& r = plot->GetRelativePlacement();
            // Relative placement must span -1 to 1 on both axes. The fuzzy compare accepts values
            // such as -0.9999999 that float rounding gives instead of -1.
            return VTFuzzyEqual(r.x0, -1.0f) && VTFuzzyEqual(r.y0, -1.0f) && VTFuzzyEqual(r.x1, 1.0f) &&
                   VTFuzzyEqual(r.y1, 1.0f);
        }
        const VTIntRect& r = plot->GetPixelPlacement();
        // Pixel placement must match the passed viewport size exactly: for an 800 by 600 view the
        // rectangle must be 0, 0, 800, 600.
        return r.x0 == 0 && r.y0 == 0 && r.x1 == width && r.y1 == height;
    }
    // No visible plot at all, or no plots, means the view is not covered.
    return false;
}

// Counts decimal digits by repeated division: 125 gives 12, then 1, so 3 digits. Zero and any
// negative value give 1.
int DecimalDigits(int n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

bool VTView::SetCurrentFrame(const VTFramePosition&) { return true; }

bool VTView::DrawFrameSets(VTDrawContext*, const VTFramePosition&, bool) { return true; }

// The view owns its draw context. Passing the current pointer returns early so it is not deleted.
// The old context gives up its render context before it is deleted, and a null dc leaves the view
// with no context.
void VTView::ReplaceDrawContext(VTDrawContext* dc) {
    if (dc == m_pDrawContext) return;
    if (m_pDrawContext) m_pDrawContext->ReleaseRenderContext();
    delete m_pDrawContext;
    m_pDrawContext = dc;
}

bool VTView::Draw(bool noSwap) {
    // A call made while this view is already drawing returns false at once instead of starting a
    // nested draw.
    if (m_iDrawNesting > 0) return false;
    NestingGuard nesting(m_iDrawNesting);

    // A viewport with zero width or height still counts as a draw and succeeds, but no GL call is
    // made.
    if (m_viewport[2] == 0 || m_viewport[3] == 0) {
        CountDraw();
        return true;
    }
    VTDrawContext* dc = m_pDrawContext;
    VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    // Without a render context there is nothing to draw into.
    if (!rc) return false;

    VTFrameSet* fs = GetCurrentFrameSet();
    // Info box texts are refreshed from the current frame index before the blocked check, so they
    // are updated even when drawing is then skipped.
    if (m_settings.GetInfoBox()->GetShow()) m_settings.GetInfoBox()->UpdateTexts(fs, m_currentPosition.iFrameIndex);
    if (fs) {
        // A blocked frame set is logged as debug info, and the draw returns true with no clear,
        // swap or draw count.
        if (fs->IsDrawingBlocked()) {
            VTViewManager* manager = GetOwner();
            VTDisplayManager* display = manager ? manager->GetDisplayManager() : nullptr;
            VTDArireAPIInstance* instance = display ? display->GetAPIInstance() : nullptr;
            VTInfoHandler::DebugInfo(instance ? instance->GetInfoHandler() : nullptr,
                                     VTString("Drawing of frame set was blocked"));
            return true;
        }
        // The frame set is told the position first, then the view gets a copy of it. Auto clipping
        // runs after that, so it works from the frame that is now current.
        fs->SetCurrentFrame(m_currentPosition);
        const VTFramePosition position = m_currentPosition;
        SetCurrentFrame(position);
        if (m_bAutoClip) UpdateAutoClip(fs);
    }

    // Read here and used after the scene is drawn: it picks the draw buffer after the stereo
    // passes and forces glFinish when there is no back buffer.
    const bool doubleBuffered = rc->IsDoubleBuffered();
    // A context that cannot be made current ends the draw with false before any GL state is
    // touched.
    if (!dc->MakeCurrent()) return false;
    if (GetOwner()) dc->SetNumberFormat(GetOwner()->GetNumberFormat());
    dc->SetDefaultState();

    VTBoundingBox box;
    // When the bounding box query succeeds, the model radius is the box diagonal, or FLT_MAX for
    // an invalid box. When it fails, the radius is left as it was.
    if (GetBoundingBox(&box, true, true, false))
        dc->SetModelRadius(box.IsValid() ? box.GetDiagonalLength() : FLT_MAX);

    // Taken before the projection is set and the state cache is invalidated, and passed on to the
    // flipbook update, so unknown GL state or a lighting change reaches the animation control.
    const bool invalidateAll = dc->IsStateUnknown() || (m_pLighting && m_pLighting->HasChanged());
    SetupProjection(dc, false);
    dc->InvalidateStateCache(false);

    if (fs) {
        // Display lists and the context object are brought up to date before the flipbook step, so
        // a frame recorded in this pass uses current data.
        fs->UpdateDisplayLists(dc, false);
        fs->UpdateContextObject(dc);
    }

    bool replayed = false;
    // When a stored frame was replayed, the image is already in place: the scene passes are
    // skipped, but the draw is still counted, finished and swapped.
    if (!UpdateFlipbookFrame(&replayed, invalidateAll)) return false;

    if (!replayed) {
        VTDropShadow* shadow = m_settings.GetDropShadow();
        // The shadow texture is rendered once, before any eye pass, so both stereo eyes use the
        // same texture.
        if (shadow && shadow->IsEnabled()) shadow->RenderShadowTexture(this);

        VTFlipbookAnimation* flipbook = dc->GetFlipbookAnimation();
        VTSideBySideStereo* sideBySide = dc->GetSideBySideStereo();
        const bool sbs = sideBySide && sideBySide->IsEnabled();
        const bool flipbookOn = flipbook && flipbook->IsEnabled();
        VTStereo* stereo = m_settings.GetStereo();
        // Stereo passes run for a stereo render context when flipbook animation is off, or
        // whenever side-by-side stereo is on. Eye shift is also forced on by side-by-side even
        // when the stereo setting itself is disabled.
        if (stereo && ((rc->IsStereo() && !flipbookOn) || sbs)) {
            const bool eyeShift = stereo->IsEnabled() || sbs;
            if (sbs) {
                // Each eye gets half the width at full height: a 1281 by 720 viewport gives 640 by
                // 720 per eye, and integer division drops the odd pixel.
                const int wantW = m_viewport[2] / 2, wantH = m_viewport[3];
                int w = 0, h = 0;
                sideBySide->GetSize(&w, &h);
                if (w != wantW || h != wantH) {
                    // A size of 0 by 0 means no eye buffers exist yet, so they are allocated. Any
                    // other size mismatch resizes them. A failure in either case ends the draw
                    // with false.
                    const bool ok = (w == 0 && h == 0) ? sideBySide->Allocate(rc, wantW, wantH)
                                                       : sideBySide->Resize(rc, wantW, wantH);
                    if (!ok) return false;
                }
            }
            // The loop draws the first eye first: side-by-side is told eye 0 with true, and the
            // stereo setup receives true for eye 1.
            for (int eye = 0; eye < 2; ++eye) {
                if (sbs) sideBySide->BeginEye(rc, eye == 0);
                stereo->BeginEye(eye == 1, this, dc, eyeShift);
                DrawScene(dc);
                stereo->EndEye(this, dc);
                if (sbs) sideBySide->EndEye(rc);
            }
            // After the eye passes, output goes back to the back buffer, or the front buffer
            // without double buffering, before side-by-side composes both eyes there.
            glFlush();
            glDrawBuffer(doubleBuffered ? GL_BACK : GL_FRONT);
            if (sbs) sideBySide->DrawBothEyes(rc);
        } else {
            DrawScene(dc);
        }
    }

    CountDraw();
    // Single-buffered contexts always finish so the picture is complete. Double-buffered ones
    // finish only when the render settings ask for it.
    if (!doubleBuffered || m_settings.GetRenderSettings()->GetFinishBeforeSwap()) glFinish();
    if (!noSwap) rc->SwapBuffers(false);

    VTFlipbookAnimation* flipbook = dc->GetFlipbookAnimation();
    // Recording is closed only after the swap and only for animations with more than one step. The
    // frame just drawn is then replayed at once for the current step, passing whether the
    // animation runs.
    if (flipbook && flipbook->IsRecording() && m_animationControl.GetNumAnimationSteps() > 1) {
        const int step = m_animationControl.GetCurrentAnimationStep();
        if (!flipbook->EndRecord(rc, false)) return false;
        if (!flipbook->Replay(rc, step, m_animationControl.IsAnimationRunning())) return false;
    }
    return true;
}

// Returns true without doing anything while navigating, without an enabled flipbook, when the
// animation is stopped or has at most one step, and on the very first draw of the view. It returns
// false only when a flipbook call fails.
bool VTView::UpdateFlipbookFrame(bool* replayed, bool invalidateAll) {
    if (replayed) *replayed = false;
    VTDrawContext* dc = m_pDrawContext;
    VTFlipbookAnimation* flipbook = dc ? dc->GetFlipbookAnimation() : nullptr;
    if ((m_pNavigationHandler && m_pNavigationHandler->IsNavigating()) || !flipbook || !flipbook->IsEnabled() ||
        !m_animationControl.IsAnimationRunning() || m_animationControl.GetNumAnimationSteps() <= 1 ||
        m_iDrawCount == 0)
        return true;
    if (!m_animationControl.UpdateFlipbookAnimation(invalidateAll, false)) return false;

    const int step = m_animationControl.GetCurrentAnimationStep();
    // The stamp is the larger of the view's change stamp and the frame set's modified stamp. With
    // a view stamp of 7 and a frame set stamp of 9, the step is looked up and recorded under 9.
    unsigned int stamp = m_uChangeStamp;
    if (VTFrameSet* fs = GetCurrentFrameSet())
        if (fs->GetModifiedStamp() > stamp) stamp = fs->GetModifiedStamp();

    VTRenderContext* rc = dc->GetRenderContext();
    // A frame stored for this step and stamp is replayed, and the caller is told to skip drawing.
    if (flipbook->IsFrameStored(step, stamp)) {
        if (!flipbook->Replay(rc, step, false)) return false;
        if (replayed) *replayed = true;
        return true;
    }
    // Otherwise recording starts for this step, and the caller draws the scene into it.
    if (!flipbook->BeginRecord(rc, step, stamp)) return false;
    dc->InvalidateTextureCache();
    return true;
}

bool VTView::DrawScene(VTDrawContext* dc) {
    VTFrameSet* fs = GetCurrentFrameSet();
    VTBackground* background = m_settings.GetBackground();
    // With no frame set and no plots, only the empty-view colour is cleared, and nothing else is
    // drawn.
    if (!fs && m_plots.GetNumItems() == 0) {
        dc->ClearBuffers(&background->GetEmptyViewColor().red);
        return true;
    }

    // A single-colour background is just the clear colour. Any other background clears without a
    // colour and then draws itself.
    if (background->IsSingleColor()) {
        dc->ClearBuffers(&background->GetCenterColor().red);
    } else {
        dc->ClearBuffers(nullptr);
        background->Draw(dc);
    }

    VTViewLogo* logo = m_settings.GetLogo();
    // A logo at position 4 is drawn right after the background, under the model. Logos at other
    // positions are drawn later, over the texts.
    if (logo->GetPosition() == 4) logo->Draw(dc, this);

    // Computed once per scene. A covered view skips the model, decorations, texts and logo, but
    // its plots are still drawn.
    const bool covered = IsCoveredByPlot(*this, m_viewport[2], m_viewport[3]);
    const VTColorUbyte& textColor = m_settings.GetDrawSettings()->GetTextColor();
    VTDropShadow* shadow = m_settings.GetDropShadow();
    const bool shadowShown = shadow && shadow->IsEnabled();

    if (fs && !covered) {
        // The light model and the first light pass come before the model view is set up. The
        // second pass follows the model view and any model scaling.
        if (m_pLighting) {
            m_pLighting->ApplyLightModel(dc);
            m_pLighting->ApplyLights(dc, 0);
        }
        glPushMatrix();
        SetupModelView(dc);
        const bool scaled = HasModelScaling();
        bool normalizeBefore = false;
        // Scaling changes normal lengths, so normalizing is forced on. The cached flag is saved
        // and restored once the model and decorations are drawn.
        if (scaled) {
            normalizeBefore = dc->GetCachedNormalize() != 0;
            dc->SetNormalize(true);
            VTMatrix4 m;
            GetModelScaleMatrix(m);
            glPushMatrix();
            glMultMatrixf(m.m);
            // The scale matrix is multiplied onto its own pushed GL matrix and also handed to the
            // draw context. Both are undone at the end of the model block.
            dc->SetScaleMatrix(&m);
        }
        if (m_pLighting) m_pLighting->ApplyLights(dc, 1);
        m_settings.GetFog()->Apply(dc, m_fFar, background);
        // The drop shadow is drawn before the model, inside the same transforms.
        if (shadowShown) shadow->DrawShadow(dc);

        fs->Draw(dc, this, m_currentPosition, false, false);
        const VTFramePosition position = m_currentPosition;
        // Further frame sets are drawn after the current frame set, at the same position.
        DrawFrameSets(dc, position, false);

        // Fog is switched off before the rotation marker, axes and navigation cube, so they are
        // drawn without it.
        dc->SetFog(false);
        // With clipping of the model on, clip plane 0 is updated with true before the rotation
        // marker and origin axis and with false after them.
        if (shadowShown && shadow->GetClipModel()) shadow->UpdateClipPlane(0, dc, true);
        if (m_settings.GetShowRotationPoint() && m_pNavigationHandler) {
            dc->SetLighting(true);
            dc->SetColorMaterial(true);
            const VTubyte white[3] = {255, 255, 255};
            dc->SetColor3ub(white);
            dc->DrawSphereMarker(m_pNavigationHandler->GetRotationPoint(), 0.01f, 12, true);
        }
        m_settings.GetAxisCross()->DrawOriginAxis(dc, this, textColor);
        if (shadowShown && shadow->GetClipModel()) shadow->UpdateClipPlane(0, dc, false);
        if (m_pNavigationCube && m_pNavigationCube->IsEnabled()) m_pNavigationCube->Draw(dc);
        // Undone in reverse order: pop the scale matrix, restore the saved normalize flag, resync
        // the context's model view matrix with GL, then clear its scale matrix.
        if (scaled) {
            glPopMatrix();
            dc->SetNormalize(normalizeBefore);
            dc->UpdateModelViewMatrix();
            dc->SetScaleMatrix(nullptr);
        }
        glPopMatrix();
        // The fixed axis is drawn after the model view is popped, so it does not follow the model
        // transform.
        m_settings.GetAxisCross()->DrawFixedAxis(dc, this, textColor);
    } else if (fs) {
        // A frame set hidden by a plot is told so, at the current position, instead of being
        // drawn.
        fs->OnViewCovered(m_currentPosition);
    }

    if (!covered) {
        if (m_pTextManager) m_pTextManager->Draw(dc);
        if (logo->GetPosition() != 4) logo->Draw(dc, this);
        DrawStateText(dc);
    }

    bool plotDrawn = false;
    for (int i = 0; i < m_plots.GetNumItems(); ++i) {
        VTPlot* plot = m_plots[i];
        if (!plot || !plot->IsVisible()) continue;
        plot->Draw(dc, this);
        plotDrawn = true;
    }
    // Plots change the projection, so the view projection is set up again after any of them is
    // drawn.
    if (plotDrawn) SetupProjection(dc, true);

    // The border comes last, over everything else.
    if (m_bBorderShown) DrawViewBorder(dc);
    return true;
}

void VTView::DrawStateText(VTDrawContext* dc) {
    VTInfoBox* infoBox = m_settings.GetInfoBox();
    const bool showInfoBox = infoBox->GetShow();
    const bool showStateInfo = m_settings.GetShowStateInfo();
    const bool showTitle = m_settings.GetShowTitle();
    // Returns before any 2D state change when none of the info box, state info or title is shown.
    if (!showInfoBox && !showStateInfo && !showTitle) return;
    if (showInfoBox) infoBox->Draw(dc);

    dc->Begin2D();
    dc->SetDepthTest(false);
    dc->SetDepthMask(false);
    dc->SetColor3ub(&m_settings.GetDrawSettings()->GetTextColor().red);
    dc->SetLighting(false);

    const bool title = showTitle && !m_title.IsBlank();
    const bool description = m_settings.GetShowDescription() && !m_description.IsBlank();
    if (title || description) {
        dc->SetCurrentFont(5);
        VTBitmapFont* font = dc->GetFont(5);
        // Title and description are placed down from 10 pixels below the top edge, and the
        // description moves one line of font 5 lower when a title is drawn.
        float y = static_cast<float>(m_viewport[3] - 10);
        if (title) {
            dc->DrawText2D(15.0f, y, m_title, 1, 1);
            y -= static_cast<float>(font->GetTextHeight(" "));
        }
        if (description) dc->DrawText2D(15.0f, y, m_description, 1, 1);
    }

    VTFrame* frame = GetCurrentFrame();
    const bool showFrameNumber = m_settings.GetShowFrameNumber();
    if (GetCurrentFrameSet() && frame && (showStateInfo || showFrameNumber)) {
        dc->SetCurrentFont(2);
        VTBitmapFont* font = dc->GetFont(2);
        // Line height is the height of "A" in font 2 plus 2 pixels of spacing.
        const int lineHeight = font->GetTextHeight("A") + 2;
        int x = 15;
        const VTAxisCross* axes = m_settings.GetAxisCross();
        // The text starts 15 pixels to the right of the fixed axis when that axis is shown. A
        // navigation cube anchored bottom left takes precedence and moves the text past the cube
        // instead.
        if (axes->GetShowFixedAxis()) {
            int sx = 0;
            axes->GetFixedAxisSize(&sx, nullptr);
            x = sx + 15;
        }
        if (m_pNavigationCube && m_pNavigationCube->IsEnabled() &&
            m_pNavigationCube->GetAnchor() == VTNavigationCube::ANCHOR_BOTTOM_LEFT) {
            int ox = 0, sx = 0;
            m_pNavigationCube->GetAnchorOffset(&ox, nullptr);
            m_pNavigationCube->GetViewportSize(&sx, nullptr);
            x = ox + sx + 15;
        }
        // The y values here count up from the bottom, starting 10 pixels above it.
        int y = 10;

        VTDataState* state = frame->GetState();
        VTDataStateInfo* info = state ? state->GetStateInfo() : nullptr;
        if (showStateInfo && info) {
            const int type = m_settings.GetStateInfoType();
            bool nameDrawn = false;
            // State info types 1, 3 and 4 draw the state name if it has one, and move the next
            // line up one line height.
            if ((type == 1 || type == 3 || type == 4) && !info->m_sName.IsBlank()) {
                dc->DrawText2D(static_cast<float>(x), 10.0f, info->m_sName, 1, 0);
                nameDrawn = true;
                y = lineHeight + 10;
            }
            // Types 2 and 4 draw the state type and reference value, and so does type 1 when no
            // name was drawn. Reference values above 2.99e38 and state type 3 give no value line.
            if ((type == 2 || type == 4 || (type == 1 && !nameDrawn)) && info->m_fRefValue <= 2.99e38f &&
                info->m_iStateType != 3) {
                const VTString text =
                    VTStringFormat("%s: %g  ", info->GetStateTypeText().GetStr(), static_cast<double>(info->m_fRefValue));
                dc->DrawText2D(static_cast<float>(x), static_cast<float>(y), text, 1, 0);
                y += lineHeight;
            }
        }

        const int steps = m_animationControl.GetNumAnimationSteps();
        const int step = m_animationControl.GetCurrentAnimationStep();
        // Width is kept for as many digits as the step count has. With 120 steps on step 4, three
        // digit widths are kept after "Frame: ", and "5" and "/120" are both drawn at that spot,
        // with different alignment arguments.
        if (showFrameNumber && steps > 1 && step >= 0) {
            const VTString label("Frame: ");
            dc->DrawText2D(static_cast<float>(x), static_cast<float>(y), label, 1, 0);
            const int x2 = x + font->GetTextWidth(label) + DecimalDigits(steps) * font->GetTextWidth("0");
            dc->DrawText2D(static_cast<float>(x2), static_cast<float>(y), VTStringFormat("%d", step + 1), 3, 3);
            dc->DrawText2D(static_cast<float>(x2), static_cast<float>(y), VTStringFormat("/%d", steps), 1, 0);
        }
    }

    // Depth test and depth writes are switched back on before leaving 2D mode.
    dc->SetDepthTest(true);
    dc->SetDepthMask(true);
    dc->End2D();
}

void VTView::DrawViewBorder(VTDrawContext* dc) {
    const int* viewport = dc->GetViewport();
    const float w = static_cast<float>(viewport[2]);
    const float hgt = static_cast<float>(viewport[3]);
    // Each line is inset by half the border width, rounded down by integer division, so a thick
    // line stays inside the viewport. For a width of 4, the bottom line sits at y 2 and covers 0
    // to 4.
    const float h = static_cast<float>(m_iBorderWidth / 2);
    dc->Begin2D();
    dc->SetLineWidth(m_iBorderWidth);
    dc->SetColor3ub(&m_borderColor.red);
    dc->SetDepthTest(false);
    glBegin(GL_LINES);
    glVertex2f(0.0f, h);
    glVertex2f(w, h);
    glVertex2f(w - h, 0.0f);
    glVertex2f(w - h, hgt);
    glVertex2f(0.0f, hgt - h);
    glVertex2f(w, hgt - h);
    glVertex2f(h, 0.0f);
    glVertex2f(h, hgt);
    glEnd();
    dc->SetDepthTest(true);
    dc->End2D();
}
