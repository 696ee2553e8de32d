// The static and cyclic load-step pages, and what every wizard page shares:
// the identifier fields with their load-case combos, the Validated signal,
// the "Delete line" menu and the help label.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <cfloat>
#include <gtest/gtest.h>
#include <memory>

#include "KDSPelarAnalysisControlDef.h"
#include "KDSSetupDynTimeHist.h"
#include "KDSSetupLoadSteps.h"
#include "SetupPagesTestSupport.h"

namespace setuploadstepstest {

using setuppagestest::Emission;
using setuppagestest::Emissions;
using setuppagestest::SetupPagesTest;
using setuppagestest::ValidatedRecorder;

// Fixture with helpers that drive a load-step page through its child widgets by object name; the
// tests also use app, LoadHelp and RunDeleteLineMenu from SetupPagesTest.
class SetupLoadStepsTest : public SetupPagesTest {
protected:
    // Types the row's fields (the cyclic page's fourth when given) and
    // presses "Add to list".
    static void AddRow(KDSSetupLoadSteps& page, const char* id, const char* factor, const char* load,
                       const char* disp = nullptr) {
        page.findChild<QLineEdit*>("m_pEditID")->setText(QString::fromLatin1(id));
        page.findChild<QLineEdit*>("m_pEditFactor")->setText(QString::fromLatin1(factor));
        page.findChild<QLineEdit*>("m_pEditLoad")->setText(QString::fromLatin1(load));
        // Only the cyclic page has an m_pEditDisp field, so on the static page findChild returns
        // null and disp is ignored.
        if (QLineEdit* edit = page.findChild<QLineEdit*>("m_pEditDisp")) edit->setText(QString::fromLatin1(disp));
        // Clicking the button goes through its clicked signal, the same path a user takes, so the
        // page's own add checks apply.
        page.findChild<QPushButton*>("m_pBtnAdd")->click();
    }
    // The list's rows, cells joined by "|".
    static std::vector<std::string> Rows(KDSSetupLoadSteps& page) {
        // Static rows have three columns and cyclic rows four, so a row reads like "42|0.5|10" or
        // "42|0.5|10|3".
        QTreeWidget* list = page.findChild<QTreeWidget*>("m_pLVDefs");
        std::vector<std::string> rows;
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < list->columnCount(); ++column)
                cells << list->topLevelItem(row)->text(column);
            rows.push_back(cells.join(QStringLiteral("|")).toStdString());
        }
        return rows;
    }
    // The page's rows read back, handed to a control definition as the
    // dialog does, which owns them then.
    static const KDSOwnedList<KDSLoadDefinition>& ReadBack(KDSSetupLoadSteps& page,
                                                           KDSPelarAnalysisControlDef& control) {
        // The test expects AddLoadDefinitions to accept the page's list; the returned reference
        // belongs to control, so the caller must keep control alive while reading it.
        EXPECT_TRUE(control.AddLoadDefinitions(page.GetLoadDefinitions()));
        return control.GetLoadDefinitions();
    }
    // Any step other than StepStatic gives a cyclic page.
    static std::unique_ptr<KDSSetupLoadSteps> NewPage(KDSWizardStep step) {
        if (step == StepStatic) return std::unique_ptr<KDSSetupLoadSteps>(new KDSSetupStatic());
        return std::unique_ptr<KDSSetupLoadSteps>(new KDSSetupCyclic());
    }
};

TEST_F(SetupLoadStepsTest, IdentifierChoiceBetweenFieldAndCombo) {
    KDSSetupStatic page;
    QComboBox* combo = page.findChild<QComboBox*>("m_pCmbLoad");
    QLineEdit* edit = page.findChild<QLineEdit*>("m_pEditID");
    // The items include two load cases numbered 12 and one ("3 - ") whose name is empty, which the
    // typing cases below rely on.
    combo->addItems({"7 - Dead load", "12 - Wave load - 100 yr", "3 - ", "12 - Second"});

    // invokeMethod emits activated(QString) directly; the page copies only the number before the
    // first " - ", so the extra " - " in the name does not leak into the field.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(QString, QStringLiteral("12 - Wave load - 100 yr")));
    EXPECT_EQ(edit->text(), "12");
    // An empty activated text leaves the field as it was.
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(QString, QString()));
    EXPECT_EQ(edit->text(), "12");

    struct Case {
        const char* typed;
        int current;  // after typing, starting from item 0
    } cases[] = {
        {"7", 0}, {"12", 3},  // the last of two matches
        {"3", 2},             // an empty name
        {"012", 0}, {"1", 0}, {"", 0}, {"99", 0},
    };
    // Typing selects the item whose number equals the text; for "12" the later of the two matches
    // (index 3) is chosen, while "012", the prefix "1", "" and "99" match nothing and leave the
    // index at 0, where each case starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        combo->setCurrentIndex(0);
        edit->setText(QString::fromLatin1(c.typed));
        EXPECT_EQ(combo->currentIndex(), c.current);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));  // not rewritten
    }
}

