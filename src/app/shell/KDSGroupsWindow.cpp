#include "KDSGroupsWindow.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "KDSDockTree.h"

KDSGroupsWindow::KDSGroupsWindow() : QWidget(nullptr) {
    m_pTree = KDSNewDockTree(this, QStringList() << "Group ID" << "Group Name");
    m_pHighlightCheckBox = new QCheckBox(QStringLiteral("Highlight selected groups"), this);
    m_pHighlightCheckBox->setChecked(true);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTree);
    layout->addWidget(m_pHighlightCheckBox);
    setWindowTitle(QStringLiteral("Groups"));
}

KDSGroupsWindow::~KDSGroupsWindow() {}
