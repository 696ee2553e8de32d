// The document's plot, verification, master-item and other queries: what the
// plots, dialogs, commands and the frame set ask of the open model through
// the companion library.
#include "KDSProject.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#include "KDSCurveData.h"
#include "KDSCurveList.h"
#include "VornCompanion.h"

// Builds the error location from this file, the function name the caller passes in, and the line
// where the macro is expanded, so each error points at the check that raised it.
#define KDS_QUERY_LOC(function) VTErrorLocation(__FILE__, function, __LINE__)

namespace {

// Every query passes 20 integer and 20 real parameters (the reals all 0).
const int kParameterBlock = 20;
// A plot item's description has nine parameter slots.
const int kPlotItemSlots = 9;

// Query codes of the library.
const int kCodeCurveData = 1;
// The ranges query and the axis-titles query share code 2; they differ only in the step passed and
// in the data type checked after the size call.
const int kCodeRangesAndTitles = 2;
const int kCodeVerificationText = 3;
const int kCodeHeading = 147;
const int kCodeElementVerification = 111;
const int kCodeNodeVerification = 112;
const int kCodeNodeDisplacements = 118;
const int kCodeElementDisplacements = 119;

// A plot item's kind is the last decimal digit of the first integer in its row, so a row starting
// with 13 counts as kind 3 and therefore as a history item.
bool IsHistoryKind(int kind) { return kind == 1 || kind == 2 || kind == 3 || kind == 7; }

}  // namespace

// ---------------------------------------------------------------------------
// Library calls shared by the queries
// ---------------------------------------------------------------------------

bool KDSProject::ExecuteQuery(int code, int step, const int* ints, int intCount, const char* function) {
    // The work area is the only handle on the open model; a null buffer is the sign that no model
    // is loaded.
    int* iwa = m_workArea.GetBuffer();
    if (!iwa) return SetError(KDS_QUERY_LOC(function), 1006, "%s", "No model is open");
    const double reals[kParameterBlock] = {0.0};
    const int realCount = 0;
    // The same buffer is handed to the library twice, once as the integer work area and once
    // viewed as the real work area; the result code lands in m_status and CheckStatus turns a
    // failure into the document's error.
    VornExecute(iwa, reinterpret_cast<double*>(iwa), &code, &step, ints, &intCount, reals, &realCount, &m_status);
    return CheckStatus(function, __LINE__);
}

// Fetches the reals of the last executed query: the array is sized to exactly count entries first,
// then the library fills them.
bool KDSProject::FetchReals(int code, int count, VTDoubleArray& values, const char* function) {
    if (count < 1) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "No data delivered");
    if (!values.Alloc(count, -1, true)) return SetAllocError(KDS_QUERY_LOC(function));
    int* iwa = m_workArea.GetBuffer();
    VornGetFloat(iwa, reinterpret_cast<double*>(iwa), &code, &count, values.GetData(), &m_status);
    return CheckStatus(function, __LINE__);
}

bool KDSProject::FetchText(int code, int count, VTString& text, const char* function) {
    text = "";
    if (count < 1) return true;
    // At the largest int, count + 1 for the terminator would overflow, so that size is refused
    // before any allocation.
    if (count == 2147483647) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "The text is too long");
    // The buffer is zero-filled and one byte longer than the text, so it stays terminated even if
    // the library writes fewer characters.
    char* buffer = new (std::nothrow) char[static_cast<size_t>(count) + 1]();
    if (!buffer) return SetAllocError(KDS_QUERY_LOC(function));
    VornGetChar(m_workArea.GetBuffer(), &code, &count, buffer, count + 1, &m_status);
    // The buffer is freed before the library error is reported so the failing path does not leak
    // it.
    if (m_status < 0) {
        delete[] buffer;
        return ReportVornError(KDS_QUERY_LOC(function));
    }
    buffer[count] = '\0';
    // Copies exactly count characters, so text with embedded terminators keeps its full reported
    // length.
    text.Set(buffer, count);
    delete[] buffer;
    return true;
}

// ---------------------------------------------------------------------------
// Plot items
// ---------------------------------------------------------------------------

namespace {

// Rows are width integers apart; the kind is taken from each row's first integer modulo 10. A null
// item table counts as zero items.
int CountItemsOfKinds(const int* items, int count, int width, bool (*wanted)(int)) {
    int n = 0;
    for (int i = 0; items && i < count; ++i)
        if (wanted(items[static_cast<size_t>(i) * width] % 10)) ++n;
    return n;
}

}  // namespace

// Only result files carry plot items, so every count is 0 for other files.
int KDSProject::GetHistoryPlotItemCount() const {
    if (!m_isResultFile) return 0;
    return CountItemsOfKinds(m_plotItems, m_plotItemCount, m_plotItemWidth, IsHistoryKind);
}

