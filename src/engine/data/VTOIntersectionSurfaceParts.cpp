// Intersection surfaces: the builders of VTDataFEMPart on top of the
// element-level work (VTOIntersectionSurface.h), which make the cut plane,
// iso surface and iso volume parts with their face sets and results.
#include <cfloat>
#include <memory>

#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOGeometryMath.h"
#include "VTOIFSGeometry.h"
#include "VTOIntersectionSurface.h"
#include "VTOParallel.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOSurfaceIntersector.h"
#include "VTOTrace.h"

namespace {

const char* const kGeometrySource = "VTODataFEMGeometry";

// The vertices of a polygon that the face set keeps, as its compacted add
// keeps them (repeats of the vertex before dropped, and a last vertex
// repeating the first): their count, 0 for a polygon refused (fewer than
// three left, or two of a polygon of more). Most polygons keep every vertex
// (`whole`); the others' are written to `compacted`.
inline int KeptVertices(const int* polygon, int size, int* compacted, bool& whole) {
    bool repeats = size > 0 && polygon[size - 1] == polygon[0];
    for (int i = 1; i < size && !repeats; i++) repeats = polygon[i] == polygon[i - 1];
    whole = !repeats && size > 2;
    if (whole) return size;
    const int count = VTCompactPolygonNodes(polygon, size, true, compacted);
    return count > 2 || (count == 2 && size == 2) ? count : 0;
}

// The values of one compacted polygon's vertices that the compaction keeps
// (as above), copied to out when given: their count.
int KeptVertexValues(const float* values, const int* polygon, int size, float* out) {
    int lastKept = -1, firstKept = -1, numKept = 0;
    bool keep[256];
    for (int i = 0; i < size; i++) {
        keep[i] = numKept == 0 || polygon[i] != polygon[lastKept];
        if (keep[i]) {
            if (numKept == 0) firstKept = i;
            lastKept = i;
            numKept++;
        }
    }
    if (numKept > 1 && polygon[lastKept] == polygon[firstKept]) {
        keep[lastKept] = false;
        numKept--;
    }
    if (out)
        for (int i = 0; i < size; i++)
            if (keep[i]) *out++ = values[i];
    return numKept;
}

// The face set's arrays from merged polygons: each polygon compacted as
// above and a refused one left out, with its source element; values carried
// per polygon (mapping 2) or per polygon vertex (3) follow, those of refused
// polygons and dropped vertices left out (a value array shorter than its
// polygons keeps what it has). The polygons are split into stretches on the
// threads: a first run counts what each stretch keeps, a second writes it
// at its place in new arrays, which replace the connects and the values.
// False when an allocation fails.
bool CompactPolygons(VTIntArray& connects, const VTUbyteArray& polygonSizes, const VTIntArray& polygonElements,
                     int valueMapping, VTFloatArray*& values, VTIntArray& startsOut, VTIntArray& elementsOut) {
    const int numPolygons = polygonSizes.GetNumItems();
    const bool perPolygon = values && valueMapping == 2;
    const bool perVertex = values && valueMapping == 3;
    const int numValues = perPolygon || perVertex ? values->GetNumItems() : 0;
    // Each polygon costs a few loads and stores per vertex: worth a thread
    // for fewer items than the usual minimum.
    const int parts = VTGetNumParallelParts(4LL * connects.GetNumItems());
    int tasks = parts > 1 ? parts * 4 : 1;
    if (tasks > numPolygons) tasks = numPolygons > 0 ? numPolygons : 1;
    // Per stretch: its first polygon's first connect, then what it keeps
    // (polygons, connects, values), then where that goes.
    VTIntArray counts;
    if (!counts.Alloc(4 * (tasks + 1), -1, true)) return false;
    int* const firstConnect = counts.GetData();
    int* const keptPolygons = firstConnect + (tasks + 1);
    int* const keptConnects = keptPolygons + (tasks + 1);
    int* const keptValues = keptConnects + (tasks + 1);
    const VTubyte* const sizes = polygonSizes.GetData();
    auto stretch = [&](int task) { return VTParallelPartStart(numPolygons, tasks, task); };
    long long sum = 0;
    for (int task = 0, p = 0; task <= tasks; task++) {
        for (const int end = stretch(task); p < end; p++) sum += sizes[p];
        // The sizes must fit the connects (they always do for the cut's).
        if (sum > connects.GetNumItems()) return false;
        firstConnect[task] = (int)sum;
    }

    // Walks a stretch's polygons: keep(polygon, vertices, size, count, whole,
    // compacted, read) for each kept one, where read is the first of its
    // values (per polygon or per vertex).
    const int* const in = connects.GetData();
    auto walk = [&](int task, auto&& keep) {
        int offset = firstConnect[task];
        int compacted[256];
        for (int p = stretch(task); p < stretch(task + 1); p++) {
            const int size = sizes[p];
            bool whole;
            const int count = KeptVertices(in + offset, size, compacted, whole);
            if (count > 0) keep(p, in + offset, size, count, whole, compacted, perPolygon ? p : offset);
            offset += size;
        }
    };
    // The values a kept polygon keeps, copied to out when given: their count.
    auto keptValuesOf = [&](const int* polygon, int size, bool whole, int read, float* out) {
        if (perPolygon && read < numValues) {
            if (out) *out = values->GetData()[read];
            return 1;
        }
        if (!perVertex || (long long)read + size > numValues) return 0;
        const float* v = values->GetData() + read;
        if (!whole) return KeptVertexValues(v, polygon, size, out);
        if (out)
            for (int i = 0; i < size; i++) out[i] = v[i];
        return size;
    };
    auto run = [&](auto&& fn) { VTRunParallelTasks(tasks, parts, fn); };
    run([&](int task) {
        int polygons = 0, vertices = 0, kept = 0;
        walk(task, [&](int, const int* polygon, int size, int count, bool whole, const int*, int read) {
            polygons++;
            vertices += count;
            kept += keptValuesOf(polygon, size, whole, read, nullptr);
        });
        keptPolygons[task] = polygons;
        keptConnects[task] = vertices;
        keptValues[task] = kept;
    });
    // The counts become the starts (none exceeds what it is counted from).
    int polygons = 0, vertices = 0, kept = 0;
    for (int task = 0; task <= tasks; task++) {
        const int p = task < tasks ? keptPolygons[task] : 0, v = task < tasks ? keptConnects[task] : 0,
                  k = task < tasks ? keptValues[task] : 0;
        keptPolygons[task] = polygons;
        keptConnects[task] = vertices;
        keptValues[task] = kept;
        polygons += p;
        vertices += v;
        kept += k;
    }
    VTIntArray out;
    std::unique_ptr<VTFloatArray> outValues(perPolygon || perVertex ? VTNew<VTFloatArray>() : nullptr);
    if (!out.Alloc(vertices, -1, true) || !startsOut.Alloc(polygons, -1, true) ||
        !elementsOut.Alloc(polygons, -1, true) ||
        ((perPolygon || perVertex) && (!outValues || !outValues->Alloc(kept, -1, true))))
        return false;
    int* const outConnects = out.GetData();
    int* const outStarts = startsOut.GetData();
    int* const outElements = elementsOut.GetData();
    float* const outData = outValues ? outValues->GetData() : nullptr;
    const int* const elements = polygonElements.GetData();
    run([&](int task) {
        int polygon = keptPolygons[task], vertex = keptConnects[task], value = keptValues[task];
        walk(task, [&](int p, const int* source, int size, int count, bool whole, const int* compacted, int read) {
            outStarts[polygon] = vertex;
            outElements[polygon++] = elements[p];
            const int* from = whole ? source : compacted;
            for (int i = 0; i < count; i++) outConnects[vertex + i] = from[i];
            vertex += count;
            if (outData) value += keptValuesOf(source, size, whole, read, outData + value);
        });
    });
    connects.Attach(out.Detach(), vertices);
    if (outValues) {
        delete values;
        values = outValues.release();
    }
    return true;
}

// Makes room for extra more items in one step, so that appending many items
// one by one does not regrow the array by its small default step again and
// again (which would copy it over and over for large parts).
bool Reserve(VTArray& array, int extra) {
    const int needed = array.GetNumItems() + extra;
    return needed <= array.GetCapacity() || array.Resize(needed, array.GetGrowBy(), false);
}

// The cached box of a node set when it is up to date, else null (the
// intersector then measures the coordinates itself).
const VTBoundingBox* CachedBox(const VTNodes& nodes, VTBoundingBox& box) {
    if (!nodes.GetCachedBoundingBox(&box) || box.dirty) return nullptr;
    return &box;
}

void SetValues(VTDataPartScalarResult* data, VTFloatArray* values) { data->SetValueArray(values); }
void SetValues(VTDataPartVectorResult* data, VTVectorArray* values) { data->SetVectorArray(values); }

// A part result (Result over its data, Data) that takes the value array
// over (set to null) with the mapping, its range worked out and the ID set;
// null when an allocation fails, the array then staying with the caller.
template <class Result, class Data, class Array>
Result* TakeOverValues(Array*& values, int mapping, const VTResultID& id) {
    Data* data = VTNew<Data>();
    Result* result = VTNew<Result>();
    if (!data || !result) {
        VTRefCountClass::Release(result);
        VTRefCountClass::Release(data);
        return nullptr;
    }
    SetValues(data, values);
    values = nullptr;
    data->SetMapping(mapping);
    data->UpdateRange();
    result->SetResultID(id);
    result->SetDataResult(data);
    return result;
}

// Hands the values carried by a cut over to its part as results: the
// colours, the contour lines' values and the vectors (each array taken over
// is set to null). False when an allocation fails; what was not taken over
// stays with the caller.
bool AttachCutResults(VTPart* target, const VTSurfaceIntersector& intersector, VTFloatArray*& scalars,
                      VTFloatArray*& seconds, VTVectorArray*& vectors) {
    const int mappingA = intersector.GetMappingA();
    if (scalars) {
        VTPartScalarResult* result =
            TakeOverValues<VTPartScalarResult, VTDataPartScalarResult>(scalars,
                                                                       mappingA == 2   ? 6
                                                                       : mappingA == 3 ? 7
                                                                                       : 1,
                                                                       intersector.GetResultIDA());
        if (!result) return false;
        target->SetPartScalarResult(result);
    }
    if (seconds) {
        VTPartContourLines* contourLines =
            TakeOverValues<VTPartContourLines, VTDataPartScalarResult>(seconds, 1, intersector.GetResultIDB());
        if (!contourLines) return false;
        target->SetPartContourLines(contourLines);
    }
    if (vectors) {
        VTPartVectorResult* result =
            TakeOverValues<VTPartVectorResult, VTDataPartVectorResult>(vectors, 1, intersector.GetResultIDVectors());
        if (!result) return false;
        if (target->AddVectorResult(result) < 0) {
            VTRefCountClass::Release(result);
            return false;
        }
    }
    return true;
}

// A part of the kind filled with the surface the intersector cuts (the
// intersector is deleted); null without a polygon, or with the error reported
// at the function and line when an allocation failed.
template <class Settings>
VTPart* IntersectionPart(VTDataFEMPart& data, VTSurfaceIntersector* intersector, int kind, const Settings& settings,
                         const VTUbyteArray* elementFlags, const char* function, int line) {
    VTPart* part = VTNew<VTPart>((VTubyte)kind);
    if (!intersector || !part) {
        delete intersector;
        delete part;
        VTAllocError(function, kGeometrySource, line);
        return nullptr;
    }
    if (!data.ComputeIntersectionSurface(part, *intersector, elementFlags, settings.GetSetFilterMask(),
                                         settings.GetSetFilterValue())) {
        delete part;
        part = nullptr;
    }
    delete intersector;
    return part;
}

// A failed allocation of the iso volume's part: reported, and no part.
VTPart* IsoVolumeAllocFailure(int line) {
    VTAllocError("VTDataFEMPart::CreateIsoVolumePart()", kGeometrySource, line);
    return nullptr;
}

// The face set of an iso volume gathered from its pieces (its two bounding
// iso surfaces and the part's boundary inside the range) with the values
// they carry, and the part made from it.
struct IsoVolumeFaces {
    ~IsoVolumeFaces() {
        delete starts;
        delete polygonElements;
        delete scalars;
        delete vectors;
    }
    bool Alloc() {
        starts = VTNew<VTIntArray>();
        polygonElements = VTNew<VTIntArray>();
        scalars = VTNew<VTFloatArray>();
        vectors = VTNew<VTVectorArray>();
        return starts && polygonElements && scalars && vectors;
    }
    // Appends a bounding iso surface with its values; false when an
    // allocation fails (a surface without faces adds nothing).
    bool AddSurface(const VTPart& surface) {
        const VTPartIFS* ifs = surface.GetPartIFS();
        const VTDisplayNodes* dn = surface.GetDisplayNodes();
        const VTVectorArray* surfacePoints = dn ? dn->GetNodeArray() : nullptr;
        if (!ifs || !surfacePoints) return true;
        const int pointOffset = points.GetNumItems();
        const int connectOffset = connects.GetNumItems();
        if (!points.AddGrow(*surfacePoints)) return false;
        const VTIntArray& c = ifs->GetConnects();
        if (!Reserve(connects, c.GetNumItems()) || !Reserve(*starts, ifs->GetNumPolygons()) ||
            !Reserve(*polygonElements, ifs->GetNumPolygons()))
            return false;
        for (int i = 0; i < c.GetNumItems(); i++)
            if (!connects.Add(c[i] + pointOffset)) return false;
        for (int p = 0; p < ifs->GetNumPolygons(); p++) {
            if (!starts->Add(ifs->GetPolygonStart(p) + connectOffset) ||
                !polygonElements->Add(ifs->GetPolygonElement(p)))
                return false;
        }
        const VTDataPartScalarResult* sr = VTPartScalarResult::GetDataResult(surface.GetPartScalarResult());
        if (sr && sr->GetValueArray() && !scalars->AddGrow(*sr->GetValueArray())) return false;
        const VTDataPartVectorResult* vr =
            surface.GetNumVectorResults() > 0 ? VTPartVectorResult::GetDataResult(surface.GetVectorResult(0)) : nullptr;
        if (vr && vr->GetVectorArray() && !vectors->AddGrow(*vr->GetVectorArray())) return false;
        return true;
    }
    // Appends separate triangles (three points each, coinciding points
    // merged) with their elements and the values asked for; false when an
    // allocation fails.
    bool AddTriangles(VTVectorArray& triPoints, const VTIntArray& triElements, const VTFloatArray* triColours,
                      const VTVectorArray* triVectors) {
        const int n = triPoints.GetNumItems();
        VTIntArray corners;
        if (!corners.SetSequence(n, 0)) return false;
        VTRemoveDuplicatedNodes(corners.GetData(), n, triPoints.GetData(), n);
        const int pointOffset = points.GetNumItems();
        const int connectOffset = connects.GetNumItems();
        if (!points.AddGrow(triPoints)) return false;
        const int numTriangles = triElements.GetNumItems();
        if (!Reserve(connects, n) || !Reserve(*starts, numTriangles) || !Reserve(*polygonElements, numTriangles))
            return false;
        for (int i = 0; i < n; i++)
            if (!connects.Add(corners[i] + pointOffset)) return false;
        for (int t = 0; t < triElements.GetNumItems(); t++) {
            if (!starts->Add(connectOffset + 3 * t) || !polygonElements->Add(triElements[t])) return false;
        }
        if (triColours && !scalars->AddGrow(*triColours)) return false;
        if (triVectors && !vectors->AddGrow(*triVectors)) return false;
        return true;
    }
    // The iso volume's part, taking over the faces and (when asked for and
    // gathered) the values; null, with the error reported, when an
    // allocation fails.
    VTPart* MakePart(bool withScalars, int mapping, const VTResultID& scalarID, bool withVectors,
                     const VTResultID& vectorID);

