/*
 * Opens result and model files, runs command files, loads labels and saves or loads view-attribute
 * files for the file commands. Open picks a road by markers in the path; OpenDocument saves the
 * retained view state, clears the GUI and all frame sets and documents, makes a new KDSProject and
 * KDSFrameSet under fixed IDs, reads the file and generates the display, then restores the
 * retained state and updates a visible Pelar analysis control. CreateProject, InitDisplayAfterOpen
 * and ClearFrameSets share the document and frame set only through the API instance's managers and
 * those fixed IDs. The view-attribute file is text with a projection line and a VIEWSPEC line of
 * nine numbers.
 */
#include "KDSCommandModuleFile.h"

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <new>

#include <QStringList>

#include "KDSAnalysisControl.h"
#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSCommandModuleResults.h"
#include "KDSDialogService.h"
#include "KDSFrameSet.h"
#include "KDSGUIServices.h"
#include "KDSMainWindow.h"
#include "KDSNewFileSettings.h"
#include "KDSProject.h"
#include "KDSQStringToVTString.h"
#include "KDSRetainedViewState.h"
#include "KDSView.h"
#include "KDSWaitCursor.h"
#include "VTOAPIInstance.h"
#include "VTOAPIPropertyIDs.h"
#include "VTODataManager.h"
#include "VTOFile.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSetManager.h"
#include "VTONavigationHandler.h"
#include "VTOParamParser.h"

namespace {

// Case-insensitive and anywhere in the path, not only at its end, so "model.fem.bak" counts as a
// model file.
bool ContainsUpper(const VTString& path, const char* text) { return path.Upper().Find(text) >= 0; }

// Null-tolerant accessors: a missing instance or manager gives null.
VTDataManager* DataManagerOf(VTDArireAPIInstance* instance) { return instance ? instance->GetDataManager() : nullptr; }

VTFrameSetManager* FrameSetManagerOf(VTDArireAPIInstance* instance) {
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    return display ? display->GetFrameSetManager() : nullptr;
}

// The Pelar analysis-control dialog when it exists and is visible.
KDSAnalysisControl* VisiblePelarAnalysisControl() {
    KDSMainWindow* mainWindow = KDSGetMainWindow();
    KDSAnalysisControl* control = mainWindow ? mainWindow->GetPelarAnalysisControl() : nullptr;
    return control && control->isVisible() ? control : nullptr;
}

}  // namespace

KDSCommandModuleFile::KDSCommandModuleFile() { SetClassTag("KDSCommandModuleFile"); }

KDSCommandModuleFile::~KDSCommandModuleFile() {}

// IDs outside CMD_OPEN to CMD_LOAD_LABELS give an empty Action; every ID inside reads the same
// single path parameter.
KDSCommandModule::Action KDSCommandModuleFile::Prepare(VTCommandItem* item, VTParamParser* parser) {
    const int id = item->GetID();
    if (id < CMD_OPEN || id > CMD_LOAD_LABELS) return Action();
    VTString path;
    parser->GetFirstParam(path, true, VTParamParser::MODE_PARAM);
    // A quoted name keeps its blanks and commas; the quotes are not part of it.
    if (path.GetLength() >= 2 && path.GetStr()[0] == '"' && path.GetStr()[path.GetLength() - 1] == '"')
        path = path.SubString(1, path.GetLength() - 2);
    switch (id) {
        case CMD_OPEN: return [this, path] { return Open(path); };
        case CMD_OPEN_RAF: return [this, path] { return OpenRaf(path, false); };
        case CMD_OPEN_FEM: return [this, path] { return OpenFem(path); };
        case CMD_SAVE_VIEW_ATTRIBUTES: return [this, path] { return SaveViewAttributes(path); };
        case CMD_LOAD_VIEW_ATTRIBUTES: return [this, path] { return LoadViewAttributes(path); };
        // Any ID in the range other than the five named above runs LoadLabels.
        default: return [this, path] { return LoadLabels(path); };
    }
}

