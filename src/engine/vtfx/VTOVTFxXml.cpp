// The VTFx XML layer: typed attributes and texts through UTF-8, child
// elements, the integer-list and matrix forms, and the main document.
#include "VTOVTFxXml.h"

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "VTOAPIProperties.h"
#include "VTOProperties.h"

const char* const VTFX_NAMESPACE_URI = "urn:vorn:vtfx:2026";

namespace {

// The value in UTF-8; empty when it cannot be converted.
std::string Utf8(const VTString& text) {
    int length = 0;
    // ToUTF8 returns a buffer allocated with new[]. It is copied into the std::string and freed at
    // once, and a null buffer yields an empty string.
    char* bytes = text.ToUTF8(&length);
    std::string result(bytes ? bytes : "");
    delete[] bytes;
    return result;
}

// A missing attribute (null text) becomes an empty VTString, so callers can treat absent and empty
// alike.
VTString FromUtf8(const char* text) { return text ? VTStringFromUTF8(text, -1) : VTString(); }

const char* RawAttribute(const TiXmlElement* element, const VTString& name) {
    return element ? element->Attribute(Utf8(name).c_str()) : nullptr;
}

bool IsBlankText(const char* text) {
    // A null pointer counts as blank, so missing attributes and whitespace-only ones both fall
    // back to the caller's default.
    if (!text) return true;
    for (; *text; ++text) {
        // Only space, tab, CR and LF count as blank; any other character makes the text
        // significant.
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n') return false;
    }
    return true;
}

VTString FloatText(float value) {
    // Values above 2.99e38, including FLT_MAX, are written as "Undefined". The float reader turns
    // that word back into FLT_MAX, so the marker round-trips.
    if (value > 2.99e38f) return VTString("Undefined");
    // %f gives six decimals: 0.5 becomes "0.500000", and 1e-7 becomes "0.000000".
    return VTStringFormat("%f", static_cast<double>(value));
}

}  // namespace

// ---------------------------------------------------------------------------
// Attributes

void VTXmlElement::SetAttribute(TiXmlElement* element, const VTString& name, bool value) {
    if (element) element->SetAttribute(Utf8(name).c_str(), value ? "true" : "false");
}

void VTXmlElement::SetAttribute(TiXmlElement* element, const VTString& name, const VTString& value) {
    if (element) element->SetAttribute(Utf8(name).c_str(), Utf8(value).c_str());
}

void VTXmlElement::SetAttribute(TiXmlElement* element, const VTString& name, int value) {
    if (element) element->SetAttribute(Utf8(name).c_str(), value);
}

void VTXmlElement::SetAttribute(TiXmlElement* element, const VTString& name, float value) {
    if (element) element->SetAttribute(Utf8(name).c_str(), FloatText(value).GetStr());
}

void VTXmlElement::SetAttribute(TiXmlElement* element, const VTString& name, const VTubyte value[3]) {
    if (!element || !value) return;
    // Each byte is written as a decimal separated by spaces, e.g. {255,128,0} gives "255 128 0",
    // which the VTubyte reader splits by words.
    element->SetAttribute(Utf8(name).c_str(), VTStringFormat("%d %d %d", value[0], value[1], value[2]).GetStr());
}

bool VTXmlElement::GetAttribute(const TiXmlElement* element, const VTString& name, bool defaultValue, bool* found) {
    if (found) *found = false;
    const char* text = RawAttribute(element, name);
    // found stays false for a missing or blank attribute.
    if (IsBlankText(text)) return defaultValue;
    if (found) *found = true;
    // A leading '1' or '0' decides the result at once, before any word matching.
    if (text[0] == '1') return true;
    if (text[0] == '0') return false;
    VTString word(text);
    word.MakeLower();
    // Case and surrounding whitespace are ignored, so " TRUE " and "Yes" both read true. Any other
    // word returns the default while found stays true.
    word.Trim();
    const char* w = word.GetStr();
    if (!std::strcmp(w, "yes") || !std::strcmp(w, "on") || !std::strcmp(w, "true")) return true;
    if (!std::strcmp(w, "no") || !std::strcmp(w, "off") || !std::strcmp(w, "false")) return false;
    return defaultValue;
}

