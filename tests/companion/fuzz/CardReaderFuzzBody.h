// One run of the card-file reader on arbitrary bytes: whatever the input, the
// reader returns without a fault; a refused input has a negative status and
// a message; an accepted one gives a surface whose arrays pass the validator,
// and written out and read again it gives the same model.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "CompanionArraysValidator.h"
#include "CompanionCardFile.h"

namespace formattest {

inline bool SameCardModel(const vorncompanion::CardModel& a, const vorncompanion::CardModel& b)
{
    if (a.nodes.size() != b.nodes.size() || a.elements.size() != b.elements.size() ||
        a.boundaries.size() != b.boundaries.size() || a.sets.size() != b.sets.size())
        return false;
    for (size_t i = 0; i < a.nodes.size(); ++i) {
        const auto &p = a.nodes[i], &q = b.nodes[i];
        if (p.id != q.id || p.x != q.x || p.y != q.y || p.z != q.z || p.dofCount != q.dofCount ||
            p.dofOrder != q.dofOrder)
            return false;
    }
    for (size_t i = 0; i < a.elements.size(); ++i) {
        const auto &p = a.elements[i], &q = b.elements[i];
        if (p.id != q.id || p.type != q.type || p.typeAdd != q.typeAdd || p.nodes != q.nodes) return false;
    }
    for (size_t i = 0; i < a.boundaries.size(); ++i)
        if (a.boundaries[i].node != b.boundaries[i].node ||
            std::memcmp(a.boundaries[i].codes, b.boundaries[i].codes, sizeof a.boundaries[i].codes) != 0)
            return false;
    for (size_t i = 0; i < a.sets.size(); ++i)
        if (a.sets[i].id != b.sets[i].id || a.sets[i].type != b.sets[i].type || a.sets[i].name != b.sets[i].name ||
            a.sets[i].members != b.sets[i].members)
            return false;
    return true;
}

// Returns false (after printing the problem) when an input breaks an invariant.
inline bool RunCardReaderOnce(const unsigned char* bytes, size_t size)
{
    using namespace vorncompanion;
    CardModel card;
    CompanionError error;
    if (!ParseCardText(reinterpret_cast<const char*>(bytes), size, "fuzz.fem", card, error)) {
        if (error.text.empty() || error.status >= 0) {
            std::fprintf(stderr, "refused without a message or status\n");
            return false;
        }
        return true;
    }
    CompanionFileData data;
    std::string problem;
    if (!BuildCardSurface(card, "fuzz.fem", data.file, problem)) {
        if (problem.empty()) {
            std::fprintf(stderr, "surface refused without a message\n");
            return false;
        }
        return true;
    }
    CompanionModel arrays;
    if (!BuildCompanionArrays(data.file, arrays, data.surface, problem)) return true;
    const std::string problems = vorntest::CompanionArrayProblems(arrays);
    if (!problems.empty() || !arrays.CheckShape().empty()) {
        std::fprintf(stderr, "accepted input breaks invariants:\n%s%s\n", problems.c_str(),
                     arrays.CheckShape().c_str());
        return false;
    }
    const std::string written = FormatCardFile(card);
    CardModel again;
    if (!ParseCardText(written.data(), written.size(), "again.fem", again, error)) {
        std::fprintf(stderr, "the written model is refused: line %d: %s\n", error.line, error.text.c_str());
        return false;
    }
    if (!SameCardModel(card, again)) {
        std::fprintf(stderr, "the written model reads back differently\n");
        return false;
    }
    return true;
}

}  // namespace formattest
