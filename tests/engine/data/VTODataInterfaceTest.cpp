/*
 * Exercises the reader directory, the default answers of the reader base, the request records and
 * the scripted fake reader that other data tests build on. Directory tests register factories,
 * then check lookup order, refusal of duplicates and the allocation-error text written to the
 * console. The request-record tests follow the reference counts of geometries that the records
 * hold. Allocation failures are forced through VTTestSetAllocFailures and read back with
 * VTCheckOutOfMemory, and the console text is matched exactly against the block that AllocBlock
 * builds.
 */
#include <gtest/gtest.h>

#include <string>

#include "ConsoleCapture.h"
#include "DataTestSupport.h"
#include "FakeDataInterface.h"
#include "VTOAlloc.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterface.h"
#include "VTONodes.h"

using vorntest::FakeDataInterface;
using vorntest::FakeInterfaceScript;
using vorntest::FakeVTFReaderInstall;

namespace {

// Appends each name at index GetNumItems(), so the array keeps the given order; an empty list
// gives an empty array.
VTStringArray Files(std::initializer_list<const char*> names) {
    VTStringArray out;
    for (const char* n : names) out.Set(out.GetNumItems(), VTString(n));
    return out;
}

// Expected console text of one allocation error: a newline, 79 dashes, the message, the function,
// the file tag VTODataInterface and the line. Tests compare it character for character, so any
// change to the error format must be made here as well.
std::string AllocBlock(const char* function, int line) {
    return "\n" + std::string(79, '-') + "\n!!!ALLOC ERROR  message : \nMemory allocation error.\n  Function:   " +
           function + "\n  File:       VTODataInterface\n  Line:       " + std::to_string(line) + "\n\n\n";
}

// Error logging on and the allocation-failed flag clear for the test.
class DataInterfaceTest : public datatest::ErrorLoggingTest {};

// The reader base with nothing overridden but the pure operations.
class BareInterface : public VTDataInterface {
public:
    // Type 7 and the object's own address as owner; the tests only compare the owner pointer and
    // never use it as an instance.
    BareInterface() : VTDataInterface(7, reinterpret_cast<VTDArireAPIInstance*>(this)) {}
    VTDataInterfaceFileType GetFileFilter() override { return VTDataInterfaceFileType(); }
    bool IsReadable(const VTStringArray&) override { return false; }
    VTDataInterface* CreateInterface(VTDArireAPIInstance*) override { return nullptr; }
    bool Open(const VTStringArray&, VTProgress*) override { return false; }
    bool FillMetaData(VTDatabaseMetaData*, void*) override { return false; }
};

// A directory test factory of the given type and file pattern.
FakeDataInterface* Factory(int type, const char* pattern, const std::shared_ptr<FakeInterfaceScript>& script) {
    // The factory gets a fresh script of its own, but its readability hook below logs into the
    // shared script passed in, so one log shows which factories were asked and in what order.
    auto* factory = new FakeDataInterface(type, nullptr, std::make_shared<FakeInterfaceScript>());
    factory->Script().fileType.pattern = pattern;
    // Every factory logs into one shared list, tagged with its type.
    factory->Script().isReadable = [type, pattern, script](const VTStringArray& files) {
        script->calls.push_back("IsReadable " + std::to_string(type));
        std::string name = files[0].GetStr();
        // The pattern without its first character is the suffix to match, e.g. "*.dat" gives
        // ".dat"; "*.*" gives ".*", which accepts any name. Only the first file name is tested.
        std::string tail = std::string(pattern).substr(1);
        return tail == ".*" || (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0);
    };
    return factory;
}

}  // namespace

// ---------------------------------------------------------------------------
// Directory

TEST_F(DataInterfaceTest, DirectoryWithoutFactoriesFindsNothingAndCreatesNothing) {
    // Captures console output so the test can assert that nothing was printed.
    vorntest::ConsoleCapture console;
    VTDataInterfaceDirectory directory(nullptr, nullptr);
    EXPECT_EQ(directory.GetNumFactories(), 0);
    EXPECT_EQ(directory.FindInterfaceType(Files({"model.vtf"})), 0);
    EXPECT_EQ(directory.FindInterfaceType(Files({})), 0);
    for (int type : {0, 1, 2, 90}) EXPECT_EQ(directory.CreateInterface(type), nullptr) << type;

    // Unknown types, and type 1 while no VTF reader is installed, are refused
    // without a message.
    ASSERT_EQ(VTDataInterfaceDirectory::GetFactoryCreator(1), nullptr);
    // Type 1 is refused here because no creator is installed, and the other types have none; none
    // of these refusals prints a message or sets the allocation flag.
    for (int type : {0, 1, 2, -1}) EXPECT_FALSE(directory.AddInterfaceFactory(type)) << type;
    EXPECT_FALSE(VTDataInterfaceDirectory::SetFactoryCreator(2, nullptr));
    EXPECT_EQ(directory.GetNumFactories(), 0);
    EXPECT_EQ(console.Text(), "");
    EXPECT_FALSE(VTCheckOutOfMemory(false));
}

