// Fakes and the fixture of the application-shell tests: a dialog service
// that answers at once and records every question, a secret store in memory,
// and a private settings store emptied for every test.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSSecretStore.h"

namespace shelltest {

struct AskedBox {
    int icon;
    QString title;
    QString text;
    QStringList buttons;
    int defaultButton;
    bool hadParent;
    int topLevelWidgets;
};

class FakeDialogService : public KDSDialogService {
public:
    int ShowMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                       const QStringList& buttons, int defaultButton) override;
    int ExecDialog(QDialog* dialog) override;
    QString GetOpenFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override {
        return AnswerFile(caption, folder, filter);
    }
    QString GetSaveFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override {
        return AnswerFile(caption, folder, filter);
    }
    QString GetExistingDirectory(QWidget*, const QString&, const QString&) override { return QString(); }
    bool OpenUrl(const QUrl& url) override;

    std::vector<AskedBox> boxes;
    std::vector<QUrl> openedUrls;
    // Answers, used in order; when they run out: button 0, and OpenUrl true.
    std::vector<int> buttonAnswers;
    std::vector<bool> openAnswers;

    // File dialogs: what each asked (caption, start, filter); answers used
    // in order, empty (cancelled) when they run out.
    struct AskedFile {
        QString caption;
        QString folder;
        QString filter;
    };
    std::vector<AskedFile> fileDialogs;
    std::vector<QString> fileAnswers;
    QString AnswerFile(const QString& caption, const QString& folder, const QString& filter);
    // Modal runs: the object name of each dialog run; the hook, when set,
    // sees the dialog while it runs and gives the result.
    std::vector<QString> execedDialogs;
    // Text prompts: the labels asked; the answers used in order, cancelled
    // when they run out.
    QString GetText(QWidget*, const QString& title, const QString& label, bool* accepted) override;
    std::vector<QString> textPrompts;
    std::vector<QString> textAnswers;
    std::function<int(QDialog*)> onExec;
};

class FakeSecretStore : public KDSSecretStore {
public:
    Result Write(const QString& key, const QByteArray& value) override;
    Result Read(const QString& key, QByteArray* value) override;
    Result Remove(const QString& key) override;

    bool available = true;
    QMap<QString, QByteArray> values;
};

// A settings store of its own for the test program, emptied before every
// test; the fake dialog service and an unavailable secret store installed;
// the stand-ins, the companion library and the model work-area size reset.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The settings file as text.
    std::string SettingsFileText() const;
    QString SettingsFilePath() const;

    FakeDialogService dialogs;
    FakeSecretStore secrets;
};

// An application object made from the arguments (after a program name).
class AppHolder {
public:
    explicit AppHolder(const std::vector<std::string>& arguments = {});
    ~AppHolder();
    KDSApplication& App() { return *m_app; }

private:
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv;
    int m_argc;
    std::unique_ptr<KDSApplication> m_app;
};

}  // namespace shelltest
