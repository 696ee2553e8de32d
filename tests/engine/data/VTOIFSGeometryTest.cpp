#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "DataTestSupport.h"
#include "VTODataFEMElements.h"
#include "VTODisplayNodes.h"
#include "VTOElementTypeTable.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPick.h"

namespace {

using datatest::Values;

typedef std::vector<int> Polygon;

// A face set built as the surface builders do: count, allocate once, add.
// elements: source element of each polygon (empty: none); faces likewise.
void Build(VTIFS& ifs, const std::vector<Polygon>& polygons, const std::vector<int>& elements = {},
           const std::vector<int>& faces = {}) {
    int connects = 0;
    for (const Polygon& p : polygons) connects += (int)p.size();
    ASSERT_TRUE(ifs.Allocate((int)polygons.size(), connects, !elements.empty(), 0, !faces.empty(), false, false));
    for (size_t i = 0; i < polygons.size(); ++i) {
        const int element = elements.empty() ? -1 : elements[i];
        if (faces.empty()) {
            ASSERT_TRUE(ifs.AddPolygon(polygons[i].data(), (VTubyte)polygons[i].size(), element));
        } else {
            std::vector<VTubyte> corners(polygons[i].size());
            for (size_t k = 0; k < corners.size(); ++k) corners[k] = (VTubyte)k;
            ASSERT_TRUE(ifs.AddPolygonFromElement(polygons[i].data(), corners.data(), (VTubyte)corners.size(),
                                                  element, (VTubyte)faces[i]));
        }
    }
    ifs.ComputePolygonSizeCode();
}

void Build(VTPartIFS& part, const std::vector<Polygon>& polygons, const std::vector<int>& elements = {},
           const std::vector<int>& faces = {}) {
    Build(*part.GetIFS(), polygons, elements, faces);
}

std::vector<int> Connects(const VTIFS& ifs) {
    return std::vector<int>(ifs.GetConnects().GetData(), ifs.GetConnects().GetData() + ifs.GetNumConnects());
}

// Display nodes over the given points (counted, released by the caller).
VTDisplayNodes* MakeDisplayNodes(const std::vector<VTVector>& points, bool withIDs = false) {
    VTNodes* nodes = new VTNodes(withIDs, false);
    for (size_t i = 0; i < points.size(); ++i) nodes->AddNode(points[i], withIDs ? 100 + (int)i : -1, -1);
    VTDisplayNodes* display = new VTDisplayNodes;
    VTRefCountClass::AddRef(display);
    display->SetNodes(nodes);
    return display;
}

struct DisplayNodesHolder {
    explicit DisplayNodesHolder(const std::vector<VTVector>& points, bool withIDs = false)
        : p(MakeDisplayNodes(points, withIDs)) {}
    ~DisplayNodesHolder() { VTRefCountClass::Release(p); }
    VTDisplayNodes* p;
};

// The edge type drawn for the undirected edge a-b: the OR over every corner
// whose edge it is (only one of them carries it).
int EdgeType(const VTPartIFS& part, int a, int b) {
    const VTIFS& ifs = *part.GetIFS();
    const VTubyte* types = part.GetEdgeTypes();
    int result = 0;
    for (int i = 0; i < ifs.GetNumPolygons(); ++i) {
        const int n = ifs.GetPolygonNumNodes(i);
        const int* nodes = ifs.GetPolygon(i);
        for (int k = 0; k < n; ++k) {
            const int p = nodes[k];
            const int q = nodes[(k + 1) % n];
            if ((p == a && q == b) || (p == b && q == a)) result |= types[ifs.GetPolygonStart(i) + k];
        }
    }
    return result;
}

// Two unit squares sharing the edge (1,0,0)-(1,1,0); the second one is folded
// down about that edge by the given angle (degrees).
std::vector<VTVector> FoldedSquares(float foldDegrees) {
    const float a = foldDegrees * 3.14159265f / 180.0f;
    const float x = 1.0f + std::cos(a);
    const float z = -std::sin(a);
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {x, 0, z}, {x, 1, z}};
}

}  // namespace

// ---------------------------------------------------------------------------
// Sizes and lookup

TEST(VTIFS, SizeCodeFollowsThePolygonSizes) {
    struct Case {
        std::vector<int> sizes;
        int code;
    };
    const Case cases[] = {{{}, 255}, {{3, 3, 4}, 255}, {{4, 4, 4}, 4}, {{6, 6}, 255}, {{2}, 2}, {{1, 1}, 1}};
    for (const Case& c : cases) {
        std::vector<Polygon> polygons;
        int node = 0;
        for (int size : c.sizes) {
            Polygon p;
            for (int k = 0; k < size; ++k) p.push_back(node++);
            polygons.push_back(p);
        }
        VTIFS ifs;
        Build(ifs, polygons);
        EXPECT_TRUE(ifs.ComputePolygonSizeCode());
        EXPECT_EQ(ifs.GetPolygonSizeCode(), c.code) << c.sizes.size() << " polygons";
    }
    // Without start array the code cannot be determined.
    VTIFS bare;
    const int quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(bare.Allocate(1, 4, false, 0, false, true, false));
    ASSERT_TRUE(bare.AddPolygon(quad, 4, -1));
    EXPECT_FALSE(bare.ComputePolygonSizeCode());
    EXPECT_EQ(bare.GetPolygonSizeCode(), 255);
}

