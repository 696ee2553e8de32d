// The window that runs one analysis program, a top-level window without
// parent. So far an empty dialog that keeps its program type and logs its
// deletion (KDSStandInLog).
#pragma once

#include <QDialog>

class KDSAnalysisControl : public QDialog {
    Q_OBJECT

public:
    KDSAnalysisControl();
    ~KDSAnalysisControl() override;

    // 1 Pelar, 2 Tessmar, 3 Gorim.
    void SetAnalysisProgram(int type) { m_analysisProgram = type; }
    int GetAnalysisProgram() const { return m_analysisProgram; }

private:
    int m_analysisProgram;
};
