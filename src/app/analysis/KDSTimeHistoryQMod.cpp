/*
 * A flat table model over one history's points: row k is point k, column 0 holds its time and
 * column 1 its factor, and there are no child rows. The page sets the history through
 * SetTimeHistory and removes points through RemoveRow. Edits reach the history through setData.
 * With a null history the model has no rows.
 */
#include "KDSTimeHistoryQMod.h"

#include "KDSTimeHistory.h"

KDSTimeHistoryQMod::KDSTimeHistoryQMod() : QAbstractItemModel(nullptr), m_pHistory(nullptr) {}

void KDSTimeHistoryQMod::SetTimeHistory(KDSTimeHistory* history) {
    beginResetModel();
    m_pHistory = history;
    endResetModel();
}

bool KDSTimeHistoryQMod::IsPointRow(int row) const {
    return m_pHistory && row >= 0 && row < m_pHistory->GetNumPoints();
}

void KDSTimeHistoryQMod::RemoveRow(int row) {
    if (!IsPointRow(row)) return;
    // The remove notifications around the removal let views drop just that row and keep the
    // others.
    beginRemoveRows(QModelIndex(), row, row);
    m_pHistory->RemovePoint(row);
    endRemoveRows();
}

int KDSTimeHistoryQMod::rowCount(const QModelIndex& parent) const {
    return m_pHistory && !parent.isValid() ? m_pHistory->GetNumPoints() : 0;
}

int KDSTimeHistoryQMod::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QModelIndex KDSTimeHistoryQMod::index(int row, int column, const QModelIndex&) const {
    // Only the row is checked; other columns get an index, and data then returns an empty value
    // for them.
    if (row >= 0 && row < rowCount()) return createIndex(row, column);
    return QModelIndex();
}

QModelIndex KDSTimeHistoryQMod::parent(const QModelIndex&) const { return QModelIndex(); }

QVariant KDSTimeHistoryQMod::data(const QModelIndex& index, int role) const {
    // Display and edit roles give the same float, so an editor starts from the stored value.
    if (!IsPointRow(index.row()) || (role != Qt::DisplayRole && role != Qt::EditRole)) return QVariant();
    if (index.column() == 0) return QVariant(m_pHistory->GetTime(index.row()));
    if (index.column() == 1) return QVariant(m_pHistory->GetFactor(index.row()));
    return QVariant();
}

bool KDSTimeHistoryQMod::setData(const QModelIndex& index, const QVariant& value, int) {
    if (!m_pHistory) return false;
    if (!IsPointRow(index.row())) return false;
    if (index.column() == 0) {
        // The whole model is reset because SetTime re-sorts the points. E.g. with times {0, 1, 2},
        // setting row 0 to 5 moves that point to row 2, and row 0 then holds time 1.
        beginResetModel();
        m_pHistory->SetTime(index.row(), KDSDoubleToFloat(value.toDouble()));
        endResetModel();
    } else if (index.column() == 1) {
        beginResetModel();
        m_pHistory->SetFactor(index.row(), KDSDoubleToFloat(value.toDouble()));
        endResetModel();
    }
    // The role is ignored, and a column other than 0 or 1 also gives true without changing
    // anything.
    return true;
}

QVariant KDSTimeHistoryQMod::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    if (section == 0) return QString("Time");
    if (section == 1) return QString("Factor");
    return QVariant();
}

Qt::ItemFlags KDSTimeHistoryQMod::flags(const QModelIndex& index) const {
    // Every cell is editable.
    return QAbstractItemModel::flags(index) | Qt::ItemIsEditable;
}
