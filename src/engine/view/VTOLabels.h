// Labels: the queue of labels of one draw context, drawn in pixel
// coordinates after the scene.
#pragma once

#include "VTODefs.h"

class VTDrawContext;

// The queue and drawer of the labels of one draw context, which owns it.
class VTLabelDrawer {
public:
    explicit VTLabelDrawer(VTDrawContext* owner);
    virtual ~VTLabelDrawer();
    VTLabelDrawer(const VTLabelDrawer&) = delete;
    VTLabelDrawer& operator=(const VTLabelDrawer&) = delete;

    VTDrawContext* GetDrawContext() const { return m_pOwner; }
    // The number of queued labels.
    int GetNumLabels() const { return 0; }
    // Deletes every queued label.
    void DeleteAllLabels() {}

protected:
    VTDrawContext* m_pOwner;  // not owned
};
