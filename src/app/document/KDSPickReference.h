// A reference to a picked item of the document, in one of two forms: a
// surface reference (first index the surface vertex, second the surface
// polygon) or a node-element reference (first index the node, second the
// element). Empty: no document and both indices -1.
#pragma once

class KDSProject;

class KDSPickReference {
public:
    KDSPickReference() : m_pProject(nullptr), m_firstIndex(-1), m_secondIndex(-1) {}
    KDSPickReference(KDSProject* project, int firstIndex, int secondIndex)
        : m_pProject(project), m_firstIndex(firstIndex), m_secondIndex(secondIndex) {}

    void Assign(const KDSPickReference& other) { *this = other; }
    void Reset() { *this = KDSPickReference(); }
    // A document and both indices 0 or more.
    bool IsValid() const { return m_pProject && m_firstIndex >= 0 && m_secondIndex >= 0; }
    // The first index when valid, else -1.
    int GetIndex() const { return IsValid() ? m_firstIndex : -1; }
    int GetSecondIndex() const { return IsValid() ? m_secondIndex : -1; }
    KDSProject* GetProject() const { return m_pProject; }

    // Node-element reference: the document's node ID at the first index; -1
    // when not valid or when the document has no node IDs.
    int GetNodeId() const;
    // Surface reference: the element ID of the vertex and polygon; false
    // without a document, with a negative index, or when the document
    // refuses them.
    bool GetElementId(int& elementId) const;
    // Surface reference turned into the node-element reference of its vertex
    // and polygon; empty when the surface reference is not usable.
    KDSPickReference GetElementReference() const;

private:
    KDSProject* m_pProject;
    int m_firstIndex;
    int m_secondIndex;
};
