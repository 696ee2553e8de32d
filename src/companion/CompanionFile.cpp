/*
 * Turns a read model file into lookup structures and the delivered arrays. CompanionSource keeps
 * an open descriptor and a size/modification-time snapshot, so steps can be read later with
 * CompanionReadAt. IdTable maps user IDs to indices through either a flat table or a sorted list.
 * BuildLookups fills those tables and m_elementNodeStart. It must run before ElementNodes,
 * ElementPosition, MappedItemCount(kMapElementNode) or BuildCompanionArrays, because all of these
 * read m_elementNodeStart. The large passes are split into chunks with CompanionChunks and run on
 * threads with CompanionShareOut, and each chunk writes only its own stretch of the output.
 */
#include "CompanionFile.h"

#include "CompanionPrefault.h"
#include "CompanionThreads.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace vorncompanion {

// When the descriptor is negative or fstat fails, m_size stays -1, which makes Unchanged report
// false for good.
CompanionSource::CompanionSource(int fd) : m_fd(fd) {
    struct stat st;
    if (m_fd >= 0 && fstat(m_fd, &st) == 0) {
        m_size = static_cast<long long>(st.st_size);
        m_mtimeSec = static_cast<long long>(st.st_mtim.tv_sec);
        m_mtimeNsec = static_cast<long long>(st.st_mtim.tv_nsec);
    }
}

CompanionSource::~CompanionSource() {
    if (m_fd >= 0) ::close(m_fd);
}

// The m_size check comes first, so a source whose snapshot failed never calls fstat. Any change in
// size, seconds or nanoseconds counts as a change.
bool CompanionSource::Unchanged() const {
    struct stat st;
    return m_size >= 0 && fstat(m_fd, &st) == 0 && static_cast<long long>(st.st_size) == m_size &&
           static_cast<long long>(st.st_mtim.tv_sec) == m_mtimeSec &&
           static_cast<long long>(st.st_mtim.tv_nsec) == m_mtimeNsec;
}

