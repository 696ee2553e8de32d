// Node averaging, element and element-node values, and interpolation of
// scalar and vector results.
//
// Node averaging turns a result of any mapping into one value per node: each
// value is added to every node that it touches and every node takes the plain
// mean of what it received. It runs once per loaded result over millions of
// nodes, so it is one pass over the values and one over the nodes, with one
// counter per node as its only extra memory.
//
// Values, connectivity and surface polygons come from files. Nothing here
// reads past an array: a value that its mapping expects but that the array
// does not hold counts as undefined, and a node index outside the part's
// nodes is skipped.
#include <cfloat>
#include <climits>
#include <cstring>

#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOElementTypeTable.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"

namespace {

const char* const kResultsFile = "VTODataResults";

inline bool IsUndefined(float v) { return VTValueRules::IsUndefined(v); }
inline bool IsUndefined(const VTVector& v) { return v.IsUndefined(); }

inline void AddTo(float& sum, float v) { sum += v; }
inline void AddTo(VTVector& sum, const VTVector& v) {
    sum.x += v.x;
    sum.y += v.y;
    sum.z += v.z;
}

// The table record of a type code; a code outside the table (it may come
// from a file) reads as the empty NULL type.
inline const VTElementTypeRecord& TypeRecord(int type) {
    return VTElementTypeTable[static_cast<unsigned>(type) < static_cast<unsigned>(VT_NUM_ELEMENT_TYPES)
                                  ? type
                                  : VT_ELEMENT_NULL];
}

// Sums and counts per node. Every value is checked against the value count
// and every node index against the node count.
template <class T>
class NodeSums {
public:
    NodeSums(const T* values, int numValues, T* sums, int* counts, int numNodes)
        : m_values(values), m_numValues(numValues), m_sums(sums), m_counts(counts), m_numNodes(numNodes) {}

    bool HasValue(int i) const { return i < m_numValues; }
    const T& Value(int i) const { return m_values[i]; }

    void Add(int node, const T& v) {
        if (static_cast<unsigned>(node) >= static_cast<unsigned>(m_numNodes)) return;
        AddTo(m_sums[node], v);
        ++m_counts[node];
    }

    // False when the part lacks what the mapping needs (no surface, no
    // elements): the caller then keeps no node values.
    bool Accumulate(const VTDataFEMPart& part, int mapping);

private:
    void AccumulatePolygons(const VTPartIFS& surface);
    void AccumulatePolygonVertices(const VTPartIFS& surface);
    void AccumulateElements(const VTDataFEMElements& elements, int mapping);

