// Helpers shared by the data-model tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "ConsoleCapture.h"
#include "VTOAlloc.h"
#include "VTOArray.h"
#include "VTONodes.h"
#include "VTOObject.h"
#include "VTOTrace.h"
#include "VTOVector.h"

namespace datatest {

// Collects what the engine writes to the console (trace lines, error blocks)
// while it lives; also keeps failure tests' error blocks off the console.
using ConsoleCapture = vorntest::ConsoleCapture;

// Makes allocations fail on purpose: after `skip` successful ones, the next
// `count` fail, for the life of the object.
class AllocFailures {
public:
    AllocFailures(int count, int skip = 0) {
        VTCheckOutOfMemory(true);
        VTTestSetAllocFailures(count, skip);
    }
    ~AllocFailures() { VTTestSetAllocFailures(0); }
    AllocFailures(const AllocFailures&) = delete;
    AllocFailures& operator=(const AllocFailures&) = delete;
};

// A test with error logging on and the allocation-failed flag clear, both
// put back afterwards.
class ErrorLoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_logging = VTGetErrorLogging();
        VTSetErrorLogging(true);
        VTCheckOutOfMemory(true);
    }
    void TearDown() override {
        VTTestSetAllocFailures(0);
        VTSetErrorLogging(m_logging);
        VTCheckOutOfMemory(true);
    }

private:
    bool m_logging = true;
};

// Compares two points coordinate by coordinate.
inline void ExpectNear(const VTVector& a, const VTVector& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A node set without IDs at the given positions (counted: the caller or its
// owner releases it).
inline VTNodes* MakeNodes(std::initializer_list<VTVector> positions) {
    VTNodes* nodes = new VTNodes(false, false);
    for (const VTVector& p : positions) nodes->AddNode(p);
    return nodes;
}

// The items of an integer array (none for no array).
inline std::vector<int> Values(const VTIntArray& a) {
    return std::vector<int>(a.GetData(), a.GetData() + a.GetNumItems());
}

inline std::vector<int> Values(const VTIntArray* array) {
    if (!array) return {};
    return std::vector<int>(array->GetData(), array->GetData() + array->GetNumItems());
}

}  // namespace datatest
