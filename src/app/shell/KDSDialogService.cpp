/*
 * Gives the application one replaceable point for modal UI and desktop hand-offs: a global pointer
 * holds an installed service, and KDSGetDialogService falls back to a built-in instance that shows
 * real Qt dialogs. Every method of the base class passes its arguments to the matching Qt static
 * dialog or desktop call, except ShowMessageBox, which builds the box itself so that callers name
 * buttons by text and get back an index. Callers should always go through KDSGetDialogService
 * rather than calling Qt directly, so that an installed service sees every request.
 */
#include "KDSDialogService.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

namespace {
// Not owned; null means the real dialogs are used.
KDSDialogService* g_pInstalledService = nullptr;
}

KDSDialogService* KDSGetDialogService() {
    if (g_pInstalledService) return g_pInstalledService;
    // Made on the first call that finds no installed service, and kept for the life of the
    // program.
    static KDSDialogService realDialogs;
    return &realDialogs;
}

void KDSSetDialogService(KDSDialogService* service) { g_pInstalledService = service; }

int KDSDialogService::ShowMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                     const QStringList& buttons, int defaultButton) {
    static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information, QMessageBox::Warning,
                                              QMessageBox::Critical, QMessageBox::Question};
    // An icon value outside NO_ICON..QUESTION falls back to no icon, so the lookup never reads
    // past the five-entry table.
    QMessageBox box(icons[icon >= NO_ICON && icon <= QUESTION ? icon : NO_ICON], title, text, QMessageBox::NoButton,
                    parent);
    const QStringList texts = buttons.isEmpty() ? QStringList("OK") : buttons;
    QList<QPushButton*> made;
    // Every button gets AcceptRole, so the box cannot tell them apart; the caller tells them apart
    // by their position in `made`.
    for (const QString& label : texts) made.append(box.addButton(label, QMessageBox::AcceptRole));
    if (defaultButton >= 0 && defaultButton < made.size()) box.setDefaultButton(made[defaultButton]);
    // Escape answers Cancel where the box offers it.
    const int cancel = texts.indexOf("Cancel");
    if (cancel >= 0) box.setEscapeButton(made[cancel]);
    box.exec();
    // Example: buttons {"Yes", "No", "Cancel"} with default 0 make Enter answer 0 and Escape
    // answer 2. A close with no button clicked gives a null pointer, which is not in the list, so
    // the result is -1.
    return made.indexOf(static_cast<QPushButton*>(box.clickedButton()));
}

int KDSDialogService::ExecDialog(QDialog* dialog) { return dialog ? dialog->exec() : QDialog::Rejected; }

QString KDSDialogService::GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString KDSDialogService::GetSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                          const QString& filter, QString* selectedFilter) {
    return QFileDialog::getSaveFileName(parent, caption, folder, filter, selectedFilter);
}

QString KDSDialogService::GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

bool KDSDialogService::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

QString KDSDialogService::GetText(QWidget* parent, const QString& title, const QString& label, bool* accepted) {
    return QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), accepted);
}

QColor KDSDialogService::GetColor(const QColor& initial, QWidget* parent, const QString& title) {
    return QColorDialog::getColor(initial, parent, title);
}

QFont KDSDialogService::GetFont(bool* accepted, const QFont& initial, QWidget* parent, const QString& title) {
    return QFontDialog::getFont(accepted, initial, parent, title);
}
