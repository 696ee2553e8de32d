/*
 * Stores typed property values as byte images in a growable byte array tagged with a type code,
 * and collects them into trees of VTPropertyGroup. Typed setters write a fixed-size image through
 * SetFixed and WriteBytes, and getters read it back, returning their own defaults when too few
 * bytes are stored. An object value stores a reference-counted address: it is counted up when set
 * and released when it is replaced, assigned over or destroyed. A group keeps its values in one
 * array and its sub-groups in a counted list, and Copy rebuilds a deep copy. VTPropertyGroupAPI
 * adds a list of user IDs whose length follows the class type.
 */
#include "VTOProperties.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "VTOAlloc.h"

namespace {

// The source name passed to VTAllocError when a value cannot be allocated.
const char* const kSourceFile = "VTOProperties";

// Fixed-size text under construction; every text form fits comfortably (the
// longest, a matrix, is sixteen numbers of at most 15 characters each).
struct TextBuffer {
    // Append keeps length at 1023 or less, so the terminator always fits.
    char text[1024];
    size_t length = 0;

    TextBuffer() { text[0] = 0; }
    void Append(const char* s, size_t n) {
        // Text beyond the buffer is dropped silently: n is cut to the room left before the
        // terminator.
        if (n > sizeof(text) - 1 - length) n = sizeof(text) - 1 - length;
        std::memcpy(text + length, s, n);
        length += n;
        text[length] = 0;
    }
    void Append(const char* s) { Append(s, std::strlen(s)); }
    void Append(char c) { Append(&c, 1); }
};

// The text forms print exponents with at least three digits ("1.000000e+000",
// "1e+030"), as the files exchanged with other installations always had them.
// The C library here prints two, so a short exponent gets leading zeros.
void AppendNumberPadded(TextBuffer& out, const char* number) {
    // Example: "1.000000e+00" has the sign '+' and two digits, so "1.000000e+" is copied, one '0'
    // is added and then "00", giving "1.000000e+000". Numbers without an exponent, or with three
    // or more exponent digits, pass through unchanged.
    const char* e = std::strpbrk(number, "eE");
    if (!e || (e[1] != '+' && e[1] != '-')) {
        out.Append(number);
        return;
    }
    const char* digits = e + 2;
    size_t numDigits = std::strspn(digits, "0123456789");
    out.Append(number, static_cast<size_t>(digits - number));
    for (size_t i = numDigits; i < 3; ++i) out.Append('0');
    out.Append(digits);
}

void AppendE(TextBuffer& out, double value) {
    char buf[512];
    // %e always writes an exponent, so every number written here gets a padded exponent.
    std::snprintf(buf, sizeof(buf), "%e", value);
    AppendNumberPadded(out, buf);
}

void AppendG(TextBuffer& out, double value) {
    char buf[512];
    // %g writes an exponent only for very large or very small magnitudes: 0.5 stays "0.5", while
    // 1e30 becomes "1e+30" and then "1e+030".
    std::snprintf(buf, sizeof(buf), "%g", value);
    AppendNumberPadded(out, buf);
}

}  // namespace

// ---------------------------------------------------------------------------
// VTPropertyValue
// ---------------------------------------------------------------------------

VTPropertyValue::VTPropertyValue(int ID) : m_iID(ID), m_iDataType(VT_PROP_TYPE_UNDEFINED) {}

// The object is released before the bytes are freed, because its address is read from those bytes.
VTPropertyValue::~VTPropertyValue() {
    ReleaseHeldObject();
    m_data.Free();
}

// Reads the stored address back out of the byte image; it stays null when fewer bytes than a
// pointer are stored.
VTRefCountClass* VTPropertyValue::HeldObject() const {
    if (m_iDataType != VT_PROP_TYPE_OBJECT) return nullptr;
    VTRefCountClass* pObject = nullptr;
    ReadFixed(&pObject, static_cast<int>(sizeof(pObject)));
    return pObject;
}

void VTPropertyValue::ReleaseHeldObject() {
    VTRefCountClass* pObject = HeldObject();
    if (pObject) VTRefCountClass::Release(pObject);
}