TEST_F(SetupLoadStepsTest, WithoutADocumentTheCombosAreEmptyAndTypedIdentifiersAreAccepted) {
    for (KDSWizardStep step : {StepStatic, StepCyclic}) {
        std::unique_ptr<KDSSetupLoadSteps> page = NewPage(step);
        EXPECT_EQ(page->findChild<QComboBox*>("m_pCmbLoad")->count(), 0);
        // The static page has no fourth field, so the "3" only shows up in the cyclic row.
        AddRow(*page, "42", "0.5", "10", "3");
        EXPECT_TRUE(page->HasRows());
        EXPECT_EQ(Rows(*page)[0], step == StepStatic ? "42|0.5|10" : "42|0.5|10|3");
    }
}

TEST_F(SetupLoadStepsTest, WithTheSampleOpenTheCombosListItsLoadCases) {
    // The sample has two load cases, and a new page fills its combo from them and its ID field
    // from the first one.
    ASSERT_TRUE(app->OpenSample());
    for (KDSWizardStep step : {StepStatic, StepCyclic}) {
        std::unique_ptr<KDSSetupLoadSteps> page = NewPage(step);
        QComboBox* combo = page->findChild<QComboBox*>("m_pCmbLoad");
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0), "1 - Dead load");
        EXPECT_EQ(combo->itemText(1), "2 - Live load");
        EXPECT_EQ(page->findChild<QLineEdit*>("m_pEditID")->text(), "1");
        // Clear empties the field; the combo keeps its items.
        page->Clear();
        EXPECT_EQ(page->findChild<QLineEdit*>("m_pEditID")->text(), "");
        EXPECT_EQ(combo->count(), 2);
        // UpdateLoadCases fills the ID field again from the combo's current item, here "1".
        page->UpdateLoadCases();
        EXPECT_EQ(page->findChild<QLineEdit*>("m_pEditID")->text(), "1");
    }
}

TEST_F(SetupLoadStepsTest, ValidatedFollowsTheRowsOfTheList) {
    for (KDSWizardStep step : {StepStatic, StepCyclic}) {
        SCOPED_TRACE(step);
        // The recorder is created before the page, so it also catches the emission made during
        // construction, which the spy attached later misses.
        ValidatedRecorder recorder;
        std::unique_ptr<KDSSetupLoadSteps> page = NewPage(step);
        EXPECT_EQ(recorder.Take(), Emissions({Emission(step, false)}));  // construction
        QSignalSpy spy(page.get(), SIGNAL(Validated(KDSWizardStep, VTbool)));
        ASSERT_TRUE(spy.isValid());
        QTreeWidget* list = page->findChild<QTreeWidget*>("m_pLVDefs");
        EXPECT_FALSE(RunDeleteLineMenu(list, false));  // disabled on an empty list

        AddRow(*page, "1", "0.1", "1", "2");
        AddRow(*page, "2", "0.1", "1", "2");
        // Each add emits true, even the second one made while the page is already valid, so
        // emissions are not folded together.
        EXPECT_EQ(recorder.Take(), Emissions({Emission(step, true), Emission(step, true)}));

        // Deleting needs a current row; the last deletion reports not valid.
        page->SlotDeleteCurrentItem();
        // With no current row, SlotDeleteCurrentItem removes nothing.
        EXPECT_EQ(Rows(*page).size(), 2u);
        list->setCurrentItem(list->topLevelItem(1));
        EXPECT_TRUE(RunDeleteLineMenu(list, true));
        EXPECT_EQ(Rows(*page).size(), 1u);
        // A deletion that leaves rows behind emits nothing.
        EXPECT_EQ(recorder.Take(), Emissions());
        list->setCurrentItem(list->topLevelItem(0));
        EXPECT_TRUE(RunDeleteLineMenu(list, true));
        EXPECT_FALSE(page->HasRows());
        EXPECT_EQ(recorder.Take(), Emissions({Emission(step, false)}));

        KDSLoadDefinition definition;
        definition.m_loadCaseId = 5;
        KDSLoadDefinitionList definitions;
        definitions.Add(&definition);
        // A non-empty list is accepted and fills the page, which reports valid.
        EXPECT_TRUE(page->SetLoadDefinitions(definitions));
        EXPECT_EQ(recorder.Take(), Emissions({Emission(step, true)}));
        KDSLoadDefinitionList none;
        // An empty list is refused with false and no emission, and the row already shown stays.
        EXPECT_FALSE(page->SetLoadDefinitions(none));
        EXPECT_EQ(recorder.Take(), Emissions());
        page->Clear();
        // Clear empties the rows and reports not valid.
        EXPECT_EQ(recorder.Take(), Emissions({Emission(step, false)}));

        // The signal spy saw the same after construction.
        ASSERT_EQ(spy.count(), 5);
        // In order: the two adds, the deletion that emptied the list, SetLoadDefinitions, and
        // Clear.
        const bool expected[] = {true, true, false, true, false};
        for (int i = 0; i < spy.count(); ++i) {
            EXPECT_EQ(spy.at(i).at(0).value<KDSWizardStep>(), step);
            EXPECT_EQ(spy.at(i).at(1).value<VTbool>(), expected[i]);
        }
    }
}

