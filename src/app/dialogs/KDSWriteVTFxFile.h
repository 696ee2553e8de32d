// Writes the open document, as a view of it shows a frame set, into a VTFx
// archive with one case (the command "export vtfx", the File menu's VTFx
// export and the cloud upload all come here).
#pragma once

#include "VTOString.h"

class KDSFrameSet;
class KDSProject;
class VTView;

// True when the archive was written to the path. The archive is written
// under a temporary name beside it and takes the path's name only when it is
// complete, so a failed export leaves an earlier file of that name as it was.
bool KDSWriteVTFxFile(const VTString& path, KDSProject* project, KDSFrameSet* frameSet, VTView* view);
