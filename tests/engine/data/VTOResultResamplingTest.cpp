// Resampling the results of a finite-element part at the display nodes of a
// drawable part.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "CutTestSupport.h"
#include "DataTestSupport.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

namespace {

using cuttest::HexBlock;

using Source = cuttest::FEMPart;

// A drawable part whose display nodes are the given points.
VTPart* Drawable(const std::vector<VTVector>& points)
{
    VTPart* part = new VTPart(1);
    VTDisplayNodes* dn = new VTDisplayNodes;
    VTNodes* nodes = new VTNodes;
    VTVectorArray coords;
    cuttest::SetPoints(coords, points);
    nodes->CopyCoordinates(coords);
    dn->SetNodes(nodes);
    part->SetNodes(dn);
    return part;
}

VTDataPartScalarResult* Scalar(int mapping, const std::vector<float>& values)
{
    VTDataPartScalarResult* r = new VTDataPartScalarResult;
    VTRefCountClass::AddRef(r);
    r->SetMapping(mapping);
    VTFloatArray a;
    cuttest::SetFloats(a, values);
    r->CopyValues(a);
    return r;
}

float Value(VTPart& part, int i)
{
    return VTPartScalarResult::GetDataResult(part.GetPartScalarResult())->GetMappedValue(i);
}

TEST(VTResultResampling, ScalarSourcesByMapping)
{
    HexBlock block(2, 1, 1);
    Source src(block.types, block.nodes, block.points);
    std::vector<float> xField;
    for (const VTVector& p : block.points) xField.push_back(10.0f * p.x);
    VTDataPartScalarResult* perNode = Scalar(1, xField);
    VTDataPartScalarResult* perElement = Scalar(2, {7, 9});
    std::vector<float> corners;
    for (int e = 0; e < 2; e++)
        for (int i = 0; i < 8; i++) corners.push_back(100.0f * (e + 1));
    VTDataPartScalarResult* perCorner = Scalar(3, corners);

    // On a source node, inside element 0, inside element 1, outside.
    std::unique_ptr<VTPart> target(Drawable({{1, 1, 1}, {0.5f, 0.5f, 0.5f}, {1.5f, 0.25f, 0.5f}, {5, 5, 5}}));

    ASSERT_TRUE(src.part->ResampleResults(target.get(), nullptr, perNode, nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, target->GetPartScalarResult());
    VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(target->GetPartScalarResult());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1, data->GetMapping());
    ASSERT_EQ(4, data->GetNumValues());
    EXPECT_EQ(10.0f, Value(*target, 0));  // the node's value unchanged
    EXPECT_GT(Value(*target, 1), 0.0f);
    EXPECT_LT(Value(*target, 1), 10.0f);
    EXPECT_EQ(FLT_MAX, Value(*target, 3));  // outside every element

    std::unique_ptr<VTPart> t2(Drawable({{0.5f, 0.5f, 0.5f}, {1.5f, 0.25f, 0.5f}, {5, 5, 5}}));
    ASSERT_TRUE(src.part->ResampleResults(t2.get(), nullptr, perElement, nullptr, nullptr, nullptr));
    EXPECT_EQ(7.0f, Value(*t2, 0));
    EXPECT_EQ(9.0f, Value(*t2, 1));
    EXPECT_EQ(FLT_MAX, Value(*t2, 2));
    // The target keeps its result object and data; another source overwrites
    // the values of the nodes it finds.
    VTDataPartScalarResult* before = VTPartScalarResult::GetDataResult(t2->GetPartScalarResult());
    ASSERT_TRUE(src.part->ResampleResults(t2.get(), nullptr, perCorner, nullptr, nullptr, nullptr));
    EXPECT_EQ(before, VTPartScalarResult::GetDataResult(t2->GetPartScalarResult()));
    EXPECT_FLOAT_EQ(100.0f, Value(*t2, 0));
    EXPECT_FLOAT_EQ(200.0f, Value(*t2, 1));
    EXPECT_EQ(FLT_MAX, Value(*t2, 2));

    // A target that held values of another mapping (per polygon, as a cut
    // surface's element result) now holds one value per display node.
    VTDataPartScalarResult* perPolygon = Scalar(6, {1});
    VTPartScalarResult* held = new VTPartScalarResult;
    held->SetDataResult(perPolygon);
    std::unique_ptr<VTPart> t3(Drawable({{0.5f, 0.5f, 0.5f}, {1.5f, 0.25f, 0.5f}, {5, 5, 5}}));
    t3->SetPartScalarResult(held);
    ASSERT_TRUE(src.part->ResampleResults(t3.get(), nullptr, perElement, nullptr, nullptr, nullptr));
    EXPECT_EQ(perPolygon, VTPartScalarResult::GetDataResult(t3->GetPartScalarResult()));
    EXPECT_EQ(1, perPolygon->GetMapping());
    ASSERT_EQ(3, perPolygon->GetNumValues());
    EXPECT_EQ(7.0f, Value(*t3, 0));
    EXPECT_EQ(9.0f, Value(*t3, 1));
    VTRefCountClass::Release(perPolygon);

    // A second scalar goes to the contour lines.
    ASSERT_TRUE(src.part->ResampleResults(t2.get(), nullptr, nullptr, perElement, nullptr, nullptr));
    VTDataPartScalarResult* lines = VTPartContourLines::GetDataResult(t2->GetPartContourLines());
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(9.0f, lines->GetMappedValue(1));

    VTRefCountClass::Release(perNode);
    VTRefCountClass::Release(perElement);
    VTRefCountClass::Release(perCorner);
}

TEST(VTResultResampling, VectorsMatrixAndDisplacedNodes)
{
    HexBlock block(1, 1, 1);
    Source src(block.types, block.nodes, block.points);
    VTDataPartVectorResult* vectors = new VTDataPartVectorResult;
    VTRefCountClass::AddRef(vectors);
    VTVectorArray v;
    for (const VTVector& p : block.points) v.Set(v.GetNumItems(), VTVector(p.z, 0, 0));
    ASSERT_TRUE(vectors->CopyVectors(v));
    VTDataPartScalarResult* perElement = Scalar(2, {42});

    // The display node (10.5, 0.5, 1) lies in the element only after the
    // matrix moves it by -10 along x.
    std::unique_ptr<VTPart> target(Drawable({{10.5f, 0.5f, 1.0f}}));
    ASSERT_TRUE(src.part->ResampleResults(target.get(), nullptr, perElement, nullptr, vectors, nullptr));
    EXPECT_EQ(FLT_MAX, Value(*target, 0));
    ASSERT_EQ(1, target->GetNumVectorResults());
    VTDataPartVectorResult* vdata = VTPartVectorResult::GetDataResult(target->GetVectorResult(0));
    ASSERT_NE(nullptr, vdata);
    EXPECT_TRUE(vdata->GetVector(0).IsUndefined());
    VTMatrix4 m;
    m.Translate(-10, 0, 0);
    ASSERT_TRUE(src.part->ResampleResults(target.get(), &m, perElement, nullptr, vectors, nullptr));
    EXPECT_EQ(42.0f, Value(*target, 0));
    // Weights by inverse squared distance: the four top corners (vector 1)
    // at 0.5, the four bottom ones (vector 0) at 1.5: 8 / (8 + 8 / 3).
    EXPECT_FLOAT_EQ(0.75f, vdata->GetVector(0).x);
    EXPECT_EQ(1, target->GetNumVectorResults());

    // With a search tree over the part's own nodes, and with a displaced node
    // set that the tree does not cover.
    ASSERT_TRUE(src.part->CreateSearchTree(false));
    std::unique_ptr<VTPart> t2(Drawable({{0.5f, 0.5f, 0.5f}, {20.5f, 0.5f, 0.5f}}));
    ASSERT_TRUE(src.part->ResampleResults(t2.get(), nullptr, perElement, nullptr, nullptr, nullptr));
    EXPECT_EQ(42.0f, Value(*t2, 0));
    EXPECT_EQ(FLT_MAX, Value(*t2, 1));
    VTNodes* displaced = new VTNodes;
    VTRefCountClass::AddRef(displaced);
    VTVectorArray moved;
    for (const VTVector& p : block.points) moved.Set(moved.GetNumItems(), p + VTVector(20, 0, 0));
    displaced->CopyCoordinates(moved);
    displaced->ComputeBoundingBox();
    std::unique_ptr<VTPart> t3(Drawable({{0.5f, 0.5f, 0.5f}, {20.5f, 0.5f, 0.5f}}));
    ASSERT_TRUE(src.part->ResampleResults(t3.get(), nullptr, perElement, nullptr, nullptr, displaced));
    EXPECT_EQ(FLT_MAX, Value(*t3, 0));
    EXPECT_EQ(42.0f, Value(*t3, 1));
    // A displaced node set whose box was never measured is searched alike.
    VTNodes* unmeasured = new VTNodes;
    VTRefCountClass::AddRef(unmeasured);
    unmeasured->CopyCoordinates(moved);
    std::unique_ptr<VTPart> t4(Drawable({{0.5f, 0.5f, 0.5f}, {20.5f, 0.5f, 0.5f}}));
    ASSERT_TRUE(src.part->ResampleResults(t4.get(), nullptr, perElement, nullptr, nullptr, unmeasured));
    EXPECT_EQ(FLT_MAX, Value(*t4, 0));
    EXPECT_EQ(42.0f, Value(*t4, 1));
    VTRefCountClass::Release(unmeasured);

    VTRefCountClass::Release(displaced);
    VTRefCountClass::Release(vectors);
    VTRefCountClass::Release(perElement);
}

TEST(VTResultResampling, QuadraticElementUsesItsFirstSixteenNodes)
{
    // A Hexahedron_20 over the unit cube; its last four nodes carry values
    // that would show in the result if they counted.
    std::vector<VTVector> pts = cuttest::UnitCube();
    const std::vector<VTVector> mids = {{0.5f, 0, 0}, {1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0.5f, 0},
                                        {0.5f, 0, 1}, {1, 0.5f, 1}, {0.5f, 1, 1}, {0, 0.5f, 1},
                                        {0, 0, 0.5f}, {1, 0, 0.5f}, {1, 1, 0.5f}, {0, 1, 0.5f}};
    pts.insert(pts.end(), mids.begin(), mids.end());
    std::vector<int> nodes(20);
    for (int i = 0; i < 20; i++) nodes[i] = i;
    Source src({VT_ELEMENT_HEXAHEDRON_20}, {nodes}, pts);
    std::vector<float> values(20, 3.0f);
    for (int i = 16; i < 20; i++) values[i] = 1000.0f;
    VTDataPartScalarResult* perNode = Scalar(1, values);
    std::unique_ptr<VTPart> target(Drawable({{0.1f, 0.1f, 0.5f}, {0.6f, 0.3f, 0.4f}}));
    ASSERT_TRUE(src.part->ResampleResults(target.get(), nullptr, perNode, nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(3.0f, Value(*target, 0));
    EXPECT_FLOAT_EQ(3.0f, Value(*target, 1));
    VTRefCountClass::Release(perNode);
}

TEST(VTResultResampling, MissingInputs)
{
    HexBlock block(1, 1, 1);
    Source src(block.types, block.nodes, block.points);
    VTDataPartScalarResult* perElement = Scalar(2, {1});
    // No display nodes: the target is sized to 0 and the call fails.
    VTPart bare(1);
    EXPECT_FALSE(src.part->ResampleResults(&bare, nullptr, perElement, nullptr, nullptr, nullptr));
    EXPECT_FALSE(src.part->ResampleResults(nullptr, nullptr, perElement, nullptr, nullptr, nullptr));
    // No elements.
    VTDataFEMPart empty;
    std::unique_ptr<VTPart> target(Drawable({{0.5f, 0.5f, 0.5f}}));
    EXPECT_FALSE(empty.ResampleResults(target.get(), nullptr, perElement, nullptr, nullptr, nullptr));
    // No sources: nothing to do, nothing created.
    EXPECT_TRUE(src.part->ResampleResults(target.get(), nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, target->GetPartScalarResult());

    // An allocation failure while creating a target is reported.
    {
        datatest::ConsoleCapture console;
        datatest::AllocFailures fail(1);
        EXPECT_FALSE(src.part->ResampleResults(target.get(), nullptr, perElement, nullptr, nullptr, nullptr));
    }
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    VTRefCountClass::Release(perElement);
}

}  // namespace
