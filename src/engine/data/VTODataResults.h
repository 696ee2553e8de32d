// Result arrays of the data model.
//
// Results live in two layers: a per-part object holds the values of one
// result for one part of a geometry (scalars, vectors, displaced node
// positions, element visibility flags, element results), and a per-model
// container holds one such object per geometry part, in the geometry's part
// order, with the identifier under which the model keeps it and the range over
// all parts.
//
// The mapping code says what one value belongs to (see VTResultMapping).
// Undefined values are FLT_MAX; anything above 2.99e38 counts as undefined,
// and a vector is undefined when any component is.
//
// The result objects have no error holder: an allocation failure goes to
// VTAllocError (flag and "ALLOC ERROR" log) and the operation returns false.
#pragma once

#include <cfloat>

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTNodes;
class VTDataFEMElements;
class VTDataFEMGeometry;
class VTDataFEMPart;

// What one result value belongs to.
enum VTResultMapping {
    VT_MAPPING_NODE = 1,               // one per node, in node order
    VT_MAPPING_ELEMENT = 2,            // one per element
    VT_MAPPING_ELEMENT_NODE = 3,       // parallel to the element connectivity
    VT_MAPPING_ELEMENT_FACE = 4,       // per element, one per face of its type
    VT_MAPPING_ELEMENT_FACE_NODE = 5,  // per element and face, one per face node
    VT_MAPPING_SURFACE_POLYGON = 6,    // one per polygon of the part's surface
    VT_MAPPING_POLYGON_VERTEX = 7,     // parallel to the surface's polygon connectivity
    VT_MAPPING_NOT_SET = 99
};

// A range is valid when neither bound is undefined and min <= max.
inline bool VTIsValidRange(const VTIndexedFloatRange& r) {
    return !VTValueRules::IsUndefined(r.min) && !VTValueRules::IsUndefined(r.max) && r.min <= r.max;
}

// ===========================================================================
// Per-part results
// ===========================================================================

class VTDataPartScalarResult : public VTRefCountClass {
public:
    VTDataPartScalarResult();
    ~VTDataPartScalarResult() override;
    VTDataPartScalarResult(const VTDataPartScalarResult&) = delete;
    VTDataPartScalarResult& operator=(const VTDataPartScalarResult&) = delete;

    // Precisely n values, contents discarded; FLT_MAX everywhere when asked.
    virtual bool SetNumResults(int n, bool setUndefined);

    int GetMapping() const { return m_iMapping; }
    void SetMapping(int code) { m_iMapping = code; }
    int GetNumValues() const { return m_pValues->GetNumItems(); }

    // A non-null array replaces the owned one (ownership passes here); null
    // empties the owned array.
    void SetValueArray(VTFloatArray* array);
    VTFloatArray* GetValueArray() const { return m_pValues; }
    void CopyValues(const VTFloatArray& values) { *m_pValues = values; }
    // Values, node values and both ranges; mapping and fixed flag stay.
    bool Copy(const VTDataPartScalarResult& other);

    // Value i; FLT_MAX when i lies outside the values.
    float GetMappedValue(int i) const {
        return (i >= 0 && i < m_pValues->GetNumItems()) ? (*m_pValues)[i] : FLT_MAX;
    }
    // Below the count: stores the value and widens the range by it.
    void SetValue(int i, float value);
    void SetAllValues(float value);

    // The own values for the own mapping, the node values for mapping 1,
    // else null.
    VTFloatArray* GetValues(int mapping) const;
    VTIndexedFloatRange GetRange(int mapping) const;
    const VTIndexedFloatRange& GetRange() const { return m_range; }
    const VTIndexedFloatRange& GetNodeRange() const { return m_nodeRange; }
    void SetRange(const VTIndexedFloatRange& range) { m_range = range; }

    // While set, UpdateRange leaves both ranges alone.
    void SetFixedRange(bool fixed) { m_bFixedRange = fixed ? 1 : 0; }
    bool IsFixedRange() const { return m_bFixedRange != 0; }

