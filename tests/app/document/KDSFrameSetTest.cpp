// The application's frame set over the two-element fixture (a plate of
// nodes 1-4, element 10, and a beam from node 3 to node 5, element 20):
// its hooks, its display state and its overlays on pixels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "GLTestSupport.h"
#include "KDS2DLabelList.h"
#include "KDSFrameSet.h"
#include "KDSLabel.h"
#include "KDSLabelDrawer.h"
#include "KDSLabelGroup.h"
#include "KDSLabelManager.h"
#include "KDSMeasurement.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOColorLegend.h"
#include "VTODatabaseMetaData.h"
#include "VTODataManager.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOPick.h"
#include "VTOPart.h"
#include "VTOFrame.h"
#include "VTOIFSGeometry.h"
#include "VTOResultSettings.h"
#include "VornCompanionTest.h"

namespace {

// Colours the overlay tests look for: violet measurement lines, magenta filled highlighted sets,
// blue node numbers and boundary-condition text, red element numbers, grey label boxes and the
// white background.
const vorntest::RGB kViolet{180, 70, 255};
const vorntest::RGB kMagenta{255, 0, 255};
const vorntest::RGB kBlue{0, 0, 255};
const vorntest::RGB kRed{255, 0, 0};
const vorntest::RGB kGrey{240, 240, 240};
const vorntest::RGB kWhite{255, 255, 255};

class FrameSetTest : public ::testing::Test {
protected:
    // The order matters: the project is opened and registered with the data manager before the
    // generator is given the project's database ID, and the display model is generated last, which
    // must yield exactly one frame.
    void SetUp() override {
        VornTestReset();
        // Points the XDG config home at the test's temporary directory, so nothing the instance
        // reads or writes as user configuration touches the real home.
        setenv("XDG_CONFIG_HOME", m_config.Path().c_str(), 1);
        ASSERT_TRUE(m_instance.Init());
        m_project = new KDSProject();
        ASSERT_GE(m_instance.GetDataManager()->m_apDatabases.Add(m_project), 0);
        VTErrorBase errors;
        ASSERT_TRUE(m_project->OpenRaf(VORN_COMPANION_FIXTURES "/two-elements.raf", &errors));
        m_frameSet = new KDSFrameSet();
        m_frameSet->SetID(KDSFrameSet::FRAME_SET_ID);
        // This reference is the one released in TearDown.
        VTRefCountClass::AddRef(m_frameSet);
        ASSERT_GE(m_instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(m_frameSet), 0);
        ASSERT_TRUE(Generator()->SetDatabaseID(KDSProject::PROJECT_DATABASE_ID));
        ASSERT_TRUE(Generator()->SetStateID(1));
        Generator()->SetFEMModelID(1);
        ASSERT_TRUE(Generator()->GenerateDisplayModel(nullptr, -1, true, false));
        ASSERT_EQ(m_frameSet->GetNumFrames(), 1);
    }
    void TearDown() override {
        VTRefCountClass::Release(m_frameSet);
        VornTestReset();
    }

    VTFrameGenerator* Generator() { return m_frameSet->GetFrameGenerator(); }
    // The call log is searched for a substring; the displacement tests use "code=118" and
    // "code=119" to tell whether the node or element fetch was made.
    static bool LogHas(const char* text) { return std::string(VornTestCallLog()).find(text) != std::string::npos; }

    vorntest::TempDir m_config;
    VTDArireAPIInstance m_instance{1};
    KDSProject* m_project = nullptr;
    KDSFrameSet* m_frameSet = nullptr;
};

// Builds an integer array from a brace list, for the visibility and highlight calls.
VTIntArray IntArray(std::initializer_list<int> values) {
    VTIntArray out;
    for (int v : values) out.Add(v);
    return out;
}

}  // namespace

