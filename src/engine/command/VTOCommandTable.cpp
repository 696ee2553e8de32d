/*
 * Builds and searches the command table: AddItems takes ownership of command items, and Build
 * sorts them by keyword, turns the sorted keywords into a tree of word nodes (VTCmdTokenTreeEntry)
 * and indexes item IDs by table position. Lookups walk the tree from the root one typed word at a
 * time, matching each word against the beginnings of a node's child tokens. Each lookup answers a
 * table index, VT_CMD_UNRECOGNIZED or VT_CMD_AMBIGUOUS. The tree and the ID lookup both store
 * table positions, so AddItems clears m_bBuilt, and Build must run again before Lookup,
 * GetItemByID or completion can find anything.
 */
#include "VTOCommandTable.h"

#include <algorithm>
#include <cstring>

#include "VTOAlloc.h"

namespace {

const char* kSource = "VTOCommandTable";

// The first word of the text and what follows the single separator that
// ended it (blanks, tabs and commas end words; see VTString::GetFirstWord).
void SplitFirstWord(const VTString& text, VTString& word, VTString& rest) {
    VTString copy(text);
    word = copy.GetFirstWord();
    rest = copy.GetRemainder();
}

bool SameText(const VTString& a, const VTString& b) { return std::strcmp(a.GetStr(), b.GetStr()) == 0; }

// False for an index outside the item array or a null slot, so a node command of -1 counts as
// unavailable; otherwise the item's own availability, with no reason requested.
bool IsAvailable(const VTOArray<VTCommandItem*>& items, int index, bool allowTestCommands) {
    if (index < 0 || index >= items.GetNumItems() || !items[index]) return false;
    return items[index]->GetAvailability(nullptr, allowTestCommands);
}

}  // namespace

// ---------------------------------------------------------------------------
// VTCmdTokenTreeEntry

VTCmdTokenTreeEntry::VTCmdTokenTreeEntry() : m_iDepth(-1), m_iCommand(-1) {}

VTCmdTokenTreeEntry::~VTCmdTokenTreeEntry() {
    for (int i = 0; i < m_children.GetNumItems(); ++i) delete m_children[i];
    m_children.Clear();
}

// Consumes the list front to back in groups that share a first word. Each group becomes one child
// whose token is that word, and the group's leftover phrases go to the child's own AddItems one
// level deeper. The grouping needs a sorted list so that phrases sharing a first word lie next to
// each other. Example: "set", "set color", "show" give children "set" (command of "set", one child
// "color") and "show".
bool VTCmdTokenTreeEntry::AddItems(const VTIntStringArrayPair& list, int depth, VTErrorBase& errors) {
    const VTString location = VTErrorLocation(kSource, "VTCmdTokenTreeEntry::AddItems()", __LINE__);
    m_iDepth = depth;
    const int n = list.GetNumItems();
    if (n == 0) return true;
    int i = 0;
    // A blank leftover means a phrase ends at this node; sorted input puts it first, and only that
    // first one becomes this node's command.
    if (list.GetText(0).IsBlank()) {
        m_iCommand = list.GetID(0);
        if (n == 1) return true;
        i = 1;
    }
    while (i < n) {
        VTString word, rest;
        SplitFirstWord(list.GetText(i), word, rest);
        VTCmdTokenTreeEntry* child = VTNew<VTCmdTokenTreeEntry>();
        if (!child) return errors.SetAllocError(location);
        child->m_token = word;
        if (m_children.Add(child) < 0) {
            delete child;
            return errors.SetAllocError(location);
        }
        VTIntStringArrayPair childList;
        if (!childList.Add(list.GetID(i), rest)) return errors.SetAllocError(location);
        // Later entries join this group while their first word is byte-for-byte the same; the
        // first different word ends the group and becomes the next i.
        int j = i + 1;
        for (; j < n; ++j) {
            const VTString& text = list.GetText(j);
            VTString nextWord, nextRest;
            SplitFirstWord(text, nextWord, nextRest);
            if (!SameText(nextWord, word)) break;
            if (SameText(text, word)) {
                // The same phrase once more: a sibling of its own.
                VTCmdTokenTreeEntry* twin = VTNew<VTCmdTokenTreeEntry>();
                if (!twin) return errors.SetAllocError(location);
                twin->m_token = word;
                // A twin never goes through AddItems, so its depth and command are set here; it
                // gets no children, and longer phrases starting with the word still go to the
                // first child.
                twin->m_iDepth = depth + 1;
                twin->m_iCommand = list.GetID(j);
                if (m_children.Add(twin) < 0) {
                    delete twin;
                    return errors.SetAllocError(location);
                }
            } else if (!childList.Add(list.GetID(j), nextRest)) {
                return errors.SetAllocError(location);
            }
        }
        if (!child->AddItems(childList, depth + 1, errors)) return false;
        i = j;
    }
    return true;
}

