/*
 * Reads and writes a fixed-column card model format. Each record's first card has its name in
 * columns 1 to 8, its continuation cards are blank there, and numeric fields follow in fixed-width
 * slots. CardParser reads the records line by line up to IEND and keeps every reference as an
 * internal number in pending lists. Resolve turns those numbers into 0-based positions once all
 * records are read. A fault throws CardFailure, which ParseCardText turns into a CompanionError.
 * BuildCardSurface turns a CardModel into a CompanionFile of beams, shells and exterior solid
 * faces. CardModelFromFile, FormatCardFile and WriteCardFile go the other way, writing through a
 * temporary file that is then renamed onto the target.
 */
#include "CompanionCardFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace vorncompanion {

namespace {

// Element types read; higher-order forms list their corners among all nodes.
const CardElementType kCardTypes[] = {
    {2, "BEPS", CardShape::Beam, CompanionElementType::Beam, 2, 2, {1, 2}},
    {10, "TESS", CardShape::Beam, CompanionElementType::Truss, 2, 2, {1, 2}},
    {15, "BEAS", CardShape::Beam, CompanionElementType::Beam, 2, 2, {1, 2}},
    {23, "BTSS", CardShape::Beam, CompanionElementType::Beam, 3, 2, {1, 3}},
    {3, "CSTA", CardShape::Triangle, CompanionElementType::Shell, 3, 3, {1, 2, 3}},
    {25, "FTRS", CardShape::Triangle, CompanionElementType::Shell, 3, 3, {1, 2, 3}},
    {6, "ILST", CardShape::Triangle, CompanionElementType::Shell, 6, 3, {1, 3, 5}},
    {26, "SCTS", CardShape::Triangle, CompanionElementType::Shell, 6, 3, {1, 3, 5}},
    {9, "LQUA", CardShape::Quadrilateral, CompanionElementType::Shell, 4, 4, {1, 2, 3, 4}},
    {24, "FQUS", CardShape::Quadrilateral, CompanionElementType::Shell, 4, 4, {1, 2, 3, 4}},
    {8, "IQQE", CardShape::Quadrilateral, CompanionElementType::Shell, 8, 4, {1, 3, 5, 7}},
    {28, "SCQS", CardShape::Quadrilateral, CompanionElementType::Shell, 8, 4, {1, 3, 5, 7}},
    {33, "TETR", CardShape::Tetrahedron, CompanionElementType::Solid, 4, 4, {1, 2, 3, 4}},
    {31, "ITET", CardShape::Tetrahedron, CompanionElementType::Solid, 10, 4, {1, 3, 5, 10}},
    {32, "TPRI", CardShape::Pentahedron, CompanionElementType::Solid, 6, 6, {1, 2, 3, 4, 5, 6}},
    {30, "IPRI", CardShape::Pentahedron, CompanionElementType::Solid, 15, 6, {1, 3, 5, 10, 12, 14}},
    {21, "LHEX", CardShape::Hexahedron, CompanionElementType::Solid, 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
    {20, "IHEX", CardShape::Hexahedron, CompanionElementType::Solid, 20, 8, {1, 3, 5, 7, 13, 15, 17, 19}},
};

// Faces of the solids over their corners (0-based corner positions), each
// listed counter-clockwise seen from outside for a right-handed element.
struct FaceTable {
    // `count` faces are used. `size[f]` is 3 or 4, and `corner[f]` holds indices into the element
    // type's corner list, not into its full node list.
    int count;
    int size[6];
    int corner[6][4];
};
// A tetrahedron has four triangles.
const FaceTable kTetrahedronFaces = {4, {3, 3, 3, 3}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}}};
// A pentahedron has two triangles (bottom and top) and three quadrilateral sides.
const FaceTable kPentahedronFaces = {
    5, {3, 3, 4, 4, 4}, {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}}};
// A hexahedron has a bottom and a top quadrilateral and four sides.
const FaceTable kHexahedronFaces = {
    6, {4, 4, 4, 4, 4, 4}, {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}}};

// Null for beam and shell shapes. Callers use that null to skip face handling for such elements.
const FaceTable* FacesOf(CardShape shape) {
    switch (shape) {
        case CardShape::Tetrahedron: return &kTetrahedronFaces;
        case CardShape::Pentahedron: return &kPentahedronFaces;
        case CardShape::Hexahedron: return &kHexahedronFaces;
        default: return nullptr;
    }
}

// Thrown inside the parser once the message is set; never leaves this file.
struct CardFailure {};

// `text` is a view into the caller's buffer, so the buffer must outlive every Card and Record made
// from it.
struct Card {
    int line = 0;
    std::string_view text;  // without the line end
};

// A record: its first card and its continuation cards (first 8 columns blank).
struct Record {
    std::string name;
    std::vector<Card> cards;
};

bool IsBlankText(std::string_view s) {
    for (char c : s)
        if (c != ' ') return false;
    return true;
}

