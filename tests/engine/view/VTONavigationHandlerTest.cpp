// The navigation handler: mouse steps, look-at, rotation about screen axes,
// fit to view, the rotation point and the navigation property group.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "ConsoleCapture.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "ViewTestSupport.h"

using vorntest::MakeBox;
using vorntest::MakeFrameSet;
using vorntest::RecordingDelegate;

namespace {

class NavigationTest : public vorntest::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Width 800 and height 500 put the viewport centre at (400, 250), the pointer position
        // many tests start from; the constant h in Wheel must match this height.
        m_view.SetViewport(0, 0, 800, 500);
    }
    // Camera at (0, 0, 10) looking at the origin, which is the rotation point.
    void LookFromFront() {
        // ASSERT_TRUE in a void helper returns only from this helper on failure, not from the
        // calling test. Calling this again later resets both the camera and the rotation point.
        ASSERT_TRUE(Nav()->ApplyLookAt(VTVector(0, 0, 10), VTVector(0, 0, 0), VTVector(0, 1, 0)));
        // Mode 0 is used here; modes 1 and -1 are exercised in
        // SetRotationPointKeepsTheApparentSize.
        Nav()->SetRotationPoint(VTVector(0, 0, 0), 0);
        SetupCamera();
    }
    // A wheel step as the hosting widget sends it.
    void Wheel(int delta) {
        // The pointer moves a fifth of the height, 100 pixels, from the centre: a positive delta
        // moves it up to y 150 and a negative one down to y 350, whatever the delta's size.
        const int h = 500;
        // ZOOM is chosen when zooming is allowed, otherwise WALK, so the same wheel input walks
        // the camera once zoom is switched off.
        Nav()->StartNavigation(Nav()->GetAllowZoom() ? ZOOM : WALK, 400, 250);
        Nav()->MouseMove(400, delta > 0 ? 250 - h / 5 : 250 + h / 5, true);
        Nav()->EndNavigation(true);
    }
};

TEST_F(NavigationTest, WheelStepZoomsByOnePointTwoOrWalks) {
    // Worked numbers: one step up gives 1.2, and two steps down give 1.2 / 1.2 / 1.2 = 1 / 1.2.
    // Each step multiplies or divides by 1.2 rather than adding to the zoom.
    Wheel(120);
    EXPECT_NEAR(Nav()->GetZoomFactor(), 1.2f, 1e-6f);
    Wheel(-120);
    Wheel(-120);
    EXPECT_NEAR(Nav()->GetZoomFactor(), 1.0f / 1.2f, 1e-6f);

    // The zoom is reset to 1 and then disallowed, so the next wheel step takes the WALK branch of
    // Wheel and must leave the zoom at 1.
    Nav()->SetZoomFactor(1.0f);
    Nav()->SetAllowZoom(false);
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    Wheel(120);
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 1.0f);
    // Walking up moves the world towards the eye.
    EXPECT_GT(Nav()->GetNavigationMatrix().m[14], before.m[14]);
    EXPECT_FLOAT_EQ(Nav()->GetNavigationMatrix().m[12], before.m[12]);
}

TEST_F(NavigationTest, FirstMoveWithoutPositionOnlyRecords) {
    RecordingDelegate delegate;
    m_view.SetInvalidateDelegate(&delegate);
    LookFromFront();
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    // No start position is given here, so the handler has no previous pointer point yet.
    EXPECT_TRUE(Nav()->StartNavigation(PAN));
    EXPECT_TRUE(Nav()->IsNavigating());
    // This first move only records (100, 100). It returns false, leaves the matrix unchanged and
    // sends nothing to the delegate.
    EXPECT_FALSE(Nav()->MouseMove(100, 100, true));
    EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
    EXPECT_EQ(delegate.calls, 0);
    // The 20-pixel step from the recorded point pans the camera, and the delegate counts exactly
    // one immediate invalidation.
    EXPECT_TRUE(Nav()->MouseMove(120, 100, true));
    EXPECT_NE(Nav()->GetNavigationMatrix(), before);
    EXPECT_EQ(delegate.immediateCalls, 1);
    EXPECT_FALSE(Nav()->EndNavigation(true));  // nothing was drawn
    EXPECT_FALSE(Nav()->IsNavigating());
    // Once navigation has ended, moves are no longer processed and return false.
    EXPECT_FALSE(Nav()->MouseMove(140, 100, true));
}