    void UpdateRange();

    VTFloatArray* GetNodeValues() const { return m_pNodeValues; }
    // Takes ownership of node-averaged values (null deletes them).
    void SetNodeValues(VTFloatArray* values);
    void ClearNodeAverage();

    // Node values, element values and interpolation (VTODataResultsAveraging.cpp).
    float GetValue(int node, bool* averaged = nullptr) const;
    float GetElementValue(int element, const VTDataFEMElements& elements, bool* averaged = nullptr) const;
    float GetElementNodeValue(int element, VTubyte localNode, const VTDataFEMElements& elements,
                              bool* averaged = nullptr) const;
    bool ComputeNodeAverage(const VTDataFEMPart& part);
    bool CreateInterpolatedResult(const VTDataPartScalarResult& a, const VTDataPartScalarResult& b, float t);

private:
    // The owned values: the embedded array, or an array handed over by
    // SetValueArray. Never null.
    VTFloatArray* m_pValues;
    VTIndexedFloatRange m_range;
    int m_iMapping;
    VTubyte m_bFixedRange;
    VTFloatArray* m_pNodeValues;
    VTIndexedFloatRange m_nodeRange;
    VTFloatArray m_ownValues;
};

class VTDataPartVectorResult : public VTRefCountClass {
public:
    VTDataPartVectorResult();
    ~VTDataPartVectorResult() override;
    VTDataPartVectorResult(const VTDataPartVectorResult&) = delete;
    VTDataPartVectorResult& operator=(const VTDataPartVectorResult&) = delete;

    // n > 0: precisely n vectors (contents discarded); n <= 0 deletes them.
    virtual bool SetNumVectors(int n, bool setUndefined);
    // Resizes keeping the first vectors; false for n < 0.
    virtual bool Realloc(int n, bool setUndefined);

    int GetMapping() const { return m_iMapping; }
    void SetMapping(int code) { m_iMapping = code; }
    int GetNumVectors() const { return m_pVectors ? m_pVectors->GetNumItems() : 0; }

    // Ownership passes here; the old array is deleted unless it is the same.
    void SetVectorArray(VTVectorArray* array);
    VTVectorArray* GetVectorArray() const { return m_pVectors; }
    bool CopyVectors(const VTVectorArray& vectors);

    // Vector i (below the count); undefined without vectors.
    VTVector GetVector(int i) const { return m_pVectors ? (*m_pVectors)[i] : VTUndefinedVector; }
    void SetVector(int i, const VTVector& v) { (*m_pVectors)[i] = v; }

    const VTIndexedFloatRange& GetRange() const { return m_range; }
    const VTIndexedFloatRange& GetNodeRange() const { return m_nodeRange; }
    void SetRange(const VTIndexedFloatRange& range) { m_range = range; }
    void SetFixedRange(bool fixed) { m_bFixedRange = fixed ? 1 : 0; }
    bool IsFixedRange() const { return m_bFixedRange != 0; }

    void UpdateRange();

    VTVectorArray* GetNodeVectors() const { return m_pNodeVectors; }
    // Takes ownership of node-averaged vectors (null deletes them).
    void SetNodeVectors(VTVectorArray* vectors);

    // Node averaging and interpolation (VTODataResultsAveraging.cpp).
    bool ComputeNodeAverage(const VTDataFEMPart& part);
    bool CreateInterpolatedResult(const VTDataPartVectorResult& a, const VTDataPartVectorResult& b, float t);

private:
    VTVectorArray* m_pVectors;
    VTIndexedFloatRange m_range;
    int m_iMapping;
    VTubyte m_bFixedRange;
    VTVectorArray* m_pNodeVectors;
    VTIndexedFloatRange m_nodeRange;
};

// Displaced node positions of one part.
//
// The positions are kept for the stored scale factor. The first rescale
// without a vector result keeps the unscaled displacements (displaced minus
// undeformed, at the factor they were given for), so every later factor,
// 0 and back included, is computed from them instead of from a ratio that a
// factor 0 would lose.
class VTDataPartDisplacements : public VTRefCountClass {
public:
    VTDataPartDisplacements();
    ~VTDataPartDisplacements() override;
    VTDataPartDisplacements(const VTDataPartDisplacements&) = delete;
    VTDataPartDisplacements& operator=(const VTDataPartDisplacements&) = delete;

