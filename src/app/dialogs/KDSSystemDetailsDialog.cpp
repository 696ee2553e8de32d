/*
 * Builds the system details form from tables: each group box holds a list of rows, and each row is
 * a name label and a value label. These are reached through pointers to members of the form class,
 * so setup, translation and the text report all walk the same tables. The constructor lays out the
 * form, then fills each value label once from the API version, Qt, the installed system facts
 * provider and the render context, which may be null. GetReportText later reads the labels back
 * group by group, then adds the sorted extension list; the copy and save slots both send that
 * report out.
 */
#include "KDSSystemDetailsDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "KDSDialogService.h"
#include "KDSQStringToVTString.h"
#include "KDSSystemFacts.h"
#include "VTOAPIVersion.h"
#include "VTOFile.h"
#include "VTORenderContext.h"
#include "VTORenderContextWin.h"

namespace {

// Pointers to QLabel and QGroupBox members of the form, so a table entry can name which field to
// create, fill or read.
typedef QLabel* Ui_KDSSystemDetailsDialog::*DetailsLabel;
typedef QGroupBox* Ui_KDSSystemDetailsDialog::*DetailsGroup;

// One row of the dialog: name label, value label and the report's line when
// the row has no value.
struct DetailsRow {
    DetailsLabel name;
    // The member's own name, stringized by DETAILS_ROW, used as the widget's object name.
    const char* nameObject;
    const char* nameText;
    DetailsLabel value;
    const char* valueObject;
    // Null marks a row the report leaves out entirely.
    const char* missingLine;
};

// One group box: where the form stores it, its object name, its translated title and its rows.
// rowCount must equal the length of rows, since every loop over the rows indexes by it.
struct DetailsGroupInfo {
    DetailsGroup group;
    const char* object;
    const char* title;
    const char* fixedTitle;  // the report's section title without the group
    const DetailsRow* rows;
    int rowCount;
};

// Takes the address of each named member and also turns the name itself into a string, e.g.
// m_pOSVersionLabel yields both the field and "m_pOSVersionLabel".
#define DETAILS_ROW(name, nameText, value, missing) \
    { &Ui_KDSSystemDetailsDialog::name, #name, nameText, &Ui_KDSSystemDetailsDialog::value, #value, missing }

// Row order here is the order of the grid rows and of the report lines.
const DetailsRow kSystemRows[] = {
    DETAILS_ROW(m_pOSVersionLabel, "OS version:", m_pOSVersionText, "OS Version: N/A"),
    DETAILS_ROW(m_pCPUVendorIdentifierLabel, "CPU vendor identifier:", m_pCPUVendorIdentifierText,
                "CPU Vendor Identifier N/A"),
    DETAILS_ROW(m_pCPUNameLabel, "CPU name:", m_pCPUNameText, "CPU Name: N/A"),
    DETAILS_ROW(m_pCPUIdentifierLabel, "CPU identifier:", m_pCPUIdentifierText, "CPU Identifier: N/A"),
    DETAILS_ROW(m_pPhysicalMemoryLabel, "Physical memory:", m_pPhysicalMemoryText, "Physical Memory: N/A"),
};
// The ZipArchive and TinyXML rows carry no value: they stay hidden and are
// left out of the report (their lines would only repeat placeholders).
const DetailsRow kSoftwareRows[] = {
    DETAILS_ROW(m_pMainSoftwareVersionLabel, "Main software version:", m_pMainSoftwareVersionText,
                "Main Software Version: N/A"),
    DETAILS_ROW(m_pDArireAPIVersionLabel, "DArire API version:", m_pDArireAPIVersionText,
                "DArire API Version: N/A"),
    DETAILS_ROW(m_pQtVersionLabel, "Qt version:", m_pQtVersionText, "Qt Version: N/A"),
    DETAILS_ROW(m_pZipArchiveVersionLabel, "ZipArchive version:", m_pZipArchiveVersionText, nullptr),
    DETAILS_ROW(m_pTinyXmlVersionLabel, "TinyXML version:", m_pTinyXmlVersionText, nullptr),
};
const DetailsRow kDriverRows[] = {
    DETAILS_ROW(m_pVendorLabel, "Vendor:", m_pVendorText, "Vendor: N/A"),
    DETAILS_ROW(m_pRendererLabel, "Renderer:", m_pRendererText, "Renderer: N/A"),
    DETAILS_ROW(m_pGLVersionLabel, "GL version:", m_pGLVersionText, "GL Version: N/A"),
    DETAILS_ROW(m_pGLUVersionLabel, "GLU version:", m_pGLUVersionText, "GLU Version: N/A"),
};
const DetailsRow kDisplayModeRows[] = {
    DETAILS_ROW(m_pAccelerationLabel, "Acceleration:", m_pAccelerationText, "Acceleration: N/A"),
    DETAILS_ROW(m_pDblBufferingLabel, "Double buffering:", m_pDblBufferingText, "Double Buffering: N/A"),
    DETAILS_ROW(m_pStereoViewLabel, "Stereo view:", m_pStereoViewText, "Stereo View: N/A"),
    DETAILS_ROW(m_pColorDepthLabel, "Color depth:", m_pColorDepthText, "Color Depth: N/A"),
    DETAILS_ROW(m_pDepthBufferSizeLabel, "Depth buffer size:", m_pDepthBufferSizeText, "Depth Buffer Size: N/A"),
    DETAILS_ROW(m_pStencilBufferSizeLabel, "Stencil buffer size:", m_pStencilBufferSizeText,
                "Stencil Buffer Size: N/A"),
    DETAILS_ROW(m_pRGBALabel, "Color buffer (RGBA):", m_pRGBAText, "Color Buffer (RGBA): N/A"),
    DETAILS_ROW(m_pAccumRGBALabel, "Accumulation buffer (RGBA):", m_pAccumRGBAText,
                "Accumulation Buffer (RGBA): N/A"),
    DETAILS_ROW(m_pOffscreenLabel, "Offscreen rendering:", m_pOffscreenText, "Offscreen Rendering: N/A"),
    DETAILS_ROW(m_pAuxBufferLabel, "Auxiliary buffers:", m_pAuxBufferText, "Auxiliary Buffers: N/A"),
};

#undef DETAILS_ROW

// The first three groups stack in the dialog's column; setupUi places index 3 beside the extension
// list, so the display mode must stay last. The counts 5, 5, 4 and 10 are the lengths of the row
// tables above.
const DetailsGroupInfo kDetailsGroups[] = {
    {&Ui_KDSSystemDetailsDialog::m_pSystemInfoGroup, "m_pSystemInfoGroup", "System information",
     "System Information:", kSystemRows, 5},
    {&Ui_KDSSystemDetailsDialog::m_pSoftwareModulesGroup, "m_pSoftwareModulesGroup", "Software modules",
     "Software Modules:", kSoftwareRows, 5},
    {&Ui_KDSSystemDetailsDialog::m_pDriverInfoGroup, "m_pDriverInfoGroup", "OpenGL driver information",
     "OpenGL Driver Information: ", kDriverRows, 4},
    {&Ui_KDSSystemDetailsDialog::m_pDisplayModeGroup, "m_pDisplayModeGroup", "OpenGL display mode for active view",
     "Display Mode: ", kDisplayModeRows, 10},
};
// The number of entries in kDetailsGroups; retranslateUi and GetReportText loop up to it.
const int kDetailsGroupCount = 4;

QString DetailsTr(const char* text) { return QCoreApplication::translate("KDSSystemDetailsDialog", text); }

// Word wrap is off, so each name and value stays on one line.
QLabel* NewDetailsLabel(QWidget* parent, const char* name) {
    QLabel* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    return label;
}

// Stores each new label into the form through the row's member pointers, and the group as well, so
// the form's fields are set before retranslateUi reads them. Column 1 takes all the extra width,
// so the values stretch while the names keep their size.
QGroupBox* NewDetailsGroup(Ui_KDSSystemDetailsDialog* form, QDialog* dialog, const DetailsGroupInfo& info) {
    QGroupBox* group = new QGroupBox(dialog);
    group->setObjectName(QString::fromLatin1(info.object));
    QGridLayout* grid = new QGridLayout(group);
    grid->setSpacing(6);
    for (int i = 0; i < info.rowCount; ++i) {
        const DetailsRow& row = info.rows[i];
        form->*row.name = NewDetailsLabel(group, row.nameObject);
        form->*row.value = NewDetailsLabel(group, row.valueObject);
        grid->addWidget(form->*row.name, i, 0);
        grid->addWidget(form->*row.value, i, 1);
    }
    grid->setColumnStretch(1, 1);
    form->*info.group = group;
    return group;
}

QString NotAvailable() { return DetailsTr("N/A"); }

QString EnabledText(bool enabled) { return enabled ? DetailsTr("Enabled") : DetailsTr("Disabled"); }

// Empty text becomes the translated "N/A"; otherwise the bytes are read as Latin-1.
QString TextOrNotAvailable(const VTString& text) {
    return text.IsEmpty() ? NotAvailable() : QString::fromLatin1(text.GetStr());
}

}  // namespace

// Creates every widget the form's fields point to; retranslateUi at its end dereferences them all,
// so it must run last.
void Ui_KDSSystemDetailsDialog::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSSystemDetailsDialog"));
    dialog->resize(538, 663);
    dialog->setSizeGripEnabled(true);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    // Groups 0 to 2: system, software modules and OpenGL driver.
    for (int g = 0; g < 3; ++g) vboxLayout->addWidget(NewDetailsGroup(this, dialog, kDetailsGroups[g]));

