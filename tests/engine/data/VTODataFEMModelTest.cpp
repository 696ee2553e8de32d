/*
 * Checks how a model keeps its lists of results, displacements, visibility and transformations,
 * and how a state finds parts across its models. The helpers build geometries, displacements and
 * results with known numbers. Each part's geometry nodes are (1,2,0) and (4,5,6), and each
 * displaced node set is (1,2,3) and (4,5,6). So every derived vector is (0,0,3) or (0,0,0).
 * ModelTest holds a model with geometry 7 of two parts, IDs 10 and 20. StateTest holds state 4
 * with models 1 and 2, on geometries 101 and 102 of three parts each. Objects are handed over with
 * no reference taken, so the model or state that receives them owns them.
 */
#include "VTODataFEMModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "DataTestSupport.h"
#include "VTODataFEMGeometry.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"

namespace {

using datatest::MakeNodes;

// A geometry of `numParts` parts with IDs 10, 20, ...; each part has the
// nodes (1,2,0) and (4,5,6).
VTDataFEMGeometry* MakeGeometry(int geometryID, int numParts) {
    // None of these objects gets a reference here. AddPart and the model's SetGeometry take the
    // references.
    auto* geometry = new VTDataFEMGeometry;
    geometry->SetID(geometryID);
    for (int i = 0; i < numParts; ++i) {
        auto* part = new VTDataFEMPart;
        part->SetID(10 * (i + 1));
        part->SetNodes(MakeNodes({VTVector(1, 2, 0), VTVector(4, 5, 6)}));
        geometry->AddPart(part);
    }
    return geometry;
}

// Displacements with one per-part object per listed part index, each with
// the displaced nodes (1,2,3) and (4,5,6).
VTDataDisplacements* MakeDisplacements(int id, int numParts) {
    // Slot i gets part displacements that match geometry part i by position. A count below the
    // geometry's part count leaves the later parts without any.
    auto* d = new VTDataDisplacements;
    d->SetID(id);
    d->SetNumParts(numParts);
    for (int i = 0; i < numParts; ++i) {
        auto* p = new VTDataPartDisplacements;
        p->SetNodes(MakeNodes({VTVector(1, 2, 3), VTVector(4, 5, 6)}));
        d->SetPartDisplacements(i, p);
    }
    return d;
}

// Slot 0 holds two node-mapped values, lo and hi. UpdateRange then makes the result's range lo to
// hi.
VTDataScalarResult* MakeScalar(int resultID, int sectionID, float lo, float hi) {
    auto* r = new VTDataScalarResult;
    r->SetResultID(VTResultID(resultID, sectionID));
    auto* part = new VTDataPartScalarResult;
    part->SetMapping(VT_MAPPING_NODE);
    part->SetNumResults(2, false);
    (*part->GetValueArray())[0] = lo;
    (*part->GetValueArray())[1] = hi;
    r->SetNumParts(1);
    r->SetPartResult(0, part);
    r->UpdateRange();
    return r;
}

VTDataVectorResult* MakeVector(int resultID, int sectionID) {
    auto* r = new VTDataVectorResult;
    r->SetResultID(VTResultID(resultID, sectionID));
    return r;
}

class ModelTest : public ::testing::Test {
protected:
    // The model holds the geometry's only reference, so a geometry count of 1 in the tests means
    // that reference is the model's.
    void SetUp() override {
        model = new VTDataFEMModel;
        VTRefCountClass::AddRef(model);
        model->SetID(1);
        geometry = MakeGeometry(7, 2);
        model->SetGeometry(geometry);
    }
    void TearDown() override {
        VTRefCountClass::Release(model);
        // This runs after the model is released and clears any out-of-memory state that a test
        // left behind.
        VTCheckOutOfMemory(true);
    }
    VTDataFEMModel* model = nullptr;
    VTDataFEMGeometry* geometry = nullptr;
};

}  // namespace