// `got` grows with each pread at the offset `at + got`. A zero return ends the loop with true and
// a short count. For example, asking for 100 bytes with 60 left reads 60, then gets 0, and returns
// true with got = 60. On an error other than EINTR it returns false, and `got` keeps the bytes
// read before the error.
bool CompanionReadAt(int fd, char* to, size_t length, size_t at, size_t& got) {
    got = 0;
    while (got < length) {
        const ssize_t r = ::pread(fd, to + got, length - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return true;
}

namespace {
// The position of each word is the numeric value of the matching CompanionElementType enumerator,
// so the order must follow the enum.
const char* const kElementTypeNames[] = {"BEAM", "TRUSS", "SHELL", "SOLID", "SPRING", "MASS"};
}

const char* ElementTypeName(CompanionElementType type) { return kElementTypeNames[static_cast<size_t>(type)]; }

// This is a linear, exact, case-sensitive match. `type` is left untouched when the function
// returns false.
bool ElementTypeOfName(std::string_view word, CompanionElementType& type) {
    for (size_t i = 0; i < std::size(kElementTypeNames); ++i)
        if (word == kElementTypeNames[i]) {
            type = static_cast<CompanionElementType>(i);
            return true;
        }
    return false;
}

// Any format other than 1 gives 3, whatever subResults holds. Format 1 gives 1 without
// sub-results, or, say, 4 with four.
int CompanionResultEntry::Components() const {
    if (format != 1) return 3;
    return subResults.empty() ? 1 : static_cast<int>(subResults.size());
}

// With items {0,1,2,5,9}, Find(2) takes the fast path because items[2] is 2. Find(5) goes to the
// binary search and returns 3, and Find(4) returns -1.
int CompanionValues::Find(int item) const {
    // Items ascending and distinct: when every item up to this one is given
    // (a block over all nodes), the item is at its own index.
    if (item >= 0 && static_cast<size_t>(item) < items.size() && items[static_cast<size_t>(item)] == item) return item;
    auto it = std::lower_bound(items.begin(), items.end(), item);
    if (it == items.end() || *it != item) return -1;
    return static_cast<int>(it - items.begin());
}

namespace {

// Items shared out for the lookups: a chunk each this many at least.
constexpr long long kLookupChunkItems = 32768;

}  // namespace

// Both containers are cleared first, so an empty input leaves both empty, and Find then returns -1
// for every ID through the empty sorted list. Each chunk starts its bounds from its own first
// item, so no sentinel value is needed.
template <class Items, class Id>
bool CompanionFile::IdTable::Build(const Items& items, Id id) {
    m_dense.clear();
    m_sorted.clear();
    m_base = 0;
    if (items.empty()) return true;
    // Many items: their IDs' bounds, and the flat table's slots, written on
    // threads.
    const long long count = static_cast<long long>(items.size());
    const int chunks = CompanionChunks(count, kLookupChunkItems);
    std::vector<std::pair<long long, long long>> bounds(static_cast<size_t>(chunks));
    CompanionShareOut(count, chunks, [&](int c, long long first, long long last) {
        long long low = id(items[static_cast<size_t>(first)]), high = low;
        for (long long i = first; i < last; ++i) {
            low = std::min<long long>(low, id(items[static_cast<size_t>(i)]));
            high = std::max<long long>(high, id(items[static_cast<size_t>(i)]));
        }
        bounds[static_cast<size_t>(c)] = {low, high};
    });
    // This merges the per-chunk bounds into the overall low and high IDs.
    long long low = bounds[0].first, high = bounds[0].second;
    for (const auto& b : bounds) {
        low = std::min(low, b.first);
        high = std::max(high, b.second);
    }
    // IDs 1..1000 give span 1000 ≤ 2·1000+1024, so they get a flat table. IDs {1, 1000000} give
    // span 1000000 > 1028, so they get the sorted list.
    const long long span = high - low + 1;
    bool unique = true;
    // Numbered 1..n or nearly so: a flat table; spread-out IDs: a sorted list.
    if (span <= 2 * count + 1024) {
        m_base = low;
        // There is one slot per ID in [low, high], and -1 marks an ID that no item has.
        AssignPrefaulted(m_dense, static_cast<size_t>(span), -1);
        if (chunks > 1) {
            // Each chunk writes its items' slots, then checks that each slot
            // holds its item: an ID given twice leaves one of its items
            // unseen. Only then is the table written again in order below,
            // so that an ID's first item is the one it finds.
            int* const dense = m_dense.data();
            std::vector<char> repeated(static_cast<size_t>(chunks), 0);
            // The stores are relaxed atomics because items that share an ID store to the same slot
            // from different chunks. Whichever store lands last stays.
            CompanionShareOut(count, chunks, [&](int, long long first, long long last) {
                for (long long i = first; i < last; ++i)
                    __atomic_store_n(&dense[id(items[static_cast<size_t>(i)]) - low], static_cast<int>(i),
                                     __ATOMIC_RELAXED);
            });
            // A chunk stops at its first item whose slot holds another index. Such a mismatch
            // happens only when that item's ID is also held by another item.
            CompanionShareOut(count, chunks, [&](int c, long long first, long long last) {
                for (long long i = first; i < last; ++i)
                    if (__atomic_load_n(&dense[id(items[static_cast<size_t>(i)]) - low], __ATOMIC_RELAXED) !=
                        static_cast<int>(i)) {
                        repeated[static_cast<size_t>(c)] = 1;
                        return;
                    }
            });
            // No mismatch means every ID is distinct. Each slot then holds its only item, which is
            // exactly what the serial pass would give, so the function returns with unique true.
            if (std::find(repeated.begin(), repeated.end(), 1) == repeated.end()) return true;
            // A repeat was found, so the slots are reset and rewritten serially, letting each ID
            // keep its lowest-index item.
            std::fill(m_dense.begin(), m_dense.end(), -1);
        }
        // For IDs {7,3,7}, low is 3. Slot 4 takes index 0, then index 2 finds slot 4 already
        // filled and sets unique to false, so Find(7) returns 0.
        for (size_t i = 0; i < items.size(); ++i) {
            int& slot = m_dense[static_cast<size_t>(id(items[i]) - low)];
            if (slot >= 0)
                unique = false;
            else
                slot = static_cast<int>(i);
        }
        return unique;
    }
    // Pairs sort by ID and then by index, so among repeated IDs the lowest index comes first. The
    // lower_bound in Find, searching for (id, INT_MIN), lands on that pair.
    m_sorted.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) m_sorted.emplace_back(id(items[i]), static_cast<int>(i));
    std::sort(m_sorted.begin(), m_sorted.end());
    for (size_t i = 1; i < m_sorted.size(); ++i)
        if (m_sorted[i].first == m_sorted[i - 1].first) unique = false;
    return unique;
}

// A non-empty flat table means Build chose the flat form. The subtraction is done in long long so
// that an int ID far from m_base cannot overflow.
int CompanionFile::IdTable::Find(int id) const {
    if (!m_dense.empty()) {
        const long long k = static_cast<long long>(id) - m_base;
        return k >= 0 && k < static_cast<long long>(m_dense.size()) ? m_dense[static_cast<size_t>(k)] : -1;
    }
    auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::make_pair(id, INT_MIN));
    if (it == m_sorted.end() || it->first != id) return -1;
    return it->second;
}

