// One displayed frame of a frame set: the drawable parts that show the model
// for one data state (or an interpolated or mode-shape picture), in part
// index order, and the tool items computed for that picture. The index of a
// part in the frame is its part index everywhere: the frame set's part
// attributes, picking and labels.
#pragma once

#include "VTOBoundingBox.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTCutPlaneSettings;
class VTCutSurfaceSettings;
class VTDataInterface;
class VTDataPartScalarResult;
class VTDrawContext;
class VTIntArray;
class VTView;
class VTViewManager;
class VTViewSettings;
struct VTDrawAbortInfo;
class VTDataPartVectorResult;
class VTCutPlaneSettings;
class VTCutSurfaceSettings;
class VTDataState;
class VTDrawContext;
class VTIsoSurfaceSettings;
class VTIsoVolumeSettings;
class VTProgress;
class VTView;
struct VTFramePosition;
class VTDisplayCutPlane;
class VTDisplayCutSurface;
class VTDisplayIsoSurface;
class VTDisplayIsoVolume;
class VTDisplayParticleTrace;
class VTFrameSet;
class VTPartitioner;
class VTPartitionerPlanes;
class VTDataSet;
class VTIsoSurfaceSettings;
class VTIsoVolumeSettings;
class VTParticleTraceSettings;
class VTParticleTraceAttributes;
class VTPart;
class VTIntArray;
class VTPickResult;
class VTProgress;
struct VTMatrix4;
struct VTPickRay;

// What one frame drawing hands to its tool items, particle traces and parts.
struct VTFrameDrawInfo {
    const VTFramePosition* animationPosition;  // the view's animation position, not owned
    VTViewManager* viewManager;
    VTView* view;
    VTViewSettings* viewSettings;
    VTubyte navigating;
    VTubyte abortEnabled;
    VTDrawAbortInfo* abortInfo;
};

class VTFrame : public VTObject {
public:
    // Kinds: 0 state frame, 1 interpolated frame, 2 mode-shape frame.
    VTFrame();
    // Deletes every part and tool item and releases the state.
    ~VTFrame() override;
    VTFrame(const VTFrame&) = delete;
    VTFrame& operator=(const VTFrame&) = delete;

