// Model files of the card-based interface format: reading, the exterior-face
// surface, opening both model forms through VornOpenFem, writing the open
// model and reading it back, refused files.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

#include "CardTestSupport.h"
#include "CompanionArraysValidator.h"
#include "CompanionLibraryFetch.h"
#include "CompanionTestSupport.h"
#include "TestSupport.h"
#include "VornCompanion.h"
#include "VornCompanionTest.h"
#include "fuzz/CardReaderFuzzBody.h"

namespace cardfiletest {

using namespace cardtest;
using namespace vorncompanion;

namespace {

// A card text read as the library reads it: card model, surface, arrays.
struct ReadCard {
    // Parsed card model; filled by ParseCardText and then read by BuildCardSurface to make the
    // surface.
    CardModel card;
    CompanionFileData data;
    CompanionModel arrays;
    CompanionError error;
    std::string problem;

    // Runs the library's three stages in order: parse, exterior surface, companion arrays. It
    // stops at the first stage that fails. problem then holds that stage's message: parse errors
    // are copied from error.text, and the two build calls write problem themselves. error.line is
    // only meaningful after a parse failure.
    bool Parse(const std::string& text)
    {
        if (!ParseCardText(text.data(), text.size(), "test.fem", card, error)) {
            problem = error.text;
            return false;
        }
        return BuildCardSurface(card, "test.fem", data.file, problem) &&
               BuildCompanionArrays(data.file, arrays, data.surface, problem);
    }
    // Polygons of each vertex count 2, 3 and 4.
    std::vector<int> PolygonSizes() const
    {
        // Five slots so that index 4, a four-vertex polygon, is in range. A polygon's vertex count
        // is the difference of two neighbouring polygonVertexStart entries. For example, starts 0,
        // 3, 7 give a triangle and then a quadrilateral. This relies on polygonVertexStart having
        // polygonCount + 1 entries.
        std::vector<int> sizes(5, 0);
        for (int p = 0; p < arrays.polygonCount; ++p)
            sizes[static_cast<size_t>(arrays.polygonVertexStart[static_cast<size_t>(p) + 1] -
                                      arrays.polygonVertexStart[static_cast<size_t>(p)])]++;
        // Returns the counts in the order {two, three, four}, matching Case::sizes in the surface
        // table.
        return {sizes[2], sizes[3], sizes[4]};
    }
};

// The text of the card fixture: a node spread over two cards, an element with
// a continuation card, unknown records between them, D exponents.
std::string FrameText()
{
    // Card and More build a record line and its continuation lines. In the expectations below,
    // GCOORD's first field is a node's internal number (1, 2, 3), and element and set members end
    // up as zero-based indices. Set 11 comes out with element members, named "Platings". Set 12
    // comes out with a node member, named "Fixed". The first node's card carries two fields, and
    // its continuation supplies the remaining two.
    return Card("IDENT", {"1.00000000E+00", "1.00000000E+00", "3.00000000E+00"}) +
           "        A text card of the identification record\n" +
           Card("GNODE", {"1.00000000E+00", "1.00000000E+00"}) + More({"6.00000000E+00", "1.23456000E+05"}) +
           Card("GNODE", {"2.00000000E+01", "2.00000000E+00", "3.00000000E+00", "1.23000000E+02"}) +
           Card("GNODE", {"30", "3", "6", "123456"}) +
           Card("GCOORD", {"1.00000000E+00", "1.50000000D+00", "-2.5d-01", "+3.0E+2"}) +
           Card("MISOSEL", {"1", "2", "3", "4"}) + More({"5", "6"}) +
           Card("GCOORD", {"2", "0", "1.0D0", "0."}) + Card("GCOORD", {"3", "-1.25E-03", "2", "1.0e+00"}) +
           Card("GELMNT1", {"100", "1", "25", "0"}) + More({"1", "2", "3"}) +
           Card("DATE", {"1"}) + Card("GELMNT1", {"101", "2", "15", "7"}) + More({"2", "3"}) +
           Card("BNBCD", {"2", "6", "1", "1"}) + More({"1", "0", "0", "2"}) +
           Card("GSETMEMB", {"7", "11", "1", "2"}) + More({"0", "1", "2"}) +
           Card("GSETMEMB", {"6", "12", "1", "1"}) + More({"0", "3"}) +
           Card("TDSETNAM", {"4", "11", "108", "0"}) + "        Platings\n" +
           Card("TDSETNAM", {"4", "12", "105", "0"}) + "        Fixed\n" + End();
}

// A work area and the calls the tests make on it.
class Area {
public:
    // One million ints, zero-filled, shared by both views: rwa() reinterprets the same storage as
    // doubles. The integer and real work areas therefore overlap byte for byte.
    Area() : m_words(1000000, 0) {}
    int* iwa() { return m_words.data(); }
    double* rwa() { return reinterpret_cast<double*>(m_words.data()); }
    int OpenFem(const std::string& path)
    {
        // needed is passed but never inspected. Only status is returned, with 0 meaning success in
        // every test below.
        int units = 1, needed = 0, status = 0, mode = 1;
        const int length = static_cast<int>(path.size());
        // std::string::data() is null-terminated, so length + 1 bytes are readable. The call
        // receives both the bare length and the length with the terminator.
        const int full = length + 1;
        VornOpenFem(iwa(), rwa(), &units, path.data(), length, &full, &mode, &needed, &status);
        return status;
    }
    int OpenRaf(const std::string& path)
    {
        // Same shape as OpenFem, but without the terminated length or the mode argument.
        int units = 1, needed = 0, status = 0;
        VornOpenRaf(iwa(), rwa(), &units, path.data(), static_cast<int>(path.size()), &needed, &status);
        return status;
    }
    int Format()
    {
        // Starts at -1 so an unchanged value is visible. Tests expect 1 for card files and 3 for
        // VORNSTD models, text or binary.
        int format = -1, status = 0;
        VornWhatModelFormat(iwa(), &format, &status);
        EXPECT_EQ(status, 0);
        return format;
    }
    int Write(const std::string& path)
    {
        // Returns the library status; the tests expect 0, or -41 when the model cannot be written.
        int status = 0;
        VornWriteModel(iwa(), rwa(), path.data(), static_cast<int>(path.size()), &status);
        return status;
    }
    // Looks up the library's message text for a status. Tests stream it into assertions only so
    // that a failure shows why.
    std::string Message(int status) { return vorntest::CompanionMessage(iwa(), status); }
    // The helper returns an empty string on success. A non-empty string fails the test, but the
    // possibly incomplete model is still returned.
    CompanionModel Fetch()
    {
        CompanionModel model;
        EXPECT_EQ(vorntest::FetchCompanionModel(iwa(), rwa(), model), "");
        return model;
    }

private:
    // Backing store for both work-area views; it lives exactly as long as the Area.
    std::vector<int> m_words;
};

// Pads with spaces to a fixed width, e.g. Padded("Fixed", 8) is "Fixed" plus three spaces. name
// must be no longer than length; otherwise the unsigned subtraction wraps.
std::string Padded(const std::string& name, int length) { return name + std::string(static_cast<size_t>(length) - name.size(), ' '); }

// Names of the entries of a folder, "." and ".." left out.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    // A folder that cannot be opened yields an empty list rather than an error.
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
        closedir(d);
    }
    // Sorted so comparisons do not depend on the order readdir returns entries in.
    std::sort(names.begin(), names.end());
    return names;
}

