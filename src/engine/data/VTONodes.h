// Node sets and compact normals.
//
// VTNodes is the node set of a finite-element part: coordinates, optionally a
// node ID and a source index per node, and a cached bounding box. VTNormals
// is an array of unit normals stored as three signed bytes each.
#pragma once

#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTOObject.h"
#include "VTOVector.h"

// One node by value; -1 for an absent ID or source index.
struct VTNodeRecord {
    int iNodeID;
    float x;
    float y;
    float z;
    int iSourceIndex;
};

class VTNodes : public VTRefCountClass {
public:
    VTNodes(bool bWithNodeIDs = false, bool bWithSourceIndices = false);
    ~VTNodes() override;

    VTNodes(const VTNodes&) = delete;
    VTNodes& operator=(const VTNodes&) = delete;

    // Dumps all nodes to the trace.
    void Dump() override;
    // n > 0 resizes the coordinates and the present int arrays to n items
    // (keeping items, counts n); 0 frees all three. False when one cannot grow.
    virtual bool SetNumNodes(int n);

    int GetNumNodes() const { return m_pCoordinates ? m_pCoordinates->GetNumItems() : 0; }
    VTVectorArray* GetCoordinates() const { return m_pCoordinates; }
    VTIntArray* GetNodeIDs() const { return m_pNodeIDs; }
    VTIntArray* GetSourceIndices() const { return m_pSourceIndices; }

    // Appends a node; its index, or -1 when an append fails.
    int AddNode(const VTVector& position, int iNodeID = -1, int iSourceIndex = -1);
    // The index must lie below the node count.
    void GetNode(int iIndex, VTNodeRecord* pRecord) const;
    void SetNode(int iIndex, const VTNodeRecord& record);

    // Takes ownership of the array (the previous one is deleted unless it is
    // the same array).
    void SetCoordinates(VTVectorArray* pCoordinates);
    void SetNodeIDs(VTIntArray* pNodeIDs);
    void SetSourceIndices(VTIntArray* pSourceIndices);
    // Copies all items of the array into the coordinates from index 0.
    bool CopyCoordinates(const VTVectorArray& coordinates);

    // Index of the first node with the ID; -1 when absent.
    int FindNodeByID(int iNodeID) const;

    // Null without nodes (pBox untouched); otherwise the box, recomputed when
    // dirty, copied to pBox when given.
    const VTBoundingBox* GetBoundingBox(VTBoundingBox* pBox);
    const VTBoundingBox* GetCachedBoundingBox(VTBoundingBox* pBox) const;
    void ComputeBoundingBox();
    // Marks the box for recomputation after the coordinates were changed in place.
    void SetBoundingBoxDirty() { m_boundingBox.dirty = 1; }

    // Makes this node set a copy of another one.
    bool Copy(const VTNodes& other);
    // first + (second - first) * factor per node; an undefined node in either
    // set stays undefined. With bWithIDs the ID and source arrays of the first
    // set are copied, else they are dropped.
    bool CreateInterpolatedNodes(const VTNodes& first, const VTNodes& second, float fFactor, bool bWithIDs);

    // Dumps iCount nodes from iStartIdx (-1: up to the last node).
    void Dump(int iStartIdx, int iCount);

private:
    VTVectorArray* m_pCoordinates;
    VTIntArray* m_pNodeIDs;
    VTIntArray* m_pSourceIndices;
    VTBoundingBox m_boundingBox;
};

class VTNormals : public VTObject {
public:
    VTNormals();
    ~VTNormals() override;

    VTNormals(const VTNormals&) = delete;
    VTNormals& operator=(const VTNormals&) = delete;

    int GetNumNormals() const { return m_iNumNormals; }
    // Three signed bytes per normal; null when empty.
    const signed char* GetData() const { return m_pcNormals; }
    signed char* GetData() { return m_pcNormals; }

    // The same count keeps the normals; another count discards them and
    // allocates room for n (undefined content). False, with count 0, when
    // the allocation fails.
    bool SetNumNormals(int n);
    // Sends normal i to OpenGL: as the three signed bytes when asked, else
    // as floats scaled by 1/127. Nothing for an index outside the set.
    // (Defined with the display nodes.)
    void GLNormal(int i, bool asBytes) const;

    void Set(int iIndex, const VTVector& normal) { Encode(normal, m_pcNormals + 3 * iIndex); }
    void Get(int iIndex, VTVector* pNormal) const { Decode(m_pcNormals + 3 * iIndex, pNormal); }
    void SetAll(const VTVector& normal);

    void SetUndefined(int iIndex) {
        signed char* p = m_pcNormals + 3 * iIndex;
        p[0] = p[1] = p[2] = 127;
    }
    bool IsUndefined(int iIndex) const {
        const signed char* p = m_pcNormals + 3 * iIndex;
        return p[0] == 127 && p[1] == 127;
    }

    // Component c of a unit vector: c < 0 stores trunc(c*128 - 0.5), else
    // trunc(c*127 + 0.5); decoding multiplies by 1/127.
    // Values beyond -1..1 (infinities included) saturate instead of wrapping
    // around; NaN stores 0.
    static signed char EncodeComponent(float c) {
        const float f = c < 0.0f ? c * 128.0f - 0.5f : c * 127.0f + 0.5f;
        if (f != f) return 0;
        if (f <= -128.0f) return -128;
        if (f >= 127.0f) return 127;
        return (signed char)(int)f;
    }
    static void Encode(const VTVector& v, signed char* pBytes) {
        pBytes[0] = EncodeComponent(v.x);
        pBytes[1] = EncodeComponent(v.y);
        pBytes[2] = EncodeComponent(v.z);
    }
    static void Decode(const signed char* pBytes, VTVector* pV) {
        const float f = 1.0f / 127.0f;
        pV->x = pBytes[0] * f;
        pV->y = pBytes[1] * f;
        pV->z = pBytes[2] * f;
    }

private:
    signed char* m_pcNormals;
    int m_iNumNormals;
};

// A float normal as three signed bytes (the rule of VTNormals::Encode).
inline void VTPackNormal(signed char* out, const float* normal) {
    out[0] = VTNormals::EncodeComponent(normal[0]);
    out[1] = VTNormals::EncodeComponent(normal[1]);
    out[2] = VTNormals::EncodeComponent(normal[2]);
}

// The inverse for vertex buffers: c / 127 for c >= 0, c / 128 below.
inline void VTUnpackNormal(float* out, const signed char* packed) {
    for (int i = 0; i < 3; ++i) out[i] = packed[i] >= 0 ? packed[i] / 127.0f : packed[i] / 128.0f;
}
