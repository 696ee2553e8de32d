// Drawing of parts and frames on the off-screen context: colours, fringes,
// styles, paths, culling, sorted transparency, symmetry copies and min/max
// labels, checked on pixels read back (orthographic, lighting off).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "../data/ElementModels.h"
#include "ElementParts.h"
#include "GLTestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTODataManager.h"
#include "VTODrawContext.h"
#include "VTOElementExpansion.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOFramebuffer.h"
#include "VTOGLExtensions.h"
#include "VTORenderContext.h"
#include "VTOIFSGeometry.h"
#include "VTOMirrorHandler.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartLabelSelection.h"
#include "VTOPartResults.h"
#include "VTOResultSettings.h"
#include "VTOShaderProgram.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"

namespace {

using vorntest::RGB;
typedef VTFrameSetPartAttributes PA;

const int kSize = 64;
const RGB kBlack{0, 0, 0};

// A draw context that records the labels queued in it.
class RecordingContext : public VTDrawContext {
public:
    bool AddTextLabel(const VTVector& position, const VTString& text, const VTubyte* rgb) override {
        texts.push_back(text.GetStr());
        positions.push_back(position);
        colors.push_back(rgb ? RGB{rgb[0], rgb[1], rgb[2]} : kBlack);
        return VTDrawContext::AddTextLabel(position, text, rgb);
    }
    std::vector<std::string> texts;
    std::vector<VTVector> positions;
    std::vector<RGB> colors;
};

// A frame that counts its part drawings (one per symmetry copy).
class CountingFrame : public VTFrame {
public:
    bool DrawParts(VTDrawContext* dc, VTView* view, VTFrameDrawInfo* info, VTIntArray& levels, VTIntArray& normal,
                   VTIntArray& hiddenLines, VTIntArray& none, VTIntArray& transparent, VTIntArray& hidden) override {
        ++calls;
        lastNormal.clear();
        for (int i = 0; i < normal.GetNumItems(); ++i) lastNormal.push_back(normal[i]);
        lastTransparent = transparent.GetNumItems();
        return VTFrame::DrawParts(dc, view, info, levels, normal, hiddenLines, none, transparent, hidden);
    }
    int calls = 0;
    std::vector<int> lastNormal;
    int lastTransparent = 0;
};

int g_abortCalls = 0;
int g_abortAfter = 0;
bool AbortAfter(const VTDrawAbortInfo*, void*) { return ++g_abortCalls >= g_abortAfter; }

// A frame set with one frame, an orthographic view of the square
// [0, 10] x [0, 10] looking down z, and parts made of quads.
class PartDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        VTRefCountClass::AddRef(frameSet);
        frame = new CountingFrame();
        frame->SetFrameSet(frameSet);
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        ASSERT_EQ(nullptr, dc.SetRenderContext(&gl.Context()));
        ASSERT_TRUE(dc.MakeCurrent());
        ASSERT_TRUE(dc.SetViewport(0, 0, kSize, kSize, 1));
        ASSERT_TRUE(dc.SetProjection(-50.0f, 50.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC,
                                     VTFloatRect(0.0f, 0.0f, 10.0f, 10.0f), 1));
        dc.UpdateModelViewMatrix();
        dc.SetDepthTest(true);
        dc.SetLighting(false);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.GetSettings()->GetRenderSettings()->SetPolygonOffset(false);
    }
    void TearDown() override {
        dc.ClearQueuedLabels();
        dc.ReleaseRenderContext();
        VTRefCountClass::Release(frameSet);
    }

    // A part of quads over node positions (x, y, z) with lighting off.
    VTPart* AddPart(const std::vector<VTVector>& nodes, const std::vector<std::vector<int>>& polygons) {
        VTPart* part = frameSet->CreatePart();
        part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
        EXPECT_GE(frame->AddPart(part), 0);
        EXPECT_TRUE(frameSet->SetNumPartAttributes(frame->GetNumParts()));
        VTNodes* data = new VTNodes();
        for (const VTVector& v : nodes) data->AddNode(v);
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(data);
        part->SetNodes(display);
        VTPartIFS* ifs = new VTPartIFS();
        int connects = 0;
        for (const auto& p : polygons) connects += int(p.size());
        EXPECT_TRUE(ifs->GetIFS()->Allocate(int(polygons.size()), connects, true, 0, false, false, false));
        int element = 0;
        for (const auto& p : polygons) EXPECT_TRUE(ifs->GetIFS()->AddPolygon(p.data(), VTubyte(p.size()), element++));
        ifs->GetIFS()->ComputePolygonSizeCode();
        part->SetPartIFS(ifs);
        part->GetPartAttributes()->SetLighting(false);
        return part;
    }
    // A part of finite elements, its surface made of all element faces;
    // with user IDs of the elements and nodes when given.
    VTPart* AddElementPart(const std::vector<elementmodels::Element>& list, const std::vector<VTVector>& points,
                           const std::vector<int>& elementIDs = {}, const std::vector<int>& nodeIDs = {}) {
        VTPart* part = frameSet->CreatePart();
        part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
        EXPECT_GE(frame->AddPart(part), 0);
        EXPECT_TRUE(frameSet->SetNumPartAttributes(frame->GetNumParts()));
        VTDataFEMElements* elements = new VTDataFEMElements();
        VTNodes* nodes = new VTNodes(!nodeIDs.empty());
        elementmodels::Fill(elements, list);
        if (!elementIDs.empty()) {
            // Filled again as the readers fill elements with IDs.
            const VTIntArray connects = elements->GetConnects();
            const VTIntArray starts = elements->GetElementStarts();
            EXPECT_TRUE(elements->Allocate(int(list.size()), connects.GetNumItems(), true, true, false, 0, true));
            for (size_t e = 0; e < list.size(); ++e) {
                EXPECT_TRUE(elements->SetElementNodeStart(int(e), starts[int(e)]));
                EXPECT_TRUE(elements->SetElementType(int(e), list[e].type));
                EXPECT_TRUE(elements->SetElementNodes(int(e), list[e].nodes.data()));
                (*elements->GetElementIDs())[int(e)] = elementIDs[e];
            }
        }
        if (nodeIDs.empty()) {
            elementmodels::FillNodes(nodes, points);
        } else {
            for (size_t i = 0; i < points.size(); ++i) EXPECT_GE(nodes->AddNode(points[i], nodeIDs[i]), 0);
            nodes->ComputeBoundingBox();
        }
        elementparts::AttachModel(part, elements, nodes);
        part->GetPartIFS()->GetIFS()->ComputePolygonSizeCode();
        part->GetPartAttributes()->SetLighting(false);
        return part;
    }
    // One quad at depth z over [x0, x1] x [y0, y1].
    VTPart* AddQuad(float x0, float y0, float x1, float y1, float z = 0.0f) {
        return AddPart({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {{0, 1, 2, 3}});
    }
    // A scalar result with the mapping and values, and its colour indices.
    void SetResult(VTPart* part, int mapping, const std::vector<float>& values) {
        VTDataPartScalarResult* data = new VTDataPartScalarResult();
        data->SetMapping(mapping);
        data->SetNumResults(int(values.size()), false);
        for (size_t i = 0; i < values.size(); ++i) data->SetValue(int(i), values[i]);
        VTPartScalarResult* result = new VTPartScalarResult();
        result->SetResultID(VTResultID(5, -1));
        result->SetDataResult(data);
        part->SetPartScalarResult(result);
        ASSERT_TRUE(result->UpdateFringeColors(legend, part));
    }
    // The result legend of the frame set, uploaded for textured fringes.
    void MakeLegend(bool textured, bool transparentAbove = false) {
        legend = new VTColorLegend();
        legend->SetKind(VTColorLegend::KIND_RESULT);
        legend->SetResultID(VTResultID(5, -1));
        legend->SetTexturedFringes(textured);
        if (transparentAbove) legend->SetAboveColor(VTColorUbyte(255, 255, 255), 128);
        ASSERT_TRUE(legend->Recompute());
        ASSERT_GE(frameSet->GetColorLegendHandler()->AddLegend(legend), 0);
        frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(5, -1));
        ASSERT_TRUE(dc.AddFrameSetDisplayLists(frameSet->GetID()));
        ASSERT_TRUE(dc.SelectFrameSetDisplayLists(frameSet->GetID()));
        VTDisplayListArray& textures = dc.GetCurrentFrameSetDisplayLists()->GetLegendTextures();
        textures.SetDisplayListMode(false);
        ASSERT_TRUE(textures.SetNumLists(legend->GetTextureIndex() + 1));
        ASSERT_TRUE(textures.Create());
        glBindTexture(GL_TEXTURE_2D, textures.GetID(legend->GetTextureIndex()));
        ASSERT_TRUE(legend->UploadTexture());
        glBindTexture(GL_TEXTURE_2D, 0);
        dc.InvalidateTextureCache();
    }
    RGB At(float x, float y) {
        glFinish();
        return gl.Pixel(int(x / 10.0f * kSize), int(y / 10.0f * kSize));
    }
    bool Draw(VTPart* part, bool moving = false) {
        return part->Draw(&dc, view.GetSettings(), moving, true, 0);
    }
    static bool Bluish(const RGB& c) { return c.b > 150 && c.r < 100; }
    static bool Reddish(const RGB& c) { return c.r > 150 && c.b < 100; }

    vorntest::OffscreenGL gl{kSize, kSize};
    RecordingContext dc;
    VTViewManager manager{nullptr};
    VTView view{1};
    VTFrameSet* frameSet = new VTFrameSet();
    CountingFrame* frame = nullptr;
    VTColorLegend* legend = nullptr;
};

TEST_F(PartDrawTest, DepthOnlyDrawsEveryPolygonSizeInTheCurrentColourAndSkipsFlaggedOnes) {
    // A triangle, a quad, a pentagon, and a flagged quad, side by side.
    VTPart* part = AddPart({{0.5f, 0.5f, 0}, {2, 0.5f, 0}, {0.5f, 2, 0},
                            {3, 0.5f, 0}, {5, 0.5f, 0}, {5, 2.5f, 0}, {3, 2.5f, 0},
                            {6, 0.5f, 0}, {8, 0.5f, 0}, {8.5f, 1.5f, 0}, {7, 2.5f, 0}, {6, 2, 0},
                            {3, 5, 0}, {5, 5, 0}, {5, 7, 0}, {3, 7, 0}},
                           {{0, 1, 2}, {3, 4, 5, 6}, {7, 8, 9, 10, 11}, {12, 13, 14, 15}});
    part->SetPolygonFlagBits(3, 1, true);
    glColor3ub(255, 0, 0);
    ASSERT_TRUE(part->DrawDepthOnly(&dc));
    EXPECT_EQ(At(1.0f, 1.0f), (RGB{255, 0, 0}));
    EXPECT_EQ(At(4.0f, 1.5f), (RGB{255, 0, 0}));
    EXPECT_EQ(At(7.0f, 1.5f), (RGB{255, 0, 0}));
    EXPECT_EQ(At(4.0f, 6.0f), (RGB{0, 0, 0}));
    EXPECT_EQ(At(1.8f, 1.8f), (RGB{0, 0, 0}));  // beside the triangle
}

TEST_F(PartDrawTest, PaletteColourAndUndefinedFringeColour) {
    VTPart* part = AddQuad(2, 2, 8, 8);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), (RGB{255, 0, 0}));
    EXPECT_EQ(At(1, 1), kBlack);
    // Fringes without a result draw the all-undefined colour.
    part->GetPartAttributes()->SetDrawFringeColors(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), (RGB{150, 150, 150}));
}

TEST_F(PartDrawTest, NodeFringesRunFromBlueToRedWithColours) {
    for (bool textured : {false, true}) {
        SCOPED_TRACE(textured);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frameSet->GetColorLegendHandler();
        MakeLegend(textured);
        VTPart* part = AddQuad(0, 0, 10, 10);
        SetResult(part, 1, {0.0f, 0.0f, 1.0f, 1.0f});
        part->GetPartAttributes()->SetDrawFringeColors(true);
        ASSERT_TRUE(Draw(part));
        const RGB low = At(5, 0.5f), high = At(5, 9.5f);
        EXPECT_TRUE(Bluish(low)) << int(low.r) << " " << int(low.g) << " " << int(low.b);
        EXPECT_TRUE(Reddish(high)) << int(high.r) << " " << int(high.g) << " " << int(high.b);
        frame->RemovePartsFrom(0);
        dc.DeleteAllFrameSetDisplayLists(true);
    }
}