TEST_F(SetupLoadStepsTest, DefinitionsFillAndReadBackInTheirOrder) {
    for (KDSWizardStep step : {StepStatic, StepCyclic}) {
        SCOPED_TRACE(step);
        std::unique_ptr<KDSSetupLoadSteps> page = NewPage(step);
        KDSLoadDefinition given[3];
        const int ids[] = {3, 1, 2};
        for (int i = 0; i < 3; ++i) {
            given[i].m_loadCaseId = ids[i];
            // The increments 0.1234567, 0.2469134 and 0.3703701 are shown with six significant
            // digits, giving 0.123457, 0.246913 and 0.37037 once the trailing zero is dropped.
            given[i].m_loadIncrement = 0.1234567f * (i + 1);
            given[i].m_maxLoad = 100.0f + i;
            given[i].m_maxDisplacement = 0.5f + i;
        }
        KDSLoadDefinitionList definitions;
        // The list holds pointers into the local array in the order 3, 1, 2, and the rows keep
        // that order rather than sorting by load case.
        for (KDSLoadDefinition& definition : given) definitions.Add(&definition);
        ASSERT_TRUE(page->SetLoadDefinitions(definitions));
        if (step == StepStatic)
            EXPECT_EQ(Rows(*page), (std::vector<std::string>{"3|0.123457|100", "1|0.246913|101", "2|0.37037|102"}));
        else
            EXPECT_EQ(Rows(*page), (std::vector<std::string>{"3|0.123457|100|0.5", "1|0.246913|101|1.5",
                                                             "2|0.37037|102|2.5"}));

        // The read-back parses each row's text, so the factors come back rounded as shown, not as
        // given.
        const float shownFactors[] = {0.123457f, 0.246913f, 0.37037f};
        KDSPelarAnalysisControlDef control;
        const KDSOwnedList<KDSLoadDefinition>& read = ReadBack(*page, control);
        ASSERT_EQ(read.GetNumItems(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(read.GetAt(i)->m_loadCaseId, ids[i]);
            EXPECT_FLOAT_EQ(read.GetAt(i)->m_loadIncrement, shownFactors[i]);  // as the row shows it
            EXPECT_FLOAT_EQ(read.GetAt(i)->m_maxLoad, 100.0f + i);
            if (step == StepStatic)
                EXPECT_EQ(read.GetAt(i)->m_maxDisplacement, FLT_MAX);
            else
                EXPECT_FLOAT_EQ(read.GetAt(i)->m_maxDisplacement, 0.5f + i);
        }
    }
}

TEST_F(SetupLoadStepsTest, AddingNeedsEveryFieldAndTakesTheTextAsTyped) {
    ValidatedRecorder recorder;
    KDSSetupCyclic cyclic;
    // Take discards the construction emission so that only later emissions are compared.
    recorder.Take();
    // An empty fourth field on the cyclic page blocks the add: no row appears and nothing is
    // emitted.
    AddRow(cyclic, "1", "0.1", "5", "");  // no maximum displacement
    EXPECT_FALSE(cyclic.HasRows());
    EXPECT_EQ(recorder.Take(), Emissions());

    // A lone minus sign is what the validator lets through on the way to a
    // negative number: it is listed as typed and reads back as 0.
    KDSSetupStatic page;
    recorder.Take();
    QLineEdit* factor = page.findChild<QLineEdit*>("m_pEditFactor");
    int position = 0;
    QString minus = QStringLiteral("-");
    // validate takes a non-const QString and position by reference, hence the locals.
    EXPECT_EQ(factor->validator()->validate(minus, position), QValidator::Intermediate);
    AddRow(page, "4", "-", "5");
    // A second row for load case 4 is accepted, so the list allows duplicates.
    AddRow(page, "4", "2", "6");  // the same load case again
    EXPECT_EQ(Rows(page), (std::vector<std::string>{"4|-|5", "4|2|6"}));
    EXPECT_EQ(recorder.Take(), Emissions({Emission(StepStatic, true), Emission(StepStatic, true)}));
    // Adding keeps the fields.
    EXPECT_EQ(factor->text(), "2");

    KDSPelarAnalysisControlDef control;
    const KDSOwnedList<KDSLoadDefinition>& read = ReadBack(page, control);
    ASSERT_EQ(read.GetNumItems(), 2);
    EXPECT_EQ(read.GetAt(0)->m_loadCaseId, 4);
    // The "-" row parses to 0 when read back.
    EXPECT_EQ(read.GetAt(0)->m_loadIncrement, 0.0f);
    EXPECT_EQ(read.GetAt(1)->m_loadCaseId, 4);
    EXPECT_EQ(read.GetAt(1)->m_loadIncrement, 2.0f);

    // Reading back again makes new records; the first ones stay with the
    // control definition.
    KDSPelarAnalysisControlDef again;
    EXPECT_EQ(ReadBack(page, again).GetNumItems(), 2);
    // The two control definitions hold different records, so each owns its own copies.
    EXPECT_NE(again.GetLoadDefinitions().GetAt(0), read.GetAt(0));
}

TEST_F(SetupLoadStepsTest, EachPageShowsTheHelpTextOfItsIdentifier) {
    // Each *BEGIN name ... *END block is the help of one page identifier; the label shows the
    // block's text with its trailing newline kept.
    LoadHelp("*BEGIN STATIC_ANALYSIS\nStatic steps.\n*END\n*BEGIN CYCLIC_ANALYSIS\nCyclic steps.\n*END\n"
             "*BEGIN DYNAMIC_TIMEHIST\nTime histories.\n*END\n");
    KDSSetupStatic staticPage;
    KDSSetupCyclic cyclicPage;
    KDSSetupDynTimeHist timePage;
    const struct {
        QWidget* page;
        const char* text;
    } cases[] = {{&staticPage, "Static steps.\n"}, {&cyclicPage, "Cyclic steps.\n"}, {&timePage, "Time histories.\n"}};
    for (const auto& c : cases) {
        QLabel* label = c.page->findChild<QLabel*>("m_pLblHelp");
        // If a label is missing, ASSERT ends the whole test at that page.
        ASSERT_NE(label, nullptr) << c.text;
        EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
    }
}

TEST_F(SetupLoadStepsTest, WithoutHelpOrItsTextThePagesHaveNoHelpLabel) {
    for (bool withHelp : {false, true}) {
        SCOPED_TRACE(withHelp);
        // Help holding only a block for another identifier leaves these pages with no label, just
        // as having no help at all does.
        if (withHelp) LoadHelp("*BEGIN DYNAMIC_DAMPING\nDamping.\n*END\n");
        KDSSetupStatic staticPage;
        KDSSetupCyclic cyclicPage;
        KDSSetupDynTimeHist timePage;
        EXPECT_EQ(staticPage.findChild<QLabel*>("m_pLblHelp"), nullptr);
        // The form's label pointer stays null too, so any code using m_form.m_pLblHelp must check
        // it first.
        EXPECT_EQ(staticPage.m_form.m_pLblHelp, nullptr);
        EXPECT_EQ(cyclicPage.findChild<QLabel*>("m_pLblHelp"), nullptr);
        EXPECT_EQ(timePage.findChild<QLabel*>("m_pLblHelp"), nullptr);
        // The rest of the form is there.
        EXPECT_NE(cyclicPage.findChild<QLineEdit*>("m_pEditDisp"), nullptr);
        // The static page has no displacement field either way.
        EXPECT_EQ(staticPage.findChild<QLineEdit*>("m_pEditDisp"), nullptr);
    }
}

}  // namespace setuploadstepstest
