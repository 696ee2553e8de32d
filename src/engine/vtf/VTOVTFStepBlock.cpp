// The base of the step blocks: searches of the steps by step number.
#include "VTOVTFBlocks.h"

// Step numbers are taken to be in ascending order, as AddStep keeps them: an empty block or a
// number above the last one gives -1 at once. Otherwise the index stepNumber - 1 is tried first
// (number 4 in steps 1 to 10 is index 3), then a linear scan.
int VTFStepBlockBase::FindStep(int stepNumber) const {
    const int count = GetNumSteps();
    if (count <= 0 || GetStep(count - 1)->m_iStepNumber < stepNumber) return -1;
    // Steps are most often numbered 1, 2, 3 ...
    if (stepNumber > 0 && stepNumber - 1 < count && GetStep(stepNumber - 1)->m_iStepNumber == stepNumber)
        return stepNumber - 1;
    for (int i = 0; i < count; ++i)
        if (GetStep(i)->m_iStepNumber == stepNumber) return i;
    return -1;
}

VTFStepHead* VTFStepBlockBase::GetStepByNumber(int stepNumber) {
    const int index = FindStep(stepNumber);
    return index < 0 ? nullptr : GetStep(index);
}

// Returns the index of the first step with a larger number, or the count. For numbers 1, 3 and 5,
// inserting 4 gives 2, and inserting 6 gives 3.
int VTFStepBlockBase::FindStepInsertPos(int stepNumber) const {
    const int count = GetNumSteps();
    if (count < 1) return 0;
    if (GetStep(count - 1)->m_iStepNumber >= stepNumber)
        for (int i = 0; i < count; ++i)
            if (GetStep(i)->m_iStepNumber > stepNumber) return i;
    return count;
}

int VTFStepBlockBase::GetLastStepNumber() const {
    const int count = GetNumSteps();
    return count < 1 ? -1 : GetStep(count - 1)->m_iStepNumber;
}

// Appends to the array without clearing it first.
void VTFStepBlockBase::GetStepNumbers(VTIntArray& numbers) const {
    for (int i = 0, count = GetNumSteps(); i < count; ++i) numbers.Add(GetStep(i)->m_iStepNumber);
}
