// Sends a VTFx file to the cloud service. So far it knows the service's
// product name only.
#pragma once

#include <QObject>
#include <QString>

class KDSCloudUploader : public QObject {
    Q_OBJECT

public:
    explicit KDSCloudUploader(QObject* parent);
    ~KDSCloudUploader() override;

    // The setting "cloud/cloudProductName"; when it is empty, the default
    // "DodudidEzodo", which is then stored.
    static QString GetCloudProductName();
};
