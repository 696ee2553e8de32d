// Overlays of a part: the labels of highlighted items and points, queued in
// the draw context's label drawer at their positions lifted towards the eye.
#include <new>

#include "VTOColorLegend.h"
#include "VTONumeric.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODisplayNodes.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOElementExpansion.h"
#include "VTOFrameSet.h"
#include "VTOSelectionManager.h"
#include "VTONodes.h"
#include "VTOIFSGeometry.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOPart.h"
#include "VTOPartDrawCommon.h"
#include "VTOPartResults.h"
#include "VTORenderContext.h"
#include "VTOShaderProgram.h"
#include "VTOPick.h"
#include "VTOString.h"
#include "VTOViewSettings.h"

// Queues one label per item of the given kind: 1 nodes, 2 polygons, 4 elements, and 5
// element-nodes, where items[i] pairs with (*second)[i]. Label types 1 and 4 ask the part for an
// info text, type 2 labels every corner node of a polygon or element, and type 3 is honoured only
// for elements. Other kinds are skipped. The method returns false only without a draw context.
bool VTPart::DrawItemLabels(VTDrawContext* dc, int kind, int labelType, int userProperty, const VTString& prefix,
                            const VTIntArray& items, const VTIntArray* second, const VTViewSettings& view) {
    if (!dc) return false;
    const VTDrawSettings* draw = view.GetDrawSettings();
    VTVector lift;
    // The same lift vector, scaled by the draw settings' label lift factor, is added to every
    // label position queued in this call.
    dc->GetDepthOffsetVector(draw->GetVectorAndLabelLiftFactor(), lift);
    const VTColorUbyte& colour = draw->GetTextColor();
    // The text colour is copied once into the byte triple that AddTextLabel takes.
    const VTubyte rgb[3] = {colour.red, colour.green, colour.blue};
    const VTString& numberFormat = dc->GetNumberFormat();
    const VTVector eye = dc->GetEyePosition();
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    VTString text;
    VTVector at;
    // Each node of a polygon or element: prefix + its number or "part:#index".
    auto labelNodes = [&](const int* nodes, int count) {
        for (int k = 0; k < count; ++k) {
            // A node outside the current coordinate array is skipped alone, so the other corners
            // of the same polygon or element still get labels.
            if (!coords || !VTIsValidIndex(nodes[k], coords->GetNumItems())) continue;
            // text is shared by all labels, so it is reset to the prefix before each node's label
            // is appended.
            text = prefix;
            // The label is built from the node's ID, its index and this part's index, following
            // the header's "part:#index" form.
            text += VTFormatItemLabel(GetNodeID(nodes[k], false), nodes[k], m_iIndex);
            dc->AddTextLabel((*coords)[nodes[k]] + lift, text, rgb);
        }
    };
    for (int i = 0; i < items.GetNumItems(); ++i) {
        const int item = items[i];
        switch (kind) {
            case 1:
                if ((labelType == 1 || labelType == 4) && coords && VTIsValidIndex(item, coords->GetNumItems()) &&
                    GetNodeInfoText(item, labelType, prefix, numberFormat, &text))
                    dc->AddTextLabel((*coords)[item] + lift, text, rgb);
                break;
            case 2:
                // The polygon index is checked once here and covers both the info-text and the
                // corner-node branch.
                if (!VTIsValidIndex(item, GetNumPolygons())) break;
                if (labelType == 1 || labelType == 4) {
                    if (GetPolygonInfoText(item, labelType, prefix, numberFormat, &text))
                        dc->AddTextLabel(GetPolygonCenter(&at, item, true) + lift, text, rgb);
                } else if (labelType == 2) {
                    // Label type 2 labels the polygon's corner nodes instead of the polygon
                    // itself.
                    labelNodes(m_pPartIFS->GetPolygon(item), m_pPartIFS->GetPolygonNumNodes(item));
                }
                break;
            case 4:
                if (!elements || !VTIsValidIndex(item, elements->GetNumElements())) break;
                // Label type 3 shows a user property. A property number that is not a valid index
                // below 3, or an element set without that property array, leaves the element
                // without a label.
                if (labelType == 3) {
                    const VTIntArray* values =
                        VTIsValidIndex(userProperty, 3) ? elements->GetPropertyArray(userProperty) : nullptr;
                    if (!values) break;
                }
                if (labelType == 1 || labelType == 3 || labelType == 4) {
                    // GetElementInfoText fills both the text and the label position at; the eye
                    // position is passed on to it.
                    if (GetElementInfoText(item, labelType, userProperty, prefix, numberFormat, eye, &text, &at))
                        dc->AddTextLabel(at + lift, text, rgb);
                } else if (labelType == 2) {
                    labelNodes(elements->GetElementNodes(item), elements->GetNumElementNodes(item));
                }
                break;
            case 5:
                // An element-node item without a partner local node in second is skipped rather
                // than read past the end of second.
                if ((labelType == 1 || labelType == 4) && second && i < second->GetNumItems() &&
                    GetElementNodeInfoText(item, (*second)[i], labelType, prefix, numberFormat, eye, &text, &at))
                    dc->AddTextLabel(at + lift, text, rgb);
                break;
            default:
                break;
        }
    }
    // True even when no label was queued, for example for an empty list or an unhandled label
    // type.
    return true;
}

