/*
 * Holds the built-in command records and loads them into the command table. Each record gives a
 * module's enum ID, the keyword typed by the user, flags, the minimum parameter count, a syntax
 * hint, a description and help text. For example, "results fringe" needs three names with an
 * optional fourth, and "plot history" needs eight parameters. AddBuiltinCommands turns every
 * record into a KDSCommandItem and hands the whole batch to AddItems. GetBuiltinRecords exposes
 * the same static array. The records are grouped by module rather than sorted by ID. Each ID comes
 * from its module's own enum, so renumbering an enum moves its record with it.
 */
#include "KDSCommandTable.h"

#include "KDSCommandItem.h"
#include "KDSCommandModuleAnimation.h"
#include "KDSCommandModuleClip.h"
#include "KDSCommandModuleDisplay.h"
#include "KDSCommandModuleExport.h"
#include "KDSCommandModuleFile.h"
#include "KDSCommandModuleMisc.h"
#include "KDSCommandModuleNavigation.h"
#include "KDSCommandModulePlot.h"
#include "KDSCommandModuleResults.h"
#include "KDSCommandModuleSet.h"
#include "VTOAlloc.h"

namespace {

// id, keyword, flags, minimum parameters, syntax, description, help.
const KDSCommandRecord kBuiltinCommands[] = {
    {KDSCommandModuleFile::CMD_OPEN, "open", 1, 1, "<file name>", "Open file", ""},
    {KDSCommandModuleFile::CMD_OPEN_RAF, "open raf", 1, 1, "<file name>", "Open .raf file", ""},
    {KDSCommandModuleFile::CMD_OPEN_FEM, "open fem", 1, 1, "<file name>", "Open .fem file", ""},
    {KDSCommandModuleFile::CMD_SAVE_VIEW_ATTRIBUTES, "save viewattributes", 1, 1, "<file name>", "Save view attributes to file", ""},
    {KDSCommandModuleFile::CMD_LOAD_VIEW_ATTRIBUTES, "load viewattributes", 1, 1, "<file name>", "Load view attributes from file", ""},
    {KDSCommandModuleFile::CMD_LOAD_LABELS, "load labels", 1, 1, "<file name>", "Load user-defined labels from file", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_HIDDEN_LINES, "display hiddenlines", 1, 0, "[<from part>, <to part>]", "Show parts as hidden lines", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_SURFACE, "display surface", 1, 0, "[<from part>, <to part>]", "Show parts as surface", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_LINES, "display lines", 1, 0, "[<from part>, <to part>]", "Show parts as lines", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_POINTS, "display points", 1, 0, "[<from part>, <to part>]", "Show parts as points", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_OUTLINE, "display outline", 1, 0, "[<from part>, <to part>]", "Show parts as outline", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_HIDE, "display hide", 1, 0, "[<from part>, <to part>]", "Hide parts", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_LEGEND, "display legend", 1, 0, "[on | off]", "Toggle or set display of legend", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_ELEMENT_NUMBERS, "display elementnumbers", 1, 0, "[on | off]", "Toggle or set display of master element numbers", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_NODE_NUMBERS, "display nodenumbers", 1, 0, "[on | off]", "Toggle or set display of master node numbers", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_BOUNDARY_CONDITIONS, "display boundaryconditions", 1, 0, "[on | off]", "Toggle or set display of boundary conditions", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_HIGHLIGHT_ELEMENT, "display highlightelement", 1, 1, "<element ID> | none", "Highlight master element or turn off highlighting", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_HIGHLIGHT_NODE, "display highlightnode", 1, 1, "<node ID> | none", "Highlight master node or turn off highlighting", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_MESH, "display mesh", 1, 0, "[on | off]", "Toggle or set display of mesh", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_BG_COLOR, "display bgcolor", 1, 0, "<r g b>", "Set background color", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_MESH_COLOR, "display meshcolor", 1, 0, "<r g b>", "Set mesh color", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_PART_COLOR, "display partcolor", 1, 0, "<r g b>, [<from part>, <to part>]", "Set part color", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_SHOW_PART, "display showpart", 1, 0, "<part ID>", "Show part", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_HIDE_PART, "display hidepart", 1, 0, "<part ID>", "Hide part", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_SHOW_PARTS, "display showparts", 1, 0, "[<from part> <to part>] ", "Show parts", ""},
    {KDSCommandModuleDisplay::CMD_DISPLAY_HIDE_PARTS, "display hideparts", 1, 0, "[<from part> <to part>]", "Hide parts", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_RIGHT, "rotate right", 1, 0, "[<degrees>]", "Rotate view to the right", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_LEFT, "rotate left", 1, 0, "[<degrees>]", "Rotate view to the left", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_UP, "rotate up", 1, 0, "[<degrees>]", "Rotate view up", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_DOWN, "rotate down", 1, 0, "[<degrees>]", "Rotate view down", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_CLOCKWISE, "rotate clockwise", 1, 0, "[<degrees>]", "Rotate view clockwise", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_COUNTER_CLOCKWISE, "rotate counter clockwise", 1, 0, "[<degrees>]", "Rotate view counter clockwise", ""},
    {KDSCommandModuleNavigation::CMD_ROTATE_SET_DEFAULT, "rotate setdefault", 1, 1, "<degrees>", "Set default rotation angle", ""},
    {KDSCommandModuleNavigation::CMD_ZOOM_IN, "zoom in", 1, 0, "[<factor>]", "Zoom in", ""},
    {KDSCommandModuleNavigation::CMD_ZOOM_OUT, "zoom out", 1, 0, "[<factor>]", "Zoom out", ""},
    {KDSCommandModuleNavigation::CMD_ZOOM_FRAME, "zoom frame", 1, 0, "", "Zoom model to fit frame", ""},
    {KDSCommandModuleNavigation::CMD_ZOOM_SET_DEFAULT, "zoom setdefault", 1, 1, "<factor>", "Set default zoom factor", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_FROM_X, "view from x", 1, 0, "", "View model from x-axis", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_FROM_NEG_X, "view from -x", 1, 0, "", "View model from negative x-axis", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_FROM_Y, "view from y", 1, 0, "", "View model from y-axis", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_FROM_NEG_Y, "view from -y", 1, 0, "", "View model from negative y-axis", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_FROM_Z, "view from z", 1, 0, "", "View model from z-axis", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_FROM_NEG_Z, "view from -z", 1, 0, "", "View model from negative z-axis", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_1, "view isometric 1", 1, 0, "", "View model from 1st octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_2, "view isometric 2", 1, 0, "", "View model from 2nd octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_3, "view isometric 3", 1, 0, "", "View model from 3rd octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_4, "view isometric 4", 1, 0, "", "View model from 4th octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_5, "view isometric 5", 1, 0, "", "View model from 5th octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_6, "view isometric 6", 1, 0, "", "View model from 6th octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_7, "view isometric 7", 1, 0, "", "View model from 7th octant", ""},
    {KDSCommandModuleNavigation::CMD_VIEW_ISOMETRIC_8, "view isometric 8", 1, 0, "", "View model from 8th octant", ""},
    {KDSCommandModuleNavigation::CMD_PERSPECTIVE_ON, "perspective on", 1, 0, "", "Use perspective projection", ""},
    {KDSCommandModuleNavigation::CMD_PERSPECTIVE_OFF, "perspective off", 1, 0, "", "Use parallell projection", ""},
    {KDSCommandModuleResults::CMD_RESULTS_STEP, "results step", 1, 1, "<step number>", "Select step", ""},
    {KDSCommandModuleResults::CMD_RESULTS_STEP_RANGE, "results steprange", 1, 2, "<from>, <to>", "Set step range", ""},
    {KDSCommandModuleResults::CMD_RESULTS_SHOW_FRINGES, "results showfringes", 1, 0, "[on | off]", "Toggle or set display of fringes", ""},
    {KDSCommandModuleResults::CMD_RESULTS_FRINGE, "results fringe", 1, 3, "<1st name>, <2nd name>, <3rd name> [,<4th name>]", "Select fringe result", ""},
    {KDSCommandModuleResults::CMD_RESULTS_FRINGE_RANGE, "results fringerange", 1, 2, "<from>, <to>", "Set fringe range", ""},
    {KDSCommandModuleResults::CMD_RESULTS_VECTOR, "results vector", 1, 3, "<1st name>, <2nd name>, <3rd name> [,<4th name>]", "Select vector result", ""},
    {KDSCommandModuleResults::CMD_RESULTS_SHOW_VECTORS, "results showvectors", 1, 0, "[on | off]", "Toggle or set display of vectors", ""},
    {KDSCommandModuleResults::CMD_RESULTS_DISPLACEMENTS, "results displacements", 1, 0, "[on | off]", "Toggle or set displacements", ""},
    {KDSCommandModuleResults::CMD_RESULTS_SCALE_DISPLACEMENTS, "results scaledisplacements", 1, 1, "<factor>", "Scale displacements", ""},
    {KDSCommandModuleResults::CMD_RESULTS_LIST_EIGENPERIODS, "results list eigenperiods", 1, 0, "", "List eigen periods", ""},
    {KDSCommandModuleResults::CMD_RESULTS_MODE_SHAPE, "results modeshape", 1, 1, "<eigen period number>[, steps]", "Set up mode shape animation for eigen period given by index", ""},
    {KDSCommandModuleResults::CMD_RESULTS_ANIMATE, "results animate", 1, 0, "", "", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_PLAY, "anim play", 1, 0, "", "Play animation", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_STOP, "anim stop", 1, 0, "", "Stop animation", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_PAUSE, "anim pause", 1, 0, "", "Pause animation", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_PLAY_BACKWARD, "anim playbackward", 1, 0, "", "Play animation backward", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_STEP_FORWARD, "anim stepforward", 1, 0, "", "Step animation forward", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_STEP_BACKWARD, "anim stepbackward", 1, 0, "", "Step animation backward", ""},
    {KDSCommandModuleAnimation::CMD_ANIM_MAX_FPS, "anim maxfps", 1, 1, "<fps>", "Set maximum number of frames per second", ""},
    {KDSCommandModulePlot::CMD_PLOT_HISTORY, "plot history", 1, 8, "<x-name | x-number>, <x-item>, <x-end | x-int.sec>, <x-dof | x-int.pnt>, <y-name | y-number>, <y-item>, <y-end | y-int.sec>, <y-dof | y-int.pnt>", "Create history plot", ""},
    {KDSCommandModulePlot::CMD_PLOT_DYNAMIC, "plot dynamic", 1, 1, "<name | number>, [freq]", "Create dynamic plot", ""},
    {KDSCommandModulePlot::CMD_PLOT_MATERIAL_MODEL, "plot materialmodel", 1, 1, "<name | number>, <element ID>, <element end>, <x-dof>, <y-dof>", "Create material model plot", ""},
    {KDSCommandModulePlot::CMD_PLOT_VERIFICATION, "plot verification", 1, 1, "<name | number>, <node ID>, <x-dof>", "Create verification plot", ""},
    {KDSCommandModulePlot::CMD_PLOT_LIST_HISTORY, "plot list history", 1, 0, "", "List available history plots", ""},
    {KDSCommandModulePlot::CMD_PLOT_LIST_DYNAMIC, "plot list dynamic", 1, 0, "", "List available dynamic plots", ""},
    {KDSCommandModulePlot::CMD_PLOT_LIST_MATERIAL_MODEL, "plot list materialmodel", 1, 0, "", "List available material model plots", ""},
    {KDSCommandModulePlot::CMD_PLOT_LIST_VERIFICATION, "plot list verification", 1, 0, "", "List available verification plots", ""},
    {KDSCommandModulePlot::CMD_PLOT_SAVE, "plot save", 1, 2, "<filename>, <file type>", "Save plot as image to file", ""},
    {KDSCommandModulePlot::CMD_PLOT_SAVE_DATA, "plot savedata", 1, 1, "<filename>", "Save plot data to text file", ""},
    {KDSCommandModuleSet::CMD_SET_COLORS, "set colors", 1, 0, "[on | off]", "Turn display of set colors on or off", ""},
    {KDSCommandModuleSet::CMD_SET_LIST, "set list", 1, 0, "", "List available sets", ""},
    {KDSCommandModuleSet::CMD_SET_SHOW, "set show", 1, 0, "[ID]", "Show set given by ID. -1 means all.", ""},
    {KDSCommandModuleSet::CMD_SET_HIDE, "set hide", 1, 0, "[ID]", "Hide set given by ID. -1 means all", ""},
    {KDSCommandModuleSet::CMD_SET_ENTIRE_MODEL, "set entiremodel", 1, 0, "", "Show the entire model", ""},
    {KDSCommandModuleClip::CMD_CLIP_ADD, "clip add", 1, 1, "<element ID>", "Add element to clipped model", ""},
    {KDSCommandModuleClip::CMD_CLIP_REMOVE, "clip remove", 1, 1, "<element ID>", "Clip away element", ""},
    {KDSCommandModuleClip::CMD_CLIP_UNDO_ELEMENT_REMOVE, "clip undo elementremove", 1, 0, "", "Undo last element removal", ""},
    {KDSCommandModuleClip::CMD_CLIP_RESET, "clip reset", 1, 0, "", "Reset clipping", ""},
    {KDSCommandModuleClip::CMD_CLIP_SHOW_COMPLEMENT, "clip showcomplement", 1, 0, "", "Show the complement of the clipped model", ""},
    {KDSCommandModuleClip::CMD_CLIP_SHOW_CLIPPED, "clip showclipped", 1, 0, "", "Show the clipped model", ""},
    {KDSCommandModuleExport::CMD_EXPORT_VTF, "export vtf", 1, 1, "<filename>, [current | all]", "Export current or all steps to VTF file. Default is all.", ""},
    {KDSCommandModuleExport::CMD_EXPORT_VTFX, "export vtfx", 1, 1, "<filename>", "Export currently loaded data to VTFx file.", ""},
    {KDSCommandModuleMisc::CMD_VERIFY_NODE, "verify node", 1, 1, "<ID>", "Display verification info for node", ""},
    {KDSCommandModuleMisc::CMD_VERIFY_ELEMENT, "verify element", 1, 1, "<ID>", "Display verification info for element", ""},
    {KDSCommandModuleMisc::CMD_VERIFY_GENERAL, "verify general", 1, 1, "<text info ID>, <element ID>, <end>, <node ID>, <DOF>, <group ID>", "Display general verification info", ""},
    {KDSCommandModuleMisc::CMD_QUIT, "quit", 1, 0, "", "Close the application", ""},
    {KDSCommandModuleMisc::CMD_PCH_TEST, "pchtest", 8, 0, "", "", ""},
    {KDSCommandModuleMisc::CMD_SP_TEST, "sptest", 8, 0, "", "", ""},
};

// The count is derived from the array size, so adding or removing a record needs no other edit.
// With the records listed here it is 101.
const int kNumBuiltinCommands = static_cast<int>(sizeof(kBuiltinCommands) / sizeof(kBuiltinCommands[0]));

}  // namespace

