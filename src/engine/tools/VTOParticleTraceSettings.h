// What one particle trace traces and how it is drawn. The particle-trace
// manager of a frame set keeps one settings record and one attributes record
// per trace; every effective change of the settings raises their change
// count, by which the frames decide to trace again. Both records and the
// trace's integration method are exchanged as property groups (classes 117,
// 118 and 124).
#pragma once

#include <cfloat>

#include "VTOObject.h"
#include "VTOParticleTraceMethod.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTParticleTraceManager;
class VTPropertyGroup;
class VTPropertyGroupAPI;

class VTParticleTraceSettings {
public:
    // Method types of VT_PI_PT_METHOD.
    enum { BASIC = 0, ELEMENT_STEP = 1, MASSED = 2 };

    // A bare record: no method, both directions and extrapolation on, end
    // time FLT_MAX, unset results, every other value zero. SetDefaults gives
    // the values of a new trace.
    VTParticleTraceSettings();
    ~VTParticleTraceSettings() { VTRefCountClass::Release(m_pMethod); }
    VTParticleTraceSettings(const VTParticleTraceSettings&) = delete;
    VTParticleTraceSettings& operator=(const VTParticleTraceSettings&) = delete;

    // The values of a new trace, with the manager's basic method (none
    // without a manager); change count 0.
    void SetDefaults(VTParticleTraceManager* manager);
    // Every field but the end time, which the copy keeps. deep gives the
    // copy a clone of the method, else both share it. False (nothing
    // copied) when the clone cannot be made.
    bool CopyFrom(const VTParticleTraceSettings& other, bool deep);
    // A new record copied from this one (its end time FLT_MAX); null when
    // memory runs out.
    VTParticleTraceSettings* Clone(bool deep) const;

    // Class 117 groups. Applying always succeeds; a blank description is
    // then named after the ID.
    bool ApplyPropertyGroup(const VTPropertyGroup& group, VTParticleTraceManager* manager);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int userID) const;

    int GetID() const { return m_iID; }
    void SetID(int id) { Change(m_iID, id); }
    const VTString& GetDescription() const { return m_description; }
    void SetDescription(const VTString& description) {
        if (m_description.Compare(description) == 0) return;
        m_description = description;
        m_iChangeCount++;
    }
    // The integration method (counted; null for none).
    VTParticleTraceMethod* GetMethod() const { return m_pMethod; }
    // A method of the type made by the manager, unless the current one has
    // that type already; false when the manager makes none. The change count
    // stays.
    bool SetMethod(int type, VTParticleTraceManager* manager);
    const VTVector& GetStartPosition() const { return m_startPosition; }
    void SetStartPosition(const VTVector& position) { Change(m_startPosition, position); }
    const VTVector& GetStartVelocity() const { return m_startVelocity; }
    void SetStartVelocity(const VTVector& velocity) { Change(m_startVelocity, velocity); }
    bool GetForward() const { return m_bForward; }
    void SetForward(bool on) { Change(m_bForward, on); }
    bool GetBackward() const { return m_bBackward; }
    void SetBackward(bool on) { Change(m_bBackward, on); }
    int GetMaxNumPoints() const { return m_iMaxNumPoints; }
    void SetMaxNumPoints(int n) { Change(m_iMaxNumPoints, n); }
    float GetEndTime() const { return m_fEndTime; }
    // The previous end time.
    float SetEndTime(float time) {
        const float previous = m_fEndTime;
        if (!(previous == time)) {
            m_fEndTime = time;
            m_iChangeCount++;
        }
        return previous;
    }
    float GetPointOnSurfaceThreshold() const { return m_fPointOnSurfaceThreshold; }
    void SetPointOnSurfaceThreshold(float threshold) { Change(m_fPointOnSurfaceThreshold, threshold); }
    bool GetExtrapolateOutOfPart() const { return m_bExtrapolateOutOfPart; }
    void SetExtrapolateOutOfPart(bool on) { Change(m_bExtrapolateOutOfPart, on); }
    int GetExtrapolateIterations() const { return m_iExtrapolateIterations; }
    void SetExtrapolateIterations(int n) { Change(m_iExtrapolateIterations, n); }
    float GetExtrapolateRatio() const { return m_fExtrapolateRatio; }
    void SetExtrapolateRatio(float ratio) { Change(m_fExtrapolateRatio, ratio); }
    const VTResultID& GetTraceVectorID() const { return m_traceVector; }
    void SetTraceVectorID(const VTResultID& id) { Change(m_traceVector, id); }
    const VTResultID& GetMapScalarResultID() const { return m_mapScalar; }
    void SetMapScalarResultID(const VTResultID& id) { Change(m_mapScalar, id); }
    const VTResultID& GetMapVectorResultID() const { return m_mapVector; }
    void SetMapVectorResultID(const VTResultID& id) { Change(m_mapVector, id); }
    bool GetTransient() const { return m_bTransient; }
    void SetTransient(bool on) { Change(m_bTransient, on); }

    int GetChangeCount() const { return m_iChangeCount; }
    void IncrementChangeCount() { m_iChangeCount++; }

