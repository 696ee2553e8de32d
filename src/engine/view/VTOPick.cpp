/*
 * Holds the behaviour behind selection records: readable type names and item labels, whole-record
 * equality, the identifying index and validity test for each item type, and matching of one record
 * against another. Matches builds on IsValid, which builds on GetIndex, so the three must agree on
 * which fields identify each type. In non-strict matching the other record is a pattern: -1 in an
 * int field or 255 in a byte field acts as a wildcard. Dump writes the record to the trace log.
 */
#include "VTOPick.h"

#include "VTOTrace.h"

namespace {

// A pattern field matches when it is unset or equal.
bool PatternMatches(int pattern, int value) { return pattern == -1 || pattern == value; }
// Overload resolution picks this version for the byte fields (element node, face and face node),
// whose unset value is 255 rather than -1.
bool PatternMatches(VTubyte pattern, VTubyte value) { return pattern == 255 || pattern == value; }

}  // namespace

VTString VTSelectItemTypeName(int type) {
    static const char* const kNames[] = {"None",          "Node",         "Polygon",           "Polygon Edge",
                                         "Element",       "Element Node", "Element Face",      "Element Face Node",
                                         "Element Edge",  "Part",         "Intersection",      "3D coordinate",
                                         "A 2D coordinate"};
    // The table has 13 names, so codes 0 to 12 index it directly; for example, -1 or 13 gives
    // "Unknown" instead of reading past the array.
    if (type < 0 || type >= int(sizeof(kNames) / sizeof(kNames[0]))) return VTString("Unknown");
    return VTString(kNames[type]);
}

VTString VTFormatItemLabel(int number, int index, int part) {
    VTString text;
    // With no number known, both values become one-based; for example, number -1, index 4 and part
    // 0 give "1:#5".
    if (number < 0)
        text.Format("%d:#%d", part + 1, index + 1);
    else
        text.Format("%d", number);
    return text;
}

// Unlike Matches, this also compares the frame index and ID and does not depend on any item type.
bool VTSelectItem::IsEqual(const VTSelectItem& o) const {
    return m_iPartType == o.m_iPartType && m_aiPartTypeItem[0] == o.m_aiPartTypeItem[0] &&
           m_aiPartTypeItem[1] == o.m_aiPartTypeItem[1] && m_iPartItemVersion == o.m_iPartItemVersion &&
           m_iGeometryID == o.m_iGeometryID && m_iFEMModelID == o.m_iFEMModelID && m_aiPart[0] == o.m_aiPart[0] &&
           m_aiPart[1] == o.m_aiPart[1] && m_aiFrame[0] == o.m_aiFrame[0] && m_aiFrame[1] == o.m_aiFrame[1] &&
           m_aiElement[0] == o.m_aiElement[0] && m_aiElement[1] == o.m_aiElement[1] && m_aiNode[0] == o.m_aiNode[0] &&
           m_aiNode[1] == o.m_aiNode[1] && m_iPolygon == o.m_iPolygon && m_iPolygonEdge == o.m_iPolygonEdge &&
           m_iElementNode == o.m_iElementNode && m_iElementFace == o.m_iElementFace &&
           m_iElementFaceNode == o.m_iElementFaceNode && m_coordinate.IsEqual(o.m_coordinate);
}

int VTSelectItem::GetIndex(int type) const {
    switch (type) {
        case VT_ITEM_NODE: return m_aiNode[0];
        case VT_ITEM_POLYGON: return m_iPolygon;
        case VT_ITEM_POLYGON_EDGE: return m_iPolygonEdge;
        case VT_ITEM_ELEMENT:
        case VT_ITEM_ELEMENT_NODE:
        case VT_ITEM_ELEMENT_FACE:
        // The element sub-types store their node or face as a byte, not an index, so the element
        // index identifies them.
        case VT_ITEM_ELEMENT_FACE_NODE: return m_aiElement[0];
        case VT_ITEM_PART: return m_aiPart[0];
        default: return -1;
    }
}

bool VTSelectItem::IsValid(int type) const {
    switch (type) {
        case VT_ITEM_NODE:
        case VT_ITEM_POLYGON:
        case VT_ITEM_POLYGON_EDGE:
        case VT_ITEM_ELEMENT:
        // For these types, being set at the type's own index is enough.
        case VT_ITEM_PART: return GetIndex(type) != -1;
        // The element alone is not enough here: the byte field for the sub-type must be set as
        // well.
        case VT_ITEM_ELEMENT_NODE: return m_aiElement[0] != -1 && m_iElementNode != 255;
        case VT_ITEM_ELEMENT_FACE: return m_aiElement[0] != -1 && m_iElementFace != 255;
        case VT_ITEM_ELEMENT_FACE_NODE: return m_aiElement[0] != -1 && m_iElementFaceNode != 255;
        case VT_ITEM_3D_COORDINATE: return !m_coordinate.IsUndefined();
        default: return false;
    }
}

