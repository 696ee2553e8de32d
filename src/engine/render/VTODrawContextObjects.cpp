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
    // A null render context is treated like one without buffer objects, so the VTVBO methods that
    // look up the table here stop early.
    if (!rc) return nullptr;
    VTOGLExtensions* ext = rc->GetExtensions();
    return VTOGLExtensions::IsVBOSupported(ext) ? ext : nullptr;
}

// Clears OpenGL's error flags (a bounded number, in case a lost context
// keeps reporting one).
void ClearGLErrors() {
    // glGetError reports and clears one flag per call, so it is called until it returns
    // GL_NO_ERROR. The cap of 32 ends the loop when errors keep coming. Callers run this first so
    // that a later glGetError sees only their own calls.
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

// Only the host arrays are freed here. GL names still held are not deleted; Delete does that while
// the context is current.
VTDisplayListArray::~VTDisplayListArray() { FreeEntries(); }

void VTDisplayListArray::FreeEntries() {
    VTMemFree(m_pNames);
    m_pNames = nullptr;
    m_keys.Free();
    m_numLists = 0;
}

// The same count returns at once and keeps the existing names and keys. Any other count discards
// both, so names that are still live must go through Delete before resizing, or this array loses
// them.
bool VTDisplayListArray::SetNumLists(int n) {
    if (n == m_numLists) return true;
    if (n < 0) return false;
    FreeEntries();
    if (n == 0) return true;
    m_pNames = static_cast<VTuint*>(VTMemAlloc(static_cast<size_t>(n) * sizeof(VTuint)));
    // Both arrays must come out at n entries. On any shortfall everything is freed again, so
    // m_numLists never claims entries that do not exist.
    if (!m_pNames || !m_keys.Alloc(n, -1, true) || m_keys.GetNumItems() != n) {
        FreeEntries();
        return VTAllocError("VTDisplayListArray::SetNumLists()", "VTODrawContext", __LINE__);
    }
    // New entries start with name 0 (nothing created) and key -1, the same values Delete writes
    // back.
    for (int i = 0; i < n; ++i) {
        m_pNames[i] = 0;
        m_keys[i] = -1;
    }
    m_numLists = n;
    return true;
}

// The context must be current. Display lists come as one contiguous block from glGenLists, so
// entry i is base + i: for 3 lists with base 7 the names are 7, 8 and 9. A base of 0 means OpenGL
// could not make the block, and the names stay 0.
bool VTDisplayListArray::Create() {
    if (m_numLists <= 0) return true;
    if (m_displayListMode) {
        const GLuint base = glGenLists(m_numLists);
        if (base == 0) return false;
        for (int i = 0; i < m_numLists; ++i) m_pNames[i] = base + VTuint(i);
        return true;
    }
    // In texture mode the names are generated straight into m_pNames. A zero in any slot counts as
    // failure, although the nonzero names already written stay in the array.
    glGenTextures(m_numLists, m_pNames);
    for (int i = 0; i < m_numLists; ++i) {
        if (m_pNames[i] == 0) return false;
    }
    return true;
}

void VTDisplayListArray::Delete() {
    if (m_numLists <= 0) return;
    // Lists are deleted one by one so that entries never created (name 0) are skipped. In texture
    // mode one call deletes them all, and OpenGL ignores zero names there.
    if (m_displayListMode) {
        for (int i = 0; i < m_numLists; ++i) {
            if (m_pNames[i] != 0) glDeleteLists(m_pNames[i], 1);
        }
    } else {
        glDeleteTextures(m_numLists, m_pNames);
    }
    // Entries go back to their fresh values while the count and host arrays stay, so Create can
    // fill them again.
    for (int i = 0; i < m_numLists; ++i) {
        m_pNames[i] = 0;
        m_keys[i] = -1;
    }
}

// Out-of-range indices are ignored. In display-list mode the entry is executed rather than bound,
// so whatever the list records takes effect; in texture mode the name is bound to GL_TEXTURE_2D.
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

// Numbers the three arrays 0 to 2 so callers can loop over them; any other index gives null.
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

// Vertex attributes use the array-buffer target and index data the element-array target. Every
// bind, map and unbind in this class uses the target chosen at construction.
GLenum VTVBO::GetTarget() const { return m_vertexData ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB; }

bool VTVBO::Create(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return false;
    // An existing name is kept. The extension check still comes first, so even a named buffer
    // reports false without buffer-object support.
    if (m_name) return true;
    GLuint name = 0;
    // glGenBuffersARB only reserves the name; the buffer object itself comes into being on the
    // first bind, in SetData.
    ext->glGenBuffersARB(1, &name);
    m_name = name;
    return m_name != 0;
}

bool VTVBO::SetData(VTRenderContext* rc, VTuint size, const void* data, GLenum usage) {
    // A zero size resets the recorded size and fails without touching the buffer. UploadBuffer
    // releases the buffer instead of calling here with 0.
    if (size == 0) {
        m_size = 0;
        return false;
    }
    VTOGLExtensions* ext = BufferExtensions(rc);
    // A mapped buffer is refused until Unmap.
    if (!ext || m_mapped) return false;
    // Old error flags are cleared so that the single glGetError after glBufferDataARB reflects
    // only this upload.
    ClearGLErrors();
    if (!m_name && !Create(rc)) return false;
    const GLenum target = GetTarget();
    ext->glBindBufferARB(target, m_name);
    // The name must now be a buffer object. If binding did not make it one, the target is reset to
    // 0 and the upload fails.
    if (!ext->glIsBufferARB(m_name)) {
        ext->glBindBufferARB(target, 0);
        return false;
    }
    ext->glBufferDataARB(target, static_cast<GLsizeiptrARB>(size), data, usage);
    // The target is unbound after the upload, as in Map, Unmap and Release, so none of them leaves
    // this buffer bound.
    ext->glBindBufferARB(target, 0);
    // m_size records the byte count only on success. On an error it becomes 0, which makes Map and
    // VTPartCtxObj::Draw skip the buffer.
    if (glGetError() == GL_NO_ERROR) {
        m_size = size;
        return true;
    }
    m_size = 0;
    return false;
}

// An unnamed buffer counts as released even without a context. With a name but no buffer-object
// support the call fails and keeps the name, so the name is never dropped without being deleted.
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

// On success the buffer stays bound. True needs both no GL error and the name being a buffer
// object; pair this with Unbind or UnbindAll.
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

// Clears both targets, whatever this buffer's own target is.
bool VTVBO::UnbindAll(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    if (!ext) return false;
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    return glGetError() == GL_NO_ERROR;
}

// Maps for writing only, and only a named buffer with a nonzero size that is not mapped yet. The
// target is unbound right away; the mapping belongs to the buffer object, so the pointer stays
// valid until Unmap.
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

// Reports success whenever the buffer was marked mapped, even if glIsBufferARB no longer
// recognises it. m_mapped is cleared in every case, so SetData and Map work again.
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
      m_pTexCoords(nullptr),
      m_numVertices(0),
      m_numIndices(0),
      m_normalType(GL_FLOAT),
      m_indexType(GL_UNSIGNED_INT),
      m_fringeForm(FRINGE_NONE),
      m_pIndices(nullptr),
      m_pFringe(nullptr) {}

// The normal, texture-coordinate, index and fringe VTVBOs are heap objects owned by the set and
// deleted here; the position buffer is a member.
VTVBOSet::~VTVBOSet() {
    delete m_pNormals;
    delete m_pTexCoords;
    delete m_pIndices;
    delete m_pFringe;
}

namespace {

// Creates *vbo when missing and fills it; releases it when bytes is 0.
bool UploadBuffer(VTRenderContext* rc, VTVBO** vbo, bool vertexData, int64_t bytes, const void* data) {
    // A zero or negative size releases the GL buffer but keeps the VTVBO object, and counts as
    // success, so an absent attribute is not an error.
    if (bytes <= 0) {
        if (*vbo) (*vbo)->Release(rc);
        return true;
    }
    // SetData takes a 32-bit size, so anything larger is refused before the narrowing cast.
    if (bytes > int64_t(UINT32_MAX)) return false;
    // A missing VTVBO is made on demand with the given target flag; a failed allocation fails the
    // upload.
    if (!*vbo && !(*vbo = VTNew<VTVBO>(vertexData))) return false;
    return (*vbo)->SetData(rc, VTuint(bytes), data, GL_STATIC_DRAW_ARB);
}

}  // namespace

bool VTVBOSet::SetVertices(VTRenderContext* rc, int verticesPerPrimitive, int numVertices, const float* positions,
                           GLenum normalType, const void* normals, GLenum indexType, const void* indices,
                           int numIndices) {
    // Counts are cleared before validation, so a failed call leaves the set with nothing to draw.
    // The fringe and texture-coordinate buffers belong to the old vertices and are released; the
    // normal and index buffers are replaced or released by UploadBuffer below.
    m_numVertices = m_numIndices = 0;
    m_verticesPerPrimitive = m_capacity = m_drawCount = 0;
    m_fringeForm = FRINGE_NONE;
    if (m_pFringe) m_pFringe->Release(rc);
    if (m_pTexCoords) m_pTexCoords->Release(rc);
    m_hasTexCoords = false;
    // Accepts 1 to 4 vertices per primitive. Draw only makes lines, triangles or quads, so a set
    // with 1 is accepted here but skipped when drawn.
    if (verticesPerPrimitive < 1 || verticesPerPrimitive > 4 || numVertices <= 0 || !positions) return false;
    if (normalType != GL_BYTE && normalType != GL_FLOAT) return false;
    if (indices && indexType != GL_UNSIGNED_SHORT && indexType != GL_UNSIGNED_INT) return false;
    const int drawn = indices ? numIndices : numVertices;
    // The drawn count (indices if given, vertices otherwise) must fill whole primitives: 16
    // indices at 4 per primitive give 4 quads, while 15 are refused.
    if (drawn <= 0 || drawn % verticesPerPrimitive != 0) return false;
    const int64_t n = numVertices;
    ClearGLErrors();
    // Positions take three floats, or 12 bytes, per vertex: 1000 vertices take 12000 bytes.
    if (n * 12 > int64_t(UINT32_MAX) || !m_positions.SetData(rc, VTuint(n * 12), positions, GL_STATIC_DRAW_ARB))
        return false;
    // Normals take three components of 1 byte (GL_BYTE) or 4 bytes (GL_FLOAT). Without normals the
    // size is 0, and any old normal buffer is released.
    const int64_t normalBytes = normals ? n * 3 * (normalType == GL_BYTE ? 1 : 4) : 0;
    if (!UploadBuffer(rc, &m_pNormals, true, normalBytes, normals)) return false;
    // An index takes 2 bytes for GL_UNSIGNED_SHORT and 4 for GL_UNSIGNED_INT. Without indices the
    // old index buffer is released.
    const int64_t indexBytes = indices ? int64_t(numIndices) * (indexType == GL_UNSIGNED_SHORT ? 2 : 4) : 0;
    if (!UploadBuffer(rc, &m_pIndices, false, indexBytes, indices)) return false;
    m_hasNormals = normals != nullptr;
    m_normalType = normalType;
    m_indexType = indexType;
    m_numVertices = numVertices;
    m_numIndices = indices ? numIndices : 0;
    m_verticesPerPrimitive = verticesPerPrimitive;
    // Capacity and draw count are counted in primitives: 12 indices at 3 per primitive give 4
    // triangles. SetDrawCount can lower the draw count later.
    m_capacity = m_drawCount = drawn / verticesPerPrimitive;
    return true;
}

bool VTVBOSet::SetPositions(VTRenderContext* rc, int numVertices, const float* positions, GLenum normalType,
                            const void* normals) {
    // Replaces positions and normals in place for a set already filled by SetVertices. The vertex
    // count, the presence of normals and the normal type must all match, because the existing
    // buffers are reused at the same sizes. Indices and fringe stay as they are.
    if (numVertices <= 0 || numVertices != m_numVertices || !positions) return false;
    if ((normals != nullptr) != m_hasNormals || (normals && normalType != m_normalType)) return false;
    const int64_t n = numVertices;
    ClearGLErrors();
    if (!m_positions.SetData(rc, VTuint(n * 12), positions, GL_STATIC_DRAW_ARB)) return false;
    if (!normals) return true;
    // The normals passed here match m_hasNormals, but a missing normal buffer still yields false.
    return m_pNormals && m_pNormals->SetData(rc, VTuint(n * 3 * (normalType == GL_BYTE ? 1 : 4)), normals,
                                             GL_STATIC_DRAW_ARB);
}

bool VTVBOSet::SetFringe(VTRenderContext* rc, int form, const void* values) {
    // Needs vertices from SetVertices, since the fringe has one entry per vertex.
    if (m_numVertices <= 0) return false;
    // FRINGE_NONE, or any unknown form, releases the fringe buffer; only FRINGE_NONE counts as
    // success.
    if (form != FRINGE_TEX_COORDS && form != FRINGE_COLORS) {
        m_fringeForm = FRINGE_NONE;
        if (m_pFringe) m_pFringe->Release(rc);
        return form == FRINGE_NONE;
    }
    // The form is cleared before the upload, so a failed or missing upload never leaves Draw
    // reading a fringe under the old form.
    m_fringeForm = FRINGE_NONE;
    if (!values) return false;
    // Two floats or four bytes per vertex.
    const int64_t bytes = int64_t(m_numVertices) * (form == FRINGE_TEX_COORDS ? 8 : 4);
    // For 500 vertices this is 4000 bytes as texture coordinates or 2000 bytes as colors.
    if (!UploadBuffer(rc, &m_pFringe, true, bytes, values)) return false;
    m_fringeForm = form;
    return true;
}

// Lets a batch draw fewer primitives than it holds; 0 draws nothing, and more than m_capacity is
// refused.
bool VTVBOSet::SetDrawCount(int n) {
    if (n < 0 || n > m_capacity) return false;
    m_drawCount = n;
    return true;
}

// Chooses which extra attribute buffers a mapped batch has. Unwanted buffers are released and
// deleted; wanted ones are created empty, with no GL name or storage until Allocate. A failed
// creation clears its flag and makes the result false, and the other attribute is still handled.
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
    // A mapped batch is no uploaded one.
    m_numVertices = m_numIndices = 0;
    m_fringeForm = FRINGE_NONE;
    // Index and fringe buffers belong to uploaded batches and are released here. Normals and
    // texture coordinates come from SetLayout and are kept.
    if (m_pIndices) m_pIndices->Release(rc);
    if (m_pFringe) m_pFringe->Release(rc);
    if (verticesPerPrimitive < 1 || verticesPerPrimitive > 4) return false;
    const int64_t vertices = int64_t(verticesPerPrimitive) * int64_t(primitives);
    // Zero or negative primitives leave an empty batch, and the call fails.
    if (vertices <= 0) {
        m_verticesPerPrimitive = m_capacity = m_drawCount = 0;
        return false;
    }
    // Every buffer holds three floats per vertex; its size must fit the
    // 32-bit size of a buffer object.
    const int64_t bytes = vertices * 12;
    if (bytes > int64_t(UINT32_MAX)) return false;
    // For 3 vertices per primitive and 1000 primitives: 3000 vertices, so 36000 bytes in each
    // buffer.
    const VTuint size = VTuint(bytes);
    ClearGLErrors();
    // Storage is allocated with no data, so its contents are undefined until written through Map.
    // The normal and texture-coordinate buffers get the same size as positions.
    if (!m_positions.SetData(rc, size, nullptr, usage)) return false;
    if (m_pNormals && !m_pNormals->SetData(rc, size, nullptr, usage)) return false;
    if (m_pTexCoords && !m_pTexCoords->SetData(rc, size, nullptr, usage)) return false;
    m_verticesPerPrimitive = verticesPerPrimitive;
    // Unlike in SetVertices, the capacity here is the requested primitive count, and the draw
    // count starts full.
    m_capacity = m_drawCount = primitives;
    return true;
}

