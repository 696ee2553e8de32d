// Every dialog of the program opens at a size that shows its texts whole:
// no label, button, check box, combo box, spin box or line edit whose text is
// wider than the widget, no group box narrower than its title and no tab bar
// that needs scroll buttons. A number field shows the widest number the
// dialogs write ("%g"), a text editor shows a page of lines, and a label's
// mnemonic has a buddy (without one the label shows its ampersand). Each dialog is opened the way the program opens
// it (the menu slot, with a document open), and its first picture is
// measured.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopWidget>
#include <QGroupBox>
#include <QLabel>
#include <QDoubleValidator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "KDSAboutBox.h"
#include "KDSAnalysisControl.h"
#include "KDSCloudUploader.h"
#include "KDSHistoryPlot.h"
#include "KDSMainWindow.h"
#include "KDSPlotSettingsDialog.h"
#include "KDSSizeDialog.h"
#include "KDSSystemDetailsDialog.h"
#include "KDSTextEditFindDialog.h"
#include "KDSUtilityRunDialog.h"
#include "ChildChecks.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace dialoglayouttest {

// The text a widget shows for a text with mnemonics ("&Apply" shows "Apply").
QString Shown(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

std::string Describe(const QWidget* widget, const QString& text, int need, int have) {
    return (QLatin1String(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName() +
            QStringLiteral(" \"") + text + QStringLiteral("\" needs ") + QString::number(need) +
            QStringLiteral(" pixels, has ") + QString::number(have))
        .toStdString();
}

// The widest number "%g" writes, and the lines a text editor shows at least.
const char* const kWidestNumber = "-1.23457e+100";
const int kEditorLines = 10;

// What a widget of the dialog shows cut; empty when it shows it whole.
std::string Clipped(QWidget* widget) {
    const QFontMetrics metrics = widget->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text().isEmpty()) return {};
        if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text()) &&
            Shown(label->text()) != label->text() && !label->buddy())
            return label->objectName().toStdString() + " \"" + label->text().toStdString() +
                   "\" shows its ampersand: the mnemonic has no buddy";
        if (label->wordWrap()) return {};
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setHtml(label->text());
            const int need = static_cast<int>(document.idealWidth()) - 2 * static_cast<int>(document.documentMargin());
            return need > label->contentsRect().width()
                       ? Describe(label, label->text(), need, label->contentsRect().width())
                       : std::string();
        }
        const int need = metrics.horizontalAdvance(Shown(label->text()));
        return need > label->contentsRect().width() ? Describe(label, label->text(), need, label->contentsRect().width())
                                                    : std::string();
    }
    if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
        auto* button = static_cast<QAbstractButton*>(widget);
        const int need = button->sizeHint().width();
        return !button->text().isEmpty() && need > button->width()
                   ? Describe(button, button->text(), need, button->width())
                   : std::string();
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (button->text().isEmpty()) return {};
        // The text and the icon within the bevel's contents.
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const int have =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        const int need = metrics.size(Qt::TextShowMnemonic, button->text()).width() + icon;
        return need > have ? Describe(button, button->text(), need, have) : std::string();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable() || combo->currentText().isEmpty()) return {};
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, combo);
        const int need = metrics.horizontalAdvance(combo->currentText());
        return need > field.width() ? Describe(combo, combo->currentText(), need, field.width()) : std::string();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The frame and the edit's own margin of 2 pixels on either side.
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        const QMargins margins = edit->textMargins();
        const int have = edit->width() - 2 * frame - 4 - margins.left() - margins.right();
        // A field for decimal numbers holds any of them, whatever it holds now.
        if (qobject_cast<const QDoubleValidator*>(edit->validator())) {
            const int widest = metrics.horizontalAdvance(QLatin1String(kWidestNumber));
            if (widest > have) return Describe(edit, QLatin1String(kWidestNumber), widest, have);
        }
        if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal) return {};
        const int need = metrics.horizontalAdvance(edit->text());
        // A spin box's edit is its child: the box names it.
        QWidget* owner = qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) ? edit->parentWidget() : edit;
        return need > have ? Describe(owner, edit->text(), need, have) : std::string();
    }
    if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        const int need = box->minimumSizeHint().width();
        return !box->title().isEmpty() && need > box->width() ? Describe(box, box->title(), need, box->width())
                                                               : std::string();
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
        if (text->isReadOnly()) return {};
        // A window that already takes the screen's height has no more to give.
        if (text->window()->height() >= QApplication::desktop()->availableGeometry(text).height() * 9 / 10) return {};
        const int line = text->fontMetrics().lineSpacing();
        const int have = text->viewport()->height();
        return have < kEditorLines * line
                   ? Describe(text, QString::number(kEditorLines) + QStringLiteral(" lines"), kEditorLines * line, have)
                   : std::string();
    }
    if (auto* bar = qobject_cast<QTabBar*>(widget)) {
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            if (arrow->isVisible()) return Describe(bar, QStringLiteral("scroll buttons"), bar->sizeHint().width(), bar->width());
        return {};
    }
    return {};
}

