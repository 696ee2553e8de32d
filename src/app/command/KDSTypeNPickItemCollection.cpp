/*
 * Parses a command's pick template into field groups and answers, for the parameters typed so far,
 * which group the next field falls in. Parse upper-cases the template, splits it into words and
 * turns each word into a KDSTypeNPickItem through ParseFieldToken. GroupAt walks the groups,
 * summing their counts, to map a field position to its group. Matches, GetFieldKind and
 * GetFieldCount split the typed parameters the same way, so template and typed text are counted in
 * the same words.
 */
#include "KDSTypeNPickItemCollection.h"

#include <cstring>

namespace {

// The words of a text as the command language splits them: blanks and tabs
// before a word are skipped, a word ends at a blank, tab or comma.
std::vector<VTString> SplitWords(const VTString& text) {
    std::vector<VTString> words;
    VTString rest = text;
    // The copy `rest` is scanned word by word, and collection stops at the first empty word the
    // scan returns.
    for (VTString word = rest.GetFirstWord(); !word.IsEmpty(); word = rest.GetNextWord()) words.push_back(word);
    return words;
}

// A non-empty beginning of `full`, or the digit that stands for it.
bool IsWordOrDigit(const VTString& word, const char* full, const char* digit) {
    // The digit must match the whole word, while any non-empty prefix of `full` counts: for NODE
    // the words N, NO, NOD and NODE match, but NODES (longer than full) does not. The comparison
    // is case-sensitive, so callers pass upper-cased words.
    if (word.Compare(digit) == 0) return true;
    const int length = word.GetLength();
    return length > 0 && length <= static_cast<int>(std::strlen(full)) &&
           std::strncmp(word.GetStr(), full, static_cast<size_t>(length)) == 0;
}

}  // namespace

KDSTypeNPickItemCollection::KDSTypeNPickItemCollection() {}

KDSTypeNPickItemCollection::~KDSTypeNPickItemCollection() {}

bool KDSTypeNPickItemCollection::Parse(const VTString& text) {
    for (const VTString& word : SplitWords(text.Upper())) {
        int kind = 0, count = 0;
        // The first bad token returns at once, and groups from earlier tokens stay in m_items.
        if (!KDSTypeNPickItem::ParseFieldToken(kind, count, word)) return false;
        m_items.push_back(std::unique_ptr<KDSTypeNPickItem>(new KDSTypeNPickItem(kind, count)));
    }
    return true;
}

void KDSTypeNPickItemCollection::Clear() { m_items.clear(); }

const KDSTypeNPickItem* KDSTypeNPickItemCollection::GetItem(int index) const {
    if (index < 0 || index >= GetNumItems()) return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

const KDSTypeNPickItem* KDSTypeNPickItemCollection::GroupAt(long long position) const {
    // Wide sums: counts come from a file.
    long long start = 0;
    for (const std::unique_ptr<KDSTypeNPickItem>& item : m_items) {
        // A group with ANY_COUNT takes this and every later position, so groups after it are never
        // reached. With counts 1 and 3, position 0 gives the first group, position 3 gives the
        // second (3 < 1 + 3) and position 4 gives null.
        if (item->GetCount() == KDSTypeNPickItem::ANY_COUNT) return item.get();
        if (position < start + item->GetCount()) return item.get();
        start += item->GetCount();
    }
    return nullptr;
}

bool KDSTypeNPickItemCollection::Matches(const VTString& parameters) const {
    const std::vector<VTString> words = SplitWords(parameters.Upper());
    for (size_t i = 0; i < words.size(); ++i) {
        const KDSTypeNPickItem* group = GroupAt(static_cast<long long>(i));
        // Words past the last group count as free fields, which accept anything.
        const int kind = group ? group->GetKind() : KDSTypeNPickItem::KIND_FREE;
        if (kind == KDSTypeNPickItem::KIND_WORD_NODE && !IsWordOrDigit(words[i], "NODE", "1")) return false;
        if (kind == KDSTypeNPickItem::KIND_WORD_ELEMENT && !IsWordOrDigit(words[i], "ELEMENT", "2")) return false;
    }
    return true;
}

int KDSTypeNPickItemCollection::GetFieldKind(const VTString& parameters) const {
    if (!Matches(parameters)) return KDSTypeNPickItem::KIND_FREE;
    // The number of words typed so far is the position of the next field: with two words typed,
    // GroupAt(2) gives the group of the third field.
    const KDSTypeNPickItem* group = GroupAt(static_cast<long long>(SplitWords(parameters).size()));
    return group ? group->GetKind() : KDSTypeNPickItem::KIND_FREE;
}

int KDSTypeNPickItemCollection::GetFieldCount(const VTString& parameters) const {
    // A mismatch answers 1, the same answer as for a field after the last group.
    if (!Matches(parameters)) return 1;
    const KDSTypeNPickItem* group = GroupAt(static_cast<long long>(SplitWords(parameters).size()));
    return group ? group->GetCount() : 1;
}
