// The clip commands on the sample: removing, adding back, undoing, the
// complement, reset, and plane clipping.
#include <gtest/gtest.h>

#include "CommandModuleTestSupport.h"
#include "GLTestSupport.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTOCommandItem.h"
#include "VTOParamParser.h"
#include "VTOFrameGenerator.h"

using commandtest::SampleTest;

TEST_F(SampleTest, ClipCommandsNeedADocumentAndAFrameSet) {
    for (const char* line : {"clip add 101", "clip remove 101", "clip undo elementremove", "clip reset",
                             "clip showcomplement", "clip showclipped"}) {
        EXPECT_EQ(Run(line), 256) << line;
        EXPECT_EQ(Printed("info"), std::vector<std::string>{"No project."}) << line;
    }
    const int p[2] = {0, 0}, q[2] = {10, 10};
    EXPECT_EQ(Handler()->GetClipModule()->ClipLeft(p, q), 16);
}

TEST_F(SampleTest, ClipRemoveUndoAndAdd) {
    ASSERT_TRUE(OpenSample());
    KDSProject* project = Project();
    KDSFrameSet* frameSet = FrameSet();
    const int element = project->GetElementIndex(101);
    ASSERT_GE(element, 0);
    EXPECT_FALSE(frameSet->IsOnlyWorkSetShown());

    EXPECT_EQ(Run("clip remove 99999"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"clip remove: No such element ID: 99999"});
    EXPECT_FALSE(frameSet->IsOnlyWorkSetShown());

    // The first removal fills the work set and leaves the model clipped.
    EXPECT_EQ(Run("clip remove 101"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Removed element with ID 101."});
    EXPECT_TRUE(frameSet->IsOnlyWorkSetShown());
    EXPECT_EQ(frameSet->GetFrameGenerator()->GetSetMode(), 1);
    EXPECT_TRUE(project->HasPendingWorkSetItem());
    std::string expected(project->GetElementCount(), '1');
    expected[element] = '0';
    EXPECT_EQ(ElementFlags(), expected);

    EXPECT_EQ(Run("clip undo elementremove"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Element removal undone."});
    EXPECT_EQ(ElementFlags(), std::string(project->GetElementCount(), '1'));
    EXPECT_EQ(Run("clip undo elementremove"), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"clip undo elementremove: Nothing to undo."});

    // Adding back after a removal makes the element visible again.
    EXPECT_EQ(Run("clip remove 101"), 256);
    EXPECT_EQ(Run("clip add 101"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Added element with ID 101."});
    EXPECT_EQ(ElementFlags(), std::string(project->GetElementCount(), '1'));
    EXPECT_TRUE(frameSet->IsOnlyWorkSetShown());
}

TEST_F(SampleTest, ClipComplementAndReset) {
    ASSERT_TRUE(OpenSample());
    KDSFrameSet* frameSet = FrameSet();
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    ASSERT_EQ(Run("clip remove 102"), 256);
    const std::string clipped = ElementFlags();

    EXPECT_EQ(Run("clip showcomplement"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Showing complement of clipped model."});
    EXPECT_EQ(generator->GetSetMode(), 2);
    std::string inverted = clipped;
    for (char& c : inverted) c = c == '1' ? '0' : '1';
    EXPECT_EQ(ElementFlags(), inverted);
    // Showing the complement twice inverts nothing more.
    EXPECT_EQ(Run("clip showcomplement"), 256);
    EXPECT_EQ(ElementFlags(), inverted);

    // No plane clipping of the complement: nothing changes.
    EXPECT_EQ(Handler()->GetClipModule()->PerformClipping(0.0f, 0.0f, 1.0f, -2.5f), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"Can't clip the complement of the clipped model."});
    EXPECT_EQ(ElementFlags(), inverted);

    EXPECT_EQ(Run("clip showclipped"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Showing clipped model."});
    EXPECT_EQ(generator->GetSetMode(), 1);
    EXPECT_EQ(ElementFlags(), clipped);

    EXPECT_EQ(Run("clip reset"), 256);
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Clipping was reset."});
    EXPECT_EQ(generator->GetSetMode(), 0);
    EXPECT_FALSE(frameSet->IsOnlyWorkSetShown());
    EXPECT_FALSE(Project()->HasPendingWorkSetItem());
    EXPECT_EQ(ElementFlags(), std::string(Project()->GetElementCount(), '1'));
    for (const char* line : {"clip showcomplement", "clip showclipped"}) {
        EXPECT_EQ(Run(line), 256);
        EXPECT_EQ(Printed("info"), std::vector<std::string>{"The model is currently not clipped."});
    }
}

TEST_F(SampleTest, ClipByPlaneRemovesTheElementsOnItsPositiveSide) {
    ASSERT_TRUE(OpenSample());
    KDSProject* project = Project();
    // z >= 2.5: the slab and the edge beams at the top; the footings stay.
    EXPECT_EQ(Handler()->GetClipModule()->PerformClipping(0.0f, 0.0f, 1.0f, -2.5f), 256) << AllPrinted();
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Performed clipping."});
    EXPECT_TRUE(FrameSet()->IsOnlyWorkSetShown());
    const std::string flags = ElementFlags();
    for (int id : {101, 112, 301, 308}) EXPECT_EQ(flags[project->GetElementIndex(id)], '0') << id;
    for (int id : {401, 404, 201}) EXPECT_EQ(flags[project->GetElementIndex(id)], '1') << id;
}

TEST_F(SampleTest, ClipSidesCutAlongTheLineDrawnInTheWindow) {
    vorntest::OffscreenGL gl(400, 300);
    if (!gl.IsValid()) GTEST_SKIP() << "no off-screen OpenGL";
    ASSERT_TRUE(OpenSample());
    view->SetRenderContext(&gl.Context());
    ASSERT_TRUE(gl.MakeCurrent());
    view->SetViewport(0, 0, 400, 300);
    view->ResetView(false);
    view->SetupProjection(view->GetDrawContext(), true);
    view->SetupModelView(view->GetDrawContext());

    // The model seen from +z: a vertical line through the middle of the
    // window (x = 2) takes away what lies wholly to its right.
    const int p[2] = {200, 0}, q[2] = {200, 299};
    EXPECT_EQ(Handler()->GetClipModule()->ClipRight(p, q), 256) << AllPrinted();
    EXPECT_EQ(Printed("info"), std::vector<std::string>{"Performed clipping."});
    const std::string flags = ElementFlags();
    for (int id : {104, 112, 402, 404, 304}) EXPECT_EQ(flags[Project()->GetElementIndex(id)], '0') << id;
    for (int id : {101, 109, 401, 403, 301}) EXPECT_EQ(flags[Project()->GetElementIndex(id)], '1') << id;

    // The complement cannot be clipped by a line either.
    ASSERT_EQ(Run("clip showcomplement"), 256);
    EXPECT_EQ(Handler()->GetClipModule()->ClipLeft(p, q), 16);
    EXPECT_EQ(Printed("error"), std::vector<std::string>{"Can't clip the complement of the clipped model."});
    view->DetachRenderContext();
}

// A clip or set module that belongs to no handler (as the clip dialog may
// reach one), or a call without a parser, takes no command and never
// dereferences either; the clip dialog's direct calls run without a handler.
TEST_F(SampleTest, ClipAndSetModulesWithoutHandlerOrParserDecline) {
    ASSERT_TRUE(OpenSample());
    KDSCommandModuleClip clip;
    KDSCommandModuleSet set;
    ASSERT_EQ(clip.GetHandler(), nullptr);
    ASSERT_EQ(set.GetHandler(), nullptr);
    VTParamParser parser(VTString("101"));
    for (int id = 83; id <= 93; ++id) {
        VTCommandItem item;
        item.SetID(id);
        KDSCommandModule* module = id <= 87 ? static_cast<KDSCommandModule*>(&set) : &clip;
        EXPECT_EQ(module->Execute(&item, nullptr), VT_CMD_RESULT_NOT_MINE) << id;
        EXPECT_EQ(module->Execute(&item, &parser), VT_CMD_RESULT_NOT_MINE) << id;
        EXPECT_EQ(module->Execute(nullptr, &parser), VT_CMD_RESULT_NOT_MINE) << id;
    }
    // The handler's own modules decline a missing parser as well.
    for (int id : {85, 89}) {
        VTCommandItem item;
        item.SetID(id);
        KDSCommandModule* module =
            id == 85 ? static_cast<KDSCommandModule*>(Handler()->GetSetModule()) : Handler()->GetClipModule();
        EXPECT_EQ(module->Execute(&item, nullptr), VT_CMD_RESULT_NOT_MINE) << id;
    }
    // Direct calls work without a handler: they act, only the report is lost.
    EXPECT_EQ(clip.Remove(101), VT_CMD_RESULT_DONE);
    EXPECT_TRUE(Project()->HasPendingWorkSetItem());
    EXPECT_EQ(clip.UndoElementRemove(), VT_CMD_RESULT_DONE);
    EXPECT_EQ(clip.ShowComplement(), VT_CMD_RESULT_DONE);
    EXPECT_EQ(clip.ShowClipped(), VT_CMD_RESULT_DONE);
    EXPECT_EQ(clip.Reset(), VT_CMD_RESULT_DONE);
    EXPECT_EQ(FrameSet()->GetFrameGenerator()->GetSetMode(), 0);
    set.List();
    set.EntireModel();
}
