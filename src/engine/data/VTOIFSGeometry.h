// Indexed face sets: the polygon surface of one part.
//
// VTIFS holds the polygons (corner node indices into the part's node array),
// where each polygon came from (source element and element face) and the
// derived polygon-type ranges. VTPartIFS is the form that parts and display
// objects hold: it shares a counted VTIFS and adds the per-node and per-corner
// bytes that drawing needs (node types, edge types) with a change flag.
//
// Face sets are built either by allocating once with the expected counts and
// adding one polygon at a time, or from ready arrays (connects, starts,
// elements) followed by ComputePolygonSizes. The add operations never grow
// the arrays: a builder counts first and allocates once; a polygon that does
// not fit into the room made is refused.
#pragma once

#include <cstdint>

#include "VTOArray.h"
#include "VTOObject.h"

class VTBoundingBox;
class VTDataFEMElements;
class VTDisplayNodes;
class VTNodes;
class VTNormals;
class VTPickResult;
struct VTPickSpec;

// Polygon types of the type ranges, in range order.
enum VTPolygonType {
    VT_POLYGON_POINTS = 0,
    VT_POLYGON_LINES = 1,
    VT_POLYGON_TRIANGLES = 2,
    VT_POLYGON_QUADS = 3,
    VT_POLYGON_LARGE = 4,  // 5 or more nodes
    VT_NUM_POLYGON_TYPES = 5
};

// Size code of a face set whose polygon sizes differ (or share a size above 4).
const int VT_POLYGON_SIZE_MIXED = 255;

class VTIFS : public VTRefCountClass {
public:
    VTIFS();
    ~VTIFS() override;
    VTIFS(const VTIFS&) = delete;
    VTIFS& operator=(const VTIFS&) = delete;

    // --- building ---------------------------------------------------------

    // Makes room for the polygons and connects to come. Without
    // setPolygonCount the polygon count starts at 0 and the polygons are
    // added one by one.
    bool Allocate(int numPolygons, int numConnects, bool withElements, int numElementFlags, bool withFaces,
                  bool noStartArrays, bool setPolygonCount);
    void SetPolygonSize(int code) { m_iPolygonSizeCode = code; }

    // Appends one polygon into the room made by Allocate or ReallocGrow.
    // False, with nothing written, when the polygon does not fit.
    bool AddPolygon(const int* nodes, VTubyte numNodes, int element);
    // As AddPolygon with corner k = elementNodes[cornerIndices[k]], and the
    // face recorded when the set keeps faces.
    bool AddPolygonFromElement(const int* elementNodes, const VTubyte* cornerIndices, VTubyte numNodes, int element,
                               VTubyte face);
    // Appends the polygon with repeated nodes removed (VTCompactPolygonNodes).
    // Refused when fewer than 2 nodes remain, or 2 of more than 2 unless
    // allowDegenerate.
    bool AddPolygonCompacted(bool compact, bool allowDegenerate, const int* nodes, VTubyte numNodes, int element);
    // Room for numPolygons polygons in the per-polygon arrays, content kept.
    bool ReallocGrow(int numPolygons);

    void Clear();
    bool Copy(const VTIFS& other);
    // Appends the polygons of another set, its node indices shifted by nodeOffset.
    bool Append(const VTIFS& other, int nodeOffset);

    // --- derived information ----------------------------------------------

    bool ComputePolygonSizes();
    bool ComputePolygonSizeCode();
    // Start and count of each polygon type; the polygons must be grouped by
    // type, or are reordered into type order when sortIfNeeded.
    bool ComputePolygonTypeRanges(bool sortIfNeeded);
    // Polygon j of the result is polygon order[j] of the old set.
    bool ReorderPolygons(const VTIntArray& order);
    // Node and polygon normals into the display nodes. A node where adjacent
    // polygons differ by more than the feature angle gets the undefined
    // normal. With smoothElementFaces the polygons that split one element
    // face share one normal.
    bool ComputeNormals(VTDisplayNodes* displayNodes, bool smoothElementFaces, const VTDataFEMElements* elements,
                        float featureAngle);
    bool ComputeBoundingBox(const VTNodes& nodes, VTBoundingBox& box) const;
    // Renumbers the connects to the used nodes only and writes those nodes
    // (in ascending order of their old index) to outNodes, which may be inNodes.
    bool RemoveUnusedNodes(VTNodes& inNodes, VTNodes& outNodes);
    // The nearest polygons hit by the pick ray, into result.
    bool Pick(const VTPickSpec& pickSpec, const VTDisplayNodes* displayNodes, const VTubyte* polygonFlags,
              VTPickResult& result) const;

