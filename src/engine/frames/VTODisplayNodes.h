// The node set that a drawable part draws with: a counted reference to node
// coordinates plus the normals computed for drawing, one per node (vertex
// normals) and one per polygon of the surface drawn with these nodes.
//
// The data model sizes and fills the normals through the inline members
// here; sending a normal to OpenGL is in VTODisplayNodes.cpp.
#pragma once

#include "VTOAlloc.h"
#include "VTONodes.h"

class VTDisplayNodes : public VTRefCountClass {
public:
    VTDisplayNodes() : m_pNodes(nullptr), m_pVertexNormals(nullptr), m_pPolygonNormals(nullptr) {
        SetClassTag("VTDisplayNodes");
    }
    ~VTDisplayNodes() override {
        VTRefCountClass::Release(m_pNodes);
        delete m_pVertexNormals;
        delete m_pPolygonNormals;
    }

    VTDisplayNodes(const VTDisplayNodes&) = delete;
    VTDisplayNodes& operator=(const VTDisplayNodes&) = delete;

    // Counted setter: releases the old node set and references the new one.
    void SetNodes(VTNodes* pNodes) {
        if (pNodes == m_pNodes) return;
        VTRefCountClass::Release(m_pNodes);
        m_pNodes = pNodes;
        VTRefCountClass::AddRef(m_pNodes);
    }
    VTNodes* GetNodes() const { return m_pNodes; }

    int GetNumNodes() const { return m_pNodes ? m_pNodes->GetNumNodes() : 0; }
    VTVectorArray* GetNodeArray() const { return m_pNodes ? m_pNodes->GetCoordinates() : nullptr; }
    const float* GetNodeCoordinates() const {
        const VTVectorArray* pArray = GetNodeArray();
        return pArray && pArray->GetData() ? &pArray->GetData()->x : nullptr;
    }

    VTNormals* GetVertexNormals() const { return m_pVertexNormals; }
    VTNormals* GetPolygonNormals() const { return m_pPolygonNormals; }

    // Create the normal set on first use and size it to n normals; the same
    // count keeps the normals, another one leaves them undefined.
    bool SizeNodeNormals(int n) { return SizeNormals(&m_pVertexNormals, n); }
    bool SizePolygonNormals(int n) { return SizeNormals(&m_pPolygonNormals, n); }
    // The same two under the names that earlier callers use.
    bool AllocVertexNormals(int n) { return SizeNodeNormals(n); }
    bool AllocPolygonNormals(int n) { return SizePolygonNormals(n); }

    void DeleteNormals() {
        delete m_pVertexNormals;
        m_pVertexNormals = nullptr;
        delete m_pPolygonNormals;
        m_pPolygonNormals = nullptr;
    }

    // With a node set and polygons, every vertex and polygon normal becomes
    // the vector; otherwise the normals are dropped.
    bool SetConstantNormals(const VTVector& normal, int iNumPolygons) {
        if (!m_pNodes || iNumPolygons < 1) {
            DeleteNormals();
            return true;
        }
        if (!SizeNodeNormals(m_pNodes->GetNumNodes()) || !SizePolygonNormals(iNumPolygons)) return false;
        m_pVertexNormals->SetAll(normal);
        m_pPolygonNormals->SetAll(normal);
        return true;
    }

private:
    static bool SizeNormals(VTNormals** ppNormals, int n) {
        if (!*ppNormals) {
            *ppNormals = VTNew<VTNormals>();
            if (!*ppNormals) return false;
        }
        return (*ppNormals)->SetNumNormals(n);
    }

    VTNodes* m_pNodes;
    VTNormals* m_pVertexNormals;
    VTNormals* m_pPolygonNormals;
};
