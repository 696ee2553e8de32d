// On a display: a live view widget (GLX on the X server) showing a channel
// of hexahedra (its parts in line style, so that the trace inside shows)
// with a uniform velocity along x; a particle
// trace given by its settings and attribute groups is traced through it and
// drawn as a tube, then as sphere billboards. The pictures are read from the
// window as the X server shows it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

#include <algorithm>
#include <memory>

#include "../frames/ParticleChannels.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODisplayTools.h"
#include "VTOFrameSet.h"
#include "VTOGLExtensions.h"
#include "VTORenderContextWin.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTONavigationHandler.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOShaderProgram.h"
#include "VTOToolManagers.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
// Xlib (in the support header) last: its macros would break the headers above.
#include "QtDisplayTestSupport.h"

namespace particletraceondisplay {

using Picture = vornqttest::WindowPicture;

const VTColorUbyte kTraceBackground(0, 0, 96);
const unsigned long kTraceBackgroundPixel = 0x000060;
const VTResultID kVelocity(1, -1);

// The trace's red, shaded or in its highlight; neither the background nor
// the channel's grey.
bool IsTrace(unsigned long p) {
    const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
    return r > 60 && r > g + 30 && r > b + 30;
}

struct TraceExtent {
    int count = 0;
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
};
TraceExtent MeasureTrace(const Picture& picture) {
    TraceExtent e;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (IsTrace(picture.At(x, y))) {
                ++e.count;
                e.x0 = std::min(e.x0, x);
                e.x1 = std::max(e.x1, x);
                e.y0 = std::min(e.y0, y);
                e.y1 = std::max(e.y1, y);
            }
    return e;
}
int TraceRowCount(const Picture& picture, int y) {
    int n = 0;
    for (int x = 0; x < picture.width; ++x) n += IsTrace(picture.At(x, y)) ? 1 : 0;
    return n;
}

class CountingTraceView : public VTView {
public:
    CountingTraceView() : VTView(97) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

class ParticleTraceOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        m_frameSet = Hold(new VTFrameSet());
        VTFrame* frame = m_frameSet->CreateFrame();
        ASSERT_TRUE(m_frameSet->SetFrame(0, frame));
        frame->SetFrameSet(m_frameSet);
        const VTVector velocity(1, 0, 0);
        VTPart* part = particlechannels::AddChannel(m_frameSet, frame, 4, 0.0f, &velocity, kVelocity);
        ASSERT_NE(part, nullptr);
        part->GetPartAttributes()->SetDrawStyle(1);
        part->GetPartAttributes()->SetLighting(false);
        part->GetPartAttributes()->SetColor(VTColor(0.6f, 0.6f, 0.6f));

        m_view = new CountingTraceView();
        ASSERT_TRUE(ShowFrameSet(m_view, m_frameSet, kTraceBackground));
        // Looking down -z at the channel x = 0 .. 4 lying across the window.
        m_view->GetNavigationHandler()->ApplyLookAt(VTVector(2, 0.5f, 12), VTVector(2, 0.5f, 0.5f), VTVector(0, 1, 0));
    }

    // The trace of settings and attribute groups: from (0.25, 0.5, 0.5)
    // along the velocity, drawn in red with the style and 3D primitives.
    void ApplyTraceGroups(int style) {
        VTPropertyGroupAPI collection;
        VTPropertyGroupAPI* trace = new VTPropertyGroupAPI();
        trace->SetClassType(VT_CT_PARTICLE_TRACE);
        trace->SetUserID(0, 0);
        trace->SetUserID(1, 1);
        trace->SetInt(VT_PI_PT_METHOD, VTParticleTraceSettings::BASIC);
        trace->SetVector(VT_PV_PT_START_POSITION, VTVector(0.25f, 0.5f, 0.5f));
        trace->SetBool(VT_PB_PT_FORWARD, true);
        trace->SetBool(VT_PB_PT_BACKWARD, false);
        trace->SetInt(VT_PI_PT_MAX_NUM_POINTS, 1000);
        trace->SetResultID(VT_PR_PT_TRACE_VECTOR_ID, kVelocity);
        ASSERT_TRUE(collection.AddSubGroupAutoID(trace));
        VTPropertyGroupAPI* look = new VTPropertyGroupAPI();
        look->SetClassType(VT_CT_PARTICLE_TRACE_ATTRIBUTES);
        look->SetUserID(0, 0);
        look->SetUserID(1, 1);
        look->SetInt(VT_PI_TA_DRAW_STYLE, style);
        look->SetBool(VT_PB_TA_DRAW_3D_PRIMITIVES, true);
        look->SetBool(VT_PB_TA_INCREMENTAL, false);
        look->SetBool(VT_PB_TA_RELATIVE_FEATURE_SIZE, false);
        look->SetFloat(VT_PF_TA_FEATURE_SIZE, 0.15f);
        look->SetColor(VT_PC_TA_COLOR, VTColorUbyte(255, 0, 0));
        ASSERT_TRUE(collection.AddSubGroupAutoID(look));
        ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(collection));
        m_frameSet->ComputeParticleTraces(nullptr, false, nullptr);
        VTFrame* frame = m_frameSet->GetFrame(0);
        ASSERT_EQ(frame->GetNumParticleTraces(), 1);
        ASSERT_GE(frame->GetParticleTrace(0)->GetNumPoints(), 5);
    }

    Picture Grab() {
        return ViewOnDisplayTest::Grab(m_view->draws, [](const Picture& now) {
            return !now.pixels.empty() && now.At(2, 2) == kTraceBackgroundPixel;
        });
    }

    CountingTraceView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace particletraceondisplay

using particletraceondisplay::ParticleTraceOnDisplay;
using particletraceondisplay::MeasureTrace;
using particletraceondisplay::TraceExtent;
using particletraceondisplay::TraceRowCount;

TEST_F(ParticleTraceOnDisplay, TubeAlongTheChannelThenRoundSpheres) {
    EXPECT_EQ(MeasureTrace(Grab()).count, 0);

    ApplyTraceGroups(1);
    const particletraceondisplay::Picture tube = Grab();
    const TraceExtent t = MeasureTrace(tube);
    ASSERT_GT(t.count, 200);
    // Along the channel from x = 0.25 to 4: most of its width, and a band of
    // a few pixels across.
    const int channelPixels = t.x1 - t.x0;
    EXPECT_GT(channelPixels, kWidth / 4);
    EXPECT_LT(t.y1 - t.y0, channelPixels / 8);
    EXPECT_GE(t.y1 - t.y0, 4);
    // Straight: the band's middle row is covered from end to end.
    EXPECT_GT(TraceRowCount(tube, (t.y0 + t.y1) / 2), channelPixels * 9 / 10);

    if (!VTOGLExtensions::IsGL20(m_widget->GetRenderContext()->GetExtensions())) GTEST_SKIP() << "no GLSL in this view";
    ApplyTraceGroups(2);
    const particletraceondisplay::Picture spheres = Grab();
    const TraceExtent s = MeasureTrace(spheres);
    ASSERT_GT(s.count, 50);
    EXPECT_NEAR(s.x0, t.x0, (t.y1 - t.y0) + 2);
    // Separate round billboards: the middle row crosses every sphere, the
    // top and bottom rows touch each only at its pole.
    const int middle = TraceRowCount(spheres, (s.y0 + s.y1) / 2);
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, channelPixels * 9 / 10);
    EXPECT_LT(TraceRowCount(spheres, s.y0), middle / 2);
    EXPECT_LT(TraceRowCount(spheres, s.y1), middle / 2);
}
