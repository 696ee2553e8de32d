// The packets of an analysis set-up: validity, writing, the order of the
// definition's list, time-history points and their table model.
#include <gtest/gtest.h>

#include "KDSAnalysisHeading.h"
#include "KDSDampRatio.h"
#include "KDSPelarAnalysisControlDef.h"
#include "KDSPelarAnalysisDefinition.h"
#include "KDSTimeHistories.h"
#include "KDSTimeHistoryQMod.h"
#include "TestSupport.h"

namespace setuppacketstest {

// Points are collected in the history's own index order, so the comparisons below also check that
// order.
std::vector<std::pair<float, float>> PointsOf(const KDSTimeHistory& history) {
    std::vector<std::pair<float, float>> points;
    for (int i = 0; i < history.GetNumPoints(); ++i) points.emplace_back(history.GetTime(i), history.GetFactor(i));
    return points;
}

// Returns a new heap object set with the module, node, DOF and type a control definition needs to
// be valid; the tests hand it to a definition or a unique_ptr.
KDSPelarAnalysisControlDef* NewControl() {
    KDSPelarAnalysisControlDef* control = new KDSPelarAnalysisControlDef;
    control->m_analysisModule = "Pelar";
    control->SetControlNode(12);
    control->SetControlDof(3);
    control->SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_STATIC);
    return control;
}

TEST(SetupPackets, AControlDefinitionIsValidOnceModuleNodeDofAndTypeAreSet) {
    KDSPelarAnalysisControlDef control;
    VTString message = "Before.\n";
    // IsValid appends its message to text already in the string, here after "Before.\n".
    EXPECT_FALSE(control.IsValid(&message));
    EXPECT_STREQ(message.GetStr(), "Before.\nAnalysis control definition invalid.\n");
    VTString text = "old";
    // Writing an invalid control fails and replaces the whole text with the message, so "old" is
    // gone.
    EXPECT_FALSE(control.Write(text, true));
    EXPECT_STREQ(text.GetStr(), "Analysis control definition invalid.\n");

    control.m_analysisModule = "Pelar";
    EXPECT_FALSE(control.IsValid(nullptr));
    control.SetControlNode(1203);
    control.SetControlDof(3);
    EXPECT_FALSE(control.IsValid(nullptr));
    control.SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_DYNAMIC);
    // No load definitions are needed for a valid control definition.
    EXPECT_TRUE(control.IsValid(nullptr));  // no rows at all
    ASSERT_TRUE(control.Write(text, true));
    // With keywords the body sits between BEGIN and END lines, and no newline follows
    // ENDANALYSISCONTROL.
    EXPECT_STREQ(text.GetStr(),
                 "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 1203 3\nAnalysisType Dynamic\n"
                 "ENDANALYSISCONTROL");
    // A type the file has no word for is no valid set-up.
    control.SetAnalysisType(4);
    EXPECT_FALSE(control.IsValid(nullptr));
    // A module name of only whitespace is invalid even with a known type.
    control.m_analysisModule = " \t";
    control.SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_CYCLIC);
    EXPECT_FALSE(control.IsValid(nullptr));

    control.m_analysisModule = "Pelar";
    control.AddLoadDefinition(5, 0.5f, 10.0f, 2.5f);
    // Clear drops the load definitions and resets the node to KDS_UNSET_INT and the type to 0, so
    // the definition is invalid again.
    control.Clear();
    EXPECT_FALSE(control.IsValid(nullptr));
    EXPECT_EQ(control.GetLoadDefinitions().GetNumItems(), 0);
    EXPECT_EQ(control.GetControlNode(), KDS_UNSET_INT);
    EXPECT_EQ(control.GetAnalysisType(), 0);
}

