// Indexed face sets: building, derived information, normals, node and edge
// types, node clean-up and picking.
#include "VTOIFSGeometry.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "VTOBoundingBox.h"
#include "VTODataFEMElements.h"
#include "VTODisplayNodes.h"
#include "VTOElementTypeTable.h"
#include "VTOGeometryMath.h"
#include "VTONodes.h"
#include "VTOPart.h"
#include "VTOPick.h"
#include "VTOSort.h"
#include "VTOTrace.h"

namespace {

// Name passed with the line number to VTAllocError whenever an allocation in this file fails.
const char* const kSourceFile = "VTOIFSGeometry";

// An angle above this is undefined; feature angles then default to 60 degrees.
const float kUndefinedLimit = 2.99e38f;
// The angle is in radians (pi/3), as the cosine taken in ComputeNormals and FeatureThreshold
// expects.
const float kDefaultFeatureAngle = 1.0471976f;

// Room for n items with count 0; n < 1 frees the buffer.
bool MakeRoom(VTArray& array, int n) {
    // Freeing cannot fail, so a request for zero items always reports success; Allocate relies on
    // this to drop an array when asked for no entries.
    if (n < 1) {
        array.Free();
        return true;
    }
    return array.Alloc(n);
}

template <class A>
bool CreateIfMissing(A*& array) {
    // An existing array and its contents are left untouched; only a null pointer gets a new array,
    // and a null result from VTNew shows up as false.
    if (!array) array = VTNew<A>();
    return array != nullptr;
}

template <class A>
void DeleteArray(A*& array) {
    // The pointer is nulled so that later null checks see the array as absent, and a second call
    // does nothing.
    delete array;
    array = nullptr;
}

// Makes dst an exact copy of src (null when src is null). False when the
// copy cannot be allocated.
template <class A>
bool CopyOptional(A*& dst, const A* src) {
    // A null source means the array is absent, so the destination is deleted rather than emptied;
    // presence then matches the source.
    if (!src) {
        DeleteArray(dst);
        return true;
    }
    if (!CreateIfMissing(dst)) return false;
    *dst = *src;
    // The assignment returns no status, so a capacity that differs from the source's is taken as a
    // failed copy.
    return dst->GetCapacity() == src->GetCapacity();
}

// A null array counts as having room, since absent per-polygon arrays receive no entries. Example:
// capacity 10 holding 8 items gives true for n = 2 and false for n = 3.
bool HasRoom(const VTArray* array, int n) {
    return !array || array->GetCapacity() - array->GetNumItems() >= n;
}

}  // namespace

// ===========================================================================
// VTIFS: construction and storage

VTIFS::VTIFS()
    : m_iNumPolygons(0),
      m_iPolygonSizeCode(0),
      m_pPolygonStarts(nullptr),
      m_pPolygonSizes(nullptr),
      m_pTypeRangeStarts(nullptr),
      m_pTypeRangeCounts(nullptr),
      m_pPolygonElements(nullptr),
      m_pPolygonElementFaces(nullptr),
      m_pElementFlags(nullptr) {
    SetClassTag("VTIFS");
}

// Each optional array is owned by the set and deleted here; deleting a null pointer does nothing.
VTIFS::~VTIFS() {
    delete m_pPolygonStarts;
    delete m_pPolygonSizes;
    delete m_pTypeRangeStarts;
    delete m_pTypeRangeCounts;
    delete m_pPolygonElements;
    delete m_pPolygonElementFaces;
    delete m_pElementFlags;
}

// Prepares storage that AddPolygon, AddPolygonFromElement and AddPolygonCompacted fill without
// growing. Negative counts are clamped to 0. With setPolygonCount the count is set at once,
// although the arrays hold no items yet; otherwise it starts at 0 and each add raises it by one.
bool VTIFS::Allocate(int numPolygons, int numConnects, bool withElements, int numElementFlags, bool withFaces,
                     bool noStartArrays, bool setPolygonCount) {
    if (numPolygons < 0) numPolygons = 0;
    if (numConnects < 0) numConnects = 0;
    m_iNumPolygons = setPolygonCount ? numPolygons : 0;

    bool ok = true;
    // Without start and size arrays, polygon positions come only from the uniform size code, as
    // GetPolygonFromConnect and ReallocGrow show.
    if (noStartArrays) {
        DeleteArray(m_pPolygonStarts);
        DeleteArray(m_pPolygonSizes);
    } else {
        ok = CreateIfMissing(m_pPolygonStarts) && CreateIfMissing(m_pPolygonSizes);
    }
    // An element array that is not asked for is deleted, so no element numbers from an earlier
    // filling stay behind.
    if (ok) {
        if (withElements)
            ok = CreateIfMissing(m_pPolygonElements);
        else
            DeleteArray(m_pPolygonElements);
    }
    // Faces of an earlier filling would no longer line up with the polygons
    // added from now on, so a face array is only kept when asked for anew.
    if (!(withElements && withFaces)) DeleteArray(m_pPolygonElementFaces);

    // Each present array gets room for the requested count; a count of 0 frees it instead.
    if (ok) ok = MakeRoom(m_connects, numConnects);
    if (ok && m_pPolygonStarts) ok = MakeRoom(*m_pPolygonStarts, numPolygons);
    if (ok && m_pPolygonSizes) ok = MakeRoom(*m_pPolygonSizes, numPolygons);
    if (ok && withElements) {
        ok = MakeRoom(*m_pPolygonElements, numPolygons);
        if (ok && withFaces) {
            // The face array is made anew even when one exists, so that its item count starts at 0
            // like the other arrays.
            DeleteArray(m_pPolygonElementFaces);
            m_pPolygonElementFaces = VTNew<VTUbyteArray>();
            ok = m_pPolygonElementFaces && MakeRoom(*m_pPolygonElementFaces, numPolygons);
        }
    }
    // The flags are sized for numElementFlags entries and zeroed. With no flags requested, an
    // existing flag array is kept as it is.
    if (ok && numElementFlags > 0) {
        ok = CreateIfMissing(m_pElementFlags) && m_pElementFlags->Alloc(numElementFlags, -1, true);
        if (ok) m_pElementFlags->SetAll(0);
    }
    // Any failure is reported through VTAllocError, and its result is returned.
    if (!ok) return VTAllocError("VTIFS::Allocate()", kSourceFile, __LINE__);
    return true;
}

// The adds append with AppendNoGrow, so each one first checks the reserved room: numNodes free
// connects, plus one free entry in every present per-polygon array.
bool VTIFS::HasRoomFor(int numNodes) const {
    if (!HasRoom(&m_connects, numNodes)) return false;
    if (!HasRoom(m_pPolygonStarts, 1) || !HasRoom(m_pPolygonSizes, 1) || !HasRoom(m_pPolygonElements, 1))
        return false;
    return HasRoom(m_pPolygonElementFaces, 1);
}

// The start recorded is the connects count before the nodes are appended, so this must run before
// AppendNoGrow. Example: with 9 connects the new polygon starts at 9.
void VTIFS::AppendPolygonRecord(int numNodes, int element, bool withFace, VTubyte face) {
    if (m_pPolygonStarts) m_pPolygonStarts->Add(m_connects.GetNumItems());
    if (m_pPolygonSizes) m_pPolygonSizes->Add(VTubyte(numNodes));
    // Every polygon gets an entry, so that the per-polygon arrays stay aligned
    // also when a polygon has no source element or no face.
    if (m_pPolygonElements) m_pPolygonElements->Add(element >= 0 ? element : -1);
    // 255 marks "no face"; slotOf in ComputeNormals tests for this value.
    if (m_pPolygonElementFaces) m_pPolygonElementFaces->Add(withFace ? face : VTubyte(255));
}

bool VTIFS::AddPolygon(const int* nodes, VTubyte numNodes, int element) {
    if (!HasRoomFor(numNodes)) return false;
    // A polygon added by node list lies on no element face.
    AppendPolygonRecord(numNodes, element, false, 255);
    m_connects.AppendNoGrow(nodes, numNodes);
    ++m_iNumPolygons;
    return true;
}

