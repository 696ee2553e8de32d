// Times reading a binary VTF file of the model benchmark's block (n^3
// hexahedra, 10^6 at n = 100) with one node scalar, in the plain and the
// compressed form: the first pass (parse) and one load of every data section
// (expanded when compressed, its values decoded into arrays that are kept,
// as a reader keeps them), beside a bare read of the whole file and, for the
// compressed form, bare bzip2 calls on the same sections. The file is
// written by VTFExport::Export from a database filled in memory (one state,
// one part of the hexahedra, the node scalar); the stage "write" times that
// export, "nodes" the node block's load (VTFNodeBlock::ReadBlock),
// "elements" the element block's load and its engine elements
// (VTFElementBlock::ReadBlock and GetFEMElements), "open + result" what a
// user waits on: a database of the data manager opens the file through the
// VTF reader (VTDatabase::Open) and adds the first state with its geometry
// and node scalar (VTDatabase::AddState); every value is then compared with
// the one written. The text form of the same file is written and opened
// the same way ("write", "open + result").
//
// The same model then goes through the VTFx blocks into a VTFx archive with
// binary entries, stored and deflated (at --level): the stage "vtfx write" fills the
// Nodes, Elements and ResultValues blocks from the model's arrays and writes
// the archive; "vtfx read" opens it, parses the database and reads those
// three blocks (VTFxDatabase::Parse, then ReadBlock of each).
//
// The stage "vtfx export" is the program's own export: the block cut along z
// into --parts slabs (each a part with its own nodes, so the node layers
// between two slabs are in both), one state with the node scalar, shown by a
// frame set in a view, goes through VTFxExport (Create, AddCase, Close) as
// the finite-element model (polygon model off) with binary entries, stored
// and deflated (at --level); the archive is then read back through
// VTFxDatabase and every coordinate, connectivity and scalar value compared
// (outside the timing). Its line adds the largest part's data, so that the
// peak can be set beside one part.
//
// One line per form and stage: milliseconds (median of the repeats), MB/s of
// the file (parse, bare read) or of the payload (load), and the peak
// resident memory of the stage above what was in use when it started.
//
// Usage: vorn_bench_vtf [--n 100] [--repeat R] [--folder PATH] [--keep] [--vtfx-only] [--export-only]
//                       [--level 1-9] [--parts P]
// (--vtfx-only: the VTFx stages alone; --export-only: the stage "vtfx
// export" alone; --level: the deflated archive's zlib level, 6 when not
// given; --parts: the parts of the exported model, 10 when not given;
// VORN_BENCH_VTF_OPEN=text, plain or compressed in the environment: that
// form's "open + result" alone, for a profiler)
#include <bzlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchBlock.h"
#include "VTOAPIInstance.h"
#include "VTODataManager.h"
#include "VTOInfoHandler.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOElementTypeTable.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetManager.h"
#include "VTONodes.h"
#include "VTOVTFBlock.h"
#include "VTOVTFBlockDB.h"
#include "VTOVTFBlocks.h"
#include "VTOVTFExport.h"
#include "VTOVTFParser.h"
#include "VTOVTFxAccess.h"
#include "VTOVTFxBlocks.h"
#include "VTOVTFxDatabase.h"
#include "VTOVTFxExport.h"
#include "VTOVTFxXml.h"
#include "VTOView.h"

namespace {

using vornbench::ResetPeak;
using vornbench::Seconds;
using vornbench::StatusMB;

struct Model {
    int n = 0;
    std::vector<float> xyz;
    std::vector<int> connects;  // 1-based node numbers, 8 per element
    std::vector<float> scalar;
};

// The block of vorn_bench_model: nodes x fastest, the same element order,
// and its node field f = sin(3x/n) + cos(2y/n) + (z/n)^2.
Model MakeModel(int n) {
    Model m;
    m.n = n;
    const int side = n + 1;
    for (int k = 0; k <= n; k++)
        for (int j = 0; j <= n; j++)
            for (int i = 0; i <= n; i++) {
                m.xyz.insert(m.xyz.end(), {float(i), float(j), float(k)});
                m.scalar.push_back(std::sin(3.0f * i / n) + std::cos(2.0f * j / n) + (float(k) / n) * (float(k) / n));
            }
    auto node = [&](int i, int j, int k) { return 1 + i + side * (j + side * k); };
    for (int k = 0; k < n; k++)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++)
                m.connects.insert(m.connects.end(), {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k),
                                                     node(i, j + 1, k), node(i, j, k + 1), node(i + 1, j, k + 1),
                                                     node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)});
    return m;
}

