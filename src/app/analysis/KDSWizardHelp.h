// The help texts of the control-file wizard, read once at start-up from
// "Vorn_Wizard.pfc": named text blocks between "*BEGIN <identifier>" and
// "*END" lines, looked up by identifier.
#pragma once

#include "VTOString.h"
#include "VTOTemplateArray.h"

class KDSWizardHelpText {
public:
    KDSWizardHelpText(const VTString& identifier, const VTString& text) : m_identifier(identifier), m_text(text) {}
    virtual ~KDSWizardHelpText();

    VTString m_identifier;
    VTString m_text;
};

class KDSWizardHelp {
public:
    KDSWizardHelp();
    virtual ~KDSWizardHelp();
    KDSWizardHelp(const KDSWizardHelp&) = delete;
    KDSWizardHelp& operator=(const KDSWizardHelp&) = delete;

    // Replaces the texts by those of the file. False when the file cannot be
    // opened (errorText untouched) or holds a bad block (errorText gets the
    // reason, the list is left empty).
    bool ReadFile(const VTString& path, VTString* errorText);
    // Index of the text with exactly this identifier (case matters), or -1.
    int FindIndex(const VTString& identifier) const;
    // False, text untouched, when there is no such text.
    bool GetText(const VTString& identifier, VTString& text) const;
    void Clear();
    int GetNumTexts() const { return m_texts.GetNumItems(); }

private:
    VTAEX<KDSWizardHelpText*, VTANRC<KDSWizardHelpText*>, VTADP*, VTANP<KDSWizardHelpText*, VTADP*>> m_texts;
};