TEST_F(NavigationTest, DisallowedAndDegenerateMoves) {
    // The change stamp is recorded to show below that a processed move touches the view even when
    // nothing turns.
    const unsigned int stamp = m_view.GetChangeStamp();
    Nav()->SetAllowPan(false);
    Nav()->StartNavigation(PAN, 10, 10);
    // With panning disallowed the move is refused and returns false.
    EXPECT_FALSE(Nav()->MouseMove(20, 20, false));
    Nav()->SetAllowRotation(false);
    // A rotation is started here without ending the pan first.
    Nav()->StartNavigation(ROTATE, 10, 10);
    EXPECT_TRUE(Nav()->MouseMove(30, 20, false));  // processed, nothing turned
    EXPECT_EQ(Nav()->GetNavigationMatrix(), VTMatrix4());
    EXPECT_NE(m_view.GetChangeStamp(), stamp);
    Nav()->EndNavigation(false);

    // With a zero-height viewport, a rotation move returns false even though rotation is allowed
    // again.
    m_view.SetViewport(0, 0, 800, 0);
    Nav()->SetAllowRotation(true);
    Nav()->StartNavigation(ROTATE, 10, 10);
    EXPECT_FALSE(Nav()->MouseMove(30, 20, false));
    Nav()->EndNavigation(false);
}

TEST_F(NavigationTest, PanKeepsTheRotationPointUnderTheCursor) {
    LookFromFront();
    int w[2];
    // Before the pan the rotation point projects exactly to the viewport centre.
    ASSERT_TRUE(Project(VTVector(0, 0, 0), w));
    EXPECT_EQ(w[0], 400);
    EXPECT_EQ(w[1], 250);
    Nav()->StartNavigation(PAN, 400, 250);
    // The pointer moves 50 pixels right and 20 up in widget coordinates, where y falls from 250 to
    // 230.
    ASSERT_TRUE(Nav()->MouseMove(450, 230, false));
    Nav()->EndNavigation(false);
    // Projected y counts from the bottom, so the point should land at (450, 270), within one
    // pixel.
    ASSERT_TRUE(Project(VTVector(0, 0, 0), w));
    EXPECT_NEAR(w[0], 450, 1);
    EXPECT_NEAR(w[1], 270, 1);  // 20 pixels up, counted from the bottom
}

TEST_F(NavigationTest, TrackballPointsClampedToOneCornerLeaveTheMatrix) {
    LookFromFront();
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    // Both the start and end points lie up and to the left outside the viewport. Per the test name
    // they clamp to the same corner, so the move returns true but the matrix stays as it was.
    Nav()->StartNavigation(ROTATE, -100, -100);
    EXPECT_TRUE(Nav()->MouseMove(-200, -300, false));
    EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
}

TEST_F(NavigationTest, DragToTheRightTurnsTheFrontToTheRight) {
    LookFromFront();
    Nav()->StartNavigation(ROTATE, 400, 250);
    ASSERT_TRUE(Nav()->MouseMove(440, 250, false));
    VTVector front(0.0f, 0.0f, 1.0f);
    // The point (0, 0, 1), in front of the rotation point towards the eye, must move to positive x
    // and stay at y 0 after a drag 40 pixels to the right.
    front.Transform(Nav()->GetNavigationMatrix());
    EXPECT_GT(front.x, 0.01f);
    EXPECT_NEAR(front.y, 0.0f, 1e-5f);
    // The rotation point stays where it is.
    VTVector centre(0.0f, 0.0f, 0.0f);
    // The origin still maps to (0, 0, -10), the camera's distance, so the trackball turns about
    // the rotation point and not about the eye.
    centre.Transform(Nav()->GetNavigationMatrix());
    EXPECT_NEAR(centre.x, 0.0f, 1e-5f);
    EXPECT_NEAR(centre.z, -10.0f, 1e-4f);

    // Dragging up turns the front upwards.
    LookFromFront();
    Nav()->StartNavigation(ROTATE, 400, 250);
    ASSERT_TRUE(Nav()->MouseMove(400, 210, false));
    front.Set(0.0f, 0.0f, 1.0f);
    front.Transform(Nav()->GetNavigationMatrix());
    EXPECT_GT(front.y, 0.01f);
}