// Only spaces are trimmed; tabs never reach here because NextLine refuses them.
std::string_view TrimBlanks(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

// Deferred references, checked once every record is read.
struct PendingNode {
    // m_gnodes[i] pairs with m.nodes[i]; Resolve relies on both being pushed together.
    int internal, line;
};
struct PendingCoordinate {
    int internal, line;
    double x, y, z;
};
struct PendingElement {
    int internal, line;
    std::vector<int> nodes;  // internal node numbers
};
struct PendingBoundary {
    int internal, line;
    int codes[6];
};
struct PendingSet {
    // Also used for TDSETNAM entries in m_names, where only id, name and nameLine are filled.
    int id = 0, type = 0, line = 0;
    std::vector<std::pair<int, int>> members;  // internal number, line
    std::string name;
    int nameLine = 0;
};

// Each Read* method consumes one record and either appends to the model and the pending lists or
// throws CardFailure after setting the message.
class CardParser {
public:
    CardParser(const char* data, size_t size, const std::string& file, CardModel& model)
        : m_data(data), m_size(size), m_file(file), m(model) {}

    void Run();
    const std::string& ErrorText() const { return m_error; }
    int ErrorLine() const { return m_errorLine; }
    bool OtherFormat() const { return m_otherFormat; }

private:
    // Both Fail forms format into a 1024-byte buffer, so a longer message is cut short. They set
    // the error line and then throw; neither returns.
    [[noreturn]] void Fail(int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
    [[noreturn]] void FailRecord(const Record& r, int line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    bool NextLine(Card& card);
    // A card shorter than the name columns is judged by the columns it has, so an empty line
    // inside a record counts as a continuation card with no fields.
    static bool IsContinuation(std::string_view text) {
        return IsBlankText(text.substr(0, std::min<size_t>(text.size(), kCardNameColumns)));
    }
    std::string RecordName(const Card& card, bool first);
    bool ReadRecord(Record& record);

    // Field access within one record.
    class Fields {
    public:
        // A cursor over a record's fields. Each card is parsed only when reached, and fields run
        // on from one card to the next.
        Fields(CardParser& parser, const Record& record) : p(parser), r(record) {}
        double Real(const char* what);
        int Integer(const char* what, long long low = INT_MIN, long long high = INT_MAX);
        // Index of the card after the one that held the last field read.
        size_t NextCard() const { return m_card + (m_loaded ? 1 : 0); }
        // True when the card of the last field read holds further fields.
        bool CardHasMore() const { return m_loaded && m_next < m_values.size(); }
        // Clamped so that a call before any field is read still names the first card.
        int Line() const { return r.cards[std::min(m_card, r.cards.size() - 1)].line; }
        // The cards from `from` on must hold no further fields.
        void Finish(size_t from);

    private:
        void Load(size_t card);
        CardParser& p;
        const Record& r;
        size_t m_card = 0;
        bool m_loaded = false;
        std::vector<double> m_values;
        size_t m_next = 0;
        // The number of fields read so far, reported when a continuation card is missing.
        int m_read = 0;
    };
    void ParseCardFields(const Record& r, const Card& card, std::vector<double>& values);

    void ReadNode(const Record& r);
    void ReadCoordinate(const Record& r);
    void ReadElement(const Record& r);
    void ReadBoundary(const Record& r);
    void ReadSetMembers(const Record& r);
    void ReadSetName(const Record& r);
    void Resolve(int lastLine);

    const char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_line = 0;
    bool m_peeked = false;
    Card m_peek;
    std::string m_file;
    CardModel& m;
    std::string m_error;
    int m_errorLine = 0;
    bool m_otherFormat = false;
    // While this is 0, malformed input is reported as another format rather than a faulty card
    // file.
    int m_recordCount = 0;

    std::vector<PendingNode> m_gnodes;
    std::vector<PendingCoordinate> m_coords;
    std::vector<PendingElement> m_elements;
    std::vector<PendingBoundary> m_boundaries;
    std::vector<PendingSet> m_sets;
    // Sets sit in m_sets in order of first mention, so the output order of sets follows the file.
    std::unordered_map<int, size_t> m_setIndex;  // ISREF -> m_sets
    std::vector<PendingSet> m_names;             // TDSETNAM: ID, name, line
};

void CardParser::Fail(int line, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_error = buffer;
    m_errorLine = line;
    throw CardFailure();
}

void CardParser::FailRecord(const Record& r, int line, const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    m_error = r.name + " record: " + buffer;
    m_errorLine = line;
    throw CardFailure();
}

// A card pushed back by ReadRecord is returned first. Otherwise the next line is cut at '\n', and
// the last line may lack one. Every line is counted, so card numbers match the file's line
// numbers.
bool CardParser::NextLine(Card& card) {
    if (m_peeked) {
        m_peeked = false;
        card = m_peek;
        return true;
    }
    if (m_pos >= m_size) return false;
    const char* begin = m_data + m_pos;
    const void* found = std::memchr(begin, '\n', m_size - m_pos);
    size_t length = found ? static_cast<size_t>(static_cast<const char*>(found) - begin) : m_size - m_pos;
    m_pos += length + (found ? 1 : 0);
    ++m_line;
    // A CRLF line end loses its '\r' here, before the control-byte check would refuse it.
    if (length > 0 && begin[length - 1] == '\r') --length;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(begin[i]);
        // The tab check comes first, so a tab is always a content fault and is never taken as a
        // sign of another format.
        if (c == '\t') Fail(m_line, "A tab in a fixed-layout card (column %zu)", i + 1);
        if (c < 0x20 || c == 0x7F) {
            // A control byte before any record marks the file as not a card file, for example
            // binary data. After a record it is a content fault in a text file.
            m_otherFormat = m_recordCount == 0;
            Fail(m_line, "Not a %s file: control byte %d in column %zu", m_otherFormat ? "card" : "text", c, i + 1);
        }
    }
    card.line = m_line;
    card.text = std::string_view(begin, length);
    return true;
}

// The record name of a first card: left-justified in columns 1 to 8, a letter
// then letters and digits.
std::string CardParser::RecordName(const Card& card, bool first) {
    // The name must start in column 1 with a letter and hold only letters and digits. A blank
    // inside the first 8 columns makes it invalid, since TrimBlanks trims only the ends.
    const std::string_view field = card.text.substr(0, std::min<size_t>(card.text.size(), kCardNameColumns));
    const std::string_view name = TrimBlanks(field);
    bool good = !name.empty() && field[0] != ' ' && std::isalpha(static_cast<unsigned char>(name[0]));
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) good = false;
    // For example, "GNODE  1" in columns 1 to 8 has a leading word that is a known name, so it is
    // reported as wrong field widths rather than as a missing name.
    if (!good) {
        // A record of the subset whose fields begin before column 9.
        size_t word = 0;
        while (word < field.size() && std::isalnum(static_cast<unsigned char>(field[word]))) ++word;
        std::string start(field.substr(0, word));
        for (char& c : start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const char* known : {"GNODE", "GCOORD", "GELMNT1", "BNBCD", "GSETMEMB", "TDSETNAM", "IEND"})
            if (start == known)
                Fail(card.line, "%s record: wrong field widths: columns 1 to 8 hold more than the record name", known);
        if (first) {
            m_otherFormat = true;
            Fail(card.line, "Not a card file: no record name in columns 1 to 8");
        }
        Fail(card.line, "No record name in columns 1 to 8 of the card");
    }
    // Names are compared in upper case, so "gnode" and "GNODE" read alike.
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A record is its named card plus every following card that is blank in columns 1 to 8. The first
// named card after them is pushed back for the next call.
bool CardParser::ReadRecord(Record& record) {
    Card card;
    // Blank lines before a record are skipped.
    do {
        if (!NextLine(card)) return false;
    } while (IsBlankText(card.text));
    const bool first = m_recordCount == 0;
    if (IsContinuation(card.text)) {
        if (first) {
            m_otherFormat = true;
            Fail(card.line, "Not a card file: no record name in columns 1 to 8");
        }
        Fail(card.line, "A continuation card without a record before it");
    }
    record.name = RecordName(card, first);
    ++m_recordCount;
    record.cards.clear();
    record.cards.push_back(card);
    // After IEND no line is read at all, so trailing content is neither parsed nor checked for
    // control bytes.
    if (record.name == "IEND") return true;  // nothing after it is read
    while (NextLine(card)) {
        if (!IsContinuation(card.text)) {
            m_peek = card;
            m_peeked = true;
            break;
        }
        record.cards.push_back(card);
    }
    return true;
}

// Accepts a Fortran D exponent and one optional leading plus; the text must be consumed whole and
// the value finite. For example, "1.5D+03" becomes "1.5E+03", which gives 1500. "E5" passes the
// character test but from_chars refuses it, and "1+2" fails because only "1" is consumed.
bool ReadNumber(std::string_view token, double& value) {
    char buffer[kCardFieldColumns + 1];
    if (token.empty() || token.size() > kCardFieldColumns) return false;
    size_t n = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        char c = token[i];
        if (c == 'D' || c == 'd') c = 'E';
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'E' || c == 'e' || c == '+' || c == '-'))
            return false;
        if (c == '+' && i == 0) continue;  // from_chars takes no leading plus
        buffer[n++] = c;
    }
    // One sign at most: "+-1" is refused as strtod refuses it.
    if (n == 0 || buffer[0] == '+' || (token[0] == '+' && buffer[0] == '-')) return false;
    const auto result = std::from_chars(buffer, buffer + n, value, std::chars_format::general);
    return result.ec == std::errc() && result.ptr == buffer + n && std::isfinite(value);
}

