/*
 * Builds, resets and copies the cut-plane part attributes: the constructor and SetDefaults give
 * the same grid switches, and CopyFrom copies the inherited attributes before the three switches.
 */
#include "VTOCutPlanePartAttributes.h"

VTCutPlanePartAttributes::VTCutPlanePartAttributes()
    : m_bShowGridLines(false), m_bShowGridVectors(true), m_bShowGridLabels(false) {
    SetClassTag("VTCutPlanePartAttributes");
}

VTCutPlanePartAttributes::~VTCutPlanePartAttributes() {}

void VTCutPlanePartAttributes::SetDefaults(int index) {
    VTFrameSetPartAttributes::SetDefaults(index);
    m_bShowGridLines = false;
    m_bShowGridVectors = true;
    m_bShowGridLabels = false;
}

void VTCutPlanePartAttributes::CopyFrom(const VTCutPlanePartAttributes& other) {
    VTFrameSetPartAttributes::CopyFrom(other);
    m_bShowGridLines = other.m_bShowGridLines;
    m_bShowGridVectors = other.m_bShowGridVectors;
    m_bShowGridLabels = other.m_bShowGridLabels;
}
