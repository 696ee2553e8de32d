/*
 * Maps status codes to message text, formats read errors and fills prepared data, and keeps one
 * process-wide registry of sessions tied to caller work areas. Create writes a four-int header
 * into a work area (marker, layout, handle, check value), and Find checks it to return the
 * matching live session. The check value mixes the handle with a per-process secret, so a header
 * from another run fails the check. ReleaseAt drops the session a header names and any session
 * whose area overlaps the given range; Create calls it first, so one area never backs two
 * sessions.
 */
#include "CompanionSession.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>

namespace vorncompanion {

// Codes not listed give an empty string rather than a general message.
const char* StatusText(int status) {
    switch (status) {
    case kNullArgument: return "Null argument";
    case kNoHeader: return "Work area not opened";
    case kStaleHeader: return "Work area state released";
    case kForeignHeader: return "Work area header not recognised";
    case kBadUnits: return "Bad work-area size";
    case kBadPath: return "Bad path";
    case kCannotOpenFile: return "Cannot open file";
    case kUnknownFormat: return "Unknown file format";
    case kFileContent: return "Error in file";
    case kBadModel: return "Inconsistent model";
    case kNothingPrepared: return "No data prepared";
    case kOtherCode: return "Data prepared for another code";
    case kCountMismatch: return "Count mismatch";
    case kBufferTooShort: return "Buffer too short";
    case kWrongType: return "Wrong data type";
    case kUnknownCode: return "Unknown code";
    case kUnknownStep: return "Unknown step";
    case kUnknownParameter: return "Unknown parameter";
    case kWrongState: return "Wrong kind of work area";
    case kCallOrder: return "Call out of order";
    case kUnknownRequest: return "Unknown request";
    case kCommandSyntax: return "Command error";
    case kWriteFailed: return "Write failed";
    case kNoWriter: return "Writing not available";
    case kOutOfMemory: return "Out of memory";
    default: return "";
    }
}

std::string CompanionError::Message() const {
    std::string message = text;
    if (!file.empty()) {
        message += " (file '" + file + "'";
        if (line > 0)
            message += ", line " + std::to_string(line);
        message += ")";
    } else if (line > 0) {
        message += " (line " + std::to_string(line) + ")";
    }
    return message;
}

// Clear runs first so nothing from an earlier fill remains; across these three setters type 2
// marks reals only, 3 chars only and 23 both.
void PreparedData::SetReals(int theCode, std::vector<double> values) {
    Clear();
    valid = true;
    code = theCode;
    type = 2;
    reals = std::move(values);
}

void PreparedData::SetChars(int theCode, std::string text) {
    Clear();
    valid = true;
    code = theCode;
    type = 3;
    chars = std::move(text);
}

void PreparedData::SetMixed(int theCode, std::vector<double> values, std::string text) {
    Clear();
    valid = true;
    code = theCode;
    type = 23;
    reals = std::move(values);
    chars = std::move(text);
}

// Both sizes are widened before adding, and mixed data counts its reals and its chars together.
long long PreparedData::Count() const {
    return static_cast<long long>(reals.size()) + static_cast<long long>(chars.size());
}

Registry& Registry::Instance() {
    static Registry registry;
    return registry;
}

Registry::Registry() {
    // The check value ties a header to this process, so a header copied from
    // another run or written by other code is not taken for one of ours.
    uint32_t drawn = 0;
    try {
        std::random_device device;
        drawn = device();
    } catch (...) {
        // No random source: the clock alone still ties headers to this run.
    }
    m_secret = drawn ^ static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The secret is kept nonzero.
    if (m_secret == 0)
        m_secret = 0x9E3779B9u;
}

// The result is the same for a given handle throughout the process: the handle is multiplied,
// XORed with the secret, then shifted and multiplied to spread its bits.
int32_t Registry::CheckValue(int32_t handle) const {
    uint32_t x = static_cast<uint32_t>(handle) * 0x9E3779B1u ^ m_secret;
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    return static_cast<int32_t>(x);
}

// The checks run in order (null, marker, layout/handle/check value, live session), so a
// well-formed header whose session was released or evicted gives kStaleHeader, not kForeignHeader.
Lookup Registry::Find(const int* iwa) {
    Lookup result;
    if (!iwa) {
        result.status = kNullArgument;
        return result;
    }
    if (iwa[0] != kHeaderMarker) {
        result.status = kNoHeader;
        return result;
    }
    const int32_t handle = iwa[2];
    if (iwa[1] != kHeaderLayout || handle <= 0 || iwa[3] != CheckValue(handle)) {
        result.status = kForeignHeader;
        return result;
    }
    for (auto& session : m_sessions)
        if (session->handle == handle) {
            // Records the address the header was last found at; ReleaseAt's overlap test uses this
            // address.
            session->area = iwa;
            result.session = session.get();
            return result;
        }
    result.status = kStaleHeader;
    return result;
}

Session& Registry::Create(int* iwa, SessionKind kind) {
    ReleaseAt(iwa, 0);
    // The oldest sessions sit at the front and are evicted first once kMaxLiveStates are live;
    // their headers then give kStaleHeader.
    while (static_cast<int>(m_sessions.size()) >= kMaxLiveStates)
        m_sessions.erase(m_sessions.begin());
    auto session = std::make_unique<Session>();
    session->handle = m_nextHandle;
    session->kind = kind;
    session->area = iwa;
    // Wraps from INT32_MAX back to 1, keeping handles positive as Find requires.
    m_nextHandle = m_nextHandle == INT32_MAX ? 1 : m_nextHandle + 1;
    iwa[0] = kHeaderMarker;
    iwa[1] = kHeaderLayout;
    iwa[2] = session->handle;
    iwa[3] = CheckValue(session->handle);
    m_sessions.push_back(std::move(session));
    return *m_sessions.back();
}

namespace {

// The bytes [first, last) of a work area of `units` million words at
// `area`, its header alone when `units` is below 1.
void AreaBytes(const int* area, int units, uintptr_t& first, uintptr_t& last) {
    // Example: units 2 gives 2,000,000 words, 8,000,000 bytes with a 4-byte int; the end is
    // clamped to UINTPTR_MAX instead of wrapping.
    const uint64_t words = units < 1 ? uint64_t(kHeaderWords) : uint64_t(units) * 1000000u;
    first = reinterpret_cast<uintptr_t>(area);
    const uint64_t bytes = words * sizeof(int);
    last = first > UINTPTR_MAX - bytes ? UINTPTR_MAX : first + static_cast<uintptr_t>(bytes);
}

}  // namespace

void Registry::ReleaseAt(const int* iwa, int units) {
    const Lookup named = Find(iwa);
    // Stays 0 when iwa names no live session, so only the overlap test then removes sessions.
    const int32_t handle = named.session ? named.session->handle : 0;
    uintptr_t first = 0, last = 0;
    AreaBytes(iwa, units, first, last);
    m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                    [first, last, handle](const std::unique_ptr<Session>& s) {
                                        uintptr_t from = 0, to = 0;
                                        AreaBytes(s->area, s->units, from, to);
                                        // Half-open ranges [first, last) and [from, to) overlap
                                        // exactly when from < last and first < to; sessions with
                                        // no area are matched by handle alone.
                                        return s->handle == handle || (s->area && from < last && first < to);
                                    }),
                     m_sessions.end());
}

// Removes by handle only, with no overlap test on the work area.
void Registry::Release(int32_t handle) {
    m_sessions.erase(std::remove_if(m_sessions.begin(), m_sessions.end(),
                                    [handle](const std::unique_ptr<Session>& s) { return s->handle == handle; }),
                     m_sessions.end());
}

void Registry::ReleaseAll() {
    m_sessions.clear();
    // Also clears the process-wide error.
    globalError = CompanionError();
}

}  // namespace vorncompanion