// Corner k of the polygon is elementNodes[cornerIndices[k]]. Example: cornerIndices {0, 2} on
// element nodes {10, 11, 12} adds the two-node polygon {10, 12}.
bool VTIFS::AddPolygonFromElement(const int* elementNodes, const VTubyte* cornerIndices, VTubyte numNodes,
                                  int element, VTubyte face) {
    if (!HasRoomFor(numNodes)) return false;
    AppendPolygonRecord(numNodes, element, true, face);
    // 256 entries hold any VTubyte count, which is at most 255.
    int corners[256];
    for (int k = 0; k < numNodes; ++k) corners[k] = elementNodes[cornerIndices[k]];
    m_connects.AppendNoGrow(corners, numNodes);
    ++m_iNumPolygons;
    return true;
}

bool VTIFS::AddPolygonCompacted(bool compact, bool allowDegenerate, const int* nodes, VTubyte numNodes,
                                int element) {
    // The compaction writes up to numNodes entries.
    if (!HasRoomFor(numNodes)) return false;
    int compacted[256];
    // The compacted list is at most numNodes long, which the room check above already covers.
    const int count = VTCompactPolygonNodes(nodes, numNodes, compact, compacted);
    // Fewer than two nodes left is always rejected, even when a one-node polygon was passed in.
    if (count < 2) return false;
    // A two-node input stays acceptable as a line. Only a larger polygon that compacted down to
    // two nodes needs allowDegenerate.
    if (count == 2 && numNodes > 2 && !allowDegenerate) return false;
    AppendPolygonRecord(count, element, false, 255);
    m_connects.AppendNoGrow(compacted, count);
    ++m_iNumPolygons;
    return true;
}

// Resizes every present per-polygon array to numPolygons entries and leaves m_iNumPolygons
// unchanged; Append sets the count after filling. An unchanged count returns at once.
bool VTIFS::ReallocGrow(int numPolygons) {
    if (numPolygons == m_iNumPolygons) return true;
    if (numPolygons < 0) return false;
    bool ok = true;
    // Neither starts nor sizes means the set was described by a uniform size code, so both arrays
    // are created here.
    if (!m_pPolygonStarts && !m_pPolygonSizes) {
        m_pPolygonStarts = VTNew<VTIntArray>();
        m_pPolygonSizes = VTNew<VTUbyteArray>();
        ok = m_pPolygonStarts && m_pPolygonSizes && m_pPolygonSizes->Resize(numPolygons);
        // Polygons held so far under a uniform size get their entries, so
        // that the arrays describe every polygon.
        if (ok && m_iNumPolygons > 0) {
            // Only codes 1 to 4 describe a uniform size. Starts are then i times the code; for
            // example, code 3 gives starts 0, 3, 6.
            const int code = m_iPolygonSizeCode;
            ok = code >= 1 && code <= 4 && m_pPolygonStarts->Resize(numPolygons);
            // The loop is also bounded by numPolygons, so a shrinking request stays within the
            // resized capacity.
            for (int i = 0; ok && i < m_iNumPolygons && i < numPolygons; ++i) {
                m_pPolygonStarts->Add(i * code);
                m_pPolygonSizes->Add(VTubyte(code));
            }
        }
    } else if (m_pPolygonSizes) {
        // A set that has sizes but no starts only resizes its sizes; the starts step below skips a
        // null array.
        ok = m_pPolygonSizes->Resize(numPolygons);
    }
    if (ok && m_pPolygonStarts) ok = m_pPolygonStarts->Resize(numPolygons);
    // Faces are resized only together with elements, the same pairing Allocate uses.
    if (ok && m_pPolygonElements) {
        ok = m_pPolygonElements->Resize(numPolygons);
        if (ok && m_pPolygonElementFaces) ok = m_pPolygonElementFaces->Resize(numPolygons);
    }
    if (!ok) return VTAllocError("VTIFS::ReallocGrow()", kSourceFile, __LINE__);
    return true;
}

void VTIFS::Clear() {
    m_connects.Free();
    DeleteArray(m_pPolygonStarts);
    DeleteArray(m_pPolygonSizes);
    DeleteArray(m_pPolygonElements);
    DeleteArray(m_pPolygonElementFaces);
    DeleteArray(m_pElementFlags);
    m_iNumPolygons = 0;
}

bool VTIFS::Copy(const VTIFS& other) {
    // Copying onto itself returns early, because Clear would destroy the source before it is read.
    if (&other == this) return true;
    Clear();
    m_connects = other.m_connects;
    bool ok = m_connects.GetCapacity() == other.m_connects.GetCapacity();
    ok = ok && CopyOptional(m_pPolygonStarts, other.m_pPolygonStarts);
    // Sizes are copied only when the source has starts, and faces only when it has elements, which
    // keeps the pairings Allocate sets up.
    ok = ok && CopyOptional(m_pPolygonSizes, other.m_pPolygonStarts ? other.m_pPolygonSizes : nullptr);
    ok = ok && CopyOptional(m_pTypeRangeStarts, other.m_pTypeRangeStarts);
    ok = ok && CopyOptional(m_pTypeRangeCounts, other.m_pTypeRangeCounts);
    ok = ok && CopyOptional(m_pPolygonElements, other.m_pPolygonElements);
    ok = ok && CopyOptional(m_pPolygonElementFaces,
                            other.m_pPolygonElements ? other.m_pPolygonElementFaces : nullptr);
    ok = ok && CopyOptional(m_pElementFlags, other.m_pElementFlags);
    // On failure everything is cleared, so no half-copied set remains.
    if (!ok) {
        Clear();
        return VTAllocError("VTIFS::Copy()", kSourceFile, __LINE__);
    }
    // The size code and count are set last, and only after every array copied.
    m_iPolygonSizeCode = other.m_iPolygonSizeCode;
    m_iNumPolygons = other.m_iNumPolygons;
    return true;
}

// Adds the other set's polygons after this set's own and shifts their node indices by nodeOffset.
// Example: with nodeOffset 100, the other set's node 3 becomes 103. An empty other set is a no-op,
// and both sets are validated before anything changes.
bool VTIFS::Append(const VTIFS& other, int nodeOffset) {
    const int otherPolygons = other.m_iNumPolygons;
    const int otherConnects = other.m_connects.GetNumItems();
    if (otherPolygons < 1 || otherConnects < 1) return true;
    if (!other.CheckPolygons(-1) || !CheckPolygons(-1)) return false;

    const int own = m_iNumPolygons;
    const int ownConnects = m_connects.GetNumItems();
    // Gives the per-polygon arrays room for the combined count, creating starts and sizes for a
    // set that used a uniform code.
    if (!ReallocGrow(own + otherPolygons)) return false;
    if (!m_pPolygonStarts || !m_pPolygonSizes) {
        // A set without size array whose code is not uniform cannot describe
        // its polygons; derive the sizes from the starts.
        if (!m_pPolygonStarts || !ComputePolygonSizes() || !m_pPolygonSizes->Resize(own + otherPolygons))
            return false;
    }
    // Connects are grown only when their capacity falls short of the combined count.
    if (m_connects.GetCapacity() < ownConnects + otherConnects &&
        !m_connects.Resize(ownConnects + otherConnects)) {
        return VTAllocError("VTIFS::Append()", kSourceFile, __LINE__);
    }

    for (int j = 0; j < otherPolygons; ++j) {
        // The other set's starts shift by this set's connect count. Example: with 12 own connects,
        // a start of 4 becomes 16.
        m_pPolygonStarts->Add(ownConnects + other.GetPolygonStart(j));
        m_pPolygonSizes->Add(VTubyte(other.GetPolygonNumNodes(j)));
        if (m_pPolygonElements) m_pPolygonElements->Add(other.GetPolygonElement(j));
        // Polygons of a set without faces lie on no face.
        if (m_pPolygonElementFaces) m_pPolygonElementFaces->Add(other.GetPolygonElementFace(j));
    }
    // The raw connects are appended first; only the appended part is then shifted by nodeOffset.
    m_connects.AppendNoGrow(other.m_connects.GetData(), otherConnects);
    int* target = m_connects.GetData() + ownConnects;
    for (int c = 0; c < otherConnects; ++c) target[c] += nodeOffset;
    m_iNumPolygons = own + otherPolygons;
    // Combining sets can break a uniform size, so the code is recomputed. Two all-triangle sets
    // stay code 3; a triangle set plus a quad set becomes mixed.
    ComputePolygonSizeCode();
    return true;
}