private:
    template <class T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        m_iChangeCount++;
    }
    // Floats read from groups: an equal value within the fuzzy tolerance is
    // no change.
    void ChangeFuzzy(float& field, float value);

    int m_iID;
    VTString m_description;
    VTParticleTraceMethod* m_pMethod;
    VTVector m_startPosition;
    VTVector m_startVelocity;
    bool m_bForward;
    bool m_bBackward;
    int m_iMaxNumPoints;
    float m_fEndTime;
    float m_fPointOnSurfaceThreshold;
    bool m_bExtrapolateOutOfPart;
    int m_iExtrapolateIterations;
    float m_fExtrapolateRatio;
    VTResultID m_traceVector;
    VTResultID m_mapScalar;
    VTResultID m_mapVector;
    bool m_bTransient;
    int m_iChangeCount;
};

// The attributes of a trace: type, name, initial value and property ID (0
// for the fixed settings of the comet drawing that no group carries).
#define VT_PARTICLE_TRACE_ATTRIBUTES(X)                                   \
    X(bool, ShowTrace, true, 15501)                                       \
    X(int, DrawStyle, 1, 15502)                                           \
    X(bool, Incremental, true, 15503)                                     \
    X(VTColorUbyte, Color, VTColorUbyte(255, 255, 255), 15504)            \
    X(int, LineWidth, 1, 15505)                                           \
    X(int, PointSize, 1, 15506)                                           \
    X(bool, Fringes, true, 15507)                                         \
    X(bool, Vectors, true, 15508)                                         \
    X(bool, ShowTail, false, 15509)                                       \
    X(int, TailDrawStyle, 1, 15510)                                       \
    X(float, TailTimeSpan, 1.0f, 15511)                                   \
    X(VTColorUbyte, TailColor, VTColorUbyte(255, 255, 255), 15512)        \
    X(int, TailLineWidth, 3, 15513)                                       \
    X(int, TailPointSize, 3, 15514)                                       \
    X(bool, TailFringes, false, 15515)                                    \
    X(bool, TailVectors, false, 15516)                                    \
    X(bool, VectorArrowHeads, true, 15517)                                \
    X(bool, ColorVectorsByScalar, false, 15518)                           \
    X(float, VectorScaleFactor, 1.0f, 15519)                              \
    X(bool, ShowStartPosition, true, 15520)                               \
    X(bool, SmoothLines, false, 15521)                                    \
    X(float, FeatureSize, 1.0f, 15524)                                    \
    X(bool, RelativeFeatureSize, true, 15531)                             \
    X(float, RibbonRelWidth, 2.0f, 15544)                                 \
    X(float, RibbonRelThickness, 0.1667f, 15545)                          \
    X(int, TubeSegments, 12, 0)                                           \
    X(bool, Draw3DPrimitives, false, 15522)                               \
    X(bool, RadiusMapping, false, 15528)                                  \
    X(bool, ShowDirectionTexture, false, 15529)                           \
    X(int, ArrowRepeatFactor, 1, 15530)                                   \
    X(int, EmitFactor, 0, 15523)                                          \
    X(bool, ShowHalo, false, 15525)                                       \
    X(float, HaloSize, 0.2f, 15526)                                       \
    X(float, SmoothFactor, 0.2f, 15527)                                   \
    X(float, CometLength, 0.1f, 15541)                                    \
    X(float, CometMinWidth, 1.0f, 15542)                                  \
    X(float, CometMaxWidth, 1.5f, 15543)                                  \
    X(bool, CometTailNoFringes, false, 0)                                 \
    X(bool, CometTailBeforeStart, true, 0)                                \
    X(bool, CometHeadBlended, true, 0)

// How one particle trace is drawn. Draw styles: 1 cylinders or lines, 2
// spheres or points, 3 ribbons, 4 comets; tail draw styles: 1 lines, 2
// points, 6 none.
class VTParticleTraceAttributes {
public:
    VTParticleTraceAttributes() = default;

    void CopyFrom(const VTParticleTraceAttributes& other) { *this = other; }
    // Class 118: every listed property is taken as it stands.
    bool ApplyPropertyGroup(const VTPropertyGroup& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int userID0, int userID1) const;

#define VT_PTA_ACCESS(type, name, initial, id)      \
    type Get##name() const { return m_##name; }     \
    void Set##name(type value) { m_##name = value; }
    VT_PARTICLE_TRACE_ATTRIBUTES(VT_PTA_ACCESS)
#undef VT_PTA_ACCESS

private:
#define VT_PTA_FIELD(type, name, initial, id) type m_##name = initial;
    VT_PARTICLE_TRACE_ATTRIBUTES(VT_PTA_FIELD)
#undef VT_PTA_FIELD
};
