// Drawing of a part in one view: the passes in their order, the surface pass
// by style with and without fringes, fading, texture mapping and the
// depth-only and polygon-list passes the frame uses.
#include <cmath>

#include "VTOColorLegend.h"
#include "VTOImage.h"
#include "VTODrawContext.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOMaterial.h"
#include "VTOPart.h"
#include "VTOPartDrawCommon.h"
#include "VTOPartResults.h"
#include "VTORenderContext.h"
#include "VTOShaderProgram.h"
#include "VTOViewSettings.h"

using vtpartdraw::Geometry;
using vtpartdraw::VertexStream;

namespace {

// Short name for the attribute type, whose style and fringe constants are used throughout.
typedef VTFrameSetPartAttributes PA;

// The style drawn: the part's own or the view's, replaced by the move-as
// mode while the view is navigated. -1 draws nothing (move-as BOX).
int StyleFor(const VTPart* part, const VTViewSettings* vs, bool moving, bool* moveMode) {
    // The view's draw-style override is handed to the part, which picks between it and its own
    // style.
    const int override = vs ? vs->GetPartAttributes()->GetDrawStyle() : VTViewPartAttributes::NO_OVERRIDE;
    int style = part->GetDrawStyle(override);
    const int moveAs = vs ? vs->GetMoveAsMode() : 0;
    // moveMode tells the caller that the move-as mode replaced the style, so Draw skips its
    // overlays.
    if (moveMode) *moveMode = moving && moveAs != 0;
    if (moving && moveAs != 0) {
        switch (moveAs) {
            // Move-as 2 draws points, 3 lines, and any other nonzero value the outline.
            case 1: return -1;
            case 2: return PA::POINTS;
            case 3: return PA::LINES;
            default: return PA::OUTLINE;
        }
    }
    return style;
}

// The transformation of the part pushed for the time of a pass; with
// swapFront a mirroring matrix flips the front face until the end.
class PartTransform {
public:
    // Pushes the part's matrix for the lifetime of the object, and the destructor pops it. A part
    // without a matrix only clears the context's part matrix.
    PartTransform(VTDrawContext* dc, const VTPart* part, bool swapFront)
        : m_dc(dc), m_pushed(false), m_swapped(false) {
        VTMatrix4 matrix;
        if (!part->GetTransformationMatrix(&matrix)) {
            dc->SetPartMatrix(nullptr);
            return;
        }
        glPushMatrix();
        glMultMatrixf(matrix.m);
        dc->UpdateModelViewMatrix();
        dc->SetPartMatrix(&matrix);
        m_pushed = true;
        if (!swapFront) return;
        // The expression is the determinant of the upper 3x3 block. A value at or below zero means
        // a mirroring matrix, which reverses polygon winding; for example, a scale of (-1,1,1)
        // gives -1 and swaps the front face.
        const float* m = matrix.m;
        // Columns 0, 1, 2 are the transformed axes.
        const float triple = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                             m[2] * (m[4] * m[9] - m[5] * m[8]);
        if (triple <= 0.0f) {
            GLint front = GL_CCW;
            glGetIntegerv(GL_FRONT_FACE, &front);
            // The old front face is kept so that the destructor restores it.
            m_front = front;
            dc->SetFrontFaceClockwise(front == GL_CCW);
            m_swapped = true;
        }
    }
    ~PartTransform() {
        if (m_swapped) m_dc->SetFrontFaceClockwise(m_front != GL_CCW);
        if (m_pushed) {
            glPopMatrix();
            m_dc->UpdateModelViewMatrix();
        }
        // The part matrix is cleared whether or not a matrix was pushed.
        m_dc->SetPartMatrix(nullptr);
    }

private:
    VTDrawContext* m_dc;
    bool m_pushed;
    bool m_swapped;
    GLint m_front = GL_CCW;
};

// A translation toward the eye by the draw context's depth offset vector.
class Lift {
public:
    // The factor scales the context's depth offset vector. The destructor pops only what the
    // constructor pushed.
    Lift(VTDrawContext* dc, float factor, bool on) : m_dc(dc), m_on(on) {
        if (!on) return;
        VTVector v;
        dc->GetDepthOffsetVector(factor, v);
        glPushMatrix();
        glTranslatef(v.x, v.y, v.z);
        dc->UpdateModelViewMatrix();
    }
    ~Lift() {
        if (!m_on) return;
        glPopMatrix();
        m_dc->UpdateModelViewMatrix();
    }

private:
    VTDrawContext* m_dc;
    bool m_on;
};

void ColorFrom(const VTColor& c, float alpha) { glColor4f(c.red, c.green, c.blue, alpha); }

// The material of the part: the frame set's compiled list for an FE part
// index, else (other kinds, or an index past the lists) from the attributes.
void ApplyPartMaterial(VTDrawContext* dc, const VTPart* part, const PA* a) {
    // Kind 0 with an index inside the compiled lists and a nonzero list ID uses that list; any
    // other case applies the attributes' material.
    if (part->GetKind() == 0) {
        VTFrameSetDisplayLists* lists = dc->GetCurrentFrameSetDisplayLists();
        const int index = part->GetIndex();
        if (lists && index >= 0 && index < lists->GetMaterialLists().GetNumLists() &&
            lists->GetMaterialLists().GetID(index) != 0) {
            lists->GetMaterialLists().Use(index);
            return;
        }
    }
    a->ApplyMaterial();
}

// Passes the surface pass of a style in the given order.
bool SurfacePass(VTPart* part, VTDrawContext* dc, const VTViewSettings* vs, bool moving, int lod,
                 const VTIntArray* polygons) {
    const PA* a = part->GetPartAttributes();
    const bool itemColors = part->GetEffectiveFringesType() == PA::FRINGES_ITEM_COLORS;
    // The fringe path is taken when fringe colours are on, or when the effective type is item
    // colours even with fringe colours off.
    if (a->GetDrawFringeColors() || itemColors) return part->DrawWithFringes(dc, vs, moving, polygons);
    return part->DrawWithoutFringes(dc, vs, moving, lod, polygons);
}

}  // namespace

