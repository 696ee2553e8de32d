// The OpenGL state cache of the draw context: viewport, projection, the
// states sent only on change, the texture binding cache and the planar
// texture-coordinate generation of parts.
#include <GL/gl.h>

#include <cstring>

#include "VTODrawContext.h"
#include "VTOGLExtensions.h"
#include "VTOMaterial.h"
#include "VTONodes.h"
#include "VTONumeric.h"
#include "VTORenderContext.h"

namespace {

// Fills every viewport slot while the cache is invalid, so the mode-0 equality test in SetViewport
// fails for ordinary coordinates and glViewport is sent.
const int kUnknownViewport = 0x7fffffff;

// Line-stipple table: factor and 16-bit pattern; index 0 is a solid line.
const struct {
    // The repeat count for each pattern bit, as glLineStipple takes it.
    GLint factor;
    // Sixteen bits read from the low bit, one per pixel (times the factor); a set bit is drawn.
    GLushort pattern;
} kLineStipples[VTDrawContext::NUM_LINE_STIPPLES] = {
    {1, 0xFFFF}, {1, 0x8888}, {1, 0x3333}, {1, 0x0F0F}, {1, 0x00FF},
    {1, 0x07C1}, {1, 0x1F11}, {2, 0x1C47}, {1, 0xAAAA},
};

// Polygon-stipple masks: mask n covers n sixteenths of the pixels with a
// 4 x 4 cell; the byte of each cell row, repeated over the 32 x 32 mask.
const GLubyte kStippleCells[VTDrawContext::NUM_POLYGON_STIPPLES][4] = {
    {0x00, 0x00, 0x00, 0x00}, {0x88, 0x00, 0x00, 0x00}, {0x88, 0x00, 0x22, 0x00}, {0xAA, 0x00, 0x22, 0x00},
    {0xAA, 0x00, 0xAA, 0x00}, {0xAA, 0x44, 0xAA, 0x00}, {0xAA, 0x44, 0xAA, 0x11}, {0xAA, 0x55, 0xAA, 0x11},
    {0xAA, 0x55, 0xAA, 0x55}, {0xEE, 0x55, 0xAA, 0x55}, {0xEE, 0x55, 0xBB, 0x55}, {0xFF, 0x55, 0xBB, 0x55},
    {0xFF, 0x55, 0xFF, 0x55}, {0xFF, 0xDD, 0xFF, 0x55}, {0xFF, 0xDD, 0xFF, 0x77}, {0xFF, 0xFF, 0xFF, 0x77},
    {0xFF, 0xFF, 0xFF, 0xFF},
};

}  // namespace

// ---------------------------------------------------------------------------
// Cache validity

void VTDrawContext::InvalidateStateCache(bool unknown) {
    // With unknown false only the flag clears and the cached values are trusted. With true, the
    // cached values below are reset to markers that ordinary settings are not expected to match.
    m_stateUnknown = unknown;
    if (!unknown) return;
    SetViewportInvalid(true);
    SetProjectionInvalid(true);
    m_modelViewMatrix.SetZero();
    m_inverseModelView.SetZero();
    for (double& v : m_modelViewMatrixD) v = 0.0;
    m_eyePosition.Set(0.0f, 0.0f, 0.0f);
    m_projectionScale = FLT_MAX;
    m_savedProjectionScale = FLT_MAX;
    m_2DCounter = 0;
    m_viewportPushCounter = 0;
    // 255 is neither off (0) nor on (1); SendBlending reads it as not on.
    for (VTubyte& s : m_states) s = 255;
    m_pointSize = 0;
    m_lineWidth = 0;
    m_colorMaterialMode = 0;
    m_depthFunc = 0;
    // -1 is not a valid table index for either stipple.
    m_lineStipple = -1;
    m_polygonStipple = -1;
    // Mode 3 is the default case of ComputeTexCoord, here with unit scales and factors.
    m_texCoordMode = 3;
    m_texCoordScale.Set(1.0f, 1.0f, 1.0f);
    m_texCoordFactors[0] = m_texCoordFactors[1] = 1.0f;
    m_texCoordBox.Clear();
    InvalidateTextureCache();
}

