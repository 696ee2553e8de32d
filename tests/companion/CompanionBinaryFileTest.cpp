// The binary form of the stand-in's result format: the sample written in both
// forms reads as the same model, steps and values; steps are read when first
// asked for; broken files are refused with the block, the record and the byte
// offset, never read past their end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "CompanionBinaryFile.h"
#include "CompanionTestSupport.h"
#include "TestSupport.h"
#include "fuzz/CompanionReaderFuzzBody.h"

namespace binaryfiletest {

using namespace vorncompanion;
using namespace formattest;

namespace {

std::string BinarySamplePath() { return FixturePath("beam-frame-binary.raf"); }

// Writes the value low byte first (1 becomes 01 00 00 00), the little-endian order of the binary
// form. ASSERT_LE needs a void function; on failure the bytes stay unchanged.
void PutI32(std::string& bytes, size_t at, int32_t value)
{
    ASSERT_LE(at + 4, bytes.size());
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * k)) & 0xff);
}

// The double's IEEE bits are copied out with memcpy and written low byte first, like PutI32.
void PutF64(std::string& bytes, size_t at, double value)
{
    ASSERT_LE(at + 8, bytes.size());
    uint64_t v;
    std::memcpy(&v, &value, 8);
    for (int k = 0; k < 8; ++k) bytes[at + k] = static_cast<char>((v >> (8 * k)) & 0xff);
}

// Where the first text line `line` starts (a text line may follow a block
// of records directly, without a line end before it).
size_t LineAt(const std::string& bytes, const std::string& line)
{
    // Searching for the line plus its LF keeps "NODES 64" from matching inside "NODES 640"; the
    // first match wins. A line that is not found fails the test and gives offset 0.
    const size_t at = bytes.find(line + "\n");
    EXPECT_NE(at, std::string::npos) << line;
    return at == std::string::npos ? 0 : at;
}

// The offset just after the line (its line end included).
size_t After(const std::string& bytes, const std::string& line) { return LineAt(bytes, line) + line.size() + 1; }

std::string ReplaceLine(std::string bytes, const std::string& from, const std::string& to)
{
    // Only the line's characters are replaced; its LF stays, so a replacement line needs no line
    // end of its own.
    return bytes.replace(LineAt(bytes, from), from.size(), to);
}

// Raw little-endian records, as a writer of the binary form gives them.
struct Writer {
    std::string bytes;
    void Line(const std::string& text) { bytes += text + "\n"; }
    void I32(int32_t v)
    {
        bytes.resize(bytes.size() + 4);
        PutI32(bytes, bytes.size() - 4, v);
    }
    void F64(double v)
    {
        bytes.resize(bytes.size() + 8);
        PutF64(bytes, bytes.size() - 8, v);
    }
};

// A block of n^3 unit solids (the faces of the first as the surface, or with
// `everyElement` the bottom face of each) with a nodal scalar over `steps`
// steps: node k (0-based) moves by (step, 0, k) and has the value 10 step + k.
std::string BlockFile(int n, int steps, bool everyElement = false)
{
    // p nodes along each edge; node IDs run x fastest, then y, then z (for n = 1, node(1, 1, 0) is
    // 1 + 1 + 2 = 4).
    const int p = n + 1, nodes = p * p * p;
    auto node = [p](int i, int j, int k) { return 1 + i + p * (j + p * k); };
    Writer w;
    w.Line("VORNBIN 1");
    w.Line("NODES " + std::to_string(nodes));
    for (int k = 0; k < p; ++k)
        for (int j = 0; j < p; ++j)
            for (int i = 0; i < p; ++i) {
                w.I32(node(i, j, k));
                // Each node record is 36 bytes: a 4-byte ID and four doubles (x, y, z and a zero).
                for (double c : {double(i), double(j), double(k), 0.0}) w.F64(c);
            }
    w.Line("ELEMENTS " + std::to_string(n * n * n) + " " + std::to_string(8 * n * n * n));
    for (int e = 1; e <= n * n * n; ++e) {
        // Each element record is 44 bytes. The offsets the tests patch show the layout: ID, type
        // (here 3), code, label flag, a position-given flag (here 0) as five ints, then the
        // position as three doubles.
        for (int v : {e, 3, 80008, 1, 0}) w.I32(v);
        for (int k = 0; k < 3; ++k) w.F64(0);
    }
    // The node reference block follows all element records: eight node IDs per solid, bottom face
    // counter-clockwise, then the top.
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (int id : {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                               node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                               node(i, j + 1, k + 1)})
                    w.I32(id);
    w.Line("PARTS 1");
    w.Line("1 0 200 200 200 1 1 Cube");
    // These are element end numbers 1 to 8, not node IDs; each row lists one face of the solid.
    const int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    const int polygons = everyElement ? n * n * n : 6;
    w.Line("POLYGONS " + std::to_string(polygons));
    // A polygon record is 24 bytes: part, element and four element ends. With everyElement,
    // polygon i is the bottom face of element i + 1.
    for (int i = 0; i < polygons; ++i) {
        w.I32(1);
        w.I32(everyElement ? i + 1 : 1);
        for (int e : faces[everyElement ? 0 : i]) w.I32(e);
    }
    w.Line("RESULTS 1");
    w.Line("1 1 1 NODE 0 Temperature");
    w.Line("STEPS " + std::to_string(steps));
    for (int s = 1; s <= steps; ++s) {
        w.Line("STEP " + std::to_string(s) + " 1 " + std::to_string(s) + " Load step");
        w.Line("DISPLACEMENTS " + std::to_string(nodes));
        // One 24-byte displacement record per node: (s, 0, k) for the 0-based node k.
        for (int k = 0; k < nodes; ++k) {
            w.F64(s);
            w.F64(0);
            w.F64(k);
        }
        w.Line("VALUES 1 " + std::to_string(nodes));
        // All item IDs come first, then all values, so value record k is node k + 1 with 10 s + k.
        for (int k = 0; k < nodes; ++k) w.I32(k + 1);
        for (int k = 0; k < nodes; ++k) w.F64(10.0 * s + k);
    }
    w.Line("END");
    return w.bytes;
}

