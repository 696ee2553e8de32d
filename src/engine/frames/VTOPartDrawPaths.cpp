// The part's surface, edge and point paths: vertex buffer objects, the
// uniform path for parts of only triangles or only quadrilaterals, the
// general immediate path, and edges and points, each plain and with fringes.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODrawContext.h"
#include "VTOElementExpansion.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOGLExtensions.h"
#include "VTOPart.h"
#include "VTOPartDrawCommon.h"
#include "VTOPartResults.h"
#include "VTOResultSettings.h"
#include "VTORenderContext.h"
#include "VTOViewSettings.h"

using vtpartdraw::ColorIndexAt;
using vtpartdraw::Geometry;
using vtpartdraw::IsSecondBeamHalf;
using vtpartdraw::PutFringe;
using vtpartdraw::StreamVertexNormal;
using vtpartdraw::VertexStream;

namespace {

typedef VTFrameSetPartAttributes PA;

// Fringe colouring of one pass; without a legend nothing is coloured.
struct Coloring {
    const VTColorLegend* legend = nullptr;
    const VTUshortArray* indices = nullptr;
    int mapping = 99;
    bool texture = false;
    VTubyte alpha = 255;
    bool perPolygon() const { return mapping == 2 || mapping == 4 || mapping == 6; }
    // The attributes a stream needs for these colours.
    int StreamAttributes() const {
        return !legend ? 0 : texture ? VertexStream::TEX_COORDS : VertexStream::COLORS;
    }
    void Polygon(int p, VertexStream& s) const {
        if (legend && perPolygon()) PutFringe(s, legend, ColorIndexAt(indices, p), texture, alpha);
    }
    void Vertex(int connect, int node, VertexStream& s) const {
        if (!legend || perPolygon()) return;
        PutFringe(s, legend, ColorIndexAt(indices, mapping == 1 ? node : connect), texture, alpha);
    }
};

// The attributes of a surface pass: normals, the fringe colours and the
// generated texture coordinates.
int SurfaceAttributes(const Coloring& color, bool tex) {
    return VertexStream::NORMALS | color.StreamAttributes() | (tex ? VertexStream::TEX_COORDS : 0);
}

// The generated texture coordinate of a vertex, when the draw context gives
// one.
void StreamTexCoord(VertexStream& s, VTDrawContext* dc, const Geometry& geo, int node, int p) {
    float u, v;
    if (dc->ComputeTexCoord(geo.nodes, node, geo.vertexNormals, node, geo.polygonNormals, p, &u, &v))
        s.TexCoord(u, v);
}

bool ByteNormals(const VTViewSettings* vs) { return !vs || vs->GetRenderSettings()->GetByteNormals(); }

// Source of a surface pass: the current surface and nodes, or a level of
// detail. False when a level is asked for but missing or empty.
bool SourceGeometry(const VTPart* part, const VTViewSettings* vs, int lod, bool allowLOD, Geometry* geo,
                    bool* isLOD) {
    *isLOD = false;
    if (allowLOD && lod > 0 && lod <= part->GetNumLODs() && vs && vs->GetUsePartLOD()) {
        *isLOD = true;
        const VTPartLOD* level = part->GetLOD(lod - 1);
        return level && geo->Set(level->GetSurface(), level->GetDisplayNodes());
    }
    return geo->Set(part->GetPartIFS(), part->GetCurrentNodes(nullptr));
}

// The general path over a polygon range or list: consecutive triangles and
// quadrilaterals share one batch, larger polygons are drawn alone; points and
// two-node polygons are collected and drawn afterwards.
class PolygonBatcher {
public:
    PolygonBatcher(const VTPart* part, const Geometry& geo, VTubyte mask, bool smooth, bool bytes, bool tex,
                   VTDrawContext* dc, const Coloring& coloring)
        : m_part(part), m_geo(geo), m_mask(mask), m_smooth(smooth), m_tex(tex), m_dc(dc), m_color(coloring),
          m_stream(dc, SurfaceAttributes(coloring, tex), bytes) {}
    ~PolygonBatcher() { Close(); }

