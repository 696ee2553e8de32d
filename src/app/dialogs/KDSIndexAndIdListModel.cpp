/*
 * Serves the two integer lists as a flat, read-only table with two columns.
 */
#include "KDSIndexAndIdListModel.h"

KDSIndexAndIdListModel::KDSIndexAndIdListModel(const QList<int>& indices, const QList<int>& ids, QObject* parent)
    : QAbstractListModel(parent), m_indices(indices), m_ids(ids) {}

int KDSIndexAndIdListModel::rowCount(const QModelIndex& parent) const {
    // The row count follows the ID list alone; a valid parent has no children, which keeps the
    // list flat.
    return parent.isValid() ? 0 : m_ids.size();
}

int KDSIndexAndIdListModel::columnCount(const QModelIndex&) const { return 2; }

QVariant KDSIndexAndIdListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != Qt::EditRole) return QVariant();
    const int row = index.row();
    if (!index.isValid() || row < 0 || row >= m_ids.size()) return QVariant();
    // Column 0 gives no value for a row past the end of the index list, so lists of unequal length
    // are never read out of range.
    if (index.column() == 0) return row < m_indices.size() ? QVariant(m_indices[row]) : QVariant();
    if (index.column() == 1) return m_ids[row];
    return QVariant();
}

QVariant KDSIndexAndIdListModel::headerData(int section, Qt::Orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (section == 0) return tr("Index");
    if (section == 1) return tr("ID");
    return QVariant();
}
