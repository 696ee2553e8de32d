/*
 * Sets up the log pane's font, wrapping and read-only state, and appends colored lines. AppendLine
 * sets the text color before appending, so each line keeps its own color, then moves the cursor to
 * the end so the view follows.
 */
#include "KDSLogWindow.h"

#include <QFont>
#include <QTextCursor>

KDSLogWindow::KDSLogWindow(QWidget* parent) : QTextEdit(parent) {
    setFont(QFont(QStringLiteral("Courier"), 8));
    setLineWrapMode(QTextEdit::NoWrap);
    setReadOnly(true);
}

KDSLogWindow::~KDSLogWindow() {}

void KDSLogWindow::AppendLine(const VTString& text, const QColor& color) {
    setTextColor(color);
    append(QString::fromLatin1(text.GetStr()));
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

void KDSLogWindow::AppendMessage(const VTString& text) { AppendLine(text, Qt::black); }

void KDSLogWindow::AppendWarning(const VTString& text) { AppendLine(text, Qt::darkMagenta); }