// Trailing blanks are dropped first, so a short card is fine. Fields are taken in fixed slots
// after the name columns: with 16-column fields, field 2 covers columns 25 to 40. A blank slot may
// only be followed by other blank slots, and a slot must hold one number with no inner blank.
void CardParser::ParseCardFields(const Record& r, const Card& card, std::vector<double>& values) {
    values.clear();
    std::string_view text = card.text;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // A card that ends within the name columns, such as a blank continuation card, yields no
    // fields.
    if (text.size() <= kCardNameColumns) return;
    if (text.size() > kCardNameColumns + kCardFieldsPerCard * kCardFieldColumns)
        FailRecord(r, card.line, "wrong field widths: the card reaches past column %d",
                   kCardNameColumns + kCardFieldsPerCard * kCardFieldColumns);
    bool blank = false;
    for (size_t start = kCardNameColumns; start < text.size(); start += kCardFieldColumns) {
        const std::string_view slice = text.substr(start, kCardFieldColumns);
        const std::string_view token = TrimBlanks(slice);
        const int field = static_cast<int>((start - kCardNameColumns) / kCardFieldColumns) + 1;
        if (token.empty()) {
            blank = true;
            continue;
        }
        if (blank) FailRecord(r, card.line, "wrong field widths: field %d follows a blank field", field);
        double value = 0;
        if (token.find(' ') != std::string_view::npos)
            FailRecord(r, card.line, "wrong field widths: field %d (columns %zu to %zu) holds '%.*s', not one number",
                       field, start + 1, start + kCardFieldColumns, static_cast<int>(slice.size()), slice.data());
        if (!ReadNumber(token, value))
            FailRecord(r, card.line, "field %d is not a number: '%.*s'", field, static_cast<int>(token.size()),
                       token.data());
        values.push_back(value);
    }
}

// Moves the cursor to card `card` and parses its fields afresh.
void CardParser::Fields::Load(size_t card) {
    m_card = card;
    m_loaded = true;
    m_next = 0;
    p.ParseCardFields(r, r.cards[card], m_values);
}

// Cards with no fields are passed over until one with a value is found. When the cards run out,
// the message names the first card's line and how many fields were read.
double CardParser::Fields::Real(const char* what) {
    if (!m_loaded) Load(0);
    while (m_next >= m_values.size()) {
        if (m_card + 1 >= r.cards.size())
            p.FailRecord(r, r.cards.back().line,
                         "missing continuation card: the record of line %d ends after %d fields, before %s",
                         r.cards.front().line, m_read, what);
        Load(m_card + 1);
    }
    ++m_read;
    return m_values[m_next++];
}

// The value must be whole, fit an int and lie within [low, high]: 3.0 passes, while 3.5 and 1e10
// fail. The message names the card that held the field.
int CardParser::Fields::Integer(const char* what, long long low, long long high) {
    const double value = Real(what);
    const int line = r.cards[m_card].line;
    if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0)
        p.FailRecord(r, line, "%s is not a whole number: %.10g", what, value);
    const long long v = static_cast<long long>(value);
    if (v < low || v > high) p.FailRecord(r, line, "%s %lld is out of range (%lld to %lld)", what, v, low, high);
    return static_cast<int>(v);
}

// Fails when the current card, if at or after `from`, still has unread values, or when any later
// card holds a field. If nothing was read, every card from `from` on is checked.
void CardParser::Fields::Finish(size_t from) {
    if (m_loaded && m_card >= from && m_next < m_values.size())
        p.FailRecord(r, r.cards[m_card].line, "more fields than the record holds");
    for (size_t c = std::max(from, m_loaded ? m_card + 1 : 0); c < r.cards.size(); ++c) {
        std::vector<double> values;
        p.ParseCardFields(r, r.cards[c], values);
        if (!values.empty()) p.FailRecord(r, r.cards[c].line, "more fields than the record holds");
    }
}

// NODEX may be any int, NODENO must be at least 1, NDOF is 0 to 6 and ODOF is not negative.
// Coordinates come separately from GCOORD.
void CardParser::ReadNode(const Record& r) {
    Fields f(*this, r);
    CardNode node;
    node.id = f.Integer("the node ID (NODEX)");
    const int internal = f.Integer("the internal node number (NODENO)", 1);
    node.dofCount = f.Integer("the number of degrees of freedom (NDOF)", 0, 6);
    node.dofOrder = f.Integer("the order of the degrees of freedom (ODOF)", 0);
    f.Finish(0);
    m_gnodes.push_back({internal, r.cards.front().line});
    m.nodes.push_back(node);
}

// Kept pending because the GNODE record of its node may come later in the file.
void CardParser::ReadCoordinate(const Record& r) {
    Fields f(*this, r);
    PendingCoordinate c;
    c.internal = f.Integer("the internal node number (NODENO)", 1);
    c.x = f.Real("the X coordinate");
    c.y = f.Real("the Y coordinate");
    c.z = f.Real("the Z coordinate");
    f.Finish(0);
    c.line = r.cards.front().line;
    m_coords.push_back(c);
}

// The type is looked up before the node fields, because its node count decides how many node
// fields follow. Node references stay internal numbers until Resolve.
void CardParser::ReadElement(const Record& r) {
    Fields f(*this, r);
    CardElement element;
    PendingElement pending;
    element.id = f.Integer("the element ID (ELNOX)");
    pending.internal = f.Integer("the internal element number (ELNO)", 1);
    element.type = f.Integer("the element type (ELTYP)");
    const CardElementType* type = FindCardElementType(element.type);
    if (!type)
        FailRecord(r, f.Line(), "element type %d (element %d) is not one this library reads", element.type, element.id);
    element.typeAdd = f.Integer("the additional type information (ELTYAD)");
    char what[64];
    for (int k = 0; k < type->nodeCount; ++k) {
        std::snprintf(what, sizeof what, "node %d of %d (NODIN%d)", k + 1, type->nodeCount, k + 1);
        pending.nodes.push_back(f.Integer(what, 1));
    }
    f.Finish(0);
    pending.line = r.cards.front().line;
    m_elements.push_back(std::move(pending));
    m.elements.push_back(std::move(element));
}

