// The XML layer of VTFx archives over TinyXML: typed attributes, child
// elements and list forms (VTXmlElement), documents with the standard
// declaration (VTXmlDocument) and the main document "VTF.xml" (VTFxXmlDocument).
//
// The element operations are static and take the element they work on, so
// they serve every element of a document alike, also the plain TiXmlElements
// that the parser makes. Elements they create are VTXmlElements.
#pragma once

#include <tinyxml.h>

#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOString.h"
#include "VTOSystem.h"
#include "VTOVector.h"

class VTPropertyGroup;

// The namespace URI of the VTFx documents' root elements.
extern const char* const VTFX_NAMESPACE_URI;

class VTXmlElement : public TiXmlElement {
public:
    explicit VTXmlElement(const char* name) : TiXmlElement(name) {}

    static void SetAttribute(TiXmlElement* element, const VTString& name, bool value);
    static void SetAttribute(TiXmlElement* element, const VTString& name, const VTString& value);
    static void SetAttribute(TiXmlElement* element, const VTString& name, const char* value) {
        SetAttribute(element, name, VTString(value));
    }
    static void SetAttribute(TiXmlElement* element, const VTString& name, int value);
    static void SetAttribute(TiXmlElement* element, const VTString& name, float value);
    static void SetAttribute(TiXmlElement* element, const VTString& name, const VTubyte value[3]);

    static bool GetAttribute(const TiXmlElement* element, const VTString& name, bool defaultValue,
                             bool* found = nullptr);
    static VTString GetAttribute(const TiXmlElement* element, const VTString& name, const VTString& defaultValue,
                                 bool* found = nullptr);
    static VTString GetAttribute(const TiXmlElement* element, const VTString& name, const char* defaultValue,
                                 bool* found = nullptr) {
        return GetAttribute(element, name, VTString(defaultValue), found);
    }
    static int GetAttribute(const TiXmlElement* element, const VTString& name, int defaultValue,
                            bool* found = nullptr);
    static float GetAttribute(const TiXmlElement* element, const VTString& name, float defaultValue,
                              bool* found = nullptr);
    static VTubyte* GetAttribute(const TiXmlElement* element, VTubyte out[3], const VTString& name,
                                 const VTubyte defaultValue[3], bool* found = nullptr);
    // The ID attribute; -1 when absent or not an integer.
    static int GetID(const TiXmlElement* element);

    // Appends an element with "xmlns" (when the namespace is not blank) and ID (when >= 0).
    static VTXmlElement* CreateChildElement(TiXmlNode* parent, const VTString& name, int id,
                                            const VTString& nameSpace);
    // Appends an element holding the text (none when empty); null when memory runs out.
    static VTXmlElement* AddChildElement(TiXmlNode* parent, const VTString& name, const VTString& text);
    static bool SetText(TiXmlElement* element, const VTString& text);
    static VTString GetText(const TiXmlElement* element);

    // Null-safe navigation; an empty name takes any element.
    static TiXmlElement* FirstChildElement(const TiXmlNode* node, const VTString& name = VTString());
    static TiXmlElement* NextSiblingElement(const TiXmlNode* node, const VTString& name = VTString());
    static TiXmlElement* GetChildElement(const TiXmlNode* node, int index);
    // The first child element when the name is blank or that element bears it; else null.
    static TiXmlElement* FindFirstChild(const TiXmlNode* node, const VTString& name);

    static bool ReadIntList(const TiXmlElement* element, VTIntArray* destination);
    static bool WriteIntList(TiXmlElement* element, const VTIntArray& values);
    static bool ReadMatrix(const TiXmlElement* element, VTMatrix4& matrix);
    static bool WriteMatrix(TiXmlElement* element, const VTMatrix4& matrix);
    static bool WritePropertyList(TiXmlElement* element, const VTPropertyGroup& group);
};

class VTXmlDocument : public TiXmlDocument {
public:
    // With the declaration version "1.0", encoding "UTF-8", standalone "yes".
    explicit VTXmlDocument(bool declaration);
};

class VTFxXmlDocument : public VTXmlDocument {
public:
    explicit VTFxXmlDocument(bool declaration) : VTXmlDocument(declaration) {}

    // Builds the empty main document; the local time now when no time is given.
    bool CreateMainDocument(const VTString& application, const VTString& vendor, int vendorID,
                            const VTDateTime* when = nullptr);
    TiXmlElement* GetDatabasesElement() const;
    TiXmlElement* GetCasesElement() const;
};
