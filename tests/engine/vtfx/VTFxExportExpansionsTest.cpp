// The VTFx exporter's beam data: with element expansions asked for, the
// elements of an FE part carry per group the cross-section mapping, the
// directions and the eccentricities of its run, and the part gets a
// CrossSections block; each case is written into an archive on disk and read
// back through the parsed database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "VTFxTestSupport.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTOElementExpansion.h"
#include "VTOElementTypeTable.h"
#include "VTONodes.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"

namespace vtfxexportexpansionstest {

using vtfxtest::ArchiveOnDisk;

// An FE part of the element types, every element on nodes (e, e + 1, ...).
// Its table (when given) is made by the caller and owned by the part.
class BeamPart {
public:
    explicit BeamPart(const std::vector<int>& types) {
        part = new VTDataFEMPart();
        // The part is held by one reference here, which the destructor releases.
        VTRefCountClass::AddRef(part);
        VTNodes* nodes = new VTNodes();
        // Element e uses the nodes e to e + n - 1, which must stay below the eight made here.
        for (int i = 0; i < 8; ++i) nodes->AddNode(VTVector(static_cast<float>(i), 0, 0));
        part->SetNodes(nodes);
        int connects = 0;
        // The connectivity total that Allocate needs, summed over the element types' node counts.
        for (int type : types) connects += VTElementTypeTable[type].iNumNodes;
        auto* elements = new VTDataFEMElements();
        EXPECT_TRUE(elements->Allocate(static_cast<int>(types.size()), connects, true, false, false, 0, true));
        int start = 0;
        for (int e = 0; e < static_cast<int>(types.size()); ++e) {
            const int n = VTElementTypeTable[types[e]].iNumNodes;
            std::vector<int> nodeList;
            for (int i = 0; i < n; ++i) nodeList.push_back(e + i);
            // Each element's nodes start where the previous element's ended.
            elements->SetElementNodeStart(e, start);
            elements->SetElementType(e, types[e]);
            elements->SetElementNodes(e, nodeList.data());
            start += n;
        }
        part->SetElements(elements);
    }
    ~BeamPart() { VTRefCountClass::Release(part); }
    // Copying is deleted so the part is released only once.
    BeamPart(const BeamPart&) = delete;
    BeamPart& operator=(const BeamPart&) = delete;

