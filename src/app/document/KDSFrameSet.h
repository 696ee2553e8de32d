// The application's frame set: the engine frame set of the document, with
// what the application knows of the analysis model. It titles legends, sets
// the scalar-range policy and vector colour of new result settings, takes
// part colours and visibility from the document, prepares the label
// positions and per-frame displacements of the master nodes and elements
// after every generation and draws its overlays after each frame: node and
// element numbers, boundary conditions, node-set labels, the picked and
// highlighted items, highlighted sets, user labels and measurements.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "KDSMeasurement.h"
#include "KDSPickResult.h"
#include "KDSVectorSettings.h"
#include "VTOArray.h"
#include "VTOFrameSet.h"

struct VTPickRay;
class KDSLabelManager;
class KDSProject;

class KDSFrameSet : public VTFrameSet {
public:
    enum { FRAME_SET_ID = 11 };

    KDSFrameSet();
    ~KDSFrameSet() override;

    // The document (the frame generator's database); null without one.
    KDSProject* GetProject() const;

    // --- engine hooks ---------------------------------------------------------
    void OnColorLegendCreated(VTColorLegend* legend) override;
    bool OnScalarSettingsCreated(VTScalarSettings* settings) override;
    void OnVectorSettingsCreated(VTVectorSettings* settings) override;
    void OnPartAttributesCreated(VTFrameSetPartAttributes* attributes) override;
    bool OnDisplayModelGenerated() override;
    // Draws the overlays.
    bool DrawAfterFrame(VTDrawContext* dc, VTView* view, int frameIndex, bool abortEnabled) override;

    // --- display state -------------------------------------------------------
    // Sets the displacement scale in the database for all states; a factor
    // that is not finite or not above 0 is ignored.
    void SetDisplacementScale(float factor);
    float GetDisplacementScale() const { return m_displacementScale; }
    // Whether the generator shows the work set alone (the model is clipped).
    bool IsOnlyWorkSetShown() const;
    // One flag per master element.
    VTIntArray& GetElementVisibility() { return m_elementVisible; }
    const VTIntArray& GetElementVisibility() const { return m_elementVisible; }
    const VTIntArray& GetNodeVisibility() const { return m_nodeVisible; }
    bool HasVisibleElements() const;
    void SetElementsVisible(const VTIntArray& elementIndices, bool visible);
    void SetAllElementsVisible(bool visible);
    void InvertElementVisibility();
    // Element visibility from the generator's set mode and shown sets.
    void ApplySetVisibility();
    void UpdateNodeVisibility();
    bool SetHighlightNode(int nodeId);
    void ClearHighlightNode();
    int GetHighlightNodeIndex() const { return m_highlightNodeIndex; }
    int GetHighlightNodeId() const { return m_highlightNodeId; }
    // The highlighted master element; false (nothing changed) for an element
    // the document lacks or one without surface polygons.
    bool SetMasterElement(int elementId);
    void ClearMasterElement();
    int GetHighlightElementIndex() const { return m_highlightElementIndex; }
    int GetHighlightElementId() const { return m_highlightElementId; }
    const VTIntArray& GetMasterElementPolygons() const { return m_masterElementPolygons; }
    // The sets whose elements are highlighted (an empty list removes them).
    bool SetHighlightItems(const VTIntArray& setIds);
    const VTIntArray& GetHighlightItems() const { return m_highlightSets; }
    const VTIntArray& GetHighlightPolygons() const { return m_highlightPolygons; }
    const VTIntArray& GetHighlightParts() const { return m_highlightParts; }
    KDSMeasurementList* GetMeasurements() { return &m_measurements; }

    // --- fringe range set by the user -------------------------------------------
    // Undefined (min above max) when the user has set none.
    const VTFloatRange& GetUserScalarRange() const { return m_userScalarRange; }
    void SetUserScalarRange(const VTFloatRange& range) { m_userScalarRange = range; }

    // --- picking ----------------------------------------------------------------
    // Picks the surface of the frame; true for a hit on a part.
    bool PickAt(const VTPickRay& ray, int frameIndex, KDSPickResult& result);
    // PickAt, storing the hit as the picked master element; a miss clears it.
    bool PickMasterElement(const VTPickRay& ray, int frameIndex);
    bool HasMasterElement() const { return m_pickedVertex >= 0 && m_pickedPolygon >= 0; }
    void ClearPickedMasterElement();
    int GetMasterNodeId() const { return m_masterNodeId; }
    int GetMasterElementId() const { return m_masterElementId; }
    int GetMasterNodeIndex() const { return m_masterNodeIndex; }
    int GetMasterElementIndex() const { return m_masterElementIndex; }
    // The element end of the picked master element; -1 when nothing is picked.
    int GetPickedElementEnd() const { return m_pickedElementEnd; }
    // The picked element's numbers of ends, integration sections and
    // integration points, and the picked section and point (1-based); -1
    // when nothing is picked.
    int GetPickedEndCount() const { return m_pickedEndCount; }
    int GetPickedSectionCount() const { return m_pickedSectionCount; }
    int GetPickedPointCount() const { return m_pickedPointCount; }
    int GetPickedSection() const { return m_pickedSection; }
    int GetPickedPoint() const { return m_pickedPoint; }
    const VTIntArray& GetPickedElementPolygons() const { return m_pickedElementPolygons; }

    // --- vectors ---------------------------------------------------------------
    // Applies the vector records to the engine settings of a vector result.
    bool ApplyVectorSettings(int resultId);
    bool ComputeAutoVectorScale(float& scale, int resultId, float relativeLength);
    KDSVectorSettings& GetVectorSettingsRecord() { return m_vectorSettings; }
    KDSMassVectorSettings& GetMassVectorSettingsRecord() { return m_massVectorSettings; }

