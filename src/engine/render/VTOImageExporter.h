// Off-screen rendering of a view into an image: the exporter makes an
// off-screen render context of the image size (the view's viewport size),
// points the view at it, draws the view there and reads the picture back.
// The view gets its own render context back when the exporter is destroyed.
#pragma once

#include "VTOObject.h"

class VTRenderContext;
class VTRenderContextWin;
class VTRGBImage;
class VTView;

class VTImageExporter : public VTObject, public VTErrorBase {
public:
    VTImageExporter();
    ~VTImageExporter() override;
    VTImageExporter(const VTImageExporter&) = delete;
    VTImageExporter& operator=(const VTImageExporter&) = delete;

    // True: a p-buffer; false: a memory bitmap ("DIB section").
    void SetUsePBuffer(bool use) { m_bUsePBuffer = use; }
    bool GetUsePBuffer() const { return m_bUsePBuffer; }

    // Creates the off-screen context of the view's viewport size and points
    // the view at it; false (nothing changed) for a null view, an empty
    // viewport or a context that cannot be made.
    bool AttachView(VTView* view);
    // Gives the view its render context back and frees the off-screen one.
    void DetachView();
    // Draws the attached view off screen into the image (bottom row first).
    bool RenderImage(VTRGBImage* target);

private:
    bool m_bUsePBuffer;
    VTView* m_pView;
    VTRenderContextWin* m_pContext;
    VTRenderContext* m_pPreviousContext;
    int m_size[2];
};