// ===========================================================================
// VTIFS: derived information

bool VTIFS::CheckPolygons(int numNodes) const {
    const int n = m_iNumPolygons;
    if (n < 0) return false;
    if (m_pPolygonStarts && m_pPolygonStarts->GetNumItems() < n) return false;
    if (m_pPolygonSizes && m_pPolygonSizes->GetNumItems() < n) return false;
    if (m_pPolygonElements && m_pPolygonElements->GetNumItems() < n) return false;
    if (m_pPolygonElementFaces && m_pPolygonElementFaces->GetNumItems() < n) return false;
    const int count = m_connects.GetNumItems();
    for (int i = 0; i < n; ++i) {
        const int start = GetPolygonStart(i);
        const int size = GetPolygonNumNodes(i);
        // Comparing against count - size avoids overflowing start + size. Example: with 10
        // connects and size 4, a start of 7 fails because 7 > 6.
        if (start < 0 || size < 0 || start > count - size) return false;
    }
    if (numNodes >= 0) {
        const int* c = m_connects.GetData();
        for (int k = 0; k < count; ++k) {
            // The unsigned comparison also rejects negative indices, since -1 turns into a huge
            // value.
            if (unsigned(c[k]) >= unsigned(numNodes)) return false;
        }
    }
    return true;
}

// Takes ownership of starts, and handing back the same pointer does not delete it. The polygon
// count becomes the number of starts, but the size array is left as it was; ComputePolygonSizes
// derives matching sizes.
void VTIFS::SetPolygonStartArray(VTIntArray* starts) {
    if (starts != m_pPolygonStarts) delete m_pPolygonStarts;
    m_pPolygonStarts = starts;
    m_iNumPolygons = starts ? starts->GetNumItems() : 0;
}

// Takes ownership the same way; the polygon count is not changed.
void VTIFS::SetPolygonElementArray(VTIntArray* elements) {
    if (elements != m_pPolygonElements) delete m_pPolygonElements;
    m_pPolygonElements = elements;
}

// The size of polygon i is the next start minus its own start, and the last polygon runs to the
// end of the connects. Example: starts {0, 3, 7} with 10 connects give sizes 3, 4, 3. The new
// array replaces the old one only on success.
bool VTIFS::ComputePolygonSizes() {
    if (!m_pPolygonStarts) return false;
    const int n = m_iNumPolygons;
    if (m_pPolygonStarts->GetNumItems() < n) return false;
    VTUbyteArray* sizes = VTNew<VTUbyteArray>();
    if (!sizes) return false;
    if (n > 0 && !sizes->Alloc(n, -1, true)) {
        delete sizes;
        return false;
    }
    // Starts handed over by readers come from files: they must rise through
    // the connects, and a polygon holds at most 255 nodes.
    const int* starts = m_pPolygonStarts->GetData();
    const int count = m_connects.GetNumItems();
    for (int i = 0; i < n; ++i) {
        const int end = i + 1 < n ? starts[i + 1] : count;
        const int size = end - starts[i];
        if (starts[i] < 0 || size < 0 || size > 255 || end > count) {
            delete sizes;
            return false;
        }
        (*sizes)[i] = VTubyte(size);
    }
    delete m_pPolygonSizes;
    m_pPolygonSizes = sizes;
    return true;
}

// Sets the code to the common size when every polygon has the same size from 1 to 4; otherwise it
// stays mixed. Example: starts {0, 4, 8} with 12 connects give code 4. An empty set is mixed and
// returns true. A uniform size of 5 or more also stays mixed.
bool VTIFS::ComputePolygonSizeCode() {
    m_iPolygonSizeCode = VT_POLYGON_SIZE_MIXED;
    const int n = m_iNumPolygons;
    if (n < 1) return true;
    if (!m_pPolygonStarts || m_pPolygonStarts->GetNumItems() < n) return false;
    const int* starts = m_pPolygonStarts->GetData();
    // The last polygon's size comes from the end of the connects; each gap between neighbouring
    // starts must equal it.
    const int last = m_connects.GetNumItems() - starts[n - 1];
    for (int i = 0; i + 1 < n; ++i) {
        if (starts[i + 1] - starts[i] != last) return true;
    }
    if (last >= 1 && last <= 4) m_iPolygonSizeCode = last;
    return true;
}

namespace {

// Type of a polygon size in range order; -1 for an empty polygon.
inline int PolygonTypeOfSize(int size) {
    if (size < 1) return -1;
    // Sizes 1 to 4 map to types 0 to 3, and all larger sizes share VT_POLYGON_LARGE. Example: a
    // triangle is type 2.
    return size >= 5 ? VT_POLYGON_LARGE : size - 1;
}

}  // namespace

// Records, for each polygon type, the index of its first polygon and the number of its polygons;
// this requires each type to lie in one run. When the types interleave, sortIfNeeded reorders the
// polygons by type first. The ranges are emptied at the start, so a failure leaves them empty.
bool VTIFS::ComputePolygonTypeRanges(bool sortIfNeeded) {
    if (!CreateIfMissing(m_pTypeRangeStarts) || !CreateIfMissing(m_pTypeRangeCounts)) return false;
    m_pTypeRangeStarts->Free();
    m_pTypeRangeCounts->Free();
    // A uniform set needs no ranges and keeps them empty.
    if (m_iPolygonSizeCode >= 1 && m_iPolygonSizeCode <= 4) return true;
    const int n = m_iNumPolygons;
    if (n < 1) return false;

    int starts[VT_NUM_POLYGON_TYPES];
    int counts[VT_NUM_POLYGON_TYPES];
    for (int t = 0; t < VT_NUM_POLYGON_TYPES; ++t) {
        starts[t] = -1;
        counts[t] = 0;
    }
    bool grouped = true;
    // Without a size array every type stays at start -1 with count 0, and grouped stays true.
    if (m_pPolygonSizes) {
        if (m_pPolygonSizes->GetNumItems() < n) return false;
        const VTubyte* sizes = m_pPolygonSizes->GetData();
        for (int i = 0; i < n; ++i) {
            const int t = PolygonTypeOfSize(sizes[i]);
            if (t < 0) continue;
            if (starts[t] < 0) {
                starts[t] = i;
                counts[t] = 1;
            } else if (i == starts[t] + counts[t]) {
                ++counts[t];
            } else {
                grouped = false;
                // Counts keep rising after the grouping breaks, so they hold each type's total for
                // the sort.
                ++counts[t];
            }
        }
    }
    if (grouped) {
        for (int t = 0; t < VT_NUM_POLYGON_TYPES; ++t) {
            if (!m_pTypeRangeStarts->Add(starts[t]) || !m_pTypeRangeCounts->Add(counts[t])) return false;
        }
        return true;
    }
    if (!sortIfNeeded) return false;

    // A set with empty polygons cannot be put into type order without
    // dropping them; the ranges are then left empty.
    int total = 0;
    for (int t = 0; t < VT_NUM_POLYGON_TYPES; ++t) total += counts[t];
    // The totals leave out size-0 polygons, so a mismatch means at least one empty polygon.
    if (total != n) return false;

    // Stable counting sort into type order.
    VTIntArray order;
    if (!order.Alloc(n, -1, true)) return false;
    int next[VT_NUM_POLYGON_TYPES];
    int running = 0;
    // next[t] is the first output slot of type t. Example: two triangles and one quad give
    // triangles slots 0 and 1 and the quad slot 2.
    for (int t = 0; t < VT_NUM_POLYGON_TYPES; ++t) {
        next[t] = running;
        running += counts[t];
    }
    int* o = order.GetData();
    const VTubyte* sizes = m_pPolygonSizes->GetData();
    // Polygons of one type keep their original relative order, which makes the sort stable.
    // order[j] holds the old index placed at j.
    for (int i = 0; i < n; ++i) o[next[PolygonTypeOfSize(sizes[i])]++] = i;
    // ReorderPolygons rebuilds the sizes, so the sizes read above must be used before this call.
    if (!ReorderPolygons(order)) return false;
    running = 0;
    for (int t = 0; t < VT_NUM_POLYGON_TYPES; ++t) {
        // A type without polygons gets start -1, as in the grouped case.
        const int start = counts[t] > 0 ? running : -1;
        running += counts[t];
        if (!m_pTypeRangeStarts->Add(start) || !m_pTypeRangeCounts->Add(counts[t])) return false;
    }
    return true;
}

