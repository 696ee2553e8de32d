// The view: projection and frustum, viewport, clip distances, reset and
// auto clip, zoom to a rectangle, the current frame position, pick rays and
// clip planes from a screen rectangle.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTODataSets.h"
#include "VTOFramebuffer.h"
#include "VTOLighting.h"
#include "VTOPartitionerPlanes.h"
#include "VTOPick.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOViewManager.h"
#include "ViewTestSupport.h"

using vorntest::MakeBox;
using vorntest::MakeFrameSet;
using vorntest::RecordingDelegate;

namespace {

// The half height of the default perspective frustum at the near plane: a 40 degree vertical field
// spreads 20 degrees on each side of the viewing axis, taken at the near distance of 0.01.
const float kT = 0.0036397f;  // tan(20 degrees) * 0.01

// Compares each edge with an absolute tolerance of 1e-7, which is about 3e-5 of kT, so only float
// rounding is allowed.
void ExpectFrustum(const VTFloatRect& f, float x0, float y0, float x1, float y1) {
    EXPECT_NEAR(f.x0, x0, 1e-7f);
    EXPECT_NEAR(f.y0, y0, 1e-7f);
    EXPECT_NEAR(f.x1, x1, 1e-7f);
    EXPECT_NEAR(f.y1, y1, 1e-7f);
}

// ViewTest adds nothing to vorntest::ViewFixture; m_view, DC(), Nav(), SetupCamera() and
// kWidth/kHeight used below come from that fixture.
class ViewTest : public vorntest::ViewFixture {};

// With a square aspect of 1 the vertical and horizontal fields are equal, so the frustum is the
// symmetric square of half size kT at near 0.01.
TEST_F(ViewTest, NewViewHasFortyDegreesAndDefaultClipDistances) {
    float nearDistance = 0.0f, farDistance = 0.0f;
    m_view.GetClipPlanes(&nearDistance, &farDistance);
    EXPECT_FLOAT_EQ(nearDistance, 0.01f);
    EXPECT_FLOAT_EQ(farDistance, 8.0f);
    float horizontal = 0.0f;
    // GetFieldOfView returns the vertical field and writes the horizontal one through the pointer.
    EXPECT_NEAR(m_view.GetFieldOfView(&horizontal), 40.0f, 1e-3f);
    EXPECT_NEAR(horizontal, 40.0f, 1e-3f);
    ExpectFrustum(m_view.GetFrustum(), -kT, -kT, kT, kT);
    EXPECT_TRUE(m_view.IsPerspectiveProjection());
    EXPECT_EQ(m_view.GetCurrentFramePosition(), VTFramePosition());
    // An unset frame position carries FLT_MAX as its particle time.
    EXPECT_FLOAT_EQ(m_view.GetCurrentFramePosition().fParticleTime, FLT_MAX);
    // The animation control points back at the view that owns it.
    EXPECT_EQ(m_view.GetAnimationControl()->GetView(), &m_view);
    EXPECT_FLOAT_EQ(m_view.GetAspectRatio(), 1.0f);
}

// Only the horizontal extent follows the aspect: 800 / 600 gives kT * 4 / 3 = 0.0048529, while y
// stays at kT.
TEST_F(ViewTest, ViewportKeepsTheVerticalFieldOfView) {
    m_view.SetViewport(0, 0, 800, 600);
    ExpectFrustum(m_view.GetFrustum(), -0.0048529f, -kT, 0.0048529f, kT);
    float horizontal = 0.0f;
    EXPECT_NEAR(m_view.GetFieldOfView(&horizontal), 40.0f, 1e-3f);
    // The horizontal field becomes 2 * atan(tan(20 degrees) * 4 / 3), about 51.8 degrees.
    EXPECT_GT(horizontal, 40.0f);

    // Once drawn, a repeat of the same viewport leaves the draw context alone.
    SetupCamera();
    // SetupCamera pushes viewport and projection to the draw context and clears both invalid
    // flags.
    EXPECT_FALSE(DC()->IsViewportInvalid());
    EXPECT_FALSE(DC()->IsProjectionInvalid());
    // A repeat of an unchanged viewport must not mark anything for reload.
    m_view.SetViewport(0, 0, 800, 600);
    EXPECT_FALSE(DC()->IsViewportInvalid());
    EXPECT_FALSE(DC()->IsProjectionInvalid());

    // A move without resizing: new viewport, same frustum and projection.
    m_view.SetViewport(10, 20, 800, 600);
    // Only the origin moved, so the viewport must be reloaded but the projection, which depends on
    // width and height alone, stays valid.
    EXPECT_TRUE(DC()->IsViewportInvalid());
    EXPECT_FALSE(DC()->IsProjectionInvalid());
    ExpectFrustum(m_view.GetFrustum(), -0.0048529f, -kT, 0.0048529f, kT);
    SetupCamera();
    // The new origin (10, 20) reaches the draw context only when SetupCamera runs again.
    EXPECT_EQ(DC()->GetViewport()[0], 10);
    EXPECT_EQ(DC()->GetViewport()[1], 20);

    // A viewport without height keeps the frustum.
    m_view.SetViewport(0, 0, 800, 0);
    // A height of 0 would make width / height undefined, so the 4:3 frustum from before is kept.
    ExpectFrustum(m_view.GetFrustum(), -0.0048529f, -kT, 0.0048529f, kT);
}

TEST_F(ViewTest, LightConfigurationIsCountedAndAppliedToTheLighting) {
    // The view owns a light configuration from the start; one reference is held on it.
    VTLightConfigBase* headlight = m_view.GetLightConfig();
    ASSERT_NE(headlight, nullptr);
    ASSERT_NE(m_view.GetLighting(), nullptr);
    EXPECT_EQ(VTRefCountClass::GetRefCount(headlight), 1);
    // The configuration is attached to the view's own lighting object, and the view's two-sided
    // flag mirrors that lighting.
    EXPECT_EQ(headlight->GetLighting(), m_view.GetLighting());
    EXPECT_EQ(m_view.IsTwoSidedLighting(), m_view.GetLighting()->IsTwoSided());

    VTLightConfigBase* other = VTLightConfigBase::Create(2);
    ASSERT_NE(other, nullptr);
    // Setting a new configuration leaves the view holding one reference and wires it to the same
    // lighting.
    m_view.SetLightConfig(other);
    EXPECT_EQ(m_view.GetLightConfig(), other);
    EXPECT_EQ(VTRefCountClass::GetRefCount(other), 1);
    EXPECT_EQ(other->GetLighting(), m_view.GetLighting());
    // Setting the same configuration again must not add a second reference: the count stays 1.
    m_view.SetLightConfig(other);
    EXPECT_EQ(VTRefCountClass::GetRefCount(other), 1);
}

TEST_F(ViewTest, OnlyAResizeResetsTheFlipbook) {
    VTRenderContext* rc = &m_gl.Context();
    // Flipbook frames need framebuffer objects; without them the test is skipped, not failed.
    if (!VTFlipbookAnimation::IsSupported(rc)) GTEST_SKIP() << "no framebuffer objects";
    m_view.SetViewport(0, 0, 800, 600);
    VTFlipbookAnimation* flipbook = DC()->GetFlipbookAnimation();
    ASSERT_TRUE(flipbook->Enable(rc, true));
    ASSERT_TRUE(flipbook->Allocate(rc, 1, 800, 600));
    // A stored frame is tagged with the view's change stamp; IsFrameStored checks frame index and
    // stamp together.
    const unsigned int stamp = m_view.GetChangeStamp();
    ASSERT_TRUE(flipbook->BeginRecord(rc, 0, stamp));
    ASSERT_TRUE(flipbook->EndRecord(rc, false));
    ASSERT_TRUE(flipbook->IsFrameStored(0, stamp));

    // Neither a repeat of the viewport nor a move of its origin to (10, 20) touches the stored
    // frame, because the size stays 800 x 600.
    m_view.SetViewport(0, 0, 800, 600);
    m_view.SetViewport(10, 20, 800, 600);
    EXPECT_TRUE(flipbook->IsFrameStored(0, stamp));
    EXPECT_EQ(flipbook->GetWidth(), 800);
    // A change of size reallocates the flipbook at 400 x 300 and drops the frame recorded at the
    // old size.
    m_view.SetViewport(10, 20, 400, 300);
    EXPECT_EQ(flipbook->GetWidth(), 400);
    EXPECT_EQ(flipbook->GetHeight(), 300);
    EXPECT_FALSE(flipbook->IsFrameStored(0, stamp));
}

TEST_F(ViewTest, SetClipPlanesCases) {
    struct Case {
        float nearIn, farIn;
        bool result;
        float nearOut, farOut, frustumScale;
    } cases[] = {
        {FLT_MAX, 100.0f, true, 0.01f, 100.0f, 1.0f},  // keeps near
        {5.0f, FLT_MAX, true, 5.0f, 8.0f, 500.0f},     // keeps far
        {5.0f, 5.0f, false, 0.01f, 8.0f, 1.0f},
        {0.0f, 1.0f, false, 0.01f, 8.0f, 1.0f},
        {-1.0f, 1.0f, false, 0.01f, 8.0f, 1.0f},
        {2.0f, 1.0f, false, 0.01f, 8.0f, 1.0f},
        {0.02f, 8.0f, true, 0.02f, 8.0f, 2.0f},  // doubles the perspective frustum
    };
    for (const Case& c : cases) {
        // A fresh view per case, so no case starts from the distances an earlier one set.
        VTView view(2);
        EXPECT_EQ(view.SetClipPlanes(c.nearIn, c.farIn), c.result) << c.nearIn << " " << c.farIn;
        float n = 0.0f, f = 0.0f;
        view.GetClipPlanes(&n, &f);
        EXPECT_FLOAT_EQ(n, c.nearOut);
        EXPECT_FLOAT_EQ(f, c.farOut);
        // Tolerance scales with the expected size so the 500-fold case is not held to 1e-6
        // absolute.
        EXPECT_NEAR(view.GetFrustum().y1, kT * c.frustumScale, 1e-6f * c.frustumScale);
        EXPECT_NEAR(view.GetFrustum().x0, -kT * c.frustumScale, 1e-6f * c.frustumScale);
    }
    // Parallel projection keeps the frustum.
    VTView parallel(3);
    // In parallel projection the frustum does not depend on the near distance, so changing it
    // leaves the rectangle exactly as it was.
    parallel.SetPerspectiveProjection(false, false);
    const VTFloatRect before = parallel.GetFrustum();
    EXPECT_TRUE(parallel.SetClipPlanes(0.02f, 8.0f));
    EXPECT_EQ(parallel.GetFrustum(), before);
}

TEST_F(ViewTest, ChangedClipDistancesReloadTheProjection) {
    m_view.SetViewport(0, 0, kWidth, kHeight);
    SetupCamera();
    ASSERT_FALSE(DC()->IsProjectionInvalid());
    // FLT_MAX for both keeps both distances; SetClipPlanes still returns true, and nothing
    // changed, so the projection stays valid.
    EXPECT_TRUE(m_view.SetClipPlanes(FLT_MAX, FLT_MAX));
    EXPECT_FALSE(DC()->IsProjectionInvalid());
    // Real new distances mark the projection for reload; SetupProjection then hands near 0.5 and
    // far 50 to the draw context.
    EXPECT_TRUE(m_view.SetClipPlanes(0.5f, 50.0f));
    EXPECT_TRUE(DC()->IsProjectionInvalid());
    m_view.SetupProjection(DC(), false);
    EXPECT_FLOAT_EQ(DC()->GetNear(), 0.5f);
    EXPECT_FLOAT_EQ(DC()->GetFar(), 50.0f);
    // The zoom factor divides the frustum.
    Nav()->SetZoomFactor(2.0f);
    m_view.SetupProjection(DC(), false);
    EXPECT_NEAR(DC()->GetFrustumRect().y1, m_view.GetFrustum().y1 / 2.0f, 1e-7f);
}

TEST_F(ViewTest, ResetViewFitsCameraAndClipDistancesToTheModel) {
    RecordingDelegate delegate;
    m_view.SetInvalidateDelegate(&delegate);
    // The 800 x 600 viewport makes the frustum 4:3 so the reset must keep the aspect.
    m_view.SetViewport(0, 0, 800, 600);
    // Box (0,0,0)-(2,4,4): centre (1,2,2), diagonal 6.
    m_view.AddFrameSet(MakeFrameSet(MakeBox(0, 0, 0, 2, 4, 4), 1));
    // A zoom of 3 set before the reset checks that ResetView puts it back to 1.
    Nav()->SetZoomFactor(3.0f);
    m_view.ResetView(true);

    VTVector eye, reference, up;
    ASSERT_TRUE(Nav()->GetViewpoint(&eye, &reference, &up));
    EXPECT_NEAR(eye.x, 1.0f, 1e-5f);
    EXPECT_NEAR(eye.y, 2.0f, 1e-5f);
    // The eye sits on the +z axis through the centre at z = 2 + 12, that is twice the diagonal of
    // 6 in front of the box centre.
    EXPECT_NEAR(eye.z, 14.0f, 1e-5f);
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 1.0f);
    // The rotation point becomes the box centre (1, 2, 2).
    EXPECT_EQ(Nav()->GetRotationPoint(), VTVector(1.0f, 2.0f, 2.0f));
    float n = 0.0f, f = 0.0f;
    m_view.GetClipPlanes(&n, &f);
    // Clip distances scale with the diagonal: near 0.01 * 6 = 0.06, far 8 * 6 = 48.
    EXPECT_FLOAT_EQ(n, 0.06f);
    EXPECT_FLOAT_EQ(f, 48.0f);
    // t is the new half height at the near distance 0.06; the half width is t * 800 / 600.
    const float t = std::tan(20.0f * 3.1415927f / 180.0f) * 0.06f;
    ExpectFrustum(m_view.GetFrustum(), -t * 800.0f / 600.0f, -t, t * 800.0f / 600.0f, t);
    // The draw context's model radius receives the diagonal, 6.
    EXPECT_FLOAT_EQ(DC()->GetModelRadius(), 6.0f);
    // ResetView(true) asks the delegate for one deferred repaint and no immediate one.
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.immediateCalls, 0);

    // Parallel projection: the frustum's half height is the diagonal / 1.83.
    m_view.SetPerspectiveProjection(false, false);
    // 6 / 1.83 is about 3.279; the switch to parallel projection itself asks for no further
    // repaint, so calls stays at 1.
    EXPECT_NEAR(m_view.GetFrustum().y1, 6.0f / 1.83f, 1e-5f);
    EXPECT_EQ(delegate.calls, 1);
}

