/*
 * A dialog that asks for a width and a height as positive integers. SetSize fills the fields in
 * advance, and GetSize reads them back, giving 0 for any field the validator does not accept.
 */
#include "KDSSizeDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <climits>

namespace {

// "640" gives 640; "", "0" and "-3" are not acceptable input for the 1 to INT_MAX validator, so
// each gives 0.
int AcceptedNumber(const QLineEdit* edit) { return edit->hasAcceptableInput() ? edit->text().toInt() : 0; }

}  // namespace

KDSSizeDialog::KDSSizeDialog(QWidget* parent, const QString& title, const QString& text)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pWidthEdit(nullptr),
      m_pHeightEdit(nullptr) {
    setWindowTitle(title);
    QVBoxLayout* layout = new QVBoxLayout(this);
    // The explanatory label is added only when text is not empty.
    if (!text.isEmpty()) layout->addWidget(new QLabel(text, this));
    QFormLayout* form = new QFormLayout();
    m_pWidthEdit = new QLineEdit(this);
    m_pHeightEdit = new QLineEdit(this);
    // A single validator, owned by the dialog, limits both fields to the range 1 to INT_MAX.
    QIntValidator* validator = new QIntValidator(1, INT_MAX, this);
    m_pWidthEdit->setValidator(validator);
    m_pHeightEdit->setValidator(validator);
    form->addRow(QStringLiteral("Width:"), m_pWidthEdit);
    form->addRow(QStringLiteral("Height:"), m_pHeightEdit);
    layout->addLayout(form);
    layout->addStretch();
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    QPushButton* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    // The width field takes the focus, so typing starts there.
    m_pWidthEdit->setFocus();
}

void KDSSizeDialog::SetSize(const QSize& size) {
    m_pWidthEdit->setText(QString::number(size.width()));
    m_pHeightEdit->setText(QString::number(size.height()));
}

QSize KDSSizeDialog::GetSize() const { return QSize(AcceptedNumber(m_pWidthEdit), AcceptedNumber(m_pHeightEdit)); }
