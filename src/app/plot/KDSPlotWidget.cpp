#include "KDSPlotWidget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <new>
#include <vector>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_renderer.h>
#include <qwt_scale_div.h>
#include <qwt_scale_draw.h>
#include <qwt_scale_widget.h>
#include <qwt_text.h>
#include <qwt_text_label.h>

#include "KDSCurveData.h"
#include "KDSQStringToVTString.h"

namespace {

QString ToQString(const VTString& text) { return QString::fromLatin1(text.GetStr()); }

// The text of a title, its font kept.
void SetTitleText(QwtText& title, const VTString& text) { title.setText(ToQString(text)); }

// A docked plot's readable size is at most this part of the screen's
// available width and height, which leaves the rest to the 3D view, the
// command window and the other docks of the main window.
constexpr int kScreenShareDivisor = 3;

// Shows the remembered markers again however the drawing ends.
class HiddenMarkers {
public:
    explicit HiddenMarkers(QwtPlot* plot) {
        for (QwtPlotItem* item : plot->itemList(QwtPlotItem::Rtti_PlotMarker)) {
            if (!item->isVisible()) continue;
            item->setVisible(false);
            m_items.push_back(item);
        }
    }
    ~HiddenMarkers() {
        for (QwtPlotItem* item : m_items) item->setVisible(true);
    }
    HiddenMarkers(const HiddenMarkers&) = delete;
    HiddenMarkers& operator=(const HiddenMarkers&) = delete;

private:
    std::vector<QwtPlotItem*> m_items;
};

}  // namespace

KDSPlotWidget::KDSPlotWidget(QWidget* parent) : QWidget(parent), m_pPlot(nullptr), m_keepReadable(false) {
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pPlot = new QwtPlot(this);
    layout->addWidget(m_pPlot);
    layout->setContentsMargins(0, 0, 0, 0);

    QwtPlotCanvas* canvas = new QwtPlotCanvas(m_pPlot);
    canvas->setFrameStyle(QFrame::NoFrame);
    canvas->setPalette(QPalette(Qt::white));
    canvas->setCursor(Qt::ArrowCursor);
    m_pPlot->setCanvas(canvas);
    canvas->setFrameStyle(QFrame::Box | QFrame::Plain);
    canvas->setLineWidth(1);

    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        QwtScaleWidget* scale = m_pPlot->axisWidget(axis);
        scale->setMargin(0);
        scale->scaleDraw()->enableComponent(QwtAbstractScaleDraw::Backbone, false);
    }

    QwtPlotGrid* grid = new QwtPlotGrid();
    grid->setPen(QPen(Qt::gray, 0, Qt::DotLine));
    grid->attach(m_pPlot);

    // Fonts from the application font; the sizes are cut toward zero.
    const QFont font = QApplication::font();
    const QString family = font.family();
    const int points = font.pointSize() > 0 ? font.pointSize() : 9;
    const QFont titleFont(family, static_cast<int>(points * 1.2), QFont::Bold);
    const QFont axisTitleFont(family, points, QFont::DemiBold);
    const QFont scaleFont(family, static_cast<int>(points * 0.9), QFont::Normal);
    m_pPlot->setAxisFont(QwtPlot::xBottom, scaleFont);
    m_pPlot->setAxisFont(QwtPlot::yLeft, scaleFont);
    QwtText title;
    title.setFont(titleFont);
    m_pPlot->setTitle(title);
    QwtText axisTitle;
    axisTitle.setFont(axisTitleFont);
    m_pPlot->setAxisTitle(QwtPlot::xBottom, axisTitle);
    m_pPlot->setAxisTitle(QwtPlot::yLeft, axisTitle);
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) m_pPlot->axisWidget(axis)->installEventFilter(this);

    setMinimumSize(50, 50);
}

KDSPlotWidget::~KDSPlotWidget() {
    // The plot curves read the entries: they go first.
    m_curveMap.clear();
    m_pPlot->detachItems(QwtPlotItem::Rtti_PlotCurve, true);
    m_curves.RemoveAll();
}

VTString KDSPlotWidget::GetTitle() const { return KDSQStringToVTString(m_pPlot->title().text()); }

void KDSPlotWidget::SetTitle(const VTString& title) {
    QwtText text = m_pPlot->title();
    SetTitleText(text, title);
    m_pPlot->setTitle(text);
    UpdateMinimumSize();
}

VTString KDSPlotWidget::GetXAxisTitle() const { return KDSQStringToVTString(m_xAxisTitle); }

VTString KDSPlotWidget::GetYAxisTitle() const { return KDSQStringToVTString(m_yAxisTitle); }

void KDSPlotWidget::SetAxisTitles(const VTString& xTitle, const VTString& yTitle) {
    m_xAxisTitle = ToQString(xTitle);
    m_yAxisTitle = ToQString(yTitle);
    ShowAxisTitles();
    UpdateMinimumSize();
}

