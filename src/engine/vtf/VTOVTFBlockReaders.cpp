// The block readers of record tables (an optional ID and k values per
// record) in both file forms, and the ID lists of the text form.
//
// Binary records are decoded in bulk by the parser from the open data
// section; their counts are checked against the bytes the section holds
// before any array is sized. A text record is one data line: scanned like
// sscanf with "%d" and "%f" conversions for short records (values a line
// lacks stay as they were), or taken word by word for long ones.
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VTOVTFBlock.h"

namespace {

VTString Location(const char* function, int line) { return VTErrorLocation("VTOVTFBlocks", function, line); }

const char* const kNoNodes = "No nodes in block. Cannot read block";

// One conversion of sscanf: leading white space skipped, then a number;
// false (with p unchanged) when none stands there.
bool ScanInt(const char*& p, int& value) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
    p = end;
    return true;
}

bool ScanFloat(const char*& p, float& value) {
    char* end = nullptr;
    const float v = std::strtof(p, &end);
    if (end == p) return false;
    value = v;
    p = end;
    return true;
}

bool IsWordSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<VTString> VTFBlock::SplitWords(const VTString& line) {
    std::vector<VTString> words;
    const char* p = line.GetStr();
    while (*p) {
        while (*p && IsWordSeparator(*p)) ++p;
        const char* start = p;
        while (*p && !IsWordSeparator(*p)) ++p;
        if (p > start) {
            VTString word;
            word.Set(start, static_cast<int>(p - start));
            words.push_back(word);
        }
    }
    return words;
}

int VTFBlock::CountWords(const VTString& line) {
    int count = 0;
    const char* p = line.GetStr();
    while (*p) {
        while (*p && IsWordSeparator(*p)) ++p;
        if (*p) ++count;
        while (*p && !IsWordSeparator(*p)) ++p;
    }
    return count;
}

