// The stand-in sample's document exported as a VTF file in each form and
// read back block by block: every reference resolves, and the geometry and
// every state's results equal the document's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "KDSProject.h"
#include "TestSupport.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataResults.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"
#include "VTOVTFElementBlock.h"
#include "VTOVTFExport.h"
#include "VTOVTFParser.h"
#include "VTOVTFStepBlocks.h"
#include "VTFReadBackCheck.h"
#include "VornCompanionTest.h"

namespace kdsvtfexporttest {

// The three ways the exporter writes a file. Each loop sets the binary and compressed settings
// from it, and only TEXT_FORM changes the expected values through Written.
enum Form { TEXT_FORM, BINARY_FORM, COMPRESSED_FORM };

// A value as the text form gives it back: printed with "%g".
float Written(Form form, float value) {
    // Binary and compressed files hold the float bits themselves, so the document value is
    // expected unchanged.
    if (form != TEXT_FORM) return value;
    char text[64];
    // "%g" keeps six significant digits. For example 0.1234567f prints as "0.123457", and strtof
    // gives back the float nearest 0.123457, which is what the parsed text must hold.
    std::snprintf(text, sizeof text, "%g", value);
    return std::strtof(text, nullptr);
}

// Loads every state of the sample with every scalar, vector and
// displacement result.
void LoadEverything(KDSProject& project, VTIntArray& stateIDs) {
    const VTDatabaseMetaData* meta = project.GetMetaData();
    // Group entries are skipped, so stateIDs holds only loadable states, in metadata order. The
    // tests later look up the state at position s as step number s + 1.
    for (int i = 0; i < meta->m_apStateInfo.GetNumItems(); ++i)
        if (!meta->m_apStateInfo.GetAt(i)->m_bGroup) stateIDs.Add(meta->m_apStateInfo.GetAt(i)->GetID());
    VTResultIDArray scalars, vectors;
    VTIntArray displacements;
    meta->GetScalarResultIDs(scalars);
    meta->GetVectorResultIDs(vectors);
    meta->GetDisplacementIDs(displacements);
    // The request points at the local ID arrays, so it is only valid inside this function, where
    // AddStates reads it.
    VTStateLoadRequest request;
    request.pScalarResultIDs = &scalars;
    request.pVectorResultIDs = &vectors;
    request.pDisplacementIDs = &displacements;
    // A fatal failure here returns only from this helper; the test body keeps running after the
    // call.
    ASSERT_TRUE(project.AddStates(stateIDs, request, false, nullptr)) << project.GetErrorCode();
    VTIntArray setIDs;
    // Every set is loaded as well, so the written file can be checked for sets by
    // VTFReadBackCheck.h.
    for (int i = 0; i < meta->m_apSetInfo.GetNumItems(); ++i) setIDs.Add(meta->m_apSetInfo.GetAt(i)->GetID());
    ASSERT_TRUE(project.AddSets(setIDs));
}

// The *RESULTS blocks of step number n of a step block; empty without one.
std::vector<VTFResultBlock*> StepResults(VTFParser& parser, VTFDArireStepBlock& block, int n) {
    std::vector<VTFResultBlock*> results;
    // FindStep gives a negative index when the block has no step n. That case returns an empty
    // list, so the caller compares nothing for that block and state.
    const int index = block.FindStep(n);
    if (index < 0) return results;
    // The IDs are kept in record order, and the caller pairs the k-th one with the document's part
    // result k.
    const VTIntArray& ids = block.GetStepRecord(index)->m_ids;
    for (int i = 0; i < ids.GetNumItems(); ++i)
        results.push_back(static_cast<VTFResultBlock*>(parser.FindBlock(8, ids[i])));
    return results;
}

}  // namespace kdsvtfexporttest

using namespace kdsvtfexporttest;

