/*
 * Runs the plot commands: it draws history, dynamic, material model and verification curves into
 * the plot manager's current plots, lists the plots the project offers, and saves the current plot
 * as an image or as text. Prepare reads a command's parameters and returns a deferred action that
 * calls one public method with copies of them. The by-name methods turn a list number or name text
 * into a plot ID through FindPlotIndex and then hand off to the by-ID Create methods. Each Create
 * method validates the inputs, fetches curves from the current project, pushes them into the plot
 * and logs the command with the plot's name in place of its ID.
 */
#include "KDSCommandModulePlot.h"

#include <cstdlib>

#include "KDSAbstractPlot.h"
#include "KDSApplication.h"
#include "KDSCommandItem.h"
#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "KDSDynamicPlot.h"
#include "KDSFrameSet.h"
#include "KDSHistoryPlot.h"
#include "KDSPlotManager.h"
#include "KDSProject.h"
#include "KDSVerMatPlot.h"
#include "VTOFile.h"
#include "VTOFrameGenerator.h"
#include "VTOParamParser.h"

namespace {

// These values index kListErrors and kKindNames, so their order must match the order of those two
// arrays.
enum { KIND_HISTORY = 0, KIND_DYNAMIC = 1, KIND_MATERIAL = 2, KIND_VERIFICATION = 3 };

// The entries of a kind from the document.
bool GetEntries(KDSProject* project, int kind, VTStringArray& names, VTIntArray& ids, VTIntArray& kinds,
                VTIntArray& flags) {
    // Only the history list fills kinds and flags; the other lists leave them untouched. The
    // default branch serves KIND_VERIFICATION and also any other value.
    switch (kind) {
        case KIND_HISTORY: return project->GetHistoryPlotItems(names, ids, kinds, flags);
        case KIND_DYNAMIC: return project->GetDynamicPlotItems(names, ids);
        case KIND_MATERIAL: return project->GetMaterialPlotItems(names, ids);
        default: return project->GetVerificationPlotItems(names, ids);
    }
}

// Indexed by the KIND_ values above; ListPlots reads the entry for its kind, so a kind outside 0
// to 3 would read past the end.
const char* const kListErrors[] = {"Error getting history plot list", "Error getting dynamic plot list",
                                   "Error getting material model plot list", "Error getting verification plot list"};
const char* const kKindNames[] = {"history", "dynamic", "material model", "verification"};

}  // namespace

// The class tag is set once, at construction.
KDSCommandModulePlot::KDSCommandModulePlot() { SetClassTag("KDSCommandModulePlot"); }

KDSCommandModulePlot::~KDSCommandModulePlot() {}

