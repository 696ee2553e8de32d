#include "VTOAnnotation.h"

#include "VTOFrameSet.h"

VTAnnotationINPArray::~VTAnnotationINPArray() {}

VTAnnotation::VTAnnotation(int type) : m_iType(type), m_iID(-1), m_iCategoryID(-1) { SetClassTag("VTAnnotation"); }

VTAnnotation::~VTAnnotation() {}

VTAnnotationManager::VTAnnotationManager(VTFrameSet* frameSet) : m_pFrameSet(frameSet) {
    SetClassTag("VTAnnotationManager");
}

VTAnnotationManager::~VTAnnotationManager() { m_apAnnotations.SetSize(0); }

int VTAnnotationManager::AddAnnotation(VTAnnotation* annotation) {
    if (!annotation) return -1;
    if (annotation->GetID() < 0) annotation->SetID(m_apAnnotations.GetNextFreeID());
    const int index = m_apAnnotations.Add(annotation);
    if (index >= 0 && m_pFrameSet) m_pFrameSet->SetModified();
    return index;
}

void VTAnnotationManager::RemoveAnnotations(int type, int categoryID) {
    if (type > 0 || categoryID >= 0) {
        for (int i = m_apAnnotations.GetNumItems() - 1; i >= 0; --i) {
            VTAnnotation* annotation = m_apAnnotations[i];
            if (!annotation) continue;
            if (type > 0 && annotation->GetType() != type) continue;
            if (categoryID >= 0 && annotation->GetCategoryID() != categoryID) continue;
            m_apAnnotations.RemoveAt(i);
        }
    } else {
        m_apAnnotations.SetSize(0);
    }
    if (m_pFrameSet) m_pFrameSet->SetModified();
}

void VTAnnotationManager::Draw(VTDrawContext*, VTView*, VTFrame*) {}
