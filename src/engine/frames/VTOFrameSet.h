// The frame set: the drawable form of one database. It owns the frames that
// its frame generator builds, one display-attribute record per part index,
// one record per data set, the settings of every scalar and vector result it
// shows and the managers of the result tools and overlays, and it tracks
// every change through its display-model count and modified stamp.
#pragma once

#include "VTOArray.h"
#include "VTOBoundingBox.h"
#include "VTOFrameGenerator.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTAnnotationManager;
class VTClipPlaneManager;
class VTColorLegend;
class VTColorLegendHandler;
class VTCutPlaneManager;
class VTCutSurfaceManager;
class VTDataManager;
class VTDatabase;
class VTDrawContext;
class VTFrame;
struct VTFrameDrawInfo;
class VTFrameSet;
class VTFrameSetManager;
class VTFrameSetPartAttributes;
class VTFrameSetSetAttributes;
class VTInfoHandler;
class VTIsoSurfaceManager;
class VTIsoVolumeManager;
class VTMirrorHandler;
class VTParticleTraceManager;
class VTPart;
class VTPrimitiveManager;
class VTProgress;
class VTDisplayListArray;
class VTPickResult;
struct VTPickRay;
struct VTFramePosition;
struct VTFrameDrawInfo;
struct VTIndexedFloatRange;
class VTPropertyGroup;
class VTPropertyGroupAPI;
class VTPropertyValue;
class VTScalarSettings;
class VTSelectionManager;
class VTVectorSettings;
class VTView;
struct VTFramePosition;
class VTViewManager;

// The frame-wide display attributes of a frame set (property class 107).
class VTFrameSetAttributes : public VTObject {
public:
    VTFrameSetAttributes();
    ~VTFrameSetAttributes() override;

    float GetOutlineCreaseAngle() const { return m_fOutlineCreaseAngle; }
    float GetNormalEdgeThreshold() const { return m_fNormalEdgeThreshold; }

    float m_fOutlineCreaseAngle;
    float m_fNormalEdgeThreshold;
    bool m_bShowUndeformedModel;
    VTColorUbyte m_undeformedColor;
    bool m_bShowBoundingBox;
    bool m_bShowBoundingBoxAnnotations;
    VTColorUbyte m_boundingBoxColor;
    int m_iMaxNumLabelsToDraw;
    int m_iMaxNumLabelsToSort;
    bool m_bMinMaxLabelsWithItemIdentity;
    int m_iPartHighlightMode;
    int m_iMinNumPixelsPartCulling;
    bool m_bComplementMesh;
    int m_iMinNumLegendRows;
    bool m_bLegendsLeftSideOnly;
    bool m_bElementVectorsOnTop;
};

class VTFrameSet : public VTRefCountClass, public VTErrorBase {
public:
    VTFrameSet();
    ~VTFrameSet() override;
    VTFrameSet(const VTFrameSet&) = delete;
    VTFrameSet& operator=(const VTFrameSet&) = delete;

    // Writes ">>>>VTFrameSet" and the ID to the trace.
    void Dump() override;
    // A new frame, part (kind 0) or null when memory runs out.
    virtual VTFrame* CreateFrame();
    virtual VTPart* CreatePart();
    // A new colour legend, or null when memory runs out.
    virtual VTColorLegend* CreateColorLegend();
    // Returns the frame set to an empty model: frames, part records, result
    // settings, selection, mirroring, tool items, clip planes, annotations.
    // Set records, attributes, user box, generator settings and ID stay.
    virtual void Clear();

    // Hooks for a derived frame set; the base does nothing.
    virtual void OnColorLegendCreated(VTColorLegend*) {}
    // True: the generator gives the result its full range.
    virtual bool OnScalarSettingsCreated(VTScalarSettings*) { return true; }
    virtual void OnVectorSettingsCreated(VTVectorSettings*) {}
    // Called with the default record made for a part that had none.
    virtual void OnPartAttributesCreated(VTFrameSetPartAttributes*) {}
    virtual bool OnDisplayModelGenerated() { return true; }
    virtual bool OnFrameUpdated(int, VTFrame*) { return true; }
    virtual bool DrawBeforeFrame(VTDrawContext*, VTView*, int, bool) { return true; }
    virtual bool DrawAfterFrame(VTDrawContext*, VTView*, int, bool) { return true; }
    virtual void OnParticleTracesComputed(int) {}

    virtual void SetDrawingBlocked(bool blocked) { m_bDrawingBlocked = blocked; }
    bool IsDrawingBlocked() const { return m_bDrawingBlocked; }

    // --- drawing -----------------------------------------------------------

    // Called by a view instead of drawing the scene when an opaque plot
    // covers the whole view; the base does nothing.
    virtual void OnViewCovered(const VTFramePosition&) {}