// The parameters are read now and copied into the returned lambda, so the action can run later
// without the parser. An ID this module doesn't handle yields an empty Action.
KDSCommandModule::Action KDSCommandModulePlot::Prepare(VTCommandItem* item, VTParamParser* parser) {
    switch (item->GetID()) {
        case CMD_PLOT_HISTORY: {
            VTString xName, yName;
            // History takes a name and three optional numbers for the x axis, then the same for y.
            // The numbers start at -1 before the optional reads.
            int x[3] = {-1, -1, -1}, y[3] = {-1, -1, -1};
            parser->GetFirstParam(xName, false, VTParamParser::MODE_PARAM);
            for (int& value : x) parser->GetNextParam(value, VTParamParser::MODE_OPTIONAL);
            parser->GetNextParam(yName, false, VTParamParser::MODE_PARAM);
            for (int& value : y) parser->GetNextParam(value, VTParamParser::MODE_OPTIONAL);
            // Capturing the int arrays by copy copies their elements into the lambda.
            return [this, xName, x, yName, y] { return PlotHistory(xName, x[0], x[1], x[2], yName, y[0], y[1], y[2]); };
        }
        case CMD_PLOT_DYNAMIC: {
            VTString name, domain;
            parser->GetFirstParam(name, false, VTParamParser::MODE_PARAM);
            parser->GetNextParam(domain, false, VTParamParser::MODE_PARAM);
            return [this, name, domain] { return PlotDynamic(name, domain); };
        }
        case CMD_PLOT_MATERIAL_MODEL: {
            VTString name;
            int v[4] = {-1, -1, -1, -1};
            parser->GetFirstParam(name, false, VTParamParser::MODE_PARAM);
            for (int& value : v) parser->GetNextParam(value, VTParamParser::MODE_OPTIONAL);
            return [this, name, v] { return PlotMaterialModel(name, v[0], v[1], v[2], v[3]); };
        }
        case CMD_PLOT_VERIFICATION: {
            VTString name;
            int v[2] = {-1, -1};
            parser->GetFirstParam(name, false, VTParamParser::MODE_PARAM);
            for (int& value : v) parser->GetNextParam(value, VTParamParser::MODE_OPTIONAL);
            return [this, name, v] { return PlotVerification(name, v[0], v[1]); };
        }
        case CMD_PLOT_LIST_HISTORY: return [this] { return ListHistory(); };
        case CMD_PLOT_LIST_DYNAMIC: return [this] { return ListDynamic(); };
        case CMD_PLOT_LIST_MATERIAL_MODEL: return [this] { return ListMaterialModel(); };
        case CMD_PLOT_LIST_VERIFICATION: return [this] { return ListVerification(); };
        case CMD_PLOT_SAVE: {
            VTString fileName, type;
            parser->GetFirstParam(fileName, false, VTParamParser::MODE_PARAM);
            parser->GetNextParam(type, false, VTParamParser::MODE_PARAM);
            return [this, fileName, type] { return Save(fileName, type); };
        }
        case CMD_PLOT_SAVE_DATA: {
            VTString fileName;
            parser->GetFirstParam(fileName, false, VTParamParser::MODE_PARAM);
            return [this, fileName] { return SaveData(fileName); };
        }
        default: return Action();
    }
}

// If the whole text is a decimal number from 1 to the count of names, it is a 1-based position.
// With five names, "3" gives index 2. "0", "9" and "3x" fall through to the text search, which
// returns the first name in which Find locates the text. The result is -1 when nothing matches.
int KDSCommandModulePlot::FindPlotIndex(const VTString& text, const VTStringArray& names) {
    const char* start = text.GetStr();
    char* end = nullptr;
    const long number = std::strtol(start, &end, 10);
    if (end != start && *end == '\0' && number >= 1 && number <= names.GetNumItems())
        return static_cast<int>(number) - 1;
    for (int i = 0; i < names.GetNumItems(); ++i)
        if (names[i].Find(text, 0, true, false) >= 0) return i;
    return -1;
}

// The kind decides what is checked. Kind 1 needs an existing node. Kind 2 needs an existing
// element and an end within its end count. Kind 7 needs an existing element plus a valid
// integration section and point. Every other kind passes without checks. Each failure prints its
// own error.
bool KDSCommandModulePlot::CheckHistoryItem(KDSProject* project, int kind, int item, int endOrSection, int dofOrPoint) {
    if (kind == 1) {
        if (project->GetNodeIndex(item) >= 0) return true;
        PrintErrorWithObjectError(*project, "Node %d doesn't exist", item);
        return false;
    }
    if (kind != 2 && kind != 7) return true;
    const int element = project->GetElementIndex(item);
    if (element < 0) {
        PrintErrorWithObjectError(*project, "Element %d doesn't exist", item);
        return false;
    }
    if (kind == 2) {
        int ends = 0, tens = 0;
        // The end count is the value returned through the third argument. For an element reporting
        // 2 ends, end 3 fails.
        project->GetElementEndCount(element, &tens, &ends);
        if (endOrSection >= 1 && endOrSection <= ends) return true;
        PrintErrorWithObjectError(*project, "End %d doesn't exist for element %d", endOrSection, item);
        return false;
    }
    int sections = 0, points = 0;
    // For kind 7, endOrSection counts as the integration section and dofOrPoint as the point. Both
    // are 1-based and bounded by the counts reported here.
    project->GetElementIntegrationInfo(element, &sections, &points);
    if (endOrSection < 1 || endOrSection > sections) {
        PrintErrorWithObjectError(*project, "%d is an invalid integration section for element %d", endOrSection, item);
        return false;
    }
    if (dofOrPoint < 1 || dofOrPoint > points) {
        PrintErrorWithObjectError(*project, "%d is an invalid integration point for element %d", dofOrPoint, item);
        return false;
    }
    return true;
}

