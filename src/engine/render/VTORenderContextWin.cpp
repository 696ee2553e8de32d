// Render contexts on GLX (windows) and EGL pbuffers (off-screen).
#include "VTORenderContextWin.h"

#include "VTOAlloc.h"
#include "VTOGLExtensions.h"

#include <EGL/egl.h>
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#define VT_RC_LOCATION(function) VTErrorLocation("VTORenderContextWin", function, __LINE__)

namespace {

EGLDisplay EglDisplay() { return static_cast<EGLDisplay>(VTGetEGLDisplay()); }

// The GLX windows the window contexts draw through, one for each X window
// of a connection, shared by the contexts on that window: the server files
// a GLX window under its X window too, and a second one there would leave
// it two entries, either of which the first destroyed removes.
struct SharedGlxWindow {
    VTXDisplay* display;
    VTWindowHandle window;
    GLXFBConfig config;
    GLXWindow glxWindow;
    int users;
};
std::mutex g_glxWindowsMutex;
std::vector<SharedGlxWindow> g_glxWindows;

// The GLX window of `window` for one more context of `config`: the one
// shared there, else a new one; 0 when the server refuses one or the
// window's is of another configuration (the context then draws through
// the X window itself).
GLXWindow AcquireGlxWindow(VTXDisplay* display, VTWindowHandle window, GLXFBConfig config) {
    std::lock_guard<std::mutex> lock(g_glxWindowsMutex);
    for (SharedGlxWindow& shared : g_glxWindows)
        if (shared.display == display && shared.window == window) {
            if (shared.config != config) return 0;
            ++shared.users;
            return shared.glxWindow;
        }
    try {
        g_glxWindows.reserve(g_glxWindows.size() + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    VTXErrorTrap trap(display);
    const GLXWindow created = glXCreateWindow(display, config, window, nullptr);
    if (trap.Finish() != 0 || !created) {
        if (created) {
            VTXErrorTrap destroyTrap(display);
            glXDestroyWindow(display, created);
        }
        return 0;
    }
    g_glxWindows.push_back({display, window, config, created, 1});
    return created;
}

// One context less on the GLX window; the last destroys it (its X window may
// be gone already, and the GLX window with it).
void ReleaseGlxWindow(VTXDisplay* display, GLXWindow glxWindow) {
    std::lock_guard<std::mutex> lock(g_glxWindowsMutex);
    for (size_t i = 0; i < g_glxWindows.size(); ++i) {
        SharedGlxWindow& shared = g_glxWindows[i];
        if (shared.display != display || shared.glxWindow != glxWindow) continue;
        if (--shared.users == 0) {
            VTXErrorTrap trap(display);
            glXDestroyWindow(display, glxWindow);
            trap.Finish();
            g_glxWindows.erase(g_glxWindows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return;
    }
}

unsigned EglErrorCode() { return static_cast<unsigned>(eglGetError()); }

}  // namespace

VTRenderContextWin::VTRenderContextWin()
    : m_window(0),
      m_glContext(nullptr),
      m_deviceContext(nullptr),
      m_windowContext(false),
      m_pixelFormat(0),
      m_acceleration(0),
      m_pbuffer(nullptr),
      m_display(nullptr),
      m_glxWindow(0),
      m_bitmapSurface(nullptr) {
    SetClassTag("VTRenderContextWin");
}

VTRenderContextWin::~VTRenderContextWin() { Destroy(); }

// ---------------------------------------------------------------------------
// Creation

bool VTRenderContextWin::Create(VTXDisplay* display, VTWindowHandle window, int depthBits, int colorBits,
                                bool doubleBuffer, bool software, bool stereo) {
    if (IsValid()) return false;

    // Mesa reads this when it first loads a driver for the display. Set
    // once: a context made again later (on a new window) may be made while
    // other threads read the environment.
    if (software) {
        const char* set = getenv("LIBGL_ALWAYS_SOFTWARE");
        if (!set || strcmp(set, "1") != 0) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    }

    if (!display || !window)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::Create"), 1901,
                        "Failed to get device context from window handle.");
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension(display, &errorBase, &eventBase))
        return SetError(VT_RC_LOCATION("VTRenderContextWin::Create"), 1907,
                        "X server does not support the GLX extension");
    if (VTGetWindowScreen(display, window) < 0)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::Create"), 1901,
                        "Failed to get device context from window handle.");

    VTDeviceContext dc;
    dc.SetWindow(display, window);

    int format = 0;
    if (software) {
        format = VTFindSoftwarePixelFormat(&dc, depthBits, colorBits, doubleBuffer);
    } else {
        format = VTFindHardwarePixelFormat(&dc, depthBits, colorBits, doubleBuffer, stereo);
        if (format <= 0) format = VTFindSoftwarePixelFormat(&dc, depthBits, colorBits, doubleBuffer);
    }
    if (format <= 0)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::Create"), 1902, "Failed to choose a pixel format");

    if (!DoCreate(&dc, format))
        return SetErrorChained(VT_RC_LOCATION("VTRenderContextWin::Create"), 1904,
                               "Failed to create rendering context");
    m_display = display;
    m_window = window;
    m_windowContext = true;
    // The context draws through a GLX window, which GLX keeps until Destroy
    // has destroyed the context. Drawn through the X window itself, the
    // window's drawable went with the context's last release, and the
    // software renderer used it again while it destroyed the context (a
    // crash when the program closed a view). Without a GLX window the X
    // window is drawn as before.
    if (GLXFBConfig config = static_cast<GLXFBConfig>(VTGetPixelFormatConfig(&dc, m_pixelFormat)))
        m_glxWindow = AcquireGlxWindow(display, window, config);
    InitAfterCreate();
    return true;
}

bool VTRenderContextWin::Create(VTDeviceContext* memoryDC, int depthBits, int colorBits) {
    (void)depthBits;
    (void)colorBits;
    if (IsValid()) return false;

    // Off-screen targets are drawn with 8 bits per channel and a 24-bit depth
    // buffer whatever is asked; the bitmap takes 24 or 32 bits per pixel.
    int format = 0;
    if (memoryDC && memoryDC->GetKind() == VTDeviceContext::VT_DC_BITMAP && memoryDC->GetBits() &&
        memoryDC->GetWidth() > 0 && memoryDC->GetHeight() != 0 &&
        (memoryDC->GetBitCount() == 24 || memoryDC->GetBitCount() == 32))
        format = memoryDC->GetPixelFormat() > 0 ? memoryDC->GetPixelFormat() : VTChooseOffscreenPixelFormat();
    if (format <= 0)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::Create"), 1905,
                        "Failed to choose a pixel format for offscreen rendering.");

