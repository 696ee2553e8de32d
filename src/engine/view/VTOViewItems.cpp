// What the view decorations of the settings record draw: the background
// gradient, the fog, the render settings and the renderer workarounds, the
// logo, the fixed and the origin axis crosses, and the info box with its
// layout, text wrapping and texts.
#include <GL/gl.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "VTOAPIInstance.h"
#include "VTODatabase.h"
#include "VTOContextObjectCache.h"
#include "VTODatabaseMetaData.h"
#include "VTODataFEMModel.h"
#include "VTODataResults.h"
#include "VTODrawContext.h"
#include "VTODrawPrimitives.h"
#include "VTOFont.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOImage.h"
#include "VTOLighting.h"
#include "VTONavigationHandler.h"
#include "VTORenderContext.h"
#include "VTOView.h"
#include "VTOViewManager.h"
#include "VTOViewSettings.h"

namespace {

void Color3(VTDrawContext* dc, const VTColorUbyte& c) { dc->SetColor3ub(&c.red); }

void Vertex2(float x, float y, const VTColorUbyte& c) {
    glColor3ub(c.red, c.green, c.blue);
    glVertex2f(x, y);
}

bool HoldsNoCase(const char* text, const char* sub) {
    return text && VTString(text).Find(VTString(sub), 0, true, false) >= 0;
}

int Width(VTBitmapFont* font, const VTString& text) { return font ? font->GetTextWidth(text) : 0; }

void Append(VTStringArray& array, const VTString& text) { array.Set(array.GetNumItems(), text); }

}  // namespace

// --- background ---------------------------------------------------------------------------

void VTBackground::Draw(VTDrawContext* dc) {
    // A null context or a type outside the TOP_BOTTOM to IMAGE range returns before any matrix is
    // pushed, so the pops at the end are never reached without their pushes.
    if (!dc || m_iType < TOP_BOTTOM || m_iType > IMAGE) return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // With identity matrices and a -1..1 orthographic box, the corners at ±1 cover the whole
    // viewport whatever its pixel size, so the gradient needs no viewport numbers.
    glOrtho(-1.0, 1.0, -1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Smooth shading blends the per-vertex colours across each primitive, and with lighting off
    // glColor is used as it stands. Depth test and depth writes are off so the gradient neither
    // hides behind nor occludes the model drawn after it.
    dc->SetSmoothShading(true);
    dc->SetLighting(false);
    dc->SetDepthTest(false);
    dc->SetDepthMask(false);

    const VTColorUbyte& bl = m_bottomLeftColor;
    const VTColorUbyte& br = m_bottomRightColor;
    const VTColorUbyte& tr = m_topRightColor;
    const VTColorUbyte& tl = m_topLeftColor;
    const VTColorUbyte& c = m_centerColor;
    switch (m_iType) {
        // Only the two left colours are used: the bottom edge takes the bottom-left colour and the
        // top edge the top-left colour, whatever the right colours hold.
        case TOP_BOTTOM:
            glBegin(GL_QUADS);
            Vertex2(-1, -1, bl);
            Vertex2(1, -1, bl);
            Vertex2(1, 1, tl);
            Vertex2(-1, 1, tl);
            glEnd();
            break;
        // Two quads meet along y = 0, where both take the centre colour, so the gradient runs
        // bottom to centre and centre to top.
        case TOP_MIDDLE_BOTTOM:
            glBegin(GL_QUADS);
            Vertex2(-1, -1, bl);
            Vertex2(1, -1, bl);
            Vertex2(1, 0, c);
            Vertex2(-1, 0, c);
            Vertex2(-1, 0, c);
            Vertex2(1, 0, c);
            Vertex2(1, 1, tl);
            Vertex2(-1, 1, tl);
            glEnd();
            break;
        // The two triangles share the bottom-left to top-right diagonal, so colours blend along
        // that diagonal rather than evenly across the square.
        case CORNERS:
            glBegin(GL_TRIANGLES);
            Vertex2(-1, -1, bl);
            Vertex2(1, -1, br);
            Vertex2(1, 1, tr);
            Vertex2(-1, -1, bl);
            Vertex2(1, 1, tr);
            Vertex2(-1, 1, tl);
            glEnd();
            break;
        // Four triangles fan around the view centre, each edge of the square paired with the
        // centre colour at (0,0).
        case RADIAL:
            glBegin(GL_TRIANGLES);
            Vertex2(-1, -1, bl);
            Vertex2(1, -1, br);
            Vertex2(0, 0, c);
            Vertex2(1, -1, br);
            Vertex2(1, 1, tr);
            Vertex2(0, 0, c);
            Vertex2(1, 1, tr);
            Vertex2(-1, 1, tl);
            Vertex2(0, 0, c);
            Vertex2(-1, 1, tl);
            Vertex2(-1, -1, bl);
            Vertex2(0, 0, c);
            glEnd();
            break;
        default:  // IMAGE: no picture is drawn, only the clear colour shows
            break;
    }

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Depth test and depth writes are switched on here rather than put back as they were; smooth
    // shading and lighting stay as set above.
    dc->SetDepthTest(true);
    dc->SetDepthMask(true);
}

// --- fog ------------------------------------------------------------------------------------

float VTFog::GetLinearEnd(float farDistance) const {
    // Without extension the end is start plus range: start 10 and range 50 end at 60. With
    // extension and a positive far distance, the end is that distance but never below the start:
    // far 200 gives 200, far 5 with start 10 gives 10.
    float end = m_fLinearStart + m_fLinearRange;
    if (m_bLinearExtendsToBack && farDistance > 0.0f) end = farDistance < m_fLinearStart ? m_fLinearStart : farDistance;
    return end;
}

// When fog is disabled this returns without touching GL fog state, so it does not switch fog off.
void VTFog::Apply(VTDrawContext* dc, float farDistance, const VTBackground* background) {
    if (!dc || !m_bEnabled) return;
    if (m_iMode == LINEAR) {
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, m_fLinearStart);
        glFogf(GL_FOG_END, GetLinearEnd(farDistance));
    } else {
        // Any mode other than LINEAR and EXP selects GL_EXP2; the density is used only by the
        // exponential modes, and start and end only by the linear one.
        glFogi(GL_FOG_MODE, m_iMode == EXP ? GL_EXP : GL_EXP2);
        glFogf(GL_FOG_DENSITY, m_fDensity);
    }
    // The background's centre colour is taken only when asked for and a background is passed; the
    // bytes are scaled from 0..255 to 0..1.
    const VTColorUbyte& c = (m_bUseBackgroundColor && background) ? background->GetCenterColor() : m_color;
    const float color[4] = {c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 0.0f};
    glFogfv(GL_FOG_COLOR, color);
    // GL_NICEST asks the driver for per-pixel fog rather than per-vertex where it has the choice.
    glHint(GL_FOG_HINT, GL_NICEST);
    dc->SetFog(true);
}

