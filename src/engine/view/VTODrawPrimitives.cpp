/*
 * Immediate-mode OpenGL drawing of mesh polygons and finite elements, cylinders, tubes and cones
 * laid along segments, arrows, point markers and planes, plus the draw-context methods built on
 * them. Legend colours go through VTSetResultColor, either as a texture coordinate into the
 * legend's colour texture or as a direct GL colour. The segment versions push a model-view matrix
 * whose +z axis runs along the segment, draw the shape in that local frame and pop the matrix
 * again. Solid arrows keep their shapes in display lists owned by the render context and replay
 * them by key. Quad and Vertex only emit vertices and need a glBegin pair opened by their caller;
 * the other drawing functions open their own.
 */
#include "VTODrawPrimitives.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "VTOColorLegend.h"
#include "VTOContextObjectCache.h"
#include "VTODrawContext.h"
#include "VTOElementTypeTable.h"
#include "VTOFont.h"
#include "VTOGeometryMath.h"
#include "VTOLabels.h"
#include "VTONumeric.h"

void VTDrawPolygon(const VTVector* vertices, const int* indices, int count, bool normal, const VTushort* colours,
                   const VTColorLegend* legend, bool coloursPerPosition, bool filled) {
    if (!vertices || !indices || count < 1) return;
    GLenum mode = GL_LINE_LOOP;
    if (filled) {
        // A face normal needs three vertices; for fewer, or when not asked for, the current GL
        // normal stays.
        if (normal && count > 2) {
            VTVector n;
            VTComputeFaceNormal(indices, count, vertices, &n);
            glNormal3f(n.x, n.y, n.z);
        }
        // A filled polygon picks its primitive by vertex count: 1 a point, 2 a line, 3 a triangle,
        // 4 a quad, more a polygon. An unfilled one is always a line loop.
        mode = count == 1 ? GL_POINTS : count == 2 ? GL_LINES : count == 3 ? GL_TRIANGLES : count == 4 ? GL_QUADS
                                                                                                     : GL_POLYGON;
    }
    glBegin(mode);
    for (int i = 0; i < count; ++i) {
        if (legend && colours) {
            VTColorUbyte c;
            // With coloursPerPosition the i-th colour belongs to the i-th listed vertex; otherwise
            // colours are indexed by the vertex number itself.
            legend->GetIndexColor(coloursPerPosition ? colours[i] : colours[indices[i]], &c);
            glColor4ub(c.red, c.green, c.blue, 255);
        }
        const VTVector& v = vertices[indices[i]];
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
}

void VTDrawElement(VTDrawContext* dc, const VTVector* vertices, int numVertices, const int* nodes, int elementType,
                   bool normal, bool filled, int mapping, const VTushort* colours, int numColours,
                   const VTColorLegend* legend) {
    // An element type outside the table, or any node number outside the vertex array, draws
    // nothing at all.
    if (!vertices || !nodes || elementType < 0 || elementType >= VT_NUM_ELEMENT_TYPES) return;
    const VTElementTypeRecord& type = VTElementTypeTable[elementType];
    for (int k = 0; k < type.iNumNodes; ++k)
        if (nodes[k] < 0 || nodes[k] >= numVertices) return;
    // Mapping 99 means no colours. It is forced when there is no legend or colour array, and for
    // face-node colours (5) on a type without a face table.
    if (!legend || !colours) mapping = 99;
    if (mapping == 5 && !type.pFaces) mapping = 99;
    // A colour index outside the array yields colour 0 instead of reading past the end.
    auto colourAt = [&](int i) -> VTushort { return i >= 0 && i < numColours ? colours[i] : VTushort(0); };
    // The cached lighting switch is saved, so both branches can restore it after turning lighting
    // off.
    const VTubyte lighting = dc ? dc->GetCachedLighting() : 0;
    if (!filled) {
        if (dc) dc->SetLighting(false);
        glBegin(GL_LINES);
        // Outline colouring: 1 by global node number, 2 one colour for the whole element, 3 by
        // local node number; every other mapping keeps the current colour.
        if (mapping == 2) VTSetResultColor(legend, colourAt(0));
        for (int e = 0; type.pEdges && e < type.iNumEdges; ++e) {
            for (int end = 0; end < 2; ++end) {
                const int local = type.pEdges[e][end];
                if (mapping == 1) VTSetResultColor(legend, colourAt(nodes[local]));
                if (mapping == 3) VTSetResultColor(legend, colourAt(local));
                const VTVector& v = vertices[nodes[local]];
                glVertex3f(v.x, v.y, v.z);
            }
        }
        glEnd();
        if (dc) dc->SetLighting(lighting != 0);
        return;
    }
    int indices[8];
    VTushort polygonColours[8];
    for (int p = 0; type.pPolygons && p < type.iNumSurfacePolygons; ++p) {
        const VTubyte* row = type.pPolygons[p];
        const VTubyte face = row[0];
        // row[0] is the face, row[1] the vertex count, capped at the eight slots of the local
        // arrays, and row[2] onwards the local node numbers.
        const int count = row[1] < 8 ? row[1] : 8;
        // The first value of the face among the element's face values.
        int faceStart = 0;
        const bool hasFace = face != VT_NO_FACE && face < type.iNumFaces && type.pFaces;
        // Face f's values start after the node counts of all earlier faces. Example: faces of 4, 4
        // and 3 nodes put the values of face 2 from position 8 on.
        if (mapping == 5 && hasFace)
            for (int f = 0; f < face; ++f) faceStart += type.pFaces[f][0];
        for (int k = 0; k < count; ++k) {
            const int local = row[2 + k];
            indices[k] = nodes[local];
            int index = 0;
            // Mapping 4 colours by face and 5 by the node's position within its face. Both give
            // colour 0 when the polygon names no face.
            switch (mapping) {
                case 1: index = colourAt(nodes[local]); break;
                case 2: index = colourAt(0); break;
                case 3: index = colourAt(local); break;
                case 4: index = hasFace ? colourAt(face) : 0; break;
                case 5:
                    if (hasFace) {
                        int position = 0;
                        while (position < type.pFaces[face][0] && type.pFaces[face][1 + position] != local) ++position;
                        index = colourAt(faceStart + position);
                    }
                    break;
                default: break;
            }
            polygonColours[k] = VTushort(index);
        }
        // Points and lines are drawn unlit, and the saved switch is restored after each of them.
        const bool lit = count >= 3;
        if (dc && !lit) dc->SetLighting(false);
        // polygonColours is filled by position, which is why coloursPerPosition is passed as true.
        VTDrawPolygon(vertices, indices, count, normal, mapping == 99 ? nullptr : polygonColours, legend, true, true);
        if (dc && !lit) dc->SetLighting(lighting != 0);
    }
}

namespace {

const double kPi = 3.14159265358979323846;

void Vertex(const VTVector& v) { glVertex3f(v.x, v.y, v.z); }

// The unit normal of the first three vertices of a face.
void FaceNormal(const VTVector& a, const VTVector& b, const VTVector& c) {
    // By the right-hand rule, a counter-clockwise a, b, c points the normal towards the viewer.
    VTVector n = (b - a).Cross(c - a);
    n.Normalize();
    glNormal3f(n.x, n.y, n.z);
}

// Must run inside glBegin(GL_QUADS); the normal comes from the first three corners.
void Quad(const VTVector& a, const VTVector& b, const VTVector& c, const VTVector& d) {
    FaceNormal(a, b, c);
    Vertex(a);
    Vertex(b);
    Vertex(c);
    Vertex(d);
}

// The side of a cylinder or cone along +z as one quad strip.
void DrawConeSide(float fBase, float fTop, float fLength, int iSegments, bool bSmooth, const VTColorLegend* pLegend,
                  int iBaseColor, int iTopColor) {
    if (iSegments < 1) return;
    const double step = 2.0 * kPi / iSegments;
    // nz is the radius lost per unit of length, which tilts the side normals towards the narrow
    // end. Example: base 1, top 0 and length 2 give (-sin φ, cos φ, 0.5) before normalising; a
    // cylinder gives 0.
    const double nz = fLength != 0.0f ? (double)(fBase - fTop) / fLength : 0.0;
    glBegin(GL_QUAD_STRIP);
    // i runs up to iSegments, so the last vertex pair repeats the first angle and closes the
    // strip.
    for (int i = 0; i <= iSegments; i++) {
        const double theta = i * step;
        // Unsmooth normals are turned half a segment back, so the normal sent with each vertex
        // pair points at the middle of the facet that the pair closes.
        const double phi = bSmooth ? theta : theta - 0.5 * step;
        VTVector n((float)-std::sin(phi), (float)std::cos(phi), (float)nz);
        n.Normalize();
        glNormal3f(n.x, n.y, n.z);
        const float sx = (float)-std::sin(theta), cy = (float)std::cos(theta);
        // Each pair lists the top vertex before the base vertex, each in its own colour.
        VTSetResultColor(pLegend, iTopColor);
        glVertex3f(sx * fTop, cy * fTop, fLength);
        VTSetResultColor(pLegend, iBaseColor);
        glVertex3f(sx * fBase, cy * fBase, 0.0f);
    }
    glEnd();
}

// A disk (or ring) cap at z, facing -z (base) or +z (top).
void DrawDiskCap(float fInner, float fOuter, float z, bool bTop, int iSegments, const VTColorLegend* pLegend,
                 int iColor) {
    GLUquadric* q = gluNewQuadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_FLAT);
    // Base caps are oriented inside so their normals point along -z; top caps point along +z.
    gluQuadricOrientation(q, bTop ? GLU_OUTSIDE : GLU_INSIDE);
    VTSetResultColor(pLegend, iColor);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, z);
    gluDisk(q, fInner, fOuter, iSegments < 1 ? 1 : iSegments, 1);
    glPopMatrix();
    gluDeleteQuadric(q);
}

