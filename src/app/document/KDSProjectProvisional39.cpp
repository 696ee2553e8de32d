// Least bodies of document queries that the frame set asks and whose full
// form comes with the query and result issues.
#include <cfloat>

#include "KDSProject.h"
#include "VornCompanion.h"

namespace {

// An item counts only when each flag array that is given holds non-zero at i; a null array passes
// every item.
bool Included(const int* a, const int* b, int i) { return (!a || a[i] != 0) && (!b || b[i] != 0); }

// Positions are read three doubles per item. Items left out, or all items when positions is null,
// get an FLT_MAX vector and offset 0. A negative count or a failed allocation returns false.
bool PositionsAndOffsets(const double* positions, const double* offsets, int count, VTVectorArray& vectors,
                         VTFloatArray& offsetsOut, const int* a, const int* b) {
    if (count < 0) return false;
    if (vectors.GetNumItems() != count && !vectors.Alloc(count, -1, true)) return false;
    if (offsetsOut.GetNumItems() != count && !offsetsOut.Alloc(count, -1, true)) return false;
    for (int i = 0; i < count; ++i) {
        VTVector v(FLT_MAX, FLT_MAX, FLT_MAX);
        float offset = 0.0f;
        if (positions && Included(a, b, i)) {
            v.Set(float(positions[3 * i]), float(positions[3 * i + 1]), float(positions[3 * i + 2]));
            offset = offsets ? float(offsets[i]) : 0.0f;
        }
        vectors[i] = v;
        offsetsOut[i] = offset;
    }
    return true;
}

// Runs the query for the step, then fills included items three reals at a time, in order. Items
// left out, or beyond the delivered data, keep FLT_MAX. For count 3 with item 1 left out and 6
// reals delivered, item 0 gets values 0-2 and item 2 gets values 3-5.
bool Displacements(KDSProject& project, int code, int count, int step, VTVectorArray& vectors, const int* a,
                   const int* b) {
    if (count < 0 || !vectors.Alloc(count, -1, true)) return false;
    for (int i = 0; i < count; ++i) vectors[i].Set(FLT_MAX, FLT_MAX, FLT_MAX);
    int* iwa = project.m_workArea.GetBuffer();
    // The real work area aliases the same buffer as the integer one.
    double* rwa = reinterpret_cast<double*>(iwa);
    int intParameters[10] = {0}, intCount = 0, realCount = 0;
    double realParameters[10] = {0.0};
    VornExecute(iwa, rwa, &code, &step, intParameters, &intCount, realParameters, &realCount, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject::GetMasterDispl");
    int type = 0, delivered = 0;
    VornSizeData(iwa, &code, &type, &delivered, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject::GetMasterDispl");
    // Non-real or empty data returns false without setting an error.
    if (type != 2 || delivered <= 0) return false;
    std::vector<double> values(static_cast<size_t>(delivered));
    VornGetFloat(iwa, rwa, &code, &delivered, values.data(), &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject::GetMasterDispl");
    int next = 0;
    for (int i = 0; i < count; ++i) {
        if (!Included(a, b, i)) continue;
        if (next + 3 > delivered) break;
        vectors[i].Set(float(values[next]), float(values[next + 1]), float(values[next + 2]));
        next += 3;
    }
    return true;
}

}  // namespace

bool KDSProject::GetMasterNodePositions(VTVectorArray& vectors, VTFloatArray& offsets) {
    return PositionsAndOffsets(m_nodePositions, m_nodeLabelOffsets, m_nodeCount, vectors, offsets, nullptr, nullptr);
}

// Elements whose code or label flag is zero come back as FLT_MAX with offset 0.
bool KDSProject::GetMasterElementPositions(VTVectorArray& vectors, VTFloatArray& offsets) {
    return PositionsAndOffsets(m_elementPositions, m_elementLabelOffsets, m_elementCount, vectors, offsets,
                               m_elementCodes, m_elementLabelFlags);
}

bool KDSProject::GetMasterNodeDispl(int step, VTVectorArray& vectors) {
    return Displacements(*this, 118, m_nodeCount, step, vectors, nullptr, nullptr);
}

bool KDSProject::GetMasterElementDispl(int step, VTVectorArray& vectors) {
    // Uses query code 119 and the element filters, so the delivered triples fill only the elements
    // that both filter arrays pass.
    return Displacements(*this, 119, m_elementCount, step, vectors, m_elementCodes, m_elementLabelFlags);
}

// Each set ID is looked up in m_groupSetIds and that group's elements are appended. An empty list
// returns false; any other list returns true.
bool KDSProject::GetSetElementLists(VTIntArray& elements, const VTIntArray& setIds) {
    elements.Free();
    if (setIds.GetNumItems() == 0) return false;
    for (int s = 0; s < setIds.GetNumItems(); ++s) {
        VTIntArray group;
        GetGroupElements(group, m_groupSetIds.Find(setIds[s], 0, true));
        elements.AddGrow(group);
    }
    return true;
}

// Any result ID gets a range marked undefined.
VTFloatRange KDSProject::GetResultValuesRange(int) {
    VTFloatRange range;
    range.SetUndefined();
    return range;
}
