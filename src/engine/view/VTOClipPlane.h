// The clip planes of one frame set: each plane an ID, an equation
// a x + b y + c z + d = 0 (the visible side positive) and a switch.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDrawContext;
class VTPropertyGroupAPI;
struct VTPickRay;

class VTClipPlane : public VTObject {
public:
    explicit VTClipPlane(int id = -1);
    ~VTClipPlane() override;
    VTClipPlane(const VTClipPlane&) = delete;
    VTClipPlane& operator=(const VTClipPlane&) = delete;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    const float* GetEquation() const { return m_afEquation; }
    void SetEquation(float a, float b, float c, float d) {
        m_afEquation[0] = a;
        m_afEquation[1] = b;
        m_afEquation[2] = c;
        m_afEquation[3] = d;
    }
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool on) { m_bEnabled = on; }

    // Settings as a property group (class 112, user IDs the frame set's and
    // the plane's): applying reads only the properties present.
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const;

private:
    int m_iID;
    float m_afEquation[4];
    bool m_bEnabled;
};

class VTClipPlaneManager : public VTObject {
public:
    VTClipPlaneManager();
    ~VTClipPlaneManager() override;
    VTClipPlaneManager(const VTClipPlaneManager&) = delete;
    VTClipPlaneManager& operator=(const VTClipPlaneManager&) = delete;

    int GetNumClipPlanes() const { return m_apPlanes.GetNumItems(); }
    // Null for an index outside the list.
    VTClipPlane* GetClipPlane(int index) const {
        return index >= 0 && index < m_apPlanes.GetNumItems() ? m_apPlanes[index] : nullptr;
    }
    VTClipPlane* GetClipPlaneByID(int id) const { return m_apPlanes.FindByID(id); }
    // A new plane with the ID (negative: the lowest free ID); its index, or
    // -1 when memory runs out.
    int AddClipPlane(int id);
    // Takes ownership; -1 when the list cannot grow (the caller keeps it).
    int AppendClipPlane(VTClipPlane* plane);
    bool RemoveClipPlane(int id) { return m_apPlanes.RemoveByID(id); }
    void RemoveAllClipPlanes() { m_apPlanes.SetSize(0); }

    // GL_MAX_CLIP_PLANES of the current context minus the planes held
    // (enabled or not); 0 or negative when none is free.
    int GetNumFreeClipPlanes() const;
    // Switches the OpenGL clip planes of the enabled planes on (at most
    // GL_MAX_CLIP_PLANES of them, in list order), or every one off; true when
    // at least one plane was set or cleared.
    virtual bool EnableClipPlanes(VTDrawContext* dc, bool on) const;
    // Switches the OpenGL clip plane of one enabled plane on with its
    // equation, or off; false for an unknown or disabled plane, or one beyond
    // the OpenGL maximum.
    virtual bool EnableClipPlane(VTDrawContext* dc, int id, bool on) const;
    // The part of the ray that the enabled planes keep, as parameters along
    // the ray (units of the direction's length), in the coordinates of the
    // stored equations. A limit passed in as 0 is not wanted and stays 0;
    // any other becomes FLT_MAX (no limit) unless a plane limits it. True.
    bool GetClipDistances(const VTPickRay& ray, float* farLimit, float* nearLimit) const;

private:
    VTClipPlaneIPArray m_apPlanes;
};