    // --- access -----------------------------------------------------------

    int GetNumPolygons() const { return m_iNumPolygons; }
    int GetNumConnects() const { return m_connects.GetNumItems(); }
    VTIntArray& GetConnects() { return m_connects; }
    const VTIntArray& GetConnects() const { return m_connects; }
    int GetPolygonSizeCode() const { return m_iPolygonSizeCode; }

    // First node index of polygon i.
    const int* GetPolygon(int i) const { return m_connects.GetData() + GetPolygonStart(i); }
    int GetPolygonStart(int i) const {
        if (m_pPolygonStarts) return (*m_pPolygonStarts)[i];
        return (m_iPolygonSizeCode >= 1 && m_iPolygonSizeCode <= 4) ? i * m_iPolygonSizeCode : 0;
    }
    // Node count of polygon i, from the size array, the uniform size code or
    // the start array, whichever the set has.
    int GetPolygonNumNodes(int i) const {
        if (m_pPolygonSizes) return (*m_pPolygonSizes)[i];
        if (m_iPolygonSizeCode >= 1 && m_iPolygonSizeCode <= 4) return m_iPolygonSizeCode;
        if (m_pPolygonStarts) {
            const int end = i + 1 < m_iNumPolygons ? (*m_pPolygonStarts)[i + 1] : m_connects.GetNumItems();
            return end - (*m_pPolygonStarts)[i];
        }
        return 0;
    }
    // First connectivity position and node count of polygon i by the same
    // rules, checked: false when i is outside the set or its arrays, or the
    // range runs outside the connects (no arithmetic can overflow).
    bool GetPolygonRange(int i, int* start, int* size) const {
        if (i < 0 || i >= m_iNumPolygons) return false;
        const int64_t connects = m_connects.GetNumItems();
        const bool uniform = m_iPolygonSizeCode >= 1 && m_iPolygonSizeCode <= 4;
        const int numStarts = m_pPolygonStarts ? m_pPolygonStarts->GetNumItems() : 0;
        int64_t s = 0, n = 0;
        if (m_pPolygonStarts) {
            if (i >= numStarts) return false;
            s = (*m_pPolygonStarts)[i];
        } else if (uniform) {
            s = int64_t(i) * m_iPolygonSizeCode;
        }
        if (m_pPolygonSizes) {
            if (i >= m_pPolygonSizes->GetNumItems()) return false;
            n = (*m_pPolygonSizes)[i];
        } else if (uniform) {
            n = m_iPolygonSizeCode;
        } else if (m_pPolygonStarts) {
            if (i + 1 < m_iNumPolygons && i + 1 >= numStarts) return false;
            n = (i + 1 < m_iNumPolygons ? int64_t((*m_pPolygonStarts)[i + 1]) : connects) - s;
        }
        if (n < 1 || s < 0 || s + n > connects) return false;
        *start = int(s);
        *size = int(n);
        return true;
    }
    int GetPolygonFromConnect(int connectIndex) const;
    int GetPolygonElement(int i) const { return m_pPolygonElements ? (*m_pPolygonElements)[i] : -1; }
    VTubyte GetPolygonElementFace(int i) const {
        return m_pPolygonElementFaces ? (*m_pPolygonElementFaces)[i] : VTubyte(255);
    }

    VTIntArray* GetPolygonStartArray() const { return m_pPolygonStarts; }
    VTUbyteArray* GetPolygonSizeArray() const { return m_pPolygonSizes; }
    VTIntArray* GetTypeRangeStarts() const { return m_pTypeRangeStarts; }
    VTIntArray* GetTypeRangeCounts() const { return m_pTypeRangeCounts; }
    VTIntArray* GetPolygonElementArray() const { return m_pPolygonElements; }
    VTUbyteArray* GetPolygonElementFaceArray() const { return m_pPolygonElementFaces; }
    VTUbyteArray* GetElementFlagArray() const { return m_pElementFlags; }

    // Hand-over of ready arrays (readers and builders); the set owns them.
    void SetPolygonStartArray(VTIntArray* starts);
    void SetPolygonElementArray(VTIntArray* elements);

