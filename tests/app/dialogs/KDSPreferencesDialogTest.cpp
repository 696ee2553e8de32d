// "Preferences": what it shows on an empty settings store, what OK stores
// and applies, and that Cancel stores nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <functional>
#include <string>
#include <vector>

#include "KDSApplication.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSNewFileSettings.h"
#include "KDSPlotManager.h"
#include "KDSPreferencesDialog.h"
#include "KDSSettings.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace preferencesdialogtest {

// Looks a widget up by object name. findChild returns null when no child has that name, and the
// callers use the pointer without a check, so each name here must match the dialog's object names
// exactly.
template <class T>
T* PrefChild(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(QString::fromLatin1(name));
}

// Opens the Preferences dialog through the main window's slot and hands the live dialog to a test
// lambda while the fake dialog service is executing it.
struct PreferencesApp : WindowApp {
    // Runs "Preferen&ces..." with the steps done while it is open; the
    // dialog's result.
    int Run(shelltest::FakeDialogService& dialogs, const std::function<void(QDialog*)>& steps) {
        // Stays -1 if the fake service never executes a dialog during the slot.
        int result = -1;
        // Stands in for the modal loop. The steps run synchronously, then dialog->result() holds
        // whatever their accept, reject or button click set, and that value goes back to the slot
        // as the user's answer.
        dialogs.onExec = [&](QDialog* dialog) {
            steps(dialog);
            result = dialog->result();
            return result;
        };
        // Cleared first so that checks made after Run see only the lines this opening produced.
        lines.messages.clear();
        Invoke("SlotPreferencesDialog");
        // The lambda captures steps and result by reference and both go out of scope on return, so
        // later dialogs must not reach it.
        dialogs.onExec = nullptr;
        return result;
    }
    // Clicks the OK button instead of calling accept(), so whatever the dialog connects to that
    // button runs, as a user click would.
    static void Ok(QDialog* dialog) { PrefChild<QPushButton>(dialog, "m_pBtnOK")->click(); }
};

QString StoredString(const char* key) {
    KDSSettings settings;
    return KDSSettingsGetString(settings, key, QStringLiteral("<none>"));
}

}  // namespace preferencesdialogtest

using preferencesdialogtest::PrefChild;
using preferencesdialogtest::PreferencesApp;
using preferencesdialogtest::StoredString;

