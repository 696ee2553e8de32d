#include "KDSCommandTableManager.h"

#include <cctype>
#include <cstring>

#include "KDSPelarCommandTable.h"
#include "VTOFile.h"

namespace {

// A line as read, without its line end.
bool ReadRow(VTASCIIFile& file, VTString& row) {
    if (!file.ReadLine(row)) return false;
    int length = row.GetLength();
    while (length > 0 && (row.GetStr()[length - 1] == '\n' || row.GetStr()[length - 1] == '\r')) --length;
    if (length < row.GetLength()) row.Truncate(length);
    return true;
}

// The first word of the line, upper-cased: a section keyword or a command.
VTString FirstWordUpper(const VTString& line) {
    VTString copy = line;
    return copy.GetFirstWord().Upper();
}

// Reads up to the line whose first word is the keyword; false at the end of
// the file first.
bool SkipTo(VTASCIIFile& file, const char* keyword) {
    VTString row;
    while (ReadRow(file, row))
        if (FirstWordUpper(row).Compare(keyword) == 0) return true;
    return false;
}

// A number as scanf's "%d" reads it: blanks, an optional sign and digits.
// The value is kept within a wide range so that no overflow happens; such
// numbers fail the column checks anyway.
bool ScanNumber(const char*& text, long long& value) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
        if (value < 1000000000000LL) value = value * 10 + (*text - '0');
    if (negative) value = -value;
    return true;
}

void SkipSpace(const char*& text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
}

// A settings line read as "LEVEL%d : %d %d" (the line upper-cased); false
// unless all three numbers are there.
bool ScanLevel(const VTString& line, long long& level, long long& first, long long& last) {
    const char* text = line.GetStr();
    if (std::strncmp(text, "LEVEL", 5) != 0) return false;
    text += 5;
    if (!ScanNumber(text, level)) return false;
    SkipSpace(text);
    if (*text != ':') return false;
    ++text;
    return ScanNumber(text, first) && ScanNumber(text, last);
}

// The characters first .. last of the row; empty unless that range lies
// wholly inside the row.
VTString Field(const VTString& row, int first, int last) {
    if (first < 0 || last >= row.GetLength()) return VTString("");
    return row.SubString(first, last);
}

// The row from the column to its end; empty when the row is shorter.
VTString FieldToEnd(const VTString& row, int first) {
    if (first < 0 || first >= row.GetLength()) return VTString("");
    return row.Mid(first);
}

}  // namespace

KDSCommandTableManager::KDSCommandTableManager() : m_pCommandTable(nullptr), m_iKeywordWidth(0) {}

KDSCommandTableManager::~KDSCommandTableManager() { Clear(); }

void KDSCommandTableManager::Clear() {
    m_categories.clear();
    delete m_pCommandTable;
    m_pCommandTable = nullptr;
    m_iKeywordWidth = 0;
}

KDSCommandCategory* KDSCommandTableManager::GetCategory(int index) const {
    if (index < 0 || index >= GetNumCategories()) return nullptr;
    return m_categories[static_cast<size_t>(index)].get();
}

KDSCommandInfo* KDSCommandTableManager::FindCommandInfo(int id) const {
    for (const std::unique_ptr<KDSCommandCategory>& category : m_categories)
        for (int i = 0; i < category->GetNumCommands(); ++i)
            if (category->GetCommandInfo(i)->GetID() == id) return category->GetCommandInfo(i);
    return nullptr;
}

