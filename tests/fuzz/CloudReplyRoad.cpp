/*
 * Checks the cloud uploader's reply scanner and result HTML against any reply body. Each scanned
 * value must be a quoted piece of the body with no quote of its own. The HTML for a success status
 * and a failure status may hold no markup but its own fixed fragments. The model link built from
 * the scanned key may hold only ASCII letters, digits and percent-encoding output.
 */
#include "CloudReplyRoad.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "KDSCloudUploader.h"

namespace vornfuzz {

namespace {

// The base that both the result HTML and the model link below are built on; the link check skips
// it by its length.
const char* const kCloudFuzzBase = "https://upload.example.invalid";

// The result text's own markup, in the order it is written.
const char* const kResultMarkup[] = {"<h1>Upload Successful</h1>", "<p>Click <a href=\"",
                                     "\">here</a> to view your uploaded model.</p>",
                                     "<p>The link to the model is:</p><pre>", "</pre>",
                                     "<h1>Upload Failed</h1><p>", "</p>"};

// Every occurrence of each fixed fragment is removed first, so any '<', '>' or '"' left over came
// from the reply body.
std::string CheckResultHtml(QString html, int status) {
    for (const char* markup : kResultMarkup) html.replace(QString::fromLatin1(markup), QString());
    for (const QChar c : html)
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"'))
            return "markup from the reply in the result of status " + std::to_string(status) + ": " +
                   html.toStdString();
    return std::string();
}

}  // namespace

std::string RunCloudReplyRoad(const uint8_t* data, size_t size) {
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (const char* key : {"modelKey", "message", "apiErrorCode"}) {
        const QString value = KDSCloudUploader::ReplyValue(body, QString::fromLatin1(key));
        if (value.contains(QLatin1Char('"'))) return std::string("a quote in the value of ") + key;
        // A value that is not empty must appear in the body between two quotes, as scanned; an
        // empty value means the key was not found and is not checked.
        if (!value.isEmpty() && !body.contains(QLatin1Char('"') + value + QLatin1Char('"')))
            return std::string("the value of ") + key + " is not a quoted piece of the body";
    }
    // 200 yields the success markup and 400 the failure markup, so both branches of the HTML
    // builder see the body.
    for (const int status : {200, 400}) {
        const QString html = KDSCloudUploader::ResultHtmlForReply(QString::fromLatin1(kCloudFuzzBase), status, body);
        const std::string finding = CheckResultHtml(html, status);
        if (!finding.empty()) return finding;
    }
    // The link keeps the base address and a percent-encoded key.
    const QString link = QString::fromLatin1(kCloudFuzzBase) + QStringLiteral("/v/") +
                         QString::fromLatin1(QUrl::toPercentEncoding(KDSCloudUploader::ReplyValue(body, "modelKey")));
    // The 3 skips "/v/" after the base; what remains must use only the characters that
    // QUrl::toPercentEncoding leaves unencoded by default, plus '%'.
    for (const QChar c : link.mid(int(qstrlen(kCloudFuzzBase)) + 3))
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && QStringLiteral("-._~%").indexOf(c) < 0)
            return "an unencoded character in the model link";
    return std::string();
}

}  // namespace vornfuzz
