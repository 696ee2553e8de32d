/*
 * Builds command tables from short item specs and turns candidate lists into plain (index, text)
 * pairs, so tests can compare them with ordinary vectors.
 */
#include "CommandTestSupport.h"

#include "VTOAlloc.h"

namespace cmdtest {

bool FillTable(VTCommandTableBase& table, const std::vector<ItemSpec>& rows) {
    VTOArray<VTCommandItem*> items;
    for (const ItemSpec& row : rows) {
        VTCommandItem* item = new VTCommandItem;
        item->SetID(row.id);
        item->SetKeyword(VTString(row.keyword));
        item->SetFlags(row.flags);
        items.Add(item);
    }
    bool ok = table.AddItems(items);
    // AddItems nulls the entries it takes (the unbuilt-table test checks this), so this loop frees
    // only items left behind, such as after a refusal.
    for (int i = 0; i < items.GetNumItems(); ++i) delete items[i];
    return ok && table.Build();
}

std::vector<std::pair<int, std::string>> Candidates(const VTIntStringArrayPair& list) {
    std::vector<std::pair<int, std::string>> result;
    for (int i = 0; i < list.GetNumItems(); ++i) result.emplace_back(list.GetID(i), list.GetText(i).GetStr());
    return result;
}

}  // namespace cmdtest
