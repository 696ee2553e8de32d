/*
 * Implements the result classes of the data model: per-part scalar, vector, displacement,
 * visibility and element results, and the per-model containers that walk them part by part. Two
 * helpers in the anonymous namespace compute ranges. One finds the least and largest value of a
 * float array, the other the shortest and longest vector of a vector array; each part's
 * UpdateRange calls them and the containers merge the results. Displaced positions are rescaled in
 * place from the undeformed nodes, either from a vector result or from the unscaled displacements
 * kept on the first rescale; a rescale leaves the displacement range alone, so ComputeRange must
 * follow it. Containers pair their part i with geometry part i and stop at the smaller count, and
 * allocation failures go through VTAllocError with the file name below and the line.
 */
#include "VTODataResults.h"

#include <algorithm>
#include <cmath>

#include "VTODataFEMGeometry.h"
#include "VTONodes.h"
#include "VTONumeric.h"

#define VTO_DATA_RESULTS_FILE "VTODataResults"

namespace {

// Square roots of a range of squared lengths; an empty pass stays undefined.
void TakeRootsOfRange(VTIndexedFloatRange& range) {
    if (VTIsValidRange(range) && range.min >= 0.0f) {
        // The square root keeps order, so the indices recorded for the squared bounds still point
        // at the shortest and longest vector.
        range.min = std::sqrt(range.min);
        range.max = std::sqrt(range.max);
    }
}

void ComputeLengthRange(const VTVectorArray* vectors, VTIndexedFloatRange& range) {
    // Starts empty so that a refilled array shows no old bounds; a null array leaves the range
    // empty.
    range.SetUndefined();
    if (!vectors) return;
    const VTVector* v = vectors->GetData();
    const int n = vectors->GetNumItems();
    for (int i = 0; i < n; ++i) {
        if (v[i].IsUndefined()) continue;
        // Squared lengths save a root per vector: (3,4,0) at index 0 and (1,0,0) at index 1 give
        // 25 and 1, and the range ends as 1..5 with minimum index 1 and maximum index 0.
        range.Include(v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z, i);
    }
    TakeRootsOfRange(range);
}

// As range.Include(v[i], i) for every value in turn (undefined values are
// ignored, equal values keep the earlier index), in two passes that need no
// branch per value: the least and the largest value in eight lanes, then
// the first index of each. A bound that no value passed strictly stays as
// it was set, without an index.
void ComputeValueRange(const VTFloatArray* values, VTIndexedFloatRange& range) {
    range.SetUndefined();
    if (!values) return;
    const float* v = values->GetData();
    const int n = values->GetNumItems();
    const float limit = VTValueRules::UNDEFINED_LIMIT;
    float low[8], high[8];
    // Every lane starts at the empty bounds, so a lane that sees no value, as when n is below 8,
    // adds nothing when the lanes are merged.
    for (int j = 0; j < 8; ++j) {
        low[j] = range.min;
        high[j] = range.max;
    }
    int i = 0;
    // Only whole blocks of eight run here: for n = 19 the lanes cover indices 0 to 15 and the tail
    // loop takes 16 to 18.
    for (; i + 8 <= n; i += 8)
        for (int j = 0; j < 8; ++j) {
            const float x = v[i + j];
            // An undefined value is above the empty minimum: it never passes the first test.
            low[j] = x < low[j] ? x : low[j];
            // A value above the undefined limit would pass the plain comparison, so it is kept out
            // of the maximum by the second test.
            high[j] = x > high[j] && !(x > limit) ? x : high[j];
        }
    // The lanes are merged starting again from the empty bounds, so a bound that no value passed
    // stays exactly as set.
    float least = range.min, largest = range.max;
    for (int j = 0; j < 8; ++j) {
        least = low[j] < least ? low[j] : least;
        largest = high[j] > largest ? high[j] : largest;
    }
    for (; i < n; ++i) {
        least = v[i] < least ? v[i] : least;
        largest = v[i] > largest && !(v[i] > limit) ? v[i] : largest;
    }
    // The scan restores the first-index rule: for values 5, 2, 9, 2 the minimum 2 is reported at
    // index 1, not 3. It always stops, since a least below the empty bound was taken from the
    // array.
    if (least < range.min) {
        int k = 0;
        while (!(v[k] == least)) ++k;
        range.min = v[k];
        range.minIndex = k;
    }
    // An undefined value cannot match here, because it never became the maximum.
    if (largest > range.max) {
        int k = 0;
        while (!(v[k] == largest)) ++k;
        range.max = v[k];
        range.maxIndex = k;
    }
}

}  // namespace

