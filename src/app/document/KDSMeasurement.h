// A distance measurement between two master nodes, with its text.
#pragma once

#include <vector>

#include "VTOString.h"

class KDSFrameSet;
class VTDrawContext;
class VTView;

class KDSMeasurement {
public:
    KDSMeasurement(int firstNodeIndex = -1, int secondNodeIndex = -1)
        : m_firstNodeIndex(firstNodeIndex), m_secondNodeIndex(secondNodeIndex) {}
    void SetText(const VTString& text) { m_text = text; }
    const VTString& GetText() const { return m_text; }

    int m_firstNodeIndex;
    int m_secondNodeIndex;

private:
    VTString m_text;
};

// The measurements of a frame set; adding copies the record in.
class KDSMeasurementList {
public:
    explicit KDSMeasurementList(KDSFrameSet* frameSet = nullptr) : m_pFrameSet(frameSet) {}
    void Add(const KDSMeasurement& measurement) { m_items.push_back(measurement); }
    void Clear() { m_items.clear(); }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    const KDSMeasurement& At(int index) const { return m_items[index]; }

    // Draws every measurement of the list in the frame: markers at the ends,
    // the dashed and solid line between them and the distance label.
    bool Draw(VTDrawContext* dc, VTView* view, int frameIndex);

private:
    KDSFrameSet* m_pFrameSet;
    std::vector<KDSMeasurement> m_items;
};
