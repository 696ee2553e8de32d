// Entry point of every test program: the tests run in a private temporary
// folder, so files that engine code writes into the current folder (the trace
// and the error log) never land in the source or build tree.
#include <gtest/gtest.h>

#include "TestSupport.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorntest::TempDir workDir(true);
    return RUN_ALL_TESTS();
}