// With n = 1 this is one unit solid of eight nodes whose six faces form the surface.
std::string CubeFile(int steps) { return BlockFile(1, steps); }

// Doubles are compared with ==, since both forms must give identical values. Element positions are
// compared through ElementPosition, so centres worked out from nodes count too. Groups, node sets,
// boundaries, load cases, results, histories and the other lists are compared only by size.
void ExpectSameFile(const CompanionFile& a, const CompanionFile& b)
{
    EXPECT_EQ(a.heading, b.heading);
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const auto &p = a.nodes[i], &q = b.nodes[i];
        EXPECT_TRUE(p.id == q.id && p.x == q.x && p.y == q.y && p.z == q.z && p.labelOffset == q.labelOffset)
            << "node " << i;
    }
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const auto &p = a.elements[i], &q = b.elements[i];
        double pAt[3], qAt[3];
        a.ElementPosition(i, pAt);
        b.ElementPosition(i, qAt);
        EXPECT_TRUE(p.id == q.id && p.code == q.code && p.labelFlag == q.labelFlag && p.type == q.type &&
                    p.positionGiven == q.positionGiven && std::equal(pAt, pAt + 3, qAt))
            << "element " << i;
    }
    EXPECT_EQ(a.elementNodes, b.elementNodes);
    ASSERT_EQ(a.parts.size(), b.parts.size());
    for (size_t i = 0; i < a.parts.size(); ++i) {
        EXPECT_EQ(a.parts[i].name, b.parts[i].name);
        EXPECT_TRUE(std::equal(a.parts[i].attributes, a.parts[i].attributes + kPartAttributeWidth,
                               b.parts[i].attributes));
    }
    ASSERT_EQ(a.polygons.size(), b.polygons.size());
    for (size_t i = 0; i < a.polygons.size(); ++i)
        EXPECT_TRUE(a.polygons[i].part == b.polygons[i].part && a.polygons[i].element == b.polygons[i].element &&
                    a.polygons[i].ends == b.polygons[i].ends)
            << "polygon " << i;
    ASSERT_EQ(a.groups.size(), b.groups.size());
    ASSERT_EQ(a.nodeSets.size(), b.nodeSets.size());
    EXPECT_EQ(a.boundaries.size(), b.boundaries.size());
    EXPECT_EQ(a.loadCases.size(), b.loadCases.size());
    EXPECT_EQ(a.results.size(), b.results.size());
    EXPECT_EQ(a.plotItems.size(), b.plotItems.size());
    EXPECT_EQ(a.verifyItems.size(), b.verifyItems.size());
    EXPECT_EQ(a.elementTexts, b.elementTexts);
    EXPECT_EQ(a.nodeTexts, b.nodeTexts);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    for (size_t i = 0; i < a.steps.size(); ++i) {
        const auto &p = a.steps[i], &q = b.steps[i];
        EXPECT_TRUE(p.number1 == q.number1 && p.number2 == q.number2 && p.value == q.value && p.name == q.name);
        EXPECT_EQ(p.displacements, q.displacements) << "step " << i;
        ASSERT_EQ(p.values.size(), q.values.size());
        for (size_t e = 0; e < p.values.size(); ++e) {
            EXPECT_EQ(p.values[e].items, q.values[e].items) << "step " << i << " entry " << e;
            EXPECT_EQ(p.values[e].data, q.values[e].data) << "step " << i << " entry " << e;
        }
    }
    ASSERT_EQ(a.modes.size(), b.modes.size());
    for (size_t i = 0; i < a.modes.size(); ++i) {
        EXPECT_EQ(a.modes[i].period, b.modes[i].period);
        EXPECT_EQ(a.modes[i].shape, b.modes[i].shape);
    }
    EXPECT_EQ(a.histories.size(), b.histories.size());
    EXPECT_EQ(a.dynamics.size(), b.dynamics.size());
    EXPECT_EQ(a.curveSets.size(), b.curveSets.size());
    EXPECT_EQ(a.axisTitles.size(), b.axisTitles.size());
}

}  // namespace

