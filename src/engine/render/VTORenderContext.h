// The engine's OpenGL context: the one object through which views, the image
// exporter and every owner of OpenGL resources make a context current, ask
// what its pixel format offers, swap buffers and reach the OpenGL entry points
// beyond version 1.1.
#pragma once

#include "VTODefs.h"
#include "VTOObject.h"
#include "VTOPixelFormat.h"
#include "VTOString.h"

class VTOGLExtensions;

class VTRenderContext : public VTObject, public VTErrorBase {
public:
    VTRenderContext();
    ~VTRenderContext() override;
    VTRenderContext(const VTRenderContext&) = delete;
    VTRenderContext& operator=(const VTRenderContext&) = delete;

    // Whether the draw context that holds this context deletes it.
    virtual bool GetAutoDelete() const { return m_autoDelete; }
    virtual void SetAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }

    virtual bool IsValid() const = 0;
    virtual void Destroy() = 0;
    virtual bool MakeCurrent() = 0;
    virtual void DoneCurrent() = 0;
    virtual bool IsCurrent() const = 0;
    // Shows the back buffer of a double-buffered context; a single-buffered
    // one is finished when asked.
    virtual void SwapBuffers(bool finishWhenSingleBuffered) = 0;
    virtual bool IsDoubleBuffered() const { return m_doubleBuffered; }
    virtual bool IsOffscreen() const { return m_drawToBitmap; }
    virtual bool IsStereo() const { return m_stereo; }
    virtual VTWindowHandle GetWindow() const = 0;
    virtual VTDeviceContext* GetDeviceContext() const = 0;
    virtual bool IsWindowValid() const = 0;

    // The context's entry points and capabilities. Never null: without a
    // table of its own the context answers with an empty one.
    VTOGLExtensions* GetExtensions() const;
    bool IsVersionAtLeast(VTuint major, VTuint minor) const {
        return m_majorVersion > major || (m_majorVersion == major && m_minorVersion >= minor);
    }
    VTuint GetMajorVersion() const { return m_majorVersion; }
    VTuint GetMinorVersion() const { return m_minorVersion; }

    // The strings of the context that is current on the calling thread.
    VTString GetVersionString() const;
    VTString GetVendorString() const;
    VTString GetRendererString() const;
    // The blank-separated extension names of the current context.
    VTString GetExtensionsString() const;

    // Run by every successful creation: reads the version, loads the entry
    // points once, and leaves the context not current.
    void InitAfterCreate();

protected:
    // Takes the version from a GL_VERSION text; 1.0 when it has none.
    void SetVersionFromString(const char* text);
    // The calling thread's current context slot.
    static VTRenderContext* GetThreadCurrent();
    static void SetThreadCurrent(VTRenderContext* rc);

    bool m_autoDelete;
    bool m_doubleBuffered;
    bool m_drawToBitmap;
    bool m_stereo;
    VTuint m_majorVersion;
    VTuint m_minorVersion;
    VTOGLExtensions* m_extensions;
};

// The context last made current on the calling thread, or null.
VTRenderContext* VTGetCurrentRenderContext();
// Releases the calling thread's current context, when there is one.
void VTReleaseCurrentRenderContext();

// The GLU library's version and its blank-separated extension names (no
// OpenGL context needed); empty when the library tells nothing.
VTString VTGetGLUVersionString();
VTString VTGetGLUExtensionsString();
