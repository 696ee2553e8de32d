// Settings records of the cut and iso tools: one record per cut plane, cut
// surface, iso surface and iso volume, kept by the tool managers of a frame
// set and copied into the display objects of each frame. The data model's
// builders read them too.
//
// Every record starts with an ID (-1) and a description, ends with the set
// filter (mask, value) and a change count, and counts every effective change
// made through its setters.
#pragma once

#include "VTODefs.h"
#include "VTOString.h"
#include "VTOTypes.h"
#include "VTOVector.h"

class VTCutPlanePartAttributes;
class VTNodes;
class VTPartIFS;
class VTPropertyGroup;
class VTPropertyValue;

// Fields and setters common to the records.
class VTToolSettingsBase {
public:
    VTToolSettingsBase() : m_iID(-1), m_filterMask(0), m_filterValue(0), m_iChangeCount(0) {}

    int GetID() const { return m_iID; }
    void SetID(int id) { Change(m_iID, id); }
    const VTString& GetDescription() const { return m_description; }
    void SetDescription(const VTString& description) {
        if (m_description.Compare(description) == 0) return;
        m_description = description;
        m_iChangeCount++;
    }

    // The element filter: an element takes part when its flag byte AND the
    // mask equals the value.
    void SetSetFilter(VTubyte mask, VTubyte value) {
        if (m_filterMask == mask && m_filterValue == value) return;
        m_filterMask = mask;
        m_filterValue = value;
        m_iChangeCount++;
    }
    void GetSetFilter(VTubyte* mask, VTubyte* value) const {
        if (mask) *mask = m_filterMask;
        if (value) *value = m_filterValue;
    }
    VTubyte GetSetFilterMask() const { return m_filterMask; }
    VTubyte GetSetFilterValue() const { return m_filterValue; }

    int GetChangeCount() const { return m_iChangeCount; }
    // Makes every frame compute the item again.
    void IncrementChangeCount() { m_iChangeCount++; }

protected:
    template <class T>
    void Change(T& field, const T& value) {
        if (field == value) return;
        field = value;
        m_iChangeCount++;
    }
    // Floats differ when not equal; a NaN always differs.
    void ChangeFloat(float& field, float value) {
        if (field == value) return;
        field = value;
        m_iChangeCount++;
    }

    int m_iID;
    VTString m_description;
    VTubyte m_filterMask;
    VTubyte m_filterValue;
    int m_iChangeCount;
};

// One cut plane.
class VTCutPlaneSettings : public VTToolSettingsBase {
public:
    VTCutPlaneSettings()
        : m_position(0.0f, 0.0f, 0.0f),
          m_normal(0.0f, 0.0f, 1.0f),
          m_bUsePerNodeScalar(true),
          m_bShowResultant(false),
          m_iAssociatedClipPlaneID(-1),
          m_bComputeGrid(false),
          m_fGridSpacing(0.1f),
          m_bRelativeGridSpacing(true),
          m_fGridOffsetI(0.5f),
          m_fGridOffsetJ(0.5f),
          m_fGridRotation(0.0f),
          m_bVisiblePartsOnly(false),
          m_bVectorsAsDisplacement(false),
          m_iAttachToPartIndex(-1) {}

    // The clip plane switched off while this cut plane draws; -1 none.
    int GetAssociatedClipPlaneID() const { return m_iAssociatedClipPlaneID; }
    void SetAssociatedClipPlaneID(int id) { m_iAssociatedClipPlaneID = id; }
    const VTVector& GetPosition() const { return m_position; }
    void SetPosition(const VTVector& position) { Change(m_position, position); }
    const VTVector& GetNormal() const { return m_normal; }
    void SetNormal(const VTVector& normal) { Change(m_normal, normal); }

    const VTResultID& GetMapScalarResultID() const { return m_mapScalar; }
    void SetMapScalarResultID(const VTResultID& id) { Change(m_mapScalar, id); }
    const VTResultID& GetContourLinesResultID() const { return m_contourLines; }
    void SetContourLinesResultID(const VTResultID& id) { Change(m_contourLines, id); }
    const VTResultID& GetMapVectorResultID() const { return m_mapVector; }
    void SetMapVectorResultID(const VTResultID& id) { Change(m_mapVector, id); }

