// The data-interface layer: the contract between a database and the readers
// that serve it geometry, results, sets, transformations, precomputed display
// items, 2D plots and metadata.
//
// A reader class plays two roles. One instance, the factory, is registered
// in the directory under the reader's type number; the directory asks it
// whether it can read a list of files and lets it create the working
// instance that a database then owns. VTDataInterfaceFactory holds the
// factory operations, and VTDataInterface derives from it, so every reader is
// its own factory.
//
// The base class answers every getter with "no such data" (false, 0, -1,
// empty), so a reader overrides only what its files hold. Operations return
// false on failure with the reason in the interface's error holder.
//
// The readers live in libraries above the data model. A reader makes itself
// known by installing the creator of its factory
// (VTDataInterfaceDirectory::SetFactoryCreator) at start-up; the directory
// then builds the factory on demand without the data model linking the
// reader.
#pragma once

#include "VTOArray.h"
#include "VTODataValueCollection.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTDArireAPIInstance;
class VTDataManager;
class VTDatabaseMetaData;
class VTDataDisplacements;
class VTDataElementResult;
class VTDataFEMGeometry;
class VTDataScalarResult;
class VTDataSet;
class VTDataTransformations;
class VTDataVectorResult;
class VTDataVisibilityResult;
class VTPropertyGroupAPI;
class VTProgress;
// Precomputed display items (frames and tool items of the display).
class VTFrame;
class VTCutPlaneSettings;
class VTCutSurfaceSettings;
class VTIsoSurfaceSettings;
class VTIsoVolumeSettings;
class VTParticleTraceSettings;
class VTDisplayCutPlane;
class VTDisplayCutSurface;
class VTDisplayIsoSurface;
class VTDisplayIsoVolume;
class VTDisplayParticleTrace;

class VTDataInterface;

// Source location texts of this layer's allocation reports.
#define VTO_DATA_INTERFACE_FILE "VTODataInterface"
enum {
    VTO_DATA_INTERFACE_LINE_ADD_FACTORY = 412,
    VTO_DATA_INTERFACE_LINE_SET_SET_IDS = 468
};

// Reader type numbers.
enum { VT_DATA_INTERFACE_NONE = 0, VT_DATA_INTERFACE_VTF = 1 };

// ---------------------------------------------------------------------------
// File type of a reader: a short name, a description and a file pattern,
// e.g. "VTF", "VTF File", "*.vtf".
class VTDataInterfaceFileType {
public:
    VTDataInterfaceFileType() : name("UNKNOWN") {}
    VTDataInterfaceFileType(const VTString& n, const VTString& d, const VTString& p)
        : name(n), description(d), pattern(p) {}

    VTString name;
    VTString description;
    VTString pattern;
};

// ---------------------------------------------------------------------------
// What a directory asks of a registered reader.
class VTDataInterfaceFactory : public VTObject, public VTErrorBase {
public:
    VTDataInterfaceFactory() {}
    ~VTDataInterfaceFactory() override {}

    virtual VTDataInterfaceFileType GetFileFilter() = 0;
    // Whether this reader can read the files (a reader may look at the first
    // name only).
    virtual bool IsReadable(const VTStringArray& fileNames) = 0;
    // A new working instance for the engine object; the caller owns it. Null
    // when it cannot be created.
    virtual VTDataInterface* CreateInterface(VTDArireAPIInstance* owner) = 0;
};

// ---------------------------------------------------------------------------
// Request records, built on the stack by the database for one call.

// The geometry of one model of one state.
class VTFEMGeometrySpec {
public:
    VTFEMGeometrySpec();
    virtual ~VTFEMGeometrySpec();
    VTFEMGeometrySpec(const VTFEMGeometrySpec&) = delete;
    VTFEMGeometrySpec& operator=(const VTFEMGeometrySpec&) = delete;

    // Null deletes the list; otherwise the IDs are copied into it (created
    // when missing). False, with the list left missing, when it cannot be
    // had.
    bool SetSetIDs(const VTIntArray* ids);
    const VTIntArray* GetSetIDs() const { return m_pSetIDs; }

    int geometryID;  // the reader gives the target geometry this ID
    int stateID;
    int modelID;

    const VTIntArray* GetFirstIDs() const { return m_pFirstIDs; }
    const VTIntArray* GetThirdIDs() const { return m_pThirdIDs; }

