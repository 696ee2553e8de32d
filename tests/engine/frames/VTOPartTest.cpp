// The drawable part: shared objects, flags, the scalar filter, ranges and
// levels of detail, on a block of two hexahedra.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "../data/ElementModels.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOResultSettings.h"

namespace {

// A frame set with one frame holding one FE part on two hexahedra side by
// side (all faces on the surface, the shared one twice) and a scalar
// setting for fringe result 5.
class PartTest : public ::testing::Test {
protected:
    void SetUp() override {
        VTRefCountClass::AddRef(frameSet);
        frame = frameSet->CreateFrame();
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        part = frameSet->CreatePart();
        ASSERT_EQ(frame->AddPart(part), 0);
        ASSERT_TRUE(frameSet->SetNumPartAttributes(1));
        ASSERT_NE(part->GetPartAttributes(), nullptr);

        data = new VTDataFEMPart();
        VTDataFEMElements* elements = new VTDataFEMElements();
        VTNodes* nodes = new VTNodes();
        elementmodels::HexBlock(2, 1, 1, elements, nodes);
        ASSERT_TRUE(elements->ComputeNeighbourInformation());
        data->SetElements(elements);
        data->SetNodes(nodes);
        part->SetDataPart(data);
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(nodes);
        part->SetNodes(display);
        surface = new VTPartIFS();
        VTRefCountClass::AddRef(surface);
        ASSERT_TRUE(elements->CreateIFS(surface, nullptr, 0, 0, nullptr, false, false));
        ASSERT_EQ(surface->GetNumPolygons(), 12);

        frameSet->GetFrameGenerator()->SetFringeResultID(VTResultID(5, -1));
        settings = new VTScalarSettings();
        settings->SetResultID(VTResultID(5, -1));
        ASSERT_TRUE(frameSet->AddScalarSettings(settings));
    }
    void TearDown() override {
        VTRefCountClass::Release(frameSet);
        VTRefCountClass::Release(surface);
    }

    // A per-element fringe result 5 with the values.
    void SetElementResult(std::initializer_list<float> values) {
        VTDataPartScalarResult* values2 = new VTDataPartScalarResult();
        values2->SetMapping(2);
        values2->SetNumResults(static_cast<int>(values.size()), false);
        int i = 0;
        for (float v : values) values2->SetValue(i++, v);
        VTPartScalarResult* result = new VTPartScalarResult();
        result->SetResultID(VTResultID(5, -1));
        result->SetDataResult(values2);
        part->SetPartScalarResult(result);
    }
    int CountFlag(VTubyte bit) const {
        int n = 0;
        for (int p = 0; p < part->GetNumPolygons(); ++p) n += (part->GetPolygonFlag(p) & bit) ? 1 : 0;
        return n;
    }

    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    VTPart* part = nullptr;
    VTDataFEMPart* data = nullptr;
    VTPartIFS* surface = nullptr;
    VTScalarSettings* settings = nullptr;
};

}  // namespace

TEST_F(PartTest, WithoutSurfaceNothingIsComputed) {
    VTBoundingBox box;
    EXPECT_FALSE(part->ComputeBoundingBoxes(true, true, true));
    EXPECT_FALSE(part->GetLocalBoundingBox(&box, 0, false));
    EXPECT_FALSE(part->ComputeOutlines());
    EXPECT_FALSE(part->UpdateFringeVisibility());
    EXPECT_EQ(part->GetNumPolygons(), 0);
}

