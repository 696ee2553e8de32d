// The display settings of one scalar result (filtering, range display,
// min/max labels, contour levels, legend scaling) and of one vector result
// (look, scaling, clamping, filtering). A frame set owns one record per
// result it shows, keyed by the result-ID pair; both read and write
// themselves as property groups (classes 108 and 109).
#pragma once

#include "VTOBoundingBox.h"
#include "VTOObject.h"
#include "VTOTypes.h"
#include "VTOVector.h"

// A forward declaration is enough, because the header only uses references to the group.
class VTPropertyGroupAPI;

// The display record of one scalar result, identified by m_resultID. Copy is deleted, and move is
// unavailable as well, so instances cannot be duplicated.
class VTScalarSettings : public VTObject {
public:
    VTScalarSettings();
    ~VTScalarSettings() override;
    VTScalarSettings(const VTScalarSettings&) = delete;
    VTScalarSettings& operator=(const VTScalarSettings&) = delete;

    // False when the pair is already set.
    bool SetResultID(const VTResultID& id);
    // A null pointer is ignored and nothing is written.
    void GetResultID(VTResultID* id) const {
        if (id) *id = m_resultID;
    }
    const VTResultID& GetResultID() const { return m_resultID; }

    // False when unchanged.
    bool SetAutoFullRange(bool on);
    // Unlike property 7002 in ApplyPropertyGroup, SetFilter leaves m_bShowFilterRange unchanged.
    bool SetFilter(bool on) { return Change(m_bFilter, on); }
    bool SetShowMinMax(bool on) { return Change(m_bShowMinMax, on); }
    bool SetInvertedFiltering(bool on) { return Change(m_bInvertedFiltering, on); }
    bool SetShowFilterRange(bool on) { return Change(m_bShowFilterRange, on); }
    bool SetFilterPartsWithoutResult(bool on) { return Change(m_bFilterPartsWithoutResult, on); }
    // Both ends are compared with exact ==, so any difference at all counts as a change and
    // returns true.
    bool SetVisibleRange(float min, float max) {
        if (m_visibleRange.min == min && m_visibleRange.max == max) return false;
        m_visibleRange.Set(min, max);
        return true;
    }

    bool GetAutoFullRange() const { return m_bAutoFullRange; }
    bool GetFilter() const { return m_bFilter; }
    bool GetValueFilter() const { return m_bValueFilter; }
    bool GetShowFilterRange() const { return m_bShowFilterRange; }
    bool GetInvertedFiltering() const { return m_bInvertedFiltering; }
    bool GetFilterPartsWithoutResult() const { return m_bFilterPartsWithoutResult; }
    const VTFloatRange& GetVisibleRange() const { return m_visibleRange; }
    bool GetShowMinMax() const { return m_bShowMinMax; }
    bool GetMinMaxFromData() const { return m_bMinMaxFromData; }
    bool GetComputeMinMaxVisibleItems() const { return m_bComputeMinMaxVisibleItems; }
    bool GetNodeAveragedRange() const { return m_bNodeAveragedRange; }
    int GetNumContourLevels() const { return m_iNumContourLevels; }
    // Persisted as property 7011; ApplyPropertyGroup sets it to 1.0 when the group lacks it.
    float GetUserScaling() const { return m_fUserScaling; }

    // Always true.
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    // The frame-set ID goes into user slot 0 of the header, ahead of the result and section IDs.
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const;

private:
    // A bool-only form of the .cpp's ChangeValue, available to the inline setters here.
    static bool Change(bool& field, bool value) {
        if (field == value) return false;
        field = value;
        return true;
    }
    // This pair keys the record and is written as user IDs 1 and 2 of the group header.
    VTResultID m_resultID;
    bool m_bAutoFullRange;
    bool m_bFilter;
    bool m_bValueFilter;
    bool m_bShowFilterRange;
    bool m_bInvertedFiltering;
    bool m_bFilterPartsWithoutResult;
    VTFloatRange m_visibleRange;
    bool m_bShowMinMax;
    bool m_bMinMaxFromData;
    bool m_bComputeMinMaxVisibleItems;
    bool m_bNodeAveragedRange;
    // Defaults to 17 and is persisted as 7009 with no range check.
    int m_iNumContourLevels;
    float m_fUserScaling;
};

// The display record of one vector result, identified by m_resultID. It cannot be copied or moved.
class VTVectorSettings : public VTObject {
public:
    // Draw modes and vector types.
    enum { DRAW_BASIC = 0, DRAW_BASIC_3D = 1 };
    // Vector types start at 1, whereas the draw and colour modes start at 0.
    enum { TYPE_NORMAL = 1, TYPE_REVERSE = 2 };
    enum { COLOR_SINGLE = 0, COLOR_SCALAR = 1 };

