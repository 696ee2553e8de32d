/*
 * Tests VTDatabaseMetaData, the lists of info records that describe a database, and those records
 * themselves. The helpers build result infos and turn ID arrays into vectors, and the counted
 * subclasses report their destruction so the tests can see when metadata deletes objects it holds.
 * The tests check how each ID query clears its output and skips groups or repeats, how part infos
 * are looked up through the geometries covering an ID, what Clear keeps, how records copy and free
 * what they hold, and the exact text of Dump.
 */
#include "VTODatabaseMetaData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "TestSupport.h"
#include "VTOFrameSetPartAttributes.h"

namespace {

// Makes a heap info with the given ID, group flag and section IDs; the tests never free one after
// adding it to a metadata array.
VTDataResultInfo* MakeResultInfo(int id, std::vector<int> sections, bool group = false) {
    auto* info = new VTDataResultInfo;
    info->m_iID = id;
    info->m_bGroup = group;
    for (int s : sections) info->m_aiSectionIDs.Add(s);
    return info;
}

// Turns result IDs into (result, section) pairs for comparison.
std::vector<std::pair<int, int>> Pairs(const VTResultIDArray& ids) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < ids.GetNumItems(); ++i) out.emplace_back(ids.Get(i).resultID, ids.Get(i).sectionID);
    return out;
}

std::vector<int> Ints(const VTIntArray& ids) {
    std::vector<int> out;
    for (int i = 0; i < ids.GetNumItems(); ++i) out.push_back(ids[i]);
    return out;
}

// Counts destructor runs of the two subclasses below, which is how the test sees the metadata
// deleting the objects it holds.
int g_deletedObjects = 0;
struct CountedAttributes : VTFrameSetPartAttributes {
    ~CountedAttributes() override { ++g_deletedObjects; }
};
struct CountedObject : VTObject {
    ~CountedObject() override { ++g_deletedObjects; }
};

typedef std::vector<std::pair<int, int>> PairList;

}  // namespace

TEST(DatabaseMetaDataTest, ResultIDPairsPerSectionWithoutGroupsOrRepeats) {
    VTDatabaseMetaData meta(nullptr);
    // Result 5 lists sections 2 and 3 and a later entry lists 3 and 4, so (5, 3) comes out once;
    // result 6 lists no sections and gives section -1; group 9 is skipped.
    meta.m_apScalarInfo.Add(MakeResultInfo(5, {2, 3}));
    meta.m_apScalarInfo.Add(MakeResultInfo(6, {}));
    meta.m_apScalarInfo.Add(MakeResultInfo(9, {1}, true));  // a group entry
    meta.m_apScalarInfo.Add(MakeResultInfo(5, {3, 4}));
    meta.m_apVectorInfo.Add(MakeResultInfo(5, {}));

    VTResultIDArray ids;
    // The preset (77, 77) must be gone after the call, so the list is cleared before it is filled.
    ids.Add(VTResultID(77, 77));  // the list is cleared first
    meta.GetScalarResultIDs(ids);
    EXPECT_EQ(Pairs(ids), (PairList{{5, 2}, {5, 3}, {6, -1}, {5, 4}}));
    meta.GetVectorResultIDs(ids);
    EXPECT_EQ(Pairs(ids), (PairList{{5, -1}}));

    VTDatabaseMetaData groupsOnly(nullptr);
    groupsOnly.m_apScalarInfo.Add(MakeResultInfo(5, {2}, true));
    // An array of group entries only yields an empty list.
    groupsOnly.GetScalarResultIDs(ids);
    EXPECT_EQ(ids.GetNumItems(), 0);
}

