// The render context base: flags, version, entry-point table and the
// per-thread current context.
#include "VTORenderContext.h"

#include "VTOAlloc.h"
#include "VTOGLExtensions.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

// At most one engine context is current per thread.
thread_local VTRenderContext* t_currentContext = nullptr;

VTString GLString(GLenum name) {
    const GLubyte* text = glGetString(name);
    return VTString(text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace

VTRenderContext::VTRenderContext()
    : m_autoDelete(true),
      m_doubleBuffered(false),
      m_drawToBitmap(false),
      m_stereo(false),
      m_majorVersion(1),
      m_minorVersion(0),
      m_extensions(VTNew<VTOGLExtensions>()) {
    SetClassTag("*VTRenderContext");
}

VTRenderContext::~VTRenderContext() { delete m_extensions; }

VTOGLExtensions* VTRenderContext::GetExtensions() const {
    if (m_extensions) return m_extensions;
    // Without a table of its own (its allocation failed) the context offers
    // nothing; an empty table says so to callers that do not look for null.
    static VTOGLExtensions* const empty = new (std::nothrow) VTOGLExtensions();
    return empty;
}

VTString VTRenderContext::GetVersionString() const { return GLString(GL_VERSION); }
VTString VTRenderContext::GetVendorString() const { return GLString(GL_VENDOR); }
VTString VTRenderContext::GetRendererString() const { return GLString(GL_RENDERER); }
VTString VTRenderContext::GetExtensionsString() const { return GLString(GL_EXTENSIONS); }

VTString VTGetGLUVersionString() {
    const GLubyte* text = gluGetString(GLU_VERSION);
    return VTString(text ? reinterpret_cast<const char*>(text) : "");
}

VTString VTGetGLUExtensionsString() {
    const GLubyte* text = gluGetString(GLU_EXTENSIONS);
    return VTString(text ? reinterpret_cast<const char*>(text) : "");
}

void VTRenderContext::InitAfterCreate() {
    if (!MakeCurrent()) return;

    SetVersionFromString(GetVersionString().GetStr());

    if (m_extensions && !m_extensions->IsLoaded()) m_extensions->Load();

    VTReleaseCurrentRenderContext();
}

void VTRenderContext::SetVersionFromString(const char* text) {
    VTuint major = 1, minor = 0;
    if (!VTParseGLVersion(text, &major, &minor)) {
        major = 1;
        minor = 0;
    }
    m_majorVersion = major;
    m_minorVersion = minor;
}

VTRenderContext* VTRenderContext::GetThreadCurrent() { return t_currentContext; }

void VTRenderContext::SetThreadCurrent(VTRenderContext* rc) { t_currentContext = rc; }

VTRenderContext* VTGetCurrentRenderContext() { return t_currentContext; }

void VTReleaseCurrentRenderContext() {
    if (t_currentContext) t_currentContext->DoneCurrent();
}
