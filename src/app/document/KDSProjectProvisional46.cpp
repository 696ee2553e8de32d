// Sets and the work set, plot queries and verification queries of the
// document: least bodies until the document answers them itself.
#include "KDSProject.h"

#include <cstring>
#include <new>
#include <vector>

#include "KDSCurveData.h"
#include "VTODataSets.h"
#include "VornCompanion.h"

namespace {

// The work set lives in the data set manager under the largest int ID, which WorkSet uses to find
// it again.
const int kWorkSetId = 2147483647;

// Every add and remove builds its key here from the polygon's part number plus one and its element
// entry, so the same polygon yields the same key.
VTSelectItemKey PolygonKey(const KDSProject& project, int polygon) {
    VTSelectItemKey key;
    key.Set(VTItemRef(-1, -1, 1, project.m_polygonPart[polygon] + 1), project.m_polygonPartElement[polygon],
            VTSelectItemKey::NO_SUB_INDEX);
    return key;
}

// Adds one key per polygon. With either part array null, nothing is added and true is returned. A
// failed Add returns false, with earlier keys kept.
bool FillAll(const KDSProject& project, VTDataSet& set) {
    for (int p = 0; p < project.m_polygonCount && project.m_polygonPart && project.m_polygonPartElement; ++p)
        if (!set.Add(PolygonKey(project, p))) return false;
    return true;
}

// Returns the registered work set, or creates one holding every polygon and hands it to the
// manager. If filling or registering fails, the new set is deleted and null is returned. A newly
// created set also clears the pending element.
VTDataSet* WorkSet(KDSProject& project) {
    VTDataSetManager* manager = project.GetDataSetManager();
    if (!manager) return nullptr;
    VTDataSet* set = manager->GetSet(kWorkSetId);
    if (set) return set;
    set = new (std::nothrow) VTDataSet();
    if (!set) return nullptr;
    set->SetType(VTDataSet::ELEMENT_SET);
    set->SetID(kWorkSetId);
    if (!FillAll(project, *set) || manager->AddSet(set) < 0) {
        delete set;
        return nullptr;
    }
    project.m_pendingWorkSetElement = -1;
    return set;
}

// m_polygonElements holds a 1-based element number at every even slot, so index 4 matches polygons
// whose slot 2p is 5, and each such polygon is added or removed. This call may create the work
// set, filled with all polygons.
bool ChangeElement(KDSProject& project, int elementIndex, bool add) {
    VTDataSet* set = WorkSet(project);
    if (!set || elementIndex < 0 || elementIndex >= project.m_elementCount) return false;
    for (int p = 0; p < project.m_polygonCount && project.m_polygonElements; ++p) {
        if (project.m_polygonElements[2 * p] != elementIndex + 1) continue;
        if (add) {
            if (!set->Add(PolygonKey(project, p))) return false;
        } else {
            set->Remove(PolygonKey(project, p));
        }
    }
    return true;
}

// Stops at the first element that fails, leaving earlier changes in the work set.
bool ChangeSets(KDSProject& project, const VTIntArray& setIds, bool add) {
    if (setIds.GetNumItems() == 0) return false;
    VTIntArray elements;
    if (!project.GetSetElementLists(elements, setIds)) return false;
    for (int i = 0; i < elements.GetNumItems(); ++i)
        if (!ChangeElement(project, elements[i], add)) return false;
    return true;
}

// Runs a query and fetches its reals; false with the document's error.
bool QueryReals(KDSProject& project, int code, int step, const int ints[20], std::vector<double>& values,
                bool allowTitles) {
    int* iwa = project.m_workArea.GetBuffer();
    // A null work area returns false without recording an error.
    if (!iwa) return false;
    double* rwa = reinterpret_cast<double*>(iwa);
    // Twenty integers are always passed, so callers fill a 20-slot array.
    const int intCount = 20, realCount = 0;
    double reals[20] = {0.0};
    VornExecute(iwa, rwa, &code, &step, ints, &intCount, reals, &realCount, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    int type = 0, count = 0;
    VornSizeData(iwa, &code, &type, &count, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    // Type 23 is accepted only for callers passing allowTitles, and its count is then read again
    // through VornSizeDataFloat.
    if (type != 2 && !(allowTitles && type == 23))
        return project.SetError(VTErrorLocation(__FILE__, "KDSProject query", __LINE__), 1007,
                                "Expected type 2, got %d", type);
    if (type == 23) {
        VornSizeDataFloat(iwa, &count, &project.m_status);
        if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    }
    if (count < 1)
        return project.SetError(VTErrorLocation(__FILE__, "KDSProject query", __LINE__), 1007, "No data for plot");
    // values is sized to the reported count, so callers see exactly that many reals.
    values.assign(static_cast<size_t>(count), 0.0);
    VornGetFloat(iwa, rwa, &code, &count, values.data(), &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    return true;
}

// Text is cleared first, so every failure leaves it empty. Type 3 or 23 is accepted, and a count
// below 1 returns true with empty text. The buffer is zero-filled with one extra char for the
// terminator.
bool QueryText(KDSProject& project, int code, int step, const int* ints, int intCount, VTString& text) {
    text = "";
    int* iwa = project.m_workArea.GetBuffer();
    if (!iwa) return false;
    double* rwa = reinterpret_cast<double*>(iwa);
    const int realCount = 0;
    double reals[20] = {0.0};
    VornExecute(iwa, rwa, &code, &step, ints, &intCount, reals, &realCount, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    int type = 0, count = 0;
    VornSizeData(iwa, &code, &type, &count, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    if (type != 3 && type != 23)
        return project.SetError(VTErrorLocation(__FILE__, "KDSProject query", __LINE__), 1007,
                                "Expected type 3, got %d", type);
    if (type == 23) {
        VornSizeDataChar(iwa, &count, &project.m_status);
        if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    }
    if (count < 1) return true;
    std::vector<char> buffer(static_cast<size_t>(count) + 1, '\0');
    VornGetChar(iwa, &code, &count, buffer.data(), count + 1, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError("KDSProject query");
    text = VTString(buffer.data());
    return true;
}

// The item's parameter kinds into the integer slots, names appended.
void DescribeItem(const KDSProject& project, int itemId, int id, int endOrSection, int dofOrPoint, int* slots,
                  VTString& name) {
    // itemId is 1-based with no bounds check here; callers validate it through GetPlotItemName
    // first. row[0] mod 10 is the kind, row[1] the parameter count, and row[2+k] each parameter's
    // code.
    const int* row = project.m_plotItems + static_cast<size_t>(itemId - 1) * project.m_plotItemWidth;
    const int kind = row[0] % 10;
    const int count = row[1];
    // At most nine codes are taken, so the slots stay inside the caller's half of the 20-int
    // array. Unknown codes leave their slot zero and add nothing to the name. For kind 1, id 7,
    // DOF 3 and codes {1, 2}, the slots become 7 and 3 and the name gains " node 7 DOF 3".
    for (int k = 0; k < count && k < 9 && 2 + k < project.m_plotItemWidth; ++k) {
        VTString more;
        switch (row[2 + k]) {
            case 1: slots[k] = id; more.Format(" %s %d", kind == 1 ? "node" : "elm.", id); break;
            case 2: slots[k] = dofOrPoint; more.Format(" DOF %d", dofOrPoint); break;
            case 3: slots[k] = endOrSection; more.Format(" end %d", endOrSection); break;
            case 4: slots[k] = dofOrPoint; more.Format(" pnt %d", dofOrPoint); break;
            case 5: slots[k] = endOrSection; more.Format(" sec %d", endOrSection); break;
            default: break;
        }
        name = VTStringFormat("%s%s", name.GetStr(), more.GetStr());
    }
}

bool BuildCurves(KDSCurveList& curves, const std::vector<double>& values) {
    // values[0], rounded, is the curve count n. values[c+1] and values[c+2] are the 1-based start
    // of curve c and of the next curve, so n+2 entries are needed.
    const int n = values.empty() ? 0 : static_cast<int>(values[0] + 0.5);
    if (n < 1 || static_cast<size_t>(n) + 2 > values.size()) return false;
    for (int c = 0; c < n; ++c) {
        const long start = static_cast<long>(values[static_cast<size_t>(c) + 1]) - 1;
        const long end = static_cast<long>(values[static_cast<size_t>(c) + 2]) - 1;
        KDSCurveData* curve = new (std::nothrow) KDSCurveData();
        // Curves already added stay in the list when an allocation fails.
        if (!curve) return false;
        // Points are x,y pairs from start up to the next curve's start, clipped to the data. With
        // values {1, 4, 8, x1, y1, x2, y2}, start is 3 and end is 7, giving (x1, y1) and (x2, y2).
        for (long i = start; i + 1 < end && i + 1 < static_cast<long>(values.size()) && i >= 0; i += 2)
            curve->AddPoint(static_cast<float>(values[static_cast<size_t>(i)]),
                            static_cast<float>(values[static_cast<size_t>(i) + 1]));
        curves.Add(curve);
    }
    return true;
}

}  // namespace

// --- sets and the work set ---------------------------------------------------------

bool KDSProject::FillWorkSet(const VTIntArray* setIds) {
    // Clears the work set, creating it first if needed. Null setIds refills it with every polygon
    // and clears the pending element. An empty list leaves it empty and returns true. Otherwise
    // the sets' elements are added.
    VTDataSet* set = WorkSet(*this);
    if (!set) return false;
    set->Clear();
    if (!setIds) {
        m_pendingWorkSetElement = -1;
        return FillAll(*this, *set);
    }
    return setIds->GetNumItems() == 0 || ChangeSets(*this, *setIds, true);
}

bool KDSProject::AddSetsToWorkSet(const VTIntArray& setIds) { return ChangeSets(*this, setIds, true); }

bool KDSProject::RemoveSetsFromWorkSet(const VTIntArray& setIds) { return ChangeSets(*this, setIds, false); }

bool KDSProject::AddToWorkSet(int elementIndex) { return ChangeElement(*this, elementIndex, true); }

// The element is remembered as pending only after a successful removal, so AddPendingToWorkSet can
// put it back.
bool KDSProject::RemoveFromWorkSet(int elementIndex) {
    if (!ChangeElement(*this, elementIndex, false)) return false;
    m_pendingWorkSetElement = elementIndex;
    return true;
}

bool KDSProject::RemoveFromWorkSet(const VTDataSet& set) {
    VTDataSet* workSet = WorkSet(*this);
    if (!workSet) return false;
    // If the work set did not exist yet, it is created holding every polygon before the removal.
    workSet->RemoveItemsIn(set);
    return true;
}

bool KDSProject::HasPendingWorkSetItem() const { return m_pendingWorkSetElement >= 0; }

void KDSProject::ClearPendingWorkSetItem() { m_pendingWorkSetElement = -1; }

// Pending is cleared before re-adding, so a failed add is not retried. Returns the element index,
// or -1.
int KDSProject::AddPendingToWorkSet() {
    const int element = m_pendingWorkSetElement;
    if (element < 0) return -1;
    m_pendingWorkSetElement = -1;
    return AddToWorkSet(element) ? element : -1;
}

// Returns the first group whose set ID matches, or -1.
int KDSProject::FindGroupOfSet(int setId) const {
    for (int g = 0; g < m_groupSetIds.GetNumItems(); ++g)
        if (m_groupSetIds[g] == setId) return g;
    return -1;
}

// Any unknown set ID or failed group read returns false, leaving elementIndices with the elements
// of earlier sets. Elements shared by several sets are listed once per set.
bool KDSProject::GetSetElementLists(VTIntArray& elementIndices, const VTIntArray& setIds) {
    elementIndices.Free();
    if (setIds.GetNumItems() == 0) return false;
    for (int i = 0; i < setIds.GetNumItems(); ++i) {
        const int group = FindGroupOfSet(setIds[i]);
        VTIntArray elements;
        if (group < 0 || !GetGroupElements(elements, group)) return false;
        for (int k = 0; k < elements.GetNumItems(); ++k)
            if (!elementIndices.Add(elements[k])) return false;
    }
    return true;
}

bool KDSProject::GetPickedElementIds(VTDataSet& selection, VTIntArray* elementIndices) {
    VTIntArray elements;
    for (int i = 0; i < selection.GetNumItems(); ++i) {
        // Each picked key maps to an element. The 1-based part ID gives the part, and that part's
        // 1-based polygon start plus the item index gives a slot in m_partPolygons, which holds a
        // 1-based polygon number. For part ID 2 with start 11 and item index 3, the slot is 13.
        // Keys falling outside any range are skipped.
        const VTSelectItemKey key = selection.GetItem(i);
        const int part = key.part.partID - 1;
        if (part < 0 || part >= m_partCount || !m_partPolygonStart || !m_partPolygons) continue;
        const int index = m_partPolygonStart[part] - 1 + key.itemIndex;
        if (index < 0 || index >= m_polygonCount) continue;
        const int polygon = m_partPolygons[index] - 1;
        if (polygon < 0 || polygon >= m_polygonCount) continue;
        const int element = m_polygonElements[2 * polygon];
        bool seen = false;
        // Linear search keeps each element once, in pick order.
        for (int k = 0; k < elements.GetNumItems() && !seen; ++k) seen = elements[k] == element;
        if (!seen) elements.Add(element);
    }
    // The selection is widened to every polygon of each picked element.
    for (int k = 0; k < elements.GetNumItems(); ++k)
        for (int p = 0; p < m_polygonCount; ++p)
            if (m_polygonElements[2 * p] == elements[k]) selection.Add(PolygonKey(*this, p));
    // Outputs 0-based indices, the element numbers minus one. When no element is found,
    // elementIndices is left as it was.
    if (elementIndices && elements.GetNumItems() > 0) {
        elementIndices->Free();
        for (int k = 0; k < elements.GetNumItems(); ++k) elementIndices->Add(elements[k] - 1);
    }
    return true;
}

// --- plot queries ------------------------------------------------------------------

bool KDSProject::GetPlotItemsOfKind(VTStringArray& names, VTIntArray& ids, int kind) {
    // Both lists are cleared first, and a non-result file gives empty lists and true. An item
    // matches when its row's first entry mod 10 equals kind; ids are 1-based row numbers.
    names.Free();
    ids.Free();
    if (!m_isResultFile) return true;
    for (int i = 0; i < m_plotItemCount && m_plotItems; ++i) {
        if (m_plotItems[static_cast<size_t>(i) * m_plotItemWidth] % 10 != kind) continue;
        names.Set(names.GetNumItems(), GetName(m_plotItemNames, i));
        ids.Add(i + 1);
    }
    return true;
}

bool KDSProject::GetHistoryPlotItems(VTStringArray& names, VTIntArray& ids, VTIntArray& kinds, VTIntArray& flags) {
    names.Free();
    ids.Free();
    kinds.Free();
    flags.Free();
    if (!m_isResultFile) return true;
    for (int i = 0; i < m_plotItemCount && m_plotItems; ++i) {
        const int* row = m_plotItems + static_cast<size_t>(i) * m_plotItemWidth;
        const int kind = row[0] % 10;
        // Only kinds 1, 2, 3 and 7 are history items. flag becomes 6 when any parameter code is 2,
        // the code DescribeItem labels as DOF.
        if (kind != 1 && kind != 2 && kind != 3 && kind != 7) continue;
        int flag = 0;
        for (int k = 0; k < row[1] && 2 + k < m_plotItemWidth; ++k)
            if (row[2 + k] == 2) flag = 6;
        names.Set(names.GetNumItems(), GetName(m_plotItemNames, i));
        ids.Add(i + 1);
        kinds.Add(kind);
        flags.Add(flag);
    }
    return true;
}

// Kind 5 rows; verification and material items use kinds 4 and 6.
bool KDSProject::GetDynamicPlotItems(VTStringArray& names, VTIntArray& ids) { return GetPlotItemsOfKind(names, ids, 5); }
bool KDSProject::GetVerificationPlotItems(VTStringArray& names, VTIntArray& ids) {
    return GetPlotItemsOfKind(names, ids, 4);
}
bool KDSProject::GetMaterialPlotItems(VTStringArray& names, VTIntArray& ids) { return GetPlotItemsOfKind(names, ids, 6); }

// The range check on the 1-based itemId is what keeps DescribeItem's row access in bounds for the
// plot data calls.
bool KDSProject::GetPlotItemName(VTString& name, int itemId) {
    if (itemId < 1 || itemId > m_plotItemCount) return false;
    name = GetName(m_plotItemNames, itemId - 1);
    return true;
}

bool KDSProject::GetHistoryPlotData(int xItemId, int xId, int xEndOrSection, int xDofOrPoint, VTString& xName,
                                    VTFloatArray& xValues, int yItemId, int yId, int yEndOrSection,
                                    int yDofOrPoint, VTString& yName, VTFloatArray& yValues) {
    // Both names are validated before DescribeItem reads their rows. The x parameters go to ints
    // 0-9 and the y parameters to 10-19.
    if (!GetPlotItemName(xName, xItemId) || !GetPlotItemName(yName, yItemId)) return false;
    int ints[20] = {0};
    ints[0] = xItemId;
    ints[10] = yItemId;
    DescribeItem(*this, xItemId, xId, xEndOrSection, xDofOrPoint, ints + 1, xName);
    DescribeItem(*this, yItemId, yId, yEndOrSection, yDofOrPoint, ints + 11, yName);
    std::vector<double> values;
    if (!QueryReals(*this, 1, 1, ints, values, false)) return false;
    const int pairs = static_cast<int>(values.size() / 2);
    xValues.Free();
    yValues.Free();
    // The query returns x,y pairs per step, and only steps m_firstStep to m_lastStep (1-based) are
    // kept while the data lasts. With first 3, last 5 and ten reals, pairs 2-4 are copied,
    // starting at value 4.
    for (int i = 0; m_firstStep - 1 + i < pairs && i <= m_lastStep - m_firstStep; ++i) {
        const size_t at = static_cast<size_t>(m_firstStep - 1 + i) * 2;
        xValues.Set(i, static_cast<float>(values[at]));
        yValues.Set(i, static_cast<float>(values[at + 1]));
    }
    return true;
}

bool KDSProject::GetDynamicPlotData(int itemId, VTString& xName, VTFloatArray& xValues, VTString& yName,
                                    VTFloatArray& yValues, bool frequency) {
    xName = frequency ? "Frequency" : "Time";
    if (!GetPlotItemName(yName, itemId)) return false;
    int ints[20] = {0};
    ints[0] = itemId;
    // The second slot selects frequency (2) or time (1) data. All pairs are kept, and a trailing
    // odd value is dropped.
    ints[1] = frequency ? 2 : 1;
    std::vector<double> values;
    if (!QueryReals(*this, 1, 1, ints, values, false)) return false;
    xValues.Free();
    yValues.Free();
    for (size_t i = 0; i + 1 < values.size(); i += 2) {
        xValues.Set(xValues.GetNumItems(), static_cast<float>(values[i]));
        yValues.Set(yValues.GetNumItems(), static_cast<float>(values[i + 1]));
    }
    return true;
}

bool KDSProject::GetMaterialPlotData(KDSCurveList& curves, int itemId, int step, int elementId, int end,
                                     int xComponent, int yComponent) {
    // The x and y halves share item, element and end, and differ only in component.
    int ints[20] = {0};
    ints[0] = ints[10] = itemId;
    ints[1] = ints[11] = elementId;
    ints[2] = ints[12] = end;
    ints[3] = xComponent;
    ints[13] = yComponent;
    std::vector<double> values;
    // curves is appended to, not cleared. False comes either from the query or from malformed
    // curve data.
    return QueryReals(*this, 1, step, ints, values, false) && BuildCurves(curves, values);
}

// Same layout as the material query, with node and DOF in place of element and end; curves is
// appended to.
bool KDSProject::GetVerificationPlotData(KDSCurveList& curves, int itemId, int step, int nodeId, int dof) {
    int ints[20] = {0};
    ints[0] = ints[10] = itemId;
    ints[1] = ints[11] = nodeId;
    ints[2] = ints[12] = dof;
    std::vector<double> values;
    return QueryReals(*this, 1, step, ints, values, false) && BuildCurves(curves, values);
}

bool KDSProject::GetMaterialPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int itemId, int elementId,
                                       int end, int xComponent, int yComponent) {
    int ints[20] = {0};
    ints[0] = ints[10] = itemId;
    ints[1] = ints[11] = elementId;
    ints[2] = ints[12] = end;
    ints[3] = xComponent;
    ints[13] = yComponent;
    std::vector<double> values;
    // Query code 2 with allowTitles lets type 23 data through. Exactly four reals must come back:
    // the first two go to x and the last two to y.
    if (!QueryReals(*this, 2, 1, ints, values, true)) return false;
    if (values.size() != 4)
        return SetError(VTErrorLocation(__FILE__, "KDSProject::GetPlotRanges", __LINE__), 1007,
                        "Wrong size of data for plot ranges");
    xRange.Set(static_cast<float>(values[0]), static_cast<float>(values[1]));
    yRange.Set(static_cast<float>(values[2]), static_cast<float>(values[3]));
    return true;
}

bool KDSProject::GetVerificationPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int itemId, int nodeId,
                                           int xDof, int yDof) {
    // Unlike the material ranges, the two halves differ in DOF rather than in component.
    int ints[20] = {0};
    ints[0] = ints[10] = itemId;
    ints[1] = ints[11] = nodeId;
    ints[2] = xDof;
    ints[12] = yDof;
    std::vector<double> values;
    if (!QueryReals(*this, 2, 1, ints, values, true)) return false;
    if (values.size() != 4)
        return SetError(VTErrorLocation(__FILE__, "KDSProject::GetPlotRanges", __LINE__), 1007,
                        "Wrong size of data for plot ranges");
    xRange.Set(static_cast<float>(values[0]), static_cast<float>(values[1]));
    yRange.Set(static_cast<float>(values[2]), static_cast<float>(values[3]));
    return true;
}

bool KDSProject::GetVerificationPlotAxisTitles(VTString& xTitle, VTString& yTitle, int itemId, int step,
                                               int nodeId, int dof) {
    int ints[20] = {0};
    ints[0] = ints[10] = itemId;
    ints[1] = ints[11] = nodeId;
    ints[2] = ints[12] = dof;
    VTString text;
    if (!QueryText(*this, 2, step, ints, 20, text)) return false;
    // Text before the first line feed becomes the x title and the rest the y title. With no line
    // feed, all of it is x and y is empty.
    const int lineFeed = text.Find("\n");
    xTitle = lineFeed < 0 ? text : text.Left(lineFeed);
    yTitle = lineFeed < 0 ? VTString("") : VTString(text.GetStr() + lineFeed + 1);
    return true;
}

// --- verification queries ---------------------------------------------------------

bool KDSProject::GetElementVerificationInfo(VTString& text, int elementId) {
    // Only the first of ten slots is set and a count of 1 is passed. The element and node cases
    // differ only in query codes 111 and 112.
    const int ints[10] = {elementId};
    return QueryText(*this, 111, 1, ints, 1, text);
}

bool KDSProject::GetNodeVerificationInfo(VTString& text, int nodeId) {
    const int ints[10] = {nodeId};
    return QueryText(*this, 112, 1, ints, 1, text);
}

bool KDSProject::GetVerificationTextInfo(VTString& text, int entryId, int step, int elementId, int elementEnd,
                                         int nodeId, int dof, int point) {
    // Entries are 1-based rows of m_verifyItems.
    if (entryId < 1 || entryId > m_verifyItemCount || !m_verifyItems)
        return SetError(VTErrorLocation(__FILE__, "KDSProject::GetVerificationTextInfo", __LINE__), 1007,
                        "No verification entry %d", entryId);
    const int* row = m_verifyItems + static_cast<size_t>(entryId - 1) * m_verifyItemWidth;
    const int count = row[1];
    // At most eight parameters are allowed, so ints[1..8] stay within the ten-slot array.
    if (count < 0 || count > 8)
        return SetError(VTErrorLocation(__FILE__, "KDSProject::GetVerificationTextInfo", __LINE__), 1007,
                        "Illegal number of parameters for general verification info: %d", count);
    int ints[10] = {0};
    ints[0] = entryId;
    for (int i = 0; i < count && 2 + i < m_verifyItemWidth; ++i) {
        switch (row[2 + i]) {
            // Code 1 takes the node ID for kind-1 rows and the element ID otherwise. Unknown codes
            // leave their slot zero.
            case 1: ints[i + 1] = row[0] % 10 == 1 ? nodeId : elementId; break;
            case 2: ints[i + 1] = dof; break;
            case 3: ints[i + 1] = elementEnd; break;
            case 4: ints[i + 1] = point; break;
            default: break;
        }
    }
    return QueryText(*this, 3, step, ints, 10, text);
}