// NDOF is 1 to 6, each code is 0 to 99, and codes past NDOF stay 0 because of the `b{}`
// initialisation.
void CardParser::ReadBoundary(const Record& r) {
    Fields f(*this, r);
    PendingBoundary b{};
    b.internal = f.Integer("the internal node number (NODENO)", 1);
    const int count = f.Integer("the number of degrees of freedom (NDOF)", 1, 6);
    char what[64];
    for (int k = 0; k < count; ++k) {
        std::snprintf(what, sizeof what, "the code of degree of freedom %d (FIX%d)", k + 1, k + 1);
        b.codes[k] = f.Integer(what, 0, 99);
    }
    f.Finish(0);
    b.line = r.cards.front().line;
    m_boundaries.push_back(b);
}

// NFIELD counts the five header fields as well, so NFIELD 8 carries three members. Records with
// the same ISREF are merged into one set, which lets FormatCardFile split large sets. INDEX and
// ISORIG are read but not kept.
void CardParser::ReadSetMembers(const Record& r) {
    Fields f(*this, r);
    const int fields = f.Integer("the number of fields (NFIELD)", 5);
    const int id = f.Integer("the set number (ISREF)", 1);
    f.Integer("the record index (INDEX)");
    const int type = f.Integer("the set type (ISTYPE)", kCardNodeSet, kCardElementSet);
    f.Integer("the set origin (ISORIG)");
    auto found = m_setIndex.find(id);
    if (found == m_setIndex.end()) {
        found = m_setIndex.emplace(id, m_sets.size()).first;
        m_sets.emplace_back();
        m_sets.back().id = id;
        m_sets.back().type = type;
        m_sets.back().line = r.cards.front().line;
    }
    PendingSet& set = m_sets[found->second];
    // Every record of one set must give the same node-or-element type as its first record.
    if (set.type != type)
        FailRecord(r, r.cards.front().line, "set %d is a %s set since line %d, here a %s set", id,
                   set.type == kCardNodeSet ? "node" : "element", set.line, type == kCardNodeSet ? "node" : "element");
    for (int k = 5; k < fields; ++k) {
        const int member = f.Integer("a set member (IRMEMB)", 1);
        set.members.emplace_back(member, f.Line());
    }
    f.Finish(0);
}

// CODNAM is lines*100 + columns: 164 means one line of 64 columns, and 0 means no name. A value
// such as 200 (lines without columns) or 50 (columns without lines) is refused. Description lines
// are counted for layout but their text is not kept.
void CardParser::ReadSetName(const Record& r) {
    Fields f(*this, r);
    const int fields = f.Integer("the number of fields (NFIELD)", 4, 4);
    (void)fields;
    const int id = f.Integer("the set number (ISREF)", 1);
    const int nameCode = f.Integer("the name size (CODNAM)", 0, 464);
    const int textCode = f.Integer("the description size (CODTXT)", 0);
    // The header fields must end their card, because the name lines start on the next one.
    if (f.CardHasMore()) FailRecord(r, f.Line(), "more fields than the record holds");
    const int nameLines = nameCode / 100, nameColumns = nameCode % 100;
    const int textLines = textCode / 100, textColumns = textCode % 100;
    if (nameColumns > kCardFieldsPerCard * kCardFieldColumns || (nameLines > 0) != (nameColumns > 0))
        FailRecord(r, f.Line(), "the name size CODNAM %d does not give 1 to 4 lines of 1 to 64 characters", nameCode);
    if (textColumns > kCardFieldsPerCard * kCardFieldColumns)
        FailRecord(r, f.Line(), "the description size CODTXT %d gives more than 64 characters a line", textCode);
    const size_t first = f.NextCard();
    if (static_cast<long long>(first) + nameLines + textLines > static_cast<long long>(r.cards.size()))
        FailRecord(r, r.cards.back().line, "missing continuation card: %d name and %d description lines announced",
                   nameLines, textLines);
    std::string name;
    for (int k = 0; k < nameLines; ++k) {
        // Each name line takes the columns after the name columns, padded with blanks to the
        // announced width so that the lines join at fixed offsets. Trailing blanks of the whole
        // name are trimmed afterwards.
        std::string_view text = r.cards[first + static_cast<size_t>(k)].text;
        text = text.substr(std::min<size_t>(text.size(), kCardNameColumns));
        std::string line(text.substr(0, static_cast<size_t>(nameColumns)));
        line.resize(static_cast<size_t>(nameColumns), ' ');
        name += line;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.size() > static_cast<size_t>(kMaxNameBytes))
        FailRecord(r, r.cards.front().line, "the name of set %d is longer than %d characters", id, kMaxNameBytes);
    // Cards after the announced text lines must be blank.
    for (size_t c = first + static_cast<size_t>(nameLines + textLines); c < r.cards.size(); ++c)
        if (!IsBlankText(r.cards[c].text)) FailRecord(r, r.cards[c].line, "more lines than CODNAM and CODTXT announce");
    // Names are matched with their sets once every record is read.
    PendingSet named;
    named.id = id;
    named.name = std::move(name);
    named.nameLine = r.cards.front().line;
    m_names.push_back(std::move(named));
}

// Unknown record names are counted in skippedRecords rather than refused. An input with no record
// at all counts as another format, and a missing IEND is a content fault.
void CardParser::Run() {
    Record r;
    bool ended = false;
    while (ReadRecord(r)) {
        if (r.name == "IEND") {
            ended = true;
            break;
        }
        if (r.name == "GNODE")
            ReadNode(r);
        else if (r.name == "GCOORD")
            ReadCoordinate(r);
        else if (r.name == "GELMNT1")
            ReadElement(r);
        else if (r.name == "BNBCD")
            ReadBoundary(r);
        else if (r.name == "GSETMEMB")
            ReadSetMembers(r);
        else if (r.name == "TDSETNAM")
            ReadSetName(r);
        else
            ++m.skippedRecords;
    }
    if (m_recordCount == 0) {
        m_otherFormat = true;
        Fail(m_line, "Not a card file: the file holds no record");
    }
    if (!ended) Fail(m_line, "The file ends without an IEND record: it may be cut short");
    Resolve(m_line);
}

