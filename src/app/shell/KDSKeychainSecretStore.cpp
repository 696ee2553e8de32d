/*
 * Implements the three secret store requests the same way: each builds a QtKeychain job for the
 * service name, sets its key and hands it to RunJob. RunJob blocks in a local event loop until the
 * job finishes or the time-out fires, then maps the outcome to OK, NOT_FOUND or UNAVAILABLE. Read
 * copies the binary data out in the finish callback, while the job is still alive.
 */
#include "KDSKeychainSecretStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <qt5keychain/keychain.h>

namespace {

// Runs the job to its end or the time-out; `done` sees the job when it
// finished without error. The job is deleted later.
KDSSecretStore::Result RunJob(QKeychain::Job* job, int timeoutMs,
                              const std::function<void(QKeychain::Job*)>& done = nullptr) {
    // With no application object no event loop can run, so the job is deleted at once and the
    // store counts as unavailable.
    if (!QCoreApplication::instance()) {
        delete job;
        return KDSSecretStore::UNAVAILABLE;
    }
    // Auto-delete is off so the job stays alive after it finishes and its error can still be read
    // below; deleteLater at the end disposes of it.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&]() {
        finished = true;
        if (done && job->error() == QKeychain::NoError) done(job);
        loop.quit();
    });
    // If the time-out quits the loop first, finished stays false and the result is UNAVAILABLE.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // The loop is entered only if start() has not already finished the job; user input is held
    // back while it waits.
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Any error other than EntryNotFound, and a time-out, both give UNAVAILABLE.
    KDSSecretStore::Result result = KDSSecretStore::UNAVAILABLE;
    if (finished) {
        if (job->error() == QKeychain::NoError)
            result = KDSSecretStore::OK;
        else if (job->error() == QKeychain::EntryNotFound)
            result = KDSSecretStore::NOT_FOUND;
    }
    job->deleteLater();
    return result;
}

}  // namespace

KDSKeychainSecretStore::KDSKeychainSecretStore(const QString& service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs) {}

KDSSecretStore::Result KDSKeychainSecretStore::Write(const QString& key, const QByteArray& value) {
    QKeychain::WritePasswordJob* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setBinaryData(value);
    return RunJob(job, m_timeoutMs);
}

KDSSecretStore::Result KDSKeychainSecretStore::Read(const QString& key, QByteArray* value) {
    QKeychain::ReadPasswordJob* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    QByteArray data;
    const Result result = RunJob(job, m_timeoutMs, [&data](QKeychain::Job* finished) {
        data = static_cast<QKeychain::ReadPasswordJob*>(finished)->binaryData();
    });
    // The caller's value is written only on OK; a null value pointer is allowed and only the
    // result is returned.
    if (result == OK && value) *value = data;
    return result;
}

KDSSecretStore::Result KDSKeychainSecretStore::Remove(const QString& key) {
    QKeychain::DeletePasswordJob* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return RunJob(job, m_timeoutMs);
}
