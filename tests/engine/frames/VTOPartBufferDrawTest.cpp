// Part surfaces drawn from buffer objects, the default path where the
// context has them: the picture of the immediate path, geometry uploaded
// once per geometry (frames and states that share it reuse it, a fringe or
// step change refreshes only the fringe values), a geometry change uploaded
// again, and the immediate path wherever buffer objects are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GLTestSupport.h"
#include "VTOColorLegend.h"
#include "VTOAnimationControl.h"
#include "VTODataResults.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOGLExtensions.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTORenderContext.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace partbufferdraw {

typedef VTFrameSetPartAttributes PA;
const int kPixels = 96;
const int kColumns = 8;

// The driver's glBufferDataARB with every call's target and size noted, for
// a context table loaded through ResolveCountingUploads.
struct BufferUpload {
    GLenum target;
    long long bytes;
};
PFNGLBUFFERDATAARBPROC g_driverBufferData = nullptr;
std::vector<BufferUpload> g_bufferUploads;
void APIENTRY CountingBufferData(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) {
    g_bufferUploads.push_back({target, static_cast<long long>(size)});
    g_driverBufferData(target, size, data, usage);
}
VTGLProc ResolveCountingUploads(const char* name) {
    if (std::strcmp(name, "glBufferDataARB") != 0) return VTGetGLProcAddress(name);
    g_driverBufferData = reinterpret_cast<PFNGLBUFFERDATAARBPROC>(VTGetGLProcAddress(name));
    return g_driverBufferData ? reinterpret_cast<VTGLProc>(CountingBufferData) : nullptr;
}

