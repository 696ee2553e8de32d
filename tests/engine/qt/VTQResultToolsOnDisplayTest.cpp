// On a display: a live view widget (GLX on the X server) over a fringed
// solid block with contour lines, beside a cut plane that came as a class-115
// group with precomputed parts (as a VTF file hands them over), showing grid
// vectors and the magenta resultant arrow; the picture is read from the
// window as the X server shows it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdlib>
#include <memory>

#include "BoxFrameSet.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOColorLegend.h"
#include "VTODataResults.h"
#include "VTODisplayTools.h"
#include "VTOFrameSet.h"
#include "VTOPartResults.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"
#include "VTQAPIViewWidget.h"
// Xlib (in the support header) last: its macros would break the headers above.
#include "QtDisplayTestSupport.h"

namespace resulttoolsondisplay {

const VTResultID kScalar(10, -1);
const VTResultID kVector(20, -1);

class CountingToolsView : public VTView {
public:
    CountingToolsView() : VTView(94) {}
    bool DrawFrameSets(VTDrawContext* dc, const VTFramePosition& position, bool flag) override {
        ++draws;
        return VTView::DrawFrameSets(dc, position, flag);
    }
    int draws = 0;
};

template <class Test>
int CountToolPixels(const vornqttest::WindowPicture& picture, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (test(picture.At(x, y))) ++n;
    return n;
}

int PixR(unsigned long p) { return int((p >> 16) & 0xff); }
int PixG(unsigned long p) { return int((p >> 8) & 0xff); }
int PixB(unsigned long p) { return int(p & 0xff); }
// The unlit default colour of a tool part.
bool IsGrey(unsigned long p) {
    return PixR(p) > 100 && PixR(p) < 230 && std::abs(PixR(p) - PixG(p)) < 16 && std::abs(PixG(p) - PixB(p)) < 16;
}

// A scalar result (x at every node) for the part, with its per-node data.
VTPartScalarResult* XScalar(const VTPart& part) {
    const VTVectorArray* nodes = part.GetDisplayNodes()->GetNodeArray();
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    data->SetMapping(VT_MAPPING_NODE);
    data->SetNumResults(nodes->GetNumItems(), false);
    for (int i = 0; i < nodes->GetNumItems(); ++i) data->SetValue(i, (*nodes)[i].x);
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetResultID(kScalar);
    result->SetDataResult(data);
    return result;
}

// A flat cut part in z = 0 over [x0, x1] x [-1, 1] of 4 x 4 quads with the
// vector (0, 1, 0) at every node.
VTPart* CutPart(float x0, float x1) {
    VTPart* part = new VTPart(2);
    VTNodes* nodes = new VTNodes();
    VTDataPartVectorResult* vectors = new VTDataPartVectorResult();
    vectors->SetMapping(VT_MAPPING_NODE);
    vectors->SetNumVectors(25, false);
    for (int j = 0; j <= 4; ++j)
        for (int i = 0; i <= 4; ++i) {
            nodes->AddNode(VTVector(x0 + (x1 - x0) * float(i) / 4.0f, -1.0f + 0.5f * float(j), 0.0f));
            vectors->SetVector(j * 5 + i, VTVector(0.0f, 1.0f, 0.0f));
        }
    VTPartIFS* ifs = new VTPartIFS();
    ifs->GetIFS()->Allocate(16, 64, true, 0, false, false, false);
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            const int a = j * 5 + i;
            const int quad[4] = {a, a + 1, a + 6, a + 5};
            ifs->GetIFS()->AddPolygon(quad, 4, -1);
        }
    ifs->GetIFS()->ComputePolygonSizeCode();
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    part->SetPartIFS(ifs);
    VTPartVectorResult* result = new VTPartVectorResult();
    result->SetResultID(kVector);
    result->SetDataResult(vectors);
    part->AddVectorResult(result);
    part->ComputeBoundingBoxes(true, true, true);
    return part;
}

