// The part attributes of cut-plane items: the frame-set part attributes and
// the three switches of the regular grid drawn in the plane (grid lines,
// grid vectors, grid labels).
#pragma once

#include "VTOFrameSetPartAttributes.h"

class VTCutPlanePartAttributes : public VTFrameSetPartAttributes {
public:
    VTCutPlanePartAttributes();
    ~VTCutPlanePartAttributes() override;

    // The inherited copy leaves the grid switches as they are.
    using VTFrameSetPartAttributes::CopyFrom;
    // The inherited defaults, then no grid lines, grid vectors, no labels.
    void SetDefaults(int index) override;
    // The inherited copy and the grid switches.
    virtual void CopyFrom(const VTCutPlanePartAttributes& other);

    bool GetShowGridLines() const { return m_bShowGridLines; }
    bool GetShowGridVectors() const { return m_bShowGridVectors; }
    bool GetShowGridLabels() const { return m_bShowGridLabels; }
    void SetShowGridLines(bool on) { m_bShowGridLines = on; }
    void SetShowGridVectors(bool on) { m_bShowGridVectors = on; }
    void SetShowGridLabels(bool on) { m_bShowGridLabels = on; }

private:
    bool m_bShowGridLines;
    bool m_bShowGridVectors;
    bool m_bShowGridLabels;
};
