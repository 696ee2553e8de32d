// The cloud upload against a stand-in service on this machine (https with a
// test CA, see CloudUploadServer.h): the request, the replies and what the
// result dialog shows of them, the archive's removal, the upload ID and its
// dialog, and the addresses an upload may go to.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <memory>
#include <string>
#include <vector>

#include "CloudUploadServer.h"
#include "KDSCloudUploader.h"
#include "KDSMainWindow.h"
#include "KDSSettings.h"
#include "ShellTestSupport.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace clouduploadertest {

// The multipart boundary the uploader is expected to use. The tests look for it in the
// Content-Type header and around the body's one part, so a different boundary in the uploader must
// be copied here as well.
const char* const kBoundary = "wkmejxwp_Kmifywb72452x7oDb4wynBB66PJP3QZ";

// What one upload gave: whether it started, the result dialog's HTML and
// title, and whether the archive's folder was still there afterwards.
struct UploadOutcome {
    // Upload's return value for the first call. It stays false when the archive could not be
    // written, because the function then returns before any uploader exists.
    bool started = false;
    // True only when the uploader object was destroyed within the wait, which is seen as its
    // QPointer turning null.
    bool finished = false;
    // Counts the result dialogs that were executed. The html and title fields hold the text of the
    // last one.
    int resultDialogs = 0;
    QString html;
    QString title;
    // Starts as true, and an outcome that returns before the archive is written keeps that value.
    // Otherwise it is set after the uploader ends.
    bool folderLeft = true;
};

// An archive-like file (the ZIP signature, a NUL and bytes of every value).
QByteArray CloudTestArchiveBytes() {
    // The four signature bytes, then 600 bytes cycling through 0 to 255: values 0 to 87 appear
    // three times and the rest twice. This puts NUL, CR and LF bytes into the data, and the
    // multipart body must carry them unchanged.
    QByteArray bytes("PK\x03\x04", 4);
    for (int i = 0; i < 600; ++i) bytes.append(char(i % 256));
    return bytes;
}

// Answers the result dialog and records it; the upload-ID dialog gets the
// next typed text.
void RecordCloudDialogs(shelltest::FakeDialogService& dialogs, UploadOutcome* outcome, std::vector<QString>* typed,
                        std::vector<QString>* asked) {
    // Replaces any earlier handler. The lambda keeps raw pointers, so each caller must reset
    // onExec before those objects go away. A return of 1 accepts the dialog and 0 rejects it.
    dialogs.onExec = [outcome, typed, asked](QDialog* dialog) {
        // A result dialog is always accepted. With a null outcome it is only accepted, not
        // recorded.
        if (UploadResultDialog* result = qobject_cast<UploadResultDialog*>(dialog)) {
            if (outcome) {
                ++outcome->resultDialogs;
                outcome->html = result->GetHtml();
                outcome->title = result->windowTitle();
            }
            return 1;
        }
        if (EnterUploadIDDialog* prompt = qobject_cast<EnterUploadIDDialog*>(dialog)) {
            if (asked) asked->push_back(prompt->windowTitle());
            // With no list or no text left, the prompt is cancelled. Typed texts are used front
            // first, so the list order is the order of the prompts.
            if (!typed || typed->empty()) return 0;
            prompt->GetLineEdit()->setText(typed->front());
            typed->erase(typed->begin());
            return 1;
        }
        // Any other dialog is rejected without being looked at.
        return 0;
    };
}