class ResultToolsOnDisplay : public vornqttest::ViewOnDisplayTest {
protected:
    void SetUp() override {
        ViewOnDisplayTest::SetUp();
        if (SetUpStopped()) return;
        m_view = new CountingToolsView();
        m_frameSet = Hold(new VTFrameSet());
        m_frameSet->SetID(11);
        VTBoundingBox box;
        box.min.Set(-2.2f, -1.2f, -1.0f);
        box.max.Set(2.2f, 1.2f, 1.0f);
        m_frameSet->SetUserBoundingBox(box);

        // The block: x in [-2, -0.2], fringed by x with contour lines in white.
        VTPart* block = vorntest::AddBoxPart(m_frameSet, VTVector(-2.0f, -1.0f, -1.0f), VTVector(-0.2f, 1.0f, 1.0f));
        ASSERT_NE(block, nullptr);
        VTColorLegend* legend = m_frameSet->CreateColorLegend();
        legend->SetKind(VTColorLegend::KIND_RESULT);
        legend->SetResultID(kScalar);
        legend->SetLegendMode(VTColorLegend::MODE_LEVELS);
        ASSERT_TRUE(legend->SetNumLevels(8, false));
        ASSERT_TRUE(legend->SetRange(VTFloatRange(-2.0f, -0.2f), true));
        legend->AssignDefaultLevelColors(false, false);
        ASSERT_GE(m_frameSet->GetColorLegendHandler()->AddLegend(legend), 0);
        VTFrameSetPartAttributes* a = block->GetPartAttributes();
        a->SetDrawFringeColors(true);
        a->SetContourLines(true);
        a->SetContourColorByScalar(false);
        a->SetContourSingleColor(VTColorUbyte(255, 255, 255));
        block->SetPartScalarResult(XScalar(*block));
        VTPartContourLines* lines = new VTPartContourLines();
        lines->SetResultID(kScalar);
        lines->SetDataResult(block->GetPartScalarResult()->GetDataResult());
        block->SetPartContourLines(lines);
        block->UpdateFringeColors(true);
        block->UpdateContourLines();
        ASSERT_GT(lines->GetNodeLineValues().GetNumItems(), 0);

        // The cut plane as a class-115 group, its grid vectors in green, and
        // the resultant asked for on its record.
        VTPropertyGroupAPI groups;
        VTPropertyGroupAPI* plane = new VTPropertyGroupAPI();
        plane->SetClassType(VT_CT_CUTPLANE);
        plane->SetUserID(0, 11);
        plane->SetUserID(1, 0);
        plane->SetVector(VT_PV_CP_POSITION, VTVector(0, 0, 0));
        plane->SetVector(VT_PV_CP_NORMAL, VTVector(0, 0, 1));
        plane->SetResultID(VT_PR_CP_MAP_VECTOR_RES_ID, kVector);
        plane->SetBool(VT_PB_CP_COMPUTE_GRID, true);
        plane->SetFloat(VT_PF_CP_GRID_SPACING, 0.2f);
        plane->SetBool(VT_PB_CP_RELATIVE_GRID_SPACING, false);
        plane->SetBool(VT_PB_CP_SHOW_REG_GRID_VECTORS, true);
        ASSERT_TRUE(groups.AddSubGroupAutoID(plane));
        VTPropertyGroupAPI* vectors = new VTPropertyGroupAPI();
        vectors->SetClassType(VT_CT_VECTOR_SETTINGS);
        vectors->SetUserID(1, kVector.resultID);
        vectors->SetUserID(2, kVector.sectionID);
        vectors->SetInt(VT_PI_VA_COLOR_MODE, 0);
        vectors->SetColor(VT_PC_VA_VECTOR_COLOR, VTColorUbyte(0, 255, 0));
        vectors->SetFloat(VT_PF_VA_VECTOR_SCALE_FACTOR, 0.15f);
        ASSERT_TRUE(groups.AddSubGroupAutoID(vectors));
        ASSERT_TRUE(m_frameSet->ApplyAllPropertyGroups(groups));
        VTCutPlaneManager* planes = m_frameSet->GetCutPlaneManager();
        ASSERT_EQ(planes->GetNumItems(), 1);
        planes->GetSettings(0)->SetShowResultant(true);
        planes->GetPartAttributes(0)->SetLighting(false);
        planes->GetPartAttributes(0)->SetDrawVectors(false);

        // Its precomputed part in this frame: x in [0.2, 2].
        VTFrame* frame = m_frameSet->GetFrame(0);
        VTDisplayCutPlane* item = new VTDisplayCutPlane(frame);
        item->CopySettings(*planes->GetSettings(0));
        VTPart* cut = CutPart(0.2f, 2.0f);
        cut->SetFrame(frame);
        ASSERT_GE(item->AddPart(cut), 0);
        item->SetPartIndex(0);
        VTBoundingBox cutBox;
        cutBox.min.Set(0.2f, -1.0f, -1.0f);
        cutBox.max.Set(2.0f, 1.0f, 1.0f);
        cutBox.dirty = 0;
        ASSERT_TRUE(item->ComputeGrid(0.2f, false, 0.5f, 0.5f, 0.0f, cutBox));
        item->ComputeCentroid();
        item->ComputeResultant(kVector);
        ASSERT_TRUE(frame->AddCutPlane(item));

        m_view->AddFrameSet(m_frameSet);
        m_view->SetCurrentFramePosition(VTFramePosition(0, 0));
        VTViewSettings* settings = m_view->GetSettings();
        settings->GetBackground()->SetType(VTBackground::SINGLE);
        settings->GetBackground()->SetColors(VTColorUbyte(0, 0, 0));
        // The grid arrows lie in the plane of the cut part.
        settings->GetRenderSettings()->SetPolygonOffset(true);
        settings->GetInfoBox()->SetShow(false);
        settings->GetAxisCross()->SetShowFixedAxis(false);
        ASSERT_TRUE(AttachView(m_view));
        m_view->ResetView(false);
    }

