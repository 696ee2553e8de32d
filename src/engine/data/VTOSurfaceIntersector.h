// Surface intersectors: they tell the intersection-surface builder of a part
// on which side of a cutting surface each element node lies, which element
// edges the surface cuts, and what the position, the carried result values,
// the vector and the surface normal are at a cut point on an edge.
//
// VTPlaneIntersector cuts with a plane (cut planes), VTIsoSurfaceIntersector
// with an iso value of a scalar result (iso surfaces). An intersector lives
// for one build and refers to the arrays and settings it was given without
// owning them.
#pragma once

#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTODefs.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDataFEMElements;
class VTCutPlaneSettings;
class VTIsoSurfaceSettings;

// Size of the cut-edge order table: one row per mask of cut edges (12 edge
// bits), each listing the cut edges in polygon order followed by -1.
const int VT_CUT_EDGE_ROWS = 4096;
const int VT_CUT_EDGE_COLUMNS = 12;

// The kinds of cutting surface (equal to the kinds of the drawable parts
// built with them).
enum { VT_INTERSECTOR_ISO_SURFACE = 1, VT_INTERSECTOR_PLANE = 2 };

class VTSurfaceIntersector {
public:
    // None of the arrays is owned; box (when given) is the node box of the
    // part, else the box is computed from the coordinates when asked for.
    VTSurfaceIntersector(VTFloatArray* valuesA, int mappingA, VTVectorArray* vectors, VTFloatArray* valuesB,
                         int mappingB, VTVectorArray* coordinates, const VTBoundingBox* box);
    virtual ~VTSurfaceIntersector();

    VTSurfaceIntersector(const VTSurfaceIntersector&) = delete;
    VTSurfaceIntersector& operator=(const VTSurfaceIntersector&) = delete;

    // The fixed normal of the surface; also written to out.
    virtual VTVector GetNormal(VTVector& out) const;
    // Whether the builder orients each cut polygon along the interpolated normals.
    virtual bool OrientPolygons() const { return false; }
    // 1 iso surface, 2 plane.
    virtual VTubyte GetKind() const = 0;
    // Whether a node lies strictly above the surface; indexA and indexB are
    // the value indices of the node's values by the two mapping codes.
    virtual bool IsNodeAbove(int node, int indexA, int indexB) const = 0;
    // The number of cut edges of the element and (when asked) the mask of
    // them: bit k for edge k of the type's edge table.
    virtual int ClassifyElement(const VTDataFEMElements& elements, int element, int* edgeMaskOut) const;
    // The cut point on the edge node0-node1 (a0/a1 and b0/b1 are the value
    // indices of its ends for valuesA and valuesB). Every output may be null.
    virtual void InterpolateOnEdge(int node0, int node1, int a0, int a1, int b0, int b1, VTVector* positionOut,
                                   float* valueAOut, VTVector* vectorOut, float* valueBOut, VTVector* normalOut,
                                   float* tOut) const = 0;
    // True when the node, valuesA and valuesB indices fit the arrays.
    virtual bool CheckIndexRanges(int maxNode, int maxIndexA, int maxIndexB) const;

    // The given box when it is valid, else the box of all coordinates (false
    // without coordinates).
    bool GetBoundingBox(VTBoundingBox& out) const;
    int GetNumNodes() const { return m_pCoordinates ? m_pCoordinates->GetNumItems() : 0; }

    // The cut-edge order table: the edge at a position of a mask's row, -1
    // past its cut edges (and for a position outside the row).
    static int GetCutEdge(int mask, int position) {
        return (position >= 0 && position < VT_CUT_EDGE_COLUMNS) ? GetCutEdgeRow(mask)[position] : -1;
    }
    // The whole row of a mask (12 entries).
    static const int* GetCutEdgeRow(int mask);

    // The value index of an element corner by a mapping code: the node for 1,
    // the element for 2, the connectivity position for 3, else -1.
    static int GetValueIndex(int mapping, int node, int element, int connectPosition) {
        switch (mapping) {
            case 1: return node;
            case 2: return element;
            case 3: return connectPosition;
            default: return -1;
        }
    }