TEST(SetupPackets, TheBodyOfEachKindWithAndWithoutKeywords) {
    KDSAnalysisHeading heading;
    heading.m_heading = "Two\nlines";
    VTString text;
    // Without keywords only the body lines are written, each ending in a newline; each Write
    // replaces the text instead of appending.
    ASSERT_TRUE(heading.Write(text, false));
    EXPECT_STREQ(text.GetStr(), "Two\nlines\n");
    ASSERT_TRUE(heading.Write(text, true));
    EXPECT_STREQ(text.GetStr(), "BEGINHEADING\nTwo\nlines\nENDHEADING");

    std::unique_ptr<KDSPelarAnalysisControlDef> control(NewControl());
    control->SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_CYCLIC);
    control->AddLoadDefinition(5, 0.5f, 10.0f, 2.5f);
    control->AddSimLength(1, 2, 3);  // not written for a cyclic analysis
    control->AddLoadVsHistory(7, 5);
    // A cyclic analysis writes four numbers per LoadDefinition: load case, increment, maximum load
    // and maximum displacement.
    ASSERT_TRUE(control->Write(text, false));
    EXPECT_STREQ(text.GetStr(),
                 "AnalysisModule Pelar\nControlDisplacement 12 3\nAnalysisType Cyclic\nLoadDefinition 5 0.5 10 2.5\n"
                 "LoadVsHistory 7 5\n");
    control->SetAnalysisType(KDSPelarAnalysisControlDef::TYPE_STATIC);
    ASSERT_TRUE(control->Write(text, false));
    // A static analysis writes only the first three numbers of a LoadDefinition.
    EXPECT_NE(std::string(text.GetStr()).find("LoadDefinition 5 0.5 10\n"), std::string::npos) << text.GetStr();

    KDSDampRatio damping;
    damping.m_ratio1 = 0.01f;
    damping.m_ratio2 = 0.02f;
    damping.m_frequency1 = 0.2f;
    damping.m_frequency2 = 2.0f;
    damping.m_timeHistory = 1;
    ASSERT_TRUE(damping.Write(text, false));
    // Floats are written in shortest form, so 2.0 becomes "2".
    EXPECT_STREQ(text.GetStr(), "Ratio1 0.01\nRatio2 0.02\nFrequency1 0.2\nFrequency2 2\nTimeHistory 1\n");
}

TEST(SetupPackets, ADampingPacketWithAnyValueUnsetIsLeftOut) {
    vorntest::TempDir dir;
    // Values 0 to 3 leave one of the four floats unset, and 4 leaves the time history unset
    // instead.
    for (int unset = 0; unset < 5; ++unset) {
        KDSPelarAnalysisDefinition definition;
        KDSDampRatio* damping = new KDSDampRatio;
        float* floats[] = {&damping->m_ratio1, &damping->m_ratio2, &damping->m_frequency1, &damping->m_frequency2};
        for (int k = 0; k < 4; ++k)
            if (k != unset) *floats[k] = 0.5f;
        if (unset != 4) damping->m_timeHistory = 1;
        EXPECT_FALSE(damping->IsValid(nullptr)) << unset;
        // The control and damping packets are created with new and handed to the definition; they
        // are not deleted here.
        definition.SetControlDef(NewControl());
        definition.SetDampRatio(damping);
        VTString text;
        // Writing still succeeds; the invalid damping packet is just left out while the control
        // packet is written.
        EXPECT_TRUE(definition.Write(text, true));
        EXPECT_EQ(std::string(text.GetStr()).find("DAMPRATIO"), std::string::npos) << unset;
        EXPECT_NE(std::string(text.GetStr()).find("ENDANALYSISCONTROL\n"), std::string::npos) << unset;
        ASSERT_TRUE(definition.WriteFile(dir.File("damping.pfs").c_str(), nullptr));
        // WriteFile writes exactly what Write produces with keywords.
        EXPECT_EQ(vorntest::ReadFile(dir.File("damping.pfs")), text.GetStr()) << unset;
    }
}

TEST(SetupPackets, ABlankHeadingIsLeftOutAndWriteStillSucceeds) {
    KDSPelarAnalysisDefinition definition;
    KDSAnalysisHeading* heading = new KDSAnalysisHeading;
    heading->m_heading = " \t\r\n ";
    definition.SetHeading(heading);
    VTString message;
    EXPECT_FALSE(definition.IsValid(&message));
    // A heading of only whitespace makes the definition invalid with this message.
    EXPECT_STREQ(message.GetStr(), "No analysis heading.\n");
    VTString text = "kept ";
    EXPECT_TRUE(definition.Write(text, true));
    // The blank heading writes nothing and leaves the existing text as it was, yet Write returns
    // true.
    EXPECT_STREQ(text.GetStr(), "kept ");
}

