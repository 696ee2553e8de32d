// VTFx blocks: entry names, the factory, the descriptor's root checked
// against the table of contents, the word tables, and what the block
// classes hold, fill and drop.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include <zip.h>

#include "VTFxTestSupport.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxXml.h"

namespace vtfxblockstest {

using MemoryDatabase = vtfxtest::MemoryDatabase;

// Returns only the message text of the held error, for comparison with the expected wording.
std::string Message(VTErrorBase& holder) {
    VTError error;
    holder.GetError(error, true);
    return error.GetMessage().GetStr();
}

}  // namespace vtfxblockstest

// ---------------------------------------------------------------------------
// Base and factory

TEST(VTFxBlock, EntryNamesAndTheFactory) {
    // No database is needed for entry names; the ID is padded to four digits, and 12345, already
    // longer, is kept whole.
    VTFxNodeBlock nodes(nullptr, 1);
    VTFxResultBlock results(nullptr, 12345);
    EXPECT_EQ(std::string(nodes.GetEntryName().GetStr()), "Nodes\\Nodes0001");
    EXPECT_EQ(std::string(results.GetEntryName().GetStr()), "Results\\Results12345");

    // These type codes and the out-of-range values have no block class, so the factory returns
    // null.
    for (int type : {6, 7, 9, 13, 19, -1, 999999}) EXPECT_EQ(VTFxCreateBlock(type, nullptr, 1), nullptr) << type;
    // Each remaining code from 0 to 18 gives a block of that type with the ID passed in, and its
    // reference count starts at 0; AddRef and Release raise the count to one and drop it again.
    for (int type : {0, 1, 2, 3, 4, 5, 8, 10, 11, 12, 14, 15, 16, 17, 18}) {
        VTFxBlock* block = VTFxCreateBlock(type, nullptr, 4);
        ASSERT_NE(block, nullptr) << type;
        EXPECT_EQ(block->GetBlockType(), type);
        EXPECT_EQ(block->GetID(), 4);
        EXPECT_EQ(VTRefCountClass::GetRefCount(block), 0);
        VTRefCountClass::AddRef(block);
        VTRefCountClass::Release(block);
    }
    // VTFX_GEOMETRY gives a VTFxGeometryBlock; its count was never raised here, and it is deleted
    // directly.
    VTFxBlock* geometry = VTFxCreateBlock(VTFX_GEOMETRY, nullptr, 1);
    EXPECT_NE(dynamic_cast<VTFxGeometryBlock*>(geometry), nullptr);
    delete geometry;
    VTFxGeometryInfoBlock_VTFx3 info(nullptr, 1);
    // This block cannot be written, and the refusal records no error.
    EXPECT_FALSE(info.WriteBlock());
    EXPECT_FALSE(info.HasError());
}

