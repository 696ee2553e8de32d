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
class VTCutPlanePartAttributes;
class VTCutPlaneSettings;
class VTFrame;
class VTFrameSet;
class VTScalarSettings;
class VTVectorSettings;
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
    // Offers the pick to every part; each hit is stamped with the part's
    // position in the list and its part ID and added to the result. True on
    // a hit.
    bool Pick(const VTPickRay& ray, VTPickResult* result);
    // The forced fringe-colour update and the contour-line update of every
    // part.
    void UpdateFringeColors();
    void UpdateContourLines();
    // Draws the parts in list order.
    bool DrawParts(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating);
    // Draws the item (its parts); false when the pass should stop.
    virtual bool Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating);
    // The item's position in its tool list, as given to SetPartIndex.
    int GetItemIndex() const { return m_iItemIndex; }

private:
    int m_iItemIndex = -1;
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

    // The range of the result over the parts when the item maps it as its
    // scalar or contour result (the range emptied first); false otherwise or
    // when no part gave one. The vector range likewise for the map vector.
    bool GetScalarRange(const VTResultID& id, VTIndexedFloatRange* range) const {
        if (!range) return false;
        range->SetUndefined();
        if (!(id == m_settings.GetMapScalarResultID() || id == m_settings.GetContourLinesResultID())) return false;
        return VTDisplayToolParts::GetScalarRange(id, range) && range->IsValid();
    }
    bool GetVectorRange(const VTResultID& id, VTIndexedFloatRange* range) const {
        if (!range) return false;
        range->SetUndefined();
        if (!(id == m_settings.GetMapVectorResultID())) return false;
        return VTDisplayToolParts::GetVectorRange(id, range) && range->IsValid();
    }

protected:
    S m_settings;
};

// The regular grid of a cut plane: nI x nJ points in the plane (point (i, j)
// at j x nI + i) with the values interpolated there; a point is valid when
// it lies in a cut polygon and carries values.
struct VTCutPlaneGrid {
    VTVectorArray points;
    VTFloatArray* scalars = nullptr;
    VTVectorArray* vectors = nullptr;
    VTUbyteArray valid;
    int nI = 0;
    int nJ = 0;

    VTCutPlaneGrid() = default;
    ~VTCutPlaneGrid();
    VTCutPlaneGrid(const VTCutPlaneGrid&) = delete;
    VTCutPlaneGrid& operator=(const VTCutPlaneGrid&) = delete;
    // nI x nJ undefined points, cleared flags, undefined values when asked;
    // false when memory runs out.
    bool Create(int numI, int numJ, bool withScalars, bool withVectors);
    int GetNumPoints() const { return points.GetNumItems(); }
};

// The plane coordinates of a cut plane: the origin O = (P . N) N and the
// rotations A about x and B about y that take the normal onto +z, then R
// about z by the grid rotation.
struct VTPlaneRotations {
    VTVector origin;
    float cosA = 1.0f, sinA = 0.0f;
    float cosB = 1.0f, sinB = 0.0f;
    float cosR = 1.0f, sinR = 0.0f;

    // For the normal (normalised here), the plane point and the rotation.
    static VTPlaneRotations Make(const VTVector& normal, const VTVector& planePoint, float rotation);
    VTVector ToPlane(const VTVector& model) const;
    VTVector ToModel(const VTVector& plane) const;
};

// The point where the line through a and b meets the plane.
VTVector VTPlaneLineIntersection(const VTVector& normal, const VTVector& planePoint, const VTVector& a,
                                 const VTVector& b);
// Extends [min, max] by the plane coordinates of the point where the edge
// a-b crosses the plane; nothing when both ends lie on one side.
void VTPlaneBoxEdgeExtent(const VTVector& normal, const VTVector& planePoint, const VTPlaneRotations& rotations,
                          const VTVector& a, const VTVector& b, VTVector* min, VTVector* max);
// The same over the twelve edges of the box.
void VTPlaneBoxExtent(const VTVector& normal, const VTVector& planePoint, const VTPlaneRotations& rotations,
                      const VTVector& boxMin, const VTVector& boxMax, VTVector* min, VTVector* max);

class VTDisplayCutPlane : public VTDisplayToolPartsOf<VTCutPlaneSettings> {
public:
    // A grid above this many points (a tiny relative spacing) is refused.
    enum { MAX_GRID_POINTS = 4 * 1024 * 1024 };

    explicit VTDisplayCutPlane(VTFrame* frame = nullptr);
    ~VTDisplayCutPlane() override;
    // The frame whose frame set gives settings, legends and part attributes.
    void SetFrame(VTFrame* frame) { m_pFrame = frame; }
    VTFrame* GetFrame() const { return m_pFrame; }

    using VTDisplayToolParts::Draw;
    // The parts (with the item's part attributes), the grid and the
    // resultant; the record is the manager's (may be null).
    bool Draw(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating,
              const VTCutPlaneSettings* settings);
    // The parts and the grid.
    void Reset() override;

    // The grid of points in the plane of the settings copy over the box:
    // false (no grid) when the plane misses the box, the spacing is not
    // positive, the grid would exceed MAX_GRID_POINTS or memory runs out.
    // A direction with one grid line steps by the spacing.
    bool ComputeGrid(float spacing, bool relativeSpacing, float offsetI, float offsetJ, float rotation,
                     const VTBoundingBox& box);
    // Takes the grid (owned; the old one is destroyed unless the same).
    void SetGrid(VTCutPlaneGrid* grid);
    const VTCutPlaneGrid* GetGrid() const { return m_pGrid; }
    // The mean of the parts' box centres (undefined without parts), and the
    // sum of the defined vectors of the result over the parts.
    void ComputeCentroid();
    void ComputeResultant(const VTResultID& vectorResultID);
    const VTVector& GetCentroid() const { return m_centroid; }
    const VTVector& GetResultant() const { return m_resultant; }
    // The two lines of the resultant's label.
    static VTString GetResultantText(const VTVector& resultant, const VTVector& centroid);
    // Whether a grid value's label shows under the scalar filter.
    static bool IsGridLabelShown(float value, const VTScalarSettings* settings);

    bool DrawGrid(VTDrawContext* dc, const VTViewSettings* viewSettings, bool navigating,
                  const VTCutPlanePartAttributes* attributes, const VTVectorSettings* vectorSettings,
                  const VTScalarSettings* scalarSettings, const VTColorLegend* legend, float vectorScale);

private:
    void DrawGridLines(VTDrawContext* dc, const VTViewSettings* viewSettings,
                       const VTCutPlanePartAttributes* attributes);
    void DrawGridVectors(VTDrawContext* dc, const VTViewSettings* viewSettings, const VTCutPlanePartAttributes* attributes,
                         const VTVectorSettings* vectorSettings, const VTColorLegend* legend, float vectorScale);
    void DrawGridLabels(VTDrawContext* dc, const VTViewSettings* viewSettings,
                        const VTCutPlanePartAttributes* attributes, const VTScalarSettings* scalarSettings,
                        const VTColorLegend* legend);
    void DrawResultant(VTDrawContext* dc);
    VTFrameSet* GetFrameSet() const;

    VTCutPlaneGrid* m_pGrid = nullptr;
    VTFrame* m_pFrame = nullptr;
    VTVector m_resultant;
    VTVector m_centroid;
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