TEST_F(PartTest, SurfaceFlagsTransformationStyleAndClone) {
    part->SetPartIFS(surface);
    part->SetPolygonFlagBits(3, VTPart::FLAG_HIGHLIGHT, true);
    part->SetPartIFS(surface);
    EXPECT_EQ(part->GetPolygonFlag(3), VTPart::FLAG_HIGHLIGHT) << "the same surface keeps the flags";
    VTPartIFS* other = new VTPartIFS();
    ASSERT_TRUE(data->GetElements()->CreateIFS(other, nullptr, 0, 0, nullptr, true, false));
    part->SetPartIFS(other);
    EXPECT_EQ(part->GetPolygonFlags().GetNumItems(), 10);
    EXPECT_EQ(CountFlag(0xff), 0);
    EXPECT_EQ(part->GetFlagSummary(), 0);

    // Transformations: off gives none even with the part's own matrix.
    VTMatrix4 own;
    own.Translate(1.0f, 0.0f, 0.0f);
    part->SetTransformationMatrix(&own);
    VTFrameSetPartAttributes* attributes = part->GetPartAttributes();
    attributes->SetTransformations(false);
    VTMatrix4 matrix;
    EXPECT_FALSE(part->GetTransformationMatrix(&matrix));
    attributes->SetTransformations(true);
    VTMatrix4 scale;
    scale.Scale(2.0f, 2.0f, 2.0f);
    ASSERT_TRUE(attributes->SetPartMatrix(&scale));
    ASSERT_TRUE(part->GetTransformationMatrix(&matrix));
    VTMatrix4 expected;
    VTMatrix4::Multiply(scale, own, expected);
    EXPECT_TRUE(matrix == expected);

    // Draw style: the view override holds for FE parts only.
    attributes->SetDrawStyle(4);
    EXPECT_EQ(part->GetDrawStyle(2), 2);
    EXPECT_EQ(part->GetDrawStyle(7), 4);
    VTPart cut(2);
    EXPECT_EQ(cut.GetDrawStyle(2), 0) << "no cut-plane record: its own (default) style";

    // Clone: no highlight, no levels; shared objects gain one reference.
    part->SetHighlighted(1);
    part->AddLOD(new VTPartLOD());
    VTPartVectorResult* vectors = new VTPartVectorResult();
    ASSERT_EQ(part->AddVectorResult(vectors), 0);
    const int surfaceRefs = VTRefCountClass::GetRefCount(other);
    const int nodeRefs = VTRefCountClass::GetRefCount(part->GetDisplayNodes());
    VTPart* copy = part->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->IsHighlighted(), 0);
    EXPECT_EQ(copy->GetNumLODs(), 0);
    EXPECT_EQ(copy->GetPartIFS(), other);
    EXPECT_EQ(VTRefCountClass::GetRefCount(other), surfaceRefs + 1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(part->GetDisplayNodes()), nodeRefs + 1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(vectors), 2);
    delete copy;

    // Lists: an index outside gives null or does nothing.
    EXPECT_EQ(part->GetVectorResult(1), nullptr);
    EXPECT_EQ(part->GetVectorResult(-1), nullptr);
    EXPECT_EQ(part->GetElementResult(0), nullptr);
    EXPECT_EQ(part->GetLOD(5), nullptr);
    part->RemoveVectorResult(3);
    EXPECT_EQ(part->GetNumVectorResults(), 1);
    part->RemoveVectorResult(0);
    EXPECT_EQ(part->GetNumVectorResults(), 0);
}

TEST_F(PartTest, ScalarFilterTable) {
    part->SetPartIFS(surface);
    VTFrameSetPartAttributes* attributes = part->GetPartAttributes();
    settings->SetFilter(true);
    settings->SetVisibleRange(0.0f, 1.0f);

    // No result, filter parts without result, fringes on: all hidden; off: cleared.
    attributes->SetDrawFringeColors(true);
    settings->SetFilterPartsWithoutResult(true);
    ASSERT_TRUE(part->UpdateFringeVisibility());
    EXPECT_EQ(CountFlag(VTPart::FLAG_INTERIOR), 12);
    settings->SetFilter(false);
    ASSERT_TRUE(part->UpdateFringeVisibility());
    EXPECT_EQ(CountFlag(VTPart::FLAG_INTERIOR), 0);
    EXPECT_EQ(part->GetFlagSummary(), 0);

    // Fringes off: the shared face is hidden on both sides, values out of
    // range stay.
    settings->SetFilter(true);
    attributes->SetDrawFringeColors(false);
    SetElementResult({0.5f, 7.0f});
    ASSERT_TRUE(part->UpdateFringeVisibility());
    EXPECT_EQ(CountFlag(VTPart::FLAG_INTERIOR), 2);
    EXPECT_EQ(CountFlag(VTPart::FLAG_FILTERED), 0);

    // Fringes on: element 1 is out of range (bit 2 on its six faces); the
    // face of element 0 towards it stays, as its partner is filtered.
    attributes->SetDrawFringeColors(true);
    ASSERT_TRUE(part->UpdateFringeVisibility());
    EXPECT_EQ(CountFlag(VTPart::FLAG_INTERIOR), 0);
    EXPECT_EQ(CountFlag(VTPart::FLAG_FILTERED), 6);
    EXPECT_EQ(part->GetFlagSummary() & VTPart::FLAG_FILTERED, VTPart::FLAG_FILTERED);

    // Inverted with a range holding every value hides all.
    settings->SetVisibleRange(-10.0f, 10.0f);
    settings->SetInvertedFiltering(true);
    ASSERT_TRUE(part->UpdateFringeVisibility());
    EXPECT_EQ(CountFlag(VTPart::FLAG_FILTERED), 12);

    // A short result from a file: the missing element value is undefined.
    settings->SetInvertedFiltering(false);
    SetElementResult({0.5f});
    ASSERT_TRUE(part->UpdateFringeVisibility());
    EXPECT_EQ(CountFlag(VTPart::FLAG_FILTERED), 6);
    VTIndexedFloatRange range;
    ASSERT_TRUE(part->GetScalarRange(VTResultID(5, -1), &range, true, false));
    EXPECT_FLOAT_EQ(range.min, 0.5f);
    EXPECT_FLOAT_EQ(range.max, 0.5f);
    EXPECT_FALSE(part->GetScalarRange(VTResultID(6, -1), &range, true, false));
    EXPECT_FALSE(range.IsValid());

    // AUTO with item colours: no mapping, the item-colour legend.
    attributes->SetFringesType(VTPart::FRINGES_AUTO);
    EXPECT_EQ(part->GetFringeMapping(), 2);
    part->SetPartItemColors(new VTPartItemColors());
    EXPECT_EQ(part->GetFringeMapping(), 99);
    VTResultID legendPair(5, 5);
    EXPECT_EQ(part->GetColorLegendType(&legendPair), 1);
    EXPECT_TRUE(legendPair == VTResultID(-1, -1));
}

