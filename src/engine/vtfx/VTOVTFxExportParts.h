// What the VTFx export walks through when it fills a database: the exported
// frames of a frame set (only the first of mode-shape frames, which all share
// its geometry), the exported parts of a frame (with the visible-parts switch
// only the visible ones), the state ID a frame is written under, and the
// picking of values through an index list.
#pragma once

#include <vector>

#include "VTOArray.h"
#include "VTOVector.h"

class VTFrame;
class VTFrameSet;
class VTPart;

namespace vtfxexport {

void GetExportedFrames(const VTFrameSet& frameSet, std::vector<VTFrame*>& frames);
// A part is exported when it exists and, with visibleOnly, its attribute
// record is visible.
bool IsPartExported(const VTPart* part, bool visibleOnly);
void GetExportedParts(const VTFrame& frame, bool visibleOnly, std::vector<VTPart*>& parts);
// The frame ID, or the frame's position + 1 when its ID is negative.
int GetExportedStateID(const VTFrame& frame, int position);

// out[i] = values[indices[i]]; an index outside the values gives the
// undefined value, so that no list reads past its source. False when memory
// runs out.
bool PickValues(const VTFloatArray& values, const VTIntArray& indices, VTFloatArray& out);
bool PickValues(const VTVectorArray& values, const VTIntArray& indices, VTVectorArray& out);

}  // namespace vtfxexport

class VTFxDatabase;
class VTFxExport;
class VTFxGeometryBlock;
class VTString;

namespace vtfxexport {

// The matrices of the exported parts as one TransformationResults block of
// the result ID (read and extended when the database holds one), one
// TransformationResultValues block per part and state that has a matrix.
// Frames with an entry already are skipped. With onlyWhenNew, a database
// that holds the result already is left alone.
bool WriteTransformationMatrices(VTFxExport& exporter, VTFxDatabase* database, VTFrameSet* frameSet,
                                 VTFxGeometryBlock* geometry, bool framesHaveOwnGeometry, int resultID,
                                 const VTString& name, bool onlyWhenNew);

}  // namespace vtfxexport
