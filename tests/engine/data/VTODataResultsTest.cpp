/*
 * Tests the scalar, vector, displacement and element result containers and the per-part results
 * they hold. Small helpers build parts from literal values and check index ranges and node
 * positions. The tests cover how ranges skip undefined values and keep the first index of tied
 * extremes, and how containers take and drop references to their parts. They also cover how
 * displacement parts rescale node positions from undeformed nodes, and how element-result slots
 * own their records. Failure tests force allocations to fail inside an AllocFailures scope, then
 * check the result, the reported message and the out-of-memory flag.
 */
#include "VTODataResults.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "DataTestSupport.h"
#include "VTOAlloc.h"
#include "VTOBoundingBox.h"
#include "VTODataFEMGeometry.h"
#include "VTONodes.h"

namespace {

using datatest::AllocFailures;
using datatest::MakeNodes;

// Builds a heap scalar part holding the values in list order, for a container's SetPartResult to
// take over.
VTDataPartScalarResult* MakeScalars(std::initializer_list<float> values) {
    auto* r = new VTDataPartScalarResult;
    // The loop below writes every slot, so whatever SetNumResults leaves in the array is
    // overwritten.
    r->SetNumResults(static_cast<int>(values.size()), false);
    int i = 0;
    for (float v : values) (*r->GetValueArray())[i++] = v;
    return r;
}

// Vector counterpart of MakeScalars: sizes the part to the list and stores each vector at its list
// position.
VTDataPartVectorResult* MakeVectors(std::initializer_list<VTVector> vectors) {
    auto* r = new VTDataPartVectorResult;
    r->SetNumVectors(static_cast<int>(vectors.size()), false);
    int i = 0;
    for (const VTVector& v : vectors) r->SetVector(i++, v);
    return r;
}

// Checks all four fields of a range; an index of -1 stands for a value that was folded in without
// a position.
void ExpectRange(const VTIndexedFloatRange& r, float min, float max, int minIndex, int maxIndex) {
    EXPECT_FLOAT_EQ(r.min, min);
    EXPECT_FLOAT_EQ(r.max, max);
    EXPECT_EQ(r.minIndex, minIndex);
    EXPECT_EQ(r.maxIndex, maxIndex);
}

// Reads node i from the coordinate array and tags each failure with the node index, so a bad node
// is named in the output.
void ExpectNode(const VTNodes& nodes, int i, float x, float y, float z) {
    const VTVector& p = (*nodes.GetCoordinates())[i];
    EXPECT_FLOAT_EQ(p.x, x) << "node " << i;
    EXPECT_FLOAT_EQ(p.y, y) << "node " << i;
    EXPECT_FLOAT_EQ(p.z, z) << "node " << i;
}

}  // namespace

// ---------------------------------------------------------------------------
// Scalar and vector results

TEST(DataResultsTest, ScalarRangesSkipUndefinedValuesAndKeepTheFirstIndexOfEqualExtremes) {
    VTDataScalarResult container;
    container.SetNumParts(2);
    // 3.0e38f is below FLT_MAX, yet the expectations below still find no valid range, so this
    // large value is not counted either.
    container.SetPartResult(0, MakeScalars({FLT_MAX, 3.0e38f, FLT_MAX}));
    container.SetPartResult(1, MakeScalars({FLT_MAX}));
    container.UpdateRange();
    EXPECT_FALSE(VTIsValidRange(container.GetPartResult(0)->GetRange()));
    // Neither part has a valid range, so the container's overall and node ranges stay invalid too.
    EXPECT_FALSE(VTIsValidRange(container.GetRange()));
    EXPECT_FALSE(VTIsValidRange(container.GetNodeRange()));

    // Worked case: values 4, undefined, -1, 4, -1 give min -1 at index 2 and max 4 at index 0; the
    // later ties at indices 3 and 4 do not move the indices.
    container.SetPartResult(1, MakeScalars({4.0f, FLT_MAX, -1.0f, 4.0f, -1.0f}));
    container.UpdateRange();
    ExpectRange(container.GetPartResult(1)->GetRange(), -1.0f, 4.0f, 2, 0);
    // Part 0 contributes nothing, so the container range equals part 1's range, indices included.
    ExpectRange(container.GetRange(), -1.0f, 4.0f, 2, 0);

    // A fixed range stays as it was set from outside.
    VTIndexedFloatRange fixed;
    // Including one value gives min = max = 10 with both indices 7.
    fixed.Include(10.0f, 7);
    container.GetPartResult(1)->SetRange(fixed);
    container.GetPartResult(1)->SetFixedRange(true);
    // With the fixed flag set, UpdateRange keeps the range that was set on the part, and the
    // container takes it over as it stands.
    container.UpdateRange();
    ExpectRange(container.GetRange(), 10.0f, 10.0f, 7, 7);
}