// Tests that go through the library's global entry points call VornTestReset before and after each
// case. This keeps an open model from one test out of the next.
class CardLibrary : public ::testing::Test {
protected:
    void SetUp() override { VornTestReset(); }
    void TearDown() override { VornTestReset(); }
};

}  // namespace

// The same fixture is read three ways: with LF endings, with CRLF endings, and with junk after
// IEND. Every expectation in the loop must hold for all three.
TEST(CardReader, FixtureValuesComeOutAsWritten)
{
    std::string crlf;
    // Turns each '\n' into "\r\n", so the CRLF variant differs only in line endings.
    for (char c : FrameText()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Whatever follows IEND is not read.
    const std::string trailed = FrameText() + "        continued\n\x01\x02 binary after the end\n";
    for (const std::string& text : {FrameText(), crlf, trailed}) {
        ReadCard r;
        // error.line is printed so a parse failure points at the offending card.
        ASSERT_TRUE(r.Parse(text)) << r.problem << " line " << r.error.line;
        const CardModel& m = r.card;
        EXPECT_EQ(m.skippedRecords, 3);  // IDENT, MISOSEL, DATE
        ASSERT_EQ(m.nodes.size(), 3u);
        EXPECT_EQ(m.nodes[0].id, 1);
        EXPECT_EQ(m.nodes[0].dofCount, 6);
        EXPECT_EQ(m.nodes[0].dofOrder, 123456);
        // Exact comparisons hold because the GCOORD fields 1.50000000D+00, -2.5d-01 and +3.0E+2
        // parse to 1.5, -0.25 and 300. All three are exactly representable, so D and d exponents
        // are read like E.
        EXPECT_EQ(m.nodes[0].x, 1.5);
        EXPECT_EQ(m.nodes[0].y, -0.25);
        EXPECT_EQ(m.nodes[0].z, 300.0);
        // Node 20 has all four GNODE fields on one card, with no continuation; its y is the
        // "1.0D0" of the second GCOORD.
        EXPECT_EQ(m.nodes[1].id, 20);
        EXPECT_EQ(m.nodes[1].dofCount, 3);
        EXPECT_EQ(m.nodes[1].y, 1.0);
        // Node 30's GNODE fields are plain integers ("30", "3", ...), and x is "-1.25E-03". It is
        // compared with the literal, which rounds to the same double.
        EXPECT_EQ(m.nodes[2].id, 30);
        EXPECT_EQ(m.nodes[2].x, -1.25e-3);
        ASSERT_EQ(m.elements.size(), 2u);
        EXPECT_EQ(m.elements[0].id, 100);
        EXPECT_EQ(m.elements[0].type, 25);
        // Element nodes are zero-based indices into nodes: the continuation lists internal numbers
        // 1, 2, 3, which become 0, 1, 2.
        EXPECT_EQ(m.elements[0].nodes, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(m.elements[1].id, 101);
        // typeAdd is the fourth GELMNT1 field, "7" for element 101; element 100 has "0".
        EXPECT_EQ(m.elements[1].typeAdd, 7);
        EXPECT_EQ(m.elements[1].nodes, (std::vector<int>{1, 2}));
        ASSERT_EQ(m.boundaries.size(), 1u);
        // The condition was written for internal node 2, stored as index 1. Its six codes join the
        // two fields after NDOF with the four on the continuation: 1,1 then 1,0,0,2.
        EXPECT_EQ(m.boundaries[0].node, 1);
        EXPECT_EQ(std::vector<int>(m.boundaries[0].codes, m.boundaries[0].codes + 6),
                  (std::vector<int>{1, 1, 1, 0, 0, 2}));
        ASSERT_EQ(m.sets.size(), 2u);
        // Sets are checked by position: set 11 first, then set 12. Each name comes from the
        // TDSETNAM text card that follows its header.
        EXPECT_EQ(m.sets[0].id, 11);
        EXPECT_EQ(m.sets[0].type, kCardElementSet);
        EXPECT_EQ(m.sets[0].name, "Platings");
        // Members 1 and 2 on set 11's continuation are element indices 0 and 1; set 12's "3"
        // becomes node index 2.
        EXPECT_EQ(m.sets[0].members, (std::vector<int>{0, 1}));
        EXPECT_EQ(m.sets[1].name, "Fixed");
        EXPECT_EQ(m.sets[1].members, (std::vector<int>{2}));
        // The arrays built from the card model must pass the shared validator and keep the file's
        // node and element ID order.
        EXPECT_EQ(vorntest::CompanionArrayProblems(r.arrays), "");
        EXPECT_EQ(r.arrays.nodeIds, (std::vector<int>{1, 20, 30}));
        EXPECT_EQ(r.arrays.elementIds, (std::vector<int>{100, 101}));
    }
}

// Exterior faces and polygons: one case per element shape, each checked with
// the validator.
TEST(CardSurface, ExteriorFaceTable)
{
    // Four nodes in the z = 0 plane, used by the shell and beam cases.
    const std::string plate = Nodes({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}, {4, 0, 1, 0}});
    // Corners 1..8; the mid-side nodes play no part in the surface, so eight
    // more nodes stand in for them.
    const std::string twentyNodes = CubeNodes(1) + CubeNodes(101, 0.5);
    // polygons and vertices are totals over the whole surface. parts lists the expected part names
    // in order.
    struct Case {
        const char* name;
        std::string text;
        int polygons, vertices;
        std::vector<int> sizes;  // two-, three- and four-vertex polygons
        std::vector<std::string> parts;
    };
    // Counts follow from exterior faces. For example, two hexahedra have 12 faces; the shared face
    // appears twice and is dropped, leaving 10 quadrilaterals and 40 vertices. A pentahedron gives
    // 2 triangles and 3 quadrilaterals, so 5 polygons and 6 + 12 = 18 vertices. In the mixed case,
    // a beam segment, a shell quadrilateral and 6 hexahedron faces make 8 polygons and 2 + 4 + 24
    // vertices.
    const std::vector<Case> cases = {
        {"hexahedron", CubeNodes() + Element(1, 21, {1, 2, 3, 4, 5, 6, 7, 8}) + End(), 6, 24, {0, 0, 6}, {"Solids"}},
        {"two hexahedra sharing a face",
         CubeNodes() + Nodes({{9, 2, 0, 0}, {10, 2, 1, 0}, {11, 2, 0, 1}, {12, 2, 1, 1}}) +
             Element(1, 21, {1, 2, 3, 4, 5, 6, 7, 8}) + Element(2, 21, {2, 9, 10, 3, 6, 11, 12, 7}) + End(),
         10, 40, {0, 0, 10}, {"Solids"}},
        {"tetrahedron", CubeNodes() + Element(1, 33, {1, 2, 4, 5}) + End(), 4, 12, {0, 4, 0}, {"Solids"}},
        {"pentahedron", CubeNodes() + Element(1, 32, {1, 2, 4, 5, 6, 8}) + End(), 5, 18, {0, 2, 3}, {"Solids"}},
        {"hexahedron folded into a wedge", CubeNodes() + Element(1, 21, {1, 2, 3, 3, 5, 6, 7, 7}) + End(), 5, 18,
         {0, 2, 3}, {"Solids"}},
        {"twenty-node hexahedron",
         twentyNodes + Element(1, 20, {1, 101, 2, 102, 3, 103, 4, 104, 105, 106, 107, 108, 5, 101, 6, 102, 7, 103,
                                       8, 104}) + End(),
         6, 24, {0, 0, 6}, {"Solids"}},
        {"ten-node tetrahedron", CubeNodes() + Element(1, 31, {1, 6, 2, 6, 4, 6, 6, 6, 6, 5}) + End(), 4, 12,
         {0, 4, 0}, {"Solids"}},
        {"shell quadrilateral", plate + Element(1, 24, {1, 2, 3, 4}) + End(), 1, 4, {0, 0, 1}, {"Shells"}},
        {"shell triangle", plate + Element(1, 25, {1, 2, 3}) + End(), 1, 3, {0, 1, 0}, {"Shells"}},
        {"quadrilateral collapsed to a triangle", plate + Element(1, 24, {1, 2, 3, 3}) + End(), 1, 3, {0, 1, 0},
         {"Shells"}},
        {"eight-node shell", plate + Element(1, 28, {1, 1, 2, 2, 3, 3, 4, 4}) + End(), 1, 4, {0, 0, 1}, {"Shells"}},
        {"beam", plate + Element(1, 15, {1, 2}) + End(), 1, 2, {1, 0, 0}, {"Beams"}},
        {"three-node beam", plate + Element(1, 23, {1, 4, 2}) + End(), 1, 2, {1, 0, 0}, {"Beams"}},
        {"beam, shell and solid",
         CubeNodes() + Element(1, 15, {1, 2}) + Element(2, 24, {1, 2, 3, 4}) +
             Element(3, 21, {1, 2, 3, 4, 5, 6, 7, 8}) + End(),
         8, 2 + 4 + 24, {1, 0, 7}, {"Beams", "Shells", "Solids"}},
        {"collapsed beam and shell left out",
         plate + Element(1, 15, {1, 1}) + Element(2, 24, {1, 2, 2, 1}) + Element(3, 25, {1, 2, 3}) + End(), 1, 3,
         {0, 1, 0}, {"Shells"}},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case name, since all cases share one test.
        SCOPED_TRACE(c.name);
        ReadCard r;
        ASSERT_TRUE(r.Parse(c.text)) << r.problem << " line " << r.error.line;
        EXPECT_EQ(r.arrays.polygonCount, c.polygons);
        EXPECT_EQ(r.arrays.vertexCount, c.vertices);
        EXPECT_EQ(r.PolygonSizes(), c.sizes);
        ASSERT_EQ(r.arrays.partCount, static_cast<int>(c.parts.size()));
        // Part names are one string of fixed-width slots: name p occupies nameLength characters
        // starting at p * nameLength, space-padded.
        for (size_t p = 0; p < c.parts.size(); ++p)
            EXPECT_EQ(r.arrays.partNames.substr(p * static_cast<size_t>(r.arrays.nameLength),
                                                static_cast<size_t>(r.arrays.nameLength)),
                      Padded(c.parts[p], r.arrays.nameLength));
        EXPECT_EQ(vorntest::CompanionArrayProblems(r.arrays), "");
        // Each case must also satisfy the model's own shape check, beyond the validator's array
        // rules.
        EXPECT_EQ(r.arrays.CheckShape(), "");
    }
}

// All eight corners are node 1, so every face degenerates. With no polygon left, the surface build
// refuses the model with a "nothing to draw" message.
TEST(CardSurface, AModelCollapsedEverywhereIsRefused)
{
    ReadCard r;
    EXPECT_FALSE(r.Parse(CubeNodes() + Element(1, 21, {1, 1, 1, 1, 1, 1, 1, 1}) + End()));
    EXPECT_NE(r.problem.find("nothing to draw"), std::string::npos) << r.problem;
}

// The exterior faces of a block of 46^3 (about 10^5) hexahedra.
TEST(CardSurface, HundredThousandHexahedra)
{
    // n cells and p = n + 1 nodes per edge: 47^3 = 103823 nodes and 46^3 = 97336 hexahedra, built
    // directly as a CardModel without parsing any text.
    const int n = 46, p = n + 1;
    CardModel model;
    for (int k = 0; k < p; ++k)
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i) {
                CardNode node;
                // IDs are the zero-based grid index plus 1, so they run from 1 without gaps.
                node.id = 1 + i + p * (j + p * k);
                node.x = i;
                node.y = j;
                node.z = k;
                model.nodes.push_back(node);
            }
    // Returns the zero-based node index, not the ID, because element nodes refer to nodes by
    // index.
    auto at = [&](int i, int j, int k) { return i + p * (j + p * k); };
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                CardElement e;
                e.id = static_cast<int>(model.elements.size()) + 1;
                e.type = 21;
                // Bottom ring of four corners at layer k, then the matching top ring at layer k +
                // 1, in the same order.
                e.nodes = {at(i, j, k),     at(i + 1, j, k),     at(i + 1, j + 1, k),     at(i, j + 1, k),
                           at(i, j, k + 1), at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)};
                model.elements.push_back(std::move(e));
            }
    CompanionFile file;
    std::string problem;
    // Only BuildCardSurface is timed, not the model construction above.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(BuildCardSurface(model, "block.fem", file, problem)) << problem;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Interior faces are shared by two cells and dropped. Only the outer faces of the 46 × 46 grid
    // on each of the six sides remain: 6 · 2116 = 12696 quadrilaterals.
    EXPECT_EQ(file.polygons.size(), static_cast<size_t>(6 * n * n));
    std::printf("exterior faces of %zu hexahedra: %.3f s (this build)\n", model.elements.size(), seconds);
    // Generous for a sanitizer build on a shared machine; the optimised build
    // takes a small fraction of a second (bench/CompanionSurfaceBench.cpp).
    EXPECT_LT(seconds, 5.0);
}