// Binary search for any child whose token begins with the word, then widen to the neighbours that
// also match. This needs the children in byte order so that tokens with one beginning form a
// single run. Example: children "color", "copy", "cut" and word "co": mid 1 ("copy") matches, and
// widening takes "color" but stops at "cut", giving first 0 and count 2.
bool VTCmdTokenTreeEntry::FindChildren(const VTString& word, int& first, int& count) const {
    first = -1;
    count = 0;
    const int n = m_children.GetNumItems();
    const char* w = word.GetStr();
    const size_t length = std::strlen(w);
    // Compares only as many bytes as the word has, so 0 means the token begins with the word; an
    // empty word would match every child.
    auto compare = [&](int i) { return std::strncmp(w, m_children[i]->m_token.GetStr(), length); };
    int low = 0;
    int high = n - 1;
    int hit = -1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = compare(mid);
        if (c == 0) {
            hit = mid;
            break;
        }
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    if (hit < 0) return false;
    int begin = hit;
    int end = hit;
    while (begin > 0 && compare(begin - 1) == 0) --begin;
    while (end + 1 < n && compare(end + 1) == 0) ++end;
    first = begin;
    count = end - begin + 1;
    return true;
}

// A non-root node puts its own token and a blank in front of each child's token; the levels above
// add theirs while the result travels up, so the phrase ends up complete. Nothing is added when
// candidates is null, so nodes stays empty as well.
bool VTCmdTokenTreeEntry::AddCandidates(int first, int count, bool isRoot, VTIntStringArrayPair* candidates,
                                        VTCmdTokenTreeEntryArray* nodes) const {
    if (!candidates) return true;
    for (int i = first; i < first + count; ++i) {
        const VTCmdTokenTreeEntry* child = m_children[i];
        VTString phrase;
        if (isRoot) {
            phrase = child->m_token;
        } else {
            phrase = m_token;
            phrase += ' ';
            phrase += child->m_token;
        }
        if (!candidates->Add(child->m_iCommand, phrase)) return false;
        if (nodes && nodes->Add(const_cast<VTCmdTokenTreeEntry*>(child)) < 0) return false;
    }
    return true;
}

int VTCmdTokenTreeEntry::Lookup(const VTString& text, VTString* rest, VTIntStringArrayPair* candidates,
                                VTCmdTokenTreeEntryArray* nodes) const {
    return LookupFrom(text, rest, candidates, nodes, true);
}

