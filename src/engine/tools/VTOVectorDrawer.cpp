// The vector drawer: configuration, the decision per vector, and drawing the
// glyphs in immediate mode, from client arrays or from buffer objects.
#include "VTOVectorDrawer.h"

#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTODisplayNodes.h"
#include "VTODrawPrimitives.h"
#include "VTOGLExtensions.h"
#include "VTOIFSGeometry.h"
#include "VTOMaterial.h"
#include "VTONodes.h"
#include "VTORenderContext.h"
#include "VTOResultSettings.h"

namespace {

// Vectors whose squared length is not below this value are skipped by ComputeDrawVector; written
// as !(d < k), the test also rejects a NaN length.
const float kUndefinedLength2 = 2.99e38f;
// Number of segments around the glyph's circumference, passed to BuildGlyphMesh on every rebuild.
const int kGlyphSegments = 20;

// Accepted glyph styles are 0 to 3 and 101 to 105; SetGlyphShape turns any other value into 0.
bool IsKnownStyle(int style) { return (style >= 0 && style <= 3) || (style >= 101 && style <= 105); }

// A null render context yields null extensions; callers pass the result to IsVBOSupported or test
// it before use.
const VTOGLExtensions* ExtensionsOf(const VTRenderContext* rc) { return rc ? rc->GetExtensions() : nullptr; }

}  // namespace

// The cached shape starts at -1 and style 999, which no accepted shape can equal, so the first
// Begin in 3D mode always rebuilds the glyph mesh.
VTVectorDrawer::VTVectorDrawer(int key, const VTString& name)
    : VTContextObject(key, name),
      m_bGlyph3D(true),
      m_fShaftRadius(0.05f),
      m_iArrowStyle(1),
      m_fHeadRadius(0.1f),
      m_fHeadLength(0.2f),
      m_iLineWidth(1),
      m_iStyleSetting(1),
      m_fArrowSize(1.0f),
      m_cachedShaftRadius(-1.0f),
      m_cachedArrowStyle(999),
      m_cachedHeadRadius(-1.0f),
      m_cachedHeadLength(-1.0f),
      m_bFilter(false),
      m_fFilterMin2(0.0f),
      m_fFilterMax2(0.0f),
      m_bClamp(false),
      m_fClampMin(0.0f),
      m_fClampMax(0.0f),
      m_fClampMin2(0.0f),
      m_fClampMax2(0.0f),
      m_fScaleFactor(1.0f),
      m_displayOffset(0.0f, 0.0f, 0.0f),
      m_bHasOffset(false),
      m_fNullThreshold2(1e-30f),
      m_bNullAsPoints(false),
      m_iNullPointSize(1),
      m_iDrawMode(MODE_CLIENT_ARRAYS),
      m_pBusy(nullptr),
      m_bSavedTwoSided(false),
      m_bSavedNormalize(false) {
    // A zero name means no buffer exists yet; UploadBuffers generates all three when the first is
    // zero.
    m_buffers[0] = m_buffers[1] = m_buffers[2] = 0;
}

VTVectorDrawer::~VTVectorDrawer() {}

// Deletes only nonzero names, then zeroes all three even without buffer support, so the next
// upload in any context generates fresh names.
void VTVectorDrawer::ReleaseContext(VTRenderContext* rc) {
    const VTOGLExtensions* ext = ExtensionsOf(rc);
    if (VTOGLExtensions::IsVBOSupported(ext)) {
        for (VTuint& buffer : m_buffers)
            if (buffer) ext->glDeleteBuffersARB(1, &buffer);
    }
    m_buffers[0] = m_buffers[1] = m_buffers[2] = 0;
}

// --- configuration -----------------------------------------------------------

bool VTVectorDrawer::SetFilter(bool on) {
    m_bFilter = on;
    return true;
}

// Stores squares so ComputeDrawVector can compare squared lengths without a square root; e.g. min
// 0.5 and max 2 become 0.25 and 4. A negative min or min > max is refused and leaves the old
// range.
bool VTVectorDrawer::SetFilterRange(float min, float max) {
    if (min < 0.0f || min > max) return false;
    m_fFilterMin2 = min * min;
    m_fFilterMax2 = max * max;
    return true;
}