    // Forward to the frame; false for a frame index outside the frames.
    virtual bool GetItemPosition(int frameIndex, int itemKind, const VTSelectItemKey& key, const VTVector* offset,
                                 VTVector* position);
    virtual bool GetItemPoint(int frameIndex, int itemKind, const VTSelectItemKey& key, int unused, float* point);

    // Identity and components.
    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    // The frame-set manager holding the frame set (set when it is added).
    VTFrameSetManager* GetParent() const { return m_pParent; }
    void SetParent(VTFrameSetManager* parent) { m_pParent = parent; }
    VTFrameSetAttributes* GetAttributes() { return &m_attributes; }

    // Null when the allocation at construction failed.
    VTFrameGenerator* GetFrameGenerator() const { return m_pFrameGenerator; }
    VTSelectionManager* GetSelectionManager() const { return m_pSelectionManager; }
    VTMirrorHandler* GetMirrorHandler() const { return m_pMirrorHandler; }
    VTCutPlaneManager* GetCutPlaneManager() const { return m_pCutPlaneManager; }
    VTCutSurfaceManager* GetCutSurfaceManager() const { return m_pCutSurfaceManager; }
    VTIsoSurfaceManager* GetIsoSurfaceManager() const { return m_pIsoSurfaceManager; }
    VTIsoVolumeManager* GetIsoVolumeManager() const { return m_pIsoVolumeManager; }
    VTParticleTraceManager* GetParticleTraceManager() const { return m_pParticleTraceManager; }
    VTClipPlaneManager* GetClipPlaneManager() const { return m_pClipPlaneManager; }
    VTAnnotationManager* GetAnnotationManager() const { return m_pAnnotationManager; }
    VTPrimitiveManager* GetPrimitiveManager() const { return m_pPrimitiveManager; }
    VTColorLegendHandler* GetColorLegendHandler() const { return m_pColorLegendHandler; }
    // The handler's legend of the kind and pair; for kind 0 the pair (-1, -1)
    // stands for the fringe result and is overwritten with its pair.
    VTColorLegend* GetColorLegend(int kind, VTResultID& id) const;

    // The frame generator's database; null without one.
    VTDatabase* GetDatabase() const;
    // The engine instance's managers, reached through the parent; null
    // while the frame set has no parent.
    VTDataManager* GetDataManager() const;
    VTViewManager* GetViewManager() const;
    VTInfoHandler* GetInfoHandler() const;
    // Formats the text and hands it to the information handler's debug
    // output while that is switched on.
    void DebugMessage(const char* fmt, ...) VT_FORMAT_PRINTF(2, 3);

    // Frames.
    int GetNumFrames() const { return m_apFrames.GetNumItems(); }
    // Null for an index outside the frames.
    VTFrame* GetFrame(int index) const;
    // Deletes the frame held at the index and stores the new one there.
    bool SetFrame(int index, VTFrame* frame);
    // Deletes the frames from n on; new entries are null.
    bool SetNumFrames(int n);
    // Minimum and maximum of a result over all frames; false when no frame
    // can give a range.
    bool GetScalarResultRange(VTFloatRange& range, const VTResultID& id) const;
    // The part at the index (or matching the reference) of every frame.
    int GetPartsOfFrames(int index, const VTItemRef& ref, VTOArray<VTPart*>& parts) const;

    // Part attributes: record i describes part index i of every frame.
    int GetNumPartAttributes() const { return m_apPartAttributes.GetNumItems(); }
    // Null for an index outside the records.
    VTFrameSetPartAttributes* GetPartAttributes(int index) const;
    VTFrameSetPartAttributes* GetPartAttributes(const VTItemRef& ref) const;
    int FindPartAttributes(const VTItemRef& ref) const;
    bool SetNumPartAttributes(int n);
    // Makes the records follow the parts of the first frame, matched by part
    // ID and model ID.
    bool UpdatePartAttributes();
    void InitPartAttributes(const VTItemRef& ref, int index, VTFrameSetPartAttributes* record);
    bool GetPartIDs(int first, int last, VTIntArray* partIDs, VTIntArray* modelIDs) const;
    // The name of the part info of the first frame's part at the index, from
    // the database of the first frame's state; empty when there is none.
    VTString GetPartName(int index) const;
    bool GetCommonPartAttributeValue(VTPropertyValue* value, int first, int last) const;
    bool GetCommonPartAttributeBool(int propertyID, bool* value, int first, int last) const;
    bool GetCommonPartAttributeInt(int propertyID, int* value, int first, int last) const;
    bool SetCommonPartAttributeBool(int propertyID, bool value, int first, int last);
    bool SetCommonPartAttributeInt(int propertyID, int value, int first, int last);