int VTCmdTokenTreeEntry::LookupFrom(const VTString& text, VTString* rest, VTIntStringArrayPair* candidates,
                                    VTCmdTokenTreeEntryArray* nodes, bool isRoot) const {
    if (candidates) candidates->Free();
    if (nodes) nodes->Clear();
    if (rest) *rest = "";
    const int n = m_children.GetNumItems();

    const VTCmdTokenTreeEntry* next = nullptr;
    VTString remainder;
    // The text is used up at this node. A phrase ending here wins; otherwise no children give -1,
    // several give -2 with all children as candidates, and a single child is followed.
    if (text.IsBlank()) {
        if (m_iCommand >= 0) return m_iCommand;
        if (n == 0) return VT_CMD_UNRECOGNIZED;
        if (n > 1) {
            AddCandidates(0, n, isRoot, candidates, nodes);
            return VT_CMD_AMBIGUOUS;
        }
        // The only possible continuation is followed with blank text: with "set color" as the only
        // phrase beginning with "set", typing "set" finds it.
        next = m_children[0];
        remainder = text;
    } else {
        VTString word;
        SplitFirstWord(text, word, remainder);
        int first = 0;
        int count = 0;
        // No child fits the word. If a phrase ends here, the whole text from this word on becomes
        // its parameter text. For example, "set" followed by "5 x" returns the command of "set"
        // with rest "5 x".
        if (!FindChildren(word, first, count)) {
            if (m_iCommand < 0) return VT_CMD_UNRECOGNIZED;
            if (rest) *rest = text;
            return m_iCommand;
        }
        // Several children fit. The first is taken only when it is the word itself and the second
        // is not; sorting puts an exact token ahead of longer ones that begin with it. So "col"
        // picks "col" over "color", while "co" or two twin "col" nodes stay ambiguous.
        if (count == 1) {
            next = m_children[first];
        } else if (SameText(m_children[first]->m_token, word) && !SameText(m_children[first + 1]->m_token, word)) {
            // A full word wins over abbreviations of longer words.
            next = m_children[first];
        } else {
            AddCandidates(first, count, isRoot, candidates, nodes);
            return VT_CMD_AMBIGUOUS;
        }
    }

    const int result = next->LookupFrom(remainder, rest, candidates, nodes, false);
    // Only the texts change, so the candidates keep their positions and stay parallel to nodes.
    if (result == VT_CMD_AMBIGUOUS && !isRoot && candidates) {
        // Candidate phrases read from the first word.
        for (int i = 0; i < candidates->GetNumItems(); ++i) {
            VTString phrase(m_token);
            phrase += ' ';
            phrase += candidates->GetText(i);
            candidates->SetText(i, phrase);
        }
    }
    return result;
}

bool VTCmdTokenTreeEntry::HasAvailableCommand(const VTOArray<VTCommandItem*>& items, bool allowTestCommands) const {
    if (m_iCommand >= 0 && IsAvailable(items, m_iCommand, allowTestCommands)) return true;
    for (int i = 0; i < m_children.GetNumItems(); ++i) {
        if (m_children[i]->HasAvailableCommand(items, allowTestCommands)) return true;
    }
    return false;
}

int VTCmdTokenTreeEntry::LookupAvailable(const VTString& text, VTString* rest, VTIntStringArrayPair* candidates,
                                         const VTOArray<VTCommandItem*>& items, bool allowTestCommands) const {
    VTIntStringArrayPair local;
    // AddCandidates fills nodes only when a candidate list exists, and the filter below needs the
    // nodes, so a local list stands in when the caller passes none.
    VTIntStringArrayPair* list = candidates ? candidates : &local;
    VTCmdTokenTreeEntryArray nodes;
    int result = LookupFrom(text, rest, list, &nodes, true);
    // A single match is not replaced by an available alternative: when its item is unavailable,
    // the answer is unrecognized with no parameter text.
    if (result >= 0) {
        if (IsAvailable(items, result, allowTestCommands)) return result;
        if (rest) *rest = "";
        return VT_CMD_UNRECOGNIZED;
    }
    if (result != VT_CMD_AMBIGUOUS) return result;
    // The lists run side by side; a candidate whose addition failed half-way
    // has no node and is dropped.
    if (nodes.GetNumItems() < list->GetNumItems())
        list->Remove(nodes.GetNumItems(), list->GetNumItems() - nodes.GetNumItems());
    // Back to front, so removing entry i leaves the indexes still to be visited in place. A
    // candidate survives if any node in its subtree carries an available command, not only its own
    // node.
    for (int i = list->GetNumItems() - 1; i >= 0; --i) {
        if (!nodes[i]->HasAvailableCommand(items, allowTestCommands)) {
            list->Remove(i);
            nodes.RemoveAt(i);
        }
    }
    const int left = list->GetNumItems();
    if (left == 0) return VT_CMD_UNRECOGNIZED;
    // One survivor becomes the answer and the list is emptied; its ID is the node's command, which
    // is -1 for a node that only leads to longer phrases.
    if (left == 1) {
        result = list->GetID(0);
        list->Free();
        return result;
    }
    return VT_CMD_AMBIGUOUS;
}