bool VTDrawContext::CachedDrawState::operator==(const CachedDrawState& o) const {
    // The states array is compared as raw bytes, and the other fields one by one.
    return std::memcmp(states, o.states, sizeof states) == 0 && pointSize == o.pointSize &&
           lineWidth == o.lineWidth && colorMaterialMode == o.colorMaterialMode && depthFunc == o.depthFunc &&
           lineStipple == o.lineStipple && polygonStipple == o.polygonStipple && textureBound == o.textureBound &&
           lastTextureName == o.lastTextureName && lastTextureIsList == o.lastTextureIsList;
}

// The snapshot covers only the states, sizes, modes, stipples and texture binding. Viewport,
// projection and texture-coordinate settings are not included. Restoring writes only the cache and
// sends nothing to OpenGL.
VTDrawContext::CachedDrawState VTDrawContext::GetCachedDrawState() const {
    CachedDrawState state;
    std::memcpy(state.states, m_states, sizeof m_states);
    state.pointSize = m_pointSize;
    state.lineWidth = m_lineWidth;
    state.colorMaterialMode = m_colorMaterialMode;
    state.depthFunc = m_depthFunc;
    state.lineStipple = m_lineStipple;
    state.polygonStipple = m_polygonStipple;
    state.textureBound = m_textureBound;
    state.lastTextureName = m_lastTextureName;
    state.lastTextureIsList = m_lastTextureIsList;
    return state;
}

void VTDrawContext::SetCachedDrawState(const CachedDrawState& state) {
    std::memcpy(m_states, state.states, sizeof m_states);
    m_pointSize = state.pointSize;
    m_lineWidth = state.lineWidth;
    m_colorMaterialMode = state.colorMaterialMode;
    m_depthFunc = state.depthFunc;
    m_lineStipple = state.lineStipple;
    m_polygonStipple = state.polygonStipple;
    m_textureBound = state.textureBound;
    m_lastTextureName = state.lastTextureName;
    m_lastTextureIsList = state.lastTextureIsList;
}

void VTDrawContext::SetViewportInvalid(bool unknown) {
    m_viewportUnknown = unknown;
    if (!unknown) return;
    // Both the current and the pushed viewport become unknown.
    for (int i = 0; i < 4; ++i) m_viewport[i] = m_pushedViewport[i] = kUnknownViewport;
}

void VTDrawContext::SetProjectionInvalid(bool unknown) {
    m_projectionUnknown = unknown;
    if (!unknown) return;
    // Clears both the current and the saved projection. FLT_MAX for near and far makes the mode-0
    // equality test in SetProjection fail for ordinary distances.
    for (double& v : m_projectionMatrix) v = 0.0;
    m_projectionKind = PROJECTION_UNKNOWN;
    m_near = m_far = FLT_MAX;
    m_frustumWindow.SetUndefined();
    m_savedProjectionKind = PROJECTION_UNKNOWN;
    m_savedNear = m_savedFar = FLT_MAX;
    m_savedWindow.SetUndefined();
}

// ---------------------------------------------------------------------------
// Viewport

void VTDrawContext::ReadBackViewport() { glGetIntegerv(GL_VIEWPORT, m_viewport); }

// Mode 0 sends glViewport only when the rectangle differs from the cache, 255 sends nothing and
// only re-reads what OpenGL holds, and any other mode always sends. Without a current context the
// cache is marked unknown and false is returned.
bool VTDrawContext::SetViewport(int x, int y, int width, int height, VTubyte mode) {
    if (!IsRenderContextCurrent()) {
        SetViewportInvalid(true);
        return false;
    }
    if (mode == 0) {
        if (x == m_viewport[0] && y == m_viewport[1] && width == m_viewport[2] && height == m_viewport[3])
            return true;
        glViewport(x, y, width, height);
    } else if (mode != 255) {
        glViewport(x, y, width, height);
    }
    // The cache holds what OpenGL reports, not what was asked.
    ReadBackViewport();
    return true;
}

// m_pushedViewport holds one saved rectangle, so a second push replaces what the first saved,
// while the counter still rises.
void VTDrawContext::PushViewport(int x, int y, int width, int height) {
    for (int i = 0; i < 4; ++i) m_pushedViewport[i] = m_viewport[i];
    SetViewport(x, y, width, height, 0);
    ++m_viewportPushCounter;
}

// Returns false when nothing was pushed; otherwise restores the saved rectangle through the mode-0
// path.
bool VTDrawContext::PopViewport() {
    if (m_viewportPushCounter < 1) return false;
    SetViewport(m_pushedViewport[0], m_pushedViewport[1], m_pushedViewport[2], m_pushedViewport[3], 0);
    --m_viewportPushCounter;
    return true;
}

