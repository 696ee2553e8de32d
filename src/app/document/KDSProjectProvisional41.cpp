// Least bodies of the document's heading, label-file and model-writing
// queries, used by the file commands until the document's own arrive.
#include <memory>
#include <new>

#include "KDSProject.h"
#include "VornCompanion.h"

bool KDSProject::GetAnalysisHeading(VTString& heading) {
    heading = "";
    int* iwa = m_workArea.GetBuffer();
    if (!m_isOpen || !iwa) return false;
    double* rwa = reinterpret_cast<double*>(iwa);
    const int code = 147, step = 1, intCount = 0, realCount = 0;
    int intParameters[10] = {0};
    double realParameters[10] = {0.0};
    VornExecute(iwa, rwa, &code, &step, intParameters, &intCount, realParameters, &realCount, &m_status);
    if (!CheckStatus("KDSProject::GetAnalysisHeading", __LINE__)) return false;
    int type = 0, count = 0;
    VornSizeData(iwa, &code, &type, &count, &m_status);
    if (!CheckStatus("KDSProject::GetAnalysisHeading", __LINE__)) return false;
    if (count < 1) return true;
    if (type != 3) return false;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(count) + 1]());
    if (!buffer) return false;
    VornGetChar(iwa, &code, &count, buffer.get(), count, &m_status);
    if (!CheckStatus("KDSProject::GetAnalysisHeading", __LINE__)) return false;
    buffer[static_cast<size_t>(count)] = '\0';
    heading = buffer.get();
    return true;
}

bool KDSProject::LoadLabels(const VTString& fileName, VTString* errorText, bool* invalidIds) {
    (void)fileName;
    if (invalidIds) *invalidIds = false;
    if (errorText) *errorText = "Reading label files is not available yet.";
    return false;
}

bool KDSProject::WriteModelToFile(const VTString& fileName) {
    (void)fileName;
    return false;
}