    // The display mode beside the extensions.
    QHBoxLayout* lastRow = new QHBoxLayout();
    lastRow->setSpacing(6);
    lastRow->addWidget(NewDetailsGroup(this, dialog, kDetailsGroups[3]));
    m_pExtensionGroup = new QGroupBox(dialog);
    m_pExtensionGroup->setObjectName(QStringLiteral("m_pExtensionGroup"));
    QVBoxLayout* extensionLayout = new QVBoxLayout(m_pExtensionGroup);
    m_pExtensionListBox = new QListWidget(m_pExtensionGroup);
    m_pExtensionListBox->setObjectName(QStringLiteral("m_pExtensionListBox"));
    extensionLayout->addWidget(m_pExtensionListBox);
    // Stretch 1 gives the extension list the row's spare width, and the row itself takes the
    // dialog's spare height.
    lastRow->addWidget(m_pExtensionGroup, 1);
    vboxLayout->addLayout(lastRow, 1);

    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    m_pCopyToClipboardBtn = new QPushButton(dialog);
    m_pCopyToClipboardBtn->setObjectName(QStringLiteral("m_pCopyToClipboardBtn"));
    buttons->addWidget(m_pCopyToClipboardBtn);
    m_pSaveToFileBtn = new QPushButton(dialog);
    m_pSaveToFileBtn->setObjectName(QStringLiteral("m_pSaveToFileBtn"));
    buttons->addWidget(m_pSaveToFileBtn);
    // The expanding spacer pushes OK to the right, away from the copy and save buttons.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOkBtn = new QPushButton(dialog);
    m_pOkBtn->setObjectName(QStringLiteral("m_pOkBtn"));
    buttons->addWidget(m_pOkBtn);
    vboxLayout->addLayout(buttons);
    retranslateUi(dialog);
}

