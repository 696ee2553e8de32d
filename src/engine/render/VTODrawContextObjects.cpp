// The containers of OpenGL resources that hang off a draw context: display
// lists and textures per frame set, buffer objects per frame set and part,
// and the base of free-standing context objects.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "VTOAlloc.h"
#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTORenderContext.h"

namespace {

// The extension table of rc when it offers buffer objects, else null.
VTOGLExtensions* BufferExtensions(VTRenderContext* rc) {
    if (!rc) return nullptr;
    VTOGLExtensions* ext = rc->GetExtensions();
    return VTOGLExtensions::IsVBOSupported(ext) ? ext : nullptr;
}

// Clears OpenGL's error flags (a bounded number, in case a lost context
// keeps reporting one).
void ClearGLErrors() {
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

}  // namespace

// The owning arrays of these items delete them here, where they are complete.
VTFrameSetCtxObjIPArray::~VTFrameSetCtxObjIPArray() {}
VTContextObjectINPArray::~VTContextObjectINPArray() {}
VTVBOSetPtrArray::~VTVBOSetPtrArray() {}
VTPartCtxObjPtrArray::~VTPartCtxObjPtrArray() {}

// ---------------------------------------------------------------------------
// VTDisplayListArray

VTDisplayListArray::VTDisplayListArray()
    : m_displayListMode(true), m_pNames(nullptr), m_numLists(0), m_sourceStamp(0) {
    SetClassTag("VTDisplayListArray");
}

VTDisplayListArray::~VTDisplayListArray() { FreeEntries(); }

void VTDisplayListArray::FreeEntries() {
    VTMemFree(m_pNames);
    m_pNames = nullptr;
    m_keys.Free();
    m_numLists = 0;
}

bool VTDisplayListArray::SetNumLists(int n) {
    if (n == m_numLists) return true;
    if (n < 0) return false;
    FreeEntries();
    if (n == 0) return true;
    m_pNames = static_cast<VTuint*>(VTMemAlloc(static_cast<size_t>(n) * sizeof(VTuint)));
    if (!m_pNames || !m_keys.Alloc(n, -1, true) || m_keys.GetNumItems() != n) {
        FreeEntries();
        return VTAllocError("VTDisplayListArray::SetNumLists()", "VTODrawContext", __LINE__);
    }
    for (int i = 0; i < n; ++i) {
        m_pNames[i] = 0;
        m_keys[i] = -1;
    }
    m_numLists = n;
    return true;
}

bool VTDisplayListArray::Create() {
    if (m_numLists <= 0) return true;
    if (m_displayListMode) {
        const GLuint base = glGenLists(m_numLists);
        if (base == 0) return false;
        for (int i = 0; i < m_numLists; ++i) m_pNames[i] = base + VTuint(i);
        return true;
    }
    glGenTextures(m_numLists, m_pNames);
    for (int i = 0; i < m_numLists; ++i) {
        if (m_pNames[i] == 0) return false;
    }
    return true;
}

void VTDisplayListArray::Delete() {
    if (m_numLists <= 0) return;
    if (m_displayListMode) {
        for (int i = 0; i < m_numLists; ++i) {
            if (m_pNames[i] != 0) glDeleteLists(m_pNames[i], 1);
        }
    } else {
        glDeleteTextures(m_numLists, m_pNames);
    }
    for (int i = 0; i < m_numLists; ++i) {
        m_pNames[i] = 0;
        m_keys[i] = -1;
    }
}

void VTDisplayListArray::Use(int i) const {
    if (!IsIndex(i)) return;
    if (m_displayListMode)
        glCallList(m_pNames[i]);
    else
        glBindTexture(GL_TEXTURE_2D, m_pNames[i]);
}

// ---------------------------------------------------------------------------
// VTFrameSetDisplayLists

VTFrameSetDisplayLists::VTFrameSetDisplayLists(int frameSetId) : m_frameSetId(frameSetId) {
    SetClassTag("VTFrameSetDisplayLists");
}

VTFrameSetDisplayLists::~VTFrameSetDisplayLists() {}

VTDisplayListArray* VTFrameSetDisplayLists::GetArray(int i) {
    switch (i) {
        case 0:
            return &m_materials;
        case 1:
            return &m_legendTextures;
        case 2:
            return &m_partTextures;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------
// VTVBO

VTVBO::VTVBO(bool vertexData) : m_name(0), m_size(0), m_vertexData(vertexData), m_mapped(false) {}

GLenum VTVBO::GetTarget() const { return m_vertexData ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB; }

bool VTVBO::Create(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return false;
    if (m_name) return true;
    GLuint name = 0;
    ext->glGenBuffersARB(1, &name);
    m_name = name;
    return m_name != 0;
}

bool VTVBO::SetData(VTRenderContext* rc, VTuint size, const void* data, GLenum usage) {
    if (size == 0) {
        m_size = 0;
        return false;
    }
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext || m_mapped) return false;
    ClearGLErrors();
    if (!m_name && !Create(rc)) return false;
    const GLenum target = GetTarget();
    ext->glBindBufferARB(target, m_name);
    if (!ext->glIsBufferARB(m_name)) {
        ext->glBindBufferARB(target, 0);
        return false;
    }
    ext->glBufferDataARB(target, static_cast<GLsizeiptrARB>(size), data, usage);
    ext->glBindBufferARB(target, 0);
    if (glGetError() == GL_NO_ERROR) {
        m_size = size;
        return true;
    }
    m_size = 0;
    return false;
}

bool VTVBO::Release(VTRenderContext* rc) {
    if (!m_name) {
        m_size = 0;
        return true;
    }
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return false;
    ext->glBindBufferARB(GetTarget(), 0);
    const GLuint name = m_name;
    ext->glDeleteBuffersARB(1, &name);
    m_name = 0;
    m_size = 0;
    m_mapped = false;  // deleting a buffer unmaps it
    return true;
}

bool VTVBO::Bind(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext || !m_name) return false;
    ext->glBindBufferARB(GetTarget(), m_name);
    return glGetError() == GL_NO_ERROR && ext->glIsBufferARB(m_name);
}

bool VTVBO::Unbind(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return false;
    ext->glBindBufferARB(GetTarget(), 0);
    return glGetError() == GL_NO_ERROR;
}

bool VTVBO::UnbindAll(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return false;
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    return glGetError() == GL_NO_ERROR;
}

void* VTVBO::Map(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext || m_mapped || !m_name || !m_size) return nullptr;
    const GLenum target = GetTarget();
    ext->glBindBufferARB(target, m_name);
    void* p = nullptr;
    if (ext->glIsBufferARB(m_name)) p = ext->glMapBufferARB(target, GL_WRITE_ONLY_ARB);
    ext->glBindBufferARB(target, 0);
    if (p) m_mapped = true;
    return p;
}

