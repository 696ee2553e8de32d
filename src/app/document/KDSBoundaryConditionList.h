// The boundary conditions of the model, in the library's order: the node
// and its six degree-of-freedom codes.
#pragma once

#include <vector>

struct KDSBoundaryCondition {
    int nodeIndex;
    int nodeId;
    int codes[6];
};

class KDSBoundaryConditionList {
public:
    int GetCount() const { return static_cast<int>(m_conditions.size()); }
    const KDSBoundaryCondition& At(int i) const { return m_conditions[static_cast<size_t>(i)]; }
    void Append(const KDSBoundaryCondition& condition) { m_conditions.push_back(condition); }

private:
    std::vector<KDSBoundaryCondition> m_conditions;
};
