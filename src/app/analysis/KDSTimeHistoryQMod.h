// The points of one time history as a two-column table ("Time", "Factor")
// for the time-history page. The model does not own the history.
#pragma once

#include <QAbstractItemModel>

class KDSTimeHistory;

class KDSTimeHistoryQMod : public QAbstractItemModel {
    Q_OBJECT

public:
    KDSTimeHistoryQMod();

    // Resets the model while the pointer is replaced (null: no history).
    void SetTimeHistory(KDSTimeHistory* history);
    KDSTimeHistory* GetTimeHistory() const { return m_pHistory; }
    // Removes the point of that row; a row that is no point is ignored.
    void RemoveRow(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Editing a time re-sorts the points, so the row may move.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Whether the row is a point of the history.
    bool IsPointRow(int row) const;

    KDSTimeHistory* m_pHistory;
};