    VTDataFEMPart* part;
};

// Element e's direction and its eccentricity k, all different.
VTVector DirectionOf(int e) { return VTVector(0.5f * e, 1, -2.0f * e); }
VTVector EccentricityOf(int e, int k) { return VTVector(static_cast<float>(e), 0.25f * k, 10.0f * e + k); }

// A table of the elements: a pipe (0), a missing section (1) and an L (2);
// element e uses the section sectionOf[e] (-1 none), DirectionOf(e) and
// EccentricityOf(e, 0..2).
VTElementExpansionManager* NewTable(const std::vector<int>& sectionOf) {
    const int n = static_cast<int>(sectionOf.size());
    // The offset vectors set below run over k = 0 to 2, three per element, which is what the
    // element block reports as its eccentricity count.
    auto* table = new VTElementExpansionManager(3);
    EXPECT_TRUE(table->SetNumItems(n, true));
    VTBeamCrossSection* pipe = VTBeamCrossSection::CreateByTypeCode(VT_BEAM_SECTION_PIPE);
    VTFloatArray values;
    // The pipe's values, in the order of the parameter names checked later: OffsetY, OffsetZ,
    // OuterDiameter, Thickness.
    for (float v : {0.5f, -0.25f, 0.3f, 0.02f}) values.Set(values.GetNumItems(), v);
    EXPECT_TRUE(pipe->SetValues(values));
    VTBeamCrossSection* angle = VTBeamCrossSection::CreateByTypeCode(VT_BEAM_SECTION_L);
    values.Truncate(0);
    for (float v : {0.0f, 0.125f, 0.2f, 0.1f, 0.01f, 0.015f, 1.0f}) values.Set(values.GetNumItems(), v);
    EXPECT_TRUE(angle->SetValues(values));
    EXPECT_EQ(table->AddExpansion(pipe), 0);
    // Index 1 holds no section; it is read back as type -999 with no parameters.
    EXPECT_EQ(table->AddExpansion(nullptr), 1);
    EXPECT_EQ(table->AddExpansion(angle), 2);
    for (int e = 0; e < n; ++e) {
        // An index of -1 leaves the element without a section, while it still gets a direction and
        // offsets.
        table->SetExpansionIndex(e, sectionOf[e]);
        table->SetOrientation(e, DirectionOf(e));
        for (int k = 0; k < 3; ++k) table->SetOffsetVector(e, k, EccentricityOf(e, k));
    }
    return table;
}

// Copies the items into a vector; an empty array gives an empty vector without reading GetData.
std::vector<int> IntsOf(const VTIntArray& a) {
    return a.GetNumItems() ? std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()) : std::vector<int>();
}
std::vector<VTVector> VectorsOf(const VTVectorArray& a) {
    return a.GetNumItems() ? std::vector<VTVector>(a.GetData(), a.GetData() + a.GetNumItems()) : std::vector<VTVector>();
}
std::vector<float> FloatsOf(const VTFloatArray& a) {
    return a.GetNumItems() ? std::vector<float>(a.GetData(), a.GetData() + a.GetNumItems()) : std::vector<float>();
}
std::vector<std::string> NamesOf(const VTStringArray& a) {
    std::vector<std::string> names;
    for (int i = 0; i < a.GetNumItems(); ++i) names.push_back(a[i].GetStr());
    return names;
}

}  // namespace vtfxexportexpansionstest

using namespace vtfxexportexpansionstest;

