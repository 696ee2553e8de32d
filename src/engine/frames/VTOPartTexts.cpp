// The texts that describe items of a part: node and element labels, the
// texts of highlighted items and the scalar-value suffix. Indices come from
// keys that commands and files supply; an index outside its array reads
// "N/A" (labels) or gives false (info texts).
#include "VTODataFEMElements.h"
#include "VTONumeric.h"
#include "VTODataFEMGeometry.h"
#include "VTODrawContext.h"
#include "VTOElementTypeTable.h"
#include "VTOIFSGeometry.h"
#include "VTOPart.h"
#include "VTOPick.h"
#include "VTOString.h"

namespace {


}  // namespace

// Label type 1 gives the node index, 2 gives the formatted ID label and 3 gives the current
// coordinates. Any other type, or an index out of range, gives "N/A". The method returns true
// whenever out is non-null.
bool VTPart::GetNodeLabelText(int node, int labelType, VTString* out) const {
    if (!out) return false;
    const bool valid = VTIsValidIndex(node, GetNumNodes());
    VTVector p;
    if (valid && labelType == 1) {
        out->Format("%d", node);
    } else if (valid && labelType == 2) {
        *out = VTFormatItemLabel(GetNodeID(node, false), node, m_iIndex);
    } else if (valid && labelType == 3 && GetCurrentNodeArray() &&
               VTIsValidIndex(node, GetCurrentNodeArray()->GetNumItems())) {
        p = (*GetCurrentNodeArray())[node];
        out->Format("%g %g %g", static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(p.z));
    } else {
        *out = "N/A";
    }
    return true;
}

// Types 1 to 3 match the node labels; for type 3, face 255 means the whole element's centroid.
// Types 4 to 6 print the element's value from property arrays 0 to 2.
bool VTPart::GetElementLabelText(int element, VTubyte face, int labelType, VTString* out) const {
    if (!out) return false;
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const bool valid = elements && VTIsValidIndex(element, elements->GetNumElements());
    const VTVectorArray* coords = GetCurrentNodeArray();
    *out = "N/A";
    if (!valid) return true;
    if (labelType == 1) {
        out->Format("%d", element);
    } else if (labelType == 2) {
        *out = VTFormatItemLabel(GetElementID(element, false), element, m_iIndex);
    } else if (labelType == 3 && coords) {
        VTVector c;
        if (face == 255)
            elements->GetElementCentroid(element, *coords, &c);
        else if (elements->GetElementSurfaceCentroid(element, face, *coords, &c, nullptr) < 1)
            return true;
        out->Format("%g %g %g", static_cast<double>(c.x), static_cast<double>(c.y), static_cast<double>(c.z));
    } else if (labelType >= 4 && labelType <= 6) {
        const VTIntArray* values = elements->GetPropertyArray(labelType - 4);
        if (values && VTIsValidIndex(element, values->GetNumItems())) out->Format("%d", (*values)[element]);
    }
    return true;
}

// Appends a line "Scl: value" to text, with "(interpolated)" when the flag is nonzero. If no
// scalar is found, it returns false and leaves text unchanged.
bool VTPart::AppendScalarText(int kind, const VTSelectItemKey& key, const VTString& numberFormat,
                              VTString* text) const {
    float value = 0.0f;
    VTubyte interpolated = 1;
    if (!text || !GetItemScalarValue(kind, key, &value, &interpolated)) return false;
    const VTString formatted = VTDrawContext::FormatNumber(numberFormat, static_cast<double>(value));
    VTString suffix;
    suffix.Format(interpolated ? "\nScl: %s (interpolated)" : "\nScl: %s", formatted.GetStr());
    *text += suffix;
    return true;
}