bool VTVectorDrawer::SetClamp(bool on) {
    m_bClamp = on;
    return true;
}

// Keeps the linear bounds for rescaling clamped vectors and the squared bounds for the range test.
bool VTVectorDrawer::SetClampRange(float min, float max) {
    if (min < 0.0f || min > max) return false;
    m_fClampMin = min;
    m_fClampMax = max;
    m_fClampMin2 = min * min;
    m_fClampMax2 = max * max;
    return true;
}

// Zero is accepted; then every vector's drawn squared length is 0, so only null-vector points
// survive ComputeDrawVector.
bool VTVectorDrawer::SetScaleFactor(float s) {
    if (s < 0.0f) return false;
    m_fScaleFactor = s;
    return true;
}

bool VTVectorDrawer::SetDisplayOffset(const VTVector& offset) {
    m_displayOffset = offset;
    // The offset is applied only if some component has magnitude of at least 1e-30.
    m_bHasOffset = !(std::fabs(offset.x) < 1e-30f && std::fabs(offset.y) < 1e-30f && std::fabs(offset.z) < 1e-30f);
    return true;
}

bool VTVectorDrawer::SetNullVectorThreshold(float t) {
    // A negative threshold acts as 0; the square is kept because lengths are compared squared.
    if (t < 0.0f) t = 0.0f;
    m_fNullThreshold2 = t * t;
    return true;
}

bool VTVectorDrawer::SetNullVectorPoints(bool on, int pointSize) {
    m_bNullAsPoints = on;
    m_iNullPointSize = pointSize < 1 ? 1 : pointSize;
    return true;
}

bool VTVectorDrawer::SetGlyphShape(float shaftRadius, int arrowStyle, float headRadius, float headLength) {
    // Refused between Begin and End, where the mesh is already bound for drawing.
    if (IsBusy()) return false;
    m_fShaftRadius = shaftRadius < 0.0f ? 0.0f : shaftRadius;
    m_iArrowStyle = IsKnownStyle(arrowStyle) ? arrowStyle : 0;
    m_fHeadRadius = headRadius < 0.0f ? 0.0f : headRadius;
    m_fHeadLength = headLength < 0.0f ? 0.0f : headLength;
    return true;
}

void VTVectorDrawer::UpdateGlyphShape() {
    if (IsBusy()) return;
    // Line width 1 gives 0.02, and each extra width adds 0.0125, clamped to [0.02, 0.07]; width 3
    // gives 0.045, width 5 and up 0.07. Head radius and length are 0.07 and 0.2 times the arrow
    // size, e.g. 0.105 and 0.3 for size 1.5.
    float shaft = 0.02f + static_cast<float>(m_iLineWidth - 1) * 0.25f * 0.05f;
    if (shaft < 0.02f) shaft = 0.02f;
    if (shaft > 0.07f) shaft = 0.07f;
    SetGlyphShape(shaft, m_iStyleSetting, m_fArrowSize * 0.07f, m_fArrowSize * 0.2f);
}

bool VTVectorDrawer::ApplyVectorSettings(const VTVectorSettings& settings, bool arrowHeads, VTDrawContext* dc) {
    if (IsBusy()) return false;
    m_bGlyph3D = settings.GetDrawMode() == VTVectorSettings::DRAW_BASIC_3D;
    // Without arrow heads the style is forced to 0, a plain shaft.
    m_iStyleSetting = arrowHeads ? settings.GetVectorType() : 0;
    m_fArrowSize = settings.GetArrowSize();
    m_iLineWidth = settings.GetLineWidth();
    if (m_bGlyph3D) {
        UpdateGlyphShape();
        if (dc) {
            dc->SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
            dc->SetColorMaterial(true);
            dc->SetLighting(true);
            // The default material is built once and applied on each call so the lit glyphs get
            // its properties while colour material supplies ambient and diffuse.
            static const VTMaterial defaultMaterial;
            defaultMaterial.Apply();
        }
    } else if (dc) {
        dc->SetColorMaterial(false);
        dc->SetLighting(false);
    }
    return true;
}

// --- the decision per vector -------------------------------------------------

