// Sends a VTFx archive to the cloud viewing service over HTTPS and shows the
// link under which the service displays it. The service's product name,
// base address and the user's upload ID are settings ("cloud/..."); the
// upload ID is protected (see KDSSettings.h).
//
// An uploader serves one upload: made by the main window, it sends the
// archive (Upload), shows the service's answer in a result dialog, removes
// the archive and its folder and deletes itself.
#pragma once

#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QFile;
class QLineEdit;
class QNetworkAccessManager;
class QProgressDialog;
class QTextBrowser;
class QWidget;

class KDSCloudUploader : public QObject {
    Q_OBJECT

public:
    KDSCloudUploader(QObject* parent, const QString& productName, const QString& serviceUrl, const QString& uploadId);
    ~KDSCloudUploader() override;

    // The setting "cloud/cloudProductName"; when it is empty, the default
    // "DodudidEzodo", which is then stored.
    static QString GetCloudProductName();
    // The setting "cloud/cloudURL" without trailing '/' (paths are appended
    // to it); when it is empty, the service's address, which is then stored.
    static void GetCloudURL(QString& url);
    // Whether an upload may go to the address: https, or plain http to a
    // loopback address (IP literal).
    static bool IsAllowedServiceUrl(const QString& url);
    // Stores the empty upload ID, so that the next upload asks again.
    static void ClearUploadId();
    // The stored upload ID; when none is stored, the one the user types into
    // the upload-ID dialog (as typed, two characters at least), which is then
    // stored. Empty when the user gives none.
    static void GetUploadId(QString& uploadId, QWidget* parent);
    // Whether the network layer can make secure (TLS) connections.
    static bool IsSslSupported();
    // Tests: 1 or 0 stands for the network layer's answer; -1 asks it.
    static void SetSecureConnectionsOverride(int answer);

    // A value of the reply body: the text between the two double quotes
    // after the first "key" (quotes included, case-sensitive); empty when a
    // quote is missing. Escapes are not interpreted.
    static QString ReplyValue(const QString& body, const QString& key);
    // The result dialog's HTML for an HTTP status (not below 1) and body;
    // every outside text in it is escaped, the model key percent-encoded in
    // the link.
    static QString ResultHtmlForReply(const QString& serviceUrl, int status, const QString& body);

    // The progress dialog (0 to 100, no cancel button) with the text.
    void ShowProgress(const QString& text);
    // Starts sending the file under the model name; false when an upload of
    // this uploader was started already, the address is refused or the file
    // cannot be opened.
    bool Upload(const QString& path, const QString& modelName);
    // The folder that holds the file being sent; removed with everything in
    // it when the reply has been handled or the uploader goes.
    void KeepUploadFolder(std::unique_ptr<QTemporaryDir> folder) { m_pUploadFolder = std::move(folder); }

    const QString& GetProductName() const { return m_productName; }
    const QString& GetServiceUrl() const { return m_serviceUrl; }
    const QString& GetUploadIdText() const { return m_uploadId; }

public slots:
    void slot_SslErrors(const QList<QSslError>& errors);
    void slot_UpdateProgress(qint64 sent, qint64 total);
    void slot_Finished();

private:
    QWidget* ParentWidget() const;
    // Removes the archive and its folder.
    void RemoveUploadFile();

    QString m_productName;
    QString m_serviceUrl;
    QString m_uploadId;
    QFile* m_pUploadFile = nullptr;
    QNetworkAccessManager* m_pNetwork = nullptr;
    QPointer<QProgressDialog> m_pProgress;
    std::unique_ptr<QTemporaryDir> m_pUploadFolder;
};

// Asks for the upload ID, with the links to the user's account page and the
// sign-up page of the service.
class EnterUploadIDDialog : public QDialog {
    Q_OBJECT

public:
    EnterUploadIDDialog(QWidget* parent, const QString& productName, const QString& serviceUrl);

    QLineEdit* GetLineEdit() const { return m_pLineEdit; }
    QTextBrowser* GetBrowser() const { return m_pBrowser; }

private:
    QTextBrowser* m_pBrowser;
    QLineEdit* m_pLineEdit;
};

// Shows the HTML result of an upload, with an OK button.
class UploadResultDialog : public QDialog {
    Q_OBJECT

public:
    UploadResultDialog(QWidget* parent, const QString& html, const QString& title);

    QTextBrowser* GetBrowser() const { return m_pBrowser; }
    const QString& GetHtml() const { return m_html; }

private:
    QTextBrowser* m_pBrowser;
    QString m_html;
};
