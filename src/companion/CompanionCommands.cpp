/*
 * Interprets command text line by line and turns the accepted blocks into a control-file text.
 * Outside a block, a line must open one of five blocks. Body lines are checked against the rules
 * of their block kind, and each closed set-up block waits in a pending list until the whole text
 * has been read. Only when every line has passed do the pending blocks replace the session's
 * blocks of the same kind, so a failing text leaves the session's blocks as they were. The
 * internal-command block keeps no block of its own; its "WRITEALL" line sets a flag, and once the
 * blocks are merged the text ControlFileText builds is prepared under kControlTextCode. A
 * registered query serves the same text to command states through the query path.
 */
#include "CompanionCommands.h"

#include <locale>
#include <sstream>
#include <vector>

#include "CompanionQueries.h"

namespace vorncompanion {

namespace {

// The three upper-case spellings of one block kind. Lookups compare them with a line's first word,
// which SplitLine has already upper-cased, and `name` becomes the kept CommandBlock's keyword.
struct BlockKind {
    const char* name;   // "HEADING"
    const char* begin;  // "BEGINHEADING"
    const char* end;    // "ENDHEADING"
};

// The order is relied on: CheckBodyLine numbers the blocks by their index here (1 analysis
// control, 2 time history, 3 damping), ControlFileText maps only indices 0 to 3 into its byKind
// slots, and index 4 is kInternalBlock. BlockOfBegin and BlockOfEnd loop over exactly five
// entries.
const BlockKind kBlocks[] = {
    {"HEADING", "BEGINHEADING", "ENDHEADING"},
    {"ANALYSISCONTROL", "BEGINANALYSISCONTROL", "ENDANALYSISCONTROL"},
    {"TIMEHISTORY", "BEGINTIMEHISTORY", "ENDTIMEHISTORY"},
    {"DAMPRATIO", "BEGINDAMPRATIO", "ENDDAMPRATIO"},
    {"INTERNALCOMMANDS", "BEGININTERNALCOMMANDS", "ENDINTERNALCOMMANDS"},
};
constexpr int kInternalBlock = 4;

// Carriage returns and newlines count as blanks, so Trimmed and Words drop them along with spaces
// and tabs.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Strips blanks from both ends. An all-blank or empty string gives an empty result, because
// `first` walks up to `last`.
std::string Trimmed(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first]))
        ++first;
    // The `last > first` bound keeps the second scan from crossing the first, so the substring
    // length is never negative.
    while (last > first && IsBlank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

// Changes only the ASCII letters a to z, whatever the locale, and leaves every other byte as it
// is.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The first word in upper case (it ends at a blank, a tab or a comma) and
// the rest of the line after the character that ended it, trimmed.
void SplitLine(const std::string& line, std::string& word, std::string& rest) {
    // Only spaces and tabs are skipped before the word. A line that starts with a comma therefore
    // gives an empty word.
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    const size_t start = i;
    // Example: in "  Ratio1, 0.05" the word ends at the comma, so `word` is "RATIO1" and `rest` is
    // "0.05".
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '\r')
        ++i;
    word = Upper(line.substr(start, i - start));
    // Exactly one ending character is skipped. In "RATIO1 ,0.05" the rest therefore keeps its
    // comma and reads ",0.05". When the word runs to the end of the line, the rest is empty.
    rest = i < line.size() ? Trimmed(line.substr(i + 1)) : std::string();
}

// Splits on blanks only, so a comma inside the values stays part of a word. Runs of blanks produce
// no empty words.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (IsBlank(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

// Numbers are read in the C locale whatever the process's locale is.
bool IsInteger(const std::string& word) {
    // The classic locale keeps the result the same whatever the global locale is.
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    long long value = 0;
    in >> value;
    // The extraction must succeed and consume the whole word, so "12x" and "" fail. The value must
    // also fit a 32-bit int: "2147483648" fails, while "-2147483648" passes.
    return !in.fail() && in.eof() && value >= -2147483647LL - 1 && value <= 2147483647LL;
}

// The infinities and not-a-numbers as the C library's "%g" writes them.
bool IsNonFinite(const std::string& word) {
    // The comparison ignores case and allows one leading sign, so "-INF", "Infinity" and "+nan"
    // all match.
    std::string lower = word;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (!lower.empty() && (lower[0] == '+' || lower[0] == '-'))
        lower.erase(0, 1);
    return lower == "inf" || lower == "infinity" || lower == "nan";
}

bool IsReal(const std::string& word) {
    // These spellings are tested first, because reading a double from a stream does not accept
    // them. Any integer word also counts as a real.
    if (IsNonFinite(word))
        return true;
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    return !in.fail() && in.eof();
}