TEST_F(DataInterfaceTest, RegisteringTheVTFReaderTwiceFailsTheSecondTime) {
    // Installs a fake creator for type 1 for the length of the test and counts the factories it
    // makes.
    FakeVTFReaderInstall install;
    int owner = 0;
    // The address of a local int serves only as an owner pointer whose identity is compared.
    auto* instance = reinterpret_cast<VTDArireAPIInstance*>(&owner);
    VTDataInterfaceDirectory directory(nullptr, instance);
    vorntest::ConsoleCapture console;

    ASSERT_TRUE(directory.AddInterfaceFactory(1));
    EXPECT_EQ(console.Text(), "");
    ASSERT_EQ(directory.GetNumFactories(), 1);
    EXPECT_EQ(directory.GetFactory(0)->GetType(), 1);
    EXPECT_EQ(directory.GetFactory(0)->GetOwner(), instance);

    // The second registration of type 1 fails and is reported as an allocation error, yet the
    // creator is not called again (one factory created) and the list keeps one entry.
    EXPECT_FALSE(directory.AddInterfaceFactory(1));
    EXPECT_EQ(console.Text(), AllocBlock("VTDataInterfaceDirectory::AddInterfaceFactory()",
                                         VTO_DATA_INTERFACE_LINE_ADD_FACTORY));
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    EXPECT_EQ(directory.GetNumFactories(), 1);
    EXPECT_EQ(install.FactoriesCreated(), 1);

    // The registered reader detects its files and makes working instances
    // for the directory's engine object.
    EXPECT_EQ(directory.FindInterfaceType(Files({"a.vtf"})), 1);
    EXPECT_EQ(directory.FindInterfaceType(Files({"a.vtfx"})), 0);
    // CreateInterface makes a new reader owned by the caller, distinct from the registered
    // factory, with the directory's owner.
    VTDataInterface* reader = directory.CreateInterface(1);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetType(), 1);
    EXPECT_EQ(reader->GetOwner(), instance);
    EXPECT_NE(reader, directory.GetFactory(0));
    delete reader;
}

TEST_F(DataInterfaceTest, AFactoryThatCannotBeCreatedIsAnAllocationFailure) {
    FakeVTFReaderInstall install;
    VTDataInterfaceDirectory directory(nullptr, nullptr);
    vorntest::ConsoleCapture console;
    // The next creation fails, AddInterfaceFactory reports it as an allocation error and registers
    // nothing; the following call succeeds, so the failure leaves no state behind.
    install.FailNextCreation();
    EXPECT_FALSE(directory.AddInterfaceFactory(1));
    EXPECT_EQ(console.Text(), AllocBlock("VTDataInterfaceDirectory::AddInterfaceFactory()",
                                         VTO_DATA_INTERFACE_LINE_ADD_FACTORY));
    EXPECT_EQ(directory.GetNumFactories(), 0);
    // A later attempt succeeds.
    EXPECT_TRUE(directory.AddInterfaceFactory(1));
    EXPECT_EQ(directory.GetNumFactories(), 1);
}

