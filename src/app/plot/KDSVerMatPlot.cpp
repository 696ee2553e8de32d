/*
 * Hosts one KDSPlotWidget in a vertical layout and shows material-model or verification curves on
 * it, with axes fixed to given ranges. SetData and StepChanged both end in ShowCurves, which
 * copies the curves into the widget and checks that the copy is whole. It then either clears the
 * plot or sets scales and titles and redraws. StepChanged rebuilds the curves from the current
 * project with the five values stored by SetPlotParameters, so a plot asks the project for nothing
 * until those are set.
 */
#include "KDSVerMatPlot.h"

#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "KDSPlotWidget.h"
#include "KDSProject.h"
#include "VTOString.h"

namespace {

// Whether the shown curves are whole copies of the given ones.
bool SameCounts(const KDSCurveList& shown, const KDSCurveList& given) {
    // A different entry count, a null entry on either side, or a differing X or Y point count in
    // any entry means the copy is not whole.
    if (shown.GetNumItems() != given.GetNumItems()) return false;
    for (int i = 0; i < given.GetNumItems(); ++i) {
        const KDSCurveData* a = shown.GetAt(i);
        const KDSCurveData* b = given.GetAt(i);
        if (!a || !b || a->GetX().GetNumItems() != b->GetX().GetNumItems() ||
            a->GetY().GetNumItems() != b->GetY().GetNumItems())
            return false;
    }
    return true;
}

}  // namespace

KDSVerMatPlot::KDSVerMatPlot(int kind, QWidget* parent)
    : KDSAbstractPlot(kind, parent), m_pPlotWidget(nullptr), m_parameters{-1, -1, -1, -1, -1} {
    QVBoxLayout* layout = new QVBoxLayout(this);
    m_pPlotWidget = new KDSPlotWidget(this);
    layout->addWidget(m_pPlotWidget);
}

KDSVerMatPlot::~KDSVerMatPlot() {}

bool KDSVerMatPlot::SetData(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                            const VTString& xTitle, const VTString& yTitle) {
    return ShowCurves(curves, xRange, yRange, xTitle, yTitle, true);
}

bool KDSVerMatPlot::ShowCurves(const KDSCurveList& curves, const VTFloatRange& xRange, const VTFloatRange& yRange,
                               const VTString& xTitle, const VTString& yTitle, bool headingTitle) {
    // SetCurves reports true in every case, so whether the copy is whole is judged by comparing
    // the result with the input instead.
    m_pPlotWidget->SetCurves(curves);
    if (!SameCounts(m_pPlotWidget->GetCurves(), curves)) {
        // Nothing partial is shown, and the stored ranges, the scales and the titles keep their
        // earlier values.
        m_pPlotWidget->ClearPlot();
        return false;
    }
    m_xRange = xRange;
    m_yRange = yRange;
    m_pPlotWidget->SetXAxisScale(xRange.min, xRange.max);
    m_pPlotWidget->SetYAxisScale(yRange.min, yRange.max);
    m_pPlotWidget->SetAxisTitles(xTitle, yTitle);
    if (headingTitle) m_pPlotWidget->SetTitle(KDSGetPlotTitleFromProject(KDSGetCurrentProject()));
    // The widget's setters do not redraw, so Replot has to come after all of them.
    m_pPlotWidget->Replot();
    return true;
}

void KDSVerMatPlot::StepChanged(int step) {
    const int kind = GetPlotKind();
    // Step changes of any other plot kind are ignored.
    if (kind != KIND_MATERIAL && kind != KIND_VERIFICATION) return;
    const int plotId = m_parameters[0], itemId = m_parameters[1], xDof = m_parameters[2], yDof = m_parameters[3],
              end = m_parameters[4];
    // A plot that was never filled has nothing to ask the library for, not
    // even the heading for its title.
    KDSProject* project = plotId >= 0 ? KDSGetCurrentProject() : nullptr;
    KDSCurveList curves;
    // With ranges of 0 to 0, a failed or skipped query still ends in fixed, empty axes.
    VTFloatRange xRange(0.0f, 0.0f), yRange(0.0f, 0.0f);
    VTString xTitle, yTitle;
    if (kind == KIND_MATERIAL) {
        if (project) {
            SetPlotTitle(VTStringFormat("Material Model - Elmt %d, End %d, Step %d", itemId, end, step));
            project->GetMaterialPlotRanges(xRange, yRange, plotId, itemId, end, xDof, yDof);
            project->GetMaterialPlotData(curves, plotId, step, itemId, end, xDof, yDof);
        }
        // Material titles come from the stored components even without a project; unset components
        // of -1 give "Illegal Parameter!" on both axes.
        xTitle = GetDofName(xDof);
        yTitle = GetDofName(yDof);
    } else if (project) {
        project->GetVerificationPlotData(curves, plotId, step, itemId, xDof);
        project->GetVerificationPlotRanges(xRange, yRange, plotId, itemId, xDof, xDof);
        project->GetVerificationPlotAxisTitles(xTitle, yTitle, plotId, step, itemId, xDof);
    }
    // The heading becomes the title only when the project was asked, so an unfilled plot keeps its
    // earlier widget title.
    ShowCurves(curves, xRange, yRange, xTitle, yTitle, project != nullptr);
}

void KDSVerMatPlot::SetPlotParameters(int plotId, int itemId, int xDof, int yDof, int end) {
    // The order matches what GetPlotParameters returns: plot ID, item ID, X DOF, Y DOF, end.
    const int values[5] = {plotId, itemId, xDof, yDof, end};
    for (int i = 0; i < 5; ++i) m_parameters[i] = values[i];
}

VTString KDSVerMatPlot::GetDofName(int component) {
    static const char* const names[] = {"X Force", "Y Force", "Z Force", "X Moment", "Y Moment", "Z Moment"};
    // Component 1 maps to names[0], so 4 gives "X Moment"; 0, 7 and negative values give the error
    // text.
    return component >= 1 && component <= 6 ? VTString(names[component - 1]) : VTString("Illegal Parameter!");
}
