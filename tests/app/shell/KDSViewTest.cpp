// The application's view: display defaults from the preferences, the zoom
// conversions, the info-box lines and the 2D label list.
#include <QColor>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KDSFrameSet.h"
#include "KDSLabelManager.h"
#include "KDSProject.h"
#include "KDSSettings.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTOImage.h"
#include "VTOLighting.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace {

// Copies the info box's custom lines into std::strings, so a whole list can be checked with one
// EXPECT_EQ and gtest prints both lists when they differ.
std::vector<std::string> CustomLines(KDSView& view) {
    std::vector<std::string> lines;
    const VTStringArray& custom = view.GetSettings()->GetInfoBox()->GetCustomLines();
    for (int i = 0; i < custom.GetNumItems(); ++i) lines.push_back(custom[i].GetStr());
    return lines;
}

}  // namespace

// Each settings object lives in its own block and is gone before the view is built. The view shows
// these colours without any further call, so it reads the preferences when it is constructed.
TEST_F(ShellTest, ViewTakesItsDefaultsFromThePreferences) {
    {
        std::unique_ptr<KDSSettings> settings = KDSInitSettings();
        KDSSettingsSetColor(*settings, "preferences/backgroundClr", VTColorUbyte(10, 20, 30));
        KDSSettingsSetColor(*settings, "preferences/meshClr", VTColorUbyte(200, 0, 0));
    }
    KDSView view;
    const VTBackground* bg = view.GetSettings()->GetBackground();
    // All five colour points of the background come from the one backgroundClr preference, so the
    // background is a single flat colour.
    for (const VTColorUbyte& c : {bg->GetCenterColor(), bg->GetTopLeftColor(), bg->GetTopRightColor(),
                                  bg->GetBottomLeftColor(), bg->GetBottomRightColor()})
        EXPECT_TRUE(c == VTColorUbyte(10, 20, 30));
    EXPECT_TRUE(view.GetSettings()->GetDrawSettings()->GetMeshColor() == VTColorUbyte(200, 0, 0));
    // No text colour is written here, and SetUp cleared the stored settings, so black is the
    // view's own default.
    EXPECT_TRUE(view.GetSettings()->GetDrawSettings()->GetTextColor() == VTColorUbyte(0, 0, 0));
    EXPECT_FALSE(view.GetSettings()->GetShowLegend());
    EXPECT_FALSE(view.GetSettings()->GetAxisCross()->GetShowFixedAxis());
    EXPECT_TRUE(view.GetSettings()->GetRenderSettings()->GetPolygonOffset());
    EXPECT_TRUE(view.GetSettings()->GetShowTitle());
    EXPECT_FALSE(view.GetSettings()->GetInfoBox()->GetShowViewTitle());
    EXPECT_TRUE(view.IsPerspectiveProjection());
    VTNavigationCube* cube = view.GetNavigationCube();
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->IsEnabled());
    // The navigation cube's defaults: bottom-left corner, a 100 by 100 viewport and axis labels
    // shown.
    EXPECT_EQ(cube->GetAnchor(), VTNavigationCube::ANCHOR_BOTTOM_LEFT);
    int w = 0, h = 0;
    cube->GetViewportSize(&w, &h);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 100);
    EXPECT_TRUE(cube->GetShowAxisLabels());
    VTOpenGLLighting* lighting = view.GetLighting();
    ASSERT_NE(lighting, nullptr);
    // Of lights 0 to 6, only 4 and 6 are on. The streamed index names the light when a check
    // fails.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(lighting->GetLight(i)->IsEnabled(), i == 4 || i == 6) << i;

    // Without preferences the background is white.
    {
        // With the key removed, the next ApplyPreferences falls back to white. This shows that
        // ApplyPreferences reads the preferences again on a view that already exists.
        std::unique_ptr<KDSSettings> settings = KDSInitSettings();
        settings->remove("preferences/backgroundClr");
    }
    view.ApplyPreferences();
    EXPECT_TRUE(view.GetSettings()->GetBackground()->GetCenterColor() == VTColorUbyte(255, 255, 255));
}