TEST(VTIFS, PolygonFromConnectSkipsEmptyPolygons) {
    // Ready arrays as a reader hands them over: two empty polygons share
    // their start with the triangle that follows, then a line.
    VTPartIFS part;
    VTIntArray connects;
    for (int v : {7, 8, 9, 4, 5}) connects.Add(v);
    ASSERT_TRUE(part.SetConnects(connects));
    VTIntArray* starts = new VTIntArray;
    for (int s : {0, 0, 0, 3}) starts->Add(s);
    part.SetPolygonStartArray(starts);
    ASSERT_TRUE(part.ComputePolygonSizes());
    ASSERT_EQ(part.GetNumPolygons(), 4);
    EXPECT_EQ(part.GetPolygonSizes()[0], 0);
    EXPECT_EQ(part.GetPolygonSizes()[2], 3);
    const int expected[][2] = {{0, 2}, {2, 2}, {3, 3}, {4, 3}, {5, -1}, {-1, -1}};
    for (const auto& e : expected) EXPECT_EQ(part.GetPolygonFromConnect(e[0]), e[1]) << "connect " << e[0];

    // Uniform quads: plain division.
    VTIFS quads;
    Build(quads, {{0, 1, 2, 3}, {4, 5, 6, 7}});
    EXPECT_EQ(quads.GetPolygonFromConnect(5), 1);
    EXPECT_EQ(quads.GetPolygonFromConnect(8), -1);

    VTIFS empty;
    EXPECT_EQ(empty.GetPolygonFromConnect(0), -1);
}

TEST(VTIFS, ReaderStartsThatLeaveTheConnectsAreRefused) {
    VTPartIFS part;
    VTIntArray connects;
    for (int v : {0, 1, 2}) connects.Add(v);
    ASSERT_TRUE(part.SetConnects(connects));
    VTIntArray* starts = new VTIntArray;
    for (int s : {0, 2, 1}) starts->Add(s);  // falling start
    part.SetPolygonStartArray(starts);
    EXPECT_FALSE(part.ComputePolygonSizes());
    EXPECT_EQ(part.GetPolygonSizes(), nullptr);
    // Consumers refuse the set instead of reading outside the connects.
    EXPECT_FALSE(part.GetIFS()->CheckPolygons(-1));

    // New starts over fewer connects, their sizes never recomputed: the two
    // triangles overlap, so there are more edges than connects to mark.
    VTPartIFS stale;
    Build(stale, {{0, 1, 2}, {2, 1, 0}});
    ASSERT_TRUE(stale.SetConnects(connects));
    VTIntArray* overlapping = new VTIntArray;
    for (int s : {0, 0}) overlapping->Add(s);
    stale.SetPolygonStartArray(overlapping);
    EXPECT_FALSE(stale.ComputeEdgeTypes(VTNormals(), FLT_MAX, nullptr, 0));
    EXPECT_EQ(stale.GetEdgeTypes(), nullptr);
}

TEST(VTPartIFS, EdgeTypesLandOnThePolygonsOwnCorners) {
    // A reader's first start behind the first connects: the two entries in
    // front belong to no polygon and draw nothing; the quad's edges are its own.
    VTIntArray connects;
    for (int v : {7, 7, 0, 1, 2, 3}) connects.Add(v);
    for (bool withFlags : {false, true}) {
        VTPartIFS part;
        ASSERT_TRUE(part.SetConnects(connects));
        VTIntArray* starts = new VTIntArray;
        starts->Add(2);
        part.SetPolygonStartArray(starts);
        ASSERT_TRUE(part.ComputePolygonSizes());
        ASSERT_TRUE(part.ComputePolygonSizeCode());
        VTUbyteArray flags;
        flags.Add(0);
        ASSERT_TRUE(part.ComputeEdgeTypes(VTNormals(), FLT_MAX, withFlags ? &flags : nullptr, 1));
        EXPECT_EQ(std::vector<int>(part.GetEdgeTypes(), part.GetEdgeTypes() + 6), (std::vector<int>{0, 0, 3, 3, 3, 3}))
            << withFlags;
    }

    // Starts swapped after the sizes were made: the polygons no longer follow
    // each other through the connects, and the set is refused.
    VTPartIFS swapped;
    Build(swapped, {{0, 1, 2, 3}, {1, 4, 5, 2}});
    VTIntArray* reversed = new VTIntArray;
    for (int s : {4, 0}) reversed->Add(s);
    swapped.SetPolygonStartArray(reversed);
    EXPECT_FALSE(swapped.ComputeEdgeTypes(VTNormals(), FLT_MAX, nullptr, 0));
    EXPECT_EQ(swapped.GetEdgeTypes(), nullptr);
}

// ---------------------------------------------------------------------------
// Building: arrays sized beforehand are never written past

TEST(VTIFS, AddOperationsRefusePolygonsThatDoNotFitTheRoomMade) {
    const int nodes[6] = {0, 1, 2, 3, 4, 5};
    const VTubyte corners[6] = {0, 1, 2, 3, 4, 5};
    enum { PLAIN, FROM_ELEMENT, COMPACTED };
    for (int op : {PLAIN, FROM_ELEMENT, COMPACTED}) {
        auto add = [&](VTIFS& ifs, VTubyte n) {
            switch (op) {
                case PLAIN:
                    return ifs.AddPolygon(nodes, n, 0);
                case FROM_ELEMENT:
                    return ifs.AddPolygonFromElement(nodes, corners, n, 0, 1);
                default:
                    return ifs.AddPolygonCompacted(true, false, nodes, n, 0);
            }
        };
        VTIFS ifs;
        ASSERT_TRUE(ifs.Allocate(2, 8, true, 0, true, false, false));
        EXPECT_TRUE(add(ifs, 3)) << op;
        EXPECT_FALSE(add(ifs, 6)) << op;  // more corners than the connects room left
        EXPECT_EQ(ifs.GetNumPolygons(), 1);
        EXPECT_EQ(ifs.GetNumConnects(), 3);
        EXPECT_EQ(ifs.GetPolygonStartArray()->GetNumItems(), 1);
        EXPECT_TRUE(add(ifs, 3)) << op;
        EXPECT_FALSE(add(ifs, 2)) << op;  // connects room left, but no polygon room
        EXPECT_EQ(ifs.GetNumPolygons(), 2);
        EXPECT_EQ(ifs.GetNumConnects(), 6);
        EXPECT_EQ(ifs.GetPolygonStartArray()->GetNumItems(), 2);
        EXPECT_EQ(ifs.GetPolygonSizeArray()->GetNumItems(), 2);
        EXPECT_EQ(ifs.GetPolygonElementArray()->GetNumItems(), 2);
        EXPECT_EQ(ifs.GetPolygonElementFaceArray()->GetNumItems(), 2);
        EXPECT_LE(ifs.GetPolygonStartArray()->GetCapacity(), 2);  // nothing grew
        EXPECT_LE(ifs.GetConnects().GetCapacity(), 8);
    }
    // No room made at all.
    VTIFS bare;
    EXPECT_FALSE(bare.AddPolygon(nodes, 3, -1));
    EXPECT_EQ(bare.GetNumPolygons(), 0);
}

