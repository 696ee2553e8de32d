// The dock of a floating plot: the window menus cannot hide or show it, and
// closing it removes its plot through the plot manager.
#pragma once

#include <QDockWidget>

class KDSClosablePlotDockWidget : public QDockWidget {
    Q_OBJECT

public:
    KDSClosablePlotDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags = Qt::WindowFlags());

protected:
    void closeEvent(QCloseEvent* event) override;
};