    int geometryOption;  // passed on from the state-load request

private:
    VTIntArray* m_pFirstIDs;  // carries nothing in this system
    VTIntArray* m_pSetIDs;
    VTIntArray* m_pThirdIDs;  // carries nothing in this system
};

// One result of one model of one state. Results with a single ID
// (displacements, visibility, transformations) leave the section ID -1.
class VTFEMResultSpec {
public:
    VTFEMResultSpec();
    virtual ~VTFEMResultSpec();
    VTFEMResultSpec(const VTFEMResultSpec&) = delete;
    VTFEMResultSpec& operator=(const VTFEMResultSpec&) = delete;

    int stateID;
    int modelID;
    VTResultID resultID;
    int reserved;  // 1; carries nothing in this system

    // The geometry on whose parts the result is laid out (counted reference).
    void SetGeometry(VTDataFEMGeometry* geometry);
    VTDataFEMGeometry* GetGeometry() const { return m_pGeometry; }

private:
    VTDataFEMGeometry* m_pGeometry;
};

// Pointer array of counted geometry references.
typedef VTAEX<VTDataFEMGeometry*, VTARC<VTDataFEMGeometry*>, VTADP*, VTANP<VTDataFEMGeometry*, VTADP*>>
    VTDataFEMGeometryRCArray;

// One set, resolved against every distinct geometry of the loaded states.
class VTFEMSetSpec {
public:
    VTFEMSetSpec();
    virtual ~VTFEMSetSpec();
    VTFEMSetSpec(const VTFEMSetSpec&) = delete;
    VTFEMSetSpec& operator=(const VTFEMSetSpec&) = delete;

    int setID;

    // Releases the held geometries and references the given ones (null
    // entries are skipped). False when the list cannot grow; the geometries
    // taken so far stay.
    bool SetGeometries(VTDataFEMGeometry* const* geometries, int count);
    int GetNumGeometries() const { return m_geometries.GetNumItems(); }
    VTDataFEMGeometry* GetGeometry(int i) const { return m_geometries.GetAt(i); }
    // The geometry with that ID, null when none.
    VTDataFEMGeometry* FindGeometry(int geometryID) const;

private:
    VTDataFEMGeometryRCArray m_geometries;
};

// One queried item: part and item by index and ID, and a sub-item byte
// (for element-node queries the local node within the element).
struct VTFEMQueryItem {
    int partIndex = -1;
    int partID = -1;
    int itemIndex = -1;
    int itemID = -1;
    VTubyte subItem = 255;
};

// Array of query items held by value; every slot added by sizing starts
// with the item defaults.
class VTFEMQueryItemArray {
public:
    VTFEMQueryItemArray() {}
    ~VTFEMQueryItemArray() { VTMemFree(m_pData); }
    VTFEMQueryItemArray(const VTFEMQueryItemArray&) = delete;
    VTFEMQueryItemArray& operator=(const VTFEMQueryItemArray&) = delete;

    // Grows by an eighth of the count (4..1024); new items get the defaults.
    bool SetSize(int n);
    int Add(const VTFEMQueryItem& item);
    // Makes this array a copy; false (and empty) when it cannot be had.
    bool Copy(const VTFEMQueryItemArray& other);

    int GetNumItems() const { return m_iCount; }
    VTFEMQueryItem* GetData() { return m_pData; }
    const VTFEMQueryItem* GetData() const { return m_pData; }
    VTFEMQueryItem& operator[](int i) { return m_pData[i]; }
    const VTFEMQueryItem& operator[](int i) const { return m_pData[i]; }

private:
    VTFEMQueryItem* m_pData = nullptr;
    int m_iCount = 0;
    int m_iCapacity = 0;
};

// Values of some items for some states and results.
class VTFEMQuerySpec {
public:
    VTFEMQuerySpec();
    // A copy of all fields; the geometry is shared with one reference added.
    VTFEMQuerySpec(const VTFEMQuerySpec& other);
    virtual ~VTFEMQuerySpec();
    VTFEMQuerySpec& operator=(const VTFEMQuerySpec&) = delete;

    VTIntArray stateIDs;
    int sectionID;
    VTIntArray resultIDs;
    int dimension;  // 1 scalar, 3 vector
    int mapping;    // mapping code of the items; 99 none
    int modelID;

    void SetGeometry(VTDataFEMGeometry* geometry);
    VTDataFEMGeometry* GetGeometry() const { return m_pGeometry; }