    void Add(int p) {
        if (m_mask && (m_part->GetPolygonFlag(p) & m_mask)) return;
        int start, size;
        if (!m_geo.Polygon(p, &start, &size)) return;
        if (size <= 2) {
            (size == 1 ? m_points : m_lines).Add(p);
            return;
        }
        const bool alone = size > 4;
        if (alone) {
            m_stream.End();
            glBegin(GL_POLYGON);
        } else {
            m_stream.Begin(size == 3 ? GL_TRIANGLES : GL_QUADS);
        }
        m_color.Polygon(p, m_stream);
        if (!m_smooth) StreamVertexNormal(m_stream, m_geo, -1, p, false);
        for (int k = 0; k < size; ++k) {
            const int c = start + k;
            const int node = m_geo.connects[c];
            if (m_smooth) StreamVertexNormal(m_stream, m_geo, node, p, true);
            if (m_tex) StreamTexCoord(m_stream, m_dc, m_geo, node, p);
            m_color.Vertex(c, node, m_stream);
            if (alone)
                m_stream.Immediate(m_geo.nodes[node]);
            else
                m_stream.Vertex(m_geo.nodes[node]);
        }
        if (alone) glEnd();
    }
    void Close() { m_stream.End(); }
    // Points unlit, then two-node polygons with the line lighting; with
    // expansions, beams with a section are drawn by it instead of as lines.
    void Finish(const VTElementExpansionManager* expansions) {
        Close();
        // The lighting of the pass, for the solid beams (255: not known).
        const VTubyte lighting = m_dc->GetCachedLighting();
        if (m_points.GetNumItems() > 0) {
            m_dc->SetLighting(false);
            m_stream.Begin(GL_POINTS);
            for (int i = 0; i < m_points.GetNumItems(); ++i) Emit(m_points[i]);
            m_stream.End();
        }
        if (m_lines.GetNumItems() > 0) {
            m_part->SetLineLighting(m_dc);
            m_stream.Begin(GL_LINES);
            for (int i = 0; i < m_lines.GetNumItems(); ++i) {
                // Beams with an expansion (disabled or not) are left to it.
                if (expansions && ExpansionOf(expansions, m_lines[i])) continue;
                Emit(m_lines[i]);
            }
            m_stream.End();
            if (m_part->IsFaded(m_dc)) m_dc->SetBlending(false);
        }
        if (!expansions) return;
        const VTFrameSetPartAttributes* a = m_part->GetPartAttributes();
        const float offsetScale = a ? a->GetBeamOffsetScale() : 1.0f;
        for (int i = 0; i < m_lines.GetNumItems(); ++i) {
            const int p = m_lines[i];
            const VTElementExpansion* expansion = ExpansionOf(expansions, p);
            const VTBeamCrossSection* section = dynamic_cast<const VTBeamCrossSection*>(expansion);
            int start, size;
            if (!section || section->GetDisabled() || !m_geo.Polygon(p, &start, &size)) continue;
            if (lighting != 255) m_dc->SetLighting(lighting == 1);
            const int element = m_geo.ifs->GetPolygonElement(p);
            // Offset vectors 1 and 2, or 2 and 3 on a three-node beam's second half.
            const int k0 = IsSecondBeamHalf(m_geo.ifs, p) ? 1 : 0;
            // Fringe colours: one for the polygon, else one per end.
            const bool ends = m_color.legend && !m_color.perPolygon();
            if (m_color.legend && !ends)
                vtpartdraw::SendFringe(m_color.legend, ColorIndexAt(m_color.indices, p), m_color.texture,
                                       m_color.alpha);
            auto end = [&](int k) {
                const int c = start + k;
                return ends ? int(ColorIndexAt(m_color.indices, m_color.mapping == 1 ? m_geo.connects[c] : c)) : 0;
            };
            section->DrawSegment(*expansions->GetOrientation(element), m_geo.Node(start), m_geo.Node(start + 1),
                                 *expansions->GetOffsetVector(element, k0),
                                 *expansions->GetOffsetVector(element, k0 + 1), offsetScale, m_smooth,
                                 ends ? m_color.legend : nullptr, end(0), end(1));
        }
    }

private:
    void Emit(int p) {
        int start, size;
        if (!m_geo.Polygon(p, &start, &size)) return;
        m_color.Polygon(p, m_stream);
        for (int k = 0; k < size; ++k) {
            m_color.Vertex(start + k, m_geo.connects[start + k], m_stream);
            m_stream.Vertex(m_geo.Node(start + k));
        }
    }
    const VTElementExpansion* ExpansionOf(const VTElementExpansionManager* expansions, int p) const {
        const int element = m_geo.ifs->GetPolygonElement(p);
        return element >= 0 ? expansions->GetByID(element) : nullptr;
    }

    const VTPart* m_part;
    const Geometry& m_geo;
    VTubyte m_mask;
    bool m_smooth;
    bool m_tex;
    VTDrawContext* m_dc;
    const Coloring& m_color;
    VertexStream m_stream;
    VTIntArray m_points;
    VTIntArray m_lines;
};

// The element-expansion table when beams are drawn expanded, else null.
const VTElementExpansionManager* Expansions(const VTPart* part) {
    const PA* a = part->GetPartAttributes();
    const VTDataFEMPart* data = part->GetFEMPart();
    const VTDataFEMElements* elements = data ? data->GetElements() : nullptr;
    return a && a->GetGeneral().expandElements && elements ? elements->GetElementExpansion() : nullptr;
}
bool HasExpansions(const VTPart* part) { return Expansions(part) != nullptr; }

// The fringe colouring of a part: its colour indices, mapping and legend.
Coloring FringeColoring(const VTPart* part, const VTColorLegend* legend) {
    Coloring c;
    c.indices = part->GetFringeColorIndices(&c.mapping);
    c.legend = legend;
    c.texture = legend && legend->IsActive();
    const PA* a = part->GetPartAttributes();
    c.alpha = a ? a->GetMaterial().alphaFront : 255;
    return c;
}

// The uniform path shared by plain and fringe drawing: one batch for the
// whole part; without flags or texture no polygon is tested.
bool DrawUniform(const VTPart* part, VTDrawContext* dc, const Geometry& geo, bool isLOD, VTubyte mask, bool smooth,
                 bool bytes, bool tex, const Coloring& color) {
    const int size = geo.ifs->GetPolygonSize();
    if (size != 3 && size != 4) return false;
    const int n = geo.NumPolygons();
    if (int64_t(n) * size > geo.numConnects) return true;
    const bool test = !isLOD && (part->GetFlagSummary() != 0 || tex);
    const VTubyte* flags = part->GetPolygonFlags().GetData();
    const int numFlags = part->GetPolygonFlags().GetNumItems();
    VertexStream stream(dc, SurfaceAttributes(color, tex), bytes);
    stream.Begin(size == 3 ? GL_TRIANGLES : GL_QUADS);
    for (int p = 0; p < n; ++p) {
        if (test && p < numFlags && (flags[p] & mask)) continue;
        const int start = p * size;
        const int* poly = geo.connects + start;
        bool inside = true;
        for (int k = 0; k < size; ++k) inside = inside && poly[k] >= 0 && poly[k] < geo.numNodes;
        if (!inside) continue;
        color.Polygon(p, stream);
        if (!smooth) StreamVertexNormal(stream, geo, -1, p, false);
        for (int k = 0; k < size; ++k) {
            const int node = poly[k];
            if (smooth) StreamVertexNormal(stream, geo, node, p, true);
            if (tex) StreamTexCoord(stream, dc, geo, node, p);
            color.Vertex(start + k, node, stream);
            stream.Vertex(geo.nodes[node]);
        }
    }
    stream.End();
    return true;
}

// The part's vertex-buffer set in the draw context, or null.
VTPartCtxObj* PartBuffers(const VTPart* part, VTDrawContext* dc) {
    const VTFrameSet* fs = part->GetFrameSet();
    if (!fs || part->GetKind() != 0) return nullptr;
    VTFrameSetCtxObj* obj = dc->FindFrameSetContextObject(fs->GetID());
    return obj ? obj->GetPart(part->GetIndex()) : nullptr;
}

// A 64-bit key of byte ranges, made in four independent lanes so that
// keying the arrays of a large part every frame costs a small part of the
// frame (memory speed). Not cryptographic: equal keys stand for equal
// contents only by a very large chance.
class ContentKey {
public:
    void Add(const void* data, size_t bytes) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        Word(bytes);
        if (!p) return;
        size_t i = 0;
        for (; i + 32 <= bytes; i += 32) {
            uint64_t w[4];
            std::memcpy(w, p + i, 32);
            for (int j = 0; j < 4; ++j) m_lane[j] = Mix(m_lane[j] ^ w[j]);
        }
        for (; i < bytes; i += 8) {
            uint64_t w = 0;
            std::memcpy(&w, p + i, bytes - i < 8 ? bytes - i : 8);
            Word(w);
        }
    }
    void Word(uint64_t w) { m_lane[0] = Mix(m_lane[0] ^ w); }
    // Never 0: 0 marks buffers that hold nothing.
    uint64_t Get() const {
        uint64_t h = 0;
        for (int j = 0; j < 4; ++j) h = Mix(h ^ m_lane[j]);
        return h ? h : 1;
    }

private:
    static uint64_t Mix(uint64_t x) {
        x *= 0x9e3779b97f4a7c15ull;
        return x ^ (x >> 29);
    }
    uint64_t m_lane[4] = {1, 2, 3, 4};
};