int CompanionFile::FindNode(int id) const { return m_nodeIdIndex.Find(id); }
int CompanionFile::FindElement(int id) const { return m_elementIdIndex.Find(id); }

// For element nodes, the last start is the total count of element ends. It is 0 until
// BuildElementLookups has run.
int CompanionFile::MappedItemCount(CompanionMapping mapping) const {
    switch (mapping) {
        case kMapNode: return static_cast<int>(nodes.size());
        case kMapElement: return static_cast<int>(elements.size());
        case kMapElementNode: return m_elementNodeStart.empty() ? 0 : m_elementNodeStart.back();
    }
    return 0;
}

// Otherwise the position is the mean of the nodes of the element's code % 10 ends. For code 24,
// that is the mean of 4 nodes.
void CompanionFile::ElementPosition(size_t e, double* xyz) const {
    const CompanionElement& element = elements[e];
    if (element.positionGiven) {
        std::copy_n(givenElementPositions.data() + 3 * e, 3, xyz);
        return;
    }
    const int ends = element.code % 10;
    const int* endNodes = ElementNodes(e);
    double x = 0, y = 0, z = 0;
    for (int k = 0; k < ends; ++k) {
        const CompanionNode& node = nodes[static_cast<size_t>(endNodes[k])];
        x += node.x;
        y += node.y;
        z += node.z;
    }
    xyz[0] = x / ends;
    xyz[1] = y / ends;
    xyz[2] = z / ends;
}

// On the first call every element gets three zeros. Slots of elements without positionGiven stay
// unused.
void CompanionFile::GiveElementPosition(size_t e, const double* xyz) {
    if (givenElementPositions.size() != 3 * elements.size()) givenElementPositions.assign(3 * elements.size(), 0.0);
    std::copy_n(xyz, 3, givenElementPositions.data() + 3 * e);
    elements[e].positionGiven = true;
}

// The node lookup runs into a local first, so the element lookups are built even when node IDs
// repeat. The result is false if either lookup finds a repeat.
bool CompanionFile::BuildLookups() {
    const bool unique = BuildNodeLookup();
    return BuildElementLookups() && unique;
}

bool CompanionFile::BuildNodeLookup() {
    return m_nodeIdIndex.Build(nodes, [](const CompanionNode& n) { return n.id; });
}