// Sends the bytes from a private folder through a new uploader and waits
// until the uploader is gone.
UploadOutcome RunCloudUpload(WindowApp& app, shelltest::FakeDialogService& dialogs, const QString& baseUrl,
                             const QString& uploadId, const QString& modelName,
                             const QByteArray& bytes = CloudTestArchiveBytes()) {
    UploadOutcome outcome;
    // Both lists are null here, so an upload-ID prompt during the upload would be cancelled.
    RecordCloudDialogs(dialogs, &outcome, nullptr, nullptr);
    // The folder is on the heap because the uploader takes it over at KeepUploadFolder. Its
    // removal then follows the uploader's lifetime, and that is what folderLeft checks. The path
    // is read first because the pointer is moved away later.
    std::unique_ptr<QTemporaryDir> folder(new QTemporaryDir());
    const QString folderPath = folder->path();
    const QString path = folder->filePath("pelarCloudUploadFile.vtfx");
    {
        // The inner scope closes the file, so its bytes are on disk before the uploader opens it.
        QFile file(path);
        // The folder is removed as the unique_ptr goes out of scope, but folderLeft keeps its
        // default of true.
        if (!file.open(QIODevice::WriteOnly)) return outcome;
        file.write(bytes);
    }
    // The QPointer turns null when the uploader is deleted, however that happens. The wait loop
    // below depends on this.
    QPointer<KDSCloudUploader> uploader =
        new KDSCloudUploader(app.window.get(), QStringLiteral("DodudidEzodo"), baseUrl, uploadId);
    uploader->KeepUploadFolder(std::move(folder));
    outcome.started = uploader->Upload(path, modelName);
    if (!outcome.started) {
        // A refused uploader is deleted here, and the folder it owns goes with it. That is why a
        // refused upload still reports folderLeft as false.
        delete uploader.data();
    } else {
        // Upload a second time: refused while the first runs.
        EXPECT_FALSE(uploader->Upload(path, modelName));
        // The uploader is given at most 60 s to finish and delete itself.
        QElapsedTimer timer;
        timer.start();
        while (uploader && timer.elapsed() < 60000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            // processEvents alone does not carry out deleteLater requests made outside a running
            // event loop. Deferred deletions are therefore delivered explicitly, or the uploader
            // would remain until the timeout.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Stays false after a timeout, and the test's assertions on finished then stop the test.
        outcome.finished = !uploader;
    }
    // Checked once the uploader is gone. Because the uploader owned the folder, the folder's
    // absence shows that the uploader's end removed it.
    outcome.folderLeft = QFileInfo::exists(folderPath);
    // The handler captures the local outcome, so it must not outlive this call.
    dialogs.onExec = nullptr;
    return outcome;
}

}  // namespace clouduploadertest

using clouduploadertest::RunCloudUpload;
using clouduploadertest::UploadOutcome;

// The upload ID and the model name go into the query percent-encoded: "a&b" becomes a%26b, spaces
// become %20, and the UTF-8 "ø" becomes %C3%B8. The archive goes as the only part of a multipart
// body.
TEST_F(ShellTest, CloudUploadPostsTheArchiveAsOnePartWithEncodedNames) {
    WindowApp app;
    vorncloud::TrustTestCA trust;
    ASSERT_TRUE(trust.IsValid());
    vorncloud::CloudUploadServer server;
    ASSERT_TRUE(server.IsRunning());
    // With modelKey "K7x", the result dialog is expected to show BaseUrl() + "/v/K7x".
    server.SetReply(200, "{\"modelKey\": \"K7x\"}");
    const UploadOutcome outcome = RunCloudUpload(app, dialogs, server.BaseUrl(), "a&b", QString::fromUtf8("frame test \xC3\xB8"));
    ASSERT_TRUE(outcome.started);
    ASSERT_TRUE(outcome.finished);
    ASSERT_EQ(server.RequestCount(), 1);
    const QJsonObject request = server.Request(1);
    EXPECT_EQ(request["method"].toString(), "POST");
    EXPECT_EQ(request["path"].toString(),
              "/api/v1/models?uploadId=a%26b&uploadApp=Pelar%20Vorn%20%283.1-8%29&name=frame%20test%20%C3%B8");
    const QString contentType = request["headers"].toObject()["Content-Type"].toString();
    EXPECT_TRUE(contentType.startsWith("multipart/form-data; boundary=")) << contentType.toStdString();
    EXPECT_TRUE(contentType.contains(clouduploadertest::kBoundary)) << contentType.toStdString();

    // One part: its two headers, then the archive's bytes.
    const QByteArray body = server.RequestBody(1);
    const QByteArray opening = QByteArray("--") + clouduploadertest::kBoundary + "\r\n";
    ASSERT_TRUE(body.startsWith(opening)) << body.left(80).toStdString();
    // The first blank line ends the part's headers. Splitting on '\n' and trimming drops each
    // '\r', so exactly two header lines must be present.
    const int headersEnd = body.indexOf("\r\n\r\n");
    ASSERT_GT(headersEnd, 0);
    const QList<QByteArray> headers = body.mid(opening.size(), headersEnd - opening.size()).split('\n');
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0].trimmed(), "Content-Type: application/octet-stream");
    EXPECT_EQ(headers[1].trimmed(), "Content-Disposition: form-data; name=\"vtfx\" filename=\"upload.vtfx\"");
    const QByteArray closing = QByteArray("\r\n--") + clouduploadertest::kBoundary + "--\r\n";
    ASSERT_TRUE(body.endsWith(closing));
    // The payload lies between the blank line and the closing delimiter. For a body of n bytes,
    // headers ending at h and a closing of c bytes, that is n - h - 4 - c bytes, which must equal
    // the test archive.
    EXPECT_EQ(body.mid(headersEnd + 4, body.size() - headersEnd - 4 - closing.size()),
              clouduploadertest::CloudTestArchiveBytes());

    EXPECT_EQ(outcome.resultDialogs, 1);
    EXPECT_EQ(outcome.title, "Upload to DodudidEzodo");
    EXPECT_TRUE(outcome.html.startsWith("<h1>Upload Successful</h1>")) << outcome.html.toStdString();
    EXPECT_TRUE(outcome.html.contains("<pre>" + server.BaseUrl() + "/v/K7x</pre>")) << outcome.html.toStdString();
    // After a successful upload, the archive's folder is gone.
    EXPECT_FALSE(outcome.folderLeft);
}

