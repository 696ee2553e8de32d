// The main window's commands under the offscreen platform: the command slots
// and the module operations they call, the file dialogs and the paths they
// hand on, command logging, the refresh of the actions' state, the dialogs
// around a model change, saving the animation and the cloud upload; then the
// dock windows and the about box.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonObject>
#include <QLineEdit>
#include <QTcpServer>
#include <QFileInfo>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "KDSAboutBox.h"
#include "KDSAPIViewWidget.h"
#include "KDSApplication.h"
#include "CloudUploadServer.h"
#include "KDSCloudUploader.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleDisplay.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSGroupsWindow.h"
#include "KDSLabelGroup.h"
#include "KDSLabelManager.h"
#include "KDSLabelsDialog.h"
#include "KDSLogWindow.h"
#include "KDSNodeSetList.h"
#include "KDSNodeSetsWindow.h"
#include "KDSPartsWindow.h"
#include "KDSSystemDetailsDialog.h"
#include "KDSTextEditor.h"
#include "KDSTextEditorManager.h"
#include "KDSTextEditorWindow.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "KDSSettings.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "GLTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTOAnimationControl.h"
#include "VTOBoundingBox.h"
#include "VTODatabaseMetaData.h"
#include "VTONavigationCube.h"
#include "VTONavigationHandler.h"
#include "VTOViewSettings.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetManager.h"
#include "VTODataManager.h"
#include "VTOViewManager.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOPick.h"

using shelltest::AppHolder;
using shelltest::ShellTest;

namespace {

using shelltest::WindowApp;

// Runs the current folder elsewhere for one test.
struct CurrentFolder {
    explicit CurrentFolder(const std::string& path) : m_previous(QDir::currentPath()) {
        QDir::setCurrent(QString::fromStdString(path));
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }
    QString m_previous;
};

}  // namespace

TEST_F(ShellTest, MainWindowCommandSlotsCallTheirModuleOperations) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_GT(frameSet->GetNumPartAttributes(), 0);
    // The draw style every part has, or -2 when they differ.
    auto commonDrawStyle = [frameSet]() {
        const int style = frameSet->GetPartAttributes(0)->GetDrawStyle();
        for (int i = 1; i < frameSet->GetNumPartAttributes(); ++i)
            if (frameSet->GetPartAttributes(i)->GetDrawStyle() != style) return -2;
        return style;
    };
    // Each slot's module operation reports what it did with the slot's
    // arguments (parts 0 to -1: all parts; checked states as on/off; -1.0:
    // the default factor and angle); the last line of output says so.
    const struct {
        const char* slot;
        int checked;  // -1: the slot takes no argument
        const char* output;
        int drawStyle;  // every part's draw style afterwards; -1: not checked
    } cases[] = {
        {"slot_ClipShowClipped", -1, "The model is currently not clipped.", -1},
        {"slot_ClipShowComplement", -1, "The model is currently not clipped.", -1},
        {"slot_ClipReset", -1, "Clipping was reset.", -1},
        {"slot_DisplayAsSurface", -1, "Displaying all parts as surface", 0},
        {"slot_DisplayAsLines", -1, "Displaying all parts as lines", 1},
        {"slot_DisplayAsPoints", -1, "Displaying all parts as points", 2},
        {"slot_DisplayAsOutline", -1, "Displaying all parts as outline", 3},
        {"slot_DisplayAsHiddenLines", -1, "Displaying all parts as hidden lines", 4},
        {"slot_DisplayMesh", 1, "Display of mesh turned on", -1},
        {"slot_DisplayMesh", 0, "Display of mesh turned off", -1},
        {"slot_DisplayLegend", 0, "Display of legend turned off", -1},
        {"slot_ShowElementNum", 1, "Master element numbers are on", -1},
        {"slot_ShowNodeNum", 0, "Master node numbers are off", -1},
        {"slot_ShowBoundaryConditions", 1, "Display of boundary conditions is on", -1},
        {"SlotVectors", -1, "Display of vectors turned on", -1},
        {"slot_Fringes", 1, "results showfringes: Fringes not loaded", -1},
        // The master history plot went to the first step when the sample
        // opened, which loads the displacements.
        {"slot_Displacement", 0, "Displacement turned off", -1},
        {"SlotAnimate", -1, "Animation set up and started.", -1},
        {"SlotZoomIn", -1, "Zoomed in with factor 1.250000", -1},
        {"SlotZoomOut", -1, "Zoomed out with factor 1.250000", -1},
        {"SlotFrame", -1, "Zoomed to fit", -1},
        {"IsometricView", -1, "Viewing model from 1st octant", -1},
        {"ViewFromZ", -1, "Viewing model from z-axis", -1},
        {"slot_RotateLeft", -1, "Model rotated 22.5 degrees left", -1},
        {"slot_RotateRight", -1, "Model rotated 22.5 degrees right", -1},
        {"slot_RotateUp", -1, "Model rotated 22.5 degrees up", -1},
        {"slot_RotateDown", -1, "Model rotated 22.5 degrees down", -1},
        {"slot_RotateCW", -1, "Model rotated 22.5 degrees clockwise", -1},
        {"slot_RotateCCW", -1, "Model rotated 22.5 degrees counter clockwise", -1},
        {"slot_Perspective", 1, "Using perspective projection", -1},
        {"slot_Perspective", 0, "Using parallell projection", -1},
    };
    for (const auto& c : cases) {
        app.lines.messages.clear();
        app.lines.errors.clear();
        if (c.checked < 0)
            app.Invoke(c.slot);
        else
            app.Invoke(c.slot, c.checked != 0);
        std::vector<std::string> output = app.lines.messages;
        output.insert(output.end(), app.lines.errors.begin(), app.lines.errors.end());
        ASSERT_FALSE(output.empty()) << c.slot << " " << c.checked;
        EXPECT_NE(std::find(output.begin(), output.end(), std::string(c.output)), output.end())
            << c.slot << " " << c.checked << ": " << output.back();
        if (c.drawStyle >= 0) {
            EXPECT_EQ(commonDrawStyle(), c.drawStyle) << c.slot;
        }
    }

    // The states the operations leave behind.
    bool mesh = true;
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_MESH, &mesh, -1, -1));
    EXPECT_FALSE(mesh);
    app.Invoke("slot_DisplayMesh", true);
    EXPECT_TRUE(frameSet->GetCommonPartAttributeBool(VT_PB_PA_MESH, &mesh, -1, -1));
    EXPECT_TRUE(mesh);
    EXPECT_FALSE(app.view->GetSettings()->GetShowLegend());
    EXPECT_TRUE(frameSet->GetShowMasterElementNumbers());
    EXPECT_FALSE(frameSet->GetShowMasterNodeNumbers());
    EXPECT_TRUE(frameSet->GetShowBoundaryConditions());

    // Perspective needs a current view.
    app.view->SetActive(false);
    ASSERT_EQ(KDSGetCurrentView(), nullptr);
    app.lines.messages.clear();
    app.lines.errors.clear();
    app.Invoke("slot_Perspective", true);
    EXPECT_TRUE(app.lines.messages.empty());
    EXPECT_TRUE(app.lines.errors.empty());
}