// ---------------------------------------------------------------------------
// VTCommandTableBase

VTCommandTableBase::VTCommandTableBase()
    : m_bBuilt(false),
      m_bOwnsItems(true),
      m_pTokenTree(nullptr),
      m_iLastFound(-1),
      m_bHideTestCommands(false),
      m_bKeepDisabled(false) {
    SetClassTag("VTCommandTableBase");
}

VTCommandTableBase::~VTCommandTableBase() {
    delete m_pTokenTree;
    m_pTokenTree = nullptr;
    if (m_bOwnsItems) {
        for (int i = 0; i < m_apItems.GetNumItems(); ++i) delete m_apItems[i];
    }
    m_apItems.Clear();
    m_idLookup.Free();
}

bool VTCommandTableBase::AddItems(VTOArray<VTCommandItem*>& items) {
    m_bBuilt = false;
    for (int i = 0; i < items.GetNumItems(); ++i) {
        VTCommandItem* item = items[i];
        if (!item) continue;
        VTString keyword(item->GetKeyword());
        keyword.SimplifyWhiteSpace();
        item->SetKeyword(keyword);
        if ((item->GetFlags() & VTCommandItem::FLAG_DISABLED) && !m_bKeepDisabled) {
            delete item;
            items.SetAt(i, nullptr);
            continue;
        }
        if (m_apItems.Add(item) < 0) return false;
        items.SetAt(i, nullptr);
    }
    return true;
}

// The order matters: the tree and the ID lookup store table positions, which are final only after
// sorting. m_bBuilt is cleared first, so a failure at any step leaves the table unbuilt.
bool VTCommandTableBase::Build() {
    m_bBuilt = false;
    if (!SortCommandTable()) return false;
    if (!BuildCmdTokenTree()) return false;
    if (!BuildCmdIDLookupArray()) return false;
    m_bBuilt = true;
    return true;
}

bool VTCommandTableBase::SortCommandTable() {
    const int n = m_apItems.GetNumItems();
    if (n == 0) {
        VTDebugError("VTCommandTableBase::SortCommandTable()", kSource, __LINE__, "No items in command item array.");
        return true;
    }
    const VTString location = VTErrorLocation(kSource, "VTCommandTableBase::SortCommandTable()", __LINE__);
    // Each item's key is its keyword, two blanks and its former position in
    // ten digits: equal keywords keep their order, and a phrase sorts before
    // its longer continuations.
    VTString* keys = VTNewArray<VTString>(static_cast<size_t>(n));
    int* order = static_cast<int*>(VTMemAlloc(static_cast<size_t>(n) * sizeof(int)));
    VTCommandItem** sorted = static_cast<VTCommandItem**>(VTMemAlloc(static_cast<size_t>(n) * sizeof(VTCommandItem*)));
    bool ok = keys && order && sorted;
    for (int i = 0; ok && i < n; ++i) {
        const VTString& keyword = m_apItems[i]->GetKeyword();
        keys[i].Format("%s  %010d", keyword.GetStr(), i);
        // The key must be exactly the keyword plus 12 characters (two blanks, ten digits); any
        // other length is treated as a failed format. Example: "set" at position 3 gives "set
        // 0000000003", length 15.
        ok = keys[i].GetLength() == keyword.GetLength() + 12;
        order[i] = i;
    }
    if (ok) {
        // Positions are sorted, not items; the items then go through a scratch array because
        // m_apItems is still read while the new order is built. On any failure the table keeps its
        // old order.
        std::sort(order, order + n,
                  [keys](int a, int b) { return std::strcmp(keys[a].GetStr(), keys[b].GetStr()) < 0; });
        for (int i = 0; i < n; ++i) sorted[i] = m_apItems[order[i]];
        for (int i = 0; i < n; ++i) m_apItems.SetAt(i, sorted[i]);
    }
    delete[] keys;
    VTMemFree(order);
    VTMemFree(sorted);
    if (!ok) return SetAllocError(location);
    return true;
}