TEST(VTIFS, CompactedPolygonsDropRepeatsAndRefuseDegenerateOnes) {
    struct Case {
        Polygon nodes;
        bool compact;
        bool allowDegenerate;
        bool added;
        Polygon stored;
    };
    const Case cases[] = {
        {{1, 2, 2, 3, 1}, true, false, true, {1, 2, 3}},
        {{1, 2, 2}, false, false, true, {1, 2, 2}},
        {{5, 5, 5}, true, true, false, {}},
        {{5, 5, 5}, false, true, false, {}},
        {{1, 2, 1}, true, false, false, {}},   // a triangle that collapsed to a line
        {{1, 2, 1}, true, true, true, {1, 2}},
        {{1, 2}, true, false, true, {1, 2}},   // a line stays a line
    };
    for (const Case& c : cases) {
        VTIFS ifs;
        ASSERT_TRUE(ifs.Allocate(1, 8, true, 0, false, false, false));
        EXPECT_EQ(ifs.AddPolygonCompacted(c.compact, c.allowDegenerate, c.nodes.data(), (VTubyte)c.nodes.size(), 9),
                  c.added);
        EXPECT_EQ(Connects(ifs), c.stored);
        EXPECT_EQ(ifs.GetNumPolygons(), c.added ? 1 : 0);
        if (c.added) {
            EXPECT_EQ(ifs.GetPolygonNumNodes(0), (int)c.stored.size());
            EXPECT_EQ(ifs.GetPolygonElement(0), 9);
        }
    }
}

TEST(VTIFS, AppendCopyAndClear) {
    VTIFS a;
    Build(a, {{0, 1, 2}}, {4}, {1});
    VTIFS b;
    Build(b, {{0, 1, 2, 3}, {3, 2}}, {5, -1});
    // A polygon without source element still gets its entry.
    EXPECT_EQ(Values(b.GetPolygonElementArray()), (std::vector<int>{5, -1}));
    ASSERT_TRUE(a.Append(b, 10));
    EXPECT_EQ(a.GetNumPolygons(), 3);
    EXPECT_EQ(Connects(a), (std::vector<int>{0, 1, 2, 10, 11, 12, 13, 13, 12}));
    EXPECT_EQ(Values(a.GetPolygonStartArray()), (std::vector<int>{0, 3, 7}));
    EXPECT_EQ(Values(a.GetPolygonElementArray()), (std::vector<int>{4, 5, -1}));
    EXPECT_EQ(a.GetPolygonElementFace(0), 1);
    EXPECT_EQ(a.GetPolygonElementFace(2), 255);  // the appended set has no faces
    EXPECT_EQ(a.GetPolygonSizeCode(), 255);

    VTIFS copy;
    ASSERT_TRUE(copy.Copy(a));
    EXPECT_EQ(Connects(copy), Connects(a));
    EXPECT_EQ(Values(copy.GetPolygonElementArray()), (std::vector<int>{4, 5, -1}));
    EXPECT_EQ(copy.GetPolygonNumNodes(1), 4);
    {
        datatest::ConsoleCapture console;
        VTIFS target;
        Build(target, {{0, 1, 2}});
        datatest::AllocFailures failures(1, 2);
        EXPECT_FALSE(target.Copy(a));
        EXPECT_EQ(target.GetNumPolygons(), 0);  // cleared, not half copied
        EXPECT_EQ(target.GetNumConnects(), 0);
        EXPECT_TRUE(VTCheckOutOfMemory(true));
        EXPECT_NE(console.Text().find("VTIFS::Copy()"), std::string::npos);
    }
    copy.Clear();
    EXPECT_EQ(copy.GetNumPolygons(), 0);
    EXPECT_EQ(copy.GetPolygonStartArray(), nullptr);
}