// An engine database filled in memory: one state (ID 1) whose one model and
// geometry (ID 1) take the parts, and the node scalar "f" (result ID 1) with
// the values of each part.
class ScalarDatabase : public VTDatabase {
public:
    ScalarDatabase() {
        auto* model = new VTDataFEMModel();
        auto* state = new VTDataState();
        m_geometry->SetID(1);
        model->SetID(1);
        model->SetGeometry(m_geometry);
        state->SetID(1);
        state->AddModel(model);
        m_apStates.Add(state);
        m_result->SetResultID(VTResultID(1, -1));
        model->AddScalarResult(m_result);
        auto* info = new VTDataResultInfo();
        info->m_iID = 1;
        info->m_iMapping = 1;
        info->m_sName = "f";
        GetMetaData()->m_apScalarInfo.Add(info);
    }
    bool filled = false;

protected:
    // A new part of the ID with its nodes and elements, and its node values
    // (mapping 1), all empty.
    void AddPart(int id, VTNodes** nodes, VTDataFEMElements** elements, VTDataPartScalarResult** values) {
        auto* part = new VTDataFEMPart();
        *nodes = new VTNodes();
        *elements = new VTDataFEMElements();
        *values = new VTDataPartScalarResult();
        part->SetID(id);
        part->SetNodes(*nodes);
        part->SetElements(*elements);
        m_geometry->AddPart(part);
        (*values)->SetMapping(1);
        m_result->AddPartResult(*values);
    }

private:
    VTDataFEMGeometry* m_geometry = new VTDataFEMGeometry();
    VTDataScalarResult* m_result = new VTDataScalarResult();
};

// The model as one part of hexahedra (0-based node indices).
class BenchDatabase : public ScalarDatabase {
public:
    explicit BenchDatabase(const Model& m) {
        const int numNodes = static_cast<int>(m.scalar.size());
        const int numElements = static_cast<int>(m.connects.size() / 8);
        VTNodes* nodes = nullptr;
        VTDataFEMElements* elements = nullptr;
        VTDataPartScalarResult* values = nullptr;
        AddPart(1, &nodes, &elements, &values);
        filled = nodes->SetNumNodes(numNodes) &&
                 elements->Allocate(numElements, numElements * 8, false, false, false, 0, true);
        if (!filled) return;
        VTVector* xyz = nodes->GetCoordinates()->GetData();
        for (int n = 0; n < numNodes; ++n) xyz[n].Set(m.xyz[3 * n], m.xyz[3 * n + 1], m.xyz[3 * n + 2]);
        elements->SetElementType(VT_ELEMENT_HEXAHEDRON);
        int* connects = elements->GetConnects().GetData();
        int* starts = elements->GetElementStarts().GetData();
        for (size_t i = 0; i < m.connects.size(); ++i) connects[i] = m.connects[i] - 1;
        for (int e = 0; e < numElements; ++e) starts[e] = 8 * e;
        filled = values->SetNumResults(numNodes, false);
        if (!filled) return;
        std::memcpy(values->GetValueArray()->GetData(), m.scalar.data(), m.scalar.size() * sizeof(float));
    }
};

// The file written by the exporter, as the program writes it: the text form,
// or binary with plain or compressed data sections.
bool WriteFile(BenchDatabase& database, const std::string& path, bool binary, bool compressed) {
    VTFExport exporter;
    exporter.SetFileName(VTString(path.c_str()));
    exporter.GetSettings().binary = binary ? 1 : 0;
    exporter.GetSettings().compressed = compressed ? 1 : 0;
    return database.filled && exporter.Export(database, nullptr);
}

long long FileSize(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    std::fseek(f, 0, SEEK_END);
    const long long size = std::ftell(f);
    std::fclose(f);
    return size;
}

struct Stage {
    double seconds = 1e30;
    double peakMB = 0;
};

// The median time of the repeats and the largest peak.
template <class Run>
Stage Time(int repeat, Run run) {
    Stage median;
    vornbench::Timings times;
    for (int r = 0; r < std::max(repeat, 1); ++r) {
        ResetPeak();
        const double before = StatusMB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::fprintf(stderr, "stage failed\n");
            std::exit(1);
        }
        times.Add(Seconds(start));
        const double peak = StatusMB("VmHWM:") - before;
        if (peak > median.peakMB) median.peakMB = peak;
    }
    median.seconds = times.Median();
    return median;
}

void Line(const char* form, const char* stage, const Stage& s, double megabytes) {
    std::printf("%-10s %-12s %10.2f ms %10.1f MB/s  peak %8.1f MB\n", form, stage, 1e3 * s.seconds,
                megabytes / s.seconds, s.peakMB);
}

