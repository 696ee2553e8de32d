/*
 * Fills a CompanionModel by calling the companion library's C entry points in a fixed order. It
 * calls VornInitiate, then the four size calls, then VornGetModel to VornGetModel4, each given
 * buffers sized from the counts just read. Each call reports through a status out-parameter, and
 * the first negative status stops the fetch. The fetch then returns a message built from the
 * library's own error text through CompanionMessage. Every count is bounded before any buffer is
 * resized. On success it returns an empty string, and the model holds every array, ready for
 * ValidateCompanionArrays.
 */
#include "CompanionLibraryFetch.h"

#include "VornCompanion.h"

namespace vorntest {

// Asks the library for the message length first, then for the text into a string of exactly that
// length. It returns an empty string when the length is below 1.
std::string CompanionMessage(int* iwa, int status)
{
    int length = 0;
    VornSizeMessage(iwa, &length, &status);
    if (length < 1) return std::string();
    // The string starts filled with blanks, so any part the library leaves unwritten stays blank.
    std::string text(static_cast<size_t>(length), ' ');
    int flag = 0;
    VornErrorMessage(iwa, &text[0], length, &flag, &status);
    return text;
}

namespace {

// Combines the call's name, the status number and the library's message into one line.
std::string Failed(int* iwa, const char* call, int status)
{
    return std::string(call) + " failed with status " + std::to_string(status) + ": " + CompanionMessage(iwa, status);
}

}  // namespace

std::string FetchCompanionModel(int* iwa, double* rwa, vorncompanion::CompanionModel& m)
{
    // The model is reset first, so a fetch that stops early leaves no arrays from an earlier use.
    m = vorncompanion::CompanionModel();
    int status = 0;
    VornInitiate(iwa, rwa, &status);
    if (status < 0) return Failed(iwa, "VornInitiate", status);
    VornSizeModel(iwa, &m.nodeCount, &m.elementCount, &m.groupCount, &m.groupMemberCount, &m.partCount,
                  &m.polygonCount, &m.vertexCount, &m.polygonVertexCount, &m.plotItemCount, &m.plotItemWidth,
                  &m.verifyItemCount, &m.verifyItemWidth, &m.resultEntryCount, &m.resultEntryWidth,
                  &m.subResultCount, &m.subResultWidth, &m.stepCount, &m.nameLength, &status);
    if (status < 0) return Failed(iwa, "VornSizeModel", status);
    VornSizeModel2(iwa, &m.loadCaseCount, &m.secondListCount, &status);
    if (status < 0) return Failed(iwa, "VornSizeModel2", status);
    VornSizeModel3(iwa, &m.partAttributeWidth, &m.extraCount, &status);
    if (status < 0) return Failed(iwa, "VornSizeModel3", status);
    VornSizeModel4(iwa, &m.nodeSetCount, &m.nodeSetMemberCount, &m.boundaryConditionCount, &status);
    if (status < 0) return Failed(iwa, "VornSizeModel4", status);
    // Each count and width must be 0 to 100000000 before it sizes a buffer; a negative value
    // converted to size_t would request an enormous allocation.
    for (int count : {m.nodeCount, m.elementCount, m.groupCount, m.groupMemberCount, m.partCount, m.polygonCount,
                      m.vertexCount, m.polygonVertexCount, m.plotItemCount, m.plotItemWidth, m.verifyItemCount,
                      m.verifyItemWidth, m.resultEntryCount, m.resultEntryWidth, m.subResultCount,
                      m.subResultWidth, m.stepCount, m.nameLength, m.loadCaseCount, m.secondListCount,
                      m.partAttributeWidth, m.extraCount, m.nodeSetCount, m.nodeSetMemberCount,
                      m.boundaryConditionCount})
        if (count < 0 || count > 100000000) return "A size call reported the count " + std::to_string(count);

    // Multiplies in long long before converting to size_t. With both factors bounded above, the
    // product fits. For example, n(3, 7) is 21 and n(5) is 5.
    auto n = [](long long a, long long b = 1) { return static_cast<size_t>(a * b); };
    const int L = m.nameLength;
    // Integer tables get count × width entries, and name strings get count × L characters.
    m.resultEntries.resize(n(m.resultEntryCount, m.resultEntryWidth));
    m.subResults.resize(n(m.subResultCount, m.subResultWidth));
    m.resultEntryNames.resize(n(m.resultEntryCount, L));
    m.subResultNames.resize(n(m.subResultCount, L));
    m.plotItems.resize(n(m.plotItemCount, m.plotItemWidth));
    m.plotItemNames.resize(n(m.plotItemCount, L));
    m.verifyItems.resize(n(m.verifyItemCount, m.verifyItemWidth));
    m.verifyItemNames.resize(n(m.verifyItemCount, L));
    m.stepNumbers.resize(n(m.stepCount, 2));
    m.stepValues.resize(n(m.stepCount));
    m.stepNames.resize(n(m.stepCount, L));
    m.nodePositions.resize(n(m.nodeCount, 3));
    m.nodeLabelOffsets.resize(n(m.nodeCount));
    m.elementPositions.resize(n(m.elementCount, 3));
    m.elementLabelOffsets.resize(n(m.elementCount));
    m.partPolygons.resize(n(m.polygonCount));
    // Start arrays get count + 1 entries, matching the one-past-the-end layout the validator
    // checks.
    m.partPolygonStart.resize(n(m.partCount) + 1);
    m.polygonVertices.resize(n(m.polygonVertexCount));
    m.polygonVertexStart.resize(n(m.polygonCount) + 1);
    m.vertexPositions.resize(n(m.vertexCount, 3));
    m.groupMembers.resize(n(m.groupMemberCount));
    m.groupMemberStart.resize(n(m.groupCount) + 1);
    m.groupNames.resize(n(m.groupCount, L));
    m.vertexItems.resize(n(m.vertexCount, 5));
    m.polygonElements.resize(n(m.polygonCount, 2));
    m.elementLabelFlags.resize(n(m.elementCount));
    m.nodeIds.resize(n(m.nodeCount));
    m.elementIds.resize(n(m.elementCount));
    m.elementCodes.resize(n(m.elementCount));
    // Counts are passed again by address next to the buffers. Each name buffer is passed with its
    // length as an int.
    VornGetModel(iwa, rwa, &m.nodeCount, &m.elementCount, &m.groupCount, &m.groupMemberCount, &m.partCount,
                 &m.polygonCount, &m.vertexCount, &m.polygonVertexCount, &m.plotItemCount, &m.plotItemWidth,
                 &m.verifyItemCount, &m.verifyItemWidth, &m.resultEntryCount, &m.resultEntryWidth,
                 &m.subResultCount, &m.subResultWidth, &m.nameLength, &m.stepCount, m.resultEntries.data(),
                 m.subResults.data(), &m.resultEntryNames[0], static_cast<int>(m.resultEntryNames.size()),
                 &m.subResultNames[0], static_cast<int>(m.subResultNames.size()), m.plotItems.data(),
                 &m.plotItemNames[0], static_cast<int>(m.plotItemNames.size()), m.verifyItems.data(),
                 &m.verifyItemNames[0], static_cast<int>(m.verifyItemNames.size()), m.stepNumbers.data(),
                 m.stepValues.data(), &m.stepNames[0], static_cast<int>(m.stepNames.size()),
                 m.nodePositions.data(), m.nodeLabelOffsets.data(), m.elementPositions.data(),
                 m.elementLabelOffsets.data(), m.partPolygons.data(), m.partPolygonStart.data(),
                 m.polygonVertices.data(), m.polygonVertexStart.data(), m.vertexPositions.data(),
                 m.groupMembers.data(), m.groupMemberStart.data(), &m.groupNames[0],
                 static_cast<int>(m.groupNames.size()), m.vertexItems.data(), m.polygonElements.data(),
                 m.elementLabelFlags.data(), m.nodeIds.data(), m.elementIds.data(), m.elementCodes.data(), &status);
    if (status < 0) return Failed(iwa, "VornGetModel", status);

    // The remaining buffers are sized only once the earlier call has succeeded, from counts read
    // by the size calls.
    m.loadCaseIds.resize(n(m.loadCaseCount));
    m.loadCaseNames.resize(n(m.loadCaseCount, L));
    m.secondListIds.resize(n(m.secondListCount));
    m.secondListNames.resize(n(m.secondListCount, L));
    VornGetModel2(iwa, rwa, &m.nameLength, &m.loadCaseCount, m.loadCaseIds.data(), &m.loadCaseNames[0],
                  static_cast<int>(m.loadCaseNames.size()), &m.secondListCount, m.secondListIds.data(),
                  &m.secondListNames[0], static_cast<int>(m.secondListNames.size()), &status);
    if (status < 0) return Failed(iwa, "VornGetModel2", status);

    m.partNames.resize(n(m.partCount, L));
    m.partAttributeRows.resize(n(m.partCount, m.partAttributeWidth));
    m.nodeExtras.resize(n(m.nodeCount));
    m.extraList.resize(n(m.extraCount));
    // Element extras get one more entry than there are elements.
    m.elementExtras.resize(n(m.elementCount) + 1);
    VornGetModel3(iwa, rwa, &m.nameLength, &m.partNames[0], static_cast<int>(m.partNames.size()),
                  m.partAttributeRows.data(), m.nodeExtras.data(), m.extraList.data(), m.elementExtras.data(),
                  &status);
    if (status < 0) return Failed(iwa, "VornGetModel3", status);

    m.nodeSetMembers.resize(n(m.nodeSetMemberCount));
    m.nodeSetIds.resize(n(m.nodeSetCount));
    m.nodeSetStarts.resize(n(m.nodeSetCount) + 1);
    m.nodeSetNames.resize(n(m.nodeSetCount, L));
    m.boundaryConditions.resize(n(m.boundaryConditionCount, 7));
    // The total number of boundary values, 7 per condition, passed by address.
    const int conditionValues = 7 * m.boundaryConditionCount;
    VornGetModel4(iwa, rwa, &m.nodeSetCount, &m.nodeSetMemberCount, &conditionValues, m.nodeSetMembers.data(),
                  m.nodeSetIds.data(), m.nodeSetStarts.data(), &m.nodeSetNames[0],
                  static_cast<int>(m.nodeSetNames.size()), m.boundaryConditions.data(), &status);
    if (status < 0) return Failed(iwa, "VornGetModel4", status);
    // An empty string tells the caller that every call succeeded.
    return std::string();
}

}  // namespace vorntest