TEST_F(FrameSetTest, HooksTakeTheDocumentsNamesColoursAndPolicies) {
    // A result legend of the current fringe is titled with the menu entry's name.
    const VTDatabaseMetaData* meta = m_project->GetMetaData();
    int scalarId = -1;
    VTString first, second;
    // Takes the first scalar result for which the project gives names; `second` is the one the
    // legend should carry.
    for (int i = 0; scalarId < 0 && i < meta->m_apScalarInfo.GetNumItems(); ++i)
        if (m_project->GetResultNames(meta->m_apScalarInfo.GetAt(i)->GetID(), first, second))
            scalarId = meta->m_apScalarInfo.GetAt(i)->GetID();
    ASSERT_GT(scalarId, 0);
    Generator()->SetFringeResultID(VTResultID(scalarId, -1));
    VTColorLegend legend;
    legend.SetKind(VTColorLegend::KIND_RESULT);
    legend.SetResultID(VTResultID(scalarId, -1));
    legend.SetAutoDescription(true);
    // The legend of the current fringe result takes `second` as its fixed description, and
    // auto-description is switched off.
    m_frameSet->OnColorLegendCreated(&legend);
    EXPECT_FALSE(legend.GetAutoDescription());
    EXPECT_STREQ(legend.GetDescription().GetStr(), second.GetStr());
    // Another result's legend is left alone.
    VTColorLegend other;
    other.SetKind(VTColorLegend::KIND_RESULT);
    other.SetResultID(VTResultID(scalarId + 1, -1));
    other.SetAutoDescription(true);
    // Its result differs from the fringe result, so the hook leaves auto-description on.
    m_frameSet->OnColorLegendCreated(&other);
    EXPECT_TRUE(other.GetAutoDescription());

    VTScalarSettings scalar;
    scalar.SetAutoFullRange(true);
    // The hook returns false and turns off the automatic full range.
    EXPECT_FALSE(m_frameSet->OnScalarSettingsCreated(&scalar));
    EXPECT_FALSE(scalar.GetAutoFullRange());

    VTVectorSettings vectors;
    vectors.SetVectorColor(VTColorUbyte(1, 2, 3));
    m_frameSet->OnVectorSettingsCreated(&vectors);
    // Any colour set before the hook is replaced by black.
    EXPECT_EQ(vectors.GetVectorColor(), VTColorUbyte(0, 0, 0));

    // Part colour, alpha, visibility and smoothing come from the document.
    ASSERT_GE(m_project->GetNumPartAttributes(), 2);
    ASSERT_GE(m_frameSet->GetNumPartAttributes(), 2);
    // For the first two parts, the frame set's visibility and smoothing match the document's
    // record, and transparency is on exactly when the record's alpha is non-zero.
    for (int part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        const KDSPartAttributes& record = m_project->GetPartAttributes(part);
        const VTFrameSetPartAttributes* attributes = m_frameSet->GetPartAttributes(part);
        EXPECT_EQ(attributes->GetGeneral().visible, record.m_visible);
        EXPECT_EQ(attributes->GetGeneral().smooth, record.m_smooth);
        EXPECT_EQ(attributes->GetGeneral().transparent, record.m_alpha != 0);
    }
}

TEST_F(FrameSetTest, ModeShapesFetchNoFrameDisplacements) {
    VornTestClearCallLog();
    // Result ID 1000001 is treated as a mode shape: generating makes no node-displacement fetch,
    // and no node displacements are held.
    Generator()->SetDisplacementResultID(1000001);
    EXPECT_TRUE(m_frameSet->OnDisplayModelGenerated());
    EXPECT_FALSE(LogHas("code=118"));
    EXPECT_EQ(m_frameSet->GetNodeDisplacements(0), nullptr);

    // The frame's displacements: the master displacements are fetched only
    // when something asks for them, each kind on its own, once per frame ID.
    Generator()->SetDisplacementResultID(1);
    // With result 1, generation fetches nothing yet; the first GetNodeDisplacements makes the node
    // fetch (118) only, and the element fetch (119) waits for GetElementDisplacements.
    EXPECT_TRUE(m_frameSet->OnDisplayModelGenerated());
    EXPECT_FALSE(LogHas("code=118"));
    EXPECT_FALSE(LogHas("code=119"));
    ASSERT_NE(m_frameSet->GetNodeDisplacements(0), nullptr);
    EXPECT_TRUE(LogHas("code=118"));
    EXPECT_FALSE(LogHas("code=119"));
    EXPECT_EQ(m_frameSet->GetNodeDisplacements(0)->GetNumItems(), m_project->GetNodeCount());
    ASSERT_NE(m_frameSet->GetElementDisplacements(0), nullptr);
    EXPECT_TRUE(LogHas("code=119"));
    // After the log is cleared, a regeneration of the same frame ID still answers both arrays
    // without a new fetch.
    VornTestClearCallLog();
    EXPECT_TRUE(m_frameSet->OnDisplayModelGenerated());
    ASSERT_NE(m_frameSet->GetNodeDisplacements(0), nullptr);
    EXPECT_NE(m_frameSet->GetElementDisplacements(0), nullptr);
    EXPECT_FALSE(LogHas("code=118"));
    EXPECT_FALSE(LogHas("code=119"));
    // Back to a mode shape: none held.
    Generator()->SetDisplacementResultID(1000001);
    // Switching back to the mode shape empties the answer at once, without a regeneration.
    EXPECT_EQ(m_frameSet->GetNodeDisplacements(0), nullptr);
}

