// Pixel-format searches, and the descriptors of GLX and EGL configurations.
#include "VTOPixelFormat.h"

#include "VTOAlloc.h"
#include "VTOObject.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glx.h>
#include <GL/glxext.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

// ---------------------------------------------------------------------------
// Searches on descriptor arrays

namespace {

// True only when every bit of flags is set in the descriptor. A zero mask is always met.
bool HasFlags(const VTPixelFormatDescriptor& f, VTuint flags) { return (f.dwFlags & flags) == flags; }

// A list of 0-based format indices, in ascending order.
class CandidateList {
public:
    // The capacity is the number of formats scanned, and each index is added at most once per
    // list, so Add never runs past the buffer. A capacity of zero or less allocates nothing, and
    // IsAllocated then reports false.
    explicit CandidateList(int capacity)
        : m_items(capacity > 0 ? static_cast<int*>(VTMemAlloc(sizeof(int) * static_cast<size_t>(capacity)))
                               : nullptr) {}
    // The list owns its buffer. Copying is deleted so that two lists never free the same memory.
    ~CandidateList() { VTMemFree(m_items); }
    CandidateList(const CandidateList&) = delete;
    CandidateList& operator=(const CandidateList&) = delete;

    bool IsAllocated() const { return m_items != nullptr; }
    // No bounds check here. The capacity rule above is what keeps this write in range.
    void Add(int i) { m_items[m_count++] = i; }
    const int* Items() const { return m_items; }
    int Count() const { return m_count; }

private:
    int* m_items;
    int m_count = 0;
};

}  // namespace

// candidates hold 0-based indices into formats, and the result is one of them. When several
// formats fit equally, list order breaks the tie.
int VTFindBestPixelFormat(const VTPixelFormatDescriptor* formats, const int* candidates, int numCandidates,
                          int depthBits, int colorBits) {
    if (!formats || !candidates || numCandidates <= 0) return -1;

    for (int k = 0; k < numCandidates; k++) {
        const VTPixelFormatDescriptor& f = formats[candidates[k]];
        // An exact match on both depth and colour is taken before any ranking.
        if (f.cDepthBits == depthBits && f.cColorBits == colorBits) return candidates[k];
    }
    // The deepest depth buffer wins before the richest colour.
    for (int d = 32; d >= 16; d--) {
        for (int c = 32; c >= 16; c--) {
            for (int k = 0; k < numCandidates; k++) {
                const VTPixelFormatDescriptor& f = formats[candidates[k]];
                // The thresholds are minimums. A 32-bit or deeper buffer passes at d=32, and
                // colour above 32 passes at c=32.
                if (f.cDepthBits >= d && f.cColorBits >= c) return candidates[k];
            }
        }
    }
    // The last resort keeps at least 16 depth bits but accepts any colour depth, down to zero.
    // Formats with under 16 depth bits are never returned.
    for (int c = 16; c >= 0; c--) {
        for (int k = 0; k < numCandidates; k++) {
            const VTPixelFormatDescriptor& f = formats[candidates[k]];
            if (f.cDepthBits >= 16 && f.cColorBits >= c) return candidates[k];
        }
    }
    return -1;
}