// AUTO resolves to item colours when the part has them, otherwise to the result; a part without
// attributes counts as result.
int VTPart::GetEffectiveFringesType() const {
    const PA* a = GetPartAttributes();
    const int type = a ? a->GetFringesType() : FRINGES_RESULT;
    if (type == FRINGES_AUTO) return m_pItemColors ? FRINGES_ITEM_COLORS : FRINGES_RESULT;
    return type;
}

// Gives the colour indices and writes their mapping; the mapping is 99 whenever no indices are
// found.
const VTUshortArray* VTPart::GetFringeColorIndices(int* mapping) const {
    const int type = GetEffectiveFringesType();
    const VTUshortArray* indices = nullptr;
    int map = 99;
    if (type == FRINGES_RESULT) {
        // The result type uses the scalar result's own mapping and its own indices; node average
        // always uses mapping 1.
        map = m_pScalarResult ? m_pScalarResult->GetResultMapping() : 99;
        indices = VTPartScalarResult::GetOwnColorIndices(m_pScalarResult);
    } else if (type == FRINGES_NODE_AVERAGE) {
        map = 1;
        indices = VTPartScalarResult::GetNodeColorIndices(m_pScalarResult);
    } else if (type == FRINGES_ITEM_COLORS && m_pItemColors) {
        // Item colours: one index per polygon.
        map = 6;
        // An empty item colour array counts as no indices.
        indices = m_pItemColors->GetColorIndices().GetNumItems() > 0 ? &m_pItemColors->GetColorIndices() : nullptr;
    }
    if (!indices) map = 99;
    if (mapping) *mapping = map;
    return indices;
}

// out is zeroed first, so any failure returns the zero vector. Displayed centres use the current
// node array; otherwise the node coordinates are fetched with false.
VTVector& VTPart::GetPolygonCenter(VTVector* out, int polygon, bool displayed) const {
    out->Set(0.0f, 0.0f, 0.0f);
    if (displayed) {
        GetPolygonCenters(out, polygon, 1);
        return *out;
    }
    if (!m_pPartIFS || polygon < 0 || polygon >= m_pPartIFS->GetNumPolygons()) return *out;
    const int size = m_pPartIFS->GetPolygonNumNodes(polygon);
    const int* nodes = m_pPartIFS->GetPolygon(polygon);
    if (size < 1 || !nodes) return *out;
    VTVector sum(0.0f, 0.0f, 0.0f);
    for (int k = 0; k < size; ++k) {
        VTVector p;
        // One node without a coordinate gives zero, not the partial sum.
        if (!GetNodeCoordinate(&p, nodes[k], false)) return *out;
        sum += p;
    }
    *out = sum / static_cast<float>(size);
    return *out;
}

