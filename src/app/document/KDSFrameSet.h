// The application's frame set: the engine frame set of the document, with
// what the application knows of the analysis model. So far: the element
// visibility flags, the picked master element and the distance measurements.
#pragma once

#include <functional>

#include "KDSMeasurement.h"
#include "KDSPickResult.h"
#include "VTOArray.h"
#include "VTOFrameSet.h"

struct VTPickRay;

class KDSFrameSet : public VTFrameSet {
public:
    enum { FRAME_SET_ID = 11 };

    KDSFrameSet();
    ~KDSFrameSet() override;

    // --- display state -------------------------------------------------------
    // One flag per master element.
    VTIntArray& GetElementVisibility() { return m_elementVisible; }
    const VTIntArray& GetElementVisibility() const { return m_elementVisible; }
    bool HasVisibleElements() const;
    KDSMeasurementList* GetMeasurements() { return &m_measurements; }

    // --- picking ----------------------------------------------------------------
    // Picks the surface of the frame; true for a hit on a part.
    bool PickAt(const VTPickRay& ray, int frameIndex, KDSPickResult& result);
    // PickAt, storing the hit as the master element and node; a miss clears them.
    bool PickMasterElement(const VTPickRay& ray, int frameIndex);
    bool HasMasterElement() const { return m_pickedVertex >= 0 && m_pickedPolygon >= 0; }
    void ClearPickedMasterElement();
    int GetMasterNodeId() const { return m_masterNodeId; }
    int GetMasterElementId() const { return m_masterElementId; }
    int GetMasterNodeIndex() const { return m_masterNodeIndex; }
    int GetMasterElementIndex() const { return m_masterElementIndex; }

    // --- settings and display state of the commands ----------------------------
    // The fringe range that the user set; empty until set.
    const VTFloatRange& GetUserScalarRange() const { return m_userScalarRange; }
    void SetUserScalarRange(const VTFloatRange& range) { m_userScalarRange = range; }
    bool GetShowMasterElementNumbers() const { return m_bShowMasterElementNumbers; }
    void SetShowMasterElementNumbers(bool on) { m_bShowMasterElementNumbers = on; }
    bool GetShowMasterNodeNumbers() const { return m_bShowMasterNodeNumbers; }
    void SetShowMasterNodeNumbers(bool on) { m_bShowMasterNodeNumbers = on; }
    bool GetShowBoundaryConditions() const { return m_bShowBoundaryConditions; }
    void SetShowBoundaryConditions(bool on) { m_bShowBoundaryConditions = on; }
    float GetDisplacementScale() const { return m_fDisplacementScale; }
    // Scales the displacements of the generator's displacement result in all
    // states and marks the frames changed.
    void SetDisplacementScale(float factor);
    float GetDefaultZoomFactor() const { return m_fDefaultZoomFactor; }
    void SetDefaultZoomFactor(float factor) { m_fDefaultZoomFactor = factor; }
    float GetDefaultRotationAngle() const { return m_fDefaultRotationAngle; }
    void SetDefaultRotationAngle(float degrees) { m_fDefaultRotationAngle = degrees; }
    // The highlighted master node: false (index -1) for an ID the document lacks.
    bool SetHighlightNode(int nodeId);
    void ClearHighlightNode();
    int GetHighlightNodeId() const { return m_highlightNodeId; }
    int GetHighlightNodeIndex() const { return m_highlightNodeIndex; }
    // The highlighted master element: false for an ID the document lacks or
    // an element without surface polygons (the previous one stays).
    bool SetMasterElement(int elementId);
    void ClearMasterElement();
    int GetHighlightElementId() const { return m_highlightElementIndex >= 0 ? m_highlightElementId : -1; }
    int GetHighlightElementIndex() const { return m_highlightElementIndex; }
    // Colours, scale and style of a selected vector result's settings.
    bool ApplyVectorSettings(int resultId);

    // Placeholder of the engine pick: picks answer through this script until
    // the frame set picks its frames' surfaces.
    std::function<bool(const VTPickRay&, int, KDSPickResult&)> m_pickScript;

private:
    VTIntArray m_elementVisible;
    KDSMeasurementList m_measurements;
    int m_pickedVertex;
    int m_pickedPolygon;
    int m_masterNodeIndex;
    int m_masterNodeId;
    int m_masterElementIndex;
    int m_masterElementId;
    VTFloatRange m_userScalarRange;
    bool m_bShowMasterElementNumbers = false;
    bool m_bShowMasterNodeNumbers = false;
    bool m_bShowBoundaryConditions = false;
    float m_fDisplacementScale = 1.0f;
    float m_fDefaultZoomFactor = 1.25f;
    float m_fDefaultRotationAngle = 22.5f;
    int m_highlightNodeId = 0;
    int m_highlightNodeIndex = -1;
    int m_highlightElementPartIndex = -1;
    int m_highlightElementIndex = -1;
    int m_highlightElementId = -1;
};