// Checks the values of a body line against a pattern of 'i' (integer) and
// 'r' (real); a trailing '?' makes the last one optional.
bool Matches(const std::vector<std::string>& values, const std::string& pattern) {
    // Example: "irrr?" gives the kinds "irrr" with 3 required, so 3 or 4 values are accepted, the
    // first an integer and the rest reals. "ii" needs exactly two integers. More values than kinds
    // always fail.
    const bool lastOptional = !pattern.empty() && pattern.back() == '?';
    const std::string kinds = lastOptional ? pattern.substr(0, pattern.size() - 1) : pattern;
    const size_t required = lastOptional ? kinds.size() - 1 : kinds.size();
    if (values.size() < required || values.size() > kinds.size())
        return false;
    for (size_t i = 0; i < values.size(); ++i)
        if (!(kinds[i] == 'i' ? IsInteger(values[i]) : IsReal(values[i])))
            return false;
    return true;
}

// Checks one body line of a set-up block; empty when it is accepted,
// otherwise the reason.
std::string CheckBodyLine(int block, const std::string& word, const std::string& rest) {
    // Only the analysis-control, time-history and damping blocks arrive here; the caller handles
    // heading and internal lines itself. Any word not listed for its block falls through to the
    // final "Unknown line" reason.
    const std::vector<std::string> values = Words(rest);
    auto need = [&](const char* pattern) -> std::string {
        return Matches(values, pattern) ? std::string() : "Bad values for '" + word + "'";
    };
    if (block == 1) {
        // Any non-empty text names the module. ControlFileText later copies it as written.
        if (word == "ANALYSISMODULE")
            return values.empty() ? "No analysis module" : std::string();
        if (word == "CONTROLDISPLACEMENT")
            return need("ii");
        if (word == "ANALYSISTYPE") {
            // Exactly one word is accepted, in any case, and only STATIC, DYNAMIC or CYCLIC.
            const std::string type = values.size() == 1 ? Upper(values[0]) : std::string();
            return type == "STATIC" || type == "DYNAMIC" || type == "CYCLIC" ? std::string()
                                                                           : "Unknown analysis type '" + rest + "'";
        }
        if (word == "LOADDEFINITION")
            return need("irrr?");
        if (word == "SIMLENGTH")
            return need("rrr");
        if (word == "LOADVSHISTORY")
            return need("ii");
    } else if (block == 2) {
        // The form is an integer ID followed by SWITCH, which accepts any following words, or by
        // POINTS, a count and count pairs of reals. Words after the pairs are accepted and become
        // the name in ControlFileText. Example: "History 7 Points 2 0 0 1 1.5 Ramp" needs 3 + 2*2
        // = 7 values, has 8, and passes.
        if (word == "HISTORY") {
            if (values.size() < 2 || !IsInteger(values[0]))
                return "Bad time history";
            const std::string form = Upper(values[1]);
            if (form == "SWITCH")
                return std::string();
            if (form != "POINTS")
                return "Missing 'Points' or 'Switch'";
            if (values.size() < 3 || !IsInteger(values[2]))
                return "Bad point count";
            // This cannot throw, because IsInteger has already accepted the word as a 32-bit
            // value.
            const long long points = std::stoll(values[2]);
            if (points < 1)
                return "No points";
            // The count is at most INT_MAX, so 3 + 2 * points cannot overflow a long long.
            if (static_cast<long long>(values.size()) < 3 + 2 * points)
                return "Fewer values than " + values[2] + " points need";
            for (long long k = 0; k < 2 * points; ++k)
                if (!IsReal(values[static_cast<size_t>(3 + k)]))
                    return "Bad point value '" + values[static_cast<size_t>(3 + k)] + "'";
            return std::string();
        }
    } else if (block == 3) {
        // Each damping entry takes exactly one real; a TIMEHISTORY entry takes exactly one
        // integer.
        if (word == "RATIO1" || word == "RATIO2" || word == "FREQUENCY1" || word == "FREQUENCY2")
            return need("r");
        if (word == "TIMEHISTORY")
            return need("i");
    }
    return "Unknown line '" + word + "' in a " + kBlocks[block].name + " block";
}

// Gives the kBlocks index whose begin word matches, or -1. BlockOfEnd works the same way for end
// words.
int BlockOfBegin(const std::string& word) {
    for (int k = 0; k < 5; ++k)
        if (word == kBlocks[k].begin)
            return k;
    return -1;
}

int BlockOfEnd(const std::string& word) {
    for (int k = 0; k < 5; ++k)
        if (word == kBlocks[k].end)
            return k;
    return -1;
}

// Replaces any earlier content of `error`, so no file name from a previous failure remains. `line`
// is the 1-based number of the rejected line.
int Fail(CompanionError& error, int line, const std::string& text) {
    error = CompanionError();
    error.status = kCommandSyntax;
    error.text = text;
    error.line = line;
    return error.status;
}