// A long array's range is found in lanes: it is the range of the values
// taken one by one (bit for bit, with their indices) for every length
// around the lane count, whatever the place of the extremes, their ties,
// signed zeros, NaN, undefined values and values above the empty minimum.
TEST(DataResultsTest, ScalarRangeOfAnyLengthIsThatOfTheValuesOneByOne) {
    // NaN, signed zeros and FLT_MAX are mixed into the fill so each special value meets every lane
    // position.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> fill = {0.0f, -0.0f, 2.0f, FLT_MAX, nan, 2.0e30f, -2.0f, 1.0e30f, -0.0f};
    // at = -1 runs each length once with only the fill values, without the injected extremes.
    for (int n = 0; n <= 21; ++n) {
        for (int at = -1; at < n; ++at) {
            SCOPED_TRACE("length " + std::to_string(n) + ", extremes at " + std::to_string(at));
            VTDataPartScalarResult result;
            result.SetNumResults(n, false);
            float* v = result.GetValueArray()->GetData();
            // Since 5 and 9 share no factor, i*5 mod 9 visits all nine fill entries in each run of
            // nine, in shuffled order.
            for (int i = 0; i < n; ++i) v[i] = fill[static_cast<size_t>((i * 5) % fill.size())];
            // A new least value and a tie of the largest after it.
            if (at >= 0) v[at] = -7.5f;
            if (at >= 0 && at + 3 < n) v[at + 3] = 2.0f;
            VTIndexedFloatRange expected;
            // The reference range folds the values in one at a time with Include, in index order.
            for (int i = 0; i < n; ++i) expected.Include(v[i], i);
            result.UpdateRange();
            const VTIndexedFloatRange& range = result.GetRange();
            // memcmp compares bits, so 0.0 and -0.0 count as different, and a NaN result can be
            // matched, which a float equality check would not allow.
            EXPECT_EQ(std::memcmp(&range.min, &expected.min, sizeof(float)), 0) << range.min << " " << expected.min;
            EXPECT_EQ(std::memcmp(&range.max, &expected.max, sizeof(float)), 0) << range.max << " " << expected.max;
            EXPECT_EQ(range.minIndex, expected.minIndex);
            EXPECT_EQ(range.maxIndex, expected.maxIndex);
        }
    }
}

// The mapping passed to GetRange picks which range of the first present part result is returned.
TEST(DataResultsTest, ScalarRangeByMappingFollowsTheFirstPartResult) {
    VTDataScalarResult container;
    EXPECT_FALSE(VTIsValidRange(container.GetRange(2)));  // no part: mapping 99 decides
    container.SetNumParts(2);
    VTDataPartScalarResult* part = MakeScalars({1.0f, 2.0f});
    part->SetMapping(VT_MAPPING_ELEMENT);
    // Slot 0 stays empty, so the part in slot 1 is the first one present, and its element mapping
    // decides the answers below.
    container.SetPartResult(1, part);
    // The container holds this same object, so node values added after SetPartResult are seen by
    // UpdateRange.
    part->SetNodeValues(new VTFloatArray);
    // Set grows the empty array to hold index 0, giving a node range of 5..5 at index 0.
    part->GetNodeValues()->Set(0, 5.0f);
    container.UpdateRange();
    ExpectRange(container.GetRange(VT_MAPPING_ELEMENT), 1.0f, 2.0f, 0, 1);
    ExpectRange(container.GetRange(VT_MAPPING_NODE), 5.0f, 5.0f, 0, 0);
    // No array backs the element-node mapping here, so its range stays invalid.
    EXPECT_FALSE(VTIsValidRange(container.GetRange(VT_MAPPING_ELEMENT_NODE)));

    // GetValues returns the element array for the part's own mapping, the node array for node
    // mapping, and null for a mapping with no array.
    EXPECT_EQ(part->GetValues(VT_MAPPING_ELEMENT), part->GetValueArray());
    EXPECT_EQ(part->GetValues(VT_MAPPING_NODE), part->GetNodeValues());
    EXPECT_EQ(part->GetValues(VT_MAPPING_ELEMENT_FACE), nullptr);
    // Dropping the node averages removes both the node array and its range.
    part->ClearNodeAverage();
    EXPECT_EQ(part->GetValues(VT_MAPPING_NODE), nullptr);
    EXPECT_FALSE(VTIsValidRange(part->GetRange(VT_MAPPING_NODE)));
}