TEST_F(PartDrawTest, FrameSetFringeUpdateGivesThePartsItsColours) {
    // No colour indices by hand: the frame set's update computes them.
    MakeLegend(false);
    VTPart* part = AddQuad(0, 0, 10, 10);
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    data->SetMapping(1);
    data->SetNumResults(4, false);
    const float values[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) data->SetValue(i, values[i]);
    VTPartScalarResult* result = new VTPartScalarResult();
    result->SetResultID(VTResultID(5, -1));
    result->SetDataResult(data);
    part->SetPartScalarResult(result);
    part->GetPartAttributes()->SetDrawFringeColors(true);
    EXPECT_EQ(VTPartScalarResult::GetOwnColorIndices(result), nullptr);

    VTScalarSettings* settings = new VTScalarSettings();
    settings->SetResultID(VTResultID(5, -1));
    ASSERT_TRUE(frameSet->AddScalarSettings(settings));
    frameSet->UpdateFringesAndContours(VTResultID(5, -1), true);
    ASSERT_NE(VTPartScalarResult::GetOwnColorIndices(result), nullptr);
    ASSERT_TRUE(Draw(part));
    EXPECT_TRUE(Bluish(At(5, 0.5f)));
    EXPECT_TRUE(Reddish(At(5, 9.5f)));
}

// Fringes through the legend texture as the frame set uploads it, lit and
// unlit, immediate and from vertex buffers: the legend's colours show, never
// the white of an untextured surface.
TEST_F(PartDrawTest, TexturedFringesShowTheLegendColoursOnEveryPath) {
    struct Case {
        bool textured, lit, buffers;
    };
    const Case cases[] = {{false, false, false}, {true, false, false}, {true, true, false},
                          {true, false, true},   {true, true, true},   {false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "textured " << c.textured << " lit " << c.lit << " buffers " << c.buffers);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        legend = new VTColorLegend();
        legend->SetKind(VTColorLegend::KIND_RESULT);
        legend->SetResultID(VTResultID(5, -1));
        legend->SetTexturedFringes(c.textured);
        ASSERT_TRUE(legend->Recompute());
        ASSERT_GE(frameSet->GetColorLegendHandler()->AddLegend(legend), 0);
        frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(5, -1));
        ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, true));
        VTFrameSetCtxObj* buffers = nullptr;
        if (c.buffers) {
            buffers = new VTFrameSetCtxObj(frameSet->GetID());
            ASSERT_TRUE(dc.AddFrameSetContextObject(buffers));
            ASSERT_TRUE(buffers->SetNumParts(dc.GetRenderContext(), 1));
        }
        view.GetSettings()->GetRenderSettings()->SetUseVertexBuffers(c.buffers);
        VTPart* part = AddQuad(0, 0, 10, 10);
        SetResult(part, 1, {0.0f, 0.0f, 1.0f, 1.0f});
        part->GetPartAttributes()->SetDrawFringeColors(true);
        part->GetPartAttributes()->SetLighting(c.lit);
        ASSERT_TRUE(Draw(part));
        // The fixture has no light: a lit part shows the legend colours
        // darkened by the ambient term, so the hue is checked.
        auto blue = [](const RGB& p) { return p.b > 30 && p.b > 3 * p.r; };
        auto red = [](const RGB& p) { return p.r > 30 && p.r > 3 * p.b; };
        auto grey = [](const RGB& p) {
            return std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) < 20;
        };
        const RGB low = At(5, 0.5f), high = At(5, 9.5f), mid = At(5, 5);
        EXPECT_TRUE(blue(low)) << int(low.r) << " " << int(low.g) << " " << int(low.b);
        EXPECT_TRUE(red(high)) << int(high.r) << " " << int(high.g) << " " << int(high.b);
        EXPECT_FALSE(grey(mid)) << int(mid.r) << " " << int(mid.g) << " " << int(mid.b);
        if (!c.lit) {
            EXPECT_TRUE(Bluish(low));
            EXPECT_TRUE(Reddish(high));
        }
        if (c.buffers && VTOGLExtensions::IsVBOSupported(dc.GetRenderContext()->GetExtensions()) && c.textured) {
            EXPECT_EQ(buffers->GetPart(0)->GetState(), 1);
        }
        frame->RemovePartsFrom(0);
        frameSet->GetColorLegendHandler()->DeleteAll();
        if (buffers) dc.ReleaseAllFrameSetContextObjects(dc.GetRenderContext());
        dc.DeleteAllFrameSetDisplayLists(true);
    }
}

// A textured legend with transparent levels blends through the
// transparent-legend program while lit, and leaves it unused afterwards;
// unlit it draws without the program.
TEST_F(PartDrawTest, TransparentLegendLevelsUseTheBlendingProgramWhileLit) {
    MakeLegend(true, true);
    ASSERT_TRUE(legend->HasTransparency());
    VTPart* part = AddQuad(0, 0, 10, 10);
    SetResult(part, 1, {0.0f, 0.0f, 1.0f, 1.0f});
    PA* a = part->GetPartAttributes();
    a->SetDrawFringeColors(true);
    a->SetLighting(false);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(dc.GetShaderPrograms()->GetByID(10001), nullptr);
    const RGB unlit = At(5, 0.5f);
    EXPECT_TRUE(Bluish(unlit)) << int(unlit.r) << " " << int(unlit.g) << " " << int(unlit.b);

    if (!dc.GetRenderContext()->IsVersionAtLeast(2, 0)) GTEST_SKIP();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    a->SetLighting(true);
    ASSERT_TRUE(Draw(part));
    VTShaderProgram* program = dc.GetShaderPrograms()->GetByID(10001);
    ASSERT_NE(program, nullptr);
    EXPECT_FALSE(program->IsInUse(dc.GetRenderContext()));
    const RGB lit = At(5, 0.5f);
    EXPECT_TRUE(lit.b > lit.r && lit.b > 0) << int(lit.r) << " " << int(lit.g) << " " << int(lit.b);
}

TEST_F(PartDrawTest, ElementMappingGivesOneFlatColourPerPolygon) {
    MakeLegend(false);
    VTPart* part = AddPart({{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {0, 10, 0}, {5, 10, 0}, {10, 10, 0}},
                           {{0, 1, 4, 3}, {1, 2, 5, 4}});
    SetResult(part, 2, {0.0f, 1.0f});
    part->GetPartAttributes()->SetDrawFringeColors(true);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(0.5f, 5), At(4.5f, 5));
    EXPECT_EQ(At(5.5f, 5), At(9.5f, 5));
    EXPECT_TRUE(Bluish(At(2, 5)));
    EXPECT_TRUE(Reddish(At(8, 5)));
}

// Surfaces reach OpenGL in client-array batches of a few thousand vertices:
// a part far longer than one batch, a bound buffer object, polygons of more
// than four nodes between batches and the array state afterwards.
TEST_F(PartDrawTest, LongPartsAndLargePolygonsKeepEveryPolygonAndItsColour) {
    MakeLegend(false);
    // 3000 quads (12000 vertices) side by side, coloured by element from
    // blue at the left to red at the right.
    const int n = 3000;
    std::vector<VTVector> nodes;
    std::vector<std::vector<int>> quads;
    std::vector<float> values;
    for (int i = 0; i <= n; ++i) {
        nodes.push_back(VTVector(10.0f * i / n, 0.0f, 0.0f));
        nodes.push_back(VTVector(10.0f * i / n, 5.0f, 0.0f));
    }
    for (int i = 0; i < n; ++i) {
        quads.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
        values.push_back(float(i) / (n - 1));
    }
    VTPart* strip = AddPart(nodes, quads);
    SetResult(strip, 2, values);
    strip->GetPartAttributes()->SetDrawFringeColors(true);

    // Triangles, a pentagon and a quad in the upper half: the general path.
    VTPart* mixed = AddPart({{0, 5, 0}, {3, 5, 0}, {3, 10, 0}, {5, 5, 0}, {6, 7, 0}, {5, 10, 0}, {4, 10, 0},
                             {4, 7, 0}, {7, 5, 0}, {10, 5, 0}, {10, 10, 0}, {7, 10, 0}},
                            {{0, 1, 2}, {3, 4, 5, 6, 7}, {8, 9, 10, 11}});
    SetResult(mixed, 2, {0.0f, 1.0f, 0.0f});
    mixed->GetPartAttributes()->SetDrawFringeColors(true);

    // A buffer object left bound must not be read in place of the arrays.
    VTOGLExtensions* ext = dc.GetRenderContext()->GetExtensions();
    GLuint buffer = 0;
    if (VTOGLExtensions::IsVBOSupported(ext)) {
        ext->glGenBuffersARB(1, &buffer);
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
        ext->glBufferDataARB(GL_ARRAY_BUFFER_ARB, 64, nullptr, GL_STATIC_DRAW_ARB);
    }
    ASSERT_TRUE(Draw(strip));
    ASSERT_TRUE(Draw(mixed));
    EXPECT_TRUE(Bluish(At(0.2f, 2.5f)));
    EXPECT_TRUE(Reddish(At(9.8f, 2.5f)));
    EXPECT_TRUE(Bluish(At(1.5f, 6)));
    EXPECT_TRUE(Reddish(At(5, 8)));
    EXPECT_TRUE(Bluish(At(8.5f, 7.5f)));
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        EXPECT_FALSE(glIsEnabled(array)) << array;
    if (buffer) {
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        ext->glDeleteBuffersARB(1, &buffer);
    }
}

TEST_F(PartDrawTest, IsoVolumeValuesAreReadAsLaidOut) {
    MakeLegend(false);
    for (int mapping : {2, 3}) {
        SCOPED_TRACE(mapping);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        VTPart* part = new VTPart(4);
        part->SetFrame(frame);
        // Tool parts take their attributes from the tool managers; an FE
        // part with kind 4 values is enough for the colour indices.
        VTPart* shown = AddQuad(0, 0, 10, 10);
        part->SetPartIFS(shown->GetPartIFS());
        part->SetNodes(shown->GetDisplayNodes());
        VTDataPartScalarResult* data = new VTDataPartScalarResult();
        data->SetMapping(mapping);
        const std::vector<float> values = mapping == 2 ? std::vector<float>{1.0f}
                                                       : std::vector<float>{0.0f, 0.0f, 1.0f, 1.0f};
        data->SetNumResults(int(values.size()), false);
        for (size_t i = 0; i < values.size(); ++i) data->SetValue(int(i), values[i]);
        VTPartScalarResult result;
        result.SetDataResult(data);
        ASSERT_TRUE(result.UpdateFringeColors(legend, part));
        const VTUshortArray* indices = VTPartScalarResult::GetOwnColorIndices(&result);
        ASSERT_NE(indices, nullptr);
        ASSERT_EQ(indices->GetNumItems(), int(values.size()));
        EXPECT_EQ((*indices)[indices->GetNumItems() - 1], legend->GetValueColorIndex(1.0f));
        delete part;
        frame->RemovePartsFrom(0);
    }
}

TEST_F(PartDrawTest, ColourIndexPastTheArrayGivesTheUndefinedColour) {
    MakeLegend(false);
    VTPart* part = AddQuad(0, 0, 10, 10);
    // One value for four nodes: the other nodes read past the indices.
    SetResult(part, 1, {0.0f});
    part->GetPartAttributes()->SetDrawFringeColors(true);
    ASSERT_TRUE(Draw(part));
    // Node 0 is blue; the others take the undefined colour.
    const VTColorUbyte& u = legend->GetUndefinedColor();
    const RGB far = At(9.8f, 9.8f);
    EXPECT_NEAR(far.r, u.red, 12);
    EXPECT_NEAR(far.g, u.green, 12);
    EXPECT_NEAR(far.b, u.blue, 12);
}

TEST_F(PartDrawTest, FilteredPolygonDisappearsOnlyWithFringes) {
    MakeLegend(false);
    VTPart* part = AddQuad(0, 0, 10, 10);
    SetResult(part, 1, {0.0f, 0.0f, 1.0f, 1.0f});
    part->SetPolygonFlagBits(0, VTPart::FLAG_FILTERED, true);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), (RGB{255, 0, 0}));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    part->GetPartAttributes()->SetDrawFringeColors(true);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), kBlack);
}

TEST_F(PartDrawTest, ViewOverrideAndOwnStyles) {
    VTPart* part = AddQuad(2, 2, 8, 8);
    part->GetPartIFS()->UpdateEdgeTypes(part->GetDisplayNodes(), 30.0f, nullptr, 0);
    view.GetSettings()->GetPartAttributes()->SetDrawStyle(PA::LINES);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), kBlack);
    int lit = 0;
    for (int y = 0; y < kSize; ++y) lit += gl.Pixel(int(0.2f * kSize), y) == RGB{255, 0, 0} ? 1 : 0;
    EXPECT_GT(lit, 10);
    // 7: the part's own style (SURFACE) decides.
    view.GetSettings()->GetPartAttributes()->SetDrawStyle(VTViewPartAttributes::NO_OVERRIDE);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), (RGB{255, 0, 0}));
}

