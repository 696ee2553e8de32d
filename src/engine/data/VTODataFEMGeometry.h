// Parts and geometry of a finite-element model.
//
// A geometry is a list of parts, each with a unique part ID; models of many
// states may share one geometry by counted reference. A part joins its
// elements and nodes, or a face set for parts that are surfaces only, and
// keeps change counts so that derived data (its element search tree, the
// drawable parts) can tell when it must be rebuilt. A part reference across
// the database is the pair (geometry ID, part ID).
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

#include "VTONodes.h"

class VTAABBFEMPartElementsTree;
class VTCutPlaneSettings;
class VTDataFEMElements;
class VTDataFEMGeometry;
class VTDataFEMPart;
class VTDataPartScalarResult;
class VTDataPartVectorResult;
class VTIntersectionChunk;
class VTIsoSurfaceSettings;
class VTIsoVolumeSettings;
class VTDataSet;
class VTElementNodeTest;
class VTPart;
class VTPartIFS;
class VTSurfaceIntersector;
struct VTMatrix4;

// Counted part references: a part leaving the array is released.
typedef VTAEX<VTDataFEMPart*, VTARC<VTDataFEMPart*>, VTADP*, VTANP<VTDataFEMPart*, VTADP*>> VTDataFEMPartArray;

class VTDataFEMPart : public VTRefCountClass {
public:
    VTDataFEMPart();
    ~VTDataFEMPart() override;
    VTDataFEMPart(const VTDataFEMPart&) = delete;
    VTDataFEMPart& operator=(const VTDataFEMPart&) = delete;

    int GetID() const { return m_iPartID; }
    void SetID(int id) { m_iPartID = id; }

    // Each setter takes a counted reference to a new object (null allowed)
    // and always advances the matching change count.
    void SetElements(VTDataFEMElements* elements);
    void SetNodes(VTNodes* nodes);
    void SetFaceSet(VTPartIFS* faceSet);

    VTDataFEMElements* GetElements() const { return m_pElements; }
    VTNodes* GetNodes() const { return m_pNodes; }
    VTPartIFS* GetFaceSet() const { return m_pFaceSet; }
    int GetNumElements() const;
    int GetNumNodes() const { return m_pNodes ? m_pNodes->GetNumNodes() : 0; }
    int GetNodeChangeCount() const { return m_iNodeChangeCount; }
    int GetElementChangeCount() const { return m_iElementChangeCount; }
    int GetFaceSetChangeCount() const { return m_iFaceSetChangeCount; }

    // Nodes that stand for one point of the model, kept apart only because
    // results differ on either side of it (values per element end), share a
    // key; the surface's outline and mesh edges pair polygon edges by the
    // keys of their ends. The part owns the array (one key per node); null,
    // or a count other than the node count, pairs edges by node index. Other
    // nodes set in place of the nodes drop the keys.
    void SetEdgeNodeKeys(VTIntArray* keys);
    const VTIntArray* GetEdgeNodeKeys() const;

    // One node; false (with a debug error) without nodes, false for an index
    // outside the node set.
    bool GetNode(int index, VTNodeRecord* record) const;

    // The file blocks the part was read from (five identifiers, -1 unset).
    enum { NUM_SOURCE_BLOCKS = 5 };
    int GetSourceBlock(int i) const { return m_aiSourceBlocks[i]; }
    void SetSourceBlock(int i, int blockID) { m_aiSourceBlocks[i] = blockID; }

    // Holding geometry (set by the geometry, not counted).
    void SetGeometry(VTDataFEMGeometry* geometry) { m_pGeometry = geometry; }
    VTDataFEMGeometry* GetGeometry() const { return m_pGeometry; }
    // -1 when the part belongs to no geometry.
    int GetGeometryID() const;
    // (geometry ID, part ID); geometry ID -1 without a holding geometry.
    VTItemRef GetPartRef() const;
    // Index of this part's ID in the holding geometry; -1 when none.
    int GetIndexInGeometry() const;

