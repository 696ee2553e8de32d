/*
 * Implements the beam cross sections' shared value handling, the factory by type code, the drawing
 * of each section along a member, and the largest extent over an expansion table. Each section
 * keeps its parameters in a fixed float array; the base helpers lay values out as offset Y, offset
 * Z, the parameters, then the orientation of L and Channel. Polygonal sections build a Frame from
 * the orientation and both ends, then draw their outline as boxes or trapezoids in that frame,
 * which DrawTrapezoid turns into eight corners for VTDrawBeamSectionFaces. Round sections call the
 * cylinder, tube and cone drawing directly, and a three-node beam is two segments meeting at node
 * 2.
 */
#include "VTOElementExpansion.h"

#include "VTODrawPrimitives.h"
#include "VTOString.h"

namespace {

// Circular sections use this many segments around the axis.
const int kCircleSegments = 10;

}  // namespace

// --- value handling ---------------------------------------------------------

bool VTBeamCrossSection::SetValuesOf(const VTFloatArray& values, float* pParams, int n, int* pOrientation) {
    // The offsets come first, then the parameters, then the orientation slot: an L section (n = 4)
    // needs 2 + 4 + 1 = 7 values, and any values past those are ignored.
    const int needed = 2 + n + (pOrientation ? 1 : 0);
    if (values.GetNumItems() < needed) return false;
    m_fOffsetY = values[0];
    m_fOffsetZ = values[1];
    for (int i = 0; i < n; i++) pParams[i] = values[2 + i];
    // The orientation arrives as a float and the cast truncates it toward zero, so 1.9 becomes 1.
    if (pOrientation) *pOrientation = (int)values[2 + n];
    return true;
}

VTFloatArray* VTBeamCrossSection::GetValuesOf(VTFloatArray* pValues, const float* pParams, int n,
                                              const int* pOrientation) const {
    if (!pValues) return nullptr;
    // Free empties the array first, so the result holds only the n parameters and the orientation,
    // without the two offsets that SetValuesOf expects at the front.
    pValues->Free();
    for (int i = 0; i < n; i++) pValues->Set(i, pParams[i]);
    // The orientation goes at index n, one past the last parameter.
    if (pOrientation) pValues->Set(n, (float)*pOrientation);
    return pValues;
}

void VTBeamCrossSection::GetNamesAndValuesOf(VTStringArray* pNames, VTFloatArray* pValues, const char* const* names,
                                             const float* pParams, int n, const int* pOrientation) const {
    // The name list includes the orientation name: L and Channel have four parameters plus
    // "Orientation", so count is 5.
    const int count = n + (pOrientation ? 1 : 0);
    if (pNames) {
        // Names and values are appended after whatever the arrays already hold, and both lists
        // gain 2 + count entries, so each name pairs with the value at the same position.
        int k = pNames->GetNumItems();
        pNames->Set(k++, "OffsetY");
        pNames->Set(k++, "OffsetZ");
        for (int i = 0; i < count; i++) pNames->Set(k++, names[i]);
    }
    if (pValues) {
        int k = pValues->GetNumItems();
        pValues->Set(k++, m_fOffsetY);
        pValues->Set(k++, m_fOffsetZ);
        for (int i = 0; i < n; i++) pValues->Set(k++, pParams[i]);
        if (pOrientation) pValues->Set(k++, (float)*pOrientation);
    }
}

float VTBeamCrossSection::ScaleOf(float fFactor, float* pParams, int n) {
    // Every parameter is scaled, thicknesses included, while the int orientation is left
    // unchanged.
    m_fOffsetY *= fFactor;
    m_fOffsetZ *= fFactor;
    for (int i = 0; i < n; i++) pParams[i] *= fFactor;
    // Returns the first scaled parameter, which is the height or first diameter for every section
    // here; with no parameters it falls back to the scaled offset Y.
    return n > 0 ? pParams[0] : m_fOffsetY;
}

// Defines a section's Names() as a function-local static array whose order must match its
// parameter array; for L and Channel it ends with the orientation name.
#define VT_BEAM_SECTION_NAMES(Name, ...)                    \
    const char* const* Name::Names() {                      \
        static const char* const s_names[] = {__VA_ARGS__}; \
        return s_names;                                     \
    }

VT_BEAM_SECTION_NAMES(VTBeamCrossSectionIORH, "Height", "WidthTop", "ThicknessTop", "ThicknessWeb", "WidthBottom",
                      "ThicknessBottom")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionPipe, "OuterDiameter", "Thickness")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionBox, "Height", "Width", "ThicknessTop", "ThicknessWebs", "ThicknessBottom")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionCylinder, "OuterDiameter")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionL, "Height", "Width", "ThicknessWeb", "ThicknessFlange", "Orientation")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionChannel, "Height", "Width", "ThicknessWeb", "ThicknessFlange", "Orientation")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionBar, "Height", "WidthTop", "WidthBottom")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionUnsymmetricI, "Height", "ThicknessWeb", "WidthTop", "WidthTopPos",
                      "ThicknessTop", "WidthBottom", "WidthBottomPos", "ThicknessBottom")