TEST_F(NavigationTest, TrackballWithoutModelRadiusTurnsNothing) {
    LookFromFront();
    // With a model radius of zero the move is still processed and returns true, but the matrix
    // must not change.
    DC()->SetModelRadius(0.0f);
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    Nav()->StartNavigation(ROTATE, 400, 250);
    EXPECT_TRUE(Nav()->MouseMove(440, 250, false));
    EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
}

TEST(TrackballTest, ProjectionToSphereAndRotation) {
    // The arguments are read as radius 0.8 and point (0, 0). At distance 0 the point is inside the
    // sphere, so its height equals the radius.
    EXPECT_NEAR(VTTrackballProjectToSphere(0.8f, 0.0f, 0.0f), 0.8f, 1e-6f);
    // Outside r / sqrt(2): the hyperbola r^2 / (2 d).
    EXPECT_NEAR(VTTrackballProjectToSphere(0.8f, 1.0f, 0.0f), 0.32f, 1e-6f);
    const float p[2] = {0.3f, -0.2f};
    // Identical start and end points must give the identity quaternion, with w 1 and x 0.
    const VTQuaternion same = VTTrackballRotation(p, p, VTMatrix4(), 1.0f, 1.0f, nullptr, nullptr, 1.0f);
    EXPECT_EQ(same.w, 1.0f);
    EXPECT_EQ(same.x, 0.0f);
}

TEST_F(NavigationTest, RotateViewKeepsTheDistanceToTheRotationPoint) {
    // Each type gets a quarter turn, 0.5 * pi, and the distance to the rotation point must stay
    // 10. Type 0 moves the eye onto the x axis and keeps up as +y. Type 1 moves the eye onto the y
    // axis. Type 2 keeps the eye at z 10 and turns up onto the x axis.
    for (int type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        LookFromFront();
        ASSERT_TRUE(Nav()->RotateView(0.5f * 3.1415927f, type));
        VTVector eye, reference, up;
        ASSERT_TRUE(Nav()->GetViewpoint(&eye, &reference, &up));
        EXPECT_NEAR(eye.GetLength(), 10.0f, 1e-4f);
        if (type == 0) {
            EXPECT_NEAR(std::fabs(eye.x), 10.0f, 1e-4f);
            EXPECT_NEAR(up.y, 1.0f, 1e-5f);
        } else if (type == 1) {
            EXPECT_NEAR(std::fabs(eye.y), 10.0f, 1e-4f);
        } else {
            EXPECT_NEAR(eye.z, 10.0f, 1e-4f);
            EXPECT_NEAR(std::fabs(up.x), 1.0f, 1e-5f);
        }
    }
    // A singular camera is left alone.
    const VTMatrix4 singular(0.0f);
    Nav()->SetNavigationMatrix(singular);
    EXPECT_FALSE(Nav()->RotateView(0.3f, 0));
    EXPECT_EQ(Nav()->GetNavigationMatrix(), singular);
    VTLookAtSpec lookAt(VTVector(1, 1, 1), VTVector(1, 1, 1), VTVector(1, 1, 1));
    EXPECT_FALSE(Nav()->GetLookAt(lookAt));
    EXPECT_EQ(lookAt.eye, VTVector(0, 0, 0));
    Nav()->FitView(1.0f);
    EXPECT_EQ(Nav()->GetNavigationMatrix(), singular);
}