// Every cut text of the dialog's visible widgets.
std::vector<std::string> ClippedTexts(QWidget* dialog) {
    std::vector<std::string> found;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != dialog) continue;
        const std::string clipped = Clipped(widget);
        if (!clipped.empty()) found.push_back(clipped);
    }
    return found;
}

// Shows the dialog (a modal one is only handed to the dialog service) and
// waits until it is laid out as on the screen: its window exposed and its
// size settled. A dialog may resize itself on showing, and on X the server
// answers that request when it gets to it, which on a busy machine can be
// after any number of event passes: each round asks the window system to
// answer every request made so far (a round trip on X) and takes the events
// in, until a round finds the window exposed and the size that of the round
// before. An empty text when settled, else what was missing.
std::string Settle(QWidget* dialog) {
    dialog->show();
    QElapsedTimer clock;
    clock.start();
    QSize before(-1, -1);
    while (clock.elapsed() < 30000) {
        QGuiApplication::sync();
        QApplication::processEvents();
        const QWindow* window = dialog->windowHandle();
        const bool exposed = window && window->isExposed();
        if (exposed && dialog->size() == before) return std::string();
        before = exposed ? dialog->size() : QSize(-1, -1);
        // Between rounds events are taken in for a few milliseconds, rather
        // than spinning.
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return "the dialog \"" + dialog->windowTitle().toStdString() + "\" did not settle within 30 s";
}

// The texts shown clipped once the dialog settled, or why it did not.
std::vector<std::string> SettledTexts(QWidget* dialog) {
    const std::string unsettled = Settle(dialog);
    if (!unsettled.empty()) return {unsettled};
    return ClippedTexts(dialog);
}

struct LayoutApp : WindowApp {
    LayoutApp() { EXPECT_TRUE(OpenSample()); }

    // The dialog that the slot shows: the modal one it runs, else the
    // newest visible top-level dialog.
    std::vector<std::string> OpenedBy(const char* slot, shelltest::FakeDialogService& dialogs,
                                      const std::function<void(QWidget*)>& prepare, QString* title) {
        std::vector<std::string> found;
        bool ran = false;
        dialogs.onExec = [&](QDialog* dialog) {
            ran = true;
            std::string unsettled = Settle(dialog);
            if (prepare && unsettled.empty()) {
                prepare(dialog);
                unsettled = Settle(dialog);
            }
            *title = dialog->windowTitle();
            found = unsettled.empty() ? ClippedTexts(dialog) : std::vector<std::string>{unsettled};
            dialog->hide();
            return 0;
        };
        const QWidgetList before = QApplication::topLevelWidgets();
        QWidgetList shownBefore;
        for (QWidget* widget : before)
            if (widget->isVisible()) shownBefore.append(widget);
        Invoke(slot);
        dialogs.onExec = nullptr;
        if (ran) return found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() || shownBefore.contains(widget) || widget == window.get()) continue;
            std::string unsettled = Settle(widget);
            if (prepare && unsettled.empty()) {
                prepare(widget);
                unsettled = Settle(widget);
            }
            *title = widget->windowTitle();
            found = unsettled.empty() ? ClippedTexts(widget) : std::vector<std::string>{unsettled};
            widget->hide();
            return found;
        }
        *title = QStringLiteral("<nothing shown>");
        return {"no dialog showed"};
    }
};

}  // namespace dialoglayouttest

using namespace dialoglayouttest;