    const T* m_values;
    int m_numValues;
    T* m_sums;
    int* m_counts;
    int m_numNodes;
};

template <class T>
bool NodeSums<T>::Accumulate(const VTDataFEMPart& part, int mapping) {
    if (mapping == 6 || mapping == 7) {
        const VTPartIFS* surface = part.GetFaceSet();
        if (!surface) return false;
        if (mapping == 6)
            AccumulatePolygons(*surface);
        else
            AccumulatePolygonVertices(*surface);
        return true;
    }
    if (mapping >= 2 && mapping <= 5) {
        const VTDataFEMElements* elements = part.GetElements();
        if (!elements) return false;
        AccumulateElements(*elements, mapping);
        return true;
    }
    // Any other code (99 included) contributes nothing: every node ends
    // undefined.
    return true;
}

// Mapping 6: value i belongs to polygon i and goes to each of its corners.
template <class T>
void NodeSums<T>::AccumulatePolygons(const VTPartIFS& surface) {
    const int numPolygons = surface.GetNumPolygons();
    const VTIntArray& connects = surface.GetConnects();
    const int numConnects = connects.GetNumItems();
    const int* conn = connects.GetData();
    const int n = numPolygons < m_numValues ? numPolygons : m_numValues;
    for (int i = 0; i < n; ++i) {
        const T& v = m_values[i];
        // An undefined value would turn the mean of its nodes into a large
        // defined-looking number; it contributes nothing instead.
        if (IsUndefined(v)) continue;
        const int start = surface.GetPolygonStart(i);
        const int size = surface.GetPolygonNumNodes(i);
        if (start < 0 || size < 0 || start > numConnects - size) continue;
        for (int j = 0; j < size; ++j) Add(conn[start + j], v);
    }
}

// Mapping 7: value i belongs to entry i of the polygon connectivity.
template <class T>
void NodeSums<T>::AccumulatePolygonVertices(const VTPartIFS& surface) {
    const VTIntArray& connects = surface.GetConnects();
    const int* conn = connects.GetData();
    const int n = connects.GetNumItems() < m_numValues ? connects.GetNumItems() : m_numValues;
    for (int i = 0; i < n; ++i) {
        if (!IsUndefined(m_values[i])) Add(conn[i], m_values[i]);
    }
}

// Mappings 2 to 5, element after element along the connectivity.
template <class T>
void NodeSums<T>::AccumulateElements(const VTDataFEMElements& elements, int mapping) {
    const int numElements = elements.GetNumElements();
    const VTIntArray& connects = elements.GetConnects();
    const int numConnects = connects.GetNumItems();
    const int* conn = connects.GetData();
    int c = 0;  // connectivity position of the element's first node
    int k = 0;  // running value index (mappings 3 to 5)
    for (int e = 0; e < numElements; ++e) {
        const VTElementTypeRecord& R = TypeRecord(elements.GetElementType(e));
        const int numNodes = R.iNumNodes;
        // A connectivity shorter than its elements ends the pass.
        if (c > numConnects - numNodes) return;
        const int* nodes = conn + c;
        switch (mapping) {
            case 2: {
                if (!HasValue(e)) return;
                const T& v = m_values[e];
                if (!IsUndefined(v))
                    for (int j = 0; j < numNodes; ++j) Add(nodes[j], v);
                break;
            }
            case 3:
                for (int j = 0; j < numNodes; ++j, ++k) {
                    if (!HasValue(k)) return;
                    if (!IsUndefined(m_values[k])) Add(nodes[j], m_values[k]);
                }
                break;
            case 4:
                for (int f = 0; f < R.iNumFaces; ++f, ++k) {
                    if (!HasValue(k)) return;
                    const T& v = m_values[k];
                    if (IsUndefined(v)) continue;
                    const VTubyte* row = R.pFaces[f];
                    for (int j = 0; j < row[0]; ++j)
                        if (row[1 + j] < numNodes) Add(nodes[row[1 + j]], v);
                }
                break;
            case 5:
                for (int f = 0; f < R.iNumFaces; ++f) {
                    const VTubyte* row = R.pFaces[f];
                    for (int j = 0; j < row[0]; ++j, ++k) {
                        if (!HasValue(k)) return;
                        if (!IsUndefined(m_values[k]) && row[1 + j] < numNodes) Add(nodes[row[1 + j]], m_values[k]);
                    }
                }
                break;
            default:
                return;
        }
        c += numNodes;
    }
}

inline void SetUndefinedValue(float& v) { v = FLT_MAX; }
inline void SetUndefinedValue(VTVector& v) { v.x = v.y = v.z = FLT_MAX; }
inline void DivideBy(float& v, float n) { v /= n; }
inline void DivideBy(VTVector& v, float n) {
    v.x /= n;
    v.y /= n;
    v.z /= n;
}

// The node averages of values in the given mapping over the part's numNodes
// nodes (numNodes > 0): *ppNodeValues receives a new array of them, or null
// when the part lacks what the mapping needs. False, with an allocation error
// at the function, when the arrays cannot be had.
template <class T, class A>
bool AverageIntoNodes(const A& values, const VTDataFEMPart& part, int mapping, int numNodes, A** ppNodeValues,
                      const char* function) {
    *ppNodeValues = nullptr;
    A* nodeValues = VTNew<A>();
    int* counts = static_cast<int*>(VTMemAlloc(static_cast<size_t>(numNodes) * sizeof(int)));
    if (!nodeValues || !counts || !nodeValues->Alloc(numNodes, -1, true)) {
        delete nodeValues;
        VTMemFree(counts);
        return VTAllocError(function, kResultsFile, __LINE__);
    }
    T* sums = nodeValues->GetData();
    std::memset(static_cast<void*>(sums), 0, static_cast<size_t>(numNodes) * sizeof(T));
    std::memset(counts, 0, static_cast<size_t>(numNodes) * sizeof(int));

    NodeSums<T> nodeSums(values.GetData(), values.GetNumItems(), sums, counts, numNodes);
    if (nodeSums.Accumulate(part, mapping)) {
        for (int i = 0; i < numNodes; ++i) {
            if (counts[i] < 1)
                SetUndefinedValue(sums[i]);
            else
                DivideBy(sums[i], static_cast<float>(counts[i]));
        }
        *ppNodeValues = nodeValues;
    } else {
        delete nodeValues;
    }
    VTMemFree(counts);
    return true;
}

// The node averaging of every part of a container that has both a per-part
// result and a geometry part; the first failure ends it.
template <class C>
bool AverageContainer(C& container, const VTDataFEMGeometry& geometry) {
    const int n = container.GetNumParts() < geometry.GetNumParts() ? container.GetNumParts() : geometry.GetNumParts();
    for (int i = 0; i < n; ++i) {
        auto* result = container.GetPartResult(i);
        const VTDataFEMPart* part = geometry.GetPart(i);
        if (result && part && !result->ComputeNodeAverage(*part)) return false;
    }
    return true;
}

// The mean of the values at positions first .. first + n - 1 of an array of
// count values; undefined when any of them is missing or undefined.
inline float MeanOf(const float* values, int count, int first, int n) {
    if (first < 0 || n < 0 || first > count - n) return FLT_MAX;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float v = values[first + i];
        if (IsUndefined(v)) return FLT_MAX;
        sum += v;
    }
    return n < 1 ? sum : sum / static_cast<float>(n);
}