TEST_F(ShellTest, ViewZoomSettersInvertTheirGetters) {
    KDSView view;
    VTNavigationHandler* navigation = view.GetNavigationHandler();
    ASSERT_NE(navigation, nullptr);
    for (double height : {0.5, 2.0, 37.25}) {
        view.SetOrthoZoom(height);
        EXPECT_NEAR(view.GetOrthoZoom(), height, height * 1e-5);
    }
    for (double angle : {10.0, 45.0, 120.0, 179.0}) {
        view.SetPerspectiveAngle(angle);
        EXPECT_NEAR(view.GetPerspectiveAngle(), angle, 1e-3) << angle;
    }
    // Values from files that make no zoom are ignored.
    const float zoom = navigation->GetZoomFactor();
    // The angles that are refused are zero, negative, 180 or more, NaN and infinity, so only
    // angles strictly between 0 and 180 change the zoom.
    for (double bad : {0.0, -1.0, 180.0, 400.0, std::nan(""), double(INFINITY)}) {
        view.SetPerspectiveAngle(bad);
        EXPECT_EQ(navigation->GetZoomFactor(), zoom) << bad;
    }
    // 1e-300 is positive but far below the smallest float, so it is refused along with zero,
    // negatives, NaN and infinity.
    for (double bad : {0.0, -3.0, std::nan(""), double(INFINITY), 1e-300}) {
        view.SetOrthoZoom(bad);
        EXPECT_EQ(navigation->GetZoomFactor(), zoom) << bad;
    }
}