// Returns a 1-based format number, or 0. Errors and empty input give 0, not -1.
int VTFindHardwarePixelFormatIn(const VTPixelFormatDescriptor* formats, int count, int depthBits, int colorBits,
                                bool doubleBuffer, bool stereo) {
    if (!formats || count <= 0) return 0;

    // Double buffering is required when asked, but when not asked double-buffered formats are
    // still accepted.
    VTuint required = VT_PFD_DRAW_TO_WINDOW | VT_PFD_SUPPORT_OPENGL;
    if (doubleBuffer) required |= VT_PFD_DOUBLEBUFFER;

    CandidateList all(count), stereoOnly(count);
    // A failed allocation reports "no format" instead of searching a partial list.
    if (!all.IsAllocated() || !stereoOnly.IsAllocated()) return 0;
    for (int i = 0; i < count; i++) {
        const VTPixelFormatDescriptor& f = formats[i];
        if (f.iPixelType != VT_PFD_TYPE_RGBA || !HasFlags(f, required)) continue;
        // Generic (software or slow) formats are left to the software search.
        if (f.dwFlags & VT_PFD_GENERIC_FORMAT) continue;
        all.Add(i);
        // Stereo formats appear in both lists, so all is never smaller than stereoOnly.
        if (f.dwFlags & VT_PFD_STEREO) stereoOnly.Add(i);
    }
    if (all.Count() == 0) return 0;

    // Stereo asked but not offered: go on without stereo rather than fail.
    const CandidateList& list = (stereo && stereoOnly.Count() > 0) ? stereoOnly : all;
    int best = VTFindBestPixelFormat(formats, list.Items(), list.Count(), depthBits, colorBits);
    // The 0-based index becomes the 1-based pixel-format number.
    return best >= 0 ? best + 1 : 0;
}

// Candidates must be generic and not generic-accelerated. Unlike the hardware search, the
// double-buffer setting must match exactly, both ways.
int VTFindSoftwarePixelFormatIn(const VTPixelFormatDescriptor* formats, int count, int depthBits, int colorBits,
                                bool doubleBuffer) {
    if (!formats || count <= 0) return 0;

    CandidateList list(count);
    if (!list.IsAllocated()) return 0;
    for (int i = 0; i < count; i++) {
        const VTPixelFormatDescriptor& f = formats[i];
        if (!(f.dwFlags & (VT_PFD_DRAW_TO_WINDOW | VT_PFD_SUPPORT_OPENGL))) continue;
        if (f.iPixelType != VT_PFD_TYPE_RGBA) continue;
        if (!(f.dwFlags & VT_PFD_GENERIC_FORMAT) || (f.dwFlags & VT_PFD_GENERIC_ACCELERATED)) continue;
        // Normalises the flag to bool so that it can be compared with doubleBuffer.
        if (((f.dwFlags & VT_PFD_DOUBLEBUFFER) != 0) != doubleBuffer) continue;
        list.Add(i);
    }
    // An empty list makes VTFindBestPixelFormat return -1, which becomes 0 here.
    int best = VTFindBestPixelFormat(formats, list.Items(), list.Count(), depthBits, colorBits);
    return best >= 0 ? best + 1 : 0;
}

// Only the drawing flags of wanted are compared, and any other bits in wanted are ignored. Generic
// formats are not excluded here.
int VTChoosePixelFormatFromDescriptor(const VTPixelFormatDescriptor* formats, int count,
                                      const VTPixelFormatDescriptor& wanted) {
    if (!formats || count <= 0) return 0;

    const VTuint required = wanted.dwFlags & (VT_PFD_DRAW_TO_WINDOW | VT_PFD_DRAW_TO_BITMAP | VT_PFD_SUPPORT_OPENGL |
                                              VT_PFD_DOUBLEBUFFER | VT_PFD_STEREO);
    CandidateList list(count);
    if (!list.IsAllocated()) return 0;
    for (int i = 0; i < count; i++) {
        const VTPixelFormatDescriptor& f = formats[i];
        if (f.iPixelType != wanted.iPixelType || !HasFlags(f, required)) continue;
        list.Add(i);
    }
    int best = VTFindBestPixelFormat(formats, list.Items(), list.Count(), wanted.cDepthBits, wanted.cColorBits);
    return best >= 0 ? best + 1 : 0;
}

// ---------------------------------------------------------------------------
// Window-system services

