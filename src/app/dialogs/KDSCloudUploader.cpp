/*
 * Implements the cloud upload. Static helpers read and store the product name, service address and
 * encrypted upload ID in KDSSettings, and ask the user for the ID in EnterUploadIDDialog when none
 * is stored. Upload checks the address, opens the archive and posts it as one multipart form
 * field, with upload ID, application and model name percent-encoded in the query. uploadProgress
 * drives the progress dialog. When the reply finishes, slot_Finished turns status and body into
 * HTML through ReplyValue and ResultHtmlForReply, removes the archive, shows UploadResultDialog
 * and schedules the uploader's deletion. A file-level override lets tests fix the answer of
 * IsSslSupported.
 */
#include "KDSCloudUploader.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProgressDialog>
#include <QPushButton>
#include <QSslSocket>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSQStringToVTString.h"
#include "KDSSettings.h"

namespace {

// Settings key of the upload ID; it is read and written only through the encrypted-string helpers.
const char* const kUploadIdKey = "cloud/cloudUploadId";
// A reserved name that never resolves, until the service's address is known.
const char* const kDefaultServiceUrl = "https://upload.dodudid-ezodo.invalid";
// The same boundary is set on the multipart body of every upload instead of a generated one.
const char* const kMultipartBoundary = "wkmejxwp_Kmifywb72452x7oDb4wynBB66PJP3QZ";
// Sent as the uploadApp query value, percent-encoded like the other query values.
const char* const kUploadApplication = "Pelar Vorn (3.1-8)";

// -1 asks the network layer; 0 makes IsSslSupported false, and 1 or any other non-zero value makes
// it true, since only != 0 is tested.
int g_secureOverride = -1;

// Letters, digits and "-._~" unchanged, every other UTF-8 byte as %XX.
QString PercentEncoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// The address without the '/' at its end, so that appended paths do not
// start with "//".
QString WithoutTrailingSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/'))) url.chop(1);
    return url;
}

void PrintCloudError(const QString& text) {
    KDSGUIServices::PrintError(KDSGetGUIServices(), KDSQStringToVTString(text));
}

// Sizes the dialog and enlarges it for high screen resolutions.
void SizeCloudDialog(QWidget* parent, QDialog* dialog) {
    dialog->resize(450, 250);
    // Only a main-window parent scales the dialog; any other parent keeps 450 x 250.
    if (KDSMainWindow* window = qobject_cast<KDSMainWindow*>(parent)) window->ScaleForDpiFull(window, dialog);
}

// A text browser whose links open in the system's web browser.
QTextBrowser* NewLinkBrowser(QWidget* parent, const QString& html) {
    QTextBrowser* browser = new QTextBrowser(parent);
    // With setOpenLinks(false) the browser does not navigate inside itself; each clicked link goes
    // to the dialog service, which opens it outside.
    browser->setOpenLinks(false);
    QObject::connect(browser, &QTextBrowser::anchorClicked,
                     [](const QUrl& url) { KDSGetDialogService()->OpenUrl(url); });
    browser->setHtml(html);
    return browser;
}

}  // namespace

// ---------------------------------------------------------------------------
// Dialogs

EnterUploadIDDialog::EnterUploadIDDialog(QWidget* parent, const QString& productName, const QString& serviceUrl)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("EnterUploadIDDialog"));
    setWindowTitle(QStringLiteral("Enter your %1 Upload ID").arg(productName));
    // Product name and address are escaped before entering the HTML, so a '<' or '"' in the
    // settings cannot break the markup or the href attribute.
    const QString product = productName.toHtmlEscaped();
    const QString base = serviceUrl.toHtmlEscaped();
    const QString html =
        QStringLiteral("<h1>Welcome to ") + product + QStringLiteral("</h1>") + QStringLiteral("<p>Please enter your ") +
        product + QStringLiteral(" Upload ID in the field below.<p>") +
        QStringLiteral("<p>You find this value in your <a href=\"") + base +
        QStringLiteral("/myAccount\">My Account</a> page on ") + base + QStringLiteral("</p>") +
        QStringLiteral("<p>If you do not have an account on, please sign up <br> at <a href=\"") + base +
        QStringLiteral("/signup\">") + base + QStringLiteral("/signup</a> for a free account.");
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pBrowser = NewLinkBrowser(this, html);
    layout->addWidget(m_pBrowser);
    QHBoxLayout* idRow = new QHBoxLayout();
    idRow->addWidget(new QLabel(QStringLiteral("My Upload ID:"), this));
    m_pLineEdit = new QLineEdit(this);
    idRow->addWidget(m_pLineEdit);
    layout->addLayout(idRow);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    QPushButton* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // Not auto-default, so Enter in the ID field triggers OK rather than Cancel.
    cancel->setAutoDefault(false);
    QPushButton* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(cancel, SIGNAL(clicked()), this, SLOT(reject()));
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    m_pLineEdit->setFocus(Qt::OtherFocusReason);
}