// Writes the bytes at the start of the value; the byte count becomes the new
// value's size, so no bytes of an earlier, longer value stay behind it. The
// buffer is kept when it is large enough.
bool VTPropertyValue::WriteBytes(const void* pBytes, int iSize) {
    // The buffer is grown to the larger of its capacity and the new size and never shrunk.
    // Example: with capacity 64, writing 4 bytes keeps the capacity at 64.
    int iCapacity = m_data.GetCapacity();
    if (!m_data.Alloc(iCapacity >= iSize ? iCapacity : iSize, -1, false)) return false;
    return m_data.SetValues(static_cast<const VTubyte*>(pBytes), iSize, 0);
}

bool VTPropertyValue::SetFixed(const void* pBytes, int iSize, int iDataType) {
    // The new bytes overwrite any stored address, so the object it names must be released first.
    ReleaseHeldObject();
    if (!WriteBytes(pBytes, iSize)) {
        // The type becomes undefined on failure, so the getters never read leftover bytes as the
        // old type.
        m_iDataType = VT_PROP_TYPE_UNDEFINED;
        return false;
    }
    m_iDataType = iDataType;
    return true;
}

bool VTPropertyValue::ReadFixed(void* pOut, int iSize) const {
    // On a short value pOut is left untouched; the getters rely on this to return the defaults
    // they set up beforehand.
    if (m_data.GetNumItems() < iSize) return false;
    std::memcpy(pOut, m_data.GetData(), static_cast<size_t>(iSize));
    return true;
}

bool VTPropertyValue::SetInt(int iValue) {
    return SetFixed(&iValue, static_cast<int>(sizeof(iValue)), VT_PROP_TYPE_INT);
}

bool VTPropertyValue::SetFloat(float fValue) {
    return SetFixed(&fValue, static_cast<int>(sizeof(fValue)), VT_PROP_TYPE_FLOAT);
}

bool VTPropertyValue::SetBool(bool bValue) {
    // A bool is stored as one byte, 0 or 1; GetBool takes any nonzero byte as true.
    VTubyte b = bValue ? 1 : 0;
    return SetFixed(&b, 1, VT_PROP_TYPE_BOOL);
}

bool VTPropertyValue::SetVector(const VTVector& vec) {
    float xyz[3] = {vec.x, vec.y, vec.z};
    return SetFixed(xyz, static_cast<int>(sizeof(xyz)), VT_PROP_TYPE_VECTOR);
}

bool VTPropertyValue::SetMatrix(const VTMatrix4& mat) {
    static_assert(sizeof(VTMatrix4) == 16 * sizeof(float), "a matrix is sixteen floats");
    return SetFixed(&mat, static_cast<int>(sizeof(VTMatrix4)), VT_PROP_TYPE_MATRIX);
}

// The terminator is stored with the text: "abc" takes 4 bytes, and an empty string takes one zero
// byte.
bool VTPropertyValue::SetString(const VTString& sValue) {
    ReleaseHeldObject();
    // The type is set before the write and undone below when the write fails.
    m_iDataType = VT_PROP_TYPE_STRING;
    int iLength = sValue.GetLength();
    bool bOk;
    if (iLength > 0) {
        bOk = WriteBytes(sValue.GetStr(), iLength + 1);
    } else {
        VTubyte zero = 0;
        bOk = WriteBytes(&zero, 1);
    }
    if (!bOk) {
        m_iDataType = VT_PROP_TYPE_UNDEFINED;
        return false;
    }
    return true;
}

bool VTPropertyValue::SetColor(const VTColorUbyte& color) {
    VTubyte rgb[3] = {color.red, color.green, color.blue};
    return SetFixed(rgb, 3, VT_PROP_TYPE_COLOR);
}

bool VTPropertyValue::SetResultID(const VTResultID& resultID) {
    int ids[2] = {resultID.resultID, resultID.sectionID};
    return SetFixed(ids, static_cast<int>(sizeof(ids)), VT_PROP_TYPE_RESULT_ID);
}

bool VTPropertyValue::SetObject(VTRefCountClass* pObject) {
    // Setting the object already held returns early. Releasing first could drop its last reference
    // before the AddRef below.
    if (m_iDataType == VT_PROP_TYPE_OBJECT && m_data.GetNumItems() >= static_cast<int>(sizeof(pObject)) &&
        HeldObject() == pObject) {
        return true;
    }
    ReleaseHeldObject();
    // The old image is freed before the address is written into a fresh buffer.
    m_data.Free();
    if (!WriteBytes(&pObject, static_cast<int>(sizeof(pObject)))) {
        m_iDataType = VT_PROP_TYPE_UNDEFINED;
        return false;
    }
    // The count is raised only after the address is stored, so a failed write takes no reference.
    VTRefCountClass::AddRef(pObject);
    m_iDataType = VT_PROP_TYPE_OBJECT;
    return true;
}

