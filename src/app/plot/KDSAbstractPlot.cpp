/*
 * KDSAbstractPlot is a widget base for plots: its title, axis, scale and replot calls go straight
 * to the KDSPlotWidget that GetPlotWidget returns, and its text export reads that widget's curves.
 * A left click or context menu makes the plot the plot manager's current plot; the menu then
 * offers copy, save, settings and size actions, and its file saves go through a save dialog and on
 * to the plot command module. Free functions at the end build default plot file names, paths and a
 * title from the project's analysis heading.
 */
#include "KDSAbstractPlot.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <memory>
#include <string>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModulePlot.h"
#include "KDSCurveData.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSPlotManager.h"
#include "KDSPlotSettingsDialog.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSSizeDialog.h"
#include "VTOFile.h"

namespace {

// Each byte of the VTString becomes one character, so text is assumed to be Latin-1 both ways.
QString Latin1(const VTString& text) { return QString::fromLatin1(text.GetStr()); }

// The name the user chose in a save dialog, with the selected filter's
// extension when the name has no suffix, in native separators; empty when
// cancelled. `filter` receives the selected filter.
QString AskSaveFileName(KDSAbstractPlot* plot, const char* caption, const KDSPlotFormatList& formats,
                        QString* filter) {
    const QString defaultPath = KDSGetDefaultPlotFilePath(KDSGetCurrentProject(), plot, QDir::currentPath());
    *filter = formats.GetCurrentFilter();
    QString name = KDSGetDialogService()->GetSaveFileName(plot, QString::fromLatin1(caption), defaultPath,
                                                          formats.GetFileFilter(), filter);
    if (name.isEmpty()) return name;
    // Example: a name "plot" with no suffix and a filter whose extension is "png" becomes
    // "plot.png"; a name that already has a suffix is kept as typed.
    if (QFileInfo(name).suffix().isEmpty()) {
        const QString extension = KDSExtractFilterExtension(*filter);
        if (!extension.isEmpty()) name += "." + extension;
    }
    return QDir::toNativeSeparators(name);
}

// Returns null when there is no command handler, and the save slots then do nothing.
KDSCommandModulePlot* PlotModule() {
    KDSCommandHandler* handler = KDSGetCommandHandler();
    return handler ? handler->GetPlotModule() : nullptr;
}

}  // namespace