// Frame sets with parts over a wavy grid of kColumns x kColumns cells on
// [1, 9] x [1, 9] (so that lighting varies over it), lit by one light,
// drawn orthographically from above; the result legend uploaded as a
// texture.
class PartBufferDraw : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.IsValid());
        VTRefCountClass::AddRef(frameSet);
        frameSet->SetID(31);
        ASSERT_TRUE(vorntest::DrawOrthographic(dc, gl, 0.0f, 0.0f, 10.0f, 10.0f));
        glEnable(GL_LIGHT0);
        glClearColor(0, 0, 0, 1);
        view.GetSettings()->GetRenderSettings()->SetPolygonOffset(false);
        legend = new VTColorLegend();
        legend->SetKind(VTColorLegend::KIND_RESULT);
        legend->SetResultID(VTResultID(5, -1));
        legend->SetTexturedFringes(true);
        ASSERT_TRUE(legend->Recompute());
        ASSERT_GE(frameSet->GetColorLegendHandler()->AddLegend(legend), 0);
        frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(5, -1));
    }
    void TearDown() override {
        dc.ReleaseRenderContext();
        VTRefCountClass::Release(frameSet);
    }

    // The frame of state `index`, made on first use.
    VTFrame* Frame(int index) {
        VTFrame* frame = frameSet->GetFrame(index);
        if (!frame) {
            frame = frameSet->CreateFrame();
            EXPECT_TRUE(frameSet->SetFrame(index, frame));
        }
        return frame;
    }
    // The grid's nodes with their normals (the feature angle leaves the
    // nodes on the crease without a vertex normal), shared by the parts
    // made on them.
    VTDisplayNodes* MakeNodes(float wave, VTPartIFS* ifs) {
        VTNodes* nodes = new VTNodes();
        for (int j = 0; j <= kColumns; ++j)
            for (int i = 0; i <= kColumns; ++i) {
                const float x = 1.0f + 8.0f * i / kColumns, y = 1.0f + 8.0f * j / kColumns;
                const float crease = i > kColumns / 2 ? 1.5f * (x - 5.0f) : 0.0f;
                nodes->AddNode(VTVector(x, y, wave * std::sin(0.9f * x + 0.4f * y) + crease));
            }
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(nodes);
        EXPECT_TRUE(ifs->ComputeNormals(display, false, nullptr, 30.0f));
        return display;
    }
    // The grid's cells as quads, or split into triangles.
    VTPartIFS* MakeSurface(bool triangles) {
        VTPartIFS* ifs = new VTPartIFS();
        const int cells = kColumns * kColumns;
        const int polygons = triangles ? 2 * cells : cells;
        EXPECT_TRUE(ifs->GetIFS()->Allocate(polygons, 4 * cells + 2 * cells, true, 0, false, false, false));
        for (int c = 0; c < cells; ++c) {
            const int i = c % kColumns, j = c / kColumns;
            const int a = j * (kColumns + 1) + i, b = a + 1, d = a + kColumns + 1, e = d + 1;
            if (triangles) {
                const int t1[3] = {a, b, e}, t2[3] = {a, e, d};
                EXPECT_TRUE(ifs->GetIFS()->AddPolygon(t1, 3, c));
                EXPECT_TRUE(ifs->GetIFS()->AddPolygon(t2, 3, c));
            } else {
                const int q[4] = {a, b, e, d};
                EXPECT_TRUE(ifs->GetIFS()->AddPolygon(q, 4, c));
            }
        }
        ifs->GetIFS()->ComputePolygonSizeCode();
        return ifs;
    }
    // A lit part at index 0 of the frame on the surface and nodes.
    VTPart* AddPart(VTFrame* frame, VTPartIFS* ifs, VTDisplayNodes* nodes) {
        VTPart* part = frameSet->CreatePart();
        part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
        EXPECT_GE(frame->AddPart(part), 0);
        EXPECT_TRUE(frameSet->SetNumPartAttributes(frame->GetNumParts()));
        part->SetNodes(nodes);
        part->SetPartIFS(ifs);
        part->GetPartAttributes()->SetLighting(true);
        return part;
    }
    // A fringe of `mapping` whose values rise along x times `scale`.
    void SetResult(VTPart* part, int mapping, float scale) {
        const int n = mapping == 1 ? part->GetDisplayNodes()->GetNumNodes()
                      : mapping == 7 ? part->GetPartIFS()->GetNumConnects()
                                     : part->GetNumPolygons();
        VTDataPartScalarResult* data = new VTDataPartScalarResult();
        data->SetMapping(mapping);
        data->SetNumResults(n, false);
        for (int i = 0; i < n; ++i) data->SetValue(i, scale * float((i * 7) % 23));
        VTPartScalarResult* result = new VTPartScalarResult();
        result->SetResultID(VTResultID(5, -1));
        result->SetDataResult(data);
        part->SetPartScalarResult(result);
        ASSERT_TRUE(result->UpdateFringeColors(legend, part));
        part->GetPartAttributes()->SetDrawFringeColors(true);
    }
    // This context's buffer objects of the frame set (made on first use).
    VTFrameSetCtxObj* Buffers() {
        EXPECT_TRUE(frameSet->UpdateContextObject(&dc));
        return dc.FindFrameSetContextObject(frameSet->GetID());
    }
    // The picture of the part drawn alone, with or without buffer objects.
    std::vector<unsigned char> Picture(VTPart* part, bool buffers) {
        EXPECT_TRUE(frameSet->UpdateDisplayLists(&dc, true));
        view.GetSettings()->GetRenderSettings()->SetUseVertexBuffers(buffers);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_TRUE(part->Draw(&dc, view.GetSettings(), false, true, 0));
        glFinish();
        return gl.ReadPixels();
    }
    bool HasBufferObjects() { return VTOGLExtensions::IsVBOSupported(dc.GetRenderContext()->GetExtensions()); }
    static int Lit(const std::vector<unsigned char>& pixels) {
        int n = 0;
        for (size_t i = 0; i < pixels.size(); i += 3) n += pixels[i] || pixels[i + 1] || pixels[i + 2];
        return n;
    }

    vorntest::OffscreenGL gl{kPixels, kPixels};
    VTDrawContext dc;
    VTView view{1};
    VTFrameSet* frameSet = new VTFrameSet();
    VTColorLegend* legend = nullptr;
};

