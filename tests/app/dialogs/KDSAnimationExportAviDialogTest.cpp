// "AVI Export": size fields, proposed names, and the AVI and image exports
// of the sample's mode-shape animation into temporary folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KDSAnimationExportAviDialog.h"
#include "KDSCommandHandler.h"
#include "KDSMainWindow.h"
#include "KDSView.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAnimationControl.h"
#include "VTOImageExporter.h"

using shelltest::ShellTest;
using shelltest::WindowApp;

namespace aviexporttest {

// The numbers of an AVI file's headers that the export chooses.
struct AviHeader {
    // riff holds only when bytes 0 to 3 read "RIFF" and bytes 8 to 11 "AVI "; the numbers stay 0
    // when a chunk is missing.
    bool riff = false;
    uint32_t totalFrames = 0, width = 0, height = 0, scale = 0, rate = 0, bitCount = 0;
};

// Copies four bytes in host order, which matches the little-endian file on little-endian hosts;
// returns 0 when fewer than four bytes remain from at, so a short file reads as zeros, not past
// its end.
uint32_t Get32(const std::string& data, size_t at) {
    if (at + 4 > data.size()) return 0;
    uint32_t value = 0;
    std::memcpy(&value, data.data() + at, 4);
    return value;
}

AviHeader ReadAviHeader(const std::string& path) {
    AviHeader header;
    const std::string data = vorntest::ReadFile(path);
    // Under 12 bytes cannot hold the RIFF header, so an empty or missing file returns riff false
    // and all zeros.
    if (data.size() < 12) return header;
    header.riff = data.compare(0, 4, "RIFF") == 0 && data.compare(8, 4, "AVI ") == 0;
    // Each tag is taken at its first occurrence in the data.
    const size_t avih = data.find("avih");
    const size_t strh = data.find("strh");
    const size_t strf = data.find("strf");
    if (avih == std::string::npos || strh == std::string::npos || strf == std::string::npos) return header;
    // The 8 skips the chunk's four-byte ID and four-byte size; in the main AVI header the total
    // frame count lies at 16, width at 32 and height at 36.
    header.totalFrames = Get32(data, avih + 8 + 16);
    header.width = Get32(data, avih + 8 + 32);
    header.height = Get32(data, avih + 8 + 36);
    // In the stream header scale lies at 20 and rate at 24; rate divided by scale gives frames per
    // second.
    header.scale = Get32(data, strh + 8 + 20);
    header.rate = Get32(data, strh + 8 + 24);
    // The stream format is a bitmap info header: the 16-bit plane count sits at 12 and the 16-bit
    // bit count at 14, so the upper half of the 32 bits read at 12 is the bit count.
    header.bitCount = Get32(data, strf + 8 + 12) >> 16;
    return header;
}

// Hidden entries are included and . and .. left out; sorting by name keeps comparisons with fixed
// lists in order.
QStringList Entries(const std::string& folder) {
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                                          QDir::Name);
}

// The sample with its first eigenmode animated, the export dialog at hand.
struct ExportApp : WindowApp {
    bool Animate() {
        return OpenSample("case1.raf") && Handler()->ExecuteCommand("results modeshape 1") == 256 &&
               view->GetAnimationControl()->GetNumAnimationFrames() == 21;
    }
    KDSAnimationExportAviDialog* Dialog() { return window->GetAnimationExportAviDialog(); }
    // Clicking Custom first enables the size fields the text goes into.
    void SetCustomSize(const char* width, const char* height) {
        Dialog()->m_radioButtonCustom->click();
        Dialog()->m_lineEditWidth->setText(QString::fromLatin1(width));
        Dialog()->m_lineEditHeight->setText(QString::fromLatin1(height));
    }
    // The images the exporter renders for the view's animation.
    int ImageCount() {
        // A separate exporter attached to the view serves only to count the images the animation
        // yields, detached again before it goes out of scope.
        VTAnimationExporter exporter;
        exporter.SetImageSize(16, 16);
        exporter.AttachView(view);
        const int count = exporter.GetNumImages();
        exporter.DetachView();
        return count;
    }
};

}  // namespace aviexporttest

