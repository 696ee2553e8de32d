// The class table: constant rows, ready before any constructor runs, so that
// the table of engine properties can use it while it is built at start-up.
#include "VTOPropertyClasses.h"

namespace {

// The rows follow the fixed table order, not the order of the class IDs: 127 comes right after
// 102, 128 after 105, and 121 sits between 115 and 116, so the position of a row says nothing
// about its ID and finding a class by ID needs a scan. The array holds only numbers and string
// literals, so it is constant-initialised before any dynamic initialiser runs, which is what lets
// start-up code call the functions below. In the user-ID text, semicolons separate the user IDs in
// their order; class 111 takes the four of class 110 and adds a level index.
const VTPropertyClassInfo s_classes[] = {
    {101, "VT_CT_VIEW_SETTINGS", "VS",
     "view ID",
     "Properties for a view. View title, projection, move as type, info box, axis cross, etc."},
    {102, "VT_CT_BACKGROUND", "BG",
     "view ID",
     "Properties defining the background mode and the background color(s)"},
    {127, "VT_CT_NAVIGATION_CUBE", "NC",
     "view ID",
     "Properties for the navigation cube. Specify if it should be enabled or not as well as configure the appearance."},
    {103, "VT_CT_ANIMATION_CONTROL", "AC",
     "view ID",
     "Properties for animation control of a view. Start animation when opening file, animation settings, animation speed, etc."},
    {104, "VT_CT_ANIMATION_FRAME", "AF",
     "view ID; frame index (index in the animation control object)",
     "Properties for a single animation frame in an animation sequence"},
    {105, "VT_CT_NAVIGATION_SETUP", "NS",
     "view ID",
     "Properties for the navigation and view point within a view. Default view point, limitations of user navigation, etc."},
    {128, "VT_CT_LIGHTING", "LT",
     "view ID",
     "Properties for controlling the lighting mode in the view. Three config types are available: Basic Headlight, Sun+Headlight and Advanced Headlight"},
    {107, "VT_CT_FRAME_SET_ATTRIBUTES", "FS",
     "frame set ID",
     "Global properties for a frame set. Show undeformed model, show bounding box, etc."},
    {108, "VT_CT_SCALAR_SETTINGS", "SA",
     "frame set ID; result ID; result section",
     "Properties for a scalar result within one frame set. Scalar filtering, show min/max, number of contour levels, etc."},
    {109, "VT_CT_VECTOR_SETTINGS", "VA",
     "frame set ID; result ID; result section",
     "Properties for a vector result within one frame set. Show vectors, vector appearance, clamping, filtering, etc."},
    {110, "VT_CT_COLOR_LEGEND_SETTINGS", "CL",
     "frame set ID; legend type (0 scalar, 1 sets, 2 parts); legend type ID (scalar only); legend type section (scalar only)",
     "Properties for the color legend (scalar, part and set legend). Scalar range, number of levels, description, etc."},
    {111, "VT_CT_COLOR_LEGEND_LEVEL", "LL",
     "the four of class 110; level index",
     "Properties for one level in the color legend (only when the legend is in levels mode)."},
    {112, "VT_CT_CLIPPING_SETTINGS", "CS",
     "frame set ID; plane ID",
     "A clip plane used to do clipping in the 3D model. Clip planes can be used to clip away all drawing on one side of a user specified plane"},
    {113, "VT_CT_SET_ATTRIBUTES", "SE",
     "frame set ID; set ID",
     "Properties controlling the appearance of a set. Set color."},
    {114, "VT_CT_FRAME_GENERATOR_SETTINGS", "FG",
     "frame set ID",
     "Properties describing which result and states to show. State IDs, fringe result, contour line result, displacement result, visible sets etc."},
    {115, "VT_CT_CUTPLANE", "CP",
     "frame set ID; cut plane ID",
     "Properties for a cutting plane. Position, normal, scalar results to show on plane, vectors to show, regular grid settings."},
    {121, "VT_CT_CUT_SURFACE", "CU",
     "frame set ID; cut surface ID",
     "Properties for a cut surface. IFS, Nodes, optional transformation matrix as well as scalar, vector and countour lines result mappings can be specified."},
    {116, "VT_CT_ISO_SURFACE", "IS",
     "frame set ID; iso surface ID",
     "Properties for an iso surface. Iso value, scalar result to compute iso from, scalar result to map on iso surface, vector result to show, etc"},
    {129, "VT_CT_ISO_VOLUME", "IV",
     "frame set ID; iso volume ID",
     "Properties for an iso volume. Min/Max iso value, scalar result to compute iso from, scalar result to map on iso surface, vector result to show, etc"},
    {117, "VT_CT_PARTICLE_TRACE", "PT",
     "frame set ID; particle trace ID",
     "Properties for a a single particle trace (one particle). Method, direction, start position, etc."},
    {118, "VT_CT_PARTICLE_TRACE_ATTRIBUTES", "TA",
     "frame set ID; particle trace ID",
     "Attributes for a single particle trace (one particle). Trace display attributes."},
    {124, "VT_CT_PARTICLE_TRACE_METHOD", "TM",
     "frame set ID; particle trace ID; method ID",
     "Attributes for the method of a single particle trace (one particle). The type of parameters depends on the method type."},
    {119, "VT_CT_PART_ATTRIBUTES", "PA",
     "frame set ID; part type (0 normal part, 1 iso surface part, 2 cut plane part, 3 cut surface part); model ID; part ID, or the ID of the cut plane, iso surface and so on (in VTF files the part ID given to the element block, or the one-based index of the part)",
     "Part attributes for one part. Visible, draw style, mesh, color fringes, lighting, material settings, texture mapping options, etc."},
    {120, "VT_CT_MIRROR_SETTINGS", "MI",
     "frame set ID",
     "Properties describing the mirror settings for one frame set. Mirror planes, mirror type, show mirror planes, etc."},
    {122, "VT_CT_VIEW_TEXT", "VT",
     "view ID; view text item ID",
     "Properties for view text item. View text items are text labels positioned in 2D and attached to a view"},
    {123, "VT_CT_ANNOTATION", "AN",
     "frame set ID; annotation ID; annotation type (1 note, 2 distance, 3 line)",
     "Properties for an annotation. The annotations are stored in an annotation manager owned by the frame set. Different types of annotations exists."},
    {125, "VT_CT_EMBEDDED_2D_PLOT", "EP",
     "view ID; plot ID",
     "Properties for an embedded 2D plot (a 2D plot shown within a 3D view)."},
    {126, "VT_CT_EMBEDDED_2D_PLOT_CURVE", "EC",
     "view ID; plot ID; curve ID",
     "Properties for plot curve in an embedded 2D plot (a 2D plot shown within a 3D view). The property group define the curve object, but the curve data must be stored in the corresponding database of the VTFx file."},
};

// The count is taken from the array itself, so adding or removing a row needs no change here; with
// the rows above it is 28. Being constexpr, it is fixed at compile time like the rows.
constexpr int s_numClasses = static_cast<int>(sizeof(s_classes) / sizeof(s_classes[0]));

}  // namespace

