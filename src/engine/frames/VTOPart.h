// A drawable part: one part of the finite-element data in one state, bound to
// what is needed to show it: surface, display nodes, displacements, fringe,
// vector, element and contour results, item colours, one flag byte per
// surface polygon and the levels of detail. Its owner (a frame or a tool
// display) deletes it.
#pragma once

#include "VTOBoundingBox.h"
#include "VTODisplayNodes.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTColorLegend;
class VTCutPlaneSettings;
class VTCutSurfaceSettings;
class VTIsoSurfaceSettings;
class VTIsoVolumeSettings;
class VTDrawContext;
class VTViewSettings;
class VTDataFEMPart;
class VTDrawContext;
class VTElementExpansionManager;
class VTIntArray;
class VTUshortArray;
class VTViewSettings;
struct VTPlane;
class VTFrame;
class VTFrameSet;
class VTFrameSetPartAttributes;
class VTPartContourLines;
class VTPartDisplacements;
class VTPartElementResult;
class VTPartIFS;
class VTPartItemColors;
class VTPartScalarResult;
class VTPartVectorResult;
class VTParticleTraceMethod;
struct VTParticleState;
class VTFloatArray;
class VTVectorArray;
class VTString;
struct VTPickRay;
class VTPickResult;
struct VTSelectItemKey;
class VTPartitioner;
class VTPartitionerPlanes;
class VTDataSet;

// One level of detail: a coarser surface of the part with its own nodes,
// used when the eye is farther from the part's box than the switch distance.
class VTPartLOD : public VTObject {
public:
    VTPartLOD();
    ~VTPartLOD() override;
    VTPartLOD(const VTPartLOD&) = delete;
    VTPartLOD& operator=(const VTPartLOD&) = delete;

    void SetSurface(VTPartIFS* surface);
    void SetDisplayNodes(VTDisplayNodes* nodes);
    void SetSwitchDistance(float distance) { m_fSwitchDistance = distance; }
    VTPartIFS* GetSurface() const { return m_pSurface; }
    VTDisplayNodes* GetDisplayNodes() const { return m_pDisplayNodes; }
    float GetSwitchDistance() const { return m_fSwitchDistance; }

private:
    VTPartIFS* m_pSurface;
    VTDisplayNodes* m_pDisplayNodes;
    float m_fSwitchDistance;
};

class VTPart : public VTObject {
public:
    // Polygon flag bits.
    enum : VTubyte {
        FLAG_INTERIOR = 1,   // interior face pair, or whole part without result
        FLAG_FILTERED = 2,   // hidden by the scalar filter
        FLAG_HIGHLIGHT = 4,  // highlighted polygon or element
        FLAG_INVISIBLE = 8   // hidden by the visibility result
    };
    // Fringe types of the part attributes.
    enum { FRINGES_RESULT = 0, FRINGES_NODE_AVERAGE = 1, FRINGES_ITEM_COLORS = 2, FRINGES_AUTO = 3, FRINGES_NONE = 4 };

    // Kinds: 0 FE part, 1 iso surface, 2 cut plane, 3 cut surface, 4 iso
    // volume; 255 a part that the generator and the filter leave alone.
    explicit VTPart(VTubyte iKind);
    ~VTPart() override;
    VTPart(const VTPart&) = delete;
    VTPart& operator=(const VTPart&) = delete;

    // A new FE part filled from this one: shares surface, nodes and results
    // (new references), without highlight, levels of detail and second
    // surface. Null (allocation error in "VTPart::Clone()") on failure.
    VTPart* Clone() const;
    // For a newly constructed part: overwrites the fields from the source.
    bool CopyMembers(const VTPart& source);