    VTNodes* GetNodes() const { return m_pNodes; }
    // The same, accepting a null object.
    static VTNodes* GetNodes(const VTDataPartDisplacements* p) { return p ? p->m_pNodes : nullptr; }
    // Holds the displaced node set (counted reference) given for the stored
    // factor; the kept displacements are dropped.
    void SetNodes(VTNodes* nodes);

    float GetScaleFactor() const { return m_fScaleFactor; }
    void SetStoredScaleFactor(float factor) { m_fScaleFactor = factor; }

    const VTIndexedFloatRange& GetRange() const { return m_range; }
    void SetRange(const VTIndexedFloatRange& range) { m_range = range; }

    bool Copy(const VTDataPartDisplacements& other);
    void ComputeRange(const VTNodes* undeformed);
    bool SetScaleFactor(float factor, const VTNodes* undeformed, const VTDataPartVectorResult* vectors);

private:
    // Keeps the unscaled displacements of n nodes unless they are kept
    // already; false when they cannot be allocated.
    bool KeepBaseDisplacements(int n, const VTVector* displaced, const VTVector* undeformed);

    float m_fScaleFactor;
    VTNodes* m_pNodes;
    VTIndexedFloatRange m_range;
    // Unscaled displacements for the factor m_fBaseFactor; null until needed.
    VTVectorArray* m_pBaseDisplacements;
    float m_fBaseFactor;
};

// One flag byte per element; bit 0 set: the element is shown.
class VTDataPartVisibilityResult : public VTRefCountClass {
public:
    VTDataPartVisibilityResult();
    ~VTDataPartVisibilityResult() override;
    VTDataPartVisibilityResult(const VTDataPartVisibilityResult&) = delete;
    VTDataPartVisibilityResult& operator=(const VTDataPartVisibilityResult&) = delete;

    VTUbyteArray* GetVisibilityArray() { return &m_flags; }
    const VTUbyteArray* GetVisibilityArray() const { return &m_flags; }

private:
    VTUbyteArray m_flags;
};

// ===========================================================================
// Per-model containers
// ===========================================================================

// Pointer array of the result classes: no parent, items released (VTARC) or
// deleted (VTANRC) when they leave, and slots replaceable in place.
template <class T, class RC>
class VTDataResultPtrArray : public VTAEX<T*, RC, VTADP*, VTANP<T*, VTADP*>> {
public:
    // Replaces slot i unless it already holds the item: the new item is
    // taken, then the old one leaves under the policy. False, with nothing
    // taken, for a slot outside the count.
    bool SetAt(int i, T* item) {
        if (i < 0 || i >= this->m_iCount) return false;
        T* old = this->m_pData[i];
        if (old == item) return true;
        RC::Take(item);
        this->m_pData[i] = item;
        if (old) RC::Leave(old);
        return true;
    }
};

template <class T>
using VTDataPartRCArray = VTDataResultPtrArray<T, VTARC<T*>>;
template <class T>
using VTDataOwnedPtrArray = VTDataResultPtrArray<T, VTANRC<T*>>;

class VTDataDisplacements : public VTRefCountClass {
public:
    VTDataDisplacements();
    ~VTDataDisplacements() override;
    VTDataDisplacements(const VTDataDisplacements&) = delete;
    VTDataDisplacements& operator=(const VTDataDisplacements&) = delete;

    int GetID() const { return m_iID; }
    // -1 for a null container.
    static int GetID(const VTDataDisplacements* r) { return r ? r->m_iID : -1; }
    void SetID(int id) { m_iID = id; }

