/*
 * Exercises node averaging, element values and interpolation of per-part scalar and vector
 * results. Helpers build a part from typed elements and optional surface polygons, fill a result
 * with values under a mapping code and read back the node values, where FLT_MAX marks an undefined
 * value. The mappings seen here are 1 per node, 2 per element, 3 per element node, 4 per element
 * face, 5 per face node, 6 per surface polygon and 7 per polygon vertex; other codes average
 * nothing. Much of the work is edge cases: short value arrays, broken connectivity, missing part
 * data and forced allocation failures.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "DataTestSupport.h"
#include "ElementModels.h"
#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"

namespace {

// The undefined marker of the results; comparing a value to U checks that it is undefined.
const float U = FLT_MAX;

using elementmodels::Element;

// Elements with per-element types; the connectivity holds the nodes as given
// (a shorter list leaves the connectivity short).
VTDataFEMElements* MakeElements(const std::vector<Element>& list) {
    // Element starts are running sums of node counts, e.g. a quad and a triangle start at 0 and 4
    // in seven connects.
    auto* elements = new VTDataFEMElements;
    int connects = 0;
    for (const Element& e : list) connects += int(e.nodes.size());
    EXPECT_TRUE(elements->Allocate(int(list.size()), connects, true, false, false, 0, true));
    int start = 0;
    for (int e = 0; e < int(list.size()); ++e) {
        elements->GetElementStarts()[e] = start;
        EXPECT_TRUE(elements->SetElementType(e, list[e].type));
        for (int n : list[e].nodes) elements->GetConnects()[start++] = n;
    }
    return elements;
}

VTPartIFS* MakeSurface(const std::vector<std::vector<int>>& polygons) {
    auto* surface = new VTPartIFS;
    int connects = 0;
    for (const auto& p : polygons) connects += int(p.size());
    EXPECT_TRUE(surface->Allocate(int(polygons.size()), connects, false, 0, false, false, false));
    // The vertex count is passed as a VTubyte, so a polygon here must have fewer than 256
    // vertices.
    for (const auto& p : polygons) EXPECT_TRUE(surface->GetIFS()->AddPolygon(p.data(), VTubyte(p.size()), -1));
    return surface;
}

// A part of numNodes nodes, with elements and (optionally) a surface.
class Part {
public:
    // Holds one reference on the part and releases it in the destructor; copying is deleted so
    // that reference is released only once. Nodes lie at x = i; elements are set only for a
    // non-empty list and a surface only when polygons are given, so a part can lack either.
    Part(int numNodes, const std::vector<Element>& elements, const std::vector<std::vector<int>>* polygons = nullptr) {
        m_part = new VTDataFEMPart;
        VTRefCountClass::AddRef(m_part);
        auto* nodes = new VTNodes;
        for (int i = 0; i < numNodes; ++i) nodes->AddNode(VTVector(float(i), 0, 0));
        m_part->SetNodes(nodes);
        if (!elements.empty()) m_part->SetElements(MakeElements(elements));
        if (polygons) m_part->SetFaceSet(MakeSurface(*polygons));
    }
    ~Part() { VTRefCountClass::Release(m_part); }
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

    VTDataFEMPart& operator*() const { return *m_part; }
    VTDataFEMPart* get() const { return m_part; }
    const VTDataFEMElements& Elements() const { return *m_part->GetElements(); }

private:
    VTDataFEMPart* m_part;
};

// The value array is sized to the given list, so a shorter list gives a result short of its
// elements.
void SetValues(VTDataPartScalarResult& r, int mapping, const std::vector<float>& values) {
    ASSERT_TRUE(r.SetNumResults(int(values.size()), false));
    for (int i = 0; i < int(values.size()); ++i) (*r.GetValueArray())[i] = values[i];
    r.SetMapping(mapping);
}

// An empty vector means no node values at all, which tells that case apart from node values that
// are all undefined.
std::vector<float> NodeValues(const VTDataPartScalarResult& r) {
    std::vector<float> out;
    if (const VTFloatArray* v = r.GetNodeValues())
        for (int i = 0; i < v->GetNumItems(); ++i) out.push_back((*v)[i]);
    return out;
}

// Quad 0-1-2-3 and triangle 1-4-2, sharing nodes 1 and 2; node 5 is free.
const std::vector<Element> kQuadAndTriangle = {{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_TRIANGLE, {1, 4, 2}}};

class AveragingTest : public datatest::ErrorLoggingTest {};

}  // namespace

// ---------------------------------------------------------------------------
// Node averaging of scalars

TEST_F(AveragingTest, PerNodeResultIsNotAveraged) {
    Part part(4, kQuadAndTriangle);
    VTDataPartScalarResult r;
    // Per-node values need no averaging: no node values are made, GetValue reads the value itself
    // and reports it as not averaged.
    SetValues(r, 1, {5, 6, 7, 8});
    EXPECT_TRUE(r.ComputeNodeAverage(*part));
    EXPECT_EQ(r.GetNodeValues(), nullptr);

    bool averaged = true;
    EXPECT_EQ(r.GetValue(2, &averaged), 7.0f);
    EXPECT_FALSE(averaged);
    // Indices outside the four values, including negative ones, give U.
    for (int bad : {-1, 4, 100}) EXPECT_EQ(r.GetValue(bad, nullptr), U) << bad;
}

TEST_F(AveragingTest, UnmappedResultLeavesEveryNodeUndefined) {
    Part part(6, kQuadAndTriangle);
    VTDataPartScalarResult r;  // mapping 99
    ASSERT_TRUE(r.SetNumResults(2, false));
    (*r.GetValueArray())[0] = 1;
    (*r.GetValueArray())[1] = 4;
    // An unmapped result still averages without error, but every one of the six nodes is undefined
    // and GetValue reports the value as averaged.
    EXPECT_TRUE(r.ComputeNodeAverage(*part));
    EXPECT_EQ(NodeValues(r), std::vector<float>(6, U));
    bool averaged = false;
    EXPECT_EQ(r.GetValue(0, &averaged), U);
    EXPECT_TRUE(averaged);
}

TEST_F(AveragingTest, EachMappingAveragesIntoTheNodes) {
    const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {1, 2, 3, 4}};
    struct Case {
        const char* what;
        int mapping;
        std::vector<Element> elements;
        std::vector<float> values;
        std::vector<float> nodes;
    };
    // Mapping 2: the quad's 1 reaches nodes 0-3 and the triangle's 4 reaches nodes 1, 4 and 2, so
    // nodes 1 and 2 get (1 + 4) / 2 = 2.5. Mapping 3: node 0 gets (1 + 2 + 6) / 3 = 3, node 2 (20
    // + 20) / 2 = 20. Mapping 5: node 1 gets the quad's 2 and the triangle's 5, so 3.5. Mapping 7:
    // node 1 gets (2 + 4) / 2 = 3. A node that nothing reaches, like node 5, stays U.
    const Case cases[] = {
        {"shared node of a quad with 1 and a triangle with 4", 2, kQuadAndTriangle, {1, 4}, {1, 2.5f, 2.5f, 1, 4, U}},
        {"undefined element adds nothing", 2, kQuadAndTriangle, {1, U}, {1, 1, 1, 1, U, U}},
        {"element nodes 1, 2 and 6 from three elements", 3,
         {{VT_ELEMENT_TRIANGLE, {0, 1, 2}}, {VT_ELEMENT_TRIANGLE, {0, 2, 3}}, {VT_ELEMENT_TRIANGLE, {0, 3, 4}}},
         {1, 10, 20, 2, 20, 30, 6, 30, U},
         {3, 10, 20, 30, U, U}},
        {"element faces", 4, kQuadAndTriangle, {2, 6}, {2, 4, 4, 2, 6, U}},
        {"element-face nodes", 5, kQuadAndTriangle, {1, 2, 3, 4, 5, U, 7}, {1, 3.5f, 5, 4, U, U}},
        {"surface polygons", 6, {}, {1, 3}, {1, 2, 2, 3, 3, U}},
        {"polygon vertices", 7, {}, {1, 2, 3, 4, 5, 6, 7}, {1, 3, 4, 6, 7, U}},
        // Undefined polygon values: a node reached by nothing else stays
        // undefined; a defined neighbour value is not swamped.
        {"undefined polygon", 6, {}, {U, 3}, {U, 3, 3, 3, 3, U}},
        {"undefined vertex", 7, {}, {U, 2, 3, U, 5, 6, 7}, {U, 2, 4, 6, 7, U}},
    };
    for (const Case& c : cases) {
        Part part(6, c.elements, &polygons);
        VTDataPartScalarResult r;
        SetValues(r, c.mapping, c.values);
        EXPECT_TRUE(r.ComputeNodeAverage(*part)) << c.what;
        EXPECT_EQ(NodeValues(r), c.nodes) << c.what;
        // Averaging leaves the node range without min and max indices.
        EXPECT_TRUE(r.GetNodeRange().minIndex == -1 && r.GetNodeRange().maxIndex == -1) << c.what;
        bool averaged = false;
        EXPECT_EQ(r.GetValue(1, &averaged), c.nodes[1]) << c.what;
        EXPECT_TRUE(averaged) << c.what;
    }
}

TEST_F(AveragingTest, ShortOrBrokenInputGivesUndefinedNeverAReadPastTheEnd) {
    const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {1, 2, 3, 4}};
    struct Case {
        const char* what;
        int mapping;
        std::vector<Element> elements;
        std::vector<float> values;
        std::vector<float> nodes;
    };
    // Values missing past the end, node indices outside the part, elements short of connects and
    // unknown element types contribute nothing. E.g. element-node values 1..5 give the quad nodes
    // 1..4 and the triangle only its first node 1, so node 1 is (2 + 5) / 2 = 3.5 and node 2 keeps
    // 3. Averaging still returns true in each case.
    const Case cases[] = {
        {"one element value for two elements", 2, kQuadAndTriangle, {1}, {1, 1, 1, 1, U, U}},
        {"no values at all", 2, kQuadAndTriangle, {}, std::vector<float>(6, U)},
        {"element-node values short", 3, kQuadAndTriangle, {1, 2, 3, 4, 5}, {1, 3.5f, 3, 4, U, U}},
        {"face values short", 4, kQuadAndTriangle, {2}, {2, 2, 2, 2, U, U}},
        {"face-node values end inside a face", 5, kQuadAndTriangle, {1, 2, 3, 4, 5, 6}, {1, 3.5f, 3, 4, 6, U}},
        {"polygon values short", 6, {}, {1}, {1, 1, 1, U, U, U}},
        {"vertex values short", 7, {}, {1, 2}, {1, 2, U, U, U, U}},
        {"node indices outside the part", 2, {{VT_ELEMENT_QUAD, {0, 99, -3, 1}}}, {4}, {4, 4, U, U, U, U}},
        {"connectivity shorter than its elements", 2, {{VT_ELEMENT_QUAD, {0, 1, 2, 3}}, {VT_ELEMENT_QUAD, {4, 5}}},
         {1, 2}, {1, 1, 1, 1, U, U}},
        {"element type outside the table", 3, {{VT_ELEMENT_TRIANGLE, {0, 1, 2}}, {77, {3, 4}}}, {1, 2, 3, 4, 5},
         {1, 2, 3, U, U, U}},
    };
    for (const Case& c : cases) {
        Part part(6, c.elements, &polygons);
        VTDataPartScalarResult r;
        SetValues(r, c.mapping, c.values);
        EXPECT_TRUE(r.ComputeNodeAverage(*part)) << c.what;
        EXPECT_EQ(NodeValues(r), c.nodes) << c.what;
    }
}

TEST_F(AveragingTest, PartsWithoutWhatTheMappingNeedsKeepNoNodeValues) {
    VTDataPartScalarResult r;
    // Element mappings on a part without elements, surface mappings on a part
    // without surface, and a part without nodes.
    Part noElements(4, {});
    Part noSurface(4, kQuadAndTriangle);
    // This part has elements but no nodes.
    Part noNodes(0, kQuadAndTriangle);
    for (int mapping : {2, 3, 4, 5}) {
        SetValues(r, mapping, {1, 2, 3, 4, 5, 6, 7});
        // A part without what the mapping needs gives no node values, yet averaging returns true.
        EXPECT_TRUE(r.ComputeNodeAverage(*noElements)) << mapping;
        EXPECT_EQ(r.GetNodeValues(), nullptr) << mapping;
        EXPECT_TRUE(r.ComputeNodeAverage(*noNodes)) << mapping;
        EXPECT_EQ(r.GetNodeValues(), nullptr) << mapping;
    }
    for (int mapping : {6, 7}) {
        SetValues(r, mapping, {1, 2, 3});
        EXPECT_TRUE(r.ComputeNodeAverage(*noSurface)) << mapping;
        EXPECT_EQ(r.GetNodeValues(), nullptr) << mapping;
    }
    // Earlier node values are dropped by a new averaging.
    SetValues(r, 2, {1, 4});
    // The part without surface still has elements, so element values average there.
    ASSERT_TRUE(r.ComputeNodeAverage(*noSurface));
    ASSERT_NE(r.GetNodeValues(), nullptr);
    r.SetMapping(1);
    // A new averaging drops the node values of the earlier one, even when its mapping makes none.
    EXPECT_TRUE(r.ComputeNodeAverage(*noSurface));
    EXPECT_EQ(r.GetNodeValues(), nullptr);
}

TEST_F(AveragingTest, AveragingAllocatesAFixedNumberOfBlocksWhateverTheNodeCount) {
    // A strip of 200000 quads: the node-value array with its buffer and one
    // counter per node are all that the averaging may allocate.
    const int numQuads = 200000;
    auto* elements = new VTDataFEMElements;
    ASSERT_TRUE(elements->Allocate(numQuads, 4 * numQuads, false, false, false, 0, true));
    elements->SetElementType(VT_ELEMENT_QUAD);
    // Quad e uses nodes 2e, 2e+2, 2e+3 and 2e+1, so neighbouring quads share two nodes and the
    // strip has 2 * numQuads + 2 nodes.
    for (int e = 0; e < numQuads; ++e) {
        elements->GetElementStarts()[e] = 4 * e;
        int* c = elements->GetConnects().GetData() + 4 * e;
        c[0] = 2 * e;
        c[1] = 2 * e + 2;
        c[2] = 2 * e + 3;
        c[3] = 2 * e + 1;
    }
    auto* nodes = new VTNodes;
    ASSERT_TRUE(nodes->SetNumNodes(2 * numQuads + 2));
    VTDataFEMPart* part = new VTDataFEMPart;
    VTRefCountClass::AddRef(part);
    part->SetNodes(nodes);
    part->SetElements(elements);

    VTDataPartScalarResult r;
    ASSERT_TRUE(r.SetNumResults(numQuads, false));
    for (int e = 0; e < numQuads; ++e) (*r.GetValueArray())[e] = float(e % 2);
    r.SetMapping(2);
    // Three allocations pass and every later one fails, so success shows that averaging makes at
    // most three allocations whatever the size.
    VTTestSetAllocFailures(1000, 3);
    EXPECT_TRUE(r.ComputeNodeAverage(*part));
    VTTestSetAllocFailures(0);
    ASSERT_NE(r.GetNodeValues(), nullptr);
    EXPECT_EQ(r.GetNodeValues()->GetNumItems(), 2 * numQuads + 2);
    // Quad values alternate 0 and 1: node 0 lies only in quad 0 (0), node 2 in quads 0 and 1
    // (0.5), and the last node only in the last quad.
    EXPECT_EQ(r.GetValue(0, nullptr), 0.0f);
    EXPECT_EQ(r.GetValue(2, nullptr), 0.5f);
    EXPECT_EQ(r.GetValue(2 * numQuads + 1, nullptr), float((numQuads - 1) % 2));
    VTRefCountClass::Release(part);
}

TEST_F(AveragingTest, AllocationFailuresAreReported) {
    Part part(6, kQuadAndTriangle);
    // Failing the first, second or third allocation each makes averaging fail, leaves no node
    // values, prints an error naming the function and sets the allocation flag.
    for (int skip : {0, 1, 2}) {
        VTDataPartScalarResult r;
        SetValues(r, 2, {1, 4});
        vorntest::ConsoleCapture console;
        VTTestSetAllocFailures(1, skip);
        EXPECT_FALSE(r.ComputeNodeAverage(*part)) << skip;
        VTTestSetAllocFailures(0);
        EXPECT_EQ(r.GetNodeValues(), nullptr) << skip;
        EXPECT_NE(console.Text().find("!!!ALLOC ERROR  message : \nMemory allocation error.\n  Function:   "
                                      "VTDataPartScalarResult::ComputeNodeAverage()\n  File:       VTODataResults\n"),
                  std::string::npos)
            << skip;
        EXPECT_TRUE(VTCheckOutOfMemory(true));

        VTDataPartVectorResult v;
        ASSERT_TRUE(v.SetNumVectors(2, false));
        v.SetMapping(2);
        console.Clear();
        VTTestSetAllocFailures(1, skip);
        EXPECT_FALSE(v.ComputeNodeAverage(*part)) << skip;
        VTTestSetAllocFailures(0);
        EXPECT_EQ(v.GetNodeVectors(), nullptr) << skip;
        EXPECT_NE(console.Text().find("VTDataPartVectorResult::ComputeNodeAverage()"), std::string::npos) << skip;
    }
}

// ---------------------------------------------------------------------------
// Node averaging of vectors

TEST_F(AveragingTest, VectorsAverageComponentWise) {
    Part part(6, kQuadAndTriangle);
    VTDataPartVectorResult v;
    // A result without vectors averages without error and makes no node vectors.
    EXPECT_TRUE(v.ComputeNodeAverage(*part));  // no vectors
    EXPECT_EQ(v.GetNodeVectors(), nullptr);

    ASSERT_TRUE(v.SetNumVectors(2, false));
    v.SetVector(0, VTVector(1, 2, 3));
    v.SetVector(1, VTVector(3, 4, 5));
    v.SetMapping(2);
    ASSERT_TRUE(v.ComputeNodeAverage(*part));
    ASSERT_NE(v.GetNodeVectors(), nullptr);
    const VTVectorArray& n = *v.GetNodeVectors();
    ASSERT_EQ(n.GetNumItems(), 6);
    EXPECT_EQ(n[0], VTVector(1, 2, 3));
    // Node 1 is the mean of (1, 2, 3) and (3, 4, 5), taken component by component; node 5, reached
    // by nothing, is undefined.
    EXPECT_EQ(n[1], VTVector(2, 3, 4));
    EXPECT_EQ(n[4], VTVector(3, 4, 5));
    EXPECT_TRUE(n[5].IsUndefined());

    // A vector with one undefined component is undefined and adds nothing;
    // a short vector array adds nothing beyond its end.
    v.SetVector(1, VTVector(3, U, 5));
    ASSERT_TRUE(v.ComputeNodeAverage(*part));
    EXPECT_EQ((*v.GetNodeVectors())[1], VTVector(1, 2, 3));
    EXPECT_TRUE((*v.GetNodeVectors())[4].IsUndefined());
    // Shortening to one vector leaves the triangle without a value, so its only node 4 becomes
    // undefined.
    ASSERT_TRUE(v.Realloc(1, false));
    ASSERT_TRUE(v.ComputeNodeAverage(*part));
    EXPECT_TRUE((*v.GetNodeVectors())[4].IsUndefined());

    // Per-node vectors need no averaging.
    v.SetMapping(1);
    EXPECT_TRUE(v.ComputeNodeAverage(*part));
    EXPECT_EQ(v.GetNodeVectors(), nullptr);

    // Element-node and polygon vectors take the same ways as scalars.
    const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {1, 2, 3, 4}};
    Part surfaced(6, kQuadAndTriangle, &polygons);
    const struct {
        int mapping;
        std::vector<float> x;  // the vectors are (x, 2x, 0)
        std::vector<float> want;
    } cases[] = {
        {3, {1, 2, 3, 4, 6, U, 9}, {1, 4, 6, 4, U, U}},
        {6, {1, 3}, {1, 2, 2, 3, 3, U}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(v.SetNumVectors(int(c.x.size()), false));
        // An undefined x makes the y component undefined too.
        for (int i = 0; i < int(c.x.size()); ++i) v.SetVector(i, VTVector(c.x[i], c.x[i] == U ? U : 2 * c.x[i], 0));
        v.SetMapping(c.mapping);
        ASSERT_TRUE(v.ComputeNodeAverage(*surfaced)) << c.mapping;
        ASSERT_EQ(v.GetNodeVectors()->GetNumItems(), 6);
        for (int i = 0; i < 6; ++i) {
            const VTVector got = (*v.GetNodeVectors())[i];
            if (c.want[i] == U)
                EXPECT_TRUE(got.IsUndefined()) << c.mapping << " node " << i;
            else
                EXPECT_EQ(got, VTVector(c.want[i], 2 * c.want[i], 0)) << c.mapping << " node " << i;
        }
    }
}

TEST_F(AveragingTest, ContainersAverageEveryPartThatHasAResult) {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry;
    VTRefCountClass::AddRef(geometry);
    Part first(6, kQuadAndTriangle), second(6, kQuadAndTriangle), third(6, kQuadAndTriangle);
    first.get()->SetID(1);
    second.get()->SetID(2);
    third.get()->SetID(3);
    // AddPart returns the index of each part, which is the slot the results use.
    ASSERT_EQ(geometry->AddPart(first.get()), 0);
    ASSERT_EQ(geometry->AddPart(second.get()), 1);
    ASSERT_EQ(geometry->AddPart(third.get()), 2);

    VTDataScalarResult scalars;
    ASSERT_TRUE(scalars.SetNumParts(3));
    VTDataPartScalarResult* a = new VTDataPartScalarResult;
    VTDataPartScalarResult* c = new VTDataPartScalarResult;
    SetValues(*a, 2, {1, 4});
    SetValues(*c, 2, {2, 2});
    scalars.SetPartResult(0, a);
    scalars.SetPartResult(2, c);
    // Only slots that hold a result are averaged; slot 1 is empty and is skipped.
    EXPECT_TRUE(scalars.ComputeNodeAverages(*geometry));
    EXPECT_EQ(a->GetValue(1, nullptr), 2.5f);
    EXPECT_EQ(c->GetValue(1, nullptr), 2.0f);

    // The first failing part stops the pass; the parts after it keep none.
    c->ClearNodeAverage();
    a->ClearNodeAverage();
    {
        vorntest::ConsoleCapture console;
        // The first allocation belongs to part 0, so the pass stops there and the result of part 2
        // gets no node values either.
        VTTestSetAllocFailures(1);
        EXPECT_FALSE(scalars.ComputeNodeAverages(*geometry));
        VTTestSetAllocFailures(0);
    }
    EXPECT_EQ(a->GetNodeValues(), nullptr);
    EXPECT_EQ(c->GetNodeValues(), nullptr);

    VTDataVectorResult vectors;
    // With one slot for three parts only part 0 is averaged; node 2 is the mean of (1, 1, 1) and
    // (3, 3, 3).
    ASSERT_TRUE(vectors.SetNumParts(1));  // fewer slots than parts
    VTDataPartVectorResult* v = new VTDataPartVectorResult;
    ASSERT_TRUE(v->SetNumVectors(2, false));
    v->SetVector(0, VTVector(1, 1, 1));
    v->SetVector(1, VTVector(3, 3, 3));
    v->SetMapping(2);
    vectors.SetPartResult(0, v);
    EXPECT_TRUE(vectors.ComputeNodeAverages(*geometry));
    ASSERT_NE(v->GetNodeVectors(), nullptr);
    EXPECT_EQ((*v->GetNodeVectors())[2], VTVector(2, 2, 2));

    VTRefCountClass::Release(geometry);
}

// ---------------------------------------------------------------------------
// Element and element-node values

TEST_F(AveragingTest, ElementValueOfEachMapping) {
    Part part(6, kQuadAndTriangle);
    const VTDataFEMElements& elements = part.Elements();
    struct Case {
        const char* what;
        int mapping;
        std::vector<float> values;
        int element;
        float want;
        bool averaged;
    };
    // Per-node values give the mean of the element's nodes, e.g. the quad (1 + 2 + 3 + 6) / 4 = 3
    // and the triangle (2 + 9 + 3) / 3. One undefined or missing node value makes the result U.
    // Element values are read directly and reported as not averaged. Element-node values of
    // element 1 sit in slots 4..6 after the quad's four, so (3 + 6 + 9) / 3 = 6.
    const Case cases[] = {
        {"quad with node values 1, 2, 3 and 6", 1, {1, 2, 3, 6, 9, 0}, 0, 3, true},
        {"triangle with node values", 1, {1, 2, 3, 6, 9, 0}, 1, 14.0f / 3.0f, true},
        {"undefined node value", 1, {1, 2, U, 6, 9, 0}, 0, U, true},
        {"node beyond the values", 1, {1, 2, 3}, 0, U, true},
        {"element value", 2, {7, 8}, 1, 8, false},
        {"element beyond the values", 2, {7}, 1, U, false},
        {"negative element", 2, {7}, -1, U, false},
        {"element nodes", 3, {1, 2, 3, 6, 3, 6, 9}, 1, 6, true},
        {"element nodes short", 3, {1, 2, 3, 6, 3}, 1, U, true},
        {"faces without face starts", 4, {1, 2}, 0, U, true},
        {"face nodes of the second element", 5, {1, 1, 1, 1, 2, 4, 6}, 1, 4, true},
        {"face nodes short", 5, {1, 1, 1, 1, 2}, 1, U, true},
        {"polygons", 6, {1, 2}, 0, U, true},
        {"vertices", 7, {1, 2}, 0, U, true},
        {"unmapped", 99, {1, 2}, 0, U, true},
        {"no values", 2, {}, 0, U, false},
        {"element outside the part", 1, {1, 2, 3, 6, 9, 0}, 2, U, true},
    };
    for (const Case& c : cases) {
        VTDataPartScalarResult r;
        SetValues(r, c.mapping, c.values);
        bool averaged = !c.averaged;
        EXPECT_FLOAT_EQ(r.GetElementValue(c.element, elements, &averaged), c.want) << c.what;
        EXPECT_EQ(averaged, c.averaged) << c.what;
    }

    // Face-node values follow the face rows: 8 per Quad_8 (its polygons have
    // 18 vertices), none for a Beam_3 (whose two segments have 4).
    const struct FaceNodeCase {
        const char* what;
        std::vector<Element> elements;
        int element;
        float want;
    } faceNodeCases[] = {
        {"second of two Quad_8",
         {{VT_ELEMENT_QUAD_8, {0, 1, 2, 3, 4, 5, 6, 7}}, {VT_ELEMENT_QUAD_8, {0, 1, 2, 3, 4, 5, 6, 7}}},
         1,
         12.5f},
        {"Quad_8 after a Beam_3",
         {{VT_ELEMENT_BEAM_3, {0, 1, 2}}, {VT_ELEMENT_QUAD_8, {0, 1, 2, 3, 4, 5, 6, 7}}},
         1,
         4.5f},
        {"Triangle_6", {{VT_ELEMENT_TRIANGLE_6, {0, 1, 2, 3, 4, 5}}, {VT_ELEMENT_TRIANGLE_6, {0, 1, 2, 3, 4, 5}}},
         1, 9.5f},
    };
    for (const FaceNodeCase& c : faceNodeCases) {
        // With values 1..16: the second Quad_8 reads slots 8..15 (mean 12.5), a Quad_8 after a
        // Beam_3 reads slots 0..7 (mean 4.5), and the second Triangle_6 reads slots 6..11 (mean
        // 9.5).
        Part shells(8, c.elements);
        VTDataPartScalarResult r;
        std::vector<float> values(16);
        for (int i = 0; i < 16; ++i) values[i] = float(i + 1);
        SetValues(r, 5, values);
        EXPECT_FLOAT_EQ(r.GetElementValue(c.element, shells.Elements(), nullptr), c.want) << c.what;
    }

    // Element-node values: mapping 3 reads its own slot, other mappings the
    // node value of the local node.
    VTDataPartScalarResult r;
    SetValues(r, 3, {1, 2, 3, 6, 3, 6, 9});
    bool averaged = true;
    // Local node 2 of element 1 is slot 4 + 2, value 9, read directly.
    EXPECT_EQ(r.GetElementNodeValue(1, 2, elements, &averaged), 9.0f);
    EXPECT_FALSE(averaged);
    // A triangle has no local node 3, and element 5 is outside the part.
    EXPECT_EQ(r.GetElementNodeValue(1, 3, elements, nullptr), U);
    EXPECT_EQ(r.GetElementNodeValue(5, 0, elements, nullptr), U);
    SetValues(r, 1, {1, 2, 3, 6, 9, 0});
    // Local node 1 of the triangle is node 4, whose value is 9.
    EXPECT_EQ(r.GetElementNodeValue(1, 1, elements, &averaged), 9.0f);  // node 4
    EXPECT_FALSE(averaged);
    EXPECT_EQ(r.GetElementNodeValue(1, 3, elements, nullptr), U);  // a triangle has 3 nodes
    SetValues(r, 2, {1, 4});
    ASSERT_TRUE(r.ComputeNodeAverage(*part));
    // With node values present, an element value reads its node's average, here node 2 at 2.5,
    // reported as averaged.
    EXPECT_EQ(r.GetElementNodeValue(0, 2, elements, &averaged), 2.5f);  // node 2
    EXPECT_TRUE(averaged);
}

// ---------------------------------------------------------------------------
// Interpolation

TEST_F(AveragingTest, ScalarInterpolation) {
    VTDataPartScalarResult a, b;
    // Each value is a + t * (b - a), and an undefined value on either side gives U; at t = 0.25
    // the first two are 0 + 0.25 * 4 = 1 and 10 + 0.25 * 10 = 12.5.
    SetValues(a, 3, {0, 10, U, -4});
    SetValues(b, 2, {4, 20, 1, U});
    const struct {
        float t;
        std::vector<float> want;
    } cases[] = {{0, {0, 10, U, U}}, {1, {4, 20, U, U}}, {0.25f, {1, 12.5f, U, U}}};
    for (const auto& c : cases) {
        VTDataPartScalarResult r;
        r.SetMapping(6);
        ASSERT_TRUE(r.CreateInterpolatedResult(a, b, c.t));
        std::vector<float> got(r.GetValueArray()->GetData(), r.GetValueArray()->GetData() + r.GetNumValues());
        EXPECT_EQ(got, c.want) << c.t;
        // The target takes a's mapping, not its own 6 or b's 2.
        EXPECT_EQ(r.GetMapping(), 3) << c.t;  // a's mapping
        EXPECT_EQ(r.GetNodeValues(), nullptr);
        EXPECT_EQ(r.GetRange().min, c.want[0]);  // the range is updated
        EXPECT_EQ(r.GetRange().max, c.want[1]);
    }

    // Node values follow a's; without them in a, the target drops its own.
    Part part(6, kQuadAndTriangle);
    SetValues(a, 2, {0, 8});
    SetValues(b, 2, {4, 0});
    ASSERT_TRUE(a.ComputeNodeAverage(*part));
    ASSERT_TRUE(b.ComputeNodeAverage(*part));
    VTDataPartScalarResult r;
    ASSERT_TRUE(r.CreateInterpolatedResult(a, b, 0.5f));
    // Node values interpolate too: a gives nodes 0, 4, 4, 0, 8 and b gives 4, 2, 2, 4, 0, so the
    // midpoints are 2, 3, 3, 2, 4; node 5 stays U.
    EXPECT_EQ(NodeValues(r), (std::vector<float>{2, 3, 3, 2, 4, U}));
    EXPECT_EQ(r.GetNodeRange().min, 2.0f);
    EXPECT_EQ(r.GetNodeRange().max, 4.0f);
    a.ClearNodeAverage();
    // When a has no node values the target drops the node values it made before.
    ASSERT_TRUE(r.CreateInterpolatedResult(a, b, 0.5f));
    EXPECT_EQ(r.GetNodeValues(), nullptr);

    // A second input shorter than the first (values from two files that do
    // not match): the missing values count as undefined.
    SetValues(b, 2, {4});
    ASSERT_TRUE(a.ComputeNodeAverage(*part));
    b.ClearNodeAverage();
    // b has one value and no node values, so value 1 and every node value come out undefined.
    ASSERT_TRUE(r.CreateInterpolatedResult(a, b, 0.5f));
    EXPECT_EQ(r.GetNumValues(), 2);
    EXPECT_EQ(r.GetMappedValue(0), 2.0f);
    EXPECT_EQ(r.GetMappedValue(1), U);
    EXPECT_EQ(NodeValues(r), std::vector<float>(6, U));

    // An empty first input empties the result.
    VTDataPartScalarResult empty;
    // An empty first input empties the result whatever the second holds.
    ASSERT_TRUE(r.CreateInterpolatedResult(empty, b, 0.5f));
    EXPECT_EQ(r.GetNumValues(), 0);
}

TEST_F(AveragingTest, VectorInterpolationKeepsTheTargetsMapping) {
    VTDataPartVectorResult a, b;
    ASSERT_TRUE(a.SetNumVectors(2, false));
    ASSERT_TRUE(b.SetNumVectors(2, false));
    a.SetVector(0, VTVector(0, 2, 4));
    a.SetVector(1, VTVector(1, 1, 1));
    b.SetVector(0, VTVector(4, 2, 0));
    b.SetVector(1, VTVector(1, U, 1));
    a.SetMapping(1);
    b.SetMapping(1);

    const struct {
        float t;
        VTVector first;
    } cases[] = {{0, VTVector(0, 2, 4)}, {1, VTVector(4, 2, 0)}, {0.5f, VTVector(2, 2, 2)}};
    for (const auto& c : cases) {
        VTDataPartVectorResult r;
        r.SetMapping(2);
        // Unlike scalars, vector interpolation keeps the target's own mapping 2.
        ASSERT_TRUE(r.CreateInterpolatedResult(a, b, c.t));
        ASSERT_EQ(r.GetNumVectors(), 2);
        EXPECT_EQ(r.GetVector(0), c.first) << c.t;
        // b's vector 1 has an undefined component, so the interpolated vector is undefined.
        EXPECT_TRUE(r.GetVector(1).IsUndefined()) << c.t;
        EXPECT_EQ(r.GetMapping(), 2) << c.t;
        EXPECT_EQ(r.GetNodeVectors(), nullptr);
        // The range maximum is the length of the only defined vector.
        EXPECT_FLOAT_EQ(r.GetRange().max, c.first.GetLength()) << c.t;
    }

    // A first input without vectors leaves the target without vectors; a
    // short second input gives undefined vectors beyond its end.
    VTDataPartVectorResult r, none;
    ASSERT_TRUE(r.CreateInterpolatedResult(a, b, 0.5f));
    // A first input without vectors leaves the target with no vector array.
    ASSERT_TRUE(r.CreateInterpolatedResult(none, b, 0.5f));
    EXPECT_EQ(r.GetVectorArray(), nullptr);
    ASSERT_TRUE(b.Realloc(1, false));
    ASSERT_TRUE(r.CreateInterpolatedResult(a, b, 0.5f));
    ASSERT_EQ(r.GetNumVectors(), 2);
    EXPECT_EQ(r.GetVector(0), VTVector(2, 2, 2));
    EXPECT_TRUE(r.GetVector(1).IsUndefined());

    // Allocation failure.
    vorntest::ConsoleCapture console;
    VTTestSetAllocFailures(1);
    // A failed allocation makes interpolation fail and prints an error naming the function and the
    // file VTODataResults.
    EXPECT_FALSE(r.CreateInterpolatedResult(a, b, 0.5f));
    VTTestSetAllocFailures(0);
    EXPECT_NE(console.Text().find("VTDataPartVectorResult::CreateInterpolatedResult()\n  File:       VTODataResults"),
              std::string::npos);
    VTDataPartScalarResult s, sa;
    SetValues(sa, 1, {1, 2});
    console.Clear();
    VTTestSetAllocFailures(1);
    EXPECT_FALSE(s.CreateInterpolatedResult(sa, sa, 0.5f));
    VTTestSetAllocFailures(0);
    EXPECT_NE(console.Text().find("VTDataPartScalarResult::CreateInterpolatedResult()\n  File:       VTODataResults"),
              std::string::npos);
}