// Goes through the library's entry points rather than the parser. The card file opens as format 1,
// its one BNBCD becomes a boundary condition, and its two sets become one group and one node set.
TEST_F(CardLibrary, CardFileOpensAsModelFormatOneWithConditionsAndSets)
{
    ASSERT_TRUE(vorntest::WriteFile("frame.FEM", FrameText()));
    Area area;
    // Message(-12) is only evaluated when the assertion fails; it shows the parse message.
    ASSERT_EQ(area.OpenFem("frame.FEM"), 0) << area.Message(-12);
    EXPECT_EQ(area.Format(), 1);
    const CompanionModel m = area.Fetch();
    EXPECT_EQ(vorntest::CompanionArrayProblems(m), "");
    EXPECT_EQ(m.nodeCount, 3);
    EXPECT_EQ(m.elementCount, 2);
    EXPECT_EQ(m.stepCount, 0);
    ASSERT_EQ(m.boundaryConditionCount, 1);
    // Seven values per condition: the node, here 2, then the six codes read from the card.
    EXPECT_EQ(m.boundaryConditions, (std::vector<int>{2, 1, 1, 1, 0, 0, 2}));
    const int L = m.nameLength;
    ASSERT_EQ(m.groupCount, 1);
    // The element set becomes a group whose name carries the set number in front: "11 Platings".
    EXPECT_EQ(m.groupNames, Padded("11 Platings", L));
    // Group members are one-based element positions: indices 0 and 1 become 1 and 2.
    EXPECT_EQ(m.groupMembers, (std::vector<int>{1, 2}));
    ASSERT_EQ(m.nodeSetCount, 1);
    EXPECT_EQ(m.nodeSetIds, (std::vector<int>{12}));
    EXPECT_EQ(m.nodeSetNames, Padded("Fixed", L));
    EXPECT_EQ(m.nodeSetMembers, (std::vector<int>{3}));
    // Starts are one-based with one more entry than there are sets. Set 1 covers members from
    // position 1 up to, but not including, 2.
    EXPECT_EQ(m.nodeSetStarts, (std::vector<int>{1, 2}));
}