// order[j] is the old index of the polygon that becomes polygon j. The new connects, starts,
// elements and faces are built in local arrays and packed back to back, so any failure before the
// swap leaves the set unchanged.
bool VTIFS::ReorderPolygons(const VTIntArray& order) {
    const int n = m_iNumPolygons;
    if (order.GetNumItems() != n || !m_pPolygonStarts) return false;
    if (!CheckPolygons(-1)) return false;
    const int* o = order.GetData();
    int total = 0;
    for (int j = 0; j < n; ++j) {
        // Each entry must name an existing polygon.
        if (unsigned(o[j]) >= unsigned(n)) return false;
        total += GetPolygonNumNodes(o[j]);
    }

    VTIntArray connects;
    VTIntArray starts;
    VTIntArray elements;
    VTUbyteArray faces;
    bool ok = MakeRoom(connects, total) && MakeRoom(starts, n);
    if (ok && m_pPolygonElements) ok = MakeRoom(elements, n);
    if (ok && m_pPolygonElementFaces) ok = MakeRoom(faces, n);
    if (!ok) return false;

    for (int j = 0; j < n; ++j) {
        const int i = o[j];
        const int size = GetPolygonNumNodes(i);
        starts.Add(connects.GetNumItems());
        connects.AppendNoGrow(GetPolygon(i), size);
        if (m_pPolygonElements) elements.Add((*m_pPolygonElements)[i]);
        if (m_pPolygonElementFaces) faces.Add((*m_pPolygonElementFaces)[i]);
    }
    // The new connects are swapped in, and the old buffer leaves with the local array.
    std::swap(m_connects, connects);
    *m_pPolygonStarts = starts;
    if (m_pPolygonElements) *m_pPolygonElements = elements;
    if (m_pPolygonElementFaces) *m_pPolygonElementFaces = faces;
    // Sizes are derived from the new starts and the new connect count, so this must come after the
    // swap.
    return ComputePolygonSizes();
}

// Maps a connects position to the polygon that holds it, or -1. For a uniform size the position is
// divided by that size: size 3 and position 7 give polygon 2.
int VTIFS::GetPolygonFromConnect(int connectIndex) const {
    const int n = m_iNumPolygons;
    if (connectIndex < 0 || connectIndex >= m_connects.GetNumItems() || n < 1) return -1;
    if (m_iPolygonSizeCode >= 1 && m_iPolygonSizeCode <= 4) {
        // The first size entry is used when present, otherwise the code itself.
        const int size =
            (m_pPolygonSizes && m_pPolygonSizes->GetNumItems() > 0) ? (*m_pPolygonSizes)[0] : m_iPolygonSizeCode;
        if (size < 1) return -1;
        const int polygon = connectIndex / size;
        return polygon < n ? polygon : -1;
    }
    if (!m_pPolygonStarts || m_pPolygonStarts->GetNumItems() < n) return -1;
    const int* starts = m_pPolygonStarts->GetData();
    int insertPos = 0;
    // A negative result means that no start equals the position; insertPos is then where it would
    // go, so the polygon before it is the candidate. Example: starts {0, 3, 7} and position 5 give
    // insertPos 2 and polygon 1.
    int polygon = VTBinarySearch(starts, connectIndex, 0, n - 1, &insertPos);
    if (polygon >= 0) {
        // Empty polygons share their start with the polygon that follows.
        while (polygon + 1 < n && starts[polygon + 1] == starts[polygon]) ++polygon;
    } else {
        if (insertPos == 0) return -1;
        polygon = insertPos - 1;
    }
    // Rejects positions that fall in a gap after a polygon, which starts handed over by a reader
    // can leave.
    if (connectIndex >= starts[polygon] + GetPolygonNumNodes(polygon)) return -1;
    return polygon;
}

// Only nodes that a connect refers to are included, and indices out of range are skipped. The box
// is marked clean even when nothing was included, and the method always returns true.
bool VTIFS::ComputeBoundingBox(const VTNodes& nodes, VTBoundingBox& box) const {
    box.Reset();
    const VTVectorArray* coordinates = nodes.GetCoordinates();
    const int numNodes = nodes.GetNumNodes();
    if (coordinates && numNodes > 0) {
        const VTVector* points = coordinates->GetData();
        const int* c = m_connects.GetData();
        for (int k = 0; k < m_connects.GetNumItems(); ++k) {
            if (unsigned(c[k]) < unsigned(numNodes)) box.Include(points[c[k]]);
        }
    }
    box.dirty = 0;
    return true;
}

// ===========================================================================
// VTIFS: normals

namespace {

// Negative components are scaled by 128 and positive ones by 127, so -128 gives -1.0 and 127 gives
// 1.0.
inline float DecodeNormalByte(signed char b) { return b < 0 ? b / 128.0f : b / 127.0f; }

}  // namespace

// Polygon normals come from VTComputeFaceNormal. Each node accumulates the normals of its polygons
// until two of them differ by more than the feature angle; such a node is marked undefined.
// Optionally, polygons on the same element face then get one averaged normal. Each failure before
// the node normals are set deletes the normals.
bool VTIFS::ComputeNormals(VTDisplayNodes* displayNodes, bool smoothElementFaces, const VTDataFEMElements* elements,
                           float featureAngle) {
    if (featureAngle > kUndefinedLimit) featureAngle = kDefaultFeatureAngle;
    // limit is the cosine of the angle; the default of 60 degrees gives 0.5. Angles of pi or more
    // give -1, so no node becomes sharp.
    const float limit = featureAngle < 3.1415927f ? std::cos(featureAngle) : -1.0f;
    if (!displayNodes) return false;

    const VTVectorArray* coordinates = displayNodes->GetNodeArray();
    if (!coordinates) {
        displayNodes->DeleteNormals();
        return false;
    }
    const int numNodes = coordinates->GetNumItems();
    if (numNodes < 1) {
        displayNodes->DeleteNormals();
        return true;
    }
    const int n = m_iNumPolygons;
    if (!CheckPolygons(numNodes)) {
        displayNodes->DeleteNormals();
        return false;
    }
    if (!displayNodes->SizeNodeNormals(numNodes) || !displayNodes->SizePolygonNormals(n)) {
        displayNodes->DeleteNormals();
        return false;
    }
    VTVectorArray work;
    if (!work.Alloc(numNodes, -1, true)) {
        displayNodes->DeleteNormals();
        return VTAllocError("VTIFS::ComputeNormals()", kSourceFile, __LINE__);
    }
    // A zero vector means that no polygon has reached the node yet.
    work.SetAll(VTVector(0.0f, 0.0f, 0.0f));

    const VTVector* points = coordinates->GetData();
    VTVector* w = work.GetData();
    VTNormals* polygonNormals = displayNodes->GetPolygonNormals();
    VTNormals* nodeNormals = displayNodes->GetVertexNormals();
    for (int i = 0; i < n; ++i) {
        const int* nodes = GetPolygon(i);
        const int size = GetPolygonNumNodes(i);
        VTVector normal;
        VTComputeFaceNormal(nodes, size, points, &normal);
        polygonNormals->Set(i, normal);
        // The squared length of the polygon normal is reused for each of its nodes.
        const double normalSq = normal.Dot(normal);
        for (int k = 0; k < size; ++k) {
            VTVector& a = w[nodes[k]];
            // The first polygon sets the accumulator. Later ones are compared by the cosine
            // between the sum so far and the new normal: a sum of (0,0,1) against (1,0,0) gives 0,
            // which is below 0.5, so the node turns sharp.
            if (a.x == 0.0f && a.y == 0.0f && a.z == 0.0f) {
                a = normal;
            } else if (a.x < kUndefinedLimit) {
                const double root = std::sqrt(normalSq * double(a.Dot(a)));
                // A zero-length normal or sum gives a cosine of 1, so it counts as parallel.
                const double c = root > 1e-30 ? double(a.Dot(normal)) / root : 1.0;
                if (double(limit) > c)
                    a.x = FLT_MAX;  // sharp: its polygons disagree by more than the feature angle
                else
                    a += normal;
            }
        }
    }
    for (int v = 0; v < numNodes; ++v) {
        if (w[v].x >= kUndefinedLimit) {
            nodeNormals->SetUndefined(v);
        } else {
            w[v].Normalize();
            nodeNormals->Set(v, w[v]);
        }
    }

    // Smoothing needs both the element and the face arrays, because a face slot is found from the
    // pair.
    if (smoothElementFaces && elements && m_pPolygonElements && m_pPolygonElementFaces) {
        const int numSlots = elements->GetNumElementFaces(-1);
        const int numElements = elements->GetNumElements();
        if (numSlots > 0) {
            VTVectorArray slots;
            if (!slots.Alloc(numSlots, -1, true)) return VTAllocError("VTIFS::ComputeNormals()", kSourceFile, __LINE__);
            slots.SetAll(VTVector(0.0f, 0.0f, 0.0f));
            VTVector* s = slots.GetData();
            // Slot of polygon i, or -1.
            auto slotOf = [&](int i) {
                const int element = (*m_pPolygonElements)[i];
                const VTubyte face = (*m_pPolygonElementFaces)[i];
                if (element < 0 || element >= numElements || face == 255) return -1;
                const int first = elements->GetElementFaceStartIndex(element);
                if (first < 0 || first + face >= numSlots) return -1;
                return first + face;
            };
            // The averages are taken from the byte normals just stored, three signed bytes per
            // polygon.
            const signed char* bytes = polygonNormals->GetData();
            for (int i = 0; i < n; ++i) {
                const int slot = slotOf(i);
                if (slot < 0) continue;
                const signed char* b = bytes + 3 * i;
                s[slot] += VTVector(DecodeNormalByte(b[0]), DecodeNormalByte(b[1]), DecodeNormalByte(b[2]));
            }
            for (int k = 0; k < numSlots; ++k) s[k].Normalize();
            for (int i = 0; i < n; ++i) {
                const int slot = slotOf(i);
                if (slot >= 0) polygonNormals->Set(i, s[slot]);
            }
        }
    }
    return true;
}