TEST_F(ShellTest, MainWindowFileDialogsHandOnTheirPaths) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    // The VTFx export: a name without extension gets ".vtfx", one with an
    // extension stays, a blank answer does nothing; a folder that is not
    // there ends in the error.
    vorntest::TempDir exports;
    dialogs.fileAnswers = {QString::fromStdString(exports.File("model")), QString::fromStdString(exports.File("model.x")),
                           "   ", "", QString::fromStdString(exports.File("none/model"))};
    app.lines.errors.clear();
    for (int i = 0; i < 5; ++i) app.Invoke("slot_ExportToVTFx");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(exports.File("model.vtfx"))));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(exports.File("model.x"))));
    EXPECT_EQ(app.lines.errors.size(), 1u);
    ASSERT_EQ(dialogs.fileDialogs.size(), 5u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, "Export to VTFx File");
    EXPECT_EQ(dialogs.fileDialogs[0].folder, "PelarExport.vtfx");
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "VTFx File (*.vtfx)");

    // The view attributes: saved with ".pfa" appended, the file written
    // there; loaded from the chosen name unchanged; labels from theirs.
    vorntest::TempDir data;
    const QString view = QString::fromStdString(data.File("view"));
    const QString labels = QString::fromStdString(data.File("labels.pfl"));
    dialogs.fileDialogs.clear();
    dialogs.fileAnswers = {view, view + ".pfa", labels};
    app.lines.messages.clear();
    app.lines.errors.clear();
    app.Invoke("SlotSaveViewAttributes");
    EXPECT_TRUE(QFileInfo::exists(view + ".pfa"));
    EXPECT_FALSE(QFileInfo::exists(view));
    app.Invoke("SlotLoadViewAttributes");
    app.Invoke("SlotLoadLabels");
    const std::string pfa = (view + ".pfa").toStdString();
    EXPECT_EQ(app.lines.messages,
              std::vector<std::string>({"View attributes saved to file " + pfa + ".",
                                        "View attributes loaded from file '" + pfa + "'."}));
    ASSERT_EQ(app.lines.errors.size(), 1u);
    EXPECT_NE(app.lines.errors[0].find(labels.toStdString()), std::string::npos) << app.lines.errors[0];
    EXPECT_EQ(dialogs.fileDialogs[0].folder, "pelar.pfa");

    // A chosen result file goes to the application's open-result-file.
    app.lines.messages.clear();
    app.lines.errors.clear();
    dialogs.boxes.clear();
    dialogs.fileAnswers = {"/data/gone.raf"};
    app.Invoke("slot_OpenRafFile");
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Open Pelar Result File");
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "Pelar files (*.raf)");
    EXPECT_EQ(app.lines.errors, std::vector<std::string>({"open raf: File '/data/gone.raf' does not exist."}));

    // With B.pfa and a.pfa in the current folder the load dialog starts at
    // a.pfa (names ignoring case); the label dialog finds no .pfl.
    vorntest::TempDir folder;
    vorntest::WriteFile(folder.File("B.pfa"), "x");
    vorntest::WriteFile(folder.File("a.pfa"), "x");
    CurrentFolder current(folder.Path());
    app.Invoke("SlotLoadViewAttributes");
    EXPECT_EQ(dialogs.fileDialogs.back().folder, "a.pfa");
    app.Invoke("SlotLoadLabels");
    EXPECT_EQ(dialogs.fileDialogs.back().folder, "");
}

TEST_F(ShellTest, MainWindowCommandLogging) {
    WindowApp app;
    vorntest::TempDir folder;
    const QString first = QString::fromStdString(folder.File("first"));
    const QString second = QString::fromStdString(folder.File("second.pff"));

    // The first log: ".pff" appended; no question asked.
    dialogs.fileAnswers = {first};
    app.Invoke("SlotStartCommandLogging");
    EXPECT_TRUE(app.Handler()->IsCommandLogOpen());
    EXPECT_TRUE(QFileInfo::exists(first + ".pff"));
    EXPECT_TRUE(dialogs.boxes.empty());

    // A second start asks; No keeps the old log and asks for no file.
    dialogs.buttonAnswers = {1};
    dialogs.fileDialogs.clear();
    app.Invoke("SlotStartCommandLogging");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Warning");
    EXPECT_EQ(dialogs.boxes[0].text,
              "You are logging commands to a file already.\nStarting logging to a new file will close the current "
              "log file.\n\nAre you sure you want to do this?");
    EXPECT_EQ(dialogs.boxes[0].buttons, QStringList({"Yes", "No"}));
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    EXPECT_TRUE(dialogs.fileDialogs.empty());
    VTString logName;
    app.Handler()->GetCommandLogFileName(logName);
    EXPECT_EQ(std::string(logName.GetStr()), (first + ".pff").toStdString());

    // Yes replaces it.
    dialogs.buttonAnswers = {0};
    dialogs.fileAnswers = {second};
    app.Invoke("SlotStartCommandLogging");
    app.Handler()->GetCommandLogFileName(logName);
    EXPECT_EQ(std::string(logName.GetStr()), second.toStdString());

    // Stop closes it; a file that cannot be made says so.
    app.Invoke("SlotStopCommandLogging");
    EXPECT_FALSE(app.Handler()->IsCommandLogOpen());
    dialogs.boxes.clear();
    dialogs.fileAnswers = {"/no/such/folder/log.pff"};
    app.Invoke("SlotStartCommandLogging");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error");
    EXPECT_EQ(dialogs.boxes[0].text, "Couldn't start logging to given filename.");
}

TEST_F(ShellTest, MainWindowRefreshSlotsFollowTheProgramState) {
    WindowApp app;
    KDSMainWindow& window = *app.window;
    QAction* surface = app.Action("Show as &Surface");
    QAction* lines = app.Action("Show as &Lines");
    QAction* outline = app.Action("Show as &Outline");
    QAction* rotate = app.Action("Rotate &Up");
    QAction* zoom = app.Action("&Zoom");
    QAction* measure = app.Action("Add Distance Measurement");
    ASSERT_TRUE(surface && lines && outline && rotate && zoom && measure);

    // No document: the model actions are disabled; checked states stay.
    surface->setChecked(true);
    window.slot_RefreshDisplayAsActions();
    window.slot_RefreshRotateActions();
    window.SlotHighlightElement_R();
    EXPECT_FALSE(surface->isEnabled());
    EXPECT_TRUE(surface->isChecked());
    EXPECT_FALSE(rotate->isEnabled());
    EXPECT_FALSE(app.Action("Highlight E&lement...")->isEnabled());

    ASSERT_TRUE(app.OpenSample());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // Six parts: five as surface and one as lines check no display action;
    // all as outline checks outline only.
    ASSERT_TRUE(frameSet->SetNumPartAttributes(6));
    for (int i = 0; i < 6; ++i) frameSet->GetPartAttributes(i)->SetDrawStyle(i == 5 ? 1 : 0);
    window.slot_RefreshDisplayAsActions();
    EXPECT_TRUE(surface->isEnabled());
    EXPECT_FALSE(surface->isChecked());
    EXPECT_FALSE(lines->isChecked());
    for (int i = 0; i < 6; ++i) frameSet->GetPartAttributes(i)->SetDrawStyle(3);
    window.slot_RefreshDisplayAsActions();
    EXPECT_TRUE(outline->isChecked());
    EXPECT_FALSE(surface->isChecked());
    window.slot_RefreshRotateActions();
    window.SlotHighlightElement_R();
    EXPECT_TRUE(rotate->isEnabled());
    EXPECT_TRUE(app.Action("Highlight E&lement...")->isEnabled());

    // Fringes follow part 0 only.
    QAction* fringes = app.Action("&Fringes");
    for (int i = 0; i < 6; ++i) frameSet->GetPartAttributes(i)->SetDrawFringeColors(i == 0);
    window.slot_Fringes_R();
    EXPECT_TRUE(fringes->isChecked());
    for (int i = 0; i < 6; ++i) frameSet->GetPartAttributes(i)->SetDrawFringeColors(i != 0);
    window.slot_Fringes_R();
    EXPECT_FALSE(fringes->isChecked());

    // The rubber-band zoom switched on while a measurement waits for its
    // second node: pick mode 2, and the measurement is unchecked.
    app.Services()->SetMousePickMode(KDSGUIServices::PICK_MEASURE_SECOND);
    window.slot_AddDistanceMeasurement_R();
    EXPECT_TRUE(measure->isChecked());
    zoom->setChecked(true);
    EXPECT_EQ(app.Services()->GetMousePickMode(), KDSGUIServices::PICK_RUBBERBAND_ZOOM);
    window.slot_AddDistanceMeasurement_R();
    window.slot_RubberbandZoom_R();
    EXPECT_FALSE(measure->isChecked());
    EXPECT_TRUE(zoom->isChecked());
    // Unchecking the measurement while it waits for its second node clears
    // the mode; unchecking another toggle leaves a mode it does not own.
    app.Services()->SetMousePickMode(KDSGUIServices::PICK_MEASURE_SECOND);
    app.Invoke("slot_AddDistanceMeasurement", false);
    EXPECT_EQ(app.Services()->GetMousePickMode(), KDSGUIServices::PICK_NONE);
    app.Services()->SetMousePickMode(KDSGUIServices::PICK_ROTATION_POINT);
    app.Invoke("slot_ImageToClipRubberband", false);
    EXPECT_EQ(app.Services()->GetMousePickMode(), KDSGUIServices::PICK_ROTATION_POINT);
    app.Invoke("slot_ImageToClipRubberband", true);
    EXPECT_EQ(app.Services()->GetMousePickMode(), KDSGUIServices::PICK_RUBBERBAND_IMAGE);

    // The clip sides.
    const struct {
        const char* slot;
        int side;
    } sides[] = {{"slot_ClipLeft", 1}, {"slot_ClipRight", 2}, {"slot_ClipTop", 3}, {"slot_ClipBottom", 4}};
    for (const auto& s : sides) {
        app.Invoke(s.slot);
        EXPECT_EQ(app.Services()->GetPendingClipSide(), s.side) << s.slot;
    }
    // The clip dialog keeps the side across clips.
    EXPECT_FALSE(app.Services()->GetKeepClipSide());
    app.Invoke("slot_ClipDialog");
    EXPECT_TRUE(app.Services()->GetKeepClipSide());
}