    VTVectorArray points;
    VTIntArray connects;
    VTIntArray* starts = nullptr;
    VTIntArray* polygonElements = nullptr;
    VTFloatArray* scalars = nullptr;
    VTVectorArray* vectors = nullptr;
};

VTPart* IsoVolumeFaces::MakePart(bool withScalars, int mapping, const VTResultID& scalarID, bool withVectors,
                                 const VTResultID& vectorID) {
    VTPart* part = VTNew<VTPart>((VTubyte)4);
    VTPartIFS* partIFS = VTNew<VTPartIFS>();
    VTNodes* partNodes = VTNew<VTNodes>(false, false);
    VTDisplayNodes* displayNodes = VTNew<VTDisplayNodes>();
    auto partFailure = [&](int line) -> VTPart* {
        delete part;
        VTRefCountClass::Release(partIFS);
        VTRefCountClass::Release(partNodes);
        VTRefCountClass::Release(displayNodes);
        return IsoVolumeAllocFailure(line);
    };
    if (!part || !partIFS || !partNodes || !displayNodes || !partNodes->CopyCoordinates(points))
        return partFailure(__LINE__);

    if (withScalars && scalars->GetNumItems() > 0) {
        VTPartScalarResult* result =
            TakeOverValues<VTPartScalarResult, VTDataPartScalarResult>(scalars, mapping, scalarID);
        if (!result) return partFailure(__LINE__);
        part->SetPartScalarResult(result);
    }
    if (withVectors && vectors->GetNumItems() > 0) {
        VTPartVectorResult* result = TakeOverValues<VTPartVectorResult, VTDataPartVectorResult>(vectors, 1, vectorID);
        if (!result) return partFailure(__LINE__);
        if (part->AddVectorResult(result) < 0) {
            VTRefCountClass::Release(result);
            return partFailure(__LINE__);
        }
    }

    partIFS->AdoptConnects(connects);
    partIFS->SetPolygonStartArray(starts);
    starts = nullptr;
    partIFS->SetPolygonElementArray(polygonElements);
    polygonElements = nullptr;
    if (!partIFS->ComputePolygonSizes()) return partFailure(__LINE__);
    part->SetPartIFS(partIFS);
    partIFS = nullptr;
    displayNodes->SetNodes(partNodes);
    partNodes = nullptr;
    part->SetNodes(displayNodes);
    VTDisplayNodes* held = displayNodes;
    displayNodes = nullptr;
    part->GetPartIFS()->ComputeNormals(held, false, nullptr, FLT_MAX);
    return part;
}

}  // namespace

