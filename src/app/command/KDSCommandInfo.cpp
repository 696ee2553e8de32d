/*
 * Stores one catalogue command's texts. Continuation lines extend the syntax text, and a pick
 * template that fails to parse empties the whole collection, groups added earlier included.
 */
#include "KDSCommandInfo.h"

KDSCommandInfo::KDSCommandInfo(const VTString& title, const VTString& keyword, const VTString& text, int id)
    : m_title(title), m_keyword(keyword), m_text(text), m_iID(id) {}

KDSCommandInfo::~KDSCommandInfo() {}

void KDSCommandInfo::AppendText(const VTString& line) {
    m_text += "\n";
    m_text += line;
}

bool KDSCommandInfo::AddTypeNPick(const VTString& text) {
    if (m_typeNPick.Parse(text)) return true;
    m_typeNPick.Clear();
    return false;
}
