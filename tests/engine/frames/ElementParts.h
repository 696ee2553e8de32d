// Drawable parts made of small element models, for the part, frame and
// selection tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "../data/ElementModels.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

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

// Shows the part displaced: the nodes drawn at `drawn` under the display
// scale factor `scale`, the part's displacements switched on (the part needs
// its attribute record).
inline void Displace(VTPart* part, const std::vector<VTVector>& drawn, float scale) {
    VTDataPartDisplacements* data = new VTDataPartDisplacements();
    data->SetStoredScaleFactor(scale);
    VTNodes* moved = new VTNodes();
    elementmodels::FillNodes(moved, drawn);
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(moved);
    VTPartDisplacements* displacements = new VTPartDisplacements();
    displacements->SetDataDisplacements(data);
    displacements->SetDisplayNodes(display);
    part->SetPartDisplacements(displacements);
    part->GetPartAttributes()->SetDisplacements(true);
}

}  // namespace elementparts
