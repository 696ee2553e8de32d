// ReadBlock and WriteBlock of the blocks that go with the geometry and the
// results: StateInfo, PrecomputedItem, Set (with its metadata), Plot2D and
// CrossSections. They follow the frame of VTOVTFxBlockData.cpp: writers make
// the root, its children and data entries and end with the descriptor;
// readers run inside LoadBlock, so a failed read leaves nothing half-read.
#include <cfloat>
#include <memory>
#include <new>

#include "VTOVTFxBlockHelpers.h"
#include "VTOVTFxBlocks.h"

namespace {

// Builds the location string handed to SetError, pairing the fixed module name with the caller's
// function name and the __LINE__ it passes in.
VTString ItemsLocation(const char* function, int line) { return VTErrorLocation("VTOVTFxBlocks", function, line); }

// The n-th list of a block (count items) as the data entry "<base>-%.4d"
// of n, written by `write` and named in a File child of the element; an
// empty list gets neither. False (the database holds why) on failure.
template <class Write>
bool WriteNumberedEntry(VTFxDatabase* database, TiXmlElement* element, const VTString& base, int n, int count,
                        Write write) {
    // An empty list gets neither a data entry nor a File child. Readers then find no File and
    // leave the list empty, so zero items come back as zero items.
    if (count == 0) return true;
    // Callers number from 1, and %.4d pads to at least four digits: n = 7 gives "<base>-0007", and
    // n = 12345 gives "<base>-12345".
    const VTString name = VTStringFormat("%s-%.4d", base.GetStr(), n);
    // The && short-circuits, so the File child is added only after the entry was written. A failed
    // write therefore leaves no File naming a missing entry. The count goes with the name into
    // AddFile, so a reader can learn how many items to read back.
    return write(name) && database->AddFile(element, name, count, VTString());
}

// An int attribute written only when it is 0 or more.
void SetIDAttribute(TiXmlElement* element, const char* name, int id) {
    // The readers default these IDs to -1, so leaving out a negative ID reads back as -1 and the
    // value round-trips.
    if (id >= 0) VTXmlElement::SetAttribute(element, name, id);
}

}  // namespace

// ---------------------------------------------------------------------------
// StateInfo

bool VTFxStateInfoBlock::WriteBlock() {
    // The same function name goes into every error location reported from inside the lambda.
    const char* function = "VTFxStateInfoBlock::WriteBlock()";
    // The lambda only fills the root that StoreBlock hands it. A false return from it, made
    // through AllocFailed, abandons the write, and finishing with the descriptor is left to
    // StoreBlock.
    return StoreBlock(function, [&](TiXmlElement* root) {
        // There is one State child per record, in list order. The reader appends in document
        // order, so the order of m_states survives a round trip.
        for (int s = 0; s < m_states.GetNumItems(); ++s) {
            const VTFxStateInfo& state = *m_states[s];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "State", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(element, "ID", state.ID);
            VTXmlElement::SetAttribute(element, "Name", state.Name);
            VTXmlElement::SetAttribute(element, "RefValue", state.RefValue);
            // RefType is stored as text and mapped back by GetRefTypeFromText when read.
            VTXmlElement::SetAttribute(element, "RefType", GetRefTypeText(state.RefType));
            VTXmlElement::SetAttribute(element, "ParentID", state.ParentID);
            VTXmlElement::SetAttribute(element, "Group", state.Group);
            const VTFxExportInfo& info = state.ExportInfo;
            // The export info child is written for every state, even with default values. The
            // reader still accepts a State without it.
            TiXmlElement* exportInfo = VTXmlElement::AddChildElement(element, "VTFxExportInfo", VTString());
            if (!exportInfo) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(exportInfo, "PolygonModel", info.PolygonModel);
            VTXmlElement::SetAttribute(exportInfo, "VisiblePartsOnly", info.VisiblePartsOnly);
            VTXmlElement::SetAttribute(exportInfo, "FirstOrderNodesOnly", info.FirstOrderNodesOnly);
            // Both int lists become named children of the VTFxExportInfo element. A failure of
            // either is reported as an allocation failure and ends the write.
            if (!vtfxblock::WriteChildIntList(exportInfo, "VisibleSetIDs", info.VisibleSetIDs, true) ||
                !vtfxblock::WriteChildIntList(exportInfo, "PartFlags", info.PartFlags, true)) {
                return AllocFailed(function, __LINE__);
            }
        }
        return true;
    });
}