    // Builds the element search tree unless one exists for the present nodes
    // and elements (rebuild forces it).
    bool CreateSearchTree(bool rebuild);
    VTAABBFEMPartElementsTree* GetSearchTree() const { return m_pSearchTree; }

    // Cut planes, iso surfaces and iso volumes through this part's elements
    // (VTOIntersectionSurface.cpp). The creators return a new drawable part
    // owned by the caller, or null when nothing was cut; elementFlags (one
    // byte per element, or null) select the elements whose flags AND the
    // settings' filter mask equal its value.
    VTPart* CreateCutPlanePart(const VTCutPlaneSettings& settings, int scalarMapping, VTNodes* nodes,
                               const VTUbyteArray* elementFlags, VTFloatArray* scalarValues, VTVectorArray* vectors,
                               int secondMapping, VTFloatArray* secondValues);
    VTPart* CreateIsoSurfacePart(const VTIsoSurfaceSettings& settings, int scalarMapping, VTNodes* nodes,
                                 VTFloatArray* isoValues, const VTUbyteArray* elementFlags, VTFloatArray* scalarValues,
                                 VTVectorArray* vectors, int secondMapping, VTFloatArray* secondValues);
    VTPart* CreateIsoVolumePart(const VTIsoVolumeSettings& settings, int mode, int mapping, VTNodes& nodes,
                                VTFloatArray* isoValues, const VTUbyteArray* elementFlags, VTFloatArray* mappedValues,
                                VTVectorArray* vectors);
    // Fills the target with the surface cut by the intersector; false without
    // a polygon (no error) or on failure (allocation error).
    bool ComputeIntersectionSurface(VTPart* target, const VTSurfaceIntersector& intersector,
                                    const VTUbyteArray* elementFlags, VTubyte flagMask, VTubyte flagValue);
    bool GenerateIntersectionPolygons(const VTSurfaceIntersector& intersector, const VTUbyteArray* elementFlags,
                                      VTubyte flagMask, VTubyte flagValue, VTVectorArray& points,
                                      VTIntArray& connects, VTUbyteArray& polygonSizes, VTIntArray& polygonElements,
                                      VTFloatArray* scalarOut, VTVectorArray* vectorOut,
                                      VTFloatArray* secondOut) const;
    int AddElementIntersectionPolygon(const VTSurfaceIntersector& intersector, int element, int numCutEdges,
                                      int edgeMask, VTIntersectionChunk& chunk) const;
    bool ComputeIsoVolumeBoundary(const VTNodes& nodes, int rangeMode, float minimum, float maximum,
                                  int valueMapping, const VTFloatArray* rangeValues, const VTFloatArray* colourValues,
                                  const VTVectorArray* vectors, VTVectorArray& pointsOut, VTFloatArray* colourOut,
                                  VTVectorArray* vectorsOut, VTIntArray& elementsOut) const;
    void InterpolateAtEdgeValue(VTVector& pointOut, int valueMapping, const VTFloatArray& values,
                                const VTNodes& nodes, int element, int nodeA, int nodeB, float bound,
                                const VTFloatArray* colourValues, float* colourOut, const VTVectorArray* vectors,
                                VTVector* vectorOut) const;

    // Samples results of this part at the display nodes of a drawable part
    // (VTOResultResampling.cpp).
    bool ResampleResults(VTPart* drawable, const VTMatrix4* matrix, const VTDataPartScalarResult* scalar,
                         const VTDataPartScalarResult* second, const VTDataPartVectorResult* vector,
                         VTNodes* sourceNodes);
    // Adds to the set every element selected by the flags ((flags & mask) ==
    // value, or no flags) whose nodes pass the test: elements with two or
    // more faces face by face, others with all their nodes. False without
    // elements or nodes. (Defined with the element queries.)
    bool SelectElements(VTElementNodeTest* pNodeTest, VTDataSet* pSet, const VTubyte* pElementFlags,
                        VTubyte flagMask, VTubyte flagValue) const;

