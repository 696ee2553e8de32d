/*
 * Carries out the results commands. Prepare reads a command's parameters into a lambda that later
 * calls one public method. Each method changes the current frame set's frame generator or part
 * attributes (step, fringe, vectors, displacements, mode shapes, animation), regenerates the
 * display model where needed, redraws the current view and refreshes the matching dialogs through
 * KDSGUIServices. Every method first opens a VTCommandHandlerCount scope and sets the handler's
 * current command ID. It then checks for a current frame set or project and returns the PrintError
 * value at the first failed check.
 */
#include "KDSCommandModuleResults.h"

#include <climits>
#include <cmath>
#include <new>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSProgress.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "KDSWaitCursor.h"
#include "VTOAPIPropertyIDs.h"
#include "VTOAnimationControl.h"
#include "VTOCommandItem.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTOParamParser.h"
#include "VTOResultSettings.h"

namespace {

// The state IDs of the database, in the metadata's order.
VTIntArray StateIDs(VTDatabase* database) {
    // One entry per state info, in metadata order. A null info adds -1 so positions stay aligned
    // with state indices. No database or no metadata gives an empty array.
    VTIntArray ids;
    VTDatabaseMetaData* metaData = database ? database->GetMetaData() : nullptr;
    if (!metaData) return ids;
    for (int i = 0; i < metaData->m_apStateInfo.GetNumItems(); ++i) {
        const VTDataStateInfo* info = metaData->m_apStateInfo[i];
        ids.Add(info ? info->GetID() : -1);
    }
    return ids;
}

// Keeps only the resultID half of each pair, so FindIndexOfID can search plain integers.
VTIntArray ResultIDs(const VTResultIDArray& pairs) {
    VTIntArray ids;
    for (int i = 0; i < pairs.GetNumItems(); ++i) ids.Add(pairs.Get(i).resultID);
    return ids;
}

// False when there is no frame set or generator; otherwise the result of GenerateDisplayModel,
// with clearFrames passed through.
bool Regenerate(VTFrameSet* frameSet, bool clearFrames, VTProgress* progress = nullptr) {
    VTFrameGenerator* generator = frameSet ? frameSet->GetFrameGenerator() : nullptr;
    return generator && generator->GenerateDisplayModel(progress, -1, clearFrames, false);
}

void RedrawView() {
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(true);
}

// The menu entry of a result ID.
int MenuEntryOf(int resultId) { return (resultId % 1000000) / 1000; }

}  // namespace

KDSCommandModuleResults::KDSCommandModuleResults() { SetClassTag("KDSCommandModuleResults"); }

KDSCommandModuleResults::~KDSCommandModuleResults() {}