// Gives the number of centres written, clamped to the polygons there are. Example: 10 polygons,
// first 8 and count 5 give 2.
int VTPart::GetPolygonCenters(VTVector* out, int first, int count) const {
    const int numPolygons = m_pPartIFS ? m_pPartIFS->GetNumPolygons() : 0;
    if (!out || first < 0 || count < 1 || first >= numPolygons) return 0;
    if (count > numPolygons - first) count = numPolygons - first;
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTIFS* ifs = m_pPartIFS->GetIFS();
    const int* connects = ifs->GetConnects().GetData();
    const VTVector* points = coords ? coords->GetData() : nullptr;
    const unsigned numPoints = coords ? unsigned(coords->GetNumItems()) : 0u;
    // Polygons outside the surface's arrays or with a node outside the
    // coordinates get the zero vector.
    for (int j = 0; j < count; ++j) {
        VTVector& c = out[j];
        c.Set(0.0f, 0.0f, 0.0f);
        int start, size;
        if (!points || !ifs->GetPolygonRange(first + j, &start, &size)) continue;
        const int* nodes = connects + start;
        VTVector sum(0.0f, 0.0f, 0.0f);
        int k = 0;
        // The unsigned cast turns a negative index into a large one, so one comparison checks both
        // bounds. The loop stops at the first bad node, and k below size then keeps the zero.
        for (; k < size && unsigned(nodes[k]) < numPoints; ++k) sum += points[nodes[k]];
        if (k == size) c = sum / static_cast<float>(size);
    }
    return count;
}

// Projects the part's bounding box; gives false without a surface or a valid box.
bool VTPart::GetProjectedPixelCount(VTDrawContext* dc, const VTPlane& nearPlane, int* pixels) const {
    if (!dc || !pixels || !m_pPartIFS) return false;
    VTBoundingBox box;
    if (!GetBoundingBox(&box, 0, false, true) || !box.IsValid()) return false;
    return box.GetProjectedPixelArea(*dc, nearPlane, pixels);
}

// Faded means: highlight mode 2 or 3, the part not highlighted itself or by its attributes, and
// the context reporting a highlight in the frame.
bool VTPart::IsFaded(VTDrawContext* dc) const {
    const VTFrameSet* fs = GetFrameSet();
    const PA* a = GetPartAttributes();
    if (!fs || !a || !dc) return false;
    const int mode = const_cast<VTFrameSet*>(fs)->GetAttributes()->m_iPartHighlightMode;
    if (mode != 2 && mode != 3) return false;
    if (m_bHighlighted || a->GetGeneral().highlight) return false;
    return dc->GetHighlightInFrame();
}

// Lines are drawn unlit unless the part is faded; faded lines are lit and blended with a material
// of alpha 0.4.
void VTPart::SetLineLighting(VTDrawContext* dc) const {
    if (!IsFaded(dc)) {
        dc->SetLighting(false);
        return;
    }
    const PA* a = GetPartAttributes();
    dc->SetLighting(true);
    dc->SetBlending(true);
    VTVector view;
    // One normal facing the viewer serves every following line vertex, so all the lines are lit
    // alike.
    if (dc->GetViewDirection(view)) glNormal3f(-view.x, -view.y, -view.z);
    dc->SetColorMaterial(false);
    VTColor c = a->GetMaterial().diffuseFront;
    // With fringe colours on, faded lines take the all-undefined colour instead of the diffuse
    // colour.
    if (a->GetDrawFringeColors()) {
        const VTColorUbyte& u = a->GetFringes().allUndefinedColor;
        c = VTColor(u.red / 255.0f, u.green / 255.0f, u.blue / 255.0f);
    }
    const GLfloat color[4] = {c.red, c.green, c.blue, 0.4f};
    const GLfloat specular[4] = {0.4f, 0.4f, 0.4f, 0.4f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.4f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, color);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10.0f);
}