TEST_F(ShellTest, MainWindowModelDialogsAroundAModelChange) {
    WindowApp app;
    KDSMainWindow& window = *app.window;
    const char* const modelDialogs[][2] = {
        {"slot_ShowPartAttributesDialog", "KDSPartAttributesDialog"},
        {"slot_ClipDialog", "KDSClipDialog"},
        {"SlotModeShapeDialog", "KDSModeshapeDialog"},
        {"SlotLabelsDialog", "KDSLabelsDialog"},
        {"SlotHighlightElement", "KDSElementHighlightDialog"},
        {"SlotHighlightNode", "KDSNodeHighlightDialog"},
        {"SlotVectorSettings", "KDSMasterNodeVectorSettingsDialog"},
        {"slot_VerificationDialog", "KDSVerificationDialog"},
        {"slot_CreateHistoryPlot", "KDSHistoryPlotDialog"},
        {"slot_CreateVerificationPlot", "KDSVerificationPlotDialog"},
        {"slot_CreateMaterialPlot", "KDSMaterialPlotDialog"},
        {"slot_CreateDynamicPlot", "KDSDynamicPlotDialog"},
    };
    for (const auto& d : modelDialogs) app.Invoke(d[0]);
    app.Invoke("slot_FringeRangeBox");
    for (const auto& d : modelDialogs) {
        ASSERT_NE(window.GetModelessDialog(d[1]), nullptr) << d[1];
        EXPECT_TRUE(window.GetModelessDialog(d[1])->isVisible()) << d[1];
    }
    // Made once: a second use shows the same dialog.
    QDialog* fringeRange = window.GetModelessDialog("KDSFringeRangeDialog");
    ASSERT_NE(fringeRange, nullptr);
    app.Invoke("slot_FringeRangeBox");
    EXPECT_EQ(window.GetModelessDialog("KDSFringeRangeDialog"), fringeRange);

    window.DeleteModelDialogs();
    for (const auto& d : modelDialogs) EXPECT_EQ(window.GetModelessDialog(d[1]), nullptr) << d[1];
    EXPECT_EQ(window.GetModelessDialog("KDSFringeRangeDialog"), fringeRange);

    // Opening a model deletes them too.
    app.Invoke("SlotHighlightElement");
    ASSERT_NE(window.GetModelessDialog("KDSElementHighlightDialog"), nullptr);
    ASSERT_TRUE(app.OpenSample());
    EXPECT_EQ(window.GetModelessDialog("KDSElementHighlightDialog"), nullptr);
    EXPECT_EQ(window.GetModelessDialog("KDSFringeRangeDialog"), fringeRange);

    // The modal dialogs run through the dialog service.
    dialogs.execedDialogs.clear();
    app.Invoke("SlotPreferencesDialog");
    app.Invoke("SlotStepRange");
    app.Invoke("slot_ExportToVTF");
    app.Invoke("SlotShowUtilities");
    app.Invoke("SlotAboutBox");
    EXPECT_EQ(dialogs.execedDialogs, std::vector<QString>({"KDSPreferencesDialog", "KDSStepRangeDialog_base",
                                                           "KDSVTFExportDialog_base", "KDSUtilityInfoDialog_base",
                                                           "KDSAboutBox"}));

    // The animation control: the animation commands' call makes and shows
    // it, a single step hides it; the menu entry shows and hides it.
    window.ShowAnimationControl(true);
    QDialog* animationControl = window.GetModelessDialog("KDSAnimationControlDialog");
    ASSERT_NE(animationControl, nullptr);
    EXPECT_TRUE(animationControl->isVisible());
    window.ShowAnimationControl(false);
    EXPECT_FALSE(animationControl->isVisible());
    app.Invoke("SlotAnimationControl");
    EXPECT_TRUE(animationControl->isVisible());
    app.Invoke("SlotAnimationControl");
    EXPECT_FALSE(animationControl->isVisible());
}

TEST_F(ShellTest, LabelsDialogListsTheGroupsEachTimeItIsShown) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSLabelManager* labels = new KDSLabelManager();
    KDSGetCurrentProject()->SetLabelManager(labels);
    auto addGroup = [labels](const char* heading) {
        KDSLabelGroup* group = new KDSLabelGroup();
        group->m_heading = heading;
        labels->AddGroup(group);
    };
    addGroup("first");
    app.Invoke("SlotLabelsDialog");
    KDSLabelsDialog* dialog = dynamic_cast<KDSLabelsDialog*>(app.window->GetModelessDialog("KDSLabelsDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    QListWidget* list = dialog->findChild<QListWidget*>("m_pGroupList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "first");
    // A group added while it is open shows once the dialog is shown again.
    addGroup("second");
    app.Invoke("SlotLabelsDialog");
    EXPECT_EQ(app.window->GetModelessDialog("KDSLabelsDialog"), dialog);
    EXPECT_EQ(list->count(), 2);
}