// Parameters are read here, when the command is prepared, and captured by value. The returned
// lambda therefore runs later with exactly these values. Optional parameters that are absent keep
// the defaults set just before each read.
KDSCommandModule::Action KDSCommandModuleResults::Prepare(VTCommandItem* item, VTParamParser* parser) {
    switch (item->GetID()) {
        case CMD_RESULTS_STEP: {
            int step = -1;
            // Left at -1 when omitted; SetStep then looks for a state whose ID is -1.
            parser->GetFirstParam(step, VTParamParser::MODE_OPTIONAL);
            return [this, step] { return SetStep(step); };
        }
        case CMD_RESULTS_STEP_RANGE: {
            int from = 0, to = 0;
            // Both bounds default to 0 and are passed on unchecked; SetStepRange leaves the
            // validity test to the project.
            parser->GetFirstParam(from, VTParamParser::MODE_OPTIONAL);
            parser->GetNextParam(to, VTParamParser::MODE_OPTIONAL);
            return [this, from, to] { return SetStepRange(from, to); };
        }
        case CMD_RESULTS_SHOW_FRINGES: {
            const VTubyte onOff = ReadOnOffParam(parser);
            return [this, onOff] { return ShowFringes(onOff); };
        }
        case CMD_RESULTS_FRINGE: {
            // Order is category, location, entry and sub-result; any name that is absent stays
            // empty.
            VTString names[4];
            parser->GetFirstParam(names[0], false, VTParamParser::MODE_PARAM);
            for (int i = 1; i < 4; ++i) parser->GetNextParam(names[i], false, VTParamParser::MODE_PARAM);
            // The lookup runs when the action executes. Any result below VT_CMD_RESULT_DONE is a
            // failure and is returned without changing the selection.
            return [this, names] {
                int resultId = -1;
                const int found = FindFringeResult(names[0], names[1], names[2], names[3], &resultId);
                if (found < VT_CMD_RESULT_DONE) return found;
                return SelectFringe(resultId);
            };
        }
        case CMD_RESULTS_FRINGE_RANGE: {
            // With both bounds omitted, the range is [0, 0], which SetFringeRange refuses because
            // from < to fails.
            float from = 0.0f, to = 0.0f;
            parser->GetFirstParam(from, VTParamParser::MODE_OPTIONAL);
            parser->GetNextParam(to, VTParamParser::MODE_OPTIONAL);
            return [this, from, to] { return SetFringeRange(from, to); };
        }
        case CMD_RESULTS_DISPLACEMENTS: {
            const VTubyte onOff = ReadOnOffParam(parser);
            return [this, onOff] { return Displacements(onOff); };
        }
        case CMD_RESULTS_SCALE_DISPLACEMENTS: {
            float factor = 1.0f;
            parser->GetFirstParam(factor, VTParamParser::MODE_OPTIONAL);
            return [this, factor] { return ScaleDisplacements(factor); };
        }
        case CMD_RESULTS_LIST_EIGENPERIODS: return [this] { return ListEigenperiods(); };
        case CMD_RESULTS_MODE_SHAPE: {
            // The index defaults to 0, which ModeShape refuses, so an index must be given. Steps
            // default to 10, which makes 21 frames.
            int index = 0, steps = 10;
            parser->GetFirstParam(index, VTParamParser::MODE_OPTIONAL);
            parser->GetNextParam(steps, VTParamParser::MODE_OPTIONAL);
            return [this, index, steps] { return ModeShape(index, steps); };
        }
        case CMD_RESULTS_ANIMATE: return [this] { return Animate(); };
        // CMD_RESULTS_VECTOR and CMD_RESULTS_SHOW_VECTORS are the results
        // window's and the toolbar's only.
        default: break;
    }
    // Unhandled IDs, including the vector commands, return an empty Action.
    return Action();
}

// Linear search returning the first matching position; -1 when the ID is absent or the array is
// empty.
int KDSCommandModuleResults::FindIndexOfID(const VTIntArray& ids, int id) {
    for (int i = 0; i < ids.GetNumItems(); ++i)
        if (ids[i] == id) return i;
    return -1;
}

// --- steps ----------------------------------------------------------------------------

int KDSCommandModuleResults::SetStep(int step) {
    // The command ID is set before any check, so it is already in place when an early PrintError
    // returns.
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_STEP);
    KDSWaitCursor wait;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // The step is a state ID, not a position. It is checked against the IDs of the frame set's
    // database.
    if (FindIndexOfID(StateIDs(frameSet->GetDatabase()), step) < 0) return PrintError("Step %d does not exist", step);

    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Zero mode-shape frames and displacement result 1 undo any mode-shape setup before the
    // generator is pointed at the single state. The regeneration result is not checked.
    generator->SetNumModeShapeFrames(0);
    generator->SetDisplacementResultID(1);
    generator->SetStateID(step);
    Regenerate(frameSet, true);
    // The running animation is stopped and reset before the redraw of the new state.
    if (KDSView* view = KDSGetCurrentView()) {
        VTAnimationControl* control = view->GetAnimationControl();
        control->SetAnimationRunning(false);
        control->Reset();
        view->Redraw(true);
    }
    KDSGUIServices::NotifyCurrentStep(KDSGetGUIServices(), step);
    return PrintMessage("Current step is %d", step);
}

int KDSCommandModuleResults::SetStepRange(int from, int to) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_STEP_RANGE);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No current project data");
    // The project decides whether the range is valid. The error quotes [1, number of states], so
    // with 5 states it reads "within [1, 5]". The success message prints the first and last step
    // the project reports after the call.
    if (!project->SetStepRange(from, to))
        return PrintError("Invalid step range. Range must be within [%d, %d].", 1, StateIDs(project).GetNumItems());
    KDSGUIServices::RefreshDefaultControlPlot(KDSGetGUIServices());
    return PrintMessage("Step range set to [%d, %d].", project->GetFirstStep(), project->GetLastStep());
}

// --- fringes -----------------------------------------------------------------------------

