// The settings store: value encodings, colours, the enciphered value with and
// without a secret store, and the rights of the settings file.
#include <sys/stat.h>

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <cstdlib>

#include "KDSKeychainSecretStore.h"
#include "KDSSettings.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

using shelltest::ShellTest;

namespace {

// Each int is cast to char and appended, so values 128 to 255 keep their low byte and zero bytes
// stay inside the string rather than ending it; the cipher tests need that for exact binary keys
// and blocks.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace

// A boolean written through KDSSettingsSetBool must be readable both as a boolean and as the
// integer 1 or 0 through KDSSettingsGetInt.
TEST_F(ShellTest, BoolsAreStoredAsIntegers) {
    {
        KDSSettings settings;
        KDSSettingsSetBool(settings, "preferences/rememberLastWorkingFolder", true);
        KDSSettingsSetBool(settings, "preferences/setWorkingFolderOnStartup", false);
    }
    // A fresh object, made after the writing one is gone, reads what was stored rather than
    // anything the first object kept in memory.
    KDSSettings settings;
    const QVariant raw = settings.value("preferences/rememberLastWorkingFolder");
    // The raw value reads as the text "1", not "true", which is what makes the integer getter
    // below give 1.
    EXPECT_EQ(raw.toString(), QString("1"));
    EXPECT_TRUE(KDSSettingsGetBool(settings, "preferences/rememberLastWorkingFolder", false));
    EXPECT_EQ(KDSSettingsGetInt(settings, "preferences/rememberLastWorkingFolder", 7), 1);
    EXPECT_FALSE(KDSSettingsGetBool(settings, "preferences/setWorkingFolderOnStartup", true));
    EXPECT_EQ(KDSSettingsGetInt(settings, "preferences/setWorkingFolderOnStartup", 7), 0);
    // Missing keys give the defaults.
    EXPECT_TRUE(KDSSettingsGetBool(settings, "preferences/missing", true));
    EXPECT_EQ(KDSSettingsGetInt(settings, "preferences/defaultFloatingPlotWidth", 400), 400);
    EXPECT_EQ(KDSSettingsGetString(settings, "preferences/startupFolder", "x"), QString("x"));
    // SettingsFileText reads the file itself, so this checks the stored form on disk, where the
    // key is written as the digit 1.
    EXPECT_NE(SettingsFileText().find("rememberLastWorkingFolder=1"), std::string::npos);
}

TEST_F(ShellTest, ColoursFallBackToTheDefault) {
    const VTColorUbyte fallback(12, 34, 56);
    KDSSettings settings;
    // Written through the colour setter so that it goes through the store's own colour encoding,
    // unlike the three raw values below.
    KDSSettingsSetColor(settings, "preferences/backgroundClr", VTColorUbyte(200, 100, 50));
    settings.setValue("preferences/meshClr", QString("no colour at all"));
    settings.setValue("preferences/textClr", QString("#102030"));
    settings.setValue("preferences/listClr", QStringList() << "a" << "b");

    const VTColorUbyte stored = KDSSettingsGetColor(settings, "preferences/backgroundClr", fallback);
    EXPECT_EQ(stored.red, 200);
    EXPECT_EQ(stored.green, 100);
    EXPECT_EQ(stored.blue, 50);
    // The stored value converts to a QColor with full alpha, so the setter writes an opaque
    // colour.
    EXPECT_EQ(settings.value("preferences/backgroundClr").value<QColor>().alpha(), 255);

    // Three ways a colour cannot be read: a missing key, a string that is no colour name, and a
    // string list; each must give the fallback 12, 34, 56 unchanged.
    for (const char* key : {"preferences/missingClr", "preferences/meshClr", "preferences/listClr"}) {
        const VTColorUbyte colour = KDSSettingsGetColor(settings, key, fallback);
        EXPECT_EQ(colour.red, 12) << key;
        EXPECT_EQ(colour.green, 34) << key;
        EXPECT_EQ(colour.blue, 56) << key;
    }
    // A colour name Qt reads is a colour.
    const VTColorUbyte named = KDSSettingsGetColor(settings, "preferences/textClr", fallback);
    // "#102030" splits into the channels 0x10, 0x20 and 0x30.
    EXPECT_EQ(named.red, 0x10);
    EXPECT_EQ(named.green, 0x20);
    EXPECT_EQ(named.blue, 0x30);
}

// A colour stored by another program or edited by hand: the serialised
// colour's first byte names its specification. Anything but a valid RGB
// colour reads as the default, and an unknown specification must not reach
// the colour object (the sanitizers of the test build report that).
TEST_F(ShellTest, StoredColourWithAnotherSpecificationReadsAsTheDefault) {
    {
        // Written in its own scope so the file holds the serialised colour before the test edits
        // it.
        KDSSettings settings;
        KDSSettingsSetColor(settings, "preferences/backgroundClr", VTColorUbyte(200, 100, 50));
    }
    // The file text is captured once; each case below edits a fresh copy of it, so earlier cases
    // cannot leak into later ones.
    const std::string written = SettingsFileText();
    // The RGB specification (1) follows the colour's type number 0x43.
    const std::string rgb = "\\x43\\x1\\";
    const size_t at = written.find(rgb);
    // If the file writes the colour in another form, the marker is not found and the test stops
    // here instead of editing the wrong bytes.
    ASSERT_NE(at, std::string::npos) << written;
    const std::string path = QFile::encodeName(SettingsFilePath()).toStdString();

    const VTColorUbyte fallback(12, 34, 56);
    const struct {
        const char* spec;  // as the settings file writes the byte
        bool kept;
    } cases[] = {{"\\x1", true},  {"\\0", false},   {"\\x2", false},  {"\\x3", false},
                 {"\\x9", false}, {"\\x7f", false}, {"\\xff", false}};
    for (const auto& c : cases) {
        std::string text = written;
        // Only the specification byte is replaced, keeping the type prefix and the closing
        // backslash; for the case "\x2" the marker becomes "\x43\x2\".
        text.replace(at, rgb.size(), std::string("\\x43") + c.spec + "\\");
        ASSERT_TRUE(vorntest::WriteFile(path, text));
        // A new object per case makes the store read the edited file.
        KDSSettings settings;
        const VTColorUbyte colour = KDSSettingsGetColor(settings, "preferences/backgroundClr", fallback);
        // Only the specification "\x1" keeps 200, 100, 50; every other byte, including 0, 0x7f and
        // 0xff, must read as the fallback.
        const VTColorUbyte expected = c.kept ? VTColorUbyte(200, 100, 50) : fallback;
        EXPECT_EQ(colour.red, expected.red) << c.spec;
        EXPECT_EQ(colour.green, expected.green) << c.spec;
        EXPECT_EQ(colour.blue, expected.blue) << c.spec;
    }
}

TEST_F(ShellTest, EncipheredSizesFollowTheBlocks) {
    struct Case {
        int length;
        int stored;
    } cases[] = {{0, 0}, {1, 32}, {15, 32}, {16, 32}, {17, 48}, {32, 48}, {33, 64}};
    for (const Case& c : cases) {
        const QString text(c.length, QChar('a'));
        {
            KDSSettings settings;
            KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", text);
        }
        KDSSettings settings;
        const QVariant raw = settings.value("cloud/cloudUploadId");
        EXPECT_TRUE(raw.isValid()) << c.length;
        // The size is checked on the raw value in the file, while the line below checks that the
        // text reads back whole.
        EXPECT_EQ(raw.toByteArray().size(), c.stored) << c.length;
        EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), text) << c.length;
    }
}

