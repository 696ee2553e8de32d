// The settings store: every value the program keeps between runs, in Qt's
// settings under organisation "Pelar" and application "Vorn3" (an INI file
// in the user's configuration folder, readable by its owner only).
//
// No store object lives long: a caller makes one (KDSInitSettings or a
// KDSSettings on the stack), reads and writes through the accessors below
// and lets it go, which writes the file.
//
// Booleans are kept as the integers 1 and 0, colours as QColor values. The
// upload identifier, the one protected value, goes to the desktop's secret
// store when one answers; otherwise it is kept enciphered (AES-128-CBC, a
// random 16-byte IV followed by the cipher text of the zero-padded Latin-1
// text) under the key of the setting "cloud/cloudCipherKey".
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>
#include <string>

#include "VTOTypes.h"

class KDSSettings : public QSettings {
public:
    // Opens the store; makes its folder (owner only) and an empty file
    // readable by its owner only when they do not exist yet.
    KDSSettings();
    // Writes the store and keeps its file readable by its owner only.
    ~KDSSettings() override;
};

std::unique_ptr<KDSSettings> KDSInitSettings();

int KDSSettingsGetInt(QSettings& settings, const QString& key, int defaultValue);
bool KDSSettingsGetBool(QSettings& settings, const QString& key, bool defaultValue);
QString KDSSettingsGetString(QSettings& settings, const QString& key, const QString& defaultValue);
QVariant KDSSettingsGetVariant(QSettings& settings, const QString& key, const QVariant& defaultValue);
void KDSSettingsSetInt(QSettings& settings, const QString& key, int value);
void KDSSettingsSetBool(QSettings& settings, const QString& key, bool value);
void KDSSettingsSetString(QSettings& settings, const QString& key, const QString& value);
void KDSSettingsSetVariant(QSettings& settings, const QString& key, const QVariant& value);
// A QColor of the three bytes with alpha 255.
void KDSSettingsSetColor(QSettings& settings, const QString& key, const VTColorUbyte& color);
// The stored colour's red, green and blue; the default when the key is
// missing or holds no valid colour.
VTColorUbyte KDSSettingsGetColor(QSettings& settings, const QString& key, const VTColorUbyte& defaultColor);

// The protected value: to the secret store when it takes it (any copy in
// the file is then removed), else enciphered into the file. The empty text
// removes the secret and stores an empty byte array.
void KDSSettingsSetEncryptedString(QSettings& settings, const QString& key, const QString& text);
// The secret store's value when it has one, else the file's value
// deciphered; the empty text when missing or unreadable.
QString KDSSettingsGetEncryptedString(QSettings& settings, const QString& key);

// The 16-byte cipher key: the setting "cloud/cloudCipherKey" when it holds
// 16 Latin-1 characters, else the built-in key.
std::string KDSGetSettingsCipherKey(QSettings& settings);

// IV (16 bytes from the system's random source) followed by the AES-128-CBC
// cipher text of the text padded with zero bytes to a multiple of 16; empty
// for an empty text or a key that is not 16 bytes long.
QByteArray KDSEncryptString(const std::string& text, const std::string& key);
// The text up to its last non-zero byte; empty when the input is shorter
// than 32 bytes, not a multiple of 16 long, or the key is not 16 bytes long.
std::string KDSDecryptString(const QByteArray& bytes, const std::string& key);