namespace {

// A small model in the VORNSTD text form: three nodes, one triangular shell, one part with one
// polygon, a group, a node set and one condition. Its group and node set are both numbered 4.
const char* const kStdModel =
    "VORNSTD 1\n"
    "NODES 3\n1 0 0 0 0\n2 1 0 0 0\n3 0 1 0 0\n"
    "ELEMENTS 1\n10 SHELL 3 1 2 3 1\n"
    "PARTS 1\n1 0 200 200 200 1 1 Plate\n"
    "POLYGONS 1\n1 10 1 2 3\n"
    "GROUPS 1\n4 1 Plate group\n10\n"
    "NODESETS 1\n4 2 Corner nodes\n1 3\n"
    "BOUNDARY 1\n1 1 1 1 0 0 0\n"
    "END\n";

// kStdModel in the format's binary form: raw little-endian records after the
// keyword lines of nodes, elements and polygons.
std::string BinaryStdModel()
{
    // Same content as kStdModel, but the node, element and polygon data follow their keyword lines
    // as raw bytes; the other sections stay text.
    std::string b = "VORNBIN 1\nNODES 3\n";
    // Writes the low byte first, e.g. i32(10) appends 0A 00 00 00, independent of the host's byte
    // order.
    auto i32 = [&b](int32_t v) {
        for (int k = 0; k < 4; ++k) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xff);
    };
    auto f64 = [&b](double v) {
        // memcpy copies the double's bit pattern into an integer without breaking aliasing rules;
        // the bytes then go out low first like i32.
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int k = 0; k < 8; ++k) b += static_cast<char>((bits >> (8 * k)) & 0xff);
    };
    const double nodes[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int n = 0; n < 3; ++n) {
        // Each node is an ID, three coordinates and one more double written as 0, matching the
        // trailing 0 on each text node line.
        i32(n + 1);
        for (double c : nodes[n]) f64(c);
        f64(0);
    }
    b += "ELEMENTS 1 3\n";
    for (int v : {10, 2, 3, 1, 0}) i32(v);  // SHELL, code 3, label flag 1, no position
    for (int k = 0; k < 3; ++k) f64(0);
    for (int id : {1, 2, 3}) i32(id);
    b += "PARTS 1\n1 0 200 200 200 1 1 Plate\nPOLYGONS 1\n";
    // Polygon record: six 32-bit values after the POLYGONS line.
    for (int v : {1, 10, 1, 2, 3, 0}) i32(v);
    b += "GROUPS 1\n4 1 Plate group\n10\nNODESETS 1\n4 2 Corner nodes\n1 3\nBOUNDARY 1\n1 1 1 1 0 0 0\nEND\n";
    return b;
}

}  // namespace

