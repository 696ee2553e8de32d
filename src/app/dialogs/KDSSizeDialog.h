// Asks for a width and a height in whole positive numbers (the plots use it
// for their size in pixels). A field that does not hold a number from 1 up
// counts as 0; the caller judges the size.
#pragma once

#include <QDialog>
#include <QSize>

class QLineEdit;

class KDSSizeDialog : public QDialog {
    Q_OBJECT

public:
    // The text, when not empty, is shown above the two fields.
    KDSSizeDialog(QWidget* parent, const QString& title, const QString& text);

    void SetSize(const QSize& size);
    // Each side the field's number when acceptable, else 0.
    QSize GetSize() const;

    QLineEdit* GetWidthEdit() const { return m_pWidthEdit; }
    QLineEdit* GetHeightEdit() const { return m_pHeightEdit; }

private:
    QLineEdit* m_pWidthEdit;
    QLineEdit* m_pHeightEdit;
};
