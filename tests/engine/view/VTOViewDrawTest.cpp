// Drawing a view: the empty view, the draw count and re-entry, a plot that
// covers the view, the state texts and the border, on pixels read back from
// an off-screen context and on the text calls a recording draw context sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODataFEMModel.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOPlot.h"
#include "VTORenderContext.h"
#include "VTOProperties.h"
#include "VTOView.h"
#include "ViewTestSupport.h"

namespace {

using vorntest::OffscreenGL;
using vorntest::RGB;

// Tests VTView::Draw end to end. DrawView swaps in RecordingDrawContext, which logs each aligned
// DrawText2D call before drawing it, and it overrides the frame-set hook to count calls and, when
// asked, draw again from inside a draw. The ViewDraw fixture binds that view to a 200 × 150
// off-screen context. AddFrameSet supplies a one-box frame set whose first frame carries a state
// from a new database, so the state texts have a name and a value. The tests check the draw count,
// the pixels read back and the recorded text positions; FillPlot paints the buffer blue, and
// CountingContext only counts MakeCurrent and SwapBuffers.
struct TextCall {
    float x, y;
    std::string text;
    int hAlign, vAlign;
};

// Records the aligned 2D texts and draws them.
class RecordingDrawContext : public VTDrawContext {
public:
    // Each call is logged with its position, text and alignment before the base class draws it, so
    // recording does not change the pixels.
    bool DrawText2D(float x, float y, const VTString& text, int hAlign, int vAlign) override {
        texts.push_back({x, y, text.GetStr(), hAlign, vAlign});
        return VTDrawContext::DrawText2D(x, y, text, hAlign, vAlign);
    }
    using VTDrawContext::DrawText2D;
    std::vector<TextCall> texts;
};

// A view drawing through the recording context; it can draw itself again
// from inside its frame-set hook.
class DrawView : public VTView {
public:
    // The view's own draw context is replaced by a recorder at construction, and Recorder casts
    // back to it.
    DrawView() : VTView(1) { ReplaceDrawContext(new RecordingDrawContext()); }
    RecordingDrawContext* Recorder() { return static_cast<RecordingDrawContext*>(GetDrawContext()); }
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++hookCalls;
        // When drawAgain is set, the hook calls Draw from inside a draw and stores 1 or 0; -1
        // means the nested call never ran.
        if (drawAgain) nestedResult = Draw(true) ? 1 : 0;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int hookCalls = 0;
    bool drawAgain = false;
    int nestedResult = -1;
};

// A plot that fills its pixels with one colour.
class FillPlot : public VTPlot {
public:
    // It ignores the layout and clears the whole buffer to blue, so the view's centre reads pure
    // blue.
    bool Draw(VTDrawContext*, VTView*) override {
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return true;
    }
};

// A render context whose MakeCurrent is only counted.
class CountingContext : public VTRenderContext {
public:
    // Auto-delete is switched off; the object lives on the test's stack.
    CountingContext() { SetAutoDelete(false); }
    bool IsValid() const override { return true; }
    void Destroy() override {}
    // MakeCurrent fails and is counted, so a test can tell whether Draw tried to reach OpenGL.
    bool MakeCurrent() override {
        ++makeCurrent;
        return false;
    }
    void DoneCurrent() override {}
    bool IsCurrent() const override { return false; }
    void SwapBuffers(bool) override { ++swaps; }
    VTWindowHandle GetWindow() const override { return 0; }
    VTDeviceContext* GetDeviceContext() const override { return nullptr; }
    bool IsWindowValid() const override { return false; }
    int makeCurrent = 0;
    int swaps = 0;
};

class ViewDraw : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    // The fixed axis cross is hidden so that texts start at x = 15; the frame-number test shows
    // that showing it moves them to axisWidth + 15.
    void SetUp() override {
        ASSERT_TRUE(m_gl.IsValid());
        m_view.SetRenderContext(&m_gl.Context());
        m_view.SetViewport(0, 0, kWidth, kHeight);
        m_view.SetPerspectiveProjection(false, false);
        m_view.GetSettings()->GetAxisCross()->SetShowFixedAxis(false);
    }
    // The context is detached before the frame set is released and the database deleted.
    void TearDown() override {
        m_view.DetachRenderContext();
        if (m_frameSet) {
            m_view.RemoveFrameSets(0);
            VTRefCountClass::Release(m_frameSet);
        }
        delete m_database;
    }