// A whole sphere of the cap radius centred at z, which gives the segment a rounded end.
void DrawSphereCap(float fRadius, float z, int iSegments, const VTColorLegend* pLegend, int iColor) {
    GLUquadric* q = gluNewQuadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_SMOOTH);
    VTSetResultColor(pLegend, iColor);
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, z);
    const int n = iSegments < 3 ? 3 : iSegments;
    gluSphere(q, fRadius, n, n);
    glPopMatrix();
    gluDeleteQuadric(q);
}

void DrawCap(int iCap, float fInner, float fRadius, float z, bool bTop, int iSegments, const VTColorLegend* pLegend,
             int iColor) {
    // Any other cap value, VT_CAP_NONE included, draws nothing.
    if (iCap == VT_CAP_DISK)
        DrawDiskCap(fInner, fRadius, z, bTop, iSegments, pLegend, iColor);
    else if (iCap == VT_CAP_SPHERE)
        DrawSphereCap(fRadius, z, iSegments, pLegend, iColor);
}

// Pushes the model-view matrix and turns +z onto the segment; the segment's
// length, or a negative value (nothing pushed) for a degenerate segment.
float PushSegmentFrame(const VTVector& start, const VTVector& end) {
    VTVector d = end - start;
    const float length = d.GetLength();
    // Zero, negative and NaN lengths all fail this test.
    if (!(length > 0.0f)) return -1.0f;
    d /= length;
    const VTVector zAxis(0.0f, 0.0f, 1.0f);
    VTVector axis = zAxis.Cross(d);
    // When d is parallel or opposite to +z the cross product vanishes; the x axis then gives no
    // turn or a half turn.
    if (axis.GetSquaredLength() < 1e-12f) axis = VTVector(1.0f, 0.0f, 0.0f);
    float cosA = zAxis.Dot(d);
    // Clamped because rounding can push the dot product just outside the domain of acos.
    cosA = cosA > 1.0f ? 1.0f : (cosA < -1.0f ? -1.0f : cosA);
    const float angle = (float)(std::acos(cosA) * 180.0 / kPi);
    glPushMatrix();
    glTranslatef(start.x, start.y, start.z);
    glRotatef(angle, axis.x, axis.y, axis.z);
    // The phase about the axis: turn by the angle between the world x axis
    // and the x axis as the first rotation leaves it.
    VTVector turned(1.0f, 0.0f, 0.0f);
    VTVector rotAxis = axis;
    turned.RotateAboutAxis(rotAxis, (float)std::acos(cosA));
    float c = turned.GetNormalized().x;
    c = c > 1.0f ? 1.0f : (c < -1.0f ? -1.0f : c);
    float twist = (float)(std::acos(c) * 180.0 / kPi);
    // The sign of y picks the side, giving a twist from 0 to 360 degrees. Example: a segment along
    // +z leaves the x axis unturned, so the twist is 0.
    if (turned.y < 0.0f) twist = 360.0f - twist;
    glRotatef(twist, 0.0f, 0.0f, 1.0f);
    // A non-negative length means a matrix was pushed, and the caller must pop it after drawing.
    return length;
}

}  // namespace

