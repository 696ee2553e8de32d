// Per-part results of the display: the fringe result, the contour lines,
// the vector and element results, the displacements and the item colours
// that a drawable part carries, each bound to the data it shows. The data
// model also creates them for the parts it derives (cut and iso surfaces,
// iso volumes, resampled parts). Their colour indices, contour lines and
// item colours are computed with the part drawing and the result tools.
#pragma once

#include "VTODataResults.h"
#include "VTOObject.h"
#include "VTOTypes.h"

class VTColorLegend;
class VTDataFEMElements;
class VTPart;
class VTPartIFS;
class VTScalarSettings;

// Shared part of the three: the result pair and the counted data result.
template <class DataResult>
class VTPartResultBase : public VTRefCountClass {
public:
    VTPartResultBase() : m_pDataResult(nullptr) {}
    ~VTPartResultBase() override { VTRefCountClass::Release(m_pDataResult); }
    VTPartResultBase(const VTPartResultBase&) = delete;
    VTPartResultBase& operator=(const VTPartResultBase&) = delete;

    void SetResultID(const VTResultID& id) { m_resultID = id; }
    const VTResultID& GetResultID() const { return m_resultID; }

    // Counted: the previous data result is released, the new one referenced.
    void SetDataResult(DataResult* result) {
        if (result == m_pDataResult) return;
        VTRefCountClass::AddRef(result);
        VTRefCountClass::Release(m_pDataResult);
        m_pDataResult = result;
    }
    DataResult* GetDataResult() const { return m_pDataResult; }
    // The data result of a part result that may be missing.
    static DataResult* GetDataResult(const VTPartResultBase* partResult) {
        return partResult ? partResult->m_pDataResult : nullptr;
    }

protected:
    VTResultID m_resultID;
    DataResult* m_pDataResult;
};

// The fringe result of a part. Its colour indices come with the part
// drawing; the user-data value marks them current (1) or stale (0).
class VTPartScalarResult : public VTPartResultBase<VTDataPartScalarResult> {
public:
    VTPartScalarResult() { SetClassTag("VTPartScalarResult"); }
    // Drops what it held, takes a's result ID and, when both have data, a
    // data result interpolated between them at t (true without data).
    bool CreateInterpolatedResult(const VTPartScalarResult& a, const VTPartScalarResult& b, float t);
    // The source's data with every defined value multiplied by the factor;
    // false without source data.
    bool CreateModeShapeResult(const VTPartScalarResult& source, float factor);

    // The data result's mapping code; 99 without data.
    int GetResultMapping() const;
    // Colour indices, all safe on a null object; null for none. The own
    // indices follow the result's mapping; GetColorIndices gives them for
    // that mapping and the node-averaged ones for mapping 1; the node indices
    // are the node-averaged ones, else the own ones of a per-node result.
    static const VTUshortArray* GetOwnColorIndices(const VTPartScalarResult* result);
    static const VTUshortArray* GetColorIndices(const VTPartScalarResult* result, int mapping);
    static const VTUshortArray* GetNodeColorIndices(const VTPartScalarResult* result);

    // Recomputes the own indices for the part by the result's mapping; an
    // iso-volume part (kind 4) reads per-element and per-element-node values
    // as laid out per polygon and per polygon vertex.
    bool UpdateFringeColors(const VTColorLegend* legend, const VTPart* part);
    bool UpdateNodeFringeColors(const VTColorLegend* legend, int nodeCount);
    bool UpdateElementFringeColors(const VTColorLegend* legend, const VTIntArray* polygonElements);
    bool UpdateElementNodeFringeColors(const VTColorLegend* legend, const VTDataFEMElements* elements,
                                       const VTPartIFS* surface);
    bool UpdateElementSurfaceFringeColors(const VTColorLegend* legend, const VTDataFEMElements* elements,
                                          const VTPartIFS* surface);
    bool UpdateElementSurfaceNodeFringeColors(const VTColorLegend* legend, const VTDataFEMElements* elements,
                                              const VTPartIFS* surface);
    bool UpdatePolygonFringeColors(const VTColorLegend* legend, int polygonCount);
    bool UpdatePolygonNodeFringeColors(const VTColorLegend* legend, int vertexCount);
    // The node-averaged indices from the node values of the data result.
    bool UpdateNodeAverageResultColors(const VTColorLegend* legend, int nodeCount);

private:
    // Sizes the array to n entries (released for n < 1); false when memory
    // runs out (allocation error in the named operation).
    static bool SizeIndices(VTUshortArray& array, int n, const char* where);
    bool FillDirect(const VTColorLegend* legend, int count, const char* where);
    // The colour index of value i; 0 outside the values.
    VTushort ColorOf(const VTColorLegend* legend, int i) const;