// A view-settings group that turns perspective off switches to parallel
// projection and fits the view to the model, without a redraw.
TEST_F(ViewTest, ASettingsGroupWithoutPerspectiveFitsAParallelView) {
    // Same box and viewport as the ResetView test, so the fitted parallel frustum matches: half
    // height 6 / 1.83, half width that times 4 / 3, about 4.372.
    RecordingDelegate delegate;
    m_view.SetInvalidateDelegate(&delegate);
    m_view.SetViewport(0, 0, 800, 600);
    m_view.AddFrameSet(MakeFrameSet(MakeBox(0, 0, 0, 2, 4, 4), 1));
    Nav()->SetZoomFactor(3.0f);
    VTPropertyGroupAPI group;
    // Only the perspective flag is set in the group; the fit and the zoom reset to 1 follow from
    // turning perspective off.
    group.SetClassType(VT_CT_VIEW_SETTINGS);
    group.SetBool(VT_PB_VS_PERSPECTIVE_PROJECTION, false);
    ASSERT_TRUE(m_view.ApplyViewSettings(group));
    EXPECT_FALSE(m_view.IsPerspectiveProjection());
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 1.0f);
    EXPECT_NEAR(m_view.GetFrustum().y1, 6.0f / 1.83f, 1e-5f);
    EXPECT_NEAR(m_view.GetFrustum().x1, 6.0f / 1.83f * 800.0f / 600.0f, 1e-5f);
    // Unlike ResetView(true), applying settings requests neither a deferred nor an immediate
    // repaint.
    EXPECT_EQ(delegate.immediateCalls, 0);
    EXPECT_EQ(delegate.calls, 0);
}

