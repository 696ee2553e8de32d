// Distance measurements between two master nodes, and the list of them that a
// frame set keeps.
#pragma once

#include <vector>

#include "VTOString.h"

class KDSFrameSet;
class VTDrawContext;
class VTView;

// One measurement: the two master node indices and a text shown after the
// distance in its label (empty after construction).
class KDSMeasurement {
public:
    KDSMeasurement(int firstNode = -1, int secondNode = -1) : m_firstNodeIndex(firstNode), m_secondNodeIndex(secondNode) {}
    void SetText(const VTString& text) { m_text = text; }
    const VTString& GetText() const { return m_text; }
    int GetFirstNode() const { return m_firstNodeIndex; }
    int GetSecondNode() const { return m_secondNodeIndex; }

    int m_firstNodeIndex;
    int m_secondNodeIndex;

private:
    VTString m_text;
};

// The measurements of a frame set, in the order added; adding copies the
// record in.
class KDSMeasurementList {
public:
    explicit KDSMeasurementList(KDSFrameSet* frameSet = nullptr) : m_pFrameSet(frameSet) {}

    KDSFrameSet* GetFrameSet() const { return m_pFrameSet; }
    void Add(const KDSMeasurement& measurement) { m_measurements.push_back(measurement); }
    void Clear() { m_measurements.clear(); }
    int GetCount() const { return static_cast<int>(m_measurements.size()); }
    const KDSMeasurement& At(int index) const { return m_measurements[static_cast<size_t>(index)]; }

    // Draws every measurement of the list in the frame: markers at the ends,
    // the dashed and solid line between them and the distance label.
    bool Draw(VTDrawContext* dc, VTView* view, int frameIndex);

private:
    KDSFrameSet* m_pFrameSet;
    std::vector<KDSMeasurement> m_measurements;
};
