#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "VTOAPIPropertiesTable.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOPropertyClasses.h"

namespace {

// The part of a property name between the n-th and the next underscore.
std::string NamePart(const std::string& name, int n) {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        start = name.find('_', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    return name.substr(start, name.find('_', start) - start);
}

// The block table: each class in registration order with its number of
// properties and the IDs it owns.
struct Block {
    int classID;
    const char* tag;
    int numProperties;
    const char* ids;
};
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
    }
    EXPECT_EQ(VT_CT_VIEW_CASE, 100);
    for (int id : {100, 106, 130, 0, -1, 500}) {
        EXPECT_STREQ(VTPropertyClassName(id), "N/A") << id;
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
                EXPECT_EQ(rows, nullptr) << "class listed twice";
                rows = &classes[i];
            }
        }
        ASSERT_NE(rows, nullptr);
        ASSERT_EQ(rows->numRows, block.numProperties);
        std::vector<int> ids;
        for (int k = 0; k < rows->numRows; ++k) {
            const VTAPIPropertyRow& row = rows->rows[k];
            EXPECT_EQ(NamePart(row.name, 2), block.tag) << row.name;
            ASSERT_NE(row.defaultText, nullptr);
            ASSERT_NE(row.description, nullptr);
            ids.push_back(row.id);
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, ExpandRanges(block.ids));
        total += rows->numRows;
    }
    EXPECT_EQ(total, 611);
}
