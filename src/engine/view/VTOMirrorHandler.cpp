/*
 * Keeps mirroring settings: two symmetry planes and a master plane, each stored as (a, b, c, d) of
 * a x + b y + c z + d = 0, plus switches for enabling, reflective symmetry, pass count and shown
 * planes. The matrix getters turn these into column-major transforms for the master-plane
 * reflection and for copy n made from the two planes, and GetNumCopies gives the copy count.
 * DrawMirrorPlanes draws the shown planes sized by a frame's bounding box. Property groups carry
 * the settings in and out; applying derives orientations from the planes before explicit
 * orientation properties are read, so those win.
 */
#include "VTOMirrorHandler.h"

#include <climits>
#include <cmath>

#include "VTOAPIPropertyIDs.h"
#include "VTOBoundingBox.h"
#include "VTODrawContext.h"
#include "VTOFrame.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

// Reset does not touch the master orientation, so this (1, 0, 0) holds until a property group
// replaces it.
VTMirrorHandler::VTMirrorHandler() : m_masterOrientation(1.0f, 0.0f, 0.0f) {
    SetClassTag("VTMirrorHandler");
    Reset();
}

VTMirrorHandler::~VTMirrorHandler() {}

void VTMirrorHandler::Reset() {
    m_bReflective = true;
    m_bEnabled = false;
    m_iNumPasses = 0;
    m_bShowPlane1 = false;
    m_bShowPlane2 = false;
    // Plane 1 is x = 0 and plane 2 is z = 0; the master plane starts all zero, so
    // GetPlaneMirrorMatrix gives false until one is set.
    const float plane1[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float plane2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        m_afPlane1[i] = plane1[i];
        m_afPlane2[i] = plane2[i];
        m_afMasterPlane[i] = 0.0f;
    }
    m_orientation1.Set(0.0f, 1.0f, 0.0f);
    m_orientation2.Set(1.0f, 0.0f, 0.0f);
    m_bShowMasterPlane = false;
    m_fArrowSize = 1.0f;
}

namespace {

// The reflection through the plane n . p + d = 0 (n not zero):
// p' = p - 2 (n . p + d) / |n|^2 n.
void SetReflection(const double n[3], double d, VTMatrix4* m) {
    // Entry (row, col) lives at m[col * 4 + row], translation in m[12..14]. E.g. n = (1, 0, 0), d
    // = -2 (the plane x = 2) gives x' = -x + 4, so 5 goes to -1; n need not be unit since len2
    // divides it out.
    const double len2 = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    m->SetIdentity();
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            m->m[col * 4 + row] = static_cast<float>((row == col ? 1.0 : 0.0) - 2.0 * n[row] * n[col] / len2);
    for (int row = 0; row < 3; ++row) m->m[12 + row] = static_cast<float>(-2.0 * d * n[row] / len2);
}

// The right-handed rotation by angle t about the unit axis a through point l.
void SetRotation(const double a[3], double t, const double l[3], VTMatrix4* m) {
    // The translation l - R l keeps the point l fixed, so the turn goes about the line through l;
    // a must be unit for r to be a rotation.
    const double c = std::cos(t), s = std::sin(t), k = 1.0 - c;
    const double r[3][3] = {{c + a[0] * a[0] * k, a[0] * a[1] * k - a[2] * s, a[0] * a[2] * k + a[1] * s},
                            {a[1] * a[0] * k + a[2] * s, c + a[1] * a[1] * k, a[1] * a[2] * k - a[0] * s},
                            {a[2] * a[0] * k - a[1] * s, a[2] * a[1] * k + a[0] * s, c + a[2] * a[2] * k}};
    m->SetIdentity();
    for (int row = 0; row < 3; ++row) {
        double moved = l[row];
        for (int col = 0; col < 3; ++col) {
            m->m[col * 4 + row] = static_cast<float>(r[row][col]);
            moved -= r[row][col] * l[col];
        }
        m->m[12 + row] = static_cast<float>(moved);
    }
}

}  // namespace

