// Result resampling onto derived parts, and the result holders of drawable
// parts that the data model fills.
//
// A drawable part that does not share the nodes of its finite-element part
// (a cut or iso surface, a reduced level-of-detail part) is coloured by
// sampling the part's results at its display nodes: the element holding each
// display node is found and the source values are interpolated there.
#include <cfloat>

#include "VTOBBTree.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

// ===========================================================================
// VTPart: result holders

void VTPart::SetPartScalarResult(VTPartScalarResult* result)
{
    if (result == m_pScalarResult) return;
    VTRefCountClass::AddRef(result);
    VTRefCountClass::Release(m_pScalarResult);
    m_pScalarResult = result;
}

void VTPart::SetPartContourLines(VTPartContourLines* lines)
{
    if (lines == m_pContourLines) return;
    VTRefCountClass::AddRef(lines);
    VTRefCountClass::Release(m_pContourLines);
    m_pContourLines = lines;
}

int VTPart::AddVectorResult(VTPartVectorResult* result)
{
    const int index = m_vectorResults.Add(result);
    if (index >= 0) VTRefCountClass::AddRef(result);
    return index;
}

void VTPart::ReleaseResults()
{
    VTRefCountClass::Release(m_pScalarResult);
    m_pScalarResult = nullptr;
    VTRefCountClass::Release(m_pContourLines);
    m_pContourLines = nullptr;
    for (int i = 0; i < m_vectorResults.GetNumItems(); i++) VTRefCountClass::Release(m_vectorResults[i]);
    m_vectorResults.SetSize(0);
}