bool VTPropertyValue::SetRawData(const VTubyte* pBytes, int iCount) {
    // A negative count, or a positive count without bytes, is refused and leaves the value as it
    // was.
    if (iCount < 0 || (iCount > 0 && !pBytes)) return false;
    // A zero count gives a raw value with no bytes: GetRawData then returns null with a count of
    // 0.
    if (iCount == 0) {
        ReleaseHeldObject();
        m_data.Free();
        m_iDataType = VT_PROP_TYPE_RAW;
        return true;
    }
    return SetFixed(pBytes, iCount, VT_PROP_TYPE_RAW);
}

bool VTPropertyValue::SetFloat4(const VTVector4& vec) {
    float xyzw[4] = {vec.x, vec.y, vec.z, vec.w};
    return SetFixed(xyzw, static_cast<int>(sizeof(xyzw)), VT_PROP_TYPE_FLOAT4);
}

bool VTPropertyValue::SetPartItem(const VTSelectItemKey& key) {
    // The key's own image with its padding zeroed, so that equal keys give
    // equal bytes.
    VTubyte image[sizeof(VTSelectItemKey)];
    std::memset(image, 0, sizeof(image));
    VTSelectItemKey* pImage = reinterpret_cast<VTSelectItemKey*>(image);
    std::memcpy(&pImage->part.geometryID, &key.part.geometryID, sizeof(int));
    std::memcpy(&pImage->part.partID, &key.part.partID, sizeof(int));
    std::memcpy(&pImage->part.stateID, &key.part.stateID, sizeof(int));
    std::memcpy(&pImage->part.modelID, &key.part.modelID, sizeof(int));
    std::memcpy(&pImage->itemIndex, &key.itemIndex, sizeof(int));
    // subIndex is copied as one byte.
    std::memcpy(&pImage->subIndex, &key.subIndex, 1);
    return SetFixed(image, static_cast<int>(sizeof(image)), VT_PROP_TYPE_PART_ITEM);
}

// The getters check only the byte count, not the type. An int read from a float value is the
// float's bit pattern, and a short value yields 0.
int VTPropertyValue::GetInt() const {
    int i = 0;
    ReadFixed(&i, static_cast<int>(sizeof(i)));
    return i;
}

float VTPropertyValue::GetFloat() const {
    float f = 0.0f;
    ReadFixed(&f, static_cast<int>(sizeof(f)));
    return f;
}

bool VTPropertyValue::GetBool() const {
    VTubyte b = 0;
    ReadFixed(&b, 1);
    return b != 0;
}

VTVector VTPropertyValue::GetVector() const {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    ReadFixed(xyz, static_cast<int>(sizeof(xyz)));
    return VTVector(xyz[0], xyz[1], xyz[2]);
}

VTMatrix4 VTPropertyValue::GetMatrix() const {
    VTMatrix4 mat;
    ReadFixed(&mat, static_cast<int>(sizeof(mat)));
    return mat;
}

// An empty buffer gives an empty string.
VTString VTPropertyValue::GetString() const {
    int iCount = m_data.GetNumItems();
    if (iCount <= 0) return VTString("");
    const char* p = reinterpret_cast<const char*>(m_data.GetData());
    // The text ends at its terminator, or at the end of the bytes when a
    // value without one was stored.
    size_t len = strnlen(p, static_cast<size_t>(iCount));
    VTString s;
    s.Set(p, static_cast<int>(len));
    return s;
}

VTColorUbyte VTPropertyValue::GetColor() const {
    VTubyte rgb[3] = {0, 0, 0};
    ReadFixed(rgb, 3);
    return VTColorUbyte(rgb[0], rgb[1], rgb[2]);
}

VTResultID VTPropertyValue::GetResultID() const {
    // A value shorter than two ints reads as (-1, -1).
    int ids[2] = {-1, -1};
    ReadFixed(ids, static_cast<int>(sizeof(ids)));
    return VTResultID(ids[0], ids[1]);
}

