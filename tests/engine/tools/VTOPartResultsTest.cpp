// Per-part results: fringe colour indices for every result mapping on a small
// part of two hexahedra, interpolation and mode-shape scaling, interpolated
// displacements, and item colours by element sets.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "../data/ElementModels.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODisplayNodes.h"
#include "VTOElementTypeTable.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

namespace {

// Two hexahedra: element 0 on nodes 0..7, element 1 on nodes 8..15. The
// surface: P0 face 1 of element 1 listed from its second node, P1 face 0 of
// element 0 in node order 0 1 2 3, P2 a triangle of no element, P3 nodes
// 4..7 of element 0 on no face.
class PartResultsTest : public ::testing::Test {
protected:
    // Builds one frame with one part. The part holds FEM data for two hexahedra over 16 nodes,
    // display nodes that share the same node object, a four-polygon surface, and a legend over
    // 0..1.
    void SetUp() override {
        // The fixture's reference on the frame set, balanced by the Release in TearDown.
        VTRefCountClass::AddRef(frameSet);
        frame = new VTFrame();
        frame->SetFrameSet(frameSet);
        // The asserts stop SetUp at the first failure, so no test body runs on a half-built part.
        ASSERT_TRUE(frameSet->SetFrame(0, frame));
        part = frameSet->CreatePart();
        // ItemColorsTest puts the item reference (1, 1, 1, 1) into its set keys, which is how
        // those sets name this part's elements.
        part->SetPartRef(VTItemRef(1, 1, 1, 1));
        ASSERT_GE(frame->AddPart(part), 0);

        VTDataFEMPart* data = new VTDataFEMPart();
        elements = new VTDataFEMElements();
        VTNodes* nodes = new VTNodes();
        // The two node lists are disjoint: element 0 uses nodes 0..7 and element 1 uses nodes
        // 8..15, with none shared.
        std::vector<elementmodels::Element> list = {{VT_ELEMENT_HEXAHEDRON, {0, 1, 2, 3, 4, 5, 6, 7}},
                                                    {VT_ELEMENT_HEXAHEDRON, {8, 9, 10, 11, 12, 13, 14, 15}}};
        elementmodels::Fill(elements, list);
        std::vector<VTVector> points;
        // Node i sits at (i, 0, 0), giving 16 nodes to match the 16-value node rows and the 16
        // averaged node values.
        for (int i = 0; i < 16; ++i) points.push_back(VTVector(float(i), 0, 0));
        elementmodels::FillNodes(nodes, points);
        ASSERT_TRUE(elements->ComputeNeighbourInformation());
        data->SetElements(elements);
        data->SetNodes(nodes);
        part->SetDataPart(data);
        VTDisplayNodes* display = new VTDisplayNodes();
        display->SetNodes(nodes);
        part->SetNodes(display);

        surface = new VTPartIFS();
        // Room for 4 polygons and 15 vertex entries (4 + 4 + 3 + 4), one entry per vertex of
        // P0..P3, which is why the per-vertex row needs 15 values.
        ASSERT_TRUE(surface->Allocate(4, 15, true, 0, true, false, false));
        const int element1[8] = {8, 9, 10, 11, 12, 13, 14, 15};
        // These are local nodes of element 1 starting from its second node, so P0's vertices are
        // nodes 13, 14, 15, 12, as the expected indices show.
        const VTubyte face1[4] = {5, 6, 7, 4};
        ASSERT_TRUE(surface->AddPolygonFromElement(element1, face1, 4, 1, 1));
        const int element0[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        const VTubyte face0[4] = {0, 1, 2, 3};
        ASSERT_TRUE(surface->AddPolygonFromElement(element0, face0, 4, 0, 0));
        const int triangle[3] = {0, 1, 2};
        // Element -1 means P2 belongs to no element, so every element-based row gives it -1.
        ASSERT_TRUE(surface->GetIFS()->AddPolygon(triangle, 3, -1));
        const int top[4] = {4, 5, 6, 7};
        // P3 names element 0 but is added without a face, so face-based rows give it -1 while
        // element and node rows still find values.
        ASSERT_TRUE(surface->GetIFS()->AddPolygon(top, 4, 0));
        surface->ComputePolygonSizeCode();
        part->SetPartIFS(surface);
        legend.SetRange(VTFloatRange(0.0f, 1.0f), true);
    }
    void TearDown() override { VTRefCountClass::Release(frameSet); }

    // A per-part scalar result of n values i / 100 under the mapping.
    VTDataPartScalarResult* Values(int mapping, int n) {
        // Values keeps no pointer to the data; the caller passes it on with SetDataResult.
        VTDataPartScalarResult* data = new VTDataPartScalarResult();
        EXPECT_TRUE(data->SetNumResults(n, false));
        // Value i is i / 100, which ties value index i to the colour of i / 100 in the checks.
        for (int i = 0; i < n; ++i) (*data->GetValueArray())[i] = float(i) / 100.0f;
        data->SetMapping(mapping);
        return data;
    }
    // The colours of value indices (-1: undefined colour 0).
    std::vector<int> Colors(const std::vector<int>& valueIndices) {
        std::vector<int> out;
        // An index of -1 marks an entry with no value and is expected as colour 0. Any other index
        // is coloured just as the result should colour the value v / 100.
        for (int v : valueIndices) out.push_back(v < 0 ? 0 : legend.GetValueColorIndex(float(v) / 100.0f));
        return out;
    }
    static std::vector<int> Indices(const VTUshortArray* a) {
        std::vector<int> out;
        // A null array gives an empty vector.
        for (int i = 0; a && i < a->GetNumItems(); ++i) out.push_back((*a)[i]);
        return out;
    }

    VTFrameSet* frameSet = new VTFrameSet();
    VTFrame* frame = nullptr;
    VTPart* part = nullptr;
    VTDataFEMElements* elements = nullptr;
    VTPartIFS* surface = nullptr;
    VTColorLegend legend;
};

TEST_F(PartResultsTest, ColorIndicesOfEveryMapping) {
    // Each case lists a mapping, the number of values a full result needs on this part, and the
    // expected value index for each colour entry. The counts follow the part: 16 nodes, 2
    // elements, 4 polygons, 15 vertex entries, 16 element-node values (8 per hexahedron), 12
    // element faces (6 per hexahedron) and 48 face-node values (4 per face).
    const struct {
        int mapping;
        int valueCount;
        std::vector<int> valueIndices;
    } cases[] = {
        {1, 16, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        {2, 2, {1, 0, -1, 0}},
        {3, 16, {13, 14, 15, 12, 0, 1, 2, 3, -1, -1, -1, 4, 5, 6, 7}},
        {4, 12, {7, 0, -1, -1}},
        {5, 48, {29, 30, 31, 28, 0, 3, 2, 1, -1, -1, -1, -1, -1, -1, -1}},
        {6, 4, {0, 1, 2, 3}},
        {7, 15, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    // Face-based rows trace like this. P0 lies on face 1 of element 1, so it reads 6 + 1 = 7. That
    // face's node values start at 24 + 4 = 28, and P0 begins at the face's second node, giving 29
    // 30 31 28. P1's expected 0 3 2 1 shows that face 0's own node order differs from the
    // polygon's order 0 1 2 3.
    for (const auto& c : cases) {
        // A fresh reference-counted result per case, released at the end of the iteration.
        VTPartScalarResult* result = new VTPartScalarResult();
        VTRefCountClass::AddRef(result);
        result->SetDataResult(Values(c.mapping, c.valueCount));
        EXPECT_TRUE(result->UpdateFringeColors(&legend, part)) << c.mapping;
        EXPECT_EQ(Indices(VTPartScalarResult::GetOwnColorIndices(result)), Colors(c.valueIndices)) << c.mapping;
        // A result shorter than the surface expects: the missing values are 0.
        result->SetDataResult(Values(c.mapping, 1));
        EXPECT_TRUE(result->UpdateFringeColors(&legend, part)) << c.mapping;
        const std::vector<int> shortColors = Indices(VTPartScalarResult::GetOwnColorIndices(result));
        // Entries expected at index 0 keep the colour of 0.0. Every other entry, whether past the
        // single value or without one, is 0.
        for (size_t i = 0; i < shortColors.size(); ++i)
            EXPECT_EQ(shortColors[i], c.valueIndices[i] == 0 ? legend.GetValueColorIndex(0.0f) : 0)
                << c.mapping << " entry " << i;
        VTRefCountClass::Release(result);
    }
}

TEST_F(PartResultsTest, UnknownMappingKeepsTheOldIndicesAndEdgesGiveZero) {
    VTPartScalarResult result;
    VTDataPartScalarResult* data = Values(6, 4);
    result.SetDataResult(data);
    // Four values give one colour per polygon; these are kept to compare against after the failed
    // update.
    ASSERT_TRUE(result.UpdateFringeColors(&legend, part));
    const std::vector<int> before = Indices(VTPartScalarResult::GetOwnColorIndices(&result));
    data->SetMapping(99);
    // An unknown mapping fails and leaves the previous array unchanged.
    EXPECT_FALSE(result.UpdateFringeColors(&legend, part));
    EXPECT_EQ(Indices(VTPartScalarResult::GetOwnColorIndices(&result)), before);

    // A required count of 0: success and no array.
    data->SetMapping(1);
    // Asking for 0 colours succeeds and leaves no array at all, not an empty one.
    EXPECT_TRUE(result.UpdateNodeFringeColors(&legend, 0));
    EXPECT_EQ(VTPartScalarResult::GetOwnColorIndices(&result), nullptr);

    // Elements and faces outside their tables.
    VTIntArray polygonElements;
    // The polygons name element -1, element 7 and element 0. The data still holds the four values
    // from Values(6, 4).
    polygonElements.Add(-1);
    polygonElements.Add(7);  // past the values
    polygonElements.Add(0);
    data->SetMapping(2);
    // Element -1 and element 7 (past the 4 values) both get colour 0; element 0 reads value 0.
    ASSERT_TRUE(result.UpdateElementFringeColors(&legend, &polygonElements));
    EXPECT_EQ(Indices(VTPartScalarResult::GetOwnColorIndices(&result)), Colors({-1, -1, 0}));
    // A null element table fails and removes the array built just before.
    EXPECT_FALSE(result.UpdateElementFringeColors(&legend, nullptr));
    EXPECT_EQ(VTPartScalarResult::GetOwnColorIndices(&result), nullptr);
    // The element-node variant also fails on a null element table, even when a surface is given.
    EXPECT_FALSE(result.UpdateElementNodeFringeColors(&legend, nullptr, surface));
}

TEST_F(PartResultsTest, NodeAverageIndicesServeMappingOne) {
    VTPartScalarResult result;
    VTDataPartScalarResult* data = Values(2, 2);
    result.SetDataResult(data);
    ASSERT_TRUE(result.UpdateFringeColors(&legend, part));
    // Colours are kept per mapping, so an update for mapping 2 leaves mapping 1 empty.
    EXPECT_EQ(VTPartScalarResult::GetColorIndices(&result, 1), nullptr);
    EXPECT_NE(VTPartScalarResult::GetColorIndices(&result, 2), nullptr);
    // Fails while the data has no node values to average.
    EXPECT_FALSE(result.UpdateNodeAverageResultColors(&legend, 16));
    VTFloatArray* nodeValues = new VTFloatArray();
    for (int i = 0; i < 16; ++i) nodeValues->Set(i, 0.5f);
    data->SetNodeValues(nodeValues);
    // The averaged colours are stored under mapping 1, one per node, in the same array the node
    // colour accessor returns.
    ASSERT_TRUE(result.UpdateNodeAverageResultColors(&legend, 16));
    const VTUshortArray* averaged = VTPartScalarResult::GetColorIndices(&result, 1);
    ASSERT_NE(averaged, nullptr);
    EXPECT_EQ(averaged->GetNumItems(), 16);
    EXPECT_EQ((*averaged)[15], legend.GetValueColorIndex(0.5f));
    EXPECT_EQ(VTPartScalarResult::GetNodeColorIndices(&result), averaged);
    EXPECT_EQ(VTPartScalarResult::GetColorIndices(nullptr, 1), nullptr);
}

TEST(VTOPartResults, InterpolationAndModeShapes) {
    // Each result gets mapping 1, result ID (7, 1) and a reference the test releases at the end.
    // FLT_MAX marks an undefined value.
    auto make = [](std::vector<float> values) {
        VTPartScalarResult* r = new VTPartScalarResult();
        VTRefCountClass::AddRef(r);
        VTDataPartScalarResult* d = new VTDataPartScalarResult();
        EXPECT_TRUE(d->SetNumResults(int(values.size()), false));
        for (size_t i = 0; i < values.size(); ++i) (*d->GetValueArray())[int(i)] = values[i];
        d->SetMapping(1);
        r->SetDataResult(d);
        r->SetResultID(VTResultID(7, 1));
        return r;
    };
    VTPartScalarResult* a = make({0.0f, 2.0f, FLT_MAX, -4.0f});
    VTPartScalarResult* b = make({1.0f, 4.0f, 5.0f, FLT_MAX});
    VTPartScalarResult mid;
    // Halfway, 0 and 1 give 0.5, and 2 and 4 give 3. Where either side is FLT_MAX, the result is
    // FLT_MAX.
    ASSERT_TRUE(mid.CreateInterpolatedResult(*a, *b, 0.5f));
    ASSERT_NE(mid.GetDataResult(), nullptr);
    const VTFloatArray& m = *mid.GetDataResult()->GetValueArray();
    EXPECT_FLOAT_EQ(m[0], 0.5f);
    EXPECT_FLOAT_EQ(m[1], 3.0f);
    EXPECT_EQ(m[2], FLT_MAX);
    EXPECT_EQ(m[3], FLT_MAX);
    EXPECT_EQ(mid.GetResultID().resultID, 7);

    VTPartScalarResult negative;
    // Scaling by -1 flips the sign of defined values (2 becomes -2, -4 becomes 4) and keeps
    // FLT_MAX rather than making it -FLT_MAX.
    ASSERT_TRUE(negative.CreateModeShapeResult(*a, -1.0f));
    const VTFloatArray& n = *negative.GetDataResult()->GetValueArray();
    EXPECT_FLOAT_EQ(n[1], -2.0f);
    EXPECT_FLOAT_EQ(n[3], 4.0f);
    EXPECT_EQ(n[2], FLT_MAX);

    VTPartScalarResult empty, target;
    ASSERT_TRUE(target.CreateInterpolatedResult(*a, *b, 0.5f));
    // Interpolating with a result that has no data succeeds, but drops the data target held from
    // the previous call.
    EXPECT_TRUE(target.CreateInterpolatedResult(*a, empty, 0.5f));
    EXPECT_EQ(target.GetDataResult(), nullptr);
    EXPECT_FALSE(target.CreateModeShapeResult(empty, 1.0f));

    VTPartVectorResult va, vb, vm;
    va.SetScale(3.0f);
    // For vector results without data, interpolation succeeds, stays without data, and takes the
    // scale 3 from the first input.
    EXPECT_TRUE(vm.CreateInterpolatedResult(va, vb, 0.5f));
    EXPECT_EQ(vm.GetDataResult(), nullptr);
    EXPECT_FLOAT_EQ(vm.GetScale(), 3.0f);
    VTRefCountClass::Release(a);
    VTRefCountClass::Release(b);
}

TEST(VTOPartResults, InterpolatedDisplacementsKeepUndefinedNodes) {
    VTNodes from, to;
    from.AddNode(VTVector(0, 0, 0));
    from.AddNode(VTVector(FLT_MAX, FLT_MAX, FLT_MAX));
    to.AddNode(VTVector(2, 4, 6));
    to.AddNode(VTVector(1, 1, 1));
    VTPartDisplacements d;
    // Halfway, node 0 gets y = 0.5 * 4 = 2, without the 2.5 applied. Node 1 is undefined in from,
    // so it stays undefined instead of mixing in FLT_MAX.
    ASSERT_TRUE(d.CreateInterpolatedDisplacements(from, to, 0.5f, 2.5f));
    const VTVectorArray& out = *d.GetDisplayNodes()->GetNodes()->GetCoordinates();
    EXPECT_FLOAT_EQ(out[0].y, 2.0f);
    EXPECT_TRUE(out[1].IsUndefined());
    // The new positions are data displacements of their own, made for the
    // scale factor given, so that a later factor can rescale them.
    ASSERT_NE(d.GetDataDisplacements(), nullptr);
    // Both accessors reach one node object.
    EXPECT_EQ(d.GetDataDisplacements()->GetNodes(), d.GetDisplayNodes()->GetNodes());
    EXPECT_FLOAT_EQ(d.GetDataDisplacements()->GetScaleFactor(), 2.5f);

    // Between a part with display nodes and one without: both references dropped.
    VTPartDisplacements without, between;
    // Data displacements set beforehand are dropped too when one input lacks display nodes.
    between.SetDataDisplacements(new VTDataPartDisplacements());
    EXPECT_TRUE(between.CreateInterpolatedResult(d, without, 0.5f));
    EXPECT_EQ(between.GetDisplayNodes(), nullptr);
    EXPECT_EQ(between.GetDataDisplacements(), nullptr);
    d.SetDisplacementID(4);
    // Interpolating a result with itself keeps its displacement ID (4) and builds display nodes
    // again.
    EXPECT_TRUE(between.CreateInterpolatedResult(d, d, 0.25f));
    EXPECT_EQ(between.GetDisplacementID(), 4);
    ASSERT_NE(between.GetDisplayNodes(), nullptr);
}

// Item colours by element sets of the database.
class ItemColorsTest : public PartResultsTest {
protected:
    void SetUp() override {
        PartResultsTest::SetUp();
        // Level 0 carries ID 20 and level 1 ID 10. In the expectations below, set 20 colours as 3
        // and set 10 as 4.
        legend.SetKind(VTColorLegend::KIND_ITEM_COLORS);
        legend.SetLegendMode(VTColorLegend::MODE_LEVELS);
        ASSERT_TRUE(legend.SetNumLevels(2, true));
        legend.GetLevel(0)->levelID = 20;
        legend.GetLevel(1)->levelID = 10;
    }
    // An element set of the part with the elements.
    void AddSet(int id, const std::vector<int>& items) {
        // A set of type 4 with one key per item. Each key names an element of the part reference
        // (1, 1, 1, 1), without a sub-index.
        VTDataSet* set = new VTDataSet();
        set->SetID(id);
        set->SetType(4);
        for (int e : items) {
            VTSelectItemKey key;
            key.Set(VTItemRef(1, 1, 1, 1), e, VTSelectItemKey::NO_SUB_INDEX);
            ASSERT_TRUE(set->Add(key));
        }
        ASSERT_GE(database.GetDataSetManager()->AddSet(set), 0);
    }
    std::vector<int> Compute(int mode, std::vector<int> visible) {
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        // The generator keeps this mode and these visible IDs after the call, so later
        // computations without Compute use them.
        generator->SetSetMode(mode);
        VTIntArray ids;
        for (int v : visible) ids.Add(v);
        generator->SetVisibleSetIDs(ids);
        VTPartItemColors colors;
        colors.SetSource(VTPartItemColors::SOURCE_SETS);
        EXPECT_TRUE(colors.ComputeItemColorIndices(part, &legend, &database));
        return Indices(&colors.GetElementColorIndices());
    }
    VTDatabase database;
};

TEST_F(ItemColorsTest, FirstVisitedSetWins) {
    ASSERT_NE(frameSet->GetFrameGenerator(), nullptr);
    AddSet(10, {1, 0, 5, -1});  // out-of-range items are skipped
    AddSet(20, {0});
    // Mode 0 visits every set in the order added. Set 10 comes first and claims elements 0 and 1,
    // so set 20 cannot recolour element 0.
    EXPECT_EQ(Compute(0, {}), (std::vector<int>{4, 4}));
    // Only set 20 is visited: it colours element 0, and element 1, in no visited set, gets 0.
    EXPECT_EQ(Compute(1, {20}), (std::vector<int>{3, 0}));
    // Listing 20 before 10 changes nothing, because sets are visited in the order they were added.
    EXPECT_EQ(Compute(1, {20, 10}), (std::vector<int>{4, 4}));
    // Complement of nothing: every set, in position order.
    EXPECT_EQ(Compute(2, {}), (std::vector<int>{4, 4}));
    // Mode 2 visits the sets not listed, so without 10 only set 20 remains.
    EXPECT_EQ(Compute(2, {10}), (std::vector<int>{3, 0}));
}

TEST_F(ItemColorsTest, SetMissingFromTheLegendBlocksLaterSets) {
    AddSet(30, {0});
    AddSet(20, {0, 1});
    // Set 30 has no legend level but is visited first. Element 0 gets 0 and set 20 does not
    // recolour it, while element 1 takes set 20's 3.
    EXPECT_EQ(Compute(0, {}), (std::vector<int>{0, 3}));
    VTPartItemColors colors;
    colors.SetSource(VTPartItemColors::SOURCE_SETS);
    // Mode 0 with no visible IDs still stands from Compute.
    ASSERT_TRUE(colors.ComputeItemColorIndices(part, &legend, &database));
    // Polygon colours follow their elements; no element gives 0.
    EXPECT_EQ(Indices(&colors.GetColorIndices()), (std::vector<int>{3, 0, 0, 0}));
}

TEST_F(ItemColorsTest, UserPropertyWithoutArrayChangesNothing) {
    VTPartItemColors colors;
    colors.SetSource(VTPartItemColors::SOURCE_USER_PROPERTY);
    colors.SetSourceID(2);
    // With no user property array on the part, the call succeeds with no colours, both for source
    // ID 2 and for a negative ID.
    EXPECT_TRUE(colors.ComputeItemColorIndices(part, &legend, &database));
    EXPECT_EQ(colors.GetColorIndices().GetNumItems(), 0);
    colors.SetSourceID(-4);
    EXPECT_TRUE(colors.ComputeItemColorIndices(part, &legend, &database));
    EXPECT_EQ(colors.GetColorIndices().GetNumItems(), 0);
}

TEST_F(ItemColorsTest, PartWithoutElementDataUsesSparseElementColors) {
    // A surface whose polygons name elements by large indices, and no
    // element data.
    VTDataFEMPart* data = new VTDataFEMPart();
    // Replaces the part data from SetUp with part data that has no elements.
    part->SetDataPart(data);
    VTPartIFS* sparse = new VTPartIFS();
    // Room for 3 triangles and 9 vertex entries.
    ASSERT_TRUE(sparse->Allocate(3, 9, true, 0, false, false, false));
    const int triangle[3] = {0, 1, 2};
    ASSERT_TRUE(sparse->GetIFS()->AddPolygon(triangle, 3, 100000));
    ASSERT_TRUE(sparse->GetIFS()->AddPolygon(triangle, 3, -1));
    ASSERT_TRUE(sparse->GetIFS()->AddPolygon(triangle, 3, 7));
    sparse->ComputePolygonSizeCode();
    part->SetPartIFS(sparse);
    AddSet(10, {100000, -3});  // a negative item index is skipped
    VTPartItemColors colors;
    colors.SetSource(VTPartItemColors::SOURCE_SETS);
    ASSERT_TRUE(colors.ComputeItemColorIndices(part, &legend, &database));
    // The polygon naming element 100000 takes set 10's colour 4; elements -1 and 7 are in no set
    // and get 0.
    EXPECT_EQ(Indices(&colors.GetColorIndices()), (std::vector<int>{4, 0, 0}));
    EXPECT_EQ(colors.GetElementColorIndices().GetNumItems(), 0);
    // User-property colours are not computed without element data.
    VTPartItemColors property;
    property.SetSource(VTPartItemColors::SOURCE_USER_PROPERTY);
    ASSERT_TRUE(property.ComputeItemColorIndices(part, &legend, &database));
    EXPECT_EQ(property.GetColorIndices().GetNumItems(), 0);
}

}  // namespace