TEST_F(ShellTest, MalformedEncipheredValuesReadAsEmpty) {
    KDSSettings settings;
    EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), QString());
    // None of these sizes is 16 plus a positive multiple of 16: 16 alone is an IV with no block,
    // and the rest are not multiples of 16, so each must read as empty.
    for (int size : {1, 16, 20, 31, 40, 47}) {
        settings.setValue("cloud/cloudUploadId", QByteArray(size, 'x'));
        EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), QString()) << size;
    }
    // A key that is not 16 bytes long ("short key" has 9) makes decryption give an empty string
    // and encryption an empty array.
    EXPECT_EQ(KDSDecryptString(QByteArray(32, 'x'), "short key"), std::string());
    EXPECT_TRUE(KDSEncryptString("text", "short key").isEmpty());
}

TEST_F(ShellTest, CipherIsAes128Cbc) {
    // The FIPS-197 example block under an all-zero IV.
    const std::string key = Bytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    const std::string plain = Bytes({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc,
                                     0xdd, 0xee, 0xff});
    const std::string cipher = Bytes({0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70,
                                      0xb4, 0xc5, 0x5a});
    // Sixteen bytes of IV followed by one cipher block, the layout that KDSEncryptString produces
    // and KDSDecryptString expects.
    const QByteArray stored = QByteArray(16, '\0') + QByteArray(cipher.data(), 16);
    // The leading zero byte of the plain text is kept; trailing ones only go.
    EXPECT_EQ(KDSDecryptString(stored, key), plain);

    // Enciphering: the IV leads, and the first block is the cipher of the
    // text XOR the IV, padded with zeros.
    const QByteArray enciphered = KDSEncryptString("abc", key);
    // "abc" fills one padded block, so the result is 16 bytes of IV plus 16 of cipher.
    ASSERT_EQ(enciphered.size(), 32);
    EXPECT_EQ(KDSDecryptString(enciphered, key), std::string("abc"));
    std::string ivXorText = Bytes({'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    for (int i = 0; i < 16; ++i) ivXorText[i] = static_cast<char>(ivXorText[i] ^ enciphered[i]);
    // The IV is replaced by zeros and the cipher block is kept, so decrypting undoes only the
    // block cipher and leaves the text XOR the original IV; the expected value drops trailing zero
    // bytes, as the decrypter does.
    const QByteArray again = QByteArray(16, '\0') + enciphered.mid(16);
    EXPECT_EQ(KDSDecryptString(again, key), ivXorText.substr(0, ivXorText.find_last_not_of('\0') + 1));
}

TEST_F(ShellTest, EncipheredTextRoundTripsInLatin1) {
    KDSSettings settings;
    // These characters all fit in Latin-1, so each is stored as one byte and must come back
    // unchanged.
    const QString latin1 = QString::fromLatin1("Id \xe6\xf8\xe5 \xc5r-\xb5\xff!");
    KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", latin1);
    EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), latin1);

    // A zero character ends the text read back.
    KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", QString("ab") + QChar(0) + "cd");
    EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), QString("ab"));

    // The empty text stores an empty byte array.
    KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", QString());
    // Setting the empty text keeps the key present with an empty byte array; it does not remove
    // the key.
    EXPECT_TRUE(settings.contains("cloud/cloudUploadId"));
    EXPECT_TRUE(settings.value("cloud/cloudUploadId").toByteArray().isEmpty());
    EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), QString());
}

