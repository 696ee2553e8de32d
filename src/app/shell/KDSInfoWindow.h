// The read-only text pane "Verification Info" into which the verify commands
// write, in the "Verification Info Window" dock.
#pragma once

#include <QWidget>

#include "VTOString.h"

class QTextEdit;

class KDSInfoWindow : public QWidget {
    Q_OBJECT

public:
    explicit KDSInfoWindow(QWidget* parent);
    ~KDSInfoWindow() override;

    // Appends the text as a new paragraph.
    void AppendText(const VTString& text);
    QTextEdit* GetTextEdit() const { return m_pTextEdit; }

private:
    QTextEdit* m_pTextEdit;
};