TEST(DatabaseMetaDataTest, IDListsAreClearedAndFilledByTheirRules) {
    VTDatabaseMetaData meta(nullptr);
    // Each array gets the IDs 3, 1, 3 so that the queries below show which of them drop the
    // repeated 3.
    for (int id : {3, 1, 3}) {
        auto* model = new VTDataFEMModelInfo;
        model->m_iID = id;
        meta.m_apFEMModelInfo.Add(model);
        auto* set = new VTDataSetInfo;
        set->m_iID = id;
        meta.m_apSetInfo.Add(set);
        auto* t = new VTDataTransformationInfo;
        t->m_iID = id;
        meta.m_apTransformationInfo.Add(t);
    }
    meta.m_apDisplacementInfo.Add(MakeResultInfo(8, {}));
    meta.m_apDisplacementInfo.Add(MakeResultInfo(2, {}, true));
    meta.m_apDisplacementInfo.Add(MakeResultInfo(8, {}));

    VTIntArray ids(99);
    meta.GetModelIDs(ids);
    EXPECT_EQ(Ints(ids), (std::vector<int>{3, 1}));
    meta.GetSetIDs(ids);
    EXPECT_EQ(Ints(ids), (std::vector<int>{3, 1, 3}));  // repetitions kept
    meta.GetTransformationIDs(ids);
    EXPECT_EQ(Ints(ids), (std::vector<int>{3, 1}));
    // The displacement IDs skip the group entry 2 and the repeat of 8.
    meta.GetDisplacementIDs(ids);
    EXPECT_EQ(Ints(ids), (std::vector<int>{8}));

    meta.m_iStateQuantityKind = 4;
    meta.m_sFileType = "VTF ASCII file";
    // Clear empties the info arrays but keeps m_iStateQuantityKind and m_sFileType.
    meta.Clear();
    meta.GetModelIDs(ids);
    EXPECT_EQ(ids.GetNumItems(), 0);
    meta.GetSetIDs(ids);
    EXPECT_EQ(ids.GetNumItems(), 0);
    EXPECT_EQ(meta.m_apDisplacementInfo.GetNumItems(), 0);
    EXPECT_EQ(meta.m_iStateQuantityKind, 4);
    EXPECT_STREQ(meta.m_sFileType.GetStr(), "VTF ASCII file");
}

TEST(DatabaseMetaDataTest, PartInfosAreFoundThroughTheGeometriesThatCoverTheID) {
    VTDatabaseMetaData meta(nullptr);
    auto* specific = new VTDataFEMGeometryInfo;
    specific->m_iID.Add(2);
    specific->m_iID.Add(4);
    auto* onlyInSpecific = new VTDataFEMPartInfo;
    onlyInSpecific->m_iID = 10;
    specific->m_apPartInfo.Add(onlyInSpecific);
    // A geometry info with no IDs covers every geometry ID, as ContainsID(123) shows.
    auto* every = new VTDataFEMGeometryInfo;  // no IDs: every geometry
    auto* inEvery = new VTDataFEMPartInfo;
    inEvery->m_iID = 10;
    auto* other = new VTDataFEMPartInfo;
    other->m_iID = 11;
    every->m_apPartInfo.Add(inEvery);
    every->m_apPartInfo.Add(other);
    meta.m_apFEMGeometryInfo.Add(specific);
    meta.m_apFEMGeometryInfo.Add(every);

    EXPECT_TRUE(every->ContainsID(123));
    EXPECT_TRUE(specific->ContainsID(4));
    EXPECT_FALSE(specific->ContainsID(3));
    // Geometry 4 is covered by both infos and specific is searched first here, so its part 10
    // wins; geometry 3 reaches only every, and part 11 of geometry 4 is found in every because
    // specific lacks it.
    EXPECT_EQ(meta.FindFEMPartInfo(4, 10), onlyInSpecific);
    EXPECT_EQ(meta.FindFEMPartInfo(3, 10), inEvery);
    EXPECT_EQ(meta.FindFEMPartInfo(4, 11), other);
    EXPECT_EQ(meta.FindFEMPartInfo(4, 12), nullptr);
}