TEST_F(ShellTest, TwoEncipheringsDiffer) {
    const std::string key = "0123456789abcdef";
    const QByteArray first = KDSEncryptString("same text", key);
    const QByteArray second = KDSEncryptString("same text", key);
    ASSERT_EQ(first.size(), 32);
    // Each encryption picks a new IV, so the first 16 bytes differ; the whole arrays differ too,
    // yet both decrypt to the same text.
    EXPECT_NE(first.left(16), second.left(16));
    EXPECT_NE(first, second);
    EXPECT_EQ(KDSDecryptString(first, key), KDSDecryptString(second, key));
}

TEST_F(ShellTest, TheCipherKeyComesFromItsSetting) {
    KDSSettings settings;
    const std::string builtIn = KDSGetSettingsCipherKey(settings);
    // The built-in key is 16 bytes long, the only key length the cipher accepts.
    EXPECT_EQ(builtIn.size(), 16u);
    settings.setValue("cloud/cloudCipherKey", QString("too short"));
    // A setting that is not 16 characters long ("too short" has 9) is ignored in favour of the
    // built-in key.
    EXPECT_EQ(KDSGetSettingsCipherKey(settings), builtIn);
    settings.setValue("cloud/cloudCipherKey", QString("Sixteen chars !!"));
    EXPECT_EQ(KDSGetSettingsCipherKey(settings), std::string("Sixteen chars !!"));

    KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", "ident-42");
    const QByteArray stored = settings.value("cloud/cloudUploadId").toByteArray();
    EXPECT_EQ(KDSDecryptString(stored, "Sixteen chars !!"), std::string("ident-42"));
    // Once the setting holds a key, the value is enciphered with it, so the built-in key no longer
    // reads it.
    EXPECT_NE(KDSDecryptString(stored, builtIn), std::string("ident-42"));
}

TEST_F(ShellTest, ASecretStoreKeepsTheIdentifierOutOfTheFile) {
    // Switches the fixture's fake secret store on; "values" holds what it was given.
    secrets.available = true;
    const QString id = "UPLOAD-ID-7f3a9c";
    {
        KDSSettings settings;
        // An older enciphered value is put in the file first, so the write below must also remove
        // the file's entry, as the check on the key name shows.
        settings.setValue("cloud/cloudUploadId", KDSEncryptString("older", KDSGetSettingsCipherKey(settings)));
        KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", id);
    }
    // The store receives the identifier's Latin-1 bytes, not the enciphered form.
    EXPECT_EQ(secrets.values.value("cloud/cloudUploadId"), id.toLatin1());
    const std::string file = SettingsFileText();
    EXPECT_EQ(file.find("UPLOAD-ID"), std::string::npos);
    EXPECT_EQ(file.find("cloudUploadId"), std::string::npos);
    {
        KDSSettings settings;
        EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), id);
        // Clearing removes the secret and leaves an empty value.
        KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", QString());
        EXPECT_FALSE(secrets.values.contains("cloud/cloudUploadId"));
        EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), QString());
    }

    // Without an answering store the value is enciphered into the file.
    secrets.available = false;
    {
        KDSSettings settings;
        KDSSettingsSetEncryptedString(settings, "cloud/cloudUploadId", id);
        // The 16-character identifier fills one block: 16 bytes of IV plus 16 of cipher gives 32.
        EXPECT_EQ(settings.value("cloud/cloudUploadId").toByteArray().size(), 32);
        EXPECT_EQ(KDSSettingsGetEncryptedString(settings, "cloud/cloudUploadId"), id);
    }
    // The identifier never appears in the file in clear text, whether or not a store answered.
    EXPECT_EQ(SettingsFileText().find("UPLOAD-ID"), std::string::npos);
}

