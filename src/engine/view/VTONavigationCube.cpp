/*
 * Draws a small cube in a corner sub-viewport of a view that follows the camera's rotation, and
 * turns clicks on it into animated camera moves. GetViewportRect places the sub-viewport, and both
 * Draw and picking build the same perspective projection and the same model view: the navigation
 * matrix with its translation replaced. GetPartUnderMouse tests the 2D overlay buttons first, then
 * casts a ray against the six faces and maps the hit to a corner, edge or face part. OnClick turns
 * that part into a target look-at, and AnimateTo runs a blocking loop that redraws the view at
 * every step. The highlighted part and the turning flag are shared between picking, the animation
 * and drawing.
 */
#include "VTONavigationCube.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOAlloc.h"
#include "VTOBoundingBox.h"
#include "VTOContextObjectCache.h"
#include "VTODrawContext.h"
#include "VTOFont.h"
#include "VTOGeometryMath.h"
#include "VTOImage.h"
#include "VTOLighting.h"
#include "VTONavigationHandler.h"
#include "VTOPick.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOSystem.h"
#include "VTOView.h"
#include "VTOViewSettings.h"

namespace {

const float kPi = 3.14159265f;
// A quarter turn in radians, the step of the two roll buttons.
const float kQuarterTurn = 1.5707964f;
// The inner lines of a face, as fractions of its edges.
const float kFaceCuts[4] = {0.0f, 0.175f, 0.825f, 1.0f};
// Grey is both a candidate overlay colour and the fill of a highlighted cube region.
const VTColorUbyte kGrey(128, 128, 128);
const VTColorUbyte kBlack(0, 0, 0);
const VTColorUbyte kWhite(255, 255, 255);

// The outward direction of every corner, edge and face part, by part id.
const signed char kPartDirections[27][3] = {
    {0, 0, 0},                                                                                  // nothing
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1},  // corners
    {0, -1, -1}, {1, 0, -1}, {0, 1, -1}, {-1, 0, -1}, {0, -1, 1}, {1, 0, 1},                   // edges
    {0, 1, 1}, {-1, 0, 1}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},                    //
    {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};                       // faces

// The faces in the order they are drawn and picked: -Y, +Y, +Z, -Z, -X, +X.
const int kFaceOrder[6] = {4, 3, 5, 6, 2, 1};

// The 2D buttons other than home: part, start and tip of the arrow drawn,
// and the box that hits it (u0, u1, v0, v1), in the order they are tested.
struct ArrowButton {
    int part;
    float start[2];
    float tip[2];
    // Boxes and arrow points are in the overlay's normalized coordinates: -1..1 across the cube
    // viewport, with u to the right and v up.
    float box[4];
};
// GetButtonUnderMouse returns the first box that contains the point, so this order decides which
// button wins.
const ArrowButton kArrowButtons[6] = {
    {VTNavigationCube::PART_ARROW_LEFT, {-0.7f, 0.0f}, {-0.9f, 0.0f}, {-0.9f, -0.7f, -0.12f, 0.12f}},
    {VTNavigationCube::PART_ARROW_RIGHT, {0.7f, 0.0f}, {0.9f, 0.0f}, {0.7f, 0.9f, -0.12f, 0.12f}},
    {VTNavigationCube::PART_ARROW_UP, {0.0f, 0.7f}, {0.0f, 0.9f}, {-0.12f, 0.12f, 0.7f, 0.9f}},
    {VTNavigationCube::PART_ARROW_DOWN, {0.0f, -0.7f}, {0.0f, -0.9f}, {-0.12f, 0.12f, -0.9f, -0.7f}},
    {VTNavigationCube::PART_ROLL_CLOCKWISE, {0.75f, 0.65f}, {0.87f, 0.49f}, {0.75f, 0.87f, 0.49f, 0.65f}},
    {VTNavigationCube::PART_ROLL_COUNTERCLOCKWISE, {0.71f, 0.70f}, {0.59f, 0.86f}, {0.59f, 0.71f, 0.7f, 0.86f}}};

// Zero counts as positive, so UnitAxis(2, -0.3) is (0,0,-1) and UnitAxis(0, 0) is (1,0,0).
VTVector UnitAxis(int axis, float sign) {
    VTVector v(0.0f, 0.0f, 0.0f);
    v[axis] = sign >= 0.0f ? 1.0f : -1.0f;
    return v;
}

// Seconds since a moment of the millisecond clock.
float SecondsSince(unsigned int start) { return float(VTGetTimeMs() - start) / 1000.0f; }

// The textures of the face images in one render context.
class VTNavigationCubeTextures : public VTContextObject {
public:
    enum { TYPE_CODE = 8127, KEY = 0 };

    // Starts with every slot empty, so Bind generates and uploads textures only when they are
    // first needed.
    VTNavigationCubeTextures() : VTContextObject(KEY, VTString("NavigationCubeFaces")) { Forget(); }

    // Deletes the names this context owns, then clears them so that a later Bind generates new
    // ones.
    void ReleaseContext(VTRenderContext*) override {
        for (GLuint& name : m_names)
            if (name) glDeleteTextures(1, &name);
        Forget();
    }
    // The names of another context mean nothing in the new one.
    void AttachContext(VTRenderContext*) override { Forget(); }
    int GetType() const override { return TYPE_CODE; }

    // Binds the texture of the face's image, uploading it when it is new or
    // has changed; false when it cannot be made.
    bool Bind(VTDrawContext* dc, int face, VTRGBImage* image) {
        // A reference into m_names, so the name glGenTextures writes stays cached for this face;
        // face must be 1..6.
        GLuint& name = m_names[face - 1];
        if (!name) glGenTextures(1, &name);
        // Generation can leave the name at zero; the face is then drawn without its image.
        if (!name) return false;
        glBindTexture(GL_TEXTURE_2D, name);
        // Binding directly changes GL state without going through the draw context, so its record
        // of the bound texture has to be dropped.
        dc->InvalidateTextureCache();
        // Uploads again when the slot holds another image or the image's change count has moved. A
        // fresh slot holds null, so an image is always uploaded on its first Bind.
        if (m_images[face - 1] != image || m_changeCounts[face - 1] != image->GetChangeCount()) {
            // The unpack alignment is saved, set to 1 so rows of any width upload correctly, and
            // restored afterwards so later uploads keep their own setting.
            GLint alignment = 4;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const bool built = image->BuildMipmaps();
            glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
            // After a failed build the slot keeps its old image record, so the next Bind tries the
            // upload again.
            if (!built) return false;
            m_images[face - 1] = image;
            m_changeCounts[face - 1] = image->GetChangeCount();
        }
        // Wrap and filter parameters are set on every bind, whether or not an upload happened.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        return true;
    }

private:
    // Only clears the records and deletes no GL names; ReleaseContext deletes them first when that
    // is needed.
    void Forget() {
        for (int i = 0; i < 6; ++i) {
            m_names[i] = 0;
            m_images[i] = nullptr;
            m_changeCounts[i] = -1;
        }
    }

