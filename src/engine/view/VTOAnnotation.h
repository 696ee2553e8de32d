// Annotations of a frame set (notes, distances, lines, angles) and the
// manager that owns them. The kinds of annotation derive from VTAnnotation.
#pragma once

#include "VTOObject.h"
#include "VTOTemplateArray.h"

class VTDrawContext;
class VTFrame;
class VTFrameSet;
class VTView;

class VTAnnotation : public VTObject {
public:
    // Kinds: 1 note, 2 distance, 3 line, 5 angle.
    explicit VTAnnotation(int type);
    ~VTAnnotation() override;
    VTAnnotation(const VTAnnotation&) = delete;
    VTAnnotation& operator=(const VTAnnotation&) = delete;

    int GetType() const { return m_iType; }
    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    int GetCategoryID() const { return m_iCategoryID; }
    void SetCategoryID(int id) { m_iCategoryID = id; }

private:
    int m_iType;
    int m_iID;
    int m_iCategoryID;
};

class VTAnnotationManager : public VTObject {
public:
    explicit VTAnnotationManager(VTFrameSet* frameSet);
    ~VTAnnotationManager() override;
    VTAnnotationManager(const VTAnnotationManager&) = delete;
    VTAnnotationManager& operator=(const VTAnnotationManager&) = delete;

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }
    int GetNumAnnotations() const { return m_apAnnotations.GetNumItems(); }
    VTAnnotation* GetAnnotation(int index) const {
        return index >= 0 && index < m_apAnnotations.GetNumItems() ? m_apAnnotations[index] : nullptr;
    }
    // Draws the visible annotations for the frame; nothing is drawn yet.
    virtual void Draw(VTDrawContext* dc, VTView* view, VTFrame* frame);
    // Takes ownership; a negative ID becomes the lowest free one; the frame
    // set is marked modified. -1 when the list cannot grow.
    int AddAnnotation(VTAnnotation* annotation);
    // Deletes the annotations of the type (when > 0) and category (when
    // >= 0); (-1, -1) deletes all. The frame set is marked modified.
    void RemoveAnnotations(int type, int categoryID);

private:
    VTAnnotationINPArray m_apAnnotations;
    VTFrameSet* m_pFrameSet;
};