// --- render settings ------------------------------------------------------------------------

void VTRenderSettings::Apply(VTDrawContext* dc) const {
    // Dithering and depth testing follow the stored settings; nothing else is applied here.
    if (!dc) return;
    dc->SetDither(m_bDithering);
    dc->SetDepthTest(m_bUseZBuffer);
}

// The GL strings are read only once the context is current; when there is no context or it cannot
// be made current, the settings stay unchanged.
void VTRenderSettings::DetectRenderer(VTRenderContext* rc) {
    if (!rc || !rc->MakeCurrent()) return;
    ApplyRendererStrings(reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
                         reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// Each rule only turns a workaround on (byte normals off, finish before swap on) and none turns
// one back off, so settings from an earlier call survive. Matching is by substring, so a renderer
// text holding both listed words at any place matches.
void VTRenderSettings::ApplyRendererStrings(const char* vendor, const char* renderer) {
    if (HoldsNoCase(vendor, "3dlabs")) SetByteNormals(false);
    if (HoldsNoCase(vendor, "nvidia") && HoldsNoCase(renderer, "geforce") && HoldsNoCase(renderer, "go"))
        SetFinishBeforeSwap(true);
    if (HoldsNoCase(vendor, "ATI Technologies") && HoldsNoCase(renderer, "Fire GL")) SetByteNormals(false);
    if (HoldsNoCase(vendor, "s3 incorporated")) SetByteNormals(false);
    if (HoldsNoCase(vendor, "Intergraph Corporation") && HoldsNoCase(renderer, "wcgdrv")) SetByteNormals(false);
}

// --- logo -----------------------------------------------------------------------------------

void VTViewLogo::GetRect(int width, int height, int out[4]) const {
    // The rectangle is left, bottom, right, top in pixels from the viewport's lower-left corner,
    // sized by the image times its scales; no image gives zero size. Example: an 800x600 view, a
    // 100x50 image at scale 1, offsets 10,10 and TOP_RIGHT give {690, 540, 790, 590}.
    const int w = m_pImage ? static_cast<int>(m_pImage->GetWidth() * m_fXScale) : 0;
    const int h = m_pImage ? static_cast<int>(m_pImage->GetHeight() * m_fYScale) : 0;
    const int ox = m_iXOffset, oy = m_iYOffset;
    int r[4] = {0, 0, 0, 0};
    switch (m_iPosition) {
        case TOP_LEFT: r[0] = ox, r[1] = height - oy - h, r[2] = ox + w, r[3] = height - oy; break;
        case BOTTOM_LEFT: r[0] = ox, r[1] = oy, r[2] = ox + w, r[3] = oy + h; break;
        case TOP_RIGHT: r[0] = width - ox - w, r[1] = height - oy - h, r[2] = width - ox, r[3] = height - oy; break;
        case BOTTOM_RIGHT: r[0] = width - ox - w, r[1] = oy, r[2] = width - ox, r[3] = oy + h; break;
        // WHOLE_VIEW ignores image size and offsets and stretches over the whole viewport.
        case WHOLE_VIEW: r[2] = width - 1, r[3] = height - 1; break;
        // An unknown position leaves an empty rectangle at the origin.
        default: break;
    }
    for (int i = 0; i < 4; ++i) out[i] = r[i];
}

namespace {

// A new texture object for a logo, bound, with the logo's filters and
// wrapping; 0 when none can be had.
GLuint NewLogoTexture() {
    // The new texture is left bound, so LoadLogoImage called next uploads into it. Linear min
    // filtering without mipmaps makes the texture complete with level 0 alone; the default min
    // filter would need mipmap levels.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

// Loads a logo image of 3 or 4 bytes per pixel into the bound texture.
void LoadLogoImage(const VTRGBImage* image) {
    // Any pixel size other than 4 is uploaded as RGB; callers reject sizes other than 3 and 4
    // first. The upload goes into whatever texture is bound at the call.
    const GLenum format = image->GetBytesPerPixel() == 4 ? GL_RGBA : GL_RGB;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), image->GetWidth(), image->GetHeight(), 0, format,
                 GL_UNSIGNED_BYTE, image->GetData());
}

// The logo images of the views drawn in one render context, each in a
// texture object kept while its image stays the same: the same image, its
// change count, size, pixel size and pixels' address. Another image (or a
// changed one) is loaded into the logo's texture again.
class VTLogoTextures : public VTContextObject {
public:
    // At most MAX_ENTRIES logos keep a texture per context; a ninth logo evicts the earliest added
    // entry.
    enum { TYPE_CODE = 8133, KEY = 0, MAX_ENTRIES = 8 };

    VTLogoTextures() : VTContextObject(KEY, VTString("LogoTextures")) {}
    ~VTLogoTextures() override {}

    // The textures are deleted while their context is current, else forgotten.
    void ReleaseContext(VTRenderContext* rc) override {
        // glDeleteTextures affects only the current context, so names are deleted only when this
        // context is current; otherwise they are dropped. The list is emptied either way.
        if (rc && rc->IsCurrent())
            for (const Entry& entry : m_entries) glDeleteTextures(1, &entry.texture);
        m_entries.clear();
    }
    // The names of another context mean nothing in the new one.
    void AttachContext(VTRenderContext*) override { m_entries.clear(); }
    int GetType() const override { return TYPE_CODE; }
    int GetNumTextures() const { return static_cast<int>(m_entries.size()); }

    // Binds the texture of the logo's image, loading the image first when
    // the texture holds another (or none); false when no texture can be had.
    bool Bind(const VTViewLogo* logo, const VTRGBImage* image) {
        // Any change in image object, change count, size, pixel size or pixel address counts as a
        // new image and forces an upload.
        const Key key{image, image->GetChangeCount(), image->GetWidth(), image->GetHeight(),
                      image->GetBytesPerPixel(), image->GetData()};
        Entry* entry = nullptr;
        // Entries are found by logo pointer with a linear scan over at most eight items.
        for (Entry& e : m_entries)
            if (e.logo == logo) entry = &e;
        // Same logo and same key: only a bind, no upload.
        if (entry && entry->key == key) {
            glBindTexture(GL_TEXTURE_2D, entry->texture);
            return true;
        }
        // A logo without an entry gets a fresh texture, already bound by NewLogoTexture. When the
        // list is full, the front entry, the earliest added, is deleted first; that order is
        // insertion order, not last use.
        if (!entry) {
            const GLuint texture = NewLogoTexture();
            if (texture == 0) return false;
            if (m_entries.size() >= MAX_ENTRIES) {
                glDeleteTextures(1, &m_entries.front().texture);
                m_entries.erase(m_entries.begin());
            }
            m_entries.push_back(Entry{logo, key, texture});
            // The pointer to the back element is taken after the push_back, so a reallocation
            // inside it cannot leave it dangling.
            entry = &m_entries.back();
        } else {
            glBindTexture(GL_TEXTURE_2D, entry->texture);
        }
        // The key is recorded and the image uploaded into the texture bound just above.
        entry->key = key;
        LoadLogoImage(image);
        return true;
    }

private:
    // Holds the values compared to decide whether the texture still matches the image; the pixel
    // address is compared, not the pixel contents.
    struct Key {
        const VTRGBImage* image;
        int changeCount;
        int width;
        int height;
        int bytes;
        const VTubyte* pixels;
        bool operator==(const Key& o) const {
            return image == o.image && changeCount == o.changeCount && width == o.width && height == o.height &&
                   bytes == o.bytes && pixels == o.pixels;
        }
    };
    // Ties one logo to its texture name, which is meaningful only inside the context that made it.
    struct Entry {
        const VTViewLogo* logo;
        Key key;
        GLuint texture;
    };
    // Kept in insertion order; the front is the first to be evicted.
    std::vector<Entry> m_entries;
};

}  // namespace

// Returns 0 when the context has no logo cache yet, since the lookup does not create one.
int VTGetNumLogoTextures(const VTDrawContext* dc) {
    const VTLogoTextures* textures = VTFindContextObject<VTLogoTextures>(dc);
    return textures ? textures->GetNumTextures() : 0;
}

// Nothing is drawn or changed unless the logo is shown and its image has pixels and a positive
// width and height.
void VTViewLogo::Draw(VTDrawContext* dc, VTView*) {
    if (!dc || !m_bShow || !m_pImage || !m_pImage->GetData() || m_pImage->GetWidth() < 1 ||
        m_pImage->GetHeight() < 1)
        return;
    const int bytes = m_pImage->GetBytesPerPixel();
    // Only 3 or 4 bytes per pixel are drawn. The unpack alignment of 1 set next lets rows of any
    // length load: a 5-pixel RGB row is 15 bytes, which the default alignment of 4 would read as
    // 16.
    if (bytes != 3 && bytes != 4) return;

    // The image is loaded into a texture of the render context once and
    // kept; a context that cannot keep one gets a texture for this drawing.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    VTLogoTextures* textures = VTGetOrAddContextObject<VTLogoTextures>(dc);
    GLuint texture = 0;
    // When there is no cache object or Bind finds no texture, a temporary texture is made and
    // loaded here, and it is deleted after the quad.
    if (!textures || !textures->Bind(this, m_pImage)) {
        texture = NewLogoTexture();
        if (texture == 0) return;
        LoadLogoImage(m_pImage);
    }
    // The quad uses its own texture coordinates, not sphere mapping; with lighting and depth test
    // off the logo lies over the scene.
    dc->SetSphereMapping(false);
    dc->SetTextureModulate(false);
    dc->SetTexture2D(true);
    dc->SetLighting(false);
    dc->SetDepthTest(false);
    dc->Begin2D();

    const int* viewport = dc->GetViewport();
    int r[4];
    // viewport[2] and viewport[3] are the width and height that GetRect positions the logo in.
    GetRect(viewport[2], viewport[3], r);
    // Blending is switched on only for alpha below 1, with the usual source-alpha over mode.
    const bool blend = m_fAlpha < 1.0f;
    if (blend) {
        dc->SetBlending(true);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glColor4f(1.0f, 1.0f, 1.0f, m_fAlpha);
    glBegin(GL_QUADS);
    // Texture coordinate (0,0) sits at the bottom-left corner, so the image's first data row is
    // drawn along the bottom edge.
    glTexCoord2f(0, 0);
    glVertex2i(r[0], r[1]);
    glTexCoord2f(1, 0);
    glVertex2i(r[2], r[1]);
    glTexCoord2f(1, 1);
    glVertex2i(r[2], r[3]);
    glTexCoord2f(0, 1);
    glVertex2i(r[0], r[3]);
    glEnd();
    if (blend) dc->SetBlending(false);
    dc->End2D();
    dc->SetTexture2D(false);
    dc->SetDepthTest(true);
    // Unbinding and then invalidating tells the draw context its texture state was changed outside
    // it.
    glBindTexture(GL_TEXTURE_2D, 0);
    if (texture != 0) glDeleteTextures(1, &texture);
    dc->InvalidateTextureCache();
}

// --- axis crosses ---------------------------------------------------------------------------

bool VTAxisCross::GetFixedAxisViewport(int width, int height, int out[4]) const {
    // The viewport begins half the axis size left of and below the anchor point, clamped into the
    // view, and extends up to twice the size, cut at the view edge. Example: an 800x600 view, size
    // 100x80, BOTTOM_LEFT with offset 60,50 puts the anchor at (60,50) and gives {10, 10, 200,
    // 160}.
    const int sx = m_fixedSize[0], sy = m_fixedSize[1];
    const int ox = m_fixedAnchorOffset[0], oy = m_fixedAnchorOffset[1];
    if (sx <= 0 || sy <= 0 || width <= 0 || height <= 0) return false;
    int cx = 0, cy = 0;
    switch (m_iFixedAnchor) {
        case TOP_LEFT: cx = ox, cy = height - oy; break;
        case TOP_RIGHT: cx = width - ox, cy = height - oy; break;
        case BOTTOM_LEFT: cx = ox, cy = oy; break;
        case BOTTOM_RIGHT: cx = width - ox, cy = oy; break;
        case CENTER: cx = width / 2 + ox, cy = height / 2 + oy; break;
        // An unknown anchor leaves the anchor at (0,0), so the start clamps to the view's corner.
        default: break;
    }
    int x0 = cx - sx / 2, y0 = cy - sy / 2;
    x0 = x0 < 0 ? 0 : (x0 > width - 1 ? width - 1 : x0);
    y0 = y0 < 0 ? 0 : (y0 > height - 1 ? height - 1 : y0);
    // Fails when the axis size does not fit after clamping: TOP_RIGHT with offset 0 in an 800-wide
    // view starts at 750, and 750 + 100 exceeds 800.
    if (x0 + sx > width || y0 + sy > height) return false;
    const int vw = 2 * sx < width - x0 ? 2 * sx : width - x0;
    const int vh = 2 * sy < height - y0 ? 2 * sy : height - y0;
    if (vw <= 0 || vh <= 0) return false;
    out[0] = x0;
    out[1] = y0;
    out[2] = vw;
    out[3] = vh;
    return true;
}

// In a column-major matrix, element 4*i+2 is the z of column i. A negative z means the axis points
// into the screen, away from the eye. Such axes are dimmed when asked: x and y to 60 percent, z to
// 70, so a channel of 200 becomes 120 on x.
void VTAxisCross::GetDrawnAxisColors(const VTMatrix4& modelView, VTColorUbyte out[3]) const {
    for (int i = 0; i < 3; ++i) {
        out[i] = m_colors[i];
        // The z component of the turned unit axis i.
        if (!m_bDimInwardAxes || !(modelView.m[4 * i + 2] < 0.0f)) continue;
        const float scale = i == 2 ? 0.7f : 0.6f;
        VTubyte* channels[3] = {&out[i].red, &out[i].green, &out[i].blue};
        for (VTubyte* c : channels) {
            const float v = *c * scale;
            *c = static_cast<VTubyte>(v < 0.0f ? 0.0f : (v > 255.0f ? 255.0f : v));
        }
    }
}

// The axis viewport is found inside the current viewport and is offset by that viewport's origin
// when pushed.
void VTAxisCross::DrawFixedAxis(VTDrawContext* dc, VTView* view, const VTColorUbyte& textColor) {
    if (!dc || !m_bShowFixed || m_fixedSize[0] <= 0 || m_fixedSize[1] <= 0) return;
    const int* viewport = dc->GetViewport();
    int r[4];
    if (!GetFixedAxisViewport(viewport[2], viewport[3], r)) return;
    const int sx = m_fixedSize[0], sy = m_fixedSize[1];
    glPushMatrix();
    dc->PushViewport(viewport[0] + r[0], viewport[1] + r[1], r[2], r[3]);

    if (m_bFixedDraw3D) {
        // The axis is drawn over whatever lies in its viewport.
        dc->SetLighting(false);
        dc->ResetViewportDepth();
    }

    // The axis origin lies at the anchor point; the viewport's extra room to
    // the right and above keeps the names visible.
    const float u = std::tan(0.34906584f) * 0.1f;
    // u is the near-plane half-height for a 40 degree vertical field at near 0.1; v scales it by
    // the axis size's aspect so pixels stay square.
    const float v = u * float(sx) / float(sy);
    const float hx = float(sx / 2), hy = float(sy / 2);
    // Left and bottom at -v and -u put the anchor, half the size in from the lower-left, on the
    // projection centre. The right edge covers the rest: a viewport width 200 with size 100 gives
    // hx 50 and right (150/50)*v = 3v.
    dc->BeginProjection(0.1f, 5.0f, VTDrawContext::PROJECTION_PERSPECTIVE,
                        VTFloatRect(-v, -u, (float(r[2]) - hx) / hx * v, (float(r[3]) - hy) / hy * u));
    // A local headlight lighting lights the solid arrows; the view's own lighting is reapplied
    // after drawing.
    VTOpenGLLighting lighting;
    VTLightConfigBasicHeadlight lights;
    lights.SetLighting(&lighting);
    glLoadIdentity();
    lighting.ApplyLightModel(dc);
    lighting.ApplyLights(dc, 0);

    // Only the navigation's rotation is used; its translation is zeroed, so the cross turns with
    // the model but stays at its anchor. Without a view or navigation handler the cross stays
    // unturned.
    VTMatrix4 rotation;
    rotation.SetIdentity();
    const VTNavigationHandler* navigation = view ? view->GetNavigationHandler() : nullptr;
    if (navigation) rotation = navigation->GetNavigationMatrix();
    rotation.m[12] = 0.0f;
    rotation.m[13] = 0.0f;
    rotation.m[14] = 0.0f;
    VTMatrix4 modelView = rotation;
    // Moving two units along -z puts the origin between the near plane at 0.1 and the far plane at
    // 5.
    modelView.m[14] = -2.0f;
    glLoadMatrixf(modelView.m);
    lighting.ApplyLights(dc, 1);

    VTColorUbyte colors[3];
    // Dimming reads the rotation alone; the -2 translation does not enter the z components it
    // tests.
    GetDrawnAxisColors(rotation, colors);
    dc->SetLighting(false);
    dc->SetLineWidth(2);
    const VTVector origin(0.0f, 0.0f, 0.0f);
    const VTVector axes[3] = {VTVector(1, 0, 0), VTVector(0, 1, 0), VTVector(0, 0, 1)};
    // In line mode the Z arrow is drawn first with depth function GL_ALWAYS, so it shows over
    // everything, and is drawn again in the loop with GL_LESS.
    if (!m_bFixedDraw3D) {
        dc->SetDepthFunc(GL_ALWAYS);
        VTDrawLineArrow(dc, origin, axes[2], 0.6f, m_fArrowSize, &colors[2].red, &textColor.red, &m_names[2], false,
                        0);
    }
    // Two flat triangles in the xy plane, coloured as the x and y axes, fill the corner between
    // those two axes; they are drawn in both modes.
    glBegin(GL_TRIANGLES);
    glColor3ub(colors[0].red, colors[0].green, colors[0].blue);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.3f, 0.0f, 0.0f);
    glVertex3f(0.12f, 0.12f, 0.0f);
    glColor3ub(colors[1].red, colors[1].green, colors[1].blue);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.12f, 0.12f, 0.0f);
    glVertex3f(0.0f, 0.3f, 0.0f);
    glEnd();
    for (int i = 0; i < 3; ++i) {
        if (m_bFixedDraw3D) {
            VTVector base = origin;
            dc->DrawSolidArrow(base, axes[i], 0.6f, &colors[i].red, &textColor.red, &m_names[i], false, 0, i == 0,
                               m_fFixed3DShaftRadius, m_fFixed3DHeadRadius, m_fFixed3DHeadLength, false);
        } else {
            // The second Z arrow is depth-tested against what is drawn.
            if (i == 2) dc->SetDepthFunc(GL_LESS);
            VTDrawLineArrow(dc, origin, axes[i], 0.6f, m_fArrowSize, &colors[i].red, &textColor.red, &m_names[i],
                            false, 0);
        }
    }

    // Line width returns to 1 and lighting is switched on whatever it was before; the view's
    // lighting is applied with an identity matrix when the view has one.
    dc->SetLineWidth(1);
    dc->SetLighting(true);
    if (VTOpenGLLighting* viewLighting = view ? view->GetLighting() : nullptr) {
        glLoadIdentity();
        viewLighting->ApplyLightModel(dc);
        viewLighting->ApplyLights(dc, 0);
    }
    dc->End2D();
    // The viewport and matrix are popped in reverse order of their pushes.
    dc->PopViewport();
    glPopMatrix();
}

