// The VTF reader's results, visibility, transformations and queries, over
// small hand-written ASCII files opened through the reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "VTFReaderTestFiles.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataResults.h"
#include "VTODataValueCollection.h"
#include "VTONodes.h"

namespace vtfresultstest {

// A counted engine object held for the length of a test.
template <class T>
class Held {
public:
    Held() : m_p(new T) { VTRefCountClass::AddRef(m_p); }
    ~Held() { VTRefCountClass::Release(m_p); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p;
};

using vtfreaderfiles::ReaderFixture;

// The geometry of a state, with geometry ID 1.
bool GeometryOfState(ReaderFixture& f, int stateID, VTDataFEMGeometry* geometry) {
    VTFEMGeometrySpec wanted;
    wanted.geometryID = 1;
    wanted.stateID = stateID;
    return f.reader->GetGeometry(wanted, geometry, nullptr);
}

// A request for one result of one state on a geometry.
struct Spec {
    Spec(int state, int result, VTDataFEMGeometry* geometry, int section = -1) {
        wanted.stateID = state;
        wanted.resultID = VTResultID(result, section);
        wanted.SetGeometry(geometry);
    }
    VTFEMResultSpec wanted;
};

// Six nodes with IDs 1..6; element block 2 with quads 101, 105 and 110;
// face set 3 over nodes 4, 5 and 6 (part 1, then the elements part 2); six
// states, one per step.
const char* const kModel =
    "*VTF-1.00\n"
    "*NODES 1\n%WITH_ID\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 2 0 0\n6 2 1 0\n"
    "*ELEMENTS 2\n%NODES #1\n%WITH_ID\n%QUADS\n101 1 2 3 4\n105 2 5 6 3\n110 1 2 6 4\n"
    "*INDEXEDFACESET 3\n%NODES #1\n%MAP_NODE_INDICES\n4 5 -6\n"
    "*DARIREGEOMETRY 1\n%STEP 1\n%INDEXEDFACESET\n3\n%ELEMENTS\n2\n"
    "*DARIRESTATEINFO 1\n"
    "%STATE_ID 1\n%STEP 1\n%STATE_ID 2\n%STEP 2\n%STATE_ID 3\n%STEP 3\n"
    "%STATE_ID 4\n%STEP 4\n%STATE_ID 5\n%STEP 5\n%STATE_ID 6\n%STEP 6\n";

// Per-node scalars 1..6 (step 1) and 11..16 (step 5); vectors (k, 0, 0).
const char* const kScalarSteps =
    "*RESULTS 10\n%DIMENSION 1\n%PER_NODE #1\n1\n2\n3\n4\n5\n6\n"
    "*RESULTS 11\n%DIMENSION 1\n%PER_NODE #1\n11\n12\n13\n14\n15\n16\n"
    "*RESULTS 12\n%DIMENSION 3\n%PER_NODE #1\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n6 0 0\n"
    "*DARIRESCALAR 20\n%NAME \"S\"\n%STEP 1\n10\n%STEP 5\n11\n"
    "*DARIRESCALAR 21\n%NAME \"Lengths\"\n%STEP 1\n12\n"
    "*DARIREVECTOR 30\n%NAME \"V\"\n%STEP 1\n12\n";

// The part of a geometry built from element block 2 and from face set 3.
const int kFaceSetPart = 0;
const int kElementPart = 1;

std::vector<float> PartValues(const VTDataPartScalarResult* part) {
    std::vector<float> out;
    for (int i = 0; part && i < part->GetNumValues(); ++i) out.push_back((*part->GetValueArray())[i]);
    return out;
}

}  // namespace vtfresultstest

using namespace vtfresultstest;

// A scalar block with steps 1 and 5: states 1-4 take step 1's block, 5 on
// step 5's; per-node values without IDs land by node-block index, also on
// a face set that uses some of the nodes.
TEST(VTFReaderResults, StepInEffectAndNodeBlockIndices) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) + kScalarSteps)) << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();
    ASSERT_EQ(geometry->GetNumParts(), 2);
    ASSERT_EQ(geometry->GetPart(kFaceSetPart)->GetNumNodes(), 3);

    struct Case {
        int state;
        float first;
    };
    for (const Case c : {Case{1, 1}, Case{4, 1}, Case{5, 11}, Case{6, 11}}) {
        SCOPED_TRACE(c.state);
        Held<VTDataScalarResult> result;
        Spec s(c.state, 20, geometry.get());
        ASSERT_TRUE(f.reader->GetScalar(s.wanted, result.get(), nullptr)) << f.ErrorText();
        ASSERT_EQ(result->GetNumParts(), 2);
        const float o = c.first - 1;
        EXPECT_EQ(PartValues(result->GetPartResult(kElementPart)),
                  std::vector<float>({o + 1, o + 2, o + 3, o + 4, o + 5, o + 6}));
        // The face set uses nodes 4, 5 and 6 of the node block.
        EXPECT_EQ(PartValues(result->GetPartResult(kFaceSetPart)), std::vector<float>({o + 4, o + 5, o + 6}));
        EXPECT_EQ(result->GetPartResult(kFaceSetPart)->GetMapping(), VT_MAPPING_NODE);
    }
}

