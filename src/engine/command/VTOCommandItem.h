// One command of a command table: its ID, its keyword phrase of one or more
// words, availability flags, the parameter syntax and a description.
#pragma once

#include "VTOObject.h"
#include "VTOString.h"

class VTCommandItem : public VTObject {
public:
    // Availability flags.
    enum {
        FLAG_PLAIN = 1,            // an ordinary command
        FLAG_NOT_ON_PLATFORM = 4,  // not available in this platform's version
        FLAG_TEST = 8,             // test command
        FLAG_DISABLED = 16,
        FLAG_OBSOLETE = 32
    };

    VTCommandItem();
    ~VTCommandItem() override;
    VTCommandItem(const VTCommandItem&) = delete;
    VTCommandItem& operator=(const VTCommandItem&) = delete;

    virtual const VTString& GetSyntax() const;
    virtual const VTString& GetDescription() const;
    // True when the command may run. Otherwise false, with the reason (16
    // disabled, 32 obsolete, 4 not on this platform, 8 test command while
    // those are not allowed) written to `reason` when one is given.
    virtual bool GetAvailability(int* reason, bool allowTestCommands) const;

    int GetID() const { return m_iID; }
    void SetID(int id) { m_iID = id; }
    const VTString& GetKeyword() const { return m_keyword; }
    void SetKeyword(const VTString& keyword) { m_keyword = keyword; }
    int GetFlags() const { return m_iFlags; }
    void SetFlags(int flags) { m_iFlags = flags; }
    void SetSyntax(const VTString& syntax) { m_syntax = syntax; }
    void SetDescription(const VTString& description) { m_description = description; }

protected:
    int m_iID;
    VTString m_keyword;
    int m_iFlags;
    VTString m_syntax;
    VTString m_description;
};