TEST_F(FrameSetTest, DisplacementScaleIgnoresFactorsThatScaleNothing) {
    m_frameSet->SetDisplacementScale(2.5f);
    EXPECT_FLOAT_EQ(m_frameSet->GetDisplacementScale(), 2.5f);
    // Zero, negative, NaN and infinite factors are each ignored, and 2.5 stays.
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) {
        m_frameSet->SetDisplacementScale(bad);
        EXPECT_FLOAT_EQ(m_frameSet->GetDisplacementScale(), 2.5f) << bad;
    }
}

TEST_F(FrameSetTest, MasterElementNeedsSurfacePolygons) {
    // The element is chosen by ID (10, the plate), becomes the highlighted element and brings its
    // surface polygons.
    EXPECT_TRUE(m_frameSet->SetMasterElement(10));
    EXPECT_EQ(m_frameSet->GetHighlightElementId(), 10);
    EXPECT_GT(m_frameSet->GetMasterElementPolygons().GetNumItems(), 0);
    // An unknown element ID is refused.
    EXPECT_FALSE(m_frameSet->SetMasterElement(999));
    // Element 20 loses its polygons: refused, the previous one stays.
    for (int p = 0; p < m_project->m_polygonCount; ++p)
        if (m_project->m_polygonElements[2 * p] == 2) m_project->m_polygonElements[2 * p] = -1;
    // The first value of each polygon's pair links it to its element (1 for the plate, 2 for the
    // beam in this fixture); with every link to the beam cut, it has no polygons and the plate
    // stays the master element.
    EXPECT_FALSE(m_frameSet->SetMasterElement(20));
    EXPECT_EQ(m_frameSet->GetHighlightElementId(), 10);
    m_frameSet->ClearMasterElement();
    EXPECT_EQ(m_frameSet->GetHighlightElementIndex(), -1);
    EXPECT_EQ(m_frameSet->GetMasterElementPolygons().GetNumItems(), 0);
}

TEST_F(FrameSetTest, PickedElementMadeInvisibleIsClearedAtTheNextGeneration) {
    VTPickRay ray;
    // The plate spans 0..1 in x and y, so a ray straight down from (0.5, 0.5, 10) hits its middle.
    ray.origin.Set(0.5f, 0.5f, 10.0f);
    ray.direction.Set(0.0f, 0.0f, -1.0f);
    // The pick gives the model's surface vertex and polygon of the hit.
    KDSPickResult pick;
    // PickAt reports the surface vertex, the polygon (whose first pair value 1 names the plate)
    // and part 0.
    ASSERT_TRUE(m_frameSet->PickAt(ray, 0, pick));
    EXPECT_GE(pick.m_index, 0);
    EXPECT_LT(pick.m_index, m_project->GetVertexCount());
    ASSERT_GE(pick.m_polygon, 0);
    EXPECT_EQ(m_project->m_polygonElements[2 * pick.m_polygon], 1);
    EXPECT_EQ(pick.m_item.GetPartIndex(), 0);
    ASSERT_TRUE(m_frameSet->PickMasterElement(ray, 0));
    EXPECT_TRUE(m_frameSet->HasMasterElement());
    EXPECT_EQ(m_frameSet->GetMasterElementId(), 10);
    EXPECT_GT(m_frameSet->GetPickedElementPolygons().GetNumItems(), 0);

    // Hiding the master element does not drop it at once; the pick is cleared only when the next
    // display-model generation sees that it is invisible.
    m_frameSet->SetElementsVisible(IntArray({m_frameSet->GetMasterElementIndex()}), false);
    EXPECT_TRUE(m_frameSet->HasMasterElement());
    EXPECT_TRUE(m_frameSet->OnDisplayModelGenerated());
    EXPECT_FALSE(m_frameSet->HasMasterElement());

    // A miss clears the pick.
    ray.origin.Set(50.0f, 50.0f, 10.0f);
    // At (50, 50) the ray misses the model, so the pick fails and the previous master element is
    // cleared.
    EXPECT_FALSE(m_frameSet->PickMasterElement(ray, 0));
    EXPECT_FALSE(m_frameSet->HasMasterElement());
}

