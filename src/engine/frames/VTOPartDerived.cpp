// Parts derived from a part of a frame: the cut of a cut plane, the results
// carried onto a cut surface, and the iso surface and iso volume of a result.
// The geometry itself is computed by the FE data part; here the results of
// the frame's state are gathered, planes brought into part coordinates and
// the part's matrix passed on.
#include <cfloat>
#include <cmath>

#include "VTOCutIsoSettings.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODisplayNodes.h"
#include "VTOFrame.h"
#include "VTOFrameSet.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"
#include "VTOResultSettings.h"

namespace {

// Per-node vectors of a data vector result: its own for mapping 1, else the
// node-averaged ones.
VTVectorArray* NodeVectors(const VTDataPartVectorResult* result) {
    // A failed lookup gives null here, so callers can pass the result of a frame query without
    // checking it first.
    if (!result) return nullptr;
    return result->GetMapping() == 1 ? result->GetVectorArray() : result->GetNodeVectors();
}

// Gives null when there is no surface or the surface has no IFS; the value is passed on as the
// element flags to each data-part creation call.
const VTUbyteArray* ElementFlagsOf(const VTPartIFS* surface) {
    return surface && surface->GetIFS() ? surface->GetIFS()->GetElementFlagArray() : nullptr;
}

}  // namespace

// Gives null when there is no data part, or when the surface exists but has no polygons. It
// gathers the mapped scalar, contour and vector results of the frame, brings the plane into part
// coordinates and lets the data part cut. It then gives the cut this part's matrix and, if asked,
// bulges it by the vectors.
VTPart* VTPart::CreateCutPlanePart(const VTCutPlaneSettings& settings) const {
    if (!m_pDataPart) return nullptr;
    if (m_pPartIFS && m_pPartIFS->GetNumPolygons() < 1) return nullptr;
    const VTFrame* frame = m_pFrame;

    // Values to map.
    int scalarMapping = 99;
    VTFloatArray* scalarValues = nullptr;
    VTDataPartScalarResult* scalar = frame ? frame->GetPartScalarResult(m_partRef, settings.GetMapScalarResultID())
                                           : nullptr;
    if (scalar) {
        scalarMapping = scalar->GetMapping();
        scalarValues = scalar->GetValues(scalarMapping);
        // Falls back to the per-node values when the result's own mapping has no array or an empty
        // one, or when the settings ask for per-node values. For example, a mapping-2 result with
        // an empty array is mapped at 1.
        if (!scalarValues || scalarValues->GetNumItems() < 1 || settings.GetUsePerNodeScalar()) {
            scalarMapping = 1;
            scalarValues = scalar->GetValues(1);
        }
        if (!scalarValues) scalarMapping = 99;
    }
    // Contours use node values unless the result's mapping is 2; then its own mapping-2 values are
    // used.
    int contourMapping = 1;
    VTFloatArray* contourValues = nullptr;
    VTDataPartScalarResult* contour =
        frame ? frame->GetPartScalarResult(m_partRef, settings.GetContourLinesResultID()) : nullptr;
    if (contour) {
        if (contour->GetMapping() == 2) {
            contourMapping = 2;
            contourValues = contour->GetValues(2);
        } else {
            contourValues = contour->GetValues(1);
        }
    }
    VTVectorArray* vectors =
        frame ? NodeVectors(frame->GetPartVectorResult(m_partRef, settings.GetMapVectorResultID())) : nullptr;

    // The plane in part coordinates.
    VTCutPlaneSettings local = settings;
    VTMatrix4 matrix;
    const bool transformed = GetTransformationMatrix(&matrix);
    // The part's matrix maps part coordinates to the settings' coordinates, so its inverse brings
    // the plane into the part. The position moves as a point and the normal as a direction,
    // without translation. If inversion fails, the plane is used as given.
    if (transformed) {
        VTMatrix4 inverse;
        if (matrix.Invert(inverse)) {
            VTVector position = settings.GetPosition();
            VTVector normal = settings.GetNormal();
            position.Transform(inverse);
            normal.TransformDirection(inverse);
            local.SetPosition(position);
            local.SetNormal(normal);
        }
    }

    VTDisplayNodes* current = GetCurrentNodes(nullptr);
    VTNodes* nodes = current ? current->GetNodes() : nullptr;
    VTPart* part = m_pDataPart->CreateCutPlanePart(local, scalarMapping, nodes, ElementFlagsOf(m_pPartIFS),
                                                   scalarValues, vectors, contourMapping, contourValues);
    if (!part) return nullptr;
    // The cut is built in part coordinates, so it gets the same matrix to be drawn where the part
    // is.
    if (transformed) part->SetTransformationMatrix(&matrix);

    // Vectors as displacement: the cut bulges by the normal component.
    VTPartVectorResult* first = part->GetVectorResult(0);
    VTDisplayNodes* cutNodes = part->GetDisplayNodes();
    VTVectorArray* points = cutNodes ? cutNodes->GetNodeArray() : nullptr;
    const VTVectorArray* cutVectors = first ? NodeVectors(first->GetDataResult()) : nullptr;
    // Only when the cut has one vector per display point, so index i names the same node in both
    // arrays.
    if (settings.GetVectorsAsDisplacement() && cutVectors && points &&
        cutVectors->GetNumItems() == points->GetNumItems()) {
        // The normal is normalized so the dot product below is the length of the normal component.
        // A zero normal is left as it is, and every offset is then zero.
        VTVector n = local.GetNormal();
        const float length = n.GetLength();
        if (length > 0.0f) n = n * (1.0f / length);
        float scale = first->GetScale();
        VTFrameSet* frameSet = GetFrameSet();
        const VTVectorSettings* vs = frameSet ? frameSet->GetVectorSettings(settings.GetMapVectorResultID()) : nullptr;
        // With auto scale, the auto factor alone applies; otherwise the settings' factor times the
        // result's scale; without vector settings, the result's scale. Example: factor 2 and
        // result scale 0.5 give 1.
        if (vs) scale = vs->GetAutoScale() ? vs->GetAutoScaleFactor() : vs->GetScaleFactor() * first->GetScale();
        for (int i = 0; i < points->GetNumItems(); ++i) {
            const VTVector& v = (*cutVectors)[i];
            if (v.IsUndefined()) continue;
            // Example: v=(0,0,3), n=(0,0,1) and scale 2 move the point by 6 along z. Points whose
            // vector is undefined stay in place.
            const float along = n.x * v.x + n.y * v.y + n.z * v.z;
            (*points)[i] = (*points)[i] + n * (along * scale);
        }
        // The points have moved, so the bounding box and the surface normals are computed again.
        if (cutNodes->GetNodes()) cutNodes->GetNodes()->ComputeBoundingBox();
        if (part->GetPartIFS()) part->GetPartIFS()->ComputeNormals(cutNodes, false, nullptr, FLT_MAX);
    }
    return part;
}

