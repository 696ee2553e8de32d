// A drawable part: one part of the finite-element data in one state, bound to
// what is needed to show it (surface, display nodes, results). Its owner (a
// frame or a tool display) deletes it.
//
// The data model creates parts for cut planes, iso surfaces and iso volumes,
// so what it uses is defined inline here or in the data area; the data area
// does not link the frames library.
#pragma once

#include "VTODisplayNodes.h"

class VTPartIFS;

class VTPart : public VTObject {
public:
    // Kinds: 0 FE part, 1 iso surface, 2 cut plane, 3 cut surface, 4 iso volume.
    explicit VTPart(VTubyte iKind)
        : m_iIndex(-1), m_iKind(iKind), m_pPartIFSObject(nullptr), m_pDisplayNodes(nullptr) {
        SetClassTag("VTPart");
    }
    ~VTPart() override {
        VTRefCountClass::Release(m_pPartIFSObject);
        VTRefCountClass::Release(m_pDisplayNodes);
    }

    VTPart(const VTPart&) = delete;
    VTPart& operator=(const VTPart&) = delete;

    VTubyte GetKind() const { return m_iKind; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int iIndex) { m_iIndex = iIndex; }

    // Counted setter of the display nodes.
    void SetNodes(VTDisplayNodes* pNodes) {
        if (pNodes == m_pDisplayNodes) return;
        VTRefCountClass::Release(m_pDisplayNodes);
        m_pDisplayNodes = pNodes;
        VTRefCountClass::AddRef(m_pDisplayNodes);
    }
    VTDisplayNodes* GetDisplayNodes() const { return m_pDisplayNodes; }
    int GetNumNodes() const { return m_pDisplayNodes ? m_pDisplayNodes->GetNumNodes() : 0; }

    // The surface (counted). Defined with the face sets, in the data area.
    void SetPartIFS(VTPartIFS* pPartIFS);
    VTPartIFS* GetPartIFS() const;
    int GetNumPolygons() const;

protected:
    int m_iIndex;
    VTubyte m_iKind;
    // The face set, held through its counted base so that releasing it needs
    // no more than this header.
    VTRefCountClass* m_pPartIFSObject;
    VTDisplayNodes* m_pDisplayNodes;
};
