// Results on demand: scalar, vector and displacement results fetched from the
// companion library for one state and spread over the parts of the surface
// geometry, and the value range the library reports for a result.
#include "KDSProject.h"

#include <climits>
#include <new>

#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODatabaseMetaData.h"
#include "VTONodes.h"
#include "VornCompanion.h"

// Expands at the call site, so the error location records the line of the failing check rather
// than this definition.
#define KDS_LOC(function) VTErrorLocation(__FILE__, function, __LINE__)

namespace {

// GetResultQueryParameters clears this many slots in both arrays, so every caller passes arrays of
// at least this length.
const int kMaxQueryParameters = 10;

// Owns the doubles the library delivered until the builder is done.
struct Delivered {
    double* values = nullptr;
    // Runs on every return path of the builders, including after CreatePartVectors or
    // CreatePartDisplacements have copied the values into floats, so the fetched buffer never
    // outlives the call.
    ~Delivered() { delete[] values; }
};

// The surface vertex of part node j; -1 when the node has none or it lies
// outside the delivered vertices.
int VertexOf(const VTNodes& nodes, int j, int vertexCount) {
    // Example: sources {4, -1, 9} and vertexCount 8 give 4 for node 0, -1 for node 1 and -1 for
    // node 2, because 9 lies past the delivered vertices.
    const VTIntArray* sources = nodes.GetSourceIndices();
    if (!sources || j >= sources->GetNumItems()) return -1;
    const int v = (*sources)[j];
    return v >= 0 && v < vertexCount ? v : -1;
}

}  // namespace

// Turns a result ID into the integer parameters of its library query: a sub-result gives one
// parameter from the sub-result array, otherwise the result entry's row lists them. The real
// parameters are only cleared here, so realCount always comes back 0.
bool KDSProject::GetResultQueryParameters(int resultId, int* intParameters, int* intCount, double* realParameters,
                                          int* realCount) {
    const char* const function = "KDSProject::GetResultQueryParameters";
    // The outputs are cleared first, so a caller that ignores a false return still sees zero
    // counts.
    for (int i = 0; i < kMaxQueryParameters; ++i) {
        intParameters[i] = 0;
        realParameters[i] = 0.0;
    }
    *intCount = 0;
    *realCount = 0;
    int entry = 0, subResult = 0;
    DecodeResultId(resultId, nullptr, nullptr, &entry, &subResult);
    if (entry < 1 || entry > m_resultEntryCount || !m_resultEntries)
        return SetError(KDS_LOC(function), 1007, "No result entry %d for result ID %d", entry, resultId);
    if (subResult >= 1) {
        // The sub-result number indexes the sub-result array.
        const int64_t size = int64_t(m_subResultCount) * m_subResultWidth;
        if (!m_subResults || subResult - 1 >= size)
            return SetError(KDS_LOC(function), 1007, "Sub-result %d lies past the %d sub-results", subResult,
                            static_cast<int>(size));
        // Sub-result numbers start at 1, so sub-result 1 reads element 0.
        intParameters[0] = m_subResults[subResult - 1];
        *intCount = 1;
        return true;
    }
    // Entries are 1-based rows of m_resultEntryWidth ints each; column 4 holds the parameter count
    // and the parameters follow from column 5.
    const int* row = m_resultEntries + static_cast<size_t>(entry - 1) * m_resultEntryWidth;
    // A row too narrow to have column 4, or a count of zero or less, means the query takes no
    // parameters.
    const int count = m_resultEntryWidth > 4 && row[4] > 0 ? row[4] : 0;
    // Example: width 8 and row {c, ., ., ., 2, 17, 4, 0} give count 2 and parameters 17 and 4,
    // since 5 + 2 ≤ 8; a count of 11 or one reaching past the row is refused.
    if (count > kMaxQueryParameters || 5 + int64_t(count) > m_resultEntryWidth)
        return SetError(KDS_LOC(function), 1007, "Result entry %d asks for %d parameters", entry, count);
    for (int i = 0; i < count; ++i) intParameters[i] = row[5 + i];
    *intCount = count;
    return true;
}