// --- history ---------------------------------------------------------------------------

int KDSCommandModulePlot::PlotHistory(const VTString& xName, int xItem, int xEndOrSection, int xDofOrPoint,
                                      const VTString& yName, int yItem, int yEndOrSection, int yDofOrPoint) {
    // Every command method here opens the same way: a handler count held for the whole call, and
    // the current command ID set on the handler. Nested calls such as CreateHistoryPlot repeat
    // both steps.
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_HISTORY);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    VTStringArray names;
    VTIntArray ids, kinds, flags;
    if (!project->GetHistoryPlotItems(names, ids, kinds, flags))
        return PrintErrorWithObjectError(*project, "Error getting history plot list");
    if (names.GetNumItems() == 0) return PrintError("No history plots available");

    // Both axes are resolved in one loop. The texts and items tables are indexed by axis: 0 for x,
    // 1 for y.
    const VTString* texts[2] = {&xName, &yName};
    const int items[2][3] = {{xItem, xEndOrSection, xDofOrPoint}, {yItem, yEndOrSection, yDofOrPoint}};
    int found[2] = {-1, -1};
    for (int axis = 0; axis < 2; ++axis) {
        const int index = FindPlotIndex(*texts[axis], names);
        if (index < 0) return PrintError("No history plot matching \"%s\" found.", texts[axis]->GetStr());
        if (!CheckHistoryItem(project, kinds[index], items[axis][0], items[axis][1], items[axis][2]))
            return VT_CMD_RESULT_FAILED;
        // For a history entry, flags holds its DOF count. A count of zero or less skips the DOF
        // check. Kind 7 is skipped too, because its third value is an integration point that
        // CheckHistoryItem has already bounded. With a count of 6, DOF 0 or 7 is rejected.
        const int dofCount = flags[index];
        const int dof = items[axis][2];
        if (kinds[index] != 7 && dofCount > 0 && (dof < 1 || dof > dofCount))
            return PrintError("DOF %d is invalid for plot %s", dof, names[index].GetStr());
        found[axis] = index;
    }
    // The project's plot IDs are passed here, not the list indexes found above.
    const int result = CreateHistoryPlot(ids[found[0]], xItem, xEndOrSection, xDofOrPoint, ids[found[1]], yItem,
                                         yEndOrSection, yDofOrPoint);
    // Any result below VT_CMD_RESULT_DONE counts as failure. CreateHistoryPlot has already printed
    // its own error by then, so a failure prints two messages, and a success prints "Plot updated"
    // twice.
    if (result < VT_CMD_RESULT_DONE)
        return PrintErrorWithObjectError(*project, "Error getting history plot data for \"%s\", \"%s\"",
                                         names[found[0]].GetStr(), names[found[1]].GetStr());
    return PrintMessage("Plot updated");
}

