// The VTF exporter over small databases filled in memory: the driver, the
// geometry and the result blocks, read back with the parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "FakeDataInterface.h"
#include "VTOAPIInstance.h"
#include "VTFBlockFiles.h"
#include "VTFReaderTestFiles.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODataManager.h"
#include "VTODataSets.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOElementExpansion.h"
#include "VTOElementTypeTable.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOToolManagers.h"
#include "VTOVTFElementBlock.h"
#include "VTOVTFExport.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFStepBlocks.h"

using vtftest::ParserFixture;
using namespace vtfblockfiles;

namespace vtfexporttest {

// Block type codes handed to the parser's GetNumBlocks, GetBlock and FindBlock; each name serves
// only as the key under which the tests count or look up blocks of that kind.
enum { NODES = 0, IFS = 5, ELEMENTS = 6, GEOMETRY = 7, RESULTS = 8, SCALAR = 9, VECTOR = 10, STRING = 21,
       STATEINFO = 30, DISPLACEMENT = 31, ELEMENTPROPERTIES = 34 };

// A part of `types.size()` elements, element e of type types[e] on the
// first nodes of a node set of `numNodes` nodes at (i, 0, 0).
VTDataFEMPart* NewPart(int partID, const std::vector<int>& types, int numNodes = 4, bool common = false) {
    // Node i is placed at (i, 0.5 * i, 0), so node 1 sits at (1, 0.5, 0); the displacement test
    // checks exactly these coordinates after the export.
    VTDataFEMPart* part = new VTDataFEMPart();
    part->SetID(partID);
    VTNodes* nodes = new VTNodes();
    for (int i = 0; i < numNodes; ++i) nodes->AddNode(VTVector(static_cast<float>(i), 0.5f * i, 0));
    part->SetNodes(nodes);
    // An empty type list leaves the part with nodes and no element object at all, which is how the
    // tests build a part without elements.
    if (!types.empty()) {
        int connects = 0;
        // The connectivity is sized as the sum of the table's node counts over all listed types,
        // so {7, 7} reserves twice the count of type 7.
        for (int type : types) connects += VTElementTypeTable[type].iNumNodes;
        VTDataFEMElements* elements = new VTDataFEMElements();
        // The third argument is the negation of `common`, which matches the choice below between
        // one type for the whole part and one type set per element.
        elements->Allocate(static_cast<int>(types.size()), connects, !common, true, false, 0, true);
        // With `common` only types[0] is stored, so the other entries serve only for their node
        // counts; callers that pass `common` give a list of one repeated type.
        if (common) elements->SetElementType(types[0]);
        int start = 0;
        // Each element gets ID 100 + e, which keeps element IDs apart from element indices; set
        // items and results refer to indices, not to these IDs.
        for (int e = 0; e < static_cast<int>(types.size()); ++e) {
            const int n = VTElementTypeTable[types[e]].iNumNodes;
            std::vector<int> corner(static_cast<size_t>(n));
            // Corners wrap modulo numNodes, so element e uses nodes e, e + 1, ... in a ring; with
            // 4 nodes, element 3 of a three-node type uses nodes 3, 0 and 1.
            for (int i = 0; i < n; ++i) corner[static_cast<size_t>(i)] = (e + i) % numNodes;
            // Node starts are the running sum of the earlier elements' node counts, so the
            // connectivity lists are packed back to back with no gaps.
            elements->SetElementNodeStart(e, start);
            if (!common) elements->SetElementType(e, types[e]);
            // A type with zero nodes gets a start but no node list; its next element then starts
            // at the same offset.
            if (n > 0) elements->SetElementNodes(e, corner.data());
            (*elements->GetElementIDs())[e] = 100 + e;
            start += n;
        }
        part->SetElements(elements);
    }
    return part;
}

// Parts are added in the order given; the exporter numbers the part blocks in that order, and the
// tests' expected block IDs depend on it.
VTDataFEMGeometry* NewGeometry(int id, std::vector<VTDataFEMPart*> parts) {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry();
    geometry->SetID(id);
    for (VTDataFEMPart* part : parts) geometry->AddPart(part);
    return geometry;
}

// The mapping code is passed through unchanged; the tests pair 1 with one value per node and 2
// with one value per element, and the latter is read back as a per-element block.
VTDataPartScalarResult* NewScalars(int mapping, std::vector<float> values) {
    auto* r = new VTDataPartScalarResult();
    r->SetMapping(mapping);
    r->SetNumResults(static_cast<int>(values.size()), false);
    for (size_t i = 0; i < values.size(); ++i) r->SetValue(static_cast<int>(i), values[i]);
    return r;
}

// A database whose states are filled in memory.
class MemoryDatabase : public VTDatabase {
public:
    // The database owns the reader from here on.
    void UseReader(VTDataInterface* reader) { m_pDataInterface = reader; }
    VTDataState* AddState(int id, std::vector<VTDataFEMGeometry*> geometries, const char* name = nullptr,
                          float time = 0) {
        // Each geometry becomes its own model, with model IDs counting from 1 in every state. The
        // same geometry pointer may be handed to several states, as the geometry-step tests do.
        VTDataState* state = new VTDataState();
        state->SetID(id);
        int modelID = 1;
        for (VTDataFEMGeometry* geometry : geometries) {
            VTDataFEMModel* model = new VTDataFEMModel();
            model->SetID(modelID++);
            model->SetGeometry(geometry);
            state->AddModel(model);
        }
        // States are exported in the order they were added here, and that order sets the step
        // numbers: the third state added becomes step 3.
        m_apStates.Add(state);
        // A state-info record exists only for a named state, so tests that read state names, times
        // or parents back pass a name.
        if (name) {
            auto* info = new VTDataStateInfo();
            info->m_iID = id;
            info->m_sName = name;
            info->m_fRefValue = time;
            GetMetaData()->m_apStateInfo.Add(info);
        }
        return state;
    }
    // Each section ID listed becomes its own result, identified by (id, section); without sections
    // the result is addressed with section -1.
    void AddScalarInfo(int id, std::vector<int> sections = {}) {
        auto* info = new VTDataResultInfo();
        info->m_iID = id;
        for (int s : sections) info->m_aiSectionIDs.Add(s);
        GetMetaData()->m_apScalarInfo.Add(info);
    }
    void AddVectorInfo(int id) {
        auto* info = new VTDataResultInfo();
        info->m_iID = id;
        GetMetaData()->m_apVectorInfo.Add(info);
    }
    void AddDisplacementInfo(int id) {
        auto* info = new VTDataResultInfo();
        info->m_iID = id;
        GetMetaData()->m_apDisplacementInfo.Add(info);
    }
    // Gives the first model of the state a scalar result with one part
    // result per given part (null: none).
    static void AddScalar(VTDataState* state, VTResultID id, std::vector<VTDataPartScalarResult*> parts) {
        // The result always lands in model 0, i.e. on the first geometry passed to AddState.
        auto* result = new VTDataScalarResult();
        result->SetResultID(id);
        for (auto* part : parts) result->AddPartResult(part);
        state->GetModel(0)->AddScalarResult(result);
    }
};

// The export written into a temporary folder and parsed back.
struct ExportRun {
    // Members are built in declaration order, so console capture starts before the fixture and
    // exporter exist and ends only after they are destroyed.
    vorntest::ConsoleCapture console;
    ParserFixture f;
    std::string file;
    VTFExport exporter;
    bool ok = false;

    // ASCII form gives binary 0 and compressed 0, binary form gives 1 and 0, compressed form gives
    // 1 and 1; the file always lies in the fixture's folder under one name.
    explicit ExportRun(Form form = BINARY_FORM) {
        file = f.File("export.vtf");
        exporter.SetFileName(VTString(file.c_str()));
        exporter.GetSettings().binary = form != ASCII_FORM;
        exporter.GetSettings().compressed = form == COMPRESSED_FORM;
    }
    // The result is also kept in `ok`, so a test can check it after calling Run.
    bool Run(VTDatabase& db) {
        ok = exporter.Export(db, nullptr);
        return ok;
    }
    bool ParseOnly() {
        // Reset clears the blocks of any earlier parse, which lets a run parse again after a
        // second export to the same file name.
        f.parser->Reset();
        f.parser->SetFileName(VTString(file.c_str()));
        return f.parser->ParseFile(nullptr);
    }
    // Resolving references checks that every referred block is in the file. Tests call ParseOnly
    // when a step record names result blocks that belong to an earlier export.
    bool Parse() { return ParseOnly() && f.parser->ResolveReferences(nullptr); }
    std::string Error() {
        // The text comes from the exporter's stored error, so it only means something after a
        // failed Export or a write call.
        VTError error;
        exporter.GetError(error);
        return error.GetText(false, -1).GetStr();
    }
    std::vector<int> IDs(int type) {
        // IDs are returned in the parser's block order for that type, and tests compare them as
        // ordered lists.
        std::vector<int> ids;
        for (int i = 0; i < f.parser->GetNumBlocks(type); ++i) ids.push_back(f.parser->GetBlock(type, i)->GetID());
        return ids;
    }
    template <class Block>
    Block* Find(int type, int id) {
        // The cast makes no check, so the template argument must be the block class that matches
        // the type code; null comes back when no block of that ID exists.
        return static_cast<Block*>(f.parser->FindBlock(type, id));
    }
};

// Copies the items in their stored order, so exported ID lists compare directly with vectors.
std::vector<int> ExportedValues(const VTIntArray& a) { return std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems()); }