// Gives 1 when planar texture coordinates are set up. Gives 0 with texturing off, when the context
// fails to apply the texture, with environment mapping (after the texture is applied) or without a
// bounding box.
int VTPart::ApplyTextureMapping(VTDrawContext* dc) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return 0;
    const PA::Texture& t = a->GetTexture();
    if (!t.enabled) return 0;
    // The frame set keeps one texture per engine image, at the image's
    // place in the image manager; an image no longer managed has none.
    const VTRGBImage* image = t.image;
    const int textureIndex = image ? image->GetManagerIndex() : -1;
    if (!dc->ApplyPartTexture(true, t.environmentMapping, t.decal, t.filterNearest, t.wrapMode, textureIndex))
        return 0;
    if (t.environmentMapping) return 0;
    VTBoundingBox box;
    if (!GetBoundingBox(&box, 0, true, true)) return 0;
    VTVector scale = t.modelScale;
    // With keepAspect, every axis is scaled by one over the box diagonal; a 3x4x0 box has diagonal
    // 5 and scale 0.2. Otherwise each axis gets one over its extent, and a flat axis gets 0.
    if (t.autoModelScale) {
        const VTVector e(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
        if (t.keepAspect) {
            const float d = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
            const float s = VTFuzzyEqual(d, 0.0f) ? 1.0f : 1.0f / d;
            scale.Set(s, s, s);
        } else {
            scale.Set(VTFuzzyEqual(e.x, 0.0f) ? 0.0f : 1.0f / e.x, VTFuzzyEqual(e.y, 0.0f) ? 0.0f : 1.0f / e.y,
                      VTFuzzyEqual(e.z, 0.0f) ? 0.0f : 1.0f / e.z);
        }
        // With repeat wrapping, the texture is tiled tileFactor times across the box.
        if (t.wrapMode == VT_TEXTURE_WRAP_REPEAT) {
            scale.x *= t.tileFactor;
            scale.y *= t.tileFactor;
            scale.z *= t.tileFactor;
        }
    }
    dc->SetTexCoordScale(scale);
    dc->SetTexCoordMode(t.plane);
    dc->SetTexCoordBox(t.autoCoordBox ? box : t.coordBox);
    float factors[2] = {t.imageScaleI, t.imageScaleJ};
    // Example: a 200x100 image gives factors (0.5, 1).
    if (t.autoImageScale) {
        // Keep the image's aspect: the longer side spans the coordinates.
        factors[0] = factors[1] = 1.0f;
        const int w = image->GetWidth(), h = image->GetHeight();
        if (w > 0 && h > 0) {
            if (h < w) factors[0] *= float(h) / float(w);
            if (h > w) factors[1] *= float(w) / float(h);
        }
    }
    dc->SetTexCoordFactors(factors);
    return 1;
}

