// "export vtfx" run by the real program: a start-up command file opens the
// sample, shows a fringe and a mode shape and exports the view into a
// temporary folder; the archive is checked with unzip, xmllint, Python's PIL
// and our own VTFx reader, and the window still shows the model.
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VornOnDisplaySupport.h"

using namespace vorne2e;

namespace vtfxexporte2e {

// status stays -1 when popen fails; otherwise it is pclose's raw wait status, so 0 means the
// command exited with 0.
struct CommandOutput {
    int status = -1;
    std::string text;
};

CommandOutput VtfxRun(const std::string& command) {
    CommandOutput out;
    // Appending " 2>&1" folds the command's error output into text, so failure messages reach the
    // assertion output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, n);
    out.status = pclose(pipe);
    return out;
}

// The shell's "command -v" succeeds only when it finds the tool, so status 0 means the tool can be
// run.
bool VtfxHaveTool(const std::string& tool) { return VtfxRun("command -v " + tool).status == 0; }

// The XML entries of the archive ('/' separated, as unzip lists them).
std::vector<std::string> XmlEntries(const std::string& archive) {
    std::vector<std::string> names;
    // -Z1 prints one entry name per line and nothing else; the archive path is single-quoted so
    // spaces in the temporary folder survive the shell.
    const CommandOutput list = VtfxRun("unzip -Z1 '" + archive + "'");
    size_t start = 0;
    while (start < list.text.size()) {
        size_t end = list.text.find('\n', start);
        // A last line without a trailing newline is still taken, because end then falls back to
        // the text's size.
        if (end == std::string::npos) end = list.text.size();
        const std::string name = list.text.substr(start, end - start);
        // A name must be longer than ".xml" itself: "a.xml" is kept, while ".xml" alone and
        // "data.xmlx" are not.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) names.push_back(name);
        start = end + 1;
    }
    return names;
}

// What the archive's first database holds, as far as this test looks.
struct VtfxContent {
    bool parsed = false;
    int parts = 0;
    int states = 0;
    int scalarStatesWithValues = 0;
    std::string displacementName;
};

VtfxContent ReadVtfx(const std::string& path) {
    VtfxContent content;
    VTFxAccess archive;
    // When the archive cannot be opened, parsed stays false and every count stays zero.
    if (!archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY)) return content;
    VTFxDatabase database(&archive);
    // The database entry is named with a backslash separator, unlike the '/' names unzip lists.
    content.parsed = database.Parse("Database001\\Database.xml", nullptr);
    if (!content.parsed) return content;
    // parts is the part count of the first state of geometry block 1; with no states, or when the
    // block is missing or unreadable, it stays 0.
    if (auto* geometry = dynamic_cast<VTFxGeometryBlock*>(database.GetBlock(VTFX_GEOMETRY, 1)))
        if (geometry->ReadBlock() && geometry->GetNumStates() > 0)
            content.parts = geometry->GetState(0)->Parts.GetNumItems();
    // Requests use i from 1 up to GetNumBlocks minus one; a block that is missing, of another
    // class or unreadable is skipped.
    for (int i = 1; i < database.GetNumBlocks(VTFX_RESULTS); ++i) {
        auto* result = dynamic_cast<VTFxResultBlock*>(database.GetBlock(VTFX_RESULTS, i));
        if (!result || !result->ReadBlock()) continue;
        // The name of a type-2 result is kept; when several are present, the last one read wins.
        if (result->GetResultType() == 2) content.displacementName = result->GetName().GetStr();
        if (result->GetResultType() != 0) continue;
        // states is overwritten by each type-0 result while the counter keeps adding across them:
        // one type-0 result with 3 states, all holding values, gives 3 and 3.
        content.states = result->GetNumStates();
        for (int s = 0; s < result->GetNumStates(); ++s)
            if (result->GetState(s)->ResultValues.GetNumItems() > 0) ++content.scalarStatesWithValues;
    }
    return content;
}

}  // namespace vtfxexporte2e

using vtfxexporte2e::CommandOutput;
using vtfxexporte2e::ReadVtfx;
using vtfxexporte2e::VtfxContent;
using vtfxexporte2e::VtfxHaveTool;
using vtfxexporte2e::VtfxRun;
using vtfxexporte2e::XmlEntries;

TEST_F(VornOnDisplay, ExportVtfxWritesTheViewWithItsSnapshot) {
    if (sample.empty()) GTEST_SKIP() << "no bundled sample";
    vorntest::TempDir folder;
    const std::string archive = folder.File("view.vtfx");
    int after = 0;
    RunWithScript(display,
                  "open " + sample + "\nresults fringe GLOBAL, NODE, Displacement length\nresults modeshape 1\n" +
                      "export vtfx " + archive + "\n",
                  [&](Window window) {
                      // Waits until the archive both exists and parses, so the pixel count is
                      // taken after the export is written.
                      WaitUntil([&] { return vorntest::FileExists(archive) && ReadVtfx(archive).parsed; });
                      after = ModelPixelCount(SettledView(display, window));
                  });
    ASSERT_TRUE(vorntest::FileExists(archive));
    EXPECT_GE(after, 50) << "the view no longer shows the model";

    if (VtfxHaveTool("unzip")) {
        // unzip -t tests every entry's checksum; text then holds its report for the failure
        // message.
        const CommandOutput test = VtfxRun("unzip -t '" + archive + "'");
        EXPECT_EQ(test.status, 0) << test.text;
        const std::vector<std::string> xml = XmlEntries(archive);
        EXPECT_GE(xml.size(), 5u);
        if (VtfxHaveTool("xmllint"))
            for (const std::string& name : xml) {
                // Each XML entry is streamed out of the archive into xmllint, which with --noout
                // and no schema only checks that it is well formed.
                const CommandOutput lint = VtfxRun("unzip -p '" + archive + "' '" + name + "' | xmllint --noout -");
                EXPECT_EQ(lint.status, 0) << name << ": " << lint.text;
            }
        const CommandOutput size =
            VtfxRun("unzip -p '" + archive +
                "' Case001/Snapshot.jpeg | python3 -c \"import sys, io; from PIL import Image; "
                "im = Image.open(io.BytesIO(sys.stdin.buffer.read())); print(im.format, im.size[0], im.size[1])\"");
        // When PIL is missing, Python's error contains "No module named" and the size check is
        // skipped; otherwise the snapshot must be a 640 by 480 JPEG.
        if (size.text.find("No module named") == std::string::npos) {
            EXPECT_EQ(size.text, "JPEG 640 480\n");
        }
    }

    const VtfxContent content = ReadVtfx(archive);
    ASSERT_TRUE(content.parsed);
    EXPECT_GE(content.parts, 1);
    EXPECT_GE(content.states, 1);
    // Every state of the scalar result must carry values: with 2 states, both must have non-empty
    // ResultValues.
    EXPECT_EQ(content.scalarStatesWithValues, content.states) << "a ResultValues block per exported state";
    EXPECT_EQ(content.displacementName, "Eigenperiod");
}