int KDSProject::GetDynamicPlotItemCount() const {
    if (!m_isResultFile) return 0;
    return CountItemsOfKinds(m_plotItems, m_plotItemCount, m_plotItemWidth, [](int k) { return k == 5; });
}

int KDSProject::GetVerificationPlotItemCount() const {
    if (!m_isResultFile) return 0;
    return CountItemsOfKinds(m_plotItems, m_plotItemCount, m_plotItemWidth, [](int k) { return k == 4; });
}

int KDSProject::GetMaterialPlotItemCount() const {
    if (!m_isResultFile) return 0;
    return CountItemsOfKinds(m_plotItems, m_plotItemCount, m_plotItemWidth, [](int k) { return k == 6; });
}

// Fills four parallel arrays, one entry per history item; ids are 1-based row positions in the
// whole item table, not positions within the history subset.
bool KDSProject::GetHistoryPlotItems(VTStringArray& names, VTIntArray& ids, VTIntArray& kinds,
                                     VTIntArray& flags) const {
    names.Free();
    ids.Free();
    kinds.Free();
    flags.Free();
    for (int i = 0; m_plotItems && i < m_plotItemCount; ++i) {
        const int* row = m_plotItems + static_cast<size_t>(i) * m_plotItemWidth;
        // row[1] holds the number of parameters and row[2] onward their kinds, the same layout
        // CheckPlotItemID and DescribePlotItemParameters read.
        const int kind = row[0] % 10;
        if (!IsHistoryKind(kind)) continue;
        int flag = 0;
        for (int k = 0; k < row[1]; ++k)
            if (row[2 + k] == 2) flag = 6;
        // Names are appended at the current end so they stay aligned with ids, kinds and flags;
        // any failed add aborts with the arrays partly filled.
        if (!names.Set(names.GetNumItems(), GetName(m_plotItemNames, i)) || !ids.Add(i + 1) || !kinds.Add(kind) ||
            !flags.Add(flag))
            return false;
    }
    return true;
}

// Shared by the dynamic (5), verification (4) and material (6) lists; ids are the 1-based row
// numbers, as in the history list.
bool KDSProject::GetPlotItemsOfKind(VTStringArray& names, VTIntArray& ids, int kind) const {
    names.Free();
    ids.Free();
    for (int i = 0; m_plotItems && i < m_plotItemCount; ++i) {
        if (m_plotItems[static_cast<size_t>(i) * m_plotItemWidth] % 10 != kind) continue;
        if (!names.Set(names.GetNumItems(), GetName(m_plotItemNames, i)) || !ids.Add(i + 1)) return false;
    }
    return true;
}

bool KDSProject::GetDynamicPlotItems(VTStringArray& names, VTIntArray& ids) const {
    return GetPlotItemsOfKind(names, ids, 5);
}

bool KDSProject::GetVerificationPlotItems(VTStringArray& names, VTIntArray& ids) const {
    return GetPlotItemsOfKind(names, ids, 4);
}

bool KDSProject::GetMaterialPlotItems(VTStringArray& names, VTIntArray& ids) const {
    return GetPlotItemsOfKind(names, ids, 6);
}

// Rejects ids outside 1..m_plotItemCount and items declaring more than nine parameters, since the
// query block reserves only nine slots per item.
bool KDSProject::CheckPlotItemID(int itemID, const char* function) {
    if (!m_plotItems || itemID < 1 || itemID > m_plotItemCount)
        return SetError(KDS_QUERY_LOC(function), 1004, "Plot item ID %d is outside 1 to %d", itemID,
                        m_plotItems ? m_plotItemCount : 0);
    const int parameters = m_plotItems[static_cast<size_t>(itemID - 1) * m_plotItemWidth + 1];
    if (parameters > kPlotItemSlots)
        return SetError(KDS_QUERY_LOC(function), 1007, "Plot item %d has %d parameters (at most %d)", itemID,
                        parameters, kPlotItemSlots);
    return true;
}

bool KDSProject::GetPlotItemName(VTString& name, int itemID) {
    if (!m_plotItems || itemID < 1 || itemID > m_plotItemCount)
        return SetError(KDS_QUERY_LOC("KDSProject::GetPlotItemName"), 1004, "Plot item ID %d is outside 1 to %d",
                        itemID, m_plotItems ? m_plotItemCount : 0);
    name = GetName(m_plotItemNames, itemID - 1);
    return true;
}