void VTAxisCross::DrawOriginAxis(VTDrawContext* dc, VTView*, const VTColorUbyte& textColor) {
    if (!dc || !m_bShowOrigin) return;
    // The arrow length is the model radius times the size factor: radius 10 and factor 0.2 give 2,
    // and a sphere of radius 0.15.
    const float radius = dc->GetModelRadius();
    const float length = radius * m_fOriginAxisSize;
    // The negated test also rejects NaN lengths; a radius of FLT_MAX returns too.
    if (!(length > 0.0f) || radius >= FLT_MAX) return;
    // The grey origin sphere is drawn only in line mode, lit, with colour material so the grey set
    // before acts as the material.
    if (!m_bOriginDraw3D && m_bOriginSphere) {
        dc->SetLighting(true);
        dc->SetColorMaterial(true);
        const VTubyte grey[3] = {200, 200, 200};
        dc->SetColor3ub(grey);
        VTDrawSphereAt(m_origin, 0.075f * length, 8, 8, true);
        dc->SetColorMaterial(false);
        dc->SetLighting(false);
    }
    for (int i = 0; i < 3; ++i) {
        // Each axis is drawn from the origin point along its own direction, with up to
        // m_iOriginMaxTicks ticks, either as a solid 3D arrow or as a line arrow.
        if (m_bOriginDraw3D) {
            VTVector base = m_origin;
            dc->DrawSolidArrow(base, m_axes[i], length, &m_colors[i].red, &textColor.red, &m_names[i], true,
                               m_iOriginMaxTicks, i == 0, m_fOrigin3DShaftRadius, m_fOrigin3DHeadRadius,
                               m_fOrigin3DHeadLength, false);
        } else {
            VTDrawLineArrow(dc, m_origin, m_axes[i], length, m_fArrowSize, &m_colors[i].red, &textColor.red,
                            &m_names[i], true, m_iOriginMaxTicks);
        }
    }
    // The names and ticks do not wait for the view's label pass.
    dc->DrawQueuedLabels();
    // Clearing after drawing keeps these labels from being drawn again by the view's label pass.
    dc->ClearQueuedLabels();
}

