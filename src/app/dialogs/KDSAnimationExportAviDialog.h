// The dialog that exports an animation as a video or an image sequence. So
// far an empty dialog whose operations log their calls (KDSStandInLog).
#pragma once

#include <QDialog>

class KDSAnimationExportAviDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSAnimationExportAviDialog(QWidget* parent);
    ~KDSAnimationExportAviDialog() override;

    // Empties the file-name field.
    void ClearLineEdit();
};