void KDSCommandModuleResults::UpdatePartResultAttributes() {
    // Walks part indices up to the smaller of the two part counts. It turns fringe drawing off for
    // each part whose project attributes have m_fringes false and never turns it on. The bulk
    // fringe changes call it last so those parts stay off.
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSProject* project = KDSGetCurrentProject();
    if (!frameSet || !project) return;
    for (int i = 0; i < frameSet->GetNumPartAttributes() && i < project->GetNumPartAttributes(); ++i) {
        if (!project->GetPartAttributes(i).m_fringes)
            frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_FRINGE_COLORS, false, i, i);
    }
}

int KDSCommandModuleResults::ShowFringes(int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_SHOW_FRINGES);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // Fringes can only be switched when the generator holds a fringe result ID of 0 or more.
    if (frameSet->GetFrameGenerator()->GetFringeResultID().resultID < 0) return PrintError("Fringes not loaded");
    bool on = false;
    // The toggle falls back to false when parts differ. The message reports the value chosen here,
    // even where UpdatePartResultAttributes then keeps some parts off.
    SetAllPartsBool(frameSet, VT_PB_PA_DRAW_FRINGE_COLORS, onOff, false, &on);
    UpdatePartResultAttributes();
    RedrawView();
    return PrintMessage("Fringes turned %s", OnOffText(on));
}

int KDSCommandModuleResults::FindFringeResult(const VTString& category, const VTString& location, const VTString& entry,
                                              const VTString& subResult, int* resultId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_FRINGE);
    KDSWaitCursor wait;
    // Reset first so that the caller sees -1 on every failure path.
    if (resultId) *resultId = -1;
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No current project data");
    // A negative ID means no match; the project's own error text is added to the message.
    const int id = project->FindResultIdByNames(category, location, entry, subResult);
    if (id < 0)
        return PrintErrorWithObjectError(*project, "Could not find fringe result matching %s %s %s %s",
                                         category.GetStr(), location.GetStr(), entry.GetStr(), subResult.GetStr());
    if (resultId) *resultId = id;
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleResults::SelectFringe(int resultId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_FRINGE);
    KDSWaitCursor wait;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // The project is the frame set's database, not KDSGetCurrentProject. A database of another
    // type is reported as no project data.
    KDSProject* project = dynamic_cast<KDSProject*>(frameSet->GetDatabase());
    if (!project) return PrintError("No current project data");
    // Only result kind 1 passes here. A negative resultId skips every check and clears the fringe
    // further down.
    if (resultId >= 0 && project->GetResultKind(resultId) != 1)
        return PrintError("Fringe result with ID %d does not exist", resultId);

    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // When the ID is already current, the generator and range are left alone; only the per-part
    // pass, legend and dialog refresh run.
    if (resultId != generator->GetFringeResultID().resultID) {
        if (resultId >= 0) {
            VTResultIDArray scalars;
            // The ID must also be among the metadata's scalar result IDs. Without metadata the
            // list is empty and every ID is refused.
            if (project->GetMetaData()) project->GetMetaData()->GetScalarResultIDs(scalars);
            if (FindIndexOfID(ResultIDs(scalars), resultId) < 0)
                return PrintError("Fringe result with ID %d does not exist", resultId);
            const VTFloatRange range = project->GetResultValuesRange(resultId);
            // The range is checked before anything changes, so a failure here leaves the previous
            // fringe fully in place.
            if (!range.IsValid())
                return PrintErrorWithObjectError(*project, "Could not get valid range for fringe result %d", resultId);
            frameSet->SetUserScalarRange(range);
            generator->SetFringeResultID(VTResultID(resultId, -1));
            Regenerate(frameSet, false);
            // Drawing is switched on for all parts; UpdatePartResultAttributes then turns it back
            // off for parts excluded by the project.
            frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_FRINGE_COLORS, true, 0, -1);
        } else {
            // An empty VTFloatRange clears the user range together with the fringe ID.
            frameSet->SetUserScalarRange(VTFloatRange());
            generator->SetFringeResultID(VTResultID(-1, -1));
            Regenerate(frameSet, false);
            frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_FRINGE_COLORS, false, 0, -1);
        }
    }
    UpdatePartResultAttributes();
    if (KDSView* view = KDSGetCurrentView()) {
        // The legend is switched on in every case that gets this far, including when the fringe is
        // cleared.
        view->GetSettings()->SetShowLegend(true);
        view->Redraw(true);
    }
    KDSGUIServices::RefreshResultDialogs(KDSGetGUIServices());
    if (resultId < 0) return PrintMessage("No fringe result current");
    VTString category, entry;
    project->GetResultNames(resultId, category, entry);
    return PrintMessage("Current fringe result is %s %s", category.GetStr(), entry.GetStr());
}