// ===========================================================================
// VTDataPartScalarResult
// ===========================================================================

VTDataPartScalarResult::VTDataPartScalarResult()
    : VTDataPartValueResult(VT_MAPPING_NOT_SET), m_pValues(&m_ownValues), m_pNodeValues(nullptr) {
    // The values start in the embedded array, and the mapping stays unset until SetMapping.
    SetClassTag("VTDataPartScalarResult");
}

VTDataPartScalarResult::~VTDataPartScalarResult() {
    // Only an array handed over by SetValueArray is deleted; the embedded one goes with the
    // object.
    if (m_pValues != &m_ownValues) delete m_pValues;
    delete m_pNodeValues;
}

bool VTDataPartScalarResult::SetNumResults(int n, bool setUndefined) {
    if (n <= 0) {
        m_pValues->Free();
        return true;
    }
    if (!m_pValues->Alloc(n, -1, true))
        return VTAllocError("VTDataPartScalarResult::SetNumResults()", VTO_DATA_RESULTS_FILE, __LINE__);
    // The range is not touched; UpdateRange recomputes it once the values are filled.
    if (setUndefined) m_pValues->SetAll(FLT_MAX);
    return true;
}

void VTDataPartScalarResult::SetValueArray(VTFloatArray* array) {
    // A null array empties whichever array is current, handed over or embedded, and keeps it in
    // place.
    if (!array) {
        m_pValues->Free();
        return;
    }
    // This check must come before the deletion below, which would otherwise free the array about
    // to be installed.
    if (array == m_pValues) return;
    if (m_pValues != &m_ownValues)
        delete m_pValues;
    else
        m_ownValues.Free();
    m_pValues = array;
}

bool VTDataPartScalarResult::Copy(const VTDataPartScalarResult& other) {
    if (&other == this) return true;
    *m_pValues = *other.m_pValues;
    // The assignment reports nothing, so a copy that fell short is found by comparing counts.
    bool ok = m_pValues->GetNumItems() == other.m_pValues->GetNumItems();
    // Node values follow the other object: they are created when it has them and deleted when it
    // has none.
    if (other.m_pNodeValues) {
        if (!m_pNodeValues) m_pNodeValues = VTNew<VTFloatArray>();
        if (m_pNodeValues) {
            *m_pNodeValues = *other.m_pNodeValues;
            ok = ok && m_pNodeValues->GetNumItems() == other.m_pNodeValues->GetNumItems();
        } else {
            ok = false;
        }
    } else {
        delete m_pNodeValues;
        m_pNodeValues = nullptr;
    }
    // Both ranges are copied even when an array fell short, before the failure is reported.
    m_range = other.m_range;
    m_nodeRange = other.m_nodeRange;
    if (!ok) return VTAllocError("VTDataPartScalarResult::Copy()", VTO_DATA_RESULTS_FILE, __LINE__);
    return true;
}

void VTDataPartScalarResult::SetValue(int i, float value) {
    if (i < 0 || i >= m_pValues->GetNumItems()) return;
    (*m_pValues)[i] = value;
    // Index -1 records no position, and the range only widens. Overwriting the current minimum
    // with a larger value leaves the old bound until UpdateRange.
    m_range.Include(value, -1);
}

void VTDataPartScalarResult::SetAllValues(float value) {
    m_pValues->SetAll(value);
    if (m_pNodeValues) m_pNodeValues->SetAll(value);
    // Both bounds then equal the value, e.g. 3.0 gives 3..3; the node range is left as it was.
    m_range.SetUndefined();
    m_range.min = m_range.max = value;
}

VTFloatArray* VTDataPartScalarResult::GetValues(int mapping) const {
    // The own mapping is tested first, so a node-mapped result returns its own values for mapping
    // 1, not the node-averaged ones.
    if (mapping == m_iMapping) return m_pValues;
    if (mapping == VT_MAPPING_NODE) return m_pNodeValues;
    return nullptr;
}

