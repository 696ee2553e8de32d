// What one particle trace traces: its ID and description, start position,
// directions, limits and the results it follows and shows. The particle-trace
// manager of a frame set keeps one record per trace; every effective change
// raises the change count, by which the frames decide to trace again.
#pragma once

#include <cfloat>

#include "VTOObject.h"
#include "VTOParticleTraceMethod.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTParticleTraceSettings {
public:
    VTParticleTraceSettings()
        : m_iID(-1),
          m_startPosition(0.0f, 0.0f, 0.0f),
          m_bForward(true),
          m_bBackward(true),
          m_iMaxNumPoints(5000),
          m_fEndTime(FLT_MAX),
          m_bTransient(false),
          m_iChangeCount(0) {}
    // Copies share the integration method (one more reference).
    VTParticleTraceSettings(const VTParticleTraceSettings& other) { *this = other; }
    VTParticleTraceSettings& operator=(const VTParticleTraceSettings& other);
    ~VTParticleTraceSettings() { VTRefCountClass::Release(m_pMethod); }
    // A new copy, its method shared or, with cloneMethod, cloned; null when
    // memory runs out.
    VTParticleTraceSettings* Clone(bool cloneMethod) const;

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
    void SetMethod(VTParticleTraceMethod* method);
    const VTVector& GetStartVelocity() const { return m_startVelocity; }
    void SetStartVelocity(const VTVector& velocity) { Change(m_startVelocity, velocity); }
    float GetPointOnSurfaceThreshold() const { return m_fPointOnSurfaceThreshold; }
    void SetPointOnSurfaceThreshold(float threshold) { Change(m_fPointOnSurfaceThreshold, threshold); }
    bool GetExtrapolateOutOfPart() const { return m_bExtrapolateOutOfPart; }
    void SetExtrapolateOutOfPart(bool on) { Change(m_bExtrapolateOutOfPart, on); }
    int GetExtrapolateIterations() const { return m_iExtrapolateIterations; }
    void SetExtrapolateIterations(int n) { Change(m_iExtrapolateIterations, n); }
    float GetExtrapolateRatio() const { return m_fExtrapolateRatio; }
    void SetExtrapolateRatio(float ratio) { Change(m_fExtrapolateRatio, ratio); }
    void SetForward(bool on) { Change(m_bForward, on); }
    void SetMaxNumPoints(int n) { Change(m_iMaxNumPoints, n); }
    const VTVector& GetStartPosition() const { return m_startPosition; }
    void SetStartPosition(const VTVector& position) { Change(m_startPosition, position); }
    bool GetForward() const { return m_bForward; }
    bool GetBackward() const { return m_bBackward; }
    void SetBackward(bool on) { Change(m_bBackward, on); }
    int GetMaxNumPoints() const { return m_iMaxNumPoints; }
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

    int m_iID;
    VTString m_description;
    VTParticleTraceMethod* m_pMethod = nullptr;
    VTVector m_startPosition;
    VTVector m_startVelocity{0.0f, 0.0f, 0.0f};
    float m_fPointOnSurfaceThreshold = 1e-6f;
    bool m_bExtrapolateOutOfPart = true;
    int m_iExtrapolateIterations = 20;
    float m_fExtrapolateRatio = 0.2f;
    bool m_bForward;
    bool m_bBackward;
    int m_iMaxNumPoints;
    float m_fEndTime;
    VTResultID m_traceVector;
    VTResultID m_mapScalar;
    VTResultID m_mapVector;
    bool m_bTransient;
    int m_iChangeCount;
};

// How one particle trace is drawn.
class VTParticleTraceAttributes {
public:
    // Draw styles: 1 cylinders or lines, 2 spheres or points, 3 ribbons, 4 comets.
    VTParticleTraceAttributes() : m_bShowTrace(true), m_iDrawStyle(1), m_bShowTail(false), m_bShowStartPosition(true) {}

    void CopyFrom(const VTParticleTraceAttributes& other) { *this = other; }

    bool GetShowTrace() const { return m_bShowTrace; }
    int GetDrawStyle() const { return m_iDrawStyle; }
    void SetDrawStyle(int style) { m_iDrawStyle = style; }
    bool GetShowTail() const { return m_bShowTail; }
    bool GetShowStartPosition() const { return m_bShowStartPosition; }

private:
    bool m_bShowTrace;
    int m_iDrawStyle;
    bool m_bShowTail;
    bool m_bShowStartPosition;
};
