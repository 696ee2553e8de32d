/*
 * Supplies the upload tests with a local HTTP or HTTPS server run as a Python child process and
 * with a test CA the process trusts. GetTestCertificates makes the certificates once through a
 * shell script, and TrustTestCA installs the CA into Qt's default TLS configuration, then restores
 * the saved one. CloudUploadServer starts the script on its own temporary folder and talks to it
 * only through files there: the port the server writes, the reply.json it reads and the request
 * files it leaves.
 */
#include "CloudUploadServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>

#ifndef VORN_TEST_SUPPORT_DIR
#error "VORN_TEST_SUPPORT_DIR must name tests/support"
#endif

namespace vorncloud {

namespace {

QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
}

// Holds the default configuration saved by a TrustTestCA for its destructor to restore.
QSslConfiguration& ConfigurationBeforeTrust() {
    static QSslConfiguration configuration;
    return configuration;
}

}  // namespace

const TestCertificates& GetTestCertificates() {
    // Static, so the certificate folder lives until the program ends; the lambda runs once, on the
    // first call.
    static vorntest::TempDir folder;
    static TestCertificates made = [] {
        TestCertificates certificates;
        const QString path = QString::fromStdString(folder.Path());
        const int code = QProcess::execute(QStringLiteral("sh"), {QStringLiteral(VORN_TEST_SUPPORT_DIR "/make_test_ca.sh"), path});
        // Paths are filled only when the script exits with 0 and has left server.pem; otherwise
        // all three stay empty.
        if (code == 0 && QFile::exists(path + "/server.pem")) {
            certificates.caPath = path + "/ca.pem";
            certificates.certPath = path + "/server.pem";
            certificates.keyPath = path + "/server.key";
        }
        return certificates;
    }();
    return made;
}

TrustTestCA::TrustTestCA() {
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(GetTestCertificates().caPath);
    if (ca.isEmpty()) return;
    ConfigurationBeforeTrust() = QSslConfiguration::defaultConfiguration();
    QSslConfiguration configuration = ConfigurationBeforeTrust();
    configuration.addCaCertificates(ca);
    QSslConfiguration::setDefaultConfiguration(configuration);
    m_valid = true;
}

TrustTestCA::~TrustTestCA() {
    if (m_valid) QSslConfiguration::setDefaultConfiguration(ConfigurationBeforeTrust());
}

CloudUploadServer::CloudUploadServer(bool plainHttp) : m_plainHttp(plainHttp) {
    // Python's -I runs the script isolated from the user's environment and site packages.
    QStringList arguments = {QStringLiteral("-I"), QStringLiteral(VORN_TEST_SUPPORT_DIR "/cloud_upload_server.py"),
                             Folder()};
    if (!plainHttp) {
        const TestCertificates& certificates = GetTestCertificates();
        // Without certificates no process starts and the port stays 0.
        if (certificates.certPath.isEmpty()) return;
        arguments << QStringLiteral("--tls") << certificates.certPath << certificates.keyPath;
    }
    m_process.reset(new QProcess());
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("python3"), arguments);
    if (!m_process->waitForStarted(30000)) return;
    // The machine may be busy: the server writes its port once it listens.
    QElapsedTimer timer;
    timer.start();
    const QString portFile = Folder() + "/port";
    // Polls every 50 ms for up to 60 s; a server that exits first leaves the port at 0.
    while (timer.elapsed() < 60000 && m_process->state() == QProcess::Running) {
        if (QFile::exists(portFile)) {
            // Text that is not a number gives 0, which IsRunning reads as not running.
            m_port = ReadWholeFile(portFile).trimmed().toInt();
            break;
        }
        QThread::msleep(50);
    }
}

CloudUploadServer::~CloudUploadServer() {
    if (!m_process) return;
    m_process->kill();
    m_process->waitForFinished(10000);
}

QString CloudUploadServer::BaseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_plainHttp ? "http" : "https").arg(m_port);
}

void CloudUploadServer::SetReply(int status, const QString& body) {
    QJsonObject reply;
    reply["status"] = status;
    reply["body"] = body;
    QFile file(Folder() + "/reply.json");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QJsonDocument(reply).toJson());
}

int CloudUploadServer::RequestCount() const {
    return QDir(Folder()).entryList({QStringLiteral("request-*.json")}, QDir::Files).size();
}

QJsonObject CloudUploadServer::Request(int n) const {
    // A missing or malformed file gives an empty object.
    return QJsonDocument::fromJson(ReadWholeFile(QStringLiteral("%1/request-%2.json").arg(Folder()).arg(n))).object();
}

QByteArray CloudUploadServer::RequestBody(int n) const {
    return ReadWholeFile(QStringLiteral("%1/request-%2.body").arg(Folder()).arg(n));
}

}  // namespace vorncloud
