// Drawable parts made of small element models, for the part, frame and
// selection tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../data/ElementModels.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayNodes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"

namespace elementparts {

// Gives the part the elements and nodes (which it takes over): its data
// part, its display nodes and the surface made from the elements. Returns
// the part.
inline VTPart* AttachModel(VTPart* part, VTDataFEMElements* elements, VTNodes* nodes) {
    VTDataFEMPart* data = new VTDataFEMPart();
    elements->ComputeNeighbourInformation();
    data->SetElements(elements);
    data->SetNodes(nodes);
    part->SetDataPart(data);
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    VTPartIFS* surface = new VTPartIFS();
    EXPECT_TRUE(elements->CreateIFS(surface, nullptr, 0, 0, nullptr, false, false));
    part->SetPartIFS(surface);
    return part;
}

// Gives the part the elements over the points, as AttachModel does.
inline VTPart* FillPart(VTPart* part, const std::vector<elementmodels::Element>& elementList,
                        const std::vector<VTVector>& points) {
    VTDataFEMElements* elements = new VTDataFEMElements();
    VTNodes* nodes = new VTNodes();
    elementmodels::Fill(elements, elementList);
    elementmodels::FillNodes(nodes, points);
    return AttachModel(part, elements, nodes);
}

}  // namespace elementparts