// Labels read, a group shown, all its labels detached into the 2D view, then
// a label file read again (the same one, then another): the view keeps no
// detached label of the labels that were replaced, and the dialog's next
// change of the groups (which drops the view's 2D labels of hidden groups)
// reads none of them (the address checker of the test build would stop it).
TEST_F(ShellTest, ReadingLabelsAgainDropsTheDetachedLabelsOfTheOldOnes) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    const std::string first = app.dir.File("first.pfl");
    const std::string second = app.dir.File("second.pfl");
    ASSERT_TRUE(vorntest::WriteFile(first, "BEGINLABEL\nHEADING corners\nNODELABEL 1 one\nNODELABEL 20 twenty\n"
                                           "ENDLABEL\n"));
    ASSERT_TRUE(vorntest::WriteFile(second, "BEGINLABEL\nHEADING other\nNODELABEL 5 five\nENDLABEL\n"));
    KDSCommandModuleFile* file = app.Handler()->GetFileModule();
    for (const std::string& again : {first, second}) {
        ASSERT_EQ(file->LoadLabels(first.c_str()), 256);
        KDSLabelsDialog* dialog = dynamic_cast<KDSLabelsDialog*>(app.window->GetModelessDialog("KDSLabelsDialog"));
        ASSERT_NE(dialog, nullptr);
        QListWidget* list = dialog->findChild<QListWidget*>("m_pGroupList");
        ASSERT_NE(list, nullptr);
        list->setCurrentRow(0);
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "SlotShowLabels"));
        // What the view's "Attach all labels to 2D view" does.
        std::vector<const KDSLabel*> shown;
        KDSGetCurrentProject()->GetLabelManager()->GetVisibleLabels(shown);
        ASSERT_EQ(shown.size(), 2u);
        app.view->Attach2DLabels(shown);
        ASSERT_EQ(app.view->Get2DLabels().GetNumItems(), 2);

        ASSERT_EQ(file->LoadLabels(again.c_str()), 256);
        EXPECT_EQ(app.view->Get2DLabels().GetNumItems(), 0) << again;
        list->setCurrentRow(0);
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "SlotShowLabels"));
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog, "SlotClearLabels"));
    }
}

TEST_F(ShellTest, PartsWindowFollowsPartChangesMadeByCommands) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    QTreeWidget* tree = app.window->GetPartsWindow()->GetTree();
    KDSPartTreeWidgetItem* first = dynamic_cast<KDSPartTreeWidgetItem*>(tree->topLevelItem(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->checkState(0), Qt::Checked);
    // A part hidden by a typed command: the parts window unchecks its box.
    EXPECT_EQ(app.Handler()->GetDisplayModule()->HidePart(first->GetPartID()), 256);
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    EXPECT_EQ(app.Handler()->GetDisplayModule()->ShowPart(first->GetPartID()), 256);
    EXPECT_EQ(first->checkState(0), Qt::Checked);
}

TEST_F(ShellTest, MainWindowSavingTheAnimationPausesIt) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    VTAnimationControl* control = KDSGetCurrentView()->GetAnimationControl();
    const struct {
        bool running;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        control->SetAnimationRunning(c.running);
        bool runningDuringExport = true;
        dialogs.onExec = [&](QDialog*) {
            runningDuringExport = control->IsAnimationRunning();
            return 0;
        };
        app.Invoke("SlotSaveAnimation");
        EXPECT_FALSE(runningDuringExport);
        EXPECT_EQ(control->IsAnimationRunning(), c.running);
        control->SetAnimationRunning(false);
    }
    dialogs.onExec = nullptr;
}

namespace {

// Points the system's temporary folder (TMPDIR) elsewhere for one test.
struct CloudTempFolder {
    explicit CloudTempFolder(const QString& path) : m_previous(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    ~CloudTempFolder() {
        if (m_had)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }
    QByteArray m_previous;
    bool m_had;
};

// The entries of a folder.
QStringList CloudFolderEntries(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Answers the upload-ID dialog with the next typed text (cancelled when none
// is left) and records the dialogs run.
void AnswerCloudDialogs(shelltest::FakeDialogService& dialogs, std::vector<QString>* typed,
                        std::vector<QString>* resultHtml) {
    dialogs.onExec = [typed, resultHtml](QDialog* dialog) {
        if (EnterUploadIDDialog* prompt = qobject_cast<EnterUploadIDDialog*>(dialog)) {
            if (typed->empty()) return 0;
            prompt->GetLineEdit()->setText(typed->front());
            typed->erase(typed->begin());
            return 1;
        }
        if (UploadResultDialog* result = qobject_cast<UploadResultDialog*>(dialog)) resultHtml->push_back(result->GetHtml());
        return 1;
    };
}

// Runs the event loop until the window has no uploader left.
bool WaitForCloudUploaderGone(WindowApp& app) {
    QElapsedTimer timer;
    timer.start();
    while (app.window->GetCloudUploader() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return !app.window->GetCloudUploader();
}

}  // namespace

TEST_F(ShellTest, MainWindowSendsToTheCloud) {
    WindowApp app;
    QAction* send = app.Action("Send to DodudidEzodo");
    ASSERT_NE(send, nullptr);
    // Nothing without a document.
    app.Invoke("slot_SendToCloud");
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(dialogs.execedDialogs.empty());

    // The sample copied to jacket.raf.
    ASSERT_TRUE(app.OpenSample("jacket.raf"));
    vorntest::TempDir temporary;
    const QString tempPath = QString::fromStdString(temporary.Path());
    CloudTempFolder tmpdir(tempPath);
    {
        KDSSettings settings;
        KDSSettingsSetString(settings, "cloud/cloudURL", "https://upload.example.invalid/");
    }
    std::vector<QString> typed;
    std::vector<QString> results;
    AnswerCloudDialogs(dialogs, &typed, &results);

    // Without secure connections: the box and nothing else.
    KDSCloudUploader::SetSecureConnectionsOverride(0);
    app.Invoke("slot_SendToCloud");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error Sending to Cloud");
    EXPECT_EQ(dialogs.boxes[0].text,
              "Cannot send file to DodudidEzodo.\nYour system does not support secure connections (HTTPS).\n\nPlease "
              "upload your file manually using https://upload.example.invalid");
    EXPECT_EQ(app.window->GetCloudUploader(), nullptr);
    KDSCloudUploader::SetSecureConnectionsOverride(-1);

    // An address that is not secure: refused before anything is asked or sent.
    {
        KDSSettings settings;
        KDSSettingsSetString(settings, "cloud/cloudURL", "http://upload.example.invalid");
    }
    dialogs.boxes.clear();
    app.Invoke("slot_SendToCloud");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Error Sending to Cloud");
    EXPECT_EQ(dialogs.boxes[0].text,
              "Cannot send file to DodudidEzodo.\nThe address http://upload.example.invalid is not a secure (https) "
              "address.");
    EXPECT_TRUE(dialogs.execedDialogs.empty());
    EXPECT_TRUE(CloudFolderEntries(tempPath).isEmpty());

    // A cancelled upload ID does nothing. Nothing listens on port 1.
    {
        KDSSettings settings;
        KDSSettingsSetString(settings, "cloud/cloudURL", "https://127.0.0.1:1");
    }
    dialogs.boxes.clear();
    app.Invoke("slot_SendToCloud");
    EXPECT_EQ(dialogs.execedDialogs, std::vector<QString>{"EnterUploadIDDialog"});
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(app.window->GetCloudUploader(), nullptr);
    EXPECT_TRUE(CloudFolderEntries(tempPath).isEmpty());

    // An ID given: the archive is written in a private folder and the upload
    // starts; the send action is disabled meanwhile. The connection is
    // refused: the error shows, and the archive and its folder go.
    typed = {"id7"};
    app.Invoke("slot_SendToCloud");
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_NE(app.window->GetCloudUploader(), nullptr);
    EXPECT_EQ(app.window->GetCloudUploader()->GetUploadIdText(), "id7");
    app.window->slot_SendToCloud_R();
    EXPECT_FALSE(send->isEnabled());
    ASSERT_TRUE(WaitForCloudUploaderGone(app));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].startsWith("<h1>Error During Upload</h1>")) << results[0].toStdString();
    EXPECT_TRUE(CloudFolderEntries(tempPath).isEmpty()) << CloudFolderEntries(tempPath).join(' ').toStdString();
    app.window->slot_SendToCloud_R();
    EXPECT_TRUE(send->isEnabled());

    // A failed archive (a fringe result the document does not know) leaves
    // nothing behind.
    VTFrameGenerator* generator = KDSGetCurrentFrameSet()->GetFrameGenerator();
    const VTResultID fringe = generator->GetFringeResultID();
    generator->SetFringeResultID(VTResultID(987654, -1));
    app.Invoke("slot_SendToCloud");
    generator->SetFringeResultID(fringe);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Error while preparing file for cloud upload.");
    EXPECT_EQ(app.window->GetCloudUploader(), nullptr);
    EXPECT_TRUE(CloudFolderEntries(tempPath).isEmpty());
    dialogs.boxes.clear();

    // No temporary folder can be made (the temporary "folder" is a file,
    // which even root cannot make a folder in): no archive is written.
    {
        const QString notAFolder = tempPath + "/file";
        ASSERT_TRUE(vorntest::WriteFile(notAFolder.toStdString(), "x"));
        CloudTempFolder fileAsFolder(notAFolder);
        app.Invoke("slot_SendToCloud");
        QFile::remove(notAFolder);
    }
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Error while preparing file for cloud upload.");
    EXPECT_EQ(app.window->GetCloudUploader(), nullptr);
    EXPECT_TRUE(CloudFolderEntries(tempPath).isEmpty());

    // The ID was kept from the first upload: asked once only. Cleared, the
    // next upload asks again.
    EXPECT_EQ(std::count(dialogs.execedDialogs.begin(), dialogs.execedDialogs.end(), "EnterUploadIDDialog"), 2);
    app.Invoke("slot_ClearCloudUploadId");
    dialogs.boxes.clear();
    app.Invoke("slot_SendToCloud");
    EXPECT_EQ(std::count(dialogs.execedDialogs.begin(), dialogs.execedDialogs.end(), "EnterUploadIDDialog"), 3);
    EXPECT_TRUE(dialogs.boxes.empty());
    dialogs.onExec = nullptr;
}

TEST_F(ShellTest, MainWindowCloudUploadSendsTheArchiveUnderTheDocumentsName) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample("jacket.raf"));
    vorncloud::CloudUploadServer server(true);
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(200, "{\"modelKey\": \"m-1\"}");
    {
        KDSSettings settings;
        KDSSettingsSetString(settings, "cloud/cloudURL", server.BaseUrl());
    }
    std::vector<QString> typed = {"id3"};
    std::vector<QString> results;
    AnswerCloudDialogs(dialogs, &typed, &results);
    app.Invoke("slot_SendToCloud");
    ASSERT_TRUE(WaitForCloudUploaderGone(app));
    // A document whose file list is empty uploads as "Pelar case".
    KDSGetCurrentProject()->SetFileNames(VTStringArray());
    ASSERT_TRUE(KDSGetCurrentProject()->GetFileName().IsEmpty());
    app.Invoke("slot_SendToCloud");
    ASSERT_TRUE(WaitForCloudUploaderGone(app));
    dialogs.onExec = nullptr;

