// The cut and iso settings records as property values: each record takes
// the values of its class that carry the type the field needs (a value of
// another type, such as an integer where a surface is expected, is passed
// over) and writes its properties in class order.
#include "VTOCutIsoSettings.h"

#include "VTOAPIPropertyIDs.h"
#include "VTOCutPlanePartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOProperties.h"

namespace {

// True only when the value carries exactly this type tag; there is no conversion, so a float never
// passes for an int.
bool Typed(const VTPropertyValue& value, int type) { return value.GetDataType() == type; }

// Booleans may come as integers.
bool ReadBool(const VTPropertyValue& value, bool* out) {
    // Any other type leaves *out untouched and gives false; an integer reads as true when it is
    // non-zero, so 2 or -1 both give true.
    if (Typed(value, VT_PROP_TYPE_BOOL)) *out = value.GetBool();
    else if (Typed(value, VT_PROP_TYPE_INT)) *out = value.GetInt() != 0;
    else return false;
    return true;
}

// Replaces a counted reference by the value's object when it is of the
// class; false (nothing changed) otherwise.
template <class T>
bool ReadObject(const VTPropertyValue& value, T** field) {
    // A value that is not object-typed leaves the field as it is, even when it holds nothing.
    if (!Typed(value, VT_PROP_TYPE_OBJECT)) return false;
    VTRefCountClass* object = value.GetObject();
    // A null object gives a null cast and goes on to clear the field; a non-null object of another
    // class is refused just below.
    T* typed = dynamic_cast<T*>(object);
    if (object && !typed) return false;
    // Setting the object already held is no change, so the caller counts nothing and no reference
    // moves.
    if (typed == *field) return false;
    // The new object is counted before the old one is released, and only then does the field take
    // it.
    VTRefCountClass::AddRef(typed);
    VTRefCountClass::Release(*field);
    *field = typed;
    return true;
}

}  // namespace

// Shorthands for one typed field of a record; the setters count changes.
#define VT_READ_STRING(set) \
    if (Typed(value, VT_PROP_TYPE_STRING)) set(value.GetString()); \
    return true
// Each macro ends its case with true whatever the value's type, so a known ID with a wrongly typed
// value counts as handled and changes nothing; only a value of the right type reaches the setter,
// Change or ChangeFloat, and those count only real changes.
#define VT_READ_VECTOR(set) \
    if (Typed(value, VT_PROP_TYPE_VECTOR)) set(value.GetVector()); \
    return true
#define VT_READ_RESULT(set) \
    if (Typed(value, VT_PROP_TYPE_RESULT_ID)) set(value.GetResultID()); \
    return true
#define VT_READ_FLOAT(field) \
    if (Typed(value, VT_PROP_TYPE_FLOAT)) ChangeFloat(field, value.GetFloat()); \
    return true
#define VT_READ_INT(field) \
    if (Typed(value, VT_PROP_TYPE_INT)) Change(field, value.GetInt()); \
    return true
// The braces give each case its own local, which a switch needs when a variable is declared inside
// a case label.
#define VT_READ_BOOL(field)                   \
    {                                         \
        bool on = false;                      \
        if (ReadBool(value, &on)) Change(field, on); \
    }                                         \
    return true

