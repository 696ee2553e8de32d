// The text editor window with its pages, a top-level window without parent.
// So far an empty dialog whose operations log their calls (KDSStandInLog).
#pragma once

#include <QDialog>

#include "VTOString.h"

class KDSTextEditorWindow : public QDialog {
    Q_OBJECT

public:
    KDSTextEditorWindow();
    ~KDSTextEditorWindow() override;

    // Closes every page, asking to save each modified one; true when all
    // were closed.
    bool CloseAllEditors();
    // Opens the file in a new page; false when it cannot be opened.
    bool OpenFile(const VTString& path);
    // Opens a new untitled page.
    void NewFile();
};
