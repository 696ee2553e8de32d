// The find dialog of the text editor window: the searched texts (kept as
// its history for the whole run) and the case, whole-word and direction
// options. It searches the text field it is pointed at.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>

class QCheckBox;
class QComboBox;

class KDSTextEditFindDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSTextEditFindDialog(QWidget* parent);
    ~KDSTextEditFindDialog() override;

    void SetTarget(QPlainTextEdit* target) { m_pTarget = target; }
    QPlainTextEdit* GetTarget() const { return m_pTarget; }
    // Shows the dialog with the focus in the text box.
    void ShowFind();

    QComboBox* GetTextBox() const { return m_pComboFind; }
    QCheckBox* GetCaseSensitiveBox() const { return m_pCheckCaseSensitive; }
    QCheckBox* GetWholeWordsBox() const { return m_pCheckWholeWords; }
    QCheckBox* GetBackwardBox() const { return m_pCheckBackward; }

public slots:
    // Finds the text from the target's cursor and selects it; a text not
    // found is reported and the selection stays.
    void slotFindNext();

private:
    QComboBox* m_pComboFind;
    QCheckBox* m_pCheckCaseSensitive;
    QCheckBox* m_pCheckWholeWords;
    QCheckBox* m_pCheckBackward;
    QPointer<QPlainTextEdit> m_pTarget;
};