VTIndexedFloatRange VTDataPartScalarResult::GetRange(int mapping) const {
    // Same order as GetValues; an unmatched mapping gets a default-constructed range.
    if (mapping == m_iMapping) return m_range;
    if (mapping == VT_MAPPING_NODE) return m_nodeRange;
    return VTIndexedFloatRange();
}

void VTDataPartScalarResult::UpdateRange() {
    if (m_bFixedRange) return;
    ComputeValueRange(m_pValues, m_range);
    // The node range is recomputed only when node values exist; otherwise it keeps its last state.
    if (m_pNodeValues) ComputeValueRange(m_pNodeValues, m_nodeRange);
}

void VTDataPartScalarResult::SetNodeValues(VTFloatArray* values) {
    // m_nodeRange is left for UpdateRange or ClearNodeAverage to reset.
    if (values == m_pNodeValues) return;
    delete m_pNodeValues;
    m_pNodeValues = values;
}

void VTDataPartScalarResult::ClearNodeAverage() {
    delete m_pNodeValues;
    m_pNodeValues = nullptr;
    m_nodeRange.SetUndefined();
}

// ===========================================================================
// VTDataPartVectorResult
// ===========================================================================

VTDataPartVectorResult::VTDataPartVectorResult()
    : VTDataPartValueResult(VT_MAPPING_NODE), m_pVectors(nullptr), m_pNodeVectors(nullptr) {
    // Unlike scalars, vectors default to node mapping and start without an array, so GetNumVectors
    // reports 0 until SetNumVectors.
    SetClassTag("VTDataPartVectorResult");
}

VTDataPartVectorResult::~VTDataPartVectorResult() {
    delete m_pVectors;
    delete m_pNodeVectors;
}

bool VTDataPartVectorResult::SetNumVectors(int n, bool setUndefined) {
    if (n <= 0) {
        delete m_pVectors;
        m_pVectors = nullptr;
        return true;
    }
    // The array is created on first use, and a null result of VTNew counts as an allocation
    // failure.
    if (!m_pVectors) m_pVectors = VTNew<VTVectorArray>();
    if (!m_pVectors || !m_pVectors->Alloc(n, -1, true))
        return VTAllocError("VTDataPartVectorResult::SetNumVectors()", VTO_DATA_RESULTS_FILE, __LINE__);
    if (setUndefined) m_pVectors->SetAll(VTUndefinedVector);
    return true;
}

bool VTDataPartVectorResult::Realloc(int n, bool setUndefined) {
    if (n < 0) return false;
    // With no array there is nothing to keep, so SetNumVectors allocates n afresh or, for 0,
    // deletes.
    if (n == 0 || !m_pVectors) return SetNumVectors(n, setUndefined);
    const int oldCount = m_pVectors->GetNumItems();
    if (!m_pVectors->Resize(n, -1, true))
        return VTAllocError("VTDataPartVectorResult::Realloc()", VTO_DATA_RESULTS_FILE, __LINE__);
    // Only slots past the old count are filled: growing from 4 to 6 sets 4 and 5, and shrinking
    // fills nothing.
    if (setUndefined)
        for (int i = oldCount; i < n; ++i) (*m_pVectors)[i] = VTUndefinedVector;
    return true;
}

void VTDataPartVectorResult::SetVectorArray(VTVectorArray* array) {
    if (array == m_pVectors) return;
    delete m_pVectors;
    m_pVectors = array;
}

bool VTDataPartVectorResult::CopyVectors(const VTVectorArray& vectors) {
    if (&vectors == m_pVectors) return true;
    if (!m_pVectors) m_pVectors = VTNew<VTVectorArray>();
    if (m_pVectors) *m_pVectors = vectors;
    // As in the scalar Copy, a short copy is found by comparing counts.
    if (!m_pVectors || m_pVectors->GetNumItems() != vectors.GetNumItems())
        return VTAllocError("VTDataPartVectorResult::CopyVectors()", VTO_DATA_RESULTS_FILE, __LINE__);
    return true;
}

void VTDataPartVectorResult::UpdateRange() {
    if (m_bFixedRange) return;
    ComputeLengthRange(m_pVectors, m_range);
    if (m_pNodeVectors) ComputeLengthRange(m_pNodeVectors, m_nodeRange);
}

