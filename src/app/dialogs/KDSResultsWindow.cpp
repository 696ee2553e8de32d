#include "KDSResultsWindow.h"

#include "KDSStandInLog.h"

KDSResultsWindow::KDSResultsWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
    KDSStandInLog::Record("KDSResultsWindow::KDSResultsWindow");
}

KDSResultsWindow::~KDSResultsWindow() {}