    bool SetNumParts(int n) { return m_parts.SetSize(n); }
    int GetNumParts() const { return m_parts.GetNumItems(); }
    int AddPartDisplacements(VTDataPartDisplacements* p) { return m_parts.Add(p); }
    void SetPartDisplacements(int i, VTDataPartDisplacements* p);
    VTDataPartDisplacements* GetPartDisplacements(int i) const { return m_parts.GetAt(i); }

    const VTIndexedFloatRange& GetRange() const { return m_range; }
    void ComputeRange(const VTDataFEMGeometry& geometry, bool recomputeParts);
    void SetScaleFactor(float factor, const VTDataFEMGeometry& geometry, const class VTDataVectorResult* vectors);

private:
    int m_iID;
    VTDataPartRCArray<VTDataPartDisplacements> m_parts;
    VTIndexedFloatRange m_range;
};

class VTDataScalarResult : public VTRefCountClass {
public:
    VTDataScalarResult();
    ~VTDataScalarResult() override;
    VTDataScalarResult(const VTDataScalarResult&) = delete;
    VTDataScalarResult& operator=(const VTDataScalarResult&) = delete;

    const VTResultID& GetResultID() const { return m_resultID; }
    void SetResultID(const VTResultID& id) { m_resultID = id; }

    bool SetNumParts(int n) { return m_parts.SetSize(n); }
    int GetNumParts() const { return m_parts.GetNumItems(); }
    int AddPartResult(VTDataPartScalarResult* r) { return m_parts.Add(r); }
    void SetPartResult(int i, VTDataPartScalarResult* r);
    VTDataPartScalarResult* GetPartResult(int i) const { return m_parts.GetAt(i); }

    void UpdateRange();
    bool ComputeNodeAverages(const VTDataFEMGeometry& geometry);
    VTIndexedFloatRange GetRange(int mapping) const;
    const VTIndexedFloatRange& GetRange() const { return m_range; }
    const VTIndexedFloatRange& GetNodeRange() const { return m_nodeRange; }

private:
    VTResultID m_resultID;
    VTIndexedFloatRange m_range;
    VTIndexedFloatRange m_nodeRange;
    VTDataPartRCArray<VTDataPartScalarResult> m_parts;
};

class VTDataVectorResult : public VTRefCountClass {
public:
    VTDataVectorResult();
    ~VTDataVectorResult() override;
    VTDataVectorResult(const VTDataVectorResult&) = delete;
    VTDataVectorResult& operator=(const VTDataVectorResult&) = delete;

    const VTResultID& GetResultID() const { return m_resultID; }
    void SetResultID(const VTResultID& id) { m_resultID = id; }

    bool SetNumParts(int n) { return m_parts.SetSize(n); }
    int GetNumParts() const { return m_parts.GetNumItems(); }
    int AddPartResult(VTDataPartVectorResult* r) { return m_parts.Add(r); }
    void SetPartResult(int i, VTDataPartVectorResult* r);
    VTDataPartVectorResult* GetPartResult(int i) const { return m_parts.GetAt(i); }

    // Recomputes every part's length range and merges them into the model
    // range, which starts empty so that a refilled result shows no old limits.
    void UpdateRange();
    bool ComputeNodeAverages(const VTDataFEMGeometry& geometry);
    const VTIndexedFloatRange& GetRange() const { return m_range; }
    const VTIndexedFloatRange& GetNodeRange() const { return m_nodeRange; }

private:
    VTResultID m_resultID;
    VTIndexedFloatRange m_range;
    VTIndexedFloatRange m_nodeRange;
    VTDataPartRCArray<VTDataPartVectorResult> m_parts;
};

class VTDataVisibilityResult : public VTRefCountClass {
public:
    VTDataVisibilityResult();
    ~VTDataVisibilityResult() override;
    VTDataVisibilityResult(const VTDataVisibilityResult&) = delete;
    VTDataVisibilityResult& operator=(const VTDataVisibilityResult&) = delete;

    int GetID() const { return m_iID; }
    // -1 for a null container.
    static int GetID(const VTDataVisibilityResult* r) { return r ? r->m_iID : -1; }
    void SetID(int id) { m_iID = id; }

