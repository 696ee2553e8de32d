// Cut planes of one model made with 1, 2, 3, 4 and 8 worker threads: the
// same part every time, point for point and value for value, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CutTestSupport.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOIFSGeometry.h"
#include "VTOParallel.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

namespace cutthreadstest {

// Everything a cut-plane part holds, floats as their bits.
struct CutOutput {
    // Points and vectors hold three float bit patterns per item. scalars holds the mapped scalar
    // values and seconds the contour-line values. sizes, connects and elements hold each polygon's
    // node count, node indices and source element, in order.
    std::vector<unsigned> points, scalars, seconds, vectors;
    std::vector<int> sizes, connects, elements;
    // Stays -1 when the part has no scalar result.
    int scalarMapping = -1;
    // Comparing bit patterns rather than float values means that even a sign-of-zero or
    // NaN-payload difference between thread counts fails the test.
    bool operator==(const CutOutput& o) const {
        return points == o.points && scalars == o.scalars && seconds == o.seconds && vectors == o.vectors &&
               sizes == o.sizes && connects == o.connects && elements == o.elements &&
               scalarMapping == o.scalarMapping;
    }
};

void AddBits(std::vector<unsigned>& out, float f)
{
    unsigned u;
    // memcpy copies the float's bit pattern without breaking type-aliasing rules.
    std::memcpy(&u, &f, sizeof u);
    out.push_back(u);
}

// Walks every section of the part in a fixed order. Sections the part lacks leave their vectors
// empty, so two parts that both lack a section still compare equal.
CutOutput Capture(const VTPart& part)
{
    CutOutput out;
    const VTVectorArray* points = part.GetDisplayNodes()->GetNodeArray();
    for (int i = 0; i < points->GetNumItems(); i++)
        for (int d = 0; d < 3; d++) AddBits(out.points, (*points)[i][d]);
    const VTPartIFS* ifs = part.GetPartIFS();
    for (int p = 0; p < ifs->GetNumPolygons(); p++) {
        const int size = ifs->GetPolygonNumNodes(p);
        out.sizes.push_back(size);
        out.elements.push_back(ifs->GetPolygonElement(p));
        const int* polygon = ifs->GetPolygon(p);
        out.connects.insert(out.connects.end(), polygon, polygon + size);
    }
    // The static getter returns null for a missing holder, so a part without a scalar result skips
    // this block.
    if (VTDataPartScalarResult* s = VTPartScalarResult::GetDataResult(part.GetPartScalarResult())) {
        out.scalarMapping = s->GetMapping();
        for (int i = 0; i < s->GetNumValues(); i++) AddBits(out.scalars, s->GetMappedValue(i));
    }
    if (VTDataPartScalarResult* s = VTPartContourLines::GetDataResult(part.GetPartContourLines()))
        for (int i = 0; i < s->GetNumValues(); i++) AddBits(out.seconds, s->GetMappedValue(i));
    // Only the first vector result is captured, since the cut is asked for one.
    if (part.GetNumVectorResults() > 0)
        if (VTDataPartVectorResult* v = VTPartVectorResult::GetDataResult(part.GetVectorResult(0)))
            for (int i = 0; i < v->GetNumVectors(); i++)
                for (int d = 0; d < 3; d++) AddBits(out.vectors, v->GetVector(i)[d]);
    return out;
}

// A block of 36 x 30 x 24 hexahedra (25,920 elements: several element
// ranges per thread) with a node field, a second field and node vectors.
class CutThreads : public ::testing::Test {
protected:
    // Node arrays are filled in block-point order, so entry i belongs to node i. perElement holds
    // 0.5 × e per element, and perCorner holds eight values per element, one for each corner of a
    // hexahedron, as 0.25 × i.
    void SetUp() override {
        for (const VTVector& p : model.block.points) {
            field.Set(field.GetNumItems(), std::sin(0.3f * p.x) + std::cos(0.2f * p.y) + 0.01f * p.z * p.z);
            second.Set(second.GetNumItems(), p.x - 2.0f * p.z);
            vectors.Set(vectors.GetNumItems(), VTVector(p.y, p.z, -p.x));
        }
        const int numElements = model.block.NumElements();
        for (int e = 0; e < numElements; e++) perElement.Set(perElement.GetNumItems(), 0.5f * e);
        for (int i = 0; i < 8 * numElements; i++) perCorner.Set(perCorner.GetNumItems(), 0.25f * i);
    }
    // Resets the worker count and the parallel minimum to 0, so a later test does not inherit this
    // test's thread setup.
    void TearDown() override {
        VTSetNumWorkerThreads(0);
        VTTestSetParallelMinimum(0);
    }

