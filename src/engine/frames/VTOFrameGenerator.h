// The frame generator: turns the states, FE models and results of one
// database into the frames of its frame set. It holds the settings that say
// what the frames show (states, models, sets, results, interstate and
// mode-shape frames) and remembers what the last successful run was built
// from, so that a new run rebuilds only what changed.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTypes.h"

class VTColorLegend;
class VTDataFEMElements;
class VTDataState;
class VTPart;
class VTPartDisplacements;
class VTDatabase;
class VTFrame;
class VTFrameSet;
class VTProgress;
class VTPropertyGroupAPI;

class VTFrameGenerator : public VTObject, public VTErrorBase {
public:
    explicit VTFrameGenerator(VTFrameSet* frameSet = nullptr);
    ~VTFrameGenerator() override;
    VTFrameGenerator(const VTFrameGenerator&) = delete;
    VTFrameGenerator& operator=(const VTFrameGenerator&) = delete;

    // The owning frame set (not owned), set once by the frame set.
    void SetFrameSet(VTFrameSet* frameSet) { m_pFrameSet = frameSet; }
    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }

    // Every setting and every remembered value to its default; the database
    // ID becomes -1. The frame set stays.
    void ResetSettings();
    int GetDatabaseID() const { return m_iDatabaseID; }
    // False when the ID is already the database ID; otherwise the settings
    // are reset, the ID stored and the frame set cleared.
    bool SetDatabaseID(int id);
    // The database of the frame set's data manager with the database ID;
    // null when there is none.
    VTDatabase* GetDatabase() const;

    // List setters copy the list; false (error 1002) when the copy fails.
    // A state list longer than GetMaxNumStateIDs is refused (error 1005) and
    // the earlier list stays.
    bool SetStateIDs(const VTIntArray& ids);
    bool SetFEMModelIDs(const VTIntArray& ids);
    bool SetVisibleSetIDs(const VTIntArray& ids);
    bool SetVectorResultIDs(const VTResultIDArray& ids);
    bool SetElementResultIDs(const VTResultIDArray& ids);
    bool SetTransformationResultIDs(const VTIntArray& ids);
    // A negative ID empties the list, another makes it the one-entry list.
    bool SetStateID(int id);
    bool SetFEMModelID(int id);
    bool SetVisibleSetID(int id);
    // Appends unless present (present counts as success).
    bool AddVisibleSetID(int id);
    bool AddVectorResultID(const VTResultID& id);
    // Removes every equal entry; true when one was removed.
    bool RemoveVisibleSetID(int id);

    // Copy the list out; false when the copy fails.
    bool GetStateIDs(VTIntArray& ids) const;
    bool GetFEMModelIDs(VTIntArray& ids) const;
    bool GetVisibleSetIDs(VTIntArray& ids) const;
    bool GetVectorResultIDs(VTResultIDArray& ids) const;
    bool GetElementResultIDs(VTResultIDArray& ids) const;
    bool GetTransformationResultIDs(VTIntArray& ids) const;
    // Read-only access without a copy.
    const VTIntArray& GetStateIDList() const { return m_aiStateIDs; }
    const VTIntArray& GetFEMModelIDList() const { return m_aiFEMModelIDs; }
    const VTIntArray& GetVisibleSetIDList() const { return m_aiVisibleSetIDs; }
    const VTResultIDArray& GetElementResultIDList() const { return m_elementResultIDs; }
    const VTIntArray& GetTransformationResultIDList() const { return m_aiTransformationResultIDs; }
    // Empty the array, then add the ID when it is not -1.
    void GetDisplacementResultIDs(VTIntArray& ids) const;
    void GetVisibilityResultIDs(VTIntArray& ids) const;

    // Item colours: source 0 sets, 1 user property, 2 none.
    int GetItemColorSource() const { return m_iItemColorSource; }
    void SetItemColorSource(int source) { m_iItemColorSource = source; }
    int GetItemColorSourceID() const { return m_iItemColorSourceID; }
    void SetItemColorSourceID(int id) { m_iItemColorSourceID = id; }

    const VTResultID& GetFringeResultID() const { return m_fringeResultID; }
    void SetFringeResultID(const VTResultID& id) { m_fringeResultID = id; }
    const VTResultID& GetContourResultID() const { return m_contourResultID; }
    void SetContourResultID(const VTResultID& id) { m_contourResultID = id; }
    int GetDisplacementResultID() const { return m_iDisplacementResultID; }
    void SetDisplacementResultID(int id) { m_iDisplacementResultID = id; }
    int GetVisibilityResultID() const { return m_iVisibilityResultID; }
    void SetVisibilityResultID(int id) { m_iVisibilityResultID = id; }

    // The most mode-shape frames one cycle may have. Every frame holds its
    // own displaced nodes, and a cycle of 10000 pictures already runs for
    // minutes at any frame rate a display reaches: a larger count (from a
    // file's settings, say) can only exhaust memory.
    static constexpr int kMaxModeShapeFrames = 10000;
    // The same bound holds for the interstate frames between two states and
    // for all the frames (states and interstate frames) of a run that makes
    // interstate frames: a run asking for more is refused.
    static constexpr int kMaxInterstateFrames = kMaxModeShapeFrames;
    static constexpr int kMaxInterstateRunFrames = kMaxModeShapeFrames;
    // A state list makes one frame per entry: it may hold as many entries as
    // that bound or as the database has states, whichever is more, so that
    // a file of more states still shows them all.
    static constexpr int kMaxStateListFrames = kMaxModeShapeFrames;
    long long GetMaxNumStateIDs() const;

    // Frame counts; a negative count, or more mode-shape frames than
    // kMaxModeShapeFrames, is refused (false, nothing changes). So is an
    // interstate count above kMaxInterstateFrames, with error 1005 recorded.
    int GetNumModeShapeFrames() const { return m_iNumModeShapeFrames; }
    bool SetNumModeShapeFrames(int n);
    int GetNumInterstateFrames() const { return m_iNumInterstateFrames; }
    bool SetNumInterstateFrames(int n);
    bool GetModeShapeBounce() const { return m_bModeShapeBounce; }
    void SetModeShapeBounce(bool on) { m_bModeShapeBounce = on; }
    bool GetModeShapeOnlyPositive() const { return m_bModeShapeOnlyPositive; }
    void SetModeShapeOnlyPositive(bool on) { m_bModeShapeOnlyPositive = on; }
    // 0 none, 1 cos(angle), 2 abs(cos(angle)).
    int GetModeShapeScalarInterpolation() const { return m_iModeShapeScalarInterpolation; }
    void SetModeShapeScalarInterpolation(int mode) { m_iModeShapeScalarInterpolation = mode; }

    // Set mode: 0 whole model, 1 only the visible sets, 2 their complement,
    // stored as the element filter (mask, value); other numbers are ignored.
    void SetSetMode(int mode);
    int GetSetMode() const;
    VTubyte GetSetFilterMask() const { return m_uSetFilterMask; }
    VTubyte GetSetFilterValue() const { return m_uSetFilterValue; }

    bool GetRemoveInnerSurfaces() const { return m_bRemoveInnerSurfaces; }
    void SetRemoveInnerSurfaces(bool on) { m_bRemoveInnerSurfaces = on; }
    bool GetSameNormalPerFace() const { return m_bSameNormalPerFace; }
    void SetSameNormalPerFace(bool on) { m_bSameNormalPerFace = on; }

    // Empties the list; adds the fringe and contour pairs when asked; then,
    // with the tools (or unless the database delivers precomputed tools),
    // merges the results of the frame set's iso surfaces, iso volumes, cut
    // planes, cut surfaces and particle traces; drops undefined pairs.
    int GetUsedScalarResultIDs(VTResultIDArray& ids, bool withFringe, bool withContour, bool withTools) const;
    // The same with the vector results and the tools' vector results.
    int GetUsedVectorResultIDs(VTResultIDArray& ids, bool withVectors, bool withTools) const;

    // The frame set has scalar settings for the fringe result with filtering on.
    bool IsFringeFilterOn() const;
    // The displacement factor of mode-shape frame i.
    float GetModeShapeFactor(int frameIndex) const;
    // The frame count a run makes of the current settings: the mode-shape
    // frames, or S + n(S - 1) for S states and n interstate frames; in 64
    // bits, so that no count can wrap.
    long long GetNumFramesToGenerate() const;
    // Whether a run with the current settings rebuilds the meshes: the
    // settings compared with what the last successful run remembered.
    bool IsRebuildNeeded() const;

    // Settings as a property group (class 114, user ID 0 the frame set's ID).
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group) const;

    // Builds the frames: all states (stateID -1) or the frame of one state.
    bool GenerateDisplayModel(VTProgress* progress, int stateID, bool clearFrames, bool forceReload);

    // The steps of a run. Each returns false with its error recorded.
    // Brings the parts of one state frame in line with the state's data.
    bool UpdateFrame(VTFrame* frame, int position, VTDataState* state, bool stateChanged, bool rebuild,
                     bool removeInner, bool* meshChanged, bool* displacementsChanged, VTProgress* progress);
    // Brings part j of the frame in line with data part j of the state.
    bool UpdatePart(VTFrame* frame, VTDataState* state, int position, int partIndex, bool rebuild, bool removeInner,
                    bool stateChanged, float creaseAngle, bool* partRebuilt, bool* meshChanged,
                    bool* displacementsChanged);
    // Copies the data part's levels of detail into the part.
    bool UpdateLODParts(VTPart* part, float creaseAngle);
    // Fringe, contour, vector, element results, displacements, transformation
    // and visibility of one part.
    bool UpdatePartResults(VTPart* part, VTDataState* state, bool force, bool* displacementsChanged);
    // One byte per element, value 4 for the elements of the visible sets.
    bool GetVisibleSetElementFlags(VTUbyteArray& flags, const VTItemRef& ref, const VTDataFEMElements* elements);
    // The first part of an earlier frame with the reference's geometry and
    // part ID; null when none.
    VTPart* FindSharedPart(const VTItemRef& ref, int position) const;
    // Pads every frame with empty slots to the largest part count.
    bool EnsureAllFramesHaveSameNumParts();
    bool UpdateScalarAndItemColorLegends();
    bool UpdateItemColors(VTDatabase* database, VTProgress* progress);
    bool UpdateResultSettings();
    // The item-colour legend's levels from the frame set's set records.
    void UpdateSetLegend(VTColorLegend* legend, bool created);
    // Item colours of one part from the item-colour legend (none: removed).
    bool UpdatePartItemColors(VTPart* part, VTColorLegend* legend, VTDatabase* database);
    // Loads the visible sets when the database knows the state.
    bool LoadStateSets(VTDatabase* database, int stateID);
    // The legend-description prefix of the first use of the result.
    VTString GetResultUsePrefix(const VTResultID& id) const;
    bool CreateInterpolatedFrames(VTProgress* progress);
    bool CreateModeShapeFrames(VTProgress* progress);

