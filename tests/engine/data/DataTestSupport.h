// Helpers shared by the data-model tests.
#pragma once

#include <gtest/gtest.h>

#include "ConsoleCapture.h"
#include "VTOAlloc.h"
#include "VTOObject.h"
#include "VTOTrace.h"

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

}  // namespace datatest
