// The engine's progress sink of the application: progress texts of long
// operations (image, AVI and VTF export, animation set-up) in the main
// window's status bar. Made on the stack around one operation; clears the
// status bar when it ends.
#pragma once

#include <QPointer>
#include <QStatusBar>

#include "VTOProgress.h"

class KDSProgress : public VTProgress {
public:
    explicit KDSProgress(QStatusBar* statusBar);
    ~KDSProgress() override;
    // Shows the text until replaced, when the status bar exists.
    void ShowMessage(const VTString& text) override;

private:
    QPointer<QStatusBar> m_pStatusBar;
};
