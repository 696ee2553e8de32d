/*
 * Turns the two export commands into deferred actions and writes the loaded data: ExportVtf
 * through a VTFExport whose settings come from the frame generator, ExportVtfx through
 * KDSWriteVTFxFile with the project, frame set and view. For an all-states VTF export the
 * generator is switched to every state of the project's step range and regenerated, and afterwards
 * set back to the first state it showed before.
 */
#include "KDSCommandModuleExport.h"

#include "KDSApplication.h"
#include "KDSCommandItem.h"
#include "KDSFrameSet.h"
#include "KDSMainWindow.h"
#include "KDSProgress.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "KDSWaitCursor.h"
#include "KDSWriteVTFxFile.h"
#include "VTOFrameGenerator.h"
#include "VTOParamParser.h"
#include "VTOVTFExport.h"

KDSCommandModuleExport::KDSCommandModuleExport() { SetClassTag("KDSCommandModuleExport"); }

KDSCommandModuleExport::~KDSCommandModuleExport() {}

KDSCommandModule::Action KDSCommandModuleExport::Prepare(VTCommandItem* item, VTParamParser* parser) {
    switch (item->GetID()) {
        case CMD_EXPORT_VTF: {
            VTString path, which;
            parser->GetFirstParam(path, true, VTParamParser::MODE_PARAM);
            parser->GetNextParam(which, false, VTParamParser::MODE_PARAM);
            which.MakeUpper();
            // Any second word other than "current", in any case and including none at all, selects
            // all states.
            const bool allStates = which.Compare("CURRENT") != 0;
            return [this, path, allStates] { return ExportVtf(path, allStates); };
        }
        case CMD_EXPORT_VTFX: {
            VTString path;
            parser->GetFirstParam(path, true, VTParamParser::MODE_PARAM);
            return [this, path] { return ExportVtfx(path); };
        }
        default: return Action();
    }
}

int KDSCommandModuleExport::ExportVtf(const VTString& path, bool allStates) {
    VTCommandHandlerCount scope(GetHandler());
    ReportCommandID(CMD_EXPORT_VTF);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (!frameSet) return PrintError("No current display data");
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();

    VTIntArray all;
    // One state ID per step position from first to last step; negative IDs are skipped, and a
    // failed Add ends the export.
    for (int position = project->GetFirstStep(); position <= project->GetLastStep(); ++position) {
        const int id = project->GetStateIdAt(position);
        if (id >= 0 && !all.Add(id)) return PrintError("No states to export.");
    }
    // Copied before SetStateIDs changes the generator, so the shown state can be put back
    // afterwards.
    const VTIntArray shown = generator->GetStateIDList();
    if (shown.GetNumItems() != generator->GetStateIDList().GetNumItems()) return PrintError("No states to export.");

    KDSWaitCursor wait;
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    KDSProgress progress(mainWindow ? mainWindow->statusBar() : nullptr);
    if (allStates) {
        generator->SetStateIDs(all);
        generator->GenerateDisplayModel(&progress, -1, true, false);
    }
    const int displacement = generator->GetDisplacementResultID();
    // A displacement result ID above 0 is made into a vector result in the project and then added
    // once to the exported vector results.
    if (displacement > 0) project->CreateVectorResult(displacement, true, false);

    VTFExport exporter;
    exporter.SetFileName(path);
    exporter.GetSettings().GetFromFrameSet(*generator);
    if (displacement > 0) exporter.GetSettings().vectorResultIDs.AddUnique(VTResultID(displacement, -1));
    const bool exported = exporter.Export(*project, &progress);

    // The earlier state is restored before the export result is checked, so a failed export also
    // leaves the frames as they were; only the first of the previously shown states comes back.
    if (allStates && shown.GetNumItems() > 0) {
        VTIntArray first;
        first.Add(shown[0]);
        generator->SetStateIDs(first);
        generator->GenerateDisplayModel(&progress, -1, true, false);
        if (KDSView* view = KDSGetCurrentView()) view->Redraw(true);
    }
    // The exporter's error chain tells what went wrong.
    if (!exported) return PrintErrorWithObjectError(exporter, "Error exporting to VTF file %s", path.GetStr());
    return PrintMessage("Exported %s to file %s.", allStates ? "all states" : "current state", path.GetStr());
}

int KDSCommandModuleExport::ExportVtfx(const VTString& path) {
    VTCommandHandlerCount scope(GetHandler());
    ReportCommandID(CMD_EXPORT_VTFX);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintMessage("No project.");
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    KDSView* view = KDSGetCurrentView();
    if (!frameSet || !view) return PrintError("No current display data");
    if (!KDSWriteVTFxFile(path, project, frameSet, view))
        return PrintError("Error exporting to VTFx file: %s", path.GetStr());
    return PrintMessage("Exported VTFx to file %s.", path.GetStr());
}
