/*
 * Turns the display commands' parameters into deferred actions and carries them out on the current
 * view and frame set: draw style, colour and visibility of parts, the legend, the mesh, background
 * and mesh colours, master element and node numbers, boundary conditions and highlights. Prepare
 * reads every parameter when the command is parsed and copies it into a lambda that calls one
 * public method. The command methods mostly hold a VTCommandHandlerCount for the whole call, set
 * the reported command ID, act, redraw and return the result of their final message. Ranges arrive
 * as 1-based part numbers and become clamped 0-based indices into the frame set's part-attribute
 * records, while ShowPart and HidePart look records up by part ID.
 */
#include "KDSCommandModuleDisplay.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "KDSApplication.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSView.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOCommandItem.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOParamParser.h"
#include "VTOViewSettings.h"

namespace {

// Indexed by draw style, so the order must match command IDs 7 to 12 minus CMD_DISPLAY_SURFACE;
// any style outside 0 to 5 prints as "unknown".
const char* DrawStyleName(int style) {
    static const char* const names[] = {"surface", "lines", "points", "outline", "hidden lines", "hidden"};
    return style >= 0 && style <= 5 ? names[style] : "unknown";
}

// A whole decimal integer (blanks around it allowed); false for anything else.
bool ParseWholeInt(const VTString& text, int* value) {
    const char* start = text.GetStr();
    char* end = nullptr;
    // errno is cleared first so an ERANGE left by an earlier call is not taken for an overflow of
    // this one.
    errno = 0;
    const long parsed = std::strtol(start, &end, 10);
    // No digits, an overflow of long, or a value outside int all refuse: where long is 64 bits
    // "3000000000" fails here, and "" fails because end stays at start.
    if (end == start || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // Leading blanks are skipped by strtol and trailing ones by the loop above, so " 42 " gives 42
    // while "42x" or "4 2" stop on a non-blank and fail.
    if (*end != '\0') return false;
    *value = static_cast<int>(parsed);
    return true;
}

// Rebuilds the display model without progress reporting; a null frame set or a frame set without a
// generator is skipped silently.
void RegenerateFrames(VTFrameSet* frameSet) {
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    if (generator) generator->GenerateDisplayModel(nullptr, -1, false, false);
}

// Redraws only when a current view exists, so callers can use it unconditionally after a change.
void RedrawView() {
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(true);
}

}  // namespace

KDSCommandModuleDisplay::KDSCommandModuleDisplay() { SetClassTag("KDSCommandModuleDisplay"); }

KDSCommandModuleDisplay::~KDSCommandModuleDisplay() {}

// Parameters are read here, at parse time, and copied into the returned lambda; any ID this module
// does not handle yields an empty Action.
KDSCommandModule::Action KDSCommandModuleDisplay::Prepare(VTCommandItem* item, VTParamParser* parser) {
    const int id = item->GetID();
    switch (id) {
        case CMD_DISPLAY_SURFACE:
        case CMD_DISPLAY_LINES:
        case CMD_DISPLAY_POINTS:
        case CMD_DISPLAY_OUTLINE:
        case CMD_DISPLAY_HIDDEN_LINES:
        case CMD_DISPLAY_HIDE:
        case CMD_DISPLAY_SHOW_PARTS:
        case CMD_DISPLAY_HIDE_PARTS: {
            // from 0 and to -1 stay when the optional numbers are absent, which the range methods
            // read as all parts.
            int from = 0, to = -1;
            parser->GetFirstParam(from, VTParamParser::MODE_OPTIONAL);
            parser->GetNextParam(to, VTParamParser::MODE_OPTIONAL);
            if (id == CMD_DISPLAY_SHOW_PARTS) return [this, from, to] { return ShowParts(from, to); };
            if (id == CMD_DISPLAY_HIDE_PARTS) return [this, from, to] { return HideParts(from, to); };
            // The draw style is the command's offset from CMD_DISPLAY_SURFACE: CMD_DISPLAY_LINES
            // (8) gives 1, CMD_DISPLAY_HIDE (12) gives 5; the command ID goes along so the
            // reported ID is the one given.
            return [this, from, to, id] { return SetPartsDisplayMode(from, to, id - CMD_DISPLAY_SURFACE, id); };
        }
        case CMD_DISPLAY_LEGEND:
        case CMD_DISPLAY_ELEMENT_NUMBERS:
        case CMD_DISPLAY_NODE_NUMBERS:
        case CMD_DISPLAY_BOUNDARY_CONDITIONS:
        case CMD_DISPLAY_MESH: {
            const VTubyte onOff = ReadOnOffParam(parser);
            switch (id) {
                case CMD_DISPLAY_LEGEND: return [this, onOff] { return Legend(onOff); };
                case CMD_DISPLAY_ELEMENT_NUMBERS: return [this, onOff] { return ElementNumbers(onOff); };
                case CMD_DISPLAY_NODE_NUMBERS: return [this, onOff] { return NodeNumbers(onOff); };
                case CMD_DISPLAY_BOUNDARY_CONDITIONS: return [this, onOff] { return BoundaryConditions(onOff); };
                default: return [this, onOff] { return Mesh(onOff); };
            }
        }
        case CMD_DISPLAY_HIGHLIGHT_ELEMENT:
        case CMD_DISPLAY_HIGHLIGHT_NODE: {
            VTString text;
            // Kept as text because it may be the word "none" or a number; HighlightText decides
            // when the action runs.
            parser->GetFirstParam(text, false, VTParamParser::MODE_PARAM);
            if (id == CMD_DISPLAY_HIGHLIGHT_ELEMENT) return [this, text] { return HighlightElement(text); };
            return [this, text] { return HighlightNode(text); };
        }
        case CMD_DISPLAY_BG_COLOR:
        case CMD_DISPLAY_MESH_COLOR:
        case CMD_DISPLAY_PART_COLOR: {
            VTColorUbyte color;
            // When the three colour components cannot be read, a default-constructed colour is
            // used instead of partial values.
            if (!parser->GetFirstParam(color.red, color.green, color.blue, true)) color = VTColorUbyte();
            if (id == CMD_DISPLAY_BG_COLOR) return [this, color] { return BgColor(color); };
            if (id == CMD_DISPLAY_MESH_COLOR) return [this, color] { return MeshColor(color); };
            int from = 0, to = -1;
            // For part colour the optional range follows the three colour components, hence
            // GetNextParam rather than GetFirstParam.
            parser->GetNextParam(from, VTParamParser::MODE_OPTIONAL);
            parser->GetNextParam(to, VTParamParser::MODE_OPTIONAL);
            return [this, from, to, color] { return PartColor(from, to, color); };
        }
        case CMD_DISPLAY_SHOW_PART:
        case CMD_DISPLAY_HIDE_PART: {
            int partId = -1;
            // Here the number is a part ID, not a 1-based part number as in the range commands.
            parser->GetFirstParam(partId, VTParamParser::MODE_REQUIRED);
            if (id == CMD_DISPLAY_SHOW_PART) return [this, partId] { return ShowPart(partId); };
            return [this, partId] { return HidePart(partId); };
        }
        default: break;
    }
    return Action();
}

// --- draw style and colours of parts ------------------------------------------------

int KDSCommandModuleDisplay::SetPartsDisplayMode(int fromPart, int toPart, int drawStyle, int commandId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSView* view = KDSGetCurrentView();
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!view || !frameSet) return PrintMessage("No view or frame set exists");
    const int n = frameSet->GetNumPartAttributes();
    // Only a start beyond the number of parts is refused; a start of 0 or below falls through to
    // the all-parts range.
    if (fromPart > n) return PrintMessage("Starting part is invalid");