std::vector<int> StepNumbers(VTFDArireStepBlock& block) {
    // Collects each step record's step number in record order; the number is the state's position
    // in the export, not the record index.
    std::vector<int> numbers;
    for (int i = 0; i < block.GetNumSteps(); ++i) numbers.push_back(block.GetStepRecord(i)->m_iStepNumber);
    return numbers;
}

}  // namespace vtfexporttest

using namespace vtfexporttest;

// ---------------------------------------------------------------------------
// Driver
// ---------------------------------------------------------------------------

TEST(VTFExport, BlankFileNameFails1103BeforeAnyFile) {
    // A valid database is supplied, so the only cause of failure is the file name.
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})});
    vorntest::ConsoleCapture console;
    // Each pass uses a fresh exporter, so the error code seen comes from that name alone: an empty
    // name and one of blanks only must both be rejected.
    for (const char* name : {"", "  \t\n"}) {
        VTFExport exporter;
        exporter.SetFileName(VTString(name));
        EXPECT_FALSE(exporter.Export(db, nullptr));
        EXPECT_EQ(exporter.GetErrorCode(), 1103);
    }
}

TEST(VTFExport, WithoutDataFlagsTheFileHoldsInfoAndStateInfo) {
    // The named state gives the state-info block something to hold once every data flag is
    // cleared.
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})}, "Step 1", 0.5f);
    for (Form form : {ASCII_FORM, BINARY_FORM}) {
        SCOPED_TRACE(FormName(form));
        ExportRun run(form);
        auto& s = run.exporter.GetSettings();
        // With geometry, results, transformations and sets off, only the info string block and the
        // state-info block remain, hence the count of two.
        s.geometry = s.results = s.transformations = s.sets = 0;
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        EXPECT_EQ(run.f.TotalBlocks(), 2);
        ASSERT_EQ(run.IDs(STRING), std::vector<int>({40001}));
        auto* info = run.Find<VTFInternalStringBlock>(STRING, 40001);
        ASSERT_TRUE(info->ReadBlock());
        const std::string text = info->GetText().GetStr();
        // rfind with start position 0 equal to 0 is a prefix test: the info text must begin with
        // the API version line and the export date key.
        EXPECT_EQ(text.rfind(" DARIRE_API_VER: 2.4Vorn-21\n EXPORT_DATE: ", 0), 0u) << text;
        auto* states = run.Find<VTFDArireStateInfoBlock>(STATEINFO, 1);
        ASSERT_NE(states, nullptr);
        ASSERT_TRUE(states->ReadBlock());
        ASSERT_EQ(states->GetNumStates(), 1);
        EXPECT_EQ(states->GetState(0).m_iStateID, 1);
        // The first exported state is step 1, and the state-info record carries both the state's
        // ID and that step number.
        EXPECT_EQ(states->GetState(0).m_iStepNumber, 1);
        EXPECT_STREQ(states->GetState(0).m_name.GetStr(), "Step 1");
        if (form == ASCII_FORM) {
            // Written in binary mode: lines end in LF only.
            EXPECT_EQ(vorntest::ReadFile(run.file).find('\r'), std::string::npos);
        }
    }
}

TEST(VTFExport, ApplicationInfoLeadsTheInfoText) {
    // The application info is set before Export and must come first in the info text, ahead of the
    // API version line.
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})});
    ExportRun run;
    run.exporter.SetApplicationInfo(VTString("Vorn test"));
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse());
    auto* info = run.Find<VTFInternalStringBlock>(STRING, 40001);
    ASSERT_TRUE(info->ReadBlock());
    const std::string text = info->GetText().GetStr();
    // Same prefix test as above: the application line, then the version line.
    EXPECT_EQ(text.rfind(" APP_INFO: Vorn test\n DARIRE_API_VER: 2.4Vorn-21", 0), 0u) << text;
}

TEST(VTFExport, NoExportedStateFails1106) {
    // A state does exist, but the state filter below names none of them, so the export has no
    // state to write.
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})});
    ExportRun run;
    auto& s = run.exporter.GetSettings();
    s.geometry = s.results = s.transformations = s.sets = 0;
    s.stateIDs.Add(99);  // names no state: passed over
    // With no state matched the export fails, and the error code 1106 is expected.
    EXPECT_FALSE(run.Run(db));
    EXPECT_EQ(run.exporter.GetErrorCode(), 1106);
}

// The file's last bytes reach the disk when it is closed: a full disk then
// fails the export, never reports it written.
TEST(VTFExport, AFileThatCannotBeFlushedAtCloseFails) {
    // The state is named so the export writes more than the info block before the file is closed.
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})}, "Step 1", 0.5f);
    ExportRun run;
    const std::string full = run.f.File("full.vtf");
    // Writes to the Linux device /dev/full fail with "no space"; the link gives the exporter a
    // file name whose buffered bytes cannot be flushed.
    ASSERT_EQ(symlink("/dev/full", full.c_str()), 0);
    run.exporter.SetFileName(VTString(full.c_str()));
    EXPECT_FALSE(run.Run(db));
    // The same code 1106 is expected here, and the error text is printed should the check fail.
    EXPECT_EQ(run.exporter.GetErrorCode(), 1106) << run.Error();
}

TEST(VTFExport, ASecondExportContinuesTheIDsUntilClear) {
    MemoryDatabase db;
    // Two parts with one scalar part result each give two node blocks and two result blocks per
    // export.
    VTDataState* state = db.AddState(1, {NewGeometry(1, {NewPart(1, {7}), NewPart(2, {7})})});
    db.AddScalarInfo(5);
    MemoryDatabase::AddScalar(state, VTResultID(5, -1), {NewScalars(1, {1, 2, 3, 4}), NewScalars(1, {5, 6, 7, 8})});

    ExportRun run;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse());
    EXPECT_EQ(run.IDs(NODES), std::vector<int>({1, 2}));
    EXPECT_EQ(run.IDs(RESULTS), std::vector<int>({1, 2}));
    // The element-block table is filled while the geometry is written; this lookup yields the
    // second part's block ID.
    EXPECT_EQ(run.exporter.FindElementBlockID(1, 2), 2);

    // Again without Clear: the numbers run on, the step block is the same.
    ASSERT_TRUE(run.exporter.Export(db, nullptr)) << run.Error();
    // ParseOnly: the scalar step record still lists result blocks 1 to 4, while this file holds
    // only 3 and 4.
    ASSERT_TRUE(run.ParseOnly()) << run.f.ErrorText();
    EXPECT_EQ(run.IDs(NODES), std::vector<int>({3, 4}));
    // The scalar step block keeps ID 1 across exports, while node and result block IDs go on from
    // where the first export stopped.
    auto* steps = run.Find<VTFDArireScalarBlock>(SCALAR, 1);
    ASSERT_TRUE(steps->ReadBlock());
    ASSERT_EQ(steps->GetNumSteps(), 1);
    // The step record keeps the IDs of both exports, 1 and 2 from the first and 3 and 4 from the
    // second.
    EXPECT_EQ(ExportedValues(steps->GetStepRecord(0)->m_ids), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(run.IDs(RESULTS), std::vector<int>({3, 4}));

    // After Clear they start at 1, and the element-block table is empty
    // until the geometry is written again.
    ASSERT_TRUE(run.exporter.Clear());
    EXPECT_EQ(run.exporter.FindElementBlockID(1, 2), -1);
    ASSERT_TRUE(run.exporter.Export(db, nullptr)) << run.Error();
    ASSERT_TRUE(run.Parse());
    EXPECT_EQ(run.IDs(NODES), std::vector<int>({1, 2}));
    EXPECT_EQ(run.IDs(RESULTS), std::vector<int>({1, 2}));
    // The table is filled again by the new geometry write, with the same numbers as the first
    // export.
    EXPECT_EQ(run.exporter.FindElementBlockID(1, 2), 2);
}

