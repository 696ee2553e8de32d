// The simulation-length, damping and load-history pages: rows kept in order
// of termination time as numbers, six significant digits, the damping
// defaults, load-history records with their two identifiers, and the
// choices the pages offer.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "KDSDampRatio.h"
#include "KDSMainWindow.h"
#include "KDSPelarControlFileGeneratorDialog.h"
#include "KDSSetupDynDamping.h"
#include "KDSSetupDynDuration.h"
#include "KDSSetupDynLoadHist.h"
#include "KDSSetupDynTimeHist.h"
#include "SetupPagesTestSupport.h"

namespace setupdynpagestest {

using setuppagestest::Emission;
using setuppagestest::Emissions;
using setuppagestest::SetupPagesTest;
using setuppagestest::ValidatedRecorder;

// Drives the simulation-length, damping and load-history set-up pages through their form widgets
// and public slots, then checks the rows shown, the records the pages hand back and the validity
// signals they emit. The helpers type into fields and click buttons as a user would, so each
// page's own parsing and refusal rules run. TerminationTimes and Records take the list a page
// returns, delete every element and set the list to size 0, so each call leaves nothing allocated.
// Emissions are read through ValidatedRecorder::Take, which yields only what was emitted since the
// previous Take. The last test reaches the pages through the generator dialog to check the choices
// offered before and after a document is open.
class SetupDynPagesTest : public SetupPagesTest {
protected:
    // Fills all three fields before clicking Add, so a test names only the termination time and
    // takes 0.1 and 1 as the increments.
    static void AddLength(KDSSetupDynDuration& page, const char* term, const char* inc = "0.1",
                          const char* save = "1") {
        page.m_form.m_pEditTermTime->setText(QString::fromLatin1(term));
        page.m_form.m_pEditTimeInc->setText(QString::fromLatin1(inc));
        page.m_form.m_pEditSaveInc->setText(QString::fromLatin1(save));
        page.m_form.m_pBtnAdd->click();
    }
    // The rows as the list shows them, "term|inc|save".
    static std::vector<std::string> ShownRows(const QTreeWidget* list) {
        // The delegate renders each cell's display value as the view itself would, with the C
        // locale so the decimal separator does not depend on the machine running the test.
        QStyledItemDelegate delegate;
        std::vector<std::string> rows;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column)
                cells << delegate.displayText(list->topLevelItem(row)->data(column, Qt::DisplayRole), QLocale::c());
            rows.push_back(cells.join('|').toStdString());
        }
        return rows;
    }
    // Only the termination times are kept; the elements are deleted and the list emptied so
    // repeated calls in one test do not leak.
    static std::vector<float> TerminationTimes(KDSSetupDynDuration& page) {
        std::vector<float> times;
        KDSSimLengthList& lengths = page.GetSimLengths();
        for (int i = 0; i < lengths.GetNumItems(); ++i) {
            times.push_back(lengths.GetAt(i)->m_terminationTime);
            delete lengths.GetAt(i);
        }
        lengths.SetSize(0);
        return times;
    }
    // Each pair is (time-history identifier, load-case identifier), the reverse of the list's
    // column order of load then time.
    static std::vector<std::pair<int, int>> Records(KDSSetupDynLoadHist& page) {
        std::vector<std::pair<int, int>> records;
        KDSLoadHistoryList& list = page.GetLoadHistories();
        for (int i = 0; i < list.GetNumItems(); ++i) {
            records.emplace_back(list.GetAt(i)->m_timeHistoryId, list.GetAt(i)->m_loadCaseId);
            delete list.GetAt(i);
        }
        list.SetSize(0);
        return records;
    }
    static std::vector<std::string> Items(const QComboBox* combo) {
        std::vector<std::string> items;
        for (int i = 0; i < combo->count(); ++i) items.push_back(combo->itemText(i).toStdString());
        return items;
    }
};

// The four adds arrive out of order; only a numeric sort puts 10 last.
TEST_F(SetupDynPagesTest, SimulationLengthsSortByTerminationTimeAsNumbers) {
    KDSSetupDynDuration page;
    // 10 sorts after 2 as a number, not before it as a text would.
    for (const char* term : {"2.0", "1.0", "10", "3.0"}) AddLength(page, term);
    EXPECT_EQ(ShownRows(page.m_form.m_pListTime),
              (std::vector<std::string>{"1|0.1|1", "2|0.1|1", "3|0.1|1", "10|0.1|1"}));
    // The stored list follows the same order as the rows shown.
    EXPECT_EQ(TerminationTimes(page), (std::vector<float>{1.0f, 2.0f, 3.0f, 10.0f}));
    EXPECT_TRUE(page.HasRows());
}