bool VTMirrorHandler::GetPlaneMirrorMatrix(VTMatrix4* matrix) const {
    if (!matrix) return false;
    matrix->SetIdentity();
    const double n[3] = {m_afMasterPlane[0], m_afMasterPlane[1], m_afMasterPlane[2]};
    // A zero normal defines no plane: the matrix stays identity and the result is false.
    if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) return false;
    SetReflection(n, m_afMasterPlane[3], matrix);
    return true;
}

bool VTMirrorHandler::GetRotationCopyMatrix(int n, VTMatrix4* matrix) const {
    if (!matrix) return false;
    matrix->SetIdentity();
    const double n1[3] = {m_afPlane1[0], m_afPlane1[1], m_afPlane1[2]};
    const double n2[3] = {m_afPlane2[0], m_afPlane2[1], m_afPlane2[2]};
    const double len1 = std::sqrt(n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2]);
    const double len2 = std::sqrt(n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2]);
    if (len1 < 1e-30 || len2 < 1e-30) return false;
    // The cosine of the angle between n1 and -n2, clamped so acos stays finite and e never reaches
    // exactly 0 or π. E.g. planes x = 0 and z = 0 give cosine 0 and e = π/2.
    double cosine = -(n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2]) / (len1 * len2);
    if (cosine > 0.999999) cosine = 0.999999;
    if (cosine < -0.999999) cosine = -0.999999;
    const double e = std::acos(cosine);
    // n1 × n2 runs along the planes' intersection line; e.g. normals (1, 0, 0) and (0, 0, 1) give
    // (0, -1, 0). Its squared length is zero for parallel planes.
    double axis[3] = {n1[1] * n2[2] - n1[2] * n2[1], n1[2] * n2[0] - n1[0] * n2[2], n1[0] * n2[1] - n1[1] * n2[0]};
    const double axis2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    double point[3] = {0.0, 0.0, 0.0};
    const bool parallel = axis2 < 1e-30;
    if (parallel) {
        // Parallel planes give a matrix only with reflective symmetry and n not above 1; for n = 0
        // and 1 the turn is 0, so any valid axis through the origin serves.
        if (n > 1 || !m_bReflective) return false;
        axis[0] = 0.0, axis[1] = 1.0, axis[2] = 0.0;
    } else {
        // A point of the planes' intersection line.
        const double h1 = -m_afPlane1[3], h2 = -m_afPlane2[3];
        const double d11 = len1 * len1, d22 = len2 * len2, d12 = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
        // Solves n1 · p = h1 and n2 · p = h2 for p = c1 n1 + c2 n2; the system's determinant d11
        // d22 - d12² equals |n1 × n2|², hence the division by axis2. Planes x = 0 and z = 0 give
        // the origin.
        const double c1 = (h1 * d22 - h2 * d12) / axis2, c2 = (h2 * d11 - h1 * d12) / axis2;
        for (int i = 0; i < 3; ++i) point[i] = c1 * n1[i] + c2 * n2[i];
        const double len = std::sqrt(axis2);
        for (double& a : axis) a /= len;
    }

    VTMatrix4 mirror;
    double turn = 0.0;
    if (m_bReflective) {
        // Reflective copies come in pairs: n = 0, 1 reflect in plane 1 and plane 2 without
        // turning; n = 2, 3 turn by +2e and -2e with no reflection set; n = 4, 5 reflect in plane
        // 1 or 2 and turn by +2e or -2e; n = 6, 7 turn by ±4e.
        const int h = n / 2;
        if (h % 2 == 1) {
            turn = (h + 1) * e;
        } else {
            const float* plane = (n % 2 == 0) ? m_afPlane1 : m_afPlane2;
            const double normal[3] = {plane[0], plane[1], plane[2]};
            SetReflection(normal, plane[3], &mirror);
            turn = h * e;
        }
        if (n % 2 == 1) turn = -turn;
    } else {
        // Without reflection, copy n turns by (n + 1) e, e.g. copy 0 by e and copy 1 by 2e.
        turn = (n + 1) * e;
    }
    VTMatrix4 rotation;
    SetRotation(axis, turn, point, &rotation);
    // The reflection first, then the turn about the line.
    VTMatrix4::Multiply(rotation, mirror, *matrix);
    return true;
}

