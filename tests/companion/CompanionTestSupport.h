// Helpers of the companion library's tests: fixture paths and a read model
// with its delivered arrays.
#pragma once

#include <string>

#include "CompanionFile.h"
#include "CompanionFileQueries.h"
#include "CompanionResultFile.h"

namespace formattest {

inline std::string SourcePath(const std::string& relative) { return std::string(VORN_SOURCE_DIR) + "/" + relative; }
inline std::string FixturePath(const std::string& name) { return SourcePath("tests/companion/fixtures/" + name); }
inline std::string SamplePath() { return SourcePath("samples/beam-frame.raf"); }

// A read file with its delivered arrays, as an open of the library keeps it.
struct OpenModel {
    vorncompanion::CompanionFileData data;
    vorncompanion::CompanionModel arrays;
    vorncompanion::CompanionError failure;
    std::string error;  // the message of the last failure

    bool Read(const std::string& path)
    {
        return Done(vorncompanion::ReadCompanionResultFile(path, data.file, failure));
    }
    bool Parse(const std::string& text)
    {
        return Done(vorncompanion::ParseCompanionText(text.data(), text.size(), "test.raf", data.file, failure));
    }
    int Query(int code, int step, std::vector<int> ints, vorncompanion::CompanionData& out)
    {
        return vorncompanion::PrepareFileQuery(data, code, step, ints.empty() ? nullptr : ints.data(),
                                               static_cast<int>(ints.size()), out, error);
    }

private:
    bool Done(bool read)
    {
        if (!read) {
            error = failure.file + ", line " + std::to_string(failure.line) + ": " + failure.text;
            return false;
        }
        return vorncompanion::BuildCompanionArrays(data.file, arrays, data.surface, error);
    }
};

}  // namespace formattest