TEST_F(DataInterfaceTest, FirstFactoryInRegistrationOrderThatAcceptsWins) {
    auto log = std::make_shared<FakeInterfaceScript>();
    VTDataInterfaceDirectory directory(nullptr, nullptr);
    ASSERT_TRUE(directory.AddFactory(Factory(5, "*.dat", log)));
    // Type 6 accepts any name, so type 7 after it can never be chosen by FindInterfaceType.
    ASSERT_TRUE(directory.AddFactory(Factory(6, "*.*", log)));  // accepts everything
    ASSERT_TRUE(directory.AddFactory(Factory(7, "*.dat", log)));

    // A second factory of a registered type is refused and stays the caller's.
    FakeDataInterface* duplicate = Factory(6, "*.x", log);
    EXPECT_FALSE(directory.AddFactory(duplicate));
    EXPECT_FALSE(directory.AddFactory(nullptr));
    // Accepted factories are left to the directory; only the refused one is deleted here.
    delete duplicate;
    EXPECT_EQ(directory.GetNumFactories(), 3);

    const struct {
        const char* file;
        int type;
        const char* asked;
    } cases[] = {
        {"model.dat", 5, "IsReadable 5\n"},
        {"model.txt", 6, "IsReadable 5\nIsReadable 6\n"},
    };
    // For "model.dat" type 5 accepts at once; for "model.txt" type 5 refuses and type 6 accepts,
    // so type 7 is never asked. The second file name has no effect because only the first is
    // tested.
    for (const auto& c : cases) {
        log->calls.clear();
        EXPECT_EQ(directory.FindInterfaceType(Files({c.file, "other.dat"})), c.type) << c.file;
        EXPECT_EQ(log->Log(), c.asked) << c.file;
    }
    log->calls.clear();
    // An empty file list returns 0 without asking any factory.
    EXPECT_EQ(directory.FindInterfaceType(Files({})), 0);
    EXPECT_EQ(log->Log(), "");

    // The instance comes from the factory of the type and copies its
    // compute-node-averages flag.
    directory.FindFactory(7)->SetComputeNodeAverages(false);
    VTDataInterface* created = directory.CreateInterface(7);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetType(), 7);
    EXPECT_FALSE(created->GetComputeNodeAverages());
    EXPECT_FALSE(created->IsOpen());
    delete created;
}

// ---------------------------------------------------------------------------
// Reader base