TEST_F(PartBufferDraw, TheApplicationDrawsFromBufferObjectsByDefault) {
    EXPECT_TRUE(VTRenderSettings().GetUseVertexBuffers());
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    VTPartIFS* ifs = MakeSurface(true);
    VTPart* part = AddPart(Frame(0), ifs, MakeNodes(0.5f, ifs));
    SetResult(part, 1, 1.0f);
    // Smooth, as the application makes its parts.
    part->GetPartAttributes()->SetSmooth(true);
    // The frame set's own drawing, as a view draws it.
    VTFrameSetCtxObj* buffers = Buffers();
    ASSERT_NE(buffers, nullptr);
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, true));
    ASSERT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, 0), true, false));
    EXPECT_EQ(buffers->GetPart(0)->GetState(), 1);
    EXPECT_EQ(buffers->GetPart(0)->GetGeometryUploads(), 1);
    // Smooth, per-node fringe: vertices shared and drawn by index.
    ASSERT_GE(buffers->GetPart(0)->GetNumSets(), 1);
    VTVBOSet* set = buffers->GetPart(0)->GetSet(0);
    EXPECT_GT(set->GetNumIndices(), 0);
    EXPECT_LT(set->GetNumVertices(), set->GetNumIndices());
    EXPECT_EQ(set->GetFringeForm(), VTVBOSet::FRINGE_TEX_COORDS);
}

// Every surface form and fringe mapping: the buffer picture is the immediate
// one, pixel for pixel, lit and unlit; switching buffers off (or a context
// without them) draws the immediate picture.
TEST_F(PartBufferDraw, BuffersDrawThePixelsOfTheImmediatePath) {
    struct Case {
        bool triangles, smooth, lit, fringe, textured, filtered;
        int mapping;
    };
    const Case cases[] = {
        {true, true, true, false, false, false, 1},  {false, true, true, false, false, false, 1},
        {true, false, true, false, false, false, 1}, {true, true, true, true, true, false, 1},
        {false, true, false, true, true, false, 1},  {true, true, true, true, false, false, 1},
        {false, false, true, true, true, false, 2},  {true, true, true, true, false, false, 2},
        {false, true, true, true, true, false, 7},   {true, true, true, true, true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "triangles " << c.triangles << " smooth " << c.smooth << " lit " << c.lit
                                        << " fringe " << c.fringe << " textured " << c.textured << " filtered "
                                        << c.filtered << " mapping " << c.mapping);
        legend->SetTexturedFringes(c.textured);
        ASSERT_TRUE(legend->Recompute());
        VTFrame* frame = Frame(0);
        frame->RemovePartsFrom(0);
        dc.ReleaseAllFrameSetContextObjects(dc.GetRenderContext());
        VTPartIFS* ifs = MakeSurface(c.triangles);
        VTPart* part = AddPart(frame, ifs, MakeNodes(0.6f, ifs));
        PA* a = part->GetPartAttributes();
        a->SetSmooth(c.smooth);
        a->SetLighting(c.lit);
        if (c.fringe) SetResult(part, c.mapping, 1.0f);
        if (c.filtered) {
            // Polygons hidden by the filter and highlighted ones are left out.
            for (int p = 0; p < part->GetNumPolygons(); p += 5) part->SetPolygonFlagBits(p, VTPart::FLAG_FILTERED, true);
            part->SetPolygonFlagBits(1, VTPart::FLAG_HIGHLIGHT, true);
        }
        const std::vector<unsigned char> immediate = Picture(part, false);
        EXPECT_GT(Lit(immediate), kPixels * kPixels / 3);
        VTFrameSetCtxObj* buffers = Buffers();
        ASSERT_NE(buffers, nullptr);
        EXPECT_EQ(Picture(part, true), immediate);
        if (HasBufferObjects()) {
            EXPECT_EQ(buffers->GetPart(0)->GetState(), 1);
        }
        // Drawn again from the same buffers: the same picture, no upload.
        EXPECT_EQ(Picture(part, true), immediate);
        if (HasBufferObjects()) {
            EXPECT_EQ(buffers->GetPart(0)->GetGeometryUploads(), 1);
        }

        // A context without buffer objects: the immediate path, the same
        // picture.
        dc.ReleaseAllFrameSetContextObjects(dc.GetRenderContext());
        VTOGLExtensions* ext = dc.GetRenderContext()->GetExtensions();
        ext->Reset();
        buffers = Buffers();
        EXPECT_EQ(Picture(part, true), immediate);
        EXPECT_EQ(buffers->GetPart(0)->GetState(), 3);
        EXPECT_EQ(buffers->GetPart(0)->GetNumSets(), 0);
        ext->Load();
    }
}

