// Embedded 2D plots drawn inside a view: the viewport record that ties a
// pixel rectangle to a coordinate range, the plot axis with its nice-number
// ticks, the curve, the plot with its layout and drawing, and the engine-wide
// list of plots. The view holds counted references to its plots and hands
// each its viewport.
#pragma once

#include <cfloat>
#include <memory>
#include <vector>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDrawContext;
class VTView;

// A pixel rectangle of the window (origin lower left) and the coordinate
// range shown over it.
class VTPlotViewport {
public:
    VTPlotViewport() { Clear(); }

    void Clear();
    void SetOrigin(int x, int y) {
        m_x = x;
        m_y = y;
    }
    // Each of the two recomputes the units per pixel.
    void SetSize(int width, int height);
    void SetRange(float xMin, float xMax, float yMin, float yMax);
    void GetOrigin(int* x, int* y) const {
        if (x) *x = m_x;
        if (y) *y = m_y;
    }
    void GetSize(int* width, int* height) const {
        if (width) *width = m_width;
        if (height) *height = m_height;
    }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    float GetXMin() const { return m_xMin; }
    float GetXMax() const { return m_xMax; }
    float GetYMin() const { return m_yMin; }
    float GetYMax() const { return m_yMax; }
    float GetXUnitsPerPixel() const { return m_xUnitsPerPixel; }
    float GetYUnitsPerPixel() const { return m_yUnitsPerPixel; }

    // The OpenGL viewport to the rectangle and a 2D orthographic projection
    // of the range (near -1, far 1).
    void Apply(VTDrawContext* dc) const;
    // The point (x, y) in the source's range, taken to its pixel and
    // expressed in this range; (0, 0) when the source has no units per pixel.
    void MapFrom(float x, float y, const VTPlotViewport& source, float* outX, float* outY) const;

private:
    void UpdateUnits();

    int m_x, m_y, m_width, m_height;
    float m_xMin, m_xMax, m_yMin, m_yMax;
    float m_xUnitsPerPixel, m_yUnitsPerPixel;
};

// One axis of a plot: its range, the display transform (value x scale +
// offset) and the ticks with their labels.
class VTPlotAxis : public VTObject {
public:
    enum { MAX_TICKS = 100 };

    VTPlotAxis();
    ~VTPlotAxis() override {}

    // Sets the range, then the ticks.
    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const {
        if (min) *min = m_fMin;
        if (max) *max = m_fMax;
    }
    // The nice-number ticks: range, step, first tick, count and labels.
    void UpdateTicks();

    float m_fScale;
    float m_fOffset;
    bool m_bNeedsUpdate;
    float m_fMin;
    float m_fMax;
    VTString m_title;
    VTStringArray m_tickLabels;
    VTString m_minLabel;
    VTString m_maxLabel;
    float m_fCrossing;
    float m_fTickStep;
    float m_fFirstTick;
    int m_iTickCount;
    bool m_bShowTickLabels;
    bool m_bShowTickMarks;
    bool m_bShowGridLines;
    bool m_bShowTitle;
    bool m_bAutoMin;
    bool m_bAutoMax;
    bool m_bAutoStep;
    bool m_bCrossAtZero;
    bool m_bIncludeZero;
    bool m_bCrossAtFirstTick;
    bool m_bFirstTickOnStep;
    bool m_bShowEndLabels;
    bool m_bFixedRange;
};

// One curve of a plot (property class 126).
class VTPlotCurve : public VTObject {
public:
    VTPlotCurve();
    ~VTPlotCurve() override {}

    // Draws the line strip and the point labels in plot data coordinates.
    virtual void Draw(VTDrawContext* dc, const VTColorUbyte& background);

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    const VTColorUbyte& GetLineColor() const { return m_lineColor; }
    void SetLineColor(const VTColorUbyte& color) { m_lineColor = color; }
    int GetMarkerType() const { return m_iMarkerType; }
    void SetMarkerType(int type) { m_iMarkerType = type; }
    const VTColorUbyte& GetMarkerColor() const { return m_markerColor; }
    void SetMarkerColor(const VTColorUbyte& color) { m_markerColor = color; }

    // Copies both arrays, cut to the shorter of the two, and computes the
    // data ranges; false when memory runs out (the curve is then empty).
    bool SetData(const VTFloatArray& x, const VTFloatArray& y);
    // The number of points (x and y always hold as many).
    int GetNumPoints() const { return m_x.GetNumItems(); }
    const VTFloatArray& GetXValues() const { return m_x; }
    const VTFloatArray& GetYValues() const { return m_y; }
    const VTIndexedFloatRange& GetXRange() const { return m_xRange; }
    const VTIndexedFloatRange& GetYRange() const { return m_yRange; }