    VTVectorSettings();
    ~VTVectorSettings() override;
    VTVectorSettings(const VTVectorSettings&) = delete;
    VTVectorSettings& operator=(const VTVectorSettings&) = delete;

    bool SetResultID(const VTResultID& id);
    void GetResultID(VTResultID* id) const {
        if (id) *id = m_resultID;
    }
    const VTResultID& GetResultID() const { return m_resultID; }

    // False when the value is unchanged.
    bool SetVectorType(int type);
    bool SetLineWidth(int width);
    bool SetVectorColor(const VTColorUbyte& color);
    bool SetAutoScale(bool on);
    bool SetScaleFactor(float factor);
    bool SetDisplayOffsetVector(const VTVector& offset);
    bool SetFilter(bool on);
    // False when both ends are equal within the relative tolerance.
    bool SetVisibleRange(float min, float max);
    // Forwards to the two-float form, so it gets the same fuzzy comparison.
    bool SetVisibleRange(const VTFloatRange& range) { return SetVisibleRange(range.min, range.max); }
    // A negative ratio is refused; the automatic factor follows the ratio.
    bool SetMaxVectorModelExtentRatio(float ratio);
    // Model diagonal x ratio / maximum length, or 1 without a length or a box.
    bool ComputeAutoScaleFactor(const VTBoundingBox& box, float maxLength);

    bool GetShowVectors() const { return m_bShowVectors; }
    int GetDrawMode() const { return m_iDrawMode; }
    bool GetLocalCoordinates() const { return m_bLocalCoordinates; }
    int GetVectorType() const { return m_iVectorType; }
    float GetArrowSize() const { return m_fArrowSize; }
    int GetLineWidth() const { return m_iLineWidth; }
    int GetColorMode() const { return m_iColorMode; }
    const VTColorUbyte& GetVectorColor() const { return m_vectorColor; }
    bool GetShowOnlyReferencedNodes() const { return m_bShowOnlyReferencedNodes; }
    float GetNullVectorThreshold() const { return m_fNullVectorThreshold; }
    bool GetNullVectorPoints() const { return m_bNullVectorPoints; }
    int GetNullVectorPointSize() const { return m_iNullVectorPointSize; }
    bool GetAutoScale() const { return m_bAutoScale; }
    float GetMaxVectorModelExtentRatio() const { return m_fMaxVectorModelExtentRatio; }
    // Derived state with no property ID; it is not restored by ApplyPropertyGroup.
    float GetAutoScaleFactor() const { return m_fAutoScaleFactor; }
    float GetScaleFactor() const { return m_fScaleFactor; }
    const VTVector& GetDisplayOffsetVector() const { return m_displayOffset; }
    bool GetClamp() const { return m_bClamp; }
    const VTFloatRange& GetClampRange() const { return m_clampRange; }
    bool GetFilter() const { return m_bFilter; }
    const VTFloatRange& GetVisibleRange() const { return m_visibleRange; }
    int GetSkipBy() const { return m_iSkipBy; }
    int GetStartOffset() const { return m_iStartOffset; }

    // Always true.
    bool ApplyPropertyGroup(const VTPropertyGroupAPI& group);
    bool GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const;

private:
    VTResultID m_resultID;
    bool m_bShowVectors;
    int m_iDrawMode;
    bool m_bLocalCoordinates;
    int m_iVectorType;
    float m_fArrowSize;
    int m_iLineWidth;
    int m_iColorMode;
    VTColorUbyte m_vectorColor;
    bool m_bShowOnlyReferencedNodes;
    float m_fNullVectorThreshold;
    bool m_bNullVectorPoints;
    int m_iNullVectorPointSize;
    bool m_bAutoScale;
    float m_fMaxVectorModelExtentRatio;
    // Starts at 1.0. While the ratio is nonzero, SetMaxVectorModelExtentRatio keeps this value
    // proportional to it.
    float m_fAutoScaleFactor;
    float m_fScaleFactor;
    VTVector m_displayOffset;
    bool m_bClamp;
    VTFloatRange m_clampRange;
    bool m_bFilter;
    VTFloatRange m_visibleRange;
    // Along with m_iSkipBy, this is copied through properties 8019 and 8020 unchanged and without
    // validation.
    int m_iSkipBy;
    int m_iStartOffset;
};
