// A reference to a picked master node: the document, the node index and the
// element index of the pick.
#pragma once

class KDSProject;
class KDSPickResult;

class KDSPickReference {
public:
    KDSPickReference() : m_pProject(nullptr), m_nodeIndex(-1), m_elementIndex(-1) {}
    KDSPickReference(KDSProject* project, int nodeIndex, int elementIndex)
        : m_pProject(project), m_nodeIndex(nodeIndex), m_elementIndex(elementIndex) {}

    void Assign(const KDSPickReference& other) { *this = other; }
    void Reset() { *this = KDSPickReference(); }
    bool IsValid() const { return m_pProject && m_nodeIndex >= 0 && m_elementIndex >= 0; }
    int GetIndex() const { return m_pProject ? m_nodeIndex : -1; }
    // The node ID of the document; -1 when invalid.
    int GetNodeId() const;
    // The reference of the picked point's node, empty when the pick gives none.
    static KDSPickReference GetElementReference(KDSProject* project, const KDSPickResult& pick);

private:
    KDSProject* m_pProject;
    int m_nodeIndex;
    int m_elementIndex;
};
