/*
 * Points a view at an off-screen context, draws it there and turns the result into images and
 * numbered files. AttachView builds the context through CreateOffscreenRC and keeps the view's
 * previous context, viewport and flipbook state, which DetachView puts back. RenderImage,
 * CaptureImage and SaveImage need an attached view and a context. In the bitmap form, RenderImage
 * also stamps texts into the section's bits, and SaveImage can write those bits directly.
 * VTAnimationExporter steps the view's animation, renders once per frame and saves each image
 * under a name built by FormatSequenceName.
 */
#include "VTOImageExporter.h"

#include <GL/gl.h>

#include <cstdint>
#include <string>

#include "VTOAlloc.h"
#include "VTOAnimationControl.h"
#include "VTODrawContext.h"
#include "VTOFile.h"
#include "VTOFont.h"
#include "VTOFramebuffer.h"
#include "VTOGLExtensions.h"
#include "VTOImage.h"
#include "VTOProgress.h"
#include "VTORenderContextWin.h"
#include "VTOSystem.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

#define VT_EXPORT_LOCATION(function) VTErrorLocation("VTOImageExport", function, __LINE__)

// A new exporter follows the view's viewport size until SetImageSize fixes one; the stamp size
// starts at 1.
VTImageExporter::VTImageExporter()
    : m_pView(nullptr),
      m_bUseViewSize(true),
      m_pContext(nullptr),
      m_pSavedContext(nullptr),
      m_bSavedFlipbook(false),
      m_stampSize(1),
      m_topPlacement(0),
      m_bottomPlacement(0) {
    SetClassTag("VTImageExporter");
    m_size[0] = m_size[1] = 0;
    m_savedViewport[0] = m_savedViewport[1] = 0;
}

// The view is detached first so it gets its own context back before the exporter deletes the
// off-screen one it was pointed at.
VTImageExporter::~VTImageExporter() {
    DetachView();
    DestroyOffscreenRC();
}

bool VTImageExporter::SetImageSize(int width, int height) {
    // A zero side is refused too, with the same code 1005.
    if (width <= 0 || height <= 0)
        return SetError(VT_EXPORT_LOCATION("VTImageExporter::SetImageSize()"), 1005,
                        "Image dimensions cannot be negative");
    // Every buffer of the picture (4 bytes a pixel at most) keeps 32-bit sizes.
    if (static_cast<uint64_t>(VTDIBSection::GetStride(width, 32)) * static_cast<uint64_t>(height) > 0xffffffffu)
        return SetError(VT_EXPORT_LOCATION("VTImageExporter::SetImageSize()"), 1005,
                        "Image dimensions are too large: %d x %d", width, height);
    // The size counts as fixed even when it equals the current one, so a later attach no longer
    // reads the viewport.
    m_bUseViewSize = false;
    if (width == m_size[0] && height == m_size[1]) return true;
    m_size[0] = width;
    m_size[1] = height;
    // Detaching before attaching again restores the view's own context and viewport, so AttachView
    // saves those rather than the old off-screen context, and the new context is built at the new
    // size.
    if (!m_pView) return true;
    VTView* view = m_pView;
    DetachView();
    return AttachView(view);
}

bool VTImageExporter::AttachView(VTView* view) {
    // A view already attached is detached first, even when the new view is null and false is
    // returned.
    if (m_pView) DetachView();
    if (!view) return false;

    VTDrawContext* dc = view->GetDrawContext();
    VTRenderContext* viewContext = dc ? dc->GetRenderContext() : nullptr;
    // The downgrade stays in m_dib.usePBuffer, so later attaches use the bitmap form too until
    // SetUsePBuffer is called again.
    if (m_dib.usePBuffer && viewContext && !viewContext->GetExtensions()->IsPBufferSupported())
        m_dib.usePBuffer = false;

    if (m_bUseViewSize) view->GetViewportSize(&m_size[0], &m_size[1]);

    // The context is made before the view is touched: on failure the view keeps its context,
    // viewport and flipbook state, and no view counts as attached.
    if (!CreateOffscreenRC())
        return SetErrorChained(VT_EXPORT_LOCATION("VTImageExporter::AttachView()"), 1905, "%s", "");

    VTFlipbookAnimation* flipbook = dc ? dc->GetFlipbookAnimation() : nullptr;
    m_bSavedFlipbook = flipbook && flipbook->IsEnabled();
    view->GetViewportSize(&m_savedViewport[0], &m_savedViewport[1]);
    // SetRenderContext returns the view's previous context, which DetachView hands back.
    m_pSavedContext = view->SetRenderContext(m_pContext);
    view->SetViewport(0, 0, m_size[0], m_size[1]);
    m_pView = view;
    return true;
}