// The doubles of one query after checking their type and count; null with
// the error recorded. `exact` asks for precisely `expected` values.
static double* FetchQuery(KDSProject& project, const char* function, int code, int step, const int* intParameters,
                          int intCount, const double* realParameters, int realCount, int expected, bool exact,
                          int* delivered) {
    // The integer and real work areas share one buffer, so the library sees both views of the same
    // memory.
    int* iwa = project.GetWorkArea().GetBuffer();
    double* rwa = reinterpret_cast<double*>(iwa);
    int& status = project.m_status;
    // The three library calls run in a fixed order: execute the query, ask for the type and size
    // of its output, then copy the doubles out; each one reports through the shared project
    // status.
    VornExecute(iwa, rwa, &code, &step, intParameters, &intCount, realParameters, &realCount, &status);
    if (status < 0) {
        project.ReportVornError(KDS_LOC(function));
        return nullptr;
    }
    int type = 0, count = 0;
    VornSizeData(iwa, &code, &type, &count, &status);
    if (status < 0) {
        project.ReportVornError(KDS_LOC(function));
        return nullptr;
    }
    // Type 2 is the only output accepted. With `exact` false the library may deliver more than
    // `expected` values; the extra ones are never indexed, since the builders bound vertex lookups
    // by the vertex count. The count < 1 test also rejects an empty delivery when `expected` is 0.
    if (type != 2 || (exact ? count != expected : count < expected) || count < 1) {
        project.SetError(KDS_LOC(function), 1007, "Expected type 2, got %d; expected size %d, got %d", type, expected,
                         count);
        return nullptr;
    }
    // Zero-initialised and sized by the delivered count, not by `expected`, so VornGetFloat has
    // room for everything it reports.
    double* values = new (std::nothrow) double[static_cast<size_t>(count)]();
    if (!values) {
        project.SetAllocError(KDS_LOC(function));
        return nullptr;
    }
    VornGetFloat(iwa, rwa, &code, &count, values, &status);
    if (status < 0) {
        // Freed here because the caller receives null and cannot release it.
        delete[] values;
        project.ReportVornError(KDS_LOC(function));
        return nullptr;
    }
    *delivered = count;
    return values;
}

VTDataScalarResult* KDSProject::BuildScalar(int step, int resultId, VTDataFEMGeometry* geometry) {
    const char* const function = "KDSProject::BuildScalar";
    // Without a work area the library cannot be called, so the build stops before any query.
    if (!geometry || !m_workArea.GetBuffer()) return nullptr;
    int intParameters[kMaxQueryParameters], intCount = 0, realCount = 0;
    double realParameters[kMaxQueryParameters];
    if (!GetResultQueryParameters(resultId, intParameters, &intCount, realParameters, &realCount)) return nullptr;
    int entry = 0;
    DecodeResultId(resultId, nullptr, nullptr, &entry, nullptr);
    // Column 0 of the entry row is the query code the builders send.
    const int code = m_resultEntries[static_cast<size_t>(entry - 1) * m_resultEntryWidth];
    Delivered delivered;
    int count = 0;
    // Scalars need at least one value per surface vertex; `count` then bounds each vertex lookup,
    // so extra values are never read.
    delivered.values = FetchQuery(*this, function, code, step, intParameters, intCount, realParameters, realCount,
                                  m_vertexCount, false, &count);
    if (!delivered.values) return nullptr;

    VTDataScalarResult* result = VTNew<VTDataScalarResult>();
    if (!result) return nullptr;
    bool ok = true;
    // One part result is added per geometry part, in part order, so the result's parts line up
    // with the geometry's; the first failure stops the loop and discards the whole result.
    for (int p = 0; ok && p < geometry->GetNumParts(); ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        const VTNodes* nodes = part ? part->GetNodes() : nullptr;
        const int n = nodes ? nodes->GetNumNodes() : 0;
        VTDataPartScalarResult* partResult = VTNew<VTDataPartScalarResult>();
        // A part without nodes still gets an empty part result, which keeps that one-for-one
        // order.
        ok = partResult && partResult->SetNumResults(n, true);
        if (ok) {
            partResult->SetMapping(1);
            VTFloatArray& values = *partResult->GetValueArray();
            for (int j = 0; j < n; ++j) {
                const int v = VertexOf(*nodes, j, count);
                // Nodes with no surface vertex are skipped and keep whatever SetNumResults left in
                // their slot.
                if (v >= 0) values[j] = static_cast<float>(delivered.values[v]);
            }
            partResult->UpdateRange();
        }
        if (ok) ok = result->AddPartResult(partResult) >= 0;
        // Reached both when creation or sizing failed and when AddPartResult refused the part, so
        // the part result is not leaked.
        if (!ok) delete partResult;
    }
    if (!ok) {
        delete result;
        return nullptr;
    }
    result->UpdateRange();
    return result;
}