    GLuint m_names[6];
    const VTRGBImage* m_images[6];
    int m_changeCounts[6];
};

}  // namespace

// ---------------------------------------------------------------------------
// Fields

VTNavigationCube::VTNavigationCube(VTView* view)
    : m_pView(view),
      m_bEnabled(false),
      m_iAnchor(ANCHOR_TOP_RIGHT),
      m_fFontSize(0.18f),
      m_bShowAxisCross(true),
      m_bShowAxisLabels(false),
      m_iHighlightedPart(PART_NONE),
      m_bTurning(false),
      m_pFont(nullptr) {
    SetClassTag("VTNavigationCube");
    // Pixels between the viewport and the anchored corner of the view.
    m_anchorOffset[0] = m_anchorOffset[1] = 2;
    m_viewportSize[0] = m_viewportSize[1] = 125;
    // Face ids 1..6 are +X, -X, +Y, -Y, +Z, -Z: the axis is (face-1)/2 and odd ids are positive,
    // as GetFaceFrame computes.
    static const char* const kNames[6] = {"Pos X", "Neg X", "Pos Y", "Neg Y", "Pos Z", "Neg Z"};
    for (int i = 0; i < 6; ++i) m_faceNames[i] = kNames[i];
    // One colour per axis, shared by both faces of that axis through m_faceColors[(face-1)/2].
    m_faceColors[0].Set(255, 75, 75);
    m_faceColors[1].Set(100, 255, 100);
    m_faceColors[2].Set(100, 135, 255);
    m_axisColors[0].Set(255, 0, 0);
    m_axisColors[1].Set(0, 255, 0);
    m_axisColors[2].Set(0, 0, 255);
    m_axisLabels[0] = "x";
    m_axisLabels[1] = "y";
    m_axisLabels[2] = "z";
    for (VTRGBImage*& image : m_apFaceImages) image = nullptr;
}

// Drops the references that SetFaceImage took; the font is owned here.
VTNavigationCube::~VTNavigationCube() {
    for (VTRGBImage*& image : m_apFaceImages) {
        if (image) VTRefCountClass::Release(image);
        image = nullptr;
    }
    delete m_pFont;
}

bool VTNavigationCube::SetFaceImage(int face, VTRGBImage* image) {
    if (face < 1 || face > 6) return false;
    VTRGBImage*& slot = m_apFaceImages[face - 1];
    // Without this check, releasing the slot first could free the very image passed in before it
    // is added again.
    if (slot == image) return true;
    if (slot) VTRefCountClass::Release(slot);
    // The new image is referenced before it is stored; null just empties the slot.
    if (image) VTRefCountClass::AddRef(image);
    slot = image;
    return true;
}

VTString VTNavigationCube::GetFaceName(int face) const {
    // Face ids outside 1..6 give "N/A".
    if (face < 1 || face > 6) return VTString("N/A");
    return m_faceNames[face - 1];
}

// ---------------------------------------------------------------------------
// Viewport

bool VTNavigationCube::GetViewportRect(int position[2], int size[2]) const {
    const int sx = m_viewportSize[0], sy = m_viewportSize[1];
    // A non-positive size or no view means there is no viewport to draw or pick in.
    if (sx <= 0 || sy <= 0 || !m_pView) return false;
    int W = 0, H = 0;
    m_pView->GetViewportSize(&W, &H);
    const int ox = m_anchorOffset[0], oy = m_anchorOffset[1];
    int x = 0, y = 0;
    // y counts from the bottom, as GL window coordinates do. Example: W=800, H=600, top right,
    // offset 2, size 125 gives x=800-2-125=673 and y=600-2-125=473.
    switch (m_iAnchor) {
        case ANCHOR_TOP_LEFT:
            x = ox;
            y = H - oy - sy;
            break;
        case ANCHOR_TOP_RIGHT:
            x = W - ox - sx;
            y = H - oy - sy;
            break;
        case ANCHOR_BOTTOM_LEFT:
            x = ox;
            y = oy;
            break;
        case ANCHOR_BOTTOM_RIGHT:
            x = W - ox - sx;
            y = oy;
            break;
        default:
            // An anchor value that matches no case gives no rectangle, so the cube is neither
            // drawn nor picked.
            return false;
    }
    // Clamping keeps the corner inside the view, and the next test rejects a cube that still does
    // not fit. Example: W=100 with size 125 gives x=-27, clamped to 0, and then 0+125>100 fails.
    if (x > W - 1) x = W - 1;
    if (x < 0) x = 0;
    if (y > H - 1) y = H - 1;
    if (y < 0) y = 0;
    if (x + sx > W || y + sy > H) return false;
    position[0] = x;
    position[1] = y;
    size[0] = sx;
    size[1] = sy;
    return true;
}

bool VTNavigationCube::HitTest(int x, int y) const {
    int r[2], s[2];
    if (!GetViewportRect(r, s)) return false;
    int H = 0;
    m_pView->GetViewportSize(nullptr, &H);
    // Mouse y counts from the top, so it is flipped into the viewport's bottom-up rows; with
    // H=600, y=0 becomes 599.
    const int wy = H - y - 1;
    return r[0] <= x && x < r[0] + s[0] && r[1] <= wy && wy < r[1] + s[1];
}

// ---------------------------------------------------------------------------
// Geometry of the parts

bool VTNavigationCube::GetPartDirection(int part, VTVector* direction) {
    // Only corners, edges and faces have a direction; buttons and none return false, which OnClick
    // uses to treat a part as an arrow.
    if (part < PART_FIRST_CORNER || part > PART_LAST_FACE) return false;
    if (direction)
        direction->Set(kPartDirections[part][0], kPartDirections[part][1], kPartDirections[part][2]);
    return true;
}