// A buffer-drawn surface pass: what it draws and how its batches are laid
// out. The polygons, their order, normals and fringe values are those of
// the uniform immediate path (DrawUniform), so both give the same picture.
struct BufferPass {
    const VTPart* part = nullptr;
    Geometry geo;
    Coloring color;
    int form = VTVBOSet::FRINGE_NONE;
    VTubyte mask = 13;
    bool test = false;  // polygons tested against the mask
    bool smooth = false;
    bool bytes = true;
    int size = 0;       // vertices per polygon (3 or 4)
    int perBatch = 1;   // polygons per batch
    // Vertices are shared by the polygons around a node when everything of
    // the vertex is the node's: a smooth normal and, with fringes, a colour
    // per node. The other vertices are one per polygon corner.
    bool shared = false;
    // OpenGL's normal before the pass: a vertex without any normal keeps
    // the one before it, as in immediate mode.
    signed char startNormal[3] = {0, 0, 127};
    bool incompleteNormals = false;

    bool Skipped(int p) const {
        if (test && p < part->GetPolygonFlags().GetNumItems() && (part->GetPolygonFlags()[p] & mask)) return true;
        const int* poly = geo.connects + p * size;
        for (int k = 0; k < size; ++k)
            if (poly[k] < 0 || poly[k] >= geo.numNodes) return true;
        return false;
    }
    bool NodeNormal(int node) const { return smooth && vtpartdraw::HasNormal(geo.vertexNormals, node); }
    bool SharedVertex(int node) const { return shared && NodeNormal(node); }
    // The colour index of a polygon corner.
    int FringeItem(int p, int connect, int node) const {
        return color.perPolygon() ? p : color.mapping == 1 ? node : connect;
    }

    // The pass's form, connectivity and polygon flags into key: what both
    // the geometry and the layout keys hold.
    void AddSurface(ContentKey& key) const {
        const int n = geo.NumPolygons();
        key.Word(uint64_t(size) | uint64_t(n) << 8 | uint64_t(geo.numNodes) << 40);
        key.Word(uint64_t(mask) | uint64_t(test) << 8 | uint64_t(smooth) << 9 | uint64_t(bytes) << 10 |
                 uint64_t(shared) << 11 | uint64_t(perBatch) << 16);
        key.Add(geo.connects, size_t(n) * size * sizeof(int));
        if (test) key.Add(part->GetPolygonFlags().GetData(), size_t(part->GetPolygonFlags().GetNumItems()));
    }
    uint64_t GeometryKey() const {
        ContentKey key;
        AddSurface(key);
        key.Add(geo.nodes, size_t(geo.numNodes) * sizeof(VTVector));
        auto normals = [&](const VTNormals* v) {
            if (v && v->GetData())
                key.Add(v->GetData(), size_t(v->GetNumNormals()) * 3);
            else
                key.Word(0);
        };
        if (smooth) normals(geo.vertexNormals);
        normals(geo.polygonNormals);
        if (incompleteNormals) key.Add(startNormal, 3);
        return key.Get();
    }
    // What fixes the batches' vertices and indices: the geometry without
    // the positions and normal values, but with which nodes have a normal
    // (they share their vertex). Only made when the geometry key changes.
    uint64_t LayoutKey() const {
        ContentKey key;
        AddSurface(key);
        if (shared) {
            uint64_t withNormal = 0;
            for (int node = 0; node < geo.numNodes; ++node) {
                if (NodeNormal(node)) withNormal |= uint64_t(1) << (node % 64);
                if (node % 64 == 63 || node + 1 == geo.numNodes) {
                    key.Word(withNormal);
                    withNormal = 0;
                }
            }
        }
        return key.Get();
    }
    // The fringe values of the vertices; which vertices there are is the
    // layout's, and every layout upload uploads the fringe with it.
    uint64_t FringeKey() const {
        ContentKey key;
        key.Word(uint64_t(form) | uint64_t(color.mapping) << 8 | uint64_t(color.alpha) << 16);
        if (form == VTVBOSet::FRINGE_NONE) return key.Get();
        const VTUshortArray* indices = color.indices;
        if (indices && indices->GetData())
            key.Add(indices->GetData(), size_t(indices->GetNumItems()) * sizeof(VTushort));
        else
            key.Word(0);
        // The legend's side: the value of every colour index it knows (its
        // tables, keyed whole: a result legend has some 20000 entries) and
        // of the indices past them.
        const VTColorLegend* legend = color.legend;
        const size_t entries = legend->HasNoColorTables() ? 0 : size_t(legend->GetNumLevelColors()) + 3;
        if (form == VTVBOSet::FRINGE_TEX_COORDS) {
            key.Add(legend->GetTexCoordTable(), entries * sizeof(float));
            float st[2];
            legend->GetTexCoord(int(entries), &st[0], &st[1]);
            key.Add(st, sizeof st);
        } else {
            key.Add(legend->GetColorTable(), entries * sizeof(VTColorUbyte));
            key.Add(&legend->GetUndefinedColor(), sizeof(VTColorUbyte));
        }
        return key.Get();
    }
};

// Index order of the triangles of an indexed batch.
const int kTriangleCorners[3] = {0, 1, 2};
const int kQuadCorners[6] = {0, 1, 2, 0, 2, 3};

// What UploadBatches uploads: whole batches, the positions and normals of
// batches that keep their vertices (moved nodes), or the fringe values.
enum class BatchUpload { kGeometry, kPositions, kFringe };