// Always gives true. The part's matrix and visual lift stay in effect for every pass. The surface
// pass runs only when surfacePass is set, then numeric values, then the overlays unless in move
// mode.
bool VTPart::Draw(VTDrawContext* dc, const VTViewSettings* vs, bool moving, bool surfacePass, int lod) {
    if (!dc || !m_pPartIFS) return true;
    const PA* a = GetPartAttributes();
    if (!a || !a->GetVisible()) return true;
    bool moveMode = false;
    const int style = StyleFor(this, vs, moving, &moveMode);
    if (style < 0) return true;
    const PA::General& g = a->GetGeneral();
    VTFrameSet* fs = GetFrameSet();
    const VTFrameSetAttributes* fsa = fs ? fs->GetAttributes() : nullptr;
    // Highlighting needs a nonzero highlight mode in the frame set.
    const bool highlight = fsa && fsa->m_iPartHighlightMode != 0 && (m_bHighlighted || g.highlight);
    const bool surfaceStyle = style == PA::SURFACE;
    const bool mesh = surfaceStyle && g.mesh;
    const bool outlineMesh = surfaceStyle && g.outlineMesh;
    const bool undeformed = surfaceStyle && fsa && fsa->m_bShowUndeformedModel;
    const bool contours = a->GetFringes().contourLines;
    const bool vectors = a->GetDrawVectors();
    const VTRenderSettings* rs = vs ? vs->GetRenderSettings() : nullptr;
    const VTDrawSettings* ds = vs ? vs->GetDrawSettings() : nullptr;
    // Polygon offset pushes the filled surface back, and is turned on only for the surface style
    // when some overlay is drawn over it.
    const bool offset = surfaceStyle && rs && rs->GetPolygonOffset() &&
                        (mesh || outlineMesh || undeformed || contours || vectors || highlight);

    // Both objects are destroyed at return in reverse order, so the lift is popped before the part
    // matrix.
    PartTransform transform(dc, this, true);
    Lift priority(dc, ds ? ds->GetVisualPriorityLiftFactor() : 0.0f, g.visualPriority);
    if (offset) dc->SetPolygonOffset(true);

    if (surfacePass) {
        if (g.backfaceCulling) {
            glCullFace(GL_BACK);
            glEnable(GL_CULL_FACE);
        }
        // A faded part uses stipple pattern 8 instead of its own.
        dc->SetPolygonStipple(IsFaded(dc) ? 8 : g.polygonStipple);
        dc->SetLineStipple(g.lineStipple);
        // Shrunken elements replace the surface pass only in the surface and lines styles.
        if (!g.shrunkenElements || (style != PA::SURFACE && style != PA::LINES)) {
            const bool lifted = style == PA::HIDDEN_LINES || style == PA::NONE;
            Lift lift(dc, ds ? ds->GetMeshLiftFactor() : 0.0f, lifted);
            // The edges meet the part's own depth-only pass: its lines and
            // points lie at their very depth (polygon offset pushes back
            // filled polygons only).
            if (lifted) dc->SetDepthFunc(GL_LEQUAL);
            SurfacePass(this, dc, vs, moving, lod, nullptr);
            if (lifted) dc->SetDepthFunc(GL_LESS);
        } else {
            const VTColor& c = a->GetMaterial().ambientFront;
            const float rgb[3] = {c.red, c.green, c.blue};
            DrawShrunkenElements(dc, rgb, style == PA::LINES, !a->GetDrawFringeColors());
        }
        dc->SetPolygonStipple(VTDrawContext::POLYGON_STIPPLE_OFF);
        dc->SetLineStipple(0);
        // Second-surface edges are drawn only when the frame set asks for the complement mesh.
        if (m_pSecondSurface && fsa && fsa->m_bComplementMesh) DrawSecondSurfaceEdges(dc, vs);
        if (g.backfaceCulling) glDisable(GL_CULL_FACE);
    }
    // Numeric values are drawn outside the surface pass and in move mode too.
    if (a->GetFringes().numericValues) {
        const VTColorLegend* legend = GetColorLegend();
        if (legend) DrawNumericValues(dc, legend, g.showReferencedNodesOnly, vs);
    }
    if (!moveMode) {
        if (GetNumElementResults() > 0) DrawElementResults(dc, vs);
        if (mesh) DrawMeshLines(dc, vs, false, false, false);
        if (outlineMesh) DrawMeshLines(dc, vs, true, false, false);
        if (undeformed) DrawUndeformedMesh(dc, vs);
        if (vectors) DrawVectors(dc, m_pScalarResult ? GetColorLegend() : nullptr);
        if (g.drawNormals) DrawNormals(dc);
        if (highlight) DrawHighlight(dc, vs);
        if (g.nodeLabelType != 0) DrawNodeLabels(dc, true, g.nodeLabelType, vs);
        if (g.elementLabelType != 0) DrawElementLabels(dc, g.elementLabelType, vs);
        DrawSelectionMarks(dc, vs);
        if (contours) DrawContourLines(dc, vs);
    }
    if (offset) dc->SetPolygonOffset(false);
    return true;
}

