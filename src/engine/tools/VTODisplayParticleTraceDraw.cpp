// Drawing of a particle trace: line strips and points, tubes and ribbons
// from the tessellated geometry, lit sphere billboards and comets through
// two GLSL programs, vectors along the path, animated emitter points and a
// tail behind the current time.
#include <GL/gl.h>

#include <cfloat>
#include <cmath>

#include "VTOColorLegend.h"
#include "VTODisplayParticleTrace.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOGLExtensions.h"
#include "VTOMaterial.h"
#include "VTONumeric.h"
#include "VTORenderContext.h"
#include "VTOResultSettings.h"
#include "VTOShaderProgram.h"

namespace {

// Draws one particle trace each frame, starting from DrawTrace. DrawTrace marks the start and
// current positions in flat mode, then hands off to DrawMain and DrawTail. DrawMain chooses one of
// three paths: GLSL billboards (spheres or comets, set up through BeginBillboards and
// SetUpShaderProgram), animated emitter points, or plain strips, points and tessellated tubes with
// optional vectors. Shader programs are cached in the draw context under a base ID plus a variant:
// bit 0 adds a halo and bit 1 adds fringe texturing. EndShaderPrograms unbinds every cached
// variant. Interpolate keeps a segment cursor that only moves forward, so each loop that uses it
// starts the cursor at zero.
const VTColorUbyte kWhite(255, 255, 255);

// --- GLSL ------------------------------------------------------------------

// The head-light shading of a sphere (or comet head) at the corner
// coordinates of its billboard; r2 is their squared length.
#define VT_PT_HEAD_LIGHT_SHADING                                                \
    "    vec3 n = normalize(vec3(v_corner, max(1.0 - r2, 0.0)));\n"               \
    "    float diffuse = max(n.z, 0.0);\n"                                         \
    "    float specular = pow(diffuse, 20.0);\n"                                   \
    "#ifdef FRINGESCALARS\n"                                                      \
    "    vec4 base = texture2D(u_s2DFringeTexture, gl_TexCoord[0].st);\n"         \
    "#else\n"                                                                     \
    "    vec4 base = gl_Color;\n"                                                 \
    "#endif\n"                                                                    \
    "    vec3 colour = (0.1 + 0.8 * diffuse) * base.rgb + vec3(0.4 * specular);\n"

// Each sphere is sent as four vertices at its centre, with its corner on texture unit 1. The
// vertex shader spreads the corners in eye space by the radius, so the quad always faces the
// viewer. It also computes the window depth of the sphere's front tip, which is the centre moved
// one radius toward the viewer, assuming the default depth range.
const char* const kSphereVertexSource =
    "uniform float u_fSphereRadius;\n"
    "#ifdef HALO\n"
    "uniform float u_fHaloSize;\n"
    "#endif\n"
    "varying vec2 v_corner;\n"
    "varying float v_tipDepth;\n"
    "void main() {\n"
    "    vec4 centre = gl_ModelViewMatrix * gl_Vertex;\n"
    "    vec2 corner = gl_MultiTexCoord1.xy;\n"
    "#ifdef HALO\n"
    "    corner *= 1.0 + u_fHaloSize;\n"
    "#endif\n"
    "    vec4 eye = centre;\n"
    "    eye.xy += corner * u_fSphereRadius;\n"
    "    v_corner = corner;\n"
    "    vec4 tip = centre;\n"
    "    tip.z += u_fSphereRadius;\n"
    "    vec4 clipTip = gl_ProjectionMatrix * tip;\n"
    "    v_tipDepth = 0.5 * clipTip.z / clipTip.w + 0.5;\n"
    "#ifdef FRINGESCALARS\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "#endif\n"
    "    gl_FrontColor = gl_Color;\n"
    "    gl_Position = gl_ProjectionMatrix * eye;\n"
    "}\n";

// Fragments outside the circle of radius 1, or 1 plus the halo size, are discarded. Alpha fades
// over edge = r2/halo between the two smoothness bounds. For example, with s = 0.1 the fade runs
// from 0.9 to 1.1, so the rim itself gets alpha 0.5. Depth blends from the tip depth at the centre
// to the flat quad depth at r2 = 1, so overlapping spheres cut into each other roughly like
// solids.
const char* const kSphereFragmentSource =
    "uniform vec3 u_f3Smoothness;\n"
    "#ifdef HALO\n"
    "uniform float u_fHaloSize;\n"
    "#endif\n"
    "#ifdef FRINGESCALARS\n"
    "uniform sampler2D u_s2DFringeTexture;\n"
    "#endif\n"
    "varying vec2 v_corner;\n"
    "varying float v_tipDepth;\n"
    "void main() {\n"
    "    float r2 = dot(v_corner, v_corner);\n"
    "#ifdef HALO\n"
    "    float halo = (1.0 + u_fHaloSize) * (1.0 + u_fHaloSize);\n"
    "#else\n"
    "    float halo = 1.0;\n"
    "#endif\n"
    "    if (r2 > halo) discard;\n"
    VT_PT_HEAD_LIGHT_SHADING
    "    float edge = r2 / halo;\n"
    "#ifdef HALO\n"
    "    colour = mix(colour, vec3(1.0), smoothstep(1.0 - u_f3Smoothness.z, 1.0, r2));\n"
    "#endif\n"
    "    float alpha = 1.0 - smoothstep(u_f3Smoothness.x, u_f3Smoothness.y, edge);\n"
    "    gl_FragColor = vec4(colour, alpha * base.a);\n"
    "    gl_FragDepth = mix(gl_FragCoord.z, v_tipDepth, clamp(1.0 - r2, 0.0, 1.0));\n"
    "}\n";

// In mode 1 the head is a screen-aligned square of radius u_fRadius*c.z. In mode 2 each tail
// vertex moves sideways by tangent × view axis, where gl_Normal carries the path direction rather
// than a surface normal. When the path points straight at the viewer the side vector is nearly
// zero and is left unnormalised, so the ribbon collapses to a line.
const char* const kCometVertexSource =
    "uniform float u_fRadius;\n"
    "uniform int u_iDrawMode;\n"
    "varying vec2 v_corner;\n"
    "varying float v_alpha;\n"
    "void main() {\n"
    "    vec4 c = gl_MultiTexCoord1;\n"
    "    float radius = u_fRadius * c.z;\n"
    "    vec4 eye = gl_ModelViewMatrix * gl_Vertex;\n"
    "    if (u_iDrawMode == 1) {\n"
    "        eye.xy += c.xy * radius;\n"
    "    } else {\n"
    "        vec3 tangent = gl_NormalMatrix * gl_Normal;\n"
    "        vec3 side = cross(tangent, vec3(0.0, 0.0, 1.0));\n"
    "        float len = length(side);\n"
    "        if (len > 1e-6) side /= len;\n"
    "        eye.xyz += side * (c.x * radius);\n"
    "    }\n"
    "    v_corner = c.xy;\n"
    "    v_alpha = c.w;\n"
    "#ifdef FRINGESCALARS\n"
    "    gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "#endif\n"
    "    gl_FrontColor = gl_Color;\n"
    "    gl_Position = gl_ProjectionMatrix * eye;\n"
    "}\n";

// For tail vertices c.y is 0, so r2 = x² stays at or below 1 and nothing is discarded. Only the
// head quad is trimmed to a disc, and alpha comes straight from the vertex.
const char* const kCometFragmentSource =
    "#ifdef FRINGESCALARS\n"
    "uniform sampler2D u_s2DFringeTexture;\n"
    "#endif\n"
    "varying vec2 v_corner;\n"
    "varying float v_alpha;\n"
    "void main() {\n"
    "    float r2 = dot(v_corner, v_corner);\n"
    "    if (r2 > 1.0) discard;\n"
    VT_PT_HEAD_LIGHT_SHADING
    "    gl_FragColor = vec4(colour, v_alpha);\n"
    "}\n";

// The source is named "<baseName> (mod <variant>)". Variant bit 1 adds the HALO define and bit 2
// adds FRINGESCALARS. If adding a define fails, the caller's reference is released and null is
// returned.
VTShaderSource* MakeSource(int kind, const char* baseName, int variant, const char* text) {
    VTString name;
    name.Format("%s (mod %d)", baseName, variant);
    // Handed out with one reference of the caller's.
    VTShaderSource* source = VTNew<VTShaderSource>(kind, name);
    if (!source) return nullptr;
    // This reference is the one handed out to the caller. The error paths below must release it.
    VTRefCountClass::AddRef(source);
    source->SetSourceCode(VTString(text));
    if ((variant & 1) && !source->AddDefine("HALO")) return VTRefCountClass::Release(source), nullptr;
    if ((variant & 2) && !source->AddDefine("FRINGESCALARS")) return VTRefCountClass::Release(source), nullptr;
    return source;
}

// A new program of the kind (0 spheres, 1 comets) and variant; null when
// memory runs out.
VTShaderProgram* MakeProgram(int kind, int id, int variant) {
    VTString name;
    name.Format(kind == 0 ? "SphereShaderProgram (mod %d)" : "CometShaderProgram (mod %d)", variant);
    VTShaderProgram* program = VTNew<VTShaderProgram>(id, name);
    if (!program) return nullptr;
    VTShaderSource* vertex =
        kind == 0 ? MakeSource(VTShaderSource::VERTEX, "SphereShaderProgramVertexSource", variant,
                               kSphereVertexSource)
                  : MakeSource(VTShaderSource::VERTEX, "CometsShaderProgramVertexSource", variant,
                               kCometVertexSource);
    VTShaderSource* fragment =
        kind == 0 ? MakeSource(VTShaderSource::FRAGMENT, "SphereShaderProgramFragmentSource", variant,
                               kSphereFragmentSource)
                  : MakeSource(VTShaderSource::FRAGMENT, "CometsShaderProgramFragmentSource", variant,
                               kCometFragmentSource);
    // Evaluation stops at the first failure, so a null source is never passed to the program.
    const bool ok = vertex && fragment && program->SetVertexShaderSource(vertex) &&
                    program->SetFragmentShaderSource(fragment);
    // These calls drop the references MakeSource handed out, whether or not assembly succeeded.
    VTRefCountClass::Release(vertex);
    VTRefCountClass::Release(fragment);
    if (ok) return program;
    delete program;
    return nullptr;
}

// Alpha is always forced to 255, so colours set here are opaque whatever the legend or attribute
// alpha is.
void Color(const VTColorUbyte& c) { glColor4ub(c.red, c.green, c.blue, 255); }

// Draws one marker point of the given pixel size. The point size stays set in the draw context
// afterwards.
void Point(const VTVector& p, int size, const VTColorUbyte& c, VTDrawContext* dc) {
    dc->SetPointSize(size);
    Color(c);
    glBegin(GL_POINTS);
    glVertex3f(p.x, p.y, p.z);
    glEnd();
}

// Corner coordinates of a billboard on texture unit 1.
void Corner(VTOGLExtensions* ext, float x, float y, float z, float w) {
    if (ext) ext->glMultiTexCoord4f(GL_TEXTURE1, x, y, z, w);
}

// Returns null when either the draw context or its render context is missing. Corner then sends no
// corner data at all.
VTOGLExtensions* Extensions(const VTDrawContext* dc) {
    const VTRenderContext* rc = dc ? dc->GetRenderContext() : nullptr;
    return rc ? rc->GetExtensions() : nullptr;
}

// Returns a remainder in [0, m). For example, a = -3 and m = 4 gives r = -3 and a result of 1. Any
// m below 1 gives 0 instead of dividing by zero.
int PositiveModulo(int a, int m) {
    if (m < 1) return 0;
    const int r = a % m;
    return r < 0 ? r + m : r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Programs

void VTDisplayParticleTrace::EndShaderPrograms(VTDrawContext* dc) {
    // IDs from base+0 to base+3 cover all four halo and fringe variants of both programs. Only
    // programs bound to this render context are ended.
    if (!VTIsGLSLSupported(dc) || !dc->GetShaderPrograms()) return;
    VTRenderContext* rc = dc->GetRenderContext();
    for (int base : {int(SPHERE_PROGRAM_ID), int(COMET_PROGRAM_ID)}) {
        for (int variant = 0; variant < 4; ++variant) {
            VTShaderProgram* program = dc->GetShaderPrograms()->GetByID(base + variant);
            if (program && program->IsInUse(rc)) program->EndUse(rc);
        }
    }
}

// Returns false, with *programID set to -1, unless 3D primitives are on, the style is 2 (spheres)
// or 4 (comets), and GLSL is available. Callers treat false as a signal to fall back to flat
// drawing.
bool VTDisplayParticleTrace::SetUpShaderProgram(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                                const VTColorLegend* legend, int* programID) const {
    if (programID) *programID = -1;
    const int style = a.GetDrawStyle();
    if (!a.GetDraw3DPrimitives() || (style != 2 && style != 4)) return false;
    if (!VTIsGLSLSupported(dc) || !dc->GetShaderPrograms()) return false;
    const int kind = style == 2 ? 0 : 1;
    bool fringes = a.GetFringes() && legend;
    // Comets only texture by fringe when per-point colour indices exist. Spheres need only the
    // legend.
    if (kind == 1) fringes = fringes && m_pColorIndices;
    // For example, spheres with a halo and fringes give variant 3, which is ID
    // SPHERE_PROGRAM_ID+3.
    const int variant = (a.GetShowHalo() ? 1 : 0) + (fringes ? 2 : 0);
    const int id = (kind == 0 ? SPHERE_PROGRAM_ID : COMET_PROGRAM_ID) + variant;
    VTRenderContext* rc = dc->GetRenderContext();
    VTShaderProgram* program = dc->GetShaderPrograms()->GetByID(id);
    // A cached program that has lost its assembly is ended before it is reassembled, so it is
    // never rebuilt while bound.
    if (program && !program->IsAssembled()) {
        if (program->IsInUse(rc)) program->EndUse(rc);
        if (!program->Assemble(rc)) return false;
    }
    if (!program) {
        program = MakeProgram(kind, id, variant);
        if (!program) return VTAllocError("VTDisplayParticleTrace::SetUpShaderProgram()", "VTODisplayParticleTrace",
                                          __LINE__);
        // Once the context's program list takes the program it is not deleted here. If adding
        // fails, the program is deleted to avoid a leak.
        if (!dc->GetShaderPrograms()->Add(program)) {
            delete program;
            return VTAllocError("VTDisplayParticleTrace::SetUpShaderProgram()", "VTODisplayParticleTrace", __LINE__);
        }
        if (!program->Assemble(rc)) return false;
    }
    // Other cached variants are unbound only when switching programs, so repeated calls with the
    // same variant keep the program bound.
    if (!program->IsInUse(rc)) {
        EndShaderPrograms(dc);
        if (!program->BeginUse(rc)) return false;
    }
    // The uniforms are set on every call, so attribute changes take effect without rebuilding the
    // program.
    if (fringes) program->SetUniformInt("u_s2DFringeTexture", 0);
    const float radius = GetTubeRadius(a, dc->GetModelRadius());
    if (kind == 0) {
        program->SetUniformFloat("u_fSphereRadius", radius);
        if (a.GetShowHalo()) program->SetUniformFloat("u_fHaloSize", a.GetHaloSize());
        const float s = a.GetSmoothFactor();
        // For example, a smooth factor of 0.1 sends (0.9, 1.1, 0.1). These are the alpha fade
        // bounds and the halo whitening width.
        program->SetUniformVec3("u_f3Smoothness", 1.0f - s, 1.0f + s, s);
    } else {
        program->SetUniformFloat("u_fRadius", radius);
        program->SetUniformInt("u_iDrawMode", 1);
    }
    if (programID) *programID = id;
    return true;
}

// ---------------------------------------------------------------------------
// Helpers

bool VTDisplayParticleTrace::ComputeTraceVector(const VTVector& vector, float scale, float modelRadius,
                                                const VTVectorSettings* settings, VTVector* out) {
    // Any component above 2.99e38 rejects the vector outright. Only positive overflow is tested.
    if (!out || vector.x > 2.99e38f || vector.y > 2.99e38f || vector.z > 2.99e38f) return false;
    VTVector v = vector * scale;
    const float length2 = v.GetSquaredLength();
    // After scaling, vectors shorter than about 0.00707 of the model radius are skipped as too
    // short to draw.
    if (length2 < 5e-5f * modelRadius * modelRadius) return false;
    if (settings && settings->GetFilter()) {
        const VTFloatRange& r = settings->GetVisibleRange();
        const float s2 = scale * scale;
        // The visible range is in unscaled units, so its bounds are scaled before they are
        // compared with the scaled squared length.
        if (VTFuzzyLess(length2, r.min * r.min * s2) || VTFuzzyGreater(length2, r.max * r.max * s2)) return false;
    }
    if (settings && settings->GetClamp()) {
        const VTFloatRange& r = settings->GetClampRange();
        const float lo = scale * r.min, hi = scale * r.max;
        // For example, with scale 2 and a clamp range of [1, 3], a raw length of 0.25 scales to
        // 0.5, which is below lo = 2, so the vector is stretched to length 2.
        if (length2 < lo * lo)
            v = v.GetNormalized() * lo;
        else if (length2 > hi * hi)
            v = v.GetNormalized() * hi;
    }
    *out = v;
    return true;
}

// *segment must not be null. It is both the starting cursor and the output segment w, where
// normally times[w] < t ≤ times[w+1]. For example, with times {0, 1, 3} and t = 2, w advances to 1
// and u = (2−1)/2 = 0.5.
bool VTDisplayParticleTrace::Interpolate(float t, int* segment, VTVector* out) const {
    const int n = GetNumPoints();
    if (!m_pTimes || n == 0 || m_pTimes->GetNumItems() < n) return false;
    const float* times = m_pTimes->GetData();
    // A time before the first sample fails, unless it is fuzzily equal to that first time.
    if (t < times[0] && !VTFuzzyEqual(t, times[0])) return false;
    int w = *segment < 0 ? 0 : *segment;
    while (w + 1 < n && times[w + 1] < t) ++w;
    *segment = w;
    if (w + 1 >= n) {
        // Past the last sample only a fuzzy match is accepted, and it snaps to the final position.
        if (!VTFuzzyEqual(t, times[n - 1]) && t > times[n - 1]) return false;
        *out = m_positions[n - 1];
        return true;
    }
    const float span = times[w + 1] - times[w];
    // A zero-length or reversed segment gives u = 0. Negative u, which comes from a t fuzzily
    // equal to but below times[0], is clamped to the segment start.
    const float u = span > 0.0f ? (t - times[w]) / span : 0.0f;
    *out = m_positions[w] + (m_positions[w + 1] - m_positions[w]) * (u < 0.0f ? 0.0f : u);
    return true;
}

void VTDisplayParticleTrace::SendFringe(int i, const VTColorLegend* legend, bool texture) const {
    // An out-of-range point sends nothing, so the previous colour or texture coordinate stays
    // current.
    if (!legend || !m_pColorIndices || i >= m_pColorIndices->GetNumItems()) return;
    const int index = (*m_pColorIndices)[i];
    if (texture) {
        float s = 0.0f, t = 0.0f;
        legend->GetTexCoord(index, &s, &t);
        // The s coordinate comes from the legend. t is one of two fixed rows, picked by whether
        // the colour index is zero.
        glTexCoord2f(s, index == 0 ? 0.9875f : 0.0125f);
    } else {
        legend->SetGLColor(index, 255);
    }
}

// ---------------------------------------------------------------------------
// The trace

void VTDisplayParticleTrace::DrawTrace(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                       const VTParticleTraceDrawInfo& info) {
    if (!dc) return;
    const bool primitives = a.GetDraw3DPrimitives();
    const int style = a.GetDrawStyle();
    if (a.GetShowStartPosition() && info.isCurrentFrame && !primitives)
        Point(m_settings.GetStartPosition(), 2, kWhite, dc);
    const int n = GetNumPoints();
    // An empty trace still shows its start marker but nothing else.
    if (n == 0) return;
    // Any bound sphere or comet program is released before fixed-function drawing.
    if (!(primitives && (style == 2 || style == 4))) EndShaderPrograms(dc);
    const int c = GetCurrentIndex(info.time);
    const bool haveTimes = m_pTimes && m_pTimes->GetNumItems() >= n;
    const float firstTime = haveTimes ? (*m_pTimes)[0] : 0.0f;
    // beforeStart needs a full time array. Without one it is false, and the tail is skipped
    // entirely.
    const bool beforeStart = haveTimes && info.time < firstTime && !VTFuzzyEqual(info.time, firstTime);
    if (!primitives) {
        if (c != -1)
            Point(m_positions[c], 3, kWhite, dc);
        else if (info.isCurrentFrame)
            Point(beforeStart ? m_positions[0] : m_positions[n - 1], 3, VTColorUbyte(255, 128, 255), dc);
        dc->SetLineSmooth(a.GetSmoothLines());
    }
    const bool emitsEarly = (style == 2 || style == 4) && a.GetEmitFactor() >= 2;
    // An incremental trace is hidden before its start time, unless sphere or comet emission with a
    // factor of at least 2 is releasing particles.
    if (!(a.GetIncremental() && beforeStart && !emitsEarly)) {
        dc->SetLighting(false);
        if (a.GetShowTrace()) DrawMain(dc, a, info, c);
        // The tail is drawn only in flat mode. The billboard paths already fade their own trails.
        if (a.GetShowTail() && haveTimes && !beforeStart && !primitives) DrawTail(dc, a, info, c);
    }
    if (!primitives) dc->SetLineSmooth(false);
    dc->BindFrameSetTexture(false, -1);
}

void VTDisplayParticleTrace::DrawMain(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                      const VTParticleTraceDrawInfo& info, int c) {
    const int style = a.GetDrawStyle();
    // The billboard paths take over completely. They fall back to DrawMain by themselves if the
    // shader cannot be set up.
    if (VTIsGLSLSupported(dc) && a.GetDraw3DPrimitives() && (style == 2 || style == 4)) {
        if (style == 2)
            DrawSpheres(dc, a, info, c);
        else
            DrawComets(dc, a, info, c);
        return;
    }
    // Without GLSL, spheres with emission become animated points instead of a static point set.
    if (style == 2 && a.GetEmitFactor() > 0) {
        DrawEmitterPoints(dc, a, info);
        return;
    }
    const VTColorLegend* legend = info.legend;
    const bool fringes = a.GetFringes() && legend;
    // Incremental drawing stops at the current point. Otherwise the whole trace is drawn.
    const int last = a.GetIncremental() && c != -1 ? c : GetNumPoints() - 1;
    Color(a.GetColor());
    if (style == 1 || style == 3) {
        // Styles 1 and 3 use the tessellated tube geometry when it exists and 3D primitives are
        // on. Otherwise they use a line strip.
        if (m_pGeometry && a.GetDraw3DPrimitives()) {
            m_pGeometry->Draw(dc, 0, last, a.GetColor(), fringes, legend);
        } else {
            dc->SetLineWidth(a.GetLineWidth());
            DrawLineStrip(dc, 0, last, fringes, legend);
        }
    } else if (style == 2 || style == 4) {
        dc->SetPointSize(a.GetPointSize());
        DrawPoints(dc, 0, last, fringes, legend);
    }
    dc->BindFrameSetTexture(false, -1);
    if (a.GetVectors() && m_pVectors) {
        dc->SetLineWidth(1);
        DrawVectors(dc, 0, last, a, info.vectorSettings, legend);
    }
}

void VTDisplayParticleTrace::DrawLineStrip(VTDrawContext* dc, int first, int last, bool fringes,
                                           const VTColorLegend* legend) const {
    if (last < first) return;
    // Per-point colour needs colour indices. If fringes were asked for without them, the whole
    // strip takes the legend's undefined colour.
    const bool perPoint = fringes && legend && m_pColorIndices;
    const bool texture = perPoint && legend->IsActive();
    if (fringes && !perPoint && legend) Color(legend->GetUndefinedColor());
    // In textured mode the vertex colour is white and modulation is off, so the legend texture
    // shows unchanged. The caller unbinds the texture afterwards.
    if (texture) {
        Color(kWhite);
        dc->SetTextureModulate(false);
        dc->BindFrameSetTexture(true, legend->GetTextureIndex());
    }
    glBegin(GL_LINE_STRIP);
    for (int i = first; i <= last; ++i) {
        if (perPoint) SendFringe(i, legend, texture);
        glVertex3fv(&m_positions[i].x);
    }
    glEnd();
}

void VTDisplayParticleTrace::DrawPoints(VTDrawContext*, int first, int last, bool fringes,
                                        const VTColorLegend* legend) const {
    if (last < first) return;
    const bool perPoint = fringes && legend && m_pColorIndices;
    if (fringes && !perPoint && legend) Color(legend->GetUndefinedColor());
    glBegin(GL_POINTS);
    for (int i = first; i <= last; ++i) {
        if (perPoint) SendFringe(i, legend, false);
        glVertex3fv(&m_positions[i].x);
    }
    glEnd();
}

void VTDisplayParticleTrace::DrawVectors(VTDrawContext* dc, int first, int last, const VTParticleTraceAttributes& a,
                                         const VTVectorSettings* settings, const VTColorLegend* legend) const {
    if (!m_pVectors || !settings || !settings->GetShowVectors()) return;
    dc->SetLighting(false);
    dc->BindFrameSetTexture(false, -1);
    const bool byScalar = a.GetColorVectorsByScalar() && legend && m_pColorIndices;
    if (!byScalar) Color(settings->GetVectorColor());
    const float scale = settings->GetAutoScale() ? settings->GetAutoScaleFactor() : a.GetVectorScaleFactor();
    const float radius = dc->GetModelRadius();
    // Points past the end of the vector array are skipped, so last may exceed the vector count.
    const int end = last < m_pVectors->GetNumItems() ? last : m_pVectors->GetNumItems() - 1;
    for (int i = first; i <= end; ++i) {
        VTVector v;
        if (!ComputeTraceVector((*m_pVectors)[i], scale, radius, settings, &v)) continue;
        if (byScalar) SendFringe(i, legend, false);
        const VTVector& p = m_positions[i];
        const VTVector tip = p + v;
        // Each vector gets its own begin/end pair, because VTDrawArrow3D is called between vectors
        // and needs GL outside a begin block.
        glBegin(GL_LINES);
        glVertex3fv(&p.x);
        glVertex3fv(&tip.x);
        glEnd();
        if (a.GetVectorArrowHeads()) VTDrawArrow3D(p, tip, settings->GetArrowSize(), 1);
    }
}

void VTDisplayParticleTrace::DrawEmitterPoints(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                               const VTParticleTraceDrawInfo& info) {
    const int n = GetNumPoints();
    if (!a.GetShowTrace() || n < 2 || !m_pTimes) return;
    VTParticleTraceEmission emission;
    emission.SetSteps(info.numSteps, info.timeRange[0], info.timeRange[1] - info.timeRange[0]);
    emission.factor = a.GetEmitFactor() > 1 ? a.GetEmitFactor() : 1;
    emission.endTime = info.time;
    // Non-incremental traces, and repeat passes with a factor above 1, take their phase from the
    // total step count. For example, 10 steps, pass 2, step 3 and factor 4 give (20+3) mod 4 = 3.
    if (!a.GetIncremental() || (info.passCount > 0 && emission.factor > 1))
        emission.phase = PositiveModulo(emission.numSteps * info.passCount + info.step, emission.factor);
    else
        emission.phase = info.step;
    VTFloatArray times;
    if (!emission.GetTimes(&times)) return;
    const VTColorLegend* legend = info.legend;
    const bool fringes = a.GetFringes() && legend && m_pColorIndices;
    Color(a.GetColor());
    dc->SetPointSize(a.GetPointSize());
    glBegin(GL_POINTS);
    int segment = 0;
    for (int k = 0; k < times.GetNumItems(); ++k) {
        VTVector p;
        if (!Interpolate(times[k], &segment, &p)) continue;
        // Each emitted point takes the colour of the segment it landed in.
        if (fringes) SendFringe(segment, legend, false);
        glVertex3fv(&p.x);
    }
    glEnd();
}

// The caller must make sure m_pTimes holds at least GetNumPoints() entries and that the trace is
// not empty, because times[n-1] is read without a check.
void VTDisplayParticleTrace::DrawTail(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                      const VTParticleTraceDrawInfo& info, int c) {
    const int n = GetNumPoints();
    const float* times = m_pTimes->GetData();
    const float start = info.time - a.GetTailTimeSpan();
    if (start > times[n - 1]) return;
    int first = 0;
    while (first < n && times[first] < start) ++first;
    const int last = c != -1 ? c : n - 1;
    if (last < first) return;
    const VTColorLegend* legend = info.legend;
    const bool fringes = a.GetTailFringes() && legend;
    if (!fringes) Color(a.GetTailColor());
    // LEQUAL lets the tail draw over the main trace at equal depth. LESS is restored at the end.
    dc->SetDepthFunc(GL_LEQUAL);
    // Tail style 1 draws lines and style 2 draws points. Any other style draws only the vectors.
    if (a.GetTailDrawStyle() == 1) {
        dc->SetLineWidth(a.GetTailLineWidth());
        DrawLineStrip(dc, first, last, fringes, legend);
    } else if (a.GetTailDrawStyle() == 2) {
        dc->SetPointSize(a.GetTailPointSize());
        DrawPoints(dc, first, last, fringes, legend);
    }
    dc->BindFrameSetTexture(false, -1);
    // Tail vectors are skipped when the main trace already draws vectors, so they are not drawn
    // twice.
    if (a.GetTailVectors() && !a.GetVectors()) DrawVectors(dc, first, last, a, info.vectorSettings, legend);
    dc->SetDepthFunc(GL_LESS);
}

bool VTDisplayParticleTrace::BeginBillboards(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                             const VTParticleTraceDrawInfo& info, int c, bool fringes,
                                             int* programID, VTParticleTraceEmission* emission, int* last) {
    // If the shader is unavailable, the trace is drawn flat from a copy of the attributes with 3D
    // primitives turned off. Returning false then stops the caller.
    if (!SetUpShaderProgram(dc, a, info.legend, programID)) {
        VTParticleTraceAttributes flat;
        flat.CopyFrom(a);
        flat.SetDraw3DPrimitives(false);
        DrawMain(dc, flat, info, c);
        return false;
    }
    if (!a.GetShowTrace() || GetNumPoints() < 2) return false;
    const float length = info.timeRange[1] - info.timeRange[0];
    // Zero steps when particle animation is off, so only the static fallbacks below produce
    // positions.
    emission->SetSteps(info.particleAnimation ? info.numSteps : 0, info.timeRange[0], length);
    const int n = emission->numSteps;
    emission->factor = a.GetEmitFactor() > 0 ? a.GetEmitFactor() : 0;
    const int phase0 = info.particleAnimation ? info.step : 0;
    const bool incremental = a.GetIncremental();
    *last = GetNumPoints() - 1;
    // Emission that covers the full range sets a looping phase. The end time is set at 0.999·(n−1)
    // steps, just short of the last step, so the last emission time does not overshoot the trace.
    if ((a.GetEmitFactor() > 0 && !incremental) || (incremental && info.passCount > 0 && a.GetEmitFactor() > 1)) {
        emission->phase = PositiveModulo(n * info.passCount + phase0, emission->factor);
        emission->endTime = info.timeRange[0] + float(n - 1) * 0.999f * emission->dt;
    } else {
        emission->phase = phase0;
        emission->endTime = info.time;
        // Non-emitting incremental drawing stops at the current point.
        if (incremental && c != -1) *last = c;
    }
    if (fringes) {
        // A white vertex colour lets the legend texture supply the fringe colours unchanged.
        glColor4ub(255, 255, 255, 255);
        dc->BindFrameSetTexture(true, info.legend->GetTextureIndex());
    } else {
        Color(a.GetColor());
    }
    return true;
}

void VTDisplayParticleTrace::DrawSpheres(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                         const VTParticleTraceDrawInfo& info, int c) {
    const VTColorLegend* legend = info.legend;
    const bool fringes = a.GetFringes() && legend;
    VTParticleTraceEmission emission;
    int last = 0;
    if (!BeginBillboards(dc, a, info, c, fringes, nullptr, &emission, &last)) return;
    const int n = GetNumPoints();
    VTOGLExtensions* ext = Extensions(dc);
    // All four corners share one position. The vertex shader expands them from the unit-1 corner
    // data.
    auto billboard = [&](const VTVector& p, int fringePoint) {
        if (fringes) SendFringe(fringePoint, legend, true);
        Corner(ext, -1, -1, 0, 1);
        glVertex3fv(&p.x);
        Corner(ext, 1, -1, 0, 1);
        glVertex3fv(&p.x);
        Corner(ext, 1, 1, 0, 1);
        glVertex3fv(&p.x);
        Corner(ext, -1, 1, 0, 1);
        glVertex3fv(&p.x);
    };
    // Blending is needed for the soft alpha edge the fragment shader produces.
    dc->SetBlending(true);
    glBegin(GL_QUADS);
    if (emission.factor > 0) {
        VTFloatArray times;
        emission.GetTimes(&times);
        int segment = 0;
        for (int k = 0; k < times.GetNumItems(); ++k) {
            VTVector p;
            if (Interpolate(times[k], &segment, &p)) billboard(p, segment);
        }
    } else {
        for (int i = 0; i <= last; ++i) billboard(m_positions[i], i);
        // One more where the particle is between the last point and the next.
        if (m_pTimes && last + 1 < n) {
            const float t0 = (*m_pTimes)[last], t1 = (*m_pTimes)[last + 1];
            const float u = t1 > t0 ? (emission.endTime - t0) / (t1 - t0) : 0.0f;
            if (u >= 0.01f && u <= 1.0f)
                billboard(m_positions[last] + (m_positions[last + 1] - m_positions[last]) * u, last);
        }
    }
    glEnd();
    dc->SetBlending(false);
}

void VTDisplayParticleTrace::DrawComets(VTDrawContext* dc, const VTParticleTraceAttributes& a,
                                        const VTParticleTraceDrawInfo& info, int c) {
    const VTColorLegend* legend = info.legend;
    const bool fringes = a.GetFringes() && legend && m_pColorIndices;
    int programID = -1;
    VTParticleTraceEmission emission;
    int last = 0;
    // The comet tail walks the sample times directly, so it needs them.
    if (!BeginBillboards(dc, a, info, c, fringes, &programID, &emission, &last) || !m_pTimes) return;
    const int n = GetNumPoints();
    VTShaderProgram* program = dc->GetShaderPrograms()->GetByID(programID);
    const bool fringeTail = fringes && !a.GetCometTailNoFringes();
    // The cached blending and depth-mask state are restored at the end, because heads and tails
    // switch both freely.
    const VTubyte blending = dc->GetCachedBlending();
    const VTubyte depthMask = dc->GetCachedDepthMask();
    VTVector offset;
    dc->GetDepthOffsetVector(1.0f, offset);
    const float* times = m_pTimes->GetData();
    // The tail length is a fraction of the full time range, in time units.
    const float L = a.GetCometLength() * (info.timeRange[1] - info.timeRange[0]);
    VTOGLExtensions* ext = Extensions(dc);

    VTFloatArray emitted;
    if (emission.factor > 0) {
        emission.GetTimes(&emitted);
    } else {
        for (int i = 0; i <= last; ++i) emitted.Set(emitted.GetNumItems(), times[i]);
    }
    int segment = 0;
    for (int k = 0; k < emitted.GetNumItems(); ++k) {
        const float tau = emitted[k];
        VTVector head;
        if (!Interpolate(tau, &segment, &head)) continue;
        const int w = segment;
        const int o = w + 1 < n ? w + 1 : n - 1;
        // The direction is a central difference over points w−1 to w+1, clamped at the ends, and
        // is sent as gl_Normal for the shader's tangent.
        VTVector direction = m_positions[o] - m_positions[w > 0 ? w - 1 : 0];
        direction.Normalize();
        if (program) program->SetUniformInt("u_iDrawMode", 1);
        const bool blended = a.GetCometHeadBlended();
        // A blended head does not write depth and is shifted by −offset with alpha 0.9. An opaque
        // head writes depth and is shifted by +offset.
        dc->SetBlending(blended);
        dc->SetDepthMask(!blended);
        const VTVector at = blended ? head - offset : head + offset;
        const float alpha = blended ? 0.9f : 1.0f;
        glBegin(GL_QUADS);
        glNormal3fv(&direction.x);
        if (fringes) SendFringe(w, legend, true);
        Corner(ext, -1, -1, 1.0f, alpha);
        glVertex3fv(&at.x);
        Corner(ext, 1, -1, 1.0f, alpha);
        glVertex3fv(&at.x);
        Corner(ext, 1, 1, 1.0f, alpha);
        glVertex3fv(&at.x);
        Corner(ext, -1, 1, 1.0f, alpha);
        glVertex3fv(&at.x);
        glEnd();
        // No tail is drawn in the first segment or for a non-positive length. The negated test
        // also rejects NaN.
        if (w <= 0 || !(L > 0.0f)) continue;
        float tailStart = tau - L;
        // Unless the attribute allows it, the tail is not drawn back past time 0.
        if (tailStart < 0.0f && !a.GetCometTailBeforeStart()) tailStart = 0.0f;
        if (program) program->SetUniformInt("u_iDrawMode", 2);
        dc->SetBlending(true);
        dc->SetDepthMask(false);
        auto pair = [&](const VTVector& p, float width, float pairAlpha, int fringePoint) {
            if (fringeTail) SendFringe(fringePoint, legend, true);
            Corner(ext, -1, 0, width, pairAlpha);
            glVertex3fv(&p.x);
            Corner(ext, 1, 0, width, pairAlpha);
            glVertex3fv(&p.x);
        };
        glBegin(GL_QUAD_STRIP);
        glNormal3fv(&direction.x);
        pair(head, a.GetCometMinWidth(), 0.9f, w);
        // The strip walks back from the head. Width grows as min + max·f and alpha fades as
        // 0.9·(1−f), where f is the age over L. For example, with head time 5, L = 2 and integer
        // times, point 4 gets f = 0.5 and alpha 0.45. Point 3 is not after tailStart = 3, so the
        // strip ends there at alpha 0.
        for (int i = w; i >= 0; --i) {
            // The tangent for this pair is the forward difference to the next point, which becomes
            // the shader's side direction.
            VTVector normal = m_positions[i + 1 < n ? i + 1 : i] - m_positions[i];
            normal.Normalize();
            glNormal3fv(&normal.x);
            const float f = (tau - times[i]) / L;
            if (times[i] > tailStart && i > 0) {
                pair(m_positions[i], a.GetCometMinWidth() + a.GetCometMaxWidth() * f, 0.9f * (1.0f - f), i);
                continue;
            }
            if (i == 0) {
                pair(m_positions[0], a.GetCometMinWidth() + a.GetCometMaxWidth() * f, 0.9f * (1.0f - f), 0);
            } else {
                // The segment holding the tail start ends the tail; a head a
                // rounding step past the last point ends it at that point.
                const int next = i + 1 < n ? i + 1 : i;
                const float span = times[next] - times[i];
                // u places the final pair where the tail start falls within this segment. Its
                // alpha of 0 fades the tail out.
                const float u = span > 0.0f ? (tailStart - times[i]) / span : 0.0f;
                const VTVector p = m_positions[i] + (m_positions[next] - m_positions[i]) * u;
                pair(p, a.GetCometMaxWidth(), 0.0f, i);
            }
            break;
        }
        glEnd();
    }
    dc->SetBlending(blending == 1);
    dc->SetDepthMask(depthMask != 0);
}

// ---------------------------------------------------------------------------
// Tubes and ribbons

void VTDisplayParticleTraceGeometry::Draw(VTDrawContext* dc, int first, int last, const VTColorUbyte& color,
                                          bool useFringes, const VTColorLegend* legend) const {
    // At least one segment is needed, and last must index m_lastIndex.
    if (!dc || last - first < 1 || last >= m_lastIndex.GetNumItems() || first < 0) return;
    dc->SetLighting(true);
    dc->SetSmoothShading(true);
    dc->SetColorMaterial(false);
    VTMaterial material;
    const bool textured = m_pTexCoords && useFringes && legend;
    // The textured material is light grey with separate specular, so the fringe texture modulates
    // the diffuse light while highlights stay white. Style 3 gets a weaker, broader highlight.
    if (textured) {
        material.SetColor(220, 220, 220);
        const VTubyte specular = m_iStyle == 3 ? 100 : 150;
        material.SetSpecularColor(specular, specular, specular);
        material.front.shininess = material.back.shininess = m_iStyle == 3 ? 10 : 20;
        material.Apply();
        dc->BindFrameSetTexture(true, legend->GetTextureIndex());
        dc->SetTextureModulate(true);
        dc->SetSeparateSpecular(true);
    } else {
        material.SetColor(color.red, color.green, color.blue);
        material.SetSpecularColor(150, 150, 150);
        material.front.shininess = material.back.shininess = 20;
        material.Apply();
    }
    // There are four indices per quad. For example, 8 quads per segment and first = 2 give start
    // 64. end is an inclusive index, hence the +1 in the draw count.
    const int start = first * m_iQuadsPerSegment * 4;
    const int end = m_lastIndex[last];
    if (m_vertices.GetNumItems() > 0 && end >= start) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, m_vertices.GetData());
        glNormalPointer(GL_FLOAT, 0, m_normals.GetData());
        if (textured) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, 0, m_pTexCoords->GetData());
        }
        glDrawElements(GL_QUADS, end - start + 1, GL_UNSIGNED_INT, m_indices.GetData() + start);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // End caps are drawn after the body, with the same material and texture still bound.
    DrawEndCaps(first, last);
    // Lighting and separate specular are left off for the flat drawing that follows.
    dc->SetColorMaterial(false);
    dc->SetLighting(false);
    dc->SetSeparateSpecular(false);
}