UploadResultDialog::UploadResultDialog(QWidget* parent, const QString& html, const QString& title)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), m_html(html) {
    setObjectName(QStringLiteral("UploadResultDialog"));
    setWindowTitle(title);
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pBrowser = NewLinkBrowser(this, html);
    layout->addWidget(m_pBrowser);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    QPushButton* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    connect(ok, SIGNAL(clicked()), this, SLOT(accept()));
    ok->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------------------
// Settings

KDSCloudUploader::KDSCloudUploader(QObject* parent, const QString& productName, const QString& serviceUrl,
                                   const QString& uploadId)
    : QObject(parent), m_productName(productName), m_serviceUrl(serviceUrl), m_uploadId(uploadId) {}

KDSCloudUploader::~KDSCloudUploader() {
    // The QPointer reads null when the progress dialog is already gone, as after slot_Finished,
    // and deleting null does nothing; RemoveUploadFile then drops any archive and folder still
    // held.
    delete m_pProgress.data();
    RemoveUploadFile();
}

QString KDSCloudUploader::GetCloudProductName() {
    KDSSettings settings;
    QString name = KDSSettingsGetString(settings, "cloud/cloudProductName", QString());
    // The default is stored, so later reads find a value in the settings.
    if (name.isEmpty()) {
        name = QStringLiteral("DodudidEzodo");
        KDSSettingsSetString(settings, "cloud/cloudProductName", name);
    }
    return name;
}

void KDSCloudUploader::GetCloudURL(QString& url) {
    KDSSettings settings;
    url = KDSSettingsGetString(settings, "cloud/cloudURL", QString());
    if (url.isEmpty()) {
        url = QString::fromLatin1(kDefaultServiceUrl);
        KDSSettingsSetString(settings, "cloud/cloudURL", url);
    }
    // Trailing slashes are stripped only from the returned text; the stored setting is not
    // rewritten.
    url = WithoutTrailingSlashes(url);
}

bool KDSCloudUploader::IsAllowedServiceUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return scheme == QLatin1String("http") && QHostAddress(parsed.host()).isLoopback();
}

void KDSCloudUploader::ClearUploadId() {
    KDSSettings settings;
    KDSSettingsSetEncryptedString(settings, kUploadIdKey, QString());
}

void KDSCloudUploader::GetUploadId(QString& uploadId, QWidget* parent) {
    {
        KDSSettings settings;
        uploadId = KDSSettingsGetEncryptedString(settings, kUploadIdKey);
    }
    if (!uploadId.isEmpty()) return;
    QString serviceUrl;
    GetCloudURL(serviceUrl);
    EnterUploadIDDialog dialog(parent, GetCloudProductName(), serviceUrl);
    SizeCloudDialog(parent, &dialog);
    const bool accepted = KDSGetDialogService()->ExecDialog(&dialog) == QDialog::Accepted;
    const QString typed = dialog.GetLineEdit()->text();
    // The ID is kept only when the dialog was accepted and the text has two characters or more; a
    // single "a" is dropped and uploadId stays empty.
    if (!accepted || typed.size() < 2) return;
    uploadId = typed;
    KDSSettings settings;
    KDSSettingsSetEncryptedString(settings, kUploadIdKey, uploadId);
}

