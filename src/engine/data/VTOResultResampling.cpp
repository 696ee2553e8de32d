// Result resampling onto derived parts, and the result holders of drawable
// parts that the data model fills.
//
// A drawable part that does not share the nodes of its finite-element part
// (a cut or iso surface, a reduced level-of-detail part) is coloured by
// sampling the part's results at its display nodes: the element holding each
// display node is found and the source values are interpolated there.
#include <cfloat>

#include "VTOBBTree.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOVector.h"

// ===========================================================================
// Resampling

namespace {

const char* const kSource = "VTODataFEMGeometry";
const int kMaxInterpolationNodes = 16;

// Inverse-distance interpolation at x over the element's first (at most 16)
// nodes; the values are taken per node (valueIndex = node) or per element
// node (valueIndex = connectivity position). FLT_MAX when a value is missing.
float InterpolateScalar(const VTVector& x, const VTVector* coords, int numCoords, const int* nodes, int numNodes,
                        int firstConnect, const VTFloatArray& values, bool perElementNode) {
    VTVector positions[kMaxInterpolationNodes];
    float local[kMaxInterpolationNodes];
    int indices[kMaxInterpolationNodes];
    const int n = numNodes < kMaxInterpolationNodes ? numNodes : kMaxInterpolationNodes;
    for (int i = 0; i < n; i++) {
        const int node = nodes[i];
        const int valueIndex = perElementNode ? firstConnect + i : node;
        if (node < 0 || node >= numCoords || valueIndex < 0 || valueIndex >= values.GetNumItems()) return FLT_MAX;
        positions[i] = coords[node];
        local[i] = values[valueIndex];
        indices[i] = i;
    }
    float result = FLT_MAX;
    VTInterpolateInverseDistance(positions, indices, n, local, nullptr, 1, &x, &result, nullptr);
    return result;
}

VTVector InterpolateVector(const VTVector& x, const VTVector* coords, int numCoords, const int* nodes, int numNodes,
                           const VTVectorArray& vectors) {
    VTVector positions[kMaxInterpolationNodes];
    VTVector local[kMaxInterpolationNodes];
    int indices[kMaxInterpolationNodes];
    const int n = numNodes < kMaxInterpolationNodes ? numNodes : kMaxInterpolationNodes;
    for (int i = 0; i < n; i++) {
        const int node = nodes[i];
        if (node < 0 || node >= numCoords || node >= vectors.GetNumItems()) return VTUndefinedVector;
        positions[i] = coords[node];
        local[i] = vectors[node];
        indices[i] = i;
    }
    VTVector result = VTUndefinedVector;
    VTInterpolateInverseDistance(positions, indices, n, nullptr, local, 1, &x, nullptr, &result);
    return result;
}

// The value of a scalar source at x in element e, by the source's mapping.
float SampleScalar(const VTDataPartScalarResult& source, const VTDataFEMElements& elements, int e, const VTVector& x,
                   const VTVector* coords, int numCoords) {
    const VTFloatArray* values = source.GetValueArray();
    if (!values) return FLT_MAX;
    const int start = elements.GetElementNodeStart(e);
    const int* nodes = elements.GetConnects().GetData() + start;
    const int numNodes = elements.GetNumElementNodes(e);
    switch (source.GetMapping()) {
        case 1: return InterpolateScalar(x, coords, numCoords, nodes, numNodes, start, *values, false);
        case 2: return e < values->GetNumItems() ? (*values)[e] : FLT_MAX;
        case 3: return InterpolateScalar(x, coords, numCoords, nodes, numNodes, start, *values, true);
        default: return FLT_MAX;
    }
}

}  // namespace