TEST_F(PartDrawTest, HiddenPartHidesThePartBehindIt) {
    VTPart* back = AddQuad(0, 0, 10, 10, -5.0f);
    VTPart* front = AddQuad(0, 0, 5, 10, 5.0f);
    front->GetPartAttributes()->SetDrawStyle(PA::HIDDEN);
    (void)back;
    ASSERT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    EXPECT_EQ(At(2, 5), kBlack);
    EXPECT_EQ(At(8, 5), (RGB{255, 0, 0}));
}

// Hidden lines: the edges drawn over the part's own surface, which hides
// only what lies behind it. Seen face on, every edge of a flat plate shows,
// with the application's settings (polygon offset, no lift) as with the
// defaults (a lift, no polygon offset); the edges of a quad behind the plate
// stay hidden.
TEST_F(PartDrawTest, HiddenLinesShowEveryEdgeOfAPlateAndHideWhatLiesBehind) {
    // A plate of 4 x 2 quads over [1, 9] x [2, 6] sharing their nodes, and at
    // z = -5 behind it a green quad over [2, 8] x [3, 5].
    std::vector<VTVector> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) nodes.push_back(VTVector(1.0f + 2.0f * i, 2.0f + 2.0f * j, 0.0f));
    std::vector<std::vector<int>> quads;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) quads.push_back({5 * j + i, 5 * j + i + 1, 5 * j + i + 6, 5 * j + i + 5});
    VTPart* plate = AddPart(nodes, quads);
    VTPart* behind = AddQuad(2, 3, 8, 5, -5.0f);
    behind->GetPartAttributes()->SetColor(VTColor(0.0f, 1.0f, 0.0f));
    // A blue beam along the plate's lower border: the depth-only pass writes
    // it as a line, at the depth of its own edge and of the border.
    VTPart* beam = AddPart({{1, 2, 0}, {9, 2, 0}}, {{0, 1}});
    beam->GetPartAttributes()->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    for (VTPart* part : {plate, behind, beam}) {
        part->GetPartIFS()->UpdateEdgeTypes(part->GetDisplayNodes(), 1.0f, nullptr, 0);
        part->GetPartAttributes()->SetDrawStyle(PA::HIDDEN_LINES);
    }
    const RGB red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    // Whether the colour lies within a pixel of the point.
    auto colourAt = [&](float x, float y, const RGB& colour) {
        const int px = int(x / 10.0f * kSize), py = int(y / 10.0f * kSize);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (gl.Pixel(px + dx, py + dy) == colour) return true;
        return false;
    };
    // The beam, drawn last, covers the lower border.
    auto lineAt = [&](float x, float y) { return colourAt(x, y, y == 2.0f ? blue : red); };
    struct Case {
        bool offset;
        float lift;
        bool perspective;
    };
    // Last the application's view: a perspective with its near plane close
    // to the eye, where depths crowd together near 1.
    for (const Case& c : {Case{true, 0.0f, false}, Case{false, 1.0f, false}, Case{true, 1.0f, false},
                          Case{true, 0.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " lift " << c.lift << " perspective "
                                        << c.perspective);
        view.GetSettings()->GetRenderSettings()->SetPolygonOffset(c.offset);
        view.GetSettings()->GetDrawSettings()->SetMeshLiftFactor(c.lift);
        if (c.perspective) {
            // Into a framebuffer with a 32-bit depth buffer, as the
            // application's window has on a software renderer.
            VTRenderContext* rc = dc.GetRenderContext();
            if (!VTIsFBOSupported(rc)) GTEST_SKIP() << "no framebuffer objects";
            const VTOGLExtensions* ext = rc->GetExtensions();
            GLuint framebuffer = 0, buffers[2] = {0, 0};
            ext->glGenFramebuffersEXT(1, &framebuffer);
            ext->glGenRenderbuffersEXT(2, buffers);
            ext->glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
            const GLenum formats[2] = {GL_RGBA8, GL_DEPTH_COMPONENT32};
            const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0_EXT, GL_DEPTH_ATTACHMENT_EXT};
            for (int k = 0; k < 2; ++k) {
                ext->glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, buffers[k]);
                ext->glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, formats[k], kSize, kSize);
                ext->glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, attachments[k], GL_RENDERBUFFER_EXT,
                                                  buffers[k]);
            }
            GLint bits = 0;
            glGetIntegerv(GL_DEPTH_BITS, &bits);
            if (bits != 32) GTEST_SKIP() << "no 32-bit depth buffer";
            // The plate 10 units in front of the eye, [0, 10]^2 filling the view.
            const float n = 0.05f;
            ASSERT_TRUE(dc.SetProjection(n, 40.0f, VTDrawContext::PROJECTION_PERSPECTIVE,
                                         VTFloatRect(-0.5f * n, -0.5f * n, 0.5f * n, 0.5f * n), 1));
            glTranslatef(-5.0f, -5.0f, -10.0f);
            dc.UpdateModelViewMatrix();
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(frame->Draw(&dc, &view, nullptr, false));
        glFinish();
        int missing = 0, tested = 0;
        for (float t = 2.25f; t < 6.0f; t += 0.25f)
            for (float x : {1.0f, 3.0f, 5.0f, 7.0f, 9.0f}) missing += lineAt(x, t) ? 0 : 1, ++tested;
        for (float t = 1.25f; t < 9.0f; t += 0.25f)
            for (float y : {2.0f, 4.0f, 6.0f}) missing += lineAt(t, y) ? 0 : 1, ++tested;
        EXPECT_EQ(missing, 0) << "of " << tested << " points on the plate's edges";
        EXPECT_EQ(At(4.0f, 3.0f), kBlack) << "inside a quad";
        const std::vector<unsigned char> pixels = gl.ReadPixels();
        int greens = 0;
        for (size_t i = 0; i + 2 < pixels.size(); i += 3)
            greens += RGB{pixels[i], pixels[i + 1], pixels[i + 2]} == green ? 1 : 0;
        EXPECT_EQ(greens, 0) << "the quad behind the plate";
    }
}

// The outline of a flat plate of elements sharing their nodes is its border:
// the edges between the elements are mesh edges only, whichever way the
// edge types are worked out (quadrilateral elements take their own way).
TEST_F(PartDrawTest, OutlineOfAPlateIsItsBorder) {
    std::vector<VTVector> nodes;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 5; ++i) nodes.push_back(VTVector(1.0f + 2.0f * i, 2.0f + 2.0f * j, 0.0f));
    for (int type : {VT_ELEMENT_QUAD, VT_ELEMENT_SHELL}) {
        SCOPED_TRACE(type);
        std::vector<elementmodels::Element> elements;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 4; ++i) elements.push_back({type, {5 * j + i, 5 * j + i + 1, 5 * j + i + 6, 5 * j + i + 5}});
        VTPart* part = AddElementPart(elements, nodes);
        part->UpdateSurfaceGeometry(false);
        part->SetUserData(false);
        ASSERT_TRUE(part->ComputeOutlines());
        PA* a = part->GetPartAttributes();
        for (int style : {PA::OUTLINE, PA::LINES}) {
            a->SetDrawStyle(style);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            ASSERT_TRUE(Draw(part));
            const RGB inner = style == PA::OUTLINE ? kBlack : RGB{255, 0, 0};
            EXPECT_EQ(At(1.0f, 3.0f), (RGB{255, 0, 0})) << "the border, style " << style;
            EXPECT_EQ(At(4.0f, 6.0f), (RGB{255, 0, 0})) << "the border, style " << style;
            EXPECT_EQ(At(3.0f, 2.0f), (RGB{255, 0, 0})) << "the border, style " << style;
            EXPECT_EQ(At(3.0f, 3.0f), inner) << "between two elements, style " << style;
            EXPECT_EQ(At(4.0f, 4.0f), inner) << "between two elements, style " << style;
        }
        a->SetVisible(false);
    }
}

// A plate whose elements have corner nodes of their own (a node per element
// end, as values per element end need) shows its border as outline once the
// nodes of one model point share a key; without keys every element edge is
// a border.
TEST_F(PartDrawTest, OutlineOfAPlateOfSeparateCornersFollowsTheNodeKeys) {
    std::vector<VTVector> nodes;
    std::vector<int> keys;
    std::vector<elementmodels::Element> elements;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            const int first = int(nodes.size());
            for (const int corner : {5 * j + i, 5 * j + i + 1, 5 * j + i + 6, 5 * j + i + 5}) {
                nodes.push_back(VTVector(1.0f + 2.0f * (corner % 5), 2.0f + 2.0f * (corner / 5), 0.0f));
                keys.push_back(corner);
            }
            elements.push_back({VT_ELEMENT_QUAD, {first, first + 1, first + 2, first + 3}});
        }
    for (const bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "keyed" : "node indices");
        VTPart* part = AddElementPart(elements, nodes);
        if (keyed) {
            VTIntArray* array = new VTIntArray();
            ASSERT_TRUE(array->SetValues(keys.data(), int(keys.size())));
            part->GetFEMPart()->SetEdgeNodeKeys(array);
        }
        part->UpdateSurfaceGeometry(false);
        part->SetUserData(false);
        ASSERT_TRUE(part->ComputeOutlines());
        PA* a = part->GetPartAttributes();
        a->SetDrawStyle(PA::OUTLINE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(At(1.0f, 3.0f), (RGB{255, 0, 0})) << "the border";
        EXPECT_EQ(At(4.0f, 6.0f), (RGB{255, 0, 0})) << "the border";
        const RGB inner = keyed ? kBlack : RGB{255, 0, 0};
        EXPECT_EQ(At(3.0f, 3.0f), inner) << "between two elements";
        EXPECT_EQ(At(4.0f, 4.0f), inner) << "between two elements";
        a->SetVisible(false);
    }
}

TEST_F(PartDrawTest, MoveAsBoxDrawsNoPart) {
    VTPart* part = AddQuad(2, 2, 8, 8);
    view.GetSettings()->SetMoveAsMode(1);
    ASSERT_TRUE(Draw(part, true));
    EXPECT_EQ(At(5, 5), kBlack);
    ASSERT_TRUE(Draw(part, false));
    EXPECT_EQ(At(5, 5), (RGB{255, 0, 0}));
}

TEST_F(PartDrawTest, MirroringMatrixSwapsTheFrontFace) {
    // The quad is wound clockwise seen from the eye after a scale of -1 in x.
    VTPart* part = AddQuad(-8, 2, -2, 8);
    VTMatrix4 m;
    m.m[0] = -1.0f;
    part->SetTransformationMatrix(&m);
    part->GetPartAttributes()->SetBackfaceCulling(true);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 5), (RGB{255, 0, 0}));
}

TEST_F(PartDrawTest, TransparentShrunkenPartIsDrawnInTheNormalList) {
    VTPart* part = AddQuad(2, 2, 8, 8);
    part->GetPartAttributes()->SetTransparent(true);
    ASSERT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    EXPECT_EQ(frame->lastTransparent, 1);
    part->GetPartAttributes()->SetShrunkenElements(true);
    ASSERT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    EXPECT_EQ(frame->lastTransparent, 0);
    EXPECT_EQ(frame->lastNormal, (std::vector<int>{0}));
}

TEST_F(PartDrawTest, NearlyEqualDistancesSortByPartSlot) {
    for (int i = 0; i < 4; ++i) AddQuad(4, 4, 6, 6, 0.0f);
    VTIntArray list(3, 1);
    int pairs[4], order[2];
    ASSERT_TRUE(frame->ComputeSortedPolyDrawOrder(&dc, list, 2, pairs, order));
    // Ascending order puts part 1 first, so part 3's polygon is drawn first.
    EXPECT_EQ(pairs[2 * order[0]], 1);
    EXPECT_EQ(pairs[2 * order[1]], 3);
}