// ===========================================================================
// VTIFS: removing unused nodes

bool VTIFS::RemoveUnusedNodes(VTNodes& inNodes, VTNodes& outNodes) {
    // For an empty set the output gets no nodes, and the connects are left as they are.
    if (m_iNumPolygons < 1 || m_connects.GetNumItems() < 1) {
        outNodes.SetNumNodes(0);
        return true;
    }
    const int numIn = inNodes.GetNumNodes();
    if (!CheckPolygons(numIn)) return false;

    // Map old -> new: used nodes numbered in ascending order of their old
    // index, -1 for unused ones. Built before anything is changed, so that a
    // failure leaves the connects as they were.
    VTIntArray map;
    if (!map.Alloc(numIn, -1, true)) return VTAllocError("VTIFS::RemoveUnusedNodes()", kSourceFile, __LINE__);
    int* m = map.GetData();
    for (int v = 0; v < numIn; ++v) m[v] = -1;
    int* c = m_connects.GetData();
    const int numConnects = m_connects.GetNumItems();
    // CheckPolygons with numIn has already made every connect a valid index into the map.
    for (int k = 0; k < numConnects; ++k) m[c[k]] = 1;
    int used = 0;
    for (int v = 0; v < numIn; ++v) {
        // New numbers rise with the old ones, so the used nodes keep their relative order.
        if (m[v] == 1) m[v] = used++;
    }

    VTNodes* target = &outNodes;
    VTNodes* temporary = nullptr;
    // When input and output are one object, resizing it would lose nodes still to be read. A
    // reference-counted temporary takes the result, which is copied back afterwards.
    if (&inNodes == &outNodes) {
        // The temporary gets ID and source-index arrays only when the input has them.
        temporary = VTNew<VTNodes>(inNodes.GetNodeIDs() != nullptr, inNodes.GetSourceIndices() != nullptr);
        if (!temporary) return VTAllocError("VTIFS::RemoveUnusedNodes()", kSourceFile, __LINE__);
        VTRefCountClass::AddRef(temporary);
        target = temporary;
    }
    if (!target->SetNumNodes(used)) {
        VTRefCountClass::Release(temporary);
        return VTAllocError("VTIFS::RemoveUnusedNodes()", kSourceFile, __LINE__);
    }
    const VTVector* from = inNodes.GetCoordinates()->GetData();
    VTVector* to = target->GetCoordinates()->GetData();
    const VTIntArray* inIDs = inNodes.GetNodeIDs();
    const VTIntArray* inSources = inNodes.GetSourceIndices();
    VTIntArray* outIDs = target->GetNodeIDs();
    VTIntArray* outSources = target->GetSourceIndices();
    for (int v = 0; v < numIn; ++v) {
        const int k = m[v];
        if (k < 0) continue;
        to[k] = from[v];
        // Where the input lacks IDs or source indices, -1 is stored.
        if (outIDs) (*outIDs)[k] = inIDs ? (*inIDs)[v] : -1;
        if (outSources) (*outSources)[k] = inSources ? (*inSources)[v] : -1;
    }
    target->SetBoundingBoxDirty();
    if (temporary) {
        const bool copied = outNodes.Copy(*temporary);
        VTRefCountClass::Release(temporary);
        if (!copied) return false;
        outNodes.SetBoundingBoxDirty();
    }
    // Connects are renumbered last, after the nodes succeeded, so on failure they still match the
    // input nodes.
    for (int k = 0; k < numConnects; ++k) c[k] = m[c[k]];
    return true;
}

// ===========================================================================
// VTIFS: picking

bool VTIFS::Pick(const VTPickSpec& pickSpec, const VTDisplayNodes* displayNodes, const VTubyte* polygonFlags,
                 VTPickResult& result) const {
    if (m_connects.GetNumItems() < 1 || !displayNodes || !displayNodes->GetNodes()) return false;
    const VTVectorArray* coordinates = displayNodes->GetNodeArray();
    if (!coordinates || coordinates->GetNumItems() < 1) return false;
    const int numNodes = coordinates->GetNumItems();
    if (!CheckPolygons(numNodes)) return false;
    result.Clear();

    const VTVector* points = coordinates->GetData();
    const VTIntArray* nodeIDs = displayNodes->GetNodes()->GetNodeIDs();
    // Node IDs are ignored when there are fewer of them than nodes.
    if (nodeIDs && nodeIDs->GetNumItems() < numNodes) nodeIDs = nullptr;
    // A limit above kUndefinedLimit means that side has no limit.
    const bool noMax = pickSpec.fMaxDistance > kUndefinedLimit;
    const bool noMin = pickSpec.fMinDistance > kUndefinedLimit;
    float best = 1e30f;
    bool hitAny = false;
    for (int i = 0; i < m_iNumPolygons; ++i) {
        const int size = GetPolygonNumNodes(i);
        if (size < 1) continue;
        if (polygonFlags && (polygonFlags[i] & pickSpec.mask)) continue;
        const int start = GetPolygonStart(i);
        const int* nodes = m_connects.GetData() + start;
        VTVector hit;
        float t = 0.0f;
        bool isHit;
        if (size == 1) {
            isHit = VTRayHitsSphere(points[nodes[0]], pickSpec.fPointRadius, pickSpec.origin, pickSpec.direction,
                                    pickSpec.fRadiusGrowth, &hit, &t);
        } else if (size == 2) {
            isHit = VTRayHitsLineSegment(points[nodes[0]], points[nodes[1]], pickSpec.fLineTolerance, pickSpec.origin,
                                         pickSpec.direction, pickSpec.fRadiusGrowth, &hit, &t);
        } else {
            isHit = VTRayHitsPolygon(points, nodes, size, pickSpec.origin, pickSpec.direction, &hit, &t);
        }
        if (!isHit) continue;
        if (!noMax && t > pickSpec.fMaxDistance) continue;
        if (!noMin && pickSpec.fMinDistance > t) continue;
        // Hits farther than the best so far are skipped; equal distances go on to AddIfNearest.
        if (t > best) continue;

        VTPickItem item;
        item.SetPolygon(i);
        const int edge = VTNearestPolygonEdge(nodes, size, points, hit);
        // The edge is given as a connects position, the polygon start plus the local edge number:
        // start 9 with edge 2 gives 11.
        item.SetPolygonEdge(edge >= 0 ? start + edge : -1);
        item.SetElement(GetPolygonElement(i), -1);
        const int node = VTNearestPolygonNode(nodes, size, points, hit);
        item.SetNode(node, (node >= 0 && nodeIDs) ? (*nodeIDs)[node] : -1);
        item.SetCoordinate(hit);
        item.SetDistance(t);
        result.AddIfNearest(item);
        best = t;
        hitAny = true;
    }
    return hitAny;
}

