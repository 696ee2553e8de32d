// Small helpers the block readers and writers share: looking up a data entry
// named in a descriptor, appending a record made by the reader, and the
// integer lists of child elements.
#pragma once

#include <memory>

#include "VTOVTFxBlocks.h"

namespace vtfxblock {

// A data entry named in a descriptor: found, absent, or named illegally (the
// database then holds the error).
enum FileLookup { FILE_FOUND, FILE_ABSENT, FILE_BAD };

inline FileLookup LookUpFile(VTFxDatabase* database, const TiXmlElement* element, const char* childName,
                             VTString* name, int* numItems, VTString* idName) {
    const bool hadError = database->HasError();
    const bool found = VTString(childName).Compare("File") == 0
                           ? database->ReadFileElement(element, name, numItems, idName)
                           : database->ReadFileInfo(element, childName, name, numItems);
    if (found) return FILE_FOUND;
    return !hadError && database->HasError() ? FILE_BAD : FILE_ABSENT;
}

// Appends a record the caller made; the record is deleted when the list
// cannot grow.
template <class T>
bool AppendRecord(VTFxRecordList<T>& list, std::unique_ptr<T>& record) {
    if (list.Add(record.get()) < 0) return false;
    record.release();
    return true;
}

// The integer list of the element's child named `name`; true when absent.
inline bool ReadChildIntList(const TiXmlElement* parent, const char* name, VTIntArray* values) {
    return VTXmlElement::ReadIntList(VTXmlElement::FirstChildElement(parent, name), values);
}

// A child element holding the list as Value0, Value1, ...; with `always`
// also for an empty list, else none then.
inline bool WriteChildIntList(TiXmlElement* parent, const char* name, const VTIntArray& values,
                              bool always = false) {
    if (values.GetNumItems() == 0 && !always) return true;
    VTXmlElement* child = VTXmlElement::AddChildElement(parent, name, VTString());
    return child && VTXmlElement::WriteIntList(child, values);
}

}  // namespace vtfxblock
