// An embedded 2D plot drawn inside a view. The view holds counted references
// to its plots and hands each its viewport.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTPlot : public VTRefCountClass {
public:
    VTPlot() : m_iID(-1) {
        SetClassTag("VTPlot");
        for (int& v : m_viewport) v = 0;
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

private:
    int m_iID;
    int m_viewport[4];
};

// The plots of a view: counted references, found by plot ID.
using VTPlotIPArray = VTAIP<VTPlot*, VTARC<VTPlot*>, VTADP*, VTANP<VTPlot*, VTADP*>>;
