// VTFx blocks that go with the geometry and the results, written into an
// archive and read back: StateInfo, PrecomputedItem, Set, Plot2D and
// CrossSections; descriptors written by hand for the reading defaults and the
// refusals.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "VTFxTestSupport.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"

namespace vtfxblockitemstest {

using vtfxtest::ArchiveOnDisk;
using vtfxtest::MemoryDatabase;

// Copies GetNumItems() ints from GetData() into a std::vector, so whole lists compare at once and
// gtest prints both sides when they differ.
std::vector<int> ItemInts(const VTIntArray& values) {
    return std::vector<int>(values.GetData(), values.GetData() + values.GetNumItems());
}

// Same copy for floats; the callers compare with EXPECT_EQ, so every value, FLT_MAX included, must
// come back bit for bit.
std::vector<float> ItemFloats(const VTFloatArray& values) {
    return std::vector<float>(values.GetData(), values.GetData() + values.GetNumItems());
}

// The held error's code and message (the error stays held).
std::pair<int, std::string> HeldError(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, false);
    return {error.GetCode(), error.GetMessage().GetStr()};
}

// The first element of the name, in document order, under the node.
const TiXmlElement* FindItemElement(const TiXmlNode* node, const std::string& element) {
    // Each child is tested before the search descends into it, and its subtree is searched before
    // the next sibling, which gives document order; the node passed in is never matched itself.
    for (const TiXmlElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (element == e->Value()) return e;
        if (const TiXmlElement* found = FindItemElement(e, element)) return found;
    }
    return nullptr;
}

// The attribute of the first element of the name in the XML text; "?" when
// the element or the attribute is absent.
std::string ItemAttribute(const std::string& xml, const std::string& element, const std::string& name) {
    TiXmlDocument document;
    document.Parse(xml.c_str());
    // Passing the document rather than its root lets the root element itself match, as the "Set"
    // and "PrecomputedItem" lookups need.
    const TiXmlElement* found = FindItemElement(&document, element);
    const char* value = found ? found->Attribute(name.c_str()) : nullptr;
    return value ? value : "?";
}

// A plain text search rather than a parse: the name must be followed by a space, '>' or "/>", so
// asking for "Grid" does not match a longer name such as "GridX".
bool HasElement(const std::string& xml, const std::string& element) {
    return xml.find("<" + element + " ") != std::string::npos || xml.find("<" + element + ">") != std::string::npos ||
           xml.find("<" + element + "/>") != std::string::npos;
}

}  // namespace vtfxblockitemstest

// ---------------------------------------------------------------------------
// StateInfo