bool VTDataFEMPart::GenerateIntersectionPolygons(const VTSurfaceIntersector& intersector,
                                                 const VTUbyteArray* elementFlags, VTubyte flagMask, VTubyte flagValue,
                                                 VTVectorArray& points, VTIntArray& connects,
                                                 VTUbyteArray& polygonSizes, VTIntArray& polygonElements,
                                                 VTFloatArray* scalarOut, VTVectorArray* vectorOut,
                                                 VTFloatArray* secondOut) const {
    if (!m_pElements) return true;
    return VTIntersectionSurface::GeneratePolygons(*m_pElements, intersector, elementFlags, flagMask, flagValue, points,
                                                   connects, polygonSizes, polygonElements, scalarOut, vectorOut,
                                                   secondOut);
}

int VTDataFEMPart::AddElementIntersectionPolygon(const VTSurfaceIntersector& intersector, int element, int numCutEdges,
                                                 int edgeMask, VTIntersectionChunk& chunk) const {
    if (!m_pElements) return 0;
    return VTIntersectionSurface::AddElementPolygon(*m_pElements, intersector, element, numCutEdges, edgeMask, chunk);
}

bool VTDataFEMPart::ComputeIsoVolumeBoundary(const VTNodes& nodes, int rangeMode, float minimum, float maximum,
                                             int valueMapping, const VTFloatArray* rangeValues,
                                             const VTFloatArray* colourValues, const VTVectorArray* vectors,
                                             VTVectorArray& pointsOut, VTFloatArray* colourOut,
                                             VTVectorArray* vectorsOut, VTIntArray& elementsOut) const {
    const VTVectorArray* coordinates = nodes.GetCoordinates();
    if (!m_pElements || !coordinates) return pointsOut.GetNumItems() > 0;
    return VTIntersectionSurface::ComputeIsoVolumeBoundary(*m_pElements, *coordinates, rangeMode, minimum, maximum,
                                                           valueMapping, rangeValues, colourValues, vectors, pointsOut,
                                                           colourOut, vectorsOut, elementsOut);
}

