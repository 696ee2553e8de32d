// The record kept by the application's classes that stand in for ones not
// written yet (the command catalogue, the wizard help, the utility
// descriptions, the file command module's opening): each logs its calls here
// and answers with what a test asked for, else with its default.
#pragma once

#include <string>
#include <vector>

namespace KDSStandInLog {

// Appends one call, "Class::Operation argument"; past 8192 calls the oldest
// half is dropped.
void Record(const std::string& call);
const std::vector<std::string>& GetCalls();
// Forgets the calls and every answer.
void Reset();

// The next calls of `operation` ("Class::Operation") fail with the text.
void SetFailure(const std::string& operation, const std::string& errorText);
// True, with the text, when `operation` is set to fail.
bool GetFailure(const std::string& operation, std::string* errorText);
// The int that `operation` answers; `defaultValue` unless one was set.
void SetAnswer(const std::string& operation, int value);
int GetAnswer(const std::string& operation, int defaultValue);

}  // namespace KDSStandInLog