    // The cut with every thread count, each against the one of a single thread.
    void ExpectSameForEveryThreadCount(const char* what, const VTCutPlaneSettings& settings, int mapping,
                                       VTFloatArray* scalars, VTVectorArray* withVectors, VTFloatArray* withSecond) {
        // The loop starts with 1 thread, so single is filled before any comparison is made.
        CutOutput single;
        for (int threads : {1, 2, 3, 4, 8}) {
            VTSetNumWorkerThreads(threads);
            // With the minimum at 1, even this block is split. The assert then checks that the
            // 25,920 elements really fall into exactly `threads` parts, so the threaded path is
            // exercised.
            VTTestSetParallelMinimum(1);
            ASSERT_EQ(threads, VTGetNumParallelParts(model.block.NumElements()));
            std::unique_ptr<VTPart> cut(model.part->CreateCutPlanePart(settings, mapping, model.nodes, nullptr, scalars,
                                                                       withVectors, 1, withSecond));
            ASSERT_TRUE(cut) << what << ", " << threads << " threads";
            const CutOutput out = Capture(*cut);
            if (threads == 1) {
                single = out;
                // These checks show that the one-thread cut is not trivially empty; otherwise
                // matching results would prove nothing.
                EXPECT_GT(single.sizes.size(), 500u) << what;
                EXPECT_FALSE(single.scalars.empty()) << what;
                continue;
            }
            // Item counts are compared first so that a mismatch gives a readable message before
            // the full equality check.
            EXPECT_EQ(single.points.size(), out.points.size()) << what << ", " << threads << " threads";
            EXPECT_EQ(single.sizes.size(), out.sizes.size()) << what << ", " << threads << " threads";
            EXPECT_TRUE(single == out) << what << ", " << threads << " threads";
        }
    }

    cuttest::BlockPart model{36, 30, 24};
    VTFloatArray field, second, perElement, perCorner;
    VTVectorArray vectors;
};

TEST_F(CutThreads, SamePartForEveryThreadCount)
{
    // An oblique plane through the block's centre (18, 15, 12) asks for a mapped scalar, contour
    // lines and vectors, so every section of the part is compared.
    VTCutPlaneSettings oblique = cuttest::Plane(VTVector(18, 15, 12), VTVector(0.3f, 0.4f, 1.0f));
    oblique.SetMapScalarResultID(VTResultID(1, 0));
    oblique.SetContourLinesResultID(VTResultID(2, 0));
    oblique.SetMapVectorResultID(VTResultID(3, 0));
    ExpectSameForEveryThreadCount("oblique, node values", oblique, 1, &field, &vectors, &second);
    // The same plane again, with mapping 2 and one value per element, without vectors or a second
    // field.
    ExpectSameForEveryThreadCount("oblique, element values", oblique, 2, &perElement, nullptr, nullptr);
    // Through nodes (i + j - k = 21): the cut points of the edges from such a
    // node coincide and merge.
    VTCutPlaneSettings layer = cuttest::Plane(VTVector(18, 15, 12), VTVector(1, 1, -1));
    layer.SetMapScalarResultID(VTResultID(1, 0));
    // Mapping 3 uses the eight-per-element corner values.
    ExpectSameForEveryThreadCount("through nodes, element-node values", layer, 3, &perCorner, nullptr, nullptr);
    ExpectSameForEveryThreadCount("through nodes, node values", layer, 1, &field, &vectors, &second);
}

// The arrays a cut part keeps hold its values and no more: the cut sizes its
// buffers for every polygon vertex a point of its own, and merged points
// number about a quarter of that here.
TEST_F(CutThreads, PartArraysHoldTheirValuesOnly)
{
    VTCutPlaneSettings oblique = cuttest::Plane(VTVector(18, 15, 12), VTVector(0.3f, 0.4f, 1.0f));
    oblique.SetMapScalarResultID(VTResultID(1, 0));
    oblique.SetContourLinesResultID(VTResultID(2, 0));
    oblique.SetMapVectorResultID(VTResultID(3, 0));
    // One and four threads are enough here, because the check is about array sizes, not thread
    // agreement.
    for (int threads : {1, 4}) {
        VTSetNumWorkerThreads(threads);
        VTTestSetParallelMinimum(1);
        std::unique_ptr<VTPart> cut(
            model.part->CreateCutPlanePart(oblique, 1, model.nodes, nullptr, &field, &vectors, 1, &second));
        ASSERT_TRUE(cut) << threads;
        const int numPoints = cut->GetDisplayNodes()->GetNodeArray()->GetNumItems();
        // Merging shares points between polygons, so the polygon vertex entries far outnumber the
        // points. With points about a quarter of the entries, connects is roughly four times
        // numPoints, well above twice.
        EXPECT_LT(2 * numPoints, cut->GetPartIFS()->GetConnects().GetNumItems()) << threads;
        const VTFloatArray* scalars = VTPartScalarResult::GetDataResult(cut->GetPartScalarResult())->GetValueArray();
        const VTFloatArray* seconds =
            VTPartContourLines::GetDataResult(cut->GetPartContourLines())->GetValueArray();
        const VTVectorArray* cutVectors = VTPartVectorResult::GetDataResult(cut->GetVectorResult(0))->GetVectorArray();
        // Each array must have as many items as there are points and a capacity no larger, so no
        // slack is left from sizing by polygon vertices.
        const VTArray* arrays[] = {scalars, seconds, cutVectors};
        for (const VTArray* a : arrays) {
            EXPECT_EQ(a->GetNumItems(), numPoints) << threads;
            EXPECT_EQ(a->GetCapacity(), numPoints) << threads;
        }
    }
}

}  // namespace cutthreadstest