void VTDataFEMPart::InterpolateAtEdgeValue(VTVector& pointOut, int valueMapping, const VTFloatArray& values,
                                           const VTNodes& nodes, int element, int nodeA, int nodeB, float bound,
                                           const VTFloatArray* colourValues, float* colourOut,
                                           const VTVectorArray* vectors, VTVector* vectorOut) const {
    const VTVectorArray* coordinates = nodes.GetCoordinates();
    if (!coordinates || nodeA < 0 || nodeB < 0 || nodeA >= coordinates->GetNumItems() ||
        nodeB >= coordinates->GetNumItems()) {
        pointOut = VTUndefinedVector;
        if (colourOut) *colourOut = FLT_MAX;
        if (vectorOut) *vectorOut = VTUndefinedVector;
        return;
    }
    VTIntersectionSurface::InterpolateAtEdgeValue(pointOut, valueMapping, values, *coordinates, element, nodeA, nodeB,
                                                  bound, colourValues, colourOut, vectors, vectorOut);
}

bool VTDataFEMPart::ComputeIntersectionSurface(VTPart* target, const VTSurfaceIntersector& intersector,
                                               const VTUbyteArray* elementFlags, VTubyte flagMask, VTubyte flagValue) {
    if (!target) return false;
    VTTraceTimer timer("VTDataFEMPart::ComputeIntersectionSurface()");
    timer.Mark("starting");

    VTFloatArray* scalars = nullptr;
    VTFloatArray* seconds = nullptr;
    VTVectorArray* vectors = nullptr;
    VTVectorArray* points = nullptr;  // the part's nodes take it over
    VTIntArray connects;
    VTUbyteArray polygonSizes;
    VTIntArray polygonElements;
    VTPartIFS* partIFS = nullptr;
    VTNodes* nodes = nullptr;
    VTDisplayNodes* displayNodes = nullptr;
    const int mappingA = intersector.GetMappingA();

    auto fail = [&](int line) {
        delete points;
        delete scalars;
        delete seconds;
        delete vectors;
        VTRefCountClass::Release(partIFS);
        VTRefCountClass::Release(nodes);
        VTRefCountClass::Release(displayNodes);
        return VTAllocError("VTDataFEMPart::ComputeIntersectionSurface()", kGeometrySource, line);
    };

    if (!(points = VTNew<VTVectorArray>())) return fail(__LINE__);
    if (intersector.GetValuesA() && !(scalars = VTNew<VTFloatArray>())) return fail(__LINE__);
    if (intersector.GetValuesB() && !(seconds = VTNew<VTFloatArray>())) return fail(__LINE__);
    if (intersector.GetVectors() && !(vectors = VTNew<VTVectorArray>())) return fail(__LINE__);

    if (!GenerateIntersectionPolygons(intersector, elementFlags, flagMask, flagValue, *points, connects, polygonSizes,
                                      polygonElements, scalars, vectors, seconds))
        return fail(__LINE__);
    timer.PrintLapMs("find intersects and generate surface", true);

    const int numPolygons = polygonSizes.GetNumItems();
    if (numPolygons == 0) {
        delete points;
        delete scalars;
        delete seconds;
        delete vectors;
        return false;
    }

    // The face set takes over the compacted polygons.
    partIFS = VTNew<VTPartIFS>();
    nodes = VTNew<VTNodes>(false, false);
    std::unique_ptr<VTIntArray> starts(VTNew<VTIntArray>()), keptElements(VTNew<VTIntArray>());
    if (!partIFS || !nodes || !starts || !keptElements ||
        !CompactPolygons(connects, polygonSizes, polygonElements, mappingA, scalars, *starts, *keptElements))
        return fail(__LINE__);
    nodes->SetCoordinates(points);
    points = nullptr;
    partIFS->AdoptConnects(connects);
    partIFS->SetPolygonStartArray(starts.release());
    partIFS->SetPolygonElementArray(keptElements.release());
    if (!partIFS->ComputePolygonSizes()) return fail(__LINE__);
    VTIFS* ifs = partIFS->GetIFS();
    timer.PrintLapMs("copy nodes and build IFS", true);
    if (ifs->GetNumPolygons() == 0) {
        // Every polygon collapsed when its points merged: no surface either.
        delete scalars;
        delete seconds;
        delete vectors;
        VTRefCountClass::Release(partIFS);
        VTRefCountClass::Release(nodes);
        return false;
    }

    displayNodes = VTNew<VTDisplayNodes>();
    if (!displayNodes) return fail(__LINE__);
    displayNodes->SetNodes(nodes);  // the display nodes hold it now
    nodes = nullptr;
    target->SetNodes(displayNodes);
    target->SetPartIFS(partIFS);
    VTDisplayNodes* held = displayNodes;
    displayNodes = nullptr;
    partIFS = nullptr;
    if (target->GetKind() == VT_INTERSECTOR_PLANE) {
        VTVector normal;
        intersector.GetNormal(normal);
        normal.Normalize();
        if (!held->SetConstantNormals(normal, target->GetNumPolygons())) return fail(__LINE__);
    } else {
        target->GetPartIFS()->ComputeNormals(held, false, nullptr, FLT_MAX);
    }

    if (!AttachCutResults(target, intersector, scalars, seconds, vectors)) return fail(__LINE__);
    timer.PrintElapsedMs("total");
    return true;
}

