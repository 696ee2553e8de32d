// Element expansions: the per-element beam cross sections that let beam
// elements (stored as lines) be drawn as solid members, and the per-element
// table of them that an element set owns.
//
// The table is header code (the element set of the data model creates, reads
// and deletes it); the sections and their drawing live in
// VTOElementExpansion.cpp.
#pragma once

#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTOObject.h"
#include "VTOTemplateArray.h"
#include "VTOVector.h"

class VTColorLegend;
class VTStringArray;

// The abstract expansion of one element.
class VTElementExpansion {
public:
    explicit VTElementExpansion(int iTypeCode) : m_iDisabled(0), m_iTypeCode(iTypeCode) {}
    virtual ~VTElementExpansion() {}

    // The section's own parameters in their order, without the offsets.
    virtual VTFloatArray* GetValues(VTFloatArray* pValues) const = 0;
    // Appends "OffsetY", "OffsetZ" and the parameter names, and the values.
    virtual void GetNamesAndValues(VTStringArray* pNames, VTFloatArray* pValues) const = 0;
    // Offset Y, offset Z, then the parameters. An array with fewer values
    // than the section needs is refused (false) and changes nothing.
    virtual bool SetValues(const VTFloatArray& values) = 0;
    // Scales the offsets and the length parameters; returns one scaled value.
    virtual float Scale(float fFactor) = 0;

    // A size of the section for picking, culling and level of detail; -1
    // (no size) unless the section says otherwise.
    virtual float GetExtent() const { return -1.0f; }

    int GetTypeCode() const { return m_iTypeCode; }
    int GetDisabled() const { return m_iDisabled; }
    void SetDisabled(int iDisabled) { m_iDisabled = iDisabled; }

protected:
    int m_iDisabled;
    int m_iTypeCode;
};

// Type codes of the beam sections.
enum {
    VT_BEAM_SECTION_IORH = 0,
    VT_BEAM_SECTION_PIPE = 1,
    VT_BEAM_SECTION_BOX = 2,
    VT_BEAM_SECTION_CYLINDER = 3,
    VT_BEAM_SECTION_L = 4,
    VT_BEAM_SECTION_CHANNEL = 5,
    VT_BEAM_SECTION_BAR = 6,
    VT_BEAM_SECTION_UNSYMMETRIC_I = 7,
    VT_BEAM_SECTION_CONE = 8,
    VT_BEAM_SECTION_NONE = -999
};

// A beam section: offsets of the section in its own plane and the drawing of
// a member between two or three nodes.
class VTBeamCrossSection : public VTElementExpansion {
public:
    explicit VTBeamCrossSection(int iTypeCode) : VTElementExpansion(iTypeCode), m_fOffsetY(0.0f), m_fOffsetZ(0.0f) {}
    ~VTBeamCrossSection() override {}

    // Two segments: node 1 to node 2 and node 2 to node 3.
    virtual void DrawThreeNodeBeam(const VTVector& orientation, const VTVector& p1, const VTVector& p2,
                                   const VTVector& p3, const VTVector& v1, const VTVector& v2, const VTVector& v3,
                                   float fOffsetScale, bool bSmooth, const VTColorLegend* pLegend, int iColor1,
                                   int iColor2, int iColor3) const;
    // The section as a solid from end 1 to end 2.
    virtual void DrawSegment(const VTVector& orientation, const VTVector& p1, const VTVector& p2, const VTVector& v1,
                             const VTVector& v2, float fOffsetScale, bool bSmooth, const VTColorLegend* pLegend,
                             int iColor1, int iColor2) const = 0;

    void SetOffsets(float fOffsetY, float fOffsetZ) {
        m_fOffsetY = fOffsetY;
        m_fOffsetZ = fOffsetZ;
    }
    float GetOffsetY() const { return m_fOffsetY; }
    float GetOffsetZ() const { return m_fOffsetZ; }