// States of one geometry (the frames share surface and nodes, each has its
// own result): the geometry is uploaded once, a step uploads the fringe
// values only; the pictures stay those of the immediate path.
TEST_F(PartBufferDraw, StatesOfOneGeometryUploadItOnceAndRefreshOnlyTheFringe) {
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    VTPartIFS* ifs = MakeSurface(false);
    VTDisplayNodes* nodes = MakeNodes(0.5f, ifs);
    VTPart* first = AddPart(Frame(0), ifs, nodes);
    VTPart* second = AddPart(Frame(1), ifs, nodes);
    SetResult(first, 1, 1.0f);
    SetResult(second, 1, -1.0f);
    const std::vector<unsigned char> pictures[2] = {Picture(first, false), Picture(second, false)};
    ASSERT_NE(pictures[0], pictures[1]);

    VTFrameSetCtxObj* buffers = Buffers();
    ASSERT_NE(buffers, nullptr);
    VTPartCtxObj* object = buffers->GetPart(0);
    const int steps[] = {0, 0, 1, 1, 0, 1};
    int fringeUploads = 0;
    for (size_t s = 0; s < sizeof steps / sizeof steps[0]; ++s) {
        SCOPED_TRACE(s);
        const int step = steps[s];
        EXPECT_EQ(Picture(step == 0 ? first : second, true), pictures[step]);
        if (s > 0 && steps[s - 1] != step) ++fringeUploads;
        EXPECT_EQ(object->GetGeometryUploads(), 1);
        EXPECT_EQ(object->GetFringeUploads(), fringeUploads);
    }

    // Through the frame set's drawing of both states, as an animation steps.
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&dc, true));
    // (The last picture was of step 1.)
    for (int step : {0, 1, 0}) ASSERT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, step), true, false));
    EXPECT_EQ(object->GetGeometryUploads(), 1);
    EXPECT_EQ(object->GetFringeUploads(), fringeUploads + 3);
    // While an animation runs the buffers stay: the steps still upload only
    // their fringe values.
    ASSERT_TRUE(view.GetAnimationControl()->SetAnimationRunning(true));
    for (int step : {1, 0, 1}) ASSERT_TRUE(frameSet->Draw(&dc, &view, VTFramePosition(0, step), true, false));
    ASSERT_TRUE(view.GetAnimationControl()->SetAnimationRunning(false));
    EXPECT_EQ(object->GetState(), 1);
    EXPECT_EQ(object->GetGeometryUploads(), 1);
    EXPECT_EQ(object->GetFringeUploads(), fringeUploads + 6);

    // A new legend range changes the fringe values only.
    SetResult(first, 1, 3.0f);
    const std::vector<unsigned char> rescaled = Picture(first, false);
    EXPECT_EQ(Picture(first, true), rescaled);
    EXPECT_EQ(object->GetGeometryUploads(), 1);
}

