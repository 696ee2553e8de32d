#include "KDSAnalysisProcessGorim.h"

#include <cctype>

bool KDSAnalysisProcessGorim::SetFiles(const KDSAnalysisFileSet& files) {
    KDSAnalysisProcess::SetFiles(files);
    VTString kfx = m_files.GetOptionalFileName();
    const int n = kfx.GetLength();
    int end = n;
    if (n > 3) {
        // The frame number: every digit among the last four characters ends
        // the name, so it is cut before the leftmost one.
        for (int i = n - 1; i >= n - 4; --i)
            if (std::isdigit(static_cast<unsigned char>(kfx.GetStr()[i]))) end = i;
    }
    if (n > 4 && kfx.GetStr()[n - 4] == '_' && n - 4 < end) end = n - 4;
    kfx.Truncate(end);
    m_files.SetOptionalFileName(kfx);
    return true;
}

void KDSAnalysisProcessGorim::QueueStandardInput() {
    QueueFileAnswers(UnlessBlank(m_files.GetResultFileName()), m_files.GetOptionalFileName());
}