int VTMirrorHandler::GetNumCopies() const {
    if (!m_bEnabled || m_iNumPasses < 0) return 1;
    // Disabled or negative passes mean only the original; else one more than the passes, e.g. 3
    // gives 4, with INT_MAX kept so adding 1 cannot overflow.
    return m_iNumPasses == INT_MAX ? INT_MAX : m_iNumPasses + 1;
}

namespace {

// The in-plane direction a plane is drawn with: (0, 1, 0) for a plane
// normal to x, else (1, 0, 0) projected into the plane.
VTVector PlaneOrientation(const float* plane) {
    if (std::fabs(plane[1]) < 1e-30f && std::fabs(plane[2]) < 1e-30f) return VTVector(0.0f, 1.0f, 0.0f);
    VTVector direction(1.0f, 0.0f, 0.0f);
    direction.ProjectOntoPlane(VTVector(plane[0], plane[1], plane[2]));
    return direction;
}

// The point of the plane nearest to p.
VTVector ProjectOntoPlanePoint(const float* plane, const VTVector& p) {
    const VTVector n(plane[0], plane[1], plane[2]);
    const float len2 = n.Dot(n);
    // A zero normal leaves p where it is. E.g. plane (0, 0, 2, -4), that is z = 2, moves (1, 1, 5)
    // by (0, 0, 3) to (1, 1, 2).
    if (len2 <= 0.0f) return p;
    return p - n * ((n.Dot(p) + plane[3]) / len2);
}

}  // namespace

void VTMirrorHandler::DrawMirrorPlanes(VTDrawContext* dc, VTFrame* frame) const {
    if (!dc || !frame || !(m_bShowPlane1 || m_bShowPlane2 || m_bShowMasterPlane)) return;
    VTBoundingBox box;
    // Nothing is drawn without a valid bounding box; each shown plane is then drawn through its
    // point nearest the box centre, with the box diagonal for both size arguments.
    if (!frame->GetBoundingBox(&box, 0, false, true, false) || !box.IsValid()) return;
    const VTVector centre = box.GetCenter();
    const float size = box.GetDiagonalLength();
    struct Shown {
        bool show;
        const float* plane;
        const VTVector* orientation;
        float rgba[4];
    };
    const Shown planes[3] = {{m_bShowPlane1, m_afPlane1, &m_orientation1, {1.0f, 0.0f, 0.0f, 0.5f}},
                             {m_bShowPlane2, m_afPlane2, &m_orientation2, {0.0f, 0.0f, 1.0f, 0.5f}},
                             {m_bShowMasterPlane, m_afMasterPlane, &m_masterOrientation, {0.0f, 1.0f, 0.0f, 0.5f}}};
    for (const Shown& p : planes) {
        if (!p.show) continue;
        VTVector normal(p.plane[0], p.plane[1], p.plane[2]);
        // A zero normal defines no plane and is skipped; a zero orientation is passed as null
        // below.
        if (normal.Dot(normal) <= 0.0f) continue;
        normal.Normalize();
        VTVector direction = *p.orientation;
        if (direction.Dot(direction) > 0.0f) direction.Normalize();
        dc->DrawPlane(ProjectOntoPlanePoint(p.plane, centre), normal,
                      direction.Dot(direction) > 0.0f ? &direction : nullptr, size, size, true, m_fArrowSize, p.rgba,
                      true, nullptr, true);
    }
}