    if (!DoCreate(memoryDC, format))
        return SetErrorChained(VT_RC_LOCATION("VTRenderContextWin::Create"), 1905,
                               "Failed to create offscreen rendering context");
    m_deviceContext = memoryDC;
    m_windowContext = false;
    InitAfterCreate();
    return true;
}

bool VTRenderContextWin::CreateSurface(int pixelFormat, int width, int height, const char* createFailedText,
                                       void** surface) {
    *surface = nullptr;
    EGLDisplay display = EglDisplay();
    VTDeviceContext probe;
    probe.SetPBuffer(nullptr, 0, 0);
    EGLConfig config = display ? static_cast<EGLConfig>(VTGetPixelFormatConfig(&probe, pixelFormat)) : nullptr;
    if (!config || width <= 0 || height <= 0)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::CreateSurface"), 1904, "%s (error code: %u)",
                        createFailedText, config ? 0u : EglErrorCode());

    // Ask for the largest pbuffer available up to the size wanted, so that a
    // size beyond the driver's limit shows as a smaller pbuffer.
    EGLint maxWidth = 0, maxHeight = 0;
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_WIDTH, &maxWidth);
    eglGetConfigAttrib(display, config, EGL_MAX_PBUFFER_HEIGHT, &maxHeight);
    const EGLint attributes[] = {EGL_WIDTH,          maxWidth > 0 && width > maxWidth ? maxWidth : width,
                                 EGL_HEIGHT,         maxHeight > 0 && height > maxHeight ? maxHeight : height,
                                 EGL_LARGEST_PBUFFER, EGL_TRUE,
                                 EGL_NONE};
    EGLSurface s = eglCreatePbufferSurface(display, config, attributes);
    if (s == EGL_NO_SURFACE)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::CreateSurface"), 1904, "%s (error code: %u)",
                        createFailedText, EglErrorCode());

    EGLint grantedWidth = 0, grantedHeight = 0;
    eglQuerySurface(display, s, EGL_WIDTH, &grantedWidth);
    eglQuerySurface(display, s, EGL_HEIGHT, &grantedHeight);
    if (grantedWidth != width || grantedHeight != height) {
        eglDestroySurface(display, s);
        return SetError(VT_RC_LOCATION("VTRenderContextWin::CreateSurface"), 1904,
                        "Created p-buffer dimensions differ from requested. (error code: %u)", EglErrorCode());
    }
    *surface = s;
    return true;
}