// The sample written by its generator in both forms: the same model, steps,
// values, eigenmodes and plot data, and the same answer to every query.
TEST(CompanionBinaryFormat, SampleInBothFormsReadsTheSame)
{
    OpenModel text, binary;
    ASSERT_TRUE(text.Read(SamplePath())) << text.error;
    ASSERT_TRUE(binary.Read(BinarySamplePath())) << binary.error;
    // A file opened from disk is indexed, not read: every step starts unloaded.
    EXPECT_TRUE(binary.data.file.binary);
    EXPECT_EQ(binary.data.file.version, 1);
    ASSERT_EQ(binary.data.file.steps.size(), 4u);
    for (const auto& step : binary.data.file.steps) EXPECT_FALSE(step.loaded);

    // Every result entry adds its value and range codes to the fixed query codes.
    std::vector<int> codes = {1, 2, 3, 111, 112, 118, 119, 123, 147, 202, 238};
    for (int e = 0; e < text.arrays.resultEntryCount; ++e) {
        codes.push_back(ResultValueCode(e));
        codes.push_back(ResultRangeCode(e));
    }
    const std::vector<std::vector<int>> parameterSets = {
        {}, {0}, {1}, {2}, {201}, {1, 1, 1}, {1, 101, 1, 2},
        {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 13, 2}, {7, 101, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
        {8, 17, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}};
    // All codes, steps 0 to 5 and parameter sets are asked of both forms; status, type, reals and
    // chars must match. More than 100 successes show the comparison is not passed by refusals
    // alone.
    int answered = 0;
    for (int code : codes)
        for (int step = 0; step <= 5; ++step)
            for (const auto& ints : parameterSets) {
                SCOPED_TRACE(testing::Message() << "code " << code << " step " << step);
                CompanionData a, b;
                const int sa = text.Query(code, step, ints, a);
                const int sb = binary.Query(code, step, ints, b);
                ASSERT_EQ(sa, sb) << text.error << " / " << binary.error;
                EXPECT_EQ(a.type, b.type);
                EXPECT_EQ(a.reals, b.reals);
                EXPECT_EQ(a.chars, b.chars);
                answered += sa == kOk ? 1 : 0;
            }
    EXPECT_GT(answered, 100);
    // Loads the 0-based steps 0 through 3, all four, so the whole files can then be compared.
    ASSERT_TRUE(LoadCompanionSteps(binary.data.file, 0, 3, binary.error)) << binary.error;
    ExpectSameFile(text.data.file, binary.data.file);
    // Read from bytes, every step at once, it is the same again.
    OpenModel bytes;
    // Parsed from bytes, every step is read at once.
    ASSERT_TRUE(bytes.Parse(vorntest::ReadFile(BinarySamplePath()))) << bytes.error;
    for (const auto& step : bytes.data.file.steps) EXPECT_TRUE(step.loaded);
    ExpectSameFile(text.data.file, bytes.data.file);
}

// Ten steps are indexed at open by their lengths; a step's blocks are read
// when a query first needs them, each on its own.
TEST(CompanionBinaryFormat, StepsAreReadWhenFirstAskedFor)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("cube.raf");
    const std::string bytes = CubeFile(10);
    ASSERT_TRUE(vorntest::WriteFile(path, bytes));
    OpenModel m;
    ASSERT_TRUE(m.Read(path)) << m.error;
    ASSERT_EQ(m.data.file.steps.size(), 10u);
    for (const auto& step : m.data.file.steps) {
        EXPECT_FALSE(step.loaded);
        EXPECT_TRUE(step.displacements.empty());
    }
    EXPECT_EQ(m.data.file.steps[6].name, "Load step");
    EXPECT_EQ(m.data.file.steps[6].number1, 7);
    CompanionData d;
    // Step 7 (1-based) loads only steps[6].
    ASSERT_EQ(m.Query(ResultValueCode(0), 7, {}, d), kOk) << m.error;
    for (int s = 0; s < 10; ++s) EXPECT_EQ(m.data.file.steps[static_cast<size_t>(s)].loaded, s == 6) << s;
    // One value per surface vertex; vertex items are node indices.
    ASSERT_FALSE(d.reals.empty());
    for (size_t v = 0; v < d.reals.size(); ++v)
        EXPECT_EQ(d.reals[v], 70.0 + m.data.surface.vertexNode[v]) << v;
    // Step 3 loads steps[2]; x is the step, 3, and z is the node index.
    ASSERT_EQ(m.Query(kQueryMasterNodeDispl, 3, {}, d), kOk) << m.error;
    ASSERT_EQ(d.reals.size(), 24u);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(d.reals[3 * static_cast<size_t>(k)], 3.0);
        EXPECT_EQ(d.reals[3 * static_cast<size_t>(k) + 2], k);
    }
    // The ranges read every step not read yet and keep only the queried
    // one (step 1); asked again, the range is the one found.
    for (int ask = 0; ask < 2; ++ask) {
        ASSERT_EQ(m.Query(ResultRangeCode(0), 1, {}, d), kOk) << m.error;
        // Over all ten steps the smallest value is 10 * 1 + 0 = 10 and the largest 10 * 10 + 7 =
        // 107. Unread steps are read for the range and let go again; only the queried step 1 joins
        // steps 7 and 3 as loaded, and asking again loads nothing more.
        EXPECT_EQ(d.reals, (std::vector<double>{10.0, 107.0}));
        for (int s = 0; s < 10; ++s) {
            const CompanionStep& step = m.data.file.steps[static_cast<size_t>(s)];
            EXPECT_EQ(step.loaded, s == 6 || s == 2 || s == 0) << s;
            EXPECT_EQ(step.displacements.empty(), !step.loaded) << s;
        }
    }
}

