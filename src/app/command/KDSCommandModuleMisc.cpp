/*
 * Runs the commands with IDs 96 to 101. Prepare reads each command's parameters from the parser at
 * once and returns a closure holding copies of them; the closure later calls the matching method.
 * Each method below Prepare opens a VTCommandHandlerCount scope for the handler and sets the
 * current command ID before it prints anything. The node, element and general verification
 * commands share one shape: no document gives a plain message, a failed lookup gives an error with
 * the document's object error, and the text found goes through ShowInInfoDock.
 */
#include "KDSCommandModuleMisc.h"

#include <QApplication>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandItem.h"
#include "KDSFrameSet.h"
#include "KDSInfoWindow.h"
#include "KDSMainWindow.h"
#include "KDSProject.h"
#include "VTOFile.h"
#include "VTOFrameGenerator.h"
#include "VTOParamParser.h"

namespace {

// The text into the information dock, which is shown and raised.
void ShowInInfoDock(const VTString& text) {
    // Nothing happens when there is no main window or no info window, and the verify commands
    // still return done.
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    KDSInfoWindow* info = mainWindow ? mainWindow->GetInfoWindow() : nullptr;
    if (!info) return;
    info->AppendText(text);
    KDSShowDockOf(info);
}

}  // namespace

KDSCommandModuleMisc::KDSCommandModuleMisc() { SetClassTag("KDSCommandModuleMisc"); }

KDSCommandModuleMisc::~KDSCommandModuleMisc() {}

// Any ID outside the six gives an empty Action.
KDSCommandModule::Action KDSCommandModuleMisc::Prepare(VTCommandItem* item, VTParamParser* parser) {
    switch (item->GetID()) {
        case CMD_PCH_TEST:
            return [this] {
                VTCommandHandlerCount scope(GetHandler());
                ReportCommandID(CMD_PCH_TEST);
                return PrintError("Unknown parameters.");
            };
        case CMD_SP_TEST: {
            VTString parameter;
            // The word is copied into the closure, which holds no reference to the parser.
            parser->GetFirstParam(parameter, false, VTParamParser::MODE_PARAM);
            return [this, parameter] { return SpTest(parameter); };
        }
        case CMD_VERIFY_NODE:
        case CMD_VERIFY_ELEMENT: {
            // -1 stays when the optional ID is missing and goes on as the node or element ID.
            int id = -1;
            parser->GetFirstParam(id, VTParamParser::MODE_OPTIONAL);
            if (item->GetID() == CMD_VERIFY_NODE) return [this, id] { return VerifyNode(id); };
            return [this, id] { return VerifyElement(id); };
        }
        case CMD_VERIFY_GENERAL: {
            // Each of the six optional values stays -1 when absent, in the order textInfoId,
            // elementId, end, nodeId, dof, groupId; two parameters 3 and 12 give (3, 12, -1, -1,
            // -1, -1).
            int v[6] = {-1, -1, -1, -1, -1, -1};
            parser->GetFirstParam(v[0], VTParamParser::MODE_OPTIONAL);
            for (int i = 1; i < 6; ++i) parser->GetNextParam(v[i], VTParamParser::MODE_OPTIONAL);
            return [this, v] { return VerifyGeneral(v[0], v[1], v[2], v[3], v[4], v[5]); };
        }
        case CMD_QUIT: return [this] { return Quit(); };
        default: return Action();
    }
}

int KDSCommandModuleMisc::SpTest(const VTString& parameter) {
    VTCommandHandlerCount scope(GetHandler());
    GetHandler()->SetCurrentCommandID(CMD_SP_TEST);
    VTString word(parameter);
    word.Trim();
    word.MakeLower();
    // The word is trimmed and matched without regard to case, so " PWD " runs the pwd branch.
    if (word.CompareNoCase("close") == 0) {
        KDSCommandHandler* handler = dynamic_cast<KDSCommandHandler*>(GetHandler());
        // Closing goes through the handler's file module, which is reached only after the cast to
        // KDSCommandHandler.
        if (handler) handler->GetFileModule()->CloseProject();
        return PrintMessage("Current project closed.");
    }
    if (word.CompareNoCase("pwd") == 0) {
        VTString folder;
        if (!VTGetCurrentFolder(folder)) return PrintError("Couldn't get the working directory.");
        return PrintMessage("Working directory is: %s", folder.GetStr());
    }
    return PrintError("Unknown parameters.");
}

int KDSCommandModuleMisc::VerifyNode(int nodeId) {
    VTCommandHandlerCount scope(GetHandler());
    GetHandler()->SetCurrentCommandID(CMD_VERIFY_NODE);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    // Existence is checked before the verification text is asked for, so a missing node and a
    // failed text lookup give different errors.
    if (project->GetNodeIndex(nodeId) < 0)
        return PrintErrorWithObjectError(*project, "Node with ID %d doesn't exist.", nodeId);
    VTString text;
    if (!project->GetNodeVerificationInfo(text, nodeId))
        return PrintErrorWithObjectError(*project, "Couldn't get info for node with ID %d.", nodeId);
    ShowInInfoDock(text);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleMisc::VerifyElement(int elementId) {
    VTCommandHandlerCount scope(GetHandler());
    GetHandler()->SetCurrentCommandID(CMD_VERIFY_ELEMENT);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    if (project->GetElementIndex(elementId) < 0)
        return PrintErrorWithObjectError(*project, "Element with ID %d doesn't exist.", elementId);
    VTString text;
    if (!project->GetElementVerificationInfo(text, elementId))
        return PrintErrorWithObjectError(*project, "Couldn't get info for element with ID %d.", elementId);
    ShowInInfoDock(text);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleMisc::VerifyGeneral(int textInfoId, int elementId, int end, int nodeId, int dof, int groupId) {
    VTCommandHandlerCount scope(GetHandler());
    GetHandler()->SetCurrentCommandID(CMD_VERIFY_GENERAL);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintErrorWithObjectError(*project, "No current display data");
    const VTIntArray& states = frameSet->GetFrameGenerator()->GetStateIDList();
    // Only the first state of the current frame set's generator is used, and an empty list ends
    // the command with an error.
    if (states.GetNumItems() < 1) return PrintErrorWithObjectError(*project, "No current state");
    VTString text;
    if (!project->GetVerificationTextInfo(text, textInfoId, states[0], elementId, end, nodeId, dof, groupId))
        return PrintErrorWithObjectError(*project, "Couldn't get general verification info.");
    ShowInInfoDock(text);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleMisc::Quit() {
    VTCommandHandlerCount scope(GetHandler());
    GetHandler()->SetCurrentCommandID(CMD_QUIT);
    // Closing the main window ends the program with its usual shutdown.
    QApplication::closeAllWindows();
    return VT_CMD_RESULT_DONE;
}
