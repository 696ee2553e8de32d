// The window that runs one analysis program, a top-level window without
// parent. So far an empty dialog that keeps its program type and logs its
// deletion (KDSStandInLog).
#pragma once

#include <QDialog>

#include "VTONavigationHandler.h"

class KDSAnalysisControl : public QDialog {
    Q_OBJECT

public:
    KDSAnalysisControl();
    ~KDSAnalysisControl() override;

    // 1 Pelar, 2 Tessmar, 3 Gorim.
    void SetAnalysisProgram(int type) { m_analysisProgram = type; }
    int GetAnalysisProgram() const { return m_analysisProgram; }

    // Takes the document's model file as the model input of the run (so far
    // only logged, KDSStandInLog).
    void TakeModelFileFromProject();
    // The viewpoint kept over the reloads of the result file after a run;
    // cleared at first.
    const VTLookAtSpec& GetViewpoint() const { return m_viewpoint; }
    void SetViewpoint(const VTLookAtSpec& viewpoint) { m_viewpoint = viewpoint; }

private:
    int m_analysisProgram;
    VTLookAtSpec m_viewpoint;
};
