// Embedded 2D plots: viewports, nice-number axes, curves, the plot's layout
// and its drawing over the view.
#include "VTOPlot.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTONumeric.h"
#include "VTOSystem.h"

namespace {

// Outer margin of the plot and the least curve area, in pixels.
const int kMargin = 15;
// kMinArea is the least width and height that the curve area must keep after axis titles, the main
// title or the legend have taken their room.
const int kMinArea = 90;
// kMinPlot is the least side of the whole plot viewport for anything but a message, and also the
// least room that must stay beside the tick labels.
const int kMinPlot = 105;

// Horizontal and vertical alignments of VTBitmapFont::DrawText.
enum { H_LEFT = 1, H_CENTRE = 2, H_RIGHT = 3 };
enum { V_TOP = 1, V_MIDDLE = 2, V_BOTTOM = 4 };

// SetColor3ub takes an array, so the three channels are copied into one and the colour's other
// parts are not passed on.
void SetColor(VTDrawContext* dc, const VTColorUbyte& color) {
    const VTubyte rgb[3] = {color.red, color.green, color.blue};
    dc->SetColor3ub(rgb);
}

// Draws in whatever projection was last applied, so the same call takes pixels under the plot
// viewport and data values under the data viewport; colour and width must be set first.
void Line(float x0, float y0, float x1, float y1) {
    glBegin(GL_LINES);
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
    glEnd();
}

// Returns false when the index has no font. Unlike the measuring helpers below, a null context is
// not checked here.
bool Text(VTDrawContext* dc, int font, float x, float y, const VTString& text, int hAlign, int vAlign,
          int maxExtent) {
    VTBitmapFont* f = dc->GetFont(font);
    return f && f->DrawText(x, y, text, hAlign, vAlign, maxExtent, nullptr, false, false);
}

// With no context or no font the width is 0, so the layout then reserves no room for that text.
int TextWidth(VTDrawContext* dc, int font, const VTString& text) {
    VTBitmapFont* f = dc ? dc->GetFont(font) : nullptr;
    return f ? f->GetTextWidth(text) : 0;
}

int TextHeight(VTDrawContext* dc, int font, const VTString& text) {
    VTBitmapFont* f = dc ? dc->GetFont(font) : nullptr;
    return f ? f->GetTextHeight(text) : 0;
}

// %.5G keeps at most five significant digits and switches to exponent form for large or tiny
// values, e.g. 0.1 gives "0.1" but 123456 gives "1.2346E+05".
VTString TickText(float value) { return VTStringFormat("%.5G", static_cast<double>(value)); }

}  // namespace

// ---------------------------------------------------------------------------
// VTPlotViewport

void VTPlotViewport::Clear() {
    // Zero scales mark the viewport as unmapped: MapFrom then returns 0,0 for any point taken from
    // it.
    m_x = m_y = m_width = m_height = 0;
    m_xMin = m_xMax = m_yMin = m_yMax = 0.0f;
    m_xUnitsPerPixel = m_yUnitsPerPixel = 0.0f;
}

// Units per pixel depend on the size, so they are recomputed with it; SetRange does the same for
// the range.
void VTPlotViewport::SetSize(int width, int height) {
    m_width = width;
    m_height = height;
    UpdateUnits();
}

void VTPlotViewport::SetRange(float xMin, float xMax, float yMin, float yMax) {
    m_xMin = xMin;
    m_xMax = xMax;
    m_yMin = yMin;
    m_yMax = yMax;
    UpdateUnits();
}

// Units per pixel are span over pixels, e.g. a range of 0..200 over 100 pixels gives 2. A zero
// size gives 0 instead of dividing by zero; a reversed range gives a negative scale.
void VTPlotViewport::UpdateUnits() {
    m_xUnitsPerPixel = m_width != 0 ? (m_xMax - m_xMin) / static_cast<float>(m_width) : 0.0f;
    m_yUnitsPerPixel = m_height != 0 ? (m_yMax - m_yMin) / static_cast<float>(m_height) : 0.0f;
}

// Maps this viewport's own range onto its pixel rectangle with an orthographic projection, so
// later drawing can use its units directly.
void VTPlotViewport::Apply(VTDrawContext* dc) const {
    if (!dc) return;
    dc->SetViewport(m_x, m_y, m_width, m_height, 1);
    dc->SetProjection(-1.0f, 1.0f, VTDrawContext::PROJECTION_ORTHOGRAPHIC, VTFloatRect(m_xMin, m_yMin, m_xMax, m_yMax),
                      1);
    dc->SetViewport(m_x, m_y, m_width, m_height, 1);
}

// Converts a point from source units to this viewport's units through pixels. Subtracting the
// source minimum and dividing by its scale gives the pixel offset inside the source. The origin
// difference moves it into this viewport, and this viewport's scale and minimum turn it back into
// units. E.g. a source of 0..10 over 100 px at x=50 and a target of 0..200 over 200 px at x=20
// take x=5 to 50 px, then 80 px, then 80.
void VTPlotViewport::MapFrom(float x, float y, const VTPlotViewport& source, float* outX, float* outY) const {
    float rx = 0.0f, ry = 0.0f;
    // Only when both source scales are zero does the result stay 0,0.
    if (source.m_xUnitsPerPixel != 0.0f || source.m_yUnitsPerPixel != 0.0f) {
        rx = ((x - source.m_xMin) / source.m_xUnitsPerPixel + static_cast<float>(source.m_x - m_x)) *
                 m_xUnitsPerPixel +
             m_xMin;
        ry = ((y - source.m_yMin) / source.m_yUnitsPerPixel + static_cast<float>(source.m_y - m_y)) *
                 m_yUnitsPerPixel +
             m_yMin;
    }
    // Either output pointer may be null when only one coordinate is wanted.
    if (outX) *outX = rx;
    if (outY) *outY = ry;
}

// ---------------------------------------------------------------------------
// VTPlotAxis