// The first line decides how a file is read, not its name. Card text named .STD opens as format 1,
// and files that are neither model form fail with -11.
TEST_F(CardLibrary, ModelFormsAreToldApartByTheFirstLine)
{
    ASSERT_TRUE(vorntest::WriteFile("plate.std", kStdModel));
    ASSERT_TRUE(vorntest::WriteFile("named-like-a-model.STD", FrameText()));
    ASSERT_TRUE(vorntest::WriteFile("text.fem", "hello world\n"));
    // The length 6 keeps every byte. "\x7f" "ELF" is split so the hex escape stops at 7f instead
    // of swallowing the E.
    ASSERT_TRUE(vorntest::WriteFile("binary.fem", std::string("\x7f" "ELF\x01\x02", 6)));
    ASSERT_TRUE(vorntest::WriteFile("empty.fem", ""));
    Area area;
    ASSERT_EQ(area.OpenFem("plate.std"), 0) << area.Message(-12);
    EXPECT_EQ(area.Format(), 3);
    const CompanionModel m = area.Fetch();
    EXPECT_EQ(vorntest::CompanionArrayProblems(m), "");
    EXPECT_EQ(m.boundaryConditions, (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
    // The same model in the binary form is the same model.
    ASSERT_TRUE(vorntest::WriteFile("plate-binary.std", BinaryStdModel()));
    // Both messages are printed on failure, because it is not known which of the two statuses the
    // binary reader would report.
    ASSERT_EQ(area.OpenFem("plate-binary.std"), 0) << area.Message(-11) << area.Message(-12);
    EXPECT_EQ(area.Format(), 3);
    const CompanionModel b = area.Fetch();
    EXPECT_EQ(vorntest::CompanionArrayProblems(b), "");
    // The binary and text forms must give identical arrays field by field, not just similar
    // counts.
    EXPECT_EQ(b.nodePositions, m.nodePositions);
    EXPECT_EQ(b.polygonVertices, m.polygonVertices);
    EXPECT_EQ(b.groupMembers, m.groupMembers);
    EXPECT_EQ(b.boundaryConditions, m.boundaryConditions);
    // The same Area is reused; opening a new file replaces whatever model it held.
    ASSERT_EQ(area.OpenFem("named-like-a-model.STD"), 0);
    EXPECT_EQ(area.Format(), 1);

    for (const char* name : {"text.fem", "binary.fem", "empty.fem"}) {
        SCOPED_TRACE(name);
        // Plain text, an executable header and an empty file are all refused at the first line
        // with -11 and "Not a card file".
        EXPECT_EQ(area.OpenFem(name), -11);
        EXPECT_NE(area.Message(-11).find("Not a card file"), std::string::npos) << area.Message(-11);
    }
    // A result file with steps is no model file, in either form.
    for (const std::string& path : {formattest::SamplePath(), formattest::FixturePath("beam-frame-binary.raf")}) {
        SCOPED_TRACE(path);
        // Result files, in text and binary form, are refused with -12 rather than -11.
        const int status = area.OpenFem(path);
        EXPECT_EQ(status, -12);
        EXPECT_NE(area.Message(status).find("holds no steps"), std::string::npos) << area.Message(status);
    }
    // Not a regular file.
    EXPECT_EQ(area.OpenFem("."), -10);
}

// Read, write and read again: the same nodes, coordinates, elements,
// conditions and sets, from each kind of file the library opens.
TEST_F(CardLibrary, WrittenModelsReadBackTheSame)
{
    ASSERT_TRUE(vorntest::WriteFile("frame.fem", FrameText()));
    ASSERT_TRUE(vorntest::WriteFile("plate.std", kStdModel));
    struct Source {
        const char* name;
        std::string path;
        bool result;
    };
    // result marks the file that must be opened with VornOpenRaf; the other two go through
    // VornOpenFem.
    const std::vector<Source> sources = {
        {"card file", "frame.fem", false},
        {"VORNSTD model", "plate.std", false},
        {"result file", formattest::SamplePath(), true},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        Area first;
        ASSERT_EQ(s.result ? first.OpenRaf(s.path) : first.OpenFem(s.path), 0);
        const CompanionModel a = first.Fetch();
        // Message(-41) is the write failure text, shown only when the assertion fails.
        ASSERT_EQ(first.Write("written.fem"), 0) << first.Message(-41);
        const std::string text = vorntest::ReadFile("written.fem");
        // The written file uses LF endings only and ends with a newline, whatever the source file
        // used.
        EXPECT_EQ(text.find('\r'), std::string::npos);
        EXPECT_EQ(text.substr(text.size() - 1), "\n");

        Area second;
        // The written file must open as a card file, format 1, whatever form its source had.
        ASSERT_EQ(second.OpenFem("written.fem"), 0) << second.Message(-12);
        EXPECT_EQ(second.Format(), 1);
        const CompanionModel b = second.Fetch();
        EXPECT_EQ(vorntest::CompanionArrayProblems(b), "");
        EXPECT_EQ(b.nodeIds, a.nodeIds);
        EXPECT_EQ(b.nodePositions, a.nodePositions);
        EXPECT_EQ(b.elementIds, a.elementIds);
        if (!s.result) {
            EXPECT_EQ(b.elementPositions, a.elementPositions);  // a result file may place them elsewhere
        }
        EXPECT_EQ(b.boundaryConditions, a.boundaryConditions);
        // Card files number node and element sets alike: a node set numbered
        // like a group gets the next free number.
        if (s.path == "frame.fem") {
            EXPECT_EQ(b.nodeSetIds, a.nodeSetIds);
        } else {
            ASSERT_EQ(b.nodeSetIds.size(), a.nodeSetIds.size());
            for (int g = 0; g < b.groupCount; ++g) {
                // atoi reads the number that leads each group name, e.g. "11 Platings" gives 11;
                // no node set may carry that number after the round trip.
                const int groupId = std::atoi(b.groupNames.c_str() + static_cast<size_t>(g * b.nameLength));
                EXPECT_EQ(std::count(b.nodeSetIds.begin(), b.nodeSetIds.end(), groupId), 0) << groupId;
            }
            if (s.path == "plate.std") {
                // kStdModel's group and node set are both numbered 4. After writing, the node set
                // takes the next free number, 5.
                EXPECT_EQ(b.nodeSetIds, (std::vector<int>{5}));
            }
        }
        EXPECT_EQ(b.nodeSetMembers, a.nodeSetMembers);
        EXPECT_EQ(b.nodeSetStarts, a.nodeSetStarts);
        EXPECT_EQ(b.groupMembers, a.groupMembers);
        EXPECT_EQ(b.groupMemberStart, a.groupMemberStart);
        // Names are padded to each file's name length.
        auto names = [](const std::string& all, int count, int length) {
            std::vector<std::string> out;
            for (int i = 0; i < count; ++i) {
                std::string n = all.substr(static_cast<size_t>(i * length), static_cast<size_t>(length));
                n.erase(n.find_last_not_of(' ') + 1);
                out.push_back(n);
            }
            return out;
        };
        EXPECT_EQ(names(b.groupNames, b.groupCount, b.nameLength), names(a.groupNames, a.groupCount, a.nameLength));
        EXPECT_EQ(names(b.nodeSetNames, b.nodeSetCount, b.nameLength),
                  names(a.nodeSetNames, a.nodeSetCount, a.nameLength));

        // A card file written from a card file gives the same card model.
        if (s.path == "frame.fem") {
            // Both the fixture text and the written text are parsed with ParseCardText and
            // compared as card models, which also covers fields the companion arrays do not hold.
            CardModel before, after;
            CompanionError error;
            const std::string original = FrameText();
            ASSERT_TRUE(ParseCardText(original.data(), original.size(), "frame.fem", before, error));
            ASSERT_TRUE(ParseCardText(text.data(), text.size(), "written.fem", after, error)) << error.text;
            EXPECT_TRUE(formattest::SameCardModel(before, after));
        }
    }
}

// Writes over an existing file, then into places that cannot be written. Each failure must leave
// no partial or extra file behind.
TEST_F(CardLibrary, WritingReplacesAFileWholeOrNotAtAll)
{
    ASSERT_TRUE(vorntest::WriteFile("frame.fem", FrameText()));
    Area area;
    ASSERT_EQ(area.OpenFem("frame.fem"), 0);
    ASSERT_EQ(mkdir("out", 0755), 0);
    ASSERT_TRUE(vorntest::WriteFile("out/old.fem", "previous content\n"));
    ASSERT_EQ(area.Write("out/old.fem"), 0);
    // The old content is gone: the written model starts with a GNODE record.
    EXPECT_EQ(vorntest::ReadFile("out/old.fem").substr(0, 5), "GNODE");
    // Only the target file is in the folder; nothing else was left next to it.
    EXPECT_EQ(FolderEntries("out"), (std::vector<std::string>{"old.fem"}));

    // The new content keeps the permissions of the file it replaces.
    ASSERT_EQ(chmod("out/old.fem", 0604), 0);
    ASSERT_EQ(area.Write("out/old.fem"), 0);
    struct stat st;
    ASSERT_EQ(stat("out/old.fem", &st), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file type bits
    // from st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    // A folder that does not exist, and a path that is a folder.
    for (const char* path : {"missing/model.fem", "out"}) {
        SCOPED_TRACE(path);
        // Each of these paths must fail with -41 and a "Cannot write the model file" message.
        const int status = area.Write(path);
        EXPECT_EQ(status, -41);
        EXPECT_NE(area.Message(status).find("Cannot write the model file"), std::string::npos)
            << area.Message(status);
    }
    // A failed write into a missing folder must not create that folder.
    EXPECT_FALSE(vorntest::FileExists("missing"));
    EXPECT_EQ(FolderEntries("out"), (std::vector<std::string>{"old.fem"}));
    std::vector<std::string> here = FolderEntries(".");
    // No entry in the working folder may contain ".~vorn" after the failed writes.
    for (const std::string& name : here) EXPECT_EQ(name.find(".~vorn"), std::string::npos) << name;

    // A folder without write permission (the superuser writes anyway).
    ASSERT_EQ(mkdir("locked", 0555), 0);
    // Permission bits do not stop the superuser, so the refusal is only checked for other users.
    if (geteuid() != 0) {
        const int status = area.Write("locked/model.fem");
        EXPECT_EQ(status, -41);
        EXPECT_NE(area.Message(status).find("Permission denied"), std::string::npos) << area.Message(status);
        EXPECT_TRUE(FolderEntries("locked").empty());
    }
    // Restores write permission so the test's folders can be removed afterwards; the result is not
    // checked.
    chmod("locked", 0755);
}

TEST_F(CardLibrary, ModelsWithoutCardFormAreNotWritten)
{
    // A one-ended mass element has no form in the card subset.
    std::string model;
    // Two nodes, a MASS element with one node and a two-node BEAM, in the VORNSTD text form.
    model = "VORNSTD 1\nNODES 2\n1 0 0 0 0\n2 1 0 0 0\nELEMENTS 2\n1 MASS 1 1 1\n2 BEAM 2 1 2 1\n"
            "PARTS 1\n1 0 200 200 200 1 1 P\nPOLYGONS 1\n1 2 1 2\nEND\n";
    ASSERT_TRUE(vorntest::WriteFile("mass.std", model));
    Area area;
    ASSERT_EQ(area.OpenFem("mass.std"), 0) << area.Message(-12);
    // The whole write is refused with -41, and the message names the first element that cannot be
    // written.
    const int status = area.Write("mass.fem");
    EXPECT_EQ(status, -41);
    EXPECT_NE(area.Message(status).find("Element 1 (MASS with 1 ends) has no form"), std::string::npos)
        << area.Message(status);
    // A refused write creates no file at all.
    EXPECT_FALSE(vorntest::FileExists("mass.fem"));
}

// One small fixture per fault: a negative status, the record name and the line.
TEST(CardReader, BrokenFileTable)
{
    const std::string nodes = Nodes({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 1, 1, 0}});  // lines 1 to 6
    const std::string beam = Element(1, 15, {1, 2});                               // lines 7 and 8
    struct Case {
        const char* name;
        std::string text;
        const char* expected;  // in the message
        int line;
    };
    const std::vector<Case> cases = {
        {"fields of 12 columns", "GNODE     1.0000E+00  1.0000E+00  6.0000E+00  1.2346E+05\n" + nodes + beam + End(),
         "GNODE record: wrong field widths", 1},
        {"free-format fields", "GNODE 1 1 6 123456\n" + nodes + beam + End(),
         "GNODE record: wrong field widths: columns 1 to 8", 1},
        {"a set name record with five fields",
         nodes + beam + Card("GSETMEMB", {"6", "1", "1", "2"}) + More({"0", "1"}) +
             Card("TDSETNAM", {"4", "1", "104"}) + More({"0", "9"}) + "        Name\n" + End(),
         "TDSETNAM record: more fields than the record holds", 12},
        {"a field that is no number", nodes + Card("GCOORD", {"1", "1.0", "abc", "0"}) + beam + End(),
         "GCOORD record: field 3 is not a number", 7},
        {"a number past column 72",
         nodes + Card("GCOORD", {"1", "1.0", "2.0", "3.0"}).substr(0, 72) + "  4\n" + beam + End(),
         "GCOORD record: wrong field widths", 7},
        {"an infinite coordinate", nodes + Card("GCOORD", {"1", "1.0E+999", "0", "0"}) + beam + End(),
         "GCOORD record: field 2 is not a number", 7},
        {"a number with two signs", nodes + Card("GCOORD", {"1", "+-1.0", "0", "0"}) + beam + End(),
         "GCOORD record: field 2 is not a number", 7},
        {"an exponent with two signs", nodes + Card("GCOORD", {"1", "1.0E+-5", "0", "0"}) + beam + End(),
         "GCOORD record: field 2 is not a number", 7},
        {"a missing continuation card", nodes + Card("GELMNT1", {"1", "1", "15", "0"}) + End(),
         "GELMNT1 record: missing continuation card", 7},
        {"a node ID that is no whole number", Card("GNODE", {"1.5", "1", "6", "123456"}) + nodes + beam + End(),
         "GNODE record: the node ID (NODEX) is not a whole number", 1},
        {"an unknown element type", nodes + Element(1, 99, {1, 2}) + End(), "GELMNT1 record: element type 99", 7},
        {"an element naming an unknown node", nodes + Element(1, 15, {1, 9}) + End(),
         "GELMNT1 record: element 1 names unknown node 9", 7},
        {"a duplicate node ID",
         nodes + Card("GNODE", {"2", "4", "6", "123456"}) + Card("GCOORD", {"4", "0", "0", "0"}) + beam + End(),
         "GNODE record: duplicate node ID 2", 7},
        {"a duplicate internal node number", nodes + Card("GNODE", {"9", "2", "6", "123456"}) + beam + End(),
         "GNODE record: duplicate node", 7},
        {"a node without coordinates", nodes + Card("GNODE", {"4", "4", "6", "123456"}) + beam + End(),
         "GNODE record: node 4 (ID 4) has no GCOORD record", 7},
        {"a duplicate element ID", nodes + beam + Card("GELMNT1", {"1", "2", "15", "0"}) + More({"2", "3"}) + End(),
         "GELMNT1 record: duplicate element ID 1", 9},
        {"a condition naming an unknown node",
         nodes + beam + Card("BNBCD", {"7", "6", "1", "1"}) + More({"1", "0", "0", "0"}) + End(),
         "BNBCD record: unknown node 7", 9},
        {"a condition of seven degrees of freedom", nodes + beam + Card("BNBCD", {"1", "7", "1", "1"}) + End(),
         "BNBCD record: the number of degrees of freedom (NDOF) 7 is out of range", 9},
        {"a set member naming an unknown element",
         nodes + beam + Card("GSETMEMB", {"6", "1", "1", "2"}) + More({"0", "5"}) + End(),
         "GSETMEMB record: set 1 names unknown element 5", 10},
        {"a set name without a set", nodes + beam + Card("TDSETNAM", {"4", "3", "104", "0"}) + "        Name\n" + End(),
         "TDSETNAM record: set 3 has no GSETMEMB record", 9},
        {"a model without elements", nodes + End(), "The model has no elements", 7},
        {"a file cut short", nodes + beam, "without an IEND record", 8},
        {"a continuation card after a complete record", nodes + More({"1"}) + beam + End(),
         "GCOORD record: more fields than the record holds", 7},
        {"a tab in a card", nodes + "GCOORD\t1 0 0 0\n" + beam + End(), "A tab in a fixed-layout card", 7},
    };
    // Every refusal must give status -12, a message fragment, the line and the file name, and must
    // leave the model without nodes or elements.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardModel model;
        CompanionError error;
        EXPECT_FALSE(ParseCardText(c.text.data(), c.text.size(), "broken.fem", model, error));
        EXPECT_EQ(error.status, -12);
        EXPECT_NE(error.text.find(c.expected), std::string::npos) << error.text;
        EXPECT_EQ(error.line, c.line) << error.text;
        EXPECT_EQ(error.file, "broken.fem");
        EXPECT_TRUE(model.nodes.empty() && model.elements.empty());
    }
}

TEST_F(CardLibrary, BrokenFileLeavesNoModelOpen)
{
    const std::string text = Nodes({{1, 0, 0, 0}, {2, 1, 0, 0}}) + Element(1, 15, {1, 3}) + End();
    ASSERT_TRUE(vorntest::WriteFile("broken.fem", text));
    Area area;
    const int status = area.OpenFem("broken.fem");
    EXPECT_EQ(status, -12);
    EXPECT_EQ(area.Message(status),
              "GELMNT1 record: element 1 names unknown node 3 (file 'broken.fem', line 5)");
    int next = 0;
    // After the failed open, both VornInitiate and a write report -33, and the write creates no
    // file.
    VornInitiate(area.iwa(), area.rwa(), &next);
    EXPECT_EQ(next, -33);
    EXPECT_EQ(area.Write("never.fem"), -33);
    EXPECT_FALSE(vorntest::FileExists("never.fem"));
}

// The fuzz target's body under the test build: mutated card fixtures are read
// clean, and whatever is accepted writes and reads back the same.
TEST(CardReaderFuzz, MutatedFilesAreReadClean)
{
    // Two seeds: the card fixture and a mixed solid model. Runs alternate between them.
    const std::vector<std::string> seeds = {
        FrameText(),
        CubeNodes() + Nodes({{9, 2, 0, 0}, {10, 2, 1, 0}, {11, 2, 0, 1}, {12, 2, 1, 1}}) +
            Element(1, 21, {1, 2, 3, 4, 5, 6, 7, 8}) + Element(2, 21, {2, 9, 10, 3, 6, 11, 12, 7}) +
            Element(3, 33, {1, 2, 4, 5}) + Element(4, 32, {1, 2, 4, 5, 6, 8}) + End(),
    };
    // Tokens spliced into the text. "\x00" has an empty C string, so the splice uses length 1 and
    // inserts one NUL byte.
    static const char* const kTokens[] = {"               0", "              -1", "1.0D+00", "2147483647",
                                          "-2.147483649E+09", "1.0E+400", "nan", "\n", "\r", "        ",
                                          "IEND\n", "GELMNT1 ", "TDSETNAM", "GSETMEMB", "\xff", "\x00"};
    // A fixed seed makes every run, and any failure, repeat exactly.
    std::mt19937 random(20261213u);
    int accepted = 0;
    for (int run = 0; run < 1500; ++run) {
        std::string text = seeds[static_cast<size_t>(run) % seeds.size()];
        // One to three edits per run; editing stops early if the text becomes empty.
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < edits && !text.empty(); ++k) {
            const size_t at = random() % text.size();
            switch (random() % 4) {
            case 0: text[at] = static_cast<char>(random() % 256); break;
            case 1: text.erase(at, 1 + random() % 20); break;
            case 2: text.resize(at); break;
            default: {
                const char* token = kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
                const size_t length = token[0] ? std::strlen(token) : 1;
                // The token replaces at most the bytes left after at. Near the end this lengthens
                // the text instead of overrunning it.
                text.replace(at, std::min(length, text.size() - at), token, length);
                break;
            }
            }
        }
        // RunCardReaderOnce is the fuzz target's body; it must report success for every mutated
        // text.
        ASSERT_TRUE(formattest::RunCardReaderOnce(reinterpret_cast<const unsigned char*>(text.data()), text.size()))
            << "run " << run;
        CardModel model;
        CompanionError error;
        // The text is parsed again only to count how many mutations the reader accepts.
        accepted += ParseCardText(text.data(), text.size(), "m.fem", model, error) ? 1 : 0;
    }
    // Both outcomes must occur: the mutations must neither always break the file nor never break
    // it.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 1500);
}

