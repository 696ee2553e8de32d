// Contour lines of a part surface: the level cut of fan triangles at regular
// and legend levels, the element-node pass, skipped polygons and undefined
// values, and a level count read from a file that must not stall drawing.
#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <vector>

#include "../data/ElementModels.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOColorLegend.h"
#include "VTODataFEMElements.h"
#include "VTODataResults.h"
#include "VTOIFSGeometry.h"
#include "VTOPartResults.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOResultSettings.h"

namespace contourlinestest {

// A surface of the given polygons (node lists; element e per polygon).
VTPartIFS* Surface(const std::vector<std::vector<int>>& polygons, const std::vector<int>& elements = {}) {
    int connects = 0;
    for (const auto& p : polygons) connects += int(p.size());
    VTPartIFS* surface = new VTPartIFS();
    VTRefCountClass::AddRef(surface);
    EXPECT_TRUE(surface->GetIFS()->Allocate(int(polygons.size()), connects, true, 0, false, false, false));
    for (size_t i = 0; i < polygons.size(); ++i)
        EXPECT_TRUE(surface->GetIFS()->AddPolygon(polygons[i].data(), VTubyte(polygons[i].size()),
                                                  i < elements.size() ? elements[i] : -1));
    surface->GetIFS()->ComputePolygonSizeCode();
    return surface;
}

VTDataPartScalarResult* Values(int mapping, const std::vector<float>& values) {
    VTDataPartScalarResult* data = new VTDataPartScalarResult();
    EXPECT_TRUE(data->SetNumResults(int(values.size()), false));
    for (size_t i = 0; i < values.size(); ++i) (*data->GetValueArray())[int(i)] = values[i];
    data->SetMapping(mapping);
    return data;
}

// Settings with the number of contour levels.
void SetLevels(VTScalarSettings& settings, int levels) {
    VTPropertyGroupAPI group;
    group.SetClassType(VT_CT_SCALAR_SETTINGS);
    group.SetInt(7009, levels);
    settings.ApplyPropertyGroup(group);
    ASSERT_EQ(levels, settings.GetNumContourLevels());
}

class ContourLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        legend.SetLegendMode(VTColorLegend::MODE_INTERPOLATED);
        legend.SetRange(VTFloatRange(0.0f, 17.0f), false);
        SetLevels(settings, 17);
        for (int i = 0; i < 8; ++i) positions.Set(i, VTVector(float(i % 4), float(i / 4), 0.0f));
    }
    void TearDown() override { VTRefCountClass::Release(surface); }

    bool Compute(const std::vector<std::vector<int>>& polygons, int mapping, const std::vector<float>& values,
                 const VTDataFEMElements* elements = nullptr, const std::vector<int>& polygonElements = {}) {
        VTRefCountClass::Release(surface);
        surface = Surface(polygons, polygonElements);
        lines.SetDataResult(Values(mapping, values));
        return lines.ComputeContourLines(&settings, &legend, surface, &positions, elements, nullptr, 0);
    }
    std::vector<float> NodeLevels() const {
        std::vector<float> out;
        for (int i = 0; i < lines.GetNodeLineValues().GetNumItems(); ++i) out.push_back(lines.GetNodeLineValues()[i]);
        return out;
    }

    VTColorLegend legend;
    VTScalarSettings settings;
    VTVectorArray positions;
    VTPartContourLines lines;
    VTPartIFS* surface = nullptr;
};