void KDSPlotWidget::ShowAxisTitles() {
    ShowAxisTitle(QwtPlot::xBottom, m_xAxisTitle);
    ShowAxisTitle(QwtPlot::yLeft, m_yAxisTitle);
}

void KDSPlotWidget::ShowAxisTitle(int axis, const QString& whole) {
    // The scale widget draws its title along its length within the border
    // distances of the scale (about the canvas' side).
    const QwtScaleWidget* scale = m_pPlot->axisWidget(axis);
    const QRect area = scale->contentsRect();
    const int length =
        (axis == QwtPlot::xBottom ? area.width() : area.height()) - scale->startBorderDist() - scale->endBorderDist();
    QwtText title = m_pPlot->axisTitle(axis);
    QString shown = QFontMetrics(title.font()).elidedText(whole, Qt::ElideRight, std::max(length, 0));
    // Never empty for a title, which would change the axis' depth and so
    // the canvas' size once more.
    if (shown.isEmpty() && !whole.isEmpty()) shown = QString(QChar(0x2026));
    m_pPlot->axisWidget(axis)->setToolTip(shown == whole ? QString() : whole);
    if (shown == title.text()) return;
    title.setText(shown);
    m_pPlot->setAxisTitle(axis, title);
}

bool KDSPlotWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize &&
        (watched == m_pPlot->axisWidget(QwtPlot::xBottom) || watched == m_pPlot->axisWidget(QwtPlot::yLeft)))
        ShowAxisTitles();
    return QWidget::eventFilter(watched, event);
}

bool KDSPlotWidget::IsXAxisAutoScale() const { return m_pPlot->axisAutoScale(QwtPlot::xBottom); }
bool KDSPlotWidget::IsYAxisAutoScale() const { return m_pPlot->axisAutoScale(QwtPlot::yLeft); }

void KDSPlotWidget::GetXAxisRange(double* minimum, double* maximum) const {
    const QwtScaleDiv& division = m_pPlot->axisScaleDiv(QwtPlot::xBottom);
    if (minimum) *minimum = division.lowerBound();
    if (maximum) *maximum = division.upperBound();
}

void KDSPlotWidget::GetYAxisRange(double* minimum, double* maximum) const {
    const QwtScaleDiv& division = m_pPlot->axisScaleDiv(QwtPlot::yLeft);
    if (minimum) *minimum = division.lowerBound();
    if (maximum) *maximum = division.upperBound();
}

void KDSPlotWidget::SetXAxisAutoScale() { m_pPlot->setAxisAutoScale(QwtPlot::xBottom, true); }
void KDSPlotWidget::SetYAxisAutoScale() { m_pPlot->setAxisAutoScale(QwtPlot::yLeft, true); }
void KDSPlotWidget::SetXAxisScale(double minimum, double maximum) {
    m_pPlot->setAxisScale(QwtPlot::xBottom, minimum, maximum);
}
void KDSPlotWidget::SetYAxisScale(double minimum, double maximum) {
    m_pPlot->setAxisScale(QwtPlot::yLeft, minimum, maximum);
}

void KDSPlotWidget::Replot() {
    m_pPlot->replot();
    // The scales may have new tick labels.
    ShowAxisTitles();
    UpdateMinimumSize();
}

void KDSPlotWidget::SetKeepReadable(bool on) {
    const bool was = m_keepReadable;
    m_keepReadable = on;
    if (on)
        UpdateMinimumSize();
    else if (was)
        setMinimumSize(50, 50);
}

// Only a plot that keeps itself readable sizes its own minimum; any other
// keeps the minimum its owner gave it (the wizard's plot asks for more than
// the plain 50 x 50).
void KDSPlotWidget::UpdateMinimumSize() {
    if (!m_keepReadable) return;
    // The canvas holds each whole axis title along its side with some room
    // to spare and the axis' tick labels apart.
    const QwtScaleWidget* xAxis = m_pPlot->axisWidget(QwtPlot::xBottom);
    const QwtScaleWidget* yAxis = m_pPlot->axisWidget(QwtPlot::yLeft);
    const auto gaps = [this](int axis) {
        return std::max(m_pPlot->axisScaleDiv(axis).ticks(QwtScaleDiv::MajorTick).size() - 1, 1);
    };
    const int labelWidth = static_cast<int>(xAxis->scaleDraw()->maxLabelWidth(xAxis->font()));
    const int labelHeight = static_cast<int>(yAxis->scaleDraw()->maxLabelHeight(yAxis->font()));
    const int xTitle = QFontMetrics(m_pPlot->axisTitle(QwtPlot::xBottom).font()).horizontalAdvance(m_xAxisTitle);
    const int yTitle = QFontMetrics(m_pPlot->axisTitle(QwtPlot::yLeft).font()).horizontalAdvance(m_yAxisTitle);
    const int canvasWidth = std::max(xTitle + 2 * labelHeight, gaps(QwtPlot::xBottom) * (labelWidth + 6));
    const int canvasHeight = std::max(yTitle + 2 * labelHeight, gaps(QwtPlot::yLeft) * (labelHeight + 4));
    // The axes' depth and the plot's title and margins around the canvas.
    const int margins = 2 * m_pPlot->frameWidth() + 16;
    const int title = m_pPlot->title().isEmpty() ? 0 : m_pPlot->titleLabel()->sizeHint().height();
    int width = yAxis->sizeHint().width() + canvasWidth + margins;
    int height = title + xAxis->sizeHint().height() + canvasHeight + margins;
    // Never more than the plot's share of the screen: long axis titles are
    // elided rather than pushing the main window off the screen.
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        width = std::min(width, available.width() / kScreenShareDivisor);
        height = std::min(height, available.height() / kScreenShareDivisor);
    }
    setMinimumSize(std::max(width, 50), std::max(height, 50));
}

