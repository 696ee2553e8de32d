#include "KDSAbstractPlot.h"

#include <new>

#include <QImage>
#include <string>

#include "KDSApplication.h"
#include "KDSPlotManager.h"
#include "VTOFile.h"

KDSAbstractPlot::KDSAbstractPlot(int kind, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_kind(kind) {}

KDSAbstractPlot::~KDSAbstractPlot() {}

void KDSAbstractPlot::SetPlotTitle(const VTString& title) { m_title = title; }

void KDSAbstractPlot::GetPlotAsText(VTString& text) const {
    std::string out = std::string(m_title.GetStr()) + "\n" + m_xTitle.GetStr() + "\t" + m_yTitle.GetStr() + "\n";
    for (int c = 0; c < m_curves.GetNumItems(); ++c) {
        const KDSCurveData* curve = m_curves.GetAt(c);
        for (int i = 0; i < curve->GetNumPoints(); ++i) {
            out += VTStringFormat("%g\t%g\n", curve->GetX()[i], curve->GetY()[i]).GetStr();
        }
    }
    text = VTString(out.c_str());
}

bool KDSAbstractPlot::SaveImage(const VTString& fileName, const VTString& format) {
    KDSPlotManager* manager = KDSGetPlotManager();
    const QString name = QString::fromLatin1(format.GetStr());
    if (manager ? !manager->FindImageFormat(name) : !KDSPlotFormatList::IsDefaultImageFormat(name)) return false;
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    render(&image);
    if (!image.save(QString::fromLocal8Bit(fileName.GetStr()), name.toUpper().toLatin1().constData())) return false;
    if (manager) manager->GetImageFormats().SetCurrentFormat(name);
    return true;
}

bool KDSAbstractPlot::SaveAsText(const VTString& fileName) {
    VTString text;
    GetPlotAsText(text);
    VTASCIIFile file;
    if (!file.Open(fileName, VT_FILE_WRITE | VT_FILE_TEXT)) return false;
    const bool written = file.WriteString(text);
    file.Close();
    return written;
}

bool KDSAbstractPlot::SetSingleCurve(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                                     const VTFloatArray& yValues) {
    m_curves.RemoveAll();
    KDSCurveData* curve = new (std::nothrow) KDSCurveData();
    if (!curve) return false;
    const int count = xValues.GetNumItems() < yValues.GetNumItems() ? xValues.GetNumItems() : yValues.GetNumItems();
    for (int i = 0; i < count; ++i) {
        if (!curve->AddPoint(xValues[i], yValues[i])) {
            delete curve;
            return false;
        }
    }
    if (!m_curves.Add(curve)) return false;
    SetAxisTitles(xTitle, yTitle);
    return true;
}