TEST(SetupPackets, APacketSetAgainIsOneAndMovesToTheEnd) {
    KDSPelarAnalysisDefinition definition;
    KDSAnalysisHeading* first = new KDSAnalysisHeading;
    first->m_heading = "First";
    definition.SetHeading(first);
    definition.SetControlDef(NewControl());
    KDSAnalysisHeading* second = new KDSAnalysisHeading;
    second->m_heading = "Second";
    definition.SetHeading(second);
    // The second heading replaces the first, so there are still two packets, and it goes after the
    // control definition.
    ASSERT_EQ(definition.GetNumPackets(), 2);
    EXPECT_NE(dynamic_cast<KDSPelarAnalysisControlDef*>(definition.GetPacket(0)), nullptr);
    EXPECT_EQ(definition.GetPacket(1), second);
    EXPECT_EQ(definition.GetHeading(), second);

    // The very packet set again only moves.
    definition.SetControlDef(definition.GetControlDef());
    ASSERT_EQ(definition.GetNumPackets(), 2);
    // The heading is now first and the control definition last.
    EXPECT_EQ(definition.GetPacket(0), second);
    EXPECT_NE(definition.GetControlDef(), nullptr);
    VTString message;
    EXPECT_TRUE(definition.IsValid(&message));

    // Packets of an unknown kind are refused; keywords make the kinds.
    EXPECT_FALSE(static_cast<KDSAnalysisDefinition&>(definition).AddPacket(nullptr));
    KDSAnalysisDefinition plain;
    std::unique_ptr<KDSCommandPacket> control(definition.CreatePacket("BEGINANALYSISCONTROL"));
    ASSERT_NE(control, nullptr);
    // A plain KDSAnalysisDefinition refuses the control packet that the Pelar definition made and
    // cannot create one itself.
    EXPECT_FALSE(plain.AddPacket(control.get()));
    EXPECT_EQ(plain.CreatePacket("BEGINANALYSISCONTROL"), nullptr);
    // Keywords are matched case by case: the lower-case heading keyword makes nothing.
    EXPECT_EQ(definition.CreatePacket("beginheading"), nullptr);
    std::unique_ptr<KDSCommandPacket> heading(plain.CreatePacket("BEGINHEADING"));
    EXPECT_NE(dynamic_cast<KDSAnalysisHeading*>(heading.get()), nullptr);
}

TEST(SetupPackets, AddPointSortsByTimeAndSetPointsKeepsTheOrder) {
    KDSTimeHistory history;
    // AddPoint inserts by time, so adding times 3, 1, 2 gives 1, 2, 3.
    history.AddPoint(3, 30);
    history.AddPoint(1, 10);
    history.AddPoint(2, 20);
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{1, 10}, {2, 20}, {3, 30}}));
    // SetTime sorts again: point (1, 10) becomes (5, 10) and moves to the end.
    history.SetTime(0, 5);
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{2, 20}, {3, 30}, {5, 10}}));
    // SetFactor does not move points; index 0 is now (2, 20).
    history.SetFactor(0, -1);
    // Index 1 is now (3, 30), which is removed.
    history.RemovePoint(1);
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{2, -1}, {5, 10}}));

    VTFloatArray times, factors;
    times.Set(0, 3);
    times.Set(1, 1);
    factors.Set(0, 0.3f);
    factors.Set(1, 0.1f);
    // SetPoints takes the arrays as they are and does not sort, so time 3 stays before time 1.
    history.SetPoints(times, factors);
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{3, 0.3f}, {1, 0.1f}}));
}

TEST(SetupPackets, TimeHistoriesKeepUniqueIdsAndCopyWhatTheyAreGiven) {
    KDSTimeHistories histories;
    // A collection with no histories is valid.
    EXPECT_TRUE(histories.IsValid(nullptr));  // no histories
    EXPECT_FALSE(histories.AddTimeHistory(nullptr));
    KDSTimeHistory* one = new KDSTimeHistory;
    one->m_id = 1;
    one->AddPoint(0, 0);
    // The collection takes the heap history; `one` is not deleted here.
    ASSERT_TRUE(histories.AddTimeHistory(one));
    KDSTimeHistory same;
    same.m_id = 1;
    same.m_switch = true;
    // A second history with id 1 is refused.
    EXPECT_FALSE(histories.AddTimeHistory(&same));  // the caller keeps it
    EXPECT_EQ(histories.GetNumTimeHistories(), 1);

    KDSTimeHistoryList empty;
    // An empty list and null are both refused, and the history already held stays.
    EXPECT_FALSE(histories.SetTimeHistories(&empty));
    EXPECT_FALSE(histories.SetTimeHistories(nullptr));
    ASSERT_EQ(histories.GetNumTimeHistories(), 1);
    EXPECT_EQ(histories.GetTimeHistory(0), one);

    KDSTimeHistory pointless;
    pointless.m_id = 2;
    KDSTimeHistoryList given;
    given.Add(&same);
    given.Add(&pointless);
    // SetTimeHistories replaces the content with copies: entry 0 is not &same but carries its
    // switch flag.
    ASSERT_TRUE(histories.SetTimeHistories(&given));
    ASSERT_EQ(histories.GetNumTimeHistories(), 2);
    EXPECT_NE(histories.GetTimeHistory(0), &same);
    EXPECT_TRUE(histories.GetTimeHistory(0)->m_switch);
    // A history that is no switch needs a point.
    EXPECT_FALSE(histories.IsValid(nullptr));
    histories.GetTimeHistory(1)->AddPoint(1, 2);
    EXPECT_TRUE(histories.IsValid(nullptr));
    // Adding a point to the copy leaves the given history unchanged.
    EXPECT_EQ(pointless.GetNumPoints(), 0);
}