using aviexporttest::ExportApp;
using aviexporttest::ReadAviHeader;

TEST_F(ShellTest, AviExportSizeFieldsAndNames) {
    ExportApp app;
    KDSAnimationExportAviDialog* dialog = app.Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "AVI Export");
    // Defaults: the 640 x 480 preset, the size fields disabled, 15 frames per second.
    EXPECT_TRUE(dialog->m_radioButton640->isChecked());
    EXPECT_EQ(dialog->m_lineEditWidth->text(), "640");
    EXPECT_EQ(dialog->m_lineEditHeight->text(), "480");
    EXPECT_FALSE(dialog->m_lineEditWidth->isEnabled());
    EXPECT_EQ(dialog->m_lineEditFramesPerSecond->text(), "15");

    // Presets are set as they stand: 1080 is no multiple of 16 and stays.
    dialog->m_radioButton1440->click();
    EXPECT_EQ(dialog->m_lineEditWidth->text(), "1440");
    EXPECT_EQ(dialog->m_lineEditHeight->text(), "1080");
    // Custom keeps the last preset's numbers and enables the fields and the viewport button.
    dialog->m_radioButtonCustom->click();
    EXPECT_TRUE(dialog->m_lineEditWidth->isEnabled());
    EXPECT_TRUE(dialog->m_pushButtonWindowSize->isEnabled());
    EXPECT_EQ(dialog->m_lineEditHeight->text(), "1080");

    // Leaving a field rounds it to a multiple of 16.
    const struct {
        const char* typed;
        const char* rounded;
    } rounding[] = {{"8", "0"},      {"9", "16"},     {"24", "16"},     {"25", "32"},  {"100", "96"},
                    {"1000", "992"}, {"1080", "1072"}, {"1081", "1088"}, {"abc", "0"}, {"-5", "0"}};
    for (const auto& r : rounding) {
        for (QLineEdit* edit : {dialog->m_lineEditWidth, dialog->m_lineEditHeight}) {
            edit->setText(QString::fromLatin1(r.typed));
            // setText does not emit editingFinished, which Qt sends on Return or focus loss, so
            // the test emits it itself.
            emit edit->editingFinished();
            EXPECT_EQ(edit->text(), r.rounded) << r.typed;
        }
    }

    // The viewport button names the rounded size of the view.
    app.view->SetViewport(0, 0, 1000, 700);
    dialog->UpdateViewportSizeText();
    EXPECT_EQ(dialog->m_pushButtonWindowSize->text(), "Use viewport size (992 x 704)");
    dialog->m_pushButtonWindowSize->click();
    EXPECT_EQ(dialog->m_lineEditWidth->text(), "992");
    EXPECT_EQ(dialog->m_lineEditHeight->text(), "704");

    // No document: the fixed name in the current folder.
    EXPECT_EQ(KDSAnimationExportAviDialog::GetDefaultFileName(nullptr, QString()), "PelarExport.avi");
    // Emptying the field and refreshing fills in the fixed name under the current folder.
    dialog->ClearLineEdit();
    dialog->UpdateViewportSizeText();
    EXPECT_EQ(dialog->m_lineEditFileName->text(),
              QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/PelarExport.avi")));
    // The folder is cleaned, "/a/./b/../c" becoming "/a/c", and given native separators.
    EXPECT_EQ(KDSAnimationExportAviDialog::GetDefaultFileName(nullptr, QStringLiteral("/a/./b/../c")),
              QDir::toNativeSeparators(QStringLiteral("/a/c/PelarExport.avi")));
    // Opening a document empties the field; the next opening proposes its name.
    dialog->m_lineEditFileName->setText(QStringLiteral("typed.avi"));
    ASSERT_TRUE(app.OpenSample("case1.raf"));
    EXPECT_TRUE(dialog->m_lineEditFileName->text().isEmpty());
    std::vector<QString> shownNames;
    // Records the name field each time this dialog is executed and returns 0, rejecting it so no
    // export runs.
    dialogs.onExec = [&](QDialog* shown) {
        if (shown == dialog) shownNames.push_back(dialog->m_lineEditFileName->text());
        return 0;
    };
    ASSERT_EQ(app.Handler()->ExecuteCommand("results modeshape 1"), 256);
    app.Invoke("SlotSaveAnimation");
    ASSERT_EQ(shownNames.size(), 1u);
    // With a document the name proposed is its base name plus "_export.avi" in the current folder.
    EXPECT_EQ(shownNames[0], QDir::toNativeSeparators(QDir::currentPath() + QStringLiteral("/case1_export.avi")));
    EXPECT_TRUE(app.view->GetAnimationControl()->IsAnimationRunning());  // restarted afterwards

    // A blank name is refused before anything is written.
    for (const char* blank : {"", "   "}) {
        dialog->m_lineEditFileName->setText(QString::fromLatin1(blank));
        dialogs.boxes.clear();
        dialog->m_pushButtonExport->click();
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].title, "Animation export");
        EXPECT_EQ(dialogs.boxes[0].text, "A filename must be specified.");
    }
}