TEST(VTFExport, ClearEmptiesTheElementBlockTable) {
    // A reused exporter must not keep the element blocks of an earlier
    // export: the first match would point a later set at them.
    MemoryDatabase db;
    // A single part yields element block 1 in the table.
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})});
    ExportRun run;
    ASSERT_TRUE(run.Run(db));
    ASSERT_EQ(run.exporter.FindElementBlockID(1, 1), 1);
    // The lookup must return -1 at once after Clear, before any new export.
    run.exporter.Clear();
    EXPECT_EQ(run.exporter.FindElementBlockID(1, 1), -1);
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------

TEST(VTFExportGeometry, ADatabaseWithoutStatesFailsBeforeAnyDataBlock) {
    // Adding no state leaves nothing for the geometry stage to write.
    MemoryDatabase db;
    ExportRun run;
    EXPECT_FALSE(run.Run(db));
    // Code 1209 and the geometry message are expected; the info block was written before the
    // geometry stage failed.
    EXPECT_EQ(run.exporter.GetErrorCode(), 1209);
    EXPECT_NE(run.Error().find("Error exporting geometry to VTF file"), std::string::npos) << run.Error();
    // The file is closed and holds the info block only.
    ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
    // The file must still parse with exactly the info block in it, so the failed export closed a
    // file that can be read.
    EXPECT_EQ(run.f.TotalBlocks(), 1);
    EXPECT_EQ(run.IDs(STRING), std::vector<int>({40001}));
}

TEST(VTFExportGeometry, PartsShareOneNumberFromTheFirstPartBlockID) {
    MemoryDatabase db;
    // Three parts, the second with type 9 on 8 nodes, so that the parts differ in element type and
    // node count.
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7}), NewPart(2, {9}, 8), NewPart(3, {7})})});
    ExportRun run;
    // An earlier export on the same exporter used the numbers 1 to 4.
    MemoryDatabase earlier;
    // Two geometries of two parts each use node blocks 1 to 4, so the next export on this exporter
    // starts at 5.
    earlier.AddState(1, {NewGeometry(1, {NewPart(1, {7}), NewPart(2, {7})}), NewGeometry(2, {NewPart(1, {7}), NewPart(2, {7})})});
    ASSERT_TRUE(run.Run(earlier)) << run.Error();
    ASSERT_TRUE(run.exporter.Export(db, nullptr)) << run.Error();
    // The first part block of geometry 1 is 5; part index k then gets 5 + k, giving 5, 6 and 7.
    EXPECT_EQ(run.exporter.GetFirstPartBlockID(1), 5);
    ASSERT_TRUE(run.ParseOnly()) << run.f.ErrorText();
    EXPECT_EQ(run.IDs(NODES), std::vector<int>({5, 6, 7}));
    EXPECT_EQ(run.IDs(ELEMENTS), std::vector<int>({5, 6, 7}));
    for (int id : {5, 6, 7}) {
        auto* block = run.Find<VTFElementBlock>(ELEMENTS, id);
        // Each element block refers to the node block of the same ID, and its part ID is the block
        // ID less 4, i.e. the part IDs 1, 2 and 3.
        EXPECT_EQ(block->GetNodeBlockID(), id);
        EXPECT_EQ(block->GetPartID(), id - 4);
    }
}

TEST(VTFExportGeometry, ElementGroupsFollowTheRunsOfTypes) {
    const struct {
        const char* name;
        std::vector<int> types;
        bool common;
        std::vector<int> groupTypes;
        std::vector<int> groupCounts;
    } cases[] = {
        {"all Unknown", {21, 21, 21}, true, {}, {}},
        {"one common type", {7, 7}, true, {7}, {2}},
        {"7 and 21 mixed", {7, 7, 21, 7, 21, 21}, false, {7, 21, 7, 21}, {2, 1, 1, 2}},
    };
    // Groups are consecutive runs of one type: 7,7,21,7,21,21 splits into (7,2), (21,1), (7,1) and
    // (21,2), and a part of Unknown elements only yields no group.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDatabase db;
        // Six nodes are used so that every element's corners fit without wrapping onto themselves.
        db.AddState(1, {NewGeometry(1, {NewPart(1, c.types, 6, c.common)})});
        ExportRun run;
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        auto* block = run.Find<VTFElementBlock>(ELEMENTS, 1);
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
        std::vector<int> types, counts;
        for (int g = 0; g < block->GetNumGroups(); ++g) {
            types.push_back(block->GetElementGroup(g)->m_iElementType);
            counts.push_back(block->GetElementGroup(g)->m_iElementCount);
        }
        EXPECT_EQ(types, c.groupTypes);
        EXPECT_EQ(counts, c.groupCounts);
    }
}

TEST(VTFExportGeometry, OneGeometryStepPerChangeNumberedByItsState) {
    MemoryDatabase db;
    // Two geometries: the first is shared by three states, the other adds a second part.
    VTDataFEMGeometry* first = NewGeometry(1, {NewPart(1, {7})});
    VTDataFEMGeometry* other = NewGeometry(2, {NewPart(1, {7}), NewPart(2, {7})});
    // The same geometry pointer is passed to states 1 to 3, so the geometry stays unchanged across
    // them and the export writes a single geometry step for the three.
    for (int id : {1, 2, 3}) db.AddState(id, {first});
    db.AddState(4, {other}, "Remeshed", 4.0f);
    ExportRun run;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
    auto* geometry = run.Find<VTFDArireGeometryBlock>(GEOMETRY, 1);
    ASSERT_NE(geometry, nullptr);
    ASSERT_TRUE(geometry->ReadBlock());
    // The second step begins at the fourth state: it carries number 4, so
    // the step in effect for states 2 and 3 is still the first.
    EXPECT_EQ(StepNumbers(*geometry), std::vector<int>({1, 4}));
    EXPECT_EQ(ExportedValues(geometry->GetGeometryStep(0)->m_elementIDs), std::vector<int>({1}));
    // The new geometry's parts get new element blocks 2 and 3, following block 1 of the first
    // geometry, rather than reusing 1.
    EXPECT_EQ(ExportedValues(geometry->GetGeometryStep(1)->m_elementIDs), std::vector<int>({2, 3}));
    EXPECT_EQ(geometry->GetGeometryStep(1)->m_iState, 4);
    // The step takes its name from the state-info record of state 4.
    EXPECT_STREQ(geometry->GetGeometryStep(1)->m_name.GetStr(), "Remeshed");
    EXPECT_EQ(geometry->GetElementBlockID(2, 0), 1);
    EXPECT_EQ(geometry->GetElementBlockID(3, 1), 3);
}

TEST(VTFExportGeometry, ANotWrittenGeometryGetsNoReferences) {
    // Geometry output off: no part block IDs, so no step or result may
    // compute an ID from -1.
    MemoryDatabase db;
    // Two parts, each with a scalar part result, would normally give result blocks and a scalar
    // step block.
    VTDataState* state = db.AddState(1, {NewGeometry(1, {NewPart(1, {7}), NewPart(2, {7})})});
    db.AddScalarInfo(5);
    MemoryDatabase::AddScalar(state, VTResultID(5, -1), {NewScalars(1, {1, 2, 3, 4}), NewScalars(1, {5, 6, 7, 8})});
    ExportRun run;
    // Geometry off: no part block IDs are set, so the results must be left out rather than given
    // IDs derived from -1.
    run.exporter.GetSettings().geometry = 0;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
    // No result block and no scalar step block is written, and the export still succeeds.
    EXPECT_TRUE(run.IDs(RESULTS).empty());
    EXPECT_TRUE(run.IDs(SCALAR).empty());
}

TEST(VTFExportGeometry, PartsWithoutElementsOrWithUnknownOnesReadBackInEveryForm) {
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        // A part without elements, one of Unknown elements only and a sound
        // one; another block follows each element block.
        MemoryDatabase db;
        // Parts 1 to 3 carry, in order, no elements, two common Unknown elements, and one element
        // of type 7.
        db.AddState(1, {NewGeometry(1, {NewPart(1, {}), NewPart(2, {21, 21}, 4, true), NewPart(3, {7})})});
        ExportRun run(form);
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        // Every part gets an element block whatever its content, so block IDs equal part IDs 1 to
        // 3.
        ASSERT_EQ(run.IDs(ELEMENTS), std::vector<int>({1, 2, 3}));
        std::vector<int> counts;
        for (int id : {1, 2, 3}) {
            auto* block = run.Find<VTFElementBlock>(ELEMENTS, id);
            ASSERT_TRUE(block->ReadBlock()) << vtftest::BlockErrorText(*block);
            EXPECT_EQ(block->GetPartID(), id);
            counts.push_back(block->GetNumItems());
        }
        // Item counts 0, 0 and 1: no elements and Unknown-only elements both give an empty block
        // that is still readable in each form.
        EXPECT_EQ(counts, std::vector<int>({0, 0, 1}));
        auto* geometry = run.Find<VTFDArireStepBlock>(GEOMETRY, 1);
        ASSERT_NE(geometry, nullptr);
        ASSERT_TRUE(geometry->ReadBlock());
        // The geometry step lists all three element blocks, empty ones included.
        EXPECT_EQ(ExportedValues(static_cast<VTFDArireGeometryStep*>(geometry->GetStepRecord(0))->m_elementIDs),
                  std::vector<int>({1, 2, 3}));
    }
}

