// The document's user labels: loading a label file and replacing the labels.
#include <unordered_set>

#include "KDSLabelManager.h"
#include "KDSProject.h"
#include "KDSView.h"
#include "VTOAPIInstance.h"

// Reads into a new manager first, so a file that fails to read returns false and leaves the
// current labels in place. IDs that fail to resolve do not stop the load: the manager is still
// installed and true is returned, with the error text and *invalidIds set.
bool KDSProject::LoadLabels(const VTString& fileName, VTString* error, bool* invalidIds) {
    std::unique_ptr<KDSLabelManager> manager(new KDSLabelManager);
    if (!manager->Read(fileName, error)) return false;
    VTIntArray missingNodes, missingElements;
    if (!manager->ResolveIds(this, missingNodes, missingElements)) {
        if (error) error->Format("Found invalid node IDs and/or invalid element IDs in '%s'.", fileName.GetStr());
        if (invalidIds) *invalidIds = true;
    }
    // SetLabelManager takes ownership, so the unique_ptr gives it up here.
    SetLabelManager(manager.release());
    return true;
}

void KDSProject::SetLabelManager(KDSLabelManager* manager) {
    // Returning on the same pointer keeps the delete below from freeing the manager being
    // installed.
    if (manager == m_labelManager) return;
    // 2D labels in the views point into the old manager, so they are dropped before it is deleted.
    if (m_labelManager) Drop2DLabelsOf(*m_labelManager);
    delete m_labelManager;
    m_labelManager = manager;
}

void KDSProject::Drop2DLabelsOf(const KDSLabelManager& labels) {
    VTDataManager* dataManager = GetDataManager();
    VTDArireAPIInstance* instance = dataManager ? dataManager->GetAPIInstance() : nullptr;
    VTDisplayManager* display = instance ? instance->GetDisplayManager() : nullptr;
    VTViewManager* views = display ? display->GetViewManager() : nullptr;
    if (!views) return;
    // Compared by address only: the labels are not read here.
    std::unordered_set<const KDSLabel*> held;
    for (int g = 0; g < labels.GetNumGroups(); ++g) {
        const KDSLabelGroup* group = labels.GetGroup(g);
        for (int i = 0; group && i < group->GetNumLabels(); ++i) held.insert(group->GetLabel(i));
    }
    for (int v = 0; v < views->GetNumViews(); ++v) {
        KDSView* view = dynamic_cast<KDSView*>(views->GetView(v));
        if (!view) continue;
        KDS2DLabelList& detached = view->Get2DLabels();
        const int before = detached.GetNumItems();
        detached.RemoveIf([&held](const KDS2DLabel& entry) { return held.count(entry.GetLabel()) > 0; });
        // Views are marked changed only when entries were actually removed.
        if (detached.GetNumItems() != before) view->SetChanged();
    }
}