    ASSERT_EQ(server.RequestCount(), 2);
    EXPECT_TRUE(server.Request(1)["path"].toString().endsWith("&name=jacket")) << server.Request(1)["path"].toString().toStdString();
    EXPECT_TRUE(server.Request(2)["path"].toString().endsWith("&name=Pelar%20case"));
    // The part holds a ZIP archive.
    const QByteArray body = server.RequestBody(1);
    const int partStart = body.indexOf("\r\n\r\n");
    ASSERT_GT(partStart, 0);
    EXPECT_EQ(body.mid(partStart + 4, 4), QByteArray("PK\x03\x04", 4));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].contains(server.BaseUrl() + "/v/m-1")) << results[0].toStdString();
}

// The main window deleted while an upload runs: the uploader, one of the
// window's children, goes after the window's own members and takes the
// archive's folder with it.
TEST_F(ShellTest, MainWindowDeletedDuringAnUploadRemovesTheArchiveFolder) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    vorntest::TempDir temporary;
    const QString tempPath = QString::fromStdString(temporary.Path());
    CloudTempFolder tmpdir(tempPath);
    // A service that takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    {
        KDSSettings settings;
        KDSSettingsSetString(settings, "cloud/cloudURL", QString("http://127.0.0.1:%1").arg(silent.serverPort()));
    }
    std::vector<QString> typed = {"id3"};
    std::vector<QString> results;
    AnswerCloudDialogs(dialogs, &typed, &results);
    app.Invoke("slot_SendToCloud");
    ASSERT_NE(app.window->GetCloudUploader(), nullptr);
    EXPECT_EQ(CloudFolderEntries(tempPath).size(), 1);
    app.window.reset();
    EXPECT_TRUE(CloudFolderEntries(tempPath).isEmpty());
    EXPECT_TRUE(results.empty());
    dialogs.onExec = nullptr;
}

// ---------------------------------------------------------------------------
// The dock windows

namespace {

// Counts the view's repaint requests; the view gets an off-screen context
// of its own, without which it asks for none.
struct CountingDelegate : VTViewInvalidateDelegate {
    explicit CountingDelegate(VTView* view) : m_view(view), m_gl(32, 32) {
        m_view->SetRenderContext(&m_gl.Context());
        m_view->SetInvalidateDelegate(this);
    }
    ~CountingDelegate() override {
        m_view->SetInvalidateDelegate(nullptr);
        m_view->DetachRenderContext();
    }
    void Invalidate(bool) override { ++count; }
    int count = 0;
    VTView* m_view;
    vorntest::OffscreenGL m_gl;
};

QStringList Column(QTreeWidget* tree, int column) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) texts << (*it)->text(column);
    return texts;
}

}  // namespace

TEST_F(ShellTest, GroupsWindowListsShowsAndHighlightsGroups) {
    WindowApp app;
    KDSGroupsWindow* groups = app.window->GetGroupsWindow();
    QTreeWidget* tree = groups->GetTree();

    // Filled from the document's set infos after a load.
    ASSERT_TRUE(app.OpenSample());
    VTDatabaseMetaData* meta = KDSGetCurrentProject()->GetMetaData();
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(tree->topLevelItemCount(), meta->m_apSetInfo.GetNumItems());

    // IDs sort as numbers; names as text.
    const struct {
        int id;
        const char* name;
    } sets[] = {{1, "beta"}, {2, "Delta"}, {10, "alpha"}, {9, "gamma"}};
    meta->m_apSetInfo.SetSize(0);
    for (const auto& set : sets) {
        VTDataSetInfo* info = new VTDataSetInfo();
        info->m_iID = set.id;
        info->m_sName = set.name;
        meta->m_apSetInfo.Add(info);
    }
    groups->Refill();
    EXPECT_EQ(Column(tree, 0), QStringList({"1", "2", "9", "10"}));
    EXPECT_EQ(Column(tree, 1), QStringList({"beta", "Delta", "gamma", "alpha"}));
    tree->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(Column(tree, 1), QStringList({"Delta", "alpha", "beta", "gamma"}));
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->clear();
    KDSGroupsWindowTreeWidgetItem* items[4];
    for (int i = 0; i < 4; ++i) items[i] = new KDSGroupsWindowTreeWidgetItem(tree, sets[i].id, sets[i].name);

    // One selected group shows or hides that set; three change the three
    // sets in one go; the all and model buttons act on every set.
    VTFrameGenerator* generator = KDSGetCurrentFrameSet()->GetFrameGenerator();
    auto shown = [generator](int id) { return generator->GetVisibleSetIDList().Find(id) >= 0; };
    app.lines.messages.clear();
    items[2]->setSelected(true);
    groups->SlotShowSelected();
    EXPECT_TRUE(shown(10));
    groups->SlotHideSelected();
    EXPECT_FALSE(shown(10));
    items[0]->setSelected(true);
    items[3]->setSelected(true);
    groups->SlotShowSelected();
    EXPECT_TRUE(shown(1) && shown(9) && shown(10));
    groups->SlotHideSelected();
    EXPECT_FALSE(shown(1) || shown(9) || shown(10));
    groups->SlotShowAll();
    groups->SlotHideAll();
    groups->SlotShowModel();
    // Leaves out the timing lines of the regenerated display model.
    std::vector<std::string> said;
    for (const std::string& line : app.lines.messages)
        if (line.compare(0, 23, "Display model generated") != 0) said.push_back(line);
    EXPECT_EQ(said,
              std::vector<std::string>({"Set with ID 10 set visible.", "Set with ID 10 hidden.",
                                        "Sets were set visible.", "Sets were hidden.", "All sets set visible.",
                                        "All sets hidden.", "Showing the entire model."}));
    tree->clearSelection();
    app.lines.messages.clear();
    groups->SlotShowSelected();
    EXPECT_TRUE(app.lines.messages.empty());

    // Highlighting needs a frame set; with the box unchecked a selection
    // change clears it.
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    CountingDelegate redraws(app.view);
    items[1]->setSelected(true);
    ASSERT_EQ(frameSet->GetHighlightItems().GetNumItems(), 1);
    EXPECT_EQ(frameSet->GetHighlightItems()[0], 2);
    EXPECT_GE(redraws.count, 1);
    groups->GetHighlightCheckBox()->setChecked(false);
    items[0]->setSelected(true);
    EXPECT_EQ(frameSet->GetHighlightItems().GetNumItems(), 0);
}