    VTubyte GetKind() const { return m_iKind; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int iIndex) { m_iIndex = iIndex; }
    // The key of the data part: geometry ID, part ID, state ID, FE model ID.
    const VTItemRef& GetPartRef() const { return m_partRef; }
    void SetPartRef(const VTItemRef& ref) { m_partRef = ref; }
    // The frame holding the part (not owned) and its frame set.
    VTFrame* GetFrame() const { return m_pFrame; }
    void SetFrame(VTFrame* frame) { m_pFrame = frame; }
    VTFrameSet* GetFrameSet() const;

    // The FE data part (counted).
    VTDataFEMPart* GetFEMPart() const { return m_pDataPart; }
    void SetDataPart(VTDataFEMPart* part);
    int GetGeometryID() const;

    // The surface (counted). A new surface resets the polygon flags: one zero
    // byte per polygon, summary 0.
    void SetPartIFS(VTPartIFS* pPartIFS);
    VTPartIFS* GetPartIFS() const { return m_pPartIFS; }
    // Counted setters of the remaining shared objects.
    void SetNodes(VTDisplayNodes* pNodes);
    VTDisplayNodes* GetDisplayNodes() const { return m_pDisplayNodes; }
    void SetPartDisplacements(VTPartDisplacements* displacements);
    VTPartDisplacements* GetPartDisplacements() const { return m_pDisplacements; }
    void SetPartScalarResult(VTPartScalarResult* result);
    VTPartScalarResult* GetPartScalarResult() const { return m_pScalarResult; }
    void SetPartContourLines(VTPartContourLines* lines);
    VTPartContourLines* GetPartContourLines() const { return m_pContourLines; }
    void SetPartItemColors(VTPartItemColors* colors);
    VTPartItemColors* GetPartItemColors() const { return m_pItemColors; }
    bool SetSecondSurface(VTPartIFS* surface);
    bool SetSecondSurfaceNodes(VTDisplayNodes* nodes);
    VTPartIFS* GetSecondSurface() const { return m_pSecondSurface; }
    VTDisplayNodes* GetSecondSurfaceNodes() const { return m_pSecondSurfaceNodes; }

    // The part's own matrix; null frees it.
    void SetTransformationMatrix(const VTMatrix4* matrix);
    const VTMatrix4* GetOwnMatrix() const { return m_pMatrix; }

    void SetHighlighted(VTubyte on) { m_bHighlighted = on; }
    VTubyte IsHighlighted() const { return m_bHighlighted; }
    // The highlight is owned by the selection; clearing drops the mark, bit 4
    // of every polygon and the highlighted items (the record stays).
    void ClearHighlight();

    int GetNumElements() const;
    int GetNumNodes() const { return m_pDisplayNodes ? m_pDisplayNodes->GetNumNodes() : 0; }
    int GetNumPolygons() const;
    int GetNumPolygonNodes() const;
    // The displaced nodes when displacements are shown and present, else the
    // display nodes.
    VTDisplayNodes* GetCurrentNodes(VTubyte* displaced) const;
    VTVectorArray* GetCurrentNodeArray() const;

    // Polygon flags and their summary.
    const VTUbyteArray& GetPolygonFlags() const { return m_polygonFlags; }
    VTubyte GetPolygonFlag(int i) const {
        return i >= 0 && i < m_polygonFlags.GetNumItems() ? m_polygonFlags[i] : VTubyte(0);
    }
    // Sets or clears bits of one polygon (and sets them in the summary).
    void SetPolygonFlagBits(int i, VTubyte bits, bool on);
    VTubyte GetFlagSummary() const { return m_uFlagSummary; }
    void SetFlagSummaryBits(VTubyte bits, bool on);
    // 13, or 15 while fringes are drawn.
    VTubyte GetStandardMask() const;

