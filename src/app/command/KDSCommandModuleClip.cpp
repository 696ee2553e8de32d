/*
 * Implements clipping through a work set of elements held by the current project. The first clip
 * fills the work set; later commands remove single elements, restore one, or remove everything on
 * one side of a plane. The frame generator then shows only the work set (set mode 1) or its
 * complement (set mode 2). Reset returns to set mode 0 with every element visible. Element
 * commands are read in Prepare and run as deferred actions, while the rectangle clips have no case
 * there and are called through their own methods. Every path needs a current project and frame set
 * and rebuilds the display model before redrawing.
 */
#include "KDSCommandModuleClip.h"

#include "KDSApplication.h"
#include "KDSCommandItem.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "KDSWaitCursor.h"
#include "VTODataSets.h"
#include "VTOFrameGenerator.h"
#include "VTOParamParser.h"
#include "VTOPartitionerPlanes.h"

namespace {

// Visible-set ID that selects the work set in the frame generator; ShowClippedModel sets it
// together with set mode 1.
const int kWorkSetId = 2147483647;

void Redraw() {
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(false);
}

void Regenerate(KDSFrameSet* frameSet) {
    // Callers change the generator's visible set or set mode first; the change shows only after
    // this rebuild.
    frameSet->GetFrameGenerator()->GenerateDisplayModel(nullptr, -1, false, false);
}

}  // namespace

KDSCommandModuleClip::KDSCommandModuleClip() { SetClassTag("KDSCommandModuleClip"); }

KDSCommandModuleClip::~KDSCommandModuleClip() {}

KDSCommandModule::Action KDSCommandModuleClip::Prepare(VTCommandItem* item, VTParamParser* parser) {
    // Without its handler the module takes no command.
    if (!GetHandler()) return Action();
    switch (item->GetID()) {
        case CMD_CLIP_ADD:
        case CMD_CLIP_REMOVE: {
            // A missing ID stays -1 and goes to the element lookup like any typed one.
            int elementId = -1;
            parser->GetFirstParam(elementId, VTParamParser::MODE_OPTIONAL);
            if (item->GetID() == CMD_CLIP_ADD) return [this, elementId] { return Add(elementId); };
            return [this, elementId] { return Remove(elementId); };
        }
        case CMD_CLIP_UNDO_ELEMENT_REMOVE: return [this] { return UndoElementRemove(); };
        case CMD_CLIP_RESET: return [this] { return Reset(); };
        case CMD_CLIP_SHOW_COMPLEMENT: return [this] { return ShowComplement(); };
        case CMD_CLIP_SHOW_CLIPPED: return [this] { return ShowClipped(); };
        default: return Action();
    }
}

bool KDSCommandModuleClip::StartClipping(KDSProject* project, KDSFrameSet* frameSet, bool fromVisibleSets) {
    // When the model is already clipped, the work set is kept, so each further clip removes from
    // what is left instead of starting over.
    if (frameSet->IsOnlyWorkSetShown()) return true;
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    VTIntArray sets = generator->GetVisibleSetIDList();
    // Only plane clipping passes fromVisibleSets. When the generator is then in set mode 1, the
    // work set is filled from its visible sets; otherwise FillWorkSet gets null.
    const bool filled =
        fromVisibleSets && generator->GetSetMode() == 1 ? project->FillWorkSet(&sets) : project->FillWorkSet(nullptr);
    if (!filled) PrintErrorWithObjectError(*project, "Couldn't initialize for clipping");
    return filled;
}

void KDSCommandModuleClip::ShowClippedModel(KDSFrameSet* frameSet) {
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // This also switches a complement view (mode 2) back to showing the clipped model.
    generator->SetVisibleSetID(kWorkSetId);
    generator->SetSetMode(1);
    Regenerate(frameSet);
    Redraw();
}