// Lookup returns the first entry whose key matches. Removal by key takes out only that first
// entry, so a later duplicate becomes visible.
TEST_F(ModelTest, KeyedListsFindTheFirstMatchAndRemoveOnlyIt) {
    VTDataScalarResult* first = MakeScalar(5, 2, 0, 1);
    VTDataScalarResult* second = MakeScalar(5, 2, 0, 1);
    EXPECT_EQ(model->AddScalarResult(first), 0);
    EXPECT_EQ(model->AddScalarResult(MakeScalar(5, 3, 0, 1)), 1);
    EXPECT_EQ(model->AddScalarResult(second), 2);
    EXPECT_EQ(model->GetScalarResult(VTResultID(5, 2)), first);
    // Lookup here does not treat −1 as a wildcard. The ID (5,−1) matches neither (5,2) nor (5,3).
    EXPECT_EQ(model->GetScalarResult(VTResultID(5, -1)), nullptr);  // both members compared
    EXPECT_TRUE(model->RemoveScalarResult(VTResultID(5, 2)));
    EXPECT_EQ(model->GetScalarResult(VTResultID(5, 2)), second);
    EXPECT_EQ(model->GetNumScalarResults(), 2);
    EXPECT_FALSE(model->RemoveScalarResult(VTResultID(6, 2)));
    // Only two entries are left, so index 5 is out of range and the call returns false.
    EXPECT_FALSE(model->RemoveScalarResultAt(5));

    // The int-keyed lists work alike.
    auto* t1 = new VTDataTransformations;
    t1->SetID(4);
    auto* t2 = new VTDataTransformations;
    t2->SetID(4);
    model->AddTransformations(t1);
    model->AddTransformations(t2);
    EXPECT_EQ(model->FindTransformationsIndex(4), 0);
    EXPECT_EQ(model->FindTransformationsIndex(3), -1);
    EXPECT_TRUE(model->RemoveTransformations(4));
    // After removal t1 is gone, and t2, which shares ID 4, is the one found.
    EXPECT_EQ(model->GetTransformations(4), t2);

    VTDataVisibilityResult* visibility = new VTDataVisibilityResult;
    visibility->SetID(2);
    model->AddVisibilityResult(visibility);
    EXPECT_EQ(model->GetVisibilityResult(2), visibility);
    auto* elements = new VTDataElementResult;
    elements->SetResultID(VTResultID(8, 1));
    model->AddElementResult(elements);
    EXPECT_EQ(model->GetElementResult(VTResultID(8, 1)), elements);
    EXPECT_TRUE(model->RemoveElementResult(VTResultID(8, 1)));
    EXPECT_EQ(model->GetNumElementResults(), 0);
}

TEST_F(ModelTest, GeometryIsHeldByCountedReference) {
    EXPECT_EQ(VTRefCountClass::GetRefCount(geometry), 1);
    model->SetGeometry(geometry);  // the same again changes nothing
    EXPECT_EQ(VTRefCountClass::GetRefCount(geometry), 1);
    EXPECT_EQ(model->GetPartIndex(20), 1);
    EXPECT_EQ(model->GetPartIndex(30), -1);
    VTRefCountClass::AddRef(geometry);
    model->SetGeometry(nullptr);
    EXPECT_EQ(model->GetPartIndex(20), -1);
    EXPECT_EQ(VTRefCountClass::GetRefCount(geometry), 1);
    model->SetGeometry(geometry);
    VTRefCountClass::Release(geometry);
    EXPECT_EQ(VTDataFEMModel::GetID(nullptr), -1);
}

