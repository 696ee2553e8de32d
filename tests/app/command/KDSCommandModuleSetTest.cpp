// The set commands on the sample: set colours, the list, showing and hiding
// sets on the whole model and on the clipped model, the entire model.
#include <gtest/gtest.h>


#include "CommandModuleTestSupport.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"

using commandtest::SampleTest;

namespace {

// Copies the array into a std::vector so EXPECT_EQ can compare two lists and print them on
// failure.
std::vector<int> Ids(const VTIntArray& list) {
    std::vector<int> ids;
    for (int i = 0; i < list.GetNumItems(); ++i) ids.push_back(list[i]);
    return ids;
}

}  // namespace

TEST_F(SampleTest, SetCommandsNeedAFrameSet) {
    // Without an open sample, each set command returns 17 and prints nothing.
    for (const char* line : {"set colors", "set list", "set show 1", "set hide 1", "set entiremodel"}) {
        EXPECT_EQ(Run(line), 17) << line;
        EXPECT_TRUE(output.lines.empty()) << line;
    }
}

TEST_F(SampleTest, SetColorsSwitchOnlyOnAChange) {
    ASSERT_TRUE(OpenSample());
    VTFrameGenerator* generator = FrameSet()->GetFrameGenerator();
    // The colour source starts at 2, so the first "set colors", a toggle, is a change to 0.
    generator->SetItemColorSource(2);
    const struct {
        const char* line;
        int result;
        const char* message;
        int source;
    } cases[] = {
        {"set colors", 256, "Display of set colors enabled", 0},
        {"set colors on", 257, "Display of set colors enabled", 0},
        {"set colors yes", 257, "Display of set colors enabled", 0},
        {"set colors OFF", 256, "Display of set colors disabled", 2},
        {"set colors oFf", 257, "Display of set colors disabled", 2},
        {"set colors offset", 256, "Display of set colors enabled", 0},
    };
    // A result of 256 comes with a changed colour source and regenerated frames; 257 comes with
    // the same message, an unchanged source and no regeneration, as for "on" when set colours are
    // already enabled.
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.line), c.result) << c.line;
        EXPECT_EQ(Printed("info"), std::vector<std::string>{c.message}) << c.line;
        EXPECT_EQ(generator->GetItemColorSource(), c.source) << c.line;
        // The frames are generated anew only on a change.
        EXPECT_EQ(Regenerated(), c.result == 256) << c.line;
        // Each part's fringe type follows the source: 2 when the source is 0, 3 otherwise.
        for (int i = 0; i < FrameSet()->GetNumPartAttributes(); ++i)
            EXPECT_EQ(FrameSet()->GetPartAttributes(i)->GetFringesType(), c.source == 0 ? 2 : 3) << c.line;
    }
}

TEST_F(SampleTest, SetListMarksTheShownSets) {
    ASSERT_TRUE(OpenSample());
    EXPECT_EQ(Run("set show 1"), 256);
    // "set list" returns 257 even when it prints the list.
    EXPECT_EQ(Run("set list"), 257);
    const std::vector<std::string> lines = Printed("info");
    ASSERT_EQ(lines.size(), 4u) << AllPrinted();
    // Each line names a set from 1 to 4, with an optional "(*)" for a shown set, then its ID,
    // quoted name and item count.
    const char* const shape = "Set [1-4](\\(\\*\\))?: ID -?[0-9]+, \"[^\"]*\", item type element, #items [0-9]+";
    for (const std::string& line : lines) EXPECT_TRUE(vorntest::MatchesWhole(line, shape)) << line;
    const VTDataSetInfo* first = Project()->GetMetaData()->m_apSetInfo[0];
    // The first line is rebuilt from the first set's metadata; "(*)" is expected only when that
    // set's ID is 1, the set shown just above.
    EXPECT_EQ(lines[0], VTStringFormat("Set 1%s: ID %d, \"%s\", item type element, #items %d",
                                       first->m_iID == 1 ? "(*)" : "", first->m_iID, first->m_sName.GetStr(),
                                       first->m_iNumItems)
                            .GetStr());

    // A model without sets.
    Project()->GetMetaData()->m_apSetInfo.Clear();
    // With the set list cleared, "set list" still returns 257 and prints a single line.
    EXPECT_EQ(Run("set list"), 257);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"No sets available."});
}