VT_BEAM_SECTION_NAMES(VTBeamCrossSectionCone, "OuterDiameter1", "OuterDiameter2")

VTBeamCrossSection* VTBeamCrossSection::CreateByTypeCode(int iTypeCode) {
    // A new section has zero offsets, parameters and orientation; any other code,
    // VT_BEAM_SECTION_NONE included, gives null.
    switch (iTypeCode) {
        case VT_BEAM_SECTION_IORH: return VTNew<VTBeamCrossSectionIORH>();
        case VT_BEAM_SECTION_PIPE: return VTNew<VTBeamCrossSectionPipe>();
        case VT_BEAM_SECTION_BOX: return VTNew<VTBeamCrossSectionBox>();
        case VT_BEAM_SECTION_CYLINDER: return VTNew<VTBeamCrossSectionCylinder>();
        case VT_BEAM_SECTION_L: return VTNew<VTBeamCrossSectionL>();
        case VT_BEAM_SECTION_CHANNEL: return VTNew<VTBeamCrossSectionChannel>();
        case VT_BEAM_SECTION_BAR: return VTNew<VTBeamCrossSectionBar>();
        case VT_BEAM_SECTION_UNSYMMETRIC_I: return VTNew<VTBeamCrossSectionUnsymmetricI>();
        case VT_BEAM_SECTION_CONE: return VTNew<VTBeamCrossSectionCone>();
        default: return nullptr;
    }
}

// --- geometry ---------------------------------------------------------------

VTBeamCrossSection::Frame VTBeamCrossSection::ComputeFrame(const VTVector& orientation, const VTVector& p1,
                                                           const VTVector& p2, const VTVector& v1,
                                                           const VTVector& v2, float fOffsetScale) const {
    Frame f;
    // The ends move by the offset vectors times fOffsetScale; a scale of 0 leaves them at the
    // nodes.
    f.e1 = p1 + v1 * fOffsetScale;
    f.e2 = p2 + v2 * fOffsetScale;
    VTVector a = f.e2 - f.e1;
    a.Normalize();
    // y is perpendicular to both the orientation vector and the member axis a.
    f.y = orientation.Cross(a);
    f.y.Normalize();  // an orientation along the member gives the zero vector
    // z needs no normalizing, since a and y are orthogonal unit vectors.
    f.z = a.Cross(f.y);
    // The shift places the section in its plane: with offset Y = 1 and Z = 2 it is -y - 2z for
    // most sections, but y - 2z for the unsymmetric I.
    if (GetTypeCode() == VT_BEAM_SECTION_UNSYMMETRIC_I)
        f.shift = f.y * m_fOffsetY - f.z * m_fOffsetZ;
    else
        f.shift = -(f.y * m_fOffsetY + f.z * m_fOffsetZ);
    return f;
}

void VTBeamCrossSection::DrawTrapezoid(const Frame& f, float wb0, float wb1, float wt0, float wt1, float h0, float h1,
                                       const VTColorLegend* pLegend, int iColor1, int iColor2) {
    VTVector c[8];
    const VTVector* ends[2] = {&f.e1, &f.e2};
    // Corners 0 to 3 lie at end 1 and 4 to 7 at end 2, in the same order: the bottom row at h0
    // with widths wb0 and wb1, the top row at h1 with wt0 and wt1.
    for (int e = 0; e < 2; e++) {
        const VTVector base = *ends[e] + f.shift;
        c[e * 4 + 0] = base + f.y * wb0 + f.z * h0;  // a
        c[e * 4 + 1] = base + f.y * wb1 + f.z * h0;  // b
        c[e * 4 + 2] = base + f.y * wt0 + f.z * h1;  // c
        c[e * 4 + 3] = base + f.y * wt1 + f.z * h1;  // d
    }
    VTDrawBeamSectionFaces(c, pLegend, iColor1, iColor2);
}

void VTBeamCrossSection::DrawBox(const Frame& f, float w0, float w1, float h0, float h1, const VTColorLegend* pLegend,
                                 int iColor1, int iColor2) {
    // A box is a trapezoid whose top row repeats the bottom widths.
    DrawTrapezoid(f, w0, w1, w0, w1, h0, h1, pLegend, iColor1, iColor2);
}

