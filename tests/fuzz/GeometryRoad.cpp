// The geometry road of the fuzz targets (see GeometryRoad.h).
#include "GeometryRoad.h"

#include <cfloat>
#include <cmath>
#include <memory>
#include <sstream>
#include <vector>

#include "FuzzInput.h"
#include "VTOBBTree.h"
#include "VTOBoundingBox.h"
#include "VTOCutIsoSettings.h"
#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTODataSets.h"
#include "VTODisplayNodes.h"
#include "VTOElementNodeTest.h"
#include "VTOElementQueries.h"
#include "VTOIFSGeometry.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPartResults.h"

namespace vornfuzz {

namespace {

// Releases a counted engine object when it goes.
template <class T>
struct Counted {
    // The holder adds a count of its own to the pointer it is given, so an object that arrives
    // already counted once (as DecodeGeometry returns it) must be released once by the caller
    // after wrapping, leaving the holder's count as the only one.
    explicit Counted(T* p = nullptr) : ptr(p) { VTRefCountClass::AddRef(ptr); }
    // The count is dropped when the holder leaves scope, so every early return of the road still
    // releases the engine objects it made.
    ~Counted() { VTRefCountClass::Release(ptr); }
    // Copies are deleted because a copy would not add a count, yet both destructors would release
    // one.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    T* operator->() const { return ptr; }
    T* ptr;
};

// True only when no component is infinite or NaN; the checks below use it to tell whether a found
// element rests on real coordinates.
bool Finite(const VTVector& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Collects the first failure.
class Findings {
public:
    // The parts are streamed into one message by a fold expression; only the first call keeps its
    // text, so the report names the earliest wrong answer in road order and later ones are
    // dropped.
    template <class... T>
    void Fail(const T&... parts) {
        if (!m_text.empty()) return;
        std::ostringstream s;
        (s << ... << parts);
        m_text = s.str();
    }
    // Empty means that no check failed.
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};

// A node test that checks the node indices it is handed and selects by a
// coordinate bound.
class BoundTest : public VTElementNodeTest {
public:
    // The findings are held by reference, so they must outlive the test; in RunRoadOnPart both are
    // locals of the same call.
    BoundTest(float bound, Findings& findings) : m_bound(bound), m_findings(findings) {}
    // Each index is checked against the coordinate count before its coordinate is read; an index
    // out of range is recorded and rejects the element. The element is selected at the first node
    // whose x exceeds the bound: with bound 2 and node x values 1 and 3, it returns true at the
    // second node, and the nodes after that are not checked.
    bool TestNodes(const VTVectorArray& coordinates, const int* piNodes, int iNumNodes) override {
        for (int i = 0; i < iNumNodes; i++) {
            if (piNodes[i] < 0 || piNodes[i] >= coordinates.GetNumItems()) {
                m_findings.Fail("node test handed node ", piNodes[i], " of ", coordinates.GetNumItems());
                return false;
            }
            if (coordinates[piNodes[i]].x > m_bound) return true;
        }
        return false;
    }

private:
    float m_bound;
    Findings& m_findings;
};

void ReadFloats(FuzzInput& in, int n, VTFloatArray& out)
{
    // The array is emptied first, so the n values read in order are its whole content; n = 0
    // leaves it empty.
    out.Resize(0);
    for (int i = 0; i < n; i++) out.Set(i, in.Float());
}

void ReadVectors(FuzzInput& in, int n, VTVectorArray& out)
{
    out.Resize(0);
    for (int i = 0; i < n; i++) {
        // Reading into named locals fixes the input order x, y, z; three in.Float() calls passed
        // straight as constructor arguments would be read in an unspecified order.
        const float x = in.Float(), y = in.Float(), z = in.Float();
        out.Set(i, VTVector(x, y, z));
    }
}

// The element that a plain scan finds for a point, as point location is
// to answer it: the first element in order whose packed stretch lies in the
// connectivity and the coordinates, whose box holds the point and whose
// inside test passes.
int ExpectedLocation(const VTDataFEMElements& elements, const VTVectorArray& coords, const VTBoundingBox& nodeBox,
                     bool hasBox, const VTVector& p)
{
    // -999 is the answer expected for a point outside the nodes' box, or when no box is cached; -1
    // is the answer for a point inside the box that no element holds.
    if (!hasBox || !nodeBox.Contains(p)) return -999;
    const int numElements = elements.GetNumElements();
    const int numConnects = elements.GetConnects().GetNumItems();
    for (int e = 0; e < numElements; e++) {
        // Starts are widened to long long because they come raw from the input: a start of INT_MAX
        // followed by one of INT_MIN would overflow an int difference.
        const long long start = elements.GetElementNodeStart(e);
        // The stretch runs to the next element's start, or to the end of the connectivity for the
        // last element. With starts 0 and 4 and 6 connects, element 1 has the 2 nodes from 4 to 5.
        const long long end = e + 1 < numElements ? elements.GetElementNodeStart(e + 1) : numConnects;
        const long long n = end - start;
        // Empty, reversed or overrunning stretches are skipped, so such an element can never be
        // the expected answer.
        if (n <= 0 || start < 0 || start + n > numConnects) continue;
        const int* nodes = elements.GetConnects().GetData() + start;
        bool inRange = true;
        // Every node of the stretch must name a coordinate before any coordinate is read.
        for (long long k = 0; k < n && inRange; k++) inRange = nodes[k] >= 0 && nodes[k] < coords.GetNumItems();
        if (!inRange) continue;
        VTBoundingBox box;
        box.Reset();
        for (long long k = 0; k < n; k++) box.Include(coords[nodes[k]]);
        // The stretch's box is tested before the inside test, and points outside it are passed
        // over.
        if (!box.Contains(p)) continue;
        int face;
        // The first element in order that passes wins; the face it reports is not used.
        if (VTIsPointInElement(p, coords.GetData(), nodes, (int)n, elements.GetElementType(e), &face)) return e;
    }
    return -1;
}

// Whether the n nodes from the element's start are finite (n = -1: its
// type's node count; -2: the packed count that the searches use).
bool ElementNodesFinite(const VTDataFEMElements& elements, const VTVectorArray& coords, int e, int n = -1)
{
    const int numConnects = elements.GetConnects().GetNumItems();
    // n = -1 takes the node count of the element's type. n = -2 takes the packed stretch: with
    // starts 0 and 8 and 12 connects, element 0 has 8 nodes and element 1 has 4.
    if (n == -1) n = elements.GetNumElementNodes(e);
    if (n == -2)
        n = (e + 1 < elements.GetNumElements() ? elements.GetElementNodeStart(e + 1) : numConnects) -
            elements.GetElementNodeStart(e);
    const int* nodes = elements.GetElementNodes(e);
    for (int k = 0; k < n; k++)
        if (!Finite(coords[nodes[k]])) return false;
    return true;
}

// Every polygon node must lie in 0..numNodes-1. When the face set keeps a polygon-element array,
// each polygon's element must be -1, meaning no element, or a valid element index.
void CheckFaceSet(const VTPartIFS& ifs, int numNodes, int numElements, const char* what, Findings& findings)
{
    const VTIntArray& connects = ifs.GetConnects();
    for (int i = 0; i < connects.GetNumItems(); i++)
        if (connects[i] < 0 || connects[i] >= numNodes) findings.Fail(what, ": polygon node ", connects[i]);
    for (int p = 0; p < ifs.GetNumPolygons(); p++) {
        const int e = ifs.GetPolygonElement(p);
        if (ifs.GetPolygonElementArray() && (e < -1 || e >= numElements))
            findings.Fail(what, ": polygon element ", e);
    }
}

// The display nodes of a drawable part are within its face set.
void CheckDrawable(VTPart* part, int numElements, const char* what, Findings& findings)
{
    // A tool may return no part, for example when nothing is cut, and then there is nothing to
    // check.
    if (!part) return;
    VTPartIFS* ifs = part->GetPartIFS();
    if (ifs) CheckFaceSet(*ifs, part->GetNumNodes(), numElements, what, findings);
}

}  // namespace

// Reads, in this order: a flag byte, the node count, the element count, the types, the starts, the
// connect count, the connects and the coordinates. Flag bit 0 gives one type per element, bit 1
// packs the starts by the types' node counts, and bit 2, together with bit 1, makes the connect
// count equal to the packed total.
void DecodeGeometry(FuzzInput& in, VTDataFEMElements** elementsOut, VTNodes** nodesOut)
{
    const uint8_t flags = in.Byte();
    const bool perElementTypes = flags & 1;
    const bool packedStarts = flags & 2;
    // Counts are reduced modulo the limit plus one: a byte of 200 gives 200 % 129 = 71 nodes.
    const int numNodes = in.Byte() % (kMaxNodes + 1);
    const int numElements = in.Byte() % (kMaxElements + 1);

    VTDataFEMElements* elements = new VTDataFEMElements;
    // This count is the one the caller receives and must release.
    VTRefCountClass::AddRef(elements);
    std::vector<int> types(numElements, VT_ELEMENT_NULL);
    if (perElementTypes) {
        for (int& t : types) t = in.Int();
    } else {
        const int common = in.Int();
        for (int& t : types) t = common;
    }
    std::vector<int> starts(numElements, 0);
    int running = 0;
    for (int e = 0; e < numElements; e++) {
        if (packedStarts) {
            starts[e] = running;
            const int t = types[e];
            // A type outside 0..VT_NUM_ELEMENT_TYPES-1 adds no nodes, so the next element starts
            // where this one did.
            running += (t >= 0 && t < VT_NUM_ELEMENT_TYPES) ? VTElementTypeTable[t].iNumNodes : 0;
        } else {
            starts[e] = in.Int();
        }
    }
    // Without both bits the count is an input integer, which may be negative or INT_MAX; it is
    // clamped to 0..kMaxConnects.
    int numConnects = packedStarts && (flags & 4) ? running : in.Int();
    if (numConnects < 0) numConnects = 0;
    if (numConnects > kMaxConnects) numConnects = kMaxConnects;

    // When allocation fails or there are no elements, no connect values are consumed, so the
    // coordinates are read from the bytes that would have held them.
    if (elements->Allocate(numElements, numConnects, perElementTypes, false, false, 0, true) && numElements > 0) {
        if (!perElementTypes) elements->SetElementType(types.empty() ? VT_ELEMENT_NULL : types[0]);
        for (int e = 0; e < numElements; e++) {
            // Starts are stored unchecked; only CheckConnectivity in RunGeometryRoad decides
            // whether they fit.
            elements->GetElementStarts()[e] = starts[e];
            if (perElementTypes) elements->SetElementType(e, types[e]);
        }
        for (int i = 0; i < numConnects; i++) {
            // For example, a byte of 200 with 71 nodes becomes node 58, while escapes such as -1
            // or INT_MAX stay as they are.
            int v = in.Int();
            // Small values name a node of the set, so that short inputs pass
            // the check; the escapes still give any index.
            if (v >= 0 && v < 250 && numNodes > 0) v %= numNodes;
            elements->GetConnects()[i] = v;
        }
    }

    VTNodes* nodes = new VTNodes;
    VTRefCountClass::AddRef(nodes);
    VTVectorArray coords;
    // The coordinates come last in the input and number exactly numNodes; past the end of the
    // input each one reads as 0.
    ReadVectors(in, numNodes, coords);
    nodes->CopyCoordinates(coords);
    *elementsOut = elements;
    *nodesOut = nodes;
}

// Returns empty when the part lacks elements, nodes or coordinates. All tool parameters are read
// first, in a fixed order; then every stage runs even after a failure, each reporting into one
// Findings, and its first text is the answer.
std::string RunRoadOnPart(FuzzInput& in, VTDataFEMPart& part)
{
    Findings findings;
    VTDataFEMElements* elements = part.GetElements();
    VTNodes* nodes = part.GetNodes();
    if (!elements || !nodes || !nodes->GetCoordinates()) return "";
    const VTVectorArray& coords = *nodes->GetCoordinates();
    const int numNodes = coords.GetNumItems();
    const int numElements = elements->GetNumElements();
    // The box is computed up front, before point location and the plain scan read the cached box.
    nodes->ComputeBoundingBox();

    // Tool parameters.
    const uint8_t options = in.Byte();
    VTVector planePoint, planeNormal;
    planePoint.Set(in.Float(), in.Float(), in.Float());
    planeNormal.Set(in.Float(), in.Float(), in.Float());
    const float isoValue = in.Float();
    const float isoMin = in.Float();
    const float isoMax = in.Float();
    const float featureAngle = in.Float();
    const float tolerance = in.Float();
    // Mapping is 0..8. Where it is used, 0 is swapped for 99, so the mapping takes 99 or one of
    // 1..8.
    const int mapping = in.Byte() % 9;
    VTFloatArray values, second, perNode;
    ReadFloats(in, in.Byte() % 160, values);
    ReadFloats(in, in.Byte() % 80, second);
    // One value per node; these serve the tools when they use mapping 1.
    ReadFloats(in, numNodes, perNode);
    VTVectorArray vectors;
    ReadVectors(in, in.Byte() % 80, vectors);
    VTVector natural;
    natural.Set(in.Float(), in.Float(), in.Float());
    VTVectorArray points;
    ReadVectors(in, in.Byte() % 48, points);
    VTMatrix4 matrix;
    // Option bits: 0 reads a matrix, 1 and 2 switch CreateIFS and ComputeNormals flags, 3 and 4
    // pick the tool mapping, and 5 picks the iso volume mode.
    const bool withMatrix = options & 1;
    if (withMatrix)
        for (float& m : matrix.m) m = in.Float();

    // Neighbours.
    if (elements->ComputeNeighbourInformation()) {
        for (int e = 0; e < numElements; e++)
            for (int f = 0; f < elements->GetNumElementFaces(e); f++) {
                // Preset to -2, so a neighbour that the call leaves unwritten is reported as well.
                int neighbour = -2, neighbourFace = -2;
                elements->GetNeighbour(e, f, &neighbour, &neighbourFace);
                if (neighbour < -1 || neighbour >= numElements)
                    findings.Fail("neighbour ", neighbour, " of element ", e);
            }
    }

    // Outer surface and all faces, with drawing information.
    for (int round = 0; round < 2; round++) {
        // Round 0 asks for the outer surface; round 1 passes a flag byte per element, e * 7 +
        // options cut to a byte (options 3 and element 40 give 283, stored as 27).
        Counted<VTPartIFS> ifs(new VTPartIFS);
        const VTubyte* flags = nullptr;
        std::vector<VTubyte> elementFlags;
        if (round == 1) {
            for (int e = 0; e < numElements; e++) elementFlags.push_back((VTubyte)(e * 7 + options));
            flags = elementFlags.data();
        }
        if (!elements->CreateIFS(ifs.ptr, flags, 1, 1, nullptr, round == 0, (options & 2) != 0)) continue;
        CheckFaceSet(*ifs.ptr, numNodes, numElements, "outer surface", findings);
        Counted<VTDisplayNodes> display(new VTDisplayNodes);
        display->SetNodes(nodes);
        // Normals, node types and edge types are computed without being checked; only the face
        // set's indices are compared.
        ifs->ComputeNormals(display.ptr, (options & 4) != 0, elements, featureAngle);
        ifs->ComputeNodeTypes(display.ptr);
        ifs->UpdateEdgeTypes(display.ptr, featureAngle, nullptr, 0);
        VTBoundingBox box;
        ifs->ComputeBoundingBox(*nodes, box);
    }

    // Element queries.
    std::vector<VTVector> centroids;
    for (int e = 0; e < numElements; e++) {
        VTVector c;
        elements->GetElementCentroid(e, coords, &c);
        centroids.push_back(c);
        const float shrink = 0.25f;
        const int faces = elements->GetNumElementFaces(e);
        // Face 255 is passed on its own after the loop, so the loop stops below it.
        for (int f = 0; f < faces && f < 255; f++) elements->GetElementSurfaceCentroid(e, (VTubyte)f, coords, &c, &shrink);
        elements->GetElementSurfaceCentroid(e, 255, coords, &c, nullptr);
        VTBoundingBox box;
        box.Reset();
        elements->GetElementBoundingBox(e, coords, &box);
        elements->GetPointAtNaturalCoordinates(e, natural, coords, &c);
        elements->GetScaledNaturalPoint(e, natural, coords, 0.1f, &c);
        int face = -2;
        // An element that claims to hold its own centroid must have a finite centroid and finite
        // nodes, counted by its type.
        if (elements->IsPointInElement(e, centroids[e], coords, &face) &&
            (!Finite(centroids[e]) || !ElementNodesFinite(*elements, coords, e)))
            findings.Fail("element ", e, " holds a point that is not finite or has nodes that are not");
    }
    VTBoundingBox allBox;
    allBox.Reset();
    // Element -1 asks for the box of all the elements together.
    elements->GetElementBoundingBox(-1, coords, &allBox);

    // The points to locate: the given ones, the centroids and the nodes,
    // repeated up to at least 32 so that the point grid is used.
    VTVectorArray located;
    for (int i = 0; i < points.GetNumItems(); i++) located.Set(located.GetNumItems(), points[i]);
    for (const VTVector& c : centroids) located.Set(located.GetNumItems(), c);
    for (int i = 0; i < numNodes; i++) located.Set(located.GetNumItems(), coords[i]);
    const int base = located.GetNumItems();
    // Copies cycle through the first base points. With 5 points, 3 centroids and 4 nodes, base is
    // 12 and points 0..19 are appended to reach 32; base > 0 keeps the modulo from dividing by
    // zero when there are no points at all.
    for (int i = 0; base > 0 && located.GetNumItems() < 32; i++) located.Set(located.GetNumItems(), located[i % base]);

    for (int i = 0; i < points.GetNumItems(); i++) {
        int element = -2, face = -2;
        float distance = -1.0f;
        // An element found for a point is accepted only if its index is valid, the point is finite
        // and its packed nodes are finite; the distance is not checked.
        if (elements->FindElementContainingPoint(points[i], coords, &element, &face, tolerance, &distance)) {
            if (element < 0 || element >= numElements || !Finite(points[i]) ||
                !ElementNodesFinite(*elements, coords, element, -2))
                findings.Fail("element search found element ", element, " for point ", i);
        }
    }

    BoundTest nodeTest(isoValue, findings);
    std::unique_ptr<VTDataSet> selected(new VTDataSet);
    // Nothing is checked on the selection itself; only BoundTest can record a finding here.
    part.SelectElements(&nodeTest, selected.get(), nullptr, 0, 0);

    // Point location against the plain scan.
    VTIntArray result;
    if (elements->LocateElements(located, withMatrix ? &matrix : nullptr, *nodes, &result)) {
        VTVectorArray moved;
        moved = located;
        // The scan runs on the points moved by the same matrix that location is handed, so both
        // answers refer to the same positions.
        if (withMatrix) moved.Transform(matrix);
        VTBoundingBox nodeBox;
        const bool hasBox = nodes->GetCachedBoundingBox(&nodeBox) != nullptr;
        // The loop is bounded by both counts, so a short result is reported without being overrun.
        if (result.GetNumItems() != located.GetNumItems()) findings.Fail("point location gave ", result.GetNumItems());
        for (int p = 0; p < result.GetNumItems() && p < moved.GetNumItems(); p++) {
            const int expected = ExpectedLocation(*elements, coords, nodeBox, hasBox, moved[p]);
            if (result[p] != expected)
                findings.Fail("point ", p, " located in ", result[p], ", the scan finds ", expected);
            if (result[p] >= 0 && (!Finite(moved[p]) || !ElementNodesFinite(*elements, coords, result[p], -2)))
                findings.Fail("point ", p, " located in element ", result[p], " with coordinates not finite");
        }
    }

    // The search tree.
    if (part.CreateSearchTree(false) && part.GetSearchTree()) {
        for (int p = 0; p < located.GetNumItems(); p++) {
            int e = -2;
            // Any element that holds the point is accepted, not necessarily the scan's first, but
            // the inside test must agree with the tree.
            if (part.GetSearchTree()->FindElementContainingPoint(located[p], &e)) {
                int face;
                if (e < 0 || e >= numElements || !elements->IsPointInElement(e, located[p], coords, &face))
                    findings.Fail("search tree found element ", e, " for point ", p);
            }
        }
    }

    // Node averaging, element and element-node values.
    Counted<VTDataPartScalarResult> scalar(new VTDataPartScalarResult);
    scalar->SetMapping(mapping == 0 ? 99 : mapping);
    scalar->CopyValues(values);
    scalar->ComputeNodeAverage(part);
    // Indices from -1 to one past the last node are asked and the answers are not checked; any
    // memory fault is left to the sanitizers.
    for (int i = -1; i <= numNodes; i++) scalar->GetValue(i, nullptr);
    for (int e = -1; e <= numElements; e++) {
        bool averaged;
        scalar->GetElementValue(e, *elements, &averaged);
        // The element-node indices include 255 and numbers beyond small elements, again unchecked.
        for (int k : {0, 1, 7, 19, 26, 255}) scalar->GetElementNodeValue(e, (VTubyte)k, *elements, &averaged);
    }
    Counted<VTDataPartScalarResult> between(new VTDataPartScalarResult);
    // A result is interpolated with itself halfway between.
    between->CreateInterpolatedResult(*scalar.ptr, *scalar.ptr, 0.5f);
    Counted<VTDataPartVectorResult> vector(new VTDataPartVectorResult);
    vector->SetMapping(mapping == 0 ? 99 : mapping);
    vector->CopyVectors(vectors);
    vector->ComputeNodeAverage(part);

    // Cut plane, iso surface and iso volume.
    const int toolMapping = 1 + (options >> 3) % 3;
    VTFloatArray* toolValues = toolMapping == 1 ? &perNode : &values;
    VTCutPlaneSettings cut;
    cut.SetPosition(planePoint);
    cut.SetNormal(planeNormal);
    std::unique_ptr<VTPart> cutPart(
        part.CreateCutPlanePart(cut, toolMapping, nodes, nullptr, toolValues, &vectors, toolMapping, &second));
    CheckDrawable(cutPart.get(), numElements, "cut plane", findings);
    VTIsoSurfaceSettings iso;
    iso.SetIsoValue(isoValue);
    std::unique_ptr<VTPart> isoPart(part.CreateIsoSurfacePart(iso, toolMapping, nodes, toolValues, nullptr, &values,
                                                              &vectors, toolMapping, &second));
    CheckDrawable(isoPart.get(), numElements, "iso surface", findings);
    VTIsoVolumeSettings volume;
    volume.SetMinIsoValue(isoMin);
    volume.SetMaxIsoValue(isoMax);
    // Bit 5 picks mode 1, with the per-node values, or mode 2, with the values array.
    const int volumeMode = 1 + ((options >> 5) & 1);
    std::unique_ptr<VTPart> volumePart(part.CreateIsoVolumePart(volume, volumeMode, volumeMode, *nodes,
                                                                volumeMode == 1 ? &perNode : &values, nullptr,
                                                                &values, &vectors));
    CheckDrawable(volumePart.get(), numElements, "iso volume", findings);

    // Resampling onto the cut and onto the given points, through the point
    // location and through the search tree.
    Counted<VTDataPartScalarResult> source(new VTDataPartScalarResult);
    source->SetMapping(toolMapping);
    source->CopyValues(*toolValues);
    Counted<VTDataPartVectorResult> sourceVectors(new VTDataPartVectorResult);
    sourceVectors->SetMapping(1);
    sourceVectors->CopyVectors(vectors);
    // The located points become the nodes of a plain part, so resampling also targets arbitrary
    // points.
    VTPart pointsPart(1);
    {
        VTDisplayNodes* display = new VTDisplayNodes;
        VTNodes* displayNodes = new VTNodes;
        displayNodes->CopyCoordinates(located);
        display->SetNodes(displayNodes);
        pointsPart.SetNodes(display);
    }
    VTPart* drawables[] = {cutPart.get(), isoPart.get(), &pointsPart};
    Counted<VTNodes> displaced(new VTNodes);
    displaced->CopyCoordinates(coords);
    // Each present drawable is resampled twice: once with the optional matrix and the scalar and
    // vector results, and once onto the displaced copy of the coordinates. The results are not
    // checked.
    for (VTPart* drawable : drawables) {
        if (!drawable) continue;
        part.ResampleResults(drawable, withMatrix ? &matrix : nullptr, source.ptr, scalar.ptr, sourceVectors.ptr,
                             nullptr);
        part.ResampleResults(drawable, nullptr, source.ptr, nullptr, nullptr, displaced.ptr);
    }
    return findings.Text();
}

std::string RunGeometryRoad(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    VTDataFEMElements* elements = nullptr;
    VTNodes* nodes = nullptr;
    DecodeGeometry(in, &elements, &nodes);
    Counted<VTDataFEMElements> elementsHolder(elements);
    Counted<VTNodes> nodesHolder(nodes);
    // After wrapping, the decoder's counts are released, so the holders keep the only ones.
    VTRefCountClass::Release(elements);
    VTRefCountClass::Release(nodes);

    // As the database: a geometry whose connectivity does not fit its nodes
    // is refused (error 1007) before anything uses it.
    if (!elements->CheckConnectivity(nodes->GetNumNodes())) return "";

    // The part takes the checked elements and nodes; the rest of the input drives the road.
    Counted<VTDataFEMPart> part(new VTDataFEMPart);
    part->SetElements(elements);
    part->SetNodes(nodes);
    return RunRoadOnPart(in, *part.ptr);
}

}  // namespace vornfuzz