    VTString m_legendText;
    bool m_bShowPointLabels;
    VTColorUbyte m_pointLabelColor;
    VTStringArray m_pointLabels;
    int m_iLineWidth;
    int m_iLineStipple;
    int m_iMarkerSize;
    bool m_bInLegend;
    int m_iPointStep;

private:
    int m_iID;
    VTString m_name;
    VTFloatArray m_x;
    VTFloatArray m_y;
    VTIndexedFloatRange m_xRange;
    VTIndexedFloatRange m_yRange;
    VTColorUbyte m_lineColor;
    int m_iMarkerType;
    VTColorUbyte m_markerColor;
};

// An embedded 2D plot (property class 125). It owns its curves.
class VTPlot : public VTRefCountClass {
public:
    VTPlot();
    ~VTPlot() override;
    VTPlot(const VTPlot&) = delete;
    VTPlot& operator=(const VTPlot&) = delete;

    virtual VTString GetTitle() const { return m_title; }
    virtual void SetTitle(const VTString& title) { m_title = title; }
    // Draws the plot over the view (the view restores its own projection
    // afterwards); the result of restoring the draw context's viewport and
    // projection.
    virtual bool Draw(VTDrawContext* dc, VTView* view);

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // The view's viewport (x, y, width, height); kept as x0, y0, x1, y1.
    void SetViewRect(int x, int y, int width, int height);
    const int* GetViewRect() const { return m_viewRect; }

    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    // Placement: relative (-1..1 across the view) or in window pixels.
    bool IsRelativePlacement() const { return m_bRelative; }
    const VTFloatRect& GetRelativePlacement() const { return m_relativePlacement; }
    const VTIntRect& GetPixelPlacement() const { return m_pixelPlacement; }
    void SetPixelPlacement(int left, int bottom, int right, int top);
    void SetRelativePlacement(float left, float bottom, float right, float top);
    // The plot rectangle from the placement and the view rectangle.
    void UpdatePlotRect();
    // A pixel coordinate from a float (placements come from files): NaN
    // gives 0, and values are held within +-2^28 so that widths and margins
    // stay ints.
    static int ToPixel(float value);

    // 255 is opaque.
    VTubyte GetBackgroundAlpha() const { return m_backgroundAlpha; }
    void SetBackgroundAlpha(VTubyte alpha) { m_backgroundAlpha = alpha; }
    // Marker lines follow the animation.
    bool GetShowMarkerLines() const { return m_bMarkerLines; }
    void SetShowMarkerLines(bool show) { m_bMarkerLines = show; }

    // The plot owns the curve; its index, -1 (the curve deleted) when the
    // list cannot grow.
    int AddCurve(VTPlotCurve* curve);
    int GetNumCurves() const { return static_cast<int>(m_curves.size()); }
    VTPlotCurve* GetCurve(int index) const;
    VTPlotCurve* GetCurveByID(int id) const;

    VTPlotAxis* GetXAxis() { return &m_xAxis; }
    VTPlotAxis* GetYAxis() { return &m_yAxis; }
    const VTPlotAxis* GetXAxis() const { return &m_xAxis; }
    const VTPlotAxis* GetYAxis() const { return &m_yAxis; }
    // Automatic bounds from the curves, then the ticks and crossings.
    void UpdateRanges();
    // Margins, room flags, legend rectangle and viewports.
    void UpdateLayout(VTDrawContext* dc);
    void SetLayoutNeeded() { m_bLayoutNeeded = true; }

    const VTPlotViewport& GetPlotViewport() const { return m_plotViewport; }
    const VTPlotViewport& GetAreaViewport() const { return m_areaViewport; }
    const VTPlotViewport& GetDataViewport() const { return m_dataViewport; }
    bool HasRoomForPlot() const { return m_bRoomForPlot; }
    bool HasRoomForTickLabels() const { return m_bRoomForTickLabels; }
    bool HasRoomForAxisTitles() const { return m_bRoomForAxisTitles; }
    bool HasRoomForTitle() const { return m_bRoomForTitle; }
    bool HasRoomForLegend() const { return m_bRoomForLegend; }
    const int* GetLegendRect() const { return m_legendRect; }

