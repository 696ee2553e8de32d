// The data-interface layer: reader base defaults, request records and the
// directory of reader factories.
#include "VTODataInterface.h"

#include <cstring>

#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTONodes.h"

// ===========================================================================
// VTFEMGeometrySpec

VTFEMGeometrySpec::VTFEMGeometrySpec()
    : geometryID(-1),
      stateID(-1),
      modelID(-1),
      geometryOption(0),
      m_pFirstIDs(nullptr),
      m_pSetIDs(nullptr),
      m_pThirdIDs(nullptr) {}

// The spec owns all three ID lists and frees them here, which is why copying and assignment are
// deleted: a shallow copy would free the same lists twice.
VTFEMGeometrySpec::~VTFEMGeometrySpec() {
    delete m_pFirstIDs;
    delete m_pSetIDs;
    delete m_pThirdIDs;
}

// A null argument always succeeds. Otherwise an existing list is reused and only its contents are
// overwritten, so a pointer taken from GetSetIDs before the call keeps pointing at the live list.
bool VTFEMGeometrySpec::SetSetIDs(const VTIntArray* ids) {
    if (!ids) {
        delete m_pSetIDs;
        m_pSetIDs = nullptr;
        return true;
    }
    if (!m_pSetIDs) {
        m_pSetIDs = VTNew<VTIntArray>();
        if (!m_pSetIDs)
            return VTAllocError("VTFEMGeometrySpec::SetSetIDs()", VTO_DATA_INTERFACE_FILE,
                                VTO_DATA_INTERFACE_LINE_SET_SET_IDS);
    }
    *m_pSetIDs = *ids;
    // A count that differs after the assignment is the only sign this code checks that the copy
    // came up short.
    if (m_pSetIDs->GetNumItems() != ids->GetNumItems()) {
        // The copy could not be had: the list stays missing rather than
        // holding a part of the IDs.
        delete m_pSetIDs;
        m_pSetIDs = nullptr;
        return VTAllocError("VTFEMGeometrySpec::SetSetIDs()", VTO_DATA_INTERFACE_FILE,
                            VTO_DATA_INTERFACE_LINE_SET_SET_IDS);
    }
    return true;
}

// ===========================================================================
// VTFEMResultSpec

VTFEMResultSpec::VTFEMResultSpec() : stateID(-1), modelID(-1), resultID(-1, -1), reserved(1), m_pGeometry(nullptr) {}

// Balances the AddRef that SetGeometry took, so each spec holds exactly one reference while it
// points at a geometry.
VTFEMResultSpec::~VTFEMResultSpec() { VTRefCountClass::Release(m_pGeometry); }

void VTFEMResultSpec::SetGeometry(VTDataFEMGeometry* geometry) {
    // Passing the geometry already held changes nothing, and the reference count stays as it is.
    if (geometry == m_pGeometry) return;
    // The new geometry is referenced before the old one is released, and only then is the pointer
    // replaced.
    VTRefCountClass::AddRef(geometry);
    VTRefCountClass::Release(m_pGeometry);
    m_pGeometry = geometry;
}

// ===========================================================================
// VTFEMSetSpec

VTFEMSetSpec::VTFEMSetSpec() : setID(-1) {}

// Clearing the counted list drops the geometry references it holds, the same step SetGeometries
// takes before refilling.
VTFEMSetSpec::~VTFEMSetSpec() { m_geometries.Clear(); }

bool VTFEMSetSpec::SetGeometries(VTDataFEMGeometry* const* geometries, int count) {
    m_geometries.Clear();
    // Null entries are skipped, so the list can end up shorter than count: {g1, null, g2} gives
    // two geometries. If Add fails, the entries already added stay in the list.
    for (int i = 0; i < count; ++i) {
        if (geometries[i] && m_geometries.Add(geometries[i]) < 0) return false;
    }
    return true;
}

// This is a linear scan, and the first geometry with a matching ID wins. Null slots are passed
// over.
VTDataFEMGeometry* VTFEMSetSpec::FindGeometry(int geometryID) const {
    for (int i = 0; i < m_geometries.GetNumItems(); ++i) {
        VTDataFEMGeometry* geometry = m_geometries.GetAt(i);
        if (geometry && geometry->GetID() == geometryID) return geometry;
    }
    return nullptr;
}

// ===========================================================================
// VTFEMQueryItemArray