// Works from plot IDs without a name search. It fetches both curves in one project call, passes
// the project's first and last steps with them, stores the item parameters on the plot, and logs
// the plot names.
int KDSCommandModulePlot::CreateHistoryPlot(int xPlotId, int xItem, int xEndOrSection, int xDofOrPoint, int yPlotId,
                                            int yItem, int yEndOrSection, int yDofOrPoint) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_HISTORY);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    VTString xName, yName;
    VTFloatArray x, y;
    if (!project->GetHistoryPlotData(xPlotId, xItem, xEndOrSection, xDofOrPoint, xName, x, yPlotId, yItem,
                                     yEndOrSection, yDofOrPoint, yName, y))
        return PrintErrorWithObjectError(*project, "Error getting plot data");
    // Empty x data is a failure. A length mismatch between x and y only prints an error and
    // carries on.
    if (x.GetNumItems() == 0) return PrintError("No plot data returned");
    // The plot draws and exports only the points that have both values.
    if (x.GetNumItems() != y.GetNumItems()) PrintError("Inconsistent plot data returned");
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSHistoryPlot* plot = manager ? manager->GetCurrentHistoryPlot() : nullptr;
    if (!plot) return PrintError("No active history plot present");
    // The plot must exist before the data goes in. The dock is never created here, unlike for
    // material and verification plots.
    if (!plot->SetCurves(xName, x, yName, y, project->GetFirstStep(), project->GetLastStep()))
        return PrintError("Unable to update plot");
    plot->SetPlotItems(xPlotId, xItem, xEndOrSection, xDofOrPoint, yPlotId, yItem, yEndOrSection, yDofOrPoint);
    VTString xPlotName, yPlotName;
    // These name lookups run after the plot has been updated. A failure returns an error without
    // logging, but the plot keeps its new curves.
    if (!project->GetPlotItemName(xPlotName, xPlotId)) return PrintError("Invalid plot ID: %d", xPlotId);
    if (!project->GetPlotItemName(yPlotName, yPlotId)) return PrintError("Invalid plot ID: %d", yPlotId);
    LogCommand("%s,%d,%d,%d,%s,%d,%d,%d", xPlotName.GetStr(), xItem, xEndOrSection, xDofOrPoint, yPlotName.GetStr(),
               yItem, yEndOrSection, yDofOrPoint);
    return PrintMessage("Plot updated");
}

// --- dynamic, material model, verification by name ------------------------------------

int KDSCommandModulePlot::FindNamedPlot(const VTString& name,
                                        bool (KDSProject::*list)(VTStringArray&, VTIntArray&) const, const char* kind,
                                        KDSProject*& project, int& plotId, VTString& plotName) {
    // The trimmed copy is used only to reject a blank name. The search at the FindPlotIndex call
    // uses the name as given. The project out-parameter is set before the list is read, so callers
    // can report project errors through it.
    VTString trimmed(name);
    trimmed.Trim();
    if (trimmed.IsEmpty()) return PrintError("No name given");
    project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    VTStringArray names;
    VTIntArray ids;
    // The member-function pointer picks which of the project's plot lists is read.
    if (!(project->*list)(names, ids)) return PrintErrorWithObjectError(*project, "Error getting %s plot list", kind);
    if (names.GetNumItems() == 0) return PrintError("No %s plots available", kind);
    const int index = FindPlotIndex(name, names);
    // The index is also checked against the ID count, in case the name and ID arrays differ in
    // length.
    if (index < 0 || index >= ids.GetNumItems())
        return PrintError("No %s plot matching \"%s\" found.", kind, name.GetStr());
    // On success both outputs are filled and VT_CMD_RESULT_DONE is returned. Otherwise the
    // returned value is whatever PrintError gave.
    plotId = ids[index];
    plotName = names[index];
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModulePlot::PlotDynamic(const VTString& name, const VTString& domain) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_DYNAMIC);
    KDSProject* project = nullptr;
    int plotId = 0;
    VTString plotName;
    const int found = FindNamedPlot(name, &KDSProject::GetDynamicPlotItems, "dynamic", project, plotId, plotName);
    if (found != VT_CMD_RESULT_DONE) return found;
    VTString lower(domain);
    lower.MakeLower();
    // The frequency domain is chosen when the lowercased domain starts with "freq", as with
    // "Frequency" or "FREQ". Any other text, an empty one included, gives false.
    const bool frequency = lower.Find("freq") == 0;
    if (CreateDynamicPlot(plotId, frequency) < VT_CMD_RESULT_DONE)
        return PrintErrorWithObjectError(*project, "Error getting dynamic plot data for \"%s\"", plotName.GetStr());
    return PrintMessage("Updated current dynamic plot with \"%s\"", plotName.GetStr());
}

