// Sends a VTFx file to the cloud service. So far it knows the service's
// settings (product name, address, upload ID) and stands in for the upload
// itself: it shows its progress dialog and logs the upload it was asked for
// (KDSStandInLog), answering with what a test asked.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class QProgressDialog;
class QWidget;

class KDSCloudUploader : public QObject {
    Q_OBJECT

public:
    KDSCloudUploader(QObject* parent, const QString& productName, const QString& serviceUrl, const QString& uploadId);
    ~KDSCloudUploader() override;

    // The setting "cloud/cloudProductName"; when it is empty, the default
    // "DodudidEzodo", which is then stored.
    static QString GetCloudProductName();
    // The setting "cloud/cloudURL"; when it is empty, the service's address,
    // which is then stored.
    static void GetCloudURL(QString& url);
    // Stores the empty upload ID, so that the next upload asks again.
    static void ClearUploadId();
    // The stored upload ID; when none is stored, the one the user gives in
    // the upload-ID prompt (through the dialog service), which is then
    // stored. Empty when cancelled.
    static void GetUploadId(QString& uploadId, QWidget* parent);
    // Whether the network layer can make secure (HTTPS) connections.
    static bool SupportsSecureConnections();
    // Tests: 1 or 0 stands for the network layer's answer; -1 asks it.
    static void SetSecureConnectionsOverride(int answer);

    // The progress dialog (0 to 100, no cancel button) with the text.
    void ShowProgress(const QString& text);
    // Starts sending the file under the model name; false when it cannot
    // start.
    bool Upload(const QString& path, const QString& modelName);
    // The folder that holds the file being sent; removed with everything in
    // it when the uploader goes.
    void KeepUploadFolder(std::unique_ptr<QTemporaryDir> folder) { m_pUploadFolder = std::move(folder); }

    const QString& GetProductName() const { return m_productName; }
    const QString& GetServiceUrl() const { return m_serviceUrl; }
    const QString& GetUploadIdText() const { return m_uploadId; }

private:
    QString m_productName;
    QString m_serviceUrl;
    QString m_uploadId;
    QPointer<QProgressDialog> m_pProgress;
    std::unique_ptr<QTemporaryDir> m_pUploadFolder;
};