// A file several times the reader's window (records straddle its ends)
// reads from disk as from bytes.
TEST(CompanionBinaryFormat, FileLargerThanTheReadWindow)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("block.raf");
    // 31^3 = 29791 nodes; the file must pass 4 MiB to span several read windows.
    const std::string bytes = BlockFile(30, 2);
    ASSERT_GT(bytes.size(), 4u << 20);
    ASSERT_TRUE(vorntest::WriteFile(path, bytes));
    OpenModel read, parsed;
    ASSERT_TRUE(read.Read(path)) << read.error;
    ASSERT_TRUE(parsed.Parse(bytes)) << parsed.error;
    ASSERT_TRUE(LoadCompanionSteps(read.data.file, 0, 1, read.error)) << read.error;
    // Steps 1 and 2 are loaded, so step 2's last value is 10 * 2 + 29790 and its last displacement
    // z is the last node's index.
    ASSERT_EQ(read.data.file.nodes.size(), 29791u);
    ASSERT_EQ(read.data.file.steps[1].values[0].data.size(), 29791u);
    EXPECT_EQ(read.data.file.steps[1].values[0].data.back(), 20.0 + 29790);
    EXPECT_EQ(read.data.file.steps[1].displacements.back(), 29790.0);
    ExpectSameFile(parsed.data.file, read.data.file);
}

