#include "KDSCommandModule.h"

#include "VTOCommandItem.h"
#include "VTOFrameSet.h"
#include "VTOParamParser.h"

KDSCommandModule::KDSCommandModule() { SetClassTag("KDSCommandModule"); }

KDSCommandModule::~KDSCommandModule() {}

namespace {

// Parameter `number` (1 for the first) of the parser's text as typed; empty
// when it is blank or absent. `rest` gets the text after it.
VTString TypedParameter(const VTParamParser& parser, int number, VTString* rest) {
    VTParamParser reader(static_cast<const VTString&>(parser));
    reader.SetSeparator(parser.GetSeparator());
    reader.SetQuoted(parser.GetQuoted());
    VTString text;
    for (int i = 1; i <= number; ++i) {
        text = VTString();
        reader.GetNextParam(text, false, VTParamParser::MODE_PARAM);
    }
    *rest = reader.GetRemainder();
    return text;
}

}  // namespace

int KDSCommandModule::Execute(VTCommandItem* item, VTParamParser* parser) {
    if (!item || !parser) return VT_CMD_RESULT_NOT_MINE;
    const Action action = Prepare(item, parser);
    if (!action) return VT_CMD_RESULT_NOT_MINE;

    // A parameter that was typed but could not be read stops the command:
    // running with the default in its place would report success for
    // something nobody asked for. One that is missing keeps its default.
    VTError error;
    if (!parser->GetError(error)) return action();
    VTString message;
    if (error.GetCode() == VTParamParser::ERROR_ILLEGAL) {
        message = error.GetMessage();
    } else {
        // A required read found the parameter incomplete (a colour of fewer
        // than three numbers), or left out while later ones are typed (the
        // parser reads none after it).
        VTString rest;
        const VTString typed = TypedParameter(*parser, parser->GetParamNumber(), &rest);
        if (typed.IsBlank() && rest.IsBlank()) return action();
        if (typed.IsBlank())
            message = VTStringFormat("%s.", error.GetMessage().GetStr());
        else
            message.Format("Error parsing parameter number %d.\n\"%s\" is not a valid value.", parser->GetParamNumber(),
                           typed.GetStr());
        if (!item->GetSyntax().IsBlank()) message += VTStringFormat(" Syntax: %s", item->GetSyntax().GetStr());
    }
    VTCommandHandlerCount scope(GetHandler());
    ReportCommandID(item->GetID());
    return PrintError("%s", message.GetStr());
}

KDSCommandModule::Action KDSCommandModule::Prepare(VTCommandItem*, VTParamParser*) { return Action(); }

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
