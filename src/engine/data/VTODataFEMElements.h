// The elements of one finite-element part: their types, their node indices
// into the part's node set, optional IDs and per-element property arrays,
// the neighbour information and the beam cross-section table.
//
// Element i uses the nodes connectivity[start[i]] .. connectivity[start[i] +
// nodes - 1], where nodes comes from the element-type table row of its type.
// The connectivity is filled element after element without gaps.
#pragma once

#include "VTOArray.h"
#include "VTOElementTypeTable.h"
#include "VTOObject.h"

class VTBoundingBox;
class VTElementExpansionManager;
class VTNodes;
class VTPartIFS;
class VTVectorArray;
struct VTMatrix4;
struct VTVector;

class VTDataFEMElements : public VTRefCountClass {
public:
    enum { MAX_PROPERTY_ARRAYS = 3 };

    VTDataFEMElements();
    ~VTDataFEMElements() override;

    VTDataFEMElements(const VTDataFEMElements&) = delete;
    VTDataFEMElements& operator=(const VTDataFEMElements&) = delete;

    // Frees everything but the element expansion table; common type NULL.
    virtual void Clear();
    // A copy of everything but the element expansion table; null when an
    // allocation fails.
    virtual VTDataFEMElements* CreateCopy() const;

    // Clears, then sizes the arrays (contents undefined; counts set to the
    // sizes with bSetCounts). 0 elements gives an empty set. A failure clears
    // the set, reports an allocation error and returns false.
    bool Allocate(int iNumElements, int iNumConnects, bool bElementTypes, bool bElementIDs, bool bSecondArray,
                  int iNumPropertyArrays, bool bSetCounts);
    // Grows or shrinks the per-element arrays and sets the element count;
    // n < 1 clears.
    bool SetNumElements(int n);
    // Reallocates the per-element arrays to capacity n, keeping content; new
    // per-element types are NULL.
    bool ReallocNumElementSizeArrays(int n);

    // Element count.
    int GetNumElements() const { return m_elementStarts.GetNumItems(); }

    int GetElementType(int iElement) const {
        return m_piElementTypes ? m_piElementTypes[iElement] : m_iElementType;
    }
    // The per-element type buffer, null while the set has a common type.
    // Whoever takes the pointer may write types through it, so taking it
    // drops the cached face-node offsets; a caller that keeps the pointer
    // across offset queries and writes through it later calls
    // InvalidateFaceNodeOffsets() afterwards.
    int* GetElementTypeArray() const {
        InvalidateFaceNodeOffsets();
        return m_piElementTypes;
    }
    // The common type, used while there is no per-element type buffer.
    int GetCommonElementType() const { return m_iElementType; }
    void SetElementType(int iType) {
        m_iElementType = iType;
        InvalidateFaceNodeOffsets();
    }
    // One entry of the per-element type buffer, which is created (filled
    // with the common type) when missing. False when the buffer cannot be
    // made or the element lies outside the allocated elements.
    bool SetElementType(int iElement, int iType);
    bool HasElementType(int iType) const;

    // For a negative element: the connectivity count.
    int GetNumElementNodes(int iElement) const {
        return iElement < 0 ? m_connects.GetNumItems() : TypeRecord(GetElementType(iElement)).iNumNodes;
    }
    // For a negative element: the total over all elements.
    int GetNumElementFaces(int iElement) const;
    int GetNumElementSurfaceNodes(int iElement) const;

    // Null while the connectivity has no buffer (a set of elements without
    // nodes), rather than an offset from a null pointer.
    const int* GetElementNodes(int iElement) const {
        const int* piConnects = m_connects.GetData();
        return piConnects ? piConnects + m_elementStarts[iElement] : nullptr;
    }
    int* GetElementNodes(int iElement) {
        int* piConnects = m_connects.GetData();
        return piConnects ? piConnects + m_elementStarts[iElement] : nullptr;
    }
    int GetElementNodeStart(int iElement) const { return m_elementStarts[iElement]; }
    // Writes the element's start (growing the per-element arrays when needed).
    bool SetElementNodeStart(int iElement, int iStart);
    // Copies the element's node count of indices to its start, growing the
    // connectivity when needed.
    bool SetElementNodes(int iElement, const int* piNodes);

