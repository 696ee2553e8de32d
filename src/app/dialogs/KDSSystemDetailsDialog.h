// The system details dialog opened from the about box: operating system,
// processor and memory, program and library versions, the OpenGL driver, the
// display mode of the active view's render context and the OpenGL and GLU
// extensions; copied to the clipboard or saved as a text report.
#pragma once

#include <QDialog>
#include <QString>

#include "VTOString.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class VTRenderContext;

// The form of the dialog: its widgets by object name.
class Ui_KDSSystemDetailsDialog {
public:
    QVBoxLayout* vboxLayout;
    QGroupBox* m_pSystemInfoGroup;
    QLabel* m_pOSVersionLabel;
    QLabel* m_pOSVersionText;
    QLabel* m_pCPUVendorIdentifierLabel;
    QLabel* m_pCPUVendorIdentifierText;
    QLabel* m_pCPUNameLabel;
    QLabel* m_pCPUNameText;
    QLabel* m_pCPUIdentifierLabel;
    QLabel* m_pCPUIdentifierText;
    QLabel* m_pPhysicalMemoryLabel;
    QLabel* m_pPhysicalMemoryText;
    QGroupBox* m_pSoftwareModulesGroup;
    QLabel* m_pMainSoftwareVersionLabel;
    QLabel* m_pMainSoftwareVersionText;
    QLabel* m_pDArireAPIVersionLabel;
    QLabel* m_pDArireAPIVersionText;
    QLabel* m_pQtVersionLabel;
    QLabel* m_pQtVersionText;
    QLabel* m_pZipArchiveVersionLabel;
    QLabel* m_pZipArchiveVersionText;
    QLabel* m_pTinyXmlVersionLabel;
    QLabel* m_pTinyXmlVersionText;
    QGroupBox* m_pDriverInfoGroup;
    QLabel* m_pVendorLabel;
    QLabel* m_pVendorText;
    QLabel* m_pRendererLabel;
    QLabel* m_pRendererText;
    QLabel* m_pGLVersionLabel;
    QLabel* m_pGLVersionText;
    QLabel* m_pGLUVersionLabel;
    QLabel* m_pGLUVersionText;
    QGroupBox* m_pDisplayModeGroup;
    QLabel* m_pAccelerationLabel;
    QLabel* m_pAccelerationText;
    QLabel* m_pDblBufferingLabel;
    QLabel* m_pDblBufferingText;
    QLabel* m_pStereoViewLabel;
    QLabel* m_pStereoViewText;
    QLabel* m_pColorDepthLabel;
    QLabel* m_pColorDepthText;
    QLabel* m_pDepthBufferSizeLabel;
    QLabel* m_pDepthBufferSizeText;
    QLabel* m_pStencilBufferSizeLabel;
    QLabel* m_pStencilBufferSizeText;
    QLabel* m_pRGBALabel;
    QLabel* m_pRGBAText;
    QLabel* m_pAccumRGBALabel;
    QLabel* m_pAccumRGBAText;
    QLabel* m_pOffscreenLabel;
    QLabel* m_pOffscreenText;
    QLabel* m_pAuxBufferLabel;
    QLabel* m_pAuxBufferText;
    QGroupBox* m_pExtensionGroup;
    QListWidget* m_pExtensionListBox;
    QPushButton* m_pCopyToClipboardBtn;
    QPushButton* m_pSaveToFileBtn;
    QPushButton* m_pOkBtn;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSSystemDetailsDialog : public QDialog, public Ui_KDSSystemDetailsDialog {
    Q_OBJECT

public:
    // Reads every value once; the render context may be null.
    KDSSystemDetailsDialog(VTRenderContext* renderContext, QWidget* parent);
    ~KDSSystemDetailsDialog() override;

    // Fills the main-software row; hidden when either text is blank.
    void SetInfoText(const VTString& name, const VTString& value);
    VTRenderContext* GetRenderContext() const { return m_pRenderContext; }

    // The report built from the labels as they stand.
    QString GetReportText() const;
    // "<n> KB " .. "<n> TB " of a byte count.
    static QString FormatMemory(uint64_t bytes);

public slots:
    void slotCopyToClipboard();
    void slotSaveToFile();

private:
    void ReadDisplayMode();
    void ReadExtensions();

    VTRenderContext* m_pRenderContext;
};