TEST(VTFExportGeometry, CrossSectionsFollowTheFirstElementOfEachRun) {
    // Elements 0 to 9 are tetrahedra (element 3 with a section), 10 and 11
    // beams with sections: the first run's first element has none, so only
    // the beam run gets sections, element 10 in record 0.
    std::vector<int> types(10, 7);
    // Two elements of type 0 follow the ten of type 7, which makes two runs and therefore two
    // element groups.
    types.push_back(0);
    types.push_back(0);
    MemoryDatabase db;
    VTDataFEMPart* part = NewPart(1, types, 12);
    // One expansion entry per element is reserved; the entry at index 0 is the pipe section that
    // elements 3, 10 and 11 point to.
    auto* table = new VTElementExpansionManager(3);
    ASSERT_TRUE(table->SetNumItems(12, true));
    VTBeamCrossSection* pipe = VTBeamCrossSection::CreateByTypeCode(VT_BEAM_SECTION_PIPE);
    // The offsets of the section are stored on the section itself and are read back as its Y
    // offset of 0.5.
    pipe->SetOffsets(0.5f, -0.25f);
    ASSERT_EQ(table->AddExpansion(pipe), 0);
    for (int e : {3, 10, 11}) table->SetExpansionIndex(e, 0);
    // Orientations are given only for the two beam elements; they come back as directions 0 and 1,
    // with z = 1 and y = 1.
    table->SetOrientation(10, VTVector(0, 0, 1));
    table->SetOrientation(11, VTVector(0, 1, 0));
    // The offset vector (1, 2, 3) on element 10 is read back as an eccentricity whose y is 2.
    table->SetOffsetVector(10, 1, VTVector(1, 2, 3));
    part->GetElements()->SetElementExpansion(table);
    db.AddState(1, {NewGeometry(1, {part})});

    ExportRun run;
    // Expansions are written only when this setting is on; the two extra block types, 27 and 28,
    // then hold one block each with ID 1.
    run.exporter.GetSettings().elementExpansions = 1;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
    EXPECT_EQ(run.IDs(27), std::vector<int>({1}));
    EXPECT_EQ(run.IDs(28), std::vector<int>({1}));
    auto* elements = run.Find<VTFElementBlock>(ELEMENTS, 1);
    ASSERT_TRUE(elements->ReadBlock());
    ASSERT_EQ(elements->GetNumGroups(), 2);
    // The tetrahedron run has no section ID because its first element has none; the beam run
    // refers to section block 1 and direction block 1.
    EXPECT_EQ(elements->GetElementGroup(0)->m_iCrossSectionsID, -1);
    EXPECT_EQ(elements->GetElementGroup(1)->m_iCrossSectionsID, 1);
    EXPECT_EQ(elements->GetElementGroup(1)->m_iDirectionsID, 1);
    auto* sections = run.Find<VTFCrossections>(27, 1);
    ASSERT_TRUE(sections->ReadBlock());
    // Two section records, one per beam of the run; element 3 adds none, since its run's first
    // element has no section.
    ASSERT_EQ(sections->GetNumSections(), 2);
    EXPECT_EQ(sections->GetType(0), VT_BEAM_SECTION_PIPE);
    EXPECT_EQ(sections->GetEccentricity(1, 0).y, 2.0f);
    EXPECT_EQ(sections->GetOffsetY(0), 0.5f);
    auto* directions = run.Find<VTFDirections>(28, 1);
    ASSERT_TRUE(directions->ReadBlock());
    EXPECT_EQ(directions->GetDirections()[0].z, 1.0f);
    EXPECT_EQ(directions->GetDirections()[1].y, 1.0f);
}

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------

TEST(VTFExportResults, StepBlockIDsAndResultIDs) {
    MemoryDatabase db;
    VTDataState* state = db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})});
    // Result 11 is in two sections and result 12 has none, so three scalar results end up in model
    // 0.
    db.AddScalarInfo(11, {1, 2});  // two list entries
    db.AddScalarInfo(12);
    db.AddVectorInfo(21);
    MemoryDatabase::AddScalar(state, VTResultID(11, 1), {NewScalars(1, {1, 2, 3, 4})});
    MemoryDatabase::AddScalar(state, VTResultID(11, 2), {NewScalars(1, {5, 6, 7, 8})});
    MemoryDatabase::AddScalar(state, VTResultID(12, -1), {NewScalars(1, {9, 9, 9, 9})});
    // One vector per node, (i, 1, 2), in a single per-node part result.
    auto* vectors = new VTDataVectorResult();
    vectors->SetResultID(VTResultID(21, -1));
    auto* part = new VTDataPartVectorResult();
    part->SetMapping(1);
    part->SetNumVectors(4, false);
    for (int i = 0; i < 4; ++i) part->SetVector(i, VTVector(static_cast<float>(i), 1, 2));
    vectors->AddPartResult(part);
    state->GetModel(0)->AddVectorResult(vectors);

    {
        ExportRun run;
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        // Sections 1 and 2 give consecutive step blocks; *RESULTS run on
        // from scalar to vector.
        EXPECT_EQ(run.IDs(SCALAR), std::vector<int>({1, 2, 3}));
        EXPECT_EQ(run.IDs(RESULTS), std::vector<int>({1, 2, 3, 4}));
        EXPECT_EQ(run.IDs(VECTOR), std::vector<int>({1}));
        auto* vectorSteps = run.Find<VTFDArireVectorBlock>(VECTOR, 1);
        ASSERT_TRUE(vectorSteps->ReadBlock());
        EXPECT_EQ(ExportedValues(vectorSteps->GetStepRecord(0)->m_ids), std::vector<int>({4}));
        auto* second = run.Find<VTFDArireScalarBlock>(SCALAR, 2);
        // A scalar step block carries its result ID and section ID, so the two sections of result
        // 11 stay apart.
        EXPECT_EQ(second->GetResultID(), 11);
        EXPECT_EQ(second->GetSectionID(), 2);
    }
    {
        // Only the third scalar selected: its block keeps ID 3.
        ExportRun run;
        // Only (12,-1) is selected; its step block keeps ID 3, its position among the scalar
        // entries, rather than being renumbered to 1.
        run.exporter.GetSettings().scalarResultIDs.Add(VTResultID(12, -1));
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse());
        EXPECT_EQ(run.IDs(SCALAR), std::vector<int>({3}));
        // Result block IDs still start at 1, so they count written blocks while step block IDs
        // follow the result list.
        EXPECT_EQ(run.IDs(RESULTS), std::vector<int>({1, 2}));
    }
}

TEST(VTFExportResults, AStateWithoutTheResultKeepsItsStepNumber) {
    MemoryDatabase db;
    // All three states share one geometry, so only the results differ between them.
    VTDataFEMGeometry* geometry = NewGeometry(1, {NewPart(1, {7})});
    VTDataState* first = db.AddState(1, {geometry});
    db.AddState(2, {geometry});
    VTDataState* third = db.AddState(3, {geometry});
    db.AddScalarInfo(5);
    // States 1 and 3 carry the scalar and state 2 does not.
    MemoryDatabase::AddScalar(first, VTResultID(5, -1), {NewScalars(1, {1, 2, 3, 4})});
    MemoryDatabase::AddScalar(third, VTResultID(5, -1), {NewScalars(1, {1, 2, 3, 4})});
    ExportRun run;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse());
    auto* steps = run.Find<VTFDArireScalarBlock>(SCALAR, 1);
    ASSERT_TRUE(steps->ReadBlock());
    // Step records exist only for states with data, yet each keeps its state's position: 1 and 3,
    // not 1 and 2.
    EXPECT_EQ(StepNumbers(*steps), std::vector<int>({1, 3}));
    EXPECT_EQ(steps->GetStepRecord(1)->m_iState, 3);
}