TEST_F(ShellTest, CloudUploadShowsEveryKindOfReplyAsEscapedText) {
    WindowApp app;
    vorncloud::TrustTestCA trust;
    ASSERT_TRUE(trust.IsValid());
    vorncloud::CloudUploadServer server;
    ASSERT_TRUE(server.IsRunning());
    const QString base = server.BaseUrl();
    // The command window's lines (its errors are the dark red "warning:" kind).
    shelltest::RecordedOutput printed;
    app.Services()->SetOutput(&printed);
    // Only status 200 counts as success. A 200 reply without modelKey still succeeds, with an
    // empty key in the link. 201 and 204 are shown as failures. A message is HTML-escaped in the
    // dialog but printed raw in the command window. A message with an escaped quote is cut at the
    // backslash.
    const struct {
        int status;
        const char* body;
        const char* htmlPart;
        const char* errorLine;  // the command window's error, "" for none
    } cases[] = {
        {200, "{\"modelKey\": \"k1\"}", "<h1>Upload Successful</h1>", ""},
        {200, "{}", "/v/</pre>", ""},
        {200, "{\"modelKey\": \"a b<x>&\"}", "/v/a%20b%3Cx%3E%26</pre>", ""},
        {201, "{\"message\": \"made\"}", "<h1>Upload Failed</h1><p>made</p>",
         "Cloud upload failed: made (statusCode=201) apiErrorCode="},
        {204, "", "<h1>Upload Failed</h1><p></p>", "Cloud upload failed:  (statusCode=204) apiErrorCode="},
        {400, "{\"message\": \"<b>bold</b> %2\", \"apiErrorCode\": \"ERR_X\"}",
         "<h1>Upload Failed</h1><p>&lt;b&gt;bold&lt;/b&gt; %2</p>",
         "Cloud upload failed: <b>bold</b> %2 (statusCode=400) apiErrorCode=ERR_X"},
        {500, "{\"message\": \"cut \\\" here\"}", "<p>cut \\</p>", "Cloud upload failed: cut \\ (statusCode=500) apiErrorCode="},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the size check sees only this upload's lines.
        printed.printed.clear();
        server.SetReply(c.status, QString::fromUtf8(c.body));
        const UploadOutcome outcome = RunCloudUpload(app, dialogs, base, "id-1", "m");
        ASSERT_TRUE(outcome.finished) << c.status << " " << c.body;
        EXPECT_TRUE(outcome.html.contains(QString::fromUtf8(c.htmlPart))) << outcome.html.toStdString();
        // No reply may put a raw tag into the dialog's HTML.
        EXPECT_FALSE(outcome.html.contains("<b>")) << outcome.html.toStdString();
        if (*c.errorLine) {
            ASSERT_EQ(printed.printed.size(), 1u) << c.body;
            EXPECT_EQ(printed.printed[0], std::string("warning:") + c.errorLine);
        } else {
            // gtest evaluates the streamed message only on failure, and then the list is not
            // empty, so front() is valid there.
            EXPECT_TRUE(printed.printed.empty()) << printed.printed.front();
        }
        // The folder is removed whatever the status.
        EXPECT_FALSE(outcome.folderLeft) << c.status << " " << c.body;
    }
}

