// A user label read from a label file: a text at a master node (kind 1) or
// a master element (kind 4), held by its group.
#pragma once

#include "VTOString.h"

class KDSLabelGroup;

class KDSLabel {
public:
    enum { KIND_NONE = 0, KIND_NODE = 1, KIND_ELEMENT = 4 };

    KDSLabel() : m_kind(KIND_NONE), m_id(-1), m_index(-1), m_pGroup(nullptr) {}

    VTString m_text;
    int m_kind;
    // The node or element ID of the file.
    int m_id;
    // The node or element index in the document; -1 until resolved.
    int m_index;
    KDSLabelGroup* m_pGroup;
};
