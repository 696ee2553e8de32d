// Selection of the current frame's elements by a partitioner.
#include "VTOFrame.h"
#include "VTOView.h"

bool VTView::SelectByPartitioner(const VTPartitioner& partitioner, VTDataSet& set) const {
    const VTFrame* frame = GetCurrentFrame();
    return frame && frame->CollectItemsInRegion(partitioner, &set);
}