    // Vector and element results (counted entries).
    int AddVectorResult(VTPartVectorResult* result);
    int GetNumVectorResults() const { return m_vectorResults.GetNumItems(); }
    // Null outside the list.
    VTPartVectorResult* GetVectorResult(int index) const {
        return index >= 0 && index < m_vectorResults.GetNumItems() ? m_vectorResults[index] : nullptr;
    }
    void SetVectorResult(int index, VTPartVectorResult* result);
    int GetVectorResultIndex(const VTResultID& id) const;
    VTPartVectorResult* GetVectorResult(const VTResultID& id) const { return GetVectorResult(GetVectorResultIndex(id)); }
    // Nothing outside the list.
    void RemoveVectorResult(int index);
    int AddElementResult(VTPartElementResult* result);
    int GetNumElementResults() const { return m_elementResults.GetNumItems(); }
    VTPartElementResult* GetElementResult(int index) const {
        return index >= 0 && index < m_elementResults.GetNumItems() ? m_elementResults[index] : nullptr;
    }
    int GetElementResultIndex(const VTResultID& id) const;
    VTPartElementResult* GetElementResult(const VTResultID& id) const {
        return GetElementResult(GetElementResultIndex(id));
    }
    void RemoveElementResult(int index);

    // Display attributes by kind and index; null without frame set or record.
    VTFrameSetPartAttributes* GetPartAttributes() const;
    // The view's override (7 none) for FE parts, else the attribute style.
    virtual int GetDrawStyle(int viewDrawStyleOverride) const;
    // Attribute matrix x part matrix while transformations are on.
    bool GetTransformationMatrix(VTMatrix4* matrix) const;
    bool ComputeBoundingBoxes(bool force, bool undeformed, bool deformed);
    // which: 0 current, 1 undeformed, 2 deformed.
    bool GetLocalBoundingBox(VTBoundingBox* box, int which, bool cached) const;
    bool GetBoundingBox(VTBoundingBox* box, int which, bool untransformed, bool cached) const;

    // Fringes and derived data.
    int GetFringeMapping() const;
    // The legend type (0 result, 1 item colours, 2 no result) and pair the
    // fringes use; the frame set's legends answer with the legend itself.
    int GetColorLegendType(VTResultID* id) const;
    // The frame set's legend of that type and pair; null without frame set
    // or when the frame set has no such legend.
    VTColorLegend* GetColorLegend() const;
    void UpdateFringeColors(bool force);
    void UpdateContourLines();
    void UpdateSurfaceGeometry(bool deformed);
    bool ComputeOutlines();
    bool UpdateFringeVisibility();
    bool GetScalarRange(const VTResultID& id, VTIndexedFloatRange* range, bool surfaceOnly, bool nodeAverage) const;
    bool GetVectorRange(VTIndexedFloatRange* range, const VTResultID& id) const;
    void SetUserData(bool value);

    // Derived parts (new, owned by the caller; null when nothing results).
    // The cut of a cut plane through the part, in part coordinates, with the
    // part's matrix; vectors as displacement bulge the cut along the normal.
    VTPart* CreateCutPlanePart(const VTCutPlaneSettings& settings) const;
    // Carries the part's results onto the cut-surface part.
    bool ResampleToCutSurface(const VTCutSurfaceSettings& settings, VTPart* target) const;
    VTPart* ComputeIsoSurfacePart(const VTIsoSurfaceSettings& settings) const;
    VTPart* ComputeIsoVolumePart(const VTIsoVolumeSettings& settings) const;
    // Advances a particle through the part with the method, from start, at
    // most maxPoints points, up to endTime (FLT_MAX: no limit). Appends the
    // points in model coordinates and, where arrays are given, their times,
    // mapped scalars, mapped vectors and the method's auxiliary vectors; end
    // receives the final state (status 1: it left the part, exitElement the
    // element it left). The number of points, or -1 when the method fails.
    int TraceParticle(VTParticleTraceMethod* method, int maxPoints, float endTime, bool backward,
                      const VTParticleState& start, VTParticleState* end, VTVectorArray* positions,
                      VTFloatArray* times, VTFloatArray* scalars, VTVectorArray* vectors,
                      VTVectorArray* velocities, int* exitElement) const;

