// The table of engine properties: one descriptor per named property (ID,
// data type, name, documented default and description). It names property
// IDs for the file writers and dumps; the display objects implement the
// properties by ID and never consult the table to apply a setting.
#pragma once

#include "VTOAPIPropertyIDs.h"
#include "VTOPropertyClasses.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOObject.h"

// One named property.
class VTAPIPropertyInfo {
public:
    VTAPIPropertyInfo(int id, int dataType) : m_iID(id), m_iDataType(dataType) {}

    int GetID() const { return m_iID; }
    // The value type code of the property (int 1, float 2, bool 3, ...);
    // 0 until the types are set from the names.
    int GetDataType() const { return m_iDataType; }
    const VTString& GetName() const { return m_name; }
    const VTString& GetDefault() const { return m_default; }
    const VTString& GetDescription() const { return m_description; }

private:
    friend class VTAPIProperties;
    int m_iID;
    int m_iDataType;
    VTString m_name;
    VTString m_default;
    VTString m_description;
};

class VTAPIProperties : public VTObject {
public:
    // An empty table. The program's table is the one of GetInstance.
    VTAPIProperties();
    ~VTAPIProperties() override;
    VTAPIProperties(const VTAPIProperties&) = delete;
    VTAPIProperties& operator=(const VTAPIProperties&) = delete;

    // The program's table, complete with every named property. It is built
    // on first use, at the latest while the static objects are initialised,
    // and lives until the program ends.
    static VTAPIProperties* GetInstance();

    // Appends a descriptor with copies of the texts. False (and the table
    // unchanged) when the descriptor or its slot cannot be allocated.
    bool AddProperty(int id, int dataType, const char* name, const char* defaultText,
                     const char* description);
    // Registers every named property, class by class in the order of the
    // class table, each with data type 0.
    void AddAllProperties();
    // Sets the data type of every descriptor from the letter pair that
    // follows "VT_" in its name; 0 when the pair is unknown.
    void SetTypesFromNames();

    int GetNumProperties() const { return m_properties.GetNumItems(true); }
    // The descriptor at a registration index (0-based, not range checked).
    const VTAPIPropertyInfo* GetProperty(int index) const { return m_properties.GetAt(index); }
    // The first descriptor with the ID, or null.
    const VTAPIPropertyInfo* FindProperty(int id) const;
    // The data type of the first descriptor with the ID, 0 when there is none.
    int GetPropertyDataType(int id) const;

    // The name of the property, empty when the table has no such ID (with
    // several descriptors of the ID, the last one's).
    VTString GetPropertyName(int id) const;
    // The name from the program's table, or "N/A".
    static VTString LookupPropertyName(int id);
    // The name of a property class, or "N/A".
    static VTString GetClassName(int classID);

    // The data type that a property name stands for (see SetTypesFromNames).
    static int DataTypeFromName(const char* name);

private:
    VTOArray<VTAPIPropertyInfo*, VTAPIPropertyInfo*> m_properties;
};