TEST(DataResultsTest, MappedValuesOutsideTheArrayAreUndefined) {
    VTDataPartScalarResult r;
    // A new scalar part has no mapping and no values; reading any index yields FLT_MAX, the
    // undefined value.
    EXPECT_EQ(r.GetMapping(), VT_MAPPING_NOT_SET);
    EXPECT_EQ(r.GetMappedValue(0), FLT_MAX);
    // After sizing with true, slot 1 reads as FLT_MAX until it is written.
    ASSERT_TRUE(r.SetNumResults(3, true));
    EXPECT_EQ(r.GetMappedValue(1), FLT_MAX);
    r.SetValue(1, 2.5f);
    r.SetValue(3, 9.0f);  // beyond the count: nothing
    EXPECT_EQ(r.GetNumValues(), 3);
    EXPECT_FLOAT_EQ(r.GetMappedValue(1), 2.5f);
    // Indices at or past the count, negative ones and huge ones all read as undefined rather than
    // failing.
    EXPECT_EQ(r.GetMappedValue(3), FLT_MAX);
    EXPECT_EQ(r.GetMappedValue(-1), FLT_MAX);
    EXPECT_EQ(r.GetMappedValue(1000000), FLT_MAX);
    // Without an UpdateRange call, the range already holds 2.5 with indices -1, so SetValue widens
    // the range without recording a position; the rejected 9.0 is not included.
    ExpectRange(r.GetRange(), 2.5f, 2.5f, -1, -1);

    // SetAllValues also collapses the range to that one value.
    r.SetAllValues(7.0f);
    EXPECT_FLOAT_EQ(r.GetMappedValue(0), 7.0f);
    EXPECT_FLOAT_EQ(r.GetRange().min, 7.0f);
    EXPECT_FLOAT_EQ(r.GetRange().max, 7.0f);
}

TEST(DataResultsTest, ScalarValueArraysAreHandedOverAndCopied) {
    VTDataPartScalarResult source;
    source.SetMapping(VT_MAPPING_ELEMENT);
    auto* values = new VTFloatArray;
    values->Set(0, 1.0f);
    values->Set(1, 3.0f);
    source.SetValueArray(values);  // ownership passes, no copy
    EXPECT_EQ(source.GetValueArray(), values);
    source.SetNodeValues(new VTFloatArray);
    source.GetNodeValues()->Set(0, 8.0f);
    // The range is computed before the copy, so the target gets it without its own UpdateRange
    // call.
    source.UpdateRange();

    VTDataPartScalarResult target;
    target.SetMapping(VT_MAPPING_NODE);
    // Copy brings over the values, the node values and the range, while the target keeps its own
    // mapping.
    ASSERT_TRUE(target.Copy(source));
    EXPECT_EQ(target.GetMapping(), VT_MAPPING_NODE);  // the mapping is not copied
    EXPECT_EQ(target.GetNumValues(), 2);
    EXPECT_FLOAT_EQ(target.GetMappedValue(1), 3.0f);
    ASSERT_NE(target.GetNodeValues(), nullptr);
    EXPECT_FLOAT_EQ((*target.GetNodeValues())[0], 8.0f);
    // The copied range is 1..3 with indices 0 and 1, the same as the source's.
    ExpectRange(target.GetRange(), 1.0f, 3.0f, 0, 1);

    VTDataPartScalarResult empty;
    // Copying an empty source clears the target's node values and value count as well.
    ASSERT_TRUE(target.Copy(empty));
    EXPECT_EQ(target.GetNodeValues(), nullptr);
    EXPECT_EQ(target.GetNumValues(), 0);

    source.SetValueArray(nullptr);  // empties the owned array
    EXPECT_EQ(source.GetNumValues(), 0);
    // The part keeps its array object, now with no values, rather than a null pointer.
    EXPECT_NE(source.GetValueArray(), nullptr);
}

TEST(DataResultsTest, VectorRangeIsOverLengthsWithIndices) {
    VTDataVectorResult container;
    container.SetNumParts(1);
    // Lengths are 5 for (3,4,0) and 1 for (0,0,1); the undefined vector is skipped, so the range
    // is 1..5 with min index 1 and max index 0.
    container.SetPartResult(0, MakeVectors({VTVector(3, 4, 0), VTVector(0, 0, 1), VTUndefinedVector}));
    container.UpdateRange();
    ExpectRange(container.GetPartResult(0)->GetRange(), 1.0f, 5.0f, 1, 0);
    ExpectRange(container.GetRange(), 1.0f, 5.0f, 1, 0);
}

TEST(DataResultsTest, VectorRangeOfARefilledResultShowsOnlyTheNewValues) {
    VTDataVectorResult container;
    container.SetNumParts(1);
    container.SetPartResult(0, MakeVectors({VTVector(0, 0, 10), VTVector(0, 0, 2)}));
    container.UpdateRange();
    ExpectRange(container.GetRange(), 2.0f, 10.0f, 1, 0);

    // Replacing the part and updating gives 3..4, not 2..10, so the container range is rebuilt
    // from the parts rather than widened.
    container.SetPartResult(0, MakeVectors({VTVector(0, 3, 0), VTVector(0, 4, 0)}));
    container.UpdateRange();
    ExpectRange(container.GetRange(), 3.0f, 4.0f, 0, 1);
}

