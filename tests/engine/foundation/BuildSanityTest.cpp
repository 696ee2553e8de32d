#include <gtest/gtest.h>
#include "TestSupport.h"

// The shared test support gives each test a private folder and captures
// console output.
TEST(TestSupport, TempDirAndCapture) {
    std::string path;
    {
        vorntest::TempDir dir(true);
        path = dir.Path();
        ASSERT_TRUE(vorntest::WriteFile("a.txt", "x\r\ny"));
        EXPECT_EQ(vorntest::ReadFile(dir.File("a.txt")), "x\r\ny");
        vorntest::CaptureFd err(2);
        fprintf(stderr, "hello %d", 5);
        EXPECT_EQ(err.Text(), "hello 5");
    }
    EXPECT_FALSE(vorntest::FileExists(path));
}
