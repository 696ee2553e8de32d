// Makers of the main window's actions and the refresh mechanism of their
// state. A stateful action names its refresh slot in the dynamic property
// "myRefreshFunctionIdx": the slot's index in the main window's meta-object
// (-1 when the window has no such slot).
#pragma once

#include <QList>
#include <QString>

class QAction;
class QIcon;
class QKeySequence;
class QObject;
class KDSMainWindow;

// The icon of an action from the resource path of its picture. Where a
// freedesktop icon name means just what the action does (document-open for
// opening the result file, zoom-in, ...) the desktop's icon theme is
// preferred and the bundled picture is the fallback, so that the program
// looks at home on the user's desktop.
QIcon KDSActionIcon(const QString& path);
// That freedesktop name of a picture, empty when none fits.
QString KDSThemeIconName(const QString& path);

// Each sets the status tip and the tool tip; with a shortcut they read
// "<tip> (<shortcut in portable text>)"; the icon is KDSActionIcon's.
QAction* KDSNewAction(QObject* parent, const QString& text, const QString& tip);
QAction* KDSNewActionWithIcon(QObject* parent, const QString& text, const QString& icon, const QString& tip);
QAction* KDSNewActionWithShortcut(QObject* parent, const QString& text, const QString& tip,
                                  const QKeySequence& shortcut);
QAction* KDSNewActionWithIconAndShortcut(QObject* parent, const QString& text, const QString& icon,
                                         const QString& tip, const QKeySequence& shortcut);
QAction* KDSNewCheckableAction(QObject* parent, const QString& text, const QString& tip);
QAction* KDSNewCheckableActionWithIcon(QObject* parent, const QString& text, const QString& icon,
                                       const QString& tip);

// Names the action's refresh slot by its signature, as "SlotLoadViewAttributes_R()".
void KDSSetRefreshSlot(KDSMainWindow* mainWindow, QAction* action, const char* signature);
// Runs the refresh slots that the actions name, each once, in the order of
// their declaration.
void KDSRunRefreshSlots(KDSMainWindow* mainWindow, const QList<QAction*>& actions);
