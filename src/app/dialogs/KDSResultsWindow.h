// The content of the "Results" dock: the tree of result quantities. So far
// an empty widget that logs its making (KDSStandInLog).
#pragma once

#include <QWidget>

class KDSResultsWindow : public QWidget {
    Q_OBJECT

public:
    KDSResultsWindow(QWidget* parent, Qt::WindowFlags flags);
    ~KDSResultsWindow() override;

    // The result ID of the current tree item; -1 when none (the tree has no
    // items yet).
    int GetCurrentResultID() const { return -1; }
};