TEST_F(NavigationTest, LookAtFailuresGoToTheDebugLog) {
    LookFromFront();
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    // The capture collects console output while it lives; ApplyLookAt failures print their reason
    // tagged DEBUG ERROR.
    vorntest::ConsoleCapture capture;
    EXPECT_FALSE(Nav()->ApplyLookAt(VTVector(1, 1, 1), VTVector(1, 1, 1), VTVector(0, 1, 0)));
    EXPECT_NE(capture.Text().find("Eye point and view reference point are equal"), std::string::npos);
    EXPECT_NE(capture.Text().find("DEBUG ERROR"), std::string::npos);
    capture.Clear();
    // The reference point lies straight along +y from the eye, parallel to the up vector (0, 1,
    // 0), so their cross product is zero.
    EXPECT_FALSE(Nav()->ApplyLookAt(VTVector(0, 0, 0), VTVector(0, 5, 0), VTVector(0, 1, 0)));
    EXPECT_NE(capture.Text().find("Cross product of forward direction and up vector is zero"), std::string::npos);
    // Neither failed look-at changed the matrix.
    EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
    // An invalid record is refused without a report.
    capture.Clear();
    // Unlike ApplyLookAt, SetLookAt refuses a zero up vector by returning false without printing
    // anything.
    EXPECT_FALSE(Nav()->SetLookAt(VTLookAtSpec(VTVector(0, 0, 1), VTVector(0, 0, 0), VTVector(0, 0, 0))));
    EXPECT_TRUE(capture.Text().empty());
}

TEST_F(NavigationTest, FitViewOnAFlatModelWidensItsThinExtent) {
    // Parallel projection, looking down -z at a model flat in x.
    m_view.SetPerspectiveProjection(false, false);
    // The box from (0, 0, 0) to (0, 10, 10) has no extent in x; its diagonal is sqrt(0 + 100 +
    // 100) = sqrt(200), about 14.14.
    m_view.AddFrameSet(MakeFrameSet(MakeBox(0, 0, 0, 0, 10, 10), 1));
    ASSERT_TRUE(Nav()->ApplyLookAt(VTVector(3, 5, 40), VTVector(3, 5, 0), VTVector(0, 1, 0)));
    Nav()->FitView(1.0f);
    // The centre is brought onto the viewing axis.
    VTVector eye;
    ASSERT_TRUE(Nav()->GetViewpoint(&eye, nullptr, nullptr));
    // The eye's x moves from 3 to 0, the box centre, and its y stays 5.
    EXPECT_NEAR(eye.x, 0.0f, 1e-4f);
    EXPECT_NEAR(eye.y, 5.0f, 1e-4f);
    // Screen extents: x widened to 1 % of the diagonal, y half of 10.
    const float hx = 0.5f * 0.01f * std::sqrt(200.0f);
    const VTFloatRect& f = m_view.GetFrustum();
    const float expected = std::min(f.x1 / hx, f.y1 / 5.0f) * 0.9f;
    EXPECT_NEAR(Nav()->GetZoomFactor(), expected, expected * 1e-4f);
}

TEST_F(NavigationTest, FitViewOnASinglePointUsesTheAngleFloor) {
    // A box of zero size at (1, 2, 3) gives the fit no angle to fill, so a floor is used.
    m_view.AddFrameSet(MakeFrameSet(MakeBox(1, 2, 3, 1, 2, 3), 1));
    ASSERT_TRUE(Nav()->ApplyLookAt(VTVector(0, 0, 13), VTVector(0, 0, 0), VTVector(0, 1, 0)));
    Nav()->FitView(1.0f);
    // Worked: 0.6981317 / (2 * 5e-5) is about 6981.3, within 0.01. The translation must also stay
    // finite, with no division by zero.
    EXPECT_NEAR(Nav()->GetZoomFactor(), 0.6981317f / (2.0f * 5e-5f), 0.01f);
    EXPECT_TRUE(std::isfinite(Nav()->GetNavigationMatrix().m[12]));
}

TEST_F(NavigationTest, FitViewInPerspectiveFillsTheView) {
    m_view.AddFrameSet(MakeFrameSet(MakeBox(-1, -1, -1, 1, 1, 1), 1));
    ASSERT_TRUE(Nav()->ApplyLookAt(VTVector(0, 0, 10), VTVector(0, 0, 0), VTVector(0, 1, 0)));
    Nav()->FitView(1.0f);
    // The nearest top corner is seen at atan(1 / 9) above the axis.
    const float b = std::atan(1.0f / 9.0f);
    EXPECT_NEAR(Nav()->GetZoomFactor(), 0.6981317f / (2.0f * b), 1e-3f);
}

