// The reference frame and result transform carried by every data interface,
// and the value collection that receives the answer of a query.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOVector.h"

// A frame of reference in which results could be expressed: a kind, an
// origin and an axis.
class VTReferenceFrame {
public:
    VTReferenceFrame();
    virtual ~VTReferenceFrame();

    int GetKind() const { return m_iKind; }
    void SetKind(int iKind) { m_iKind = iKind; }
    const VTVector& GetOrigin() const { return m_origin; }
    void SetOrigin(const VTVector& origin) { m_origin = origin; }
    const VTVector& GetAxis() const { return m_axis; }
    void SetAxis(const VTVector& axis) { m_axis = axis; }

private:
    int m_iKind;
    VTVector m_origin;
    VTVector m_axis;
    int m_iReserved1;
    int m_iReserved2;
};

// The transform of a data interface: a reference frame and whether it is in
// use. Nothing in the engine activates it; readers and clients may.
class VTResultTransform {
public:
    VTResultTransform();
    virtual ~VTResultTransform();

    VTReferenceFrame& GetFrame() { return m_frame; }
    const VTReferenceFrame& GetFrame() const { return m_frame; }
    bool IsActive() const { return m_active != 0; }
    void SetActive(bool bActive) { m_active = bActive ? 1 : 0; }

private:
    VTReferenceFrame m_frame;
    VTubyte m_active;
};

// One record of a query answer: what the values belong to, and the values
// (one for a scalar query, three for a vector query).
class VTDataValue {
public:
    VTDataValue();

    void AddValue(float fValue) { values.Set(values.GetNumItems(), fValue); }
    void SetVector(const VTVector& vec);

    int modelID;
    int resultID;
    int otherID;  // left -1 by the readers of this system
    int stateID;
    int partID;
    int item;        // the item's ID
    VTubyte subItem;  // 255: none; the local node for element-node items
    VTFloatArray values;
};

// The records of a query answer, in the order in which they were added.
class VTDataValueCollection : public VTObject, public VTErrorBase {
public:
    VTDataValueCollection();
    ~VTDataValueCollection() override;

    VTDataValueCollection(const VTDataValueCollection&) = delete;
    VTDataValueCollection& operator=(const VTDataValueCollection&) = delete;

    // Appends a copy of the record; its index, or -1 without memory.
    int AddValue(const VTDataValue& value);

    int GetNumValues() const { return m_records.GetNumItems(true); }
    // Deletes the records from index `first` on (a query that fails takes
    // back what it added).
    void RemoveValuesFrom(int first);
    const VTDataValue* GetValue(int iIndex) const { return m_records.GetAt(iIndex); }

private:
    VTOArray<VTDataValue*, VTDataValue*> m_records;
};