// A range query joins the ranges of every result that matches the ID and the mapping.
TEST_F(ModelTest, RangesAreUnionsOverTheMatchingResults) {
    model->AddScalarResult(MakeScalar(5, 2, 1, 3));
    model->AddScalarResult(MakeScalar(6, -1, -4, 2));
    VTIndexedFloatRange range;
    // The ID (−1,−1) matches both results. Joining 1..3 with −4..2 gives −4..3.
    ASSERT_TRUE(model->GetScalarRange(VTResultID(-1, -1), range, VT_MAPPING_NODE));
    EXPECT_FLOAT_EQ(range.min, -4.0f);
    EXPECT_FLOAT_EQ(range.max, 3.0f);
    ASSERT_TRUE(model->GetScalarRange(VTResultID(5, 2), range, VT_MAPPING_NODE));
    EXPECT_FLOAT_EQ(range.min, 1.0f);
    EXPECT_FALSE(model->GetScalarRange(VTResultID(5, 3), range, VT_MAPPING_NODE));
    // Both results are node-mapped, so asking for element mapping finds nothing.
    EXPECT_FALSE(model->GetScalarRange(VTResultID(5, 2), range, VT_MAPPING_ELEMENT));

    model->AddDisplacements(MakeDisplacements(3, 2));
    // The range is set up explicitly from the geometry. The vectors (0,0,3) and (0,0,0) give
    // lengths 3 and 0.
    model->GetDisplacements(3)->ComputeRange(*geometry, true);
    ASSERT_TRUE(model->GetDisplacementRange(-1, range));
    EXPECT_FLOAT_EQ(range.min, 0.0f);
    EXPECT_FLOAT_EQ(range.max, 3.0f);
    // The model has no displacements with ID 4, so there is no range to report.
    EXPECT_FALSE(model->GetDisplacementRange(4, range));
    EXPECT_FALSE(model->GetVectorRange(VTResultID(-1, -1), range));
}

// Judging by how it is called here, the second argument keeps the displacements and the third
// replaces an existing vector result. Each vector is the displaced node minus the geometry node.
TEST_F(ModelTest, CreateVectorResultHoldsDisplacementVectors) {
    EXPECT_FALSE(model->CreateVectorResult(3, true, false));  // no displacements 3
    // The geometry has two parts but these displacements fill only slot 0, so part result 1 is
    // expected to be null.
    model->AddDisplacements(MakeDisplacements(3, 1));  // the second part has none

    VTDataFEMModel withoutGeometry;
    withoutGeometry.AddDisplacements(MakeDisplacements(3, 1));
    // Without a geometry there is nothing to subtract from, so the call fails and adds no result.
    EXPECT_FALSE(withoutGeometry.CreateVectorResult(3, true, false));
    EXPECT_EQ(withoutGeometry.GetNumVectorResults(), 0);

    ASSERT_TRUE(model->CreateVectorResult(3, true, false));
    VTDataVectorResult* vectors = model->GetVectorResult(VTResultID(3, -1));
    ASSERT_NE(vectors, nullptr);
    ASSERT_EQ(vectors->GetNumParts(), 2);
    EXPECT_EQ(vectors->GetPartResult(1), nullptr);
    const VTDataPartVectorResult* part = vectors->GetPartResult(0);
    ASSERT_EQ(part->GetNumVectors(), 2);
    // (1,2,3) minus (1,2,0) gives (0,0,3), and (4,5,6) minus itself gives zero. So the range
    // maximum is 3.
    EXPECT_EQ(part->GetVector(0), VTVector(0, 0, 3));
    EXPECT_EQ(part->GetVector(1), VTVector(0, 0, 0));
    EXPECT_FLOAT_EQ(vectors->GetRange().max, 3.0f);
    EXPECT_NE(model->GetDisplacements(3), nullptr);  // kept

    // Again without replace: true, nothing changes.
    model->GetDisplacements(3)->GetPartDisplacements(0)->GetNodes()->GetCoordinates()->SetAt(0, 1, 2, 9);
    // A result with this ID already exists and replace is off. The call succeeds without reading
    // the changed z = 9.
    ASSERT_TRUE(model->CreateVectorResult(3, true, false));
    EXPECT_EQ(model->GetVectorResult(VTResultID(3, -1)), vectors);
    EXPECT_EQ(vectors->GetPartResult(0)->GetVector(0), VTVector(0, 0, 3));

    // With replace the same result is refilled and stays once in the list;
    // without keep the displacements go.
    ASSERT_TRUE(model->CreateVectorResult(3, false, true));
    EXPECT_EQ(model->GetNumVectorResults(), 1);
    EXPECT_EQ(model->GetVectorResult(VTResultID(3, -1)), vectors);
    // Replacing refills the existing object from the displaced node (1,2,9), which gives (0,0,9)
    // and a maximum of 9.
    EXPECT_EQ(vectors->GetPartResult(0)->GetVector(0), VTVector(0, 0, 9));
    EXPECT_FLOAT_EQ(vectors->GetRange().max, 9.0f);
    EXPECT_EQ(model->GetDisplacements(3), nullptr);
}

