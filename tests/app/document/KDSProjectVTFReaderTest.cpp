// The stand-in sample's document exported as a VTF file in each form and
// opened again through the VTF reader of a database of the data manager:
// every state gives back the document's parts, nodes, node IDs, element
// types, connectivity and coordinates.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "TestSupport.h"
#include "VTOAPIInstance.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataManager.h"
#include "VTODatabaseMetaData.h"
#include "VTOInfoHandler.h"
#include "VTONodes.h"
#include "VTOVTFExport.h"
#include "VornCompanionTest.h"

namespace kdsvtfreadertest {

// The same three forms as the export test. The loop fills forms in this order, so forms[0] is
// text, forms[1] binary and forms[2] compressed.
enum ReaderForm { READER_TEXT, READER_BINARY, READER_COMPRESSED };

// A value as the text form gives it back: printed with "%g".
float AsWritten(ReaderForm form, float value) {
    if (form != READER_TEXT) return value;
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    // For example 1.2345678f prints as "1.23457" and reads back as the float nearest 1.23457.
    return std::strtof(text, nullptr);
}

// A null array gives an empty list, so a missing node-ID array compares equal to an empty one.
std::vector<int> IntList(const VTIntArray* values) {
    std::vector<int> out;
    for (int i = 0; values && i < values->GetNumItems(); ++i) out.push_back((*values)[i]);
    return out;
}

// A null element set yields no types. This lets the comparison that precedes the ASSERT_NE on
// GetElements run without dereferencing null.
std::vector<int> ElementTypes(const VTDataFEMElements* elements) {
    std::vector<int> types;
    for (int e = 0; elements && e < elements->GetNumElements(); ++e) types.push_back(elements->GetElementType(e));
    return types;
}

// Drops every message the API instance reports, so opening the file prints nothing during the
// test.
class QuietInfo : public VTInfoHandler {
public:
    void Message(int, const VTString&) override {}
};

// The geometry of every state, the document's beside the file's.
void CompareGeometry(const VTDataFEMGeometry& kept, const VTDataFEMGeometry& read, ReaderForm form) {
    // Parts are paired by position, so the reader must return them in the document's order, with
    // matching IDs.
    ASSERT_EQ(read.GetNumParts(), kept.GetNumParts());
    for (int p = 0; p < kept.GetNumParts(); ++p) {
        SCOPED_TRACE(testing::Message() << "part " << p);
        const VTDataFEMPart* a = kept.GetPart(p);
        const VTDataFEMPart* b = read.GetPart(p);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetID(), a->GetID());
        ASSERT_EQ(b->GetNumNodes(), a->GetNumNodes());
        EXPECT_EQ(IntList(b->GetNodes()->GetNodeIDs()), IntList(a->GetNodes()->GetNodeIDs()));
        EXPECT_EQ(ElementTypes(b->GetElements()), ElementTypes(a->GetElements()));
        // Checked only after the element types, since ElementTypes tolerates null and the
        // connectivity call does not.
        ASSERT_NE(b->GetElements(), nullptr);
        EXPECT_EQ(IntList(&b->GetElements()->GetConnects()), IntList(&a->GetElements()->GetConnects()));
        const VTVectorArray& x = *a->GetNodes()->GetCoordinates();
        const VTVectorArray& y = *b->GetNodes()->GetCoordinates();
        for (int i = 0; i < x.GetNumItems(); ++i) {
            EXPECT_EQ(y[i].x, AsWritten(form, x[i].x));
            EXPECT_EQ(y[i].y, AsWritten(form, x[i].y));
            EXPECT_EQ(y[i].z, AsWritten(form, x[i].z));
        }
    }
}

}  // namespace kdsvtfreadertest

using namespace kdsvtfreadertest;