bool KDSCommandTableManager::ReadCommandFile(const VTString& path, VTString* errorText) {
    Clear();
    VTASCIIFile file;
    if (!file.Open(path, VT_FILE_READ | VT_FILE_TEXT)) {
        if (errorText) errorText->Format("Error opening file %s for reading.", path.GetStr());
        return false;
    }
    const auto fail = [&](const char* message) {
        file.Close();
        if (errorText) *errorText = message;
        Clear();
        return false;
    };

    // The four column ranges, from 0; undefined (0, -1) until given.
    int first[4] = {0, 0, 0, 0};
    int last[4] = {-1, -1, -1, -1};
    if (!SkipTo(file, "BEGINSETTINGS")) return fail("'BeginSettings' keyword not found");
    bool ended = false;
    VTString row;
    while (!ended && ReadRow(file, row)) {
        if (FirstWordUpper(row).Compare("ENDSETTINGS") == 0) {
            ended = true;
            break;
        }
        long long level = 0, from = 0, to = 0;
        if (!ScanLevel(row.Upper(), level, from, to) || level < 1 || level > 4) continue;
        // Columns count from 1; one below 1 or beyond the limit makes the
        // range invalid (the first column after the last).
        if (from < 1 || to < 1 || from > MAX_COLUMN || to > MAX_COLUMN) {
            first[level - 1] = 1;
            last[level - 1] = 0;
        } else {
            first[level - 1] = static_cast<int>(from) - 1;
            last[level - 1] = static_cast<int>(to) - 1;
        }
    }
    if (!ended) return fail("'EndSettings' keyword not found");
    for (int i = 0; i < 4; ++i)
        if (last[i] < first[i]) return fail("Error in settings. Invalid range.");
    if (!SkipTo(file, "BEGINCOMMANDS")) return fail("'BeginCommands' keyword not found");

    int nextId = 1;
    KDSCommandInfo* lastCommand = nullptr;
    while (ReadRow(file, row)) {
        if (FirstWordUpper(row).Compare("ENDCOMMANDS") == 0) break;
        ReadCommandRow(row, first, last, nextId, lastCommand);
    }
    file.Close();

    m_iKeywordWidth = last[2] - first[2] + 1;
    m_pCommandTable = new KDSPelarCommandTable();
    // A table that cannot be filled or built answers no command.
    if (m_pCommandTable->AddCatalogueCommands(*this)) m_pCommandTable->Build();
    return true;
}

void KDSCommandTableManager::ReadCommandRow(const VTString& row, const int first[4], const int last[4],
                                            int& nextId, KDSCommandInfo*& lastCommand) {
    VTString category = Field(row, first[0], last[0]);
    VTString title = Field(row, first[1], last[1]);
    VTString keyword = Field(row, first[2], last[2]);
    VTString text = FieldToEnd(row, first[3]);
    // A row that ends before the category columns do is a category heading;
    // one that ends inside the keyword columns still gives the keyword.
    if (category.IsEmpty() && !row.IsEmpty()) category = row;
    if (!title.IsEmpty() && keyword.IsEmpty()) keyword = FieldToEnd(row, first[2]);
    category.Trim();
    title.Trim();
    keyword.Trim();
    text.TrimRight();

    if (!category.IsEmpty()) m_categories.push_back(std::unique_ptr<KDSCommandCategory>(new KDSCommandCategory(category)));
    if (category.IsEmpty() && title.IsEmpty() && keyword.IsEmpty() && !text.IsEmpty() && lastCommand) {
        lastCommand->AppendText(text);
        return;
    }
    if (m_categories.empty() || title.IsEmpty() || keyword.IsEmpty()) return;
    KDSCommandInfo* command = new KDSCommandInfo(title, keyword, text, nextId++);
    m_categories.back()->AddCommandInfo(command);
    lastCommand = command;
}

bool KDSCommandTableManager::ReadTypeNPickFile(const VTString& path, VTString* errorText) {
    if (!m_pCommandTable) {
        if (errorText) *errorText = "Command info must have been built before type 'n' pick info.";
        return false;
    }
    VTASCIIFile file;
    if (!file.Open(path, VT_FILE_READ | VT_FILE_TEXT)) {
        if (errorText) errorText->Format("Error opening file %s for reading.", path.GetStr());
        return false;
    }
    VTString row;
    for (int lineNumber = 1; ReadRow(file, row); ++lineNumber) {
        VTString words = row;
        const VTString word = words.GetFirstWord().Upper();
        // Blank lines, comments and commands outside the catalogue.
        if (word.IsEmpty()) continue;
        int index = m_pCommandTable->Lookup(word, nullptr);
        if (index == VT_CMD_AMBIGUOUS) {
            VTIntStringArrayPair candidates;
            m_pCommandTable->FindByKeyword(word, candidates, false);
            index = candidates.GetNumItems() > 0 ? candidates.GetID(0) : VT_CMD_UNRECOGNIZED;
        }
        const VTCommandItem* item = index >= 0 ? m_pCommandTable->GetItem(index) : nullptr;
        KDSCommandInfo* command = item ? FindCommandInfo(item->GetID()) : nullptr;
        if (!command) continue;
        if (!command->AddTypeNPick(words.GetRemainder())) {
            if (errorText)
                errorText->Format("Parse error in line %d in file '%s':\n%s", lineNumber, path.GetStr(), row.GetStr());
            file.Close();
            return false;
        }
    }
    file.Close();
    return true;
}