TEST_F(ShellTest, ViewInfoBoxLines) {
    AppHolder holder;
    ASSERT_TRUE(holder.App().CreateAPIInstance());
    KDSView view;
    // Without a frame set the box is left as it was.
    view.GetSettings()->GetInfoBox()->AddCustomLine("kept");
    // With no frame set there is nothing to describe, so the "kept" line added by the test is
    // still there afterwards.
    view.UpdateCurrentFrameSet();
    EXPECT_EQ(CustomLines(view), std::vector<std::string>{"kept"});

    // The data manager owns the document.
    KDSProject* project = new KDSProject();
    VTDArireAPIInstance* instance = holder.App().GetAPIInstance();
    instance->GetDataManager()->m_apDatabases.Add(project);
    VTErrorBase openErrors;
    // The fixture must open: every expectation below depends on this project's metadata and result
    // names.
    ASSERT_TRUE(project->OpenRaf(VORN_COMPANION_FIXTURES "/two-elements.raf", &openErrors));
    // The fixture is static; one eigenperiod stands in for a modal file.
    project->m_eigenPeriods.Set(0, 0.25f);
    const VTDatabaseMetaData* meta = project->GetMetaData();
    ASSERT_GT(meta->m_apScalarInfo.GetNumItems(), 0);
    ASSERT_GT(meta->m_apVectorInfo.GetNumItems(), 0);
    // The first result of each tree that is an entry, not a category or
    // location group.
    auto firstEntry = [&](const VTDataResultInfoINPArray& list, VTString* line1, VTString* line2) {
        for (int i = 0; i < list.GetNumItems(); ++i)
            if (project->GetResultNames(list.GetAt(i)->GetID(), *line1, *line2)) return list.GetAt(i)->GetID();
        return -1;
    };
    VTString scalar1, scalar2, vector1, vector2;
    const int scalarId = firstEntry(meta->m_apScalarInfo, &scalar1, &scalar2);
    const int vectorId = firstEntry(meta->m_apVectorInfo, &vector1, &vector2);
    // An ID of 0 also fails these checks, so any valid result must have a positive ID.
    ASSERT_GT(scalarId, 0);
    ASSERT_GT(vectorId, 0);
    KDSFrameSet* frameSet = new KDSFrameSet();
    // The test holds its own reference, so the frame set outlives RemoveFrameSets at the end. The
    // matching Release follows that call.
    VTRefCountClass::AddRef(frameSet);
    ASSERT_GE(instance->GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
    // Points the generator at the project's database ID; the next check confirms that the frame
    // set then resolves to this very project.
    ASSERT_TRUE(frameSet->GetFrameGenerator()->SetDatabaseID(KDSProject::PROJECT_DATABASE_ID));
    ASSERT_EQ(frameSet->GetDatabase(), project);
    ASSERT_GE(view.AddFrameSet(frameSet), 0);
    // Makes this frame set the view's current one, so that UpdateCurrentFrameSet has something to
    // describe.
    view.SetCurrentFramePosition(VTFramePosition(0, -1));
    // The expected first line: a fixed prefix followed by the program's version string.
    const std::string title = std::string("Pelar GUI ") + KDSGetVersionString().GetStr();

    // A document with no results shown: the title line only.
    view.UpdateCurrentFrameSet();
    EXPECT_EQ(CustomLines(view), std::vector<std::string>{title});
    // After the update the box is in user mode with result names turned off, so only the custom
    // lines are shown.
    EXPECT_TRUE(view.GetSettings()->GetInfoBox()->GetUserMode());
    EXPECT_FALSE(view.GetSettings()->GetInfoBox()->GetShowResultNames());

    // A fringe and two vector results: 1 + 2 + 4 lines; no range can be
    // given without frames, so no min/max part; an unknown ID gives empty lines.
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Seven lines expected: the title, two for the fringe, and two for each vector result. ID 99
    // matches no result and gives two empty strings instead of being skipped.
    generator->SetFringeResultID(VTResultID(scalarId, -1));
    generator->AddVectorResultID(VTResultID(vectorId, -1));
    generator->AddVectorResultID(VTResultID(99, -1));
    view.UpdateCurrentFrameSet();
    EXPECT_EQ(CustomLines(view), (std::vector<std::string>{title, scalar1.GetStr(), scalar2.GetStr(),
                                                           vector1.GetStr(), vector2.GetStr(), "", ""}));

    // A mode shape: its eigenperiod, or UNKNOWN.
    generator->SetVectorResultIDs(VTResultIDArray());
    generator->SetFringeResultID(VTResultID(-1, -1));
    // 1000001 shows the period stored at index 0 above (0.25). 1000002 finds no stored period and
    // shows UNKNOWN. 202 adds no line at all.
    generator->SetDisplacementResultID(1000001);
    view.UpdateCurrentFrameSet();
    EXPECT_EQ(CustomLines(view), (std::vector<std::string>{title, "Eigen period: 0.25"}));
    generator->SetDisplacementResultID(1000002);
    view.UpdateCurrentFrameSet();
    EXPECT_EQ(CustomLines(view), (std::vector<std::string>{title, "Eigen period: UNKNOWN"}));
    generator->SetDisplacementResultID(202);
    view.UpdateCurrentFrameSet();
    EXPECT_EQ(CustomLines(view), std::vector<std::string>{title});

    // Teardown order: detach the frame set from the view, drop the test's reference, then delete
    // the API instance.
    view.RemoveFrameSets(0);
    VTRefCountClass::Release(frameSet);
    holder.App().DeleteAPIInstance();
}

TEST_F(ShellTest, ViewTwoDimensionalLabels) {
    KDSLabelManager manager;
    // The manager receives both groups. Only "shown" is marked visible; CountVisibleLabels at the
    // end confirms that "hidden" is not.
    KDSLabelGroup* shown = new KDSLabelGroup();
    KDSLabelGroup* hidden = new KDSLabelGroup();
    shown->m_bVisible = true;
    manager.AddGroup(shown);
    manager.AddGroup(hidden);
    KDSLabel* labels[4];
    // Four node labels, all with ID 12. Labels 0 and 1 go to the visible group, labels 2 and 3 to
    // the hidden one.
    for (int i = 0; i < 4; ++i) {
        labels[i] = new KDSLabel();
        labels[i]->m_kind = KDSLabel::KIND_NODE;
        labels[i]->m_id = 12;
        (i < 2 ? shown : hidden)->AddLabel(labels[i]);
    }
    KDSView view;
    // A null label is refused both by the toggle and by the lookup.
    EXPECT_FALSE(view.Toggle2DLabel(nullptr));
    EXPECT_FALSE(view.Has2DLabel(nullptr));
    // Toggle2DLabel returns true both when it adds a label and when it removes one; Has2DLabel
    // shows which state the label is in.
    EXPECT_TRUE(view.Toggle2DLabel(labels[0]));
    EXPECT_TRUE(view.Has2DLabel(labels[0]));
    EXPECT_TRUE(view.Toggle2DLabel(labels[0]));
    EXPECT_FALSE(view.Has2DLabel(labels[0]));
    EXPECT_EQ(view.Get2DLabels().GetNumItems(), 0);

    // Two adjacent labels of the hidden group both go.
    view.Attach2DLabels({labels[0], labels[2], labels[3], labels[1], labels[0]});
    EXPECT_EQ(view.Get2DLabels().GetNumItems(), 4);
    view.RemoveHidden2DLabels();
    // Labels 0 and 1 remain in the order they were attached. Removing 2 and 3 together must not
    // skip the second of two neighbours.
    ASSERT_EQ(view.Get2DLabels().GetNumItems(), 2);
    EXPECT_EQ(view.Get2DLabels().GetAt(0)->GetLabel(), labels[0]);
    EXPECT_EQ(view.Get2DLabels().GetAt(1)->GetLabel(), labels[1]);

    // The preference defaults empty the list.
    view.ApplyPreferences();
    EXPECT_EQ(view.Get2DLabels().GetNumItems(), 0);

    std::vector<const KDSLabel*> found;
    // With the last argument true, only labels of visible groups count: 2 of the 4 labels with ID
    // 12.
    manager.CollectLabelIds(found, 12, -1, true);
    EXPECT_EQ(found.size(), 2u);
    // With false, the vector holds all 4 labels with ID 12 after the call.
    manager.CollectLabelIds(found, 12, -1, false);
    EXPECT_EQ(found.size(), 4u);
    EXPECT_EQ(manager.CountVisibleLabels(), 2);
}

TEST_F(ShellTest, ViewImageOfARectangleInEveryDragDirection) {
    KDSView view;
    // A 40 by 30 viewport; every expected image size below follows from it.
    view.SetViewport(0, 0, 40, 30);
    VTRGBImage* image = new VTRGBImage();
    VTRefCountClass::AddRef(image);
    // The whole view.
    if (!view.RenderImage(image, nullptr)) {
        VTRefCountClass::Release(image);
        GTEST_SKIP() << "no off-screen OpenGL context";
    }
    int size[2] = {0, 0};
    image->GetSize(size);
    EXPECT_EQ(size[0], 40);
    EXPECT_EQ(size[1], 30);
    // A view without a frame set shows its empty-view colour.
    const VTColorUbyte corner = image->GetPixel(5, 5);
    EXPECT_TRUE(corner == view.GetSettings()->GetBackground()->GetEmptyViewColor())
        << int(corner.red) << " " << int(corner.green) << " " << int(corner.blue);

    // Any drag direction up to the widget's edges gives the dragged size.
    struct Case {
        VTIntRect rect;
        int width, height;
    };
    // Corners are inclusive and may be given in any order: width is |x1 - x0| + 1 and height is
    // |y1 - y0| + 1. For example, (10,5)-(19,24) gives 19 - 10 + 1 = 10 by 24 - 5 + 1 = 20.
    const Case cases[] = {
        {VTIntRect(0, 0, 39, 29), 40, 30},  {VTIntRect(39, 29, 0, 0), 40, 30}, {VTIntRect(39, 0, 0, 29), 40, 30},
        {VTIntRect(0, 29, 39, 0), 40, 30},  {VTIntRect(10, 5, 19, 24), 10, 20}, {VTIntRect(19, 24, 10, 5), 10, 20},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(view.RenderImage(image, &c.rect)) << c.rect.x0 << "," << c.rect.y0;
        image->GetSize(size);
        EXPECT_EQ(size[0], c.width);
        EXPECT_EQ(size[1], c.height);
    }
    // A rectangle that starts beyond the view fails.
    const VTIntRect outside(45, 0, 50, 10);
    EXPECT_FALSE(view.RenderImage(image, &outside));
    VTRefCountClass::Release(image);
}

TEST_F(ShellTest, ViewImageOfARectangleFillsAnRGBATarget) {
    KDSView view;
    view.SetViewport(0, 0, 40, 30);
    // An RGBA image used through the RGB base pointer; RenderImage fills it at 4 bytes per pixel.
    VTRGBImage* whole = new VTRGBAImage();
    VTRefCountClass::AddRef(whole);
    if (!view.RenderImage(whole, nullptr)) {
        VTRefCountClass::Release(whole);
        GTEST_SKIP() << "no off-screen OpenGL context";
    }
    EXPECT_EQ(whole->GetBytesPerPixel(), 4);
    EXPECT_EQ(whole->GetWidth(), 40);

    VTRGBImage* part = new VTRGBAImage();
    VTRefCountClass::AddRef(part);
    // The corners are given in reverse. The rectangle's left column is the smaller x (10), so part
    // column x matches whole column 10 + x.
    const VTIntRect rect(19, 24, 10, 5);
    ASSERT_TRUE(view.RenderImage(part, &rect));
    EXPECT_EQ(part->GetBytesPerPixel(), 4);
    ASSERT_EQ(part->GetWidth(), 10);
    ASSERT_EQ(part->GetHeight(), 20);
    // The rectangle's pixels: window row 24 is image row 30 - 1 - 24 = 5.
    for (int y = 0; y < 20; y += 7)
        for (int x = 0; x < 10; x += 3) {
            const VTColorUbyte a = part->GetPixel(x, y), b = whole->GetPixel(10 + x, 5 + y);
            EXPECT_TRUE(a == b) << x << "," << y;
        }
    VTRefCountClass::Release(part);
    VTRefCountClass::Release(whole);
}