TEST(VTFxBlock, TheDescriptorRootMustMatchTheTableOfContents) {
    using namespace vtfxblockstest;
    MemoryDatabase db;
    // Each descriptor with the inner error code and message expected; 0 means the read succeeds. A
    // wrong root element, an ID other than the one in the table of contents, or a missing ID (read
    // as -1) give 1251; an unclosed tag gives 1105 with an empty message.
    const struct {
        const char* xml;
        int code;
        const char* message;
    } cases[] = {
        {"<Elements ID=\"1\"/>", 1251, "Illegal root element in Nodes block Xml 'Nodes\\Nodes0001.xml'"},
        {"<Nodes ID=\"2\"/>", 1251, "Nodes block ID 2 in 'Nodes\\Nodes0001.xml' does not match ID 1 in Database-TOC"},
        {"<Nodes/>", 1251, "Nodes block ID -1 in 'Nodes\\Nodes0001.xml' does not match ID 1 in Database-TOC"},
        {"<Nodes ID=\"1\">", 1105, ""},
        {"<Nodes ID=\"1\"/>", 0, ""},
    };
    // The block's ReadBlock records 1256 over the lookup's error.
    for (const auto& c : cases) {
        // The same entry is overwritten in each case, since the database is shared.
        db.Put("Database001\\Nodes\\Nodes0001.xml", c.xml);
        VTFxNodeBlock nodes(&db.database, 1);
        nodes.SetFileName("Nodes\\Nodes0001.xml");
        EXPECT_EQ(nodes.ReadBlock(), c.code == 0) << c.xml;
        EXPECT_EQ(nodes.IsDataLoaded(), c.code == 0) << c.xml;
        VTError error;
        nodes.GetError(error, true);
        // Every failure holds 1256 on top, with the specific cause as its inner error.
        EXPECT_EQ(error.GetCode(), c.code == 0 ? 0 : 1256) << c.xml;
        if (c.code == 0) continue;
        ASSERT_NE(error.GetInnerError(), nullptr) << c.xml;
        EXPECT_EQ(error.GetInnerError()->GetCode(), c.code) << c.xml;
        EXPECT_EQ(std::string(error.GetInnerError()->GetMessage().GetStr()), c.message) << c.xml;
    }
    // A second ReadBlock without FreeBlock reads nothing.
    VTFxStateInfoBlock states(&db.database, 1);
    states.SetFileName("StateInfo\\StateInfo0001.xml");
    // The descriptor is put after SetFileName; its text is only looked at when ReadBlock runs.
    db.Put("Database001\\StateInfo\\StateInfo0001.xml", "<StateInfo ID=\"1\"/>");
    ASSERT_TRUE(states.ReadBlock());
    db.Put("Database001\\StateInfo\\StateInfo0001.xml", "<Broken");
    // The block is already loaded, so the broken text is not read and the call still succeeds.
    EXPECT_TRUE(states.ReadBlock());
    states.FreeBlock();
    // After FreeBlock the broken text is read, giving 1256 with the parse error 1105 inside.
    EXPECT_FALSE(states.ReadBlock());
    VTError stateError;
    states.GetError(stateError, true);
    EXPECT_EQ(stateError.GetCode(), 1256);
    ASSERT_NE(stateError.GetInnerError(), nullptr);
    EXPECT_EQ(stateError.GetInnerError()->GetCode(), 1105);
}

TEST(VTFxBlock, AFailedReadFreesWhatTheBlockHeld) {
    using namespace vtfxblockstest;
    MemoryDatabase db;
    VTFxSetBlock set(&db.database, 1);
    set.SetFileName("Set\\Set0001.xml");
    const int items[] = {1, 2, 3};
    // The block holds one group of three items with block ID 4 before the read.
    ASSERT_TRUE(set.AddItems(items, 3, 4));
    db.Put("Database001\\Set\\Set0001.xml", "<Nodes ID=\"1\"/>");
    // The descriptor's root is Nodes, not Set, so the read fails.
    EXPECT_FALSE(set.ReadBlock());
    ASSERT_EQ(set.GetNumItemGroups(), 1);
    // The failed read dropped the items but kept the group and its BlockID.
    EXPECT_EQ(set.GetItemGroup(0)->Items.GetNumItems(), 0);
    EXPECT_EQ(set.GetItemGroup(0)->BlockID, 4);
    EXPECT_FALSE(set.IsDataLoaded());
}

TEST(VTFxBlock, WritingTheDescriptorListsTheBlock) {
    using namespace vtfxblockstest;
    MemoryDatabase db;
    VTFxPrecomputedItemBlock item(&db.database, 3);
    VTXmlDocument document(true);
    // The descriptor's root is PrecomputedItem with the block's ID 3.
    VTXmlElement::CreateChildElement(&document, "PrecomputedItem", 3, VTString());
    ASSERT_TRUE(item.WriteBlockXml(&document));
    // FindFile returns an index of at least 0 when the entry exists; the descriptor lands under
    // Database001 with the ID padded to four digits.
    EXPECT_GE(db.access.FindFile("Database001\\PrecomputedItem\\PrecomputedItem0003.xml"), 0);
    // The table of contents gains an element named after the descriptor's root, whose File
    // attribute is the path without the Database001 prefix.
    const TiXmlElement* listed =
        VTXmlElement::FirstChildElement(VTXmlElement::FindFirstChild(db.database.GetTOC(), "DatabaseTOC"));
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(std::string(listed->Value()), "PrecomputedItem");
    EXPECT_EQ(std::string(listed->Attribute("File")), "PrecomputedItem\\PrecomputedItem0003.xml");

    db.access.Close();
    // Once the access is closed, writing the descriptor fails with 1104.
    EXPECT_FALSE(item.WriteBlockXml(&document));
    EXPECT_EQ(item.GetErrorCode(), 1104);
}

