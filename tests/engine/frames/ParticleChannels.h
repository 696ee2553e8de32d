// Parts for the particle-tracing tests: a row of unit hexahedra along x, with
// a uniform velocity result when asked.
#pragma once

#include "../data/ElementModels.h"
#include "ElementParts.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

namespace particlechannels {

// nx unit cells along x from x0 as a new part of the frame; with a velocity,
// the vector result `id` holds it at every node.
inline VTPart* AddChannel(VTFrameSet* frameSet, VTFrame* frame, int nx, float x0, const VTVector* velocity = nullptr,
                          const VTResultID& id = VTResultID(1, -1)) {
    VTPart* part = frameSet->CreatePart();
    part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
    EXPECT_GE(frame->AddPart(part), 0);
    EXPECT_TRUE(frameSet->SetNumPartAttributes(frame->GetNumParts()));
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTNodes* nodes = new VTNodes();
    elementmodels::HexBlock(nx, 1, 1, elements, nodes);
    for (int i = 0; i < nodes->GetNumNodes(); ++i) (*nodes->GetCoordinates())[i].x += x0;
    nodes->ComputeBoundingBox();
    elementparts::AttachModel(part, elements, nodes);
    EXPECT_TRUE(part->ComputeBoundingBoxes(true, true, true));
    if (!velocity) return part;
    VTDataPartVectorResult* values = new VTDataPartVectorResult();
    EXPECT_TRUE(values->SetNumVectors(nodes->GetNumNodes(), false));
    for (int i = 0; i < nodes->GetNumNodes(); ++i) values->SetVector(i, *velocity);
    values->SetMapping(1);
    VTPartVectorResult* result = new VTPartVectorResult();
    result->SetResultID(id);
    result->SetDataResult(values);
    EXPECT_GE(part->AddVectorResult(result), 0);
    return part;
}

}  // namespace particlechannels