    bool SetNumParts(int n) { return m_parts.SetSize(n); }
    int GetNumParts() const { return m_parts.GetNumItems(); }
    int AddPartResult(VTDataPartVisibilityResult* r) { return m_parts.Add(r); }
    void SetPartResult(int i, VTDataPartVisibilityResult* r);
    VTDataPartVisibilityResult* GetPartResult(int i) const { return m_parts.GetAt(i); }

private:
    int m_iID;
    VTDataPartRCArray<VTDataPartVisibilityResult> m_parts;
};

// One matrix per geometry part, looked up by one int ID.
class VTDataTransformations : public VTRefCountClass {
public:
    VTDataTransformations();
    ~VTDataTransformations() override;
    VTDataTransformations(const VTDataTransformations&) = delete;
    VTDataTransformations& operator=(const VTDataTransformations&) = delete;

    int GetID() const { return m_iID; }
    // -1 for a null container.
    static int GetID(const VTDataTransformations* r) { return r ? r->m_iID : -1; }
    void SetID(int id) { m_iID = id; }

    // Precisely n matrices (contents undefined).
    bool SetNumMatrices(int n);
    int GetNumMatrices() const { return m_matrices.GetNumItems(); }
    const VTMatrix4& GetMatrix(int i) const { return m_matrices[i]; }
    void SetMatrix(int i, const VTMatrix4& m) { m_matrices[i] = m; }

private:
    int m_iID;
    VTMatrix4Array m_matrices;
};

// ===========================================================================
// Element results: values at points inside elements
// ===========================================================================

// Points with one scalar each, in natural or global coordinates.
class VTDataElementResult1D : public VTObject {
public:
    VTDataElementResult1D();
    VTDataElementResult1D(const VTDataElementResult1D&) = delete;
    VTDataElementResult1D& operator=(const VTDataElementResult1D&) = delete;

    // Appends the point; on failure nothing of it stays.
    bool AddValue(const VTVector& position, const float& value);

    int GetNumValues() const { return m_values.GetNumItems(); }
    float GetValue(int i) const { return m_values[i]; }
    VTVector GetPosition(int i) const { return m_positions[i]; }
    const VTVectorArray& GetPositions() const { return m_positions; }
    const VTFloatArray& GetValues() const { return m_values; }

    bool IsNaturalCoordinates() const { return m_bNatural != 0; }
    void SetNaturalCoordinates(bool natural) { m_bNatural = natural ? 1 : 0; }
    bool IsClipped() const { return m_bClipped != 0; }
    void SetClipped(bool clipped) { m_bClipped = clipped ? 1 : 0; }

private:
    VTVectorArray m_positions;
    VTFloatArray m_values;
    VTubyte m_bNatural;
    VTubyte m_bClipped;
};

// Points with a vector, an int value and optionally a colour each.
class VTDataElementResult3D : public VTObject {
public:
    VTDataElementResult3D();
    VTDataElementResult3D(const VTDataElementResult3D&) = delete;
    VTDataElementResult3D& operator=(const VTDataElementResult3D&) = delete;

    // Appends the point; on failure nothing of it stays.
    bool AddValue(const VTVector& position, const VTVector& vector, int value);

    int GetNumValues() const { return m_vectors.GetNumItems(); }
    VTVector GetPosition(int i) const { return m_positions[i]; }
    VTVector GetVector(int i) const { return m_vectors[i]; }
    int GetIntValue(int i) const { return m_intValues.GetAt(i); }
    // Colour of point i (three bytes); present only when colours were given.
    VTColorUbyte GetColor(int i) const {
        const VTubyte* c = m_colors.GetData() + 3 * i;
        return VTColorUbyte(c[0], c[1], c[2]);
    }
    int GetNumColors() const { return m_colors.GetNumItems() / 3; }