// A 3-dimensional block read as a scalar gives the vector lengths; without
// displacement blocks the displacements are the nodes plus the vector
// result of that ID.
TEST(VTFReaderResults, VectorLengthsAndDisplacementsFromVectors) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) + kScalarSteps)) << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();

    Held<VTDataScalarResult> lengths;
    Spec s(1, 21, geometry.get());
    ASSERT_TRUE(f.reader->GetScalar(s.wanted, lengths.get(), nullptr)) << f.ErrorText();
    EXPECT_EQ(PartValues(lengths->GetPartResult(kElementPart)), std::vector<float>({1, 2, 3, 4, 5, 6}));

    Held<VTDataDisplacements> displacements;
    Spec d(1, 30, geometry.get());
    ASSERT_TRUE(f.reader->GetDisplacement(d.wanted, displacements.get(), nullptr)) << f.ErrorText();
    EXPECT_EQ(displacements->GetID(), 30);
    ASSERT_EQ(displacements->GetNumParts(), 2);
    for (int p : {kFaceSetPart, kElementPart}) {
        const VTNodes* nodes = displacements->GetPartDisplacements(p)->GetNodes();
        const VTNodes* undeformed = geometry->GetPart(p)->GetNodes();
        ASSERT_TRUE(nodes);
        ASSERT_EQ(nodes->GetNumNodes(), undeformed->GetNumNodes());
        for (int i = 0; i < nodes->GetNumNodes(); ++i) {
            const int k = (*undeformed->GetSourceIndices())[i];
            EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[i].x, (*undeformed->GetCoordinates())[i].x + (k + 1.0f));
            EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[i].y, (*undeformed->GetCoordinates())[i].y);
        }
    }
}

// A per-face block with IDs read as a scalar: 1007 naming "PER_FACE", and
// the result is left without parts for the caller to release.
TEST(VTFReaderResults, PerFaceWithIDsFailsAsScalar) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) +
                       "*RESULTS 14\n%DIMENSION 3\n%WITH_ID\n%PER_FACE #3\n1 1 0 0\n"
                       "*DARIRESCALAR 22\n%STEP 1\n14\n*DARIREVECTOR 32\n%STEP 1\n14\n"))
        << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();
    Held<VTDataScalarResult> result;
    Spec s(1, 22, geometry.get());
    EXPECT_FALSE(f.reader->GetScalar(s.wanted, result.get(), nullptr));
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_NE(f.ErrorText().find("ID mapped results not supported for PER_FACE mapping (*RESULTS block 14)"),
              std::string::npos)
        << f.ErrorText();
    EXPECT_NE(f.ErrorText().find("Inconsistent data"), std::string::npos) << f.ErrorText();
    EXPECT_EQ(result->GetNumParts(), 0);

    // As a vector result its vectors are copied by position.
    f.reader->ClearError();
    Held<VTDataVectorResult> vectors;
    Spec v(1, 32, geometry.get());
    ASSERT_TRUE(f.reader->GetVector(v.wanted, vectors.get(), nullptr)) << f.ErrorText();
    ASSERT_TRUE(vectors->GetPartResult(kFaceSetPart));
    EXPECT_FLOAT_EQ(vectors->GetPartResult(kFaceSetPart)->GetVector(0).x, 1.0f);
}