int KDSCommandModuleClip::ChangeElement(int commandId, int elementId, bool add) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    // A missing frame set fails without a message, unlike a missing project.
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    // The typed ID becomes the project's element index. Every later call takes the index, while
    // the messages still show the typed ID.
    const int element = project->GetElementIndex(elementId);
    if (element < 0) return PrintErrorWithObjectError(*project, "No such element ID: %d", elementId);
    // StartClipping has already printed its error, so only the failure code is returned.
    if (!StartClipping(project, frameSet, false)) return VT_CMD_RESULT_FAILED;
    // A one-element list, because SetElementsVisible takes a list.
    VTIntArray elements;
    elements.Add(element);
    if (add) {
        if (!project->AddToWorkSet(element))
            return PrintErrorWithObjectError(*project, "Couldn't add element with ID %d.", elementId);
        // The element is drawn again with its numbers and labels.
        frameSet->SetElementsVisible(elements, true);
        ShowClippedModel(frameSet);
        return PrintMessage("Added element with ID %d.", elementId);
    }
    if (!project->RemoveFromWorkSet(element))
        return PrintErrorWithObjectError(*project, "Couldn't remove element with ID %d.", elementId);
    frameSet->SetElementsVisible(elements, false);
    ShowClippedModel(frameSet);
    // Only removal refreshes the clip dialog; adding an element does not.
    KDSGUIServices::RefreshClipDialog(KDSGetGUIServices());
    return PrintMessage("Removed element with ID %d.", elementId);
}

int KDSCommandModuleClip::Add(int elementId) { return ChangeElement(CMD_CLIP_ADD, elementId, true); }

int KDSCommandModuleClip::Remove(int elementId) { return ChangeElement(CMD_CLIP_REMOVE, elementId, false); }

int KDSCommandModuleClip::UndoElementRemove() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_CLIP_UNDO_ELEMENT_REMOVE);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    if (!StartClipping(project, frameSet, false)) return VT_CMD_RESULT_FAILED;
    // Gives the index of the element put back into the work set, or a negative value when nothing
    // is pending.
    const int element = project->AddPendingToWorkSet();
    if (element < 0) return PrintErrorWithObjectError(*project, "Nothing to undo.");
    VTIntArray elements;
    elements.Add(element);
    frameSet->SetElementsVisible(elements, true);
    ShowClippedModel(frameSet);
    KDSGUIServices::RefreshClipDialog(KDSGetGUIServices());
    return PrintMessage("Element removal undone.");
}

int KDSCommandModuleClip::Reset() {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(CMD_CLIP_RESET);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    project->ClearPendingWorkSetItem();
    frameSet->SetAllElementsVisible(true);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Visible set -1 and set mode 0 replace the work-set selection made by ShowClippedModel.
    generator->SetVisibleSetID(-1);
    generator->SetSetMode(0);
    Regenerate(frameSet);
    KDSGUIServices::RefreshClipDialog(KDSGetGUIServices());
    Redraw();
    return PrintMessage("Clipping was reset.");
}

int KDSCommandModuleClip::SwitchComplement(int commandId, bool complement) {
    VTCommandHandlerCount scope(GetHandler());
    if (GetHandler()) GetHandler()->SetCurrentCommandID(commandId);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    // Both view switches require a clipped model; otherwise they only print a message.
    if (!frameSet->IsOnlyWorkSetShown()) return PrintMessage("The model is currently not clipped.");
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // Going to the complement from mode 1, or back to the clipped model from mode 2, inverts the
    // per-element visibility so it matches the side now shown. Asking for the mode already shown
    // leaves visibility as it is.
    if (generator->GetSetMode() == (complement ? 1 : 2)) frameSet->InvertElementVisibility();
    generator->SetSetMode(complement ? 2 : 1);
    Regenerate(frameSet);
    Redraw();
    KDSGUIServices::RefreshClipDialog(KDSGetGUIServices());
    // PrintMessage's return value is the command's result.
    return PrintMessage(complement ? "Showing complement of clipped model." : "Showing clipped model.");
}

int KDSCommandModuleClip::ShowComplement() { return SwitchComplement(CMD_CLIP_SHOW_COMPLEMENT, true); }

