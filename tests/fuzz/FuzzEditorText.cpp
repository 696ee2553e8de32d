// libFuzzer target: the editor road (see CommandCatalogueRoad.h), on Qt's
// off-screen platform.
#include <QApplication>

#include "CommandCatalogueRoad.h"
#include "FuzzFinding.h"

// Leaks of libraries, not ours: fontconfig's configuration and the
// off-screen platform's screen objects (as in the test programs).
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\nleak:libfontconfig.so\n"; }

// The application object lives as long as the process: destroyed at exit it
// would leave Qt's per-thread font cache behind it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* application = new QApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return vornfuzz::EndRun(vornfuzz::RunEditorTextRoad(data, size));
}