TEST_F(ShellTest, PreferencesDialogOnAnEmptySettingsStore) {
    PreferencesApp app;
    app.Run(dialogs, [](QDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Preferences");
        EXPECT_EQ(PrefChild<QTabWidget>(dialog, "m_pTabWidget")->currentIndex(), 0);
        EXPECT_TRUE(PrefChild<QCheckBox>(dialog, "m_pCheckUseStartFolder")->isChecked());
        EXPECT_TRUE(PrefChild<QRadioButton>(dialog, "m_pRadioUseLastFolder")->isChecked());
        EXPECT_TRUE(PrefChild<QLineEdit>(dialog, "m_pEditStartFolder")->text().isEmpty());
        EXPECT_FALSE(PrefChild<QLineEdit>(dialog, "m_pEditStartFolder")->isEnabled());
        EXPECT_FALSE(PrefChild<QPushButton>(dialog, "m_pBtnBrowse")->isEnabled());
        EXPECT_EQ(KDSGetColorButtonColor(PrefChild<QPushButton>(dialog, "m_pBtnBackgroundColor")), QColor(255, 255, 255));
        EXPECT_EQ(KDSGetColorButtonColor(PrefChild<QPushButton>(dialog, "m_pBtnMeshColor")), QColor(0, 0, 0));
        EXPECT_EQ(PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultWidth")->text(), "400");
        EXPECT_EQ(PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultHeight")->text(), "300");
        EXPECT_FALSE(PrefChild<QCheckBox>(dialog, "m_pCheckEnableKeepSettings")->isChecked());
        EXPECT_FALSE(PrefChild<QGroupBox>(dialog, "m_pKeepSettingsGroupBox")->isEnabled());
        for (const char* flag : {"m_pCheckScalar", "m_pCheckFringeRange", "m_pCheckStep", "m_pCheckViewPoint"})
            EXPECT_TRUE(PrefChild<QCheckBox>(dialog, flag)->isChecked()) << flag;
        // Rejecting ends the fake exec, so the check below sees the dialog's class name recorded
        // exactly once and nothing stored.
        dialog->reject();
    });
    EXPECT_EQ(dialogs.execedDialogs, std::vector<QString>{"KDSPreferencesDialog"});
}

TEST_F(ShellTest, PreferencesDialogOkStoresAndAppliesEverything) {
    PreferencesApp app;
    vorntest::TempDir folder;
    // A real, existing folder to serve as the folder dialog's answer.
    const QString chosen = QString::fromStdString(folder.Path());

    // A specific folder, chosen through the folder dialog, then emptied:
    // an empty start folder is stored.
    dialogs.fileAnswers = {chosen};
    // The steps switch to a specific folder, which enables Browse. Browse consumes the queued
    // answer and shows it with native separators. The edit is then cleared, so OK stores an empty
    // start folder rather than the chosen one.
    EXPECT_EQ(app.Run(dialogs,
                      [&](QDialog* dialog) {
                          PrefChild<QRadioButton>(dialog, "m_pRadioStartInSpecificFolder")->setChecked(true);
                          EXPECT_TRUE(PrefChild<QPushButton>(dialog, "m_pBtnBrowse")->isEnabled());
                          PrefChild<QPushButton>(dialog, "m_pBtnBrowse")->click();
                          EXPECT_EQ(PrefChild<QLineEdit>(dialog, "m_pEditStartFolder")->text(),
                                    QDir::toNativeSeparators(chosen));
                          PrefChild<QLineEdit>(dialog, "m_pEditStartFolder")->clear();
                          PreferencesApp::Ok(dialog);
                      }),
              QDialog::Accepted);
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    // The edit was still empty when Browse was clicked, and the folder dialog started at the
    // process's current directory.
    EXPECT_EQ(dialogs.fileDialogs[0].folder, QDir::currentPath());
    EXPECT_EQ(StoredString("preferences/startupFolder"), "");
    {
        KDSSettings settings;
        // Each default is the opposite of the expected value, so these checks fail if OK did not
        // write the key.
        EXPECT_FALSE(KDSSettingsGetBool(settings, "preferences/rememberLastWorkingFolder", true));
        EXPECT_TRUE(KDSSettingsGetBool(settings, "preferences/setWorkingFolderOnStartup", false));
    }
    // Unchanged colours are still applied and reported.
    EXPECT_EQ(app.lines.messages, (std::vector<std::string>{"Background color set to (255 255 255).",
                                                            "Mesh color set to (0 0 0)."}));

    // The next opening shows the specific folder; remembering stores the
    // present folder at once.
    app.Run(dialogs, [](QDialog* dialog) {
        // The radio state comes from what the previous OK stored.
        EXPECT_TRUE(PrefChild<QRadioButton>(dialog, "m_pRadioStartInSpecificFolder")->isChecked());
        PrefChild<QRadioButton>(dialog, "m_pRadioUseLastFolder")->setChecked(true);
        PreferencesApp::Ok(dialog);
    });
    // Choosing the last folder and pressing OK stores the present directory at once, in native
    // separators.
    EXPECT_EQ(StoredString("preferences/startupFolder"), QDir::toNativeSeparators(QDir::currentPath()));

    // Unchecking the scalar result disables the fringe range but keeps its
    // check, and OK stores it as shown; the colours chosen are stored.
    dialogs.colorAnswers = {QColor(10, 20, 30), QColor()};
    // The first colour answer serves the background button. The invalid QColor() serves the mesh
    // button and acts as a cancelled colour dialog.
    app.Run(dialogs, [](QDialog* dialog) {
        PrefChild<QCheckBox>(dialog, "m_pCheckEnableKeepSettings")->setChecked(true);
        EXPECT_TRUE(PrefChild<QGroupBox>(dialog, "m_pKeepSettingsGroupBox")->isEnabled());
        PrefChild<QCheckBox>(dialog, "m_pCheckScalar")->setChecked(false);
        EXPECT_FALSE(PrefChild<QCheckBox>(dialog, "m_pCheckFringeRange")->isEnabled());
        EXPECT_TRUE(PrefChild<QCheckBox>(dialog, "m_pCheckFringeRange")->isChecked());
        PrefChild<QCheckBox>(dialog, "m_pCheckStep")->setChecked(false);
        PrefChild<QPushButton>(dialog, "m_pBtnBackgroundColor")->click();
        PrefChild<QPushButton>(dialog, "m_pBtnMeshColor")->click();  // cancelled: stays black
        EXPECT_EQ(KDSGetColorButtonColor(PrefChild<QPushButton>(dialog, "m_pBtnBackgroundColor")), QColor(10, 20, 30));
        PreferencesApp::Ok(dialog);
    });
    // Each colour dialog opened with its button's current colour, white and then black.
    ASSERT_EQ(dialogs.colorDialogs.size(), 2u);
    EXPECT_EQ(dialogs.colorDialogs[0].first, QColor(255, 255, 255));
    EXPECT_EQ(dialogs.colorDialogs[1].first, QColor(0, 0, 0));
    KDSNewFileSettings* keep = app.holder.App().GetNewFileSettings();
    EXPECT_TRUE(keep->IsEnabled());
    // The flags come in the order the four boxes are checked in the first test. Scalar is off,
    // fringe range stays on although disabled, step is off and view point keeps its default,
    // giving false, true, false, true.
    bool flags[4];
    keep->GetKeepFlags(flags);
    EXPECT_EQ(std::vector<bool>(flags, flags + 4), (std::vector<bool>{false, true, false, true}));
    {
        KDSSettings settings;
        // The default is used only if the key is absent.
        const VTColorUbyte background = KDSSettingsGetColor(settings, "preferences/backgroundClr", VTColorUbyte());
        EXPECT_EQ(std::vector<int>({background.red, background.green, background.blue}),
                  std::vector<int>({10, 20, 30}));
    }
    EXPECT_EQ(app.lines.messages, (std::vector<std::string>{"Background color set to (10 20 30).",
                                                            "Mesh color set to (0 0 0)."}));

    // The plot size changes only with both sides above 0.
    KDSPlotManager& plots = app.window->GetPlotManager();
    // Width and height pairs with the expected default plot size afterwards. The three refused
    // pairs come first, so the size stays 400 x 300 until the last pair sets 800 x 600.
    const struct {
        const char* width;
        const char* height;
        QSize expected;
    } sizes[] = {
        {"800", "0", QSize(400, 300)},
        {"800", "abc", QSize(400, 300)},
        {"-5", "600", QSize(400, 300)},
        {"800", "600", QSize(800, 600)},
    };
    for (const auto& s : sizes) {
        app.Run(dialogs, [&](QDialog* dialog) {
            PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultWidth")->setText(s.width);
            PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultHeight")->setText(s.height);
            PreferencesApp::Ok(dialog);
        });
        // The streamed pair names the failing case.
        EXPECT_EQ(plots.GetDefaultFloatingPlotSize(), s.expected) << s.width << " x " << s.height;
    }
    // The accepted size is what the next opening shows.
    app.Run(dialogs, [](QDialog* dialog) {
        EXPECT_EQ(PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultWidth")->text(), "800");
        EXPECT_EQ(PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultHeight")->text(), "600");
        dialog->reject();
    });
}

TEST_F(ShellTest, PreferencesDialogCancelStoresNothing) {
    PreferencesApp app;
    { KDSSettings settings; }
    const std::string before = SettingsFileText();
    // One answer, used by the single background colour click.
    dialogs.colorAnswers = {QColor(1, 2, 3)};
    EXPECT_EQ(app.Run(dialogs,
                      [](QDialog* dialog) {
                          PrefChild<QCheckBox>(dialog, "m_pCheckUseStartFolder")->setChecked(false);
                          // Unchecking the start-folder box disables the whole folder group.
                          EXPECT_FALSE(PrefChild<QGroupBox>(dialog, "m_pStartFolderGroupBox")->isEnabled());
                          PrefChild<QCheckBox>(dialog, "m_pCheckEnableKeepSettings")->setChecked(true);
                          PrefChild<QPushButton>(dialog, "m_pBtnBackgroundColor")->click();
                          PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultWidth")->setText("900");
                          PrefChild<QLineEdit>(dialog, "m_pEditPlotDefaultHeight")->setText("700");
                          // The Cancel button is clicked, not reject() called, so the dialog's own
                          // cancel path runs.
                          PrefChild<QPushButton>(dialog, "m_pBtnCancel")->click();
                      }),
              QDialog::Rejected);
    // The settings file, the keep settings, the plot size and the message lines are all unchanged.
    EXPECT_EQ(SettingsFileText(), before);
    EXPECT_FALSE(app.holder.App().GetNewFileSettings()->IsEnabled());
    EXPECT_EQ(app.window->GetPlotManager().GetDefaultFloatingPlotSize(), QSize(400, 300));
    EXPECT_TRUE(app.lines.messages.empty());
}