TEST_F(NavigationTest, SetRotationPointKeepsTheApparentSize) {
    m_view.AddFrameSet(MakeFrameSet(MakeBox(-1, -1, -1, 1, 1, 1), 1));
    LookFromFront();
    // 5 units nearer: the camera moves back by 5 and the zoom makes up for it.
    Nav()->SetRotationPoint(VTVector(0, 0, 5), 1);
    EXPECT_EQ(Nav()->GetRotationPoint(), VTVector(0, 0, 5));
    VTVector eye;
    ASSERT_TRUE(Nav()->GetViewpoint(&eye, nullptr, nullptr));
    EXPECT_NEAR(eye.z, 15.0f, 1e-4f);
    EXPECT_NEAR(Nav()->GetZoomFactor(), 2.0f, 1e-5f);

    // With zooming disallowed, -1 only stores the point.
    Nav()->SetAllowZoom(false);
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    // Mode -1 with zooming disallowed stores the point but leaves the matrix unchanged.
    Nav()->SetRotationPoint(VTVector(1, 2, 3), -1);
    EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
    EXPECT_EQ(Nav()->GetRotationPoint(), VTVector(1, 2, 3));

    // A new point at the eye's depth: the camera and zoom stay finite and as they were.
    Nav()->SetAllowZoom(true);
    LookFromFront();
    Nav()->SetZoomFactor(1.0f);
    // The point lies at the eye's own depth, a distance of zero. The zoom must stay 1 and the eye
    // must stay at z 10, with the point still stored.
    Nav()->SetRotationPoint(VTVector(0, 0, 10), -1);
    EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), 1.0f);
    ASSERT_TRUE(Nav()->GetViewpoint(&eye, nullptr, nullptr));
    EXPECT_NEAR(eye.z, 10.0f, 1e-5f);
    EXPECT_EQ(Nav()->GetRotationPoint(), VTVector(0, 0, 10));
}

TEST_F(NavigationTest, PropertyGroupRoundTrip) {
    LookFromFront();
    Nav()->SetZoomFactor(1.5f);
    Nav()->SetAllowWalk(false);
    Nav()->SetRotateSensitivity(2.0f);
    Nav()->SetWalkSensitivity(3.0f);
    Nav()->SetRotationPoint(VTVector(1, 2, 3), 0);
    VTPropertyGroupAPI group;
    ASSERT_TRUE(Nav()->GetPropertyGroup(&group));
    EXPECT_EQ(group.GetClassType(), VT_CT_NAVIGATION_SETUP);
    // The group holds no eye point; the camera reaches the other view through the navigation
    // matrix, which compares equal below.
    EXPECT_EQ(group.GetUserID(0), 1);
    EXPECT_EQ(group.FindProperty(VT_PV_NS_EYE_POINT), nullptr);

    // A fresh view with ID 2 receives the group. Zoom was never disallowed, so the allow-zoom flag
    // is true after the transfer.
    VTView other(2);
    ASSERT_TRUE(other.GetNavigationHandler()->ApplyPropertyGroup(&group));
    VTNavigationHandler* nav = other.GetNavigationHandler();
    EXPECT_EQ(nav->GetNavigationMatrix(), Nav()->GetNavigationMatrix());
    EXPECT_FLOAT_EQ(nav->GetZoomFactor(), 1.5f);
    EXPECT_FALSE(nav->GetAllowWalk());
    EXPECT_TRUE(nav->GetAllowZoom());
    EXPECT_FLOAT_EQ(nav->GetRotateSensitivity(), 2.0f);
    EXPECT_FLOAT_EQ(nav->GetWalkSensitivity(), 3.0f);
    EXPECT_EQ(nav->GetRotationPoint(), VTVector(1, 2, 3));
}

