// The damping of a dynamic set-up: damping ratios at two frequencies and the
// time history that applies them. All five values are unset when new.
#pragma once

#include "KDSCommandPacket.h"

class KDSDampRatio : public KDSCommandPacket {
public:
    VTString BeginKeyword() const override { return "BEGINDAMPRATIO"; }
    VTString EndKeyword() const override { return "ENDDAMPRATIO"; }
    // Fails with an empty error text when a value is missing.
    bool Read(VTASCIIFile& file, VTString* errorText) override;
    // All five values set.
    bool IsValid(VTString* message) const override;

    float m_ratio1 = KDS_UNSET_FLOAT;
    float m_ratio2 = KDS_UNSET_FLOAT;
    float m_frequency1 = KDS_UNSET_FLOAT;
    float m_frequency2 = KDS_UNSET_FLOAT;
    int m_timeHistory = KDS_UNSET_INT;

protected:
    void WriteBody(VTString& text) const override;

private:
    void Unset();
};