// Only a successful stat is required, so a folder counts as existing; an empty path is refused
// before stat is called.
bool KDSCommandModuleFile::FileExists(const VTString& path) {
    struct stat st;
    return !path.IsEmpty() && ::stat(path.GetStr(), &st) == 0;
}

bool KDSCommandModuleFile::IsModelFileName(const VTString& path) {
    return ContainsUpper(path, ".FEM") || ContainsUpper(path, ".STD");
}

bool KDSCommandModuleFile::IsScriptFileName(const VTString& path) {
    // ".PFF" counts only when no ".RAF" or model marker is present, so "job.pff.raf" is not a
    // script.
    if (ContainsUpper(path, ".RAF") || IsModelFileName(path)) return false;
    return ContainsUpper(path, ".PFF");
}

void KDSCommandModuleFile::RedrawView() {
    if (KDSView* view = KDSGetCurrentView()) view->Redraw(false);
}

// --- open by name ----------------------------------------------------------------

int KDSCommandModuleFile::Open(const VTString& path, bool* openedDocument) {
    // Stays false unless a result or model road is taken; it turns true even when that open then
    // fails.
    if (openedDocument) *openedDocument = false;
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(CMD_OPEN);
    if (!FileExists(path)) return PrintError("File '%s' does not exist.", path.GetStr());

    int result = VT_CMD_RESULT_FAILED;
    // The order matters: ".RAF" wins over the model markers and ".PFF", so "a.raf.fem" opens as a
    // result file.
    if (ContainsUpper(path, ".RAF")) {
        if (openedDocument) *openedDocument = true;
        result = OpenRaf(path, false);
    } else if (IsModelFileName(path)) {
        if (openedDocument) *openedDocument = true;
        result = OpenFem(path);
    } else if (ContainsUpper(path, ".PFF")) {
        // The handler refuses a command file that is already running, so a
        // script that opens itself ends with an error.
        result = m_pHandler ? m_pHandler->ExecuteCommandFile(path, 1) : VT_CMD_RESULT_FAILED;
    } else {
        KDSMainWindow* mainWindow = KDSGetMainWindow();
        if (mainWindow) mainWindow->activateWindow();
        QString text = QString::fromLatin1("Unrecognized file type: '%1'.").arg(KDSVTPathToQString(path));
        text += QStringLiteral("\nWould you like to open the file in a text editor?");
        const int choice = KDSGetDialogService()->ShowMessageBox(mainWindow, KDSDialogService::INFORMATION,
                                                                 QStringLiteral("Open File"), text,
                                                                 QStringList() << "Yes"
                                                                               << "No",
                                                                 1);
        // Only the first button, "Yes" (choice 0), goes on to the text editor; any other choice
        // fails with no message and no log line.
        if (choice != 0) return VT_CMD_RESULT_FAILED;
        if (mainWindow) mainWindow->OpenInTextEditor(path);
        result = VT_CMD_RESULT_DONE;
    }
    // The path is logged only for a result at or above VT_CMD_RESULT_DONE.
    if (result >= VT_CMD_RESULT_DONE) LogCommand("%s", path.GetStr());
    return result;
}

// --- the result and model roads ------------------------------------------------------

int KDSCommandModuleFile::OpenRaf(const VTString& path, bool keepView) {
    return OpenDocument(CMD_OPEN_RAF, path, false, keepView);
}

int KDSCommandModuleFile::OpenFem(const VTString& path) { return OpenDocument(CMD_OPEN_FEM, path, true, false); }