bool VTVectorDrawer::ComputeDrawVector(const VTVector& v, VTVector& out) const {
    // The undefined test uses the raw vector; filtering, clamping and the null test then use the
    // offset vector when an offset is set.
    float d = v.GetSquaredLength();
    if (!(d < kUndefinedLength2)) return false;
    out = v;
    if (m_bHasOffset) {
        out = v + m_displayOffset;
        d = out.GetSquaredLength();
    }
    if (m_bFilter && (d < m_fFilterMin2 || d > m_fFilterMax2)) return false;
    const float s = m_fScaleFactor;
    float e;
    // e is the squared length of the result. With clamp [1, 2], scale 3 and a vector of length
    // 0.5, d = 0.25 is below 1, so the result has length 3 and e = 9.
    if (!m_bClamp || (d >= m_fClampMin2 && d <= m_fClampMax2)) {
        out = out * s;
        e = s * s * d;
    } else if (!(out.GetLength() > 0.0f)) {
        out = VTVector(0.0f, 0.0f, 0.0f);
        e = 0.0f;
    } else if (d < m_fClampMin2) {
        out = out * (m_fClampMin * s / out.GetLength());
        e = s * s * m_fClampMin2;
    } else {
        out = out * (m_fClampMax * s / out.GetLength());
        e = s * s * m_fClampMax2;
    }
    // A vector below the null threshold is still reported as drawn when null vectors become
    // points.
    return e >= m_fNullThreshold2 || m_bNullAsPoints;
}

// --- the glyph mesh ----------------------------------------------------------

void VTVectorDrawer::ClearMesh() {
    m_vertices.Free();
    m_normals.Free();
    m_indices.Free();
    m_intIndices.Free();
    // Resetting the cached shape makes the next Begin rebuild the mesh.
    m_cachedShaftRadius = m_cachedHeadRadius = m_cachedHeadLength = -1.0f;
    m_cachedArrowStyle = 999;
}

bool VTVectorDrawer::SetMeshArrays(const VTDisplayNodes& nodes, const VTIFS& faces) {
    // Clearing first means every failure below leaves the arrays empty.
    ClearMesh();
    const VTNormals* normals = nodes.GetVertexNormals();
    const int n = nodes.GetNumNodes();
    // The node limit keeps every index within the 16-bit element type used for drawing.
    if (!normals || n > MAX_MESH_NODES || normals->GetNumNormals() != n) return false;
    // A face set without polygons succeeds with empty arrays.
    if (faces.GetNumPolygons() < 1) return true;
    const VTVectorArray* coordinates = nodes.GetNodeArray();
    if (!coordinates || !m_vertices.Alloc(n) || !m_normals.Alloc(n)) {
        ClearMesh();
        return false;
    }
    const signed char* bytes = normals->GetData();
    for (int i = 0; i < n; ++i) {
        m_vertices.Set(i, (*coordinates)[i]);
        float c[3];
        for (int k = 0; k < 3; ++k) {
            const signed char b = bytes[3 * i + k];
            // Normals are three signed bytes per node; negatives divide by 128 and others by 127,
            // so -128 maps to -1 and 127 to 1.
            c[k] = b < 0 ? b / 128.0f : b / 127.0f;
        }
        m_normals.Set(i, VTVector(c[0], c[1], c[2]));
    }
    bool ok = true;
    // Each index is range-checked; after the first failure ok stays false and later calls add
    // nothing. Valid indices are written at the current item count in both the 16-bit and the int
    // array.
    auto add = [&](int a) {
        if (a < 0 || a >= n) ok = false;
        if (ok) ok = m_indices.Set(m_indices.GetNumItems(), static_cast<VTushort>(a)) && m_intIndices.Add(a);
    };
    for (int p = 0; ok && p < faces.GetNumPolygons(); ++p) {
        const int* poly = faces.GetPolygon(p);
        const int size = faces.GetPolygonNumNodes(p);
        // Triangles are kept as they are and quads split into (0,1,2) and (2,3,0); polygons of
        // other sizes are skipped.
        if (size == 3) {
            add(poly[0]), add(poly[1]), add(poly[2]);
        } else if (size == 4) {
            add(poly[0]), add(poly[1]), add(poly[2]);
            add(poly[2]), add(poly[3]), add(poly[0]);
        }
    }
    if (!ok) ClearMesh();
    return ok;
}

