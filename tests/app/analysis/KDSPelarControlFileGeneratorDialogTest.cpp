// The set-up wizard dialog: step marks, when Save and Generate are enabled,
// switching the analysis kind, saving and loading set-up files, generating
// the control text into the analysis control dialog through the companion
// stand-in, and picking the control node in the 3D view.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../dialogs/PickDialogTestSupport.h"
#include "KDSAPIViewWidget.h"
#include "KDSAnalysisControl.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleFile.h"
#include "KDSMainWindow.h"
#include "KDSPelarControlFileGeneratorDialog.h"
#include "KDSSetupDynDamping.h"
#include "KDSSetupDynDuration.h"
#include "KDSSetupDynLoadHist.h"
#include "KDSSetupDynTimeHist.h"
#include "KDSSetupLoadSteps.h"
#include "KDSTextEditor.h"
#include "SetupPagesTestSupport.h"
#include "TestSupport.h"
#include "VornCompanionTest.h"

namespace generatordialogtest {

using setuppagestest::SetupPagesTest;

// Resource paths of the two pictures. Each indicator label records the one it shows in its
// markPicture property, which Mark reads back.
const char kChecked[] = ":/checked.png";
const char kUnchecked[] = ":/unchecked.png";

class GeneratorDialogTest : public SetupPagesTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the companion library state is reset, and TearDown
        // undoes them in the reverse order.
        SetupPagesTest::SetUp();
        VornTestReset();
    }
    void TearDown() override {
        VornTestReset();
        SetupPagesTest::TearDown();
    }
    // The dialog as the Analysis menu opens it.
    KDSPelarControlFileGeneratorDialog* Open() {
        // SlotPelarWiz is the menu slot. The window keeps the dialog, and page pointers taken
        // before a close are still used after the next Open.
        app->window->SlotPelarWiz();
        return app->window->GetControlFileGeneratorDialog();
    }
    // Reading the property instead of comparing pixmaps lets a test tell which of the two pictures
    // a label shows.
    static std::string Mark(const QLabel* label) { return label->property("markPicture").toString().toStdString(); }
    static void HeaderAndNode(KDSPelarControlFileGeneratorDialog* d, const char* header, const char* node) {
        d->m_pEditHeader->setPlainText(QString::fromLatin1(header));
        d->m_pEditNodeID->setText(QString::fromLatin1(node));
    }
    // Fills the static form's ID, increment and maximum fields, then adds them to the page's list
    // as one row.
    static void AddLoadStep(KDSSetupLoadSteps* page, Ui::KDSSetupStaticPage& form, const char* id, const char* inc,
                            const char* max) {
        form.m_pEditID->setText(QString::fromLatin1(id));
        form.m_pEditFactor->setText(QString::fromLatin1(inc));
        form.m_pEditLoad->setText(QString::fromLatin1(max));
        page->SlotAddToList();
    }
    // A complete static set-up: heading, node 12 with DOF 3, one row.
    static void StaticSetup(KDSPelarControlFileGeneratorDialog* d) {
        HeaderAndNode(d, "Frame test", "12");
        // Index 2 of the DOF combo is DOF 3, as the saved line "ControlDisplacement 12 3" shows.
        d->m_pCmbDOF->setCurrentIndex(2);
        KDSSetupStatic* page = d->GetStaticPage();
        AddLoadStep(page, page->m_form, "1", "0.1", "1");
    }
    // A complete dynamic set-up, reached through the "Dynamic" tab.
    void DynamicSetup(KDSPelarControlFileGeneratorDialog* d) {
        // Answers Yes in advance to any abort question that switching to the Dynamic tab may
        // raise.
        dialogs.buttonAnswers = {0};
        d->m_pAnalysisTab->setCurrentIndex(2);
        HeaderAndNode(d, "Dynamic test", "7");
        // Index 1 is DOF 2, the value a later test saves after choosing that index.
        d->m_pCmbDOF->setCurrentIndex(1);
        KDSSetupDynDuration* lengths = d->GetSimLengthPage();
        lengths->m_form.m_pEditTermTime->setText("2");
        lengths->m_form.m_pEditTimeInc->setText("0.01");
        lengths->m_form.m_pEditSaveInc->setText("0.1");
        lengths->SlotAddToList();
        KDSSetupDynTimeHist* histories = d->GetTimeHistoryPage();
        histories->SlotNewTimeHistory();
        histories->m_form.m_pEditName->setText("Ramp");
        // Two points, (0, 0) and (1, 1), go into the new history named Ramp. This gives the
        // "TIMEHISTORY 1 POINTS 2 Ramp" line in the generated text.
        for (const char* point : {"0", "1"}) {
            histories->m_form.m_pEditTime->setText(point);
            histories->m_form.m_pEditFactor->setText(point);
            histories->SlotAddToHistory();
        }
        KDSSetupDynLoadHist* loads = d->GetLoadHistoryPage();
        loads->m_form.m_pEditLoadID->setText("1");
        loads->m_form.m_pEditTimeID->setText("1");
        // Joins load 1 to time history 1, which gives the load row that a dynamic set-up needs.
        loads->SlotJoinTimeHist();
        d->GetDampingPage()->m_form.m_pEditID->setText("1");
    }
    static bool ButtonsEnabled(const KDSPelarControlFileGeneratorDialog* d) {
        // Save and Generate must always be enabled together, so every check of one also checks the
        // other.
        EXPECT_EQ(d->m_pBtnGenerate->isEnabled(), d->m_pBtnSave->isEnabled());
        return d->m_pBtnGenerate->isEnabled();
    }
    // Generates; the control editor's text ("" when no dialog showed).
    std::string Generate(KDSPelarControlFileGeneratorDialog* d) {
        d->SlotGenerateControlFile();
        KDSAnalysisControl* control = app->window->GetPelarAnalysisControl();
        // A null control dialog means generation showed nothing, and the helper returns an empty
        // string.
        return control ? control->GetControlEditor()->GetText().toStdString() : std::string();
    }
    void Save(KDSPelarControlFileGeneratorDialog* d, const std::string& path) {
        // The queued answer is taken as the path the user chose in the file dialog. An empty path
        // saves nothing.
        dialogs.fileAnswers = {QString::fromStdString(path)};
        d->SlotSaveInput();
    }
    void Load(KDSPelarControlFileGeneratorDialog* d, const std::string& path) {
        dialogs.fileAnswers = {QString::fromStdString(path)};
        d->SlotLoadInput();
    }
};

