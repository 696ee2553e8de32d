/*
 * Keeps the query handlers in one list that each QueryRegistration object appends to when it is
 * constructed. FindQueryHandler picks a handler for a code: the test override comes first, then
 * handlers with a fixed code, then handlers that rely only on their matcher.
 */
#include "CompanionQueries.h"

#include <vector>

namespace vorncompanion {

namespace {

// Filled during static initialisation by the handlers' registrations.
std::vector<QueryHandler>& Handlers() {
    // A function-local static is built on first use, so the list exists before any registration in
    // another file runs.
    static std::vector<QueryHandler> handlers;
    return handlers;
}

const QueryHandler*& TestHandler() {
    static const QueryHandler* handler = nullptr;
    return handler;
}

}  // namespace

void SetTestQueryHandler(const QueryHandler* handler) { TestHandler() = handler; }

QueryRegistration::QueryRegistration(const QueryHandler& handler) { Handlers().push_back(handler); }

const QueryHandler* FindQueryHandler(const Session& session, int code) {
    const QueryHandler* test = TestHandler();
    if (test && test->matches && test->matches(session, code))
        return test;
    // A fixed-code handler whose matcher refuses the session does not end the search; the next
    // handler with that code, or a matcher-only one, may still serve it.
    for (const QueryHandler& handler : Handlers())
        if (handler.code != 0 && handler.code == code && (!handler.matches || handler.matches(session, code)))
            return &handler;
    for (const QueryHandler& handler : Handlers())
        if (handler.code == 0 && handler.matches && handler.matches(session, code))
            return &handler;
    return nullptr;
}

}  // namespace vorncompanion