// out = a + (b - a) * t per item, undefined where either input is; b may be
// shorter than a (or missing), its missing items count as undefined. out
// may be a itself.
bool InterpolateFloats(VTFloatArray& out, const VTFloatArray& a, const VTFloatArray* b, float t) {
    const int n = a.GetNumItems();
    if (n < 1) {
        out.Free();
        return true;
    }
    if (!out.Resize(n, -1, true)) return false;
    const float* pa = a.GetData();
    const float* pb = b ? b->GetData() : nullptr;
    const int nb = b ? b->GetNumItems() : 0;
    float* d = out.GetData();
    for (int i = 0; i < n; ++i) {
        const float va = pa[i];
        const float vb = i < nb ? pb[i] : FLT_MAX;
        d[i] = (IsUndefined(va) || IsUndefined(vb)) ? FLT_MAX : va + (vb - va) * t;
    }
    return true;
}

bool InterpolateVectors(VTVectorArray& out, const VTVectorArray& a, const VTVectorArray* b, float t) {
    const int n = a.GetNumItems();
    if (n < 1) {
        out.Free();
        return true;
    }
    if (!out.Resize(n, -1, true)) return false;
    const VTVector* pa = a.GetData();
    const VTVector* pb = b ? b->GetData() : nullptr;
    const int nb = b ? b->GetNumItems() : 0;
    VTVector* d = out.GetData();
    for (int i = 0; i < n; ++i) {
        const VTVector va = pa[i];
        if (i >= nb || va.IsUndefined() || pb[i].IsUndefined()) {
            d[i].x = d[i].y = d[i].z = FLT_MAX;
            continue;
        }
        const VTVector vb = pb[i];
        d[i].x = va.x + (vb.x - va.x) * t;
        d[i].y = va.y + (vb.y - va.y) * t;
        d[i].z = va.z + (vb.z - va.z) * t;
    }
    return true;
}

}  // namespace

// ===========================================================================
// VTDataPartScalarResult

float VTDataPartScalarResult::GetValue(int node, bool* averaged) const {
    if (averaged) *averaged = GetMapping() != 1;
    if (GetMapping() == 1) return GetMappedValue(node);
    const VTFloatArray* nodeValues = GetNodeValues();
    if (!nodeValues || node < 0 || node >= nodeValues->GetNumItems()) return FLT_MAX;
    return (*nodeValues)[node];
}

float VTDataPartScalarResult::GetElementValue(int element, const VTDataFEMElements& elements, bool* averaged) const {
    const int mapping = GetMapping();
    if (averaged) *averaged = mapping != 2;
    const VTFloatArray* valueArray = GetValueArray();
    const int numValues = valueArray->GetNumItems();
    if (numValues < 1) return FLT_MAX;
    const float* values = valueArray->GetData();
    if (mapping == 2) return (element >= 0 && element < numValues) ? values[element] : FLT_MAX;
    if (element < 0 || element >= elements.GetNumElements()) return FLT_MAX;

    switch (mapping) {
        case 1: {
            const VTIntArray& connects = elements.GetConnects();
            const int start = elements.GetElementNodeStart(element);
            const int n = TypeRecord(elements.GetElementType(element)).iNumNodes;
            if (start < 0 || start > connects.GetNumItems() - n) return FLT_MAX;
            const int* nodes = connects.GetData() + start;
            float sum = 0.0f;
            for (int j = 0; j < n; ++j) {
                const int node = nodes[j];
                if (node < 0 || node >= numValues || IsUndefined(values[node])) return FLT_MAX;
                sum += values[node];
            }
            return n < 1 ? sum : sum / static_cast<float>(n);
        }
        case 3:
            return MeanOf(values, numValues, elements.GetElementNodeStart(element),
                          TypeRecord(elements.GetElementType(element)).iNumNodes);
        case 4:
            return MeanOf(values, numValues, elements.GetElementFaceStartIndex(element),
                          elements.GetNumElementFaces(element));
        case 5: {
            // One value per node of each face row, element after element (the
            // layout that the averaging reads): the surface-node count of a
            // shell or beam type is a polygon-vertex count and would step past
            // its slots.
            const VTElementTypeRecord& R = TypeRecord(elements.GetElementType(element));
            int count = 0;
            for (int f = 0; f < R.iNumFaces; ++f) count += R.pFaces[f][0];
            return MeanOf(values, numValues, elements.GetElementSurfaceNodeOffset(element, 0), count);
        }
        default:
            return FLT_MAX;
    }
}