VTPlotAxis::VTPlotAxis()
    : m_fScale(1.0f),
      m_fOffset(0.0f),
      m_bNeedsUpdate(true),
      m_fMin(VTFloatRange::EMPTY_MIN),
      m_fMax(VTFloatRange::EMPTY_MAX),
      m_fCrossing(0.0f),
      m_fTickStep(0.0f),
      m_fFirstTick(0.0f),
      m_iTickCount(0),
      m_bShowTickLabels(true),
      m_bShowTickMarks(true),
      m_bShowGridLines(true),
      m_bShowTitle(true),
      m_bAutoMin(true),
      m_bAutoMax(true),
      m_bAutoStep(true),
      m_bCrossAtZero(true),
      m_bIncludeZero(false),
      m_bCrossAtFirstTick(false),
      m_bFirstTickOnStep(false),
      m_bShowEndLabels(false),
      m_bFixedRange(false) {
    SetClassTag("VTPlotAxis");
}

// UpdateTicks may widen and round the given bounds, so read m_fMin and m_fMax back rather than
// assuming they hold min and max.
void VTPlotAxis::SetRange(float min, float max) {
    m_fMin = min;
    m_fMax = max;
    UpdateTicks();
}

// Values are stored in data units and shown as value*scale+offset. Ticks fall on multiples of the
// step in shown units. The steps run in order: repair the bounds, widen an empty range, choose the
// step, round the minimum down, place the first tick, count the ticks, round the maximum up, and
// build the labels. Each step uses the values left by the one before it.
void VTPlotAxis::UpdateTicks() {
    const float s = m_fScale;
    const float o = m_fOffset;
    // z is the data value that is shown as 0.
    const float z = (0.0f - o) / s;

    // m_fMin != m_fMin is true only for NaN, so undefined or NaN bounds both collapse to 0..0.
    if (VTFloatRange(m_fMin, m_fMax).IsUndefined() || m_fMin != m_fMin || m_fMax != m_fMax) m_fMin = m_fMax = 0.0f;
    // A reversed range collapses onto its minimum.
    if (m_fMin > m_fMax) m_fMax = m_fMin;
    // A step that is not above zero, NaN included, turns on the automatic step, so the value set
    // here is replaced below.
    if (!(m_fTickStep > 0.0f)) {
        m_bAutoStep = true;
        m_fTickStep = 1.0f / s;
    }
    // Widens the range so that the shown zero lies inside it.
    if (m_bIncludeZero) {
        if (m_fMin > z) m_fMin = z;
        if (m_fMax < z) m_fMax = z;
    }
    // A range of zero width gets a span. At the shown zero it becomes z..the value shown as 1.
    // Elsewhere each end moves by a tenth of its shown magnitude, e.g. with scale 1 and offset 0 a
    // range of 50..50 becomes 45..55.
    if (VTFuzzyEqual(m_fMin, m_fMax)) {
        if (VTFuzzyEqual(m_fMax, z)) {
            m_fMax = (1.0f - o) / s;
        } else {
            m_fMax = m_fMax + std::fabs(((m_fMax - o) / s) * 0.1f) / s;
            m_fMin = m_fMin - std::fabs(((m_fMin - o) / s) * 0.1f) / s;
        }
    }
    // The automatic step is a tenth of the shown span passed through VTNiceNumber and turned back
    // into data units. A manual step wider than the span is cut to the span.
    if (m_bAutoStep)
        m_fTickStep = VTNiceNumber((m_fMax - m_fMin) / 10.0f * s) / s;
    else if (m_fTickStep > m_fMax - m_fMin)
        m_fTickStep = m_fMax - m_fMin;

    // Rounds the minimum down to a multiple of the step in shown units. When the integer quotient
    // lands above b, as with b=-2.5 and c=1 giving -2, t moves one step down to -3.
    if (m_bAutoMin && !m_bFixedRange) {
        const float b = m_fMin * s + o;
        const float c = m_fTickStep * s;
        float t = static_cast<float>(VTSafeDivInt(b, c)) * c;
        if (t > b) t -= c;
        m_fMin = (t - o) / s;
    }
    // Unless the first tick is the shown zero, the flag rounds it up to the next step multiple,
    // e.g. f=2.3 and g=1 give a quotient of 2, so t=2 is below f and becomes 3.
    m_fFirstTick = m_fMin;
    if (m_bFirstTickOnStep && !VTFuzzyEqual(m_fFirstTick, z)) {
        const float f = m_fFirstTick * s + o;
        const float g = m_fTickStep * s;
        float t = static_cast<float>(VTSafeDivInt(f, g)) * g;
        if (f > t) t += g;
        m_fFirstTick = (t - o) / s;
    }

    // n counts whole step intervals from the first tick to the maximum in shown units. Over 98
    // intervals the step doubles until n fits, e.g. 0..1000 with step 1 doubles four times to step
    // 16 and n=62.
    const float e = m_fMax * s + o;
    const float f = m_fFirstTick * s + o;
    float g = m_fTickStep * s;
    bool doubled = false;
    // A step that underflowed to 0 (or is no number) gives no interval:
    // doubling could never bring the count down.
    int n = g > 0.0f && !std::isinf(g) ? VTSafeDivInt(e - f, g) : 0;
    while (n > 98) {
        g *= 2.0f;
        doubled = true;
        n = VTSafeDivInt(e - f, g);
    }
    // An automatic maximum rises to the first tick at or past it, e.g. f=0, g=2, e=9 gives n=4 and
    // m=8, which is below 9, so n=5 and the maximum becomes 10. With a fixed maximum, one more
    // tick is counted only if it does not pass e beyond fuzz.
    if (m_bAutoMax && !m_bFixedRange) {
        float m = static_cast<float>(n) * g + f;
        if (!VTFuzzyEqual(e, m) && e > m) {
            n += 1;
            m += g;
        }
        m_fMax = (m - o) / s;
    } else {
        n += 1;
        const float last = static_cast<float>(n) * g + f;
        if (!VTFuzzyEqual(last, e) && last > e) n -= 1;
    }
    // The doubled step is written back only now, so labels and drawing use the same spacing the
    // count was made with.
    if (doubled) m_fTickStep = g / s;

    // n intervals give n+1 ticks, capped at MAX_TICKS.
    int count = n < MAX_TICKS ? n + 1 : MAX_TICKS;
    VTClamp(count, 0, MAX_TICKS);
    m_iTickCount = count;
    m_tickLabels.Free();
    // If the label array cannot be allocated the axis gets zero ticks, so no loop indexes a
    // missing label.
    if (count > 0 && !m_tickLabels.Alloc(count, -1, true)) m_iTickCount = count = 0;
    float value = m_fFirstTick;
    for (int i = 0; i < count; ++i) {
        float t = value * s + o;
        // Shown values within a thousandth of a step of zero are set to exactly zero, so a
        // rounding residue is not labelled in exponent form.
        if (std::fabs(t) < 0.001f * m_fTickStep * s) t = 0.0f;
        m_tickLabels[i] = TickText(t);
        value += m_fTickStep;
    }
    // The end labels are only rebuilt while they are shown; otherwise the old strings stay.
    if (m_bShowEndLabels) {
        m_minLabel = TickText(m_fMin * s + o);
        m_maxLabel = TickText(m_fMax * s + o);
    }
}

