#include "KDSStandInLog.h"

#include <map>

namespace {

struct StandInState {
    std::vector<std::string> calls;
    std::map<std::string, std::string> failures;
    std::map<std::string, int> answers;
};

StandInState& State() {
    static StandInState state;
    return state;
}

}  // namespace

void KDSStandInLog::Record(const std::string& call) {
    // The refresh of the toolbar runs after nearly every user event: the
    // log keeps its newest calls only.
    std::vector<std::string>& calls = State().calls;
    if (calls.size() >= 8192) calls.erase(calls.begin(), calls.begin() + 4096);
    calls.push_back(call);
}

const std::vector<std::string>& KDSStandInLog::GetCalls() { return State().calls; }

void KDSStandInLog::Reset() {
    State().calls.clear();
    State().failures.clear();
    State().answers.clear();
}

void KDSStandInLog::SetFailure(const std::string& operation, const std::string& errorText) {
    State().failures[operation] = errorText;
}

bool KDSStandInLog::GetFailure(const std::string& operation, std::string* errorText) {
    const auto found = State().failures.find(operation);
    if (found == State().failures.end()) return false;
    if (errorText) *errorText = found->second;
    return true;
}

void KDSStandInLog::SetAnswer(const std::string& operation, int value) { State().answers[operation] = value; }

int KDSStandInLog::GetAnswer(const std::string& operation, int defaultValue) {
    const auto found = State().answers.find(operation);
    return found == State().answers.end() ? defaultValue : found->second;
}