void VTSetResultColor(const VTColorLegend* pLegend, int iColorIndex) {
    if (!pLegend) return;
    // An active legend is sampled through a texture coordinate; otherwise the legend sets an
    // opaque GL colour.
    if (pLegend->IsActive()) {
        float s = 0.0f, t = 0.0f;
        pLegend->GetTexCoord(iColorIndex, &s, &t);
        glTexCoord2f(s, t);
    } else {
        pLegend->SetGLColor(iColorIndex, 255);
    }
}

void VTDrawArrow3D(const VTVector& tail, const VTVector& tip, float fSize, int iHeadType) {
    VTVector u = tip - tail;
    const float L = u.GetLength();
    // Arrows shorter than 1e-5 draw nothing.
    if (L < 1e-5f) return;
    u /= L;
    VTVector e1 = u.GetPerpendicular();
    if (e1.GetLength() < 1e-5f) return;
    e1.Normalize();
    VTVector e2 = u.Cross(e1);
    e2.Normalize();
    // Head size scales with the arrow. Example: length 10 and size 1 give a head 2 long with
    // radius 0.5.
    const float headLength = 0.2f * fSize * L;
    const float r = 0.05f * fSize * L;
    const VTVector b = tip - u * headLength;
    // Two triangles in perpendicular planes through the axis, with their point at point and their
    // base centred on base.
    auto crossedHead = [&](const VTVector& point, const VTVector& base) {
        Vertex(point);
        Vertex(base + e2 * r);
        Vertex(base - e2 * r);
        Vertex(point);
        Vertex(base + e1 * r);
        Vertex(base - e1 * r);
    };
    // Types 1, 101 and 999 draw a head at the tip. Types 2 and 102 draw a reversed head whose base
    // is at the tip. Types 3 and 103 draw two heads one behind the other. Type 4 draws the
    // outlines of the head triangles, and type 105 a bar 4r long across the tip. Every other type
    // draws nothing.
    switch (iHeadType) {
        case 1:
        case 101:
        case 999:
            glBegin(GL_TRIANGLES);
            crossedHead(tip, b);
            glEnd();
            break;
        case 2:
        case 102:
            glBegin(GL_TRIANGLES);
            crossedHead(b, tip);
            glEnd();
            break;
        case 3:
        case 103: {
            const VTVector b2 = b - u * headLength;
            glBegin(GL_TRIANGLES);
            crossedHead(tip, b);
            crossedHead(b, b2);
            glEnd();
            break;
        }
        case 4:
            glBegin(GL_LINE_LOOP);
            Vertex(tip);
            Vertex(b + e2 * r);
            Vertex(b - e2 * r);
            glEnd();
            glBegin(GL_LINE_LOOP);
            Vertex(tip);
            Vertex(b + e1 * r);
            Vertex(b - e1 * r);
            glEnd();
            break;
        case 105:
            glBegin(GL_LINES);
            Vertex(tip + e2 * (2.0f * r));
            Vertex(tip - e2 * (2.0f * r));
            glEnd();
            break;
        default:
            break;
    }
}

