#include "VTOClipPlane.h"

#include "VTOAlloc.h"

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