bool VTImageExporter::DetachView() {
    // Members are cleared before the view is changed, so the exporter counts as detached whatever
    // the restoring calls do.
    if (!m_pView) return false;
    VTView* view = m_pView;
    VTRenderContext* saved = m_pSavedContext;
    m_pView = nullptr;
    m_pSavedContext = nullptr;

    // The saved context is restored even when null; viewport and flipbook are restored only when
    // there was one.
    view->SetRenderContext(saved);
    if (saved) {
        view->SetViewport(0, 0, m_savedViewport[0], m_savedViewport[1]);
        VTDrawContext* dc = view->GetDrawContext();
        if (VTFlipbookAnimation* flipbook = dc ? dc->GetFlipbookAnimation() : nullptr)
            flipbook->Enable(saved, m_bSavedFlipbook);
        if (m_bSavedFlipbook) {
            view->SetChanged();
            view->GetAnimationControl()->ResetFlipbookAnimation();
        }
    }
    m_bSavedFlipbook = false;
    return true;
}

bool VTImageExporter::CreateOffscreenRC() {
    // Calling this again replaces the context; the previous one and its bitmap are destroyed
    // first.
    if (m_pContext) DestroyOffscreenRC();
    VTRenderContextWin* context = VTNew<VTRenderContextWin>();
    if (!context) return SetAllocError(VT_EXPORT_LOCATION("VTImageExporter::CreateOffscreenRC()"));
    // The exporter owns its context: a draw context that holds it for a
    // while must not delete it.
    context->SetAutoDelete(false);

    // Both forms take m_size, so the size is set by an attach or by SetImageSize before this call.
    if (m_dib.usePBuffer) {
        if (!context->CreatePBuffer(m_size[0], m_size[1])) {
            SetErrorFrom(VT_EXPORT_LOCATION("VTImageExporter::CreateOffscreenRC()"), *context, 1905, "%s", "");
            delete context;
            return false;
        }
    } else {
        const int size[2] = {m_size[0], m_size[1]};
        if (!m_dib.section.Create(size)) {
            SetErrorFrom(VT_EXPORT_LOCATION("VTImageExporter::CreateOffscreenRC()"), m_dib.section, 1905,
                         "Creation of bitmap of %d x %d failed.", size[0], size[1]);
            delete context;
            return false;
        }
        // The section is selected into the device context first, since the render context is
        // created on that device context.
        m_dib.section.SelectInto(&m_dib.dc);
        if (!context->Create(&m_dib.dc, 32, 24)) {
            SetErrorFrom(VT_EXPORT_LOCATION("VTImageExporter::CreateOffscreenRC()"), *context, 1905, "%s", "");
            delete context;
            // The section was already selected, so the device context is cleared and the section
            // released, leaving nothing behind.
            m_dib.dc.Clear();
            m_dib.section.Release();
            return false;
        }
    }
    // m_pContext is set only on success, so every failure leaves the exporter without a context.
    m_pContext = context;
    return true;
}

bool VTImageExporter::DestroyOffscreenRC() {
    if (!m_pContext) return false;
    m_pContext->Destroy();
    delete m_pContext;
    m_pContext = nullptr;
    // The bitmap parts are cleared in either form, so a change of form at the next attach starts
    // from an empty section.
    m_dib.dc.Clear();
    m_dib.section.Release();
    return true;
}

bool VTImageExporter::RenderImage(VTRGBImage* image) {
    if (!m_pView || !m_pContext) return false;
    // The swap hands the bitmap form's picture to the bitmap.
    if (!m_pView->Draw(false)) return false;
    // glFinish waits until the picture is complete before the stamps touch the bits or the capture
    // reads them; if the context cannot be made current, the wait is skipped and rendering still
    // counts as done.
    if (m_pContext->MakeCurrent()) glFinish();
    // Stamps go only into the bitmap's bits, so p-buffer pictures carry no text.
    if (!m_dib.usePBuffer) DrawTextStamps();
    // A null image renders only; SaveImage and SaveSequence use it that way before capturing or
    // saving.
    return image ? CaptureImage(image) : true;
}

