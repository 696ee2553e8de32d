// Drawing primitives that a frame set may carry beside its model, kept by
// the primitive manager. No kind of primitive exists yet.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

class VTDrawContext;
class VTFrameSet;
class VTView;

class VTPrimitive : public VTObject {
public:
    VTPrimitive() : m_iID(-1) { SetClassTag("VTPrimitive"); }
    ~VTPrimitive() override {}
    VTPrimitive(const VTPrimitive&) = delete;
    VTPrimitive& operator=(const VTPrimitive&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    const VTString& GetName() const { return m_name; }
    void SetName(const VTString& name) { m_name = name; }

private:
    int m_iID;
    VTString m_name;
};

class VTPrimitiveManager : public VTObject {
public:
    VTPrimitiveManager();
    // Deletes every primitive.
    ~VTPrimitiveManager() override;
    VTPrimitiveManager(const VTPrimitiveManager&) = delete;
    VTPrimitiveManager& operator=(const VTPrimitiveManager&) = delete;

    int GetNumPrimitives() const { return m_apPrimitives.GetNumItems(); }
    // Draws the visible primitives before the frame; nothing is drawn yet.
    void Draw(VTDrawContext* dc, VTView* view, VTFrameSet* frameSet);
    // Follows the frame set to its current frame.
    void SetCurrentFrame(VTFrameSet* frameSet);

private:
    VTPrimitiveINPArray m_apPrimitives;
};
