/*
 * Builds the text editor's find dialog and runs its search. The Find button is the default and
 * reads the combo box text. It records the text as history, then searches the target plain-text
 * edit from its cursor with flags taken from the three check boxes. The target is held in a
 * QPointer, so once that editor is deleted Find only records the text.
 */
#include "KDSTextEditFindDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include "KDSDialogService.h"

KDSTextEditFindDialog::KDSTextEditFindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Find");
    m_pComboFind = new QComboBox(this);
    m_pComboFind->setEditable(true);
    // The history is kept by the find button, not by Return in the box.
    m_pComboFind->setInsertPolicy(QComboBox::NoInsert);
    QLabel* label = new QLabel("Find &what:", this);
    label->setBuddy(m_pComboFind);
    m_pCheckWholeWords = new QCheckBox("&Whole words", this);
    m_pCheckCaseSensitive = new QCheckBox("Case sensitive", this);
    m_pCheckBackward = new QCheckBox("Search &backward", this);

    QGridLayout* left = new QGridLayout;
    left->addWidget(label, 0, 0);
    left->addWidget(m_pComboFind, 0, 1);
    QVBoxLayout* options = new QVBoxLayout;
    options->addWidget(m_pCheckWholeWords);
    options->addWidget(m_pCheckCaseSensitive);
    options->addWidget(m_pCheckBackward);
    left->addLayout(options, 1, 0, 1, 2);

    QPushButton* find = new QPushButton("&Find", this);
    // As the default button, Return in the text box also runs the search.
    find->setDefault(true);
    QPushButton* cancel = new QPushButton("Cancel", this);
    QVBoxLayout* right = new QVBoxLayout;
    right->addWidget(find);
    right->addWidget(cancel);
    right->addSpacing(50);

    QGridLayout* grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setRowStretch(2, 1);
    // The dialog keeps the size that its layouts ask for and cannot be resized.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(find, &QPushButton::clicked, this, &KDSTextEditFindDialog::slotFindNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

KDSTextEditFindDialog::~KDSTextEditFindDialog() {}

void KDSTextEditFindDialog::ShowFind() {
    m_pComboFind->setFocus();
    show();
}

void KDSTextEditFindDialog::slotFindNext() {
    const QString text = m_pComboFind->currentText();
    // The check is exact and case-sensitive, so "Node" and "node" are kept as two entries. The
    // text is recorded before the target is checked, and even when it is empty.
    if (m_pComboFind->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) m_pComboFind->addItem(text);
    if (!m_pTarget) return;
    QTextDocument::FindFlags flags;
    if (m_pCheckBackward->isChecked()) flags |= QTextDocument::FindBackward;
    if (m_pCheckCaseSensitive->isChecked()) flags |= QTextDocument::FindCaseSensitively;
    if (m_pCheckWholeWords->isChecked()) flags |= QTextDocument::FindWholeWords;
    // When the target has a selection, a forward search starts after it and a backward search
    // before it, so pressing Find again moves on to the next match.
    QTextCursor found = m_pTarget->document()->find(text, m_pTarget->textCursor(), flags);
    if (found.isNull()) {
        // The box comes from the dialog service with the find dialog as its parent, and the
        // target's cursor is left where it was.
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::INFORMATION, "Find",
                                              QString("Could not find text : %1").arg(text), QStringList("OK"), 0);
        return;
    }
    // The selection reaches on to the start of the next word.
    found.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    m_pTarget->setTextCursor(found);
}