    VTUshortArray m_colorIndices;
    VTUshortArray m_nodeAverageIndices;
};

// The contour-line result of a part: two sets of segments, one cut from
// per-node values and one from per-element-node values, each two points per
// segment and one level value per segment; the lines themselves come with
// the contour computation.
class VTPartContourLines : public VTPartResultBase<VTDataPartScalarResult> {
public:
    VTPartContourLines() : m_iSurfaceSerial(-1) { SetClassTag("VTPartContourLines"); }
    // A copy of the lines sharing the data result, without the surface
    // serial (so its part recomputes it); null when memory runs out.
    VTPartContourLines* Clone() const;

    // The data result's mapping; 99 without data.
    int GetMapping() const { return m_pDataResult ? m_pDataResult->GetMapping() : 99; }
    int GetSurfaceSerial() const { return m_iSurfaceSerial; }
    void SetSurfaceSerial(int serial) { m_iSurfaceSerial = serial; }
    VTVectorArray& GetNodeLines() { return m_nodeLines; }
    const VTVectorArray& GetNodeLines() const { return m_nodeLines; }
    VTFloatArray& GetNodeLineValues() { return m_nodeLineValues; }
    const VTFloatArray& GetNodeLineValues() const { return m_nodeLineValues; }
    VTVectorArray& GetElementNodeLines() { return m_elementNodeLines; }
    const VTVectorArray& GetElementNodeLines() const { return m_elementNodeLines; }
    VTFloatArray& GetElementNodeLineValues() { return m_elementNodeLineValues; }
    const VTFloatArray& GetElementNodeLineValues() const { return m_elementNodeLineValues; }

    // Recomputes both sets: the node lines from the per-node values (own or
    // node-averaged) and, for a per-element-node result with elements given,
    // the element-node lines. Each polygon is cut as a fan of triangles at
    // the levels of the settings (17 without settings) or, for a negative
    // level count, at the legend's level bounds. Polygons whose flag byte
    // shares a bit with the mask are skipped. A surface without polygons
    // keeps the old lines (true). False without data or levels, or with
    // more levels than colour indices can tell apart (MAX_CONTOUR_LEVELS).
    bool ComputeContourLines(const VTScalarSettings* scalarSettings, const VTColorLegend* legend,
                             const VTPartIFS* surface, const VTVectorArray* nodePositions,
                             const VTDataFEMElements* elements, const VTUbyteArray* polygonFlags, VTubyte flagMask);
    // Level k is drawn with colour index k + 3 in 16 bits.
    enum { MAX_CONTOUR_LEVELS = 65532 };

private:
    // Cuts the polygons at the levels into lines and values.
    static bool CutLevels(const VTScalarSettings* scalarSettings, const VTColorLegend* legend, const VTPartIFS& surface,
                          const VTVectorArray& positions, const VTFloatArray& vertexValues, VTVectorArray& lines,
                          VTFloatArray& values, const VTUbyteArray* polygonFlags, VTubyte flagMask);

    VTVectorArray m_nodeLines;
    VTFloatArray m_nodeLineValues;
    VTVectorArray m_elementNodeLines;
    VTFloatArray m_elementNodeLineValues;
    int m_iSurfaceSerial;
};

// One vector result of a part.
class VTPartVectorResult : public VTPartResultBase<VTDataPartVectorResult> {
public:
    VTPartVectorResult() : m_fScale(1.0f) { SetClassTag("VTPartVectorResult"); }
    // The data result's mapping; 99 without data.
    int GetMapping() const;
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
    bool CreateInterpolatedResult(const VTPartVectorResult& a, const VTPartVectorResult& b, float t);

private:
    float m_fScale;
};

