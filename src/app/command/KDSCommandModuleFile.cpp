#include "KDSCommandModuleFile.h"

#include <cctype>
#include <string>

#include "KDSStandInLog.h"
#include "VTOFile.h"

KDSCommandModuleFile::KDSCommandModuleFile() { SetClassTag("KDSCommandModuleFile"); }

KDSCommandModuleFile::~KDSCommandModuleFile() {}

int KDSCommandModuleFile::Execute(VTCommandItem* item, VTParamParser* parser) {
    (void)item;
    (void)parser;
    return VT_CMD_RESULT_NOT_MINE;
}

int KDSCommandModuleFile::OpenStandIn(const char* operation, const VTString& path) {
    KDSStandInLog::Record(std::string(operation) + " " + path.GetStr());
    const int result = KDSStandInLog::GetAnswer(operation, VT_CMD_RESULT_FAILED);
    if (result < VT_CMD_RESULT_DONE && GetHandler()) {
        VTString text;
        text.Format("Could not open '%s': opening files is not available yet.", path.GetStr());
        GetHandler()->PrintError(text, VTString(), nullptr);
    }
    return result;
}

int KDSCommandModuleFile::Open(const VTString& path, bool* openedDocument) {
    if (openedDocument) *openedDocument = false;
    const int result = OpenStandIn("KDSCommandModuleFile::Open", path);
    if (result >= VT_CMD_RESULT_DONE && openedDocument) {
        const VTString extension = VTGetExtension(path);
        *openedDocument = extension.CompareNoCase(".raf") == 0 || extension.CompareNoCase(".fem") == 0;
    }
    return result;
}

int KDSCommandModuleFile::OpenRaf(const VTString& path, bool keepView) {
    (void)keepView;
    return OpenStandIn("KDSCommandModuleFile::OpenRaf", path);
}

int KDSCommandModuleFile::OpenFem(const VTString& path) { return OpenStandIn("KDSCommandModuleFile::OpenFem", path); }

bool KDSCommandModuleFile::IsScriptFileName(const VTString& path) {
    std::string name = path.GetStr();
    for (char& c : name) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (name.find(".RAF") != std::string::npos) return false;
    if (name.find(".FEM") != std::string::npos || name.find(".STD") != std::string::npos) return false;
    return name.find(".PFF") != std::string::npos;
}