// --- info box -------------------------------------------------------------------------------

bool VTInfoBox::HasWrapTag(const VTString& text, int* limit) {
    // The tag is the first "{{WRAP" followed later by "}}"; the text between is the line limit.
    // "{{WRAP3}}abc" gives 3, while "{{WRAP}}" or a non-number gives -1. Blank text has no tag.
    if (text.IsBlank()) return false;
    const int open = text.Find("{{WRAP");
    if (open < 0) return false;
    const int close = text.Find("}}", open + 6);
    if (close < 0) return false;
    if (limit) {
        const VTString number = text.Mid(open + 6, close - open - 6);
        *limit = (number.IsBlank() || !number.IsNumber()) ? -1 : number.ToInt(-1);
    }
    return true;
}

// The result is everything after the closing braces, so text before the tag is dropped too:
// "ab{{WRAP}}cd" gives "cd".
VTString VTInfoBox::StripWrapTag(const VTString& text) {
    if (!HasWrapTag(text, nullptr)) return text;
    const int close = text.Find("}}", text.Find("{{WRAP") + 6);
    return text.Mid(close + 2);
}

// Returns false without touching lines when there is no tag. A limit below 1 allows any number of
// lines; otherwise line number limit is the last and ends the text.
bool VTInfoBox::WrapText(const VTString& text, VTBitmapFont* font, int widthLimit, VTStringArray& lines) {
    int limit = -1;
    if (!HasWrapTag(text, &limit)) return false;
    lines = VTStringArray();
    const VTString t = StripWrapTag(text);
    const int length = t.GetLength();
    const char* s = t.GetStr();
    int start = 0;
    for (int k = 1; (limit < 1 || k <= limit) && start < length; ++k) {
        // Greedy fitting: j advances while the characters from start through j stay narrower than
        // the limit, so it stops on the first character that would reach it. With no font every
        // width is 0 and all text fits a positive limit.
        VTString line;
        if (k != limit) {
            int j = start;
            while (j < length && Width(font, t.Mid(start, j - start + 1)) < widthLimit) ++j;
            // The rest of the text fits, so it forms the final line.
            if (j >= length) {
                line = t.Mid(start);
                start = length;
            } else if (j - start < 2 && !(j == start + 1 && s[start] == ' ')) {
                // Narrower than the line's first characters: the line takes
                // one character, so wrapping always moves on.
                line = t.Mid(start, 1);
                start += 1;
            } else if (s[j - 1] == ' ') {
                line = t.Mid(start, j - start);
                start = j;
            } else {
                // Mid-word break: the last fitting character gives way to the hyphen and begins
                // the next line. Example: "abcd" fits and "abcde" does not, so the line is "abc-"
                // and the next starts at "d".
                line = t.Mid(start, j - 1 - start) + "-";
                start = j - 1;
            }
        } else {
            // The last allowed line is measured with "..." appended. If the rest fits that way it
            // is drawn without the dots; otherwise it is cut where it fits and the dots added.
            // Either way the loop ends.
            int j = start;
            while (j < length && Width(font, t.Mid(start, j - start + 1) + "...") < widthLimit) ++j;
            if (j >= length) {
                line = t.Mid(start);
            } else {
                line = t.Mid(start, j - start) + "...";
            }
            start = length;
        }
        Append(lines, line);
    }
    return true;
}

