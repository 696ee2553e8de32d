/*
 * Builds the info pane as a read-only, unwrapped Courier 8 text edit that fills the widget through
 * a horizontal layout. AppendText turns each VTString into a Latin-1 QString and appends it.
 */
#include "KDSInfoWindow.h"

#include <QFont>
#include <QHBoxLayout>
#include <QTextEdit>

KDSInfoWindow::KDSInfoWindow(QWidget* parent) : QWidget(parent) {
    m_pTextEdit = new QTextEdit(this);
    QFont font(QStringLiteral("Courier"), 8);
    m_pTextEdit->setFont(font);
    m_pTextEdit->setLineWrapMode(QTextEdit::NoWrap);
    m_pTextEdit->setReadOnly(true);
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->addWidget(m_pTextEdit);
    setWindowTitle(QStringLiteral("Verification Info"));
}

KDSInfoWindow::~KDSInfoWindow() {}

void KDSInfoWindow::AppendText(const VTString& text) { m_pTextEdit->append(QString::fromLatin1(text.GetStr())); }