TEST_F(ShellTest, AviExportWritesTheFileAndKeepsTheUsersFiles) {
    ExportApp app;
    ASSERT_TRUE(app.Animate());
    KDSAnimationExportAviDialog* dialog = app.Dialog();
    vorntest::TempDir out;
    // The file takes the name of the first exported frame, vuv_0.bmp, so the AVI export must leave
    // it as it is.
    ASSERT_TRUE(vorntest::WriteFile(out.File("vuv_0.bmp"), "the user's own picture"));
    const int images = app.ImageCount();
    ASSERT_GE(images, 21);

    // Rates below 1 and text export at 1 frame per second.
    const struct {
        const char* fps;
        uint32_t rate;
    } rates[] = {{"0", 1}, {"-5", 1}, {"x", 1}, {"12", 12}};
    app.SetCustomSize("64", "48");
    for (const auto& r : rates) {
        // "-5" is written as ratem.avi; the other rates use their text as typed.
        const std::string path = out.File(std::string("rate") + (r.fps[0] == '-' ? "m" : r.fps) + ".avi");
        dialog->m_lineEditFileName->setText(QString::fromStdString(path));
        dialog->m_lineEditFramesPerSecond->setText(QString::fromLatin1(r.fps));
        dialogs.boxes.clear();
        dialog->m_pushButtonExport->click();
        ASSERT_EQ(dialogs.boxes.size(), 1u) << r.fps;
        EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Completed AVI export to\n") + QString::fromStdString(path));
        const auto header = ReadAviHeader(path);
        EXPECT_TRUE(header.riff);
        EXPECT_EQ(header.totalFrames, uint32_t(images));
        // A scale of 0 is read as 1 so the division cannot fail.
        EXPECT_EQ(header.rate / (header.scale ? header.scale : 1), r.rate) << r.fps;
        EXPECT_EQ(header.width, 64u);
        EXPECT_EQ(header.height, 48u);
        EXPECT_EQ(header.bitCount, 24u);
    }
    // The user's file is untouched and no frame is left behind.
    std::string kept = vorntest::ReadFile(out.File("vuv_0.bmp"));
    EXPECT_EQ(kept, "the user's own picture");
    // Only the four movies and the user's file remain, so no frame images are left in the folder.
    EXPECT_EQ(aviexporttest::Entries(out.Path()),
              QStringList({"rate0.avi", "rate12.avi", "ratem.avi", "ratex.avi", "vuv_0.bmp"}));

    // "movie" is written as movie.AVI: the question names that file, and No keeps it.
    ASSERT_TRUE(vorntest::WriteFile(out.File("movie.AVI"), "an older movie"));
    // Typed without an extension, the export adds ".AVI" and so meets the older file.
    const std::string typed = out.File("movie");
    dialog->m_lineEditFileName->setText(QString::fromStdString(typed));
    dialogs.boxes.clear();
    // The queued answer 1 picks the second button, No, which is also the default; the older file
    // stays.
    dialogs.buttonAnswers = {1};
    dialog->m_pushButtonExport->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Animation Export Warning");
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("There is a file named '") + QString::fromStdString(typed) +
                                         QStringLiteral(".AVI' already.\nIf you continue it will be overwritten. "
                                                        "Are you sure you want to do this?"));
    EXPECT_EQ(dialogs.boxes[0].defaultButton, 1);
    kept = vorntest::ReadFile(out.File("movie.AVI"));
    EXPECT_EQ(kept, "an older movie");
    // Yes replaces it with the complete new file; the message shows the name as typed.
    dialogs.boxes.clear();
    // Answer 0 is Yes: the warning comes first, then the completion message naming the file as
    // typed.
    dialogs.buttonAnswers = {0};
    dialog->m_pushButtonExport->click();
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[1].text, QStringLiteral("Completed AVI export to\n") + QString::fromStdString(typed));
    EXPECT_TRUE(ReadAviHeader(out.File("movie.AVI")).riff);

    // A custom width or height of 0 exports at the view's own size.
    app.view->SetViewport(0, 0, 96, 64);
    int viewWidth = 0, viewHeight = 0;
    app.view->GetViewportSize(&viewWidth, &viewHeight);
    ASSERT_EQ(viewWidth, 96);
    // Width and height 0 stand for the viewport's 96 x 64, which the header must show.
    app.SetCustomSize("0", "0");
    dialog->m_lineEditFileName->setText(QString::fromStdString(out.File("view.avi")));
    dialog->m_pushButtonExport->click();
    const auto viewSized = ReadAviHeader(out.File("view.avi"));
    EXPECT_EQ(viewSized.width, uint32_t(viewWidth));
    EXPECT_EQ(viewSized.height, uint32_t(viewHeight));

    // A file that cannot be made ends in the error message.
    const std::string unwritable = out.File("no-such-folder/x.avi");
    dialog->m_lineEditFileName->setText(QString::fromStdString(unwritable));
    dialogs.boxes.clear();
    dialog->m_pushButtonExport->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Error detected during AVI export to\n") + QString::fromStdString(unwritable));
}