// Shared road for result and model files: modelFile selects the reader, and keepView only changes
// what happens for result files.
int KDSCommandModuleFile::OpenDocument(int commandID, const VTString& path, bool modelFile, bool keepView) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(commandID);
    // A missing file stops before anything is closed.
    if (!FileExists(path)) return PrintError("File '%s' does not exist.", path.GetStr());

    KDSWaitCursor wait;
    // The retained state is read from the current frame set and view, so it must be saved before
    // ClearFrameSets removes them.
    SaveRetainedViewState();
    KDSGUIServices::ClearBeforeModelLoad(KDSGetGUIServices());
    ClearFrameSets();

    VTErrorBase error;
    KDSProject* project = CreateProject();
    bool opened = false;
    // Without a project the error object gets its own message and the failure path below runs.
    if (!project) {
        error.SetError("KDSCommandModuleFile::OpenDocument", 1002, "The document or its frame set could not be made");
    } else {
        opened = modelFile ? project->OpenFem(path, &error) : project->OpenRaf(path, &error);
        // A document whose display cannot be made is no opened document.
        if (opened) opened = InitDisplayAfterOpen(path, &error);
    }
    // Any failure removes the half-made frame set and document again, refreshes the GUI for the
    // empty state and prints the file error followed by the text of the held error.
    if (!opened) {
        ClearFrameSets();
        KDSGUIServices::RefreshAfterFailedLoad(KDSGetGUIServices());
        RedrawView();
        VTString text;
        text.Format(modelFile ? "Error opening FEM file '%s'\n\n" : "Error opening RAF file '%s'\n\n", path.GetStr());
        VTError held;
        if (error.GetError(held, true)) text += held.GetText(false, -1);
        return PrintError("%s", text.GetStr());
    }

    KDSGUIServices::RefreshAfterModelLoad(KDSGetGUIServices());
    // A model file restores the retained state every time; a result file only when keepView is
    // false, otherwise SyncAnalysisControl keeps the analysis control's viewpoint.
    if (modelFile) {
        RestoreRetainedViewState();
        if (KDSAnalysisControl* control = VisiblePelarAnalysisControl()) control->TakeModelFileFromProject();
    } else {
        if (!keepView) RestoreRetainedViewState();
        SyncAnalysisControl(keepView);
    }
    RedrawView();
    PrintMessage(modelFile ? "Model file %s opened" : "Result file %s opened", path.GetStr());
    // A result file opened with keepView writes no log line.
    if (modelFile || !keepView) LogCommand("%s", path.GetStr());
    return VT_CMD_RESULT_DONE;
}

// Makes the one document and the one frame set under the fixed IDs that InitDisplayAfterOpen later
// looks them up by; returns null on any failure.
KDSProject* KDSCommandModuleFile::CreateProject() {
    VTDataManager* dataManager = DataManagerOf(m_pAPIInstance);
    VTFrameSetManager* frameSets = FrameSetManagerOf(m_pAPIInstance);
    if (!dataManager || !frameSets) return nullptr;

    // std::nothrow turns an allocation failure into a null result instead of an exception.
    KDSProject* project = new (std::nothrow) KDSProject();
    if (!project) return nullptr;
    project->SetID(KDSProject::PROJECT_DATABASE_ID);
    // The data manager owns the document from here on.
    if (dataManager->m_apDatabases.Add(project) < 0) {
        delete project;
        return nullptr;
    }
    KDSFrameSet* frameSet = new (std::nothrow) KDSFrameSet();
    if (!frameSet) return nullptr;
    frameSet->SetID(KDSProject::PROJECT_FRAME_SET_ID);
    // A frame set the manager refuses is deleted here, as nothing else holds it yet.
    if (frameSets->AddFrameSet(frameSet) < 0) {
        delete frameSet;
        return nullptr;
    }
    // The frame set is attached to the current view when one exists.
    if (KDSView* view = KDSGetCurrentView()) view->AddFrameSet(frameSet);
    return project;
}

// The view's frame sets are removed before the managers' arrays are cleared; preferences are
// applied again only when the view had frame sets.
void KDSCommandModuleFile::ClearFrameSets() {
    if (KDSView* view = KDSGetCurrentView()) {
        if (view->GetNumFrameSets() > 0) {
            view->RemoveFrameSets(0);
            view->ApplyPreferences();
        }
    }
    if (VTFrameSetManager* frameSets = FrameSetManagerOf(m_pAPIInstance)) frameSets->m_apFrameSets.Clear();
    if (VTDataManager* dataManager = DataManagerOf(m_pAPIInstance)) dataManager->m_apDatabases.Clear();
}

