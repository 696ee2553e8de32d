/*
 * Colours one text block at a time as Qt's highlighter passes it in. The first
 * whitespace-separated word turns blue when it equals, ignoring case, one of the keywords copied
 * from the command table at construction. Then everything from the first comment character to the
 * end of the block turns green.
 */
#include "KDSSyntaxHighlighter.h"

#include <QRegularExpression>
#include <QTextCharFormat>

#include "VTOCommandTable.h"

namespace {

QTextCharFormat Coloured(const QColor& colour) {
    QTextCharFormat format;
    format.setForeground(colour);
    return format;
}

}  // namespace

KDSSyntaxHighlighter::KDSSyntaxHighlighter(QTextDocument* document, const VTCommandTableBase* commandTable)
    : QSyntaxHighlighter(document) {
    // Without a table the keyword list stays empty, so only comments are coloured.
    if (!commandTable) return;
    for (int i = 0; i < commandTable->GetNumItems(); ++i)
        m_keywords.append(QString::fromLatin1(commandTable->GetItem(i)->GetKeyword().GetStr()));
}

KDSSyntaxHighlighter::~KDSSyntaxHighlighter() {}

void KDSSyntaxHighlighter::highlightBlock(const QString& text) {
    // The statics are built once and shared by every highlighter and every block.
    static const QRegularExpression whiteSpace("\\s+");
    // The brackets form one character class, so '|' also counts as a comment character. Because
    // ".*$" takes the rest of the block, there is at most one match.
    static const QRegularExpression comment("[*|#|!|'|%].*$");
    static const QTextCharFormat command = Coloured(QColor(0, 0, 255));
    static const QTextCharFormat commentFormat = Coloured(QColor(0, 128, 0));

    const QStringList words = text.split(whiteSpace, Qt::SkipEmptyParts);
    if (!words.isEmpty()) {
        const QString& word = words.first();
        for (const QString& keyword : m_keywords) {
            if (keyword.compare(word, Qt::CaseInsensitive) != 0) continue;
            // Only whitespace comes before the first word, so indexOf gives its start: for "  node
            // 1" and the keyword "NODE", characters 2 to 5 turn blue.
            setFormat(text.indexOf(word), word.length(), command);
            break;
        }
    }
    // Comments after the command word, so that a comment character in or
    // before the word turns it green too.
    QRegularExpressionMatchIterator matches = comment.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        setFormat(match.capturedStart(), match.capturedLength(), commentFormat);
    }
}