// The element, end and DOF values are passed on unchecked. CreateMaterialModelPlot validates the
// element.
int KDSCommandModulePlot::PlotMaterialModel(const VTString& name, int elementId, int end, int xDof, int yDof) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_MATERIAL_MODEL);
    KDSProject* project = nullptr;
    int plotId = 0;
    VTString plotName;
    const int found =
        FindNamedPlot(name, &KDSProject::GetMaterialPlotItems, "material model", project, plotId, plotName);
    if (found != VT_CMD_RESULT_DONE) return found;
    if (CreateMaterialModelPlot(plotId, elementId, end, xDof, yDof) < VT_CMD_RESULT_DONE)
        return PrintErrorWithObjectError(*project, "Error generating plot \"%s\"", plotName.GetStr());
    return PrintMessage("Updated current material model plot with \"%s\"", plotName.GetStr());
}

int KDSCommandModulePlot::PlotVerification(const VTString& name, int nodeId, int dof) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_VERIFICATION);
    KDSProject* project = nullptr;
    int plotId = 0;
    VTString plotName;
    const int found =
        FindNamedPlot(name, &KDSProject::GetVerificationPlotItems, "verification", project, plotId, plotName);
    if (found != VT_CMD_RESULT_DONE) return found;
    if (CreateVerificationPlot(plotId, nodeId, dof) < VT_CMD_RESULT_DONE)
        return PrintErrorWithObjectError(*project, "Error generating plot \"%s\"", plotName.GetStr());
    return PrintMessage("Updated current verification plot with \"%s\"", plotName.GetStr());
}

// --- by plot ID -------------------------------------------------------------------------

int KDSCommandModulePlot::CreateDynamicPlot(int plotId, bool frequency) {
    // The plot is looked up before the data is fetched, so a missing dynamic plot fails without a
    // project call.
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_DYNAMIC);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSDynamicPlot* plot = manager ? manager->GetCurrentDynamicPlot() : nullptr;
    if (!plot) return PrintError("No active dynamic plot present");
    VTString xName, yName;
    VTFloatArray x, y;
    if (!project->GetDynamicPlotData(plotId, xName, x, yName, y, frequency))
        return PrintErrorWithObjectError(*project, "Error getting dynamic plot data for ID %d", plotId);
    if (x.GetNumItems() == 0) return PrintError("No plot data returned for ID %d", plotId);
    if (x.GetNumItems() != y.GetNumItems()) PrintError("Inconsistent plot data returned for ID %d", plotId);
    if (!plot->SetCurves(xName, x, yName, y)) return PrintError("Unable to update plot for ID %d", plotId);
    VTString plotName;
    if (!project->GetPlotItemName(plotName, plotId)) return PrintError("Invalid plot ID: %d", plotId);
    // The logged line is the plot name, with ",frequency" appended only for the frequency domain.
    // This matches the name-then-domain form that Prepare parses.
    LogCommand("%s%s", plotName.GetStr(), frequency ? ",frequency" : "");
    return PrintMessage("Updated current dynamic plot");
}