bool VTVBO::Unmap(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext || !m_mapped || !m_name) return false;
    const GLenum target = GetTarget();
    ext->glBindBufferARB(target, m_name);
    if (ext->glIsBufferARB(m_name)) ext->glUnmapBufferARB(target);
    ext->glBindBufferARB(target, 0);
    m_mapped = false;
    return true;
}

// ---------------------------------------------------------------------------
// VTVBOSet

VTVBOSet::VTVBOSet()
    : m_verticesPerPrimitive(0),
      m_capacity(0),
      m_drawCount(0),
      m_hasNormals(false),
      m_hasTexCoords(false),
      m_positions(true),
      m_pNormals(nullptr),
      m_pTexCoords(nullptr) {}

VTVBOSet::~VTVBOSet() {
    delete m_pNormals;
    delete m_pTexCoords;
}

bool VTVBOSet::SetDrawCount(int n) {
    if (n < 0 || n > m_capacity) return false;
    m_drawCount = n;
    return true;
}

bool VTVBOSet::SetLayout(VTRenderContext* rc, bool hasNormals, bool hasTexCoords) {
    m_hasNormals = hasNormals;
    m_hasTexCoords = hasTexCoords;
    if (!hasNormals && m_pNormals) {
        m_pNormals->Release(rc);
        delete m_pNormals;
        m_pNormals = nullptr;
    }
    if (!hasTexCoords && m_pTexCoords) {
        m_pTexCoords->Release(rc);
        delete m_pTexCoords;
        m_pTexCoords = nullptr;
    }
    bool ok = true;
    if (hasNormals && !m_pNormals) {
        m_pNormals = VTNew<VTVBO>(true);
        if (!m_pNormals) {
            m_hasNormals = false;
            ok = false;
        }
    }
    if (hasTexCoords && !m_pTexCoords) {
        m_pTexCoords = VTNew<VTVBO>(true);
        if (!m_pTexCoords) {
            m_hasTexCoords = false;
            ok = false;
        }
    }
    return ok;
}