// True for every ID of the class and false only for an unknown one, so a caller can tell unhandled
// IDs apart from values that were ignored.
bool VTCutPlaneSettings::ApplyPropertyValue(const VTPropertyValue& value, VTCutPlanePartAttributes* grid) {
    bool on = false;
    switch (value.GetID()) {
        // The grid switches go to the item's part attributes, uncounted.
        case VT_PB_CP_SHOW_REG_GRID_LINES:
            // Without part attributes, or with a value that is neither bool nor int, the switch is
            // skipped but the ID still counts as handled.
            if (grid && ReadBool(value, &on)) grid->SetShowGridLines(on);
            return true;
        case VT_PB_CP_SHOW_REG_GRID_VECTORS:
            if (grid && ReadBool(value, &on)) grid->SetShowGridVectors(on);
            return true;
        case VT_PB_CP_SHOW_REG_GRID_LABELS:
            if (grid && ReadBool(value, &on)) grid->SetShowGridLabels(on);
            return true;
        case VT_PS_CP_DESCRIPTION: VT_READ_STRING(SetDescription);
        case VT_PV_CP_POSITION: VT_READ_VECTOR(SetPosition);
        case VT_PV_CP_NORMAL: VT_READ_VECTOR(SetNormal);
        case VT_PR_CP_MAP_SCALAR_RES_ID: VT_READ_RESULT(SetMapScalarResultID);
        case VT_PB_CP_USE_PER_NODE_SCALAR_RES: VT_READ_BOOL(m_bUsePerNodeScalar);
        case VT_PR_CP_CONTOUR_LINES_RES_ID: VT_READ_RESULT(SetContourLinesResultID);
        case VT_PR_CP_MAP_VECTOR_RES_ID: VT_READ_RESULT(SetMapVectorResultID);
        // Written through Change here, so unlike SetAssociatedClipPlaneID this path raises the
        // change count.
        case VT_PI_CP_ASSOCIATED_CLIP_PLANE_ID: VT_READ_INT(m_iAssociatedClipPlaneID);
        case VT_PB_CP_COMPUTE_GRID: VT_READ_BOOL(m_bComputeGrid);
        case VT_PF_CP_GRID_SPACING: VT_READ_FLOAT(m_fGridSpacing);
        case VT_PB_CP_RELATIVE_GRID_SPACING: VT_READ_BOOL(m_bRelativeGridSpacing);
        case VT_PF_CP_GRID_OFFSET_I: VT_READ_FLOAT(m_fGridOffsetI);
        case VT_PF_CP_GRID_OFFSET_J: VT_READ_FLOAT(m_fGridOffsetJ);
        case VT_PF_CP_GRID_ROTATION: VT_READ_FLOAT(m_fGridRotation);
        case VT_PB_CP_VISIBLE_PARTS_ONLY: VT_READ_BOOL(m_bVisiblePartsOnly);
        case VT_PB_CP_VEC_RES_AS_DISPLACEMENT: VT_READ_BOOL(m_bVectorsAsDisplacement);
        case VT_PI_CP_ATTACH_TO_PART_INDEX: VT_READ_INT(m_iAttachToPartIndex);
        // Also reached for the IDs of other records' classes, since each record's switch knows
        // only its own.
        default: return false;
    }
}

bool VTCutPlaneSettings::WriteProperties(VTPropertyGroup& group, const VTCutPlanePartAttributes* grid) const {
    // The && chains stop at the first Set that fails and report false, leaving in the group
    // whatever was written so far.
    if (!WriteLeadingProperties(group)) return false;
    // The grid switches (13030 to 13032) come from the part attributes.
    if (grid && !(group.SetBool(VT_PB_CP_SHOW_REG_GRID_LINES, grid->GetShowGridLines()) &&
                  group.SetBool(VT_PB_CP_SHOW_REG_GRID_VECTORS, grid->GetShowGridVectors()) &&
                  group.SetBool(VT_PB_CP_SHOW_REG_GRID_LABELS, grid->GetShowGridLabels())))
        return false;
    // These two IDs follow the grid switches in class order, so they are written after them.
    return group.SetBool(VT_PB_CP_VEC_RES_AS_DISPLACEMENT, m_bVectorsAsDisplacement) &&
           group.SetInt(VT_PI_CP_ATTACH_TO_PART_INDEX, m_iAttachToPartIndex);
}

bool VTCutPlaneSettings::WriteLeadingProperties(VTPropertyGroup& group) const {
    return group.SetString(VT_PS_CP_DESCRIPTION, m_description) && group.SetVector(VT_PV_CP_POSITION, m_position) &&
           group.SetVector(VT_PV_CP_NORMAL, m_normal) && group.SetResultID(VT_PR_CP_MAP_SCALAR_RES_ID, m_mapScalar) &&
           group.SetBool(VT_PB_CP_USE_PER_NODE_SCALAR_RES, m_bUsePerNodeScalar) &&
           group.SetResultID(VT_PR_CP_CONTOUR_LINES_RES_ID, m_contourLines) &&
           group.SetResultID(VT_PR_CP_MAP_VECTOR_RES_ID, m_mapVector) &&
           group.SetInt(VT_PI_CP_ASSOCIATED_CLIP_PLANE_ID, m_iAssociatedClipPlaneID) &&
           group.SetBool(VT_PB_CP_COMPUTE_GRID, m_bComputeGrid) && group.SetFloat(VT_PF_CP_GRID_SPACING, m_fGridSpacing) &&
           group.SetBool(VT_PB_CP_RELATIVE_GRID_SPACING, m_bRelativeGridSpacing) &&
           group.SetFloat(VT_PF_CP_GRID_OFFSET_I, m_fGridOffsetI) && group.SetFloat(VT_PF_CP_GRID_OFFSET_J, m_fGridOffsetJ) &&
           group.SetFloat(VT_PF_CP_GRID_ROTATION, m_fGridRotation) &&
           group.SetBool(VT_PB_CP_VISIBLE_PARTS_ONLY, m_bVisiblePartsOnly);
}

// ---------------------------------------------------------------------------
// Cut surface