// Builds a material model plot for one element at the first state of the current frame set. If the
// manager has no current material plot, it creates the dock and asks again.
int KDSCommandModulePlot::CreateMaterialModelPlot(int plotId, int elementId, int end, int xDof, int yDof) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_MATERIAL_MODEL);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    if (project->GetElementIndex(elementId) < 0) return PrintError("Element with ID %d doesn't exist", elementId);
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSVerMatPlot* plot = manager ? manager->GetCurrentMaterialPlot() : nullptr;
    if (!plot && manager) {
        manager->CreateMaterialPlotDock();
        plot = manager->GetCurrentMaterialPlot();
    }
    if (!plot) return PrintError("Couldn't create material model plot.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // Only the first state ID is used as the step. An empty list is an error.
    const VTIntArray& states = frameSet->GetFrameGenerator()->GetStateIDList();
    if (states.GetNumItems() < 1) return PrintError("No current state");
    const int step = states[0];
    KDSCurveList curves;
    if (!project->GetMaterialPlotData(curves, plotId, step, elementId, end, xDof, yDof))
        return PrintErrorWithObjectError(*project, "Error getting material model plot data for plot with ID %d",
                                         plotId);
    VTFloatRange xRange, yRange;
    if (!project->GetMaterialPlotRanges(xRange, yRange, plotId, elementId, end, xDof, yDof))
        return PrintErrorWithObjectError(*project, "Error getting ranges for material model plot with ID %d", plotId);
    // Parts of the title are added only for positive values. Element 12, end 2, step 5 gives
    // "Material Model - Elmt 12, End 2, Step 5", while end 0 leaves out the end part.
    VTString title = VTStringFormat("Material Model - Elmt %d", elementId);
    if (end > 0) title = VTStringFormat("%s, End %d", title.GetStr(), end);
    if (step > 0) title = VTStringFormat("%s, Step %d", title.GetStr(), step);
    plot->SetPlotTitle(title);
    if (!plot->SetData(curves, xRange, yRange, KDSVerMatPlot::GetDofName(xDof), KDSVerMatPlot::GetDofName(yDof)))
        return PrintError("Unable to update plot with ID %d", plotId);
    // The argument order here is plot ID, element, x DOF, y DOF and then end, which differs from
    // this method's own parameter order.
    plot->SetPlotParameters(plotId, elementId, xDof, yDof, end);
    VTString plotName;
    if (!project->GetPlotItemName(plotName, plotId)) return PrintError("Invalid plot ID: %d", plotId);
    LogCommand("%s,%d,%d,%d,%d", plotName.GetStr(), elementId, end, xDof, yDof);
    return PrintMessage("Updated current material model plot");
}

// Works like CreateMaterialModelPlot but for a node. One DOF serves both axes of the ranges and of
// the stored parameters, and -1 takes the place of the end.
int KDSCommandModulePlot::CreateVerificationPlot(int plotId, int nodeId, int dof) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_VERIFICATION);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    if (project->GetNodeIndex(nodeId) < 0)
        return PrintErrorWithObjectError(*project, "Node with ID %d doesn't exist.", nodeId);
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSVerMatPlot* plot = manager ? manager->GetCurrentVerificationPlot() : nullptr;
    if (!plot && manager) {
        manager->CreateVerificationPlotDock();
        plot = manager->GetCurrentVerificationPlot();
    }
    if (!plot) return PrintError("Couldn't create verification plot.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    const VTIntArray& states = frameSet->GetFrameGenerator()->GetStateIDList();
    if (states.GetNumItems() < 1) return PrintError("No current state");
    const int step = states[0];
    KDSCurveList curves;
    if (!project->GetVerificationPlotData(curves, plotId, step, nodeId, dof))
        return PrintErrorWithObjectError(*project, "Error getting verification plot data for plot with ID %d", plotId);
    VTFloatRange xRange, yRange;
    if (!project->GetVerificationPlotRanges(xRange, yRange, plotId, nodeId, dof, dof))
        return PrintErrorWithObjectError(*project, "Error getting ranges for verification plot with ID %d", plotId);
    VTString plotName, xTitle, yTitle;
    // The name lookup result is kept so that the title can be left empty when it fails. The
    // failure itself is reported only after the plot has been updated, and the log is then
    // skipped.
    const bool named = project->GetPlotItemName(plotName, plotId);
    plot->SetPlotTitle(named ? VTStringFormat("%s at node %d", plotName.GetStr(), nodeId) : VTString(""));
    project->GetVerificationPlotAxisTitles(xTitle, yTitle, plotId, step, nodeId, dof);
    if (!plot->SetData(curves, xRange, yRange, xTitle, yTitle))
        return PrintError("Unable to update plot with ID %d", plotId);
    plot->SetPlotParameters(plotId, nodeId, dof, dof, -1);
    if (!named) return PrintError("Invalid plot ID: %d", plotId);
    LogCommand("%s,%d,%d", plotName.GetStr(), nodeId, dof);
    return PrintMessage("Updated current verification plot");
}

