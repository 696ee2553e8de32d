// Helpers shared by the part's drawing files: the geometry a pass draws
// from, checked polygon access, normals and fringe colours.
#pragma once

#include <GL/gl.h>

#include "VTOArray.h"
#include "VTOColorLegend.h"
#include "VTODisplayNodes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOVector.h"

namespace vtpartdraw {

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
        if (i < 0 || i >= NumPolygons()) return false;
        const int s = ifs->GetPolygonStart(i);
        const int n = ifs->GetPolygonNumNodes(i);
        if (s < 0 || n < 1 || s + n > numConnects) return false;
        for (int k = 0; k < n; ++k)
            if (connects[s + k] < 0 || connects[s + k] >= numNodes) return false;
        *start = s;
        *size = n;
        return true;
    }
    const VTVector& Node(int connect) const { return nodes[connects[connect]]; }
};

inline bool HasNormal(const VTNormals* normals, int i) {
    return normals && normals->GetData() && i >= 0 && i < normals->GetNumNormals() && !normals->IsUndefined(i);
}

inline void SendNormalOf(const VTNormals* normals, int i, bool asBytes) {
    const signed char* p = normals->GetData() + 3 * i;
    if (asBytes)
        glNormal3bv(reinterpret_cast<const GLbyte*>(p));
    else
        glNormal3f(p[0] / 127.0f, p[1] / 127.0f, p[2] / 127.0f);
}

// The vertex normal when smooth and defined, else the polygon normal.
inline void SendVertexNormal(const Geometry& g, int node, int polygon, bool smooth, bool asBytes) {
    if (smooth && HasNormal(g.vertexNormals, node))
        SendNormalOf(g.vertexNormals, node, asBytes);
    else if (HasNormal(g.polygonNormals, polygon))
        SendNormalOf(g.polygonNormals, polygon, asBytes);
}

// One fringe colour: a texture coordinate into the legend's texture, or the
// legend's colour. An index past the array gives the undefined colour.
inline VTushort ColorIndexAt(const VTUshortArray* indices, int i) {
    return indices && i >= 0 && i < indices->GetNumItems() ? (*indices)[i] : VTushort(0);
}
inline void SendFringe(const VTColorLegend* legend, VTushort index, bool texture, VTubyte alpha) {
    if (texture) {
        float s, t;
        legend->GetTexCoord(index, &s, &t);
        glTexCoord2f(s, t);
    } else {
        legend->SetGLColor(index, alpha);
    }
}

}  // namespace vtpartdraw