// ---------------------------------------------------------------------------
// Metadata of Results, TransformationResults and Set blocks

TEST(VTFxBlock, MetadataOfResultSetAndTransformationBlocks) {
    using namespace vtfxblockstest;
    MemoryDatabase db;
    // The word "Unknown", though it is the text for 6, reads as 0, as other unmatched words do in
    // the word-table test.
    db.Put("Database001\\Results\\Results0001.xml", "<Results ID=\"1\" BaseResultType=\"Unknown\"/>");
    VTFxResultBlock defaults(&db.database, 1);
    defaults.SetFileName("Results\\Results0001.xml");
    ASSERT_TRUE(defaults.ReadMetaData());
    EXPECT_EQ(defaults.GetResultType(), 0);
    EXPECT_EQ(defaults.GetBaseResultType(), 0);
    // A missing mapping reads as 99, the same as an empty mapping word.
    EXPECT_EQ(defaults.GetResultMapping(), 99);
    EXPECT_EQ(defaults.GetDeriveOperation(), 0);
    // A missing ResultID reads as the pair (-1, -1).
    EXPECT_EQ(defaults.GetResultID(), VTResultID(-1, -1));
    EXPECT_FLOAT_EQ(defaults.GetDefaultScaleFactor(), 1.0f);
    EXPECT_TRUE(defaults.IsMetaDataRead());
    VTFxResultBlock made(nullptr, 2);
    // A new block that was never read starts with base result type 6.
    EXPECT_EQ(made.GetBaseResultType(), 6);
    EXPECT_EQ(std::string(VTFxResultTypeText(made.GetBaseResultType()).GetStr()), "Unknown");

    // "elementnode" maps to 3 ignoring case, ResultID 4 and SectionID 2 form the pair (4, 2),
    // "Displacement" maps to 2 and "von mises" to 11.
    db.Put("Database001\\Results\\Results0002.xml",
           "<Results ID=\"2\" Name=\"Von\" ResultType=\"Tensor\" ResultMapping=\"elementnode\" ResultID=\"4\" "
           "SectionID=\"2\" DefaultScaleFactor=\"2.5\" BaseResultID=\"9\" BaseResultType=\"Displacement\" "
           "DeriveOperation=\"von mises\"/>");
    VTFxResultBlock full(&db.database, 2);
    full.SetFileName("Results\\Results0002.xml");
    ASSERT_TRUE(full.ReadMetaData());
    EXPECT_EQ(std::string(full.GetName().GetStr()), "Von");
    EXPECT_EQ(full.GetResultType(), 4);
    EXPECT_EQ(full.GetResultMapping(), 3);
    EXPECT_EQ(full.GetResultID(), VTResultID(4, 2));
    EXPECT_FLOAT_EQ(full.GetDefaultScaleFactor(), 2.5f);
    EXPECT_EQ(full.GetBaseResultID(), 9);
    EXPECT_EQ(full.GetBaseResultType(), 2);
    EXPECT_EQ(full.GetDeriveOperation(), 11);

    // Any file name works: the block reads whatever SetFileName gives, as long as the root is
    // TransformationResults with the matching ID.
    db.Put("Database001\\TransformationResults\\T.xml", "<TransformationResults ID=\"1\" Name=\"T\" ResultID=\"8\"/>");
    VTFxTransformationResultsBlock transformation(&db.database, 1);
    transformation.SetFileName("TransformationResults\\T.xml");
    ASSERT_TRUE(transformation.ReadMetaData());
    EXPECT_EQ(transformation.GetResultID(), 8);

    // A missing ItemType counts as element and a missing TotalNumItems reads 0; " ELEMENT " is
    // accepted despite case and spaces; "Node" is refused with 1251 by ReadMetaData itself.
    const struct {
        const char* xml;
        bool good;
        int total;
    } sets[] = {
        {"<Set ID=\"1\" SetID=\"5\"/>", true, 0},
        {"<Set ID=\"1\" ItemType=\" ELEMENT \" TotalNumItems=\"12\"/>", true, 12},
        {"<Set ID=\"1\" ItemType=\"Node\"/>", false, 0},
    };
    for (const auto& c : sets) {
        db.Put("Database001\\Set\\Set0001.xml", c.xml);
        VTFxSetBlock set(&db.database, 1);
        set.SetFileName("Set\\Set0001.xml");
        EXPECT_EQ(set.ReadMetaData(), c.good) << c.xml;
        if (c.good) {
            EXPECT_EQ(set.GetTotalNumItems(), c.total) << c.xml;
        } else {
            EXPECT_EQ(set.GetErrorCode(), 1251);
            EXPECT_EQ(Message(set), "Only element sets are supported");
        }
    }
}