// Sends the cached viewport unconditionally and re-reads it, then passes the cached projection
// values back to SetProjection.
bool VTDrawContext::ReapplyViewportAndProjection() {
    if (!IsRenderContextCurrent()) {
        SetViewportInvalid(true);
        return false;
    }
    glViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    ReadBackViewport();
    return SetProjection(m_near, m_far, m_projectionKind, m_frustumWindow, 0);
}

// ---------------------------------------------------------------------------
// Projection

bool VTDrawContext::SetProjection(float nearDistance, float farDistance, VTubyte kind, const VTFloatRect& window,
                                  VTubyte mode) {
    // Mode works as in SetViewport: 0 skips when near, far, window and kind all match the cache,
    // 255 records the values without sending, and any other mode always sends.
    if (!IsRenderContextCurrent()) {
        SetProjectionInvalid(true);
        return false;
    }
    if (mode == 0 && nearDistance == m_near && farDistance == m_far && window == m_frustumWindow &&
        kind == m_projectionKind)
        return true;
    if (mode != 255) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Every kind other than orthographic is built as a perspective frustum from the window
        // edges at the near plane.
        if (kind != PROJECTION_ORTHOGRAPHIC)
            glFrustum(window.x0, window.x1, window.y0, window.y1, nearDistance, farDistance);
        else
            glOrtho(window.x0, window.x1, window.y0, window.y1, nearDistance, farDistance);
        // Ends in model-view mode with an identity matrix, so any model-view transform must be set
        // after this call.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    m_near = nearDistance;
    m_far = farDistance;
    m_frustumWindow = window;
    m_projectionKind = kind;
    UpdateProjectionMatrix();
    return true;
}

// ---------------------------------------------------------------------------
// Cached states sent on change

void VTDrawContext::SendBlending(GLenum ownCap, bool on, int partner) {
    // Line smoothing and blending share GL_BLEND: switching one off keeps it
    // while the other is cached as on.
    if (on) {
        // An ownCap of 0 means plain blending with no capability of its own. Switching on always
        // sets the alpha blend function as well.
        if (ownCap) glEnable(ownCap);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
    } else {
        if (ownCap) glDisable(ownCap);
        // GL_BLEND stays on while the partner state is cached as on (1). With line smoothing and
        // blending both on, switching blending off keeps GL_BLEND for the smooth lines.
        if (m_states[partner] != 1) glDisable(GL_BLEND);
    }
}

// s and t are generated with GL_SPHERE_MAP. Switching off only stops generation and leaves the
// mode as it was.
void VTDrawContext::SendSphereMapping(bool on) {
    if (on) {
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        const GLint sphere = GL_SPHERE_MAP;
        glTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &sphere);
        glTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &sphere);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    }
}

void VTDrawContext::SendLineStipple(int index) {
    // Index 0 disables stippling instead of loading a pattern; other indices load their table row.
    if (index == 0) {
        glDisable(GL_LINE_STIPPLE);
        return;
    }
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(kLineStipples[index].factor, kLineStipples[index].pattern);
}

void VTDrawContext::SendPolygonStipple(int index) {
    if (index == POLYGON_STIPPLE_OFF) {
        glDisable(GL_POLYGON_STIPPLE);
        return;
    }
    // The 32 x 32 mask is 128 bytes, 4 per row. Every byte of row r takes cell byte r % 4, so rows
    // 1, 5, 9 and so on are the same.
    GLubyte mask[128];
    for (int row = 0; row < 32; ++row) {
        for (int b = 0; b < 4; ++b) mask[4 * row + b] = kStippleCells[index][row % 4];
    }
    glEnable(GL_POLYGON_STIPPLE);
    glPolygonStipple(mask);
}

void VTDrawContext::SetSeparateSpecular(bool on) {
    // Separate specular color needs OpenGL 1.2. Without it the state is cached as off and nothing
    // is sent.
    if (!m_pRenderContext || !VTOGLExtensions::IsGL12(m_pRenderContext->GetExtensions())) {
        m_states[CS_SEPARATE_SPECULAR] = 0;
        return;
    }
    if (Change(CS_SEPARATE_SPECULAR, on))
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, on ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
}

// ---------------------------------------------------------------------------
// Default state

