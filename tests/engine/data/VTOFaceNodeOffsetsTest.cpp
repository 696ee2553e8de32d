// Face-node offsets of element sets with per-element types: the cached
// prefix table against a plain sum, its invalidation, the fallback without
// memory and the cost over a large model.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <vector>

#include "ElementModels.h"
#include "VTOElementFaces.h"

namespace {

// Face-node count of one element type, straight from its face rows.
int RowNodes(int iType)
{
    const VTElementTypeRecord& record = VTElementTypeTable[iType];
    int n = 0;
    for (int f = 0; f < record.iNumFaces; f++) n += record.pFaces[f][0];
    return n;
}

// The offset of a face by the plain definition: the face rows of every
// earlier element, then the rows of the earlier faces of this one.
int PlainOffset(const std::vector<int>& types, int iElement, int iFace)
{
    int iOffset = 0;
    for (int e = 0; e < iElement; e++) iOffset += RowNodes(types[e]);
    if (iElement == (int)types.size()) return iOffset;
    const VTElementTypeRecord& record = VTElementTypeTable[types[iElement]];
    for (int f = 0; f < iFace && f < record.iNumFaces; f++) iOffset += record.pFaces[f][0];
    return iOffset;
}

// A set with the given types and consecutive node stretches.
void FillTypes(VTDataFEMElements* pElements, const std::vector<int>& types)
{
    std::vector<elementmodels::Element> elements;
    int iNode = 0;
    for (int t : types) {
        std::vector<int> nodes(VTElementTypeTable[t].iNumNodes);
        for (int& n : nodes) n = iNode++;
        elements.push_back({t, nodes});
    }
    elementmodels::Fill(pElements, elements);
}

// The types the set reports, element by element.
std::vector<int> TypesOf(const VTDataFEMElements& elements)
{
    std::vector<int> types;
    for (int e = 0; e < elements.GetNumElements(); e++) types.push_back(elements.GetElementType(e));
    return types;
}

// Every face of every element (and one face past the last), plus the end
// of the set, against the plain sum.
void ExpectPlainOffsets(const VTDataFEMElements& elements, const char* what)
{
    const std::vector<int> types = TypesOf(elements);
    const int n = (int)types.size();
    for (int e = 0; e < n; e++) {
        const int iFaces = VTElementTypeTable[types[e]].iNumFaces;
        for (int f = 0; f <= iFaces; f++)
            ASSERT_EQ(elements.GetElementSurfaceNodeOffset(e, (VTubyte)f), PlainOffset(types, e, f))
                << what << ": element " << e << " face " << f;
    }
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(n, 0), PlainOffset(types, n, 0)) << what;
}

const std::vector<int> kMixed = {VT_ELEMENT_HEXAHEDRON_20, VT_ELEMENT_TETRAHEDRON_10, VT_ELEMENT_QUAD,
                                 VT_ELEMENT_BEAM,          VT_ELEMENT_PENTAHEDRON_15, VT_ELEMENT_POINT,
                                 VT_ELEMENT_HEXAHEDRON,    VT_ELEMENT_PYRAMID_13,     VT_ELEMENT_TRIANGLE_6,
                                 VT_ELEMENT_HEXAHEDRON_20};

}  // namespace

TEST(VTFaceNodeOffsets, MixedTypesMatchThePlainSum)
{
    VTDataFEMElements elements;
    FillTypes(&elements, kMixed);
    ExpectPlainOffsets(elements, "mixed");

    // Hexahedron_20: six rows of 8; Tetrahedron_10: four rows of 6.
    const struct {
        int iElement, iFace, iExpected;
    } fixed[] = {{0, 0, 0}, {0, 5, 40}, {1, 0, 48}, {1, 3, 66}, {2, 0, 72}};
    for (const auto& c : fixed)
        EXPECT_EQ(elements.GetElementSurfaceNodeOffset(c.iElement, (VTubyte)c.iFace), c.iExpected)
            << c.iElement << "/" << c.iFace;

    // Outside the set: nothing to read, -1.
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(-1, 0), -1);
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset((int)kMixed.size() + 1, 0), -1);
}