TEST_F(FrameSetTest, SetVisibilitySkipsUnknownSets) {
    // One visibility flag per element: the plate at index 0 and the beam at index 1.
    ASSERT_EQ(m_frameSet->GetElementVisibility().GetNumItems(), 2);
    Generator()->SetSetMode(1);
    // Set 999 does not exist and is skipped; only set 14 counts.
    ASSERT_TRUE(Generator()->SetVisibleSetIDs(IntArray({999, 14})));
    // In mode 1 only the members of the listed sets stay visible: the plate is hidden and the beam
    // shown, node 1 (plate only) is hidden and node 5 shown.
    m_frameSet->ApplySetVisibility();
    // Set 14 holds the beam (element index 1).
    EXPECT_EQ(m_frameSet->GetElementVisibility()[0], 0);
    EXPECT_EQ(m_frameSet->GetElementVisibility()[1], 1);
    // Nodes 3 and 5 belong to the beam; node 1 only to the plate.
    EXPECT_EQ(m_frameSet->GetNodeVisibility()[0], 0);
    EXPECT_EQ(m_frameSet->GetNodeVisibility()[4], 1);

    // Mode 2 is the reverse: members of the listed sets are hidden, everything else is shown.
    Generator()->SetSetMode(2);
    ASSERT_TRUE(Generator()->SetVisibleSetIDs(IntArray({14})));
    m_frameSet->ApplySetVisibility();
    EXPECT_EQ(m_frameSet->GetElementVisibility()[0], 1);
    EXPECT_EQ(m_frameSet->GetElementVisibility()[1], 0);

    // Mode 0 changes no flag.
    Generator()->SetSetMode(0);
    m_frameSet->ApplySetVisibility();
    EXPECT_EQ(m_frameSet->GetElementVisibility()[1], 0);
    // Inverting flips every flag, so the plate turns from 1 to 0 while the beam, still 0 after
    // mode 0, becomes visible.
    m_frameSet->InvertElementVisibility();
    EXPECT_EQ(m_frameSet->GetElementVisibility()[0], 0);
    EXPECT_TRUE(m_frameSet->HasVisibleElements());
    m_frameSet->SetAllElementsVisible(false);
    EXPECT_FALSE(m_frameSet->HasVisibleElements());
}

TEST_F(FrameSetTest, HighlightsNodesAndSets) {
    // Node ID 5 maps to node index 4.
    EXPECT_TRUE(m_frameSet->SetHighlightNode(5));
    EXPECT_EQ(m_frameSet->GetHighlightNodeIndex(), 4);
    // An unknown node is refused, and the earlier highlight is cleared.
    EXPECT_FALSE(m_frameSet->SetHighlightNode(77));
    EXPECT_EQ(m_frameSet->GetHighlightNodeIndex(), -1);

    // Set 12 yields two highlighted polygons and a matching part entry for each.
    EXPECT_TRUE(m_frameSet->SetHighlightItems(IntArray({12})));
    EXPECT_EQ(m_frameSet->GetHighlightPolygons().GetNumItems(), 2);
    EXPECT_EQ(m_frameSet->GetHighlightParts().GetNumItems(), 2);
    // An unknown set adds nothing.
    EXPECT_TRUE(m_frameSet->SetHighlightItems(IntArray({12, 999})));
    // Any unknown set in the list leaves no polygons at all, though the call still succeeds.
    EXPECT_EQ(m_frameSet->GetHighlightPolygons().GetNumItems(), 0);
    // An empty list clears the highlight.
    EXPECT_TRUE(m_frameSet->SetHighlightItems(VTIntArray()));
    EXPECT_EQ(m_frameSet->GetHighlightParts().GetNumItems(), 0);
}

