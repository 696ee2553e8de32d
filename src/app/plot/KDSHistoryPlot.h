// A history plot: one curve of an X item against a Y item over the steps of
// the document's step range, with the eight values that define it. It logs
// its making (KDSStandInLog).
#pragma once

#include "KDSAbstractPlot.h"
#include "VTOArray.h"

class KDSHistoryPlot : public KDSAbstractPlot {
    Q_OBJECT

public:
    explicit KDSHistoryPlot(QWidget* parent);
    ~KDSHistoryPlot() override;

    // False, nothing changed, when the curve cannot be built.
    virtual bool SetCurves(const VTString& xName, const VTFloatArray& xValues, const VTString& yName,
                           const VTFloatArray& yValues, int firstStep, int lastStep);
    // The plot's definition: X item, ID, end or section, DOF or point, and
    // the same for Y.
    virtual void SetPlotItems(int xItem, int xId, int xEnd, int xDof, int yItem, int yId, int yEnd, int yDof);
    const int* GetPlotItems() const { return m_items; }
    int GetFirstStep() const { return m_firstStep; }
    int GetLastStep() const { return m_lastStep; }

private:
    int m_items[8];
    int m_firstStep;
    int m_lastStep;
};