// The arrays a reader keeps after loading every section.
struct Loaded {
    VTVectorArray xyz;
    VTIntArray connects;
    VTFloatArray scalar;
    long long payload = 0;
};

// One load of every data section: the section into memory (one read, one
// bzip2 call), its values decoded in bulk into the kept arrays.
bool LoadSections(VTFParser& p, Loaded& out) {
    out.payload = 0;
    for (int type : {0, 6, 8}) {
        VTFBlock* block = p.GetBlock(type, 0);
        int bytes = 0;
        if (!block || p.SetFilePos(block->GetFilePos()) != 0 || !block->SkipHeader() ||
            !p.StartReadDataBlock(block->GetDataSize(), &bytes))
            return false;
        out.payload += bytes;
        bool ok = true;
        if (type == 0) {
            ok = out.xyz.Alloc(bytes / 12, -1, true) && p.ReadRecords(nullptr, out.xyz.GetData(), 3, bytes / 12);
        } else if (type == 6) {
            const int values = (bytes - 20) / 4;
            ok = p.Skip(20) && out.connects.Alloc(values, -1, true) &&
                 p.ReadRecords(nullptr, out.connects.GetData(), 8, values / 8);
        } else {
            ok = out.scalar.Alloc(bytes / 4, -1, true) && p.ReadRecords(nullptr, out.scalar.GetData(), 1, bytes / 4);
        }
        p.FinishReadDataBlock();
        if (!ok) return false;
    }
    return true;
}

// The floor of the compressed load: the same bzip2 streams expanded buffer
// to buffer, read from the file in one read each.
bool BareDecompress(const std::string& path, long long& expanded) {
    VTFParser p(nullptr, VTString(path.c_str()));
    if (!p.ParseFile(nullptr)) return false;
    expanded = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = true;
    for (int type : {0, 6, 8}) {
        VTFBlock* block = p.GetBlock(type, 0);
        if (!block || block->GetDataSize() < 4) {
            ok = false;
            break;
        }
        // The section follows the header record, whose size is its first value.
        int header = 0;
        std::fseek(f, static_cast<long>(block->GetFilePos()), SEEK_SET);
        ok = ok && std::fread(&header, 4, 1, f) == 1;
        std::fseek(f, static_cast<long>(block->GetFilePos()) + header, SEEK_SET);
        std::vector<char> section(static_cast<size_t>(block->GetDataSize()));
        ok = ok && std::fread(section.data(), 1, section.size(), f) == section.size();
        if (!ok) break;
        int stored = 0;
        std::memcpy(&stored, section.data(), 4);
        if (stored < 0) {
            // Too short to be worth compressing: stored raw behind the size -1.
            expanded += static_cast<long long>(section.size()) - 4;
            continue;
        }
        std::vector<char> out(static_cast<size_t>(stored));
        unsigned int length = static_cast<unsigned int>(stored);
        ok = ok && BZ2_bzBuffToBuffDecompress(out.data(), &length, section.data() + 4,
                                              static_cast<unsigned int>(section.size() - 4), 0, 0) == BZ_OK;
        expanded += length;
    }
    std::fclose(f);
    return ok;
}

// The model as a VTFx archive with binary entries: database 1 with the
// Nodes, Elements and ResultValues blocks; level 0 stores, 1 to 9 deflate.
bool WriteVtfx(const Model& m, const std::string& path, int level) {
    std::remove(path.c_str());
    VTFxAccess archive;
    if (!archive.Open(VTString(path.c_str()), VTZipArchive::MODE_CREATE)) return false;
    archive.SetCompression(level, 0, 0, 0);
    VTFxXmlDocument main(true);
    VTFxDatabase database(&archive);
    bool ok = main.CreateMainDocument("vorn_bench_vtf", "Vorn", 1) && archive.WriteXmlFile("VTF.xml", &main, false) &&
              database.Create("Block", 1, "") && database.CreateTOC();
    const int numNodes = static_cast<int>(m.scalar.size());
    VTFxNodeBlock nodes(&database, 1);
    ok = ok && nodes.SetNodes(m.xyz.data(), numNodes, nullptr) && nodes.WriteBlock();
    nodes.FreeBlock();
    VTFxElementBlock elements(&database, 1);
    elements.SetNodeBlock(1);
    auto* hexahedra = new VTFxElementGroup;
    hexahedra->Type = VT_ELEMENT_HEXAHEDRON;
    hexahedra->NumElements = static_cast<int>(m.connects.size() / 8);
    ok = ok && hexahedra->Connectivity.Alloc(static_cast<int>(m.connects.size()), -1, true);
    for (size_t i = 0; ok && i < m.connects.size(); ++i)
        hexahedra->Connectivity[static_cast<int>(i)] = m.connects[i] - 1;
    ok = elements.AddElementGroup(hexahedra) && ok;
    ok = ok && elements.WriteBlock();
    elements.FreeBlock();
    VTFxResultValuesBlock results(&database, 1);
    results.SetMapToBlockID(1);
    results.SetMapToBlockType(VTFX_NODES);
    VTFloatArray values;
    ok = ok && values.SetValues(m.scalar.data(), numNodes) && results.SetResults(values, nullptr) &&
         results.WriteBlock();
    ok = ok && database.WriteTOC();
    return archive.Close() && ok;
}

