/*
 * Init must run before Execute: it registers the ten member modules in a fixed order, then
 * creates, installs and builds the command table, and sets m_bInitialized only when every step
 * succeeds. Execute reads the first comma-separated, quote-aware parameter itself and then hands
 * the same parser to each module in registration order until one claims the item. PrintError looks
 * up the running command's item so the report can name it.
 */
#include "KDSCommandHandler.h"

#include "KDSCommandItem.h"
#include "KDSCommandTable.h"
#include "KDSGUIServices.h"
#include "VTOAlloc.h"
#include "VTOParamParser.h"

KDSCommandHandler::KDSCommandHandler(VTDArireAPIInstance* instance)
    : VTCommandHandlerBase(instance), m_bInitialized(false) {
    SetClassTag("KDSCommandHandler");
}

KDSCommandHandler::~KDSCommandHandler() { m_apModules.Clear(); }

bool KDSCommandHandler::KDSRegisterCommandModule(KDSCommandModule* module) {
    // The module is initialised before it is added, so it is initialised even when Add fails.
    module->Init(m_pAPIInstance, this);
    return m_apModules.Add(module) >= 0;
}

bool KDSCommandHandler::Init() {
    m_bInitialized = false;
    // Clearing first lets Init run again without listing each module twice.
    m_apModules.Clear();
    // File, Display, Results, Animation, Plot, Navigation, Set, Clip, Export, Misc.
    KDSCommandModule* const modules[] = {&m_moduleFile,   &m_moduleDisplay,    &m_moduleResults, &m_moduleAnimation,
                                         &m_modulePlot,   &m_moduleNavigation, &m_moduleSet,     &m_moduleClip,
                                         &m_moduleExport, &m_moduleMisc};
    for (KDSCommandModule* module : modules) {
        if (!KDSRegisterCommandModule(module)) return false;
    }
    KDSCommandTable* table = VTNew<KDSCommandTable>();
    if (!table) return VTAllocError("KDSCommandHandler::Init()", "KDSCommandHandler", __LINE__);
    // The table is installed before it is filled, so a failure in AddBuiltinCommands or Build
    // leaves it set while m_bInitialized stays false.
    SetCommandTable(table);
    if (!table->AddBuiltinCommands() || !table->Build()) return false;
    m_bInitialized = true;
    return true;
}

int KDSCommandHandler::Execute(const VTString& line, VTCommandItem* item, const VTString& parameters) {
    VTParamParser parser(parameters);
    parser.SetSeparator(',');
    parser.SetQuoted(true);
    parser.SetCommandItem(item);

    // Only the first parameter is asked for here; the modules judge the rest.
    const KDSCommandItem* builtin = dynamic_cast<const KDSCommandItem*>(item);
    // Only a built-in item with a nonzero minimum makes the first parameter required; any other
    // item type reads it optionally.
    const bool required = builtin && builtin->GetMinParams() != 0;
    VTString first;
    if (!parser.GetFirstParam(first, required, VTParamParser::MODE_PARAM) && required) {
        VTString trimmed(line);
        trimmed.Trim();
        // The message shows the line without its surrounding blanks.
        return ErrorReturnFailure("%s : Not enough parameters.", trimmed.GetStr());
    }

    for (int i = 0; i < m_apModules.GetNumItems(); ++i) {
        const int result = m_apModules[i]->Execute(item, &parser);
        if (result != VT_CMD_RESULT_NOT_MINE) return result;
    }
    // Reached when no module claims the item, which includes every item when no module has been
    // registered.
    ErrorReturnFailure("%s : Command is not available.", line.GetStr());
    return VT_CMD_RESULT_NOT_AVAILABLE;
}

void KDSCommandHandler::PrintMessage(int kind, const VTString& text) {
    KDSGUIServices::Print(KDSGetGUIServices(), kind, text);
}

void KDSCommandHandler::PrintError(const VTString& text, const VTString& details, const VTError* error) {
    // With no current command (ID -1) or no table, the error goes out without an item.
    const VTCommandItem* item = m_iCurrentCommandID == -1 || !m_pCommandTable
                                    ? nullptr
                                    : m_pCommandTable->GetItemByID(m_iCurrentCommandID);
    KDSGUIServices::ReportErrorWithDetails(KDSGetGUIServices(), text, details, error, item);
}
