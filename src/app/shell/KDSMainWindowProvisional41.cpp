// Least bodies of the text-editor and labels-dialog entries until the main
// window provides them.
#include "KDSMainWindow.h"
#include "KDSStandInLog.h"

bool KDSMainWindow::OpenInTextEditor(const VTString& path) {
    KDSStandInLog::Record(std::string("KDSMainWindow::OpenInTextEditor ") + path.GetStr());
    return false;
}

void KDSMainWindow::ShowLabelsDialog() { KDSStandInLog::Record("KDSMainWindow::ShowLabelsDialog"); }