bool VTRenderContextWin::DoCreate(VTDeviceContext* dc, int pixelFormat) {
    // A context made by an earlier DoCreate of its own (no creation form has
    // taken it over yet) is kept, not overwritten and lost.
    if (IsValid() || m_glContext) return false;
    VTKeepHeapForVertexStreams();
    if (!dc) return SetError(VT_RC_LOCATION("VTRenderContextWin::DoCreate"), 1903,
                             "Failed to set the specified pixel format");

    // A target keeps the first pixel format set on it.
    if (dc->GetPixelFormat() == 0) {
        VTPixelFormatDescriptor pfd;
        const VTuint target = dc->GetKind() == VTDeviceContext::VT_DC_WINDOW ? VT_PFD_DRAW_TO_WINDOW
                                                                             : VT_PFD_DRAW_TO_BITMAP;
        if (!VTDescribePixelFormat(dc, pixelFormat, &pfd) || !(pfd.dwFlags & target) ||
            !(pfd.dwFlags & VT_PFD_SUPPORT_OPENGL))
            return SetError(VT_RC_LOCATION("VTRenderContextWin::DoCreate"), 1903,
                            "Failed to set the specified pixel format");
        dc->SetPixelFormat(pixelFormat);
    }
    const int format = dc->GetPixelFormat();

    if (dc->GetKind() == VTDeviceContext::VT_DC_WINDOW) {
        GLXFBConfig config = static_cast<GLXFBConfig>(VTGetPixelFormatConfig(dc, format));
        GLXContext context = nullptr;
        int xError = 0;
        if (config) {
            VTXErrorTrap trap(dc->GetDisplay());
            // A compatibility context: every fixed-function call stays available.
            context = glXCreateNewContext(dc->GetDisplay(), config, GLX_RGBA_TYPE, nullptr, True);
            xError = trap.Finish();
            // The server may refuse a context the library already handed out.
            if (context && xError != 0) {
                glXDestroyContext(dc->GetDisplay(), context);
                context = nullptr;
            }
        }
        if (!context)
            return SetError(VT_RC_LOCATION("VTRenderContextWin::DoCreate"), 1904,
                            "Creation of rendering context failed. (error code: %u)", static_cast<unsigned>(xError));
        m_glContext = context;
        // Destroy tells a GLX context from an EGL one by the display.
        m_display = dc->GetDisplay();
    } else if (dc->GetKind() == VTDeviceContext::VT_DC_BITMAP) {
        const int height = dc->GetHeight() < 0 ? -dc->GetHeight() : dc->GetHeight();
        void* surface = nullptr;
        if (!CreateSurface(format, dc->GetWidth(), height, "Creation of rendering context failed.", &surface))
            return false;
        VTDeviceContext probe;
        probe.SetPBuffer(nullptr, 0, 0);
        EGLContext context = eglCreateContext(EglDisplay(), static_cast<EGLConfig>(VTGetPixelFormatConfig(&probe, format)),
                                              EGL_NO_CONTEXT, nullptr);
        if (context == EGL_NO_CONTEXT) {
            const unsigned code = EglErrorCode();
            eglDestroySurface(EglDisplay(), surface);
            return SetError(VT_RC_LOCATION("VTRenderContextWin::DoCreate"), 1904,
                            "Creation of rendering context failed. (error code: %u)", code);
        }
        m_bitmapSurface = surface;
        m_glContext = context;
    } else {
        return SetError(VT_RC_LOCATION("VTRenderContextWin::DoCreate"), 1903,
                        "Failed to set the specified pixel format");
    }

    m_pixelFormat = format;
    ReadFormatInfo(dc);
    return true;
}