namespace {

// Shared by every trap: each trap's constructor zeroes it, and TrapHandler keeps only the first
// error code after that.
int g_trappedError = 0;
int TrapHandler(Display*, XErrorEvent* e) {
    if (g_trappedError == 0) g_trappedError = e->error_code;
    // Returning 0 lets Xlib carry on, so the error is only noted.
    return 0;
}

// True when the variable is set, non-empty, and neither "0" nor "false" in any case. Example: "1"
// gives true; "FALSE" and "" give false.
bool EnvSaysSoftware() {
    const char* v = getenv("LIBGL_ALWAYS_SOFTWARE");
    return v && *v && strcmp(v, "0") != 0 && strcasecmp(v, "false") != 0;
}

void* g_eglDisplay = nullptr;
bool g_eglSoftware = false;

// Tries the default display only when DISPLAY names an X display. If that is unset or fails to
// initialise, it tries Mesa's surfaceless platform. Gives EGL_NO_DISPLAY when both fail.
EGLDisplay InitEGL() {
    const char* xdisplay = getenv("DISPLAY");
    if (xdisplay && *xdisplay) {
        EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    }
    // Client extensions are queried with EGL_NO_DISPLAY, before any display exists.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExt && strstr(clientExt, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
        }
    }
    return EGL_NO_DISPLAY;
}

}  // namespace

// The first XSync delivers errors from earlier requests to the previous handler, so they are not
// charged to this trap.
VTXErrorTrap::VTXErrorTrap(VTXDisplay* display) : m_display(display), m_previous(nullptr) {
    if (m_display) XSync(m_display, False);
    g_trappedError = 0;
    // The old handler is kept as void* because the header avoids the X headers; Finish casts it
    // back.
    m_previous = reinterpret_cast<void*>(XSetErrorHandler(TrapHandler));
}

// Can be called more than once. Only the first call syncs and restores the handler; later calls
// just return the shared code.
int VTXErrorTrap::Finish() {
    if (!m_finished) {
        m_finished = true;
        // The sync makes the server report errors from requests made under the trap before the
        // previous handler returns.
        if (m_display) XSync(m_display, False);
        XSetErrorHandler(reinterpret_cast<XErrorHandler>(m_previous));
    }
    return g_trappedError;
}

// Restores the handler even when the owner returns early without calling Finish.
VTXErrorTrap::~VTXErrorTrap() { Finish(); }

// Initialisation runs once per process. If it fails, the display stays null and is never retried.
void* VTGetEGLDisplay() {
    static std::once_flag once;
    std::call_once(once, [] {
        EGLDisplay d = InitEGL();
        // Without desktop OpenGL bound, the display is not published at all.
        if (d == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API)) return;
        g_eglDisplay = d;
        // Software is assumed when the environment asks for it, or when the driver's name contains
        // "swrast". The driver-name entry point is looked up at run time; if it is missing, only
        // the environment counts.
        g_eglSoftware = EnvSaysSoftware();
        auto driverName =
            reinterpret_cast<PFNEGLGETDISPLAYDRIVERNAMEPROC>(eglGetProcAddress("eglGetDisplayDriverName"));
        const char* name = driverName ? driverName(d) : nullptr;
        if (name && strstr(name, "swrast")) g_eglSoftware = true;
    });
    // The API binding is per thread.
    if (g_eglDisplay && eglQueryAPI() != EGL_OPENGL_API) eglBindAPI(EGL_OPENGL_API);
    return g_eglDisplay;
}

// The environment variable wins over the driver. Otherwise the Mesa renderer query must be both
// advertised and present.
bool VTIsSoftwareRendering(VTXDisplay* display, int screen) {
    if (EnvSaysSoftware()) return true;
    if (!display) return false;
    auto query = reinterpret_cast<PFNGLXQUERYRENDERERINTEGERMESAPROC>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererIntegerMESA")));
    const char* ext = glXQueryExtensionsString(display, screen);
    if (!query || !ext || !strstr(ext, "GLX_MESA_query_renderer")) return false;
    // Starts as accelerated, so a failed query falls back to false (hardware).
    unsigned int accelerated = 1;
    if (!query(display, screen, 0, GLX_RENDERER_ACCELERATED_MESA, &accelerated)) return false;
    return accelerated == 0;
}

// ---------------------------------------------------------------------------
// Descriptors of the configurations of a device context

