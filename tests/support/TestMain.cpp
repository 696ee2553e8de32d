// Entry point of every test program: the tests run in a private temporary
// folder, so files that engine code writes into the current folder (the trace
// and the error log) never land in the source or build tree.
#include <gtest/gtest.h>

#include "TestSupport.h"

// Leaks of libraries, not ours, that the leak checker is told to ignore:
// fontconfig keeps a block from parsing its configuration files that it never
// frees (the same in every process that matches a font), and Qt's off-screen
// platform keeps its screen objects after each application object is gone;
// Mesa's software rasteriser keeps blocks of compiled display lists, and the
// D-Bus library that Qt's xcb platform loads keeps a buffer.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libqoffscreen.so\n"
           "leak:swrast_dri.so\n"
           "leak:libdbus-1.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorntest::TempDir workDir(true);
    return RUN_ALL_TESTS();
}