// Walks the item's parameter kinds, writing the matching value into slots[i] and appending a label
// to name. Example: kinds {1, 2}, itemKind 1, id 7, dofOrPoint 3 gives slots {7, 3} and appends "
// node 7 DOF 3".
void KDSProject::DescribePlotItemParameters(int itemKind, int parameterCount, const int* parameterKinds, int* slots,
                                            VTString& name, int id, int endOrSection, int dofOrPoint) {
    // At most nine parameters are described, matching the nine slots after each item number in the
    // query block.
    const int n = parameterCount < kPlotItemSlots ? parameterCount : kPlotItemSlots;
    for (int i = 0; i < n; ++i) {
        VTString text;
        int value = 0;
        switch (parameterKinds[i]) {
            case 1:
                value = id;
                // Only item kind 1 is labelled as a node; every other kind is labelled as an
                // element.
                text.Format(" %s %d", itemKind == 1 ? "node" : "elm.", id);
                break;
            case 2:
                value = dofOrPoint;
                text.Format(" DOF %d", dofOrPoint);
                break;
            case 3:
                value = endOrSection;
                text.Format(" end %d", endOrSection);
                break;
            case 4:
                value = dofOrPoint;
                text.Format(" pnt %d", dofOrPoint);
                break;
            case 5:
                value = endOrSection;
                text.Format(" sec %d", endOrSection);
                break;
            // An unknown parameter kind still fills its slot with 0 and appends an empty label, so
            // later parameters keep their positions.
            default:
                break;
        }
        slots[i] = value;
        name += text;
    }
}

// ---------------------------------------------------------------------------
// Plot data
// ---------------------------------------------------------------------------

bool KDSProject::GetHistoryPlotData(int xItem, int xId, int xEndOrSection, int xDofOrPoint, VTString& xName,
                                    VTFloatArray& xValues, int yItem, int yId, int yEndOrSection, int yDofOrPoint,
                                    VTString& yName, VTFloatArray& yValues) {
    // Pairs two history items into one x/y series over the document's step range
    // m_firstStep..m_lastStep.
    const char* const function = "KDSProject::GetHistoryPlotData";
    if (!CheckPlotItemID(xItem, function) || !CheckPlotItemID(yItem, function)) return false;
    const int first = m_firstStep, last = m_lastStep;
    if (first < 1 || last < first) return SetError(KDS_QUERY_LOC(function), 1006, "%s", "No steps to plot");
    // Block layout: x item number in ints[0] with its parameters in ints[1..9], y item number in
    // ints[10] with its parameters in ints[11..19].
    int ints[kParameterBlock] = {0};
    VTString xText = GetName(m_plotItemNames, xItem - 1);
    VTString yText = GetName(m_plotItemNames, yItem - 1);
    const int* xRow = m_plotItems + static_cast<size_t>(xItem - 1) * m_plotItemWidth;
    const int* yRow = m_plotItems + static_cast<size_t>(yItem - 1) * m_plotItemWidth;
    DescribePlotItemParameters(xRow[0] % 10, xRow[1], xRow + 2, ints + 1, xText, xId, xEndOrSection, xDofOrPoint);
    DescribePlotItemParameters(yRow[0] % 10, yRow[1], yRow + 2, ints + 11, yText, yId, yEndOrSection, yDofOrPoint);
    ints[0] = xItem;
    ints[10] = yItem;
    VTDoubleArray values;
    // The library returns one (x, y) pair per step, starting at step 1, in a single interleaved
    // array.
    if (!FetchCurveData(1, ints, values, function)) return false;
    const int count = values.GetNumItems();
    const int pairs = count / 2;
    // The data must reach the last step; steps before first are skipped rather than required to be
    // absent.
    if (pairs < last)
        return SetError(KDS_QUERY_LOC(function), 1007, "The history holds %d values for steps up to %d", pairs,
                        last);
    const int n = last - first + 1;
    if (!xValues.Alloc(n, -1, true) || !yValues.Alloc(n, -1, true)) return SetAllocError(KDS_QUERY_LOC(function));
    for (int i = 0; i < n; ++i) {
        // Pair index is zero-based from step 1. Example: first 3, last 5 gives n 3 and reads pairs
        // 2, 3, 4, that is values[4] through values[9].
        const int pair = first - 1 + i;
        xValues[i] = static_cast<float>(values[2 * pair]);
        yValues[i] = static_cast<float>(values[2 * pair + 1]);
    }
    // The names are written only after all values are in place, so a failure leaves the caller's
    // names untouched.
    xName = xText;
    yName = yText;
    return true;
}