bool VTFEMQueryItemArray::SetSize(int n) {
    // A size of zero or less frees the storage itself, not just the count. This is what lets Copy
    // fall back to a truly empty array.
    if (n <= 0) {
        VTMemFree(m_pData);
        m_pData = nullptr;
        m_iCount = m_iCapacity = 0;
        return true;
    }
    if (n > m_iCapacity) {
        // The growth step is an eighth of the current count, clamped to 4..1024. The target is
        // capacity plus step when that exceeds n, and exactly n otherwise. For example, count and
        // capacity 40 with n 41 gives step 5 and capacity 45. Capacity 0 with n 100 gives step 4,
        // and since 4 is not above 100 the capacity becomes 100.
        int step = m_iCount / 8;
        if (step < 4) step = 4;
        if (step > 1024) step = 1024;
        // The sum is computed in long long so that capacity plus step cannot overflow int. A sum
        // above INT32_MAX falls back to n.
        long long wanted = static_cast<long long>(m_iCapacity) + step;
        int capacity = (wanted > n && wanted <= INT32_MAX) ? static_cast<int>(wanted) : n;
        // m_pData and m_iCapacity are replaced only after the reallocation succeeds. A failed grow
        // leaves the pointer, count and capacity as they were.
        void* data = VTMemRealloc(m_pData, static_cast<size_t>(capacity) * sizeof(VTFEMQueryItem));
        if (!data) return VTAllocError("VTOArray::SetSize()", VTO_TEMPLATE_ARRAY_FILE, VTO_ARRAY_LINE_GROW);
        m_pData = static_cast<VTFEMQueryItem*>(data);
        m_iCapacity = capacity;
    }
    // Only the newly exposed slots are reset to the defaults. Shrinking keeps the capacity and
    // leaves the items beyond n untouched.
    for (int i = m_iCount; i < n; ++i) m_pData[i] = VTFEMQueryItem();
    m_iCount = n;
    return true;
}

int VTFEMQueryItemArray::Add(const VTFEMQueryItem& item) {
    // The item is stored only after the grow succeeds, and the return value is its index, or -1 on
    // failure.
    if (!SetSize(m_iCount + 1)) return -1;
    m_pData[m_iCount - 1] = item;
    return m_iCount - 1;
}

bool VTFEMQueryItemArray::Copy(const VTFEMQueryItemArray& other) {
    // A self-copy returns at once, because memcpy on the same block would be an overlapping copy.
    if (this == &other) return true;
    if (!SetSize(other.m_iCount)) {
        SetSize(0);
        return false;
    }
    // A raw byte copy is enough, since VTFEMQueryItem holds only ints and a byte.
    if (other.m_iCount > 0)
        std::memcpy(static_cast<void*>(m_pData), other.m_pData, static_cast<size_t>(other.m_iCount) * sizeof(VTFEMQueryItem));
    return true;
}

// ===========================================================================
// VTFEMQuerySpec

VTFEMQuerySpec::VTFEMQuerySpec()
    : sectionID(-1), dimension(1), mapping(99), modelID(-1), m_pGeometry(nullptr) {}

VTFEMQuerySpec::VTFEMQuerySpec(const VTFEMQuerySpec& other)
    : stateIDs(other.stateIDs),
      sectionID(other.sectionID),
      resultIDs(other.resultIDs),
      dimension(other.dimension),
      mapping(other.mapping),
      modelID(other.modelID),
      m_pGeometry(other.m_pGeometry) {
    // The copy shares the geometry pointer, so it takes its own reference. Its destructor then
    // releases only that one.
    VTRefCountClass::AddRef(m_pGeometry);
    // The items go through Copy because the item array has no copy constructor.
    m_items.Copy(other.m_items);
}

VTFEMQuerySpec::~VTFEMQuerySpec() { VTRefCountClass::Release(m_pGeometry); }

void VTFEMQuerySpec::SetGeometry(VTDataFEMGeometry* geometry) {
    if (geometry == m_pGeometry) return;
    VTRefCountClass::AddRef(geometry);
    VTRefCountClass::Release(m_pGeometry);
    m_pGeometry = geometry;
}