bool VTImageExporter::CaptureImage(VTRGBImage* image) {
    if (!m_pView || !m_pContext || !image) return false;
    // The bitmap form copies the section; the p-buffer form makes its context current and reads
    // the framebuffer of the image size from origin 0,0.
    if (!m_dib.usePBuffer) return image->Set(&m_dib.section);
    if (!m_pContext->MakeCurrent()) return false;
    const int origin[2] = {0, 0};
    return image->CaptureFramebuffer(origin, m_size, true);
}

bool VTImageExporter::SaveImage(int format, const VTString& path, bool render, VTRGBImage* image) {
    if (!m_pView) return false;
    if (render && !RenderImage(nullptr)) return false;
    // With no image to receive the capture, the bitmap form saves format 4 straight from the
    // section, stamps included.
    if (!m_dib.usePBuffer && format == 4 && !image) {
        if (m_dib.section.Save(path)) return true;
        return SetErrorFromCode(VT_EXPORT_LOCATION("VTImageExporter::SaveImage()"), m_dib.section, "%s",
                                path.GetStr());
    }
    // Without a caller image, a temporary one is made and held by a reference until saving ends; a
    // caller's image is left holding the capture.
    VTRGBImage* own = image ? nullptr : VTNew<VTRGBImage>();
    VTRGBImage* target = image ? image : own;
    if (!target) return SetAllocError(VT_EXPORT_LOCATION("VTImageExporter::SaveImage()"));
    if (own) VTRefCountClass::AddRef(own);
    // A failed capture skips Save, and either failure records an error naming the path.
    const bool saved = CaptureImage(target) && target->Save(format, path);
    if (!saved)
        SetErrorFromCode(VT_EXPORT_LOCATION("VTImageExporter::SaveImage()"), *target, "%s", path.GetStr());
    if (own) VTRefCountClass::Release(own);
    return saved;
}

// ---------------------------------------------------------------------------
// Animation exporter

#define VT_ANIMATION_LOCATION(function) VTErrorLocation("VTOAnimationExport", function, __LINE__)

VTAnimationExporter::VTAnimationExporter() : m_imagesPerFrame(1), m_extraFirstImages(0), m_extraLastImages(0) {
    SetClassTag("VTAnimationExporter");
}

VTAnimationExporter::~VTAnimationExporter() {}

namespace {

// The frames of the sequence: forth and back once in cycle mode.
int SequenceFrames(VTView* view) {
    VTAnimationControl* animation = view ? view->GetAnimationControl() : nullptr;
    if (!animation) return 0;
    const int steps = animation->GetNumAnimationSteps();
    if (steps <= 0) return 0;
    // Cycle mode shares the turning frame: 5 steps give 5 + 4 = 9 frames. The product is formed in
    // 64 bits and capped at INT32_MAX.
    const int64_t frames = animation->GetCycle() ? 2 * static_cast<int64_t>(steps) - 1 : steps;
    return frames > INT32_MAX ? INT32_MAX : static_cast<int>(frames);
}

// The length of an integer placeholder ("%d", "%05d", "%-3i", "%u") at
// text[i], or 0 when there is none.
int PlaceholderLength(const char* text, int i) {
    if (text[i] != '%') return 0;
    // Flags come first, then at most four width digits, then the conversion: at "%05d", k passes
    // '0' and '5' and the result is 4; "%12345d" has a fifth digit before 'd' and gives 0.
    int k = i + 1;
    while (text[k] == '0' || text[k] == '-' || text[k] == '+' || text[k] == ' ') ++k;
    int digits = 0;
    while (text[k] >= '0' && text[k] <= '9' && digits < 4) {
        ++k;
        ++digits;
    }
    if (text[k] == 'd' || text[k] == 'i' || text[k] == 'u') return k + 1 - i;
    return 0;
}

}  // namespace

