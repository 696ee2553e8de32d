// Frame sets of plain boxes for drawing tests: frame 0 holds parts that are
// axis-aligned boxes of six outward-facing quadrilaterals, unlit, each in one
// colour.
#pragma once

#include "VTODisplayNodes.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"

namespace vorntest {

// A box part over [lo, hi] added to frame 0 of the frame set (made when it
// has none); null when the frame set refuses it.
inline VTPart* AddBoxPart(VTFrameSet* frameSet, const VTVector& lo, const VTVector& hi,
                          const VTColor& color = VTColor(1.0f, 1.0f, 1.0f)) {
    VTFrame* frame = frameSet->GetFrame(0);
    if (!frame) {
        frame = frameSet->CreateFrame();
        if (!frameSet->SetFrame(0, frame)) return nullptr;
    }
    VTPart* part = frameSet->CreatePart();
    part->SetPartRef(VTItemRef(0, 0, 0, frame->GetNumParts()));
    if (frame->AddPart(part) < 0 || !frameSet->SetNumPartAttributes(frame->GetNumParts())) return nullptr;
    VTNodes* nodes = new VTNodes();
    for (int k = 0; k < 8; ++k) {
        const bool x = k == 1 || k == 2 || k == 5 || k == 6;
        const bool y = k == 2 || k == 3 || k == 6 || k == 7;
        nodes->AddNode(VTVector(x ? hi.x : lo.x, y ? hi.y : lo.y, k >= 4 ? hi.z : lo.z));
    }
    static const int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};
    VTPartIFS* ifs = new VTPartIFS();
    ifs->GetIFS()->Allocate(6, 24, true, 0, false, false, false);
    for (int f = 0; f < 6; ++f) ifs->GetIFS()->AddPolygon(kFaces[f], 4, 0);
    ifs->GetIFS()->ComputePolygonSizeCode();
    VTDisplayNodes* display = new VTDisplayNodes();
    display->SetNodes(nodes);
    part->SetNodes(display);
    part->SetPartIFS(ifs);
    part->GetPartAttributes()->SetLighting(false);
    part->GetPartAttributes()->SetColor(color);
    return part;
}

// A new frame set with one white box over [lo, hi]; nobody holds a
// reference to it yet.
inline VTFrameSet* MakeBoxFrameSet(const VTVector& lo, const VTVector& hi) {
    VTFrameSet* frameSet = new VTFrameSet();
    AddBoxPart(frameSet, lo, hi);
    return frameSet;
}

}  // namespace vorntest
