#include "KDSSystemDetailsDialog.h"

#include <QLabel>
#include <QVBoxLayout>

KDSSystemDetailsDialog::KDSSystemDetailsDialog(VTRenderContext* renderContext, QWidget* parent)
    : QDialog(parent), m_pRenderContext(renderContext) {
    m_pInfoHeading = new QLabel(this);
    m_pInfoHeading->setObjectName(QStringLiteral("m_pInfoHeading"));
    QFont bold = m_pInfoHeading->font();
    bold.setBold(true);
    m_pInfoHeading->setFont(bold);
    m_pInfoText = new QLabel(this);
    m_pInfoText->setObjectName(QStringLiteral("m_pInfoText"));
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->addWidget(m_pInfoHeading);
    layout->addWidget(m_pInfoText);
    m_pInfoHeading->hide();
    m_pInfoText->hide();
}

KDSSystemDetailsDialog::~KDSSystemDetailsDialog() {}

void KDSSystemDetailsDialog::SetInfoText(const QString& heading, const QString& text) {
    m_pInfoHeading->setText(heading);
    m_pInfoText->setText(text);
    const bool shown = !heading.trimmed().isEmpty() && !text.trimmed().isEmpty();
    m_pInfoHeading->setVisible(shown);
    m_pInfoText->setVisible(shown);
}

QString KDSSystemDetailsDialog::GetInfoHeading() const { return m_pInfoHeading->text(); }

QString KDSSystemDetailsDialog::GetInfoText() const { return m_pInfoText->text(); }