    bool IsNaturalCoordinates() const { return m_bNatural != 0; }
    void SetNaturalCoordinates(bool natural) { m_bNatural = natural ? 1 : 0; }
    bool IsClipped() const { return m_bClipped != 0; }
    void SetClipped(bool clipped) { m_bClipped = clipped ? 1 : 0; }

private:
    VTVectorArray m_positions;
    VTVectorArray m_vectors;
    VTubyte m_bNatural;
    VTubyte m_bClipped;
    VTubyte m_bReserved;
    VTOArray<int, int> m_intValues;
    VTUbyteArray m_colors;  // R, G, B per point
};

class VTDataPartElementResult : public VTRefCountClass {
public:
    VTDataPartElementResult();
    ~VTDataPartElementResult() override;
    VTDataPartElementResult(const VTDataPartElementResult&) = delete;
    VTDataPartElementResult& operator=(const VTDataPartElementResult&) = delete;

    // Deletes the records from n on, then gives the array n slots.
    bool SetNumElements1D(int n) { return m_records1D.SetSize(n); }
    bool SetNumElements3D(int n) { return m_records3D.SetSize(n); }
    int GetNumElements1D() const { return m_records1D.GetNumItems(); }
    int GetNumElements3D() const { return m_records3D.GetNumItems(); }

    // Null when i lies outside the slots.
    VTDataElementResult1D* GetElementResult1D(int i) const {
        return (i >= 0 && i < m_records1D.GetNumItems()) ? m_records1D.GetAt(i) : nullptr;
    }
    VTDataElementResult3D* GetElementResult3D(int i) const {
        return (i >= 0 && i < m_records3D.GetNumItems()) ? m_records3D.GetAt(i) : nullptr;
    }
    // The part result owns the record; the previous one is deleted. A record
    // for a slot outside the count is deleted at once.
    void SetElementResult1D(int i, VTDataElementResult1D* record);
    void SetElementResult3D(int i, VTDataElementResult3D* record);

    int GetTotalNumValues1D() const;
    int GetTotalNumValues3D() const;

    bool IsElementBound() const { return m_bElementBound != 0; }
    void SetElementBound(bool bound) { m_bElementBound = bound ? 1 : 0; }
    // Clip range of natural coordinate 0, 1 or 2.
    const VTFloatRange& GetClipRange(int axis) const { return m_clipRanges[axis]; }
    void SetClipRange(int axis, const VTFloatRange& range) { m_clipRanges[axis] = range; }
    void SetColor(VTubyte r, VTubyte g, VTubyte b) {
        m_color[0] = r;
        m_color[1] = g;
        m_color[2] = b;
    }
    VTColorUbyte GetColor() const { return VTColorUbyte(m_color[0], m_color[1], m_color[2]); }
    float GetSize() const { return m_fSize; }
    void SetSize(float size) { m_fSize = size; }

private:
    VTDataOwnedPtrArray<VTDataElementResult1D> m_records1D;
    VTDataOwnedPtrArray<VTDataElementResult3D> m_records3D;
    VTubyte m_bElementBound;
    VTFloatRange m_clipRanges[3];
    VTubyte m_color[4];
    float m_fSize;
};

class VTDataElementResult : public VTRefCountClass {
public:
    VTDataElementResult();
    ~VTDataElementResult() override;
    VTDataElementResult(const VTDataElementResult&) = delete;
    VTDataElementResult& operator=(const VTDataElementResult&) = delete;

    const VTResultID& GetResultID() const { return m_resultID; }
    void SetResultID(const VTResultID& id) { m_resultID = id; }
    const VTIndexedFloatRange& GetRange() const { return m_range; }
    void SetRange(const VTIndexedFloatRange& range) { m_range = range; }

    // Releases the part results from n on, then gives the array n slots.
    bool SetNumParts(int n) { return m_parts.SetSize(n); }
    int GetNumParts() const { return m_parts.GetNumItems(); }
    void SetPartResult(int i, VTDataPartElementResult* r);
    VTDataPartElementResult* GetPartResult(int i) const { return m_parts.GetAt(i); }

private:
    VTResultID m_resultID;
    VTIndexedFloatRange m_range;
    VTDataPartRCArray<VTDataPartElementResult> m_parts;
};