    // Levels of detail (owned).
    bool AddLOD(VTPartLOD* lod);
    int GetNumLODs() const { return m_lods.GetNumItems(); }
    // Null outside the list.
    VTPartLOD* GetLOD(int index) const {
        return index >= 0 && index < m_lods.GetNumItems() ? m_lods[index] : nullptr;
    }
    void DeleteLODs();
    // The level for an eye distance: the last level with a surface whose
    // switch distance the distance exceeds; 0 for the full part.
    int ChooseLOD(float distance) const;

    // --- drawing ----------------------------------------------------------
    // Every pass of the part in its order: the surface pass (when asked),
    // values, lines, overlays, labels and marks. moving: the view is being
    // navigated; lod: the level of detail chosen by the frame (0 full).
    virtual bool Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool moving, bool surfacePass, int lod);
    // The surface pass for the listed polygons only (sorted transparency).
    bool DrawPolygonList(VTDrawContext* dc, const VTViewSettings* viewSettings, const VTIntArray& polygons);
    // The polygons into the depth buffer only.
    bool DrawDepthOnly(VTDrawContext* dc);
    bool DrawWithoutFringes(VTDrawContext* dc, const VTViewSettings* viewSettings, bool moving, int lod,
                            const VTIntArray* polygons);
    bool DrawWithFringes(VTDrawContext* dc, const VTViewSettings* viewSettings, bool moving,
                         const VTIntArray* polygons);
    bool IsFaded(VTDrawContext* dc) const;
    void SetLineLighting(VTDrawContext* dc) const;
    // 1 when texture coordinates must be sent per vertex, 0 otherwise.
    int ApplyTextureMapping(VTDrawContext* dc);
    // The fringe type after AUTO is resolved.
    int GetEffectiveFringesType() const;
    // The colour indices the fringes use and their mapping (99 none).
    const VTUshortArray* GetFringeColorIndices(int* mapping) const;
    // Mean of the polygon's node coordinates: the current nodes when
    // displayed, otherwise the node coordinates without display scaling. The
    // zero vector for a polygon or node outside the part.
    VTVector& GetPolygonCenter(VTVector* out, int polygon, bool displayed) const;
    // The displayed centres of polygons first .. first + count - 1, as
    // GetPolygonCenter gives them, into out[0 .. count - 1], with the part's
    // arrays looked up once per call. Returns the number written (polygons
    // past the last are left out).
    int GetPolygonCenters(VTVector* out, int first, int count) const;
    // Screen area of the part's box; false without surface or box.
    bool GetProjectedPixelCount(VTDrawContext* dc, const VTPlane& nearPlane, int* pixels) const;

    // Surface, edge and point paths.
    bool DrawSurface(VTDrawContext* dc, const VTViewSettings* viewSettings, int lod);
    bool DrawSurfacePolygons(VTDrawContext* dc, const VTIntArray& polygons, const VTViewSettings* viewSettings);
    bool DrawUniformSurface(VTDrawContext* dc, const VTViewSettings* viewSettings, int lod);
    bool DrawSurfaceVBO(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawFringeSurfaceVBO(VTDrawContext* dc, const VTColorLegend* legend, bool smooth,
                              const VTViewSettings* viewSettings);
    bool FillVertexBuffers(int first, int last, float* vertices, int vertexStride, float* normals, int normalStride,
                           bool smooth, int* count) const;
    bool FillFringeVertexBuffers(int first, int last, float* vertices, int vertexStride, float* normals,
                                 int normalStride, float* texCoords, int texStride, const VTColorLegend* legend,
                                 bool smooth, int* count) const;
    bool DrawFringeSurface(VTDrawContext* dc, const VTColorLegend* legend, bool smooth,
                           const VTViewSettings* viewSettings);
    bool DrawFringeSurfacePolygons(VTDrawContext* dc, const VTColorLegend* legend, bool smooth,
                                   const VTViewSettings* viewSettings, const VTIntArray& polygons);
    bool DrawEdges(VTDrawContext* dc, const VTViewSettings* viewSettings, bool outline, int lod, bool undeformed);
    bool DrawFringeEdges(VTDrawContext* dc, const VTViewSettings* viewSettings, const VTColorLegend* legend,
                         bool outline);
    bool DrawPoints(VTDrawContext* dc, bool referencedOnly, int lod);
    bool DrawFringePoints(VTDrawContext* dc, const VTColorLegend* legend, bool referencedOnly);

    // Passes drawn over the surface; the item, overlay, line, beam and label
    // drawing fill them in.
    bool DrawSecondSurfaceEdges(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawNumericValues(VTDrawContext* dc, const VTColorLegend* legend, bool referencedOnly,
                           const VTViewSettings* viewSettings);
    bool DrawElementResults(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawMeshLines(VTDrawContext* dc, const VTViewSettings* viewSettings, bool outline, bool undeformed,
                       bool includeTwoNodePolygons, int lineWidth = -1, const VTubyte* rgb = nullptr);
    bool DrawUndeformedMesh(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawVectors(VTDrawContext* dc, const VTColorLegend* legend);
    bool DrawNormals(VTDrawContext* dc);
    bool DrawHighlight(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawNodeLabels(VTDrawContext* dc, bool referencedOnly, int labelType, const VTViewSettings* viewSettings);
    bool DrawElementLabels(VTDrawContext* dc, int labelType, const VTViewSettings* viewSettings);
    bool DrawSelectionMarks(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawContourLines(VTDrawContext* dc, const VTViewSettings* viewSettings);
    bool DrawShrunkenElements(VTDrawContext* dc, const float* rgb, bool lines, bool noFringes);
    // The surface polygons shrunk toward their own centres, for parts whose
    // data part has no elements; polygons of any size.
    bool DrawShrunkenPolygons(VTDrawContext* dc, const float* rgb, bool lines, bool noFringes);
    virtual bool DrawExpandedElements(VTDrawContext* dc, VTElementExpansionManager* expansions,
                                      const VTViewSettings* viewSettings, const VTColorLegend* legend);

    // The data part's change counters as of the last update.
    int GetDataChangeCount(int i) const { return m_aiDataChangeCounts[i]; }
    void SetDataChangeCount(int i, int count) { m_aiDataChangeCounts[i] = count; }

    // --- items (VTOPartItems.cpp) -------------------------------------------
    // Item kinds: 1 node, 2 polygon, 3 polygon node, 4 element, 5 element
    // node (sub-index: local node), 9 a point on the part. Indices come from
    // selection keys that commands and files supply: an index outside its
    // array gives false.
    virtual bool GetItemPosition(int kind, const VTSelectItemKey& key, const VTVector* offset, VTVector* out) const;
    // Keeps the surface polygons the planes accept: the others are hidden
    // (the visibility flag) until the visibility is worked out again. The
    // mode is kept for the part's own use. False when the surface has no
    // node coordinates.
    bool ClipSurface(const VTPartitionerPlanes& planes, int mode);
    int GetClipMode() const { return m_iClipMode; }
    virtual bool GetItemPoint(int kind, const VTSelectItemKey& key, void* context, const VTVector* point,
                              VTVector* out) const;
    virtual bool GetItemLocalPoint(int kind, const VTSelectItemKey& key, const VTVector& point, VTVector* out) const;
    virtual bool GetItemScalarValue(int kind, const VTSelectItemKey& key, float* value, VTubyte* interpolated) const;

    // Coordinate of a node; false (out untouched) outside the display nodes.
    bool GetNodeCoordinate(VTVector* out, int node, bool displayed) const;
    int GetNodeID(int node, bool indexFallback) const;
    int GetElementID(int element, bool indexFallback) const;
    int GetPolygonElement(int polygon) const;
    int GetElementNodeOfPolygonNode(int polygon, int j) const;
    int GetElementPolygons(int element, VTIntArray* polygons) const;
    bool ShrinkToElementCentroid(int element, VTVector* points, int count, float factor) const;
    bool FindNearestElementFace(int element, const VTVector& point, VTubyte* face, const int* filterNode) const;
    bool GetNearestElementFaceCenter(int element, const VTVector& point, VTVector* out, bool transform) const;
    bool GetElementNodeMarkerPosition(int element, int localNode, const VTVector& eye, VTVector* out) const;
    // The element's centroid from the current nodes, moved by the part's
    // matrix when asked (the eye position takes no part in it); false for an
    // element outside the part.
    bool GetElementCentroid(int element, const VTVector& eye, VTVector* out, bool applyMatrix) const;
    // The node under the true, unscaled displacement (GetNodeCoordinate, not
    // displayed), moved by the part's matrix; false for a node outside the
    // part.
    bool GetTrueNodePosition(int node, VTVector* out) const;

    // Picking in model coordinates; the result is emptied first.
    bool Pick(const VTPickRay& ray, VTPickResult* result) const;
    bool PickExpandedBeams(const VTPickRay& ray, VTPickResult* result) const;
    bool FindElementAtPoint(const VTVector& point, int* element, VTubyte* face, float tolerance, float* distance,
                            bool useTree) const;
    // Adds to the set the elements of the data part that lie in the region
    // (given in model coordinates: a part with a matrix tests a copy brought
    // into its own coordinates; an element with faces is in it when one face
    // is). With withSetFilter the surface's per-element flags filter the
    // elements by the frame generator's set filter, so that only elements
    // of the shown sets are taken. False without a data part or when the
    // region cannot be copied; a data part without elements or nodes adds
    // nothing.
    bool CollectItemsInRegion(const VTPartitioner& region, VTDataSet* collector, bool withSetFilter) const;

    // Index mappings of the listed polygons (see the exporters).
    bool GetUsedNodes(VTIntArray* out, bool outlineOnly, bool includeHidden) const;
    bool GetPolygonToElementMapping(VTIntArray* out, bool bySize, bool includeHidden) const;
    bool GetPolygonToElementSurfaceMapping(VTIntArray* out, bool includeHidden) const;
    bool GetPolygonNodeToElementNodeMapping(VTIntArray* out, bool bySize, bool includeHidden) const;
    bool GetPolygonNodeToPartNodeMapping(VTIntArray* out, bool outlineOnly, bool includeHidden) const;
    bool GetPartNodeToPolygonNodeMapping(VTIntArray* out, bool outlineOnly) const;

    // Highlight record (created on first use, owned).
    int AddHighlightItems(int kind, const VTIntArray& items, const VTIntArray* second);
    bool RemoveHighlightItems(int kind, const VTIntArray& items, const VTIntArray* second);
    int AddHighlight3DCoordinates(const VTVectorArray& points);
    bool RemoveHighlight3DCoordinates(const VTVectorArray& points);
    struct HighlightRecord {
        VTIntArray elements;
        VTIntArray polygons;
        VTIntArray nodes;
        VTIntArray polygonNodes;
        VTIntArray polygonNodePolygons;
        VTIntArray elementNodeElements;
        VTIntArray elementNodeLocalNodes;
        VTVectorArray coordinates;
    };
    const HighlightRecord* GetHighlightRecord() const { return m_pHighlight; }

    // --- texts (VTOPartTexts.cpp) --------------------------------------------
    bool GetNodeLabelText(int node, int labelType, VTString* out) const;
    bool GetElementLabelText(int element, VTubyte face, int labelType, VTString* out) const;
    bool AppendScalarText(int kind, const VTSelectItemKey& key, const VTString& numberFormat, VTString* text) const;
    bool GetNodeInfoText(int node, int labelType, const VTString& prefix, const VTString& numberFormat,
                         VTString* out) const;
    bool GetPolygonInfoText(int polygon, int labelType, const VTString& prefix, const VTString& numberFormat,
                            VTString* out) const;
    // Label type 3 reads the element's user property array userProperty.
    bool GetElementInfoText(int element, int labelType, int userProperty, const VTString& prefix,
                            const VTString& numberFormat, const VTVector& eye, VTString* out,
                            VTVector* position) const;
    bool GetElementNodeInfoText(int element, int localNode, int labelType, const VTString& prefix,
                                const VTString& numberFormat, const VTVector& eye, VTString* out,
                                VTVector* position) const;

    // --- overlays (VTOPartOverlays.cpp) --------------------------------------
    // Labels of highlighted items (kind 1, 2, 4 or 5; second: the local
    // nodes of kind 5) and of highlighted points, queued in the draw
    // context's label drawer.
    bool DrawItemLabels(VTDrawContext* dc, int kind, int labelType, int userProperty, const VTString& prefix,
                        const VTIntArray& items, const VTIntArray* second, const VTViewSettings& view);
    bool DrawCoordinateLabels(VTDrawContext* dc, int labelType, const VTString& prefix, const VTVectorArray& points,
                              const VTViewSettings& view);
    // Builds (once per render context, OpenGL 2.0 or later) and binds the
    // program that blends transparent fringes over the part colour.
    bool UseTransparentLegendShader(VTDrawContext* dc, const VTFrameSetPartAttributes& attributes);
    // Spheres (lit, flat, 0.005 of the view, 6 slices) or points of size 4.
    bool DrawHighlightNodes(VTDrawContext* dc, const VTIntArray& nodes, bool asSpheres);
    bool DrawHighlightPolygons(const VTIntArray& polygons, const VTViewSettings& view);
    // The listed elements of the data part: a beam with a section that is
    // not disabled as its solid when the part expands elements, any other
    // element as its faces.
    bool DrawHighlightElements(VTDrawContext* dc, const VTIntArray& elements);
    // For each (slot, polygon) pair the edge from the slot's node to the next.
    bool DrawHighlightPolygonEdges(VTDrawContext* dc, const VTIntArray& slots, const VTIntArray& polygons);

private:
    void ReleaseAll();
    bool EnsureHighlight(const char* function);
    VTubyte HiddenMask(bool includeHidden) const;
    bool ListedPolygons(VTIntArray* out, bool bySize, bool includeHidden) const;
    bool BoxOfNodes(const VTDisplayNodes* nodes, VTBoundingBox* box) const;
    void ClearFlagBitsAll(VTubyte bits);
    void SetFlagBitsAll(VTubyte bits);
    float OutlineCreaseAngle() const;
    // The keys the part's own surface pairs its edges by (the data part's),
    // null when edges pair by node index.
    const VTIntArray* EdgeNodeKeys() const;
    float NormalEdgeThreshold() const;
    bool SameNormalPerFace() const;

    int m_iIndex;
    VTItemRef m_partRef;
    VTubyte m_iKind;
    VTBoundingBox m_undeformedBox;
    VTBoundingBox m_deformedBox;
    VTMatrix4* m_pMatrix;
    VTUbyteArray m_polygonFlags;
    VTubyte m_uFlagSummary;
    VTPartIFS* m_pPartIFS;
    int m_iClipMode = 0;
    VTDisplayNodes* m_pDisplayNodes;
    VTPartDisplacements* m_pDisplacements;
    VTPartScalarResult* m_pScalarResult;
    VTOArray<VTPartVectorResult*> m_vectorResults;
    VTOArray<VTPartElementResult*> m_elementResults;
    VTPartContourLines* m_pContourLines;
    VTPartItemColors* m_pItemColors;
    VTDataFEMPart* m_pDataPart;
    VTFrame* m_pFrame;
    VTubyte m_bHighlighted;
    int m_aiDataChangeCounts[3];
    VTOArray<VTPartLOD*> m_lods;
    VTPartIFS* m_pSecondSurface;
    VTDisplayNodes* m_pSecondSurfaceNodes;
    HighlightRecord* m_pHighlight = nullptr;
};
