#include "VTOImageExporter.h"

#include <GL/gl.h>

#include <vector>

#include "VTOImage.h"
#include "VTORenderContextWin.h"
#include "VTOView.h"

VTImageExporter::VTImageExporter()
    : m_bUsePBuffer(true), m_pView(nullptr), m_pContext(nullptr), m_pPreviousContext(nullptr) {
    SetClassTag("VTImageExporter");
    m_size[0] = m_size[1] = 0;
}

VTImageExporter::~VTImageExporter() { DetachView(); }

bool VTImageExporter::AttachView(VTView* view) {
    DetachView();
    if (!view) return false;
    int width = 0, height = 0;
    view->GetViewportSize(&width, &height);
    if (width <= 0 || height <= 0) return false;
    // Both forms draw into an EGL pbuffer on this platform.
    VTRenderContextWin* context = VTNew<VTRenderContextWin>();
    if (!context) return false;
    if (!context->CreatePBuffer(width, height)) {
        delete context;
        return false;
    }
    m_pView = view;
    m_pContext = context;
    m_size[0] = width;
    m_size[1] = height;
    m_pPreviousContext = view->SetRenderContext(context);
    return true;
}

void VTImageExporter::DetachView() {
    if (m_pView) {
        m_pView->SetRenderContext(m_pPreviousContext);
        m_pView->SetChanged();
    }
    delete m_pContext;
    m_pView = nullptr;
    m_pContext = nullptr;
    m_pPreviousContext = nullptr;
}

bool VTImageExporter::RenderImage(VTRGBImage* target) {
    if (!target || !m_pView || !m_pContext || !m_pContext->MakeCurrent()) return false;
    if (!m_pView->Draw(true)) return false;
    if (!m_pContext->MakeCurrent()) return false;
    glFinish();
    std::vector<GLubyte> pixels(static_cast<size_t>(m_size[0]) * m_size[1] * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A pbuffer has only a back buffer.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, m_size[0], m_size[1], GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR) return false;
    return target->SetFromRGBBuffer(pixels.data(), m_size[0], m_size[1]);
}
