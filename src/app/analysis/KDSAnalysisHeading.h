// The heading of an analysis set-up; it may hold several lines separated by
// line feeds.
#pragma once

#include "KDSCommandPacket.h"

class KDSAnalysisHeading : public KDSCommandPacket {
public:
    VTString BeginKeyword() const override { return "BEGINHEADING"; }
    VTString EndKeyword() const override { return "ENDHEADING"; }
    // Every line that is not blank, trimmed, joined by line feeds.
    bool Read(VTASCIIFile& file, VTString* errorText) override;
    // Not blank; else "No analysis heading.\n".
    bool IsValid(VTString* message) const override;

    VTString m_heading;

protected:
    void WriteBody(VTString& text) const override;
};