VTCutSurfaceSettings::VTCutSurfaceSettings(const VTCutSurfaceSettings& other)
    : VTToolSettingsBase(other),
      m_pSurface(nullptr),
      m_pNodes(nullptr),
      m_transformation(other.m_transformation),
      m_mapScalar(other.m_mapScalar),
      m_contourLines(other.m_contourLines),
      m_mapVector(other.m_mapVector),
      m_bVisiblePartsOnly(other.m_bVisiblePartsOnly) {
    // Both pointers were set to null in the initialiser; each shared object gains one reference
    // for this copy, which the destructor gives back.
    VTRefCountClass::AddRef(other.m_pSurface);
    VTRefCountClass::AddRef(other.m_pNodes);
    m_pSurface = other.m_pSurface;
    m_pNodes = other.m_pNodes;
}

VTCutSurfaceSettings& VTCutSurfaceSettings::operator=(const VTCutSurfaceSettings& other) {
    // Self-assignment returns early and moves no reference.
    if (this == &other) return *this;
    // The implicit base assignment copies the ID, description, filter and change count.
    VTToolSettingsBase::operator=(other);
    // References are taken before the old ones are released: when both records hold the same
    // surface, releasing first could free it before it is taken again.
    VTRefCountClass::AddRef(other.m_pSurface);
    VTRefCountClass::AddRef(other.m_pNodes);
    VTRefCountClass::Release(m_pSurface);
    VTRefCountClass::Release(m_pNodes);
    m_pSurface = other.m_pSurface;
    m_pNodes = other.m_pNodes;
    m_transformation = other.m_transformation;
    m_mapScalar = other.m_mapScalar;
    m_contourLines = other.m_contourLines;
    m_mapVector = other.m_mapVector;
    m_bVisiblePartsOnly = other.m_bVisiblePartsOnly;
    return *this;
}

// Gives back the references taken by construction, copying or the setters; Release is called on
// null pointers too.
VTCutSurfaceSettings::~VTCutSurfaceSettings() {
    VTRefCountClass::Release(m_pSurface);
    VTRefCountClass::Release(m_pNodes);
}

// The pointer already held returns at once, counting nothing; otherwise the new reference is taken
// before the old one goes, and the change count rises by one.
void VTCutSurfaceSettings::SetSurface(VTPartIFS* surface) {
    if (surface == m_pSurface) return;
    VTRefCountClass::AddRef(surface);
    VTRefCountClass::Release(m_pSurface);
    m_pSurface = surface;
    m_iChangeCount++;
}

// The same scheme as SetSurface, for the node set.
void VTCutSurfaceSettings::SetNodes(VTNodes* nodes) {
    if (nodes == m_pNodes) return;
    VTRefCountClass::AddRef(nodes);
    VTRefCountClass::Release(m_pNodes);
    m_pNodes = nodes;
    m_iChangeCount++;
}

bool VTCutSurfaceSettings::ApplyPropertyValue(const VTPropertyValue& value) {
    switch (value.GetID()) {
        case VT_PS_CU_DESCRIPTION: VT_READ_STRING(SetDescription);
        case VT_PR_CU_MAP_SCALAR_RES_ID: VT_READ_RESULT(SetMapScalarResultID);
        case VT_PR_CU_MAP_VECTOR_RES_ID: VT_READ_RESULT(SetMapVectorResultID);
        case VT_PR_CU_CONTOUR_LINES_RES_ID: VT_READ_RESULT(SetContourLinesResultID);
        case VT_PM_CU_TRANSFORMATION_MATRIX:
            // The matrix goes through SetTransformation, so an equal matrix counts no change.
            if (Typed(value, VT_PROP_TYPE_MATRIX)) SetTransformation(value.GetMatrix());
            return true;
        case VT_PB_CU_VISIBLE_PARTS_ONLY: VT_READ_BOOL(m_bVisiblePartsOnly);
        case VT_PP_CU_PART_IFS_PTR:
            // ReadObject reports only a real replacement, so a repeated object or one of the wrong
            // class leaves the count alone; an object-typed value holding null clears the surface
            // and counts.
            if (ReadObject(value, &m_pSurface)) m_iChangeCount++;
            return true;
        case VT_PN_CU_NODES_PTR:
            if (ReadObject(value, &m_pNodes)) m_iChangeCount++;
            return true;
        default: return false;
    }
}

