#include "KDSTextEditorWindow.h"

#include <QFileInfo>
#include <string>

#include "KDSQStringToVTString.h"
#include "KDSStandInLog.h"

KDSTextEditorWindow::KDSTextEditorWindow() : QDialog(nullptr) {}

KDSTextEditorWindow::~KDSTextEditorWindow() { KDSStandInLog::Record("KDSTextEditorWindow::~KDSTextEditorWindow"); }

bool KDSTextEditorWindow::CloseAllEditors() {
    KDSStandInLog::Record("KDSTextEditorWindow::CloseAllEditors");
    return KDSStandInLog::GetAnswer("KDSTextEditorWindow::CloseAllEditors", 1) != 0;
}

// The page operations until the window has pages: each logs its call; a file
// opens when it can be read.
bool KDSTextEditorWindow::OpenFile(const VTString& path) {
    KDSStandInLog::Record(std::string("KDSTextEditorWindow::OpenFile ") + path.GetStr());
    const QFileInfo info(KDSVTPathToQString(path));
    return info.isFile() && info.isReadable();
}

void KDSTextEditorWindow::NewFile() { KDSStandInLog::Record("KDSTextEditorWindow::NewFile"); }