    int GetNumItems() const { return m_items.GetNumItems(); }
    bool SetNumItems(int n) { return m_items.SetSize(n); }
    int AddItem(const VTFEMQueryItem& item) { return m_items.Add(item); }
    // Item i (below the count).
    VTFEMQueryItem* GetItem(int i) { return m_items.GetData() + i; }
    const VTFEMQueryItem* GetItem(int i) const { return m_items.GetData() + i; }
    // Sizes `out` to the item count and copies the items.
    bool CopyItems(VTFEMQueryItemArray& out) const { return out.Copy(m_items); }

    // Turns part IDs into part indices and item IDs into node or element
    // indices on the geometry (-1 where not found). False without geometry.
    bool ResolveIndices();

private:
    VTDataFEMGeometry* m_pGeometry;
    VTFEMQueryItemArray m_items;
};

// ---------------------------------------------------------------------------
// The reader base.
class VTDataInterface : public VTDataInterfaceFactory {
public:
    VTDataInterface(int type, VTDArireAPIInstance* owner);
    ~VTDataInterface() override;
    VTDataInterface(const VTDataInterface&) = delete;
    VTDataInterface& operator=(const VTDataInterface&) = delete;

    void DebugHook() override {}
    void Dump() override {}

    // Parses the files; a reader sets the open flag on success.
    virtual bool Open(const VTStringArray& fileNames, VTProgress* progress) = 0;
    virtual bool Reserved1() { return false; }
    // Clears the open flag; a reader also drops what it parsed.
    virtual bool Close();
    virtual bool Reserved2() { return true; }
    virtual bool Reserved3() { return true; }
    // Enters states, results, sets and their names into the metadata. The
    // pointer is null when opening, the argument of a metadata update
    // otherwise.
    virtual bool FillMetaData(VTDatabaseMetaData* metaData, void* updateArg) = 0;

    virtual bool GetGeometry(const VTFEMGeometrySpec& wanted, VTDataFEMGeometry* target, VTProgress* progress);
    virtual bool GetSet(const VTFEMSetSpec& wanted, VTDataSet* target, VTProgress* progress);
    virtual bool GetScalar(const VTFEMResultSpec& wanted, VTDataScalarResult* target, VTProgress* progress);
    virtual bool GetVector(const VTFEMResultSpec& wanted, VTDataVectorResult* target, VTProgress* progress);
    virtual bool GetDisplacement(const VTFEMResultSpec& wanted, VTDataDisplacements* target, VTProgress* progress);
    virtual bool GetVisibility(const VTFEMResultSpec& wanted, VTDataVisibilityResult* target, VTProgress* progress);
    virtual bool Reserved4() { return false; }
    virtual bool GetElementResult(const VTFEMResultSpec& wanted, VTDataElementResult* target, VTProgress* progress);
    virtual bool Query(const VTFEMQuerySpec& wanted, VTDataValueCollection* target, VTProgress* progress);
    virtual bool Reserved5() { return false; }
    virtual bool Reserved6() { return false; }
    virtual bool GetTransformations(const VTFEMResultSpec& wanted, VTDataTransformations* target,
                                    VTProgress* progress);
    virtual bool GetProperties(VTPropertyGroupAPI* target);

    // Precomputed display items: true when the reader delivered the item into
    // the display object; false lets the frame compute it itself. frameID is
    // the frame's state ID (plus the frame index for mode-shape frames).
    virtual bool GetCutPlane(VTFrame* frame, const VTCutPlaneSettings* settings, int frameID, int item,
                             VTDisplayCutPlane* target, VTProgress* progress);
    virtual bool GetCutSurface(VTFrame* frame, const VTCutSurfaceSettings* settings, int frameID, int item,
                               VTDisplayCutSurface* target, VTProgress* progress);
    virtual bool GetIsoSurface(VTFrame* frame, const VTIsoSurfaceSettings* settings, int frameID, int item,
                               VTDisplayIsoSurface* target, VTProgress* progress);
    virtual bool GetIsoVolume(VTFrame* frame, const VTIsoVolumeSettings* settings, int frameID, int item,
                              VTDisplayIsoVolume* target, VTProgress* progress);
    virtual bool GetParticleTrace(VTFrame* frame, const VTParticleTraceSettings* settings, int frameID,
                                  VTDisplayParticleTrace* target, VTProgress* progress);