// Labels each free point with its own coordinates in %g form. For example, prefix "P" and point
// (1, 2.5, 0) give "P<1 2.5 0>". labelType is accepted but not read.
bool VTPart::DrawCoordinateLabels(VTDrawContext* dc, int labelType, const VTString& prefix,
                                  const VTVectorArray& points, const VTViewSettings& view) {
    (void)labelType;
    if (!dc) return false;
    const VTDrawSettings* draw = view.GetDrawSettings();
    VTVector lift;
    dc->GetDepthOffsetVector(draw->GetVectorAndLabelLiftFactor(), lift);
    const VTColorUbyte& colour = draw->GetTextColor();
    const VTubyte rgb[3] = {colour.red, colour.green, colour.blue};
    VTString text;
    for (int i = 0; i < points.GetNumItems(); ++i) {
        const VTVector& v = points[i];
        text.Format("%s<%g %g %g>", prefix.GetStr(), static_cast<double>(v.x), static_cast<double>(v.y),
                    static_cast<double>(v.z));
        dc->AddTextLabel(v + lift, text, rgb);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Normals and second-surface edges

namespace {

// A stored normal decoded as the lighting reads it.
VTVector DecodeNormal(const VTNormals& normals, int i) {
    // The vector is initialised so the result is defined whatever Get writes into it.
    VTVector n(0.0f, 0.0f, 0.0f);
    normals.Get(i, &n);
    return n;
}

}  // namespace

// Draws each visible polygon's normal as a short white line with a point at its tip. Without
// smoothing it is drawn once per polygon from its centre; with smoothing it is drawn at each
// corner, using the vertex normal where one is defined. The line length is 3% of the model radius,
// e.g. 1.5 for a radius of 50.
bool VTPart::DrawNormals(VTDrawContext* dc) {
    if (!dc || !m_pPartIFS || m_pPartIFS->GetNumPolygons() < 1) return false;
    const VTDisplayNodes* current = GetCurrentNodes(nullptr);
    const VTVectorArray* coords = current ? current->GetNodeArray() : nullptr;
    const VTNormals* polygonNormals = current ? current->GetPolygonNormals() : nullptr;
    const VTNormals* vertexNormals = current ? current->GetVertexNormals() : nullptr;
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    // Without current coordinates, polygon normals or part attributes nothing is drawn and false
    // is returned.
    if (!coords || !polygonNormals || !attributes) return false;
    const int numNodes = coords->GetNumItems();
    const int numPolygons = m_pPartIFS->GetNumPolygons();
    const bool smooth = attributes->GetGeneral().smooth;
    const float length = dc->GetModelRadius() * 0.03f;
    // Tip points are drawn at twice the part's point size so they stand out from the line ends.
    dc->SetPointSize(attributes->GetGeneral().pointSize * 2);
    dc->SetLighting(false);
    const VTubyte white[3] = {255, 255, 255};
    dc->SetColor3ub(white);
    auto draw = [&](const VTVector& from, const VTVector& n) {
        const VTVector tip = from + n * length;
        glBegin(GL_LINES);
        glVertex3f(from.x, from.y, from.z);
        glVertex3f(tip.x, tip.y, tip.z);
        glEnd();
        glBegin(GL_POINTS);
        glVertex3f(tip.x, tip.y, tip.z);
        glEnd();
    };
    for (int p = 0; p < numPolygons; ++p) {
        // Polygons with any of the flag bits 1, 4 or 8 set (13 = 1 + 4 + 8) are skipped.
        if (GetPolygonFlag(p) & 13) continue;
        // Normals are indexed by polygon, so once p passes the normal count every later polygon
        // lacks one too and the loop stops.
        if (p >= polygonNormals->GetNumNormals()) break;
        const int size = m_pPartIFS->GetPolygonNumNodes(p);
        const int* nodes = m_pPartIFS->GetPolygon(p);
        const VTVector polygonNormal = DecodeNormal(*polygonNormals, p);
        if (!smooth) {
            VTVector centre;
            draw(GetPolygonCenter(&centre, p, true), polygonNormal);
            continue;
        }
        for (int k = 0; k < size; ++k) {
            if (!VTIsValidIndex(nodes[k], numNodes)) continue;
            // A vertex normal is used only when the array covers the node and the normal is not
            // marked undefined; otherwise the corner falls back to the polygon normal.
            const bool defined = vertexNormals && nodes[k] < vertexNormals->GetNumNormals() &&
                                 !vertexNormals->IsUndefined(nodes[k]);
            draw((*coords)[nodes[k]], defined ? DecodeNormal(*vertexNormals, nodes[k]) : polygonNormal);
        }
    }
    return true;
}

// Draws stippled edges of the second surface in the part's all-undefined fringe colour. Only edges
// whose edge-type byte has bit 0 set are drawn, and single-node polygons are drawn as points.
// Lines are batched into one GL_LINES block unless lines are drawn one at a time.
bool VTPart::DrawSecondSurfaceEdges(VTDrawContext* dc, const VTViewSettings* viewSettings) {
    if (!viewSettings) return false;
    const VTViewSettings& view = *viewSettings;
    if (!dc || !m_pSecondSurface || m_pSecondSurface->GetNumPolygons() < 1) return false;
    const VTubyte* edgeTypes = m_pSecondSurface->GetEdgeTypes();
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    if (!edgeTypes || !coords || !attributes) return false;
    const int numNodes = coords->GetNumItems();
    const int numConnects = m_pSecondSurface->GetNumConnects();
    dc->SetLighting(false);
    dc->SetLineWidth(attributes->GetGeneral().lineWidth);
    dc->SetLineSmooth(view.GetDrawSettings()->GetSmoothLines());
    dc->SetLineStipple(2);
    const VTColorUbyte& undefined = attributes->GetFringes().allUndefinedColor;
    const VTubyte rgb[3] = {undefined.red, undefined.green, undefined.blue};
    dc->SetColor3ub(rgb);
    const bool oneAtATime = view.GetRenderSettings()->GetDrawLinesOneAtATime();
    auto vertex = [&](int node) {
        const VTVector& v = (*coords)[node];
        glVertex3f(v.x, v.y, v.z);
    };
    // open tracks whether a glBegin block is pending, so that begin and end can batch edges
    // without nesting glBegin calls.
    bool open = false;
    auto begin = [&](GLenum mode) {
        if (!open) glBegin(mode);
        open = true;
    };
    auto end = [&]() {
        if (open) glEnd();
        open = false;
    };
    for (int p = 0; p < m_pSecondSurface->GetNumPolygons(); ++p) {
        const int size = m_pSecondSurface->GetPolygonNumNodes(p);
        const int start = m_pSecondSurface->GetPolygonStart(p);
        // This keeps edgeTypes[start + k] and the polygon's connects inside the connect array.
        if (size < 1 || start < 0 || start + size > numConnects) continue;
        const int* nodes = m_pSecondSurface->GetPolygon(p);
        bool inside = true;
        // One node outside the coordinates drops the whole polygon, not just the edges that touch
        // it.
        for (int k = 0; k < size; ++k) inside = inside && VTIsValidIndex(nodes[k], numNodes);
        if (!inside) continue;
        if (size == 1) {
            if (!(edgeTypes[start] & 1)) continue;
            // Any pending GL_LINES block is closed first, because glBegin cannot nest inside
            // another glBegin.
            end();
            glBegin(GL_POINTS);
            vertex(nodes[0]);
            glEnd();
            continue;
        }
        for (int k = 0; k < size; ++k) {
            if (!(edgeTypes[start + k] & 1)) continue;
            begin(GL_LINES);
            vertex(nodes[k]);
            // Edge k runs to the next corner with wrap-around: for size 4, edge 3 joins nodes[3]
            // to nodes[0].
            vertex(nodes[(k + 1) % size]);
            if (oneAtATime) end();
        }
    }
    // The last batch is closed, and the stipple set above is reset so later drawing does not
    // inherit it.
    end();
    dc->SetLineStipple(0);
    return true;
}

// ---------------------------------------------------------------------------
// Selection marks

bool VTPart::DrawHighlightNodes(VTDrawContext* dc, const VTIntArray& nodes, bool asSpheres) {
    // Marks highlighted nodes either as lit, flat-shaded sphere markers or as 4-pixel unlit
    // points. Indices outside the current coordinates are skipped.
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!dc || !coords) return false;
    const int numNodes = coords->GetNumItems();
    if (asSpheres) {
        dc->SetLighting(true);
        dc->SetSmoothShading(false);
        for (int i = 0; i < nodes.GetNumItems(); ++i)
            if (VTIsValidIndex(nodes[i], numNodes)) dc->DrawSphereMarker((*coords)[nodes[i]], 0.005f, 6, false);
        return true;
    }
    dc->SetPointSize(4);
    dc->SetLighting(false);
    // All node points go into one GL_POINTS block.
    glBegin(GL_POINTS);
    for (int i = 0; i < nodes.GetNumItems(); ++i) {
        if (!VTIsValidIndex(nodes[i], numNodes)) continue;
        const VTVector& v = (*coords)[nodes[i]];
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    return true;
}

// Draws thick lines along highlighted polygon edges. slots[i] is a position in the connect array,
// paired with polygons[i], and the edge runs from that corner to the next corner of the same
// polygon.
bool VTPart::DrawHighlightPolygonEdges(VTDrawContext* dc, const VTIntArray& slots, const VTIntArray& polygons) {
    const VTVectorArray* coords = GetCurrentNodeArray();
    if (!dc || !coords || !m_pPartIFS) return false;
    const int numNodes = coords->GetNumItems();
    const int* connects = m_pPartIFS->GetConnects().GetData();
    dc->SetLineWidth(4);
    dc->SetLighting(false);
    glBegin(GL_LINES);
    // The two lists are paired by position, so only as many pairs as the shorter list holds are
    // drawn.
    const int n = slots.GetNumItems() < polygons.GetNumItems() ? slots.GetNumItems() : polygons.GetNumItems();
    for (int i = 0; i < n; ++i) {
        const int polygon = polygons[i];
        if (!VTIsValidIndex(polygon, m_pPartIFS->GetNumPolygons())) continue;
        const int start = m_pPartIFS->GetPolygonStart(polygon);
        const int size = m_pPartIFS->GetPolygonNumNodes(polygon);
        const int slot = slots[i];
        // A slot outside the polygon's own connect range is skipped. Example: start 8 and size 4
        // accept slots 8 to 11, and slot 11 wraps to next = 8.
        if (slot < start || slot >= start + size) continue;
        const int next = slot + 1 < start + size ? slot + 1 : start;
        if (!VTIsValidIndex(connects[slot], numNodes) || !VTIsValidIndex(connects[next], numNodes)) continue;
        const VTVector& a = (*coords)[connects[slot]];
        const VTVector& b = (*coords)[connects[next]];
        glVertex3f(a.x, a.y, a.z);
        glVertex3f(b.x, b.y, b.z);
    }
    glEnd();
    return true;
}

// Fills the highlighted polygons with the current GL state, sending each polygon's flat normal
// before it is drawn.
bool VTPart::DrawHighlightPolygons(const VTIntArray& polygons, const VTViewSettings& view) {
    const VTDisplayNodes* current = GetCurrentNodes(nullptr);
    const VTVectorArray* coords = current ? current->GetNodeArray() : nullptr;
    if (!coords || !m_pPartIFS) return false;
    const VTNormals* normals = current->GetPolygonNormals();
    const bool asBytes = view.GetRenderSettings()->GetByteNormals();
    const int numNodes = coords->GetNumItems();
    for (int i = 0; i < polygons.GetNumItems(); ++i) {
        const int polygon = polygons[i];
        if (!VTIsValidIndex(polygon, m_pPartIFS->GetNumPolygons())) continue;
        const int size = m_pPartIFS->GetPolygonNumNodes(polygon);
        const int* nodes = m_pPartIFS->GetPolygon(polygon);
        // Empty polygons and polygons with any node outside the coordinates are skipped.
        bool inside = size > 0;
        for (int k = 0; k < size; ++k) inside = inside && VTIsValidIndex(nodes[k], numNodes);
        if (!inside) continue;
        // When the normal array does not cover the polygon, no normal is sent and the last GL
        // normal stays in effect.
        if (normals && polygon < normals->GetNumNormals()) normals->GLNormal(polygon, asBytes);
        VTDrawPolygon(coords->GetData(), nodes, size, false, nullptr, nullptr, false, true);
    }
    return true;
}

// Draws one beam element's cross-section along its end points, using the element's orientation and
// per-end offset vectors from the expansion table. Two points give one straight segment and three
// or more use the three-node form; a count below 2 draws nothing.
void vtpartdraw::DrawBeamSection(const VTBeamCrossSection& section, const VTElementExpansionManager& table, int e,
                                 const VTVector* points, int count, float offsetScale, bool smooth,
                                 const VTColorLegend* legend, const int* colours) {
    const VTVector& orientation = *table.GetOrientation(e);
    if (count == 2)
        section.DrawSegment(orientation, points[0], points[1], *table.GetOffsetVector(e, 0),
                            *table.GetOffsetVector(e, 1), offsetScale, smooth, legend, colours[0], colours[1]);
    else if (count > 2)
        section.DrawThreeNodeBeam(orientation, points[0], points[1], points[2], *table.GetOffsetVector(e, 0),
                                  *table.GetOffsetVector(e, 1), *table.GetOffsetVector(e, 2), offsetScale, smooth,
                                  legend, colours[0], colours[1], colours[2]);
}

// Marks highlighted elements. When element expansion is on and the element has a cross-section
// that is not disabled, the beam section is drawn; otherwise the plain element is drawn. Elements
// with an invalid index or any node outside the coordinates are skipped.
bool VTPart::DrawHighlightElements(VTDrawContext* dc, const VTIntArray& list) {
    const VTVectorArray* coords = GetCurrentNodeArray();
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    if (!dc || !coords || !elements || !attributes) return false;
    const VTFrameSetPartAttributes::General& g = attributes->GetGeneral();
    const VTElementExpansionManager* expansions = g.expandElements ? elements->GetElementExpansion() : nullptr;
    const int numNodes = coords->GetNumItems();
    const int noColours[3] = {0, 0, 0};
    for (int i = 0; i < list.GetNumItems(); ++i) {
        const int e = list[i];
        if (!VTIsValidIndex(e, elements->GetNumElements()) || !elements->ElementNodesIn(e, numNodes)) continue;
        const int* nodes = elements->GetElementNodes(e);
        const int count = elements->GetNumElementNodes(e);
        const VTBeamCrossSection* section =
            expansions && count >= 2 ? dynamic_cast<const VTBeamCrossSection*>(expansions->GetByID(e)) : nullptr;
        if (section && !section->GetDisabled()) {
            // For a two-node beam the third slot repeats nodes[1], so the array is fully set while
            // DrawBeamSection reads only the first two points.
            const VTVector ends[3] = {(*coords)[nodes[0]], (*coords)[nodes[1]], (*coords)[nodes[count > 2 ? 2 : 1]]};
            // No legend is passed and the colour indices are zero, so the section is drawn plain
            // in the current colour.
            vtpartdraw::DrawBeamSection(*section, *expansions, e, ends, count, g.beamOffsetScale, g.smooth, nullptr,
                                        noColours);
            continue;
        }
        VTDrawElement(dc, coords->GetData(), numNodes, nodes, elements->GetElementType(e), true, true, 99, nullptr, 0,
                      nullptr);
    }
    return true;
}

// Draws marks and labels for this part's highlighted items. It returns false when nothing is
// highlighted or there is no selection manager. Marks are drawn only when the selection manager
// asks for them; labels are drawn whenever the label type is not 0.
bool VTPart::DrawSelectionMarks(VTDrawContext* dc, const VTViewSettings* viewSettings) {
    if (!viewSettings) return false;
    const VTViewSettings& view = *viewSettings;
    const HighlightRecord* h = m_pHighlight;
    if (!dc || !h) return false;
    // The polygon-node list and the element-node local-node list are not checked, since each is
    // used only together with a list that is checked here.
    if (h->polygons.GetNumItems() == 0 && h->elements.GetNumItems() == 0 && h->nodes.GetNumItems() == 0 &&
        h->polygonNodes.GetNumItems() == 0 && h->elementNodeElements.GetNumItems() == 0 &&
        h->coordinates.GetNumItems() == 0)
        return false;
    const VTFrameSet* frameSet = GetFrameSet();
    const VTSelectionManager* selection = frameSet ? frameSet->GetSelectionManager() : nullptr;
    if (!selection) return false;
    const int labelType = selection->GetLabelType();
    if (selection->GetDrawMarks()) {
        dc->SetColorMaterial(true);
        dc->SetLighting(true);
        const VTColorUbyte& colour = view.GetDrawSettings()->GetTextColor();
        const VTubyte rgb[3] = {colour.red, colour.green, colour.blue};
        dc->SetColor3ub(rgb);
        dc->SetLineWidth(selection->GetMarkLineWidth());
        // Polygons drawn from vertex buffers keep the highlighted ones in
        // the depth buffer: the marks are drawn where they lie, not only in
        // front of them.
        const bool equalDepth = view.GetRenderSettings()->GetUseVertexBuffers();
        // GL_LEQUAL lets marks at exactly the depth of an already drawn polygon pass the depth
        // test.
        if (equalDepth) dc->SetDepthFunc(GL_LEQUAL);
        DrawHighlightPolygons(h->polygons, view);
        DrawHighlightElements(dc, h->elements);
        // Node spheres are left out when nodes carry info-text labels (types 1 and 4).
        if (labelType != 1 && labelType != 4) DrawHighlightNodes(dc, h->nodes, true);
        DrawHighlightPolygonEdges(dc, h->polygonNodes, h->polygonNodePolygons);
        // The default GL_LESS test is restored only if it was changed above.
        if (equalDepth) dc->SetDepthFunc(GL_LESS);
    }
    if (labelType != 0) {
        const int property = selection->GetUserPropertyNumber();
        const VTString& prefix = selection->GetLabelPrefix();
        DrawItemLabels(dc, 2, labelType, property, prefix, h->polygons, nullptr, view);
        DrawItemLabels(dc, 4, labelType, property, prefix, h->elements, nullptr, view);
        DrawItemLabels(dc, 1, labelType, property, prefix, h->nodes, nullptr, view);
        // Element-node labels pair each element with its local node by position.
        DrawItemLabels(dc, 5, labelType, property, prefix, h->elementNodeElements, &h->elementNodeLocalNodes, view);
        DrawCoordinateLabels(dc, labelType, prefix, h->coordinates, view);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Transparent fringes: the fringe colour blended over the part colour by the
// texture's alpha, darkened as lighting darkened the part colour.

namespace {

// The key under which the program is stored in the draw context's shader program list. The program
// is created on first use and found by this key afterwards.
const int kTransparentLegendProgramID = 10001;

// diff is the largest amount by which the lit colour falls below the part colour in any channel.
// The fringe texture is mixed over the part colour by its alpha and then scaled by 1 - diff.
// Example: part (0.8, 0.8, 0.8) lit to (0.4, 0.5, 0.6) gives diff 0.4, so the mixed colour is
// scaled by 0.6.
const char* const kTransparentLegendFragment =
    "uniform vec3 g_partColor;\n"
    "uniform sampler2D u_s2DFringeTexture;\n"
    "void main()\n"
    "{\n"
    "    float diff = max(max(g_partColor.r - gl_Color.r, g_partColor.g - gl_Color.g), g_partColor.b - gl_Color.b);\n"
    "    vec4 t = texture2D(u_s2DFringeTexture, gl_TexCoord[0].st);\n"
    "    vec3 c = mix(g_partColor, t.rgb, t.a);\n"
    "    gl_FragColor = vec4(c * (1.0 - diff), gl_Color.a);\n"
    "}\n";

// d equals the absolute value of dot(n, l), so both faces are lit alike by a light along the view
// z axis. The material ambient is added at 0.3, and alpha comes from the material's diffuse alpha.
const char* const kTransparentLegendVertex =
    "void main()\n"
    "{\n"
    "    vec3 n = normalize(gl_NormalMatrix * gl_Normal);\n"
    "    vec3 l = vec3(0.0, 0.0, 1.0);\n"
    "    float d = max(dot(n, l), 0.0) + max(-dot(n, l), 0.0);\n"
    "    gl_FrontColor = d * gl_FrontMaterial.diffuse + vec4(0.3, 0.3, 0.3, 1.0) * gl_FrontMaterial.ambient;\n"
    "    gl_FrontColor.a = gl_FrontMaterial.diffuse.a;\n"
    "    gl_Position = ftransform();\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";

}  // namespace

// Activates the transparent-legend program. It creates and registers the program on first use,
// assembles it if needed, starts using it, and sets the part colour and the fringe texture unit.
// It returns false when the context lacks OpenGL 2.0 or any step fails.
bool VTPart::UseTransparentLegendShader(VTDrawContext* dc, const VTFrameSetPartAttributes& attributes) {
    VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    VTShaderProgramINPArray* programs = dc ? dc->GetShaderPrograms() : nullptr;
    if (!rc || !programs) return false;
    VTShaderProgram* program = programs->GetByID(kTransparentLegendProgramID);
    if (!program) {
        if (!rc->IsVersionAtLeast(2, 0)) return false;
        program = new (std::nothrow) VTShaderProgram(kTransparentLegendProgramID, "TransparentLegendShaderProgram");
        if (!program) return false;
        // If the array does not take the new program, it is deleted here and no program is
        // registered.
        if (!programs->Add(program)) {
            delete program;
            return false;
        }
        VTShaderSource* fragment =
            new (std::nothrow) VTShaderSource(VTShaderSource::FRAGMENT, "TransparentLegendFragmentShader");
        // If the fragment source cannot be allocated, the program is left without a fragment
        // shader.
        if (fragment) {
            fragment->SetSourceCode(kTransparentLegendFragment);
            program->SetFragmentShaderSource(fragment);
        }
        // The vertex shader is attached only when the vendor string contains "ATI"; with other
        // vendors the program has the fragment shader alone.
        if (rc->GetVendorString().Find("ATI") >= 0) {
            VTShaderSource* vertex =
                new (std::nothrow) VTShaderSource(VTShaderSource::VERTEX, "TransparentLegendVertexShader");
            if (vertex) {
                vertex->SetSourceCode(kTransparentLegendVertex);
                program->SetVertexShaderSource(vertex);
            }
        }
    }
    // Checked again because a program found in the array skipped the version check above.
    if (!rc->IsVersionAtLeast(2, 0)) return false;
    if (!program->IsAssembled() && !program->Assemble(rc)) {
        // After a failed assembly the program is disbanded but stays in the array under its ID.
        program->Disband(rc);
        return false;
    }
    if (!program->IsInUse(rc) && !program->BeginUse(rc)) return false;
    const VTColor& colour = attributes.GetMaterial().diffuseFront;
    // The part's front diffuse colour becomes g_partColor, and the fringe sampler reads texture
    // unit 0.
    program->SetUniformVec3("g_partColor", colour.red, colour.green, colour.blue);
    program->SetUniformInt("u_s2DFringeTexture", 0);
    return true;
}

// ---------------------------------------------------------------------------
// Contour lines

namespace {

// The engine's fixed colour of contour level letters.
const VTubyte kContourLetterColor[3] = {0, 0, 0};

}  // namespace

// Draws the part's contour line segments, lifted by the mesh lift factor through a model-view
// translation, in one colour or coloured by the legend. It then queues level letters. It returns
// true even when nothing is drawn.
bool VTPart::DrawContourLines(VTDrawContext* dc, const VTViewSettings* viewSettings) {
    if (!dc || !m_pContourLines) return true;
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    if (!attributes) return true;
    const VTFrameSetPartAttributes::Fringes& fringes = attributes->GetFringes();
    const int mappingType = fringes.contourMappingType;
    // Element-node lines are used for mapping type 1, or for types 2 and 3 when the contour set
    // itself reports mapping 3; otherwise node lines are used.
    const bool elementNodes =
        mappingType == 1 || ((mappingType == 2 || mappingType == 3) && m_pContourLines->GetMapping() == 3);
    const VTVectorArray& points =
        elementNodes ? m_pContourLines->GetElementNodeLines() : m_pContourLines->GetNodeLines();
    const VTFloatArray& values =
        elementNodes ? m_pContourLines->GetElementNodeLineValues() : m_pContourLines->GetNodeLineValues();
    // Segment s is points 2s and 2s + 1; a set read from a file may be short.
    int segments = points.GetNumItems() / 2;
    // Each segment needs its own value, so the count is also capped by the value list.
    if (values.GetNumItems() < segments) segments = values.GetNumItems();
    if (segments < 1) return true;

    const VTFrameSet* frameSet = GetFrameSet();
    VTResultID contourResult = m_pContourLines->GetResultID();
    const VTColorLegend* legend = frameSet ? frameSet->GetColorLegend(0, contourResult) : nullptr;
    const bool byScalar = fringes.contourColorByScalar && legend;
    // Texture colouring is used only when colouring by scalar and the legend is active; otherwise
    // SendFringe gets texture false.
    const bool texture = byScalar && legend->IsActive();
    dc->SetLighting(false);
    if (texture) {
        dc->SetTextureModulate(false);
        dc->BindFrameSetTexture(true, legend->GetTextureIndex());
    }
    dc->SetDepthFunc(GL_LEQUAL);
    dc->SetLineWidth(fringes.contourLineWidth);
    const VTColorUbyte& single = fringes.contourSingleColor;
    // The single contour colour is set first, and colouring by scalar overrides it segment by
    // segment.
    glColor4ub(single.red, single.green, single.blue, 255);
    const VTDrawSettings* draw = viewSettings ? viewSettings->GetDrawSettings() : nullptr;
    VTVector lift;
    dc->GetDepthOffsetVector(draw ? draw->GetMeshLiftFactor() : 0.0f, lift);
    glPushMatrix();
    // The lift is applied as a translation of the whole batch instead of being added to each
    // point.
    glTranslatef(lift.x, lift.y, lift.z);
    // Called after each change of the GL model-view matrix, here and again after the pop below.
    dc->UpdateModelViewMatrix();

    const bool oneAtATime = viewSettings && viewSettings->GetRenderSettings()->GetDrawLinesOneAtATime();
    const VTVector* p = points.GetData();
    const float* v = values.GetData();
    if (!oneAtATime) glBegin(GL_LINES);
    for (int s = 0; s < segments; ++s) {
        if (oneAtATime) glBegin(GL_LINES);
        // Each segment is coloured by the legend's colour index for its value.
        if (byScalar) vtpartdraw::SendFringe(legend, legend->GetValueColorIndex(v[s]), texture, 255);
        glVertex3fv(&p[2 * s].x);
        glVertex3fv(&p[2 * s + 1].x);
        if (oneAtATime) glEnd();
    }
    if (!oneAtATime) glEnd();

    // Level letters: about five per level, at the first point of every
    // (n / 5)-th segment of a level of n segments.
    const int levels = legend ? legend->GetNumLevels() : 0;
    if (fringes.contourLabels && levels > 0) {
        VTIntArray level, total, running;
        // If any working array cannot be allocated, no letters are drawn but the lines stay.
        if (level.Alloc(segments, -1, true) && total.Alloc(levels, -1, true) && running.Alloc(levels, -1, true)) {
            total.SetAll(0);
            running.SetAll(0);
            for (int s = 0; s < segments; ++s) {
                int index = -1;
                // Values the legend cannot place in a level get -1 and are left out of both the
                // counts and the letters.
                if (!legend->FindLevel(v[s], nullptr, &index) || index < 0 || index >= levels) index = -1;
                level[s] = index;
                if (index >= 0) ++total[index];
            }
            VTString text;
            for (int s = 0; s < segments; ++s) {
                const int l = level[s];
                if (l < 0) continue;
                const int c = ++running[l];
                // Example: a level of 23 segments gives every = 4, so counts 4, 8, 12, 16 and 20
                // get letters, five in all. A level of 7 gives every = 1, so all 7 segments are
                // lettered.
                const int every = total[l] / 5 > 1 ? total[l] / 5 : 1;
                if (c % every != 0) continue;
                // 65 is the character code of 'A', so level 0 is labelled "A" and level 2 is
                // labelled "C".
                text.Format("%c", 65 + l);
                dc->AddTextLabel(p[2 * s], text, kContourLetterColor);
            }
        }
    }

    // The matrix, depth test and texture binding are restored in reverse order of their setup.
    glPopMatrix();
    dc->UpdateModelViewMatrix();
    dc->SetDepthFunc(GL_LESS);
    if (texture) dc->BindFrameSetTexture(false, -1);
    return true;
}
