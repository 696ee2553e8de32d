// The drawable part: its shared objects, boxes, fringe mapping, scalar filter
// and levels of detail.
#include "VTOPart.h"

#include <cfloat>
#include <cstring>

#include "VTODataFEMElements.h"
#include "VTODataFEMGeometry.h"
#include "VTODataResults.h"
#include "VTOFrame.h"
#include "VTOFrameGenerator.h"
#include "VTOFrameSet.h"
#include "VTOFrameSetPartAttributes.h"
#include "VTOIFSGeometry.h"
#include "VTOPartResults.h"
#include "VTOPartitionerPlanes.h"
#include "VTOResultSettings.h"
#include "VTOToolManagers.h"

namespace {

// Replaces a reference-counted pointer. The new value gets its reference before the old one is
// released, so the member never refers to an object whose count has already dropped. ReleaseAll
// passes nullptr through here to let go of each shared object.
template <class T>
void SetCounted(T*& member, T* value) {
    // Assigning the pointer already held returns at once, so the count does not change.
    if (member == value) return;
    VTRefCountClass::AddRef(value);
    VTRefCountClass::Release(member);
    member = value;
}

// The value at an index of a result array; undefined at or past its count.
inline float ValueAt(const VTFloatArray* values, long long index) {
    // Gives FLT_MAX for a null array, a negative index or an index at or past the count. For
    // example, with 10 items, index 10 gives FLT_MAX. The index is narrowed to int only after it
    // has passed the bounds test.
    return values && index >= 0 && index < values->GetNumItems() ? (*values)[static_cast<int>(index)] : FLT_MAX;
}

// Fallback for both the outline crease angle and the normal-edge threshold when the part has no
// frame set.
const float kDefaultAngle = 1.0471976f;

}  // namespace

// ===========================================================================
// Levels of detail

VTPartLOD::VTPartLOD() : m_pSurface(nullptr), m_pDisplayNodes(nullptr), m_fSwitchDistance(FLT_MAX) {
    // The switch distance starts at FLT_MAX. ChooseLOD skips a level with that limit, so the level
    // is never picked until a real distance is set.
    SetClassTag("VTPartLOD");
}

// A level of detail holds one reference each on its surface and its display nodes, and gives both
// back here.
VTPartLOD::~VTPartLOD() {
    VTRefCountClass::Release(m_pDisplayNodes);
    VTRefCountClass::Release(m_pSurface);
}

// Both setters go through SetCounted, so repeated calls with the same object leave the counts as
// they are.
void VTPartLOD::SetSurface(VTPartIFS* surface) { SetCounted(m_pSurface, surface); }
void VTPartLOD::SetDisplayNodes(VTDisplayNodes* nodes) { SetCounted(m_pDisplayNodes, nodes); }

// ===========================================================================
// Construction, copy and destruction

VTPart::VTPart(VTubyte iKind)
    : m_iIndex(-1),
      m_iKind(iKind),
      m_pMatrix(nullptr),
      m_uFlagSummary(0),
      m_pPartIFS(nullptr),
      m_pDisplayNodes(nullptr),
      m_pDisplacements(nullptr),
      m_pScalarResult(nullptr),
      m_pContourLines(nullptr),
      m_pItemColors(nullptr),
      m_pDataPart(nullptr),
      m_pFrame(nullptr),
      m_bHighlighted(0),
      m_aiDataChangeCounts{-1, -1, -1},
      m_pSecondSurface(nullptr),
      m_pSecondSurfaceNodes(nullptr) {
    // m_iKind decides which manager GetPartAttributes asks, and m_iIndex is the index used with
    // that manager. The data change counts start at -1.
    SetClassTag("VTPart");
}

// All cleanup is in ReleaseAll, which also leaves every pointer null and every array empty.
VTPart::~VTPart() { ReleaseAll(); }

// Releases the part's state in one pass. The matrix and the levels of detail are owned and
// deleted. Surfaces, nodes and results are shared through reference counts and only released. Both
// result arrays hold one reference per entry, so each entry is released before the array is
// emptied.
void VTPart::ReleaseAll() {
    delete m_pMatrix;
    m_pMatrix = nullptr;
    SetCounted<VTPartIFS>(m_pPartIFS, nullptr);
    SetCounted<VTDisplayNodes>(m_pDisplayNodes, nullptr);
    SetCounted<VTPartDisplacements>(m_pDisplacements, nullptr);
    SetCounted<VTPartScalarResult>(m_pScalarResult, nullptr);
    SetCounted<VTPartContourLines>(m_pContourLines, nullptr);
    SetCounted<VTPartItemColors>(m_pItemColors, nullptr);
    for (int i = 0; i < m_vectorResults.GetNumItems(); ++i) VTRefCountClass::Release(m_vectorResults[i]);
    m_vectorResults.SetSize(0);
    for (int i = 0; i < m_elementResults.GetNumItems(); ++i) VTRefCountClass::Release(m_elementResults[i]);
    m_elementResults.SetSize(0);
    // Levels of detail are owned outright; deleting one releases its surface and nodes in its
    // destructor.
    DeleteLODs();
    SetCounted<VTPartIFS>(m_pSecondSurface, nullptr);
    SetCounted<VTDisplayNodes>(m_pSecondSurfaceNodes, nullptr);
    SetCounted<VTDataFEMPart>(m_pDataPart, nullptr);
    m_polygonFlags.Free();
    delete m_pHighlight;
    m_pHighlight = nullptr;
}

