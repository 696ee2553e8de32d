// The command table: the commands of one command language, sorted by their
// keyword phrases and turned into a token tree (one level per word, children
// in byte order) so that a typed line is matched word by word, each word in
// full or abbreviated. A full word wins over abbreviations of longer words.
//
// Every lookup answers an item index (one command is meant), -1 (the words
// name no command) or -2 (they fit several commands, or stop where several
// phrases go on). All comparisons are byte comparisons and case-sensitive.
#pragma once

#include "VTOArray.h"
#include "VTOCommandItem.h"
#include "VTOObject.h"
#include "VTOString.h"
#include "VTOTemplateArray.h"

// Results of the lookups.
enum { VT_CMD_UNRECOGNIZED = -1, VT_CMD_AMBIGUOUS = -2 };

class VTCmdTokenTreeEntry;
typedef VTOArray<VTCmdTokenTreeEntry*> VTCmdTokenTreeEntryArray;

// One node of the token tree: one word of one or more keyword phrases. A node
// may end a phrase (its command) and go on to longer ones (its children) at
// once; two commands with the same phrase give two sibling nodes.
class VTCmdTokenTreeEntry {
public:
    VTCmdTokenTreeEntry();
    // Deletes the children, children first.
    ~VTCmdTokenTreeEntry();
    VTCmdTokenTreeEntry(const VTCmdTokenTreeEntry&) = delete;
    VTCmdTokenTreeEntry& operator=(const VTCmdTokenTreeEntry&) = delete;

    // Builds the subtree of this node from (item index, phrase left over)
    // pairs sorted by phrase. False when memory runs out (an allocation error
    // is recorded in `errors`); the caller deletes the partial tree.
    bool AddItems(const VTIntStringArrayPair& list, int depth, VTErrorBase& errors);

    // The children whose tokens begin with the word: first index and count;
    // false when none does.
    bool FindChildren(const VTString& word, int& first, int& count) const;

    // Looks the text up below this node. The rest receives the parameter text
    // when a command is found (else ""); candidates and nodes, when given,
    // are emptied and then receive the alternatives of a -2 result.
    int Lookup(const VTString& text, VTString* rest, VTIntStringArrayPair* candidates,
               VTCmdTokenTreeEntryArray* nodes) const;
    // Lookup from this node (the root), keeping only available commands.
    int LookupAvailable(const VTString& text, VTString* rest, VTIntStringArrayPair* candidates,
                        const VTOArray<VTCommandItem*>& items, bool allowTestCommands) const;
    // Whether this node or any node below it carries an available command.
    bool HasAvailableCommand(const VTOArray<VTCommandItem*>& items, bool allowTestCommands) const;

    const VTString& GetToken() const { return m_token; }
    int GetDepth() const { return m_iDepth; }
    int GetCommand() const { return m_iCommand; }
    int GetNumChildren() const { return m_children.GetNumItems(); }
    const VTCmdTokenTreeEntry* GetChild(int i) const { return m_children[i]; }

private:
    int LookupFrom(const VTString& text, VTString* rest, VTIntStringArrayPair* candidates,
                   VTCmdTokenTreeEntryArray* nodes, bool isRoot) const;
    // Adds the children first .. first + count - 1 as candidates.
    bool AddCandidates(int first, int count, bool isRoot, VTIntStringArrayPair* candidates,
                       VTCmdTokenTreeEntryArray* nodes) const;

    VTString m_token;
    VTCmdTokenTreeEntryArray m_children;
    int m_iDepth;
    int m_iCommand;
};

class VTCommandTableBase : public VTObject, public VTErrorBase {
public:
    VTCommandTableBase();
    ~VTCommandTableBase() override;
    VTCommandTableBase(const VTCommandTableBase&) = delete;
    VTCommandTableBase& operator=(const VTCommandTableBase&) = delete;

    virtual int Lookup(const VTString& line, VTString* rest);
    virtual int Complete(const VTString& prefix, VTString& completion, VTString* parameters,
                         bool checkAvailability);
    virtual int FindMatches(const VTString& line, VTIntStringArrayPair& candidates, bool checkAvailability);
    virtual int FindByKeyword(const VTString& keyword, VTIntStringArrayPair& candidates, bool checkAvailability);

    // Takes every item out of the array (its slots become null), normalises
    // its keyword and appends it; disabled items are deleted unless kept.
    // False when the table cannot grow (the items not taken stay in the array).
    bool AddItems(VTOArray<VTCommandItem*>& items);
    // Sorts the items, builds the token tree and the ID lookup.
    bool Build();
    bool IsBuilt() const { return m_bBuilt; }

    VTCommandItem* GetLastFoundItem() const;
    VTCommandItem* GetItemByID(int id);
    // The keyword of the item with the ID, else the default text.
    void GetKeywordByID(VTString& out, int id, const VTString& defaultText);
    int GetNumItems() const { return m_apItems.GetNumItems(); }
    // Null for an index outside the table.
    VTCommandItem* GetItem(int index) const;
    const VTCmdTokenTreeEntry* GetTokenTree() const { return m_pTokenTree; }

    void SetHideTestCommands(bool hide) { m_bHideTestCommands = hide; }
    bool GetHideTestCommands() const { return m_bHideTestCommands; }
    void SetKeepDisabled(bool keep) { m_bKeepDisabled = keep; }

protected:
    bool SortCommandTable();
    bool BuildCmdTokenTree();
    bool BuildCmdIDLookupArray();
    // The lookup the completion and the matches use: with or without the
    // availability filter, collecting candidates.
    int LookupCandidates(const VTString& line, VTIntStringArrayPair& candidates, bool checkAvailability);

    bool m_bBuilt;
    bool m_bOwnsItems;
    VTOArray<VTCommandItem*> m_apItems;
    VTIntIndexArray m_idLookup;
    VTCmdTokenTreeEntry* m_pTokenTree;
    int m_iLastFound;
    bool m_bHideTestCommands;
    bool m_bKeepDisabled;
};