// The dialogs of the menus, as the menu entries open them.
TEST_F(ShellTest, DialogsOfTheMenusOpenWithTheirTextsWhole) {
    LayoutApp app;
    struct Row {
        const char* slot;
        std::function<void(QWidget*)> prepare;
    };
    const std::vector<Row> rows = {
        {"SlotPreferencesDialog", nullptr},
        {"slot_ExportToVTF", nullptr},
        {"SlotShowUtilities", nullptr},
        {"SlotStepRange", nullptr},
        {"SlotAboutBox", nullptr},
        // The file name holds the sample's temporary folder, whose random
        // letters would decide the width it needs: a fixed name of the same
        // length in their place.
        {"SlotSaveAnimation",
         [](QWidget* dialog) {
             if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_lineEditFileName")))
                 edit->setText(edit->text().replace(QRegularExpression(QStringLiteral("vorntest-[^/]*")),
                                                    QStringLiteral("vorntest-abcdef")));
         }},
        {"SlotLabelsDialog", nullptr},
        {"slot_ClipDialog", nullptr},
        // The transparency value at its widest, "[255]".
        {"slot_ShowPartAttributesDialog",
         [](QWidget* dialog) {
             if (auto* label = dialog->findChild<QLabel*>(QStringLiteral("m_pLabelTransparency")))
                 label->setText(QStringLiteral("[255]"));
         }},
        {"SlotHighlightElement", nullptr},
        {"SlotHighlightNode", nullptr},
        {"SlotVectorSettings", nullptr},
        {"slot_VerificationDialog", nullptr},
        {"slot_CreateVerificationPlot", nullptr},
        {"slot_FringeRangeBox", nullptr},
        {"slot_ScaleDisplacementBox", nullptr},
        {"slot_CreateDynamicPlot", nullptr},
        {"slot_CreateHistoryPlot", nullptr},
        {"slot_CreateMaterialPlot", nullptr},
        {"SlotModeShapeDialog", nullptr},
        {"SlotPelarWiz", nullptr},
        {"SlotAnalysisControlPelar", nullptr},
        {"SlotAnimationControl", nullptr},
        {"SlotNewTextFile", nullptr},
    };
    for (const Row& row : rows) {
        QString title;
        const std::vector<std::string> clipped = app.OpenedBy(row.slot, dialogs, row.prepare, &title);
        EXPECT_TRUE(clipped.empty()) << row.slot << " (\"" << title.toStdString() << "\"):\n  "
                                     << ::testing::PrintToString(clipped);
    }
}

// The dialogs that other windows open: the plot's settings and size, the
// editor's search, a utility's run, the system details of the about box and
// the two of the cloud upload.
TEST_F(ShellTest, DialogsOfOtherWindowsOpenWithTheirTextsWhole) {
    LayoutApp app;
    KDSHistoryPlot plot(nullptr);
    struct Row {
        const char* name;
        std::function<QWidget*()> make;
    };
    const std::vector<Row> rows = {
        {"plot settings", [&]() -> QWidget* { return new KDSPlotSettingsDialog(&plot); }},
        {"plot size",
         [&]() -> QWidget* {
             return new KDSSizeDialog(app.window.get(), QStringLiteral("Set Plot Size"),
                                      QStringLiteral("Specify size of plot area in pixels:"));
         }},
        {"find", [&]() -> QWidget* { return new KDSTextEditFindDialog(app.window.get()); }},
        {"utility run", [&]() -> QWidget* { return new KDSUtilityRunDialog(app.window.get()); }},
        {"system details", [&]() -> QWidget* { return new KDSSystemDetailsDialog(nullptr, app.window.get()); }},
        {"upload ID",
         [&]() -> QWidget* {
             return new EnterUploadIDDialog(app.window.get(), QStringLiteral("Vorn"),
                                            QStringLiteral("https://example.invalid/"));
         }},
    };
    for (const Row& row : rows) {
        std::unique_ptr<QWidget> dialog(row.make());
        const std::vector<std::string> clipped = SettledTexts(dialog.get());
        EXPECT_TRUE(clipped.empty()) << row.name << " (\"" << dialog->windowTitle().toStdString() << "\"):\n  "
                                     << ::testing::PrintToString(clipped);
    }
}

// The off-screen platform's screen is 800 x 600 pixels, where the analysis
// control fills the height before its editors get a page; on the test
// display's screen (1280 x 1024) it opens with room for them. Widgets on X
// need the xcb platform: the dialog is measured in a child process.
TEST(DialogLayoutOnDisplay, AnalysisControlOpensWithItsEditorsAPageTall) {
    const char* displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName) GTEST_SKIP() << "no X display";
    EXPECT_EQ(vorntest::RunChecksInChild([] {
                  setenv("QT_QPA_PLATFORM", "xcb", 1);
                  int argc = 1;
                  char name[] = "dialog-layout";
                  char* argv[] = {name, nullptr};
                  QApplication application(argc, argv);
                  KDSAnalysisControl dialog;
                  std::vector<std::string> found = SettledTexts(&dialog);
                  if (dialog.height() >= QApplication::desktop()->availableGeometry(&dialog).height() * 9 / 10)
                      found.push_back("the dialog takes the screen's height");
                  return found;
              }),
              "END\n");
}