    // A colour that matches the background within 5 per channel is
    // replaced by its bitwise inverse.
    static VTColorUbyte ContrastColor(const VTColorUbyte& color, const VTColorUbyte& background);

    bool m_bShowTitle;
    int m_iTickLabelFont;
    int m_iXTitleFont;
    int m_iYTitleFont;
    int m_iTitleFont;
    int m_iLegendFont;
    VTColorUbyte m_backgroundColor;
    VTColorUbyte m_textColor;
    float m_fMarkerX;
    float m_fMarkerY;
    VTColorUbyte m_markerColor;
    bool m_bVerticalMarker;
    bool m_bHorizontalMarker;
    int m_iSymbolsPerCurve;
    bool m_bDrawCurveSymbols;
    bool m_bLegendStipples;
    VTString m_legendTitle;
    bool m_bLegendShowsLegendTexts;
    VTColorUbyte m_legendBackgroundColor;
    VTColorUbyte m_legendTextColor;
    bool m_bShowLegend;
    bool m_bLegendBackground;
    bool m_bSmoothCurves;
    int m_iTickLength;
    int m_iAxesLineWidth;
    VTColorUbyte m_axesColor;
    VTColorUbyte m_axesTextColor;
    int m_iGridStipple;
    int m_iGridLineWidth;
    VTColorUbyte m_gridColor;
    bool m_bRangesInAxisTitles;

private:
    const VTString& RowText(const VTPlotCurve& curve) const;
    void MeasureLegend(VTDrawContext* dc, int* width, int* height);
    void PlotPixel(float x, float y, float* px, float* py) const;
    void DrawGridLines(VTDrawContext* dc);
    void DrawAxes(VTDrawContext* dc);
    void DrawCurves(VTDrawContext* dc);
    void DrawTickLabels(VTDrawContext* dc);
    void DrawAxisTitles(VTDrawContext* dc);
    void DrawTitle(VTDrawContext* dc);
    void DrawLegend(VTDrawContext* dc);
    void DrawCurveSymbols(VTDrawContext* dc);
    void DrawMarkerLines(VTDrawContext* dc);

    int m_iID;
    bool m_bVisible;
    int m_viewRect[4];
    VTIntRect m_pixelPlacement;
    VTFloatRect m_relativePlacement;
    bool m_bRelative;
    std::vector<std::unique_ptr<VTPlotCurve>> m_curves;
    VTString m_title;
    VTIndexedFloatRange m_xDataRange;
    VTIndexedFloatRange m_yDataRange;
    VTPlotAxis m_xAxis;
    VTPlotAxis m_yAxis;
    VTubyte m_backgroundAlpha;
    bool m_bMarkerLines;
    int m_legendRect[4];
    VTPlotViewport m_plotViewport;
    VTPlotViewport m_dataViewport;
    VTPlotViewport m_areaViewport;
    bool m_bRoomForPlot;
    bool m_bRoomForTickLabels;
    bool m_bRoomForAxisTitles;
    bool m_bRoomForTitle;
    bool m_bRoomForLegend;
    VTColorUbyte m_effectiveTextColor;
    VTColorUbyte m_effectiveAxesColor;
    VTColorUbyte m_effectiveAxesTextColor;
    VTColorUbyte m_effectiveLegendTextColor;
    bool m_bLayoutNeeded;
};

// The plots of a view: counted references, found by plot ID.
using VTPlotIPArray = VTAIP<VTPlot*, VTARC<VTPlot*>, VTADP*, VTANP<VTPlot*, VTADP*>>;

// The engine-wide list of embedded plots, one counted reference each; the
// display manager owns the one instance.
class VTPlotManager : public VTObject {
public:
    VTPlotManager() { SetClassTag("VTPlotManager"); }
    // Releases every plot.
    ~VTPlotManager() override { m_plots.Clear(); }
    VTPlotManager(const VTPlotManager&) = delete;
    VTPlotManager& operator=(const VTPlotManager&) = delete;

    // A plot without ID gets the lowest free one; referenced and appended.
    // The new index, -1 when the list cannot grow.
    int AddPlot(VTPlot* plot) {
        if (!plot) return -1;
        if (plot->GetID() < 0) plot->SetID(m_plots.GetNextFreeID());
        return m_plots.Add(plot);
    }
    int GetNumPlots() const { return m_plots.GetNumItems(); }
    VTPlot* GetPlot(int index) const {
        return index >= 0 && index < m_plots.GetNumItems() ? m_plots[index] : nullptr;
    }

private:
    VTPlotIPArray m_plots;
};