TEST_F(ShellTest, AviDialogExportsAnImageSequence) {
    ExportApp app;
    ASSERT_TRUE(app.Animate());
    KDSAnimationExportAviDialog* dialog = app.Dialog();
    vorntest::TempDir out;
    // Unlike the AVI export, the image export replaces this file, as the BMP check at the end
    // shows.
    ASSERT_TRUE(vorntest::WriteFile(out.File("vuv_0.bmp"), "old"));
    app.SetCustomSize("32", "32");
    // Cancelling the folder question does nothing.
    dialog->m_pushButtonExportImages->click();
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, "Select Folder for Image Export");

    dialogs.fileAnswers = {QString::fromStdString(out.Path())};
    dialog->m_pushButtonExportImages->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].title, "Image export");
    // The message names the folder with a trailing slash in native separators.
    const QString folder = QDir::toNativeSeparators(QString::fromStdString(out.Path()) + QStringLiteral("/"));
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("Completed image export to\n") + folder);
    const int images = app.ImageCount();
    const QStringList files = aviexporttest::Entries(out.Path());
    // The folder holds exactly one file per image, vuv_0.bmp to vuv_{n-1}.bmp, the old file among
    // them replaced.
    EXPECT_EQ(files.size(), images);
    for (int i = 0; i < images; ++i) EXPECT_TRUE(files.contains(QStringLiteral("vuv_%1.bmp").arg(i))) << i;
    const std::string first = vorntest::ReadFile(out.File("vuv_0.bmp"));
    // "BM" opens every BMP file, so the old text was overwritten by a real image.
    EXPECT_EQ(first.compare(0, 2, "BM"), 0);
}