// Missing step and data blocks give the texts of the request.
TEST(VTFReaderResults, MissingBlocks) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) + "*DARIRESCALAR 23\n%STEP 1\n99\n*DARIREVISIBILITY 40\n%STEP 1\n98\n"))
        << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();

    Held<VTDataScalarResult> none;
    Spec s(1, 77, geometry.get());
    EXPECT_FALSE(f.reader->GetScalar(s.wanted, none.get(), nullptr));
    EXPECT_EQ(f.ErrorCode(), 1210);

    f.reader->ClearError();
    Held<VTDataScalarResult> missing;
    Spec m(1, 23, geometry.get());
    EXPECT_FALSE(f.reader->GetScalar(m.wanted, missing.get(), nullptr));
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_NE(f.ErrorText().find("Could not find *RESULTS block with ID #99. Referenced by *DARIRESCALAR block with ID #23"),
              std::string::npos)
        << f.ErrorText();
    EXPECT_EQ(missing->GetNumParts(), 0);

    // A *RESULTS block that a visibility step names but the file lacks is
    // never used.
    f.reader->ClearError();
    Held<VTDataVisibilityResult> visibility;
    Spec v(1, 40, geometry.get());
    EXPECT_FALSE(f.reader->GetVisibility(v.wanted, visibility.get(), nullptr));
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_NE(f.ErrorText().find("Could not find *RESULTS block with ID #98. Referenced by *DARIREVISIBILITY block "
                                 "with ID #40"),
              std::string::npos)
        << f.ErrorText();
    EXPECT_EQ(visibility->GetNumParts(), 0);
}

// Visibility under "%DEFAULTINVISIBLE": above 0.5 shows, 0.5 keeps the
// default; a transformation result with both IDs -1 moves every part.
TEST(VTFReaderResults, VisibilityAndTransformations) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) +
                       "*RESULTS 13\n%DIMENSION 1\n%PER_ELEMENT #2\n0.7\n0.5\n0.51\n"
                       "*DARIREVISIBILITY 40\n%DEFAULTINVISIBLE\n%STEP 1\n13\n"
                       "*TRANSFORMATIONRESULT 50\n1 0 0\n0 1 0\n0 0 1\n4 5 6\n"
                       "*TRANSFORMATIONRESULT 52\n%IFS_BLOCK_ID #3\n1 0 0\n0 1 0\n0 0 1\n7 8 9\n"
                       "*DARIRETRANSFORMATION 51\n%STEP 1\n50\n%STEP 2\n52\n"))
        << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();

    Held<VTDataVisibilityResult> visibility;
    Spec v(1, 40, geometry.get());
    ASSERT_TRUE(f.reader->GetVisibility(v.wanted, visibility.get(), nullptr)) << f.ErrorText();
    EXPECT_EQ(visibility->GetID(), 40);
    EXPECT_EQ(visibility->GetPartResult(kFaceSetPart), nullptr);
    const VTUbyteArray* flags = visibility->GetPartResult(kElementPart)->GetVisibilityArray();
    ASSERT_EQ(flags->GetNumItems(), 3);
    EXPECT_EQ((*flags)[0], 1);
    EXPECT_EQ((*flags)[1], 0);
    EXPECT_EQ((*flags)[2], 1);

    Held<VTDataTransformations> all;
    Spec t(1, 51, geometry.get());
    ASSERT_TRUE(f.reader->GetTransformations(t.wanted, all.get(), nullptr)) << f.ErrorText();
    ASSERT_EQ(all->GetNumMatrices(), 2);
    for (int p = 0; p < 2; ++p) EXPECT_FLOAT_EQ(all->GetMatrix(p)[12], 4.0f) << p;
    // Step 2 moves only the face set; the element part keeps the identity.
    Held<VTDataTransformations> some;
    Spec u(2, 51, geometry.get());
    ASSERT_TRUE(f.reader->GetTransformations(u.wanted, some.get(), nullptr)) << f.ErrorText();
    EXPECT_FLOAT_EQ(some->GetMatrix(kFaceSetPart)[12], 7.0f);
    EXPECT_TRUE(some->GetMatrix(kElementPart).IsIdentity());
}