TEST_F(ShellTest, CloudUploadForgetsAnIllegalUploadIdAndTheNextUploadAsks) {
    WindowApp app;
    vorncloud::TrustTestCA trust;
    vorncloud::CloudUploadServer server;
    ASSERT_TRUE(server.IsRunning());
    {
        KDSSettings settings;
        // The stored ID is written encrypted, and GetUploadId then returns it without opening any
        // dialog.
        KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", "stored-id");
    }
    QString id;
    KDSCloudUploader::GetUploadId(id, app.window.get());
    EXPECT_EQ(id, "stored-id");
    EXPECT_TRUE(dialogs.execedDialogs.empty());

    // A 403 reply with ERR_ILLEGAL_UPLOAD_ID is expected to make the uploader forget the stored
    // ID.
    server.SetReply(403, "{\"message\": \"no\", \"apiErrorCode\": \"ERR_ILLEGAL_UPLOAD_ID\"}");
    const UploadOutcome outcome = RunCloudUpload(app, dialogs, server.BaseUrl(), id, "m");
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.folderLeft);
    std::vector<QString> typed = {"new-id"};
    std::vector<QString> asked;
    clouduploadertest::RecordCloudDialogs(dialogs, nullptr, &typed, &asked);
    KDSCloudUploader::GetUploadId(id, app.window.get());
    dialogs.onExec = nullptr;
    // The forgotten ID causes exactly one prompt, and the typed text becomes the new ID.
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(id, "new-id");
}

TEST_F(ShellTest, CloudUploadNetworkFailuresEndInTheErrorDialog) {
    WindowApp app;
    shelltest::RecordedOutput printed;
    app.Services()->SetOutput(&printed);
    std::vector<std::string>& errors = printed.printed;
    // Nothing listens: the connection is refused.
    UploadOutcome outcome = RunCloudUpload(app, dialogs, "https://127.0.0.1:1", "id-1", "m");
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.html.startsWith("<h1>Error During Upload</h1><p>")) << outcome.html.toStdString();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("warning:Network error during cloud upload: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("(netErr=1)"), std::string::npos) << errors[0];
    EXPECT_FALSE(outcome.folderLeft);

    // The service's certificate from a CA not trusted: the TLS errors are
    // printed and not ignored, nothing reaches the service.
    vorncloud::CloudUploadServer server;
    // This test installs no TrustTestCA, so the server's certificate does not verify.
    ASSERT_TRUE(server.IsRunning());
    errors.clear();
    outcome = RunCloudUpload(app, dialogs, server.BaseUrl(), "id-1", "m");
    ASSERT_TRUE(outcome.finished);
    // The SSL errors line is printed first, then the network error. Since the handshake fails, no
    // request is recorded.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("warning:Cloud upload SSL errors:  [0] ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind("warning:Network error during cloud upload: ", 0), 0u) << errors[1];
    EXPECT_TRUE(outcome.html.startsWith("<h1>Error During Upload</h1>"));
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_FALSE(outcome.folderLeft);
}

// https is allowed to any host, and the scheme is matched regardless of case. http is allowed only
// to loopback addresses such as 127.x.x.x and [::1], not to "localhost" by name. Other schemes, an
// empty text, a host-less https address and a text without a scheme are all refused.
TEST_F(ShellTest, CloudUploadGoesOnlyToHttpsOrThisMachine) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {{"https://upload.example.invalid", true}, {"HTTPS://upload.example.invalid", true},
                 {"http://127.0.0.1:8080", true},          {"http://127.3.4.5", true},
                 {"http://[::1]:99", true},                {"http://upload.example.invalid", false},
                 {"http://10.0.0.1", false},               {"http://localhost:80", false},
                 {"ftp://127.0.0.1", false},               {"", false},
                 {"https://", false},                      {"upload.example.invalid", false}};
    for (const auto& c : cases) EXPECT_EQ(KDSCloudUploader::IsAllowedServiceUrl(c.url), c.allowed) << c.url;

    // Upload itself refuses such an address: nothing is sent, the file stays
    // until the uploader goes.
    WindowApp app;
    const UploadOutcome outcome = RunCloudUpload(app, dialogs, "http://upload.example.invalid", "id-1", "m");
    EXPECT_FALSE(outcome.started);
    // RunCloudUpload deleted the refused uploader, and the folder went with it.
    EXPECT_FALSE(outcome.folderLeft);
}