bool KDSCommandModuleFile::InitDisplayAfterOpen(const VTString& path, VTErrorBase* error) {
    KDSWaitCursor wait;
    VTSetCurrentFolderFromPath(path);

    // The frame set and document are found again by their fixed IDs rather than passed in.
    VTFrameSetManager* frameSets = FrameSetManagerOf(m_pAPIInstance);
    VTFrameSet* frameSet = frameSets ? frameSets->m_apFrameSets.FindByID(KDSProject::PROJECT_FRAME_SET_ID) : nullptr;
    VTDataManager* dataManager = DataManagerOf(m_pAPIInstance);
    KDSProject* project =
        dataManager ? dynamic_cast<KDSProject*>(dataManager->m_apDatabases.FindByID(KDSProject::PROJECT_DATABASE_ID))
                    : nullptr;
    if (!frameSet || !project) {
        if (error)
            error->SetError("KDSCommandModuleFile::InitDisplayAfterOpen", 1001, "No document and frame set to display");
        return false;
    }
    VTFrameGenerator* generator = frameSet->GetFrameGenerator();
    // The generator shows the new document at state 1 and model 1; displacement result 1 is set
    // only for a document with steps.
    generator->SetDatabaseID(KDSProject::PROJECT_DATABASE_ID);
    generator->SetStateID(1);
    generator->SetFEMModelID(1);
    if (project->m_hasSteps) generator->SetDisplacementResultID(1);
    if (!generator->GenerateDisplayModel(nullptr, -1, true, false)) {
        if (error) {
            VTError held;
            // The first error found is copied, checked in the order generator, document, frame
            // set; with none, a general message with code 1500 is set.
            if (generator->GetError(held, true) || project->GetError(held, true) || frameSet->GetError(held, true))
                error->SetErrorText("KDSCommandModuleFile::InitDisplayAfterOpen", held.GetCode(), held.GetMessage());
            else
                error->SetError("KDSCommandModuleFile::InitDisplayAfterOpen", 1500,
                                "The display model could not be generated");
        }
        return false;
    }
    // Displacements are switched on for all parts (index 0 to the open end) exactly when the
    // document has steps.
    frameSet->SetCommonPartAttributeBool(VT_PB_PA_DISPLACEMENTS, project->m_hasSteps, 0, -1);

    KDSView* view = KDSGetCurrentView();
    if (view) {
        view->ResetView(false);
        // The legend is shown only when the document has more than one part.
        view->GetSettings()->SetShowLegend(project->GetMaxNumParts(nullptr, nullptr, nullptr) > 1);
        VTString heading;
        project->GetAnalysisHeading(heading);
        // The title is the heading's first line, trimmed: "Beam test\nload 2" becomes "Beam test".
        const int lineFeed = heading.FindChar('\n');
        if (lineFeed >= 0) heading = heading.Left(lineFeed);
        heading.Trim();
        view->SetTitle(heading);
    }
    return true;
}

// --- the retained view state --------------------------------------------------------

