/*
 * Keeps one database set's ID and display colour, copies both from another instance, and picks a
 * default colour from a fixed palette by order index. It also exchanges the colour with a property
 * group, writing the frame set's and the set's IDs into the group's user IDs.
 */
#include "VTOFrameSetSetAttributes.h"

#include "VTOAPIPropertyIDs.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

const VTColorUbyte kSetPalette[13] = {{255, 0, 0},     {0, 255, 0},     {255, 255, 0},   {255, 0, 255},  {0, 255, 255},
                                      {198, 113, 113}, {113, 198, 113}, {142, 142, 56},  {113, 113, 198}, {142, 56, 142},
                                      {56, 142, 142},  {170, 170, 170}, {200, 200, 200}};

}  // namespace

VTFrameSetSetAttributes::VTFrameSetSetAttributes() : m_iSetID(-1), m_color(255, 0, 0) {
    SetClassTag("VTFrameSetSetAttributes");
}

VTFrameSetSetAttributes::~VTFrameSetSetAttributes() {}

void VTFrameSetSetAttributes::CopyFrom(const VTFrameSetSetAttributes& other) {
    m_iSetID = other.m_iSetID;
    m_color = other.m_color;
}

// Indices wrap over the 13 palette entries: 14 gives entry 1 and -3 gives entry 0.
void VTFrameSetSetAttributes::SetDefaultColor(int index) { m_color = kSetPalette[index < 0 ? 0 : index % 13]; }

bool VTFrameSetSetAttributes::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    m_color = group.GetColor(VT_PC_SE_SET_COLOR, m_color);
    return true;
}

bool VTFrameSetSetAttributes::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const {
    group.SetClassType(VT_CT_SET_ATTRIBUTES);
    // The two IDs are written only when the group has room for two user IDs; the colour is written
    // in any case.
    if (group.GetNumUserIDs() >= 2) {
        group.SetUserID(0, frameSetID);
        group.SetUserID(1, m_iSetID);
    }
    group.SetColor(VT_PC_SE_SET_COLOR, m_color);
    return true;
}