bool VTVectorDrawer::RebuildGlyph() {
    VTNodes* nodes = VTNew<VTNodes>();
    VTDisplayNodes* display = VTNew<VTDisplayNodes>();
    VTIFS* faces = VTNew<VTIFS>();
    // The display node set and face set are held by reference counts and released below on success
    // or failure.
    VTRefCountClass::AddRef(display);
    VTRefCountClass::AddRef(faces);
    bool ok = nodes && display && faces;
    // If the display node set could not be made, the node set is deleted here; otherwise it goes
    // to the display node set and is not deleted here.
    if (ok) display->SetNodes(nodes);
    else delete nodes;
    ok = ok && BuildGlyphMesh(m_fShaftRadius, m_iArrowStyle, m_fHeadRadius, m_fHeadLength, kGlyphSegments, true,
                              *faces, *nodes);
    ok = ok && faces->ComputeNormals(display, false, nullptr, 3.14159265f);
    ok = ok && SetMeshArrays(*display, *faces);
    VTRefCountClass::Release(display);
    VTRefCountClass::Release(faces);
    if (!ok) {
        ClearMesh();
        return false;
    }
    // The cache is updated only on success, so a failed rebuild is tried again at the next Begin.
    m_cachedShaftRadius = m_fShaftRadius;
    m_cachedArrowStyle = m_iArrowStyle;
    m_cachedHeadRadius = m_fHeadRadius;
    m_cachedHeadLength = m_fHeadLength;
    return true;
}

bool VTVectorDrawer::UploadBuffers(VTDrawContext* dc) {
    const VTOGLExtensions* ext = ExtensionsOf(dc ? dc->GetRenderContext() : nullptr);
    const int n = m_vertices.GetNumItems();
    if (!VTOGLExtensions::IsVBOSupported(ext) || n < 1 || m_normals.GetNumItems() != n ||
        m_indices.GetNumItems() < 3)
        return false;
    // Names are generated once and reused; the data is uploaded again on every call.
    if (!m_buffers[0]) ext->glGenBuffersARB(3, m_buffers);
    if (!m_buffers[0] || !m_buffers[1] || !m_buffers[2]) return false;
    // Clears errors left by earlier calls (bounded: a lost context repeats one).
    for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
    }
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_buffers[0]);
    // Twelve bytes per node, three floats; 100 nodes take 1200 bytes. Indices take two bytes each.
    ext->glBufferDataARB(GL_ARRAY_BUFFER_ARB, 12 * n, m_vertices.GetData(), GL_DYNAMIC_DRAW_ARB);
    bool ok = glGetError() == GL_NO_ERROR;
    ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_buffers[1]);
    ext->glBufferDataARB(GL_ARRAY_BUFFER_ARB, 12 * n, m_normals.GetData(), GL_DYNAMIC_DRAW_ARB);
    ok = ok && glGetError() == GL_NO_ERROR;
    ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_buffers[2]);
    ext->glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 2 * m_indices.GetNumItems(), m_indices.GetData(),
                         GL_DYNAMIC_DRAW_ARB);
    ok = ok && glGetError() == GL_NO_ERROR;
    // Unbinding on failure matters because Begin then falls back to client arrays, whose pointers
    // would otherwise be read as offsets into a bound buffer.
    if (!ok) {
        ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    return ok;
}

// --- drawing -----------------------------------------------------------------