KDSAbstractPlot::KDSAbstractPlot(int kind, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_kind(kind) {}

KDSAbstractPlot::~KDSAbstractPlot() {}

void KDSAbstractPlot::SetPlotTitle(const VTString& title) { GetPlotWidget()->SetTitle(title); }
VTString KDSAbstractPlot::GetXAxisTitle() const { return GetPlotWidget()->GetXAxisTitle(); }
VTString KDSAbstractPlot::GetYAxisTitle() const { return GetPlotWidget()->GetYAxisTitle(); }
bool KDSAbstractPlot::IsXAxisAutoScale() const { return GetPlotWidget()->IsXAxisAutoScale(); }
bool KDSAbstractPlot::IsYAxisAutoScale() const { return GetPlotWidget()->IsYAxisAutoScale(); }
void KDSAbstractPlot::GetXAxisRange(double* minimum, double* maximum) const {
    GetPlotWidget()->GetXAxisRange(minimum, maximum);
}
void KDSAbstractPlot::GetYAxisRange(double* minimum, double* maximum) const {
    GetPlotWidget()->GetYAxisRange(minimum, maximum);
}
void KDSAbstractPlot::SetXAxisAutoScale() { GetPlotWidget()->SetXAxisAutoScale(); }
void KDSAbstractPlot::SetYAxisAutoScale() { GetPlotWidget()->SetYAxisAutoScale(); }
void KDSAbstractPlot::SetXAxisScale(double minimum, double maximum) { GetPlotWidget()->SetXAxisScale(minimum, maximum); }
void KDSAbstractPlot::SetYAxisScale(double minimum, double maximum) { GetPlotWidget()->SetYAxisScale(minimum, maximum); }
void KDSAbstractPlot::Replot() { GetPlotWidget()->Replot(); }

void KDSAbstractPlot::GetPlotAsText(VTString& text) const {
    const KDSPlotWidget* widget = GetPlotWidget();
    const KDSCurveList& curves = widget->GetCurves();
    std::string out;
    const VTString title = widget->GetTitle();
    // Header lines start with '#'. The Y-axis line is written only when there is also an X-axis
    // title.
    if (!title.IsBlank()) out += VTStringFormat("# Plot:             %s\n", title.GetStr()).GetStr();
    if (curves.GetNumItems() > 0)
        out += VTStringFormat("# Number of curves: %d\n", curves.GetNumItems()).GetStr();
    const VTString xTitle = widget->GetXAxisTitle().Trimmed();
    const VTString yTitle = widget->GetYAxisTitle().Trimmed();
    if (!xTitle.IsBlank()) {
        out += VTStringFormat("# X-Axis:           %s\n", xTitle.GetStr()).GetStr();
        if (!yTitle.IsBlank()) out += VTStringFormat("# Y-Axis:           %s\n", yTitle.GetStr()).GetStr();
    }
    for (int c = 0; c < curves.GetNumItems(); ++c) {
        out += VTStringFormat("\n# Curve %d\n", c + 1).GetStr();
        const KDSCurveData* curve = curves.GetAt(c);
        // Never past the Y values of a curve made from inconsistent data.
        const int count = curve ? curve->GetNumCompletePoints() : 0;
        // One tab-separated x, y pair per line in %g form: points (0, 1.5) and (1, 2) of curve 1
        // give "# Curve 1", "0\t1.5", "1\t2".
        for (int j = 0; j < count; ++j)
            out += VTStringFormat("%g%s%g\n", curve->GetX()[j], "\t", curve->GetY()[j]).GetStr();
    }
    text = VTString(out.c_str());
}

bool KDSAbstractPlot::SaveImage(const VTString& fileName, const VTString& format) {
    KDSPlotManager* manager = KDSGetPlotManager();
    const QString name = Latin1(format);
    // The format must be known to the plot manager, or, when there is no manager, be one of the
    // default image formats; otherwise nothing is written.
    if (manager ? !manager->FindImageFormat(name) : !KDSPlotFormatList::IsDefaultImageFormat(name)) return false;
    const QImage image = GetPlotWidget()->RenderToImage();
    // The upper-cased format name is passed to QImage::save, so the file's contents follow the
    // chosen format whatever its extension.
    if (!image.save(KDSVTPathToQString(fileName), name.toUpper().toLatin1().constData())) return false;
    // Only a successful save makes this format the current one offered by later save dialogs.
    if (manager) manager->GetImageFormats().SetCurrentFormat(name);
    return true;
}

bool KDSAbstractPlot::SaveAsText(const VTString& fileName) {
    VTASCIIFile file;
    if (!file.Open(fileName, VT_FILE_WRITE | VT_FILE_TEXT)) return false;
    VTString text;
    GetPlotAsText(text);
    // The result reports the write alone; the file is closed whether or not it succeeded.
    const bool written = file.WriteString(text);
    file.Close();
    return written;
}

void KDSAbstractPlot::SetPlotAreaSize(KDSAbstractPlot* plot, const QSize& size) {
    QWidget* parent = plot ? plot->parentWidget() : nullptr;
    KDSPlotWidget* widget = plot ? plot->GetPlotWidget() : nullptr;
    if (!parent || !widget) return;
    const QSize area = widget->GetPlotSize();
    // Keeps the parent's frame around the plot area while giving the area the requested size: a
    // 500 x 400 parent around a 460 x 330 area, asked for 600 x 300, becomes 640 x 370.
    parent->resize(size.width() + parent->width() - area.width(), size.height() + parent->height() - area.height());
}

void KDSAbstractPlot::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        if (KDSPlotManager* manager = KDSGetPlotManager()) manager->SetCurrentPlot(this);
    QWidget::mousePressEvent(event);
}

void KDSAbstractPlot::contextMenuEvent(QContextMenuEvent* event) {
    KDSPlotManager* manager = KDSGetPlotManager();
    if (manager) manager->SetCurrentPlot(this);
    // Owned by the unique_ptr, so the menu is destroyed once exec returns.
    std::unique_ptr<QMenu> menu(new QMenu());
    menu->addAction(QStringLiteral("Copy"), this, SLOT(slot_CopyImageToClipboard()));
    menu->addAction(QStringLiteral("Save to Image File..."), this, SLOT(slot_SaveImageToFile()));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Copy as Text"), this, SLOT(slot_CopyAsText()));
    menu->addAction(QStringLiteral("Save as Text..."), this, SLOT(slot_SaveAsText()));
    menu->addSeparator();
    menu->addAction(QStringLiteral("Plot Settings..."), this, SLOT(slot_PlotSettings()));
    QMenu* sizeMenu = menu->addMenu(QStringLiteral("Plot Size"));
    const QDockWidget* dock = qobject_cast<QDockWidget*>(parentWidget());
    // The size actions that resize the window are offered only when the plot sits in a floating
    // dock widget.
    if (dock && dock->isFloating()) {
        sizeMenu->addAction(QStringLiteral("Set Plot Size..."), this, SLOT(slot_SetFloatingPlotSize()));
        // Without a plot manager the label shows 400 x 300, but the resize slot itself does
        // nothing in that case.
        const QSize defaultSize = manager ? manager->GetDefaultFloatingPlotSize() : QSize(400, 300);
        sizeMenu->addAction(QStringLiteral("Resize to Default Size (%1 x %2)")
                                .arg(defaultSize.width())
                                .arg(defaultSize.height()),
                            this, SLOT(slot_ResizeFloatingToDefaultSize()));
        sizeMenu->addSeparator();
    }
    sizeMenu->addAction(QStringLiteral("Use Current Size as Default for New Plots"), this,
                        SLOT(slot_UseCurrentPlotSizeAsDefault()));
    menu->exec(event->globalPos());
}

