/*
 * Builds the records that carry a query's answer and the frame and transform types that go with
 * them. Each VTDataValue names what its values belong to and holds one or three floats. The
 * collection keeps its own heap copy of each record, in the order added, and can delete a tail of
 * records so a failed query leaves no partial answer.
 */
#include "VTODataValueCollection.h"

#include "VTOAlloc.h"

VTReferenceFrame::VTReferenceFrame()
    : m_iKind(0), m_origin(), m_axis(VTZAxis), m_iReserved1(0), m_iReserved2(0) {}

VTReferenceFrame::~VTReferenceFrame() {}

VTResultTransform::VTResultTransform() : m_active(0) {}

VTResultTransform::~VTResultTransform() {}

// Every ID starts at -1 and subItem at 255, which marks it as unused.
VTDataValue::VTDataValue()
    : modelID(-1), resultID(-1), otherID(-1), stateID(-1), partID(-1), item(-1), subItem(255) {}

void VTDataValue::SetVector(const VTVector& vec) {
    // If the three slots cannot be allocated, the values stay as they were.
    if (!values.Alloc(3, -1, true)) return;
    values.Set(0, vec.x);
    values.Set(1, vec.y);
    values.Set(2, vec.z);
}

VTDataValueCollection::VTDataValueCollection() : VTErrorBase(false) { SetClassTag("VTDataValueCollection"); }

VTDataValueCollection::~VTDataValueCollection() {
    int iCount = m_records.GetNumItems(true);
    for (int i = 0; i < iCount; ++i) delete m_records.GetAt(i);
}

int VTDataValueCollection::AddValue(const VTDataValue& value) {
    // Fields are copied one by one into a new record that the collection owns.
    VTDataValue* pRecord = VTNew<VTDataValue>();
    bool bOk = pRecord != nullptr;
    if (bOk) {
        pRecord->modelID = value.modelID;
        pRecord->resultID = value.resultID;
        pRecord->otherID = value.otherID;
        pRecord->stateID = value.stateID;
        pRecord->partID = value.partID;
        pRecord->item = value.item;
        pRecord->subItem = value.subItem;
        pRecord->values = value.values;
        // A copied value array shorter than its source means the copy could not allocate; that is
        // reported as an allocation error.
        bOk = pRecord->values.GetNumItems() == value.values.GetNumItems();
    }
    if (!bOk) {
        delete pRecord;
        SetAllocError(VTErrorLocation("VTODataValueCollection", "VTDataValueCollection::AddValue()", __LINE__));
        return -1;
    }
    int iIndex = m_records.Add(pRecord);
    // If the record cannot be appended it is freed, and -1 is returned without an error being set.
    if (iIndex < 0) delete pRecord;
    return iIndex;
}

void VTDataValueCollection::RemoveValuesFrom(int first) {
    // A negative start counts as 0 and deletes every record; deleting from the end keeps earlier
    // indices stable.
    if (first < 0) first = 0;
    const int count = m_records.GetNumItems(true);
    for (int i = count - 1; i >= first; --i) {
        delete m_records.GetAt(i);
        m_records.RemoveAt(i);
    }
}
