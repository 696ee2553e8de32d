/*
 * Builds the AVI Export dialog and runs two exports of the current view's animation: an AVI file
 * through VTCreateAVIFromAnimation, or a numbered image sequence through
 * VTAnimationExporter::SaveSequence. The size radio buttons fill or enable the width and height
 * fields, which feed both exports through ReadImageSize; editing a custom side rounds it to a
 * multiple of 16. The constructor does not call UpdateViewportSizeText, so the viewport button
 * keeps its placeholder text and the file field stays empty until that method runs. Messages and
 * file or folder choices go through the dialog service, and progress goes to the main window's
 * status bar when there is one.
 */
#include "KDSAnimationExportAviDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSMainWindow.h"
#include "KDSProgress.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSView.h"
#include "KDSWaitCursor.h"
#include "VTOAVIWriter.h"
#include "VTOFile.h"
#include "VTOImageExporter.h"

namespace {

QString AviTr(const char* text) { return QCoreApplication::translate("KDSAnimationExportAviDialog", text); }

// The AVI writer's questions go to the dialog service; the export is always
// uncompressed, so no compressor is ever chosen.
class KDSAVIExportHost : public VTAVIExportHost {
public:
    explicit KDSAVIExportHost(QWidget* parent) : m_pParent(parent) {}
    bool ChooseCompressor(VTString*) override { return false; }
    bool AskYesNo(const VTString& caption, const VTString& text) override {
        // Only a return of 0, the first button (Yes), answers true. The caption and the text are
        // converted as Latin-1.
        return KDSGetDialogService()->ShowMessageBox(m_pParent, KDSDialogService::WARNING,
                                                     QString::fromLatin1(caption.GetStr()),
                                                     QString::fromLatin1(text.GetStr()),
                                                     {AviTr("&Yes"), AviTr("&No")}, 1) == 0;
    }

private:
    QWidget* m_pParent;
};

QLineEdit* MakeSizeEdit(QWidget* parent, const char* name) {
    QLineEdit* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(50);
    return edit;
}

QStatusBar* MainStatusBar() {
    // Null when there is no main window; the progress object then receives a null status bar.
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    return mainWindow ? mainWindow->statusBar() : nullptr;
}

void Inform(QWidget* parent, bool ok, const QString& title, const QString& text) {
    // ok chooses an information box, otherwise a warning box.
    KDSGetDialogService()->ShowMessageBox(parent, ok ? KDSDialogService::INFORMATION : KDSDialogService::WARNING,
                                          title, text, {}, 0);
}

}  // namespace

