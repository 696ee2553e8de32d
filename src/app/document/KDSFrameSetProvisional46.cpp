// Element visibility of the application frame set: least bodies until the
// frame set keeps its node flags too.
#include "KDSFrameSet.h"

#include "KDSProject.h"
#include "VTOFrameGenerator.h"

namespace {

// One flag per master element, all set, when the flags were never built.
void EnsureElementFlags(KDSFrameSet& frameSet) {
    VTIntArray& flags = frameSet.GetElementVisibility();
    KDSProject* project = dynamic_cast<KDSProject*>(frameSet.GetDatabase());
    const int count = project ? project->GetElementCount() : 0;
    // The flags are rebuilt only when their count differs from the project's element count, and
    // rebuilding makes every element visible again. With no project or no elements, nothing
    // changes.
    if (flags.GetNumItems() == count || count <= 0) return;
    flags.Free();
    for (int e = 0; e < count; ++e) flags.Add(1);
}

}  // namespace

// True only when the generator's visible set list holds exactly one ID, 2147483647.
bool KDSFrameSet::IsOnlyWorkSetShown() const {
    const VTFrameGenerator* generator = GetFrameGenerator();
    if (!generator) return false;
    const VTIntArray& ids = generator->GetVisibleSetIDList();
    return ids.GetNumItems() == 1 && ids[0] == 2147483647;
}

// Indices outside the flag array are ignored, and node visibility is refreshed after every change.
void KDSFrameSet::SetElementsVisible(const VTIntArray& elementIndices, bool visible) {
    EnsureElementFlags(*this);
    for (int i = 0; i < elementIndices.GetNumItems(); ++i) {
        const int e = elementIndices[i];
        if (e >= 0 && e < m_elementVisible.GetNumItems()) m_elementVisible[e] = visible ? 1 : 0;
    }
    UpdateNodeVisibility();
}

void KDSFrameSet::SetAllElementsVisible(bool visible) {
    EnsureElementFlags(*this);
    for (int e = 0; e < m_elementVisible.GetNumItems(); ++e) m_elementVisible[e] = visible ? 1 : 0;
    UpdateNodeVisibility();
}

void KDSFrameSet::InvertElementVisibility() {
    EnsureElementFlags(*this);
    for (int e = 0; e < m_elementVisible.GetNumItems(); ++e) m_elementVisible[e] = m_elementVisible[e] ? 0 : 1;
    UpdateNodeVisibility();
}

// Set mode 1 starts with all elements hidden and shows the elements of the listed sets; mode 2
// starts with all visible and hides them. Other modes leave the element flags as they are. A set
// with no group, or whose group's elements cannot be read, is skipped.
void KDSFrameSet::ApplySetVisibility() {
    VTFrameGenerator* generator = GetFrameGenerator();
    KDSProject* project = dynamic_cast<KDSProject*>(GetDatabase());
    if (!generator || !project) return;
    const int mode = generator->GetSetMode();
    if (mode == 1 || mode == 2) {
        SetAllElementsVisible(mode == 2);
        const VTIntArray& ids = generator->GetVisibleSetIDList();
        for (int i = 0; i < ids.GetNumItems(); ++i) {
            const int group = project->FindGroupOfSet(ids[i]);
            VTIntArray elements;
            if (group < 0 || !project->GetGroupElements(elements, group)) continue;
            for (int k = 0; k < elements.GetNumItems(); ++k) {
                const int e = elements[k];
                if (e >= 0 && e < m_elementVisible.GetNumItems()) m_elementVisible[e] = mode == 1 ? 1 : 0;
            }
        }
    }
    UpdateNodeVisibility();
}

void KDSFrameSet::UpdateNodeVisibility() {}