    // 1-based input, 0-based range; -1 leaves the last end open.
    int first = 0, last = -1;
    // Worked cases: (0, -1) keeps first 0, last -1 for all parts; (3, -1) gives first = last = 2,
    // part 3 only; (2, 5) with 4 parts gives 1 to 4, clamped below to 3; an end of 0 also means
    // all parts.
    if (fromPart >= 1 && toPart != 0) {
        first = fromPart - 1;
        last = toPart < 0 ? first : toPart - 1;
    }
    // Clamping first to 0 after n - 1 keeps an empty frame set (n = 0) at first 0 rather than -1;
    // last keeps -1 as the open end.
    if (first > n - 1) first = n - 1;
    if (first < 0) first = 0;
    if (last > n - 1) last = n - 1;

    frameSet->SetCommonPartAttributeInt(VT_PI_PA_DRAW_STYLE, drawStyle, first, last);
    view->Redraw(true);

    const char* name = DrawStyleName(drawStyle);
    // The message follows the clamped range: one part, all parts for 0 to the open end, or a span
    // whose open end is reported as the part count n.
    if (first == last) return PrintMessage("Displaying part number %i as %s", first + 1, name);
    if (first == 0 && last < 0) return PrintMessage("Displaying all parts as %s", name);
    return PrintMessage("Displaying part number %i to %i as %s", first + 1, last < 0 ? n : last + 1, name);
}