    // Set attributes, one per data set.
    int GetNumSetAttributes() const { return m_apSetAttributes.GetNumItems(); }
    VTFrameSetSetAttributes* GetSetAttributes(int setID) const;
    VTFrameSetSetAttributes* GetSetAttributesAt(int index) const;
    bool UpdateSetAttributes();

    // Result settings, keyed by result-ID pair. Add takes ownership unless
    // settings of the pair exist (false; the caller keeps the object).
    bool AddScalarSettings(VTScalarSettings* settings);
    bool AddVectorSettings(VTVectorSettings* settings);
    // (-1, -1) stands for the fringe result and is overwritten with its pair.
    VTScalarSettings* GetScalarSettings(VTResultID& id) const;
    VTVectorSettings* GetVectorSettings(const VTResultID& id) const;
    int FindScalarSettings(const VTResultID& id) const;
    int FindVectorSettings(const VTResultID& id) const;
    int GetNumScalarSettings() const { return m_apScalarSettings.GetNumItems(); }
    int GetNumVectorSettings() const { return m_apVectorSettings.GetNumItems(); }

    // The results in use: the generator's with everything on, merged with
    // the tools' results.
    int GetUsedScalarResultIDs(VTResultIDArray& ids);
    int GetUsedVectorResultIDs(VTResultIDArray& ids);
    void GetResultIDsInUse(VTResultIDArray& ids, bool withGenerator);
    // The lists with which the database decides what it may purge.
    virtual int GetScalarResultIDsInUse(VTResultIDArray& ids) { return GetUsedScalarResultIDs(ids); }
    virtual int GetVectorResultIDsInUse(VTResultIDArray& ids) { return GetUsedVectorResultIDs(ids); }

    // Change tracking.
    void IncrementDisplayModelCount() { ++m_iDisplayModelCount; }
    int GetDisplayModelCount() const { return m_iDisplayModelCount; }
    unsigned int GetModifiedStamp() const { return m_uModifiedStamp; }
    void SetModified();
    void OnPartAttributeChanged(int propertyID);
    bool GetPartVisibilityChanged() const { return m_bPartVisibilityChanged; }
    void SetPartVisibilityChanged(bool changed) { m_bPartVisibilityChanged = changed; }

