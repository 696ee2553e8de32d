// The render context on this platform, in three forms:
//  - window:   a GLX context on an X window (the hosting widget's native
//              window), double-buffered as asked, swapped by the engine;
//  - bitmap:   an off-screen context for a memory bitmap (a "DIB section"):
//              it draws into an EGL pbuffer of the bitmap's size and hands the
//              picture to the bitmap's bits at every SwapBuffers;
//  - p-buffer: an off-screen context on an EGL pbuffer of a given size.
// Off-screen contexts use the X display when one is named and Mesa's
// surfaceless platform otherwise. Every context is a compatibility context.
#pragma once

#include "VTORenderContext.h"

class VTRenderContextWin : public VTRenderContext {
public:
    VTRenderContextWin();
    ~VTRenderContextWin() override;

    // Window form: a context on an X window of a display. With `software` the
    // software renderer is forced (before the first OpenGL call of the
    // process) and only generic formats are taken.
    bool Create(VTXDisplay* display, VTWindowHandle window, int depthBits, int colorBits, bool doubleBuffer,
                bool software, bool stereo);
    // Bitmap form: a context for a memory device context with a 24- or 32-bit
    // bitmap selected.
    bool Create(VTDeviceContext* memoryDC, int depthBits, int colorBits);
    // P-buffer form: a context on a pbuffer of exactly width x height.
    bool CreatePBuffer(int width, int height);
    // The step the window and bitmap forms share: sets the pixel format on the
    // device context unless it has one, and creates the context.
    bool DoCreate(VTDeviceContext* dc, int pixelFormat);

    bool IsValid() const override;
    void Destroy() override;
    // A window context is made current only while its window exists, also
    // when it is current already (error 1901 then, and it is released).
    bool MakeCurrent() override;
    void DoneCurrent() override;
    bool IsCurrent() const override;
    void SwapBuffers(bool finishWhenSingleBuffered) override;
    bool IsOffscreen() const override { return m_drawToBitmap || m_pbuffer != nullptr; }
    VTWindowHandle GetWindow() const override { return m_window; }
    VTDeviceContext* GetDeviceContext() const override { return m_deviceContext; }
    bool IsWindowValid() const override;

    int GetPixelFormatIndex() const { return m_pixelFormat; }
    // 1 hardware, -1 generic accelerated, 0 software.
    signed char GetAcceleration() const { return m_acceleration; }
    VTXDisplay* GetDisplay() const { return m_display; }

    // Reads the properties of a pixel format of a device context; each output
    // is written only when given. False when the format cannot be described.
    static bool GetPixelFormatInfo(VTDeviceContext* dc, int pixelFormat, int* depthBits = nullptr,
                                   int* colorBits = nullptr, bool* doubleBuffer = nullptr,
                                   signed char* acceleration = nullptr, bool* drawToBitmap = nullptr,
                                   bool* stereo = nullptr);

private:
    // Creates the EGL pbuffer surface of an off-screen form; false with the
    // error recorded (nothing is left behind).
    bool CreateSurface(int pixelFormat, int width, int height, const char* createFailedText, void** surface);
    // Hands the picture to the bitmap of the bitmap form.
    void CopyToBitmap();
    void ReadFormatInfo(VTDeviceContext* dc);
    // What the window form makes current and swaps: its GLX window, else the
    // X window.
    unsigned long Drawable() const { return m_glxWindow ? m_glxWindow : m_window; }

    VTWindowHandle m_window;
    void* m_glContext;  // GLXContext (window form) or EGLContext
    VTDeviceContext* m_deviceContext;
    bool m_windowContext;
    int m_pixelFormat;
    signed char m_acceleration;
    void* m_pbuffer;  // EGLSurface of the p-buffer form

    VTXDisplay* m_display;        // window form
    // The GLX window the window form draws through (an XID), 0 when it draws
    // through the X window itself.
    unsigned long m_glxWindow;
    void* m_bitmapSurface;        // EGLSurface behind the bitmap form
    VTDeviceContext m_windowDC;   // the window's device context while current
    VTDeviceContext m_pbufferDC;  // the p-buffer's device context
};