// Each non-null out pointer receives a write-only pointer into its buffer. All requested buffers
// are checked first, so a missing or already mapped one fails before anything is mapped. A failure
// in a later Map still leaves the earlier buffers mapped, which Unmap undoes.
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

// Unmaps only what is mapped and keeps going past a failure, returning false if any unmap failed.
// SetData refuses mapped buffers, so this comes before refilling.
bool VTVBOSet::Unmap(VTRenderContext* rc) {
    bool ok = true;
    if (m_positions.IsMapped() && !m_positions.Unmap(rc)) ok = false;
    if (m_pNormals && m_pNormals->IsMapped() && !m_pNormals->Unmap(rc)) ok = false;
    if (m_pTexCoords && m_pTexCoords->IsMapped() && !m_pTexCoords->Unmap(rc)) ok = false;
    return ok;
}

// Frees every GL buffer but keeps the VTVBO objects and the layout flags, so the set can be filled
// again. The context that created the buffers must be the one passed.
void VTVBOSet::ReleaseBuffers(VTRenderContext* rc) {
    m_positions.Release(rc);
    if (m_pNormals) m_pNormals->Release(rc);
    if (m_pTexCoords) m_pTexCoords->Release(rc);
    if (m_pIndices) m_pIndices->Release(rc);
    if (m_pFringe) m_pFringe->Release(rc);
    m_numVertices = m_numIndices = 0;
    m_fringeForm = FRINGE_NONE;
}