TEST(DatabaseMetaDataTest, RecordsDefaultsTextsCopiesAndOwnedObjects) {
    const struct {
        int type;
        const char* text;
    } cases[] = {{0, "Time"}, {1, "Frequency"}, {2, "Load case"}, {3, ""}, {-1, ""}};
    VTDataStateInfo state;
    for (const auto& c : cases) {
        state.m_iStateType = c.type;
        EXPECT_STREQ(state.GetStateTypeText().GetStr(), c.text) << c.type;
    }

    VTDataResultInfo source;
    // A default result info has mapping 99 and scale factor 1.0.
    EXPECT_EQ(source.m_iMapping, 99);
    EXPECT_FLOAT_EQ(source.m_fScaleFactor, 1.0f);
    source.m_iID = 4;
    source.m_iParentID = 1;
    source.m_bGroup = true;
    source.m_sName = "Stress";
    source.m_sOrigName = "S";
    source.m_resultType = 1;
    source.m_iMapping = 3;
    source.m_aiSectionIDs.Add(7);
    source.m_aiModelIDs.Add(2);
    source.m_fScaleFactor = 2.5f;
    source.m_sText = "t";
    source.m_iScaleFactorFlag = 1;
    VTDataResultInfo copy;
    // CopyFrom must carry every field set above, the ID arrays included.
    copy.CopyFrom(source);
    EXPECT_EQ(copy.m_iID, 4);
    EXPECT_EQ(copy.m_iParentID, 1);
    EXPECT_TRUE(copy.m_bGroup);
    EXPECT_STREQ(copy.m_sName.GetStr(), "Stress");
    EXPECT_STREQ(copy.m_sOrigName.GetStr(), "S");
    EXPECT_EQ(copy.m_resultType, 1);
    EXPECT_EQ(copy.m_iMapping, 3);
    EXPECT_EQ(Ints(copy.m_aiSectionIDs), std::vector<int>{7});
    EXPECT_EQ(Ints(copy.m_aiModelIDs), std::vector<int>{2});
    EXPECT_FLOAT_EQ(copy.m_fScaleFactor, 2.5f);
    EXPECT_STREQ(copy.m_sText.GetStr(), "t");
    EXPECT_EQ(copy.m_iScaleFactorFlag, 1);
    EXPECT_STREQ(copy.GetClassTag(), "VTDataResultInf");

    g_deletedObjects = 0;
    {
        VTDataFEMPartInfo part;
        auto* first = new CountedAttributes;
        part.SetPartAttributes(first);
        // Setting the held pointer again deletes nothing; a different one deletes the old, raising
        // the count to 1.
        part.SetPartAttributes(first);  // the same again: kept
        EXPECT_EQ(g_deletedObjects, 0);
        part.SetPartAttributes(new CountedAttributes);
        EXPECT_EQ(g_deletedObjects, 1);

        VTDataStateInfo info;
        // At scope end the part info frees its current attributes and the state info frees owned
        // objects 0 and 4, giving 4 in all.
        info.m_apOwnedObjects[0] = new CountedObject;
        info.m_apOwnedObjects[4] = new CountedObject;
    }
    EXPECT_EQ(g_deletedObjects, 4);
}