bool VTCommandTableBase::BuildCmdTokenTree() {
    delete m_pTokenTree;
    m_pTokenTree = nullptr;
    const VTString location = VTErrorLocation(kSource, "VTCommandTableBase::BuildCmdTokenTree()", __LINE__);
    VTCmdTokenTreeEntry* root = VTNew<VTCmdTokenTreeEntry>();
    if (!root) return SetAllocError(location);
    VTIntStringArrayPair list;
    for (int i = 0; i < m_apItems.GetNumItems(); ++i) {
        if (!list.Add(i, m_apItems[i]->GetKeyword())) {
            delete root;
            return SetAllocError(location);
        }
    }
    // The root starts at depth -1, so first words get depth 0; on failure the partial tree is
    // deleted and m_pTokenTree stays null.
    if (!root->AddItems(list, -1, *this)) {
        delete root;
        return false;
    }
    m_pTokenTree = root;
    return true;
}

bool VTCommandTableBase::BuildCmdIDLookupArray() {
    const int n = m_apItems.GetNumItems();
    m_idLookup.Free();
    if (n == 0) {
        VTDebugError("VTCommandTableBase::BuildCmdIDLookupArray()", kSource, __LINE__,
                     "No items in command item array.");
        return true;
    }
    const VTString location = VTErrorLocation(kSource, "VTCommandTableBase::BuildCmdIDLookupArray()", __LINE__);
    // Slot i holds the ID of the item at position i; BuildIndex lets FindIfIndexed map an ID back
    // to that position.
    if (!m_idLookup.Alloc(n, -1, true)) return SetAllocError(location);
    for (int i = 0; i < n; ++i) m_idLookup[i] = m_apItems[i]->GetID();
    if (!m_idLookup.BuildIndex()) {
        m_idLookup.Free();
        return SetAllocError(location);
    }
    return true;
}

VTCommandItem* VTCommandTableBase::GetItem(int index) const {
    if (index < 0 || index >= m_apItems.GetNumItems()) return nullptr;
    return m_apItems[index];
}

VTCommandItem* VTCommandTableBase::GetLastFoundItem() const { return GetItem(m_iLastFound); }

VTCommandItem* VTCommandTableBase::GetItemByID(int id) {
    if (!m_bBuilt) return nullptr;
    return GetItem(m_idLookup.FindIfIndexed(id));
}

void VTCommandTableBase::GetKeywordByID(VTString& out, int id, const VTString& defaultText) {
    VTCommandItem* item = GetItemByID(id);
    out = item ? item->GetKeyword() : defaultText;
}

// No availability check here. m_iLastFound is reset first and set only on success, so
// GetLastFoundItem gives null after a failed lookup.
int VTCommandTableBase::Lookup(const VTString& line, VTString* rest) {
    m_iLastFound = -1;
    if (rest) *rest = "";
    if (!m_bBuilt || !m_pTokenTree) return VT_CMD_UNRECOGNIZED;
    const int result = m_pTokenTree->Lookup(line, rest, nullptr, nullptr);
    if (result >= 0) m_iLastFound = result;
    return result;
}

