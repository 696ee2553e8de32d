// Pixel formats: the descriptors of what a drawing target offers, the device
// context that stands for a drawing target, and the searches that choose a
// format before an OpenGL context is created.
//
// The descriptor keeps the layout of the Windows PIXELFORMATDESCRIPTOR so that
// the searches read the same fields as on the original platform. Here the
// descriptors are filled from GLX frame-buffer configurations (windows) and
// from EGL configurations (off-screen targets); the searches themselves only
// look at descriptor arrays and know nothing of the window system.
#pragma once

#include "VTODefs.h"

// Flags of VTPixelFormatDescriptor::dwFlags (values of the Windows PFD_* flags).
enum {
    VT_PFD_DOUBLEBUFFER = 0x00000001,
    VT_PFD_STEREO = 0x00000002,
    VT_PFD_DRAW_TO_WINDOW = 0x00000004,
    VT_PFD_DRAW_TO_BITMAP = 0x00000008,
    VT_PFD_SUPPORT_GDI = 0x00000010,
    VT_PFD_SUPPORT_OPENGL = 0x00000020,
    VT_PFD_GENERIC_FORMAT = 0x00000040,
    VT_PFD_GENERIC_ACCELERATED = 0x00001000
};

// Pixel types of VTPixelFormatDescriptor::iPixelType.
enum { VT_PFD_TYPE_RGBA = 0, VT_PFD_TYPE_COLORINDEX = 1 };

// One pixel format (40 bytes, the Windows layout). For RGBA formats the colour
// bits count the red, green and blue planes without alpha.
struct VTPixelFormatDescriptor {
    VTushort nSize;
    VTushort nVersion;
    VTuint dwFlags;
    VTubyte iPixelType;
    VTubyte cColorBits;
    VTubyte cRedBits;
    VTubyte cRedShift;
    VTubyte cGreenBits;
    VTubyte cGreenShift;
    VTubyte cBlueBits;
    VTubyte cBlueShift;
    VTubyte cAlphaBits;
    VTubyte cAlphaShift;
    VTubyte cAccumBits;
    VTubyte cAccumRedBits;
    VTubyte cAccumGreenBits;
    VTubyte cAccumBlueBits;
    VTubyte cAccumAlphaBits;
    VTubyte cDepthBits;
    VTubyte cStencilBits;
    VTubyte cAuxBuffers;
    VTubyte iLayerType;
    VTubyte bReserved;
    VTuint dwLayerMask;
    VTuint dwVisibleMask;
    VTuint dwDamageMask;
};
static_assert(sizeof(VTPixelFormatDescriptor) == 40, "the descriptor keeps the 40-byte layout");

// Xlib's display connection and window id, without pulling in the X headers
// (whose macros clash with ordinary names).
struct _XDisplay;
typedef struct _XDisplay VTXDisplay;
typedef unsigned long VTWindowHandle;

// What a device context is here: the target an OpenGL context draws into.
//  - window:  an X window on a display (GLX);
//  - bitmap:  a memory bitmap (a "DIB section": 24 bits per pixel, B, G, R,
//             rows padded to 4 bytes, bottom row first when the height is
//             positive) into which an off-screen context hands its picture;
//  - p-buffer: an EGL pbuffer surface.
// Like a Windows device context it carries a pixel format once one is set.
class VTDeviceContext {
public:
    enum Kind { VT_DC_NONE = 0, VT_DC_WINDOW = 1, VT_DC_BITMAP = 2, VT_DC_PBUFFER = 3 };

    VTDeviceContext() = default;

    // Targets an X window.
    void SetWindow(VTXDisplay* display, VTWindowHandle window) {
        Clear();
        m_kind = VT_DC_WINDOW;
        m_display = display;
        m_window = window;
    }
    // Targets a memory bitmap ("selecting a DIB section"): the caller keeps the
    // bits alive while the device context refers to them.
    void SelectBitmap(void* bits, int width, int height, int bitCount) {
        Clear();
        m_kind = VT_DC_BITMAP;
        m_bits = bits;
        m_width = width;
        m_height = height;
        m_bitCount = bitCount;
    }
    // Targets an EGL pbuffer surface of the given size.
    void SetPBuffer(void* surface, int width, int height) {
        Clear();
        m_kind = VT_DC_PBUFFER;
        m_surface = surface;
        m_width = width;
        m_height = height;
    }
    void Clear() { *this = VTDeviceContext(); }

    Kind GetKind() const { return m_kind; }
    VTXDisplay* GetDisplay() const { return m_display; }
    VTWindowHandle GetWindow() const { return m_window; }
    void* GetBits() const { return m_bits; }
    void* GetSurface() const { return m_surface; }
    int GetWidth() const { return m_width; }
    // Positive: bottom row first; negative: top row first.
    int GetHeight() const { return m_height; }
    int GetBitCount() const { return m_bitCount; }
    // Bytes of one row of the bitmap: rows are padded to a multiple of 4.
    size_t GetRowStride() const {
        return ((static_cast<size_t>(m_width) * static_cast<size_t>(m_bitCount) + 31u) / 32u) * 4u;
    }