// In class order, the two object pointers last; a null pointer is passed to SetObject as it is.
bool VTCutSurfaceSettings::WriteProperties(VTPropertyGroup& group) const {
    return group.SetString(VT_PS_CU_DESCRIPTION, m_description) &&
           group.SetResultID(VT_PR_CU_MAP_SCALAR_RES_ID, m_mapScalar) &&
           group.SetResultID(VT_PR_CU_MAP_VECTOR_RES_ID, m_mapVector) &&
           group.SetResultID(VT_PR_CU_CONTOUR_LINES_RES_ID, m_contourLines) &&
           group.SetMatrix(VT_PM_CU_TRANSFORMATION_MATRIX, m_transformation) &&
           group.SetBool(VT_PB_CU_VISIBLE_PARTS_ONLY, m_bVisiblePartsOnly) &&
           group.SetObject(VT_PP_CU_PART_IFS_PTR, m_pSurface) && group.SetObject(VT_PN_CU_NODES_PTR, m_pNodes);
}

// ---------------------------------------------------------------------------
// Iso surface and iso volume

bool VTIsoSurfaceSettings::ApplyPropertyValue(const VTPropertyValue& value) {
    // The iso surface's contour-lines result has no case here, so properties neither set nor write
    // it.
    switch (value.GetID()) {
        case VT_PS_IS_DESCRIPTION: VT_READ_STRING(SetDescription);
        case VT_PF_IS_ISO_SCALAR_VALUE: VT_READ_FLOAT(m_fIsoValue);
        case VT_PR_IS_ISO_SCALAR_RESULT_ID: VT_READ_RESULT(SetIsoScalarResultID);
        case VT_PR_IS_MAP_SCALAR_RESULT_ID: VT_READ_RESULT(SetMapScalarResultID);
        case VT_PR_IS_MAP_VECTOR_RESULT_ID: VT_READ_RESULT(SetMapVectorResultID);
        case VT_PB_IS_VISIBLE_PARTS_ONLY: VT_READ_BOOL(m_bVisiblePartsOnly);
        default: return false;
    }
}

// Description, iso value, the three results, then the visible-parts switch; the first failing Set
// ends the chain with false.
bool VTIsoSurfaceSettings::WriteProperties(VTPropertyGroup& group) const {
    return group.SetString(VT_PS_IS_DESCRIPTION, m_description) &&
           group.SetFloat(VT_PF_IS_ISO_SCALAR_VALUE, m_fIsoValue) &&
           group.SetResultID(VT_PR_IS_ISO_SCALAR_RESULT_ID, m_isoScalar) &&
           group.SetResultID(VT_PR_IS_MAP_SCALAR_RESULT_ID, m_mapScalar) &&
           group.SetResultID(VT_PR_IS_MAP_VECTOR_RESULT_ID, m_mapVector) &&
           group.SetBool(VT_PB_IS_VISIBLE_PARTS_ONLY, m_bVisiblePartsOnly);
}

// The minimum and maximum are taken as given; nothing here keeps the minimum below the maximum.
bool VTIsoVolumeSettings::ApplyPropertyValue(const VTPropertyValue& value) {
    switch (value.GetID()) {
        case VT_PS_IV_DESCRIPTION: VT_READ_STRING(SetDescription);
        case VT_PF_IV_ISO_SCALAR_MIN_VALUE: VT_READ_FLOAT(m_fMinIsoValue);
        case VT_PF_IV_ISO_SCALAR_MAX_VALUE: VT_READ_FLOAT(m_fMaxIsoValue);
        case VT_PR_IV_ISO_SCALAR_RESULT_ID: VT_READ_RESULT(SetIsoScalarResultID);
        case VT_PR_IV_MAP_SCALAR_RESULT_ID: VT_READ_RESULT(SetMapScalarResultID);
        case VT_PR_IV_MAP_VECTOR_RESULT_ID: VT_READ_RESULT(SetMapVectorResultID);
        case VT_PB_IV_VISIBLE_PARTS_ONLY: VT_READ_BOOL(m_bVisiblePartsOnly);
        default: return false;
    }
}

bool VTIsoVolumeSettings::WriteProperties(VTPropertyGroup& group) const {
    return group.SetString(VT_PS_IV_DESCRIPTION, m_description) &&
           group.SetFloat(VT_PF_IV_ISO_SCALAR_MIN_VALUE, m_fMinIsoValue) &&
           group.SetFloat(VT_PF_IV_ISO_SCALAR_MAX_VALUE, m_fMaxIsoValue) &&
           group.SetResultID(VT_PR_IV_ISO_SCALAR_RESULT_ID, m_isoScalar) &&
           group.SetResultID(VT_PR_IV_MAP_SCALAR_RESULT_ID, m_mapScalar) &&
           group.SetResultID(VT_PR_IV_MAP_VECTOR_RESULT_ID, m_mapVector) &&
           group.SetBool(VT_PB_IV_VISIBLE_PARTS_ONLY, m_bVisiblePartsOnly);
}