int VTCommandTableBase::LookupCandidates(const VTString& line, VTIntStringArrayPair& candidates,
                                         bool checkAvailability) {
    candidates.Free();
    if (!m_bBuilt || !m_pTokenTree) return VT_CMD_UNRECOGNIZED;
    if (checkAvailability)
        return m_pTokenTree->LookupAvailable(line, nullptr, &candidates, m_apItems, !m_bHideTestCommands);
    return m_pTokenTree->Lookup(line, nullptr, &candidates, nullptr);
}

int VTCommandTableBase::Complete(const VTString& prefix, VTString& completion, VTString* parameters,
                                 bool checkAvailability) {
    completion = "";
    VTIntStringArrayPair candidates;
    const int result = LookupCandidates(prefix, candidates, checkAvailability);
    if (result >= 0) {
        completion = m_apItems[result]->GetKeyword();
    } else if (result == VT_CMD_AMBIGUOUS && candidates.GetNumItems() > 0) {
        // The longest common beginning of the candidate phrases.
        const char* first = candidates.GetText(0).GetStr();
        size_t common = std::strlen(first);
        // Each phrase cuts the common length down to where it first differs from the first phrase;
        // "set color" and "set copy" give "set co".
        for (int i = 1; i < candidates.GetNumItems(); ++i) {
            const char* other = candidates.GetText(i).GetStr();
            size_t k = 0;
            while (k < common && other[k] == first[k]) ++k;
            common = k;
        }
        completion.Set(first, static_cast<int>(common));
    }
    // The parameters are what follows as many words of the prefix as the completion has. Prefix
    // "se co 5" with completion "set color" skips "se" and "co" and yields "5". A completion
    // without words leaves the whole prefix as parameters.
    if (parameters) {
        const int words = completion.GetNumWords();
        if (words == 0) {
            *parameters = prefix;
        } else {
            *parameters = "";
            if (prefix.GetNumWords() > words) {
                VTString copy(prefix);
                copy.GetFirstWord();
                for (int i = 1; i < words; ++i) copy.GetNextWord();
                *parameters = copy.GetRemainder();
            }
        }
    }
    return result;
}

int VTCommandTableBase::FindMatches(const VTString& line, VTIntStringArrayPair& candidates, bool checkAvailability) {
    const int result = LookupCandidates(line, candidates, checkAvailability);
    // A single match replaces the candidates with that item and its full keyword; no match empties
    // them; an ambiguous result keeps the lookup's list.
    if (result >= 0) {
        candidates.Free();
        candidates.Add(result, m_apItems[result]->GetKeyword());
    } else if (result != VT_CMD_AMBIGUOUS) {
        candidates.Free();
    }
    return result;
}

int VTCommandTableBase::FindByKeyword(const VTString& keyword, VTIntStringArrayPair& candidates,
                                      bool checkAvailability) {
    const char* text = keyword.GetStr();
    const size_t length = std::strlen(text);
    int found = -1;
    int count = 0;
    // A linear scan, independent of the tree and of m_bBuilt, testing whether the whole keyword
    // begins with the text: "set c" fits "set color", "se co" does not. Candidates are appended
    // without emptying the list first, and an empty text fits every item.
    for (int i = 0; i < m_apItems.GetNumItems(); ++i) {
        const VTCommandItem* item = m_apItems[i];
        if (std::strncmp(item->GetKeyword().GetStr(), text, length) != 0) continue;
        if (checkAvailability && !item->GetAvailability(nullptr, !m_bHideTestCommands)) continue;
        if (!candidates.Add(i, item->GetKeyword())) break;
        found = i;
        ++count;
    }
    if (count == 0) return VT_CMD_UNRECOGNIZED;
    return count == 1 ? found : VT_CMD_AMBIGUOUS;
}