VTString VTXmlElement::GetAttribute(const TiXmlElement* element, const VTString& name, const VTString& defaultValue,
                                    bool* found) {
    if (found) *found = false;
    const VTString value = FromUtf8(RawAttribute(element, name));
    // A blank value falls back to the default, with found left false.
    if (value.IsBlank()) return defaultValue;
    if (found) *found = true;
    return value;
}

int VTXmlElement::GetAttribute(const TiXmlElement* element, const VTString& name, int defaultValue, bool* found) {
    if (found) *found = false;
    int value = 0;
    // QueryIntAttribute fails for missing or non-numeric text, so only a parseable value sets
    // found.
    if (!element || element->QueryIntAttribute(Utf8(name).c_str(), &value) != TIXML_SUCCESS) return defaultValue;
    if (found) *found = true;
    return value;
}

float VTXmlElement::GetAttribute(const TiXmlElement* element, const VTString& name, float defaultValue,
                                 bool* found) {
    if (found) *found = false;
    const char* text = RawAttribute(element, name);
    if (IsBlankText(text)) return defaultValue;
    if (found) *found = true;
    // This case-sensitive match on "Undefined" mirrors FloatText.
    if (!std::strcmp(text, "Undefined")) return FLT_MAX;
    // Other text goes through ToFloat with the default as fallback. found is already true at this
    // point even if parsing falls back.
    return VTString(text).ToFloat(defaultValue);
}

VTubyte* VTXmlElement::GetAttribute(const TiXmlElement* element, VTubyte out[3], const VTString& name,
                                    const VTubyte defaultValue[3], bool* found) {
    if (found) *found = false;
    const char* text = RawAttribute(element, name);
    if (IsBlankText(text)) {
        // Without a default array, a missing attribute yields 0 0 0.
        for (int i = 0; i < 3; ++i) out[i] = defaultValue ? defaultValue[i] : 0;
        return out;
    }
    if (found) *found = true;
    const VTString words(text);
    // Each word is cut to its low 8 bits: 300 becomes 44, 256 becomes 0 and -1 becomes 255.
    for (int i = 0; i < 3; ++i) out[i] = static_cast<VTubyte>(std::atoi(words.GetWord(i).GetStr()) & 0xFF);
    return out;
}

// A missing or non-numeric ID gives -1, which matches the "negative means no ID" rule of
// CreateChildElement.
int VTXmlElement::GetID(const TiXmlElement* element) { return GetAttribute(element, VTString("ID"), -1); }

// ---------------------------------------------------------------------------
// Elements and texts

VTXmlElement* VTXmlElement::CreateChildElement(TiXmlNode* parent, const VTString& name, int id,
                                               const VTString& nameSpace) {
    if (!parent) return nullptr;
    // The nothrow new returns null instead of throwing. After LinkEndChild the parent owns the
    // element.
    VTXmlElement* element = new (std::nothrow) VTXmlElement(Utf8(name).c_str());
    if (!element) return nullptr;
    // xmlns is set before ID, so an element carrying both lists them in that order.
    if (!nameSpace.IsBlank()) SetAttribute(element, VTString("xmlns"), nameSpace);
    if (id >= 0) SetAttribute(element, VTString("ID"), id);
    parent->LinkEndChild(element);
    return element;
}

VTXmlElement* VTXmlElement::AddChildElement(TiXmlNode* parent, const VTString& name, const VTString& text) {
    VTXmlElement* element = CreateChildElement(parent, name, -1, VTString());
    // Empty text adds no text node, which leaves elements such as Cases and Databases childless.
    if (element && !text.IsEmpty()) SetText(element, text);
    return element;
}

bool VTXmlElement::SetText(TiXmlElement* element, const VTString& text) {
    if (!element) return false;
    // The first existing text child is reused, so repeated calls replace the text instead of
    // stacking nodes.
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToText()) {
            child->SetValue(Utf8(text).c_str());
            return true;
        }
    }
    TiXmlText* node = new (std::nothrow) TiXmlText(Utf8(text).c_str());
    if (!node) return false;
    element->LinkEndChild(node);
    return true;
}

