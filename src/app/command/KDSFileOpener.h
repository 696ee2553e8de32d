// The opening of result, model and command files by name: the road that the
// file command module is (KDSCommandModuleFile). The application reaches it
// through this small interface -- for the start-up file, the File menu,
// recent and dropped files -- so tests install their own, as they install
// the dialog service.
#pragma once

#include "VTOString.h"

class KDSFileOpener {
public:
    virtual ~KDSFileOpener() {}
    // Opens by name: result file, model file or command file. The command
    // result code (256 done, below 256 failed); `openedDocument` (optional)
    // tells whether the name chose the result or model road.
    virtual int Open(const VTString& path, bool* openedDocument = nullptr) = 0;
    // `keepView`: the reload after an analysis run.
    virtual int OpenRaf(const VTString& path, bool keepView) = 0;
    virtual int OpenFem(const VTString& path) = 0;
};

// The opener in use: the installed one, else the file command module of the
// program's command handler; null without either.
KDSFileOpener* KDSGetFileOpener();
// Installs an opener (not owned); null goes back to the file command module.
void KDSSetFileOpener(KDSFileOpener* opener);