TEST_F(PartDrawTest, ManyTiedPartsInReversedSlotOrderSortInOneSweep) {
    // Slots 0 to 3 hold one triangle at each of two depths; slot 4 holds
    // many triangles at the same two places, so every depth is one large
    // tie. Listed in reversed slot order, part 0's triangles come last in
    // each tie and must pass all of part 4's: one pass must do it, where
    // sweeps that move an entry one place each would take a sweep per place.
    const int many = 100000;
    const std::vector<VTVector> nodes = {{4, 4, 0}, {6, 4, 0}, {5, 7, 0}, {4, 4, 2}, {6, 4, 2}, {5, 7, 2}};
    for (int slot = 0; slot < 4; ++slot) AddPart(nodes, {{0, 1, 2}, {3, 4, 5}});
    std::vector<std::vector<int>> big;
    for (int i = 0; i < many; ++i) big.push_back(i % 2 ? std::vector<int>{3, 4, 5} : std::vector<int>{0, 1, 2});
    AddPart(nodes, big);
    VTIntArray list(0);
    for (int slot = 4; slot >= 0; --slot) list.Add(slot);
    const int count = 8 + many;
    std::vector<int> pairs(2 * count), order(count);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(frame->ComputeSortedPolyDrawOrder(&dc, list, count, pairs.data(), order.data()));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);

    const VTVector eye = dc.GetEyePosition();
    auto distance = [&](int entry) {
        VTVector c;
        frame->GetPart(pairs[2 * entry])->GetPolygonCenter(&c, pairs[2 * entry + 1], true);
        const float dx = c.x - eye.x, dy = c.y - eye.y, dz = c.z - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    std::vector<int> seen(order);
    std::sort(seen.begin(), seen.end());
    for (int i = 0; i < count; ++i) ASSERT_EQ(seen[i], i);
    for (int i = 1; i < count; ++i) {
        const int a = order[i - 1], b = order[i];
        ASSERT_LE(distance(a), distance(b)) << i;
        if (distance(b) - distance(a) < 1e-5f) {
            ASSERT_LE(pairs[2 * a], pairs[2 * b]) << i;
        }
    }
    // Each depth begins with parts 0 to 3 in slot order.
    const int half = count / 2;
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(pairs[2 * order[k]], k);
        EXPECT_EQ(pairs[2 * order[half + k]], k);
    }
}

TEST_F(PartDrawTest, AbortStopsSortedPolygonsAndRestoresState) {
    std::vector<VTVector> nodes;
    std::vector<std::vector<int>> polygons;
    for (int i = 0; i < 12000; ++i) {
        const int b = int(nodes.size());
        const float z = float(i % 7) * 0.01f;
        nodes.push_back({0, 0, z});
        nodes.push_back({10, 0, z});
        nodes.push_back({10, 10, z});
        nodes.push_back({0, 10, z});
        polygons.push_back({b, b + 1, b + 2, b + 3});
    }
    VTPart* part = AddPart(nodes, polygons);
    part->GetPartAttributes()->SetTransparent(true);
    view.SetOwner(&manager);
    manager.SetAbortCallback(AbortAfter, nullptr);
    // The checks after the opaque parts and before the sorted polygons pass;
    // the one at the 5000th polygon fires.
    g_abortCalls = 0;
    g_abortAfter = 2;
    EXPECT_FALSE(frame->Draw(&dc, &view, nullptr, true));
    EXPECT_EQ(g_abortCalls, 2);
    EXPECT_EQ(At(5, 5), kBlack);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    // Without abort everything is drawn, also with fast transparency.
    EXPECT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    EXPECT_NE(At(5, 5), kBlack);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view.GetSettings()->GetRenderSettings()->SetFastTransparency(true);
    EXPECT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    EXPECT_NE(At(5, 5), kBlack);
    view.SetOwner(nullptr);
}

TEST_F(PartDrawTest, DistanceCullingIsFuzzy) {
    VTPart* part = AddQuad(0, 0, 1, 1, 0.0f);
    VTBoundingBox box;
    ASSERT_TRUE(part->GetBoundingBox(&box, 0, false, true));
    const VTVector eye = dc.GetEyePosition();
    const float d = box.GetDistance(eye);
    view.GetSettings()->SetDistanceCulling(true);
    VTIntArray levels(0);
    part->GetPartAttributes()->SetMinVisibleDistance(d * (1.0f + 5e-6f));
    ASSERT_TRUE(frame->CullByDistanceAndPixelSize(&dc, view.GetSettings(), levels));
    EXPECT_EQ(levels[0], 0);
    part->GetPartAttributes()->SetMinVisibleDistance(d * 1.01f + 1.0f);
    ASSERT_TRUE(frame->CullByDistanceAndPixelSize(&dc, view.GetSettings(), levels));
    EXPECT_EQ(levels[0], -1);
}

TEST_F(PartDrawTest, PixelThresholdZeroDisablesPixelCulling) {
    AddQuad(5, 5, 5.01f, 5.01f);
    view.GetSettings()->SetPartPixelSizeCulling(true);
    frameSet->GetAttributes()->m_iMinNumPixelsPartCulling = 0;
    VTIntArray levels(0);
    ASSERT_TRUE(frame->CullByDistanceAndPixelSize(&dc, view.GetSettings(), levels));
    EXPECT_EQ(levels[0], 0);
}

// Min and max labels name the fringe result's mapping from its info in the
// database: a frame set of an engine instance whose database describes
// result 5, with labels switched on.
class MinMaxLabelsTest : public PartDrawTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(instance.Init());
        VTDatabase* database = new VTDatabase();
        database->SetID(3);
        ASSERT_GE(instance.GetDataManager()->m_apDatabases.Add(database), 0);
        ASSERT_GE(instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(frameSet), 0);
        frameSet->GetFrameGenerator()->SetDatabaseID(3);
        PartDrawTest::SetUp();
        MakeLegend(false);
        VTScalarSettings* settings = new VTScalarSettings();
        settings->SetResultID(VTResultID(5, -1));
        settings->SetShowMinMax(true);
        ASSERT_TRUE(frameSet->AddScalarSettings(settings));
    }
    // Result 5 of the database maps by this mapping.
    void DescribeResult(int mapping) {
        VTDatabaseMetaData* meta = frameSet->GetDatabase()->GetMetaData();
        VTDataResultInfo* info = meta->m_apScalarInfo.FindByID(5);
        if (!info) {
            info = new VTDataResultInfo();
            info->m_iID = 5;
            ASSERT_GE(meta->m_apScalarInfo.Add(info), 0);
        }
        info->m_iMapping = mapping;
    }
    // Two quad elements side by side over [1, 9] x [1, 9] with element IDs
    // 101, 102 and node IDs 11 to 16 (nodes 0, 1, 2 along y = 1, 3, 4, 5
    // along y = 9).
    VTPart* TwoElements() {
        return AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 4, 3}}, {VT_ELEMENT_QUAD, {1, 2, 5, 4}}},
                              {VTVector(1, 1, 0), VTVector(5, 1, 0), VTVector(9, 1, 0), VTVector(1, 9, 0),
                               VTVector(5, 9, 0), VTVector(9, 9, 0)},
                              {101, 102}, {11, 12, 13, 14, 15, 16});
    }
    VTDArireAPIInstance instance{1};
};

TEST_F(MinMaxLabelsTest, MirrorCopiesAndMinMaxLabels) {
    DescribeResult(1);
    // Three parts, each reaching the maximum at five nodes.
    for (int k = 0; k < 3; ++k) {
        std::vector<VTVector> nodes;
        std::vector<std::vector<int>> polygons;
        for (int i = 0; i < 6; ++i) nodes.push_back({float(i), float(k), 0.0f});
        for (int i = 0; i < 5; ++i) polygons.push_back({i, i + 1, i + 1, i});
        VTPart* part = AddPart(nodes, polygons);
        SetResult(part, 1, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    }
    ASSERT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    int max = 0;
    for (size_t i = 0; i < dc.texts.size(); ++i) {
        if (dc.texts[i] != "Max: 1") continue;
        ++max;
        EXPECT_EQ(dc.colors[i], (RGB{255, 0, 0}));
    }
    EXPECT_EQ(max, 9);
    EXPECT_EQ(frame->calls, 1);

    // Two mirror passes and a master plane: six copies, labels twice.
    VTMirrorHandler* mirror = frameSet->GetMirrorHandler();
    mirror->SetEnabled(true);
    mirror->SetNumPasses(2);
    const float plane1[4] = {1, 0, 0, 0}, plane2[4] = {0, 1, 0, 0}, master[4] = {0, 0, 1, 0};
    mirror->SetPlane1(plane1);
    mirror->SetPlane2(plane2);
    mirror->SetMasterPlane(master);
    dc.texts.clear();
    frame->calls = 0;
    ASSERT_TRUE(frame->Draw(&dc, &view, nullptr, false));
    EXPECT_EQ(frame->calls, 6);
    max = 0;
    for (const std::string& t : dc.texts) max += t == "Max: 1" ? 1 : 0;
    EXPECT_EQ(max, 18);
}

// Each mapping labels its extremes where the value lives (nodes, element
// nodes and face nodes at the node, elements and faces at their centre),
// named by the element's or node's user ID; without a database, nothing.
TEST_F(MinMaxLabelsTest, EveryMappingLabelsItsItemsByUserID) {
    frameSet->GetAttributes()->m_bMinMaxLabelsWithItemIdentity = true;
    const std::vector<float> perCorner = {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.5f};
    struct Case {
        int mapping;
        std::vector<float> values;
        const char* min;
        const char* max;
        VTVector minAt, maxAt;
    };
    const Case cases[] = {
        {1, {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f}, "Min: 0\nNode 11", "Max: 1\nNode 16", {1, 1, 0}, {9, 9, 0}},
        {2, {0.0f, 1.0f}, "Min: 0\nElement 101", "Max: 1\nElement 102", {3, 5, 0}, {7, 5, 0}},
        {3, perCorner, "Min: 0\nElement Node 101.1", "Max: 1\nElement Node 102.3", {1, 1, 0}, {9, 9, 0}},
        {4, {0.0f, 1.0f}, "Min: 0\nElement Face 101.1", "Max: 1\nElement Face 102.1", {3, 5, 0}, {7, 5, 0}},
        {5, perCorner, "Min: 0\nElement Face Node 101.1", "Max: 1\nElement Face Node 102.1", {1, 1, 0},
         {9, 9, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapping);
        DescribeResult(c.mapping);
        VTPart* part = TwoElements();
        SetResult(part, c.mapping, c.values);
        dc.texts.clear();
        dc.positions.clear();
        frame->DrawMinMaxLabels(&dc);
        EXPECT_EQ(dc.texts, (std::vector<std::string>{c.min, c.max}));
        if (dc.positions.size() == 2) {
            for (int k = 0; k < 2; ++k) {
                const VTVector& want = k == 0 ? c.minAt : c.maxAt;
                EXPECT_NEAR(dc.positions[k].x, want.x, 1e-4f) << k;
                EXPECT_NEAR(dc.positions[k].y, want.y, 1e-4f) << k;
            }
        }
        frame->RemovePartsFrom(0);
    }

    DescribeResult(1);
    TwoElements();
    SetResult(frame->GetPart(0), 1, {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f});
    ASSERT_TRUE(instance.GetDataManager()->m_apDatabases.RemoveByID(3));
    dc.texts.clear();
    frame->DrawMinMaxLabels(&dc);
    EXPECT_TRUE(dc.texts.empty());
}

// Points reach the picture on every path that draws them: the POINTS style
// plain and with fringes, the move-as POINTS mode while navigating, and
// one-node polygons (point elements) in the surface path. Nodes lie on pixel
// centres (x = 2.58 is pixel 16, x = 7.58 pixel 48), one pixel each.
TEST_F(PartDrawTest, PointsAreDrawnOnEveryPath) {
    const float lo = 16.5f * 10.0f / kSize, hi = 48.5f * 10.0f / kSize;
    const RGB red{255, 0, 0};
    struct Case {
        const char* name;
        bool quad;      // a quad part, else one-node polygons at (lo, lo) and (hi, hi)
                        // and a small triangle in the corner
        int style;      // the part's draw style
        bool moving;    // navigated with move-as POINTS
        bool fringes;   // node fringes from blue (lo) to red (hi)
    };
    const Case cases[] = {
        {"points style", true, PA::POINTS, false, false},
        {"points style with fringes", true, PA::POINTS, false, true},
        {"move-as points", true, PA::SURFACE, true, false},
        {"point polygons", false, PA::SURFACE, false, false},
        {"point polygons with fringes", false, PA::SURFACE, false, true},
    };
    MakeLegend(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        VTPart* part = c.quad ? AddPart({{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}}, {{0, 1, 2, 3}})
                              : AddPart({{lo, lo, 0}, {hi, hi, 0}, {0.5f, 9, 0}, {1.5f, 9, 0}, {1, 9.5f, 0}},
                                        {{0}, {1}, {2, 3, 4}});
        if (c.fringes)
            SetResult(part, 1, c.quad ? std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f}
                                      : std::vector<float>{0.0f, 1.0f, 0.5f, 0.5f, 0.5f});
        part->GetPartAttributes()->SetDrawFringeColors(c.fringes);
        part->GetPartAttributes()->SetDrawStyle(c.style);
        view.GetSettings()->SetMoveAsMode(c.moving ? 2 : 0);
        ASSERT_TRUE(Draw(part, c.moving));
        const RGB first = At(lo, lo), last = At(hi, hi);
        if (c.fringes) {
            EXPECT_TRUE(Bluish(first)) << int(first.r) << " " << int(first.g) << " " << int(first.b);
            EXPECT_TRUE(Reddish(last)) << int(last.r) << " " << int(last.g) << " " << int(last.b);
        } else {
            EXPECT_EQ(first, red);
            EXPECT_EQ(last, red);
        }
        // Points only: nothing between them.
        EXPECT_EQ(At(5, 5), kBlack);
        frame->RemovePartsFrom(0);
    }
    view.GetSettings()->SetMoveAsMode(0);
    dc.DeleteAllFrameSetDisplayLists(true);
}

TEST_F(PartDrawTest, FringePointsFollowTheScalarFilter) {
    const float lo = 16.5f * 10.0f / kSize, hi = 48.5f * 10.0f / kSize;
    MakeLegend(false);
    VTScalarSettings* settings = new VTScalarSettings();
    settings->SetResultID(VTResultID(5, -1));
    ASSERT_TRUE(frameSet->AddScalarSettings(settings));
    VTPart* part = AddPart({{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}}, {{0, 1, 2, 3}});
    SetResult(part, 1, {0.0f, 0.5f, 1.0f, 0.5f});
    part->GetPartAttributes()->SetDrawFringeColors(true);
    part->GetPartAttributes()->SetDrawStyle(PA::POINTS);
    // Which of the low (0.0) and high (1.0) corners show, by filter, inversion
    // and the referenced-only display, which filters only a filtered part.
    struct Case {
        bool filter, inverted, referencedOnly, lowShown, highShown;
    };
    const Case cases[] = {
        {false, false, false, true, true},
        {true, false, false, false, true},
        {true, true, false, true, false},
        {true, false, true, false, true},  // the quad is filtered out: so are its points
        {true, true, true, true, true},    // the quad passes the inverted filter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " inverted " << c.inverted << " referenced only "
                                        << c.referencedOnly);
        settings->SetFilter(c.filter);
        settings->SetInvertedFiltering(c.inverted);
        settings->SetVisibleRange(0.25f, 1.5f);
        part->GetPartAttributes()->SetShowReferencedNodesOnly(c.referencedOnly);
        ASSERT_TRUE(part->UpdateFringeVisibility());
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(At(lo, lo) != kBlack, c.lowShown);
        EXPECT_EQ(At(hi, hi) != kBlack, c.highShown);
    }
}