// ---------------------------------------------------------------------------
// VTPartCtxObj

VTPartCtxObj::VTPartCtxObj()
    : m_state(0),
      m_geometryKey(0),
      m_layoutKey(0),
      m_fringeKey(0),
      m_geometryUploads(0),
      m_positionUploads(0),
      m_fringeUploads(0) {}

VTPartCtxObj::~VTPartCtxObj() {}

bool VTPartCtxObj::AddSet(VTVBOSet* set) {
    if (!set) return false;
    // A negative result from Add means the array did not take the set.
    return m_sets.Add(set) >= 0;
}

VTVBOSet* VTPartCtxObj::GetSet(int i) const { return (i >= 0 && i < m_sets.GetNumItems()) ? m_sets[i] : nullptr; }

void VTPartCtxObj::Draw(VTRenderContext* rc) {
    VTOGLExtensions* ext = BufferExtensions(rc);
    // Nothing is drawn without buffer-object support, since every batch lives in buffers.
    if (!ext) return;
    // The caller's arrays come back afterwards; those it left on would be
    // read with the batches.
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Every array except the vertex array is switched off, so only the arrays enabled for each
    // batch below are read.
    for (GLenum array : {GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_INDEX_ARRAY, GL_EDGE_FLAG_ARRAY,
                         GL_SECONDARY_COLOR_ARRAY, GL_FOG_COORD_ARRAY})
        glDisableClientState(array);
    for (int i = 0; i < m_sets.GetNumItems(); ++i) {
        VTVBOSet* set = m_sets[i];
        // Empty batches, and ones whose positions have no storage, are skipped.
        if (!set || set->GetDrawCount() <= 0) continue;
        VTVBO& positions = set->GetPositions();
        if (!positions.GetName() || !positions.GetSize()) continue;
        GLenum mode;
        // Two, three and four vertices per primitive become lines, triangles and quads; any other
        // count is skipped.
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
        auto usable = [](const VTVBO* vbo) { return vbo && vbo->GetName() && vbo->GetSize(); };
        const bool uploaded = set->IsUploaded();
        const VTVBO* normals = set->GetNormals();
        // An uploaded batch carries its fringe in one buffer, a mapped one
        // its texture coordinates as three floats.
        const VTVBO* fringe = uploaded ? set->GetFringe() : set->GetTexCoords();
        const int form = uploaded ? set->GetFringeForm() : VTVBOSet::FRINGE_TEX_COORDS;
        const VTVBO* indices = set->GetIndices();
        const bool useNormals = usable(normals);
        const bool useFringe = usable(fringe) && form != VTVBOSet::FRINGE_NONE;
        const bool useColors = useFringe && form == VTVBOSet::FRINGE_COLORS;
        const bool useTexCoords = useFringe && !useColors;
        // An uploaded batch with indices is drawn indexed. If its index buffer is unusable, the
        // batch is skipped rather than drawn from its vertices in storage order.
        const bool indexed = uploaded && set->GetNumIndices() > 0 && usable(indices);
        if (uploaded && set->GetNumIndices() > 0 && !indexed) continue;
        // Each pointer call records the buffer bound to GL_ARRAY_BUFFER at that moment, so the
        // right buffer is bound just before it; the null pointer means offset 0 in that buffer.
        if (useNormals) {
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, normals->GetName());
            glNormalPointer(uploaded ? set->GetNormalType() : GL_FLOAT, 0, nullptr);
        }
        if (useTexCoords) {
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, fringe->GetName());
            // An uploaded fringe has two floats per vertex and mapped texture coordinates have
            // three, matching the sizes SetFringe and Allocate give them.
            glTexCoordPointer(uploaded ? 2 : 3, GL_FLOAT, 0, nullptr);
        }
        if (useColors) {
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, fringe->GetName());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
        }
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, positions.GetName());
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        if (useNormals) glEnableClientState(GL_NORMAL_ARRAY);
        if (useTexCoords) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        if (useColors) glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
        if (indexed) {
            ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indices->GetName());
            // The count is primitives times vertices per primitive: 4 triangles draw 12 indices.
            // The element buffer is bound only around this call.
            glDrawElements(mode, set->GetDrawCount() * set->GetVerticesPerPrimitive(), set->GetIndexType(), nullptr);
            ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        } else {
            glDrawArrays(mode, 0, set->GetDrawCount() * set->GetVerticesPerPrimitive());
        }
        // Arrays and the array-buffer binding are reset after each batch, so the next batch starts
        // from the same state.
        if (useNormals) glDisableClientState(GL_NORMAL_ARRAY);
        if (useTexCoords) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (useColors) glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    }
    glPopClientAttrib();
}