bool VTAnimationExporter::FormatSequenceName(const VTString& pattern, int number, VTString* name) {
    // Only the file name holds the number; the folder is taken as it is
    // (it may contain '%').
    const VTString folder = VTGetPath(pattern, true);
    // A folder longer than the pattern is treated as none, so the whole pattern is searched.
    const int folderLength = folder.GetLength() <= pattern.GetLength() ? folder.GetLength() : 0;
    const VTString file = pattern.Mid(folderLength);
    const char* text = file.GetStr();
    int at = -1, length = 0;
    // The scan jumps past each placeholder it finds; a second one makes the pattern invalid, as
    // does having none.
    for (int i = 0; text[i]; ++i) {
        const int n = PlaceholderLength(text, i);
        if (n == 0) continue;
        if (at >= 0) return false;
        at = i;
        length = n;
        i += n - 1;
    }
    if (at < 0) return false;
    // The number as the placeholder asks: a width, zero padding or padding
    // on the right, a plus sign.
    bool zero = false, left = false, plus = false;
    int k = at + 1, width = 0;
    for (; text[k] == '0' || text[k] == '-' || text[k] == '+' || text[k] == ' '; ++k) {
        zero = zero || text[k] == '0';
        left = left || text[k] == '-';
        plus = plus || text[k] == '+';
    }
    // Width digits are read here without the four-digit limit, but PlaceholderLength already
    // refused longer widths. A ' ' flag is skipped and changes nothing.
    for (; text[k] >= '0' && text[k] <= '9'; ++k) width = width * 10 + (text[k] - '0');
    const bool negative = number < 0;
    // The magnitude is formed in 64 bits so INT_MIN negates without overflow; the sign is added
    // separately.
    std::string digits = std::to_string(negative ? -static_cast<int64_t>(number) : static_cast<int64_t>(number));
    const std::string sign = negative ? "-" : (plus ? "+" : "");
    // Examples: "%05d" with 42 gives pad 3 and "00042"; "%04d" with -7 gives "-007"; "%-4d" with 7
    // gives "7   "; "%+d" with 3 gives "+3".
    const int pad = width - static_cast<int>(digits.size() + sign.size());
    if (pad > 0) {
        if (left)
            digits = sign + digits + std::string(pad, ' ');
        else if (zero)
            digits = sign + std::string(pad, '0') + digits;
        else
            digits = std::string(pad, ' ') + sign + digits;
    } else {
        digits = sign + digits;
    }
    // A null name only checks the pattern, as SaveSequence does before rendering.
    if (name) *name = pattern.Left(folderLength) + file.Left(at) + VTString(digits.c_str()) + file.Mid(at + length);
    return true;
}

int VTAnimationExporter::GetNumImages() {
    // Example: 5 steps in cycle mode make 9 frames; 2 images per frame, 1 extra first and 2 extra
    // last give 18 + 3 = 21. The sum is kept in 64 bits and capped at INT32_MAX.
    const int64_t images = static_cast<int64_t>(SequenceFrames(m_pView)) * m_imagesPerFrame + m_extraFirstImages +
                           m_extraLastImages;
    return images > INT32_MAX ? INT32_MAX : static_cast<int>(images);
}

