// The trace settings and attributes records: defaults, copies and their
// property groups.
#include "VTOParticleTraceSettings.h"

#include "VTOAPIPropertyIDs.h"
#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"
#include "VTOToolManagers.h"

// The constructor leaves the point count and extrapolation values at zero. Traces made by the
// manager get their real values from SetDefaults, through the default record the manager copies
// from.
VTParticleTraceSettings::VTParticleTraceSettings()
    : m_iID(-1),
      m_pMethod(nullptr),
      m_startPosition(0.0f, 0.0f, 0.0f),
      m_startVelocity(0.0f, 0.0f, 0.0f),
      m_bForward(true),
      m_bBackward(true),
      m_iMaxNumPoints(0),
      m_fEndTime(FLT_MAX),
      m_fPointOnSurfaceThreshold(0.0f),
      m_bExtrapolateOutOfPart(true),
      m_iExtrapolateIterations(0),
      m_fExtrapolateRatio(0.0f),
      m_bTransient(false),
      m_iChangeCount(0) {}

// Every field is assigned directly instead of through the setters, so nothing is counted here. The
// manager's own default record is built this way before its description is set.
void VTParticleTraceSettings::SetDefaults(VTParticleTraceManager* manager) {
    m_iID = -1;
    m_description = "";
    // A null manager, or a manager that makes no basic method, leaves the record with no method,
    // and the previous method is still released.
    VTParticleTraceMethod* method = manager ? manager->CreateMethod(BASIC) : nullptr;
    // The new method is counted before the old one is released. Every method swap in this file
    // keeps this order, so a method that both pointers hold is never dropped to zero in between.
    VTRefCountClass::AddRef(method);
    VTRefCountClass::Release(m_pMethod);
    m_pMethod = method;
    m_startPosition.Set(0.0f, 0.0f, 0.0f);
    m_startVelocity.Set(0.0f, 0.0f, 0.0f);
    m_bForward = true;
    m_bBackward = true;
    m_iMaxNumPoints = 5000;
    m_fEndTime = FLT_MAX;
    m_fPointOnSurfaceThreshold = 1e-6f;
    m_bExtrapolateOutOfPart = true;
    m_iExtrapolateIterations = 20;
    m_fExtrapolateRatio = 0.2f;
    m_traceVector = VTResultID();
    m_mapScalar = VTResultID();
    m_mapVector = VTResultID();
    m_bTransient = false;
    m_iChangeCount = 0;
}

// A self-copy returns at once, before any method swap. The change count is copied too, so a copy
// starts with its source's count rather than zero.
bool VTParticleTraceSettings::CopyFrom(const VTParticleTraceSettings& other, bool deep) {
    if (this == &other) return true;
    // A shallow copy takes the other record's method pointer and a deep copy takes a clone of it.
    // A null method stays null either way.
    VTParticleTraceMethod* method = other.m_pMethod;
    if (deep && method) {
        method = method->Clone();
        if (!method) return VTAllocError("VTParticleTraceSettings::CopyFrom()", "VTOParticleTraceSettings", __LINE__);
    }
    // Counting before releasing matters in a shallow copy: both records may already hold the same
    // method, and releasing it first could free it before it is stored.
    VTRefCountClass::AddRef(method);
    VTRefCountClass::Release(m_pMethod);
    m_pMethod = method;
    m_iID = other.m_iID;
    m_description = other.m_description;
    m_startPosition = other.m_startPosition;
    m_startVelocity = other.m_startVelocity;
    m_bForward = other.m_bForward;
    m_bBackward = other.m_bBackward;
    m_iMaxNumPoints = other.m_iMaxNumPoints;
    m_fPointOnSurfaceThreshold = other.m_fPointOnSurfaceThreshold;
    m_bExtrapolateOutOfPart = other.m_bExtrapolateOutOfPart;
    m_iExtrapolateIterations = other.m_iExtrapolateIterations;
    m_fExtrapolateRatio = other.m_fExtrapolateRatio;
    m_traceVector = other.m_traceVector;
    m_mapScalar = other.m_mapScalar;
    m_mapVector = other.m_mapVector;
    m_bTransient = other.m_bTransient;
    m_iChangeCount = other.m_iChangeCount;
    return true;
}