    // A frame set with `frames` frames; the first frame's state is a time
    // state whose name and value are given.
    void AddFrameSet(int frames, const char* stateName, float value) {
        m_frameSet = vorntest::MakeFrameSet(vorntest::MakeBox(-1, -1, -1, 1, 1, 1), frames);
        VTRefCountClass::AddRef(m_frameSet);
        m_database = new VTDatabase();
        // The state info and the state share ID 1, which ties the frame's state to its name and
        // reference value.
        VTDataStateInfo* info = new VTDataStateInfo();
        info->m_iID = 1;
        info->m_sName = stateName;
        info->m_fRefValue = value;
        info->m_iStateType = 0;
        m_database->GetMetaData()->m_apStateInfo.Add(info);
        VTDataState* state = new VTDataState();
        state->SetID(1);
        state->SetParent(m_database);
        // Frame 0 is created only if MakeFrameSet left it empty.
        if (!m_frameSet->GetFrame(0)) {
            ASSERT_TRUE(m_frameSet->SetFrame(0, new VTFrame()));
        }
        m_frameSet->GetFrame(0)->SetState(state);
        ASSERT_GE(m_view.AddFrameSet(m_frameSet), 0);
        ASSERT_TRUE(m_view.SetCurrentFramePosition(VTFramePosition(0, 0)));
    }

    RGB At(int x, int y) { return m_gl.Pixel(x, y); }
    const TextCall* FindText(const std::string& text) {
        for (const TextCall& call : m_view.Recorder()->texts)
            if (call.text == text) return &call;
        return nullptr;
    }

    OffscreenGL m_gl{kWidth, kHeight};
    DrawView m_view;
    VTFrameSet* m_frameSet = nullptr;
    VTDatabase* m_database = nullptr;
};

TEST_F(ViewDraw, AnEmptyViewIsClearedWithTheEmptyViewColourAndCounted) {
    EXPECT_EQ(m_view.GetDrawCount(), 0);
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(m_view.GetDrawCount(), 1);
    // The empty view colour is 128 grey at the corners and the centre, and no text is drawn.
    EXPECT_EQ(At(0, 0), (RGB{128, 128, 128}));
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), (RGB{128, 128, 128}));
    EXPECT_EQ(At(kWidth - 1, kHeight - 1), (RGB{128, 128, 128}));
    EXPECT_TRUE(m_view.Recorder()->texts.empty());
}

TEST_F(ViewDraw, WithoutViewportOrContextNothingReachesOpenGL) {
    DrawView view;
    CountingContext rc;
    view.SetRenderContext(&rc);
    const int before = rc.makeCurrent;
    EXPECT_TRUE(view.Draw(false));  // no viewport yet: only counted
    EXPECT_EQ(view.GetDrawCount(), 1);
    // The MakeCurrent count is unchanged and no swap happened.
    EXPECT_EQ(rc.makeCurrent, before);
    EXPECT_EQ(rc.swaps, 0);
    view.DetachRenderContext();

    view.SetViewport(0, 0, 10, 10);
    EXPECT_FALSE(view.Draw(false));  // no render context
    // The failed draw does not move the count from 1.
    EXPECT_EQ(view.GetDrawCount(), 1);
}

TEST_F(ViewDraw, ANestedDrawIsRefusedAndKeepsTheCount) {
    AddFrameSet(1, "", 0.0f);
    m_view.drawAgain = true;
    // The inner Draw called from the hook returns false; the hook runs once and only the outer
    // draw is counted.
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(m_view.hookCalls, 1);
    EXPECT_EQ(m_view.nestedResult, 0);
    EXPECT_EQ(m_view.GetDrawCount(), 1);
}

TEST_F(ViewDraw, AnOpaqueFullViewPlotHidesModelAndTexts) {
    AddFrameSet(1, "Step", 0.5f);
    m_view.GetSettings()->SetShowStateInfo(true);
    m_view.GetSettings()->SetStateInfoType(4);
    FillPlot* plot = new FillPlot();
    plot->SetBackgroundAlpha(255);
    ASSERT_GE(m_view.AddPlot(plot), 0);
    // With an opaque plot over the whole view, the frame-set hook is never called and no state
    // text is recorded, although state info type 4 is on.
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(m_view.hookCalls, 0);
    EXPECT_TRUE(m_view.Recorder()->texts.empty());
    EXPECT_EQ(At(kWidth / 2, kHeight / 2), (RGB{0, 0, 255}));

    // Translucent: the scene and its texts are drawn under it.
    plot->SetBackgroundAlpha(254);
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(m_view.hookCalls, 1);
    EXPECT_NE(FindText("Step"), nullptr);
}

TEST_F(ViewDraw, StateInformationLinesByType) {
    AddFrameSet(1, "", 0.5f);
    m_view.GetSettings()->SetShowStateInfo(true);
    m_view.GetSettings()->SetStateInfoType(1);
    ASSERT_TRUE(m_view.Draw(true));
    // Type 1 shows only the value line "Time: 0.5  ", at x 15 and y 10, and it is the only text
    // recorded.
    const TextCall* value = FindText("Time: 0.5  ");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->x, 15.0f);
    EXPECT_EQ(value->y, 10.0f);
    EXPECT_EQ(m_view.Recorder()->texts.size(), 1u);

    // Type 4 with a named state: the name at 10, the value one line above.
    VTDataStateInfo* info = m_database->GetMetaData()->m_apStateInfo.FindByID(1);
    info->m_sName = "Load step";
    m_view.GetSettings()->SetStateInfoType(4);
    m_view.Recorder()->texts.clear();
    ASSERT_TRUE(m_view.Draw(true));
    const TextCall* name = FindText("Load step");
    value = FindText("Time: 0.5  ");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(name->y, 10.0f);
    EXPECT_EQ(name->x, 15.0f);
    // The line height is the height of "A" in font 2 plus 2, so the value sits at 10 plus that
    // height.
    const int lineHeight = m_view.GetDrawContext()->GetFont(2)->GetTextHeight("A") + 2;
    EXPECT_EQ(value->y, static_cast<float>(lineHeight + 10));
}