TEST(ProjectVTFExport, TheSampleRoundTripsInEveryForm) {
    VornTestReset();
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf((std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf").c_str(), nullptr));
    VTIntArray stateIDs;
    LoadEverything(project, stateIDs);
    // More than one state is required so that step numbers beyond 1 are exercised.
    ASSERT_GT(stateIDs.GetNumItems(), 1);

    // Each form gets its own temporary folder and exporter, so no file from an earlier form is
    // parsed.
    for (Form form : {TEXT_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(form);
        vorntest::TempDir folder;
        const std::string file = folder.File("sample.vtf");
        VTFExport exporter;
        exporter.SetFileName(VTString(file.c_str()));
        // Compressed is only set together with binary; the text form has both settings off.
        exporter.GetSettings().binary = form != TEXT_FORM;
        exporter.GetSettings().compressed = form == COMPRESSED_FORM;
        ASSERT_TRUE(exporter.Export(project, nullptr)) << exporter.GetErrorCode();

        VTFParser parser(nullptr, VTString(file.c_str()));
        ASSERT_TRUE(parser.ParseFile(nullptr)) << parser.GetErrorCode();
        // Both parsing steps must succeed before any block is read, and a failure stops this form
        // with the parser's error code.
        ASSERT_TRUE(parser.ResolveReferences(nullptr)) << parser.GetErrorCode();

        // Geometry: nodes and connectivity of every part.
        int elements = 0, documentElements = 0, parts = 0;
        // GetFirstPartBlockIDs is indexed with the same g as GetGeometryIDs, so the two arrays
        // must run in parallel.
        for (int g = 0; g < exporter.GetGeometryIDs().GetNumItems(); ++g) {
            const VTDataFEMGeometry* geometry = project.FindGeometry(exporter.GetGeometryIDs()[g]);
            ASSERT_NE(geometry, nullptr);
            for (int k = 0; k < geometry->GetNumParts(); ++k, ++parts) {
                // Part block IDs run on from the geometry's first ID; for example, first ID 3
                // gives 3, 4 and 5 for three parts. The node block and the element block of one
                // part share this ID.
                const int id = exporter.GetFirstPartBlockIDs()[g] + k;
                const VTDataFEMPart* part = geometry->GetPart(k);
                auto* nodes = static_cast<VTFNodeBlock*>(parser.FindBlock(0, id));
                ASSERT_NE(nodes, nullptr);
                ASSERT_TRUE(nodes->ReadBlock());
                const VTVectorArray& written = nodes->GetCoordinates();
                const VTVectorArray& kept = *part->GetNodes()->GetCoordinates();
                // Counts must match before the loop, since the loop indexes the written array by
                // the document's count.
                ASSERT_EQ(written.GetNumItems(), kept.GetNumItems());
                for (int i = 0; i < kept.GetNumItems(); ++i) {
                    EXPECT_EQ(written[i].x, Written(form, kept[i].x));
                    EXPECT_EQ(written[i].y, Written(form, kept[i].y));
                    EXPECT_EQ(written[i].z, Written(form, kept[i].z));
                }
                auto* block = static_cast<VTFElementBlock*>(parser.FindBlock(6, id));
                ASSERT_NE(block, nullptr);
                ASSERT_TRUE(block->ReadBlock());
                // A part's elements may be split over several groups. Their connectivity is
                // concatenated in group order so it can be compared with the document's single
                // list.
                std::vector<int> connectivity;
                for (int gr = 0; gr < block->GetNumGroups(); ++gr) {
                    const VTIntArray& c = block->GetElementGroup(gr)->m_connectivity;
                    connectivity.insert(connectivity.end(), c.GetData(), c.GetData() + c.GetNumItems());
                }
                // Equal lists mean the groups keep the document's element order as well as its
                // node indices.
                EXPECT_EQ(connectivity, Ints(part->GetElements()->GetConnects()));
                elements += block->GetNumItems();
                documentElements += part->GetNumElements();
            }
        }
        // parts counts every part visited across all exported geometries, and the sample has four.
        EXPECT_EQ(parts, 4);
        // The engine geometry of the sample's 36 elements: its surface elements.
        EXPECT_EQ(elements, documentElements);
        EXPECT_GT(elements, 0);

        // Results: per state, the blocks its steps name hold the document's values.
        int checked = 0;
        // Each state s is looked up as step s + 1 in every step block, so the export must number
        // steps in the order of stateIDs.
        for (int s = 0; s < stateIDs.GetNumItems(); ++s) {
            VTDataFEMModel* model = project.GetStateByID(stateIDs[s])->GetModel(0);
            // Blocks of type 9 are compared as scalar results, type 10 as vector results, and type
            // 31 as displacements.
            for (int type : {9, 10, 31}) {
                for (int b = 0; b < parser.GetNumBlocks(type); ++b) {
                    auto* steps = static_cast<VTFDArireResultStepBlock*>(parser.GetBlock(type, b));
                    ASSERT_TRUE(steps->ReadBlock());
                    const std::vector<VTFResultBlock*> results = StepResults(parser, *steps, s + 1);
                    // The key pairs the block's result ID with its section ID, the form in which
                    // the document looks up scalar and vector results.
                    const VTResultID key(steps->GetResultID(), steps->GetSectionID());
                    for (size_t k = 0; k < results.size(); ++k) {
                        ASSERT_NE(results[k], nullptr);
                        SCOPED_TRACE(testing::Message() << "state " << stateIDs[s] << " type " << type << " result "
                                                        << key.resultID << " part " << k);
                        if (type == 9) {
                            const VTDataPartScalarResult* part =
                                model->GetScalarResult(key)->GetPartResult(static_cast<int>(k));
                            const VTFloatArray& kept = *part->GetValues(part->GetMapping());
                            const VTFloatArray* written = results[k]->GetScalarResults();
                            ASSERT_NE(written, nullptr);
                            ASSERT_EQ(written->GetNumItems(), kept.GetNumItems());
                            for (int i = 0; i < kept.GetNumItems(); ++i)
                                EXPECT_EQ((*written)[i], Written(form, kept[i]));
                        } else {
                            // Displacements are compared as the displaced node coordinates of the
                            // document's part result.
                            const VTVectorArray* kept =
                                type == 10 ? model->GetVectorResult(key)->GetPartResult(static_cast<int>(k))
                                                 ->GetVectorArray()
                                           : model->GetDisplacements(key.resultID)
                                                 ->GetPartResult(static_cast<int>(k))
                                                 ->GetNodes()
                                                 ->GetCoordinates();
                            const VTVectorArray* written = results[k]->GetVectorResults();
                            ASSERT_NE(written, nullptr);
                            ASSERT_EQ(written->GetNumItems(), kept->GetNumItems());
                            for (int i = 0; i < kept->GetNumItems(); ++i) {
                                EXPECT_EQ((*written)[i].x, Written(form, (*kept)[i].x));
                                EXPECT_EQ((*written)[i].y, Written(form, (*kept)[i].y));
                                EXPECT_EQ((*written)[i].z, Written(form, (*kept)[i].z));
                            }
                        }
                        // checked counts every part result compared, across all states, block
                        // types and blocks.
                        ++checked;
                    }
                }
            }
        }
        // These keep the loops above from passing vacuously. The file must hold blocks of all
        // three types, and at least one part result must have been compared.
        EXPECT_GT(checked, 0);
        EXPECT_GT(parser.GetNumBlocks(9), 0);
        EXPECT_GT(parser.GetNumBlocks(10), 0);
        EXPECT_GT(parser.GetNumBlocks(31), 0);
    }
    VornTestReset();
}

// The exported file read back through the VTF reader (see VTFReadBackCheck.h).
TEST(ProjectVTFExport, TheReaderGivesBackTheSample) {
    VornTestReset();
    KDSProject project;
    ASSERT_TRUE(project.OpenRaf((std::string(VORN_SAMPLES_DIR) + "/beam-frame.raf").c_str(), nullptr));
    VTIntArray stateIDs;
    LoadEverything(project, stateIDs);
    ASSERT_GT(stateIDs.GetNumItems(), 1);
    ASSERT_GT(project.GetDataSetManager()->GetNumSets(), 0);

    for (Form form : {TEXT_FORM, BINARY_FORM, COMPRESSED_FORM}) {
        SCOPED_TRACE(form);
        vorntest::TempDir folder;
        const std::string file = folder.File("sample.vtf");
        VTFExport exporter;
        exporter.SetFileName(VTString(file.c_str()));
        exporter.GetSettings().binary = form != TEXT_FORM;
        exporter.GetSettings().compressed = form == COMPRESSED_FORM;
        ASSERT_TRUE(exporter.Export(project, nullptr)) << exporter.GetErrorCode();
        // The text flag makes the read-back compare against values rounded through "%g".
        vtfreadback::CheckReadBack(project, stateIDs, file, form == TEXT_FORM);
    }
    VornTestReset();
}