// The copy starts as a bare record with no method, so when the copy fails its destructor releases
// only a null method.
VTParticleTraceSettings* VTParticleTraceSettings::Clone(bool deep) const {
    VTParticleTraceSettings* copy = VTNew<VTParticleTraceSettings>();
    if (!copy) {
        VTAllocError("VTParticleTraceSettings::Clone()", "VTOParticleTraceSettings", __LINE__);
        return nullptr;
    }
    if (!copy->CopyFrom(*this, deep)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Asking for the current method's type changes nothing, so a shared method stays shared. For an
// unknown type or a null manager the current method is kept and false is returned.
bool VTParticleTraceSettings::SetMethod(int type, VTParticleTraceManager* manager) {
    if (m_pMethod && m_pMethod->GetMethodType() == type) return true;
    VTParticleTraceMethod* method = manager ? manager->CreateMethod(type) : nullptr;
    if (!method) return false;
    VTRefCountClass::AddRef(method);
    VTRefCountClass::Release(m_pMethod);
    m_pMethod = method;
    return true;
}

// In this file this is used for the two floats read from groups. The direct setters compare
// exactly, so calling SetExtrapolateRatio directly counts a change that a group carrying a nearly
// equal value would not.
void VTParticleTraceSettings::ChangeFuzzy(float& field, float value) {
    if (VTFuzzyEqual(field, value)) return;
    field = value;
    m_iChangeCount++;
}

// Each property is matched by its ID and applied through the counting setters, in group order, so
// a repeated ID leaves its last value. Null entries and unknown IDs are skipped, and the end time
// has no ID here. The description is not cleared first, so a group without one keeps the current
// description.
bool VTParticleTraceSettings::ApplyPropertyGroup(const VTPropertyGroup& group, VTParticleTraceManager* manager) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            case VT_PS_PT_DESCRIPTION: SetDescription(value->GetString()); break;
            // The result of SetMethod is ignored, so a type the manager cannot make leaves the
            // current method in place.
            case VT_PI_PT_METHOD: SetMethod(value->GetInt(), manager); break;
            case VT_PV_PT_START_POSITION: SetStartPosition(value->GetVector()); break;
            case VT_PV_PT_START_VELOCITY: SetStartVelocity(value->GetVector()); break;
            case VT_PB_PT_FORWARD: SetForward(value->GetBool()); break;
            case VT_PB_PT_BACKWARD: SetBackward(value->GetBool()); break;
            case VT_PB_PT_TRANSIENT_TRACE: SetTransient(value->GetBool()); break;
            case VT_PB_PT_EXTRAPOLATE_OOP: SetExtrapolateOutOfPart(value->GetBool()); break;
            case VT_PI_PT_MAX_NUM_POINTS: SetMaxNumPoints(value->GetInt()); break;
            case VT_PI_PT_EXTRAPOLATE_NUM_INTER: SetExtrapolateIterations(value->GetInt()); break;
            case VT_PR_PT_TRACE_VECTOR_ID: SetTraceVectorID(value->GetResultID()); break;
            case VT_PR_PT_MAP_SCALAR_RES_ID: SetMapScalarResultID(value->GetResultID()); break;
            case VT_PR_PT_MAP_VECTOR_ID: SetMapVectorResultID(value->GetResultID()); break;
            case VT_PF_PT_POINT_ON_SURF_THRESHOLD: ChangeFuzzy(m_fPointOnSurfaceThreshold, value->GetFloat()); break;
            case VT_PF_PT_EXTRAPOLATE_RATIO: ChangeFuzzy(m_fExtrapolateRatio, value->GetFloat()); break;
            default: break;
        }
    }
    // Only a description that is still blank is replaced: with ID 7 it becomes "Particle Trace 7",
    // which counts as one more change.
    if (m_description.IsBlank()) SetDescription(VTStringFormat("Particle Trace %d", m_iID));
    return true;
}