void VTBeamCrossSection::DrawThreeNodeBeam(const VTVector& orientation, const VTVector& p1, const VTVector& p2,
                                           const VTVector& p3, const VTVector& v1, const VTVector& v2,
                                           const VTVector& v3, float fOffsetScale, bool bSmooth,
                                           const VTColorLegend* pLegend, int iColor1, int iColor2,
                                           int iColor3) const {
    // Each segment computes its own frame, so the section may turn at node 2; iColor2 goes to both
    // segments at the shared node.
    DrawSegment(orientation, p1, p2, v1, v2, fOffsetScale, bSmooth, pLegend, iColor1, iColor2);
    DrawSegment(orientation, p2, p3, v2, v3, fOffsetScale, bSmooth, pLegend, iColor2, iColor3);
}

// The DrawSegment parameter list, so the definitions below match the declaration that
// VT_BEAM_SECTION_CLASS makes.
#define VT_SEGMENT_ARGS                                                                                    \
    const VTVector &orientation, const VTVector &p1, const VTVector &p2, const VTVector &v1,              \
        const VTVector &v2, float fOffsetScale, bool bSmooth, const VTColorLegend *pLegend, int iColor1, \
        int iColor2

void VTBeamCrossSectionIORH::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)bSmooth;
    const float H = m_afParams[0], wTop = m_afParams[1], tTop = m_afParams[2], tWeb = m_afParams[3],
                wBottom = m_afParams[4], tBottom = m_afParams[5];
    const Frame f = ComputeFrame(orientation, p1, p2, v1, v2, fOffsetScale);
    // Bottom flange, top flange, then the web over the full height, overlapping both flanges; with
    // H = 10 and flange thicknesses 1 the flanges span -5..-4 and 4..5.
    DrawBox(f, -wBottom / 2, wBottom / 2, -H / 2, -H / 2 + tBottom, pLegend, iColor1, iColor2);
    DrawBox(f, -wTop / 2, wTop / 2, H / 2 - tTop, H / 2, pLegend, iColor1, iColor2);
    DrawBox(f, -tWeb / 2, tWeb / 2, -H / 2, H / 2, pLegend, iColor1, iColor2);
}

void VTBeamCrossSectionBox::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)bSmooth;
    const float H = m_afParams[0], W = m_afParams[1], tTop = m_afParams[2], tWebs = m_afParams[3],
                tBottom = m_afParams[4];
    const Frame f = ComputeFrame(orientation, p1, p2, v1, v2, fOffsetScale);
    // The two webs sit at the outer edges over the full height; with W = 8 and tWebs = 1 they span
    // 3..4 and -4..-3.
    DrawBox(f, W / 2 - tWebs, W / 2, -H / 2, H / 2, pLegend, iColor1, iColor2);
    DrawBox(f, -W / 2, -W / 2 + tWebs, -H / 2, H / 2, pLegend, iColor1, iColor2);
    // The flanges fill only the space between the webs' inner faces, -3..3 in that example.
    const float inner = W / 2 - tWebs;
    DrawBox(f, -inner, inner, H / 2 - tTop, H / 2, pLegend, iColor1, iColor2);
    DrawBox(f, -inner, inner, -H / 2, -H / 2 + tBottom, pLegend, iColor1, iColor2);
}

void VTBeamCrossSectionL::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)bSmooth;
    const float H = m_afParams[0], W = m_afParams[1], tWeb = m_afParams[2], tFlange = m_afParams[3];
    const Frame f = ComputeFrame(orientation, p1, p2, v1, v2, fOffsetScale);
    // Orientation 1 puts the web on the +y edge with the flange reaching toward -y; any other
    // value mirrors it onto the -y edge.
    if (m_iOrientation == 1) {
        DrawBox(f, W / 2 - tWeb, W / 2, -H / 2, H / 2, pLegend, iColor1, iColor2);
        DrawBox(f, -W / 2, W / 2 - tWeb, -H / 2, -H / 2 + tFlange, pLegend, iColor1, iColor2);
    } else {
        DrawBox(f, -W / 2, -W / 2 + tWeb, -H / 2, H / 2, pLegend, iColor1, iColor2);
        DrawBox(f, -W / 2 + tWeb, W / 2, -H / 2, -H / 2 + tFlange, pLegend, iColor1, iColor2);
    }
}

