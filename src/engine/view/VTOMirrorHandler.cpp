#include "VTOMirrorHandler.h"

VTMirrorHandler::VTMirrorHandler() : m_masterOrientation(1.0f, 0.0f, 0.0f) {
    SetClassTag("VTMirrorHandler");
    Reset();
}

VTMirrorHandler::~VTMirrorHandler() {}

void VTMirrorHandler::Reset() {
    m_bReflective = true;
    m_bEnabled = false;
    m_iNumPasses = 0;
    m_bShowPlane1 = false;
    m_bShowPlane2 = false;
    const float plane1[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float plane2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        m_afPlane1[i] = plane1[i];
        m_afPlane2[i] = plane2[i];
        m_afMasterPlane[i] = 0.0f;
    }
    m_orientation1.Set(0.0f, 1.0f, 0.0f);
    m_orientation2.Set(1.0f, 0.0f, 0.0f);
    m_bShowMasterPlane = false;
    m_fArrowSize = 1.0f;
}
