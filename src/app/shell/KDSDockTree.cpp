/*
 * Builds the tree widget for the dock lists: one column per header, multiple selection, sorted by
 * the first column.
 */
#include "KDSDockTree.h"

#include <QTreeWidget>

QTreeWidget* KDSNewDockTree(QWidget* parent, const QStringList& headers) {
    QTreeWidget* tree = new QTreeWidget(parent);
    tree->setColumnCount(headers.size());
    tree->setHeaderLabels(headers);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSortingEnabled(true);
    tree->sortByColumn(0, Qt::AscendingOrder);
    return tree;
}