// The vertices of one batch, in memory before they are uploaded.
struct BatchArrays {
    std::vector<float> positions;
    std::vector<signed char> byteNormals;
    std::vector<float> floatNormals;
    std::vector<uint32_t> indices;
    std::vector<float> texCoords;
    std::vector<VTubyte> colors;
    int numVertices = 0;
    bool withIndices = true;
    signed char lastNormal[3] = {0, 0, 127};
};

// Walks polygons first..last of the pass as the uniform path does and
// writes the batch's vertices (geometry: positions, normals, indices; and
// fringe values when the pass has fringes, or only those). localOf and
// seenIn map nodes to the batch's shared vertices (batch numbers, so that
// they need no clearing between batches).
void WalkBatch(const BufferPass& pass, int first, int last, int batch, bool geometry, std::vector<int>& localOf,
               std::vector<int>& seenIn, BatchArrays* out) {
    const Geometry& geo = pass.geo;
    const Coloring& color = pass.color;
    signed char normal[3] = {pass.startNormal[0], pass.startNormal[1], pass.startNormal[2]};
    auto setNormal = [&](const VTNormals* n, int i) {
        const signed char* b = n->GetData() + 3 * i;
        normal[0] = b[0];
        normal[1] = b[1];
        normal[2] = b[2];
    };
    auto newVertex = [&](int p, int connect, int node) {
        const int v = out->numVertices++;
        if (geometry) {
            const VTVector& x = geo.nodes[node];
            out->positions.insert(out->positions.end(), {x.x, x.y, x.z});
            if (pass.bytes)
                out->byteNormals.insert(out->byteNormals.end(), {normal[0], normal[1], normal[2]});
            else
                out->floatNormals.insert(out->floatNormals.end(),
                                         {normal[0] / 127.0f, normal[1] / 127.0f, normal[2] / 127.0f});
        }
        if (pass.form != VTVBOSet::FRINGE_NONE) {
            const VTushort index = ColorIndexAt(color.indices, pass.FringeItem(p, connect, node));
            if (pass.form == VTVBOSet::FRINGE_TEX_COORDS) {
                float s, t;
                color.legend->GetTexCoord(index, &s, &t);
                out->texCoords.insert(out->texCoords.end(), {s, t});
            } else {
                const VTColorUbyte& c = color.legend->TableColor(index);
                out->colors.insert(out->colors.end(), {c.red, c.green, c.blue, color.alpha});
            }
        }
        return v;
    };
    int corner[4] = {0, 0, 0, 0};
    for (int p = first; p <= last; ++p) {
        if (pass.Skipped(p)) continue;
        const int start = p * pass.size;
        if (!pass.smooth && vtpartdraw::HasNormal(geo.polygonNormals, p)) setNormal(geo.polygonNormals, p);
        for (int k = 0; k < pass.size; ++k) {
            const int node = geo.connects[start + k];
            if (pass.smooth) {
                if (pass.NodeNormal(node))
                    setNormal(geo.vertexNormals, node);
                else if (vtpartdraw::HasNormal(geo.polygonNormals, p))
                    setNormal(geo.polygonNormals, p);
            }
            int v;
            if (pass.SharedVertex(node)) {
                if (seenIn[node] != batch) {
                    seenIn[node] = batch;
                    localOf[node] = newVertex(p, start + k, node);
                }
                v = localOf[node];
            } else {
                v = newVertex(p, start + k, node);
            }
            corner[k] = v;
        }
        if (!geometry || !pass.shared || !out->withIndices) continue;
        // Indexed quadrilaterals are drawn as the two triangles the
        // renderer makes of an unindexed one, so that both paths rasterise
        // the same triangles.
        const int* order = pass.size == 3 ? kTriangleCorners : kQuadCorners;
        for (int k = 0; k < (pass.size == 3 ? 3 : 6); ++k) out->indices.push_back(uint32_t(corner[order[k]]));
    }
    std::memcpy(out->lastNormal, normal, 3);
}

// Uploads the fringe values of a walked batch.
bool UploadFringe(VTRenderContext* rc, VTVBOSet* set, int form, const BatchArrays& a) {
    if (form == VTVBOSet::FRINGE_TEX_COORDS) return set->SetFringe(rc, form, a.texCoords.data());
    if (form == VTVBOSet::FRINGE_COLORS) return set->SetFringe(rc, form, a.colors.data());
    return set->SetFringe(rc, form, nullptr);
}

bool UploadBatchesOrThrow(VTPartCtxObj* obj, VTRenderContext* rc, const BufferPass& pass, BatchUpload what,
                          bool fringe);

