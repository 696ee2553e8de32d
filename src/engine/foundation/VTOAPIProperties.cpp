/*
 * Builds one process-wide table of property descriptors (ID, data type, name, default text,
 * description) and answers lookups by ID. The first GetInstance call constructs it. The
 * constructor first adds a descriptor for each table row whose class is listed by
 * VTPropertyClassAt, in class order, with data type 0. It then replaces each type with one read
 * from the name. Lookups scan the array linearly, and the namespace-scope pointer at the end
 * forces construction during static initialisation.
 */
#include "VTOAPIProperties.h"

#include <cstring>

#include "VTOAPIPropertiesTable.h"
#include "VTOAlloc.h"

namespace {

// The letter pairs that stand second in property names, with their types.
struct TypePair {
    const char* letters;
    int dataType;
};
const TypePair s_typePairs[] = {
    {"PI", 1}, {"PF", 2}, {"PB", 3}, {"PS", 6}, {"PV", 4}, {"PM", 5}, {"PR", 8},
    {"PC", 7}, {"PT", 11}, {"PA", 12}, {"PP", 9}, {"PN", 9}, {"PG", 9},
};

// A text copy that tells whether it succeeded: a non-empty source must come
// out whole.
bool CopyText(VTString& target, const char* source) {
    // A null source counts as length 0, so the copy succeeds only if the target comes out empty.
    target = source;
    const size_t length = source ? std::strlen(source) : 0;
    return static_cast<size_t>(target.GetLength()) == length;
}

// The program's table: filled when it is made.
class VTGlobalAPIProperties : public VTAPIProperties {
public:
    VTGlobalAPIProperties() {
        AddAllProperties();
        SetTypesFromNames();
    }
};

}  // namespace

VTAPIProperties::VTAPIProperties() : VTObject() {
    SetClassTag("VTAPIProperties");
}

VTAPIProperties::~VTAPIProperties() {
    // The array holds raw pointers allocated by AddProperty, so each is deleted before Clear drops
    // them.
    const int n = m_properties.GetNumItems(true);
    for (int i = 0; i < n; ++i) delete m_properties.GetAt(i);
    m_properties.Clear();
}

VTAPIProperties* VTAPIProperties::GetInstance() {
    // A function-local static: whoever asks first, even another static
    // object's constructor, gets the complete table.
    static VTGlobalAPIProperties s_table;
    return &s_table;
}

bool VTAPIProperties::AddProperty(int id, int dataType, const char* name,
                                  const char* defaultText, const char* description) {
    VTAPIPropertyInfo* info = VTNew<VTAPIPropertyInfo>(id, dataType);
    if (!info) {
        VTAllocError("VTAPIProperties::AddProperty()", "VTOProperties", __LINE__);
        return false;
    }
    // On any failed copy or add, the half-built descriptor is deleted, so the array never keeps a
    // partial entry.
    if (!CopyText(info->m_name, name) || !CopyText(info->m_default, defaultText) ||
        !CopyText(info->m_description, description)) {
        VTAllocError("VTAPIProperties::AddProperty()", "VTOProperties", __LINE__);
        delete info;
        return false;
    }
    if (m_properties.Add(info) < 0) {  // the array reports the failure
        delete info;
        return false;
    }
    return true;
}

void VTAPIProperties::AddAllProperties() {
    int numClassRows = 0;
    const VTAPIPropertyClassRows* classRows = VTAPIPropertyTableClassRows(&numClassRows);
    for (int c = 0; c < VTPropertyClassCount(); ++c) {
        const int classID = VTPropertyClassAt(c)->classID;
        for (int k = 0; k < numClassRows; ++k) {
            if (classRows[k].classID != classID) continue;
            for (int r = 0; r < classRows[k].numRows; ++r) {
                const VTAPIPropertyRow& row = classRows[k].rows[r];
                // The type is left 0 here because SetTypesFromNames sets it afterwards. A row that
                // fails to add is skipped without stopping the loop.
                AddProperty(row.id, 0, row.name, row.defaultText, row.description);
            }
        }
    }
}

int VTAPIProperties::DataTypeFromName(const char* name) {
    if (!name) return 0;
    const char* first = std::strchr(name, '_');
    if (!first) return 0;
    const char* second = first + 1;
    const char* end = std::strchr(second, '_');
    // The second name part runs from the first underscore to the next one or to the end. For
    // example, "X_PF_Y" gives "PF" with length 2, which matches type 2. "X_PFY" has length 3 and
    // gives 0, and a name without '_' also gives 0.
    const size_t length = end ? static_cast<size_t>(end - second) : std::strlen(second);
    for (const TypePair& pair : s_typePairs) {
        // PP, PN and PG all give type 9.
        if (length == 2 && std::strncmp(second, pair.letters, 2) == 0) return pair.dataType;
    }
    return 0;
}

void VTAPIProperties::SetTypesFromNames() {
    const int n = m_properties.GetNumItems(true);
    for (int i = 0; i < n; ++i) {
        VTAPIPropertyInfo* info = m_properties.GetAt(i);
        if (info) info->m_iDataType = DataTypeFromName(info->m_name.GetStr());
    }
}

const VTAPIPropertyInfo* VTAPIProperties::FindProperty(int id) const {
    const int n = m_properties.GetNumItems(true);
    for (int i = 0; i < n; ++i) {
        const VTAPIPropertyInfo* info = m_properties.GetAt(i);
        // If IDs repeat, the first descriptor wins here, while GetPropertyName returns the last.
        if (info && info->m_iID == id) return info;
    }
    return nullptr;
}

int VTAPIProperties::GetPropertyDataType(int id) const {
    const VTAPIPropertyInfo* info = FindProperty(id);
    return info ? info->m_iDataType : 0;
}

VTString VTAPIProperties::GetPropertyName(int id) const {
    // Every descriptor with the ID overwrites the result, so the last wins.
    const VTAPIPropertyInfo* found = nullptr;
    const int n = m_properties.GetNumItems(true);
    for (int i = 0; i < n; ++i) {
        const VTAPIPropertyInfo* info = m_properties.GetAt(i);
        if (info && info->m_iID == id) found = info;
    }
    return found ? found->m_name : VTString("");
}

VTString VTAPIProperties::LookupPropertyName(int id) {
    const VTAPIPropertyInfo* info = GetInstance()->FindProperty(id);
    // Unlike GetPropertyName, this static form always asks the process-wide table and returns
    // "N/A" rather than an empty string for an unknown ID.
    return info ? info->m_name : VTString("N/A");
}

VTString VTAPIProperties::GetClassName(int classID) {
    return VTString(VTPropertyClassName(classID));
}

namespace {
// Builds the table while the static objects are initialised, before main.
VTAPIProperties* const s_startupTable = VTAPIProperties::GetInstance();
}  // namespace