bool VTFxStateInfoBlock::ReadBlock() {
    const char* function = "VTFxStateInfoBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        // Each State element becomes one record. Children with other names are passed over by this
        // loop.
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "State"); element;
             element = VTXmlElement::NextSiblingElement(element, "State")) {
            // Records are allocated without throwing. The unique_ptr owns the record until
            // AppendRecord takes it, so every early return deletes it.
            std::unique_ptr<VTFxStateInfo> state(new (std::nothrow) VTFxStateInfo);
            if (!state) return AllocFailed(function, __LINE__);
            // Missing attributes fall back to defaults: -1 for ID and ParentID, empty text for
            // Name, FLT_MAX for RefValue, and false for Group.
            state->ID = VTXmlElement::GetAttribute(element, "ID", -1);
            state->Name = VTXmlElement::GetAttribute(element, "Name", VTString());
            state->RefValue = VTXmlElement::GetAttribute(element, "RefValue", FLT_MAX);
            state->RefType = GetRefTypeFromText(VTXmlElement::GetAttribute(element, "RefType", VTString()));
            state->ParentID = VTXmlElement::GetAttribute(element, "ParentID", -1);
            state->Group = VTXmlElement::GetAttribute(element, "Group", false);
            // Without a VTFxExportInfo child, ExportInfo keeps the values the VTFxStateInfo
            // constructor gave it.
            const TiXmlElement* exportInfo = VTXmlElement::FirstChildElement(element, "VTFxExportInfo");
            if (exportInfo) {
                VTFxExportInfo& info = state->ExportInfo;
                // PolygonModel defaults to true, while the two other flags default to false.
                info.PolygonModel = VTXmlElement::GetAttribute(exportInfo, "PolygonModel", true);
                info.VisiblePartsOnly = VTXmlElement::GetAttribute(exportInfo, "VisiblePartsOnly", false);
                info.FirstOrderNodesOnly = VTXmlElement::GetAttribute(exportInfo, "FirstOrderNodesOnly", false);
                if (!vtfxblock::ReadChildIntList(exportInfo, "VisibleSetIDs", &info.VisibleSetIDs) ||
                    !vtfxblock::ReadChildIntList(exportInfo, "PartFlags", &info.PartFlags)) {
                    return AllocFailed(function, __LINE__);
                }
            }
            // AppendRecord takes the unique_ptr. If it fails, the loop stops and LoadBlock sees
            // false, so no partial list is kept.
            if (!vtfxblock::AppendRecord(m_states, state)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// PrecomputedItem

bool VTFxPrecomputedItemBlock::WriteBlock() {
    const char* function = "VTFxPrecomputedItemBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        // Item type, item ID and case ID sit on the root because they apply to every state below
        // it.
        VTXmlElement::SetAttribute(root, "ItemType", GetItemTypeText(m_iItemType));
        VTXmlElement::SetAttribute(root, "ItemID", m_iItemID);
        VTXmlElement::SetAttribute(root, "CaseID", m_iCaseID);
        for (int s = 0; s < m_states.GetNumItems(); ++s) {
            const VTFxPrecomputedState& state = *m_states[s];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "State", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(element, "ID", state.ID);
            // Only item type 4 writes a ParticleTrace child, and the reader looks for one only
            // under that same type.
            if (m_iItemType == 4) {
                const VTFxPrecomputedParticleTrace& trace = state.ParticleTrace;
                TiXmlElement* child = VTXmlElement::AddChildElement(element, "ParticleTrace", VTString());
                if (!child) return AllocFailed(function, __LINE__);
                // Each trace ID is written only when it is 0 or more. An unset ID is left out and
                // reads back as -1.
                SetIDAttribute(child, "PositionNodeBlockID", trace.PositionNodeBlockID);
                SetIDAttribute(child, "TimeResultBlockID", trace.TimeResultBlockID);
                SetIDAttribute(child, "ScalarResultBlockID", trace.ScalarResultBlockID);
                SetIDAttribute(child, "VectorResultBlockID", trace.VectorResultBlockID);
            }
            // Parts are written for every item type, not just for type 0 or type 4.
            for (int p = 0; p < state.Parts.GetNumItems(); ++p) {
                const VTFxPrecomputedPart& part = *state.Parts[p];
                TiXmlElement* child = VTXmlElement::AddChildElement(element, "Part", VTString());
                if (!child) return AllocFailed(function, __LINE__);
                VTXmlElement::SetAttribute(child, "IFSBlockID", part.IFSBlockID);
                VTXmlElement::SetAttribute(child, "NodeBlockID", part.NodeBlockID);
                VTXmlElement::SetAttribute(child, "FringesResultBlockID", part.FringesResultBlockID);
                // The mapping is stored as text. The reader falls back to "Node" when the
                // attribute is missing.
                VTXmlElement::SetAttribute(child, "FringesResultMapping",
                                           VTFxResultMappingText(part.FringesResultMapping));
                VTXmlElement::SetAttribute(child, "ContourLinesResultBlockID", part.ContourLinesResultBlockID);
                VTXmlElement::SetAttribute(child, "VectorResultBlockID", part.VectorResultBlockID);
            }
            const VTFxPrecomputedGrid& grid = state.Grid;
            // A Grid child is written only for item type 0 and only when the grid has a node
            // block. A grid with NodeBlockID -1 is left out, so on reading it keeps the values the
            // record was built with.
            if (m_iItemType == 0 && grid.NodeBlockID >= 0) {
                TiXmlElement* child = VTXmlElement::AddChildElement(element, "Grid", VTString());
                if (!child) return AllocFailed(function, __LINE__);
                VTXmlElement::SetAttribute(child, "NodeBlockID", grid.NodeBlockID);
                VTXmlElement::SetAttribute(child, "NumI", grid.NumI);
                VTXmlElement::SetAttribute(child, "NumJ", grid.NumJ);
                VTXmlElement::SetAttribute(child, "ComputedResultBlockID", grid.ComputedResultBlockID);
                VTXmlElement::SetAttribute(child, "ScalarResultBlockID", grid.ScalarResultBlockID);
                VTXmlElement::SetAttribute(child, "VectorResultBlockID", grid.VectorResultBlockID);
            }
        }
        return true;
    });
}

