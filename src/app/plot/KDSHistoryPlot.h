// A history plot. So far an empty widget that logs its making
// (KDSStandInLog).
#pragma once

#include <QWidget>

class KDSHistoryPlot : public QWidget {
    Q_OBJECT

public:
    explicit KDSHistoryPlot(QWidget* parent);
    ~KDSHistoryPlot() override;
};