TEST(VTFaceNodeOffsets, CacheFollowsEveryChangeOfTypesAndCount)
{
    const struct {
        const char* what;
        std::function<void(VTDataFEMElements&)> change;
    } cases[] = {
        {"type of one element",
         [](VTDataFEMElements& e) { ASSERT_TRUE(e.SetElementType(1, VT_ELEMENT_HEXAHEDRON_20)); }},
        {"type of the first element", [](VTDataFEMElements& e) { ASSERT_TRUE(e.SetElementType(0, VT_ELEMENT_BEAM)); }},
        {"more elements", [](VTDataFEMElements& e) { ASSERT_TRUE(e.SetNumElements(14)); }},
        {"more elements, then a type",
         [](VTDataFEMElements& e) {
             ASSERT_TRUE(e.SetNumElements(12));
             ASSERT_TRUE(e.SetElementType(11, VT_ELEMENT_TETRAHEDRON_10));
         }},
        {"fewer elements", [](VTDataFEMElements& e) { ASSERT_TRUE(e.SetNumElements(4)); }},
        {"start past the count", [](VTDataFEMElements& e) { ASSERT_TRUE(e.SetElementNodeStart(10, 0)); }},
        {"start far past the capacity", [](VTDataFEMElements& e) { ASSERT_TRUE(e.SetElementNodeStart(40, 0)); }},
        {"write through the type buffer",
         [](VTDataFEMElements& e) { e.GetElementTypeArray()[2] = VT_ELEMENT_PENTAHEDRON_15; }},
        {"write through a kept type buffer",
         [](VTDataFEMElements& e) {
             int* piTypes = e.GetElementTypeArray();
             EXPECT_GT(e.GetElementSurfaceNodeOffset(9, 0), 0);
             piTypes[3] = VT_ELEMENT_HEXAHEDRON;
             e.InvalidateFaceNodeOffsets();
         }},
        {"count cut through the starts",
         [](VTDataFEMElements& e) { ASSERT_TRUE(e.GetElementStarts().Resize(6, -1, true)); }},
        {"reallocated", [](VTDataFEMElements& e) { FillTypes(&e, {VT_ELEMENT_TETRAHEDRON_10, VT_ELEMENT_QUAD}); }},
        {"cleared, then per-element types again",
         [](VTDataFEMElements& e) {
             e.Clear();
             ASSERT_TRUE(e.Allocate(3, 0, false, false, false, 0, true));
             e.SetElementType(VT_ELEMENT_TETRAHEDRON);
             ASSERT_TRUE(e.SetElementType(2, VT_ELEMENT_HEXAHEDRON_20));
         }},
    };
    for (const auto& c : cases) {
        VTDataFEMElements elements;
        FillTypes(&elements, kMixed);
        ExpectPlainOffsets(elements, "before");
        c.change(elements);
        // One build after the change serves every later query.
        const int iBuilds = VTTestGetFaceNodeOffsetBuilds();
        ExpectPlainOffsets(elements, c.what);
        ExpectPlainOffsets(elements, c.what);
        EXPECT_EQ(VTTestGetFaceNodeOffsetBuilds(), iBuilds + 1) << c.what;
    }

    // A copy has its own table: changing either leaves the other's offsets right.
    VTDataFEMElements original;
    FillTypes(&original, kMixed);
    ExpectPlainOffsets(original, "original");
    VTDataFEMElements* pCopy = original.CreateCopy();
    ASSERT_NE(pCopy, nullptr);
    ExpectPlainOffsets(*pCopy, "copy");
    ASSERT_TRUE(pCopy->SetElementType(0, VT_ELEMENT_POINT));
    ASSERT_TRUE(original.SetElementType(1, VT_ELEMENT_HEXAHEDRON_20));
    ExpectPlainOffsets(*pCopy, "changed copy");
    ExpectPlainOffsets(original, "changed original");
    EXPECT_EQ(pCopy->GetElementSurfaceNodeOffset(1, 0), 0);
    EXPECT_EQ(original.GetElementSurfaceNodeOffset(2, 0), 96);
    delete pCopy;
}