bool VTVectorDrawer::Begin(VTDrawContext* dc, int mode) {
    if (IsBusy() || !dc) return false;
    // The point size is set in both modes for null vectors drawn as points.
    dc->SetPointSize(m_iNullPointSize);
    if (!m_bGlyph3D) {
        dc->SetLineWidth(m_iLineWidth);
        m_pBusy = dc->GetRenderContext();
        // m_pBusy only marks the drawer busy and is tested only against null here, so without a
        // render context the draw context itself serves as the mark.
        if (!m_pBusy) m_pBusy = reinterpret_cast<VTRenderContext*>(dc);
        return true;
    }
    // Rebuilds when the shape differs from the cached one or the mesh has fewer than three
    // indices.
    if (m_cachedShaftRadius != m_fShaftRadius || m_cachedArrowStyle != m_iArrowStyle ||
        m_cachedHeadRadius != m_fHeadRadius || m_cachedHeadLength != m_fHeadLength || m_indices.GetNumItems() < 3) {
        if (!RebuildGlyph()) return false;
    }
    const VTOGLExtensions* ext = ExtensionsOf(dc->GetRenderContext());
    // MODE_AUTO picks buffer objects when supported; unknown modes fall back to client arrays.
    if (mode == MODE_AUTO) mode = VTOGLExtensions::IsVBOSupported(ext) ? MODE_BUFFER_OBJECTS : MODE_CLIENT_ARRAYS;
    if (mode != MODE_IMMEDIATE && mode != MODE_CLIENT_ARRAYS && mode != MODE_BUFFER_OBJECTS)
        mode = MODE_CLIENT_ARRAYS;
    if (mode == MODE_BUFFER_OBJECTS) {
        if (UploadBuffers(dc)) {
            // Each pointer call records the array buffer bound at that moment, so normals must be
            // bound before glNormalPointer and vertices before glVertexPointer; the null pointers
            // are offset 0.
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_buffers[1]);
            glNormalPointer(GL_FLOAT, 0, nullptr);
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_buffers[0]);
            glVertexPointer(3, GL_FLOAT, 0, nullptr);
            glEnableClientState(GL_NORMAL_ARRAY);
            glEnableClientState(GL_VERTEX_ARRAY);
            ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_buffers[2]);
        } else {
            // A failed upload falls back to client arrays, set up just below.
            mode = MODE_CLIENT_ARRAYS;
        }
    }
    if (mode == MODE_CLIENT_ARRAYS) {
        glNormalPointer(GL_FLOAT, 0, m_normals.GetData());
        glVertexPointer(3, GL_FLOAT, 0, m_vertices.GetData());
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_VERTEX_ARRAY);
    }
    m_iDrawMode = mode;
    // Two-sided lighting and normalize are saved for End; normalize is turned on because
    // DrawVector scales the matrix by the vector length, which would also scale the normals.
    m_bSavedTwoSided = dc->GetCachedTwoSidedLighting() != 0;
    m_bSavedNormalize = dc->GetCachedNormalize() != 0;
    dc->SetTwoSidedLighting(false);
    dc->SetNormalize(true);
    dc->SetSmoothShading(true);
    m_pBusy = dc->GetRenderContext();
    if (!m_pBusy) m_pBusy = reinterpret_cast<VTRenderContext*>(dc);
    return true;
}

void VTVectorDrawer::DrawLineGlyph(const VTVector& p, const VTVector& v) {
    const int style = m_iStyleSetting;
    // Styles 0 to 4 run from the base point to its tip with the arrow at the tip, none for style
    // 0; other styles draw nothing.
    if (style >= 0 && style <= 4) {
        glBegin(GL_LINES);
        glVertex3f(p.x, p.y, p.z);
        glVertex3f(p.x + v.x, p.y + v.y, p.z + v.z);
        glEnd();
        if (style != 0) VTDrawArrow3D(p, p + v, m_fArrowSize, style);
    } else if (style >= 101 && style <= 105) {
        // Styles 101 to 105 are centred on the base point, from p - v/2 to p + v/2; style 104 gets
        // no arrow.
        const VTVector a = p - v * 0.5f, b = p + v * 0.5f;
        glBegin(GL_LINES);
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
        glEnd();
        if (style != 104) VTDrawArrow3D(a, b, m_fArrowSize, style);
    }
}