TEST_F(FrameSetTest, VectorSettingsOfAScalarResultChangeNothing) {
    const VTDatabaseMetaData* meta = m_project->GetMetaData();
    int scalarId = -1;
    VTString first, second;
    for (int i = 0; scalarId < 0 && i < meta->m_apScalarInfo.GetNumItems(); ++i)
        if (m_project->GetResultNames(meta->m_apScalarInfo.GetAt(i)->GetID(), first, second))
            scalarId = meta->m_apScalarInfo.GetAt(i)->GetID();
    ASSERT_GT(scalarId, 0);
    const int before = m_frameSet->GetNumVectorSettings();
    // A scalar result has no vectors, so no vector settings are added and no automatic scale is
    // computed.
    EXPECT_FALSE(m_frameSet->ApplyVectorSettings(scalarId));
    EXPECT_EQ(m_frameSet->GetNumVectorSettings(), before);
    float scale = 0.0f;
    EXPECT_FALSE(m_frameSet->ComputeAutoVectorScale(scale, scalarId, 0.3f));

    // The records' defaults.
    EXPECT_EQ(m_frameSet->GetVectorSettingsRecord().GetLineWidth(), 1);
    // The mass-vector record defaults to width 5 and cyan; the plain vector record defaults to
    // width 1 and a scale ratio of 0.3.
    EXPECT_EQ(m_frameSet->GetMassVectorSettingsRecord().GetLineWidth(), 5);
    EXPECT_EQ(m_frameSet->GetMassVectorSettingsRecord().m_color, VTColorUbyte(0, 255, 255));
    EXPECT_FLOAT_EQ(m_frameSet->GetVectorSettingsRecord().GetScaleRatio(), 0.3f);
}

// ---------------------------------------------------------------------------
// Overlays on pixels: 192 x 96 pixels over the model rectangle (-0.5, -0.5)
// to (5.5, 2.5), 32 pixels per unit, lighting off, white background.
// ---------------------------------------------------------------------------

namespace {

// The projection maps model x = (px / 32) - 0.5 and y = (py / 32) - 0.5, so node 2 at (1, 0) lands
// on pixel (48, 16) and node 5 at (2, 1) on (80, 48); kSize is the height.
class OverlayTest : public FrameSetTest {
protected:
    static constexpr int kWidth = 192;
    static constexpr int kSize = 96;

    void SetUp() override {
        FrameSetTest::SetUp();
        // If the base setup failed fatally, the GL context is not touched.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(m_gl.IsValid());
        // SetRenderContext returns null on success.
        ASSERT_EQ(nullptr, m_dc.SetRenderContext(&m_gl.Context()));
        ASSERT_TRUE(m_dc.MakeCurrent());
    }
    void TearDown() override {
        m_dc.ReleaseRenderContext();
        FrameSetTest::TearDown();
    }

    // Clears and draws the overlays of frame 0.
    bool Draw(VTView* view = nullptr) {
        // Viewport and projection are set on every draw, and the buffer is cleared to white with
        // depth 1, so each draw starts from the same state; queued labels are drawn and then
        // cleared so that none carry over to the next draw.
        EXPECT_TRUE(m_dc.SetViewport(0, 0, kWidth, kSize, 1));
        EXPECT_TRUE(m_dc.SetProjection(-20.0f, 20.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                       VTFloatRect(-0.5f, -0.5f, 5.5f, 2.5f), 1));
        m_dc.UpdateModelViewMatrix();
        m_dc.SetModelRadius(2.0f);
        m_dc.SetLighting(false);
        m_dc.SetDepthTest(true);
        glClearColor(1, 1, 1, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const bool ok = m_frameSet->DrawOverlay(&m_dc, view ? view : &m_view, 0);
        m_dc.DrawQueuedLabels();
        m_dc.ClearQueuedLabels();
        glFinish();
        return ok;
    }

    // Counts exact colour matches in the inclusive pixel box; rows are read three bytes per pixel
    // in the order they come back, where y grows with the model's y, as the expected positions
    // show.
    int Count(const vorntest::RGB& colour, int x0 = 0, int y0 = 0, int x1 = kWidth - 1, int y1 = kSize - 1) {
        const std::vector<unsigned char> pixels = m_gl.ReadPixels();
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const unsigned char* p = &pixels[3 * (size_t(y) * kWidth + size_t(x))];
                if (p[0] == colour.r && p[1] == colour.g && p[2] == colour.b) ++n;
            }
        return n;
    }