// Uploads every batch of the pass (kGeometry, with its fringe values), the
// positions and normals of the uploaded batches (kPositions, with the
// fringe values when `fringe`) or only their fringe values (kFringe); false
// on any failure, running out of memory for the batch arrays included.
bool UploadBatches(VTPartCtxObj* obj, VTRenderContext* rc, const BufferPass& pass, BatchUpload what, bool fringe) {
    try {
        return UploadBatchesOrThrow(obj, rc, pass, what, fringe);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
}

bool UploadBatchesOrThrow(VTPartCtxObj* obj, VTRenderContext* rc, const BufferPass& pass, BatchUpload what,
                          bool fringe) {
    const bool geometry = what != BatchUpload::kFringe;
    const bool indices = what == BatchUpload::kGeometry;
    if (indices || what == BatchUpload::kFringe) fringe = true;
    const int n = pass.geo.NumPolygons();
    std::vector<int> localOf, seenIn;
    if (pass.shared) {
        localOf.assign(size_t(pass.geo.numNodes), -1);
        seenIn.assign(size_t(pass.geo.numNodes), -1);
    }
    int used = 0;
    for (int first = 0, batch = 0; first < n; first += pass.perBatch, ++batch) {
        const int last = first + pass.perBatch < n ? first + pass.perBatch - 1 : n - 1;
        BatchArrays a;
        a.withIndices = indices;
        // Room for a vertex per corner, the most a batch can have.
        const size_t corners = size_t(last - first + 1) * size_t(pass.size);
        if (geometry) {
            a.positions.reserve(3 * corners);
            if (pass.bytes)
                a.byteNormals.reserve(3 * corners);
            else
                a.floatNormals.reserve(3 * corners);
            if (pass.shared && indices) a.indices.reserve(corners * 3 / 2);
        }
        if (pass.form == VTVBOSet::FRINGE_TEX_COORDS) a.texCoords.reserve(2 * corners);
        if (pass.form == VTVBOSet::FRINGE_COLORS) a.colors.reserve(4 * corners);
        WalkBatch(pass, first, last, batch, geometry, localOf, seenIn, &a);
        if (a.numVertices == 0) continue;
        VTVBOSet* set = obj->GetSet(used);
        if (!set) {
            if (!indices) return false;
            set = VTNew<VTVBOSet>();
            if (!set) return false;
            if (!obj->AddSet(set)) {
                delete set;
                return false;
            }
        }
        ++used;
        const void* normals = pass.bytes ? static_cast<const void*>(a.byteNormals.data())
                                         : static_cast<const void*>(a.floatNormals.data());
        const GLenum normalType = pass.bytes ? GL_BYTE : GL_FLOAT;
        if (indices) {
            // Indices as shorts when the batch's vertices allow it.
            const bool shorts = a.numVertices <= 0xffff;
            std::vector<VTushort> shortIndices;
            if (shorts) shortIndices.assign(a.indices.begin(), a.indices.end());
            const void* batchIndices = !pass.shared ? nullptr
                                       : shorts     ? static_cast<const void*>(shortIndices.data())
                                                    : static_cast<const void*>(a.indices.data());
            if (!set->SetVertices(rc, pass.shared ? 3 : pass.size, a.numVertices, a.positions.data(), normalType,
                                  normals, shorts ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, batchIndices,
                                  int(a.indices.size())))
                return false;
        } else if (geometry) {
            if (!set->SetPositions(rc, a.numVertices, a.positions.data(), normalType, normals)) return false;
        } else if (set->GetNumVertices() != a.numVertices) {
            return false;
        }
        if (fringe && !UploadFringe(rc, set, pass.form, a)) return false;
    }
    if (indices && used < obj->GetNumSets()) obj->ReleaseSets(rc, used, -1);
    return indices || used == obj->GetNumSets();
}

// What the immediate path leaves current after the pass: the normal and the
// fringe value of its last vertex.
void LeaveLastValues(const BufferPass& pass) {
    const Geometry& geo = pass.geo;
    int p = geo.NumPolygons() - 1;
    while (p >= 0 && pass.Skipped(p)) --p;
    if (p < 0) return;
    const int connect = p * pass.size + pass.size - 1;
    const int node = geo.connects[connect];
    const signed char* normal = nullptr;
    if (pass.NodeNormal(node))
        normal = geo.vertexNormals->GetData() + 3 * node;
    else if (vtpartdraw::HasNormal(geo.polygonNormals, p))
        normal = geo.polygonNormals->GetData() + 3 * p;
    if (normal) {
        if (pass.bytes)
            glNormal3bv(reinterpret_cast<const GLbyte*>(normal));
        else
            glNormal3f(normal[0] / 127.0f, normal[1] / 127.0f, normal[2] / 127.0f);
    }
    if (pass.form != VTVBOSet::FRINGE_NONE)
        vtpartdraw::SendFringe(pass.color.legend, ColorIndexAt(pass.color.indices, pass.FringeItem(p, connect, node)),
                               pass.form == VTVBOSet::FRINGE_TEX_COORDS, pass.color.alpha);
}

// The buffer path of a surface pass, plain (legend null) or with fringes:
// the part's geometry is uploaded when it differs from what the buffers
// hold, its fringe values when only they differ, and then the buffers are
// drawn. False when the path does not apply (state 3 or 4) or failed
// (state 5); the immediate path then draws.
bool DrawBuffers(const VTPart* part, VTDrawContext* dc, const VTViewSettings* vs, const VTColorLegend* legend,
                 bool smooth, VTubyte mask) {
    VTPartCtxObj* obj = PartBuffers(part, dc);
    if (!obj || obj->GetState() >= 2) return false;
    VTRenderContext* rc = dc->GetRenderContext();
    if (!rc || !VTOGLExtensions::IsVBOSupported(rc->GetExtensions())) {
        obj->SetState(3);
        return false;
    }
    const VTPartIFS* ifs = part->GetPartIFS();
    const PA* a = part->GetPartAttributes();
    const int size = ifs ? ifs->GetPolygonSize() : 0;
    if ((size != 3 && size != 4) || !a || a->GetTexture().enabled) {
        obj->SetState(4);
        return false;
    }
    BufferPass pass;
    pass.part = part;
    // Without nodes or with too short a connectivity the immediate path
    // draws nothing, as it should.
    if (!pass.geo.Set(ifs, part->GetCurrentNodes(nullptr)) ||
        int64_t(pass.geo.NumPolygons()) * size > pass.geo.numConnects)
        return false;
    if (legend) {
        pass.color = FringeColoring(part, legend);
        pass.form = pass.color.texture ? VTVBOSet::FRINGE_TEX_COORDS : VTVBOSet::FRINGE_COLORS;
    }
    pass.mask = mask;
    pass.test = part->GetFlagSummary() != 0;
    pass.smooth = smooth;
    pass.bytes = ByteNormals(vs);
    pass.size = size;
    const int batchVertices = vs ? vs->GetRenderSettings()->GetVertexBufferBatchSize() : 60000;
    pass.perBatch = batchVertices / size > 0 ? batchVertices / size : 1;
    pass.shared = smooth && (!legend || pass.color.mapping == 1);
    const VTNormals* pn = pass.geo.polygonNormals;
    pass.incompleteNormals = !pn || !pn->GetData() || pn->GetNumNormals() < pass.geo.NumPolygons();
    if (pass.incompleteNormals) {
        GLfloat current[3] = {0.0f, 0.0f, 1.0f};
        glGetFloatv(GL_CURRENT_NORMAL, current);
        for (int i = 0; i < 3; ++i) {
            const float v = std::round(current[i] * 127.0f);
            pass.startNormal[i] = static_cast<signed char>(v > 127.0f ? 127.0f : v < -127.0f ? -127.0f : v);
        }
    }
    const uint64_t geometryKey = pass.GeometryKey();
    const uint64_t fringeKey = pass.FringeKey();
    uint64_t layoutKey = obj->GetLayoutKey();
    bool ok = true;
    if (obj->GetGeometryKey() != geometryKey) {
        // Nodes moved on the same layout (a displaced step) upload their
        // positions and normals alone; indices and an unchanged fringe stay.
        layoutKey = pass.LayoutKey();
        const bool fringe = obj->GetFringeKey() != fringeKey;
        if (obj->GetGeometryKey() != 0 && obj->GetLayoutKey() == layoutKey &&
            UploadBatches(obj, rc, pass, BatchUpload::kPositions, fringe)) {
            obj->CountUpload(VTPartCtxObj::UPLOAD_POSITIONS);
            if (fringe) obj->CountUpload(VTPartCtxObj::UPLOAD_FRINGE);
        } else {
            ok = UploadBatches(obj, rc, pass, BatchUpload::kGeometry, true);
            obj->CountUpload(VTPartCtxObj::UPLOAD_GEOMETRY);
        }
    } else if (obj->GetFringeKey() != fringeKey) {
        ok = UploadBatches(obj, rc, pass, BatchUpload::kFringe, true);
        obj->CountUpload(VTPartCtxObj::UPLOAD_FRINGE);
    }
    if (!ok) {
        obj->ReleaseAll(rc);
        obj->SetState(5);
        return false;
    }
    obj->SetKeys(geometryKey, layoutKey, fringeKey);
    obj->SetState(1);
    obj->Draw(rc);
    LeaveLastValues(pass);
    return true;
}

// One vertex's normal as floats: the vertex normal when smooth and defined,
// else the polygon normal, else zero.
void NormalFloats(const Geometry& geo, int node, int p, bool smooth, float* out) {
    const VTNormals* src = nullptr;
    int i = -1;
    if (smooth && vtpartdraw::HasNormal(geo.vertexNormals, node)) {
        src = geo.vertexNormals;
        i = node;
    } else if (vtpartdraw::HasNormal(geo.polygonNormals, p)) {
        src = geo.polygonNormals;
        i = p;
    }
    if (!src) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    VTVector n(0.0f, 0.0f, 0.0f);
    src->Get(i, &n);
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
}

}  // namespace

