/*
 * Makes the main window's QActions and refreshes their state. The makers build on one another:
 * each sets the status tip and the tool tip; the shortcut variants add the shortcut to the tip;
 * the icon variants resolve the picture through KDSActionIcon, which prefers a desktop theme icon.
 * For refreshing, KDSSetRefreshSlot stores a main-window slot index on an action as a dynamic
 * property. KDSRunRefreshSlots collects those indices from a list of actions and calls each
 * distinct slot once.
 */
#include "KDSActionTools.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMetaMethod>
#include <QMetaObject>
#include <QVariant>
#include <set>

#include "KDSMainWindow.h"

namespace {
// The dynamic property that holds the refresh slot's meta-object index.
const char* const kRefreshProperty = "myRefreshFunctionIdx";

// The bundled pictures whose action a freedesktop icon name names exactly.
const struct {
    const char* path;
    const char* themeName;
} kThemeIcons[] = {
    {":/fileopen.png", "document-open"},       {":/imageToClip.png", "edit-copy"},
    {":/exit.png", "application-exit"},        {":/about.png", "help-about"},
    {":/zoomin.png", "zoom-in"},               {":/zoomout.png", "zoom-out"},
    {":/squareup.png", "zoom-fit-best"},       {":/rotatecw.png", "object-rotate-right"},
    {":/rotateccw.png", "object-rotate-left"},
};
}  // namespace

// Linear search with an exact, case-sensitive match on the resource path; a path not in the table
// gives an empty name.
QString KDSThemeIconName(const QString& path) {
    for (const auto& entry : kThemeIcons)
        if (path == QLatin1String(entry.path)) return QString::fromLatin1(entry.themeName);
    return QString();
}

QIcon KDSActionIcon(const QString& path) {
    const QString themeName = KDSThemeIconName(path);
    // Pictures without a theme name use the bundled file directly; otherwise the bundled picture
    // is used only when the current theme lacks the name.
    return themeName.isEmpty() ? QIcon(path) : QIcon::fromTheme(themeName, QIcon(path));
}

QAction* KDSNewAction(QObject* parent, const QString& text, const QString& tip) {
    QAction* action = new QAction(text, parent);
    action->setStatusTip(tip);
    action->setToolTip(tip);
    return action;
}

QAction* KDSNewActionWithIcon(QObject* parent, const QString& text, const QString& icon, const QString& tip) {
    QAction* action = KDSNewAction(parent, text, tip);
    action->setIcon(KDSActionIcon(icon));
    return action;
}

QAction* KDSNewActionWithShortcut(QObject* parent, const QString& text, const QString& tip,
                                  const QKeySequence& shortcut) {
    // For example, tip "Zoom in" with shortcut Ctrl++ gives "Zoom in (Ctrl++)". Portable text
    // keeps the shortcut wording the same on every platform.
    const QString fullTip = QStringLiteral("%1 (%2)").arg(tip, shortcut.toString(QKeySequence::PortableText));
    QAction* action = KDSNewAction(parent, text, fullTip);
    action->setShortcut(shortcut);
    return action;
}

QAction* KDSNewActionWithIconAndShortcut(QObject* parent, const QString& text, const QString& icon,
                                         const QString& tip, const QKeySequence& shortcut) {
    QAction* action = KDSNewActionWithShortcut(parent, text, tip, shortcut);
    action->setIcon(KDSActionIcon(icon));
    return action;
}

QAction* KDSNewCheckableAction(QObject* parent, const QString& text, const QString& tip) {
    QAction* action = KDSNewAction(parent, text, tip);
    action->setCheckable(true);
    return action;
}

QAction* KDSNewCheckableActionWithIcon(QObject* parent, const QString& text, const QString& icon,
                                       const QString& tip) {
    QAction* action = KDSNewActionWithIcon(parent, text, icon, tip);
    action->setCheckable(true);
    return action;
}

void KDSSetRefreshSlot(KDSMainWindow* mainWindow, QAction* action, const char* signature) {
    if (!mainWindow || !action || !signature) return;
    // Normalising lets "Slot( )" and "Slot()" find the same slot. An unknown signature gives -1,
    // which is still stored and later skipped.
    const int index = mainWindow->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(signature).constData());
    action->setProperty(kRefreshProperty, index);
}

void KDSRunRefreshSlots(KDSMainWindow* mainWindow, const QList<QAction*>& actions) {
    if (!mainWindow) return;
    // The std::set drops duplicate indices, so a slot shared by several actions runs once, and it
    // runs them in ascending index order.
    std::set<int> indices;
    for (QAction* action : actions) {
        if (!action) continue;
        const QVariant value = action->property(kRefreshProperty);
        bool ok = false;
        const int index = value.toInt(&ok);
        // Actions with no property, a non-integer value, or -1 are skipped.
        if (value.isValid() && ok && index >= 0) indices.insert(index);
    }
    const QMetaObject* metaObject = mainWindow->metaObject();
    for (int index : indices) {
        if (index >= metaObject->methodCount()) continue;
        // With AutoConnection on the window's own thread the slot is called directly, before this
        // loop continues.
        metaObject->method(index).invoke(mainWindow, Qt::AutoConnection);
    }
}
