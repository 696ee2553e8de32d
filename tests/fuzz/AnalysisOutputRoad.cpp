/*
 * Runs one fuzz input through the analysis control's two text handlers and returns the first
 * broken rule as text, or an empty text. The bytes are first searched as a listing for its error
 * block, which must agree with the returned flag and be a tail of the listing. The same bytes are
 * then formatted as output twice, without and with an answer, and each result is checked.
 */
#include "AnalysisOutputRoad.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <cstring>
#include <QString>

#include "KDSAnalysisControl.h"

namespace vornfuzz {

std::string RunAnalysisOutput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));

    QString errors;
    const bool found = KDSAnalysisControl::FindOutputFileErrors(bytes, errors);
    const QString listing = QString::fromLatin1(bytes.constData(), bytes.size());
    // A block of white space alone must come with a false flag, so found true with errors "  \n"
    // is a finding.
    if (found != !errors.trimmed().isEmpty()) return "the error flag does not match the error text";
    if (!errors.isEmpty()) {
        if (!listing.endsWith(errors)) return "the error block is not the end of the listing";
        const int start = listing.size() - errors.size();
        if (start > 0 && listing.at(start - 1) != QChar('\n')) return "the error block does not start a line";
        const int lineEnd = errors.indexOf(QChar('\n'));
        const QString first = lineEnd < 0 ? errors : errors.left(lineEnd);
        // Spaces, tabs and commas all separate words, so "*** ERROR, bad" gives "***", "ERROR",
        // "bad" and passes.
        const QStringList words = first.split(QRegularExpression("[ \t,]+"), Qt::SkipEmptyParts);
        if (words.size() < 2 || !words[0].contains('*') ||
            words[1].trimmed().toUpper() != QLatin1String("ERROR"))
            return "the error block starts with another line";
    }

    for (const char* answer : {"", "jobs/res\n"}) {
        const QString shown = KDSAnalysisControl::FormatOutputDelivery(bytes, VTString(answer));
        // With an answer, its length plus one is cut for the space before it: "jobs/res\n" removes
        // 10 characters.
        const QString cleaned = shown.left(shown.size() - (*answer ? static_cast<int>(strlen(answer)) + 1 : 0));
        if (cleaned.contains(QChar(8)) || cleaned.contains(QChar(11))) return "a backspace or vertical tab is shown";
        if (!cleaned.isEmpty() && cleaned.at(cleaned.size() - 1).isSpace()) return "the output ends in white space";
        if (*answer && !shown.endsWith(QStringLiteral(" ") + QString::fromLatin1(answer)))
            return "the answer does not follow the output";
    }
    return std::string();
}

}  // namespace vornfuzz
