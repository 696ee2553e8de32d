// One field group of a catalogue command's pick template: what the next
// parameter fields of the command expect, so that the text editor can fill
// in a node or element picked in the 3D view.
#pragma once

#include "VTOString.h"

class KDSTypeNPickItem {
public:
    // Field kinds. The editor fills in the picked node, element or element
    // end for kinds 1, 2 and 3.
    enum {
        KIND_FREE = 0,
        KIND_NODE = 1,
        KIND_ELEMENT = 2,
        KIND_ELEMENT_END = 3,
        KIND_WORD_NODE = 4,     // a field that holds the word NODE
        KIND_WORD_ELEMENT = 5   // a field that holds the word ELEMENT
    };
    // The count of a group that takes all remaining fields.
    enum { ANY_COUNT = -1 };

    KDSTypeNPickItem(int kind, int count);
    virtual ~KDSTypeNPickItem();

    int GetKind() const { return m_iKind; }
    int GetCount() const { return m_iCount; }

    // Reads one template token: "<NODE>", "<ELEMENT>", "<>n" (n >= 1 free
    // fields), ":1", ":2" or ":3" (a picked node, element or element end;
    // any number of them when ":?" occurs in the token). False for anything
    // else; case does not matter.
    static bool ParseFieldToken(int& kind, int& count, const VTString& token);

private:
    int m_iKind;
    int m_iCount;
};