// --- lists -------------------------------------------------------------------------------

int KDSCommandModulePlot::ListPlots(int commandId, int kind) {
    // Prints the plots of one kind, numbered from 1, which is the same numbering FindPlotIndex
    // accepts.
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    VTStringArray names;
    VTIntArray ids, kinds, flags;
    if (!GetEntries(project, kind, names, ids, kinds, flags))
        return PrintErrorWithObjectError(*project, "%s", kListErrors[kind]);
    PrintMessage("Found %d %s plots", names.GetNumItems(), kKindNames[kind]);
    for (int i = 0; i < names.GetNumItems(); ++i) {
        VTString line = VTStringFormat("%2d. %s", i + 1, names[i].GetStr());
        // History entries get tags from their kind and DOF count. Kind 7 gets no tag of its own.
        // Material model and verification entries show their ID, and dynamic entries show only the
        // name.
        if (kind == KIND_HISTORY) {
            if (kinds[i] == 1) line = VTStringFormat("%s [node]", line.GetStr());
            if (kinds[i] == 2) line = VTStringFormat("%s [element] [end]", line.GetStr());
            if (flags[i] > 0) line = VTStringFormat("%s [DOF]", line.GetStr());
        } else if (kind != KIND_DYNAMIC) {
            line = VTStringFormat("%s (ID = %d)", line.GetStr(), ids[i]);
        }
        PrintMessage("%s", line.GetStr());
    }
    return VT_CMD_RESULT_DONE;
}

// Each wrapper pairs a list command ID with the matching kind.
int KDSCommandModulePlot::ListHistory() { return ListPlots(CMD_PLOT_LIST_HISTORY, KIND_HISTORY); }
int KDSCommandModulePlot::ListDynamic() { return ListPlots(CMD_PLOT_LIST_DYNAMIC, KIND_DYNAMIC); }
int KDSCommandModulePlot::ListMaterialModel() { return ListPlots(CMD_PLOT_LIST_MATERIAL_MODEL, KIND_MATERIAL); }
int KDSCommandModulePlot::ListVerification() { return ListPlots(CMD_PLOT_LIST_VERIFICATION, KIND_VERIFICATION); }

// --- saving --------------------------------------------------------------------------------

int KDSCommandModulePlot::Save(const VTString& fileName, const VTString& type) {
    // Saves the current plot as an image. The trimmed type must be one of the manager's image
    // formats. The log records only the file name part and the type in upper case, while the
    // message shows the full path.
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_SAVE);
    VTString format(type);
    format.Trim();
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSAbstractPlot* plot = manager ? manager->GetCurrentPlot() : nullptr;
    if (!plot) return PrintError("There is no current plot.");
    // A non-null plot can only come from a non-null manager, so manager may be dereferenced here.
    if (!manager->FindImageFormat(QString::fromLatin1(format.GetStr())))
        return PrintError("Invalid file type for export from plot: %s", format.GetStr());
    if (!plot->SaveImage(fileName, format))
        return PrintError("Error saving plot to image file '%s'.", fileName.GetStr());
    VTString upper(format);
    upper.MakeUpper();
    LogCommand("%s,%s", VTGetFileName(fileName).GetStr(), upper.GetStr());
    return PrintMessage("Saved current plot to %s image file '%s'.", upper.GetStr(), fileName.GetStr());
}

// Writes the current plot's data as text. As in Save, the log keeps only the file name part of the
// path.
int KDSCommandModulePlot::SaveData(const VTString& fileName) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_PLOT_SAVE_DATA);
    KDSPlotManager* manager = KDSGetPlotManager();
    KDSAbstractPlot* plot = manager ? manager->GetCurrentPlot() : nullptr;
    if (!plot) return PrintError("There is no current plot.");
    if (!plot->SaveAsText(fileName)) return PrintError("Error saving plot data to file '%s'.", fileName.GetStr());
    LogCommand("%s", VTGetFileName(fileName).GetStr());
    return PrintMessage("Saved current plot data to file '%s'.", fileName.GetStr());
}