VTDataVectorResult* KDSProject::BuildVector(int step, int resultId, VTDataFEMGeometry* geometry) {
    const char* const function = "KDSProject::BuildVector";
    const int kind = GetResultKind(resultId);
    // Only result kinds 2 and 3 are built as vectors; any other kind returns null without
    // recording an error.
    if (kind != 2 && kind != 3) return nullptr;
    if (!geometry || !m_workArea.GetBuffer()) return nullptr;
    int intParameters[kMaxQueryParameters], intCount = 0, realCount = 0;
    double realParameters[kMaxQueryParameters];
    if (!GetResultQueryParameters(resultId, intParameters, &intCount, realParameters, &realCount)) return nullptr;
    int entry = 0;
    DecodeResultId(resultId, nullptr, nullptr, &entry, nullptr);
    const int code = m_resultEntries[static_cast<size_t>(entry - 1) * m_resultEntryWidth];
    Delivered delivered;
    int count = 0;
    delivered.values = FetchQuery(*this, function, code, step, intParameters, intCount, realParameters, realCount,
                                  3 * m_vertexCount, true, &count);
    if (!delivered.values) return nullptr;
    return CreatePartVectors(geometry, delivered.values);
}

VTDataVectorResult* KDSProject::CreatePartVectors(VTDataFEMGeometry* geometry, const double* values) {
    if (!geometry || !values) return nullptr;
    VTDataVectorResult* result = VTNew<VTDataVectorResult>();
    if (!result) return nullptr;
    bool ok = true;
    for (int p = 0; ok && p < geometry->GetNumParts(); ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        const VTNodes* nodes = part ? part->GetNodes() : nullptr;
        const int n = nodes ? nodes->GetNumNodes() : 0;
        VTDataPartVectorResult* partResult = VTNew<VTDataPartVectorResult>();
        // Sizing is skipped for a part with no nodes, so an empty part still yields an empty part
        // result.
        ok = partResult != nullptr && (n < 1 || partResult->SetNumVectors(n, true));
        if (ok) {
            partResult->SetMapping(1);
            for (int j = 0; j < n; ++j) {
                // Bounded by m_vertexCount, matching the exact triple count that BuildVector
                // demands; vertex v's components sit at 3v, 3v + 1 and 3v + 2.
                const int v = VertexOf(*nodes, j, m_vertexCount);
                if (v >= 0)
                    partResult->SetVector(j, VTVector(static_cast<float>(values[3 * static_cast<size_t>(v)]),
                                                      static_cast<float>(values[3 * static_cast<size_t>(v) + 1]),
                                                      static_cast<float>(values[3 * static_cast<size_t>(v) + 2])));
            }
            partResult->UpdateRange();
        }
        if (ok) ok = result->AddPartResult(partResult) >= 0;
        if (!ok) delete partResult;
    }
    if (!ok) {
        delete result;
        return nullptr;
    }
    result->UpdateRange();
    return result;
}

VTDataDisplacements* KDSProject::BuildDisplacements(int step, VTDataFEMGeometry* geometry) {
    if (!geometry || !m_workArea.GetBuffer()) return nullptr;
    int intParameters[kMaxQueryParameters] = {0};
    double realParameters[kMaxQueryParameters] = {0.0};
    Delivered delivered;
    int count = 0;
    // A fixed query with no parameters for the given step; at least one triple per vertex must be
    // delivered.
    delivered.values = FetchQuery(*this, "KDSProject::BuildDisplacements", 202, step, intParameters, 0,
                                  realParameters, 0, 3 * m_vertexCount, false, &count);
    if (!delivered.values) return nullptr;
    return CreatePartDisplacements(delivered.values, geometry);
}

VTDataDisplacements* KDSProject::BuildModeShapeDisplacements(int mode, VTDataFEMGeometry* geometry) {
    if (!geometry || !m_workArea.GetBuffer()) return nullptr;
    int intParameters[kMaxQueryParameters] = {0};
    double realParameters[kMaxQueryParameters] = {0.0};
    intParameters[0] = mode;
    Delivered delivered;
    int count = 0;
    // The mode number is the single integer parameter, and the step is always 1.
    delivered.values = FetchQuery(*this, "KDSProject::BuildModeShapeDisplacements", 238, 1, intParameters, 1,
                                  realParameters, 0, 3 * m_vertexCount, false, &count);
    if (!delivered.values) return nullptr;
    return CreatePartDisplacements(delivered.values, geometry);
}