// ---------------------------------------------------------------------------
// VTPlotCurve

VTPlotCurve::VTPlotCurve()
    : m_legendText("Curve"),
      m_bShowPointLabels(true),
      m_pointLabelColor(255, 255, 255),
      m_iLineWidth(1),
      m_iLineStipple(0),
      m_iMarkerSize(7),
      m_bInLegend(true),
      m_iPointStep(1),
      m_iID(-1),
      m_name("Curve name"),
      m_lineColor(254, 254, 254),
      m_iMarkerType(0),
      m_markerColor(254, 254, 254) {
    SetClassTag("VTPlotCurve");
}

// Points and ranges are emptied first, so empty input or a failed copy leaves a curve with no
// points and undefined ranges. Only a failed copy returns false. Each Include also receives the
// point's index.
bool VTPlotCurve::SetData(const VTFloatArray& x, const VTFloatArray& y) {
    // Values from files: arrays of unequal length give as many points as
    // the shorter one holds.
    const int n = std::min(x.GetNumItems(), y.GetNumItems());
    m_x.Free();
    m_y.Free();
    m_xRange.SetUndefined();
    m_yRange.SetUndefined();
    if (n <= 0) return true;
    if (!m_x.SetValues(x.GetData(), n) || !m_y.SetValues(y.GetData(), n)) {
        m_x.Free();
        m_y.Free();
        return false;
    }
    for (int i = 0; i < n; ++i) {
        m_xRange.Include(m_x[i], i);
        m_yRange.Include(m_y[i], i);
    }
    return true;
}

// Vertices are raw data values, so the caller must have applied the data viewport; DrawCurves does
// this. A line colour within 5 of the background on every channel is inverted. With a step of 3
// and 10 points, points 0, 3, 6 and 9 are joined.
void VTPlotCurve::Draw(VTDrawContext* dc, const VTColorUbyte& background) {
    if (!dc) return;
    SetColor(dc, VTPlot::ContrastColor(m_lineColor, background));
    dc->SetLineWidth(m_iLineWidth);
    dc->SetCurrentFont(0);
    const int n = GetNumPoints();
    const int step = m_iPointStep > 0 ? m_iPointStep : 1;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; i += step) glVertex2f(m_x[i], m_y[i]);
    glEnd();
    // Labels are drawn only for points that have one, with the same step as the line.
    if (m_bShowPointLabels && m_pointLabels.GetNumItems() > 0) {
        SetColor(dc, VTPlot::ContrastColor(m_pointLabelColor, background));
        const int labels = std::min(n, m_pointLabels.GetNumItems());
        for (int i = 0; i < labels; i += step) dc->DrawText2D(m_x[i], m_y[i], m_pointLabels[i]);
    }
}

// ---------------------------------------------------------------------------
// VTPlot

VTPlot::VTPlot()
    : m_bShowTitle(true),
      m_iTickLabelFont(0),
      m_iXTitleFont(2),
      m_iYTitleFont(4),
      m_iTitleFont(6),
      m_iLegendFont(1),
      m_backgroundColor(0, 0, 200),
      m_textColor(255, 255, 255),
      m_fMarkerX(FLT_MAX),
      m_fMarkerY(FLT_MAX),
      m_markerColor(255, 0, 0),
      m_bVerticalMarker(true),
      m_bHorizontalMarker(false),
      m_iSymbolsPerCurve(3),
      m_bDrawCurveSymbols(true),
      m_bLegendStipples(false),
      m_legendTitle("Curve legend"),
      m_bLegendShowsLegendTexts(false),
      m_legendBackgroundColor(100, 100, 255),
      m_legendTextColor(255, 255, 255),
      m_bShowLegend(true),
      m_bLegendBackground(true),
      m_bSmoothCurves(true),
      m_iTickLength(5),
      m_iAxesLineWidth(1),
      m_axesColor(255, 255, 255),
      m_axesTextColor(255, 255, 255),
      m_iGridStipple(1),
      m_iGridLineWidth(1),
      m_gridColor(192, 192, 192),
      m_bRangesInAxisTitles(true),
      m_iID(-1),
      m_bVisible(true),
      m_bRelative(true),
      m_title("Default Plot Title"),
      m_backgroundAlpha(170),
      m_bMarkerLines(true),
      m_bRoomForPlot(true),
      m_bRoomForTickLabels(true),
      m_bRoomForAxisTitles(true),
      m_bRoomForTitle(true),
      m_bRoomForLegend(true),
      m_effectiveTextColor(255, 255, 255),
      m_effectiveAxesColor(255, 255, 255),
      m_effectiveAxesTextColor(255, 255, 255),
      m_effectiveLegendTextColor(255, 255, 255),
      m_bLayoutNeeded(true) {
    // m_viewRect holds left, bottom, right, top and m_legendRect holds x, y, width, height. A
    // relative placement of -1..1 on both axes covers the whole view.
    SetClassTag("VTPlot");
    for (int& v : m_viewRect) v = 0;
    for (int& v : m_legendRect) v = 0;
    m_pixelPlacement.Set(0, 0, 100, 100);
    m_relativePlacement.Set(-1.0f, -1.0f, 1.0f, 1.0f);
    m_xAxis.m_title = "X Axis";
    m_yAxis.m_title = "Y Axis";
}

VTPlot::~VTPlot() {}

// The limit is 2^28, so 3e9 becomes 268435456 and NaN becomes 0. The cast truncates toward zero,
// so 12.9 gives 12 and -12.9 gives -12.
int VTPlot::ToPixel(float value) {
    // Placements come from files: anything beyond a quarter of the int range
    // is no pixel, and is held there so that widths and margins stay ints.
    const float limit = 268435456.0f;
    if (!(value == value)) return 0;
    if (value > limit) value = limit;
    if (value < -limit) value = -limit;
    return static_cast<int>(value);
}

