// The list of the item highlight dialogs: one row per item of the document,
// its running index (1, 2, ...) in column 0 and its ID in column 1, both as
// integers so that a sorting proxy sorts them as numbers. Filled once, never
// edited.
#pragma once

#include <QAbstractListModel>
#include <QList>

class KDSIndexAndIdListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // Copies the two lists (of equal length).
    KDSIndexAndIdListModel(const QList<int>& indices, const QList<int>& ids, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<int> m_indices;
    QList<int> m_ids;
};