TEST(VTFxExportExpansions, EachRunCarriesItsSliceOfTheBeamDataAndTheSectionsAreWrittenAsReported) {
    // Two beams (pipe, missing section), a triangle without section, a beam
    // with the L: three groups, each with its own elements' data.
    const std::vector<int> types = {VT_ELEMENT_BEAM, VT_ELEMENT_BEAM, VT_ELEMENT_TRIANGLE, VT_ELEMENT_BEAM};
    // Section index per element: 0 the pipe, 1 the missing section, -1 none for the triangle, 2
    // the L.
    const std::vector<int> sectionOf = {0, 1, -1, 2};
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text entries" : "binary entries");
        BeamPart beams(types);
        // The table is handed to the elements, which hold it from here on.
        beams.part->GetElements()->SetElementExpansion(NewTable(sectionOf));
        ArchiveOnDisk archive(text);
        VTFxExport exporter;
        exporter.GetSettings().m_bExportElementExpansions = true;
        // The elements are written with ID 4, and the block's cross-sections ID is 4 as well.
        ASSERT_TRUE(exporter.WriteElements(&archive.writer, *beams.part, 4)) << ArchiveOnDisk::Message(exporter);
        archive.Reopen();

        auto* block = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 4);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetCrossSectionsID(), 4);
        EXPECT_EQ(block->GetNumEccPerElement(), 3);
        // Three groups, elements 0 and 1 as beams, 2 as the triangle, 3 as a beam, as the firstOf
        // and countOf values give.
        ASSERT_EQ(block->GetNumElementGroups(), 3);
        const int firstOf[] = {0, 2, 3};
        const int countOf[] = {2, 1, 1};
        for (int g = 0; g < 3; ++g) {
            SCOPED_TRACE(g);
            const VTFxElementGroup& group = *block->GetElementGroup(g);
            ASSERT_EQ(group.NumElements, countOf[g]);
            std::vector<int> mapping;
            std::vector<VTVector> directions;
            std::vector<VTVector> eccentricities;
            // Builds each group's expected slice from the same helpers the table was filled with,
            // three eccentricities per element.
            for (int e = firstOf[g]; e < firstOf[g] + countOf[g]; ++e) {
                mapping.push_back(sectionOf[e]);
                directions.push_back(DirectionOf(e));
                for (int k = 0; k < 3; ++k) eccentricities.push_back(EccentricityOf(e, k));
            }
            EXPECT_EQ(IntsOf(group.ElementToCrossSectionMapping), mapping);
            EXPECT_EQ(VectorsOf(group.Directions), directions);
            EXPECT_EQ(VectorsOf(group.Eccentricities), eccentricities);
        }

        auto* sections = archive.Read<VTFxCrossSectionsBlock>(VTFX_CROSS_SECTIONS, 4);
        ASSERT_NE(sections, nullptr);
        ASSERT_EQ(sections->GetNumCrossSections(), 3);
        const VTFxCrossSection& pipe = *sections->GetCrossSection(0);
        EXPECT_EQ(pipe.Type, VT_BEAM_SECTION_PIPE);
        EXPECT_EQ(NamesOf(pipe.ParameterNames),
                  (std::vector<std::string>{"OffsetY", "OffsetZ", "OuterDiameter", "Thickness"}));
        EXPECT_EQ(FloatsOf(pipe.ParameterValues), (std::vector<float>{0.5f, -0.25f, 0.3f, 0.02f}));
        const VTFxCrossSection& missing = *sections->GetCrossSection(1);
        // The missing section is written with type -999 and no parameter names or values.
        EXPECT_EQ(missing.Type, -999);
        EXPECT_EQ(missing.ParameterNames.GetNumItems(), 0);
        EXPECT_EQ(missing.ParameterValues.GetNumItems(), 0);
        const VTFxCrossSection& angle = *sections->GetCrossSection(2);
        EXPECT_EQ(angle.Type, VT_BEAM_SECTION_L);
        EXPECT_EQ(NamesOf(angle.ParameterNames),
                  (std::vector<std::string>{"OffsetY", "OffsetZ", "Height", "Width", "ThicknessWeb",
                                            "ThicknessFlange", "Orientation"}));
        EXPECT_EQ(FloatsOf(angle.ParameterValues),
                  (std::vector<float>{0.0f, 0.125f, 0.2f, 0.1f, 0.01f, 0.015f, 1.0f}));

        // Both XML entries in the archive must be well-formed.
        vtfxtest::ExpectWellFormed(archive, "Database001/Elements/Elements0004.xml");
        vtfxtest::ExpectWellFormed(archive, "Database001/CrossSections/CrossSections0004.xml");
    }
}

TEST(VTFxExportExpansions, WithoutTheSwitchOrWithoutSectionsNoBeamDataIsWritten) {
    // The beam data stand in the archive only with a CrossSections block to
    // refer to: a table without sections writes neither.
    struct Case {
        const char* name;
        bool on;
        bool table;
        bool sections;
    };
    const Case cases[] = {
        {"switch off", false, true, true},
        {"table without sections", true, true, false},
        {"no table", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BeamPart beams({VT_ELEMENT_BEAM, VT_ELEMENT_BEAM});
        if (c.table) {
            VTElementExpansionManager* table =
                c.sections ? NewTable({0, 1}) : new VTElementExpansionManager(3);
            if (!c.sections) {
                ASSERT_TRUE(table->SetNumItems(2, true));
                table->SetOrientation(0, VTVector(0, 0, 1));
            }
            beams.part->GetElements()->SetElementExpansion(table);
        }
        ArchiveOnDisk archive(true);
        VTFxExport exporter;
        exporter.GetSettings().m_bExportElementExpansions = c.on;
        ASSERT_TRUE(exporter.WriteElements(&archive.writer, *beams.part, 2)) << ArchiveOnDisk::Message(exporter);
        archive.Reopen();
        auto* block = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 2);
        ASSERT_NE(block, nullptr);
        // With no beam data, both the cross-sections ID and the eccentricity count read back as
        // -1.
        EXPECT_EQ(block->GetCrossSectionsID(), -1);
        EXPECT_EQ(block->GetNumEccPerElement(), -1);
        ASSERT_EQ(block->GetNumElementGroups(), 1);
        EXPECT_EQ(block->GetElementGroup(0)->ElementToCrossSectionMapping.GetNumItems(), 0);
        EXPECT_EQ(archive.reader.GetBlock(VTFX_CROSS_SECTIONS, 2), nullptr);
        // The archive listing is checked only where unzip is available; none of the beam data
        // entries may appear in it.
        if (vtfxtest::HaveTool("unzip")) {
            const std::string listing = vtfxtest::RunCommand("unzip -l " + archive.path).output;
            for (const char* word : {"ExpansionMapping", "Directions", "Eccentricities", "CrossSections"})
                EXPECT_EQ(listing.find(word), std::string::npos) << word << " in\n" << listing;
        }
    }
}