    bool GetUsePerNodeScalar() const { return m_bUsePerNodeScalar; }
    void SetUsePerNodeScalar(bool on) { Change(m_bUsePerNodeScalar, on); }
    bool GetVectorsAsDisplacement() const { return m_bVectorsAsDisplacement; }
    void SetVectorsAsDisplacement(bool on) { Change(m_bVectorsAsDisplacement, on); }
    int GetAttachToPartIndex() const { return m_iAttachToPartIndex; }
    void SetAttachToPartIndex(int index) { Change(m_iAttachToPartIndex, index); }
    bool GetComputeGrid() const { return m_bComputeGrid; }
    void SetComputeGrid(bool on) { Change(m_bComputeGrid, on); }
    float GetGridSpacing() const { return m_fGridSpacing; }
    void SetGridSpacing(float spacing) { ChangeFloat(m_fGridSpacing, spacing); }
    bool GetRelativeGridSpacing() const { return m_bRelativeGridSpacing; }
    void SetRelativeGridSpacing(bool on) { Change(m_bRelativeGridSpacing, on); }
    float GetGridOffsetI() const { return m_fGridOffsetI; }
    void SetGridOffsetI(float offset) { ChangeFloat(m_fGridOffsetI, offset); }
    float GetGridOffsetJ() const { return m_fGridOffsetJ; }
    void SetGridOffsetJ(float offset) { ChangeFloat(m_fGridOffsetJ, offset); }
    float GetGridRotation() const { return m_fGridRotation; }
    void SetGridRotation(float radians) { ChangeFloat(m_fGridRotation, radians); }
    bool GetVisiblePartsOnly() const { return m_bVisiblePartsOnly; }
    void SetVisiblePartsOnly(bool on) { Change(m_bVisiblePartsOnly, on); }
    // The resultant of the map vector result drawn as an arrow; no property
    // carries it.
    bool GetShowResultant() const { return m_bShowResultant; }
    void SetShowResultant(bool on) { Change(m_bShowResultant, on); }

    // Takes a value of class 115 (type-checked; false for an ID the record
    // does not know), the grid switches into the item's part attributes,
    // and writes the record's properties (with the switches) in class order.
    bool ApplyPropertyValue(const VTPropertyValue& value, VTCutPlanePartAttributes* grid);
    bool WriteProperties(VTPropertyGroup& group, const VTCutPlanePartAttributes* grid) const;

private:
    // 13001 to 13012 in class order.
    bool WriteLeadingProperties(VTPropertyGroup& group) const;

    VTVector m_position;
    VTVector m_normal;
    VTResultID m_mapScalar;
    bool m_bUsePerNodeScalar;
    VTResultID m_contourLines;
    VTResultID m_mapVector;
    bool m_bShowResultant;
    int m_iAssociatedClipPlaneID;
    bool m_bComputeGrid;
    float m_fGridSpacing;
    bool m_bRelativeGridSpacing;
    float m_fGridOffsetI;
    float m_fGridOffsetJ;
    float m_fGridRotation;
    bool m_bVisiblePartsOnly;
    bool m_bVectorsAsDisplacement;
    int m_iAttachToPartIndex;
};

// One cut surface: a given surface laid through the model.
class VTCutSurfaceSettings : public VTToolSettingsBase {
public:
    VTCutSurfaceSettings() : m_pSurface(nullptr), m_pNodes(nullptr), m_bVisiblePartsOnly(false) {}
    // Copies share the surface and its nodes (one reference each).
    VTCutSurfaceSettings(const VTCutSurfaceSettings& other);
    VTCutSurfaceSettings& operator=(const VTCutSurfaceSettings& other);
    ~VTCutSurfaceSettings();

    // The surface laid through the model and its nodes (counted; null none).
    VTPartIFS* GetSurface() const { return m_pSurface; }
    void SetSurface(VTPartIFS* surface);
    VTNodes* GetNodes() const { return m_pNodes; }
    void SetNodes(VTNodes* nodes);

    const VTMatrix4& GetTransformation() const { return m_transformation; }
    void SetTransformation(const VTMatrix4& matrix) { Change(m_transformation, matrix); }
    const VTResultID& GetMapScalarResultID() const { return m_mapScalar; }
    void SetMapScalarResultID(const VTResultID& id) { Change(m_mapScalar, id); }
    const VTResultID& GetContourLinesResultID() const { return m_contourLines; }
    void SetContourLinesResultID(const VTResultID& id) { Change(m_contourLines, id); }
    const VTResultID& GetMapVectorResultID() const { return m_mapVector; }
    void SetMapVectorResultID(const VTResultID& id) { Change(m_mapVector, id); }
    bool GetVisiblePartsOnly() const { return m_bVisiblePartsOnly; }
    void SetVisiblePartsOnly(bool on) { Change(m_bVisiblePartsOnly, on); }