// m_elementNodeStart has elements + 1 entries, with [0] = 0 and [i+1] = [i] + ends of element i.
// Codes 24, 12 and 38 give 4, 2 and 8 ends, so the starts are 0, 4, 6, 14.
bool CompanionFile::BuildElementLookups() {
    const bool unique = m_elementIdIndex.Build(elements, [](const CompanionElement& e) { return e.id; });
    // The running sum of the elements' ends: each chunk's sum, then each
    // chunk's stretch from the sum of those before it.
    const long long count = static_cast<long long>(elements.size());
    const int chunks = CompanionChunks(count, kLookupChunkItems);
    AssignPrefaulted(m_elementNodeStart, elements.size() + 1, 0);
    // before[c + 1] first receives chunk c's own sum of ends. With a single chunk that pass is
    // skipped, because its offset is simply 0.
    std::vector<int> before(static_cast<size_t>(chunks) + 1, 0);
    if (chunks > 1)
        CompanionShareOut(count, chunks, [&](int c, long long first, long long last) {
            int ends = 0;
            for (long long i = first; i < last; ++i) ends += elements[static_cast<size_t>(i)].code % 10;
            before[static_cast<size_t>(c) + 1] = ends;
        });
    // The running sum turns before[c] into the total ends of all chunks ahead of chunk c.
    for (int c = 0; c < chunks; ++c) before[static_cast<size_t>(c) + 1] += before[static_cast<size_t>(c)];
    // Each chunk continues the running sum from its offset, so the chunks write disjoint entries.
    CompanionShareOut(count, chunks, [&](int c, long long first, long long last) {
        int at = before[static_cast<size_t>(c)];
        for (long long i = first; i < last; ++i) {
            at += elements[static_cast<size_t>(i)].code % 10;
            m_elementNodeStart[static_cast<size_t>(i) + 1] = at;
        }
    });
    return unique;
}

// The IDs are copied and sorted, so adjacent_find yields the smallest repeated ID. For {5,2,5,2},
// it finds 2.
bool CompanionFile::RepeatedId(bool ofNodes, int& id) const {
    std::vector<int> ids;
    if (ofNodes) {
        ids.reserve(nodes.size());
        for (const auto& node : nodes) ids.push_back(node.id);
    } else {
        ids.reserve(elements.size());
        for (const auto& e : elements) ids.push_back(e.id);
    }
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    if (twice == ids.end()) return false;
    id = *twice;
    return true;
}

namespace {

// Appends `name` as one fixed-width, blank-padded, unterminated name.
void AppendName(std::string& out, const std::string& name, int width) {
    // Long names are cut to the width and short ones are padded. "ab" at width 4 becomes "ab"
    // followed by two blanks.
    std::string padded = name.substr(0, static_cast<size_t>(width));
    padded.resize(static_cast<size_t>(width), ' ');
    out += padded;
}

// Set ID 12 with name "Top" gives "12 Top". This same string is both measured for the name width
// and stored.
std::string GroupName(const CompanionIdList& group) { return std::to_string(group.setId) + " " + group.name; }

// This only raises `longest` to the length of `s`; nothing is appended.
void AppendCount(size_t& longest, const std::string& s) { longest = std::max(longest, s.size()); }

// The node, element and surface-vertex arrays of the delivered model,
// written into arrays of the node, element and vertex counts; a big model's
// shared out to threads (each writes its own stretch of the arrays, whose
// fresh pages it faults in).
void WriteNodeElements(const CompanionFile& file, const CompanionSurfaceMap& surface, const NodeElementTargets& t) {
    constexpr long long kChunkItems = 32768;
    const size_t nodes = file.nodes.size(), elements = file.elements.size(), vertices = surface.vertexNode.size();
    const long long items = static_cast<long long>(nodes + elements + vertices);
    // A chunk's range may straddle node, element and vertex items. With 10 nodes and 5 elements,
    // the chunk [8,13) writes nodes 8–9 and elements 0–2, and no vertices.
    CompanionShareOut(items, CompanionChunks(items, kChunkItems), [&](int, long long first, long long last) {
        // The items are the nodes, then the elements, then the vertices: the
        // part of [first, last) among the `count` items from `begin` on.
        auto within = [first, last](size_t begin, size_t count, size_t& from, size_t& to) {
            const long long b = static_cast<long long>(begin), c = static_cast<long long>(count);
            from = static_cast<size_t>(std::min(std::max(first - b, 0LL), c));
            to = static_cast<size_t>(std::min(std::max(last - b, 0LL), c));
        };
        size_t from = 0, to = 0;
        within(0, nodes, from, to);
        for (size_t i = from; i < to; ++i) {
            const CompanionNode& n = file.nodes[i];
            t.nodeIds[i] = n.id;
            t.nodePositions[3 * i] = n.x;
            t.nodePositions[3 * i + 1] = n.y;
            t.nodePositions[3 * i + 2] = n.z;
            t.nodeLabelOffsets[i] = n.labelOffset;
        }
        within(nodes, elements, from, to);
        for (size_t i = from; i < to; ++i) {
            const CompanionElement& e = file.elements[i];
            t.elementIds[i] = e.id;
            t.elementCodes[i] = e.code;
            t.elementLabelFlags[i] = e.labelFlag;
            file.ElementPosition(i, t.elementPositions + 3 * i);
            // Element label offsets are always delivered as 0.
            t.elementLabelOffsets[i] = 0.0;
        }
        within(nodes + elements, vertices, from, to);
        for (size_t v = from; v < to; ++v) {
            const int node = surface.vertexNode[v];
            const CompanionNode& n = file.nodes[static_cast<size_t>(node)];
            double* position = t.vertexPositions + 3 * v;
            position[0] = n.x;
            position[1] = n.y;
            position[2] = n.z;
            int* vertexItems = t.vertexItems + 5 * v;
            // The node and element become 1-based numbers, while the end is already 1-based. The
            // last two items are always 1.
            vertexItems[0] = node + 1;
            vertexItems[1] = surface.vertexElement[v] + 1;
            vertexItems[2] = surface.vertexEnd[v];
            vertexItems[3] = vertexItems[4] = 1;
        }
    });
}

}  // namespace