VTPart* VTDataFEMPart::CreateCutPlanePart(const VTCutPlaneSettings& settings, int scalarMapping, VTNodes* nodes,
                                          const VTUbyteArray* elementFlags, VTFloatArray* scalarValues,
                                          VTVectorArray* vectors, int secondMapping, VTFloatArray* secondValues) {
    if (GetNumNodes() < 1 || !nodes || !nodes->GetCoordinates()) return nullptr;
    VTBoundingBox box;
    const VTBoundingBox* cached = CachedBox(*nodes, box);
    VTPlaneIntersector* intersector = VTNew<VTPlaneIntersector>(
        settings, scalarValues, scalarMapping, vectors, secondValues, secondMapping, nodes->GetCoordinates(), cached);
    return IntersectionPart(*this, intersector, VT_INTERSECTOR_PLANE, settings, elementFlags,
                            "VTDataFEMPart::CreateCutPlanePart()", __LINE__);
}

VTPart* VTDataFEMPart::CreateIsoSurfacePart(const VTIsoSurfaceSettings& settings, int scalarMapping, VTNodes* nodes,
                                            VTFloatArray* isoValues, const VTUbyteArray* elementFlags,
                                            VTFloatArray* scalarValues, VTVectorArray* vectors, int secondMapping,
                                            VTFloatArray* secondValues) {
    if (GetNumNodes() < 1 || !nodes || !nodes->GetCoordinates() || !isoValues) return nullptr;
    if (!scalarValues) scalarValues = isoValues;
    VTBoundingBox box;
    const VTBoundingBox* cached = CachedBox(*nodes, box);
    VTIsoSurfaceIntersector* intersector =
        VTNew<VTIsoSurfaceIntersector>(settings, isoValues, scalarValues, scalarMapping, vectors, secondValues,
                                       secondMapping, nodes->GetCoordinates(), cached);
    return IntersectionPart(*this, intersector, VT_INTERSECTOR_ISO_SURFACE, settings, elementFlags,
                            "VTDataFEMPart::CreateIsoSurfacePart()", __LINE__);
}

