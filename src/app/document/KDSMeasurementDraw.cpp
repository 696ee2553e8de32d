// Drawing of a frame set's distance measurements.
#include <GL/gl.h>

#include "KDSFrameSet.h"
#include "KDSMeasurement.h"
#include "VTODrawContext.h"
#include "VTOLabels.h"

// For each measurement, GetMeasurementPoint gives a true position, used for the distance, and a
// drawn position, used for the markers, line and label. Either position may be undefined.
bool KDSMeasurementList::Draw(VTDrawContext* dc, VTView*, int frameIndex) {
    if (!dc || !m_pFrameSet) return false;
    const bool displaced = m_pFrameSet->IsDrawnDisplaced();
    const VTubyte violet[3] = {180, 70, 255};
    for (const KDSMeasurement& measurement : m_measurements) {
        VTVector trueA, trueB, drawnA, drawnB;
        m_pFrameSet->GetMeasurementPoint(measurement.m_firstNodeIndex, frameIndex, displaced, trueA, drawnA);
        m_pFrameSet->GetMeasurementPoint(measurement.m_secondNodeIndex, frameIndex, displaced, trueB, drawnB);
        VTString text;
        // The text, such as "Distance 1.250" followed by the measurement's own text, exists only
        // when both true points do; without it no label is added.
        if (!trueA.IsUndefined() && !trueB.IsUndefined()) {
            text.Format("Distance %.3f", static_cast<double>((trueB - trueA).GetLength()));
            text += measurement.GetText();
        }
        VTVector middle;
        middle.SetUndefined();
        if (!drawnA.IsUndefined() && !drawnB.IsUndefined()) middle = (drawnA + drawnB) * 0.5f;

        // Depth test and depth writes are saved for each measurement and restored at its end.
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        GLboolean depthMask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        // With depth off, the markers and the first line show through the model.
        dc->SetDepthTest(false);
        dc->SetDepthMask(false);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        dc->SetLighting(true);
        dc->SetColorMaterial(true);
        dc->SetSmoothShading(true);
        dc->SetColor3ub(violet);
        if (!drawnA.IsUndefined()) dc->DrawSphereMarker(drawnA, 0.005f, 6, true);
        if (!drawnB.IsUndefined()) dc->DrawSphereMarker(drawnB, 0.005f, 6, true);
        if (!middle.IsUndefined() && !text.IsEmpty()) {
            VTLabel label(text);
            label.SetPosition(middle);
            label.SetLeaderMode(true);
            label.SetColor(0, violet[0], violet[1], violet[2], 255);
            label.SetColor(3, violet[0], violet[1], violet[2], 255);
            dc->AddLabel(label);
        }
        // The line is drawn twice. First it is stippled with depth off, so hidden parts show
        // dashed. Then it is drawn solid with depth on over the visible part.
        if (!drawnA.IsUndefined() && !drawnB.IsUndefined()) {
            dc->SetLighting(false);
            dc->SetLineWidth(3);
            dc->SetLineStipple(2);
            dc->DrawLine(drawnA, drawnB);
            dc->SetLineStipple(0);
            dc->SetDepthTest(true);
            dc->SetDepthMask(true);
            dc->DrawLine(drawnA, drawnB);
        }
        dc->SetDepthTest(depthTest == GL_TRUE);
        dc->SetDepthMask(depthMask == GL_TRUE);
        // Face culling is switched off here rather than restored to its earlier state.
        glDisable(GL_CULL_FACE);
    }
    return true;
}
