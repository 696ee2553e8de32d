// The symmetry settings of one frame set: a model computed for a part of a
// symmetric structure is shown whole by drawing mirrored or rotated copies
// about two mirror planes, optionally reflected once more through a master
// plane.
#pragma once

#include "VTOObject.h"
#include "VTOVector.h"

class VTDrawContext;
class VTFrame;
class VTPropertyGroupAPI;

class VTMirrorHandler : public VTObject {
public:
    VTMirrorHandler();
    ~VTMirrorHandler() override;
    VTMirrorHandler(const VTMirrorHandler&) = delete;
    VTMirrorHandler& operator=(const VTMirrorHandler&) = delete;

    // Every setting to its default (the master orientation stays).
    void Reset();
    // Settings as a property group (class 120, user ID 0 the frame set's
    // ID).
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const;

    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool on) { m_bEnabled = on; }
    bool IsReflective() const { return m_bReflective; }
    void SetReflective(bool on) { m_bReflective = on; }
    int GetNumPasses() const { return m_iNumPasses; }
    void SetNumPasses(int passes) { m_iNumPasses = passes; }
    // Copies drawn: passes + 1 while enabled, else the model alone. The
    // count comes from files: a negative one draws only the model and the
    // largest one does not overflow.
    int GetNumCopies() const;
    // With reflective symmetry copy n is mirrored when n div 2 is even.
    bool IsMirroredCopy(int n) const { return m_bReflective && (n / 2) % 2 == 0; }

    // The reflection through the master plane; false (M the identity) when
    // the master plane's normal is zero.
    bool GetPlaneMirrorMatrix(VTMatrix4* matrix) const;
    // The matrix of symmetry copy n about the two mirror planes; false (M the
    // identity) when the planes are parallel and the copy cannot be made.
    bool GetRotationCopyMatrix(int n, VTMatrix4* matrix) const;

    // Planes as a, b, c, d.
    void SetPlane1(const float* plane) { CopyPlane(m_afPlane1, plane); }
    void SetPlane2(const float* plane) { CopyPlane(m_afPlane2, plane); }
    void SetMasterPlane(const float* plane) { CopyPlane(m_afMasterPlane, plane); }
    const float* GetPlane1() const { return m_afPlane1; }
    const float* GetPlane2() const { return m_afPlane2; }
    const float* GetMasterPlane() const { return m_afMasterPlane; }
    float GetArrowSize() const { return m_fArrowSize; }
    bool GetShowPlane1() const { return m_bShowPlane1; }
    bool GetShowPlane2() const { return m_bShowPlane2; }
    bool GetShowMasterPlane() const { return m_bShowMasterPlane; }
    void SetShowPlanes(bool plane1, bool plane2, bool master) {
        m_bShowPlane1 = plane1;
        m_bShowPlane2 = plane2;
        m_bShowMasterPlane = master;
    }
    // In-plane directions the planes are drawn with.
    const VTVector& GetOrientation1() const { return m_orientation1; }
    const VTVector& GetOrientation2() const { return m_orientation2; }
    const VTVector& GetMasterOrientation() const { return m_masterOrientation; }
    // Draws the shown planes as translucent squares over the frame's
    // bounding box, with their normal arrows; nothing without a box.
    void DrawMirrorPlanes(VTDrawContext* dc, VTFrame* frame) const;

private:
    static void CopyPlane(float* target, const float* plane) {
        for (int i = 0; i < 4; ++i) target[i] = plane ? plane[i] : 0.0f;
    }

    bool m_bReflective;
    bool m_bEnabled;
    int m_iNumPasses;
    bool m_bShowPlane1;
    bool m_bShowPlane2;
    float m_afPlane1[4];
    float m_afPlane2[4];
    VTVector m_orientation1;
    VTVector m_orientation2;
    float m_afMasterPlane[4];
    bool m_bShowMasterPlane;
    VTVector m_masterOrientation;
    float m_fArrowSize;
};