namespace {

// The screen and visual a window was created with; visual 0 means unknown.
struct WindowInfo {
    int screen = 0;
    VisualID visual = 0;
};

bool GetWindowInfo(VTDeviceContext* dc, WindowInfo* info) {
    Display* display = dc->GetDisplay();
    if (!display || !dc->GetWindow()) return false;
    // Traps the error of a window that no longer exists, so it becomes a false return.
    VTXErrorTrap trap(display);
    XWindowAttributes attrs;
    Status ok = XGetWindowAttributes(display, dc->GetWindow(), &attrs);
    // Finish runs before attrs is read, so a trapped failure is seen before the data is used.
    if (trap.Finish() != 0 || !ok) return false;
    info->screen = XScreenNumberOfScreen(attrs.screen);
    info->visual = XVisualIDFromVisual(attrs.visual);
    return true;
}

// generic comes from the caller's machine-wide software check and marks every configuration
// generic.
void DescribeGLX(Display* display, GLXFBConfig config, VisualID windowVisual, bool generic,
                 VTPixelFormatDescriptor* out) {
    // A failed attribute query reads as 0, so a missing attribute counts as absent or zero bits.
    auto get = [&](int attribute) {
        int value = 0;
        if (glXGetFBConfigAttrib(display, config, attribute, &value) != Success) value = 0;
        return value;
    };
    const int renderType = get(GLX_RENDER_TYPE);
    const int drawableType = get(GLX_DRAWABLE_TYPE);
    VTuint flags = VT_PFD_SUPPORT_OPENGL;
    // A configuration can draw to the window only if it is window-capable and has the window's own
    // visual.
    if ((drawableType & GLX_WINDOW_BIT) && windowVisual != 0 &&
        static_cast<VisualID>(get(GLX_VISUAL_ID)) == windowVisual)
        flags |= VT_PFD_DRAW_TO_WINDOW;
    // Bitmaps are drawn through EGL here, never through GLX pixmaps.
    if (get(GLX_DOUBLEBUFFER)) flags |= VT_PFD_DOUBLEBUFFER;
    if (get(GLX_STEREO)) flags |= VT_PFD_STEREO;
    // Slow configurations are also reported as generic, which removes them from the hardware
    // search.
    if (generic || get(GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG) flags |= VT_PFD_GENERIC_FORMAT;

    out->dwFlags = flags;
    out->iPixelType = (renderType & GLX_RGBA_BIT) ? VT_PFD_TYPE_RGBA : VT_PFD_TYPE_COLORINDEX;
    out->cRedBits = static_cast<VTubyte>(get(GLX_RED_SIZE));
    out->cGreenBits = static_cast<VTubyte>(get(GLX_GREEN_SIZE));
    out->cBlueBits = static_cast<VTubyte>(get(GLX_BLUE_SIZE));
    out->cAlphaBits = static_cast<VTubyte>(get(GLX_ALPHA_SIZE));
    // RGBA colour bits leave out alpha. Example: 8/8/8/8 gives 24. Colour-index formats use the
    // whole buffer size.
    out->cColorBits = static_cast<VTubyte>(out->iPixelType == VT_PFD_TYPE_RGBA
                                               ? out->cRedBits + out->cGreenBits + out->cBlueBits
                                               : get(GLX_BUFFER_SIZE));
    out->cAccumRedBits = static_cast<VTubyte>(get(GLX_ACCUM_RED_SIZE));
    out->cAccumGreenBits = static_cast<VTubyte>(get(GLX_ACCUM_GREEN_SIZE));
    out->cAccumBlueBits = static_cast<VTubyte>(get(GLX_ACCUM_BLUE_SIZE));
    out->cAccumAlphaBits = static_cast<VTubyte>(get(GLX_ACCUM_ALPHA_SIZE));
    out->cAccumBits =
        static_cast<VTubyte>(out->cAccumRedBits + out->cAccumGreenBits + out->cAccumBlueBits + out->cAccumAlphaBits);
    out->cDepthBits = static_cast<VTubyte>(get(GLX_DEPTH_SIZE));
    out->cStencilBits = static_cast<VTubyte>(get(GLX_STENCIL_SIZE));
    out->cAuxBuffers = static_cast<VTubyte>(get(GLX_AUX_BUFFERS));
}

// EGL configurations never get DRAW_TO_WINDOW or DOUBLEBUFFER. So the hardware search, which needs
// DRAW_TO_WINDOW, never picks one, and off-screen targets go through the system choice.
void DescribeEGL(EGLDisplay display, EGLConfig config, bool bitmapTarget, VTPixelFormatDescriptor* out) {
    auto get = [&](EGLint attribute) {
        EGLint value = 0;
        if (!eglGetConfigAttrib(display, config, attribute, &value)) value = 0;
        return value;
    };
    VTuint flags = 0;
    // A configuration without desktop OpenGL keeps no SUPPORT_OPENGL bit and fails every search.
    if (get(EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) flags |= VT_PFD_SUPPORT_OPENGL;
    // An off-screen bitmap is drawn through a pbuffer.
    if (bitmapTarget && (get(EGL_SURFACE_TYPE) & EGL_PBUFFER_BIT)) flags |= VT_PFD_DRAW_TO_BITMAP;
    // The process-wide software flag set in VTGetEGLDisplay marks every EGL configuration generic.
    if (g_eglSoftware || get(EGL_CONFIG_CAVEAT) == EGL_SLOW_CONFIG) flags |= VT_PFD_GENERIC_FORMAT;

    out->dwFlags = flags;
    // Only RGB colour buffers count as RGBA; luminance buffers are reported as colour-index.
    out->iPixelType = get(EGL_COLOR_BUFFER_TYPE) == EGL_RGB_BUFFER ? VT_PFD_TYPE_RGBA : VT_PFD_TYPE_COLORINDEX;
    out->cRedBits = static_cast<VTubyte>(get(EGL_RED_SIZE));
    out->cGreenBits = static_cast<VTubyte>(get(EGL_GREEN_SIZE));
    out->cBlueBits = static_cast<VTubyte>(get(EGL_BLUE_SIZE));
    out->cAlphaBits = static_cast<VTubyte>(get(EGL_ALPHA_SIZE));
    // Accumulation, auxiliary and shift fields stay zero from ResetDescriptor.
    out->cColorBits = static_cast<VTubyte>(out->cRedBits + out->cGreenBits + out->cBlueBits);
    out->cDepthBits = static_cast<VTubyte>(get(EGL_DEPTH_SIZE));
    out->cStencilBits = static_cast<VTubyte>(get(EGL_STENCIL_SIZE));
}

// Zeroes fields no describer sets, and stamps the 40-byte size and version 1.
void ResetDescriptor(VTPixelFormatDescriptor* d) {
    memset(d, 0, sizeof(*d));
    d->nSize = sizeof(VTPixelFormatDescriptor);
    d->nVersion = 1;
}

// Every configuration of the device context's window system, in order.
// Returns the count; *configs is a VTMemAlloc'd array (null when none).
int GetConfigs(VTDeviceContext* dc, void*** configs, WindowInfo* window) {
    *configs = nullptr;
    // A device context of kind none yields no configurations.
    if (!dc) return 0;
    if (dc->GetKind() == VTDeviceContext::VT_DC_WINDOW) {
        // window is filled here; the EGL branch leaves it as passed.
        if (!GetWindowInfo(dc, window)) return 0;
        int n = 0;
        GLXFBConfig* list = glXGetFBConfigs(dc->GetDisplay(), window->screen, &n);
        // An empty list is still freed when one was returned.
        if (!list || n <= 0) {
            if (list) XFree(list);
            return 0;
        }
        // An X window keeps the visual it was made with: the formats of its
        // device context are the configurations of that visual.
        void** copy = static_cast<void**>(VTMemAlloc(sizeof(void*) * static_cast<size_t>(n)));
        int count = 0;
        // If the copy cannot be allocated, count stays 0 and the function returns 0 below.
        if (copy) {
            for (int i = 0; i < n; i++) {
                int visual = 0, drawable = 0;
                if (glXGetFBConfigAttrib(dc->GetDisplay(), list[i], GLX_VISUAL_ID, &visual) != Success ||
                    glXGetFBConfigAttrib(dc->GetDisplay(), list[i], GLX_DRAWABLE_TYPE, &drawable) != Success)
                    continue;
                // A format number is the 1-based position in this filtered list. Every mapping
                // from number to configuration goes through this function, so all of them see the
                // same numbering.
                if ((drawable & GLX_WINDOW_BIT) && static_cast<VisualID>(visual) == window->visual)
                    copy[count++] = list[i];
            }
        }
        XFree(list);
        if (count == 0) {
            VTMemFree(copy);
            return 0;
        }
        *configs = copy;
        return count;
    }
    if (dc->GetKind() == VTDeviceContext::VT_DC_BITMAP || dc->GetKind() == VTDeviceContext::VT_DC_PBUFFER) {
        EGLDisplay display = VTGetEGLDisplay();
        EGLint n = 0;
        // The first call only counts configurations; the second fills the buffer.
        if (!display || !eglGetConfigs(display, nullptr, 0, &n) || n <= 0) return 0;
        EGLConfig* list = static_cast<EGLConfig*>(VTMemAlloc(sizeof(EGLConfig) * static_cast<size_t>(n)));
        if (!list) return 0;
        // The second call may report fewer configurations than were counted; n is updated to that
        // number.
        if (!eglGetConfigs(display, list, n, &n) || n <= 0) {
            VTMemFree(list);
            return 0;
        }
        *configs = reinterpret_cast<void**>(list);
        return n;
    }
    return 0;
}

// Only a bitmap context can gain DRAW_TO_BITMAP; a p-buffer context never does.
void Describe(VTDeviceContext* dc, void* config, const WindowInfo& window, bool generic,
              VTPixelFormatDescriptor* out) {
    if (dc->GetKind() == VTDeviceContext::VT_DC_WINDOW)
        DescribeGLX(dc->GetDisplay(), static_cast<GLXFBConfig>(config), window.visual, generic, out);
    else
        DescribeEGL(static_cast<EGLDisplay>(VTGetEGLDisplay()), static_cast<EGLConfig>(config),
                    dc->GetKind() == VTDeviceContext::VT_DC_BITMAP, out);
}

}  // namespace

namespace {
// The test enumerator; while it is set, it replaces the window system in listing and describing
// formats.
VTPixelFormatEnumerator g_enumerator = nullptr;
}

void VTSetPixelFormatEnumerator(VTPixelFormatEnumerator enumerator) { g_enumerator = enumerator; }

VTPixelFormatDescriptor* VTGetAvailablePixelFormats(VTDeviceContext* dc, int* count) {
    if (count) *count = 0;
    if (g_enumerator) {
        int n = 0;
        // The enumerator's array is returned as is, so the caller frees it.
        VTPixelFormatDescriptor* formats = g_enumerator(dc, &n);
        if (!formats || n <= 0) {
            VTMemFree(formats);
            VTDebugError("VTGetAvailablePixelFormats", "VTOPixelFormat", __LINE__,
                         "Could not find any pixel formats at all");
            return nullptr;
        }
        if (count) *count = n;
        return formats;
    }
    void** configs = nullptr;
    WindowInfo window;
    const int n = GetConfigs(dc, &configs, &window);
    if (n <= 0) {
        VTDebugError("VTGetAvailablePixelFormats", "VTOPixelFormat", __LINE__,
                     "Could not find any pixel formats at all");
        return nullptr;
    }

    // One descriptor per configuration, in the same order, so element i is format i + 1.
    VTPixelFormatDescriptor* formats =
        static_cast<VTPixelFormatDescriptor*>(VTMemAlloc(sizeof(VTPixelFormatDescriptor) * static_cast<size_t>(n)));
    if (!formats) {
        VTMemFree(configs);
        VTAllocError("VTGetAvailablePixelFormats", "VTOPixelFormat", __LINE__);
        return nullptr;
    }
    // Asked once per call, and only for windows. EGL formats use the flag recorded in
    // VTGetEGLDisplay instead.
    const bool generic = dc->GetKind() == VTDeviceContext::VT_DC_WINDOW &&
                         VTIsSoftwareRendering(dc->GetDisplay(), window.screen);
    for (int i = 0; i < n; i++) {
        ResetDescriptor(&formats[i]);
        Describe(dc, configs[i], window, generic, &formats[i]);
    }
    // Only the array of handles is freed here; the descriptors keep nothing that refers to it.
    VTMemFree(configs);
    if (count) *count = n;
    return formats;
}

bool VTDescribePixelFormat(VTDeviceContext* dc, int format, VTPixelFormatDescriptor* out) {
    if (!dc || !out || format <= 0) return false;
    // The enumerator is called afresh each time, and its whole array is freed after the one
    // element is copied.
    if (g_enumerator) {
        int n = 0;
        VTPixelFormatDescriptor* formats = g_enumerator(dc, &n);
        const bool found = formats && format <= n;
        if (found) *out = formats[format - 1];
        VTMemFree(formats);
        return found;
    }
    void** configs = nullptr;
    WindowInfo window;
    const int n = GetConfigs(dc, &configs, &window);
    // This also covers a context with no configurations: n is 0, and any positive format exceeds
    // it.
    if (format > n) {
        VTMemFree(configs);
        return false;
    }
    const bool generic = dc->GetKind() == VTDeviceContext::VT_DC_WINDOW &&
                         VTIsSoftwareRendering(dc->GetDisplay(), window.screen);
    ResetDescriptor(out);
    // format is at least 1 and at most n here, so format - 1 indexes the list.
    Describe(dc, configs[format - 1], window, generic, out);
    VTMemFree(configs);
    return true;
}

// Builds the full descriptor list, searches it and frees it. The result is a 1-based format, or 0.
int VTFindHardwarePixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool doubleBuffer, bool stereo) {
    int count = 0;
    VTPixelFormatDescriptor* formats = VTGetAvailablePixelFormats(dc, &count);
    if (!formats) {
        VTDebugError("VTFindHardwarePixelFormat", "VTOPixelFormat", __LINE__, "Could not find any pixel formats to choose from");
        return 0;
    }
    int format = VTFindHardwarePixelFormatIn(formats, count, depthBits, colorBits, doubleBuffer, stereo);
    VTMemFree(formats);
    return format;
}

// Same steps as the hardware wrapper, but with the software filter.
int VTFindSoftwarePixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool doubleBuffer) {
    int count = 0;
    VTPixelFormatDescriptor* formats = VTGetAvailablePixelFormats(dc, &count);
    if (!formats) {
        VTDebugError("VTFindSoftwarePixelFormat", "VTOPixelFormat", __LINE__, "Could not find any pixel formats to choose from");
        return 0;
    }
    int format = VTFindSoftwarePixelFormatIn(formats, count, depthBits, colorBits, doubleBuffer);
    VTMemFree(formats);
    return format;
}