VTString VTXmlElement::GetText(const TiXmlElement* element) {
    if (!element) return VTString();
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        // Only the first text child is returned; text after an inner element is not joined.
        if (child->ToText()) return FromUtf8(child->Value());
    }
    return VTString();
}

TiXmlElement* VTXmlElement::FirstChildElement(const TiXmlNode* node, const VTString& name) {
    if (!node) return nullptr;
    const TiXmlElement* child =
        name.IsEmpty() ? node->FirstChildElement() : node->FirstChildElement(Utf8(name).c_str());
    return const_cast<TiXmlElement*>(child);
}

TiXmlElement* VTXmlElement::NextSiblingElement(const TiXmlNode* node, const VTString& name) {
    if (!node) return nullptr;
    const TiXmlElement* next =
        name.IsEmpty() ? node->NextSiblingElement() : node->NextSiblingElement(Utf8(name).c_str());
    return const_cast<TiXmlElement*>(next);
}

TiXmlElement* VTXmlElement::GetChildElement(const TiXmlNode* node, int index) {
    if (index < 0) return nullptr;
    TiXmlElement* child = FirstChildElement(node);
    // Walks index siblings from the first child element; an index past the end yields null.
    for (int i = 0; child && i < index; ++i) child = NextSiblingElement(child);
    return child;
}

TiXmlElement* VTXmlElement::FindFirstChild(const TiXmlNode* node, const VTString& name) {
    TiXmlElement* child = FirstChildElement(node);
    if (!child || name.IsBlank()) return child;
    // Only the first child element is compared. If its name differs, the result is null even when
    // a later child has the name.
    return Utf8(name) == child->Value() ? child : nullptr;
}

// ---------------------------------------------------------------------------
// List forms

bool VTXmlElement::ReadIntList(const TiXmlElement* element, VTIntArray* destination) {
    // A null element reads as an empty list and succeeds; a null destination fails.
    if (!element) return true;
    if (!destination) return false;
    for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const char* text = child->GetText();  // null for a child without text
        // Child names are ignored and values are taken in document order. A child without text
        // adds 0, and atoi also gives 0 for non-numeric text.
        if (!destination->Add(text ? std::atoi(text) : 0)) return false;
    }
    return true;
}

bool VTXmlElement::WriteIntList(TiXmlElement* element, const VTIntArray& values) {
    for (int i = 0; i < values.GetNumItems(); ++i) {
        // The names Value0, Value1, … are only labels, since ReadIntList reads by order.
        const VTString name = VTStringFormat("Value%d", i);
        if (!AddChildElement(element, name, VTStringFormat("%d", values.GetData()[i]))) return false;
    }
    return true;
}

bool VTXmlElement::ReadMatrix(const TiXmlElement* element, VTMatrix4& matrix) {
    for (int row = 1; row <= 4; ++row) {
        const TiXmlElement* child = FirstChildElement(element, VTStringFormat("Row%d", row));
        // A missing RowN element leaves that row of the matrix unchanged.
        if (!child) continue;
        const VTString text = GetText(child);
        const int words = text.GetNumWords();
        for (int k = 0; k < 4; ++k) {
            // The array is column-major: word k of RowN goes to m[4k+N-1], e.g. word 3 of Row2
            // goes to m[13]. Short rows are padded with FLT_MAX, so Row1 "1 2" sets m[0]=1, m[4]=2
            // and m[8]=m[12]=FLT_MAX.
            matrix.m[4 * k + row - 1] = k < words ? text.GetWord(k).ToFloat(0.0f) : FLT_MAX;
        }
    }
    return true;
}

bool VTXmlElement::WriteMatrix(TiXmlElement* element, const VTMatrix4& matrix) {
    for (int row = 1; row <= 4; ++row) {
        const float* m = matrix.m;
        // Uses the same layout as ReadMatrix: Row1 lists m[0] m[4] m[8] m[12]. Plain %f is used
        // here, so FLT_MAX is written as digits, not "Undefined".
        const VTString text = VTStringFormat("%f %f %f %f", static_cast<double>(m[row - 1]),
                                             static_cast<double>(m[row + 3]), static_cast<double>(m[row + 7]),
                                             static_cast<double>(m[row + 11]));
        if (!AddChildElement(element, VTStringFormat("Row%d", row), text)) return false;
    }
    return true;
}

