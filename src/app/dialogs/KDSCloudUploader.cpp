#include "KDSCloudUploader.h"

#include "KDSSettings.h"

KDSCloudUploader::KDSCloudUploader(QObject* parent) : QObject(parent) {}

KDSCloudUploader::~KDSCloudUploader() {}

QString KDSCloudUploader::GetCloudProductName() {
    KDSSettings settings;
    QString name = KDSSettingsGetString(settings, "cloud/cloudProductName", QString());
    if (name.isEmpty()) {
        name = QStringLiteral("DodudidEzodo");
        KDSSettingsSetString(settings, "cloud/cloudProductName", name);
    }
    return name;
}