TEST_F(NavigationTest, PropertyGroupLookAtAndBrokenValues) {
    LookFromFront();
    const VTMatrix4 before = Nav()->GetNavigationMatrix();
    {
        // Eye equal to the view reference point: logged, matrix kept, still true.
        VTPropertyGroup group(0, VT_CT_NAVIGATION_SETUP);
        group.SetVector(VT_PV_NS_EYE_POINT, VTVector(1, 1, 1));
        group.SetVector(VT_PV_NS_VIEW_REF_POINT, VTVector(1, 1, 1));
        group.SetVector(VT_PV_NS_UP_VECTOR, VTVector(0, 1, 0));
        vorntest::ConsoleCapture capture;
        // The look-at is rejected and logged, yet ApplyPropertyGroup still returns true.
        EXPECT_TRUE(Nav()->ApplyPropertyGroup(&group));
        EXPECT_NE(capture.Text().find("Eye point and view reference point are equal"), std::string::npos);
        EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
    }
    {
        // A look-at applies; without the up vector none does.
        VTPropertyGroup group(0, VT_CT_NAVIGATION_SETUP);
        group.SetVector(VT_PV_NS_EYE_POINT, VTVector(0, 0, 20));
        group.SetVector(VT_PV_NS_VIEW_REF_POINT, VTVector(0, 0, 0));
        // Without an up vector the eye and reference point are ignored and the matrix stays as it
        // was. Once up is added, the look-at applies and puts the eye at z 20.
        EXPECT_TRUE(Nav()->ApplyPropertyGroup(&group));
        EXPECT_EQ(Nav()->GetNavigationMatrix(), before);
        group.SetVector(VT_PV_NS_UP_VECTOR, VTVector(0, 1, 0));
        EXPECT_TRUE(Nav()->ApplyPropertyGroup(&group));
        VTVector eye;
        ASSERT_TRUE(Nav()->GetViewpoint(&eye, nullptr, nullptr));
        EXPECT_NEAR(eye.z, 20.0f, 1e-4f);
    }
    {
        // A matrix with a non-finite entry and a zoom that is not positive and
        // finite are ignored; the group's other properties apply.
        const VTMatrix4 kept = Nav()->GetNavigationMatrix();
        const float zoom = Nav()->GetZoomFactor();
        const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
        for (float value : bad) {
            VTMatrix4 broken;
            // Each bad value serves as the zoom and corrupts the matrix. For 0, entry 5 becomes
            // NaN. For -1, entry 5 is finite but entry 13 is infinity. Infinity and NaN go into
            // entry 5 directly.
            broken.m[5] = value == 0.0f ? std::numeric_limits<float>::quiet_NaN() : value;
            if (value == -1.0f) broken.m[13] = std::numeric_limits<float>::infinity();
            VTPropertyGroup group(0, VT_CT_NAVIGATION_SETUP);
            group.SetMatrix(VT_PM_NS_NAVIGATION_MATRIX, broken);
            group.SetFloat(VT_PF_NS_ZOOM_FACTOR, value);
            // The rotation point's x is 7 for the zero case and 8 for the rest. The first two
            // passes therefore store different points, showing the point applies while the matrix
            // and zoom do not.
            group.SetVector(VT_PV_NS_ROTATION_POINT, VTVector(value == 0.0f ? 7.0f : 8.0f, 0, 0));
            EXPECT_TRUE(Nav()->ApplyPropertyGroup(&group));
            EXPECT_FLOAT_EQ(Nav()->GetZoomFactor(), zoom) << value;
            EXPECT_EQ(Nav()->GetRotationPoint().x, value == 0.0f ? 7.0f : 8.0f);
        }
        // After all four passes the matrix is still the one from before the loop.
        EXPECT_EQ(Nav()->GetNavigationMatrix(), kept);
    }
}

TEST_F(NavigationTest, EndNavigationRedrawsASimplifiedDrag) {
    RecordingDelegate delegate;
    m_view.SetInvalidateDelegate(&delegate);
    // In move-as-box mode, ending a zoom that had no move returns false and sends no call to the
    // delegate.
    m_view.GetSettings()->SetMoveAsMode(VTViewSettings::MOVE_AS_BOX);
    Nav()->StartNavigation(ZOOM, 10, 10);
    EXPECT_FALSE(Nav()->EndNavigation(true));
    EXPECT_EQ(delegate.calls, 0);
}

}  // namespace
