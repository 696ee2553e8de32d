/*
 * AskVtfReader asks an opened VTF reader for what the metadata lists for one state: each scalar,
 * with a node query per part with and without the geometry, each vector, displacement, visibility,
 * element result and transformation, then each set, each 2D plot's names and values, the
 * properties and, when precomputed items are flagged, cut planes, cut surfaces, iso surfaces and
 * particle traces of IDs 0 to 3. Each answer passes through Judge while no finding is held, and
 * only the first finding is kept. Held keeps each counted result alive for one request.
 */
#include "VtfReaderRoad.h"

#include "VTOCutIsoSettings.h"
#include "VTODataFEMGeometry.h"
#include "VTODataInterfaceVTF.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODataValueCollection.h"
#include "VTODatabaseMetaData.h"
#include "VTODisplayParticleTrace.h"
#include "VTODisplayTools.h"
#include "VTOParticleTraceSettings.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace vornfuzz {

namespace {

// The codes with which a request of the reader may fail.
bool IsRequestCode(int code) {
    // Differs from the file road's reader codes; 1208, 1400 and others are accepted here.
    switch (code) {
        case 1002: case 1004: case 1006: case 1007: case 1105: case 1200: case 1205: case 1206: case 1208:
        case 1210: case 1213: case 1214: case 1252: case 1400:
            return true;
        default:
            return false;
    }
}

// Checks a request's answer: a failure has a request code (or none) and leaves the
// target empty (`emptied`); the error is cleared for the next request.
std::string Judge(VTDataVTFInterface& reader, const char* what, bool ok, bool emptied) {
    // The code is read and cleared before ok is tested, so a success also leaves no error for the
    // next request.
    const int code = reader.GetErrorCode(true);
    if (ok) return "";
    // False without an error is the answer "none" (a precomputed item the
    // file does not hold).
    if (code != 0 && !IsRequestCode(code)) return std::string(what) + " failed with code " + std::to_string(code);
    if (!emptied) return std::string("a failed ") + what + " kept what it read";
    return "";
}

// A counted result held for one request.
template <class T>
class Held {
public:
    // Made with new and one AddRef, released once in the destructor; copying is deleted so that
    // the release cannot happen twice.
    Held() : m_p(new T) { VTRefCountClass::AddRef(m_p); }
    ~Held() { VTRefCountClass::Release(m_p); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p;
};

// The result IDs of the infos with each section (or -1 without one).
std::vector<VTResultID> ResultIDs(const VTDataResultInfoINPArray& infos) {
    // One ID per section: info 7 with sections 2 and 3 gives (7, 2) and (7, 3), info 8 without
    // sections gives (8, -1); null infos are skipped.
    std::vector<VTResultID> ids;
    for (int i = 0; i < infos.GetNumItems(); ++i) {
        const VTDataResultInfo* info = infos.GetAt(i);
        if (!info) continue;
        if (info->m_aiSectionIDs.GetNumItems() == 0) ids.emplace_back(info->GetID(), -1);
        for (int s = 0; s < info->m_aiSectionIDs.GetNumItems(); ++s)
            ids.emplace_back(info->GetID(), info->m_aiSectionIDs[s]);
    }
    return ids;
}

std::string AskResults(VTDataVTFInterface& reader, const VTDatabaseMetaData& meta, int state,
                       VTDataFEMGeometry* geometry) {
    std::string found;
    auto fillRequest = [&](VTFEMResultSpec& s, const VTResultID& id) {
        s.stateID = state;
        s.resultID = id;
        s.SetGeometry(geometry);
    };
    for (const VTResultID& id : ResultIDs(meta.m_apScalarInfo)) {
        VTFEMResultSpec s;
        fillRequest(s, id);
        Held<VTDataScalarResult> r;
        const bool ok = reader.GetScalar(s, r.get(), nullptr);
        if (found.empty()) found = Judge(reader, "scalar", ok, r->GetNumParts() == 0);
        // A query of the first node of every part, with the geometry and without.
        for (VTDataFEMGeometry* model : {static_cast<VTDataFEMGeometry*>(nullptr), geometry}) {
            VTFEMQuerySpec q;
            q.modelID = 1;
            q.dimension = 1;
            q.mapping = 1;
            q.sectionID = id.sectionID;
            q.stateIDs.Set(0, state);
            q.resultIDs.Set(0, id.resultID);
            q.SetGeometry(model);
            for (int p = 0; p < geometry->GetNumParts(); ++p) {
                VTFEMQueryItem item;
                // A missing part falls back to the ID p + 1.
                item.partID = geometry->GetPart(p) ? geometry->GetPart(p)->GetID() : p + 1;
                item.itemID = 1;
                q.AddItem(item);
            }
            VTDataValueCollection values;
            const bool asked = reader.Query(q, &values, nullptr);
            if (found.empty()) found = Judge(reader, "query", asked, values.GetNumValues() == 0);
        }
    }
    for (const VTResultID& id : ResultIDs(meta.m_apVectorInfo)) {
        VTFEMResultSpec s;
        fillRequest(s, id);
        Held<VTDataVectorResult> r;
        const bool ok = reader.GetVector(s, r.get(), nullptr);
        if (found.empty()) found = Judge(reader, "vector", ok, r->GetNumParts() == 0);
    }
    for (const VTResultID& id : ResultIDs(meta.m_apDisplacementInfo)) {
        VTFEMResultSpec s;
        // The section is dropped here, so a result with several sections is asked once per section
        // with the same ID.
        fillRequest(s, VTResultID(id.resultID, -1));
        Held<VTDataDisplacements> r;
        const bool ok = reader.GetDisplacement(s, r.get(), nullptr);
        if (found.empty()) found = Judge(reader, "displacement", ok, r->GetNumParts() == 0);
    }
    for (const VTResultID& id : ResultIDs(meta.m_apVisibilityResultInfo)) {
        VTFEMResultSpec s;
        fillRequest(s, VTResultID(id.resultID, -1));
        Held<VTDataVisibilityResult> r;
        const bool ok = reader.GetVisibility(s, r.get(), nullptr);
        if (found.empty()) found = Judge(reader, "visibility", ok, r->GetNumParts() == 0);
    }
    for (const VTResultID& id : ResultIDs(meta.m_apElementResultInfo)) {
        VTFEMResultSpec s;
        fillRequest(s, VTResultID(id.resultID, -1));
        Held<VTDataElementResult> r;
        const bool ok = reader.GetElementResult(s, r.get(), nullptr);
        if (found.empty()) found = Judge(reader, "element result", ok, r->GetNumParts() == 0);
    }
    for (int i = 0; i < meta.m_apTransformationInfo.GetNumItems(); ++i) {
        VTFEMResultSpec s;
        fillRequest(s, VTResultID(meta.m_apTransformationInfo.GetAt(i)->GetID(), -1));
        Held<VTDataTransformations> r;
        const bool ok = reader.GetTransformations(s, r.get(), nullptr);
        // Passed as emptied, so a failed transformation is judged only by its code.
        if (found.empty()) found = Judge(reader, "transformation", ok, true);
    }
    return found;
}

std::string AskTheRest(VTDataVTFInterface& reader, const VTDatabaseMetaData& meta, int state,
                       VTDataFEMGeometry* geometry) {
    std::string found;
    for (int i = 0; i < meta.m_apSetInfo.GetNumItems(); ++i) {
        VTFEMSetSpec wanted;
        wanted.setID = meta.m_apSetInfo.GetAt(i)->GetID();
        wanted.SetGeometries(&geometry, 1);
        VTDataSet set;
        const bool ok = reader.GetSet(wanted, &set, nullptr);
        if (found.empty()) found = Judge(reader, "set", ok, set.GetNumItems() == 0);
    }
    for (int p = 0; p < reader.GetNum2DPlots(); ++p) {
        reader.Get2DPlotName(p);
        const int x = reader.Get2DPlotNumXVariables(p);
        const int y = reader.Get2DPlotNumYVariables(p);
        reader.Get2DPlotXVariableNames(p);
        reader.Get2DPlotYVariableUnits(p);
        VTFloatArray xs, ys;
        // Asks the last X and Y variable, or 0 when a plot has none; the answers are not checked
        // and the error is cleared.
        reader.GetPlotValues(p, x > 0 ? x - 1 : 0, y > 0 ? y - 1 : 0, &xs, &ys);
        reader.ClearError();
    }
    VTPropertyGroupAPI* group = new VTPropertyGroupAPI();
    VTRefCountClass::AddRef(group);
    const bool properties = reader.GetProperties(group);
    const int code = reader.GetErrorCode(true);
    // A failed properties read is a finding only with a code outside the request list.
    if (!properties && code != 0 && !IsRequestCode(code) && found.empty())
        found = "properties failed with code " + std::to_string(code);
    VTRefCountClass::Release(group);
    // IDs 0 to 3 are asked for each precomputed kind.
    if (meta.m_iPrecomputedItems) {
        for (int id = 0; id < 4; ++id) {
            VTCutPlaneSettings plane;
            plane.SetID(id);
            VTDisplayCutPlane cut;
            const bool a = reader.GetCutPlane(nullptr, &plane, state, 0, &cut, nullptr);
            // A failed cut plane must hold neither parts nor a grid.
            if (found.empty()) found = Judge(reader, "cut plane", a, cut.GetNumParts() == 0 && !cut.GetGrid());
            VTCutSurfaceSettings surfaceSettings;
            surfaceSettings.SetID(id);
            VTDisplayCutSurface surface;
            const bool b = reader.GetCutSurface(nullptr, &surfaceSettings, state, 0, &surface, nullptr);
            if (found.empty()) found = Judge(reader, "cut surface", b, surface.GetNumParts() == 0);
            VTIsoSurfaceSettings isoSettings;
            isoSettings.SetID(id);
            VTDisplayIsoSurface iso;
            const bool c = reader.GetIsoSurface(nullptr, &isoSettings, state, 0, &iso, nullptr);
            if (found.empty()) found = Judge(reader, "iso surface", c, iso.GetNumParts() == 0);
            VTParticleTraceSettings traceSettings;
            traceSettings.SetID(id);
            VTDisplayParticleTrace trace;
            const bool d = reader.GetParticleTrace(nullptr, &traceSettings, state, &trace, nullptr);
            if (found.empty()) found = Judge(reader, "particle trace", d, trace.GetNumPoints() == 0);
        }
    }
    return found;
}

}  // namespace

std::string AskVtfReader(VTDataVTFInterface& reader, const VTDatabaseMetaData& meta, int stateID,
                         VTDataFEMGeometry* geometry) {
    // Clears any earlier error so the first request is judged on its own code.
    reader.ClearError();
    const std::string results = AskResults(reader, meta, stateID, geometry);
    if (!results.empty()) return results;
    // The rest is asked only when no result request gave a finding.
    return AskTheRest(reader, meta, stateID, geometry);
}

}  // namespace vornfuzz