// Stored as corners; the plot rectangle is recomputed right away if the placement is relative.
void VTPlot::SetViewRect(int x, int y, int width, int height) {
    m_viewRect[0] = x;
    m_viewRect[1] = y;
    m_viewRect[2] = x + width;
    m_viewRect[3] = y + height;
    UpdatePlotRect();
}

// Each setter chooses the mode that UpdatePlotRect uses from then on.
void VTPlot::SetPixelPlacement(int left, int bottom, int right, int top) {
    m_bRelative = false;
    m_pixelPlacement.Set(left, bottom, right, top);
    UpdatePlotRect();
}

void VTPlot::SetRelativePlacement(float left, float bottom, float right, float top) {
    m_bRelative = true;
    m_relativePlacement.Set(left, bottom, right, top);
    UpdatePlotRect();
}

// Relative placement maps -1..1 onto the view, e.g. a view at x=0 with width 800 and x0=-0.5 gives
// left = 800*0.25 = 200. The plot viewport's range equals its pixel size, so its units are pixels
// from its lower-left corner.
void VTPlot::UpdatePlotRect() {
    int left, bottom, right, top;
    if (m_bRelative) {
        const float w = static_cast<float>(m_viewRect[2] - m_viewRect[0]);
        const float h = static_cast<float>(m_viewRect[3] - m_viewRect[1]);
        const float x0 = static_cast<float>(m_viewRect[0]);
        const float y0 = static_cast<float>(m_viewRect[1]);
        left = ToPixel(w * ((m_relativePlacement.x0 + 1.0f) * 0.5f) + x0);
        bottom = ToPixel(h * ((m_relativePlacement.y0 + 1.0f) * 0.5f) + y0);
        right = ToPixel(w * ((m_relativePlacement.x1 + 1.0f) * 0.5f) + x0);
        top = ToPixel(h * ((m_relativePlacement.y1 + 1.0f) * 0.5f) + y0);
    } else {
        left = ToPixel(static_cast<float>(m_pixelPlacement.x0));
        bottom = ToPixel(static_cast<float>(m_pixelPlacement.y0));
        right = ToPixel(static_cast<float>(m_pixelPlacement.x1));
        top = ToPixel(static_cast<float>(m_pixelPlacement.y1));
    }
    m_plotViewport.SetOrigin(left, bottom);
    m_plotViewport.SetSize(right - left, top - bottom);
    m_plotViewport.SetRange(0.0f, static_cast<float>(right - left), 0.0f, static_cast<float>(top - bottom));
    m_bLayoutNeeded = true;
}

// Takes ownership. If storing fails, the curve is deleted and -1 is returned, so the caller must
// not use the pointer after -1. Every add recomputes ranges and ticks. The return value is the new
// curve's index.
int VTPlot::AddCurve(VTPlotCurve* curve) {
    if (!curve) return -1;
    try {
        m_curves.emplace_back(curve);
    } catch (const std::bad_alloc&) {
        delete curve;
        return -1;
    }
    UpdateRanges();
    return GetNumCurves() - 1;
}

VTPlotCurve* VTPlot::GetCurve(int index) const {
    return index >= 0 && index < GetNumCurves() ? m_curves[static_cast<size_t>(index)].get() : nullptr;
}

// With duplicate IDs the first curve added wins.
VTPlotCurve* VTPlot::GetCurveByID(int id) const {
    for (const auto& curve : m_curves)
        if (curve->GetID() == id) return curve.get();
    return nullptr;
}

// Automatic bounds restart empty and take the union of every valid curve range; manual bounds are
// kept. The data ranges join every curve whatever the auto flags and feed only the axis titles.
void VTPlot::UpdateRanges() {
    if (m_xAxis.m_bAutoMin) m_xAxis.m_fMin = VTFloatRange::EMPTY_MIN;
    if (m_xAxis.m_bAutoMax) m_xAxis.m_fMax = VTFloatRange::EMPTY_MAX;
    if (m_yAxis.m_bAutoMin) m_yAxis.m_fMin = VTFloatRange::EMPTY_MIN;
    if (m_yAxis.m_bAutoMax) m_yAxis.m_fMax = VTFloatRange::EMPTY_MAX;
    m_xDataRange.SetUndefined();
    m_yDataRange.SetUndefined();
    for (const auto& curve : m_curves) {
        const VTIndexedFloatRange& xr = curve->GetXRange();
        const VTIndexedFloatRange& yr = curve->GetYRange();
        if (xr.IsValid()) {
            if (m_xAxis.m_bAutoMin) m_xAxis.m_fMin = std::min(m_xAxis.m_fMin, xr.min);
            if (m_xAxis.m_bAutoMax) m_xAxis.m_fMax = std::max(m_xAxis.m_fMax, xr.max);
        }
        if (yr.IsValid()) {
            if (m_yAxis.m_bAutoMin) m_yAxis.m_fMin = std::min(m_yAxis.m_fMin, yr.min);
            if (m_yAxis.m_bAutoMax) m_yAxis.m_fMax = std::max(m_yAxis.m_fMax, yr.max);
        }
        m_xDataRange.Include(xr);
        m_yDataRange.Include(yr);
    }
    m_xAxis.UpdateTicks();
    m_yAxis.UpdateTicks();
    // The X axis line's height comes from the Y axis, and the reverse, either at that axis's first
    // tick or at the value it shows as 0. The first tick takes priority.
    if (m_xAxis.m_bCrossAtFirstTick)
        m_xAxis.m_fCrossing = m_yAxis.m_fFirstTick;
    else if (m_xAxis.m_bCrossAtZero)
        m_xAxis.m_fCrossing = (0.0f - m_yAxis.m_fOffset) / m_yAxis.m_fScale;
    if (m_yAxis.m_bCrossAtFirstTick)
        m_yAxis.m_fCrossing = m_xAxis.m_fFirstTick;
    else if (m_yAxis.m_bCrossAtZero)
        m_yAxis.m_fCrossing = (0.0f - m_xAxis.m_fOffset) / m_xAxis.m_fScale;
    // The flags are cleared so that Draw does not recompute until something marks an axis again.
    m_bLayoutNeeded = true;
    m_xAxis.m_bNeedsUpdate = false;
    m_yAxis.m_bNeedsUpdate = false;
}

const VTString& VTPlot::RowText(const VTPlotCurve& curve) const {
    return m_bLegendShowsLegendTexts ? curve.m_legendText : curve.GetName();
}