// ---------------------------------------------------------------------------
// Word tables

TEST(VTFxBlock, WordTablesTranslateBothWays) {
    // Each word-to-code function with a word and the code expected: case is ignored, the
    // result-type table gives 0 for an empty, unmatched or space-led word, the cross-section table
    // accepts " PIPE " with its spaces and gives -999 for a word it does not hold, and the
    // ref-type table gives 3 for both "Eigenmode" and "Other".
    const struct {
        int (*fromText)(const VTString&);
        const char* word;
        int code;
    } words[] = {
        {VTFxResultTypeFromText, "scalar", 0},
        {VTFxResultTypeFromText, "SCALAR", 0},
        {VTFxResultTypeFromText, "Scalar", 0},
        {VTFxResultTypeFromText, "Tensorial", 0},
        {VTFxResultTypeFromText, "", 0},
        {VTFxResultTypeFromText, "element", 5},
        {VTFxResultTypeFromText, " Vector", 0},
        {VTFxResultMappingFromText, "node", 1},
        {VTFxResultMappingFromText, "", 99},
        {VTFxResultMappingFromText, "PolygonNode", 7},
        {VTFxResultComponentFromText, "3rd principal vector", 17},
        {VTFxResultComponentFromText, "Unknown", 99},
        {VTFxCrossSectionsBlock::GetTypeFromText, " PIPE ", 1},
        {VTFxCrossSectionsBlock::GetTypeFromText, "I", -999},
        {VTFxCrossSectionsBlock::GetTypeFromText, "unknown", -999},
        {VTFxCrossSectionsBlock::GetTypeFromText, "unsymmetric_i", 7},
        {VTFxStateInfoBlock::GetRefTypeFromText, "Time", 0},
        {VTFxStateInfoBlock::GetRefTypeFromText, "loadcase", 2},
        {VTFxStateInfoBlock::GetRefTypeFromText, "Eigenmode", 3},
        {VTFxStateInfoBlock::GetRefTypeFromText, "Other", 3},
        {VTFxPrecomputedItemBlock::GetItemTypeFromText, "particletrace", 4},
        {VTFxPrecomputedItemBlock::GetItemTypeFromText, "Streamline", 5},
    };
    for (const auto& c : words) EXPECT_EQ(c.fromText(c.word), c.code) << c.word;

    // Each code-to-word function with a code and the word expected: codes outside a table give
    // "Unknown", and the cross-section table gives "UNKNOWN" in capitals for -999.
    const struct {
        VTString (*toText)(int);
        int code;
        const char* word;
    } texts[] = {
        {VTFxResultTypeText, 4, "Tensor"},
        {VTFxResultTypeText, 6, "Unknown"},
        {VTFxResultMappingText, 3, "ElementNode"},
        {VTFxResultMappingText, 99, "Unknown"},
        {VTFxResultComponentText, 12, "1st Principal"},
        {VTFxResultComponentText, 19, "Unknown"},
        {VTFxStateInfoBlock::GetRefTypeText, 2, "LoadCase"},
        {VTFxStateInfoBlock::GetRefTypeText, 3, "Other"},
        {VTFxStateInfoBlock::GetRefTypeText, 7, "Unknown"},
        {VTFxPrecomputedItemBlock::GetItemTypeText, 0, "Cutplane"},
        {VTFxPrecomputedItemBlock::GetItemTypeText, 5, "Unknown"},
        {VTFxCrossSectionsBlock::GetTypeText, 8, "CONE"},
        {VTFxCrossSectionsBlock::GetTypeText, -999, "UNKNOWN"},
    };
    for (const auto& c : texts) EXPECT_EQ(std::string(c.toText(c.code).GetStr()), c.word) << c.code;
}

// ---------------------------------------------------------------------------
// Records

