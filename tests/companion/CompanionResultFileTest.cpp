// The stand-in's result format: reading, the delivered arrays, the data of
// every query code, and refusal of broken files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "CompanionArraysValidator.h"
#include "CompanionTestSupport.h"
#include "TestSupport.h"

namespace resultfiletest {

using namespace vorncompanion;
using namespace formattest;

namespace {

constexpr double U = FLT_MAX;  // undefined value

std::string Lower(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ReadText(const std::string& path) { return vorntest::ReadFile(path); }

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// A model with two shells and nothing else: the smallest valid model file.
const char* const kModelOnly =
    "VORNSTD 1\n"
    "NODES 4\n1 0 0 0 0\n2 1 0 0 0\n3 1 1 0 0\n4 0 1 0 0\n"
    "ELEMENTS 2\n1 SHELL 3 1 2 3 1\n2 SHELL 3 1 3 4 0\n"
    "PARTS 1\n1 0 10 20 30 1 0 Two triangles\n"
    "POLYGONS 2\n1 1 1 2 3\n1 2 1 2 3\n"
    "END\n";

}  // namespace

// Files the reader accepts deliver arrays that pass every invariant check.
TEST(CompanionFormat, AcceptedFilesPassTheValidator)
{
    const std::string twoElements = ReadText(FixturePath("two-elements.raf"));
    std::string crlf;
    for (char c : twoElements) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const struct { const char* name; std::string text; } cases[] = {
        {"two elements", twoElements},
        {"the same with CR LF", crlf},
        {"model only", kModelOnly},
        {"no final line end", Replace(kModelOnly, "END\n", "END")},
        {"members sharing the last lines", Replace(kModelOnly, "END\n", "NODESETS 1\n3 4 All nodes\n1 2 3 4\nEND\n")},
        {"sample", ReadText(SamplePath())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenModel m;
        ASSERT_TRUE(m.Parse(c.text)) << m.error;
        EXPECT_EQ(vorntest::CompanionArrayProblems(m.arrays), "");
    }
}

// A model read from a file need not hold its node, element and vertex
// arrays: the file's records write them into the caller's arrays, the same
// values (a given element position and a worked-out centre among them), and
// the model's shape and size (the unit rule) are those of the held arrays.
TEST(CompanionFormat, NodeAndElementArraysWrittenFromTheRecords)
{
    OpenModel held;
    ASSERT_TRUE(held.Read(FixturePath("two-elements.raf"))) << held.error;
    ASSERT_TRUE(held.arrays.nodeElementArraysHeld);
    auto data = std::make_shared<CompanionFileData>(held.data);
    CompanionModel m;
    std::string problem;
    ASSERT_TRUE(BuildCompanionArrays(data->file, m, data->surface, problem, false)) << problem;
    EXPECT_FALSE(m.nodeElementArraysHeld);
    EXPECT_TRUE(m.nodeIds.empty() && m.nodePositions.empty() && m.elementCodes.empty() &&
                m.elementPositions.empty() && m.vertexPositions.empty() && m.vertexItems.empty());
    EXPECT_NE(m.CheckShape(), "");  // nothing would write them
    m.extension = data;
    EXPECT_EQ(m.CheckShape(), "");
    EXPECT_EQ(m.WordCount(), held.arrays.WordCount());

    const size_t nodes = static_cast<size_t>(m.nodeCount), elements = static_cast<size_t>(m.elementCount),
                 vertices = static_cast<size_t>(m.vertexCount);
    std::vector<int> nodeIds(nodes), elementIds(elements), codes(elements), flags(elements), vertexItems(5 * vertices);
    std::vector<double> nodePositions(3 * nodes), nodeOffsets(nodes), elementPositions(3 * elements),
        elementOffsets(elements, -1.0), vertexPositions(3 * vertices);
    m.extension->WriteNodeElementArrays({nodeIds.data(), nodePositions.data(), nodeOffsets.data(), elementIds.data(),
                                         codes.data(), flags.data(), elementPositions.data(), elementOffsets.data(),
                                         vertexPositions.data(), vertexItems.data()});
    EXPECT_EQ(nodeIds, held.arrays.nodeIds);
    EXPECT_EQ(nodePositions, held.arrays.nodePositions);
    EXPECT_EQ(nodeOffsets, held.arrays.nodeLabelOffsets);
    EXPECT_EQ(elementIds, held.arrays.elementIds);
    EXPECT_EQ(codes, held.arrays.elementCodes);
    EXPECT_EQ(flags, held.arrays.elementLabelFlags);
    EXPECT_EQ(elementPositions, held.arrays.elementPositions);
    EXPECT_EQ(elementPositions, (std::vector<double>{0.5, 0.5, 0, 1.5, 1, 0.25}));
    EXPECT_EQ(elementOffsets, held.arrays.elementLabelOffsets);
    EXPECT_EQ(vertexPositions, held.arrays.vertexPositions);
    EXPECT_EQ(vertexItems, held.arrays.vertexItems);
    ASSERT_EQ(vertices, 6u);
    EXPECT_EQ(std::vector<int>(vertexItems.end() - 5, vertexItems.end()), (std::vector<int>{5, 2, 2, 1, 1}));
}

TEST(CompanionFormat, TwoElementArrays)
{
    OpenModel m;
    ASSERT_TRUE(m.Read(FixturePath("two-elements.raf"))) << m.error;
    const CompanionModel& a = m.arrays;
    EXPECT_EQ(a.nodeCount, 5);
    EXPECT_EQ(a.elementCount, 2);
    EXPECT_EQ(a.partCount, 2);
    EXPECT_EQ(a.polygonCount, 2);
    EXPECT_EQ(a.vertexCount, 6);  // the shell's four corners, the beam's two ends
    EXPECT_EQ(a.polygonVertexCount, 6);
    EXPECT_EQ(a.stepCount, 2);
    EXPECT_EQ(a.partPolygonStart, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.polygonVertexStart, (std::vector<int>{1, 5, 7}));
    EXPECT_EQ(a.polygonElements, (std::vector<int>{1, 4, 2, 12}));
    EXPECT_EQ(std::vector<int>(a.vertexItems.begin() + 20, a.vertexItems.end()),
              (std::vector<int>{3, 2, 1, 1, 1, 5, 2, 2, 1, 1}));
    EXPECT_EQ(a.elementPositions, (std::vector<double>{0.5, 0.5, 0, 1.5, 1, 0.25}));
    EXPECT_EQ(a.groupMemberStart, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(a.groupMembers, (std::vector<int>{1, 2, 2}));
    ASSERT_EQ(a.nameLength, 24);
    EXPECT_EQ(a.groupNames.substr(0, 24), "12 Whole model          ");
    EXPECT_EQ(a.resultEntryWidth, 6);
    EXPECT_EQ(std::vector<int>(a.resultEntries.begin() + 12, a.resultEntries.begin() + 18),
              (std::vector<int>{1004, 1005, 34, 2, 0, 1}));
    EXPECT_EQ(a.subResults, (std::vector<int>{0, 1}));
    EXPECT_EQ(a.partAttributeRows, (std::vector<int>{1, 0, 200, 100, 50, 1, 1, 1, 128, 0, 0, 255, 0, 0}));
    EXPECT_EQ(a.boundaryConditions, (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(a.nodeSetMembers, (std::vector<int>{1, 4}));
    EXPECT_EQ(a.stepValues, (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(FilePresentationFormat(m.data.file, 1000), 1);
    EXPECT_EQ(FilePresentationFormat(m.data.file, 1006), 2);

    // Names are bytes (Latin-1), tabs separate values like blanks, numbers are
    // read the same whatever the locale.
    OpenModel latin;
    ASSERT_TRUE(latin.Parse(Replace(Replace(kModelOnly, "Two triangles", "Zwei Dreiecke \xe4\xdf"),
                                    "2 1 0 0 0", "2\t1.5e0\t+0\t-0.0\t0")))
        << latin.error;
    EXPECT_EQ(latin.arrays.partNames.substr(0, 17), "Zwei Dreiecke \xe4\xdf ");
    EXPECT_EQ(latin.arrays.nodePositions[3], 1.5);
    for (int code : {1001, 1007, 1008, 202, 238, 1, 0})
        EXPECT_EQ(FilePresentationFormat(m.data.file, code), 0) << code;
}

// Every query code on the two-element fixture. Vertices: the shell's corners
// (nodes 1 to 4), then the beam's ends (nodes 3 and 5).
TEST(CompanionFormat, QueryTable)
{
    OpenModel m;
    ASSERT_TRUE(m.Read(FixturePath("two-elements.raf"))) << m.error;
    const struct {
        const char* what;
        int code, step;
        std::vector<int> ints;
        int type;
        std::vector<double> reals;
        std::string chars;
    } cases[] = {
        {"per node scalar, step 1", 1000, 1, {}, 2, {U, 20, 21, U, 21, 25}, ""},
        {"per node scalar, step 2", 1000, 2, {}, 2, {U, 30, U, U, U, U}, ""},
        {"per node scalar range", 1001, 1, {}, 2, {20, 30}, ""},
        {"per element scalar, step 1", 1002, 1, {}, 2, {U, U, U, U, -4, -4}, ""},
        {"per element scalar, step 2", 1002, 2, {}, 2, {-1, -1, -1, -1, -8, -8}, ""},
        {"per element range", 1003, 1, {}, 2, {-8, -1}, ""},
        {"per element node, sub-result 1", 1004, 1, {0}, 2, {1, U, 3, U, U, 5}, ""},
        {"per element node, sub-result 2", 1004, 1, {1}, 2, {2, U, 4, U, U, 6}, ""},
        {"per element node, step without values", 1004, 2, {0}, 2, {U, U, U, U, U, U}, ""},
        {"sub-result range", 1005, 1, {1}, 2, {2, 6}, ""},
        {"range of all sub-results", 1005, 1, {}, 2, {1, 6}, ""},
        {"vector", 1006, 1, {}, 2, {U, U, U, U, U, U, 3, 4, 0, U, U, U, 3, 4, 0, U, U, U}, ""},
        {"vector range (length)", 1007, 1, {}, 2, {5, 5}, ""},
        {"displacements", 202, 1, {}, 2,
         {0, 0, 0, 0.1, 0, 0, 0.1, 0.2, 0, 0, 0.2, 0, 0.1, 0.2, 0, 0.1, 0.4, 0}, ""},
        {"mode shape", 238, 1, {1}, 2, {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 2}, ""},
        {"eigenperiods", 123, 1, {}, 2, {0.25}, ""},
        {"heading", 147, 1, {}, 3, {}, "Two elements\nsecond heading line"},
        {"master nodes", 118, 2, {}, 2, {0, 0, 0, 0.2, 0, 0, 0.2, 0.4, 0, 0, 0.4, 0, 0.2, 0.8, 0}, ""},
        {"master elements", 119, 1, {}, 2, {0.05, 0.1, 0, 0.1, 0.3, 0}, ""},
        {"element text", 111, 1, {20}, 3, {}, "Beam 20\nutilisation 0.5"},
        {"item text", 3, 2, {1, 5, 3}, 3, {}, "Node 5 dof 3 at step 2"},
        {"history: time against a node's y displacement", 1, 1,
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 2}, 2, {0.5, 0.4, 1.0, 0.8}, ""},
        {"dynamic, time", 1, 1, {3, 1}, 2, {0, 1, 0.1, 2}, ""},
        {"material curves", 1, 1, {4, 10, 2, 1, 0, 0, 0, 0, 0, 0, 4, 10, 2, 2}, 2,
         {2, 5, 9, 11, 0, 0, 1, 10, 2, 20}, ""},
        {"material ranges", 2, 1, {4, 10, 2, 1, 0, 0, 0, 0, 0, 0, 4, 10, 2, 2}, 2, {0, 2, 0, 20}, ""},
        {"verification curves", 1, 1, {5, 3, 2, 0, 0, 0, 0, 0, 0, 0, 5, 3, 2}, 2, {1, 4, 8, 0, 0, 0.5, -1}, ""},
        {"verification ranges and titles", 2, 1, {5, 3, 2, 0, 0, 0, 0, 0, 0, 0, 5, 3, 2}, 23, {0, 0.5, -1, 0},
         "Displacement\nForce"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionData d;
        std::vector<int> ints = c.ints;
        ASSERT_EQ(m.Query(c.code, c.step, c.ints, d), kOk) << m.error;
        EXPECT_EQ(d.type, c.type);
        ASSERT_EQ(d.reals.size(), c.reals.size());
        for (size_t i = 0; i < c.reals.size(); ++i) {
            if (c.reals[i] == U) {
                EXPECT_GT(d.reals[i], 2.99e38) << i;
            } else EXPECT_NEAR(d.reals[i], c.reals[i], 1e-12) << i;
        }
        EXPECT_EQ(d.chars, c.chars);
    }
}

// Step 2 of the two-element fixture lists no values of the element-node
// stress: the range over the steps passes over it and is that of step 1,
// for each sub-result and for both, asked at either step, the file read
// from disk (step 2 read for the range alone, or kept when asked at it) or
// read at once.
TEST(CompanionFormat, RangeOverStepsPassesOverAStepWithoutValues) {
    const struct {
        std::vector<int> ints;
        std::vector<double> range;
    } cases[] = {{{0}, {1, 5}}, {{1}, {2, 6}}, {{}, {1, 6}}};
    for (bool fromDisk : {true, false}) {
        for (int step : {1, 2}) {
            SCOPED_TRACE(std::string(fromDisk ? "read from disk" : "read at once") + ", step " + std::to_string(step));
            OpenModel m;
            ASSERT_TRUE(fromDisk ? m.Read(FixturePath("two-elements.raf"))
                                 : m.Parse(ReadText(FixturePath("two-elements.raf"))))
                << m.error;
            for (const auto& c : cases) {
                CompanionData d;
                ASSERT_EQ(m.Query(ResultRangeCode(2), step, c.ints, d), kOk) << m.error;
                EXPECT_EQ(d.reals, c.range);
            }
        }
    }
}

// A mode, step, item, ID or parameter the file lacks is refused, never
// answered with zeros.
TEST(CompanionFormat, QueriesTheFileCannotAnswer)
{
    OpenModel m;
    ASSERT_TRUE(m.Read(FixturePath("two-elements.raf"))) << m.error;
    const struct { const char* what; int code, step; std::vector<int> ints; int status; const char* message; } cases[] = {
        {"step 0", 1000, 0, {}, kUnknownStep, "step 0 is not in the file"},
        {"step 3", 202, 3, {}, kUnknownStep, "step 3 is not in the file"},
        {"mode 2", 238, 1, {2}, kUnknownParameter, "mode 2 is not in the file"},
        {"no mode", 238, 1, {}, kUnknownParameter, "mode number is missing"},
        {"sub-result missing", 1004, 1, {}, kUnknownParameter, "needs its sub-result"},
        {"sub-result 3", 1004, 1, {2}, kUnknownParameter, "no sub-result parameter 2"},
        {"parameter for a plain entry", 1000, 1, {4}, kUnknownParameter, "unknown parameter"},
        {"unknown code", 5, 1, {}, kUnknownCode, "Unknown query code 5"},
        {"code past the menu", 1008, 1, {}, kUnknownCode, "Unknown query code 1008"},
        {"unknown element", 111, 1, {99}, kUnknownParameter, "unknown element 99"},
        {"node without text", 112, 1, {1}, kUnknownParameter, "no verification text for node 1"},
        {"unknown verification item", 3, 1, {2}, kUnknownParameter, "verification item 2 is not in the file"},
        {"verification text of unknown node", 3, 1, {1, 99, 1}, kUnknownParameter, "unknown node 99"},
        {"history of an unknown node", 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 99, 2}, kUnknownParameter, "no history data"},
        {"history of a rotation", 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 4}, kUnknownParameter, "no history data"},
        {"history of a dynamic item", 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, kUnknownParameter, "not a history item"},
        {"frequency data absent", 1, 1, {3, 2}, kUnknownParameter, "no frequency data"},
        {"plot item 6", 1, 1, {6}, kUnknownParameter, "plot item 6 is not in the file"},
        {"material curves of another end", 1, 1, {4, 10, 3, 1, 0, 0, 0, 0, 0, 0, 4, 10, 3, 2}, kUnknownParameter, "no curves"},
        {"verification curves at step 2", 1, 2, {5, 3, 2, 0, 0, 0, 0, 0, 0, 0, 5, 3, 2}, kUnknownParameter, "no curves"},
        {"ranges of a history item", 2, 1, {1}, kUnknownParameter, "no plot ranges"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionData d;
        m.error.clear();
        EXPECT_EQ(m.Query(c.code, c.step, c.ints, d), c.status);
        EXPECT_NE(m.error.find(c.message), std::string::npos) << m.error;
        EXPECT_EQ(d.type, 0);
        EXPECT_TRUE(d.reals.empty());
    }
}

// A model file: no steps, no periods, no heading.
TEST(CompanionFormat, FileWithoutSteps)
{
    OpenModel m;
    ASSERT_TRUE(m.Parse(kModelOnly)) << m.error;
    EXPECT_EQ(m.arrays.stepCount, 0);
    EXPECT_TRUE(m.arrays.stepNumbers.empty());
    CompanionData d;
    ASSERT_EQ(m.Query(123, 1, {}, d), kOk);
    EXPECT_EQ(d.type, 2);
    EXPECT_TRUE(d.reals.empty());
    ASSERT_EQ(m.Query(147, 1, {}, d), kOk);
    EXPECT_EQ(d.type, 3);
    EXPECT_TRUE(d.chars.empty());
    EXPECT_EQ(m.Query(202, 1, {}, d), kUnknownStep);
    EXPECT_NE(m.error.find("has no steps"), std::string::npos) << m.error;
    EXPECT_EQ(m.Query(118, 1, {}, d), kUnknownStep);
    // The triangles share their first three element ends' nodes only by
    // position: each element has its own vertices.
    EXPECT_EQ(m.arrays.vertexCount, 6);
}

// Displacements are optional: a step without a DISPLACEMENTS block is
// undeformed, and every displacement query answers zeros for it.
TEST(CompanionFormat, StepsWithoutDisplacementsAreUndeformed)
{
    OpenModel m;
    std::string text = kModelOnly;
    text = Replace(text, "END\n",
                   "RESULTS 1\n3 1 1 NODE 0 Temperature\n"
                   "PLOTITEMS 2\n1 0 time\n11 2 1 2 node displacement\n"
                   "STEPS 2\nSTEP 1 1 0.5 First\nVALUES 1 1\n2 20\nSTEP 2 1 1 Second\n"
                   "HISTORY 1\n1 2\n0.5\n1.0\nEND\n");
    ASSERT_TRUE(m.Parse(text)) << m.error;
    const struct { const char* what; int code, step; std::vector<int> ints; std::vector<double> reals; } cases[] = {
        {"displacements", 202, 1, {}, std::vector<double>(18, 0.0)},
        {"master nodes", 118, 2, {}, std::vector<double>(12, 0.0)},
        {"master elements", 119, 1, {}, {0, 0, 0}},
        {"time against node 2 in y", 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2}, {0.5, 0, 1.0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionData d;
        ASSERT_EQ(m.Query(c.code, c.step, c.ints, d), kOk) << m.error;
        EXPECT_EQ(d.type, 2);
        EXPECT_EQ(d.reals, c.reals);
    }
    CompanionData values;
    ASSERT_EQ(m.Query(1000, 1, {}, values), kOk) << m.error;
    EXPECT_EQ(values.reals[1], 20.0);
}

// Record lines with tabs, signs, padding, comments, CR LF ends and exponents
// read as the numbers they write.
TEST(CompanionFormat, RecordLinesWrittenAnyWayReadAsTheirNumbers)
{
    const std::string text =
        "VORNSTD 1\r\n"
        "NODES 4\r\n"
        "  1\t0 0 0 0   \r\n"
        "# a comment between records\n"
        "\n"
        "+2 +1.5e0 -0 0 0.25\n"
        "3\t\t1 1E0 0 0\n"
        "4 0 1 0 0\n"
        "ELEMENTS 2\n"
        " 1 SHELL 3 1 2 3 1\t\n"
        "2 SHELL +3 1 3 +4 0 -1.5 2 3e-1 \r\n"
        "PARTS 1\n1 0 10 20 30 1 0 Two triangles\n"
        "POLYGONS 2\n1 1 1 2 3\n1 2 1 2 3\n"
        "RESULTS 2\n1 1 1 NODE 0 T\n1 1 1 ELEMENTNODE 0 S\n"
        "STEPS 1\nSTEP 1 1 1.0 s\n"
        "DISPLACEMENTS 4\n4 0 0 -4\n\t3 0 0 +3\n2 0 0 2e0\r\n1 0 0 1\n"
        "VALUES 1 2\n+4 40\n2\t20 \n"
        "VALUES 2 2\n2 +3 23\n1 1 11\n"
        "END\n";
    OpenModel m;
    ASSERT_TRUE(m.Parse(text)) << m.error;
    const CompanionFile& f = m.data.file;
    ASSERT_EQ(f.nodes.size(), 4u);
    EXPECT_EQ(f.nodes[1].id, 2);
    EXPECT_EQ(f.nodes[1].x, 1.5);
    EXPECT_EQ(f.nodes[1].labelOffset, 0.25);
    EXPECT_EQ(f.nodes[2].y, 1.0);
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elementNodes, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(f.elements[0].labelFlag, 1);
    double at[3];
    f.ElementPosition(0, at);
    EXPECT_FALSE(f.elements[0].positionGiven);
    EXPECT_DOUBLE_EQ(at[0], 2.5 / 3);  // the nodes' centre
    EXPECT_DOUBLE_EQ(at[1], 1.0 / 3);
    EXPECT_EQ(f.elements[1].labelFlag, 0);
    f.ElementPosition(1, at);
    EXPECT_TRUE(f.elements[1].positionGiven);
    EXPECT_EQ(at[0], -1.5);  // given on the line
    EXPECT_EQ(at[2], 0.3);
    ASSERT_EQ(f.steps.size(), 1u);
    EXPECT_EQ(f.steps[0].displacements, (std::vector<double>{0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, -4}));
    EXPECT_EQ(f.steps[0].values[0].items, (std::vector<int>{1, 3}));
    EXPECT_EQ(f.steps[0].values[0].data, (std::vector<double>{20, 40}));
    EXPECT_EQ(f.steps[0].values[1].items, (std::vector<int>{0, 5}));
    EXPECT_EQ(f.steps[0].values[1].data, (std::vector<double>{11, 23}));
}

// One small broken file per line: a clear message naming the file and the
// line, and no model left behind.
TEST(CompanionFormat, BrokenFiles)
{
    const std::string good = kModelOnly;
    const struct { const char* what; std::string text; int line; const char* message; } cases[] = {
        {"empty", "", 1, "the file is empty"},
        {"wrong first line", "VTF 1\n", 1, "not a VORNSTD file"},
        {"first line of another format with binary", "\x89PNG\r\n\x1a\n", 1, "not a VORNSTD file"},
        {"newer version", Replace(good, "VORNSTD 1", "VORNSTD 2"), 1, "version 2 is newer"},
        {"version zero", Replace(good, "VORNSTD 1", "VORNSTD 0"), 1, "unknown VORNSTD version 0"},
        {"truncated in a section", good.substr(0, good.find("2 SHELL")), 8, "ends inside ELEMENTS"},
        {"truncated after a section", good.substr(0, good.find("END")), 14, "without its END line"},
        {"count above the lines left", Replace(good, "NODES 4", "NODES 400"), 2, "more than the"},
        {"count below its lines", Replace(good, "NODES 4", "NODES 3"), 6, "expected a section keyword"},
        {"count above its lines", Replace(good, "ELEMENTS 2", "ELEMENTS 3"), 10,
         "section ELEMENTS has 2 records, its count says 3"},
        {"negative count", Replace(good, "NODES 4", "NODES -1"), 2, "negative record count"},
        {"bad number", Replace(good, "2 1 0 0 0", "2 1,5 0 0 0"), 4, "bad number '1,5'"},
        {"number too big", Replace(good, "2 1 0 0 0", "2 1e999 0 0 0"), 4, "bad number"},
        {"not finite", Replace(good, "2 1 0 0 0", "2 nan 0 0 0"), 4, "bad number"},
        {"integer overflow", Replace(good, "NODES 4", "NODES 99999999999"), 2, "bad number"},
        {"unknown node", Replace(good, "1 SHELL 3 1 2 3 1", "1 SHELL 3 1 2 9 1"), 8, "unknown node 9"},
        {"unknown element", Replace(good, "1 2 1 2 3\n", "1 7 1 2 3\n"), 14, "unknown element 7"},
        {"duplicate node ID", Replace(good, "4 0 1 0 0", "3 0 1 0 0"), 6, "node ID 3 given twice"},
        {"binary byte", Replace(good, "Two triangles", std::string("Two\0triangles", 13)), 11, "binary byte 0x00"},
        {"lone CR", Replace(good, "1 0 0 0 0\n", "1 0 0 0 0\r2"), 3, "binary byte 0x0D"},
        {"lone CR ending the file", Replace(good, "END\n", "END\r"), 15, "binary byte 0x0D"},
        {"delete byte after a tab", Replace(good, "2 1 0 0 0", "2 1\t0 0 0\x7f"), 4, "binary byte 0x7F"},
        {"element end out of range", Replace(good, "1 1 1 2 3\n", "1 1 1 2 4\n"), 13, "element end 4"},
        {"polygon of five corners", Replace(good, "1 1 1 2 3\n", "1 1 1 2 3 1 2\n"), 13, "2 to 4 element ends"},
        {"polygon of one corner", Replace(good, "1 1 1 2 3\n", "1 1 1\n"), 13, "2 to 4 element ends"},
        {"part out of range", Replace(good, "1 1 1 2 3\n", "2 1 1 2 3\n"), 13, "part number 2"},
        {"no element ends", Replace(good, "1 SHELL 3 1 2 3 1", "1 SHELL 10 1"), 8, "no element ends"},
        {"unknown element type", Replace(good, "1 SHELL", "1 PLATE"), 8, "unknown element type"},
        {"colour out of range", Replace(good, "1 0 10 20 30", "1 0 10 256 30"), 11, "green 256"},
        {"section missing", Replace(good, "PARTS 1\n1 0 10 20 30 1 0 Two triangles\n", ""), 10,
         "section PARTS missing before POLYGONS"},
        {"sections out of order", Replace(good, "END\n", "NODES 1\n9 0 0 0 0\nEND\n"), 15, "out of order"},
        {"text after END", good + "NODES 1\n", 16, "text after END"},
        {"no nodes", "VORNSTD 1\nNODES 0\nEND\n", 2, "at least one node"},
        {"category digit 5", Replace(good, "END\n", "RESULTS 1\n5 1 1 NODE 0 X\nEND\n"), 16,
         "category digit 5 is outside 1 to 4"},
        {"location digit 0", Replace(good, "END\n", "RESULTS 1\n1 0 1 NODE 0 X\nEND\n"), 16, "location digit 0"},
        {"too many result entries", Replace(good, "END\n", "RESULTS 1000\n") + std::string(1000 * 2, '\n'), 15,
         "at most 999"},
        {"sub-results of a vector", Replace(good, "END\n", "RESULTS 1\n1 1 2 NODE 1 V\nx\nEND\n"), 16,
         "vector result entry has no sub-results"},
        {"ten plot parameters", Replace(good, "END\n", "PLOTITEMS 1\n1 10 1 1 1 1 1 1 1 1 1 1 X\nEND\n"), 16,
         "parameter count 10 is outside 0 to 9"},
        {"nine verification parameters",
         Replace(good, "END\n", "VERIFYITEMS 1\n1 9 1 1 1 1 1 1 1 1 1 X\nEND\n"), 16,
         "parameter count 9 is outside 0 to 8"},
        {"history shorter than the steps",
         Replace(good, "END\n",
                 "PLOTITEMS 1\n1 0 time\nSTEPS 1\nSTEP 1 1 1.0 s\nHISTORY 1\n1 2\n0.5\n1.0\nEND\n"),
         20, "one value per step: 2 values for 1 steps"},
        {"displacements of too few nodes",
         Replace(good, "END\n", "STEPS 1\nSTEP 1 1 1.0 s\nDISPLACEMENTS 4\n1 0 0 0\n2 0 0 0\nEND\n"), 20,
         "DISPLACEMENTS has 2 node lines"},
        {"values of an unknown node",
         Replace(good, "END\n", "RESULTS 1\n1 1 1 NODE 0 T\nSTEPS 1\nSTEP 1 1 1.0 s\nVALUES 1 1\n8 1\nEND\n"), 20,
         "unknown node 8"},
        {"group member twice", Replace(good, "END\n", "GROUPS 1\n3 2 G\n1 1\nEND\n"), 17, "given twice"},
        {"group with more members than elements", Replace(good, "END\n", "GROUPS 1\n3 3 G\n1 2 1\nEND\n"), 16,
         "member count 3 is outside 0 to 2"},
        {"group with more members than its count", Replace(good, "END\n", "GROUPS 1\n3 1 G\n1 2\nEND\n"), 17,
         "more members than its count"},
        {"mode out of order",
         Replace(good, "END\n", "EIGENMODES 1\nMODE 2 0.5 4\n1 0 0 0\n2 0 0 0\n3 0 0 0\n4 0 0 0\nEND\n"), 16,
         "mode 2 where mode 1"},
        // Record lines that are nearly right: each names its own fault.
        {"node with a sixth value", Replace(good, "2 1 0 0 0", "2 1 0 0 0 7"), 4, "needs 5 values, found 6"},
        {"node with a glued letter", Replace(good, "2 1 0 0 0", "2 1 0 0 0x"), 4, "bad number '0x'"},
        {"node with a lone sign", Replace(good, "2 1 0 0 0", "2 1 + 0 0"), 4, "bad number '+'"},
        {"label flag 2", Replace(good, "1 SHELL 3 1 2 3 1", "1 SHELL 3 1 2 3 2"), 8, "label flag 2"},
        {"element with x alone", Replace(good, "1 SHELL 3 1 2 3 1", "1 SHELL 3 1 2 3 1 0.5"), 8,
         "found 8 values"},
        {"element with a bad z", Replace(good, "1 SHELL 3 1 2 3 1", "1 SHELL 3 1 2 3 1 0 0 inf"), 8,
         "bad number 'inf' for z"},
        {"element code of no ends before an unknown node", Replace(good, "1 SHELL 3 1 2 3 1", "1 SHELL 30 9"), 8,
         "no element ends"},
        {"displacement of one node twice",
         Replace(good, "END\n", "STEPS 1\nSTEP 1 1 1.0 s\nDISPLACEMENTS 4\n1 0 0 0\n1 0 0 0\n3 0 0 0\n4 0 0 0\nEND\n"),
         19, "node 1 given twice in DISPLACEMENTS"},
        {"displacement with a fourth component",
         Replace(good, "END\n", "STEPS 1\nSTEP 1 1 1.0 s\nDISPLACEMENTS 4\n1 0 0 0 0\nEND\n"), 18,
         "node vector (node ID dx dy dz) needs 4 values, found 5"},
        {"value record with a second value",
         Replace(good, "END\n", "RESULTS 1\n1 1 1 NODE 0 T\nSTEPS 1\nSTEP 1 1 1.0 s\nVALUES 1 1\n1 1 2\nEND\n"), 20,
         "value record needs 2 values, found 3"},
        {"element-node value of end 4 of a triangle",
         Replace(good, "END\n",
                 "RESULTS 1\n1 1 1 ELEMENTNODE 0 T\nSTEPS 1\nSTEP 1 1 1.0 s\nVALUES 1 1\n2 4 1\nEND\n"),
         20, "element end 4 is outside 1 to 3"},
        {"value records fewer than their count",
         Replace(good, "END\n", "RESULTS 1\n1 1 1 NODE 0 T\nSTEPS 1\nSTEP 1 1 1.0 s\nVALUES 1 2\n1 1\nEND\n"),
         21, "VALUES of entry 1 has 1 records, its count says 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenModel m;
        EXPECT_FALSE(m.Parse(c.text));
        EXPECT_EQ(m.error.rfind("test.raf, line " + std::to_string(c.line) + ": ", 0), 0u) << m.error;
        EXPECT_NE(Lower(m.error).find(Lower(c.message)), std::string::npos) << m.error;
        EXPECT_EQ(m.failure.status, std::string(c.message).find("not a VORNSTD file") == 0 ? kUnknownFormat : kFileContent);
        EXPECT_TRUE(m.data.file.nodes.empty());
        EXPECT_TRUE(m.data.file.elements.empty());
    }
}

// A file read from disk indexes its steps: each step's blocks are read when a
// query first needs them, and a fault inside them is then reported with the
// file and the line, as reading the whole text at once reports it.
TEST(CompanionFormat, StepsAreReadWhenFirstAskedFor)
{
    const std::string text = Replace(ReadText(FixturePath("two-elements.raf")), "5 0.2 0.8 0", "5 0.2 x 0");
    vorntest::TempDir dir;
    const std::string path = dir.File("steps.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, text));
    OpenModel eager;
    ASSERT_FALSE(eager.Parse(text));
    const std::string fault = eager.error.substr(eager.error.find(", line "));

    OpenModel m;
    ASSERT_TRUE(m.Read(path)) << m.error;
    ASSERT_EQ(m.data.file.steps.size(), 2u);
    EXPECT_FALSE(m.data.file.steps[0].loaded);
    EXPECT_FALSE(m.data.file.steps[1].loaded);
    EXPECT_EQ(m.arrays.stepCount, 2);
    CompanionData d;
    ASSERT_EQ(m.Query(202, 1, {}, d), kOk) << m.error;
    EXPECT_EQ(d.reals[3], 0.1);
    EXPECT_TRUE(m.data.file.steps[0].loaded);
    EXPECT_FALSE(m.data.file.steps[1].loaded);
    ASSERT_EQ(m.Query(1000, 1, {}, d), kOk) << m.error;
    EXPECT_EQ(d.reals[1], 20.0);
    // Step 2's displacements are broken: its queries, and the ranges over
    // every step asked at step 2 (which read it), fail with the fault's
    // line; step 1 still answers.
    for (int code : {202, 1000, 1001, 118}) {
        SCOPED_TRACE(code);
        m.error.clear();
        EXPECT_EQ(m.Query(code, 2, {}, d), kFileContent);
        EXPECT_EQ(m.error, path + fault);
        EXPECT_TRUE(d.reals.empty());
    }
    EXPECT_EQ(m.Query(202, 1, {}, d), kOk) << m.error;
    // The range asked at step 1 reads step 2's values alone, its
    // displacements passed over as at open: it is found, and step 2 stays
    // unread and refused as before.
    ASSERT_EQ(m.Query(1001, 1, {}, d), kOk) << m.error;
    EXPECT_EQ(d.reals, (std::vector<double>{20.0, 30.0}));
    EXPECT_FALSE(m.data.file.steps[1].loaded);
    EXPECT_EQ(m.Query(202, 2, {}, d), kFileContent);
    EXPECT_EQ(m.error, path + fault);
}

// The range's pass over the steps reads one step after another into the
// same arrays: each read gives that step's own blocks, none of the step
// read before it (step 2 lists fewer records and entries than step 1).
TEST(CompanionFormat, StepsReadInTurnIntoOneArrayGiveTheirOwnBlocks)
{
    const std::string text = ReadText(FixturePath("two-elements.raf"));
    vorntest::TempDir dir;
    const std::string path = dir.File("steps.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, text));
    OpenModel eager, lazy;
    ASSERT_TRUE(eager.Parse(text)) << eager.error;
    ASSERT_TRUE(lazy.Read(path)) << lazy.error;
    CompanionStep read;
    for (int index : {0, 1, 0, 1}) {
        SCOPED_TRACE(index);
        for (bool displacements : {true, false}) {
            std::string error;
            ASSERT_TRUE(ReadCompanionStep(lazy.data.file, index, read, displacements, error)) << error;
            const CompanionStep& expected = eager.data.file.steps[static_cast<size_t>(index)];
            EXPECT_EQ(read.displacements, displacements ? expected.displacements : std::vector<double>());
            ASSERT_EQ(read.values.size(), expected.values.size());
            for (size_t e = 0; e < expected.values.size(); ++e) {
                EXPECT_EQ(read.values[e].items, expected.values[e].items) << e;
                EXPECT_EQ(read.values[e].data, expected.values[e].data) << e;
            }
        }
    }
}

// A step's value records may come in any item order: read at once or on
// demand, they give the values of their items; an item given twice is
// refused on its own line.
TEST(CompanionFormat, ValueRecordsInAnyOrder)
{
    const std::string good = ReadText(FixturePath("two-elements.raf"));
    const struct { const char* what; std::string text; bool accepted; } cases[] = {
        {"ascending", good, true},
        {"descending", Replace(good, "VALUES 1 3\n2 20\n3 21\n5 25\n", "VALUES 1 3\n5 25\n3 21\n2 20\n"), true},
        {"mixed", Replace(good, "VALUES 1 3\n2 20\n3 21\n5 25\n", "VALUES 1 3\n3 21\n5 25\n2 20\n"), true},
        {"element nodes mixed", Replace(good, "10 1 1 2\n10 3 3 4\n20 2 5 6\n", "20 2 5 6\n10 3 3 4\n10 1 1 2\n"), true},
        {"repeated in a row", Replace(good, "VALUES 1 3\n2 20\n3 21\n5 25\n", "VALUES 1 3\n2 20\n2 21\n5 25\n"), false},
        {"repeated apart", Replace(good, "VALUES 1 3\n2 20\n3 21\n5 25\n", "VALUES 1 3\n3 20\n2 21\n3 25\n"), false},
    };
    vorntest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("order.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        OpenModel eager, lazy;
        ASSERT_EQ(eager.Parse(c.text), c.accepted) << eager.error;
        ASSERT_TRUE(lazy.Read(path)) << lazy.error;
        CompanionData d;
        if (!c.accepted) {
            EXPECT_NE(eager.error.find("gives one item twice"), std::string::npos) << eager.error;
            EXPECT_EQ(lazy.Query(1000, 1, {}, d), kFileContent);
            EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
            continue;
        }
        const struct { int code; std::vector<int> ints; } queries[] = {{1000, {}}, {1004, {0}}, {1004, {1}}};
        for (const auto& q : queries) {
            SCOPED_TRACE(q.code);
            ASSERT_EQ(lazy.Query(q.code, 1, q.ints, d), kOk) << lazy.error;
            CompanionData e;
            ASSERT_EQ(eager.Query(q.code, 1, q.ints, e), kOk) << eager.error;
            EXPECT_EQ(d.reals, e.reals);
        }
        const CompanionValues& temperature = lazy.data.file.steps[0].values[0];
        EXPECT_EQ(temperature.items, (std::vector<int>{1, 2, 4}));
        EXPECT_EQ(temperature.data, (std::vector<double>{20, 21, 25}));
        const CompanionValues& stress = lazy.data.file.steps[0].values[2];
        EXPECT_EQ(stress.items, (std::vector<int>{0, 2, 5}));
        EXPECT_EQ(stress.data, (std::vector<double>{1, 2, 3, 4, 5, 6}));
    }
}

// Faults in the lines that frame a step's blocks are found when the file is
// opened, with the line and message of reading the whole text at once.
TEST(CompanionFormat, StepBlockFaultsAreFoundAtOpen)
{
    const std::string good = ReadText(FixturePath("two-elements.raf"));
    const struct { const char* what; std::string text; } cases[] = {
        {"displacement count above its lines", Replace(good, "DISPLACEMENTS 5\n1 0 0 0\n2 0.1", "DISPLACEMENTS 5\n2 0.1")},
        {"value count above its lines", Replace(good, "VALUES 1 3\n", "VALUES 1 4\n")},
        {"value count below its lines", Replace(good, "VALUES 1 3\n", "VALUES 1 2\n")},
        {"second displacements", Replace(good, "VALUES 2 1\n20 -4\n", "DISPLACEMENTS 5\n1 0 0 0\n2 0 0 0\n3 0 0 0\n4 0 0 0\n5 0 0 0\n")},
        {"unknown result entry", Replace(good, "VALUES 2 1\n", "VALUES 9 1\n")},
        {"second values of an entry", Replace(good, "VALUES 2 1\n", "VALUES 1 1\n")},
        {"displacements of another node count", Replace(good, "DISPLACEMENTS 5\n1 0 0 0\n2 0.1", "DISPLACEMENTS 4\n1 0 0 0\n2 0.1")},
        {"truncated inside a step", good.substr(0, good.find("5 0.2 0.8 0"))},
    };
    vorntest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenModel eager, lazy;
        ASSERT_FALSE(eager.Parse(c.text));
        const std::string path = dir.File("broken.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        EXPECT_FALSE(lazy.Read(path));
        EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
        EXPECT_EQ(lazy.failure.status, kFileContent);
    }
}

// A file that changes on disk after it was opened: a step not read yet is
// refused with a message, never read from the changed bytes.
TEST(CompanionFormat, StepOfAFileThatShrankIsRefused)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("shrinks.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, ReadText(FixturePath("two-elements.raf"))));
    OpenModel m;
    ASSERT_TRUE(m.Read(path)) << m.error;
    ASSERT_EQ(truncate(path.c_str(), 100), 0);
    CompanionData d;
    EXPECT_EQ(m.Query(202, 2, {}, d), kFileContent);
    EXPECT_NE(m.error.find("step 2 cannot be read"), std::string::npos) << m.error;
}

// A file rewritten in place with bytes of the same length (a new run of the
// analysis writing the same model) is refused as well: its steps would mix
// two runs' results.
TEST(CompanionFormat, StepOfAFileRewrittenInPlaceIsRefused)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("rewritten.raf");
    const std::string text = ReadText(FixturePath("two-elements.raf"));
    ASSERT_TRUE(vorntest::WriteFile(path, text));
    OpenModel m;
    ASSERT_TRUE(m.Read(path)) << m.error;
    const std::string changed = Replace(text, "VALUES 1 1\n2 30\n", "VALUES 1 1\n2 31\n");
    ASSERT_EQ(changed.size(), text.size());
    {
        std::ofstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.write(changed.data(), static_cast<std::streamsize>(changed.size()));
    }
    const timespec later[2] = {{0, UTIME_OMIT}, {time(nullptr) + 10, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    CompanionData d;
    EXPECT_EQ(m.Query(1000, 2, {}, d), kFileContent);
    EXPECT_NE(m.error.find("step 2 cannot be read"), std::string::npos) << m.error;
    EXPECT_TRUE(d.reals.empty());
}

// A chain of `n` beams over n + 1 nodes with two steps (displacements and a
// nodal value), comments and CR LF line ends mixed in: a file many times the
// reader's window of blocks, so that lines straddle the window's ends.
// With `polygonEach`, every element has a polygon of its own.
std::string LongChainFile(int n, bool polygonEach = false)
{
    std::string t = "VORNSTD 1\r\n# a long chain\nNODES " + std::to_string(n + 1) + "\n";
    for (int i = 1; i <= n + 1; ++i) {
        t += std::to_string(i) + " " + std::to_string(i) + ".125 0.5 -0.25 0" + (i % 7 ? "\n" : "\r\n");
        if (i % 1000 == 0) t += "   # comment line " + std::to_string(i) + "\n\n";
    }
    t += "ELEMENTS " + std::to_string(n) + "\n";
    for (int i = 1; i <= n; ++i) t += std::to_string(i) + " BEAM 12 " + std::to_string(i) + " " + std::to_string(i + 1) + " 0\n";
    t += "PARTS 1\n1 0 10 20 30 1 0 Chain\n";
    if (polygonEach) {
        t += "POLYGONS " + std::to_string(n) + "\n";
        for (int i = 1; i <= n; ++i) t += "1 " + std::to_string(i) + (i % 2 ? " 1 2\n" : " 2 1\n");
    } else {
        t += "POLYGONS 1\n1 1 1 2\n";
    }
    t += "RESULTS 1\n1 1 1 NODE 0 Temperature\nSTEPS 2\n";
    for (int s = 1; s <= 2; ++s) {
        t += "STEP " + std::to_string(s) + " 1 " + std::to_string(s) + " Step\nDISPLACEMENTS " + std::to_string(n + 1) + "\n";
        for (int i = 1; i <= n + 1; ++i) t += std::to_string(i) + " " + std::to_string(s) + "e-3 0 " + std::to_string(i) + "e-6\n";
        t += "VALUES 1 " + std::to_string(n + 1) + "\n";
        for (int i = 1; i <= n + 1; ++i) t += std::to_string(i) + " " + std::to_string(s * i) + ".5\n";
    }
    return t + "END\n";
}

// A file read through the window gives what parsing all its bytes at once
// gives: the model, and every step read on demand.
TEST(CompanionFormat, FileLargerThanTheReadWindowReadsAsItsText)
{
    const std::string text = LongChainFile(40000);
    ASSERT_GT(text.size(), 4u << 20);
    vorntest::TempDir dir;
    const std::string path = dir.File("chain.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, text));
    OpenModel eager, lazy;
    ASSERT_TRUE(eager.Parse(text)) << eager.error;
    ASSERT_TRUE(lazy.Read(path)) << lazy.error;
    ASSERT_EQ(lazy.data.file.nodes.size(), 40001u);
    ASSERT_EQ(lazy.data.file.elements.size(), 40000u);
    for (size_t i = 0; i < eager.data.file.nodes.size(); ++i) {
        const CompanionNode &a = eager.data.file.nodes[i], &b = lazy.data.file.nodes[i];
        ASSERT_TRUE(a.id == b.id && a.x == b.x && a.y == b.y && a.z == b.z) << "node " << i;
    }
    EXPECT_EQ(eager.data.file.elementNodes, lazy.data.file.elementNodes);
    EXPECT_FALSE(lazy.data.file.steps[1].loaded);
    // The range over the steps reads those not read yet and keeps only the
    // queried one.
    CompanionData eagerRange, lazyRange;
    ASSERT_EQ(eager.Query(1001, 1, {}, eagerRange), kOk) << eager.error;
    ASSERT_EQ(lazy.Query(1001, 1, {}, lazyRange), kOk) << lazy.error;
    EXPECT_EQ(eagerRange.reals, lazyRange.reals);
    EXPECT_TRUE(lazy.data.file.steps[0].loaded);
    for (size_t s = 1; s < lazy.data.file.steps.size(); ++s) {
        const CompanionStep& step = lazy.data.file.steps[s];
        EXPECT_FALSE(step.loaded) << s;
        EXPECT_TRUE(step.displacements.empty() && step.values[0].items.empty()) << s;
    }
    for (int step : {2, 1})
        for (int code : {202, 1000}) {
            SCOPED_TRACE(std::to_string(step) + " " + std::to_string(code));
            CompanionData a, b;
            ASSERT_EQ(eager.Query(code, step, {}, a), kOk) << eager.error;
            ASSERT_EQ(lazy.Query(code, step, {}, b), kOk) << lazy.error;
            EXPECT_EQ(a.reals, b.reals);
        }
    EXPECT_EQ(lazy.data.file.lineCount, eager.data.file.lineCount);
}

// A big file cut anywhere, or holding a line longer than the window, is
// refused with the message and line of parsing its bytes at once.
TEST(CompanionFormat, BrokenFileLargerThanTheReadWindow)
{
    const std::string good = LongChainFile(40000);
    std::string longLine = good;
    longLine.insert(good.find("ELEMENTS"), "# " + std::string(600000, 'x') + "\n");
    const struct { const char* what; std::string text; } cases[] = {
        {"cut inside the nodes", good.substr(0, 300001)},
        {"cut inside the elements", good.substr(0, good.find("ELEMENTS") + 500000)},
        {"cut inside the second step", good.substr(0, good.size() - 100003)},
        {"cut before END", good.substr(0, good.size() - 4)},
        {"line longer than the window", longLine},
    };
    vorntest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenModel eager, lazy;
        ASSERT_FALSE(eager.Parse(c.text));
        const std::string path = dir.File("cut.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        EXPECT_FALSE(lazy.Read(path));
        EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
        EXPECT_EQ(lazy.failure.status, kFileContent);
        EXPECT_TRUE(lazy.data.file.nodes.empty());
    }
}

// The text with the last `from` replaced by `to`.
std::string ReplaceLast(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.rfind(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The records of the steps not read at open are passed over many lines at a
// time; what that pass lets through or stops at is what reading the text at
// once finds: steps with comments, blank lines, CR LF or blanks before a
// record read as their numbers; a count that disagrees with its records is
// refused at open; a fault inside a record is refused when its step is first
// asked for, each with the message and line of reading all the bytes at once.
TEST(CompanionFormat, StepRecordsPassedAtOpenReadAsTheirText)
{
    const std::string good = LongChainFile(40000);
    std::string crlf;
    for (size_t i = 0; i < good.size(); ++i)
        crlf += good[i] == '\n' && (i == 0 || good[i - 1] != '\r') ? std::string("\r\n") : std::string(1, good[i]);
    const std::string disp2 = "\n20000 2e-3 0 20000e-6\n", value2 = "\n20000 40000.5\n";
    enum Outcome { kReads, kRefusedAtOpen, kStepRefused };
    const struct { const char* what; std::string text; Outcome outcome; } cases[] = {
        {"as written", good, kReads},
        {"CR LF throughout", crlf, kReads},
        {"comment and blank lines inside a block",
         Replace(good, disp2, "\n20000 2e-3 0 20000e-6\n# half way\n\n   \n\t\n\r\n"), kReads},
        {"comments every few lines of a block",
         Replace(good, "\n20000 40000.5\n20001 40002.5\n20002 40004.5\n",
                 "\n# a\n20000 40000.5\n# b\n20001 40002.5\n# c\n20002 40004.5\n# d\n"), kReads},
        {"blanks and a sign before records", Replace(good, value2, "\n   +20000 40000.5\n"), kReads},
        {"comment before the block's last record", Replace(good, "\n40001 1e-3 0 40001e-6\nVALUES",
                                                           "\n#\n40001 1e-3 0 40001e-6\nVALUES"), kReads},
        {"comment right after a block's line",
         ReplaceLast(good, "DISPLACEMENTS 40001\n", "DISPLACEMENTS 40001\n# no record\n"), kReads},
        {"value count one below its lines", Replace(good, "VALUES 1 40001\n", "VALUES 1 40000\n"), kRefusedAtOpen},
        {"value count far below its lines", Replace(good, "VALUES 1 40001\n", "VALUES 1 39000\n"), kRefusedAtOpen},
        {"displacement block ending early, the next block's records after it",
         Replace(good, "\n30000 1e-3 0 30000e-6\n", "\n30000 1e-3 0 30000e-6\n# the rest is missing\nVALUES 1 1\n1 1\n"),
         kRefusedAtOpen},
        {"value count one above its lines", ReplaceLast(good, "VALUES 1 40001\n", "VALUES 1 40002\n"),
         kRefusedAtOpen},
        {"a block line inside a block", Replace(good, disp2, "\n20000 2e-3 0 20000e-6\nVALUES 1 3\n"),
         kRefusedAtOpen},
        {"a record line starting with a letter", Replace(good, disp2, "\nx20000 2e-3 0 20000e-6\n"), kRefusedAtOpen},
        {"a binary byte inside a record", Replace(good, disp2, "\n20000 2e-3\x01 0 20000e-6\n"), kStepRefused},
        {"a word where a value is", Replace(good, value2, "\n20000 forty\n"), kStepRefused},
        {"a record with a value too few", Replace(good, disp2, "\n20000 2e-3 0\n"), kStepRefused},
    };
    vorntest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.File("steps.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        OpenModel eager, lazy;
        const bool parsed = eager.Parse(c.text);
        const bool opened = lazy.Read(path);
        ASSERT_EQ(parsed, c.outcome == kReads) << eager.error;
        ASSERT_EQ(opened, c.outcome != kRefusedAtOpen) << lazy.error;
        if (c.outcome == kRefusedAtOpen) {
            EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
            continue;
        }
        EXPECT_FALSE(lazy.data.file.steps[1].loaded);
        CompanionData a, b;
        // The range asked at step 1 reads step 2's values alone, passing over
        // its displacement lines as the open found them: a value fault is
        // named on its line, a displacement fault waits for the step.
        {
            OpenModel ranged;
            ASSERT_TRUE(ranged.Read(path)) << ranged.error;
            const bool valueFault = c.outcome == kStepRefused && c.text.find("forty") != std::string::npos;
            ASSERT_EQ(ranged.Query(1001, 1, {}, b), valueFault ? kFileContent : kOk) << ranged.error;
            if (valueFault) {
                EXPECT_EQ(ranged.error.substr(ranged.error.find(", line ")),
                          eager.error.substr(eager.error.find(", line ")));
            } else if (c.outcome == kReads) {
                EXPECT_EQ(b.reals, (std::vector<double>{1.5, 80002.5}));
            }
        }
        if (c.outcome == kStepRefused) {
            ASSERT_EQ(lazy.Query(202, 1, {}, b), kOk) << lazy.error;
            EXPECT_EQ(lazy.Query(202, 2, {}, b), kFileContent);
            EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
            continue;
        }
        EXPECT_EQ(lazy.data.file.lineCount, eager.data.file.lineCount);
        for (int step : {2, 1})
            for (int code : {202, 1000}) {
                SCOPED_TRACE(std::to_string(step) + " " + std::to_string(code));
                ASSERT_EQ(eager.Query(code, step, {}, a), kOk) << eager.error;
                ASSERT_EQ(lazy.Query(code, step, {}, b), kOk) << lazy.error;
                EXPECT_EQ(a.reals, b.reals);
            }
    }
}

// The file with the first step's values given from node 20001 on, then
// those of nodes 1 to 20000.
std::string RotatedValues(const std::string& text)
{
    const size_t block = text.find("\n", text.find("VALUES 1 40001\n")) + 1;
    const size_t half = text.find("\n20001 ", block) + 1;
    const size_t end = text.find("STEP 2", half);
    return text.substr(0, block) + text.substr(half, end - half) + text.substr(block, half - block) + text.substr(end);
}

// `text` read from a file, its blocks in pieces, and read in one pass
// agree: the same nodes, element references and first step (read when first
// asked for), or the same fault named on the same line.
void ExpectPiecesReadAsText(const std::string& text)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("pieces.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, text));
    OpenModel eager, lazy;
    const bool parsed = eager.Parse(text);
    if (!lazy.Read(path)) {
        ASSERT_FALSE(parsed);
        EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
        return;
    }
    // A fault in a step's block is met when the step is read.
    if (parsed) {
        ASSERT_EQ(lazy.data.file.nodes.size(), eager.data.file.nodes.size());
        for (size_t i = 0; i < eager.data.file.nodes.size(); ++i)
            ASSERT_EQ(lazy.data.file.nodes[i].x, eager.data.file.nodes[i].x) << "node " << i;
        EXPECT_EQ(lazy.data.file.elementNodes, eager.data.file.elementNodes);
        ASSERT_EQ(lazy.data.file.polygons.size(), eager.data.file.polygons.size());
        for (size_t i = 0; i < eager.data.file.polygons.size(); ++i) {
            const CompanionPolygon &a = eager.data.file.polygons[i], &b = lazy.data.file.polygons[i];
            ASSERT_TRUE(a.part == b.part && a.element == b.element && a.ends == b.ends) << "polygon " << i;
        }
    }
    for (int code : {202, 1000}) {
        SCOPED_TRACE(code);
        CompanionData a, b;
        const int got = lazy.Query(code, 1, {}, b);
        ASSERT_EQ(got == kOk, parsed) << lazy.error;
        if (!parsed) {
            EXPECT_EQ(lazy.error.substr(lazy.error.find(", line ")), eager.error.substr(eager.error.find(", line ")));
            return;
        }
        ASSERT_EQ(eager.Query(code, 1, {}, a), kOk) << eager.error;
        EXPECT_EQ(a.reals, b.reals);
    }
    EXPECT_EQ(lazy.data.file.steps[0].values[0].items, eager.data.file.steps[0].values[0].items);
    EXPECT_EQ(lazy.data.file.steps[0].values[0].data, eager.data.file.steps[0].values[0].data);
}

// A model section or step block of many records is read in pieces at once;
// what it gives, or the fault it names, is what reading the bytes in one
// pass gives: faults far into a block and records that only a later piece
// shows to be out of order or repeated.
TEST(CompanionFormat, BlocksReadInPiecesReadAsTheirText)
{
    // Each block in pieces on two threads, whatever thread count the
    // environment gives.
    const vorntest::ScopedEnv threads("VORN_THREADS", "2");
    const std::string good = LongChainFile(40000);
    const struct { const char* what; std::string text; } cases[] = {
        {"a node given twice far apart", Replace(good, "\n39000 39000.125", "\n3 39000.125")},
        {"a node line with a word late in the block", Replace(good, "\n38000 38000.125", "\n38000 x")},
        {"an element of an unknown node late in the block", Replace(good, "\n39990 BEAM 12 39990", "\n39990 BEAM 12 49990")},
        {"an element given twice far apart", Replace(good, "\n39990 BEAM 12", "\n7 BEAM 12")},
        {"displacements of one node twice far apart", Replace(good, "\n39000 1e-3 0", "\n5 1e-3 0")},
        {"a displacement with a bad number late in the block", Replace(good, "\n39000 1e-3 0", "\n39000 1e-3e 0")},
        {"values out of order across the block", Replace(Replace(good, "\n2 2.5\n", "\n39999 2.5\n"),
                                                         "\n39999 39999.5\n", "\n2 39999.5\n")},
        {"values in two ascending runs", RotatedValues(good)},
        {"a value item twice far apart", Replace(good, "\n39999 39999.5\n", "\n2 39999.5\n")},
        {"a value with a bad number late in the block", Replace(good, "\n39999 39999.5\n", "\n39999 3.9.5\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPiecesReadAsText(c.text);
    }
}

// A polygon section of many records is read in pieces too, with the same
// polygons, or the same fault on the same line, as in one pass.
TEST(CompanionFormat, PolygonsReadInPiecesReadAsTheirText)
{
    const vorntest::ScopedEnv threads("VORN_THREADS", "2");
    const std::string good = LongChainFile(40000, true);
    const struct { const char* what; std::string text; } cases[] = {
        {"a plain file", good},
        {"a polygon of an unknown element late in the block", Replace(good, "\n1 39001 1 2\n", "\n1 49001 1 2\n")},
        {"an element end out of range late in the block", Replace(good, "\n1 39001 1 2\n", "\n1 39001 1 3\n")},
        {"an end given twice late in the block", Replace(good, "\n1 39002 2 1\n", "\n1 39002 2 2\n")},
        {"a polygon line with a word late in the block", Replace(good, "\n1 39002 2 1\n", "\n1 39002 x 1\n")},
        {"a part out of range late in the block", Replace(good, "\n1 39002 2 1\n", "\n2 39002 2 1\n")},
        // Met while the pieces' lines are found, or not met in pieces at all.
        {"comment and blank lines inside the block", Replace(good, "\n1 20001 1 2\n", "\n# half way\n\n \t\r\n1 20001 1 2\n")},
        {"a count one above its lines", Replace(good, "POLYGONS 40000\n", "POLYGONS 40001\n")},
        {"a count one below its lines", Replace(good, "POLYGONS 40000\n", "POLYGONS 39999\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPiecesReadAsText(c.text);
    }
}

// Blocks in more pieces than threads (the threads take the pieces in turn)
// read as their text, and a fault in a late piece, or one met while the
// pieces' lines are found, is named as reading the records one by one names
// it.
TEST(CompanionFormat, MorePiecesThanThreadsReadAsTheirText)
{
    const vorntest::ScopedEnv threads("VORN_THREADS", "2");  // many pieces of each block, two threads
    const std::string good = LongChainFile(70000);
    const struct { const char* what; std::string text; } cases[] = {
        {"a plain file", good},
        {"a node given twice in the last piece", Replace(good, "\n69000 69000.125", "\n3 69000.125")},
        {"an element given twice in the last piece", Replace(good, "\n69990 BEAM 12", "\n7 BEAM 12")},
        {"displacements of one node in two pieces", Replace(good, "\n69000 1e-3 0", "\n20000 1e-3 0")},
        // Longer than the read window: met while the pieces' lines are found.
        {"a node line too long late in the block",
         Replace(good, "\n69000 69000.125 0.5 -0.25 0", "\n69000 69000.125 0.5 -0.25 0" + std::string(300000, ' '))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectPiecesReadAsText(c.text);
    }
}

// Element lines that give their reference position, a few in every piece of
// a block read on threads: each position stays with its own element and the
// others are their ends' centre, read from a file or from memory.
TEST(CompanionFormat, GivenElementPositionsStayWithTheirElements)
{
    const vorntest::ScopedEnv threads("VORN_THREADS", "2");  // many pieces, two threads
    const int n = 70000;
    std::string good = LongChainFile(n);
    auto line = [](int i) {
        return "\n" + std::to_string(i) + " BEAM 12 " + std::to_string(i) + " " + std::to_string(i + 1) + " 0";
    };
    std::vector<int> given;
    for (int i = 5; i <= n; i += 6997) {
        given.push_back(i);
        good = Replace(good, line(i) + "\n", line(i) + " -" + std::to_string(i) + " 0.75 2.5\n");
    }
    vorntest::TempDir dir;
    const std::string path = dir.File("given.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, good));
    OpenModel read, parsed;
    ASSERT_TRUE(read.Read(path)) << read.error;
    ASSERT_TRUE(parsed.Parse(good)) << parsed.error;
    for (const OpenModel* m : {&read, &parsed}) {
        SCOPED_TRACE(m == &read ? "read" : "parsed");
        const CompanionFile& f = m->data.file;
        ASSERT_EQ(f.elements.size(), static_cast<size_t>(n));
        size_t next = 0;  // in `given`
        for (int i = 1; i <= n; ++i) {
            const size_t e = static_cast<size_t>(i) - 1;
            const bool isGiven = next < given.size() && given[next] == i;
            double at[3];
            f.ElementPosition(e, at);
            const CompanionNode &a = f.nodes[e], &b = f.nodes[e + 1];
            const double expected[3] = {isGiven ? -double(i) : (a.x + b.x) / 2, isGiven ? 0.75 : (a.y + b.y) / 2,
                                        isGiven ? 2.5 : (a.z + b.z) / 2};
            ASSERT_EQ(f.elements[e].positionGiven, isGiven) << "element " << i;
            ASSERT_TRUE(std::equal(at, at + 3, expected))
                << "element " << i << ": " << at[0] << " " << at[1] << " " << at[2];
            next += isGiven;
        }
    }
}

// Two files read at once: one reader's pieces go to the library's kept
// workers, the other's, finding them busy, to threads of its own; each reads
// as its text, a fault late in a block named as one by one.
TEST(CompanionFormat, FilesReadSideBySideReadAsTheirText)
{
    const vorntest::ScopedEnv threads("VORN_THREADS", "3");
    const std::string good = LongChainFile(40000);
    const std::string broken = Replace(good, "\n39000 39000.125", "\n39000 x");
    for (int round = 0; round < 3; ++round) {
        std::thread other([&] { ExpectPiecesReadAsText(broken); });
        ExpectPiecesReadAsText(good);
        other.join();
    }
}

// A step read for the range in pieces on threads (steps too big for each
// thread to hold one) gives what reading it on one thread gives: its values,
// or the fault, named on its line.
TEST(CompanionFormat, AStepReadInPiecesReadsAsOnOneThread)
{
    const vorntest::ScopedEnv threads("VORN_THREADS", "2");
    const std::string good = LongChainFile(40000);
    const struct { const char* what; std::string text; } cases[] = {
        {"a plain file", good},
        {"a bad number late in the values", Replace(good, "\n39999 79998.5\n", "\n39999 7.9.5\n")},
        {"a value item twice far apart", Replace(good, "\n39999 79998.5\n", "\n2 79998.5\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vorntest::TempDir dir;
        const std::string path = dir.File("steps.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        OpenModel lazy;
        ASSERT_TRUE(lazy.Read(path)) << lazy.error;
        CompanionStep one, pieces;
        std::string oneError, piecesError;
        const bool read = ReadCompanionStep(lazy.data.file, 1, one, false, oneError);
        ASSERT_EQ(ReadCompanionStep(lazy.data.file, 1, pieces, false, piecesError, true), read);
        EXPECT_EQ(piecesError, oneError);
        if (read) {
            EXPECT_EQ(pieces.values[0].items, one.values[0].items);
            EXPECT_EQ(pieces.values[0].data, one.values[0].data);
            EXPECT_EQ(one.values[0].data[39998], 79998.5);
        } else {
            EXPECT_NE(oneError.find(", line "), std::string::npos) << oneError;
        }
    }
}

// A file of many big steps: `nodes` nodes in a chain, each step their
// displacements and a value per node.
std::string ManyStepsFile(int nodes, int steps)
{
    std::string t = "VORNSTD 1\nNODES " + std::to_string(nodes) + "\n";
    for (int i = 1; i <= nodes; ++i) t += std::to_string(i) + " " + std::to_string(i) + ".5 0 0 0\n";
    t += "ELEMENTS " + std::to_string(nodes - 1) + "\n";
    for (int i = 1; i < nodes; ++i) t += std::to_string(i) + " BEAM 12 " + std::to_string(i) + " " + std::to_string(i + 1) + " 0\n";
    t += "PARTS 1\n1 0 10 20 30 1 0 Chain\nPOLYGONS 1\n1 1 1 2\nRESULTS 1\n1 1 1 NODE 0 Temperature\nSTEPS " +
         std::to_string(steps) + "\n";
    for (int s = 1; s <= steps; ++s) {
        t += "STEP " + std::to_string(s) + " 1 " + std::to_string(s) + " Step\nDISPLACEMENTS " + std::to_string(nodes) + "\n";
        for (int i = 1; i <= nodes; ++i) t += std::to_string(i) + " " + std::to_string(s) + "e-3 0.000125 -" + std::to_string(i) + "e-6\n";
        t += "VALUES 1 " + std::to_string(nodes) + "\n";
        for (int i = 1; i <= nodes; ++i) t += std::to_string(i) + " " + std::to_string(s * i) + ".25\n";
    }
    return t + "END\n";
}

// The file at `path` opened on one thread and on `threads`: the same
// outcome and fault, and when both read it the same step index and lines.
// True when both read it (`onThreads` the one read on threads).
bool ExpectIndexedAsOnOneThread(const std::string& path, const char* threads, OpenModel& onThreads)
{
    OpenModel one;
    bool readOne = false, readThreads = false;
    {
        const vorntest::ScopedEnv env("VORN_THREADS", "1");
        readOne = one.Read(path);
    }
    {
        const vorntest::ScopedEnv env("VORN_THREADS", threads);
        readThreads = onThreads.Read(path);
    }
    EXPECT_EQ(readThreads, readOne) << one.error << onThreads.error;
    if (!readOne || !readThreads) {
        EXPECT_EQ(onThreads.error, one.error);
        return false;
    }
    const auto& a = one.data.file.steps;
    const auto& b = onThreads.data.file.steps;
    EXPECT_EQ(b.size(), a.size());
    for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
        EXPECT_EQ(b[k].loaded, a[k].loaded) << k;
        EXPECT_EQ(b[k].blockStart, a[k].blockStart) << k;
        EXPECT_EQ(b[k].blockEnd, a[k].blockEnd) << k;
        EXPECT_EQ(b[k].blockLine, a[k].blockLine) << k;
        EXPECT_EQ(b[k].displacementsStart, a[k].displacementsStart) << k;
        EXPECT_EQ(b[k].displacementsEnd, a[k].displacementsEnd) << k;
        EXPECT_EQ(b[k].displacementLines, a[k].displacementLines) << k;
    }
    EXPECT_EQ(onThreads.data.file.lineCount, one.data.file.lineCount);
    return b.size() == a.size();
}

// The steps of a big file are indexed on threads (the lines of its blocks
// summed up side by side) as on one thread: the same blocks and lines, the
// same values read from them, and the same fault on the same line where a
// count disagrees with its records or lines that are no records stand among
// them.
TEST(CompanionFormat, StepsIndexedOnThreadsAsOnOneThread)
{
    const std::string good = ManyStepsFile(6000, 90);
    ASSERT_GT(good.size(), 20u << 20);
    const struct { const char* what; std::string text; } cases[] = {
        {"a plain file", good},
        {"a comment and a blank line among displacement records",
         Replace(good, "\n3000 40e-3", "\n# a note\n\n3000 40e-3")},
        {"a value count one too small", Replace(good, "VALUES 1 6000\n1 40.25\n", "VALUES 1 5999\n1 40.25\n")},
        {"a value line too few in a step", Replace(good, "\n5999 419930.25\n", "\n")},
        {"a value line too many in a step",
         Replace(good, "\n5999 419930.25\n", "\n5999 419930.25\n5999 419930.25\n")},
        {"a line that starts as no record does", Replace(good, "\n3000 70e-3", "\nx3000 70e-3")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vorntest::TempDir dir;
        const std::string path = dir.File("steps.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        OpenModel threads;
        if (!ExpectIndexedAsOnOneThread(path, "4", threads)) continue;
        // A late step's values, read from where the index says.
        CompanionStep late;
        std::string error;
        ASSERT_TRUE(ReadCompanionStep(threads.data.file, 79, late, false, error)) << error;
        ASSERT_EQ(late.values[0].data.size(), 6000u);
        EXPECT_EQ(late.values[0].data[5999], 80 * 6000 + 0.25);
    }
}

// A file of a few megabytes read in pieces has its lines summed up on the
// threads from its first big section on. Its steps are indexed as on one
// thread, and a record line far longer than any this format has is passed
// or refused at the open as on one thread, wherever the blocks passed at
// once end.
TEST(CompanionFormat, LinesSummedUpOnThreadsReadAsOnOneThread)
{
    const std::string good = LongChainFile(40000);
    const std::string record = "\n30000 2e-3 0 30000e-6\n";
    const struct { const char* what; std::string text; bool reads; } cases[] = {
        {"a plain file", good, true},
        // Longer than a refill after a jump, shorter than the window.
        {"a displacement line of 40 KiB", Replace(good, record, "\n30000 " + std::string(40 << 10, '5') + "\n"), true},
        {"a displacement line longer than the window",
         Replace(good, record, "\n30000 " + std::string(300 << 10, '5') + "\n"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vorntest::TempDir dir;
        const std::string path = dir.File("chain.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.text));
        for (const char* threads : {"2", "4", "8"}) {
            SCOPED_TRACE(threads);
            OpenModel model;
            EXPECT_EQ(ExpectIndexedAsOnOneThread(path, threads, model), c.reads) << model.error;
        }
    }
}

// A file of `nodes` nodes and one step of a value per node, the text of
// node i's value value(i).
template <class Value>
std::string OneValueStepFile(int nodes, Value value)
{
    std::string t = "VORNSTD 1\nNODES " + std::to_string(nodes) + "\n";
    for (int i = 1; i <= nodes; ++i) t += std::to_string(i) + " " + std::to_string(i) + " 0 0 0\n";
    t += "ELEMENTS 1\n1 BEAM 12 1 2 0\nPARTS 1\n1 0 10 20 30 1 0 P\nPOLYGONS 1\n1 1 1 2\n"
         "RESULTS 1\n1 1 1 NODE 0 T\nSTEPS 1\nSTEP 1 1 1 S\nVALUES 1 " + std::to_string(nodes) + "\n";
    for (int i = 1; i <= nodes; ++i) t += std::to_string(i) + " " + value(i) + "\n";
    return t + "END\n";
}

// The range of the value of a file's one step, taken afresh on one thread
// and on four: {low, high} for each.
std::vector<std::vector<double>> RangesOnOneAndFourThreads(const std::string& text)
{
    OpenModel m;
    EXPECT_TRUE(m.Parse(text)) << m.error;
    std::vector<std::vector<double>> ranges;
    for (const char* threads : {"1", "4"}) {
        const vorntest::ScopedEnv env("VORN_THREADS", threads);
        m.data.file.valueRanges.clear();
        CompanionData d;
        EXPECT_EQ(m.Query(1001, 1, {}, d), kOk) << m.error;
        ranges.push_back(d.reals);
    }
    return ranges;
}

// The range of a big step's values, taken in chunks on threads, is the
// range of its defined values wherever its lowest and highest stand; the
// undefined ones (beyond the limit, either sign) are left out.
TEST(CompanionFormat, RangeOfABigStepIsThatOfItsDefinedValues)
{
    const int nodes = 140000;
    const struct { const char* what; int low, high; } cases[] = {
        {"bounds in the first and the last chunk", 3, nodes - 2},
        {"bounds side by side in the middle", 70001, 70002},
        {"bounds in the last items", nodes - 1, nodes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string t = OneValueStepFile(nodes, [&](int i) {
            return i == c.low ? "-7.5" : i == c.high ? "9.25" : i % 1000 == 0 ? "-3.4e38" : i % 777 == 0 ? "3.4e38" : "1";
        });
        for (const std::vector<double>& range : RangesOnOneAndFourThreads(t))
            EXPECT_EQ(range, (std::vector<double>{-7.5, 9.25}));
    }
}

// A range bound of zero is the first zero of the step, -0 or 0, as one pass
// over the values in order finds it, on one thread or in chunks on several.
TEST(CompanionFormat, AZeroRangeBoundKeepsTheSignOfTheFirstZero)
{
    const struct { const char* what; const char* others; int first, second; const char *firstZero, *secondZero; } cases[] = {
        {"low: -0 then 0, side by side", "1", 2, 5, "-0", "0"},
        {"low: 0 then -0, side by side", "1", 2, 5, "0", "-0"},
        {"low: -0 then 0, chunks apart", "1", 3, 30000, "-0", "0"},
        {"high: -0 then 0, side by side", "-1", 2, 5, "-0", "0"},
        {"high: 0 then -0, chunks apart", "-1", 3, 30000, "0", "-0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string t = OneValueStepFile(40000, [&](int i) {
            return i == c.first ? c.firstZero : i == c.second ? c.secondZero : c.others;
        });
        const bool low = c.others[0] != '-';
        for (const std::vector<double>& range : RangesOnOneAndFourThreads(t)) {
            ASSERT_EQ(range.size(), 2u);
            const double bound = low ? range[0] : range[1];
            EXPECT_EQ(bound, 0.0);
            EXPECT_EQ(std::signbit(bound), c.firstZero[0] == '-');
            EXPECT_EQ(low ? range[1] : range[0], low ? 1.0 : -1.0);
        }
    }
}

// The range over the steps of a file read from disk, its unread steps read
// side by side on threads, is that of one pass over the steps in order,
// whatever the thread count and whichever step asks it: a zero bound is the
// first zero of the steps. The fixture, in the text and the binary form, has
// a node scalar of 5, then 0 at step 2 and -0 at steps 3 to 16, and a second
// one of -5, then -0 at step 2 and 0 after it. Asked again and again, as the
// threads take the steps in a different order each time (on eight threads,
// one pass in the order the threads took the steps gave the later zero in
// about every other run).
TEST(CompanionFormat, RangeOverStepsOnThreadsIsThatOfOnePassInStepOrder) {
    for (const char* name : {"signed-zero-steps.raf", "signed-zero-steps-binary.raf"}) {
        for (const char* threads : {"1", "2", "8"}) {
            const vorntest::ScopedEnv env("VORN_THREADS", threads);
            for (int step : {1, 16}) {
                SCOPED_TRACE(std::string(name) + ", " + threads + " threads, asked at step " + std::to_string(step));
                OpenModel m;
                ASSERT_TRUE(m.Read(FixturePath(name))) << m.error;
                ASSERT_EQ(m.data.file.steps.size(), 16u);
                for (int run = 0; run < 12; ++run) {
                    m.data.file.valueRanges.clear();
                    CompanionData first, second;
                    ASSERT_EQ(m.Query(ResultRangeCode(0), step, {}, first), kOk) << m.error;
                    ASSERT_EQ(m.Query(ResultRangeCode(1), step, {}, second), kOk) << m.error;
                    ASSERT_EQ(first.reals.size(), 2u);
                    ASSERT_EQ(second.reals.size(), 2u);
                    ASSERT_EQ(first.reals[0], 0.0);
                    ASSERT_FALSE(std::signbit(first.reals[0])) << "run " << run;
                    ASSERT_EQ(first.reals[1], 5.0);
                    ASSERT_EQ(second.reals[0], -5.0);
                    ASSERT_EQ(second.reals[1], 0.0);
                    ASSERT_TRUE(std::signbit(second.reals[1])) << "run " << run;
                }
            }
        }
    }
}

// An integer of the text form reads as std::from_chars reads it (after a
// leading '+' that no other sign follows): the same value, refused where
// from_chars would not read the whole token or finds it out of int's range;
// so in a record line (the node ID and an element's node reference).
TEST(CompanionFormat, IntegersReadAsFromCharsReadsThem)
{
    std::vector<std::string> tokens = {
        "", "+", "-", "+-1", "-+1", "--1", "++1", "0", "-0", "+0", "00", "-00", "7", "-7", "+7", "0007", "-0007",
        "2147483647", "-2147483647", "2147483648", "-2147483648", "-2147483649", "02147483647", "-02147483648",
        "000000000002147483647", "4294967295", "4294967296", "9999999999", "-9999999999", "99999999999",
        "18446744073709551615", "18446744073709551616", "123456789012345678901234567890", "1234567890",
        "1e3", "1.0", "1.", ".1", "12a", "a12", "0x10", "1,5", " 1", "1 ", "\t1", "١", "5\x01",
    };
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        // Digit runs of every length up to 12, signs and a stray byte now and then.
        const int digits = 1 + static_cast<int>(random() % 12);
        std::string token = random() % 3 == 0 ? "-" : random() % 5 == 0 ? "+" : "";
        for (int k = 0; k < digits; ++k) token += static_cast<char>('0' + random() % 10);
        if (random() % 7 == 0) token.insert(random() % (token.size() + 1), 1, "x.e-+ "[random() % 6]);
        tokens.push_back(token);
    }
    for (int limit : {2147483647, -2147483647 - 1})
        for (int delta = -3; delta <= 3; ++delta) {
            const long long v = static_cast<long long>(limit) + delta;
            tokens.push_back(std::to_string(v));
            tokens.push_back(v < 0 ? "-00" + std::to_string(-v) : "00" + std::to_string(v));
        }
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token);
        const char* b = token.data();
        const char* e = b + token.size();
        if (b != e && *b == '+' && (b + 1 == e || (b[1] != '-' && b[1] != '+'))) ++b;
        int expected = 0;
        const auto r = std::from_chars(b, e, expected);
        const bool read = r.ec == std::errc() && r.ptr == e && b != e;
        int got = -12345;
        ASSERT_EQ(ReadCompanionInt(token, got), read);
        if (read) {
            ASSERT_EQ(got, expected);
        }
        // The same as the ID of node 4 and as the last node of element 2;
        // an ID of nodes 1 to 3 is refused as given twice.
        if (token.find_first_of(" \t") != std::string::npos) continue;
        OpenModel m;
        const std::string file = Replace(Replace(kModelOnly, "\n4 0 1 0 0\n", "\n" + token + " 0 1 0 0\n"),
                                         "2 SHELL 3 1 3 4 0", "2 SHELL 3 1 3 " + token + " 0");
        ASSERT_EQ(m.Parse(file), read && (expected < 1 || expected > 3)) << m.error;
        if (read && (expected < 1 || expected > 3)) {
            ASSERT_EQ(m.data.file.nodes[3].id, expected);
            ASSERT_EQ(m.data.file.ElementNodes(1)[2], 3);
        }
    }
}

// A number of the text form reads as std::from_chars reads it (after a
// leading '+' that no other sign follows), bit for bit, and is refused where
// from_chars would not read the whole token or gives no finite value.
TEST(CompanionFormat, RealsReadAsFromCharsReadsThem)
{
    std::vector<std::string> tokens = {
        "0", "-0", "+0", "0.0", "-0.0", "1", "1.", ".5", "-.5", "1.5", "+1.5", "-1.5", "1e5", "1E5", "1e+5", "1e-5",
        "1.5e3", "1.5E-3", "00012.5000", "1.0e-005", "1e22", "1e23", "-1e22", "1e-22", "1e-23", "0e99", "0e-400",
        "123456789012345", "1234567890123456", "12345678901234567890", "9007199254740993", "0.1", "0.3",
        "0.123456789012345", "0.1234567890123456", "4.9e-324", "2.2250738585072014e-308", "1.7976931348623157e308",
        "1e309", "-1e400", "1e-400", "1e", "1e+", "1e-", "e5", "+-1", "-+1", "--1", "1..5", "1.5.", "0x10", "inf",
        "-inf", "nan", "infinity", "1,5", "1 5", "", "+", "-", ".", "1e999999", "1e0005", "5e-324", "3.0000000000000001",
    };
    std::srand(7);
    for (int i = 0; i < 20000; ++i) {
        const double v = (std::rand() / double(RAND_MAX) - 0.5) * std::pow(10.0, std::rand() % 40 - 20);
        char text[64];
        std::snprintf(text, sizeof text, i % 3 == 0 ? "%.*g" : i % 3 == 1 ? "%.*e" : "%.*f", 1 + i % 17, v);
        tokens.push_back(text);
    }
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token);
        const char* b = token.data();
        const char* e = b + token.size();
        if (b != e && *b == '+' && (b + 1 == e || (b[1] != '-' && b[1] != '+'))) ++b;
        double expected = 0;
        const auto r = std::from_chars(b, e, expected, std::chars_format::general);
        const bool read = r.ec == std::errc() && r.ptr == e && b != e && std::isfinite(expected);
        double got = 0;
        ASSERT_EQ(ReadCompanionReal(token, got), read);
        if (read) {
            ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << got << " " << expected;
        }
        // The same inside a node line and at its end, as the records are read.
        OpenModel m;
        const std::string file = Replace(Replace(kModelOnly, "\n2 1 0 0 0\n", "\n2 " + token + " 0 0 0\n"),
                                         "\n3 1 1 0 0\n", "\n3 1 1 0 " + token + "\n");
        ASSERT_EQ(m.Parse(file), read) << m.error;
        if (read) {
            const double x = m.data.file.nodes[1].x, offset = m.data.file.nodes[2].labelOffset;
            ASSERT_EQ(std::memcmp(&x, &expected, sizeof x), 0);
            ASSERT_EQ(std::memcmp(&offset, &expected, sizeof offset), 0);
        }
    }
}

// A number has one sign at most, and so has its exponent, as strtod reads
// it: two signs are refused wherever a number is read, with the error any
// other malformed number of that line gets, in a node line (an ID and a
// coordinate) and in a value record (read at once, or from disk when its
// step is asked for). One sign of either kind is read.
TEST(CompanionFormat, ANumberWithTwoSignsIsRefused) {
    const struct {
        const char* token;
        bool read;
        double value;
    } cases[] = {
        {"+-1", false, 0},    {"-+1", false, 0},    {"--1", false, 0},    {"++1", false, 0},
        {"+-0", false, 0},    {"1e+-5", false, 0},  {"1e-+5", false, 0},  {"1e--5", false, 0},
        {"1e++5", false, 0},  {"+-1e5", false, 0},  {"+1", true, 1},      {"-1", true, -1},
        {"1e-5", true, 1e-5}, {"1E+05", true, 1e5}, {"+1e+5", true, 1e5}, {"-1e-5", true, -1e-5},
    };
    const std::string fixture = ReadText(FixturePath("two-elements.raf"));
    // The files with `token` as node 2's x, as node 5's ID (and so as the
    // second end of element 20), and as node 5's value of the temperature
    // at step 1; "7x" stands for any other malformed number.
    auto inNodeLine = [&](const std::string& token) {
        return Replace(fixture, "\n2 1 0 0 0\n", "\n2 " + token + " 0 0 0\n");
    };
    auto asNodeId = [&](const std::string& token) {
        return Replace(fixture, "\n5 2 1 0 0\n", "\n" + token + " 2 1 0 0\n");
    };
    auto inValueRecord = [&](const std::string& token) { return Replace(fixture, "\n5 25\n", "\n5 " + token + "\n"); };
    auto usualError = [](const std::string& error, const std::string& token) {
        const size_t at = error.find("'7x'");
        return at == std::string::npos ? error : error.substr(0, at) + "'" + token + "'" + error.substr(at + 4);
    };
    OpenModel malformed;
    ASSERT_FALSE(malformed.Parse(inNodeLine("7x")));
    const std::string nodeLineError = malformed.error;
    ASSERT_FALSE(malformed.Parse(inValueRecord("7x")));
    const std::string valueRecordError = malformed.error;
    EXPECT_NE(nodeLineError.find("Bad number '7x'"), std::string::npos) << nodeLineError;
    EXPECT_NE(valueRecordError.find("Bad number '7x'"), std::string::npos) << valueRecordError;

    vorntest::TempDir dir;
    const std::string path = dir.File("signs.raf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        double real = 12345;
        EXPECT_EQ(ReadCompanionReal(c.token, real), c.read);
        if (c.read) {
            EXPECT_EQ(real, c.value);
        }
        const bool integer = std::string(c.token).find_first_of("eE") == std::string::npos;
        if (integer) {
            int value = 12345;
            EXPECT_EQ(ReadCompanionInt(c.token, value), c.read);
            if (c.read) {
                EXPECT_EQ(value, static_cast<int>(c.value));
            }
        }

        OpenModel node;
        EXPECT_EQ(node.Parse(inNodeLine(c.token)), c.read);
        if (c.read) {
            EXPECT_EQ(node.data.file.nodes[1].x, c.value);
        } else {
            EXPECT_EQ(node.error, usualError(nodeLineError, c.token));
        }
        if (integer && !c.read) {
            // The ID's error names its own field: that of "7x" there.
            OpenModel id, other;
            EXPECT_FALSE(id.Parse(asNodeId(c.token)));
            EXPECT_FALSE(other.Parse(asNodeId("7x")));
            EXPECT_EQ(id.error, usualError(other.error, c.token));
        }

        OpenModel values;
        EXPECT_EQ(values.Parse(inValueRecord(c.token)), c.read);
        if (c.read) {
            EXPECT_EQ(values.data.file.steps[0].values[0].data[2], c.value);
        } else {
            EXPECT_EQ(values.error, usualError(valueRecordError, c.token));
        }
        // From disk, the step's values are read when it is asked for.
        ASSERT_TRUE(vorntest::WriteFile(path, inValueRecord(c.token)));
        OpenModel lazy;
        ASSERT_TRUE(lazy.Read(path)) << lazy.error;
        CompanionData d;
        if (c.read) {
            ASSERT_EQ(lazy.Query(ResultValueCode(0), 1, {}, d), kOk) << lazy.error;
            EXPECT_EQ(d.reals.back(), c.value);
        } else {
            EXPECT_EQ(lazy.Query(ResultValueCode(0), 1, {}, d), kFileContent);
            EXPECT_EQ(lazy.error, path + usualError(valueRecordError, c.token).substr(std::string("test.raf").size()));
        }
    }
}

// The resident memory of this process in MB, or its peak since the last
// reset (VmHWM); -1 where /proc cannot tell.
double ResidentMegabytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(key), key) == 0) return std::atof(line.c_str() + std::strlen(key)) / 1024.0;
    return -1.0;
}

// A record count the rest of the file cannot back up (a few megabytes of
// blank lines claiming four million nodes) is refused without making the
// room for those records resident on the way.
TEST(CompanionFormat, CountTheFileCannotHoldMakesNoMemoryResident)
{
    const std::string text = "VORNSTD 1\nNODES 4000000\n" + std::string(4000010, '\n') + "END\n";
    vorntest::TempDir dir;
    const std::string path = dir.File("claims.raf");
    ASSERT_TRUE(vorntest::WriteFile(path, text));
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const double before = ResidentMegabytes("VmRSS:");
    OpenModel m;
    EXPECT_FALSE(m.Read(path));
    EXPECT_NE(m.error.find("NODES"), std::string::npos) << m.error;
    const double peak = ResidentMegabytes("VmHWM:");
    if (before < 0 || peak < 0) GTEST_SKIP() << "no resident memory figures in /proc";
    // The room for the nodes would be 160 MB.
    EXPECT_LT(peak - before, 64.0);
}

// Only regular files are read: a missing file, a folder and a FIFO are
// refused at once (the FIFO without waiting for a writer).
TEST(CompanionFormat, PathsThatAreNotRegularFiles)
{
    vorntest::TempDir dir;
    const std::string fifo = dir.File("pipe.raf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct { std::string path; const char* message; } cases[] = {
        {dir.File("missing.raf"), "Cannot open the file"},
        {dir.Path(), "Not a regular file"},
        {fifo, "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {"", "No file name given"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CompanionFile file;
        CompanionError error;
        EXPECT_FALSE(ReadCompanionResultFile(c.path, file, error));
        EXPECT_EQ(error.status, kCannotOpenFile);
        EXPECT_EQ(error.file, c.path);
        EXPECT_NE(error.text.find(c.message), std::string::npos) << error.text;
    }
}

// Line numbers and the line count are ints: a file of INT_MAX bytes (as many
// line ends would be one line more than an int holds) is refused before it
// is read. The file is sparse: the test writes nothing.
TEST(CompanionFormat, FilesWithMoreLinesThanAnIntCountsAreRefused)
{
    vorntest::TempDir dir;
    const std::string big = dir.File("big.raf");
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const int truncated = ftruncate(fd, static_cast<off_t>(INT_MAX));
    close(fd);
    ASSERT_EQ(truncated, 0);
    CompanionFile file;
    CompanionError error;
    EXPECT_FALSE(ReadCompanionResultFile(big, file, error));
    EXPECT_EQ(error.status, kFileContent);
    EXPECT_EQ(error.line, 0);
    EXPECT_NE(error.text.find("too large"), std::string::npos) << error.text;
}

// The validator is not a formality: each fault planted in good arrays is
// reported.
TEST(CompanionFormat, ValidatorFindsPlantedFaults)
{
    OpenModel m;
    ASSERT_TRUE(m.Read(FixturePath("two-elements.raf"))) << m.error;
    const struct { const char* what; void (*plant)(CompanionModel&); const char* message; } cases[] = {
        {"start array not ending past its list", [](CompanionModel& a) { a.polygonVertexStart.back() = 6; },
         "polygon vertex starts ends at 6"},
        {"polygon of five vertices", [](CompanionModel& a) { a.polygonVertexStart[1] = 6; },
         "has 5 vertices"},
        {"vertex node out of range", [](CompanionModel& a) { a.vertexItems[0] = 6; }, "out of range"},
        {"vertex element end too big", [](CompanionModel& a) { a.vertexItems[2] = 5; }, "element end 5 of 4"},
        {"terminated name", [](CompanionModel& a) { a.partNames[5] = '\0'; }, "terminating zero"},
        {"short names", [](CompanionModel& a) { a.stepNames.pop_back(); }, "step names has"},
        {"part attribute width", [](CompanionModel& a) { a.partAttributeWidth = 6; }, "width 6 is not 7"},
        {"clashing value code", [](CompanionModel& a) { a.resultEntries[0] = 202; }, "clashes"},
        {"location digit 5", [](CompanionModel& a) { a.resultEntries[2] = 15; }, "digits 1 to 4"},
        {"group name without set ID", [](CompanionModel& a) { a.groupNames[0] = 'x'; }, "set ID"},
        {"no nodes", [](CompanionModel& a) { a.nodeCount = 0; }, "node count 0 is below 1"},
        {"polygon code disagrees", [](CompanionModel& a) { a.polygonElements[1] = 3; }, "has code 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionModel a = m.arrays;
        c.plant(a);
        const std::string problems = vorntest::CompanionArrayProblems(a);
        EXPECT_NE(problems.find(c.message), std::string::npos) << problems;
    }
}

}  // namespace resultfiletest