// Moved nodes (in place, as displacements of a new step would), a changed
// polygon flag and a part made anew on other geometry at the same index
// are uploaded again; the buffers never show the old geometry.
TEST_F(PartBufferDraw, AChangedGeometryIsUploadedAgain) {
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    VTPartIFS* ifs = MakeSurface(true);
    VTDisplayNodes* nodes = MakeNodes(0.5f, ifs);
    VTPart* part = AddPart(Frame(0), ifs, nodes);
    SetResult(part, 1, 1.0f);
    VTFrameSetCtxObj* buffers = Buffers();
    ASSERT_NE(buffers, nullptr);
    VTPartCtxObj* object = buffers->GetPart(0);
    const std::vector<unsigned char> before = Picture(part, true);
    EXPECT_EQ(object->GetGeometryUploads(), 1);

    // Nodes moved in place: half the grid shifted out of view (the
    // vertices stay, their positions are uploaded anew).
    VTVectorArray* coordinates = nodes->GetNodeArray();
    for (int i = 0; i < coordinates->GetNumItems(); ++i)
        if ((*coordinates)[i].x > 5.5f) (*coordinates)[i].x += 20.0f;
    const std::vector<unsigned char> moved = Picture(part, false);
    ASSERT_NE(moved, before);
    EXPECT_EQ(Picture(part, true), moved);
    EXPECT_EQ(object->GetGeometryUploads(), 1);
    EXPECT_EQ(object->GetPositionUploads(), 1);

    // A polygon hidden by the visibility flag.
    part->SetPolygonFlagBits(0, VTPart::FLAG_INVISIBLE, true);
    const std::vector<unsigned char> hidden = Picture(part, false);
    EXPECT_EQ(Picture(part, true), hidden);
    EXPECT_EQ(object->GetGeometryUploads(), 2);

    // The part freed and another made at its index on other geometry.
    Frame(0)->RemovePartsFrom(0);
    VTPartIFS* quads = MakeSurface(false);
    VTPart* other = AddPart(Frame(0), quads, MakeNodes(-0.8f, quads));
    SetResult(other, 2, 1.0f);
    const std::vector<unsigned char> fresh = Picture(other, false);
    EXPECT_EQ(Picture(other, true), fresh);
    EXPECT_EQ(object->GetGeometryUploads(), 3);
}

