// Off-screen rendering of a view into an image: the exporter makes an
// off-screen render context of the image size (by default the view's viewport
// size), points the view at it, draws the view there and reads the picture
// back, without touching the view's window. The context is either a p-buffer
// or a memory bitmap ("DIB section"); both draw into an EGL pbuffer here, the
// bitmap form hands every finished picture to the bitmap's bits, where the
// text stamps are drawn. The view gets its render context, viewport and
// flipbook state back when it is detached.
//
// VTAnimationExporter writes every image of the view's animation as a
// numbered file.
#pragma once

#include "VTOImageDIB.h"
#include "VTOObject.h"
#include "VTOPixelFormat.h"
#include "VTOString.h"

class VTProgress;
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

    // True: a p-buffer; false: a memory bitmap ("DIB section"). Takes effect
    // at the next attach.
    void SetUsePBuffer(bool use) { m_dib.usePBuffer = use; }
    bool GetUsePBuffer() const { return m_dib.usePBuffer; }

    // A fixed image size instead of the view's viewport size; an attached
    // view is attached again at the new size. 1005 for a side below 1 or a
    // pixel buffer beyond 32 bits.
    bool SetImageSize(int width, int height);
    void GetImageSize(int size[2]) const {
        size[0] = m_size[0];
        size[1] = m_size[1];
    }

    // Creates the off-screen context and points the view at it, with the
    // viewport of the image size. A view whose context cannot make p-buffers
    // is rendered through the bitmap form. False for a null view; 1905 when
    // the context cannot be made.
    bool AttachView(VTView* view);
    // Gives the view its render context, viewport and flipbook state back;
    // false when no view is attached.
    bool DetachView();
    VTView* GetView() const { return m_pView; }

    // Draws the attached view off screen, stamps the texts and, when an
    // image is given (RGB or RGBA), captures the picture into it.
    bool RenderImage(VTRGBImage* image);
    // Copies the last rendering into the image (bottom row first).
    bool CaptureImage(VTRGBImage* image);
    // Writes the last (or, with render, a new) rendering in a format of
    // VTRGBImage::Save; with an image given, that image receives the capture
    // and does the saving. The bitmap form writes BMP (4) from its own bits.
    bool SaveImage(int format, const VTString& path, bool render, VTRGBImage* image);

    // Texts stamped at the top and bottom of the bitmap form's picture:
    // placement 0 centred, 2 right, else left; the size scales with the
    // image width.
    void SetTopText(const VTString& text, int placement) {
        m_topText = text;
        m_topPlacement = placement;
    }
    void SetBottomText(const VTString& text, int placement) {
        m_bottomText = text;
        m_bottomPlacement = placement;
    }
    void SetStampSize(int size) { m_stampSize = size; }

    // The off-screen context of the image size (an existing one is
    // destroyed first); false with 1905 or 1002 recorded and nothing left
    // behind.
    bool CreateOffscreenRC();
    // False when there is none.
    bool DestroyOffscreenRC();
    VTRenderContextWin* GetOffscreenRC() const { return m_pContext; }

protected:
    // Draws the two text stamps into the bitmap's bits.
    void DrawTextStamps();
    void DrawTextStamp(const VTString& text, int placement, bool top);

    // The bitmap form's target: the section, the device context it is
    // selected into, and the p-buffer choice.
    struct DIBTarget {
        VTDIBSection section;
        VTDeviceContext dc;
        bool usePBuffer = false;
    };

    VTView* m_pView;
    int m_size[2];
    bool m_bUseViewSize;
    VTRenderContextWin* m_pContext;
    VTRenderContext* m_pSavedContext;
    int m_savedViewport[2];
    bool m_bSavedFlipbook;
    int m_stampSize;
    VTString m_topText;
    VTString m_bottomText;
    int m_topPlacement;
    int m_bottomPlacement;
    DIBTarget m_dib;
};

class VTAnimationExporter : public VTImageExporter {
public:
    VTAnimationExporter();
    ~VTAnimationExporter() override;

    // The frames of the animation (forth and back in cycle mode) times the
    // images per frame, plus the extra first- and last-frame images.
    int GetNumImages();
    // Renders every frame of the animation and writes its images as files
    // named by the pattern's file name with its one integer placeholder
    // ("%d", "%5d", "%05d", ...) replaced by first number + the running image
    // index. A repeated image of a frame is not written (unless
    // writeEveryImage). False with 1806 (no view, no frames, a pattern
    // without exactly one placeholder, a failed rendering), 1807 (a failed
    // save) or 2001 (aborted); the files written so far stay.
    virtual bool SaveSequence(int format, const VTString& pattern, int firstNumber, bool writeEveryImage,
                              VTProgress* progress);

    // The file name of image `number` of the pattern; false when the
    // pattern's file name has not exactly one integer placeholder.
    static bool FormatSequenceName(const VTString& pattern, int number, VTString* name);

protected:
    int m_imagesPerFrame;
    int m_extraFirstImages;
    int m_extraLastImages;
};