TEST(VTFaceNodeOffsets, CommonTypeMultipliesAndRefusesOverflow)
{
    VTDataFEMElements elements;
    ASSERT_TRUE(elements.Allocate(4, 0, false, false, false, 0, true));
    elements.SetElementType(VT_ELEMENT_HEXAHEDRON_20);
    const int iBuilds = VTTestGetFaceNodeOffsetBuilds();
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(3, 2), 3 * 48 + 16);
    // Offsets past INT_MAX are refused instead of wrapping.
    const int iLast = INT_MAX / 48;
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(iLast, 0), iLast * 48);
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(iLast, 5), -1);
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(iLast + 1, 0), -1);
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(-1, 0), -1);
    EXPECT_EQ(VTTestGetFaceNodeOffsetBuilds(), iBuilds);

    // A common type set after a table was built is seen at once.
    VTDataFEMElements mixed;
    FillTypes(&mixed, kMixed);
    ExpectPlainOffsets(mixed, "mixed");
    mixed.Clear();
    ASSERT_TRUE(mixed.Allocate(2, 0, false, false, false, 0, true));
    mixed.SetElementType(VT_ELEMENT_TETRAHEDRON_10);
    EXPECT_EQ(mixed.GetElementSurfaceNodeOffset(1, 1), 24 + 6);
}

TEST(VTFaceNodeOffsets, WithoutMemoryForTheTableTheSumIsWalked)
{
    VTDataFEMElements elements;
    FillTypes(&elements, kMixed);
    const int iBuilds = VTTestGetFaceNodeOffsetBuilds();
    VTTestSetAllocFailures(1000);
    ExpectPlainOffsets(elements, "no memory");
    VTTestSetAllocFailures(0);
    EXPECT_EQ(VTTestGetFaceNodeOffsetBuilds(), iBuilds);
    // Memory back: the table is built on the next query.
    ExpectPlainOffsets(elements, "memory back");
    EXPECT_EQ(VTTestGetFaceNodeOffsetBuilds(), iBuilds + 1);
}

TEST(VTFaceNodeOffsets, EveryElementOfALargeMixedModelInOnePass)
{
    const int n = 200000;
    const int cycle[] = {VT_ELEMENT_HEXAHEDRON_20, VT_ELEMENT_TETRAHEDRON_10, VT_ELEMENT_QUAD, VT_ELEMENT_HEXAHEDRON,
                         VT_ELEMENT_BEAM, VT_ELEMENT_PENTAHEDRON_15, VT_ELEMENT_TRIANGLE};
    const int iCycle = (int)(sizeof(cycle) / sizeof(cycle[0]));
    VTDataFEMElements elements;
    ASSERT_TRUE(elements.Allocate(n, 0, true, false, false, 0, true));
    int* piTypes = elements.GetElementTypeArray();
    for (int e = 0; e < n; e++) piTypes[e] = cycle[(e * 5 + e / 3) % iCycle];

    const int iBuilds = VTTestGetFaceNodeOffsetBuilds();
    const auto start = std::chrono::steady_clock::now();
    int iExpected = 0;
    for (int e = 0; e < n; e++) {
        ASSERT_EQ(elements.GetElementSurfaceNodeOffset(e, 0), iExpected) << e;
        iExpected += RowNodes(piTypes[e]);
    }
    EXPECT_EQ(elements.GetElementSurfaceNodeOffset(n, 0), iExpected);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // One linear pass for all of them; summing per query would walk some
    // 2e10 elements and take minutes.
    EXPECT_EQ(VTTestGetFaceNodeOffsetBuilds(), iBuilds + 1);
    EXPECT_LT(seconds, 5.0);
}