TEST_F(ViewTest, ResetViewWithoutFrameSetsKeepsTheCameraButRepaints) {
    RecordingDelegate delegate;
    m_view.SetInvalidateDelegate(&delegate);
    // A translation of (1, 2, -3) and a zoom of 2.5 make it visible whether the reset touched the
    // camera.
    VTMatrix4 m;
    m.Translate(1.0f, 2.0f, -3.0f);
    Nav()->SetNavigationMatrix(m);
    Nav()->SetZoomFactor(2.5f);
    m_view.ResetView(true);
    // Without frame sets there is no box to fit, so matrix and zoom are left exactly as set.
    EXPECT_EQ(Nav()->GetNavigationMatrix(), m);
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 2.5f);
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.immediateCalls, 0);
    // ResetView(false) asks for no repaint; Redraw(true) is what produces the immediate request.
    m_view.ResetView(false);
    EXPECT_EQ(delegate.calls, 1);
    m_view.Redraw(true);
    EXPECT_EQ(delegate.immediateCalls, 1);

    // Without a render context nothing is requested.
    VTView detached(5);
    detached.SetInvalidateDelegate(&delegate);
    detached.ResetView(true);
    detached.Redraw(true);
    // The count of 2 comes entirely from the fixture view's requests above; the detached view
    // added none.
    EXPECT_EQ(delegate.calls, 2);
}

