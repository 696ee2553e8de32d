// Writes the open document, a frame set and a view as a VTFx archive. So far
// it stands in for the archive: it writes a short placeholder file and logs
// the call (KDSStandInLog); a test can make it fail.
#pragma once

#include "VTOString.h"

class KDSFrameSet;
class KDSProject;
class VTView;

// True when the archive was written to the path.
bool KDSWriteVTFxFile(const VTString& path, KDSProject* project, KDSFrameSet* frameSet, VTView* view);