// Code 4 in a command state: the control-file text, once "WriteAll" made it.
bool MatchesControlText(const Session& session, int) { return session.kind == SessionKind::Commands; }

// Any integer or real parameter is refused. The text is rebuilt from the session's current blocks
// on every call, so it follows the latest accepted blocks even without a "WriteAll".
int PrepareControlText(Session& session, const QueryRequest& request, PreparedData& out, CompanionError& error) {
    if (request.intCount != 0 || request.realCount != 0) {
        error.status = kUnknownParameter;
        error.text = "The control-file text takes no parameters";
        return error.status;
    }
    out.SetChars(kControlTextCode, ControlFileText(session));
    return kOk;
}

// A namespace-scope object built during static initialization. It hands the query's name, code,
// match function and prepare function to QueryRegistration.
const QueryRegistration controlTextQuery(
    {"control-file text", kControlTextCode, MatchesControlText, PrepareControlText, nullptr});

}  // namespace

int ExecuteCommandText(Session& session, const std::string& text, CompanionError& error) {
    // Cleared first, so even a call that fails leaves nothing prepared.
    session.prepared.Clear();
    // Closed set-up blocks wait here instead of going straight into the session. This is what lets
    // a failure on a later line leave session.commandBlocks untouched.
    std::vector<CommandBlock> accepted;
    bool writeAll = false;
    // -1 while no block is open, otherwise a kBlocks index. `openLine` keeps the line number of
    // its begin line for the error messages.
    int open = -1;  // block being read
    int openLine = 0;
    CommandBlock current;

    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Drops the carriage return of CRLF text so it cannot end up inside heading text or
        // values.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string word, rest;
        SplitLine(line, word, rest);
        // Between blocks, blank lines are skipped and any other line must be a begin word. Stray
        // end words, unknown BEGIN words and other words each get their own reason.
        if (open < 0) {
            if (word.empty())
                continue;
            const int begin = BlockOfBegin(word);
            if (begin >= 0) {
                open = begin;
                openLine = number;
                // Starts a fresh block, so lines from an earlier block of the same kind are never
                // carried over.
                current = CommandBlock();
                current.keyword = kBlocks[begin].name;
                continue;
            }
            if (BlockOfEnd(word) >= 0)
                return Fail(error, number, "'" + word + "' without its begin line");
            // `compare` with a count of 5 also works for words shorter than five characters; such
            // words simply do not match.
            if (word.compare(0, 5, "BEGIN") == 0)
                return Fail(error, number, "Unknown block '" + word + "'");
            return Fail(error, number, "Unknown command '" + word + "' outside a block");
        }
        // Only the open block's own end word closes it. Any other block's begin or end word is
        // rejected further down.
        if (word == kBlocks[open].end) {
            if (open == kInternalBlock)
                ;  // its commands took effect line by line
            else
                accepted.push_back(current);
            open = -1;
            continue;
        }
        // Heading lines are kept as trimmed free text in their original case. Only ENDHEADING ends
        // the block, because this step runs before the nesting check below.
        if (open == 0) {  // heading text, any words
            const std::string heading = Trimmed(line);
            if (!heading.empty())
                current.lines.push_back(heading);
            continue;
        }
        // Blocks cannot nest: a begin or end word of any block inside another block fails. The
        // message points back to the unclosed block's begin line.
        if (BlockOfBegin(word) >= 0 || BlockOfEnd(word) >= 0)
            return Fail(error, number,
                        "'" + word + "' inside the block begun on line " + std::to_string(openLine) + " ('" +
                            kBlocks[open].begin + "' has no '" + kBlocks[open].end + "' before it)");
        if (word.empty())
            continue;
        // WRITEALL is the only command accepted here, and any words after it are ignored. It only
        // sets a flag, because the text has to be built after the merge below.
        if (open == kInternalBlock) {
            if (word != "WRITEALL")
                return Fail(error, number, "Unknown internal command '" + word + "'");
            writeAll = true;
            continue;
        }
        const std::string problem = CheckBodyLine(open, word, rest);
        if (!problem.empty())
            return Fail(error, number, problem + ": '" + Trimmed(line) + "'");
        // The trimmed original line is stored, not the upper-cased word. ControlFileText splits it
        // again, and values such as the module name or a history name keep their case.
        current.lines.push_back(Trimmed(line));
    }
    // A block still open at the end of the text is reported at its begin line, not at the last
    // line.
    if (open >= 0)
        return Fail(error, openLine,
                    "'" + std::string(kBlocks[open].begin) + "' has no '" + kBlocks[open].end + "'");

    // When the same text holds two blocks of one kind, the later one wins: the first is appended,
    // and the second then replaces it.
    for (CommandBlock& block : accepted) {
        bool replaced = false;
        for (CommandBlock& kept : session.commandBlocks)
            if (kept.keyword == block.keyword) {
                kept = block;
                replaced = true;
            }
        if (!replaced)
            session.commandBlocks.push_back(block);
    }
    // Built after the merge, so the prepared text already includes the blocks this call accepted.
    if (writeAll)
        session.prepared.SetChars(kControlTextCode, ControlFileText(session));
    return kOk;
}

