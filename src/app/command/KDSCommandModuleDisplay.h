// The display command module: the built-in commands with IDs 7 to 26. How
// parts are drawn (draw style, colour, visibility), the colour legend, the
// mesh, the background and mesh colours, master element and node numbers,
// boundary conditions and the highlighted master element or node. The main
// window, the part-attribute dialog and the parts window call its methods
// directly.
#pragma once

#include "KDSCommandModule.h"
#include "VTOArray.h"
#include "VTOTypes.h"

class KDSCommandModuleDisplay : public KDSCommandModule {
public:
    enum {
        CMD_DISPLAY_SURFACE = 7,
        CMD_DISPLAY_LINES = 8,
        CMD_DISPLAY_POINTS = 9,
        CMD_DISPLAY_OUTLINE = 10,
        CMD_DISPLAY_HIDDEN_LINES = 11,
        CMD_DISPLAY_HIDE = 12,
        CMD_DISPLAY_LEGEND = 13,
        CMD_DISPLAY_ELEMENT_NUMBERS = 14,
        CMD_DISPLAY_NODE_NUMBERS = 15,
        CMD_DISPLAY_BOUNDARY_CONDITIONS = 16,
        CMD_DISPLAY_HIGHLIGHT_ELEMENT = 17,
        CMD_DISPLAY_HIGHLIGHT_NODE = 18,
        CMD_DISPLAY_MESH = 19,
        CMD_DISPLAY_BG_COLOR = 20,
        CMD_DISPLAY_MESH_COLOR = 21,
        CMD_DISPLAY_PART_COLOR = 22,
        CMD_DISPLAY_SHOW_PART = 23,
        CMD_DISPLAY_HIDE_PART = 24,
        CMD_DISPLAY_SHOW_PARTS = 25,
        CMD_DISPLAY_HIDE_PARTS = 26
    };

    KDSCommandModuleDisplay();
    ~KDSCommandModuleDisplay() override;

    // Draw style (0 surface, 1 lines, 2 points, 3 outline, 4 hidden lines,
    // 5 hidden) on a range of 1-based part numbers; the given command ID is
    // the one reported.
    int SetPartsDisplayMode(int fromPart, int toPart, int drawStyle, int commandId);
    int Legend(int onOff);
    int ElementNumbers(int onOff);
    int NodeNumbers(int onOff);
    int BoundaryConditions(int onOff);
    // A master element (node) ID, or "none" to clear.
    int HighlightElement(const VTString& parameter);
    int HighlightNode(const VTString& parameter);
    // The same by number: with `off` the highlight is cleared and the ID
    // is not looked at.
    int HighlightElement(int id, bool off);
    int HighlightNode(int id, bool off);
    int Mesh(int onOff);
    int BgColor(const VTColorUbyte& color);
    int MeshColor(const VTColorUbyte& color);
    int PartColor(int fromPart, int toPart, const VTColorUbyte& color);
    // One part, by part ID.
    int ShowPart(int partId);
    int HidePart(int partId);
    // A range of 1-based part numbers.
    int ShowParts(int fromPart, int toPart);
    int HideParts(int fromPart, int toPart);

    int SetPartVisibility(int partId, int onOff);
    int SetPartsVisibility(const VTIntArray& partIds, int onOff);
    // Finds the part by ID and switches it; the resulting visibility in `state`.
    int SetPartVisibleState(int partId, int onOff, bool* state);

private:
    int SetFlag(int commandId, int onOff);
    int Highlight(int commandId, int id, bool off, bool element);
    int HighlightText(int commandId, const VTString& parameter, bool element);
    int PartsVisibilityByNumber(int commandId, int fromPart, int toPart, bool visible);

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