void VTDataPartVectorResult::SetNodeVectors(VTVectorArray* vectors) {
    if (vectors == m_pNodeVectors) return;
    delete m_pNodeVectors;
    m_pNodeVectors = vectors;
    // A null array also clears the node range, so GetNodeRange reports no stale bounds.
    if (!m_pNodeVectors) m_nodeRange.SetUndefined();
}

// ===========================================================================
// VTDataPartDisplacements
// ===========================================================================

VTDataPartDisplacements::VTDataPartDisplacements()
    : m_fScaleFactor(1.0f), m_pNodes(nullptr), m_pBaseDisplacements(nullptr), m_fBaseFactor(1.0f) {
    // Both factors start at 1, so node positions given without a stored factor count as scaled by
    // 1.
    SetClassTag("VTDataPartDisplacements");
}

VTDataPartDisplacements::~VTDataPartDisplacements() {
    VTRefCountClass::Release(m_pNodes);
    delete m_pBaseDisplacements;
}

void VTDataPartDisplacements::SetNodes(VTNodes* nodes) {
    if (nodes != m_pNodes) {
        // The new set is referenced before the old one is released.
        VTRefCountClass::AddRef(nodes);
        VTRefCountClass::Release(m_pNodes);
        m_pNodes = nodes;
    }
    // The kept displacements are dropped even for the same node set, since they were taken from
    // positions the caller may have changed.
    delete m_pBaseDisplacements;
    m_pBaseDisplacements = nullptr;
}

bool VTDataPartDisplacements::Copy(const VTDataPartDisplacements& other) {
    if (&other == this) return true;
    m_fScaleFactor = other.m_fScaleFactor;
    m_range = other.m_range;
    // Own state is cleared first, so a failure below leaves no mix of old and new members.
    VTRefCountClass::Release(m_pNodes);
    m_pNodes = nullptr;
    delete m_pBaseDisplacements;
    m_pBaseDisplacements = nullptr;
    if (other.m_pNodes) {
        // The other object's nodes are copied into a new set, not shared. It is referenced at once
        // so the destructor releases it; a failed node copy returns with no kept displacements.
        VTNodes* nodes = VTNew<VTNodes>(false, false);
        if (!nodes) return VTAllocError("VTDataPartDisplacements::Copy()", VTO_DATA_RESULTS_FILE, __LINE__);
        VTRefCountClass::AddRef(nodes);
        m_pNodes = nodes;
        if (!nodes->Copy(*other.m_pNodes)) return false;
    }
    if (other.m_pBaseDisplacements) {
        m_pBaseDisplacements = VTNew<VTVectorArray>();
        if (m_pBaseDisplacements) *m_pBaseDisplacements = *other.m_pBaseDisplacements;
        if (!m_pBaseDisplacements ||
            m_pBaseDisplacements->GetNumItems() != other.m_pBaseDisplacements->GetNumItems()) {
            delete m_pBaseDisplacements;
            m_pBaseDisplacements = nullptr;
            return VTAllocError("VTDataPartDisplacements::Copy()", VTO_DATA_RESULTS_FILE, __LINE__);
        }
        // The base factor is copied only together with the kept displacements it belongs to.
        m_fBaseFactor = other.m_fBaseFactor;
    }
    return true;
}

void VTDataPartDisplacements::ComputeRange(const VTNodes* undeformed) {
    // Without both node sets the previous range is kept.
    if (!m_pNodes || !undeformed) return;
    const VTVectorArray* displaced = m_pNodes->GetCoordinates();
    const VTVectorArray* base = undeformed->GetCoordinates();
    m_range.SetUndefined();
    // Only nodes present in both sets count, and a missing coordinate array gives n = 0.
    const int n = (displaced && base) ? std::min(displaced->GetNumItems(), base->GetNumItems()) : 0;
    const VTVector* d = n > 0 ? displaced->GetData() : nullptr;
    const VTVector* u = n > 0 ? base->GetData() : nullptr;
    for (int i = 0; i < n; ++i) {
        const float dx = d[i].x - u[i].x, dy = d[i].y - u[i].y, dz = d[i].z - u[i].z;
        // E.g. a node moved from (1,0,0) to (1,3,4) adds 25, which becomes 5 after the root.
        m_range.Include(dx * dx + dy * dy + dz * dz, i);
    }
    // With no node compared the range reads 0..0, not undefined.
    if (VTIsValidRange(m_range) && m_range.min >= 0.0f) {
        m_range.min = std::sqrt(m_range.min);
        m_range.max = std::sqrt(m_range.max);
    } else {
        m_range.min = m_range.max = 0.0f;
    }
}

