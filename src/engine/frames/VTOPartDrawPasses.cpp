// The passes a part draws over its surface: item overlays, second-surface
// edges, vectors, normals, contour lines, selection marks, mesh and outline
// lines, the undeformed mesh, the highlight, shrunken and expanded elements,
// labels, numeric values and element results. Until their drawing is in
// place they draw nothing.
#include "VTOPart.h"

bool VTPart::DrawNumericValues(VTDrawContext*, const VTColorLegend*, bool, const VTViewSettings*) { return true; }
bool VTPart::DrawElementResults(VTDrawContext*, const VTViewSettings*) { return true; }
bool VTPart::DrawVectors(VTDrawContext*, const VTColorLegend*) { return true; }
bool VTPart::DrawHighlight(VTDrawContext*, const VTViewSettings*) { return true; }
bool VTPart::DrawNodeLabels(VTDrawContext*, bool, int, const VTViewSettings*) { return true; }
bool VTPart::DrawElementLabels(VTDrawContext*, int, const VTViewSettings*) { return true; }
bool VTPart::DrawContourLines(VTDrawContext*, const VTViewSettings*) { return true; }
bool VTPart::DrawShrunkenElements(VTDrawContext*, const float*, bool, bool) { return false; }
bool VTPart::DrawExpandedElements(VTDrawContext*, VTElementExpansionManager*, const VTViewSettings*,
                                  const VTColorLegend*) {
    return true;
}
