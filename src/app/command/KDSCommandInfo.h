// One command of the catalogue of the analysis program's input commands:
// its descriptive title, its keyword, its syntax text and its pick template.
#pragma once

#include "KDSTypeNPickItemCollection.h"
#include "VTOString.h"

class KDSCommandInfo {
public:
    KDSCommandInfo(const VTString& title, const VTString& keyword, const VTString& text, int id);
    virtual ~KDSCommandInfo();
    KDSCommandInfo(const KDSCommandInfo&) = delete;
    KDSCommandInfo& operator=(const KDSCommandInfo&) = delete;

    const VTString& GetTitle() const { return m_title; }
    const VTString& GetKeyword() const { return m_keyword; }
    const VTString& GetText() const { return m_text; }
    // A continuation line of the text, after a line feed.
    void AppendText(const VTString& line);
    int GetID() const { return m_iID; }

    // Appends the template's groups; on failure the command's template is
    // cleared.
    bool AddTypeNPick(const VTString& text);
    const KDSTypeNPickItemCollection& GetTypeNPick() const { return m_typeNPick; }

private:
    VTString m_title;
    VTString m_keyword;
    VTString m_text;
    int m_iID;
    KDSTypeNPickItemCollection m_typeNPick;
};