int KDSCommandModuleResults::SetFringeRange(float from, float to) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_FRINGE_RANGE);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    const VTResultID fringe = frameSet->GetFrameGenerator()->GetFringeResultID();
    if (fringe.resultID < 0) return PrintError("No fringe result selected");
    // Bounds that are not finite are refused like a range that is not one.
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to))
        return PrintError("Illegal fringe range specified [%g, %g]", double(from), double(to));
    // Both the user range and the frame set's scalar range for the current fringe pair get the
    // bounds. For example, [0, 10] is accepted and [5, 5] is refused.
    frameSet->SetUserScalarRange(VTFloatRange(from, to));
    frameSet->SetScalarRange(from, to, fringe);
    RedrawView();
    KDSGUIServices::RefreshFringeRangeDialog(KDSGetGUIServices());
    return PrintMessage("Fringe range set to [%g, %g]", double(from), double(to));
}

// --- vectors -------------------------------------------------------------------------------

void KDSCommandModuleResults::DeselectVectorsOfKind(int resultId) {
    // Iterates over a copy of the generator's shown vector IDs, so the removals SelectVector makes
    // during the loop do not shift it.
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return;
    VTResultIDArray shown;
    frameSet->GetFrameGenerator()->GetVectorResultIDs(shown);
    for (int i = 0; i < shown.GetNumItems(); ++i) {
        const int id = shown.Get(i).resultID;
        // Two IDs share a menu entry when (id % 1000000) / 1000 is equal. For example, 2003004
        // gives 3004 / 1000 = 3, so it matches 1003999, which also gives 3.
        if (id >= 0 && MenuEntryOf(id) == MenuEntryOf(resultId)) SelectVector(id, ONOFF_OFF);
    }
}

int KDSCommandModuleResults::SelectVector(int resultId, int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_VECTOR);
    KDSWaitCursor wait;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    KDSProject* project = dynamic_cast<KDSProject*>(frameSet->GetDatabase());
    if (!project) return PrintError("No current project data");
    // The kind is looked up only for IDs of 0 or more; kinds 2 and 3 are accepted.
    const int kind = resultId >= 0 ? project->GetResultKind(resultId) : 0;
    if (resultId >= 0 && kind != 2 && kind != 3) return PrintError("Vector result with ID %d does not exist", resultId);

    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Anything other than ONOFF_OFF counts as on, toggle included.
    const bool on = onOff != ONOFF_OFF;
    if (resultId >= 0) {
        VTResultIDArray vectors;
        if (project->GetMetaData()) project->GetMetaData()->GetVectorResultIDs(vectors);
        // The ID must also be among the metadata's vector result IDs; without metadata every ID is
        // refused.
        if (FindIndexOfID(ResultIDs(vectors), resultId) < 0)
            return PrintError("Vector result with ID %d does not exist", resultId);
        const VTResultID pair(resultId, -1);
        // Settings are created only on the first selection of a result, then applied once. If
        // AddVectorSettings fails, the new object is deleted here; after success it is not deleted
        // here.
        if (!frameSet->GetVectorSettings(pair)) {
            VTVectorSettings* settings = new (std::nothrow) VTVectorSettings();
            if (!settings) return PrintError("Mem alloc error");
            settings->SetResultID(pair);
            if (!frameSet->AddVectorSettings(settings)) {
                delete settings;
                return PrintError("Mem alloc error");
            }
            frameSet->ApplyVectorSettings(resultId);
        }
        VTResultIDArray shown;
        generator->GetVectorResultIDs(shown);
        if (on) {
            // Selecting a vector that is already shown returns an internal error. It comes from
            // the animation module when the handler is a KDSCommandHandler, and from PrintError
            // otherwise.
            if (shown.Find(pair) >= 0) {
                KDSCommandHandler* handler = dynamic_cast<KDSCommandHandler*>(GetHandler());
                return handler ? handler->GetAnimationModule()->InternalError() : PrintError("Internal error.");
            }
            // Shown vectors with the same menu entry are switched off first, so this path leaves
            // one shown ID per entry. Vectors and arrow heads are then drawn on all parts.
            DeselectVectorsOfKind(resultId);
            generator->AddVectorResultID(pair);
            frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_VECTORS, true, 0, -1);
            frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_VECTOR_ARROW_HEADS, true, 0, -1);
        } else {
            const int at = shown.Find(pair);
            // Deselecting an ID that is not shown changes nothing here, yet the display still
            // regenerates and the message still says deselected.
            if (at >= 0) {
                shown.Remove(at);
                generator->SetVectorResultIDs(shown);
            }
        }
        Regenerate(frameSet, false);
    } else {
        // A negative ID only switches vector drawing off on all parts; the generator's vector list
        // is kept.
        frameSet->SetCommonPartAttributeBool(VT_PB_PA_DRAW_VECTORS, false, 0, -1);
    }
    RedrawView();
    KDSGUIServices::RefreshResultDialogs(KDSGetGUIServices());
    if (resultId < 0) return PrintMessage("No vector result current");

    VTString category, entry;
    project->GetResultNames(resultId, category, entry);
    if (!on) return PrintMessage("Vector result %s %s deselected.", category.GetStr(), entry.GetStr());
    // Output example: "Vector result C E selected." then "Range: [0, 4.5]" (or "Range is
    // invalid.") then "Scaling factor: 1", one per line.
    VTVectorSettings* settings = frameSet->GetVectorSettings(VTResultID(resultId, -1));
    if (!settings) return PrintError("Internal error.");
    const VTFloatRange range = project->GetResultValuesRange(resultId);
    VTString text;
    text.Format("Vector result %s %s selected.", category.GetStr(), entry.GetStr());
    if (range.IsValid()) {
        text = VTStringFormat("%s\nRange: [%g, %g]", text.GetStr(), double(range.min), double(range.max));
    } else {
        text = VTStringFormat("%s\nRange is invalid.", text.GetStr());
    }
    text = VTStringFormat("%s\nScaling factor: %g", text.GetStr(), double(settings->GetScaleFactor()));
    return PrintMessage("%s", text.GetStr());
}