TEST(DataResultsTest, VectorArraysAreSizedResizedAndCopied) {
    VTDataPartVectorResult r;
    // A new vector part is mapped to nodes by default.
    EXPECT_EQ(r.GetMapping(), VT_MAPPING_NODE);
    EXPECT_TRUE(r.GetVector(0).IsUndefined());  // no vectors yet
    // A negative count is refused.
    EXPECT_FALSE(r.Realloc(-1, true));
    ASSERT_TRUE(r.Realloc(2, true));  // acts as SetNumVectors
    EXPECT_EQ(r.GetNumVectors(), 2);
    EXPECT_TRUE(r.GetVector(1).IsUndefined());
    r.SetVector(0, VTVector(1, 2, 3));
    // Growing to 4 keeps the stored vector and fills the new slots with undefined vectors.
    ASSERT_TRUE(r.Realloc(4, true));
    EXPECT_EQ(r.GetNumVectors(), 4);
    EXPECT_FLOAT_EQ(r.GetVector(0).z, 3.0f);
    EXPECT_TRUE(r.GetVector(3).IsUndefined());
    // Reallocating to zero frees the array, so the getter returns null.
    ASSERT_TRUE(r.Realloc(0, false));
    EXPECT_EQ(r.GetVectorArray(), nullptr);

    VTVectorArray source;
    source.Set(0, VTVector(5, 6, 7));
    // CopyVectors sizes the part to the source's single element.
    ASSERT_TRUE(r.CopyVectors(source));
    EXPECT_EQ(r.GetNumVectors(), 1);
    EXPECT_FLOAT_EQ(r.GetVector(0).y, 6.0f);
}

TEST(DataResultsTest, AllocationFailuresAreReported) {
    datatest::ConsoleCapture console;
    VTDataPartScalarResult scalars;
    VTDataPartVectorResult vectors;
    {
        // Inside this scope, the allocation needed to size the part fails.
        AllocFailures fail(1, 0);
        EXPECT_FALSE(scalars.SetNumResults(100, true));
    }
    // The failed allocation must also set the out-of-memory flag that VTCheckOutOfMemory reports.
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    // The logged message names both the failing method and the module, and the test checks for
    // each.
    EXPECT_NE(console.Text().find("VTDataPartScalarResult::SetNumResults()"), std::string::npos);
    EXPECT_NE(console.Text().find("VTODataResults"), std::string::npos);
    {
        AllocFailures fail(1, 0);
        EXPECT_FALSE(vectors.SetNumVectors(100, true));
    }
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    ASSERT_TRUE(vectors.SetNumVectors(2, true));
    {
        AllocFailures fail(1, 0);
        EXPECT_FALSE(vectors.Realloc(1000, true));
    }
    // A failed Realloc leaves the two existing vectors in place.
    EXPECT_EQ(vectors.GetNumVectors(), 2);  // unchanged
    EXPECT_NE(console.Text().find("VTDataPartVectorResult::Realloc()"), std::string::npos);

    VTVectorArray many;
    // Setting index 99 makes a 100-element source, so CopyVectors must allocate.
    many.Set(99, VTVector(1, 1, 1));
    VTDataPartVectorResult empty;
    {
        AllocFailures fail(1, 0);
        EXPECT_FALSE(empty.CopyVectors(many));
    }
    EXPECT_NE(console.Text().find("VTDataPartVectorResult::CopyVectors()"), std::string::npos);
    VTDataPartScalarResult source;
    // A 50-value source makes Copy allocate in the target.
    source.SetNumResults(50, true);
    {
        AllocFailures fail(1, 0);
        EXPECT_FALSE(scalars.Copy(source));
    }
    EXPECT_NE(console.Text().find("VTDataPartScalarResult::Copy()"), std::string::npos);
    EXPECT_TRUE(VTCheckOutOfMemory(true));
}

