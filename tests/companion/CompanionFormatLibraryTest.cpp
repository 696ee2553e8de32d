// The result format behind the library's entry points: opening, the arrays a
// caller fetches, query data, refused files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "CompanionArraysValidator.h"
#include "CompanionLibraryFetch.h"
#include "CompanionTestSupport.h"
#include "TestSupport.h"
#include "VornCompanion.h"
#include "VornCompanionTest.h"

namespace formatlibrarytest {

using namespace formattest;

namespace {

// A work area as the document lends it, and the calls a test makes on it.
class Library {
public:
    // One million ints, matching the units value of 1 that Open passes; rwa() views the same
    // storage as doubles, so the integer and real work areas the library receives overlap.
    Library() : m_words(1000000, 0) {}
    int* iwa() { return m_words.data(); }
    double* rwa() { return reinterpret_cast<double*>(m_words.data()); }

    // Returns the library's status, which the tests expect to be 0 for a file that opens; the
    // needed count the call writes back is not read.
    int Open(const std::string& path)
    {
        int units = 1, needed = 0, status = 0;
        VornOpenRaf(iwa(), rwa(), &units, path.data(), static_cast<int>(path.size()), &needed, &status);
        return status;
    }
    // The integer list is taken by value and padded to at least one entry, so a call with {} sends
    // {0} with count 1. The reals are always a single zero with count 0.
    int Execute(int code, int step, std::vector<int> ints = {})
    {
        ints.resize(std::max<size_t>(ints.size(), 1));
        const int count = static_cast<int>(ints.size());
        double reals[1] = {0};
        const int realCount = 0;
        int status = 0;
        VornExecute(iwa(), rwa(), &code, &step, ints.data(), &count, reals, &realCount, &status);
        return status;
    }
    // Unlike Execute, this passes null arrays for both parameter lists, with the same zero as both
    // counts.
    int ExecutePlain(int code, int step)
    {
        int status = 0;
        const int zero = 0;
        VornExecute(iwa(), rwa(), &code, &step, nullptr, &zero, nullptr, &zero, &status);
        return status;
    }
    // Size of the prepared data of `code`.
    int Size(int code, int& type)
    {
        // Count and type start at -1, so a call that leaves them unwritten shows -1. A non-zero
        // status is reported with the library's message, but the test goes on.
        int count = -1, status = 0;
        type = -1;
        VornSizeData(iwa(), &code, &type, &count, &status);
        EXPECT_EQ(status, 0) << vorntest::CompanionMessage(iwa(), status);
        return count;
    }
    std::vector<double> Reals(int code)
    {
        int type = 0;
        // The vector is sized from the prepared count, with a negative count clamped to an empty
        // vector, and the same count is passed to VornGetFloat.
        int count = Size(code, type);
        std::vector<double> values(static_cast<size_t>(std::max(count, 0)));
        int status = 0;
        VornGetFloat(iwa(), rwa(), &code, &count, values.data(), &status);
        EXPECT_EQ(status, 0) << vorntest::CompanionMessage(iwa(), status);
        return values;
    }
    std::string Chars(int code)
    {
        int type = 0;
        int count = Size(code, type);
        // The buffer holds exactly count spaces, and count is passed as both the data count and
        // the buffer length.
        std::string text(static_cast<size_t>(std::max(count, 0)), ' ');
        int status = 0;
        VornGetChar(iwa(), &code, &count, &text[0], count, &status);
        EXPECT_EQ(status, 0) << vorntest::CompanionMessage(iwa(), status);
        return text;
    }
    int Presentation(int code)
    {
        // Starts at -1 so an unwritten format is visible. The tests expect 0 for codes with no
        // presentation and 1 to 3 for result entries.
        int format = -1, status = 0;
        VornWhatPresentationFormat(iwa(), &code, &format, &status);
        EXPECT_EQ(status, 0);
        return format;
    }

private:
    std::vector<int> m_words;
};

// Takes field `index` from names packed at a fixed width and strips trailing spaces. For example,
// "time    load    " with width 8 and index 1 gives "load". An all-blank field becomes empty
// because npos + 1 wraps to 0. An index past the end makes substr throw.
std::string Trimmed(const std::string& names, int index, int width)
{
    std::string s = names.substr(static_cast<size_t>(index) * static_cast<size_t>(width), static_cast<size_t>(width));
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// Resetting on both sides keeps the model, the call log and other test state of one test out of
// the next.
class CompanionFormatLibrary : public ::testing::Test {
protected:
    void SetUp() override { VornTestReset(); }
    void TearDown() override { VornTestReset(); }
};

}  // namespace

// The sample opens, its arrays pass the validator, and every result entry,
// mode and the default history items deliver data of the documented size.
TEST_F(CompanionFormatLibrary, SampleOpensAndServesEveryQuery)
{
    Library lib;
    ASSERT_EQ(lib.Open(SamplePath()), 0) << vorntest::CompanionMessage(lib.iwa(), -1);
    vorncompanion::CompanionModel m;
    // The fetch helper returns an empty string on success, otherwise a description of what failed.
    ASSERT_EQ(vorntest::FetchCompanionModel(lib.iwa(), lib.rwa(), m), "");
    EXPECT_EQ(vorntest::CompanionArrayProblems(m), "");

    // A few solids, shells and beams; groups, node sets, boundary conditions.
    EXPECT_EQ(m.elementCount, 36);
    // Each of the three element codes must occur at least once among the fetched codes.
    for (int code : {80008, 40004, 512})
        EXPECT_NE(std::find(m.elementCodes.begin(), m.elementCodes.end(), code), m.elementCodes.end()) << code;
    EXPECT_EQ(m.groupCount, 4);
    EXPECT_EQ(m.nodeSetCount, 2);
    EXPECT_EQ(m.boundaryConditionCount, 16);
    EXPECT_EQ(m.stepCount, 4);
    EXPECT_EQ(m.partCount, 4);

    ASSERT_EQ(lib.ExecutePlain(147, 1), 0);
    EXPECT_EQ(lib.Chars(147).substr(0, 18), "Beam frame sample\n");
    ASSERT_EQ(lib.ExecutePlain(123, 1), 0);
    EXPECT_EQ(lib.Reals(123).size(), 3u);
    // Each mode is sent as the only integer parameter, and every mode must deliver three reals per
    // vertex.
    for (int mode = 1; mode <= 3; ++mode) {
        ASSERT_EQ(lib.Execute(238, 1, {mode}), 0);
        EXPECT_EQ(lib.Reals(238).size(), 3u * static_cast<size_t>(m.vertexCount));
    }

    // Every entry at every step: one value per vertex, or three for vectors;
    // one entry has sub-results on element nodes, one is a vector.
    bool subResults = false, vector = false;
    // Each row holds resultEntryWidth ints. Row[0] is a code with presentation 1 to 3, and row[1]
    // is a code with presentation 0 whose data is a pair with the first value not above the
    // second. With 10 vertices, a format 1 entry must prepare 10 values at each step and a format
    // 2 or 3 entry 30.
    for (int e = 0; e < m.resultEntryCount; ++e) {
        const int* row = &m.resultEntries[static_cast<size_t>(e) * static_cast<size_t>(m.resultEntryWidth)];
        const int format = lib.Presentation(row[0]);
        EXPECT_GE(format, 1);
        EXPECT_LE(format, 3);
        EXPECT_EQ(lib.Presentation(row[1]), 0);
        // The two flags are ORed across all rows, so one entry of each kind is enough to satisfy
        // the checks after the loop.
        subResults |= row[3] > 0;
        vector |= format > 1;
        for (int step = 1; step <= m.stepCount; ++step) {
            ASSERT_EQ(lib.Execute(row[0], step, {0}), 0) << vorntest::CompanionMessage(lib.iwa(), -1);
            int type = 0;
            EXPECT_EQ(lib.Size(row[0], type), (format == 1 ? 1 : 3) * m.vertexCount);
            EXPECT_EQ(type, 2);
        }
        ASSERT_EQ(lib.Execute(row[1], 1, {0}), 0);
        const std::vector<double> range = lib.Reals(row[1]);
        ASSERT_EQ(range.size(), 2u);
        EXPECT_LE(range[0], range[1]);
    }
    EXPECT_TRUE(subResults);
    EXPECT_TRUE(vector);

    // The default control plot's items; time against global displacement.
    int time = 0, load = 0, displacement = 0;
    // Indices are stored 1-based (i + 1), so 0 still means "not found" and the ASSERT_GT lines
    // catch a missing name.
    for (int i = 0; i < m.plotItemCount; ++i) {
        const std::string name = Trimmed(m.plotItemNames, i, m.nameLength);
        if (name == "time") time = i + 1;
        if (name == "global load") load = i + 1;
        if (name == "global displacement") displacement = i + 1;
    }
    ASSERT_GT(time, 0);
    ASSERT_GT(load, 0);
    ASSERT_GT(displacement, 0);
    // Twenty parameters, with the time item index at position 0 and the displacement item index at
    // position 10. Code 1 must then deliver two values per step, so 8 values for 4 steps, of which
    // entries 0 and 6 are checked.
    std::vector<int> ints(20, 0);
    ints[0] = time;
    ints[10] = displacement;
    ASSERT_EQ(lib.Execute(1, 1, ints), 0) << vorntest::CompanionMessage(lib.iwa(), -1);
    const std::vector<double> pairs = lib.Reals(1);
    ASSERT_EQ(pairs.size(), 2u * static_cast<size_t>(m.stepCount));
    EXPECT_DOUBLE_EQ(pairs[0], 0.25);
    EXPECT_DOUBLE_EQ(pairs[6], 1.0);
}

// A file without steps: step count 0, and code 123 and 147 prepare count 0;
// the call log shows nothing else was prepared or fetched for them.
TEST_F(CompanionFormatLibrary, FileWithoutSteps)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("plate.raf");
    // A minimal file with nodes, one shell, one part and one polygon, but no step records.
    ASSERT_TRUE(vorntest::WriteFile(path, "VORNSTD 1\nNODES 3\n1 0 0 0 0\n2 1 0 0 0\n3 0 1 0 0\n"
                                          "ELEMENTS 1\n1 SHELL 3 1 2 3 1\nPARTS 1\n1 0 1 2 3 1 1 P\n"
                                          "POLYGONS 1\n1 1 1 2 3\nEND\n"));
    Library lib;
    ASSERT_EQ(lib.Open(path), 0);
    vorncompanion::CompanionModel m;
    ASSERT_EQ(vorntest::FetchCompanionModel(lib.iwa(), lib.rwa(), m), "");
    EXPECT_EQ(m.stepCount, 0);
    EXPECT_EQ(vorntest::CompanionArrayProblems(m), "");
    // Clearing after the fetch leaves only the loop's calls in the log. Two executes plus two size
    // queries make the four lines expected, so no data was fetched.
    VornTestClearCallLog();
    for (int code : {123, 147}) {
        ASSERT_EQ(lib.ExecutePlain(code, 1), 0);
        int type = 0;
        EXPECT_EQ(lib.Size(code, type), 0) << code;
        EXPECT_EQ(type, code == 123 ? 2 : 3);
    }
    const std::string log = VornTestCallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
    EXPECT_NE(log.find("VornSizeData code=123 type=2 count=0 status=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("VornSizeData code=147 type=3 count=0 status=0\n"), std::string::npos) << log;
    // Code 202 at step 1 is refused here. TwoElementQueries shows the same code succeeding on a
    // file that has steps.
    EXPECT_LT(lib.ExecutePlain(202, 1), 0);
}

TEST_F(CompanionFormatLibrary, TwoElementQueries)
{
    Library lib;
    ASSERT_EQ(lib.Open(FixturePath("two-elements.raf")), 0);
    int status = 0;
    // VornInitiate follows the open before the step-dependent queries are made.
    VornInitiate(lib.iwa(), lib.rwa(), &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lib.ExecutePlain(202, 2), 0);
    EXPECT_EQ(lib.Reals(202), (std::vector<double>{0, 0, 0, 0.2, 0, 0, 0.2, 0.4, 0, 0, 0.4, 0, 0.2, 0.4, 0, 0.2,
                                                    0.8, 0}));
    ASSERT_EQ(lib.Execute(1004, 1, {1}), 0);
    const std::vector<double> syy = lib.Reals(1004);
    ASSERT_EQ(syy.size(), 6u);
    EXPECT_EQ(syy[0], 2);
    EXPECT_GT(syy[1], 2.99e38);
    EXPECT_EQ(syy[5], 6);
    // Thirteen parameters, with the values 5, 3, 2 repeated at positions 0 and 10. The prepared
    // character data is 18 long, the length of "Displacement\nForce" (12 + 1 + 5), and the float
    // data has 4 values.
    ASSERT_EQ(lib.Execute(2, 1, {5, 3, 2, 0, 0, 0, 0, 0, 0, 0, 5, 3, 2}), 0);
    int count = 0;
    VornSizeDataChar(lib.iwa(), &count, &status);
    EXPECT_EQ(count, 18);  // "Displacement\nForce"
    VornSizeDataFloat(lib.iwa(), &count, &status);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(lib.Presentation(1006), 2);
    EXPECT_EQ(lib.Presentation(1000), 1);
    for (int code : {1001, 1008, 202, 147, 4}) EXPECT_EQ(lib.Presentation(code), 0) << code;

    // Refused, with the library's message.
    status = lib.Execute(238, 1, {2});
    EXPECT_LT(status, 0);
    EXPECT_NE(vorntest::CompanionMessage(lib.iwa(), status).find("mode 2 is not in the file"), std::string::npos);
    status = lib.ExecutePlain(1000, 3);
    EXPECT_LT(status, 0);
    EXPECT_NE(vorntest::CompanionMessage(lib.iwa(), status).find("step 3"), std::string::npos);
}

// The node and element arrays are written from the file's records at each
// fetch: a second fetch delivers them as the first did, and the queries and
// the model writer after the fetches answer from the same records.
TEST_F(CompanionFormatLibrary, ModelArraysAfterTheFetch)
{
    Library lib;
    ASSERT_EQ(lib.Open(FixturePath("two-elements.raf")), 0);
    vorncompanion::CompanionModel first, second;
    ASSERT_EQ(vorntest::FetchCompanionModel(lib.iwa(), lib.rwa(), first), "");
    EXPECT_EQ(first.nodeIds, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(first.elementIds, (std::vector<int>{10, 20}));
    EXPECT_EQ(first.elementCodes, (std::vector<int>{4, 12}));
    EXPECT_EQ(first.elementLabelFlags, (std::vector<int>{1, 1}));
    EXPECT_EQ(first.nodeLabelOffsets, (std::vector<double>{0.5, 0, 0, 0, 0}));
    EXPECT_EQ(first.elementPositions, (std::vector<double>{0.5, 0.5, 0, 1.5, 1, 0.25}));
    EXPECT_EQ(first.nodePositions[12], 2.0);

    // Code 119 at step 2 is compared within 1e-12 rather than exactly, so rounding in its six
    // values does not fail the test.
    ASSERT_EQ(lib.ExecutePlain(119, 2), 0) << vorntest::CompanionMessage(lib.iwa(), -1);
    const std::vector<double> centres = lib.Reals(119), expected = {0.1, 0.2, 0, 0.2, 0.6, 0};
    ASSERT_EQ(centres.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(centres[i], expected[i], 1e-12) << i;
    ASSERT_EQ(lib.ExecutePlain(118, 2), 0) << vorntest::CompanionMessage(lib.iwa(), -1);
    EXPECT_EQ(lib.Reals(118).size(), 15u);

    // The second fetch must match the first field by field, so the records are written the same
    // way each time.
    ASSERT_EQ(vorntest::FetchCompanionModel(lib.iwa(), lib.rwa(), second), "");
    EXPECT_EQ(second.nodeIds, first.nodeIds);
    EXPECT_EQ(second.nodePositions, first.nodePositions);
    EXPECT_EQ(second.nodeLabelOffsets, first.nodeLabelOffsets);
    EXPECT_EQ(second.elementIds, first.elementIds);
    EXPECT_EQ(second.elementCodes, first.elementCodes);
    EXPECT_EQ(second.elementLabelFlags, first.elementLabelFlags);
    EXPECT_EQ(second.elementPositions, first.elementPositions);
    EXPECT_EQ(second.elementLabelOffsets, first.elementLabelOffsets);
    EXPECT_EQ(second.vertexPositions, first.vertexPositions);
    EXPECT_EQ(vorntest::CompanionArrayProblems(second), "");

    // The model writer reads the model after the fetch: the written card
    // file holds the nodes of the file.
    vorntest::TempDir dir;
    const std::string card = dir.File("written.fem");
    int status = 0;
    // The card file is reopened through VornOpenFem into a separate work area, so the reread nodes
    // come only from what was written. The full length passed is the path length plus one.
    VornWriteModel(lib.iwa(), lib.rwa(), card.data(), static_cast<int>(card.size()), &status);
    ASSERT_EQ(status, 0) << vorntest::CompanionMessage(lib.iwa(), status);
    Library written;
    int units = 1, needed = 0, mode = 1;
    const int length = static_cast<int>(card.size()), full = length + 1;
    VornOpenFem(written.iwa(), written.rwa(), &units, card.data(), length, &full, &mode, &needed, &status);
    ASSERT_EQ(status, 0) << vorntest::CompanionMessage(written.iwa(), status);
    vorncompanion::CompanionModel reread;
    ASSERT_EQ(vorntest::FetchCompanionModel(written.iwa(), written.rwa(), reread), "");
    EXPECT_EQ(reread.nodePositions, first.nodePositions);
}

// The node and element arrays the file's records write are checked with the
// others before anything is written: a fetch refused for a null array leaves
// them as they were.
TEST_F(CompanionFormatLibrary, RefusedFetchWritesNoNodeOrElementArray)
{
    Library lib;
    ASSERT_EQ(lib.Open(FixturePath("two-elements.raf")), 0);
    vorncompanion::CompanionModel m;
    ASSERT_EQ(vorntest::FetchCompanionModel(lib.iwa(), lib.rwa(), m), "");
    // Filling with -7 makes any write by the refused call show up as a difference from `before`.
    for (auto* a : {&m.nodeIds, &m.elementIds, &m.elementCodes, &m.elementLabelFlags})
        std::fill(a->begin(), a->end(), -7);
    for (auto* a : {&m.nodePositions, &m.nodeLabelOffsets, &m.elementPositions, &m.elementLabelOffsets})
        std::fill(a->begin(), a->end(), -7.0);
    const vorncompanion::CompanionModel before = m;
    int status = 0;
    // Every array is valid except the null argument after vertexItems, which the message must name
    // polygonElements.
    VornGetModel(lib.iwa(), lib.rwa(), &m.nodeCount, &m.elementCount, &m.groupCount, &m.groupMemberCount,
                 &m.partCount, &m.polygonCount, &m.vertexCount, &m.polygonVertexCount, &m.plotItemCount,
                 &m.plotItemWidth, &m.verifyItemCount, &m.verifyItemWidth, &m.resultEntryCount,
                 &m.resultEntryWidth, &m.subResultCount, &m.subResultWidth, &m.nameLength, &m.stepCount,
                 m.resultEntries.data(), m.subResults.data(), &m.resultEntryNames[0],
                 static_cast<int>(m.resultEntryNames.size()), &m.subResultNames[0],
                 static_cast<int>(m.subResultNames.size()), m.plotItems.data(), &m.plotItemNames[0],
                 static_cast<int>(m.plotItemNames.size()), m.verifyItems.data(), &m.verifyItemNames[0],
                 static_cast<int>(m.verifyItemNames.size()), m.stepNumbers.data(), m.stepValues.data(),
                 &m.stepNames[0], static_cast<int>(m.stepNames.size()), m.nodePositions.data(),
                 m.nodeLabelOffsets.data(), m.elementPositions.data(), m.elementLabelOffsets.data(),
                 m.partPolygons.data(), m.partPolygonStart.data(), m.polygonVertices.data(),
                 m.polygonVertexStart.data(), m.vertexPositions.data(), m.groupMembers.data(),
                 m.groupMemberStart.data(), &m.groupNames[0], static_cast<int>(m.groupNames.size()),
                 m.vertexItems.data(), nullptr, m.elementLabelFlags.data(), m.nodeIds.data(), m.elementIds.data(),
                 m.elementCodes.data(), &status);
    ASSERT_LT(status, 0);
    EXPECT_NE(vorntest::CompanionMessage(lib.iwa(), status).find("polygonElements"), std::string::npos);
    // All eight arrays still match `before`, so the refusal came before any of them was written.
    EXPECT_EQ(m.nodeIds, before.nodeIds);
    EXPECT_EQ(m.elementIds, before.elementIds);
    EXPECT_EQ(m.elementLabelFlags, before.elementLabelFlags);
    EXPECT_EQ(m.elementCodes, before.elementCodes);
    EXPECT_EQ(m.nodePositions, before.nodePositions);
    EXPECT_EQ(m.nodeLabelOffsets, before.nodeLabelOffsets);
    EXPECT_EQ(m.elementPositions, before.elementPositions);
    EXPECT_EQ(m.elementLabelOffsets, before.elementLabelOffsets);
}

// Broken files and paths through VornOpenRaf: a negative status, a message
// naming the file and the line, and no model left open.
TEST_F(CompanionFormatLibrary, BrokenFilesAreRefused)
{
    vorntest::TempDir dir;
    const std::string good = vorntest::ReadFile(FixturePath("two-elements.raf"));
    // Each case gives a file name, its content and a fragment the message must contain. The
    // truncated case cuts the file in half and checks only "line " because the failing line
    // depends on the cut. The replacements keep lengths (11 and 18 characters), so later line
    // numbers stay the same. The binary case's count of 23 takes the 22 visible bytes plus the
    // literal's closing zero byte.
    const struct { const char* name; std::string text; const char* message; } cases[] = {
        {"empty.raf", "", "line 1"},
        {"other.raf", "%PDF-1.4\n", "line 1"},
        {"newer.raf", "VORNSTD 7\n" + good.substr(good.find('\n') + 1), "line 1"},
        {"truncated.raf", good.substr(0, good.size() / 2), "line "},
        {"bad-number.raf", [&] { std::string t = good; t.replace(t.find("1 0 0 0 0.5"), 11, "1 0 0 x 0.5"); return t; }(),
         "line 7"},
        {"unknown-node.raf", [&] { std::string t = good; t.replace(t.find("10 SHELL 4 1 2 3 4"), 18, "10 SHELL 4 1 2 3 9"); return t; }(),
         "line 13"},
        {"binary.raf", std::string("VORNSTD 1\nNODES 1\n\x01\x02\x03\n", 23), "line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        Library lib;
        // Each case runs in a fresh work area, so one refusal cannot affect the next.
        const int status = lib.Open(path);
        ASSERT_LT(status, 0);
        const std::string message = vorntest::CompanionMessage(lib.iwa(), status);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // The message must name the file as well as the line.
        EXPECT_NE(message.find(c.name), std::string::npos) << message;
        int initiate = 0;
        // VornInitiate must also fail after a refused open, which shows that no model was left
        // open.
        VornInitiate(lib.iwa(), lib.rwa(), &initiate);
        EXPECT_LT(initiate, 0);
    }
    const std::string fifo = dir.File("pipe.raf");
    // A POSIX named pipe and the directory itself are refused by the same open call, with no
    // content written.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Library lib;
    EXPECT_LT(lib.Open(fifo), 0);
    EXPECT_LT(lib.Open(dir.Path()), 0);
}

}  // namespace formatlibrarytest