int KDSCommandModuleResults::ShowVectors(int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_SHOW_VECTORS);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    bool on = false;
    // Unlike fringes and displacements, a toggle over mixed parts falls back to true here. The
    // view re-reads the frame set before redrawing.
    SetAllPartsBool(frameSet, VT_PB_PA_DRAW_VECTORS, onOff, true, &on);
    if (KDSView* view = KDSGetCurrentView()) {
        view->UpdateCurrentFrameSet();
        view->Redraw(true);
    }
    return PrintMessage("Display of vectors turned %s", OnOffText(on));
}

// --- displacements -------------------------------------------------------------------------

int KDSCommandModuleResults::Displacements(int onOff) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_DISPLACEMENTS);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // The displacement ID is 1 after SetStep or Animate, and the mode's ID after ModeShape; any
    // negative ID means nothing is loaded.
    if (frameSet->GetFrameGenerator()->GetDisplacementResultID() < 0) return PrintError("Displacements not loaded");
    bool on = false;
    SetAllPartsBool(frameSet, VT_PB_PA_DISPLACEMENTS, onOff, false, &on);
    RedrawView();
    return PrintMessage("Displacement turned %s", OnOffText(on));
}

int KDSCommandModuleResults::ScaleDisplacements(float factor) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_SCALE_DISPLACEMENTS);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    if (frameSet->GetFrameGenerator()->GetDisplacementResultID() < 0) return PrintError("Displacements not loaded");
    // Zero, negative, NaN and infinite factors are refused; NaN fails because factor > 0 is false
    // for it.
    if (!(factor > 0.0f) || !std::isfinite(factor))
        return PrintError("Illegal displacement scaling factor %g", double(factor));
    // The scale is set on the frame set and redrawn without regenerating the display model.
    frameSet->SetDisplacementScale(factor);
    RedrawView();
    KDSGUIServices::RefreshScaleDisplacementDialog(KDSGetGUIServices());
    return PrintMessage("Scaling displacements by factor %g", double(factor));
}

// --- eigenperiods and animations ----------------------------------------------------------

