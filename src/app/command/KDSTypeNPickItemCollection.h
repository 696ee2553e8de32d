// The pick template of one catalogue command: its field groups in template
// order. Given the parameters typed after the command word, it tells what
// the next field expects.
#pragma once

#include <memory>
#include <vector>

#include "KDSTypeNPickItem.h"
#include "VTOString.h"

class KDSTypeNPickItemCollection {
public:
    KDSTypeNPickItemCollection();
    virtual ~KDSTypeNPickItemCollection();
    KDSTypeNPickItemCollection(const KDSTypeNPickItemCollection&) = delete;
    KDSTypeNPickItemCollection& operator=(const KDSTypeNPickItemCollection&) = delete;

    // Appends a group per token of the text (blanks, tabs or commas
    // separate). False at the first token that is no field token; the groups
    // appended before it stay until the caller clears them.
    bool Parse(const VTString& text);
    void Clear();

    int GetNumItems() const { return static_cast<int>(m_items.size()); }
    // Null for an index outside the template.
    const KDSTypeNPickItem* GetItem(int index) const;

    // Whether every typed word fits its field: a beginning of NODE (or 1)
    // where the word NODE belongs, of ELEMENT (or 2) where ELEMENT belongs.
    bool Matches(const VTString& parameters) const;
    // The kind of the field typed next; 0 when the text does not match.
    int GetFieldKind(const VTString& parameters) const;
    // The count of the group of the field typed next (-1 for a group that
    // takes all remaining fields, 1 after the last group); 1 when the text
    // does not match.
    int GetFieldCount(const VTString& parameters) const;

private:
    // The group holding the field at the position (from 0); null past the
    // last group.
    const KDSTypeNPickItem* GroupAt(long long position) const;

    std::vector<std::unique_ptr<KDSTypeNPickItem>> m_items;
};
