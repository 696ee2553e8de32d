/*
 * Turns an on/off word into ONOFF_ON, ONOFF_OFF or ONOFF_TOGGLE and applies that choice as one
 * boolean attribute on a frame set's parts. ReadOnOffParam feeds the first parameter to
 * ParseOnOff, and SetAllPartsBool resolves a toggle.
 */
#include <cctype>
#include <string>

#include "KDSCommandModule.h"
#include "VTOFrameSet.h"
#include "VTOParamParser.h"

int KDSCommandModule::ParseOnOff(const VTString& text) {
    std::string upper = text.GetStr();
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // Upper-cased substring tests with "OF" first: "ONOFF" gives off, "none" gives on, anything
    // else toggles.
    if (upper.find("OF") != std::string::npos) return ONOFF_OFF;
    if (upper.find("ON") != std::string::npos) return ONOFF_ON;
    return ONOFF_TOGGLE;
}

int KDSCommandModule::ReadOnOffParam(VTParamParser* parser) {
    VTString text;
    if (!parser || !parser->GetFirstParam(text, false, VTParamParser::MODE_PARAM)) return ONOFF_TOGGLE;
    return ParseOnOff(text);
}

bool KDSCommandModule::SetAllPartsBool(VTFrameSet* frameSet, int propertyID, int onOff, bool valueWhenMixed,
                                       bool* result) {
    if (!frameSet) return false;
    bool value = onOff == ONOFF_ON;
    if (onOff == ONOFF_TOGGLE) {
        bool shared = false;
        // Toggle negates the value read when the query returns true; otherwise it uses
        // valueWhenMixed.
        value = frameSet->GetCommonPartAttributeBool(propertyID, &shared, 0, -1) ? !shared : valueWhenMixed;
    }
    if (result) *result = value;
    return frameSet->SetCommonPartAttributeBool(propertyID, value, 0, -1);
}