TEST(VTIFS, AllocateReportsFailures) {
    datatest::ConsoleCapture console;
    for (int skip = 0; skip < 4; ++skip) {
        datatest::AllocFailures failures(1, skip);
        VTIFS ifs;
        EXPECT_FALSE(ifs.Allocate(10, 30, true, 5, true, false, false)) << skip;
        EXPECT_TRUE(VTCheckOutOfMemory(true));
    }
    EXPECT_NE(console.Text().find("VTIFS::Allocate()"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Type ranges

TEST(VTIFS, TypeRangesOfGroupedAndUngroupedPolygons) {
    VTIFS sorted;
    Build(sorted, {{0, 1, 2}, {1, 2, 3}, {0, 1, 2, 3}, {1, 2, 3, 4}, {2, 3, 4, 5}});
    ASSERT_TRUE(sorted.ComputePolygonTypeRanges(false));
    EXPECT_EQ(Values(sorted.GetTypeRangeStarts()), (std::vector<int>{-1, -1, 0, 2, -1}));
    EXPECT_EQ(Values(sorted.GetTypeRangeCounts()), (std::vector<int>{0, 0, 2, 3, 0}));

    VTIFS mixed;
    Build(mixed, {{0, 1, 2, 3}, {4, 5, 6}, {6, 7, 8, 9}, {1, 2}}, {10, 11, 12, 13});
    EXPECT_FALSE(mixed.ComputePolygonTypeRanges(false));
    EXPECT_EQ(mixed.GetTypeRangeStarts()->GetNumItems(), 0);
    EXPECT_EQ(mixed.GetTypeRangeCounts()->GetNumItems(), 0);
    EXPECT_EQ(Connects(mixed), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 1, 2}));

    ASSERT_TRUE(mixed.ComputePolygonTypeRanges(true));
    EXPECT_EQ(Connects(mixed), (std::vector<int>{1, 2, 4, 5, 6, 0, 1, 2, 3, 6, 7, 8, 9}));
    EXPECT_EQ(Values(mixed.GetPolygonElementArray()), (std::vector<int>{13, 11, 10, 12}));
    EXPECT_EQ(Values(mixed.GetPolygonStartArray()), (std::vector<int>{0, 2, 5, 9}));
    EXPECT_EQ(mixed.GetPolygonNumNodes(0), 2);
    EXPECT_EQ(mixed.GetPolygonNumNodes(3), 4);
    EXPECT_EQ(Values(mixed.GetTypeRangeStarts()), (std::vector<int>{-1, 0, 1, 2, -1}));
    EXPECT_EQ(Values(mixed.GetTypeRangeCounts()), (std::vector<int>{0, 1, 1, 2, 0}));

    // A uniform set needs no ranges.
    VTIFS quads;
    Build(quads, {{0, 1, 2, 3}});
    EXPECT_TRUE(quads.ComputePolygonTypeRanges(true));
    EXPECT_EQ(quads.GetTypeRangeStarts()->GetNumItems(), 0);

    VTIntArray shortOrder(0);
    EXPECT_FALSE(mixed.ReorderPolygons(shortOrder));
}

// ---------------------------------------------------------------------------
// Normals

TEST(VTIFS, NodeOnACreaseSharperThanTheFeatureAngleIsMarkedSharp) {
    struct Case {
        float fold;          // degrees between the two squares' normals
        float featureAngle;  // radians; FLT_MAX = undefined
        bool sharp;
    };
    const Case cases[] = {
        {90.0f, FLT_MAX, true},    // undefined means 60 degrees
        {45.0f, FLT_MAX, false},
        {70.0f, FLT_MAX, true},
        {90.0f, 1.7453293f, false},  // 100 degrees
        {30.0f, 0.3490659f, true},   // 20 degrees
    };
    for (const Case& c : cases) {
        DisplayNodesHolder display(FoldedSquares(c.fold));
        VTIFS ifs;
        Build(ifs, {{0, 1, 2, 3}, {1, 4, 5, 2}});
        ASSERT_TRUE(ifs.ComputeNormals(display.p, false, nullptr, c.featureAngle));
        const VTNormals* nodeNormals = display.p->GetVertexNormals();
        ASSERT_EQ(nodeNormals->GetNumNormals(), 6);
        ASSERT_EQ(display.p->GetPolygonNormals()->GetNumNormals(), 2);
        EXPECT_EQ(nodeNormals->IsUndefined(1), c.sharp) << c.fold;
        EXPECT_EQ(nodeNormals->IsUndefined(2), c.sharp) << c.fold;
        EXPECT_FALSE(nodeNormals->IsUndefined(0));
        EXPECT_FALSE(nodeNormals->IsUndefined(4));
        VTVector n0;
        nodeNormals->Get(0, &n0);
        EXPECT_NEAR(n0.z, 1.0f, 0.01f);
        if (!c.sharp) {
            // The smooth node averages both squares.
            VTVector n1;
            nodeNormals->Get(1, &n1);
            const float half = c.fold * 3.14159265f / 360.0f;
            EXPECT_NEAR(n1.z, std::cos(half), 0.02f);
        }
    }
}

namespace {
// An element set whose face information is already there (as after the
// neighbour computation).
struct ElementsWithFaces : VTDataFEMElements {
    void SetFaceStarts(std::initializer_list<int> starts) {
        VTIntArray* array = new VTIntArray;
        for (int s : starts) array->Add(s);
        m_pFaceStarts = array;
    }
};
}  // namespace

TEST(VTIFS, PolygonsOfOneSplitElementFaceShareOneNormal) {
    // A warped quad element cut into two triangles (same element, same face).
    DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0.3f}, {0, 1, 0}});
    ElementsWithFaces elements;
    ASSERT_TRUE(elements.Allocate(1, 4, false, false, false, 0, false));
    elements.SetElementType(VT_ELEMENT_QUAD);
    ASSERT_TRUE(elements.SetElementNodeStart(0, 0));
    const int quad[4] = {0, 1, 2, 3};
    ASSERT_TRUE(elements.SetElementNodes(0, quad));
    ASSERT_TRUE(elements.SetNumElements(1));
    elements.SetFaceStarts({0});

    VTIFS ifs;
    Build(ifs, {{0, 1, 2}, {0, 2, 3}}, {0, 0}, {0, 0});
    auto polygonNormal = [&](int i) {
        VTVector n;
        display.p->GetPolygonNormals()->Get(i, &n);
        return n;
    };
    ASSERT_TRUE(ifs.ComputeNormals(display.p, false, &elements, FLT_MAX));
    EXPECT_FALSE(polygonNormal(0).IsEqual(polygonNormal(1)));
    ASSERT_TRUE(ifs.ComputeNormals(display.p, true, &elements, FLT_MAX));
    const VTVector n0 = polygonNormal(0);
    EXPECT_EQ(n0, polygonNormal(1));
    EXPECT_GT(n0.z, 0.9f);
}