// The fringes take the frame set's legend by fringe type and result: the
// scalar result's legend, the item-colour legend, the no-result legend.
TEST_F(PartTest, ColorLegendComesFromTheFrameSet) {
    VTColorLegendHandler* handler = frameSet->GetColorLegendHandler();
    ASSERT_NE(handler, nullptr);
    auto addLegend = [&](int kind, const VTResultID& id) {
        VTColorLegend* legend = new VTColorLegend();
        legend->SetKind(kind);
        legend->SetResultID(id);
        EXPECT_GE(handler->AddLegend(legend), 0);
        return legend;
    };
    VTFrameSetPartAttributes* attributes = part->GetPartAttributes();
    attributes->SetFringesType(VTPart::FRINGES_RESULT);

    // No legend yet.
    EXPECT_EQ(part->GetColorLegend(), nullptr);

    VTColorLegend* other = addLegend(VTColorLegend::KIND_RESULT, VTResultID(6, -1));
    VTColorLegend* parts = addLegend(VTColorLegend::KIND_PARTS, VTResultID(-1, -1));
    VTColorLegend* items = addLegend(VTColorLegend::KIND_ITEM_COLORS, VTResultID(-1, -1));

    // Without a scalar result: the no-result legend.
    EXPECT_EQ(part->GetColorLegend(), parts);

    // With result 5 but no legend for it: none (the legend of 6 is not taken).
    SetElementResult({1.0f, 2.0f});
    EXPECT_EQ(part->GetColorLegend(), nullptr);
    VTColorLegend* fringe = addLegend(VTColorLegend::KIND_RESULT, VTResultID(5, -1));
    EXPECT_EQ(part->GetColorLegend(), fringe);
    EXPECT_NE(part->GetColorLegend(), other);

    // Item colours: always the item-colour legend; AUTO only with colours.
    attributes->SetFringesType(VTPart::FRINGES_ITEM_COLORS);
    EXPECT_EQ(part->GetColorLegend(), items);
    attributes->SetFringesType(VTPart::FRINGES_AUTO);
    EXPECT_EQ(part->GetColorLegend(), fringe);
    part->SetPartItemColors(new VTPartItemColors());
    EXPECT_EQ(part->GetColorLegend(), items);

    // A part outside a frame has no frame set and so no legend.
    VTPart loose(0);
    EXPECT_EQ(loose.GetColorLegend(), nullptr);
}

TEST(PartLevels, ChoiceFollowsTheListOrder) {
    VTPart part(0);
    VTPartIFS* surface = new VTPartIFS();
    for (float distance : {100.0f, 50.0f, 200.0f, FLT_MAX}) {
        VTPartLOD* lod = new VTPartLOD();
        lod->SetSurface(surface);
        lod->SetSwitchDistance(distance);
        ASSERT_TRUE(part.AddLOD(lod));
    }
    EXPECT_EQ(part.ChooseLOD(120.0f), 2);
    EXPECT_EQ(part.ChooseLOD(1e30f), 3) << "a level at FLT_MAX is never chosen";
    VTPartLOD* bare = new VTPartLOD();
    bare->SetSwitchDistance(10.0f);
    ASSERT_TRUE(part.AddLOD(bare));
    EXPECT_EQ(part.ChooseLOD(120.0f), 2) << "a level without surface is skipped";
    EXPECT_EQ(part.ChooseLOD(0.0f), 0);
}