// Sets every fixed text. The ZipArchive and TinyXML value labels get placeholder texts here, while
// the other value labels are filled by the dialog itself.
void Ui_KDSSystemDetailsDialog::retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(DetailsTr("System Details"));
    for (int g = 0; g < kDetailsGroupCount; ++g) {
        const DetailsGroupInfo& info = kDetailsGroups[g];
        (this->*info.group)->setTitle(DetailsTr(info.title));
        for (int i = 0; i < info.rowCount; ++i) (this->*info.rows[i].name)->setText(DetailsTr(info.rows[i].nameText));
    }
    m_pZipArchiveVersionText->setText(DetailsTr("ZipArchive Version"));
    m_pTinyXmlVersionText->setText(DetailsTr("TinyXML Version"));
    m_pExtensionGroup->setTitle(DetailsTr("Available GL/GLU extensions"));
    m_pCopyToClipboardBtn->setText(DetailsTr("&Copy To Clipboard"));
    m_pCopyToClipboardBtn->setShortcut(QKeySequence(DetailsTr("Alt+C")));
    m_pSaveToFileBtn->setText(DetailsTr("&Save To File"));
    m_pSaveToFileBtn->setShortcut(QKeySequence(DetailsTr("Alt+S")));
    m_pOkBtn->setText(DetailsTr("OK"));
}