TEST(VTIFS, NormalsWithoutNodesOrWithBadIndices) {
    VTIFS ifs;
    Build(ifs, {{0, 1, 2}});
    VTDisplayNodes* noNodes = new VTDisplayNodes;
    VTRefCountClass::AddRef(noNodes);
    EXPECT_FALSE(ifs.ComputeNormals(noNodes, false, nullptr, FLT_MAX));
    EXPECT_EQ(noNodes->GetVertexNormals(), nullptr);
    VTRefCountClass::Release(noNodes);

    // Node index 2 lies outside a set of two nodes: refused, nothing read.
    DisplayNodesHolder two({{0, 0, 0}, {1, 0, 0}});
    EXPECT_FALSE(ifs.ComputeNormals(two.p, false, nullptr, FLT_MAX));
    EXPECT_EQ(two.p->GetVertexNormals(), nullptr);
}

// ---------------------------------------------------------------------------
// Node clean-up and bounding box

TEST(VTIFS, RemoveUnusedNodes) {
    // No polygons: the output is emptied.
    VTIFS empty;
    VTNodes in;
    VTNodes out;
    out.AddNode(VTVector(1, 2, 3));
    EXPECT_TRUE(empty.RemoveUnusedNodes(in, out));
    EXPECT_EQ(out.GetNumNodes(), 0);

    // In place: IDs kept, nodes in ascending order of their old index.
    VTNodes* nodes = new VTNodes(true, false);
    VTRefCountClass::AddRef(nodes);
    for (int i = 0; i < 5; ++i) nodes->AddNode(VTVector((float)i, 0, 0), 10 + i);
    VTIFS ifs;
    Build(ifs, {{3, 1}, {4, 3, 1}});
    ASSERT_TRUE(ifs.RemoveUnusedNodes(*nodes, *nodes));
    ASSERT_EQ(nodes->GetNumNodes(), 3);
    EXPECT_EQ(Values(nodes->GetNodeIDs()), (std::vector<int>{11, 13, 14}));
    EXPECT_EQ((*nodes->GetCoordinates())[2].x, 4.0f);
    EXPECT_EQ(Connects(ifs), (std::vector<int>{1, 0, 2, 1, 0}));
    VTBoundingBox box;
    EXPECT_TRUE(ifs.ComputeBoundingBox(*nodes, box));
    EXPECT_EQ(box.min.x, 1.0f);
    EXPECT_EQ(box.max.x, 4.0f);
    EXPECT_EQ(box.dirty, 0);

    // An index beyond the node set is refused and nothing changes.
    VTIFS bad;
    Build(bad, {{0, 7}});
    EXPECT_FALSE(bad.RemoveUnusedNodes(*nodes, *nodes));
    EXPECT_EQ(nodes->GetNumNodes(), 3);
    EXPECT_EQ(Connects(bad), (std::vector<int>{0, 7}));
    VTRefCountClass::Release(nodes);
}

// ---------------------------------------------------------------------------
// Node and edge types

TEST(VTPartIFS, SplitElementFaceHidesItsDiagonal) {
    // Element 0 (a quad face split into two triangles) beside element 1 (a
    // quad in the same plane).
    DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}});
    for (bool withNeighbour : {false, true}) {
        VTPartIFS part;
        if (withNeighbour)
            Build(part, {{0, 1, 2}, {0, 2, 3}, {1, 4, 5, 2}}, {0, 0, 1}, {0, 0, 0});
        else
            Build(part, {{0, 1, 2}, {0, 2, 3}}, {0, 0}, {0, 0});
        ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
        ASSERT_TRUE(part.ComputeEdgeTypes(*display.p->GetPolygonNormals(), FLT_MAX, nullptr, 0));
        EXPECT_EQ(EdgeType(part, 0, 2), 0);  // the diagonal
        EXPECT_EQ(part.GetEdgeTypes()[2] + part.GetEdgeTypes()[3], 0);
        EXPECT_EQ(EdgeType(part, 0, 1), 3);
        EXPECT_EQ(EdgeType(part, 2, 3), 3);
        EXPECT_EQ(EdgeType(part, 1, 2), withNeighbour ? 1 : 3) << withNeighbour;
        // The shared edge is carried by one corner only.
        if (withNeighbour) {
            EXPECT_EQ(part.GetEdgeTypes()[1] + part.GetEdgeTypes()[9], 1);
        }
    }
}

