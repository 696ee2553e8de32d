// The export and cloud-upload roads of the File menu, run by the real
// program on the X display with the bundled sample: "Send to DodudidEzodo"
// with an ID typed into the upload-ID dialog sends one archive to a stand-in
// service on this machine and leaves nothing in the temporary folder; "Export
// to ZEvavu Der..." writes a VTF file; "Export to VTFx..." writes an archive
// that unzip accepts.
#include <QByteArray>
#include <QDir>
#include <QJsonObject>

#include "CloudUploadServer.h"
#include "TestSupport.h"
#include "VornOnDisplaySupport.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace vorne2e;

namespace exporte2e {

// The File menu's entries without mnemonic are reached from its last entry
// ("Exit") upwards: above it the one recent file (the sample), then
// "Copy Rubberband To Clipboard", "Copy Image To Clipboard", "Export to
// ZEvavu Der...", "Export to VTFx...", "Clear ... Upload ID" and "Send to
// ..." (separators are skipped).
const int kUpsToExportVtfx = 5;
const int kUpsToSendToCloud = 7;

void ChooseFromFileMenuBottom(Display* display, Window window, int ups) {
    FocusWindow(display, window);
    const int before = ViewableTopLevelWindows(display);
    SendKey(display, window, XK_f, Mod1Mask);
    WaitUntil([&] { return ViewableTopLevelWindows(display) > before; });
    SendKey(display, window, XK_End);
    for (int i = 0; i < ups; ++i) SendKey(display, window, XK_Up);
    SendKey(display, window, XK_Return);
}

// The entries of a folder, hidden ones too.
QStringList ExportE2eEntries(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Starts the program with the sample, its temporary folder `temporary` and
// the service's address in its settings; Qt's runtime folder goes into
// `runtime` (else Qt makes it in the temporary folder). The program runs in
// `workingFolder` (empty: the test's), where relative file names end up.
pid_t StartVornForExport(vorntest::TempDir& config, const std::string& sample, const std::string& temporary,
                         const std::string& runtime, const QString& serviceUrl,
                         const std::string& workingFolder = std::string()) {
    QDir().mkpath(QString::fromStdString(config.Path()) + "/Pelar");
    vorntest::WriteFile(config.File("Pelar/Vorn3.conf"), "[cloud]\ncloudURL=" + serviceUrl.toStdString() + "\n");
    return StartVorn(config, sample, false, {"TMPDIR=" + temporary, "XDG_RUNTIME_DIR=" + runtime}, std::string(),
                     workingFolder);
}

class VornExportOnDisplay : public VornOnDisplay {};

}  // namespace exporte2e

using namespace exporte2e;

TEST_F(VornExportOnDisplay, SendToCloudUploadsOneArchiveAndLeavesNothingBehind) {
    ASSERT_FALSE(sample.empty());
    vorncloud::CloudUploadServer server(true);
    ASSERT_TRUE(server.IsRunning());
    server.SetReply(200, "{\"modelKey\": \"e2e-key\"}");
    vorntest::TempDir config;
    vorntest::TempDir temporary;
    vorntest::TempDir runtime;
    const pid_t pid = StartVornForExport(config, sample, temporary.Path(), runtime.Path(), server.BaseUrl());
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    const Window window = WaitForMainWindow(display, pid);
    ASSERT_NE(window, 0u);
    guard.Watch(display, window);
    ASSERT_FALSE(SettledView(display, window).empty()) << "the view never showed the model";

    ChooseFromFileMenuBottom(display, window, kUpsToSendToCloud);
    const Window prompt = WaitForWindow(display, "Enter your DodudidEzodo Upload ID");
    ASSERT_NE(prompt, 0u);
    FocusedText(display, prompt, "e2e-id\n");
    ASSERT_TRUE(WaitUntil([&] { return server.RequestCount() >= 1; })) << "no request reached the service";
    const QJsonObject request = server.Request(1);
    EXPECT_EQ(request["method"].toString(), "POST");
    EXPECT_TRUE(request["path"].toString().startsWith("/api/v1/models?uploadId=e2e-id&uploadApp="));
    const QByteArray body = server.RequestBody(1);
    const int partStart = body.indexOf("\r\n\r\n");
    ASSERT_GT(partStart, 0);
    EXPECT_EQ(body.mid(partStart + 4, 4), QByteArray("PK\x03\x04", 4));

    const Window result = WaitForWindow(display, "Upload to DodudidEzodo");
    ASSERT_NE(result, 0u);
    FocusedKey(display, result, XK_Return);
    EXPECT_TRUE(WaitUntil([&] { return FindWindows(display, "Upload to DodudidEzodo").empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return ExportE2eEntries(temporary.Path()).isEmpty(); }))
        << ExportE2eEntries(temporary.Path()).join(' ').toStdString();
    EXPECT_EQ(server.RequestCount(), 1);
}

// The program opens a copy of the sample in the output folder and works
// there: the VTF dialog's bare file name and the file dialog, which opens
// there, both write into it. Names are typed without folders (see
// AnswerFileDialog).
TEST_F(VornExportOnDisplay, TheVtfAndVtfxExportsOfTheFileMenuWriteTheirFiles) {
    ASSERT_FALSE(sample.empty());
    vorntest::TempDir config;
    vorntest::TempDir temporary;
    vorntest::TempDir out;
    const std::string copy = out.File(sample.substr(sample.find_last_of('/') + 1));
    ASSERT_TRUE(vorntest::WriteFile(copy, vorntest::ReadFile(sample)));
    const pid_t pid = StartVornForExport(config, copy, temporary.Path(), temporary.Path(),
                                         "https://upload.example.invalid", out.Path());
    ASSERT_GT(pid, 0);
    ProgramGuard guard(pid);
    const Window window = WaitForMainWindow(display, pid);
    ASSERT_NE(window, 0u);
    guard.Watch(display, window);
    ASSERT_FALSE(SettledView(display, window).empty()) << "the view never showed the model";

    // "Export to &ZEvavu Der...": a name typed, Export (the default button).
    const Window vtf = OpenFromMenu(display, window, XK_f, XK_z, "Export to ZEvavu Der");
    ASSERT_NE(vtf, 0u);
    FocusedText(display, vtf, "typed\n");
    EXPECT_TRUE(WaitUntil([&] { return vorntest::FileExists(out.File("typed.vtf")); }));
    EXPECT_TRUE(WaitUntil([&] { return FindWindows(display, "Export to ZEvavu Der").empty(); }));

    // "Export to VTFx...": the file dialog answered with a name.
    ChooseFromFileMenuBottom(display, window, kUpsToExportVtfx);
    ASSERT_TRUE(AnswerFileDialog(display, "Export to VTFx File", "archive.vtfx"));
    ASSERT_TRUE(WaitUntil([&] { return vorntest::FileExists(out.File("archive.vtfx")) &&
                                       ExportE2eEntries(out.Path()).filter(".part").isEmpty(); }))
        << ExportE2eEntries(out.Path()).join(' ').toStdString();
    const std::string check = "unzip -tq '" + out.File("archive.vtfx") + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);
}
