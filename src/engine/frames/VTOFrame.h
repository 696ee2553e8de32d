// One displayed frame of a frame set: the drawable parts that show the model
// for one data state (or an interpolated or mode-shape picture), in part
// index order. The index of a part in the frame is its part index
// everywhere: the frame set's part attributes, picking and labels.
#pragma once

#include "VTOBoundingBox.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTDataState;
class VTFrameSet;
class VTPart;

class VTFrame : public VTObject {
public:
    // Kinds: 0 state frame, 1 interpolated frame, 2 mode-shape frame.
    VTFrame();
    // Deletes every part and releases the state.
    ~VTFrame() override;
    VTFrame(const VTFrame&) = delete;
    VTFrame& operator=(const VTFrame&) = delete;

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }
    void SetFrameSet(VTFrameSet* frameSet) { m_pFrameSet = frameSet; }
    void SetFrameID(int id) { m_iFrameID = id; }
    int GetFrameKind() const { return m_iFrameKind; }
    void SetFrameKind(int kind) { m_iFrameKind = kind; }
    // The data state shown (counted reference).
    void SetState(VTDataState* state);
    VTDataState* GetState() const { return m_pState; }

    int GetNumParts() const { return m_apParts.GetNumItems(); }
    // The entry of a slot (no range check).
    VTPart* GetPart(int index) const { return m_apParts[index]; }
    // Appends the part and makes it the part of this frame; -1 (and nothing
    // added) when a part with the same key exists or the array cannot grow.
    // The part's index is set to the result.
    int AddPart(VTPart* part);
    // Deletes the entry at the slot and stores the part there.
    void SetPart(int index, VTPart* part);
    // The entry of the slot, which becomes null; the part is not deleted.
    VTPart* DetachPart(int index);
    // The first part whose reference matches in geometry, part and model ID
    // (a negative value on either side matches anything).
    VTPart* GetPartByKey(const VTItemRef& ref) const;

    // The position or point of an item of a part: false unless the key is
    // valid for the kind and the frame has the part. The parts answer with
    // their item lookups.
    virtual bool GetItemPosition(int itemKind, const VTSelectItemKey& key, const VTVector* offset, VTVector* position);
    virtual bool GetItemPoint(int itemKind, const VTSelectItemKey& key, int unused, float* point);

    // The cached box of the frame's parts: given while it is not stale.
    bool GetBoundingBox(VTBoundingBox* box, int mode, bool noPartMatrix, bool cached, bool withMirrorCopies);
    void SetBoundingBox(const VTBoundingBox& box);
    void InvalidateBoundingBox() { m_boundingBox.dirty = 1; }
    bool IsBoundingBoxStale() const { return m_boundingBox.dirty != 0; }
    // The time range of the frame's particle traces (undefined while the
    // frame has none); the animation divides it into particle steps.
    void GetParticleTraceRange(VTFloatRange* range) const;
    void InvalidateFringeVisibility() { m_bFringeVisibilityStale = 1; }
    bool IsFringeVisibilityStale() const { return m_bFringeVisibilityStale != 0; }

private:
    int m_iFrameID;
    int m_iFrameKind;
    // Owned entries, possibly null.
    VTOArray<VTPart*> m_apParts;
    void ReplaceSlot(int index, VTPart* part);
    VTBoundingBox m_boundingBox;
    VTFrameSet* m_pFrameSet;
    VTDataState* m_pState;
    VTubyte m_bFringeVisibilityStale;
};
