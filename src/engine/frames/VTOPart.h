// A drawable part: one part of the finite-element data in one state, bound to
// what is needed to show it (surface, display nodes, results). Its owner (a
// frame or a tool display) deletes it.
//
// The data model creates parts for cut planes, iso surfaces and iso volumes,
// so what it uses is defined inline here or in the data area; the data area
// does not link the frames library.
#pragma once

#include "VTODisplayNodes.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTPartIFS;
class VTPartScalarResult;
class VTPartContourLines;
class VTPartVectorResult;
class VTFrame;

class VTPart : public VTObject {
public:
    // Kinds: 0 FE part, 1 iso surface, 2 cut plane, 3 cut surface, 4 iso volume.
    explicit VTPart(VTubyte iKind)
        : m_iIndex(-1),
          m_iKind(iKind),
          m_pFrame(nullptr),
          m_pPartIFSObject(nullptr),
          m_pDisplayNodes(nullptr),
          m_pScalarResult(nullptr),
          m_pContourLines(nullptr) {
        SetClassTag("VTPart");
    }
    ~VTPart() override {
        ReleaseResults();
        VTRefCountClass::Release(m_pPartIFSObject);
        VTRefCountClass::Release(m_pDisplayNodes);
    }

    VTPart(const VTPart&) = delete;
    VTPart& operator=(const VTPart&) = delete;

    VTubyte GetKind() const { return m_iKind; }
    int GetIndex() const { return m_iIndex; }
    void SetIndex(int iIndex) { m_iIndex = iIndex; }

    // The key of the data part: geometry ID, part ID, state ID, FE model ID.
    const VTItemRef& GetPartRef() const { return m_partRef; }
    void SetPartRef(const VTItemRef& ref) { m_partRef = ref; }
    // The frame holding the part (not owned).
    VTFrame* GetFrame() const { return m_pFrame; }
    void SetFrame(VTFrame* frame) { m_pFrame = frame; }

    // Counted setter of the display nodes.
    void SetNodes(VTDisplayNodes* pNodes) {
        if (pNodes == m_pDisplayNodes) return;
        VTRefCountClass::Release(m_pDisplayNodes);
        m_pDisplayNodes = pNodes;
        VTRefCountClass::AddRef(m_pDisplayNodes);
    }
    VTDisplayNodes* GetDisplayNodes() const { return m_pDisplayNodes; }
    int GetNumNodes() const { return m_pDisplayNodes ? m_pDisplayNodes->GetNumNodes() : 0; }

    // The surface (counted). Defined with the face sets, in the data area.
    void SetPartIFS(VTPartIFS* pPartIFS);
    VTPartIFS* GetPartIFS() const;
    int GetNumPolygons() const;

    // The part's results (counted references). Defined with the result
    // resampling, in the data area.
    void SetPartScalarResult(VTPartScalarResult* result);
    VTPartScalarResult* GetPartScalarResult() const { return m_pScalarResult; }
    void SetPartContourLines(VTPartContourLines* lines);
    VTPartContourLines* GetPartContourLines() const { return m_pContourLines; }
    int GetNumVectorResults() const { return m_vectorResults.GetNumItems(); }
    VTPartVectorResult* GetVectorResult(int index) const {
        return index >= 0 && index < m_vectorResults.GetNumItems() ? m_vectorResults[index] : nullptr;
    }
    // Takes a counted reference; the new index, -1 when the array cannot grow.
    int AddVectorResult(VTPartVectorResult* result);

    // A new part of the same kind and reference sharing this part's nodes,
    // surface and results (counted); no frame and index -1. Null when memory
    // runs out.
    VTPart* Clone() const {
        VTPart* copy = VTNew<VTPart>(m_iKind);
        if (!copy) return nullptr;
        copy->m_partRef = m_partRef;
        copy->SetNodes(m_pDisplayNodes);
        copy->m_pPartIFSObject = m_pPartIFSObject;
        VTRefCountClass::AddRef(m_pPartIFSObject);
        copy->SetPartScalarResult(m_pScalarResult);
        copy->SetPartContourLines(m_pContourLines);
        for (int i = 0; i < m_vectorResults.GetNumItems(); ++i) {
            if (copy->AddVectorResult(m_vectorResults[i]) < 0) {
                delete copy;
                return nullptr;
            }
        }
        return copy;
    }

protected:
    void ReleaseResults();

    int m_iIndex;
    VTItemRef m_partRef;
    VTubyte m_iKind;
    VTFrame* m_pFrame;
    // The face set, held through its counted base so that releasing it needs
    // no more than this header.
    VTRefCountClass* m_pPartIFSObject;
    VTDisplayNodes* m_pDisplayNodes;
    VTPartScalarResult* m_pScalarResult;
    VTPartContourLines* m_pContourLines;
    VTOArray<VTPartVectorResult*> m_vectorResults;
};