namespace {

// Makes the array count at least n items (existing values kept).
template <class Array>
bool HoldAtLeast(Array& array, int n) {
    return array.GetNumItems() >= n || array.Resize(n, -1, true);
}

// An ID-list item: one ID, or a range "a-b" (either end an integer, an empty
// or unreadable end reads as 0). `first` and `count` give the IDs it stands
// for (count 0 for a range whose end lies below its start).
void ParseIDItem(const VTString& item, long long& first, long long& count) {
    const int dash = item.FindChar('-');
    if (dash < 0) {
        first = item.ToInt(0);
        count = 1;
        return;
    }
    first = item.Left(dash).ToInt(0);
    const long long last = item.Mid(dash + 1).ToInt(0);
    count = last >= first ? last - first + 1 : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Common steps
// ---------------------------------------------------------------------------

bool VTFBlock::CanRead(int k, int n, const char* emptyMessage) {
    if (!m_pParser) return Error("Block not parsed");
    if (!m_bParsed) return Error("Block not parsed");
    if (k <= 0 || n <= 0) return Error(emptyMessage);
    if (static_cast<long long>(k) * n > INT_MAX) {
        m_pParser->RaiseReadError(VTStringFormat("%d records of %d values are too many", n, k));
        return SetErrorFromCode(Location("VTFBlock::CanRead()", __LINE__), *m_pParser, "%s", "");
    }
    return true;
}

bool VTFBlock::FinishRead(int failures) {
    if (m_pParser->GetFailureCount() == failures) return true;
    return SetErrorFromCode(Location("VTFBlock::ReadData()", __LINE__), *m_pParser, "%s", "");
}

bool VTFBlock::ReadTextRecords(ValueKind kind, int* ids, void* values, int k, int n, bool scan) {
    int* ints = static_cast<int*>(values);
    float* floats = static_cast<float*>(values);
    for (int r = 0; r < n; ++r) {
        const char* const text = m_pParser->ReadLineText();
        if (!*text)
            return m_pParser->RaiseReadError(VTStringFormat("The input ends after %d of %d records", r, n));
        const int base = r * k;
        if (scan) {
            if (kind == FLOAT_PRESET) {
                floats[base] = FLT_MAX;
                if (ids) ids[r] = -1;
            }
            const char* p = text;
            if (ids && !ScanInt(p, ids[r])) continue;
            for (int j = 0; j < k; ++j) {
                const bool scanned = kind == INT_VALUES ? ScanInt(p, ints[base + j]) : ScanFloat(p, floats[base + j]);
                if (!scanned) break;
            }
            continue;
        }
        const std::vector<VTString> words = SplitWords(VTString(text));
        size_t w = 0;
        if (ids && w < words.size()) ids[r] = words[w++].ToInt(kind == FLOAT_PRESET ? -1 : 0);
        for (int j = 0; j < k && w < words.size(); ++j, ++w) {
            if (kind == INT_VALUES)
                ints[base + j] = words[w].ToInt(0);
            else
                floats[base + j] = words[w].ToFloat(kind == FLOAT_PRESET ? FLT_MAX : 0.0f);
        }
    }
    return true;
}

bool VTFBlock::ReadRecords(ValueKind kind, int* ids, void* values, int k, int n, bool scan) {
    const int failures = m_pParser->GetFailureCount();
    if (m_pParser->IsAscii())
        ReadTextRecords(kind, ids, values, k, n, scan);
    else
        m_pParser->ReadRecords(ids, values, k, n);
    return FinishRead(failures);
}

bool VTFBlock::CheckRecordBytes(int k, int n, bool withIDs) {
    if (m_pParser->IsAscii()) return true;
    const int failures = m_pParser->GetFailureCount();
    m_pParser->CheckBytesLeft(4LL * (k + (withIDs ? 1 : 0)) * n);
    return FinishRead(failures);
}

// ---------------------------------------------------------------------------
// The readers
// ---------------------------------------------------------------------------

bool VTFBlock::ReadData(VTIntArray& values, int k, int n, VTIntArray* ids) {
    if (!CanRead(k, n, "No values in block. Cannot read block") || !CheckRecordBytes(k, n, ids != nullptr))
        return false;
    if (!HoldAtLeast(values, k * n) || (ids && !HoldAtLeast(*ids, n)))
        return SetAllocError(Location("VTFBlock::ReadData()", __LINE__));
    return ReadRecords(INT_VALUES, ids ? ids->GetData() : nullptr, values.GetData(), k, n, k <= 8);
}

bool VTFBlock::ReadData(int* values, int k, int n, int* ids) {
    if (!CanRead(k, n, kNoNodes) || !CheckRecordBytes(k, n, ids != nullptr)) return false;
    if (!values) return Error(kNoNodes);
    return ReadRecords(INT_VALUES, ids, values, k, n, k <= 8);
}

bool VTFBlock::ReadData(VTFloatArray& values, int k, int n, VTIntArray* ids) {
    if (!CanRead(k, n, kNoNodes) || !CheckRecordBytes(k, n, ids != nullptr)) return false;
    if (!HoldAtLeast(values, k * n) || (ids && !HoldAtLeast(*ids, n)))
        return SetAllocError(Location("VTFBlock::ReadData()", __LINE__));
    return ReadRecords(FLOAT_PRESET, ids ? ids->GetData() : nullptr, values.GetData(), k, n, k <= 3);
}

bool VTFBlock::ReadData(float* values, int k, int n, int* ids) {
    if (!CanRead(k, n, kNoNodes) || !CheckRecordBytes(k, n, ids != nullptr)) return false;
    if (!values) return Error(kNoNodes);
    return ReadRecords(FLOAT_VALUES, ids, values, k, n, k <= 3);
}

bool VTFBlock::ReadData(VTVectorArray& vectors, int n, VTIntArray* ids) {
    if (!CanRead(3, n, kNoNodes) || !CheckRecordBytes(3, n, ids != nullptr)) return false;
    if (!HoldAtLeast(vectors, n) || (ids && !HoldAtLeast(*ids, n)))
        return SetAllocError(Location("VTFBlock::ReadData()", __LINE__));
    return ReadRecords(FLOAT_VALUES, ids ? ids->GetData() : nullptr, vectors.GetData(), 3, n, true);
}

bool VTFBlock::Read3DData(int* ids, float* first, float* second, int n) {
    const int k = second ? 6 : 3;
    if (!CanRead(k, n, kNoNodes) || !CheckRecordBytes(k, n, ids != nullptr)) return false;
    if (!first) return Error(kNoNodes);
    if (!second) return ReadRecords(FLOAT_VALUES, ids, first, 3, n, true);
    // Both vectors of a record into one table, then apart; values a text
    // line lacks keep what the caller's arrays held.
    std::vector<float> both;
    both.reserve(static_cast<size_t>(6) * n);
    for (int r = 0; r < n; ++r) {
        both.insert(both.end(), first + 3 * r, first + 3 * r + 3);
        both.insert(both.end(), second + 3 * r, second + 3 * r + 3);
    }
    const bool read = ReadRecords(FLOAT_VALUES, ids, both.data(), 6, n, true);
    for (int r = 0; r < n; ++r) {
        std::memcpy(first + 3 * r, both.data() + 6 * r, 3 * sizeof(float));
        std::memcpy(second + 3 * r, both.data() + 6 * r + 3, 3 * sizeof(float));
    }
    return read;
}

bool VTFBlock::ReadCommaSeparatedData(int* values, int count) {
    const char* message = "ReadCommaSeparatedData: Internal error. To many values found.";
    if (!CanRead(1, count, message)) return false;
    if (!values) return Error(message);
    VTIntArray ids;
    if (!ReadIDList(ids, count)) return false;
    if (ids.GetNumItems() != count) return Error(message);
    std::memcpy(values, ids.GetData(), static_cast<size_t>(count) * sizeof(int));
    return true;
}

// ---------------------------------------------------------------------------
// ID lists
// ---------------------------------------------------------------------------

bool VTFBlock::ReadIDList(VTIntArray& ids, int maximum) {
    if (!m_pParser) return false;
    const bool callerLimit = maximum >= 0 && maximum < VTF_MAX_ID_LIST;
    const int limit = callerLimit ? maximum : VTF_MAX_ID_LIST;
    for (;;) {
        const VTString line = m_pParser->ReadLine();
        if (line.IsEmpty()) return true;
        const char first = line.GetStr()[0];
        if (first == '*' || first == '%') {
            m_pParser->PushBackLine();
            return true;
        }
        for (const VTString& item : SplitWords(line)) {
            long long id = 0, count = 0;
            ParseIDItem(item, id, count);
            if (count > VTF_MAX_ID_LIST)
                return Error(VTStringFormat("The ID range %s stands for more than %d IDs.", item.GetStr(),
                                            VTF_MAX_ID_LIST));
            // Never more than one ID beyond what the caller takes.
            for (long long i = 0; i < count; ++i) {
                if (ids.GetNumItems() > limit) break;
                if (!ids.Add(static_cast<int>(id + i))) return SetAllocError(Location("VTFBlock::ReadIDList()", __LINE__));
            }
            if (ids.GetNumItems() > limit) {
                if (callerLimit) return true;
                return Error(VTStringFormat("The ID list holds more than %d IDs.", VTF_MAX_ID_LIST));
            }
        }
    }
}

int VTFBlock::CountIDList(const VTString& line) {
    long long total = 0;
    for (const VTString& item : SplitWords(line)) {
        long long id = 0, count = 0;
        ParseIDItem(item, id, count);
        total += count;
        if (count > VTF_MAX_ID_LIST || total > VTF_MAX_ID_LIST) return -1;
    }
    return static_cast<int>(total);
}

void VTFBlock::WriteIDList(const VTIntArray& ids) {
    if (!m_pParser) return;
    const int n = ids.GetNumItems();
    if (n <= 0) return;
    VTString line;
    for (int i = 0; i < n; ++i) {
        // The first line holds nine IDs, every later one ten.
        if (i % 10 == 9) {
            m_pParser->WriteLine(line);
            line = "";
        }
        line += VTString(ids[i]);
        if (i < n - 1) line += ", ";
    }
    m_pParser->WriteLine(line);
}