int KDSCommandModuleDisplay::PartColor(int fromPart, int toPart, const VTColorUbyte& color) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_PART_COLOR);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    const int n = frameSet->GetNumPartAttributes();
    // As in SetPartsDisplayMode, a start of 0 or below selects the whole range.
    if (fromPart > n) return PrintMessage("First part in range does not exist");

    // Unlike SetPartsDisplayMode the range ends at a concrete index, because the loop below walks
    // the records itself.
    int first = 0, last = n - 1;
    if (fromPart >= 1 && toPart != 0) {
        first = fromPart - 1;
        last = toPart < 0 ? first : toPart - 1;
    }
    // An end beyond the parts or below 0 becomes the last part: with 4 parts, (2, 9) colours
    // indices 1 to 3 and prints "for part number 2 to 4"; with no parts last is -1 and the loop
    // does nothing.
    if (last > n - 1 || last < 0) last = n - 1;
    if (first > n - 1) first = n - 1;
    if (first < 0) first = 0;

    // Converted once, outside the loop, for every record.
    const VTColor value(color);
    for (int i = first; i <= last; ++i) {
        // Records the frame set returns as null are skipped.
        if (VTFrameSetPartAttributes* record = frameSet->GetPartAttributes(i)) record->SetColor(value);
    }
    // The display model is rebuilt from the changed part records before the redraw.
    RegenerateFrames(frameSet);
    RedrawView();

    if (first == last)
        return PrintMessage("Part color set to (%d %d %d) for part number %i", color.red, color.green, color.blue,
                            first + 1);
    // "all parts" is printed only when the clamped range covers index 0 to n - 1.
    if (first == 0 && last == n - 1)
        return PrintMessage("Part color set to (%d %d %d) for all parts", color.red, color.green, color.blue);
    return PrintMessage("Part color set to (%d %d %d) for part number %i to %i", color.red, color.green, color.blue,
                        first + 1, last + 1);
}

// --- view settings -------------------------------------------------------------------

int KDSCommandModuleDisplay::Legend(int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_LEGEND);
    KDSView* view = KDSGetCurrentView();
    if (!view) return PrintError("No current display data");
    VTViewSettings* settings = view->GetSettings();
    // The requested value is resolved against the current legend setting before it is stored and
    // reported.
    const bool on = ResolveOnOff(static_cast<VTubyte>(onOff), settings->GetShowLegend());
    settings->SetShowLegend(on);
    view->Redraw(true);
    return PrintMessage("Display of legend turned %s", OnOffText(on));
}

int KDSCommandModuleDisplay::BgColor(const VTColorUbyte& color) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_BG_COLOR);
    KDSView* view = KDSGetCurrentView();
    if (!view) return PrintError("No current display data");
    view->GetBackground()->SetColors(color);
    view->Redraw(true);
    return PrintMessage("Background color set to (%d %d %d).", color.red, color.green, color.blue);
}

int KDSCommandModuleDisplay::MeshColor(const VTColorUbyte& color) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_MESH_COLOR);
    KDSView* view = KDSGetCurrentView();
    if (!view) return PrintError("No current display data");
    view->GetSettings()->GetDrawSettings()->SetMeshColor(color);
    view->Redraw(true);
    return PrintMessage("Mesh color set to (%d %d %d).", color.red, color.green, color.blue);
}

int KDSCommandModuleDisplay::Mesh(int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_MESH);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    bool on = false;
    // SetAllPartsBool applies the value to the mesh attribute of the parts and reports the
    // resulting state in on, which starts false.
    SetAllPartsBool(frameSet, VT_PB_PA_MESH, onOff, false, &on);
    RedrawView();
    return PrintMessage("Display of mesh turned %s", OnOffText(on));
}

// --- flags and highlights of the frame set ------------------------------------------