    // Bounding boxes (modes: 0 as drawn, 1 undeformed, 2 deformed).
    bool GetBoundingBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies);
    void UpdateBoundingBoxes(bool force);
    const VTBoundingBox& GetUserBoundingBox() const { return m_userBox; }
    void SetUserBoundingBox(const VTBoundingBox& box);
    bool UpdateDisplacements(bool scaleChanged);

    // --- drawing -----------------------------------------------------------

    // Draws the frame at the position's frame index (none for an index
    // outside the frames) between the two hooks, then the queued labels and,
    // unless skipLegends or the view hides them, the legends. False only
    // when abort is enabled and a hook or the frame reported an interruption.
    virtual bool Draw(VTDrawContext* dc, VTView* view, const VTFramePosition& position, bool skipLegends,
                      bool abortEnabled);
    // Brings the compiled materials, legend textures and image textures of
    // this frame set in the draw context up to date (all entries with force).
    bool UpdateDisplayLists(VTDrawContext* dc, bool force);
    bool UpdateMaterialLists(VTDrawContext* dc, VTDisplayListArray& lists, bool force);
    bool UpdateLegendTextures(VTDrawContext* dc, VTDisplayListArray& lists, bool force);
    bool UpdateImageTextures(VTDrawContext* dc, VTDisplayListArray& lists, bool force);
    // Makes (or finds) the part buffers of this frame set in the draw
    // context and sizes them to the parts of the first frame.
    bool UpdateContextObject(VTDrawContext* dc);
    // Called twice by the frame's drawing: before (false) and after (true)
    // the opaque parts.
    bool DrawParticleTraces(VTDrawContext* dc, const VTFrameDrawInfo& drawInfo, bool secondGroup);

    // --- legends --------------------------------------------------------------

    // The legend "Parts" with one level per part record.
    bool UpdatePartLegend();
    // 0 the fringe result's legend, 1 the item-colour legend, 2 the part
    // legend: the legend kind the parts' colours need.
    int GetColoringLegendType() const;
    // Appends the automatically placed legends to be drawn, in drawing order.
    void CollectLegendsToDraw(VTOArray<VTColorLegend*>& legends);
    // Where legend i of n stands in the window; false when it would be lower
    // than the minimum legend height.
    bool ComputeLegendPlacement(VTDrawContext* dc, int index, int count, float position[2], float size[2],
                                bool* leftSide, VTView* view);
    bool DrawColorLegend(VTDrawContext* dc, VTColorLegend* legend, int index, int count, const VTubyte* textColor,
                         const VTScalarSettings* settings, VTView* view);

    // --- picking ------------------------------------------------------------

    // Empties the result and picks in the frame at the index; false for an
    // index outside the frames or a missing frame.
    bool Pick(const VTPickRay& ray, int frameIndex, VTPickResult* result);
    // Pick, and with select hand the result to the selection manager.
    bool PickAndSelect(const VTPickRay& ray, int frameIndex, VTPickResult* result, bool select);

    // --- animation and tools -------------------------------------------------

    void SetCurrentFrame(const VTFramePosition& position);
    void UpdatePrecomputedItems(const VTFramePosition* position);
    // With a position only its frame, else every frame; true when a frame
    // reported a change.
    bool UpdateCutPlanes(const VTFramePosition* position, bool force, VTProgress* progress);
    bool UpdateCutSurfaces(const VTFramePosition* position, bool force, VTProgress* progress);
    bool UpdateIsoSurfaces(const VTFramePosition* position, bool force, VTProgress* progress);
    bool UpdateIsoVolumes(const VTFramePosition* position, bool force, VTProgress* progress);
    bool ComputeParticleTraces(const VTFramePosition* position, bool force, VTProgress* progress);

    // --- ranges, fringes and vectors -------------------------------------

    bool GetScalarResultRange(const VTResultID& id, VTIndexedFloatRange* range) const;
    bool GetVectorResultRange(VTIndexedFloatRange* range, const VTResultID& id) const;
    // (-1, -1) stands for every result; min > max asks for the full range.
    bool SetScalarRange(float min, float max, const VTResultID& id);
    void SetFullScalarRange(const VTResultID& id);
    void UpdateFringesAndContours(const VTResultID& id, bool force);
    bool UpdateAllContourLines();
    void UpdateFringeVisibility(bool force);
    void UpdateFilteredFringeVisibility(const VTFramePosition* position);
    bool UpdateVectorScaleFactors(const VTResultID& id);
    void SetPartsUserData(bool value);
    // The end of a generation: fringe visibility, outlines, boxes and vector
    // scales.
    bool PrepareFrameSet(bool recomputeOutlines);

    // Settings as property groups: the frame set's own group (class 107),
    // a whole collection applied (objects the groups name are created) and
    // written.
    virtual bool ApplyAttributesPropertyGroup(const VTPropertyGroup& group);
    bool GetAttributesPropertyGroup(VTPropertyGroupAPI& group) const;
    bool ApplyAllPropertyGroups(const VTPropertyGroup& collection);
    bool GetAllPropertyGroups(VTPropertyGroupAPI& collection) const;

    float GetLegendTopMargin() const { return m_fLegendTopMargin; }
    float GetLegendBottomMargin() const { return m_fLegendBottomMargin; }

protected:
    // Records a missing component (allocation failure at construction) as
    // error 1002 in the operation; false.
    bool MissingComponent(const char* function, int line);

private:
    bool FormBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies);
    bool ApplyPartAttributesGroup(const VTPropertyGroupAPI& group);
    bool IncrementToolChangeCounts(bool visiblePartsOnly, bool withParticleTraces);
    static bool RecordMatches(const VTFrameSetPartAttributes* record, const VTItemRef& ref);

    VTFrameSetManager* m_pParent;
    int m_iID;
    VTBoundingBox m_undeformedBox;
    VTBoundingBox m_currentBox;
    VTBoundingBox m_userBox;
    VTOArray<VTFrame*> m_apFrames;
    VTFrameSetAttributes m_attributes;
    VTOArray<VTFrameSetPartAttributes*> m_apPartAttributes;
    VTOArray<VTFrameSetSetAttributes*> m_apSetAttributes;
    VTOArray<VTScalarSettings*> m_apScalarSettings;
    VTOArray<VTVectorSettings*> m_apVectorSettings;
    VTFrameGenerator* m_pFrameGenerator;
    VTSelectionManager* m_pSelectionManager;
    VTMirrorHandler* m_pMirrorHandler;
    VTCutPlaneManager* m_pCutPlaneManager;
    VTCutSurfaceManager* m_pCutSurfaceManager;
    VTIsoSurfaceManager* m_pIsoSurfaceManager;
    VTIsoVolumeManager* m_pIsoVolumeManager;
    VTParticleTraceManager* m_pParticleTraceManager;
    VTClipPlaneManager* m_pClipPlaneManager;
    VTAnnotationManager* m_pAnnotationManager;
    VTPrimitiveManager* m_pPrimitiveManager;
    int m_iDisplayModelCount;
    unsigned int m_uModifiedStamp;
    bool m_bDrawingBlocked;
    bool m_bPartVisibilityChanged;
    float m_fLegendTopMargin;
    float m_fLegendBottomMargin;
    VTColorLegendHandler* m_pColorLegendHandler;
};