// A time within 0.00001 of one already listed counts as that time: 1.000001 and 0.99999 are
// refused next to 1, while 1.0001 is added as a second row.
TEST_F(SetupDynPagesTest, ATerminationTimeIsAddedOnlyOnce) {
    KDSSetupDynDuration page;
    AddLength(page, "1.0");
    // Created after the first add, so only later changes are recorded.
    ValidatedRecorder recorder;
    struct Case {
        const char* term;
        int rows;
    } cases[] = {{"1.000001", 1}, {"1", 1}, {"1.0001", 2}, {"0.99999", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        AddLength(page, c.term);
        EXPECT_EQ(page.m_form.m_pListTime->topLevelItemCount(), c.rows);
    }
    // An empty field adds nothing either.
    AddLength(page, "5", "");
    EXPECT_EQ(page.m_form.m_pListTime->topLevelItemCount(), 2);
    // Refused adds emit nothing; the single accepted add of 1.0001 emits one true.
    EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDuration, true}}));
}

// SetSimLengths rounds every value to six significant digits and sorts by termination time, so b
// (0.05) becomes the first row.
TEST_F(SetupDynPagesTest, StoredLengthsKeepSixSignificantDigits) {
    KDSSetupDynDuration page;
    KDSSimLength a, b;
    a.m_terminationTime = 0.1234567f;
    a.m_timeIncrement = 0.001f;
    a.m_resultSaveIncrement = 0.01f;
    b.m_terminationTime = 0.05f;
    b.m_timeIncrement = 0.0001234567f;
    b.m_resultSaveIncrement = 123456789.0f;
    KDSSimLengthList stored;
    stored.Add(&a);
    stored.Add(&b);
    ValidatedRecorder recorder;
    // Filling from a list is reported as success and as one valid emission.
    EXPECT_TRUE(page.SetSimLengths(stored));
    EXPECT_EQ(ShownRows(page.m_form.m_pListTime),
              (std::vector<std::string>{"0.05|0.000123457|1.23457e+08", "0.123457|0.001|0.01"}));
    KDSSimLengthList& back = page.GetSimLengths();
    ASSERT_EQ(back.GetNumItems(), 2);
    // The rounding reaches the stored values, not only the text: 0.1234567 comes back as 0.123457
    // and 123456789 as 1.23457e+08.
    EXPECT_EQ(back.GetAt(1)->m_terminationTime, 0.123457f);
    EXPECT_EQ(back.GetAt(0)->m_timeIncrement, 0.000123457f);
    EXPECT_EQ(back.GetAt(0)->m_resultSaveIncrement, 1.23457e+08f);
    // The returned records are freed here, as the helpers do.
    for (int i = 0; i < back.GetNumItems(); ++i) delete back.GetAt(i);
    back.SetSize(0);
    // Filled from none: still valid, without rows.
    KDSSimLengthList none;
    // Unlike SetLoadHistories, an empty list still returns true.
    EXPECT_TRUE(page.SetSimLengths(none));
    EXPECT_FALSE(page.HasRows());
    // One true per SetSimLengths call, including the one that leaves no rows.
    EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDuration, true}, {StepDynDuration, true}}));
}

// Each page starts differently: the duration page invalid, the damping page valid, and the
// load-history page silent.
TEST_F(SetupDynPagesTest, ValidatedOfTheNewPages) {
    ValidatedRecorder recorder;
    {
        KDSSetupDynDuration duration;
        EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDuration, false}}));
        AddLength(duration, "1");
        duration.m_form.m_pListTime->setCurrentItem(duration.m_form.m_pListTime->topLevelItem(0));
        // Deleting the only row makes the duration page invalid again, hence true for the add
        // followed by false.
        EXPECT_TRUE(RunDeleteLineMenu(duration.m_form.m_pListTime, true));
        EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDuration, true}, {StepDynDuration, false}}));
        // With no rows left, the delete menu reports that it did nothing.
        EXPECT_FALSE(RunDeleteLineMenu(duration.m_form.m_pListTime, false));
        duration.Clear();
        // Clear emits false even though the page is already empty.
        EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDuration, false}}));
    }
    {
        KDSSetupDynDamping damping;
        EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDamping, true}}));
        damping.Clear();
        damping.SetDampRatio(nullptr);
        // Clear and SetDampRatio(nullptr) together emit a single true; the damping page never
        // becomes invalid here.
        EXPECT_EQ(recorder.Take(), (Emissions{{StepDynDamping, true}}));
    }
    {
        KDSSetupDynLoadHist loads;
        // Constructing the load-history page emits nothing.
        EXPECT_TRUE(recorder.Take().empty());
        loads.m_form.m_pEditLoadID->setText("5");
        loads.m_form.m_pEditTimeID->setText("2");
        loads.m_form.m_pBtnAssign->click();
        loads.m_form.m_pListLinked->setCurrentItem(loads.m_form.m_pListLinked->topLevelItem(0));
        loads.SlotDeleteCurrentItem();
        loads.Clear();
        // One emission per step: true for the assignment, false for deleting the only row and
        // false again for Clear.
        EXPECT_EQ(recorder.Take(),
                  (Emissions{{StepDynLoadHist, true}, {StepDynLoadHist, false}, {StepDynLoadHist, false}}));
    }
}