// ===========================================================================
// VTPartIFS

namespace {
// Each VTPartIFS takes the next number in construction order.
int g_iPartIFSSerial = 0;
}

VTPartIFS::VTPartIFS()
    // The face set is part of the object itself; it is shared by count only
    // so that Copy can hand it to other holders.
    : m_pIFS(new VTIFS),
      m_bChanged(1),
      m_pNodeTypes(nullptr),
      m_pEdgeTypes(nullptr),
      m_iSerial(g_iPartIFSSerial++) {
    SetClassTag("VTPartIFS");
    // m_bChanged starts at 1 so that the first update computes the types. This reference belongs
    // to the object and is released in the destructor.
    VTRefCountClass::AddRef(m_pIFS);
}

VTPartIFS::~VTPartIFS() {
    VTRefCountClass::Release(m_pIFS);
    DeleteTypes();
}

void VTPartIFS::DebugHook() { m_pIFS->DebugHook(); }

// Node and edge types describe the current polygons, so any change to the set discards them.
void VTPartIFS::DeleteTypes() {
    DeleteArray(m_pNodeTypes);
    DeleteArray(m_pEdgeTypes);
}

bool VTPartIFS::Allocate(int numPolygons, int numConnects, bool withElements, int numElementFlags, bool withFaces,
                         bool noStartArrays, bool setPolygonCount) {
    if (!m_pIFS->Allocate(numPolygons, numConnects, withElements, numElementFlags, withFaces, noStartArrays,
                          setPolygonCount))
        return false;
    // The types are dropped only after the allocation succeeded.
    DeleteTypes();
    return true;
}

void VTPartIFS::Clear() {
    m_pIFS->Clear();
    DeleteTypes();
}

// With share, the part takes the other's set by reference count. Changes made through either part
// then affect both, and the reference is added before the old one is released. Otherwise the set
// is copied deeply. Either way the types are discarded and the part is marked changed, so the next
// update recomputes them.
bool VTPartIFS::Copy(const VTPartIFS& other, bool share) {
    bool ok = true;
    if (share) {
        if (other.m_pIFS != m_pIFS) {
            VTRefCountClass::AddRef(other.m_pIFS);
            VTRefCountClass::Release(m_pIFS);
            m_pIFS = other.m_pIFS;
        }
    } else {
        ok = m_pIFS->Copy(*other.m_pIFS);
    }
    DeleteTypes();
    m_bChanged = 1;
    return ok;
}

bool VTPartIFS::SetConnects(const VTIntArray& connects) {
    m_pIFS->m_connects = connects;
    // The assignment returns no status; an unequal capacity is taken as a failed copy. Types and
    // the change flag are not touched.
    return m_pIFS->m_connects.GetCapacity() == connects.GetCapacity();
}

void VTPartIFS::AdoptConnects(VTIntArray& connects) {
    const int n = connects.GetNumItems();
    // The count is read before Detach hands the buffer to the set, which then holds it without a
    // copy.
    m_pIFS->m_connects.Attach(connects.Detach(), n);
}

// Gives every node a 1 when some connect refers to it and a 0 otherwise. The old types are deleted
// first, so a failure leaves none.
bool VTPartIFS::ComputeNodeTypes(const VTDisplayNodes* displayNodes) {
    const int numNodes = displayNodes ? displayNodes->GetNumNodes() : 0;
    if (!displayNodes || !displayNodes->GetNodes() || numNodes < 1) return false;
    DeleteArray(m_pNodeTypes);
    m_pNodeTypes = VTNew<VTUbyteArray>();
    if (!m_pNodeTypes || !m_pNodeTypes->Alloc(numNodes, -1, true)) {
        DeleteArray(m_pNodeTypes);
        return VTAllocError("VTPartIFS::ComputeNodeTypes()", kSourceFile, __LINE__);
    }
    m_pNodeTypes->SetAll(0);
    VTubyte* types = m_pNodeTypes->GetData();
    const int* c = m_pIFS->m_connects.GetData();
    for (int k = 0; k < m_pIFS->m_connects.GetNumItems(); ++k) {
        // Connects outside the node range are ignored.
        if (unsigned(c[k]) < unsigned(numNodes)) types[c[k]] = 1;
    }
    return true;
}