int KDSCommandModuleDisplay::SetFlag(int commandId, int onOff) {
    // Shared by the three flag commands; the command ID picks getter, setter and message, and the
    // wrappers below only pass those three IDs.
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    bool current = false;
    if (commandId == CMD_DISPLAY_ELEMENT_NUMBERS) current = frameSet->GetShowMasterElementNumbers();
    if (commandId == CMD_DISPLAY_NODE_NUMBERS) current = frameSet->GetShowMasterNodeNumbers();
    if (commandId == CMD_DISPLAY_BOUNDARY_CONDITIONS) current = frameSet->GetShowBoundaryConditions();
    // Resolved against the frame set's current value of the chosen flag.
    const bool on = ResolveOnOff(static_cast<VTubyte>(onOff), current);
    if (commandId == CMD_DISPLAY_ELEMENT_NUMBERS) frameSet->SetShowMasterElementNumbers(on);
    if (commandId == CMD_DISPLAY_NODE_NUMBERS) frameSet->SetShowMasterNodeNumbers(on);
    if (commandId == CMD_DISPLAY_BOUNDARY_CONDITIONS) frameSet->SetShowBoundaryConditions(on);
    RedrawView();
    if (commandId == CMD_DISPLAY_ELEMENT_NUMBERS) return PrintMessage("Master element numbers are %s", OnOffText(on));
    if (commandId == CMD_DISPLAY_NODE_NUMBERS) return PrintMessage("Master node numbers are %s", OnOffText(on));
    return PrintMessage("Display of boundary conditions is %s", OnOffText(on));
}

int KDSCommandModuleDisplay::ElementNumbers(int onOff) { return SetFlag(CMD_DISPLAY_ELEMENT_NUMBERS, onOff); }

int KDSCommandModuleDisplay::NodeNumbers(int onOff) { return SetFlag(CMD_DISPLAY_NODE_NUMBERS, onOff); }

int KDSCommandModuleDisplay::BoundaryConditions(int onOff) { return SetFlag(CMD_DISPLAY_BOUNDARY_CONDITIONS, onOff); }

int KDSCommandModuleDisplay::Highlight(int commandId, int id, bool off, bool element) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // With off the ID is never looked at; the highlight of the chosen kind is cleared and the view
    // redrawn.
    if (off) {
        if (element) {
            frameSet->ClearMasterElement();
        } else {
            frameSet->ClearHighlightNode();
        }
        RedrawView();
        return PrintMessage(element ? "No master element is currently highlighted."
                                    : "No master node is currently highlighted.");
    }
    // An ID the frame set does not know leaves the view untouched and returns the error result.
    const bool known = element ? frameSet->SetMasterElement(id) : frameSet->SetHighlightNode(id);
    if (!known)
        return PrintError(element ? "There is no master element with ID %d." : "There is no master node with ID %d.",
                          id);
    RedrawView();
    return PrintMessage(
        element ? "Master element with ID %d is highlighted." : "Master node with ID %d is highlighted.", id);
}

int KDSCommandModuleDisplay::HighlightText(int commandId, const VTString& parameter, bool element) {
    VTString word(parameter);
    // Blanks are trimmed and "none" matches in any case, so " None " clears while "12" highlights
    // ID 12.
    word.Trim();
    if (word.CompareNoCase("NONE") == 0) return Highlight(commandId, -1, true, element);
    int id = 0;
    if (!ParseWholeInt(word, &id)) {
        // Only the command's own scope and keyword, as for any other refusal.
        VTCommandHandlerCount scope(GetHandler());
        if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
        // Text that is neither "none" nor a whole number, such as "" or "12x", fails without any
        // message.
        return VT_CMD_RESULT_FAILED;
    }
    return Highlight(commandId, id, false, element);
}

int KDSCommandModuleDisplay::HighlightElement(const VTString& parameter) {
    return HighlightText(CMD_DISPLAY_HIGHLIGHT_ELEMENT, parameter, true);
}

int KDSCommandModuleDisplay::HighlightNode(const VTString& parameter) {
    return HighlightText(CMD_DISPLAY_HIGHLIGHT_NODE, parameter, false);
}

int KDSCommandModuleDisplay::HighlightElement(int id, bool off) {
    return Highlight(CMD_DISPLAY_HIGHLIGHT_ELEMENT, id, off, true);
}