// Double buffering and stereo are requested only for windows. An off-screen target asks for
// DRAW_TO_BITMAP, which only EGL bitmap contexts describe.
int VTChooseSystemPixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool window, bool doubleBuffer,
                              bool stereo) {
    VTPixelFormatDescriptor wanted;
    ResetDescriptor(&wanted);
    wanted.dwFlags = VT_PFD_SUPPORT_OPENGL | (window ? VT_PFD_DRAW_TO_WINDOW : VT_PFD_DRAW_TO_BITMAP);
    if (window && doubleBuffer) wanted.dwFlags |= VT_PFD_DOUBLEBUFFER;
    if (window && stereo) wanted.dwFlags |= VT_PFD_STEREO;
    wanted.iPixelType = VT_PFD_TYPE_RGBA;
    // The values are stored as bytes, so 24 and 32 pass through unchanged.
    wanted.cColorBits = static_cast<VTubyte>(colorBits);
    wanted.cDepthBits = static_cast<VTubyte>(depthBits);

    int count = 0;
    VTPixelFormatDescriptor* formats = VTGetAvailablePixelFormats(dc, &count);
    // The listing function has already reported the empty case.
    if (!formats) return 0;
    int format = VTChoosePixelFormatFromDescriptor(formats, count, wanted);
    VTMemFree(formats);
    return format;
}

