// Least body of the frame set's set highlighting until the frame set draws
// it: logs the call with the set IDs (KDSStandInLog).
#include <string>

#include "KDSFrameSet.h"
#include "KDSStandInLog.h"

bool KDSFrameSet::SetHighlightItems(const VTIntArray& setIds) {
    std::string text = "KDSFrameSet::SetHighlightItems";
    for (int i = 0; i < setIds.GetNumItems(); ++i) text += (i ? "," : " ") + std::to_string(setIds[i]);
    KDSStandInLog::Record(text);
    return true;
}