    // --- overlay caches ----------------------------------------------------------
    const VTVectorArray& GetNodeLabelPositions() const { return m_nodeLabelPositions; }
    const VTVectorArray& GetElementLabelPositions() const { return m_elementLabelPositions; }
    // The master-node and master-element displacements of frame i, fetched
    // from the document when first asked for (only something that shows
    // them asks); null when the frames are not drawn with the analysis
    // displacements or the document cannot deliver them.
    const VTVectorArray* GetNodeDisplacements(int frame) const;
    const VTVectorArray* GetElementDisplacements(int frame) const;
    // The true (factor 1) and drawn (displacement scale) position of a
    // master node in a frame; undefined when the node has none.
    // Whether the frames are drawn displaced by the analysis displacements
    // (the labels then follow the frame's displacements).
    bool IsDrawnDisplaced() const;
    void GetMeasurementPoint(int nodeIndex, int frameIndex, bool displaced, VTVector& truePoint,
                             VTVector& drawnPoint) const;

    // --- overlays -----------------------------------------------------------------
    // Draws the overlays of one frame; false without a document.
    bool DrawOverlay(VTDrawContext* dc, VTView* view, int frameIndex);

    // Settings the commands keep here.
    VTFloatRange m_userScalarRange;
    bool m_bShowMasterElementNumbers;
    bool m_bShowMasterNodeNumbers;
    bool m_bShowBoundaryConditions;
    float m_defaultZoomFactor;
    float m_defaultRotationAngle;
    bool GetShowMasterElementNumbers() const { return m_bShowMasterElementNumbers; }
    void SetShowMasterElementNumbers(bool on) { m_bShowMasterElementNumbers = on; }
    bool GetShowMasterNodeNumbers() const { return m_bShowMasterNodeNumbers; }
    void SetShowMasterNodeNumbers(bool on) { m_bShowMasterNodeNumbers = on; }
    bool GetShowBoundaryConditions() const { return m_bShowBoundaryConditions; }
    void SetShowBoundaryConditions(bool on) { m_bShowBoundaryConditions = on; }
    float GetDefaultZoomFactor() const { return m_defaultZoomFactor; }
    void SetDefaultZoomFactor(float factor) { m_defaultZoomFactor = factor; }
    float GetDefaultRotationAngle() const { return m_defaultRotationAngle; }
    void SetDefaultRotationAngle(float degrees) { m_defaultRotationAngle = degrees; }

private:
    void BuildMasterElementPolygons();
    void BuildPickedElementPolygons();
    // The part-local polygons of `part` whose model polygon is in the sorted list.
    void CollectPartPolygons(int partIndex, const VTIntArray& modelPolygons, VTIntArray& out) const;
    bool RebuildHighlightPolygons();
    void FreeDisplacements();
    // A label position of a master node (kind 1) or element (kind 4) in a
    // frame: position + displacement + k x D + offset x N; false when it is
    // undefined.
    bool GetLabelPoint(int kind, int index, int frameIndex, bool displaced, float k, const VTVector& depthOffset,
                       VTVector& out) const;
    void DrawPolygons(VTDrawContext* dc, VTFrame* frame, VTPart* part, const VTIntArray& polygons,
                      const VTIntArray* parts, const VTVector& offset);
    void DrawNumbers(VTDrawContext* dc, int frameIndex, bool displaced, bool nodes, const VTVector& depthOffset);
    void DrawUserLabels(VTDrawContext* dc, VTView* view, KDSLabelManager* labels, int frameIndex, bool displaced,
                        const VTVector& depthOffset);
    void DrawMeasurements(VTDrawContext* dc, VTView* view, int frameIndex, bool displaced);

    float m_displacementScale;
    VTVectorArray m_nodeLabelPositions;
    VTFloatArray m_nodeLabelOffsets;
    VTVectorArray m_elementLabelPositions;
    VTFloatArray m_elementLabelOffsets;
    // Per frame: the frame ID its master displacements belong to and each
    // kind once fetched (null until then).
    struct FrameDisplacements {
        int frameId = -1;
        std::unique_ptr<VTVectorArray> nodes, elements;
    };
    const VTVectorArray* FetchFrameDisplacements(int frame, bool nodes) const;
    mutable std::vector<FrameDisplacements> m_frameDisplacements;
    VTIntArray m_elementVisible;
    VTIntArray m_nodeVisible;
    std::vector<VTIntArray> m_nodeElements;
    bool m_bNodeElementsBuilt;

    // The picked master element.
    int m_pickedPart;
    int m_pickedHitVertex;
    int m_pickedVertex;
    int m_pickedPolygon;
    int m_masterNodeIndex;
    int m_masterNodeId;
    int m_masterElementIndex;
    int m_masterElementId;
    int m_pickedElementEnd;
    int m_pickedEndCount;
    int m_pickedTensDigit;
    int m_pickedPointCount;
    int m_pickedSectionCount;
    int m_pickedPoint;
    int m_pickedSection;
    VTIntArray m_pickedElementPolygons;

    // The highlighted master element and node.
    int m_highlightElementPart;
    int m_highlightElementPartNumber;
    int m_highlightElementIndex;
    int m_highlightElementId;
    VTIntArray m_masterElementPolygons;
    int m_highlightNodeId;
    int m_highlightNodeIndex;

    VTIntArray m_highlightSets;
    VTIntArray m_highlightPolygons;
    VTIntArray m_highlightParts;

    KDSVectorSettings m_vectorSettings;
    KDSMassVectorSettings m_massVectorSettings;
    KDSMeasurementList m_measurements;
};
