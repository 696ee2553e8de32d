// Per-part results of the display: the fringe result, the contour lines and
// the vector results that a drawable part carries, each bound to the data
// result that holds its values. The data model creates them for the parts
// it derives (cut and iso surfaces, iso volumes, resampled parts), so what it
// uses is inline here and needs nothing from this area's library.
#pragma once

#include "VTODataResults.h"
#include "VTOObject.h"
#include "VTOTypes.h"

// Shared part of the three: the result pair and the counted data result.
template <class DataResult>
class VTPartResultBase : public VTRefCountClass {
public:
    VTPartResultBase() : m_pDataResult(nullptr) {}
    ~VTPartResultBase() override { VTRefCountClass::Release(m_pDataResult); }
    VTPartResultBase(const VTPartResultBase&) = delete;
    VTPartResultBase& operator=(const VTPartResultBase&) = delete;

    void SetResultID(const VTResultID& id) { m_resultID = id; }
    const VTResultID& GetResultID() const { return m_resultID; }

    // Counted: the previous data result is released, the new one referenced.
    void SetDataResult(DataResult* result) {
        if (result == m_pDataResult) return;
        VTRefCountClass::AddRef(result);
        VTRefCountClass::Release(m_pDataResult);
        m_pDataResult = result;
    }
    DataResult* GetDataResult() const { return m_pDataResult; }
    // The data result of a part result that may be missing.
    static DataResult* GetDataResult(const VTPartResultBase* partResult) {
        return partResult ? partResult->m_pDataResult : nullptr;
    }

protected:
    VTResultID m_resultID;
    DataResult* m_pDataResult;
};

// The fringe result of a part.
class VTPartScalarResult : public VTPartResultBase<VTDataPartScalarResult> {
public:
    VTPartScalarResult() { SetClassTag("VTPartScalarResult"); }
};

// The contour-line result of a part.
class VTPartContourLines : public VTPartResultBase<VTDataPartScalarResult> {
public:
    VTPartContourLines() { SetClassTag("VTPartContourLines"); }
};

// One vector result of a part.
class VTPartVectorResult : public VTPartResultBase<VTDataPartVectorResult> {
public:
    VTPartVectorResult() { SetClassTag("VTPartVectorResult"); }
};

#include "VTOPart.h"

// The range of a part's fringe result when it shows the result: the range of
// its data (node-averaged values with nodeAverage). False when the part has
// no values for the result.
inline bool VTGetPartScalarRange(const VTPart* part, const VTResultID& id, VTIndexedFloatRange* range,
                                 bool nodeAverage) {
    const VTPartScalarResult* result = part ? part->GetPartScalarResult() : nullptr;
    if (!range || !result || result->GetResultID() != id || !result->GetDataResult()) return false;
    const VTDataPartScalarResult* data = result->GetDataResult();
    VTIndexedFloatRange own = nodeAverage ? data->GetRange(1) : data->GetRange();
    if (!own.IsValid()) return false;
    *range = own;
    return true;
}

// The length range of the part's vector result for the result.
inline bool VTGetPartVectorRange(const VTPart* part, const VTResultID& id, VTIndexedFloatRange* range) {
    if (!part || !range) return false;
    for (int i = 0; i < part->GetNumVectorResults(); ++i) {
        const VTPartVectorResult* result = part->GetVectorResult(i);
        if (!result || result->GetResultID() != id || !result->GetDataResult()) continue;
        const VTIndexedFloatRange& own = result->GetDataResult()->GetRange();
        if (!own.IsValid()) continue;
        *range = own;
        return true;
    }
    return false;
}