TEST_F(DataInterfaceTest, BaseInterfaceAnswersNoData) {
    BareInterface in;
    // Defaults of a reader built on the base class alone: compute-node-averages on, pass re-read
    // off, not open.
    EXPECT_STREQ(in.GetClassTag(), "VTDataInterface");
    EXPECT_EQ(in.GetType(), 7);
    EXPECT_EQ(in.GetOwner(), reinterpret_cast<VTDArireAPIInstance*>(&in));
    EXPECT_TRUE(in.GetComputeNodeAverages());
    EXPECT_FALSE(in.GetPassReRead());
    EXPECT_FALSE(in.IsOpen());

    // Close on an interface that never opened.
    EXPECT_TRUE(in.Close());
    EXPECT_FALSE(in.IsOpen());
    in.SetOpen(true);
    EXPECT_TRUE(in.IsOpen());
    EXPECT_TRUE(in.Close());
    EXPECT_FALSE(in.IsOpen());

    EXPECT_EQ(in.GetNum2DPlots(), 0);
    // Any plot index, in range or not, maps to -1, and every plot query answers empty.
    EXPECT_EQ(in.Get2DPlotIndex(0), -1);
    EXPECT_EQ(in.Get2DPlotIndex(12), -1);
    EXPECT_STREQ(in.Get2DPlotName(0).GetStr(), "");
    EXPECT_EQ(in.Get2DPlotNumXVariables(0), 0);
    EXPECT_EQ(in.Get2DPlotNumYVariables(0), 0);
    EXPECT_EQ(in.Get2DPlotXVariableNames(0).GetNumItems(), 0);
    EXPECT_EQ(in.Get2DPlotYVariableNames(0).GetNumItems(), 0);
    EXPECT_EQ(in.Get2DPlotXVariableUnits(0).GetNumItems(), 0);
    EXPECT_EQ(in.Get2DPlotYVariableUnits(0).GetNumItems(), 0);
    VTFloatArray x, y;
    EXPECT_FALSE(in.GetPlotValues(0, 0, 0, &x, &y));

    VTFEMGeometrySpec geometrySpec;
    VTFEMResultSpec resultSpec;
    VTFEMSetSpec setSpec;
    VTFEMQuerySpec querySpec;
    VTDataValueCollection values;
    // Every data request answers false on the base, even with null outputs; of the reserved hooks
    // only Reserved2 and Reserved3 answer true.
    EXPECT_FALSE(in.GetGeometry(geometrySpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetSet(setSpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetScalar(resultSpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetVector(resultSpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetDisplacement(resultSpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetVisibility(resultSpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetElementResult(resultSpec, nullptr, nullptr));
    EXPECT_FALSE(in.Query(querySpec, &values, nullptr));
    EXPECT_FALSE(in.GetTransformations(resultSpec, nullptr, nullptr));
    EXPECT_FALSE(in.GetProperties(nullptr));
    EXPECT_FALSE(in.GetCutPlane(nullptr, nullptr, 1, 0, nullptr, nullptr));
    EXPECT_FALSE(in.GetCutSurface(nullptr, nullptr, 1, 0, nullptr, nullptr));
    EXPECT_FALSE(in.GetIsoSurface(nullptr, nullptr, 1, 0, nullptr, nullptr));
    EXPECT_FALSE(in.GetIsoVolume(nullptr, nullptr, 1, 0, nullptr, nullptr));
    EXPECT_FALSE(in.GetParticleTrace(nullptr, nullptr, 1, nullptr, nullptr));
    EXPECT_FALSE(in.Reserved1());
    EXPECT_TRUE(in.Reserved2());
    EXPECT_TRUE(in.Reserved3());
    EXPECT_FALSE(in.Reserved4());
    EXPECT_FALSE(in.Reserved5());
    EXPECT_FALSE(in.Reserved6());
    // The failed query added no values, and none of these calls set an error.
    EXPECT_EQ(values.GetNumValues(), 0);
    EXPECT_FALSE(in.HasError());

    // The result transform is the member, in its default state.
    const BareInterface& constIn = in;
    // The const and non-const accessors return the same member object, inactive by default.
    ASSERT_NE(in.GetResultTransform(), nullptr);
    EXPECT_EQ(in.GetResultTransform(), constIn.GetResultTransform());
    EXPECT_FALSE(in.GetResultTransform()->IsActive());

    // A new file type is named "UNKNOWN".
    VTDataInterfaceFileType fileType;
    EXPECT_STREQ(fileType.name.GetStr(), "UNKNOWN");
    EXPECT_STREQ(fileType.description.GetStr(), "");
    EXPECT_STREQ(fileType.pattern.GetStr(), "");

    // Flags copy from another interface.
    BareInterface other;
    other.SetComputeNodeAverages(false);
    // CopyComputeNodeAverages takes the flag from the other interface.
    in.CopyComputeNodeAverages(other);
    EXPECT_FALSE(in.GetComputeNodeAverages());
}

// ---------------------------------------------------------------------------
// Request records

TEST_F(DataInterfaceTest, GeometrySpecCopiesOrDropsTheSetIDs) {
    VTFEMGeometrySpec wanted;
    // A new geometry request asks for no particular geometry, state or model, with option 0 and
    // all three ID lists absent.
    EXPECT_EQ(wanted.geometryID, -1);
    EXPECT_EQ(wanted.stateID, -1);
    EXPECT_EQ(wanted.modelID, -1);
    EXPECT_EQ(wanted.geometryOption, 0);
    EXPECT_EQ(wanted.GetFirstIDs(), nullptr);
    EXPECT_EQ(wanted.GetSetIDs(), nullptr);
    EXPECT_EQ(wanted.GetThirdIDs(), nullptr);

    VTIntArray ids(4, 8, 15);
    // SetSetIDs stores a copy equal to the given list; a later call replaces it and null removes
    // it.
    ASSERT_TRUE(wanted.SetSetIDs(&ids));
    ASSERT_NE(wanted.GetSetIDs(), nullptr);
    EXPECT_EQ(*wanted.GetSetIDs(), ids);
    VTIntArray fewer(2);
    ASSERT_TRUE(wanted.SetSetIDs(&fewer));
    EXPECT_EQ(*wanted.GetSetIDs(), fewer);
    EXPECT_TRUE(wanted.SetSetIDs(nullptr));
    EXPECT_EQ(wanted.GetSetIDs(), nullptr);

    // Neither the list nor its copy can be had: the list stays missing.
    for (int skip : {0, 1}) {
        vorntest::ConsoleCapture console;
        VTTestSetAllocFailures(1, skip);
        EXPECT_FALSE(wanted.SetSetIDs(&ids)) << skip;
        VTTestSetAllocFailures(0);
        EXPECT_EQ(wanted.GetSetIDs(), nullptr) << skip;
        EXPECT_EQ(console.Text(),
                  AllocBlock("VTFEMGeometrySpec::SetSetIDs()", VTO_DATA_INTERFACE_LINE_SET_SET_IDS))
            << skip;
        EXPECT_TRUE(VTCheckOutOfMemory(true));
    }
}

TEST_F(DataInterfaceTest, ResultAndSetSpecsHoldCountedGeometries) {
    VTDataFEMGeometry* a = new VTDataFEMGeometry;
    VTDataFEMGeometry* b = new VTDataFEMGeometry;
    a->SetID(3);
    b->SetID(9);
    // The test holds one reference on each geometry, so each count starts at 1.
    VTRefCountClass::AddRef(a);
    VTRefCountClass::AddRef(b);
    {
        VTFEMResultSpec wanted;
        EXPECT_EQ(wanted.stateID, -1);
        EXPECT_EQ(wanted.modelID, -1);
        EXPECT_EQ(wanted.resultID, VTResultID(-1, -1));
        EXPECT_EQ(wanted.reserved, 1);
        EXPECT_EQ(wanted.GetGeometry(), nullptr);
        // SetGeometry adds a reference, setting the same geometry again changes nothing, and
        // switching releases the old one: a back to 1, b up to 2.
        wanted.SetGeometry(a);
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);
        wanted.SetGeometry(a);
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);
        wanted.SetGeometry(b);
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 1);
        EXPECT_EQ(VTRefCountClass::GetRefCount(b), 2);

        VTFEMSetSpec sets;
        EXPECT_EQ(sets.setID, -1);
        // A null entry is skipped, so three entries give two geometries, each with one more
        // reference: a 2, b 3.
        VTDataFEMGeometry* list[] = {a, nullptr, b};
        ASSERT_TRUE(sets.SetGeometries(list, 3));
        EXPECT_EQ(sets.GetNumGeometries(), 2);
        EXPECT_EQ(sets.FindGeometry(9), b);
        EXPECT_EQ(sets.FindGeometry(3), a);
        EXPECT_EQ(sets.FindGeometry(4), nullptr);
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 2);
        EXPECT_EQ(VTRefCountClass::GetRefCount(b), 3);
        // Replacing the list releases every geometry of the old one, so a drops back to 1 and can
        // no longer be found by ID.
        ASSERT_TRUE(sets.SetGeometries(list + 2, 1));  // the old list is released
        EXPECT_EQ(VTRefCountClass::GetRefCount(a), 1);
        EXPECT_EQ(sets.FindGeometry(3), nullptr);
    }
    // Leaving the scope destroys both records, which release their references: both counts are
    // back to 1.
    EXPECT_EQ(VTRefCountClass::GetRefCount(a), 1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(b), 1);
    VTRefCountClass::Release(a);
    VTRefCountClass::Release(b);
}

TEST_F(DataInterfaceTest, QuerySpecCopyAddsOneReferenceAndCopiesEverything) {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry;
    VTRefCountClass::AddRef(geometry);
    {
        VTFEMQuerySpec wanted;
        EXPECT_EQ(wanted.GetGeometry(), nullptr);
        EXPECT_EQ(wanted.GetNumItems(), 0);
        wanted.SetGeometry(geometry);
        wanted.stateIDs = VTIntArray(1, 2);
        wanted.resultIDs = VTIntArray(30);
        wanted.sectionID = 4;
        wanted.dimension = 3;
        wanted.mapping = 2;
        wanted.modelID = 1;
        VTFEMQueryItem item;
        item.partID = 5;
        item.itemID = 77;
        item.subItem = 2;
        // AddItem returns the index of the new item, here 0.
        ASSERT_EQ(wanted.AddItem(item), 0);
        ASSERT_EQ(VTRefCountClass::GetRefCount(geometry), 2);

        // Copying adds exactly one reference to the shared geometry (2 to 3), copies every field
        // and array, and gives the copy its own items at other addresses.
        VTFEMQuerySpec copy(wanted);
        EXPECT_EQ(VTRefCountClass::GetRefCount(geometry), 3);
        EXPECT_EQ(copy.GetGeometry(), geometry);
        EXPECT_EQ(copy.stateIDs, wanted.stateIDs);
        EXPECT_EQ(copy.resultIDs, wanted.resultIDs);
        EXPECT_EQ(copy.sectionID, 4);
        EXPECT_EQ(copy.dimension, 3);
        EXPECT_EQ(copy.mapping, 2);
        EXPECT_EQ(copy.modelID, 1);
        ASSERT_EQ(copy.GetNumItems(), 1);
        EXPECT_EQ(copy.GetItem(0)->partID, 5);
        EXPECT_EQ(copy.GetItem(0)->itemID, 77);
        EXPECT_EQ(copy.GetItem(0)->subItem, 2);
        EXPECT_NE(copy.GetItem(0), wanted.GetItem(0));
    }
    EXPECT_EQ(VTRefCountClass::GetRefCount(geometry), 1);
    VTRefCountClass::Release(geometry);
}

TEST_F(DataInterfaceTest, QueryItemsStartWithTheirDefaults) {
    VTFEMQuerySpec wanted;
    // Every one of the 40 items starts with part and item index and ID at -1 and subItem at 255.
    ASSERT_TRUE(wanted.SetNumItems(40));  // grows through several steps
    for (int i = 0; i < wanted.GetNumItems(); ++i) {
        const VTFEMQueryItem* item = wanted.GetItem(i);
        ASSERT_EQ(item->partIndex, -1);
        ASSERT_EQ(item->partID, -1);
        ASSERT_EQ(item->itemIndex, -1);
        ASSERT_EQ(item->itemID, -1);
        ASSERT_EQ(item->subItem, 255);
    }
    wanted.GetItem(39)->itemID = 9;
    VTFEMQueryItemArray out;
    // CopyItems copies all items, including the one changed after creation.
    ASSERT_TRUE(wanted.CopyItems(out));
    ASSERT_EQ(out.GetNumItems(), 40);
    EXPECT_EQ(out[39].itemID, 9);
    EXPECT_EQ(out[0].subItem, 255);
}

namespace {

// A geometry of two parts: part ID 10 with nodes 100..103 and two quads with
// element IDs 500 and 501; part ID 20 with nodes but without IDs.
VTDataFEMGeometry* MakeQueryGeometry() {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry;
    for (int p = 0; p < 2; ++p) {
        VTDataFEMPart* part = new VTDataFEMPart;
        part->SetID(10 * (p + 1));
        // The first constructor flag is true only for the first part, the one whose node IDs the
        // tests resolve.
        VTNodes* nodes = new VTNodes(p == 0, false);
        // Six nodes at x = 0..5 with IDs 100 + n.
        for (int n = 0; n < 6; ++n) nodes->AddNode(VTVector(float(n), 0, 0), 100 + n);
        part->SetNodes(nodes);
        VTDataFEMElements* elements = new VTDataFEMElements;
        // Two quads in eight connects; element IDs are allocated only for the first part.
        elements->Allocate(2, 8, false, p == 0, false, 0, true);
        elements->SetElementType(VT_ELEMENT_QUAD);
        // Quad 0-1-2-3 and quad 2-3-4-5, starting at connects 0 and 4.
        const int connects[] = {0, 1, 2, 3, 2, 3, 4, 5};
        for (int i = 0; i < 8; ++i) elements->GetConnects()[i] = connects[i];
        elements->GetElementStarts()[0] = 0;
        elements->GetElementStarts()[1] = 4;
        if (p == 0) {
            (*elements->GetElementIDs())[0] = 500;
            (*elements->GetElementIDs())[1] = 501;
        }
        part->SetElements(elements);
        geometry->AddPart(part);
    }
    return geometry;
}

}  // namespace

TEST_F(DataInterfaceTest, ResolveIndicesFindsPartsNodesAndElements) {
    VTFEMQuerySpec wanted;
    // Without a geometry ResolveIndices returns false and resolves nothing.
    EXPECT_FALSE(wanted.ResolveIndices());  // no geometry

    VTDataFEMGeometry* geometry = MakeQueryGeometry();
    VTRefCountClass::AddRef(geometry);
    wanted.SetGeometry(geometry);

    struct Case {
        int mapping;
        int partIndex, partID, itemIndex, itemID;  // given
        int wantPart, wantItem;                     // resolved
    };
    // Mapping 1 resolves node IDs, mappings 2 to 5 element IDs, others nothing. Node ID 102 in
    // part 10 gives index 2; an unknown ID gives -1; an unknown part ID gives part -1 and keeps
    // the item index; a part ID of -1 uses the given part index.
    const Case cases[] = {
        {1, -1, 10, -1, 102, 0, 2},   // node by ID
        {1, -1, 10, 7, 999, 0, -1},   // unknown node ID
        {1, 5, 99, 3, 102, -1, 3},    // unknown part ID: part -1, item left alone
        {1, 0, -1, 4, 101, 0, 1},     // part ID -1 keeps the given index
        {1, 1, -1, 4, 101, 1, -1},    // a part without node IDs
        {1, 9, -1, 4, 101, 9, -1},    // a given part index beyond the parts
        {1, 0, -1, 4, -1, 0, 4},      // no item ID: the index stays
        {2, -1, 10, -1, 501, 0, 1},   // element by ID
        {5, -1, 10, -1, 500, 0, 0},   // element mappings 2 to 5 alike
        {2, -1, 10, -1, 502, 0, -1},  // unknown element ID
        {2, -1, 20, 3, 500, 1, -1},   // elements without IDs
        {99, -1, 10, 6, 500, 0, 6},   // other mappings keep their indices
    };
    for (const Case& c : cases) {
        wanted.mapping = c.mapping;
        // Emptying the items first keeps the single test item at index 0.
        ASSERT_TRUE(wanted.SetNumItems(0));
        VTFEMQueryItem item;
        item.partIndex = c.partIndex;
        item.partID = c.partID;
        item.itemIndex = c.itemIndex;
        item.itemID = c.itemID;
        ASSERT_EQ(wanted.AddItem(item), 0);
        // With a geometry, ResolveIndices returns true even when nothing is found.
        EXPECT_TRUE(wanted.ResolveIndices());
        EXPECT_EQ(wanted.GetItem(0)->partIndex, c.wantPart) << c.mapping << " " << c.partID << " " << c.itemID;
        EXPECT_EQ(wanted.GetItem(0)->itemIndex, c.wantItem) << c.mapping << " " << c.partID << " " << c.itemID;
    }
    // Removing the geometry from the request releases its reference, back to the test's one.
    wanted.SetGeometry(nullptr);
    EXPECT_EQ(VTRefCountClass::GetRefCount(geometry), 1);
    VTRefCountClass::Release(geometry);
}

// ---------------------------------------------------------------------------
// The scripted fake that the database and reader tests build on.

TEST_F(DataInterfaceTest, FakeInterfaceLogsCallsAndFailsOnDemand) {
    vorntest::ConsoleCapture console;  // the scripted failure is logged
    // The default fake accepts ".fake" names and refuses ".vtf".
    FakeDataInterface factory;
    FakeInterfaceScript& script = factory.Script();
    int filled = 0;
    script.fillMetaData = [&filled](VTDatabaseMetaData*, void*) {
        ++filled;
        return true;
    };
    // Scripts one failure of GetScalar with code 1301; only the first call fails this way.
    script.Fail("GetScalar", 1301, "no such result", 1);

    EXPECT_TRUE(factory.IsReadable(Files({"m.fake"})));
    EXPECT_FALSE(factory.IsReadable(Files({"m.vtf"})));
    VTDataInterface* reader = factory.CreateInterface(nullptr);
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->Open(Files({"m.fake"}), nullptr));
    EXPECT_TRUE(reader->IsOpen());
    EXPECT_TRUE(reader->FillMetaData(nullptr, nullptr));
    EXPECT_EQ(filled, 1);

    VTFEMResultSpec wanted;
    wanted.stateID = 2;
    wanted.modelID = 1;
    wanted.resultID = VTResultID(10, -1);
    EXPECT_FALSE(reader->GetScalar(wanted, nullptr, nullptr));
    // GetErrorCode returns the scripted code; once it has been read the reader reports no error.
    EXPECT_EQ(reader->GetErrorCode(true), 1301);
    EXPECT_FALSE(reader->GetScalar(wanted, nullptr, nullptr));  // no handler: the base default
    EXPECT_FALSE(reader->HasError());
    EXPECT_TRUE(reader->Close());
    EXPECT_FALSE(reader->IsOpen());
    delete reader;

    // Every call is logged with its arguments, including calls answered by the base default.
    EXPECT_EQ(script.Log(),
              "IsReadable m.fake\nIsReadable m.vtf\nCreateInterface\nOpen m.fake\nFillMetaData\n"
              "GetScalar state=2 model=1 result=10 section=-1\nGetScalar state=2 model=1 result=10 section=-1\n"
              "Close\n");
    EXPECT_EQ(script.Count("GetScalar"), 2);
    // Count matches whole call names, so "Get" counts nothing although "GetScalar" was called
    // twice.
    EXPECT_EQ(script.Count("Get"), 0);
    EXPECT_EQ(script.interfacesCreated, 1);
}