TEST_F(ShellTest, NodeSetsWindowHighlightsTheSelectedSets) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSProject* project = KDSGetCurrentProject();
    KDSNodeSetList* sets = new KDSNodeSetList();
    sets->Append(5).name = "five";
    sets->Append(3).name = "three";
    sets->Append(12).name = "twelve";
    delete project->m_nodeSets;
    project->m_nodeSets = sets;
    KDSNodeSetsWindow* window = app.window->GetNodeSetsWindow();
    window->Refill();
    QTreeWidget* tree = window->GetTree();
    EXPECT_EQ(Column(tree, 0), QStringList({"3", "5", "12"}));
    EXPECT_EQ(Column(tree, 1), QStringList({"three", "five", "twelve"}));

    CountingDelegate redraws(app.view);
    // Tree order 3, 5, 12: positions in the list 1 and 2.
    tree->topLevelItem(0)->setSelected(true);
    tree->topLevelItem(2)->setSelected(true);
    EXPECT_EQ(sets->GetHighlightedSets(), std::vector<int>({1, 2}));
    const int afterSelection = redraws.count;
    EXPECT_GE(afterSelection, 1);
    // The same sets again: no redraw.
    window->HighlightSelectedSets();
    EXPECT_EQ(redraws.count, afterSelection);
    // A set without a record in the list is dropped.
    new KDSNodeSetsWindowTreeWidgetItem(tree, 99, "gone");
    tree->clearSelection();
    redraws.count = 0;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (tree->topLevelItem(i)->text(0) == "99") tree->topLevelItem(i)->setSelected(true);
    EXPECT_TRUE(sets->GetHighlightedSets().empty());
    // Clear Selection empties the highlighting.
    tree->topLevelItem(0)->setSelected(true);
    window->GetClearButton()->click();
    EXPECT_TRUE(sets->GetHighlightedSets().empty());

    // A model without node sets leaves the tree empty.
    delete project->m_nodeSets;
    project->m_nodeSets = nullptr;
    window->Refill();
    EXPECT_EQ(tree->topLevelItemCount(), 0);
}

TEST_F(ShellTest, PartsWindowShowsAndHidesParts) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSPartsWindow* parts = app.window->GetPartsWindow();
    QTreeWidget* tree = parts->GetTree();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_GT(frameSet->GetNumPartAttributes(), 0);
    // Filled after the load, one checked box per visible part.
    ASSERT_EQ(tree->topLevelItemCount(), frameSet->GetNumPartAttributes());
    KDSPartTreeWidgetItem* first = dynamic_cast<KDSPartTreeWidgetItem*>(tree->topLevelItem(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->checkState(0), Qt::Checked);

    // A click on the box asks for visible = unchecked: the part is hidden.
    VTFrameSetPartAttributes* record = nullptr;
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i)
        if (frameSet->GetPartAttributes(i)->GetPartID() == first->GetPartID()) record = frameSet->GetPartAttributes(i);
    ASSERT_NE(record, nullptr);
    first->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(record->GetVisible());
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    // The part shown elsewhere: the boxes follow.
    record->SetVisible(true);
    parts->SyncCheckStates();
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    // A refused change (a part the frame set no longer has) leaves the box
    // checked.
    KDSPartTreeWidgetItem* gone = new KDSPartTreeWidgetItem(tree, -12345, "gone");
    {
        QSignalBlocker blocker(tree);
        gone->setCheckState(0, Qt::Checked);
    }
    app.lines.errors.clear();
    gone->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(gone->checkState(0), Qt::Checked);
    EXPECT_EQ(app.lines.errors, std::vector<std::string>({"display showparts: There is no part with ID -12345."}));
    delete gone;
    // Activating (double click) toggles: a shown part is hidden, then shown.
    emit tree->itemActivated(first, 0);
    EXPECT_FALSE(record->GetVisible());
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    emit tree->itemActivated(first, 0);
    EXPECT_TRUE(record->GetVisible());
    EXPECT_EQ(first->checkState(0), Qt::Checked);

    // Show and Hide follow the selection and switch the selected parts.
    first->setSelected(true);
    tree->clearSelection();
    EXPECT_FALSE(parts->GetShowButton()->isEnabled());
    parts->SlotSelectAllParts();
    EXPECT_TRUE(parts->GetHideButton()->isEnabled());
    parts->GetHideButton()->click();
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i)
        EXPECT_FALSE(frameSet->GetPartAttributes(i)->GetVisible()) << i;
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
    parts->GetShowButton()->click();
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i)
        EXPECT_TRUE(frameSet->GetPartAttributes(i)->GetVisible()) << i;
    EXPECT_EQ(first->checkState(0), Qt::Checked);
    parts->GetHideButton()->click();
    // A frame set whose records are gone leaves the boxes as they are.
    frameSet->SetNumPartAttributes(0);
    parts->SyncCheckStates();
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
}

