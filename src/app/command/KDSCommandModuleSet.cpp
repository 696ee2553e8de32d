/*
 * Runs the set commands. Prepare turns a command item into a deferred action that calls one of the
 * public methods with its parameter already parsed. Show, Hide, ShowSets and HideSets all go
 * through ChangeSets. When only the work set is shown, ChangeSets changes the project's work set
 * and the frame set's element flags; otherwise it changes the frame generator's visible-set list.
 * Every path that changes the display ends in RegenerateAndRedraw, which needs a non-null frame
 * set. EntireModel undoes both kinds of change at once.
 */
#include "KDSCommandModuleSet.h"

#include "KDSApplication.h"
#include "KDSCommandItem.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTODatabaseMetaData.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOParamParser.h"

namespace {

const int kWorkSetId = 2147483647;
// Returned instead of VT_CMD_RESULT_DONE when a command only printed output. Colors returns it
// when the colour source was already as asked. List returns it both after listing and when there
// are no sets.
const int kResultShownAlready = 257;

// The caller must have checked the frame set for null. The display model is rebuilt even when
// there is no current view; only the redraw is skipped then.
void RegenerateAndRedraw(KDSFrameSet* frameSet) {
    frameSet->GetFrameGenerator()->GenerateDisplayModel(nullptr, -1, false, false);
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(false);
}

}  // namespace

KDSCommandModuleSet::KDSCommandModuleSet() { SetClassTag("KDSCommandModuleSet"); }

KDSCommandModuleSet::~KDSCommandModuleSet() {}

// Each returned action captures `this` and its parsed parameter by value. So the parser may be
// gone when the action runs, but the module must still exist. An empty Action means the module has
// no handler or the item's ID is not one of its five commands.
KDSCommandModule::Action KDSCommandModuleSet::Prepare(VTCommandItem* item, VTParamParser* parser) {
    // Without its handler the module takes no command.
    if (!GetHandler()) return Action();
    switch (item->GetID()) {
        case CMD_SET_COLORS: {
            VTString parameter;
            parser->GetFirstParam(parameter, false, VTParamParser::MODE_PARAM);
            return [this, parameter] { return Colors(parameter); };
        }
        case CMD_SET_LIST: return [this] { return List(); };
        case CMD_SET_SHOW:
        case CMD_SET_HIDE: {
            // The ID stays -1 when none is given. So a bare "set show" or "set hide" reaches
            // ChangeSets as every group.
            int setId = -1;
            parser->GetFirstParam(setId, VTParamParser::MODE_OPTIONAL);
            if (item->GetID() == CMD_SET_SHOW) return [this, setId] { return Show(setId); };
            return [this, setId] { return Hide(setId); };
        }
        case CMD_SET_ENTIRE_MODEL: return [this] { return EntireModel(); };
        default: return Action();
    }
}

int KDSCommandModuleSet::Colors(const VTString& parameter) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_SET_COLORS);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // Fails without a message when there is no frame set or it has no part attributes, so nothing
    // is switched on an empty model.
    if (!frameSet || frameSet->GetNumPartAttributes() == 0) return VT_CMD_RESULT_FAILED_SILENT;
    VTString lower(parameter);
    lower.Trim();
    lower.MakeLower();
    // Trimming first makes " OFF " count as off. Any other text, such as "of" or "no", switches
    // colours on.
    const bool on = lower.CompareNoCase("off") != 0;
    for (int i = 0; i < frameSet->GetNumPartAttributes(); ++i) {
        VTFrameSetPartAttributes* attributes = frameSet->GetPartAttributes(i);
        // Every part's fringe type is rewritten, 2 for on and 3 for off, even when the colour
        // source below does not change.
        if (attributes) attributes->SetFringesType(on ? 2 : 3);
    }
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    const int source = on ? 0 : 2;
    // The display is regenerated only when the item colour source (0 for on, 2 for off) actually
    // changes. Calling "set colors off" twice regenerates once and returns 257 the second time.
    const bool changed = generator->GetItemColorSource() != source;
    if (changed) {
        generator->SetItemColorSource(source);
        RegenerateAndRedraw(frameSet);
    }
    PrintMessage("Display of set colors %s", on ? "enabled" : "disabled");
    return changed ? VT_CMD_RESULT_DONE : kResultShownAlready;
}

int KDSCommandModuleSet::List() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_SET_LIST);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // The frame set is needed only for the generator's visible-set list, which marks shown sets.
    // The set records themselves come from the project's metadata.
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    KDSProject* project = KDSGetCurrentProject();
    VTDatabaseMetaData* meta = project ? project->GetMetaData() : nullptr;
    if (!meta) return PrintError("No current project data");
    const int count = meta->m_apSetInfo.GetNumItems();
    if (count == 0) {
        PrintMessage("No sets available.");
        return kResultShownAlready;
    }
    const VTIntArray& visible = frameSet->GetFrameGenerator()->GetVisibleSetIDList();
    for (int i = 0; i < count; ++i) {
        const VTDataSetInfo* info = meta->m_apSetInfo[i];
        if (!info) continue;
        bool shown = false;
        // Each set is looked up in the visible list by a linear scan. A match adds "(*)" after its
        // 1-based position: a second record with ID 7 that is visible prints "Set 2(*): ID 7,
        // ...". A null record is skipped but still uses up a position number.
        for (int k = 0; k < visible.GetNumItems() && !shown; ++k) shown = visible[k] == info->m_iID;
        // Item type 4 prints as element; every other type prints as node.
        PrintMessage("Set %d%s: ID %d, \"%s\", item type %s, #items %d", i + 1, shown ? "(*)" : "", info->m_iID,
                     info->m_sName.GetStr(), info->m_type == 4 ? "element" : "node", info->m_iNumItems);
    }
    return kResultShownAlready;
}