bool KDSCloudUploader::IsSslSupported() {
    if (g_secureOverride >= 0) return g_secureOverride != 0;
    return QSslSocket::supportsSsl();
}

void KDSCloudUploader::SetSecureConnectionsOverride(int answer) { g_secureOverride = answer; }

// ---------------------------------------------------------------------------
// The reply

QString KDSCloudUploader::ReplyValue(const QString& body, const QString& key) {
    // For the body {"message":"Bad id"} and key message: quotedKey is "message" with its quotes,
    // found at index 1; open is the quote after the colon, close is the next quote, and the result
    // is Bad id.
    const QString quotedKey = QLatin1Char('"') + key + QLatin1Char('"');
    const int keyAt = body.indexOf(quotedKey, 0, Qt::CaseSensitive);
    if (keyAt < 0) return QString();
    const int open = body.indexOf(QLatin1Char('"'), keyAt + quotedKey.size());
    if (open < 0) return QString();
    const int close = body.indexOf(QLatin1Char('"'), open + 1);
    if (close < 0) return QString();
    return body.mid(open + 1, close - open - 1);
}

QString KDSCloudUploader::ResultHtmlForReply(const QString& serviceUrl, int status, const QString& body) {
    // Any status other than 200 gives the failure page with the escaped "message" value, which is
    // empty when the body has none.
    if (status != 200)
        return QStringLiteral("<h1>Upload Failed</h1><p>%1</p>").arg(ReplyValue(body, QStringLiteral("message")).toHtmlEscaped());
    // The model key is percent-encoded before it is appended, then the whole link is HTML-escaped
    // once for use both in the href and in the pre block.
    const QString link = (serviceUrl + QStringLiteral("/v/") + PercentEncoded(ReplyValue(body, QStringLiteral("modelKey"))))
                             .toHtmlEscaped();
    return QStringLiteral("<h1>Upload Successful</h1>") + QStringLiteral("<p>Click <a href=\"") + link +
           QStringLiteral("\">here</a> to view your uploaded model.</p>") +
           QStringLiteral("<p>The link to the model is:</p><pre>") + link + QStringLiteral("</pre>");
}

// ---------------------------------------------------------------------------
// The upload

QWidget* KDSCloudUploader::ParentWidget() const { return qobject_cast<QWidget*>(parent()); }

void KDSCloudUploader::RemoveUploadFile() {
    // m_pUploadFile stays set after removal, so Upload keeps refusing on this uploader once an
    // upload has started.
    if (m_pUploadFile) {
        m_pUploadFile->close();
        m_pUploadFile->remove();
    }
    // Resetting the unique_ptr destroys the QTemporaryDir, which by default removes the folder
    // with its contents.
    m_pUploadFolder.reset();
}

void KDSCloudUploader::ShowProgress(const QString& text) {
    // The dialog is created once with its range and a start value of 1; later calls only change
    // the label.
    if (!m_pProgress) {
        m_pProgress = new QProgressDialog(ParentWidget());
        m_pProgress->setLabelText(text);
        m_pProgress->setRange(0, 100);
        m_pProgress->setCancelButton(nullptr);
        m_pProgress->setMinimumDuration(0);
        m_pProgress->show();
        m_pProgress->setValue(1);
    }
    m_pProgress->setLabelText(text);
    // Processing events, except user input, lets the dialog paint while the caller is busy,
    // without letting the user act meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool KDSCloudUploader::Upload(const QString& path, const QString& modelName) {
    if (m_pUploadFile) return false;
    // Only a secure address is ever sent to (plain http to this machine for
    // tests).
    if (!IsAllowedServiceUrl(m_serviceUrl)) return false;
    ShowProgress(QStringLiteral("Preparing upload to ") + m_productName + QStringLiteral("..."));
    // The file is a child of the uploader and serves as the part's body device, so it must stay
    // open until the reply finishes; this is why removal waits for slot_Finished.
    m_pUploadFile = new QFile(path, this);
    if (!m_pUploadFile->open(QIODevice::ReadOnly)) return false;

    QHttpMultiPart* body = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    body->setBoundary(kMultipartBoundary);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"vtfx\" filename=\"upload.vtfx\""));
    part.setBodyDevice(m_pUploadFile);
    body->append(part);

    const QString address = m_serviceUrl + QStringLiteral("/api/v1/models?uploadId=") + PercentEncoded(m_uploadId) +
                            QStringLiteral("&uploadApp=") + PercentEncoded(QString::fromLatin1(kUploadApplication)) +
                            QStringLiteral("&name=") + PercentEncoded(modelName);
    m_pNetwork = new QNetworkAccessManager(this);
    QNetworkReply* reply = m_pNetwork->post(QNetworkRequest(QUrl(address, QUrl::StrictMode)), body);
    // The body becomes a child of the reply, so it is freed when the reply is deleted in
    // slot_Finished.
    body->setParent(reply);
    // String-based connections: the signal and slot signatures must match these texts exactly, or
    // nothing is connected.
    connect(reply, SIGNAL(sslErrors(QList<QSslError>)), this, SLOT(slot_SslErrors(QList<QSslError>)));
    connect(reply, SIGNAL(finished()), this, SLOT(slot_Finished()));
    connect(reply, SIGNAL(uploadProgress(qint64, qint64)), this, SLOT(slot_UpdateProgress(qint64, qint64)));
    ShowProgress(QStringLiteral("Uploading file to ") + m_productName + QStringLiteral("..."));
    return true;
}

