// Colours the lines of an editor: a first word that is a catalogue command
// in blue, comments (from any of * | # ! ' % to the end of the line) in
// green. Keywords compare without case.
#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>

class QTextDocument;
class VTCommandTableBase;

class KDSSyntaxHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    // Copies the keywords of the table's items; none without a table.
    KDSSyntaxHighlighter(QTextDocument* document, const VTCommandTableBase* commandTable);
    ~KDSSyntaxHighlighter() override;

protected:
    void highlightBlock(const QString& text) override;

private:
    QStringList m_keywords;
};