// A displaced step (the nodes moved, their normals with them, the same
// surface and fringe): the buffer objects get the positions and normals
// only, the indices and fringe values stay; the picture is the immediate
// one. Smooth and flat, so shared (indexed) and per-corner vertices.
TEST_F(PartBufferDraw, MovedNodesUploadTheirPositionsAndNormalsAlone) {
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    VTOGLExtensions* ext = dc.GetRenderContext()->GetExtensions();
    ext->Load(ResolveCountingUploads);
    for (bool smooth : {true, false}) {
        SCOPED_TRACE(smooth ? "smooth" : "flat");
        Frame(0)->RemovePartsFrom(0);
        dc.ReleaseAllFrameSetContextObjects(dc.GetRenderContext());
        VTPartIFS* ifs = MakeSurface(true);
        VTDisplayNodes* nodes = MakeNodes(0.5f, ifs);
        VTPart* part = AddPart(Frame(0), ifs, nodes);
        part->GetPartAttributes()->SetSmooth(smooth);
        SetResult(part, 1, 1.0f);
        VTPartCtxObj* object = Buffers()->GetPart(0);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(Picture(part, true), Picture(part, false));
        ASSERT_EQ(object->GetGeometryUploads(), 1);
        ASSERT_EQ(object->GetNumSets(), 1);
        const VTVBOSet* set = object->GetSet(0);
        EXPECT_EQ(set->GetNumIndices() > 0, smooth);

        // The step's displacements: every node moved, the normals made anew.
        VTVectorArray* coordinates = nodes->GetNodeArray();
        for (int i = 0; i < coordinates->GetNumItems(); ++i) {
            VTVector& x = (*coordinates)[i];
            x.z += 0.8f * std::sin(1.3f * x.y);
            x.x += 0.1f * x.y;
        }
        ASSERT_TRUE(ifs->ComputeNormals(nodes, false, nullptr, 30.0f));
        const std::vector<unsigned char> moved = Picture(part, false);
        g_bufferUploads.clear();
        EXPECT_EQ(Picture(part, true), moved);
        EXPECT_EQ(object->GetGeometryUploads(), 1);
        EXPECT_EQ(object->GetPositionUploads(), 1);
        EXPECT_EQ(object->GetFringeUploads(), 0);
        // Three floats and three byte normals per vertex, nothing else.
        ASSERT_EQ(g_bufferUploads.size(), 2u);
        for (const BufferUpload& u : g_bufferUploads) EXPECT_EQ(u.target, GLenum(GL_ARRAY_BUFFER_ARB));
        EXPECT_EQ(g_bufferUploads[0].bytes, 12LL * set->GetNumVertices());
        EXPECT_EQ(g_bufferUploads[1].bytes, 3LL * set->GetNumVertices());

        // The next step moves them again and changes the fringe: positions,
        // normals and fringe values, still no indices.
        for (int i = 0; i < coordinates->GetNumItems(); ++i) (*coordinates)[i].z *= -1.0f;
        ASSERT_TRUE(ifs->ComputeNormals(nodes, false, nullptr, 30.0f));
        SetResult(part, 1, -2.0f);
        const std::vector<unsigned char> next = Picture(part, false);
        ASSERT_NE(next, moved);
        g_bufferUploads.clear();
        EXPECT_EQ(Picture(part, true), next);
        EXPECT_EQ(object->GetPositionUploads(), 2);
        EXPECT_EQ(object->GetFringeUploads(), 1);
        EXPECT_EQ(g_bufferUploads.size(), 3u);
        for (const BufferUpload& u : g_bufferUploads) EXPECT_EQ(u.target, GLenum(GL_ARRAY_BUFFER_ARB));
        EXPECT_EQ(object->GetGeometryUploads(), 1);
    }
    ext->Load();
}

// Which nodes have a vertex normal decides which vertices are shared: one
// node's normal dropped and another's defined again (as many vertices as
// before, laid out otherwise) uploads whole batches, not the positions into
// the old layout.
TEST_F(PartBufferDraw, NodesGainingOrLosingTheirNormalUploadTheGeometry) {
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    VTPartIFS* ifs = MakeSurface(true);
    VTDisplayNodes* nodes = MakeNodes(0.5f, ifs);
    VTPart* part = AddPart(Frame(0), ifs, nodes);
    part->GetPartAttributes()->SetSmooth(true);
    // Two inner nodes of one row, each a corner of six triangles; the
    // second without a normal at first.
    VTNormals* normals = nodes->GetVertexNormals();
    const int lost = 4 * (kColumns + 1) + 2, gained = 4 * (kColumns + 1) + 3;
    ASSERT_FALSE(normals->IsUndefined(lost));
    ASSERT_FALSE(normals->IsUndefined(gained));
    normals->SetUndefined(gained);
    VTPartCtxObj* object = Buffers()->GetPart(0);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Picture(part, true), Picture(part, false));
    ASSERT_EQ(object->GetGeometryUploads(), 1);
    ASSERT_EQ(object->GetNumSets(), 1);
    const int vertices = object->GetSet(0)->GetNumVertices();

    normals->SetUndefined(lost);
    normals->Set(gained, VTVector(0.0f, 0.0f, 1.0f));
    const std::vector<unsigned char> swapped = Picture(part, false);
    EXPECT_EQ(Picture(part, true), swapped);
    EXPECT_EQ(object->GetGeometryUploads(), 2);
    EXPECT_EQ(object->GetPositionUploads(), 0);
    EXPECT_EQ(object->GetSet(0)->GetNumVertices(), vertices);
}