// Closes the tube at points first and last with fans over one ring of m_iRingSize vertices each.
// The vertex order is reversed at the start, so the two caps face opposite ways.
void VTDisplayParticleTraceGeometry::DrawEndCaps(int first, int last) const {
    const int numVertices = m_vertices.GetNumItems();
    if (numVertices == 0 || m_indices.GetNumItems() == 0 || m_iRingSize < 1) return;
    // lastRing is the start of the final full ring. Ring starts past it are clamped, so a fan
    // never reads beyond the vertex array.
    const int lastRing = numVertices - m_iRingSize;
    auto ringOf = [&](int point) {
        const int r = m_ringStart[point];
        return r > lastRing ? lastRing : r;
    };
    auto vertex = [&](int k) {
        if (m_pTexCoords && 2 * k + 1 < m_pTexCoords->GetNumItems()) glTexCoord2fv(m_pTexCoords->GetData() + 2 * k);
        glVertex3fv(&m_vertices[k].x);
    };
    const int a = ringOf(first);
    // The start cap needs a following ring to build its normal. The normal points from the next
    // ring back toward the first, away from the tube body.
    if (a + m_iRingSize <= lastRing) {
        VTVector normal = m_vertices[a] - m_vertices[a + m_iRingSize];
        normal.Normalize();
        glBegin(GL_TRIANGLE_FAN);
        glNormal3fv(&normal.x);
        for (int k = m_iRingSize - 1; k >= 0; --k) vertex(a + k);
        glEnd();
    }
    const int b = ringOf(last);
    // The end cap needs a preceding ring. A tube with a single ring gets no caps.
    if (b - m_iRingSize >= 0) {
        VTVector normal = m_vertices[b] - m_vertices[b - m_iRingSize];
        normal.Normalize();
        glBegin(GL_TRIANGLE_FAN);
        glNormal3fv(&normal.x);
        for (int k = 0; k < m_iRingSize; ++k) vertex(b + k);
        glEnd();
    }
}