// Two triangles of two elements with nodes of their own: the node keys make
// the edge whose ends share keys one edge, carried by one of its two corners
// as a mesh edge; keys that leave a corner's node out are not used.
TEST(VTPartIFS, NodeKeysPairTheEdgesOfSeparateNodes) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        bool paired;
    };
    const Case cases[] = {
        {"no keys", {}, false},
        {"keys", {10, 11, 12, 12, 11, 15}, true},
        {"too few keys", {10, 11, 12, 12, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTPartIFS part;
        Build(part, {{0, 1, 2}, {3, 4, 5}}, {0, 1});
        VTIntArray keys;
        if (!c.keys.empty()) {
            ASSERT_TRUE(keys.SetValues(c.keys.data(), int(c.keys.size())));
        }
        ASSERT_TRUE(part.ComputeEdgeTypes(VTNormals(), FLT_MAX, nullptr, 0, c.keys.empty() ? nullptr : &keys));
        const VTubyte* types = part.GetEdgeTypes();
        for (int k : {0, 2, 4, 5}) EXPECT_EQ(types[k], 3) << k;
        // The shared edge: corner 1 of the first triangle, corner 0 of the
        // second; paired, one of them carries it as a mesh edge.
        if (c.paired) {
            EXPECT_EQ(std::min(types[1], types[3]), 0);
            EXPECT_EQ(std::max(types[1], types[3]), 1);
        } else {
            EXPECT_EQ(types[1], 3);
            EXPECT_EQ(types[3], 3);
        }
    }
}

TEST(VTPartIFS, SharedEdgeIsAFeatureAboveTheFeatureAngle) {
    struct Case {
        float fold;
        float featureAngle;
        int shared;
    };
    const Case cases[] = {
        {90.0f, 0.5235988f, 3},  // 30 degrees
        {90.0f, 1.7453293f, 1},  // 100 degrees
        {90.0f, FLT_MAX, 3},     // undefined: 60 degrees
        {30.0f, FLT_MAX, 1},
        {0.0f, 0.2f, 1},
    };
    for (const Case& c : cases) {
        DisplayNodesHolder display(FoldedSquares(c.fold));
        for (bool quadsOnly : {false, true}) {
            VTPartIFS part;
            Build(part, {{0, 1, 2, 3}, {1, 4, 5, 2}});
            ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
            const VTNormals& normals = *display.p->GetPolygonNormals();
            if (quadsOnly)
                ASSERT_TRUE(part.ComputeEdgeTypesQuadElementsOnly(normals, c.featureAngle));
            else
                ASSERT_TRUE(part.ComputeEdgeTypes(normals, c.featureAngle, nullptr, 0));
            EXPECT_EQ(EdgeType(part, 1, 2), c.shared) << c.fold << " quads only " << quadsOnly;
            EXPECT_EQ(EdgeType(part, 0, 1), 3);
            EXPECT_EQ(EdgeType(part, 4, 5), 3);
        }
    }
}

TEST(VTPartIFS, EdgeOfThreeElementsIsAFeatureOnlyWhenNoNeighboursAgree) {
    // Three triangles of three elements hinged on the edge 0-1 (the x axis),
    // their third corners at the given angles about it.
    struct Case {
        float degrees[3];
        int shared;
    };
    const Case cases[] = {
        {{0.0f, 120.0f, 240.0f}, 3},  // every pair 120 degrees apart
        {{0.0f, 10.0f, 20.0f}, 1},    // nearly one surface
    };
    for (const Case& c : cases) {
        std::vector<VTVector> points = {{0, 0, 0}, {1, 0, 0}};
        for (float d : c.degrees) {
            const float a = d * 3.14159265f / 180.0f;
            points.push_back(VTVector(0.5f, std::cos(a), std::sin(a)));
        }
        DisplayNodesHolder display(points);
        VTPartIFS part;
        Build(part, {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}}, {0, 1, 2}, {0, 0, 0});
        ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
        ASSERT_TRUE(part.ComputeEdgeTypes(*display.p->GetPolygonNormals(), FLT_MAX, nullptr, 0));
        EXPECT_EQ(EdgeType(part, 0, 1), c.shared) << c.degrees[1];
        const VTubyte* types = part.GetEdgeTypes();
        EXPECT_EQ((types[0] != 0) + (types[3] != 0) + (types[6] != 0), 1);  // drawn once
        for (int v : {2, 3, 4}) {
            EXPECT_EQ(EdgeType(part, 1, v), 3);
            EXPECT_EQ(EdgeType(part, v, 0), 3);
        }
    }
}

TEST(VTPartIFS, EdgeTypesOfLinesPointsRepeatsAndSkippedPolygons) {
    DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    {
        // A line: first corner 3, second 0. A polygon listing one edge again
        // and again draws it once, as a mesh edge.
        VTPartIFS part;
        Build(part, {{0, 1}, {1, 2, 1, 2}});
        ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
        ASSERT_TRUE(part.ComputeEdgeTypes(*display.p->GetPolygonNormals(), FLT_MAX, nullptr, 0));
        const VTubyte* types = part.GetEdgeTypes();
        EXPECT_EQ(types[0], 3);
        EXPECT_EQ(types[1], 0);
        EXPECT_EQ(types[2] + types[3] + types[4] + types[5], 1);  // four items of one edge, drawn once
    }
    {
        // Points only: no edge types, and that is no failure.
        VTPartIFS part;
        Build(part, {{0}, {1}});
        ASSERT_TRUE(part.ComputeEdgeTypes(VTNormals(), FLT_MAX, nullptr, 0));
        EXPECT_EQ(part.GetEdgeTypes(), nullptr);
    }
    {
        // No polygons: true, absent.
        VTPartIFS part;
        EXPECT_TRUE(part.ComputeEdgeTypes(VTNormals(), FLT_MAX, nullptr, 0));
        EXPECT_EQ(part.GetEdgeTypes(), nullptr);
    }
    {
        // The skipped first triangle takes no part: the other one's edges are
        // all outline, and the skipped corners are 0.
        VTPartIFS part;
        Build(part, {{0, 1, 2}, {0, 2, 3}}, {0, 1});
        ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
        VTUbyteArray flags;
        flags.Add(4);
        flags.Add(1);
        ASSERT_TRUE(part.ComputeEdgeTypes(*display.p->GetPolygonNormals(), FLT_MAX, &flags, 4));
        const std::vector<int> types(part.GetEdgeTypes(), part.GetEdgeTypes() + 6);
        EXPECT_EQ(types, (std::vector<int>{0, 0, 0, 3, 3, 3}));
        // Every polygon skipped: nothing to classify.
        flags[1] = 4;
        EXPECT_FALSE(part.ComputeEdgeTypes(*display.p->GetPolygonNormals(), FLT_MAX, &flags, 4));
    }
}

TEST(VTPartIFS, UpdateEdgeTypesWorksOnlyWhileChanged) {
    DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}});
    VTPartIFS part;
    Build(part, {{0, 1, 2, 3}});
    part.GetIFS()->SetPolygonSize(0);
    ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
    EXPECT_TRUE(part.IsChanged());
    EXPECT_TRUE(part.UpdateEdgeTypes(display.p, FLT_MAX, nullptr, 0));
    EXPECT_FALSE(part.IsChanged());
    EXPECT_EQ(part.GetPolygonSize(), 4);
    ASSERT_NE(part.GetEdgeTypes(), nullptr);
    ASSERT_EQ(part.GetNumNodeTypes(), 5);
    EXPECT_EQ(std::vector<int>(part.GetNodeTypes(), part.GetNodeTypes() + 5), (std::vector<int>{1, 1, 1, 1, 0}));
    // Display nodes without nodes: refused, the old node types stay.
    VTDisplayNodes* bare = new VTDisplayNodes;
    VTRefCountClass::AddRef(bare);
    EXPECT_FALSE(part.ComputeNodeTypes(bare));
    EXPECT_EQ(part.GetNumNodeTypes(), 5);
    VTRefCountClass::Release(bare);

    // Not changed: nothing is recomputed.
    part.Allocate(1, 4, false, 0, false, false, false);
    EXPECT_EQ(part.GetEdgeTypes(), nullptr);
    EXPECT_TRUE(part.UpdateEdgeTypes(display.p, FLT_MAX, nullptr, 0));
    EXPECT_EQ(part.GetEdgeTypes(), nullptr);

    VTPartIFS other;
    ASSERT_TRUE(part.Copy(other, true));
    EXPECT_TRUE(part.IsChanged());
    EXPECT_EQ(part.GetIFS(), other.GetIFS());
    EXPECT_EQ(VTRefCountClass::GetRefCount(other.GetIFS()), 2);
}