void KDSCommandModuleFile::SaveRetainedViewState() {
    KDSApplication* application = KDSGetApplication();
    KDSNewFileSettings* settings = application ? application->GetNewFileSettings() : nullptr;
    // Without new-file settings nothing is saved; otherwise a new state always replaces the
    // previous one, empty when no frame set exists.
    if (!settings) return;
    KDSRetainedViewState state;
    KDSFrameSet* frameSet = KDSGetCurrentFrameSet();
    if (frameSet) {
        VTFrameGenerator* generator = frameSet->GetFrameGenerator();
        // A fringe result ID of -1 means none and is not kept.
        if (generator->GetFringeResultID().resultID != -1) state.SetId(generator->GetFringeResultID().resultID);
        const VTFloatRange& range = frameSet->GetUserScalarRange();
        // The user range is kept only when min is not above max and both lie inside ±1e30, so 0 to
        // 250 is kept while a range with min 1e30 is not.
        if (range.min <= range.max && range.min < 1e30f && range.max > -1e30f) state.SetPair(range);
        VTIntArray states;
        // The step is kept only when exactly one state is shown.
        if (generator->GetStateIDs(states) && states.GetNumItems() == 1) state.SetStep(states[0]);
        KDSView* view = KDSGetCurrentView();
        VTNavigationHandler* navigation = view ? view->GetNavigationHandler() : nullptr;
        VTLookAtSpec lookAt;
        if (navigation && navigation->GetLookAt(lookAt)) {
            const bool perspective = view->IsPerspectiveProjection();
            // The stored zoom is the angle in perspective projection and the ortho zoom otherwise.
            state.SetCamera(perspective, perspective ? view->GetPerspectiveAngle() : view->GetOrthoZoom(), lookAt);
        }
    }
    settings->SetRetainedState(state);
}

void KDSCommandModuleFile::RestoreRetainedViewState() {
    KDSApplication* application = KDSGetApplication();
    KDSNewFileSettings* settings = application ? application->GetNewFileSettings() : nullptr;
    // Restoring needs the settings enabled and a retained state; each part is further gated by its
    // own keep flag.
    if (!settings || !settings->IsEnabled() || !settings->HasRetainedState()) return;
    const KDSRetainedViewState state = settings->GetRetainedState();
    KDSCommandHandler* handler = dynamic_cast<KDSCommandHandler*>(m_pHandler);
    KDSCommandModuleResults* results = handler ? handler->GetResultsModule() : nullptr;

    if (results && settings->GetKeepFlag(KDSNewFileSettings::KEEP_SCALAR_RESULT) && state.HasId()) {
        // The fringe range is restored only after the fringe itself was selected successfully.
        if (results->SelectFringe(state.GetId()) == VT_CMD_RESULT_DONE &&
            settings->GetKeepFlag(KDSNewFileSettings::KEEP_FRINGE_RANGE) && state.HasPair())
            results->SetFringeRange(state.GetPair().min, state.GetPair().max);
    }
    if (results && settings->GetKeepFlag(KDSNewFileSettings::KEEP_STEP_NUMBER) && state.HasStep())
        results->SetStep(state.GetStep());

    KDSView* view = KDSGetCurrentView();
    if (view && settings->GetKeepFlag(KDSNewFileSettings::KEEP_VIEWPOINT) && state.HasCamera()) {
        bool perspective = false;
        double zoom = 0.0;
        VTLookAtSpec lookAt;
        state.GetCamera(perspective, zoom, lookAt);
        // The projection is set before its zoom and before the viewpoint, the same pairing the
        // state was saved with.
        view->SetPerspectiveProjection(perspective, false);
        if (perspective)
            view->SetPerspectiveAngle(zoom);
        else
            view->SetOrthoZoom(zoom);
        view->SetViewpoint(lookAt);
    }
}

// Only a visible Pelar analysis control takes part. With keepView its stored viewpoint is applied
// when valid; otherwise it is seeded with the view's current viewpoint, which a later keepView
// open then reuses.
void KDSCommandModuleFile::SyncAnalysisControl(bool keepView) {
    KDSAnalysisControl* control = VisiblePelarAnalysisControl();
    if (!control) return;
    control->TakeModelFileFromProject();
    if (!keepView) return;
    KDSView* view = KDSGetCurrentView();
    if (!view) return;
    const VTLookAtSpec kept = control->GetViewpoint();
    if (kept.IsValid()) {
        view->SetViewpoint(kept);
        return;
    }
    VTLookAtSpec current;
    if (view->GetNavigationHandler() && view->GetNavigationHandler()->GetLookAt(current))
        control->SetViewpoint(current);
}

// --- labels, model writing and closing ---------------------------------------------

