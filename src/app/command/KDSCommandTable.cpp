#include "KDSCommandTable.h"

#include "KDSCommandItem.h"
#include "VTOAlloc.h"

namespace {

// id, keyword, flags, minimum parameters, syntax, description, help.
const KDSCommandRecord kBuiltinCommands[] = {
    {1, "open", 1, 1, "<file name>", "Open file", ""},
    {2, "open raf", 1, 1, "<file name>", "Open .raf file", ""},
    {3, "open fem", 1, 1, "<file name>", "Open .fem file", ""},
    {4, "save viewattributes", 1, 1, "<file name>", "Save view attributes to file", ""},
    {5, "load viewattributes", 1, 1, "<file name>", "Load view attributes from file", ""},
    {6, "load labels", 1, 1, "<file name>", "Load user-defined labels from file", ""},
    {11, "display hiddenlines", 1, 0, "[<from part>, <to part>]", "Show parts as hidden lines", ""},
    {7, "display surface", 1, 0, "[<from part>, <to part>]", "Show parts as surface", ""},
    {8, "display lines", 1, 0, "[<from part>, <to part>]", "Show parts as lines", ""},
    {9, "display points", 1, 0, "[<from part>, <to part>]", "Show parts as points", ""},
    {10, "display outline", 1, 0, "[<from part>, <to part>]", "Show parts as outline", ""},
    {12, "display hide", 1, 0, "[<from part>, <to part>]", "Hide parts", ""},
    {13, "display legend", 1, 0, "[on | off]", "Toggle or set display of legend", ""},
    {14, "display elementnumbers", 1, 0, "[on | off]", "Toggle or set display of master element numbers", ""},
    {15, "display nodenumbers", 1, 0, "[on | off]", "Toggle or set display of master node numbers", ""},
    {16, "display boundaryconditions", 1, 0, "[on | off]", "Toggle or set display of boundary conditions", ""},
    {17, "display highlightelement", 1, 1, "<element ID> | none", "Highlight master element or turn off highlighting", ""},
    {18, "display highlightnode", 1, 1, "<node ID> | none", "Highlight master node or turn off highlighting", ""},
    {19, "display mesh", 1, 0, "[on | off]", "Toggle or set display of mesh", ""},
    {20, "display bgcolor", 1, 0, "<r g b>", "Set background color", ""},
    {21, "display meshcolor", 1, 0, "<r g b>", "Set mesh color", ""},
    {22, "display partcolor", 1, 0, "<r g b>, [<from part>, <to part>]", "Set part color", ""},
    {23, "display showpart", 1, 0, "<part ID>", "Show part", ""},
    {24, "display hidepart", 1, 0, "<part ID>", "Hide part", ""},
    {25, "display showparts", 1, 0, "[<from part> <to part>] ", "Show parts", ""},
    {26, "display hideparts", 1, 0, "[<from part> <to part>]", "Hide parts", ""},
    {27, "rotate right", 1, 0, "[<degrees>]", "Rotate view to the right", ""},
    {28, "rotate left", 1, 0, "[<degrees>]", "Rotate view to the left", ""},
    {29, "rotate up", 1, 0, "[<degrees>]", "Rotate view up", ""},
    {30, "rotate down", 1, 0, "[<degrees>]", "Rotate view down", ""},
    {31, "rotate clockwise", 1, 0, "[<degrees>]", "Rotate view clockwise", ""},
    {32, "rotate counter clockwise", 1, 0, "[<degrees>]", "Rotate view counter clockwise", ""},
    {36, "rotate setdefault", 1, 1, "<degrees>", "Set default rotation angle", ""},
    {33, "zoom in", 1, 0, "[<factor>]", "Zoom in", ""},
    {34, "zoom out", 1, 0, "[<factor>]", "Zoom out", ""},
    {37, "zoom frame", 1, 0, "", "Zoom model to fit frame", ""},
    {35, "zoom setdefault", 1, 1, "<factor>", "Set default zoom factor", ""},
    {38, "view from x", 1, 0, "", "View model from x-axis", ""},
    {39, "view from -x", 1, 0, "", "View model from negative x-axis", ""},
    {40, "view from y", 1, 0, "", "View model from y-axis", ""},
    {41, "view from -y", 1, 0, "", "View model from negative y-axis", ""},
    {42, "view from z", 1, 0, "", "View model from z-axis", ""},
    {43, "view from -z", 1, 0, "", "View model from negative z-axis", ""},
    {44, "view isometric 1", 1, 0, "", "View model from 1st octant", ""},
    {47, "view isometric 2", 1, 0, "", "View model from 2nd octant", ""},
    {49, "view isometric 3", 1, 0, "", "View model from 3rd octant", ""},
    {46, "view isometric 4", 1, 0, "", "View model from 4th octant", ""},
    {45, "view isometric 5", 1, 0, "", "View model from 5th octant", ""},
    {50, "view isometric 6", 1, 0, "", "View model from 6th octant", ""},
    {51, "view isometric 7", 1, 0, "", "View model from 7th octant", ""},
    {48, "view isometric 8", 1, 0, "", "View model from 8th octant", ""},
    {52, "perspective on", 1, 0, "", "Use perspective projection", ""},
    {53, "perspective off", 1, 0, "", "Use parallell projection", ""},
    {54, "results step", 1, 1, "<step number>", "Select step", ""},
    {55, "results steprange", 1, 2, "<from>, <to>", "Set step range", ""},
    {56, "results showfringes", 1, 0, "[on | off]", "Toggle or set display of fringes", ""},
    {57, "results fringe", 1, 3, "<1st name>, <2nd name>, <3rd name> [,<4th name>]", "Select fringe result", ""},
    {58, "results fringerange", 1, 2, "<from>, <to>", "Set fringe range", ""},
    {59, "results vector", 1, 3, "<1st name>, <2nd name>, <3rd name> [,<4th name>]", "Select vector result", ""},
    {60, "results showvectors", 1, 0, "[on | off]", "Toggle or set display of vectors", ""},
    {61, "results displacements", 1, 0, "[on | off]", "Toggle or set displacements", ""},
    {62, "results scaledisplacements", 1, 1, "<factor>", "Scale displacements", ""},
    {63, "results list eigenperiods", 1, 0, "", "List eigen periods", ""},
    {64, "results modeshape", 1, 1, "<eigen period number> [steps]", "Set up mode shape animation for eigen period given by index", ""},
    {65, "results animate", 1, 0, "", "", ""},
    {66, "anim play", 1, 0, "", "Play animation", ""},
    {67, "anim stop", 1, 0, "", "Stop animation", ""},
    {68, "anim pause", 1, 0, "", "Pause animation", ""},
    {69, "anim playbackward", 1, 0, "", "Play animation backward", ""},
    {70, "anim stepforward", 1, 0, "", "Step animation forward", ""},
    {71, "anim stepbackward", 1, 0, "", "Step animation backward", ""},
    {72, "anim maxfps", 1, 1, "<fps>", "Set maximum number of frames per second", ""},
    {73, "plot history", 1, 8, "<x-name | x-number>, <x-item>, <x-end | x-int.sec>, <x-dof | x-int.pnt>, <y-name | y-number>, <y-item>, <y-end | y-int.sec>, <y-dof | y-int.pnt>", "Create history plot", ""},
    {74, "plot dynamic", 1, 1, "<name | number>, [freq]", "Create dynamic plot", ""},
    {75, "plot materialmodel", 1, 1, "<name | number>, <element ID>, <element end>, <x-dof>, <y-dof>", "Create material model plot", ""},
    {76, "plot verification", 1, 1, "<name | number>, <node ID>, <x-dof>", "Create verification plot", ""},
    {77, "plot list history", 1, 0, "", "List available history plots", ""},
    {78, "plot list dynamic", 1, 0, "", "List available dynamic plots", ""},
    {79, "plot list materialmodel", 1, 0, "", "List available material model plots", ""},
    {80, "plot list verification", 1, 0, "", "List available verification plots", ""},
    {81, "plot save", 1, 2, "<filename>, <file type>", "Save plot as image to file", ""},
    {82, "plot savedata", 1, 1, "<filename>", "Save plot data to text file", ""},
    {83, "set colors", 1, 0, "[on | off]", "Turn display of set colors on or off", ""},
    {84, "set list", 1, 0, "", "List available sets", ""},
    {85, "set show", 1, 0, "[ID]", "Show set given by ID. -1 means all.", ""},
    {86, "set hide", 1, 0, "[ID]", "Hide set given by ID. -1 means all", ""},
    {87, "set entiremodel", 1, 0, "", "Show the entire model", ""},
    {88, "clip add", 1, 1, "<element ID>", "Add element to clipped model", ""},
    {89, "clip remove", 1, 1, "<element ID>", "Clip away element", ""},
    {90, "clip undo elementremove", 1, 0, "", "Undo last element removal", ""},
    {91, "clip reset", 1, 0, "", "Reset clipping", ""},
    {92, "clip showcomplement", 1, 0, "", "Show the complement of the clipped model", ""},
    {93, "clip showclipped", 1, 0, "", "Show the clipped model", ""},
    {94, "export vtf", 1, 1, "<filename>, [current | all]", "Export current or all steps to VTF file. Default is all.", ""},
    {95, "export vtfx", 1, 1, "<filename>", "Export currently loaded data to VTFx file.", ""},
    {98, "verify node", 1, 1, "<ID>", "Display verification info for node", ""},
    {99, "verify element", 1, 1, "<ID>", "Display verification info for element", ""},
    {100, "verify general", 1, 1, "<text info ID>, <element ID>, <end>, <node ID>, <DOF>, <group ID>", "Display general verification info", ""},
    {101, "quit", 1, 0, "", "Close the application", ""},
    {96, "pchtest", 8, 0, "", "", ""},
    {97, "sptest", 8, 0, "", "", ""},
};

const int kNumBuiltinCommands = static_cast<int>(sizeof(kBuiltinCommands) / sizeof(kBuiltinCommands[0]));

}  // namespace

KDSCommandTable::KDSCommandTable() {
    SetClassTag("KDSCommandTable");
    m_bKeepDisabled = false;
    m_bHideTestCommands = true;
}

KDSCommandTable::~KDSCommandTable() {}

const KDSCommandRecord* KDSCommandTable::GetBuiltinRecords(int* count) {
    if (count) *count = kNumBuiltinCommands;
    return kBuiltinCommands;
}

bool KDSCommandTable::AddBuiltinCommands() {
    VTOArray<VTCommandItem*> items;
    bool ok = true;
    for (int i = 0; ok && i < kNumBuiltinCommands; ++i) {
        KDSCommandItem* item = VTNew<KDSCommandItem>();
        if (!item) {
            ok = false;
            break;
        }
        item->SetFromRecord(kBuiltinCommands[i]);
        if (items.Add(item) < 0) {
            delete item;
            ok = false;
        }
    }
    if (ok) ok = AddItems(items);
    // Whatever the table did not take is deleted here.
    for (int i = 0; i < items.GetNumItems(); ++i) delete items[i];
    if (!ok) return SetAllocError(VTErrorLocation("KDSCommandTable", "KDSCommandTable::AddBuiltinCommands()", __LINE__));
    return true;
}