TEST(VTPartIFS, EdgeTypeAllocationFailureIsReported) {
    DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    VTPartIFS part;
    Build(part, {{0, 1, 2}, {0, 2, 3}});
    ASSERT_TRUE(part.ComputeNormals(display.p, false, nullptr, FLT_MAX));
    datatest::ConsoleCapture console;
    bool failedOnce = false;
    for (int skip = 0; skip < 6; ++skip) {
        datatest::AllocFailures failures(1, skip);
        if (!part.ComputeEdgeTypes(*display.p->GetPolygonNormals(), FLT_MAX, nullptr, 0)) {
            failedOnce = true;
            EXPECT_EQ(part.GetEdgeTypes(), nullptr);
            EXPECT_TRUE(VTCheckOutOfMemory(true));
        }
    }
    EXPECT_TRUE(failedOnce);
    EXPECT_NE(console.Text().find("ALLOC ERROR"), std::string::npos);
}

TEST(VTPartIFS, AllocationFailuresNameTheOperation) {
    struct Case {
        const char* location;
        std::function<bool(VTPartIFS&, VTDisplayNodes*)> run;
    };
    const Case cases[] = {
        {"VTIFS::RemoveUnusedNodes()",
         [](VTPartIFS& part, VTDisplayNodes* d) { return part.RemoveUnusedNodes(*d->GetNodes(), *d->GetNodes()); }},
        {"VTPartIFS::ComputeNodeTypes()", [](VTPartIFS& part, VTDisplayNodes* d) { return part.ComputeNodeTypes(d); }},
        {"VTIFS::ReallocGrow()", [](VTPartIFS& part, VTDisplayNodes*) { return part.GetIFS()->ReallocGrow(100); }},
        {"VTPartIFS::ComputeEdgeTypesQuadElementsOnly()",
         [](VTPartIFS& part, VTDisplayNodes*) { return part.ComputeEdgeTypesQuadElementsOnly(VTNormals(), FLT_MAX); }},
    };
    for (const Case& c : cases) {
        datatest::ConsoleCapture console;
        bool failed = false;
        for (int skip = 0; skip < 8; ++skip) {
            DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 2, 2}});
            VTPartIFS part;
            Build(part, {{0, 1, 2, 3}});
            datatest::AllocFailures failures(1, skip);
            if (!c.run(part, display.p)) {
                failed = true;
                EXPECT_TRUE(VTCheckOutOfMemory(true)) << c.location;
            }
        }
        EXPECT_TRUE(failed) << c.location;
        EXPECT_NE(console.Text().find(c.location), std::string::npos) << c.location;
    }
}

// ---------------------------------------------------------------------------
// Picking

TEST(VTIFS, PickThroughAQuad) {
    DisplayNodesHolder display({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -1}, {1, 0, -1}, {1, 1, -1}},
                               true);
    VTPartIFS part;
    // A triangle first, then the quad above it (element 7), then a triangle below.
    Build(part, {{0, 1, 2}, {0, 1, 2, 3}, {4, 5, 6}}, {3, 7, 8});
    VTPickSpec wanted;
    wanted.origin = VTVector(0.9f, 0.2f, 5.0f);
    wanted.direction = VTVector(0.0f, 0.0f, -1.0f);
    VTPickResult result;
    const VTubyte flags[3] = {1, 0, 0};
    wanted.mask = 1;  // the first triangle is masked away
    ASSERT_TRUE(part.Pick(wanted, display.p, flags, result));
    ASSERT_EQ(result.GetNumItems(), 1);
    const VTPickItem* item = result.GetFirstItem();
    EXPECT_EQ(item->GetPolygon(), 1);
    EXPECT_EQ(item->GetPolygonEdge(), 3 + 1);  // edge (1,0,0)-(1,1,0) of the quad starting at connect 3
    EXPECT_EQ(item->GetElementIndex(), 7);
    EXPECT_EQ(item->GetElementID(), -1);
    EXPECT_EQ(item->GetNodeIndex(), 1);
    EXPECT_EQ(item->GetNodeID(), 101);
    EXPECT_FLOAT_EQ(item->GetDistance(), 5.0f);
    EXPECT_TRUE(item->GetCoordinate().IsEqual(VTVector(0.9f, 0.2f, 0.0f)));

    // Without the mask the triangle lies at the same distance: both kept.
    ASSERT_TRUE(part.Pick(wanted, display.p, nullptr, result));
    ASSERT_EQ(result.GetNumItems(), 2);
    EXPECT_EQ(result.GetItem(0)->GetPolygon(), 0);
    EXPECT_EQ(result.GetItem(1)->GetPolygon(), 1);

    // A distance window that ends before the quad finds nothing.
    wanted.fMaxDistance = 4.0f;
    EXPECT_FALSE(part.Pick(wanted, display.p, flags, result));
    EXPECT_EQ(result.GetNumItems(), 0);
    // One that starts behind it finds the lower triangle.
    wanted.fMaxDistance = FLT_MAX;
    wanted.fMinDistance = 5.5f;
    ASSERT_TRUE(part.Pick(wanted, display.p, flags, result));
    EXPECT_EQ(result.GetFirstItem()->GetPolygon(), 2);
    EXPECT_FLOAT_EQ(result.GetFirstItem()->GetDistance(), 6.0f);
}