// The copy is built with kind 0, and CopyMembers then overwrites the kind. If copying fails, the
// partly filled copy is deleted and nullptr is returned.
VTPart* VTPart::Clone() const {
    VTPart* copy = VTNew<VTPart>(VTubyte(0));
    if (!copy) {
        VTAllocError("VTPart::Clone()", __FILE__, __LINE__);
        return nullptr;
    }
    if (!copy->CopyMembers(*this)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Shares the source's counted objects by adding references rather than duplicating them. The
// matrix and polygon flags are copied by value. Each failure is reported through VTAllocError, and
// its result is returned. Because the surface, results and contour lines are shared, a later
// SetUserData on either part affects both.
bool VTPart::CopyMembers(const VTPart& source) {
    m_iIndex = source.m_iIndex;
    m_partRef = source.m_partRef;
    m_iKind = source.m_iKind;
    m_undeformedBox = source.m_undeformedBox;
    // As in GetLocalBoundingBox, the dirty flag is carried over explicitly with each box, so the
    // copy knows whether its cached boxes need recomputing.
    m_undeformedBox.dirty = source.m_undeformedBox.dirty;
    m_deformedBox = source.m_deformedBox;
    m_deformedBox.dirty = source.m_deformedBox.dirty;
    // A null source matrix deletes the copy's matrix. A failed allocation leaves m_pMatrix null,
    // and the next line detects that.
    SetTransformationMatrix(source.m_pMatrix);
    if (source.m_pMatrix && !m_pMatrix) return VTAllocError("VTPart::CopyMembers()", __FILE__, __LINE__);
    // Shared objects first, so that the flags set below stay.
    SetCounted(m_pPartIFS, source.m_pPartIFS);
    // The surface is shared with SetCounted, not SetPartIFS, because SetPartIFS would zero the
    // polygon flags. A count that differs after the array assignment means the copy could not
    // allocate.
    m_polygonFlags = source.m_polygonFlags;
    if (m_polygonFlags.GetNumItems() != source.m_polygonFlags.GetNumItems())
        return VTAllocError("VTPart::CopyMembers()", __FILE__, __LINE__);
    m_uFlagSummary = source.m_uFlagSummary;
    SetCounted(m_pDisplayNodes, source.m_pDisplayNodes);
    SetCounted(m_pDisplacements, source.m_pDisplacements);
    SetCounted(m_pScalarResult, source.m_pScalarResult);
    SetCounted(m_pContourLines, source.m_pContourLines);
    SetCounted(m_pItemColors, source.m_pItemColors);
    // AddVectorResult and AddElementResult each take one reference per entry, matching what
    // ReleaseAll later gives back.
    for (int i = 0; i < source.m_vectorResults.GetNumItems(); ++i)
        if (AddVectorResult(source.m_vectorResults[i]) < 0)
            return VTAllocError("VTPart::CopyMembers()", __FILE__, __LINE__);
    for (int i = 0; i < source.m_elementResults.GetNumItems(); ++i)
        if (AddElementResult(source.m_elementResults[i]) < 0)
            return VTAllocError("VTPart::CopyMembers()", __FILE__, __LINE__);
    SetCounted(m_pDataPart, source.m_pDataPart);
    // The frame is a plain pointer, not a counted one, so both parts refer to the same frame
    // without owning it.
    m_pFrame = source.m_pFrame;
    for (int i = 0; i < 3; ++i) m_aiDataChangeCounts[i] = source.m_aiDataChangeCounts[i];
    return true;
}

// ===========================================================================
// Accessors

VTFrameSet* VTPart::GetFrameSet() const { return m_pFrame ? m_pFrame->GetFrameSet() : nullptr; }

void VTPart::SetDataPart(VTDataFEMPart* part) { SetCounted(m_pDataPart, part); }

// Returns -1 when no data part is attached.
int VTPart::GetGeometryID() const { return m_pDataPart ? m_pDataPart->GetGeometryID() : -1; }

// Giving the part a different surface also gives it a fresh, zeroed flag array, one byte per
// polygon. For example, a surface with 120 polygons gets 120 zero bytes. A null surface, a surface
// with no polygons or a failed allocation frees the flags instead. Passing the surface already
// held keeps the current flags.
void VTPart::SetPartIFS(VTPartIFS* pPartIFS) {
    if (pPartIFS == m_pPartIFS) return;
    SetCounted(m_pPartIFS, pPartIFS);
    const int n = pPartIFS ? pPartIFS->GetNumPolygons() : 0;
    // A count that differs after Alloc is treated as a failed allocation.
    if (n > 0 && m_polygonFlags.Alloc(n, -1, true) && m_polygonFlags.GetNumItems() == n) {
        std::memset(m_polygonFlags.GetData(), 0, static_cast<size_t>(n));
    } else {
        m_polygonFlags.Free();
    }
    // No polygon carries a bit now, so the summary is exact at zero.
    m_uFlagSummary = 0;
}

void VTPart::SetNodes(VTDisplayNodes* pNodes) { SetCounted(m_pDisplayNodes, pNodes); }
void VTPart::SetPartDisplacements(VTPartDisplacements* d) { SetCounted(m_pDisplacements, d); }
void VTPart::SetPartScalarResult(VTPartScalarResult* result) { SetCounted(m_pScalarResult, result); }
void VTPart::SetPartContourLines(VTPartContourLines* lines) { SetCounted(m_pContourLines, lines); }
void VTPart::SetPartItemColors(VTPartItemColors* colors) { SetCounted(m_pItemColors, colors); }

// Always succeeds; the bool return carries no failure.
bool VTPart::SetSecondSurface(VTPartIFS* surface) {
    SetCounted(m_pSecondSurface, surface);
    return true;
}

bool VTPart::SetSecondSurfaceNodes(VTDisplayNodes* nodes) {
    SetCounted(m_pSecondSurfaceNodes, nodes);
    return true;
}

// Keeps its own copy of the matrix, allocated on first use. Null deletes the copy. If VTNew fails,
// m_pMatrix stays null and the matrix is not stored; CopyMembers checks for this case.
void VTPart::SetTransformationMatrix(const VTMatrix4* matrix) {
    if (!matrix) {
        delete m_pMatrix;
        m_pMatrix = nullptr;
        return;
    }
    if (!m_pMatrix) m_pMatrix = VTNew<VTMatrix4>();
    if (m_pMatrix) *m_pMatrix = *matrix;
}

// The per-polygon highlight bits are cleared only when the summary says some polygon may carry
// them. The highlight arrays are freed, but the m_pHighlight object itself stays.
void VTPart::ClearHighlight() {
    m_bHighlighted = 0;
    if (m_uFlagSummary & FLAG_HIGHLIGHT) ClearFlagBitsAll(FLAG_HIGHLIGHT);
    if (!m_pHighlight) return;
    m_pHighlight->elements.Free();
    m_pHighlight->polygons.Free();
    m_pHighlight->nodes.Free();
    m_pHighlight->polygonNodes.Free();
    m_pHighlight->polygonNodePolygons.Free();
    m_pHighlight->elementNodeElements.Free();
    m_pHighlight->elementNodeLocalNodes.Free();
    m_pHighlight->coordinates.Free();
}

int VTPart::GetNumElements() const { return m_pDataPart ? m_pDataPart->GetNumElements() : 0; }
int VTPart::GetNumPolygons() const { return m_pPartIFS ? m_pPartIFS->GetNumPolygons() : 0; }
int VTPart::GetNumPolygonNodes() const { return m_pPartIFS ? m_pPartIFS->GetNumConnects() : 0; }

// Displaced nodes are used only when the displacements object has display nodes and the attributes
// switch displacements on. In every other case, including a part without attributes, the
// undeformed nodes are returned. The optional out flag reports 1 or 0 for which set was chosen.
VTDisplayNodes* VTPart::GetCurrentNodes(VTubyte* displaced) const {
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    VTDisplayNodes* moved = m_pDisplacements ? m_pDisplacements->GetDisplayNodes() : nullptr;
    const bool useDisplaced = moved && attributes && attributes->GetDisplacements();
    if (displaced) *displaced = useDisplaced ? 1 : 0;
    return useDisplaced ? moved : m_pDisplayNodes;
}

VTVectorArray* VTPart::GetCurrentNodeArray() const {
    const VTDisplayNodes* nodes = GetCurrentNodes(nullptr);
    return nodes ? nodes->GetNodeArray() : nullptr;
}

// An index outside the flag array is ignored. Setting bits also ORs them into the summary.
// Clearing bits leaves the summary alone, since other polygons may still carry them. A summary bit
// therefore means "may be set on some polygon", never "set on none".
void VTPart::SetPolygonFlagBits(int i, VTubyte bits, bool on) {
    if (i < 0 || i >= m_polygonFlags.GetNumItems()) return;
    if (on) {
        m_polygonFlags[i] |= bits;
        m_uFlagSummary |= bits;
    } else {
        m_polygonFlags[i] &= VTubyte(~bits);
    }
}

// Changes only the summary byte; no per-polygon flag is touched.
void VTPart::SetFlagSummaryBits(VTubyte bits, bool on) {
    if (on)
        m_uFlagSummary |= bits;
    else
        m_uFlagSummary &= VTubyte(~bits);
}

// Clears the bits on every polygon and then in the summary, so afterwards the summary is exact for
// these bits.
void VTPart::ClearFlagBitsAll(VTubyte bits) {
    if (m_polygonFlags.GetNumItems() > 0) m_polygonFlags.ClearBits(bits, 0, m_polygonFlags.GetNumItems());
    m_uFlagSummary &= VTubyte(~bits);
}

// The summary gains the bits only when at least one polygon received them. A part with no flag
// array keeps a zero summary.
void VTPart::SetFlagBitsAll(VTubyte bits) {
    if (m_polygonFlags.GetNumItems() > 0) {
        m_polygonFlags.SetBits(bits, 0, m_polygonFlags.GetNumItems());
        m_uFlagSummary |= bits;
    }
}

// 15 and 13 differ only in the bit of value 2, which is in the mask only when the attributes draw
// fringe colours. The mask goes, with the polygon flags, to the edge-type computations.
VTubyte VTPart::GetStandardMask() const {
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    return attributes && attributes->GetDrawFringeColors() ? 15 : 13;
}

// ===========================================================================
// Vector and element results

int VTPart::AddVectorResult(VTPartVectorResult* result) {
    // A reference is taken only when Add succeeded. On a negative index nothing is held, and the
    // caller keeps its own reference unchanged.
    const int index = m_vectorResults.Add(result);
    if (index >= 0) VTRefCountClass::AddRef(result);
    return index;
}

// An index outside the array is ignored. As in SetCounted, the new result gets its reference
// before the old one is released.
void VTPart::SetVectorResult(int index, VTPartVectorResult* result) {
    if (index < 0 || index >= m_vectorResults.GetNumItems()) return;
    VTPartVectorResult* old = m_vectorResults[index];
    if (old == result) return;
    VTRefCountClass::AddRef(result);
    m_vectorResults.SetAt(index, result);
    VTRefCountClass::Release(old);
}

// Linear search that returns the first entry with the matching ID, or -1. Null entries are
// skipped.
int VTPart::GetVectorResultIndex(const VTResultID& id) const {
    for (int i = 0; i < m_vectorResults.GetNumItems(); ++i)
        if (m_vectorResults[i] && m_vectorResults[i]->GetResultID() == id) return i;
    return -1;
}

// Removing an entry shifts later entries down by one, so indices obtained earlier from
// GetVectorResultIndex are stale afterwards.
void VTPart::RemoveVectorResult(int index) {
    if (index < 0 || index >= m_vectorResults.GetNumItems()) return;
    VTRefCountClass::Release(m_vectorResults[index]);
    m_vectorResults.RemoveItems(index, 1);
}

// Same reference rule as AddVectorResult: the count rises only on a successful Add.
int VTPart::AddElementResult(VTPartElementResult* result) {
    const int index = m_elementResults.Add(result);
    if (index >= 0) VTRefCountClass::AddRef(result);
    return index;
}

int VTPart::GetElementResultIndex(const VTResultID& id) const {
    for (int i = 0; i < m_elementResults.GetNumItems(); ++i)
        if (m_elementResults[i] && m_elementResults[i]->GetResultID() == id) return i;
    return -1;
}

// As with vector results, later indices move down by one after a removal.
void VTPart::RemoveElementResult(int index) {
    if (index < 0 || index >= m_elementResults.GetNumItems()) return;
    VTRefCountClass::Release(m_elementResults[index]);
    m_elementResults.RemoveItems(index, 1);
}

// ===========================================================================
// Attributes, transformation and boxes

VTFrameSetPartAttributes* VTPart::GetPartAttributes() const {
    // m_iKind selects the attribute source: 0 is the frame set itself, and 1 to 4 are the
    // iso-surface, cut-plane, cut-surface and iso-volume managers, each indexed by m_iIndex. A
    // missing frame set or manager, or any other kind (for example 255), gives null.
    const VTFrameSet* frameSet = GetFrameSet();
    if (!frameSet) return nullptr;
    switch (m_iKind) {
        case 0:
            return frameSet->GetPartAttributes(m_iIndex);
        case 1:
            return frameSet->GetIsoSurfaceManager() ? frameSet->GetIsoSurfaceManager()->GetPartAttributes(m_iIndex)
                                                    : nullptr;
        case 2:
            return frameSet->GetCutPlaneManager() ? frameSet->GetCutPlaneManager()->GetPartAttributes(m_iIndex)
                                                  : nullptr;
        case 3:
            return frameSet->GetCutSurfaceManager() ? frameSet->GetCutSurfaceManager()->GetPartAttributes(m_iIndex)
                                                    : nullptr;
        case 4:
            return frameSet->GetIsoVolumeManager() ? frameSet->GetIsoVolumeManager()->GetPartAttributes(m_iIndex)
                                                   : nullptr;
        default:
            return nullptr;
    }
}

// For kind 0 parts, any view override other than 7 wins. For example, override 3 returns 3 for
// kind 0, but a kind 2 part still reads its attributes. Without attributes the style is 0.
int VTPart::GetDrawStyle(int viewDrawStyleOverride) const {
    if (viewDrawStyleOverride != 7 && m_iKind == 0) return viewDrawStyleOverride;
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    return attributes ? attributes->GetDrawStyle() : 0;
}

// Only parts whose attributes enable transformations get a matrix. When both the attribute matrix
// and the part's own matrix exist, they are multiplied with the attribute matrix passed first.
// Otherwise whichever one exists is copied. With neither, false is returned and *matrix is left
// untouched.
bool VTPart::GetTransformationMatrix(VTMatrix4* matrix) const {
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    if (!matrix || !attributes || !attributes->GetTransformations()) return false;
    VTMatrix4 own;
    const bool hasAttribute = attributes->GetPartMatrix(&own);
    if (hasAttribute && m_pMatrix) {
        VTMatrix4::Multiply(own, *m_pMatrix, *matrix);
        return true;
    }
    if (hasAttribute) {
        *matrix = own;
        return true;
    }
    if (m_pMatrix) {
        *matrix = *m_pMatrix;
        return true;
    }
    return false;
}

// The box is reset first, so a false return leaves it empty. The bounds come from the surface
// computing its box over the node data. Callers must have checked m_pPartIFS, which is used
// without a null test. A valid second-surface box widens the result.
bool VTPart::BoxOfNodes(const VTDisplayNodes* nodes, VTBoundingBox* box) const {
    box->Reset();
    if (!nodes || !nodes->GetNodes() || !nodes->GetNodeArray()) return false;
    VTNodes* data = nodes->GetNodes();
    VTBoundingBox cachedBox;
    data->GetBoundingBox(&cachedBox);
    m_pPartIFS->ComputeBoundingBox(*data, *box);
    if (m_pSecondSurface && m_pSecondSurfaceNodes && m_pSecondSurfaceNodes->GetNodes()) {
        VTBoundingBox second;
        m_pSecondSurface->ComputeBoundingBox(*m_pSecondSurfaceNodes->GetNodes(), second);
        if (second.IsValid()) box->Include(second);
    }
    return true;
}

// Each box is rebuilt when forced, when it is dirty or when the surface reports a change. The
// dirty flag is cleared only if the box could be computed. The deformed box is handled only when
// displacements exist. Returns false only when there is no surface.
bool VTPart::ComputeBoundingBoxes(bool force, bool undeformed, bool deformed) {
    if (!m_pPartIFS) return false;
    const bool changed = m_pPartIFS->IsChanged();
    if (undeformed && (force || m_undeformedBox.dirty || changed)) {
        m_undeformedBox.Reset();
        if (BoxOfNodes(m_pDisplayNodes, &m_undeformedBox)) m_undeformedBox.dirty = 0;
    }
    VTDisplayNodes* moved = m_pDisplacements ? m_pDisplacements->GetDisplayNodes() : nullptr;
    if (deformed && m_pDisplacements && (force || m_deformedBox.dirty || changed)) {
        m_deformedBox.Reset();
        if (BoxOfNodes(moved, &m_deformedBox)) m_deformedBox.dirty = 0;
    }
    return true;
}

// which 2 asks for the deformed box, 0 follows the attributes' displacement switch, and any other
// value gives the undeformed box. The cached path returns the stored box together with its dirty
// flag for the caller to check. The uncached path bounds every point of the node array, not only
// those the surface uses, and reports the box as clean.
bool VTPart::GetLocalBoundingBox(VTBoundingBox* box, int which, bool cached) const {
    if (!m_pPartIFS || !box) return false;
    VTDisplayNodes* moved = m_pDisplacements ? m_pDisplacements->GetDisplayNodes() : nullptr;
    bool useDeformed = which == 2;
    if (which == 0) {
        const VTFrameSetPartAttributes* attributes = GetPartAttributes();
        useDeformed = attributes && attributes->GetDisplacements() && moved && moved->GetNodeArray();
    }
    if (cached) {
        if (useDeformed) {
            if (!m_pDisplacements) return false;
            *box = m_deformedBox;
            box->dirty = m_deformedBox.dirty;
        } else {
            *box = m_undeformedBox;
            box->dirty = m_undeformedBox.dirty;
        }
        return true;
    }
    const VTDisplayNodes* nodes = useDeformed ? moved : m_pDisplayNodes;
    if (!nodes || !nodes->GetNodeArray()) return false;
    box->Reset();
    box->Include(*nodes->GetNodeArray());
    box->dirty = 0;
    return true;
}

// Transforms the 8 corners of the local box and bounds the results. Bit 0 of c picks x, bit 1
// picks y and bit 2 picks z. For example, c = 5 gives (max.x, min.y, max.z). The result is
// axis-aligned, so after a rotation it can be larger than the transformed points. The dirty flag
// survives the assignment.
bool VTPart::GetBoundingBox(VTBoundingBox* box, int which, bool untransformed, bool cached) const {
    if (!GetLocalBoundingBox(box, which, cached)) return false;
    VTMatrix4 matrix;
    if (!untransformed && GetTransformationMatrix(&matrix) && box->IsValid()) {
        VTBoundingBox moved;
        moved.Reset();
        for (int c = 0; c < 8; ++c) {
            VTVector p((c & 1) ? box->max.x : box->min.x, (c & 2) ? box->max.y : box->min.y,
                       (c & 4) ? box->max.z : box->min.z);
            p.Transform(matrix);
            moved.Include(p);
        }
        const int dirty = box->dirty;
        *box = moved;
        box->dirty = dirty;
    }
    return true;
}

// ===========================================================================
// Fringes and derived data

int VTPart::GetFringeMapping() const {
    // Node averaging always maps per node (1). The result type, or auto when the part has no item
    // colours, uses the scalar data's own mapping. Everything else, including missing data, gives
    // 99, which the filter and range code treat as no usable mapping. Without attributes the part
    // behaves as the result type.
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    const int type = attributes ? attributes->GetFringesType() : FRINGES_RESULT;
    if (type == FRINGES_NODE_AVERAGE) return 1;
    if (type == FRINGES_RESULT || (type == FRINGES_AUTO && !m_pItemColors)) {
        const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(m_pScalarResult);
        return data ? data->GetMapping() : 99;
    }
    return 99;
}

// Item colours, explicit or chosen by auto, take priority and give 1. Otherwise a scalar result
// gives 0 with its ID, and with neither the type is 2 with the ID (-1, -1).
int VTPart::GetColorLegendType(VTResultID* id) const {
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    const int type = attributes ? attributes->GetFringesType() : FRINGES_RESULT;
    VTResultID pair(-1, -1);
    int legendType = 2;
    if (type == FRINGES_ITEM_COLORS || (type == FRINGES_AUTO && m_pItemColors)) {
        legendType = 1;
    } else if (m_pScalarResult) {
        legendType = 0;
        pair = m_pScalarResult->GetResultID();
    }
    if (id) *id = pair;
    return legendType;
}

VTColorLegend* VTPart::GetColorLegend() const {
    const VTFrameSet* frameSet = GetFrameSet();
    if (!frameSet) return nullptr;
    VTResultID pair(-1, -1);
    const int legendType = GetColorLegendType(&pair);
    return frameSet->GetColorLegend(legendType, pair);
}

// The scalar result's user data marks its colours as up to date, so the update runs only when
// forced or after the flag is cleared. If no legend exists the flag stays unset, so a later call
// tries again.
void VTPart::UpdateFringeColors(bool force) {
    if (!m_pPartIFS || !m_pScalarResult) return;
    if (!force && m_pScalarResult->GetUserData()) return;
    const VTColorLegend* legend = GetColorLegend();
    if (!legend) return;
    m_pScalarResult->UpdateFringeColors(legend, this);
    m_pScalarResult->UpdateNodeAverageResultColors(legend, GetNumNodes());
    m_pScalarResult->SetUserData(true);
}

// An empty surface drops the contour lines altogether. A missing contour object, or one whose
// result ID is negative, is left as it is. The current, possibly displaced, node positions and the
// polygon flags with their summary are passed to the computation. The surface serial is then
// stored with the lines.
void VTPart::UpdateContourLines() {
    if (!m_pPartIFS || m_pPartIFS->GetNumPolygons() < 1) {
        SetPartContourLines(nullptr);
        return;
    }
    if (!m_pContourLines || m_pContourLines->GetResultID().resultID < 0) return;
    VTFrameSet* frameSet = GetFrameSet();
    VTResultID pair = m_pContourLines->GetResultID();
    const VTScalarSettings* settings = frameSet ? frameSet->GetScalarSettings(pair) : nullptr;
    const VTColorLegend* legend = frameSet ? frameSet->GetColorLegend(0, pair) : nullptr;
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    m_pContourLines->ComputeContourLines(settings, legend, m_pPartIFS, GetCurrentNodeArray(), elements,
                                         &m_polygonFlags, m_uFlagSummary);
    m_pContourLines->SetSurfaceSerial(m_pPartIFS->GetSerial());
}

float VTPart::OutlineCreaseAngle() const {
    VTFrameSet* frameSet = GetFrameSet();
    return frameSet ? frameSet->GetAttributes()->GetOutlineCreaseAngle() : kDefaultAngle;
}

// Edge node keys are given only when the part displays the data part's own node set, since the
// keys belong to those nodes. Any other node set gets null.
const VTIntArray* VTPart::EdgeNodeKeys() const {
    if (!m_pDataPart || !m_pDisplayNodes || m_pDisplayNodes->GetNodes() != m_pDataPart->GetNodes()) return nullptr;
    return m_pDataPart->GetEdgeNodeKeys();
}

float VTPart::NormalEdgeThreshold() const {
    VTFrameSet* frameSet = GetFrameSet();
    return frameSet ? frameSet->GetAttributes()->GetNormalEdgeThreshold() : kDefaultAngle;
}

// False when there is no frame set or no frame generator.
bool VTPart::SameNormalPerFace() const {
    const VTFrameSet* frameSet = GetFrameSet();
    return frameSet && frameSet->GetFrameGenerator() && frameSet->GetFrameGenerator()->GetSameNormalPerFace();
}

// Rebuilds normals and the box for one geometry state, then refreshes the contour lines. The
// deformed path needs displaced nodes, and it recomputes normals only when a frame set and data
// part exist. The undeformed path needs all three and also recomputes edge types. An early return
// skips the contour update.
void VTPart::UpdateSurfaceGeometry(bool deformed) {
    VTFrameSet* frameSet = GetFrameSet();
    if (deformed) {
        VTDisplayNodes* moved = m_pDisplacements ? m_pDisplacements->GetDisplayNodes() : nullptr;
        if (!m_pPartIFS || !moved) return;
        if (frameSet && m_pDataPart)
            m_pPartIFS->ComputeNormals(moved, SameNormalPerFace(), m_pDataPart->GetElements(), NormalEdgeThreshold());
        m_deformedBox.Reset();
        if (BoxOfNodes(moved, &m_deformedBox)) m_deformedBox.dirty = 0;
    } else {
        if (!m_pPartIFS || !frameSet || !m_pDataPart) return;
        m_pPartIFS->ComputeNormals(m_pDisplayNodes, SameNormalPerFace(), m_pDataPart->GetElements(),
                                   NormalEdgeThreshold());
        const VTNormals* normals = m_pDisplayNodes ? m_pDisplayNodes->GetPolygonNormals() : nullptr;
        if (normals) {
            // When the summary shows no flag on any polygon, the flag array and mask are left out
            // of the edge-type computation.
            if (m_uFlagSummary)
                m_pPartIFS->ComputeEdgeTypes(*normals, OutlineCreaseAngle(), &m_polygonFlags, GetStandardMask(),
                                             EdgeNodeKeys());
            else
                m_pPartIFS->ComputeEdgeTypes(*normals, OutlineCreaseAngle(), nullptr, 0, EdgeNodeKeys());
        }
        m_undeformedBox.Reset();
        if (BoxOfNodes(m_pDisplayNodes, &m_undeformedBox)) m_undeformedBox.dirty = 0;
    }
    UpdateContourLines();
}

// The surface's user data marks its edge types as current, and only surfaces with the flag cleared
// are recomputed. The second surface and each level of detail follow the same rule, without
// polygon flags. Returns false only when there is no surface.
bool VTPart::ComputeOutlines() {
    if (!m_pPartIFS) return false;
    const float angle = OutlineCreaseAngle();
    if (!m_pPartIFS->GetUserData()) {
        const VTDisplayNodes* nodes = GetCurrentNodes(nullptr);
        const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
        // Parts whose elements all share the quad type take the quad-only path, which uses no
        // polygon flags.
        if (elements && elements->GetNumElements() > 0 && elements->GetCommonElementType() == VT_ELEMENT_QUAD)
            m_pPartIFS->UpdateEdgeTypesQuadsOnly(nodes, angle, EdgeNodeKeys());
        else if (m_uFlagSummary)
            m_pPartIFS->UpdateEdgeTypes(nodes, angle, &m_polygonFlags, GetStandardMask(), EdgeNodeKeys());
        else
            m_pPartIFS->UpdateEdgeTypes(nodes, angle, nullptr, 0, EdgeNodeKeys());
        m_pPartIFS->SetUserData(true);
    }
    if (m_pSecondSurface && m_pSecondSurfaceNodes && !m_pSecondSurface->GetUserData()) {
        m_pSecondSurface->UpdateEdgeTypes(m_pSecondSurfaceNodes, angle, nullptr, 0);
        m_pSecondSurface->SetUserData(true);
    }
    for (int i = 0; i < m_lods.GetNumItems(); ++i) {
        VTPartLOD* lod = m_lods[i];
        VTPartIFS* surface = lod ? lod->GetSurface() : nullptr;
        if (!surface || surface->GetUserData()) continue;
        surface->UpdateEdgeTypes(lod->GetDisplayNodes(), angle, nullptr, 0);
        surface->SetUserData(true);
    }
    return true;
}

// Marks polygons that the scalar filter hides (FLAG_FILTERED), or that lie inside the body
// (FLAG_INTERIOR). The settings come from the frame set with the ID (-1, -1). Kind 255 parts,
// empty surfaces and a missing settings object return true with the flags unchanged. Every full
// pass ends by invalidating the surface's edge types and rebuilding the outlines.
bool VTPart::UpdateFringeVisibility() {
    if (!m_pPartIFS) return false;
    VTFrameSet* frameSet = GetFrameSet();
    const int numPolygons = m_pPartIFS->GetNumPolygons();
    VTResultID fringe(-1, -1);
    const VTScalarSettings* settings = frameSet ? frameSet->GetScalarSettings(fringe) : nullptr;
    if (m_iKind == 255 || numPolygons < 1 || !settings) return true;
    // Polygon flags follow the surface; a surface refilled behind the part's
    // back gets fresh flags.
    if (m_polygonFlags.GetNumItems() != numPolygons) {
        if (!m_polygonFlags.Alloc(numPolygons, -1, true) || m_polygonFlags.GetNumItems() != numPolygons) {
            m_polygonFlags.Free();
            return VTAllocError("VTPart::UpdateFringeVisibility()", __FILE__, __LINE__);
        }
        // Flags from a surface with a different polygon count no longer line up, so they start
        // from zero and the summary is reset.
        std::memset(m_polygonFlags.GetData(), 0, static_cast<size_t>(numPolygons));
        m_uFlagSummary = 0;
    }
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    const bool fringes = attributes && attributes->GetDrawFringeColors();

    if (!settings->GetFilter()) {
        if (m_uFlagSummary & FLAG_FILTERED) ClearFlagBitsAll(FLAG_FILTERED);
        if (m_uFlagSummary & FLAG_INTERIOR) ClearFlagBitsAll(FLAG_INTERIOR);
        // Clearing the user data makes ComputeOutlines rebuild the edge types. The changed mark
        // makes ComputeBoundingBoxes recompute the boxes.
        m_pPartIFS->SetUserData(false);
        m_pPartIFS->SetChanged(true);
        ComputeOutlines();
        return true;
    }
    const VTDataPartScalarResult* data = VTPartScalarResult::GetDataResult(m_pScalarResult);
    // Without scalar data, a part can be hidden entirely through the interior flag, but only when
    // the settings filter such parts and fringes are drawn.
    if (!data) {
        if (settings->GetFilterPartsWithoutResult() && fringes)
            SetFlagBitsAll(FLAG_INTERIOR);
        else
            ClearFlagBitsAll(FLAG_INTERIOR);
        return true;
    }
    m_uFlagSummary &= VTubyte(~(FLAG_INTERIOR | FLAG_FILTERED));
    const int mapping = GetFringeMapping();
    // Node averaging reads the per-node values (mapping 1). Every other case reads the values in
    // the data's own mapping. Missing values for the chosen mapping end the pass without changing
    // any polygon bits.
    const VTFloatArray* values = data->GetValues(mapping == 1 ? 1 : data->GetMapping());
    if (mapping == 1 && !data->GetValues(1)) return true;
    if (mapping == 2 && !(data->GetMapping() == 2 && values)) return true;
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const VTFloatRange& range = settings->GetVisibleRange();
    const bool inverted = settings->GetInvertedFiltering();

    // Mapping 1 keeps a polygon only if every node value lies in the range. Mapping 2 tests the
    // polygon's element value. Mapping 3 tests element-node values: each polygon node is located
    // in its element's node list, and the value is read at start plus that position. For example,
    // element nodes 40, 41, 42, 43 with start 100 make node 42 read values[102]. Any other mapping
    // leaves the polygon inside.
    if (fringes) {
        for (int p = 0; p < numPolygons; ++p) {
            bool inside = true;
            const int element = m_pPartIFS->GetPolygonElement(p);
            if (mapping == 1) {
                const int* nodes = m_pPartIFS->GetPolygon(p);
                const int n = m_pPartIFS->GetPolygonNumNodes(p);
                for (int k = 0; k < n && inside; ++k) inside = range.Contains(ValueAt(values, nodes[k]));
            } else if (mapping == 2) {
                inside = element >= 0 && range.Contains(ValueAt(values, element));
            } else if (mapping == 3) {
                if (element < 0 || !elements || element >= elements->GetNumElements()) {
                    inside = false;
                } else {
                    const int* nodes = m_pPartIFS->GetPolygon(p);
                    const int n = m_pPartIFS->GetPolygonNumNodes(p);
                    const int* elementNodes = elements->GetElementNodes(element);
                    const int numElementNodes = elements->GetNumElementNodes(element);
                    const long long start = elements->GetElementNodeStart(element);
                    for (int k = 0; k < n && inside; ++k) {
                        int local = -1;
                        for (int e = 0; elementNodes && e < numElementNodes; ++e)
                            if (elementNodes[e] == nodes[k]) {
                                local = e;
                                break;
                            }
                        inside = local >= 0 && range.Contains(ValueAt(values, start + local));
                    }
                }
            }
            // With inverted filtering, polygons whose values lie in the range become the ones
            // flagged as filtered.
            if (inverted) inside = !inside;
            SetPolygonFlagBits(p, FLAG_FILTERED, !inside);
        }
        ClearFlagBitsAll(FLAG_INTERIOR);
    } else {
        // Without fringes nothing is filtered. The interior summary bit is set so the interior
        // flags from the neighbour pass below are honoured.
        ClearFlagBitsAll(FLAG_FILTERED);
        m_uFlagSummary |= FLAG_INTERIOR;
    }

    // Faces that two elements of the surface share.
    const VTIntArray* neighbours = elements ? elements->GetNeighbours() : nullptr;
    // Face slots run over the neighbour array. An element's face f occupies the slot at its face
    // start index plus f.
    const int numFaces = neighbours ? neighbours->GetNumItems() : 0;
    const int numElements = elements ? elements->GetNumElements() : 0;
    if (numElements > 0 && numFaces > 0) {
        VTIntArray faceToPolygon;
        VTIntArray polygonsPerElement;
        if (!faceToPolygon.Alloc(numFaces, -1, true) || !polygonsPerElement.Alloc(numElements, -1, true))
            return VTAllocError("VTPart::UpdateFringeVisibility()", __FILE__, __LINE__);
        faceToPolygon.SetAll(-1);
        polygonsPerElement.SetAll(0);
        // Gives -1 for an element without a face start or a slot past the end. For example, start
        // 12 and face 3 give slot 15 only when numFaces is above 15.
        auto slotOf = [&](int element, int face) -> int {
            const int start = elements->GetElementFaceStartIndex(element);
            if (start < 0) return -1;
            const long long slot = static_cast<long long>(start) + face;
            return slot < numFaces ? static_cast<int>(slot) : -1;
        };
        // A polygon takes part only if it has a valid element and face. When fringes are drawn, it
        // must also still be unfiltered.
        auto entered = [&](int p) {
            const int element = m_pPartIFS->GetPolygonElement(p);
            const VTubyte face = m_pPartIFS->GetPolygonElementFace(p);
            if (element < 0 || element >= numElements || face == 255) return false;
            return !(fringes && (m_polygonFlags[p] & FLAG_FILTERED));
        };
        // First pass: record which polygon shows each face slot, and count the polygons shown per
        // element.
        for (int p = 0; p < numPolygons; ++p) {
            if (!entered(p)) continue;
            const int element = m_pPartIFS->GetPolygonElement(p);
            const int slot = slotOf(element, m_pPartIFS->GetPolygonElementFace(p));
            if (slot < 0) continue;
            faceToPolygon[slot] = p;
            ++polygonsPerElement[element];
        }
        // Second pass: a polygon whose neighbouring element also shows the matching face lies on
        // an internal face. With node mapping, the face is hidden only on the side whose element
        // shows all of its faces (for example, all 6 of a hexahedron). With element mapping, both
        // sides are hidden. Without fringes, both are marked interior. The decisions use only the
        // first-pass counts, so meeting a pair from either side gives the same flags.
        for (int p = 0; p < numPolygons; ++p) {
            if (!entered(p)) continue;
            const int element = m_pPartIFS->GetPolygonElement(p);
            int neighbour = -1;
            int neighbourFace = -1;
            if (!elements->GetNeighbour(element, m_pPartIFS->GetPolygonElementFace(p), &neighbour, &neighbourFace) ||
                neighbour < 0 || neighbour >= numElements || neighbourFace < 0)
                continue;
            const int slot = slotOf(neighbour, neighbourFace);
            const int other = slot >= 0 ? faceToPolygon[slot] : -1;
            if (other < 0) continue;
            if (fringes && mapping == 1) {
                if (polygonsPerElement[element] == elements->GetNumElementFaces(element))
                    SetPolygonFlagBits(p, FLAG_FILTERED, true);
                if (polygonsPerElement[neighbour] == elements->GetNumElementFaces(neighbour))
                    SetPolygonFlagBits(other, FLAG_FILTERED, true);
            } else if (fringes && mapping == 2) {
                SetPolygonFlagBits(p, FLAG_FILTERED, true);
                SetPolygonFlagBits(other, FLAG_FILTERED, true);
            } else if (!fringes) {
                SetPolygonFlagBits(p, FLAG_INTERIOR, true);
                SetPolygonFlagBits(other, FLAG_INTERIOR, true);
            }
        }
    }
    // Invalidates the surface's edge types and marks it changed, as in the unfiltered case, so
    // outlines and boxes follow the new flags.
    m_pPartIFS->SetUserData(false);
    m_pPartIFS->SetChanged(true);
    ComputeOutlines();
    return true;
}

// The data comes from the contour lines (read per node) or the scalar result (read with the fringe
// mapping). When both match the ID, the scalar result wins. Node averaging, when asked for and
// active, switches to the per-node values. Without surfaceOnly the range of the whole result is
// returned. Otherwise only the values that the surface polygons reach are gathered, read according
// to the mapping.
bool VTPart::GetScalarRange(const VTResultID& id, VTIndexedFloatRange* range, bool surfaceOnly,
                            bool nodeAverage) const {
    if (!range) return false;
    range->SetUndefined();
    const VTDataPartScalarResult* data = nullptr;
    int mapping = 99;
    if (m_pContourLines && m_pContourLines->GetResultID() == id && m_pContourLines->GetDataResult()) {
        data = m_pContourLines->GetDataResult();
        mapping = 1;
    }
    if (m_pScalarResult && m_pScalarResult->GetResultID() == id && m_pScalarResult->GetDataResult()) {
        data = m_pScalarResult->GetDataResult();
        mapping = GetFringeMapping();
    }
    if (!data) return false;
    const VTFrameSetPartAttributes* attributes = GetPartAttributes();
    const bool averaged = nodeAverage && attributes && attributes->GetFringesType() == FRINGES_NODE_AVERAGE;
    const int d = averaged ? 1 : mapping;
    if (!surfaceOnly) {
        *range = data->GetRange(d);
        return range->IsValid();
    }
    const VTFloatArray* values = data->GetValues(d);
    if (!values || !m_pPartIFS) return false;
    const VTDataFEMElements* elements = m_pDataPart ? m_pDataPart->GetElements() : nullptr;
    const int numElements = elements ? elements->GetNumElements() : 0;
    const int numPolygons = m_pPartIFS->GetNumPolygons();
    for (int p = 0; p < numPolygons; ++p) {
        const int* nodes = m_pPartIFS->GetPolygon(p);
        const int n = m_pPartIFS->GetPolygonNumNodes(p);
        const int element = m_pPartIFS->GetPolygonElement(p);
        const VTubyte face = m_pPartIFS->GetPolygonElementFace(p);
        const bool hasElement = element >= 0 && element < numElements;
        // Value index per mapping: 1 uses the node, 2 the element, 3 the element-node position, 4
        // the element's face slot, 5 the element's surface-node offset for the face plus the
        // corner, 6 the polygon and 7 the polygon's connect start plus the corner. For example, in
        // case 7, start 30 with 4 nodes reads values[30] to values[33].
        switch (d) {
            case 1:
                for (int k = 0; k < n; ++k) range->Include(ValueAt(values, nodes[k]), -1);
                break;
            case 2:
                if (hasElement) range->Include(ValueAt(values, element), -1);
                break;
            case 3:
                if (hasElement) {
                    const int* elementNodes = elements->GetElementNodes(element);
                    const int numElementNodes = elements->GetNumElementNodes(element);
                    const long long start = elements->GetElementNodeStart(element);
                    for (int k = 0; k < n; ++k)
                        for (int e = 0; elementNodes && e < numElementNodes; ++e)
                            if (elementNodes[e] == nodes[k]) {
                                range->Include(ValueAt(values, start + e), -1);
                                break;
                            }
                }
                break;
            case 4:
                if (hasElement && face != 255) {
                    const int start = elements->GetElementFaceStartIndex(element);
                    if (start >= 0) range->Include(ValueAt(values, static_cast<long long>(start) + face), -1);
                }
                break;
            case 5:
                if (hasElement && face != 255) {
                    const int start = elements->GetElementSurfaceNodeOffset(element, face);
                    if (start >= 0)
                        for (int k = 0; k < n; ++k)
                            range->Include(ValueAt(values, static_cast<long long>(start) + k), -1);
                }
                break;
            case 6:
                range->Include(ValueAt(values, p), -1);
                break;
            case 7: {
                const long long start = m_pPartIFS->GetPolygonStart(p);
                for (int k = 0; k < n; ++k) range->Include(ValueAt(values, start + k), -1);
                break;
            }
            default:
                break;
        }
    }
    return range->IsValid();
}

// Several vector results may share the ID, and their ranges are merged. The range stays undefined,
// and false is returned, when none of them has data.
bool VTPart::GetVectorRange(VTIndexedFloatRange* range, const VTResultID& id) const {
    if (!range) return false;
    range->SetUndefined();
    for (int i = 0; i < m_vectorResults.GetNumItems(); ++i) {
        const VTPartVectorResult* result = m_vectorResults[i];
        if (!result || result->GetResultID() != id || !result->GetDataResult()) continue;
        range->Include(result->GetDataResult()->GetRange());
    }
    return range->IsValid();
}

// Sets the up-to-date flag on every shared object. Clearing it makes ComputeOutlines and
// UpdateFringeColors redo their work on the next call. The objects are shared with clones, so the
// flag changes for every part that holds them. The second surface and the levels of detail are not
// touched.
void VTPart::SetUserData(bool value) {
    if (m_pPartIFS) m_pPartIFS->SetUserData(value);
    if (m_pDisplayNodes) m_pDisplayNodes->SetUserData(value);
    if (m_pDisplacements) m_pDisplacements->SetUserData(value);
    if (m_pScalarResult) m_pScalarResult->SetUserData(value);
    if (m_pContourLines) m_pContourLines->SetUserData(value);
    for (int i = 0; i < m_vectorResults.GetNumItems(); ++i)
        if (m_vectorResults[i]) m_vectorResults[i]->SetUserData(value);
    for (int i = 0; i < m_elementResults.GetNumItems(); ++i)
        if (m_elementResults[i]) m_elementResults[i]->SetUserData(value);
}

// ===========================================================================
// Levels of detail

bool VTPart::AddLOD(VTPartLOD* lod) { return lod && m_lods.Add(lod) >= 0; }

// The part owns its levels of detail and deletes each one; each destructor releases its own
// surface and nodes.
void VTPart::DeleteLODs() {
    for (int i = 0; i < m_lods.GetNumItems(); ++i) delete m_lods[i];
    m_lods.SetSize(0);
}

// Level 0 is the part's own surface, and level k means m_lods[k-1]. The highest k whose switch
// distance the distance exceeds wins. Entries without a surface or with an unset limit are
// skipped. For example, limits 10 and 50 give level 1 at distance 30, level 2 at 80 and level 0 at
// 5.
int VTPart::ChooseLOD(float distance) const {
    int level = 0;
    for (int k = 1; k <= m_lods.GetNumItems(); ++k) {
        const VTPartLOD* lod = m_lods[k - 1];
        if (!lod || !lod->GetSurface()) continue;
        const float limit = lod->GetSwitchDistance();
        if (limit < FLT_MAX && distance > limit) level = k;
    }
    return level;
}

// The clip mode is stored before any early return. An empty surface succeeds without flagging
// anything, but missing node positions fail. Each polygon's invisible bit is set when it fails the
// planes test and cleared when it passes.
bool VTPart::ClipSurface(const VTPartitionerPlanes& planes, int mode) {
    m_iClipMode = mode;
    const VTVectorArray* points = GetCurrentNodeArray();
    if (!m_pPartIFS || m_pPartIFS->GetNumPolygons() == 0) return true;
    if (!points) return false;
    const int* connects = m_pPartIFS->GetConnects().GetData();
    const int numConnects = m_pPartIFS->GetNumConnects();
    for (int i = 0; i < m_pPartIFS->GetNumPolygons(); ++i) {
        const int start = m_pPartIFS->GetPolygonStart(i);
        const int count = m_pPartIFS->GetPolygonNumNodes(i);
        // A polygon whose connect range runs past the array is flagged invisible without testing.
        // For example, with 100 connects, start 96 and count 4 is tested, while count 5 is not.
        const bool inside = start >= 0 && count > 0 && start + count <= numConnects;
        SetPolygonFlagBits(i, FLAG_INVISIBLE, !(inside && planes.TestPolygon(*points, connects + start, count)));
    }
    return true;
}
