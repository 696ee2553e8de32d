// Element expansions: the per-element beam cross sections that let beam
// elements (stored as lines) be drawn as solid members, and the per-element
// table of them that an element set owns.
//
// The element set of the data model creates, reads and deletes the table, so
// everything it uses is defined here, inline; the data area does not link the
// frames library.
#pragma once

#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOVector.h"

class VTStringArray;

// The abstract expansion of one element.
class VTElementExpansion {
public:
    explicit VTElementExpansion(int iTypeCode) : m_iDisabled(0), m_iTypeCode(iTypeCode) {}
    virtual ~VTElementExpansion() {}

    // The section's own parameters in their order, without the offsets.
    virtual VTFloatArray* GetValues(VTFloatArray* pValues) const = 0;
    // Appends "OffsetY", "OffsetZ" and the parameter names, and the values.
    virtual void GetNamesAndValues(VTStringArray* pNames, VTFloatArray* pValues) const = 0;
    // Offset Y, offset Z, then the parameters.
    virtual void SetValues(const VTFloatArray& values) = 0;
    // Scales the offsets and the length parameters; returns one scaled value.
    virtual float Scale(float fFactor) = 0;

    // A size of the section for picking, culling and level of detail; -1
    // (no size) unless the section says otherwise.
    virtual float GetExtent() const { return -1.0f; }

    int GetTypeCode() const { return m_iTypeCode; }
    int GetDisabled() const { return m_iDisabled; }
    void SetDisabled(int iDisabled) { m_iDisabled = iDisabled; }

protected:
    int m_iDisabled;
    int m_iTypeCode;
};

// Per element of an element set: the index of its expansion (-1 for none),
// an orientation vector and a fixed number of offset vectors.
class VTElementExpansionManager {
public:
    explicit VTElementExpansionManager(int iVectorsPerElement)
        : m_ppExpansions(nullptr),
          m_iNumExpansions(0),
          m_iExpansionCapacity(0),
          m_pOffsetVectors(nullptr),
          m_iVectorsPerElement(iVectorsPerElement),
          m_bSingleExpansion(0),
          m_bDistance(0),
          m_bMesh(0) {}

    virtual ~VTElementExpansionManager() {
        delete m_pOffsetVectors;
        for (int i = 0; i < m_iNumExpansions; i++) delete m_ppExpansions[i];
        m_orientations.Free();
        m_indices.Free();
        VTMemFree(m_ppExpansions);
    }

    VTElementExpansionManager(const VTElementExpansionManager&) = delete;
    VTElementExpansionManager& operator=(const VTElementExpansionManager&) = delete;

    // Sizes the index table and the orientation vectors to n elements and the
    // offset vectors to n x vectors per element, every vector (0, 0, 0); with
    // bReset every index becomes -1. The arrays sized before a failure keep
    // their new size.
    bool SetNumItems(int n, bool bReset) {
        if (n < 0) n = 0;
        const VTVector zero(0.0f, 0.0f, 0.0f);
        if (!m_indices.Alloc(n, -1, true) || !m_orientations.Alloc(n, -1, true)) return SizeFailed();
        m_orientations.SetAll(zero);
        if (bReset) m_indices.SetAll(-1);
        const long long nOffsets = (long long)n * m_iVectorsPerElement;
        if (nOffsets > 0) {
            if (nOffsets > 0x7fffffffLL) return SizeFailed();
            if (!m_pOffsetVectors) m_pOffsetVectors = VTNew<VTVectorArray>();
            if (!m_pOffsetVectors || !m_pOffsetVectors->Alloc((int)nOffsets, -1, true)) return SizeFailed();
            m_pOffsetVectors->SetAll(zero);
        }
        return true;
    }

    // Appends an expansion (may be null) and takes ownership; its index, or
    // -1 when the list cannot grow.
    int AddExpansion(VTElementExpansion* pExpansion) {
        if (m_iNumExpansions == m_iExpansionCapacity) {
            int iStep = m_iExpansionCapacity / 8;
            iStep = iStep < 4 ? 4 : (iStep > 1024 ? 1024 : iStep);
            void* pNew = VTMemRealloc(m_ppExpansions, sizeof(VTElementExpansion*) * (size_t)(m_iExpansionCapacity + iStep));
            if (!pNew) return -1;
            m_ppExpansions = (VTElementExpansion**)pNew;
            m_iExpansionCapacity += iStep;
        }
        m_ppExpansions[m_iNumExpansions] = pExpansion;
        return m_iNumExpansions++;
    }

    int GetNumExpansions() const { return m_iNumExpansions; }
    VTElementExpansion* GetExpansionAt(int i) const { return m_ppExpansions[i]; }

    // The element's expansion: the first one in single-expansion mode, else
    // none for a negative index entry. The element must lie below the count
    // given to SetNumItems.
    VTElementExpansion* GetExpansion(int iElement) const {
        if (m_bSingleExpansion) return m_iNumExpansions > 0 ? m_ppExpansions[0] : nullptr;
        const int iIndex = m_indices[iElement];
        return (iIndex >= 0 && iIndex < m_iNumExpansions) ? m_ppExpansions[iIndex] : nullptr;
    }

    void SetExpansionIndex(int iElement, int iIndex) { m_indices[iElement] = iIndex; }
    void SetOrientation(int iElement, const VTVector& v) { m_orientations.SetAt(iElement, v.x, v.y, v.z); }
    void SetOffsetVector(int iElement, int k, const VTVector& v) {
        if (m_pOffsetVectors && k >= 0 && k < m_iVectorsPerElement)
            m_pOffsetVectors->SetAt(iElement * m_iVectorsPerElement + k, v.x, v.y, v.z);
    }

    const VTVector* GetOrientation(int iElement) const { return m_orientations.GetData() + iElement; }
    const VTVector* GetOrientations() const { return m_orientations.GetData(); }
    // The default vector (0, 0, 0) when k is not below the vectors per element.
    const VTVector* GetOffsetVector(int iElement, int k) const {
        static const VTVector s_default(0.0f, 0.0f, 0.0f);
        if (!m_pOffsetVectors || k < 0 || k >= m_iVectorsPerElement) return &s_default;
        return m_pOffsetVectors->GetData() + (iElement * m_iVectorsPerElement + k);
    }
    int GetNumVectorsPerElement() const { return m_iVectorsPerElement; }

    VTubyte GetSingleExpansionFlag() const { return m_bSingleExpansion; }
    VTubyte GetDistanceFlag() const { return m_bDistance; }
    VTubyte GetMeshFlag() const { return m_bMesh; }

private:
    bool SizeFailed() { return VTAllocError("VTElementExpansionManager::SetNumItems()", "VTOElementExpansion", __LINE__); }

    VTElementExpansion** m_ppExpansions;
    int m_iNumExpansions;
    int m_iExpansionCapacity;
    VTIntArray m_indices;
    VTVectorArray m_orientations;
    VTVectorArray* m_pOffsetVectors;
    int m_iVectorsPerElement;
    VTubyte m_bSingleExpansion;
    VTubyte m_bDistance;
    VTubyte m_bMesh;
};