// New colours of the legend alone (the reversed scheme, the same levels):
// the part's colour indices stay, and a colour fringe is uploaded again
// from the legend's table.
TEST_F(PartBufferDraw, NewLegendColoursAloneRefreshTheColourFringe) {
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    legend->SetTexturedFringes(false);
    ASSERT_TRUE(legend->Recompute());
    VTPartIFS* ifs = MakeSurface(true);
    VTPart* part = AddPart(Frame(0), ifs, MakeNodes(0.5f, ifs));
    SetResult(part, 1, 1.0f);
    VTPartCtxObj* object = Buffers()->GetPart(0);
    ASSERT_NE(object, nullptr);
    const std::vector<unsigned char> before = Picture(part, false);
    EXPECT_EQ(Picture(part, true), before);
    legend->SetColoring(1);
    ASSERT_TRUE(legend->Recompute());
    const std::vector<unsigned char> recoloured = Picture(part, false);
    ASSERT_NE(recoloured, before);
    EXPECT_EQ(Picture(part, true), recoloured);
    EXPECT_EQ(object->GetGeometryUploads(), 1);
    EXPECT_EQ(object->GetFringeUploads(), 1);
}

// Two views (draw contexts on their own OpenGL contexts) share the part:
// each keeps its own buffers; a context released and attached again starts
// without buffers and draws the same picture.
TEST_F(PartBufferDraw, EveryContextKeepsItsOwnBuffers) {
    if (!HasBufferObjects()) GTEST_SKIP() << "no buffer objects in this context";
    VTPartIFS* ifs = MakeSurface(true);
    VTPart* part = AddPart(Frame(0), ifs, MakeNodes(0.5f, ifs));
    SetResult(part, 1, 1.0f);
    const std::vector<unsigned char> immediate = Picture(part, false);
    VTFrameSetCtxObj* buffers = Buffers();
    EXPECT_EQ(Picture(part, true), immediate);

    vorntest::OffscreenGL otherGL{kPixels, kPixels};
    ASSERT_TRUE(otherGL.IsValid());
    VTDrawContext other;
    ASSERT_TRUE(vorntest::DrawOrthographic(other, otherGL, 0.0f, 0.0f, 10.0f, 10.0f));
    glEnable(GL_LIGHT0);
    ASSERT_TRUE(frameSet->UpdateContextObject(&other));
    ASSERT_TRUE(frameSet->UpdateDisplayLists(&other, true));
    VTFrameSetCtxObj* otherBuffers = other.FindFrameSetContextObject(frameSet->GetID());
    ASSERT_NE(otherBuffers, nullptr);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_TRUE(part->Draw(&other, view.GetSettings(), false, true, 0));
    glFinish();
    EXPECT_EQ(otherGL.ReadPixels(), immediate);
    EXPECT_EQ(otherBuffers->GetPart(0)->GetGeometryUploads(), 1);
    EXPECT_NE(otherBuffers->GetPart(0)->GetSet(0)->GetPositions().GetName(), 0u);
    other.ReleaseRenderContext();

    // Back in the first context: its buffers are untouched.
    ASSERT_TRUE(dc.MakeCurrent());
    EXPECT_EQ(Picture(part, true), immediate);
    EXPECT_EQ(buffers->GetPart(0)->GetGeometryUploads(), 1);

    // The context released (its buffers go with it) and attached again.
    VTRenderContext* rc = dc.ReleaseRenderContext();
    EXPECT_EQ(dc.FindFrameSetContextObject(frameSet->GetID()), nullptr);
    ASSERT_TRUE(vorntest::DrawOrthographic(dc, gl, 0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(rc, &gl.Context());
    glEnable(GL_LIGHT0);
    buffers = Buffers();
    EXPECT_EQ(Picture(part, true), immediate);
    EXPECT_EQ(buffers->GetPart(0)->GetGeometryUploads(), 1);
    EXPECT_EQ(buffers->GetPart(0)->GetState(), 1);
}

}  // namespace partbufferdraw