// A model big enough to be read in chunks on threads reads as one read one
// record at a time, from a file and from memory, and makes the same surface;
// a fault in any chunk is named as the one-by-one read names it (the first
// in file order).
TEST(CompanionBinaryFormat, ChunksOnThreadsReadAsOneByOne)
{
    // 42875 elements and polygons, 46656 nodes, 139968 displacement reals:
    // two chunks of each.
    const int n = 35, nodeCount = 46656, elementCount = 42875, referenceCount = 8 * 42875;
    const std::string bytes = BlockFile(n, 1, true);
    // Byte offsets of each block's first record, used below to patch single records.
    const size_t nodes = After(bytes, "NODES " + std::to_string(nodeCount));
    const size_t elements =
        After(bytes, "ELEMENTS " + std::to_string(elementCount) + " " + std::to_string(referenceCount));
    // The node references start right after the 44-byte element records.
    const size_t references = elements + 44 * static_cast<size_t>(elementCount);
    const size_t polygons = After(bytes, "POLYGONS " + std::to_string(elementCount));
    const size_t displacements = After(bytes, "DISPLACEMENTS " + std::to_string(nodeCount));
    vorntest::TempDir dir;
    // Read with `threads` worker threads; the step's blocks too. False with
    // the failure's text in `text`.
    auto read = [&](const std::string& b, const char* threads, OpenModel& model, std::string& text) {
        vorntest::ScopedEnv env("VORN_THREADS", threads);
        const std::string path = dir.File("block.raf");
        EXPECT_TRUE(vorntest::WriteFile(path, b));
        text = model.failure.text;
        const bool ok = model.Read(path) && LoadCompanionSteps(model.data.file, 0, 1, text);
        // From memory, the steps are read with the model.
        OpenModel parsed;
        EXPECT_EQ(parsed.Parse(b), ok);
        if (!ok) {
            EXPECT_NE((text + model.failure.text).find(parsed.failure.text), std::string::npos);
        }
        if (text.empty()) text = model.failure.text;
        return ok;
    };
    OpenModel one, shared;
    std::string text;
    ASSERT_TRUE(read(bytes, "1", one, text)) << text;
    ASSERT_TRUE(read(bytes, "4", shared, text)) << text;
    ASSERT_EQ(shared.data.file.polygons.size(), static_cast<size_t>(elementCount));
    double centre[3];
    // The last element spans x = 34 to 35, so its centre is at 34.5.
    shared.data.file.ElementPosition(shared.data.file.elements.size() - 1, centre);
    EXPECT_EQ(centre[0], n - 0.5);
    EXPECT_EQ(shared.data.file.steps[0].displacements.back(), nodeCount - 1.0);
    ExpectSameFile(one.data.file, shared.data.file);
    // The surface's vertices: one per element end of a polygon.
    ASSERT_EQ(shared.arrays.vertexCount, 4 * elementCount);
    EXPECT_EQ(shared.arrays.vertexPositions, one.arrays.vertexPositions);
    EXPECT_EQ(shared.arrays.vertexItems, one.arrays.vertexItems);
    EXPECT_EQ(shared.arrays.polygonVertices, one.arrays.polygonVertices);
    EXPECT_EQ(shared.data.surface.vertexNode, one.data.surface.vertexNode);

    // Records that give their reference position, in either chunk: each
    // keeps its own, read one by one or in chunks, and the record before it
    // (after the first) stays its nodes' centre.
    std::string givenBytes = bytes;
    // The first, middle and last records cover both chunks and the block's two ends.
    const size_t givenRecords[] = {0, elementCount / 2, elementCount - 1};
    for (size_t r : givenRecords) {
        // Offset 16 is the position-given flag and 20 to 43 the position, set to (-r, -r - 0.25,
        // -r - 0.5).
        PutI32(givenBytes, elements + 44 * r + 16, 1);
        for (size_t k = 0; k < 3; ++k) PutF64(givenBytes, elements + 44 * r + 20 + 8 * k, -double(r) - 0.25 * k);
    }
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        OpenModel given;
        ASSERT_TRUE(read(givenBytes, threads, given, text)) << text;
        const CompanionFile& f = given.data.file;
        for (size_t r : givenRecords) {
            double at[3];
            f.ElementPosition(r, at);
            EXPECT_TRUE(f.elements[r].positionGiven) << r;
            EXPECT_EQ(std::vector<double>(at, at + 3),
                      (std::vector<double>{-double(r), -double(r) - 0.25, -double(r) - 0.5}))
                << r;
            // The neighbour is record 1 for the first record, else the record before. It must
            // still be marked as not given and match the centre from the unpatched read, so a
            // given position does not leak into the next record.
            const size_t other = r == 0 ? 1 : r - 1;
            double neighbour[3], centre[3];
            f.ElementPosition(other, neighbour);
            one.data.file.ElementPosition(other, centre);
            EXPECT_FALSE(f.elements[other].positionGiven) << other;
            EXPECT_TRUE(std::equal(neighbour, neighbour + 3, centre)) << other;
        }
    }

    auto patchI32 = [](std::string b, size_t at, int32_t v) {
        PutI32(b, at, v);
        return b;
    };
    auto patchNan = [](std::string b, size_t at) {
        PutF64(b, at, std::nan(""));
        return b;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    // Record offsets: 36 * 46000 + 20 is node record 46001's z; 44 * 30000 + 4 is element 30001's
    // type; 24 * 40000 + 4 is polygon 40001's element; 24 * 45000 + 16 is displacement 45001's z.
    // Where both chunks have faults, the earlier record, 101, must be named.
    const Case cases[] = {
        {"coordinate of the second chunk", patchNan(bytes, nodes + 36 * 46000 + 20),
         "NODES record 46001 holds a value that is not a finite number"},
        {"element type of the second chunk", patchI32(bytes, elements + 44 * 30000 + 4, 9),
         "ELEMENTS record 30001: element type 9 is outside 0 to 5"},
        {"unknown node of the last element", patchI32(bytes, references + 4 * (referenceCount - 1), 0),
         "ELEMENTS record 42875 (element 42875): unknown node 0"},
        {"faults in both chunks", patchI32(patchI32(bytes, elements + 44 * 30000 + 4, 9), elements + 44 * 100 + 12, 5),
         "ELEMENTS record 101: label flag 5 is not 0 or 1"},
        {"more references than the header gives",
         ReplaceLine(bytes, "ELEMENTS 42875 343000", "ELEMENTS 42875 342999"),
         "ELEMENTS record 42875: its 8 node references run past the 342999 the header gives"},
        {"polygon of the second chunk", patchI32(bytes, polygons + 24 * 40000 + 4, 99999),
         "POLYGONS record 40001: unknown element 99999"},
        {"displacement of the second chunk", patchNan(bytes, displacements + 24 * 45000 + 16),
         "DISPLACEMENTS record 45001 holds a value that is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenModel byOne, byChunks;
        std::string oneText, chunksText;
        EXPECT_FALSE(read(c.bytes, "1", byOne, oneText));
        EXPECT_FALSE(read(c.bytes, "4", byChunks, chunksText));
        EXPECT_NE(chunksText.find(c.message), std::string::npos) << chunksText;
        // The chunked read must give exactly the one-by-one text, not just contain the fragment.
        EXPECT_EQ(chunksText, oneText);
    }
}

// A step's records are checked when read: a value that is no finite number
// is refused by the queries of that step, with the step, the record and the
// byte offset; the other steps still answer. A file that shrank after it was
// opened is refused the same way.
TEST(CompanionBinaryFormat, StepFaultsFoundWhenTheStepIsRead)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("cube.raf");
    std::string bytes = CubeFile(3);
    // "VALUES 1 8\n" is 11 bytes; step 2's first value follows eight 4-byte item IDs.
    const size_t values = bytes.find("VALUES 1 8\n", bytes.find("STEP 2 ")) + 11;
    // Three 8-byte values past the first gives value record 4.
    const size_t bad = values + 8 * 4 + 3 * 8;  // record 4's value
    PutF64(bytes, bad, std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(vorntest::WriteFile(path, bytes));
    OpenModel m;
    ASSERT_TRUE(m.Read(path)) << m.error;
    CompanionData d;
    EXPECT_EQ(m.Query(ResultValueCode(0), 2, {}, d), kFileContent);
    EXPECT_EQ(m.error, path + ": step 2: VALUES record 4 holds a value that is not a finite number (byte offset " +
                           std::to_string(bad) + ")");
    // A refused query leaves no reals; steps 3 and 1 still answer.
    EXPECT_TRUE(d.reals.empty());
    EXPECT_EQ(m.Query(ResultValueCode(0), 3, {}, d), kOk) << m.error;
    EXPECT_EQ(m.Query(kQueryDisplacements, 1, {}, d), kOk) << m.error;

    // Step 2 failed and stayed unloaded, so reading it again after the file was halved finds the
    // file changed.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2)), 0);
    EXPECT_EQ(m.Query(kQueryDisplacements, 2, {}, d), kFileContent);
    EXPECT_NE(m.error.find("step 2 cannot be read: the file changed"), std::string::npos) << m.error;
}

// The range over every step reads the values of the steps not read yet and
// passes over their displacements, as the open did: a displacement that is
// no finite number is refused when its step is read, not by the range.
TEST(CompanionBinaryFormat, RangeReadsOnlyTheValuesOfUnreadSteps)
{
    vorntest::TempDir dir;
    const std::string path = dir.File("cube.raf");
    std::string bytes = CubeFile(3);
    // The distance from the end of step 1's STEP line to its first displacement record, added to
    // the end of step 3's STEP line, gives step 3's displacement block, since the steps share one
    // layout. 3 * 8 skips record 1 and 16 reaches record 2's z.
    const size_t bad = After(bytes, "DISPLACEMENTS 8") - After(bytes, "STEP 1 1 1 Load step") +
                       After(bytes, "STEP 3 1 3 Load step") + 3 * 8 + 16;
    PutF64(bytes, bad, std::numeric_limits<double>::infinity());  // record 2's z
    ASSERT_TRUE(vorntest::WriteFile(path, bytes));
    OpenModel m;
    ASSERT_TRUE(m.Read(path)) << m.error;
    CompanionData d;
    ASSERT_EQ(m.Query(ResultRangeCode(0), 1, {}, d), kOk) << m.error;
    // Over steps 1 to 3 the values run from 10 to 10 * 3 + 7 = 37; the infinite displacement does
    // not stop the range, and step 3 stays unloaded.
    EXPECT_EQ(d.reals, (std::vector<double>{10.0, 37.0}));
    EXPECT_FALSE(m.data.file.steps[2].loaded);
    EXPECT_EQ(m.Query(ResultValueCode(0), 3, {}, d), kFileContent);
    EXPECT_EQ(m.error, path + ": step 3: DISPLACEMENTS record 2 holds a value that is not a finite number (byte offset " +
                           std::to_string(bad) + ")");
    EXPECT_EQ(m.Query(kQueryDisplacements, 2, {}, d), kOk) << m.error;
}

// Broken files: each refused with a message naming what and where, whether
// read from disk (steps indexed) or from bytes (steps read at once).
TEST(CompanionBinaryFormat, BrokenFiles)
{
    const std::string sample = vorntest::ReadFile(BinarySamplePath());
    const size_t nodes = After(sample, "NODES 64");
    const size_t elements = After(sample, "ELEMENTS 36 120");
    // Node references follow the 36 element records of 44 bytes.
    const size_t references = elements + 36 * 44;
    const size_t polygons = After(sample, "POLYGONS 56");
    const size_t displacements = After(sample, "DISPLACEMENTS 64");
    const size_t values = After(sample, "VALUES 2 20");
    const size_t mode = After(sample, "MODE 1 0.42 64");
    auto patchI32 = [&](size_t at, int32_t v) {
        std::string b = sample;
        PutI32(b, at, v);
        return b;
    };
    auto cut = [&](size_t at) { return sample.substr(0, at); };
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;
        // Such faults lie in step records, so the open succeeds and only loading the steps fails.
        bool inStepRecords = false;  // found when the step is read
    };
    std::string nan = sample;
    // Node record 3 at offset 12, its y.
    PutF64(nan, nodes + 36 * 2 + 12, std::nan(""));
    // The byte counts are records times record size: 64 * 36 = 2304, 36 * 44 = 1584, 56 * 24 =
    // 1344, 64 * 24 = 1536, 100000000 * 36 = 3600000000 and 9999999 * 44 = 439999956.
    const Case cases[] = {
        {"newer version", ReplaceLine(sample, "VORNBIN 1", "VORNBIN 2"),
         "VORNBIN version 2 is newer than version 1"},
        {"version 0", ReplaceLine(sample, "VORNBIN 1", "VORNBIN 0"), "unknown VORNBIN version 0"},
        {"cut in NODES", cut(nodes + 100), "NODES block of 64 records needs 2304 bytes, the file has 100 left"},
        {"cut in ELEMENTS", cut(elements + 44 * 10), "ELEMENTS block of 36 records needs 1584 bytes"},
        {"cut in the node references", cut(references + 20), "ELEMENTS node reference block of 120 records"},
        {"cut in POLYGONS", cut(polygons + 7), "POLYGONS block of 56 records needs 1344 bytes"},
        {"cut in DISPLACEMENTS", cut(displacements + 24 * 63), "DISPLACEMENTS block of 64 records needs 1536 bytes"},
        {"cut in VALUES", cut(values + 5), "VALUES block of 20 records needs 400 bytes"},
        {"cut in a MODE", cut(mode + 1), "MODE block of 64 records needs 1536 bytes"},
        {"cut before END", cut(sample.size() - 4), "the file ends without its END line"},
        {"node count beyond the file", ReplaceLine(sample, "NODES 64", "NODES 100000000"),
         "NODES block of 100000000 records needs 3600000000 bytes"},
        {"node count above the limit", ReplaceLine(sample, "NODES 64", "NODES 2000000000"),
         "node count 2000000000 is outside 1 to 1073741824"},
        {"node reference count below the element count", ReplaceLine(sample, "ELEMENTS 36 120", "ELEMENTS 99999999 120"),
         "node reference count 120 is outside 99999999 to"},
        {"element records beyond the file", ReplaceLine(sample, "ELEMENTS 36 120", "ELEMENTS 9999999 9999999"),
         "ELEMENTS block of 9999999 records needs 439999956 bytes"},
        {"more node references than the elements have", ReplaceLine(sample, "ELEMENTS 36 120", "ELEMENTS 36 121"),
         "ELEMENTS: the elements have 120 node references, the header gives 121"},
        {"value count beyond the mapped items", ReplaceLine(sample, "VALUES 2 20", "VALUES 2 37"),
         "value record count 37 is outside 0 to 36"},
        {"node reference to a missing node", patchI32(references + 4 * 5, 999),
         "ELEMENTS record 2 (element 102): unknown node 999"},
        {"bad element type", patchI32(elements + 44 * 3 + 4, 6), "ELEMENTS record 4: element type 6 is outside 0 to 5"},
        {"element code without ends", patchI32(elements + 8, 40000), "element code 40000 is outside"},
        {"bad label flag", patchI32(elements + 12, 2), "ELEMENTS record 1: label flag 2 is not 0 or 1"},
        {"repeated node ID", patchI32(nodes + 36, 1), "node ID 1 given twice in NODES"},
        {"repeated element ID", patchI32(elements + 44, 101), "element ID 101 given twice in ELEMENTS"},
        {"coordinate not a number", nan, "NODES record 3 holds a value that is not a finite number"},
        {"polygon of a missing part", patchI32(polygons, 5), "POLYGONS record 1: part number 5 is outside 1 to 4"},
        {"polygon of the lowest part number", patchI32(polygons, std::numeric_limits<int32_t>::min()),
         "POLYGONS record 1: part number -2147483648 is outside 1 to 4"},
        {"polygon of a missing element", patchI32(polygons + 4, 7), "POLYGONS record 1: unknown element 7"},
        {"polygon end beyond the element", patchI32(polygons + 24 * 12 + 8, 3),
         "POLYGONS record 13: element end 3 is outside 1 to 2"},
        {"polygon end twice", patchI32(polygons + 12, 1), "element end 1 given twice in one polygon"},
        {"value of a missing element", patchI32(values + 4, 55), "VALUES of entry 2, record 2: unknown element 55", true},
        {"values out of model order", patchI32(values + 4, 201), "record 2: not after record 1 in model order", true},
        {"displacement count not the node count", ReplaceLine(sample, "DISPLACEMENTS 64", "DISPLACEMENTS 63"),
         "DISPLACEMENTS count 63 differs from the 64 nodes"},
        {"mode number out of order", ReplaceLine(sample, "MODE 1 0.42 64", "MODE 2 0.42 64"),
         "mode 2 where mode 1 was expected"},
        {"step count above the steps", ReplaceLine(sample, "STEPS 4", "STEPS 5"), "STEPS has 4 steps, its count says 5"},
        {"broken text section", ReplaceLine(sample, "1 0 200 60 40 1 0 Columns", "1 0 300 60 40 1 0 Columns"),
         "PARTS section, its line 3: red 300 is outside 0 to 255"},
        {"sections out of order", ReplaceLine(sample, "LOADCASES 2", "HEADING 2"),
         "section HEADING out of order or repeated"},
        {"text in place of a block", ReplaceLine(sample, "NODES 64", "NODES 1"), "where a text line was expected"},
    };
    vorntest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("broken.raf");
        ASSERT_TRUE(vorntest::WriteFile(path, c.bytes));
        OpenModel read, parsed;
        std::string text;
        if (c.inStepRecords) {
            ASSERT_TRUE(read.Read(path)) << read.error;
            EXPECT_FALSE(LoadCompanionSteps(read.data.file, 0, 3, text));
            // Step-record faults are reported with the path and the 1-based step first.
            EXPECT_EQ(text.rfind(path + ": step 1: ", 0), 0u) << text;
        } else {
            EXPECT_FALSE(read.Read(path));
            EXPECT_EQ(read.failure.status, kFileContent);
            EXPECT_EQ(read.failure.file, path);
            // A refused open keeps no nodes.
            EXPECT_TRUE(read.data.file.nodes.empty());
            text = read.failure.text;
        }
        // Fragments are matched from their second character on, so the case of their first letter
        // does not matter. Every message must give a byte offset, and the same fragment must come
        // from a read of the bytes in memory.
        EXPECT_NE(text.find(c.message.substr(1)), std::string::npos) << text;
        EXPECT_NE(text.find("(byte offset "), std::string::npos) << text;
        EXPECT_FALSE(parsed.Parse(c.bytes));
        EXPECT_NE(parsed.failure.text.find(c.message.substr(1)), std::string::npos) << parsed.failure.text;
    }
}