TEST(SetupPackets, TheTableShowsThePointsAndEditingATimeMovesItsRow) {
    KDSTimeHistoryQMod model;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 2);
    // With no history set, setData fails for any index.
    EXPECT_FALSE(model.setData(model.index(0, 0), 1.0));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QString("Time"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QString("Factor"));
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // Header text exists only for horizontal sections in the display role.
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());

    KDSTimeHistory history;
    history.AddPoint(1, 10);
    history.AddPoint(2, 20);
    history.AddPoint(3, 30);
    model.SetTimeHistory(&history);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.index(3, 0).isValid());
    EXPECT_FALSE(model.parent(model.index(1, 1)).isValid());
    EXPECT_TRUE(model.flags(model.index(1, 1)) & Qt::ItemIsEditable);
    const QVariant time = model.data(model.index(1, 0));
    // Data comes back as a float QVariant, not a double.
    EXPECT_EQ(time.userType(), int(QMetaType::Float));
    EXPECT_EQ(time.toFloat(), 2.0f);
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toFloat(), 20.0f);
    EXPECT_FALSE(model.data(model.index(1, 1), Qt::ToolTipRole).isValid());

    // A string value is converted, and editing a time sorts again: (1, 10) becomes (9.5, 10) and
    // moves to the end, so row 0 now names (2, 20).
    EXPECT_TRUE(model.setData(model.index(0, 0), QString("9.5")));
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{2, 20}, {3, 30}, {9.5f, 10}}));
    // Row 0 is now (2, 20), and its factor becomes -4 without moving it.
    EXPECT_TRUE(model.setData(model.index(0, 1), -4.0));
    EXPECT_TRUE(model.setData(model.index(0, 2), 99.0));  // no such column: nothing changes
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{2, -4}, {3, 30}, {9.5f, 10}}));

    // Row 1 is (3, 30), which is removed from the history itself.
    model.RemoveRow(1);
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{2, -4}, {9.5f, 10}}));
    // Setting null empties the model: no rows, and data returns an invalid variant.
    model.SetTimeHistory(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

// An index kept from before points were removed names no point any more:
// the model answers it as no point instead of reading or writing past the
// history's arrays, and removing a row that is no point does nothing.
TEST(SetupPackets, TheTableChecksRowsAgainstThePoints) {
    KDSTimeHistory history;
    // The points are (0, 0), (1, 10) and (2, 20).
    for (int i = 0; i < 3; ++i) history.AddPoint(float(i), float(10 * i));
    KDSTimeHistoryQMod model;
    model.SetTimeHistory(&history);
    // The index is taken while row 2 still exists, so it is valid at this point.
    const QModelIndex last = model.index(2, 0);
    const QModelIndex lastFactor = model.index(2, 1);
    ASSERT_TRUE(last.isValid());
    // Removing the last row and then the middle one leaves only (0, 0).
    model.RemoveRow(2);
    model.RemoveRow(1);
    ASSERT_EQ(history.GetNumPoints(), 1);
    EXPECT_FALSE(model.data(last).isValid());
    EXPECT_FALSE(model.setData(last, -1.0));
    EXPECT_FALSE(model.setData(lastFactor, 5.0));
    // Rows past the end and negative rows are ignored.
    model.RemoveRow(7);
    model.RemoveRow(-1);
    EXPECT_EQ(PointsOf(history), (std::vector<std::pair<float, float>>{{0, 0}}));
}

}  // namespace setuppacketstest
