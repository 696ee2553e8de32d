/*
 * Checks the static element type table two ways: against an expected table typed in independently,
 * and against its own internal consistency. The consistency checks cover row layouts, how polygons
 * tile faces, corner faces, closed volumes and edge lists. It also checks the lookup and counting
 * functions built on the table. Small helpers widen the raw byte rows into int vectors. Faces and
 * polygons are turned into multisets of directed edges, so the orientation and coverage tests
 * reduce to comparing edge sets. Each test walks every type index from 0 to VT_NUM_ELEMENT_TYPES.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "DataTestSupport.h"
#include "VTOArray.h"
#include "VTOElementTypeTable.h"
#include "VTOString.h"

namespace {

// One expected row per type, in type order, so kExpected[t] pairs with VTElementTypeTable[t];
// volume is an int compared directly with bVolume.
struct ExpectedRow {
    const char* name;
    const char* keyword;
    int nodes, corner, polygons, surfaceNodes, faces, edges, volume;
};

// The published columns of the table, typed in independently of the source.
const ExpectedRow kExpected[VT_NUM_ELEMENT_TYPES] = {
    {"Beam", "%BEAMS", 2, 2, 1, 2, 0, 1, 0},
    {"Beam_3", "%BEAMS_3", 3, 2, 2, 4, 0, 1, 0},
    {"Triangle", "%TRIANGLES", 3, 3, 1, 3, 1, 3, 0},
    {"Triangle_6", "%TRIANGLES_6", 6, 3, 4, 12, 1, 3, 0},
    {"Quad", "%QUADS", 4, 4, 1, 4, 1, 4, 0},
    {"Quad_8", "%QUADS_8", 8, 4, 6, 18, 1, 4, 0},
    {"Quad_9", "%QUADS_9", 9, 4, 8, 24, 1, 4, 0},
    {"Tetrahedron", "%TETRAHEDRONS", 4, 4, 4, 12, 4, 6, 1},
    {"Tetrahedron_10", "%TETRAHEDRONS_10", 10, 4, 16, 24, 4, 6, 1},
    {"Hexahedron", "%HEXAHEDRONS", 8, 8, 6, 24, 6, 12, 1},
    {"Hexahedron_16", "%HEXAHEDRONS_16", 16, 8, 20, 40, 6, 12, 1},
    {"Hexahedron_20", "%HEXAHEDRONS_20", 20, 8, 36, 48, 6, 12, 1},
    {"Pentahedron", "%PENTAHEDRONS", 6, 6, 5, 18, 5, 9, 1},
    {"Pentahedron_15", "%PENTAHEDRONS_15", 15, 6, 26, 36, 5, 9, 1},
    {"Brick", "%BRICK", 8, 8, 6, 24, 6, 12, 1},
    {"Thick shell", "%THICKSHELL", 8, 8, 6, 24, 6, 12, 1},
    {"Shell", "%SHELL", 4, 4, 1, 4, 1, 4, 0},
    {"Rigid Shell", "%RIGIDSHELL", 4, 4, 1, 4, 1, 4, 0},
    {"Point", "%POINTS", 1, 1, 1, 1, 0, 0, 0},
    {"Pyramid", "%PYRAMIDS", 5, 5, 5, 16, 5, 8, 1},
    {"Pyramid_13", "%PYRAMIDS_13", 13, 5, 22, 32, 5, 8, 1},
    {"Unknown", "%UNKNOWN", 0, 0, 0, 0, 0, 0, 0},
    {"NULL", "NULL", 0, 0, 0, 0, 0, 0, 0},
};

// A directed edge (from, to); orientation checks depend on the order, and Undirected normalises it
// away.
typedef std::pair<int, int> Edge;

// Copies count bytes starting at row, widened to int so nodes compare and print as numbers, not
// characters.
std::vector<int> Row(const VTubyte* row, int count) { return std::vector<int>(row, row + count); }
// Face and corner-face rows hold their node count in byte 0 and the nodes from byte 1, so a quad
// face reads {4, a, b, c, d}.
std::vector<int> FaceRow(const VTElementTypeRecord& r, int f) { return Row(r.pFaces[f] + 1, r.pFaces[f][0]); }
std::vector<int> CornerFaceRow(const VTElementTypeRecord& r, int f) {
    return Row(r.pCornerFaces[f] + 1, r.pCornerFaces[f][0]);
}
// Polygon rows hold the owning face in byte 0, the vertex count in byte 1 and the nodes from byte
// 2.
std::vector<int> PolygonRow(const VTElementTypeRecord& r, int p) { return Row(r.pPolygons[p] + 2, r.pPolygons[p][1]); }

// Directed boundary edges of a closed node loop.
void AddLoop(const std::vector<int>& loop, std::multiset<Edge>* edges) {
    // The modulo closes the loop, so {0, 1, 2} yields 0-1, 1-2 and 2-0; an empty loop inserts
    // nothing.
    for (size_t i = 0; i < loop.size(); i++) edges->insert(Edge(loop[i], loop[(i + 1) % loop.size()]));
}

// Removes every pair of opposite directed edges, leaving the outline of a
// set of loops that tile a region.
std::multiset<Edge> CancelInner(std::multiset<Edge> edges) {
    bool again = true;
    while (again) {
        again = false;
        // Each pass stops at the first cancelled pair and rescans from the start, because erasing
        // invalidates the loop iterator.
        for (auto it = edges.begin(); it != edges.end(); ++it) {
            auto rev = edges.find(Edge(it->second, it->first));
            if (rev != edges.end()) {
                edges.erase(rev);
                // Erasing through find removes a single copy; erase by value would drop every
                // duplicate of the edge at once. Example: triangles (0,1,2) and (0,2,3) lose 2-0
                // and 0-2 and leave the quad outline 0-1, 1-2, 2-3, 3-0.
                edges.erase(edges.find(*it));
                again = true;
                break;
            }
        }
    }
    return edges;
}

// A set of faces closes a volume with consistent orientation when every
// directed edge occurs exactly once and its reverse exactly once.
void ExpectClosedAndOriented(const std::vector<std::vector<int>>& faces, int type, const char* what) {
    std::multiset<Edge> edges;
    for (const auto& f : faces) AddLoop(f, &edges);
    // A count of one for e catches two faces running an edge the same way; a count of one for its
    // reverse catches an edge with no partner face, that is, a hole.
    for (const Edge& e : edges) {
        EXPECT_EQ(edges.count(e), 1u) << what << " type " << type << " edge " << e.first << "-" << e.second;
        EXPECT_EQ(edges.count(Edge(e.second, e.first)), 1u)
            << what << " type " << type << " edge " << e.first << "-" << e.second;
    }
}

// Ordering each pair by min and max makes both directions of a shared edge collapse into one set
// entry.
std::set<Edge> Undirected(const std::multiset<Edge>& edges) {
    std::set<Edge> out;
    for (const Edge& e : edges) out.insert(Edge(std::min(e.first, e.second), std::max(e.first, e.second)));
    return out;
}

}  // namespace

TEST(VTElementTypeTable, ColumnsMatchThePublishedTable) {
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        SCOPED_TRACE(t);
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        const ExpectedRow& e = kExpected[t];
        // The type field must equal the index, so the table can be indexed by type number.
        EXPECT_EQ(r.iType, t);
        EXPECT_STREQ(r.pszName, e.name);
        EXPECT_STREQ(r.pszKeyword, e.keyword);
        EXPECT_EQ(r.iNumNodes, e.nodes);
        EXPECT_EQ(r.iNumCornerNodes, e.corner);
        EXPECT_EQ(r.iNumSurfacePolygons, e.polygons);
        EXPECT_EQ(r.iNumSurfaceNodes, e.surfaceNodes);
        EXPECT_EQ(r.iNumFaces, e.faces);
        EXPECT_EQ(r.iNumEdges, e.edges);
        EXPECT_EQ(r.bVolume, e.volume);
        // Absent tables are null, present ones are not.
        EXPECT_EQ(r.pPolygons != nullptr, e.polygons > 0);
        EXPECT_EQ(r.pFaces != nullptr, e.faces > 0);
        // Corner-face rows exist exactly when face rows do, since both are indexed by the same
        // face number.
        EXPECT_EQ(r.pCornerFaces != nullptr, e.faces > 0);
        EXPECT_EQ(r.pEdges != nullptr, e.edges > 0);
    }
}

TEST(VTElementTypeTable, RowsAreWellFormed) {
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        SCOPED_TRACE(t);
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        std::set<int> used;
        for (int p = 0; p < r.iNumSurfacePolygons; p++) {
            const VTubyte* row = r.pPolygons[p];
            // The face index is either VT_NO_FACE or a real face of the type.
            EXPECT_TRUE(row[0] == VT_NO_FACE || row[0] < r.iNumFaces) << "polygon " << p;
            EXPECT_TRUE(row[1] >= 1 && row[1] <= 8) << "polygon " << p;
            // Slots past the vertex count, up to the eight in a row, must hold zero.
            for (int k = 0; k < 8; k++) {
                if (k < row[1]) {
                    EXPECT_LT(row[2 + k], r.iNumNodes) << "polygon " << p;
                    used.insert(row[2 + k]);
                } else {
                    EXPECT_EQ(row[2 + k], 0) << "polygon " << p;
                }
            }
            std::vector<int> nodes = PolygonRow(r, p);
            EXPECT_EQ(std::set<int>(nodes.begin(), nodes.end()).size(), nodes.size()) << "polygon " << p;
        }
        // Every node of the element shows on the drawn surface.
        EXPECT_EQ((int)used.size(), r.iNumNodes);
        for (int f = 0; f < r.iNumFaces; f++) {
            for (const VTubyte* row : {r.pFaces[f], r.pCornerFaces[f]}) {
                // A face has at least three nodes and at most the eight slots a row holds.
                EXPECT_TRUE(row[0] >= 3 && row[0] <= 8) << "face " << f;
                std::set<int> nodes;
                for (int k = 0; k < 8; k++) {
                    if (k < row[0]) {
                        EXPECT_LT(row[1 + k], r.iNumNodes) << "face " << f;
                        nodes.insert(row[1 + k]);
                    } else {
                        EXPECT_EQ(row[1 + k], 0) << "face " << f;
                    }
                }
                EXPECT_EQ((int)nodes.size(), row[0]) << "face " << f;
            }
        }
        // Edges join corner nodes: the first ones, but the ends 0 and 2 of a Beam_3.
        int cornerLimit = t == VT_ELEMENT_BEAM_3 ? 3 : r.iNumCornerNodes;
        for (int k = 0; k < r.iNumEdges; k++) {
            EXPECT_LT(r.pEdges[k][0], cornerLimit);
            EXPECT_LT(r.pEdges[k][1], cornerLimit);
            if (t == VT_ELEMENT_BEAM_3) {
                EXPECT_NE(r.pEdges[k][0], 1);  // the middle node
                EXPECT_NE(r.pEdges[k][1], 1);
            }
            EXPECT_NE(r.pEdges[k][0], r.pEdges[k][1]);
        }
    }
}

// For Hexahedron_20 the face rows give 6 × 8 = 48, which is the column value. For Quad_8 the
// column instead sums its polygons, giving 18, while its single face row holds 8.
TEST(VTElementTypeTable, SurfaceNodeColumnAddsUp) {
    // Volume types: the face rows; all others: the polygon vertex counts.
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        SCOPED_TRACE(t);
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        int faceNodes = 0;
        for (int f = 0; f < r.iNumFaces; f++) faceNodes += r.pFaces[f][0];
        int polygonNodes = 0;
        for (int p = 0; p < r.iNumSurfacePolygons; p++) polygonNodes += r.pPolygons[p][1];
        EXPECT_EQ(r.iNumSurfaceNodes, r.bVolume ? faceNodes : polygonNodes);
        // The total face-node function always sums face rows, whether or not the type is a volume.
        EXPECT_EQ(VTGetElementTotalFaceNodes(t), faceNodes);
    }
    // The column and the face total differ for a shell of second order.
    EXPECT_EQ(VTGetElementTotalFaceNodes(VT_ELEMENT_TRIANGLE_6), 6);
    EXPECT_EQ(VTElementTypeTable[VT_ELEMENT_TRIANGLE_6].iNumSurfaceNodes, 12);
}

TEST(VTElementTypeTable, PolygonsTileTheirFaceWithItsOrientation) {
    // The polygons of face f use only that face's nodes (and nodes inside
    // the face that no face row lists, the centre of a Quad_9), and together
    // they cover it: after cancelling inner edges their outline is the face
    // row, run in the same direction.
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        std::set<int> onSomeFace;
        for (int f = 0; f < r.iNumFaces; f++)
            for (int n : FaceRow(r, f)) onSomeFace.insert(n);
        // Inner nodes are those that appear in no face row. The Quad_9 centre is one, and any
        // face's polygons may use it.
        std::set<int> inner;
        for (int n = 0; n < r.iNumNodes; n++)
            if (!onSomeFace.count(n)) inner.insert(n);
        if (r.bVolume) {
            // Every node of a volume type lies on some face.
            EXPECT_TRUE(inner.empty()) << t;
        }
        for (int f = 0; f < r.iNumFaces; f++) {
            SCOPED_TRACE(testing::Message() << "type " << t << " face " << f);
            std::vector<int> face = FaceRow(r, f);
            std::set<int> faceNodes(face.begin(), face.end());
            faceNodes.insert(inner.begin(), inner.end());
            std::multiset<Edge> polygonEdges;
            int count = 0;
            for (int p = 0; p < r.iNumSurfacePolygons; p++) {
                if (r.pPolygons[p][0] != f) continue;
                count++;
                std::vector<int> poly = PolygonRow(r, p);
                for (int n : poly) EXPECT_TRUE(faceNodes.count(n)) << "polygon " << p << " node " << n;
                AddLoop(poly, &polygonEdges);
            }
            // Each face must be drawn by at least one polygon.
            EXPECT_GT(count, 0);
            std::multiset<Edge> faceEdges;
            AddLoop(face, &faceEdges);
            // A polygon wound against its face leaves reversed edges that cannot cancel, so the
            // outline would differ from the face loop.
            EXPECT_EQ(CancelInner(polygonEdges), faceEdges);
        }
    }
}

// Corner nodes are numbered below iNumCornerNodes. Filtering a face row to them, in order, must
// give the corner-face row; for example, a Hexahedron_20 face of 8 nodes keeps its 4 corners.
TEST(VTElementTypeTable, CornerFacesAreTheFacesWithoutMidSideNodes) {
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        for (int f = 0; f < r.iNumFaces; f++) {
            SCOPED_TRACE(testing::Message() << "type " << t << " face " << f);
            std::vector<int> corners;
            for (int n : FaceRow(r, f))
                if (n < r.iNumCornerNodes) corners.push_back(n);
            EXPECT_EQ(CornerFaceRow(r, f), corners);
        }
    }
}

TEST(VTElementTypeTable, VolumeFacesCloseAndEdgesMatchTheCornerFaces) {
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        SCOPED_TRACE(t);
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        std::vector<std::vector<int>> faces, cornerFaces;
        std::multiset<Edge> cornerEdges;
        for (int f = 0; f < r.iNumFaces; f++) {
            faces.push_back(FaceRow(r, f));
            cornerFaces.push_back(CornerFaceRow(r, f));
            AddLoop(cornerFaces.back(), &cornerEdges);
        }
        if (r.bVolume) {
            ExpectClosedAndOriented(faces, t, "faces");
            ExpectClosedAndOriented(cornerFaces, t, "corner faces");
        }
        std::set<Edge> table;
        for (int k = 0; k < r.iNumEdges; k++)
            table.insert(Edge(std::min(r.pEdges[k][0], r.pEdges[k][1]), std::max(r.pEdges[k][0], r.pEdges[k][1])));
        // Equal sizes mean that no edge is listed twice in either direction.
        EXPECT_EQ((int)table.size(), r.iNumEdges);  // no edge twice
        // Types without faces, such as beams and points, have no corner faces to compare with; the
        // beams are checked by hand below.
        if (r.iNumFaces > 0) {
            EXPECT_EQ(table, Undirected(cornerEdges));
        }
    }
    // Beams: the edge joins the two end nodes (Beam_3 has its middle node at 1).
    EXPECT_EQ(Edge(VTElementTypeTable[VT_ELEMENT_BEAM].pEdges[0][0], VTElementTypeTable[VT_ELEMENT_BEAM].pEdges[0][1]),
              Edge(0, 1));
    EXPECT_EQ(
        Edge(VTElementTypeTable[VT_ELEMENT_BEAM_3].pEdges[0][0], VTElementTypeTable[VT_ELEMENT_BEAM_3].pEdges[0][1]),
        Edge(0, 2));
}

// Name lookup matches case-sensitively and returns 21 (Unknown) on a miss. Keyword lookup returns
// 22 (NULL) on a miss, so "thick shell", "%brick" and "" each fail in their own way.
TEST(VTElementTypeTable, LookupByNameAndKeyword) {
    struct Case {
        const char* text;
        int fromName;
        int fromKeyword;
    } cases[] = {
        {"Thick shell", 15, 22}, {"thick shell", 21, 22}, {"%BRICK", 21, 14},  {"BRICK", 21, 22},
        {"Brick", 14, 22},       {"NULL", 22, 22},        {"%QUADS_8", 21, 5}, {"Beam", 0, 22},
        {"%BEAMS", 21, 0},       {"Unknown", 21, 22},     {"%UNKNOWN", 21, 21}, {"", 21, 22},
        {"%brick", 21, 22},      {"Rigid Shell", 17, 22},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VTGetElementTypeFromName(c.text), c.fromName) << c.text;
        EXPECT_EQ(VTGetElementTypeFromKeyword(c.text), c.fromKeyword) << c.text;
    }
    // A null pointer gives the same result as a failed match for each lookup.
    EXPECT_EQ(VTGetElementTypeFromName(nullptr), VT_ELEMENT_UNKNOWN);
    EXPECT_EQ(VTGetElementTypeFromKeyword(nullptr), VT_ELEMENT_NULL);
    // Every name and keyword finds its own record.
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        EXPECT_STREQ(VTGetElementTypeName(t).GetStr(), kExpected[t].name);
        EXPECT_STREQ(VTGetElementTypeKeyword(t).GetStr(), kExpected[t].keyword);
        // Each name and keyword leads back to its own index, so no two records share a name or a
        // keyword.
        EXPECT_EQ(VTGetElementTypeFromName(VTElementTypeTable[t].pszName), t);
        EXPECT_EQ(VTGetElementTypeFromKeyword(VTElementTypeTable[t].pszKeyword), t);
    }
}

TEST(VTElementTypeTable, FaceNodeCountsAndPolygonCounts) {
    struct Case {
        int type, face;
        bool firstOrder;
        int polygons, nodes;
    } cases[] = {
        {VT_ELEMENT_HEXAHEDRON_20, 2, false, 6, 18},
        {VT_ELEMENT_HEXAHEDRON_20, 2, true, 1, 4},
        {VT_ELEMENT_HEXAHEDRON_16, 3, false, 2, 8},
        {VT_ELEMENT_HEXAHEDRON_20, -1, false, 36, 108},
        {VT_ELEMENT_TETRAHEDRON_10, 1, true, 1, 3},
        {VT_ELEMENT_BEAM_3, -1, false, 2, 4},
        {VT_ELEMENT_BEAM_3, -1, true, 1, 2},
        {VT_ELEMENT_QUAD_8, -1, true, 1, 3},  // first row of the quad's polygons
        {VT_ELEMENT_POINT, -1, false, 1, 1},
        {VT_ELEMENT_UNKNOWN, -1, false, 0, 0},
        {VT_ELEMENT_UNKNOWN, -1, true, 0, 0},
        {VT_ELEMENT_BEAM, 0, true, 0, 0},  // no such face
    };
    for (const Case& c : cases) {
        // The -7 sentinel proves the outputs are written even when the result is zero or the face
        // does not exist.
        int polygons = -7, nodes = -7;
        // Casting -1 to VTubyte gives 255; the cases with -1 expect the counts of the whole
        // element. Hexahedron_20 as a whole gives 36 polygons with 108 nodes, that is, 36
        // triangles of 3.
        VTGetElementSurfacePolygonCounts(c.type, (VTubyte)c.face, &polygons, &nodes, c.firstOrder);
        EXPECT_EQ(polygons, c.polygons) << c.type << " face " << c.face << " first order " << c.firstOrder;
        EXPECT_EQ(nodes, c.nodes) << c.type << " face " << c.face << " first order " << c.firstOrder;
    }
    // Pentahedron_15 face 0 is a triangle with mid-side nodes (6), and face 2 is a quad with
    // mid-side nodes (8); a Beam has no faces, so the result is 0.
    EXPECT_EQ(VTGetElementFaceNumNodes(VT_ELEMENT_PENTAHEDRON_15, 0), 6);
    EXPECT_EQ(VTGetElementFaceNumNodes(VT_ELEMENT_PENTAHEDRON_15, 2), 8);
    EXPECT_EQ(VTGetElementFaceNumNodes(VT_ELEMENT_BEAM, 0), 0);
}

TEST(VTElementTypeTable, FaceNodeStarts) {
    VTIntArray starts;
    ASSERT_TRUE(VTGetElementFaceNodeStarts(VT_ELEMENT_PYRAMID_13, &starts));
    // Pyramid_13 has one 8-node quad face, then four 6-node triangles, giving starts 0, 8, 8+6=14,
    // 20, 26.
    EXPECT_EQ(starts, VTIntArray(0, 8, 14, 20, 26));
    // Each row's start plus its count is the next start, for every type.
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        const VTElementTypeRecord& r = VTElementTypeTable[t];
        if (r.iNumFaces == 0) {
            // Types without faces return false.
            EXPECT_FALSE(VTGetElementFaceNodeStarts(t, &starts)) << t;
            continue;
        }
        ASSERT_TRUE(VTGetElementFaceNodeStarts(t, &starts)) << t;
        ASSERT_EQ(starts.GetNumItems(), r.iNumFaces) << t;
        EXPECT_EQ(starts[0], 0);
        // The starts are a running sum of the face-row counts, which is what FaceNodeStarts must
        // match.
        for (int f = 1; f < r.iNumFaces; f++) EXPECT_EQ(starts[f], starts[f - 1] + r.pFaces[f - 1][0]) << t;
    }
    // An array that cannot be sized sets the allocation-failed flag.
    VTIntArray fresh;
    {
        // While this scoped object lives, allocation fails, so sizing the empty array cannot
        // succeed.
        datatest::AllocFailures fail(1);
        EXPECT_FALSE(VTGetElementFaceNodeStarts(VT_ELEMENT_HEXAHEDRON, &fresh));
    }
    // Checks that the failed sizing above raised the out-of-memory flag.
    EXPECT_TRUE(VTCheckOutOfMemory(true));
}