VTRefCountClass* VTPropertyValue::GetObject() const {
    // Only an object value holds an address: the bytes of a value of another
    // type (a vector read from a file under an image's ID, say) are none.
    return HeldObject();
}

VTVector4 VTPropertyValue::GetFloat4() const {
    float xyzw[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ReadFixed(xyzw, static_cast<int>(sizeof(xyzw)));
    return VTVector4(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
}

VTSelectItemKey VTPropertyValue::GetPartItem() const {
    VTSelectItemKey key;
    // A value shorter than a key returns a default-constructed key.
    if (m_data.GetNumItems() < static_cast<int>(sizeof(VTSelectItemKey))) return key;
    const VTSelectItemKey* pImage = reinterpret_cast<const VTSelectItemKey*>(m_data.GetData());
    std::memcpy(&key.part.geometryID, &pImage->part.geometryID, sizeof(int));
    std::memcpy(&key.part.partID, &pImage->part.partID, sizeof(int));
    std::memcpy(&key.part.stateID, &pImage->part.stateID, sizeof(int));
    std::memcpy(&key.part.modelID, &pImage->part.modelID, sizeof(int));
    std::memcpy(&key.itemIndex, &pImage->itemIndex, sizeof(int));
    std::memcpy(&key.subIndex, &pImage->subIndex, 1);
    return key;
}

const VTubyte* VTPropertyValue::GetRawData(int* piCount) const {
    int iCount = m_data.GetNumItems();
    if (piCount) *piCount = iCount;
    // The count is written even when it is 0, and then null is returned instead of the buffer.
    return iCount > 0 ? m_data.GetData() : nullptr;
}

VTPropertyValue& VTPropertyValue::operator=(const VTPropertyValue& other) {
    if (this == &other) return *this;

    // The new object is counted up before the old one is released. When both values hold the same
    // object, its count never reaches zero in between.
    VTRefCountClass* pNewObject = other.HeldObject();
    VTRefCountClass* pOldObject = HeldObject();
    VTRefCountClass::AddRef(pNewObject);

    // The ID is copied along with the type and the bytes.
    m_iID = other.m_iID;
    bool bOk = true;
    int iCount = other.m_data.GetNumItems();
    if (iCount <= 0) {
        m_data.Free();
    } else {
        bOk = WriteBytes(other.m_data.GetData(), iCount);
    }
    if (bOk) {
        m_iDataType = other.m_iDataType;
    } else {
        // Without the bytes the copy cannot stand for the source's type.
        m_iDataType = VT_PROP_TYPE_UNDEFINED;
        // The copy does not hold the source's object after a failed write, so the extra count
        // taken above is given back.
        VTRefCountClass::Release(pNewObject);
    }
    VTRefCountClass::Release(pOldObject);
    return *this;
}

// Compares the ID, the type and the bytes. Object values therefore compare by address, and strings
// compare with their terminator.
bool VTPropertyValue::operator!=(const VTPropertyValue& other) const {
    if (m_iID != other.m_iID || m_iDataType != other.m_iDataType) return true;
    int iCount = m_data.GetNumItems();
    if (iCount != other.m_data.GetNumItems()) return true;
    if (iCount <= 0) return false;
    return std::memcmp(m_data.GetData(), other.m_data.GetData(), static_cast<size_t>(iCount)) != 0;
}

VTString VTPropertyValue::GetText() const {
    TextBuffer text;
    char buf[512];
    // Forms that fit one printf are returned at once; forms made in the text buffer break out to
    // the final return.
    switch (m_iDataType) {
        case VT_PROP_TYPE_UNDEFINED:
            return VTString("Undefined");
        case VT_PROP_TYPE_INT:
            std::snprintf(buf, sizeof(buf), "%d", GetInt());
            return VTString(buf);
        case VT_PROP_TYPE_FLOAT:
            AppendG(text, static_cast<double>(GetFloat()));
            break;
        case VT_PROP_TYPE_BOOL:
            return VTString(GetBool() ? "TRUE" : "FALSE");
        case VT_PROP_TYPE_VECTOR: {
            VTVector v = GetVector();
            AppendE(text, static_cast<double>(v.x));
            text.Append(' ');
            AppendE(text, static_cast<double>(v.y));
            text.Append(' ');
            AppendE(text, static_cast<double>(v.z));
            break;
        }
        case VT_PROP_TYPE_MATRIX: {
            // A short value prints as zeros, since ReadFixed leaves the array untouched.
            float m[16] = {0.0f};
            ReadFixed(m, static_cast<int>(sizeof(m)));
            for (int i = 0; i < 16; ++i) {
                AppendE(text, static_cast<double>(m[i]));
                // Every number, the last one included, is followed by a space.
                text.Append(' ');
            }
            break;
        }
        case VT_PROP_TYPE_STRING:
            return GetString();
        case VT_PROP_TYPE_COLOR: {
            VTColorUbyte c = GetColor();
            std::snprintf(buf, sizeof(buf), "%d %d %d", c.red, c.green, c.blue);
            return VTString(buf);
        }
        case VT_PROP_TYPE_RESULT_ID: {
            VTResultID r = GetResultID();
            std::snprintf(buf, sizeof(buf), "%d %d", r.resultID, r.sectionID);
            return VTString(buf);
        }
        case VT_PROP_TYPE_OBJECT:
            // Property documents are shared between users and machines: they
            // get no heap address, only whether an object is held.
            return VTString(GetObject() ? "1" : "0");
        case VT_PROP_TYPE_RAW:
            std::snprintf(buf, sizeof(buf), "Raw: %d bytes", m_data.GetNumItems());
            return VTString(buf);
        case VT_PROP_TYPE_FLOAT4: {
            VTVector4 v = GetFloat4();
            std::snprintf(buf, sizeof(buf), "%f %f  %f %f", static_cast<double>(v.x), static_cast<double>(v.y),
                          static_cast<double>(v.z), static_cast<double>(v.w));
            return VTString(buf);
        }
        case VT_PROP_TYPE_PART_ITEM: {
            VTSelectItemKey k = GetPartItem();
            std::snprintf(buf, sizeof(buf), "%d %d %d %d %d %d", k.part.partID, k.part.geometryID, k.part.stateID,
                          k.part.modelID, k.itemIndex, static_cast<int>(k.subIndex));
            return VTString(buf);
        }
        default:
            return VTString("Unknown datatype");
    }
    return VTString(text.text);
}

// ---------------------------------------------------------------------------
// Arrays of values (owned) and sub-groups (counted)
// ---------------------------------------------------------------------------

VTPropertyValueIPArray::~VTPropertyValueIPArray() {}

VTPropertyGroupIPArray::~VTPropertyGroupIPArray() {}

// ---------------------------------------------------------------------------
// VTPropertyGroup
// ---------------------------------------------------------------------------

VTPropertyGroup::VTPropertyGroup(int ID, int iClassType)
    : m_iClassType(iClassType), m_iID(ID), m_pSubGroups(nullptr) {
    // The class tag is set before the sub-group list is allocated.
    SetClassTag("VTPropertyGroup");
    // Without memory for the list the group lives without sub-groups: adding
    // one then fails.
    m_pSubGroups = VTNew<VTPropertyGroupIPArray>();
}

VTPropertyGroup::~VTPropertyGroup() {
    // Sub-groups first (deleting the list releases each of them); the values
    // go with the value array.
    delete m_pSubGroups;
    m_pSubGroups = nullptr;
    m_values.SetSize(0);
}

// Returns the first value with the ID. Null entries are skipped.
VTPropertyValue* VTPropertyGroup::FindProperty(int iPropertyID) const {
    int iCount = m_values.GetNumItems(true);
    for (int i = 0; i < iCount; ++i) {
        VTPropertyValue* pValue = m_values.GetAt(i);
        if (pValue && pValue->GetID() == iPropertyID) return pValue;
    }
    return nullptr;
}

// With bReuse false a new value is always appended, so several values can share one ID, as the
// array setters need. A value that cannot be appended is deleted again.
VTPropertyValue* VTPropertyGroup::AddCreateProperty(int iPropertyID, bool bReuse) {
    if (bReuse) {
        VTPropertyValue* pExisting = FindProperty(iPropertyID);
        if (pExisting) return pExisting;
    }
    VTPropertyValue* pValue = VTNew<VTPropertyValue>(iPropertyID);
    if (!pValue) {
        VTAllocError("VTPropertyGroup::AddCreateProperty()", kSourceFile, 1574);
        return nullptr;
    }
    if (m_values.Add(pValue) < 0) {
        delete pValue;
        return nullptr;
    }
    return pValue;
}

bool VTPropertyGroup::ReserveProperties(int n) {
    if (n <= 0) return true;
    // Room for n values beyond the current count, summed in 64 bits. Example: 10 values and n = 5
    // reserve 15, and a sum above INT_MAX fails.
    const long long wanted = static_cast<long long>(m_values.GetNumItems()) + n;
    return wanted <= INT_MAX && m_values.Reserve(static_cast<int>(wanted));
}

bool VTPropertyGroup::SetInt(int iPropertyID, int iValue, bool bReuse) {
    // With bReuse true the first value with the ID is overwritten. A false result means either the
    // value could not be created or its bytes could not be written.
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetInt(iValue);
}

bool VTPropertyGroup::SetFloat(int iPropertyID, float fValue, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetFloat(fValue);
}

bool VTPropertyGroup::SetBool(int iPropertyID, bool bValue, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetBool(bValue);
}

bool VTPropertyGroup::SetVector(int iPropertyID, const VTVector& vec, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetVector(vec);
}

bool VTPropertyGroup::SetMatrix(int iPropertyID, const VTMatrix4& mat, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetMatrix(mat);
}

bool VTPropertyGroup::SetString(int iPropertyID, const VTString& sValue, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetString(sValue);
}

bool VTPropertyGroup::SetColor(int iPropertyID, const VTColorUbyte& color, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetColor(color);
}

bool VTPropertyGroup::SetResultID(int iPropertyID, const VTResultID& resultID, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetResultID(resultID);
}

bool VTPropertyGroup::SetObject(int iPropertyID, VTRefCountClass* pObject, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetObject(pObject);
}

bool VTPropertyGroup::SetFloat4(int iPropertyID, const VTVector4& vec, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetFloat4(vec);
}

bool VTPropertyGroup::SetPartItem(int iPropertyID, const VTSelectItemKey& key, bool bReuse) {
    VTPropertyValue* pValue = AddCreateProperty(iPropertyID, bReuse);
    return pValue && pValue->SetPartItem(key);
}

// Appends one value per element, all under the same ID. A null array fails, an empty one adds
// nothing and succeeds, and a failure partway keeps the values already appended.
bool VTPropertyGroup::SetIntArray(int iPropertyID, const VTIntArray* pArray) {
    if (!pArray) return false;
    int iCount = pArray->GetNumItems();
    for (int i = 0; i < iCount; ++i) {
        VTPropertyValue* pValue = AddCreateProperty(iPropertyID, false);
        if (!pValue || !pValue->SetInt((*pArray)[i])) return false;
    }
    return true;
}

bool VTPropertyGroup::SetStringArray(int iPropertyID, const VTStringArray* pArray) {
    if (!pArray) return false;
    int iCount = pArray->GetNumItems();
    for (int i = 0; i < iCount; ++i) {
        VTPropertyValue* pValue = AddCreateProperty(iPropertyID, false);
        if (!pValue || !pValue->SetString((*pArray)[i])) return false;
    }
    return true;
}

bool VTPropertyGroup::SetResultIDArray(int iPropertyID, const VTResultIDArray* pArray) {
    if (!pArray) return false;
    int iCount = pArray->GetNumItems();
    for (int i = 0; i < iCount; ++i) {
        VTPropertyValue* pValue = AddCreateProperty(iPropertyID, false);
        if (!pValue || !pValue->SetResultID(pArray->Get(i))) return false;
    }
    return true;
}

int VTPropertyGroup::GetInt(int iPropertyID, int iDefault) const {
    // The default is used only when the ID is absent; a value with too few bytes yields the value
    // getter's 0 instead.
    const VTPropertyValue* pValue = FindProperty(iPropertyID);
    return pValue ? pValue->GetInt() : iDefault;
}

float VTPropertyGroup::GetFloat(int iPropertyID, float fDefault) const {
    const VTPropertyValue* pValue = FindProperty(iPropertyID);
    return pValue ? pValue->GetFloat() : fDefault;
}

VTVector VTPropertyGroup::GetVector(int iPropertyID, const VTVector& defaultValue) const {
    const VTPropertyValue* pValue = FindProperty(iPropertyID);
    return pValue ? pValue->GetVector() : defaultValue;
}

VTColorUbyte VTPropertyGroup::GetColor(int iPropertyID, const VTColorUbyte& defaultValue) const {
    const VTPropertyValue* pValue = FindProperty(iPropertyID);
    return pValue ? pValue->GetColor() : defaultValue;
}

bool VTPropertyGroup::RemoveProperty(int iPropertyID) {
    // One pass: every match is deleted and the others move down once, in
    // order, so that removing many values of a long list takes time in step
    // with the list.
    const int iCount = m_values.GetNumItems(true);
    int iKept = 0;
    for (int i = 0; i < iCount; ++i) {
        VTPropertyValue* pValue = m_values.GetAt(i);
        // Each slot is cleared before a pointer is moved down, so no slot past iKept still holds a
        // pointer that was moved or deleted when SetSize trims the array.
        m_values.SetAt(i, nullptr);
        if (pValue && pValue->GetID() == iPropertyID)
            delete pValue;
        else
            m_values.SetAt(iKept++, pValue);
    }
    // Example: [A, B, A, C] without A keeps B and C, so the size becomes 2. When nothing matches,
    // false is returned and the size is left alone.
    if (iKept == iCount) return false;
    m_values.SetSize(iKept);
    return true;
}

void VTPropertyGroup::RemovePropertyAt(int iIndex) { m_values.RemoveAt(iIndex); }

void VTPropertyGroup::RemoveAllProperties() { m_values.SetSize(0); }

bool VTPropertyGroup::AddSubGroup(VTPropertyGroup* pGroup) {
    if (!m_pSubGroups) return false;
    return m_pSubGroups->Add(pGroup) >= 0;
}

bool VTPropertyGroup::AddSubGroupAutoID(VTPropertyGroup* pGroup) {
    // Only a negative ID is replaced. Example: sub-groups with IDs 0 and 3 give the new group 4,
    // and an empty list gives 0.
    if (pGroup && pGroup->GetID() < 0) pGroup->SetID(GetNextSubGroupID());
    return AddSubGroup(pGroup);
}

int VTPropertyGroup::GetNextSubGroupID() const {
    int iMaxID = -1;
    int iCount = GetNumSubGroups();
    for (int i = 0; i < iCount; ++i) {
        // Null entries are skipped; with no sub-groups the result is 0.
        const VTPropertyGroup* pGroup = m_pSubGroups->GetAt(i);
        if (pGroup && pGroup->GetID() > iMaxID) iMaxID = pGroup->GetID();
    }
    return iMaxID + 1;
}

void VTPropertyGroup::RemoveSubGroup(int iIndex) { m_pSubGroups->RemoveAt(iIndex); }

void VTPropertyGroup::RemoveAllSubGroups() {
    if (m_pSubGroups) m_pSubGroups->SetSize(0);
}

// Whether the group lies anywhere below this one.
static bool HoldsSubGroup(const VTPropertyGroup& parent, const VTPropertyGroup* group) {
    int iCount = parent.GetNumSubGroups();
    for (int i = 0; i < iCount; ++i) {
        const VTPropertyGroup* pSub = parent.GetSubGroup(i);
        if (pSub && (pSub == group || HoldsSubGroup(*pSub, group))) return true;
    }
    return false;
}

bool VTPropertyGroup::Copy(const VTPropertyGroup& source) {
    // Copying onto itself would empty the source before reading it.
    if (&source == this) return true;

    // A source below this group would be released (and maybe deleted) with
    // this group's sub-groups before it is read: copy it aside first.
    if (HoldsSubGroup(*this, &source)) {
        VTPropertyGroup* pAside = VTNew<VTPropertyGroup>(-1, -1);
        if (!pAside) return false;
        VTRefCountClass::AddRef(pAside);
        // The aside group is not below this one, so it can copy the source safely, and this group
        // then copies from it. The count taken above keeps the aside group alive for both copies.
        bool bOk = pAside->Copy(source) && Copy(*pAside);
        VTRefCountClass::Release(pAside);
        return bOk;
    }

    // The old contents are cleared first; a failure below returns false with the group only partly
    // rebuilt.
    RemoveAllSubGroups();
    RemoveAllProperties();

    m_iClassType = source.m_iClassType;
    m_iID = source.m_iID;

    int iNumSubGroups = source.GetNumSubGroups();
    for (int i = 0; i < iNumSubGroups; ++i) {
        const VTPropertyGroup* pSourceSub = source.GetSubGroup(i);
        if (!pSourceSub) continue;
        // Each source sub-group is copied recursively into a new group. The count taken here is
        // given back once the list has added it, so the list's own count keeps the copy alive.
        VTPropertyGroup* pCopy = VTNew<VTPropertyGroup>(-1, -1);
        if (!pCopy) return false;
        VTRefCountClass::AddRef(pCopy);
        bool bOk = pCopy->Copy(*pSourceSub) && AddSubGroup(pCopy);
        VTRefCountClass::Release(pCopy);
        if (!bOk) return false;
    }

    int iNumValues = source.GetNumProperties();
    for (int i = 0; i < iNumValues; ++i) {
        const VTPropertyValue* pSourceValue = source.GetProperty(i);
        if (!pSourceValue) continue;
        VTPropertyValue* pValue = VTNew<VTPropertyValue>(pSourceValue->GetID());
        if (!pValue) return false;
        *pValue = *pSourceValue;
        // The assignment sets the type to undefined when it cannot copy the bytes, so a changed
        // type means the copy failed.
        if (pValue->GetDataType() != pSourceValue->GetDataType()) {
            // The bytes could not be copied.
            delete pValue;
            return false;
        }
        // A value that cannot be appended fails the copy: a copy that silently
        // lacks settings would be taken for a complete one.
        if (m_values.Add(pValue) < 0) {
            delete pValue;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// VTPropertyGroupAPI
// ---------------------------------------------------------------------------

VTPropertyGroupAPI::VTPropertyGroupAPI() : VTPropertyGroup(-1, -1) {}

VTPropertyGroupAPI::~VTPropertyGroupAPI() {}

bool VTPropertyGroupAPI::SetClassType(int iClassType) {
    // The class type is set even when the ID list below cannot be allocated.
    VTPropertyGroup::SetClassType(iClassType);
    int iNumUserIDs = GetClassNumUserIDs(iClassType);
    // A class without a fixed count (-1) keeps no user IDs.
    if (iNumUserIDs < 0) {
        m_userIDs.Free();
        return true;
    }
    if (!m_userIDs.Alloc(iNumUserIDs, -1, true)) return false;
    // Every slot starts unset, so IsValid fails until each ID has been given.
    for (int i = 0; i < iNumUserIDs; ++i) m_userIDs.Set(i, USER_ID_UNSET);
    return true;
}

bool VTPropertyGroupAPI::SetUserIDs(const VTIntArray& userIDs) {
    if (&userIDs == &m_userIDs) return true;
    m_userIDs = userIDs;
    // The assignment is judged by the counts: equal counts mean every ID was copied.
    return m_userIDs.GetNumItems() == userIDs.GetNumItems();
}

bool VTPropertyGroupAPI::IsValid() const {
    int iClassType = GetClassType();
    int iCount = GetNumUserIDs();
    // Below class type 500 the number of IDs must match the class's count; for example, class 104
    // needs 2.
    if (iClassType < 500 && iCount != GetClassNumUserIDs(iClassType)) return false;
    for (int i = 0; i < iCount; ++i) {
        if (GetUserID(i) == USER_ID_UNSET) return false;
    }
    return true;
}

// Classes not listed return -1.
int VTPropertyGroupAPI::GetClassNumUserIDs(int iClassType) {
    switch (iClassType) {
        case 100: case 101: case 102: case 103: case 105: case 107:
        case 114: case 120: case 127: case 128:
            return 1;
        case 104: case 112: case 113: case 115: case 116: case 117:
        case 118: case 121: case 122: case 125: case 129:
            return 2;
        case 108: case 109: case 123: case 124: case 126:
            return 3;
        case 110: case 119:
            return 4;
        case 111:
            return 5;
        default:
            return -1;
    }
}

bool VTPropertyGroupAPI::CopyFrom(const VTPropertyGroupAPI& source) {
    if (&source == this) return true;
    // The user IDs are copied before the group itself, whose Copy handles a source that is this
    // object or lies below it.
    m_userIDs = source.m_userIDs;
    return Copy(source);
}