// Fills target with this part's results resampled onto it. Gives false without a data part, target
// or node coordinates, or when the data part's resampling fails; target may then be partly
// changed.
bool VTPart::ResampleToCutSurface(const VTCutSurfaceSettings& settings, VTPart* target) const {
    if (!m_pDataPart || !target) return false;
    const VTFrame* frame = m_pFrame;
    const VTDataPartScalarResult* scalar =
        frame ? frame->GetPartScalarResult(m_partRef, settings.GetMapScalarResultID()) : nullptr;
    const VTDataPartScalarResult* contour =
        frame ? frame->GetPartScalarResult(m_partRef, settings.GetContourLinesResultID()) : nullptr;
    const VTDataPartVectorResult* vector =
        frame ? frame->GetPartVectorResult(m_partRef, settings.GetMapVectorResultID()) : nullptr;

    // The settings' transformation is combined with the part's own matrix. A product equal to the
    // identity is passed as null.
    VTMatrix4 transformation = settings.GetTransformation();
    VTMatrix4 own;
    if (GetTransformationMatrix(&own)) {
        VTMatrix4 product;
        VTMatrix4::Multiply(transformation, own, product);
        transformation = product;
    }
    const VTMatrix4* matrix = transformation.IsIdentity() ? nullptr : &transformation;

    VTDisplayNodes* current = GetCurrentNodes(nullptr);
    VTNodes* nodes = current ? current->GetNodes() : nullptr;
    if (!nodes || !nodes->GetCoordinates()) return false;
    if (!m_pDataPart->ResampleResults(target, matrix, scalar, contour, vector, nodes)) return false;

    // Each result created on the target is tagged with the ID it was taken from in the settings.
    if (target->GetPartScalarResult()) target->GetPartScalarResult()->SetResultID(settings.GetMapScalarResultID());
    if (target->GetPartContourLines()) target->GetPartContourLines()->SetResultID(settings.GetContourLinesResultID());
    if (target->GetVectorResult(0)) target->GetVectorResult(0)->SetResultID(settings.GetMapVectorResultID());
    return true;
}

