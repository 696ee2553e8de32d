// The catalogue of the analysis program's input commands, read at start-up
// from "Vorn_Config.pfc" (categories of commands with their titles, keywords
// and syntax texts in fixed columns), with the pick templates of
// "vorn_typnpick.pfc". The editors colour, browse, complete and explain the
// commands with it and fill picked node and element IDs into their fields.
//
// "Vorn_Config.pfc": lines of any length. Section keywords are the first
// word of a line, in any case: BEGINSETTINGS ... ENDSETTINGS holds lines
// "LEVEL<n> : <first> <last>" giving the columns (from 1, inclusive) of the
// category (1), title (2), keyword (3) and text (4) fields; BEGINCOMMANDS
// ... ENDCOMMANDS (or the end of the file) holds the rows. A row starts a
// category, adds a command (title and keyword; its text runs from the text
// column to the end of the row), or continues the last command's text.
//
// "vorn_typnpick.pfc": per line a catalogue command and its template (see
// KDSTypeNPickItem); several lines of one command append.
#pragma once

#include <memory>
#include <vector>

#include "KDSCommandCategory.h"
#include "VTOString.h"

class KDSPelarCommandTable;

class KDSCommandTableManager {
public:
    // Columns beyond this are an invalid range: the keyword column's width
    // sizes the syntax comments the editor writes.
    enum { MAX_COLUMN = 10000 };

    KDSCommandTableManager();
    virtual ~KDSCommandTableManager();
    KDSCommandTableManager(const KDSCommandTableManager&) = delete;
    KDSCommandTableManager& operator=(const KDSCommandTableManager&) = delete;

    // Reads the catalogue anew. False, with the reason in `errorText` (may be
    // null) and an empty catalogue, when the file cannot be read.
    bool ReadCommandFile(const VTString& path, VTString* errorText);
    // Reads the pick templates into the catalogue's commands; needs the
    // catalogue first. The templates read before a failing line stay.
    bool ReadTypeNPickFile(const VTString& path, VTString* errorText);
    // Empties the catalogue.
    void Clear();

    // Whether a catalogue was read (it has a command table).
    bool HasCommands() const { return m_pCommandTable != nullptr; }
    int GetNumCategories() const { return static_cast<int>(m_categories.size()); }
    // Null for an index outside the catalogue.
    KDSCommandCategory* GetCategory(int index) const;
    // The first command with the id, searching the categories in order.
    KDSCommandInfo* FindCommandInfo(int id) const;
    // Null until a catalogue was read.
    KDSPelarCommandTable* GetCommandTable() const { return m_pCommandTable; }
    // The width in columns of the keyword field; 0 before a catalogue.
    int GetKeywordWidth() const { return m_iKeywordWidth; }

private:
    // Cuts one row of the commands section; `lastCommand` is the command
    // that continuation rows extend.
    void ReadCommandRow(const VTString& row, const int first[4], const int last[4], int& nextId,
                        KDSCommandInfo*& lastCommand);

    std::vector<std::unique_ptr<KDSCommandCategory>> m_categories;
    KDSPelarCommandTable* m_pCommandTable;
    int m_iKeywordWidth;
};
