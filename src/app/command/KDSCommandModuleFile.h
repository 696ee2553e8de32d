// The file command module: the built-in commands 1 to 6 ("open", "open raf",
// "open fem", "save viewattributes", "load viewattributes", "load labels").
// It is the one road by which result and model files open: the File menu,
// recent files, dropped files, the command line, the reload after an analysis
// run and the typed or scripted commands all end here. An open closes the
// current document, creates the new document (database 10) with its frame set
// (11) in the current view, opens the file, prepares the display, carries the
// view settings chosen in the preferences over from the previous file and
// reports in the command window.
#pragma once

#include "KDSCommandModule.h"
#include "KDSFileOpener.h"

class KDSProject;
class VTErrorBase;

class KDSCommandModuleFile : public KDSCommandModule, public KDSFileOpener {
public:
    enum {
        CMD_OPEN = 1,
        CMD_OPEN_RAF = 2,
        CMD_OPEN_FEM = 3,
        CMD_SAVE_VIEW_ATTRIBUTES = 4,
        CMD_LOAD_VIEW_ATTRIBUTES = 5,
        CMD_LOAD_LABELS = 6
    };

    KDSCommandModuleFile();
    ~KDSCommandModuleFile() override;

    // Opens by name: a name holding ".RAF" opens as result file, ".FEM" or
    // ".STD" as model file (in any case, anywhere in the name), ".PFF" runs as
    // command file; for any other name the user is asked whether to open it
    // in the text editor. `openedDocument` (optional) tells whether the name
    // chose the result or model road.
    int Open(const VTString& path, bool* openedDocument = nullptr) override;
    // `keepView`: the reload after an analysis run, which keeps the viewpoint
    // the analysis control stored and writes no log line.
    int OpenRaf(const VTString& path, bool keepView) override;
    int OpenFem(const VTString& path) override;
    // The camera of the current view to and from a view attribute file.
    int SaveViewAttributes(const VTString& path);
    int LoadViewAttributes(const VTString& path);
    int LoadLabels(const VTString& path);
    // The document's model into a model file; 16 without a message when no
    // document is open. Reports no command ID.
    int WriteModelFile(const VTString& path);
    // Closes the current document; always 256. Reports no command ID.
    int CloseProject();

    // The upper-cased name holds ".FEM" or ".STD".
    static bool IsModelFileName(const VTString& path);
    // Whether Open runs the path as a command file: the upper-cased name
    // holds ".PFF" but neither ".RAF", ".FEM" nor ".STD".
    static bool IsScriptFileName(const VTString& path);

protected:
    // A new document (database 10, owned by the data manager) and frame set
    // (11, in the frame-set manager and the current view); null when either
    // cannot be made.
    KDSProject* CreateProject();
    // Closes the current document: the view's frame sets, every frame set of
    // the frame-set manager and every database of the data manager.
    void ClearFrameSets();
    // The file's folder becomes the current folder; the generator shows
    // state 1 of model 1 (with displacements when there are steps); the
    // frames are made, the camera reset, the legend and the title set. False,
    // with the error in `error`, when the frames cannot be made.
    bool InitDisplayAfterOpen(const VTString& path, VTErrorBase* error);
    void SaveRetainedViewState();
    void RestoreRetainedViewState();
    void SyncAnalysisControl(bool keepView);

private:
    // The result and model roads, under the command `commandID`.
    int OpenDocument(int commandID, const VTString& path, bool modelFile, bool keepView);
    static bool FileExists(const VTString& path);
    void RedrawView();

protected:
    Action Prepare(VTCommandItem* item, VTParamParser* parser) override;
};