// Draws only the listed polygons, with the part's matrix but no lift, offset, culling or stipple;
// move-as is ignored.
bool VTPart::DrawPolygonList(VTDrawContext* dc, const VTViewSettings* vs, const VTIntArray& polygons) {
    if (!dc || !m_pPartIFS) return true;
    const PA* a = GetPartAttributes();
    if (!a || !a->GetVisible()) return true;
    const PA::General& g = a->GetGeneral();
    const int style = StyleFor(this, vs, false, nullptr);
    PartTransform transform(dc, this, true);
    if (!g.shrunkenElements || (style != PA::SURFACE && style != PA::LINES)) {
        SurfacePass(this, dc, vs, false, 0, &polygons);
    } else {
        const VTColor& c = a->GetMaterial().ambientFront;
        const float rgb[3] = {c.red, c.green, c.blue};
        DrawShrunkenElements(dc, rgb, style == PA::LINES, !a->GetDrawFringeColors());
    }
    return true;
}

// Writes positions only. Polygons with any flag bit in the mask are skipped; 13 leaves out bit
// value 2, so without fringe colours polygons carrying only that flag are still drawn.
bool VTPart::DrawDepthOnly(VTDrawContext* dc) {
    const PA* a = GetPartAttributes();
    if (!dc || !a || !a->GetVisible()) return true;
    Geometry geo;
    if (!geo.Set(m_pPartIFS, GetCurrentNodes(nullptr))) return true;
    PartTransform transform(dc, this, false);
    dc->SetLighting(false);
    const VTubyte mask = a->GetDrawFringeColors() ? 15 : 13;
    // Positions only, in batches; polygons of more than four nodes alone.
    VertexStream stream(dc, 0, false);
    for (int p = 0; p < geo.NumPolygons(); ++p) {
        if (GetPolygonFlag(p) & mask) continue;
        int start, size;
        if (!geo.Polygon(p, &start, &size)) continue;
        // Larger polygons end the current batch and are drawn alone in immediate mode.
        if (size > 4) {
            stream.End();
            glBegin(GL_POLYGON);
            for (int k = 0; k < size; ++k) stream.Immediate(geo.Node(start + k));
            glEnd();
            continue;
        }
        // The number of nodes picks the primitive: 1 points, 2 lines, 3 triangles, 4 quads.
        stream.Begin(size == 1 ? GL_POINTS : size == 2 ? GL_LINES : size == 3 ? GL_TRIANGLES : GL_QUADS);
        for (int k = 0; k < size; ++k) stream.Vertex(geo.Node(start + k));
    }
    stream.End();
    return true;
}

// The current colour comes from the front ambient colour, with front alpha scaled from 0–255 to
// 0–1.
bool VTPart::DrawWithoutFringes(VTDrawContext* dc, const VTViewSettings* vs, bool moving, int lod,
                                const VTIntArray* polygons) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return false;
    dc->SetColorMaterial(false);
    const PA::Material& m = a->GetMaterial();
    ColorFrom(m.ambientFront, m.alphaFront / 255.0f);
    const int style = StyleFor(this, vs, moving, nullptr);
    const PA::General& g = a->GetGeneral();
    switch (style) {
        case PA::SURFACE:
            dc->SetLighting(g.lighting);
            dc->SetSmoothShading(g.smooth);
            if (g.lighting) ApplyPartMaterial(dc, this, a);
            // Uses the polygon list when one is given, else the whole surface at the given level
            // of detail.
            return polygons ? DrawSurfacePolygons(dc, *polygons, vs) : DrawSurface(dc, vs, lod);
        case PA::POINTS:
            dc->SetLighting(false);
            dc->SetSmoothShading(false);
            return DrawPoints(dc, g.showReferencedNodesOnly, lod);
        case PA::LINES:
        case PA::OUTLINE:
        case PA::HIDDEN_LINES:
        case PA::NONE:
            dc->SetLighting(false);
            dc->SetSmoothShading(false);
            // Outline and none draw only outline edges.
            return DrawEdges(dc, vs, style == PA::OUTLINE || style == PA::NONE, lod, false);
        default:
            return true;
    }
}

