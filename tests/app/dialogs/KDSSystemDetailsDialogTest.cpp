// The system details dialog with fake system facts: the values, the display
// mode of software and hardware configs, the report and its saving.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstring>
#include <memory>

#include "GLTestSupport.h"
#include "KDSSystemDetailsDialog.h"
#include "KDSSystemFacts.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"
#include "VTOAPIVersion.h"
#include "VTOAlloc.h"
#include "VTORenderContext.h"

namespace systemdetailstest {

// Stands in for the system queries the dialog makes. The fields are public so a test can change a
// fact before it builds a dialog; each check builds a new dialog to see the new value.
class FakeSystemFacts : public KDSSystemFacts {
public:
    uint64_t GetPhysicalMemory() override { return memory; }
    VTString GetOSVersionString() override { return os; }
    // Writes all three outputs even when it returns false. processorKnown alone tells the dialog
    // whether they mean anything.
    bool GetProcessorInfo(VTString* v, VTString* n, VTString* i) override {
        *v = vendor;
        *n = name;
        *i = identifier;
        return processorKnown;
    }
    // 17179869184 bytes is shown as "17 GB " in the tests, so the dialog counts in steps of 1000
    // and cuts off the rest.
    uint64_t memory = 17179869184ull;
    // The literal is split so that the hex escape ends at its byte. Without the split, the
    // following "d" is a hex digit and would become part of the escape. The byte is later read
    // back with fromLatin1.
    VTString os = "Test OS 7 \xe9" "dition";
    VTString vendor = "GenuineTest";
    VTString name = "Test CPU 3000";
    VTString identifier = "x86_64 Family 6";
    bool processorKnown = true;
};

class SystemDetailsTest : public shelltest::ShellTest {
protected:
    // The application holder is made after the base setup, and the fake facts are put in place
    // before any test builds a dialog.
    void SetUp() override {
        ShellTest::SetUp();
        // The widgets need the application object.
        application.reset(new shelltest::AppHolder());
        KDSSetSystemFacts(&facts);
    }
    // Undoes SetUp in reverse. The facts pointer must be cleared before the fixture's facts member
    // is destroyed, and the pixel format enumerator that one test sets is cleared so later tests
    // never call DescribeTestFormats.
    void TearDown() override {
        KDSSetSystemFacts(nullptr);
        VTSetPixelFormatEnumerator(nullptr);
        application.reset();
        ShellTest::TearDown();
    }
    FakeSystemFacts facts;
    std::unique_ptr<shelltest::AppHolder> application;
};

// The 49-character rules underline the report's title and each section heading.
const QString kEquals(49, '=');
const QString kDashes(49, '-');

TEST_F(SystemDetailsTest, MemoryFigures) {
    const struct {
        uint64_t bytes;
        const char* shown;
    } cases[] = {
        {0, "0 KB "},          {999000, "999 KB "},         {999999, "0 MB "},
        {1000000, "1 MB "},    {1000000000, "1 GB "},       {1999000000, "1 GB "},
        {17179869184ull, "17 GB "}, {999999000000000ull, "999 TB "}, {5000000000000000ull, "5000 TB "},
    };
    // The cases show truncation, not rounding: 1999000000 gives "1 GB ", and 999999 already moves
    // to MB and shows "0 MB ". TB is the largest unit, so 5e15 shows "5000 TB ". Every figure ends
    // in a space.
    for (const auto& c : cases) {
        facts.memory = c.bytes;
        KDSSystemDetailsDialog dialog(nullptr, nullptr);
        EXPECT_EQ(dialog.m_pPhysicalMemoryText->text().toStdString(), c.shown) << c.bytes;
    }
}

TEST_F(SystemDetailsTest, WithoutContextAndTheReport) {
    // Without a current render context, every OpenGL driver and display mode row must read "N/A".
    ASSERT_EQ(VTGetCurrentRenderContext(), nullptr);
    KDSSystemDetailsDialog dialog(nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "System Details");
    EXPECT_EQ(dialog.objectName(), "KDSSystemDetailsDialog");
    EXPECT_EQ(dialog.size(), QSize(538, 663));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(dialog.m_pOSVersionText->text(), QString::fromLatin1("Test OS 7 \xe9" "dition"));
    EXPECT_EQ(dialog.m_pCPUVendorIdentifierText->text(), "GenuineTest");
    // The API version row joins the version text with the build number in parentheses.
    EXPECT_EQ(dialog.m_pDArireAPIVersionText->text(), "2.4Vorn (Build 21)");
    EXPECT_EQ(dialog.m_pQtVersionText->text(), QString::fromLatin1(qVersion()));
    // The ZipArchive version label and the TinyXml version text are both hidden here.
    EXPECT_TRUE(dialog.m_pZipArchiveVersionLabel->isHidden() && dialog.m_pTinyXmlVersionText->isHidden());
    // The main software row stays hidden until SetInfoText gives it a name and a value.
    EXPECT_TRUE(dialog.m_pMainSoftwareVersionLabel->isHidden() && dialog.m_pMainSoftwareVersionText->isHidden());
    for (QLabel* label : {dialog.m_pVendorText, dialog.m_pRendererText, dialog.m_pGLVersionText,
                          dialog.m_pAccelerationText, dialog.m_pDblBufferingText, dialog.m_pStereoViewText,
                          dialog.m_pColorDepthText, dialog.m_pDepthBufferSizeText, dialog.m_pStencilBufferSizeText,
                          dialog.m_pRGBAText, dialog.m_pAccumRGBAText, dialog.m_pOffscreenText, dialog.m_pAuxBufferText})
        EXPECT_EQ(label->text(), "N/A") << label->objectName().toStdString();
    // GLU answers without a context: its version and its items only.
    EXPECT_NE(dialog.m_pGLUVersionText->text(), "N/A");
    ASSERT_GT(dialog.m_pExtensionListBox->count(), 0);
    QStringList items;
    for (int i = 0; i < dialog.m_pExtensionListBox->count(); ++i) {
        items << dialog.m_pExtensionListBox->item(i)->text();
        // GLU extensions are listed even without a context, and each one carries the "(GLU) "
        // prefix.
        EXPECT_TRUE(items.last().startsWith("(GLU) ")) << items.last().toStdString();
    }
    QStringList sorted = items;
    std::sort(sorted.begin(), sorted.end());
    // The list box holds the extensions in sorted order.
    EXPECT_EQ(items, sorted);

    // The report lists every section in a fixed order. Each row is "caption: value", each section
    // ends with a blank line, and the extensions come last, one per line in list order.
    const QString report = dialog.GetReportText();
    QString expected = "System Details:\n" + kEquals + "\n\n" +
                       "System information:\n" + kDashes + "\n" +
                       QString::fromLatin1("OS version: Test OS 7 \xe9" "dition\n") +
                       "CPU vendor identifier: GenuineTest\n"
                       "CPU name: Test CPU 3000\n"
                       "CPU identifier: x86_64 Family 6\n"
                       "Physical memory: 17 GB \n\n"
                       "Software modules:\n" + kDashes + "\n" +
                       "Main Software Version: N/A\n"
                       "DArire API version: 2.4Vorn (Build 21)\n"
                       "Qt version: " + qVersion() + "\n\n" +
                       "OpenGL driver information:\n" + kDashes + "\n" +
                       "Vendor: N/A\nRenderer: N/A\nGL version: N/A\n"
                       "GLU version: " + dialog.m_pGLUVersionText->text() + "\n\n" +
                       "OpenGL display mode for active view:\n" + kDashes + "\n" +
                       "Acceleration: N/A\nDouble buffering: N/A\nStereo view: N/A\nColor depth: N/A\n"
                       "Depth buffer size: N/A\nStencil buffer size: N/A\nColor buffer (RGBA): N/A\n"
                       "Accumulation buffer (RGBA): N/A\nOffscreen rendering: N/A\nAuxiliary buffers: N/A\n\n"
                       "Available GL/GLU extensions:\n" + kDashes + "\n" + items.join("\n") + "\n";
    // Comparing as std::string makes gtest print both texts in full when they differ.
    EXPECT_EQ(report.toStdString(), expected.toStdString());

    // An empty list says so.
    dialog.m_pExtensionListBox->clear();
    // The extension section is built from the list box each time, so an empty list gives the "No
    // Available Extensions" line.
    EXPECT_TRUE(dialog.GetReportText().endsWith("Available GL/GLU extensions:\n" + kDashes +
                                                "\nNo Available Extensions\n"));

    // Copy puts the report on the clipboard.
    dialog.m_pCopyToClipboardBtn->click();
    // The clipboard gets exactly the text that GetReportText returns.
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.GetReportText());
}

