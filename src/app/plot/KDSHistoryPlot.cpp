/*
 * Implements the history plot: one curve of two result quantities over the steps, with a red cross
 * marking the current step, plus a slider and a spin box for choosing it. The eight stored item
 * numbers (xItem, xId, xEnd, xDof, then the same four for Y) let Refresh ask the document for the
 * data again; -1 marks an unfilled plot. The slider, the spin box and mouse picks on the canvas
 * all go through GoToStatePosition, which makes this the current plot and sets the step in the
 * results module. StepChanged, called when the document's step changes, syncs the controls with
 * their signals blocked and moves the marker.
 */
#include "KDSHistoryPlot.h"

#include <QHBoxLayout>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <qwt_picker.h>
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_symbol.h>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleResults.h"
#include "KDSCurveData.h"
#include "KDSPlotManager.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "KDSSignalBlocker.h"

KDSHistoryPlot::KDSHistoryPlot(QWidget* parent)
    : KDSAbstractPlot(KIND_HISTORY, parent),
      m_pPlotWidget(nullptr),
      m_pStepMarker(nullptr),
      m_pStepSpinBox(nullptr),
      m_pStepSlider(nullptr),
      m_pPicker(nullptr),
      m_items{-1, -1, -1, -1, -1, -1, -1, -1} {
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pPlotWidget = new KDSPlotWidget(this);
    layout->addWidget(m_pPlotWidget);
    QHBoxLayout* controls = new QHBoxLayout();
    m_pStepSlider = new QSlider(Qt::Horizontal, this);
    m_pStepSlider->setPageStep(1);
    m_pStepSlider->setSingleStep(1);
    m_pStepSlider->setRange(1, 1);
    // Without tracking, the slider reports a value only on release, not for every step dragged
    // over.
    m_pStepSlider->setTracking(false);
    m_pStepSlider->setTickPosition(QSlider::TicksBelow);
    m_pStepSlider->setTickInterval(5);
    m_pStepSpinBox = new QSpinBox(this);
    m_pStepSpinBox->setRange(1, 1);
    controls->addWidget(m_pStepSlider);
    controls->addWidget(m_pStepSpinBox);
    layout->addLayout(controls);
    // Both controls drive the same slot; they are kept in line with each other only through
    // StepChanged.
    connect(m_pStepSpinBox, SIGNAL(valueChanged(int)), this, SLOT(slot_StepValueChanged(int)));
    connect(m_pStepSlider, SIGNAL(valueChanged(int)), this, SLOT(slot_StepValueChanged(int)));

    QwtPlot* plot = m_pPlotWidget->GetPlot();
    plot->canvas()->setCursor(Qt::CrossCursor);

    m_pStepMarker = new QwtPlotMarker(QStringLiteral("MarkerName"));
    m_pStepMarker->setSymbol(
        new QwtSymbol(QwtSymbol::XCross, QBrush(Qt::NoBrush), QPen(Qt::red, 2, Qt::SolidLine), QSize(8, 8)));
    m_pStepMarker->setLineStyle(QwtPlotMarker::NoLine);
    m_pStepMarker->attach(plot);

    m_pPicker = new QwtPicker(plot->canvas());
    // With the drag-point machine the picker emits moved while dragging and selected on release,
    // so the step follows the mouse.
    m_pPicker->setStateMachine(new QwtPickerDragPointMachine());
    m_pPicker->setRubberBand(QwtPicker::NoRubberBand);
    m_pPicker->setTrackerMode(QwtPicker::AlwaysOff);
    connect(m_pPicker, SIGNAL(selected(const QPolygon&)), this, SLOT(slot_PickerPointSelected(const QPolygon&)));
    connect(m_pPicker, SIGNAL(moved(const QPoint&)), this, SLOT(slot_PickerPointMoved(const QPoint&)));

    // Starts empty, with all items at -1 and the marker hidden.
    Clear();
}

KDSHistoryPlot::~KDSHistoryPlot() {}

bool KDSHistoryPlot::SetCurves(const VTString& xTitle, const VTFloatArray& xValues, const VTString& yTitle,
                               const VTFloatArray& yValues, int firstStep, int lastStep) {
    KDSCurveData curve;
    // On failure nothing else changes: titles, marker and step ranges keep their previous state.
    if (!curve.SetValues(xValues, yValues) || !m_pPlotWidget->AddCurve(curve)) return false;
    m_pPlotWidget->SetAxisTitles(xTitle, yTitle);
    m_pPlotWidget->SetTitle(KDSGetPlotTitleFromProject(KDSGetCurrentProject()));
    m_pStepMarker->show();
    m_pPlotWidget->Replot();
    int first = firstStep, last = lastStep;
    // Without a valid step range, steps run from 1 to the number of X values; for example, 0 and 0
    // with 40 values gives 1 to 40.
    if (first < 1 || last < 1) {
        first = 1;
        last = xValues.GetNumItems();
    }
    // Blocked so that changing the range, which may clamp the value, does not emit a step change
    // and move the document.
    KDSSignalBlocker blocker(m_pStepSpinBox);
    blocker.Add(m_pStepSlider);
    m_pStepSpinBox->setRange(first, last);
    m_pStepSlider->setRange(first, last);
    return true;
}