void VTDrawBeamSectionFaces(const VTVector c[8], const VTColorLegend* pLegend, int iColor1, int iColor2) {
    // The first four corners are one end section and the last four the other, with each corner
    // matching its counterpart.
    const VTVector &a1 = c[0], &b1 = c[1], &c1 = c[2], &d1 = c[3];
    const VTVector &a2 = c[4], &b2 = c[5], &c2 = c[6], &d2 = c[7];
    glBegin(GL_QUADS);
    VTSetResultColor(pLegend, iColor1);
    Quad(a1, b1, d1, c1);
    VTSetResultColor(pLegend, iColor2);
    // The second end runs the same loop in reverse, so its normal points the opposite way.
    Quad(a2, c2, d2, b2);
    // The sides: each vertex in the colour of its section.
    const VTVector* sides[4][4] = {
        {&a1, &a2, &b2, &b1}, {&c1, &d1, &d2, &c2}, {&a1, &c1, &c2, &a2}, {&d1, &b1, &b2, &d2}};
    for (const auto& s : sides) {
        FaceNormal(*s[0], *s[1], *s[2]);
        for (const VTVector* v : s) {
            if (pLegend) {
                const bool first = v == &a1 || v == &b1 || v == &c1 || v == &d1;
                // Without a legend the sides keep whichever colour was last set.
                VTSetResultColor(pLegend, first ? iColor1 : iColor2);
            }
            Vertex(*v);
        }
    }
    glEnd();
}

void VTDrawCylinder(float fRadius, float fLength, int iSegments, bool bSmooth, const VTColorLegend* pLegend,
                    int iBaseColor, int iTopColor, int iBaseCap, int iTopCap) {
    DrawConeSide(fRadius, fRadius, fLength, iSegments, bSmooth, pLegend, iBaseColor, iTopColor);
    // The base cap sits at z 0 in the base colour facing -z; the top cap sits at fLength in the
    // top colour.
    DrawCap(iBaseCap, 0.0f, fRadius, 0.0f, false, iSegments, pLegend, iBaseColor);
    DrawCap(iTopCap, 0.0f, fRadius, fLength, true, iSegments, pLegend, iTopColor);
}

void VTDrawCylinderBetween(const VTVector& start, const VTVector& end, float fRadius, bool bSmooth, int iSegments,
                           const VTColorLegend* pLegend, int iStartColor, int iEndColor, int iStartCap, int iEndCap) {
    const float length = PushSegmentFrame(start, end);
    if (length < 0.0f) return;
    VTDrawCylinder(fRadius, length, iSegments, bSmooth, pLegend, iStartColor, iEndColor, iStartCap, iEndCap);
    glPopMatrix();
}

void VTDrawTubeBetween(const VTVector& start, const VTVector& end, float fOuterRadius, float fThickness, bool bSmooth,
                       int iSegments, const VTColorLegend* pLegend, int iStartColor, int iEndColor, int iStartCap,
                       int iEndCap) {
    const float length = PushSegmentFrame(start, end);
    if (length < 0.0f) return;
    float inner = fOuterRadius - fThickness;
    // A thickness beyond the radius leaves no hole: no inner wall is drawn, and the caps are full
    // disks.
    if (inner < 0.0f) inner = 0.0f;
    DrawConeSide(fOuterRadius, fOuterRadius, length, iSegments, bSmooth, pLegend, iStartColor, iEndColor);
    // The inner wall is built like the outer one, so its normals also point away from the axis.
    if (inner > 0.0f) DrawConeSide(inner, inner, length, iSegments, bSmooth, pLegend, iStartColor, iEndColor);
    // Caps on a tube are rings from the inner to the outer radius.
    DrawCap(iStartCap, inner, fOuterRadius, 0.0f, false, iSegments, pLegend, iStartColor);
    DrawCap(iEndCap, inner, fOuterRadius, length, true, iSegments, pLegend, iEndColor);
    glPopMatrix();
}

void VTDrawCone(float fBaseRadius, float fTopRadius, float fLength, int iSegments, bool bSmooth,
                const VTColorLegend* pLegend, int iBaseColor, int iTopColor, int iBaseCap, int iTopCap) {
    DrawConeSide(fBaseRadius, fTopRadius, fLength, iSegments, bSmooth, pLegend, iBaseColor, iTopColor);
    DrawCap(iBaseCap, 0.0f, fBaseRadius, 0.0f, false, iSegments, pLegend, iBaseColor);
    DrawCap(iTopCap, 0.0f, fTopRadius, fLength, true, iSegments, pLegend, iTopColor);
}