bool VTDataPartDisplacements::KeepBaseDisplacements(int n, const VTVector* d, const VTVector* u) {
    // A kept array for the same node count is reused; its differences belong to m_fBaseFactor, not
    // necessarily to the stored factor.
    if (m_pBaseDisplacements && m_pBaseDisplacements->GetNumItems() == n) return true;
    // The positions hold the displacements for the stored factor; from a
    // stored factor 0 nothing can be kept.
    if (VTIsZero(m_fScaleFactor)) return true;
    if (!m_pBaseDisplacements) m_pBaseDisplacements = VTNew<VTVectorArray>();
    if (!m_pBaseDisplacements || !m_pBaseDisplacements->Alloc(n, -1, true)) {
        delete m_pBaseDisplacements;
        m_pBaseDisplacements = nullptr;
        return VTAllocError("VTDataPartDisplacements::SetScaleFactor()", VTO_DATA_RESULTS_FILE, __LINE__);
    }
    VTVector* b = m_pBaseDisplacements->GetData();
    for (int i = 0; i < n; ++i) {
        // A node undefined in either set gets an undefined displacement, which a later rescale
        // turns back into an undefined position.
        if (d[i].IsUndefined() || u[i].IsUndefined())
            b[i] = VTUndefinedVector;
        else
            b[i] = VTVector(d[i].x - u[i].x, d[i].y - u[i].y, d[i].z - u[i].z);
    }
    // Records the factor the differences belong to; later rescales divide by it.
    m_fBaseFactor = m_fScaleFactor;
    return true;
}

bool VTDataPartDisplacements::SetScaleFactor(float factor, const VTNodes* undeformed,
                                             const VTDataPartVectorResult* vectors) {
    // Missing node sets are no error: nothing moves and the stored factor stays.
    if (!m_pNodes || !undeformed) return true;
    VTVectorArray* displaced = m_pNodes->GetCoordinates();
    const VTVectorArray* base = undeformed->GetCoordinates();
    if (!displaced || !base) return true;
    const int n = std::min(displaced->GetNumItems(), base->GetNumItems());
    VTVector* d = displaced->GetData();
    const VTVector* u = base->GetData();

    if (vectors) {
        // The given positions are kept first, so that a later rescale
        // without vectors still finds them.
        if (!KeepBaseDisplacements(n, d, u)) return false;
        const VTVectorArray* va = vectors->GetVectorArray();
        // Nodes past the vector count keep their positions.
        const int nv = va ? std::min(n, va->GetNumItems()) : 0;
        const VTVector* v = nv > 0 ? va->GetData() : nullptr;
        for (int i = 0; i < nv; ++i) {
            if (v[i].IsUndefined() || u[i].IsUndefined()) {
                d[i] = VTUndefinedVector;
                continue;
            }
            // E.g. undeformed (1,0,0), vector (0,2,0) and factor 0.5 give (1,1,0).
            d[i].x = u[i].x + factor * v[i].x;
            d[i].y = u[i].y + factor * v[i].y;
            d[i].z = u[i].z + factor * v[i].z;
        }
    } else {
        // An unchanged factor moves nothing and skips the bounding box.
        if (VTFuzzyEqual(factor, m_fScaleFactor)) return true;
        if (!KeepBaseDisplacements(n, d, u)) return false;
        if (!m_pBaseDisplacements) return true;  // nothing kept: nothing to scale
        // m_fBaseFactor is nonzero here, since displacements are kept only from a nonzero factor.
        // Kept (0,4,0) at factor 2 with a new factor 0.5 gives ratio 0.25 and an offset of
        // (0,1,0).
        const float ratio = factor / m_fBaseFactor;
        const VTVector* b = m_pBaseDisplacements->GetData();
        for (int i = 0; i < n; ++i) {
            if (b[i].IsUndefined()) {
                d[i] = VTUndefinedVector;
                continue;
            }
            d[i].x = u[i].x + ratio * b[i].x;
            d[i].y = u[i].y + ratio * b[i].y;
            d[i].z = u[i].z + ratio * b[i].z;
        }
    }
    // The stored factor changes only after the positions have moved; m_range does not, so
    // ComputeRange must follow a rescale.
    m_fScaleFactor = factor;
    m_pNodes->ComputeBoundingBox();
    return true;
}

