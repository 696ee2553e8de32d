#include "VTOClipPlane.h"

#include "VTOAlloc.h"
#include "VTOBoundingBox.h"
#include "VTODrawContext.h"

VTClipPlaneIPArray::~VTClipPlaneIPArray() {}

VTClipPlane::VTClipPlane(int id) : m_iID(id), m_bEnabled(true) {
    SetClassTag("VTClipPlane");
    SetEquation(0.0f, 0.0f, 1.0f, 0.0f);
}

VTClipPlane::~VTClipPlane() {}

VTClipPlaneManager::VTClipPlaneManager() { SetClassTag("VTClipPlaneManager"); }

VTClipPlaneManager::~VTClipPlaneManager() { m_apPlanes.SetSize(0); }

int VTClipPlaneManager::AddClipPlane(int id) {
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
    return n > 0 ? n : 6;
}

}  // namespace

void VTClipPlaneManager::ApplyClipPlanes(VTDrawContext* dc, bool on) const {
    if (!dc) return;
    const int maxPlanes = MaxClipPlanes();
    int slot = 0;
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
    if (!on)
        for (; slot < maxPlanes && slot < m_apPlanes.GetNumItems(); ++slot) dc->SetClipPlane(slot, nullptr);
}

bool VTClipPlaneManager::SetClipPlaneEnabled(VTDrawContext* dc, int id, bool on) const {
    if (!dc) return false;
    const int maxPlanes = MaxClipPlanes();
    int slot = 0;
    for (int i = 0; i < m_apPlanes.GetNumItems() && slot < maxPlanes; ++i) {
        const VTClipPlane* plane = m_apPlanes[i];
        if (!plane || !plane->IsEnabled()) continue;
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
