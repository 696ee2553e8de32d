// Intersection surfaces and iso-volume boundaries.
//
// A cut plane or an iso surface through one finite-element part is built by
// intersecting every element with the cutting surface of an intersector
// (VTOSurfaceIntersector.h), joining the polygons of all elements into one
// face set with its own nodes and carrying the results that colour it. The
// builders are members of VTDataFEMPart; the element-level work below only
// needs the part's elements, so the part's members hand it their elements.
//
// The elements are classified and cut in ranges on the worker threads, each
// range into its own place in buffers sized by a first counting pass (one bit
// per element marks the cut ones); coinciding cut points are then merged on
// the threads too, in buckets of nearest element nodes (points of different
// nodes never merge), each bucket taking its points in element order, and
// the merged points are numbered by a running count over the ranges. So the
// result is the same for every thread count, memory stays proportional to the
// cut polygons' vertices plus a bit per element, and the work is linear in
// the model size.
#pragma once

#include "VTOArray.h"
#include "VTODefs.h"
#include "VTOVector.h"

class VTDataFEMElements;
class VTSurfaceIntersector;

// A buffer that elements are cut into (AddElementPolygon; the builder sizes
// one for all its polygons). Every polygon vertex is a new chunk point; the
// connectivity of a polygon lists its own points.
class VTIntersectionChunk {
public:
    VTIntersectionChunk();
    ~VTIntersectionChunk();
    VTIntersectionChunk(const VTIntersectionChunk&) = delete;
    VTIntersectionChunk& operator=(const VTIntersectionChunk&) = delete;

    // Sizes the arrays for a batch (the optional value arrays only when
    // asked for); false when an allocation fails.
    bool Size(int numPolygons, int numPoints, bool withScalar, bool withVector, bool withSecond);
    // Empties every array, keeping the storage.
    void Empty();

    VTVectorArray points;
    VTIntArray nearestNodes;  // per point: the element node nearer to it
    VTIntArray connects;      // per polygon vertex: its point
    VTUbyteArray polygonSizes;
    VTIntArray polygonElements;  // per polygon: its source element
    VTFloatArray* scalars;       // per point, or null
    VTVectorArray* vectors;      // per point, or null
    VTFloatArray* seconds;       // per point, or null
};

// The element-level builders behind VTDataFEMPart::GenerateIntersectionPolygons,
// VTDataFEMPart::AddElementIntersectionPolygon, VTDataFEMPart::ComputeIsoVolumeBoundary
// and VTDataFEMPart::InterpolateAtEdgeValue.
namespace VTIntersectionSurface {

// Cuts every element that passes the flag filter ((flags[e] & mask) ==
// value, or no flags) and appends the merged polygons to the outputs. The
// optional value outputs are filled when given: the scalar per output point
// (scalar mapping per node), per polygon (per element) or per polygon vertex
// (per element node); the second scalar and the vectors per output point.
bool GeneratePolygons(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector,
                      const VTUbyteArray* elementFlags, VTubyte mask, VTubyte value, VTVectorArray& points,
                      VTIntArray& connects, VTUbyteArray& polygonSizes, VTIntArray& polygonElements,
                      VTFloatArray* scalarOut, VTVectorArray* vectorOut, VTFloatArray* secondOut);

// Appends one element's cut polygon to the chunk: its vertex count, or -1
// when an append failed. Fewer than two cut edges add nothing.
int AddElementPolygon(const VTDataFEMElements& elements, const VTSurfaceIntersector& intersector, int element,
                      int numCutEdges, int edgeMask, VTIntersectionChunk& chunk);

// The outer faces of the region whose values lie in [minimum, maximum], as
// separate triangles (three new points each) with their elements, colour
// values and vectors. See VTDataFEMPart::ComputeIsoVolumeBoundary.
bool ComputeIsoVolumeBoundary(const VTDataFEMElements& elements, const VTVectorArray& nodes, int rangeMode,
                              float minimum, float maximum, int valueMapping, const VTFloatArray* rangeValues,
                              const VTFloatArray* colourValues, const VTVectorArray* vectors, VTVectorArray& pointsOut,
                              VTFloatArray* colourOut, VTVectorArray* vectorsOut, VTIntArray& elementsOut);

// The point on the edge a-b where the values reach the bound, with the
// colour value and the vector interpolated alike (when asked for).
void InterpolateAtEdgeValue(VTVector& pointOut, int valueMapping, const VTFloatArray& values,
                            const VTVectorArray& nodes, int element, int nodeA, int nodeB, float bound,
                            const VTFloatArray* colourValues, float* colourOut, const VTVectorArray* vectors,
                            VTVector* vectorOut);

}  // namespace VTIntersectionSurface