std::string ControlFileText(const Session& session) {
    // One slot per set-up kind, in kBlocks order. Internal blocks are never stored, so four slots
    // cover every kept block.
    const CommandBlock* byKind[4] = {nullptr, nullptr, nullptr, nullptr};
    for (const CommandBlock& block : session.commandBlocks)
        for (int k = 0; k < 4; ++k)
            if (block.keyword == kBlocks[k].name)
                byKind[k] = &block;
    // Empty only when no set-up block has been accepted. A heading alone still produces a full
    // text ending in END.
    if (!byKind[0] && !byKind[1] && !byKind[2] && !byKind[3])
        return std::string();

    std::string text = "! Control file written by the Vorn companion library\n";
    // One HEADING line per heading line kept, in the order they were given.
    if (byKind[0])
        for (const std::string& line : byKind[0]->lines)
            text += "HEADING " + line + "\n";
    // The analysis control: module, type and control node (the last line of
    // each wins), then the load steps and simulation lengths in block order;
    // its load-versus-history rows follow the time histories.
    std::string module, type, controlNode, steps, loadHistories;
    // Example: "AnalysisType dynamic" gives "ANALYSIS DYNAMIC" and "LoadDefinition 1 0 1 0.1"
    // gives "LOADSTEP 1 0 1 0.1". Only the analysis type's values are upper-cased. Module, type
    // and control node keep the last line of each, while load steps and simulation lengths add up
    // in block order.
    if (byKind[1])
        for (const std::string& line : byKind[1]->lines) {
            std::string word, rest;
            SplitLine(line, word, rest);
            std::string values;
            for (const std::string& value : Words(rest))
                values += " " + (word == "ANALYSISTYPE" ? Upper(value) : value);
            if (word == "ANALYSISMODULE")
                module = "MODULE " + rest + "\n";
            else if (word == "ANALYSISTYPE")
                type = "ANALYSIS" + values + "\n";
            else if (word == "CONTROLDISPLACEMENT")
                controlNode = "CONTROLNODE" + values + "\n";
            else if (word == "LOADDEFINITION")
                steps += "LOADSTEP" + values + "\n";
            else if (word == "SIMLENGTH")
                steps += "SIMLENGTH" + values + "\n";
            else if (word == "LOADVSHISTORY")
                loadHistories += "LOADHISTORY" + values + "\n";
        }
    text += module + type + controlNode + steps;
    // Each history becomes a header line with its ID, its form and, for POINTS, its count,
    // followed by one indented line per pair.
    if (byKind[2])
        for (const std::string& line : byKind[2]->lines) {
            std::string word, rest;
            SplitLine(line, word, rest);
            const std::vector<std::string> values = Words(rest);
            // values: ID, form, and for points the count and the pairs; the
            // name is what follows them.
            size_t used = 2;
            // values[1] always exists here, because CheckBodyLine accepted the line only with at
            // least two values.
            const bool points = Upper(values[1]) == "POINTS";
            long long count = 0;
            if (points) {
                count = std::stoll(values[2]);
                used = static_cast<size_t>(3 + 2 * count);
            }
            // The name: the rest of the line after the last value used.
            std::string name = rest;
            // The name is found by cutting each used value in turn from the front of the rest.
            // Example: from "7 Points 2 0 0 1 1.5 Ramp up", cutting the 7 used values leaves "Ramp
            // up".
            for (size_t k = 0; k < used; ++k) {
                const size_t at = name.find(values[k]);
                name = Trimmed(name.substr(at + values[k].size()));
            }
            text += "TIMEHISTORY " + values[0] + (points ? " POINTS " + values[2] : std::string(" SWITCH")) +
                    (name.empty() ? std::string() : " " + name) + "\n";
            for (long long k = 0; k < count; ++k)
                text += "  " + values[static_cast<size_t>(3 + 2 * k)] + " " +
                        values[static_cast<size_t>(4 + 2 * k)] + "\n";
        }
    // Load-versus-history rows come after the time histories, although they were read from the
    // analysis-control block.
    text += loadHistories;
    if (byKind[3]) {
        // All damping entries go on one line, for example "DAMPING RATIO1 0.05 FREQUENCY1 2.0".
        text += "DAMPING";
        for (const std::string& line : byKind[3]->lines) {
            std::string word, rest;
            SplitLine(line, word, rest);
            text += " " + word + " " + rest;
        }
        text += "\n";
    }
    // Every non-empty text ends with END.
    text += "END\n";
    return text;
}

}  // namespace vorncompanion