// Parses the archive's database and reads its three blocks, checking the
// last value of each.
bool ReadVtfx(const Model& m, const std::string& path) {
    VTFxAccess archive;
    if (!archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY)) return false;
    VTFxDatabase database(&archive);
    if (!database.Parse("Database001\\Database.xml", nullptr)) return false;
    auto* nodes = dynamic_cast<VTFxNodeBlock*>(database.GetBlock(VTFX_NODES, 1));
    auto* elements = dynamic_cast<VTFxElementBlock*>(database.GetBlock(VTFX_ELEMENTS, 1));
    auto* results = dynamic_cast<VTFxResultValuesBlock*>(database.GetBlock(VTFX_RESULT_VALUES, 1));
    if (!nodes || !elements || !results || !nodes->ReadBlock() || !elements->ReadBlock() || !results->ReadBlock() ||
        elements->GetNumElementGroups() != 1) {
        return false;
    }
    const int numNodes = nodes->GetNodes().GetNumItems();
    const VTIntArray& connects = elements->GetElementGroup(0)->Connectivity;
    return numNodes == static_cast<int>(m.scalar.size()) && nodes->GetNodes()[numNodes - 1].z == float(m.n) &&
           connects.GetNumItems() == static_cast<int>(m.connects.size()) &&
           connects[connects.GetNumItems() - 1] == m.connects.back() - 1 &&
           results->GetValues().GetNumItems() == numNodes && results->GetValues()[numNodes - 1] == m.scalar.back();
}

class QuietInfo : public VTInfoHandler {
public:
    void Message(int, const VTString&) override {}
};

// Opens the file through a database of the data manager, builds the first
// state's geometry and adds its node scalar (VTDatabase::AddState); with
// `check`, every value is compared with the one written.
// A real as the text form writes it ("%g") and reads it back.
float AsText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtof(text, nullptr);
}

// With check, every value read is compared with the one written (as the
// text form keeps it, with text).
bool OpenFirstState(const Model& m, const std::string& path, bool check, bool text = false) {
    VTDArireAPIInstance instance(1);
    if (!instance.Init()) return false;
    instance.SetInfoHandler(new QuietInfo);
    VTDataManager* manager = instance.GetDataManager();
    VTDatabase* db = manager->CreateDatabase();
    if (!db || manager->m_apDatabases.Add(db) < 0) {
        delete db;
        return false;
    }
    VTStringArray names;
    names.Set(0, VTString(path.c_str()));
    db->SetFileNames(names);
    if (!db->Open(nullptr)) return false;
    const VTDatabaseMetaData* meta = db->GetMetaData();
    VTResultIDArray scalars;
    if (!meta || meta->m_apStateInfo.GetNumItems() < 1) return false;
    meta->GetScalarResultIDs(scalars);
    if (scalars.GetNumItems() != 1) return false;
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    if (!db->AddState(meta->m_apStateInfo.GetAt(0)->GetID(), request, false, nullptr) || db->GetNumStates() != 1)
        return false;
    const VTDataFEMModel* model = db->GetState(0)->GetModel(0);
    const VTDataFEMGeometry* geometry = model ? model->GetGeometry() : nullptr;
    const VTDataFEMPart* part = geometry && geometry->GetNumParts() == 1 ? geometry->GetPart(0) : nullptr;
    if (!part || part->GetNumElements() != m.n * m.n * m.n || part->GetNumNodes() != static_cast<int>(m.scalar.size()))
        return false;
    const VTDataScalarResult* result = model->GetScalarResult(scalars.Get(0));
    const VTDataPartScalarResult* values = result ? result->GetPartResult(0) : nullptr;
    const VTFloatArray* array = values ? values->GetValueArray() : nullptr;
    if (!array || values->GetMapping() != VT_MAPPING_NODE || array->GetNumItems() != part->GetNumNodes()) return false;
    if (!check) return true;
    const VTIntArray* sources = part->GetNodes()->GetSourceIndices();
    for (int i = 0; i < array->GetNumItems(); ++i) {
        const int k = sources ? (*sources)[i] : i;
        if (k < 0 || k >= static_cast<int>(m.scalar.size()) ||
            (*array)[i] != (text ? AsText(m.scalar[k]) : m.scalar[k])) {
            std::fprintf(stderr, "the read scalar differs from the written one at node %d\n", i);
            return false;
        }
    }
    return true;
}

