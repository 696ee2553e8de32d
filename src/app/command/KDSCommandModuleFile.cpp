#include "KDSCommandModuleFile.h"

#include <cctype>
#include <string>

#include <climits>

#include "KDSApplication.h"
#include "KDSFrameSet.h"
#include "KDSProject.h"
#include "KDSStandInLog.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"
#include "VTOFile.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"

KDSCommandModuleFile::KDSCommandModuleFile() { SetClassTag("KDSCommandModuleFile"); }

KDSCommandModuleFile::~KDSCommandModuleFile() {}

int KDSCommandModuleFile::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}

int KDSCommandModuleFile::OpenStandIn(const char* operation, const VTString& path) {
    KDSStandInLog::Record(std::string(operation) + " " + path.GetStr());
    // A result or model file without an answer set by a test takes the
    // opening road of the document.
    const VTString extension = VTGetExtension(path);
    const bool raf = extension.CompareNoCase(".raf") == 0;
    const bool fem = extension.CompareNoCase(".fem") == 0 || extension.CompareNoCase(".std") == 0;
    if ((raf || fem) && KDSStandInLog::GetAnswer(operation, INT_MIN) == INT_MIN) return OpenDocument(path, fem);
    const int result = KDSStandInLog::GetAnswer(operation, VT_CMD_RESULT_FAILED);
    if (result < VT_CMD_RESULT_DONE && GetHandler()) {
        VTString text;
        text.Format("Could not open '%s': opening files is not available yet.", path.GetStr());
        GetHandler()->PrintError(text, VTString(), nullptr);
    }
    return result;
}

int KDSCommandModuleFile::OpenDocument(const VTString& path, bool modelFile) {
    KDSApplication* application = KDSGetApplication();
    VTDArireAPIInstance* instance = application ? application->GetAPIInstance() : nullptr;
    VTDataManager* dataManager = instance ? instance->GetDataManager() : nullptr;
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    VTFrameSetManager* frameSets = display ? display->GetFrameSetManager() : nullptr;
    KDSView* view = KDSGetCurrentView();
    if (!dataManager || !frameSets) return VT_CMD_RESULT_FAILED;

    // The current document goes first: its frame sets, then the database.
    if (view) view->RemoveFrameSets(0);
    frameSets->m_apFrameSets.RemoveByID(KDSProject::PROJECT_FRAME_SET_ID);
    dataManager->m_apDatabases.RemoveByID(KDSProject::PROJECT_DATABASE_ID);

    KDSProject* project = new KDSProject();
    if (dataManager->m_apDatabases.Add(project) < 0) {
        delete project;
        return VT_CMD_RESULT_FAILED;
    }
    VTErrorBase error;
    const bool opened = modelFile ? project->OpenFem(path, &error) : project->OpenRaf(path, &error);
    if (!opened) {
        dataManager->m_apDatabases.RemoveByID(KDSProject::PROJECT_DATABASE_ID);
        if (GetHandler()) {
            VTString text;
            text.Format(modelFile ? "Error opening model file '%s'\n\n" : "Error opening RAF file '%s'\n\n",
                        path.GetStr());
            VTError held;
            if (error.GetError(held)) text = VTStringFormat("%s%s", text.GetStr(), held.GetText(false, -1).GetStr());
            GetHandler()->PrintError(text, VTString(), nullptr);
        }
        return VT_CMD_RESULT_FAILED;
    }

    VTFrameSet* frameSet = new KDSFrameSet();
    frameSet->SetID(KDSProject::PROJECT_FRAME_SET_ID);
    if (frameSets->AddFrameSet(frameSet) < 0) {
        delete frameSet;
        return VT_CMD_RESULT_FAILED;
    }
    if (view) view->AddFrameSet(frameSet);
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    generator->SetDatabaseID(KDSProject::PROJECT_DATABASE_ID);
    generator->SetStateID(1);
    generator->SetFEMModelID(1);
    if (!generator->GenerateDisplayModel(nullptr, -1, true, false)) {
        if (GetHandler()) {
            VTString text;
            text.Format("Error generating the display model of '%s'", path.GetStr());
            VTError held;
            if (generator->GetError(held, true) || project->GetError(held, true))
                text = VTStringFormat("%s\n\n%s", text.GetStr(), held.GetText(false, -1).GetStr());
            GetHandler()->PrintError(text, VTString(), nullptr);
        }
        // No half-built document stays behind.
        if (view) view->RemoveFrameSets(0);
        frameSets->m_apFrameSets.RemoveByID(KDSProject::PROJECT_FRAME_SET_ID);
        dataManager->m_apDatabases.RemoveByID(KDSProject::PROJECT_DATABASE_ID);
        return VT_CMD_RESULT_FAILED;
    }
    if (view) view->ResetView(true);
    return VT_CMD_RESULT_DONE;
}

int KDSCommandModuleFile::Open(const VTString& path, bool* openedDocument) {
    if (openedDocument) *openedDocument = false;
    const int result = OpenStandIn("KDSCommandModuleFile::Open", path);
    if (result >= VT_CMD_RESULT_DONE && openedDocument) {
        const VTString extension = VTGetExtension(path);
        *openedDocument = extension.CompareNoCase(".raf") == 0 || extension.CompareNoCase(".fem") == 0;
    }
    return result;
}

int KDSCommandModuleFile::OpenRaf(const VTString& path, bool keepView) {
    (void)keepView;
    return OpenStandIn("KDSCommandModuleFile::OpenRaf", path);
}

int KDSCommandModuleFile::OpenFem(const VTString& path) { return OpenStandIn("KDSCommandModuleFile::OpenFem", path); }

bool KDSCommandModuleFile::IsScriptFileName(const VTString& path) {
    std::string name = path.GetStr();
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (name.find(".RAF") != std::string::npos) return false;
    if (name.find(".FEM") != std::string::npos || name.find(".STD") != std::string::npos) return false;
    return name.find(".PFF") != std::string::npos;
}
