// Fixtures and helpers shared by the document tests.
#pragma once

#include <string>
#include <vector>

#include "KDSProject.h"
#include "VTOArray.h"

namespace documenttest {

// The companion library's fixtures and the document's own.
inline const std::string kTwoElements = std::string(VORN_COMPANION_FIXTURES) + "/two-elements.raf";
inline const std::string kPlateAndBeam = std::string(VORN_COMPANION_FIXTURES) + "/plate-and-beam.fem";
inline const std::string kWorkSetModel = std::string(VORN_DOCUMENT_FIXTURES) + "/work-set.raf";

// The message of the project's last error.
inline std::string Message(KDSProject& project)
{
    VTError error;
    project.GetError(error, false);
    return error.GetMessage().GetStr();
}

// The items of an integer array.
inline std::vector<int> Ints(const VTIntArray& a)
{
    std::vector<int> v;
    for (int i = 0; i < a.GetNumItems(); ++i) v.push_back(a[i]);
    return v;
}

}  // namespace documenttest
