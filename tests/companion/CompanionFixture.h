// Shared pieces of the companion library's tests: a work area as the
// application keeps it, caller buffers with guard bytes around them, and a
// fixture that resets the library's test state around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VornCompanionTest.h"

namespace companiontest {

// A work area of `units` million words, as the application lends it.
struct WorkArea {
    explicit WorkArea(int units = 1) : words(static_cast<size_t>(units) * 1000000u, 0), units(units) {}
    int* iwa() { return words.data(); }
    double* rwa() { return reinterpret_cast<double*>(words.data()); }
    std::vector<int> words;
    int units;
};

// A caller array of `count` entries with guard entries before and after it;
// Intact() tells whether the library wrote only inside.
template <class T>
class Guarded {
public:
    explicit Guarded(size_t count) : m_storage(count + 2 * kGuard), m_count(count) {
        std::memset(static_cast<void*>(m_storage.data()), kPattern, m_storage.size() * sizeof(T));
    }
    T* data() { return m_storage.data() + kGuard; }
    T& operator[](size_t i) { return data()[i]; }
    size_t size() const { return m_count; }
    bool Intact() const {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_storage.data());
        const size_t guardBytes = kGuard * sizeof(T);
        const size_t total = m_storage.size() * sizeof(T);
        for (size_t i = 0; i < guardBytes; ++i)
            if (bytes[i] != kPattern || bytes[total - 1 - i] != kPattern)
                return false;
        return true;
    }
    // True when no entry inside was written either.
    bool Untouched() const {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(m_storage.data());
        for (size_t i = 0; i < m_storage.size() * sizeof(T); ++i)
            if (bytes[i] != kPattern)
                return false;
        return true;
    }

private:
    static constexpr size_t kGuard = 16;
    static constexpr unsigned char kPattern = 0xA5;
    std::vector<T> m_storage;
    size_t m_count;
};

// The message the library gives for `status` on work area `iwa`.
inline std::string MessageOf(int* iwa, int status, int* flagOut = nullptr) {
    int length = -7;
    VornSizeMessage(iwa, &length, &status);
    if (length < 1)
        return std::string();
    std::string text(static_cast<size_t>(length) + 1, ' ');
    int flag = 99;
    VornErrorMessage(iwa, &text[0], length, &flag, &status);
    if (flagOut)
        *flagOut = flag;
    text.resize(static_cast<size_t>(length));
    return text;
}

// A small synthetic model with every array present.
inline VornTestModelShape SmallShape() {
    VornTestModelShape s{};
    s.nodeCount = 4;
    s.elementCount = 3;
    s.groupCount = 2;
    s.groupMemberCount = 3;
    s.partCount = 2;
    s.polygonCount = 3;
    s.vertexCount = 6;
    s.polygonVertexCount = 8;
    s.plotItemCount = 2;
    s.plotItemWidth = 4;
    s.verifyItemCount = 1;
    s.verifyItemWidth = 3;
    s.resultEntryCount = 2;
    s.resultEntryWidth = 7;
    s.subResultCount = 3;
    s.subResultWidth = 1;
    s.stepCount = 2;
    s.nameLength = 8;
    s.loadCaseCount = 2;
    s.secondListCount = 1;
    s.partAttributeWidth = 7;
    s.extraCount = 2;
    s.nodeSetCount = 2;
    s.nodeSetMemberCount = 3;
    s.boundaryConditionCount = 2;
    s.modelFormat = 3;
    return s;
}

class CompanionTest : public ::testing::Test {
protected:
    void SetUp() override { VornTestReset(); }
    void TearDown() override { VornTestReset(); }

    // Opens the synthetic model in `area` as a result file; the status.
    int OpenSynthetic(WorkArea& area, const VornTestModelShape& shape = SmallShape()) {
        VornTestSetModel(&shape);
        const std::string path = "model.raf";
        int units = area.units, needed = 0, status = 99;
        VornOpenRaf(area.iwa(), area.rwa(), &units, path.data(), static_cast<int>(path.size()), &needed, &status);
        return status;
    }
    // Opens and initiates; fails the test when either fails.
    void OpenAndInitiate(WorkArea& area, const VornTestModelShape& shape = SmallShape()) {
        ASSERT_EQ(0, OpenSynthetic(area, shape));
        int status = 99;
        VornInitiate(area.iwa(), area.rwa(), &status);
        ASSERT_EQ(0, status);
    }
    // Executes `code` for `step` without parameters; the status.
    static int Execute(WorkArea& area, int code, int step = 1) {
        int zeroInts[10] = {0};
        double zeroReals[10] = {0};
        int intCount = 0, realCount = 0, status = 99;
        VornExecute(area.iwa(), area.rwa(), &code, &step, zeroInts, &intCount, zeroReals, &realCount, &status);
        return status;
    }
};

}  // namespace companiontest