void VTDrawContext::SetDefaultState() {
    SetSmoothShading(false);
    SetLighting(false);
    SetTwoSidedLighting(false);
    SetColorMaterial(false);
    SetDither(true);
    SetDepthTest(true);
    SetDepthMask(true);
    SetColorMask(true);
    // The two blending states together: line smoothing first.
    SetLineSmooth(false);
    // Blending is set after line smoothing is already off, so its partner is not on and GL_BLEND
    // is really disabled.
    SetBlending(false);
    SetTexture2D(false);
    SetSphereMapping(false);
    SetTextureModulate(false);
    SetFrontFaceClockwise(false);
    SetPointSize(1);
    SetLineWidth(1);
    SetColorMaterialMode(GL_AMBIENT_AND_DIFFUSE);
    SetDepthFunc(GL_LESS);
    SetLineStipple(0);
    SetPolygonStipple(POLYGON_STIPPLE_OFF);

    // Texture-coordinate generation returns to mode 3 with unit scales. The box becomes a single
    // point at the origin, whereas InvalidateStateCache clears it.
    m_texCoordMode = 3;
    m_texCoordScale.Set(1.0f, 1.0f, 1.0f);
    m_texCoordFactors[0] = m_texCoordFactors[1] = 1.0f;
    m_texCoordBox = VTBoundingBox(VTVector(0.0f, 0.0f, 0.0f), VTVector(0.0f, 0.0f, 0.0f));

    // A default material is applied straight to OpenGL, and the current font is reset to 0.
    VTMaterial material;
    material.SetDefaults();
    material.Apply();
    m_currentFont = 0;
}

// ---------------------------------------------------------------------------
// Textures

void VTDrawContext::BindTextureEntry(const VTDisplayListArray& array, int index) {
    const VTuint name = array.GetID(index);
    const bool isList = array.IsDisplayListMode();
    // Skips the GL call when the same name of the same kind is already bound. Checking the kind
    // keeps a display-list name and a texture name with equal numbers apart.
    if (m_textureBound && m_lastTextureIsList == isList && m_lastTextureName == int(name)) return;
    if (isList)
        glCallList(name);
    else
        glBindTexture(GL_TEXTURE_2D, name);
    m_textureBound = true;
    m_lastTextureName = int(name);
    m_lastTextureIsList = isList;
}

void VTDrawContext::BindFrameSetTexture(bool enable, int index) {
    if (enable) {
        VTFrameSetDisplayLists* lists = GetCurrentFrameSetDisplayLists();
        // An invalid index, or no current frame set, returns before texturing or sphere mapping is
        // touched.
        if (!lists || index < 0 || index >= lists->GetLegendTextures().GetNumLists()) return;
        BindTextureEntry(lists->GetLegendTextures(), index);
    }
    SetTexture2D(enable);
    // Sphere mapping is switched off directly and cached as 0, bypassing the change test, whenever
    // it is not cached as off (including the unknown 255).
    if (m_states[CS_SPHERE_MAPPING] != 0) {
        SendSphereMapping(false);
        m_states[CS_SPHERE_MAPPING] = 0;
    }
}

bool VTDrawContext::ApplyPartTexture(bool enabled, bool sphereMapping, bool decal, bool nearestFilter, int wrapMode,
                                     int textureIndex) {
    // Returns false and changes nothing when disabled, when the index is negative or past the part
    // textures, or when there is no current frame set.
    if (!enabled || textureIndex < 0) return false;
    VTFrameSetDisplayLists* lists = GetCurrentFrameSetDisplayLists();
    if (!lists || textureIndex >= lists->GetPartTextures().GetNumLists()) return false;
    BindTextureEntry(lists->GetPartTextures(), textureIndex);
    SetTexture2D(true);
    SetSphereMapping(sphereMapping);
    SetTextureModulate(!decal);

    // The wrap falls back to GL_CLAMP for any other mode, and for clamp-to-edge before OpenGL 1.2.
    GLenum wrap = GL_CLAMP;
    if (wrapMode == GL_REPEAT)
        wrap = GL_REPEAT;
    else if (wrapMode == GL_CLAMP_TO_EDGE && m_pRenderContext && m_pRenderContext->IsVersionAtLeast(1, 2))
        wrap = GL_CLAMP_TO_EDGE;
    const GLenum filter = nearestFilter ? GL_NEAREST : GL_LINEAR;
    // Wrap and filter are set on every call and apply to whatever texture is bound after the bind
    // step, even when BindTextureEntry skipped the bind.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLfloat(wrap));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLfloat(wrap));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLfloat(filter));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLfloat(filter));
    // True only when a texture was applied without sphere mapping, so OpenGL is not generating its
    // coordinates.
    return !sphereMapping;
}