void VTNavigationCube::GetFaceFrame(int face, VTVector* normal, VTVector* up, VTVector* right) {
    if (face < 1 || face > 6) face = 1;
    // Odd faces point along +axis and even faces along -axis.
    const VTVector n = UnitAxis((face - 1) / 2, face % 2 == 1 ? 1.0f : -1.0f);
    VTVector u(0.0f, 0.0f, 1.0f);
    // Up is +Z except on the Z faces, where it would be parallel to the normal: +Y on +Z and -Y on
    // -Z.
    if (face == 5) u.Set(0.0f, 1.0f, 0.0f);
    if (face == 6) u.Set(0.0f, -1.0f, 0.0f);
    if (normal) *normal = n;
    if (up) *up = u;
    // right = up x n. For face 1, n=(1,0,0) and up=(0,0,1), so right=(0,1,0).
    if (right) *right = u.Cross(n);
}

int VTNavigationCube::GetPartOfFaceRegion(int face, int column, int row) {
    VTVector n, up, right;
    GetFaceFrame(face, &n, &up, &right);
    // Column and row run 0..2 with 1 in the middle, so each component of d is -1, 0 or 1. Example:
    // face 1, column 2, row 2 gives (1,0,0)+(0,1,0)+(0,0,1)=(1,1,1), the corner in table slot 7,
    // while column 1, row 1 gives the face direction itself.
    const VTVector d = n + right * float(column - 1) + up * float(row - 1);
    for (int part = PART_FIRST_CORNER; part <= PART_LAST_FACE; ++part) {
        if (int(d.x) == kPartDirections[part][0] && int(d.y) == kPartDirections[part][1] &&
            int(d.z) == kPartDirections[part][2])
            return part;
    }
    // Columns or rows outside 0..2 make a component of magnitude 2, which matches no part.
    return PART_NONE;
}

VTMatrix4 VTNavigationCube::GetCubeModelView() const {
    VTMatrix4 m;
    m.SetIdentity();
    const VTNavigationHandler* navigation = m_pView ? m_pView->GetNavigationHandler() : nullptr;
    // Keeps only the camera's rotation. Without a navigation handler the cube is drawn unrotated.
    if (navigation) m = navigation->GetNavigationMatrix();
    // Elements 12..14 are the translation of this column-major matrix. Replacing them puts the
    // cube at the origin, 2 units in front of the eye, whatever the camera's position.
    m.m[12] = 0.0f;
    m.m[13] = 0.0f;
    m.m[14] = -2.0f;
    return m;
}

bool VTNavigationCube::GetCubeProjection(double out[16]) const {
    int r[2], s[2];
    if (!GetViewportRect(r, s)) return false;
    // glFrustum(l, r, b, t, n, f) with a half angle of 20 degrees.
    const double n = 0.1, f = 5.0;
    // t is the half height of the near plane, and rt scales it by the viewport's width/height.
    const double t = 0.1 * std::tan(0.34906584), rt = t * double(s[0]) / double(s[1]);
    // Elements 8 and 9 stay zero because the frustum is symmetric. Draw builds the same frustum,
    // so the pick rays match what is drawn.
    for (int i = 0; i < 16; ++i) out[i] = 0.0;
    out[0] = n / rt;
    out[5] = n / t;
    out[10] = -(f + n) / (f - n);
    out[11] = -1.0;
    out[14] = -2.0 * f * n / (f - n);
    return true;
}

// ---------------------------------------------------------------------------
// Picking

int VTNavigationCube::GetButtonUnderMouse(int x, int y) const {
    // Also fails when the viewport does not exist, so the GetViewportRect call below always
    // succeeds.
    if (!HitTest(x, y)) return PART_NONE;
    int r[2], s[2];
    GetViewportRect(r, s);
    int H = 0;
    m_pView->GetViewportSize(nullptr, &H);
    // Maps the pixel to -1..1 about the viewport centre, v up. With r=(673,473) and s=125, x=735.5
    // gives u=0.
    const float u = (float(x) - (float(r[0]) + float(s[0]) / 2.0f)) / (float(s[0]) / 2.0f);
    const float v = (float(H - y - 1) - (float(r[1]) + float(s[1]) / 2.0f)) / (float(s[1]) / 2.0f);
    // The home button's box in the top-left corner, tested before every other button and before
    // the cube.
    if (-0.97f <= u && u < -0.75f && 0.76f <= v && v < 1.0f) return PART_HOME;
    // Arrow and roll buttons only answer while the camera looks straight along an axis with an
    // axis-aligned up vector, the same test DrawOverlay uses to draw them.
    if (!GetCurrentFace(nullptr)) return PART_NONE;
    for (const ArrowButton& b : kArrowButtons)
        if (b.box[0] <= u && u < b.box[1] && b.box[2] <= v && v < b.box[3]) return b.part;
    return PART_NONE;
}

bool VTNavigationCube::BuildPickRay(int x, int y, VTPickRay& ray) const {
    int r[2], s[2];
    double projection[16];
    if (!HitTest(x, y) || !GetViewportRect(r, s) || !GetCubeProjection(projection)) return false;
    int H = 0;
    m_pView->GetViewportSize(nullptr, &H);
    const VTMatrix4 m = GetCubeModelView();
    double modelView[16];
    for (int i = 0; i < 16; ++i) modelView[i] = m.m[i];
    const GLint viewport[4] = {r[0], r[1], s[0], s[1]};
    // Unprojects the centre of the pixel, again with y flipped to bottom-up.
    const double wx = x + 0.5, wy = (H - y - 1) + 0.5;
    double a[3], b[3];
    // Depths 0 and 1 are the near and far planes, so a lies on the near plane and the ray runs
    // through the cube's space.
    if (gluUnProject(wx, wy, 0.0, modelView, projection, viewport, &a[0], &a[1], &a[2]) != GL_TRUE ||
        gluUnProject(wx, wy, 1.0, modelView, projection, viewport, &b[0], &b[1], &b[2]) != GL_TRUE)
        return false;
    VTVector direction(float(b[0] - a[0]), float(b[1] - a[1]), float(b[2] - a[2]));
    // Two coincident points give no direction and no ray.
    if (!direction.Normalize()) return false;
    ray.Reset();
    ray.origin.Set(float(a[0]), float(a[1]), float(a[2]));
    ray.direction = direction;
    ray.view = m_pView;
    ray.windowPosition[0] = x;
    ray.windowPosition[1] = y;
    return true;
}