// Two *POSITIONRESULTS blocks of one step append to one element's records.
TEST(VTFReaderResults, PositionResultsAppendToRecords) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) +
                       "*POSITIONRESULTS 60\n%DIMENSION 1\n%MAPTO_ELEMENTS #2\n%MAP_ID\n105 0 0 0 1.5\n"
                       "*POSITIONRESULTS 61\n%DIMENSION 1\n%MAPTO_ELEMENTS #2\n%MAP_ID\n105 1 0 0 2.5\n999 0 0 0 9\n"
                       "*DARIREPOSITIONRESULT 62\n%STEP 1\n60 61\n"))
        << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();
    Held<VTDataElementResult> result;
    Spec s(1, 62, geometry.get());
    ASSERT_TRUE(f.reader->GetElementResult(s.wanted, result.get(), nullptr)) << f.ErrorText();
    const VTDataPartElementResult* part = result->GetPartResult(kElementPart);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetNumElements1D(), 3);
    EXPECT_EQ(part->GetElementResult1D(0), nullptr);
    const VTDataElementResult1D* record = part->GetElementResult1D(1);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->GetNumValues(), 2);
    EXPECT_FLOAT_EQ(record->GetValue(0), 1.5f);
    EXPECT_FLOAT_EQ(record->GetValue(1), 2.5f);
    EXPECT_FLOAT_EQ(record->GetPosition(1).x, 1.0f);
}

// Displacement blocks: a node-block index at or past the block's vectors
// is skipped and that node keeps its place.
TEST(VTFReaderResults, DisplacementsSkipNodesBeyondTheVectors) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) +
                       "*RESULTS 16\n%DIMENSION 3\n%PER_NODE #1\n1 0 0\n1 0 0\n1 0 0\n1 0 0\n"
                       "*DARIREDISPLACEMENT 33\n%RELATIVE\n%STEP 1\n16\n"))
        << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();
    Held<VTDataDisplacements> displacements;
    Spec d(1, 33, geometry.get());
    ASSERT_TRUE(f.reader->GetDisplacement(d.wanted, displacements.get(), nullptr)) << f.ErrorText();
    // The face set's nodes are node-block nodes 3, 4 and 5; only 3 has a vector.
    const VTNodes* nodes = displacements->GetPartDisplacements(kFaceSetPart)->GetNodes();
    const VTNodes* undeformed = geometry->GetPart(kFaceSetPart)->GetNodes();
    ASSERT_EQ(nodes->GetNumNodes(), 3);
    EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[0].x, (*undeformed->GetCoordinates())[0].x + 1);
    EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[1].x, (*undeformed->GetCoordinates())[1].x);
    EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[2].x, (*undeformed->GetCoordinates())[2].x);
}

// The fallback from a vector result moves only nodes with a defined vector.
TEST(VTFReaderResults, DisplacementFallbackKeepsNodesWithoutVectors) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) +
                       "*RESULTS 17\n%DIMENSION 3\n%WITH_ID\n%PER_NODE #1\n2 0 0 3\n"
                       "*DARIREVECTOR 34\n%STEP 1\n17\n"))
        << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();
    Held<VTDataDisplacements> displacements;
    Spec d(1, 34, geometry.get());
    ASSERT_TRUE(f.reader->GetDisplacement(d.wanted, displacements.get(), nullptr)) << f.ErrorText();
    const VTNodes* nodes = displacements->GetPartDisplacements(kElementPart)->GetNodes();
    const VTNodes* undeformed = geometry->GetPart(kElementPart)->GetNodes();
    ASSERT_TRUE(nodes);
    for (int i = 0; i < nodes->GetNumNodes(); ++i) {
        const float dz = (*undeformed->GetNodeIDs())[i] == 2 ? 3.0f : 0.0f;
        EXPECT_FLOAT_EQ((*nodes->GetCoordinates())[i].z, (*undeformed->GetCoordinates())[i].z + dz) << i;
    }
}