TEST(VTFExportResults, PerElementScalarsLeaveUnknownElementsOut) {
    MemoryDatabase db;
    // The middle of the three elements is Unknown (type 21).
    VTDataState* state = db.AddState(1, {NewGeometry(1, {NewPart(1, {7, 21, 7})})});
    db.AddScalarInfo(5);
    // One value per element: 10, 20 and 30 for elements 0, 1 and 2.
    MemoryDatabase::AddScalar(state, VTResultID(5, -1), {NewScalars(2, {10, 20, 30})});
    ExportRun run;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse());
    auto* block = run.Find<VTFResultBlock>(RESULTS, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetMapping(), VTFResultBlock::PER_ELEMENT);
    const VTFloatArray* values = block->GetScalarResults();
    ASSERT_NE(values, nullptr);
    ASSERT_EQ(values->GetNumItems(), 2);
    EXPECT_EQ((*values)[0], 10);
    // The Unknown element's 20 is dropped, leaving 10 and 30 in element order.
    EXPECT_EQ((*values)[1], 30);
}

TEST(VTFExportResults, AnItemBeyondTheValuesFails1007) {
    vorntest::ConsoleCapture console;
    // The exporter is driven by hand: CreateVTFFile opens the file before Write1DResults, and
    // CloseFile ends it.
    VTFExport exporter;
    ParserFixture f;
    exporter.SetFileName(VTString(f.File("items.vtf").c_str()));
    ASSERT_TRUE(exporter.CreateVTFFile());
    // Two per-element values, indices 0 and 1.
    std::unique_ptr<VTDataPartScalarResult> values(NewScalars(2, {1, 2}));
    VTIntArray items;
    items.Add(0);
    items.Add(2);
    // Item index 2 is beyond the two values, so the write fails with 1007 rather than reading past
    // the end.
    EXPECT_FALSE(exporter.Write1DResults(*values, 1, 1, &items, 99, false));
    EXPECT_EQ(exporter.GetErrorCode(), 1007);
    exporter.CloseFile();
}

TEST(VTFExportResults, DisplacementsAreWrittenAtFactorOne) {
    const struct {
        float stored;
        float expectedY;  // displacement of the written node 1 in y
    } cases[] = {{10.0f, 0.25f}, {1.0f, 2.5f}, {0.0f, 0.0f}};
    // The exporter writes node + (displaced - node) / stored: stored 10 with a stored shift of 2.5
    // gives 0.25, stored 1 gives 2.5, and stored 0 is expected to give 0, not a division by zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MemoryDatabase db;
        VTDataFEMPart* femPart = NewPart(1, {7});
        VTDataState* state = db.AddState(1, {NewGeometry(1, {femPart})});
        db.AddDisplacementInfo(1);
        // The displaced positions at the stored factor: node + factor * (0, 0.25, 0),
        // or, at factor 1, (0, 2.5, 0).
        const float shift = c.stored == 1.0f ? 2.5f : c.stored * 0.25f;
        VTNodes* displaced = new VTNodes();
        for (int i = 0; i < 4; ++i) displaced->AddNode(VTVector(static_cast<float>(i), 0.5f * i + shift, 0));
        auto* part = new VTDataPartDisplacements();
        part->SetNodes(displaced);
        part->SetStoredScaleFactor(c.stored);
        auto* displacements = new VTDataDisplacements();
        displacements->SetID(1);
        displacements->AddPartDisplacements(part);
        state->GetModel(0)->AddDisplacements(displacements);

        ExportRun run;
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse());
        auto* block = run.Find<VTFResultBlock>(RESULTS, 1);
        ASSERT_NE(block, nullptr);
        // The block holds full positions per node, so node 1 keeps x = 1 and only y moves.
        EXPECT_EQ(block->GetMapping(), VTFResultBlock::PER_NODE);
        const VTVectorArray* positions = block->GetVectorResults();
        ASSERT_NE(positions, nullptr);
        ASSERT_EQ(positions->GetNumItems(), 4);
        EXPECT_FLOAT_EQ((*positions)[1].x, 1.0f);
        EXPECT_FLOAT_EQ((*positions)[1].y, 0.5f + c.expectedY);
        auto* steps = run.Find<VTFDArireDisplacementBlock>(DISPLACEMENT, 1);
        ASSERT_NE(steps, nullptr);
        // Positions, not offsets, are written, which the step block marks by not being relative.
        EXPECT_FALSE(steps->IsRelative());
    }
}

TEST(VTFExport, WithoutAWriterExportFails1002) {
        vorntest::ConsoleCapture console;
    // Fail the allocations one after the other until the writer's is hit.
    std::unique_ptr<VTFExport> made;
    // Each pass lets the allocation one further along fail. The loop stops at the first exporter
    // without a writer, or after 64 passes, which the assertion below then catches.
    for (int skip = 0; skip < 64 && (!made || made->GetWriter()); ++skip) {
        VTCheckOutOfMemory(true);
        VTTestSetAllocFailures(1, skip);
        made.reset(new VTFExport());
        VTTestSetAllocFailures(0);
    }
    // The export must then fail with 1002 and create no file at all.
    ASSERT_EQ(made->GetWriter(), nullptr);
    VTFExport& exporter = *made;
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})});
    ParserFixture f;
    exporter.SetFileName(VTString(f.File("none.vtf").c_str()));
    EXPECT_FALSE(exporter.Export(db, nullptr));
    EXPECT_EQ(exporter.GetErrorCode(), 1002);
    EXPECT_FALSE(vorntest::FileExists(f.File("none.vtf")));
}

TEST(VTFExportSettings, TakeTheSelectionOfAFrameGenerator) {
    VTFrameGenerator generator;
    VTIntArray states, models, transformations;
    // States are given as 3 then 1 and must come out in that order, not sorted.
    for (int id : {3, 1}) states.Add(id);
    models.Add(2);
    transformations.Add(7);
    ASSERT_TRUE(generator.SetStateIDs(states));
    ASSERT_TRUE(generator.SetFEMModelIDs(models));
    ASSERT_TRUE(generator.SetTransformationResultIDs(transformations));
    generator.SetFringeResultID(VTResultID(11, 2));
    // Fringe and contour name the same result, and the settings keep a single scalar entry for it.
    generator.SetContourResultID(VTResultID(11, 2));  // one entry for both
    ASSERT_TRUE(generator.AddVectorResultID(VTResultID(21, -1)));

    VTFExportSettings settings;
    ASSERT_TRUE(settings.GetFromFrameSet(generator));
    EXPECT_EQ(ExportedValues(settings.stateIDs), std::vector<int>({3, 1}));
    EXPECT_EQ(ExportedValues(settings.modelIDs), std::vector<int>({2}));
    EXPECT_EQ(ExportedValues(settings.transformationResultIDs), std::vector<int>({7}));
    ASSERT_EQ(settings.scalarResultIDs.GetNumItems(), 1);
    EXPECT_EQ(settings.scalarResultIDs.Get(0).sectionID, 2);
    ASSERT_EQ(settings.vectorResultIDs.GetNumItems(), 1);
    EXPECT_EQ(settings.vectorResultIDs.Get(0).resultID, 21);
    // No displacement set: none selected.
    EXPECT_EQ(settings.displacementResultIDs.GetNumItems(), 0);
    // The second GetFromFrameSet call fills the displacement list from the ID now set, and its
    // return value goes unchecked.
    generator.SetDisplacementResultID(1);
    settings.GetFromFrameSet(generator);
    EXPECT_EQ(ExportedValues(settings.displacementResultIDs), std::vector<int>({1}));
}

// The scalars of the cut and iso tools are selected beside the fringe and
// contour scalars, once each, in the generator's order; undefined ones not.
TEST(VTFExportSettings, TakeTheScalarsOfTheCutAndIsoTools) {
    VTFrameSet* frameSet = new VTFrameSet();
    // The frame set is reference counted: AddRef here, matched by the Release at the end.
    VTRefCountClass::AddRef(frameSet);
    VTFrameGenerator& generator = *frameSet->GetFrameGenerator();
    generator.SetFringeResultID(VTResultID(1, 0));
    generator.SetContourResultID(VTResultID(2, -1));
    VTCutPlaneManager* planes = frameSet->GetCutPlaneManager();
    VTCutPlaneSettings* plane = planes->GetSettings(planes->Add(-1, false));
    ASSERT_NE(plane, nullptr);
    plane->SetMapScalarResultID(VTResultID(3, 0));
    // This plane's contour result equals the fringe result (1,0), so (1,0) must appear only once.
    plane->SetContourLinesResultID(VTResultID(1, 0));  // already the fringe
    VTCutSurfaceManager* surfaces = frameSet->GetCutSurfaceManager();
    VTCutSurfaceSettings* surface = surfaces->GetSettings(surfaces->Add(-1, false));
    ASSERT_NE(surface, nullptr);
    surface->SetContourLinesResultID(VTResultID(4, 2));
    VTIsoSurfaceManager* isoSurfaces = frameSet->GetIsoSurfaceManager();
    VTIsoSurfaceSettings* isoSurface = isoSurfaces->GetSettings(isoSurfaces->Add(-1, false));
    ASSERT_NE(isoSurface, nullptr);
    isoSurface->SetIsoScalarResultID(VTResultID(5, 0));
    // A result ID of -1 is undefined and must not be selected.
    isoSurface->SetMapScalarResultID(VTResultID(-1, 0));  // undefined
    VTIsoVolumeManager* isoVolumes = frameSet->GetIsoVolumeManager();
    VTIsoVolumeSettings* isoVolume = isoVolumes->GetSettings(isoVolumes->Add(-1, false));
    ASSERT_NE(isoVolume, nullptr);
    isoVolume->SetIsoScalarResultID(VTResultID(6, 1));
    isoVolume->SetMapScalarResultID(VTResultID(7, 0));

    VTFExportSettings settings;
    ASSERT_TRUE(settings.GetFromFrameSet(generator));
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < settings.scalarResultIDs.GetNumItems(); ++i)
        got.emplace_back(settings.scalarResultIDs.Get(i).resultID, settings.scalarResultIDs.Get(i).sectionID);
    // Sorting makes the comparison independent of the order in which the tools are visited;
    // duplicates would still show as repeated pairs.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 0}, {2, -1}, {3, 0}, {4, 2}, {5, 0}, {6, 1}, {7, 0}}));
    VTRefCountClass::Release(frameSet);
}