// Each case is a box with a diagonal of 3 when behind the eye; depths in front are the negated z
// values.
TEST_F(ViewTest, UpdateAutoClip) {
    // The default camera sits at the origin and looks down -z.
    struct Case {
        VTBoundingBox box;
        float nearOut, farOut;
    } cases[] = {
        // Entirely behind the eye: 0.01 and 8 times the diagonal (3).
        {MakeBox(0, 0, 1, 1, 2, 3), 0.03f, 24.0f},
        // In front: the depth range widened by 1 % on each side.
        {MakeBox(-1, -1, -10, 1, 1, -2), 2.0f - 0.08f, 10.0f + 0.08f},
        // Around the eye: near is far / 10000.
        {MakeBox(-1, -1, -10, 1, 1, 1), 10.11f / 10000.0f, 10.11f},
        // Deep: near never below far / 10000.
        {MakeBox(-1, -1, -100000, 1, 1, -1), 101000.0f / 10000.0f, 101000.0f},
    };
    for (const Case& c : cases) {
        // A fresh view per case, so the default camera at the origin looking down -z holds each
        // time.
        VTView view(7);
        VTFrameSet* fs = MakeFrameSet(c.box, 1);
        view.AddFrameSet(fs);
        EXPECT_TRUE(view.UpdateAutoClip(fs));
        float n = 0.0f, f = 0.0f;
        view.GetClipPlanes(&n, &f);
        EXPECT_NEAR(n, c.nearOut, c.nearOut * 1e-4f);
        EXPECT_NEAR(f, c.farOut, c.farOut * 1e-4f);
        // The ratio far / near never exceeds 10000; the 0.9999 factor only absorbs float rounding.
        EXPECT_GE(n, f / 10000.0f * 0.9999f);
    }
}

