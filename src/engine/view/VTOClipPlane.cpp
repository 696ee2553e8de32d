/*
 * Keeps each clip plane's ID, four equation coefficients and on/off switch, and moves them to and
 * from property groups. The manager holds the planes in a list and hands the enabled ones, in list
 * order, to consecutive OpenGL clip slots of a draw context. A plane's slot is the number of
 * enabled planes before it, so EnableClipPlanes and EnableClipPlane must count slots the same way,
 * and a change to the skip rules has to be made in both. GetClipDistances turns the same enabled
 * planes into limits along a pick ray.
 */
#include "VTOClipPlane.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "VTOAlloc.h"
#include "VTOBoundingBox.h"
#include "VTODrawContext.h"
#include "VTOPick.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOAPIPropertyIDs.h"

VTClipPlaneIPArray::~VTClipPlaneIPArray() {}

VTClipPlane::VTClipPlane(int id) : m_iID(id), m_bEnabled(true) {
    SetClassTag("VTClipPlane");
    // All zero: every point is kept until an equation is given.
    SetEquation(0.0f, 0.0f, 0.0f, 0.0f);
}

VTClipPlane::~VTClipPlane() {}

bool VTClipPlane::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    static const int ids[4] = {VT_PF_CS_PLANE_A, VT_PF_CS_PLANE_B, VT_PF_CS_PLANE_C, VT_PF_CS_PLANE_D};
    // Each coefficient missing from the group keeps its current value, because that value is the
    // default handed to GetFloat; the switch likewise changes only when its property is found.
    for (int i = 0; i < 4; ++i) m_afEquation[i] = group.GetFloat(ids[i], m_afEquation[i]);
    if (const VTPropertyValue* enabled = group.FindProperty(VT_PB_CS_ENABLE_PLANE)) m_bEnabled = enabled->GetBool();
    return true;
}

bool VTClipPlane::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const {
    group.SetClassType(VT_CT_CLIPPING_SETTINGS);
    // The frame set's ID and the plane's ID are written only when the group has room for both user
    // IDs.
    if (group.GetNumUserIDs() > 1) {
        group.SetUserID(0, frameSetID);
        group.SetUserID(1, m_iID);
    }
    group.SetFloat(VT_PF_CS_PLANE_A, m_afEquation[0]);
    group.SetFloat(VT_PF_CS_PLANE_B, m_afEquation[1]);
    group.SetFloat(VT_PF_CS_PLANE_C, m_afEquation[2]);
    group.SetFloat(VT_PF_CS_PLANE_D, m_afEquation[3]);
    group.SetBool(VT_PB_CS_ENABLE_PLANE, m_bEnabled);
    return true;
}

VTClipPlaneManager::VTClipPlaneManager() { SetClassTag("VTClipPlaneManager"); }

VTClipPlaneManager::~VTClipPlaneManager() { m_apPlanes.SetSize(0); }

int VTClipPlaneManager::AddClipPlane(int id) {
    // A negative ID takes the array's next free ID. When Add refuses the plane, it is deleted here
    // and the negative index is passed back, so the caller never receives a plane it must free.
    VTClipPlane* plane = VTNew<VTClipPlane>(id < 0 ? m_apPlanes.GetNextFreeID() : id);
    if (!plane) return -1;
    const int index = m_apPlanes.Add(plane);
    if (index < 0) delete plane;
    return index;
}

int VTClipPlaneManager::AppendClipPlane(VTClipPlane* plane) { return m_apPlanes.Add(plane); }

namespace {

int MaxClipPlanes() {
    GLint n = 6;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &n);
    // The count falls back to 6 whenever the query does not give a positive number; it is asked of
    // the current context on every call.
    return n > 0 ? n : 6;
}

}  // namespace

int VTClipPlaneManager::GetNumFreeClipPlanes() const { return MaxClipPlanes() - m_apPlanes.GetNumItems(); }