bool VTXmlElement::WritePropertyList(TiXmlElement* element, const VTPropertyGroup& group) {
    // If the name table is absent, every property takes the numeric form.
    const VTAPIProperties* table = VTAPIProperties::GetInstance();
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        // Null properties and failed allocations are skipped silently, and the method still
        // returns true.
        if (!value) continue;
        VTXmlElement* property = AddChildElement(element, VTString("Property"), VTString());
        if (!property) continue;
        const VTString name = table ? table->GetPropertyName(value->GetID()) : VTString();
        // Known IDs are written by name with their plain text. Unknown ones use the numeric ID and
        // "type:text", e.g. ID 42 of data type 3 with text "abc" gives ID="42" Value="3:abc".
        if (!name.IsEmpty()) {
            SetAttribute(property, VTString("ID"), name);
            SetAttribute(property, VTString("Value"), value->GetText());
        } else {
            SetAttribute(property, VTString("ID"), VTStringFormat("%d", value->GetID()));
            SetAttribute(property, VTString("Value"),
                         VTStringFormat("%d:%s", value->GetDataType(), value->GetText().GetStr()));
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Documents

VTXmlDocument::VTXmlDocument(bool declaration) {
    if (!declaration) return;
    // The declaration is linked first, so it precedes the VTF root. A failed allocation just
    // leaves the document without one.
    TiXmlDeclaration* node = new (std::nothrow) TiXmlDeclaration("1.0", "UTF-8", "yes");
    if (node) LinkEndChild(node);
}

bool VTFxXmlDocument::CreateMainDocument(const VTString& application, const VTString& vendor, int vendorID,
                                         const VTDateTime* when) {
    VTDateTime now;
    // Without a given time stamp, the current one is read into the local now.
    if (!when) {
        VTGetDateTime(&now, true);
        when = &now;
    }
    const VTString date = VTStringFormat("%.4d-%.2d-%.2d", when->year, when->month, when->day);
    // Fields are zero-padded, e.g. hour 9, minute 5, second 0 gives "09:05:00".
    const VTString time = VTStringFormat("%.2d:%.2d:%.2d", when->hour, when->minute, when->second);
    VTXmlElement* root = VTXmlElement::CreateChildElement(this, VTString("VTF"), -1, VTString(VTFX_NAMESPACE_URI));
    if (!root) return false;
    VTXmlElement* info = VTXmlElement::AddChildElement(root, VTString("FileInfo"), VTString());
    if (!info) return false;
    const VTString names[] = {"ExportDate", "ExportTime", "ExportApplication", "VendorName", "VendorID",
                              "DigitalSignature"};
    // DigitalSignature has empty text and is therefore written as an empty element.
    const VTString texts[] = {date, time, application, vendor, VTStringFormat("%d", vendorID), VTString()};
    for (int i = 0; i < 6; ++i) {
        // The six FileInfo children keep this fixed order. A failure returns false and leaves the
        // partial tree in the document.
        if (!VTXmlElement::AddChildElement(info, names[i], texts[i])) return false;
    }
    // Cases is added before Databases; both start empty and are located later by name through the
    // getters.
    return VTXmlElement::AddChildElement(root, VTString("Cases"), VTString()) &&
           VTXmlElement::AddChildElement(root, VTString("Databases"), VTString());
}

TiXmlElement* VTFxXmlDocument::GetDatabasesElement() const {
    // Returns null if VTF is not the document's first element or has no Databases child.
    return VTXmlElement::FirstChildElement(VTXmlElement::FindFirstChild(this, VTString("VTF")), VTString("Databases"));
}

TiXmlElement* VTFxXmlDocument::GetCasesElement() const {
    return VTXmlElement::FirstChildElement(VTXmlElement::FindFirstChild(this, VTString("VTF")), VTString("Cases"));
}