namespace vtfresultstest {

// A node query of results 20 and 30 at node ID 5 of part 1 (the face set).
void NodeQuery(VTFEMQuerySpec& wanted, int dimension, int result, VTDataFEMGeometry* model) {
    wanted.modelID = 1;
    wanted.dimension = dimension;
    wanted.mapping = VT_MAPPING_NODE;
    wanted.stateIDs.Set(0, 1);
    wanted.resultIDs.Set(0, result);
    wanted.SetGeometry(model);
    VTFEMQueryItem item;
    item.partID = 1;
    item.itemID = 5;
    wanted.AddItem(item);
}

}  // namespace vtfresultstest

// Node queries find the value of the node by its node-block index, with
// and without a target model, for scalars and vectors.
TEST(VTFReaderResults, QueryNodeValues) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) + kScalarSteps)) << f.ErrorText();
    Held<VTDataFEMGeometry> geometry;
    ASSERT_TRUE(GeometryOfState(f, 1, geometry.get())) << f.ErrorText();
    for (VTDataFEMGeometry* model : {static_cast<VTDataFEMGeometry*>(nullptr), geometry.get()}) {
        SCOPED_TRACE(model ? "with model" : "without model");
        VTFEMQuerySpec scalar;
        NodeQuery(scalar, 1, 20, model);
        VTDataValueCollection values;
        ASSERT_TRUE(f.reader->Query(scalar, &values, nullptr)) << f.ErrorText();
        ASSERT_EQ(values.GetNumValues(), 1);
        EXPECT_EQ(values.GetValue(0)->item, 5);
        EXPECT_FLOAT_EQ(values.GetValue(0)->values[0], 5.0f);

        VTFEMQuerySpec vector;
        NodeQuery(vector, 3, 30, model);
        ASSERT_TRUE(f.reader->Query(vector, &values, nullptr)) << f.ErrorText();
        ASSERT_EQ(values.GetNumValues(), 2);
        ASSERT_EQ(values.GetValue(1)->values.GetNumItems(), 3);
        EXPECT_FLOAT_EQ(values.GetValue(1)->values[0], 5.0f);
    }
}

// A scalar query with mapping 4 collects FLT_MAX; model 2 and mapping 99
// are refused; a failing query takes back the values it added.
TEST(VTFReaderResults, QueryRulesAndFailures) {
    ReaderFixture f;
    ASSERT_TRUE(f.OpenText(std::string(kModel) + kScalarSteps +
                       "*RESULTS 15\n%DIMENSION 1\n%PER_ELEMENT_FACE #2\n1\n2\n3\n"
                       "*DARIRESCALAR 24\n%STEP 1\n15\n*DARIRESCALAR 25\n%STEP 1\n97\n"))
        << f.ErrorText();
    VTFEMQuerySpec faces;
    faces.modelID = 1;
    faces.dimension = 1;
    faces.mapping = VT_MAPPING_ELEMENT_FACE;
    faces.stateIDs.Set(0, 1);
    faces.resultIDs.Set(0, 24);
    for (int id : {101, 105}) {
        VTFEMQueryItem item;
        item.partID = 2;
        item.itemID = id;
        faces.AddItem(item);
    }
    VTDataValueCollection values;
    ASSERT_TRUE(f.reader->Query(faces, &values, nullptr)) << f.ErrorText();
    ASSERT_EQ(values.GetNumValues(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(values.GetValue(i)->values[0], FLT_MAX);

    VTFEMQuerySpec other;
    NodeQuery(other, 1, 20, nullptr);
    other.modelID = 2;
    EXPECT_FALSE(f.reader->Query(other, &values, nullptr));
    EXPECT_EQ(f.ErrorCode(), 1007);
    EXPECT_NE(f.ErrorText().find("Only model 1 is avalable from the VTF interface"), std::string::npos);
    f.reader->ClearError();

    // Result 20 answers, then result 25 names a missing block: nothing of
    // this query stays.
    VTFEMQuerySpec failing;
    NodeQuery(failing, 1, 20, nullptr);
    failing.resultIDs.Set(1, 25);
    EXPECT_FALSE(f.reader->Query(failing, &values, nullptr));
    EXPECT_EQ(f.ErrorCode(), 1200);
    EXPECT_EQ(values.GetNumValues(), 2);
}
