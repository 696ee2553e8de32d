// User labels: reading label files, resolving their IDs against the
// document and loading them into the document.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "KDSLabel.h"
#include "KDSLabelGroup.h"
#include "KDSLabelManager.h"
#include "KDSProject.h"
#include "TestSupport.h"
#include "VornCompanionTest.h"

namespace {

// VornTestReset runs before and after each test so no state in the companion library carries over
// between tests.
class LabelFileTest : public ::testing::Test {
protected:
    void SetUp() override { VornTestReset(); }
    void TearDown() override { VornTestReset(); }

    std::string Write(const std::string& text) {
        // m_count gives each write its own file (labels0.pfl, labels1.pfl, ...), and binary mode
        // keeps the CRLF bytes of a case exactly as written.
        const std::string path = m_dir.Path() + "/labels" + std::to_string(m_count++) + ".pfl";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    vorntest::TempDir m_dir;
    int m_count = 0;
};

// One row per file text: error is compared only when ok is false, groups only when it is true.
struct ReadCase {
    const char* name;
    const char* text;
    bool ok;
    const char* error;  // the error text of a failed read
    int groups;         // groups after a good read
};

}  // namespace

// The error texts quote the offending line with surrounding blanks trimmed, as in '  NODELABEL 0
// text  ' becoming 'NODELABEL 0 text'; a printf-style format in the text is read as plain text,
// and in the last case the lines before the first BEGINLABEL are ignored while the unclosed final
// group does not count, leaving only "kept".
TEST_F(LabelFileTest, ReadsGroupsAndRefusesFormatErrors) {
    const ReadCase cases[] = {
        {"lower-case keyword, ID 12, a two-word text",
         "BEGINLABEL\nHEADING First group\nnodelabel 12 two words\nENDLABEL\n", true, "", 1},
        {"CRLF lines, commas and an element label",
         "BeginLabel\r\nHeading  Commas \r\nELEMENTLABEL,20,on beam\r\nEndLabel\r\n", true, "", 1},
        {"ID 0", "BEGINLABEL\nHEADING h\n  NODELABEL 0 text  \nENDLABEL\n", false,
         "Missing or invalid ID: 'NODELABEL 0 text'", 0},
        {"no number", "BEGINLABEL\nHEADING h\nNODELABEL text\nENDLABEL\n", false,
         "Missing or invalid ID: 'NODELABEL text'", 0},
        {"no text", "BEGINLABEL\nHEADING h\nELEMENTLABEL 7   \nENDLABEL\n", false,
         "Missing label text: 'ELEMENTLABEL 7'", 0},
        {"a group without heading", "BEGINLABEL\nNODELABEL 1 a\nENDLABEL\n", false,
         "Missing 'Heading' keyword or empty label group name.", 0},
        {"BEGINLABEL twice", "BEGINLABEL\nHEADING h\nBEGINLABEL\n", false, "Missing 'EndLabel'.", 0},
        {"a format in the text is no format", "BEGINLABEL\nHEADING h\nNODELABEL %s%n%d\nENDLABEL\n", false,
         "Missing or invalid ID: 'NODELABEL %s%n%d'", 0},
        {"a group without labels is dropped",
         "BEGINLABEL\nHEADING empty\nENDLABEL\nBEGINLABEL\nHEADING full\nNODELABEL 3 x\nENDLABEL\n", true, "", 1},
        {"lines before the first group and an unclosed last group",
         "NODELABEL 0 ignored\nHEADING no group\nENDLABEL\nBEGINLABEL\nHEADING kept\nNODELABEL 1 a\nENDLABEL\n"
         "BEGINLABEL\nHEADING open\nNODELABEL 2 b\n",
         true, "", 1},
    };
    // Each case gets a fresh manager that already holds one empty group, so the counts show
    // whether Read clears old content.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        KDSLabelManager manager;
        // A previous content is dropped by every read.
        manager.AddGroup(new KDSLabelGroup());
        VTString error;
        EXPECT_EQ(manager.Read(Write(c.text).c_str(), &error), c.ok);
        if (!c.ok) {
            EXPECT_STREQ(error.GetStr(), c.error);
            // A failed read leaves no groups at all: neither the group added above nor any groups
            // read before the error.
            EXPECT_EQ(manager.GetNumGroups(), 0);
        } else {
            EXPECT_EQ(manager.GetNumGroups(), c.groups);
        }
    }
}