void VTDrawConeBetween(const VTVector& start, const VTVector& end, float fBaseRadius, float fTopRadius, int iSegments,
                       bool bSmooth, const VTColorLegend* pLegend, int iStartColor, int iEndColor, int iStartCap,
                       int iEndCap) {
    const float length = PushSegmentFrame(start, end);
    if (length < 0.0f) return;
    VTDrawCone(fBaseRadius, fTopRadius, length, iSegments, bSmooth, pLegend, iStartColor, iEndColor, iStartCap,
               iEndCap);
    glPopMatrix();
}

void VTDrawContext::ResetViewportDepth() {
    const GLint depthFunc = GetCachedDepthFunc();
    // With colour writes off and GL_ALWAYS, the quad overwrites the depth of every covered pixel
    // and leaves colours alone.
    SetColorMask(false);
    SetDepthTest(true);
    SetDepthMask(true);
    SetDepthFunc(GL_ALWAYS);
    Begin2DNormalized();
    glLoadIdentity();
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, -0.99f);
    glVertex3f(1.0f, -1.0f, -0.99f);
    glVertex3f(1.0f, 1.0f, -0.99f);
    glVertex3f(-1.0f, 1.0f, -0.99f);
    glEnd();
    End2D();
    // Depth test and depth writes stay on when this returns.
    SetColorMask(true);
    // An unknown function (0) goes back to the default.
    SetDepthFunc(depthFunc != 0 ? GLenum(depthFunc) : GLenum(GL_LESS));
}

namespace {

// The shapes of solid arrows already drawn in one render context, each kept
// as a display list: the axis crosses draw the same few arrows every frame,
// and replaying a list spares building their cylinders and cones again. A
// list's key is everything its geometry depends on, so a changed arrow gets
// a list of its own and never replays an old shape.
class VTSolidArrowLists : public VTContextObject {
public:
    // The type code identifies the cache to the context; MAX_LISTS caps the kept shapes and
    // NUM_KEY_VALUES is the length of a key.
    enum { TYPE_CODE = 8131, KEY = 0, MAX_LISTS = 12, NUM_KEY_VALUES = 11 };

    VTSolidArrowLists() : VTContextObject(KEY, VTString("SolidArrowLists")) {}
    ~VTSolidArrowLists() override {}

    // Deletes the lists while their context is still there to own them.
    void ReleaseContext(VTRenderContext*) override {
        for (const Entry& entry : m_entries) glDeleteLists(entry.list, 1);
        m_entries.clear();
    }
    // The names of another context mean nothing in the new one.
    void AttachContext(VTRenderContext*) override { m_entries.clear(); }
    int GetType() const override { return TYPE_CODE; }

    // Calls the list of the arrow with these key values, building it with
    // build() first when there is none; false (nothing drawn) when no list
    // can be made here.
    template <class Build>
    bool Call(const float (&key)[NUM_KEY_VALUES], Build build) {
        for (const Entry& entry : m_entries) {
            // Keys compare bitwise, so 0.0 and -0.0 count as different arrows.
            if (std::memcmp(entry.key, key, sizeof(key)) == 0) {
                glCallList(entry.list);
                return true;
            }
        }
        // No list can be started while another one is being compiled.
        GLint compiling = 0;
        glGetIntegerv(GL_LIST_INDEX, &compiling);
        // A nonzero list index means a list is being compiled, so the caller must draw immediately
        // instead.
        if (compiling != 0) return false;
        const GLuint list = glGenLists(1);
        if (list == 0) return false;
        // When the cache is full, the oldest list is deleted first.
        if (m_entries.size() >= MAX_LISTS) {
            glDeleteLists(m_entries.front().list, 1);
            m_entries.erase(m_entries.begin());
        }
        // GL_COMPILE only records the shape, so the new list is called afterwards to draw it this
        // time too.
        glNewList(list, GL_COMPILE);
        build();
        glEndList();
        Entry entry;
        std::memcpy(entry.key, key, sizeof(key));
        entry.list = list;
        m_entries.push_back(entry);
        glCallList(list);
        return true;
    }

    int GetNumLists() const { return static_cast<int>(m_entries.size()); }

private:
    struct Entry {
        float key[NUM_KEY_VALUES];
        GLuint list;
    };
    std::vector<Entry> m_entries;
};

}  // namespace

// Gives 0 while the context holds no arrow cache.
int VTGetNumSolidArrowLists(const VTDrawContext* dc) {
    const VTSolidArrowLists* lists = VTFindContextObject<VTSolidArrowLists>(dc);
    return lists ? lists->GetNumLists() : 0;
}

