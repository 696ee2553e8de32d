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

// The address checker's tracking of thread-local blocks that libraries loaded
// at run time allocate (the renderer's) records garbage for some of them, and
// the leak check at exit then crashes scanning it. Without the tracking those
// blocks are simply not scanned. (Weak: a test program with options of its
// own gives this one as well.)
extern "C" __attribute__((weak)) const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorntest::TempDir workDir(true);
    return RUN_ALL_TESTS();
}
