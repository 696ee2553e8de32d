#include "KDSHistoryPlot.h"

#include "KDSStandInLog.h"

KDSHistoryPlot::KDSHistoryPlot(QWidget* parent) : QWidget(parent) {
    KDSStandInLog::Record("KDSHistoryPlot::KDSHistoryPlot");
}

KDSHistoryPlot::~KDSHistoryPlot() {}
