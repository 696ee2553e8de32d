// The property classes: which kind of settings object a property group
// describes. Every class owns the properties whose names carry its tag as
// third part (VT_PB_VS_SHOW_TITLE belongs to the class with tag VS).
#pragma once

// Class IDs. There is no class 106. Class 100 has no row in the class table:
// it marks the collection group that gathers the groups of a whole file.
constexpr int VT_CT_VIEW_CASE = 100;
constexpr int VT_CT_VIEW_SETTINGS = 101;
constexpr int VT_CT_BACKGROUND = 102;
constexpr int VT_CT_ANIMATION_CONTROL = 103;
constexpr int VT_CT_ANIMATION_FRAME = 104;
constexpr int VT_CT_NAVIGATION_SETUP = 105;
constexpr int VT_CT_FRAME_SET_ATTRIBUTES = 107;
constexpr int VT_CT_SCALAR_SETTINGS = 108;
constexpr int VT_CT_VECTOR_SETTINGS = 109;
constexpr int VT_CT_COLOR_LEGEND_SETTINGS = 110;
constexpr int VT_CT_COLOR_LEGEND_LEVEL = 111;
constexpr int VT_CT_CLIPPING_SETTINGS = 112;
constexpr int VT_CT_SET_ATTRIBUTES = 113;
constexpr int VT_CT_FRAME_GENERATOR_SETTINGS = 114;
constexpr int VT_CT_CUTPLANE = 115;
constexpr int VT_CT_ISO_SURFACE = 116;
constexpr int VT_CT_PARTICLE_TRACE = 117;
constexpr int VT_CT_PARTICLE_TRACE_ATTRIBUTES = 118;
constexpr int VT_CT_PART_ATTRIBUTES = 119;
constexpr int VT_CT_MIRROR_SETTINGS = 120;
constexpr int VT_CT_CUT_SURFACE = 121;
constexpr int VT_CT_VIEW_TEXT = 122;
constexpr int VT_CT_ANNOTATION = 123;
constexpr int VT_CT_PARTICLE_TRACE_METHOD = 124;
constexpr int VT_CT_EMBEDDED_2D_PLOT = 125;
constexpr int VT_CT_EMBEDDED_2D_PLOT_CURVE = 126;
constexpr int VT_CT_NAVIGATION_CUBE = 127;
constexpr int VT_CT_LIGHTING = 128;
constexpr int VT_CT_ISO_VOLUME = 129;

// Field sizes of a class row, terminating zero not counted.
constexpr int VT_PROPERTY_CLASS_NAME_MAX = 40;
constexpr int VT_PROPERTY_CLASS_TAG_MAX = 40;
constexpr int VT_PROPERTY_CLASS_USER_IDS_MAX = 400;
constexpr int VT_PROPERTY_CLASS_DESCRIPTION_MAX = 500;

// One row of the class table.
struct VTPropertyClassInfo {
    int classID;
    const char* name;         // "VT_CT_VIEW_SETTINGS"
    const char* tag;          // "VS"
    const char* userIDs;      // what the user IDs of a group of the class mean
    const char* description;
};

// The class table: 28 rows in their fixed order, which is also the order in
// which the properties of the classes are registered. Constant data, usable
// at any time, also during start-up.
int VTPropertyClassCount();
// The row at a position, or null when the position is outside the table.
const VTPropertyClassInfo* VTPropertyClassAt(int index);
// The row of a class ID (first in table order), or null when there is none.
const VTPropertyClassInfo* VTPropertyClassFind(int classID);
// The name of a class, or "N/A" when the table has no row with that ID.
const char* VTPropertyClassName(int classID);