bool VTDrawContext::DrawSolidArrow(VTVector& origin, const VTVector& direction, float length, const VTubyte* rgb,
                                   const VTubyte* textRgb, const VTString* name, bool nameAsLabel, int maxTicks,
                                   bool baseSphere, float shaftRadius, float headRadius, float headLength,
                                   bool keepDepthTest) {
    VTVector d = direction;
    // A zero direction draws nothing and returns false.
    if (!d.Normalize()) return false;
    const VTVector tip = origin + d * length;
    // Example: length 10 and headLength 0.2 end the shaft at 8 along the axis and leave the last 2
    // for the head.
    const VTVector shaftEnd = origin + d * (length * (1.0f - headLength));
    // Colour material and the colour are set outside the list, so a replayed list draws in
    // whatever colour is current.
    SetColorMaterial(true);
    if (rgb) SetColor3ub(rgb);
    SetLighting(true);
    SetSmoothShading(true);
    auto buildShape = [&]() {
        VTDrawCylinderBetween(origin, shaftEnd, length * shaftRadius, true, 20, nullptr, 0, 0,
                              baseSphere ? VT_CAP_SPHERE : VT_CAP_NONE, VT_CAP_NONE);
        // A head radius of zero gives an arrow without a head.
        if (length * headRadius > 0.0f)
            VTDrawConeBetween(shaftEnd, tip, length * headRadius, 0.0f, 20, true, nullptr, 0, 0, VT_CAP_DISK,
                              VT_CAP_NONE);
    };
    // The shape goes through a list of this context when one can be had; the
    // colour stays outside it.
    VTSolidArrowLists* lists = VTGetOrAddContextObject<VTSolidArrowLists>(this);
    // The key holds every value the shape depends on; colours and name stay out because they are
    // not compiled into the list.
    const float key[VTSolidArrowLists::NUM_KEY_VALUES] = {
        origin.x, origin.y, origin.z, d.x, d.y, d.z, length, shaftRadius, headRadius, headLength,
        baseSphere ? 1.0f : 0.0f};
    // Without a cache or a usable list, the shape is drawn immediately.
    if (!lists || !lists->Call(key, buildShape)) buildShape();

    if (name && nameAsLabel) {
        VTLabel label(*name);
        label.SetPosition(tip);
        label.SetShowBox(false);
        label.SetShowMarker(false);
        if (textRgb) {
            // Label colour slots 0 and 3 both take the text colour.
            label.SetColor(0, textRgb[0], textRgb[1], textRgb[2], 255);
            label.SetColor(3, textRgb[0], textRgb[1], textRgb[2], 255);
        }
        AddLabel(label);
    } else if (name) {
        SetLighting(false);
        // The depth test switch is saved so it can be restored after the text.
        const bool depthTest = GetCachedDepthTest() != 0;
        if (!keepDepthTest) SetDepthTest(false);
        if (textRgb) SetColor3ub(textRgb);
        const int font = GetCurrentFont();
        // The text is drawn in font 2, and the previous font is restored afterwards.
        SetCurrentFont(2);
        DrawText3D(tip, *name);
        SetCurrentFont(font);
        if (!keepDepthTest) SetDepthTest(depthTest);
        SetLighting(true);
    }

    if (maxTicks >= 1) {
        // The ticks stand beside the shaft, on the side towards the eye.
        VTVector view;
        GetViewDirection(view);
        // The offset is the part of the eye-ward direction across the axis. When the axis points
        // at the eye it has no length and origin stays put. origin is a reference, so the caller's
        // vector moves as well.
        VTVector offset = -view - d * (-view).Dot(d);
        if (offset.Normalize()) origin += offset * (length * shaftRadius);
        // The ticks stop short of the head. Example: length 10 and headLength 0.2 end them at 7.5.
        DrawTickLabels(origin, origin + d * (length * (1.0f - 1.25f * headLength)), textRgb, maxTicks, "%g", true);
    }
    return true;
}

// --- lines, rectangles, spheres and disks ---------------------------------------------------

void VTDrawLine(const VTVector& p, const VTVector& q) {
    glBegin(GL_LINES);
    Vertex(p);
    Vertex(q);
    glEnd();
}

