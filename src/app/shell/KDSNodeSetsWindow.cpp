#include "KDSNodeSetsWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSDockTree.h"

KDSNodeSetsWindow::KDSNodeSetsWindow(QWidget* parent) : QWidget(parent) {
    m_pTree = KDSNewDockTree(this, QStringList() << "Set ID" << "Set Name");
    m_pClearButton = new QPushButton(QStringLiteral("Clear Selection"), this);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree);
    QHBoxLayout* row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(m_pClearButton);
    layout->addLayout(row);
}

KDSNodeSetsWindow::~KDSNodeSetsWindow() {}