TEST(DataResultsTest, ContainersHoldOneReferencePerPartObject) {
    // A new part starts without references: the test's AddRef and the container's single reference
    // make the count 2 below.
    VTDataPartVectorResult* part = MakeVectors({VTVector(1, 0, 0)});
    VTRefCountClass::AddRef(part);  // the test's own reference
    {
        VTDataVectorResult container;
        container.SetNumParts(3);
        container.SetPartResult(1, part);
        // Storing the pointer already in the slot adds no second reference.
        container.SetPartResult(1, part);  // the same again: no second reference
        EXPECT_EQ(VTRefCountClass::GetRefCount(part), 2);
        // Slots not given a part stay null.
        EXPECT_EQ(container.GetPartResult(0), nullptr);
    }
    // Destroying the container dropped its one reference, leaving only the test's.
    EXPECT_EQ(VTRefCountClass::GetRefCount(part), 1);
    VTRefCountClass::Release(part);

    // GetID on a null pointer yields -1 for each of these container types.
    EXPECT_EQ(VTDataDisplacements::GetID(nullptr), -1);
    EXPECT_EQ(VTDataVisibilityResult::GetID(nullptr), -1);
    EXPECT_EQ(VTDataTransformations::GetID(nullptr), -1);
    VTDataTransformations t;
    ASSERT_TRUE(t.SetNumMatrices(2));
    VTMatrix4 m;
    m.SetIdentity();
    t.SetMatrix(1, m);
    EXPECT_EQ(t.GetNumMatrices(), 2);
    // Element 15 of a 4x4 identity is the last diagonal entry, 1, in either storage order.
    EXPECT_FLOAT_EQ(t.GetMatrix(1)[15], 1.0f);
}

// ---------------------------------------------------------------------------
// Displacements

class DisplacementTest : public ::testing::Test {
protected:
    // The displacements are (0,0,2) for node 0, length 2, and (0,1,0) for node 1, length 1.
    void SetUp() override {
        // Undeformed (0,0,0), (1,0,0); displaced by (0,0,2) and (0,1,0).
        undeformed = MakeNodes({VTVector(0, 0, 0), VTVector(1, 0, 0)});
        // The test keeps its own reference to the undeformed nodes; the displaced nodes are handed
        // to the part.
        VTRefCountClass::AddRef(undeformed);
        VTNodes* displaced = MakeNodes({VTVector(0, 0, 2), VTVector(1, 1, 0)});
        part = new VTDataPartDisplacements;
        VTRefCountClass::AddRef(part);
        part->SetNodes(displaced);
    }
    // Releases the two references taken in SetUp.
    void TearDown() override {
        VTRefCountClass::Release(part);
        VTRefCountClass::Release(undeformed);
    }
    VTNodes* undeformed = nullptr;
    VTDataPartDisplacements* part = nullptr;
};

TEST_F(DisplacementTest, RangeIsOverDisplacementLengths) {
    // Lengths 2 and 1 give the range 1..2, with min at node 1 and max at node 0.
    part->ComputeRange(undeformed);
    ExpectRange(part->GetRange(), 1.0f, 2.0f, 1, 0);

    VTDataPartDisplacements same;
    // Positions equal to the undeformed ones give zero-length displacements, so the range is 0..0.
    same.SetNodes(MakeNodes({VTVector(0, 0, 0), VTVector(1, 0, 0)}));
    same.ComputeRange(undeformed);
    EXPECT_FLOAT_EQ(same.GetRange().min, 0.0f);
    EXPECT_FLOAT_EQ(same.GetRange().max, 0.0f);

    VTDataPartDisplacements none;
    // A part with no node positions also yields 0..0 instead of an invalid range.
    none.SetNodes(new VTNodes(false, false));
    none.ComputeRange(undeformed);
    EXPECT_FLOAT_EQ(none.GetRange().min, 0.0f);
    EXPECT_FLOAT_EQ(none.GetRange().max, 0.0f);
}

TEST_F(DisplacementTest, ScalingWithoutVectorsPlacesNodesAtUndeformedPlusFactorTimesDisplacement) {
    // Factor 3: node 0 = (0,0,0) + 3*(0,0,2) = (0,0,6); node 1 = (1,0,0) + 3*(0,1,0) = (1,3,0).
    ASSERT_TRUE(part->SetScaleFactor(3.0f, undeformed, nullptr));
    EXPECT_FLOAT_EQ(part->GetScaleFactor(), 3.0f);
    ExpectNode(*part->GetNodes(), 0, 0, 0, 6);
    ExpectNode(*part->GetNodes(), 1, 1, 3, 0);
    VTBoundingBox box;
    // The cached bounding box is refreshed to the scaled positions.
    ASSERT_NE(part->GetNodes()->GetCachedBoundingBox(&box), nullptr);
    EXPECT_FLOAT_EQ(box.max.y, 3.0f);
    EXPECT_FLOAT_EQ(box.max.z, 6.0f);

    // Factor 0 gives the undeformed shape; factor 1 brings the displaced one back.
    ASSERT_TRUE(part->SetScaleFactor(0.0f, undeformed, nullptr));
    ExpectNode(*part->GetNodes(), 0, 0, 0, 0);
    ExpectNode(*part->GetNodes(), 1, 1, 0, 0);
    part->GetNodes()->GetCachedBoundingBox(&box);
    EXPECT_FLOAT_EQ(box.max.z, 0.0f);
    ASSERT_TRUE(part->SetScaleFactor(1.0f, undeformed, nullptr));
    EXPECT_FLOAT_EQ(part->GetScaleFactor(), 1.0f);
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);
    ExpectNode(*part->GetNodes(), 1, 1, 1, 0);
    // A negative factor flips the displacement: z = 0 + (-0.5)*2 = -1.
    ASSERT_TRUE(part->SetScaleFactor(-0.5f, undeformed, nullptr));
    ExpectNode(*part->GetNodes(), 0, 0, 0, -1);

    // A copy scales on from the same unscaled displacements.
    VTDataPartDisplacements copy;
    ASSERT_TRUE(copy.Copy(*part));
    // The copy owns its own node object, so scaling it leaves the original's positions alone.
    EXPECT_NE(copy.GetNodes(), part->GetNodes());
    ASSERT_TRUE(copy.SetScaleFactor(0.0f, undeformed, nullptr));
    ASSERT_TRUE(copy.SetScaleFactor(2.0f, undeformed, nullptr));
    // Going from -0.5 to 0 and then to 2 still recovers (0,0,2), giving z = 4 while the original
    // stays at -1.
    ExpectNode(*copy.GetNodes(), 0, 0, 0, 4);
    ExpectNode(*part->GetNodes(), 0, 0, 0, -1);
}

