// The read-only text pane in which the analysis control shows the output of
// a running analysis: Courier 8, no wrapping; each line appended scrolls the
// pane to the newest line.
#pragma once

#include <QTextEdit>

#include "VTOString.h"

class KDSLogWindow : public QTextEdit {
    Q_OBJECT

public:
    explicit KDSLogWindow(QWidget* parent);
    ~KDSLogWindow() override;

    // A black line.
    void AppendMessage(const VTString& text);
    // A dark magenta line.
    void AppendWarning(const VTString& text);

private:
    void AppendLine(const VTString& text, const QColor& color);
};