TEST_F(ShellTest, LogWindowScrollsToTheNewestLine) {
    AppHolder holder;
    KDSLogWindow log(nullptr);
    log.resize(200, 100);
    EXPECT_EQ(log.font().family(), "Courier");
    EXPECT_EQ(log.font().pointSize(), 8);
    EXPECT_TRUE(log.isReadOnly());
    EXPECT_EQ(log.lineWrapMode(), QTextEdit::NoWrap);
    for (int i = 0; i < 200; ++i) log.AppendMessage(VTStringFormat("line %d", i));
    log.verticalScrollBar()->setValue(0);
    log.AppendWarning("the newest line");
    EXPECT_GT(log.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(log.viewport()->rect().intersects(log.cursorRect()));
    EXPECT_TRUE(log.textCursor().atEnd());
    EXPECT_NE(log.toHtml().indexOf("#800080"), -1);
}

// ---------------------------------------------------------------------------
// The about box

TEST_F(ShellTest, AboutBoxNamesTheRelease) {
    AppHolder holder;
    KDSAboutBox box(nullptr);
    EXPECT_EQ(box.windowTitle(), "About Pelar GUI");
    EXPECT_EQ(box.findChild<QLabel*>("m_pAppName")->text(), "Pelar Graphical User Interface");
    EXPECT_EQ(box.findChild<QLabel*>("m_pRelease")->text(), "Release 8-9, 2019");
    EXPECT_EQ(box.findChild<QLabel*>("m_pGUIVersion")->text(), "GUI version 3.1.8 (64 bit version)");
    EXPECT_EQ(box.findChild<QLabel*>("TextLabel1")->text(),
              "Graphics powered by Rizarid's DArire 3D Visualization API");
    EXPECT_FALSE(box.findChild<QLabel*>("m_pRizaridLogo")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(box.findChild<QPushButton*>("m_pOKButton")->isDefault());
    EXPECT_FALSE(box.findChild<QPushButton*>("m_pBtnDetails")->isDefault());
    EXPECT_EQ(box.size(), QSize(357, 230));

    // Details: the details dialog with the same line as its main-software row.
    QString heading, text, report;
    QObject* parent = nullptr;
    dialogs.onExec = [&](QDialog* dialog) {
        KDSSystemDetailsDialog* details = qobject_cast<KDSSystemDetailsDialog*>(dialog);
        if (details) {
            heading = details->m_pMainSoftwareVersionLabel->text();
            text = details->m_pMainSoftwareVersionText->text();
            report = details->GetReportText();
            parent = details->parent();
        }
        return 0;
    };
    box.findChild<QPushButton*>("m_pBtnDetails")->click();
    dialogs.onExec = nullptr;
    EXPECT_EQ(heading, "Pelar Vorn:");
    EXPECT_EQ(text, "GUI version 3.1.8 (64 bit version)");
    EXPECT_TRUE(report.contains("\nPelar Vorn: GUI version 3.1.8 (64 bit version)\n")) << report.toStdString();
    EXPECT_EQ(parent, &box);

    // OK closes the box.
    box.show();
    box.findChild<QPushButton*>("m_pOKButton")->click();
    EXPECT_FALSE(box.isVisible());
}

TEST_F(ShellTest, MainWindowViewAndWindowSlots) {
    WindowApp app;
    KDSMainWindow& window = *app.window;
    ASSERT_TRUE(app.OpenSample());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();

    // Deleting the measurements empties the list.
    frameSet->GetMeasurements()->Add(KDSMeasurement(0, 1));
    window.slot_DeleteAllDistanceMeasurements_R();
    EXPECT_TRUE(app.Action("Delete All Distance Measurements")->isEnabled());
    app.Invoke("slot_DeleteAllDistanceMeasurements");
    EXPECT_EQ(frameSet->GetMeasurements()->GetCount(), 0);
    window.slot_DeleteAllDistanceMeasurements_R();
    EXPECT_FALSE(app.Action("Delete All Distance Measurements")->isEnabled());

    // The rotation point: to the centre of the model, shown as checked.
    VTBoundingBox box;
    ASSERT_TRUE(app.view->GetBoundingBox(&box, true, true, false));
    app.view->GetNavigationHandler()->SetRotationPoint(VTVector(1e6f, 1e6f, 1e6f), -1);
    app.Invoke("SlotAutoRotationPoint");
    const VTVector centre = box.GetCenter();
    const VTVector point = app.view->GetNavigationHandler()->GetRotationPoint();
    EXPECT_NEAR(point.x, centre.x, 1e-4);
    EXPECT_NEAR(point.y, centre.y, 1e-4);
    EXPECT_NEAR(point.z, centre.z, 1e-4);
    app.Invoke("SlotShowRotationPoint", true);
    EXPECT_TRUE(app.view->GetSettings()->GetShowRotationPoint());
    app.Invoke("slot_DisplayNavCube", false);
    EXPECT_FALSE(app.view->GetNavigationCube()->IsEnabled());
    window.slot_DisplayNavCube_R();
    EXPECT_FALSE(app.Action("Show &Navigation Cube")->isChecked());
    app.Invoke("slot_DisplayNavCube", true);
    window.slot_DisplayNavCube_R();
    EXPECT_TRUE(app.Action("Show &Navigation Cube")->isChecked());

    // The command window's dock: shown and raised, then hidden.
    QDockWidget* command = window.findChild<QDockWidget*>("dockCommandWindow");
    ASSERT_NE(command, nullptr);
    window.show();
    command->hide();
    app.Invoke("SlotCommandWindow");
    EXPECT_TRUE(command->isVisible());
    window.SlotRefreshCommandWindow();
    EXPECT_TRUE(app.Action("&Command Window")->isChecked());
    app.Invoke("SlotCommandWindow");
    EXPECT_FALSE(command->isVisible());
    window.SlotRefreshCommandWindow();
    EXPECT_FALSE(app.Action("&Command Window")->isChecked());
    // The info window's dock is shown.
    QDockWidget* info = window.findChild<QDockWidget*>("dockVerificationInfoWindow");
    app.Invoke("SlotShowInfoDialog");
    EXPECT_TRUE(info->isVisible());
    window.hide();
}

TEST_F(ShellTest, MainWindowTextEditorScriptsAndUtilities) {
    WindowApp app;
    KDSMainWindow& window = *app.window;
    vorntest::TempDir folder;
    const std::string text = folder.File("notes.txt");
    vorntest::WriteFile(text, "some text\n");

    // A new page; an opened file; a cancelled choice opens nothing.
    app.Invoke("SlotNewTextFile");
    ASSERT_NE(window.GetTextEditorWindow(), nullptr);
    EXPECT_TRUE(window.GetTextEditorWindow()->isVisible());
    EXPECT_EQ(window.GetTextEditorWindow()->GetEditorManager()->count(), 1);
    dialogs.fileAnswers = {QString::fromStdString(text)};
    VTString chosen;
    EXPECT_TRUE(window.OpenTextFile(&chosen, nullptr));
    EXPECT_EQ(std::string(chosen.GetStr()), text);
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Open Text File");
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "All Files (*.*);;FEM Files (*.fem);;Text Files (*.txt)");
    EXPECT_EQ(window.GetTextEditorWindow()->GetEditorManager()->GetTitles().last().toStdString(), text);
    EXPECT_FALSE(window.OpenTextFile(&chosen, nullptr));
    EXPECT_FALSE(window.OpenInTextEditor("/no/such/file.txt"));
    EXPECT_EQ(window.GetTextEditorWindow()->GetEditorManager()->count(), 2);

    // A script runs once through the command handler.
    const std::string script = folder.File("run.pff");
    vorntest::WriteFile(script, "");
    dialogs.fileAnswers = {QString::fromStdString(script)};
    app.Invoke("SlotRunCommandFile");
    EXPECT_EQ(dialogs.fileDialogs.back().caption, "Run Pelar Script File");
    EXPECT_EQ(dialogs.fileDialogs.back().filter, "Pelar Script Files (*.pff)");
    EXPECT_TRUE(app.lines.errors.empty()) << app.lines.errors.front();
    dialogs.fileAnswers = {QString::fromStdString(folder.File("gone.pff"))};
    app.Invoke("SlotRunCommandFile");
    ASSERT_FALSE(app.lines.errors.empty());
    EXPECT_NE(app.lines.errors.back().find("Could not find file"), std::string::npos) << app.lines.errors.back();

    // The analysis controls: one window per program, kept.
    app.Invoke("SlotAnalysisControlPelar");
    app.Invoke("SlotAnalysisControlGorim");
    app.Invoke("SlotAnalysisControlTessmar");
    ASSERT_TRUE(window.GetPelarAnalysisControl() && window.GetGorimAnalysisControl() &&
                window.GetTessmarAnalysisControl());
    EXPECT_EQ(window.GetPelarAnalysisControl()->GetAnalysisProgram(), 1);
    EXPECT_EQ(window.GetGorimAnalysisControl()->GetAnalysisProgram(), 3);
    EXPECT_EQ(window.GetTessmarAnalysisControl()->GetAnalysisProgram(), 2);
    KDSAnalysisControl* pelar = window.GetPelarAnalysisControl();
    window.ShowPelarAnalysisControl();
    EXPECT_EQ(window.GetPelarAnalysisControl(), pelar);
    window.close();
}

TEST_F(ShellTest, MainWindowEditorTakesPicksAndVisibleElements) {
    WindowApp app(true);
    KDSMainWindow& window = *app.window;
    ASSERT_TRUE(app.OpenSample());
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // No editor window: nothing takes the IDs.
    EXPECT_EQ(KDSGUIServices::GetActiveEditor(app.Services()), nullptr);
    VTIntArray visible;
    ASSERT_TRUE(KDSGUIServices::GetVisibleElements(app.Services(), visible));
    ASSERT_GT(visible.GetNumItems(), 0);
    KDSGUIServices::AddElementIdsToEditors(app.Services(), visible);

    app.Invoke("SlotNewTextFile");
    KDSTextEditor* editor = KDSGUIServices::GetActiveEditor(app.Services());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor, window.GetTextEditorWindow()->GetCurrentEditor());
    editor->SetText("SUPPORT\nELSET all\n");

    // A Ctrl pick on the model: the picked node goes to the cursor line's
    // command, which takes nodes.
    VTBoundingBox box;
    ASSERT_TRUE(app.view->GetBoundingBox(&box, true, false, false));
    const VTVector centre = box.GetCenter();
    VTPickRay ray;
    ray.origin.Set(centre.x, centre.y, box.max.z + 10.0f);
    ray.direction.Set(0.0f, 0.0f, -1.0f);
    ASSERT_TRUE(frameSet->PickMasterElement(ray, 0));
    const int node = frameSet->GetMasterNodeId();
    ASSERT_GT(node, 0);
    editor->SetCursor(0, 7);
    KDSGUIServices::NotifyPick(app.Services());
    const std::string field = std::to_string(node);
    EXPECT_EQ(std::string(editor->GetLineText(0).GetStr()),
              "SUPPORT" + std::string(20 - 7 - field.size(), ' ') + field + " ");
    // On a line that takes elements the picked element goes there.
    editor->SetCursor(1, 3);
    KDSGUIServices::NotifyPick(app.Services());
    const std::string element = std::to_string(frameSet->GetMasterElementId());
    EXPECT_EQ(std::string(editor->GetLineText(1).GetStr()),
              "ELSET all" + std::string(20 - 9 - element.size(), ' ') + element + " ");
    // Without a pick nothing is added.
    frameSet->ClearPickedMasterElement();
    KDSGUIServices::NotifyPick(app.Services());
    EXPECT_EQ(std::string(editor->GetLineText(1).GetStr()),
              "ELSET all" + std::string(20 - 9 - element.size(), ' ') + element + " ");

    // The visible elements go to the line that takes elements only.
    editor->SetText("SUPPORT\nELSET all\n");
    editor->SetCursor(0, 0);
    EXPECT_FALSE(editor->CanAcceptIds(visible.GetNumItems()));
    KDSGUIServices::AddElementIdsToEditors(app.Services(), visible);
    EXPECT_STREQ(editor->GetLineText(0).GetStr(), "SUPPORT");
    editor->SetCursor(1, 0);
    EXPECT_TRUE(editor->CanAcceptIds(visible.GetNumItems()));
    KDSGUIServices::AddElementIdsToEditors(app.Services(), visible);
    VTString listed;
    for (int i = 1; i < editor->GetNumLines(); ++i) listed += editor->GetLineText(i);
    listed.GetFirstWord();
    listed.GetNextWord();
    std::vector<int> ids;
    for (VTString word = listed.GetNextWord(); !word.IsEmpty(); word = listed.GetNextWord()) ids.push_back(word.ToInt(-1));
    ASSERT_EQ(static_cast<int>(ids.size()), visible.GetNumItems());
    for (int i = 0; i < visible.GetNumItems(); ++i) EXPECT_EQ(ids[static_cast<size_t>(i)], visible[i]);
}