// Every allocation inside CreateVectorResult is made to fail in turn. After each failure the model
// must be left as it was before the call.
TEST_F(ModelTest, CreateVectorResultDropsItsNewResultWhenAnAllocationFails) {
    model->AddDisplacements(MakeDisplacements(3, 2));
    datatest::ConsoleCapture console;
    // Each allocation of the call fails in turn: the result, its part list,
    // the part results and their vectors, the slot in the model's list.
    bool ok = false;
    int failures = 0;
    // Each pass raises skip by one, so a different allocation fails each time. The loop stops at
    // the first pass that succeeds, or after 20 tries.
    for (int skip = 0; !ok && skip < 20; ++skip) {
        {
            datatest::AllocFailures fail(1, skip);
            ok = model->CreateVectorResult(3, false, false);
        }
        if (ok) break;
        ++failures;
        // A failed pass must add no vector result and must not remove the displacements. It must
        // also leave the out-of-memory state set, which VTCheckOutOfMemory reports.
        EXPECT_EQ(model->GetNumVectorResults(), 0) << "skip " << skip;
        EXPECT_NE(model->GetDisplacements(3), nullptr) << "skip " << skip;
        EXPECT_TRUE(VTCheckOutOfMemory(true)) << "skip " << skip;
    }
    EXPECT_TRUE(ok);
    // At least the five allocations named in the comment above must each have failed once before a
    // call succeeded.
    EXPECT_GE(failures, 5);
    EXPECT_TRUE(console.Text().find("VTDataFEMModel::CreateVectorResult()") != std::string::npos);
    // The console text is expected to name both the method and this source's module.
    EXPECT_TRUE(console.Text().find("VTODataFEMModel") != std::string::npos);
    EXPECT_EQ(model->GetNumVectorResults(), 1);
}

