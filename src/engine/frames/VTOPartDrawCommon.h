// Helpers shared by the part's drawing files: the geometry a pass draws
// from, checked polygon access, normals and fringe colours.
#pragma once

#include <GL/gl.h>

#include "VTOArray.h"
#include "VTOColorLegend.h"
#include "VTODisplayNodes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOResultSettings.h"
#include "VTOVector.h"

class VTBeamCrossSection;
class VTDrawContext;
class VTElementExpansionManager;

namespace vtpartdraw {

// Batches of points, lines, triangles or quadrilaterals gathered in client
// arrays and handed to OpenGL a few thousand vertices at a time: the picture
// of one glBegin/glEnd batch at a fraction of its calls, which matters on
// software renderers where every call is paid per vertex.
//
// It keeps OpenGL's rules: normals, colours and texture coordinates have a
// current value; a vertex takes the last one set; a batch starts from
// OpenGL's current values (so a value set between two batches counts); the
// values set in a batch are left current when it ends, the others are not
// touched. Only the attributes named at construction are sent. The client
// array state of the caller (enabled arrays, pointers, the bound array
// buffer) is saved on construction and restored by the destructor. A polygon
// never straddles two draws: the array size is a multiple of 1 to 4
// vertices. Without memory for the arrays it falls back to glBegin/glEnd.
class VertexStream {
public:
    enum Attribute { NORMALS = 1, COLORS = 2, TEX_COORDS = 4 };

    VertexStream(VTDrawContext* dc, int attributes, bool byteNormals);
    ~VertexStream();
    VertexStream(const VertexStream&) = delete;
    VertexStream& operator=(const VertexStream&) = delete;

    // Starts (or continues) a batch of GL_POINTS, GL_LINES, GL_TRIANGLES or
    // GL_QUADS; a batch of another mode is drawn first.
    void Begin(GLenum mode);
    // Draws what is gathered and leaves the values set in it current.
    void End();

    void Normal(const signed char* n) {
        m_normal[0] = n[0];
        m_normal[1] = n[1];
        m_normal[2] = n[2];
        m_set |= NORMALS;
    }
    void Color(const VTColorUbyte& c, VTubyte alpha) {
        m_color[0] = c.red;
        m_color[1] = c.green;
        m_color[2] = c.blue;
        m_color[3] = alpha;
        m_set |= COLORS;
    }
    void TexCoord(float s, float t) {
        m_texCoord[0] = s;
        m_texCoord[1] = t;
        m_set |= TEX_COORDS;
    }
    void Vertex(const VTVector& v) {
        if (!m_open) return;
        if (!m_positions) {
            Immediate(v);
            return;
        }
        float* p = m_positions + 3 * m_count;
        p[0] = v.x;
        p[1] = v.y;
        p[2] = v.z;
        if (m_attributes & NORMALS) {
            if (m_byteNormals) {
                signed char* n = m_byteNormalArray + 3 * m_count;
                n[0] = m_normal[0];
                n[1] = m_normal[1];
                n[2] = m_normal[2];
            } else {
                float* n = m_floatNormalArray + 3 * m_count;
                n[0] = m_normal[0] / 127.0f;
                n[1] = m_normal[1] / 127.0f;
                n[2] = m_normal[2] / 127.0f;
            }
        }
        if (m_attributes & COLORS) {
            VTubyte* c = m_colors + 4 * m_count;
            c[0] = m_color[0];
            c[1] = m_color[1];
            c[2] = m_color[2];
            c[3] = m_color[3];
        }
        if (m_attributes & TEX_COORDS) {
            float* t = m_texCoords + 2 * m_count;
            t[0] = m_texCoord[0];
            t[1] = m_texCoord[1];
        }
        if (++m_count == kCapacity) Flush();
    }
    // Sends one vertex with the values set since the last batch ended
    // between the caller's own glBegin and glEnd (polygons of more than four
    // vertices).
    void Immediate(const VTVector& v) const;

    // Vertices per draw.
    static const int kCapacity = 6144;

private:
    void Flush();
    // OpenGL's current values of the attributes not set since the last end.
    void LoadCurrent();
    // The values set since the last end to OpenGL.
    void SendSet() const;

    int m_attributes;
    bool m_byteNormals;
    // Whether a batch is open, and its mode. GL_POINTS is 0, the same value
    // as GL_NONE, so the mode alone cannot tell that no batch is open.
    bool m_open = false;
    GLenum m_mode = GL_POINTS;
    int m_count = 0;
    int m_set = 0;
    bool m_ownsBuffer = false;
    void* m_buffer = nullptr;
    float* m_positions = nullptr;
    signed char* m_byteNormalArray = nullptr;
    float* m_floatNormalArray = nullptr;
    VTubyte* m_colors = nullptr;
    float* m_texCoords = nullptr;
    signed char m_normal[3] = {0, 0, 127};
    VTubyte m_color[4] = {255, 255, 255, 255};
    float m_texCoord[2] = {0.0f, 0.0f};
};

// The surface and node arrays one pass reads. Node indices and polygon
// ranges come from files: every access is checked against the counts.
struct Geometry {
    const VTPartIFS* ifs = nullptr;
    const VTVector* nodes = nullptr;
    int numNodes = 0;
    const VTNormals* vertexNormals = nullptr;
    const VTNormals* polygonNormals = nullptr;
    int numConnects = 0;
    const int* connects = nullptr;

