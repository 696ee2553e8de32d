// The time-history page: new histories and their identifiers, names kept
// per history, points in the table and the curve, filling and clearing,
// and the histories the page drops.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>

#include "KDSCurveData.h"
#include "KDSPlotWidget.h"
#include "KDSSetupDynTimeHist.h"
#include "KDSTimeHistories.h"
#include "KDSTimeHistoryQMod.h"
#include "SetupPagesTestSupport.h"

namespace setupdyntimehisttest {

using setuppagestest::Emission;
using setuppagestest::Emissions;
using setuppagestest::SetupPagesTest;
using setuppagestest::ValidatedRecorder;

// Exercises the time-history page through its widgets and slots: creating histories and choosing
// their identifiers, keeping each history's name, adding, sorting and deleting points, filling
// from and clearing to a list, and slots called with nothing to act on. AddPoint and button clicks
// go through the page's own checks; TableRows reads the table model and CurvePoints the plot, so
// each test compares both views of the same points. Given builds an owned list of histories with
// chosen identifiers and names for the fill tests. Validity emissions are read with
// ValidatedRecorder::Take, which yields only those since the previous Take.
class SetupDynTimeHistTest : public SetupPagesTest {
protected:
    // Types both fields and clicks Add, so refused input, such as an empty field or a repeated
    // time, adds nothing.
    static void AddPoint(KDSSetupDynTimeHist& page, const char* time, const char* factor) {
        page.m_form.m_pEditTime->setText(QString::fromLatin1(time));
        page.m_form.m_pEditFactor->setText(QString::fromLatin1(factor));
        page.m_form.m_pBtnAdd->click();
    }
    static std::vector<QString> ComboItems(KDSSetupDynTimeHist& page) {
        std::vector<QString> items;
        for (int i = 0; i < page.m_form.m_pCmbHistID->count(); ++i) items.push_back(page.m_form.m_pCmbHistID->itemText(i));
        return items;
    }
    // The table's rows as "time|factor".
    static std::vector<std::string> TableRows(KDSSetupDynTimeHist& page) {
        // Cells are read through the model's data() as strings, column 0 the time and column 1 the
        // factor.
        QAbstractItemModel* model = page.m_form.tableView->model();
        std::vector<std::string> rows;
        for (int row = 0; row < model->rowCount(); ++row)
            rows.push_back((model->index(row, 0).data().toString() + "|" + model->index(row, 1).data().toString())
                               .toStdString());
        return rows;
    }
    // The plot's curve as "x,y" points; "none" without a curve.
    static std::vector<std::string> CurvePoints(KDSSetupDynTimeHist& page) {
        // "none" stands for no curve at all; an empty result means a curve without points, as
        // after New.
        const KDSCurveList& curves = page.m_form.m_pPlot->GetCurves();
        if (curves.GetNumItems() != 1) return {"none"};
        const KDSCurveData* curve = curves.GetAt(0);
        std::vector<std::string> points;
        for (int i = 0; i < curve->GetNumPoints(); ++i)
            points.push_back(QString::asprintf("%g,%g", curve->GetX()[i], curve->GetY()[i]).toStdString());
        return points;
    }
    static std::vector<int> Ids(const KDSSetupDynTimeHist& page) {
        std::vector<int> ids;
        for (int i = 0; i < page.GetTimeHistories().GetNumItems(); ++i)
            ids.push_back(page.GetTimeHistories().GetAt(i)->m_id);
        return ids;
    }
    // Histories with the identifiers and names, each with `points` points.
    struct Given {
        // Each history gets `points` points at times 0, 1, …, points-1, all with factor 1, and the
        // owned list keeps them.
        explicit Given(std::vector<std::pair<int, const char*>> histories, int points = 1) {
            for (const auto& h : histories) {
                KDSTimeHistory* history = new KDSTimeHistory;
                history->m_id = h.first;
                history->m_name = h.second;
                for (int p = 0; p < points; ++p) history->AddPoint(float(p), 1.0f);
                list.Add(history);
            }
        }
        KDSOwnedList<KDSTimeHistory> list;
    };
    // FieldsEnabled and FieldsDisabled are not each other's negation: with mixed states both are
    // false, and the New button is in neither.
    static bool FieldsEnabled(KDSSetupDynTimeHist& page) {
        return page.m_form.m_pCmbHistID->isEnabled() && page.m_form.m_pEditName->isEnabled() &&
               page.m_form.m_pEditTime->isEnabled() && page.m_form.m_pEditFactor->isEnabled() &&
               page.m_form.m_pBtnAdd->isEnabled();
    }
    static bool FieldsDisabled(KDSSetupDynTimeHist& page) {
        return !page.m_form.m_pCmbHistID->isEnabled() && !page.m_form.m_pEditName->isEnabled() &&
               !page.m_form.m_pEditTime->isEnabled() && !page.m_form.m_pEditFactor->isEnabled() &&
               !page.m_form.m_pBtnAdd->isEnabled();
    }
};

TEST_F(SetupDynTimeHistTest, NewIdOnAnEmptyPageMakesOneAndTwo) {
    KDSSetupDynTimeHist page;
    // On an empty page only New can be used.
    EXPECT_TRUE(FieldsDisabled(page));
    EXPECT_TRUE(page.m_form.m_pBtnNew->isEnabled());
    page.m_form.m_pBtnNew->click();
    page.m_form.m_pEditName->setText("First");
    AddPoint(page, "1", "1");
    page.m_form.m_pBtnNew->click();
    // A new history is selected at once: its editing fields are enabled, it is the second combo
    // entry and it has no name, table rows or curve points.
    EXPECT_TRUE(FieldsEnabled(page));
    EXPECT_EQ(Ids(page), (std::vector<int>{1, 2}));
    EXPECT_EQ(ComboItems(page), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(page.m_form.m_pCmbHistID->currentIndex(), 1);
    EXPECT_EQ(page.GetCurrentHistoryNumber(), 2);
    EXPECT_EQ(page.m_form.m_pEditName->text(), "");
    EXPECT_TRUE(TableRows(page).empty());
    EXPECT_TRUE(CurvePoints(page).empty());
    // The first history keeps the name typed before the second was made.
    EXPECT_STREQ(page.GetTimeHistories().GetAt(0)->m_name.GetStr(), "First");
}

// Each case loads two or one histories, clicks New and expects the new identifier. The count of
// histories including the new one is used when free, else the next free number above it: {10,20}
// gives 3; {1,3} has 3 taken, so 4; {3,4} has 3 and 4 taken, so 5; {2} has 2 taken, so 3; {7}
// leaves 2 free.
TEST_F(SetupDynTimeHistTest, NewIdTakesTheCountWhenFreeElseTheNextFreeAbove) {
    const struct {
        std::vector<std::pair<int, const char*>> loaded;
        int newId;
    } cases[] = {
        {{{10, "A"}, {20, "B"}}, 3},
        {{{1, "A"}, {3, "B"}}, 4},  // 3 is taken
        {{{3, "A"}, {4, "B"}}, 5},
        {{{2, "A"}}, 3},
        {{{7, "A"}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newId);
        Given given(c.loaded);
        KDSSetupDynTimeHist page;
        ASSERT_TRUE(page.SetTimeHistories(given.list));
        page.m_form.m_pBtnNew->click();
        EXPECT_EQ(Ids(page).back(), c.newId);
        EXPECT_EQ(ComboItems(page).back(), QString::number(c.newId));
        // A set-up takes every history: no identifier twice.
        KDSTimeHistoryList copies;
        KDSCopyTimeHistoryList(copies, page.GetTimeHistories());
        KDSTimeHistories setup;
        for (int i = 0; i < copies.GetNumItems(); ++i) {
            if (setup.AddTimeHistory(copies.GetAt(i))) continue;
            ADD_FAILURE() << "identifier " << copies.GetAt(i)->m_id << " twice";
            delete copies.GetAt(i);
        }
    }
}

TEST_F(SetupDynTimeHistTest, NamesStayWithTheirHistories) {
    KDSSetupDynTimeHist page;
    page.m_form.m_pBtnNew->click();
    page.m_form.m_pEditName->setText("Wave");
    page.m_form.m_pBtnNew->click();
    page.m_form.m_pEditName->setText("Wind");
    // Emitting the combo's activated signal stands for a user picking entry 0, which brings back
    // that history's name.
    QMetaObject::invokeMethod(page.m_form.m_pCmbHistID, "activated", Q_ARG(int, 0));
    EXPECT_EQ(page.m_form.m_pEditName->text(), "Wave");
    QMetaObject::invokeMethod(page.m_form.m_pCmbHistID, "activated", Q_ARG(int, 1));
    EXPECT_EQ(page.m_form.m_pEditName->text(), "Wind");
    EXPECT_STREQ(page.GetTimeHistories().GetAt(0)->m_name.GetStr(), "Wave");
    EXPECT_STREQ(page.GetTimeHistories().GetAt(1)->m_name.GetStr(), "Wind");
}

TEST_F(SetupDynTimeHistTest, PointsAreSortedInTableAndCurveAndNeverTwiceAtOneTime) {
    ValidatedRecorder recorder;
    KDSSetupDynTimeHist page;
    page.m_form.m_pBtnNew->click();
    // Clicking New adds no emission of its own.
    EXPECT_EQ(recorder.Take(), Emissions({Emission(StepDynTimeHist, true)}));  // construction only
    AddPoint(page, "2", "0.5");
    AddPoint(page, "1", "0.25");
    AddPoint(page, "3", "-1");
    // Each accepted point emits one true.
    EXPECT_EQ(recorder.Take(), Emissions(3, Emission(StepDynTimeHist, true)));
    // 2.000001 counts as the time 2 already present, so it is refused, as are an empty time and an
    // empty factor, all without emitting.
    AddPoint(page, "2.000001", "9");
    AddPoint(page, "", "9");
    AddPoint(page, "4", "");
    EXPECT_EQ(recorder.Take(), Emissions());
    EXPECT_EQ(TableRows(page), (std::vector<std::string>{"1|0.25", "2|0.5", "3|-1"}));
    EXPECT_EQ(CurvePoints(page), (std::vector<std::string>{"1,0.25", "2,0.5", "3,-1"}));
    // The plot's axes are titled for time against factor.
    EXPECT_STREQ(page.m_form.m_pPlot->GetXAxisTitle().GetStr(), "Time");
    EXPECT_STREQ(page.m_form.m_pPlot->GetYAxisTitle().GetStr(), "Factor");
    // A lone minus sign counts as 0; the factor field keeps its text.
    AddPoint(page, "-", "2");
    // The point at time 0 sorts before all others.
    EXPECT_EQ(TableRows(page).front(), "0|2");
    EXPECT_EQ(page.m_form.m_pEditFactor->text(), "2");
    // An edit in the table re-sorts and redraws.
    page.GetTableModel()->setData(page.GetTableModel()->index(0, 0), 5.0);
    EXPECT_EQ(CurvePoints(page).back(), "5,2");
}

// Points added to the second history do not count; only once the first history has a point does
// the page report a time history.
TEST_F(SetupDynTimeHistTest, HasTimeHistoryLooksAtTheFirstHistoryOnly) {
    KDSSetupDynTimeHist page;
    EXPECT_FALSE(page.HasTimeHistory());
    page.m_form.m_pBtnNew->click();
    EXPECT_FALSE(page.HasTimeHistory());
    page.m_form.m_pBtnNew->click();
    AddPoint(page, "1", "1");
    EXPECT_FALSE(page.HasTimeHistory());
    QMetaObject::invokeMethod(page.m_form.m_pCmbHistID, "activated", Q_ARG(int, 0));
    AddPoint(page, "1", "1");
    EXPECT_TRUE(page.HasTimeHistory());
}

TEST_F(SetupDynTimeHistTest, DeletingPointsKeepsThePageValid) {
    ValidatedRecorder recorder;
    KDSSetupDynTimeHist page;
    // On an empty page the delete menu has no row and reports that it did nothing.
    EXPECT_FALSE(RunDeleteLineMenu(page.m_form.tableView, false));  // no rows
    page.m_form.m_pBtnNew->click();
    AddPoint(page, "1", "1");
    AddPoint(page, "2", "3");
    // Discards the emissions from construction and the two added points.
    recorder.Take();
    // No current row: nothing is deleted.
    page.SlotDeleteCurrentItem();
    EXPECT_EQ(TableRows(page).size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // Each pass deletes whatever row is first, so two passes empty the table.
        page.m_form.tableView->setCurrentIndex(page.GetTableModel()->index(0, 0));
        EXPECT_TRUE(RunDeleteLineMenu(page.m_form.tableView, true));
    }
    EXPECT_TRUE(TableRows(page).empty());
    EXPECT_TRUE(CurvePoints(page).empty());
    // Deleting every point emits nothing, so the page is not made invalid.
    EXPECT_EQ(recorder.Take(), Emissions());
    EXPECT_FALSE(page.HasTimeHistory());
    // The history itself stays, only without points.
    EXPECT_EQ(page.GetTimeHistories().GetNumItems(), 1);
}

TEST_F(SetupDynTimeHistTest, FillingAndClearing) {
    ValidatedRecorder recorder;
    KDSSetupDynTimeHist page;
    recorder.Take();
    KDSOwnedList<KDSTimeHistory> none;
    // An empty list returns false, emits nothing and leaves the fields disabled.
    EXPECT_FALSE(page.SetTimeHistories(none));
    EXPECT_EQ(recorder.Take(), Emissions());
    EXPECT_TRUE(FieldsDisabled(page));

    Given given({{1, "Wave"}, {2, "Wind"}}, 2);
    ASSERT_TRUE(page.SetTimeHistories(given.list));
    // One true emission; the first history, Wave, is selected with its two points in the table.
    EXPECT_EQ(recorder.Take(), Emissions({Emission(StepDynTimeHist, true)}));
    EXPECT_TRUE(FieldsEnabled(page));
    EXPECT_EQ(page.m_form.m_pEditName->text(), "Wave");
    EXPECT_EQ(ComboItems(page), (std::vector<QString>{"1", "2"}));
    EXPECT_EQ(TableRows(page).size(), 2u);
    // The page holds copies.
    EXPECT_NE(page.GetTimeHistories().GetAt(0), given.list.GetAt(0));
    KDSTimeHistories setup;
    // The page's list is accepted as a whole by a KDSTimeHistories, whose entry at index 1 is
    // Wind.
    ASSERT_TRUE(setup.SetTimeHistories(&page.GetTimeHistories()));
    EXPECT_STREQ(setup.GetTimeHistory(1)->m_name.GetStr(), "Wind");

    // An empty list leaves the histories shown.
    EXPECT_FALSE(page.SetTimeHistories(none));
    EXPECT_EQ(page.GetTimeHistories().GetNumItems(), 2);
    // The page stays fully usable after the refused fill: the name can change and a third point is
    // added.
    page.m_form.m_pEditName->setText("Still here");
    AddPoint(page, "7", "1");
    EXPECT_EQ(TableRows(page).size(), 3u);

    page.Clear();
    // The true is from the point added at time 7; Clear then emits false.
    EXPECT_EQ(recorder.Take(), Emissions({Emission(StepDynTimeHist, true), Emission(StepDynTimeHist, false)}));
    EXPECT_TRUE(FieldsDisabled(page));
    // Clear empties the combo, every field, the table and the curve.
    EXPECT_EQ(page.m_form.m_pCmbHistID->count(), 0);
    EXPECT_EQ(page.m_form.m_pEditName->text(), "");
    EXPECT_EQ(page.m_form.m_pEditTime->text(), "");
    EXPECT_EQ(page.m_form.m_pEditFactor->text(), "");
    EXPECT_TRUE(TableRows(page).empty());
    EXPECT_TRUE(CurvePoints(page).empty());
    EXPECT_FALSE(page.HasTimeHistory());
    // Identifiers start again at 1 after Clear.
    page.m_form.m_pBtnNew->click();
    EXPECT_EQ(Ids(page), (std::vector<int>{1}));
}

// The page's copies are freed when it replaces, clears or goes (the leak
// checker of the sanitizer build reports any that stay).
TEST_F(SetupDynTimeHistTest, DroppedHistoriesAreFreed) {
    // Both lists outlive the page, whose scope ends after it has replaced, cleared, refilled and
    // added a history.
    Given first({{1, "A"}, {2, "B"}}, 3);
    Given second({{5, "C"}}, 2);
    {
        KDSSetupDynTimeHist page;
        ASSERT_TRUE(page.SetTimeHistories(first.list));
        ASSERT_TRUE(page.SetTimeHistories(second.list));
        EXPECT_EQ(Ids(page), (std::vector<int>{5}));
        EXPECT_EQ(TableRows(page).size(), 2u);
        page.Clear();
        ASSERT_TRUE(page.SetTimeHistories(first.list));
        page.m_form.m_pBtnNew->click();
    }
}

// The slots reached from signals do nothing without a history or row to
// act on.
TEST_F(SetupDynTimeHistTest, SlotsWithoutAHistoryOrRowDoNothing) {
    ValidatedRecorder recorder;
    KDSSetupDynTimeHist page;
    recorder.Take();
    page.SlotDeleteCurrentItem();
    page.SlotAddToHistory();
    // With no histories, index 0 and index -1 are both ignored.
    page.SlotHistoryChanged(0);
    page.SlotHistoryChanged(-1);
    page.SlotSaveHistoryName("Name");
    // None of these calls adds a history, selects one or emits.
    page.slot_DataChanged();
    EXPECT_EQ(page.GetTimeHistories().GetNumItems(), 0);
    EXPECT_EQ(page.GetCurrentHistory(), nullptr);
    EXPECT_EQ(recorder.Take(), Emissions());

    page.m_form.m_pBtnNew->click();
    page.m_form.m_pEditName->setText("Kept");
    // An index past the only history leaves history 1 selected with its name, and a delete with no
    // current row does nothing.
    page.SlotHistoryChanged(3);
    page.SlotDeleteCurrentItem();
    EXPECT_EQ(page.GetCurrentHistoryNumber(), 1);
    EXPECT_EQ(page.m_form.m_pEditName->text(), "Kept");
    EXPECT_EQ(recorder.Take(), Emissions());
}

}  // namespace setupdyntimehisttest