int KDSCommandModuleFile::LoadLabels(const VTString& path) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(CMD_LOAD_LABELS);
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return PrintError("No project open");
    VTString message;
    bool invalidIds = false;
    // On failure the message filled by the project is the error text.
    if (!project->LoadLabels(path, &message, &invalidIds)) return PrintError("%s", message.GetStr());
    if (KDSMainWindow* mainWindow = KDSGetMainWindow()) mainWindow->ShowLabelsDialog();
    PrintMessage("Labels loaded from file '%s'.", path.GetStr());
    // A load that succeeded but left a message prints the success line and still returns the error
    // result for that message.
    if (!message.IsEmpty()) return PrintError("%s", message.GetStr());
    return VT_CMD_RESULT_DONE;
}

// Sets no command scope or ID; without a project it fails silently, and only a write failure
// prints an error.
int KDSCommandModuleFile::WriteModelFile(const VTString& path) {
    KDSProject* project = KDSGetCurrentProject();
    if (!project) return VT_CMD_RESULT_FAILED;
    if (project->WriteModelToFile(path)) return VT_CMD_RESULT_DONE;
    return PrintError("Error writing model to file '%s'.", path.GetStr());
}

int KDSCommandModuleFile::CloseProject() {
    // Same teardown as the start of OpenDocument, saving the retained state first so the next
    // opened file can restore it.
    SaveRetainedViewState();
    KDSGUIServices::ClearBeforeModelLoad(KDSGetGUIServices());
    ClearFrameSets();
    KDSGUIServices::RefreshAfterFailedLoad(KDSGetGUIServices());
    RedrawView();
    return VT_CMD_RESULT_DONE;
}

// --- view attribute files ------------------------------------------------------------

namespace {

// Reads up to `maximum` numbers from the text, as many as convert in a row;
// `finite` turns false when one of them (as a float) is not finite.
int ReadNumbers(const char* text, double* values, int maximum, bool* finite) {
    *finite = true;
    // Reading stops at the first text that is not a number: "1 2 x 3" gives a count of 2. A value
    // finite as a double but not as a float, such as 1e39, clears finite.
    int count = 0;
    const char* position = text;
    while (count < maximum) {
        char* end = nullptr;
        const double value = std::strtod(position, &end);
        if (end == position) break;
        if (!std::isfinite(value) || !std::isfinite(static_cast<float>(value))) *finite = false;
        values[count++] = value;
        position = end;
    }
    return count;
}

}  // namespace

int KDSCommandModuleFile::SaveViewAttributes(const VTString& path) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(CMD_SAVE_VIEW_ATTRIBUTES);
    KDSView* view = KDSGetCurrentView();
    if (!KDSGetCurrentProject() || !view) return PrintError("No project open");

    VTASCIIFile file;
    if (!file.Open(path, VT_FILE_WRITE | VT_FILE_TEXT))
        return PrintError("Couldn't open file %s for writing.", path.GetStr());
    // %g writes six significant digits, so a reloaded camera can differ slightly from the saved
    // one.
    bool written = view->IsPerspectiveProjection()
                       ? file.WriteLine(VTStringFormat("PERSPECTIVE_FOV %g", view->GetPerspectiveAngle()))
                       : file.WriteLine(VTStringFormat("PARALLEL_FRUSTUM_HEIGHT %g", view->GetOrthoZoom()));
    VTVector eye, reference, up;
    view->GetViewpoint(&eye, &reference, &up);
    written = written && file.WriteLine(VTStringFormat("VIEWSPEC %g %g %g %g %g %g %g %g %g", eye.x, eye.y, eye.z,
                                                       reference.x, reference.y, reference.z, up.x, up.y, up.z));
    // Each write runs only while the earlier ones succeeded; the file's error state is checked
    // again after closing.
    written = written && file.Flush();
    file.Close();
    if (!written || file.HasError()) return PrintError("Error writing to file %s.", path.GetStr());
    return PrintMessage("View attributes saved to file %s.", path.GetStr());
}