TEST_F(SystemDetailsTest, UnknownFactsShowNotAvailable) {
    // An empty OS string and an unknown processor each make their rows read "N/A".
    facts.os = "";
    facts.processorKnown = false;
    KDSSystemDetailsDialog dialog(nullptr, nullptr);
    for (QLabel* label : {dialog.m_pOSVersionText, dialog.m_pCPUVendorIdentifierText, dialog.m_pCPUNameText,
                          dialog.m_pCPUIdentifierText})
        EXPECT_EQ(label->text(), "N/A");
    // With the processor known, only the empty name becomes "N/A"; the vendor still shows its
    // value.
    facts.processorKnown = true;
    facts.name = "";
    KDSSystemDetailsDialog partial(nullptr, nullptr);
    EXPECT_EQ(partial.m_pCPUVendorIdentifierText->text(), "GenuineTest");
    EXPECT_EQ(partial.m_pCPUNameText->text(), "N/A");
    // A value label emptied gives the row's line without value.
    partial.m_pCPUVendorIdentifierText->setText("");
    // When a value label is empty, the report writes the row's caption form "CPU Vendor
    // Identifier" followed by " N/A", with no colon.
    EXPECT_TRUE(partial.GetReportText().contains("\nCPU Vendor Identifier N/A\n"));
}