TEST(DisplayNodes, SizingToTheSameCountKeepsTheNormals) {
    VTDisplayNodes nodes;
    EXPECT_EQ(nodes.GetNumNodes(), 0);
    EXPECT_EQ(nodes.GetNodeCoordinates(), nullptr);
    ASSERT_TRUE(nodes.AllocVertexNormals(3));
    nodes.GetVertexNormals()->GetData()[0] = 42;
    ASSERT_TRUE(nodes.AllocVertexNormals(3));
    EXPECT_EQ(nodes.GetVertexNormals()->GetData()[0], 42);
    ASSERT_TRUE(nodes.AllocVertexNormals(4));
    EXPECT_EQ(nodes.GetVertexNormals()->GetNumNormals(), 4);
    nodes.DeleteNormals();
    EXPECT_EQ(nodes.GetVertexNormals(), nullptr);
}

TEST(PartPolygonCenters, BlocksMatchTheNodeMeansInEverySurfaceLayout) {
    // Two layouts of the surface: start and size arrays for mixed sizes, and
    // a uniform size without start arrays. The last polygon of each names a
    // node outside the part and gets the zero vector.
    const VTVector points[] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 3}, {6, 6, 6}};
    struct Layout {
        const char* name;
        std::vector<std::vector<int>> polygons;
        bool uniform;
        std::vector<VTVector> centres;
    };
    const Layout layouts[] = {
        {"mixed sizes", {{0, 1, 2}, {0, 1, 3, 2}, {2, 3, 9}}, false, {{1, 1, 0}, {1.5f, 1.5f, 0.75f}, {0, 0, 0}}},
        {"uniform triangles", {{0, 1, 2}, {1, 3, 4}, {4, -1, 0}}, true, {{1, 1, 0}, {4, 3, 3}, {0, 0, 0}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        VTPart part(0);
        VTNodes* nodes = new VTNodes();
        for (const VTVector& p : points) nodes->AddNode(p);
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(nodes);
        part.SetNodes(display);
        VTPartIFS* surface = new VTPartIFS();
        ASSERT_TRUE(surface->GetIFS()->Allocate(3, 10, false, 0, false, layout.uniform, false));
        for (const auto& p : layout.polygons) {
            ASSERT_TRUE(surface->GetIFS()->AddPolygon(p.data(), VTubyte(p.size()), -1));
        }
        if (layout.uniform) {
            surface->GetIFS()->SetPolygonSize(3);
        } else {
            ASSERT_TRUE(surface->GetIFS()->ComputePolygonSizeCode());
        }
        part.SetPartIFS(surface);

        VTVector out[4];
        ASSERT_EQ(part.GetPolygonCenters(out, 0, 4), 3) << "the count stops at the last polygon";
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i], layout.centres[i]) << i;
            VTVector one;
            EXPECT_EQ(part.GetPolygonCenter(&one, i, true), layout.centres[i]) << i;
        }
        ASSERT_EQ(part.GetPolygonCenters(out, 1, 1), 1);
        EXPECT_EQ(out[0], layout.centres[1]);
        EXPECT_EQ(part.GetPolygonCenters(out, 3, 1), 0);
        EXPECT_EQ(part.GetPolygonCenters(out, -1, 2), 0);
        EXPECT_EQ(part.GetPolygonCenters(nullptr, 0, 2), 0);
    }
    VTPart bare(0);
    VTVector out[1];
    EXPECT_EQ(bare.GetPolygonCenters(out, 0, 1), 0) << "no surface";

    // A uniform set whose polygon count (as a reader sets it) runs far past
    // its connects: the start of a late polygon would not fit an int.
    VTPart huge(0);
    VTNodes* nodes = new VTNodes();
    nodes->AddNode(VTVector(1, 1, 1));
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    huge.SetNodes(display);
    VTPartIFS* surface = new VTPartIFS();
    ASSERT_TRUE(surface->GetIFS()->Allocate(600000000, 4, false, 0, false, true, true));
    surface->GetIFS()->SetPolygonSize(4);
    huge.SetPartIFS(surface);
    ASSERT_EQ(huge.GetPolygonCenters(out, 599999999, 1), 1);
    EXPECT_EQ(out[0], VTVector(0, 0, 0));
}
