// One run of the result-format reader on arbitrary bytes: whatever the input,
// the reader returns without a fault; an accepted file gives arrays that pass
// the validator and answers every query code without a fault.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CompanionArraysValidator.h"
#include "CompanionFile.h"
#include "CompanionFileQueries.h"
#include "CompanionResultFile.h"

namespace formattest {

// Returns false (after printing the problems) when an accepted input breaks
// an invariant.
inline bool RunCompanionReaderOnce(const unsigned char* bytes, size_t size)
{
    using namespace vorncompanion;
    CompanionFileData data;
    CompanionError error;
    if (!ParseCompanionText(reinterpret_cast<const char*>(bytes), size, "fuzz.raf", data.file, error)) {
        if (error.text.empty() || error.status >= 0) {
            std::fprintf(stderr, "refused without a message or status\n");
            return false;
        }
        return true;
    }
    CompanionModel model;
    std::string problem;
    if (!BuildCompanionArrays(data.file, model, data.surface, problem)) return true;
    const std::string problems = vorntest::CompanionArrayProblems(model);
    if (!problems.empty() || !model.CheckShape().empty()) {
        std::fprintf(stderr, "accepted input breaks invariants:\n%s%s\n", problems.c_str(),
                     model.CheckShape().c_str());
        return false;
    }
    std::vector<int> codes = {1, 2, 3, 4, 111, 112, 118, 119, 123, 147, 202, 238};
    for (int e = 0; e < model.resultEntryCount; ++e) {
        codes.push_back(ResultValueCode(e));
        codes.push_back(ResultRangeCode(e));
    }
    const std::vector<std::vector<int>> parameterSets = {
        {}, {0}, {1}, {1, 1, 1}, {2, 10, 2, 1, 0, 0, 0, 0, 0, 0, 2, 10, 2, 2}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 5, 2}};
    for (int code : codes) {
        for (int step = 0; step <= model.stepCount + 1; ++step) {
            for (const auto& ints : parameterSets) {
                CompanionData out;
                std::string text;
                const int status = PrepareFileQuery(data, code, step, ints.empty() ? nullptr : ints.data(),
                                                    static_cast<int>(ints.size()), out, text);
                if (status < 0 && text.empty()) {
                    std::fprintf(stderr, "query %d refused without a message\n", code);
                    return false;
                }
            }
        }
    }
    return true;
}

}  // namespace formattest