TEST_F(ViewTest, ZoomToRectangle) {
    m_view.SetViewport(0, 0, 800, 600);
    const VTMatrix4 identity;

    // Zero width, and a view without size, change nothing.
    EXPECT_FALSE(m_view.ZoomToRectangle(300, 100, 300, 400));
    VTView empty(9);
    EXPECT_FALSE(empty.ZoomToRectangle(0, 0, 10, 10));
    // A viewport without height is refused as well.
    m_view.SetViewport(0, 0, 800, 0);
    EXPECT_FALSE(m_view.ZoomToRectangle(0, 0, 10, 10));
    m_view.SetViewport(0, 0, 800, 600);
    // None of the refused calls changed the camera.
    EXPECT_EQ(Nav()->GetNavigationMatrix(), identity);
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 1.0f);

    // Centred, half the width and height (corners in any order): double zoom, no turn.
    EXPECT_TRUE(m_view.ZoomToRectangle(600, 450, 200, 150));
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 2.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(Nav()->GetNavigationMatrix().m[i], identity.m[i], 1e-6f);
}

TEST_F(ViewTest, ZoomToAnOffCentreRectangleBringsItsCentreToTheMiddle) {
    // The same rectangle is checked in both projections, each on a new view.
    for (bool perspective : {true, false}) {
        SCOPED_TRACE(perspective ? "perspective" : "parallel");
        VTView view(11);
        view.SetRenderContext(&m_gl.Context());
        view.SetPerspectiveProjection(perspective, false);
        view.SetViewport(0, 0, 800, 600);
        VTDrawContext* dc = view.GetDrawContext();
        // A pick ray needs a drawn projection and model view; without them ComputePickRay fails,
        // as the PickRay test shows.
        view.SetupProjection(dc, true);
        view.SetupModelView(dc);
        // A model point under the rectangle's centre (600, 150), 5 units deep.
        VTPickRay ray;
        const int centre[2] = {600, 150};
        ASSERT_TRUE(view.ComputePickRay(centre, ray));
        VTVector p = ray.origin + ray.direction * 5.0f;

        // The rectangle is 200 x 150 around (600, 150); 800 / 200 gives zoom 4.
        ASSERT_TRUE(view.ZoomToRectangle(500, 75, 700, 225));
        EXPECT_FLOAT_EQ(view.GetNavigationHandler()->GetZoomFactor(), 4.0f);
        // The matrices are set up again so ProjectToWindow uses the zoomed camera.
        view.SetupProjection(dc, true);
        view.SetupModelView(dc);
        int w[2] = {0, 0};
        ASSERT_TRUE(dc->ProjectToWindow(p, w));
        // Before it was 200 pixels right of and 150 above the middle.
        // Within a few pixels: the pixel's centre lies half a pixel off the
        // rectangle's, four times enlarged, and the two turns are computed
        // each on its own.
        EXPECT_NEAR(w[0], 400, perspective ? 6 : 3);
        EXPECT_NEAR(w[1], 300, perspective ? 20 : 3);
        // The view lets go of the fixture's render context before it is destroyed at the end of
        // the pass.
        view.DetachRenderContext();
    }
}

TEST_F(ViewTest, CurrentFramePositionFollowsTheFrameSets) {
    // With no frame sets only the empty position (-1, -1) is valid.
    EXPECT_TRUE(m_view.IsValidFramePosition(-1, -1));
    EXPECT_FALSE(m_view.IsValidFramePosition(0, -1));

    VTFrameSet* three = MakeFrameSet(MakeBox(0, 0, 0, 1, 1, 1), 3);
    three->SetID(42);
    VTFrameSet* none = MakeFrameSet(MakeBox(0, 0, 0, 1, 1, 1), 0);
    // AddFrameSet returns the new index; the first set added moves the position from empty to (0,
    // 0).
    EXPECT_EQ(m_view.AddFrameSet(three), 0);
    EXPECT_EQ(VTRefCountClass::GetRefCount(three), 1);
    EXPECT_EQ(m_view.GetCurrentFramePosition(), VTFramePosition(0, 0));
    EXPECT_EQ(m_view.AddFrameSet(none), 1);
    // FindFrameSet looks up by ID and returns the index, or -1 when no set has that ID.
    EXPECT_EQ(m_view.FindFrameSet(42), 0);
    EXPECT_EQ(m_view.FindFrameSet(7), -1);
    EXPECT_EQ(m_view.GetNumFrames(0), 3);
    EXPECT_EQ(m_view.GetNumFrames(1), 0);
    EXPECT_EQ(m_view.GetCurrentFrameSet(), three);
    EXPECT_EQ(m_view.GetCurrentFrame(), three->GetFrame(0));

    struct {
        int frameSet, frame;
        bool valid;
    } validity[] = {{-1, -1, true}, {-1, 0, false}, {0, -1, true}, {1, -1, true}, {0, 2, true},
                    {0, 3, false},  {1, 0, false},  {2, -1, false}, {-2, -1, false}, {0, -2, false}};
    for (const auto& v : validity)
        EXPECT_EQ(m_view.IsValidFramePosition(v.frameSet, v.frame), v.valid) << v.frameSet << "," << v.frame;

    struct {
        VTFramePosition in, out;
    } clamps[] = {{VTFramePosition(-1, -1), VTFramePosition(0, 0)},
                  {VTFramePosition(1, 5), VTFramePosition(1, -1)},
                  {VTFramePosition(0, 7), VTFramePosition(0, 2)},
                  {VTFramePosition(9, -4), VTFramePosition(1, -1)}};
    for (const auto& c : clamps) {
        VTFramePosition in = c.in;
        in.fParticleTime = 0.5f;
        EXPECT_TRUE(m_view.SetCurrentFramePosition(in));
        m_view.UpdateCurrentFrameSet();
        VTFramePosition expected = c.out;
        expected.fParticleTime = 0.5f;
        EXPECT_EQ(m_view.GetCurrentFramePosition(), expected);
    }
    m_view.SetCurrentFramePosition(VTFramePosition(1, -1));
    // Position (1, -1) names a set but no frame, so there is no current frame.
    EXPECT_EQ(m_view.GetCurrentFrame(), nullptr);

    // The animation control's position sets the same store.
    VTFramePosition animation(0, 1);
    animation.fParticleTime = 2.0f;
    EXPECT_TRUE(m_view.SetAnimationPosition(animation));
    EXPECT_EQ(m_view.GetCurrentFrame(), three->GetFrame(1));
    EXPECT_FLOAT_EQ(m_view.GetCurrentFramePosition().fParticleTime, 2.0f);

    EXPECT_FALSE(m_view.RemoveFrameSets(5));
    EXPECT_TRUE(m_view.RemoveFrameSets(2));
    EXPECT_TRUE(m_view.RemoveFrameSets(0));
    // With both sets gone the position is back to the default, FLT_MAX particle time included, and
    // there is no current set.
    EXPECT_EQ(m_view.GetNumFrameSets(), 0);
    EXPECT_EQ(m_view.GetCurrentFramePosition(), VTFramePosition());
    EXPECT_FLOAT_EQ(m_view.GetCurrentFramePosition().fParticleTime, FLT_MAX);
    EXPECT_EQ(m_view.GetCurrentFrameSet(), nullptr);
}