// Returns VT_CMD_RESULT_DONE only after regenerating the display; every early return leaves the
// display as it was. The "No project." paths return whatever PrintMessage returns, not a failure
// code.
int KDSCommandModuleSet::ChangeSets(const VTIntArray& setIds, bool show, bool expandAll) {
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    KDSProject* project = KDSGetCurrentProject();
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();

    if (frameSet->IsOnlyWorkSetShown()) {
        // The clipped model: the work set and the element flags change.
        if (!project) return PrintMessage("No project.");
        VTIntArray elements;
        // The sets' element lists are gathered before the work set changes. A failed lookup
        // therefore returns before the project or the element flags are touched.
        if (!project->GetSetElementLists(elements, setIds)) return VT_CMD_RESULT_FAILED;
        const bool changed = show ? project->AddSetsToWorkSet(setIds) : project->RemoveSetsFromWorkSet(setIds);
        // An add or remove that changes nothing counts as failure, and the element flags are left
        // as they were.
        if (!changed) return VT_CMD_RESULT_FAILED;
        frameSet->SetElementsVisible(elements, show);
    } else {
        const int mode = generator->GetSetMode();
        // In any set mode other than 1 or 2, such as the 0 that EntireModel leaves, the visible
        // list is first filled with every element group. Hiding one set then removes it from the
        // whole model rather than from an unfilled list.
        if (!show && mode != 1 && mode != 2) {
            // Hiding starts from every group visible.
            if (!project) return PrintMessage("No project.");
            VTIntArray groups;
            project->GetElementGroupNumbers(groups);
            generator->SetVisibleSetIDs(groups);
        }
        for (int i = 0; i < setIds.GetNumItems(); ++i) {
            const int id = setIds[i];
            // With expandAll on, a negative ID shows every element group. When hiding, it instead
            // sets the visible list to the single ID -1.
            if (id < 0 && expandAll) {
                if (show) {
                    if (!project) return PrintMessage("No project.");
                    VTIntArray groups;
                    project->GetElementGroupNumbers(groups);
                    generator->SetVisibleSetIDs(groups);
                } else {
                    generator->SetVisibleSetID(-1);
                }
            } else if (id > 0 || (expandAll && id == 0)) {
                if (show)
                    generator->AddVisibleSetID(id);
                else
                    generator->RemoveVisibleSetID(id);
            }
        }
        // Set mode 1 is in place before the frame set applies the visible list. The call after the
        // branch gives the clipped path the same mode, so both paths regenerate in mode 1.
        generator->SetSetMode(1);
        frameSet->ApplySetVisibility();
    }
    generator->SetSetMode(1);
    RegenerateAndRedraw(frameSet);
    return VT_CMD_RESULT_DONE;
}

// A single ID goes through ChangeSets with expandAll on. Any result other than DONE, including the
// return value of a "No project." message, is passed back without the success message.
int KDSCommandModuleSet::Show(int setId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_SET_SHOW);
    VTIntArray ids;
    ids.Add(setId);
    const int result = ChangeSets(ids, true, true);
    if (result != VT_CMD_RESULT_DONE) return result;
    return setId < 0 ? PrintMessage("All sets set visible.") : PrintMessage("Set with ID %d set visible.", setId);
}

int KDSCommandModuleSet::Hide(int setId) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_SET_HIDE);
    VTIntArray ids;
    ids.Add(setId);
    const int result = ChangeSets(ids, false, true);
    if (result != VT_CMD_RESULT_DONE) return result;
    return setId < 0 ? PrintMessage("All sets hidden.") : PrintMessage("Set with ID %d hidden.", setId);
}

// Unlike Show and Hide, this sets no current command ID and turns expandAll off, so the listed IDs
// are applied as they stand.
int KDSCommandModuleSet::ShowSets(const VTIntArray& setIds) {
    VTCommandHandlerCount scope(GetHandler());
    const int result = ChangeSets(setIds, true, false);
    return result == VT_CMD_RESULT_DONE ? PrintMessage("Sets were set visible.") : result;
}

int KDSCommandModuleSet::HideSets(const VTIntArray& setIds) {
    VTCommandHandlerCount scope(GetHandler());
    const int result = ChangeSets(setIds, false, false);
    return result == VT_CMD_RESULT_DONE ? PrintMessage("Sets were hidden.") : result;
}

// Resets both kinds of state that ChangeSets uses: every element flag becomes visible, the visible
// list goes back to -1 and the set mode to 0. A later Hide then starts from every group again.
int KDSCommandModuleSet::EntireModel() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_SET_ENTIRE_MODEL);
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    frameSet->SetAllElementsVisible(true);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetVisibleSetID(-1);
    generator->SetSetMode(0);
    RegenerateAndRedraw(frameSet);
    return PrintMessage("Showing the entire model.");
}