int KDSCommandModuleFile::LoadViewAttributes(const VTString& path) {
    VTCommandHandlerCount scope(m_pHandler);
    ReportCommandID(CMD_LOAD_VIEW_ATTRIBUTES);
    KDSView* view = KDSGetCurrentView();
    if (!KDSGetCurrentProject() || !view) return PrintError("No project open");

    // Text files only: a folder or a character device is refused like an
    // unreadable file.
    VTASCIIFile file;
    if (!file.Open(path, VT_FILE_READ | VT_FILE_TEXT))
        return PrintError("Couldn't open file %s for reading.", path.GetStr());

    enum { NONE, PERSPECTIVE, PARALLEL };
    VTLookAtSpec lookAt;
    int projection = NONE;
    // DBL_MAX marks a zoom that was not given; it fails the zoom <= 1e308 test below.
    double zoom = DBL_MAX;
    VTString line;
    while (file.ReadLine(line)) {
        VTString keyword = line.GetFirstWord();
        keyword.MakeUpper();
        const VTString rest = line.GetRemainder();
        double values[9];
        bool finite = true;
        if (keyword.Compare("VIEWSPEC") == 0) {
            // A VIEWSPEC line needs nine numbers, all finite as floats, or the whole load fails; a
            // later VIEWSPEC line replaces an earlier one.
            if (ReadNumbers(rest.GetStr(), values, 9, &finite) < 9 || !finite) {
                file.Close();
                return PrintError("Bad view specification");
            }
            lookAt.eye =
                VTVector(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]));
            lookAt.reference =
                VTVector(static_cast<float>(values[3]), static_cast<float>(values[4]), static_cast<float>(values[5]));
            lookAt.up =
                VTVector(static_cast<float>(values[6]), static_cast<float>(values[7]), static_cast<float>(values[8]));
        } else if (keyword.Compare("PERSPECTIVE_FOV") == 0 || keyword.Compare("PARALLEL_FRUSTUM_HEIGHT") == 0) {
            // A projection line without a number is skipped, while a non-finite number fails the
            // load.
            if (ReadNumbers(rest.GetStr(), values, 1, &finite) < 1) continue;
            if (!finite) {
                file.Close();
                return PrintError("Bad view specification");
            }
            const bool perspective = keyword.Compare("PERSPECTIVE_FOV") == 0;
            // An angle outside 0 to 180 degrees or a height not above 0
            // would give the camera no usable zoom: it counts as not given.
            const bool usable = perspective ? values[0] > 0.0 && values[0] < 180.0 : values[0] > 0.0;
            // The last projection line wins, and an unusable one resets an earlier usable one to
            // not given.
            projection = usable ? (perspective ? PERSPECTIVE : PARALLEL) : NONE;
            zoom = usable ? values[0] : DBL_MAX;
        }
    }
    const bool readError = file.HasError();
    file.Close();
    // A read error is reported with the same message as a failed open.
    if (readError) return PrintError("Couldn't open file %s for reading.", path.GetStr());
    // Nothing in the view changes unless the read look-at spec is valid.
    if (!lookAt.IsValid()) return PrintError("Missing view specification.");

    // Without a usable projection line the view keeps its projection and zoom, and only a warning
    // is printed.
    if (projection != NONE && zoom <= 1e308) {
        view->SetPerspectiveProjection(projection == PERSPECTIVE, false);
        if (projection == PERSPECTIVE)
            view->SetPerspectiveAngle(zoom);
        else
            view->SetOrthoZoom(zoom);
    } else {
        PrintWarning("Projection was not specified, resulting camera viewpoint may not be correct");
    }
    view->SetViewpoint(lookAt);
    view->Redraw(false);
    // The toolbar actions are refreshed after the camera change.
    if (KDSMainWindow* mainWindow = KDSGetMainWindow()) mainWindow->RefreshAllToolbarActions();
    return PrintMessage("View attributes loaded from file '%s'.", path.GetStr());
}