TEST_F(ViewTest, BoundingBoxOfTheFrameSetsWithModelScaling) {
    VTBoundingBox box;
    // Without frame sets there is no box and GetBoundingBox returns false.
    EXPECT_FALSE(m_view.GetBoundingBox(&box, true, true, false));
    m_view.AddFrameSet(MakeFrameSet(MakeBox(0, 0, 0, 2, 2, 2), 1));
    m_view.AddFrameSet(MakeFrameSet(MakeBox(-2, 0, 0, 0, 4, 2), 1));
    ASSERT_TRUE(m_view.GetBoundingBox(&box, true, true, false));
    EXPECT_EQ(box.min, VTVector(-2, 0, 0));
    // The union of (0,0,0)-(2,2,2) and (-2,0,0)-(0,4,2).
    EXPECT_EQ(box.max, VTVector(2, 4, 2));

    const unsigned int stamp = m_view.GetChangeStamp();
    // Scaling changes the change stamp, so anything keyed on it sees the model as changed.
    m_view.SetModelScaleFactors(VTVector(2.0f, 1.0f, 1.0f));
    EXPECT_NE(m_view.GetChangeStamp(), stamp);
    EXPECT_TRUE(m_view.HasModelScaling());
    ASSERT_TRUE(m_view.GetBoundingBox(&box, true, true, false));
    // Scaled about the centre (0, 2, 1).
    EXPECT_NEAR(box.min.x, -4.0f, 1e-5f);
    EXPECT_NEAR(box.max.x, 4.0f, 1e-5f);
    EXPECT_NEAR(box.max.y, 4.0f, 1e-5f);
    // A factor differing from 1 by 1e-6 counts as no scaling.
    m_view.SetModelScaleFactors(VTVector(1.000001f, 1.0f, 1.0f));
    EXPECT_FALSE(m_view.HasModelScaling());
}

TEST_F(ViewTest, PickRay) {
    m_view.SetViewport(0, 0, 800, 600);
    VTPickRay ray;
    const int centre[2] = {400, 300};
    // Not drawn since the viewport changed.
    EXPECT_FALSE(m_view.ComputePickRay(centre, ray));
    EXPECT_FLOAT_EQ(ray.tolerance, 0.005f);
    EXPECT_EQ(ray.kind, 2);
    EXPECT_EQ(ray.view, nullptr);

    // The zoom halves the pick tolerance: 0.005 / 2 = 0.0025.
    Nav()->SetZoomFactor(2.0f);
    SetupCamera();
    ASSERT_TRUE(m_view.ComputePickRay(centre, ray));
    EXPECT_NEAR(ray.direction.z, -1.0f, 1e-4f);
    EXPECT_NEAR(ray.direction.GetLength(), 1.0f, 1e-5f);
    // The centre ray starts on the near plane at z = -0.01 and points down -z.
    EXPECT_NEAR(ray.origin.z, -0.01f, 1e-5f);
    EXPECT_FLOAT_EQ(ray.tolerance, 0.0025f);
    EXPECT_EQ(ray.view, &m_view);
    EXPECT_EQ(ray.windowPosition[0], 400);
    EXPECT_EQ(ray.windowPosition[1], 300);

    // Left edge in, one pixel right of the viewport out; y downwards.
    const int left[2] = {0, 0};
    const int right[2] = {800, 0};
    const int below[2] = {0, 600};
    // Pixel x runs from 0 to 799 and y from 0 to 599, so x = 800 and y = 600 lie outside; y grows
    // downwards, so row 0 is the top.
    EXPECT_TRUE(m_view.ComputePickRay(left, ray));
    EXPECT_LT(ray.direction.x, 0.0f);
    EXPECT_GT(ray.direction.y, 0.0f);  // the top row looks up
    EXPECT_FALSE(m_view.ComputePickRay(right, ray));
    EXPECT_FALSE(m_view.ComputePickRay(below, ray));
}

