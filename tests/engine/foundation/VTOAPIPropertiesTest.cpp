/*
 * Checks the registry of twenty-eight property classes and the global API property table against a
 * block table kept here, which lists each class's tag, property count and owned ID ranges in
 * registration order. A static snapshot shows that the global table is already filled while static
 * objects are being initialised, before main. Further tests read the global table by position,
 * derive data types from the letter pair in each name, and look up names and texts by ID. Other
 * tests build local tables to check typing, duplicate IDs and allocation failures without touching
 * the global one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VTOAPIProperties.h"
#include "VTOAPIPropertiesTable.h"
#include "VTOAPIPropertyIDs.h"
#include "ConsoleCapture.h"
#include "FoundationTestSupport.h"
#include "VTOAlloc.h"
#include "VTOPropertyClasses.h"

namespace {

// What the table looked like while the static objects of this program were
// being initialised: the table must already be complete then, whichever
// translation unit asks first.
struct StartupSnapshot {
    int numProperties = -1;
    std::string firstName;
    StartupSnapshot() {
        // Runs during static initialisation, so it sees whatever GetInstance has built by then.
        const VTAPIProperties* table = VTAPIProperties::GetInstance();
        numProperties = table->GetNumProperties();
        if (numProperties > 0) firstName = table->GetProperty(0)->GetName().GetStr();
    }
};
// Constructed during static initialisation, in an order relative to other files that the language
// leaves open.
const StartupSnapshot s_startup;

using foundationtest::S;

// The part of a property name between the n-th and the next underscore.
std::string NamePart(const std::string& name, int n) {
    // Skips n underscores: for VT_PS_VS_VIEW_TITLE, n = 0 gives VT, 1 gives PS and 2 gives VS; a
    // name with fewer than n underscores gives an empty string.
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = name.find('_', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    // When no underscore follows, find returns npos and the length npos - start makes substr take
    // the rest, so VT_PB with n = 1 gives PB.
    return name.substr(start, name.find('_', start) - start);
}

// The block table: each class in registration order with its number of
// properties and the IDs it owns.
struct Block {
    int classID;
    const char* tag;
    // Rows the class registers, which must equal the number of expanded IDs.
    int numProperties;
    // Comma-separated IDs and inclusive ranges, expanded by ExpandRanges.
    const char* ids;
};
// Kept in registration order, which is not ascending by class ID (127 follows 102), because the
// tests walk the global table by position.
const Block kBlocks[] = {
    {101, "VS", 107, "1001-1030, 1033-1041, 1043, 1046, 1048-1050, 1060-1068, 1080-1096, 1098-1110, 1301-1308, 1401-1408, 1501-1507, 1901"},
    {102, "BG", 7, "2001-2007"},
    {127, "NC", 30, "23001-23030"},
    {103, "AC", 11, "3001-3011"},
    {104, "AF", 4, "3501-3504"},
    {105, "NS", 12, "4001-4012"},
    {128, "LT", 16, "5001-5002, 5101-5102, 5201-5205, 5301-5307"},
    {107, "FS", 15, "6001-6015"},
    {108, "SA", 11, "7001-7011"},
    {109, "VA", 24, "8001-8008, 8010-8025"},
    {110, "CL", 34, "9001-9013, 9016-9036"},
    {111, "LL", 10, "9501-9510"},
    {112, "CS", 5, "10001-10005"},
    {113, "SE", 1, "11001"},
    {114, "FG", 20, "12002-12014, 12016-12017, 12019-12023"},
    {115, "CP", 20, "13001-13012, 13030-13037"},
    {121, "CU", 8, "18001-18008"},
    {116, "IS", 6, "14001-14006"},
    {129, "IV", 7, "24001-24007"},
    {117, "PT", 15, "15001-15015"},
    {118, "TA", 36, "15501-15531, 15541-15545"},
    {124, "TM", 9, "15751-15759"},
    {119, "PA", 75, "16001-16058, 16100-16116"},
    {120, "MI", 21, "17001-17021"},
    {122, "VT", 13, "19001-19013"},
    {123, "AN", 65, "20001-20013, 20015-20019, 20030-20045, 20060, 20062-20068, 20090-20112"},
    {125, "EP", 22, "21001-21022"},
    {126, "EC", 7, "22001-22007"},
};

// Parses numbers with strtol; a dash after a number makes an inclusive range, and commas and
// spaces are skipped, so "1001-1003, 1005" gives 1001, 1002, 1003, 1005 and an empty text gives
// nothing.
std::vector<int> ExpandRanges(const char* text) {
    std::vector<int> ids;
    const char* p = text;
    while (*p) {
        char* end = nullptr;
        long lo = std::strtol(p, &end, 10);
        long hi = lo;
        p = end;
        if (*p == '-') hi = std::strtol(p + 1, &end, 10), p = end;
        for (long id = lo; id <= hi; ++id) ids.push_back(static_cast<int>(id));
        while (*p == ',' || *p == ' ') ++p;
    }
    return ids;
}

}  // namespace

// Compares each class with kBlocks by position: class ID, tag, name prefix and text length limits,
// plus a round trip through VTPropertyClassFind.
TEST(VTOPropertyClasses, TableHoldsTheTwentyEightClassesInRegistrationOrder) {
    ASSERT_EQ(VTPropertyClassCount(), 28);
    ASSERT_EQ(sizeof(kBlocks) / sizeof(kBlocks[0]), 28u);
    std::set<int> ids;
    std::set<std::string> names, tags;
    for (int i = 0; i < VTPropertyClassCount(); ++i) {
        const VTPropertyClassInfo* c = VTPropertyClassAt(i);
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->classID, kBlocks[i].classID);
        EXPECT_STREQ(c->tag, kBlocks[i].tag);
        EXPECT_EQ(std::strncmp(c->name, "VT_CT_", 6), 0);
        EXPECT_LE(std::strlen(c->name), size_t(VT_PROPERTY_CLASS_NAME_MAX));
        EXPECT_LE(std::strlen(c->tag), size_t(VT_PROPERTY_CLASS_TAG_MAX));
        EXPECT_LE(std::strlen(c->userIDs), size_t(VT_PROPERTY_CLASS_USER_IDS_MAX));
        EXPECT_LE(std::strlen(c->description), size_t(VT_PROPERTY_CLASS_DESCRIPTION_MAX));
        EXPECT_GT(std::strlen(c->description), 0u);
        EXPECT_EQ(VTPropertyClassFind(c->classID), c);
        ids.insert(c->classID);
        names.insert(c->name);
        tags.insert(c->tag);
    }
    // IDs run from 101 to 129, which is 29 values; with 106 missing, 28 remain, one per class.
    EXPECT_EQ(ids.size(), 28u);
    EXPECT_EQ(names.size(), 28u);
    EXPECT_EQ(tags.size(), 28u);
    EXPECT_EQ(*ids.begin(), 101);
    EXPECT_EQ(*ids.rbegin(), 129);
    EXPECT_EQ(ids.count(106), 0u);
    EXPECT_EQ(VTPropertyClassAt(-1), nullptr);
    EXPECT_EQ(VTPropertyClassAt(28), nullptr);
}

TEST(VTOPropertyClasses, ConstantsNameTheirRows) {
    struct Case { int id; const char* name; };
    // Each macro entry pairs a constant's value with its own spelling.
    const Case cases[] = {
#define VT_CLASS_CASE(c) {c, #c}
        VT_CLASS_CASE(VT_CT_VIEW_SETTINGS), VT_CLASS_CASE(VT_CT_BACKGROUND),
        VT_CLASS_CASE(VT_CT_ANIMATION_CONTROL), VT_CLASS_CASE(VT_CT_ANIMATION_FRAME),
        VT_CLASS_CASE(VT_CT_NAVIGATION_SETUP), VT_CLASS_CASE(VT_CT_FRAME_SET_ATTRIBUTES),
        VT_CLASS_CASE(VT_CT_SCALAR_SETTINGS), VT_CLASS_CASE(VT_CT_VECTOR_SETTINGS),
        VT_CLASS_CASE(VT_CT_COLOR_LEGEND_SETTINGS), VT_CLASS_CASE(VT_CT_COLOR_LEGEND_LEVEL),
        VT_CLASS_CASE(VT_CT_CLIPPING_SETTINGS), VT_CLASS_CASE(VT_CT_SET_ATTRIBUTES),
        VT_CLASS_CASE(VT_CT_FRAME_GENERATOR_SETTINGS), VT_CLASS_CASE(VT_CT_CUTPLANE),
        VT_CLASS_CASE(VT_CT_ISO_SURFACE), VT_CLASS_CASE(VT_CT_PARTICLE_TRACE),
        VT_CLASS_CASE(VT_CT_PARTICLE_TRACE_ATTRIBUTES), VT_CLASS_CASE(VT_CT_PART_ATTRIBUTES),
        VT_CLASS_CASE(VT_CT_MIRROR_SETTINGS), VT_CLASS_CASE(VT_CT_CUT_SURFACE),
        VT_CLASS_CASE(VT_CT_VIEW_TEXT), VT_CLASS_CASE(VT_CT_ANNOTATION),
        VT_CLASS_CASE(VT_CT_PARTICLE_TRACE_METHOD), VT_CLASS_CASE(VT_CT_EMBEDDED_2D_PLOT),
        VT_CLASS_CASE(VT_CT_EMBEDDED_2D_PLOT_CURVE), VT_CLASS_CASE(VT_CT_NAVIGATION_CUBE),
        VT_CLASS_CASE(VT_CT_LIGHTING), VT_CLASS_CASE(VT_CT_ISO_VOLUME),
#undef VT_CLASS_CASE
    };
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), 28u);
    for (const Case& c : cases) {
        EXPECT_STREQ(VTPropertyClassName(c.id), c.name);
        EXPECT_EQ(S(VTAPIProperties::GetClassName(c.id)), c.name);
    }
    // VT_CT_VIEW_CASE is 100, just below the first class ID, and like the other unknown IDs it has
    // no class and is named N/A.
    EXPECT_EQ(VT_CT_VIEW_CASE, 100);
    for (int id : {100, 106, 130, 0, -1, 500}) {
        EXPECT_STREQ(VTPropertyClassName(id), "N/A") << id;
        EXPECT_EQ(S(VTAPIProperties::GetClassName(id)), "N/A") << id;
        EXPECT_EQ(VTPropertyClassFind(id), nullptr) << id;
    }
}

// The transcribed rows against the block table: every class has its rows,
// exactly the IDs of its block, and names that carry its tag.
TEST(VTOAPIPropertiesTable, RowsMatchTheBlockTable) {
    int numClasses = 0;
    const VTAPIPropertyClassRows* classes = VTAPIPropertyTableClassRows(&numClasses);
    ASSERT_EQ(numClasses, 28);
    int total = 0;
    for (const Block& block : kBlocks) {
        SCOPED_TRACE(block.classID);
        const VTAPIPropertyClassRows* rows = nullptr;
        for (int i = 0; i < numClasses; ++i) {
            if (classes[i].classID == block.classID) {
                // A class that appears twice is reported, but the later group is the one checked.
                EXPECT_EQ(rows, nullptr) << "class listed twice";
                rows = &classes[i];
            }
        }
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->numRows, block.numProperties);
        std::vector<int> ids;
        for (int k = 0; k < rows->numRows; ++k) {
            const VTAPIPropertyRow& row = rows->rows[k];
            // The third part of each row name must be its class's tag, as VS in
            // VT_PS_VS_VIEW_TITLE.
            EXPECT_EQ(NamePart(row.name, 2), block.tag) << row.name;
            ASSERT_NE(row.defaultText, nullptr);
            ASSERT_NE(row.description, nullptr);
            ids.push_back(row.id);
        }
        // Rows need not be in ascending ID order, so the IDs are sorted before they are compared
        // with the expanded ranges.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, ExpandRanges(block.ids));
        total += rows->numRows;
    }
    // The 28 block counts add up to 611 rows.
    EXPECT_EQ(total, 611);
}

TEST(VTAPIProperties, TableIsCompleteBeforeMain) {
    // Read during static initialisation, the table must already hold all 611 properties and have
    // the VS title first.
    EXPECT_EQ(s_startup.numProperties, 611);
    EXPECT_EQ(s_startup.firstName, "VT_PS_VS_VIEW_TITLE");
    // Repeated calls must return the same shared object.
    EXPECT_EQ(VTAPIProperties::GetInstance(), VTAPIProperties::GetInstance());
    EXPECT_STREQ(VTAPIProperties::GetInstance()->GetClassTag(), "VTAPIProperties");
}

TEST(VTAPIProperties, DescriptorsAreUniqueAndTypedByTheirNames) {
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    ASSERT_EQ(table->GetNumProperties(), 611);
    // Name letter pairs and the data type each implies; PP, PN and PG share type 9, and no pair
    // gives 10.
    const std::map<std::string, int> typeOfPair = {
        {"PI", 1}, {"PF", 2}, {"PB", 3}, {"PV", 4}, {"PM", 5}, {"PS", 6}, {"PC", 7},
        {"PR", 8}, {"PP", 9}, {"PN", 9}, {"PG", 9}, {"PT", 11}, {"PA", 12}};
    std::set<int> ids;
    std::set<std::string> names;
    std::map<std::string, int> pairCounts;
    for (int i = 0; i < table->GetNumProperties(); ++i) {
        const VTAPIPropertyInfo* p = table->GetProperty(i);
        ASSERT_NE(p, nullptr);
        const std::string name = S(p->GetName());
        SCOPED_TRACE(name);
        // insert().second is false on a repeat, which flags a duplicate ID or name.
        EXPECT_TRUE(ids.insert(p->GetID()).second) << "duplicate ID " << p->GetID();
        EXPECT_TRUE(names.insert(name).second) << "duplicate name";
        EXPECT_NE(p->GetDataType(), 0);
        EXPECT_EQ(NamePart(name, 0), "VT");
        const std::string pair = NamePart(name, 1);
        ASSERT_EQ(typeOfPair.count(pair), 1u);
        EXPECT_EQ(p->GetDataType(), typeOfPair.at(pair));
        // The lookup by ID must agree with the descriptor itself.
        EXPECT_EQ(table->GetPropertyDataType(p->GetID()), p->GetDataType());
        ++pairCounts[pair];
    }
    // These counts add up to the 611 properties.
    const std::map<std::string, int> expectedCounts = {
        {"PB", 184}, {"PI", 129}, {"PF", 118}, {"PC", 65}, {"PS", 43}, {"PV", 31}, {"PR", 21},
        {"PA", 8}, {"PG", 7}, {"PM", 2}, {"PP", 1}, {"PN", 1}, {"PT", 1}};
    EXPECT_EQ(pairCounts, expectedCounts);
}

// Registration runs class by class in block-table order; each class owns
// exactly the IDs of its block and every name carries the class's tag.
TEST(VTAPIProperties, ClassesAreRegisteredInBlockOrderWithTheirIDs) {
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    const int n = table->GetNumProperties();
    ASSERT_EQ(n, 611);
    EXPECT_EQ(table->GetProperty(0)->GetID(), 1001);
    EXPECT_EQ(S(table->GetProperty(0)->GetName()), "VT_PS_VS_VIEW_TITLE");
    EXPECT_EQ(table->GetProperty(n - 1)->GetID(), 22007);
    EXPECT_EQ(S(table->GetProperty(n - 1)->GetName()), "VT_PC_EC_POINT_MARKER_COLOR");

    // index runs through the global table without restarting, and each block takes its
    // numProperties entries; the index < n bound stops a short table from being read past its end.
    int index = 0;
    for (const Block& block : kBlocks) {
        SCOPED_TRACE(block.classID);
        const VTPropertyClassInfo* cls = VTPropertyClassFind(block.classID);
        ASSERT_NE(cls, nullptr);
        std::vector<int> ids;
        for (int k = 0; k < block.numProperties && index < n; ++k, ++index) {
            const VTAPIPropertyInfo* p = table->GetProperty(index);
            EXPECT_EQ(NamePart(S(p->GetName()), 2), cls->tag) << S(p->GetName());
            ids.push_back(p->GetID());
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, ExpandRanges(block.ids));
    }
    // All 611 entries must be used up, with none left after the last block.
    EXPECT_EQ(index, n);
}

// Within a class the registration order is the documented one, which is not
// always ascending.
TEST(VTAPIProperties, OutOfOrderRowsKeepTheirPlace) {
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    struct Case { int index; int id; };
    // Index 2 holds 1009 ahead of 1003; VS fills indices 0 to 106, so BG starts at 107 with 2001,
    // NC at 107 + 7 = 114 with 23001, and AC at 114 + 30 = 144 with 3001.
    const Case cases[] = {{0, 1001}, {1, 1002}, {2, 1009}, {3, 1003}, {11, 1007}, {106, 1901},
                          {107, 2001}, {114, 23001}, {144, 3001}, {610, 22007}};
    for (const Case& c : cases) EXPECT_EQ(table->GetProperty(c.index)->GetID(), c.id) << c.index;
}

TEST(VTAPIProperties, NameLookups) {
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    EXPECT_EQ(S(table->GetPropertyName(1001)), "VT_PS_VS_VIEW_TITLE");
    EXPECT_EQ(S(table->GetPropertyName(22007)), "VT_PC_EC_POINT_MARKER_COLOR");
    EXPECT_EQ(S(VTAPIProperties::LookupPropertyName(1001)), "VT_PS_VS_VIEW_TITLE");
    // For IDs in range gaps, outside every range or not positive, GetPropertyName gives an empty
    // string, the static lookup N/A, FindProperty null and the data type 0.
    for (int gap : {1031, 1032, 1042, 1097, 0, -1, 106, 9014, 16059, 25000}) {
        EXPECT_EQ(S(table->GetPropertyName(gap)), "") << gap;
        EXPECT_TRUE(table->GetPropertyName(gap).IsEmpty()) << gap;
        EXPECT_EQ(S(VTAPIProperties::LookupPropertyName(gap)), "N/A") << gap;
        EXPECT_EQ(table->FindProperty(gap), nullptr) << gap;
        EXPECT_EQ(table->GetPropertyDataType(gap), 0) << gap;
    }
}

// The generated ID constants agree with the table, and data types follow
// from the names.
TEST(VTAPIProperties, IDConstantsAndDataTypes) {
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    struct Case { int id; const char* name; int type; };
    // Each macro entry pairs a constant's value with its spelling and the data type its name
    // implies.
    const Case cases[] = {
#define VT_PROP_CASE(p, t) {p, #p, t}
        VT_PROP_CASE(VT_PS_VS_VIEW_TITLE, 6),
        VT_PROP_CASE(VT_PB_VS_SHOW_TITLE, 3),
        VT_PROP_CASE(VT_PT_VT_BACKGROUND_COLOR, 11),
        VT_PROP_CASE(VT_PA_AN_NOTE_ANC_PART_ITEM, 12),
        VT_PROP_CASE(VT_PG_VS_LO_LOGO_IMAGE, 9),
        VT_PROP_CASE(VT_PP_CU_PART_IFS_PTR, 9),
        VT_PROP_CASE(VT_PN_CU_NODES_PTR, 9),
        VT_PROP_CASE(VT_PR_FG_VECTOR_RESULT_IDS, 8),
        VT_PROP_CASE(VT_PM_NS_NAVIGATION_MATRIX, 5),
        VT_PROP_CASE(VT_PM_CU_TRANSFORMATION_MATRIX, 5),
        VT_PROP_CASE(VT_PI_LT_LIGHT_CONFIG_TYPE, 1),
        VT_PROP_CASE(VT_PF_TA_RIBBON_REL_THICKNESS, 2),
        VT_PROP_CASE(VT_PV_TM_M_GRAVITY, 4),
        VT_PROP_CASE(VT_PC_EC_POINT_MARKER_COLOR, 7),
        VT_PROP_CASE(VT_PB_IV_VISIBLE_PARTS_ONLY, 3),
        VT_PROP_CASE(VT_PB_MI_SHOW_MASTER_PLANE, 3),
        VT_PROP_CASE(VT_PS_PA_TX_TEXTURE_IMAGE_NAME, 6),
#undef VT_PROP_CASE
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(S(table->GetPropertyName(c.id)), c.name);
        EXPECT_EQ(table->GetPropertyDataType(c.id), c.type);
        const VTAPIPropertyInfo* p = table->FindProperty(c.id);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDataType(), c.type);
    }
    // Spot values of generated constants, each inside the ID range of its class's block.
    EXPECT_EQ(VT_PT_VT_BACKGROUND_COLOR, 19008);
    EXPECT_EQ(VT_PA_AN_NOTE_ANC_PART_ITEM, 20016);
    EXPECT_EQ(VT_PR_FG_VECTOR_RESULT_IDS, 12010);
    EXPECT_EQ(VT_PM_NS_NAVIGATION_MATRIX, 4001);
}

// Defaults and descriptions are documentation kept word for word.
TEST(VTAPIProperties, TextsAreKeptAsWritten) {
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    struct Case { int id; const char* defaultText; };
    // Defaults are kept exactly as written, with notes, spacing and an empty default for 1001.
    const Case defaults[] = {
        {1082, "3: (Bottom Left)"}, {6008, "233 (prime)"}, {7011, "1.0f"},
        {19008, "<1,0,1,1>"}, {20007, "<255, 255, 204>"}, {1001, ""},
        {6001, "1.047196 (60 deg)"}, {5203, "0 0 -1"}, {15011, "1e-6"}, {5002, "Dep. in CT"},
        {23007, "+ X"}, {20016, "<-1,-1,-1,-1,-1,0>"}, {4001, "Identity"}, {1402, "NULL"},
    };
    for (const Case& c : defaults) {
        const VTAPIPropertyInfo* p = table->FindProperty(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(S(p->GetDefault()), c.defaultText) << c.id;
    }

    // The two multi-line hints hold a backslash and an n, not a line feed.
    const Case descriptions[] = {
        {9016, "Description text of the legend. Shown above the legend. Can contain many lines: "
               "use \\n to mark a new line"},
        {19001, "The text to display in the view text item. Multi line texts are supported by "
                "using the \\n character"},
        {1007, "Type of state info to show. Legal values:<br>0: NONE, 1: AUTO, 2: REFERENCEVALUE, "
               "3: TEXT, 4: ALL"},
        {23005, "The size (in pixels) in the x direction of the viewport used by the navigation "
                "cube. The size given here is the size of the total drawable area for the "
                "navigaiton cube, including the 2D elements (buttons for home, rotate, etc.)."},
    };
    // Descriptions must match exactly, spelling included.
    for (const Case& c : descriptions) {
        const VTAPIPropertyInfo* p = table->FindProperty(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(S(p->GetDescription()), c.defaultText) << c.id;
    }
    // Across the table only the two hint texts above contain a backslash, and no description holds
    // a real line feed.
    int withBackslash = 0, withLineFeed = 0;
    for (int i = 0; i < table->GetNumProperties(); ++i) {
        const std::string d = S(table->GetProperty(i)->GetDescription());
        withBackslash += d.find('\\') != std::string::npos;
        withLineFeed += d.find('\n') != std::string::npos;
    }
    EXPECT_EQ(withBackslash, 2);
    EXPECT_EQ(withLineFeed, 0);
}

TEST(VTAPIProperties, TypesFromNamesCompareTheWholeLetterPair) {
    // A locally built table starts empty and stays separate from the global instance.
    VTAPIProperties table;
    EXPECT_STREQ(table.GetClassTag(), "VTAPIProperties");
    EXPECT_EQ(table.GetNumProperties(), 0);
    struct Case { const char* name; int type; };
    const Case cases[] = {
        {"VT_PI_X_A", 1}, {"VT_PF_X_A", 2}, {"VT_PB_X_A", 3}, {"VT_PV_X_A", 4},
        {"VT_PM_X_A", 5}, {"VT_PS_X_A", 6}, {"VT_PC_X_A", 7}, {"VT_PR_X_A", 8},
        {"VT_PP_X_A", 9}, {"VT_PN_X_A", 9}, {"VT_PG_X_A", 9}, {"VT_PT_X_A", 11},
        {"VT_PA_X_A", 12}, {"VT_PX_X_A", 0}, {"VT_PBX_X_A", 0}, {"VT_P_X_A", 0},
        {"VT_pb_X_A", 0}, {"VT", 0}, {"", 0}, {"VT_PB", 3},
    };
    int id = 1;
    for (const Case& c : cases) {
        // AddProperty stores the given type 77 unchanged; SetTypesFromNames later replaces it with
        // the type derived from the second name part.
        EXPECT_TRUE(table.AddProperty(id++, 77, c.name, "d", "text")) << c.name;
    }
    ASSERT_EQ(table.GetNumProperties(), int(sizeof(cases) / sizeof(cases[0])));
    EXPECT_EQ(table.GetProperty(0)->GetDataType(), 77);  // registered as given
    // Only an exact pair from the list counts: PBX, a lone P, lower case, a name with no second
    // part and the empty name all give 0, while VT_PB with nothing after the pair still gives 3.
    table.SetTypesFromNames();
    for (int i = 0; i < table.GetNumProperties(); ++i) {
        EXPECT_EQ(table.GetProperty(i)->GetDataType(), cases[i].type) << cases[i].name;
        EXPECT_EQ(S(table.GetProperty(i)->GetName()), cases[i].name);
        EXPECT_EQ(S(table.GetProperty(i)->GetDefault()), "d");
        EXPECT_EQ(S(table.GetProperty(i)->GetDescription()), "text");
    }
}

// With duplicate IDs the name lookup takes the last descriptor, the "N/A"
// lookup the first; a local table never changes the global one.
TEST(VTAPIProperties, DuplicateIDsLastWinsForGetPropertyName) {
    VTAPIProperties table;
    ASSERT_TRUE(table.AddProperty(5, 0, "VT_PI_X_FIRST", "", ""));
    // Both rows are kept: GetPropertyName returns the later one, FindProperty the earlier one.
    ASSERT_TRUE(table.AddProperty(5, 0, "VT_PI_X_SECOND", "", ""));
    EXPECT_EQ(S(table.GetPropertyName(5)), "VT_PI_X_SECOND");
    EXPECT_EQ(S(table.FindProperty(5)->GetName()), "VT_PI_X_FIRST");
    EXPECT_EQ(S(table.GetPropertyName(6)), "");
    // Local tables leave the global table at its 611 properties.
    EXPECT_EQ(VTAPIProperties::GetInstance()->GetNumProperties(), 611);
}

TEST(VTAPIProperties, AllPropertiesIntoAFreshTable) {
    VTAPIProperties table;
    // AddAllProperties fills a fresh table with the same 611 rows, all untyped.
    table.AddAllProperties();
    ASSERT_EQ(table.GetNumProperties(), 611);
    EXPECT_EQ(table.GetProperty(0)->GetDataType(), 0);  // registered untyped
    table.SetTypesFromNames();
    const VTAPIProperties* global = VTAPIProperties::GetInstance();
    // After typing, IDs and types agree with the global table position by position.
    for (int i = 0; i < 611; ++i) {
        EXPECT_EQ(table.GetProperty(i)->GetID(), global->GetProperty(i)->GetID());
        EXPECT_EQ(table.GetProperty(i)->GetDataType(), global->GetProperty(i)->GetDataType());
    }
}

// A row whose descriptor, texts or slot cannot be allocated is left out and
// reported; the rest of the table is built and lookups of the missing ID
// report it as unknown. Allocations of one row: descriptor, three texts, slot.
TEST(VTAPIProperties, AllocationFailureDropsOnlyThatRow) {
    // As the expectations read it, skip chooses which allocation of the second AddProperty fails:
    // a row needs five, so skip 0 to 4 lose the row, and 5 and 6 fall past it.
    for (int skip = 0; skip < 7; ++skip) {
        SCOPED_TRACE(skip);
        VTAPIProperties table;
        ASSERT_TRUE(table.AddProperty(1, 0, "VT_PI_X_ONE", "1", "one"));
        vorntest::ConsoleCapture console;
        VTTestSetAllocFailures(1, skip);
        const bool added = table.AddProperty(2, 0, "VT_PB_X_TWO", "VT_TRUE", "two");
        // Failures are switched off at once, so the third row and later tests allocate normally.
        VTTestSetAllocFailures(0);
        EXPECT_EQ(added, skip >= 5);
        if (!added) {
            EXPECT_NE(console.Text().find("ALLOC ERROR"), std::string::npos);
            // The first four allocations are the descriptor and its three texts, reported by
            // AddProperty; the fifth is the slot, reported by the array resize.
            const char* where = skip < 4 ? "VTAPIProperties::AddProperty()" : "VTOArray::SetSize()";
            EXPECT_NE(console.Text().find(where), std::string::npos) << console.Text();
        }
        // The table stays usable after a dropped row.
        ASSERT_TRUE(table.AddProperty(3, 0, "VT_PF_X_THREE", "3", "three"));
        table.SetTypesFromNames();
        EXPECT_EQ(S(table.GetPropertyName(1)), "VT_PI_X_ONE");
        EXPECT_EQ(S(table.GetPropertyName(3)), "VT_PF_X_THREE");
        EXPECT_EQ(table.GetPropertyDataType(3), 2);
        if (added) {
            EXPECT_EQ(table.GetNumProperties(), 3);
            EXPECT_EQ(S(table.GetPropertyName(2)), "VT_PB_X_TWO");
            EXPECT_EQ(S(table.FindProperty(2)->GetDescription()), "two");
        } else {
            // Without the row the count is 2, and ID 2 is unknown.
            EXPECT_EQ(table.GetNumProperties(), 2);
            EXPECT_EQ(S(table.GetPropertyName(2)), "");
            EXPECT_EQ(table.FindProperty(2), nullptr);
        }
    }
}
