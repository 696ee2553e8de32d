// Fixtures of the VTF reader's tests: a reader over a file written into a
// private folder (hand-written text or written through the block writers in
// any of the three forms), and helpers that write common blocks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VTFBlockFiles.h"
#include "VTFTestFiles.h"
#include "VTOAPIInstance.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataManager.h"
#include "VTODatabase.h"
#include "VTOElementTypeTable.h"
#include "VTOVTFElementBlock.h"
#include "VTOVTFModelBlocks.h"
#include "VTOVTFStepBlocks.h"

namespace vtfreaderfiles {

// A reader owned by an engine instance whose messages are captured.
class ReaderFixture {
    vorntest::TempDir m_folder;
    VTDArireAPIInstance m_instance;
    vtftest::CapturingHandler* m_handler;

public:
    ReaderFixture() : m_instance(1) {
        m_handler = new vtftest::CapturingHandler;
        m_instance.SetInfoHandler(m_handler);
        reader.reset(new VTDataVTFInterface(&m_instance));
    }
    ~ReaderFixture() { reader.reset(); }

    std::string File(const std::string& name) const { return m_folder.File(name); }
    // Writes the text (or bytes) as a file of the folder; its path.
    std::string Write(const std::string& content, const std::string& name = "model.vtf") {
        const std::string path = m_folder.File(name);
        vorntest::WriteFile(path, content);
        return path;
    }
    // Writes a file of the form through the block writers; its path.
    std::string WriteForm(vtfblockfiles::Form form, const std::function<void(VTFParser&)>& write,
                          const std::string& name = "model.vtf") {
        const std::string path = m_folder.File(name);
        vtfblockfiles::WriteVTF(path, form, write);
        return path;
    }
    bool Open(const std::string& path) {
        VTStringArray names;
        names.Set(0, VTString(path.c_str()));
        return reader->Open(names, nullptr);
    }
    // Writes the text and opens it.
    bool OpenText(const std::string& content, const std::string& name = "model.vtf") {
        return Open(Write(content, name));
    }
    int ErrorCode() { return reader->GetErrorCode(); }
    // The held error with its inner errors.
    std::string ErrorText() {
        VTError error;
        reader->GetError(error);
        return error.GetText(false, -1).GetStr();
    }
    VTFBlock* Block(int type, int id) { return reader->GetParser()->FindBlock(type, id); }
    VTDArireAPIInstance& Instance() { return m_instance; }

    std::unique_ptr<VTDataVTFInterface> reader;
};

// Block writers ------------------------------------------------------------

// n nodes at (i, 2i, 3i); with IDs the node IDs are 1000 + i.
inline void WriteNodes(VTFParser& writer, int id, int n, bool withIDs = false) {
    VTFNodeBlock nodes(&writer, id);
    std::vector<float> xyz;
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        xyz.insert(xyz.end(), {0.5f * i, 2.0f * i, 3.0f * i + 0.25f});
        ids.push_back(1000 + i);
    }
    ASSERT_TRUE(nodes.SetNodes(xyz.data(), n, withIDs ? ids.data() : nullptr));
    ASSERT_TRUE(nodes.WriteBlock()) << vtftest::BlockErrorText(nodes);
}

// A face set of one triangle on the first three nodes of the node block (by
// index).
inline void WriteTriangleFaceSet(VTFParser& writer, int id, int nodeBlockID) {
    VTFIndexedFaceSetBlock faces(&writer, id);
    faces.SetNodeBlockID(nodeBlockID);
    faces.SetMapMode(VTFIndexedFaceSetBlock::MAP_NODE_INDICES);
    const int connects[] = {0, 1, 2};
    const int starts[] = {0};
    ASSERT_TRUE(faces.SetConnectivity(connects, 3));
    ASSERT_TRUE(faces.SetPolygonStarts(starts, 1));
    ASSERT_TRUE(faces.WriteBlock()) << vtftest::BlockErrorText(faces);
}

// One element group: elements of the engine type on the 0-based node
// references (node IDs when the block maps IDs).
struct ElementGroupData {
    int type = VT_ELEMENT_TRIANGLE;
    std::vector<int> connectivity;
    int crossSectionsID = -1;
    int directionsID = -1;
};

inline void WriteElements(VTFParser& writer, int id, int nodeBlockID, const std::vector<ElementGroupData>& groups,
                          int partID = -1, bool mapIDs = false) {
    VTFElementBlock block(&writer, id);
    block.SetNodeBlockID(nodeBlockID);
    block.SetPartID(partID);
    block.SetMapMode(mapIDs ? VTFElementBlock::MAP_NODE_IDS : VTFElementBlock::MAP_NODE_INDICES);
    for (const ElementGroupData& data : groups) {
        auto* group = new VTFElementGroup;
        group->m_iElementType = data.type;
        const int k = VTElementTypeTable[data.type].iNumNodes;
        group->m_iElementCount = static_cast<int>(data.connectivity.size()) / k;
        for (int v : data.connectivity) group->m_connectivity.Add(v);
        group->m_iCrossSectionsID = data.crossSectionsID;
        group->m_iDirectionsID = data.directionsID;
        ASSERT_TRUE(block.AddGroup(group));
    }
    ASSERT_TRUE(block.WriteBlock()) << vtftest::BlockErrorText(block);
}

// A geometry step: its number and the face-set and element block IDs.
struct GeometryStepSpec {
    int step = 1;
    std::vector<int> faceSets;
    std::vector<int> elements;
    int geometryID = -1;
    std::string name;
};

inline void WriteGeometry(VTFParser& writer, const std::vector<GeometryStepSpec>& steps, const char* name = "") {
    VTFDArireGeometryBlock geometry(&writer, 1);
    geometry.SetName(VTString(name));
    for (const GeometryStepSpec& wanted : steps) {
        auto* step = new VTFDArireGeometryStep;
        step->m_iStepNumber = step->m_iState = wanted.step;
        step->m_iGeometryID = wanted.geometryID;
        step->m_name = wanted.name.c_str();
        for (int id : wanted.faceSets) step->m_ifsIDs.Add(id);
        for (int id : wanted.elements) step->m_elementIDs.Add(id);
        ASSERT_TRUE(geometry.AddStep(step));
    }
    ASSERT_TRUE(geometry.WriteBlock()) << vtftest::BlockErrorText(geometry);
}

// A database of an initialised engine instance over one file.
class DatabaseOverFile {
    VTDArireAPIInstance m_instance;

public:
    explicit DatabaseOverFile(const std::string& path) : m_instance(1) {
        EXPECT_TRUE(m_instance.Init());
        m_instance.SetInfoHandler(new vtftest::CapturingHandler);
        VTDataManager* manager = m_instance.GetDataManager();
        db = manager->CreateDatabase();
        EXPECT_GE(manager->m_apDatabases.Add(db), 0);
        db->SetID(1);
        VTStringArray names;
        names.Set(0, VTString(path.c_str()));
        db->SetFileNames(names);
    }
    std::string ErrorText() {
        VTError error;
        db->GetError(error);
        return error.GetText(false, -1).GetStr();
    }
    VTDataManager* Manager() { return m_instance.GetDataManager(); }
    VTDArireAPIInstance& Instance() { return m_instance; }

    VTDatabase* db = nullptr;
};

}  // namespace vtfreaderfiles