    // The leftmost, lowest, rightmost and highest pixel of a colour (with
    // `other`, of every pixel not of that colour).
    bool Bounds(const vorntest::RGB& colour, int box[4], bool other = false) {
        const std::vector<unsigned char> pixels = m_gl.ReadPixels();
        // The box starts inverted so that the first match sets all four sides; if nothing matches,
        // box[2] stays -1 and the result is false.
        box[0] = box[1] = kWidth;
        box[2] = box[3] = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned char* p = &pixels[3 * (size_t(y) * kWidth + size_t(x))];
                // A pixel is skipped when its match result equals `other`, so with `other` set
                // only the non-matching pixels widen the box.
                if ((p[0] == colour.r && p[1] == colour.g && p[2] == colour.b) == other) continue;
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x);
                box[3] = std::max(box[3], y);
            }
        return box[2] >= 0;
    }

    vorntest::OffscreenGL m_gl{kWidth, kSize};
    VTDrawContext m_dc;
    KDSView m_view;
};

}  // namespace

TEST_F(OverlayTest, OnlyMeasurementsWhenEverythingElseIsOff) {
    // From node 2 (1, 0) to node 3 (1, 1).
    m_frameSet->GetMeasurements()->Add(KDSMeasurement(1, 2));
    ASSERT_TRUE(Draw());
    // Nodes 2 and 3 are at pixels (48, 16) and (48, 48); the box 44..52 by 20..44 lies on the line
    // between them, away from the end markers.
    EXPECT_GT(Count(kViolet, 44, 20, 52, 44), 10);
    EXPECT_EQ(Count(kBlue), 0);
    EXPECT_EQ(Count(kRed), 0);

    m_frameSet->m_bShowMasterNodeNumbers = true;
    ASSERT_TRUE(Draw());
    EXPECT_GT(Count(kBlue), 0);
    EXPECT_GT(Count(kViolet), 10);

    // No document: nothing.
    KDSFrameSet alone;
    // A frame set that has no document draws nothing and returns false.
    EXPECT_FALSE(alone.DrawOverlay(&m_dc, &m_view, 0));
}

TEST_F(OverlayTest, MeasurementWithOneUndefinedEndDrawsOneMarker) {
    // Node index 999 is no node: its end is undefined.
    m_frameSet->GetMeasurements()->Add(KDSMeasurement(1, 999));
    ASSERT_TRUE(Draw());
    int box[4];
    // The extent of everything that is not white, which must stay within 8 pixels of node 2's
    // pixel.
    ASSERT_TRUE(Bounds(kWhite, box, true));
    // Only the marker around node 2 at pixel (48, 16): no line, no label.
    EXPECT_GE(box[0], 40);
    EXPECT_LE(box[2], 56);
    EXPECT_GE(box[1], 8);
    EXPECT_LE(box[3], 24);
}

TEST_F(OverlayTest, HighlightedSetsOnlyInSetModeZero) {
    ASSERT_TRUE(m_frameSet->SetHighlightItems(IntArray({12})));
    // The plate covers pixels 16..48 both ways; the counted box 20..44 lies inside its fill.
    ASSERT_TRUE(Draw());
    // The plate (pixels 16..48) is filled magenta.
    EXPECT_GT(Count(kMagenta, 20, 20, 44, 44), 500);
    for (int mode : {1, 2}) {
        Generator()->SetSetMode(mode);
        ASSERT_TRUE(Draw());
        EXPECT_EQ(Count(kMagenta), 0) << mode;
    }
    // A highlight entry naming a polygon the drawn part lacks is skipped.
    Generator()->SetSetMode(0);
    m_frameSet->SetHighlightItems(IntArray({12}));
    // The stored highlight arrays are altered in place to name polygon 1000 and part 77; the draw
    // must still succeed.
    const_cast<VTIntArray&>(m_frameSet->GetHighlightPolygons())[0] = 1000;
    const_cast<VTIntArray&>(m_frameSet->GetHighlightParts())[1] = 77;
    EXPECT_TRUE(Draw());
}

TEST_F(OverlayTest, BoundaryConditionLabelShowsTheNodeAndItsCodes) {
    m_frameSet->m_bShowBoundaryConditions = true;
    ASSERT_TRUE(Draw());
    int box[4];
    ASSERT_TRUE(Bounds(kGrey, box));
    KDSLabelDrawer drawer(&m_dc);
    int extent[2];
    // The text is measured with the same drawer and context, so the expected width follows
    // whatever font the context has.
    drawer.GetLabelExtent(extent, &m_dc, VTLabel("Node 1: 1 1 1 0 0 0"));
    ASSERT_GT(extent[0], 0);
    // The box around the text: w + 6 wide with a one-pixel frame.
    EXPECT_NEAR(box[2] - box[0] + 1, extent[0] + 4, 1);
    EXPECT_GT(Count(kBlue), 0);
}