// Turns internal numbers into 0-based positions in GNODE order, so positions rather than internal
// numbers index m.nodes. A duplicate internal number or ID fails, and every node needs exactly one
// GCOORD.
void CardParser::Resolve(int lastLine) {
    // Nodes: GNODE gives the order and the IDs, GCOORD the coordinates.
    const size_t nodes = m.nodes.size();
    std::unordered_map<int, int> nodeOf, nodeIdLine;
    nodeOf.reserve(nodes);
    nodeIdLine.reserve(nodes);
    for (size_t i = 0; i < nodes; ++i) {
        const PendingNode& g = m_gnodes[i];
        const auto internal = nodeOf.emplace(g.internal, static_cast<int>(i));
        if (!internal.second)
            Fail(g.line, "GNODE record: duplicate node: internal number %d is given on line %d already", g.internal,
                 m_gnodes[static_cast<size_t>(internal.first->second)].line);
        const auto external = nodeIdLine.emplace(m.nodes[i].id, g.line);
        if (!external.second)
            Fail(g.line, "GNODE record: duplicate node ID %d (first on line %d)", m.nodes[i].id,
                 external.first->second);
    }
    // Line numbers start at 1, so 0 means no coordinates yet.
    std::vector<int> coordinateLine(nodes, 0);
    for (const PendingCoordinate& c : m_coords) {
        const auto found = nodeOf.find(c.internal);
        if (found == nodeOf.end()) Fail(c.line, "GCOORD record: node %d has no GNODE record", c.internal);
        const size_t i = static_cast<size_t>(found->second);
        if (coordinateLine[i])
            Fail(c.line, "GCOORD record: duplicate node: node %d has coordinates on line %d already", c.internal,
                 coordinateLine[i]);
        coordinateLine[i] = c.line;
        m.nodes[i].x = c.x;
        m.nodes[i].y = c.y;
        m.nodes[i].z = c.z;
    }
    for (size_t i = 0; i < nodes; ++i)
        if (!coordinateLine[i])
            Fail(m_gnodes[i].line, "GNODE record: node %d (ID %d) has no GCOORD record", m_gnodes[i].internal,
                 m.nodes[i].id);

    // Elements.
    if (m.elements.empty()) Fail(lastLine, "The model has no elements (no GELMNT1 record)");
    std::unordered_map<int, int> elementOf, elementIdLine;
    elementOf.reserve(m.elements.size());
    elementIdLine.reserve(m.elements.size());
    for (size_t i = 0; i < m.elements.size(); ++i) {
        PendingElement& pending = m_elements[i];
        CardElement& element = m.elements[i];
        const auto internal = elementOf.emplace(pending.internal, static_cast<int>(i));
        if (!internal.second)
            Fail(pending.line, "GELMNT1 record: duplicate element: internal number %d is given on line %d already",
                 pending.internal, m_elements[static_cast<size_t>(internal.first->second)].line);
        const auto external = elementIdLine.emplace(element.id, pending.line);
        if (!external.second)
            Fail(pending.line, "GELMNT1 record: duplicate element ID %d (first on line %d)", element.id,
                 external.first->second);
        // The node references become 0-based node positions. The pending copy is then released,
        // since nothing reads it again.
        element.nodes.reserve(pending.nodes.size());
        for (int n : pending.nodes) {
            const auto found = nodeOf.find(n);
            if (found == nodeOf.end())
                Fail(pending.line, "GELMNT1 record: element %d names unknown node %d", element.id, n);
            element.nodes.push_back(found->second);
        }
        pending.nodes = std::vector<int>();
    }

    // Boundary conditions.
    for (const PendingBoundary& b : m_boundaries) {
        const auto found = nodeOf.find(b.internal);
        if (found == nodeOf.end()) Fail(b.line, "BNBCD record: unknown node %d", b.internal);
        CardBoundary row;
        row.node = found->second;
        std::copy(b.codes, b.codes + 6, row.codes);
        m.boundaries.push_back(row);
    }

    // Named sets: members once each, in order of first mention; names by set.
    for (PendingSet& named : m_names) {
        const auto found = m_setIndex.find(named.id);
        if (found == m_setIndex.end()) Fail(named.nameLine, "TDSETNAM record: set %d has no GSETMEMB record", named.id);
        PendingSet& set = m_sets[found->second];
        if (set.nameLine)
            Fail(named.nameLine, "TDSETNAM record: set %d is named on line %d already", named.id, set.nameLine);
        set.nameLine = named.nameLine;
        set.name = std::move(named.name);
    }
    std::vector<char> seen;
    for (PendingSet& pending : m_sets) {
        CardSet set;
        set.id = pending.id;
        set.type = pending.type;
        set.name = std::move(pending.name);
        const bool ofNodes = set.type == kCardNodeSet;
        const std::unordered_map<int, int>& lookup = ofNodes ? nodeOf : elementOf;
        // The seen flags are sized by the set's kind. A member named twice is kept once, at its
        // first mention.
        seen.assign(ofNodes ? nodes : m.elements.size(), 0);
        for (const auto& member : pending.members) {
            const auto found = lookup.find(member.first);
            if (found == lookup.end())
                Fail(member.second, "GSETMEMB record: set %d names unknown %s %d", set.id, ofNodes ? "node" : "element",
                     member.first);
            if (seen[static_cast<size_t>(found->second)]) continue;
            seen[static_cast<size_t>(found->second)] = 1;
            set.members.push_back(found->second);
        }
        m.sets.push_back(std::move(set));
    }
}

// Replaces the whole error and returns false, so callers can return its result directly.
bool Failure(CompanionError& error, int status, const std::string& file, int line, const std::string& text) {
    error = CompanionError();
    error.status = status;
    error.file = file;
    error.line = line;
    error.text = text;
    return false;
}

// --- the surface ---

struct FaceKey {
    // Unused slots hold -1 from DistinctEnds. A quadrilateral face collapsed to three distinct
    // nodes therefore gets the same key as a triangle face with those nodes.
    int n[4];
    bool operator==(const FaceKey& o) const {
        return n[0] == o.n[0] && n[1] == o.n[1] && n[2] == o.n[2] && n[3] == o.n[3];
    }
};