TEST_F(LabelFileTest, LabelFieldsAndGroupVisibility) {
    // The second HEADING in the first group does not open a new group (only two are read), and the
    // heading is stored trimmed; a tab separates ID and text on the element line.
    const std::string path = Write(
        "BEGINLABEL\nHEADING   First group  \nHEADING First group\nnodelabel 12 two words\nELEMENTLABEL 20\tx\n"
        "ENDLABEL\nBEGINLABEL\nHEADING Second\nNODELABEL 1 y\nENDLABEL\n");
    KDSLabelManager manager;
    ASSERT_TRUE(manager.Read(path.c_str(), nullptr));
    ASSERT_EQ(manager.GetNumGroups(), 2);
    const KDSLabelGroup* first = manager.GetGroup(0);
    EXPECT_STREQ(first->m_heading.GetStr(), "First group");
    // Groups start hidden after a read, and m_index stays -1 until the label is resolved against a
    // document.
    EXPECT_FALSE(first->m_bVisible);
    ASSERT_EQ(first->GetNumLabels(), 2);
    const KDSLabel* node = first->GetLabel(0);
    EXPECT_EQ(node->m_kind, KDSLabel::KIND_NODE);
    EXPECT_EQ(node->m_id, 12);
    EXPECT_EQ(node->m_index, -1);
    EXPECT_STREQ(node->m_text.GetStr(), "two words");
    EXPECT_EQ(node->m_pGroup, first);
    EXPECT_EQ(first->GetLabel(1)->m_kind, KDSLabel::KIND_ELEMENT);
    EXPECT_STREQ(first->GetLabel(1)->m_text.GetStr(), "x");

    // Group 1 is shown, then every group but 1 is shown, making 2; hiding all but group 0 leaves
    // only group 0 with its two labels; -1 excepts no group, so all are hidden.
    manager.SetGroupVisible(true, 1);
    manager.SetOtherGroupsVisible(true, 1);
    EXPECT_EQ(manager.CountVisibleGroups(), 2);
    manager.SetOtherGroupsVisible(false, 0);
    EXPECT_EQ(manager.CountVisibleGroups(), 1);
    EXPECT_EQ(manager.CountVisibleLabels(), 2);
    manager.SetOtherGroupsVisible(false, -1);
    EXPECT_EQ(manager.CountVisibleGroups(), 0);
}

TEST_F(LabelFileTest, UnreadableFilesAndDevicesAreRefused) {
    KDSLabelManager manager;
    // A missing file, a directory and /dev/zero, which never ends, must each fail with a non-empty
    // message.
    for (const std::string& path : {m_dir.Path() + "/missing.pfl", m_dir.Path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        VTString error;
        EXPECT_FALSE(manager.Read(path.c_str(), &error));
        EXPECT_FALSE(error.IsEmpty());
    }
}

TEST_F(LabelFileTest, LoadingResolvesIdsAndKeepsOldLabelsOnFailure) {
    KDSProject project;
    VTErrorBase errors;
    ASSERT_TRUE(project.OpenRaf(VORN_COMPANION_FIXTURES "/two-elements.raf", &errors));
    // Nodes 1..5, elements 10 and 20.
    const std::string good = Write("BEGINLABEL\nHEADING g\nNODELABEL 5 five\nELEMENTLABEL 20 beam\nENDLABEL\n");
    VTString error;
    bool invalid = false;
    ASSERT_TRUE(project.LoadLabels(good.c_str(), &error, &invalid));
    EXPECT_FALSE(invalid);
    KDSLabelManager* first = project.GetLabelManager();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetGroup(0)->GetLabel(0)->m_index, 4);
    EXPECT_EQ(first->GetGroup(0)->GetLabel(1)->m_index, 1);

    // A failed read keeps the labels there are.
    const std::string bad = Write("BEGINLABEL\nHEADING g\nNODELABEL 0 x\nENDLABEL\n");
    // A file that fails to read does not replace the loaded manager; the same pointer is still
    // returned.
    EXPECT_FALSE(project.LoadLabels(bad.c_str(), &error, &invalid));
    EXPECT_STREQ(error.GetStr(), "Missing or invalid ID: 'NODELABEL 0 x'");
    EXPECT_EQ(project.GetLabelManager(), first);

    // Unknown IDs load, with the warning and the flag; their labels stay unresolved.
    const std::string unknown = Write("BEGINLABEL\nHEADING g\nNODELABEL 999999 far\nNODELABEL 1 one\nENDLABEL\n");
    // Unknown IDs do not fail the load: it returns true, sets the invalid flag and writes a
    // warning naming the file, while node 999999 keeps index -1 and node 1 resolves to index 0.
    EXPECT_TRUE(project.LoadLabels(unknown.c_str(), &error, &invalid));
    EXPECT_TRUE(invalid);
    EXPECT_EQ(std::string(error.GetStr()),
              "Found invalid node IDs and/or invalid element IDs in '" + unknown + "'.");
    KDSLabelManager* loaded = project.GetLabelManager();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetGroup(0)->GetLabel(0)->m_index, -1);
    EXPECT_EQ(loaded->GetGroup(0)->GetLabel(1)->m_index, 0);

    VTIntArray nodes, elements;
    // ResolveIds returns false when any ID is unknown and collects the unresolved node and element
    // IDs separately.
    EXPECT_FALSE(loaded->ResolveIds(&project, nodes, elements));
    ASSERT_EQ(nodes.GetNumItems(), 1);
    EXPECT_EQ(nodes[0], 999999);
    EXPECT_EQ(elements.GetNumItems(), 0);
}