VTDataDisplacements* KDSProject::CreatePartDisplacements(const double* values, VTDataFEMGeometry* geometry) {
    if (!geometry || !values) return nullptr;
    VTDataDisplacements* result = VTNew<VTDataDisplacements>();
    if (!result) return nullptr;
    bool ok = true;
    for (int p = 0; ok && p < geometry->GetNumParts(); ++p) {
        const VTDataFEMPart* part = geometry->GetPart(p);
        const VTNodes* nodes = part ? part->GetNodes() : nullptr;
        const int n = nodes ? nodes->GetNumNodes() : 0;
        VTDataPartDisplacements* partResult = VTNew<VTDataPartDisplacements>();
        // Each part gets its own fresh node set to hold the moved coordinates; the part's own
        // nodes are only read.
        VTNodes* displaced = VTNew<VTNodes>(false, false);
        ok = partResult && displaced && displaced->SetNumNodes(n);
        if (!ok) {
            delete displaced;
            delete partResult;
            // Both new objects are freed here because neither was handed on; `ok` stays false, so
            // the whole result is discarded below.
            break;
        }
        {
            VTVectorArray& out = *displaced->GetCoordinates();
            const VTVectorArray& in = *nodes->GetCoordinates();
            for (int j = 0; j < n; ++j) {
                // Each node starts from its undeformed position. A node with no surface vertex
                // keeps that position; the others add the vertex's triple, for example (1, 2, 0)
                // plus (0.1, 0, -0.2) gives (1.1, 2, -0.2).
                out[j] = in[j];
                const int v = VertexOf(*nodes, j, m_vertexCount);
                if (v < 0) continue;
                out[j].x += static_cast<float>(values[3 * static_cast<size_t>(v)]);
                out[j].y += static_cast<float>(values[3 * static_cast<size_t>(v) + 1]);
                out[j].z += static_cast<float>(values[3 * static_cast<size_t>(v) + 2]);
            }
            // The coordinates changed after the node set was sized, so its bounding box is marked
            // dirty and no old bounds are kept.
            displaced->SetBoundingBoxDirty();
            partResult->SetNodes(displaced);
            ok = result->AddPartResult(partResult) >= 0;
        }
        if (!ok) delete partResult;
    }
    if (!ok) {
        delete result;
        return nullptr;
    }
    return result;
}

// Asks the library for the minimum and maximum of a result over the whole model and returns them
// as a range; any failed check returns the default-constructed range.
VTFloatRange KDSProject::GetResultValuesRange(int resultId) {
    const char* const function = "KDSProject::GetResultValuesRange";
    VTFloatRange range;
    VTDatabaseMetaData* meta = GetMetaData();
    // Only results that the metadata describes as scalar or vector are queried.
    if (!meta || (!meta->m_apScalarInfo.FindByID(resultId) && !meta->m_apVectorInfo.FindByID(resultId)))
        return range;
    int category = 0, location = 0, entry = 0, subResult = 0;
    DecodeResultId(resultId, &category, &location, &entry, &subResult);
    if (category < 1 || category > 4 || location < 1 || location > 4 || entry < 1 || entry > m_resultEntryCount ||
        subResult > m_subResultCount || !m_workArea.GetBuffer())
        return range;
    int intParameters[kMaxQueryParameters], intCount = 0, realCount = 0;
    double realParameters[kMaxQueryParameters];
    if (!GetResultQueryParameters(resultId, intParameters, &intCount, realParameters, &realCount)) return range;
    // The range query uses column 1 of the entry row, where the builders use column 0, and it
    // always runs for step 1.
    const int code = m_resultEntries[static_cast<size_t>(entry - 1) * m_resultEntryWidth + 1];
    int* iwa = m_workArea.GetBuffer();
    double* rwa = reinterpret_cast<double*>(iwa);
    const int step = 1;
    VornExecute(iwa, rwa, &code, &step, intParameters, &intCount, realParameters, &realCount, &m_status);
    if (!CheckStatus(function, __LINE__)) return range;
    int type = 0, count = 0;
    VornSizeData(iwa, &code, &type, &count, &m_status);
    if (!CheckStatus(function, __LINE__)) return range;
    // Exactly two doubles are accepted: the first is taken as the minimum and the second as the
    // maximum.
    if (type != 2 || count != 2) {
        SetError(KDS_LOC(function), 1007, "Expected type 2, got %d; expected size 2, got %d", type, count);
        return range;
    }
    double values[2] = {0.0, 0.0};
    VornGetFloat(iwa, rwa, &code, &count, values, &m_status);
    if (!CheckStatus(function, __LINE__)) return range;
    range.min = static_cast<float>(values[0]);
    range.max = static_cast<float>(values[1]);
    return range;
}