TEST_F(GeneratorDialogTest, TheFormAndItsStartingState) {
    KDSPelarControlFileGeneratorDialog d;
    EXPECT_EQ(d.objectName(), "KDSPelarControlFileGeneratorDialog");
    EXPECT_EQ(d.windowTitle(), "Pelar Control File Generator");
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    ASSERT_EQ(d.m_pAnalysisTab->count(), 3);
    EXPECT_EQ(d.m_pAnalysisTab->tabText(0), "Static");
    EXPECT_EQ(d.m_pAnalysisTab->tabText(2), "Dynamic");
    EXPECT_EQ(d.m_pAnalysisTab->currentIndex(), 0);
    EXPECT_EQ(d.m_pWStack->count(), 6);
    EXPECT_EQ(d.m_pWStack->currentWidget(), d.GetStaticPage());
    // The analysis type numbers seen in these tests are 1 for static, 3 for cyclic and 2 for
    // dynamic. The kind follows the tab index 0, 1 and 2.
    EXPECT_EQ(d.GetCurrentAnalysisType(), 1);
    EXPECT_EQ(d.GetLastValidatedStep(), 0);
    EXPECT_FALSE(ButtonsEnabled(&d));
    // Duration is the preselected dynamic step, and the Dynamic tab opens on the simulation-length
    // page.
    EXPECT_TRUE(d.m_rbDynDuration->isChecked());
    EXPECT_TRUE(d.m_pBtnPick->isCheckable());
    EXPECT_EQ(d.m_pBtnPick->toolTip(), "Pick from model");
    EXPECT_FALSE(d.m_pBtnPick->icon().isNull());
    EXPECT_EQ(d.m_pCmbDOF->count(), 6);
    // Damping starts checked; a later test shows that clearing the damping page never disables the
    // buttons.
    EXPECT_EQ(Mark(d.m_pLblDamping), kChecked);
    for (const QLabel* label : {d.m_pLblStatic, d.m_pLblCyclic, d.m_pLblSimLength, d.m_pLblTimeHist,
                                d.m_pLblLoadHist, d.m_pLblStaticHeaderControl, d.m_pLblCyclicHeaderControl,
                                d.m_pLblSimLengthHeaderControl}) {
        EXPECT_EQ(Mark(label), kUnchecked) << label->objectName().toStdString();
        // The pictures are in the resource bundle.
        EXPECT_FALSE(label->pixmap(Qt::ReturnByValue).isNull());
    }
    EXPECT_EQ(d.m_pLblStatic->maximumSize(), QSize(20, 20));
    EXPECT_EQ(d.m_pLblStatic->minimumSize(), QSize(20, 20));
}