// The block's node field at a node.
float Field(int n, int i, int j, int k) {
    return std::sin(3.0f * i / n) + std::cos(2.0f * j / n) + (float(k) / n) * (float(k) / n);
}

// The layers [first, end) of part p when n element layers are cut into
// `parts` slabs (the first slabs one layer more when they do not divide).
void SlabLayers(int n, int parts, int p, int* first, int* end) {
    const int base = n / parts, extra = n % parts;
    *first = p * base + std::min(p, extra);
    *end = *first + base + (p < extra ? 1 : 0);
}

// The block cut into slabs: one part per slab (part IDs from 1, 0-based
// node indices, the slab's nodes x fastest).
class PartsDatabase : public ScalarDatabase {
public:
    PartsDatabase(int n, int parts) {
        filled = true;
        for (int p = 0; p < parts && filled; ++p) {
            int first = 0, end = 0;
            SlabLayers(n, parts, p, &first, &end);
            VTNodes* nodes = nullptr;
            VTDataFEMElements* elements = nullptr;
            VTDataPartScalarResult* values = nullptr;
            AddPart(p + 1, &nodes, &elements, &values);
            const int numNodes = (n + 1) * (n + 1) * (end - first + 1);
            filled =
                values->SetNumResults(numNodes, false) &&
                vornbench::MakeHexBlock(n, n, end - first, 1.0f, elements, nodes, [&](int, float, float, float) {});
            if (!filled) break;
            VTVectorArray& xyz = *nodes->GetCoordinates();
            float* f = values->GetValueArray()->GetData();
            for (int i = 0; i < numNodes; ++i) {
                xyz[i].z += float(first);
                f[i] = Field(n, int(xyz[i].x), int(xyz[i].y), int(xyz[i].z));
            }
            nodes->ComputeBoundingBox();
            totalNodes += numNodes;
            const double partMB = (12.0 * numNodes + 4.0 * numNodes + 32.0 * elements->GetNumElements()) / 1048576.0;
            largestPartMB = std::max(largestPartMB, partMB);
            dataMB += partMB;
        }
        auto* stateInfo = new VTDataStateInfo();
        stateInfo->m_iID = 1;
        stateInfo->m_sName = "Step 1";
        GetMetaData()->m_apStateInfo.Add(stateInfo);
        GetMetaData()->m_sText1 = "Block";
    }
    int totalNodes = 0;
    double dataMB = 0.0;
    double largestPartMB = 0.0;
};

// What a user exports from: the database in the data manager of an API
// instance, a frame set of its state with the scalar as fringes (display
// model generated) and a view holding the frame set.
class ExportScene {
public:
    ExportScene(int n, int parts) : m_n(n), m_parts(parts) {
        ready = m_instance.Init();
        if (!ready) return;
        m_instance.SetInfoHandler(new QuietInfo);
        database = new PartsDatabase(n, parts);
        database->SetID(1);
        ready = database->filled && m_instance.GetDataManager()->m_apDatabases.Add(database) >= 0;
        if (!ready) return;
        m_frameSet = new VTFrameSet();
        m_frameSet->SetID(1);
        ready = m_instance.GetDisplayManager()->GetFrameSetManager()->AddFrameSet(m_frameSet) >= 0;
        VTFrameGenerator* generator = m_frameSet->GetFrameGenerator();
        VTIntArray states;
        states.Add(1);
        ready = ready && generator->SetDatabaseID(1);
        generator->SetFEMModelID(1);
        ready = ready && generator->SetStateIDs(states);
        generator->SetFringeResultID(VTResultID(1, -1));
        ready = ready && generator->GenerateDisplayModel(nullptr, -1, false, false) &&
                m_view.AddFrameSet(m_frameSet) >= 0 && m_view.SetCurrentFramePosition(VTFramePosition(0, 0));
    }
    ~ExportScene() { m_view.RemoveFrameSets(0); }

    // The scene's frame set exported as the finite-element model into a new
    // archive (level 0 stores, 1 to 9 deflate).
    bool Export(const std::string& path, int level) {
        VTFxExport exporter;
        VTFxExportSettings& settings = exporter.GetSettings();
        settings.m_bPolygonModel = false;
        settings.m_bWriteSnapshot = false;
        settings.m_iCompressionLevel = level;
        bool ok = exporter.Create(VTString(path.c_str())) && exporter.AddCase(&m_view, nullptr, -1, false) == 1;
        ok = exporter.Close() && ok;
        if (!ok) {
            VTError error;
            exporter.GetError(error, false);
            std::fprintf(stderr, "vtfx export: %s\n", error.GetText(false, -1).GetStr());
        }
        return ok;
    }