    // 2D plots embedded in a 3D view.
    virtual int GetNum2DPlots();
    virtual VTString Get2DPlotName(int plotIndex);
    // The plot index of a plot ID, -1 when none.
    virtual int Get2DPlotIndex(int plotID);
    virtual int Get2DPlotNumXVariables(int plotIndex);
    virtual int Get2DPlotNumYVariables(int plotIndex);
    virtual VTStringArray Get2DPlotXVariableNames(int plotIndex);
    virtual VTStringArray Get2DPlotYVariableNames(int plotIndex);
    virtual VTStringArray Get2DPlotXVariableUnits(int plotIndex);
    virtual VTStringArray Get2DPlotYVariableUnits(int plotIndex);
    // x gets the values of the X variable, y those of the Y variable; both
    // indices must be 0 or more.
    virtual bool GetPlotValues(int plotIndex, int xVariable, int yVariable, VTFloatArray* x, VTFloatArray* y);

    virtual VTResultTransform* GetResultTransform() { return &m_resultTransform; }
    virtual const VTResultTransform* GetResultTransform() const { return &m_resultTransform; }

    int GetType() const { return m_iType; }
    VTDArireAPIInstance* GetOwner() const { return m_pOwner; }
    bool IsOpen() const { return m_bOpen != 0; }
    void SetOpen(bool open) { m_bOpen = open ? 1 : 0; }
    // When set, the database node-averages every scalar and vector result
    // delivered here.
    bool GetComputeNodeAverages() const { return m_bComputeNodeAverages != 0; }
    void SetComputeNodeAverages(bool on) { m_bComputeNodeAverages = on ? 1 : 0; }
    void CopyComputeNodeAverages(const VTDataInterface& other) {
        m_bComputeNodeAverages = other.m_bComputeNodeAverages;
    }
    // When set, the frame generator reloads states after its own settings
    // changed.
    bool GetPassReRead() const { return m_bPassReRead != 0; }
    void SetPassReRead(bool on) { m_bPassReRead = on ? 1 : 0; }

private:
    int m_iType;
    VTubyte m_bComputeNodeAverages;
    VTubyte m_bPassReRead;
    VTDArireAPIInstance* m_pOwner;
    VTubyte m_bOpen;
    VTResultTransform m_resultTransform;
};

// ---------------------------------------------------------------------------
// Makes the factory instance of a reader type for an engine object.
typedef VTDataInterface* (*VTDataInterfaceFactoryCreator)(VTDArireAPIInstance* owner);

// The readers known to one data manager, in registration order.
class VTDataInterfaceDirectory {
public:
    // owner: the data manager holding the directory; instance: the engine
    // object that the manager was created with, handed to every reader.
    VTDataInterfaceDirectory(VTDataManager* owner, VTDArireAPIInstance* instance);
    virtual ~VTDataInterfaceDirectory();
    VTDataInterfaceDirectory(const VTDataInterfaceDirectory&) = delete;
    VTDataInterfaceDirectory& operator=(const VTDataInterfaceDirectory&) = delete;

    // Installs (or, with null, removes) the creator of the factory of a
    // reader type, process-wide. Only the VTF reader (type 1) is known;
    // false for any other type.
    static bool SetFactoryCreator(int type, VTDataInterfaceFactoryCreator creator);
    static VTDataInterfaceFactoryCreator GetFactoryCreator(int type);

    // Type 1 creates the VTF reader's factory and registers it. Any other
    // type, or a reader that is not installed, gives false without a
    // message; a failed creation or a type already registered is reported
    // as an allocation failure.
    bool AddInterfaceFactory(int type);
    // Registers a ready factory (the directory owns it on success). False
    // for null and for a type already registered.
    bool AddFactory(VTDataInterface* factory);

    // A new instance from the first factory of that type; null when none.
    // The caller owns it.
    VTDataInterface* CreateInterface(int type);
    // The type of the first factory, in registration order, that accepts the
    // files; 0 when none does.
    int FindInterfaceType(const VTStringArray& fileNames);

    int GetNumFactories() const { return m_factories.GetNumItems(); }
    VTDataInterface* GetFactory(int i) const { return m_factories.GetAt(i); }
    VTDataInterface* FindFactory(int type) const;
    VTDataManager* GetOwner() const { return m_pOwner; }
    VTDArireAPIInstance* GetInstance() const { return m_pInstance; }

private:
    VTDataManager* m_pOwner;
    VTDArireAPIInstance* m_pInstance;
    VTAEX<VTDataInterface*, VTANRC<VTDataInterface*>, VTADP*, VTANP<VTDataInterface*, VTADP*>> m_factories;
};