TEST_F(GeneratorDialogTest, EachStepDrivesItsIndicator) {
    KDSPelarControlFileGeneratorDialog d;
    struct Case {
        KDSWizardStep step;
        QLabel* label;
    } cases[] = {{StepCyclic, d.m_pLblCyclic},         {StepStatic, d.m_pLblStatic},
                 {StepDynDamping, d.m_pLblDamping},    {StepDynDuration, d.m_pLblSimLength},
                 {StepDynLoadHist, d.m_pLblLoadHist}, {StepDynTimeHist, d.m_pLblTimeHist}};
    for (const Case& c : cases) {
        // The trace shows the step's numeric value, so a failure names the step number.
        SCOPED_TRACE(c.step);
        d.SlotItemValidated(c.step, true);
        EXPECT_EQ(Mark(c.label), kChecked);
        EXPECT_EQ(d.GetLastValidatedStep(), c.step);
        d.SlotItemValidated(c.step, false);
        EXPECT_EQ(Mark(c.label), kUnchecked);
    }
    // Another value is remembered and changes no mark.
    d.SlotItemValidated(static_cast<KDSWizardStep>(7), true);
    EXPECT_EQ(d.GetLastValidatedStep(), 7);
    for (const Case& c : cases) EXPECT_EQ(Mark(c.label), kUnchecked);
}

TEST_F(GeneratorDialogTest, AHeaderAndANodeAloneLeaveTheButtonsDisabled) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    HeaderAndNode(d, "Frame test", "12");
    // Every refresh ends with the time-history page cleared last.
    EXPECT_EQ(d->GetLastValidatedStep(), StepDynTimeHist);
    // A header and a node check the static header mark, but the buttons also need a load-step row.
    EXPECT_EQ(Mark(d->m_pLblStaticHeaderControl), kChecked);
    EXPECT_FALSE(ButtonsEnabled(d));
    KDSSetupStatic* page = d->GetStaticPage();
    AddLoadStep(page, page->m_form, "1", "0.1", "1");
    EXPECT_EQ(d->GetLastValidatedStep(), StepStatic);
    EXPECT_EQ(Mark(d->m_pLblStatic), kChecked);
    EXPECT_TRUE(ButtonsEnabled(d));
    // Opening again refreshes: the pages are cleared, header and node stay.
    d->close();
    d = Open();
    EXPECT_FALSE(page->HasRows());
    EXPECT_EQ(d->m_pEditNodeID->text(), "12");
    EXPECT_FALSE(ButtonsEnabled(d));
}

TEST_F(GeneratorDialogTest, TheHeaderMarksNeedAHeadingAndANodeOtherThanZero) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    KDSSetupStatic* page = d->GetStaticPage();
    AddLoadStep(page, page->m_form, "1", "0.1", "1");
    struct Case {
        const char* header;
        const char* node;
        bool valid;
    } cases[] = {{"Frame", "0", false}, {"Frame", "abc", false}, {"Frame", "", false},
                 {"", "12", false},     {"Frame", "12", true},   {"Frame", "-3", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + "/" + c.node);
        HeaderAndNode(d, c.header, c.node);
        // All three header marks follow the same rule, whichever kind is current.
        for (const QLabel* label :
             {d->m_pLblStaticHeaderControl, d->m_pLblCyclicHeaderControl, d->m_pLblSimLengthHeaderControl})
            EXPECT_EQ(Mark(label), c.valid ? kChecked : kUnchecked);
        EXPECT_EQ(ButtonsEnabled(d), c.valid);
    }
}

