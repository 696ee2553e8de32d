// Cut-plane, iso-surface and iso-volume parts built from a finite-element part.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "CutTestSupport.h"
#include "DataTestSupport.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOIFSGeometry.h"
#include "VTOParallel.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOSurfaceIntersector.h"

namespace {

using cuttest::HexBlock;
using cuttest::BlockPart;
using cuttest::Plane;

TEST(VTCutPlanePart, OneAndTwoHexahedra)
{
    struct Case {
        int nx;
        int polygons, nodes;
    };
    for (const Case& c : {Case{1, 1, 4}, Case{2, 2, 6}}) {
        BlockPart bp(c.nx, 1, 1);
        VTCutPlaneSettings settings = Plane(VTVector(0, 0, 0.5f), VTVector(0, 0, 2));
        std::unique_ptr<VTPart> part(
            bp.part->CreateCutPlanePart(settings, 0, bp.nodes, nullptr, nullptr, nullptr, 0, nullptr));
        ASSERT_TRUE(part);
        EXPECT_EQ(2, part->GetKind());
        EXPECT_EQ(c.polygons, part->GetNumPolygons());
        EXPECT_EQ(c.nodes, part->GetNumNodes());
        VTPartIFS* ifs = part->GetPartIFS();
        ASSERT_NE(nullptr, ifs);
        for (int p = 0; p < c.polygons; p++) {
            EXPECT_EQ(4, ifs->GetPolygonNumNodes(p));
            EXPECT_EQ(p, ifs->GetPolygonElement(p));
        }
        // One normal per node and per polygon: the unit plane normal.
        VTDisplayNodes* dn = part->GetDisplayNodes();
        ASSERT_NE(nullptr, dn);
        ASSERT_NE(nullptr, dn->GetVertexNormals());
        ASSERT_NE(nullptr, dn->GetPolygonNormals());
        EXPECT_EQ(c.nodes, dn->GetVertexNormals()->GetNumNormals());
        EXPECT_EQ(c.polygons, dn->GetPolygonNormals()->GetNumNormals());
        VTVector n;
        dn->GetPolygonNormals()->Get(0, &n);
        EXPECT_NEAR(1.0f, n.z, 0.01f);
        // No results asked for, none attached.
        EXPECT_EQ(nullptr, part->GetPartScalarResult());
        EXPECT_EQ(nullptr, part->GetPartContourLines());
        EXPECT_EQ(0, part->GetNumVectorResults());
    }
}

TEST(VTCutPlanePart, MissGivesNullWithoutError)
{
    BlockPart bp(2, 2, 2);
    datatest::ConsoleCapture console;
    VTCheckOutOfMemory(true);
    VTPart target(2);
    VTPlaneIntersector intersector(Plane(VTVector(0, 0, 9), VTVector(0, 0, 1)), nullptr, 0, nullptr, nullptr, 0,
                                   bp.nodes->GetCoordinates(), nullptr);
    EXPECT_FALSE(bp.part->ComputeIntersectionSurface(&target, intersector, nullptr, 0, 0));
    EXPECT_EQ(0, target.GetNumPolygons());
    EXPECT_EQ(nullptr, target.GetDisplayNodes());
    EXPECT_EQ(nullptr, bp.part->CreateCutPlanePart(Plane(VTVector(0, 0, 9), VTVector(0, 0, 1)), 0, bp.nodes,
                                                   nullptr, nullptr, nullptr, 0, nullptr));
    // An intersector without node coordinates cuts nothing either.
    VTFloatArray field = bp.NodeField([](const VTVector& p) { return p.z; });
    VTIsoSurfaceSettings iso;
    iso.SetIsoValue(1.5f);
    VTIsoSurfaceIntersector noCoordinates(iso, &field, &field, 1, nullptr, nullptr, 0, nullptr, nullptr);
    VTPart isoTarget(1);
    EXPECT_FALSE(bp.part->ComputeIntersectionSurface(&isoTarget, noCoordinates, nullptr, 0, 0));
    EXPECT_EQ(nullptr, isoTarget.GetDisplayNodes());
    EXPECT_FALSE(VTCheckOutOfMemory(true));
    EXPECT_EQ("", console.Text());

    // Without nodes or coordinates nothing is built.
    VTNodes empty;
    EXPECT_EQ(nullptr, bp.part->CreateCutPlanePart(Plane(VTVector(0, 0, 1), VTVector(0, 0, 1)), 0, &empty, nullptr,
                                                   nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(nullptr, bp.part->CreateCutPlanePart(Plane(VTVector(0, 0, 1), VTVector(0, 0, 1)), 0, nullptr,
                                                   nullptr, nullptr, nullptr, 0, nullptr));
    // The element filter of the settings leaves every element out.
    VTCutPlaneSettings filtered = Plane(VTVector(0, 0, 1.5f), VTVector(0, 0, 1));
    filtered.SetSetFilter(4, 4);
    VTUbyteArray flags;
    for (int e = 0; e < 8; e++) flags.Add(0);
    EXPECT_EQ(nullptr, bp.part->CreateCutPlanePart(filtered, 0, bp.nodes, &flags, nullptr, nullptr, 0, nullptr));
    flags[5] = 4;
    std::unique_ptr<VTPart> one(bp.part->CreateCutPlanePart(filtered, 0, bp.nodes, &flags, nullptr, nullptr, 0,
                                                            nullptr));
    ASSERT_TRUE(one);
    EXPECT_EQ(1, one->GetNumPolygons());
    EXPECT_EQ(5, one->GetPartIFS()->GetPolygonElement(0));
}

TEST(VTCutPlanePart, CarriedResultsAndMappings)
{
    BlockPart bp(2, 1, 1);
    VTCutPlaneSettings settings = Plane(VTVector(0, 0, 0.5f), VTVector(0, 0, 1));
    settings.SetMapScalarResultID(VTResultID(3, 1));
    settings.SetContourLinesResultID(VTResultID(4, 1));
    settings.SetMapVectorResultID(VTResultID(5, 1));

    // Element scalars: mapping 6, one value per polygon.
    VTFloatArray perElement;
    cuttest::SetFloats(perElement, {10, 20});
    std::unique_ptr<VTPart> a(
        bp.part->CreateCutPlanePart(settings, 2, bp.nodes, nullptr, &perElement, nullptr, 0, nullptr));
    ASSERT_TRUE(a);
    VTPartScalarResult* sr = a->GetPartScalarResult();
    ASSERT_NE(nullptr, sr);
    EXPECT_EQ(VTResultID(3, 1), sr->GetResultID());
    VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(sr);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(6, data->GetMapping());
    ASSERT_EQ(2, data->GetNumValues());
    EXPECT_FLOAT_EQ(10.0f, data->GetMappedValue(0));
    EXPECT_FLOAT_EQ(20.0f, data->GetMappedValue(1));
    EXPECT_FLOAT_EQ(10.0f, data->GetRange().min);
    EXPECT_FLOAT_EQ(20.0f, data->GetRange().max);

    // Element-node scalars: mapping 7, one value per polygon vertex.
    VTFloatArray perCorner;
    std::vector<float> v;
    for (int e = 0; e < 2; e++)
        for (int i = 0; i < 8; i++) v.push_back(i < 4 ? 0.0f : 10.0f * (e + 1));
    cuttest::SetFloats(perCorner, v);
    std::unique_ptr<VTPart> b(
        bp.part->CreateCutPlanePart(settings, 3, bp.nodes, nullptr, &perCorner, nullptr, 0, nullptr));
    ASSERT_TRUE(b);
    data = VTPartScalarResult::GetDataResult(b->GetPartScalarResult());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(7, data->GetMapping());
    ASSERT_EQ(8, data->GetNumValues());
    EXPECT_EQ(8, b->GetPartIFS()->GetNumConnects());
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(5.0f, data->GetMappedValue(i));
    for (int i = 4; i < 8; i++) EXPECT_FLOAT_EQ(10.0f, data->GetMappedValue(i));

    // Node scalars, a second scalar and vectors: one of each per node.
    VTFloatArray perNode = bp.NodeField([](const VTVector& p) { return p.x + 10 * p.z; });
    VTFloatArray second = bp.NodeField([](const VTVector& p) { return p.y; });
    VTVectorArray vectors;
    for (const VTVector& p : bp.block.points) vectors.Set(vectors.GetNumItems(), VTVector(0, 0, p.z));
    std::unique_ptr<VTPart> c(
        bp.part->CreateCutPlanePart(settings, 1, bp.nodes, nullptr, &perNode, &vectors, 1, &second));
    ASSERT_TRUE(c);
    data = VTPartScalarResult::GetDataResult(c->GetPartScalarResult());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(1, data->GetMapping());
    ASSERT_EQ(6, data->GetNumValues());
    const VTVectorArray* pts = c->GetDisplayNodes()->GetNodeArray();
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ((*pts)[i].x + 5.0f, data->GetMappedValue(i));
    VTPartContourLines* lines = c->GetPartContourLines();
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(VTResultID(4, 1), lines->GetResultID());
    VTDataPartScalarResult* secondData = VTPartContourLines::GetDataResult(lines);
    ASSERT_NE(nullptr, secondData);
    EXPECT_EQ(1, secondData->GetMapping());
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ((*pts)[i].y, secondData->GetMappedValue(i));
    ASSERT_EQ(1, c->GetNumVectorResults());
    EXPECT_EQ(VTResultID(5, 1), c->GetVectorResult(0)->GetResultID());
    VTDataPartVectorResult* vdata = VTPartVectorResult::GetDataResult(c->GetVectorResult(0));
    ASSERT_NE(nullptr, vdata);
    ASSERT_EQ(6, vdata->GetNumVectors());
    EXPECT_FLOAT_EQ(0.5f, vdata->GetVector(0).z);
}

// A plane through element nodes makes cut points coincide: the merged
// vertices leave the polygons, and per-vertex values leave with them.
TEST(VTCutPlanePart, MergedVerticesTakeTheirValuesAlong)
{
    BlockPart bp(1, 1, 1);
    VTFloatArray perCorner;
    cuttest::SetFloats(perCorner, {1, 11, 21, 31, 41, 51, 61, 71});
    // x + y − z = 0 holds nodes 0, 5 and 7; nodes 1, 2, 3, 6 lie above. The
    // six cut points of row 1611 fall on nodes 5, 0, 0, 7, 7, 5: a triangle.
    VTCutPlaneSettings settings = Plane(VTVector(0, 0, 0), VTVector(1, 1, -1));
    std::unique_ptr<VTPart> part(
        bp.part->CreateCutPlanePart(settings, 3, bp.nodes, nullptr, &perCorner, nullptr, 0, nullptr));
    ASSERT_TRUE(part);
    ASSERT_EQ(1, part->GetNumPolygons());
    VTPartIFS* ifs = part->GetPartIFS();
    ASSERT_EQ(3, ifs->GetNumConnects());
    VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(part->GetPartScalarResult());
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(3, data->GetNumValues());
    const VTVectorArray* pts = part->GetDisplayNodes()->GetNodeArray();
    for (int j = 0; j < 3; j++) {
        const VTVector& c = (*pts)[ifs->GetPolygon(0)[j]];
        int corner = -1;
        for (int i = 0; i < 8; i++)
            if (cuttest::UnitCube()[i] == c) corner = i;
        ASSERT_GE(corner, 0);
        EXPECT_EQ(perCorner[corner], data->GetMappedValue(j)) << j;
    }

    // A plane through node 0 alone: the three cut points merge into one, the
    // face set refuses the polygon and nothing is left.
    VTCutPlaneSettings corner = Plane(VTVector(0, 0, 0), VTVector(1, 1, 1));
    EXPECT_EQ(nullptr, bp.part->CreateCutPlanePart(corner, 3, bp.nodes, nullptr, &perCorner, nullptr, 0, nullptr));
}

// A plane through a layer of nodes of a block: every cut point falls on a
// node, so polygons are refused (all points merged) or compacted all over
// the block, interleaved with whole ones. The per-polygon and per-vertex
// values must stay with their polygons and vertices.
TEST(VTCutPlanePart, RefusedAndCompactedPolygonsKeepTheirValues)
{
    BlockPart bp(3, 3, 3);
    const int numElements = bp.block.NumElements();
    VTCutPlaneSettings settings = Plane(VTVector(3, 0, 0), VTVector(1, 1, 1));
    // On eight threads the polygons are compacted in stretches of a few
    // polygons each, refused ones among them.
    for (int threads : {1, 8})
        for (int mapping : {2, 3}) {
            VTSetNumWorkerThreads(threads);
            VTTestSetParallelMinimum(threads > 1 ? 1 : 0);
            VTFloatArray values;
            std::vector<float> v;
            for (int e = 0; e < numElements; e++)
                for (int i = 0; i < (mapping == 2 ? 1 : 8); i++) v.push_back(100.0f * e + i);
            cuttest::SetFloats(values, v);
            std::unique_ptr<VTPart> part(
                bp.part->CreateCutPlanePart(settings, mapping, bp.nodes, nullptr, &values, nullptr, 0, nullptr));
            ASSERT_TRUE(part) << mapping;
            VTPartIFS* ifs = part->GetPartIFS();
            VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(part->GetPartScalarResult());
            ASSERT_NE(nullptr, data);
            ASSERT_EQ(mapping == 2 ? ifs->GetNumPolygons() : ifs->GetNumConnects(), data->GetNumValues()) << mapping;
            const VTVectorArray* pts = part->GetDisplayNodes()->GetNodeArray();
            int position = 0, compacted = 0;
            for (int p = 0; p < ifs->GetNumPolygons(); p++) {
                const int e = ifs->GetPolygonElement(p);
                const int n = ifs->GetPolygonNumNodes(p);
                if (n < 6) compacted++;
                // The elements whose lowest corner lies on the plane are cut in
                // one point only: their polygons are refused.
                const VTVector& lowest = bp.block.points[bp.block.nodes[e][0]];
                EXPECT_NE(3.0f, lowest.x + lowest.y + lowest.z) << p;
                if (mapping == 2) {
                    EXPECT_EQ(100.0f * e, data->GetMappedValue(p)) << p;
                    continue;
                }
                for (int j = 0; j < n; j++, position++) {
                    const VTVector& c = (*pts)[ifs->GetPolygon(p)[j]];
                    int corner = -1;
                    for (int i = 0; i < 8; i++)
                        if (bp.block.points[bp.block.nodes[e][i]] == c) corner = i;
                    ASSERT_GE(corner, 0) << p;
                    EXPECT_EQ(100.0f * e + corner, data->GetMappedValue(position)) << p << " " << j;
                }
            }
            EXPECT_GT(compacted, 0);
        }
    VTSetNumWorkerThreads(0);
    VTTestSetParallelMinimum(0);
}

TEST(VTCutPlanePart, AllocationFailureIsReported)
{
    BlockPart bp(2, 1, 1);
    VTCutPlaneSettings settings = Plane(VTVector(0, 0, 0.5f), VTVector(0, 0, 1));
    VTFloatArray perElement;
    cuttest::SetFloats(perElement, {10, 20});
    VTFloatArray perNode = bp.NodeField([](const VTVector& p) { return p.x; });
    VTVectorArray vectors;
    for (const VTVector& p : bp.block.points) vectors.Set(vectors.GetNumItems(), p);
    struct Case {
        int mapping;
        VTFloatArray* scalars;
        VTVectorArray* vectors;
        VTFloatArray* second;
    };
    for (const Case& c : {Case{2, &perElement, nullptr, nullptr}, Case{1, &perNode, &vectors, &perNode}}) {
        std::unique_ptr<VTPart> whole(
            bp.part->CreateCutPlanePart(settings, c.mapping, bp.nodes, nullptr, c.scalars, c.vectors, 1, c.second));
        ASSERT_TRUE(whole);
        // Each allocation of the build in turn: null with an allocation
        // error, or (for an allocation whose failure is harmless) the whole
        // part; never a partial part without an error; no leak.
        int failures = 0;
        for (int skip = 0; skip < 120; skip++) {
            datatest::ConsoleCapture console;
            VTPart* part;
            {
                datatest::AllocFailures fail(1, skip);
                part = bp.part->CreateCutPlanePart(settings, c.mapping, bp.nodes, nullptr, c.scalars, c.vectors, 1,
                                                   c.second);
            }
            const bool failed = VTCheckOutOfMemory(true);
            if (part) {
                EXPECT_EQ(whole->GetNumPolygons(), part->GetNumPolygons()) << skip;
                EXPECT_EQ(whole->GetNumNodes(), part->GetNumNodes()) << skip;
                EXPECT_EQ(whole->GetNumVectorResults(), part->GetNumVectorResults()) << skip;
                EXPECT_EQ(whole->GetPartContourLines() != nullptr, part->GetPartContourLines() != nullptr) << skip;
                ASSERT_NE(nullptr, VTPartScalarResult::GetDataResult(part->GetPartScalarResult())) << skip;
                EXPECT_EQ(VTPartScalarResult::GetDataResult(whole->GetPartScalarResult())->GetNumValues(),
                          VTPartScalarResult::GetDataResult(part->GetPartScalarResult())->GetNumValues())
                    << skip;
                delete part;
                continue;
            }
            failures++;
            EXPECT_TRUE(failed) << skip;
        }
        EXPECT_GT(failures, 5);
    }
}

TEST(VTIsoSurfacePart, SmoothFieldThroughABlock)
{
    BlockPart bp(4, 4, 4);
    VTFloatArray field = bp.NodeField([](const VTVector& p) { return p.x + p.y + p.z; });
    VTIsoSurfaceSettings settings;
    settings.SetIsoValue(6.0f);
    settings.SetIsoScalarResultID(VTResultID(1, 0));
    std::unique_ptr<VTPart> part(
        bp.part->CreateIsoSurfacePart(settings, 1, bp.nodes, &field, nullptr, nullptr, nullptr, 0, nullptr));
    ASSERT_TRUE(part);
    EXPECT_EQ(1, part->GetKind());
    EXPECT_GT(part->GetNumPolygons(), 0);
    const VTVectorArray* pts = part->GetDisplayNodes()->GetNodeArray();
    for (int i = 0; i < pts->GetNumItems(); i++)
        EXPECT_NEAR(6.0f, (*pts)[i].x + (*pts)[i].y + (*pts)[i].z, 1e-4f);
    // The iso result is carried by default: the iso value everywhere.
    VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(part->GetPartScalarResult());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(VTResultID(1, 0), part->GetPartScalarResult()->GetResultID());
    for (int i = 0; i < data->GetNumValues(); i++) EXPECT_EQ(6.0f, data->GetMappedValue(i));
    // Normals per node from the face set.
    ASSERT_NE(nullptr, part->GetDisplayNodes()->GetVertexNormals());
    // Every polygon faces towards increasing values.
    VTPartIFS* ifs = part->GetPartIFS();
    for (int p = 0; p < ifs->GetNumPolygons(); p++) {
        const int* q = ifs->GetPolygon(p);
        const int n = ifs->GetPolygonNumNodes(p);
        VTVector newell(0, 0, 0);
        for (int i = 0; i < n; i++) newell += (*pts)[q[i]].Cross((*pts)[q[(i + 1) % n]]);
        EXPECT_GT(newell.Dot(VTVector(1, 1, 1)), 0.0f) << p;
    }
    // No iso values: nothing.
    EXPECT_EQ(nullptr,
              bp.part->CreateIsoSurfacePart(settings, 1, bp.nodes, nullptr, nullptr, nullptr, nullptr, 0, nullptr));
}

TEST(VTIsoVolumePart, RangesThroughABlock)
{
    BlockPart bp(2, 2, 2);
    VTFloatArray field = bp.NodeField([](const VTVector& p) { return p.x; });
    VTIsoVolumeSettings settings;
    settings.SetIsoScalarResultID(VTResultID(2, 0));

    // A range that holds every value: the outer faces of the block and
    // nothing else, two triangles each (per-node values; and per-element
    // values, where inner faces between elements in range are left out).
    ASSERT_TRUE(bp.part->GetElements()->ComputeNeighbourInformation());
    settings.SetMinIsoValue(-1);
    settings.SetMaxIsoValue(5);
    for (int mode : {1, 2}) {
        VTFloatArray perElement;
        cuttest::SetFloats(perElement, std::vector<float>(8, 1.0f));
        std::unique_ptr<VTPart> all(bp.part->CreateIsoVolumePart(settings, mode, mode, *bp.nodes,
                                                                 mode == 1 ? &field : &perElement, nullptr, nullptr,
                                                                 nullptr));
        ASSERT_TRUE(all) << mode;
        EXPECT_EQ(6 * 4 * 2, all->GetNumPolygons()) << mode;
        const VTVectorArray* p = all->GetDisplayNodes()->GetNodeArray();
        VTPartIFS* ifs = all->GetPartIFS();
        for (int t = 0; t < ifs->GetNumPolygons(); t++) {
            ASSERT_EQ(3, ifs->GetPolygonNumNodes(t));
            // Every corner lies on the block's surface.
            for (int i = 0; i < 3; i++) {
                const VTVector& c = (*p)[ifs->GetPolygon(t)[i]];
                const bool onSurface = c.x == 0 || c.x == 2 || c.y == 0 || c.y == 2 || c.z == 0 || c.z == 2;
                EXPECT_TRUE(onSurface) << mode << " " << t;
            }
        }
    }

    // An empty range: nothing.
    settings.SetMinIsoValue(10);
    settings.SetMaxIsoValue(20);
    EXPECT_EQ(nullptr, bp.part->CreateIsoVolumePart(settings, 1, 1, *bp.nodes, &field, nullptr, nullptr, nullptr));

    // A slab 0.5 <= x <= 1.5: two bounding iso surfaces (4 quads each) and
    // the block's outer faces clipped to the slab; the mapped pair falls
    // back to the iso pair.
    settings.SetMinIsoValue(0.5f);
    settings.SetMaxIsoValue(1.5f);
    std::unique_ptr<VTPart> part(
        bp.part->CreateIsoVolumePart(settings, 1, 1, *bp.nodes, &field, nullptr, nullptr, nullptr));
    ASSERT_TRUE(part);
    EXPECT_EQ(4, part->GetKind());
    EXPECT_GT(part->GetNumPolygons(), 8);
    const VTVectorArray* pts = part->GetDisplayNodes()->GetNodeArray();
    ASSERT_NE(nullptr, pts);
    VTPartIFS* ifs = part->GetPartIFS();
    for (int p = 0; p < ifs->GetNumPolygons(); p++) {
        const int* q = ifs->GetPolygon(p);
        for (int i = 0; i < ifs->GetPolygonNumNodes(p); i++) {
            EXPECT_GE((*pts)[q[i]].x, 0.5f - 1e-5f);
            EXPECT_LE((*pts)[q[i]].x, 1.5f + 1e-5f);
        }
    }
    VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(part->GetPartScalarResult());
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(VTResultID(2, 0), part->GetPartScalarResult()->GetResultID());
    EXPECT_EQ(pts->GetNumItems(), data->GetNumValues());
    for (int i = 0; i < data->GetNumValues(); i++) EXPECT_NEAR((*pts)[i].x, data->GetMappedValue(i), 1e-5f);
    ASSERT_NE(nullptr, part->GetDisplayNodes()->GetVertexNormals());
}

// Each allocation of an iso-volume build in turn fails: no crash, no leak,
// and a part that comes back without a reported failure is whole (a failed
// bounding surface is left out, but then the failure is reported).
TEST(VTIsoVolumePart, AllocationFailuresAreReported)
{
    BlockPart bp(2, 2, 2);
    ASSERT_TRUE(bp.part->GetElements()->ComputeNeighbourInformation());
    VTFloatArray field = bp.NodeField([](const VTVector& p) { return p.x; });
    VTVectorArray vectors;
    for (const VTVector& p : bp.block.points) vectors.Set(vectors.GetNumItems(), p);
    VTIsoVolumeSettings settings;
    settings.SetIsoScalarResultID(VTResultID(2, 0));
    settings.SetMapVectorResultID(VTResultID(3, 0));
    settings.SetMinIsoValue(0.5f);
    settings.SetMaxIsoValue(1.5f);
    std::unique_ptr<VTPart> whole(
        bp.part->CreateIsoVolumePart(settings, 1, 1, *bp.nodes, &field, nullptr, nullptr, &vectors));
    ASSERT_TRUE(whole);
    // One vector per node, the node's own position here (the field is
    // carried along with the points it was interpolated for).
    ASSERT_EQ(1, whole->GetNumVectorResults());
    EXPECT_EQ(VTResultID(3, 0), whole->GetVectorResult(0)->GetResultID());
    VTDataPartVectorResult* v = VTPartVectorResult::GetDataResult(whole->GetVectorResult(0));
    ASSERT_NE(nullptr, v);
    const VTVectorArray* points = whole->GetDisplayNodes()->GetNodeArray();
    ASSERT_EQ(points->GetNumItems(), v->GetNumVectors());
    for (int i = 0; i < points->GetNumItems(); i++) {
        EXPECT_NEAR((*points)[i].x, v->GetVector(i).x, 1e-5f) << i;
        EXPECT_NEAR((*points)[i].z, v->GetVector(i).z, 1e-5f) << i;
    }
    int nulls = 0;
    for (int skip = 0; skip < 250; skip++) {
        datatest::ConsoleCapture console;
        VTPart* part;
        {
            datatest::AllocFailures fail(1, skip);
            part = bp.part->CreateIsoVolumePart(settings, 1, 1, *bp.nodes, &field, nullptr, nullptr, &vectors);
        }
        const bool failed = VTCheckOutOfMemory(true);
        EXPECT_TRUE(part || failed) << skip;
        if (part && !failed) {
            EXPECT_EQ(whole->GetNumPolygons(), part->GetNumPolygons()) << skip;
        }
        if (!part) nulls++;
        delete part;
    }
    EXPECT_GT(nulls, 3);
}

}  // namespace
