// Query-code handlers: VornExecute hands one code, step and parameter set to
// the handler that serves the code, which prepares its data (type 2, 3 or 23
// with its values). Handlers register themselves from their own source file:
//
//     static int PrepareHeading(Session& s, const QueryRequest& r, PreparedData& out,
//                               CompanionError& error) { ... }
//     static const QueryRegistration headingQuery({"heading", 147, nullptr, PrepareHeading, nullptr});
//
// A handler either fills `out` and returns kOk, or fills `error` (status,
// text) and returns its status; `out` is then discarded. It refuses codes,
// steps, modes and parameters it does not know; it never answers them with
// data of another request.
#pragma once

#include "CompanionSession.h"

namespace vorncompanion {

struct QueryRequest {
    int code = 0;
    int step = 0;
    const int* ints = nullptr;  // intCount entries (0 to kMaxQueryParameters)
    int intCount = 0;
    const double* reals = nullptr;  // realCount entries
    int realCount = 0;
};

// VornExecute refuses parameter counts outside 0 to this.
constexpr int kMaxQueryParameters = 64;

using QueryMatch = bool (*)(const Session& session, int code);
using QueryPrepare = int (*)(Session& session, const QueryRequest& request, PreparedData& out,
                             CompanionError& error);
// Presentation format of a result code: 1 scalar, 2 or 3 vector, 0 when the
// handler serves the code but it is no result code.
using QueryPresentation = int (*)(const Session& session, int code);

struct QueryHandler {
    const char* name;    // for the call log and messages
    int code;            // the code served; 0 when `matches` decides
    QueryMatch matches;  // for codes that depend on the open model; may be null
    QueryPrepare prepare;
    QueryPresentation presentation;  // may be null (answers 0)
};

class QueryRegistration {
public:
    explicit QueryRegistration(const QueryHandler& handler);
};

// The handler for `code` in this state: the test override when it accepts
// the code, then handlers with a fixed code, in registration order, then those
// whose `matches` accepts it. Null when none.
const QueryHandler* FindQueryHandler(const Session& session, int code);

// Tests answer codes with canned data through a handler asked before every
// registered one (null removes it).
void SetTestQueryHandler(const QueryHandler* handler);

}  // namespace vorncompanion