// ---------------------------------------------------------------------------
// Transformations, sets and state information
// ---------------------------------------------------------------------------

namespace vtfexporttest {

// More parser block type codes, used as keys in the same way as the ones above.
enum { TRANSFORMATIONRESULT = 25, TRANSFORMATION = 26, SETBLOCK = 32 };

// A transformation result with one matrix per part, the translation of
// part k being (k, 0, 0) and its x value `x`.
VTDataTransformations* NewTransformations(int id, int numParts, float x = 1) {
    // Matrix k has m[12] = k and m[0] = x; the test reads both back to tell the part and the state
    // apart.
    auto* t = new VTDataTransformations();
    t->SetID(id);
    t->SetNumMatrices(numParts);
    for (int k = 0; k < numParts; ++k) {
        VTMatrix4 m;
        m.m[12] = static_cast<float>(k);
        m.m[0] = x;
        t->SetMatrix(k, m);
    }
    return t;
}

void AddTransformationInfo(VTDatabase& db, int id) {
    // Adds an info record only; with no matching data in any state it declares a result that
    // exists in no state.
    auto* info = new VTDataTransformationInfo();
    info->m_iID = id;
    db.GetMetaData()->m_apTransformationInfo.Add(info);
}

// A set of the item type with (part ID, item index) items of geometry 1.
VTDataSet* NewSet(VTDatabase& db, int id, int type, std::vector<std::pair<int, int>> items) {
    // The type code is stored as given: the tests use 1 for a node set and 4 for element sets.
    auto* set = new VTDataSet();
    set->SetID(id);
    set->SetType(type);
    for (const auto& item : items) {
        VTSelectItemKey key;
        // Each item names geometry 1 and a part ID, with the item index and no sub-index.
        key.Set(VTItemRef(-1, -1, 1, item.first), item.second, VTSelectItemKey::NO_SUB_INDEX);
        set->Add(key);
    }
    db.GetDataSetManager()->AddSet(set);
    return set;
}

}  // namespace vtfexporttest

TEST(VTFExportTransformations, OneBlockPerPartAndStateAndAStepPerState) {
    MemoryDatabase db;
    // Part 2 has both elements and a face set, which shows which block a transformation result
    // refers to.
    VTDataFEMPart* both = NewPart(2, {7});
    both->SetFaceSet(new VTPartIFS());
    VTDataFEMGeometry* geometry = NewGeometry(1, {NewPart(1, {7}), both});
    VTDataState* first = db.AddState(1, {geometry}, "one");
    VTDataState* second = db.AddState(2, {geometry}, "two");
    AddTransformationInfo(db, 3);
    // Result 4 is in the meta data but in neither state.
    AddTransformationInfo(db, 4);  // in no state
    first->GetModel(0)->AddTransformations(NewTransformations(3, 2));
    // The second state uses x = 2, so its matrices differ from the first state's in m[0].
    second->GetModel(0)->AddTransformations(NewTransformations(3, 2, 2));
    for (Form form : {ASCII_FORM, BINARY_FORM}) {
        SCOPED_TRACE(FormName(form));
        ExportRun run(form);
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        // One result block per part per state, two times two, numbered from 0 here.
        EXPECT_EQ(run.IDs(TRANSFORMATIONRESULT), std::vector<int>({0, 1, 2, 3}));
        // The part with elements and a face set is referred to by its element block.
        auto* result = run.Find<VTFTransformationResultBlock>(TRANSFORMATIONRESULT, 3);
        // Block 3 is state 2 and part index 1: it refers to element block 2, not to a face-set
        // block.
        EXPECT_EQ(result->GetElementBlockID(), 2);
        EXPECT_EQ(result->GetIFSBlockID(), -1);
        ASSERT_TRUE(result->ReadBlock());
        EXPECT_FLOAT_EQ(result->GetMatrix()->m[0], 2.0f);
        // m[0] = 2 comes from the second state's x, and m[12] = 1 from the part index.
        EXPECT_FLOAT_EQ(result->GetMatrix()->m[12], 1.0f);

        // Step blocks follow the info list: 1 for result 3 and 2 for result 4, even though result
        // 4 has no data.
        EXPECT_EQ(run.IDs(TRANSFORMATION), std::vector<int>({1, 2}));
        auto* steps = run.Find<VTFDArireTransformationBlock>(TRANSFORMATION, 1);
        ASSERT_TRUE(steps->ReadBlock());
        EXPECT_EQ(StepNumbers(*steps), std::vector<int>({1, 2}));
        // Step 2 lists result blocks 2 and 3, the second state's two parts.
        EXPECT_EQ(ExportedValues(steps->GetStepRecord(1)->m_ids), std::vector<int>({2, 3}));
        EXPECT_STREQ(steps->GetStepRecord(1)->m_name.GetStr(), "two");
        // The result in no state: a step per state, each without IDs (the
        // text reader joins steps without data lines, so the text is checked).
        if (form == ASCII_FORM) {
            const std::string text = vorntest::ReadFile(run.file);
            const size_t at = text.find("*DARIRETRANSFORMATION 2\n");
            ASSERT_NE(at, std::string::npos) << text;
            // The text block for result 4 must hold a step line per state, with state 1's name and
            // time and no ID lines.
            EXPECT_EQ(text.substr(at).find("*DARIRETRANSFORMATION 2\n%RESULT_ID #4\n%STEP 1\n%STEPNAME \"one\"\n"
                                           "%STEPTIME 0\n%STEP 2\n"),
                      0u)
                << text.substr(at);
        } else {
            auto* empty = run.Find<VTFDArireTransformationBlock>(TRANSFORMATION, 2);
            ASSERT_TRUE(empty->ReadBlock());
            ASSERT_EQ(StepNumbers(*empty), std::vector<int>({1, 2}));
            EXPECT_EQ(empty->GetStepRecord(0)->m_ids.GetNumItems(), 0);
            EXPECT_EQ(empty->GetStepRecord(1)->m_ids.GetNumItems(), 0);
        }
    }
    // Only the chosen result.
    ExportRun run;
    // Only result 4 chosen: no result blocks at all, and its step block keeps ID 2 from its
    // position in the list.
    run.exporter.GetSettings().transformationResultIDs.Add(4);
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse());
    EXPECT_TRUE(run.IDs(TRANSFORMATIONRESULT).empty());
    EXPECT_EQ(run.IDs(TRANSFORMATION), std::vector<int>({2}));
}