// Untagged text, or a tag with nothing after it, counts as one row.
int VTInfoBox::GetWrappedLineCount(const VTString& text, VTBitmapFont* font, int widthLimit) {
    VTStringArray lines;
    if (WrapText(text, font, widthLimit, lines) && lines.GetNumItems() >= 1) return lines.GetNumItems();
    return 1;
}

// Returns 0 for an empty array or no font.
int VTInfoBox::GetMaxTextWidth(const VTStringArray& texts, VTBitmapFont* font) {
    int widest = 0;
    for (int i = 0; i < texts.GetNumItems(); ++i) {
        const int w = Width(font, texts[i]);
        if (w > widest) widest = w;
    }
    return widest;
}

bool VTInfoBox::ComputeLayout(int width, int height, int rowHeight, int box[4], int inner[4],
                              VTDrawContext* dc) const {
    // The box starts at the set width and fails when that exceeds half the view width; auto width
    // can then widen it only to the widest text plus 10.
    int b = m_iWidth;
    if (width / 2 < b) return false;
    VTBitmapFont* font = dc ? dc->GetFont(0) : nullptr;
    const bool measure = font && m_bAutoWidth;
    int n = 0;
    // In user mode the extra row for the application name matches the blank step Draw leaves below
    // the first custom line when it is the header.
    if (m_bUserMode) {
        n = GetNumCustomLines() + (m_bShowApplicationName ? 1 : 0);
        if (measure) {
            int needed = 0;
            for (int i = 0; i < GetNumCustomLines(); ++i) {
                // Tagged lines are left out of the width, since they wrap to whatever width
                // results.
                if (HasWrapTag(m_customLines[i], nullptr)) continue;
                int w = Width(font, m_customLines[i]);
                // The first line gets room for the date, which Draw puts on the same row at the
                // right edge.
                if (i == 0 && m_bUserModeDateAndTime) w += Width(font, "0000-00-00");
                if (w > needed) needed = w;
            }
            if (needed + 10 > b) b = needed + 10;
            // Tagged lines are counted as the drawing wraps them: at the
            // inner width.
            for (int i = 0; i < GetNumCustomLines(); ++i)
                if (HasWrapTag(m_customLines[i], nullptr))
                    n += GetWrappedLineCount(m_customLines[i], font, b - 6) - 1;
        }
    } else {
        // A line counts only when shown and non-blank, the same test Draw uses; the application
        // name counts on its flag alone.
        auto shown = [](bool show, const VTString& text) { return show && !text.IsBlank(); };
        n = (m_bShowApplicationName ? 1 : 0) + (shown(m_bShowViewTitle, m_viewTitleText) ? 1 : 0) +
            (shown(m_bShowDatabaseName, m_databaseNameText) ? 1 : 0) +
            (shown(m_bShowAnalysisTitle, m_analysisTitleText) ? 1 : 0) +
            (shown(m_bShowCustom1, m_customText1) ? 1 : 0) + (shown(m_bShowCustom2, m_customText2) ? 1 : 0);
        // Each model name, result name and result info text takes a row of its own; empty info
        // texts still count.
        if (m_bShowModelNames) n += m_modelNames.GetNumItems();
        if (m_bShowResultNames) n += m_resultNames.GetNumItems();
        if (m_bShowResultInfo) n += m_resultInfoTexts.GetNumItems();
        if (measure) {
            // g is the label column width, the same value Draw uses to indent values past "Cont:"
            // and the other labels.
            const int g = Width(font, "Cont:") + 3;
            int needed = 0;
            auto take = [&needed](int w) {
                if (w > needed) needed = w;
            };
            if (m_bShowApplicationName) {
                // The application row is measured with a fixed sample date appended, since the
                // real date shares that row.
                const int w = Width(font, m_applicationText + "  2001-08-29 ");
                take(w < 1 ? 0 : w);
            }
            if (m_bShowViewTitle) take(Width(font, m_viewTitleText));
            if (m_bShowAnalysisTitle) take(Width(font, m_analysisTitleText) + g);
            if (m_bShowDatabaseName) take(Width(font, m_databaseNameText) + g);
            if (m_bShowCustom1) take(Width(font, m_customText1));
            if (m_bShowCustom2) take(Width(font, m_customText2));
            if (m_bShowModelNames) take(GetMaxTextWidth(m_modelNames, font) + g);
            if (m_bShowResultNames) take(GetMaxTextWidth(m_resultNames, font) + g);
            // Result info is measured by a fixed sample of a min/max line, not by the actual
            // texts.
            if (m_bShowResultInfo && m_resultInfoTexts.GetNumItems() > 0)
                take(Width(font, "min: 0.000000000  max: 0.000000000") + g);
            if (needed + 10 > b) b = needed + 10;
        }
    }
    // All rows must fit in half the view height: 10 rows of 14 pixels need a height of at least
    // 280.
    if (rowHeight * n > height / 2) return false;
    // The box hugs the right edge 3 pixels in and grows up from y 2, coordinates being bottom-up.
    // The inner area is 3 pixels narrower on each side: an 800 view with box width 200 gives box
    // 597..797 and inner 600..794, that is 194 = b - 6 wide.
    box[2] = width - 3;
    box[0] = box[2] - b;
    box[1] = 2;
    box[3] = rowHeight * n + 8;
    inner[0] = box[0] + 3;
    inner[1] = box[1];
    inner[2] = box[2] - 3;
    inner[3] = box[3];
    return true;
}

