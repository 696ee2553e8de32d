// The one way the application puts something modal on the screen or hands a
// file to the desktop: message boxes, modal dialog runs, file dialogs, text
// prompts, the colour dialog and opening a file or address in its desktop
// application. Tests install their
// own service that answers at once and records what was asked.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

class KDSDialogService {
public:
    enum Icon { NO_ICON = 0, INFORMATION = 1, WARNING = 2, CRITICAL = 3, QUESTION = 4 };

    virtual ~KDSDialogService() {}

    // A modal message box with the buttons in this order; the index of the
    // button chosen, -1 when the box was closed otherwise. An empty button
    // list gives one "OK" button.
    virtual int ShowMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                               const QStringList& buttons, int defaultButton);
    // Runs the dialog modally; its result code.
    virtual int ExecDialog(QDialog* dialog);
    // The chosen path; empty when cancelled.
    virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter);
    // `selectedFilter`, when given, holds the filter to preselect and
    // receives the one chosen.
    virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                    const QString& filter, QString* selectedFilter = nullptr);
    virtual QString GetExistingDirectory(QWidget* parent, const QString& caption, const QString& folder);
    // A one-line text prompt; `accepted` tells whether the user confirmed.
    virtual QString GetText(QWidget* parent, const QString& title, const QString& label, bool* accepted);
    // The standard colour dialog starting at `initial`; an invalid colour
    // when cancelled.
    virtual QColor GetColor(const QColor& initial, QWidget* parent, const QString& title);
    // The standard font dialog starting at `initial`; `accepted` tells
    // whether the user confirmed.
    virtual QFont GetFont(bool* accepted, const QFont& initial, QWidget* parent, const QString& title);
    // Opens a file or address in the desktop's application for it.
    virtual bool OpenUrl(const QUrl& url);
};

// The service in use: the installed one, else the one that shows real
// dialogs. Never null.
KDSDialogService* KDSGetDialogService();
// Installs a service (not owned); null goes back to the real dialogs.
void KDSSetDialogService(KDSDialogService* service);