TEST(VTFExportSets, RunsOfOnePartBecomeGroupsAndOtherSetsArePassedOver) {
    MemoryDatabase db;
    // Parts 2 and 5 get element blocks 1 and 2 in geometry order.
    db.AddState(1, {NewGeometry(1, {NewPart(2, {7, 7}), NewPart(5, {7})})}, "one");
    NewSet(db, 10, 1, {{2, 0}});                  // a node set: no block, its ID used up
    // Items are given in the order (2,1), (2,0), (5,0), which splits into a run in part 2 and a
    // run in part 5.
    NewSet(db, 11, 4, {{2, 1}, {2, 0}, {5, 0}});  // parts 2, 2, 5
    NewSet(db, 12, 4, {});                        // empty
    auto* info = new VTDataSetInfo();
    info->m_iID = 11;
    info->m_sName = "chosen";
    db.GetMetaData()->m_apSetInfo.Add(info);
    // The set name comes from the set-info record whose ID matches the set.
    for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(FormName(form));
        ExportRun run(form);
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        // Set 10 uses block ID 1 but writes no block, and the empty set 12 writes none either, so
        // set 11's block is the only one, with ID 2.
        ASSERT_EQ(run.IDs(SETBLOCK), std::vector<int>({2}));
        auto* set = run.Find<VTFSetBlock>(SETBLOCK, 2);
        ASSERT_TRUE(set->ReadBlock()) << vtftest::BlockErrorText(*set);
        EXPECT_EQ(set->GetSetID(), 11);
        EXPECT_STREQ(set->GetName().GetStr(), "chosen");
        EXPECT_EQ(set->GetGeometryID(), 1);
        ASSERT_EQ(set->GetNumItemBlocks(), 2);
        EXPECT_EQ(set->GetItemBlock(0).m_iElementBlockID, 1);
        // Within part 2's run the items come back as 0 then 1, although they were added as 1 then
        // 0.
        EXPECT_EQ(ExportedValues(set->GetItemBlock(0).m_items), std::vector<int>({0, 1}));
        EXPECT_EQ(set->GetItemBlock(1).m_iElementBlockID, 2);
        EXPECT_EQ(ExportedValues(set->GetItemBlock(1).m_items), std::vector<int>({0}));
    }
}

TEST(VTFExportSets, ARunInAPartTheGeometryLacksNamesSetAndPart) {
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(2, {7})})}, "one");
    // Part 9 is not in the geometry, so the set cannot be tied to an element block.
    NewSet(db, 11, 4, {{2, 0}, {9, 0}});
    ExportRun run;
    EXPECT_FALSE(run.Run(db));
    const std::string error = run.Error();
    EXPECT_NE(error.find("Error exporting sets to VTF file"), std::string::npos) << error;
    // The error names the stage, the set and the missing part.
    EXPECT_NE(error.find("Set 11 has items in part 9"), std::string::npos) << error;
}

// Every set the meta data names: a set the database holds is written as
// held, one it lacks is read from its reader for the export (under the asked
// ID, also when the reader leaves the set's own unset) and not kept; without
// a reader the export fails naming the set.
TEST(VTFExportSets, SetsTheDatabaseLacksAreReadFromItsReader) {
    MemoryDatabase db;
    db.AddState(1, {NewGeometry(1, {NewPart(2, {7, 7})})}, "one");
    // Set 11 is held by the database; set 12 exists only as an info record.
    NewSet(db, 11, 4, {{2, 1}});
    for (int id : {11, 12}) {
        auto* info = new VTDataSetInfo();
        info->m_iID = id;
        db.GetMetaData()->m_apSetInfo.Add(info);
    }
    ExportRun orphan;
    // With setsFromDataInterface on and no reader yet, set 12 cannot be loaded and the export
    // fails naming it.
    orphan.exporter.GetSettings().setsFromDataInterface = 1;
    EXPECT_FALSE(orphan.Run(db));
    const std::string error = orphan.Error();
    EXPECT_NE(error.find("Cannot load set from interface"), std::string::npos) << error;
    EXPECT_NE(error.find("Set 12 cannot be read without a data interface"), std::string::npos) << error;

    auto* reader = new vorntest::FakeDataInterface();
    // The fake reader answers every request with one item, part 2 index 0, and leaves the set's
    // own ID unset.
    reader->Script().getSet = [](const VTFEMSetSpec&, VTDataSet* target) {
        target->SetType(4);
        VTSelectItemKey key;
        key.Set(VTItemRef(-1, -1, 1, 2), 0, VTSelectItemKey::NO_SUB_INDEX);
        return target->Add(key);
    };
    // The database takes ownership of the reader from here on.
    db.UseReader(reader);
    for (Form form : {ASCII_FORM, BINARY_FORM}) {
        SCOPED_TRACE(FormName(form));
        ExportRun run(form);
        run.exporter.GetSettings().setsFromDataInterface = 1;
        ASSERT_TRUE(run.Run(db)) << run.Error();
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        // Both sets now get blocks, 1 and 2, since no ID is skipped this time.
        ASSERT_EQ(run.IDs(SETBLOCK), std::vector<int>({1, 2}));
        const std::vector<std::pair<int, int>> expected = {{11, 1}, {12, 0}};
        for (int b = 0; b < 2; ++b) {
            auto* set = run.Find<VTFSetBlock>(SETBLOCK, b + 1);
            ASSERT_TRUE(set->ReadBlock()) << vtftest::BlockErrorText(*set);
            EXPECT_EQ(set->GetSetID(), expected[b].first);
            ASSERT_EQ(set->GetNumItemBlocks(), 1);
            EXPECT_EQ(ExportedValues(set->GetItemBlock(0).m_items), std::vector<int>({expected[b].second}));
        }
    }
    // Two calls, one per form, both for set 12 only: the held set 11 is never asked for.
    EXPECT_EQ(reader->Script().Count("GetSet"), 2);
    EXPECT_EQ(reader->Script().calls.back(), "GetSet set=12 geometries=1");
    // The set read for the export is not added to the database, which still holds only set 11.
    EXPECT_EQ(db.GetDataSetManager()->GetNumSets(), 1);
}

TEST(VTFExportStateInfo, ParentsFollowTheStatesOncePerChild) {
    MemoryDatabase db;
    VTDataFEMGeometry* geometry = NewGeometry(1, {NewPart(1, {7})});
    // The two named states give info records at indices 0 and 1.
    db.AddState(1, {geometry}, "one");
    db.AddState(2, {geometry}, "two");
    auto* parent = new VTDataStateInfo();
    parent->m_iID = 7;
    parent->m_sName = "parent";
    db.GetMetaData()->m_apStateInfo.Add(parent);
    // Both state records name info record 7 as their parent.
    for (int i = 0; i < 2; ++i) db.GetMetaData()->m_apStateInfo[i]->m_iParentID = 7;
    ExportRun run;
    ASSERT_TRUE(run.Run(db)) << run.Error();
    ASSERT_TRUE(run.Parse());
    auto* states = run.Find<VTFDArireStateInfoBlock>(STATEINFO, 1);
    ASSERT_TRUE(states->ReadBlock());
    std::vector<std::pair<int, int>> records;
    for (int i = 0; i < states->GetNumStates(); ++i)
        records.emplace_back(states->GetState(i).m_iStateID, states->GetState(i).m_iStepNumber);
    // The states come first with step numbers 1 and 2; the parent then follows once per child,
    // with step -1.
    EXPECT_EQ(records, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {7, -1}, {7, -1}}));
    EXPECT_STREQ(states->GetState(3).m_name.GetStr(), "parent");
}

