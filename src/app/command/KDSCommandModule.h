// The base of the application's ten command modules. The handler offers each
// found command to the modules in a fixed order; a module answers 32 for a
// command that is not its own.
#pragma once

#include "VTOCommandHandler.h"

class VTCommandItem;
class VTFrameSet;
class VTParamParser;

class KDSCommandModule : public VTCommandModuleBase {
public:
    KDSCommandModule();
    ~KDSCommandModule() override;

    // The result code of the command; 32 when the item is not this module's.
    virtual int Execute(VTCommandItem* item, VTParamParser* parser) = 0;

    // --- shared parameter and part-attribute rules of the command methods -----

    // The three states of an on/off parameter.
    enum { ONOFF_TOGGLE = -1, ONOFF_OFF = 0, ONOFF_ON = 1 };
    // The parameter text upper-cased: "OF" anywhere means off, else "ON"
    // anywhere means on, else (also empty) toggle.
    static int ParseOnOff(const VTString& text);
    // Reads the first parameter of the command as on/off/toggle.
    static int ReadOnOffParam(VTParamParser* parser);
    // The on/off word of messages.
    static const char* OnOffText(bool on) { return on ? "on" : "off"; }
    // Sets a boolean part attribute on all parts of the frame set. Toggle
    // negates the value all parts share; parts that disagree give
    // `valueWhenMixed`. The value set is returned in `result`.
    static bool SetAllPartsBool(VTFrameSet* frameSet, int propertyID, int onOff, bool valueWhenMixed,
                                bool* result);
};