TEST_F(ViewTest, FailedPickRayLeavesTheResetRecord) {
    m_view.SetViewport(0, 0, 800, 600);
    Nav()->SetZoomFactor(2.0f);
    SetupCamera();
    VTPickRay ray;
    // The record's own reset names no pixel; only a ray the view failed to
    // make stands at (0, 0).
    EXPECT_EQ(ray.windowPosition[0], 2147483647);
    EXPECT_EQ(ray.windowPosition[1], 2147483647);
    ray.windowPosition[0] = ray.windowPosition[1] = 5;
    ray.Reset();
    EXPECT_EQ(ray.windowPosition[0], 2147483647);
    EXPECT_EQ(ray.windowPosition[1], 2147483647);
    const int centre[2] = {400, 300};
    const int outside[2] = {800, 0};
    // A first ray that succeeds fills every field, so the checks below show what the miss
    // overwrote.
    ASSERT_TRUE(m_view.ComputePickRay(centre, ray));
    // A miss leaves nothing of the earlier ray behind.
    EXPECT_FALSE(m_view.ComputePickRay(outside, ray));
    // The failed call leaves origin and direction zero, tolerance 0.005, no view, window position
    // (0, 0) and kind 2.
    EXPECT_EQ(ray.origin, VTVector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ray.direction, VTVector(0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ray.tolerance, 0.005f);
    EXPECT_EQ(ray.view, nullptr);
    EXPECT_EQ(ray.windowPosition[0], 0);
    EXPECT_EQ(ray.windowPosition[1], 0);
    EXPECT_EQ(ray.kind, 2);
}

TEST_F(ViewTest, ScreenClipPlanes) {
    m_view.SetViewport(0, 0, 800, 600);
    SetupCamera();
    // A point 5 units down the viewing axis lies inside every centred rectangle below.
    const VTVector inside(0.0f, 0.0f, -5.0f);  // on the viewing axis

    struct Case {
        int kind;
        int p[2], q[2];
        int planes;
    } cases[] = {
        {4, {300, 200}, {500, 400}, 4}, {4, {500, 400}, {300, 200}, 4}, {5, {300, 300}, {500, 300}, 3},
        {0, {400, 100}, {400, 500}, 1}, {1, {400, 100}, {400, 500}, 1}, {2, {100, 300}, {700, 300}, 1},
        {3, {100, 300}, {700, 300}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        VTPartitionerPlanes planes;
        // Copies, because ComputeScreenClipPlanes rewrites the y coordinates in place.
        int p[2] = {c.p[0], c.p[1]};
        int q[2] = {c.q[0], c.q[1]};
        ASSERT_TRUE(m_view.ComputeScreenClipPlanes(p, q, c.kind, planes, false));
        EXPECT_EQ(planes.GetNumPlanes(), c.planes);
        // y is flipped to bottom-up rows: 200 becomes 600 - 200 - 1 = 399.
        EXPECT_EQ(p[1], 600 - c.p[1] - 1);
        EXPECT_EQ(q[1], 600 - c.q[1] - 1);
        if (c.kind == 4) {
            for (int i = 0; i < planes.GetNumPlanes(); ++i) {
                // Each rectangle plane keeps its positive side only when the last argument is
                // false.
                EXPECT_TRUE(planes.GetPlane(i)->AcceptsPoint(inside)) << i;
                EXPECT_EQ(planes.GetPlane(i)->GetSideFlags(), VT_PARTITION_SIDE_POSITIVE);
            }
            // A point far to the right is cut away by one of them.
            bool rejected = false;
            for (int i = 0; i < planes.GetNumPlanes(); ++i)
                rejected |= !planes.GetPlane(i)->AcceptsPoint(VTVector(50.0f, 0.0f, -5.0f));
            EXPECT_TRUE(rejected);
        }
    }

    // The kind decides the side kept, not the direction of the line: the
    // line drawn the other way keeps the same side, kind 1 the other one.
    VTPartitionerPlanes a, b, c;
    // The line from (400, 500) to (420, 100) crosses the viewing axis; a and b draw it in opposite
    // directions, c uses kind 1.
    int p1[2] = {400, 500}, q1[2] = {420, 100};
    int p2[2] = {420, 100}, q2[2] = {400, 500};
    int p3[2] = {400, 500}, q3[2] = {420, 100};
    ASSERT_TRUE(m_view.ComputeScreenClipPlanes(p1, q1, 0, a, true));
    ASSERT_TRUE(m_view.ComputeScreenClipPlanes(p2, q2, 0, b, true));
    ASSERT_TRUE(m_view.ComputeScreenClipPlanes(p3, q3, 1, c, true));
    // With the last argument true the kept side also includes points on the plane.
    EXPECT_EQ(a.GetPlane(0)->GetSideFlags(), VT_PARTITION_SIDE_POSITIVE | VT_PARTITION_SIDE_ON);
    const VTVector leftPoint(-1.0f, 0.0f, -5.0f);
    const VTVector rightPoint(1.0f, 0.0f, -5.0f);
    EXPECT_TRUE(a.GetPlane(0)->AcceptsPoint(leftPoint));
    EXPECT_FALSE(a.GetPlane(0)->AcceptsPoint(rightPoint));
    EXPECT_TRUE(b.GetPlane(0)->AcceptsPoint(leftPoint));
    EXPECT_FALSE(c.GetPlane(0)->AcceptsPoint(leftPoint));
    EXPECT_TRUE(c.GetPlane(0)->AcceptsPoint(rightPoint));

    // A point outside the viewport appends nothing.
    VTPartitionerPlanes none;
    // x = 900 lies right of the 800-pixel viewport, so the call fails without appending a plane.
    int outP[2] = {900, 10}, outQ[2] = {100, 10};
    EXPECT_FALSE(m_view.ComputeScreenClipPlanes(outP, outQ, 4, none, false));
    EXPECT_EQ(none.GetNumPlanes(), 0);
}

TEST_F(ViewTest, PlotsTakeTheViewportAndAreCounted) {
    VTPlot* plot = new VTPlot();
    plot->SetID(3);
    m_view.SetViewport(1, 2, 300, 200);
    EXPECT_EQ(m_view.AddPlot(plot), 0);
    EXPECT_EQ(VTRefCountClass::GetRefCount(plot), 1);
    // The plot's view rectangle holds the right edge x + width: 1 + 300 = 301, and follows a later
    // viewport to 641.
    EXPECT_EQ(plot->GetViewRect()[2], 301);
    m_view.SetViewport(1, 2, 640, 480);
    EXPECT_EQ(plot->GetViewRect()[2], 641);
    // FindPlot looks up by ID and returns the index, or -1.
    EXPECT_EQ(m_view.FindPlot(3), 0);
    EXPECT_EQ(m_view.FindPlot(4), -1);
}

}  // namespace

namespace {

// A view that counts the manager's calls to clamp its position.
class CountingView : public VTView {
public:
    explicit CountingView(int id) : VTView(id) {}
    // Counts each call, then runs the base version so the clamping still happens.
    void UpdateCurrentFrameSet() override {
        ++updates;
        VTView::UpdateCurrentFrameSet();
    }
    int updates = 0;
};

}  // namespace

TEST(ViewManagerTest, ARegeneratedFrameSetClampsTheViewsThatShowIt) {
    VTFrameSet* shown = MakeFrameSet(MakeBox(0, 0, 0, 1, 1, 1), 3);
    CountingView showing(1);
    CountingView other(2);
    showing.AddFrameSet(shown);
    ASSERT_TRUE(showing.SetCurrentFramePosition(VTFramePosition(0, 2)));
    // The manager holds two views; only showing has the frame set.
    VTViewManager manager(nullptr);
    ASSERT_EQ(manager.AddView(&showing), 0);
    ASSERT_EQ(manager.AddView(&other), 1);

    // After Clear the position (0, 2) points past the end of a set with no frames.
    shown->Clear();  // the regenerated frame set has no frames left
    const int showingBefore = showing.updates, otherBefore = other.updates;
    // Only views that show the given frame set are updated, and the clamp turns (0, 2) into (0,
    // -1).
    manager.UpdateCurrentFrameSets(shown);
    EXPECT_EQ(showing.updates, showingBefore + 1);
    EXPECT_EQ(other.updates, otherBefore);
    EXPECT_EQ(showing.GetCurrentFramePosition(), VTFramePosition(0, -1));

    // nullptr updates every view the manager holds.
    manager.UpdateCurrentFrameSets(nullptr);
    EXPECT_EQ(showing.updates, showingBefore + 2);
    EXPECT_EQ(other.updates, otherBefore + 1);
    // Both stack views are taken out of the manager before the test ends.
    manager.RemoveView(&showing);
    manager.RemoveView(&other);
}

TEST_F(ViewTest, SelectionByAPartitionerNeedsACurrentFrame) {
    VTPartitionerPlanes partitioner;
    VTPartitionPlane plane;
    // The plane z = 0 keeping the positive side; without frame sets there is no current frame, so
    // the selection fails and the set stays empty.
    plane.SetPlane(0.0f, 0.0f, 1.0f, 0.0f);
    plane.SetSideFlags(VT_PARTITION_SIDE_POSITIVE);
    partitioner.AddPlane(plane);
    VTDataSet set;
    EXPECT_FALSE(m_view.SelectByPartitioner(partitioner, set));
    EXPECT_EQ(set.GetNumItems(), 0);
}
