#include "KDSGUIServices.h"

#include <cstdio>

#include "VTOCommandHandler.h"
#include "VTOCommandItem.h"
#include "VTOObject.h"

namespace {

KDSGUIServices* g_pServices = nullptr;

void WriteLine(const char* text) {
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
}

}  // namespace

KDSGUIServices* KDSGetGUIServices() { return g_pServices; }

KDSGUIServices::KDSGUIServices() : m_pOutput(nullptr) {
    if (!g_pServices) g_pServices = this;
}

KDSGUIServices::~KDSGUIServices() {
    if (g_pServices == this) g_pServices = nullptr;
}

void KDSGUIServices::Print(KDSGUIServices* services, int kind, const VTString& text) {
    if (!services) return;
    Output* output = services->m_pOutput;
    const char* line = text.GetStr();
    switch (kind) {
        case 0:
            output ? output->PrintMessage(line) : WriteLine(line);
            break;
        case 1:
            output ? output->PrintSecondaryMessage(line) : WriteLine(line);
            break;
        case 10:
            output ? output->PrintWarning(line) : WriteLine(line);
            break;
        default:
            break;
    }
}

VTString KDSGUIServices::ComposeErrorText(const VTString& text, const VTString& details, const VTError* error,
                                          const VTCommandItem* command) {
    VTString message;
    if (command)
        message.Format("%s: %s", command->GetKeyword().GetStr(), text.GetStr());
    else
        message = text;
    VTCommandHandlerBase::AppendErrorDetails(message, details, error);
    return message;
}

void KDSGUIServices::LogError(KDSGUIServices* services, const VTString& text, const VTString& details,
                              const VTError* error, const VTCommandItem* command) {
    if (!services) return;
    const VTString message = ComposeErrorText(text, details, error, command);
    if (services->m_pOutput)
        services->m_pOutput->PrintError(message.GetStr());
    else
        WriteLine(message.GetStr());
}

void KDSGUIServices::ShowErrorBox(KDSGUIServices* services, const VTString& text, const VTString& details,
                                  const VTError* error, const VTCommandItem* command) {
    if (!services || !services->m_pOutput) return;
    const VTString message = ComposeErrorText(text, details, error, command);
    services->m_pOutput->ShowErrorBox(message.GetStr());
}

void KDSGUIServices::ReportErrorWithDetails(KDSGUIServices* services, const VTString& text, const VTString& details,
                                            const VTError* error, const VTCommandItem* command) {
    LogError(services, text, details, error, command);
    ShowErrorBox(services, text, details, error, command);
}
