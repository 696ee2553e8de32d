#include "CompanionFileQueries.h"

#include "CompanionPrefault.h"
#include "CompanionResultFile.h"
#include "CompanionThreads.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

namespace vorncompanion {

namespace {

// Values above this count as undefined, as in the document.
constexpr double kUndefinedLimit = 2.99e38;

class Query {
public:
    // `file`: data's file, for the steps a range query reads and drops.
    Query(const CompanionFileData& data, CompanionFile& file, int code, int step, const int* ints, int intCount,
          CompanionData& out, std::string& error)
        : m(data.file),
          m_file(file),
          a(data.surface),
          m_code(code),
          m_step(step),
          m_ints(ints),
          m_intCount(intCount),
          m_out(out),
          m_error(error) {}

    bool Run();

private:
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool FailWith(int status, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool FailV(int status, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

public:
    int Status() const { return m_status; }

private:
    int I(int k) const { return k < m_intCount && m_ints ? m_ints[k] : 0; }
    int StepCount() const { return static_cast<int>(m.steps.size()); }
    bool ResultStep();  // a step of the file's steps
    bool AnyStep();     // as ResultStep, or 1 for a file without steps
    bool Component(const CompanionResultEntry& r, int& component, bool allowAll);
    // A step's node displacements; a step without a DISPLACEMENTS block is
    // undeformed (zero for every node).
    const std::vector<double>& StepDisplacements(const CompanionStep& step);

    bool Values(int entry);
    bool Range(int entry);
    bool RangeOfUnread(const CompanionResultEntry& r, int entry, int component, const std::vector<int>& unread,
                       std::vector<std::pair<double, double>>& stepBounds);
    void VertexVectors(const std::vector<double>& d);
    bool Displacements();
    bool ModeShape();
    bool MasterNodes();
    bool MasterElements();
    bool ItemText(bool element);
    bool VerificationText();
    bool PlotData();
    bool PlotRanges();
    bool History(int slot, std::vector<double>& values);
    const CompanionCurveSet* FindCurves(int item, const int key[4], int step) const;
    void AppendCurves(const CompanionCurveSet& set);

    const CompanionFile& m;
    CompanionFile& m_file;
    const CompanionSurfaceMap& a;
    int m_status = kOk;
    int m_code, m_step;
    const int* m_ints;
    int m_intCount;
    CompanionData& m_out;
    std::string& m_error;
    std::vector<double> m_undeformed;
};

const std::vector<double>& Query::StepDisplacements(const CompanionStep& step) {
    if (!step.displacements.empty()) return step.displacements;
    if (m_undeformed.empty()) AssignPrefaulted(m_undeformed, 3 * m.nodes.size(), 0.0);
    return m_undeformed;
}

bool Query::FailV(int status, const char* format, va_list args) {
    char buffer[400];
    vsnprintf(buffer, sizeof buffer, format, args);
    m_error = buffer;
    m_status = status;
    m_out = CompanionData();
    return false;
}

bool Query::FailWith(int status, const char* format, ...) {
    va_list args;
    va_start(args, format);
    FailV(status, format, args);
    va_end(args);
    return false;
}

bool Query::Fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    FailV(kUnknownParameter, format, args);
    va_end(args);
    return false;
}

bool Query::ResultStep() {
    if (StepCount() < 1) return FailWith(kUnknownStep, "Query %d: the file has no steps", m_code);
    if (m_step < 1 || m_step > StepCount())
        return FailWith(kUnknownStep, "Query %d: step %d is not in the file (steps 1 to %d)", m_code, m_step,
                        StepCount());
    return true;
}

bool Query::AnyStep() {
    const int last = std::max(StepCount(), 1);
    if (m_step < 1 || m_step > last)
        return FailWith(kUnknownStep, "Query %d: step %d is not in the file (steps 1 to %d)", m_code, m_step, last);
    return true;
}

// The component a result query asks for: the sub-result's component index
// (parameter 0) for an entry with sub-results; an entry without sub-results
// takes no parameters other than 0. With `allowAll`, an entry with
// sub-results asked without a parameter gives -1 (all components).
bool Query::Component(const CompanionResultEntry& r, int& component, bool allowAll) {
    const int subs = static_cast<int>(r.subResults.size());
    component = 0;
    if (subs > 0) {
        if (m_intCount < 1) {
            if (allowAll) {
                component = -1;
                return true;
            }
            return Fail("Query %d: result '%s' needs its sub-result as parameter", m_code, r.name.c_str());
        }
        if (I(0) < 0 || I(0) >= subs)
            return Fail("Query %d: result '%s' has no sub-result parameter %d", m_code, r.name.c_str(), I(0));
        component = I(0);
        for (int k = 1; k < m_intCount; ++k)
            if (I(k) != 0) return Fail("Query %d: unknown parameter %d = %d", m_code, k, I(k));
        return true;
    }
    for (int k = 0; k < m_intCount; ++k)
        if (I(k) != 0) return Fail("Query %d: unknown parameter %d = %d", m_code, k, I(k));
    return true;
}

bool Query::Values(int entry) {
    const CompanionResultEntry& r = m.results[static_cast<size_t>(entry)];
    int component = 0;
    if (!ResultStep() || !Component(r, component, false)) return false;
    const CompanionValues& values = m.steps[static_cast<size_t>(m_step - 1)].values[static_cast<size_t>(entry)];
    const size_t comps = static_cast<size_t>(r.Components());
    const size_t width = r.format == 1 ? 1 : 3;
    const std::vector<int>& enStart = m.ElementNodeStart();
    m_out.type = 2;
    AssignPrefaulted(m_out.reals, width * a.vertexNode.size(), kUndefinedValue);
    for (size_t v = 0; v < a.vertexNode.size(); ++v) {
        int item = 0;
        switch (r.mapping) {
            case kMapNode: item = a.vertexNode[v]; break;
            case kMapElement: item = a.vertexElement[v]; break;
            case kMapElementNode: item = enStart[static_cast<size_t>(a.vertexElement[v])] + a.vertexEnd[v] - 1; break;
        }
        const int at = values.Find(item);
        if (at < 0) continue;
        const double* d = &values.data[static_cast<size_t>(at) * comps];
        if (width == 1)
            m_out.reals[v] = d[component];
        else
            std::copy(d, d + 3, m_out.reals.begin() + static_cast<long>(3 * v));
    }
    return true;
}

// Widens [low, high] by the defined ones of `count` reals `stride` apart
// from `d`: four running bounds side by side, not one chain of compares.
// The bounds are those of one pass in order, a zero's sign included: a bound
// stays where a later value equals it, so a zero bound is the first zero.
void WidenOverColumn(const double* d, size_t count, size_t stride, double& low, double& high) {
    const double lowBefore = low, highBefore = high;
    double lows[4] = {low, low, low, low}, highs[4] = {high, high, high, high};
    size_t i = 0;
    for (; i + 4 <= count; i += 4)
        for (size_t k = 0; k < 4; ++k) {
            const double x = d[(i + k) * stride];
            const bool defined = std::fabs(x) <= kUndefinedLimit;
            lows[k] = defined && x < lows[k] ? x : lows[k];
            highs[k] = defined && highs[k] < x ? x : highs[k];
        }
    for (; i < count; ++i) {
        const double x = d[i * stride];
        const bool defined = std::fabs(x) <= kUndefinedLimit;
        lows[0] = defined && x < lows[0] ? x : lows[0];
        highs[0] = defined && highs[0] < x ? x : highs[0];
    }
    for (size_t k = 0; k < 4; ++k) {
        low = std::min(low, lows[k]);
        high = std::max(high, highs[k]);
    }
    // Side by side, the running bounds met the zeros out of order: -0 and 0
    // are equal, so a zero bound new here is the first zero of the column.
    if ((low == 0 && lowBefore != 0) || (high == 0 && highBefore != 0)) {
        size_t zero = 0;
        while (d[zero * stride] != 0) ++zero;
        if (low == 0 && lowBefore != 0) low = d[zero * stride];
        if (high == 0 && highBefore != 0) high = d[zero * stride];
    }
}

// Widens [low, high] by the defined values of one step's block of entry r:
// the vector lengths, component `component`, or every component (-1). A
// step that lists no values for the entry leaves them as they are.
void TakeRange(const CompanionResultEntry& r, int component, const CompanionValues& values, double& low, double& high) {
    if (values.items.empty()) return;
    const size_t comps = static_cast<size_t>(r.Components());
    if (r.format == 1 && (component >= 0 || comps == 1)) {
        // One column: a big step's in chunks on the threads.
        constexpr long long kChunkItems = 16384;
        const long long count = static_cast<long long>(values.items.size());
        const size_t column = component >= 0 ? static_cast<size_t>(component) : 0;
        const double* const d = values.data.data() + column;
        const int chunks = CompanionChunks(count, kChunkItems);
        if (chunks > 1) {
            std::vector<std::pair<double, double>> bounds(static_cast<size_t>(chunks), {low, high});
            if (CompanionShareOut(count, chunks, [&](int c, long long first, long long last) {
                    auto& b = bounds[static_cast<size_t>(c)];
                    WidenOverColumn(d + static_cast<size_t>(first) * comps, static_cast<size_t>(last - first), comps,
                                    b.first, b.second);
                })) {
                for (const auto& b : bounds) {
                    low = std::min(low, b.first);
                    high = std::max(high, b.second);
                }
                return;
            }
        }
        WidenOverColumn(d, values.items.size(), comps, low, high);
        return;
    }
    auto take = [&](double x) {
        if (std::fabs(x) > kUndefinedLimit) return;
        low = std::min(low, x);
        high = std::max(high, x);
    };
    for (size_t i = 0; i < values.items.size(); ++i) {
        const double* d = &values.data[i * comps];
        if (r.format != 1) {
            take(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        } else if (component >= 0) {
            take(d[component]);
        } else {
            for (size_t k = 0; k < comps; ++k) take(d[k]);
        }
    }
}

// Steps not read yet, other than the queried one, are read for their values
// (a few at a time on threads when a step's values are small) and dropped,
// so that the range over many steps keeps no more than the steps shown.
// Each step's bounds are taken on their own and merged in step order, so the
// range is that of one pass over the steps in order (a zero bound the first
// zero, -0 or 0), whichever steps were read before and on however many
// threads.
bool Query::Range(int entry) {
    const CompanionResultEntry& r = m.results[static_cast<size_t>(entry)];
    int component = 0;
    if (!AnyStep() || !Component(r, component, true)) return false;
    const auto key = std::make_pair(entry, component);
    auto known = m.valueRanges.find(key);
    if (known == m.valueRanges.end()) {
        // The queried step is read and kept, as for its values (the step a
        // caller shows first); the others are read for the range alone.
        if (m_step >= 1 && m_step <= StepCount() && !LoadCompanionSteps(m_file, m_step - 1, m_step - 1, m_error)) {
            m_status = kFileContent;
            m_out = CompanionData();
            return false;
        }
        std::vector<std::pair<double, double>> stepBounds(m.steps.size(), {kUndefinedValue, -kUndefinedValue});
        std::vector<int> unread;
        for (size_t i = 0; i < m.steps.size(); ++i) {
            if (m.steps[i].loaded)
                TakeRange(r, component, m.steps[i].values[static_cast<size_t>(entry)], stepBounds[i].first,
                          stepBounds[i].second);
            else
                unread.push_back(static_cast<int>(i));
        }
        if (!unread.empty() && !RangeOfUnread(r, entry, component, unread, stepBounds)) return false;
        double low = kUndefinedValue, high = -kUndefinedValue;
        for (const auto& b : stepBounds) {
            // An equal bound stays: of a -0 and a 0, the earlier step's.
            low = std::min(low, b.first);
            high = std::max(high, b.second);
        }
        if (low > high) low = high = kUndefinedValue;  // nothing defined
        known = m_file.valueRanges.emplace(key, std::make_pair(low, high)).first;
    }
    m_out.type = 2;
    m_out.reals = {known->second.first, known->second.second};
    return true;
}

// The bounds of the steps `unread` into their places of `stepBounds`.
bool Query::RangeOfUnread(const CompanionResultEntry& r, int entry, int component, const std::vector<int>& unread,
                          std::vector<std::pair<double, double>>& stepBounds) {
    // What a thread holds while it reads a step (the entry's values; the
    // displacements are passed over): at most kHeldBytes of it at once over
    // the threads, a few per cent of the model's arrays.
    constexpr size_t kHeldBytes = size_t(4) << 20;
    const size_t stepBytes = static_cast<size_t>(m.MappedItemCount(r.mapping)) *
                             (sizeof(int) + sizeof(double) * static_cast<size_t>(r.Components()));
    const size_t most = static_cast<size_t>(CompanionWorkerThreads());
    size_t threads = std::min({unread.size(), most, std::max<size_t>(1, kHeldBytes / std::max<size_t>(stepBytes, 1))});
    // Steps of the text form too big for every thread to hold one are read
    // one after another, each in pieces on every thread: parsing, not
    // reading the bytes, is what takes the time there.
    const bool inPieces = !m.binary && most > 1 && threads < std::min(unread.size(), most);
    if (inPieces) threads = 1;
    struct Worker {
        std::string error;
        int failedStep = -1;  // the step whose read failed
    };
    std::vector<Worker> workers(threads);
    std::atomic<size_t> next{0};
    std::atomic<bool> stop{false};
    auto work = [&](Worker& w) {
        // Steps side by side: each step's blocks read on its own thread alone.
        std::unique_ptr<CompanionSharedWork> share(threads > 1 ? new CompanionSharedWork : nullptr);
        CompanionStep read;
        for (size_t k = next++; k < unread.size() && !stop; k = next++) {
            if (!ReadCompanionStep(m_file, unread[k], read, false, w.error, inPieces)) {
                w.failedStep = unread[k];
                stop = true;
                return;
            }
            auto& b = stepBounds[static_cast<size_t>(unread[k])];
            TakeRange(r, component, read.values[static_cast<size_t>(entry)], b.first, b.second);
            // `read` keeps its arrays' room for the next step.
        }
    };
    std::vector<std::thread> running;
    try {
        for (size_t t = 1; t < threads; ++t) running.emplace_back(work, std::ref(workers[t]));
    } catch (const std::system_error&) {
        // Fewer threads: the ones started and this one take every step.
    }
    work(workers[0]);
    for (std::thread& t : running) t.join();
    // Of the broken steps the threads met, the lowest is named.
    const Worker* failed = nullptr;
    for (const Worker& w : workers)
        if (w.failedStep >= 0 && (!failed || w.failedStep < failed->failedStep)) failed = &w;
    if (failed) {
        m_error = failed->error;
        m_status = kFileContent;
        m_out = CompanionData();
        return false;
    }
    return true;
}

// The vectors `d` (three per node) of the surface vertices' nodes, as a
// query's answer.
void Query::VertexVectors(const std::vector<double>& d) {
    m_out.type = 2;
    ResizePrefaulted(m_out.reals, 3 * a.vertexNode.size());
    double* out = m_out.reals.data();
    for (int node : a.vertexNode) {
        const double* v = d.data() + 3 * static_cast<size_t>(node);
        *out++ = v[0];
        *out++ = v[1];
        *out++ = v[2];
    }
}

bool Query::Displacements() {
    if (!ResultStep()) return false;
    VertexVectors(StepDisplacements(m.steps[static_cast<size_t>(m_step - 1)]));
    return true;
}

bool Query::ModeShape() {
    if (m_intCount < 1) return Fail("Query %d: the mode number is missing", m_code);
    const int mode = I(0);
    if (mode < 1 || mode > static_cast<int>(m.modes.size()))
        return Fail("Query %d: mode %d is not in the file (%zu modes)", m_code, mode, m.modes.size());
    VertexVectors(m.modes[static_cast<size_t>(mode - 1)].shape);
    return true;
}

bool Query::MasterNodes() {
    if (!ResultStep()) return false;
    const std::vector<double>& d = StepDisplacements(m.steps[static_cast<size_t>(m_step - 1)]);
    m_out.type = 2;
    m_out.reals = d;
    return true;
}

bool Query::MasterElements() {
    if (!ResultStep()) return false;
    const std::vector<double>& d = StepDisplacements(m.steps[static_cast<size_t>(m_step - 1)]);
    m_out.type = 2;
    for (size_t i = 0; i < m.elements.size(); ++i) {
        const CompanionElement& e = m.elements[i];
        if (e.code == 0 || e.labelFlag == 0) continue;
        double sum[3] = {0, 0, 0};
        const int ends = e.code % 10;
        const int* nodes = m.ElementNodes(i);
        for (int k = 0; k < ends; ++k)
            for (size_t c = 0; c < 3; ++c) sum[c] += d[3 * static_cast<size_t>(nodes[k]) + c];
        for (double s : sum) m_out.reals.push_back(s / static_cast<double>(ends));
    }
    return true;
}

bool Query::ItemText(bool element) {
    if (m_intCount < 1) return Fail("Query %d: the ID is missing", m_code);
    const int id = I(0);
    const int index = element ? m.FindElement(id) : m.FindNode(id);
    if (index < 0) return Fail("Query %d: unknown %s %d", m_code, element ? "element" : "node", id);
    const auto& texts = element ? m.elementTexts : m.nodeTexts;
    for (const auto& t : texts) {
        if (t.first == index) {
            m_out.type = 3;
            m_out.chars = t.second;
            return true;
        }
    }
    return Fail("Query %d: no verification text for %s %d", m_code, element ? "element" : "node", id);
}

bool Query::VerificationText() {
    if (!AnyStep()) return false;
    const int entry = I(0);
    if (entry < 1 || entry > static_cast<int>(m.verifyItems.size()))
        return Fail("Query %d: verification item %d is not in the file", m_code, entry);
    const CompanionVerifyItem& v = m.verifyItems[static_cast<size_t>(entry - 1)];
    if (!v.hasText) return Fail("Query %d: verification item %d has no text", m_code, entry);
    const bool nodeItem = v.code % 10 == 1;
    for (size_t k = 0; k < v.parameterKinds.size(); ++k) {
        const int value = I(static_cast<int>(k) + 1);
        // A degree of freedom, end or group of -1 is not given: the text
        // covers all of them.
        if (v.parameterKinds[k] != 1 && value == -1) continue;
        switch (v.parameterKinds[k]) {
            case 1:
                if ((nodeItem ? m.FindNode(value) : m.FindElement(value)) < 0)
                    return Fail("Query %d: unknown %s %d", m_code, nodeItem ? "node" : "element", value);
                break;
            case 2:
                if (value < 1 || value > 6) return Fail("Query %d: degree of freedom %d is not 1 to 6", m_code, value);
                break;
            default:
                if (value < 1) return Fail("Query %d: parameter %zu must be positive, got %d", m_code, k + 1, value);
                break;
        }
    }
    // Placeholders: {step} and {p1} to {p8}.
    std::string text;
    const std::string& t = v.text;
    for (size_t i = 0; i < t.size();) {
        if (t.compare(i, 6, "{step}") == 0) {
            text += std::to_string(m_step);
            i += 6;
        } else if (i + 3 < t.size() && t[i] == '{' && t[i + 1] == 'p' && t[i + 2] >= '1' && t[i + 2] <= '8' &&
                   t[i + 3] == '}') {
            const int k = t[i + 2] - '0';
            const bool notGiven = static_cast<size_t>(k) <= v.parameterKinds.size() &&
                                  v.parameterKinds[static_cast<size_t>(k - 1)] != 1 && I(k) == -1;
            text += notGiven ? std::string("all") : std::to_string(I(k));
            i += 4;
        } else {
            text += t[i++];
        }
    }
    m_out.type = 3;
    m_out.chars = text;
    return true;
}

// The series of the history item described in integer slots `slot` (item)
// and slot + 1 ... (its parameters): one value per step.
bool Query::History(int slot, std::vector<double>& values) {
    const int item = I(slot);
    if (item < 1 || item > static_cast<int>(m.plotItems.size()))
        return Fail("Query %d: plot item %d is not in the file", m_code, item);
    const CompanionPlotItem& p = m.plotItems[static_cast<size_t>(item - 1)];
    const int kind = p.Kind();
    if (kind != 1 && kind != 2 && kind != 3 && kind != 7)
        return Fail("Query %d: plot item %d is not a history item", m_code, item);
    std::vector<int> params;
    for (size_t k = 0; k < p.parameterKinds.size(); ++k) params.push_back(I(slot + 1 + static_cast<int>(k)));
    for (const CompanionHistory& h : m.histories) {
        if (h.item == item - 1 && h.parameters == params) {
            values = h.values;
            return true;
        }
    }
    // A node item with a node and a degree of freedom follows the node's
    // displacement.
    int node = -1, dof = 0;
    for (size_t k = 0; k < p.parameterKinds.size(); ++k) {
        if (p.parameterKinds[k] == 1) node = m.FindNode(params[k]);
        if (p.parameterKinds[k] == 2) dof = params[k];
    }
    if (kind == 1 && node >= 0 && dof >= 1 && dof <= 3) {
        values.clear();
        for (const CompanionStep& s : m.steps)
            values.push_back(StepDisplacements(s)[3 * static_cast<size_t>(node) + static_cast<size_t>(dof - 1)]);
        return true;
    }
    return Fail("Query %d: no history data for plot item %d with these parameters", m_code, item);
}

// The curve set of `item` with `key` for `step`, a set given for every step
// (step 0) when there is none for the step itself.
const CompanionCurveSet* Query::FindCurves(int item, const int key[4], int step) const {
    const CompanionCurveSet* any = nullptr;
    for (const CompanionCurveSet& c : m.curveSets) {
        if (c.item != item || !std::equal(key, key + 4, c.key)) continue;
        if (c.step == step) return &c;
        if (c.step == 0) any = &c;
    }
    return any;
}

// Curve layout: curve count n, n + 1 start positions (1-based, within the
// same array, the last one past the end), then the (x, y) pairs.
void Query::AppendCurves(const CompanionCurveSet& set) {
    const size_t n = set.curves.size();
    m_out.reals.push_back(static_cast<double>(n));
    size_t position = n + 3;  // the first pair follows the header
    m_out.reals.push_back(static_cast<double>(position));
    for (const auto& c : set.curves) {
        position += c.size();
        m_out.reals.push_back(static_cast<double>(position));
    }
    for (const auto& c : set.curves) m_out.reals.insert(m_out.reals.end(), c.begin(), c.end());
}

bool Query::PlotData() {
    const int item = I(0);
    if (item < 1 || item > static_cast<int>(m.plotItems.size()))
        return Fail("Query %d: plot item %d is not in the file", m_code, item);
    const int kind = m.plotItems[static_cast<size_t>(item - 1)].Kind();
    m_out.type = 2;
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 7: {
            if (StepCount() < 1) return FailWith(kUnknownStep, "Query %d: the file has no steps", m_code);
            std::vector<double> x, y;
            if (!History(0, x) || !History(10, y)) return false;
            m_out.type = 2;
            for (size_t i = 0; i < x.size(); ++i) {
                m_out.reals.push_back(x[i]);
                m_out.reals.push_back(y[i]);
            }
            return true;
        }
        case 5: {
            if (I(1) != 1 && I(1) != 2) return Fail("Query %d: parameter 1 must be 1 (time) or 2 (frequency)", m_code);
            const bool frequency = I(1) == 2;
            for (const CompanionDynamic& d : m.dynamics) {
                if (d.item == item - 1 && d.frequency == frequency) {
                    m_out.reals = d.pairs;
                    return true;
                }
            }
            return Fail("Query %d: plot item %d has no %s data", m_code, item, frequency ? "frequency" : "time");
        }
        case 6:
        case 4: {
            if (!AnyStep()) return false;
            int key[4] = {I(1), I(2), 0, 0};
            if (kind == 6) {
                key[2] = I(3);
                key[3] = I(13);
            }
            const CompanionCurveSet* set = FindCurves(item - 1, key, m_step);
            if (!set)
                return Fail("Query %d: no curves of plot item %d for ID %d at step %d", m_code, item, I(1), m_step);
            AppendCurves(*set);
            return true;
        }
        default: return Fail("Query %d: plot item %d has no plot data", m_code, item);
    }
}

bool Query::PlotRanges() {
    if (!AnyStep()) return false;
    const int item = I(0);
    if (item < 1 || item > static_cast<int>(m.plotItems.size()))
        return Fail("Query %d: plot item %d is not in the file", m_code, item);
    const int kind = m.plotItems[static_cast<size_t>(item - 1)].Kind();
    if (kind != 4 && kind != 6) return Fail("Query %d: plot item %d has no plot ranges", m_code, item);
    // X from the curves of the X key, Y from those of the Y key, over every
    // step.
    int xKey[4] = {I(1), I(2), 0, 0}, yKey[4] = {I(1), I(12), 0, 0};
    if (kind == 6) {
        xKey[2] = yKey[2] = I(3);
        xKey[3] = yKey[3] = I(13);
        yKey[1] = I(2);
    }
    double r[4] = {kUndefinedValue, -kUndefinedValue, kUndefinedValue, -kUndefinedValue};
    bool foundX = false, foundY = false;
    for (const CompanionCurveSet& c : m.curveSets) {
        if (c.item != item - 1) continue;
        const bool isX = std::equal(xKey, xKey + 4, c.key), isY = std::equal(yKey, yKey + 4, c.key);
        foundX |= isX;
        foundY |= isY;
        for (const auto& curve : c.curves) {
            for (size_t i = 0; i + 1 < curve.size(); i += 2) {
                if (isX) {
                    r[0] = std::min(r[0], curve[i]);
                    r[1] = std::max(r[1], curve[i]);
                }
                if (isY) {
                    r[2] = std::min(r[2], curve[i + 1]);
                    r[3] = std::max(r[3], curve[i + 1]);
                }
            }
        }
    }
    if (!foundX || !foundY) return Fail("Query %d: no curves of plot item %d for ID %d", m_code, item, I(1));
    for (int k = 0; k < 4; k += 2)
        if (r[k] > r[k + 1]) r[k] = r[k + 1] = 0.0;  // only empty curves
    m_out.reals.assign(r, r + 4);
    m_out.type = 2;
    if (kind == 4) {
        m_out.type = 23;
        std::string x, y;
        for (const CompanionAxisTitles& t : m.axisTitles) {
            if (t.item == item - 1) {
                x = t.x;
                y = t.y;
            }
        }
        m_out.chars = x + "\n" + y;
    }
    return true;
}

bool Query::Run() {
    m_out = CompanionData();
    if (m_intCount < 0) return Fail("Query %d: negative parameter count %d", m_code, m_intCount);
    const int entries = static_cast<int>(m.results.size());
    if (m_code >= kFirstResultCode && m_code < kFirstResultCode + 2 * entries) {
        const int entry = (m_code - kFirstResultCode) / 2;
        return (m_code - kFirstResultCode) % 2 == 0 ? Values(entry) : Range(entry);
    }
    switch (m_code) {
        case kQueryPlotData: return PlotData();
        case kQueryPlotRanges: return PlotRanges();
        case kQueryVerificationText: return VerificationText();
        case kQueryElementVerification: return ItemText(true);
        case kQueryNodeVerification: return ItemText(false);
        case kQueryMasterNodeDispl: return MasterNodes();
        case kQueryMasterElementDispl: return MasterElements();
        case kQueryEigenPeriods:
            m_out.type = 2;
            for (const CompanionMode& mode : m.modes) m_out.reals.push_back(mode.period);
            return true;
        case kQueryHeading:
            m_out.type = 3;
            for (size_t i = 0; i < m.heading.size(); ++i) {
                if (i > 0) m_out.chars += '\n';
                m_out.chars += m.heading[i];
            }
            return true;
        case kQueryDisplacements: return Displacements();
        case kQueryModeShapes: return ModeShape();
        default: return FailWith(kUnknownCode, "Unknown query code %d", m_code);
    }
}

}  // namespace

bool ServesFileQuery(const CompanionFile& file, int code) {
    switch (code) {
        case kQueryPlotData:
        case kQueryPlotRanges:
        case kQueryVerificationText:
        case kQueryElementVerification:
        case kQueryNodeVerification:
        case kQueryMasterNodeDispl:
        case kQueryMasterElementDispl:
        case kQueryEigenPeriods:
        case kQueryHeading:
        case kQueryDisplacements:
        case kQueryModeShapes: return true;
        default: return code >= kFirstResultCode && code < kFirstResultCode + 2 * static_cast<int>(file.results.size());
    }
}

int PrepareFileQuery(CompanionFileData& data, int code, int step, const int* ints, int intCount, CompanionData& out,
                     std::string& error) {
    // Steps are read when first asked for: the queried step for values,
    // displacements and master items, every step for plot data; the range
    // codes read the steps not read yet themselves and keep none of them.
    const int entries = static_cast<int>(data.file.results.size());
    const bool resultCode = code >= kFirstResultCode && code < kFirstResultCode + 2 * entries;
    const bool rangeCode = resultCode && (code - kFirstResultCode) % 2 == 1;
    int first = -1, last = -1;
    if (rangeCode) {
        // read by the query
    } else if (code == kQueryPlotData || code == kQueryPlotRanges) {
        first = 0;
        last = static_cast<int>(data.file.steps.size()) - 1;
    } else if (resultCode || code == kQueryDisplacements || code == kQueryMasterNodeDispl ||
               code == kQueryMasterElementDispl) {
        first = last = step - 1;
    }
    if (last >= 0 && !LoadCompanionSteps(data.file, first, last, error)) {
        out = CompanionData();
        return kFileContent;
    }
    Query query(data, data.file, code, step, ints, intCount, out, error);
    return query.Run() ? kOk : query.Status();
}

int FilePresentationFormat(const CompanionFile& file, int code) {
    const int entries = static_cast<int>(file.results.size());
    if (code < kFirstResultCode || code >= kFirstResultCode + 2 * entries) return 0;
    if ((code - kFirstResultCode) % 2 != 0) return 0;
    return file.results[static_cast<size_t>((code - kFirstResultCode) / 2)].format;
}

}  // namespace vorncompanion
