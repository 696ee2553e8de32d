// The fixture of the tests that run commands in a whole application: a
// private settings store, a dialog service that answers at once, the
// application with its engine instance and command handler, an active view
// without a window, and every command-window line recorded.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSView.h"
#include "TestSupport.h"

class KDSCommandHandler;


namespace commandtest {

class AnsweringDialogService : public KDSDialogService {
public:
    int ShowMessageBox(QWidget* parent, Icon icon, const QString& title, const QString& text,
                       const QStringList& buttons, int defaultButton) override;
    int ExecDialog(QDialog*) override { return 0; }
    QString GetOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
    QString GetSaveFileName(QWidget*, const QString&, const QString&, const QString&, QString*) override {
        return QString();
    }
    QString GetExistingDirectory(QWidget*, const QString&, const QString&) override { return QString(); }
    bool OpenUrl(const QUrl&) override { return true; }

    struct Box {
        QString title;
        QString text;
        QStringList buttons;
        int defaultButton;
    };
    std::vector<Box> boxes;
    // Used in order; button 0 when they run out.
    std::vector<int> answers;
};

// Lines as "info:", "debug:", "warning:", "error:" and "box:" plus the text.
struct RecordedLines : KDSGUIServices::Output {
    void PrintMessage(const char* text) override { lines.push_back(std::string("info:") + text); }
    void PrintSecondaryMessage(const char* text) override { lines.push_back(std::string("debug:") + text); }
    void PrintWarning(const char* text) override { lines.push_back(std::string("warning:") + text); }
    void PrintError(const char* text) override { lines.push_back(std::string("error:") + text); }
    void ShowErrorBox(const char* text) override { lines.push_back(std::string("box:") + text); }
    // Whether a line starts with the prefix.
    bool Has(const std::string& prefix) const;
    std::vector<std::string> lines;
};

class CommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The application's handler, the active view.
    KDSCommandHandler* Handler();
    KDSView* View() { return m_view.get(); }
    KDSApplication& App() { return *m_app; }
    // Runs one command line through the handler.
    int Run(const std::string& line);
    // A copy of a bundled file (the sample, a companion fixture) in the
    // working folder under the name.
    std::string CopyOf(const std::string& source, const std::string& name);

    // The working folder during the test (the opens change into it).
    vorntest::TempDir work;
    AnsweringDialogService dialogs;
    RecordedLines output;

private:
    std::string m_previousFolder;
    std::vector<std::string> m_strings;
    std::vector<char*> m_argv;
    int m_argc = 0;
    std::unique_ptr<KDSApplication> m_app;
    std::unique_ptr<KDSView> m_view;
};

std::string SamplePath();
std::string FixturePath(const std::string& name);

}  // namespace commandtest