TEST_F(SystemDetailsTest, InfoTextFillsTheMainSoftwareRow) {
    KDSSystemDetailsDialog dialog(nullptr, nullptr);
    // SetInfoText shows the row and adds a colon to a name that has none; a name that already ends
    // in a colon is kept as it is.
    dialog.SetInfoText("Pelar Vorn", "GUI version 3.1.8 (64 bit version)");
    EXPECT_EQ(dialog.m_pMainSoftwareVersionLabel->text(), "Pelar Vorn:");
    EXPECT_FALSE(dialog.m_pMainSoftwareVersionLabel->isHidden() || dialog.m_pMainSoftwareVersionText->isHidden());
    EXPECT_TRUE(dialog.GetReportText().contains("\nPelar Vorn: GUI version 3.1.8 (64 bit version)\n"));
    dialog.SetInfoText("Name:", "value");
    EXPECT_EQ(dialog.m_pMainSoftwareVersionLabel->text(), "Name:");
    // A value of only spaces clears the value text and hides the whole row.
    dialog.SetInfoText("Name", "  ");
    EXPECT_EQ(dialog.m_pMainSoftwareVersionText->text(), "");
    EXPECT_TRUE(dialog.m_pMainSoftwareVersionLabel->isHidden() && dialog.m_pMainSoftwareVersionText->isHidden());
    // An empty name also hides the row, and the report then falls back to "Main Software Version:
    // N/A".
    dialog.SetInfoText("", "value");
    EXPECT_TRUE(dialog.m_pMainSoftwareVersionText->isHidden());
    EXPECT_TRUE(dialog.GetReportText().contains("\nMain Software Version: N/A\n"));
}