TEST(ProjectVTFReader, TheSampleReadsBackInEveryForm) {
    VornTestReset();
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf((std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf").c_str(), nullptr));
    const VTDatabaseMetaData* meta = project.GetMetaData();
    VTIntArray stateIDs;
    for (int i = 0; i < meta->m_apStateInfo.GetNumItems(); ++i)
        if (!meta->m_apStateInfo.GetAt(i)->m_bGroup) stateIDs.Add(meta->m_apStateInfo.GetAt(i)->GetID());
    // The request names no results, so only geometry is loaded for each state.
    VTStateLoadRequest request;
    ASSERT_TRUE(project.AddStates(stateIDs, request, false, nullptr)) << project.GetErrorCode();
    ASSERT_GT(stateIDs.GetNumItems(), 1);

    std::vector<std::vector<float>> forms;
    for (ReaderForm form : {READER_TEXT, READER_BINARY, READER_COMPRESSED}) {
        SCOPED_TRACE(form);
        vorntest::TempDir folder;
        const std::string file = folder.File("sample.vtf");
        VTFExport exporter;
        exporter.SetFileName(VTString(file.c_str()));
        exporter.GetSettings().binary = form != READER_TEXT;
        exporter.GetSettings().compressed = form == READER_COMPRESSED;
        ASSERT_TRUE(exporter.Export(project, nullptr)) << exporter.GetErrorCode();

        // Each form opens the file in a fresh API instance and database, so nothing read for an
        // earlier form is reused.
        VTDArireAPIInstance instance(7);
        ASSERT_TRUE(instance.Init());
        instance.SetInfoHandler(new QuietInfo);
        VTDataManager* manager = instance.GetDataManager();
        VTDatabase* db = manager->CreateDatabase();
        // Add returns the new index; a negative value means the database was not registered with
        // the manager.
        ASSERT_GE(manager->m_apDatabases.Add(db), 0);
        VTStringArray names;
        names.Set(0, VTString(file.c_str()));
        db->SetFileNames(names);
        ASSERT_TRUE(db->Open(nullptr)) << db->GetErrorCode();
        // The database must have opened the file through the VTF interface.
        ASSERT_NE(dynamic_cast<VTDataVTFInterface*>(db->GetDataInterface()), nullptr);

        const VTDatabaseMetaData* read = db->GetMetaData();
        ASSERT_EQ(read->m_apStateInfo.GetNumItems(), stateIDs.GetNumItems());
        std::vector<float> coordinates;
        int parts = 0;
        for (int s = 0; s < stateIDs.GetNumItems(); ++s) {
            SCOPED_TRACE(testing::Message() << "state " << s);
            // Read states are paired with document states by position, so the file must keep the
            // document's state order.
            const int readID = read->m_apStateInfo.GetAt(s)->GetID();
            ASSERT_TRUE(db->AddState(readID, request, false, nullptr)) << db->GetErrorCode();
            const VTDataFEMGeometry* kept = project.GetStateByID(stateIDs[s])->GetModel(0)->GetGeometry();
            const VTDataFEMGeometry* got = db->GetStateByID(readID)->GetModel(0)->GetGeometry();
            ASSERT_NE(kept, nullptr);
            ASSERT_NE(got, nullptr);
            CompareGeometry(*kept, *got, form);
            // Overwritten for every state, so the check below uses the part count of the last
            // state.
            parts = got->GetNumParts();
            for (int p = 0; p < got->GetNumParts(); ++p) {
                const VTVectorArray& c = *got->GetPart(p)->GetNodes()->GetCoordinates();
                for (int i = 0; i < c.GetNumItems(); ++i) coordinates.insert(coordinates.end(), {c[i].x, c[i].y, c[i].z});
            }
        }
        EXPECT_EQ(parts, 4);
        // Coordinates of all states and parts are flattened into x, y, z triples, in the same
        // order for every form.
        forms.push_back(coordinates);
    }
    // The binary forms give the same values; the text form those printed.
    ASSERT_EQ(forms.size(), 3u);
    EXPECT_EQ(forms[1], forms[2]);
    ASSERT_EQ(forms[0].size(), forms[1].size());
    // Each text value must equal the binary value rounded through "%g"; for example, a binary
    // 0.1234567 must read from text as the float nearest 0.123457.
    for (size_t i = 0; i < forms[0].size(); ++i) EXPECT_EQ(forms[0][i], AsWritten(READER_TEXT, forms[1][i]));
    VornTestReset();
}