TEST_F(GeneratorDialogTest, ADynamicSetUpNeedsLengthsAHistoryWithAPointAndALoadRow) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    DynamicSetup(d);
    EXPECT_TRUE(ButtonsEnabled(d));
    // The damping page is never a condition; the simulation lengths are.
    d->GetDampingPage()->Clear();
    EXPECT_TRUE(ButtonsEnabled(d));
    // Clearing the simulation lengths unchecks their mark and disables both buttons.
    d->GetSimLengthPage()->Clear();
    EXPECT_FALSE(ButtonsEnabled(d));
    EXPECT_EQ(Mark(d->m_pLblSimLength), kUnchecked);
}

TEST_F(GeneratorDialogTest, SwitchingTheKindAsksToAbort) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    dialogs.buttonAnswers = {1};  // No
    d->m_pAnalysisTab->setCurrentIndex(1);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Abort?");
    EXPECT_EQ(dialogs.boxes[0].text, "You have started to define a static analysis. \n Do you want to abort this?");
    EXPECT_EQ(dialogs.boxes[0].buttons, (QStringList{"Yes", "No"}));
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    // Answering No undoes the tab change: the tab, the kind and the static rows all stay.
    EXPECT_EQ(d->m_pAnalysisTab->currentIndex(), 0);
    EXPECT_EQ(d->GetCurrentKind(), 0);
    EXPECT_TRUE(d->GetStaticPage()->HasRows());

    dialogs.buttonAnswers = {0};  // Yes
    d->m_pAnalysisTab->setCurrentIndex(1);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(d->GetCurrentKind(), 1);
    // Answering Yes makes cyclic current, with analysis type 3, and clears the static rows.
    EXPECT_EQ(d->GetCurrentAnalysisType(), 3);
    EXPECT_EQ(d->m_pWStack->currentWidget(), d->GetCyclicPage());
    EXPECT_FALSE(d->GetStaticPage()->HasRows());

    // Every page is cleared, the dynamic ones too.
    DynamicSetup(d);
    EXPECT_EQ(d->GetCurrentAnalysisType(), 2);
    dialogs.buttonAnswers = {0};
    d->m_pAnalysisTab->setCurrentIndex(0);
    EXPECT_EQ(dialogs.boxes.back().text,
              "You have started to define a dynamic analysis. \n Do you want to abort this?");
    // Aborting the dynamic set-up clears all three dynamic pages that hold data.
    EXPECT_FALSE(d->GetSimLengthPage()->HasRows());
    EXPECT_FALSE(d->GetLoadHistoryPage()->HasRows());
    EXPECT_FALSE(d->GetTimeHistoryPage()->HasTimeHistory());
    EXPECT_EQ(d->m_pWStack->currentWidget(), d->GetStaticPage());
}

TEST_F(GeneratorDialogTest, TheDynamicStepButtonsShowTheirPages) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    dialogs.buttonAnswers = {0};
    // The Dynamic tab opens on the simulation-length page, which matches the preselected duration
    // button.
    d->m_pAnalysisTab->setCurrentIndex(2);
    EXPECT_EQ(d->m_pWStack->currentWidget(), d->GetSimLengthPage());
    struct Case {
        QRadioButton* button;
        QWidget* page;
    } cases[] = {{d->m_rbDynHistory, d->GetTimeHistoryPage()},
                 {d->m_rbDynLoad, d->GetLoadHistoryPage()},
                 {d->m_rbDynDamping, d->GetDampingPage()},
                 {d->m_rbDynDuration, d->GetSimLengthPage()}};
    for (const Case& c : cases) {
        c.button->click();
        EXPECT_EQ(d->m_pWStack->currentWidget(), c.page) << c.button->objectName().toStdString();
    }
}