int VTPropertyClassCount() {
    // Positions 0 to this count minus one are the valid arguments of VTPropertyClassAt, which lets
    // a caller walk every row in table order.
    return s_numClasses;
}

const VTPropertyClassInfo* VTPropertyClassAt(int index) {
    // The bounds check turns any position outside the table into null instead of a read past the
    // array; with 28 rows, position 27 gives the row of class 126 and 28 gives null.
    if (index < 0 || index >= s_numClasses) return nullptr;
    return &s_classes[index];
}

const VTPropertyClassInfo* VTPropertyClassFind(int classID) {
    // A linear scan in table order that returns the first row whose ID matches. IDs without a row,
    // such as 100 (the collection class) or 106, fall through to null. For example, 108 is matched
    // at position 8, after the eight rows in front of it, two of which (127 and 128) have larger
    // IDs.
    for (const VTPropertyClassInfo& c : s_classes) {
        if (c.classID == classID) return &c;
    }
    return nullptr;
}

const char* VTPropertyClassName(int classID) {
    const VTPropertyClassInfo* c = VTPropertyClassFind(classID);
    // Never returns null: an unknown ID gives the literal "N/A", so the result can go straight
    // into text output. Either way the pointer refers to a string literal of static storage and
    // stays valid for the whole run of the program.
    return c ? c->name : "N/A";
}