    // A new frame with this frame's ID, kind, box, frame set, state and
    // cloned parts, but no tool items; null (allocation error reported in
    // "VTFrame::Clone()") when it cannot be made.
    virtual VTFrame* Clone() const;
    // Copies the members of the source into this frame (meant for a frame
    // without parts); false with an allocation error in
    // "VTFrame::CopyMembers()" when the parts cannot be copied.
    bool CopyMembers(const VTFrame& source);

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }
    void SetFrameSet(VTFrameSet* frameSet) { m_pFrameSet = frameSet; }
    void SetFrameID(int id) { m_iFrameID = id; }
    // The stored ID; a mode-shape frame adds its position in the frame set,
    // so the frames of one mode-shape animation get distinct IDs.
    int GetFrameID() const;
    int GetStoredFrameID() const { return m_iFrameID; }
    int GetFrameKind() const { return m_iFrameKind; }
    void SetFrameKind(int kind) { m_iFrameKind = kind; }
    // The data state shown (counted reference).
    void SetState(VTDataState* state);
    VTDataState* GetState() const { return m_pState; }
    // This frame's position among the frame set's frames, or -1.
    int GetIndexInFrameSet() const;
    // The reference value of a time state; FLT_MAX otherwise.
    float GetReferenceValue() const;
    // The state's per-part results; null without a state.
    VTDataPartScalarResult* GetPartScalarResult(const VTItemRef& part, const VTResultID& id) const;
    VTDataPartVectorResult* GetPartVectorResult(const VTItemRef& part, const VTResultID& id) const;
    // Formats the text and hands it to the information handler's debug
    // output while that is switched on.
    void DebugMessage(const char* fmt, ...) const VT_FORMAT_PRINTF(2, 3);

    // Parts.
    int GetNumParts() const { return m_apParts.GetNumItems(); }
    // The entry of a slot; null outside the slots.
    VTPart* GetPart(int index) const {
        return index >= 0 && index < m_apParts.GetNumItems() ? m_apParts[index] : nullptr;
    }
    // Appends the part and makes it the part of this frame; -1 (and nothing
    // added) when a part with the same key exists or the array cannot grow.
    // The part's index is set to the result.
    int AddPart(VTPart* part);
    // Deletes the entry at the slot and stores the part there.
    void SetPart(int index, VTPart* part);
    // The entry of the slot, which becomes null; the part is not deleted.
    VTPart* DetachPart(int index);
    // Deletes the entries from the slot on and sizes the array to that many
    // slots (new slots are empty); false when the array cannot be sized.
    bool RemovePartsFrom(int first);
    // The first part whose reference matches in geometry, part and model ID
    // (a negative value on either side matches anything).
    VTPart* GetPartByKey(const VTItemRef& ref) const;
    // Sums over the parts.
    int GetNumElements() const;
    int GetNumNodes() const;
    // Marks every part's derived data current or out of date.
    void SetPartsUserData(bool value);
    // Adds the elements of every part that lie in the region (model
    // coordinates), each part filtered by the generator's set filter; false
    // at the first part that cannot collect (VTPart::CollectItemsInRegion).
    bool CollectItemsInRegion(const VTPartitioner& region, VTDataSet* collector) const;
    // The scalar filter of every part; false when one fails.
    bool UpdateFringeVisibility();
    // After the displacements changed (scaleChanged: their scale factor):
    // an interpolated or mode-shape frame gives the database's scale factor
    // of the displacement result to its parts' own displacements; then every
    // part recomputes the normals and box of its displaced (scaleChanged) or
    // undeformed surface and its contour lines, and the frame's box becomes
    // stale. False when a part's displacements could not be rescaled.
    bool UpdateDisplacements(bool scaleChanged);
    int GetNumConnects() const;

    // Tool items, one per settings record of the frame set's managers.
    int GetNumCutPlanes() const { return Count(m_papCutPlanes); }
    int GetNumCutSurfaces() const { return Count(m_papCutSurfaces); }
    int GetNumIsoSurfaces() const { return Count(m_papIsoSurfaces); }
    int GetNumIsoVolumes() const { return Count(m_papIsoVolumes); }
    int GetNumParticleTraces() const { return Count(m_papParticleTraces); }
    // Null outside the array.
    VTDisplayCutPlane* GetCutPlane(int index) const { return Entry(m_papCutPlanes, index); }
    VTDisplayCutSurface* GetCutSurface(int index) const { return Entry(m_papCutSurfaces, index); }
    VTDisplayIsoSurface* GetIsoSurface(int index) const { return Entry(m_papIsoSurfaces, index); }
    VTDisplayIsoVolume* GetIsoVolume(int index) const { return Entry(m_papIsoVolumes, index); }
    VTDisplayParticleTrace* GetParticleTrace(int index) const { return Entry(m_papParticleTraces, index); }
    // Take ownership; false (the item stays with the caller) when the array
    // cannot grow or is missing.
    bool AddCutPlane(VTDisplayCutPlane* item);
    bool AddCutSurface(VTDisplayCutSurface* item);
    bool AddIsoSurface(VTDisplayIsoSurface* item);
    bool AddIsoVolume(VTDisplayIsoVolume* item);
    bool AddParticleTrace(VTDisplayParticleTrace* item);
    // Delete every entry of one array.
    bool ClearCutPlanes();
    bool ClearCutSurfaces();
    bool ClearIsoSurfaces();
    bool ClearIsoVolumes();
    bool ClearParticleTraces();
    // Keeps the traces whose settings ID is in the list, in the list's order,
    // and adds an empty trace for every other record; null clears them.
    bool SyncParticleTraces(const VTOArray<VTParticleTraceSettings*>* settings);
    // Tool items in step with the managers' settings lists (null clears
    // them): an item is recomputed when forced or when its settings' change
    // count moved, else only its parts are renumbered. True when one was
    // recomputed.
    bool UpdateCutPlanes(const VTOArray<VTCutPlaneSettings*>* settings, bool force, VTProgress* progress);
    bool UpdateCutSurfaces(const VTOArray<VTCutSurfaceSettings*>* settings, bool force, VTProgress* progress);
    bool UpdateIsoSurfaces(const VTOArray<VTIsoSurfaceSettings*>* settings, bool force, VTProgress* progress);
    bool UpdateIsoVolumes(const VTOArray<VTIsoVolumeSettings*>* settings, bool force, VTProgress* progress);
    // One item: taken from the database's reader when it stores it, else
    // computed from the frame's parts.
    bool ComputeCutPlane(const VTCutPlaneSettings& settings, int itemIndex, VTDisplayCutPlane* item,
                         VTProgress* progress);
    bool ComputeCutSurface(const VTCutSurfaceSettings& settings, int itemIndex, VTDisplayCutSurface* item,
                           VTProgress* progress);
    bool ComputeIsoSurface(const VTIsoSurfaceSettings& settings, int itemIndex, VTDisplayIsoSurface* item,
                           VTProgress* progress);
    bool ComputeIsoVolume(const VTIsoVolumeSettings& settings, int itemIndex, VTDisplayIsoVolume* item,
                          VTProgress* progress);
    // Particle traces: the stored traces read from the database's reader
    // (true when every trace was read or already up to date); one trace
    // computed from the frame's parts (false, the trace left empty, when its
    // start lies in no part or a part's tracing fails); one direction of it
    // from the part slot, element and face where the particle is (the
    // particle's last status in endStatus when given).
    bool ReadPrecomputedParticleTraces(const VTOArray<VTParticleTraceSettings*>* settings,
                                       const VTOArray<VTParticleTraceAttributes*>* attributes, bool force,
                                       VTProgress* progress);
    bool ComputeParticleTrace(const VTParticleTraceSettings& settings, VTProgress* progress,
                              VTDisplayParticleTrace* trace, const VTParticleTraceAttributes* attributes = nullptr);
    bool TraceParticle(const VTParticleTraceSettings& settings, VTDisplayParticleTrace* trace, int partIndex,
                       int element, int face, bool backward, int* endStatus = nullptr);
    // The union of the particle traces' time ranges (undefined when none).
    void GetParticleTraceRange(VTFloatRange* range) const;

    // The position or point of an item of a part: false unless the key is
    // valid for the kind and the frame has the part. The parts answer with
    // their item lookups.
    virtual bool GetItemPosition(int itemKind, const VTSelectItemKey& key, const VTVector* offset, VTVector* position);
    // Clips every part's surface by the planes (VTPart::ClipSurface); false
    // when a part fails.
    bool ClipParts(const VTPartitionerPlanes& planes, int mode);
    virtual bool GetItemPoint(int itemKind, const VTSelectItemKey& key, int unused, float* point);
    virtual bool GetItemScalarValue(int itemKind, const VTSelectItemKey& key, float* value, bool* interpolated);

    // Ranges of a result over the parts, else the state, else the cut
    // planes, iso surfaces and particle traces; false when none is valid.
    bool GetScalarResultRange(const VTResultID& id, VTIndexedFloatRange* range) const;
    bool GetVectorResultRange(VTIndexedFloatRange* range, const VTResultID& id) const;

    // Boxes (modes: 0 as drawn, 1 undeformed, 2 deformed). The cached union
    // of the parts' boxes answers mode 0 with part matrices and stored boxes.
    bool GetBoundingBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies);
    void UpdateBoundingBox(bool force);
    void ComputeOutlinesAndBoundingBox();
    void SetBoundingBox(const VTBoundingBox& box);
    void InvalidateBoundingBox() { m_boundingBox.dirty = 1; }
    bool IsBoundingBoxStale() const { return m_boundingBox.dirty != 0; }
    void InvalidateFringeVisibility() { m_bFringeVisibilityStale = 1; }
    bool IsFringeVisibilityStale() const { return m_bFringeVisibilityStale != 0; }

    // Refreshes the fringe colours and contour lines of whatever shows the
    // result.
    bool UpdateResultColors(const VTResultID& id, bool force);

    // Picking with the ray's kind as pick mode (0 to 6: which parts and tool
    // items are tried in which order); only the nearest items are kept, each
    // carrying the frame's stored ID. True when something was hit.
    bool Pick(const VTPickRay& ray, VTPickResult* result);
    // Picks the cut planes, cut surfaces, iso surfaces and iso volumes.
    bool PickToolItems(const VTPickRay& ray, VTPickResult* result);
    // The part (its index) and element holding a point in model coordinates,
    // among the parts not excluded whose box holds it; ties go to the
    // earlier part. False (part index -1) when none does.
    bool FindPartElementAtPoint(const VTVector& point, int* partIndex, int* element, VTubyte* face,
                                const VTIntArray* excluded, float tolerance, bool useTree) const;

    // --- drawing ----------------------------------------------------------
    // The whole pass for this frame: every symmetry copy, culled, with tool
    // items, parts by style, sorted transparency and min/max labels. False
    // when it was interrupted or failed.
    virtual bool Draw(VTDrawContext* dc, VTView* view, const VTFramePosition* position, bool abortEnabled);
    virtual bool DrawParts(VTDrawContext* dc, VTView* view, VTFrameDrawInfo* info, VTIntArray& levels,
                           VTIntArray& normal, VTIntArray& hiddenLines, VTIntArray& none, VTIntArray& transparent,
                           VTIntArray& hidden);
    virtual bool CullByViewFrustum(VTDrawContext* dc, VTIntArray& levels);
    virtual bool CullByDistanceAndPixelSize(VTDrawContext* dc, const VTViewSettings* viewSettings,
                                            VTIntArray& levels);
    virtual bool SelectLevelsOfDetail(VTDrawContext* dc, const VTViewSettings* viewSettings, VTIntArray& levels);
    bool DrawCutPlanes(VTDrawContext* dc, VTFrameDrawInfo* info);
    void DrawDepthOnly(VTDrawContext* dc, const VTIntArray& list, bool polygonOffset);
    // True when interrupted.
    bool SortAndDrawSortedPolygons(const VTIntArray& transparent, VTDrawContext* dc,
                                   const VTViewSettings* viewSettings, VTDrawAbortInfo* abortInfo,
                                   bool abortEnabled);
    bool ComputeSortedPolyDrawOrder(VTDrawContext* dc, const VTIntArray& transparent, int numPolygons, int* pairs,
                                    int* order);
    bool DrawSortedPolygons(VTDrawContext* dc, const VTViewSettings* viewSettings, const int* pairs,
                            const int* order, int count, VTDrawAbortInfo* abortInfo, bool* interrupted);
    void DrawMinMaxLabels(VTDrawContext* dc);
    void AddMinMaxLabel(VTDrawContext* dc, const VTString& numberFormat, bool isMax, float value,
                        const VTVector& position, int partIndex, int itemKind, int item, int subItem, int userID);

    // The repetitions of the frame set's mirror copies: the number of passes
    // (2 when the master plane mirrors everything once more, else 1), the
    // master matrix and the copies per pass (the model itself first).
    int GetMirrorRepetitions(VTMatrix4* master, bool* hasMaster, int* numCopies) const;
    // The matrix of one copy of one pass.
    bool GetRepetitionMatrix(int pass, int copy, const VTMatrix4& master, VTMatrix4* matrix) const;