void KDSHistoryPlot::SetPlotItems(int xItem, int xId, int xEnd, int xDof, int yItem, int yId, int yEnd, int yDof) {
    const int values[8] = {xItem, xId, xEnd, xDof, yItem, yId, yEnd, yDof};
    for (int i = 0; i < 8; ++i) m_items[i] = values[i];
}

void KDSHistoryPlot::Refresh() {
    // A plot that was never filled has nothing to ask the document for.
    KDSProject* project = KDSGetCurrentProject();
    if (!project || m_items[0] == -1 || m_items[4] == -1) return;
    VTString xTitle, yTitle;
    VTFloatArray x, y;
    if (!project->GetHistoryPlotData(m_items[0], m_items[1], m_items[2], m_items[3], xTitle, x, m_items[4],
                                     m_items[5], m_items[6], m_items[7], yTitle, y))
        return;
    SetCurves(xTitle, x, yTitle, y, project->GetFirstStep(), project->GetLastStep());
}

void KDSHistoryPlot::Clear() {
    SetPlotItems(-1, -1, -1, -1, -1, -1, -1, -1);
    SetCurves(VTString(""), VTFloatArray(), VTString(""), VTFloatArray(), 1, 1);
    // These come after SetCurves, which sets a document title and shows the marker, so the resets
    // take effect.
    m_pPlotWidget->SetTitle(VTString(""));
    m_pStepMarker->hide();
    m_pPlotWidget->Replot();
}

void KDSHistoryPlot::ShowDefaultControlPlot() {
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return;
    // Only the X and Y item numbers come back from the document; the other six stay -1.
    SetPlotItems(-1, -1, -1, -1, -1, -1, -1, -1);
    VTString xTitle, yTitle;
    VTFloatArray x, y;
    int xItem = -1, yItem = -1;
    if (!project->GetDefaultControlPlotData(xTitle, x, yTitle, y, &xItem, &yItem)) return;
    m_items[0] = xItem;
    m_items[4] = yItem;
    if (!SetCurves(xTitle, x, yTitle, y, project->GetFirstStep(), project->GetLastStep())) return;
    // A default control plot carries no title, so this replaces the one SetCurves set.
    m_pPlotWidget->SetTitle(VTString(""));
    // Sends the first step as a position, so the document goes to that state and this plot becomes
    // current.
    slot_StepValueChanged(project->GetFirstStep());
}

void KDSHistoryPlot::StepChanged(int step) {
    {
        KDSSignalBlocker blocker(m_pStepSpinBox);
        blocker.Add(m_pStepSlider);
        m_pStepSpinBox->setValue(step);
        m_pStepSlider->setValue(step);
    }
    const KDSCurveList& curves = m_pPlotWidget->GetCurves();
    const KDSCurveData* curve = curves.GetNumItems() > 0 ? curves.GetAt(0) : nullptr;
    const KDSProject* project = KDSGetCurrentProject();
    if (!curve || curve->GetNumPoints() < 1 || !project) return;
    // A step outside the plotted points (typed, or -1) leaves the marker.
    const int index = step - project->GetFirstStep();
    if (index < 0 || index >= curve->GetNumCompletePoints()) return;
    m_pStepMarker->setValue(curve->GetX()[index], curve->GetY()[index]);
    m_pPlotWidget->Replot();
}

void KDSHistoryPlot::GoToStatePosition(int position) {
    KDSProject* project = KDSGetCurrentProject();
    // The control value is a position that the document maps to a state id; a negative result
    // stops here.
    const int step = project ? project->GetStateIdAt(position) : -1;
    if (step < 0) return;
    // This plot becomes the current plot before the results module changes the step.
    if (KDSPlotManager* manager = KDSGetPlotManager()) manager->SetCurrentPlot(this);
    if (KDSCommandHandler* handler = KDSGetCommandHandler()) handler->GetResultsModule()->SetStep(step);
}

void KDSHistoryPlot::slot_StepValueChanged(int value) { GoToStatePosition(value); }

void KDSHistoryPlot::slot_PickerPointSelected(const QPolygon& polygon) {
    // The release point is handled like a drag move; an empty polygon is ignored.
    if (!polygon.isEmpty()) slot_PickerPointMoved(polygon.first());
}

void KDSHistoryPlot::slot_PickerPointMoved(const QPoint& position) {
    int index = -1;
    // Only a successful pick, which fills index, changes the step.
    if (!m_pPlotWidget->PickPoint(position, nullptr, &index)) return;
    const KDSProject* project = KDSGetCurrentProject();
    // Turns the point index back into a position by adding the first step, the inverse of the
    // mapping in StepChanged; for example, index 4 with first step 1 goes to 5.
    if (project) GoToStatePosition(project->GetFirstStep() + index);
}