bool VTClipPlaneManager::EnableClipPlanes(VTDrawContext* dc, bool on) const {
    if (!dc) return false;
    const int maxPlanes = MaxClipPlanes();
    int slot = 0;
    // The loop ends once every OpenGL slot is used, so later enabled planes are left untouched;
    // null and disabled entries take no slot.
    for (int i = 0; i < m_apPlanes.GetNumItems() && slot < maxPlanes; ++i) {
        const VTClipPlane* plane = m_apPlanes[i];
        if (!plane || !plane->IsEnabled()) continue;
        if (on) {
            const float* e = plane->GetEquation();
            const VTPlane eq(e[0], e[1], e[2], e[3]);
            dc->SetClipPlane(slot, &eq);
        } else {
            dc->SetClipPlane(slot, nullptr);
        }
        ++slot;
    }
    // Switching off clears the same slots that switching on filled, as long as the list and its
    // switches have not changed in between.
    return slot > 0;
}

bool VTClipPlaneManager::EnableClipPlane(VTDrawContext* dc, int id, bool on) const {
    if (!dc) return false;
    const int maxPlanes = MaxClipPlanes();
    int slot = 0;
    for (int i = 0; i < m_apPlanes.GetNumItems() && slot < maxPlanes; ++i) {
        const VTClipPlane* plane = m_apPlanes[i];
        if (!plane || !plane->IsEnabled()) continue;
        // Example: planes A (enabled), B (disabled) and C (enabled) in that order put C in slot 1,
        // while asking for B returns false.
        if (plane->GetID() == id) {
            const float* e = plane->GetEquation();
            const VTPlane eq(e[0], e[1], e[2], e[3]);
            dc->SetClipPlane(slot, on ? &eq : nullptr);
            return true;
        }
        ++slot;
    }
    return false;
}

bool VTClipPlaneManager::GetClipDistances(const VTPickRay& ray, float* farLimit, float* nearLimit) const {
    // A limit pointer that holds 0 marks a limit that is not wanted; it is neither reset nor
    // updated.
    const bool wantFar = farLimit && *farLimit != 0.0f;
    const bool wantNear = nearLimit && *nearLimit != 0.0f;
    if (wantFar) *farLimit = FLT_MAX;
    if (wantNear) *nearLimit = FLT_MAX;
    for (int i = 0; i < m_apPlanes.GetNumItems(); ++i) {
        const VTClipPlane* plane = m_apPlanes[i];
        if (!plane || !plane->IsEnabled()) continue;
        const float* e = plane->GetEquation();
        const double a = e[0], b = e[1], c = e[2], d = e[3];
        const double length2 = a * a + b * b + c * c;
        if (length2 <= 0.0) continue;
        const double length = std::sqrt(length2);
        const double nx = a / length, ny = b / length, nz = c / length;
        // Point of the plane nearest the origin.
        const double px = -d / length2 * a, py = -d / length2 * b, pz = -d / length2 * c;
        const double nd = nx * ray.direction.x + ny * ray.direction.y + nz * ray.direction.z;
        // A ray parallel to the plane never crosses it and leaves both limits as they are.
        if (std::fabs(nd) < 1e-60) continue;
        const double nP = nx * px + ny * py + nz * pz;
        const double nO = nx * ray.origin.x + ny * ray.origin.y + nz * ray.origin.z;
        // The crossing parameter is measured in lengths of the ray's direction. Example: plane (0,
        // 0, 1, -5) and a ray from the origin along (0, 0, 2) give nd 2, nP 5 and nO 0, so t is
        // 2.5, the point z = 5.
        const float t = static_cast<float>((nP - nO) / nd);
        // Moving against the normal, the ray leaves the kept positive side at t, so this is a far
        // limit and the smallest one wins. Moving with the normal, the ray enters at t, a near
        // limit where the largest wins. A value above 2.99e38 is still the FLT_MAX start and is
        // replaced outright, which std::max alone would not do.
        if (nd < 0.0) {
            if (wantFar) *farLimit = *farLimit > 2.99e38f ? t : std::min(*farLimit, t);
        } else if (wantNear) {
            *nearLimit = *nearLimit > 2.99e38f ? t : std::max(*nearLimit, t);
        }
    }
    return true;
}