TEST(VTFxBlock, ElementGroupsAllWithIDsOrNone) {
    VTFxElementBlock elements(nullptr, 9);
    auto* plain = new VTFxElementGroup;
    plain->Type = 4;
    // The first group has no IDs, so the whole block is without IDs.
    ASSERT_TRUE(elements.AddElementGroup(plain));
    EXPECT_FALSE(elements.GetWithID());
    // A default group is accepted; its type reads back as 22.
    ASSERT_TRUE(elements.AddElementGroup(new VTFxElementGroup));
    auto* withIDs = new VTFxElementGroup;
    withIDs->ElementIDs.Add(3);
    // A group with IDs is refused once the block holds groups without IDs, and the error names the
    // block ID 9.
    EXPECT_FALSE(elements.AddElementGroup(withIDs));
    EXPECT_EQ(elements.GetErrorCode(), 1001);
    EXPECT_EQ(vtfxblockstest::Message(elements), "Either all element groups must have IDs or none. (Element block ID 9)");
    // The refused group was not added.
    EXPECT_EQ(elements.GetNumElementGroups(), 2);
    EXPECT_EQ(elements.GetElementGroup(1)->Type, 22);

    VTFxElementBlock identified(nullptr, 2);
    auto* first = new VTFxElementGroup;
    first->ElementIDs.Add(1);
    // Here the first group has IDs, so the block is with IDs and a later group without IDs is
    // refused.
    ASSERT_TRUE(identified.AddElementGroup(first));
    EXPECT_TRUE(identified.GetWithID());
    EXPECT_FALSE(identified.AddElementGroup(new VTFxElementGroup));
    ASSERT_TRUE(identified.AddProperties(VTIntArray(5, 6)));
    // FreeBlock empties both the groups and the properties.
    identified.FreeBlock();
    EXPECT_EQ(identified.GetNumElementGroups(), 0);
    EXPECT_EQ(identified.GetNumProperties(), 0);
}

TEST(VTFxBlock, SetItemGroupsAndTheirTotal) {
    VTFxSetBlock set(nullptr, 1);
    // A new block with no groups and no total set reads INT_MAX.
    EXPECT_EQ(set.GetTotalNumItems(), INT_MAX);  // nothing known yet
    // Item type 3 is refused and 4, element, is accepted.
    EXPECT_FALSE(set.SetItemType(3));
    EXPECT_TRUE(set.SetItemType(4));
    const int a[] = {1, 2, 3};
    const int b[] = {7, 8};
    ASSERT_TRUE(set.AddItems(a, 3, 5));
    // The same block ID 5 appends to the existing group: 3 + 2 = 5 items, the last being 8.
    ASSERT_TRUE(set.AddItems(b, 2, 5));
    ASSERT_EQ(set.GetNumItemGroups(), 1);
    EXPECT_EQ(set.GetItemGroup(0)->Items.GetNumItems(), 5);
    EXPECT_EQ(set.GetItemGroup(0)->Items[4], 8);
    // A new block ID starts a second group of type VTFX_ELEMENTS.
    ASSERT_TRUE(set.AddItems(b, 2, 6));
    ASSERT_EQ(set.GetNumItemGroups(), 2);
    EXPECT_EQ(set.GetItemGroup(1)->BlockType, VTFX_ELEMENTS);
    // With no total set, the total is the sum over the groups: 5 + 2 = 7.
    EXPECT_EQ(set.GetTotalNumItems(), 7);
    // A total set explicitly replaces the sum.
    set.SetTotalNumItems(3);
    EXPECT_EQ(set.GetTotalNumItems(), 3);
    set.SetTotalNumItems(-1);
    set.FreeBlock();
    EXPECT_EQ(set.GetNumItemGroups(), 2);
    // After -1 and FreeBlock the total is 0, the sum of the two groups, which kept their block IDs
    // but lost their items.
    EXPECT_EQ(set.GetTotalNumItems(), 0);  // groups without their items
}