TEST_F(SampleTest, SetHideAndShowOnTheWholeModel) {
    ASSERT_TRUE(OpenSample());
    KDSProject* project = Project();
    VTFrameGenerator* generator = FrameSet()->GetFrameGenerator();
    VTIntArray groups;
    ASSERT_TRUE(project->GetElementGroupNumbers(groups));
    ASSERT_GE(groups.GetNumItems(), 2);
    // The set ID of element group 0 is the set to hide; its elements must exist for the flag check
    // to mean anything.
    const int hidden = project->m_groupSetIds[0];
    VTIntArray hiddenElements;
    ASSERT_TRUE(project->GetGroupElements(hiddenElements, 0));
    ASSERT_GT(hiddenElements.GetNumItems(), 0);

    EXPECT_EQ(Run("set hide " + std::to_string(hidden)), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Set with ID " + std::to_string(hidden) + " hidden."});
    EXPECT_EQ(generator->GetSetMode(), 1);
    // One character per element, '1' for shown; the group's element values are used directly as
    // positions in this string.
    std::string expected(project->GetElementCount(), '1');
    for (int i = 0; i < hiddenElements.GetNumItems(); ++i) expected[hiddenElements[i]] = '0';
    // Only that set is hidden (groups sharing the set ID go with it).
    for (int g = 1; g < project->m_groupCount; ++g) {
        if (project->m_groupSetIds[g] != hidden) continue;
        VTIntArray more;
        project->GetGroupElements(more, g);
        for (int i = 0; i < more.GetNumItems(); ++i) expected[more[i]] = '0';
    }
    EXPECT_EQ(ElementFlags(), expected);

    EXPECT_EQ(Run("set show -1"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"All sets set visible."});
    // After "show -1" the visible set list equals the element group numbers, in the same order,
    // and the set mode stays 1.
    EXPECT_EQ(Ids(generator->GetVisibleSetIDList()), Ids(groups));
    EXPECT_EQ(generator->GetSetMode(), 1);

    EXPECT_EQ(Run("set hide -1"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"All sets hidden."});
    // "hide -1" empties the visible list and every element flag becomes '0'.
    EXPECT_EQ(generator->GetVisibleSetIDList().GetNumItems(), 0);
    EXPECT_EQ(ElementFlags(), std::string(project->GetElementCount(), '0'));

    EXPECT_EQ(Run("set entiremodel"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Showing the entire model."});
    // The entire model leaves set mode 1 for 0, empties the list and shows every element.
    EXPECT_EQ(generator->GetSetMode(), 0);
    EXPECT_EQ(generator->GetVisibleSetIDList().GetNumItems(), 0);
    EXPECT_EQ(ElementFlags(), std::string(project->GetElementCount(), '1'));
}

TEST_F(SampleTest, SetHideOnTheClippedModelChangesTheWorkSet) {
    ASSERT_TRUE(OpenSample());
    KDSProject* project = Project();
    // Removing clip 401 leaves only the work set shown, which the set commands below must keep.
    ASSERT_EQ(Run("clip remove 401"), 256) << AllPrinted();
    ASSERT_TRUE(FrameSet()->IsOnlyWorkSetShown());
    const int set = project->m_groupSetIds[0];
    VTIntArray elements;
    project->GetGroupElements(elements, 0);
    EXPECT_EQ(Run("set hide " + std::to_string(set)), 256) << AllPrinted();
    EXPECT_TRUE(FrameSet()->IsOnlyWorkSetShown());
    const std::string flags = ElementFlags();
    // Hiding the set on the clipped model clears the flags of that set's elements while the
    // work-set mode stays on.
    for (int i = 0; i < elements.GetNumItems(); ++i) EXPECT_EQ(flags[elements[i]], '0');
    EXPECT_EQ(Run("set show " + std::to_string(set)), 256);
    const std::string shown = ElementFlags();
    for (int i = 0; i < elements.GetNumItems(); ++i) EXPECT_EQ(shown[elements[i]], '1');
    // The document has no set -1.
    EXPECT_EQ(Run("set hide -1"), 16);
    // The refused "hide -1" prints no line at all.
    EXPECT_TRUE(output.lines.empty()) << AllPrinted();
}