// A value or a clear written to the file while the store did not answer is
// newer than the store's: once the store answers it moves there and wins.
TEST_F(ShellTest, AnIdentifierSavedWhileTheStoreWasAwayWinsOverTheStoresOlderOne) {
    const char* const key = "cloud/cloudUploadId";
    // Run once with a new identifier and once with a clear, each written while the store was away.
    for (const bool clear : {false, true}) {
        secrets.values.clear();
        secrets.available = true;
        {
            KDSSettings settings;
            KDSSettingsSetEncryptedString(settings, key, "OLD-ID-1");
        }
        // With the store away, this write can only go to the file.
        secrets.available = false;
        {
            KDSSettings settings;
            KDSSettingsSetEncryptedString(settings, key, clear ? QString() : QString("NEW-ID-2"));
            EXPECT_EQ(KDSSettingsGetEncryptedString(settings, key), clear ? QString() : QString("NEW-ID-2"));
        }
        // When the store answers again, the next read must move the file's newer value into the
        // store, replacing "OLD-ID-1".
        secrets.available = true;
        {
            KDSSettings settings;
            EXPECT_EQ(KDSSettingsGetEncryptedString(settings, key), clear ? QString() : QString("NEW-ID-2")) << clear;
        }
        // Moved into the store; the file keeps neither the value nor the mark.
        if (clear)
            EXPECT_FALSE(secrets.values.contains(key));
        else
            EXPECT_EQ(secrets.values.value(key), QByteArray("NEW-ID-2"));
        const std::string file = SettingsFileText();
        // After the move the file no longer contains the text "Pending".
        EXPECT_EQ(file.find("Pending"), std::string::npos) << file;
        // A clear may leave the key's name in the file, so only a saved identifier requires the
        // name to be gone.
        if (!clear) {
            EXPECT_EQ(file.find("cloudUploadId"), std::string::npos) << file;
        }
        // Another fresh object confirms that the moved value persists and reads the same.
        KDSSettings settings;
        EXPECT_EQ(KDSSettingsGetEncryptedString(settings, key), clear ? QString() : QString("NEW-ID-2"));
    }
}

TEST_F(ShellTest, TheSettingsFileIsReadableByItsOwnerOnly) {
    const QString path = SettingsFilePath();
    // The file is removed first so that the test sees the rights the store gives a file it
    // creates.
    QFile::remove(path);
    {
        KDSSettings settings;
        KDSSettingsSetString(settings, "preferences/startupFolder", "/tmp");
    }
    struct stat info;
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // Masking with 0777 drops the file-type bits; 0600 means read and write for the owner and
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A file others could read is narrowed at the next use.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0644), 0);
    {
        KDSSettings settings;
        KDSSettingsSetInt(settings, "preferences/defaultFloatingPlotWidth", 500);
    }
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    KDSSettings settings;
    // Narrowing the rights keeps the earlier value in place.
    EXPECT_EQ(KDSSettingsGetString(settings, "preferences/startupFolder", ""), QString("/tmp"));
}

TEST_F(ShellTest, TheDesktopStoreNeverFallsBackToAPlainFile) {
    // Without a session bus there is no secret service; nothing may be
    // written in the clear instead.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    shelltest::AppHolder holder;
    KDSKeychainSecretStore store("Vorn3", 3000);
    const KDSSecretStore::Result written = store.Write("cloud/cloudUploadId", QByteArray("SECRET-XYZ-123"));
    QByteArray read;
    const KDSSecretStore::Result got = store.Read("cloud/cloudUploadId", &read);
    // Both outcomes are accepted: a successful write must read back the same bytes and is then
    // removed, while a failed write must report UNAVAILABLE and give no readable value.
    if (written == KDSSecretStore::OK) {
        EXPECT_EQ(got, KDSSecretStore::OK);
        EXPECT_EQ(read, QByteArray("SECRET-XYZ-123"));
        store.Remove("cloud/cloudUploadId");
    } else {
        EXPECT_EQ(written, KDSSecretStore::UNAVAILABLE);
        EXPECT_NE(got, KDSSecretStore::OK);
    }
    const QString configFolder = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    // Every file under XDG_CONFIG_HOME, searched recursively, is checked for the secret's text, so
    // no clear-text copy may have been written.
    QDirIterator files(configFolder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const std::string text = vorntest::ReadFile(QFile::encodeName(files.next()).toStdString());
        EXPECT_EQ(text.find("SECRET-XYZ"), std::string::npos) << files.filePath().toStdString();
    }
}