    bool Set(const VTPartIFS* surface, const VTDisplayNodes* displayNodes) {
        ifs = surface;
        const VTVectorArray* array = displayNodes ? displayNodes->GetNodeArray() : nullptr;
        nodes = array ? array->GetData() : nullptr;
        numNodes = nodes ? array->GetNumItems() : 0;
        vertexNormals = displayNodes ? displayNodes->GetVertexNormals() : nullptr;
        polygonNormals = displayNodes ? displayNodes->GetPolygonNormals() : nullptr;
        numConnects = surface ? surface->GetNumConnects() : 0;
        connects = surface ? surface->GetConnects().GetData() : nullptr;
        return surface && nodes && numNodes > 0 && connects && surface->GetNumPolygons() > 0;
    }
    int NumPolygons() const { return ifs ? ifs->GetNumPolygons() : 0; }
    // The polygon's first connectivity position and size; false when its
    // range or one of its node indices lies outside the arrays.
    bool Polygon(int i, int* start, int* size) const {
        int s, n;
        if (!ifs || !ifs->GetPolygonRange(i, &s, &n) || s + n > numConnects) return false;
        for (int k = 0; k < n; ++k)
            if (connects[s + k] < 0 || connects[s + k] >= numNodes) return false;
        *start = s;
        *size = n;
        return true;
    }
    const VTVector& Node(int connect) const { return nodes[connects[connect]]; }
};

// Whether polygon p of the surface is the second half of a three-node beam:
// the polygon before it in the surface came from the same element. The
// surface decides, not the order a pass meets the polygons in, so a
// depth-sorted list or a first half left out by its flags changes nothing.
inline bool IsSecondBeamHalf(const VTPartIFS* ifs, int p) {
    if (!ifs || p < 1 || p >= ifs->GetNumPolygons()) return false;
    const int element = ifs->GetPolygonElement(p);
    return element >= 0 && ifs->GetPolygonElement(p - 1) == element;
}

// Element e drawn as a solid through its beam section between its points:
// two points one segment, more the three-node beam over the first three; the
// element's orientation and per-node offset vectors come from the table.
// With a legend the colour indices of the points run along the beam.
void DrawBeamSection(const VTBeamCrossSection& section, const VTElementExpansionManager& table, int e,
                     const VTVector* points, int count, float offsetScale, bool smooth, const VTColorLegend* legend,
                     const int* colours);

// The scalar filter of a result's settings: with it on, a value passes when
// it lies inside the visible range, or outside it when the filter is
// inverted; with it off, or without settings, every value passes.
struct ScalarFilter {
    explicit ScalarFilter(const VTScalarSettings* settings)
        : on(settings && settings->GetFilter()),
          inverted(on && settings->GetInvertedFiltering()),
          range(on ? settings->GetVisibleRange() : VTFloatRange()) {}
    bool Passes(float value) const { return !on || range.Contains(value) != inverted; }

    bool on;
    bool inverted;
    VTFloatRange range;
};

inline bool HasNormal(const VTNormals* normals, int i) {
    return normals && normals->GetData() && i >= 0 && i < normals->GetNumNormals() && !normals->IsUndefined(i);
}

// The vertex normal when smooth and defined, else the polygon normal.
inline void StreamVertexNormal(VertexStream& s, const Geometry& g, int node, int polygon, bool smooth) {
    if (smooth && HasNormal(g.vertexNormals, node))
        s.Normal(g.vertexNormals->GetData() + 3 * node);
    else if (HasNormal(g.polygonNormals, polygon))
        s.Normal(g.polygonNormals->GetData() + 3 * polygon);
}

// An index past the array gives the undefined colour.
inline VTushort ColorIndexAt(const VTUshortArray* indices, int i) {
    return indices && i >= 0 && i < indices->GetNumItems() ? (*indices)[i] : VTushort(0);
}

// One fringe colour into a sink with TexCoord(s, t) and Color(colour,
// alpha): a texture coordinate into the legend's texture, or the legend's
// colour.
template <class Sink>
inline void PutFringe(Sink& sink, const VTColorLegend* legend, VTushort index, bool texture, VTubyte alpha) {
    if (texture) {
        float s, t;
        legend->GetTexCoord(index, &s, &t);
        sink.TexCoord(s, t);
    } else {
        sink.Color(legend->TableColor(index), alpha);
    }
}

// OpenGL's current values as a fringe sink (immediate-mode drawing).
struct CurrentValues {
    void TexCoord(float s, float t) const { glTexCoord2f(s, t); }
    void Color(const VTColorUbyte& c, VTubyte alpha) const { glColor4ub(c.red, c.green, c.blue, alpha); }
};
inline void SendFringe(const VTColorLegend* legend, VTushort index, bool texture, VTubyte alpha) {
    const CurrentValues gl;
    PutFringe(gl, legend, index, texture, alpha);
}

}  // namespace vtpartdraw