bool VTMirrorHandler::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    static const int newPlanes[12] = {VT_PF_MI_PLANE_1_A,      VT_PF_MI_PLANE_1_B,      VT_PF_MI_PLANE_1_C,
                                      VT_PF_MI_PLANE_1_D,      VT_PF_MI_PLANE_2_A,      VT_PF_MI_PLANE_2_B,
                                      VT_PF_MI_PLANE_2_C,      VT_PF_MI_PLANE_2_D,      VT_PF_MI_MASTER_PLANE_A,
                                      VT_PF_MI_MASTER_PLANE_B, VT_PF_MI_MASTER_PLANE_C, VT_PF_MI_MASTER_PLANE_D};
    float* targets[12] = {&m_afPlane1[0], &m_afPlane1[1], &m_afPlane1[2], &m_afPlane1[3],
                          &m_afPlane2[0], &m_afPlane2[1], &m_afPlane2[2], &m_afPlane2[3],
                          &m_afMasterPlane[0], &m_afMasterPlane[1], &m_afMasterPlane[2], &m_afMasterPlane[3]};
    // The current value is the fallback, so plane values missing from the group keep theirs.
    for (int i = 0; i < 12; ++i) *targets[i] = group.GetFloat(newPlanes[i], *targets[i]);
    // The older numbering (16006-16013) wins for the two mirror planes.
    for (int i = 0; i < 8; ++i) *targets[i] = group.GetFloat(newPlanes[i] - 1000, *targets[i]);

    // Orientations follow the planes here; orientation properties read in the loop below replace
    // them.
    m_orientation1 = PlaneOrientation(m_afPlane1);
    m_orientation2 = PlaneOrientation(m_afPlane2);
    m_masterOrientation = PlaneOrientation(m_afMasterPlane);

    // The switches in group order: of a pair, the later one wins.
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        const int id = value->GetID();
        // Ids 16001 to 16016 are the older numbering, moved up by 1000 so old and new ids reach
        // the same case.
        const int key = (id >= 16001 && id <= 16016) ? id + 1000 : id;
        switch (key) {
            case VT_PB_MI_ENABLE_MIRRORING: m_bEnabled = value->GetBool(); break;
            case VT_PB_MI_REFLECTIVE_SYMMETRY: m_bReflective = value->GetBool(); break;
            case VT_PI_MI_NUM_PASSES: m_iNumPasses = value->GetInt(); break;
            case VT_PB_MI_SHOW_PLANE_1: m_bShowPlane1 = value->GetBool(); break;
            case VT_PB_MI_SHOW_PLANE_2: m_bShowPlane2 = value->GetBool(); break;
            case VT_PV_MI_ORIETATION_PLANE_1: m_orientation1 = value->GetVector(); break;
            case VT_PV_MI_ORIETATION_PLANE_2: m_orientation2 = value->GetVector(); break;
            case VT_PF_MI_ARROW_SIZE: m_fArrowSize = value->GetFloat(); break;
            case VT_PB_MI_SHOW_MASTER_PLANE: m_bShowMasterPlane = value->GetBool(); break;
            default: break;
        }
    }
    return true;
}

bool VTMirrorHandler::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const {
    group.SetClassType(VT_CT_MIRROR_SETTINGS);
    // The frame set id goes into user id 0 only when the group has such a slot.
    if (group.GetNumUserIDs() > 0) group.SetUserID(0, frameSetID);
    group.SetBool(VT_PB_MI_ENABLE_MIRRORING, m_bEnabled);
    group.SetBool(VT_PB_MI_REFLECTIVE_SYMMETRY, m_bReflective);
    group.SetInt(VT_PI_MI_NUM_PASSES, m_iNumPasses);
    group.SetBool(VT_PB_MI_SHOW_PLANE_1, m_bShowPlane1);
    group.SetBool(VT_PB_MI_SHOW_PLANE_2, m_bShowPlane2);
    // Only the new numbering is written; the A to D ids of each plane are taken as consecutive.
    for (int i = 0; i < 4; ++i) group.SetFloat(VT_PF_MI_PLANE_1_A + i, m_afPlane1[i]);
    for (int i = 0; i < 4; ++i) group.SetFloat(VT_PF_MI_PLANE_2_A + i, m_afPlane2[i]);
    for (int i = 0; i < 4; ++i) group.SetFloat(VT_PF_MI_MASTER_PLANE_A + i, m_afMasterPlane[i]);
    group.SetBool(VT_PB_MI_SHOW_MASTER_PLANE, m_bShowMasterPlane);
    group.SetVector(VT_PV_MI_ORIETATION_PLANE_1, m_orientation1);
    group.SetVector(VT_PV_MI_ORIETATION_PLANE_2, m_orientation2);
    group.SetFloat(VT_PF_MI_ARROW_SIZE, m_fArrowSize);
    return true;
}
