// Writes the open document, a frame set and a view as a VTFx archive. So far
// it stands in for the archive writer: it logs the call (KDSStandInLog) and
// writes nothing and answers false, so no caller reports a file that is no
// archive as written. A test that scripts a true answer gets a short
// placeholder file at the path.
#pragma once

#include "VTOString.h"

class KDSFrameSet;
class KDSProject;
class VTView;

// True when the archive was written to the path.
bool KDSWriteVTFxFile(const VTString& path, KDSProject* project, KDSFrameSet* frameSet, VTView* view);