// ---------------------------------------------------------------------------
// Texture-coordinate generation

void VTDrawContext::EmitTexCoord(const VTVector* points, int pointIndex, const VTNormals* nodeNormals, int nodeIndex,
                                 const VTNormals* elementNormals, int elementIndex) {
    float s, t;
    // When no coordinate can be computed nothing is emitted, so OpenGL keeps its previous current
    // texture coordinate.
    if (ComputeTexCoord(points, pointIndex, nodeNormals, nodeIndex, elementNormals, elementIndex, &s, &t))
        glTexCoord2f(s, t);
}

bool VTDrawContext::ComputeTexCoord(const VTVector* points, int pointIndex, const VTNormals* nodeNormals,
                                    int nodeIndex, const VTNormals* elementNormals, int elementIndex, float* sOut,
                                    float* tOut) const {
    // Only points is checked; pointIndex is used as given.
    if (!points) return false;
    const VTVector& p = points[pointIndex];
    const VTVector& scale = m_texCoordScale;
    const VTVector& boxMin = m_texCoordBox.min;
    const VTVector& boxMax = m_texCoordBox.max;
    float sign = 1.0f;
    VTVector origin = boxMin;
    int mode = m_texCoordMode;

    // Mode 4 picks a plane for each point from a normal: the element normal when it is defined and
    // in range, otherwise the node normal.
    if (mode == 4) {
        const signed char* bytes = nullptr;
        if (elementNormals && elementIndex >= 0 && elementIndex < elementNormals->GetNumNormals() &&
            !elementNormals->IsUndefined(elementIndex))
            bytes = elementNormals->GetData() + 3 * elementIndex;
        else if (nodeNormals && nodeIndex >= 0 && nodeIndex < nodeNormals->GetNumNormals())
            bytes = nodeNormals->GetData() + 3 * nodeIndex;
        if (!bytes) return false;  // no normal to choose the plane by
        VTVector n;
        // Byte normals map to -1..1: negative bytes are divided by 128 and positive ones by 127,
        // so -128 and 127 both give unit length.
        for (int i = 0; i < 3; ++i) n[i] = bytes[i] < 0 ? bytes[i] / 128.0f : bytes[i] / 127.0f;
        // The component index from GetMaxAbsComponent picks the plane: 2 gives the x/y plane (mode
        // 0), 0 the y/z plane (mode 2), and any other the x/z plane (mode 1). A negative sign
        // mirrors s and moves its origin to the box maximum.
        switch (n.GetMaxAbsComponent()) {
            case 2:
                sign = float(VTSign(n.z));
                mode = 0;
                if (sign < 0.0f) origin.x = boxMax.x;
                break;
            case 0:
                sign = float(VTSign(n.x));
                mode = 2;
                if (sign < 0.0f) origin.y = boxMax.y;
                break;
            default:
                sign = float(VTSign(-n.y));
                mode = 1;
                if (sign < 0.0f) origin.x = boxMax.x;
                break;
        }
    }

    float s;
    float t;
    // Modes 0 to 2 measure from the origin corner and scale each axis, and then m_texCoordFactors
    // scale s and t. For mode 0 with sign -1, box max x 10, p.x 8 and scale.x 0.5: s = (8 - 10) *
    // -1 * 0.5 = 1.
    switch (mode) {
        case 0:
            s = (p.x - origin.x) * sign * scale.x;
            t = (p.y - origin.y) * scale.y;
            break;
        case 1:
            s = (p.x - origin.x) * sign * scale.x;
            t = (p.z - origin.z) * scale.z;
            break;
        case 2:
            s = (p.y - origin.y) * sign * scale.y;
            t = (p.z - origin.z) * scale.z;
            break;
        // Mode 3 ignores the box and mixes z into both coordinates: with scales (1, 1, 0.5) and p
        // (2, 3, 4), s = 2 + 2 = 4 and t = 3 + 2 = 5.
        case 3:
            s = scale.x * p.x + scale.z * p.z;
            t = scale.y * p.y + scale.z * p.z;
            break;
        // Any other mode yields no coordinate.
        default:
            return false;
    }
    *sOut = s * m_texCoordFactors[0];
    *tOut = t * m_texCoordFactors[1];
    return true;
}