// The width is the widest row plus 22 for the sample line, or the title if it is wider, plus 8
// padding. The height is each row's text height plus 4, plus 8; e.g. two rows and a title, each 12
// high, give 3*16+8 = 56.
void VTPlot::MeasureLegend(VTDrawContext* dc, int* width, int* height) {
    int w = 0, h = 0;
    for (const auto& curve : m_curves) {
        if (!curve->m_bInLegend) continue;
        w = std::max(w, TextWidth(dc, m_iLegendFont, RowText(*curve)));
        h += TextHeight(dc, m_iLegendFont, RowText(*curve)) + 4;
    }
    w += 22;
    if (!m_legendTitle.IsEmpty()) {
        w = std::max(w, TextWidth(dc, m_iLegendFont, m_legendTitle));
        h += TextHeight(dc, m_iLegendFont, m_legendTitle) + 4;
    }
    *width = w + 8;
    *height = h + 8;
}

// Room is granted in stages, each only if the one before got room, and margins grow at each stage.
// E.g. W=H=300 with Y labels 30 wide and X labels 12 high gives left 45 and bottom 27. The legend
// is tried on its own terms.
void VTPlot::UpdateLayout(VTDrawContext* dc) {
    if (!m_bLayoutNeeded) return;
    const int W = m_plotViewport.GetWidth();
    const int H = m_plotViewport.GetHeight();
    int left = kMargin, bottom = kMargin, top = kMargin, right = kMargin;
    m_bRoomForPlot = m_bRoomForTickLabels = m_bRoomForAxisTitles = m_bRoomForTitle = m_bRoomForLegend = false;

    // Below kMinPlot on either side only a message is drawn, because the area size is then set to
    // 0.
    if (W >= kMinPlot && H >= kMinPlot) {
        m_bRoomForPlot = true;
        int XW = 0, XH = 0, YW = 0, YH = 0;
        if (m_xAxis.m_bShowTickLabels)
            for (int i = 0; i < m_xAxis.m_tickLabels.GetNumItems(); ++i) {
                XW = std::max(XW, TextWidth(dc, m_iTickLabelFont, m_xAxis.m_tickLabels[i]));
                XH = std::max(XH, TextHeight(dc, m_iTickLabelFont, m_xAxis.m_tickLabels[i]));
            }
        if (m_yAxis.m_bShowTickLabels)
            for (int i = 0; i < m_yAxis.m_tickLabels.GetNumItems(); ++i) {
                YW = std::max(YW, TextWidth(dc, m_iTickLabelFont, m_yAxis.m_tickLabels[i]));
                YH = std::max(YH, TextHeight(dc, m_iTickLabelFont, m_yAxis.m_tickLabels[i]));
            }
        (void)XW;
        (void)YH;
        if (YW + kMinPlot <= W && XH + kMinPlot <= H) {
            left = YW + kMargin;
            bottom = XH + kMargin;
            m_bRoomForTickLabels = true;
        }
    }
    // The X title takes its height at the bottom. The Y title takes its width at the left, since
    // it is drawn unrotated.
    if (m_bRoomForTickLabels) {
        const int XT = m_xAxis.m_bShowTitle ? TextHeight(dc, m_iXTitleFont, m_xAxis.m_title) : 0;
        const int YT = m_yAxis.m_bShowTitle ? TextWidth(dc, m_iYTitleFont, m_yAxis.m_title) : 0;
        if (YT + left + kMinArea <= W && XT + bottom + kMinArea <= H) {
            left += YT;
            bottom += XT;
            m_bRoomForAxisTitles = true;
        }
    }
    // With a title, the top margin becomes the title height plus kMargin instead of kMargin alone.
    if (m_bRoomForAxisTitles && m_bShowTitle) {
        const int TH = TextHeight(dc, m_iTitleFont, m_title);
        if (TH + bottom + kMinArea <= H) {
            top = TH + kMargin;
            m_bRoomForTitle = true;
        }
    }
    // The legend's x and y are relative to the plot viewport and its height is cut to the area
    // height. It sits 7 px in from the right edge, and the right margin becomes its width plus
    // kMargin.
    if (m_bShowLegend) {
        int LW = 0, LH = 0;
        MeasureLegend(dc, &LW, &LH);
        if (W - left - kMinArea > LW) {
            m_legendRect[2] = LW;
            m_legendRect[3] = std::min(LH, H - bottom - top);
            m_legendRect[0] = W - LW - 7;
            m_legendRect[1] = H - top - m_legendRect[3];
            right = LW + kMargin;
            m_bRoomForLegend = true;
        }
    }
    // The area and data viewports cover the same pixels. The area viewport counts in pixels, while
    // the data viewport spans the axis ranges so that curves draw in data values.
    const int ax = m_plotViewport.GetX() + left;
    const int ay = m_plotViewport.GetY() + bottom;
    const int aw = m_bRoomForPlot ? W - right - left : 0;
    const int ah = m_bRoomForPlot ? H - top - bottom : 0;
    m_areaViewport.SetOrigin(ax, ay);
    m_areaViewport.SetSize(aw, ah);
    m_areaViewport.SetRange(0.0f, static_cast<float>(aw), 0.0f, static_cast<float>(ah));
    m_dataViewport.SetOrigin(ax, ay);
    m_dataViewport.SetSize(aw, ah);
    m_dataViewport.SetRange(m_xAxis.m_fMin, m_xAxis.m_fMax, m_yAxis.m_fMin, m_yAxis.m_fMax);
    // Later draws reuse this layout until a placement, view or range change sets m_bLayoutNeeded
    // again.
    m_bLayoutNeeded = false;
}

// A colour within 5 of the background on every channel is replaced by its bitwise inverse, e.g.
// (0,0,198) on the default (0,0,200) becomes (255,255,57).
VTColorUbyte VTPlot::ContrastColor(const VTColorUbyte& color, const VTColorUbyte& background) {
    const bool near = std::abs(int(color.red) - int(background.red)) <= 5 &&
                      std::abs(int(color.green) - int(background.green)) <= 5 &&
                      std::abs(int(color.blue) - int(background.blue)) <= 5;
    if (!near) return color;
    return VTColorUbyte(VTubyte(~color.red), VTubyte(~color.green), VTubyte(~color.blue));
}