// Removes the sets from first to last inclusive, working from the end. A negative or too large
// last means the final set: with 5 sets, first 2 and last -1 remove sets 4, 3 and 2. Each set's GL
// buffers are freed before it leaves the array.
void VTPartCtxObj::ReleaseSets(VTRenderContext* rc, int first, int last) {
    const int count = m_sets.GetNumItems();
    if (last < 0 || last >= count) last = count - 1;
    if (first < 0) first = 0;
    for (int i = last; i >= first; --i) {
        if (VTVBOSet* set = m_sets[i]) set->ReleaseBuffers(rc);
        m_sets.RemoveAt(i);
    }
    // What is left no longer shows the geometry the keys stand for.
    m_geometryKey = m_layoutKey = m_fringeKey = 0;
}

// ---------------------------------------------------------------------------
// VTFrameSetCtxObj

VTFrameSetCtxObj::VTFrameSetCtxObj(int frameSetId)
    : m_frameSetId(frameSetId), m_active(false), m_frameIndex(-1), m_modelStamp(-1) {}

VTFrameSetCtxObj::~VTFrameSetCtxObj() {}

// A count equal to the current one succeeds without a context. Any change needs rc to be current,
// because shrinking frees GL objects.
bool VTFrameSetCtxObj::SetNumParts(VTRenderContext* rc, int n) {
    if (n < 0) return false;
    const int count = m_parts.GetNumItems();
    if (n == count) return true;
    if (!rc || !rc->IsCurrent()) return false;
    if (n > count) {
        // Grows one part at a time. If a part cannot be made or added, the parts added so far stay
        // and false is returned.
        for (int i = count; i < n; ++i) {
            VTPartCtxObj* part = VTNew<VTPartCtxObj>();
            if (!part) return false;
            if (m_parts.Add(part) < 0) {
                delete part;
                return false;
            }
        }
    } else {
        // Parts being dropped free their GL objects first, from the end, before the array is cut
        // to n.
        for (int i = count - 1; i >= n; --i) {
            if (VTPartCtxObj* part = m_parts[i]) part->ReleaseAll(rc);
        }
        m_parts.SetSize(n);
    }
    // Confirms that the array really holds n parts after growing or SetSize.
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

// In this class, releasing and attaching a context do nothing and the type is 0.
void VTContextObject::ReleaseContext(VTRenderContext* rc) { (void)rc; }

void VTContextObject::AttachContext(VTRenderContext* rc) { (void)rc; }

int VTContextObject::GetType() const { return 0; }
