#include "KDSCommandModule.h"

#include "VTOFrameSet.h"
#include "VTOParamParser.h"

KDSCommandModule::KDSCommandModule() { SetClassTag("KDSCommandModule"); }

KDSCommandModule::~KDSCommandModule() {}

void KDSCommandModule::ReportCommandID(int id) {
    if (m_pHandler) m_pHandler->SetCurrentCommandID(id);
}

VTubyte KDSCommandModule::ParseOnOff(const VTString& parameter) {
    const VTString upper = parameter.Upper();
    if (upper.Find("OF") >= 0) return ONOFF_OFF;
    if (upper.Find("ON") >= 0) return ONOFF_ON;
    return ONOFF_TOGGLE;
}

VTubyte KDSCommandModule::ReadOnOffParam(VTParamParser* parser, bool first) {
    if (!parser) return ONOFF_TOGGLE;
    VTString text;
    const bool read = first ? parser->GetFirstParam(text, false, VTParamParser::MODE_PARAM)
                            : parser->GetNextParam(text, false, VTParamParser::MODE_PARAM);
    return read ? ParseOnOff(text) : static_cast<VTubyte>(ONOFF_TOGGLE);
}

bool KDSCommandModule::ResolveOnOff(VTubyte onOff, bool current) {
    if (onOff == ONOFF_OFF) return false;
    if (onOff == ONOFF_ON) return true;
    return !current;
}

bool KDSCommandModule::ResolvePartsAttribute(const VTFrameSet* frameSet, int propertyID, VTubyte onOff,
                                             bool whenMixed) {
    if (onOff == ONOFF_OFF) return false;
    if (onOff == ONOFF_ON) return true;
    bool shared = false;
    if (frameSet && frameSet->GetCommonPartAttributeBool(propertyID, &shared, 0, -1)) return !shared;
    return whenMixed;
}

bool KDSCommandModule::SetAllPartsBool(VTFrameSet* frameSet, int propertyID, int onOff, bool valueWhenMixed,
                                       bool* result) {
    if (!frameSet) return false;
    const bool value = ResolvePartsAttribute(frameSet, propertyID, static_cast<VTubyte>(onOff), valueWhenMixed);
    if (result) *result = value;
    return frameSet->SetCommonPartAttributeBool(propertyID, value, 0, -1);
}