TEST_F(SetupDynPagesTest, DampingFieldsDefaultsAndRecord) {
    KDSSetupDynDamping page;
    Ui::KDSSetupDynDampingPage& f = page.m_form;
    auto fields = [&] {
        return std::vector<std::string>{f.m_pEditDamp1->text().toStdString(), f.m_pEditFreq1->text().toStdString(),
                                        f.m_pEditDamp2->text().toStdString(), f.m_pEditFreq2->text().toStdString(),
                                        f.m_pEditID->text().toStdString()};
    };
    // The four numeric defaults are filled in and the time-history identifier starts empty.
    EXPECT_EQ(fields(), (std::vector<std::string>{"0.01", "0.1", "0.01", "10", ""}));

    // An empty identifier reads back as 0.
    std::unique_ptr<KDSDampRatio> empty(page.GetDampRatio());
    EXPECT_EQ(empty->m_timeHistory, 0);
    EXPECT_EQ(empty->m_ratio1, 0.01f);
    EXPECT_EQ(empty->m_frequency2, 10.0f);

    KDSDampRatio stored;
    stored.m_ratio1 = 0.0123456789f;
    stored.m_ratio2 = 0.02f;
    stored.m_frequency1 = 0.5f;
    stored.m_frequency2 = 25.0f;
    stored.m_timeHistory = 3;
    page.SetDampRatio(&stored);
    // The ratio is shown to six significant digits (0.0123456789 becomes 0.0123457), and whole
    // values such as 25 have no decimals.
    EXPECT_EQ(fields(), (std::vector<std::string>{"0.0123457", "0.5", "0.02", "25", "3"}));
    std::unique_ptr<KDSDampRatio> back(page.GetDampRatio());
    // Reading back gives the rounded value, not the one stored.
    EXPECT_EQ(back->m_ratio1, 0.0123457f);
    EXPECT_EQ(back->m_ratio2, 0.02f);
    EXPECT_EQ(back->m_frequency1, 0.5f);
    EXPECT_EQ(back->m_frequency2, 25.0f);
    EXPECT_EQ(back->m_timeHistory, 3);

    // A null record leaves every field as it was.
    page.SetDampRatio(nullptr);
    EXPECT_EQ(fields(), (std::vector<std::string>{"0.0123457", "0.5", "0.02", "25", "3"}));
    // Clear restores the four defaults and keeps the identifier.
    page.Clear();
    EXPECT_EQ(fields(), (std::vector<std::string>{"0.01", "0.1", "0.01", "10", "3"}));
    // Intermediate text reads as 0.
    f.m_pEditDamp1->setText("-");
    // "-" is accepted as typing in progress and reads as 0 rather than failing.
    std::unique_ptr<KDSDampRatio> partial(page.GetDampRatio());
    EXPECT_EQ(partial->m_ratio1, 0.0f);
}