// ---------------------------------------------------------------------------
// Vertex buffers

bool VTPart::FillVertexBuffers(int first, int last, float* vertices, int vertexStride, float* normals,
                               int normalStride, bool smooth, int* count) const {
    return FillFringeVertexBuffers(first, last, vertices, vertexStride, normals, normalStride, nullptr, 0, nullptr,
                                   smooth, count);
}

bool VTPart::FillFringeVertexBuffers(int first, int last, float* vertices, int vertexStride, float* normals,
                                     int normalStride, float* texCoords, int texStride, const VTColorLegend* legend,
                                     bool smooth, int* count) const {
    if (count) *count = 0;
    Geometry geo;
    if (!vertices || !normals || !geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return false;
    const bool fringes = texCoords && legend;
    const VTubyte mask = fringes ? 11 : 9;
    Coloring color;
    if (fringes) color = FringeColoring(this, legend);
    int written = 0;
    for (int p = first; p <= last; ++p) {
        if (GetPolygonFlag(p) & mask) continue;
        int start, size;
        if (!geo.Polygon(p, &start, &size)) continue;
        for (int k = 0; k < size; ++k) {
            const int node = geo.connects[start + k];
            const VTVector& v = geo.nodes[node];
            vertices[0] = v.x;
            vertices[1] = v.y;
            vertices[2] = v.z;
            vertices += vertexStride;
            NormalFloats(geo, node, p, smooth, normals);
            normals += normalStride;
            if (fringes) {
                const int i = color.perPolygon() ? p : color.mapping == 1 ? node : start + k;
                legend->GetTexCoord(ColorIndexAt(color.indices, i), &texCoords[0], &texCoords[1]);
                texCoords[2] = 0.0f;
                texCoords += texStride;
            }
        }
        ++written;
    }
    if (count) *count = written;
    return true;
}

bool VTPart::DrawSurfaceVBO(VTDrawContext* dc, const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    if (!dc || !a || !DrawBuffers(this, dc, vs, nullptr, a->GetGeneral().smooth, 13)) return false;
    dc->SetTexture2D(false);
    return true;
}

bool VTPart::DrawFringeSurfaceVBO(VTDrawContext* dc, const VTColorLegend* legend, bool smooth,
                                  const VTViewSettings* vs) {
    return dc && legend && DrawBuffers(this, dc, vs, legend, smooth, 15);
}

// ---------------------------------------------------------------------------
// Surfaces

bool VTPart::DrawUniformSurface(VTDrawContext* dc, const VTViewSettings* vs, int lod) {
    const PA* a = GetPartAttributes();
    if (!dc || !a || !m_pPartIFS) return false;
    const int size = m_pPartIFS->GetPolygonSize();
    Geometry geo;
    bool isLOD = false;
    const bool tex = ApplyTextureMapping(dc) != 0;
    if (!SourceGeometry(this, vs, tex ? 0 : lod, true, &geo, &isLOD)) {
        dc->SetTexture2D(false);
        // A missing level of detail counts as drawn.
        return isLOD || (size == 3 || size == 4);
    }
    const int srcSize = geo.ifs->GetPolygonSize();
    if (srcSize != 3 && srcSize != 4) {
        dc->SetTexture2D(false);
        return false;
    }
    const bool smooth = a->GetGeneral().smooth;
    DrawUniform(this, dc, geo, isLOD, 13, smooth, ByteNormals(vs), tex, Coloring());
    dc->SetTexture2D(false);
    return true;
}

bool VTPart::DrawSurface(VTDrawContext* dc, const VTViewSettings* vs, int lod) {
    const PA* a = GetPartAttributes();
    if (!dc || !a || GetNumPolygons() < 1) return true;
    if (vs && vs->GetRenderSettings()->GetUseVertexBuffers() && lod == 0 && DrawSurfaceVBO(dc, vs)) return true;
    if (DrawUniformSurface(dc, vs, lod)) return true;
    const bool expansions = HasExpansions(this);
    if (expansions && m_pPartIFS->GetPolygonSize() == 2) {
        const VTDataFEMElements* elements = m_pDataPart->GetElements();
        DrawExpandedElements(dc, elements->GetElementExpansion(), vs, nullptr);
        return true;
    }
    const bool tex = ApplyTextureMapping(dc) != 0;
    Geometry geo;
    bool isLOD = false;
    if (!SourceGeometry(this, vs, lod, !tex && !expansions, &geo, &isLOD)) {
        dc->SetTexture2D(false);
        return true;
    }
    const PA::General& g = a->GetGeneral();
    dc->SetLineWidth(g.polygonLineWidth);
    dc->SetPointSize(g.polygonPointSize);
    const Coloring none;
    {
        PolygonBatcher batcher(this, geo, isLOD ? 0 : 13, g.smooth, ByteNormals(vs), tex, dc, none);
        for (int p = 0; p < geo.NumPolygons(); ++p) batcher.Add(p);
        batcher.Finish(Expansions(this));
    }
    dc->SetTexture2D(false);
    return true;
}

bool VTPart::DrawSurfacePolygons(VTDrawContext* dc, const VTIntArray& polygons, const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    Geometry geo;
    if (!dc || !a || !geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return true;
    const bool tex = ApplyTextureMapping(dc) != 0;
    const PA::General& g = a->GetGeneral();
    dc->SetLineWidth(g.polygonLineWidth);
    dc->SetPointSize(g.polygonPointSize);
    const Coloring none;
    {
        PolygonBatcher batcher(this, geo, 13, g.smooth, ByteNormals(vs), tex, dc, none);
        for (int i = 0; i < polygons.GetNumItems(); ++i) batcher.Add(polygons[i]);
        batcher.Finish(Expansions(this));
    }
    dc->SetTexture2D(false);
    return true;
}

bool VTPart::DrawFringeSurface(VTDrawContext* dc, const VTColorLegend* legend, bool smooth,
                               const VTViewSettings* vs) {
    const PA* a = GetPartAttributes();
    if (!dc || !a || GetNumPolygons() < 1) return true;
    if (vs && vs->GetRenderSettings()->GetUseVertexBuffers() && DrawFringeSurfaceVBO(dc, legend, smooth, vs))
        return true;
    Geometry geo;
    if (!geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return true;
    const Coloring color = FringeColoring(this, legend);
    const bool bytes = ByteNormals(vs);
    if (DrawUniform(this, dc, geo, false, 15, smooth, bytes, false, color)) return true;
    const bool expansions = HasExpansions(this);
    if (expansions && m_pPartIFS->GetPolygonSize() == 2) {
        DrawExpandedElements(dc, m_pDataPart->GetElements()->GetElementExpansion(), vs, legend);
        return true;
    }
    PolygonBatcher batcher(this, geo, 15, smooth, bytes, false, dc, color);
    for (int p = 0; p < geo.NumPolygons(); ++p) batcher.Add(p);
    batcher.Finish(Expansions(this));
    return true;
}

bool VTPart::DrawFringeSurfacePolygons(VTDrawContext* dc, const VTColorLegend* legend, bool smooth,
                                       const VTViewSettings* vs, const VTIntArray& polygons) {
    Geometry geo;
    if (!dc || !geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return true;
    const Coloring color = FringeColoring(this, legend);
    PolygonBatcher batcher(this, geo, 15, smooth, ByteNormals(vs), false, dc, color);
    for (int i = 0; i < polygons.GetNumItems(); ++i) batcher.Add(polygons[i]);
    batcher.Finish(Expansions(this));
    return true;
}

// ---------------------------------------------------------------------------
// Edges and points

namespace {

// Edges whose type byte at their start has the bit; points for one-node
// polygons. Polygons smaller than minSize are left out. One line per draw
// when asked.
void DrawEdgeLines(VTDrawContext* dc, const VTPart* part, const Geometry& geo, VTubyte bit, VTubyte mask,
                   bool oneAtATime, const Coloring& color, int minSize = 1) {
    const VTubyte* types = geo.ifs->GetEdgeTypes();
    const int numTypes = geo.ifs->GetNumEdgeTypes();
    if (!types) return;
    VertexStream stream(dc, color.StreamAttributes(), false);
    auto vertex = [&](int c) {
        color.Vertex(c, geo.connects[c], stream);
        stream.Vertex(geo.Node(c));
    };
    for (int p = 0; p < geo.NumPolygons(); ++p) {
        if (mask && (part->GetPolygonFlag(p) & mask)) continue;
        int start, size;
        if (!geo.Polygon(p, &start, &size) || start + size > numTypes || size < minSize) continue;
        if (size == 1) {
            if (!(types[start] & bit)) continue;
            stream.Begin(GL_POINTS);
            color.Polygon(p, stream);
            vertex(start);
            stream.End();
            continue;
        }
        const int edges = size == 2 ? 1 : size;
        for (int k = 0; k < edges; ++k) {
            if (!(types[start + k] & bit)) continue;
            stream.Begin(GL_LINES);
            color.Polygon(p, stream);
            vertex(start + k);
            vertex(start + (k + 1) % size);
            if (oneAtATime) stream.End();
        }
    }
}

}  // namespace

bool VTPart::DrawEdges(VTDrawContext* dc, const VTViewSettings* vs, bool outline, int lod, bool undeformed) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return true;
    Geometry geo;
    bool isLOD = false;
    if (undeformed) {
        if (!geo.Set(m_pPartIFS, m_pDisplayNodes)) return true;
    } else if (!SourceGeometry(this, vs, lod, true, &geo, &isLOD)) {
        return true;
    }
    SetLineLighting(dc);
    dc->SetLineWidth(a->GetGeneral().lineWidth);
    dc->SetLineSmooth(vs && vs->GetDrawSettings()->GetSmoothLines());
    const bool oaat = vs && vs->GetRenderSettings()->GetDrawLinesOneAtATime();
    DrawEdgeLines(dc, this, geo, outline ? 2 : 1, isLOD ? 0 : 13, oaat, Coloring());
    if (IsFaded(dc)) dc->SetBlending(false);
    return true;
}

bool VTPart::DrawMeshLines(VTDrawContext* dc, const VTViewSettings* vs, bool outline, bool undeformed,
                           bool twoNodePolygons, int lineWidth, const VTubyte* rgb) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return true;
    Geometry geo;
    if (!geo.Set(m_pPartIFS, undeformed ? m_pDisplayNodes : GetCurrentNodes(nullptr))) return true;
    if (!geo.ifs->GetEdgeTypes()) return true;
    const PA::General& g = a->GetGeneral();
    const VTDrawSettings* ds = vs ? vs->GetDrawSettings() : nullptr;
    const VTColorUbyte white(255, 255, 255);
    const VTColorUbyte& meshColor = ds ? ds->GetMeshColor() : white;
    dc->SetLighting(false);
    if (rgb) {
        glColor3ub(rgb[0], rgb[1], rgb[2]);
    } else if (outline && g.outlineMeshPartColor) {
        const VTColor& c = a->GetMaterial().diffuseFront;
        glColor3f(c.red, c.green, c.blue);
    } else {
        const VTColorUbyte& c = outline && ds ? ds->GetOutlineMeshColor() : meshColor;
        glColor3ub(c.red, c.green, c.blue);
    }
    SetLineLighting(dc);
    dc->SetDepthFunc(GL_LEQUAL);
    dc->SetLineWidth(lineWidth > 0 ? lineWidth : g.meshLineWidth);
    dc->SetLineStipple(g.lineStipple);
    VTVector lift;
    dc->GetDepthOffsetVector(ds ? ds->GetMeshLiftFactor() : 0.0f, lift);
    glPushMatrix();
    glTranslatef(lift.x, lift.y, lift.z);
    dc->UpdateModelViewMatrix();
    if (g.shrunkenElements) {
        // The edges of the shrunken elements in the mesh colour, unfringed.
        const float color[3] = {meshColor.red / 255.0f, meshColor.green / 255.0f, meshColor.blue / 255.0f};
        DrawShrunkenElements(dc, color, true, true);
    } else {
        const bool oaat = vs && vs->GetRenderSettings()->GetDrawLinesOneAtATime();
        DrawEdgeLines(dc, this, geo, outline ? 2 : 1, a->GetDrawFringeColors() ? 11 : 9, oaat, Coloring(),
                      twoNodePolygons ? 2 : 3);
    }
    glPopMatrix();
    dc->UpdateModelViewMatrix();
    dc->SetDepthFunc(GL_LESS);
    dc->SetLineStipple(0);
    if (IsFaded(dc)) dc->SetBlending(false);
    return true;
}

bool VTPart::DrawUndeformedMesh(VTDrawContext* dc, const VTViewSettings* vs) {
    const VTDisplayNodes* moved = m_pDisplacements ? m_pDisplacements->GetDisplayNodes() : nullptr;
    const VTFrameSet* fs = GetFrameSet();
    if (!dc || !moved || !moved->GetNodeArray() || !fs) return true;
    const VTColorUbyte& c = const_cast<VTFrameSet*>(fs)->GetAttributes()->m_undeformedColor;
    const VTubyte rgb[3] = {c.red, c.green, c.blue};
    return DrawMeshLines(dc, vs, false, true, true, 0, rgb);
}

bool VTPart::DrawFringeEdges(VTDrawContext* dc, const VTViewSettings* vs, const VTColorLegend* legend,
                             bool outline) {
    const PA* a = GetPartAttributes();
    Geometry geo;
    if (!dc || !a || !geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return true;
    SetLineLighting(dc);
    dc->SetLineWidth(a->GetGeneral().lineWidth);
    dc->SetLineSmooth(vs && vs->GetDrawSettings()->GetSmoothLines());
    Coloring color;
    color.legend = legend;
    color.texture = legend && legend->IsActive();
    color.indices = VTPartScalarResult::GetNodeColorIndices(m_pScalarResult);
    color.mapping = 1;
    const bool oaat = vs && vs->GetRenderSettings()->GetDrawLinesOneAtATime();
    DrawEdgeLines(dc, this, geo, outline ? 2 : 1, 15, oaat, color);
    if (IsFaded(dc)) dc->SetBlending(false);
    return true;
}

namespace {

// The scalar filter of node points: a node is drawn when its value (beyond
// the values: undefined) passes the filter.
struct NodeFilter {
    const VTFloatArray* values;
    vtpartdraw::ScalarFilter filter;

    bool Passes(int node) const {
        return filter.Passes(node < values->GetNumItems() ? (*values)[node] : FLT_MAX);
    }
};

void DrawNodePoints(VTDrawContext* dc, const VTDisplayNodes* nodes, const VTPartIFS* ifs, bool referencedOnly,
                    const Coloring& color, const NodeFilter* filter = nullptr) {
    const VTVectorArray* array = nodes ? nodes->GetNodeArray() : nullptr;
    if (!array || !array->GetData()) return;
    const VTubyte* types = ifs && referencedOnly ? ifs->GetNodeTypes() : nullptr;
    const int numTypes = ifs ? ifs->GetNumNodeTypes() : 0;
    const int n = array->GetNumItems();
    VertexStream stream(dc, color.StreamAttributes(), false);
    stream.Begin(GL_POINTS);
    for (int i = 0; i < n; ++i) {
        if (types && (i >= numTypes || !(types[i] & 1))) continue;
        if (filter && !filter->Passes(i)) continue;
        color.Vertex(i, i, stream);
        stream.Vertex(array->GetData()[i]);
    }
    stream.End();
}

}  // namespace

bool VTPart::DrawPoints(VTDrawContext* dc, bool referencedOnly, int lod) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return true;
    const VTDisplayNodes* nodes = GetCurrentNodes(nullptr);
    const VTPartIFS* ifs = m_pPartIFS;
    if (lod > 0) {
        const VTPartLOD* level = GetLOD(lod - 1);
        if (!level) return true;
        nodes = level->GetDisplayNodes();
        ifs = level->GetSurface();
    }
    dc->SetPointSize(a->GetGeneral().pointSize);
    SetLineLighting(dc);
    DrawNodePoints(dc, nodes, ifs, referencedOnly, Coloring());
    return true;
}

bool VTPart::DrawFringePoints(VTDrawContext* dc, const VTColorLegend* legend, bool referencedOnly) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return true;
    dc->SetPointSize(a->GetGeneral().pointSize);
    SetLineLighting(dc);
    Coloring color;
    color.legend = legend;
    color.texture = legend && legend->IsActive();
    color.indices = VTPartScalarResult::GetNodeColorIndices(m_pScalarResult);
    color.mapping = 1;
    // With the result's filter on, only the nodes whose value passes it; the
    // referenced-only display keeps them all unless the part is filtered.
    const VTFrameSet* fs = GetFrameSet();
    const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(m_pScalarResult);
    const bool filtered = fs && data && m_pScalarResult && ((m_uFlagSummary & FLAG_FILTERED) || !referencedOnly);
    VTResultID id = m_pScalarResult ? m_pScalarResult->GetResultID() : VTResultID();
    const NodeFilter filter{filtered ? data->GetValues(1) : nullptr,
                            vtpartdraw::ScalarFilter(filtered ? fs->GetScalarSettings(id) : nullptr)};
    DrawNodePoints(dc, GetCurrentNodes(nullptr), m_pPartIFS, referencedOnly, color,
                   filter.values && filter.filter.on ? &filter : nullptr);
    return true;
}