// The text form has no escape: names are written as they are. A name with
// byte 255 (a Latin-1 "y" with diaeresis) or a control character in the
// first kilobyte made the reader take the file for a binary one ("Unable to
// auto-detect interface type"); the writer now starts such a line past the
// first kilobyte, after a comment line, and the names come back unchanged.
TEST(VTFExportStateInfo, TextExportOfNamesWithByte255OrControlCharactersOpensAgain) {
    struct Case {
        const char* name;
        std::vector<std::string> names;
        bool padded;
    };
    // Cases marked padded contain a byte the reader would take as binary; the tab and Latin-1 case
    // needs no padding.
    const Case cases[] = {
        {"byte 255", {"First step", "Last step \xff"}, true},
        {"control characters", {"Step\x01one", "Bell\x07 and escape\x1b"}, true},
        {"tab, Latin-1 letters", {"Step\tone", "Sch\xf6n \xe9t\xe9"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryDatabase db;
        VTDataFEMGeometry* geometry = NewGeometry(1, {NewPart(1, {7})});
        db.AddState(1, {geometry}, c.names[0].c_str(), 0.5f);
        db.AddState(2, {geometry}, c.names[1].c_str(), 1.0f);
        ExportRun run(ASCII_FORM);
        ASSERT_TRUE(run.Run(db)) << run.Error();
        const std::string bytes = vorntest::ReadFile(run.file);
        // The comment line appears only in the padded cases, and there the second name starts at
        // or beyond byte 1024.
        EXPECT_EQ(bytes.find("# The first kilobyte") != std::string::npos, c.padded);
        if (c.padded) {
            EXPECT_GE(bytes.find(c.names[1]), 1024u);
        }
        // IsVTFFile must accept the file, and it must then parse as text, not binary.
        ASSERT_TRUE(run.f.parser->IsVTFFile(VTString(run.file.c_str())));
        ASSERT_TRUE(run.Parse()) << run.f.ErrorText();
        EXPECT_TRUE(run.f.parser->IsAscii());
        auto* states = run.Find<VTFDArireStateInfoBlock>(STATEINFO, 1);
        ASSERT_NE(states, nullptr);
        ASSERT_TRUE(states->ReadBlock()) << vtftest::BlockErrorText(*states);
        ASSERT_EQ(states->GetNumStates(), 2);
        // Both names must come back byte for byte through the parser.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(std::string(states->GetState(i).m_name.GetStr()), c.names[size_t(i)]);

        // Opened as the application opens a file: the reader is chosen by
        // the file's first bytes.
        vtfreaderfiles::DatabaseOverFile opened(run.file);
        // Open goes through the database path, so the reader type is chosen from the file itself.
        ASSERT_TRUE(opened.db->Open(nullptr)) << opened.ErrorText();
        const VTDatabaseMetaData* meta = opened.db->GetMetaData();
        ASSERT_EQ(meta->m_apStateInfo.GetNumItems(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(std::string(meta->m_apStateInfo.GetAt(i)->m_sName.GetStr()), c.names[size_t(i)]);
    }
}

// The names a user may type come back through every form of the file, as
// the application opens it: a state, a part and a scalar result (of a
// section) all named with the name of the row. The text form has no escape:
// a quoted text is read up to the last quote of its line, and a line feed is
// written as a blank (the binary forms keep it). Before, a quote cut the
// name short, and a line feed broke the file: a part's made the element
// block unreadable, a state's made its next line a step's part list.
TEST(VTFExportNames, NamesWithQuotesAndLineFeedsComeBackInEveryForm) {
    struct Case {
        const char* name;
        std::string typed;
        std::string text;  // as the text form brings it back
    };
    // Each case gives the typed name and what the text form is expected to return; line feeds
    // become blanks, while quotes and carriage returns are kept.
    const Case cases[] = {
        {"quotes inside", "a \"quoted\" name", "a \"quoted\" name"},
        {"a directive in quotes", "%NAME \"inner\"", "%NAME \"inner\""},
        {"a quote at the end", "name\"", "name\""},
        {"a line feed", "line one\nline two", "line one line two"},
        {"a carriage return", "line one\rline two", "line one\rline two"},
    };
    for (const Case& c : cases) {
        for (Form form : {ASCII_FORM, BINARY_FORM, COMPRESSED_FORM}) {
            SCOPED_TRACE(std::string(c.name) + ", " + FormName(form));
            // Binary and compressed forms must return the typed name unchanged.
            const std::string expected = form == ASCII_FORM ? c.text : c.typed;
            MemoryDatabase db;
            VTDataFEMGeometry* geometry = NewGeometry(1, {NewPart(1, {7})});
            // Both states carry the typed name, so a broken line in the first state would be
            // noticed through the second.
            VTDataState* first = db.AddState(1, {geometry}, c.typed.c_str(), 0.5f);
            VTDataState* second = db.AddState(2, {geometry}, c.typed.c_str(), 1.0f);
            // The part name lives in the geometry info of the meta data, under part ID 1.
            auto* geometryInfo = new VTDataFEMGeometryInfo();
            auto* partInfo = new VTDataFEMPartInfo();
            partInfo->m_iID = 1;
            partInfo->m_sName = c.typed.c_str();
            geometryInfo->m_apPartInfo.Add(partInfo);
            db.GetMetaData()->m_apFEMGeometryInfo.Add(geometryInfo);
            db.AddScalarInfo(11, {1});
            // The scalar info just added is the only one, so index 0 is result 11.
            db.GetMetaData()->m_apScalarInfo[0]->m_sName = c.typed.c_str();
            for (VTDataState* state : {first, second})
                MemoryDatabase::AddScalar(state, VTResultID(11, 1), {NewScalars(1, {1, 2, 3, 4})});
            ExportRun run(form);
            ASSERT_TRUE(run.Run(db)) << run.Error();

            vtfreaderfiles::DatabaseOverFile opened(run.file);
            ASSERT_TRUE(opened.db->Open(nullptr)) << opened.ErrorText();
            const VTDatabaseMetaData* meta = opened.db->GetMetaData();
            ASSERT_EQ(meta->m_apStateInfo.GetNumItems(), 2);
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(std::string(meta->m_apStateInfo.GetAt(i)->m_sName.GetStr()), expected);
            ASSERT_EQ(meta->m_apFEMGeometryInfo.GetNumItems(), 1);
            ASSERT_EQ(meta->m_apFEMGeometryInfo[0]->m_apPartInfo.GetNumItems(), 1);
            EXPECT_EQ(std::string(meta->m_apFEMGeometryInfo[0]->m_apPartInfo[0]->m_sName.GetStr()), expected);
            ASSERT_EQ(meta->m_apScalarInfo.GetNumItems(), 1);
            EXPECT_EQ(std::string(meta->m_apScalarInfo[0]->m_sName.GetStr()), expected);

            // Every state loads, with its part and its result.
            VTIntArray ids(1, 2);
            // The load asks for states 1 and 2 with scalar (11,1); every state must yield one part
            // and that result.
            VTResultIDArray scalars;
            scalars.Add(VTResultID(11, 1));
            VTStateLoadRequest request;
            request.pScalarResultIDs = &scalars;
            ASSERT_TRUE(opened.db->AddStates(ids, request, false, nullptr)) << opened.ErrorText();
            ASSERT_EQ(opened.db->GetNumStates(), 2);
            for (int i = 0; i < 2; ++i) {
                VTDataFEMModel* model = opened.db->GetState(i)->GetModel(0);
                ASSERT_NE(model, nullptr);
                EXPECT_EQ(model->GetGeometry()->GetNumParts(), 1);
                EXPECT_NE(model->GetScalarResult(VTResultID(11, 1)), nullptr);
            }
        }
    }
}

// The text form writes a scalar result of a section as "name (Section n)".
// The reader kept that as the result's name, so that every text round trip
// added another " (Section 1)", and a result of two sections took the
// first one's into the second's name. It now reads a name that ends in the
// block's own section without it: a second text export writes what the
// first wrote, and the result keeps the name it was given.
TEST(VTFExportNames, AResultNameOfASectionStaysTheSameOverTextRoundTrips) {
    MemoryDatabase db;
    VTDataState* state = db.AddState(1, {NewGeometry(1, {NewPart(1, {7})})}, "one");
    // A result in two sections: the text form writes one block per section, with the section in
    // the name.
    db.AddScalarInfo(11, {1, 2});
    db.GetMetaData()->m_apScalarInfo[0]->m_sName = "T";
    for (int section : {1, 2}) MemoryDatabase::AddScalar(state, VTResultID(11, section), {NewScalars(1, {1, 2, 3, 4})});
    ExportRun run(ASCII_FORM);
    ASSERT_TRUE(run.Run(db)) << run.Error();
    // Collects, for each scalar step block in the file, the %NAME line that follows it, without
    // the line feed.
    auto nameLines = [](const std::string& path) {
        std::vector<std::string> lines;
        const std::string bytes = vorntest::ReadFile(path);
        for (size_t at = bytes.find("*DARIRESCALAR"); at != std::string::npos;
             at = bytes.find("*DARIRESCALAR", at + 1)) {
            const size_t name = bytes.find("%NAME", at);
            lines.push_back(bytes.substr(name, bytes.find('\n', name) - name));
        }
        return lines;
    };
    const std::vector<std::string> written = nameLines(run.file);
    // The first export writes each section's suffix into its own block.
    EXPECT_EQ(written, std::vector<std::string>({"%NAME \"T (Section 1)\"", "%NAME \"T (Section 2)\""}));
    std::string from = run.file;
    // Two round trips: each one reads the last file back and writes it again as text.
    for (int trip = 1; trip <= 2; ++trip) {
        SCOPED_TRACE("round trip " + std::to_string(trip));
        const std::string again = run.f.File("again" + std::to_string(trip) + ".vtf");
        {
            vtfreaderfiles::DatabaseOverFile opened(from);
            ASSERT_TRUE(opened.db->Open(nullptr)) << opened.ErrorText();
            ASSERT_EQ(opened.db->GetMetaData()->m_apScalarInfo.GetNumItems(), 1);
            // The name read back must be the bare "T", with no section suffix left on it.
            EXPECT_STREQ(opened.db->GetMetaData()->m_apScalarInfo[0]->m_sName.GetStr(), "T");
            VTFExport exporter;
            exporter.SetFileName(VTString(again.c_str()));
            exporter.GetSettings().binary = 0;
            // The states are loaded as the export asks for them.
            exporter.GetSettings().loadOnDemand = 1;
            exporter.GetSettings().stateIDs.Add(1);
            VTError error;
            ASSERT_TRUE(exporter.Export(*opened.db, nullptr))
                << (exporter.GetError(error), error.GetText(false, -1).GetStr());
        }
        // Each export must write the same name lines as the first one.
        EXPECT_EQ(nameLines(again), written);
        from = again;
    }
}
