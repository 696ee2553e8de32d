// "Properties.xml" and the class type names of the VTFx writer.
#include "VTOVTFxProperties.h"

#include "VTOProperties.h"
#include "VTOVTFxXml.h"

namespace {

// Class IDs 100 to 128 (106 has no name).
const char* const kClassTypeNames[] = {
    "VT_CT_VIEW_CASE", "VT_CT_VIEW_SETTINGS", "VT_CT_BACKGROUND", "VT_CT_ANIMATION_CONTROL", "VT_CT_ANIMATION_FRAME",
    "VT_CT_NAVIGATION_SETUP", nullptr, "VT_CT_FRAME_SET_ATTRIBUTES", "VT_CT_SCALAR_SETTINGS",
    "VT_CT_VECTOR_SETTINGS", "VT_CT_COLOR_LEGEND_SETTINGS", "VT_CT_COLOR_LEGEND_LEVEL", "VT_CT_CLIPPING_SETTINGS",
    "VT_CT_SET_ATTRIBUTES", "VT_CT_FRAME_GENERATOR_SETTINGS", "VT_CT_CUTPLANE", "VT_CT_ISO_SURFACE",
    "VT_CT_PARTICLE_TRACE", "VT_CT_PARTICLE_TRACE_ATTRIBUTES", "VT_CT_PART_ATTRIBUTES", "VT_CT_MIRROR_SETTINGS",
    "VT_CT_CUT_SURFACE", "VT_CT_VIEW_TEXT", "VT_CT_ANNOTATION", "VT_CT_PARTICLE_TRACE_METHOD",
    "VT_CT_EMBEDDED_2D_PLOT", "VT_CT_EMBEDDED_2D_PLOT_CURVE", "VT_CT_NAVIGATION_CUBE", "VT_CT_LIGHTING"};

}  // namespace

// Example: ID 115 maps to index 15 and gives "VT_CT_CUTPLANE". ID 106 hits the null slot, and 99
// or 129 fall outside the table, so they come back as the plain numbers "106", "99" and "129".
VTString VTVTFxPropertiesClassTypeName(int classID) {
    // n counts the table entries, 29 here. The accepted IDs are therefore 100 to 128, and the
    // range grows when names are appended.
    const int n = static_cast<int>(sizeof(kClassTypeNames) / sizeof(kClassTypeNames[0]));
    if (classID >= 100 && classID < 100 + n && kClassTypeNames[classID - 100]) {
        return VTString(kClassTypeNames[classID - 100]);
    }
    return VTStringFormat("%d", classID);
}

bool VTVTFxProperties::CreateXml(TiXmlNode* node, const VTPropertyGroup& collection) {
    // The collection element gets the VTFx namespace but no ID attribute, because -1 suppresses
    // it.
    VTXmlElement* root = VTXmlElement::CreateChildElement(node, VTString("VTPropertyGroupAPICollection"), -1,
                                                          VTString(VTFX_NAMESPACE_URI));
    // A null root comes from a null node or from a failed allocation, and both cases are reported
    // as an allocation error.
    if (!root) return SetAllocError(VTErrorLocation("VTOVTFxProperties", "VTVTFxProperties::CreateXml()", __LINE__));
    for (int i = 0; i < collection.GetNumSubGroups(); ++i) {
        const VTPropertyGroup* group = collection.GetSubGroup(i);
        // Null sub-groups are skipped, so there can be fewer group elements than GetNumSubGroups.
        if (!group) continue;
        VTXmlElement* element = VTXmlElement::AddChildElement(root, VTString("VTPropertyGroupAPI"), VTString());
        VTXmlElement* context = VTXmlElement::AddChildElement(element, VTString("Contextlist"), VTString());
        // The context element is requested even when element is null. AddChildElement then returns
        // null too, so this one check covers both.
        if (!element || !context) {
            return SetAllocError(VTErrorLocation("VTOVTFxProperties", "VTVTFxProperties::CreateXml()", __LINE__));
        }
        VTXmlElement::SetAttribute(element, VTString("ID"), group->GetID());
        // Class IDs outside the named table are written as decimal text rather than dropped.
        VTXmlElement::SetAttribute(element, VTString("VTClassType"), VTVTFxPropertiesClassTypeName(group->GetClassType()));
        // The user IDs belong to API groups; a plain group has none.
        if (const VTPropertyGroupAPI* api = dynamic_cast<const VTPropertyGroupAPI*>(group)) {
            VTIntArray userIDs;
            // The user IDs become Value0, Value1, … children of Contextlist. For a group that is
            // not an API group, Contextlist is still written but stays empty.
            for (int k = 0; k < api->GetNumUserIDs(); ++k) userIDs.Add(api->GetUserID(k));
            VTXmlElement::WriteIntList(context, userIDs);
        }
        // Properties are appended after Contextlist, so each group element lists Contextlist first
        // and then its Property elements.
        VTXmlElement::WritePropertyList(element, *group);
    }
    return true;
}
