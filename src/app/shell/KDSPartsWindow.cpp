#include "KDSPartsWindow.h"

#include <QGridLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSDockTree.h"

KDSPartsWindow::KDSPartsWindow() : QWidget(nullptr) {
    m_pTree = KDSNewDockTree(this, QStringList() << "Part Name");
    m_pSelectAllButton = new QPushButton(QStringLiteral("Se&lect All"), this);
    m_pShowButton = new QPushButton(QStringLiteral("&Show"), this);
    m_pHideButton = new QPushButton(QStringLiteral("H&ide"), this);
    m_pClearSelectionButton = new QPushButton(QStringLiteral("&Clear Selection"), this);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree);
    QGridLayout* grid = new QGridLayout();
    grid->addWidget(m_pShowButton, 0, 0);
    grid->addWidget(m_pHideButton, 0, 1);
    grid->addWidget(m_pSelectAllButton, 1, 0);
    grid->addWidget(m_pClearSelectionButton, 1, 1);
    layout->addLayout(grid);
    setWindowTitle(QStringLiteral("Parts"));
}

KDSPartsWindow::~KDSPartsWindow() {}
