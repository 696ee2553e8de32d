// A scripted data interface for the tests of everything that reads through
// the data-interface layer (database, frame sets, readers).
//
// A FakeDataInterface answers from a script that it shares with every
// instance it creates as a factory: the file type it claims, which files it
// accepts, handlers that fill metadata, geometry, results and sets on demand,
// and failures on demand. Every call is written to the script's call log, so
// a test can check what was asked and in which order.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VTODataInterface.h"

namespace vorntest {

struct FakeInterfaceScript {
    // What GetFileFilter answers.
    VTDataInterfaceFileType fileType{"FAKE", "Fake File", "*.fake"};
    // IsReadable: when set, it decides; otherwise a list is accepted when its
    // first name ends with the extension of the file pattern.
    std::function<bool(const VTStringArray&)> isReadable;

    // Handlers; an operation without one answers with the base default
    // (Open and FillMetaData: true, the getters: false).
    std::function<bool(const VTStringArray&)> open;
    std::function<bool(VTDatabaseMetaData*, void*)> fillMetaData;
    std::function<bool(const VTFEMGeometrySpec&, VTDataFEMGeometry*)> getGeometry;
    std::function<bool(const VTFEMSetSpec&, VTDataSet*)> getSet;
    std::function<bool(const VTFEMResultSpec&, VTDataScalarResult*)> getScalar;
    std::function<bool(const VTFEMResultSpec&, VTDataVectorResult*)> getVector;
    std::function<bool(const VTFEMResultSpec&, VTDataDisplacements*)> getDisplacement;
    std::function<bool(const VTFEMResultSpec&, VTDataVisibilityResult*)> getVisibility;
    std::function<bool(const VTFEMResultSpec&, VTDataElementResult*)> getElementResult;
    std::function<bool(const VTFEMResultSpec&, VTDataTransformations*)> getTransformations;
    std::function<bool(const VTFEMQuerySpec&, VTDataValueCollection*)> query;
    std::function<bool(VTPropertyGroupAPI*)> getProperties;
    // Stored tool items: when set, it decides whether the item is delivered.
    std::function<bool(VTFrame*, const VTCutPlaneSettings*, int, int, VTDisplayCutPlane*)> getCutPlane;
    // 2D-plot blocks: their count (0 when unset), the index of a block ID
    // (-1 when unset) and the values of an x and a y variable of a block.
    std::function<int()> num2DPlots;
    std::function<int(int)> find2DPlot;
    std::function<bool(int, int, int, VTFloatArray*, VTFloatArray*)> getPlotValues;

    // Makes the named operation ("Open", "GetScalar", ...) fail with the code
    // and message in the interface's error holder, `times` times (-1: always).
    void Fail(const std::string& operation, int code = 1300, const std::string& message = "", int times = -1);
    void ClearFailures() { failures.clear(); }

    // One line per call, e.g. "GetScalar state=2 model=1 result=10 section=-1".
    std::vector<std::string> calls;
    // The calls of one operation (the first word of a line).
    int Count(const std::string& operation) const;
    // All lines, each ended by a newline.
    std::string Log() const;

    struct Failure {
        int code;
        std::string message;
        int times;
    };
    std::map<std::string, Failure> failures;
    int interfacesCreated = 0;
};

class FakeDataInterface : public VTDataInterface {
public:
    static const int kType = 90;

    explicit FakeDataInterface(int type = kType, VTDArireAPIInstance* owner = nullptr,
                               std::shared_ptr<FakeInterfaceScript> script = nullptr);
    ~FakeDataInterface() override;

    FakeInterfaceScript& Script() { return *m_script; }
    const std::shared_ptr<FakeInterfaceScript>& SharedScript() const { return m_script; }

    VTDataInterfaceFileType GetFileFilter() override;
    bool IsReadable(const VTStringArray& fileNames) override;
    // A new instance of the same type sharing the script; it copies the
    // compute-node-averages flag.
    VTDataInterface* CreateInterface(VTDArireAPIInstance* owner) override;

    bool Open(const VTStringArray& fileNames, VTProgress* progress) override;
    bool Close() override;
    bool FillMetaData(VTDatabaseMetaData* metaData, void* updateArg) override;
    bool GetGeometry(const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target, VTProgress* progress) override;
    bool GetSet(const VTFEMSetSpec& wanted, VTDataSet* target, VTProgress* progress) override;
    bool GetScalar(const VTFEMResultSpec& wanted, VTDataScalarResult* target, VTProgress* progress) override;
    bool GetVector(const VTFEMResultSpec& wanted, VTDataVectorResult* target, VTProgress* progress) override;
    bool GetDisplacement(const VTFEMResultSpec& wanted, VTDataDisplacements* target, VTProgress* progress) override;
    bool GetVisibility(const VTFEMResultSpec& wanted, VTDataVisibilityResult* target, VTProgress* progress) override;
    bool GetElementResult(const VTFEMResultSpec& wanted, VTDataElementResult* target, VTProgress* progress) override;
    bool Query(const VTFEMQuerySpec& wanted, VTDataValueCollection* target, VTProgress* progress) override;
    bool GetTransformations(const VTFEMResultSpec& wanted, VTDataTransformations* target,
                            VTProgress* progress) override;
    bool GetProperties(VTPropertyGroupAPI* target) override;
    bool GetCutPlane(VTFrame* frame, const VTCutPlaneSettings* settings, int frameID, int item,
                     VTDisplayCutPlane* target, VTProgress* progress) override;
    int GetNum2DPlots() override;
    int Get2DPlotIndex(int plotID) override;
    bool GetPlotValues(int plotIndex, int xVariable, int yVariable, VTFloatArray* x, VTFloatArray* y) override;

private:
    // Logs the call; false (with the scripted error set) when it is to fail.
    bool Enter(const std::string& operation, const std::string& details);
    bool Result(const std::string& operation, const VTFEMResultSpec& wanted);

    std::shared_ptr<FakeInterfaceScript> m_script;
};

// Installs, while it lives, a creator that makes the VTF reader's factory
// (type 1) a FakeDataInterface of type 1 with this object's script, so that
// VTDataInterfaceDirectory::AddInterfaceFactory(1) registers a fake.
class FakeVTFReaderInstall {
public:
    FakeVTFReaderInstall();
    ~FakeVTFReaderInstall();
    FakeVTFReaderInstall(const FakeVTFReaderInstall&) = delete;
    FakeVTFReaderInstall& operator=(const FakeVTFReaderInstall&) = delete;

    FakeInterfaceScript& Script() { return *m_script; }
    // Factories made by the creator so far.
    int FactoriesCreated() const { return s_created; }
    // The next creation returns null.
    void FailNextCreation() { s_failNext = true; }

private:
    static VTDataInterface* Create(VTDArireAPIInstance* owner);

    std::shared_ptr<FakeInterfaceScript> m_script;
    VTDataInterfaceFactoryCreator m_previous;
    static std::shared_ptr<FakeInterfaceScript> s_script;
    static int s_created;
    static bool s_failNext;
};

}  // namespace vorntest
