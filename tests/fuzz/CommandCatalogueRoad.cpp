/*
 * Drives fuzz bytes through the command catalogue reader and the text editor. The catalogue road
 * writes the bytes to a scratch file, reads them as a catalogue and checks numbering, trimming and
 * the command table, then reads the same bytes as pick templates and checks their answers for
 * parameter texts cut from the input. The editor road loads a fixed catalogue once, puts the page
 * into an editor, and checks comment colouring, the command search of every line and the appending
 * of IDs at a cursor line. Both scratch files share one folder, and the editor road needs a
 * running application object.
 */
#include "CommandCatalogueRoad.h"

#include <unistd.h>

#include <QColor>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "KDSCommandTableManager.h"
#include "KDSPelarCommandTable.h"
#include "KDSTextEditor.h"
#include "KDSTypeNPickItem.h"
#include "FuzzScratchFolder.h"

namespace vornfuzz {

namespace {

// A function-level static, so both scratch files of every run go to one folder created on first
// use.
const ScratchFolder& Scratch() {
    static ScratchFolder folder("vorn-fuzz-catalogue");
    return folder;
}

// Built with the explicit length, so embedded NUL bytes stay in the text compared or reported.
std::string Text(const VTString& text) { return std::string(text.GetStr(), static_cast<size_t>(text.GetLength())); }

// An empty text counts as not trimmed, so an empty name or keyword is a finding.
bool IsTrimmed(const VTString& text) {
    const std::string s = Text(text);
    return !s.empty() && !std::isspace(static_cast<unsigned char>(s.front())) &&
           !std::isspace(static_cast<unsigned char>(s.back()));
}

// The parameter texts the templates are asked about: none, and the lines of
// the input after their first word.
std::vector<VTString> ParameterTexts(const uint8_t* data, size_t size) {
    // The first text is always the empty one, so the templates are asked about no parameters even
    // for empty input.
    std::vector<VTString> texts(1, VTString(""));
    size_t start = 0;
    // At most 24 texts: the empty one plus the first 23 lines.
    while (start < size && texts.size() < 24) {
        size_t end = start;
        while (end < size && data[end] != '\n') ++end;
        VTString line;
        line.Set(reinterpret_cast<const char*>(data + start), static_cast<int>(end - start));
        line.GetFirstWord();
        texts.push_back(line.GetRemainder());
        // Steps past the line feed; a last line without one ends at the input's end and the loop
        // stops.
        start = end + 1;
    }
    return texts;
}

// Every template group must have a kind from 0 to 5 and a count of at least 1 or ANY_COUNT. For
// each parameter text the collection's answers must keep to the same ranges, and a text it does
// not match must answer kind 0 and count 1.
std::string CheckTemplates(const KDSCommandTableManager& catalogue, const uint8_t* data, size_t size) {
    const std::vector<VTString> texts = ParameterTexts(data, size);
    for (int c = 0; c < catalogue.GetNumCategories(); ++c) {
        const KDSCommandCategory* category = catalogue.GetCategory(c);
        for (int i = 0; i < category->GetNumCommands(); ++i) {
            const KDSTypeNPickItemCollection& groups = category->GetCommandInfo(i)->GetTypeNPick();
            for (int g = 0; g < groups.GetNumItems(); ++g) {
                const KDSTypeNPickItem* group = groups.GetItem(g);
                if (group->GetKind() < 0 || group->GetKind() > 5 ||
                    (group->GetCount() < 1 && group->GetCount() != KDSTypeNPickItem::ANY_COUNT))
                    return "a template group of kind " + std::to_string(group->GetKind()) + " and count " +
                           std::to_string(group->GetCount());
            }
            for (const VTString& text : texts) {
                const bool matches = groups.Matches(text);
                const int kind = groups.GetFieldKind(text);
                const int count = groups.GetFieldCount(text);
                if (kind < 0 || kind > 5 || (count < 1 && count != KDSTypeNPickItem::ANY_COUNT) ||
                    (!matches && (kind != 0 || count != 1)))
                    return "the template answers kind " + std::to_string(kind) + " and count " +
                           std::to_string(count) + " for '" + Text(text) + "'";
            }
        }
    }
    return std::string();
}

}  // namespace

std::string RunCatalogueRoad(const uint8_t* data, size_t size) {
    const std::string path = Scratch().Write("Vorn_Config.pfc", data, size);
    if (path.empty()) return "the scratch file cannot be written";
    KDSCommandTableManager catalogue;
    VTString error;
    // A refusal must carry one of the four known messages and leave the manager with no
    // categories, commands or keyword width.
    if (!catalogue.ReadCommandFile(path.c_str(), &error)) {
        static const char* const kMessages[] = {"'BeginSettings' keyword not found",
                                                "'EndSettings' keyword not found",
                                                "Error in settings. Invalid range.",
                                                "'BeginCommands' keyword not found"};
        bool known = false;
        for (const char* message : kMessages) known = known || Text(error) == message;
        if (!known) return "a refused catalogue with the message '" + Text(error) + "'";
        if (catalogue.GetNumCategories() != 0 || catalogue.HasCommands() || catalogue.GetKeywordWidth() != 0)
            return "a refused catalogue is not empty";
        return std::string();
    }

    // Commands are numbered from 1 in file order, their fields trimmed, and
    // each is in the table once.
    if (catalogue.GetKeywordWidth() < 1) return "a keyword width below 1";
    // Counts across all categories, so two categories of 2 and 3 commands need IDs 1 to 5 and
    // leave 6, from which the table must have 5 items.
    int expectedId = 1;
    for (int c = 0; c < catalogue.GetNumCategories(); ++c) {
        const KDSCommandCategory* category = catalogue.GetCategory(c);
        if (!IsTrimmed(category->GetName())) return "a category name '" + Text(category->GetName()) + "'";
        for (int i = 0; i < category->GetNumCommands(); ++i) {
            const KDSCommandInfo* command = category->GetCommandInfo(i);
            if (command->GetID() != expectedId++) return "command " + std::to_string(command->GetID()) + " out of order";
            if (!IsTrimmed(command->GetTitle()) || !IsTrimmed(command->GetKeyword()))
                return "a command with the title '" + Text(command->GetTitle()) + "' and the keyword '" +
                       Text(command->GetKeyword()) + "'";
            // Compared by pointer: the lookup must return the very object held by the category.
            if (catalogue.FindCommandInfo(command->GetID()) != command) return "a command not found by its id";
        }
    }
    KDSPelarCommandTable* table = catalogue.GetCommandTable();
    if (!table) return "an accepted catalogue without a table";
    if (table->GetNumItems() != expectedId - 1)
        return std::to_string(table->GetNumItems()) + " table items for " + std::to_string(expectedId - 1) +
               " commands";
    // The lookup, completion and search answers are thrown away; these calls run only so that a
    // crash or sanitizer report on a table keyword shows up.
    for (int i = 0; i < table->GetNumItems(); ++i) {
        const VTString keyword = table->GetItem(i)->GetKeyword();
        VTString completion;
        VTIntStringArrayPair candidates;
        table->Lookup(keyword, nullptr);
        table->Complete(keyword.Left(2), completion, nullptr, false);
        table->FindByKeyword(keyword.Left(1), candidates, false);
    }

    // The same bytes as pick templates.
    const std::string templates = Scratch().Write("vorn_typnpick.pfc", data, size);
    if (templates.empty()) return "the scratch file cannot be written";
    // Cleared so that the message checked next is the template reader's own.
    error = "";
    // Only a refusal whose message starts with the 20-character "Parse error in line " is allowed;
    // the templates are checked even after such a refusal.
    if (!catalogue.ReadTypeNPickFile(templates.c_str(), &error) &&
        Text(error).compare(0, 20, "Parse error in line ") != 0)
        return "refused templates with the message '" + Text(error) + "'";
    return CheckTemplates(catalogue, data, size);
}

namespace {

const char* const kFixtures = VORN_CATALOGUE_FIXTURES;

// The small catalogue with its templates, read once.
KDSCommandTableManager* FixedCatalogue() {
    // Static, so the fixture is read once per process; a failed read clears it, and every later
    // call then returns null without reading again.
    static std::unique_ptr<KDSCommandTableManager> catalogue;
    if (!catalogue) {
        catalogue.reset(new KDSCommandTableManager);
        const std::string folder(kFixtures);
        if (!catalogue->ReadCommandFile((folder + "/Vorn_Config.pfc").c_str(), nullptr) ||
            !catalogue->ReadTypeNPickFile((folder + "/vorn_typnpick.pfc").c_str(), nullptr))
            catalogue->Clear();
    }
    return catalogue->HasCommands() ? catalogue.get() : nullptr;
}

// Whether the text holds only the characters a page keeps as they are (tabs,
// line feeds and the printable Latin-1 range).
bool KeptAsIs(const uint8_t* data, size_t size) {
    // Bytes from 128 up pass as Latin-1; a carriage return or any other control byte but tab and
    // line feed fails.
    for (size_t i = 0; i < size; ++i)
        if (data[i] < 32 && data[i] != '\n' && data[i] != '\t') return false;
    return true;
}

std::vector<std::string> Lines(const KDSTextEditor& editor) {
    std::vector<std::string> lines;
    for (int i = 0; i < editor.GetNumLines(); ++i) lines.push_back(Text(editor.GetLineText(i)));
    return lines;
}

std::string WithoutTrailingWhiteSpace(std::string text) {
    while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.pop_back();
    return text;
}

// After IDs went to the command that ends at line `end`: the lines above it
// are unchanged and its last line goes on as it was, trailing blanks aside.
std::string CheckAppended(const char* what, const std::vector<std::string>& before, const KDSTextEditor& editor,
                          int end) {
    // The command's end line may only gain text after its old content without trailing white
    // space, so "FOO 1  " may become "FOO 1 17".
    const std::vector<std::string> after = Lines(editor);
    if (after.size() < before.size()) return std::string(what) + " removed lines";
    for (int i = 0; i < end; ++i)
        if (after[static_cast<size_t>(i)] != before[static_cast<size_t>(i)])
            return std::string(what) + " changed line " + std::to_string(i) + " above the command's end";
    const std::string kept = WithoutTrailingWhiteSpace(before[static_cast<size_t>(end)]);
    if (after[static_cast<size_t>(end)].compare(0, kept.size(), kept) != 0)
        return std::string(what) + " changed the text of line " + std::to_string(end);
    return std::string();
}

// Every character from the first comment character of a line on is green.
std::string CheckComments(const QTextDocument& document) {
    const QColor green(0, 128, 0);
    int checked = 0;
    // At most 400 lines are checked, to bound the time per input.
    for (QTextBlock block = document.begin(); block.isValid() && checked < 400; block = block.next(), ++checked) {
        const QString text = block.text();
        int first = -1;
        for (int i = 0; i < text.size() && first < 0; ++i)
            if (QString("*|#!'%").contains(text.at(i))) first = i;
        const QVector<QTextLayout::FormatRange> ranges = block.layout()->formats();
        // Every line's ranges must lie within its text, including lines that have no comment.
        for (const QTextLayout::FormatRange& range : ranges)
            if (range.start < 0 || range.start + range.length > text.size())
                return "a coloured range outside line " + std::to_string(block.blockNumber());
        if (first < 0) continue;
        for (int i = first; i < text.size(); ++i) {
            bool coloured = false;
            for (const QTextLayout::FormatRange& range : ranges)
                if (range.start <= i && i < range.start + range.length) coloured = range.format.foreground().color() == green;
            if (!coloured)
                return "a comment character not green in column " + std::to_string(i) + " of line " +
                       std::to_string(block.blockNumber());
        }
    }
    return std::string();
}

}  // namespace

std::string RunEditorTextRoad(const uint8_t* data, size_t size) {
    KDSCommandTableManager* catalogue = FixedCatalogue();
    if (!catalogue) return std::string("the catalogue fixture of ") + kFixtures + " cannot be read";
    const int cursorLine = size >= 2 ? data[0] | (data[1] << 8) : 0;
    const int cursorColumn = size >= 3 ? data[2] : 0;
    // The first three bytes are taken as the header even when there are fewer, so a one-byte input
    // gives an empty page.
    const uint8_t* page = data + std::min<size_t>(size, 3);
    const size_t pageSize = size - std::min<size_t>(size, 3);

    KDSTextEditor editor(nullptr, catalogue);
    const QByteArray bytes(reinterpret_cast<const char*>(page), static_cast<int>(pageSize));
    editor.SetText(QString::fromLatin1(bytes));
    // Only a page with no control bytes but tab and line feed must come back byte for byte.
    if (KeptAsIs(page, pageSize) && editor.GetText().toLatin1() != bytes) return "the page does not keep its bytes";
    std::string finding = CheckComments(*editor.GetTextField()->document());
    if (!finding.empty()) return finding;

    // The command search, line by line.
    const int lines = editor.GetNumLines();
    for (int n = 0; n < lines && n < 400; ++n) {
        const int start = editor.FindCommandStart(n);
        const int end = editor.FindCommandEnd(n);
        const int blockStart = editor.FindBlockStart(n);
        // A command around line n starts at or above it and ends at or below it within the page,
        // and its start and end are found together or not at all.
        if (start > n || (start < 0) != (end < 0) || (end >= 0 && (end < n || end >= lines)))
            return "line " + std::to_string(n) + " in a command from " + std::to_string(start) + " to " +
                   std::to_string(end);
        // A block start is found exactly when some command is at line n.
        if (blockStart > n || ((editor.CommandAtLine(n) != nullptr) != (blockStart >= 0)))
            return "line " + std::to_string(n) + " in a block from " + std::to_string(blockStart);
        editor.HasHelpHeader(n);
        editor.IsCommentLine(n);
    }
    editor.FindCommand(editor.GetLineText(0), true);

    // IDs at the cursor line: a picked one, then a list.
    const int n = cursorLine % (lines + 1);
    editor.SetCursor(n, cursorColumn);
    for (int count : {1, 20, INT_MAX}) editor.CanAcceptIds(count);
    int end = editor.FindCommandEnd(n);
    std::vector<std::string> before = Lines(editor);
    // Picked IDs run from -1000 to 255 * 7919 - 1000 = 2018345; with no fourth byte the ID is 17.
    const int pickedId = size > 3 ? static_cast<int>(data[3]) * 7919 - 1000 : 17;
    // Appending must succeed exactly when a command end was found for line n.
    if (editor.AppendId(pickedId, n) != (end >= 0)) return "AppendId answers against the command's end";
    if (end >= 0 && !(finding = CheckAppended("AppendId", before, editor, end)).empty()) return finding;

    VTIntArray ids;
    // The list includes INT_MAX, INT_MIN, -1 and 0, so the formatting of extreme and negative IDs
    // is exercised.
    for (int id : {1, 22, 333, 4444, 55555, 666666, 7777777, 88888888, 999999999, INT_MAX, INT_MIN, -1, 0})
        ids.Add(id);
    // Up to 39 more IDs, multiples of 101, follow in number according to the page size.
    for (int i = 0; i < static_cast<int>(pageSize % 40); ++i) ids.Add(i * 101);
    // Looked up again, because the first append may have changed the lines.
    end = editor.FindCommandEnd(n);
    before = Lines(editor);
    if (editor.AppendIds(ids, n) != (end >= 0)) return "AppendIds answers against the command's end";
    if (end >= 0 && !(finding = CheckAppended("AppendIds", before, editor, end)).empty()) return finding;
    // The answer is not checked; the call runs so that a crash would show up.
    editor.AddIds(ids);
    return std::string();
}

}  // namespace vornfuzz