VTPart* VTDataFEMPart::CreateIsoVolumePart(const VTIsoVolumeSettings& settings, int mode, int mapping, VTNodes& nodes,
                                           VTFloatArray* isoValues, const VTUbyteArray* elementFlags,
                                           VTFloatArray* mappedValues, VTVectorArray* vectors) {
    VTVectorArray* coordinates = nodes.GetCoordinates();
    if (GetNumNodes() < 1 || !isoValues || !coordinates) return nullptr;

    VTResultID mappedID = settings.GetMapScalarResultID();
    if (mappedID.resultID == -1) mappedID = settings.GetIsoScalarResultID();
    const bool withScalars = mappedID.resultID != -1;
    const bool withVectors = settings.GetMapVectorResultID().resultID != -1;
    // The colours come from the mapped result, else from the iso result
    // itself (its pair stands in for the mapped one above).
    VTFloatArray* colours = mappedValues ? mappedValues : isoValues;

    VTIsoSurfaceSettings isoSettings;
    isoSettings.SetID(settings.GetID());
    isoSettings.SetIsoScalarResultID(settings.GetIsoScalarResultID());
    isoSettings.SetMapScalarResultID(mappedID);
    isoSettings.SetMapVectorResultID(settings.GetMapVectorResultID());
    isoSettings.SetSetFilter(settings.GetSetFilterMask(), settings.GetSetFilterValue());

    IsoVolumeFaces faces;
    if (!faces.Alloc()) return IsoVolumeAllocFailure(__LINE__);

    VTBoundingBox box;
    const VTBoundingBox* cached = CachedBox(nodes, box);
    if (mode == 1) {
        const float bounds[2] = {settings.GetMinIsoValue(), settings.GetMaxIsoValue()};
        for (float bound : bounds) {
            isoSettings.SetIsoValue(bound);
            VTIsoSurfaceIntersector intersector(isoSettings, isoValues, colours, mapping, vectors, nullptr, 99,
                                                coordinates, cached);
            VTPart surface((VTubyte)VT_INTERSECTOR_ISO_SURFACE);
            if (!ComputeIntersectionSurface(&surface, intersector, elementFlags, isoSettings.GetSetFilterMask(),
                                            isoSettings.GetSetFilterValue()))
                continue;  // this bounding surface is left out
            if (!faces.AddSurface(surface)) return IsoVolumeAllocFailure(__LINE__);
        }
    }

    // The part's boundary inside the range, as separate triangles.
    VTVectorArray triPoints;
    VTFloatArray triColours;
    VTVectorArray triVectors;
    VTIntArray triElements;
    if (ComputeIsoVolumeBoundary(nodes, mode, settings.GetMinIsoValue(), settings.GetMaxIsoValue(), mapping, isoValues,
                                 colours, vectors, triPoints, &triColours, vectors ? &triVectors : nullptr,
                                 triElements) &&
        !faces.AddTriangles(triPoints, triElements, withScalars ? &triColours : nullptr,
                            withVectors && vectors ? &triVectors : nullptr))
        return IsoVolumeAllocFailure(__LINE__);

    if (faces.connects.GetNumItems() == 0) return nullptr;
    return faces.MakePart(withScalars, mapping, mappedID, withVectors, settings.GetMapVectorResultID());
}