TEST(VTFxExportExpansions, ASectionsBlockThatCannotBeWrittenFailsTheElements) {
    // A database over an archive opened for reading refuses every write: the
    // sections, written before the elements, fail first.
    BeamPart beams({VT_ELEMENT_BEAM});
    beams.part->GetElements()->SetElementExpansion(NewTable({0}));
    ArchiveOnDisk archive(false);
    // Reopen returns the database opened for reading, which refuses every write.
    VTFxDatabase& readOnly = archive.Reopen();
    VTFxExport exporter;
    exporter.GetSettings().m_bExportElementExpansions = true;
    // Console output from the failed write is captured here.
    vorntest::ConsoleCapture console;
    EXPECT_FALSE(exporter.WriteElements(&readOnly, *beams.part, 1));
    VTError error;
    exporter.GetError(error, false);
    // The error is 1106, with the cross-section message, since the sections are written before the
    // elements.
    EXPECT_EQ(error.GetCode(), 1106);
    EXPECT_EQ(std::string(error.GetMessage().GetStr()), "Error writing cross sections.");
}

TEST(VTFxExportExpansions, ElementsTheTableDoesNotCoverHaveNoSection) {
    // A table sized for two of three elements, the second naming a section
    // past the table's three: only the first element points at a section,
    // the others at none, with zero vectors past the table.
    BeamPart beams({VT_ELEMENT_BEAM, VT_ELEMENT_BEAM, VT_ELEMENT_BEAM});
    // Element 1 names section 7, past the three in the table, and element 2 lies past the table's
    // two items.
    beams.part->GetElements()->SetElementExpansion(NewTable({0, 7}));
    ArchiveOnDisk archive(false);
    VTFxExport exporter;
    exporter.GetSettings().m_bExportElementExpansions = true;
    ASSERT_TRUE(exporter.WriteElements(&archive.writer, *beams.part, 1)) << ArchiveOnDisk::Message(exporter);
    archive.Reopen();
    auto* block = archive.Read<VTFxElementBlock>(VTFX_ELEMENTS, 1);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetNumElementGroups(), 1);
    const VTFxElementGroup& group = *block->GetElementGroup(0);
    // Only element 0 keeps its section; elements 1 and 2 map to -1.
    EXPECT_EQ(IntsOf(group.ElementToCrossSectionMapping), (std::vector<int>{0, -1, -1}));
    const VTVector zero(0, 0, 0);
    EXPECT_EQ(VectorsOf(group.Directions), (std::vector<VTVector>{DirectionOf(0), DirectionOf(1), zero}));
    // Three eccentricities for each of three elements make 9; index 5 is element 1's k = 2, and 6
    // to 8 belong to element 2, past the table, so they are zero.
    ASSERT_EQ(group.Eccentricities.GetNumItems(), 9);
    EXPECT_EQ(group.Eccentricities[5], EccentricityOf(1, 2));
    for (int k = 6; k < 9; ++k) EXPECT_EQ(group.Eccentricities[k], zero) << k;
}