void KDSCloudUploader::slot_SslErrors(const QList<QSslError>& errors) {
    QString text = QStringLiteral("Cloud upload SSL errors:");
    // Each error is appended with its index, e.g. "  [0] ...  [1] ...".
    for (int i = 0; i < errors.size(); ++i) text += QStringLiteral("  [%1] %2").arg(i).arg(errors[i].errorString());
    PrintCloudError(text);
}

void KDSCloudUploader::slot_UpdateProgress(qint64 sent, qint64 total) {
    if (!m_pProgress) return;
    // 512 of 2048 bytes gives 25; a total of 0 or less, which means unknown, gives 100.
    m_pProgress->setValue(total > 0 ? int(double(sent) / double(total) * 100.0) : 100);
}

void KDSCloudUploader::slot_Finished() {
    // Only reply signals lead here; without a reply as sender nothing is done.
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply) return;
    delete m_pProgress.data();
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status attribute, when no HTTP answer arrived, the status is 0 and takes the
    // network-error branch.
    const int status = statusValue.isValid() ? statusValue.toInt() : 0;
    QString html;
    if (status < 1) {
        html = QStringLiteral("<h1>Error During Upload</h1><p>%1</p>").arg(reply->errorString().toHtmlEscaped());
        PrintCloudError(QStringLiteral("Network error during cloud upload: %1 (netErr=%2)")
                            .arg(reply->errorString(), QString::number(int(reply->error()))));
    } else {
        const QString body = QString::fromUtf8(reply->readAll());
        html = ResultHtmlForReply(m_serviceUrl, status, body);
        if (status != 200) {
            const QString apiErrorCode = ReplyValue(body, QStringLiteral("apiErrorCode"));
            PrintCloudError(QStringLiteral("Cloud upload failed: %1 (statusCode=%2) apiErrorCode=%3")
                                .arg(ReplyValue(body, QStringLiteral("message")), QString::number(status),
                                     apiErrorCode));
            // The service rejected the ID, so it is cleared and the next GetUploadId asks the user
            // again.
            if (apiErrorCode == QLatin1String("ERR_ILLEGAL_UPLOAD_ID")) ClearUploadId();
        }
    }
    // The archive is not needed any more, whatever the dialog does.
    reply->deleteLater();
    // The archive goes before the result dialog, so it is removed even while the dialog stays
    // open.
    RemoveUploadFile();
    {
        // The scope destroys the dialog before the uploader schedules its own deletion.
        UploadResultDialog dialog(ParentWidget(), html, QStringLiteral("Upload to ") + m_productName);
        SizeCloudDialog(ParentWidget(), &dialog);
        KDSGetDialogService()->ExecDialog(&dialog);
    }
    // The uploader deletes itself once the result has been shown; nothing may use it after its
    // reply finishes.
    deleteLater();
}
