// Drawing primitives that a frame set may carry beside its model, kept by
// the primitive manager. The engine defines no kind of primitive itself: a
// caller derives its own and hands it to the manager.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTDrawContext;
class VTFrameSet;
class VTPartitionerPlanes;
class VTView;
struct VTVector;

class VTPrimitive : public VTObject {
public:
    VTPrimitive() : m_iID(-1), m_bVisible(true) { SetClassTag("VTPrimitive"); }
    ~VTPrimitive() override {}
    VTPrimitive(const VTPrimitive&) = delete;
    VTPrimitive& operator=(const VTPrimitive&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool on) { m_bVisible = on; }

    // Follows the frame set to its current frame.
    virtual void SetCurrentFrame(VTFrameSet*) {}
    virtual void Draw(VTDrawContext* dc, VTView* view, VTFrameSet* frameSet) = 0;
    // False when the primitive lies outside the view frustum.
    virtual bool IsInFrustum(const VTVector&, const VTVector&, const VTPartitionerPlanes&, VTView*) const {
        return true;
    }

private:
    int m_iID;
    VTString m_name;
    bool m_bVisible;
};

class VTPrimitiveManager : public VTObject {
public:
    VTPrimitiveManager();
    // Deletes every primitive.
    ~VTPrimitiveManager() override;
    VTPrimitiveManager(const VTPrimitiveManager&) = delete;
    VTPrimitiveManager& operator=(const VTPrimitiveManager&) = delete;

    int GetNumPrimitives() const { return m_apPrimitives.GetNumItems(); }
    // Takes ownership; -1 when the list cannot grow.
    int AddPrimitive(VTPrimitive* primitive) { return m_apPrimitives.Add(primitive); }
    // Draws the visible primitives in the frustum, before the frame.
    void Draw(VTDrawContext* dc, VTView* view, VTFrameSet* frameSet);
    // Follows the frame set to its current frame.
    void SetCurrentFrame(VTFrameSet* frameSet);

private:
    VTPrimitiveINPArray m_apPrimitives;
};