TEST(VTIFS, PickPointsAndLines) {
    DisplayNodesHolder display({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    VTIFS ifs;
    Build(ifs, {{2}, {0, 1}});
    VTPickSpec wanted;
    wanted.fPointRadius = 0.1f;
    wanted.fLineTolerance = 0.1f;
    wanted.direction = VTVector(0, 0, -1);
    VTPickResult result;
    wanted.origin = VTVector(2.05f, 2.0f, 3.0f);
    ASSERT_TRUE(ifs.Pick(wanted, display.p, nullptr, result));
    EXPECT_EQ(result.GetFirstItem()->GetPolygon(), 0);
    EXPECT_EQ(result.GetFirstItem()->GetNodeIndex(), 2);
    wanted.origin = VTVector(1.0f, 0.05f, 3.0f);
    ASSERT_TRUE(ifs.Pick(wanted, display.p, nullptr, result));
    EXPECT_EQ(result.GetFirstItem()->GetPolygon(), 1);
    wanted.origin = VTVector(1.0f, 1.0f, 3.0f);
    EXPECT_FALSE(ifs.Pick(wanted, display.p, nullptr, result));
}

TEST(VTPickResult, AddIfNearestKeepsTiesAndDropsFartherHits) {
    struct Step {
        float distance;
        int expectedCount;
        int expectedFirst;  // polygon of the first item afterwards
    };
    const Step steps[] = {{5.0f, 1, 0}, {5.0f, 2, 0}, {7.0f, 2, 0}, {3.0f, 1, 3}, {3.0f, 2, 3}, {9.0f, 2, 3}};
    VTPickResult result;
    int polygon = 0;
    for (const Step& s : steps) {
        VTPickItem item;
        item.SetPolygon(polygon++);
        item.SetDistance(s.distance);
        EXPECT_TRUE(result.AddIfNearest(item));
        EXPECT_EQ(result.GetNumItems(), s.expectedCount) << s.distance;
        EXPECT_EQ(result.GetFirstItem()->GetPolygon(), s.expectedFirst);
    }
    EXPECT_EQ(result.GetItem(1)->GetPolygon(), 4);
    EXPECT_EQ(result.GetItem(2), nullptr);
    result.Clear();
    EXPECT_EQ(result.GetFirstItem(), nullptr);
}

// ---------------------------------------------------------------------------
// Element surfaces and drawable parts

TEST(VTPartIFS, ElementSurfacePolygons) {
    struct Case {
        int type;
        int face;  // 255: all
        bool firstOrder;
        std::vector<Polygon> polygons;  // local node numbers
        std::vector<int> faces;
    };
    const Case cases[] = {
        {VT_ELEMENT_BEAM_3, 255, true, {{0, 2}}, {255}},
        {VT_ELEMENT_BEAM_3, 255, false, {{0, 1}, {1, 2}}, {255, 255}},
        {VT_ELEMENT_HEXAHEDRON_20, 2, true, {{0, 1, 5, 4}}, {2}},
        {VT_ELEMENT_QUAD_8, 255, true, {{0, 4, 7}}, {0}},
        {VT_ELEMENT_TETRAHEDRON, 3, false, {{0, 3, 2}}, {3}},
        {VT_ELEMENT_UNKNOWN, 255, false, {}, {}},
    };
    // Element nodes 100 + local number, so the mapping shows.
    int elementNodes[20];
    for (int k = 0; k < 20; ++k) elementNodes[k] = 100 + k;
    for (const Case& c : cases) {
        VTPartIFS part;
        ASSERT_TRUE(part.Allocate(8, 32, true, 0, true, false, false));
        EXPECT_TRUE(VTAddElementSurfacePolygons(c.type, elementNodes, &part, 6, (VTubyte)c.face, c.firstOrder));
        ASSERT_EQ(part.GetNumPolygons(), (int)c.polygons.size()) << c.type;
        for (int i = 0; i < part.GetNumPolygons(); ++i) {
            Polygon got(part.GetPolygon(i), part.GetPolygon(i) + part.GetPolygonNumNodes(i));
            Polygon want;
            for (int local : c.polygons[i]) want.push_back(100 + local);
            EXPECT_EQ(got, want) << c.type;
            EXPECT_EQ(part.GetPolygonElement(i), 6);
            EXPECT_EQ(part.GetPolygonElementFace(i), c.faces[i]);
        }
    }
    // A face set without room refuses, and so does the element.
    VTPartIFS small;
    ASSERT_TRUE(small.Allocate(1, 2, true, 0, true, false, false));
    EXPECT_FALSE(VTAddElementSurfacePolygons(VT_ELEMENT_BEAM_3, elementNodes, &small, 0, 255, false));
    EXPECT_EQ(small.GetNumPolygons(), 1);
}

TEST(VTPart, HoldsItsFaceSetByCount) {
    VTPartIFS* faceSet = new VTPartIFS;
    VTRefCountClass::AddRef(faceSet);
    Build(*faceSet, {{0, 1, 2}, {2, 3, 0}});
    {
        VTPart part(2);
        part.SetPartIFS(faceSet);
        EXPECT_EQ(part.GetPartIFS(), faceSet);
        EXPECT_EQ(part.GetNumPolygons(), 2);
        EXPECT_EQ(VTRefCountClass::GetRefCount(faceSet), 2);
    }
    EXPECT_EQ(VTRefCountClass::GetRefCount(faceSet), 1);
    VTPartIFS* next = new VTPartIFS;
    EXPECT_EQ(next->GetSerial(), faceSet->GetSerial() + 1);
    delete next;
    VTRefCountClass::Release(faceSet);
}