float VTDataPartScalarResult::GetElementNodeValue(int element, VTubyte localNode, const VTDataFEMElements& elements,
                                                  bool* averaged) const {
    if (element < 0 || element >= elements.GetNumElements()) {
        if (averaged) *averaged = GetMapping() != 3;
        return FLT_MAX;
    }
    // The start comes from a file: the position is formed in 64 bits, so
    // that a start near INT_MAX cannot wrap into the arrays.
    const int start = elements.GetElementNodeStart(element);
    const long long position = (long long)start + localNode;
    if (GetMapping() == 3) {
        if (averaged) *averaged = false;
        return start < 0 || position > INT_MAX ? FLT_MAX : GetMappedValue((int)position);
    }
    const VTIntArray& connects = elements.GetConnects();
    if (start < 0 || localNode >= TypeRecord(elements.GetElementType(element)).iNumNodes ||
        position >= connects.GetNumItems()) {
        if (averaged) *averaged = GetMapping() != 1;
        return FLT_MAX;
    }
    return GetValue(connects[position], averaged);
}

bool VTDataPartScalarResult::ComputeNodeAverage(const VTDataFEMPart& part) {
    ClearNodeAverage();
    const int numNodes = part.GetNumNodes();
    if (numNodes <= 0 || GetMapping() == 1) return true;
    VTFloatArray* nodeValues = nullptr;
    if (!AverageIntoNodes<float>(*GetValueArray(), part, GetMapping(), numNodes, &nodeValues,
                                 "VTDataPartScalarResult::ComputeNodeAverage()"))
        return false;
    SetNodeValues(nodeValues);
    return true;
}

bool VTDataPartScalarResult::CreateInterpolatedResult(const VTDataPartScalarResult& a, const VTDataPartScalarResult& b,
                                                      float t) {
    const VTFloatArray* aNodes = a.GetNodeValues();
    VTFloatArray* nodeValues = GetNodeValues();
    if (!aNodes) {
        ClearNodeAverage();
    } else if (!nodeValues) {
        nodeValues = VTNew<VTFloatArray>();
        if (!nodeValues)
            return VTAllocError("VTDataPartScalarResult::CreateInterpolatedResult()", kResultsFile,
                                __LINE__);
        SetNodeValues(nodeValues);
    }
    if (!InterpolateFloats(*GetValueArray(), *a.GetValueArray(), b.GetValueArray(), t) ||
        (aNodes && !InterpolateFloats(*nodeValues, *aNodes, b.GetNodeValues(), t)))
        return VTAllocError("VTDataPartScalarResult::CreateInterpolatedResult()", kResultsFile,
                            __LINE__);
    SetMapping(a.GetMapping());
    UpdateRange();
    return true;
}

// ===========================================================================
// VTDataPartVectorResult

bool VTDataPartVectorResult::ComputeNodeAverage(const VTDataFEMPart& part) {
    SetNodeVectors(nullptr);
    m_nodeRange.SetUndefined();
    const VTVectorArray* vectors = GetVectorArray();
    if (!vectors) return true;
    const int numNodes = part.GetNumNodes();
    if (numNodes <= 0 || GetMapping() == 1) return true;
    VTVectorArray* nodeVectors = nullptr;
    if (!AverageIntoNodes<VTVector>(*vectors, part, GetMapping(), numNodes, &nodeVectors,
                                    "VTDataPartVectorResult::ComputeNodeAverage()"))
        return false;
    SetNodeVectors(nodeVectors);
    return true;
}

bool VTDataPartVectorResult::CreateInterpolatedResult(const VTDataPartVectorResult& a, const VTDataPartVectorResult& b,
                                                      float t) {
    m_range.SetUndefined();
    const VTVectorArray* aVectors = a.GetVectorArray();
    if (!aVectors) {
        SetNumVectors(0, false);
        return true;
    }
    VTVectorArray* vectors = VTNew<VTVectorArray>();
    if (!vectors || !InterpolateVectors(*vectors, *aVectors, b.GetVectorArray(), t)) {
        delete vectors;
        return VTAllocError("VTDataPartVectorResult::CreateInterpolatedResult()", kResultsFile,
                            __LINE__);
    }
    SetVectorArray(vectors);
    UpdateRange();
    return true;
}

// ===========================================================================
// Containers

bool VTDataScalarResult::ComputeNodeAverages(const VTDataFEMGeometry& geometry) {
    return AverageContainer(*this, geometry);
}

bool VTDataVectorResult::ComputeNodeAverages(const VTDataFEMGeometry& geometry) {
    return AverageContainer(*this, geometry);
}