TEST(VTFxBlockItems, StateInfoWritesEveryStateAndReadsItBack) {
    using namespace vtfxblockitemstest;
    ArchiveOnDisk archive(false);
    // Block ID 1 gives the entry name StateInfo0001 read back below.
    VTFxStateInfoBlock block(&archive.writer, 1);
    // Every field of the first state is set away from its default, so the read-back can show that
    // each one was written.
    auto* first = new VTFxStateInfo;
    first->ID = 3;
    first->Name = "Step 3";
    first->RefValue = 0.25f;
    first->RefType = 1;
    first->ParentID = 2;
    first->Group = true;
    first->ExportInfo.PolygonModel = false;
    first->ExportInfo.VisiblePartsOnly = true;
    first->ExportInfo.VisibleSetIDs.Add(4);
    first->ExportInfo.PartFlags.Add(1);
    first->ExportInfo.PartFlags.Add(3);
    ASSERT_TRUE(block.AddState(first));
    auto* undefined = new VTFxStateInfo;  // undefined reference value, code 7 unknown
    undefined->ID = 4;
    undefined->RefType = 7;
    ASSERT_TRUE(block.AddState(undefined));
    ASSERT_TRUE(block.WriteBlock()) << ArchiveOnDisk::Message(block);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/StateInfo/StateInfo0001.xml");
    // ItemAttribute takes the first State element, which is state 3, so RefType 1 is written as
    // the word "Frequency".
    EXPECT_EQ(ItemAttribute(xml, "State", "RefType"), "Frequency");
    // The second state's RefValue is never set and keeps FLT_MAX, which is written as "Undefined".
    EXPECT_NE(xml.find("RefValue=\"Undefined\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("RefType=\"Unknown\""), std::string::npos) << xml;
    // Empty lists still get their element.
    EXPECT_NE(xml.find("<VisibleSetIDs />"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<PartFlags />"), std::string::npos) << xml;

    auto* read = archive.Read<VTFxStateInfoBlock>(VTFX_STATE_INFO, 1);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumStates(), 2);
    const VTFxStateInfo& a = *read->GetState(0);
    EXPECT_EQ(a.ID, 3);
    EXPECT_EQ(std::string(a.Name.GetStr()), "Step 3");
    EXPECT_FLOAT_EQ(a.RefValue, 0.25f);
    EXPECT_EQ(a.RefType, 1);
    EXPECT_EQ(a.ParentID, 2);
    EXPECT_TRUE(a.Group);
    EXPECT_FALSE(a.ExportInfo.PolygonModel);
    EXPECT_TRUE(a.ExportInfo.VisiblePartsOnly);
    EXPECT_FALSE(a.ExportInfo.FirstOrderNodesOnly);
    EXPECT_EQ(ItemInts(a.ExportInfo.VisibleSetIDs), std::vector<int>({4}));
    EXPECT_EQ(ItemInts(a.ExportInfo.PartFlags), std::vector<int>({1, 3}));
    const VTFxStateInfo& b = *read->GetState(1);
    // "Undefined" reads back as exactly FLT_MAX, and the code 7 does not survive because its
    // written word maps to 3 on reading.
    EXPECT_EQ(b.RefValue, FLT_MAX);
    EXPECT_EQ(b.RefType, 3);  // "Unknown" is none of the three kinds
    // FindState looks up by state ID, not by index: ID 4 sits at index 1.
    EXPECT_EQ(read->FindState(4), read->GetState(1));
}

TEST(VTFxBlockItems, StateInfoReadingDefaults) {
    using namespace vtfxblockitemstest;
    MemoryDatabase db;
    // The entry is stored under Database001 while the block's file name below omits that prefix;
    // the read succeeds, so the block's file name is resolved inside Database001.
    db.Put("Database001\\StateInfo\\StateInfo0001.xml",
           "<StateInfo ID=\"1\"><State ID=\"5\"/><State RefType=\"loadcase\" RefValue=\"2\"/></StateInfo>");
    VTFxStateInfoBlock block(&db.database, 1);
    block.SetFileName("StateInfo\\StateInfo0001.xml");
    ASSERT_TRUE(block.ReadBlock()) << HeldError(block).second;
    ASSERT_EQ(block.GetNumStates(), 2);
    const VTFxStateInfo& bare = *block.GetState(0);
    // The first State has only an ID; every other field below shows the value a missing attribute
    // reads as.
    EXPECT_EQ(bare.ID, 5);
    EXPECT_EQ(bare.RefValue, FLT_MAX);
    // A missing RefType reads as 3, whose text is "Other", not as 0.
    EXPECT_EQ(bare.RefType, 3);
    EXPECT_EQ(std::string(VTFxStateInfoBlock::GetRefTypeText(bare.RefType).GetStr()), "Other");
    EXPECT_EQ(bare.ParentID, -1);
    EXPECT_FALSE(bare.Group);
    EXPECT_TRUE(bare.ExportInfo.PolygonModel);
    EXPECT_FALSE(bare.ExportInfo.VisiblePartsOnly);
    EXPECT_FALSE(bare.ExportInfo.FirstOrderNodesOnly);
    EXPECT_EQ(bare.ExportInfo.VisibleSetIDs.GetNumItems(), 0);
    EXPECT_EQ(bare.ExportInfo.PartFlags.GetNumItems(), 0);
    const VTFxStateInfo& loadCase = *block.GetState(1);
    // The second State has no ID attribute, so it reads as -1.
    EXPECT_EQ(loadCase.ID, -1);
    // The lower-case "loadcase" still maps to 2, so the word match ignores case, and RefValue "2"
    // parses as the float 2.0.
    EXPECT_EQ(loadCase.RefType, 2);
    EXPECT_FLOAT_EQ(loadCase.RefValue, 2.0f);
}

// ---------------------------------------------------------------------------
// PrecomputedItem

TEST(VTFxBlockItems, PrecomputedItemsWriteOnlyTheChildrenOfTheirType) {
    using namespace vtfxblockitemstest;
    // The type code to write, the ItemType word expected in the descriptor, and whether the
    // ParticleTrace and Grid children should appear in it.
    struct Case {
        int type;
        const char* word;
        bool trace;
        bool grid;
    };
    // Only Cutplane keeps a Grid child and only ParticleTrace keeps a ParticleTrace child; code 9
    // is outside the table, is written as "Unknown" and reads back as 5.
    const Case cases[] = {
        {0, "Cutplane", false, true},      {1, "IsoSurface", false, false},   {2, "IsoVolume", false, false},
        {3, "CutSurface", false, false},   {4, "ParticleTrace", true, false}, {9, "Unknown", false, false},
    };
    for (const Case& c : cases) {
        // A fresh archive for each case, so each descriptor is read without the others.
        ArchiveOnDisk archive(true);
        VTFxPrecomputedItemBlock block(&archive.writer, 2);
        block.SetItemType(c.type);
        block.SetItemID(7);
        block.SetCaseID(1);
        // Both states fill the ParticleTrace and Grid data for every item type, so a missing child
        // in the descriptor can only come from the writer's filtering by type.
        for (int s = 0; s < 2; ++s) {
            auto* state = new VTFxPrecomputedState;
            state->ID = s + 1;
            state->ParticleTrace.PositionNodeBlockID = 10 + s;
            state->ParticleTrace.ScalarResultBlockID = 20 + s;  // time and vector stay -1
            state->Grid.NodeBlockID = s == 0 ? 30 : -1;          // the second state has no grid
            state->Grid.NumI = 4;
            state->Grid.NumJ = 5;
            auto* part = new VTFxPrecomputedPart;
            part->IFSBlockID = part->NodeBlockID = 40 + s;
            // Mapping 2 is written as the word "Element" and reads back as 2.
            part->FringesResultMapping = 2;
            ASSERT_TRUE(state->Parts.Add(part) >= 0);
            ASSERT_TRUE(block.AddState(state));
        }
        ASSERT_TRUE(block.WriteBlock()) << ArchiveOnDisk::Message(block);
        archive.Reopen();
        const std::string xml = archive.Entry("Database001/PrecomputedItem/PrecomputedItem0002.xml");
        EXPECT_EQ(ItemAttribute(xml, "PrecomputedItem", "ItemType"), c.word) << c.type;
        EXPECT_EQ(HasElement(xml, "ParticleTrace"), c.trace) << c.type << xml;
        EXPECT_EQ(HasElement(xml, "Grid"), c.grid) << c.type << xml;
        // Even for the ParticleTrace case the time block ID, left at -1, does not appear as an
        // attribute at all.
        EXPECT_EQ(xml.find("TimeResultBlockID"), std::string::npos) << xml;
        EXPECT_EQ(ItemAttribute(xml, "Part", "FringesResultMapping"), "Element");

        auto* read = archive.Read<VTFxPrecomputedItemBlock>(VTFX_PRECOMPUTED_ITEM, 2);
        ASSERT_NE(read, nullptr);
        // Code 9 comes back as 5 because its written word "Unknown" maps to 5.
        EXPECT_EQ(read->GetItemType(), c.type <= 4 ? c.type : 5);
        EXPECT_EQ(read->GetItemID(), 7);
        EXPECT_EQ(read->GetCaseID(), 1);
        ASSERT_EQ(read->GetNumStates(), 2);
        const VTFxPrecomputedState& s0 = *read->GetState(0);
        EXPECT_EQ(s0.ID, 1);
        ASSERT_EQ(s0.Parts.GetNumItems(), 1);
        EXPECT_EQ(s0.Parts[0]->IFSBlockID, 40);
        EXPECT_EQ(s0.Parts[0]->NodeBlockID, 40);
        EXPECT_EQ(s0.Parts[0]->FringesResultMapping, 2);
        // FringesResultBlockID was never set, so it is not written and reads back as -1.
        EXPECT_EQ(s0.Parts[0]->FringesResultBlockID, -1);
        // For types whose child was not written, the IDs set above are lost and read as -1.
        EXPECT_EQ(s0.ParticleTrace.PositionNodeBlockID, c.trace ? 10 : -1);
        EXPECT_EQ(s0.ParticleTrace.ScalarResultBlockID, c.trace ? 20 : -1);
        EXPECT_EQ(s0.ParticleTrace.TimeResultBlockID, -1);
        EXPECT_EQ(s0.Grid.NodeBlockID, c.grid ? 30 : -1);
        EXPECT_EQ(s0.Grid.NumJ, c.grid ? 5 : -1);
        // The second state's grid node block was set to -1, so it reads as -1 in every case.
        EXPECT_EQ(read->GetState(1)->Grid.NodeBlockID, -1);
    }
}

TEST(VTFxBlockItems, PrecomputedItemReadingDefaultsAndIgnoredChildren) {
    using namespace vtfxblockitemstest;
    MemoryDatabase db;
    // An IsoSurface item whose state still carries ParticleTrace and Grid children, to show that
    // the reader ignores children that do not belong to the item type.
    db.Put("Database001\\PrecomputedItem\\PrecomputedItem0001.xml",
           "<PrecomputedItem ID=\"1\" ItemType=\"isosurface\"><State ID=\"2\">"
           "<ParticleTrace PositionNodeBlockID=\"3\"/><Grid NodeBlockID=\"4\"/><Part IFSBlockID=\"5\"/>"
           "</State></PrecomputedItem>");
    VTFxPrecomputedItemBlock block(&db.database, 1);
    block.SetFileName("PrecomputedItem\\PrecomputedItem0001.xml");
    ASSERT_TRUE(block.ReadBlock()) << HeldError(block).second;
    // The lower-case "isosurface" maps to 1.
    EXPECT_EQ(block.GetItemType(), 1);
    // Absent ItemID and CaseID attributes read as -1.
    EXPECT_EQ(block.GetItemID(), -1);
    EXPECT_EQ(block.GetCaseID(), -1);
    ASSERT_EQ(block.GetNumStates(), 1);
    const VTFxPrecomputedState& state = *block.GetState(0);
    // Both children are present in the text yet read as -1, because the item type is not
    // ParticleTrace or Cutplane.
    EXPECT_EQ(state.ParticleTrace.PositionNodeBlockID, -1);
    EXPECT_EQ(state.Grid.NodeBlockID, -1);
    ASSERT_EQ(state.Parts.GetNumItems(), 1);
    EXPECT_EQ(state.Parts[0]->IFSBlockID, 5);
    // The Part carries only IFSBlockID; its missing NodeBlockID reads -1 and its missing mapping
    // reads 1.
    EXPECT_EQ(state.Parts[0]->NodeBlockID, -1);
    EXPECT_EQ(state.Parts[0]->FringesResultMapping, 1);  // "Node"

    // A missing root records nothing beyond the lookup's own error.
    VTFxPrecomputedItemBlock missing(&db.database, 2);
    missing.SetFileName("PrecomputedItem\\PrecomputedItem0002.xml");
    EXPECT_FALSE(missing.ReadBlock());
    // Unlike the other blocks in these tests, the held error here is not the wrapping 1256.
    EXPECT_NE(HeldError(missing).first, 1256);
    EXPECT_FALSE(missing.IsDataLoaded());
}

// ---------------------------------------------------------------------------
// Set

TEST(VTFxBlockItems, SetWritesOneEntryPerNonEmptyItemList) {
    using namespace vtfxblockitemstest;
    ArchiveOnDisk archive(false);
    VTFxSetBlock block(&archive.writer, 1);
    block.SetSetID(12);
    block.SetName("Welds");
    const int a[] = {1, 2, 3};
    const int c[] = {7, 8};
    // The third argument is the group's block ID, as the BlockID read back for the second group
    // shows.
    ASSERT_TRUE(block.AddItems(a, 3, 1));
    // An empty list is still kept as a group, but no data entry is written for it.
    ASSERT_TRUE(block.AddItems(nullptr, 0, 2));
    ASSERT_TRUE(block.AddItems(c, 2, 3));
    ASSERT_TRUE(block.WriteBlock()) << ArchiveOnDisk::Message(block);
    archive.Reopen();
    // Lists the archive's entries with the unzip tool, so the tool must be installed for this
    // check.
    const std::string list = vtfxtest::RunCommand("unzip -l " + archive.path).output;
    // The data entry names carry the group's number: the third group's entry stays 0003 although
    // only two data files are written, and nothing is named 0002.
    EXPECT_NE(list.find("Database001/Set/Set0001-0001.dat"), std::string::npos) << list;
    EXPECT_EQ(list.find("Database001/Set/Set0001-0002"), std::string::npos) << list;
    EXPECT_NE(list.find("Database001/Set/Set0001-0003.dat"), std::string::npos) << list;
    const std::string xml = archive.Entry("Database001/Set/Set0001.xml");
    // The total is 3 + 0 + 2 = 5 across the three lists.
    EXPECT_EQ(ItemAttribute(xml, "Set", "TotalNumItems"), "5");
    // SetItemType was never called, so the item type stays at its default, the element code 4.
    EXPECT_EQ(ItemAttribute(xml, "Set", "ItemType"), "Element");
    EXPECT_EQ(ItemAttribute(xml, "Items", "BlockType"), "Elements");

    auto* read = archive.Read<VTFxSetBlock>(VTFX_SET, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSetID(), 12);
    EXPECT_EQ(std::string(read->GetName().GetStr()), "Welds");
    EXPECT_EQ(read->GetTotalNumItems(), 5);
    // The empty group comes back too, with its BlockID and no items.
    ASSERT_EQ(read->GetNumItemGroups(), 3);
    EXPECT_EQ(ItemInts(read->GetItemGroup(0)->Items), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(read->GetItemGroup(1)->BlockID, 2);
    EXPECT_EQ(read->GetItemGroup(1)->Items.GetNumItems(), 0);
    EXPECT_EQ(ItemInts(read->GetItemGroup(2)->Items), std::vector<int>({7, 8}));
    // Freed and read again, the lists are not listed twice.
    read->FreeBlock();
    ASSERT_TRUE(read->ReadBlock());
    // Three groups again, not six: reading a second time does not append to the groups already
    // held.
    EXPECT_EQ(read->GetNumItemGroups(), 3);
}

TEST(VTFxBlockItems, OnlyElementSetsAreReadAndWritten) {
    using namespace vtfxblockitemstest;
    // Each descriptor with the expected results of ReadMetaData and of ReadBlock: " Element " is
    // accepted with its spaces, a missing ItemType counts as element, "Node" fails at the
    // metadata, while Items with BlockType "Nodes" or with no BlockType pass the metadata and fail
    // only when the block is read.
    const struct {
        const char* descriptor;
        bool metaData;
        bool block;
    } cases[] = {
        {"<Set ID=\"1\" ItemType=\" Element \"><Items BlockID=\"2\" BlockType=\"Elements\"/></Set>", true, true},
        {"<Set ID=\"1\"/>", true, true},
        {"<Set ID=\"1\" ItemType=\"Node\"/>", false, false},
        {"<Set ID=\"1\"><Items BlockID=\"2\" BlockType=\"Nodes\"/></Set>", true, false},
        {"<Set ID=\"1\"><Items BlockID=\"2\"/></Set>", true, false},
    };
    for (const auto& c : cases) {
        MemoryDatabase db;
        db.Put("Database001\\Set\\Set0001.xml", c.descriptor);
        VTFxSetBlock meta(&db.database, 1);
        meta.SetFileName("Set\\Set0001.xml");
        EXPECT_EQ(meta.ReadMetaData(), c.metaData) << c.descriptor;
        if (!c.metaData) {
            EXPECT_EQ(HeldError(meta).second, "Only element sets are supported");
        }
        EXPECT_TRUE(meta.ReadMetaData()) << "a failed metadata read is not repeated";
        // A fresh block for ReadBlock, so the metadata already read by the first block plays no
        // part.
        VTFxSetBlock block(&db.database, 1);
        block.SetFileName("Set\\Set0001.xml");
        EXPECT_EQ(block.ReadBlock(), c.block) << c.descriptor;
        EXPECT_EQ(block.IsDataLoaded(), c.block);
        if (!c.block) {
            // Here ReadBlock holds 1251 itself, not 1256 with the cause as an inner error.
            EXPECT_EQ(HeldError(block), std::make_pair(1251, std::string("Only element sets are supported")));
        }
    }
    // A missing descriptor: 1256 over the lookup's error.
    MemoryDatabase db;
    // Nothing was put in this database, so the descriptor cannot be found.
    VTFxSetBlock missing(&db.database, 3);
    missing.SetFileName("Set\\Set0003.xml");
    EXPECT_FALSE(missing.ReadMetaData());
    EXPECT_EQ(HeldError(missing).first, 1256);

    VTFxSetBlock nodes(&db.database, 4);
    // A non-element item type is refused and the type stays 4.
    EXPECT_FALSE(nodes.SetItemType(1));
    EXPECT_EQ(nodes.GetItemType(), 4);
}

// ---------------------------------------------------------------------------
// Plot2D

TEST(VTFxBlockItems, PlotVariablesRoundTripAlsoWithoutValues) {
    using namespace vtfxblockitemstest;
    ArchiveOnDisk archive(true);
    VTFx2DPlotDataBlock block(&archive.writer, 1);
    block.SetName("Curve");
    // The first variable has two values and no ID, which reads back as -1.
    auto* x = new VTFx2DPlotVariable;
    x->Name = "X Values";
    x->Values.Set(0, 0.5f);
    x->Values.Set(1, 1.5f);
    // The second variable has an ID but no values at all.
    auto* empty = new VTFx2DPlotVariable;
    empty->Name = "Y Values";
    empty->ID = 3;
    ASSERT_TRUE(block.AddVariable(x));
    ASSERT_TRUE(block.AddVariable(empty));
    ASSERT_TRUE(block.WriteBlock()) << ArchiveOnDisk::Message(block);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/Plot2D/Plot2D0001.xml");
    // The file name is written with a backslash path inside the database, numbered after the block
    // ID and the variable.
    EXPECT_EQ(ItemAttribute(xml, "File", "Filename"), "Plot2D\\Plot2D0001-0001.txt");
    // The variable without values gets no data file reference.
    EXPECT_EQ(xml.find("Plot2D0001-0002"), std::string::npos) << xml;

    auto* read = archive.Read<VTFx2DPlotDataBlock>(VTFX_PLOT2D, 1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::string(read->GetName().GetStr()), "Curve");
    ASSERT_EQ(read->GetNumVariables(), 2);
    EXPECT_EQ(std::string(read->GetVariable(0)->Name.GetStr()), "X Values");
    EXPECT_EQ(read->GetVariable(0)->ID, -1);
    EXPECT_EQ(ItemFloats(read->GetVariable(0)->Values), std::vector<float>({0.5f, 1.5f}));
    EXPECT_EQ(read->GetVariable(1)->ID, 3);
    // The empty variable still reads back, with zero values and no data file to read.
    EXPECT_EQ(read->GetVariable(1)->Values.GetNumItems(), 0);
}

TEST(VTFxBlockItems, PlotVariableWithABlankFileIsRefused) {
    using namespace vtfxblockitemstest;
    MemoryDatabase db;
    // A file name made only of blanks counts as no file name.
    db.Put("Database001\\Plot2D\\Plot2D0001.xml",
           "<Plot2D ID=\"1\"><Variable Name=\"a\"><File Filename=\" \" NumItems=\"2\"/></Variable></Plot2D>");
    VTFx2DPlotDataBlock block(&db.database, 1);
    block.SetFileName("Plot2D\\Plot2D0001.xml");
    EXPECT_FALSE(block.ReadBlock());
    EXPECT_EQ(HeldError(block), std::make_pair(1252, std::string("No data file specified for plot")));
    EXPECT_FALSE(block.IsDataLoaded());
    // The refused read leaves no variable behind and the block unloaded.
    EXPECT_EQ(block.GetNumVariables(), 0);

    // The second descriptor names a .dat entry that is never put in the database, so reading its
    // values fails with another message.
    db.Put("Database001\\Plot2D\\Plot2D0002.xml",
           "<Plot2D ID=\"2\"><Variable><File Filename=\"Plot2D\\Plot2D0002-0001.dat\" NumItems=\"4\"/></Variable>"
           "</Plot2D>");
    VTFx2DPlotDataBlock missingData(&db.database, 2);
    missingData.SetFileName("Plot2D\\Plot2D0002.xml");
    EXPECT_FALSE(missingData.ReadBlock());
    EXPECT_EQ(HeldError(missingData).second, "Error reading plot data");
}

// ---------------------------------------------------------------------------
// CrossSections

TEST(VTFxBlockItems, CrossSectionParametersAreNamedAttributes) {
    using namespace vtfxblockitemstest;
    ArchiveOnDisk archive(false);
    VTFxCrossSectionsBlock block(&archive.writer, 5);
    auto* pipe = new VTFxCrossSection;
    // Type 1 is written as "PIPE"; its second value, FLT_MAX, is written as "Undefined".
    pipe->Type = 1;
    pipe->ParameterNames.Set(0, "D");
    pipe->ParameterNames.Set(1, "T");
    pipe->ParameterValues.Set(0, 0.5f);
    pipe->ParameterValues.Set(1, FLT_MAX);
    auto* box = new VTFxCrossSection;  // three names, two values
    box->Type = 2;
    box->ParameterNames.Set(0, "H");
    box->ParameterNames.Set(1, "W");
    box->ParameterNames.Set(2, "T");
    box->ParameterValues.Set(0, 1.0f);
    box->ParameterValues.Set(1, 2.0f);
    auto* odd = new VTFxCrossSection;
    // Type 42 is not in the table: it is written as "UNKNOWN" and reads back as -999 with no
    // parameters.
    odd->Type = 42;
    // AddCrossSection returns the index of the new entry.
    ASSERT_EQ(block.AddCrossSection(pipe), 0);
    ASSERT_EQ(block.AddCrossSection(box), 1);
    ASSERT_EQ(block.AddCrossSection(odd), 2);
    ASSERT_TRUE(block.WriteBlock()) << ArchiveOnDisk::Message(block);
    archive.Reopen();
    const std::string xml = archive.Entry("Database001/CrossSections/CrossSections0005.xml");
    // Each parameter becomes an attribute named after it, in name order after Type, with six
    // decimals.
    EXPECT_NE(xml.find("Type=\"PIPE\" D=\"0.500000\" T=\"Undefined\""), std::string::npos) << xml;
    // The box's third name has no value, so the element ends after W and T is not written.
    EXPECT_NE(xml.find("Type=\"BOX\" H=\"1.000000\" W=\"2.000000\" />"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Type=\"UNKNOWN\""), std::string::npos) << xml;

    auto* read = archive.Read<VTFxCrossSectionsBlock>(VTFX_CROSS_SECTIONS, 5);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetNumCrossSections(), 3);
    const VTFxCrossSection& p = *read->GetCrossSection(0);
    EXPECT_EQ(p.Type, 1);
    ASSERT_EQ(p.ParameterNames.GetNumItems(), 2);
    EXPECT_EQ(std::string(p.ParameterNames[0].GetStr()), "D");
    EXPECT_EQ(std::string(p.ParameterNames[1].GetStr()), "T");
    // "Undefined" reads back as FLT_MAX.
    EXPECT_EQ(ItemFloats(p.ParameterValues), std::vector<float>({0.5f, FLT_MAX}));
    // Only the two written values of the box come back.
    EXPECT_EQ(read->GetCrossSection(1)->ParameterValues.GetNumItems(), 2);
    EXPECT_EQ(read->GetCrossSection(2)->Type, -999);
    EXPECT_EQ(read->GetCrossSection(2)->ParameterNames.GetNumItems(), 0);
}

TEST(VTFxBlockItems, CrossSectionReadingTakesEveryAttributeAfterTheFirst) {
    using namespace vtfxblockitemstest;
    MemoryDatabase db;
    // "pipe" is lower case, "0.5abc" is not a whole number, the second element puts D before Type,
    // and the third has no attributes.
    db.Put("Database001\\CrossSections\\CrossSections0001.xml",
           "<CrossSections ID=\"1\"><CrossSection Type=\"pipe\" D=\"0.5abc\" T=\"2\"/>"
           "<CrossSection D=\"1\" Type=\"BAR\"/><CrossSection/></CrossSections>");
    VTFxCrossSectionsBlock block(&db.database, 1);
    block.SetFileName("CrossSections\\CrossSections0001.xml");
    ASSERT_TRUE(block.ReadBlock()) << HeldError(block).second;
    ASSERT_EQ(block.GetNumCrossSections(), 3);
    const VTFxCrossSection& a = *block.GetCrossSection(0);
    // The lower-case "pipe" still reads as 1.
    EXPECT_EQ(a.Type, 1);
    // A value with trailing letters reads as FLT_MAX rather than as 0.5.
    EXPECT_EQ(ItemFloats(a.ParameterValues), std::vector<float>({FLT_MAX, 2.0f}));
    const VTFxCrossSection& b = *block.GetCrossSection(1);  // D is lost, Type read twice
    // "BAR" maps to 6.
    EXPECT_EQ(b.Type, 6);
    // Because the first attribute, D, is skipped, Type is taken again as a parameter, and its text
    // "BAR" is no number, so its value is FLT_MAX.
    ASSERT_EQ(b.ParameterNames.GetNumItems(), 1);
    EXPECT_EQ(std::string(b.ParameterNames[0].GetStr()), "Type");
    EXPECT_EQ(ItemFloats(b.ParameterValues), std::vector<float>({FLT_MAX}));
    // An element with no attributes gives no parameters.
    EXPECT_EQ(block.GetCrossSection(2)->ParameterNames.GetNumItems(), 0);
}