void VTDrawRectOutline(float x0, float y0, float x1, float y1) {
    glBegin(GL_LINE_LOOP);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void VTDrawRectOutline(const VTFloatRect& rect) { VTDrawRectOutline(rect.x0, rect.y0, rect.x1, rect.y1); }

void VTDrawCenteredRect(float width, float height, bool filled) {
    // The rectangle is centred on the origin in the xy plane.
    const float w = 0.5f * width, h = 0.5f * height;
    if (filled) {
        glBegin(GL_QUADS);
        // Only the filled form sets a normal, +z.
        glNormal3f(0.0f, 0.0f, 1.0f);
    } else {
        glBegin(GL_LINE_LOOP);
    }
    glVertex3f(-w, -h, 0.0f);
    glVertex3f(w, -h, 0.0f);
    glVertex3f(w, h, 0.0f);
    glVertex3f(-w, h, 0.0f);
    glEnd();
}

void VTDrawCenteredRectAt(const VTVector& point, float width, float height, bool filled) {
    glPushMatrix();
    glTranslatef(point.x, point.y, point.z);
    VTDrawCenteredRect(width, height, filled);
    glPopMatrix();
}

void VTDrawSphere(float radius, int slices, int stacks, bool smooth) {
    GLUquadric* q = gluNewQuadric();
    if (!q) return;
    gluQuadricOrientation(q, GLU_OUTSIDE);
    gluQuadricNormals(q, smooth ? GLU_SMOOTH : GLU_FLAT);
    gluSphere(q, radius, slices, stacks);
    gluDeleteQuadric(q);
}

void VTDrawSphereAt(const VTVector& point, float radius, int slices, int stacks, bool smooth) {
    glPushMatrix();
    glTranslatef(point.x, point.y, point.z);
    VTDrawSphere(radius, slices, stacks, smooth);
    glPopMatrix();
}

void VTDrawPartialDisk(float innerRadius, float outerRadius, int slices, int loops, float startAngle,
                       float sweepAngle, bool filled) {
    GLUquadric* q = gluNewQuadric();
    if (!q) return;
    gluQuadricNormals(q, GLU_NONE);
    // Unfilled disks draw only their silhouette edges.
    gluQuadricDrawStyle(q, filled ? GLU_FILL : GLU_SILHOUETTE);
    if (filled) glNormal3f(0.0f, 0.0f, 1.0f);
    // The angles arrive in radians and are converted to the degrees GLU takes.
    gluPartialDisk(q, innerRadius, outerRadius, slices, loops, startAngle * 180.0 / kPi, sweepAngle * 180.0 / kPi);
    gluDeleteQuadric(q);
}

// --- arrows ---------------------------------------------------------------------------------

void VTDrawSolidArrowBetween(const VTVector& start, const VTVector& end, float shaftRadius, float headFraction,
                             float headRadiusFactor, int segments, bool smooth, bool capped) {
    VTVector d = end - start;
    const float length = d.GetLength();
    if (!(length > 0.0f)) return;
    d /= length;
    // headFraction of the length goes to the head, whose base radius is shaftRadius times
    // headRadiusFactor.
    const VTVector shaftEnd = start + d * (length * (1.0f - headFraction));
    // When capped, a disk closes the shaft's start and the cone's base.
    const int cap = capped ? VT_CAP_DISK : VT_CAP_NONE;
    VTDrawCylinderBetween(start, shaftEnd, shaftRadius, smooth, segments, nullptr, 0, 0, cap, VT_CAP_NONE);
    VTDrawConeBetween(shaftEnd, end, shaftRadius * headRadiusFactor, 0.0f, segments, smooth, nullptr, 0, 0, cap,
                      VT_CAP_NONE);
}

void VTDrawLineArrow(VTDrawContext* dc, const VTVector& origin, const VTVector& direction, float length,
                     float headSize, const VTubyte* rgb, const VTubyte* textRgb, const VTString* name,
                     bool nameAsLabel, int maxTicks) {
    VTVector d = direction;
    if (!d.Normalize()) return;
    const VTVector end = origin + d * length;
    // Without a draw context the colour goes straight to GL, bypassing the context's cached
    // colour.
    if (rgb) {
        if (dc)
            dc->SetColor3ub(rgb);
        else
            glColor3ubv(rgb);
    }
    VTDrawLine(origin, end);
    if (headSize > 0.0f) VTDrawArrow3D(origin, end, headSize, 1);
    // The name and the ticks need a draw context; without one only the line and head are drawn.
    if (name && dc) {
        if (nameAsLabel) {
            VTLabel label(*name);
            label.SetPosition(end);
            label.SetShowBox(false);
            label.SetShowMarker(false);
            if (textRgb) {
                label.SetColor(0, textRgb[0], textRgb[1], textRgb[2], 255);
                label.SetColor(3, textRgb[0], textRgb[1], textRgb[2], 255);
            }
            dc->AddLabel(label);
        } else {
            if (textRgb) dc->SetColor3ub(textRgb);
            const int font = dc->GetCurrentFont();
            // Text here uses font 0, unlike the solid arrow's font 2.
            dc->SetCurrentFont(0);
            dc->DrawText3D(end, *name);
            dc->SetCurrentFont(font);
        }
    }
    // The ticks take the text colour, or the arrow colour when no text colour is given.
    if (dc && maxTicks >= 1) dc->DrawTickLabels(origin, end, textRgb ? textRgb : rgb, maxTicks, "%g", false);
}

// --- point symbols and planes ---------------------------------------------------------------

VTString VTDrawContext::GetPointSymbolLetters(int type) {
    // Types 100 to 801 are letter symbols: 100 to 125 give "A" to "Z", 126 gives "AA", 151 "AZ",
    // 152 "BA", up to 801 "ZZ". All other types give an empty string.
    if (type < 100 || type > 801) return VTString();
    const int n = type - 100;
    VTString letters;
    if (n < 26) {
        letters += char('A' + n);
    } else {
        letters += char('A' + (n / 26 - 1) % 26);
        letters += char('A' + n % 26);
    }
    return letters;
}

void VTDrawContext::DrawPointMarker(const VTPointSymbol& symbol, int x, int y, VTBitmapFont* font) {
    SetColor3ub(&symbol.color.red);
    // d is half the size and e the radius about the pixel centre (g, h); k is e at 45 degrees.
    // Example: size 7 gives d 3, so the square of type 1 covers a-3 to a+4, seven pixels.
    const int a = x, b = y, d = symbol.size / 2;
    const float fa = float(a), fb = float(b), fd = float(d);
    const float g = fa + 0.5f, h = fb + 0.5f, e = fd + 0.5f, k = 0.7071f * e;
    const float lo = fb - fd, hi = fb + fd + 1.0f, left = fa - fd, right = fa + fd + 1.0f;
    auto line = [](float x0, float y0, float x1, float y1) {
        glVertex2f(x0, y0);
        glVertex2f(x1, y1);
    };
    // Eight octagon points around the pixel centre, counter-clockwise from +x.
    const float ring[8][2] = {{g + e, h}, {g + k, h + k}, {g, h + e}, {g - k, h + k},
                              {g - e, h}, {g - k, h - k}, {g, h - e}, {g + k, h - k}};
    // 1 filled square, 2 triangle, 3 cross, 5 cross with a vertical bar, 4 diamond, 6 horizontal
    // bar, 7 plus, 8 filled octagon, 9 square outline, 10 octagon outline; other types are drawn
    // as letters.
    switch (symbol.type) {
        case 1: glRecti(a - d, b - d, a + d + 1, b + d + 1); break;
        case 2:
            glBegin(GL_TRIANGLES);
            glVertex2f(g - e, lo);
            glVertex2f(g, hi);
            glVertex2f(g + e, lo);
            glEnd();
            break;
        case 3:
        case 5:
            glBegin(GL_LINES);
            line(left, lo, right, hi);
            line(left, hi, right, lo);
            if (symbol.type == 5) line(fa, hi, fa, lo);
            glEnd();
            break;
        case 4:
            glBegin(GL_TRIANGLE_STRIP);
            glVertex2f(g, lo);
            glVertex2f(g - e, fb);
            glVertex2f(g + e, fb);
            glVertex2f(g, hi);
            glEnd();
            break;
        case 6:
        case 7:
            glBegin(GL_LINES);
            line(left, fb, right, fb);
            if (symbol.type == 7) line(fa, hi, fa, lo);
            glEnd();
            break;
        case 8:
        case 10:
            if (symbol.type == 8) {
                glBegin(GL_TRIANGLE_FAN);
                glVertex2f(g, h);
            } else {
                glBegin(GL_LINE_LOOP);
            }
            for (const auto& p : ring) glVertex2f(p[0], p[1]);
            // The fan repeats the first ring point to close the last wedge.
            if (symbol.type == 8) glVertex2f(ring[0][0], ring[0][1]);
            glEnd();
            break;
        case 9:
            glBegin(GL_LINE_LOOP);
            glVertex2f(left, lo);
            glVertex2f(left, hi);
            glVertex2f(right, hi);
            glVertex2f(right, lo);
            glEnd();
            break;
        default: {
            const VTString letters = GetPointSymbolLetters(symbol.type);
            // A type without letters, or a missing font, draws nothing.
            if (letters.IsEmpty() || !font) break;
            const int w = font->GetTextWidth(letters), th = font->GetTextHeight(letters);
            // The letters are centred on the point by half their width and height.
            font->DrawText(fa - 0.5f * float(w), fb - 0.5f * float(th), letters);
            break;
        }
    }
}

void VTDrawContext::DrawPlane(const VTVector& centre, const VTVector& normal, const VTVector* direction, float width,
                              float height, bool normalArrow, float arrowSize, const float* frontRgba, bool filled,
                              const float* backRgba, bool noDepthWrite) {
    VTVector n = normal;
    if (!n.Normalize()) return;
    // Without a direction, u is some perpendicular of the normal, and v completes the frame.
    VTVector u = direction ? *direction : n.GetPerpendicular();
    if (!u.Normalize()) return;
    VTVector v = n.Cross(u);
    if (!v.Normalize()) return;
    const VTVector hu = u * (0.5f * width), hv = v * (0.5f * height);
    // The corners run around the rectangle in loop order, as both the outline and the quad need.
    const VTVector corners[4] = {centre + hu + hv, centre - hu + hv, centre - hu - hv, centre + hu - hv};

    if (normalArrow) {
        SetLighting(false);
        if (frontRgba) SetColor4f(frontRgba);
        // The normal arrow is 0.2 of the plane's larger side.
        const VTVector tip = centre + n * (0.2f * (width > height ? width : height));
        VTDrawLine(centre, tip);
        VTDrawArrow3D(centre, tip, arrowSize, 1);
        SetLighting(true);
    }
    // The outline path returns with lighting on.
    if (!filled) {
        SetLighting(false);
        if (frontRgba) SetColor4f(frontRgba);
        glBegin(GL_LINE_LOOP);
        for (const VTVector& c : corners) Vertex(c);
        glEnd();
        SetLighting(true);
        return;
    }

    // Blending is used only when a given alpha differs from 1.
    const bool blend = (frontRgba && !VTFuzzyEqual(frontRgba[3], 1.0f)) || (backRgba && !VTFuzzyEqual(backRgba[3], 1.0f));
    if (blend) {
        SetBlending(true);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Optionally a translucent plane writes no depth, so surfaces drawn later behind it are
        // not hidden by it.
        if (noDepthWrite) SetDepthMask(false);
    }
    SetLighting(true);
    // Two-sided lighting lets the back face light with its own material.
    SetTwoSidedLighting(true);
    if (frontRgba) {
        // Colour material would override the face materials.
        SetColorMaterial(false);
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, frontRgba);
        // The back material defaults to the front one.
        glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, backRgba ? backRgba : frontRgba);
    }
    glBegin(GL_QUADS);
    glNormal3f(n.x, n.y, n.z);
    for (const VTVector& c : corners) Vertex(c);
    glEnd();
    // On the way out, lighting stays on, and colour material stays off when a front colour was
    // given.
    if (blend) {
        SetBlending(false);
        if (noDepthWrite) SetDepthMask(true);
    }
    SetTwoSidedLighting(false);
}