bool VTRenderContextWin::CreatePBuffer(int width, int height) {
    // A valid context is left as it is rather than lost.
    if (IsValid()) return false;
    VTKeepHeapForVertexStreams();

    VTReleaseCurrentRenderContext();
    EGLDisplay display = EglDisplay();
    if (!display)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::CreatePBuffer"), 1904,
                        "Failed to make current render context. (error code: %u)", EglErrorCode());

    const int format = VTChooseOffscreenPixelFormat();
    if (format <= 0)
        return SetError(VT_RC_LOCATION("VTRenderContextWin::CreatePBuffer"), 1905,
                        "Failed to choose a pixel format for p-buffer rendering.");

    void* surface = nullptr;
    if (!CreateSurface(format, width, height, "Creation of p-buffer failed.", &surface))
        return false;
    VTReleaseCurrentRenderContext();

    m_pbufferDC.SetPBuffer(surface, width, height);
    m_pbufferDC.SetPixelFormat(format);
    EGLContext context = eglCreateContext(
        display, static_cast<EGLConfig>(VTGetPixelFormatConfig(&m_pbufferDC, format)), EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) {
        const unsigned code = EglErrorCode();
        eglDestroySurface(display, surface);
        m_pbufferDC.Clear();
        return SetError(VT_RC_LOCATION("VTRenderContextWin::CreatePBuffer"), 1904,
                        "Creation of p-buffer rendering context failed. (error code: %u)", code);
    }

    m_pbuffer = surface;
    m_glContext = context;
    m_deviceContext = &m_pbufferDC;
    m_windowContext = false;
    m_pixelFormat = format;
    ReadFormatInfo(&m_pbufferDC);
    InitAfterCreate();
    return true;
}

void VTRenderContextWin::ReadFormatInfo(VTDeviceContext* dc) {
    bool doubleBuffer = false, drawToBitmap = false, stereo = false;
    signed char acceleration = 0;
    if (GetPixelFormatInfo(dc, m_pixelFormat, nullptr, nullptr, &doubleBuffer, &acceleration, &drawToBitmap,
                           &stereo)) {
        m_doubleBuffered = doubleBuffer;
        m_acceleration = acceleration;
        m_drawToBitmap = drawToBitmap;
        m_stereo = stereo;
    }
}

bool VTRenderContextWin::GetPixelFormatInfo(VTDeviceContext* dc, int pixelFormat, int* depthBits, int* colorBits,
                                            bool* doubleBuffer, signed char* acceleration, bool* drawToBitmap,
                                            bool* stereo) {
    VTPixelFormatDescriptor pfd;
    if (!VTDescribePixelFormat(dc, pixelFormat, &pfd)) return false;
    if (depthBits) *depthBits = pfd.cDepthBits;
    if (colorBits) *colorBits = pfd.cColorBits;
    if (doubleBuffer) *doubleBuffer = (pfd.dwFlags & VT_PFD_DOUBLEBUFFER) != 0;
    if (acceleration) {
        if (!(pfd.dwFlags & VT_PFD_GENERIC_FORMAT))
            *acceleration = 1;
        else
            *acceleration = (pfd.dwFlags & VT_PFD_GENERIC_ACCELERATED) ? -1 : 0;
    }
    if (drawToBitmap) *drawToBitmap = (pfd.dwFlags & VT_PFD_DRAW_TO_BITMAP) != 0;
    if (stereo) *stereo = (pfd.dwFlags & VT_PFD_STEREO) != 0;
    return true;
}

// ---------------------------------------------------------------------------
// Current context

bool VTRenderContextWin::IsCurrent() const { return GetThreadCurrent() == this; }

bool VTRenderContextWin::MakeCurrent() {
    // A window that is gone has no device context to draw into. GLX may
    // still take it when it knows the drawable from an earlier period, and
    // a context current since an earlier frame keeps it (Qt destroys native
    // windows while their widgets live on); Mesa's software GLX then sizes
    // its buffers from a failed geometry query.
    if (m_windowContext && (!m_display || !m_window || VTGetWindowScreen(m_display, m_window) < 0)) {
        DoneCurrent();
        return SetError(VT_RC_LOCATION("VTRenderContextWin::MakeCurrent"), 1901,
                        "Failed to get device context from window handle.");
    }
    if (IsCurrent()) return true;
    if (VTRenderContext* previous = GetThreadCurrent()) previous->DoneCurrent();

    if (m_windowContext) {
        m_windowDC.SetWindow(m_display, m_window);
        m_windowDC.SetPixelFormat(m_pixelFormat);
        m_deviceContext = &m_windowDC;
        VTXErrorTrap trap(m_display);
        const bool made = glXMakeCurrent(m_display, Drawable(), static_cast<GLXContext>(m_glContext)) == True;
        if (trap.Finish() != 0 || !made) {
            if (made) glXMakeCurrent(m_display, None, nullptr);
            m_deviceContext = nullptr;
            return SetError(VT_RC_LOCATION("VTRenderContextWin::MakeCurrent"), 1906, "%s", "");
        }
    } else {
        EGLDisplay display = EglDisplay();
        EGLSurface surface = m_pbuffer ? m_pbuffer : m_bitmapSurface;
        if (!display || !m_glContext || !surface ||
            !eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(m_glContext)))
            return SetError(VT_RC_LOCATION("VTRenderContextWin::MakeCurrent"), 1906, "%s", "");
    }
    SetThreadCurrent(this);
    return true;
}