TEST_F(ContourLinesTest, TriangleOnALevelGivesNoSegmentButAFlatEdgeDoes) {
    // All three values on level 2: the half-open test crosses no edge.
    ASSERT_TRUE(Compute({{0, 1, 4}}, VT_MAPPING_NODE, {2, 2, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(0, lines.GetNodeLineValues().GetNumItems());

    // Edge 0-1 lies on level 2 within the tolerance, node 4 is above it.
    ASSERT_TRUE(Compute({{0, 1, 4}}, VT_MAPPING_NODE, {2.0f, 2.000001f, 0, 0, 3.5f, 0, 0, 0}));
    ASSERT_EQ(std::vector<float>({2.0f, 3.0f}), NodeLevels());
    const VTVectorArray& p = lines.GetNodeLines();
    EXPECT_EQ(VTVector(0, 0, 0), p[0]);
    EXPECT_EQ(VTVector(1, 0, 0), p[1]);
}

TEST_F(ContourLinesTest, SeventeenLevelsOnZeroToSeventeen) {
    // A quad rising from 0 to 17 along x: levels 0 .. 16, each cut once per
    // fan triangle that spans it; 17 itself has no level.
    positions.Set(1, VTVector(17, 0, 0));
    positions.Set(5, VTVector(17, 1, 0));
    ASSERT_TRUE(Compute({{0, 1, 5, 4}}, VT_MAPPING_NODE, {0, 17, 0, 0, 0, 17, 0, 0}));
    std::vector<float> levels = NodeLevels();
    ASSERT_FALSE(levels.empty());
    for (float v : levels) EXPECT_TRUE(v >= 0.0f && v <= 16.0f && v == float(int(v))) << v;
    for (int k = 0; k <= 16; ++k) EXPECT_NE(levels.end(), std::find(levels.begin(), levels.end(), float(k))) << k;
    // Each segment lies at x = its level.
    const VTVectorArray& p = lines.GetNodeLines();
    for (int s = 0; s < int(levels.size()); ++s) {
        EXPECT_NEAR(levels[size_t(s)], p[2 * s].x, 1e-4f);
        EXPECT_NEAR(levels[size_t(s)], p[2 * s + 1].x, 1e-4f);
    }

    // All values precisely 17: no line.
    ASSERT_TRUE(Compute({{0, 1, 5, 4}}, VT_MAPPING_NODE, {17, 17, 17, 17, 17, 17, 17, 17}));
    EXPECT_EQ(0, lines.GetNodeLineValues().GetNumItems());
}

TEST_F(ContourLinesTest, LegendLevelsAndNegativeCounts) {
    SetLevels(settings, -1);
    // Interpolated legend: no levels, false and no lines.
    EXPECT_FALSE(Compute({{0, 1, 4}}, VT_MAPPING_NODE, {0, 5, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(0, lines.GetNodeLines().GetNumItems());

    // Three legend levels [0, 2], [2, 6], [6, 10]: lines at 2 and 6 with the
    // line value 0.99 into each level.
    legend.SetLegendMode(VTColorLegend::MODE_LEVELS);
    ASSERT_TRUE(legend.SetNumLevels(3, false));
    const float bounds[4] = {0, 2, 6, 10};
    for (int k = 0; k < 3; ++k) legend.GetLevel(k)->range = VTFloatRange(bounds[k], bounds[k + 1]);
    ASSERT_TRUE(Compute({{0, 1, 4}}, VT_MAPPING_NODE, {0, 5, 0, 0, 10, 0, 0, 0}));
    std::vector<float> levels = NodeLevels();
    ASSERT_EQ(2u, levels.size());
    EXPECT_FLOAT_EQ(0.0f + 0.99f * 2.0f, levels[0]);
    EXPECT_FLOAT_EQ(2.0f + 0.99f * 4.0f, levels[1]);
}

TEST_F(ContourLinesTest, ShortPolygonsAndUndefinedValuesGiveNone) {
    ASSERT_TRUE(Compute({{0}, {0, 1}}, VT_MAPPING_NODE, {0, 17, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(0, lines.GetNodeLines().GetNumItems());
    ASSERT_TRUE(Compute({{0, 1, 4}}, VT_MAPPING_NODE, {0, FLT_MAX, 0, 0, 17, 0, 0, 0}));
    EXPECT_EQ(0, lines.GetNodeLines().GetNumItems());
    // Node indices past the positions or values are no vertex.
    ASSERT_TRUE(Compute({{0, 1, 40}}, VT_MAPPING_NODE, {0, 17, 0, 0, 17, 0, 0, 0}));
    EXPECT_EQ(0, lines.GetNodeLines().GetNumItems());
}

TEST_F(ContourLinesTest, ElementMappingsGiveNodeLinesOnly) {
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTRefCountClass::AddRef(elements);
    elementmodels::Fill(elements, {{VT_ELEMENT_QUAD, {0, 1, 5, 4}}});
    for (int mapping : {2, 4, 5}) {
        VTDataPartScalarResult* data = Values(mapping, {1, 2, 3, 4});
        VTFloatArray* average = new VTFloatArray();
        for (int i = 0; i < 8; ++i) average->Set(i, float(i));
        data->SetNodeValues(average);
        VTRefCountClass::Release(surface);
        surface = Surface({{0, 1, 5, 4}}, {0});
        lines.SetDataResult(data);
        ASSERT_TRUE(lines.ComputeContourLines(&settings, &legend, surface, &positions, elements, nullptr, 0));
        EXPECT_GT(lines.GetNodeLines().GetNumItems(), 0) << mapping;
        EXPECT_EQ(0, lines.GetElementNodeLines().GetNumItems()) << mapping;
    }
    // Per element node: the element's own value at each vertex.
    ASSERT_TRUE(Compute({{0, 1, 5, 4}}, VT_MAPPING_ELEMENT_NODE, {0, 4.5f, 4.5f, 0}, elements, {0}));
    ASSERT_GT(lines.GetElementNodeLineValues().GetNumItems(), 0);
    for (int s = 0; s < lines.GetElementNodeLineValues().GetNumItems(); ++s)
        EXPECT_LE(lines.GetElementNodeLineValues()[s], 4.0f);
    VTRefCountClass::Release(elements);
}

TEST_F(ContourLinesTest, HugeLevelCountEndsAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    SetLevels(settings, 1000000000);
    EXPECT_FALSE(Compute({{0, 1, 5, 4}}, VT_MAPPING_NODE, {0, 17, 0, 0, 0, 17, 0, 0}));
    EXPECT_EQ(0, lines.GetNodeLines().GetNumItems());
    // The largest count the colour indices hold still visits only the
    // levels inside each triangle.
    SetLevels(settings, VTPartContourLines::MAX_CONTOUR_LEVELS);
    ASSERT_TRUE(Compute({{0, 1, 5, 4}}, VT_MAPPING_NODE, {0, 0.001f, 0, 0, 0, 0.001f, 0, 0}));
    EXPECT_LT(lines.GetNodeLineValues().GetNumItems(), 20);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace contourlinestest