// Open-addressing table from a face's sorted corner nodes to the element that
// has it, -1 once a second element has it too. Sized up front for every face,
// so it never grows while filled.
class FaceTableHash {
public:
    // The capacity is the smallest power of two, at least 16, that reaches 1.5 times the face
    // count: 100 faces give 256 slots. The table stays at most two-thirds full, so a probe always
    // meets an empty slot.
    explicit FaceTableHash(size_t faces) {
        size_t capacity = 16;
        while (capacity < faces + faces / 2) capacity *= 2;
        m_slots.resize(capacity);
        m_mask = capacity - 1;
    }
    // Records that face `face` of `element` has these corner nodes.
    void Add(const FaceKey& key, int element, int face) {
        // An empty slot is claimed. A different element makes the face shared (-1) and it stays
        // shared for any later element. The same element adding the same key again keeps its
        // ownership.
        Slot& slot = m_slots[Find(key)];
        if (slot.owner == kEmpty) {
            slot.key = key;
            slot.owner = element;
            slot.face = face;
        } else if (slot.owner != element) {
            slot.owner = -1;
        }
    }
    // The faces that one element alone has, as (element, face), sorted.
    std::vector<std::pair<int, int>> Exterior() const {
        std::vector<std::pair<int, int>> faces;
        for (const Slot& slot : m_slots)
            if (slot.owner >= 0) faces.emplace_back(slot.owner, slot.face);
        std::sort(faces.begin(), faces.end());
        return faces;
    }

private:
    // -2 marks a free slot, kept apart from -1 (shared) and from element positions (0 and up).
    static constexpr int kEmpty = -2;
    struct Slot {
        FaceKey key;
        int owner = kEmpty;
        int face = 0;
    };
    // Linear probing returns the slot holding `key` or, if absent, the first empty slot after the
    // hashed start.
    size_t Find(const FaceKey& key) const {
        // Each node mixed in with the finaliser of MurmurHash3, so that
        // neighbouring node numbers spread over the whole table.
        uint64_t h = 0;
        for (int v : key.n) {
            h = (h ^ static_cast<uint32_t>(v)) * 0xff51afd7ed558ccdull;
            h ^= h >> 33;
        }
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        // Masking works as a modulus because the capacity is a power of two.
        size_t slot = static_cast<size_t>(h) & m_mask;
        while (m_slots[slot].owner != kEmpty && !(m_slots[slot].key == key)) slot = (slot + 1) & m_mask;
        return slot;
    }
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

// The ends (1-based corner positions) of a face, a repeated node taken once;
// false when fewer than `least` distinct nodes remain.
bool DistinctEnds(const CardElement& e, const CardElementType& type, const int* corners, int count, int least,
                  CompanionPolygonEnds& ends, FaceKey* key) {
    ends.clear();
    int nodes[4] = {-1, -1, -1, -1};
    int distinct = 0;
    for (int k = 0; k < count; ++k) {
        const int node = e.nodes[static_cast<size_t>(type.corners[corners[k]] - 1)];
        bool repeated = false;
        for (int j = 0; j < distinct; ++j) repeated = repeated || nodes[j] == node;
        if (repeated) continue;
        nodes[distinct++] = node;
        ends.push_back(corners[k] + 1);
    }
    if (distinct < least) return false;
    if (key) {
        for (int a = 1; a < distinct; ++a)
            for (int b = a; b > 0 && nodes[b - 1] > nodes[b]; --b) std::swap(nodes[b - 1], nodes[b]);
        std::copy(nodes, nodes + 4, key->n);
    }
    return true;
}

}  // namespace

// Linear search over kCardTypes; null for a number not in the table.
const CardElementType* FindCardElementType(int number) {
    for (const CardElementType& t : kCardTypes)
        if (t.number == number) return &t;
    return nullptr;
}

// The reverse direction maps only to linear forms: a 4-end shell becomes 24 and an 8-end solid 21.
// Any other kind-and-count pair gives null.
const CardElementType* CardTypeForKind(CompanionElementType kind, int ends) {
    int number = 0;
    if (kind == CompanionElementType::Beam && ends == 2)
        number = 15;
    else if (kind == CompanionElementType::Truss && ends == 2)
        number = 10;
    else if (kind == CompanionElementType::Shell && ends == 3)
        number = 25;
    else if (kind == CompanionElementType::Shell && ends == 4)
        number = 24;
    else if (kind == CompanionElementType::Solid && ends == 4)
        number = 33;
    else if (kind == CompanionElementType::Solid && ends == 6)
        number = 32;
    else if (kind == CompanionElementType::Solid && ends == 8)
        number = 21;
    return number ? FindCardElementType(number) : nullptr;
}

// The model is reset before parsing and again on any failure, so a caller never receives a partial
// model. A format mismatch gives kUnknownFormat, any other fault kFileContent, and exhaustion
// kOutOfMemory.
bool ParseCardText(const char* data, std::size_t size, const std::string& fileName, CardModel& model,
                   CompanionError& error) {
    model = CardModel();
    int line = 0;
    std::string text;
    int status = kFileContent;
    try {
        CardParser parser(data, size, fileName, model);
        try {
            parser.Run();
            return true;
        } catch (const CardFailure&) {
            text = parser.ErrorText();
            line = parser.ErrorLine();
            if (parser.OtherFormat()) status = kUnknownFormat;
        }
    } catch (const std::bad_alloc&) {
        status = kOutOfMemory;
        text = "Not enough memory to read the file";
    }
    model = CardModel();
    return Failure(error, status, fileName, line, text);
}