void VTRenderContextWin::DoneCurrent() {
    if (!IsCurrent()) return;
    if (m_windowContext) {
        glXMakeCurrent(m_display, None, nullptr);
        m_deviceContext = nullptr;
        m_windowDC.Clear();
    } else if (EGLDisplay display = EglDisplay()) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    SetThreadCurrent(nullptr);
}

// ---------------------------------------------------------------------------
// Drawing target

void VTRenderContextWin::SwapBuffers(bool finishWhenSingleBuffered) {
    if (!m_glContext) return;
    if (m_doubleBuffered && m_windowContext) {
        // The hosting widget may have lost its window under the context: the
        // X error of that swap must not end the program.
        VTXErrorTrap trap(m_display);
        glXSwapBuffers(m_display, Drawable());
        trap.Finish();
    } else if (m_bitmapSurface) {
        // The bitmap form's picture reaches the bitmap here, as drawing into a
        // bitmap is finished when the buffers are swapped.
        CopyToBitmap();
    } else if (finishWhenSingleBuffered && IsCurrent()) {
        glFinish();
    }
}

void VTRenderContextWin::CopyToBitmap() {
    VTDeviceContext* dc = m_deviceContext;
    if (!dc || dc->GetKind() != VTDeviceContext::VT_DC_BITMAP || !dc->GetBits()) return;
    // The caller may have selected another bitmap since: rows are written in
    // 3 or 4 bytes a pixel, which only a 24- or 32-bit bitmap has room for.
    if ((dc->GetBitCount() != 24 && dc->GetBitCount() != 32) || dc->GetWidth() <= 0) return;

    VTRenderContext* previous = VTGetCurrentRenderContext();
    if (previous != this && !MakeCurrent()) {
        // Making this one current released the caller's context: give it back.
        if (previous) previous->MakeCurrent();
        return;
    }

    const int width = dc->GetWidth();
    const int height = dc->GetHeight() < 0 ? -dc->GetHeight() : dc->GetHeight();
    const size_t stride = dc->GetRowStride();
    const GLenum format = dc->GetBitCount() == 32 ? GL_BGRA : GL_BGR;
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &skipPixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);

    VTubyte* bits = static_cast<VTubyte*>(dc->GetBits());
    if (dc->GetHeight() > 0) {
        // Bottom row first, as OpenGL reads.
        glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, bits);
    } else {
        for (int y = 0; y < height; y++)
            glReadPixels(0, height - 1 - y, width, 1, format, GL_UNSIGNED_BYTE, bits + stride * static_cast<size_t>(y));
    }

    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, skipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, skipPixels);

    if (previous != this) {
        if (previous)
            previous->MakeCurrent();
        else
            VTReleaseCurrentRenderContext();
    }
}

// ---------------------------------------------------------------------------
// Validity and destruction

bool VTRenderContextWin::IsValid() const {
    return m_glContext && m_pixelFormat > 0 && (m_window || m_deviceContext);
}

bool VTRenderContextWin::IsWindowValid() const {
    if (!m_glContext || m_pixelFormat <= 0) return false;
    if (m_window) return m_windowContext && VTGetWindowScreen(m_display, m_window) >= 0;
    return m_deviceContext != nullptr;
}

void VTRenderContextWin::Destroy() {
    if (m_glContext) {
        DoneCurrent();
        if (m_display) {
            glXDestroyContext(m_display, static_cast<GLXContext>(m_glContext));
            if (m_glxWindow) ReleaseGlxWindow(m_display, m_glxWindow);
        } else if (EGLDisplay display = EglDisplay()) {
            eglDestroyContext(display, static_cast<EGLContext>(m_glContext));
            if (m_pbuffer) eglDestroySurface(display, m_pbuffer);
            if (m_bitmapSurface) eglDestroySurface(display, m_bitmapSurface);
        }
    }
    m_window = 0;
    m_glxWindow = 0;
    m_display = nullptr;
    m_deviceContext = nullptr;
    m_glContext = nullptr;
    m_pbuffer = nullptr;
    m_bitmapSurface = nullptr;
    m_windowContext = false;
    m_pixelFormat = 0;
    m_acceleration = 0;
    m_windowDC.Clear();
    m_pbufferDC.Clear();
}
