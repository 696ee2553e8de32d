/*
 * Checks the cut-edge table, which lists for each bitmask of cut element edges the order in which
 * a cut surface crosses them, and then checks the plane and iso-value intersectors that classify
 * elements and interpolate along edges. The table tests rebuild every above/below pattern of each
 * element type's corners from the type table and turn it into an edge mask. They then compare the
 * table row with rules worked out from the type's faces: each cut edge appears once, and loop rows
 * walk from face to face. The intersector tests build small node, value and element arrays through
 * the cuttest helpers. They check cut counts and masks, interpolated positions and values,
 * index-range checks and bounding boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

#include "CutTestSupport.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTOElementTypeTable.h"
#include "VTOSurfaceIntersector.h"

namespace {

// Reads a row through GetCutEdge until the first negative entry or VT_CUT_EDGE_COLUMNS entries, so
// the result is the row's edge list without its -1 padding; mask 14 (bits 1, 2, 3) is expected to
// read {1, 2, 3}.
std::vector<int> CutEdgeRow(int mask)
{
    std::vector<int> row;
    for (int i = 0; i < VT_CUT_EDGE_COLUMNS; i++) {
        int e = VTSurfaceIntersector::GetCutEdge(mask, i);
        if (e < 0) break;
        row.push_back(e);
    }
    return row;
}

// The cut edges of one above/below pattern of a type's corners.
int CutMask(const VTElementTypeRecord& rec, unsigned pattern)
{
    // Bit k is set when edge k joins one corner above and one below, that is when the pattern bits
    // of its two corners differ; a pattern and its complement therefore give the same mask.
    int mask = 0;
    for (int k = 0; k < rec.iNumEdges; k++)
        if (((pattern >> rec.pEdges[k][0]) ^ (pattern >> rec.pEdges[k][1])) & 1u) mask |= 1 << k;
    return mask;
}

// The corner faces of the type that hold edge k.
std::vector<int> FacesOfEdge(const VTElementTypeRecord& rec, int k)
{
    std::vector<int> faces;
    const int a = rec.pEdges[k][0], b = rec.pEdges[k][1];
    // Each pCornerFaces row starts with its corner count, followed by the corners in order;
    // consecutive corners, with the last wrapping to the first, form the face's sides, and an edge
    // matches a side in either direction.
    for (int f = 0; f < rec.iNumFaces; f++) {
        const VTubyte* row = rec.pCornerFaces[f];
        for (int i = 0; i < row[0]; i++) {
            int p = row[1 + i], q = row[1 + (i + 1) % row[0]];
            if ((p == a && q == b) || (p == b && q == a)) faces.push_back(f);
        }
    }
    return faces;
}

// True when the two edges lie on at least one common face, found by looking up each face of the
// first in the face list of the second.
bool ShareFace(const VTElementTypeRecord& rec, int e1, int e2)
{
    std::vector<int> f1 = FacesOfEdge(rec, e1), f2 = FacesOfEdge(rec, e2);
    for (int f : f1)
        if (std::find(f2.begin(), f2.end(), f) != f2.end()) return true;
    return false;
}

// One closed loop: every face holds none or two cut edges and the cut edges
// are connected through shared faces.
bool IsSingleLoop(const VTElementTypeRecord& rec, int mask)
{
    std::vector<int> cut;
    for (int k = 0; k < rec.iNumEdges; k++)
        if (mask & (1 << k)) cut.push_back(k);
    // Fewer than three cut edges cannot close a loop; the callers treat two-edge masks as a
    // separate case.
    if (cut.size() < 3) return false;
    // A face with one cut edge, or more than two, would make the cut end or branch there, so such
    // a mask is not one loop.
    for (int f = 0; f < rec.iNumFaces; f++) {
        int n = 0;
        for (int e : cut) {
            std::vector<int> faces = FacesOfEdge(rec, e);
            n += (int)std::count(faces.begin(), faces.end(), f);
        }
        if (n != 0 && n != 2) return false;
    }
    // Union-find over the cut edges: edges on a common face are merged, and the mask is one loop
    // only if all of them end in the set of the first, so two separate rings that each pass the
    // face test are rejected here.
    std::vector<int> parent(cut.size());
    std::iota(parent.begin(), parent.end(), 0);
    // Recursive find with path compression: each visited entry is pointed straight at its root.
    std::function<int(int)> find = [&](int i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
    for (size_t i = 0; i < cut.size(); i++)
        for (size_t j = i + 1; j < cut.size(); j++)
            if (ShareFace(rec, cut[i], cut[j])) parent[find((int)i)] = find((int)j);
    for (size_t i = 1; i < cut.size(); i++)
        if (find((int)i) != find(0)) return false;
    return true;
}

// Loop masks whose rows are still checked for face-to-face order but not for their starting edge
// and direction.
const std::set<int> kOtherStartLoops = {1334, 2274, 2408, 3217};
// Masks the order checks skip; they must arise only from the two pyramid types.
const std::set<int> kPyramidRows = {58, 101, 124, 182, 202, 211, 233};
// Masks that are neither two edges nor one loop, yet whose rows are not ascending.
const std::set<int> kUnorderedExceptions = {95, 175, 207, 247, 249, 407, 3688};

TEST(VTCutEdgeTable, SpotRows)
{
    // Bit k of a mask is edge k, so 29 = 1 + 4 + 8 + 16 means edges 0, 2, 3, 4, and 4095 sets all
    // twelve bits.
    const std::map<int, std::vector<int>> expected = {
        {14, {1, 2, 3}},
        {29, {0, 2, 3, 4}},
        {1611, {0, 1, 3, 9, 10, 6}},
        {746, {1, 3, 9, 5, 6, 7}},
        {1334, {1, 4, 5, 10, 8, 2}},
        {2274, {1, 11, 5, 6, 7}},
        {2408, {3, 11, 5, 6, 8}},
        {3217, {4, 0, 7, 10, 11}},
        {58, {1, 3, 5, 4}},
        {101, {0, 2, 5, 6}},
        {124, {2, 3, 6, 5, 4}},
        {182, {1, 2, 7, 5, 4}},
        {202, {1, 3, 6, 7}},
        {211, {1, 0, 4, 6, 7}},
        {233, {0, 7, 3, 5, 6}},
        {95, {0, 1, 2, 3, 6, 4}},
        {175, {0, 1, 7, 2, 3, 5}},
        {207, {0, 1, 7, 2, 3, 6}},
        {247, {0, 1, 2, 7, 6, 5, 4}},
        {249, {0, 4, 5, 6, 7, 3}},
        {407, {0, 1, 2, 7, 8, 4}},
        {3688, {3, 9, 10, 6, 5, 11}},
        {4095, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {15, {0, 1, 2, 3}},                // a Quad with alternating corners
        {1134, {1, 2, 3, 5, 6, 10}},       // Hexahedron corners 0 and 6
        {3, {0, 1}},                       // a Triangle corner
        {0, {}},
        {2048 + 1, {0, 11}},               // never read: ascending
    };
    for (const auto& row : expected) {
        EXPECT_EQ(row.second, CutEdgeRow(row.first)) << "row " << row.first;
        // Every column after the row's last edge must hold -1, so a reader can stop at the first
        // negative entry.
        for (int i = (int)row.second.size(); i < VT_CUT_EDGE_COLUMNS; i++)
            EXPECT_EQ(-1, VTSurfaceIntersector::GetCutEdge(row.first, i)) << "row " << row.first;
        // Positions outside the row read nothing.
        EXPECT_EQ(-1, VTSurfaceIntersector::GetCutEdge(row.first, -1));
        // VT_CUT_EDGE_COLUMNS is one past the last column, and reading it must also give -1.
        EXPECT_EQ(-1, VTSurfaceIntersector::GetCutEdge(row.first, VT_CUT_EDGE_COLUMNS));
    }
}

// Every type and every above/below pattern of its corners: the row lists each
// cut edge exactly once, in an order that follows the rules of the table.
TEST(VTCutEdgeTable, EveryTypeAndPatternListsEachCutEdgeOnce)
{
    // Distinct masks keyed by the type's edge array, so types that share one array are counted
    // together.
    std::map<const void*, std::set<int>> masksPerEdgeTable;
    std::set<int> allMasks, unorderedMasks;
    int checkedPatterns = 0;
    for (int t = 0; t < VT_NUM_ELEMENT_TYPES; t++) {
        const VTElementTypeRecord& rec = VTElementTypeTable[t];
        if (!rec.pEdges) continue;
        // All 2^corners above/below patterns, which is 256 for an eight-corner hexahedron.
        for (unsigned pattern = 0; pattern < (1u << rec.iNumCornerNodes); pattern++) {
            const int mask = CutMask(rec, pattern);
            const int numCut = __builtin_popcount(mask);
            // With no cut edge, or only one as for a beam, there is no row to check.
            if (numCut < 2) continue;
            checkedPatterns++;
            std::vector<int> row = CutEdgeRow(mask);
            std::vector<int> sorted = row;
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> cut;
            for (int k = 0; k < rec.iNumEdges; k++)
                if (mask & (1 << k)) cut.push_back(k);
            // Sorting the row and comparing it with the ascending cut edges proves that each cut
            // edge appears exactly once and nothing else does.
            ASSERT_EQ(cut, sorted) << "type " << t << " pattern " << pattern;
            for (int i = numCut; i < VT_CUT_EDGE_COLUMNS; i++)
                ASSERT_EQ(-1, VTSurfaceIntersector::GetCutEdge(mask, i));

            masksPerEdgeTable[rec.pEdges].insert(mask);
            allMasks.insert(mask);
            if (kPyramidRows.count(mask)) {
                EXPECT_TRUE(t == VT_ELEMENT_PYRAMID || t == VT_ELEMENT_PYRAMID_13) << mask;
                continue;
            }
            // Two cut edges form a single segment and must be listed in ascending order.
            if (numCut == 2) {
                EXPECT_EQ(cut, row) << mask;
            } else if (IsSingleLoop(rec, mask)) {
                // Around the loop: neighbours share a face, the last closes it.
                for (int i = 0; i < numCut; i++)
                    EXPECT_TRUE(ShareFace(rec, row[i], row[(i + 1) % numCut]))
                        << "type " << t << " mask " << mask << " position " << i;
                // Apart from the listed masks, a loop row starts at its lowest cut edge and runs
                // in the direction whose second edge is lower than its last, which fixes one of
                // the two ways round.
                if (!kOtherStartLoops.count(mask)) {
                    EXPECT_EQ(cut[0], row[0]) << mask;
                    EXPECT_LT(row[1], row[numCut - 1]) << mask;
                }
            } else {
                // Masks with several loops or branches, such as all twelve hexahedron edges, have
                // no loop order and are expected in ascending order.
                unorderedMasks.insert(mask);
                if (!kUnorderedExceptions.count(mask)) {
                    EXPECT_EQ(cut, row) << "type " << t << " mask " << mask;
                }
            }
        }
    }
    EXPECT_GT(checkedPatterns, 0);
    // A pattern and its complement share a mask, so a hexahedron's 256 patterns give at most 128
    // masks and 127 once mask 0 is dropped; in the same way 64, 32, 16 and 8 patterns give 31, 15,
    // 7 and 3.
    EXPECT_EQ(127u, masksPerEdgeTable[VTElementTypeTable[VT_ELEMENT_HEXAHEDRON].pEdges].size());
    EXPECT_EQ(31u, masksPerEdgeTable[VTElementTypeTable[VT_ELEMENT_PENTAHEDRON].pEdges].size());
    EXPECT_EQ(15u, masksPerEdgeTable[VTElementTypeTable[VT_ELEMENT_PYRAMID].pEdges].size());
    EXPECT_EQ(7u, masksPerEdgeTable[VTElementTypeTable[VT_ELEMENT_TETRAHEDRON].pEdges].size());
    EXPECT_EQ(7u, masksPerEdgeTable[VTElementTypeTable[VT_ELEMENT_QUAD].pEdges].size());
    EXPECT_EQ(3u, masksPerEdgeTable[VTElementTypeTable[VT_ELEMENT_TRIANGLE].pEdges].size());
    // The per-table counts sum to 190; 165 means that masks recurring in several tables are
    // counted once.
    EXPECT_EQ(165u, allMasks.size());
    EXPECT_EQ(74u, unorderedMasks.size());
    // Each exception must really fall outside the two-edge and loop cases, and so must the
    // hexahedron's all-edge mask 4095 and the quad's mask 15.
    for (int m : kUnorderedExceptions) EXPECT_TRUE(unorderedMasks.count(m)) << m;
    EXPECT_TRUE(unorderedMasks.count(4095));
    EXPECT_TRUE(unorderedMasks.count(15));
}

// ---------------------------------------------------------------------------
// Classification and interpolation

int Classify(const VTSurfaceIntersector& s, const VTDataFEMElements& elements, int element, int* mask)
{
    // Returns the number of cut edges and, through mask, the cut-edge bits.
    return s.ClassifyElement(elements, element, mask);
}

TEST(VTSurfaceIntersector, ClassificationByIsoValue)
{
    VTIsoSurfaceSettings settings;
    settings.SetIsoValue(0.5f);
    VTVectorArray coords;
    cuttest::SetPoints(coords, cuttest::UnitCube());
    VTDataFEMElements elements;
    // Element 0 is a hexahedron over the eight cube nodes and element 1 a tetrahedron over nodes
    // 0, 1, 2 and 4; with mapping 1 the value array is indexed by node.
    cuttest::FillElements(elements, {VT_ELEMENT_HEXAHEDRON, VT_ELEMENT_TETRAHEDRON},
                          {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 2, 4}});

    // A mask of -1 in a case means only the bit count is compared, not the mask itself.
    struct Case {
        const char* name;
        std::vector<float> values;
        int element;
        int cut;
        int mask;
    };
    // With iso 0.5 a value equal to the iso value counts as below, so {0.5, 0.5, 0, ...} cuts
    // nothing; the tetrahedron cases change node 4, one of its own corners.
    const Case cases[] = {
        {"all below", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
        {"all above", {1, 1, 1, 1, 1, 1, 1, 1}, 0, 0, 0},
        {"equal counts as below", {0.5f, 0.5f, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
        {"hex corner 0 above", {1, 0, 0, 0, 0, 0, 0, 0}, 0, 3, 14},
        {"hex corners 1 2 3 5 above", {0, 1, 1, 1, 0, 1, 0, 0}, 0, 6, 746},
        {"hex corners 1 2 3 6 above", {0, 1, 1, 1, 0, 0, 1, 0}, 0, 6, 1611},
        {"hex corners 0 6 above", {1, 0, 0, 0, 0, 0, 1, 0}, 0, 6, 1134},
        {"hex corners 1 3 4 6 above", {0, 1, 0, 1, 1, 0, 1, 0}, 0, 12, 4095},
        {"tet one corner above", {0, 0, 0, 0, 1, 0, 0, 0}, 1, 3, -1},
        {"tet one corner equal", {0, 0, 0, 0, 0.5f, 0, 0, 0}, 1, 0, 0},
        {"tet two corners above", {1, 1, 0, 0, 0, 0, 0, 0}, 1, 4, -1},
    };
    for (const Case& c : cases) {
        VTFloatArray values;
        cuttest::SetFloats(values, c.values);
        VTIsoSurfaceIntersector iso(settings, &values, &values, 1, nullptr, nullptr, 99, &coords, nullptr);
        // Starts at -7 so that a mask left unwritten would fail the popcount check.
        int mask = -7;
        EXPECT_EQ(c.cut, Classify(iso, elements, c.element, &mask)) << c.name;
        if (c.mask >= 0) {
            EXPECT_EQ(c.mask, mask) << c.name;
        }
        EXPECT_EQ(c.cut, __builtin_popcount(mask)) << c.name;
        // A null mask pointer must give the same count.
        EXPECT_EQ(c.cut, iso.ClassifyElement(elements, c.element, nullptr)) << c.name;
    }

    // The hexagon of corners 1, 2, 3, 5 follows edges 1, 3, 9, 5, 6, 7.
    VTFloatArray values;
    // Corners 1, 2, 3 and 5 above give mask 746, whose row walks once around the hexagon.
    cuttest::SetFloats(values, {0, 1, 1, 1, 0, 1, 0, 0});
    VTIsoSurfaceIntersector iso(settings, &values, &values, 1, nullptr, nullptr, 99, &coords, nullptr);
    int mask = 0;
    ASSERT_EQ(6, iso.ClassifyElement(elements, 0, &mask));
    EXPECT_EQ((std::vector<int>{1, 3, 9, 5, 6, 7}), CutEdgeRow(mask));
}

TEST(VTSurfaceIntersector, ClassificationByPlaneAndMappings)
{
    VTVectorArray coords;
    cuttest::SetPoints(coords, cuttest::UnitCube());
    VTDataFEMElements elements;
    cuttest::FillElements(elements, {VT_ELEMENT_HEXAHEDRON, VT_ELEMENT_QUAD, VT_ELEMENT_BEAM, VT_ELEMENT_POINT},
                          {{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 5, 4}, {0, 6}, {3}});

    VTCutPlaneSettings settings;
    // The plane passes through (0, 0, 0.5) with normal +z.
    settings.SetPosition(VTVector(0, 0, 0.5f));
    settings.SetNormal(VTVector(0, 0, 1));
    VTPlaneIntersector plane(settings, nullptr, 0, nullptr, nullptr, 0, &coords, nullptr);
    int mask = 0;
    EXPECT_EQ(4, plane.ClassifyElement(elements, 0, &mask));
    EXPECT_EQ((1 << 0) | (1 << 2) | (1 << 5) | (1 << 9), mask);
    // The quad over nodes 0, 1, 5, 4 is cut on edges 1 and 3 of its own edge numbering.
    EXPECT_EQ(2, plane.ClassifyElement(elements, 1, &mask));
    EXPECT_EQ((1 << 1) | (1 << 3), mask);
    // A beam has one edge: one cut edge, which the builder ignores.
    EXPECT_EQ(1, plane.ClassifyElement(elements, 2, &mask));
    // A point element has no edges, so both the count and the mask are zero.
    EXPECT_EQ(0, plane.ClassifyElement(elements, 3, &mask));
    EXPECT_EQ(0, mask);

    // A node on the plane counts as below.
    settings.SetPosition(VTVector(0, 0, 1));
    VTPlaneIntersector onTop(settings, nullptr, 0, nullptr, nullptr, 0, &coords, nullptr);
    EXPECT_EQ(0, onTop.ClassifyElement(elements, 0, &mask));
    // IsNodeAbove also returns false for the indices -1 and 8, which lie outside the nodes used.
    EXPECT_FALSE(onTop.IsNodeAbove(4, -1, -1));
    EXPECT_FALSE(onTop.IsNodeAbove(-1, -1, -1));
    EXPECT_FALSE(onTop.IsNodeAbove(8, -1, -1));

    // Iso values per element and per element node pick their value index
    // by element and by connectivity position.
    VTIsoSurfaceSettings isoSettings;
    isoSettings.SetIsoValue(0.5f);
    VTFloatArray perElement;
    // With mapping 2 the value is taken per element: element 0 reads entry 0 at every corner, so
    // one value can never straddle the iso value.
    cuttest::SetFloats(perElement, {1, 0, 0, 0});
    VTIsoSurfaceIntersector byElement(isoSettings, &perElement, &perElement, 2, nullptr, nullptr, 0, &coords,
                                      nullptr);
    EXPECT_EQ(0, byElement.ClassifyElement(elements, 0, &mask));  // every corner has the same value
    VTFloatArray perElementNode;
    // With mapping 3 the entries follow the connectivity: the hexahedron's eight corners first,
    // then the quad's four from entry 8, so only the quad's first corner is above.
    cuttest::SetFloats(perElementNode, {0, 0, 0, 0, 0, 0, 0, 0, /*quad*/ 1, 0, 0, 0, /*beam*/ 0, 0, /*point*/ 0});
    VTIsoSurfaceIntersector byCorner(isoSettings, &perElementNode, &perElementNode, 3, nullptr, nullptr, 0,
                                     &coords, nullptr);
    EXPECT_EQ(0, byCorner.ClassifyElement(elements, 0, &mask));
    EXPECT_EQ(2, byCorner.ClassifyElement(elements, 1, &mask));
    EXPECT_EQ((1 << 0) | (1 << 3), mask);
    // Any other mapping gives no value: nothing is above.
    VTIsoSurfaceIntersector noMapping(isoSettings, &perElementNode, &perElementNode, 6, nullptr, nullptr, 0,
                                      &coords, nullptr);
    EXPECT_EQ(0, noMapping.ClassifyElement(elements, 1, &mask));
}