TEST_F(PartDrawTest, LinesOneAtATimeGiveTheSamePicture) {
    VTPart* part = AddPart({{1, 1, 0}, {5, 1, 0}, {9, 1, 0}, {1, 9, 0}, {5, 9, 0}, {9, 9, 0}},
                           {{0, 1, 4, 3}, {1, 2, 5, 4}});
    part->GetPartIFS()->UpdateEdgeTypes(part->GetDisplayNodes(), 30.0f, nullptr, 0);
    part->GetPartAttributes()->SetDrawStyle(PA::LINES);
    ASSERT_TRUE(Draw(part));
    const std::vector<unsigned char> batch = gl.ReadPixels();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    view.GetSettings()->GetRenderSettings()->SetDrawLinesOneAtATime(true);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(gl.ReadPixels(), batch);
    int lit = 0;
    for (size_t i = 0; i < batch.size(); i += 3) lit += batch[i] == 255 ? 1 : 0;
    EXPECT_GT(lit, 50);
}

TEST_F(PartDrawTest, MissingLevelOfDetailDrawsNothing) {
    VTPart* part = AddQuad(2, 2, 8, 8);
    ASSERT_TRUE(part->AddLOD(new VTPartLOD()));
    view.GetSettings()->SetUsePartLOD(true);
    ASSERT_TRUE(part->Draw(&dc, view.GetSettings(), false, true, 1));
    EXPECT_EQ(At(5, 5), kBlack);
}

TEST_F(PartDrawTest, VertexBuffersGiveTheImmediatePictureAndSkipMixedParts) {
    VTPart* part = AddPart({{1, 1, 0}, {5, 1, 0}, {9, 1, 0}, {1, 9, 0}, {5, 9, 0}, {9, 9, 0}},
                           {{0, 1, 4, 3}, {1, 2, 5, 4}});
    VTPart* mixed = AddPart({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {0.5f, 0.5f, 1}}, {{0, 1, 2, 3}, {0, 1, 4}});
    ASSERT_TRUE(Draw(part));
    const std::vector<unsigned char> immediate = gl.ReadPixels();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    VTFrameSetCtxObj* buffers = new VTFrameSetCtxObj(frameSet->GetID());
    ASSERT_TRUE(dc.AddFrameSetContextObject(buffers));
    ASSERT_TRUE(buffers->SetNumParts(dc.GetRenderContext(), 2));
    VTRenderSettings* rs = view.GetSettings()->GetRenderSettings();
    rs->SetUseVertexBuffers(true);
    // A batch below one polygon holds one polygon.
    rs->SetVertexBufferBatchSize(2);
    ASSERT_TRUE(Draw(part));
    if (!VTOGLExtensions::IsVBOSupported(dc.GetRenderContext()->GetExtensions())) GTEST_SKIP();
    EXPECT_EQ(buffers->GetPart(0)->GetState(), 1);
    EXPECT_EQ(buffers->GetPart(0)->GetNumSets(), 2);
    EXPECT_EQ(gl.ReadPixels(), immediate);
    ASSERT_TRUE(Draw(mixed));
    EXPECT_EQ(buffers->GetPart(1)->GetState(), 4);
}

TEST_F(PartDrawTest, NumberFormatOfMinMaxLabelsIsChecked) {
    EXPECT_FALSE(manager.SetNumberFormat("%s"));
    EXPECT_EQ(std::string(manager.GetNumberFormat().GetStr()), "%g");
    EXPECT_TRUE(manager.SetNumberFormat("%.2f"));
    frame->AddMinMaxLabel(&dc, VTString("%n"), false, 0.5f, VTVector(0, 0, 0), 0, 0, 0, 0, -1);
    frame->AddMinMaxLabel(&dc, VTString("%.2f"), true, 0.5f, VTVector(0, 0, 0), 2, 5, 3, 1, -1);
    ASSERT_EQ(dc.texts.size(), 2u);
    EXPECT_EQ(dc.texts[0], "Min: 0.5");
    EXPECT_EQ(dc.colors[0], (RGB{0, 0, 255}));
    EXPECT_EQ(dc.texts[1], "Max: 0.50\nElement Node 3:#4.2");
}

}  // namespace

// ---------------------------------------------------------------------------
// Line passes over the surface

// Two quads side by side: the shared edge at x = 5 is a mesh edge only, the
// border (x = 1, x = 9) an outline edge too. Surface blue, lines 3 wide.
class PartLinesTest : public PartDrawTest {
protected:
    VTPart* TwoQuads() {
        VTPart* part = AddPart({{1, 1, 0}, {5, 1, 0}, {9, 1, 0}, {1, 9, 0}, {5, 9, 0}, {9, 9, 0}},
                               {{0, 1, 4, 3}, {1, 2, 5, 4}});
        part->GetPartIFS()->UpdateEdgeTypes(part->GetDisplayNodes(), 30.0f, nullptr, 0);
        PA* a = part->GetPartAttributes();
        a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
        a->SetMeshLineWidth(3);
        VTDrawSettings* ds = view.GetSettings()->GetDrawSettings();
        ds->SetMeshColor(VTColorUbyte(255, 0, 0));
        ds->SetOutlineMeshColor(VTColorUbyte(0, 255, 0));
        return part;
    }
    static constexpr RGB kRed{255, 0, 0};
    static constexpr RGB kGreen{0, 255, 0};
    static constexpr RGB kBlue{0, 0, 255};
};

TEST_F(PartLinesTest, MeshAndOutlineLinesDrawTheirEdgesInTheirColours) {
    struct Case {
        bool mesh, outline, partColor;
        RGB border, shared;
    };
    const RGB yellow{255, 255, 0};
    const Case cases[] = {
        {true, false, false, kRed, kRed},
        {false, true, false, kGreen, kBlue},
        {true, true, false, kGreen, kRed},
        {false, true, true, yellow, kBlue},
        {false, false, false, kBlue, kBlue},
    };
    VTPart* part = TwoQuads();
    PA* a = part->GetPartAttributes();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mesh << c.outline << c.partColor);
        a->SetMesh(c.mesh);
        a->SetOutlineMesh(c.outline);
        a->SetOutlineMeshPartColor(c.partColor);
        a->SetDiffuse(VTColor(1.0f, 1.0f, 0.0f), true);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(c.border, At(1.0f, 5.0f));
        EXPECT_EQ(c.shared, At(5.0f, 5.0f));
        EXPECT_EQ(kBlue, At(3.0f, 5.0f));
    }
}

TEST_F(PartLinesTest, TwoNodePolygonsOnlyWhenIncluded) {
    VTPart* part = AddPart({{1, 5, 0}, {9, 5, 0}}, {{0, 1}});
    part->GetPartIFS()->UpdateEdgeTypes(part->GetDisplayNodes(), 30.0f, nullptr, 0);
    const VTubyte white[3] = {255, 255, 255};
    for (bool outline : {false, true}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(part->DrawMeshLines(&dc, view.GetSettings(), outline, false, false, 3, white));
        EXPECT_EQ(kBlack, At(5.0f, 5.0f));
    }
    ASSERT_TRUE(part->DrawMeshLines(&dc, view.GetSettings(), true, false, true, 3, white));
    EXPECT_EQ((RGB{255, 255, 255}), At(5.0f, 5.0f));
}

TEST_F(PartLinesTest, UndeformedMeshNeedsDisplacements) {
    VTPart* part = TwoQuads();
    frameSet->GetAttributes()->m_bShowUndeformedModel = true;
    frameSet->GetAttributes()->m_undeformedColor = VTColorUbyte(255, 0, 255);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(kBlue, At(5.0f, 5.0f));
    EXPECT_EQ(kBlack, At(0.5f, 5.0f));

    // Displaced half a unit to the left: the undeformed edges stay where the
    // nodes were, over the displaced surface.
    VTNodes* moved = new VTNodes();
    for (const VTVector& v : {VTVector(0.5f, 1, 0), VTVector(4.5f, 1, 0), VTVector(8.5f, 1, 0),
                              VTVector(0.5f, 9, 0), VTVector(4.5f, 9, 0), VTVector(8.5f, 9, 0)})
        moved->AddNode(v);
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(moved);
    VTPartDisplacements* displacements = new VTPartDisplacements();
    displacements->SetDisplayNodes(display);
    part->SetPartDisplacements(displacements);
    part->GetPartAttributes()->SetDisplacements(true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(Draw(part));
    const RGB magenta{255, 0, 255};
    EXPECT_EQ(magenta, At(5.0f, 5.0f));
    EXPECT_EQ(magenta, At(1.0f, 5.0f));
    EXPECT_EQ(kBlue, At(0.7f, 5.0f));
    EXPECT_EQ(kBlue, At(3.0f, 5.0f));
}

// ---------------------------------------------------------------------------
// Node and element labels

// A perspective view (the frustum the label passes test against): at
// depth z = -10 it spans x and y from -10 to 10.
class PartLabelsTest : public PartDrawTest {
protected:
    void SetUp() override {
        PartDrawTest::SetUp();
        ASSERT_TRUE(dc.SetProjection(1.0f, 100.0f, VTDrawContext::PROJECTION_PERSPECTIVE,
                                     VTFloatRect(-1.0f, -1.0f, 1.0f, 1.0f), 1));
        dc.UpdateModelViewMatrix();
    }
    // A part of n nodes along a row from (x0, 5, -10) in steps of dx, with
    // one triangle so it has a surface.
    VTPart* NodeRow(int n, float x0, float dx) {
        std::vector<VTVector> nodes;
        for (int i = 0; i < n; ++i) nodes.push_back(VTVector(x0 + dx * float(i), 5.0f, -10.0f));
        return AddPart(nodes, {{0, 1, 2}});
    }
    bool NodeLabels(VTPart* part, int type) { return part->DrawNodeLabels(&dc, false, type, view.GetSettings()); }
    // The pixel at (x, y) on the plane at depth 10, which the view spans
    // from -10 to 10.
    RGB AtDepth10(float x, float y) {
        glFinish();
        return gl.Pixel(int((x + 10.0f) / 20.0f * kSize), int((y + 10.0f) / 20.0f * kSize));
    }
    // Gives the element of the table a beam section of the type with the
    // values, oriented along z; false when the section refuses the values.
    static bool SetSection(VTElementExpansionManager* table, int element, int type, std::vector<float> values) {
        VTBeamCrossSection* section = VTBeamCrossSection::CreateByTypeCode(type);
        table->SetExpansionIndex(element, table->AddExpansion(section));
        table->SetOrientation(element, VTVector(0, 0, 1));
        VTFloatArray array;
        for (float v : values) array.Set(array.GetNumItems(), v);
        return section->SetValues(array);
    }
};

TEST_F(PartLabelsTest, FrameBudgetIsSharedByNodeCounts) {
    VTPart* small = NodeRow(10, 1.0f, 0.5f);
    VTPart* large = NodeRow(990, 1.0f, 0.008f);
    ASSERT_TRUE(NodeLabels(small, 1));
    EXPECT_EQ(2u, dc.texts.size());
    dc.texts.clear();
    ASSERT_TRUE(NodeLabels(large, 1));
    EXPECT_EQ(230u, dc.texts.size());
}

TEST_F(PartLabelsTest, NodeLabelTextsByType) {
    VTPart* part = NodeRow(3, 2.0f, 2.0f);
    ASSERT_TRUE(NodeLabels(part, 1));
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), dc.texts);
    dc.texts.clear();
    ASSERT_TRUE(NodeLabels(part, 5));
    EXPECT_EQ((std::vector<std::string>{"N/A", "N/A", "N/A"}), dc.texts);
}