    // Repaints until two pictures in a row agree and show the grey cut part.
    vornqttest::WindowPicture Grab() {
        return ViewOnDisplayTest::Grab(m_view->draws, [](const vornqttest::WindowPicture& now) {
            return now.width == kWidth && now.height == kHeight &&
                   CountToolPixels(now, kWidth / 2, 0, kWidth, kHeight, IsGrey) > 1000;
        });
    }

    CountingToolsView* m_view = nullptr;
    VTFrameSet* m_frameSet = nullptr;
};

}  // namespace resulttoolsondisplay

using ResultToolsOnDisplay = resulttoolsondisplay::ResultToolsOnDisplay;
using resulttoolsondisplay::CountToolPixels;
using resulttoolsondisplay::PixR;
using resulttoolsondisplay::PixG;
using resulttoolsondisplay::PixB;
using resulttoolsondisplay::IsGrey;

TEST_F(ResultToolsOnDisplay, BlockWithContoursAndCutPlaneWithGridVectorsAndResultant) {
    const vornqttest::WindowPicture picture = Grab();
    ASSERT_EQ(picture.width, kWidth);
    const int mid = kWidth / 2;
    auto white = [](unsigned long p) { return PixR(p) > 230 && PixG(p) > 230 && PixB(p) > 230; };
    auto saturated = [](unsigned long p) {
        const int hi = std::max(PixR(p), std::max(PixG(p), PixB(p)));
        const int lo = std::min(PixR(p), std::min(PixG(p), PixB(p)));
        return hi - lo > 120;
    };
    auto green = [](unsigned long p) { return PixG(p) > 150 && PixR(p) < 100 && PixB(p) < 100; };
    auto magenta = [](unsigned long p) { return PixR(p) > 120 && PixB(p) > 120 && PixG(p) < 60; };

    // The fringed block on the left with its white contour lines, which
    // the tools' side does not have.
    EXPECT_GT(CountToolPixels(picture, 0, 0, mid, kHeight, saturated), 3000);
    EXPECT_GT(CountToolPixels(picture, 0, 0, mid, kHeight, white), 50);
    // The grey cut part on the right with green grid arrows over it and the
    // magenta resultant; no resultant on the block's side.
    EXPECT_GT(CountToolPixels(picture, mid, 0, kWidth, kHeight, IsGrey), 1000);
    const int yTop = kHeight / 2 - 35, yBottom = kHeight / 2 + 35;
    EXPECT_GT(CountToolPixels(picture, mid, yTop, kWidth, yBottom, green), 40);
    EXPECT_GT(CountToolPixels(picture, mid, 0, kWidth, kHeight, magenta), 10);
    EXPECT_EQ(CountToolPixels(picture, 0, 0, mid - 20, kHeight, magenta), 0);
}