private:
    // One part of an interstate frame: displacements, scalar, vector and
    // contour results of g between those of h and l at t.
    bool InterpolatePart(VTPart* g, const VTPart* h, const VTPart* l, float t);
    // The surface normals of the part on the displaced nodes.
    bool ComputeDisplacedNormals(VTPart* part, VTPartDisplacements* displacements);
    // Scalar or vector settings for a result when it has none.
    bool EnsureScalarSettings(const VTResultID& id, bool withRange);
    bool EnsureVectorSettings(const VTResultID& id);
    bool IncludeTools(bool withTools) const;
    bool EffectiveRemoveInnerSurfaces() const;
    int DataSetChangeCount() const;
    bool ComplementMesh() const;
    void DebugMessage(const char* fmt, ...) const VT_FORMAT_PRINTF(2, 3);
    void InfoMessage(const char* fmt, ...) const VT_FORMAT_PRINTF(2, 3);
    // Copies src into dst; false with error 1002 in the operation when the
    // copy is incomplete.
    template <class A>
    bool CopyList(A& dst, const A& src, const char* function, int line);
    // The end of a failed run: frames kept or removed, drawing unblocked and
    // "Error creating display model" chained on.
    bool FailRun(bool keepOneFrame, VTProgress* progress, int line);

    VTFrameSet* m_pFrameSet;
    int m_iDatabaseID;
    VTIntArray m_aiStateIDs;
    VTIntArray m_aiFEMModelIDs;
    VTIntArray m_aiVisibleSetIDs;
    int m_iItemColorSource;
    int m_iItemColorSourceID;
    VTResultID m_fringeResultID;
    VTResultID m_contourResultID;
    int m_iDisplacementResultID;
    VTResultIDArray m_vectorResultIDs;
    VTResultIDArray m_elementResultIDs;
    int m_iVisibilityResultID;
    VTIntArray m_aiTransformationResultIDs;
    int m_iNumModeShapeFrames;
    bool m_bModeShapeBounce;
    bool m_bModeShapeOnlyPositive;
    int m_iNumInterstateFrames;
    int m_iModeShapeScalarInterpolation;
    VTubyte m_uSetFilterMask;
    VTubyte m_uSetFilterValue;
    bool m_bRemoveInnerSurfaces;
    bool m_bSameNormalPerFace;

    // What the last successful run was built from.
    VTubyte m_uLastSetFilterMask;
    VTubyte m_uLastSetFilterValue;
    int m_iLastVisibilityResultID;
    VTIntArray m_aiLastStateIDs;
    VTIntArray m_aiLastVisibleSetIDs;
    int m_iLastDataSetChangeCount;
    bool m_bLastRemoveInnerSurfaces;
    bool m_bLastComplementMesh;
};