TEST_F(GeneratorDialogTest, SavingAppendsTheExtensionAndNeedsRows) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    // The name has no extension, so ".pfs" is added. The file holds the heading block and the
    // control lines built from node 12, DOF 3 and the single row.
    Save(d, app->dir.File("setup"));
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, "Save Analysis Setup");
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "Pelar Setup Files (*.pfs)");
    const std::string saved = vorntest::ReadFile(app->dir.File("setup.pfs"));
    EXPECT_NE(saved.find("BEGINHEADING\nFrame test\nENDHEADING\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("ControlDisplacement 12 3\nAnalysisType Static\nLoadDefinition 1 0.1 1\n"),
              std::string::npos)
        << saved;
    EXPECT_TRUE(dialogs.boxes.empty());
    // A name that ends in the extension in any case keeps its name.
    Save(d, app->dir.File("upper.PFS"));
    EXPECT_TRUE(vorntest::FileExists(app->dir.File("upper.PFS")));
    EXPECT_FALSE(vorntest::FileExists(app->dir.File("upper.PFS.pfs")));
    // No name: nothing; a static set-up without rows: nothing.
    Save(d, "");
    d->GetStaticPage()->Clear();
    Save(d, app->dir.File("empty"));
    EXPECT_FALSE(vorntest::FileExists(app->dir.File("empty.pfs")));
    // Saving leaves the last set-up file as it was.
    EXPECT_TRUE(d->GetLastSetupFile().isEmpty());
}

// The user is told when the set-up could not be saved.
TEST_F(GeneratorDialogTest, AFailedSaveIsShownAndLeavesNoFile) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    const std::string folder = app->dir.File("locked");
    // Mode 0555 makes the folder read-only, so creating the set-up file inside it fails.
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    // Permissions do not hold for the superuser: a folder that is missing
    // fails in the same way.
    const std::string target = access(folder.c_str(), W_OK) == 0 ? folder + "/missing/setup" : folder + "/setup";
    Save(d, target);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelar GUI");
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith("The analysis setup could not be saved.\nFile open error"))
        << dialogs.boxes[0].text.toStdString();
    // A failed save leaves no partial file at the target.
    EXPECT_FALSE(vorntest::FileExists(target + ".pfs"));
    chmod(folder.c_str(), 0755);
}

TEST_F(GeneratorDialogTest, LoadingACyclicFileWhileStaticIsCurrentAsksAndFillsTheCyclicPage) {
    const std::string path = app->dir.File("cyclic.pfs");
    // A cyclic set-up with node 44, DOF 5 and one row of four values.
    ASSERT_TRUE(vorntest::WriteFile(path,
                                    "BEGINHEADING\nCyclic case\nENDHEADING\nBEGINANALYSISCONTROL\n"
                                    "AnalysisModule Pelar\nControlDisplacement 44 5\nAnalysisType Cyclic\n"
                                    "LoadDefinition 2 0.5 3 0.25\nENDANALYSISCONTROL\n"));
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    dialogs.buttonAnswers = {1};  // No
    // Answering No keeps the tab and the kind static, but the file is still read: the static rows
    // are cleared, and the cyclic page, heading, node and DOF are filled from it.
    Load(d, path);
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Load Analysis Setup");
    // The path is recorded as the last set-up file even though the kind was not switched.
    EXPECT_EQ(d->GetLastSetupFile().toStdString(), path);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Abort?");
    EXPECT_EQ(d->m_pAnalysisTab->currentIndex(), 0);
    EXPECT_EQ(d->GetCurrentKind(), 0);
    EXPECT_FALSE(d->GetStaticPage()->HasRows());
    QTreeWidget* rows = d->GetCyclicPage()->m_form.m_pLVDefs;
    ASSERT_EQ(rows->topLevelItemCount(), 1);
    // Column 3 holds the row's fourth value, 0.25.
    EXPECT_EQ(rows->topLevelItem(0)->text(3), "0.25");
    EXPECT_EQ(d->m_pEditHeader->toPlainText(), "Cyclic case");
    EXPECT_EQ(d->m_pEditNodeID->text(), "44");
    EXPECT_EQ(d->m_pCmbDOF->currentText(), "5");
    // Answered Yes, the kind follows the file.
    dialogs.buttonAnswers = {0};
    Load(d, path);
    EXPECT_EQ(d->GetCurrentKind(), 1);
    EXPECT_EQ(d->m_pWStack->currentWidget(), d->GetCyclicPage());
    EXPECT_TRUE(d->GetCyclicPage()->HasRows());
}