TEST(DatabaseMetaDataTest, DumpWritesEveryArrayInItsOrder) {
    // Dump writes a trace file into the current folder, so the test switches to a temporary one
    // first.
    vorntest::TempDir dir(true);  // the trace file goes to the current folder
    VTDatabaseMetaData meta(nullptr);
    auto* model = new VTDataFEMModelInfo;
    model->m_iID = 1;
    model->m_sName = "Model";
    meta.m_apFEMModelInfo.Add(model);
    auto* state = new VTDataStateInfo;
    state->m_iID = 3;
    state->m_aiModelIDs.Add(1);
    state->m_aiGeometryIDs.Add(12);
    meta.m_apStateInfo.Add(state);
    auto* geometry = new VTDataFEMGeometryInfo;
    geometry->m_iID.Add(1);
    geometry->m_iID.Add(2);
    auto* part = new VTDataFEMPartInfo;
    part->m_iID = 6;
    geometry->m_apPartInfo.Add(part);
    meta.m_apFEMGeometryInfo.Add(geometry);
    meta.m_apScalarInfo.Add(MakeResultInfo(5, {}));
    meta.m_apVectorInfo.Add(MakeResultInfo(8, {2, 3}));
    meta.m_apSetInfo.Add(new VTDataSetInfo);
    auto* transformation = new VTDataTransformationInfo;
    transformation->m_iID = 4;
    meta.m_apTransformationInfo.Add(transformation);
    auto* visibility = MakeResultInfo(9, {});
    meta.m_apVisibilityResultInfo.Add(visibility);

    // Captures the console so that Dump's output can be compared as text.
    datatest::ConsoleCapture console;
    meta.Dump();
    // Each array has a header even when empty, in a fixed order; no section IDs print as ALL, the
    // state pairs each model ID with a geometry ID, and a default set info prints ID -1 and item
    // count 2147483647.
    const std::string expected =
        ">>VTDatabaseMetaData\n"
        ">>------------------------------------\n"
        "\n#### Dumping m_apFEMModelInfo\n"
        ">>VTDataFEMModelInfo\n"
        "  m_iID:                1\n"
        "  m_sName:              Model\n"
        "  m_bReadFromInterface: 0\n"
        "\n\n#### Dumping m_apStateInfo\n"
        ">>VTDataStateInfo\n"
        "  m_iID:          3\n"
        "  m_iParentID:    -1\n"
        "  m_bGroup:       0\n"
        "  m_sName:        \n"
        "  Model/Geo map:  Mod:     1 - Geo:    12\n"
        "\n\n#### Dumping m_apFEMGeometryInfo\n"
        ">>VTDataFEMGeometryInfo\n"
        "  m_iID:          1, 2\n"
        "  m_sName:        \n"
        "  m_sDescription: \n"
        " \n"
        "   >>VTDataFEMPartInfo\n"
        "     m_iID:          6\n"
        "     m_sName:        \n"
        "     m_sDescription: \n"
        "\n\n#### Dumping m_apScalarInfo\n"
        ">>VTDataResultInfo\n"
        "  m_iID:          5\n"
        "  m_iParentID:    -1\n"
        "  m_bGroup:       0\n"
        "  m_sName:        \n"
        "  m_sOrigName:    \n"
        "  m_resultType:   0\n"
        "  m_aiSectionIDs:   ALL\n"
        "\n\n#### Dumping m_apVectorInfo\n"
        ">>VTDataResultInfo\n"
        "  m_iID:          8\n"
        "  m_iParentID:    -1\n"
        "  m_bGroup:       0\n"
        "  m_sName:        \n"
        "  m_sOrigName:    \n"
        "  m_resultType:   0\n"
        "  m_aiSectionIDs:   2, 3\n"
        "\n\n#### Dumping m_apDisplacementInfo\n"
        "\n\n#### Dumping m_apTransformationInfo\n"
        ">>VTDataTransformationInfo\n"
        "  m_iID:          4\n"
        "  m_sName:        \n"
        "\n\n#### Dumping m_apVisibilityResultInfo\n"
        ">>VTDataResultInfo\n"
        "  m_iID:          9\n"
        "  m_iParentID:    -1\n"
        "  m_bGroup:       0\n"
        "  m_sName:        \n"
        "  m_sOrigName:    \n"
        "  m_resultType:   0\n"
        "  m_aiSectionIDs:   ALL\n"
        "\n\n#### Dumping m_apTensorInfo\n"
        "\n\n#### Dumping m_apElementResultInfo\n"
        "\n\n#### Dumping m_apSetInfo\n"
        ">>VTDataSetInfo\n"
        "  m_iID:          -1\n"
        "  m_sName:        \n"
        "  m_sDescription: \n"
        "  m_type:\t\t 0\n"
        "  m_iNumItems:    2147483647\n"
        "\n\n#### Dumping m_apResultSectionInfo\n"
        "\n\n#### Dumping m_apElementPropertyInfo\n";
    // The comparison is exact, so any change in spacing or in array order fails it.
    EXPECT_EQ(console.Text(), expected);
}