namespace {

// One polygon edge of the edge classification, nodes ordered lower first.
struct VTEdgeItem {
    // Index of the polygon the edge belongs to.
    int polygon;
    int element;  // source element, or a value unique to the polygon
    // Face within the element; 0 when the set has no face array.
    int face;
    // Lower of the two node indices, or of their keys when keys are used.
    int lower;
    // Higher of the two node indices or keys.
    int higher;
};

// Edge of the quads-only path, which carries no element or face.
struct VTQuadEdgeItem {
    int polygon;
    int lower;
    int higher;
};

inline bool SameElementFace(const VTEdgeItem& a, const VTEdgeItem& b) {
    return a.element == b.element && a.face == b.face;
}
// Quad items never share an element face, so every shared quad edge goes to the normal test.
inline bool SameElementFace(const VTQuadEdgeItem&, const VTQuadEdgeItem&) { return false; }

inline int EdgeBucket(int lower, int higher, int numBuckets) {
    // Both orientations of an edge hash alike because the nodes are ordered first. Example: lower
    // 2 and higher 5 give 13*5 + 729*2 = 1523, which is bucket 3 of 10. Different edges may share
    // a bucket, so ClassifyEdges compares the nodes.
    const unsigned key = (13u * unsigned(higher) + 729u * unsigned(lower)) & 0x7fffffffu;
    return int(key % unsigned(numBuckets));
}

// Stores the edge from node a to node b in the item, lower node first, and
// files an edge of two different nodes in its bucket under the item's index;
// false when the hash cannot grow.
template <class Item>
bool FileEdge(VTHash& hash, int numBuckets, Item& item, int index, int a, int b) {
    item.lower = a < b ? a : b;
    item.higher = a < b ? b : a;
    // An edge from a node to itself is not filed and keeps type 0.
    return a == b || hash.Insert(EdgeBucket(item.lower, item.higher, numBuckets), index);
}

inline float FeatureAngleOrDefault(float featureAngle) {
    return featureAngle > kUndefinedLimit ? kDefaultFeatureAngle : featureAngle;
}

// Dot-product threshold: polygon normals whose byte dot product is at most
// this differ by more than the feature angle.
inline int FeatureThreshold(float featureAngle) {
    float c = std::cos(FeatureAngleOrDefault(featureAngle));
    // A NaN or infinite angle has no cosine: as with an angle of pi or more
    // (and as the normals treat it), no edge is a feature edge.
    if (!std::isfinite(c)) c = -1.0f;
    // Byte normals reach about 128 per component, so the dot product of two unit normals is at
    // most about 128*128. The cosine is scaled the same way: the default 60 degrees gives 8192.
    return int(c * 128.0f * 128.0f + 0.5f);
}

// Integer dot product of two polygon normals; polygons without a normal
// count as parallel (no feature).
inline int NormalDot(const VTNormals* normals, int p, int q) {
    // 127*127*3 = 48387 lies above any threshold (at most 16384), so such a pair never forms a
    // feature edge.
    if (!normals || p >= normals->GetNumNormals() || q >= normals->GetNumNormals()) return 127 * 127 * 3;
    const signed char* a = normals->GetData() + 3 * p;
    const signed char* b = normals->GetData() + 3 * q;
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Marks the edges of every bucket into types (indexed by item).
template <class Item>
bool ClassifyEdges(const VTHash& hash, const Item* items, VTubyte* types, const VTNormals* normals, int threshold) {
    VTIntArray scratch;
    for (int b = 0; b < hash.GetNumBuckets(); ++b) {
        const VTHashEntry* entry = hash.GetBucket(b);
        if (!entry) continue;
        // A lone entry is an edge used once, which is a boundary.
        if (!entry->next) {
            types[entry->value] |= 3;
            continue;
        }
        if (!entry->next->next) {
            const int i0 = entry->value;
            const int i1 = entry->next->value;
            const Item& a = items[i0];
            const Item& c = items[i1];
            // Two different edges that share a bucket each occur once.
            if (a.lower != c.lower || a.higher != c.higher) {
                types[i0] |= 3;
                types[i1] |= 3;
            } else if (a.polygon == c.polygon) {
                types[i0] |= 1;
            } else if (!SameElementFace(a, c)) {
                types[i0] |= NormalDot(normals, a.polygon, c.polygon) <= threshold ? 3 : 1;
            }
            continue;
        }
        // Three or more: order by edge, then look at runs of equal edges.
        // Buckets are short; a long one gets a buffer of its own.
        int len = 0;
        for (const VTHashEntry* e = entry; e; e = e->next) ++len;
        int local[64];
        int* s = local;
        // The scratch buffer is reused across buckets and reallocated only for a bucket longer
        // than any seen before.
        if (len > 64) {
            if (scratch.GetCapacity() < len && !scratch.Alloc(len))
                return VTAllocError("VTPartIFS::ComputeEdgeTypes()", kSourceFile, __LINE__);
            s = scratch.GetData();
        }
        len = 0;
        for (const VTHashEntry* e = entry; e; e = e->next) s[len++] = e->value;
        // A selection sort by lower node, then higher node, which is enough for short buckets.
        for (int i = 0; i + 1 < len; ++i) {
            int smallest = i;
            for (int j = i + 1; j < len; ++j) {
                const Item& x = items[s[j]];
                const Item& y = items[s[smallest]];
                if (x.lower < y.lower || (x.lower == y.lower && x.higher < y.higher)) smallest = j;
            }
            if (smallest != i) std::swap(s[i], s[smallest]);
        }
        int first = 0;
        while (first < len) {
            const Item& head = items[s[first]];
            int end = first + 1;
            while (end < len && items[s[end]].lower == head.lower && items[s[end]].higher == head.higher) ++end;
            if (end - first == 1) {
                types[s[first]] |= 3;
            } else {
                int samePolygon = 0, sameFace = 0, others = 0;
                for (int r = first + 1; r < end; ++r) {
                    const Item& x = items[s[r]];
                    if (x.polygon == head.polygon)
                        ++samePolygon;
                    else if (SameElementFace(x, head))
                        ++sameFace;
                    else
                        ++others;
                }
                // When any item shares the head's element face, the edge lies inside that face and
                // is left unmarked.
                if (sameFace > 0) {
                    // an edge inside one element face
                } else if (samePolygon > 0) {
                    types[s[first]] |= 1;
                } else if (others > 0) {
                    // The edge is a feature only if even the most parallel neighbouring pair
                    // differs by more than the angle. Example: dots 9000 and 3000 with threshold
                    // 8192 give 9000, which is above it, so the type is 1.
                    int largest = INT_MIN;
                    for (int r = first; r + 1 < end; ++r) {
                        const int d = NormalDot(normals, items[s[r]].polygon, items[s[r + 1]].polygon);
                        if (d > largest) largest = d;
                    }
                    types[s[first]] |= largest <= threshold ? 3 : 1;
                }
            }
            first = end;
        }
    }
    return true;
}

}  // namespace

bool VTPartIFS::ComputeEdgeTypes(const VTNormals& polygonNormals, float featureAngle, const VTUbyteArray* polygonFlags,
                                 VTubyte skipBits, const VTIntArray* nodeKeys) {
    return EdgeTypes(&polygonNormals, featureAngle, polygonFlags, skipBits, nodeKeys);
}

namespace {

// The keys edges are paired by: the node keys when every connect names one
// of them, else none (node indices).
const int* UsableKeys(const VTIntArray* nodeKeys, const VTIntArray& connects) {
    if (!nodeKeys || nodeKeys->GetNumItems() < 1) return nullptr;
    const int count = nodeKeys->GetNumItems();
    const int* c = connects.GetData();
    for (int i = 0, n = connects.GetNumItems(); i < n; ++i)
        if (c[i] < 0 || c[i] >= count) return nullptr;
    return nodeKeys->GetData();
}

}  // namespace

// Builds one item per corner, for the edge from node k to node k+1 with the last wrapping to the
// first. The items are hashed and classified, and a type is stored for each connects position.
// Polygons whose flags share a bit with skipBits add no items and get type 0.
bool VTPartIFS::EdgeTypes(const VTNormals* polygonNormals, float featureAngle, const VTUbyteArray* polygonFlags,
                          VTubyte skipBits, const VTIntArray* nodeKeys) {
    DeleteArray(m_pEdgeTypes);
    const VTIFS& s = *m_pIFS;
    const int n = s.m_iNumPolygons;
    // An empty set, or one made only of points (code 1), has no edges and returns true with no
    // edge types.
    if (n < 1 || s.m_iPolygonSizeCode == 1) return true;
    const int numConnects = s.m_connects.GetNumItems();
    if (numConnects < 1 || !s.CheckPolygons(-1)) return false;
    const int* keys = UsableKeys(nodeKeys, s.m_connects);

    VTTraceTimer timer("VTPartIFS::ComputeEdgeTypes");
    const VTubyte* flags = polygonFlags ? polygonFlags->GetData() : nullptr;
    const int numFlags = polygonFlags ? polygonFlags->GetNumItems() : 0;
    auto skipped = [&](int i) { return flags && i < numFlags && (flags[i] & skipBits); };

    // Items are numbered in polygon order and marked by item; they are the
    // connects positions only while the polygons lie back to back from the
    // first connect. Starts handed over by a reader may leave a gap in front;
    // the marks are then moved to the polygons' own corners at the end.
    int numItems = 0;
    bool backToBack = true;
    int end = 0;
    for (int i = 0; i < n; ++i) {
        const int start = s.GetPolygonStart(i);
        const int size = s.GetPolygonNumNodes(i);
        // Polygons out of order or overlapping (starts handed over without
        // their sizes recomputed) describe no surface.
        if (start < end) return false;
        if (start != end) backToBack = false;
        end = start + size;
        if (!skipped(i)) numItems += size;
    }
    if (numItems < 1) return false;

    VTHash hash;
    // Buckets number half the items: 12 items give 6 buckets.
    const int numBuckets = numItems / 2 > 0 ? numItems / 2 : 1;
    if (!hash.Init(numItems, numBuckets)) return false;
    VTEdgeItem* items = static_cast<VTEdgeItem*>(VTMemAlloc(size_t(numItems) * sizeof(VTEdgeItem)));
    m_pEdgeTypes = VTNew<VTUbyteArray>();
    if (!items || !m_pEdgeTypes || !m_pEdgeTypes->Alloc(numConnects, -1, true)) {
        VTMemFree(items);
        DeleteArray(m_pEdgeTypes);
        return VTAllocError("VTPartIFS::ComputeEdgeTypes()", kSourceFile, __LINE__);
    }
    // Items of two-node polygons are never filled in, so they hold zeros.
    std::memset(static_cast<void*>(items), 0, size_t(numItems) * sizeof(VTEdgeItem));
    m_pEdgeTypes->SetAll(0);
    VTubyte* types = m_pEdgeTypes->GetData();
    timer.PrintLapMs("Init", true);

    bool ok = true;
    int p = 0;
    for (int i = 0; ok && i < n; ++i) {
        if (skipped(i)) continue;
        const int size = s.GetPolygonNumNodes(i);
        const int* nodes = s.GetPolygon(i);
        // A two-node polygon is a line that is always drawn. It gets 3 at its first position and
        // is not hashed, so it never pairs with a polygon edge.
        if (size == 2) {
            types[p] = 3;
            p += 2;
            continue;
        }
        // Polygons without a source element are never "the same element".
        int element = s.GetPolygonElement(i);
        // Without an element array each polygon uses its own index. A negative element becomes -2
        // - i, so polygon 5 gets -7, below any real element. Either value is unique to the
        // polygon, so it never matches another polygon's element face.
        if (!s.m_pPolygonElements)
            element = i;
        else if (element < 0)
            element = -2 - i;
        const int face = s.m_pPolygonElementFaces ? (*s.m_pPolygonElementFaces)[i] : 0;
        for (int k = 0; k < size; ++k) {
            int a = nodes[k];
            int b = nodes[k + 1 < size ? k + 1 : 0];
            if (keys) {
                a = keys[a];
                b = keys[b];
            }
            VTEdgeItem& item = items[p + k];
            item.polygon = i;
            item.element = element;
            item.face = face;
            // The item's index is also its position in types during marking.
            if (!FileEdge(hash, numBuckets, item, p + k, a, b)) ok = false;
        }
        p += size;
    }
    timer.PrintLapMs("Hashing", true);
    if (ok) ok = ClassifyEdges(hash, items, types, polygonNormals, FeatureThreshold(featureAngle));
    VTMemFree(items);
    if (!ok) {
        DeleteArray(m_pEdgeTypes);
        return false;
    }
    timer.PrintLapMs("MarkEdges", true);

    if (flags || !backToBack) {
        // Spread the item values to the connects positions, from the back:
        // an item never lies behind its connects position.
        // Connects between polygons belong to none and draw nothing.
        int item = numItems;
        int behind = numConnects;
        // Item indices never exceed their connects positions, so copying from the back never
        // overwrites a value still to be read. Example: two triangles starting at 2 and 5 take
        // items 0 to 5 and move them to positions 2 to 7.
        for (int i = n - 1; i >= 0; --i) {
            const int size = s.GetPolygonNumNodes(i);
            const int start = s.GetPolygonStart(i);
            // Connects after a polygon and before the next one are cleared.
            for (int k = start + size; k < behind; ++k) types[k] = 0;
            behind = start;
            if (skipped(i)) {
                for (int k = size - 1; k >= 0; --k) types[start + k] = 0;
            } else {
                for (int k = size - 1; k >= 0; --k) types[start + k] = types[--item];
            }
        }
        for (int k = 0; k < behind; ++k) types[k] = 0;
    }
    timer.PrintElapsedMs("Done");
    return true;
}

bool VTPartIFS::ComputeEdgeTypesQuadElementsOnly(const VTNormals& polygonNormals, float featureAngle,
                                                 const VTIntArray* nodeKeys) {
    return EdgeTypesQuads(&polygonNormals, featureAngle, nodeKeys);
}

// Assumes every polygon is a quad stored at 4*i in the connects, with no skipped polygons and no
// element faces. Item indices then equal connects positions, so no spreading is needed.
bool VTPartIFS::EdgeTypesQuads(const VTNormals* polygonNormals, float featureAngle, const VTIntArray* nodeKeys) {
    DeleteArray(m_pEdgeTypes);
    const VTIFS& s = *m_pIFS;
    const int n = s.m_iNumPolygons;
    if (n < 1) return true;
    const int numConnects = s.m_connects.GetNumItems();
    // At least four connects per polygon are required: 3 polygons need 12 connects.
    if (numConnects < 1 || numConnects / 4 < n) return false;

    VTTraceTimer timer("VTPartIFS::ComputeEdgeTypesQuadElementsOnly");
    const int numItems = 4 * n;
    // One bucket per 32 connects: 320 connects give 10 buckets, and fewer than 64 connects give 1.
    const int numBuckets = numConnects / 32 >= 2 ? numConnects / 32 : 1;
    VTHash hash;
    if (!hash.Init(numConnects, numBuckets)) return false;
    VTQuadEdgeItem* items = static_cast<VTQuadEdgeItem*>(VTMemAlloc(size_t(numItems) * sizeof(VTQuadEdgeItem)));
    m_pEdgeTypes = VTNew<VTUbyteArray>();
    if (!items || !m_pEdgeTypes || !m_pEdgeTypes->Alloc(numConnects, -1, true)) {
        VTMemFree(items);
        DeleteArray(m_pEdgeTypes);
        return VTAllocError("VTPartIFS::ComputeEdgeTypesQuadElementsOnly()", kSourceFile, __LINE__);
    }
    m_pEdgeTypes->SetAll(0);
    VTubyte* types = m_pEdgeTypes->GetData();
    timer.PrintLapMs("Init", true);

    const int* c = s.m_connects.GetData();
    const int* keys = UsableKeys(nodeKeys, s.m_connects);
    bool ok = true;
    for (int i = 0; ok && i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            int a = c[4 * i + k];
            int b = c[4 * i + (k + 1) % 4];
            if (keys) {
                a = keys[a];
                b = keys[b];
            }
            VTQuadEdgeItem& item = items[4 * i + k];
            item.polygon = i;
            if (!FileEdge(hash, numBuckets, item, 4 * i + k, a, b)) ok = false;
        }
    }
    timer.PrintLapMs("Hashing", true);
    if (ok) ok = ClassifyEdges(hash, items, types, polygonNormals, FeatureThreshold(featureAngle));
    VTMemFree(items);
    if (!ok) {
        DeleteArray(m_pEdgeTypes);
        return false;
    }
    timer.PrintLapMs("MarkEdges", true);
    timer.PrintElapsedMs("Done");
    return true;
}

