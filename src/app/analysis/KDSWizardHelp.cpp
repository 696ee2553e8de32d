/*
 * Reads a text file of named help blocks into an owning array and finds texts by identifier
 * through a linear search. ReadFile clears the list, then collects the lines between a "*BEGIN
 * <identifier>" line and an "*END" line. On the first bad block or read error it empties the list
 * again, so a successful read holds the whole file and a failed one holds nothing.
 */
#include "KDSWizardHelp.h"

#include "VTOFile.h"

KDSWizardHelpText::~KDSWizardHelpText() {}

KDSWizardHelp::KDSWizardHelp() {}

KDSWizardHelp::~KDSWizardHelp() { Clear(); }

void KDSWizardHelp::Clear() { m_texts.Clear(); }

int KDSWizardHelp::FindIndex(const VTString& identifier) const {
    for (int i = 0; i < m_texts.GetNumItems(); ++i)
        if (m_texts.GetAt(i)->m_identifier.Compare(identifier) == 0) return i;
    return -1;
}

bool KDSWizardHelp::GetText(const VTString& identifier, VTString& text) const {
    const int index = FindIndex(identifier);
    if (index < 0) return false;
    text = m_texts.GetAt(index)->m_text;
    return true;
}

bool KDSWizardHelp::ReadFile(const VTString& path, VTString* errorText) {
    VTASCIIFile file;
    if (!file.Open(path, VT_FILE_READ | VT_FILE_TEXT)) return false;
    Clear();

    VTString identifier;
    VTString text;
    bool inBlock = false;
    VTString message;
    VTString line;
    // Reading stops at the first error message.
    while (message.IsEmpty() && file.ReadLine(line)) {
        // Markers are upper-cased before comparison, so "*begin" also opens a block. Lines outside
        // a block are ignored.
        VTString marker = line.GetFirstWord();
        marker.MakeUpper();
        if (marker.Compare("*BEGIN") == 0) {
            const VTString remainder = line.GetRemainder().Trimmed();
            identifier = remainder.GetWord(0);
            if (identifier.IsBlank())
                message.Format("Error: Missing identifier: '%s'", line.Trimmed().GetStr());
            else
                inBlock = true;
        } else if (marker.Compare("*END") == 0) {
            // A block with blank text is refused like one without a "*BEGIN".
            if (identifier.IsBlank() || text.IsBlank()) {
                message.Format("Error: Missing begin tag of identifier or missing text: '%s'",
                               line.Trimmed().GetStr());
            } else if (FindIndex(identifier) >= 0) {
                message.Format("Error: Identifier already exists: '%s'", identifier.GetStr());
            } else {
                KDSWizardHelpText* help = new KDSWizardHelpText(identifier, text);
                // A negative index from Add means the text was not stored, so the block is deleted
                // here.
                if (m_texts.Add(help) < 0) {
                    delete help;
                    message = "Memory allocation error.";
                }
                // Resetting these lets a later "*END" without its own "*BEGIN" be recognised as an
                // error.
                identifier = "";
                text = "";
                inBlock = false;
            }
        } else if (inBlock) {
            text += line;
        }
    }
    // A read error is no end of the file.
    if (message.IsEmpty() && file.HasError()) message.Format("Error reading from file '%s'.", path.GetStr());
    file.Close();
    if (message.IsEmpty()) return true;  // a last block without "*END" is dropped
    if (errorText) *errorText = message;
    Clear();
    return false;
}
