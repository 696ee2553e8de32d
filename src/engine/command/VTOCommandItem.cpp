/*
 * A command table entry holding an ID, flags, syntax and description. GetAvailability turns the
 * flags into a yes or no and one reason.
 */
#include "VTOCommandItem.h"

// A new item has no ID (-1) and no flags, so it is available.
VTCommandItem::VTCommandItem() : m_iID(-1), m_iFlags(0) { SetClassTag("VTCommandItem"); }

VTCommandItem::~VTCommandItem() {}

const VTString& VTCommandItem::GetSyntax() const { return m_syntax; }

const VTString& VTCommandItem::GetDescription() const { return m_description; }

bool VTCommandItem::GetAvailability(int* reason, bool allowTestCommands) const {
    int why = 0;
    // Flags are tested in this order and only the first one set is reported: an item both disabled
    // and obsolete gives FLAG_DISABLED.
    if (m_iFlags & FLAG_DISABLED)
        why = FLAG_DISABLED;
    else if (m_iFlags & FLAG_OBSOLETE)
        why = FLAG_OBSOLETE;
    else if (m_iFlags & FLAG_NOT_ON_PLATFORM)
        why = FLAG_NOT_ON_PLATFORM;
    else if ((m_iFlags & FLAG_TEST) && !allowTestCommands)
        why = FLAG_TEST;
    if (why == 0) return true;
    // When the item is available, `reason` is left unchanged, so the caller sets it first.
    if (reason) *reason = why;
    return false;
}