int KDSCommandModuleDisplay::HighlightNode(int id, bool off) {
    return Highlight(CMD_DISPLAY_HIGHLIGHT_NODE, id, off, false);
}

// --- visibility of parts ---------------------------------------------------------------

int KDSCommandModuleDisplay::SetPartVisibleState(int partId, int onOff, bool* state) {
    // No command scope or ID is set here; the calling command supplies them. The records are
    // searched for the first whose part ID matches, so the ID is not a part number.
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    VTFrameSetPartAttributes* found = nullptr;
    for (int i = 0; i < frameSet->GetNumPartAttributes() && !found; ++i) {
        VTFrameSetPartAttributes* record = frameSet->GetPartAttributes(i);
        if (record && record->GetPartID() == partId) found = record;
    }
    if (!found) return PrintError("There is no part with ID %d.", partId);
    // The requested value is resolved against the part's current visibility.
    const bool visible = ResolveOnOff(static_cast<VTubyte>(onOff), found->GetVisible());
    found->SetVisible(visible);
    if (state) *state = visible;
    // Callers tell success by a result not below VT_CMD_RESULT_DONE.
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleDisplay::SetPartVisibility(int partId, int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_SHOW_PARTS);
    bool visible = false;
    const int result = SetPartVisibleState(partId, onOff, &visible);
    // A lookup failure has already printed its error and is passed up without a redraw or a
    // parts-window refresh.
    if (result < VT_CMD_RESULT_DONE) return result;
    RedrawView();
    // The parts window is refreshed so it shows the changed visibility.
    KDSGUIServices::RefreshPartsWindow(KDSGetGUIServices());
    return PrintMessage("Display of part with ID %d turned %s", partId, OnOffText(visible));
}

int KDSCommandModuleDisplay::ShowPart(int partId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_SHOW_PART);
    return SetPartVisibility(partId, ONOFF_ON);
}

int KDSCommandModuleDisplay::HidePart(int partId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_DISPLAY_HIDE_PART);
    return SetPartVisibility(partId, ONOFF_OFF);
}

int KDSCommandModuleDisplay::SetPartsVisibility(const VTIntArray& partIds, int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    // visible is preset from the request so the final message still makes sense when the list is
    // empty or no ID is found; each part found overwrites it, and an unknown ID prints its error
    // without stopping the loop.
    bool visible = onOff == ONOFF_ON;
    for (int i = 0; i < partIds.GetNumItems(); ++i) SetPartVisibleState(partIds[i], onOff, &visible);
    RedrawView();
    KDSGUIServices::RefreshPartsWindow(KDSGetGUIServices());
    return PrintMessage("Display of parts turned %s", OnOffText(visible));
}

int KDSCommandModuleDisplay::PartsVisibilityByNumber(int commandId, int fromPart, int toPart, bool visible) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintMessage("No frame set exists");
    const int n = frameSet->GetNumPartAttributes();
    int first = 0, last = -1;
    // A start below 1 or an end of 0 falls back to first 0, last -1, the whole range; (3, -1)
    // gives indices 2 to 2, one part.
    if (fromPart >= 1 && (toPart < 0 || toPart >= 1)) {
        first = fromPart - 1;
        last = toPart < 0 ? first : toPart - 1;
    }
    if (first > n - 1) first = n - 1;
    if (last > n - 1) last = n - 1;
    VTIntArray partIds;
    // GetPartIDs turns the 0-based index range into part IDs; on failure the error shows the
    // numbers as they were given.
    if (!frameSet->GetPartIDs(first, last, &partIds, nullptr))
        return PrintError("Illegal part number range: [%d - %d]", fromPart, toPart);
    // The switching itself goes through part IDs, the same road as ShowPart and HidePart.
    return SetPartsVisibility(partIds, visible ? ONOFF_ON : ONOFF_OFF);
}

int KDSCommandModuleDisplay::ShowParts(int fromPart, int toPart) {
    return PartsVisibilityByNumber(CMD_DISPLAY_SHOW_PARTS, fromPart, toPart, true);
}

int KDSCommandModuleDisplay::HideParts(int fromPart, int toPart) {
    return PartsVisibilityByNumber(CMD_DISPLAY_HIDE_PARTS, fromPart, toPart, false);
}