int KDSCommandModuleClip::ShowClipped() { return SwitchComplement(CMD_CLIP_SHOW_CLIPPED, false); }

// --- plane clipping --------------------------------------------------------------------

int KDSCommandModuleClip::ClipTop(const int p[2], const int q[2]) { return ClipByRectangle(p, q, 0); }
// Each side passes its own direction code: top 0, bottom 1, left 2, right 3.
int KDSCommandModuleClip::ClipBottom(const int p[2], const int q[2]) { return ClipByRectangle(p, q, 1); }
int KDSCommandModuleClip::ClipLeft(const int p[2], const int q[2]) { return ClipByRectangle(p, q, 2); }
int KDSCommandModuleClip::ClipRight(const int p[2], const int q[2]) { return ClipByRectangle(p, q, 3); }

int KDSCommandModuleClip::ClipByRectangle(const int p[2], const int q[2], int direction) {
    KDSView* view = KDSGetCurrentView();
    if (!view) return VT_CMD_RESULT_FAILED;
    // The corners are recombined: the first takes p's x and q's y, the second q's x and p's y. For
    // example, p=(10,20) and q=(50,80) give (10,80) and (50,20).
    int first[2] = {p[0], q[1]};
    int second[2] = {q[0], p[1]};
    VTPartitionerPlanes planes;
    // Only the first computed plane is used. No view, or no plane, fails without a message.
    if (!view->ComputeScreenClipPlanes(first, second, direction, planes, true) || planes.GetNumPlanes() < 1)
        return VT_CMD_RESULT_FAILED;
    const VTPlane& plane = planes.GetPlane(0)->GetPlane();
    return PerformClipping(plane.a, plane.b, plane.c, plane.d);
}

int KDSCommandModuleClip::PerformClipping(float a, float b, float c, float d) {
    // Unlike the element commands, no command ID is recorded here, so whatever ID the caller set
    // is kept.
    VTCommandHandlerCount scope(GetHandler());
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return VT_CMD_RESULT_FAILED_SILENT;
    // Mode 2 shows the complement, and clipping it is refused before the work set is touched.
    if (frameSet->GetFrameGenerator()->GetSetMode() == 2)
        return PrintError("Can't clip the complement of the clipped model.");
    // fromVisibleSets is true here, so a first clip in set mode 1 starts from the sets currently
    // shown.
    if (!StartClipping(project, frameSet, true)) return VT_CMD_RESULT_FAILED;

    VTPartitionPlane plane;
    plane.SetPlane(a, b, c, d);
    // Elements on the positive side of the plane or on it are selected, and those are the ones
    // taken out of the work set.
    plane.SetSideFlags(VT_PARTITION_SIDE_POSITIVE | VT_PARTITION_SIDE_ON);
    VTPartitionerPlanes partitioner;
    partitioner.AddPlane(plane);

    // The wait cursor lasts from here to every return below.
    KDSWaitCursor wait;
    VTDataSet selection;
    selection.SetType(VTDataSet::ELEMENT_SET);
    KDSView* view = KDSGetCurrentView();
    // Without a view the selection stays empty.
    if (view) view->SelectByPartitioner(partitioner, selection);
    VTIntArray elements;
    // The IDs are read from the selection before it is removed from the work set, so the same
    // elements can be hidden afterwards.
    if (!project->GetPickedElementIds(selection, &elements))
        return PrintErrorWithObjectError(*project, "Error completing clipped master elements");
    if (!project->RemoveFromWorkSet(selection)) return PrintErrorWithObjectError(*project, "Couldn't clip");
    frameSet->SetElementsVisible(elements, false);
    ShowClippedModel(frameSet);
    // The message's own result is dropped; the command answers done after the dialog refresh.
    PrintMessage("Performed clipping.");
    KDSGUIServices::RefreshClipDialog(KDSGetGUIServices());
    return VT_CMD_RESULT_DONE;
}