bool VTFxPrecomputedItemBlock::ReadBlock() {
    const char* function = "VTFxPrecomputedItemBlock::ReadBlock()";
    return LoadBlock(function, false, [&](TiXmlElement* root) {
        // The item type is read before the states because it decides whether ParticleTrace and
        // Grid children are taken.
        m_iItemType = GetItemTypeFromText(VTXmlElement::GetAttribute(root, "ItemType", VTString()));
        m_iItemID = VTXmlElement::GetAttribute(root, "ItemID", -1);
        m_iCaseID = VTXmlElement::GetAttribute(root, "CaseID", -1);
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "State"); element;
             element = VTXmlElement::NextSiblingElement(element, "State")) {
            std::unique_ptr<VTFxPrecomputedState> state(new (std::nothrow) VTFxPrecomputedState);
            if (!state) return AllocFailed(function, __LINE__);
            state->ID = VTXmlElement::GetAttribute(element, "ID", -1);
            const TiXmlElement* trace = VTXmlElement::FirstChildElement(element, "ParticleTrace");
            // A ParticleTrace child is ignored unless the item type is 4, matching what the writer
            // produces.
            if (m_iItemType == 4 && trace) {
                VTFxPrecomputedParticleTrace& t = state->ParticleTrace;
                t.PositionNodeBlockID = VTXmlElement::GetAttribute(trace, "PositionNodeBlockID", -1);
                t.TimeResultBlockID = VTXmlElement::GetAttribute(trace, "TimeResultBlockID", -1);
                t.ScalarResultBlockID = VTXmlElement::GetAttribute(trace, "ScalarResultBlockID", -1);
                t.VectorResultBlockID = VTXmlElement::GetAttribute(trace, "VectorResultBlockID", -1);
            }
            // Each Part child becomes one part record, appended in document order to this state's
            // Parts list.
            for (const TiXmlElement* child = VTXmlElement::FirstChildElement(element, "Part"); child;
                 child = VTXmlElement::NextSiblingElement(child, "Part")) {
                std::unique_ptr<VTFxPrecomputedPart> part(new (std::nothrow) VTFxPrecomputedPart);
                if (!part) return AllocFailed(function, __LINE__);
                part->IFSBlockID = VTXmlElement::GetAttribute(child, "IFSBlockID", -1);
                part->NodeBlockID = VTXmlElement::GetAttribute(child, "NodeBlockID", -1);
                part->FringesResultBlockID = VTXmlElement::GetAttribute(child, "FringesResultBlockID", -1);
                part->FringesResultMapping =
                    VTFxResultMappingFromText(VTXmlElement::GetAttribute(child, "FringesResultMapping", "Node"));
                part->ContourLinesResultBlockID = VTXmlElement::GetAttribute(child, "ContourLinesResultBlockID", -1);
                part->VectorResultBlockID = VTXmlElement::GetAttribute(child, "VectorResultBlockID", -1);
                if (!vtfxblock::AppendRecord(state->Parts, part)) return AllocFailed(function, __LINE__);
            }
            const TiXmlElement* gridElement = VTXmlElement::FirstChildElement(element, "Grid");
            // As on the write side, a Grid child counts only for item type 0. Each of its
            // attributes, NumI and NumJ included, defaults to -1.
            if (m_iItemType == 0 && gridElement) {
                VTFxPrecomputedGrid& grid = state->Grid;
                grid.NodeBlockID = VTXmlElement::GetAttribute(gridElement, "NodeBlockID", -1);
                grid.NumI = VTXmlElement::GetAttribute(gridElement, "NumI", -1);
                grid.NumJ = VTXmlElement::GetAttribute(gridElement, "NumJ", -1);
                grid.ComputedResultBlockID = VTXmlElement::GetAttribute(gridElement, "ComputedResultBlockID", -1);
                grid.ScalarResultBlockID = VTXmlElement::GetAttribute(gridElement, "ScalarResultBlockID", -1);
                grid.VectorResultBlockID = VTXmlElement::GetAttribute(gridElement, "VectorResultBlockID", -1);
            }
            // The state goes into m_states only after all its parts and its grid were read.
            if (!vtfxblock::AppendRecord(m_states, state)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Set

bool VTFxSetBlock::WriteBlock() {
    const char* function = "VTFxSetBlock::WriteBlock()";
    // Only element sets, item type 4, can be written. Any other type fails before StoreBlock, so
    // no root is built.
    if (m_iItemType != 4) {
        // Error 1251 is the code this file uses for an unsupported set type, on both the write and
        // the read side.
        return SetError(ItemsLocation(function, __LINE__), 1251, "Only element sets are supported");
    }
    return StoreBlock(function, [&](TiXmlElement* root) {
        VTXmlElement::SetAttribute(root, "SetID", m_iSetID);
        VTXmlElement::SetAttribute(root, "Name", m_name);
        VTXmlElement::SetAttribute(root, "ItemsSpecifiedAsIDs", m_bItemsSpecifiedAsIDs);
        // Storing the total lets ReadMetaData report a count without loading the item lists.
        // GetTotalNumItems returns a stored count of 0 or more before it tries summing groups.
        VTXmlElement::SetAttribute(root, "TotalNumItems", GetTotalNumItems());
        VTXmlElement::SetAttribute(root, "ItemType", "Element");
        VTFxDatabase* database = GetDatabase();
        // GetEntryName gives the base of every numbered data entry this block writes.
        const VTString base = GetEntryName();
        // Groups are numbered from 1 in list order, so the third group's items go to
        // "<base>-0003". An empty group still gets its Items element, but no entry or File.
        for (int g = 0; g < m_groups.GetNumItems(); ++g) {
            const VTFxSetItems& group = *m_groups[g];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "Items", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(element, "BlockID", group.BlockID);
            VTXmlElement::SetAttribute(element, "BlockType", VTFxDatabase::GetBlockTypeName(group.BlockType));
            const bool written = WriteNumberedEntry(database, element, base, g + 1, group.Items.GetNumItems(),
                                                    [&](const VTString& name) {
                                                        return database->WriteDataInt(name, group.Items, 1);
                                                    });
            // The database holds the reason for the failure. TakeDatabaseError reports it under
            // this function.
            if (!written) return TakeDatabaseError(function, __LINE__, "");
        }
        return true;
    });
}

// ReadMetaData and ReadBlock share this, so both fill the same fields and reject non-element sets
// in the same way.
bool VTFxSetBlock::DoReadMetaData(const TiXmlElement* root, const char* function) {
    m_iSetID = VTXmlElement::GetAttribute(root, "SetID", -1);
    m_name = VTXmlElement::GetAttribute(root, "Name", VTString());
    m_bItemsSpecifiedAsIDs = VTXmlElement::GetAttribute(root, "ItemsSpecifiedAsIDs", false);
    // A missing TotalNumItems becomes 0, not -1. GetTotalNumItems then returns 0 rather than
    // summing the groups or giving INT_MAX.
    m_iTotalNumItems = VTXmlElement::GetAttribute(root, "TotalNumItems", 0);
    // The comparison ignores case and surrounding blanks, so " Element " and "ELEMENT" both pass.
    // A missing attribute counts as "Element".
    const VTString itemType = VTXmlElement::GetAttribute(root, "ItemType", "Element").Trimmed().Lowered();
    if (itemType.Compare("element") != 0) {
        return SetError(ItemsLocation(function, __LINE__), 1251, "Only element sets are supported");
    }
    // Only one type gets past the check, so the item type is set to 4 directly rather than parsed.
    m_iItemType = 4;
    return true;
}

bool VTFxSetBlock::ReadMetaData() {
    const char* function = "VTFxSetBlock::ReadMetaData()";
    // The flag is set before the read, so a read that fails is not retried by later calls.
    if (IsMetaDataRead()) return true;
    SetMetaDataRead(true);
    // The document lives on this stack frame. root points into it and is used only before the
    // function returns.
    VTXmlDocument document(false);
    const TiXmlElement* root = GetRootElement(&document);
    // Error 1256 is chained onto whatever GetRootElement left in the error state.
    if (!root) return SetErrorChained(ItemsLocation(function, __LINE__), 1256, "%s", "");
    return DoReadMetaData(root, function);
}

bool VTFxSetBlock::ReadBlock() {
    const char* function = "VTFxSetBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        // The item lists come from the descriptor; those a freed block kept
        // (empty) would else be listed twice.
        m_groups.Clear();
        // The metadata is read again from this descriptor even if ReadMetaData ran before, so the
        // cached fields match the groups read below.
        if (!DoReadMetaData(root, function)) return false;
        VTFxDatabase* database = GetDatabase();
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "Items"); element;
             element = VTXmlElement::NextSiblingElement(element, "Items")) {
            std::unique_ptr<VTFxSetItems> group(new (std::nothrow) VTFxSetItems);
            if (!group) return AllocFailed(function, __LINE__);
            group->BlockID = VTXmlElement::GetAttribute(element, "BlockID", -1);
            const VTString type = VTXmlElement::GetAttribute(element, "BlockType", VTString());
            // Any other block type, including a missing or unknown name, rejects the whole set.
            if (VTFxDatabase::GetBlockTypeFromName(type.GetStr()) != VTFX_ELEMENTS) {
                return SetError(ItemsLocation(function, __LINE__), 1251, "Only element sets are supported");
            }
            group->BlockType = VTFX_ELEMENTS;
            VTString name;
            int numItems = -1;
            // LookUpFile sorts the File child into three cases. FILE_FOUND gives the entry name
            // and item count, and FILE_BAD fails. Any other result leaves Items empty, which
            // matches the writer leaving out empty lists.
            const vtfxblock::FileLookup file =
                vtfxblock::LookUpFile(database, element, "File", &name, &numItems, nullptr);
            if (file == vtfxblock::FILE_BAD ||
                (file == vtfxblock::FILE_FOUND && !database->ReadDataInt(name, group->Items, numItems))) {
                return TakeDatabaseError(function, __LINE__, "Error reading set data");
            }
            // A group that failed to read never reaches m_groups, because the unique_ptr deletes
            // it on the early return.
            if (!vtfxblock::AppendRecord(m_groups, group)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// Plot2D

bool VTFx2DPlotDataBlock::WriteBlock() {
    const char* function = "VTFx2DPlotDataBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        // The plot name sits on the root, and each variable becomes its own Variable child.
        VTXmlElement::SetAttribute(root, "Name", m_name);
        VTFxDatabase* database = GetDatabase();
        const VTString base = GetEntryName();
        // Variables map to entries numbered from 1, so the first variable's values go to
        // "<base>-0001". A variable with no values gets no entry and no File child.
        for (int v = 0; v < m_variables.GetNumItems(); ++v) {
            const VTFx2DPlotVariable& variable = *m_variables[v];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "Variable", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            VTXmlElement::SetAttribute(element, "Name", variable.Name);
            VTXmlElement::SetAttribute(element, "ID", variable.ID);
            const bool written = WriteNumberedEntry(database, element, base, v + 1, variable.Values.GetNumItems(),
                                                    [&](const VTString& name) {
                                                        return database->WriteDataFloat(name, variable.Values);
                                                    });
            if (!written) return TakeDatabaseError(function, __LINE__, "");
        }
        return true;
    });
}

// A variable without a File child is one without values (that is how one is
// written); a File that names no entry is refused.
bool VTFx2DPlotDataBlock::ReadBlock() {
    const char* function = "VTFx2DPlotDataBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        // A missing Name reads as empty text and does not fail the read.
        m_name = VTXmlElement::GetAttribute(root, "Name", VTString());
        VTFxDatabase* database = GetDatabase();
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "Variable"); element;
             element = VTXmlElement::NextSiblingElement(element, "Variable")) {
            std::unique_ptr<VTFx2DPlotVariable> variable(new (std::nothrow) VTFx2DPlotVariable);
            if (!variable) return AllocFailed(function, __LINE__);
            variable->Name = VTXmlElement::GetAttribute(element, "Name", VTString());
            variable->ID = VTXmlElement::GetAttribute(element, "ID", -1);
            VTString name;
            int numItems = -1;
            const vtfxblock::FileLookup file =
                vtfxblock::LookUpFile(database, element, "File", &name, &numItems, nullptr);
            // Checking for a File child separately tells two cases apart. A variable with no File
            // at all is kept without values, while one whose File gave FILE_ABSENT is refused with
            // error 1252.
            if (file == vtfxblock::FILE_ABSENT && VTXmlElement::FirstChildElement(element, "File")) {
                return SetError(ItemsLocation(function, __LINE__), 1252, "No data file specified for plot");
            }
            if (file == vtfxblock::FILE_BAD ||
                (file == vtfxblock::FILE_FOUND && !database->ReadDataFloat(name, variable->Values, numItems))) {
                return TakeDatabaseError(function, __LINE__, "Error reading plot data");
            }
            if (!vtfxblock::AppendRecord(m_variables, variable)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}

// ---------------------------------------------------------------------------
// CrossSections

bool VTFxCrossSectionsBlock::WriteBlock() {
    const char* function = "VTFxCrossSectionsBlock::WriteBlock()";
    return StoreBlock(function, [&](TiXmlElement* root) {
        for (int c = 0; c < m_sections.GetNumItems(); ++c) {
            const VTFxCrossSection& section = *m_sections[c];
            TiXmlElement* element = VTXmlElement::AddChildElement(root, "CrossSection", VTString());
            if (!element) return AllocFailed(function, __LINE__);
            // Type is the first attribute set on the element. The reader depends on this when it
            // skips the first attribute.
            VTXmlElement::SetAttribute(element, "Type", GetTypeText(section.Type));
            // Names and values are paired by index, and the shorter list sets the count. With 3
            // names and 2 values, 2 parameters are written and the third name is dropped.
            const int count = section.ParameterNames.GetNumItems() < section.ParameterValues.GetNumItems()
                                  ? section.ParameterNames.GetNumItems()
                                  : section.ParameterValues.GetNumItems();
            for (int i = 0; i < count; ++i) {
                // Each parameter is an attribute of the CrossSection element itself, named by the
                // parameter name, with the float as its value.
                VTXmlElement::SetAttribute(element, section.ParameterNames[i], section.ParameterValues[i]);
            }
        }
        return true;
    });
}

// Every attribute after the first (the writer's Type) is a parameter; a
// value that is not one number reads as the undefined value.
bool VTFxCrossSectionsBlock::ReadBlock() {
    const char* function = "VTFxCrossSectionsBlock::ReadBlock()";
    return LoadBlock(function, true, [&](TiXmlElement* root) {
        for (const TiXmlElement* element = VTXmlElement::FirstChildElement(root, "CrossSection"); element;
             element = VTXmlElement::NextSiblingElement(element, "CrossSection")) {
            std::unique_ptr<VTFxCrossSection> section(new (std::nothrow) VTFxCrossSection);
            if (!section) return AllocFailed(function, __LINE__);
            // Type is looked up by name here, while the loop below skips the first attribute by
            // position.
            section->Type = GetTypeFromText(VTXmlElement::GetAttribute(element, "Type", VTString()));
            const TiXmlAttribute* first = element->FirstAttribute();
            // Attributes after the first are taken in document order, so the parameters come back
            // in the order they were written.
            for (const TiXmlAttribute* a = first ? first->Next() : nullptr; a; a = a->Next()) {
                // n is the next free index in both arrays. Each Set appends one name and one value
                // in step, so the two arrays always have the same length.
                const int n = section->ParameterNames.GetNumItems();
                if (!section->ParameterNames.Set(n, VTStringFromUTF8(a->Name(), -1)) ||
                    !section->ParameterValues.Set(n, VTStringFromUTF8(a->Value(), -1).ToFloat(FLT_MAX))) {
                    return AllocFailed(function, __LINE__);
                }
            }
            // The section joins m_sections only after all its parameters were read.
            if (!vtfxblock::AppendRecord(m_sections, section)) return AllocFailed(function, __LINE__);
        }
        return true;
    });
}