void VTInfoBox::Draw(VTDrawContext* dc) {
    VTBitmapFont* font = dc ? dc->GetFont(0) : nullptr;
    if (!font) return;
    // One pixel over the height of "A" is the row step, used both for the layout and for line
    // spacing.
    const int step = font->GetTextHeight("A") + 1;
    const int* viewport = dc->GetViewport();
    int box[4], inner[4];
    if (!ComputeLayout(viewport[2], viewport[3], step, box, inner, dc)) return;

    // Depth and lighting are off for the overlay; blending is on only for a transparent box, so
    // the background's alpha applies only then.
    dc->SetDepthTest(false);
    dc->SetDepthMask(false);
    dc->SetLighting(false);
    dc->SetBlending(m_bTransparent);
    if (m_bTransparent) glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    dc->SetLineWidth(1);
    dc->SetLineSmooth(false);
    dc->Begin2D();

    // The fill's alpha comes from the fourth background byte; blending is switched off after it,
    // so the frame and text are opaque.
    glColor4ub(m_backgroundColor[0], m_backgroundColor[1], m_backgroundColor[2], m_backgroundColor[3]);
    glRecti(box[0], box[1], box[2], box[3]);
    dc->SetBlending(false);
    Color3(dc, m_frameColor);
    VTDrawRectOutline(float(box[0]), float(box[1]), float(box[2]), float(box[3]));

    // Font 0 is used for the box and the previous font is put back at the end.
    const int previousFont = dc->GetCurrentFont();
    dc->SetCurrentFont(0);
    const float x0 = float(inner[0]);
    const int width = inner[2] - inner[0];
    // Rows start one step below the inner top and move down one step per row lambda call; labels
    // drawn directly do not move y.
    const float top = float(inner[3] - step);
    float y = top;
    auto row = [&](float x, const VTString& text) {
        dc->DrawText2D(x, y, text, 1, 0);
        y -= float(step);
    };

    if (m_bUserMode) {
        for (int i = 0; i < GetNumCustomLines(); ++i) {
            // Only the first custom line takes the header colour, and only when the application
            // name is shown; the extra step after it is the row ComputeLayout counted for it.
            const bool header = i == 0 && m_bShowApplicationName;
            Color3(dc, header ? m_headerColor : m_textColor);
            VTStringArray lines;
            // Tagged lines wrap to the inner width, the same width ComputeLayout counted them at,
            // one row per wrapped line.
            if (WrapText(m_customLines[i], font, width, lines)) {
                for (int k = 0; k < lines.GetNumItems(); ++k) row(x0, lines[k]);
            } else {
                row(x0, m_customLines[i]);
            }
            if (header) y -= float(step);
        }
        // Date and time go at the inner right edge on the first two rows, in the header colour,
        // beside the first custom lines; localtime_r gives local time.
        if (m_bUserModeDateAndTime) {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            Color3(dc, m_headerColor);
            dc->DrawText2D(float(inner[2]), top,
                           VTStringFormat("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), 3,
                           3);
            dc->DrawText2D(float(inner[2]), top - float(step),
                           VTStringFormat("%02d:%02d", local.tm_hour, local.tm_min), 3, 3);
        }
    } else {
        Color3(dc, m_headerColor);
        // The date shares the application row and is drawn before row moves y; a 2-pixel gap
        // follows the header block.
        if (m_bShowApplicationName || m_bShowViewTitle) {
            if (m_bShowApplicationName) {
                const std::time_t now = std::time(nullptr);
                std::tm local{};
                localtime_r(&now, &local);
                dc->DrawText2D(float(inner[2]), y,
                               VTStringFormat("%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                                              local.tm_mday),
                               3, 3);
                row(x0, m_applicationText);
            }
            if (m_bShowViewTitle && !m_viewTitleText.IsBlank()) row(x0, m_viewTitleText);
            y -= 2.0f;
        }
        Color3(dc, m_textColor);
        if (m_bShowCustom1 && !m_customText1.IsBlank()) row(x0, m_customText1);
        if (m_bShowCustom2 && !m_customText2.IsBlank()) row(x0, m_customText2);
        // Values start c pixels in, after their label column, and are fitted to the remaining
        // width with FitText.
        const int c = Width(font, "Cont:") + 3;
        const int valueWidth = width - c;
        auto value = [&](const VTString& label, const VTString& text) {
            VTString fitted;
            font->FitText(text, valueWidth, false, &fitted);
            // An empty label draws only the value, as for model names after the first and for
            // result rows.
            if (!label.IsEmpty()) dc->DrawText2D(x0, y, label, 1, 0);
            row(x0 + float(c), fitted);
        };
        if (m_bShowDatabaseName && !m_databaseNameText.IsBlank()) value("DB:", m_databaseNameText);
        if (m_bShowAnalysisTitle && !m_analysisTitleText.IsBlank()) value("AT:", m_analysisTitleText);
        if (m_bShowModelNames)
            for (int i = 0; i < m_modelNames.GetNumItems(); ++i) value(i == 0 ? "Mod:" : "", m_modelNames[i]);
        // Each result label is drawn once at the current y; its name row and its info row follow,
        // so the info row carries no label.
        if (m_bShowResultNames || m_bShowResultInfo) {
            for (int i = 0; i < m_resultLabels.GetNumItems(); ++i) {
                dc->DrawText2D(x0, y, m_resultLabels[i], 1, 0);
                if (m_bShowResultNames && i < m_resultNames.GetNumItems()) value("", m_resultNames[i]);
                if (m_bShowResultInfo && i < m_resultInfoTexts.GetNumItems()) value("", m_resultInfoTexts[i]);
            }
        }
    }
    // Depth test and depth writes end on, not restored.
    dc->SetCurrentFont(previousFont);
    dc->SetDepthTest(true);
    dc->SetDepthMask(true);
    dc->End2D();
}

namespace {

// Returns the first non-null info with the matching ID, or null when none matches.
const VTDataResultInfo* FindResultInfo(const VTDataResultInfoINPArray& infos, int id) {
    for (int i = 0; i < infos.GetNumItems(); ++i) {
        const VTDataResultInfo* info = infos.GetAt(i);
        if (info && info->m_iID == id) return info;
    }
    return nullptr;
}

}  // namespace

void VTInfoBox::UpdateTexts(VTFrameSet* frameSet, int frameIndex) {
    // The texts are refreshed before every drawing: they are stored without
    // marking the view changed.
    VTView* view = GetOwner() ? GetOwner()->GetView() : nullptr;
    // A missing link in the owner chain leaves the view title and application name empty.
    VTViewManager* views = view ? view->GetOwner() : nullptr;
    VTDisplayManager* display = views ? views->GetDisplayManager() : nullptr;
    VTDArireAPIInstance* instance = display ? display->GetAPIInstance() : nullptr;
    m_viewTitleText = view ? view->GetTitle() : VTString();
    m_applicationText = instance ? instance->GetAppName() : VTString();
    m_modelNames = VTStringArray();
    m_resultLabels = VTStringArray();
    m_resultNames = VTStringArray();
    m_resultInfoTexts = VTStringArray();

    VTDatabase* database = frameSet ? frameSet->GetDatabase() : nullptr;
    // The database name and analysis title are assigned only past this return, so without a frame
    // set, frames or database they keep their earlier values, while the name arrays stay emptied.
    if (!frameSet || frameSet->GetNumFrames() < 1 || !database) return;
    // Range numbers use the view manager's format, or "%g" without one.
    const VTString numberFormat = views ? views->GetNumberFormat() : VTString("%g");
    const VTDatabaseMetaData* meta = database->GetMetaData();
    const VTFrameGenerator* generator = frameSet->GetFrameGenerator();

    const VTStringArray& files = database->GetFileNames();
    // The first file of the database stands for its name.
    m_databaseNameText = files.GetNumItems() > 0 ? files[0] : VTString();
    m_analysisTitleText = meta ? meta->m_sText1 : VTString();

    VTDataState* state = nullptr;
    // The state comes only from a frame index inside the frame set; without one, model names and
    // result ranges are left out.
    if (frameIndex >= 0 && frameIndex < frameSet->GetNumFrames())
        if (VTFrame* frame = frameSet->GetFrame(frameIndex)) state = frame->GetState();
    if (state) {
        for (int i = 0; i < state->GetNumModels(); ++i) {
            const int id = VTDataFEMModel::GetID(state->GetModel(i));
            VTString line;
            // With IDs shown each line starts with the ID in brackets, such as "[7] ".
            if (m_bShowIDs) line.Format("[%d] ", id);
            // The name comes from the first model info with the same ID. A line still blank, with
            // no ID shown and no name found, is not added.
            if (meta)
                for (int k = 0; k < meta->m_apFEMModelInfo.GetNumItems(); ++k) {
                    const VTDataFEMModelInfo* info = meta->m_apFEMModelInfo.GetAt(k);
                    if (info && info->m_iID == id) {
                        line += info->m_sName;
                        break;
                    }
                }
            if (!line.IsBlank()) Append(m_modelNames, line);
        }
    }
    // Without a frame generator no result rows are made.
    if (!generator) return;

    // kind: 0 scalar, 1 vector, 2 displacement.
    auto addEntry = [&](const char* label, int kind, const VTResultID& id) {
        const VTDataResultInfoINPArray* infos = nullptr;
        if (meta) infos = kind == 0 ? &meta->m_apScalarInfo : kind == 1 ? &meta->m_apVectorInfo : &meta->m_apDisplacementInfo;
        const VTDataResultInfo* info = infos ? FindResultInfo(*infos, id.resultID) : nullptr;
        VTString name;
        if (m_bShowIDs) name.Format("[%d] ", id.resultID);
        name += info ? info->m_sName : VTString("???");
        VTString infoText;
        VTIndexedFloatRange range;
        bool ranged = false;
        // Ranges need both a state and an info. Scalar ranges use the info's mapping; displacement
        // ranges take only the bare result ID.
        if (state && info) {
            if (kind == 0)
                ranged = state->GetScalarRange(-1, id, range, info->m_iMapping);
            else if (kind == 1)
                ranged = state->GetVectorRange(-1, id, range);
            else
                ranged = state->GetDisplacementRange(-1, id.resultID, range);
        }
        // An invalid or missing range leaves an empty info text, still appended so the label, name
        // and info arrays stay index-aligned for Draw.
        if (ranged && VTIsValidRange(range))
            infoText = VTString("min: ") + VTDrawContext::FormatNumber(numberFormat, range.min) + "  max: " +
                       VTDrawContext::FormatNumber(numberFormat, range.max);
        Append(m_resultLabels, label);
        Append(m_resultNames, name);
        Append(m_resultInfoTexts, infoText);
    };
    // Rows come in order fringe, contour, each vector, displacement; a negative result ID means
    // that result is absent.
    if (generator->GetFringeResultID().resultID >= 0) addEntry("Frin:", 0, generator->GetFringeResultID());
    if (generator->GetContourResultID().resultID >= 0) addEntry("Cont:", 0, generator->GetContourResultID());
    VTResultIDArray vectors;
    if (generator->GetVectorResultIDs(vectors))
        for (int i = 0; i < vectors.GetNumItems(); ++i) addEntry("Vec:", 1, vectors.Get(i));
    if (generator->GetDisplacementResultID() >= 0)
        addEntry("Disp:", 2, VTResultID(generator->GetDisplacementResultID(), -1));
}
