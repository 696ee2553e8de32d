/*
 * Implements the floating plot dock, which the window menus cannot toggle and whose closing hands
 * its plot to the plot manager for removal.
 */
#include "KDSClosablePlotDockWidget.h"

#include <QAction>

#include "KDSAbstractPlot.h"
#include "KDSApplication.h"
#include "KDSPlotManager.h"

KDSClosablePlotDockWidget::KDSClosablePlotDockWidget(const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDockWidget(title, parent, flags) {
    toggleViewAction()->setEnabled(false);
}

void KDSClosablePlotDockWidget::closeEvent(QCloseEvent* event) {
    QDockWidget::closeEvent(event);
    // Content that is not a plot, or a missing manager, just closes the dock.
    KDSAbstractPlot* plot = qobject_cast<KDSAbstractPlot*>(widget());
    KDSPlotManager* manager = KDSGetPlotManager();
    if (plot && manager) manager->RemovePlot(plot);
}