// User IDs are written only to a group with at least two slots: slot 0 gets the caller's ID and
// slot 1 the trace ID. The method type is left out when there is no method. The end time and
// change count are never written, and no setter result is checked, so the result is always true.
bool VTParticleTraceSettings::GetPropertyGroup(VTPropertyGroupAPI& group, int userID) const {
    group.SetClassType(VT_CT_PARTICLE_TRACE);
    if (group.GetNumUserIDs() > 1) {
        group.SetUserID(0, userID);
        group.SetUserID(1, m_iID);
    }
    group.SetString(VT_PS_PT_DESCRIPTION, m_description);
    if (m_pMethod) group.SetInt(VT_PI_PT_METHOD, m_pMethod->GetMethodType());
    group.SetVector(VT_PV_PT_START_POSITION, m_startPosition);
    group.SetVector(VT_PV_PT_START_VELOCITY, m_startVelocity);
    group.SetBool(VT_PB_PT_FORWARD, m_bForward);
    group.SetBool(VT_PB_PT_BACKWARD, m_bBackward);
    group.SetInt(VT_PI_PT_MAX_NUM_POINTS, m_iMaxNumPoints);
    group.SetFloat(VT_PF_PT_POINT_ON_SURF_THRESHOLD, m_fPointOnSurfaceThreshold);
    group.SetBool(VT_PB_PT_EXTRAPOLATE_OOP, m_bExtrapolateOutOfPart);
    group.SetInt(VT_PI_PT_EXTRAPOLATE_NUM_INTER, m_iExtrapolateIterations);
    group.SetFloat(VT_PF_PT_EXTRAPOLATE_RATIO, m_fExtrapolateRatio);
    group.SetResultID(VT_PR_PT_TRACE_VECTOR_ID, m_traceVector);
    group.SetResultID(VT_PR_PT_MAP_SCALAR_RES_ID, m_mapScalar);
    group.SetResultID(VT_PR_PT_MAP_VECTOR_ID, m_mapVector);
    group.SetBool(VT_PB_PT_TRANSIENT_TRACE, m_bTransient);
    return true;
}

// ---------------------------------------------------------------------------
// Attributes

namespace {

// The typed reads and writes of one attribute.
void ReadValue(const VTPropertyValue& value, bool* field) { *field = value.GetBool(); }
// The overload is chosen by the field's pointer type, which the type column of the attribute list
// fixes. An attribute type with no overload here would not compile.
void ReadValue(const VTPropertyValue& value, int* field) { *field = value.GetInt(); }
void ReadValue(const VTPropertyValue& value, float* field) { *field = value.GetFloat(); }
void ReadValue(const VTPropertyValue& value, VTColorUbyte* field) { *field = value.GetColor(); }
// Each write forwards the group's own success flag, which GetPropertyGroup collects.
bool WriteValue(VTPropertyGroup& group, int id, bool value) { return group.SetBool(id, value); }
bool WriteValue(VTPropertyGroup& group, int id, int value) { return group.SetInt(id, value); }
bool WriteValue(VTPropertyGroup& group, int id, float value) { return group.SetFloat(id, value); }
bool WriteValue(VTPropertyGroup& group, int id, const VTColorUbyte& value) { return group.SetColor(id, value); }

}  // namespace

// The macro expands to one test per attribute. The first matching ID reads the value straight into
// the field, with no change count, and continue moves on to the next property. The pid != 0 test
// keeps a property whose ID is 0 from being read into the fields listed with ID 0.
bool VTParticleTraceAttributes::ApplyPropertyGroup(const VTPropertyGroup& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        const int id = value->GetID();
        // Attributes without a property ID (0) are not read.
#define VT_PTA_READ(type, name, initial, pid) \
    if (pid != 0 && id == pid) {              \
        ReadValue(*value, &m_##name);         \
        continue;                             \
    }
        VT_PARTICLE_TRACE_ATTRIBUTES(VT_PTA_READ)
#undef VT_PTA_READ
    }
    return true;
}

bool VTParticleTraceAttributes::GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const {
    group.SetClassType(VT_CT_PARTICLE_TRACE_ATTRIBUTES);
    if (group.GetNumUserIDs() > 1) {
        group.SetUserID(0, userID0);
        group.SetUserID(1, userID1);
    }
    bool ok = true;
// The write comes before && ok, so every attribute is still written after a failure. The result is
// false if any single write failed.
#define VT_PTA_WRITE(type, name, initial, id) \
    if (id != 0) ok = WriteValue(group, id, m_##name) && ok;
    VT_PARTICLE_TRACE_ATTRIBUTES(VT_PTA_WRITE)
#undef VT_PTA_WRITE
    return ok;
}