    // The pixel format set on the target (1-based), 0 while none.
    int GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(int format) { m_pixelFormat = format; }

private:
    Kind m_kind = VT_DC_NONE;
    VTXDisplay* m_display = nullptr;
    VTWindowHandle m_window = 0;
    void* m_bits = nullptr;
    void* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_bitCount = 0;
    int m_pixelFormat = 0;
};

// ---------------------------------------------------------------------------
// The searches on descriptor arrays (element i describes pixel format i + 1).

// Best match among candidates (0-based indices into formats, in list order):
// exact depth and colour first, then the deepest depth buffer before the
// richest colour, never below 16 depth bits. Returns the 0-based index of the
// chosen format, -1 when none.
int VTFindBestPixelFormat(const VTPixelFormatDescriptor* formats, const int* candidates, int numCandidates,
                          int depthBits, int colorBits);

// The hardware and software searches over a descriptor array; 1-based result,
// 0 when nothing fits.
int VTFindHardwarePixelFormatIn(const VTPixelFormatDescriptor* formats, int count, int depthBits, int colorBits,
                                bool doubleBuffer, bool stereo);
int VTFindSoftwarePixelFormatIn(const VTPixelFormatDescriptor* formats, int count, int depthBits, int colorBits,
                                bool doubleBuffer);
// What the system's own choice makes of a wanted descriptor: RGBA formats that
// have every drawing flag asked (target, OpenGL, double buffer, stereo), best
// match by depth and colour. 1-based, 0 when none.
int VTChoosePixelFormatFromDescriptor(const VTPixelFormatDescriptor* formats, int count,
                                      const VTPixelFormatDescriptor& wanted);

// ---------------------------------------------------------------------------
// The searches on a device context.

// A new array (VTMemAlloc; free with VTMemFree) describing every pixel format
// of the device context, element i describing format i + 1; null when there
// are none. A format that cannot be described stays all zero.
VTPixelFormatDescriptor* VTGetAvailablePixelFormats(VTDeviceContext* dc, int* count);
int VTFindHardwarePixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool doubleBuffer, bool stereo);
int VTFindSoftwarePixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool doubleBuffer);
int VTChooseSystemPixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool window, bool doubleBuffer,
                              bool stereo);
int VTChoosePixelFormat(VTDeviceContext* dc, int depthBits, int colorBits, bool window, bool doubleBuffer,
                        bool useSystemChoice, bool stereo);

// Tests replace the window system's list of formats with their own: the
// enumerator returns a VTMemAlloc'd array (or null) for any device context,
// and the searches and descriptions use it. Null restores the window system's
// list.
typedef VTPixelFormatDescriptor* (*VTPixelFormatEnumerator)(VTDeviceContext* dc, int* count);
void VTSetPixelFormatEnumerator(VTPixelFormatEnumerator enumerator);

// Fills one descriptor of a device context's format (1-based). False when the
// format cannot be described.
bool VTDescribePixelFormat(VTDeviceContext* dc, int format, VTPixelFormatDescriptor* out);

// ---------------------------------------------------------------------------
// Window-system services shared by the render contexts.

// The process-wide EGL display for off-screen contexts, initialised on first
// use with desktop OpenGL bound: the default display when an X display is
// named, else (or when that fails) Mesa's surfaceless platform. Null when EGL
// cannot be initialised.
void* VTGetEGLDisplay();

// The window-system configuration behind a pixel format (1-based) of a
// device context: a GLXFBConfig for a window, an EGLConfig otherwise. Null
// when there is none.
void* VTGetPixelFormatConfig(VTDeviceContext* dc, int format);
// The pixel format of the off-screen targets: the EGL configuration for
// desktop OpenGL pbuffers with 8 bits of red, green, blue and alpha and a
// 24-bit depth buffer. 1-based, 0 when there is none.
int VTChooseOffscreenPixelFormat();
// The window's screen, or -1 when the window cannot be reached.
int VTGetWindowScreen(VTXDisplay* display, VTWindowHandle window);

// While alive, X errors on the display (a window that no longer exists, a
// format a window cannot take) are noted instead of ending the program.
// Finish waits for the server and answers the first error code, 0 for none.
class VTXErrorTrap {
public:
    explicit VTXErrorTrap(VTXDisplay* display);
    ~VTXErrorTrap();
    VTXErrorTrap(const VTXErrorTrap&) = delete;
    VTXErrorTrap& operator=(const VTXErrorTrap&) = delete;
    int Finish();

private:
    VTXDisplay* m_display;
    void* m_previous;
    bool m_finished = false;
};

// True when OpenGL runs in software on this machine (the rendering is not
// accelerated); such formats are reported as generic formats.
bool VTIsSoftwareRendering(VTXDisplay* display, int screen);