    // The section frame of a segment: the member ends moved by the scaled
    // offset vectors, the width direction y and the height direction z.
    // A point (w, h) of the section lies at end + w y + h z + shift.
    struct Frame {
        VTVector e1, e2, y, z, shift;
    };
    Frame ComputeFrame(const VTVector& orientation, const VTVector& p1, const VTVector& p2, const VTVector& v1,
                       const VTVector& v2, float fOffsetScale) const;
    // A box of the section, w0..w1 across the width and h0..h1 across the
    // height (for a trapezoid the top row has its own widths).
    static void DrawBox(const Frame& f, float w0, float w1, float h0, float h1, const VTColorLegend* pLegend,
                        int iColor1, int iColor2);
    static void DrawTrapezoid(const Frame& f, float wBottom0, float wBottom1, float wTop0, float wTop1, float h0,
                              float h1, const VTColorLegend* pLegend, int iColor1, int iColor2);

    // Creates an empty section of a type code; null for any other code.
    static VTBeamCrossSection* CreateByTypeCode(int iTypeCode);

protected:
    // Shared value handling of the sections: n float parameters after the
    // offsets; the orientation (of L and Channel) is an int after them.
    bool SetValuesOf(const VTFloatArray& values, float* pParams, int n, int* pOrientation);
    VTFloatArray* GetValuesOf(VTFloatArray* pValues, const float* pParams, int n, const int* pOrientation) const;
    void GetNamesAndValuesOf(VTStringArray* pNames, VTFloatArray* pValues, const char* const* names,
                             const float* pParams, int n, const int* pOrientation) const;
    float ScaleOf(float fFactor, float* pParams, int n);

    float m_fOffsetY;
    float m_fOffsetZ;
};

// Declares one section class with n float parameters (and the int
// orientation where bOrient is set).
#define VT_BEAM_SECTION_CLASS(Name, Code, N, Orient)                                                   \
    class Name : public VTBeamCrossSection {                                                             \
    public:                                                                                              \
        enum { NUM_PARAMS = N };                                                                         \
        Name() : VTBeamCrossSection(Code), m_iOrientation(0) {                                           \
            for (float& v : m_afParams) v = 0.0f;                                                        \
        }                                                                                                \
        ~Name() override {}                                                                              \
        VTFloatArray* GetValues(VTFloatArray* pValues) const override {                                  \
            return GetValuesOf(pValues, m_afParams, N, Orient ? &m_iOrientation : nullptr);              \
        }                                                                                                \
        void GetNamesAndValues(VTStringArray* pNames, VTFloatArray* pValues) const override {            \
            GetNamesAndValuesOf(pNames, pValues, Names(), m_afParams, N, Orient ? &m_iOrientation : nullptr); \
        }                                                                                                \
        bool SetValues(const VTFloatArray& values) override {                                            \
            return SetValuesOf(values, m_afParams, N, Orient ? &m_iOrientation : nullptr);               \
        }                                                                                                \
        float Scale(float fFactor) override { return ScaleOf(fFactor, m_afParams, N); }                  \
        void DrawSegment(const VTVector& orientation, const VTVector& p1, const VTVector& p2,            \
                         const VTVector& v1, const VTVector& v2, float fOffsetScale, bool bSmooth,       \
                         const VTColorLegend* pLegend, int iColor1, int iColor2) const override;         \
        /* The parameter names after "OffsetY", "OffsetZ". */                                            \
        static const char* const* Names();                                                               \
        /* Parameter i in the order of the names (the orientation not included). */                      \
        float GetParam(int i) const { return m_afParams[i]; }                                            \
        void SetParam(int i, float v) { m_afParams[i] = v; }                                             \
        int GetOrientationCode() const { return m_iOrientation; }                                        \
        void SetOrientationCode(int i) { m_iOrientation = i; }                                           \
        Name##Extent                                                                                     \
    private:                                                                                             \
        float m_afParams[N];                                                                             \
        int m_iOrientation;                                                                              \
    }

