// Parts and geometry of a finite-element model.
//
// A geometry is a list of parts, each with a unique part ID; a part joins its
// node set (and, later, its elements and face set). Models of many states may
// share one geometry by counted reference.
//
// This header holds what the models and results need so far; the rest of the
// part (elements, face set, change counts, search tree, level-of-detail
// parts) joins it with the geometry work.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

#include "VTONodes.h"

class VTDataFEMGeometry;

class VTDataFEMPart : public VTRefCountClass {
public:
    VTDataFEMPart() : m_iPartID(-1), m_pGeometry(nullptr), m_pNodes(nullptr) { SetClassTag("VTDataFEMPart"); }
    ~VTDataFEMPart() override { VTRefCountClass::Release(m_pNodes); }
    VTDataFEMPart(const VTDataFEMPart&) = delete;
    VTDataFEMPart& operator=(const VTDataFEMPart&) = delete;

    int GetID() const { return m_iPartID; }
    void SetID(int id) { m_iPartID = id; }

    // Replaces the node set (counted reference; null allowed).
    void SetNodes(VTNodes* nodes) {
        if (nodes == m_pNodes) return;
        VTRefCountClass::AddRef(nodes);
        VTRefCountClass::Release(m_pNodes);
        m_pNodes = nodes;
    }
    VTNodes* GetNodes() const { return m_pNodes; }
    int GetNumNodes() const { return m_pNodes ? m_pNodes->GetNumNodes() : 0; }

    void SetGeometry(VTDataFEMGeometry* geometry) { m_pGeometry = geometry; }
    VTDataFEMGeometry* GetGeometry() const { return m_pGeometry; }
    inline int GetGeometryID() const;
    // (geometry ID, part ID); geometry ID -1 without a holding geometry.
    inline VTItemRef GetPartRef() const;

private:
    int m_iPartID;
    VTDataFEMGeometry* m_pGeometry;  // holder, not counted
    VTNodes* m_pNodes;
};

typedef VTAEX<VTDataFEMPart*, VTARC<VTDataFEMPart*>, VTADP*, VTANP<VTDataFEMPart*, VTADP*>> VTDataFEMPartArray;

class VTDataFEMGeometry : public VTRefCountClass {
public:
    VTDataFEMGeometry() : m_iID(-1) { SetClassTag("VTDataFEMGeometry"); }
    ~VTDataFEMGeometry() override {
        for (int i = 0; i < m_parts.GetNumItems(); ++i)
            if (VTDataFEMPart* part = m_parts.GetAt(i)) part->SetGeometry(nullptr);
    }
    VTDataFEMGeometry(const VTDataFEMGeometry&) = delete;
    VTDataFEMGeometry& operator=(const VTDataFEMGeometry&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // -1 when a part with the same part ID is present or the array cannot grow.
    int AddPart(VTDataFEMPart* part) {
        if (!part || GetPartIndex(part->GetID()) >= 0) return -1;
        int index = m_parts.Add(part);
        if (index >= 0) part->SetGeometry(this);
        return index;
    }

    int GetNumParts() const { return m_parts.GetNumItems(); }
    VTDataFEMPart* GetPart(int index) const { return m_parts.GetAt(index); }
    VTDataFEMPart* GetPartByID(int partID) const {
        int index = GetPartIndex(partID);
        return index >= 0 ? m_parts.GetAt(index) : nullptr;
    }
    int GetPartIndex(int partID) const {
        for (int i = 0; i < m_parts.GetNumItems(); ++i) {
            const VTDataFEMPart* part = m_parts.GetAt(i);
            if (part && part->GetID() == partID) return i;
        }
        return -1;
    }

private:
    int m_iID;
    VTDataFEMPartArray m_parts;
};

inline int VTDataFEMPart::GetGeometryID() const { return m_pGeometry ? m_pGeometry->GetID() : -1; }

inline VTItemRef VTDataFEMPart::GetPartRef() const {
    VTItemRef ref;
    ref.geometryID = GetGeometryID();
    ref.partID = m_iPartID;
    return ref;
}