// RemoveUnusedResults returns how many objects it removed. It keeps results whose IDs are listed
// as in use, and anything with a part object still referenced elsewhere.
TEST_F(ModelTest, RemoveUnusedResultsKeepsWhatIsInUseOrHeldElsewhere) {
    model->AddScalarResult(MakeScalar(5, 2, 0, 1));
    model->AddScalarResult(MakeScalar(6, -1, 0, 1));
    model->AddVectorResult(MakeVector(7, -1));
    model->AddDisplacements(MakeDisplacements(3, 2));
    model->AddDisplacements(MakeDisplacements(4, 2));
    VTDataPartDisplacements* drawn = model->GetDisplacements(4)->GetPartDisplacements(1);
    // This extra reference keeps displacements 4 in the model through the first two calls.
    VTRefCountClass::AddRef(drawn);  // a drawn part still holds this one

    auto* unheld = new VTDataElementResult;
    unheld->SetNumParts(2);
    unheld->SetPartResult(1, new VTDataPartElementResult);
    auto* empty = new VTDataElementResult;
    empty->SetNumParts(2);
    model->AddElementResult(unheld);
    model->AddElementResult(empty);
    auto* visibility = new VTDataVisibilityResult;
    model->AddVisibilityResult(visibility);
    model->AddTransformations(new VTDataTransformations);

    VTResultIDArray none;
    // Five go: both scalars, the vector, displacements 3, and the element result with a part
    // object. Visibility and transformations are left alone.
    EXPECT_EQ(model->RemoveUnusedResults(none, none), 5);
    EXPECT_EQ(model->GetNumScalarResults(), 0);
    EXPECT_EQ(model->GetNumVectorResults(), 0);
    EXPECT_EQ(model->GetNumElementResults(), 1);
    EXPECT_EQ(model->GetElementResultAt(0), empty);  // no part objects: stays
    EXPECT_EQ(model->GetDisplacements(3), nullptr);
    EXPECT_NE(model->GetDisplacements(4), nullptr);  // a part object is held elsewhere
    EXPECT_EQ(model->GetNumVisibilityResults(), 1);
    EXPECT_EQ(model->GetNumTransformations(), 1);

    // Pairs in use stay.
    model->AddScalarResult(MakeScalar(5, 2, 0, 1));
    model->AddScalarResult(MakeScalar(6, -1, 0, 1));
    model->AddVectorResult(MakeVector(7, -1));
    VTResultIDArray scalarsInUse, vectorsInUse;
    scalarsInUse.Add(VTResultID(6, -1));
    vectorsInUse.Add(VTResultID(7, -1));
    // Scalar (6,−1) and vector (7,−1) are listed as in use, so only scalar (5,2) is removed.
    EXPECT_EQ(model->RemoveUnusedResults(scalarsInUse, vectorsInUse), 1);
    EXPECT_EQ(model->GetNumScalarResults(), 1);
    EXPECT_NE(model->GetScalarResult(VTResultID(6, -1)), nullptr);
    EXPECT_EQ(model->GetNumVectorResults(), 1);

    // Once the drawn part lets go, the displacements are unused too.
    VTRefCountClass::Release(drawn);
    // No reference is left outside the model now, so displacements 4 count as unused and are the
    // one removed.
    EXPECT_EQ(model->RemoveUnusedResults(scalarsInUse, vectorsInUse), 1);
    EXPECT_EQ(model->GetNumDisplacements(), 0);
}

// The scale factor rewrites the displaced node positions of the displacements with the given ID.
// An ID with no displacements changes nothing.
TEST_F(ModelTest, ScaleFactorGoesToTheDisplacementsOfTheID) {
    model->AddDisplacements(MakeDisplacements(3, 2));
    model->SetDisplacementScaleFactor(2.0f, 4, VTResultID(-1, -1));  // no such ID
    VTNodes* nodes = model->GetDisplacements(3)->GetPartDisplacements(0)->GetNodes();
    EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[0].z, 3.0f);
    model->SetDisplacementScaleFactor(2.0f, 3, VTResultID(-1, -1));
    // Scaling by 2 moves z from 3 to 6.
    EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[0].z, 6.0f);

    ASSERT_TRUE(model->CreateVectorResult(3, true, false));  // vectors of the current positions
    model->SetDisplacementScaleFactor(0.5f, 3, VTResultID(3, -1));
    // The vectors now hold (0,0,6), taken from the positions at the time of the call. So a factor
    // of 0.5 gives 0 + 0.5 × 6 = 3.
    EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[0].z, 3.0f);
}

// ---------------------------------------------------------------------------
// States

namespace {

// A state with models 1 and 2, each with its own geometry of three parts.
class StateTest : public ::testing::Test {
protected:
    void SetUp() override {
        state = new VTDataState;
        VTRefCountClass::AddRef(state);
        state->SetID(4);
        for (int m = 1; m <= 2; ++m) {
            auto* model = new VTDataFEMModel;
            model->SetID(m);
            model->SetGeometry(MakeGeometry(100 + m, 3));
            state->AddModel(model);
        }
    }
    void TearDown() override { VTRefCountClass::Release(state); }
    VTDataState* state = nullptr;
};

}  // namespace