bool VTFEMQuerySpec::ResolveIndices() {
    if (!m_pGeometry) return false;
    const int numParts = m_pGeometry->GetNumParts();
    for (int i = 0; i < m_items.GetNumItems(); ++i) {
        VTFEMQueryItem& item = m_items[i];
        // A given part ID overrides any part index the caller set. An unknown ID gives whatever
        // GetPartIndex returns for it.
        if (item.partID >= 0) item.partIndex = m_pGeometry->GetPartIndex(item.partID);
        // Items without a part or an item ID are skipped, and their itemIndex stays as it was.
        if (item.partIndex < 0 || item.itemID < 0) continue;
        // A given part index comes from the caller and is checked before use.
        const VTDataFEMPart* part = item.partIndex < numParts ? m_pGeometry->GetPart(item.partIndex) : nullptr;
        // Mapping 1 looks up item IDs as node IDs, and mappings 2 to 5 look them up as element
        // IDs. Any other mapping, such as the default 99, leaves itemIndex as it was. For example,
        // part ID 7 resolving to index 2, with item ID 130 under mapping 1, sets itemIndex to the
        // index of node 130 in part 2, or -1.
        if (mapping == 1) {
            const VTNodes* nodes = part ? part->GetNodes() : nullptr;
            item.itemIndex = nodes ? nodes->FindNodeByID(item.itemID) : -1;
        } else if (mapping >= 2 && mapping <= 5) {
            const VTDataFEMElements* elements = part ? part->GetElements() : nullptr;
            item.itemIndex = elements ? elements->GetElementIndex(item.itemID) : -1;
        }
    }
    // True even when some lookups fail; those items carry -1 instead.
    return true;
}

// ===========================================================================
// VTDataInterface

VTDataInterface::VTDataInterface(int type, VTDArireAPIInstance* owner)
    : m_iType(type), m_bComputeNodeAverages(1), m_bPassReRead(0), m_pOwner(owner), m_bOpen(0) {
    SetClassTag("VTDataInterface");
}

VTDataInterface::~VTDataInterface() {}

// The base only clears the flag; a reader that parsed data drops it in its override and then calls
// this.
bool VTDataInterface::Close() {
    m_bOpen = 0;
    return true;
}

// Each base getter answers false, meaning the reader holds no such data, so only the kinds a
// reader supports need overrides.
bool VTDataInterface::GetGeometry(const VTFEMGeometrySpec&, VTDataFEMGeometry*, VTProgress*) { return false; }
bool VTDataInterface::GetSet(const VTFEMSetSpec&, VTDataSet*, VTProgress*) { return false; }
bool VTDataInterface::GetScalar(const VTFEMResultSpec&, VTDataScalarResult*, VTProgress*) { return false; }
bool VTDataInterface::GetVector(const VTFEMResultSpec&, VTDataVectorResult*, VTProgress*) { return false; }
bool VTDataInterface::GetDisplacement(const VTFEMResultSpec&, VTDataDisplacements*, VTProgress*) { return false; }
bool VTDataInterface::GetVisibility(const VTFEMResultSpec&, VTDataVisibilityResult*, VTProgress*) { return false; }
bool VTDataInterface::GetElementResult(const VTFEMResultSpec&, VTDataElementResult*, VTProgress*) { return false; }
bool VTDataInterface::Query(const VTFEMQuerySpec&, VTDataValueCollection*, VTProgress*) { return false; }
bool VTDataInterface::GetTransformations(const VTFEMResultSpec&, VTDataTransformations*, VTProgress*) {
    return false;
}
bool VTDataInterface::GetProperties(VTPropertyGroupAPI*) { return false; }

// False here means no precomputed item, so the frame computes the cut plane, surface, iso item or
// trace itself.
bool VTDataInterface::GetCutPlane(VTFrame*, const VTCutPlaneSettings*, int, int, VTDisplayCutPlane*, VTProgress*) {
    return false;
}
bool VTDataInterface::GetCutSurface(VTFrame*, const VTCutSurfaceSettings*, int, int, VTDisplayCutSurface*,
                                    VTProgress*) {
    return false;
}
bool VTDataInterface::GetIsoSurface(VTFrame*, const VTIsoSurfaceSettings*, int, int, VTDisplayIsoSurface*,
                                    VTProgress*) {
    return false;
}
bool VTDataInterface::GetIsoVolume(VTFrame*, const VTIsoVolumeSettings*, int, int, VTDisplayIsoVolume*,
                                   VTProgress*) {
    return false;
}
bool VTDataInterface::GetParticleTrace(VTFrame*, const VTParticleTraceSettings*, int, VTDisplayParticleTrace*,
                                       VTProgress*) {
    return false;
}

