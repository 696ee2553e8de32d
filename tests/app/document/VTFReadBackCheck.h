// The check of a VTF file written from the stand-in sample's document, read
// back through the VTF reader: per state the document's parts, nodes,
// connectivity and state names, the values of every scalar, vector and
// displacement result the file holds, and every set it holds, value for value
// (the binary forms exactly, the text form to "%g").
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "KDSProject.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"

namespace vtfreadback {

// A value as the file gives it back: the text form prints it with "%g".
inline float AsWritten(bool text, float value) {
    // With text false, both binary forms compare the float unchanged. With text true, 3.14159265f
    // prints as "3.14159" and reads back as the float nearest 3.14159.
    if (!text) return value;
    char printed[64];
    std::snprintf(printed, sizeof printed, "%g", value);
    return std::strtof(printed, nullptr);
}

// The document part's value of each reader part node: the reader's part
// holds the nodes its elements use, each with its place in the written
// node block (the document part's node order).
template <class Check>
void ForEachNode(const VTDataFEMPart& read, Check check) {
    // Source indices map each reader node to its place in the written node block. For example, a
    // reader part keeping nodes 0, 2 and 5 of a six-node block has sources {0, 2, 5}, so check(1,
    // 2) compares reader node 1 with document node 2.
    const VTIntArray* sources = read.GetNodes()->GetSourceIndices();
    ASSERT_NE(sources, nullptr);
    // check receives the reader's node index first and the document's second. An ASSERT inside
    // check leaves only that call, not this loop.
    for (int i = 0; i < read.GetNumNodes(); ++i) check(i, (*sources)[i]);
}

// Every set of the file against the document's set of that ID: the same
// parts and items in the same order (a node item through the reader part's
// place of the node in the written node block).
inline void CompareSets(KDSProject& project, VTDataVTFInterface& reader, const VTDatabaseMetaData& meta,
                        VTDataFEMGeometry* geometry, int& checked) {
    VTDataSetManager* manager = project.GetDataSetManager();
    ASSERT_NE(manager, nullptr);
    // Sets come from the read metadata, so each set the file holds must exist in the document
    // under the same ID.
    for (int i = 0; i < meta.m_apSetInfo.GetNumItems(); ++i) {
        const int id = meta.m_apSetInfo.GetAt(i)->GetID();
        SCOPED_TRACE(testing::Message() << "set " << id);
        const VTDataSet* kept = manager->GetSet(id);
        ASSERT_NE(kept, nullptr);
        VTDataSet read;
        VTFEMSetSpec wanted;
        wanted.setID = id;
        // The set is resolved against the single geometry read for the current state, so node
        // items index that geometry's reduced node lists.
        wanted.SetGeometries(&geometry, 1);
        ASSERT_TRUE(reader.GetSet(wanted, &read, nullptr)) << reader.GetErrorCode();
        EXPECT_EQ(read.GetType(), kept->GetType());
        ASSERT_EQ(read.GetNumItems(), kept->GetNumItems());
        for (int k = 0; k < kept->GetNumItems(); ++k) {
            const VTSelectItemKey a = kept->GetItem(k);
            const VTSelectItemKey b = read.GetItem(k);
            EXPECT_EQ(b.part.partID, a.part.partID) << k;
            EXPECT_EQ(b.subIndex, a.subIndex) << k;
            // Element items are compared as read. Node items first go through the reader part's
            // source indices; for example, read index 1 with sources {0, 2, 5} becomes 2 before it
            // is compared with the document item.
            int index = b.itemIndex;
            if (read.GetType() != VTDataSet::ELEMENT_SET) {
                const VTDataFEMPart* part = geometry->GetPartByID(b.part.partID);
                ASSERT_NE(part, nullptr);
                const VTIntArray* sources = part->GetNodes()->GetSourceIndices();
                // The range is asserted before indexing, so an out-of-range index from the file
                // fails here instead of reading outside sources.
                ASSERT_TRUE(sources && index >= 0 && index < sources->GetNumItems());
                index = (*sources)[index];
            }
            EXPECT_EQ(index, a.itemIndex) << k;
        }
        // Counts one per set compared; CheckReadBack calls this once per state.
        ++checked;
    }
}

// Reads `file` back against the document's states `stateIDs` (all loaded
// with the results and sets the file was written from).
inline void CheckReadBack(KDSProject& project, const VTIntArray& stateIDs, const std::string& file, bool text) {
    const VTDatabaseMetaData* documentMeta = project.GetMetaData();
    // The reader is used directly, without a database, and opened on a one-name list holding the
    // file.
    VTDataVTFInterface reader(nullptr);
    VTStringArray names;
    names.Set(0, VTString(file.c_str()));
    ASSERT_TRUE(reader.Open(names, nullptr)) << reader.GetErrorCode();
    VTDatabaseMetaData meta(nullptr);
    ASSERT_TRUE(reader.FillMetaData(&meta, nullptr)) << reader.GetErrorCode();
    // States are paired by position: the s-th state of the file with stateIDs[s].
    ASSERT_EQ(meta.m_apStateInfo.GetNumItems(), stateIDs.GetNumItems());
    EXPECT_GT(meta.m_apSetInfo.GetNumItems(), 0);

    int checked = 0, sets = 0;
    for (int s = 0; s < stateIDs.GetNumItems(); ++s) {
        const int readState = meta.m_apStateInfo.GetAt(s)->GetID();
        SCOPED_TRACE(testing::Message() << "state " << stateIDs[s]);
        // The document's name is found by a linear search on ID. A state ID missing from the
        // document metadata skips the name check.
        for (int i = 0; i < documentMeta->m_apStateInfo.GetNumItems(); ++i) {
            if (documentMeta->m_apStateInfo.GetAt(i)->GetID() == stateIDs[s]) {
                EXPECT_STREQ(meta.m_apStateInfo.GetAt(s)->m_sName.GetStr(),
                             documentMeta->m_apStateInfo.GetAt(i)->m_sName.GetStr());
            }
        }
        VTDataFEMModel* model = project.GetStateByID(stateIDs[s])->GetModel(0);
        const VTDataFEMGeometry* document = model->GetGeometry();

        // The geometry is reference counted, taken here with AddRef and given back with Release
        // after the sets. Every result and set below is read against it.
        VTDataFEMGeometry* geometry = new VTDataFEMGeometry;
        VTRefCountClass::AddRef(geometry);
        VTFEMGeometrySpec wantedGeometry;
        wantedGeometry.geometryID = 1;
        wantedGeometry.stateID = readState;
        ASSERT_TRUE(reader.GetGeometry(wantedGeometry, geometry, nullptr)) << reader.GetErrorCode();
        ASSERT_EQ(geometry->GetNumParts(), 4);
        ASSERT_EQ(document->GetNumParts(), 4);
        for (int p = 0; p < geometry->GetNumParts(); ++p) {
            const VTDataFEMPart* read = geometry->GetPart(p);
            // Parts are paired by ID rather than position, so this check does not depend on the
            // read part order. GetPartIndex does the same for results below.
            const VTDataFEMPart* kept = document->GetPartByID(read->GetID());
            ASSERT_NE(kept, nullptr) << read->GetID();
            ASSERT_EQ(read->GetNumElements(), kept->GetNumElements());
            const VTVectorArray& readNodes = *read->GetNodes()->GetCoordinates();
            const VTVectorArray& keptNodes = *kept->GetNodes()->GetCoordinates();
            // Only the nodes the reader keeps are compared, and the ASSERT_LT guards the document
            // index before it is used.
            ForEachNode(*read, [&](int i, int k) {
                ASSERT_LT(k, keptNodes.GetNumItems());
                EXPECT_EQ(readNodes[i].x, AsWritten(text, keptNodes[k].x));
                EXPECT_EQ(readNodes[i].y, AsWritten(text, keptNodes[k].y));
                EXPECT_EQ(readNodes[i].z, AsWritten(text, keptNodes[k].z));
            });
            const VTIntArray& readConnects = read->GetElements()->GetConnects();
            const VTIntArray& keptConnects = kept->GetElements()->GetConnects();
            ASSERT_EQ(readConnects.GetNumItems(), keptConnects.GetNumItems());
            for (int j = 0; j < readConnects.GetNumItems(); ++j)
                EXPECT_EQ((*read->GetNodes()->GetSourceIndices())[readConnects[j]], keptConnects[j]);
        }

        VTResultIDArray scalars, vectors;
        meta.GetScalarResultIDs(scalars);
        meta.GetVectorResultIDs(vectors);
        for (int r = 0; r < scalars.GetNumItems(); ++r) {
            const VTResultID key = scalars.Get(r);
            VTDataScalarResult* result = new VTDataScalarResult;
            VTRefCountClass::AddRef(result);
            VTFEMResultSpec wanted;
            wanted.stateID = readState;
            wanted.resultID = key;
            wanted.SetGeometry(geometry);
            ASSERT_TRUE(reader.GetScalar(wanted, result, nullptr)) << reader.GetErrorCode();
            const VTDataScalarResult* documentResult = model->GetScalarResult(key);
            // A result the document never loaded gives a null documentResult. That ends the loop
            // at once and counts nothing for that result.
            for (int p = 0; p < geometry->GetNumParts() && documentResult; ++p) {
                const VTDataPartScalarResult* read = result->GetPartResult(p);
                const int index = document->GetPartIndex(geometry->GetPart(p)->GetID());
                const VTDataPartScalarResult* kept = documentResult->GetPartResult(index);
                // Parts without a document result are skipped, so a read part result is only
                // required where the document has values.
                if (!kept) continue;
                ASSERT_NE(read, nullptr);
                ASSERT_EQ(read->GetMapping(), kept->GetMapping());
                const VTFloatArray& readValues = *read->GetValueArray();
                const VTFloatArray& keptValues = *kept->GetValues(kept->GetMapping());
                // Node-mapped values follow the reader's reduced node list and go through
                // ForEachNode. Other mappings must have equal counts and are compared position by
                // position.
                if (read->GetMapping() == VT_MAPPING_NODE) {
                    ForEachNode(*geometry->GetPart(p), [&](int i, int k) {
                        EXPECT_EQ(readValues[i], AsWritten(text, keptValues[k]));
                    });
                } else {
                    ASSERT_EQ(readValues.GetNumItems(), keptValues.GetNumItems());
                    for (int i = 0; i < keptValues.GetNumItems(); ++i)
                        EXPECT_EQ(readValues[i], AsWritten(text, keptValues[i]));
                }
                ++checked;
            }
            VTRefCountClass::Release(result);
        }
        for (int r = 0; r < vectors.GetNumItems(); ++r) {
            const VTResultID key = vectors.Get(r);
            VTDataVectorResult* result = new VTDataVectorResult;
            VTRefCountClass::AddRef(result);
            VTFEMResultSpec wanted;
            wanted.stateID = readState;
            wanted.resultID = key;
            wanted.SetGeometry(geometry);
            ASSERT_TRUE(reader.GetVector(wanted, result, nullptr)) << reader.GetErrorCode();
            const VTDataVectorResult* documentResult = model->GetVectorResult(key);
            for (int p = 0; p < geometry->GetNumParts() && documentResult; ++p) {
                const VTDataPartVectorResult* read = result->GetPartResult(p);
                const int index = document->GetPartIndex(geometry->GetPart(p)->GetID());
                const VTDataPartVectorResult* kept = documentResult->GetPartResult(index);
                // A part result without a vector array has nothing to compare and is skipped like
                // a missing one.
                if (!kept || !kept->GetVectorArray()) continue;
                ASSERT_NE(read, nullptr);
                ASSERT_EQ(read->GetMapping(), kept->GetMapping());
                // same takes a reader index and a document index, so it serves both the node path
                // and the position-by-position path.
                auto same = [&](int i, int k) {
                    EXPECT_EQ(read->GetVector(i).x, AsWritten(text, kept->GetVector(k).x));
                    EXPECT_EQ(read->GetVector(i).y, AsWritten(text, kept->GetVector(k).y));
                    EXPECT_EQ(read->GetVector(i).z, AsWritten(text, kept->GetVector(k).z));
                };
                if (read->GetMapping() == VT_MAPPING_NODE) {
                    ForEachNode(*geometry->GetPart(p), same);
                } else {
                    ASSERT_EQ(read->GetNumVectors(), kept->GetNumVectors());
                    for (int i = 0; i < kept->GetNumVectors(); ++i) same(i, i);
                }
                ++checked;
            }
            VTRefCountClass::Release(result);
        }
        VTIntArray displacementIDs;
        meta.GetDisplacementIDs(displacementIDs);
        for (int r = 0; r < displacementIDs.GetNumItems(); ++r) {
            VTDataDisplacements* result = new VTDataDisplacements;
            VTRefCountClass::AddRef(result);
            VTFEMResultSpec wanted;
            wanted.stateID = readState;
            // Displacement IDs are plain integers, so the spec's result ID is built from the ID
            // with -1 as its section.
            wanted.resultID = VTResultID(displacementIDs[r], -1);
            wanted.SetGeometry(geometry);
            ASSERT_TRUE(reader.GetDisplacement(wanted, result, nullptr)) << reader.GetErrorCode();
            const VTDataDisplacements* documentResult = model->GetDisplacements(displacementIDs[r]);
            for (int p = 0; p < geometry->GetNumParts() && documentResult; ++p) {
                const int index = document->GetPartIndex(geometry->GetPart(p)->GetID());
                const VTNodes* kept = VTDataPartDisplacements::GetNodes(documentResult->GetPartResult(index));
                if (!kept) continue;
                const VTNodes* read = VTDataPartDisplacements::GetNodes(result->GetPartResult(p));
                ASSERT_NE(read, nullptr);
                ForEachNode(*geometry->GetPart(p), [&](int i, int k) {
                    // Displaced coordinates are compared within an absolute 1e-4 in every form
                    // instead of through AsWritten; for example, 1.00005 read against 1.0 passes.
                    EXPECT_NEAR((*read->GetCoordinates())[i].x, (*kept->GetCoordinates())[k].x, 1e-4f);
                    EXPECT_NEAR((*read->GetCoordinates())[i].y, (*kept->GetCoordinates())[k].y, 1e-4f);
                    EXPECT_NEAR((*read->GetCoordinates())[i].z, (*kept->GetCoordinates())[k].z, 1e-4f);
                });
                ++checked;
            }
            VTRefCountClass::Release(result);
        }
        // Sets are compared once per state against that state's geometry, so sets grows by the
        // file's set count each state.
        CompareSets(project, reader, meta, geometry, sets);
        // Released only after CompareSets, which still uses the geometry.
        VTRefCountClass::Release(geometry);
    }
    EXPECT_GT(checked, 0);
    // For example, three sets and two states must give six set comparisons.
    EXPECT_EQ(sets, meta.m_apSetInfo.GetNumItems() * stateIDs.GetNumItems());
}

}  // namespace vtfreadback