KDSAnimationExportAviDialog::KDSAnimationExportAviDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("KDSAnimationExportAviDialog"));
    setWindowTitle(AviTr("AVI Export"));
    resize(325, 322);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_pGroupBoxFileName = new QGroupBox(AviTr("AVI Filename"), this);
    m_pGroupBoxFileName->setObjectName(QStringLiteral("m_pGroupBoxFileName"));
    QHBoxLayout* fileRow = new QHBoxLayout(m_pGroupBoxFileName);
    m_lineEditFileName = new QLineEdit(m_pGroupBoxFileName);
    m_lineEditFileName->setObjectName(QStringLiteral("m_lineEditFileName"));
    m_pushButtonBrowse = new QPushButton(QStringLiteral("..."), m_pGroupBoxFileName);
    m_pushButtonBrowse->setObjectName(QStringLiteral("m_pushButtonBrowse"));
    m_pushButtonBrowse->setMaximumWidth(30);
    fileRow->addWidget(m_lineEditFileName);
    fileRow->addWidget(m_pushButtonBrowse);
    layout->addWidget(m_pGroupBoxFileName);

    QGroupBox* sizeGroup = new QGroupBox(AviTr("Size"), this);
    sizeGroup->setObjectName(QStringLiteral("groupBox"));
    QHBoxLayout* sizeRow = new QHBoxLayout(sizeGroup);
    QVBoxLayout* radios = new QVBoxLayout();
    // This table creates the five size radio buttons in order and is reused below to connect them.
    // A new size needs one entry here and one in the preset table of slot_SizeRadioButtonChanged.
    const struct {
        QRadioButton** button;
        const char* name;
        const char* text;
    } radioTable[] = {{&m_radioButton640, "m_radioButton640", "640 x 480"},
                      {&m_radioButton720, "m_radioButton720", "720 x 480"},
                      {&m_radioButton1280, "m_radioButton1280", "1280 x 720"},
                      {&m_radioButton1440, "m_radioButton1440", "1440 x 1080"},
                      {&m_radioButtonCustom, "m_radioButtonCustom", "Custom"}};
    for (const auto& entry : radioTable) {
        *entry.button = new QRadioButton(AviTr(entry.text), sizeGroup);
        (*entry.button)->setObjectName(QString::fromLatin1(entry.name));
        radios->addWidget(*entry.button);
    }
    sizeRow->addLayout(radios);
    QGridLayout* fields = new QGridLayout();
    m_labelWidth = new QLabel(AviTr("Width"), sizeGroup);
    m_labelWidth->setObjectName(QStringLiteral("m_labelWidth"));
    m_lineEditWidth = MakeSizeEdit(sizeGroup, "m_lineEditWidth");
    m_labelHeight = new QLabel(AviTr("Height"), sizeGroup);
    m_labelHeight->setObjectName(QStringLiteral("m_labelHeight"));
    m_lineEditHeight = MakeSizeEdit(sizeGroup, "m_lineEditHeight");
    // The placeholder text stays until UpdateViewportSizeText writes the rounded viewport size.
    m_pushButtonWindowSize = new QPushButton(AviTr("(to be replaced)"), sizeGroup);
    m_pushButtonWindowSize->setObjectName(QStringLiteral("m_pushButtonWindowSize"));
    fields->addWidget(m_labelWidth, 0, 0);
    fields->addWidget(m_lineEditWidth, 0, 1);
    fields->addWidget(m_labelHeight, 1, 0);
    fields->addWidget(m_lineEditHeight, 1, 1);
    fields->addWidget(m_pushButtonWindowSize, 2, 0, 1, 2);
    sizeRow->addLayout(fields);
    layout->addWidget(sizeGroup);

    QGroupBox* settings = new QGroupBox(AviTr("Settings"), this);
    settings->setObjectName(QStringLiteral("groupBox_2"));
    QHBoxLayout* settingsRow = new QHBoxLayout(settings);
    QLabel* fpsLabel = new QLabel(AviTr("Playback frames per second"), settings);
    fpsLabel->setObjectName(QStringLiteral("label_3"));
    m_lineEditFramesPerSecond = new QLineEdit(settings);
    m_lineEditFramesPerSecond->setObjectName(QStringLiteral("m_lineEditFramesPerSecond"));
    m_lineEditFramesPerSecond->setMaximumWidth(50);
    settingsRow->addWidget(fpsLabel);
    settingsRow->addWidget(m_lineEditFramesPerSecond);
    layout->addWidget(settings);

    QHBoxLayout* buttons = new QHBoxLayout();
    m_pushButtonExportImages = new QPushButton(AviTr("Export Images ..."), this);
    m_pushButtonExportImages->setObjectName(QStringLiteral("m_pushButtonExportImages"));
    m_pushButtonExport = new QPushButton(AviTr("Export AVI"), this);
    m_pushButtonExport->setObjectName(QStringLiteral("m_pushButtonExport"));
    m_pushButtonExport->setDefault(true);
    m_pushButtonExport->setAutoDefault(true);
    m_pushButtonClose = new QPushButton(AviTr("Cancel"), this);
    m_pushButtonClose->setObjectName(QStringLiteral("m_pushButtonClose"));
    m_pushButtonClose->setAutoDefault(true);
    buttons->addWidget(m_pushButtonExportImages);
    buttons->addStretch();
    buttons->addWidget(m_pushButtonExport);
    buttons->addWidget(m_pushButtonClose);
    layout->addLayout(buttons);

    QWidget* order[] = {m_lineEditFileName, m_pushButtonBrowse, m_radioButton640, m_radioButton720,
                        m_radioButton1280, m_radioButton1440, m_radioButtonCustom, m_lineEditWidth,
                        m_lineEditHeight, m_lineEditFramesPerSecond, m_pushButtonExportImages, m_pushButtonExport,
                        m_pushButtonClose};
    // setTabOrder is chained over consecutive pairs, so the array order is the Tab order.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) setTabOrder(order[i - 1], order[i]);

    // 640 x 480 and 15 frames per second are the starting values. The last constructor call copies
    // the checked preset into the width and height fields.
    m_radioButton640->setChecked(true);
    m_lineEditFramesPerSecond->setText(QStringLiteral("15"));
    connect(m_pushButtonBrowse, SIGNAL(clicked()), this, SLOT(slot_Browse()));
    for (const auto& entry : radioTable)
        connect(*entry.button, SIGNAL(clicked()), this, SLOT(slot_SizeRadioButtonChanged()));
    // editingFinished fires on Return or on focus loss, so rounding runs once per edit, not on
    // every keystroke.
    connect(m_lineEditHeight, SIGNAL(editingFinished()), this, SLOT(slot_UpdateHeightDivisibleBy16()));
    connect(m_lineEditWidth, SIGNAL(editingFinished()), this, SLOT(slot_UpdateWidthDivisibleBy16()));
    connect(m_pushButtonWindowSize, SIGNAL(clicked()), this, SLOT(slot_WindowSize()));
    connect(m_pushButtonExport, SIGNAL(clicked()), this, SLOT(slot_ExportAvi()));
    connect(m_pushButtonExportImages, SIGNAL(clicked()), this, SLOT(slot_ExportImages()));
    connect(m_pushButtonClose, SIGNAL(clicked()), this, SLOT(accept()));
    slot_SizeRadioButtonChanged();
}