// Recomputes only after a change. Results of the node and edge computations are not checked, so
// this always returns true and clears the change flag.
bool VTPartIFS::UpdateEdgeTypes(const VTDisplayNodes* displayNodes, float featureAngle,
                                const VTUbyteArray* polygonFlags, VTubyte skipBits, const VTIntArray* nodeKeys) {
    if (!m_bChanged) return true;
    if (m_pIFS->m_iPolygonSizeCode == 0) m_pIFS->ComputePolygonSizeCode();
    ComputeNodeTypes(displayNodes);
    EdgeTypes(displayNodes ? displayNodes->GetPolygonNormals() : nullptr, featureAngle, polygonFlags, skipBits,
              nodeKeys);
    m_bChanged = 0;
    return true;
}

bool VTPartIFS::UpdateEdgeTypesQuadsOnly(const VTDisplayNodes* displayNodes, float featureAngle,
                                         const VTIntArray* nodeKeys) {
    if (!m_bChanged) return true;
    if (m_pIFS->m_iPolygonSizeCode == 0) m_pIFS->ComputePolygonSizeCode();
    // The quads-only path forces code 4, whatever the computed code was.
    m_pIFS->m_iPolygonSizeCode = 4;
    ComputeNodeTypes(displayNodes);
    EdgeTypesQuads(displayNodes ? displayNodes->GetPolygonNormals() : nullptr, featureAngle, nodeKeys);
    m_bChanged = 0;
    return true;
}

// ===========================================================================
// Element surfaces into face sets (declared with the element-type table)

bool VTAddElementSurfacePolygons(int iType, const int* piElementNodes, VTPartIFS* pPartIFS, int iElementIndex,
                                 VTubyte iFace, bool bFirstOrder) {
    if (iType < 0 || iType >= VT_NUM_ELEMENT_TYPES || !pPartIFS) return false;
    const VTElementTypeRecord& record = VTElementTypeTable[iType];
    // An unknown type, or one without a polygon table, adds nothing and succeeds.
    if (iType == VT_ELEMENT_UNKNOWN || !record.pPolygons) return true;

    if (!bFirstOrder) {
        for (int r = 0; r < record.iNumSurfacePolygons; ++r) {
            const VTubyte* row = record.pPolygons[r];
            // With a face given, only that face's rows are added.
            if (iFace != VT_NO_FACE && row[0] != iFace) continue;
            if (!pPartIFS->AddPolygonFromElement(piElementNodes, row + 2, row[1], iElementIndex, row[0]))
                return false;
        }
        return true;
    }
    if (iFace != VT_NO_FACE) {
        // A face number beyond the type's face count fails.
        if (iFace >= record.iNumFaces || !record.pCornerFaces) return false;
        const VTubyte* row = record.pCornerFaces[iFace];
        return pPartIFS->AddPolygonFromElement(piElementNodes, row + 1, row[0], iElementIndex, iFace);
    }
    if (iType == VT_ELEMENT_BEAM_3) {
        // The two end nodes, indices 0 and 2, form one line that lies on no face.
        static const VTubyte kEnds[2] = {0, 2};
        return pPartIFS->AddPolygonFromElement(piElementNodes, kEnds, 2, iElementIndex, VT_NO_FACE);
    }
    // Otherwise only the first polygon row is added.
    const VTubyte* row = record.pPolygons[0];
    return pPartIFS->AddPolygonFromElement(piElementNodes, row + 2, row[1], iElementIndex, row[0]);
}