// Global part indices run through models in order: 0 to 2 belong to model 1 and 3 to 5 to model 2.
// A filter lists model IDs and sets both which models count and their order.
TEST_F(StateTest, GlobalPartIndicesCountThePartsOfTheModelsInOrder) {
    VTItemRef ref;
    // Global part 5 is model 2's part at index 2, which is ID 30 in geometry 102. The same
    // reference is both returned and written through the pointer.
    VTItemRef returned = state->GetPartRefOfGlobalPart(&ref, 5, nullptr);
    EXPECT_EQ(ref, returned);
    EXPECT_EQ(ref.geometryID, 102);
    EXPECT_EQ(ref.partID, 30);
    EXPECT_EQ(ref.stateID, 4);
    EXPECT_EQ(ref.modelID, 2);

    // Index 6 is past all six parts, so the output is a default reference with every ID at −1.
    state->GetPartRefOfGlobalPart(&ref, 6, nullptr);
    EXPECT_EQ(ref, VTItemRef());
    EXPECT_EQ(ref.geometryID, -1);
    EXPECT_EQ(ref.partID, -1);
    EXPECT_EQ(ref.stateID, -1);
    EXPECT_EQ(ref.modelID, -1);

    VTIntArray filter(2, 1);  // filter order decides
    // With the filter (2,1), model 2 comes first, so global part 1 is its part at index 1, which
    // is ID 20.
    state->GetPartRefOfGlobalPart(&ref, 1, &filter);
    EXPECT_EQ(ref.modelID, 2);
    EXPECT_EQ(ref.partID, 20);
    EXPECT_EQ(state->GetModelOfGlobalPart(3, &filter), state->GetModelByID(1));
    EXPECT_EQ(state->GetPartOfGlobalPart(4, nullptr), state->GetModelByID(2)->GetGeometry()->GetPart(1));
    EXPECT_EQ(state->GetPartOfGlobalPart(-1, nullptr), nullptr);
    int local = -1;
    VTDataFEMModel* model = nullptr;
    // FindGlobalPart splits global part 4 into model 2 and local index 1.
    ASSERT_TRUE(state->FindGlobalPart(4, &local, &model, nullptr));
    EXPECT_EQ(local, 1);
    EXPECT_EQ(model->GetID(), 2);

    EXPECT_EQ(state->GetNumParts(nullptr), 6);
    VTIntArray one(2);
    // A filter holding only model 2 counts its three parts. A filter naming no existing model
    // counts zero.
    EXPECT_EQ(state->GetNumParts(&one), 3);
    VTIntArray missing(9);
    EXPECT_EQ(state->GetNumParts(&missing), 0);
}

// The ID getters add to what is already in the array instead of clearing it first.
TEST_F(StateTest, IDListsAppend) {
    VTIntArray ids(7);
    // The array already holds 7, and model IDs 1 and 2 are added after it.
    state->GetModelIDs(ids);
    EXPECT_EQ(ids.GetNumItems(), 3);
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[2], 2);

    state->GetModelByID(2)->SetGeometry(state->GetModelByID(1)->GetGeometry());
    auto* bare = new VTDataFEMModel;
    bare->SetID(3);
    state->AddModel(bare);
    VTIntArray geometries(101);
    state->GetGeometryIDs(geometries, nullptr);
    // Both models now share geometry 101, which is already in the array, so nothing is added. The
    // bare model has no geometry to add.
    EXPECT_EQ(geometries.GetNumItems(), 1);  // shared, no repetition
    VTIntArray filter(3);
    VTIntArray none;
    state->GetGeometryIDs(none, &filter);
    EXPECT_EQ(none.GetNumItems(), 0);

    // RemoveModel takes an index. Index 2 is the bare model with ID 3, and once only two models
    // remain the same index is out of range.
    EXPECT_TRUE(state->RemoveModel(2));
    EXPECT_FALSE(state->RemoveModel(2));
    EXPECT_EQ(state->GetNumModels(), 2);
    EXPECT_EQ(state->GetModelByID(3), nullptr);
}

