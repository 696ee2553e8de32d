#include "KDSTextEditorWindow.h"

#include "KDSStandInLog.h"

KDSTextEditorWindow::KDSTextEditorWindow() : QDialog(nullptr) {}

KDSTextEditorWindow::~KDSTextEditorWindow() { KDSStandInLog::Record("KDSTextEditorWindow::~KDSTextEditorWindow"); }

bool KDSTextEditorWindow::CloseAllEditors() {
    KDSStandInLog::Record("KDSTextEditorWindow::CloseAllEditors");
    return KDSStandInLog::GetAnswer("KDSTextEditorWindow::CloseAllEditors", 1) != 0;
}
