/*
 * Writes one input's bytes to a file in a scratch folder shared by both entry functions, then
 * hands that file to one of two readers of the set-up texts and checks how the reader answers.
 * RunSetupFile reads a definition and requires it to be valid. It then writes the definition to a
 * second file, reads that file back and compares the kinds of packets and the text written by both
 * readings. RunWizardHelp reads a help file and looks up a fixed list of identifiers, checking
 * that the two look-up methods agree. In both, a refused reading counts as sound only when it
 * leaves nothing stored and gives a reason.
 */
#include "SetupFileRoad.h"

#include <string>

#include "KDSCommandPacket.h"
#include "KDSPelarAnalysisDefinition.h"
#include "KDSWizardHelp.h"
#include "FuzzScratchFolder.h"

namespace vornfuzz {

namespace {

// Made once, on the first call, and shared by both roads; each run writes over the same "input"
// file.
ScratchFolder& Scratch() {
    static ScratchFolder folder("vorn-fuzz-setup");
    return folder;
}

// The kinds of the packets in order, as their begin keywords.
std::string Kinds(const KDSAnalysisDefinition& definition) {
    std::string kinds;
    for (int i = 0; i < definition.GetNumPackets(); ++i)
        kinds += std::string(definition.GetPacket(i)->BeginKeyword().GetStr()) + " ";
    return kinds;
}

}  // namespace

std::string RunSetupFile(const uint8_t* data, size_t size) {
    if (!Scratch().Ok()) return "no scratch folder";
    const std::string input = Scratch().Write("input", data, size);
    if (input.empty()) return "the input cannot be written";

    KDSPelarAnalysisDefinition definition;
    VTString error;
    // A refusal must leave no packets and give a reason; only then is it a sound answer and not a
    // finding.
    if (!definition.ReadFile(input.c_str(), &error)) {
        if (definition.GetNumPackets() != 0) return "a failed reading left packets";
        if (error.IsBlank()) return "a failed reading gave no reason";
        return std::string();
    }
    VTString message;
    if (!definition.IsValid(&message)) return "a definition read is not valid";
    VTString first, body;
    if (!definition.Write(first, true)) return "Write failed";
    definition.Write(body, false);

    const std::string again = Scratch().File("again");
    if (!definition.WriteFile(again.c_str(), &error)) return std::string("WriteFile failed: ") + error.GetStr();
    KDSPelarAnalysisDefinition reread;
    if (!reread.ReadFile(again.c_str(), &error))
        return std::string("what was written does not read: ") + error.GetStr() + "\n" + first.GetStr();
    if (Kinds(reread) != Kinds(definition)) return "the packets read again are of other kinds: " + Kinds(reread);
    VTString second;
    reread.Write(second, true);
    // The first text is built before the file round trip and the second after it, so any change
    // the round trip made shows as a difference.
    if (second.Compare(first) != 0)
        return std::string("the text read again differs:\n") + first.GetStr() + "\n----\n" + second.GetStr();
    return std::string();
}

std::string RunWizardHelp(const uint8_t* data, size_t size) {
    if (!Scratch().Ok()) return "no scratch folder";
    const std::string input = Scratch().Write("input", data, size);
    if (input.empty()) return "the input cannot be written";

    KDSWizardHelp help;
    VTString error;
    if (!help.ReadFile(input.c_str(), &error)) {
        if (help.GetNumTexts() != 0) return "a failed reading left texts";
        if (error.IsBlank()) return "a failed reading gave no reason";
        return std::string();
    }
    // The list includes a lower-case identifier and an empty one, neither of which is expected to
    // be found; "unchanged" lets a miss be checked for leaving the text untouched.
    for (const char* identifier : {"GENERAL_INFO", "STATIC_ANALYSIS", "CYCLIC_ANALYSIS", "DYNAMIC_DURATION",
                                   "DYNAMIC_DAMPING", "DYNAMIC_TIMEHIST", "DYNAMIC_LOADHIST", "general_info", ""}) {
        VTString text = "unchanged";
        const bool found = help.GetText(identifier, text);
        if (found != (help.FindIndex(identifier) >= 0)) return "GetText and FindIndex disagree";
        if (!found && text.Compare("unchanged") != 0) return "a failed look-up changed the text";
        if (found && text.IsBlank()) return "a stored text is blank";
    }
    return std::string();
}

}  // namespace vornfuzz