bool KDSProject::GetDefaultControlPlotData(VTString& xName, VTFloatArray& xValues, VTString& yName,
                                           VTFloatArray& yValues, int* xItem, int* yItem) {
    const char* const function = "KDSProject::GetDefaultControlPlotData";
    // Static analyses plot global load against global displacement; others plot global
    // displacement against time.
    const VTString xWanted = m_isStatic ? "global displacement" : "time";
    const VTString yWanted = m_isStatic ? "global load" : "global displacement";
    // Names are lowered before comparing, so matching against the lower-case wanted names ignores
    // case.
    auto nameOf = [this](int i) {
        VTString name = GetName(m_plotItemNames, i);
        name.MakeLower();
        return name;
    };
    int x = -1, y = -1;
    // The loop stops once both axes are found; for each axis the first matching item wins.
    for (int i = 0; m_plotItems && i < m_plotItemCount && (x < 0 || y < 0); ++i) {
        const VTString name = nameOf(i);
        if (name.Compare(xWanted) == 0) x = i + 1;
        if (name.Compare(yWanted) == 0) y = i + 1;
    }
    // Without a "global displacement" item, "temperature" takes its axis.
    int& replaced = m_isStatic ? x : y;
    // This search does not stop early, so when several items are named temperature the last one
    // takes the axis.
    if (replaced < 0)
        for (int i = 0; m_plotItems && i < m_plotItemCount; ++i)
            if (nameOf(i).Compare(VTString("temperature")) == 0) replaced = i + 1;
    if (x < 0 || y < 0)
        return SetError(KDS_QUERY_LOC(function), 1006, "%s", "Couldn't find plot data for default control plot");
    if (xItem) *xItem = x;
    if (yItem) *yItem = y;
    // The -1 arguments are copied into any parameter slots of the chosen items' descriptions.
    return GetHistoryPlotData(x, -1, -1, -1, xName, xValues, y, -1, -1, -1, yName, yValues);
}

bool KDSProject::GetDynamicPlotData(int item, VTString& xName, VTFloatArray& xValues, VTString& yName,
                                    VTFloatArray& yValues, bool frequency) {
    const char* const function = "KDSProject::GetDynamicPlotData";
    if (!CheckPlotItemID(item, function)) return false;
    int ints[kParameterBlock] = {0};
    ints[0] = item;
    // The second slot selects the abscissa: 2 for frequency, 1 for time; the query runs with step
    // 1.
    ints[1] = frequency ? 2 : 1;
    VTDoubleArray values;
    if (!FetchCurveData(1, ints, values, function)) return false;
    const int count = values.GetNumItems();
    const int pairs = count / 2;
    xValues.Free();
    yValues.Free();
    // An odd trailing value is dropped, and with no whole pair both arrays are left empty yet the
    // call still succeeds.
    if (pairs > 0 && (!xValues.Alloc(pairs, -1, true) || !yValues.Alloc(pairs, -1, true)))
        return SetAllocError(KDS_QUERY_LOC(function));
    for (int i = 0; i < pairs; ++i) {
        xValues[i] = static_cast<float>(values[2 * i]);
        yValues[i] = static_cast<float>(values[2 * i + 1]);
    }
    xName = frequency ? "Frequency" : "Time";
    yName = GetName(m_plotItemNames, item - 1);
    return true;
}

// Builds the block in the same x/y layout as the history query and hands the packed result to
// BuildCurves; step is passed to the library as the query step.
bool KDSProject::GetPlotData(KDSCurveList& curves, int itemType, int plotKind, int item, int step, int id, int a,
                             int b, int c) {
    const char* const function = "KDSProject::GetPlotData";
    if (!CheckPlotItemID(item, function)) return false;
    int ints[kParameterBlock] = {0};
    ints[0] = ints[10] = item;
    ints[1] = ints[11] = id;
    // For material plots a is placed in both halves, b only in the x half and c only in the y
    // half; for verification plots b goes into both halves.
    if (itemType == 2 && plotKind == 6) {
        ints[2] = ints[12] = a;
        ints[3] = b;
        ints[13] = c;
    } else if (itemType == 1 && plotKind == 4) {
        ints[2] = ints[12] = b;
    }
    VTDoubleArray values;
    if (!FetchCurveData(step, ints, values, function)) return false;
    const int count = values.GetNumItems();
    return BuildCurves(curves, values.GetData(), count);
}

bool KDSProject::GetMaterialPlotData(KDSCurveList& curves, int item, int step, int elementId, int end,
                                     int xComponent, int yComponent) {
    return GetPlotData(curves, 2, 6, item, step, elementId, end, xComponent, yComponent);
}

bool KDSProject::GetVerificationPlotData(KDSCurveList& curves, int item, int step, int nodeId, int dof) {
    return GetPlotData(curves, 1, 4, item, step, nodeId, 0, dof, 0);
}

