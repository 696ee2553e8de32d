// The database road of the fuzz targets (see GeometryRoad.h): a database on
// the scripted reader loads one state whose geometry and results come from
// the fuzz input, as a broken or hostile file would deliver them.
#include <memory>
#include <sstream>
#include <vector>

#include "FakeDataInterface.h"
#include "FuzzInput.h"
#include "GeometryRoad.h"
#include "VTOAPIInstance.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODatabase.h"
#include "VTODatabaseMetaData.h"
#include "VTOInfoHandler.h"
#include "VTONodes.h"

namespace vornfuzz {

namespace {

// Discards every message, so database warnings do not flood the fuzzer's output.
class SilentInfo : public VTInfoHandler {
public:
    void Message(int, const VTString&) override {}
};

const int kStateID = 1;
const int kModelID = 1;
const int kGeometryID = 7;
const int kScalarID = 10;
const int kVectorID = 20;

}  // namespace

std::string RunDatabaseRoad(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    // One to three parts; every later byte is read in this order, so the rest of the input is
    // split by what the parts consume.
    const int numParts = 1 + in.Byte() % 3;

    // What the reader will hand over, decoded up front so that the check's
    // verdict is known: parts, then per part a scalar and a vector result.
    struct PartData {
        // Each part's own references, released in releaseParts once the database is gone.
        VTDataFEMElements* elements = nullptr;
        VTNodes* nodes = nullptr;
        int partID = 0;
        int scalarMapping = 1;
        VTFloatArray scalars;
        VTVectorArray vectors;
    };
    std::vector<PartData> parts(numParts);
    for (int p = 0; p < numParts; p++) {
        PartData& d = parts[p];
        // Taken from the input, so two parts can share an ID, and the later one is then rejected
        // by the geometry.
        d.partID = in.Int();
        DecodeGeometry(in, &d.elements, &d.nodes);
        // A mapping from 0 to 8; 0 is turned into 99 when the results are made, so mappings 1 to 8
        // and 99 reach the database.
        d.scalarMapping = in.Byte() % 9;
        // Up to 129 scalars and, below, 69 vectors of three floats each, independent of the part's
        // size.
        const int numScalars = in.Byte() % 130;
        for (int i = 0; i < numScalars; i++) d.scalars.Set(i, in.Float());
        const int numVectors = in.Byte() % 70;
        for (int i = 0; i < numVectors; i++) {
            const float x = in.Float(), y = in.Float(), z = in.Float();
            d.vectors.Set(i, VTVector(x, y, z));
        }
    }
    // Nulling the pointers keeps a second call from releasing the same objects again.
    auto releaseParts = [&parts]() {
        for (PartData& d : parts) {
            VTRefCountClass::Release(d.elements);
            VTRefCountClass::Release(d.nodes);
            d.elements = nullptr;
            d.nodes = nullptr;
        }
    };

    std::string finding;
    {
        // The reader's factory is installed before the data manager registers it.
        vorntest::FakeVTFReaderInstall install;
        VTDArireAPIInstance instance(1);
        // A failed start is not a finding of the input, so the run ends empty.
        if (!instance.Init()) {
            releaseParts();
            return "";
        }
        instance.SetInfoHandler(new SilentInfo);
        VTDataManager* manager = instance.GetDataManager();
        VTDatabase* db = manager->CreateDatabase();
        // A database the manager did not take is deleted here.
        if (!db || manager->m_apDatabases.Add(db) < 0) {
            delete db;
            releaseParts();
            return "";
        }
        db->SetID(3);
        VTStringArray names;
        names.Set(0, "result.vtf");
        db->SetFileNames(names);

        vorntest::FakeInterfaceScript& script = install.Script();
        // One state that names the model and the geometry, plus one scalar and one vector result,
        // all matched by the constant IDs above.
        script.fillMetaData = [](VTDatabaseMetaData* md, void*) {
            VTDataStateInfo* state = new VTDataStateInfo();
            state->m_iID = kStateID;
            state->m_sName = "Step 1";
            state->m_aiModelIDs.Add(kModelID);
            state->m_aiGeometryIDs.Add(kGeometryID);
            md->m_apStateInfo.Add(state);
            VTDataFEMModelInfo* model = new VTDataFEMModelInfo();
            model->m_iID = kModelID;
            model->m_bReadFromInterface = true;
            md->m_apFEMModelInfo.Add(model);
            VTDataFEMGeometryInfo* geometry = new VTDataFEMGeometryInfo();
            geometry->m_iID.Add(kGeometryID);
            md->m_apFEMGeometryInfo.Add(geometry);
            VTDataResultInfo* scalar = new VTDataResultInfo();
            scalar->m_iID = kScalarID;
            scalar->m_sName = "Stress";
            md->m_apScalarInfo.Add(scalar);
            VTDataResultInfo* vector = new VTDataResultInfo();
            vector->m_iID = kVectorID;
            vector->m_sName = "Velocity";
            md->m_apVectorInfo.Add(vector);
            return true;
        };
        // The verdict that the database's check is to give: every part that
        // the geometry takes must pass it.
        bool expectAccepted = true;
        // Runs when the state is loaded; only parts the geometry accepted can make the expected
        // verdict a refusal.
        script.getGeometry = [&parts, &expectAccepted](const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target) {
            target->SetID(wanted.geometryID);
            for (PartData& d : parts) {
                VTDataFEMPart* part = new VTDataFEMPart();
                part->SetID(d.partID);
                part->SetElements(d.elements);
                part->SetNodes(d.nodes);
                // A part whose ID is taken is not added (and so deleted here).
                if (target->AddPart(part) < 0) {
                    delete part;
                    continue;
                }
                // Each part is checked against its own node count.
                if (!d.elements->CheckConnectivity(d.nodes->GetNumNodes())) expectAccepted = false;
            }
            return true;
        };
        script.getScalar = [&parts](const VTFEMResultSpec&, VTDataScalarResult* target) {
            for (PartData& d : parts) {
                VTDataPartScalarResult* r = new VTDataPartScalarResult();
                r->SetMapping(d.scalarMapping == 0 ? 99 : d.scalarMapping);
                r->CopyValues(d.scalars);
                // A part result the target refuses is deleted here, as it would otherwise leak.
                if (target->AddPartResult(r) < 0) delete r;
            }
            return true;
        };
        script.getVector = [&parts](const VTFEMResultSpec&, VTDataVectorResult* target) {
            for (PartData& d : parts) {
                VTDataPartVectorResult* r = new VTDataPartVectorResult();
                r->SetMapping(d.scalarMapping == 0 ? 99 : d.scalarMapping);
                r->CopyVectors(d.vectors);
                if (target->AddPartResult(r) < 0) delete r;
            }
            return true;
        };

        if (db->Open(nullptr)) {
            VTResultIDArray scalars, vectors;
            scalars.Add(VTResultID(kScalarID, -1));
            vectors.Add(VTResultID(kVectorID, -1));
            VTStateLoadRequest request;
            request.pScalarResultIDs = &scalars;
            request.pVectorResultIDs = &vectors;
            const bool loaded = db->AddState(kStateID, request, false, nullptr);
            VTError error;
            db->GetError(error);
            // A failing geometry must be refused with error code 1007 exactly; any other code, or
            // acceptance, is reported.
            if (!expectAccepted && (loaded || error.GetCode() != 1007)) {
                std::ostringstream s;
                s << "a geometry that fails the connectivity check was " << (loaded ? "accepted" : "refused with ")
                  << (loaded ? 0 : error.GetCode());
                finding = s.str();
            } else if (expectAccepted && !loaded) {
                finding = "a geometry that passes the connectivity check was refused with " +
                          std::to_string(error.GetCode());
            }
            VTDataState* state = db->GetStateByID(kStateID);
            VTDataFEMModel* model = state ? state->GetModelByID(kModelID) : nullptr;
            VTDataFEMGeometry* geometry = model ? model->GetGeometry() : nullptr;
            if (loaded && geometry) {
                for (int p = 0; p < geometry->GetNumParts() && finding.empty(); p++) {
                    VTDataFEMPart* part = geometry->GetPart(p);
                    // The rest of the input drives the road on each loaded part, stopping at the
                    // first finding.
                    if (part) finding = RunRoadOnPart(in, *part);
                }
            }
        }
    }
    // Runs after the block's scope, so the instance and database are destroyed before the parts'
    // own references are released.
    releaseParts();
    return finding;
}

}  // namespace vornfuzz