// A part reference is resolved to a model and a part index, and each per-part object is looked up
// in the slot with that index.
TEST_F(StateTest, PerPartObjectsAreFoundByPartReference) {
    VTDataFEMModel* model = state->GetModelByID(2);
    VTDataScalarResult* scalars = MakeScalar(5, 2, 1, 2);
    scalars->SetNumParts(3);
    auto* partScalars = new VTDataPartScalarResult;
    scalars->SetPartResult(2, partScalars);
    model->AddScalarResult(scalars);
    auto* t = new VTDataTransformations;
    t->SetID(1);
    // Part 30 sits at index 2, past the two matrices, so it gets no transformation. Part 10 at
    // index 0 gets matrix 0.
    t->SetNumMatrices(2);  // shorter than the part list
    model->AddTransformations(t);
    model->AddDisplacements(MakeDisplacements(3, 3));

    VTItemRef ref;
    ref.modelID = 2;
    ref.partID = 30;
    // Part 30 is index 2 of model 2, which is the slot where partScalars was stored.
    EXPECT_EQ(state->GetPartScalarResult(ref, VTResultID(5, 2)), partScalars);
    EXPECT_EQ(state->GetPartScalarResult(ref, VTResultID(5, 3)), nullptr);
    EXPECT_NE(state->GetPartDisplacements(ref, 3), nullptr);
    EXPECT_EQ(state->GetPartTransformation(ref, 1), nullptr);
    EXPECT_EQ(state->GetPartVectorResult(ref, VTResultID(5, 2)), nullptr);
    EXPECT_EQ(state->GetPartElementResult(ref, VTResultID(5, 2)), nullptr);
    EXPECT_EQ(state->GetPartVisibilityResult(ref, 0), nullptr);
    ref.partID = 10;
    EXPECT_EQ(state->GetPartTransformation(ref, 1), &t->GetMatrix(0));
    ref.partID = 40;
    // Part 40 is not in the geometry, and model 1 has no displacements, so both lookups come back
    // null.
    EXPECT_EQ(state->GetPartDisplacements(ref, 3), nullptr);
    ref.partID = 10;
    ref.modelID = 1;
    EXPECT_EQ(state->GetPartDisplacements(ref, 3), nullptr);

    VTIndexedFloatRange range;
    // A model ID of −1 searches every model. Model 1 has no scalar results, so asking it alone
    // fails.
    EXPECT_TRUE(state->GetScalarRange(-1, VTResultID(5, 2), range, VT_MAPPING_NODE));
    EXPECT_FALSE(state->GetScalarRange(1, VTResultID(5, 2), range, VT_MAPPING_NODE));
    state->SetDisplacementScaleFactor(0.0f, 3, VTResultID(-1, -1));
    EXPECT_FLOAT_EQ((*model->GetDisplacements(3)->GetPartDisplacements(0)->GetNodes()->GetCoordinates())[0].z, 0.0f);
    // With nothing in use, the scalar result and displacements 3 are removed. The transformations
    // stay.
    EXPECT_EQ(state->RemoveUnusedResults(VTResultIDArray(), VTResultIDArray()), 2);
}

// FindStateInfo picks the entry in the metadata whose ID equals the state's ID, 4 here, and a null
// metadata gives null.
TEST_F(StateTest, StateInfoIsFoundInTheMetaDataByStateID) {
    VTDatabaseMetaData meta(nullptr);
    auto* other = new VTDataStateInfo;
    other->m_iID = 3;
    auto* mine = new VTDataStateInfo;
    mine->m_iID = 4;
    meta.m_apStateInfo.Add(other);
    meta.m_apStateInfo.Add(mine);
    EXPECT_EQ(state->FindStateInfo(&meta), mine);
    EXPECT_EQ(state->FindStateInfo(nullptr), nullptr);
    EXPECT_EQ(state->GetStateInfo(), nullptr);  // no owner
}