TEST_F(OverlayTest, ElementNumbersFollowTheFramesElementDisplacements) {
    m_frameSet->m_bShowMasterElementNumbers = true;
    // Only the beam's number.
    m_frameSet->SetElementsVisible(IntArray({0}), false);
    // With the plate hidden, only the beam's number is drawn in red.
    ASSERT_TRUE(Draw());
    int still[4];
    ASSERT_TRUE(Bounds(kRed, still));

    Generator()->SetDisplacementResultID(1);
    ASSERT_TRUE(m_frameSet->OnDisplayModelGenerated());
    // With this part attribute on and a scale of 2, the frame set reports that it draws displaced
    // shapes.
    m_frameSet->SetCommonPartAttributeBool(16003, true, 0, -1);
    m_frameSet->SetDisplacementScale(2.0f);
    ASSERT_TRUE(m_frameSet->IsDrawnDisplaced());
    const VTVectorArray* displacements = m_frameSet->GetElementDisplacements(0);
    ASSERT_NE(displacements, nullptr);
    ASSERT_EQ(displacements->GetNumItems(), 2);
    const VTVector d = (*displacements)[1];
    ASSERT_FALSE(d.IsUndefined());
    ASSERT_TRUE(Draw());
    int moved[4];
    ASSERT_TRUE(Bounds(kRed, moved));
    // Expected shift = scale x displacement x 32 pixels per unit; a beam displacement of 0.25 in
    // x, for example, moves the number 2 x 0.25 x 32 = 16 pixels.
    EXPECT_NEAR(moved[0] - still[0], 2.0f * d.x * 32.0f, 1.5f);
    EXPECT_NEAR(moved[1] - still[1], 2.0f * d.y * 32.0f, 1.5f);
}

TEST_F(OverlayTest, DetachedLabelIsDrawnAtItsNodeFirstThenByItsRectangle) {
    const std::string path = m_config.File("labels.pfl");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Two node labels in one group, heading g; the first one's text is then replaced by three
    // lines.
    std::fputs("BEGINLABEL\nHEADING g\nNODELABEL 2 on node two\nNODELABEL 3 three\nENDLABEL\n", file);
    std::fclose(file);
    ASSERT_TRUE(m_project->LoadLabels(path.c_str(), nullptr, nullptr));
    KDSLabelManager* labels = m_project->GetLabelManager();
    labels->SetGroupVisible(true, 0);
    KDSLabel* label = labels->GetGroup(0)->GetLabel(0);
    label->m_text = "one\ntwo\nthree";
    ASSERT_TRUE(m_view.Get2DLabels().Add(label));
    KDS2DLabel* entry = m_view.Get2DLabels().GetAt(0);
    EXPECT_FALSE(entry->IsRectangleDefined());

    // The first draw places the detached label at its node and defines its rectangle from there.
    ASSERT_TRUE(Draw());
    ASSERT_TRUE(entry->IsRectangleDefined());
    // Drawn at node 2, pixel (48, 16).
    int x = 0, y = 0;
    entry->GetWindowPosition(kWidth, kSize, x, y);
    EXPECT_NEAR(x, 48, 1);
    EXPECT_NEAR(y, 16, 1);
    // Three lines: three line heights plus 6 pixels.
    VTBitmapFont* font = m_dc.GetFont(0);
    const int flags = font->GetFlags();
    // The extent is measured with the font made bold, as the expected box size assumes, and the
    // old flags are put back so later draws are unchanged.
    font->SetFlags(VTBitmapFont::BOLD);
    KDSLabelDrawer drawer(&m_dc);
    int extent[2];
    drawer.GetLabelExtent(extent, &m_dc, VTLabel("one\ntwo\nthree"));
    font->SetFlags(flags);
    const VTFloatRect& r = entry->GetRectangle();
    // Height is three line heights plus 6 pixels, and width is the text extent plus 6, both
    // converted from viewport fractions.
    EXPECT_NEAR((r.y1 - r.y0) * kSize, 3 * extent[1] + 6, 0.5);
    EXPECT_NEAR((r.x1 - r.x0) * kWidth, extent[0] + 6, 0.5);

    // Moved box: later draws place it by its rectangle.
    entry->UpdateRectangle(10, 60, kWidth, kSize);
    // Once moved, the rectangle decides the position: the label stays at (10, 60) and its
    // pale-yellow box shows there.
    ASSERT_TRUE(Draw());
    entry->GetWindowPosition(kWidth, kSize, x, y);
    EXPECT_NEAR(x, 10, 1);
    EXPECT_NEAR(y, 60, 1);
    EXPECT_GT(Count(vorntest::RGB{255, 255, 204}, 10, 60, 30, 70), 20);
}