#define VTBeamCrossSectionIORHExtent
#define VTBeamCrossSectionBoxExtent
#define VTBeamCrossSectionLExtent
#define VTBeamCrossSectionChannelExtent
#define VTBeamCrossSectionBarExtent
#define VTBeamCrossSectionUnsymmetricIExtent
#define VTBeamCrossSectionPipeExtent                                    \
    float GetExtent() const override { return m_afParams[0]; }          \
    float GetInnerRadius() const { return m_afParams[0] * 0.5f - m_afParams[1]; }
#define VTBeamCrossSectionCylinderExtent \
    float GetExtent() const override { return m_afParams[0] * 0.5f; }
#define VTBeamCrossSectionConeExtent \
    float GetExtent() const override { return m_afParams[0] > m_afParams[1] ? m_afParams[0] : m_afParams[1]; }

// Height, WidthTop, ThicknessTop, ThicknessWeb, WidthBottom, ThicknessBottom.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionIORH, VT_BEAM_SECTION_IORH, 6, false);
// OuterDiameter, Thickness.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionPipe, VT_BEAM_SECTION_PIPE, 2, false);
// Height, Width, ThicknessTop, ThicknessWebs, ThicknessBottom.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionBox, VT_BEAM_SECTION_BOX, 5, false);
// OuterDiameter.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionCylinder, VT_BEAM_SECTION_CYLINDER, 1, false);
// Height, Width, ThicknessWeb, ThicknessFlange; then Orientation.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionL, VT_BEAM_SECTION_L, 4, true);
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionChannel, VT_BEAM_SECTION_CHANNEL, 4, true);
// Height, WidthTop, WidthBottom.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionBar, VT_BEAM_SECTION_BAR, 3, false);
// Height, ThicknessWeb, WidthTop, WidthTopPos, ThicknessTop, WidthBottom,
// WidthBottomPos, ThicknessBottom.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionUnsymmetricI, VT_BEAM_SECTION_UNSYMMETRIC_I, 8, false);
// OuterDiameter1, OuterDiameter2.
VT_BEAM_SECTION_CLASS(VTBeamCrossSectionCone, VT_BEAM_SECTION_CONE, 2, false);

typedef VTAEX<VTElementExpansion*, VTANRC<VTElementExpansion*>, VTADP*, VTANP<VTElementExpansion*, VTADP*>>
    VTElementExpansionArray;

// Per element of an element set: the index of its expansion (-1 for none),
// an orientation vector and a fixed number of offset vectors. The table is
// the owning array of the expansions (entries may be null).
//
// Element numbers and index entries come from files: an element outside the
// table or an index past the expansions gives no expansion and the default
// vector (0, 0, 0), and setters ignore an element outside the table.
class VTElementExpansionManager : public VTElementExpansionArray {
public:
    explicit VTElementExpansionManager(int iVectorsPerElement)
        : m_pOffsetVectors(nullptr),
          m_iVectorsPerElement(iVectorsPerElement < 0 ? 0 : iVectorsPerElement),
          m_bSingleExpansion(0),
          m_bDistance(0),
          m_bMesh(0) {}

    ~VTElementExpansionManager() override {
        delete m_pOffsetVectors;
        m_orientations.Free();
        m_indices.Free();
    }

    VTElementExpansionManager(const VTElementExpansionManager&) = delete;
    VTElementExpansionManager& operator=(const VTElementExpansionManager&) = delete;

    // Sizes the index table and the orientation vectors to n elements and the
    // offset vectors to n x vectors per element, every vector (0, 0, 0); with
    // bReset every index becomes -1. The arrays sized before a failure keep
    // their new size.
    bool SetNumItems(int n, bool bReset) {
        if (n < 0) n = 0;
        const VTVector zero(0.0f, 0.0f, 0.0f);
        if (!m_indices.Alloc(n, -1, true) || !m_orientations.Alloc(n, -1, true)) return SizeFailed();
        m_orientations.SetAll(zero);
        if (bReset) m_indices.SetAll(-1);
        const long long nOffsets = (long long)n * m_iVectorsPerElement;
        if (nOffsets > 0) {
            if (nOffsets > 0x7fffffffLL) return SizeFailed();
            if (!m_pOffsetVectors) m_pOffsetVectors = VTNew<VTVectorArray>();
            if (!m_pOffsetVectors || !m_pOffsetVectors->Alloc((int)nOffsets, -1, true)) return SizeFailed();
            m_pOffsetVectors->SetAll(zero);
        }
        return true;
    }
    // The number of elements of the table.
    int GetNumElements() const { return m_indices.GetNumItems(); }

