// Helpers of the command framework tests: tables made from keyword lists and
// an information handler that records what it is sent.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "VTOCommandTable.h"
#include "VTOInfoHandler.h"

namespace cmdtest {

struct ItemSpec {
    int id;
    const char* keyword;
    int flags;
};

// Fills the table with the items in the given order and builds it.
bool FillTable(VTCommandTableBase& table, const std::vector<ItemSpec>& rows);

// The candidates as (index, phrase) pairs.
std::vector<std::pair<int, std::string>> Candidates(const VTIntStringArrayPair& list);

// Records every message with its kind.
class RecordingInfoHandler : public VTInfoHandler {
public:
    void Message(int kind, const VTString& text) override { messages.emplace_back(kind, text.GetStr()); }
    std::vector<std::pair<int, std::string>> messages;
};

}  // namespace cmdtest
