// The desktop's secret store through QtKeychain (the freedesktop secret
// service or KWallet). Each request runs its job to the end in a local event
// loop with a time-out, so a store that never answers counts as unavailable.
// Never falls back to a plain-text file.
#pragma once

#include "KDSSecretStore.h"

class KDSKeychainSecretStore : public KDSSecretStore {
public:
    explicit KDSKeychainSecretStore(const QString& service, int timeoutMs = 10000);

    Result Write(const QString& key, const QByteArray& value) override;
    Result Read(const QString& key, QByteArray* value) override;
    Result Remove(const QString& key) override;

private:
    QString m_service;
    int m_timeoutMs;
};