TEST_F(DisplacementTest, AFailedRescaleLeavesThePositions) {
    datatest::ConsoleCapture console;
    {
        AllocFailures fail(1, 0);
        EXPECT_FALSE(part->SetScaleFactor(2.0f, undeformed, nullptr));
    }
    EXPECT_TRUE(VTCheckOutOfMemory(true));
    // A failed rescale keeps factor 1 and the node positions, so a later retry scales from the
    // same state.
    EXPECT_FLOAT_EQ(part->GetScaleFactor(), 1.0f);
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);
    ASSERT_TRUE(part->SetScaleFactor(2.0f, undeformed, nullptr));
    ExpectNode(*part->GetNodes(), 0, 0, 0, 4);
}

TEST_F(DisplacementTest, NothingToScaleFromAStoredFactorZeroOrTheSameFactor) {
    part->SetStoredScaleFactor(0.0f);  // the positions were given for factor 0
    // Positions given for factor 0 carry no displacement to scale, so the call succeeds but
    // changes neither the factor nor the nodes.
    ASSERT_TRUE(part->SetScaleFactor(2.0f, undeformed, nullptr));
    EXPECT_FLOAT_EQ(part->GetScaleFactor(), 0.0f);
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);

    part->SetStoredScaleFactor(1.0f);
    // Asking for the stored factor leaves the positions as they are.
    ASSERT_TRUE(part->SetScaleFactor(1.0f, undeformed, nullptr));
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);
    EXPECT_TRUE(part->SetScaleFactor(5.0f, nullptr, nullptr));  // no undeformed nodes
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);
    // Without undeformed nodes the call reports success and keeps factor 1.
    EXPECT_FLOAT_EQ(part->GetScaleFactor(), 1.0f);
}

TEST_F(DisplacementTest, ScalingWithAVectorResultUsesItsVectors) {
    VTDataPartVectorResult* vectors = MakeVectors({VTVector(0, 0, 1), VTVector(2, 0, 0)});
    // With a vector result, node = undeformed + factor * vector, so factor 0 puts node 1 back at
    // (1,0,0).
    ASSERT_TRUE(part->SetScaleFactor(0.0f, undeformed, vectors));
    ExpectNode(*part->GetNodes(), 1, 1, 0, 0);
    ASSERT_TRUE(part->SetScaleFactor(2.0f, undeformed, vectors));
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);
    // Factor 2: node 1 = (1,0,0) + 2*(2,0,0) = (5,0,0); node 0 = 2*(0,0,1) = (0,0,2).
    ExpectNode(*part->GetNodes(), 1, 5, 0, 0);
    EXPECT_FLOAT_EQ(part->GetScaleFactor(), 2.0f);
    VTBoundingBox box;
    part->GetNodes()->GetCachedBoundingBox(&box);
    EXPECT_FLOAT_EQ(box.max.x, 5.0f);
    VTRefCountClass::Release(vectors);

    // The positions given at first are still known to a rescale without vectors.
    ASSERT_TRUE(part->SetScaleFactor(1.0f, undeformed, nullptr));
    // Back at factor 1 without vectors, node 1 returns to (1,1,0), so the originally given
    // displacements were kept apart from the vector-driven positions.
    ExpectNode(*part->GetNodes(), 0, 0, 0, 2);
    ExpectNode(*part->GetNodes(), 1, 1, 1, 0);
}