// The colour material tracks ambient and diffuse, so the per-vertex fringe colours act as the
// material. Lighting is off when the front emissive red is about 1.
bool VTPart::DrawWithFringes(VTDrawContext* dc, const VTViewSettings* vs, bool moving,
                             const VTIntArray* polygons) {
    const PA* a = GetPartAttributes();
    if (!dc || !a) return false;
    int mapping = 99;
    const VTUshortArray* indices = GetFringeColorIndices(&mapping);
    dc->SetColorMaterial(true);
    dc->SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
    const PA::Material& m = a->GetMaterial();
    const PA::General& g = a->GetGeneral();
    const bool lit = g.lighting && !VTFuzzyEqual(m.emissiveFront.red, 1.0f);
    VTMaterial material;
    // The default part material is applied first, under the colour material.
    VTGetDefaultPartMaterial(-1, &material);
    material.Apply();
    const int style = StyleFor(this, vs, moving, nullptr);
    if (style < 0) {
        dc->SetColorMaterial(false);
        return true;
    }
    const int type = GetEffectiveFringesType();
    // The surface needs the indices from GetFringeColorIndices. Other styles need node indices and
    // a type other than item colours.
    const bool fringes = style == PA::SURFACE
                             ? indices != nullptr
                             : type != PA::FRINGES_ITEM_COLORS &&
                                   VTPartScalarResult::GetNodeColorIndices(m_pScalarResult) != nullptr;
    const VTColorLegend* legend = fringes ? GetColorLegend() : nullptr;
    bool ok = true;
    bool shader = false;
    if (legend) {
        const bool texture = legend->IsActive();
        // Shading is smooth if the part asks for it, or, without a legend texture, unless the
        // mapping is 2.
        const bool smooth = g.smooth || (!texture && mapping != 2);
        dc->SetSmoothShading(smooth);
        if (texture) {
            if (legend->HasTransparency()) {
                // Transparent levels let the part colour show through; lit,
                // the program shades the blend.
                if (lit) shader = UseTransparentLegendShader(dc, *a);
                ColorFrom(m.ambientFront, g.transparent ? m.alphaFront / 255.0f : 1.0f);
                dc->SetTextureModulate(false);
            } else {
                // An opaque legend draws on white and is modulated by the texture only when lit.
                glColor4ub(255, 255, 255, g.transparent ? m.alphaFront : 255);
                dc->SetTextureModulate(lit);
            }
            dc->BindFrameSetTexture(true, legend->GetTextureIndex());
        }
        switch (style) {
            case PA::SURFACE:
                dc->SetLighting(lit);
                ok = polygons ? DrawFringeSurfacePolygons(dc, legend, smooth, vs, *polygons)
                              : DrawFringeSurface(dc, legend, smooth, vs);
                break;
            case PA::POINTS:
                dc->SetLighting(false);
                ok = DrawFringePoints(dc, legend, g.showReferencedNodesOnly);
                break;
            case PA::LINES:
            case PA::OUTLINE:
            case PA::HIDDEN_LINES:
            case PA::NONE:
                dc->SetLighting(false);
                ok = DrawFringeEdges(dc, vs, legend, style == PA::OUTLINE || style == PA::NONE);
                break;
            default:
                break;
        }
        if (texture) dc->BindFrameSetTexture(false, -1);
    } else {
        // Without a legend, the part is drawn in the all-undefined colour.
        const VTColorUbyte& u = a->GetFringes().allUndefinedColor;
        glColor4ub(u.red, u.green, u.blue, g.transparent ? m.alphaFront : 255);
        switch (style) {
            case PA::SURFACE:
                dc->SetLighting(lit);
                dc->SetSmoothShading(g.smooth);
                ok = polygons ? DrawSurfacePolygons(dc, *polygons, vs) : DrawSurface(dc, vs, 0);
                break;
            case PA::POINTS:
                dc->SetLighting(false);
                ok = DrawPoints(dc, g.showReferencedNodesOnly, 0);
                break;
            case PA::LINES:
            case PA::OUTLINE:
            case PA::HIDDEN_LINES:
            case PA::NONE:
                dc->SetLighting(false);
                ok = DrawEdges(dc, vs, style == PA::OUTLINE || style == PA::NONE, 0, false);
                break;
            default:
                break;
        }
    }
    // The colour material is turned off again; program 10001 is ended only if it was started here
    // and is still in use.
    dc->SetColorMaterial(false);
    if (shader) {
        VTRenderContext* rc = dc->GetRenderContext();
        VTShaderProgramINPArray* programs = dc->GetShaderPrograms();
        VTShaderProgram* program = programs ? programs->GetByID(10001) : nullptr;
        if (program && program->IsInUse(rc)) program->EndUse(rc);
    }
    return ok;
}
