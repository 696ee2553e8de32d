// Property values and property groups: the typed settings through which the
// display objects, the command layer and the VTF/VTFx files exchange state.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"
#include "VTOVector.h"

// Data-type codes of a property value.
enum {
    VT_PROP_TYPE_UNDEFINED = 0,
    VT_PROP_TYPE_INT = 1,
    VT_PROP_TYPE_FLOAT = 2,
    VT_PROP_TYPE_BOOL = 3,
    VT_PROP_TYPE_VECTOR = 4,
    VT_PROP_TYPE_MATRIX = 5,
    VT_PROP_TYPE_STRING = 6,
    VT_PROP_TYPE_COLOR = 7,
    VT_PROP_TYPE_RESULT_ID = 8,
    VT_PROP_TYPE_OBJECT = 9,
    VT_PROP_TYPE_RAW = 10,
    VT_PROP_TYPE_FLOAT4 = 11,
    VT_PROP_TYPE_PART_ITEM = 12
};

// One typed setting: a property ID, a data-type code and the value kept as
// the native image of the typed value in a byte array. A value of type 9
// (object) holds one reference to its object while the pointer is not null.
class VTPropertyValue {
public:
    explicit VTPropertyValue(int ID);
    virtual ~VTPropertyValue();

    // A value owns an object reference; copies go through operator= only.
    VTPropertyValue(const VTPropertyValue&) = delete;

    void SetID(int ID) { m_iID = ID; }
    int GetID() const { return m_iID; }
    int GetDataType() const { return m_iDataType; }

    bool SetInt(int iValue);
    bool SetFloat(float fValue);
    bool SetBool(bool bValue);
    bool SetVector(const VTVector& vec);
    bool SetMatrix(const VTMatrix4& mat);
    bool SetString(const VTString& sValue);
    bool SetColor(const VTColorUbyte& color);
    bool SetResultID(const VTResultID& resultID);
    bool SetObject(VTRefCountClass* pObject);
    bool SetFloat4(const VTVector4& vec);
    bool SetPartItem(const VTSelectItemKey& key);
    // Bytes without further type (type 10), as files carry them.
    bool SetRawData(const VTubyte* pBytes, int iCount);

    // The getters read the first bytes as the asked type, whatever the type
    // code says. A value holding fewer bytes than the type needs reads as the
    // type's default (0, false, the default-constructed structure).
    int GetInt() const;
    float GetFloat() const;
    bool GetBool() const;
    VTVector GetVector() const;
    VTMatrix4 GetMatrix() const;
    VTString GetString() const;
    VTColorUbyte GetColor() const;
    VTResultID GetResultID() const;
    VTRefCountClass* GetObject() const;  // no reference is taken
    VTVector4 GetFloat4() const;
    VTSelectItemKey GetPartItem() const;

    // Pointer to the value bytes (null when there are none); the byte count
    // goes to *piCount when piCount is not null.
    const VTubyte* GetRawData(int* piCount) const;

    VTPropertyValue& operator=(const VTPropertyValue& other);
    bool operator!=(const VTPropertyValue& other) const;

    // Text form as written into property documents and block dumps.
    VTString GetText() const;

private:
    bool SetFixed(const void* pBytes, int iSize, int iDataType);
    bool WriteBytes(const void* pBytes, int iSize);
    bool ReadFixed(void* pOut, int iSize) const;
    void ReleaseHeldObject();
    VTRefCountClass* HeldObject() const;

    int m_iID;
    int m_iDataType;
    VTUbyteArray m_data;
};

class VTPropertyGroup;

// A collection of property values describing one settings object, with an
// optional list of sub-groups. Reference counted: a group handed on is shared.
class VTPropertyGroup : public VTRefCountClass {
public:
    VTPropertyGroup(int ID, int iClassType);
    ~VTPropertyGroup() override;

    VTPropertyGroup(const VTPropertyGroup&) = delete;
    VTPropertyGroup& operator=(const VTPropertyGroup&) = delete;

