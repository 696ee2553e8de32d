// The draw context: the per-view drawing state that every drawing operation
// of the engine takes (cached viewport and matrices, colour and vertex
// wrappers, the label queue, rulers).
//
// This is the part of the class that the value types of the foundation use;
// the rest of it (render context binding, the OpenGL state cache, fonts,
// display lists, 2D mode) grows here. The operations that the bounding box
// calls to project, colour and label are virtual, so that a recording draw
// context can stand in for OpenGL in tests.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOVector.h"

class VTLabelDrawer;

class VTDrawContext : public VTObject {
public:
    VTDrawContext();
    ~VTDrawContext() override;
    VTDrawContext(const VTDrawContext&) = delete;
    VTDrawContext& operator=(const VTDrawContext&) = delete;

    // The cached viewport: x, y, width, height as OpenGL reports them.
    const int* GetViewport() const { return m_viewport; }
    void GetViewportOrigin(int out[2]) const {
        out[0] = m_viewport[0];
        out[1] = m_viewport[1];
    }

    // Projects a model point to window coordinates with the cached double
    // model-view, projection matrix and viewport (as gluProject does), rounded
    // to the nearest pixel. False, with nothing written, when the point does
    // not project or a coordinate does not fit an int.
    virtual bool ProjectToWindow(const VTVector& point, int window[2], double* depth = nullptr) const;

    // Current OpenGL colour from three bytes (red, green, blue).
    virtual void SetColor3ub(const VTubyte* rgb);
    void SetNormal(const VTVector& normal);
    void Vertex(const VTVector& point);

    // Queues a default-style label with the text at the position, in the
    // text colour rgb (three bytes) when given. False when there is no label
    // drawer or it cannot take the label.
    virtual bool AddTextLabel(const VTVector& position, const VTString& text, const VTubyte* rgb);
    VTLabelDrawer* GetLabelDrawer() { return m_pLabelDrawer; }

    // Labels values along the segment from start to end: a value range of
    // the segment's length times factor in nice steps of about
    // range / divisions, from the first step multiple at or after startValue,
    // each label " " + the value in the printf format (one double argument).
    // With skipZero a zero value gets no label. False when nothing can be
    // labelled (a segment without length).
    bool DrawRuler(const VTVector& start, const VTVector& end, const VTubyte* rgb, int divisions, float startValue,
                   float factor, const char* format, bool skipZero);

protected:
    int m_viewport[4];
    double m_projectionMatrix[16];  // column order as OpenGL returns it
    double m_modelViewMatrixD[16];  // the model-view in double precision
    VTLabelDrawer* m_pLabelDrawer;  // owned; null when it could not be made
};