    // Appends an expansion (may be null) and takes ownership; its index, or
    // -1 when the array cannot grow (the expansion then stays the caller's).
    int AddExpansion(VTElementExpansion* pExpansion) { return Add(pExpansion); }

    // The element's expansion: the first one in single-expansion mode, else
    // none for a negative index entry, an entry past the expansions or an
    // element outside the table.
    VTElementExpansion* GetByID(int iElement) const {
        const int iIndex = GetExpansionIndex(iElement);
        return iIndex >= 0 ? GetAt(iIndex) : nullptr;
    }
    // The position in the expansions of the element's expansion (the entry
    // there may be null): 0 in single-expansion mode, else the element's
    // index entry; -1 where GetByID finds no entry.
    int GetExpansionIndex(int iElement) const {
        if (m_bSingleExpansion) return GetNumItems() > 0 ? 0 : -1;
        if (!HasElement(iElement)) return -1;
        const int iIndex = m_indices[iElement];
        return (iIndex >= 0 && iIndex < GetNumItems()) ? iIndex : -1;
    }

    void SetExpansionIndex(int iElement, int iIndex) {
        if (HasElement(iElement)) m_indices[iElement] = iIndex;
    }
    void SetOrientation(int iElement, const VTVector& v) {
        if (HasElement(iElement)) m_orientations.SetAt(iElement, v.x, v.y, v.z);
    }
    void SetOffsetVector(int iElement, int k, const VTVector& v) {
        if (m_pOffsetVectors && HasElement(iElement) && k >= 0 && k < m_iVectorsPerElement)
            m_pOffsetVectors->SetAt(iElement * m_iVectorsPerElement + k, v.x, v.y, v.z);
    }

    const VTVector* GetOrientation(int iElement) const {
        return HasElement(iElement) ? m_orientations.GetData() + iElement : DefaultVector();
    }
    const VTVector* GetOrientations() const { return m_orientations.GetData(); }
    // The default vector (0, 0, 0) when k is not below the vectors per
    // element or the element lies outside the table.
    const VTVector* GetOffsetVector(int iElement, int k) const {
        if (!m_pOffsetVectors || !HasElement(iElement) || k < 0 || k >= m_iVectorsPerElement) return DefaultVector();
        return m_pOffsetVectors->GetData() + ((long long)iElement * m_iVectorsPerElement + k);
    }
    int GetNumVectorsPerElement() const { return m_iVectorsPerElement; }

    // The largest extent of the beam sections that are not disabled; 0 when
    // none reports a positive extent.
    float GetMaxExtent() const;

    VTubyte GetSingleExpansionFlag() const { return m_bSingleExpansion; }
    VTubyte GetDistanceFlag() const { return m_bDistance; }
    VTubyte GetMeshFlag() const { return m_bMesh; }
    void SetSingleExpansionFlag(VTubyte on) { m_bSingleExpansion = on; }
    void SetDistanceFlag(VTubyte on) { m_bDistance = on; }
    void SetMeshFlag(VTubyte on) { m_bMesh = on; }

private:
    bool SizeFailed() { return VTAllocError("VTElementExpansionManager::SetNumItems()", "VTOElementExpansion", __LINE__); }
    bool HasElement(int iElement) const { return iElement >= 0 && iElement < m_indices.GetNumItems(); }
    static const VTVector* DefaultVector() {
        static const VTVector s_default(0.0f, 0.0f, 0.0f);
        return &s_default;
    }

    VTIntArray m_indices;
    VTVectorArray m_orientations;
    VTVectorArray* m_pOffsetVectors;
    int m_iVectorsPerElement;
    VTubyte m_bSingleExpansion;
    VTubyte m_bDistance;
    VTubyte m_bMesh;
};