// Takes a data point to pixels from the plot viewport's corner, the units that most drawing here
// uses.
void VTPlot::PlotPixel(float x, float y, float* px, float* py) const {
    m_plotViewport.MapFrom(x, y, m_dataViewport, px, py);
}

// Ranges are recomputed lazily, the layout is refreshed, and the caller's viewport and projection
// are saved so they can be restored at the end. Returns false if restoring either of them fails.
bool VTPlot::Draw(VTDrawContext* dc, VTView* view) {
    (void)view;
    if (!dc) return false;
    if (m_xAxis.m_bNeedsUpdate || m_yAxis.m_bNeedsUpdate) UpdateRanges();
    UpdateLayout(dc);

    int saved[4];
    for (int i = 0; i < 4; ++i) saved[i] = dc->GetViewport()[i];
    const float savedNear = dc->GetNear(), savedFar = dc->GetFar();
    const VTubyte savedKind = dc->GetProjectionKind();
    const VTFloatRect savedWindow = dc->GetFrustumRect();

    dc->SetDepthTest(false);
    dc->SetLighting(false);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    m_plotViewport.Apply(dc);

    const float W = static_cast<float>(m_plotViewport.GetWidth());
    const float H = static_cast<float>(m_plotViewport.GetHeight());
    // An alpha of 255 draws the background opaque; any other alpha blends it over the view.
    if (m_backgroundAlpha == 255) {
        SetColor(dc, m_backgroundColor);
    } else {
        dc->SetBlending(true);
        glColor4ub(m_backgroundColor.red, m_backgroundColor.green, m_backgroundColor.blue, m_backgroundAlpha);
    }
    glRectf(0.0f, 0.0f, W, H);
    dc->SetBlending(false);
    m_plotViewport.Apply(dc);

    // Effective colours are recomputed on every draw; the legend text is contrasted against the
    // legend background, not the plot's.
    m_effectiveTextColor = ContrastColor(m_textColor, m_backgroundColor);
    m_effectiveAxesColor = ContrastColor(m_axesColor, m_backgroundColor);
    m_effectiveAxesTextColor = ContrastColor(m_axesTextColor, m_backgroundColor);
    m_effectiveLegendTextColor = ContrastColor(m_legendTextColor, m_legendBackgroundColor);
    // Order sets stacking: the grid lies under the axes and curves, and the marker lines are drawn
    // last, on top.
    if (m_bRoomForPlot && !m_curves.empty()) {
        if (m_xAxis.m_bShowGridLines || m_yAxis.m_bShowGridLines) DrawGridLines(dc);
        DrawAxes(dc);
        DrawCurves(dc);
        if (m_bRoomForTickLabels) DrawTickLabels(dc);
        if (m_bRoomForAxisTitles) DrawAxisTitles(dc);
        if (m_bRoomForTitle) DrawTitle(dc);
        if (m_bRoomForLegend) DrawLegend(dc);
        if (m_bDrawCurveSymbols) DrawCurveSymbols(dc);
        if (m_bMarkerLines) DrawMarkerLines(dc);
    } else {
        // Without curves the message uses the title font; with curves but no room it uses font 0.
        // Both are clipped to the plot width.
        SetColor(dc, m_effectiveTextColor);
        const bool empty = m_curves.empty();
        Text(dc, empty ? m_iTitleFont : 0, W / 2.0f, H / 2.0f,
             empty ? VTString("No plot data to display") : VTString("No room to display curves"), H_CENTRE,
             V_MIDDLE, static_cast<int>(W));
    }

    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // SetProjection runs before && ok is tested, so both restores always run even if the first one
    // fails.
    bool ok = dc->SetViewport(saved[0], saved[1], saved[2], saved[3], 1);
    ok = dc->SetProjection(savedNear, savedFar, savedKind, savedWindow, 1) && ok;
    return ok;
}

// Each tick gets a line across the other axis's full range. A tick value within 1e-30 of zero, in
// data units, is drawn solid and the others use the grid stipple.
void VTPlot::DrawGridLines(VTDrawContext* dc) {
    SetColor(dc, m_gridColor);
    dc->SetLineWidth(m_iGridLineWidth);
    float px0, py0, px1, py1;
    if (m_xAxis.m_bShowGridLines) {
        float value = m_xAxis.m_fFirstTick;
        for (int i = 0; i < m_xAxis.m_iTickCount; ++i, value += m_xAxis.m_fTickStep) {
            dc->SetLineStipple(std::fabs(value) < 1e-30f ? 0 : m_iGridStipple);
            PlotPixel(value, m_yAxis.m_fMin, &px0, &py0);
            PlotPixel(value, m_yAxis.m_fMax, &px1, &py1);
            Line(px0, py0, px1, py1);
        }
    }
    if (m_yAxis.m_bShowGridLines) {
        float value = m_yAxis.m_fFirstTick;
        for (int i = 0; i < m_yAxis.m_iTickCount; ++i, value += m_yAxis.m_fTickStep) {
            dc->SetLineStipple(std::fabs(value) < 1e-30f ? 0 : m_iGridStipple);
            PlotPixel(m_xAxis.m_fMin, value, &px0, &py0);
            PlotPixel(m_xAxis.m_fMax, value, &px1, &py1);
            Line(px0, py0, px1, py1);
        }
    }
    // The stipple is reset so that lines drawn later are solid.
    dc->SetLineStipple(0);
}