KDSAnimationExportAviDialog::~KDSAnimationExportAviDialog() {}

// Rounds to the nearest multiple of 16, and a remainder of exactly 8 goes down: 100 (6 * 16 + 4)
// gives 96, 104 (remainder 8) gives 96, and 105 (remainder 9) gives 112. Zero, negatives and text
// that toInt reads as 0 all give 0.
int KDSAnimationExportAviDialog::RoundTo16(int value) {
    if (value <= 0) return 0;
    const int q = value / 16;
    const int r = value - 16 * q;
    return r > 8 ? 16 * (q + 1) : 16 * q;
}

// The project's file name, as VTGetFileName(…, false) returns it, gets "_export.avi" appended.
// With no project, or a name that is blank after trimming, the name is PelarExport.avi.
QString KDSAnimationExportAviDialog::GetDefaultFileName(KDSProject* document, const QString& folder) {
    QString name = QStringLiteral("PelarExport.avi");
    if (document) {
        const QString base = KDSVTPathToQString(VTGetFileName(document->GetFileName(), false));
        if (!base.trimmed().isEmpty()) name = base + QStringLiteral("_export.avi");
    }
    // An empty folder leaves the name relative. cleanPath removes doubled separators and "." parts
    // before the separators are made native.
    const QString path = folder.isEmpty() ? name : folder + QStringLiteral("/") + name;
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

void KDSAnimationExportAviDialog::GetRoundedViewportSize(int* width, int* height) const {
    *width = *height = 0;
    // Without a current view, both sides stay 0. A viewport of 1000 x 605 gives 992 x 608.
    if (KDSView* view = KDSGetCurrentView()) view->GetViewportSize(width, height);
    *width = RoundTo16(*width);
    *height = RoundTo16(*height);
}

void KDSAnimationExportAviDialog::UpdateViewportSizeText() {
    int width = 0, height = 0;
    GetRoundedViewportSize(&width, &height);
    m_pushButtonWindowSize->setText(AviTr("Use viewport size (%1 x %2)").arg(width).arg(height));
    // A name is proposed only while the field is empty, so a typed name survives. ClearLineEdit
    // empties the field so that the next call proposes a fresh name.
    if (m_lineEditFileName->text().isEmpty())
        m_lineEditFileName->setText(GetDefaultFileName(KDSGetCurrentProject(), QDir::currentPath()));
    // The field shows the suggested path whole, as far as half the screen
    // allows.
    const QFontMetrics metrics = m_lineEditFileName->fontMetrics();
    // Text 400 px wide with characters averaging 7 px wants 400 + 14 + 8 = 422 px. On a screen
    // 1920 px wide, the cap is 960.
    const int wanted = metrics.horizontalAdvance(m_lineEditFileName->text()) + 2 * metrics.averageCharWidth() + 8;
    const QScreen* screen = m_lineEditFileName->screen();
    // Without a screen, the cap equals the wanted width, so no limit applies.
    const int cap = screen ? screen->availableGeometry().width() / 2 : wanted;
    m_lineEditFileName->setMinimumWidth(std::min(wanted, cap));
}

void KDSAnimationExportAviDialog::ClearLineEdit() { m_lineEditFileName->clear(); }

void KDSAnimationExportAviDialog::slot_SizeRadioButtonChanged() {
    // All five size widgets are enabled only for Custom. Switching to Custom returns early and
    // keeps the last preset's numbers as the starting custom size, while each preset overwrites
    // both fields below.
    const bool custom = m_radioButtonCustom->isChecked();
    for (QWidget* widget : {static_cast<QWidget*>(m_lineEditWidth), static_cast<QWidget*>(m_lineEditHeight),
                            static_cast<QWidget*>(m_labelWidth), static_cast<QWidget*>(m_labelHeight),
                            static_cast<QWidget*>(m_pushButtonWindowSize)})
        widget->setEnabled(custom);
    if (custom) return;
    const struct {
        QRadioButton* button;
        const char* width;
        const char* height;
    } presets[] = {{m_radioButton640, "640", "480"},
                   {m_radioButton720, "720", "480"},
                   {m_radioButton1280, "1280", "720"},
                   {m_radioButton1440, "1440", "1080"}};
    QString width, height;
    // Only the checked preset fills width and height; if none is checked, both fields are emptied.
    for (const auto& preset : presets) {
        if (!preset.button->isChecked()) continue;
        width = QString::fromLatin1(preset.width);
        height = QString::fromLatin1(preset.height);
    }
    m_lineEditWidth->setText(width);
    m_lineEditHeight->setText(height);
}

void KDSAnimationExportAviDialog::slot_Browse() {
    // The trimmed typed name is the chooser's starting path. Only a non-empty choice replaces the
    // field, so cancelling keeps the field as it was.
    QString start = m_lineEditFileName->text().trimmed();
    if (start.isEmpty()) start = GetDefaultFileName(KDSGetCurrentProject(), QDir::currentPath());
    const QString chosen = KDSGetDialogService()->GetSaveFileName(this, AviTr("Specify File Name"), start,
                                                                  AviTr("AVI Files (*.avi)"));
    if (!chosen.isEmpty()) m_lineEditFileName->setText(QDir::toNativeSeparators(chosen));
}

void KDSAnimationExportAviDialog::ReadImageSize(int* width, int* height) const {
    // Text that is no number reads as 0: the exporter then keeps the view's size.
    *width = m_lineEditWidth->text().toInt();
    *height = m_lineEditHeight->text().toInt();
}

void KDSAnimationExportAviDialog::slot_ExportAvi() {
    const QString typed = m_lineEditFileName->text();
    const QString title = AviTr("Animation export");
    // Only a blank name stops the export here; ok is true, so this message uses the information
    // box.
    if (typed.trimmed().isEmpty()) {
        Inform(this, true, title, AviTr("A filename must be specified."));
        return;
    }
    const VTString path = KDSQPathToVTString(typed);
    // The writer adds ".AVI" to a name without extension: the question is
    // about the file that will be written. The existing file is replaced
    // only once the new one is complete (the writer writes beside it).
    VTString target = path;
    // "clip" is checked as "clip.AVI", while "clip.avi" is checked as typed. path, without the
    // added extension, is what goes to the writer.
    if (VTGetExtension(target).IsEmpty()) target += ".AVI";
    if (VTFileAccess(target, 3)) {
        const QString question =
            AviTr("There is a file named '%1' already.\n").arg(KDSVTPathToQString(target)) +
            AviTr("If you continue it will be overwritten. Are you sure you want to do this?");
        // Any answer other than Yes returns before anything is written.
        if (KDSGetDialogService()->ShowMessageBox(this, KDSDialogService::WARNING, AviTr("Animation Export Warning"),
                                                  question, {AviTr("&Yes"), AviTr("&No")}, 1) != 0)
            return;
    }
    // Rates below 1, including text that is no number (read as 0), become 1.
    int fps = m_lineEditFramesPerSecond->text().toInt();
    if (fps < 1) fps = 1;
    int width = 0, height = 0;
    ReadImageSize(&width, &height);

    // The exporter is owned here and freed when the slot returns, after the write has finished.
    std::unique_ptr<VTAnimationExporter> exporter(new VTAnimationExporter());
    exporter->SetImageSize(width, height);  // a side below 1 keeps the view's size
    exporter->AttachView(KDSGetCurrentView());
    KDSProgress progress(MainStatusBar());
    KDSWaitCursor wait;
    KDSAVIExportHost host(this);
    // The typed path, not target, goes to the writer, and the result message quotes the name
    // exactly as typed.
    const bool ok = VTCreateAVIFromAnimation(&host, path, exporter.get(), fps, 24, &progress, true, VTString());
    // The wait cursor is restored before the result box appears.
    wait.Restore();
    Inform(this, ok, title,
           (ok ? AviTr("Completed AVI export to\n%1") : AviTr("Error detected during AVI export to\n%1")).arg(typed));
}

void KDSAnimationExportAviDialog::slot_ExportImages() {
    const QString folder = KDSGetDialogService()->GetExistingDirectory(this, AviTr("Select Folder for Image Export"),
                                                                       QDir::currentPath());
    // Cancelling the folder choice gives an empty string, and nothing is exported.
    if (folder.isEmpty()) return;
    // A folder "out" gives "out/" with native separators, and the pattern becomes
    // "out/vuv_%d.bmp"; the %d is passed on unchanged in the pattern.
    const QString shown = QDir::toNativeSeparators(folder + QStringLiteral("/"));
    int width = 0, height = 0;
    ReadImageSize(&width, &height);
    std::unique_ptr<VTAnimationExporter> exporter(new VTAnimationExporter());
    exporter->SetImageSize(width, height);
    exporter->AttachView(KDSGetCurrentView());
    const VTString pattern = KDSQPathToVTString(shown + QStringLiteral("vuv_%d.bmp"));
    KDSProgress progress(MainStatusBar());
    KDSWaitCursor wait;
    const bool ok = exporter->SaveSequence(4, pattern, 0, true, &progress);
    wait.Restore();
    Inform(this, ok, AviTr("Image export"),
           (ok ? AviTr("Completed image export to\n%1") : AviTr("Error detected during image export to\n%1"))
               .arg(shown));
}

void KDSAnimationExportAviDialog::slot_WindowSize() {
    int width = 0, height = 0;
    // Both fields are filled with sides that are already rounded; without a current view, they
    // read 0 and 0.
    GetRoundedViewportSize(&width, &height);
    m_lineEditWidth->setText(QString::number(width));
    m_lineEditHeight->setText(QString::number(height));
}

void KDSAnimationExportAviDialog::slot_UpdateHeightDivisibleBy16() {
    // A typed 100 becomes 96, and text that is no number becomes 0.
    m_lineEditHeight->setText(QString::number(RoundTo16(m_lineEditHeight->text().toInt())));
}

void KDSAnimationExportAviDialog::slot_UpdateWidthDivisibleBy16() {
    m_lineEditWidth->setText(QString::number(RoundTo16(m_lineEditWidth->text().toInt())));
}