    // Reads the archive back: one Nodes, Elements and ResultValues block per
    // part, every coordinate, node index and scalar value as the part holds.
    bool Check(const std::string& path) const {
        VTFxAccess archive;
        if (!archive.Open(VTString(path.c_str()), VTZipArchive::MODE_READ_ONLY)) return Differs("archive", -1);
        VTFxDatabase read(&archive);
        if (!read.Parse("Database001\\Database.xml", nullptr)) return Differs("database", -1);
        const VTFxBlockDB* blocks = read.GetBlockDB();
        if (!blocks || blocks->GetNumBlocks(VTFX_NODES) != m_parts || blocks->GetNumBlocks(VTFX_ELEMENTS) != m_parts ||
            blocks->GetNumBlocks(VTFX_RESULT_VALUES) != m_parts)
            return Differs("block counts", -1);
        const VTDataFEMGeometry* geometry = database->GetState(0)->GetModel(0)->GetGeometry();
        for (int p = 0; p < m_parts; ++p) {
            const VTDataFEMPart* part = geometry->GetPart(p);
            auto* nodes = dynamic_cast<VTFxNodeBlock*>(read.GetBlock(VTFX_NODES, p + 1));
            auto* elements = dynamic_cast<VTFxElementBlock*>(read.GetBlock(VTFX_ELEMENTS, p + 1));
            auto* values = dynamic_cast<VTFxResultValuesBlock*>(read.GetBlock(VTFX_RESULT_VALUES, p + 1));
            if (!nodes || !elements || !values || !nodes->ReadBlock() || !elements->ReadBlock() ||
                !values->ReadBlock() || elements->GetNumElementGroups() != 1)
                return Differs("blocks", p);
            const VTVectorArray& xyz = *part->GetNodes()->GetCoordinates();
            const VTIntArray& connects = part->GetElements()->GetConnects();
            const VTIntArray& written = elements->GetElementGroup(0)->Connectivity;
            const VTFloatArray& f = values->GetValues();
            if (nodes->GetNodes().GetNumItems() != xyz.GetNumItems() || f.GetNumItems() != xyz.GetNumItems() ||
                written.GetNumItems() != connects.GetNumItems() ||
                elements->GetElementGroup(0)->Type != VT_ELEMENT_HEXAHEDRON)
                return Differs("sizes", p);
            for (int i = 0; i < xyz.GetNumItems(); ++i) {
                const VTVector a = nodes->GetNodes()[i], b = xyz[i];
                if (a.x != b.x || a.y != b.y || a.z != b.z || f[i] != Field(m_n, int(b.x), int(b.y), int(b.z)))
                    return Differs("nodes or values", p);
            }
            if (std::memcmp(written.GetData(), connects.GetData(), 4 * size_t(connects.GetNumItems())) != 0)
                return Differs("connectivity", p);
        }
        return true;
    }

    bool ready = false;
    PartsDatabase* database = nullptr;

private:
    static bool Differs(const char* what, int part) {
        std::fprintf(stderr, "the exported archive differs from the model: %s of part %d\n", what, part + 1);
        return false;
    }

    int m_n;
    int m_parts;
    VTDArireAPIInstance m_instance{1};
    VTFrameSet* m_frameSet = nullptr;
    VTView m_view{1};
};

}  // namespace