    // The optional matrix that places the part in the model (null: none).
    const VTMatrix4* GetMatrix() const { return m_bHasMatrix ? &m_matrix : nullptr; }
    void SetMatrix(const VTMatrix4* matrix) {
        m_bHasMatrix = matrix != nullptr;
        if (matrix) m_matrix = *matrix;
    }
    // As a level-of-detail sub-part: the eye distance beyond which it may be
    // drawn instead of its part (FLT_MAX: never).
    float GetSwitchDistance() const { return m_fSwitchDistance; }
    void SetSwitchDistance(float distance) { m_fSwitchDistance = distance; }

    // Level-of-detail versions of this part (counted).
    int GetNumLODParts() const { return m_lodParts.GetNumItems(); }
    VTDataFEMPart* GetLODPart(int index) const {
        return index >= 0 && index < m_lodParts.GetNumItems() ? m_lodParts.GetAt(index) : nullptr;
    }
    // Index of the added part, -1 when the array cannot grow.
    int AddLODPart(VTDataFEMPart* part) { return part ? m_lodParts.Add(part) : -1; }
    // Releases every level-of-detail part; the slots stay, empty.
    void ReleaseLODParts();

private:
    VTMatrix4 m_matrix;
    bool m_bHasMatrix = false;
    float m_fSwitchDistance = 3.4028235e38f;
    int m_iPartID;
    VTDataFEMGeometry* m_pGeometry;  // holder, not counted
    VTDataFEMElements* m_pElements;
    VTNodes* m_pNodes;
    VTPartIFS* m_pFaceSet;
    VTIntArray* m_pEdgeNodeKeys = nullptr;
    int m_aiSourceBlocks[NUM_SOURCE_BLOCKS];
    int m_iNodeChangeCount;
    int m_iElementChangeCount;
    int m_iFaceSetChangeCount;
    VTAABBFEMPartElementsTree* m_pSearchTree;
    int m_iTreeNodeChangeCount;
    int m_iTreeElementChangeCount;
    VTDataFEMPartArray m_lodParts;
};

class VTDataFEMGeometry : public VTRefCountClass {
public:
    VTDataFEMGeometry() : m_iID(-1) { SetClassTag("VTDataFEMGeometry"); }
    ~VTDataFEMGeometry() override;
    VTDataFEMGeometry(const VTDataFEMGeometry&) = delete;
    VTDataFEMGeometry& operator=(const VTDataFEMGeometry&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }

    // Appends the part (counted) and returns its index; -1 when a part with
    // the same part ID is present or the array cannot grow.
    int AddPart(VTDataFEMPart* part);
    // Replaces the part at the index; false when a part with the same part
    // ID is present anywhere, the one at that index included.
    bool SetPart(int index, VTDataFEMPart* part);

    int GetNumParts() const { return m_parts.GetNumItems(); }
    VTDataFEMPart* GetPart(int index) const {
        return index >= 0 && index < m_parts.GetNumItems() ? m_parts.GetAt(index) : nullptr;
    }
    VTDataFEMPart* GetPartByID(int partID) const {
        const int index = GetPartIndex(partID);
        return index >= 0 ? m_parts.GetAt(index) : nullptr;
    }
    int GetPartIndex(int partID) const {
        for (int i = 0; i < m_parts.GetNumItems(); ++i) {
            const VTDataFEMPart* part = m_parts.GetAt(i);
            if (part && part->GetID() == partID) return i;
        }
        return -1;
    }
    // Releases the parts from the index on and shrinks the list to it.
    bool RemovePartsFrom(int first);
    // Sizes the list to n: parts from n on are released, new places are
    // empty until SetPart fills them.
    bool SetNumParts(int n);

private:
    // A part leaving this geometry no longer names it as holder.
    void Disown(VTDataFEMPart* part) {
        if (part && part->GetGeometry() == this) part->SetGeometry(nullptr);
    }

    int m_iID;
    VTDataFEMPartArray m_parts;
};