// The example of the format's documentation.
TEST_F(CardLibrary, DocumentedExampleOpens)
{
    // The documented example fixture must open and give exactly the arrays checked below.
    Area area;
    ASSERT_EQ(area.OpenFem(formattest::FixturePath("plate-and-beam.fem")), 0) << area.Message(-12);
    EXPECT_EQ(area.Format(), 1);
    const CompanionModel m = area.Fetch();
    EXPECT_EQ(vorntest::CompanionArrayProblems(m), "");
    EXPECT_EQ(m.nodeIds, (std::vector<int>{1, 2, 3, 4, 10}));
    EXPECT_EQ(m.elementIds, (std::vector<int>{101, 201}));
    EXPECT_EQ(m.elementCodes, (std::vector<int>{4, 2}));
    // Two parts, Beams then Shells, each padded to nameLength.
    EXPECT_EQ(m.partNames, Padded("Beams", m.nameLength) + Padded("Shells", m.nameLength));
    EXPECT_EQ(m.polygonCount, 2);
    EXPECT_EQ(m.vertexCount, 6);
    EXPECT_EQ(m.groupNames, Padded("1 Whole", m.nameLength));
    EXPECT_EQ(m.nodeSetIds, (std::vector<int>{2}));
    EXPECT_EQ(m.nodeSetNames, Padded("Supports", m.nameLength));
    EXPECT_EQ(m.nodeSetMembers, (std::vector<int>{1, 4}));
    // Two conditions of seven values each: first node 1 with all six codes 1, then node 4 with
    // three codes 1 and three codes 0.
    EXPECT_EQ(m.boundaryConditions, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 4, 1, 1, 1, 0, 0, 0}));
}

}  // namespace cardfiletest