int main(int argc, char** argv) {
    int n = 100, repeat = 3;
    std::string folder = "/tmp";
    bool keep = false, vtfxOnly = false, exportOnly = false;
    int deflateLevel = 6, parts = 10;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--n" && i + 1 < argc)
            n = std::atoi(argv[++i]);
        else if (a == "--repeat" && i + 1 < argc)
            repeat = std::atoi(argv[++i]);
        else if (a == "--folder" && i + 1 < argc)
            folder = argv[++i];
        else if (a == "--keep")
            keep = true;
        else if (a == "--vtfx-only")
            vtfxOnly = true;
        else if (a == "--export-only")
            exportOnly = true;
        else if (a == "--parts" && i + 1 < argc && std::atoi(argv[i + 1]) >= 1)
            parts = std::atoi(argv[++i]);
        else if (a == "--level" && i + 1 < argc && std::atoi(argv[i + 1]) >= 1 && std::atoi(argv[i + 1]) <= 9)
            deflateLevel = std::atoi(argv[++i]);
        else {
            std::printf(
                "usage: vorn_bench_vtf [--n 100] [--repeat R] [--folder PATH] [--keep] [--vtfx-only] "
                "[--export-only] [--level 1-9] [--parts P]\n");
            return a == "--help" ? 0 : 2;
        }
    }
    const Model model = MakeModel(n);
    const double dataMB = (model.xyz.size() + model.connects.size() + model.scalar.size()) * 4 / 1048576.0;
    std::printf("block of %d^3 = %d hexahedra, %zu nodes, one node scalar: %.1f MB of data\n", n, n * n * n,
                model.scalar.size(), dataMB);

    // VORN_BENCH_VTF_OPEN=text, plain or compressed: that form's file is
    // written once and only its "open + result" runs, --repeat times (for a
    // profiler; the other stages left out).
    if (const char* only = std::getenv("VORN_BENCH_VTF_OPEN")) {
        const std::string form = only;
        if (form != "text" && form != "plain" && form != "compressed") {
            std::fprintf(stderr, "VORN_BENCH_VTF_OPEN is text, plain or compressed\n");
            return 2;
        }
        const std::string path = folder + "/vorn_bench_vtf_" + form + ".vtf";
        BenchDatabase database(model);
        if (!WriteFile(database, path, form != "text", form == "compressed")) return 1;
        const Stage opened = Time(repeat, [&] { return OpenFirstState(model, path, false); });
        Line(form.c_str(), "open + result", opened, FileSize(path) / 1048576.0);
        const bool same = OpenFirstState(model, path, true, form == "text");
        if (!keep) std::remove(path.c_str());
        return same ? 0 : 1;
    }

    if (!vtfxOnly && !exportOnly) {
        // The text form: written, and opened to the first state as a user
        // opens it (its sections are lines, so the binary stages have no peer).
        const std::string path = folder + "/vorn_bench_vtf_text.vtf";
        BenchDatabase database(model);
        const Stage write = Time(repeat, [&] { return WriteFile(database, path, false, false); });
        const double fileMB = FileSize(path) / 1048576.0;
        std::printf("text file %s: %.1f MB\n", path.c_str(), fileMB);
        Line("text", "write", write, fileMB);
        const Stage opened = Time(repeat, [&] { return OpenFirstState(model, path, false); });
        Line("text", "open + result", opened, fileMB);
        if (!OpenFirstState(model, path, true, true)) return 1;
        if (!keep) std::remove(path.c_str());
    }

    for (bool compressed : {false, true}) {
        if (vtfxOnly || exportOnly) break;
        const char* form = compressed ? "compressed" : "plain";
        const std::string path = folder + "/vorn_bench_vtf_" + form + ".vtf";
        BenchDatabase database(model);
        const Stage write = Time(repeat, [&] { return WriteFile(database, path, true, compressed); });
        const double fileMB = FileSize(path) / 1048576.0;
        std::printf("%s file %s: %.1f MB\n", form, path.c_str(), fileMB);
        Line(form, "write", write, fileMB);

        std::vector<char> bytes;
        const Stage bare = Time(repeat, [&] {
            std::vector<char>().swap(bytes);
            FILE* f = std::fopen(path.c_str(), "rb");
            if (!f) return false;
            bytes.resize(static_cast<size_t>(FileSize(path)));
            const bool ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
            std::fclose(f);
            return ok;
        });
        std::vector<char>().swap(bytes);
        Line(form, "bare read", bare, fileMB);

        VTFParser parser(nullptr, VTString(path.c_str()));
        const Stage parse = Time(repeat, [&] {
            parser.Reset();
            parser.SetFileName(VTString(path.c_str()));
            return parser.ParseFile(nullptr);
        });
        Line(form, "parse", parse, fileMB);

        Loaded loaded;
        const Stage load = Time(repeat, [&] {
            loaded.xyz.Free();
            loaded.connects.Free();
            loaded.scalar.Free();
            return LoadSections(parser, loaded);
        });
        Line(form, "load", load, loaded.payload / 1048576.0);

        // The node block's own load: its section in, its coordinates kept.
        VTFNodeBlock* nodes = static_cast<VTFNodeBlock*>(parser.FindBlock(0, 1));
        const Stage nodeLoad = Time(repeat, [&] {
            if (!nodes) return false;
            nodes->FreeBlock();
            return nodes->ReadBlock();
        });
        Line(form, "nodes", nodeLoad, model.xyz.size() * 4 / 1048576.0);
        // The element block's own load and the engine's elements made of it.
        VTFElementBlock* elementBlock = static_cast<VTFElementBlock*>(parser.FindBlock(6, 1));
        int femElements = 0, lastNode = -1;
        const Stage elementLoad = Time(repeat, [&] {
            if (!elementBlock) return false;
            elementBlock->FreeBlock();
            if (!elementBlock->ReadBlock()) return false;
            VTDataFEMElements* fem = elementBlock->GetFEMElements();
            if (!fem) return false;
            femElements = fem->GetNumElements();
            lastNode = fem->GetConnects()[fem->GetConnects().GetNumItems() - 1];
            VTRefCountClass::Release(fem);
            return true;
        });
        Line(form, "elements", elementLoad, model.connects.size() * 4 / 1048576.0);
        if (femElements != n * n * n || lastNode != model.connects.back() - 1) {
            std::fprintf(stderr, "the loaded elements differ from the written ones\n");
            return 1;
        }
        if (nodes->GetNumItems() != static_cast<int>(model.scalar.size()) ||
            nodes->GetCoordinates()[nodes->GetNumItems() - 1].z != float(n)) {
            std::fprintf(stderr, "the loaded nodes differ from the written ones\n");
            return 1;
        }
        // The scalar result block's own load: its section in, its values kept.
        VTFResultBlock* results = static_cast<VTFResultBlock*>(parser.FindBlock(8, 1));
        const Stage resultLoad = Time(repeat, [&] {
            if (!results) return false;
            results->FreeBlock();
            return results->GetScalarResults() != nullptr;
        });
        Line(form, "results", resultLoad, model.scalar.size() * 4 / 1048576.0);
        const VTFloatArray* scalars = results ? results->GetScalarResults() : nullptr;
        if (!scalars || scalars->GetNumItems() != static_cast<int>(model.scalar.size()) ||
            (*scalars)[scalars->GetNumItems() - 1] != model.scalar.back()) {
            std::fprintf(stderr, "the loaded results differ from the written ones\n");
            return 1;
        }
        if (loaded.scalar.GetNumItems() != static_cast<int>(model.scalar.size()) ||
            loaded.connects[8 * (n * n * n) - 1] != model.connects.back() ||
            loaded.xyz[loaded.xyz.GetNumItems() - 1].z != float(n)) {
            std::fprintf(stderr, "the loaded values differ from the written ones\n");
            return 1;
        }
        // What the user waits on, the stages above released first.
        parser.Reset();
        loaded.xyz.Free();
        loaded.connects.Free();
        loaded.scalar.Free();
        const Stage opened = Time(repeat, [&] { return OpenFirstState(model, path, false); });
        Line(form, "open + result", opened, fileMB);
        if (!OpenFirstState(model, path, true)) return 1;
        if (compressed) {
            long long expanded = 0;
            const Stage floor = Time(repeat, [&] { return BareDecompress(path, expanded); });
            Line(form, "bare bzip2", floor, expanded / 1048576.0);
        }
        if (!keep) std::remove(path.c_str());
    }

    for (int level : {0, deflateLevel}) {
        if (exportOnly) break;
        const char* form = level == 0 ? "stored" : "deflated";
        const std::string path = folder + "/vorn_bench_vtf_" + form + ".vtfx";
        const Stage write = Time(repeat, [&] { return WriteVtfx(model, path, level); });
        const double fileMB = FileSize(path) / 1048576.0;
        std::printf("%s file %s: %.1f MB (level %d)\n", form, path.c_str(), fileMB, level);
        Line(form, "vtfx write", write, dataMB);
        const Stage read = Time(repeat, [&] { return ReadVtfx(model, path); });
        Line(form, "vtfx read", read, dataMB);
        if (!keep) std::remove(path.c_str());
    }

    // The program's own export of the model cut into parts.
    if (parts > n) parts = n;
    ExportScene scene(n, parts);
    if (!scene.ready) {
        std::fprintf(stderr, "the exported model could not be made\n");
        return 1;
    }
    std::printf("exported model: %d parts, %d nodes, %.1f MB of data, largest part %.1f MB\n", parts,
                scene.database->totalNodes, scene.database->dataMB, scene.database->largestPartMB);
    for (int level : {0, deflateLevel}) {
        const char* form = level == 0 ? "stored" : "deflated";
        const std::string path = folder + "/vorn_bench_vtf_export_" + form + ".vtfx";
        const Stage exported = Time(repeat, [&] { return scene.Export(path, level); });
        std::printf("%s file %s: %.1f MB (level %d)\n", form, path.c_str(), FileSize(path) / 1048576.0, level);
        Line(form, "vtfx export", exported, scene.database->dataMB);
        if (!scene.Check(path)) {
            return 1;
        }
        if (!keep) std::remove(path.c_str());
    }
    return 0;
}
