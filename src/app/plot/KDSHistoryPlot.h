// A history plot: one result quantity against another over the steps of the
// document's step range, tied to the step of the 3D view. A red marker sits
// on the curve point of the current step; a slider (acting on release) and a
// spin box under the plot choose the step, and pressing and dragging on the
// canvas moves the 3D view to the step of the nearest curve point at every
// move. The X and Y items (plot-item id and three item arguments each, all
// -1 when unset) let the plot read its data again when the step range
// changes.
#pragma once

#include <QPoint>
#include <QPolygon>

#include "KDSAbstractPlot.h"
#include "VTOArray.h"

class KDSPlotWidget;
class QSlider;
class QSpinBox;
class QwtPicker;
class QwtPlotMarker;

class KDSHistoryPlot : public KDSAbstractPlot {
    Q_OBJECT

public:
    explicit KDSHistoryPlot(QWidget* parent);
    ~KDSHistoryPlot() override;

    // Shows the curve with its axis titles and the document's heading as
    // title, and ranges the step controls from first to last (1 to the
    // number of values when either is below 1) without moving the 3D view.
    // False, the controls unchanged, when the curve cannot be built.
    bool SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                   const VTFloatArray& yValues, int firstStep, int lastStep);
    // X item, its three arguments, and the same for Y.
    void SetPlotItems(int xItem, int xId, int xEnd, int xDof, int yItem, int yId, int yEnd, int yDof);
    const int* GetPlotItems() const { return m_items; }
    // Reads the items again for the document's current step range; a plot
    // with unset items or a failing query stays as it is.
    void Refresh();
    // Forgets the items and shows an empty plot.
    void Clear();
    // The document's default control plot, then the first step.
    void ShowDefaultControlPlot();

    // Moves the controls and the marker to the step; a step outside the
    // first curve leaves the marker where it is.
    void StepChanged(int step) override;
    KDSPlotWidget* GetPlotWidget() const override { return m_pPlotWidget; }

    QwtPlotMarker* GetStepMarker() const { return m_pStepMarker; }
    QSpinBox* GetStepSpinBox() const { return m_pStepSpinBox; }
    QSlider* GetStepSlider() const { return m_pStepSlider; }
    QwtPicker* GetPicker() const { return m_pPicker; }

public slots:
    void slot_StepValueChanged(int value);
    void slot_PickerPointSelected(const QPolygon& polygon);
    void slot_PickerPointMoved(const QPoint& position);

private:
    // The step at a position (from 1) of the document's state list, made
    // current from this plot; nothing for a position outside the list.
    void GoToStatePosition(int position);

    KDSPlotWidget* m_pPlotWidget;
    QwtPlotMarker* m_pStepMarker;
    QSpinBox* m_pStepSpinBox;
    QSlider* m_pStepSlider;
    QwtPicker* m_pPicker;
    int m_items[8];
};