private:
    // The abort question of the pass: false unless abort is enabled and the
    // view manager answers true.
    static bool IsAborted(const VTFrameDrawInfo* info);
    bool DrawCopy(VTDrawContext* dc, VTView* view, VTFrameDrawInfo* info, int copy);

    template <class T>
    static int Count(const VTOArray<T*>* array) {
        return array ? array->GetNumItems() : 0;
    }
    template <class T>
    static T* Entry(const VTOArray<T*>* array, int index) {
        return array && index >= 0 && index < array->GetNumItems() ? (*array)[index] : nullptr;
    }
    template <class T>
    static bool AddItem(VTOArray<T*>* array, T* item);
    template <class T>
    static bool ClearItems(VTOArray<T*>* array);
    void ReplaceSlot(int index, VTPart* part);
    // The database's reader when its items are stored in the file (source
    // type 1, or 1 or 2 unless only 1 is wanted); null otherwise.
    VTDataInterface* GetPrecomputedItemSource(int wantedSourceType) const;
    bool IsToolPartConsidered(int slot, bool visiblePartsOnly) const;
    // Identity, mode-shape scaling, fringes, outlines, boxes and contour
    // lines of a new tool part.
    void FinishToolPart(VTPart* part, const VTPart* source, int itemIndex, bool contourLines);

    int m_iFrameID;
    int m_iFrameKind;
    // Owned entries, possibly null.
    VTOArray<VTPart*> m_apParts;
    VTBoundingBox m_boundingBox;
    VTFrameSet* m_pFrameSet;
    VTDataState* m_pState;
    // Owned arrays of owned entries; null when their allocation failed.
    VTOArray<VTDisplayCutPlane*>* m_papCutPlanes;
    VTOArray<VTDisplayCutSurface*>* m_papCutSurfaces;
    VTOArray<VTDisplayIsoSurface*>* m_papIsoSurfaces;
    VTOArray<VTDisplayIsoVolume*>* m_papIsoVolumes;
    VTOArray<VTDisplayParticleTrace*>* m_papParticleTraces;
    VTubyte m_bFringeVisibilityStale;
    // The view manager that answers the abort question while Draw runs.
    VTViewManager* m_pDrawViewManager = nullptr;
};