void CompanionFileData::WriteNodeElementArrays(const NodeElementTargets& targets) const {
    WriteNodeElements(file, surface, targets);
}

// Both outputs are reset first, so nothing from an earlier call remains. The function reads
// ElementNodes and MappedItemCount, so the model's lookups must already be built.
bool BuildCompanionArrays(const CompanionFile& model, CompanionModel& a, CompanionSurfaceMap& surface,
                          std::string& error, bool holdNodeElementArrays) {
    a = CompanionModel();
    surface = CompanionSurfaceMap();
    a.partAttributeWidth = kPartAttributeWidth;
    // Every count below is bounded by the reader (at most the number of lines
    // of the file); the int conversions are checked once here.
    const size_t limit = static_cast<size_t>(INT_MAX / 8);
    size_t vertexBound = 0;
    // Each polygon end adds at most one surface vertex, so this sum bounds the vertex count.
    for (const auto& p : model.polygons) vertexBound += p.ends.size();
    for (size_t n : {model.nodes.size(), model.elements.size(), model.polygons.size(), vertexBound,
                     static_cast<size_t>(model.MappedItemCount(kMapElementNode))}) {
        if (n > limit) {
            error = "The model is too large for the library";
            return false;
        }
    }

    // Name length: the longest delivered name plus one blank, at least the
    // minimum width.
    size_t longest = 0;
    for (const auto& r : model.results) {
        AppendCount(longest, r.name);
        for (const auto& s : r.subResults) AppendCount(longest, s);
    }
    for (const auto& p : model.plotItems) AppendCount(longest, p.name);
    for (const auto& v : model.verifyItems) AppendCount(longest, v.name);
    for (const auto& s : model.steps) AppendCount(longest, s.name);
    for (const auto& g : model.groups) AppendCount(longest, GroupName(g));
    for (const auto& g : model.nodeSets) AppendCount(longest, g.name);
    for (const auto& l : model.loadCases) AppendCount(longest, l.name);
    for (const auto& p : model.parts) AppendCount(longest, p.name);
    // A longest name of 30 bytes gives L = 31, and one of 10 bytes gives the minimum of 24.
    const int L = static_cast<int>(std::max<size_t>(kMinNameLength, longest + 1));
    a.nameLength = L;

    // Model.
    const int nodes = static_cast<int>(model.nodes.size());
    const int elements = static_cast<int>(model.elements.size());
    a.nodeCount = nodes;
    a.elementCount = elements;
    a.nodeElementArraysHeld = holdNodeElementArrays;

    // Surface: polygons grouped by part (file order kept within a part), one
    // vertex per element-node pair in order of first use (a polygon with
    // vertices of its own: one per corner).
    const int parts = static_cast<int>(model.parts.size());
    a.partCount = parts;
    // The polygons in part order, file order within a part (counted into
    // place: the parts are few, the polygons many).
    a.partPolygonStart.assign(static_cast<size_t>(parts) + 1, 0);
    // Entry [part + 1] counts the polygons of each part. These counts become 1-based starts only
    // at the end of the surface pass.
    for (const auto& p : model.polygons) a.partPolygonStart[static_cast<size_t>(p.part) + 1]++;
    std::vector<int> order(model.polygons.size());
    {
        // next[i] is the first place of part i in `order`. Part counts {2,1} with polygon parts
        // [1,0,0] give next {0,2} and order [1,2,0].
        std::vector<size_t> next(static_cast<size_t>(parts) + 1, 0);
        for (int i = 0; i < parts; ++i)
            next[static_cast<size_t>(i) + 1] =
                next[static_cast<size_t>(i)] + static_cast<size_t>(a.partPolygonStart[static_cast<size_t>(i) + 1]);
        for (size_t i = 0; i < model.polygons.size(); ++i)
            order[next[static_cast<size_t>(model.polygons[i].part)]++] = static_cast<int>(i);
    }
    a.polygonCount = static_cast<int>(order.size());
    // The shared vertex of each end of the elements the polygons lie on:
    // slots of an element from vertexSlot[element] on (only elements with
    // polygons get slots).
    std::vector<int> vertexSlot;
    // A value of -1 means the element has no vertex slots yet.
    AssignPrefaulted(vertexSlot, model.elements.size(), -1);
    std::vector<int> vertexOf;
    // Sized once from the polygons' counts: no copies while they grow.
    const size_t polygons = model.polygons.size();
    a.partPolygons.reserve(polygons);
    a.polygonElements.reserve(2 * polygons);
    a.polygonVertexStart.reserve(polygons + 1);
    a.polygonVertices.reserve(vertexBound);
    for (std::vector<int>* v : {&surface.vertexElement, &surface.vertexEnd}) v->reserve(vertexBound);
    // Polygon vertex starts are 1-based, so the first polygon starts at 1.
    a.polygonVertexStart.push_back(1);
    for (size_t k = 0; k < order.size(); ++k) {
        const CompanionPolygon& p = model.polygons[static_cast<size_t>(order[k])];
        // `order` already groups the polygons by part, so the polygon numbers of the parts run
        // 1..n in that order.
        a.partPolygons.push_back(static_cast<int>(k) + 1);
        const CompanionElement& e = model.elements[static_cast<size_t>(p.element)];
        // Each polygon adds an (element number 1-based, element code) pair.
        a.polygonElements.push_back(p.element + 1);
        a.polygonElements.push_back(e.code);
        int& slot = vertexSlot[static_cast<size_t>(p.element)];
        // The element's first polygon reserves code % 10 slots, one per end, all -1 until a vertex
        // is made for that end.
        if (slot < 0) {
            slot = static_cast<int>(vertexOf.size());
            vertexOf.resize(vertexOf.size() + static_cast<size_t>(e.code % 10), -1);
        }
        // A sharing polygon reuses the vertex made earlier for the same element end. An own-vertex
        // polygon always makes a new one and does not record it, so it is never shared. Two
        // sharing quads over common ends 2 and 3 make 4 and then 2 vertices.
        for (int end : p.ends) {
            const size_t item = static_cast<size_t>(slot + end - 1);
            if (p.ownVertices || vertexOf[item] < 0) {
                const int vertex = static_cast<int>(surface.vertexElement.size());
                if (!p.ownVertices) vertexOf[item] = vertex;
                surface.vertexElement.push_back(p.element);
                surface.vertexEnd.push_back(end);
            }
            // Vertex numbers are 1-based. An own vertex was just pushed, so its number is the new
            // size.
            a.polygonVertices.push_back(p.ownVertices ? static_cast<int>(surface.vertexElement.size())
                                                      : vertexOf[item] + 1);
        }
        a.polygonVertexStart.push_back(static_cast<int>(a.polygonVertices.size()) + 1);
    }
    // Each vertex's node, once the vertices are known: a big surface's
    // shared out to threads.
    const size_t vertices = surface.vertexElement.size();
    // The node of a vertex is the node of that element's end, looked up through ElementNodes.
    ResizePrefaulted(surface.vertexNode, vertices);
    constexpr long long kChunkVertices = 32768;
    CompanionShareOut(static_cast<long long>(vertices),
                      CompanionChunks(static_cast<long long>(vertices), kChunkVertices),
                      [&](int, long long first, long long last) {
                          for (size_t v = static_cast<size_t>(first); v < static_cast<size_t>(last); ++v)
                              surface.vertexNode[v] = model.ElementNodes(static_cast<size_t>(surface.vertexElement[v]))
                                  [surface.vertexEnd[v] - 1];
                      });
    // Without holding, these arrays stay empty, and CompanionFileData::WriteNodeElementArrays
    // later runs the same WriteNodeElements into the caller's targets.
    if (holdNodeElementArrays) {
        a.nodeIds.resize(model.nodes.size());
        a.nodePositions.resize(3 * model.nodes.size());
        a.nodeLabelOffsets.resize(model.nodes.size());
        a.elementIds.resize(model.elements.size());
        a.elementCodes.resize(model.elements.size());
        a.elementLabelFlags.resize(model.elements.size());
        a.elementPositions.resize(3 * model.elements.size());
        a.elementLabelOffsets.resize(model.elements.size());
        a.vertexPositions.resize(3 * vertices);
        a.vertexItems.resize(5 * vertices);
        WriteNodeElements(model, surface,
                          {a.nodeIds.data(), a.nodePositions.data(), a.nodeLabelOffsets.data(), a.elementIds.data(),
                           a.elementCodes.data(), a.elementLabelFlags.data(), a.elementPositions.data(),
                           a.elementLabelOffsets.data(), a.vertexPositions.data(), a.vertexItems.data()});
    }
    // This runs only now because `next` above needed the plain counts. Counts {2,1} become the
    // 1-based starts {1,3,4}.
    a.partPolygonStart[0] = 1;
    for (int i = 0; i < parts; ++i)
        a.partPolygonStart[static_cast<size_t>(i) + 1] += a.partPolygonStart[static_cast<size_t>(i)];
    a.vertexCount = static_cast<int>(vertices);
    a.polygonVertexCount = static_cast<int>(a.polygonVertices.size());

    // Element groups.
    a.groupCount = static_cast<int>(model.groups.size());
    // Member starts and members are 1-based, and group g's members lie in [start[g], start[g+1]).
    a.groupMemberStart.push_back(1);
    for (const auto& g : model.groups) {
        for (int m : g.members) a.groupMembers.push_back(m + 1);
        a.groupMemberStart.push_back(static_cast<int>(a.groupMembers.size()) + 1);
        AppendName(a.groupNames, GroupName(g), L);
    }
    a.groupMemberCount = static_cast<int>(a.groupMembers.size());

    // Result menu: rows of six integers; sub-results of width 1 holding the
    // component index.
    a.resultEntryCount = static_cast<int>(model.results.size());
    a.resultEntryWidth = 6;
    a.subResultWidth = 1;
    // Each row is value code, range code, category·10+location, sub-result count, 0, and the first
    // sub-result number (1-based, or 0 without any). Entry 0 with category 2, location 3 and three
    // sub-results gives 1000, 1001, 23, 3, 0, 1.
    for (size_t i = 0; i < model.results.size(); ++i) {
        const CompanionResultEntry& r = model.results[i];
        const int subs = static_cast<int>(r.subResults.size());
        const int first = subs > 0 ? static_cast<int>(a.subResults.size()) + 1 : 0;
        a.resultEntries.insert(a.resultEntries.end(),
                               {ResultValueCode(static_cast<int>(i)), ResultRangeCode(static_cast<int>(i)),
                                r.category * 10 + r.location, subs, 0, first});
        AppendName(a.resultEntryNames, r.name, L);
        for (int s = 0; s < subs; ++s) {
            // A sub-result's value is its component index, counted from 0 within its entry.
            a.subResults.push_back(s);
            AppendName(a.subResultNames, r.subResults[static_cast<size_t>(s)], L);
        }
    }
    a.subResultCount = static_cast<int>(a.subResults.size());

    // Plot items and verification items: code, parameter count, kinds.
    size_t plotParams = 0, verifyParams = 0;
    // Rows are 2 + the largest parameter count wide, padded with zeros. Items with 1 and 3
    // parameters give width 5, and the 1-parameter row is code, 1, kind, 0, 0.
    for (const auto& p : model.plotItems) plotParams = std::max(plotParams, p.parameterKinds.size());
    for (const auto& v : model.verifyItems) verifyParams = std::max(verifyParams, v.parameterKinds.size());
    a.plotItemCount = static_cast<int>(model.plotItems.size());
    a.plotItemWidth = 2 + static_cast<int>(plotParams);
    for (const auto& p : model.plotItems) {
        std::vector<int> row(static_cast<size_t>(a.plotItemWidth), 0);
        row[0] = p.code;
        row[1] = static_cast<int>(p.parameterKinds.size());
        std::copy(p.parameterKinds.begin(), p.parameterKinds.end(), row.begin() + 2);
        a.plotItems.insert(a.plotItems.end(), row.begin(), row.end());
        AppendName(a.plotItemNames, p.name, L);
    }
    a.verifyItemCount = static_cast<int>(model.verifyItems.size());
    a.verifyItemWidth = 2 + static_cast<int>(verifyParams);
    for (const auto& v : model.verifyItems) {
        std::vector<int> row(static_cast<size_t>(a.verifyItemWidth), 0);
        row[0] = v.code;
        row[1] = static_cast<int>(v.parameterKinds.size());
        std::copy(v.parameterKinds.begin(), v.parameterKinds.end(), row.begin() + 2);
        a.verifyItems.insert(a.verifyItems.end(), row.begin(), row.end());
        AppendName(a.verifyItemNames, v.name, L);
    }

    // Steps (the document keeps room for one step also without steps).
    a.stepCount = static_cast<int>(model.steps.size());
    for (const auto& s : model.steps) {
        // Each step adds its two numbers, then its value and its name.
        a.stepNumbers.insert(a.stepNumbers.end(), {s.number1, s.number2});
        a.stepValues.push_back(s.value);
        AppendName(a.stepNames, s.name, L);
    }

    // Load cases; the second list is empty.
    a.loadCaseCount = static_cast<int>(model.loadCases.size());
    for (const auto& l : model.loadCases) {
        a.loadCaseIds.push_back(l.id);
        AppendName(a.loadCaseNames, l.name, L);
    }

    // Parts: names and the seven attribute values; no extras.
    for (const auto& p : model.parts) {
        AppendName(a.partNames, p.name, L);
        a.partAttributeRows.insert(a.partAttributeRows.end(), p.attributes, p.attributes + kPartAttributeWidth);
    }
    // Node extras get one zero per node, and element extras get elements + 1 zeros.
    AssignPrefaulted(a.nodeExtras, static_cast<size_t>(nodes), 0);
    AssignPrefaulted(a.elementExtras, static_cast<size_t>(elements) + 1, 0);

    // Node sets and boundary conditions.
    a.nodeSetCount = static_cast<int>(model.nodeSets.size());
    // As with groups, both the starts and the members are 1-based.
    a.nodeSetStarts.push_back(1);
    for (const auto& s : model.nodeSets) {
        a.nodeSetIds.push_back(s.setId);
        for (int m : s.members) a.nodeSetMembers.push_back(m + 1);
        a.nodeSetStarts.push_back(static_cast<int>(a.nodeSetMembers.size()) + 1);
        AppendName(a.nodeSetNames, s.name, L);
    }
    a.nodeSetMemberCount = static_cast<int>(a.nodeSetMembers.size());
    a.boundaryConditionCount = static_cast<int>(model.boundaries.size());
    // Each condition is a row of seven: the 1-based node number, then its six codes.
    for (const auto& b : model.boundaries) {
        a.boundaryConditions.push_back(b.node + 1);
        a.boundaryConditions.insert(a.boundaryConditions.end(), b.codes, b.codes + 6);
    }
    // Once the size check has passed, nothing else can fail.
    return true;
}

}  // namespace vorncompanion