bool VTSelectItem::Matches(const VTSelectItem& o, int type, bool strict) const {
    // Type 0 skips the validity checks, so two all-unset records still compare equal.
    if (type == VT_ITEM_NONE) return IsEqual(o);
    // A pattern's unset fields are what it matches anything with, so only
    // strict matching asks the other item to be valid too.
    if (!IsValid(type) || (strict && !o.IsValid(type))) return false;
    // The field of the type beside the element (element node, face or face
    // node); only read for the types 5 to 7.
    auto subIndex = [type](const VTSelectItem& item) {
        return type == VT_ITEM_ELEMENT_NODE ? item.m_iElementNode
               : type == VT_ITEM_ELEMENT_FACE ? item.m_iElementFace
                                               : item.m_iElementFaceNode;
    };
    // Strict matching compares the FE model ID and the whole part identity exactly, but neither
    // mode compares the frame fields.
    if (strict) {
        if (m_iPartType != o.m_iPartType || m_aiPartTypeItem[0] != o.m_aiPartTypeItem[0] ||
            m_aiPartTypeItem[1] != o.m_aiPartTypeItem[1] || m_iPartItemVersion != o.m_iPartItemVersion ||
            m_iGeometryID != o.m_iGeometryID || m_iFEMModelID != o.m_iFEMModelID || m_aiPart[1] != o.m_aiPart[1] ||
            m_aiPart[0] != o.m_aiPart[0])
            return false;
        switch (type) {
            case VT_ITEM_NODE: return m_aiNode[0] == o.m_aiNode[0] && m_aiNode[1] == o.m_aiNode[1];
            case VT_ITEM_POLYGON: return m_iPolygon == o.m_iPolygon;
            case VT_ITEM_POLYGON_EDGE: return m_iPolygonEdge == o.m_iPolygonEdge;
            case VT_ITEM_ELEMENT: return m_aiElement[0] == o.m_aiElement[0] && m_aiElement[1] == o.m_aiElement[1];
            case VT_ITEM_ELEMENT_NODE:
            case VT_ITEM_ELEMENT_FACE:
            case VT_ITEM_ELEMENT_FACE_NODE:
                return m_aiElement[0] == o.m_aiElement[0] && m_aiElement[1] == o.m_aiElement[1] &&
                       subIndex(*this) == subIndex(o);
            // The part identity was already checked above, so nothing more is needed.
            case VT_ITEM_PART: return true;
            // The coordinate has no wildcard value, so it is compared the same way in both modes.
            case VT_ITEM_3D_COORDINATE: return m_coordinate.IsEqual(o.m_coordinate);
            default: return false;
        }
    }
    // The argument order matters: o's field is the pattern. For example, if o has element ID -1
    // and this item has element ID 7, the IDs match, but the reverse case does not. The part type
    // is still compared exactly.
    if (m_iPartType != o.m_iPartType || !PatternMatches(o.m_aiPartTypeItem[0], m_aiPartTypeItem[0]) ||
        !PatternMatches(o.m_aiPartTypeItem[1], m_aiPartTypeItem[1]) ||
        !PatternMatches(o.m_iPartItemVersion, m_iPartItemVersion) || !PatternMatches(o.m_iGeometryID, m_iGeometryID) ||
        !PatternMatches(o.m_aiPart[1], m_aiPart[1]) || !PatternMatches(o.m_aiPart[0], m_aiPart[0]))
        return false;
    switch (type) {
        case VT_ITEM_NODE: return PatternMatches(o.m_aiNode[0], m_aiNode[0]) && PatternMatches(o.m_aiNode[1], m_aiNode[1]);
        case VT_ITEM_POLYGON: return PatternMatches(o.m_iPolygon, m_iPolygon);
        case VT_ITEM_POLYGON_EDGE: return PatternMatches(o.m_iPolygonEdge, m_iPolygonEdge);
        case VT_ITEM_ELEMENT:
            return PatternMatches(o.m_aiElement[0], m_aiElement[0]) && PatternMatches(o.m_aiElement[1], m_aiElement[1]);
        case VT_ITEM_ELEMENT_NODE:
        case VT_ITEM_ELEMENT_FACE:
        case VT_ITEM_ELEMENT_FACE_NODE:
            // The sub-type byte also follows the pattern rule, so an o with face 255 matches any
            // face of the same element.
            return PatternMatches(o.m_aiElement[0], m_aiElement[0]) &&
                   PatternMatches(o.m_aiElement[1], m_aiElement[1]) && PatternMatches(subIndex(o), subIndex(*this));
        case VT_ITEM_PART: return true;
        case VT_ITEM_3D_COORDINATE: return m_coordinate.IsEqual(o.m_coordinate);
        default: return false;
    }
}

void VTSelectItem::Dump() {
    VTTrace(">>>>VTSelectItem");
    // The byte fields are cast so that the arguments match the %d and %u formats passed through
    // the variadic trace call.
    VTTrace("  Part type:\t\t\t%d", int(m_iPartType));
    VTTrace("  partTypeItem:      %d,%d", m_aiPartTypeItem[0], m_aiPartTypeItem[1]);
    VTTrace("  part item version: %d", m_iPartItemVersion);
    VTTrace("  frame (idx,ID):    %d,%d", m_aiFrame[0], m_aiFrame[1]);
    VTTrace("  part (idx,ID):     %d,%d", m_aiPart[0], m_aiPart[1]);
    VTTrace("  geometry ID:       %d", m_iGeometryID);
    VTTrace("  FEMModel ID:       %d", m_iFEMModelID);
    VTTrace("  element (idx,ID):  %d,%d", m_aiElement[0], m_aiElement[1]);
    VTTrace("  element node:\t    %u", unsigned(m_iElementNode));
    VTTrace("  element face:\t    %u", unsigned(m_iElementFace));
    VTTrace("  element face node:\t%u", unsigned(m_iElementFaceNode));
}