// Each crossing is clamped into the other axis's range, so the axis line stays inside the area,
// e.g. a Y range of 5..20 with crossing 0 draws the X axis at y=5.
void VTPlot::DrawAxes(VTDrawContext* dc) {
    SetColor(dc, m_effectiveAxesColor);
    dc->SetLineWidth(m_iAxesLineWidth);
    float xLine = m_xAxis.m_fCrossing;  // the X axis line's y
    float yLine = m_yAxis.m_fCrossing;  // the Y axis line's x
    VTClamp(xLine, m_yAxis.m_fMin, m_yAxis.m_fMax);
    VTClamp(yLine, m_xAxis.m_fMin, m_xAxis.m_fMax);
    float px0, py0, px1, py1;
    PlotPixel(m_xAxis.m_fMin, xLine, &px0, &py0);
    PlotPixel(m_xAxis.m_fMax, xLine, &px1, &py1);
    Line(px0, py0, px1, py1);
    PlotPixel(yLine, m_yAxis.m_fMin, &px0, &py0);
    PlotPixel(yLine, m_yAxis.m_fMax, &px1, &py1);
    Line(px0, py0, px1, py1);

    // In plot viewport units a tick mark spans m_iTickLength pixels, centred on the axis line.
    const float half = static_cast<float>(m_iTickLength) / 2.0f;
    auto xMark = [&](float value) {
        float x, y;
        PlotPixel(value, xLine, &x, &y);
        Line(x, y - half, x, y + half);
    };
    auto yMark = [&](float value) {
        float x, y;
        PlotPixel(yLine, value, &x, &y);
        Line(x - half, y, x + half, y);
    };
    if (m_xAxis.m_bShowTickMarks) {
        float value = m_xAxis.m_fFirstTick;
        for (int i = 0; i < m_xAxis.m_iTickCount; ++i, value += m_xAxis.m_fTickStep) xMark(value);
        // Extra marks at the ends go with the end labels, which may fall between ticks.
        if (m_xAxis.m_bShowEndLabels) {
            xMark(m_xAxis.m_fMin);
            xMark(m_xAxis.m_fMax);
        }
    }
    if (m_yAxis.m_bShowTickMarks) {
        float value = m_yAxis.m_fFirstTick;
        for (int i = 0; i < m_yAxis.m_iTickCount; ++i, value += m_yAxis.m_fTickStep) yMark(value);
        if (m_yAxis.m_bShowEndLabels) {
            yMark(m_yAxis.m_fMin);
            yMark(m_yAxis.m_fMax);
        }
    }
}

// Switches to the data projection so curves draw in raw data values, then back to the plot
// viewport that the later drawing steps expect.
void VTPlot::DrawCurves(VTDrawContext* dc) {
    m_dataViewport.Apply(dc);
    if (m_bSmoothCurves) dc->SetLineSmooth(true);
    for (const auto& curve : m_curves) {
        dc->SetLineStipple(curve->m_iLineStipple);
        curve->Draw(dc, m_backgroundColor);
    }
    dc->SetLineStipple(0);
    dc->SetLineSmooth(false);
    m_plotViewport.Apply(dc);
}

void VTPlot::DrawTickLabels(VTDrawContext* dc) {
    m_plotViewport.Apply(dc);
    SetColor(dc, m_effectiveAxesTextColor);
    float xLine = m_xAxis.m_fCrossing;  // the X axis line's y
    float yLine = m_yAxis.m_fCrossing;  // the Y axis line's x
    VTClamp(xLine, m_yAxis.m_fMin, m_yAxis.m_fMax);
    VTClamp(yLine, m_xAxis.m_fMin, m_xAxis.m_fMax);
    // The label gap is the tick length over 1.5, e.g. 5 gives about 3.33 px.
    const float gap = static_cast<float>(m_iTickLength) / 1.5f;
    // X labels hang below their ticks, Y labels end left of theirs; a label
    // where the other axis line crosses is left out unless this axis line
    // lies on the edge.
    auto labels = [&](const VTPlotAxis& axis, bool isX) {
        if (!axis.m_bShowTickLabels) return;
        // An axis line lies on the edge when it sits at the other axis's minimum.
        const bool onEdge = isX ? VTFuzzyEqual(xLine, m_yAxis.m_fMin) : VTFuzzyEqual(yLine, m_xAxis.m_fMin);
        const float crossing = isX ? yLine : xLine;
        auto write = [&](float value, const VTString& text) {
            float x, y;
            if (isX) {
                PlotPixel(value, xLine, &x, &y);
                Text(dc, m_iTickLabelFont, x, y - gap, text, H_CENTRE, V_TOP, -1);
            } else {
                PlotPixel(yLine, value, &x, &y);
                Text(dc, m_iTickLabelFont, x - gap, y, text, H_RIGHT, V_MIDDLE, -1);
            }
        };
        // Uses the shorter of the tick count and the label count, so a label array shorter than
        // the count is not overrun.
        const int n = std::min(axis.m_iTickCount, axis.m_tickLabels.GetNumItems());
        float value = axis.m_fFirstTick;
        for (int i = 0; i < n; ++i, value += axis.m_fTickStep)
            if (onEdge || !VTFuzzyEqual(value, crossing)) write(value, axis.m_tickLabels[i]);
        if (!axis.m_bShowEndLabels) return;
        // An end label is drawn only when it differs from the nearest tick by a ratio above
        // 1.0001, e.g. a minimum of 0.5 with a first tick of 1 gives 2. A zero end value is
        // skipped, which also avoids dividing by it.
        const float last = axis.m_fFirstTick + static_cast<float>(n - 1) * axis.m_fTickStep;
        if (axis.m_fMin != 0.0f && axis.m_fFirstTick / axis.m_fMin > 1.0001f) write(axis.m_fMin, axis.m_minLabel);
        if (last != 0.0f && axis.m_fMax / last > 1.0001f) write(axis.m_fMax, axis.m_maxLabel);
    };
    labels(m_xAxis, true);
    labels(m_yAxis, false);
}

// Positions are relative to the plot viewport. The X title is centred under the area, 5 px above
// the bottom edge; the Y title starts 5 px from the left at the area's middle height. Ranges are
// shown in shown units, e.g. "Time (min: 0, max: 10)".
void VTPlot::DrawAxisTitles(VTDrawContext* dc) {
    SetColor(dc, m_effectiveAxesTextColor);
    const int left = m_areaViewport.GetX() - m_plotViewport.GetX();
    const int bottom = m_areaViewport.GetY() - m_plotViewport.GetY();
    const int aw = m_areaViewport.GetWidth();
    const int ah = m_areaViewport.GetHeight();
    auto title = [this](const VTPlotAxis& axis, const VTIndexedFloatRange& range) {
        if (!m_bRangesInAxisTitles) return axis.m_title;
        return VTStringFormat("%s (min: %g, max: %g)", axis.m_title.GetStr(),
                              static_cast<double>(range.min * axis.m_fScale + axis.m_fOffset),
                              static_cast<double>(range.max * axis.m_fScale + axis.m_fOffset));
    };
    if (m_xAxis.m_bShowTitle)
        Text(dc, m_iXTitleFont, static_cast<float>(left) + static_cast<float>(aw) / 2.0f, 5.0f,
             title(m_xAxis, m_xDataRange), H_CENTRE, V_BOTTOM, aw);
    if (m_yAxis.m_bShowTitle)
        Text(dc, m_iYTitleFont, 5.0f, static_cast<float>(bottom) + static_cast<float>(ah) / 2.0f,
             title(m_yAxis, m_yDataRange), H_LEFT, V_MIDDLE, ah);
}