TEST_F(PartLabelsTest, ManyCandidatesAreThinnedEvenlyIncludingNodesOutOfView) {
    // 3000 nodes from x = -10 to 20, 2000 of them in view: more than the
    // sort limit of 1000, so every 13th node (3000 / 233 + 1) is labelled,
    // in view or not.
    VTPart* part = NodeRow(3000, -10.0f, 0.01f);
    ASSERT_TRUE(NodeLabels(part, 1));
    ASSERT_EQ(231u, dc.texts.size());
    for (size_t i = 0; i < dc.texts.size(); ++i) EXPECT_EQ(std::to_string(13 * i), dc.texts[i]);
}

TEST_F(PartLabelsTest, BudgetOfAnEmptyFrameGivesNoLabels) {
    VTPart* part = NodeRow(3, 2.0f, 2.0f);
    frameSet->GetAttributes()->m_iMaxNumLabelsToDraw = 0;
    ASSERT_TRUE(NodeLabels(part, 1));
    EXPECT_TRUE(dc.texts.empty());
    EXPECT_EQ(0, VTPartLabelBudget(233, 0, 0));
}

TEST_F(PartLabelsTest, ElementLabelsStandOnEachSurfacePolygon) {
    // Two hexahedra side by side: all six faces of each are surface polygons.
    std::vector<VTVector> points;
    for (float z : {-12.0f, -10.0f})
        for (float y : {3.0f, 7.0f})
            for (float x : {1.0f, 5.0f, 9.0f}) points.push_back(VTVector(x, y, z));
    VTPart* part = AddElementPart({{VT_ELEMENT_HEXAHEDRON, {0, 1, 4, 3, 6, 7, 10, 9}},
                                   {VT_ELEMENT_HEXAHEDRON, {1, 2, 5, 4, 7, 8, 11, 10}}},
                                  points);
    VTPartIFS* surface = part->GetPartIFS();
    ASSERT_EQ(12, surface->GetNumPolygons());
    ASSERT_TRUE(part->DrawElementLabels(&dc, 1, view.GetSettings()));
    ASSERT_EQ(12u, dc.texts.size());
    int first = 0;
    for (const std::string& t : dc.texts) first += t == "0" ? 1 : 0;
    EXPECT_EQ(6, first);
}

// ---------------------------------------------------------------------------
// Part highlight

TEST_F(PartLinesTest, HighlightByModeIncludesBeamsInItsOutline) {
    struct Case {
        int mode;
        RGB beam, border;
    };
    const RGB white{255, 255, 255}, yellow{255, 255, 0};
    // Mode 1: the box in the text colour (a beam is its own flat box); 2:
    // outline in the text colour,
    // beams included; 3: the same in the part's diffuse colour.
    const Case cases[] = {{0, kBlue, kBlue}, {1, white, white}, {2, white, white}, {3, yellow, yellow}};
    VTPart* quads = TwoQuads();
    VTPart* beam = AddPart({{1, 0.5f, 0}, {9, 0.5f, 0}}, {{0, 1}});
    beam->GetPartIFS()->UpdateEdgeTypes(beam->GetDisplayNodes(), 30.0f, nullptr, 0);
    for (VTPart* part : {quads, beam}) {
        part->GetPartAttributes()->SetColor(VTColor(0.0f, 0.0f, 1.0f));
        part->GetPartAttributes()->SetDiffuse(VTColor(1.0f, 1.0f, 0.0f), true);
        part->GetPartAttributes()->SetHighlight(true);
        part->ComputeBoundingBoxes(true, true, true);
    }
    view.GetSettings()->GetDrawSettings()->SetTextColor(VTColorUbyte(255, 255, 255));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        frameSet->GetAttributes()->m_iPartHighlightMode = c.mode;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(quads));
        ASSERT_TRUE(Draw(beam));
        EXPECT_EQ(c.border, At(1.0f, 5.0f));
        EXPECT_EQ(c.beam, At(5.0f, 0.5f));
        EXPECT_EQ(kBlue, At(3.0f, 5.0f));
    }
}

// ---------------------------------------------------------------------------
// Shrunken elements

TEST_F(PartLinesTest, ShrunkenElementsByFactor) {
    // One quad element over [1, 9]^2: factor 0 unshrunk, 0.5 over [3, 7]^2,
    // 1 collapsed to its centre.
    VTPart* part = AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                                  {VTVector(1, 1, 0), VTVector(9, 1, 0), VTVector(9, 9, 0), VTVector(1, 9, 0)});
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetShrunkenElements(true);
    struct Case {
        float factor;
        RGB corner, inner, centre;
    };
    const Case cases[] = {{0.0f, kBlue, kBlue, kBlue}, {0.5f, kBlack, kBlue, kBlue}, {1.0f, kBlack, kBlack, kBlack}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        a->SetShrinkFactor(c.factor);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(c.corner, At(1.5f, 1.5f));
        EXPECT_EQ(c.inner, At(3.5f, 3.5f));
        EXPECT_EQ(c.centre, At(5.3f, 5.3f));
    }
}

TEST_F(PartLinesTest, ShrunkenMeshLinesAreTheShrunkenEdgesInTheMeshColour) {
    VTPart* part = AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                                  {VTVector(1, 1, 0), VTVector(9, 1, 0), VTVector(9, 9, 0), VTVector(1, 9, 0)});
    part->GetPartIFS()->UpdateEdgeTypes(part->GetDisplayNodes(), 30.0f, nullptr, 0);
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetShrunkenElements(true);
    a->SetShrinkFactor(0.5f);
    a->SetLineWidth(3);
    view.GetSettings()->GetDrawSettings()->SetMeshColor(VTColorUbyte(255, 0, 0));
    view.GetSettings()->GetDrawSettings()->SetOutlineMeshColor(VTColorUbyte(0, 255, 0));
    for (bool outline : {false, true}) {
        a->SetMesh(!outline);
        a->SetOutlineMesh(outline);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(kRed, At(3.0f, 5.0f)) << "the shrunken edge at x = 3";
        EXPECT_EQ(kBlack, At(1.0f, 5.0f)) << "no edge where the element was";
        EXPECT_EQ(kBlue, At(5.0f, 5.0f));
    }
}

TEST_F(PartLinesTest, InteriorElementsOnlyWithIncludeAll) {
    VTPart* part = AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 4, 3}}, {VT_ELEMENT_QUAD, {1, 2, 5, 4}}},
                                  {VTVector(1, 1, 0), VTVector(5, 1, 0), VTVector(9, 1, 0), VTVector(1, 9, 0),
                                   VTVector(5, 9, 0), VTVector(9, 9, 0)});
    ASSERT_EQ(2, part->GetPartIFS()->GetNumElementFlags());
    part->GetPartIFS()->GetElementFlags()[1] |= 1;  // marked as adding no surface polygon
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetShrunkenElements(true);
    a->SetShrinkFactor(0.1f);
    for (bool all : {false, true}) {
        a->SetShrunkenIncludeAll(all);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(kBlue, At(3.0f, 5.0f));
        EXPECT_EQ(all ? kBlue : kBlack, At(7.0f, 5.0f));
    }
}

TEST_F(PartLinesTest, ShrunkenElementsTakeTheirNodesFringeColours) {
    MakeLegend(false);
    VTPart* part = AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                                  {VTVector(0, 0, 0), VTVector(10, 0, 0), VTVector(10, 10, 0), VTVector(0, 10, 0)});
    SetResult(part, 1, {0.0f, 0.0f, 1.0f, 1.0f});
    PA* a = part->GetPartAttributes();
    a->SetDrawFringeColors(true);
    a->SetShrunkenElements(true);
    a->SetShrinkFactor(0.0f);
    ASSERT_TRUE(Draw(part));
    const RGB low = At(5, 0.5f), high = At(5, 9.5f);
    EXPECT_TRUE(Bluish(low)) << int(low.r) << " " << int(low.g) << " " << int(low.b);
    EXPECT_TRUE(Reddish(high)) << int(high.r) << " " << int(high.g) << " " << int(high.b);
    dc.DeleteAllFrameSetDisplayLists(true);
}

// ---------------------------------------------------------------------------
// Expanded beams