bool VTVBOSet::Allocate(VTRenderContext* rc, int verticesPerPrimitive, int primitives, GLenum usage) {
    if (verticesPerPrimitive < 1 || verticesPerPrimitive > 4) return false;
    const int64_t vertices = int64_t(verticesPerPrimitive) * int64_t(primitives);
    if (vertices <= 0) {
        m_verticesPerPrimitive = m_capacity = m_drawCount = 0;
        return false;
    }
    // Every buffer holds three floats per vertex; its size must fit the
    // 32-bit size of a buffer object.
    const int64_t bytes = vertices * 12;
    if (bytes > int64_t(UINT32_MAX)) return false;
    const VTuint size = VTuint(bytes);
    ClearGLErrors();
    if (!m_positions.SetData(rc, size, nullptr, usage)) return false;
    if (m_pNormals && !m_pNormals->SetData(rc, size, nullptr, usage)) return false;
    if (m_pTexCoords && !m_pTexCoords->SetData(rc, size, nullptr, usage)) return false;
    m_verticesPerPrimitive = verticesPerPrimitive;
    m_capacity = m_drawCount = primitives;
    return true;
}

bool VTVBOSet::Map(VTRenderContext* rc, float** positions, float** normals, float** texCoords) {
    if (positions) *positions = nullptr;
    if (normals) *normals = nullptr;
    if (texCoords) *texCoords = nullptr;
    auto usable = [](const VTVBO* vbo) { return vbo && vbo->GetName() && vbo->GetSize() && !vbo->IsMapped(); };
    if (positions && !usable(&m_positions)) return false;
    if (normals && !usable(m_pNormals)) return false;
    if (texCoords && !usable(m_pTexCoords)) return false;
    if (positions && !(*positions = static_cast<float*>(m_positions.Map(rc)))) return false;
    if (normals && !(*normals = static_cast<float*>(m_pNormals->Map(rc)))) return false;
    if (texCoords && !(*texCoords = static_cast<float*>(m_pTexCoords->Map(rc)))) return false;
    return true;
}

bool VTVBOSet::Unmap(VTRenderContext* rc) {
    bool ok = true;
    if (m_positions.IsMapped() && !m_positions.Unmap(rc)) ok = false;
    if (m_pNormals && m_pNormals->IsMapped() && !m_pNormals->Unmap(rc)) ok = false;
    if (m_pTexCoords && m_pTexCoords->IsMapped() && !m_pTexCoords->Unmap(rc)) ok = false;
    return ok;
}

void VTVBOSet::ReleaseBuffers(VTRenderContext* rc) {
    m_positions.Release(rc);
    if (m_pNormals) m_pNormals->Release(rc);
    if (m_pTexCoords) m_pTexCoords->Release(rc);
}

// ---------------------------------------------------------------------------
// VTPartCtxObj

VTPartCtxObj::VTPartCtxObj() : m_state(0) {}

VTPartCtxObj::~VTPartCtxObj() {}

bool VTPartCtxObj::AddSet(VTVBOSet* set) {
    if (!set) return false;
    return m_sets.Add(set) >= 0;
}

VTVBOSet* VTPartCtxObj::GetSet(int i) const { return (i >= 0 && i < m_sets.GetNumItems()) ? m_sets[i] : nullptr; }