void VTVectorDrawer::DrawVector(VTDrawContext* dc, const VTVector& p, const VTVector& v) {
    // Only draws between Begin and End.
    if (!IsBusy() || !dc) return;
    const float length2 = v.GetSquaredLength();
    // A vector at or below the null threshold becomes an unlit point at its base, or nothing.
    if (length2 <= m_fNullThreshold2) {
        if (m_bNullAsPoints) {
            dc->SetLighting(false);
            glBegin(GL_POINTS);
            glVertex3f(p.x, p.y, p.z);
            glEnd();
        }
        return;
    }
    if (!m_bGlyph3D) {
        dc->SetLighting(false);
        DrawLineGlyph(p, v);
        return;
    }
    const float length = std::sqrt(length2);
    // Also rejects a NaN length.
    if (!(length > 0.0f)) return;
    const VTVector n = v * (1.0f / length);
    // The rotation taking +z onto n: a quaternion of the half-way vector.
    float qx, qy, qz, qw;
    // For n pointing straight down, the half-way vector n + z would be zero, so a half turn about
    // y is used instead, quaternion (0, 1, 0, 0).
    if (n.z < 0.0f && std::fabs(n.x) < 1e-10f && std::fabs(n.y) < 1e-10f) {
        qx = 0.0f, qy = 1.0f, qz = 0.0f, qw = 0.0f;
    } else {
        // h bisects +z and n, so h·n is the cosine of half the angle and h×n the axis times its
        // sine. For n = +x, h = (1,0,1)/√2 gives q = (0, 1/√2, 0, 1/√2), a quarter turn about y.
        VTVector h = n + VTVector(0.0f, 0.0f, 1.0f);
        h.Normalize();
        const VTVector c = h.Cross(n);
        qx = c.x, qy = c.y, qz = c.z, qw = h.Dot(n);
    }
    // Column-major for OpenGL: three rotation columns, then the base point as the translation in
    // elements 12 to 14.
    GLfloat m[16] = {
        1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy + qz * qw),     2 * (qx * qz - qy * qw),     0,
        2 * (qx * qy - qz * qw),     1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz + qx * qw),     0,
        2 * (qx * qz + qy * qw),     2 * (qy * qz - qx * qw),     1 - 2 * (qx * qx + qy * qy), 0,
        p.x,                         p.y,                         p.z,                         1};
    // Scaling the first three columns stretches the unit-length glyph uniformly to the vector's
    // length while leaving the translation unchanged.
    for (int i = 0; i < 12; ++i) m[i] *= length;
    glPushMatrix();
    glMultMatrixf(m);
    dc->SetLighting(true);
    const int count = m_indices.GetNumItems();
    if (m_iDrawMode == MODE_IMMEDIATE) {
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < count; ++i) {
            // Immediate mode walks the index list and sends each node's normal and position.
            const int k = m_indices[i];
            glNormal3fv(&m_normals[k].x);
            glVertex3fv(&m_vertices[k].x);
        }
        glEnd();
    } else if (m_iDrawMode == MODE_CLIENT_ARRAYS) {
        const VTOGLExtensions* ext = ExtensionsOf(dc->GetRenderContext());
        // The range form passes the index bounds 0 to node count - 1.
        if (ext && ext->IsDrawRangeElementsSupported())
            ext->glDrawRangeElements(GL_TRIANGLES, 0, m_vertices.GetNumItems() - 1, count, GL_UNSIGNED_SHORT,
                                     m_indices.GetData());
        else
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, m_indices.GetData());
    } else {
        const VTOGLExtensions* ext = ExtensionsOf(dc->GetRenderContext());
        // The element buffer is bound again and the null index pointer is offset 0 into it.
        if (ext) ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_buffers[2]);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, nullptr);
    }
    glPopMatrix();
}

void VTVectorDrawer::End(VTDrawContext* dc) {
    if (!IsBusy()) return;
    // Clearing the busy mark first makes a second End return at once.
    m_pBusy = nullptr;
    // Line mode changed no array or buffer state, so there is nothing to undo.
    if (!m_bGlyph3D || !dc) return;
    if (m_iDrawMode == MODE_CLIENT_ARRAYS || m_iDrawMode == MODE_BUFFER_OBJECTS) {
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
    }
    if (m_iDrawMode == MODE_BUFFER_OBJECTS) {
        const VTOGLExtensions* ext = ExtensionsOf(dc->GetRenderContext());
        if (ext) {
            ext->glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
            ext->glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
        }
    }
    // Restores the states saved in Begin.
    dc->SetTwoSidedLighting(m_bSavedTwoSided);
    dc->SetNormalize(m_bSavedNormalize);
}
