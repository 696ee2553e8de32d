// Entry point of every test program: the tests run in a private temporary
// folder, so files that engine code writes into the current folder (the trace
// and the error log) never land in the source or build tree.
#include <gtest/gtest.h>

#include "TestSupport.h"

// Fontconfig keeps a block from parsing its configuration files that it
// never frees (a leak of the library itself, the same in every process that
// matches a font); the leak checker is told to ignore what fontconfig
// allocates.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorntest::TempDir workDir(true);
    return RUN_ALL_TESTS();
}