void VTBeamCrossSectionChannel::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)bSmooth;
    const float H = m_afParams[0], W = m_afParams[1], tWeb = m_afParams[2], tFlange = m_afParams[3];
    const Frame f = ComputeFrame(orientation, p1, p2, v1, v2, fOffsetScale);
    // As for L, with a top flange added; both flanges reach from the web across to the open side.
    if (m_iOrientation == 1) {
        DrawBox(f, W / 2 - tWeb, W / 2, -H / 2, H / 2, pLegend, iColor1, iColor2);
        DrawBox(f, -W / 2, W / 2 - tWeb, H / 2 - tFlange, H / 2, pLegend, iColor1, iColor2);
        DrawBox(f, -W / 2, W / 2 - tWeb, -H / 2, -H / 2 + tFlange, pLegend, iColor1, iColor2);
    } else {
        DrawBox(f, -W / 2, -W / 2 + tWeb, -H / 2, H / 2, pLegend, iColor1, iColor2);
        DrawBox(f, -W / 2 + tWeb, W / 2, H / 2 - tFlange, H / 2, pLegend, iColor1, iColor2);
        DrawBox(f, -W / 2 + tWeb, W / 2, -H / 2, -H / 2 + tFlange, pLegend, iColor1, iColor2);
    }
}

void VTBeamCrossSectionBar::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)bSmooth;
    const float H = m_afParams[0], wTop = m_afParams[1], wBottom = m_afParams[2];
    const Frame f = ComputeFrame(orientation, p1, p2, v1, v2, fOffsetScale);
    // A single trapezoid: the bottom width at -H/2 and the top width at H/2, both centered on y =
    // 0.
    DrawTrapezoid(f, -wBottom / 2, wBottom / 2, -wTop / 2, wTop / 2, -H / 2, H / 2, pLegend, iColor1, iColor2);
}

void VTBeamCrossSectionUnsymmetricI::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)bSmooth;
    const float H = m_afParams[0], tWeb = m_afParams[1], wTop = m_afParams[2], wTopPos = m_afParams[3],
                tTop = m_afParams[4], wBottom = m_afParams[5], wBottomPos = m_afParams[6], tBottom = m_afParams[7];
    const Frame f = ComputeFrame(orientation, p1, p2, v1, v2, fOffsetScale);
    // Each flange spans -(width - pos)..pos across the width, so pos is the part on the +y side: a
    // width of 6 with pos 2 gives -4..2.
    DrawBox(f, -(wBottom - wBottomPos), wBottomPos, -H / 2 - tBottom, -H / 2, pLegend, iColor1, iColor2);
    DrawBox(f, -(wTop - wTopPos), wTopPos, H / 2 - tTop, H / 2, pLegend, iColor1, iColor2);
    DrawBox(f, -tWeb / 2, tWeb / 2, -H / 2, H / 2, pLegend, iColor1, iColor2);
}

void VTBeamCrossSectionCylinder::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)orientation, (void)v1, (void)v2, (void)fOffsetScale;
    // Draws between the nodes themselves, without orientation or offsets, with a radius of half
    // the diameter and no caps.
    VTDrawCylinderBetween(p1, p2, m_afParams[0] * 0.5f, bSmooth, kCircleSegments, pLegend, iColor1, iColor2,
                          VT_CAP_NONE, VT_CAP_NONE);
}

void VTBeamCrossSectionPipe::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)orientation;
    // Unlike the cylinder and the cone, the pipe draws between the offset ends.
    const VTVector e1 = p1 + v1 * fOffsetScale, e2 = p2 + v2 * fOffsetScale;
    float thickness = m_afParams[1];
    const float R = m_afParams[0] * 0.5f;
    // Thickness is clamped to the radius so the inner radius never goes negative: diameter 4 with
    // thickness 3 draws radius 2 with thickness 2, leaving no hole.
    if (thickness > R) thickness = R;
    VTDrawTubeBetween(e1, e2, R, thickness, bSmooth, kCircleSegments, pLegend, iColor1, iColor2, VT_CAP_DISK,
                      VT_CAP_DISK);
}

void VTBeamCrossSectionCone::DrawSegment(VT_SEGMENT_ARGS) const {
    (void)orientation, (void)v1, (void)v2, (void)fOffsetScale;
    // The radii are half of the two diameters; orientation and offsets are ignored and neither end
    // gets a cap.
    VTDrawConeBetween(p1, p2, m_afParams[0] * 0.5f, m_afParams[1] * 0.5f, kCircleSegments, bSmooth, pLegend, iColor1,
                      iColor2, VT_CAP_NONE, VT_CAP_NONE);
}

// --- the table --------------------------------------------------------------

float VTElementExpansionManager::GetMaxExtent() const {
    // Starting at 0 means the default extent of -1, used by IORH, Box, L, Channel, Bar and the
    // unsymmetric I, never raises the result.
    float r = 0.0f;
    for (int i = 0; i < GetNumItems(); i++) {
        const VTElementExpansion* e = GetAt(i);
        if (!e || e->GetDisabled()) continue;
        // Only beam sections count, since other expansion kinds fail the dynamic_cast, and each
        // extent is compared as its section reports it.
        const VTBeamCrossSection* s = dynamic_cast<const VTBeamCrossSection*>(e);
        if (s && s->GetExtent() > r) r = s->GetExtent();
    }
    return r;
}
