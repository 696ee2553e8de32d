// The display objects of the result tools in one frame: what a cut plane,
// cut surface, iso surface or iso volume computed for that frame (its parts),
// and the trace of a particle trace. Each keeps the ID and change count of
// the settings record it was computed from, so the frame can tell whether it
// is still current. The frame owns them.
#pragma once

#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOAlloc.h"
#include "VTOBoundingBox.h"
#include "VTOCutIsoSettings.h"
#include "VTODisplayParticleTrace.h"
#include "VTOTypes.h"

class VTColorLegend;
class VTCutPlaneSettings;
class VTParticleTraceAttributes;
class VTParticleTraceSettings;
class VTProgress;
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
    // Gives every part the index (the item's position in its tool list).
    void SetPartIndex(int index);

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

// A display object that keeps a copy of the settings record it was
// computed from.
template <class S>
class VTDisplayToolPartsOf : public VTDisplayToolParts {
public:
    // Copies the record, its ID and change count included.
    void CopySettings(const S& settings) {
        m_settings = settings;
        SetSettingsIdentity(settings.GetID(), settings.GetChangeCount());
    }
    const S& GetSettings() const { return m_settings; }

private:
    S m_settings;
};

class VTDisplayCutPlane : public VTDisplayToolPartsOf<VTCutPlaneSettings> {
public:
    VTDisplayCutPlane() { SetClassTag("VTDisplayCutPlane"); }
    using VTDisplayToolParts::Draw;
    // The parts of the plane with the settings record it was computed from.
    bool Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating,
              const VTCutPlaneSettings* settings);
    // The parts and the grid.
    void Reset() override;
    // The regular grid of points in the plane for vector display, over the
    // box.
    bool ComputeGrid(float spacing, bool relativeSpacing, float offsetI, float offsetJ, float rotation,
                     const VTBoundingBox& box);
};

class VTDisplayCutSurface : public VTDisplayToolPartsOf<VTCutSurfaceSettings> {
public:
    VTDisplayCutSurface() { SetClassTag("VTDisplayCutSurface"); }
};

class VTDisplayIsoSurface : public VTDisplayToolPartsOf<VTIsoSurfaceSettings> {
public:
    VTDisplayIsoSurface() { SetClassTag("VTDisplayIsoSurface"); }
};

class VTDisplayIsoVolume : public VTDisplayToolPartsOf<VTIsoVolumeSettings> {
public:
    VTDisplayIsoVolume() { SetClassTag("VTDisplayIsoVolume"); }
};

// Keeps a frame's display objects of one tool in step with the tool's
// settings list: slot i ends up holding the display object of settings
// record i. An object already in place stays; one found further on moves
// into the slot (its old slot is left empty); otherwise a new, empty object
// with the record's ID and change count 0 is made. Objects beyond the list
// are deleted. False (the array still consistent) when memory runs out.
template <class D, class S>
bool VTMatchDisplayObjects(VTOArray<D*>& items, const VTOArray<S*>& settings) {
    const int n = settings.GetNumItems();
    if (items.GetNumItems() < n && !items.SetSize(n)) return false;
    bool complete = true;
    for (int i = 0; i < n; ++i) {
        const S* record = settings[i];
        const int id = record ? record->GetID() : -1;
        D* here = items[i];
        if (here && here->GetSettingsID() == id) continue;
        if (!items.InsertAt(i, nullptr)) {
            complete = false;
            break;
        }
        D* found = nullptr;
        for (int k = i + 1; k < items.GetNumItems() && !found; ++k) {
            D* candidate = items[k];
            if (candidate && candidate->GetSettingsID() == id) {
                found = candidate;
                items.SetAt(k, nullptr);
            }
        }
        if (!found) {
            found = VTNew<D>();
            if (found) found->SetSettingsIdentity(id, 0);
            else complete = false;
        }
        items.SetAt(i, found);
    }
    for (int k = n; k < items.GetNumItems(); ++k) delete items[k];
    if (items.GetNumItems() > n) items.SetSize(n);
    return complete;
}
