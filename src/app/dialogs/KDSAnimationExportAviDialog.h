// "AVI Export": writes the animation of the current view as one AVI file or
// as a numbered sequence of BMP images in a folder, at one of four preset
// sizes, a custom size or the view's size. The engine's animation exporter
// renders the frames off screen; its AVI writer makes the file.
#pragma once

#include <QDialog>

#include "VTOString.h"

class KDSProject;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class KDSAnimationExportAviDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSAnimationExportAviDialog(QWidget* parent);
    ~KDSAnimationExportAviDialog() override;

    // The viewport button's text from the current view's size, and a
    // proposed file name when the field is empty. Run before showing.
    void UpdateViewportSizeText();
    // Empties the file-name field.
    void ClearLineEdit();
    // "<document name>_export.avi", or "PelarExport.avi" without a document,
    // in the folder (none when empty), tidied and with native separators.
    static QString GetDefaultFileName(KDSProject* document, const QString& folder);
    // The nearest multiple of 16, a remainder of 8 or less rounding down;
    // 0 for values of 0 or less.
    static int RoundTo16(int value);

    QGroupBox* m_pGroupBoxFileName;
    QLineEdit* m_lineEditFileName;
    QPushButton* m_pushButtonBrowse;
    QRadioButton* m_radioButton640;
    QRadioButton* m_radioButton720;
    QRadioButton* m_radioButton1280;
    QRadioButton* m_radioButton1440;
    QRadioButton* m_radioButtonCustom;
    QLabel* m_labelWidth;
    QLineEdit* m_lineEditWidth;
    QLabel* m_labelHeight;
    QLineEdit* m_lineEditHeight;
    QPushButton* m_pushButtonWindowSize;
    QLineEdit* m_lineEditFramesPerSecond;
    QPushButton* m_pushButtonExportImages;
    QPushButton* m_pushButtonExport;
    QPushButton* m_pushButtonClose;

public slots:
    void slot_SizeRadioButtonChanged();
    void slot_Browse();
    void slot_ExportAvi();
    void slot_ExportImages();
    void slot_WindowSize();
    void slot_UpdateHeightDivisibleBy16();
    void slot_UpdateWidthDivisibleBy16();

private:
    void ReadImageSize(int* width, int* height) const;
    // The rounded viewport size of the current view; 0 x 0 without one.
    void GetRoundedViewportSize(int* width, int* height) const;
};