// Off-screen targets always use the system choice, without stereo. Windows try the hardware search
// first, then the software one.
int VTChoosePixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool window, bool doubleBuffer,
                        bool useSystemChoice, bool stereo) {
    if (!window) stereo = false;
    if (useSystemChoice || !window)
        return VTChooseSystemPixelFormat(dc, depthBits, colorBits, window, doubleBuffer, stereo);
    int format = VTFindHardwarePixelFormat(dc, depthBits, colorBits, doubleBuffer, stereo);
    // The software fallback does not honour stereo.
    if (format <= 0) format = VTFindSoftwarePixelFormat(dc, depthBits, colorBits, doubleBuffer);
    return format;
}

// Enumerates the configurations again and returns the handle at the 1-based position. The array is
// freed after the handle is read. The test enumerator is not used here.
void* VTGetPixelFormatConfig(VTDeviceContext* dc, int format) {
    void** configs = nullptr;
    WindowInfo window;
    const int n = GetConfigs(dc, &configs, &window);
    void* config = (format > 0 && format <= n) ? configs[format - 1] : nullptr;
    VTMemFree(configs);
    return config;
}

int VTChooseOffscreenPixelFormat() {
    EGLDisplay display = VTGetEGLDisplay();
    if (!display) return 0;
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8,
                             EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLint n = 0;
    // Counts the matches first; the second call fills the buffer.
    if (!eglChooseConfig(display, wanted, nullptr, 0, &n) || n <= 0) return 0;
    EGLConfig* chosen = static_cast<EGLConfig*>(VTMemAlloc(sizeof(EGLConfig) * static_cast<size_t>(n)));
    if (!chosen) return 0;
    EGLConfig pick = nullptr;
    // EGL treats the sizes as minimums, so the results can have wider channels or a deeper buffer.
    // The loop below looks for an exact match.
    if (eglChooseConfig(display, wanted, chosen, n, &n) && n > 0) {
        // The exact format where there is one, else the system's first choice.
        pick = chosen[0];
        for (EGLint i = 0; i < n; i++) {
            EGLint r = 0, g = 0, b = 0, a = 0, d = 0;
            eglGetConfigAttrib(display, chosen[i], EGL_RED_SIZE, &r);
            eglGetConfigAttrib(display, chosen[i], EGL_GREEN_SIZE, &g);
            eglGetConfigAttrib(display, chosen[i], EGL_BLUE_SIZE, &b);
            eglGetConfigAttrib(display, chosen[i], EGL_ALPHA_SIZE, &a);
            eglGetConfigAttrib(display, chosen[i], EGL_DEPTH_SIZE, &d);
            if (r == 8 && g == 8 && b == 8 && a == 8 && d == 24) {
                pick = chosen[i];
                break;
            }
        }
    }
    VTMemFree(chosen);
    if (!pick) return 0;

    // Its number in the list of every configuration.
    VTDeviceContext dc;
    dc.SetPBuffer(nullptr, 0, 0);
    void** configs = nullptr;
    WindowInfo window;
    const int count = GetConfigs(&dc, &configs, &window);
    int format = 0;
    for (int i = 0; i < count; i++)
        if (configs[i] == pick) {
            format = i + 1;
            break;
        }
    VTMemFree(configs);
    return format;
}

// A temporary device context reuses the trapped attribute query, so a missing window gives -1
// instead of an X error.
int VTGetWindowScreen(VTXDisplay* display, VTWindowHandle window) {
    VTDeviceContext dc;
    dc.SetWindow(display, window);
    WindowInfo info;
    return GetWindowInfo(&dc, &info) ? info.screen : -1;
}