TEST(VTSurfaceIntersector, IsoInterpolationOnAnEdge)
{
    VTIsoSurfaceSettings settings;
    settings.SetIsoValue(2.5f);
    settings.SetIsoScalarResultID(VTResultID(7, 0));
    settings.SetMapScalarResultID(VTResultID(8, 0));
    settings.SetContourLinesResultID(VTResultID(9, 1));
    settings.SetMapVectorResultID(VTResultID(10, 2));
    VTVectorArray coords;
    cuttest::SetPoints(coords, {{0, 0, 0}, {10, 0, 0}});
    VTFloatArray iso, mapped, second;
    // Iso 2.5 between 2 and 4 gives t = (2.5 - 2) / (4 - 2) = 0.25 from node 0, so x = 2.5, A =
    // 100 + 0.25 · 100 = 125, B = -1 + 0.25 · 2 = -0.5 and the vector (0,0,4) + 0.25 · (4,0,-4) =
    // (1, 0, 3).
    cuttest::SetFloats(iso, {2, 4});
    cuttest::SetFloats(mapped, {100, 200});
    cuttest::SetFloats(second, {-1, 1});
    VTVectorArray vectors;
    cuttest::SetPoints(vectors, {{0, 0, 4}, {4, 0, 0}});

    VTIsoSurfaceIntersector s(settings, &iso, &mapped, 1, &vectors, &second, 1, &coords, nullptr);
    // The result IDs come from the settings: A from the map scalar, B from the contour lines, the
    // vectors from the map vector and the iso ID from the iso scalar.
    EXPECT_EQ(VTResultID(8, 0), s.GetResultIDA());
    EXPECT_EQ(VTResultID(9, 1), s.GetResultIDB());
    EXPECT_EQ(VTResultID(10, 2), s.GetResultIDVectors());
    EXPECT_EQ(VTResultID(7, 0), s.GetIsoResultID());
    EXPECT_TRUE(s.OrientPolygons());
    EXPECT_EQ(1, s.GetKind());
    VTVector n(5, 5, 5);
    // n starts non-zero, so the test sees that GetNormal both zeroes its argument and returns
    // zero.
    EXPECT_TRUE(s.GetNormal(n).IsZero(true));
    EXPECT_TRUE(n.IsZero(true));

    VTVector pos, vec, normal;
    float a = 0, b = 0, t = 0;
    // The arguments are the two nodes, the two A indices, the two B indices, then optional outputs
    // for position, A, vector, B, normal and t.
    s.InterpolateOnEdge(0, 1, 0, 1, 0, 1, &pos, &a, &vec, &b, &normal, &t);
    EXPECT_FLOAT_EQ(0.25f, t);
    EXPECT_FLOAT_EQ(2.5f, pos.x);
    EXPECT_FLOAT_EQ(125.0f, a);
    EXPECT_FLOAT_EQ(-0.5f, b);
    EXPECT_FLOAT_EQ(1.0f, vec.x);
    EXPECT_FLOAT_EQ(3.0f, vec.z);
    // The normal is the edge vector from the lower-valued node to the higher-valued one, (10, 0,
    // 0), and is not normalised.
    EXPECT_EQ(VTVector(10, 0, 0), normal);  // towards increasing values
    // From the other end: same point, normal still towards increasing values.
    s.InterpolateOnEdge(1, 0, 1, 0, 1, 0, &pos, nullptr, nullptr, nullptr, &normal, &t);
    // Starting at node 1 (value 4), t is measured from that node: (2.5 - 4) / (2 - 4) = 0.75.
    EXPECT_FLOAT_EQ(0.75f, t);
    EXPECT_FLOAT_EQ(2.5f, pos.x);
    EXPECT_EQ(VTVector(10, 0, 0), normal);

    // Indices outside valuesB give FLT_MAX; a tiny difference is guarded.
    s.InterpolateOnEdge(0, 1, 0, 1, 0, 5, nullptr, &a, nullptr, &b, nullptr, nullptr);
    EXPECT_EQ(FLT_MAX, b);
    EXPECT_FLOAT_EQ(125.0f, a);
    // A index -1 makes A unavailable, reported as FLT_MAX, and every other output may be null.
    s.InterpolateOnEdge(0, 1, -1, 1, 0, 1, nullptr, &a, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(FLT_MAX, a);
    // Equal values of 2.5 would give 0 / 0; the expected t of 0 and the finite position show that
    // this case is caught.
    cuttest::SetFloats(iso, {2.5f, 2.5f});
    s.InterpolateOnEdge(0, 1, 0, 1, 0, 1, &pos, nullptr, nullptr, nullptr, nullptr, &t);
    EXPECT_EQ(0.0f, t);
    EXPECT_TRUE(std::isfinite(pos.x));

    // Carrying the iso result itself: its pair, and the iso value at every cut.
    cuttest::SetFloats(iso, {2, 4});
    // Both the mapped values and B are the iso array itself, so A reports the iso ID and both come
    // out as exactly 2.5 at any cut; with no vector array the vector output is undefined.
    VTIsoSurfaceIntersector self(settings, &iso, &iso, 1, nullptr, &iso, 1, &coords, nullptr);
    EXPECT_EQ(VTResultID(7, 0), self.GetResultIDA());
    self.InterpolateOnEdge(0, 1, 0, 1, 0, 1, nullptr, &a, &vec, &b, nullptr, nullptr);
    EXPECT_EQ(2.5f, a);
    EXPECT_EQ(2.5f, b);
    EXPECT_TRUE(vec.IsUndefined());
}

TEST(VTSurfaceIntersector, PlaneInterpolationOnAnEdge)
{
    VTCutPlaneSettings settings;
    settings.SetPosition(VTVector(0, 0, 3));
    // The plane constant is normal · position = 2 · 3 = 6, with the normal left unnormalised.
    settings.SetNormal(VTVector(0, 0, 2));
    settings.SetMapScalarResultID(VTResultID(1, 2));
    VTVectorArray coords;
    cuttest::SetPoints(coords, {{0, 0, 0}, {0, 0, 4}, {1, 0, 0}});
    VTFloatArray values;
    cuttest::SetFloats(values, {0, 8});
    VTPlaneIntersector s(settings, &values, 1, nullptr, nullptr, 0, &coords, nullptr);
    EXPECT_FLOAT_EQ(6.0f, s.GetPlaneConstant());
    EXPECT_EQ(VTResultID(1, 2), s.GetResultIDA());
    EXPECT_EQ(2, s.GetKind());
    VTVector n;
    EXPECT_EQ(VTVector(0, 0, 2), s.GetNormal(n));

    VTVector pos, normal, vec;
    float a = 0, b = 0, t = 0;
    // The nodes give normal · p = 0 and 8 against the constant 6, so t = 6 / 8 = 0.75, z = 3 and A
    // = 0.75 · 8 = 6; with no B array B is FLT_MAX, and the normal is the plane normal as given.
    s.InterpolateOnEdge(0, 1, 0, 1, 0, 1, &pos, &a, &vec, &b, &normal, &t);
    EXPECT_FLOAT_EQ(0.75f, t);
    EXPECT_FLOAT_EQ(3.0f, pos.z);
    EXPECT_FLOAT_EQ(6.0f, a);
    EXPECT_EQ(FLT_MAX, b);
    EXPECT_TRUE(vec.IsUndefined());
    EXPECT_EQ(VTVector(0, 0, 2), normal);

    // Values per element: the element's value at every cut point.
    VTFloatArray perElement;
    cuttest::SetFloats(perElement, {5, 42});
    // Mapping 2 reads A by element: A index 1 selects 42 whatever t is, and B indices of -1 give
    // FLT_MAX.
    VTPlaneIntersector elem(settings, &perElement, 2, nullptr, nullptr, 99, &coords, nullptr);
    elem.InterpolateOnEdge(0, 1, 1, 1, -1, -1, nullptr, &a, nullptr, &b, nullptr, nullptr);
    EXPECT_FLOAT_EQ(42.0f, a);
    EXPECT_EQ(FLT_MAX, b);
    // Exactly the element's value, not a blend of it with itself that
    // rounds (at t = 0.3, 0.7 · 3.7 + 0.3 · 3.7 is not 3.7 in floats).
    VTCutPlaneSettings low;
    low.SetPosition(VTVector(0, 0, 1.2f));
    low.SetNormal(VTVector(0, 0, 1));
    // The plane at z = 1.2 cuts the edge from z 0 to z 4 at t = 1.2 / 4 = 0.3.
    for (float v : {0.1f, 3.7f, 123.456f}) {
        cuttest::SetFloats(perElement, {v});
        VTPlaneIntersector exact(low, &perElement, 2, nullptr, &perElement, 2, &coords, nullptr);
        exact.InterpolateOnEdge(0, 1, 0, 0, 0, 0, nullptr, &a, nullptr, &b, nullptr, &t);
        EXPECT_FLOAT_EQ(0.3f, t);
        EXPECT_EQ(v, a);
        EXPECT_EQ(v, b);
    }

    // An edge parallel to the plane does not divide by zero.
    s.InterpolateOnEdge(0, 2, 0, 1, 0, 1, &pos, nullptr, nullptr, nullptr, nullptr, &t);
    EXPECT_FALSE(std::isnan(t));
}

TEST(VTSurfaceIntersector, IndexRangesBoxAndNodeCount)
{
    VTVectorArray coords;
    cuttest::SetPoints(coords, {{0, 0, 0}, {1, 2, 3}, {-1, 0, 5}});
    VTFloatArray a, b, iso;
    cuttest::SetFloats(a, {0, 1, 2, 3});
    cuttest::SetFloats(b, {0, 1});
    cuttest::SetFloats(iso, {0, 1, 2});
    VTVectorArray vectors;
    cuttest::SetPoints(vectors, {{0, 0, 0}, {0, 0, 0}});
    VTCutPlaneSettings cps;
    VTPlaneIntersector plane(cps, &a, 1, &vectors, &b, 1, &coords, nullptr);
    struct Case {
        int node, ia, ib;
        bool plane, iso;
    };
    // A node must lie inside the coordinates and the two vectors, so node 2 fails; the A index
    // must lie inside A's four entries and the B index inside B's two; the iso intersector also
    // bounds A by its three iso values.
    const Case cases[] = {
        {1, 3, 1, true, false},  // iso: 3 is past the iso values
        {1, 2, 1, true, true},   {2, 2, 1, false, false},  // node 2 past the vectors
        {3, 0, 0, false, false}, {-1, 0, 0, false, false}, {0, 4, 0, false, false},
        {0, 0, 2, false, false}, {0, -1, 0, false, false},
    };
    VTIsoSurfaceSettings iss;
    VTIsoSurfaceIntersector isoS(iss, &iso, &a, 1, &vectors, &b, 1, &coords, nullptr);
    for (const Case& c : cases) {
        EXPECT_EQ(c.plane, plane.CheckIndexRanges(c.node, c.ia, c.ib)) << c.node << " " << c.ia << " " << c.ib;
        EXPECT_EQ(c.iso, isoS.CheckIndexRanges(c.node, c.ia, c.ib)) << c.node << " " << c.ia << " " << c.ib;
    }
    // Without mapped values the iso intersector rejects even the indices (0, 0, 0).
    VTIsoSurfaceIntersector isoNoValues(iss, &iso, nullptr, 1, nullptr, nullptr, 1, &coords, nullptr);
    EXPECT_FALSE(isoNoValues.CheckIndexRanges(0, 0, 0));
    // Without coordinates no index passes, the node count is 0 and no bounding box is returned.
    VTPlaneIntersector noCoords(cps, nullptr, 1, nullptr, nullptr, 1, nullptr, nullptr);
    EXPECT_FALSE(noCoords.CheckIndexRanges(0, 0, 0));
    EXPECT_EQ(0, noCoords.GetNumNodes());
    VTBoundingBox box;
    EXPECT_FALSE(noCoords.GetBoundingBox(box));

    EXPECT_EQ(3, plane.GetNumNodes());
    // Without a given box, the box spans the three points: min (-1, 0, 0) and max (1, 2, 5).
    ASSERT_TRUE(plane.GetBoundingBox(box));
    EXPECT_EQ(VTVector(-1, 0, 0), box.min);
    EXPECT_EQ(VTVector(1, 2, 5), box.max);
    VTBoundingBox given(0, 0, 0, 9, 9, 9);
    // A given non-empty box is returned in place of the coordinate extent.
    VTPlaneIntersector withBox(cps, nullptr, 1, nullptr, nullptr, 1, &coords, &given);
    ASSERT_TRUE(withBox.GetBoundingBox(box));
    EXPECT_EQ(VTVector(9, 9, 9), box.max);
    VTBoundingBox empty;
    empty.Reset();
    // A given box after Reset counts as absent, so the coordinate extent is used again.
    VTPlaneIntersector withEmptyBox(cps, nullptr, 1, nullptr, nullptr, 1, &coords, &empty);
    ASSERT_TRUE(withEmptyBox.GetBoundingBox(box));
    EXPECT_EQ(VTVector(1, 2, 5), box.max);
}

}  // namespace