// One element result of a part.
class VTPartElementResult : public VTPartResultBase<VTDataPartElementResult> {
public:
    VTPartElementResult() : m_fScaleFactor(1.0f), m_bSurfaceOnly(false) { SetClassTag("VTPartElementResult"); }
    float GetScaleFactor() const { return m_fScaleFactor; }
    void SetScaleFactor(float factor) { m_fScaleFactor = factor; }
    bool GetSurfaceOnly() const { return m_bSurfaceOnly; }
    void SetSurfaceOnly(bool on) { m_bSurfaceOnly = on; }

private:
    float m_fScaleFactor;
    bool m_bSurfaceOnly;
};

class VTColorLegend;
class VTDatabase;
class VTDisplayNodes;
class VTPart;

// The displacements of a part in one state: the data displacements and the
// display nodes on the displaced coordinates.
class VTPartDisplacements : public VTRefCountClass {
public:
    VTPartDisplacements();
    ~VTPartDisplacements() override;
    VTPartDisplacements(const VTPartDisplacements&) = delete;
    VTPartDisplacements& operator=(const VTPartDisplacements&) = delete;

    int GetDisplacementID() const { return m_iDisplacementID; }
    void SetDisplacementID(int id) { m_iDisplacementID = id; }
    // Counted setters.
    void SetDataDisplacements(VTDataPartDisplacements* data);
    VTDataPartDisplacements* GetDataDisplacements() const { return m_pData; }
    void SetDisplayNodes(VTDisplayNodes* nodes);
    VTDisplayNodes* GetDisplayNodes() const { return m_pDisplayNodes; }
    // a's displacement ID and display nodes between a's and b's displaced
    // coordinates at t (made for the scale factor of a's data, 1 without);
    // without both coordinate sets the own nodes and data are dropped.
    bool CreateInterpolatedResult(const VTPartDisplacements& a, const VTPartDisplacements& b, float t);
    // Display nodes at undeformed + factor x (displaced - undeformed), held
    // also by new data displacements of their own whose stored scale factor
    // is scaleFactor, the one the displaced coordinates were made for.
    bool CreateInterpolatedDisplacements(const VTNodes& undeformed, const VTNodes& displaced, float factor,
                                         float scaleFactor);

private:
    int m_iDisplacementID;
    VTDataPartDisplacements* m_pData;
    VTDisplayNodes* m_pDisplayNodes;
};

// Item colours of a part: one colour index per polygon (and per element) by
// the element sets the elements belong to or by a per-element user property;
// item colour k of the legend's entries is index k + 3, 0 undefined.
class VTPartItemColors : public VTRefCountClass {
public:
    // Sources.
    enum { SOURCE_SETS = 0, SOURCE_USER_PROPERTY = 1, SOURCE_NONE = 2 };

    VTPartItemColors() : m_iSource(SOURCE_NONE), m_iSourceID(-1) { SetClassTag("VTPartItemColors"); }
    int GetSource() const { return m_iSource; }
    void SetSource(int source) { m_iSource = source; }
    int GetSourceID() const { return m_iSourceID; }
    void SetSourceID(int id) { m_iSourceID = id; }
    // The polygon colour indices.
    const VTUshortArray& GetColorIndices() const { return m_colorIndices; }
    const VTUshortArray& GetElementColorIndices() const { return m_elementColorIndices; }
    // Recomputes the indices; parts without element data go to the face-set
    // variant. False when memory runs out.
    bool ComputeItemColorIndices(VTPart* part, VTColorLegend* legend, VTDatabase* database);
    bool ComputeItemColorIndicesIFS(VTPart* part, VTColorLegend* legend, VTDatabase* database);

private:
    int m_iSource;
    int m_iSourceID;
    VTUshortArray m_colorIndices;
    VTUshortArray m_elementColorIndices;
};

#include "VTOPart.h"

// The range of a part's scalar result (node-averaged with nodeAverage);
// false when the part has no values for the result.
inline bool VTGetPartScalarRange(const VTPart* part, const VTResultID& id, VTIndexedFloatRange* range,
                                 bool nodeAverage) {
    return part && range && part->GetScalarRange(id, range, false, nodeAverage);
}

// The length range of the part's vector results for the result.
inline bool VTGetPartVectorRange(const VTPart* part, const VTResultID& id, VTIndexedFloatRange* range) {
    return part && range && part->GetVectorRange(range, id);
}