    // Class 121, as for the cut plane.
    bool ApplyPropertyValue(const VTPropertyValue& value);
    bool WriteProperties(VTPropertyGroup& group) const;

private:
    VTPartIFS* m_pSurface;
    VTNodes* m_pNodes;
    VTMatrix4 m_transformation;
    VTResultID m_mapScalar;
    VTResultID m_contourLines;
    VTResultID m_mapVector;
    bool m_bVisiblePartsOnly;
};

// One iso surface.
class VTIsoSurfaceSettings : public VTToolSettingsBase {
public:
    VTIsoSurfaceSettings() : m_fIsoValue(0.0f), m_bVisiblePartsOnly(false) {}

    float GetIsoValue() const { return m_fIsoValue; }
    void SetIsoValue(float value) { ChangeFloat(m_fIsoValue, value); }
    const VTResultID& GetIsoScalarResultID() const { return m_isoScalar; }
    void SetIsoScalarResultID(const VTResultID& id) { Change(m_isoScalar, id); }
    const VTResultID& GetMapScalarResultID() const { return m_mapScalar; }
    void SetMapScalarResultID(const VTResultID& id) { Change(m_mapScalar, id); }
    const VTResultID& GetContourLinesResultID() const { return m_contourLines; }
    void SetContourLinesResultID(const VTResultID& id) { Change(m_contourLines, id); }
    const VTResultID& GetMapVectorResultID() const { return m_mapVector; }
    void SetMapVectorResultID(const VTResultID& id) { Change(m_mapVector, id); }
    bool GetVisiblePartsOnly() const { return m_bVisiblePartsOnly; }
    void SetVisiblePartsOnly(bool on) { Change(m_bVisiblePartsOnly, on); }


    // Class 116, as for the cut plane.
    bool ApplyPropertyValue(const VTPropertyValue& value);
    bool WriteProperties(VTPropertyGroup& group) const;
private:
    float m_fIsoValue;
    VTResultID m_isoScalar;
    VTResultID m_mapScalar;
    VTResultID m_contourLines;
    VTResultID m_mapVector;
    bool m_bVisiblePartsOnly;
};

// One iso volume: the region where the iso scalar lies between two values.
class VTIsoVolumeSettings : public VTToolSettingsBase {
public:
    VTIsoVolumeSettings() : m_fMinIsoValue(0.0f), m_fMaxIsoValue(0.0f), m_bVisiblePartsOnly(false) {}

    float GetMinIsoValue() const { return m_fMinIsoValue; }
    void SetMinIsoValue(float value) { ChangeFloat(m_fMinIsoValue, value); }
    float GetMaxIsoValue() const { return m_fMaxIsoValue; }
    void SetMaxIsoValue(float value) { ChangeFloat(m_fMaxIsoValue, value); }
    const VTResultID& GetIsoScalarResultID() const { return m_isoScalar; }
    void SetIsoScalarResultID(const VTResultID& id) { Change(m_isoScalar, id); }
    const VTResultID& GetMapScalarResultID() const { return m_mapScalar; }
    void SetMapScalarResultID(const VTResultID& id) { Change(m_mapScalar, id); }
    const VTResultID& GetMapVectorResultID() const { return m_mapVector; }
    void SetMapVectorResultID(const VTResultID& id) { Change(m_mapVector, id); }
    bool GetVisiblePartsOnly() const { return m_bVisiblePartsOnly; }
    void SetVisiblePartsOnly(bool on) { Change(m_bVisiblePartsOnly, on); }


    // Class 129, as for the cut plane.
    bool ApplyPropertyValue(const VTPropertyValue& value);
    bool WriteProperties(VTPropertyGroup& group) const;
private:
    float m_fMinIsoValue;
    float m_fMaxIsoValue;
    VTResultID m_isoScalar;
    VTResultID m_mapScalar;
    VTResultID m_mapVector;
    bool m_bVisiblePartsOnly;
};