TEST_F(GeneratorDialogTest, FilesThatCannotBeLoaded) {
    // The four cases are a file with only a heading, an unknown analysis type, a path that does
    // not exist and a folder named like a set-up file.
    ASSERT_TRUE(vorntest::WriteFile(app->dir.File("heading.pfs"), "BEGINHEADING\nOnly\nENDHEADING\n"));
    ASSERT_TRUE(vorntest::WriteFile(app->dir.File("broken.pfs"),
                                    "BEGINANALYSISCONTROL\nAnalysisType Explicit\nENDANALYSISCONTROL\n"));
    ASSERT_EQ(mkdir(app->dir.File("folder.pfs").c_str(), 0755), 0);
    struct Case {
        const char* file;
        const char* title;
        const char* text;
        bool cleared;
    } cases[] = {
        {"heading.pfs", "Error in file", "The file is missing critical information.", true},
        {"missing.pfs", "File doesn't exist", "The file you tried to load does not exist", false},
        {"broken.pfs", "Error reading file", "The file could not be read", false},
        {"folder.pfs", "Error reading file", "The file could not be read", false},
    };
    KDSPelarControlFileGeneratorDialog* d = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        StaticSetup(d);
        dialogs.boxes.clear();
        Load(d, app->dir.File(c.file));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::CRITICAL);
        EXPECT_EQ(dialogs.boxes[0].title, c.title);
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
        EXPECT_EQ(dialogs.boxes[0].buttons, QStringList{"OK"});
        // Only the heading-only file clears the rows before it reports. The other three cases
        // leave the rows in place, and the heading field keeps "Frame test" in every case.
        EXPECT_EQ(d->GetStaticPage()->HasRows(), !c.cleared);
        EXPECT_EQ(d->m_pEditHeader->toPlainText(), "Frame test");
        // Clearing here lets the next case start again from the single row that StaticSetup adds.
        d->GetStaticPage()->Clear();
    }
}

// A DOF outside 1 to 6 shows no choice and keeps the set-up incomplete until
// the user chooses one; it never turns into DOF 0.
TEST_F(GeneratorDialogTest, ALoadedDofOutsideOneToSixMustBeChosenAgain) {
    const std::string path = app->dir.File("dof.pfs");
    ASSERT_TRUE(vorntest::WriteFile(path,
                                    "BEGINHEADING\nOdd DOF\nENDHEADING\nBEGINANALYSISCONTROL\n"
                                    "AnalysisModule Pelar\nControlDisplacement 5 9\nAnalysisType Static\n"
                                    "LoadDefinition 1 0.1 1\nENDANALYSISCONTROL\n"));
    KDSPelarControlFileGeneratorDialog* d = Open();
    // The file asks for DOF 9, which the combo does not offer.
    Load(d, path);
    EXPECT_TRUE(d->GetStaticPage()->HasRows());
    // An index of -1 means no DOF is selected, so the header mark and the buttons stay off.
    EXPECT_EQ(d->m_pCmbDOF->currentIndex(), -1);
    EXPECT_EQ(Mark(d->m_pLblStaticHeaderControl), kUnchecked);
    EXPECT_FALSE(ButtonsEnabled(d));
    d->m_pCmbDOF->setCurrentIndex(1);
    EXPECT_EQ(Mark(d->m_pLblStaticHeaderControl), kChecked);
    EXPECT_TRUE(ButtonsEnabled(d));
    Save(d, app->dir.File("again"));
    // Choosing index 1 saves DOF 2 with the loaded node 5.
    EXPECT_NE(vorntest::ReadFile(app->dir.File("again.pfs")).find("ControlDisplacement 5 2\n"), std::string::npos);
}