// setupUi must create the labels before anything fills them; the display mode and extensions are
// read last, from the render context given here.
KDSSystemDetailsDialog::KDSSystemDetailsDialog(VTRenderContext* renderContext, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_pRenderContext(renderContext) {
    setupUi(this);
    connect(m_pCopyToClipboardBtn, SIGNAL(clicked()), this, SLOT(slotCopyToClipboard()));
    connect(m_pSaveToFileBtn, SIGNAL(clicked()), this, SLOT(slotSaveToFile()));
    connect(m_pOkBtn, SIGNAL(clicked()), this, SLOT(close()));

    VTString apiVersion;
    int build = 0;
    // Only the build number and the version string are requested; the text reads as the version
    // followed by " (Build n)".
    VTGetAPIVersion(nullptr, nullptr, &build, &apiVersion);
    m_pDArireAPIVersionText->setText(QString::fromLatin1(apiVersion.GetStr()) + QString::asprintf(" (Build %d)", build));
    m_pQtVersionText->setText(QString::fromLatin1(qVersion()));

    KDSSystemFacts* facts = KDSGetSystemFacts();
    m_pOSVersionText->setText(TextOrNotAvailable(facts->GetOSVersionString()));
    // These four labels stay hidden; their rows also have no report line.
    for (QLabel* label : {m_pZipArchiveVersionLabel, m_pZipArchiveVersionText, m_pTinyXmlVersionLabel,
                          m_pTinyXmlVersionText})
        label->hide();

    VTString vendor, name, identifier;
    // When the processor cannot be read, all three values are cleared, so each row shows "N/A"
    // even if something was partly written.
    if (!facts->GetProcessorInfo(&vendor, &name, &identifier)) vendor = name = identifier = "";
    m_pCPUVendorIdentifierText->setText(TextOrNotAvailable(vendor));
    m_pCPUNameText->setText(TextOrNotAvailable(name));
    m_pCPUIdentifierText->setText(TextOrNotAvailable(identifier));
    // Goes through FormatMemory, so a provider reporting 0 shows "0 KB " rather than "N/A".
    m_pPhysicalMemoryText->setText(FormatMemory(facts->GetPhysicalMemory()));

    // Empty name and value hide the main-software row until a caller supplies them through
    // SetInfoText.
    SetInfoText(VTString(), VTString());

    VTString glVendor, glRenderer, glVersion;
    // Without a render context the three driver strings stay empty and show "N/A"; the GLU version
    // is read regardless.
    if (m_pRenderContext) {
        glVendor = m_pRenderContext->GetVendorString();
        glRenderer = m_pRenderContext->GetRendererString();
        glVersion = m_pRenderContext->GetVersionString();
    }
    m_pVendorText->setText(TextOrNotAvailable(glVendor));
    m_pRendererText->setText(TextOrNotAvailable(glRenderer));
    m_pGLVersionText->setText(TextOrNotAvailable(glVersion));
    m_pGLUVersionText->setText(TextOrNotAvailable(VTGetGLUVersionString()));

    ReadDisplayMode();
    ReadExtensions();
}

KDSSystemDetailsDialog::~KDSSystemDetailsDialog() {}

// Divides by 1000 (not 1024), then by 1000 again while the number exceeds 999 and TB is not yet
// reached, and truncates to a whole number. Example: 8,000,000,000 bytes gives 8,000,000 KB, then
// 8,000 MB, then 8 GB, returned as "8 GB " with a trailing space. Fewer than 1000 bytes give "0 KB
// ".
QString KDSSystemDetailsDialog::FormatMemory(uint64_t bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double number = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    while (number > 999.0 && unit < 3) {
        number /= 1000.0;
        ++unit;
    }
    return QString::asprintf("%d %s ", static_cast<int>(number), units[unit]);
}

void KDSSystemDetailsDialog::ReadDisplayMode() {
    VTPixelFormatDescriptor pfd;
    bool described = false;
    // The config of the context's drawing target (GLX or EGL) stands for the
    // pixel format.
    if (VTRenderContextWin* context = dynamic_cast<VTRenderContextWin*>(m_pRenderContext))
        described = VTDescribePixelFormat(context->GetDeviceContext(), context->GetPixelFormatIndex(), &pfd);
    // When the context is not a VTRenderContextWin (a null one included) or its format cannot be
    // described, every display-mode value reads "N/A".
    if (!described) {
        for (QLabel* label : {m_pAccelerationText, m_pDblBufferingText, m_pStereoViewText, m_pColorDepthText,
                              m_pDepthBufferSizeText, m_pStencilBufferSizeText, m_pRGBAText, m_pAccumRGBAText,
                              m_pOffscreenText, m_pAuxBufferText})
            label->setText(NotAvailable());
        return;
    }
    const bool generic = (pfd.dwFlags & VT_PFD_GENERIC_FORMAT) != 0;
    const bool accelerated = (pfd.dwFlags & VT_PFD_GENERIC_ACCELERATED) != 0;
    // A non-generic format counts as fully accelerated; a generic one is partial only with the
    // accelerated flag, otherwise disabled.
    m_pAccelerationText->setText(!generic ? DetailsTr("Enabled (ICD)")
                                          : accelerated ? DetailsTr("Partially (MCD)") : DetailsTr("Disabled"));
    m_pDblBufferingText->setText(EnabledText((pfd.dwFlags & VT_PFD_DOUBLEBUFFER) != 0));
    m_pStereoViewText->setText(EnabledText((pfd.dwFlags & VT_PFD_STEREO) != 0));
    m_pColorDepthText->setText(QString::number(pfd.cColorBits));
    m_pDepthBufferSizeText->setText(QString::number(pfd.cDepthBits));
    m_pStencilBufferSizeText->setText(QString::number(pfd.cStencilBits));
    // Bits per channel joined by dashes, e.g. "8-8-8-8".
    m_pRGBAText->setText(
        QString::asprintf("%d-%d-%d-%d", pfd.cRedBits, pfd.cGreenBits, pfd.cBlueBits, pfd.cAlphaBits));
    m_pAccumRGBAText->setText(QString::asprintf("%d-%d-%d-%d", pfd.cAccumRedBits, pfd.cAccumGreenBits,
                                                pfd.cAccumBlueBits, pfd.cAccumAlphaBits));
    m_pOffscreenText->setText(EnabledText((pfd.dwFlags & VT_PFD_DRAW_TO_BITMAP) != 0));
    m_pAuxBufferText->setText(QString::number(pfd.cAuxBuffers));
}

void KDSSystemDetailsDialog::ReadExtensions() {
    // Splits a space-separated name list, drops empty pieces and adds each name with its prefix.
    const auto addItems = [this](const VTString& names, const char* prefix) {
        for (const QString& item : QString::fromLatin1(names.GetStr()).split(' ', Qt::SkipEmptyParts)) {
            const QString trimmed = item.trimmed();
            if (!trimmed.isEmpty()) m_pExtensionListBox->addItem(QString::fromLatin1(prefix) + trimmed);
        }
    };
    // The OpenGL extensions need a current context.
    if (m_pRenderContext && VTGetCurrentRenderContext()) addItems(m_pRenderContext->GetExtensionsString(), "(GL) ");
    // GLU extensions are listed whether or not there is a render context.
    addItems(VTGetGLUExtensionsString(), "(GLU) ");
    // Sorting by full text, prefix included, puts every "(GL) " entry before the "(GLU) " ones,
    // since ')' sorts before 'U'.
    m_pExtensionListBox->setSortingEnabled(true);
    m_pExtensionListBox->sortItems(Qt::AscendingOrder);
}

void KDSSystemDetailsDialog::SetInfoText(const VTString& name, const VTString& value) {
    // Either text blank clears the value and hides both labels; the name label keeps its
    // translated "Main software version:".
    if (name.IsBlank() || value.IsBlank()) {
        m_pMainSoftwareVersionText->setText(QString());
        m_pMainSoftwareVersionLabel->hide();
        m_pMainSoftwareVersionText->hide();
        return;
    }
    QString heading = QString::fromLatin1(name.GetStr());
    // Adds a colon only when the name lacks one, so "Build" and "Build:" both show "Build:".
    if (!heading.endsWith(':')) heading += ':';
    m_pMainSoftwareVersionLabel->setText(heading);
    m_pMainSoftwareVersionText->setText(QString::fromLatin1(value.GetStr()));
    m_pMainSoftwareVersionLabel->show();
    m_pMainSoftwareVersionText->show();
}

QString KDSSystemDetailsDialog::GetReportText() const {
    // const_cast only to reach the fields through the non-const member pointers; nothing is
    // changed.
    Ui_KDSSystemDetailsDialog* form = const_cast<KDSSystemDetailsDialog*>(this);
    // The report opens with the window title, a colon and a rule of 49 '=' characters.
    QString report = windowTitle() + QStringLiteral(":\n") + QString(49, '=') + QStringLiteral("\n\n");
    const auto section = [&report](const QGroupBox* group, const char* fixedTitle) {
        // Uses the group's current, translated title plus a colon; the fixed title stands in only
        // when the group is null.
        report += (group ? group->title() + QStringLiteral(":") : DetailsTr(fixedTitle)) + QStringLiteral("\n") +
                  QString(49, '-') + QStringLiteral("\n");
    };
    for (int g = 0; g < kDetailsGroupCount; ++g) {
        const DetailsGroupInfo& info = kDetailsGroups[g];
        section(form->*info.group, info.fixedTitle);
        for (int i = 0; i < info.rowCount; ++i) {
            const DetailsRow& row = info.rows[i];
            // Rows without a report line (ZipArchive, TinyXML) are skipped.
            if (!row.missingLine) continue;
            const QLabel* name = form->*row.name;
            const QLabel* value = form->*row.value;
            // Writes "name value" when both labels exist and hold text, else the row's fixed line.
            // Empty values already show "N/A", so the fixed line mainly covers the hidden
            // main-software row, whose value is cleared.
            if (name && value && !name->text().isEmpty() && !value->text().isEmpty())
                report += name->text() + QStringLiteral(" ") + value->text() + QStringLiteral("\n");
            else
                report += DetailsTr(row.missingLine) + QStringLiteral("\n");
        }
        report += QStringLiteral("\n");
    }
    section(m_pExtensionGroup, "Available GL/GLU Extensions: ");
    // Without the list widget the report ends with "Extensions Unknown".
    if (!m_pExtensionListBox) return report + DetailsTr("Extensions Unknown") + QStringLiteral("\n");
    int lines = 0;
    for (int i = 0; i < m_pExtensionListBox->count(); ++i) {
        const QString text = m_pExtensionListBox->item(i)->text();
        if (text.isEmpty()) continue;
        report += text + QStringLiteral("\n");
        ++lines;
    }
    // An empty list yields the "No Available Extensions" line.
    if (lines == 0) report += DetailsTr("No Available Extensions") + QStringLiteral("\n");
    return report;
}

void KDSSystemDetailsDialog::slotCopyToClipboard() {
    QClipboard* clipboard = QApplication::clipboard();
    // No clipboard available: warns and copies nothing.
    if (!clipboard) {
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING, DetailsTr("Copy Failed!"),
                                              DetailsTr("Copy to clipboard failed!"), QStringList("OK"), 0);
        return;
    }
    clipboard->setText(GetReportText());
}

