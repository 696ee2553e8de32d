#include "KDSCloudUploader.h"

#include <QProgressDialog>
#include <QSslSocket>
#include <QWidget>

#include "KDSDialogService.h"
#include "KDSSettings.h"
#include "KDSStandInLog.h"

namespace {

const char* const kUploadIdKey = "cloud/cloudUploadId";
// A reserved name that never resolves, until the service's address is known.
const char* const kDefaultServiceUrl = "https://upload.dodudid-ezodo.invalid/";

int g_secureOverride = -1;

}  // namespace

KDSCloudUploader::KDSCloudUploader(QObject* parent, const QString& productName, const QString& serviceUrl,
                                   const QString& uploadId)
    : QObject(parent), m_productName(productName), m_serviceUrl(serviceUrl), m_uploadId(uploadId) {}

KDSCloudUploader::~KDSCloudUploader() { delete m_pProgress.data(); }

QString KDSCloudUploader::GetCloudProductName() {
    KDSSettings settings;
    QString name = KDSSettingsGetString(settings, "cloud/cloudProductName", QString());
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
}

void KDSCloudUploader::ClearUploadId() {
    KDSSettings settings;
    KDSSettingsSetEncryptedString(settings, kUploadIdKey, QString());
}

void KDSCloudUploader::GetUploadId(QString& uploadId, QWidget* parent) {
    KDSSettings settings;
    uploadId = KDSSettingsGetEncryptedString(settings, kUploadIdKey);
    if (!uploadId.isEmpty()) return;
    bool accepted = false;
    uploadId = KDSGetDialogService()->GetText(parent, QStringLiteral("Upload ID"),
                                              QStringLiteral("Please enter your upload ID:"), &accepted);
    if (!accepted) uploadId.clear();
    uploadId = uploadId.trimmed();
    if (!uploadId.isEmpty()) KDSSettingsSetEncryptedString(settings, kUploadIdKey, uploadId);
}

bool KDSCloudUploader::SupportsSecureConnections() {
    if (g_secureOverride >= 0) return g_secureOverride != 0;
    return QSslSocket::supportsSsl();
}

void KDSCloudUploader::SetSecureConnectionsOverride(int answer) { g_secureOverride = answer; }

void KDSCloudUploader::ShowProgress(const QString& text) {
    if (!m_pProgress) {
        m_pProgress = new QProgressDialog(qobject_cast<QWidget*>(parent()));
        m_pProgress->setRange(0, 100);
        m_pProgress->setCancelButton(nullptr);
        m_pProgress->setMinimumDuration(0);
    }
    m_pProgress->setLabelText(text);
    m_pProgress->show();
}

bool KDSCloudUploader::Upload(const QString& path, const QString& modelName) {
    KDSStandInLog::Record("KDSCloudUploader::Upload " + path.toStdString() + " " + modelName.toStdString());
    // Only a secure address is ever sent to.
    if (!m_serviceUrl.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) return false;
    return KDSStandInLog::GetAnswer("KDSCloudUploader::Upload", 1) != 0;
}
