// Selection of the current frame's elements by a partitioner.
#include "VTODataFEMGeometry.h"
#include "VTODataSets.h"
#include "VTOElementNodeTest.h"
#include "VTOFrame.h"
#include "VTOPart.h"
#include "VTOPartitionerPlanes.h"
#include "VTOView.h"

namespace {

// Accepts the nodes of an element (or of one face) as the partitioner does a
// polygon.
class PartitionerNodeTest : public VTElementNodeTest {
public:
    explicit PartitionerNodeTest(const VTPartitioner& partitioner) : m_partitioner(partitioner) {}
    bool TestNodes(const VTVectorArray& coordinates, const int* nodes, int numNodes) override {
        return m_partitioner.TestPolygon(coordinates, nodes, numNodes);
    }

private:
    const VTPartitioner& m_partitioner;
};

}  // namespace

bool VTView::SelectByPartitioner(const VTPartitioner& partitioner, VTDataSet& set) const {
    const VTFrame* frame = GetCurrentFrame();
    if (!frame) return false;
    PartitionerNodeTest test(partitioner);
    for (int i = 0; i < frame->GetNumParts(); ++i) {
        const VTPart* part = frame->GetPart(i);
        const VTDataFEMPart* femPart = part ? part->GetFEMPart() : nullptr;
        if (femPart) femPart->SelectElements(&test, &set, nullptr, 0, 0);
    }
    return true;
}