TEST(VTFxBlock, ResultValuesStoreValuesAndIDsByDimension) {
    VTFxResultValuesBlock tensors(nullptr, 1);
    // Six values per item; allocating three items gives 18 floats, indexed 0 to 17.
    tensors.SetNumDimensions(6);
    ASSERT_TRUE(tensors.Allocate(3, true, true));
    EXPECT_EQ(tensors.GetNumItems(), 3);
    // Flat index 13 belongs to item 13 / 6 = 2, so ID 7 lands at result ID index 2.
    ASSERT_TRUE(tensors.SetScalarValue(13, 2.5f, 7));
    EXPECT_EQ((*tensors.GetResultIDs())[2], 7);
    EXPECT_FLOAT_EQ(tensors.GetValues()[13], 2.5f);
    // Index 18 is past the end and is refused.
    EXPECT_FALSE(tensors.SetScalarValue(18, 1.0f, -1));
    // A vector cannot be stored in a six-value block.
    EXPECT_FALSE(tensors.SetVectorValue(0, VTVector(1, 2, 3), -1));

    VTFxResultValuesBlock vectors(nullptr, 2);
    vectors.SetNumDimensions(3);
    // An empty array is refused without recording an error.
    EXPECT_FALSE(vectors.SetResults(VTFloatArray(), nullptr));
    EXPECT_FALSE(vectors.HasError());
    VTVectorArray values;
    values.Set(0, VTVector(1, 2, 3));
    ASSERT_TRUE(vectors.SetResults(values, nullptr));
    EXPECT_EQ(vectors.GetResultIDs(), nullptr);
    // The vector is still stored, as the next check shows; only the ID has nowhere to go.
    EXPECT_FALSE(vectors.SetVectorValue(0, VTVector(4, 5, 6), 3));  // no IDs to hold it
    EXPECT_FLOAT_EQ(vectors.GetVectors()[0].x, 4.0f);
    // Allocating zero items is refused.
    EXPECT_FALSE(vectors.Allocate(0, false, false));

    VTFxResultValuesBlock scalars(nullptr, 3);
    VTFloatArray floats;
    floats.Set(0, 2.0f);
    floats.Set(1, 4.0f);
    const VTIntArray ids(11, 12);
    // ids holds 11 and 12, one per value.
    ASSERT_TRUE(scalars.SetResults(floats, &ids));
    EXPECT_EQ((*scalars.GetResultIDs())[1], 12);
    // (4 - 2) / (6 - 2) = 0.5 for the second value.
    scalars.Normalize(VTFloatRange(2.0f, 6.0f));
    EXPECT_FLOAT_EQ(scalars.GetValues()[1], 0.5f);
    // A range of zero width turns the value at index 0 into FLT_MAX.
    scalars.Normalize(VTFloatRange(1.0f, 1.0f));
    EXPECT_EQ(scalars.GetValues()[0], FLT_MAX);
    scalars.FreeBlock();
    EXPECT_EQ(scalars.GetNumItems(), 0);
    EXPECT_EQ(scalars.GetResultIDs(), nullptr);
}

TEST(VTFxBlock, StateRecordsAndTheirLookUps) {
    VTFxResultBlock results(nullptr, 1);
    auto* every = new VTFxResultState;
    every->ResultValues.Add(4);
    // The first state's ID is left unset, and FindState(17) still returns it while it is the only
    // state.
    ASSERT_TRUE(results.AddState(every));
    EXPECT_EQ(results.FindState(17), every);
    auto* second = new VTFxResultState;
    second->ID = 17;
    ASSERT_TRUE(results.AddState(second));
    // Once a state with ID 17 exists, 17 finds that one and 3 finds nothing.
    EXPECT_EQ(results.FindState(17), second);
    EXPECT_EQ(results.FindState(3), nullptr);
    results.FreeBlock();
    EXPECT_EQ(results.GetNumStates(), 0);

    VTFxStateInfoBlock states(nullptr, 1);
    auto* state = new VTFxStateInfo;
    state->ID = 2;
    ASSERT_TRUE(states.AddState(state));
    EXPECT_EQ(states.FindState(2), state);
    // A new StateInfo starts with the same defaults that a bare State element reads as.
    EXPECT_EQ(state->RefValue, FLT_MAX);
    EXPECT_TRUE(state->ExportInfo.PolygonModel);

    VTFxGeometryBlock geometry(nullptr, 1);
    // The next geometry ID starts at 1 and becomes one past the largest GeometryID added: 4 + 1 =
    // 5.
    EXPECT_EQ(geometry.GetNextGeometryID(), 1);
    auto* geometryState = new VTFxGeometryState;
    geometryState->GeometryID = 4;
    geometryState->DArireAPIGeometryIDs.Add(2);
    auto* part = new VTFxGeometryPart;
    part->APIGeometryID = 2;
    part->PartID = 8;
    part->BlockID = 5;
    part->BlockType = VTFX_INDEXED_FACE_SET;
    geometryState->Parts.Add(part);
    ASSERT_TRUE(geometry.AddState(geometryState));
    EXPECT_EQ(geometry.GetNextGeometryID(), 5);
    // The whole ID list must match: {2} finds the state, {2, 3} does not.
    EXPECT_EQ(geometry.FindStateByAPIGeometryIDs(VTIntArray(2)), geometryState);
    EXPECT_EQ(geometry.FindStateByAPIGeometryIDs(VTIntArray(2, 3)), nullptr);
    int type = -1;
    // FindPart matches the API geometry ID and the part ID, returns the part's BlockID and writes
    // its block type through the pointer; an unknown part gives -1.
    EXPECT_EQ(geometry.FindPart(2, 8, &type), 5);
    EXPECT_EQ(type, VTFX_INDEXED_FACE_SET);
    EXPECT_EQ(geometry.FindPart(2, 9, &type), -1);
}

