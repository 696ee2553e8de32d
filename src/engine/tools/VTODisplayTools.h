// The display objects of the result tools in one frame: what a cut plane,
// cut surface, iso surface or iso volume computed for that frame (its parts),
// and the trace of a particle trace. Each keeps the ID and change count of
// the settings record it was computed from, so the frame can tell whether it
// is still current. The frame owns them.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOTypes.h"

class VTCutPlaneSettings;
class VTDrawContext;
class VTPart;
class VTViewSettings;
class VTPickResult;
struct VTPickRay;

// The parts of one tool item (owned) with the identity of its settings.
class VTDisplayToolParts : public VTObject {
public:
    VTDisplayToolParts();
    // Deletes the parts.
    ~VTDisplayToolParts() override;
    VTDisplayToolParts(const VTDisplayToolParts&) = delete;
    VTDisplayToolParts& operator=(const VTDisplayToolParts&) = delete;

    // The settings record the item was computed from.
    int GetSettingsID() const { return m_iSettingsID; }
    int GetSettingsChangeCount() const { return m_iSettingsChangeCount; }
    void SetSettingsIdentity(int id, int changeCount) {
        m_iSettingsID = id;
        m_iSettingsChangeCount = changeCount;
    }

    // Deletes every part.
    virtual void Reset();
    int GetNumParts() const { return m_apParts.GetNumItems(); }
    VTPart* GetPart(int index) const {
        return index >= 0 && index < m_apParts.GetNumItems() ? m_apParts[index] : nullptr;
    }
    // Takes ownership; -1 (the part stays with the caller) when the array
    // cannot grow.
    int AddPart(VTPart* part);

    // Unions of the ranges of the parts that show the result; false when no
    // part gave one.
    bool GetScalarRange(const VTResultID& id, VTIndexedFloatRange* range) const;
    bool GetVectorRange(const VTResultID& id, VTIndexedFloatRange* range) const;
    // Picks the item's parts into the result; true on a hit. Parts are
    // picked by their surfaces, which come with the part picking.
    bool Pick(const VTPickRay& ray, VTPickResult* result);
    // Draws the item's parts; false when the pass should stop.
    virtual bool Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating);

private:
    int m_iSettingsID;
    int m_iSettingsChangeCount;
    VTOArray<VTPart*> m_apParts;
};

class VTDisplayCutPlane : public VTDisplayToolParts {
public:
    VTDisplayCutPlane() { SetClassTag("VTDisplayCutPlane"); }
    using VTDisplayToolParts::Draw;
    // The parts of the plane with the settings record it was computed from.
    bool Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating,
              const VTCutPlaneSettings* settings);
};

class VTDisplayCutSurface : public VTDisplayToolParts {
public:
    VTDisplayCutSurface() { SetClassTag("VTDisplayCutSurface"); }
};

class VTDisplayIsoSurface : public VTDisplayToolParts {
public:
    VTDisplayIsoSurface() { SetClassTag("VTDisplayIsoSurface"); }
};

class VTDisplayIsoVolume : public VTDisplayToolParts {
public:
    VTDisplayIsoVolume() { SetClassTag("VTDisplayIsoVolume"); }
};

// The trace of one particle-trace item in a frame: its points with time and
// optional scalar and vector values.
class VTDisplayParticleTrace : public VTObject {
public:
    VTDisplayParticleTrace();
    ~VTDisplayParticleTrace() override;
    VTDisplayParticleTrace(const VTDisplayParticleTrace&) = delete;
    VTDisplayParticleTrace& operator=(const VTDisplayParticleTrace&) = delete;

    int GetSettingsID() const { return m_iSettingsID; }
    int GetSettingsChangeCount() const { return m_iSettingsChangeCount; }
    void SetSettingsIdentity(int id, int changeCount) {
        m_iSettingsID = id;
        m_iSettingsChangeCount = changeCount;
    }

    // Drops every point.
    void Reset();
    int GetNumPoints() const { return m_points.GetNumItems(); }
    // Appends a position with undefined time, scalar and vector; the index
    // or -1 when memory runs out.
    int AddPoint(const VTVector& position);
    // Setters of point i; false outside the points.
    bool SetPointTime(int index, float time);
    bool SetPointScalar(int index, float value);
    bool SetPointVector(int index, const VTVector& vector);

    // The time range of the points, and the ranges of their scalar values
    // and vector lengths; false when no point gave one.
    bool GetTimeRange(VTFloatRange* range) const;
    bool GetScalarRange(VTIndexedFloatRange* range) const;
    bool GetVectorRange(VTIndexedFloatRange* range) const;

private:
    int m_iSettingsID;
    int m_iSettingsChangeCount;
    VTVectorArray m_points;
    VTFloatArray m_times;
    VTFloatArray m_scalars;
    VTVectorArray m_vectors;
};
