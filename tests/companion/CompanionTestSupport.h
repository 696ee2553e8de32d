// Helpers of the companion library's tests: fixture paths and a read model
// with its delivered arrays.
#pragma once

#include <string>

#include "CompanionModel.h"
#include "CompanionQueries.h"
#include "CompanionResultFile.h"

namespace companiontest {

inline std::string SourcePath(const std::string& relative) { return std::string(VORN_SOURCE_DIR) + "/" + relative; }
inline std::string FixturePath(const std::string& name) { return SourcePath("tests/companion/fixtures/" + name); }
inline std::string SamplePath() { return SourcePath("samples/beam-frame.raf"); }

struct OpenModel {
    companion::CompanionModel model;
    companion::CompanionModelArrays arrays;
    std::string error;

    bool Read(const std::string& path)
    {
        return companion::ReadCompanionResultFile(path, model, error) &&
               companion::BuildCompanionArrays(model, arrays, error);
    }
    bool Parse(const std::string& text)
    {
        return companion::ParseCompanionText(text.data(), text.size(), "test.raf", model, error) &&
               companion::BuildCompanionArrays(model, arrays, error);
    }
    bool Query(int code, int step, std::initializer_list<int> ints, companion::CompanionData& out)
    {
        std::vector<int> p(ints);
        return companion::PrepareCompanionQuery(model, arrays, code, step, p.empty() ? nullptr : p.data(),
                                                static_cast<int>(p.size()), nullptr, 0, out, error);
    }
};

}  // namespace companiontest