// Nodes are copied in order, so node positions in the card model index file.nodes directly. Each
// element keeps only its corner nodes, and its position is their mean: a quadrilateral with corner
// x values 0, 2, 2, 0 gets x 1.
bool BuildCardSurface(const CardModel& model, const std::string& fileName, CompanionFile& file, std::string& problem) {
    file = CompanionFile();
    file.fileName = fileName;
    file.nodes.reserve(model.nodes.size());
    for (const CardNode& n : model.nodes) {
        CompanionNode node;
        node.id = n.id;
        node.x = n.x;
        node.y = n.y;
        node.z = n.z;
        file.nodes.push_back(node);
    }

    // Elements with their corners as ends, the reference position their mean.
    file.elements.reserve(model.elements.size());
    std::vector<double> positions(3 * model.elements.size(), 0.0);
    for (const CardElement& e : model.elements) {
        const CardElementType* type = FindCardElementType(e.type);
        // This check guards the corner indexing below for any model not made by the parser.
        if (!type || e.nodes.size() != static_cast<size_t>(type->nodeCount)) {
            problem = "Element " + std::to_string(e.id) + " does not match its type";
            return false;
        }
        CompanionElement element;
        element.id = e.id;
        element.type = type->kind;
        // The corner count becomes the element code, which CardModelFromFile reads back as `code %
        // 10`.
        element.code = type->cornerCount;
        element.labelFlag = 1;
        element.positionGiven = true;
        double* position = &positions[3 * file.elements.size()];
        for (int k = 0; k < type->cornerCount; ++k) {
            const int node = e.nodes[static_cast<size_t>(type->corners[k] - 1)];
            file.elementNodes.push_back(node);
            const CompanionNode& n = file.nodes[static_cast<size_t>(node)];
            position[0] += n.x / type->cornerCount;
            position[1] += n.y / type->cornerCount;
            position[2] += n.z / type->cornerCount;
        }
        file.elements.push_back(std::move(element));
    }
    file.givenElementPositions = std::move(positions);

    // Solid faces by their sorted distinct corner nodes: a face is exterior
    // when no other element has one with the same nodes.
    size_t solidFaces = 0;
    for (const CardElement& e : model.elements) {
        const FaceTable* table = FacesOf(FindCardElementType(e.type)->shape);
        if (table) solidFaces += static_cast<size_t>(table->count);
    }
    std::vector<std::pair<int, int>> exterior;  // (element, face), in element order
    {
        FaceTableHash owner(solidFaces);
        CompanionPolygonEnds ends;
        for (size_t i = 0; i < model.elements.size(); ++i) {
            const CardElement& e = model.elements[i];
            const CardElementType& type = *FindCardElementType(e.type);
            const FaceTable* table = FacesOf(type.shape);
            if (!table) continue;
            for (int f = 0; f < table->count; ++f) {
                FaceKey key;
                // Faces that collapse to fewer than three distinct nodes are never added, so they
                // can never be exterior.
                if (DistinctEnds(e, type, table->corner[f], table->size[f], 3, ends, &key))
                    owner.Add(key, static_cast<int>(i), f);
            }
        }
        exterior = owner.Exterior();
    }

    // Parts: beams, shells and the exterior solid faces, each a part of its
    // own when it holds a polygon; polygons in element order within a part.
    enum { kBeams, kShells, kSolids, kKinds };
    static const char* const kPartNames[kKinds] = {"Beams", "Shells", "Solids"};
    std::vector<CompanionPolygon> byKind[kKinds];
    // Corner positions in natural order, used for beams and shells.
    const int sequence[4] = {0, 1, 2, 3};
    size_t nextFace = 0;
    for (size_t i = 0; i < model.elements.size(); ++i) {
        const CardElement& e = model.elements[i];
        const CardElementType& type = *FindCardElementType(e.type);
        CompanionPolygon polygon;
        polygon.element = static_cast<int>(i);
        switch (type.shape) {
            case CardShape::Beam:
                // A beam whose two ends are one node is left out.
                if (DistinctEnds(e, type, sequence, 2, 2, polygon.ends, nullptr)) byKind[kBeams].push_back(polygon);
                break;
            case CardShape::Triangle:
            case CardShape::Quadrilateral:
                if (DistinctEnds(e, type, sequence, type.cornerCount, 3, polygon.ends, nullptr))
                    byKind[kShells].push_back(polygon);
                break;
            default: {
                const FaceTable* table = FacesOf(type.shape);
                // Exterior is sorted by element, so this cursor only moves forward and each solid
                // takes its own run of faces.
                for (; nextFace < exterior.size() && exterior[nextFace].first == static_cast<int>(i); ++nextFace) {
                    const int f = exterior[nextFace].second;
                    // The result is not checked because only faces with at least three distinct
                    // nodes entered the table.
                    DistinctEnds(e, type, table->corner[f], table->size[f], 3, polygon.ends, nullptr);
                    polygon.ownVertices = true;
                    byKind[kSolids].push_back(polygon);
                }
                break;
            }
        }
    }
    // Parts are made only for kinds that have polygons, in the order Beams, Shells, Solids. A
    // polygon's part is its part's index in file.parts.
    for (int kind = 0; kind < kKinds; ++kind) {
        if (byKind[kind].empty()) continue;
        const int part = static_cast<int>(file.parts.size());
        CompanionPart p;
        p.name = kPartNames[kind];
        file.parts.push_back(p);
        for (CompanionPolygon& polygon : byKind[kind]) {
            polygon.part = part;
            file.polygons.push_back(std::move(polygon));
        }
    }
    // For example, a model of solids that all collapse yields no polygon; the half-built file is
    // cleared.
    if (file.polygons.empty()) {
        problem = "The model has nothing to draw: every element is collapsed to fewer than three distinct corners";
        file = CompanionFile();
        return false;
    }

    // Element sets become groups, node sets node sets.
    for (const CardSet& s : model.sets) {
        CompanionIdList list;
        list.setId = s.id;
        list.name = s.name;
        list.members = s.members;
        (s.type == kCardElementSet ? file.groups : file.nodeSets).push_back(std::move(list));
    }
    for (const CardBoundary& b : model.boundaries) {
        CompanionBoundary row;
        row.node = b.node;
        std::copy(b.codes, b.codes + 6, row.codes);
        file.boundaries.push_back(row);
    }
    file.BuildLookups();
    return true;
}

// The ends are `code % 10`, so codes 4 and 14 both give four ends. Each element's ends are taken
// consecutively from elementNodes, and a shortfall fails before any type lookup.
bool CardModelFromFile(const CompanionFile& file, CardModel& model, std::string& problem) {
    model = CardModel();
    for (const CompanionNode& n : file.nodes) {
        CardNode node;
        node.id = n.id;
        node.x = n.x;
        node.y = n.y;
        node.z = n.z;
        model.nodes.push_back(node);
    }
    size_t at = 0;  // the element's first node in file.elementNodes
    for (const CompanionElement& e : file.elements) {
        const int ends = e.code % 10;
        const CardElementType* type = CardTypeForKind(e.type, ends);
        // `ends < 1` also catches a negative code, whose remainder is negative.
        if (ends < 1 || at + static_cast<size_t>(ends) > file.elementNodes.size()) {
            problem = "Element " + std::to_string(e.id) + " has no nodes";
            model = CardModel();
            return false;
        }
        if (!type) {
            problem = "Element " + std::to_string(e.id) + " (" + ElementTypeName(e.type) + " with " +
                      std::to_string(ends) + " ends) has no form in the card format";
            model = CardModel();
            return false;
        }
        CardElement element;
        element.id = e.id;
        element.type = type->number;
        element.nodes.assign(file.elementNodes.begin() + static_cast<long>(at),
                             file.elementNodes.begin() + static_cast<long>(at) + ends);
        at += static_cast<size_t>(ends);
        model.elements.push_back(std::move(element));
    }
    for (const CompanionBoundary& b : file.boundaries) {
        CardBoundary row;
        row.node = b.node;
        std::copy(b.codes, b.codes + 6, row.codes);
        model.boundaries.push_back(row);
    }
    // Set numbers are shared by node and element sets in the card format: a
    // node set whose number a group has is given the next free number.
    std::unordered_set<int> taken;
    int highest = 0;
    for (const CompanionIdList& g : file.groups) {
        taken.insert(g.setId);
        highest = std::max(highest, g.setId);
    }
    for (const CompanionIdList& s : file.nodeSets) highest = std::max(highest, s.setId);
    for (const CompanionIdList& g : file.groups) model.sets.push_back({g.setId, kCardElementSet, g.name, g.members});
    for (const CompanionIdList& s : file.nodeSets) {
        int id = s.setId;
        if (taken.count(id)) {
            if (highest == INT_MAX) {
                problem = "No free set number for node set " + std::to_string(s.setId);
                model = CardModel();
                return false;
            }
            id = ++highest;
        }
        taken.insert(id);
        model.sets.push_back({id, kCardNodeSet, s.name, s.members});
    }
    return true;
}

namespace {

// A field of 16 columns, right-justified: integers as reals with a decimal
// point and an exponent, reals as E16.8 when that reads back exactly, else
// the shortest text of at most 16 characters that does.
std::string FormatReal(double value) {
    char buffer[64];
    auto scientific = [&](int precision) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, precision);
        std::string text(buffer, r.ptr);
        for (char& c : text)
            if (c == 'e') c = 'E';
        return text;
    };
    auto exact = [&](const std::string& text) {
        double back = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
        return r.ec == std::errc() && back == value;
    };
    std::string text = scientific(8);
    if (!exact(text)) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string shortest(buffer, r.ptr);
        if (shortest.size() <= kCardFieldColumns && shortest.find('.') != std::string::npos &&
            shortest.find('e') == std::string::npos) {
            text = shortest;
        } else {
            for (int precision = 9; precision <= 16; ++precision) {
                const std::string candidate = scientific(precision);
                if (candidate.size() > kCardFieldColumns) break;
                text = candidate;
                if (exact(candidate)) break;
            }
        }
    }
    // Right-justified, so fields line up in their fixed slots when read back.
    if (text.size() < kCardFieldColumns) text.insert(0, kCardFieldColumns - text.size(), ' ');
    return text;
}

