/*
 * Passes each call to the single receiver held in a file-level pointer, or answers with the
 * defaults when none is installed.
 */
#include "KDSStandInLog.h"

namespace {
KDSStandInLog::Receiver* g_pReceiver = nullptr;
}

void KDSStandInLog::SetReceiver(Receiver* receiver) { g_pReceiver = receiver; }

void KDSStandInLog::Record(const std::string& call) {
    if (g_pReceiver) g_pReceiver->Record(call);
}

bool KDSStandInLog::GetFailure(const std::string& operation, std::string* errorText) {
    // Without a receiver, no operation fails.
    return g_pReceiver && g_pReceiver->GetFailure(operation, errorText);
}

int KDSStandInLog::GetAnswer(const std::string& operation, int defaultValue) {
    return g_pReceiver ? g_pReceiver->GetAnswer(operation, defaultValue) : defaultValue;
}