    // Checks what was filled from outside against the node count: every
    // element type is a valid code, every element's start lies in
    // 0..connectivity count (also for types without nodes), its stretch
    // inside the connectivity and every connectivity entry (also one that no
    // element's stretch covers) a node index inside 0..iNumNodes-1. On failure
    // piBadElement (when given) receives the first offending element.
    bool CheckConnectivity(int iNumNodes, int* piBadElement = nullptr) const;

    VTIntArray& GetConnects() { return m_connects; }
    const VTIntArray& GetConnects() const { return m_connects; }
    VTIntArray& GetElementStarts() { return m_elementStarts; }
    const VTIntArray& GetElementStarts() const { return m_elementStarts; }
    VTIntArray* GetElementIDs() const { return m_pElementIDs; }
    VTIntArray* GetSecondElementArray() const { return m_pSecondArray; }
    // Index of the first element with the ID; -1 without IDs or when absent.
    int GetElementIndex(int iElementID) const;

    // Neighbour information (per element face, the element across it or -1;
    // per element, its first face in that array or -1).
    VTIntArray* GetNeighbours() const { return m_pNeighbours; }
    VTIntArray* GetFaceStarts() const { return m_pFaceStarts; }
    int GetElementFaceStartIndex(int iElement) const {
        // A set without any face keeps an empty face-start array.
        return m_pFaceStarts && iElement < m_pFaceStarts->GetNumItems() ? (*m_pFaceStarts)[iElement] : -1;
    }

    // Property arrays: up to three, one int per element; present arrays
    // occupy the first slots.
    VTIntArray* GetPropertyArray(int iSlot) const { return m_apPropertyArrays[iSlot]; }
    int GetProperty(int iSlot, int iElement) const { return (*m_apPropertyArrays[iSlot])[iElement]; }
    void SetProperty(int iSlot, int iElement, int iValue) { (*m_apPropertyArrays[iSlot])[iElement] = iValue; }
    int GetNumPropertyArrays() const;
    // Adds a copy; refused when its count is not the element count or when
    // all slots are taken.
    bool AddPropertyArray(const VTIntArray& array);

    // Faces, neighbours and outer surface (VTOElementFaces.cpp).
    // The global node indices of one face row; false for VT_NO_FACE.
    bool GetElementSurface(int iElement, VTubyte iFace, VTIntArray* pNodes) const;
    // Position of the face's first node in the face rows of all elements
    // (a face past the element's last gives the element's end). With a
    // common type this is a multiplication; with per-element types the
    // element offsets come from a prefix table built in one pass on the
    // first query and kept until the types or the element count change
    // (without memory for the table the offsets are summed per query).
    // -1 for a negative element, with per-element types for an element
    // past the count, and for an offset that does not fit in an int.
    int GetElementSurfaceNodeOffset(int iElement, VTubyte iFace) const;
    // Drops the cached face-node offsets; needed only after writing element
    // types through a kept GetElementTypeArray() pointer or changing the
    // element count through GetElementStarts(), every other change of the
    // types or the count drops them itself.
    void InvalidateFaceNodeOffsets() const { m_iFaceNodeOffsetsElements = -1; }
    // Per global face, its GetElementSurfaceNodeOffset.
    bool ComputeElementSurfaceNodeStartArray(VTIntArray* pStarts) const;
    bool ComputeNeighbourInformation();
    // False without neighbour information; the outputs are -1 when none.
    bool GetNeighbour(int iElement, int iFace, int* piNeighbour, int* piNeighbourFace = nullptr) const;
    // The surface polygons of the selected elements ((flags & mask) == value,
    // or no flags); in outer-faces-only mode a face shared with a present
    // (visibility bit 0) and selected neighbour is left out.
    bool CreateIFS(VTPartIFS* pPartIFS, const VTubyte* pElementFlags, VTubyte flagMask, VTubyte flagValue,
                   const VTubyte* pVisibility, bool bOuterFacesOnly, bool bFirstOrder);
    bool FindElementsWithNode(int iNode, VTIntArray* pElements) const;
    bool FindElementsWithEdge(int iNodeA, int iNodeB, VTIntArray* pElements) const;