TEST(VTFxBlock, NodesFillByRoomAndDropTheirIDs) {
    VTFxNodeBlock nodes(nullptr, 1);
    // Allocating zero nodes is refused without recording an error.
    EXPECT_FALSE(nodes.Allocate(0, true));
    EXPECT_FALSE(nodes.HasError());
    // Room for two nodes without an ID array.
    ASSERT_TRUE(nodes.Allocate(2, false));
    EXPECT_FALSE(nodes.AddNode(VTVector(1, 2, 3), 5));  // no IDs: the node stays, the ID does not
    EXPECT_EQ(nodes.GetNodes().GetNumItems(), 1);
    EXPECT_TRUE(nodes.AddNode(VTVector(4, 5, 6), -1));
    EXPECT_FALSE(nodes.AddNode(VTVector(7, 8, 9), -1));  // no room
    EXPECT_EQ(nodes.GetNodes().GetNumItems(), 2);

    const float xyz[] = {0, 0, 0, 1, 1, 1};
    const int ids[] = {10, 20};
    // The coordinates come as flat x, y, z triples, here two nodes, with one ID each.
    ASSERT_TRUE(nodes.SetNodes(xyz, 2, ids));
    ASSERT_NE(nodes.GetNodeIDs(), nullptr);
    EXPECT_EQ((*nodes.GetNodeIDs())[1], 20);
    VTMatrix4 shift;
    // m[12] holds the x translation, so with the rest as constructed the second node's x goes from
    // 1 to 3.
    shift.m[12] = 2.0f;
    nodes.Transform(shift);
    EXPECT_FLOAT_EQ(nodes.GetNodes()[1].x, 3.0f);
    // Setting the nodes again without IDs drops the IDs stored before.
    ASSERT_TRUE(nodes.SetNodes(xyz, 2, nullptr));
    EXPECT_EQ(nodes.GetNodeIDs(), nullptr);
    nodes.FreeBlock();
    EXPECT_EQ(nodes.GetNodes().GetNumItems(), 0);

    VTFxPositionResultValuesBlock positions(nullptr, 1);
    // Three values per position; SetVector and SetVectorType fit, SetScalar is refused, and index
    // 2 is past the two allocated.
    positions.SetDimension(3);
    EXPECT_FALSE(positions.Allocate(0));
    ASSERT_TRUE(positions.Allocate(2));
    EXPECT_TRUE(positions.SetVector(1, VTVector(1, 0, 0), 6));
    EXPECT_TRUE(positions.SetVectorType(1, 2, 6));
    EXPECT_FALSE(positions.SetScalar(0, 1.0f, 6));
    EXPECT_FALSE(positions.SetPosition(2, VTVector(), 0));
    // The element index 6 given for position 1 is stored at index 1.
    EXPECT_EQ(positions.GetElementIndices()[1], 6);
    positions.FreeBlock();
    EXPECT_EQ(positions.GetPositions().GetNumItems(), 0);

    VTFxCrossSectionsBlock sections(nullptr, 1);
    EXPECT_EQ(sections.AddCrossSection(new VTFxCrossSection), 0);
    EXPECT_EQ(sections.AddCrossSection(new VTFxCrossSection), 1);
    // Each added cross section returns its index; null is refused with -1.
    EXPECT_EQ(sections.AddCrossSection(nullptr), -1);
}