int VTNavigationCube::PickFaceRegion(int face, const VTVector& point) const {
    VTVector n, up, right;
    GetFaceFrame(face, &n, &up, &right);
    // The face's corner at the lowest right and up values; s and t below measure from it in
    // fractions of an edge, 0..1 across the face.
    const VTVector corner = n * kHalfSize - right * kHalfSize - up * kHalfSize;
    const float edge = 2.0f * kHalfSize;
    const float s = (point - corner).Dot(right) / edge, t = (point - corner).Dot(up) / edge;
    // Centre, the four edge strips, the four corner squares.
    static const int kRegions[9][2] = {{1, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // Bounds are inclusive, so a point on a cut line goes to the first region tested: centre, then
    // edge strips, then corners. Example: s=0.9, t=0.5 fails the centre and the lower strip and
    // lands in column 2, row 1, the edge along right.
    for (const int* region : kRegions) {
        const int c = region[0], w = region[1];
        if (kFaceCuts[c] <= s && s <= kFaceCuts[c + 1] && kFaceCuts[w] <= t && t <= kFaceCuts[w + 1])
            return GetPartOfFaceRegion(face, c, w);
    }
    // A hit just outside 0..1 on either coordinate, from rounding, gives no part.
    return PART_NONE;
}

int VTNavigationCube::PickFace(const VTPickRay& ray) const {
    float best = 1e30f;
    int bestFace = 0;
    VTVector bestHit;
    for (int face : kFaceOrder) {
        VTVector n, up, right;
        GetFaceFrame(face, &n, &up, &right);
        const VTVector c = n * kHalfSize, r = right * kHalfSize, u = up * kHalfSize;
        const VTVector corners[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
        VTVector hit;
        float t = 0.0f;
        // Only a strictly nearer hit replaces the best one, so on equal distances the earlier face
        // in kFaceOrder wins.
        if (!VTRayHitsPolygonPoints(corners, 4, ray.origin, ray.direction, &hit, &t) || !(t < best)) continue;
        best = t;
        bestFace = face;
        bestHit = hit;
    }
    // Face 0 means the ray hit no face.
    return bestFace ? PickFaceRegion(bestFace, bestHit) : PART_NONE;
}

int VTNavigationCube::GetPartUnderMouse(int x, int y) const {
    if (!m_bEnabled) return PART_NONE;
    const int button = GetButtonUnderMouse(x, y);
    // Overlay buttons lie over the cube and win over it.
    if (button != PART_NONE) return button;
    VTPickRay ray;
    if (!BuildPickRay(x, y, ray)) return PART_NONE;
    return PickFace(ray);
}

void VTNavigationCube::SetHighlightedPart(int part) {
    // Redraws only when the highlight actually changes, so hovering inside one part costs nothing.
    if (part == m_iHighlightedPart) return;
    m_iHighlightedPart = part;
    if (m_pView) m_pView->Redraw(false);
}

void VTNavigationCube::MouseHover(int x, int y) { SetHighlightedPart(GetPartUnderMouse(x, y)); }

void VTNavigationCube::ClearHighlight() { SetHighlightedPart(PART_NONE); }

bool VTNavigationCube::GetCurrentFace(int* face) const {
    // face is set to 0 first, so callers see 0 on every false return.
    if (face) *face = 0;
    const VTNavigationHandler* navigation = m_pView ? m_pView->GetNavigationHandler() : nullptr;
    VTLookAtSpec lookAt;
    if (!navigation || !navigation->GetLookAt(lookAt)) return false;
    const VTVector up = lookAt.up.GetNormalized();
    // Only an up vector lying within 0.999 of an axis counts as straight.
    if (!(std::fabs(up.x) > 0.999f || std::fabs(up.y) > 0.999f || std::fabs(up.z) > 0.999f)) return false;
    const VTVector d = lookAt.GetDirection(true);
    int current = 0;
    for (int axis = 0; axis < 3 && current == 0; ++axis) {
        // The number follows the face ids: looking along +X gives 1, along -X gives 2, and so on;
        // a direction near no axis gives 0 and false.
        if (d[axis] > 0.999f) current = 2 * axis + 1;
        if (d[axis] < -0.999f) current = 2 * axis + 2;
    }
    if (face) *face = current;
    return current != 0;
}

// ---------------------------------------------------------------------------
// Clicks and turns

VTVector VTNavigationCube::SnapToAxis(const VTVector& v, const VTVector& prefer) {
    // Takes v's largest axis. If prefer's largest axis is within 0.01 of it in magnitude, prefer's
    // axis is taken instead, so near ties keep a stable axis. Example: v=(0.707,0.700,0) with
    // prefer (0,1,0) gives (0,1,0); the sign always comes from v.
    int a = v.GetMaxAbsComponent();
    const int b = prefer.GetMaxAbsComponent();
    if (a != b && std::fabs(std::fabs(v[a]) - std::fabs(v[b])) < 0.01f) a = b;
    return UnitAxis(a, v[a]);
}

VTVector VTNavigationCube::ComputeTargetUp(const VTVector& dir, const VTLookAtSpec& current) {
    const VTVector currentUp = current.up;
    // The current up snapped to an axis, preferring +Z on a tie.
    const VTVector u0 = SnapToAxis(currentUp.GetNormalized(), VTVector(0.0f, 0.0f, 1.0f));
    // dir points from the model's centre to the new eye, so the new view direction is its
    // negation.
    const VTVector n = -dir.GetNormalized();
    const VTVector c = current.GetDirection(true);
    // The rotation taking the current view direction to the new one; when they are parallel or
    // opposite, the current up is used as its axis.
    VTVector axis = std::fabs(c.Dot(n)) >= 0.999f ? currentUp : c.Cross(n);
    axis.Normalize();
    VTVector r = u0;
    r.RotateAboutAxis(axis, c.GetAngle(n));
    // Keeps u0 unless turning it with the view made it nearly perpendicular to its old direction;
    // then the turned vector, snapped, becomes the up.
    VTVector up = std::fabs(u0.Dot(r)) > 0.01f ? u0 : SnapToAxis(r, u0);
    // An up along the view direction cannot orient the camera, so the larger of the current up's
    // two other components is used. Example: looking along -Z with current up (0.2,0.9,0.1) gives
    // (0,1,0).
    if (std::fabs(up.Dot(n)) >= 0.999f) {
        // Looking along the up vector: the current up decides the new one.
        const VTVector& w = currentUp;
        switch (n.GetMaxAbsComponent()) {
            case 2:
                up = std::fabs(w.y) >= std::fabs(w.x) ? UnitAxis(1, w.y) : UnitAxis(0, w.x);
                break;
            case 1:
                up = std::fabs(w.x) >= std::fabs(w.z) ? UnitAxis(0, w.x) : UnitAxis(2, w.z);
                break;
            default:
                up = std::fabs(w.y) >= std::fabs(w.z) ? UnitAxis(1, w.y) : UnitAxis(2, w.z);
                break;
        }
    }
    return up;
}

bool VTNavigationCube::OnClick(int x, int y) {
    const int part = GetPartUnderMouse(x, y);
    VTNavigationHandler* navigation = m_pView ? m_pView->GetNavigationHandler() : nullptr;
    if (part == PART_NONE || !navigation) return false;
    // Read before any change, since the home case resets the camera.
    const VTLookAtSpec current = navigation->GetLookAt();

    if (part == PART_HOME) {
        // The reset camera is the target; the camera stays until the turn.
        const VTMatrix4 matrix = navigation->GetNavigationMatrix();
        const float zoom = navigation->GetZoomFactor();
        m_pView->ResetView(false);
        const VTLookAtSpec home = navigation->GetLookAt();
        const float homeZoom = navigation->GetZoomFactor();
        navigation->SetNavigationMatrix(matrix);
        navigation->SetZoomFactor(zoom);
        // The home zoom is passed as a target, so AnimateTo goes to it instead of zooming out and
        // back.
        AnimateTo(home, homeZoom);
        return true;
    }
    if (part == PART_ROLL_CLOCKWISE || part == PART_ROLL_COUNTERCLOCKWISE) {
        VTLookAtSpec target = current;
        VTVector axis = current.GetDirection(true);
        // A quarter turn of the up vector about the view direction: negative for clockwise,
        // positive for counter-clockwise. A zoom of 0 means no target zoom.
        target.up.RotateAboutAxis(axis, part == PART_ROLL_CLOCKWISE ? -kQuarterTurn : kQuarterTurn);
        AnimateTo(target, 0.0f);
        return true;
    }

    VTVector dir;
    // Home and roll have already returned, so a part without a direction is one of the four
    // arrows: left and right along view x up, up and down along the current up.
    if (!GetPartDirection(part, &dir)) {
        const VTVector f = current.GetDirection(true);
        const VTVector u = current.up.GetNormalized();
        const VTVector r = f.Cross(u).GetNormalized();
        dir = part == PART_ARROW_LEFT ? -r : part == PART_ARROW_RIGHT ? r : part == PART_ARROW_UP ? u : -u;
    }
    // Without a model there is nothing to look at.
    VTBoundingBox box;
    // Returns false without a valid model box, so no animation starts.
    if (!m_pView->GetBoundingBox(&box, true, true, false) || !box.IsValid()) return false;
    const VTVector c = box.GetCenter();
    const float L = box.GetDiagonalLength();
    const VTVector up = ComputeTargetUp(dir, current);
    // The eye goes twice the box diagonal from the centre along dir. With diagonal 10 and
    // dir=(1,1,1), each eye coordinate is about 11.55 from the centre.
    AnimateTo(VTLookAtSpec(c + dir.GetNormalized() * (2.0f * L), c, up), 0.0f);
    // The cube has turned under the cursor, so the part beneath it has changed.
    SetHighlightedPart(GetPartUnderMouse(x, y));
    return true;
}

bool VTNavigationCube::AnimateTo(const VTLookAtSpec& target, float targetZoom) {
    VTNavigationHandler* navigation = m_pView ? m_pView->GetNavigationHandler() : nullptr;
    if (!navigation) return false;
    // Every step redraws the view at once. The whole animation runs inside this call and returns
    // only when it is done.
    auto step = [&]() { m_pView->Redraw(true); };
    const float c = navigation->GetZoomFactor();
    // A zoom of zero means no target zoom: the camera zooms out if needed and comes back to the
    // current zoom at the end.
    const bool hasTargetZoom = !(std::fabs(targetZoom) < 1e-30f);

    // 1. Zoom out (or to the target zoom).
    const float e = hasTargetZoom ? targetZoom : 1.5f;
    // Without a target zoom, the zoom-out phase runs only when the zoom is above 2.
    const bool zoomPhase = hasTargetZoom || c > 2.0f;
    float T1 = 0.0f;
    if (zoomPhase) {
        // The duration grows with the square root of the zoom change and is capped at 1 second.
        // Example: c=6, e=1.5 gives 0.2*sqrt(4.5), about 0.42 s.
        T1 = std::sqrt(std::fabs(c - e)) * 0.2f;
        if (T1 > 1.0f) T1 = 1.0f;
        if (T1 > 0.0f) {
            const unsigned int start = VTGetTimeMs();
            for (float f; (f = SecondsSince(start) / T1) < 1.0f;) {
                // Ease-out from c to e: 2f-f*f is 0 at f=0 and 1 at f=1.
                navigation->SetZoomFactor(c - (c - e) * (2.0f * f - f * f));
                step();
            }
        }
        // Sets the exact end value, which the loop stops short of.
        navigation->SetZoomFactor(e);
        step();
    }

    // The point turned about: the model's centre, or without a model the
    // target's view reference point.
    VTBoundingBox box;
    const bool hasBox = m_pView->GetBoundingBox(&box, true, true, false) && box.IsValid();
    const VTVector C = hasBox ? box.GetCenter() : target.reference;
    // A diagonal of 0 without a model makes every distance change count in phase 3.
    float diagonal = hasBox ? box.GetDiagonalLength() : 0.0f;

    // 2. Aim at the centre.
    VTLookAtSpec now = navigation->GetLookAt();
    const VTVector v = (C - now.eye).GetNormalized();
    {
        const VTVector d = now.GetDirection(true);
        const float a = d.GetAngle(v);
        // Turns shorter than 2 degrees are skipped.
        if (a > 2.0f * kPi / 180.0f) {
            VTVector axis = d.Cross(v);
            const unsigned int start = VTGetTimeMs();
            for (;;) {
                // The view direction turns at a quarter turn (pi/4) per second; the lower bound
                // keeps the first step above zero.
                const float s = std::max(SecondsSince(start), 0.001f) * 0.7853982f;
                if (!(s < a)) break;
                VTVector turned = d;
                turned.RotateAboutAxis(axis, s);
                navigation->SetLookAt(VTLookAtSpec(now.eye, now.eye + turned, now.up));
                step();
            }
        }
    }

    // 3. Move to the target's distance.
    now = navigation->GetLookAt();
    {
        // A is the current distance to the centre, w the target's distance, B the change.
        const float A = (now.eye - C).GetLength(), w = (target.eye - C).GetLength(), B = std::fabs(A - w);
        if (B > 0.01f * diagonal) {
            const VTVector d = now.GetDirection(true);
            const bool approaching = w < A;
            // Half a second per diagonal of distance, capped at 1 s, and 1 s without a model.
            // Example: A=30, w=20, diagonal 10 gives B=10 and T3=0.5 s.
            float T3 = diagonal > 0.0f ? B / (2.0f * diagonal) : 1.0f;
            if (T3 > 1.0f) T3 = 1.0f;
            auto moveTo = [&](float D) {
                // Approaching moves forward with an ease-out, receding moves backward with an
                // ease-in; both have moved exactly B at D=1.
                const float moved = approaching ? (2.0f * D - D * D) * B : -D * D * B;
                navigation->SetLookAt(VTLookAtSpec(now.eye + d * moved, C, now.up));
                step();
            };
            const unsigned int start = VTGetTimeMs();
            for (float D; T3 > 0.0f && (D = SecondsSince(start) / T3) < 1.0f;) moveTo(D);
            // The last step at D=1 puts the eye at exactly the target distance.
            moveTo(1.0f);
        }
    }

    // 4. Orbit about the centre to the target's side and up vector.
    now = navigation->GetLookAt();
    {
        const VTVector t = target.GetDirection(true);
        const VTVector U = now.up, Ut = target.up;
        // axis1 carries the eye from its current direction v to the target direction t; when the
        // two are parallel or opposite, the up vector serves as the axis.
        VTVector axis1 = std::fabs(v.Dot(t)) >= 0.999f ? U : v.Cross(t);
        float angle1 = v.GetAngle(t);
        // axis2 and angle2 roll the up vector to the target's up.
        VTVector axis2 = U.Cross(Ut);
        float angle2 = U.GetAngle(Ut);
        // The time is set by the orbit angle, or by the roll angle when there is no orbit; both
        // angles advance by the same fraction k.
        float V = angle1 == 0.0f ? angle2 : angle1;
        // Axes pointing almost opposite each other.
        if (axis1.GetAngle(axis2) > 3.1101768f) {
            // The two turns would fight: half a turn about the bisector of
            // the two directions instead, the up vector kept.
            axis1 = (t + v).GetNormalized();
            angle1 = kPi;
            angle2 = 0.0f;
            V = kPi;
        }
        // While set, DrawOverlay hides the arrow and roll buttons.
        m_bTurning = true;
        const unsigned int start = VTGetTimeMs();
        for (;;) {
            // The orbit runs at half a turn (pi) per second.
            const float s = std::max(SecondsSince(start), 0.001f) * kPi;
            if (!(s < V)) break;
            const float k = s / V;
            VTVector offset = now.eye - C, up = U;
            offset.RotateAboutAxis(axis1, angle1 * k);
            up.RotateAboutAxis(axis2, angle2 * k);
            navigation->SetLookAt(VTLookAtSpec(C + offset, C, up));
            step();
        }
        // Lands exactly on the target, covering whatever the timed loop left.
        navigation->SetLookAt(target);
        m_bTurning = false;
    }

    // 5. Zoom back in to where the turn began.
    if (zoomPhase && !hasTargetZoom) {
        const unsigned int start = VTGetTimeMs();
        // Ease-in back from e to c over T1 seconds; a zero T1 skips straight to the final value.
        for (float z; T1 > 0.0f && (z = e + (c - e) * std::pow(SecondsSince(start) / T1, 2.0f)) < c;) {
            navigation->SetZoomFactor(z);
            step();
        }
        navigation->SetZoomFactor(c);
    }
    step();
    return true;
}

// ---------------------------------------------------------------------------
// Drawing

void VTNavigationCube::GetOverlayColors(VTColorUbyte* normal, VTColorUbyte* highlight) const {
    VTColorUbyte background = kWhite;
    if (m_pView) {
        // The background colour is taken from the edge where the cube is anchored: the top colour
        // for top anchors, otherwise the bottom one.
        const VTBackground* b = m_pView->GetSettings()->GetBackground();
        background = (m_iAnchor == ANCHOR_TOP_LEFT || m_iAnchor == ANCHOR_TOP_RIGHT) ? b->GetTopLeftColor()
                                                                                    : b->GetBottomLeftColor();
    }
    const float Lb = VTColor(background).GetLuminance(), Lg = VTColor(kGrey).GetLuminance();
    // Highlight is black on a light background and white on a dark one.
    VTColorUbyte n = kGrey, h;
    if (Lb > 0.5f) {
        h = kBlack;
        // Normal is grey unless the background is nearer in luminance to grey than to white, or on
        // a dark background nearer to grey than to black; then it is white or black, so the
        // buttons stay visible.
        if (std::fabs(1.0f - Lb) > std::fabs(Lb - Lg)) n = kWhite;
    } else {
        h = kWhite;
        if (Lb > std::fabs(Lb - Lg)) n = kBlack;
    }
    if (normal) *normal = n;
    if (highlight) *highlight = h;
}

bool VTNavigationCube::Draw(VTDrawContext* dc) {
    int r[2], s[2];
    // Needs a context, the enabled flag and a viewport that fits the view.
    if (!dc || !m_bEnabled || !GetViewportRect(r, s)) return false;
    glPushMatrix();
    dc->PushViewport(r[0], r[1], s[0], s[1]);

    // The cube is drawn over whatever lies there.
    dc->SetLighting(false);
    // Depth is reset so the cube is drawn over the scene beneath it.
    dc->ResetViewportDepth();

    // The same frustum as GetCubeProjection, so picking matches the drawing.
    const float d = 0.1f * std::tan(0.34906584f), a = float(s[0]) / float(s[1]);
    dc->BeginProjection(0.1f, 5.0f, VTDrawContext::PROJECTION_PERSPECTIVE, VTFloatRect(-d * a, -d, d * a, d));
    VTOpenGLLighting lighting;
    VTLightConfigMultiHeadlight lights;
    lights.SetLighting(&lighting);
    glLoadIdentity();
    lighting.ApplyLightModel(dc);
    lighting.ApplyLights(dc, 0);
    const VTMatrix4 modelView = GetCubeModelView();
    glLoadMatrixf(modelView.m);
    lighting.ApplyLights(dc, 1);
    DrawCube(dc);
    // The view's own lights again for what is drawn after the cube.
    if (VTOpenGLLighting* viewLighting = m_pView->GetLighting()) {
        glLoadIdentity();
        viewLighting->ApplyLightModel(dc);
        viewLighting->ApplyLights(dc, 0);
    }
    dc->End2D();

    // The overlay is drawn after the cube, inside the same viewport.
    DrawOverlay(dc);
    dc->PopViewport();
    // Pops the matrix pushed at the start.
    glPopMatrix();
    return true;
}

void VTNavigationCube::DrawCube(VTDrawContext* dc) {
    dc->SetLighting(true);
    dc->SetColorMaterial(true);
    dc->SetSmoothShading(true);
    // Faces are drawn in the same order PickFace tests them.
    for (int face : kFaceOrder) DrawFace(dc, face);
    dc->SetTexture2D(false);
    if (!m_bShowAxisCross) return;
    VTColorUbyte highlight;
    GetOverlayColors(nullptr, &highlight);
    // The labels keep the depth test: the label of an arrow behind the cube
    // is hidden with it.
    for (int axis = 0; axis < 3; ++axis) {
        VTVector origin(-kHalfSize, -kHalfSize, -kHalfSize);
        dc->DrawSolidArrow(origin, UnitAxis(axis, 1.0f), 0.8f, &m_axisColors[axis].red, &highlight.red,
                           m_bShowAxisLabels ? &m_axisLabels[axis] : nullptr, false, 0, false, 0.03f, 0.06f, 0.1f,
                           true);
    }
}

void VTNavigationCube::DrawFace(VTDrawContext* dc, int face) {
    VTVector n, up, right;
    GetFaceFrame(face, &n, &up, &right);
    const VTVector bottomLeft = (n - right - up) * kHalfSize;
    const VTVector alongS = right * (2.0f * kHalfSize), alongT = up * (2.0f * kHalfSize);
    // The face colour is shared by both faces of an axis.
    const VTColorUbyte& colour = m_faceColors[(face - 1) / 2];

    VTRGBImage* image = m_apFaceImages[face - 1];
    // The per-context texture cache is fetched only for faces that have an image.
    VTNavigationCubeTextures* textures = image ? VTGetOrAddContextObject<VTNavigationCubeTextures>(dc) : nullptr;
    const bool textured = textures && textures->Bind(dc, face, image);
    if (textured) {
        dc->SetSphereMapping(false);
        dc->SetTextureModulate(true);
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const int part = GetPartOfFaceRegion(face, column, row);
            // Corner and edge parts are shared by neighbouring faces, so hovering an edge greys
            // its strip on both faces.
            const VTColorUbyte& rgb = part == m_iHighlightedPart ? kGrey : colour;
            // The image spans the middle row: left strip, centre, right strip.
            const bool texture = textured && row == 1;
            dc->SetTexture2D(texture);
            dc->SetColor3ub(&rgb.red);
            glBegin(GL_QUADS);
            glNormal3fv(&n.x);
            const int corners[4][2] = {{column, row}, {column + 1, row}, {column + 1, row + 1}, {column, row + 1}};
            for (const int* k : corners) {
                const float fs = kFaceCuts[k[0]], ft = kFaceCuts[k[1]];
                if (texture) glTexCoord2f(fs, ft);
                const VTVector p = bottomLeft + alongS * fs + alongT * ft;
                glVertex3fv(&p.x);
            }
            glEnd();
        }
    }
    dc->SetTexture2D(false);
    // A textured face carries no name.
    if (textured) return;

    // Without an image the face carries its name, centred.
    if (!m_pFont) {
        m_pFont = VTNew<VTPolygonFont>();
        if (m_pFont && !m_pFont->Load()) {
            delete m_pFont;
            m_pFont = nullptr;
        }
    }
    const VTString& name = m_faceNames[face - 1];
    if (!m_pFont || name.IsEmpty()) return;
    // The text height is m_fFontSize of an edge, 0.18 by default.
    const float height = m_fFontSize * 2.0f * kHalfSize;
    VTVector extent;
    m_pFont->GetTextExtent(extent, name, height);
    // Centred on the face and lifted 0.005 off it, so the text is not hidden in the face's depth.
    const VTVector position = n * (kHalfSize + 0.005f) - right * (0.5f * extent.x) - up * (0.5f * extent.y);
    // Lighting is off so the text stays plain black, and back on for the next face.
    dc->SetLighting(false);
    dc->SetColor3ub(&kBlack.red);
    m_pFont->DrawText3D(dc, position, right, up, name, height, 0.0f);
    dc->SetLighting(true);
}

void VTNavigationCube::DrawArrowButton(float x0, float y0, float x1, float y1, const VTColorUbyte& colour) {
    float ux = x1 - x0, uy = y1 - y0;
    const float length = std::sqrt(ux * ux + uy * uy);
    // A zero length, or NaN from bad input, draws nothing.
    if (!(length > 0.0f)) return;
    ux /= length;
    uy /= length;
    // The unit perpendicular to the arrow. Example: the left arrow from (-0.7,0) to (-0.9,0) has a
    // shaft to -0.8 with half-width 0.042, then a head of half-width 0.12 ending at -0.9.
    const float px = -uy, py = ux;
    const float mx = 0.5f * (x0 + x1), my = 0.5f * (y0 + y1);
    glColor3ub(colour.red, colour.green, colour.blue);
    glBegin(GL_QUADS);
    glVertex2f(x0 - px * 0.042f, y0 - py * 0.042f);
    glVertex2f(mx - px * 0.042f, my - py * 0.042f);
    glVertex2f(mx + px * 0.042f, my + py * 0.042f);
    glVertex2f(x0 + px * 0.042f, y0 + py * 0.042f);
    glEnd();
    glBegin(GL_TRIANGLES);
    glVertex2f(mx - px * 0.12f, my - py * 0.12f);
    glVertex2f(x1, y1);
    glVertex2f(mx + px * 0.12f, my + py * 0.12f);
    glEnd();
}

void VTNavigationCube::DrawOverlay(VTDrawContext* dc) {
    // Normalized 2D coordinates are the same -1..1 u and v that GetButtonUnderMouse tests.
    dc->Begin2DNormalized();
    glLoadIdentity();
    dc->SetLighting(false);
    dc->SetTexture2D(false);
    VTColorUbyte normal, highlight;
    GetOverlayColors(&normal, &highlight);
    auto colourOf = [&](int part) -> const VTColorUbyte& { return part == m_iHighlightedPart ? highlight : normal; };
    // Arrow and roll buttons are drawn only when GetCurrentFace finds an axis view and no orbit is
    // running.
    if (GetCurrentFace(nullptr) && !m_bTurning) {
        for (const ArrowButton& b : kArrowButtons)
            DrawArrowButton(b.start[0], b.start[1], b.tip[0], b.tip[1], colourOf(b.part));
    }
    const VTColorUbyte& home = colourOf(PART_HOME);
    glColor3ub(home.red, home.green, home.blue);
    // The home icon: a roof, a body and a chimney, all inside the home pick box.
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.97f, 0.86f);
    glVertex2f(-0.68f, 0.86f);
    glVertex2f(-0.825f, 1.0f);
    glEnd();
    glRectf(-0.9f, 0.76f, -0.75f, 0.86f);
    glRectf(-0.77f, 0.86f, -0.75f, 1.0f);
    dc->End2D();
}

// ---------------------------------------------------------------------------
// Property group

bool VTNavigationCube::GetPropertyGroup(VTPropertyGroup* group, int viewID) const {
    if (!group) return false;
    if (VTPropertyGroupAPI* api = dynamic_cast<VTPropertyGroupAPI*>(group)) {
        api->SetClassType(VT_CT_NAVIGATION_CUBE);
        // The view's ID goes in user ID 0 when the group has one.
        if (api->GetNumUserIDs() > 0) api->SetUserID(0, viewID);
    } else {
        group->SetClassType(VT_CT_NAVIGATION_CUBE);
    }
    group->SetBool(VT_PB_NC_ENABLE, m_bEnabled);
    group->SetInt(VT_PI_NC_ANCHOR, m_iAnchor);
    group->SetInt(VT_PI_NC_ANCHOR_OFFSET_X, m_anchorOffset[0]);
    group->SetInt(VT_PI_NC_ANCHOR_OFFSET_Y, m_anchorOffset[1]);
    group->SetInt(VT_PI_NC_VIEWPORT_SIZE_X, m_viewportSize[0]);
    group->SetInt(VT_PI_NC_VIEWPORT_SIZE_Y, m_viewportSize[1]);
    // Face-name, colour, image and label IDs are consecutive, so adding the index keeps them in
    // +X..-Z (or x, y, z) order.
    for (int i = 0; i < 6; ++i) group->SetString(VT_PS_NC_POS_X_FACE_NAME + i, m_faceNames[i]);
    for (int i = 0; i < 3; ++i) group->SetColor(VT_PC_NC_X_FACE_COLOR + i, m_faceColors[i]);
    group->SetBool(VT_PB_NC_SHOW_AXIS_CROSS, m_bShowAxisCross);
    for (int i = 0; i < 3; ++i) group->SetColor(VT_PC_NC_X_AXIS_COLOR + i, m_axisColors[i]);
    group->SetFloat(VT_PF_NC_FONT_SIZE, m_fFontSize);
    for (int i = 0; i < 6; ++i) group->SetObject(VT_PG_NC_POS_X_IMAGE + i, m_apFaceImages[i]);
    group->SetBool(VT_PB_NC_SHOW_AXIS_LABELS, m_bShowAxisLabels);
    for (int i = 0; i < 3; ++i) group->SetString(VT_PS_NC_X_AXIS_LABEL + i, m_axisLabels[i]);
    return true;
}

bool VTNavigationCube::ApplyPropertyGroup(const VTPropertyGroup* group) {
    if (!group) return false;
    // Offset and size start from the current values, so a group that sets only x or only y keeps
    // the other half.
    int offset[2] = {m_anchorOffset[0], m_anchorOffset[1]};
    int size[2] = {m_viewportSize[0], m_viewportSize[1]};
    for (int i = 0; i < group->GetNumProperties(); ++i) {
        const VTPropertyValue* value = group->GetProperty(i);
        if (!value) continue;
        const int id = value->GetID();
        // Ranges of consecutive IDs map straight to array slots by their offset from the first ID.
        if (id >= VT_PS_NC_POS_X_FACE_NAME && id <= VT_PS_NC_NEG_Z_FACE_NAME) {
            m_faceNames[id - VT_PS_NC_POS_X_FACE_NAME] = value->GetString();
        } else if (id >= VT_PC_NC_X_FACE_COLOR && id <= VT_PC_NC_Z_FACE_COLOR) {
            m_faceColors[id - VT_PC_NC_X_FACE_COLOR] = value->GetColor();
        } else if (id >= VT_PC_NC_X_AXIS_COLOR && id <= VT_PC_NC_Z_AXIS_COLOR) {
            m_axisColors[id - VT_PC_NC_X_AXIS_COLOR] = value->GetColor();
        } else if (id >= VT_PG_NC_POS_X_IMAGE && id <= VT_PG_NC_NEG_Z_IMAGE) {
            // An object that is not an image becomes null and clears the face's image.
            SetFaceImage(id - VT_PG_NC_POS_X_IMAGE + 1, dynamic_cast<VTRGBImage*>(value->GetObject()));
        } else if (id >= VT_PS_NC_X_AXIS_LABEL && id <= VT_PS_NC_Z_AXIS_LABEL) {
            m_axisLabels[id - VT_PS_NC_X_AXIS_LABEL] = value->GetString();
        } else {
            switch (id) {
                case VT_PB_NC_ENABLE: m_bEnabled = value->GetBool(); break;
                // The anchor is stored as read; a value that matches no anchor makes
                // GetViewportRect fail, so the cube is neither drawn nor picked.
                case VT_PI_NC_ANCHOR: m_iAnchor = value->GetInt(); break;
                case VT_PI_NC_ANCHOR_OFFSET_X: offset[0] = value->GetInt(); break;
                case VT_PI_NC_ANCHOR_OFFSET_Y: offset[1] = value->GetInt(); break;
                case VT_PI_NC_VIEWPORT_SIZE_X: size[0] = value->GetInt(); break;
                case VT_PI_NC_VIEWPORT_SIZE_Y: size[1] = value->GetInt(); break;
                case VT_PB_NC_SHOW_AXIS_CROSS: m_bShowAxisCross = value->GetBool(); break;
                case VT_PF_NC_FONT_SIZE: m_fFontSize = value->GetFloat(); break;
                case VT_PB_NC_SHOW_AXIS_LABELS: m_bShowAxisLabels = value->GetBool(); break;
                default: break;
            }
        }
    }
    // Offset and size go through their setters once, after every property has been read.
    SetAnchorOffset(offset[0], offset[1]);
    SetViewportSize(size[0], size[1]);
    return true;
}
