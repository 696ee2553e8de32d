// A result file whose steps carry no displacements (they are optional in the
// stand-in's format): the program opens it and draws the undeformed model.
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vornundeformed {

// The text of a result file without its DISPLACEMENTS blocks (the keyword
// line and its node lines).
std::string WithoutDisplacements(const std::string& text) {
    std::istringstream in(text);
    std::string out, line;
    int skip = 0;
    while (std::getline(in, line)) {
        if (skip > 0) {
            --skip;
            continue;
        }
        if (line.rfind("DISPLACEMENTS ", 0) == 0) {
            skip = std::stoi(line.substr(14));
            continue;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace vornundeformed

TEST_F(VornOnDisplay, StepsWithoutDisplacementsShowTheUndeformedModel) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    const std::string original = vorntest::ReadFile(sample);
    const std::string text = vornundeformed::WithoutDisplacements(original);
    ASSERT_NE(text.size(), original.size()) << "the sample has displacements to remove";
    ASSERT_EQ(text.find("DISPLACEMENTS"), std::string::npos);
    vorntest::TempDir folder;
    const std::string path = folder.Path() + "/undeformed.raf";
    ASSERT_TRUE(vorntest::WriteFile(path, text));

    RunProgram(display, path, [&](Window window) {
        const std::vector<unsigned long> view = SettledView(display, window);
        ASSERT_FALSE(view.empty()) << "the model was not drawn";
        EXPECT_GE(ModelPixelCount(view), 2000);
    });
}