TEST_F(PartLabelsTest, BeamsWithASectionAreDrawnSolidOthersAsLines) {
    // Two beams at depth 10 (the view spans -10..10 there): the upper one at
    // y = 4 a cylinder of diameter 4, the lower one at y = -4 without section.
    VTPart* part = AddElementPart({{VT_ELEMENT_BEAM, {0, 1}}, {VT_ELEMENT_BEAM, {2, 3}}},
                                  {VTVector(-8, 4, -10), VTVector(8, 4, -10), VTVector(-8, -4, -10),
                                   VTVector(8, -4, -10)});
    ASSERT_EQ(2, part->GetPartIFS()->GetNumPolygons());
    VTElementExpansionManager* table = new VTElementExpansionManager(0);
    ASSERT_TRUE(table->SetNumItems(2, true));
    ASSERT_TRUE(SetSection(table, 0, VT_BEAM_SECTION_CYLINDER, {0.0f, 0.0f, 4.0f}));
    part->GetFEMPart()->GetElements()->SetElementExpansion(table);
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetExpandElements(true);
    ASSERT_TRUE(Draw(part));
    const RGB blue{0, 0, 255};
    EXPECT_EQ(blue, AtDepth10(0.0f, 4.0f));
    EXPECT_EQ(blue, AtDepth10(0.0f, 5.5f)) << "the section's radius of 2";
    EXPECT_EQ(kBlack, AtDepth10(0.0f, 6.6f));
    EXPECT_EQ(blue, AtDepth10(0.0f, -4.0f));
    EXPECT_EQ(kBlack, AtDepth10(0.0f, -5.0f)) << "a plain line";

    // Without expansions both are lines.
    a->SetExpandElements(false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(kBlack, AtDepth10(0.0f, 5.5f));
    EXPECT_EQ(blue, AtDepth10(0.0f, 4.0f));
}

// Beams among other polygons: with expansions on, a beam with a section is
// drawn solid and a beam without one stays a line; the shell is drawn too.
// The halves of a three-node beam take offset vectors 1, 2 and 2, 3.
TEST_F(PartLabelsTest, BeamsAmongShellsKeepTheirSections) {
    // At depth 10 (the view spans -10..10 there): y = 4 a beam with a
    // cylinder of diameter 4, y = -4 a beam without section, a quad over
    // [-8, 8] x [-9, -7], and at y = 7 a three-node pipe whose second and
    // third nodes are offset to y = 9.5.
    VTPart* part = AddElementPart({{VT_ELEMENT_BEAM, {0, 1}},
                                   {VT_ELEMENT_BEAM, {2, 3}},
                                   {VT_ELEMENT_QUAD, {4, 5, 6, 7}},
                                   {VT_ELEMENT_BEAM_3, {8, 9, 10}}},
                                  {VTVector(-8, 4, -10), VTVector(8, 4, -10), VTVector(-8, -4, -10),
                                   VTVector(8, -4, -10), VTVector(-8, -9, -10), VTVector(8, -9, -10),
                                   VTVector(8, -7, -10), VTVector(-8, -7, -10), VTVector(-8, 7, -10),
                                   VTVector(0, 7, -10), VTVector(8, 7, -10)});
    ASSERT_EQ(5, part->GetPartIFS()->GetNumPolygons());
    VTElementExpansionManager* table = new VTElementExpansionManager(3);
    ASSERT_TRUE(table->SetNumItems(4, true));
    ASSERT_TRUE(SetSection(table, 0, VT_BEAM_SECTION_CYLINDER, {0.0f, 0.0f, 4.0f}));
    ASSERT_TRUE(SetSection(table, 3, VT_BEAM_SECTION_PIPE, {0.0f, 0.0f, 1.0f, 0.25f}));
    table->SetOffsetVector(3, 1, VTVector(0, 2.5f, 0));
    table->SetOffsetVector(3, 2, VTVector(0, 2.5f, 0));
    part->GetFEMPart()->GetElements()->SetElementExpansion(table);
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    const RGB blue{0, 0, 255};
    for (bool expand : {true, false}) {
        SCOPED_TRACE(expand);
        a->SetExpandElements(expand);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(blue, AtDepth10(0.0f, 4.0f));
        EXPECT_EQ(expand ? blue : kBlack, AtDepth10(0.0f, 5.5f)) << "the section's radius of 2";
        EXPECT_EQ(blue, AtDepth10(0.0f, -4.0f)) << "a beam without section";
        EXPECT_EQ(kBlack, AtDepth10(0.0f, -5.0f));
        EXPECT_EQ(blue, AtDepth10(0.0f, -8.0f)) << "the quad";
        EXPECT_EQ(expand ? blue : kBlack, AtDepth10(4.0f, 9.5f)) << "the offset second half";
        EXPECT_EQ(expand ? kBlack : blue, AtDepth10(4.0f, 7.0f));
    }

    // A polygon list (as the depth sort hands it over) that meets the second
    // half first: the halves keep their offset vectors.
    a->SetExpandElements(true);
    VTIntArray reversed;
    for (int p = 4; p >= 0; --p) ASSERT_TRUE(reversed.Add(p));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(part->DrawPolygonList(&dc, view.GetSettings(), reversed));
    EXPECT_EQ(blue, AtDepth10(4.0f, 9.5f)) << "the offset second half";
    EXPECT_EQ(kBlack, AtDepth10(4.0f, 7.0f));
    EXPECT_EQ(blue, AtDepth10(-4.0f, 8.25f)) << "the first half rises from its first node to its second";
}

// A beam-only part whose three-node beam has its first half left out (here
// hidden by the visibility result): the second half still takes offset
// vectors 2 and 3.
TEST_F(PartLabelsTest, TheSecondHalfOfAThreeNodeBeamKeepsItsOffsetsWithoutTheFirst) {
    VTPart* part = AddElementPart({{VT_ELEMENT_BEAM_3, {0, 1, 2}}},
                                  {VTVector(-8, 7, -10), VTVector(0, 7, -10), VTVector(8, 7, -10)});
    ASSERT_EQ(2, part->GetPartIFS()->GetNumPolygons());
    VTElementExpansionManager* table = new VTElementExpansionManager(3);
    ASSERT_TRUE(table->SetNumItems(1, true));
    ASSERT_TRUE(SetSection(table, 0, VT_BEAM_SECTION_PIPE, {0.0f, 0.0f, 1.0f, 0.25f}));
    table->SetOffsetVector(0, 1, VTVector(0, 2.5f, 0));
    table->SetOffsetVector(0, 2, VTVector(0, 2.5f, 0));
    part->GetFEMPart()->GetElements()->SetElementExpansion(table);
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetExpandElements(true);
    const RGB blue{0, 0, 255};
    for (bool firstHidden : {false, true}) {
        SCOPED_TRACE(firstHidden);
        part->SetPolygonFlagBits(0, VTPart::FLAG_INVISIBLE, firstHidden);
        ASSERT_EQ(firstHidden, (part->GetPolygonFlag(0) & VTPart::FLAG_INVISIBLE) != 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(firstHidden ? kBlack : blue, AtDepth10(-4.0f, 8.25f)) << "the first half";
        EXPECT_EQ(blue, AtDepth10(4.0f, 9.5f)) << "the offset second half";
        EXPECT_EQ(kBlack, AtDepth10(4.0f, 8.25f));
    }
}

// Shrunken beams keep their sections: a beam with a cylinder is drawn solid
// between its shrunk ends, a three-node beam as two solid segments, a beam
// whose section is disabled not at all and a beam without section as a line.
// In the LINES style every beam is a line.
TEST_F(PartLabelsTest, ShrunkenBeamsAreDrawnWithTheirSections) {
    // At depth 10 (the view spans -10..10 there): y = 4 a beam with a
    // cylinder of diameter 4, y = 8 a three-node beam with one of diameter 2,
    // y = -4 a beam whose cylinder is disabled, y = -7 a beam without section.
    VTPart* part = AddElementPart({{VT_ELEMENT_BEAM, {0, 1}},
                                   {VT_ELEMENT_BEAM_3, {2, 3, 4}},
                                   {VT_ELEMENT_BEAM, {5, 6}},
                                   {VT_ELEMENT_BEAM, {7, 8}}},
                                  {VTVector(-8, 4, -10), VTVector(8, 4, -10), VTVector(-8, 8, -10),
                                   VTVector(0, 8, -10), VTVector(8, 8, -10), VTVector(-8, -4, -10),
                                   VTVector(8, -4, -10), VTVector(-8, -7, -10), VTVector(8, -7, -10)});
    VTElementExpansionManager* table = new VTElementExpansionManager(3);
    ASSERT_TRUE(table->SetNumItems(4, true));
    const float diameters[3] = {4.0f, 2.0f, 4.0f};
    for (int e = 0; e < 3; ++e) ASSERT_TRUE(SetSection(table, e, VT_BEAM_SECTION_CYLINDER, {0.0f, 0.0f, diameters[e]}));
    table->GetAt(2)->SetDisabled(1);
    part->GetFEMPart()->GetElements()->SetElementExpansion(table);
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetShrunkenElements(true);
    a->SetShrinkFactor(0.5f);
    const RGB blue{0, 0, 255};
    struct Case {
        int style;
        bool expand;
        RGB section, thinSection, disabled;
    };
    const Case cases[] = {{PA::SURFACE, true, blue, blue, kBlack},
                          {PA::SURFACE, false, kBlack, kBlack, blue},
                          {PA::LINES, true, kBlack, kBlack, blue}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " expand " << c.expand);
        a->SetDrawStyle(c.style);
        a->SetExpandElements(c.expand);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(blue, AtDepth10(0.0f, 4.0f));
        EXPECT_EQ(c.section, AtDepth10(0.0f, 5.5f)) << "the section's radius of 2";
        EXPECT_EQ(kBlack, AtDepth10(6.0f, 4.0f)) << "shrunk to x = -4 .. 4";
        EXPECT_EQ(c.thinSection, AtDepth10(-2.0f, 8.6f)) << "the first half of the three-node beam";
        EXPECT_EQ(c.thinSection, AtDepth10(2.0f, 8.6f)) << "its second half";
        EXPECT_EQ(c.disabled, AtDepth10(0.0f, -4.0f));
        EXPECT_EQ(blue, AtDepth10(0.0f, -7.0f)) << "a beam without section";
        EXPECT_EQ(kBlack, AtDepth10(6.0f, -7.0f));
        EXPECT_EQ(kBlack, AtDepth10(0.0f, -6.0f));
    }
}

// Highlighted elements are marked in the text colour: a shell as its face, a
// beam with a section as its solid. While highlighted, their own polygons are
// left out of the surface, so without a mark they would leave a hole.
TEST_F(PartLabelsTest, SelectionMarksDrawHighlightedElementsAndBeamSections) {
    // At depth 10 (the view spans -10..10 there): two quads side by side
    // below y = 0 and above them a beam at y = 5 with a cylinder of diameter 4.
    VTPart* part = AddElementPart(
        {{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {1, 4, 5, 2}}, {VT_ELEMENT_BEAM, {6, 7}}},
        {VTVector(-8, -8, -10), VTVector(0, -8, -10), VTVector(0, 0, -10), VTVector(-8, 0, -10),
         VTVector(8, -8, -10), VTVector(8, 0, -10), VTVector(-8, 5, -10), VTVector(8, 5, -10)});
    VTElementExpansionManager* table = new VTElementExpansionManager(0);
    ASSERT_TRUE(table->SetNumItems(3, true));
    ASSERT_TRUE(SetSection(table, 2, VT_BEAM_SECTION_CYLINDER, {0.0f, 0.0f, 4.0f}));
    part->GetFEMPart()->GetElements()->SetElementExpansion(table);
    PA* a = part->GetPartAttributes();
    a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
    a->SetExpandElements(true);
    view.GetSettings()->GetDrawSettings()->SetTextColor(VTColorUbyte(0, 255, 255));
    VTIntArray elements;
    elements.Add(0);
    elements.Add(2);
    ASSERT_EQ(part->AddHighlightItems(4, elements, nullptr), 2);
    ASSERT_TRUE(Draw(part));
    // Lit without lights in this picture: the text colour at ambient strength.
    auto marked = [](const RGB& c) { return c.r == 0 && c.g > 20 && c.g == c.b; };
    const RGB blue{0, 0, 255};
    EXPECT_TRUE(marked(AtDepth10(-4.0f, -4.0f))) << "the highlighted shell";
    EXPECT_EQ(blue, AtDepth10(4.0f, -4.0f)) << "the other shell";
    EXPECT_TRUE(marked(AtDepth10(0.0f, 5.0f))) << "the highlighted beam";
    EXPECT_TRUE(marked(AtDepth10(0.0f, 6.5f))) << "within the section's radius of 2";
    EXPECT_EQ(kBlack, AtDepth10(0.0f, 7.6f));

    // Without expanded elements the beam is marked as its line only.
    a->SetExpandElements(false);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(Draw(part));
    EXPECT_TRUE(marked(AtDepth10(0.0f, 5.0f)));
    EXPECT_EQ(kBlack, AtDepth10(0.0f, 6.5f));
}

// Drawn from vertex buffers, the highlighted polygons stay in the surface, so
// with the view's vertex-buffer switch on the marks pass the depth test where
// a surface lies at their own depth (here: the first marks, drawn again in
// another colour); with it off they must lie in front. The depth function is
// back to GL_LESS afterwards.
TEST_F(PartLabelsTest, SelectionMarksAtTheSurfaceDepthWithVertexBuffers) {
    VTPart* part = AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {1, 4, 5, 2}}},
                                  {VTVector(-8, -8, -10), VTVector(0, -8, -10), VTVector(0, 0, -10),
                                   VTVector(-8, 0, -10), VTVector(8, -8, -10), VTVector(8, 0, -10)});
    VTIntArray items;
    items.Add(0);
    ASSERT_EQ(part->AddHighlightItems(4, items, nullptr), 1);
    items.SetAll(1);
    ASSERT_EQ(part->AddHighlightItems(2, items, nullptr), 1);
    VTDrawSettings* ds = view.GetSettings()->GetDrawSettings();
    // Lit without lights in this picture: the text colour at ambient strength.
    auto green = [](const RGB& c) { return c.r == 0 && c.g > 20 && c.b == 0; };
    for (bool buffers : {false, true}) {
        SCOPED_TRACE(buffers);
        view.GetSettings()->GetRenderSettings()->SetUseVertexBuffers(buffers);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ds->SetTextColor(VTColorUbyte(255, 0, 0));
        ASSERT_TRUE(part->DrawSelectionMarks(&dc, view.GetSettings()));
        ds->SetTextColor(VTColorUbyte(0, 255, 0));
        ASSERT_TRUE(part->DrawSelectionMarks(&dc, view.GetSettings()));
        EXPECT_EQ(green(AtDepth10(-4.0f, -4.0f)), buffers) << "the highlighted element";
        EXPECT_EQ(green(AtDepth10(4.0f, -4.0f)), buffers) << "the highlighted polygon";
        GLint func = 0;
        glGetIntegerv(GL_DEPTH_FUNC, &func);
        EXPECT_EQ(func, GL_LESS);
    }
}

// ---------------------------------------------------------------------------
// Numeric values

TEST_F(PartLabelsTest, InvertedFilterLabelsOnlyValuesOutsideTheRange) {
    MakeLegend(false);
    VTPart* part = NodeRow(4, -6.0f, 4.0f);
    SetResult(part, 1, {1.0f, 5.0f, 9.0f, FLT_MAX});
    VTScalarSettings* settings = new VTScalarSettings();
    settings->SetResultID(VTResultID(5, -1));
    ASSERT_TRUE(frameSet->AddScalarSettings(settings));
    settings->SetVisibleRange(2.0f, 8.0f);
    settings->SetFilter(true);
    struct Case {
        bool inverted;
        std::vector<std::string> texts;
    };
    // An undefined value never gets a label.
    for (const Case& c : {Case{false, {"5"}}, Case{true, {"1", "9"}}}) {
        settings->SetInvertedFiltering(c.inverted);
        dc.texts.clear();
        ASSERT_TRUE(part->DrawNumericValues(&dc, legend, false, view.GetSettings()));
        EXPECT_EQ(c.texts, dc.texts);
    }
    dc.DeleteAllFrameSetDisplayLists(true);
}

