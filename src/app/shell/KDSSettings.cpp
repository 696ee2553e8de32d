#include "KDSSettings.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstring>
#include <vector>

#include "KDSSecretStore.h"

namespace {

const char* const kBuiltInCipherKey = "q7Vd2RkzP4mXw9Lc";
const char* const kCipherKeySetting = "cloud/cloudCipherKey";
const int kBlock = 16;

// Runs AES-128-CBC without padding over whole blocks; false on any failure.
bool RunCipher(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in,
               int length, unsigned char* out) {
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    if (!context) return false;
    int written = 0;
    int finalWritten = 0;
    bool ok = EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
              EVP_CipherUpdate(context, out, &written, in, length) == 1 &&
              EVP_CipherFinal_ex(context, out + written, &finalWritten) == 1 && written + finalWritten == length;
    EVP_CIPHER_CTX_free(context);
    return ok;
}

void MakeOwnerOnly(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

KDSSettings::KDSSettings() : QSettings("Pelar", "Vorn3") {
    const QString path = fileName();
    if (path.isEmpty()) return;
    const QFileInfo info(path);
    QDir folder = info.absoluteDir();
    if (!folder.exists()) {
        if (folder.mkpath(".")) {
            QFile::setPermissions(folder.absolutePath(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }
    const QByteArray encoded = QFile::encodeName(path);
    // Made here with owner-only rights, so the store's writer, which keeps
    // the rights of the file it replaces, never shows it to others.
    const int fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    else if (info.exists())
        MakeOwnerOnly(path);
}

KDSSettings::~KDSSettings() {
    sync();
    const QString path = fileName();
    if (!path.isEmpty() && QFileInfo::exists(path)) MakeOwnerOnly(path);
}

std::unique_ptr<KDSSettings> KDSInitSettings() { return std::unique_ptr<KDSSettings>(new KDSSettings()); }

int KDSSettingsGetInt(QSettings& settings, const QString& key, int defaultValue) {
    return settings.value(key, defaultValue).toInt();
}

bool KDSSettingsGetBool(QSettings& settings, const QString& key, bool defaultValue) {
    return settings.value(key, defaultValue).toBool();
}

QString KDSSettingsGetString(QSettings& settings, const QString& key, const QString& defaultValue) {
    return settings.value(key, defaultValue).toString();
}

QVariant KDSSettingsGetVariant(QSettings& settings, const QString& key, const QVariant& defaultValue) {
    return settings.value(key, defaultValue);
}

void KDSSettingsSetInt(QSettings& settings, const QString& key, int value) { settings.setValue(key, value); }

void KDSSettingsSetBool(QSettings& settings, const QString& key, bool value) {
    settings.setValue(key, value ? 1 : 0);
}

void KDSSettingsSetString(QSettings& settings, const QString& key, const QString& value) {
    settings.setValue(key, value);
}

void KDSSettingsSetVariant(QSettings& settings, const QString& key, const QVariant& value) {
    settings.setValue(key, value);
}

void KDSSettingsSetColor(QSettings& settings, const QString& key, const VTColorUbyte& color) {
    settings.setValue(key, QColor(color.red, color.green, color.blue, 255));
}

VTColorUbyte KDSSettingsGetColor(QSettings& settings, const QString& key, const VTColorUbyte& defaultColor) {
    const QVariant value = settings.value(key, QVariant());
    if (!value.isValid()) return defaultColor;
    if (value.userType() == QMetaType::QColor) {
        // A colour read from the file carries the specification byte the
        // file gave it, which need not name a specification at all: it is
        // read from the colour's serialised form, and only an RGB colour is
        // taken (its 16-bit channels hold the byte twice).
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << *static_cast<const QColor*>(value.constData());
        }
        QDataStream in(bytes);
        qint8 spec = 0;
        quint16 alpha = 0, red = 0, green = 0, blue = 0;
        in >> spec >> alpha >> red >> green >> blue;
        if (in.status() != QDataStream::Ok || spec != 1) return defaultColor;
        return VTColorUbyte(static_cast<VTubyte>(red >> 8), static_cast<VTubyte>(green >> 8),
                            static_cast<VTubyte>(blue >> 8));
    }
    if (!value.canConvert<QColor>()) return defaultColor;
    // Other values (a colour name) convert to a colour made here.
    const QColor color = value.value<QColor>();
    if (!color.isValid() || color.spec() != QColor::Rgb) return defaultColor;
    return VTColorUbyte(static_cast<VTubyte>(color.red()), static_cast<VTubyte>(color.green()),
                        static_cast<VTubyte>(color.blue()));
}

std::string KDSGetSettingsCipherKey(QSettings& settings) {
    const QString stored = settings.value(kCipherKeySetting, QString()).toString();
    bool latin1 = true;
    for (const QChar c : stored)
        if (c.unicode() > 0xff || c.unicode() == 0) latin1 = false;
    if (latin1 && stored.size() == kBlock) {
        const QByteArray bytes = stored.toLatin1();
        return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
    }
    return std::string(kBuiltInCipherKey);
}

QByteArray KDSEncryptString(const std::string& text, const std::string& key) {
    if (text.empty() || key.size() != kBlock) return QByteArray();
    const size_t padded = (text.size() + kBlock - 1) / kBlock * kBlock;
    if (padded > static_cast<size_t>(INT32_MAX - kBlock)) return QByteArray();
    std::vector<unsigned char> plain(padded, 0);
    std::copy(text.begin(), text.end(), plain.begin());

    QByteArray result(static_cast<int>(kBlock + padded), '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(result.data());
    quint32 ivWords[kBlock / 4];
    QRandomGenerator::system()->fillRange(ivWords);
    std::memcpy(out, ivWords, kBlock);
    if (!RunCipher(true, reinterpret_cast<const unsigned char*>(key.data()), out, plain.data(),
                   static_cast<int>(padded), out + kBlock))
        return QByteArray();
    return result;
}

std::string KDSDecryptString(const QByteArray& bytes, const std::string& key) {
    if (key.size() != kBlock || bytes.size() < 2 * kBlock || bytes.size() % kBlock != 0) return std::string();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const int length = bytes.size() - kBlock;
    std::vector<unsigned char> plain(static_cast<size_t>(length), 0);
    if (!RunCipher(false, reinterpret_cast<const unsigned char*>(key.data()), in, in + kBlock, length, plain.data()))
        return std::string();
    size_t end = plain.size();
    while (end > 0 && plain[end - 1] == 0) --end;
    return std::string(reinterpret_cast<const char*>(plain.data()), end);
}

namespace {

// Marks a protected value that went to the file while the secret store did
// not answer: it is newer than what the store holds.
QString PendingSecretKey(const QString& key) { return key + QStringLiteral("Pending"); }

// Into the secret store (the empty text removes the secret); the file then
// keeps no copy, only an empty value for a cleared one. False when the store
// did not answer.
bool StoreSecret(QSettings& settings, const QString& key, const QByteArray& latin1) {
    KDSSecretStore* secrets = KDSGetSecretStore();
    if (!secrets) return false;
    const KDSSecretStore::Result result = latin1.isEmpty() ? secrets->Remove(key) : secrets->Write(key, latin1);
    if (result == KDSSecretStore::UNAVAILABLE) return false;
    if (latin1.isEmpty())
        settings.setValue(key, QByteArray());
    else
        settings.remove(key);
    settings.remove(PendingSecretKey(key));
    return true;
}

QByteArray FileSecret(QSettings& settings, const QString& key) {
    const QByteArray stored = settings.value(key, QVariant()).toByteArray();
    const std::string plain = KDSDecryptString(stored, KDSGetSettingsCipherKey(settings));
    return QByteArray(plain.c_str());
}

}  // namespace

void KDSSettingsSetEncryptedString(QSettings& settings, const QString& key, const QString& text) {
    const QByteArray latin1 = text.toLatin1();
    if (StoreSecret(settings, key, latin1)) return;
    const std::string plain(latin1.constData(), static_cast<size_t>(latin1.size()));
    settings.setValue(key, KDSEncryptString(plain, KDSGetSettingsCipherKey(settings)));
    settings.setValue(PendingSecretKey(key), 1);
}

QString KDSSettingsGetEncryptedString(QSettings& settings, const QString& key) {
    // A value or clear written to the file while the store did not answer is
    // newer than the store's: it moves into the store first.
    if (settings.value(PendingSecretKey(key), 0).toInt() != 0) StoreSecret(settings, key, FileSecret(settings, key));
    KDSSecretStore* secrets = KDSGetSecretStore();
    if (secrets && settings.value(PendingSecretKey(key), 0).toInt() == 0) {
        QByteArray value;
        if (secrets->Read(key, &value) == KDSSecretStore::OK) {
            // The text ends at its first zero, as a deciphered one does.
            const int zero = value.indexOf('\0');
            if (zero >= 0) value.truncate(zero);
            return QString::fromLatin1(value);
        }
    }
    return QString::fromLatin1(FileSecret(settings, key));
}