// Values are read by scanning the text for quoted strings. The key is matched with its case, an
// unterminated value gives an empty string, and a backslash-quote is not unescaped, so the value
// ends at that quote.
TEST_F(ShellTest, CloudUploadReadsReplyValuesAsPlainText) {
    const struct {
        const char* body;
        const char* key;
        const char* value;
    } cases[] = {{"{\"modelKey\": \"abc\"}", "modelKey", "abc"},
                 {"{\"modelkey\": \"abc\"}", "modelKey", ""},
                 {"{\"modelKey\": \"\"}", "modelKey", ""},
                 {"{\"modelKey\": \"abc", "modelKey", ""},
                 {"{\"modelKey\"", "modelKey", ""},
                 {"{\"message\": \"a \\\" b\"}", "message", "a \\"},
                 {"{\"message\": 12, \"x\": \"y\"}", "message", "x"},
                 {"\"message\"\"\"", "message", ""},
                 {"", "message", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(KDSCloudUploader::ReplyValue(QString::fromUtf8(c.body), c.key), QString::fromUtf8(c.value)) << c.body;
}

TEST_F(ShellTest, CloudUploadIdIsAskedUntrimmedAndKeptOnlyInTheSecretStore) {
    WindowApp app;
    // The secret store is marked available, so the ID may be kept there.
    secrets.available = true;
    std::vector<QString> typed = {"x", " id7 "};
    std::vector<QString> asked;
    clouduploadertest::RecordCloudDialogs(dialogs, nullptr, &typed, &asked);
    // One character counts as none: nothing stored.
    QString id = "before";
    KDSCloudUploader::GetUploadId(id, app.window.get());
    EXPECT_EQ(id, QString());
    EXPECT_FALSE(secrets.values.contains("cloud/cloudUploadId"));
    // Taken as typed.
    KDSCloudUploader::GetUploadId(id, app.window.get());
    EXPECT_EQ(id, " id7 ");
    EXPECT_EQ(secrets.values.value("cloud/cloudUploadId"), QByteArray(" id7 "));
    // The settings file holds neither the ID nor its key name.
    EXPECT_EQ(SettingsFileText().find("id7"), std::string::npos);
    EXPECT_EQ(SettingsFileText().find("cloudUploadId"), std::string::npos);
    // Stored: used without asking.
    KDSCloudUploader::GetUploadId(id, app.window.get());
    EXPECT_EQ(id, " id7 ");
    // The third call did not ask, so only two prompts so far.
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], "Enter your DodudidEzodo Upload ID");
    // Cleared: asked again, cancelled gives none.
    KDSCloudUploader::ClearUploadId();
    EXPECT_FALSE(secrets.values.contains("cloud/cloudUploadId"));
    KDSCloudUploader::GetUploadId(id, app.window.get());
    EXPECT_EQ(id, QString());
    // After ClearUploadId, the prompt returns; with no typed text left it is cancelled, and the ID
    // comes back empty.
    EXPECT_EQ(asked.size(), 3u);
    dialogs.onExec = nullptr;
}

// The URL stored in the settings loses a trailing '/' when read back. The dialogs show the product
// name, the sign-up address and the model key as text, not as markup, and the model key is
// percent-encoded in the link.
TEST_F(ShellTest, CloudUploadSettingsAndTheUploadIdDialogEscapeTheirTexts) {
    WindowApp app;
    QString url;
    KDSCloudUploader::GetCloudURL(url);
    EXPECT_EQ(url, "https://upload.dodudid-ezodo.invalid");
    {
        KDSSettings settings;
        EXPECT_EQ(KDSSettingsGetString(settings, "cloud/cloudURL", QString()), url);
        // A stored address loses its '/' at the end.
        KDSSettingsSetString(settings, "cloud/cloudURL", "https://other.example.invalid/");
    }
    KDSCloudUploader::GetCloudURL(url);
    EXPECT_EQ(url, "https://other.example.invalid");
    EXPECT_EQ(KDSCloudUploader::GetCloudProductName(), "DodudidEzodo");

    EnterUploadIDDialog dialog(app.window.get(), "<i>Prod</i>", "https://x.invalid/\"a<b>");
    EXPECT_EQ(dialog.windowTitle(), "Enter your <i>Prod</i> Upload ID");
    const QString text = dialog.GetBrowser()->toPlainText();
    EXPECT_TRUE(text.contains("Welcome to <i>Prod</i>")) << text.toStdString();
    EXPECT_TRUE(text.contains("https://x.invalid/\"a<b>/signup")) << text.toStdString();
    UploadResultDialog result(app.window.get(), KDSCloudUploader::ResultHtmlForReply(
                                                    "https://x.invalid", 200, "{\"modelKey\": \"<script>k\"}"),
                              "Upload to P");
    EXPECT_TRUE(result.GetBrowser()->toPlainText().contains("https://x.invalid/v/%3Cscript%3Ek"))
        << result.GetBrowser()->toPlainText().toStdString();
}
