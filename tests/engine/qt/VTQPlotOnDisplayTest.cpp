// On a display: a live view widget (GLX on the X server) over a frame set
// whose (fake) reader holds a 2D-plot block; the view is given one embedded
// plot over its right half and one curve through its property groups, and
// the window as the X server shows it has the plot there and the model in
// the left half.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>
#include <vector>

#include "BoxFrameSet.h"
#include "FakeDataInterface.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODatabase.h"
#include "VTOFrameSet.h"
#include "VTONavigationHandler.h"
#include "VTOPlot.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
// Xlib (in the support header) last: its macros would break the headers above.
#include "QtDisplayTestSupport.h"

namespace plotondisplay {

class CountingPlotView : public VTView {
public:
    CountingPlotView() : VTView(94) {}
    bool DrawScene(VTDrawContext* dc) override {
        ++draws;
        return VTView::DrawScene(dc);
    }
    int draws = 0;
};

VTPropertyGroupAPI* NewGroup(int type, int id1, int id2 = -1) {
    VTPropertyGroupAPI* g = new VTPropertyGroupAPI();
    g->SetClassType(type);
    g->SetUserID(0, 94);
    g->SetUserID(1, id1);
    if (id2 >= 0) g->SetUserID(2, id2);
    return g;
}

class PlotOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;

        // The database and its frame set live in an instance of their own,
        // whose data manager registered the fake reader.
        vorntest::FakeInterfaceScript& script = m_install.Script();
        script.num2DPlots = [] { return 1; };
        script.find2DPlot = [](int id) { return id == 40 ? 0 : -1; };
        script.getPlotValues = [](int, int, int, VTFloatArray* x, VTFloatArray* y) {
            for (int i = 0; i <= 20; ++i) {
                x->Set(i, float(i));
                y->Set(i, float((i * 7) % 11));
            }
            return true;
        };
        ASSERT_TRUE(m_data.Init());
        VTDatabase* database = new VTDatabase();
        database->SetID(3);
        ASSERT_GE(m_data.GetDataManager()->m_apDatabases.Add(database), 0);
        VTStringArray names;
        names.Set(0, "plots.vtf");
        database->SetFileNames(names);
        ASSERT_TRUE(database->Open(nullptr));
        // The database first: a new database ID clears the frame set.
        m_frameSet = new VTFrameSet();
        ASSERT_GE(m_data.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(m_frameSet), 0);
        m_frameSet->GetFrameGenerator()->SetDatabaseID(3);
        ASSERT_NE(vorntest::AddBoxPart(m_frameSet, VTVector(-1, -1, -1), VTVector(1, 1, 1), VTColor(1.0f, 0.5f, 0.0f)),
                  nullptr);

        m_view = new CountingPlotView();
        m_view->AddFrameSet(m_frameSet);
        m_view->SetCurrentFramePosition(VTFramePosition(0, 0));
        VTBackground* background = m_view->GetSettings()->GetBackground();
        background->SetType(VTBackground::SINGLE);
        background->SetColors(VTColorUbyte(0, 0, 0));
        m_view->GetSettings()->GetInfoBox()->SetShow(false);
        m_view->GetSettings()->GetAxisCross()->SetShowFixedAxis(false);

        ASSERT_TRUE(AttachView(m_view));
        m_view->ResetView(false);
        // The box left of the view's middle, clear of the plot.
        m_view->GetNavigationHandler()->ApplyLookAt(VTVector(1.6f, 0, 8), VTVector(1.6f, 0, 0), VTVector(0, 1, 0));

        VTPropertyGroupAPI list;
        VTPropertyGroupAPI* plot = NewGroup(VT_CT_EMBEDDED_2D_PLOT, 0);
        plot->SetString(VT_PS_EP_TITLE, "Load");
        plot->SetInt(VT_PI_EP_BACKGROUND_ALPHA, 255);
        plot->SetBool(VT_PB_EP_RELATIVE_PLACEMENT, true);
        plot->SetFloat(VT_PF_EP_POS_LEFT, 0.0f);
        plot->SetFloat(VT_PF_EP_POS_BOTTOM, -1.0f);
        plot->SetFloat(VT_PF_EP_POS_RIGHT, 1.0f);
        plot->SetFloat(VT_PF_EP_POS_TOP, 1.0f);
        plot->SetColor(VT_PC_EP_BACKGROUND_COLOR, VTColorUbyte(0, 0, 200));
        plot->SetBool(VT_PB_EP_SHOW_CURVE_LEGEND, false);
        list.AddSubGroupAutoID(plot);
        VTPropertyGroupAPI* curve = NewGroup(VT_CT_EMBEDDED_2D_PLOT_CURVE, 0, 0);
        curve->SetColor(VT_PC_EC_LINE_COLOR, VTColorUbyte(0, 255, 0));
        curve->SetInt(VT_PI_EC_2DPLOT_BLOCK_ID, 40);
        curve->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_X, 0);
        curve->SetInt(VT_PI_EC_2DPLOT_VARIABLE_IDX_Y, 1);
        list.AddSubGroupAutoID(curve);
        ASSERT_TRUE(m_view->ApplyAllPropertyGroups(list)) << m_view->GetErrorCode();
        ASSERT_EQ(m_view->GetNumPlots(), 1);
        ASSERT_EQ(m_view->GetPlot(0)->GetNumCurves(), 1);
    }
    // Repaints until two pictures in a row agree and show the plot's
    // background near its top left corner.
    vornqttest::WindowPicture Grab() {
        return ViewOnDisplayTest::Grab(m_view->draws, [](const auto& now) {
            return now.width == kWidth && now.height == kHeight && now.At(kWidth / 2 + 3, 3) == 0x0000c8;
        });
    }

    // Declared first: the fake reader is installed before the data manager
    // of m_data registers it.
    vorntest::FakeVTFReaderInstall m_install;
    VTDArireAPIInstance m_data{2};
    CountingPlotView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

TEST_F(PlotOnDisplay, ThePlotFillsTheRightHalfAndTheModelShowsInTheLeft) {
    const vornqttest::WindowPicture picture = Grab();
    ASSERT_EQ(picture.width, kWidth);
    const int half = kWidth / 2;
    auto blue = [](unsigned long p) { return p == 0x0000c8; };
    auto green = [](unsigned long p) { return ((p >> 8) & 0xff) > 150 && (p >> 16) < 100 && (p & 0xff) < 220; };
    auto white = [](unsigned long p) { return p == 0xffffff; };
    auto orange = [](unsigned long p) { return p == 0xff8000 || p == 0xff7f00; };
    // The plot's background covers most of the right half and none of the left.
    EXPECT_GT(vornqttest::CountIn(picture, half, 0, kWidth, kHeight, blue), half * kHeight / 2);
    EXPECT_EQ(vornqttest::CountIn(picture, 0, 0, half, kHeight, blue), 0);
    // Its curve and its white axes, ticks and labels lie in the right half.
    EXPECT_GT(vornqttest::CountIn(picture, half, 0, kWidth, kHeight, green), 50);
    EXPECT_EQ(vornqttest::CountIn(picture, 0, 0, half, kHeight, green), 0);
    EXPECT_GT(vornqttest::CountIn(picture, half, 0, kWidth, kHeight, white), 100);
    // The model (an orange box, centred) shows in the left half only.
    EXPECT_GT(vornqttest::CountIn(picture, 0, 0, half, kHeight, orange), 500);
    EXPECT_EQ(vornqttest::CountIn(picture, half, 0, kWidth, kHeight, orange), 0);
}

}  // namespace plotondisplay