// The defaults describe a reader with no plots: zero counts, index -1, empty names and no values.
int VTDataInterface::GetNum2DPlots() { return 0; }
VTString VTDataInterface::Get2DPlotName(int) { return VTString(); }
int VTDataInterface::Get2DPlotIndex(int) { return -1; }
int VTDataInterface::Get2DPlotNumXVariables(int) { return 0; }
int VTDataInterface::Get2DPlotNumYVariables(int) { return 0; }
VTStringArray VTDataInterface::Get2DPlotXVariableNames(int) { return VTStringArray(); }
VTStringArray VTDataInterface::Get2DPlotYVariableNames(int) { return VTStringArray(); }
VTStringArray VTDataInterface::Get2DPlotXVariableUnits(int) { return VTStringArray(); }
VTStringArray VTDataInterface::Get2DPlotYVariableUnits(int) { return VTStringArray(); }
bool VTDataInterface::GetPlotValues(int, int, int, VTFloatArray*, VTFloatArray*) { return false; }

// ===========================================================================
// VTDataInterfaceDirectory

namespace {
// The creator of the VTF reader's factory, installed by the reader's library.
VTDataInterfaceFactoryCreator g_vtfFactoryCreator = nullptr;
}  // namespace

VTDataInterfaceDirectory::VTDataInterfaceDirectory(VTDataManager* owner, VTDArireAPIInstance* instance)
    : m_pOwner(owner), m_pInstance(instance) {}

VTDataInterfaceDirectory::~VTDataInterfaceDirectory() { m_factories.Clear(); }

// The creator is stored in one global, so it is shared by every directory in the process. Types
// other than VTF are rejected without being stored.
bool VTDataInterfaceDirectory::SetFactoryCreator(int type, VTDataInterfaceFactoryCreator creator) {
    if (type != VT_DATA_INTERFACE_VTF) return false;
    g_vtfFactoryCreator = creator;
    return true;
}

VTDataInterfaceFactoryCreator VTDataInterfaceDirectory::GetFactoryCreator(int type) {
    return type == VT_DATA_INTERFACE_VTF ? g_vtfFactoryCreator : nullptr;
}

bool VTDataInterfaceDirectory::AddInterfaceFactory(int type) {
    VTDataInterfaceFactoryCreator creator = GetFactoryCreator(type);
    if (!creator) return false;
    // Registering the same type twice is reported through the allocation error path, like a failed
    // creation.
    if (FindFactory(type))
        return VTAllocError("VTDataInterfaceDirectory::AddInterfaceFactory()", VTO_DATA_INTERFACE_FILE,
                            VTO_DATA_INTERFACE_LINE_ADD_FACTORY);
    VTDataInterface* factory = creator(m_pInstance);
    // The created factory must report the requested type. On a mismatch, or if the list cannot
    // grow, the object is deleted here, so nothing leaks and nothing half-registered remains.
    if (!factory || factory->GetType() != type || m_factories.Add(factory) < 0) {
        delete factory;
        return VTAllocError("VTDataInterfaceDirectory::AddInterfaceFactory()", VTO_DATA_INTERFACE_FILE,
                            VTO_DATA_INTERFACE_LINE_ADD_FACTORY);
    }
    return true;
}

bool VTDataInterfaceDirectory::AddFactory(VTDataInterface* factory) {
    // Unlike AddInterfaceFactory, a rejected factory is neither reported nor deleted; the caller
    // keeps ownership unless this returns true.
    if (!factory || FindFactory(factory->GetType())) return false;
    return m_factories.Add(factory) >= 0;
}

VTDataInterface* VTDataInterfaceDirectory::FindFactory(int type) const {
    for (int i = 0; i < m_factories.GetNumItems(); ++i) {
        VTDataInterface* factory = m_factories.GetAt(i);
        if (factory && factory->GetType() == type) return factory;
    }
    return nullptr;
}

VTDataInterface* VTDataInterfaceDirectory::CreateInterface(int type) {
    VTDataInterface* factory = FindFactory(type);
    // The directory's own engine instance is handed to the factory, so each working instance it
    // creates belongs to the same engine object.
    return factory ? factory->CreateInterface(m_pInstance) : nullptr;
}

int VTDataInterfaceDirectory::FindInterfaceType(const VTStringArray& fileNames) {
    // Readers look at the first name, so an empty list reaches none of them.
    if (fileNames.GetNumItems() < 1) return 0;
    // Factories are asked in registration order, so when two readers accept the same files, the
    // one registered first decides the type.
    for (int i = 0; i < m_factories.GetNumItems(); ++i) {
        VTDataInterface* factory = m_factories.GetAt(i);
        if (factory && factory->IsReadable(fileNames)) return factory->GetType();
    }
    return 0;
}