// The reader's fuzz body on the binary sample cut, with bytes flipped and
// with counts and records overwritten: every input is read clean.
TEST(CompanionBinaryFormat, MutatedFilesAreReadClean)
{
    const std::string seeds[] = {vorntest::ReadFile(BinarySamplePath()), CubeFile(3)};
    // A fixed seed makes the 1200 mutated inputs the same every run.
    std::mt19937 random(20261214u);
    int accepted = 0;
    const int runs = 1200;
    for (int run = 0; run < runs; ++run) {
        std::string bytes = seeds[run % 2];
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int k = 0; k < edits; ++k) {
            const size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0: bytes[at] = static_cast<char>(random() % 256); break;
            // Cuts the file at a random point but keeps at least 9 bytes, padding with zero bytes
            // if it was shorter.
            case 1: bytes.resize(std::max<size_t>(at, 9)); break;
            case 2:
                if (at + 4 <= bytes.size()) {
                    // Boundary counts and IDs: zero, small values, 64, 2^30 and the int32
                    // extremes.
                    static const int32_t kInts[] = {0, -1, 1, 2, 8, 64, 1 << 30, INT32_MAX, INT32_MIN};
                    PutI32(bytes, at, kInts[random() % 9]);
                }
                break;
            default:
                if (at + 8 <= bytes.size()) PutF64(bytes, at, std::numeric_limits<double>::infinity());
                break;
            }
        }
        // Each mutated input must go through the reader's fuzz body without failing.
        ASSERT_TRUE(RunCompanionReaderOnce(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
            << "run " << run;
        CompanionFile file;
        CompanionError error;
        accepted += ParseCompanionText(bytes.data(), bytes.size(), "m.raf", file, error) ? 1 : 0;
    }
    // Some inputs must still be accepted and some refused, so the edits reach both outcomes.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, runs);
}

}  // namespace binaryfiletest
