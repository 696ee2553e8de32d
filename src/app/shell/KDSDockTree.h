// The tree of the dock lists (groups, node sets, parts): extended selection,
// sorted by column 0 ascending from the start.
#pragma once

#include <QStringList>

class QTreeWidget;
class QWidget;

QTreeWidget* KDSNewDockTree(QWidget* parent, const QStringList& headers);