// ===========================================================================
// VTDataPartVisibilityResult
// ===========================================================================

VTDataPartVisibilityResult::VTDataPartVisibilityResult() { SetClassTag("VTDataPartVisibilityResult"); }
VTDataPartVisibilityResult::~VTDataPartVisibilityResult() {}

// ===========================================================================
// Containers
// ===========================================================================

VTDataDisplacements::VTDataDisplacements() : m_iID(-1) { SetClassTag("VTDataDisplacements"); }
VTDataDisplacements::~VTDataDisplacements() {}


// Part i pairs with geometry part i up to the smaller count; parts lacking displacements, a
// geometry part or nodes are skipped.
void VTDataDisplacements::ComputeRange(const VTDataFEMGeometry& geometry, bool recomputeParts) {
    // Restarts empty; with recomputeParts false the parts' stored ranges are merged as they stand.
    m_range.SetUndefined();
    const int n = std::min(m_parts.GetNumItems(), geometry.GetNumParts());
    for (int i = 0; i < n; ++i) {
        VTDataPartDisplacements* p = m_parts.GetAt(i);
        const VTDataFEMPart* part = geometry.GetPart(i);
        if (!p || !part || !part->GetNodes()) continue;
        if (recomputeParts) p->ComputeRange(part->GetNodes());
        m_range.Include(p->GetRange());
    }
}

void VTDataDisplacements::SetScaleFactor(float factor, const VTDataFEMGeometry& geometry,
                                         const VTDataVectorResult* vectors) {
    const int n = std::min(m_parts.GetNumItems(), geometry.GetNumParts());
    for (int i = 0; i < n; ++i) {
        VTDataPartDisplacements* p = m_parts.GetAt(i);
        const VTDataFEMPart* part = geometry.GetPart(i);
        if (!p || !part) continue;
        const VTDataPartVectorResult* v = nullptr;
        // A part past the vector result's count gets no vectors and is rescaled from its kept
        // displacements. A null node set moves nothing, and part failures are not reported.
        if (vectors && i < vectors->GetNumParts()) v = vectors->GetPartResult(i);
        p->SetScaleFactor(factor, part->GetNodes(), v);
    }
}

VTDataScalarResult::VTDataScalarResult() { SetClassTag("VTDataScalarResult"); }
VTDataScalarResult::~VTDataScalarResult() {}


void VTDataScalarResult::UpdateRange() {
    // Each part is refreshed before it is merged; a part with a fixed range contributes its fixed
    // bounds.
    m_range.SetUndefined();
    m_nodeRange.SetUndefined();
    for (int i = 0; i < m_parts.GetNumItems(); ++i) {
        VTDataPartScalarResult* r = m_parts.GetAt(i);
        if (!r) continue;
        r->UpdateRange();
        m_range.Include(r->GetRange());
        // A part without node values contributes whatever node range it holds.
        m_nodeRange.Include(r->GetNodeRange());
    }
}

VTIndexedFloatRange VTDataScalarResult::GetRange(int mapping) const {
    // Only the first non-null part's mapping is consulted; with no parts it stays
    // VT_MAPPING_NOT_SET, and GetRange of that code returns m_range.
    int own = VT_MAPPING_NOT_SET;
    for (int i = 0; i < m_parts.GetNumItems(); ++i)
        if (const VTDataPartScalarResult* r = m_parts.GetAt(i)) {
            own = r->GetMapping();
            break;
        }
    if (mapping == own) return m_range;
    if (mapping == VT_MAPPING_NODE) return m_nodeRange;
    return VTIndexedFloatRange();
}

VTDataVectorResult::VTDataVectorResult() { SetClassTag("VTDataVectorResult"); }
VTDataVectorResult::~VTDataVectorResult() {}