TEST(VTGetAPIVersion, FillsWhatIsAsked) {
    int major = 0, minor = 0, build = 0;
    VTString text;
    VTGetAPIVersion(&major, &minor, &build, &text);
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 4);
    EXPECT_EQ(build, 21);
    EXPECT_STREQ(text.GetStr(), "2.4Vorn");
    // Null outputs are skipped, so calling with all four null must simply return.
    VTGetAPIVersion(nullptr, nullptr, nullptr, nullptr);
}

// Every format of a context's target described as the test's descriptor.
VTPixelFormatDescriptor g_testDescriptor;

// Gives the same test descriptor for 256 format indices, so whatever 1-based index the context
// uses (checked to be above 0) is found in the list. The count goes out through count, and the
// memory comes from VTMemAlloc.
VTPixelFormatDescriptor* DescribeTestFormats(VTDeviceContext*, int* count) {
    const int n = 256;
    VTPixelFormatDescriptor* formats =
        static_cast<VTPixelFormatDescriptor*>(VTMemAlloc(sizeof(VTPixelFormatDescriptor) * n));
    for (int i = 0; i < n; ++i) formats[i] = g_testDescriptor;
    *count = n;
    return formats;
}

TEST_F(SystemDetailsTest, DisplayModeOfSoftwareAndHardwareConfigs) {
    // An 8 x 8 offscreen GL context that becomes the dialog's context.
    vorntest::OffscreenGL gl(8, 8);
    ASSERT_TRUE(gl.IsValid());
    ASSERT_GT(gl.Context().GetPixelFormatIndex(), 0);
    // Acceleration follows the flags: the generic flag alone gives "Disabled", no flag gives
    // "Enabled (ICD)", and generic plus generic accelerated gives "Partially (MCD)".
    const struct {
        unsigned flags;
        const char* acceleration;
    } cases[] = {
        {VT_PFD_GENERIC_FORMAT, "Disabled"},
        {0, "Enabled (ICD)"},
        {VT_PFD_GENERIC_FORMAT | VT_PFD_GENERIC_ACCELERATED, "Partially (MCD)"},
    };
    for (const auto& c : cases) {
        // Zeroing before each case means a field left unset reads 0, not a value from the last
        // case.
        std::memset(&g_testDescriptor, 0, sizeof g_testDescriptor);
        // Double buffering gives "Enabled", draw to bitmap gives offscreen "Enabled", and no
        // stereo flag gives "Disabled".
        g_testDescriptor.dwFlags = c.flags | VT_PFD_DOUBLEBUFFER | VT_PFD_DRAW_TO_BITMAP | VT_PFD_SUPPORT_OPENGL;
        g_testDescriptor.cColorBits = 24;
        g_testDescriptor.cRedBits = g_testDescriptor.cGreenBits = g_testDescriptor.cBlueBits = 8;
        g_testDescriptor.cAlphaBits = 4;
        g_testDescriptor.cAccumRedBits = 1;
        g_testDescriptor.cAccumGreenBits = 2;
        g_testDescriptor.cAccumBlueBits = 3;
        g_testDescriptor.cAccumAlphaBits = 5;
        g_testDescriptor.cDepthBits = 24;
        g_testDescriptor.cStencilBits = 8;
        g_testDescriptor.cAuxBuffers = 2;
        VTSetPixelFormatEnumerator(DescribeTestFormats);
        KDSSystemDetailsDialog dialog(&gl.Context(), nullptr);
        EXPECT_EQ(dialog.m_pAccelerationText->text(), c.acceleration);
        EXPECT_EQ(dialog.m_pDblBufferingText->text(), "Enabled");
        EXPECT_EQ(dialog.m_pStereoViewText->text(), "Disabled");
        EXPECT_EQ(dialog.m_pColorDepthText->text(), "24");
        EXPECT_EQ(dialog.m_pDepthBufferSizeText->text(), "24");
        EXPECT_EQ(dialog.m_pStencilBufferSizeText->text(), "8");
        // The colour buffer row is the red, green, blue and alpha bits joined by dashes: 8-8-8-4.
        // The accumulation row below is built the same way: 1-2-3-5.
        EXPECT_EQ(dialog.m_pRGBAText->text(), "8-8-8-4");
        EXPECT_EQ(dialog.m_pAccumRGBAText->text(), "1-2-3-5");
        EXPECT_EQ(dialog.m_pOffscreenText->text(), "Enabled");
        EXPECT_EQ(dialog.m_pAuxBufferText->text(), "2");
        // The driver of the current context, and its extensions.
        EXPECT_EQ(dialog.m_pRendererText->text().toStdString(), gl.Context().GetRendererString().GetStr());
        EXPECT_NE(dialog.m_pVendorText->text(), "N/A");
        EXPECT_NE(dialog.m_pGLVersionText->text(), "N/A");
        bool hasGL = false;
        for (int i = 0; i < dialog.m_pExtensionListBox->count(); ++i)
            hasGL = hasGL || dialog.m_pExtensionListBox->item(i)->text().startsWith("(GL) ");
        EXPECT_TRUE(hasGL);
    }
    // The real config of the pbuffer: every value filled.
    VTSetPixelFormatEnumerator(nullptr);
    KDSSystemDetailsDialog real(&gl.Context(), nullptr);
    EXPECT_NE(real.m_pColorDepthText->text(), "N/A");
    // Only the form of the answer is checked, because the real config differs between machines.
    EXPECT_EQ(real.m_pDblBufferingText->text() == "Enabled" || real.m_pDblBufferingText->text() == "Disabled", true);
}

