// Shared by the set-up tests: the dynamic example of a set-up file and the
// definition the generator dialog builds for it.
#pragma once

#include <string>

class KDSAnalysisDefinition;
class KDSPelarAnalysisDefinition;

namespace setuptest {

// The dynamic example as a set-up file; also the definition's text for the
// control file.
extern const char kDynamicExample[];

// Fills an empty definition with the dynamic example's packets (heading,
// time histories, control definition, damping), the histories handed over
// as the time-history page does.
void BuildDynamicExample(KDSPelarAnalysisDefinition& definition);

// The definition's text with keywords, which stands for its packets.
std::string TextOf(const KDSAnalysisDefinition& definition);

}  // namespace setuptest