TEST_F(ViewDraw, TheFrameNumberIsRightAlignedInAFieldAsWideAsTheStepCount) {
    AddFrameSet(1, "", 0.0f);
    m_view.GetSettings()->SetShowFrameNumber(true);
    m_view.GetSettings()->SetShowTitle(true);  // starts the texts; the title is blank
    m_view.GetSettings()->SetShowStateInfo(false);
    VTPropertyGroup group(0, 103);
    group.SetInt(3001, 12);
    // Applying group 103 with int 3001 set to 12 to the animation control gives the 12 steps the
    // next line checks.
    ASSERT_TRUE(m_view.GetAnimationControl()->ApplyPropertyGroup(group));
    ASSERT_EQ(m_view.GetAnimationControl()->GetNumAnimationSteps(), 12);
    // Step index 4 is shown as frame 5.
    ASSERT_TRUE(m_view.GetAnimationControl()->SetCurrentAnimationStep(4));
    ASSERT_TRUE(m_view.SetCurrentFramePosition(VTFramePosition(0, 0)));
    ASSERT_TRUE(m_view.Draw(true));

    const TextCall* label = FindText("Frame: ");
    const TextCall* number = FindText("5");
    const TextCall* total = FindText("/12");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(number, nullptr);
    ASSERT_NE(total, nullptr);
    VTBitmapFont* font = m_view.GetDrawContext()->GetFont(2);
    // x2 is the label start of 15, plus the label width, plus two digit widths, room for the two
    // digits of 12. The number ends there with hAlign 3, and "/12" starts at the same x2 with
    // hAlign 1.
    const float x2 = 15.0f + font->GetTextWidth("Frame: ") + 2 * font->GetTextWidth("0");
    EXPECT_EQ(number->x, x2);
    EXPECT_EQ(number->hAlign, 3);
    EXPECT_EQ(number->vAlign, 3);
    EXPECT_EQ(total->x, x2);
    EXPECT_EQ(total->hAlign, 1);
    // A blank title draws no title line.
    EXPECT_EQ(m_view.Recorder()->texts.size(), 3u);

    // The fixed axis cross moves the texts to its right.
    m_view.GetSettings()->GetAxisCross()->SetShowFixedAxis(true);
    // GetFixedAxisSize reports the axis width, and the frame label then starts 15 past it.
    int axisWidth = 0;
    m_view.GetSettings()->GetAxisCross()->GetFixedAxisSize(&axisWidth, nullptr);
    m_view.Recorder()->texts.clear();
    ASSERT_TRUE(m_view.Draw(true));
    ASSERT_NE(FindText("Frame: "), nullptr);
    EXPECT_EQ(FindText("Frame: ")->x, static_cast<float>(axisWidth + 15));

    // One step: no frame text.
    group.SetInt(3001, 1);
    ASSERT_TRUE(m_view.GetAnimationControl()->ApplyPropertyGroup(group));
    m_view.Recorder()->texts.clear();
    ASSERT_TRUE(m_view.Draw(true));
    EXPECT_EQ(FindText("Frame: "), nullptr);
}

TEST_F(ViewDraw, ABorderOfWidthThreeLiesOnePixelInsideTheEdges) {
    AddFrameSet(1, "", 0.0f);
    m_view.SetBorderShown(true);
    m_view.SetBorderWidth(3);
    ASSERT_TRUE(m_view.Draw(true));
    const RGB green{0, 255, 0};
    // Lines 3 wide centred 1 pixel inside each edge.
    for (int d = 0; d <= 1; ++d) {
        EXPECT_EQ(At(kWidth / 2, d), green) << d;
        EXPECT_EQ(At(d, kHeight / 2), green) << d;
        EXPECT_EQ(At(kWidth - 1 - d, kHeight / 2), green) << d;
        EXPECT_EQ(At(kWidth / 2, kHeight - 1 - d), green) << d;
    }
    // Four pixels in from the top and left edges lie beyond the 3-pixel line and are not green,
    // and neither is the centre.
    EXPECT_NE(At(kWidth / 2, 4), green);
    EXPECT_NE(At(4, kHeight / 2), green);
    EXPECT_NE(At(kWidth / 2, kHeight / 2), green);
}

}  // namespace