// Packed layout: values[0] is the curve count n, values[1..n+1] are 1-based start positions, and
// each curve runs from its start to the next start in (x, y) pairs. Example: {2, 5, 7, 9, x1, y1,
// x2, y2} gives two one-point curves.
bool KDSProject::BuildCurves(KDSCurveList& curves, const double* values, int count) {
    const char* const function = "KDSProject::BuildCurves";
    if (!values || count < 1) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "No curve data");
    // Adding 0.5 before truncation rounds the stored count, so 1.9999 becomes 2.
    const double counted = values[0] + 0.5;
    if (!(counted >= 1.0)) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "No curves in the plot data");
    // The count and its count + 1 start positions must lie in the values.
    if (!(counted < static_cast<double>(count) - 1.0))
        return SetError(KDS_QUERY_LOC(function), 1007, "The plot data of %d values cannot hold %g curves", count,
                        values[0]);
    // Here counted is at least 1 and below count - 1, so n plus its n + 1 start entries fit inside
    // count values.
    const int n = static_cast<int>(counted);
    VTIntArray starts;
    if (!starts.Alloc(n + 1, -1, true)) return SetAllocError(KDS_QUERY_LOC(function));
    for (int c = 0; c <= n; ++c) {
        const double position = values[1 + c];
        // Positions must be whole numbers in 1..count + 1; the upper end lets the last start mark
        // the end of the data. In the example above, count 8 admits a final start of 9.
        if (!(position >= 1.0 && position <= static_cast<double>(count) + 1.0) || position != std::floor(position))
            return SetError(KDS_QUERY_LOC(function), 1007, "Curve start %d is %g, outside 1 to %d", c + 1, position,
                            count + 1);
        starts[c] = static_cast<int>(position);
        // Starts must not decrease and each gap must be even, so every curve holds whole (x, y)
        // pairs; equal starts give an empty curve.
        if (c > 0 && (starts[c] < starts[c - 1] || (starts[c] - starts[c - 1]) % 2 != 0))
            return SetError(KDS_QUERY_LOC(function), 1007, "Curve %d does not hold whole (x, y) pairs", c);
    }
    for (int c = 0; c < n; ++c) {
        KDSCurveData* curve = new (std::nothrow) KDSCurveData();
        if (!curve) return SetAllocError(KDS_QUERY_LOC(function));
        for (int position = starts[c]; position < starts[c + 1]; position += 2) {
            // Positions are 1-based, so the point at position p is values[p - 1] and values[p].
            const float x = static_cast<float>(values[position - 1]);
            const float y = static_cast<float>(values[position]);
            if (!curve->AddPoint(x, y)) {
                delete curve;
                return SetAllocError(KDS_QUERY_LOC(function));
            }
        }
        // Curves already added stay in the list when a later one fails.
        if (!curves.Add(curve)) return SetAllocError(KDS_QUERY_LOC(function));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Plot ranges and axis titles
// ---------------------------------------------------------------------------

bool KDSProject::GetPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int itemType, int plotKind, int item,
                               int id, int a, int b, int c) {
    const char* const function = "KDSProject::GetPlotRanges";
    if (!CheckPlotItemID(item, function)) return false;
    int ints[kParameterBlock] = {0};
    ints[0] = ints[10] = item;
    ints[1] = ints[11] = id;
    // Unlike the data query, verification ranges take the x DOF from b in the x half and the y DOF
    // from c in the y half.
    if (itemType == 2 && plotKind == 6) {
        ints[2] = ints[12] = a;
        ints[3] = b;
        ints[13] = c;
    } else if (itemType == 1 && plotKind == 4) {
        ints[2] = b;
        ints[12] = c;
    }
    // Ranges are always requested for step 1.
    if (!ExecuteQuery(kCodeRangesAndTitles, 1, ints, kParameterBlock, function)) return false;
    int type = 0, count = 0;
    const int code = kCodeRangesAndTitles;
    int* iwa = m_workArea.GetBuffer();
    VornSizeData(iwa, &code, &type, &count, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    // Two data types are accepted, but the answer must be exactly four reals: the first two give
    // the x range, the last two the y range.
    if (type != 2 && type != 23)
        return SetError(KDS_QUERY_LOC(function), 1007, "Expected type 2 or 23, got %d", type);
    int reals = 0;
    VornSizeDataFloat(iwa, &reals, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (reals != 4) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "Wrong size of data for plot ranges");
    VTDoubleArray values;
    if (!FetchReals(code, reals, values, function)) return false;
    xRange.Set(static_cast<float>(values[0]), static_cast<float>(values[1]));
    yRange.Set(static_cast<float>(values[2]), static_cast<float>(values[3]));
    return true;
}

bool KDSProject::GetMaterialPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int item, int elementId, int end,
                                       int xComponent, int yComponent) {
    return GetPlotRanges(xRange, yRange, 2, 6, item, elementId, end, xComponent, yComponent);
}

bool KDSProject::GetVerificationPlotRanges(VTFloatRange& xRange, VTFloatRange& yRange, int item, int nodeId,
                                           int xDof, int yDof) {
    return GetPlotRanges(xRange, yRange, 1, 4, item, nodeId, 0, xDof, yDof);
}

