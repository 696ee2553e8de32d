#include "KDSAnimationExportAviDialog.h"

#include "KDSStandInLog.h"

KDSAnimationExportAviDialog::KDSAnimationExportAviDialog(QWidget* parent) : QDialog(parent) {
    KDSStandInLog::Record("KDSAnimationExportAviDialog::KDSAnimationExportAviDialog");
}

KDSAnimationExportAviDialog::~KDSAnimationExportAviDialog() {}

void KDSAnimationExportAviDialog::ClearLineEdit() { KDSStandInLog::Record("KDSAnimationExportAviDialog::ClearLineEdit"); }
