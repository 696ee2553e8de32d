// One row of a plot-item tree: a plot item of the document (its plot ID, the
// item kind -- 1 node, 2 element, 3 global, 7 integration-point results --
// and the number of DOFs it offers) or a heading that groups the items of
// one kind (plot ID, kind and DOF count -1).
#pragma once

#include <QString>
#include <QTreeWidgetItem>

class KDSTreeWidgetItem : public QTreeWidgetItem {
public:
    KDSTreeWidgetItem(const QString& text, int plotId, bool heading, int kind, int dofCount);

    int GetPlotID() const { return m_iPlotID; }
    bool IsHeading() const { return m_bHeading; }
    int GetKind() const { return m_iKind; }
    int GetDOFCount() const { return m_iDOFCount; }

private:
    int m_iPlotID;
    bool m_bHeading;
    int m_iKind;
    int m_iDOFCount;
};