// Written as a real with enough digits to be exact: 12 becomes "1.20000000E+01" and 2147483647
// becomes "2.147483647E+09". The reader's Integer accepts these because they are whole. llabs on
// the widened value avoids overflow for INT_MIN.
std::string FormatInteger(int value) {
    const int digits = static_cast<int>(std::to_string(std::llabs(static_cast<long long>(value))).size());
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                 std::chars_format::scientific, std::max(8, digits - 1));
    std::string text(buffer, r.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    if (text.size() < kCardFieldColumns) text.insert(0, kCardFieldColumns - text.size(), ' ');
    return text;
}

// Appends one record: the name, then the fields four to a card.
void AppendRecord(std::string& out, const char* name, const std::vector<std::string>& fields) {
    std::string head(name);
    head.resize(kCardNameColumns, ' ');
    out += head;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0 && i % kCardFieldsPerCard == 0) {
            out += '\n';
            out.append(kCardNameColumns, ' ');
        }
        out += fields[i];
    }
    out += '\n';
}

}  // namespace

// Internal numbers are written as 1-based positions, and node references as position + 1, so
// Resolve maps them back to the same positions. Boundaries always declare six codes.
std::string FormatCardFile(const CardModel& model) {
    std::string out;
    // About two cards a node and two to six an element.
    out.reserve(model.nodes.size() * 2 * 73 + model.elements.size() * 4 * 73 + 1024);
    std::vector<std::string> fields;
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const CardNode& n = model.nodes[i];
        const int internal = static_cast<int>(i) + 1;
        AppendRecord(
            out, "GNODE",
            {FormatInteger(n.id), FormatInteger(internal), FormatInteger(n.dofCount), FormatInteger(n.dofOrder)});
    }
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        const CardNode& n = model.nodes[i];
        AppendRecord(out, "GCOORD",
                     {FormatInteger(static_cast<int>(i) + 1), FormatReal(n.x), FormatReal(n.y), FormatReal(n.z)});
    }
    for (size_t i = 0; i < model.elements.size(); ++i) {
        const CardElement& e = model.elements[i];
        fields = {FormatInteger(e.id), FormatInteger(static_cast<int>(i) + 1), FormatInteger(e.type),
                  FormatInteger(e.typeAdd)};
        for (int node : e.nodes) fields.push_back(FormatInteger(node + 1));
        AppendRecord(out, "GELMNT1", fields);
    }
    for (const CardBoundary& b : model.boundaries) {
        fields = {FormatInteger(b.node + 1), FormatInteger(6)};
        for (int c : b.codes) fields.push_back(FormatInteger(c));
        AppendRecord(out, "BNBCD", fields);
    }
    // Sets: members in records of at most 1024 fields, then the name.
    const size_t kMembersPerRecord = 1024 - 5;
    for (const CardSet& s : model.sets) {
        size_t done = 0;
        int index = 1;
        do {
            const size_t count = std::min(kMembersPerRecord, s.members.size() - done);
            fields = {FormatInteger(static_cast<int>(count) + 5), FormatInteger(s.id), FormatInteger(index++),
                      FormatInteger(s.type), FormatInteger(0)};
            for (size_t k = 0; k < count; ++k) fields.push_back(FormatInteger(s.members[done + k] + 1));
            AppendRecord(out, "GSETMEMB", fields);
            done += count;
        } while (done < s.members.size());
        // A name of up to 64 characters uses one line as wide as the name; a longer one uses
        // 64-column lines. A 100-character name therefore gives 2 lines and CODNAM 264. Trailing
        // blanks of each line are dropped here and restored by the reader's padding.
        if (s.name.empty()) continue;
        const size_t lineWidth = kCardFieldsPerCard * kCardFieldColumns;
        const size_t lines = (s.name.size() + lineWidth - 1) / lineWidth;
        const size_t columns = lines == 1 ? s.name.size() : lineWidth;
        AppendRecord(out, "TDSETNAM",
                     {FormatInteger(4), FormatInteger(s.id), FormatInteger(static_cast<int>(lines * 100 + columns)),
                      FormatInteger(0)});
        for (size_t k = 0; k < lines; ++k) {
            std::string text = s.name.substr(k * lineWidth, lineWidth);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out.append(kCardNameColumns, ' ');
            out += text;
            out += '\n';
        }
    }
    AppendRecord(out, "IEND", {FormatInteger(0)});
    return out;
}

// The whole text is formatted before any file is touched. The temporary name is retried only on
// EEXIST, up to 100 times. The target is replaced only by the rename, after a complete write and
// an fsync. On any failure the temporary file is removed and the target is left as it was.
int WriteCardFile(const std::string& path, const CardModel& model, CompanionError& error) {
    auto fail = [&](const std::string& text) {
        Failure(error, kWriteFailed, path, 0, text);
        return static_cast<int>(kWriteFailed);
    };
    std::string text;
    try {
        text = FormatCardFile(model);
    } catch (const std::bad_alloc&) {
        return fail("Not enough memory to write the model file");
    }
    // A new file beside the target, renamed onto it once complete.
    static unsigned counter = 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = path + ".~vorn" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail(std::string("Cannot write the model file: ") + std::strerror(errno));
    size_t written = 0;
    int problem = 0;
    // A file that is replaced keeps its permissions (a private file stays private).
    struct stat target;
    // When there is no target, or it is not a regular file, the new file keeps the mode from open:
    // 0666 minus the umask.
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) && ::fchmod(fd, target.st_mode & 07777) != 0)
        problem = errno;
    while (!problem && written < text.size()) {
        const ssize_t w = ::write(fd, text.data() + written, text.size() - written);
        // A write interrupted by a signal is retried. A zero-byte write is treated as EIO, so the
        // loop cannot spin.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            problem = w < 0 ? errno : EIO;
            break;
        }
        written += static_cast<size_t>(w);
    }
    if (!problem && ::fsync(fd) != 0) problem = errno;
    // A close error is reported even after a write that appeared to succeed.
    if (::close(fd) != 0 && !problem) problem = errno;
    if (!problem && ::rename(temporary.c_str(), path.c_str()) != 0) problem = errno;
    if (problem) {
        ::unlink(temporary.c_str());
        return fail(std::string("Cannot write the model file: ") + std::strerror(problem));
    }
    return kOk;
}

}  // namespace vorncompanion
