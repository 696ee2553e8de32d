/*
 * Builds a standard-type tree row holding the plot fields, its text in column 0.
 */
#include "KDSTreeWidgetItem.h"

KDSTreeWidgetItem::KDSTreeWidgetItem(const QString& text, int plotId, bool heading, int kind, int dofCount)
    : QTreeWidgetItem(QTreeWidgetItem::Type),
      m_iPlotID(plotId),
      m_bHeading(heading),
      m_iKind(kind),
      m_iDOFCount(dofCount) {
    setText(0, text);
}
