// The application's default look of a newly shown vector result: one record
// for presentation format 2 (vectors) and one for format 3 (mass vectors).
// The frame set owns one of each and copies them into the engine's vector
// settings of a result.
#pragma once

#include "VTOTypes.h"

class KDSVectorSettings {
public:
    KDSVectorSettings() { KDSVectorSettings::SetDefaults(); }
    virtual ~KDSVectorSettings() {}

    // Puts the class's defaults back.
    virtual void SetDefaults() {
        m_lineWidth = 1;
        m_color.Set(255, 0, 255);
        m_bAutoScale = true;
        m_scaleRatio = 0.3f;
        m_fixedScaleFactor = 1.0f;
    }

    int GetLineWidth() const { return m_lineWidth; }
    bool GetAutoScale() const { return m_bAutoScale; }
    float GetScaleRatio() const { return m_scaleRatio; }
    float GetFixedScaleFactor() const { return m_fixedScaleFactor; }

    int m_lineWidth;
    VTColorUbyte m_color;
    // True: the scale factor follows from the ratio; false: the fixed factor.
    bool m_bAutoScale;
    // The share of the model's extent that the largest vector spans.
    float m_scaleRatio;
    float m_fixedScaleFactor;
};

class KDSMassVectorSettings : public KDSVectorSettings {
public:
    KDSMassVectorSettings() { KDSMassVectorSettings::SetDefaults(); }

    void SetDefaults() override {
        KDSVectorSettings::SetDefaults();
        m_lineWidth = 5;
        m_color.Set(0, 255, 255);
    }
};