    VTFloatArray* GetValuesA() const { return m_pValuesA; }
    VTFloatArray* GetValuesB() const { return m_pValuesB; }
    VTVectorArray* GetVectors() const { return m_pVectors; }
    VTVectorArray* GetCoordinates() const { return m_pCoordinates; }
    int GetMappingA() const { return m_iMappingA; }
    int GetMappingB() const { return m_iMappingB; }
    const VTResultID& GetResultIDA() const { return m_idA; }
    const VTResultID& GetResultIDB() const { return m_idB; }
    const VTResultID& GetResultIDVectors() const { return m_idVectors; }

protected:
    // Coordinates of a node; the undefined vector for a node outside them.
    const VTVector& NodePoint(int node) const {
        return (m_pCoordinates && node >= 0 && node < m_pCoordinates->GetNumItems()) ? (*m_pCoordinates)[node]
                                                                                  : VTUndefinedVector;
    }
    // (1 − t)·v[i0] + t·v[i1] when the array exists and holds both indices, else FLT_MAX.
    static float InterpolateValue(const VTFloatArray* values, int i0, int i1, float t);
    // (1 − t)·vectors[node0] + t·vectors[node1]; undefined without vectors.
    VTVector InterpolateVector(int node0, int node1, float t) const;

    float m_fReserved;
    VTVector m_reserved1;
    VTVector m_reserved2;
    VTFloatArray* m_pValuesA;
    VTFloatArray* m_pValuesB;
    VTVectorArray* m_pVectors;
    VTResultID m_idA;
    VTResultID m_idB;
    VTResultID m_idVectors;
    int m_iMappingA;
    int m_iMappingB;
    VTVectorArray* m_pCoordinates;
    VTBoundingBox m_box;
};

// Cuts at an iso value of a scalar result.
class VTIsoSurfaceIntersector : public VTSurfaceIntersector {
public:
    // isoValues are indexed like valuesA (same mapping).
    VTIsoSurfaceIntersector(const VTIsoSurfaceSettings& settings, VTFloatArray* isoValues, VTFloatArray* valuesA,
                            int mappingA, VTVectorArray* vectors, VTFloatArray* valuesB, int mappingB,
                            VTVectorArray* coordinates, const VTBoundingBox* box);
    ~VTIsoSurfaceIntersector() override;

    VTVector GetNormal(VTVector& out) const override;
    bool OrientPolygons() const override { return true; }
    VTubyte GetKind() const override { return VT_INTERSECTOR_ISO_SURFACE; }
    bool IsNodeAbove(int, int indexA, int) const override {
        return m_pIsoValues && indexA >= 0 && indexA < m_pIsoValues->GetNumItems() &&
               (*m_pIsoValues)[indexA] > m_fIsoValue;
    }
    void InterpolateOnEdge(int node0, int node1, int a0, int a1, int b0, int b1, VTVector* positionOut,
                           float* valueAOut, VTVector* vectorOut, float* valueBOut, VTVector* normalOut,
                           float* tOut) const override;
    bool CheckIndexRanges(int maxNode, int maxIndexA, int maxIndexB) const override;

    float GetIsoValue() const { return m_fIsoValue; }
    VTFloatArray* GetIsoValues() const { return m_pIsoValues; }
    const VTResultID& GetIsoResultID() const { return m_idIso; }

private:
    // The iso result at an index; an index outside it reads as the iso value
    // (on the surface, so below).
    float IsoValueAt(int index) const {
        return (m_pIsoValues && index >= 0 && index < m_pIsoValues->GetNumItems()) ? (*m_pIsoValues)[index]
                                                                                  : m_fIsoValue;
    }

    float m_fIsoValue;
    VTFloatArray* m_pIsoValues;
    VTResultID m_idIso;
    VTVector m_normal;
};

// Cuts with a plane.
class VTPlaneIntersector : public VTSurfaceIntersector {
public:
    VTPlaneIntersector(const VTCutPlaneSettings& settings, VTFloatArray* valuesA, int mappingA,
                       VTVectorArray* vectors, VTFloatArray* valuesB, int mappingB, VTVectorArray* coordinates,
                       const VTBoundingBox* box);
    ~VTPlaneIntersector() override;

    VTVector GetNormal(VTVector& out) const override;
    bool OrientPolygons() const override { return true; }
    VTubyte GetKind() const override { return VT_INTERSECTOR_PLANE; }
    bool IsNodeAbove(int node, int, int) const override {
        return m_pCoordinates && node >= 0 && node < m_pCoordinates->GetNumItems() &&
               m_planeNormal.Dot((*m_pCoordinates)[node]) > m_fPlaneConstant;
    }
    void InterpolateOnEdge(int node0, int node1, int a0, int a1, int b0, int b1, VTVector* positionOut,
                           float* valueAOut, VTVector* vectorOut, float* valueBOut, VTVector* normalOut,
                           float* tOut) const override;

    const VTVector& GetPlanePoint() const { return m_planePoint; }
    const VTVector& GetPlaneNormal() const { return m_planeNormal; }
    float GetPlaneConstant() const { return m_fPlaneConstant; }

private:
    VTVector m_planePoint;
    VTVector m_planeNormal;
    float m_fPlaneConstant;
};