void KDSAbstractPlot::slot_CopyImageToClipboard() {
    QApplication::clipboard()->setImage(GetPlotWidget()->RenderToImage());
}

void KDSAbstractPlot::slot_CopyAsText() {
    VTString text;
    GetPlotAsText(text);
    QApplication::clipboard()->setText(Latin1(text));
}

void KDSAbstractPlot::slot_SaveImageToFile() {
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSCommandModulePlot* module = PlotModule();
    if (!manager || !module) return;
    QString filter;
    const QString name = AskSaveFileName(this, "Save Plot Image", manager->GetImageFormats(), &filter);
    if (name.isEmpty()) return;
    // The image format comes from the filter the user picked, not from the file's extension.
    const QString format = manager->GetImageFormats().GetFormatFromFilter(filter);
    module->Save(KDSQPathToVTString(name), KDSQStringToVTString(format));
}

void KDSAbstractPlot::slot_SaveAsText() {
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSCommandModulePlot* module = PlotModule();
    if (!manager || !module) return;
    QString filter;
    const QString name = AskSaveFileName(this, "Save Plot Data", manager->GetTextFormats(), &filter);
    if (name.isEmpty()) return;
    module->SaveData(KDSQPathToVTString(name));
}

void KDSAbstractPlot::slot_PlotSettings() {
    KDSPlotSettingsDialog dialog(this);
    KDSGetDialogService()->ExecDialog(&dialog);
}

void KDSAbstractPlot::slot_SetFloatingPlotSize() {
    KDSSizeDialog dialog(this, QStringLiteral("Set Plot Size"), QStringLiteral("Specify size of plot area in pixels:"));
    dialog.SetSize(GetPlotWidget()->GetPlotSize());
    if (KDSGetDialogService()->ExecDialog(&dialog) != QDialog::Accepted) return;
    const QSize size = dialog.GetSize();
    // A zero or negative width or height is refused with an error message, and the plot is not
    // resized.
    if (size.width() < 1 || size.height() < 1) {
        KDSGUIServices::ReportError(KDSGetGUIServices(), VTString("Both width and height must be greater than 0."));
        return;
    }
    SetPlotAreaSize(this, size);
}

void KDSAbstractPlot::slot_ResizeFloatingToDefaultSize() {
    if (KDSPlotManager* manager = KDSGetPlotManager()) SetPlotAreaSize(this, manager->GetDefaultFloatingPlotSize());
}

void KDSAbstractPlot::slot_UseCurrentPlotSizeAsDefault() {
    if (KDSPlotManager* manager = KDSGetPlotManager())
        manager->SetDefaultFloatingPlotSize(GetPlotWidget()->GetPlotSize());
}

QString KDSMakeFileFilter(const QString& format) {
    // Example: "png" gives "PNG (*.png)".
    return QStringLiteral("%1 (*.%2)").arg(format.toUpper(), format.toLower());
}

VTString KDSGetDefaultPlotFileName(KDSProject* project, KDSAbstractPlot* plot) {
    VTString name("");
    if (project) {
        const VTString file = VTGetFileName(project->GetFileName(), false);
        if (!file.IsBlank()) name = VTStringFormat("%s_", file.GetStr());
    }
    VTString x = plot ? plot->GetXAxisTitle() : VTString("");
    VTString y = plot ? plot->GetYAxisTitle() : VTString("");
    if (x.IsBlank()) x = "X";
    if (y.IsBlank()) y = "Y";
    // Blank titles become "X" and "Y"; with a project file part "run1", titles "Time" and "Speed
    // m/s" give "run1_Time_vs_Speed_m_s" after the replacements below.
    name = VTStringFormat("%s%s_vs_%s", name.GetStr(), x.GetStr(), y.GetStr());
    // The titles are part of the file's name: a unit such as "m/s" names no
    // folder.
    name.ReplaceChar(' ', '_');
    name.ReplaceChar('/', '_');
    name.ReplaceChar('\\', '_');
    return name;
}

QString KDSGetDefaultPlotFilePath(KDSProject* project, KDSAbstractPlot* plot, const QString& folder) {
    QString path = KDSVTPathToQString(KDSGetDefaultPlotFileName(project, plot));
    if (!folder.isEmpty()) path = folder + "/" + path;
    // cleanPath removes duplicate and trailing separators before they are turned into native ones.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

VTString KDSGetPlotTitleFromProject(KDSProject* project) {
    if (!project) return VTString("");
    VTString heading;
    if (!project->GetAnalysisHeading(heading)) return VTString("");
    // Only the first line of the heading is kept, trimmed; no project, or no heading, gives an
    // empty title.
    const int end = heading.Find("\n");
    if (end >= 0) heading.Truncate(end);
    heading.Trim();
    return heading;
}