    // True when every polygon lies inside the connects and, for numNodes >= 0,
    // every node index lies in 0 .. numNodes - 1. Consumers that index node
    // arrays by the connects check this first, as the arrays may come from files.
    bool CheckPolygons(int numNodes) const;

private:
    friend class VTPartIFS;

    // Room for one more polygon of numNodes corners in every array written.
    bool HasRoomFor(int numNodes) const;
    void AppendPolygonRecord(int numNodes, int element, bool withFace, VTubyte face);

    int m_iNumPolygons;
    VTIntArray m_connects;
    int m_iPolygonSizeCode;
    VTIntArray* m_pPolygonStarts;
    VTUbyteArray* m_pPolygonSizes;
    VTIntArray* m_pTypeRangeStarts;
    VTIntArray* m_pTypeRangeCounts;
    VTIntArray* m_pPolygonElements;
    VTUbyteArray* m_pPolygonElementFaces;
    VTUbyteArray* m_pElementFlags;
};

class VTPartIFS : public VTRefCountClass {
public:
    VTPartIFS();
    ~VTPartIFS() override;
    VTPartIFS(const VTPartIFS&) = delete;
    VTPartIFS& operator=(const VTPartIFS&) = delete;

    void DebugHook() override;

    // The face set itself (shared with other holders after Copy with share).
    VTIFS* GetIFS() const { return m_pIFS; }

    // --- pass-through operations -------------------------------------------

    bool Allocate(int numPolygons, int numConnects, bool withElements, int numElementFlags, bool withFaces,
                  bool noStartArrays, bool setPolygonCount);
    void Clear();
    bool AddPolygonFromElement(const int* elementNodes, const VTubyte* cornerIndices, VTubyte numNodes, int element,
                               VTubyte face) {
        return m_pIFS->AddPolygonFromElement(elementNodes, cornerIndices, numNodes, element, face);
    }
    bool ComputePolygonSizes() { return m_pIFS->ComputePolygonSizes(); }
    bool ComputePolygonSizeCode() { return m_pIFS->ComputePolygonSizeCode(); }
    bool ComputeNormals(VTDisplayNodes* displayNodes, bool smoothElementFaces, const VTDataFEMElements* elements,
                        float featureAngle) {
        return m_pIFS->ComputeNormals(displayNodes, smoothElementFaces, elements, featureAngle);
    }
    bool ComputeBoundingBox(const VTNodes& nodes, VTBoundingBox& box) const {
        return m_pIFS->ComputeBoundingBox(nodes, box);
    }
    int GetPolygonFromConnect(int connectIndex) const { return m_pIFS->GetPolygonFromConnect(connectIndex); }
    bool RemoveUnusedNodes(VTNodes& inNodes, VTNodes& outNodes) { return m_pIFS->RemoveUnusedNodes(inNodes, outNodes); }
    bool Pick(const VTPickSpec& pickSpec, const VTDisplayNodes* displayNodes, const VTubyte* polygonFlags,
              VTPickResult& result) const {
        return m_pIFS->Pick(pickSpec, displayNodes, polygonFlags, result);
    }
    const int* GetPolygon(int i) const { return m_pIFS->GetPolygon(i); }

    // share: hold the other's face set; otherwise copy it. Drops the node and
    // edge types and marks the set changed.
    bool Copy(const VTPartIFS& other, bool share);

    // Filling from ready arrays: connects are copied (or taken over, leaving
    // the given array empty), the start and element arrays are taken over
    // (the set deletes them). Then ComputePolygonSizes.
    bool SetConnects(const VTIntArray& connects);
    void AdoptConnects(VTIntArray& connects);
    void SetPolygonStartArray(VTIntArray* starts) { m_pIFS->SetPolygonStartArray(starts); }
    void SetPolygonElementArray(VTIntArray* elements) { m_pIFS->SetPolygonElementArray(elements); }

    // --- read access ---------------------------------------------------------