// Assignment takes the identifiers from the two edit fields; the list shows the load in column 0
// and the time history in column 1.
TEST_F(SetupDynPagesTest, LoadHistoryRowsAndRecords) {
    KDSSetupDynLoadHist page;
    Ui::KDSSetupDynLoadHistPage& f = page.m_form;
    f.m_pEditLoadID->setText("5");
    f.m_pEditTimeID->setText("2");
    f.m_pBtnAssign->click();
    // The same load combination again gives a second row.
    f.m_pBtnAssign->click();
    ASSERT_EQ(f.m_pListLinked->topLevelItemCount(), 2);
    EXPECT_EQ(f.m_pListLinked->topLevelItem(0)->text(0), "5");
    EXPECT_EQ(f.m_pListLinked->topLevelItem(0)->text(1), "2");
    // Records come back as (time history, load case), so row "5|2" becomes {2, 5}.
    EXPECT_EQ(Records(page), (std::vector<std::pair<int, int>>{{2, 5}, {2, 5}}));
    // An empty identifier assigns nothing.
    f.m_pEditTimeID->clear();
    f.m_pBtnAssign->click();
    EXPECT_EQ(f.m_pListLinked->topLevelItemCount(), 2);

    // The constructor takes the time-history identifier first, which is why row 0 reads "5,2".
    KDSLoadHistory first(2, 5), second(1, 7);
    KDSLoadHistoryList stored;
    stored.Add(&first);
    stored.Add(&second);
    // Filling replaces the two assigned rows instead of adding to them, and keeps the stored
    // order.
    EXPECT_TRUE(page.SetLoadHistories(stored));
    ASSERT_EQ(f.m_pListLinked->topLevelItemCount(), 2);
    EXPECT_EQ(f.m_pListLinked->topLevelItem(0)->text(0) + "," + f.m_pListLinked->topLevelItem(0)->text(1), "5,2");
    EXPECT_EQ(f.m_pListLinked->topLevelItem(1)->text(0) + "," + f.m_pListLinked->topLevelItem(1)->text(1), "7,1");
    EXPECT_EQ(Records(page), (std::vector<std::pair<int, int>>{{2, 5}, {1, 7}}));

    KDSLoadHistoryList none;
    // An empty list returns false, and the page reports no rows afterwards.
    EXPECT_FALSE(page.SetLoadHistories(none));
    EXPECT_FALSE(page.HasRows());
}

// The load combinations come from the document, the time histories from the
// generator dialog's time-history page.
TEST_F(SetupDynPagesTest, TheChoicesOfTheLoadHistoryAndDampingPages) {
    // SlotPelarWiz creates the generator dialog that the getter then returns.
    app->window->SlotPelarWiz();
    KDSPelarControlFileGeneratorDialog* dialog = app->window->GetControlFileGeneratorDialog();
    ASSERT_NE(dialog, nullptr);
    KDSSetupDynTimeHist* histories = dialog->GetTimeHistoryPage();
    // Each New adds a history with the next identifier, 1 then 2, and the name typed afterwards
    // goes to that history.
    histories->m_form.m_pBtnNew->click();
    histories->m_form.m_pEditName->setText("Wave");
    histories->m_form.m_pBtnNew->click();
    histories->m_form.m_pEditName->setText("Wind");

    KDSSetupDynLoadHist* loads = dialog->GetLoadHistoryPage();
    KDSSetupDynDamping* damping = dialog->GetDampingPage();
    // The combo boxes are refilled by this call, so they are checked only after it.
    dialog->slot_DynamicStepChanged();
    // Without a document there are no load combinations.
    EXPECT_TRUE(Items(loads->m_form.m_pCmbLoad).empty());
    // Time-history choices read "identifier - name" on both pages.
    EXPECT_EQ(Items(loads->m_form.m_pCmbTime), (std::vector<std::string>{"1 - Wave", "2 - Wind"}));
    EXPECT_EQ(Items(damping->m_form.m_pCmbTimeHist), (std::vector<std::string>{"1 - Wave", "2 - Wind"}));
    // A typed identifier selects its history; a picked one fills the field.
    damping->m_form.m_pEditID->setText("2");
    EXPECT_EQ(damping->m_form.m_pCmbTimeHist->currentText(), "2 - Wind");
    damping->SlotComboChanged("1 - Wave");
    EXPECT_EQ(damping->m_form.m_pEditID->text(), "1");
    loads->SlotTimeCmbChanged("2 - Wind");
    EXPECT_EQ(loads->m_form.m_pEditTimeID->text(), "2");

    ASSERT_TRUE(app->OpenSample());
    // Refilled after the sample opens, so the load combinations now come from that document.
    dialog->slot_DynamicStepChanged();
    const std::vector<std::string> combos = Items(loads->m_form.m_pCmbLoad);
    ASSERT_FALSE(combos.empty());
    EXPECT_EQ(combos[0], "1 - Dead load");
    // The first load combination is selected and its identifier, 1, is written into the field.
    EXPECT_EQ(loads->m_form.m_pEditLoadID->text(), "1");
    loads->m_form.m_pEditLoadID->setText("7");
    // An empty combo text leaves the typed 7 alone.
    loads->SlotLoadCmbChanged(QString());
    EXPECT_EQ(loads->m_form.m_pEditLoadID->text(), "7");
}

}  // namespace setupdynpagestest