void VTDataVectorResult::UpdateRange() {
    // Only m_range is rebuilt; m_nodeRange is not touched here.
    m_range.SetUndefined();
    for (int i = 0; i < m_parts.GetNumItems(); ++i) {
        VTDataPartVectorResult* r = m_parts.GetAt(i);
        if (!r) continue;
        r->UpdateRange();
        m_range.Include(r->GetRange());
    }
}

// IDs start at -1, the value GetID reports for a null container.
VTDataVisibilityResult::VTDataVisibilityResult() : m_iID(-1) { SetClassTag("VTDataVisibilityResult"); }
VTDataVisibilityResult::~VTDataVisibilityResult() {}


VTDataTransformations::VTDataTransformations() : m_iID(-1) { SetClassTag("VTDataTransformations"); }
VTDataTransformations::~VTDataTransformations() {}

bool VTDataTransformations::SetNumMatrices(int n) {
    if (n <= 0) {
        m_matrices.Free();
        return true;
    }
    // A failed allocation is returned as false without going through VTAllocError.
    return m_matrices.Alloc(n, -1, true);
}

// ===========================================================================
// Element results
// ===========================================================================

VTDataElementResult1D::VTDataElementResult1D() : m_bNatural(1), m_bClipped(0) {
    // Positions default to natural coordinates and the record starts unclipped.
    SetClassTag("VTDataElementResult1D");
}

bool VTDataElementResult1D::AddValue(const VTVector& position, const float& value) {
    const int n = m_positions.GetNumItems();
    // Each array is written at its own count, and the position is removed again if the value
    // fails, so index i keeps pairing a position with a value.
    if (!m_positions.Set(n, position)) return false;
    if (!m_values.Set(m_values.GetNumItems(), value)) {
        m_positions.Remove(n, 1);
        return false;
    }
    return true;
}

VTDataElementResult3D::VTDataElementResult3D() : m_bNatural(1), m_bClipped(0), m_bReserved(0) {
    SetClassTag("VTDataElementResult3D");
}

bool VTDataElementResult3D::AddValue(const VTVector& position, const VTVector& vector, int value) {
    const int np = m_positions.GetNumItems();
    const int nv = m_vectors.GetNumItems();
    if (!m_positions.Set(np, position)) return false;
    if (!m_vectors.Set(nv, vector)) {
        m_positions.Remove(np, 1);
        return false;
    }
    // Removal runs in reverse order of adding. Colours are not appended here, so GetNumColors can
    // stay below GetNumValues.
    if (m_intValues.Add(value) < 0) {
        m_vectors.Remove(nv, 1);
        m_positions.Remove(np, 1);
        return false;
    }
    return true;
}

VTDataPartElementResult::VTDataPartElementResult() : m_bElementBound(1), m_color{255, 255, 255, 0}, m_fSize(1.0f) {
    SetClassTag("VTDataPartElementResult");
    // Clip ranges of ±1e30 set no practical limit until SetClipRange; the colour starts white with
    // its fourth byte 0.
    for (VTFloatRange& r : m_clipRanges) r.Set(-1e30f, 1e30f);
}

VTDataPartElementResult::~VTDataPartElementResult() {}

void VTDataPartElementResult::SetElementResult1D(int i, VTDataElementResult1D* record) {
    // SetAt returns false only when it took nothing, so this delete cannot free a record the array
    // still holds.
    if (!m_records1D.SetAt(i, record)) delete record;
}

void VTDataPartElementResult::SetElementResult3D(int i, VTDataElementResult3D* record) {
    if (!m_records3D.SetAt(i, record)) delete record;
}

int VTDataPartElementResult::GetTotalNumValues1D() const {
    int total = 0;
    for (int i = 0; i < m_records1D.GetNumItems(); ++i)
        if (const VTDataElementResult1D* r = m_records1D.GetAt(i)) total += r->GetNumValues();
    return total;
}

int VTDataPartElementResult::GetTotalNumValues3D() const {
    int total = 0;
    for (int i = 0; i < m_records3D.GetNumItems(); ++i)
        if (const VTDataElementResult3D* r = m_records3D.GetAt(i)) total += r->GetNumValues();
    return total;
}

VTDataElementResult::VTDataElementResult() { SetClassTag("VTDataElementResult"); }
VTDataElementResult::~VTDataElementResult() {}