TEST_F(OverlayTest, UserLabelsOfVisibleGroupsAtTheirNodes) {
    const std::string path = m_config.File("labels.pfl");
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // Node 999 does not exist, so only the label of node 5 can appear.
    std::fputs("BEGINLABEL\nHEADING g\nNODELABEL 5 five\nNODELABEL 999 nowhere\nENDLABEL\n", file);
    std::fclose(file);
    ASSERT_TRUE(m_project->LoadLabels(path.c_str(), nullptr, nullptr));
    const vorntest::RGB yellow{255, 255, 204};
    // A hidden group draws nothing.
    ASSERT_TRUE(Draw());
    // The group starts hidden, so no label box is drawn.
    EXPECT_EQ(Count(yellow), 0);
    m_project->GetLabelManager()->SetGroupVisible(true, 0);
    ASSERT_TRUE(Draw());
    // Node 5 (2, 1) is at pixel (80, 48): the label's box starts there.
    int box[4];
    ASSERT_TRUE(Bounds(yellow, box));
    // The box begins about one pixel right of and above node 5's pixel (80, 48).
    EXPECT_NEAR(box[0], 81, 2);
    EXPECT_NEAR(box[1], 49, 2);
    // A hidden node hides its label.
    m_frameSet->SetElementsVisible(IntArray({1}), false);
    // Hiding the beam hides node 5, which only the beam uses, and with it the label.
    ASSERT_TRUE(Draw());
    EXPECT_EQ(Count(yellow), 0);
}

// Labels detached into a view, then a label file read again and the close of
// the document: each time the view's detached labels of the replaced labels
// go first, so the next overlay draw reads none of them (the address
// checker of the test build would stop it).
TEST_F(OverlayTest, ReplacedLabelsLeaveNoDetachedLabelsInTheViews) {
    const std::string path = m_config.File("labels.pfl");
    ASSERT_TRUE(vorntest::WriteFile(path, "BEGINLABEL\nHEADING g\nNODELABEL 2 two\nNODELABEL 5 five\nENDLABEL\n"));
    // A view of the engine, as the application's window shows one.
    KDSView* live = new KDSView();
    // Unlike m_view, this view is registered with the instance's view manager.
    ASSERT_GE(m_instance.GetDisplayManager()->GetViewManager()->AddView(live), 0);
    // Reads the file, shows its group, detaches every visible label into the live view and draws
    // once so each gets a rectangle.
    auto detachAll = [&]() {
        ASSERT_TRUE(m_project->LoadLabels(path.c_str(), nullptr, nullptr));
        m_project->GetLabelManager()->SetGroupVisible(true, 0);
        std::vector<const KDSLabel*> shown;
        m_project->GetLabelManager()->GetVisibleLabels(shown);
        ASSERT_TRUE(live->Attach2DLabels(shown));
        ASSERT_TRUE(Draw(live));
        ASSERT_EQ(live->Get2DLabels().GetNumItems(), 2);
        EXPECT_TRUE(live->Get2DLabels().GetAt(0)->IsRectangleDefined());
    };
    detachAll();
    ASSERT_TRUE(m_project->LoadLabels(path.c_str(), nullptr, nullptr));
    // Reading the file again replaces the labels, and the view's detached entries are gone before
    // the next draw.
    EXPECT_EQ(live->Get2DLabels().GetNumItems(), 0);
    ASSERT_TRUE(Draw(live));
    // The new labels draw at their nodes once their group is shown.
    m_project->GetLabelManager()->SetGroupVisible(true, 0);
    ASSERT_TRUE(Draw(live));
    EXPECT_GT(Count(vorntest::RGB{255, 255, 204}), 0);

    detachAll();
    // Closing the document drops its label manager and the view's detached entries with it.
    m_project->Close();
    EXPECT_EQ(m_project->GetLabelManager(), nullptr);
    EXPECT_EQ(live->Get2DLabels().GetNumItems(), 0);
}
