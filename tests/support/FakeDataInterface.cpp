/*
 * Provides a scripted data interface for tests. Each reader entry point logs a line in a shared
 * FakeInterfaceScript. Unless the script holds a failure for that operation, it passes the work to
 * an optional callback in the script, and most readers return false when no callback is set.
 * Interfaces created from one another share one script, so a single log shows calls from every
 * copy. FakeVTFReaderInstall replaces the VTF factory while it lives, points a static script at
 * its own and restores the previous factory afterwards.
 */
#include "FakeDataInterface.h"

#include <sstream>

namespace vorntest {

namespace {

std::string Text(const VTString& s) { return std::string(s.GetStr()); }

// Joins values with commas and no spaces, so {1,2,3} gives "1,2,3" and an empty array gives "".
std::string Join(const VTIntArray& values) {
    std::string out;
    for (int i = 0; i < values.GetNumItems(); ++i) {
        if (i) out += ',';
        out += std::to_string(values[i]);
    }
    return out;
}

std::string Join(const VTStringArray& names) {
    std::string out;
    for (int i = 0; i < names.GetNumItems(); ++i) {
        if (i) out += ',';
        out += Text(names[i]);
    }
    return out;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// FakeInterfaceScript

void FakeInterfaceScript::Fail(const std::string& operation, int code, const std::string& message, int times) {
    // Replaces any earlier failure for the same operation. A positive times fails that many calls;
    // zero or a negative value fails every call.
    failures[operation] = Failure{code, message, times};
}

// Counts lines that equal the operation or start with it plus a blank, so "Get" does not count
// "GetSet ..." lines.
int FakeInterfaceScript::Count(const std::string& operation) const {
    int n = 0;
    for (const std::string& line : calls) {
        if (line == operation || line.compare(0, operation.size() + 1, operation + " ") == 0) ++n;
    }
    return n;
}

std::string FakeInterfaceScript::Log() const {
    std::string out;
    for (const std::string& line : calls) out += line + "\n";
    return out;
}

// ---------------------------------------------------------------------------
// FakeDataInterface

FakeDataInterface::FakeDataInterface(int type, VTDArireAPIInstance* owner, std::shared_ptr<FakeInterfaceScript> script)
    : VTDataInterface(type, owner), m_script(script ? std::move(script) : std::make_shared<FakeInterfaceScript>()) {}

FakeDataInterface::~FakeDataInterface() {}

// Logs the call, then checks for a scripted failure. On a failure it records the error through
// SetError and returns SetError's result.
bool FakeDataInterface::Enter(const std::string& operation, const std::string& details) {
    m_script->calls.push_back(details.empty() ? operation : operation + " " + details);
    auto it = m_script->failures.find(operation);
    if (it == m_script->failures.end()) return true;
    // The failure is copied before the count drops, because erasing the entry invalidates the
    // iterator and its message.
    FakeInterfaceScript::Failure failure = it->second;
    // With times 2, the first call leaves 1 and the second reaches 0 and removes the entry. Both
    // calls fail, and the third succeeds.
    if (failure.times > 0 && --it->second.times == 0) m_script->failures.erase(it);
    return SetError(VTErrorLocation("FakeDataInterface", (operation + "()").c_str(), 0), failure.code, "%s",
                    failure.message.c_str());
}

// Builds the detail text shared by the result readers from the requested state, model, result and
// section.
bool FakeDataInterface::Result(const std::string& operation, const VTFEMResultSpec& wanted) {
    std::ostringstream details;
    details << "state=" << wanted.stateID << " model=" << wanted.modelID << " result=" << wanted.resultID.resultID
            << " section=" << wanted.resultID.sectionID;
    return Enter(operation, details.str());
}

VTDataInterfaceFileType FakeDataInterface::GetFileFilter() { return m_script->fileType; }

// Logged directly, not through Enter, so Fail cannot make it fail. A script callback decides if
// set; otherwise the first name must end with the pattern minus a leading '*', so "*.vtf" checks
// ".vtf".
bool FakeDataInterface::IsReadable(const VTStringArray& fileNames) {
    m_script->calls.push_back("IsReadable " + Join(fileNames));
    if (m_script->isReadable) return m_script->isReadable(fileNames);
    if (fileNames.GetNumItems() < 1) return false;
    std::string pattern = Text(m_script->fileType.pattern);
    if (pattern.compare(0, 1, "*") == 0) pattern.erase(0, 1);
    return !pattern.empty() && EndsWith(Text(fileNames[0]), pattern);
}

// The new interface shares this one's script, and the caller receives the raw pointer.
VTDataInterface* FakeDataInterface::CreateInterface(VTDArireAPIInstance* owner) {
    m_script->calls.push_back("CreateInterface");
    FakeDataInterface* created = new FakeDataInterface(GetType(), owner, m_script);
    created->CopyComputeNodeAverages(*this);
    ++m_script->interfacesCreated;
    return created;
}

// The open callback can refuse after the call is logged; the interface is marked open only on
// success.
bool FakeDataInterface::Open(const VTStringArray& fileNames, VTProgress*) {
    if (!Enter("Open", Join(fileNames))) return false;
    if (m_script->open && !m_script->open(fileNames)) return false;
    SetOpen(true);
    return true;
}

// Logged directly, so a scripted failure cannot stop Close.
bool FakeDataInterface::Close() {
    m_script->calls.push_back("Close");
    return VTDataInterface::Close();
}

bool FakeDataInterface::FillMetaData(VTDatabaseMetaData* metaData, void* updateArg) {
    // The details read "update" when an update argument is given.
    if (!Enter("FillMetaData", updateArg ? "update" : "")) return false;
    return m_script->fillMetaData ? m_script->fillMetaData(metaData, updateArg) : true;
}

bool FakeDataInterface::GetGeometry(const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target, VTProgress*) {
    std::ostringstream details;
    details << "geometry=" << wanted.geometryID << " state=" << wanted.stateID << " model=" << wanted.modelID;
    if (wanted.GetSetIDs()) details << " sets=" << Join(*wanted.GetSetIDs());
    if (!Enter("GetGeometry", details.str())) return false;
    return m_script->getGeometry ? m_script->getGeometry(wanted, target) : false;
}

bool FakeDataInterface::GetSet(const VTFEMSetSpec& wanted, VTDataSet* target, VTProgress*) {
    std::ostringstream details;
    details << "set=" << wanted.setID << " geometries=" << wanted.GetNumGeometries();
    if (!Enter("GetSet", details.str())) return false;
    return m_script->getSet ? m_script->getSet(wanted, target) : false;
}

bool FakeDataInterface::GetScalar(const VTFEMResultSpec& wanted, VTDataScalarResult* target, VTProgress*) {
    if (!Result("GetScalar", wanted)) return false;
    return m_script->getScalar ? m_script->getScalar(wanted, target) : false;
}

bool FakeDataInterface::GetVector(const VTFEMResultSpec& wanted, VTDataVectorResult* target, VTProgress*) {
    if (!Result("GetVector", wanted)) return false;
    return m_script->getVector ? m_script->getVector(wanted, target) : false;
}

bool FakeDataInterface::GetDisplacement(const VTFEMResultSpec& wanted, VTDataDisplacements* target, VTProgress*) {
    if (!Result("GetDisplacement", wanted)) return false;
    return m_script->getDisplacement ? m_script->getDisplacement(wanted, target) : false;
}

bool FakeDataInterface::GetVisibility(const VTFEMResultSpec& wanted, VTDataVisibilityResult* target, VTProgress*) {
    if (!Result("GetVisibility", wanted)) return false;
    return m_script->getVisibility ? m_script->getVisibility(wanted, target) : false;
}

bool FakeDataInterface::GetElementResult(const VTFEMResultSpec& wanted, VTDataElementResult* target, VTProgress*) {
    if (!Result("GetElementResult", wanted)) return false;
    return m_script->getElementResult ? m_script->getElementResult(wanted, target) : false;
}

bool FakeDataInterface::Query(const VTFEMQuerySpec& wanted, VTDataValueCollection* target, VTProgress*) {
    std::ostringstream details;
    details << "states=" << Join(wanted.stateIDs) << " results=" << Join(wanted.resultIDs)
            << " section=" << wanted.sectionID << " dimension=" << wanted.dimension << " mapping=" << wanted.mapping
            << " model=" << wanted.modelID << " items=" << wanted.GetNumItems();
    if (!Enter("Query", details.str())) return false;
    return m_script->query ? m_script->query(wanted, target) : false;
}

bool FakeDataInterface::GetTransformations(const VTFEMResultSpec& wanted, VTDataTransformations* target,
                                           VTProgress*) {
    if (!Result("GetTransformations", wanted)) return false;
    return m_script->getTransformations ? m_script->getTransformations(wanted, target) : false;
}

bool FakeDataInterface::GetProperties(VTPropertyGroupAPI* target) {
    if (!Enter("GetProperties", "")) return false;
    return m_script->getProperties ? m_script->getProperties(target) : false;
}

bool FakeDataInterface::GetCutPlane(VTFrame* frame, const VTCutPlaneSettings* settings, int frameID, int item,
                                    VTDisplayCutPlane* target, VTProgress*) {
    if (!Enter("GetCutPlane", "frame=" + std::to_string(frameID) + " item=" + std::to_string(item))) return false;
    return m_script->getCutPlane ? m_script->getCutPlane(frame, settings, frameID, item, target) : false;
}

// Enter's result is ignored here: a scripted failure records the error, but the count still comes
// from the callback, or 0 without one.
int FakeDataInterface::GetNum2DPlots() {
    Enter("GetNum2DPlots", "");
    return m_script->num2DPlots ? m_script->num2DPlots() : 0;
}

// Returns -1 when no lookup callback is set.
int FakeDataInterface::Get2DPlotIndex(int plotID) {
    Enter("Get2DPlotIndex", "id=" + std::to_string(plotID));
    return m_script->find2DPlot ? m_script->find2DPlot(plotID) : -1;
}

bool FakeDataInterface::GetPlotValues(int plotIndex, int xVariable, int yVariable, VTFloatArray* x, VTFloatArray* y) {
    if (!Enter("GetPlotValues", "plot=" + std::to_string(plotIndex) + " x=" + std::to_string(xVariable) +
                                    " y=" + std::to_string(yVariable)))
        return false;
    return m_script->getPlotValues ? m_script->getPlotValues(plotIndex, xVariable, yVariable, x, y) : false;
}

// ---------------------------------------------------------------------------
// FakeVTFReaderInstall

std::shared_ptr<FakeInterfaceScript> FakeVTFReaderInstall::s_script;
// s_created counts successful factory calls, and s_failNext makes the next Create return nullptr
// once.
int FakeVTFReaderInstall::s_created = 0;
bool FakeVTFReaderInstall::s_failNext = false;

// Saves the current VTF factory before replacing it, and resets the statics so counts from an
// earlier install do not carry over.
FakeVTFReaderInstall::FakeVTFReaderInstall()
    : m_script(std::make_shared<FakeInterfaceScript>()),
      m_previous(VTDataInterfaceDirectory::GetFactoryCreator(VT_DATA_INTERFACE_VTF)) {
    m_script->fileType = VTDataInterfaceFileType("VTF", "VTF File", "*.vtf");
    s_script = m_script;
    s_created = 0;
    s_failNext = false;
    VTDataInterfaceDirectory::SetFactoryCreator(VT_DATA_INTERFACE_VTF, &FakeVTFReaderInstall::Create);
}

FakeVTFReaderInstall::~FakeVTFReaderInstall() {
    VTDataInterfaceDirectory::SetFactoryCreator(VT_DATA_INTERFACE_VTF, m_previous);
    // Dropping the static script means interfaces built later no longer share this install's
    // script.
    s_script.reset();
}

// Interfaces made through the factory share the install's script, so the test sees their calls and
// failures.
VTDataInterface* FakeVTFReaderInstall::Create(VTDArireAPIInstance* owner) {
    if (s_failNext) {
        s_failNext = false;
        return nullptr;
    }
    ++s_created;
    return new FakeDataInterface(VT_DATA_INTERFACE_VTF, owner, s_script);
}

}  // namespace vorntest