TEST_F(SystemDetailsTest, SavingTheReport) {
    vorntest::TempDir folder(true);
    KDSSystemDetailsDialog dialog(nullptr, nullptr);
    // The report is taken as Latin-1 bytes so it can be compared with the saved file byte for
    // byte.
    const std::string report = dialog.GetReportText().toLatin1().toStdString();
    const struct {
        std::string answer;
        std::string written;
    } cases[] = {
        {folder.File("details"), folder.File("details.txt")},
        {folder.File("details.log"), folder.File("details.log")},
        {folder.File("more.txt"), folder.File("more.txt")},
    };
    // Cases: a name with no extension gets ".txt" added, and a name with any other extension is
    // kept as given.
    for (const auto& c : cases) {
        // Each answer serves one chooser. Once the answers run out, the next chooser counts as
        // cancelled.
        dialogs.fileAnswers = {QString::fromStdString(c.answer)};
        dialog.m_pSaveToFileBtn->click();
        EXPECT_EQ(vorntest::ReadFile(c.written), report) << c.answer;
    }
    ASSERT_EQ(dialogs.fileDialogs.size(), 3u);
    EXPECT_EQ(dialogs.fileDialogs[0].caption, "Specify File Name");
    // The chooser proposes SystemDetails.txt in the current directory.
    EXPECT_EQ(dialogs.fileDialogs[0].folder, QDir::current().filePath("SystemDetails.txt"));
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "Text files (*.txt)");
    // Latin-1 with line feeds only.
    EXPECT_NE(report.find("Test OS 7 \xe9" "dition\n"), std::string::npos);
    EXPECT_EQ(report.find('\r'), std::string::npos);
    EXPECT_TRUE(dialogs.boxes.empty());

    // Cancel writes nothing.
    dialog.m_pSaveToFileBtn->click();
    // This count relies on the current directory holding only the three reports written above.
    EXPECT_EQ(QDir::current().entryList(QDir::Files).size(), 3);
    EXPECT_TRUE(dialogs.boxes.empty());

    // A place that cannot be written gives a warning.
    const std::string unwritable = folder.File("no-such-folder/report.txt");
    dialogs.fileAnswers = {QString::fromStdString(unwritable)};
    dialog.m_pSaveToFileBtn->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, KDSDialogService::WARNING);
    EXPECT_EQ(dialogs.boxes[0].title, "Warning");
    // The warning quotes the path exactly as it was chosen.
    EXPECT_EQ(dialogs.boxes[0].text.toStdString(),
              "Couldn't write the system details to the file '" + unwritable + "'.");
}

}  // namespace systemdetailstest
