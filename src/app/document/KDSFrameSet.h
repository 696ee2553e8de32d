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
    // Replaces the IDs of the sets whose elements are drawn highlighted; an
    // empty list removes the highlighting. True.
    bool SetHighlightItems(const VTIntArray& setIds);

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
};