// The constructor only sets two flags and the class tag. It does not load the built-in records;
// that takes a separate AddBuiltinCommands call.
KDSCommandTable::KDSCommandTable() {
    SetClassTag("KDSCommandTable");
    m_bKeepDisabled = false;
    m_bHideTestCommands = true;
}

KDSCommandTable::~KDSCommandTable() {}

// Returns the static array itself, which lives as long as the program and must not be freed. A
// null count pointer is allowed; the count is then simply not written.
const KDSCommandRecord* KDSCommandTable::GetBuiltinRecords(int* count) {
    if (count) *count = kNumBuiltinCommands;
    return kBuiltinCommands;
}

// Builds every item before handing any to the table, so AddItems gets either the full batch or
// nothing. Returns true only when every item was created, stored and accepted. Any failure,
// including a refusal by AddItems, is reported through SetAllocError.
bool KDSCommandTable::AddBuiltinCommands() {
    VTOArray<VTCommandItem*> items;
    bool ok = true;
    for (int i = 0; ok && i < kNumBuiltinCommands; ++i) {
        // VTNew may return null, which is checked next. The break leaves the items built so far in
        // the array for the cleanup loop.
        KDSCommandItem* item = VTNew<KDSCommandItem>();
        if (!item) {
            ok = false;
            break;
        }
        item->SetFromRecord(kBuiltinCommands[i]);
        // A negative index from Add means the item was not stored. It is deleted here because the
        // cleanup loop only sees stored items, and the loop condition then ends the build.
        if (items.Add(item) < 0) {
            delete item;
            ok = false;
        }
    }
    // AddItems is reached only when all records became items. After a partial build the stored
    // items go straight to the cleanup loop.
    if (ok) ok = AddItems(items);
    // Whatever the table did not take is deleted here.
    for (int i = 0; i < items.GetNumItems(); ++i) delete items[i];
    // The error location names this method and the current source line. SetAllocError's return
    // value becomes this method's result.
    if (!ok) return SetAllocError(VTErrorLocation("KDSCommandTable", "KDSCommandTable::AddBuiltinCommands()", __LINE__));
    return true;
}