// The result is prefix plus the node's ID label. A missing scalar is ignored, so the method still
// returns true.
bool VTPart::GetNodeInfoText(int node, int labelType, const VTString& prefix, const VTString& numberFormat,
                             VTString* out) const {
    if (!out || !VTIsValidIndex(node, GetNumNodes())) return false;
    *out = prefix;
    *out += VTFormatItemLabel(GetNodeID(node, false), node, m_iIndex);
    if (labelType == 4) {
        VTSelectItemKey key;
        key.Set(m_partRef, node, VTSelectItemKey::NO_SUB_INDEX);
        AppendScalarText(1, key, numberFormat, out);
    }
    return true;
}

bool VTPart::GetPolygonInfoText(int polygon, int labelType, const VTString& prefix, const VTString& numberFormat,
                                VTString* out) const {
    if (!out || !VTIsValidIndex(polygon, GetNumPolygons())) return false;
    VTString label;
    // Part and polygon numbers are shown one-based. For example, part index 0 and polygon 4 give
    // "1:#5".
    label.Format("%d:#%d", m_iIndex + 1, polygon + 1);
    *out = prefix;
    *out += label;
    if (labelType == 4) {
        // Polygons carry no scalar value: this adds nothing.
        VTSelectItemKey key;
        key.Set(m_partRef, polygon, VTSelectItemKey::NO_SUB_INDEX);
        AppendScalarText(2, key, numberFormat, out);
    }
    return true;
}

// Label type 3 shows a user-property value instead of the ID label, and type 4 appends the scalar.
// position, when requested, receives a marker point. Beam elements use their centroid; other
// elements use the face center nearest to eye.
bool VTPart::GetElementInfoText(int element, int labelType, int userProperty, const VTString& prefix,
                                const VTString& numberFormat, const VTVector& eye, VTString* out,
                                VTVector* position) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    if (!out || !elements || !VTIsValidIndex(element, elements->GetNumElements())) return false;
    *out = prefix;
    if (labelType == 3) {
        // User-property numbers 0..2 are element label types 4..6.
        VTString value;
        // Face 0 is passed but unused for types 4 to 6. A missing property array or an
        // out-of-range element adds "N/A".
        GetElementLabelText(element, 0, userProperty + 4, &value);
        *out += value;
    } else {
        *out += VTFormatItemLabel(GetElementID(element, false), element, m_iIndex);
    }
    if (labelType == 4) {
        VTSelectItemKey key;
        key.Set(m_partRef, element, VTSelectItemKey::NO_SUB_INDEX);
        AppendScalarText(4, key, numberFormat, out);
    }
    // The text is complete here, so the return value only reflects the position lookup when a
    // position is requested.
    if (!position) return true;
    const int type = elements->GetElementType(element);
    const VTVectorArray* coords = GetCurrentNodeArray();
    // Beams fall back to the face lookup when no current node array exists.
    if ((type == VT_ELEMENT_BEAM || type == VT_ELEMENT_BEAM_3) && coords) {
        elements->GetElementCentroid(element, *coords, position);
        return true;
    }
    return GetNearestElementFaceCenter(element, eye, position, false);
}

bool VTPart::GetElementNodeInfoText(int element, int localNode, int labelType, const VTString& prefix,
                                    const VTString& numberFormat, const VTVector& eye, VTString* out,
                                    VTVector* position) const {
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    if (!out || !elements || !VTIsValidIndex(element, elements->GetNumElements())) return false;
    if (!VTIsValidIndex(localNode, elements->GetNumElementNodes(element))) return false;
    const VTString label = VTFormatItemLabel(GetElementID(element, false), element, m_iIndex);
    // Local nodes are shown one-based after the element label. For example, local node 0 of
    // element label E gives "E.1".
    out->Format("%s%s.%d", prefix.GetStr(), label.GetStr(), localNode + 1);
    if (labelType == 4) {
        VTSelectItemKey key;
        // The scalar key carries the local node as its sub-index, which fits a byte only for nodes
        // 0 to 255.
        key.Set(m_partRef, element, static_cast<VTubyte>(localNode));
        AppendScalarText(5, key, numberFormat, out);
    }
    // Returns true when no position is requested; otherwise it returns the marker lookup's result.
    return !position || GetElementNodeMarkerPosition(element, localNode, eye, position);
}
