// The base of the application's ten command modules. The handler offers each
// found command to the modules in a fixed order; a module answers 32 for a
// command that is not its own.
//
// Every command method follows one contract:
// - it opens a command scope on the handler first and keeps it to every exit
//   (a VTCommandHandlerCount on the stack), then reports its own command ID
//   (ReportCommandID); only the outermost command records its ID, so a method
//   called by another command keeps the caller's keyword for errors and logs;
// - it answers 256 when done, 16 after an error message, 17 when it failed
//   without a message, 32 for a command that is not the module's;
// - a parameter that is missing keeps its default without a message; one
//   that is given but is not a number or out of range stops the command
//   before it runs, with the parser's error (Execute, for every module);
// - on/off parameters are read with ReadOnOffParam and applied with
//   ResolveOnOff or ResolvePartsAttribute.
#pragma once

#include <functional>

#include "VTOCommandHandler.h"
#include "VTOTypes.h"

class VTCommandItem;
class VTFrameSet;
class VTParamParser;

class KDSCommandModule : public VTCommandModuleBase {
public:
    // The three states of an on/off parameter.
    enum { ONOFF_OFF = 0, ONOFF_ON = 1, ONOFF_TOGGLE = 255 };

    KDSCommandModule();
    ~KDSCommandModule() override;

    // What running a command does, its parameters read: the result code.
    using Action = std::function<int()>;

    // The result code of the command; 32 when the item is not this module's.
    // The module reads the parameters (Prepare); a parameter that was given
    // but could not be read (not a number, out of range) is reported with
    // the parser's error and the command does not run (16).
    virtual int Execute(VTCommandItem* item, VTParamParser* parser);

    // Reports the running command's ID to the handler (kept only by the
    // outermost command). Call it right after opening the command scope.
    void ReportCommandID(int id);

    // The state an on/off parameter asks for: upper-cased, "OF" anywhere
    // means off, else "ON" anywhere means on, else (also empty) toggle.
    static VTubyte ParseOnOff(const VTString& parameter);
    // Reads the next parameter of the parser (the first one when `first`) as
    // an on/off parameter; a missing parameter toggles.
    static VTubyte ReadOnOffParam(VTParamParser* parser, bool first = true);
    // The new value of a flag: off, on, or the current value negated.
    static bool ResolveOnOff(VTubyte onOff, bool current);
    // The new value of a boolean part attribute over all parts of the frame
    // set: off or on as asked; a toggle negates the value all parts share,
    // and gives `whenMixed` when the parts disagree (off for mesh,
    // displacements and fringes, on for vectors).
    static bool ResolvePartsAttribute(const VTFrameSet* frameSet, int propertyID, VTubyte onOff, bool whenMixed);
    // "on" or "off", for the messages.
    static const char* OnOffText(bool on) { return on ? "on" : "off"; }
    // Sets a boolean part attribute on all parts of the frame set to the value
    // ResolvePartsAttribute gives; that value is returned in `result`.
    static bool SetAllPartsBool(VTFrameSet* frameSet, int propertyID, int onOff, bool valueWhenMixed, bool* result);

protected:
    // Reads the item's parameters with their defaults and gives what running
    // the command does; an empty action for an item that is not this
    // module's. Nothing may happen here but reading.
    virtual Action Prepare(VTCommandItem* item, VTParamParser* parser);
};