// Both axis titles arrive as one type 23 text for the given step, split at the first line feed.
bool KDSProject::GetVerificationPlotAxisTitles(VTString& xTitle, VTString& yTitle, int item, int step, int nodeId,
                                               int dof) {
    const char* const function = "KDSProject::GetVerificationPlotAxisTitles";
    if (!CheckPlotItemID(item, function)) return false;
    int ints[kParameterBlock] = {0};
    ints[0] = ints[10] = item;
    ints[1] = ints[11] = nodeId;
    ints[2] = ints[12] = dof;
    if (!ExecuteQuery(kCodeRangesAndTitles, step, ints, kParameterBlock, function)) return false;
    int type = 0, count = 0;
    const int code = kCodeRangesAndTitles;
    int* iwa = m_workArea.GetBuffer();
    VornSizeData(iwa, &code, &type, &count, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (type != 23) return SetError(KDS_QUERY_LOC(function), 1007, "Expected type 23, got %d", type);
    int chars = 0;
    VornSizeDataChar(iwa, &chars, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (chars < 1) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "No verification plot axis titles");
    VTString text;
    if (!FetchText(code, chars, text, function)) return false;
    const char* all = text.GetStr();
    // Only the first line feed splits; any later ones stay in the y title. Without one, the whole
    // text is the x title and the y title is empty.
    const char* lineFeed = std::strchr(all, '\n');
    if (lineFeed) {
        xTitle.Set(all, static_cast<int>(lineFeed - all));
        yTitle = VTString(lineFeed + 1);
    } else {
        xTitle = text;
        yTitle = "";
    }
    return true;
}

// ---------------------------------------------------------------------------
// Texts: heading and verification
// ---------------------------------------------------------------------------

namespace {

// The size call of a text query: type 3 required (the heading's message
// ends in a full stop).
bool SizeText(KDSProject& project, int code, int& count, bool heading, const char* function, int line) {
    // The count is reset first, so callers see 0 whenever the size call fails.
    int type = 0;
    count = 0;
    VornSizeData(project.GetWorkArea().GetBuffer(), &code, &type, &count, &project.m_status);
    if (project.m_status < 0) return project.ReportVornError(VTErrorLocation(__FILE__, function, line));
    // An empty heading is accepted whatever type the library reports, so a model without a heading
    // yields an empty text rather than an error.
    if (heading && count < 1) return true;
    if (type != 3)
        return project.SetError(VTErrorLocation(__FILE__, function, line), 1007,
                                heading ? "Expected type 3, got %d." : "Expected type 3, got %d", type);
    return true;
}

}  // namespace

// The heading query takes no integer parameters, so an intCount of 0 is passed with a zeroed
// block.
bool KDSProject::GetAnalysisHeading(VTString& text) {
    const char* const function = "KDSProject::GetAnalysisHeading";
    text = "";
    const int ints[kParameterBlock] = {0};
    if (!ExecuteQuery(kCodeHeading, 1, ints, 0, function)) return false;
    int count = 0;
    if (!SizeText(*this, kCodeHeading, count, true, function, __LINE__)) return false;
    // Empty heading: text was already cleared, so the call succeeds with "".
    if (count < 1) return true;
    return FetchText(kCodeHeading, count, text, function);
}

// Shared by element and node queries: the item id is the only parameter, hence intCount 1. An
// empty answer gives empty text and success.
bool KDSProject::GetItemVerificationInfo(VTString& text, int code, int itemID) {
    const char* const function = "KDSProject::GetItemVerificationInfo";
    int ints[kParameterBlock] = {0};
    ints[0] = itemID;
    if (!ExecuteQuery(code, 1, ints, 1, function)) return false;
    int count = 0;
    if (!SizeText(*this, code, count, false, function, __LINE__)) return false;
    return FetchText(code, count, text, function);
}

bool KDSProject::GetElementVerificationInfo(VTString& text, int elementId) {
    return GetItemVerificationInfo(text, kCodeElementVerification, elementId);
}

bool KDSProject::GetNodeVerificationInfo(VTString& text, int nodeId) {
    return GetItemVerificationInfo(text, kCodeNodeVerification, nodeId);
}

// ids and codes are optional; codes are the raw first integer of each row, not reduced modulo 10
// as plot kinds are.
bool KDSProject::GetVerificationInfoItems(VTStringArray& names, VTIntArray* ids, VTIntArray* codes) const {
    names.Free();
    if (ids) ids->Free();
    if (codes) codes->Free();
    // A null verification table leaves all outputs empty and still succeeds.
    for (int i = 0; m_verifyItems && i < m_verifyItemCount; ++i) {
        if (!names.Set(names.GetNumItems(), GetName(m_verifyItemNames, i))) return false;
        if (ids && !ids->Add(i + 1)) return false;
        if (codes && !codes->Add(m_verifyItems[static_cast<size_t>(i) * m_verifyItemWidth])) return false;
    }
    return true;
}

bool KDSProject::GetVerificationTextInfo(VTString& text, int entryID, int step, int elementId, int elementEnd,
                                         int nodeId, int dof, int point) {
    const char* const function = "KDSProject::GetVerificationTextInfo";
    if (!m_verifyItems || entryID < 1 || entryID > m_verifyItemCount)
        return SetError(KDS_QUERY_LOC(function), 1004, "Verification entry ID %d is outside 1 to %d", entryID,
                        m_verifyItems ? m_verifyItemCount : 0);
    // Verification rows use the same layout as plot items: kind in row[0], parameter count in
    // row[1], parameter kinds from row[2].
    const int* row = m_verifyItems + static_cast<size_t>(entryID - 1) * m_verifyItemWidth;
    const int parameters = row[1];
    // At most eight parameters fit after the entry id, which occupies ints[0].
    if (parameters < 0 || parameters > 8)
        return SetError(KDS_QUERY_LOC(function), 1007,
                        "Illegal number of parameters for general verification info: %d", parameters);
    int ints[kParameterBlock] = {0};
    ints[0] = entryID;
    for (int i = 0; i < parameters; ++i) {
        switch (row[2 + i]) {
            case 1:
                // The id parameter is the node id when the entry's kind digit is 1, otherwise the
                // element id.
                ints[i + 1] = row[0] % 10 == 1 ? nodeId : elementId;
                break;
            case 2:
                ints[i + 1] = dof;
                break;
            case 3:
                ints[i + 1] = elementEnd;
                break;
            case 4:
                ints[i + 1] = point;
                break;
            // Unknown parameter kinds leave their slot at 0 while keeping later slots in place.
            default:
                break;
        }
    }
    // Ten integers are passed: the entry id plus up to nine parameter slots.
    if (!ExecuteQuery(kCodeVerificationText, step, ints, 10, function)) return false;
    int count = 0;
    if (!SizeText(*this, kCodeVerificationText, count, false, function, __LINE__)) return false;
    return FetchText(kCodeVerificationText, count, text, function);
}

// ---------------------------------------------------------------------------
// Master nodes and elements
// ---------------------------------------------------------------------------

namespace {

// A filter is a per-item integer array where 0 excludes the item; a null filter excludes nothing,
// so both filters must agree for an item to be included.
bool Included(int i, const int* filterA, const int* filterB) {
    return (!filterA || filterA[i] != 0) && (!filterB || filterB[i] != 0);
}

}  // namespace

// Positions hold three doubles per item and offsets one per item; empty or null input clears both
// outputs and still succeeds.
bool KDSProject::GetMasterPosAndOffs(const double* positions, const double* offsets, int count,
                                     VTVectorArray& vectors, VTFloatArray& labelOffsets, const int* filterA,
                                     const int* filterB) {
    const char* const function = "KDSProject::GetMasterPosAndOffs";
    if (count < 1 || !positions || !offsets) {
        vectors.Free();
        labelOffsets.Free();
        return true;
    }
    // Arrays already of the right size are reused without reallocation, then reset so no stale
    // entries survive.
    if (vectors.GetNumItems() != count && !vectors.Alloc(count, -1, true))
        return SetAllocError(KDS_QUERY_LOC(function));
    if (labelOffsets.GetNumItems() != count && !labelOffsets.Alloc(count, -1, true))
        return SetAllocError(KDS_QUERY_LOC(function));
    vectors.SetAll(VTUndefinedVector);
    labelOffsets.SetAll(0.0f);
    for (int i = 0; i < count; ++i) {
        // Excluded items keep VTUndefinedVector and a zero label offset, so the output stays
        // indexed by item number.
        if (!Included(i, filterA, filterB)) continue;
        const double* p = positions + 3 * static_cast<size_t>(i);
        vectors.SetAt(i, static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
        labelOffsets[i] = static_cast<float>(offsets[i]);
    }
    return true;
}

bool KDSProject::GetMasterNodePositions(VTVectorArray& vectors, VTFloatArray& labelOffsets) {
    return GetMasterPosAndOffs(m_nodePositions, m_nodeLabelOffsets, m_nodeCount, vectors, labelOffsets, nullptr,
                               nullptr);
}

bool KDSProject::GetMasterElementPositions(VTVectorArray& vectors, VTFloatArray& labelOffsets) {
    // Elements are filtered by m_elementCodes and m_elementLabelFlags; nodes have no filter.
    return GetMasterPosAndOffs(m_elementPositions, m_elementLabelOffsets, m_elementCount, vectors, labelOffsets,
                               m_elementCodes, m_elementLabelFlags);
}

bool KDSProject::GetMasterDispl(int code, int count, int step, VTVectorArray& vectors, const int* filterA,
                                const int* filterB) {
    const char* const function = "KDSProject::GetMasterDispl";
    if (count < 1) return SetError(KDS_QUERY_LOC(function), 1006, "%s", "No master items");
    // The output is sized and marked undefined before the query, so any later failure leaves it
    // all undefined.
    if (!vectors.Alloc(count, -1, true)) return SetAllocError(KDS_QUERY_LOC(function));
    vectors.SetAll(VTUndefinedVector);
    const int ints[kParameterBlock] = {0};
    if (!ExecuteQuery(code, step, ints, 0, function)) return false;
    int type = 0, delivered = 0;
    VornSizeData(m_workArea.GetBuffer(), &code, &type, &delivered, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    // Counted in 64 bits so that 3 * included cannot overflow when compared with the delivered
    // size.
    int64_t included = 0;
    for (int i = 0; i < count; ++i)
        if (Included(i, filterA, filterB)) ++included;
    // Three values for every included item, or nothing is taken.
    if (type != 2 || delivered < 1 || delivered < 3 * included)
        return SetError(KDS_QUERY_LOC(function), 1007, "Expected type 2, got %d; expected size %lld, got %d", type,
                        static_cast<long long>(3 * included), delivered);
    VTDoubleArray values;
    if (!FetchReals(code, delivered, values, function)) return false;
    // Delivered values hold only included items, packed three per item in item order. Example:
    // four items with item 1 excluded need nine values; item 0 takes 0..2, item 2 takes 3..5 and
    // item 3 takes 6..8.
    int next = 0;
    for (int i = 0; i < count; ++i) {
        if (!Included(i, filterA, filterB)) continue;
        vectors.SetAt(i, static_cast<float>(values[next]), static_cast<float>(values[next + 1]),
                      static_cast<float>(values[next + 2]));
        next += 3;
    }
    return true;
}

bool KDSProject::GetMasterNodeDispl(int step, VTVectorArray& vectors) {
    return GetMasterDispl(kCodeNodeDisplacements, m_nodeCount, step, vectors, nullptr, nullptr);
}

bool KDSProject::GetMasterElementDispl(int step, VTVectorArray& vectors) {
    return GetMasterDispl(kCodeElementDisplacements, m_elementCount, step, vectors, m_elementCodes,
                          m_elementLabelFlags);
}

// ---------------------------------------------------------------------------
// Load cases, part attributes, writing the model
// ---------------------------------------------------------------------------

bool KDSProject::GetLoadCaseIds(VTIntArray& ids) const {
    // With no load-case table the output is left untouched and false is returned, which callers
    // cannot tell apart from a failed add.
    if (!m_loadCaseIds) return false;
    ids.Free();
    for (int i = 0; i < m_loadCaseCount; ++i)
        if (!ids.Add(m_loadCaseIds[i])) return false;
    return true;
}

bool KDSProject::GetLoadCaseNames(VTStringArray& names) const {
    if (!m_loadCaseNames) return false;
    names.Free();
    for (int i = 0; i < m_loadCaseCount; ++i)
        if (!names.Set(i, GetName(m_loadCaseNames, i))) return false;
    return true;
}

bool KDSProject::GetPartAttributes(int partIndex, KDSPartAttributes& attributes) const {
    // The index must lie within both the part count and the stored attribute count.
    if (partIndex < 0 || partIndex >= m_partCount || partIndex >= GetNumPartAttributes()) return false;
    // The attributes are copied into the caller's object.
    attributes = m_partAttributes[static_cast<size_t>(partIndex)];
    return true;
}

bool KDSProject::WriteModelToFile(const VTString& fileName) {
    const char* const function = "KDSProject::WriteModelToFile";
    // Requires both the open flag and a work area, since the library writes from the model held in
    // that buffer.
    if (!m_isOpen || !m_workArea.GetBuffer())
        return SetError(KDS_QUERY_LOC(function), 1006, "%s", "No model is open");
    int* iwa = m_workArea.GetBuffer();
    // The name's length is passed alongside its characters, so the library reads exactly that
    // many.
    VornWriteModel(iwa, reinterpret_cast<double*>(iwa), fileName.GetStr(), fileName.GetLength(), &m_status);
    return CheckStatus(function, __LINE__);
}

// Runs the curve-data query and fetches its values: real values (type 2),
// at least one.
bool KDSProject::FetchCurveData(int step, const int* ints, VTDoubleArray& values, const char* function) {
    // The full 20-integer block is always sent; unused slots stay zero.
    if (!ExecuteQuery(kCodeCurveData, step, ints, kParameterBlock, function)) return false;
    int type = 0, count = 0;
    const int code = kCodeCurveData;
    VornSizeData(m_workArea.GetBuffer(), &code, &type, &count, &m_status);
    if (!CheckStatus(function, __LINE__)) return false;
    if (type != 2) return SetError(KDS_QUERY_LOC(function), 1007, "Expected type 2, got %d", type);
    // An empty answer is an error here, before FetchReals is called.
    if (count < 1) return SetError(KDS_QUERY_LOC(function), 1007, "%s", "No data for plot");
    return FetchReals(code, count, values, function);
}