int KDSCommandModuleResults::ListEigenperiods() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_LIST_EIGENPERIODS);
    KDSProject* project = KDSGetCurrentProject();
    // A missing project is reported through PrintMessage, not PrintError, here and in ModeShape
    // and Animate.
    if (!project) return PrintMessage("No project.");
    if (project->GetEigenPeriodCount() < 1) return PrintMessage("No eigen periods available.");
    VTFloatArray periods;
    if (!project->GetEigenPeriods(periods)) return PrintErrorWithObjectError(*project, "Error getting eigen periods.");
    PrintMessage("Eigen periods:");
    // Lines are numbered from 1, matching the 1-based index ModeShape takes, for example
    // "1:\t0.25".
    for (int i = 0; i < periods.GetNumItems(); ++i) PrintMessage("%d:\t%g", i + 1, double(periods[i]));
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleResults::ModeShape(int index, int steps) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_MODE_SHAPE);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // The index is 1-based, as in the listing; 0 and negative values are refused before the
    // project is asked.
    if (index < 1) return PrintError("Invalid index. Must be 1 or above.");
    // 2 x steps + 1 frames: at least 3, and no more than the mode-shape
    // dialog offers, so one typed line cannot ask for millions of frames.
    if (steps < 1 || steps > kMaxModeShapeSteps)
        return PrintError("Invalid number of steps %d. Must be within [1, %d].", steps, kMaxModeShapeSteps);
    float period = 0.0f;
    // A false result from GetEigenPeriod means the project has no period at this index.
    if (!project->GetEigenPeriod(period, index))
        return PrintErrorWithObjectError(*project, "No such eigen period: %d", index);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // A multi-state animation, as set up by Animate, must first be replaced by a single step
    // through SetStep.
    if (generator->GetStateIDList().GetNumItems() > 1)
        return PrintError("The existing animation must be canceled by selecting a single step.");

    // The frame count is 2 x steps + 1, so steps 1 gives 3 frames and steps 10 gives 21.
    generator->SetNumModeShapeFrames(2 * steps + 1);
    generator->SetDisplacementResultID(KDSProject::ModeToDisplacementId(index));
    // The generator's frame count and displacement ID are already changed when a regeneration
    // failure is reported.
    if (!Regenerate(frameSet, true))
        return PrintErrorWithObjectError(*generator, "Error generating the mode-shape frames of eigen period %d",
                                         index);
    if (KDSView* view = KDSGetCurrentView()) {
        VTAnimationControl* control = view->GetAnimationControl();
        control->CreateDefaultAnimationFrames();
        control->SetAnimationRunning(true);
    }
    KDSGUIServices::RefreshAnimationControl(KDSGetGUIServices());
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleResults::Animate() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_RESULTS_ANIMATE);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    // Maps the project's 1-based step range to state IDs and skips positions outside the state
    // list. For states {10, 20, 30} and range 2 to 5 the IDs are {20, 30}; a range wholly outside
    // gives an empty list.
    const VTIntArray states = StateIDs(project);
    VTIntArray ids;
    for (int position = project->GetFirstStep(); position <= project->GetLastStep(); ++position)
        if (position >= 1 && position <= states.GetNumItems()) ids.Add(states[position - 1]);

    KDSWaitCursor wait;
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Displacement 1 and zero mode-shape frames undo any ModeShape setup before the states are
    // set.
    generator->SetDisplacementResultID(1);
    generator->SetNumModeShapeFrames(0);
    generator->SetStateIDs(ids);
    {
        // Progress in the status bar while the frames are made.
        KDSMainWindow* mainWindow = KDSGetMainWindow();
        // The progress object is destroyed at the end of this block, before the view starts the
        // animation. Without a main window it gets a null status bar.
        KDSProgress progress(mainWindow ? mainWindow->statusBar() : nullptr);
        if (!Regenerate(frameSet, true, &progress))
            return PrintErrorWithObjectError(*generator, "Error generating the frames of the animation");
    }
    if (KDSView* view = KDSGetCurrentView()) {
        VTAnimationControl* control = view->GetAnimationControl();
        control->CreateDefaultAnimationFrames();
        control->SetAnimationRunning(true);
    }
    // The animation control is shown before it is refreshed; the status bar then reads "Ready".
    KDSGUIServices::ShowAnimationControl(KDSGetGUIServices());
    KDSGUIServices::RefreshAnimationControl(KDSGetGUIServices());
    KDSGUIServices::ShowStatusMessage(KDSGetGUIServices(), "Ready");
    return PrintMessage("Animation set up and started.");
}
