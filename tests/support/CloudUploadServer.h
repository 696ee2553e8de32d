// A stand-in of the cloud viewing service for the upload tests: Python's
// http.server (tests/support/cloud_upload_server.py) on 127.0.0.1, over
// https with a certificate of a test CA made by openssl at test time, or
// plain http. It records every request and answers what the test set.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <memory>

#include "TestSupport.h"

namespace vorncloud {

// The test CA and the server's certificate for 127.0.0.1, made once per
// test program; empty paths when openssl failed.
struct TestCertificates {
    QString caPath;
    QString certPath;
    QString keyPath;
};
const TestCertificates& GetTestCertificates();

// Adds the test CA to the process's default TLS configuration while it
// lives (Qt does not read SSL_CERT_FILE), and puts the old one back.
class TrustTestCA {
public:
    TrustTestCA();
    ~TrustTestCA();
    bool IsValid() const { return m_valid; }

private:
    bool m_valid = false;
};

class CloudUploadServer {
public:
    // Starts the server (https unless `plainHttp`); IsRunning tells.
    explicit CloudUploadServer(bool plainHttp = false);
    ~CloudUploadServer();
    bool IsRunning() const { return m_port > 0; }
    int Port() const { return m_port; }
    // "https://127.0.0.1:<port>" (or http).
    QString BaseUrl() const;
    // The answer to the next requests.
    void SetReply(int status, const QString& body);
    int RequestCount() const;
    // The n-th request (from 1): "method", "path", "headers".
    QJsonObject Request(int n) const;
    QByteArray RequestBody(int n) const;
    QString Folder() const { return QString::fromStdString(m_folder.Path()); }

private:
    vorntest::TempDir m_folder;
    std::unique_ptr<QProcess> m_process;
    bool m_plainHttp;
    int m_port = 0;
};

}  // namespace vorncloud