bool VTDataFEMPart::ResampleResults(VTPart* drawable, const VTMatrix4* matrix, const VTDataPartScalarResult* scalar,
                                    const VTDataPartScalarResult* second, const VTDataPartVectorResult* vector,
                                    VTNodes* sourceNodes) {
    if (!drawable) return false;
    const int n = drawable->GetNumNodes();
    if (!m_pElements || m_pElements->GetNumElements() < 1) return false;
    auto allocFailure = [](int line) { return VTAllocError("VTDataFEMPart::ResampleResults()", kSource, line); };

    // The targets, created when missing and sized to the display nodes.
    VTDataPartScalarResult* scalarTarget = nullptr;
    VTDataPartScalarResult* secondTarget = nullptr;
    VTDataPartVectorResult* vectorTarget = nullptr;
    if (scalar) {
        VTPartScalarResult* holder = drawable->GetPartScalarResult();
        if (!holder) {
            holder = VTNew<VTPartScalarResult>();
            if (!holder) return allocFailure(__LINE__);
            drawable->SetPartScalarResult(holder);
        }
        scalarTarget = holder->GetDataResult();
        if (!scalarTarget) {
            scalarTarget = VTNew<VTDataPartScalarResult>();
            if (!scalarTarget) return allocFailure(__LINE__);
            scalarTarget->SetMapping(1);
            holder->SetDataResult(scalarTarget);
        }
        if (scalarTarget->GetNumValues() != n && !scalarTarget->SetNumResults(n, true)) return allocFailure(__LINE__);
        scalarTarget->SetMapping(1);  // one sampled value per display node
    }
    if (second) {
        VTPartContourLines* holder = drawable->GetPartContourLines();
        if (!holder) {
            holder = VTNew<VTPartContourLines>();
            if (!holder) return allocFailure(__LINE__);
            drawable->SetPartContourLines(holder);
        }
        secondTarget = holder->GetDataResult();
        if (!secondTarget) {
            secondTarget = VTNew<VTDataPartScalarResult>();
            if (!secondTarget) return allocFailure(__LINE__);
            secondTarget->SetMapping(1);
            holder->SetDataResult(secondTarget);
        }
        if (secondTarget->GetNumValues() != n && !secondTarget->SetNumResults(n, true)) return allocFailure(__LINE__);
        secondTarget->SetMapping(1);  // one sampled value per display node
    }
    if (vector) {
        VTPartVectorResult* holder = drawable->GetVectorResult(0);
        if (!holder) {
            holder = VTNew<VTPartVectorResult>();
            if (!holder) return allocFailure(__LINE__);
            if (drawable->AddVectorResult(holder) < 0) {
                delete holder;
                return allocFailure(__LINE__);
            }
        }
        vectorTarget = holder->GetDataResult();
        if (!vectorTarget) {
            vectorTarget = VTNew<VTDataPartVectorResult>();
            if (!vectorTarget) return allocFailure(__LINE__);
            vectorTarget->SetMapping(1);
            holder->SetDataResult(vectorTarget);
        }
        // New vectors are undefined until sampled, like new scalars.
        if (vectorTarget->GetNumVectors() != n && !vectorTarget->SetNumVectors(n, true)) return allocFailure(__LINE__);
        vectorTarget->SetMapping(1);
    }

    const VTDisplayNodes* displayNodes = drawable->GetDisplayNodes();
    const VTVectorArray* displayCoords = displayNodes ? displayNodes->GetNodeArray() : nullptr;
    if (!displayCoords) return false;
    VTNodes* source = sourceNodes ? sourceNodes : m_pNodes;
    const VTVectorArray* sourceArray = source ? source->GetCoordinates() : nullptr;
    if (!sourceArray) return false;
    const VTVector* sourceCoords = sourceArray->GetData();
    const int numSourceCoords = sourceArray->GetNumItems();

    // The element of every display node: through the search tree when it
    // covers the source positions, else by scanning the elements.
    VTIntArray located;
    const VTAABBFEMPartElementsTree* tree = (source == m_pNodes) ? m_pSearchTree : nullptr;
    if (!tree) {
        // The location skips every point outside the node set's cached box:
        // a box not yet measured (or out of date, as after a displacement)
        // is measured first, else no display node would find its element.
        VTBoundingBox box;
        if (!source->GetCachedBoundingBox(&box) || box.dirty) source->ComputeBoundingBox();
        if (!m_pElements->LocateElements(*displayCoords, matrix, *source, &located)) return false;
    }

    const int count = n < displayCoords->GetNumItems() ? n : displayCoords->GetNumItems();
    for (int i = 0; i < count; i++) {
        VTVector x = (*displayCoords)[i];
        if (matrix) x.Transform(*matrix);
        int e = -1;
        if (tree) {
            if (!tree->FindElementContainingPoint(x, &e)) e = -1;
        } else {
            e = i < located.GetNumItems() ? located[i] : -1;
        }
        if (e < 0 || e >= m_pElements->GetNumElements()) continue;
        // The interpolation reads the element's stretch of the connectivity.
        const long long start = m_pElements->GetElementNodeStart(e);
        if (start < 0 || start + m_pElements->GetNumElementNodes(e) > m_pElements->GetConnects().GetNumItems())
            continue;

        if (scalarTarget)
            scalarTarget->SetValue(i, SampleScalar(*scalar, *m_pElements, e, x, sourceCoords, numSourceCoords));
        if (secondTarget)
            secondTarget->SetValue(i, SampleScalar(*second, *m_pElements, e, x, sourceCoords, numSourceCoords));
        if (vectorTarget && vector->GetVectorArray()) {
            vectorTarget->SetVector(
                i, InterpolateVector(x, sourceCoords, numSourceCoords, m_pElements->GetConnects().GetData() + start,
                                     m_pElements->GetNumElementNodes(e), *vector->GetVectorArray()));
        }
    }
    return true;
}