QSize KDSPlotWidget::GetPlotSize() const { return m_pPlot->size(); }

bool KDSPlotWidget::AddCurve(const KDSCurveData& curve) {
    ClearPlot();
    KDSCurveData* copy = new (std::nothrow) KDSCurveData(curve);
    // An array that could not be copied leaves the copy short.
    if (copy && (copy->GetX().GetNumItems() != curve.GetX().GetNumItems() ||
                 copy->GetY().GetNumItems() != curve.GetY().GetNumItems())) {
        delete copy;
        copy = nullptr;
    }
    if (!m_curves.Add(copy)) return false;
    UpdateCurves();
    return true;
}

bool KDSPlotWidget::SetCurves(const KDSCurveList& curves) {
    ClearPlot();
    m_curves = curves;
    UpdateCurves();
    return true;
}

void KDSPlotWidget::ClearPlot() {
    m_curveMap.clear();
    m_pPlot->detachItems(QwtPlotItem::Rtti_PlotCurve, true);
    m_curves.RemoveAll();
    for (int axis = 0; axis < QwtPlot::axisCnt; ++axis) {
        if (!m_pPlot->axisAutoScale(axis)) continue;
        m_pPlot->setAxisScale(axis, 0.0, 0.0);
        m_pPlot->setAxisAutoScale(axis, true);
    }
}

void KDSPlotWidget::UpdateCurves() {
    for (int i = 0; i < m_curves.GetNumItems(); ++i) {
        const KDSCurveData* entry = m_curves.GetAt(i);
        // Never past the Y values of a curve made from inconsistent data.
        const int count = entry ? entry->GetNumCompletePoints() : 0;
        if (count <= 0) continue;
        QwtPlotCurve* curve = new QwtPlotCurve(QString::asprintf("Curve %d", i + 1));
        curve->setRawSamples(entry->GetX().GetData(), entry->GetY().GetData(), count);
        curve->setStyle(QwtPlotCurve::Lines);
        curve->setPen(QPen(Qt::black, 2, Qt::SolidLine));
        curve->attach(m_pPlot);
        m_curveMap[curve] = i;
    }
}

QwtPlotCurve* KDSPlotWidget::FindClosestCurve(const QPoint& position, int* pointIndex, double* distance) const {
    double bestDistance = 1e30;
    int bestIndex = -1;
    QwtPlotCurve* best = nullptr;
    for (QwtPlotItem* item : m_pPlot->itemList(QwtPlotItem::Rtti_PlotCurve)) {
        QwtPlotCurve* curve = static_cast<QwtPlotCurve*>(item);
        if (!curve->isVisible()) continue;
        double d = 0.0;
        const int index = curve->closestPoint(position, &d);
        if (index < 0) continue;
        if (d < bestDistance) {
            best = curve;
            bestDistance = d;
            bestIndex = index;
        }
    }
    if (best) {
        if (pointIndex) *pointIndex = bestIndex;
        if (distance) *distance = bestDistance;
    }
    return best;
}

KDSCurveData* KDSPlotWidget::PickPoint(const QPoint& position, int* curveIndex, int* pointIndex) const {
    int index = -1;
    const QwtPlotCurve* curve = FindClosestCurve(position, &index);
    if (!curve || index < 0) return nullptr;
    const auto found = m_curveMap.find(curve);
    if (found == m_curveMap.end()) return nullptr;
    if (curveIndex) *curveIndex = found->second;
    if (pointIndex) *pointIndex = index;
    return m_curves.GetAt(found->second);
}

QImage KDSPlotWidget::RenderToImage() {
    QwtPlotRenderer renderer;
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardBackground, true);
    renderer.setDiscardFlag(QwtPlotRenderer::DiscardCanvasBackground, true);
    renderer.setLayoutFlag(QwtPlotRenderer::FrameWithScales, true);
    QImage image(GetPlotSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    HiddenMarkers hidden(m_pPlot);
    renderer.renderTo(m_pPlot, image);
    return image;
}