    int GetClassType() const { return m_iClassType; }
    void SetClassType(int iClassType) { m_iClassType = iClassType; }
    int GetID() const { return m_iID; }
    void SetID(int ID) { m_iID = ID; }

    int GetNumProperties() const { return m_values.GetNumItems(true); }
    VTPropertyValue* GetProperty(int iIndex) const { return m_values.GetAt(iIndex); }
    VTPropertyValue* FindProperty(int iPropertyID) const;
    VTPropertyValue* AddCreateProperty(int iPropertyID, bool bReuse);
    // Room for n more values, so that adding them copies the value list no
    // more (a reader that knows its count); false when it cannot be had.
    bool ReserveProperties(int n);

    bool SetInt(int iPropertyID, int iValue, bool bReuse = true);
    bool SetFloat(int iPropertyID, float fValue, bool bReuse = true);
    bool SetBool(int iPropertyID, bool bValue, bool bReuse = true);
    bool SetVector(int iPropertyID, const VTVector& vec, bool bReuse = true);
    bool SetMatrix(int iPropertyID, const VTMatrix4& mat, bool bReuse = true);
    bool SetString(int iPropertyID, const VTString& sValue, bool bReuse = true);
    bool SetColor(int iPropertyID, const VTColorUbyte& color, bool bReuse = true);
    bool SetResultID(int iPropertyID, const VTResultID& resultID, bool bReuse = true);
    bool SetObject(int iPropertyID, VTRefCountClass* pObject, bool bReuse = true);
    bool SetFloat4(int iPropertyID, const VTVector4& vec, bool bReuse = true);
    bool SetPartItem(int iPropertyID, const VTSelectItemKey& key, bool bReuse = true);

    bool SetIntArray(int iPropertyID, const VTIntArray* pArray);
    bool SetStringArray(int iPropertyID, const VTStringArray* pArray);
    bool SetResultIDArray(int iPropertyID, const VTResultIDArray* pArray);

    int GetInt(int iPropertyID, int iDefault) const;
    float GetFloat(int iPropertyID, float fDefault) const;
    VTVector GetVector(int iPropertyID, const VTVector& defaultValue) const;
    VTColorUbyte GetColor(int iPropertyID, const VTColorUbyte& defaultValue) const;

    bool RemoveProperty(int iPropertyID);
    void RemovePropertyAt(int iIndex);
    void RemoveAllProperties();

    int GetNumSubGroups() const { return m_pSubGroups ? m_pSubGroups->GetNumItems(true) : 0; }
    VTPropertyGroup* GetSubGroup(int iIndex) const { return m_pSubGroups->GetAt(iIndex); }
    bool AddSubGroup(VTPropertyGroup* pGroup);
    bool AddSubGroupAutoID(VTPropertyGroup* pGroup);
    int GetNextSubGroupID() const;
    void RemoveSubGroup(int iIndex);

    virtual bool Copy(const VTPropertyGroup& source);

private:
    void RemoveAllSubGroups();

    int m_iClassType;
    int m_iID;
    VTPropertyValueIPArray m_values;
    VTPropertyGroupIPArray* m_pSubGroups;
};

// A property group with the context of its class: the user IDs say which
// object of the class the group describes (for example frame set, result and
// section of a scalar setting).
class VTPropertyGroupAPI : public VTPropertyGroup {
public:
    enum { USER_ID_UNSET = 2147483646 };

    VTPropertyGroupAPI();
    ~VTPropertyGroupAPI() override;

    bool SetClassType(int iClassType);
    int GetClassType() const { return VTPropertyGroup::GetClassType(); }

    void SetUserID(int iIndex, int iValue) { m_userIDs[iIndex] = iValue; }
    int GetUserID(int iIndex) const { return m_userIDs[iIndex]; }
    int GetNumUserIDs() const { return m_userIDs.GetNumItems(); }
    bool SetUserIDs(const VTIntArray& userIDs);

    bool IsValid() const;

    static int GetClassNumUserIDs(int iClassType);

    virtual bool CopyFrom(const VTPropertyGroupAPI& source);

private:
    VTIntArray m_userIDs;
};
