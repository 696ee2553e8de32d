// "Properties.xml": the property groups of a case as an XML document.
#pragma once

#include <tinyxml.h>

#include "VTOObject.h"
#include "VTOString.h"

class VTPropertyGroup;

class VTVTFxProperties : public VTErrorBase {
public:
    VTVTFxProperties() : VTErrorBase(false) {}
    ~VTVTFxProperties() override = default;

    // Appends the collection element with one group element per sub-group
    // (each a VTPropertyGroupAPI) to the node.
    bool CreateXml(TiXmlNode* node, const VTPropertyGroup& collection);
};

// The VTClassType text of a property class: its name in the VTFx table, else "%d".
VTString VTVTFxPropertiesClassTypeName(int classID);
