#include "KDSCommandItem.h"

#include "KDSCommandTable.h"

KDSCommandItem::KDSCommandItem() : m_minParams(0) { SetClassTag("KDSCommandItem"); }

KDSCommandItem::~KDSCommandItem() {}

void KDSCommandItem::SetFromRecord(const KDSCommandRecord& record) {
    // The record's texts are fixed buffers; a text is taken only up to its
    // buffer's end even when the terminator is missing.
    SetID(record.id);
    m_keyword.Set(record.keyword, static_cast<int>(sizeof(record.keyword)) - 1);
    m_iFlags = record.flags;
    m_minParams = record.minParams;
    m_syntax.Set(record.syntax, static_cast<int>(sizeof(record.syntax)) - 1);
    m_description.Set(record.description, static_cast<int>(sizeof(record.description)) - 1);
    m_help.Set(record.help, static_cast<int>(sizeof(record.help)) - 1);
}
