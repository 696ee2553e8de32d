// An embedded 2D plot drawn inside a view. The view holds counted references
// to its plots and hands each its viewport.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDrawContext;
class VTView;

class VTPlot : public VTRefCountClass {
public:
    VTPlot() : m_iID(-1) {
        SetClassTag("VTPlot");
        for (int& v : m_viewport) v = 0;
        m_pixelPlacement.Set(0, 0, 100, 100);
        m_relativePlacement.Set(-1.0f, -1.0f, 1.0f, 1.0f);
    }
    ~VTPlot() override {}
    VTPlot(const VTPlot&) = delete;
    VTPlot& operator=(const VTPlot&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // The viewport of the view the plot is drawn in.
    virtual void SetViewport(int x, int y, int width, int height) {
        m_viewport[0] = x;
        m_viewport[1] = y;
        m_viewport[2] = width;
        m_viewport[3] = height;
    }
    const int* GetViewport() const { return m_viewport; }

    // Draws the plot over the view (the view's viewport and projection are
    // restored by the view afterwards); true.
    virtual bool Draw(VTDrawContext* dc, VTView* view) {
        (void)dc;
        (void)view;
        return true;
    }

    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible) { m_bVisible = visible; }
    // Placement: relative (-1..1 across the view) or in window pixels.
    bool IsRelativePlacement() const { return m_bRelative; }
    const VTFloatRect& GetRelativePlacement() const { return m_relativePlacement; }
    const VTIntRect& GetPixelPlacement() const { return m_pixelPlacement; }
    void SetPixelPlacement(int left, int bottom, int right, int top) {
        m_bRelative = false;
        m_pixelPlacement.Set(left, bottom, right, top);
    }
    void SetRelativePlacement(float left, float bottom, float right, float top) {
        m_bRelative = true;
        m_relativePlacement.Set(left, bottom, right, top);
    }
    // 255 is opaque.
    VTubyte GetBackgroundAlpha() const { return m_backgroundAlpha; }
    void SetBackgroundAlpha(VTubyte alpha) { m_backgroundAlpha = alpha; }
    // Marker lines follow the animation.
    bool GetShowMarkerLines() const { return m_bMarkerLines; }
    void SetShowMarkerLines(bool show) { m_bMarkerLines = show; }

private:
    int m_iID;
    int m_viewport[4];
    bool m_bVisible = true;
    VTIntRect m_pixelPlacement;
    VTFloatRect m_relativePlacement;
    bool m_bRelative = true;
    VTubyte m_backgroundAlpha = 170;
    bool m_bMarkerLines = true;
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
