// The desktop's secret store, through which the one protected setting (the
// upload identifier) is kept when the desktop offers one. The settings store
// reaches it through this small interface, so tests install their own.
#pragma once

#include <QByteArray>
#include <QString>

class KDSSecretStore {
public:
    // What a request gave: the store took or gave the value, has no entry
    // under the key, or did not answer (no store running, refused, timed out).
    enum Result { OK = 0, NOT_FOUND = 1, UNAVAILABLE = 2 };

    virtual ~KDSSecretStore() {}
    virtual Result Write(const QString& key, const QByteArray& value) = 0;
    virtual Result Read(const QString& key, QByteArray* value) = 0;
    virtual Result Remove(const QString& key) = 0;
};

// The store in use: the installed one, else the desktop's through QtKeychain.
KDSSecretStore* KDSGetSecretStore();
// Installs a store (not owned); null goes back to the desktop's.
void KDSSetSecretStore(KDSSecretStore* store);
