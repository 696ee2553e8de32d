/*
 * Keeps the owned label groups and reads them from a text file of BEGINLABEL, HEADING, NODELABEL,
 * ELEMENTLABEL and ENDLABEL lines, with keywords matched regardless of case. Read replaces all
 * groups. ResolveIds then maps each label's file ID to a document index through the project, and
 * drawing skips labels whose index is still -1. Visibility is set per group, and the queries count
 * or collect the labels of visible groups.
 */
#include "KDSLabelManager.h"

#include "KDSProject.h"
#include "VTOFile.h"

bool KDSLabelManager::AddGroup(KDSLabelGroup* group) {
    if (!group) return false;
    m_groups.emplace_back(group);
    return true;
}

KDSLabelGroup* KDSLabelManager::GetGroup(int index) const {
    return index >= 0 && index < GetNumGroups() ? m_groups[index].get() : nullptr;
}

void KDSLabelManager::SetGroupVisible(bool visible, int groupIndex) {
    KDSLabelGroup* group = GetGroup(groupIndex);
    if (group) group->m_bVisible = visible;
}

int KDSLabelManager::CountVisibleGroups() const {
    int count = 0;
    for (const auto& group : m_groups)
        if (group->m_bVisible) ++count;
    return count;
}

int KDSLabelManager::CountVisibleLabels() const {
    int count = 0;
    for (const auto& group : m_groups)
        if (group->m_bVisible) count += group->GetNumLabels();
    return count;
}

bool KDSLabelManager::GetVisibleLabels(std::vector<const KDSLabel*>& labels) const {
    labels.clear();
    for (const auto& group : m_groups) {
        if (!group->m_bVisible) continue;
        for (int i = 0; i < group->GetNumLabels(); ++i) labels.push_back(group->GetLabel(i));
    }
    return true;
}

// Appends to `labels` without clearing it: node labels whose ID is nodeId and element labels whose
// ID is elementId. A negative ID turns off matching for that kind.
bool KDSLabelManager::FindLabels(std::vector<const KDSLabel*>& labels, int nodeId, int elementId,
                                 bool visibleOnly) const {
    for (const auto& group : m_groups) {
        if (visibleOnly && !group->m_bVisible) continue;
        for (int i = 0; i < group->GetNumLabels(); ++i) {
            const KDSLabel* label = group->GetLabel(i);
            if ((label->m_kind == KDSLabel::KIND_NODE && nodeId >= 0 && label->m_id == nodeId) ||
                (label->m_kind == KDSLabel::KIND_ELEMENT && elementId >= 0 && label->m_id == elementId))
                labels.push_back(label);
        }
    }
    return true;
}

bool KDSLabelManager::CollectLabelIds(std::vector<const KDSLabel*>& labels, int nodeId, int elementId,
                                      bool visibleOnly) const {
    labels.clear();
    return FindLabels(labels, nodeId, elementId, visibleOnly);
}

void KDSLabelManager::SetOtherGroupsVisible(bool visible, int exceptIndex) {
    for (int i = 0; i < GetNumGroups(); ++i)
        if (i != exceptIndex) m_groups[static_cast<size_t>(i)]->m_bVisible = visible;
}

// Lines outside a group are ignored, and so are unknown keywords inside one. Any failure leaves
// the manager empty, while a group with a heading but no labels is dropped without failing.
// Example: "NodeLabel 12 fixed end" adds a node label with ID 12 and text "fixed end".
bool KDSLabelManager::Read(const VTString& fileName, VTString* error) {
    VTASCIIFile file;
    if (!file.Open(fileName, VT_FILE_READ | VT_FILE_TEXT)) {
        VTError fileError;
        if (error && file.GetError(fileError, false)) *error = fileError.GetText(false, 0);
        return false;
    }
    // Clearing happens only after the file has opened, so a file that cannot be opened keeps the
    // groups loaded before.
    Clear();

    std::unique_ptr<KDSLabelGroup> open;
    VTString message;
    bool failed = false;
    VTString line;
    while (!failed && file.ReadLine(line)) {
        line.Trim(true);
        VTString keyword = line.GetFirstWord();
        keyword.MakeUpper();
        if (keyword.Compare("BEGINLABEL") == 0) {
            // A second BEGINLABEL before an ENDLABEL fails the whole read.
            if (open) {
                message = "Missing 'EndLabel'.";
                failed = true;
            } else {
                open.reset(new KDSLabelGroup);
            }
        } else if (!open) {
            continue;
        } else if (keyword.Compare("ENDLABEL") == 0) {
            if (open->m_heading.IsBlank()) {
                message = "Missing 'Heading' keyword or empty label group name.";
                failed = true;
            } else if (open->GetNumLabels() == 0) {
                open.reset();
            } else {
                // Moving the group out leaves `open` empty, so the next BEGINLABEL starts a new
                // group.
                m_groups.push_back(std::move(open));
            }
        } else if (keyword.Compare("HEADING") == 0) {
            open->m_heading = line.GetRemainder().Trimmed();
        } else if (keyword.Compare("NODELABEL") == 0 || keyword.Compare("ELEMENTLABEL") == 0) {
            const bool node = keyword.Compare("NODELABEL") == 0;
            const int id = line.GetNextWord().ToInt(0);
            // An ID below 1 fails the read, as does a label with a blank text.
            if (id < 1) {
                message.Format("Missing or invalid ID: '%s'", line.GetStr());
                failed = true;
                continue;
            }
            const VTString text = line.GetRemainder().Trimmed();
            if (text.IsBlank()) {
                message.Format("Missing label text: '%s'", line.GetStr());
                failed = true;
                continue;
            }
            KDSLabel* label = new KDSLabel;
            label->m_kind = node ? KDSLabel::KIND_NODE : KDSLabel::KIND_ELEMENT;
            label->m_id = id;
            label->m_text = text;
            open->AddLabel(label);
        }
    }
    if (!failed && file.HasError()) {
        // A read error is no end of the file.
        failed = true;
    }
    file.Close();
    if (!failed) return true;  // an unclosed last group is dropped with `open`

    if (error) {
        // Without a parser message, the error names the file as a read failure.
        if (message.IsBlank()) message.Format("Error reading from file '%s'.", fileName.GetStr());
        *error = message;
    }
    open.reset();
    Clear();
    return false;
}

// Sets m_index on every label the project resolves and adds each unresolved ID once per label, so
// a repeated ID is listed repeatedly. Any kind other than node is looked up as an element. Without
// a project, every ID is missing. Returns true only when nothing is missing.
bool KDSLabelManager::ResolveIds(const KDSProject* project, VTIntArray& missingNodeIds,
                                 VTIntArray& missingElementIds) {
    missingNodeIds.Free();
    missingElementIds.Free();
    for (const auto& group : m_groups) {
        for (int i = 0; i < group->GetNumLabels(); ++i) {
            KDSLabel* label = group->GetLabel(i);
            const bool node = label->m_kind == KDSLabel::KIND_NODE;
            const int index = !project ? -1 : node ? project->GetNodeIndex(label->m_id)
                                                   : project->GetElementIndex(label->m_id);
            if (index >= 0)
                label->m_index = index;
            else
                (node ? missingNodeIds : missingElementIds).Add(label->m_id);
        }
    }
    return missingNodeIds.GetNumItems() == 0 && missingElementIds.GetNumItems() == 0;
}