// The title's left edge lines up with the area, 5 px below the top, and is clipped to the width
// right of it.
void VTPlot::DrawTitle(VTDrawContext* dc) {
    SetColor(dc, m_effectiveTextColor);
    const int left = m_areaViewport.GetX() - m_plotViewport.GetX();
    const int W = m_plotViewport.GetWidth();
    const int H = m_plotViewport.GetHeight();
    Text(dc, m_iTitleFont, static_cast<float>(left), static_cast<float>(H - 5), m_title, H_LEFT, V_TOP, W - left);
}

// o is the y of the current row and u the height left. Rows are spaced at the larger of one text
// height and the remaining height shared out, e.g. u=60 with 3 rows and a text height of 12 gives
// 20. The title is drawn only if it fits.
void VTPlot::DrawLegend(VTDrawContext* dc) {
    m_plotViewport.Apply(dc);
    const float lx = static_cast<float>(m_legendRect[0]);
    const float ly = static_cast<float>(m_legendRect[1]);
    const float lw = static_cast<float>(m_legendRect[2]);
    const float lh = static_cast<float>(m_legendRect[3]);
    if (m_bLegendBackground) {
        if (m_backgroundAlpha == 255) {
            SetColor(dc, m_legendBackgroundColor);
        } else {
            dc->SetBlending(true);
            glColor4ub(m_legendBackgroundColor.red, m_legendBackgroundColor.green, m_legendBackgroundColor.blue,
                       m_backgroundAlpha);
        }
        glRectf(lx, ly, lx + lw, ly + lh);
        dc->SetBlending(false);
    }
    const float L = lx + 4.0f;
    float o = ly + lh - 4.0f;
    float u = lh - 8.0f;
    SetColor(dc, m_effectiveLegendTextColor);
    if (!m_legendTitle.IsEmpty()) {
        const float t = static_cast<float>(TextHeight(dc, m_iLegendFont, m_legendTitle));
        if (t <= u) {
            Text(dc, m_iLegendFont, L, o, m_legendTitle, H_LEFT, V_TOP, static_cast<int>(lw) - 8);
            o -= t + 4.0f;
            u -= t + 4.0f;
        }
    }
    int inLegend = 0;
    for (const auto& curve : m_curves)
        if (curve->m_bInLegend) ++inLegend;
    if (inLegend == 0) return;
    const float v = std::max(static_cast<float>(TextHeight(dc, m_iLegendFont, "dummy")), u / float(inLegend));
    o -= v / 2.0f;
    VTBitmapFont* font = dc->GetFont(m_iLegendFont);
    for (const auto& curve : m_curves) {
        if (!curve->m_bInLegend) continue;
        // Rows stop once the next centre would come within half a row of the legend's bottom edge.
        if (!(ly + v / 2.0f < o)) break;
        SetColor(dc, m_effectiveLegendTextColor);
        // The text starts at L+22, past the 20 px sample line; the marker, if any, sits at the
        // line's middle, L+10.
        Text(dc, m_iLegendFont, L + 22.0f, o, RowText(*curve), H_LEFT, V_MIDDLE, static_cast<int>(lw) - 30);
        dc->SetLineWidth(curve->m_iLineWidth);
        SetColor(dc, curve->GetLineColor());
        if (m_bLegendStipples) dc->SetLineStipple(curve->m_iLineStipple);
        Line(L, o, L + 20.0f, o);
        dc->SetLineStipple(0);
        VTPointSymbol symbol;
        symbol.type = curve->GetMarkerType();
        symbol.size = curve->m_iMarkerSize;
        symbol.color = curve->GetMarkerColor();
        if (symbol.type != 0) dc->DrawPointMarker(symbol, static_cast<int>(L + 10.0f), static_cast<int>(o), font);
        o -= v;
    }
}

// Only curves shown in the legend that have a marker type get symbols. They are spaced d points
// apart starting at d/2, e.g. 30 points with 3 symbols give d=10 and points 5, 15 and 25. A
// setting of 0 or less gives one symbol at the middle.
void VTPlot::DrawCurveSymbols(VTDrawContext* dc) {
    VTBitmapFont* font = dc->GetFont(m_iLegendFont);
    for (const auto& curve : m_curves) {
        if (!curve->m_bInLegend || curve->GetMarkerType() == 0) continue;
        const int n = curve->GetNumPoints();
        const int d = std::max(1, m_iSymbolsPerCurve > 0 ? n / m_iSymbolsPerCurve : n);
        VTPointSymbol symbol;
        symbol.type = curve->GetMarkerType();
        symbol.size = curve->m_iMarkerSize;
        symbol.color = curve->GetMarkerColor();
        for (int i = d / 2; i < n; i += d) {
            float x, y;
            PlotPixel(curve->GetXValues()[i], curve->GetYValues()[i], &x, &y);
            // The mapped pixel position is truncated to whole pixels by ToPixel.
            dc->DrawPointMarker(symbol, VTPlot::ToPixel(x), VTPlot::ToPixel(y), font);
        }
    }
}

// A marker line is drawn only while its value lies inside the axis range; the FLT_MAX starting
// values lie beyond any axis maximum below FLT_MAX, so nothing shows until a marker is set.
void VTPlot::DrawMarkerLines(VTDrawContext* dc) {
    SetColor(dc, ContrastColor(m_markerColor, m_backgroundColor));
    float px0, py0, px1, py1;
    if (m_bVerticalMarker && m_fMarkerX >= m_xAxis.m_fMin && m_fMarkerX <= m_xAxis.m_fMax) {
        PlotPixel(m_fMarkerX, m_yAxis.m_fMin, &px0, &py0);
        PlotPixel(m_fMarkerX, m_yAxis.m_fMax, &px1, &py1);
        Line(px0, py0, px1, py1);
    }
    if (m_bHorizontalMarker && m_fMarkerY >= m_yAxis.m_fMin && m_fMarkerY <= m_yAxis.m_fMax) {
        PlotPixel(m_xAxis.m_fMin, m_fMarkerY, &px0, &py0);
        PlotPixel(m_xAxis.m_fMax, m_fMarkerY, &px1, &py1);
        Line(px0, py0, px1, py1);
    }
}