TEST_F(DisplacementTest, ContainerScalesAndRangesEveryPartOfTheGeometry) {
    VTDataFEMGeometry* geometry = new VTDataFEMGeometry;
    VTRefCountClass::AddRef(geometry);
    VTDataFEMPart* femPart = new VTDataFEMPart;
    femPart->SetID(1);
    femPart->SetNodes(undeformed);
    geometry->AddPart(femPart);
    // The second geometry part has no nodes and no displacements, and ranging or scaling must skip
    // it.
    geometry->AddPart(new VTDataFEMPart);  // a second part without nodes or displacements

    VTDataDisplacements container;
    // The first added part lands at index 0; growing to two parts afterwards keeps it.
    ASSERT_EQ(container.AddPartDisplacements(part), 0);
    container.SetNumParts(2);
    container.ComputeRange(*geometry, true);
    ExpectRange(container.GetRange(), 1.0f, 2.0f, 1, 0);

    // The container scales each part against its geometry part's undeformed nodes.
    container.SetScaleFactor(2.0f, *geometry, nullptr);
    ExpectNode(*part->GetNodes(), 0, 0, 0, 4);
    // With false, the stored part ranges are reused, so the 1..2 range from before scaling
    // remains.
    container.ComputeRange(*geometry, false);  // the part ranges are kept
    ExpectRange(container.GetRange(), 1.0f, 2.0f, 1, 0);
    container.ComputeRange(*geometry, true);
    // Recomputed after scaling by 2: node 0 length 4, node 1 length 2, giving 2..4.
    ExpectRange(container.GetRange(), 2.0f, 4.0f, 1, 0);
    VTRefCountClass::Release(geometry);
}

// ---------------------------------------------------------------------------
// Element results

namespace {

// Counts destructor calls, so the tests can see when a slot deletes a record.
int g_deleted3D = 0;
struct CountedRecord3D : VTDataElementResult3D {
    ~CountedRecord3D() override { ++g_deleted3D; }
};
int g_deleted1D = 0;
struct CountedRecord1D : VTDataElementResult1D {
    ~CountedRecord1D() override { ++g_deleted1D; }
};

}  // namespace

TEST(DataElementResultsTest, RecordsAreOwnedByTheirSlots) {
    g_deleted1D = g_deleted3D = 0;
    {
        VTDataPartElementResult part;
        ASSERT_TRUE(part.SetNumElements1D(3));
        // Valid slots are 0..2, so index 3 and -1 both return null.
        EXPECT_EQ(part.GetElementResult1D(3), nullptr);  // the count as index
        EXPECT_EQ(part.GetElementResult1D(-1), nullptr);
        EXPECT_EQ(part.GetTotalNumValues1D(), 0);

        auto* record = new CountedRecord1D;
        part.SetElementResult1D(1, record);
        // Setting the record already in the slot does not delete it.
        part.SetElementResult1D(1, record);  // the same again: kept
        EXPECT_EQ(g_deleted1D, 0);
        EXPECT_TRUE(record->AddValue(VTVector(0, 0, 0), 1.5f));
        EXPECT_TRUE(record->AddValue(VTVector(1, 0, 0), FLT_MAX));
        // The total counts every stored value, the FLT_MAX one included.
        EXPECT_EQ(part.GetTotalNumValues1D(), 2);
        EXPECT_FLOAT_EQ(part.GetElementResult1D(1)->GetValue(0), 1.5f);
        part.SetElementResult1D(1, new CountedRecord1D);  // replaces and deletes
        EXPECT_EQ(g_deleted1D, 1);
        // The record is deleted even though the slot does not exist, so ownership passes to the
        // part whatever the index.
        part.SetElementResult1D(3, new CountedRecord1D);  // no such slot: not kept
        EXPECT_EQ(g_deleted1D, 2);
        EXPECT_EQ(part.GetNumElements1D(), 3);

        ASSERT_TRUE(part.SetNumElements3D(4));
        // Slot 1 stays empty.
        for (int i : {0, 2, 3}) part.SetElementResult3D(i, new CountedRecord3D);
        part.GetElementResult3D(2)->AddValue(VTVector(1, 2, 3), VTVector(0, 0, 1), 42);
        EXPECT_EQ(part.GetTotalNumValues3D(), 1);
        EXPECT_EQ(part.GetElementResult3D(2)->GetIntValue(0), 42);
        // Shrinking to 3 deletes only the record in slot 3.
        ASSERT_TRUE(part.SetNumElements3D(3));
        EXPECT_EQ(g_deleted3D, 1);
        ASSERT_TRUE(part.SetNumElements3D(0));
        // Shrinking to 0 deletes slots 0 and 2; empty slot 1 adds nothing, for 3 in all.
        EXPECT_EQ(g_deleted3D, 3);
        EXPECT_EQ(part.GetElementResult3D(0), nullptr);
    }
    // The part's destructor deleted the record left in 1D slot 1, the third 1D deletion.
    EXPECT_EQ(g_deleted1D, 3);
}

