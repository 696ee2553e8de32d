// Least bodies of the editor window's page operations until it has pages:
// each logs its call (KDSStandInLog); a file opens when it can be read.
#include <QFileInfo>
#include <string>

#include "KDSQStringToVTString.h"
#include "KDSStandInLog.h"
#include "KDSTextEditorWindow.h"

bool KDSTextEditorWindow::OpenFile(const VTString& path) {
    KDSStandInLog::Record(std::string("KDSTextEditorWindow::OpenFile ") + path.GetStr());
    const QFileInfo info(KDSVTPathToQString(path));
    return info.isFile() && info.isReadable();
}

void KDSTextEditorWindow::NewFile() { KDSStandInLog::Record("KDSTextEditorWindow::NewFile"); }