// Needs the data part, the frame and the iso result. A surface without polygons gives null, as in
// the cut plane.
VTPart* VTPart::ComputeIsoSurfacePart(const VTIsoSurfaceSettings& settings) const {
    if (!m_pDataPart || !m_pFrame) return nullptr;
    if (m_pPartIFS && m_pPartIFS->GetNumPolygons() < 1) return nullptr;
    VTDataPartScalarResult* iso = m_pFrame->GetPartScalarResult(m_partRef, settings.GetIsoScalarResultID());
    if (!iso) return nullptr;
    int mapping = 0;
    VTFloatArray* isoValues = nullptr;
    // Node values, or mapping 1, put the iso values at the nodes; mapping 2 or 3 uses the result's
    // own values. Any other mapping leaves isoValues null, and the method gives null.
    if (iso->GetNodeValues() || iso->GetMapping() == 1) {
        mapping = 1;
        isoValues = iso->GetValues(1);
    } else if (iso->GetMapping() == 2 || iso->GetMapping() == 3) {
        mapping = iso->GetMapping();
        isoValues = iso->GetValues(mapping);
    }
    if (!isoValues) return nullptr;
    VTDataPartScalarResult* mapped = m_pFrame->GetPartScalarResult(m_partRef, settings.GetMapScalarResultID());
    // The mapped result is read at the iso mapping so both arrays are indexed alike; it is null if
    // the result has no values there.
    VTFloatArray* mappedValues = mapped ? mapped->GetValues(mapping) : nullptr;
    VTDataPartScalarResult* third = m_pFrame->GetPartScalarResult(m_partRef, settings.GetContourLinesResultID());
    int thirdMapping = 99;
    VTFloatArray* thirdValues = nullptr;
    // The contour result prefers node values, then its own values at mapping 2; otherwise 99 and
    // no values.
    if (third && third->GetValues(1)) {
        thirdMapping = 1;
        thirdValues = third->GetValues(1);
    } else if (third && third->GetMapping() == 2) {
        thirdMapping = 2;
        thirdValues = third->GetValues(2);
    }
    VTVectorArray* vectors = NodeVectors(m_pFrame->GetPartVectorResult(m_partRef, settings.GetMapVectorResultID()));
    VTDisplayNodes* current = GetCurrentNodes(nullptr);
    VTPart* part = m_pDataPart->CreateIsoSurfacePart(settings, mapping, current ? current->GetNodes() : nullptr,
                                                     isoValues, ElementFlagsOf(m_pPartIFS), mappedValues, vectors,
                                                     thirdMapping, thirdValues);
    VTMatrix4 matrix;
    // The surface is built in part coordinates and gets the part's matrix.
    if (part && GetTransformationMatrix(&matrix)) part->SetTransformationMatrix(&matrix);
    return part;
}

// Like the iso surface, but the current nodes are required, since they are passed by reference.
VTPart* VTPart::ComputeIsoVolumePart(const VTIsoVolumeSettings& settings) const {
    if (!m_pDataPart || !m_pFrame) return nullptr;
    if (m_pPartIFS && m_pPartIFS->GetNumPolygons() < 1) return nullptr;
    VTDataPartScalarResult* iso = m_pFrame->GetPartScalarResult(m_partRef, settings.GetIsoScalarResultID());
    if (!iso) return nullptr;
    // A result at mapping 2 is used at 2; every other mapping is read at the nodes.
    const int mode = iso->GetMapping() == 2 ? 2 : 1;
    VTFloatArray* isoValues = iso->GetValues(mode);
    if (!isoValues) return nullptr;
    VTDataPartScalarResult* mapped = m_pFrame->GetPartScalarResult(m_partRef, settings.GetMapScalarResultID());
    VTVectorArray* vectors = NodeVectors(m_pFrame->GetPartVectorResult(m_partRef, settings.GetMapVectorResultID()));
    VTDisplayNodes* current = GetCurrentNodes(nullptr);
    VTNodes* nodes = current ? current->GetNodes() : nullptr;
    if (!nodes) return nullptr;
    VTPart* part = m_pDataPart->CreateIsoVolumePart(settings, mode, 1, *nodes, isoValues, ElementFlagsOf(m_pPartIFS),
                                                    mapped ? mapped->GetValues(1) : nullptr, vectors);
    VTMatrix4 matrix;
    if (part && GetTransformationMatrix(&matrix)) part->SetTransformationMatrix(&matrix);
    return part;
}