    int GetNumPolygons() const { return m_pIFS->m_iNumPolygons; }
    int GetNumConnects() const { return m_pIFS->m_connects.GetNumItems(); }
    const VTIntArray& GetConnects() const { return m_pIFS->m_connects; }
    VTIntArray* GetPolygonStartArray() const { return m_pIFS->m_pPolygonStarts; }
    int GetPolygonStart(int i) const { return m_pIFS->GetPolygonStart(i); }
    int GetPolygonNumNodes(int i) const { return m_pIFS->GetPolygonNumNodes(i); }
    bool GetPolygonRange(int i, int* start, int* size) const { return m_pIFS->GetPolygonRange(i, start, size); }
    const VTubyte* GetPolygonSizes() const {
        return m_pIFS->m_pPolygonSizes ? m_pIFS->m_pPolygonSizes->GetData() : nullptr;
    }
    // The size code (1..4 uniform, 255 mixed, 0 not yet determined).
    int GetPolygonSize() const { return m_pIFS->m_iPolygonSizeCode; }
    VTIntArray* GetPolygonElementArray() const { return m_pIFS->m_pPolygonElements; }
    int GetPolygonElement(int i) const { return m_pIFS->GetPolygonElement(i); }
    const VTubyte* GetPolygonElementFaces() const {
        return m_pIFS->m_pPolygonElementFaces ? m_pIFS->m_pPolygonElementFaces->GetData() : nullptr;
    }
    VTubyte GetPolygonElementFace(int i) const { return m_pIFS->GetPolygonElementFace(i); }
    int GetNumElementFlags() const { return m_pIFS->m_pElementFlags ? m_pIFS->m_pElementFlags->GetNumItems() : 0; }
    VTubyte* GetElementFlags() const { return m_pIFS->m_pElementFlags ? m_pIFS->m_pElementFlags->GetData() : nullptr; }
    // The flag array must exist.
    VTubyte GetElementFlag(int i) const { return (*m_pIFS->m_pElementFlags)[i]; }
    const VTubyte* GetNodeTypes() const { return m_pNodeTypes ? m_pNodeTypes->GetData() : nullptr; }
    const VTubyte* GetEdgeTypes() const { return m_pEdgeTypes ? m_pEdgeTypes->GetData() : nullptr; }
    int GetNumNodeTypes() const { return m_pNodeTypes ? m_pNodeTypes->GetNumItems() : 0; }
    int GetNumEdgeTypes() const { return m_pEdgeTypes ? m_pEdgeTypes->GetNumItems() : 0; }
    bool IsChanged() const { return m_bChanged != 0; }
    void SetChanged(bool changed) { m_bChanged = changed ? 1 : 0; }
    int GetSerial() const { return m_iSerial; }

    // --- drawing information -------------------------------------------------

    // One byte per node: 1 when a polygon corner uses it.
    bool ComputeNodeTypes(const VTDisplayNodes* displayNodes);
    // One byte per connects entry for the edge from that corner to the next:
    // 0 not drawn, 1 mesh edge, 3 outline or feature edge. Polygons whose flag
    // shares a bit with skipBits take no part. With node keys (one per node,
    // every corner's node below their count) two edges are one when the keys
    // of their ends are (see VTDataFEMPart::SetEdgeNodeKeys).
    bool ComputeEdgeTypes(const VTNormals& polygonNormals, float featureAngle, const VTUbyteArray* polygonFlags,
                          VTubyte skipBits, const VTIntArray* nodeKeys = nullptr);
    // The same for sets of quadrilaterals only, without flags, elements and faces.
    bool ComputeEdgeTypesQuadElementsOnly(const VTNormals& polygonNormals, float featureAngle,
                                          const VTIntArray* nodeKeys = nullptr);
    // Recomputes node and edge types while the set is marked changed.
    bool UpdateEdgeTypes(const VTDisplayNodes* displayNodes, float featureAngle, const VTUbyteArray* polygonFlags,
                         VTubyte skipBits, const VTIntArray* nodeKeys = nullptr);
    bool UpdateEdgeTypesQuadsOnly(const VTDisplayNodes* displayNodes, float featureAngle,
                                  const VTIntArray* nodeKeys = nullptr);

private:
    bool EdgeTypes(const VTNormals* polygonNormals, float featureAngle, const VTUbyteArray* polygonFlags,
                   VTubyte skipBits, const VTIntArray* nodeKeys);
    bool EdgeTypesQuads(const VTNormals* polygonNormals, float featureAngle, const VTIntArray* nodeKeys);
    void DeleteTypes();

    VTIFS* m_pIFS;
    VTubyte m_bChanged;
    VTUbyteArray* m_pNodeTypes;
    VTUbyteArray* m_pEdgeTypes;
    int m_iSerial;
};