void VTPartCtxObj::Draw(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return;
    for (int i = 0; i < m_sets.GetNumItems(); ++i) {
        VTVBOSet* set = m_sets[i];
        if (!set || set->GetDrawCount() <= 0) continue;
        VTVBO& positions = set->GetPositions();
        if (!positions.GetName() || !positions.GetSize()) continue;
        GLenum mode;
        switch (set->GetVerticesPerPrimitive()) {
            case 2:
                mode = GL_LINES;
                break;
            case 3:
                mode = GL_TRIANGLES;
                break;
            case 4:
                mode = GL_QUADS;
                break;
            default:
                continue;
        }
        const VTVBO* normals = set->GetNormals();
        const VTVBO* texCoords = set->GetTexCoords();
        const bool useNormals = normals && normals->GetName() && normals->GetSize();
        const bool useTexCoords = texCoords && texCoords->GetName() && texCoords->GetSize();
        if (useNormals) {
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, normals->GetName());
            glNormalPointer(GL_FLOAT, 0, nullptr);
        }
        if (useTexCoords) {
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, texCoords->GetName());
            glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
        }
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, positions.GetName());
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (useNormals) glEnableClientState(GL_NORMAL_ARRAY);
        if (useTexCoords) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        glDrawArrays(mode, 0, set->GetDrawCount() * set->GetVerticesPerPrimitive());
        if (useNormals) glDisableClientState(GL_NORMAL_ARRAY);
        if (useTexCoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
}

void VTPartCtxObj::ReleaseSets(VTRenderContext* rc, int first, int last) {
    const int count = m_sets.GetNumItems();
    if (last < 0 || last >= count) last = count - 1;
    if (first < 0) first = 0;
    for (int i = last; i >= first; --i) {
        if (VTVBOSet* set = m_sets[i]) set->ReleaseBuffers(rc);
        m_sets.RemoveAt(i);
    }
}

// ---------------------------------------------------------------------------
// VTFrameSetCtxObj

VTFrameSetCtxObj::VTFrameSetCtxObj(int frameSetId)
    : m_frameSetId(frameSetId), m_active(false), m_frameIndex(-1), m_modelStamp(-1) {}

VTFrameSetCtxObj::~VTFrameSetCtxObj() {}

bool VTFrameSetCtxObj::SetNumParts(VTRenderContext* rc, int n) {
    if (n < 0) return false;
    const int count = m_parts.GetNumItems();
    if (n == count) return true;
    if (!rc || !rc->IsCurrent()) return false;
    if (n > count) {
        for (int i = count; i < n; ++i) {
            VTPartCtxObj* part = VTNew<VTPartCtxObj>();
            if (!part) return false;
            if (m_parts.Add(part) < 0) {
                delete part;
                return false;
            }
        }
    } else {
        for (int i = count - 1; i >= n; --i) {
            if (VTPartCtxObj* part = m_parts[i]) part->ReleaseAll(rc);
        }
        m_parts.SetSize(n);
    }
    return m_parts.GetNumItems() == n;
}

VTPartCtxObj* VTFrameSetCtxObj::GetPart(int i) const {
    return (i >= 0 && i < m_parts.GetNumItems()) ? m_parts[i] : nullptr;
}

void VTFrameSetCtxObj::SetAllPartStates(int state) {
    for (int i = 0; i < m_parts.GetNumItems(); ++i) {
        if (VTPartCtxObj* part = m_parts[i]) part->SetState(state);
    }
}

void VTFrameSetCtxObj::ReleaseAllParts(VTRenderContext* rc) {
    for (int i = 0; i < m_parts.GetNumItems(); ++i) {
        if (VTPartCtxObj* part = m_parts[i]) part->ReleaseAll(rc);
    }
}

// ---------------------------------------------------------------------------
// VTContextObject

VTContextObject::VTContextObject(int key, const VTString& name) : m_key(key), m_name(name) {}

VTContextObject::~VTContextObject() {}

void VTContextObject::ReleaseContext(VTRenderContext* rc) { (void)rc; }

void VTContextObject::AttachContext(VTRenderContext* rc) { (void)rc; }

int VTContextObject::GetType() const { return 0; }