    // Geometry queries on single elements (VTOElementQueries.cpp); the node
    // coordinates are those of the part's node set.
    // Whether the element has nodes and every one indexes a node array of
    // iNumNodes entries, so that the queries below may read them.
    bool ElementNodesIn(int iElement, int iNumNodes) const;
    void GetElementCentroid(int iElement, const VTVectorArray& nodes, VTVector* pPoint) const;
    // The face's node count (0 for VT_NO_FACE, which gives the element centroid).
    int GetElementSurfaceCentroid(int iElement, VTubyte iFace, const VTVectorArray& nodes, VTVector* pPoint,
                                  const float* pfShrink) const;
    // Widens the box; a negative element widens it by the whole connectivity.
    void GetElementBoundingBox(int iElement, const VTVectorArray& nodes, VTBoundingBox* pBox) const;
    void GetPointAtNaturalCoordinates(int iElement, const VTVector& natural, const VTVectorArray& nodes,
                                      VTVector* pPoint) const;
    void GetScaledNaturalPoint(int iElement, const VTVector& natural, const VTVectorArray& nodes, float fFactor,
                               VTVector* pPoint) const;
    bool IsPointInElement(int iElement, const VTVector& point, const VTVectorArray& nodes, int* piFace) const;
    bool FindElementContainingPoint(const VTVector& point, const VTVectorArray& nodes, int* piElement, int* piFace,
                                    float fTolerance, float* pfDistance) const;
    // Per point the first element holding it, -1 for none, -999 outside the
    // node set's cached box.
    bool LocateElements(const VTVectorArray& points, const VTMatrix4* pMatrix, const VTNodes& nodes,
                        VTIntArray* pElements) const;

    // The beam cross-section table (owned).
    VTElementExpansionManager* GetElementExpansion() const { return m_pElementExpansion; }
    void SetElementExpansion(VTElementExpansionManager* pExpansion);

protected:
    // The table row of a type code; codes outside the table read as NULL, so
    // a bad code from a file cannot index past the table.
    static const VTElementTypeRecord& TypeRecord(int iType) {
        return VTElementTypeTable[(unsigned)iType < (unsigned)VT_NUM_ELEMENT_TYPES ? iType : VT_ELEMENT_NULL];
    }
    void FreeOwned();
    void DeleteNeighbourInformation();
    int CountOverElements(int iElement, VTubyte VTElementTypeRecord::*count) const;
    // The prefix table of face-node offsets for the current types and count;
    // null when it cannot be allocated.
    const int* FaceNodeOffsets() const;
    void FreeFaceNodeOffsets() const;

    VTIntArray m_connects;
    VTIntArray m_elementStarts;
    VTIntArray* m_pElementIDs;
    VTIntArray* m_pSecondArray;
    int* m_piElementTypes;  // capacity: that of the element starts
    int m_iElementType;
    VTIntArray* m_pNeighbours;
    VTIntArray* m_pFaceStarts;
    VTIntArray* m_apPropertyArrays[MAX_PROPERTY_ARRAYS];
    VTElementExpansionManager* m_pElementExpansion;

    // Per element (and one past the last) the offset of its first face node
    // among the face rows of all elements, -1 where it exceeds INT_MAX.
    // Valid while m_iFaceNodeOffsetsElements is the element count (-1 marks
    // it stale); the buffer is kept for the next build.
    mutable int* m_piFaceNodeOffsets;
    mutable int m_iFaceNodeOffsetsCapacity;
    mutable int m_iFaceNodeOffsetsElements;
};