void KDSSystemDetailsDialog::slotSaveToFile() {
    const QString answer = KDSGetDialogService()->GetSaveFileName(
        this, QStringLiteral("Specify File Name"), QDir::current().filePath(QStringLiteral("SystemDetails.txt")),
        QStringLiteral("Text files (*.txt)"));
    // A cancelled or blank answer ends without writing.
    if (answer.trimmed().isEmpty()) return;
    QString fileName = QDir::toNativeSeparators(answer);
    // A name without a suffix gets ".txt": "report" becomes "report.txt", while "report.log"
    // stays.
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".txt");

    // Converted to Latin-1; characters outside it become '?'.
    const QByteArray report = GetReportText().toLatin1();
    VTASCIIFile file;
    bool written = file.Open(KDSQPathToVTString(fileName), VT_FILE_WRITE);
    if (written) {
        // An empty report counts as written; otherwise every byte must be written.
        written = report.isEmpty() || file.Write(report.constData(), 1, report.size()) == report.size();
        file.Close();
    }
    // An open failure and a short write both show the same warning naming the file.
    if (!written)
        KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING, QStringLiteral("Warning"),
                                              QStringLiteral("Couldn't write the system details to the file '%1'.")
                                                  .arg(fileName),
                                              QStringList("OK"), 0);
}