TEST_F(GeneratorDialogTest, GenerateFillsTheAnalysisControlDialog) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    // No analysis control dialog exists before the first successful generation.
    ASSERT_EQ(app->window->GetPelarAnalysisControl(), nullptr);
    const std::string text = Generate(d);
    KDSAnalysisControl* control = app->window->GetPelarAnalysisControl();
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->isVisible());
    // When no file name has been set, the dialog is given "head.fem".
    EXPECT_EQ(control->GetControlFileName(), "head.fem");
    EXPECT_NE(text.find("ANALYSIS STATIC\n"), std::string::npos) << text;
    EXPECT_NE(text.find("CONTROLNODE 12 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("LOADSTEP 1 0.1 1\n"), std::string::npos) << text;
    // The generated text marks the control editor as modified, and that editor becomes the current
    // one.
    EXPECT_TRUE(control->GetControlEditor()->IsModified());
    EXPECT_EQ(control->GetCurrentEditor(), control->GetControlEditor());
    EXPECT_TRUE(dialogs.boxes.empty());
    // A name in the field stays.
    control->SetControlFileName(QString::fromStdString(app->dir.File("mine.fem")), false, false, true);
    Generate(d);
    // A second generation keeps the file name already in the field.
    EXPECT_EQ(control->GetControlFileName().toStdString(), app->dir.File("mine.fem"));
}

TEST_F(GeneratorDialogTest, ALibraryFailureShowsTheGeneratorsErrorAndChangesNothing) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    // The first VornExecuteCommands call fails, as in the generator's own failure test.
    VornTestInjectFailure("VornExecuteCommands", 1, -5, "Bad block");
    EXPECT_EQ(Generate(d), "");
    EXPECT_EQ(app->window->GetPelarAnalysisControl(), nullptr);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    EXPECT_EQ(dialogs.boxes[0].title, "Pelar GUI");
    // The warning box is shown with a parent.
    EXPECT_TRUE(dialogs.boxes[0].hadParent);
    const std::string shown = dialogs.boxes[0].text.toStdString();
    EXPECT_NE(shown.find("Bad block"), std::string::npos) << shown;
    // The shown text includes the function location and a line number held with the generator's
    // error.
    EXPECT_NE(shown.find("-Function name: KDSControlFileTextGenerator::ExecuteCommands()"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("-Line number: "), std::string::npos) << shown;
    // The set-up is left as it was, so both buttons stay enabled.
    EXPECT_TRUE(ButtonsEnabled(d));
}

TEST_F(GeneratorDialogTest, SavedAndLoadedSetUpsGenerateTheSameText) {
    KDSPelarControlFileGeneratorDialog* d = Open();
    StaticSetup(d);
    const std::string staticText = Generate(d);
    ASSERT_FALSE(staticText.empty());
    Save(d, app->dir.File("static"));
    // DynamicSetup switches the same dialog to dynamic, answering Yes to the abort question.
    DynamicSetup(d);
    const std::string dynamicText = Generate(d);
    ASSERT_NE(dynamicText.find("ANALYSIS DYNAMIC\n"), std::string::npos) << dynamicText;
    EXPECT_NE(dynamicText.find("TIMEHISTORY 1 POINTS 2 Ramp\n"), std::string::npos) << dynamicText;
    Save(d, app->dir.File("dynamic"));

    d->close();
    d = Open();
    dialogs.buttonAnswers = {0};
    Load(d, app->dir.File("static.pfs"));
    EXPECT_EQ(d->GetCurrentKind(), 0);
    // After reopening and loading, the static file generates exactly the text it gave before it
    // was saved.
    EXPECT_EQ(Generate(d), staticText);
    dialogs.buttonAnswers = {0};
    Load(d, app->dir.File("dynamic.pfs"));
    EXPECT_EQ(d->GetCurrentKind(), 2);
    EXPECT_EQ(d->GetTimeHistoryPage()->m_form.m_pEditName->text(), "Ramp");
    EXPECT_TRUE(ButtonsEnabled(d));
    EXPECT_EQ(Generate(d), dynamicText);
}

TEST_F(GeneratorDialogTest, ADynamicFileWithoutLengthsIsValidButIncomplete) {
    const std::string path = app->dir.File("nolengths.pfs");
    // A dynamic file with a time history and a load row, but no simulation lengths.
    ASSERT_TRUE(vorntest::WriteFile(
        path,
        "BEGINHEADING\nNo lengths\nENDHEADING\nBEGINTIMEHISTORY\nHistory 1 Points 2 0 0 1 1 Ramp\nENDTIMEHISTORY\n"
        "BEGINANALYSISCONTROL\nAnalysisModule Pelar\nControlDisplacement 5 1\nAnalysisType Dynamic\n"
        "LoadVsHistory 1 2\nENDANALYSISCONTROL\n"));
    KDSPelarControlFileGeneratorDialog* d = Open();
    dialogs.buttonAnswers = {0};
    Load(d, path);
    EXPECT_EQ(d->GetCurrentKind(), 2);
    // The simulation-length mark is checked although the page has no rows, yet the buttons stay
    // disabled.
    EXPECT_EQ(Mark(d->m_pLblSimLength), kChecked);
    EXPECT_FALSE(d->GetSimLengthPage()->HasRows());
    EXPECT_TRUE(d->GetTimeHistoryPage()->HasTimeHistory());
    EXPECT_TRUE(d->GetLoadHistoryPage()->HasRows());
    EXPECT_FALSE(ButtonsEnabled(d));
}

TEST_F(GeneratorDialogTest, TheControlNodeIsPickedInTheView) {
    // The sample model gives the view a node that can be picked.
    ASSERT_TRUE(app->OpenSample());
    KDSPelarControlFileGeneratorDialog* d = Open();
    // The widget is used only to ask which cursor the view would choose while picking.
    KDSAPIViewWidget widget(nullptr);
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(app->Services()));
    d->m_pBtnPick->click();
    EXPECT_TRUE(d->IsPickingNode());
    // While the pick button is checked, the dialog counts as the active pick dialog, and the view
    // switches to the pick cursor.
    EXPECT_TRUE(KDSGUIServices::IsPickDialogActive(app->Services()));
    EXPECT_EQ(widget.ChooseCursor(), KDSAPIViewWidget::CURSOR_PICK_DIALOG);

    // A pick that lands on the model fills the node field with the frame set's master node and
    // ends picking.
    ASSERT_TRUE(pickdialogtest::PickInView(*app, true));
    const int node = KDSGetCurrentFrameSet()->GetMasterNodeId();
    EXPECT_GT(node, 0);
    EXPECT_EQ(d->m_pEditNodeID->text(), QString::number(node));
    EXPECT_FALSE(d->IsPickingNode());
    EXPECT_FALSE(d->m_pBtnPick->isChecked());
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(app->Services()));

    // A pick on nothing ends picking too and leaves the field.
    d->m_pBtnPick->click();
    EXPECT_FALSE(pickdialogtest::PickInView(*app, false));
    EXPECT_FALSE(d->IsPickingNode());
    EXPECT_FALSE(d->m_pBtnPick->isChecked());
    EXPECT_EQ(d->m_pEditNodeID->text(), QString::number(node));

    // A hidden dialog takes no picks and ends picking.
    d->m_pBtnPick->click();
    d->close();
    EXPECT_FALSE(d->IsPickingNode());
    EXPECT_FALSE(KDSGUIServices::IsPickDialogActive(app->Services()));
}

TEST_F(GeneratorDialogTest, ADocumentChangeRefreshesTheLoadCases) {
    ASSERT_TRUE(app->OpenSample());
    KDSPelarControlFileGeneratorDialog* d = Open();
    QComboBox* staticLoads = d->GetStaticPage()->m_form.m_pCmbLoad;
    ASSERT_GT(staticLoads->count(), 0);
    // The static page lists the sample's load cases, the first being "1 - Dead load".
    EXPECT_EQ(staticLoads->itemText(0), "1 - Dead load");
    StaticSetup(d);
    // Closing the project empties the load case combos on the static, cyclic and load-history
    // pages, and clears the static rows.
    app->Handler()->GetFileModule()->CloseProject();
    EXPECT_EQ(staticLoads->count(), 0);
    EXPECT_EQ(d->GetCyclicPage()->m_form.m_pCmbLoad->count(), 0);
    EXPECT_EQ(d->GetLoadHistoryPage()->m_form.m_pCmbLoad->count(), 0);
    EXPECT_FALSE(d->GetStaticPage()->HasRows());
}

}  // namespace generatordialogtest