TEST_F(ShellTest, PartsWindowSelectingAllAndClearingLeavesTheParts) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    KDSPartsWindow* parts = app.window->GetPartsWindow();
    QTreeWidget* tree = parts->GetTree();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    ASSERT_EQ(tree->topLevelItemCount(), frameSet->GetNumPartAttributes());
    // One part hidden first, so that both states are seen.
    KDSPartTreeWidgetItem* first = dynamic_cast<KDSPartTreeWidgetItem*>(tree->topLevelItem(0));
    ASSERT_NE(first, nullptr);
    first->setCheckState(0, Qt::Unchecked);
    std::vector<bool> visible;
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) visible.push_back(frameSet->GetPartAttributes(i)->GetVisible());
    ASSERT_NE(std::count(visible.begin(), visible.end(), false), 0);
    QPushButton* selectAll = nullptr;
    QPushButton* clear = nullptr;
    for (QPushButton* button : parts->findChildren<QPushButton*>()) {
        if (button->text() == "Se&lect All") selectAll = button;
        if (button->text() == "&Clear Selection") clear = button;
    }
    ASSERT_NE(selectAll, nullptr);
    ASSERT_NE(clear, nullptr);
    app.lines.messages.clear();
    selectAll->click();
    EXPECT_EQ(tree->selectedItems().size(), tree->topLevelItemCount());
    clear->click();
    EXPECT_TRUE(tree->selectedItems().isEmpty());
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i)
        EXPECT_EQ(frameSet->GetPartAttributes(i)->GetVisible(), visible[i]) << i;
    EXPECT_TRUE(app.lines.messages.empty());
    EXPECT_EQ(first->checkState(0), Qt::Unchecked);
}

// The number and boundary-condition entries show the frame set's flags,
// whoever set them; without boundary conditions their entry is disabled.
TEST_F(ShellTest, MainWindowDisplayFlagEntriesFollowTheFrameSet) {
    WindowApp app;
    ASSERT_TRUE(app.OpenSample());
    QAction* nodes = app.Action("&Node Numbers");
    QAction* elements = app.Action("&Element Numbers");
    QAction* conditions = app.Action("&Boundary Conditions");
    ASSERT_TRUE(nodes && elements && conditions);
    // As the Verify menu does when it shows.
    auto refresh = [&app] {
        for (const char* slot : {"slot_ShowNodeNum_R", "slot_ShowElementNum_R", "slot_ShowBoundaryConditions_R"})
            app.Invoke(slot);
    };
    const struct {
        const char* command;
        bool nodes, elements, conditions;
    } steps[] = {
        {"display nodenumbers on", true, false, false},
        {"display elementnumbers on", true, true, false},
        {"display boundaryconditions on", true, true, true},
        {"display nodenumbers off", false, true, true},
        {"display elementnumbers off", false, false, true},
        {"display boundaryconditions off", false, false, false},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(app.Handler()->ExecuteCommand(s.command), 256) << s.command;
        refresh();
        EXPECT_EQ(nodes->isChecked(), s.nodes) << s.command;
        EXPECT_EQ(elements->isChecked(), s.elements) << s.command;
        EXPECT_EQ(conditions->isChecked(), s.conditions) << s.command;
        EXPECT_TRUE(nodes->isEnabled() && elements->isEnabled() && conditions->isEnabled()) << s.command;
    }

    // A model without boundary conditions.
    const std::string path = app.dir.File("no-conditions-source.raf");
    vorntest::WriteFile(path,
                        "VORNSTD 1\nNODES 2\n1 0 0 0 0\n2 1 0 0 0\nELEMENTS 1\n10 BEAM 2 1 2 1\n"
                        "PARTS 1\n1 0 200 200 200 1 1 Beam\nPOLYGONS 1\n1 10 1 2\nEND\n");
    ASSERT_TRUE(app.OpenCopy(path, "no-conditions.raf"));
    refresh();
    EXPECT_FALSE(conditions->isEnabled());
    EXPECT_TRUE(nodes->isEnabled());
}