bool VTAnimationExporter::SaveSequence(int format, const VTString& pattern, int firstNumber, bool writeEveryImage,
                                       VTProgress* progress) {
    if (!m_pView)
        return SetError(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 1806,
                        "No view is attached to animation exporter");
    const int frames = SequenceFrames(m_pView);
    if (frames < 1)
        return SetError(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 1806, "No frames present in view");
    // The pattern is checked before any frame is drawn, so a bad pattern writes no file.
    if (!FormatSequenceName(pattern, firstNumber, nullptr))
        return SetError(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 1806,
                        "The file name must hold exactly one number placeholder such as %%d: %s", pattern.GetStr());
    const int images = GetNumImages();

    VTProgressSetPercent(progress, 0);
    VTProgressMessage(progress, "%s", "Generating image sequence");
    VTAnimationControl* animation = m_pView->GetAnimationControl();
    // A local copy: after the animation's first change of direction it is set false for the
    // remaining Step calls.
    bool cycle = animation->GetCycle();

    int image = 0;
    for (int i = 1; i <= frames; ++i) {
        if (i == 1) {
            animation->SetCurrentAnimationStep(0);
        } else {
            const int direction = animation->GetCurrentAnimationDirection();
            // A failed step ends the loop early, and the sequence still returns true with the
            // images written so far.
            if (!animation->Step(direction, animation->IsParticleAnimation(), false, cycle)) break;
            if (cycle && animation->GetCurrentAnimationDirection() != direction) cycle = false;
        }
        int frameImages = m_imagesPerFrame;
        // A single frame gets both extra counts.
        if (i == 1) frameImages += m_extraFirstImages;
        if (i == frames) frameImages += m_extraLastImages;

        if (frames == images)
            VTProgressMessage(progress, "Writing frame %d of %d", i, frames);
        else
            VTProgressMessage(progress, "Writing frame %d of %d  (image %d of %d)", i, frames, image + 1, images);
        VTProgressSetStep(progress, image + 1, images);
        if (VTProgressIsAborted(progress)) {
            VTProgressMessage(progress, "%s", "Aborted by user");
            return SetError(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 2001, "%s", "");
        }
        // Each frame is rendered once, and its images reuse that rendering through SaveImage with
        // render false.
        if (!RenderImage(nullptr))
            return SetErrorChained(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 1806,
                                   "Error rendering image");

        // image counts every image, written or not, so file numbers follow the image index: with 2
        // images per frame and first number 1, frame 1 writes 1, skips 2, and frame 2 writes 3.
        for (int j = 0; j < frameImages; ++j, ++image) {
            if (VTProgressIsAborted(progress)) {
                VTProgressMessage(progress, "%s", "Aborted by user");
                return SetError(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 2001, "%s", "");
            }
            // A repeated image of a frame is not written; a file of its name
            // that this run did not write is not ours to remove.
            if (j > 0 && !writeEveryImage) continue;
            if (j > 0)
                VTProgressMessage(progress, "Writing frame %d of %d  (image %d of %d)", i, frames, image + 1, images);
            VTString name;
            // The result is not checked because the pattern was validated above.
            FormatSequenceName(pattern, firstNumber + image, &name);
            if (!SaveImage(format, name, false, nullptr))
                return SetErrorChained(VT_ANIMATION_LOCATION("VTAnimationExporter::SaveSequence()"), 1807,
                                       "Error saving image");
        }
    }
    VTProgressSetPercent(progress, 100);
    VTProgressMessage(progress, "%s", "Done generating image sequence");
    return true;
}

// ---------------------------------------------------------------------------
// Text stamps

void VTImageExporter::DrawTextStamps() {
    if (!m_topText.IsBlank()) DrawTextStamp(m_topText, m_topPlacement, true);
    if (!m_bottomText.IsBlank()) DrawTextStamp(m_bottomText, m_bottomPlacement, false);
}

void VTImageExporter::DrawTextStamp(const VTString& text, int placement, bool top) {
    VTubyte* bits = m_dib.section.GetBits();
    const VTBitmapInfoHeader& h = m_dib.section.GetBitmapInfo().bmiHeader;
    // Only a 24-bit section with positive height (rows stored bottom up) is stamped.
    if (!bits || !m_pView || h.biBitCount != 24 || h.biHeight <= 0) return;
    // The size grows with the image width: stamp size 1 is 10 points on an
    // image 656 pixels wide.
    const double tenths = static_cast<double>(h.biWidth) / 656.0 * (m_stampSize * 10.0);
    const VTFontDesc font = VTCreateFont(VTBitmapFont::DOTS_PER_INCH, "Arial",
                                         tenths > 1e6 ? 1000000 : static_cast<int>(tenths), 0, 0);
    // The font height may come back negative; its magnitude is the pixel height passed on.
    const int pixelHeight = font.height < 0 ? -font.height : font.height;
    const VTColorUbyte& color = m_pView->GetSettings()->GetDrawSettings()->GetTextColor();
    const VTColorUbyte& background = m_pView->GetBackground()->GetCenterColor();
    VTDrawTextOnBitmap(bits, h.biWidth, h.biHeight, VTDIBSection::GetStride(h.biWidth, 24), "Arial", pixelHeight, text,
                       placement, top, color, background);
}
