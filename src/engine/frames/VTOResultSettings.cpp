/*
 * Implements the display records for one scalar result and one vector result. Setters return true
 * only when they actually change a field. GetPropertyGroup stamps a VTPropertyGroupAPI with the
 * class type and the frame set, result and section IDs, then writes every persisted field under a
 * numeric property ID (7001–7011 for scalars, 8001–8025 for vectors). ApplyPropertyGroup walks
 * whatever properties the group holds and updates the matching fields; fields whose ID is absent
 * keep their values, except the scalar user scaling. The vector record also keeps an automatic
 * scale factor, which ComputeAutoScaleFactor sets from the model extent and
 * SetMaxVectorModelExtentRatio rescales.
 */
#include "VTOResultSettings.h"

#include "VTONumeric.h"
#include "VTOProperties.h"
#include "VTOPropertyClasses.h"

namespace {

// Writes the class and the three user IDs (frame set, result, section).
void SetGroupHeader(VTPropertyGroupAPI& group, int classType, int frameSetID, const VTResultID& id) {
    // The class type is written in every case, but the three IDs are written only when the group
    // has at least three user-ID slots; a smaller group gets only the class type.
    group.SetClassType(classType);
    if (group.GetNumUserIDs() < 3) return;
    group.SetUserID(0, frameSetID);
    group.SetUserID(1, id.resultID);
    group.SetUserID(2, id.sectionID);
}

// Returns true only when the assignment happened, which is how the setters report a change. T
// needs operator== and assignment, so VTResultID, VTColorUbyte and VTVector must provide both.
template <class T>
bool ChangeValue(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Values that VTFuzzyEqual treats as equal leave the field untouched and return false, so float
// noise from a property round trip does not count as a change.
bool ChangeFuzzy(float& field, float value) {
    if (VTFuzzyEqual(field, value)) return false;
    field = value;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// VTScalarSettings

VTScalarSettings::VTScalarSettings()
    : m_bAutoFullRange(true),
      m_bFilter(false),
      m_bValueFilter(false),
      m_bShowFilterRange(false),
      m_bInvertedFiltering(false),
      m_bFilterPartsWithoutResult(false),
      m_visibleRange(0.0f, 0.0f),
      m_bShowMinMax(false),
      m_bMinMaxFromData(true),
      m_bComputeMinMaxVisibleItems(false),
      m_bNodeAveragedRange(false),
      m_iNumContourLevels(17),
      m_fUserScaling(1.0f) {
    SetClassTag("VTScalarSettings");
}

VTScalarSettings::~VTScalarSettings() {}

// Compares the whole pair through VTResultID's operator==.
bool VTScalarSettings::SetResultID(const VTResultID& id) { return ChangeValue(m_resultID, id); }

bool VTScalarSettings::SetAutoFullRange(bool on) { return ChangeValue(m_bAutoFullRange, on); }

// The group is scanned in its own property order, and only the IDs in the switch are read from it.
// The visible range and the user scaling are read by ID after the loop.
bool VTScalarSettings::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        // Null entries in the group are skipped rather than ending the scan.
        if (!value) continue;
        switch (value->GetID()) {
            case 7001: m_bAutoFullRange = value->GetBool(); break;
            case 7002:
                // Changing the filter also sets show-filter-range to match, but only on a real
                // change. For example, with the filter off, 7002=true turns on both flags, while
                // 7002=false does nothing. If the group also holds 7003, whichever of the two the
                // loop reaches last decides m_bShowFilterRange.
                if (ChangeValue(m_bFilter, value->GetBool())) m_bShowFilterRange = m_bFilter;
                break;
            case 7003: m_bShowFilterRange = value->GetBool(); break;
            case 7004: m_bInvertedFiltering = value->GetBool(); break;
            case 7007: m_bShowMinMax = value->GetBool(); break;
            case 7008: m_bComputeMinMaxVisibleItems = value->GetBool(); break;
            case 7009: m_iNumContourLevels = value->GetInt(); break;
            case 7010: m_bFilterPartsWithoutResult = value->GetBool(); break;
            default: break;
        }
    }
    // The current ends are passed as defaults, so a group without 7005 or 7006 keeps that end as
    // it is.
    const float min = group.GetFloat(7005, m_visibleRange.min);
    const float max = group.GetFloat(7006, m_visibleRange.max);
    // The range is rewritten only when an end differs beyond fuzzy tolerance, so a round trip of
    // the same values leaves it unchanged.
    if (!VTFuzzyEqual(min, m_visibleRange.min) || !VTFuzzyEqual(max, m_visibleRange.max)) m_visibleRange.Set(min, max);
    // Unlike the other fields, a missing 7011 resets the user scaling to 1.0 instead of keeping
    // the current value.
    m_fUserScaling = group.GetFloat(7011, 1.0f);
    return true;
}

// Writes the header first and then every persisted field; it always returns true.
bool VTScalarSettings::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const {
    SetGroupHeader(group, VT_CT_SCALAR_SETTINGS, frameSetID, m_resultID);
    group.SetBool(7001, m_bAutoFullRange);
    group.SetBool(7002, m_bFilter);
    group.SetBool(7003, m_bShowFilterRange);
    group.SetBool(7004, m_bInvertedFiltering);
    group.SetFloat(7005, m_visibleRange.min);
    group.SetFloat(7006, m_visibleRange.max);
    group.SetBool(7007, m_bShowMinMax);
    group.SetBool(7008, m_bComputeMinMaxVisibleItems);
    group.SetInt(7009, m_iNumContourLevels);
    group.SetBool(7010, m_bFilterPartsWithoutResult);
    group.SetFloat(7011, m_fUserScaling);
    return true;
}

// ---------------------------------------------------------------------------
// VTVectorSettings

VTVectorSettings::VTVectorSettings()
    : m_bShowVectors(true),
      m_iDrawMode(DRAW_BASIC),
      m_bLocalCoordinates(true),
      m_iVectorType(TYPE_NORMAL),
      m_fArrowSize(1.0f),
      m_iLineWidth(1),
      m_iColorMode(COLOR_SINGLE),
      m_vectorColor(255, 255, 255),
      m_bShowOnlyReferencedNodes(true),
      m_fNullVectorThreshold(0.003f),
      m_bNullVectorPoints(false),
      m_iNullVectorPointSize(2),
      m_bAutoScale(true),
      m_fMaxVectorModelExtentRatio(0.2f),
      m_fAutoScaleFactor(1.0f),
      m_fScaleFactor(1.0f),
      m_displayOffset(0.0f, 0.0f, 0.0f),
      m_bClamp(false),
      m_clampRange(0.0f, 0.0f),
      m_bFilter(false),
      m_visibleRange(0.0f, 0.0f),
      m_iSkipBy(0),
      m_iStartOffset(0) {
    SetClassTag("VTVectorSettings");
}

VTVectorSettings::~VTVectorSettings() {}

bool VTVectorSettings::SetResultID(const VTResultID& id) { return ChangeValue(m_resultID, id); }
bool VTVectorSettings::SetVectorType(int type) { return ChangeValue(m_iVectorType, type); }
bool VTVectorSettings::SetLineWidth(int width) { return ChangeValue(m_iLineWidth, width); }
bool VTVectorSettings::SetVectorColor(const VTColorUbyte& color) { return ChangeValue(m_vectorColor, color); }
bool VTVectorSettings::SetAutoScale(bool on) { return ChangeValue(m_bAutoScale, on); }
bool VTVectorSettings::SetScaleFactor(float factor) { return ChangeValue(m_fScaleFactor, factor); }
bool VTVectorSettings::SetDisplayOffsetVector(const VTVector& offset) { return ChangeValue(m_displayOffset, offset); }
bool VTVectorSettings::SetFilter(bool on) { return ChangeValue(m_bFilter, on); }

// Both ends are compared with VTFuzzyEqual, so a range that differs only within tolerance is
// refused and returns false.
bool VTVectorSettings::SetVisibleRange(float min, float max) {
    if (VTFuzzyEqual(m_visibleRange.min, min) && VTFuzzyEqual(m_visibleRange.max, max)) return false;
    m_visibleRange.Set(min, max);
    return true;
}

// The factor is first divided by the old ratio and then multiplied by the new one. For example,
// with factor 1.0 and ratio 0.2, setting 0.4 gives 1.0 / 0.2 × 0.4 = 2.0. A ratio of 0 is
// accepted; only a negative one is refused.
bool VTVectorSettings::SetMaxVectorModelExtentRatio(float ratio) {
    if (ratio < 0.0f) return false;
    // The division is skipped when the old ratio is fuzzy-zero, which avoids dividing by zero; the
    // factor is then only multiplied by the new ratio.
    if (!VTFuzzyEqual(m_fMaxVectorModelExtentRatio, 0.0f)) m_fAutoScaleFactor /= m_fMaxVectorModelExtentRatio;
    m_fMaxVectorModelExtentRatio = ratio;
    m_fAutoScaleFactor *= ratio;
    return true;
}

// Example: a diagonal of 10, a ratio of 0.2 and a maxLength of 4 give 10 × 0.2 / 4 = 0.5, so the
// longest vector is drawn at a fifth of the model diagonal.
bool VTVectorSettings::ComputeAutoScaleFactor(const VTBoundingBox& box, float maxLength) {
    const float extent = box.GetDiagonalLength();
    // The negated comparison also sends a NaN extent to the fallback factor of 1.0, since NaN > 0
    // is false.
    if (maxLength <= 0.0f || !(extent > 0.0f))
        m_fAutoScaleFactor = 1.0f;
    else
        m_fAutoScaleFactor = extent * m_fMaxVectorModelExtentRatio / maxLength;
    return true;
}

// Both ranges are read before the loop, with the current ends as defaults, so a missing ID keeps
// its end. The visible range goes through SetVisibleRange, while the clamp range gets the same
// fuzzy check inline.
bool VTVectorSettings::ApplyPropertyGroup(const VTPropertyGroupAPI& group) {
    SetVisibleRange(group.GetFloat(8014, m_visibleRange.min), group.GetFloat(8015, m_visibleRange.max));
    const float clampMin = group.GetFloat(8011, m_clampRange.min);
    const float clampMax = group.GetFloat(8012, m_clampRange.max);
    if (!VTFuzzyEqual(clampMin, m_clampRange.min) || !VTFuzzyEqual(clampMax, m_clampRange.max))
        m_clampRange.Set(clampMin, clampMax);

    for (int i = 0; i < group.GetNumProperties(); ++i) {
        const VTPropertyValue* value = group.GetProperty(i);
        if (!value) continue;
        switch (value->GetID()) {
            // The change flags are ignored here; ChangeValue is used only for its assignment.
            case 8001: ChangeValue(m_bShowVectors, value->GetBool()); break;
            case 8006: ChangeValue(m_bShowOnlyReferencedNodes, value->GetBool()); break;
            case 8007: ChangeValue(m_bAutoScale, value->GetBool()); break;
            case 8010: ChangeValue(m_bClamp, value->GetBool()); break;
            case 8013: ChangeValue(m_bFilter, value->GetBool()); break;
            case 8017: ChangeValue(m_bNullVectorPoints, value->GetBool()); break;
            case 8003: ChangeValue(m_iLineWidth, value->GetInt()); break;
            case 8004: ChangeValue(m_iColorMode, value->GetInt()); break;
            case 8018: ChangeValue(m_iNullVectorPointSize, value->GetInt()); break;
            case 8021: ChangeValue(m_iVectorType, value->GetInt()); break;
            case 8024: ChangeValue(m_iDrawMode, value->GetInt()); break;
            case 8002: ChangeFuzzy(m_fArrowSize, value->GetFloat()); break;
            case 8016: ChangeFuzzy(m_fNullVectorThreshold, value->GetFloat()); break;
            // These three fields are assigned directly, with no change test.
            case 8019: m_iSkipBy = value->GetInt(); break;
            case 8020: m_iStartOffset = value->GetInt(); break;
            case 8023: m_bLocalCoordinates = value->GetBool(); break;
            // These cases go through the public setters, so they get the same rules as callers do.
            // 8008 is refused when negative and also rescales the automatic factor.
            case 8022: SetScaleFactor(value->GetFloat()); break;
            case 8005: SetVectorColor(value->GetColor()); break;
            case 8008: SetMaxVectorModelExtentRatio(value->GetFloat()); break;
            case 8025: SetDisplayOffsetVector(value->GetVector()); break;
            default: break;
        }
    }
    return true;
}

// m_fAutoScaleFactor has no property ID and is not written; it is derived state that is kept by
// ComputeAutoScaleFactor and SetMaxVectorModelExtentRatio.
bool VTVectorSettings::GetPropertyGroup(VTPropertyGroupAPI& group, int frameSetID) const {
    SetGroupHeader(group, VT_CT_VECTOR_SETTINGS, frameSetID, m_resultID);
    group.SetBool(8001, m_bShowVectors);
    group.SetInt(8024, m_iDrawMode);
    group.SetBool(8023, m_bLocalCoordinates);
    group.SetInt(8021, m_iVectorType);
    group.SetFloat(8002, m_fArrowSize);
    group.SetInt(8003, m_iLineWidth);
    group.SetInt(8004, m_iColorMode);
    group.SetColor(8005, m_vectorColor);
    group.SetBool(8006, m_bShowOnlyReferencedNodes);
    group.SetBool(8007, m_bAutoScale);
    group.SetFloat(8022, m_fScaleFactor);
    group.SetFloat(8008, m_fMaxVectorModelExtentRatio);
    group.SetBool(8010, m_bClamp);
    group.SetFloat(8011, m_clampRange.min);
    group.SetFloat(8012, m_clampRange.max);
    group.SetBool(8013, m_bFilter);
    group.SetFloat(8014, m_visibleRange.min);
    group.SetFloat(8015, m_visibleRange.max);
    group.SetFloat(8016, m_fNullVectorThreshold);
    group.SetBool(8017, m_bNullVectorPoints);
    group.SetInt(8018, m_iNullVectorPointSize);
    group.SetInt(8019, m_iSkipBy);
    group.SetInt(8020, m_iStartOffset);
    group.SetVector(8025, m_displayOffset);
    return true;
}
