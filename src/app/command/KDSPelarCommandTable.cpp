/*
 * Fills the command table from the catalogue. It makes one item per catalogue command, copying the
 * command's id, keyword, title and text and recording its category number. The items are collected
 * in a local array and handed to the table in a single AddItems call.
 */
#include "KDSPelarCommandTable.h"

#include "KDSCommandCategory.h"
#include "KDSCommandTableManager.h"
#include "KDSPelarCommandItem.h"
#include "VTOAlloc.h"

KDSPelarCommandTable::KDSPelarCommandTable() {
    SetClassTag("KDSPelarCommandTable");
    SetKeepDisabled(false);
}

KDSPelarCommandTable::~KDSPelarCommandTable() {}

bool KDSPelarCommandTable::AddCatalogueCommands(const KDSCommandTableManager& manager) {
    VTOArray<VTCommandItem*> items;
    bool ok = true;
    // Both loops stop at the first failed allocation or array insert, so the items made so far
    // still go to cleanup below.
    for (int i = 0; ok && i < manager.GetNumCategories(); ++i) {
        const KDSCommandCategory* category = manager.GetCategory(i);
        for (int j = 0; ok && j < category->GetNumCommands(); ++j) {
            const KDSCommandInfo* command = category->GetCommandInfo(j);
            KDSPelarCommandItem* item = VTNew<KDSPelarCommandItem>();
            if (!item) {
                ok = false;
                break;
            }
            item->SetID(command->GetID());
            item->SetKeyword(command->GetKeyword());
            item->SetDescription(command->GetTitle());
            item->SetSyntax(command->GetText());
            item->SetCategoryIndex(i);
            item->SetFlags(0);
            // A negative index means the array did not take the item, so the item is deleted here
            // because nothing else holds it.
            if (items.Add(item) < 0) {
                delete item;
                ok = false;
            }
        }
    }
    if (ok) ok = AddItems(items);
    // Whatever the table did not take is deleted here.
    for (int i = 0; i < items.GetNumItems(); ++i) delete items[i];
    // Any failure (allocation, array insert or AddItems) is reported as an allocation error, and
    // that call's result is returned.
    if (!ok)
        return SetAllocError(
            VTErrorLocation("KDSPelarCommandTable", "KDSPelarCommandTable::AddCatalogueCommands()", __LINE__));
    return true;
}