TEST(DataElementResultsTest, NewPartResultClipsNothing) {
    VTDataPartElementResult part;
    EXPECT_TRUE(part.IsElementBound());
    EXPECT_FLOAT_EQ(part.GetSize(), 1.0f);
    EXPECT_EQ(part.GetColor(), VTColorUbyte(255, 255, 255));
    for (int axis = 0; axis < 3; ++axis)
        for (float c : {-1e30f, -1.0f, 0.0f, 1e30f}) EXPECT_TRUE(part.GetClipRange(axis).Contains(c));
    VTDataElementResult1D record;
    // A new record uses natural coordinates and is not clipped.
    EXPECT_TRUE(record.IsNaturalCoordinates());
    EXPECT_FALSE(record.IsClipped());
}

TEST(DataElementResultsTest, AFailedAddLeavesNoPartOfThePoint) {
    VTDataElementResult1D r1;
    {
        AllocFailures fail(1, 1);  // the position grows, the value cannot
        EXPECT_FALSE(r1.AddValue(VTVector(1, 2, 3), 4.0f));
    }
    // The position that did grow was taken back, so positions and values stay the same length.
    EXPECT_EQ(r1.GetPositions().GetNumItems(), 0);
    EXPECT_EQ(r1.GetNumValues(), 0);
    EXPECT_TRUE(r1.AddValue(VTVector(5, 6, 7), 4.0f));
    EXPECT_EQ(r1.GetPositions().GetNumItems(), 1);
    EXPECT_FLOAT_EQ(r1.GetPosition(0).x, 5.0f);

    // The position, the vector or the int cannot grow: nothing of the point stays.
    for (int skip : {0, 1, 2}) {
        VTDataElementResult3D r3;
        datatest::ConsoleCapture console;  // the int array logs its own failure
        {
            AllocFailures fail(1, skip);
            EXPECT_FALSE(r3.AddValue(VTVector(1, 2, 3), VTVector(0, 1, 0), 7)) << "skip " << skip;
        }
        EXPECT_EQ(r3.GetNumValues(), 0) << "skip " << skip;
        // After the failure, the next add starts again at index 0.
        EXPECT_TRUE(r3.AddValue(VTVector(9, 9, 9), VTVector(0, 0, 9), 9));
        EXPECT_EQ(r3.GetNumValues(), 1);
        EXPECT_FLOAT_EQ(r3.GetPosition(0).x, 9.0f) << "skip " << skip;
        EXPECT_FLOAT_EQ(r3.GetVector(0).z, 9.0f) << "skip " << skip;
        EXPECT_EQ(r3.GetIntValue(0), 9) << "skip " << skip;
    }
    // Clears the out-of-memory flag left by the loop; the result is not needed.
    VTCheckOutOfMemory(true);
    VTDataElementResult3D r3;
    EXPECT_TRUE(r3.AddValue(VTVector(1, 2, 3), VTVector(0, 1, 0), 7));
    // Two adds keep the position, vector and int arrays aligned by index.
    EXPECT_TRUE(r3.AddValue(VTVector(4, 5, 6), VTVector(0, 0, 1), 8));
    EXPECT_EQ(r3.GetNumValues(), 2);
    EXPECT_FLOAT_EQ(r3.GetPosition(1).x, 4.0f);
    EXPECT_FLOAT_EQ(r3.GetVector(0).y, 1.0f);
    EXPECT_EQ(r3.GetIntValue(0), 7);
    EXPECT_EQ(r3.GetIntValue(1), 8);
}

TEST(DataElementResultsTest, ContainerReleasesPartResultsBeyondTheNewCount) {
    VTDataElementResult container;
    // A new container's result ID is (-1,-1).
    EXPECT_EQ(container.GetResultID(), VTResultID(-1, -1));
    auto* a = new VTDataPartElementResult;
    auto* b = new VTDataPartElementResult;
    // The test holds its own reference to b, so b survives when the container lets it go.
    VTRefCountClass::AddRef(b);
    ASSERT_TRUE(container.SetNumParts(2));
    container.SetPartResult(0, a);
    container.SetPartResult(1, b);
    EXPECT_EQ(VTRefCountClass::GetRefCount(b), 2);
    ASSERT_TRUE(container.SetNumParts(1));
    // Shrinking to one part releases the container's reference to b, while a stays in slot 0.
    EXPECT_EQ(VTRefCountClass::GetRefCount(b), 1);
    EXPECT_EQ(container.GetPartResult(0), a);
    VTRefCountClass::Release(b);
}