TEST_F(PartLabelsTest, PerElementValuesOfBeamsShowNothing) {
    MakeLegend(false);
    VTPart* part = AddElementPart({{VT_ELEMENT_BEAM, {0, 1}}, {VT_ELEMENT_QUAD, {2, 3, 4, 5}}},
                                  {VTVector(-8, 4, -10), VTVector(8, 4, -10), VTVector(-2, -2, -10),
                                   VTVector(2, -2, -10), VTVector(2, 2, -10), VTVector(-2, 2, -10)});
    SetResult(part, 2, {3.0f, 7.0f});
    ASSERT_TRUE(part->DrawNumericValues(&dc, legend, false, view.GetSettings()));
    EXPECT_EQ((std::vector<std::string>{"7"}), dc.texts);
    dc.DeleteAllFrameSetDisplayLists(true);
}

// ---------------------------------------------------------------------------
// Element results

TEST_F(PartLabelsTest, ElementResultValuesAndGlyphs) {
    VTPart* part = AddElementPart({{VT_ELEMENT_QUAD, {0, 1, 2, 3}}},
                                  {VTVector(-8, -8, -10), VTVector(-6, -8, -10), VTVector(-6, -6, -10),
                                   VTVector(-8, -6, -10)});
    VTDataPartElementResult* data = new VTDataPartElementResult();
    ASSERT_TRUE(data->SetNumElements1D(1));
    ASSERT_TRUE(data->SetNumElements3D(1));
    VTDataElementResult1D* values = new VTDataElementResult1D();
    values->AddValue(VTVector(0, 0, -10), 2.5f);
    values->AddValue(VTVector(1, 0, -10), FLT_MAX);
    values->SetNaturalCoordinates(false);
    data->SetElementResult1D(0, values);
    VTDataElementResult3D* vectors = new VTDataElementResult3D();
    vectors->AddValue(VTVector(0, 4, -10), VTVector(6, 0, 0), 1);    // a line from the position
    vectors->AddValue(VTVector(0, -4, -10), VTVector(6, 0, 0), 101);  // centred on it
    vectors->AddValue(VTVector(0, 0, -10), VTVector(0, 6, 0), 1);     // outside the y range
    vectors->SetClipped(true);
    vectors->SetNaturalCoordinates(false);
    data->SetElementResult3D(0, vectors);
    data->SetClipRange(0, VTFloatRange(-10, 10));
    data->SetClipRange(1, VTFloatRange(-1, 1));
    data->SetClipRange(2, VTFloatRange(-1, 1));
    data->SetColor(255, 0, 0);
    VTPartElementResult* result = new VTPartElementResult();
    result->SetDataResult(data);
    ASSERT_GE(part->AddElementResult(result), 0);
    PA* a = part->GetPartAttributes();
    a->SetDrawNumericValues(true);
    a->SetDrawVectors(true);
    a->SetDrawVectorArrowHeads(false);
    ASSERT_TRUE(part->DrawElementResults(&dc, view.GetSettings()));
    EXPECT_EQ((std::vector<std::string>{"2.5"}), dc.texts) << "undefined values get no label";
    const RGB red{255, 0, 0};
    EXPECT_EQ(red, AtDepth10(3.0f, 4.0f));
    EXPECT_EQ(kBlack, AtDepth10(-2.0f, 4.0f));
    EXPECT_EQ(red, AtDepth10(-2.0f, -4.0f));
    EXPECT_EQ(red, AtDepth10(2.0f, -4.0f));
    EXPECT_EQ(kBlack, AtDepth10(0.0f, 3.0f)) << "the entry outside the y range is dropped";
}

// More element-result values than the sort limit are thinned by element:
// every value of every k-th element, not every k-th value.
TEST_F(PartLabelsTest, ElementResultValuesAreThinnedByElement) {
    // 400 small quads in a row, three values each (value = 10 x element +
    // entry), all in view: 1200 candidates exceed the sort limit of 1000, so
    // k = 1200 / 233 + 1 = 6 and elements 0, 6, ..., 396 show all three.
    const int numElements = 400;
    std::vector<elementmodels::Element> quads;
    std::vector<VTVector> points;
    for (int e = 0; e < numElements; ++e) {
        const float x = -9.0f + 18.0f * float(e) / numElements;
        const int b = int(points.size());
        for (const VTVector& v : {VTVector(x, 0, -10), VTVector(x + 0.01f, 0, -10), VTVector(x + 0.01f, 0.01f, -10),
                                  VTVector(x, 0.01f, -10)})
            points.push_back(v);
        quads.push_back({VT_ELEMENT_QUAD, {b, b + 1, b + 2, b + 3}});
    }
    VTPart* part = AddElementPart(quads, points);
    VTDataPartElementResult* data = new VTDataPartElementResult();
    ASSERT_TRUE(data->SetNumElements1D(numElements));
    for (int e = 0; e < numElements; ++e) {
        VTDataElementResult1D* values = new VTDataElementResult1D();
        for (int j = 0; j < 3; ++j) values->AddValue(points[size_t(4 * e)] + VTVector(0, 0.5f * j, 0), 10.0f * e + j);
        values->SetNaturalCoordinates(false);
        data->SetElementResult1D(e, values);
    }
    VTPartElementResult* result = new VTPartElementResult();
    result->SetDataResult(data);
    ASSERT_GE(part->AddElementResult(result), 0);
    part->GetPartAttributes()->SetDrawNumericValues(true);
    ASSERT_TRUE(part->DrawElementResults(&dc, view.GetSettings()));
    std::vector<int> perElement(numElements, 0);
    for (const std::string& text : dc.texts) {
        const int value = std::stoi(text);
        ASSERT_EQ(value / 10 % 6, 0) << value;
        ++perElement[size_t(value / 10)];
    }
    for (int e = 0; e < numElements; e += 6) EXPECT_EQ(perElement[size_t(e)], 3) << e;
    EXPECT_EQ(dc.texts.size(), 3u * 67u);
}

// Polygons of parts without elements shrink toward their own centres, also
// past twenty nodes.
TEST_F(PartLinesTest, ShrunkenPolygonsOfAnySize) {
    for (int size : {4, 20, 24}) {
        SCOPED_TRACE(size);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        std::vector<VTVector> nodes;
        std::vector<int> polygon;
        for (int k = 0; k < size; ++k) {
            const float angle = 6.2831853f * float(k) / float(size);
            nodes.push_back(VTVector(5.0f + 4.0f * std::cos(angle), 5.0f + 4.0f * std::sin(angle), 0.0f));
            polygon.push_back(k);
        }
        VTPart* part = AddPart(nodes, {polygon});
        part->SetDataPart(new VTDataFEMPart());
        PA* a = part->GetPartAttributes();
        a->SetColor(VTColor(0.0f, 0.0f, 1.0f));
        a->SetShrunkenElements(true);
        a->SetShrinkFactor(0.5f);
        ASSERT_TRUE(Draw(part));
        EXPECT_EQ(kBlue, At(5.3f, 5.3f));
        EXPECT_EQ(kBlue, At(6.5f, 5.2f));
        EXPECT_EQ(kBlack, At(8.0f, 5.2f));
        frame->RemovePartsFrom(0);
    }
}

// Contour segments (filled by hand): drawn in the single colour or by the
// legend, from the set the mapping type chooses, with level letters.
class ContourLinesTest : public PartDrawTest {
protected:
    // A legend over [0, 1] with its levels, a quad part and contour lines
    // of that result.
    VTPart* ContourPart() {
        MakeLegend(false);
        legend->SetRange(VTFloatRange(0.0f, 1.0f), true);
        EXPECT_TRUE(legend->Recompute());
        VTPart* part = AddQuad(0, 0, 10, 10, -1.0f);
        lines = new VTPartContourLines();
        lines->SetResultID(VTResultID(5, -1));
        part->SetPartContourLines(lines);
        PA* a = part->GetPartAttributes();
        a->SetContourLines(true);
        a->SetContourSingleColor(VTColorUbyte(0, 255, 0));
        a->SetContourLineWidth(3);
        return part;
    }
    // A value inside level l.
    float LevelValue(int l) const {
        const VTColorLegendLevel* level = legend->GetLevel(l);
        return 0.5f * (level->range.min + level->range.max);
    }
    static void AddSegment(VTVectorArray& points, VTFloatArray& values, const VTVector& a, const VTVector& b,
                           float value) {
        ASSERT_TRUE(points.Set(points.GetNumItems(), a));
        ASSERT_TRUE(points.Set(points.GetNumItems(), b));
        ASSERT_TRUE(values.Set(values.GetNumItems(), value));
    }
    VTPartContourLines* lines = nullptr;
};

TEST_F(ContourLinesTest, LevelLettersAboutFivePerLevel) {
    VTPart* part = ContourPart();
    ASSERT_GE(legend->GetNumLevels(), 2);
    // Level 0 gets 12 segments, level 1 three, interleaved; segment s
    // starts at x = s.
    std::vector<int> levelOf;
    for (int i = 0; i < 12; ++i) levelOf.push_back(0);
    levelOf.insert(levelOf.begin() + 3, 1);
    levelOf.insert(levelOf.begin() + 8, 1);
    levelOf.push_back(1);
    for (size_t s = 0; s < levelOf.size(); ++s)
        AddSegment(lines->GetNodeLines(), lines->GetNodeLineValues(), VTVector(float(s), 1, 0),
                   VTVector(float(s), 2, 0), LevelValue(levelOf[s]));
    part->GetPartAttributes()->SetContourLabels(false);
    ASSERT_TRUE(Draw(part));
    EXPECT_TRUE(dc.texts.empty());

    part->GetPartAttributes()->SetContourLabels(true);
    ASSERT_TRUE(Draw(part));
    // Level 0: its 2nd, 4th, ... 12th segment; level 1: every segment.
    std::vector<std::string> expected;
    std::vector<float> expectedX;
    int count0 = 0;
    for (size_t s = 0; s < levelOf.size(); ++s) {
        if (levelOf[s] == 1) {
            expected.push_back("B");
            expectedX.push_back(float(s));
        } else if (++count0 % 2 == 0) {
            expected.push_back("A");
            expectedX.push_back(float(s));
        }
    }
    EXPECT_EQ(dc.texts, expected);
    ASSERT_EQ(dc.positions.size(), expectedX.size());
    for (size_t i = 0; i < expectedX.size(); ++i) EXPECT_NEAR(dc.positions[i].x, expectedX[i], 1e-3);
}

TEST_F(ContourLinesTest, SingleColourOrLegendColourFromTheChosenSet) {
    VTPart* part = ContourPart();
    const int top = legend->GetNumLevels() - 1;
    // A node segment across y = 3 at the top level, an element-node one
    // across y = 7 at level 0.
    AddSegment(lines->GetNodeLines(), lines->GetNodeLineValues(), VTVector(0, 3, 0), VTVector(10, 3, 0),
               LevelValue(top));
    AddSegment(lines->GetElementNodeLines(), lines->GetElementNodeLineValues(), VTVector(0, 7, 0),
               VTVector(10, 7, 0), LevelValue(0));
    PA* a = part->GetPartAttributes();
    a->SetContourMappingType(0);
    ASSERT_TRUE(Draw(part));
    EXPECT_EQ(At(5, 3), (RGB{0, 255, 0}));
    EXPECT_NE(At(5, 7), (RGB{0, 255, 0}));

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    a->SetContourMappingType(1);
    a->SetContourColorByScalar(true);
    ASSERT_TRUE(Draw(part));
    EXPECT_NE(At(5, 3), (RGB{0, 255, 0}));
    EXPECT_TRUE(Bluish(At(5, 7))) << int(At(5, 7).r) << " " << int(At(5, 7).g) << " " << int(At(5, 7).b);

    // A short set (a point without its partner, a missing value) draws the
    // whole segments only.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(lines->GetElementNodeLines().Set(2, VTVector(5, 9, 0)));
    ASSERT_TRUE(Draw(part));
    EXPECT_TRUE(Bluish(At(5, 7)));
}

TEST_F(ContourLinesTest, CloneCopiesTheLinesButNotTheSurfaceSerial) {
    ContourPart();
    AddSegment(lines->GetNodeLines(), lines->GetNodeLineValues(), VTVector(0, 3, 0), VTVector(10, 3, 0), 0.5f);
    lines->SetSurfaceSerial(7);
    VTPartContourLines* copy = lines->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetNodeLines().GetNumItems(), 2);
    EXPECT_EQ(copy->GetNodeLineValues().GetNumItems(), 1);
    EXPECT_EQ(copy->GetResultID(), VTResultID(5, -1));
    EXPECT_EQ(copy->GetSurfaceSerial(), -1);
    VTRefCountClass::AddRef(copy);
    VTRefCountClass::Release(copy);
}
