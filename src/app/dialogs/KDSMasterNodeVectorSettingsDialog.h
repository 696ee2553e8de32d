// "Vector Settings": shows and edits the engine's settings of the vector
// result that is current in the results window: scaling (absolute or
// relative to the model's extent), line thickness, colour, arrow heads and a
// length filter. Apply writes the fields into the settings and redraws.
#pragma once

#include <QDialog>

class QCheckBox;
class QDoubleValidator;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class VTFrameSet;
class VTVectorSettings;

class KDSMasterNodeVectorSettingsDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSMasterNodeVectorSettingsDialog(QWidget* parent);
    ~KDSMasterNodeVectorSettingsDialog() override;

    // Shows the settings of the vector result (resultId, -1) of the frame
    // set; a result id below 0, or a result without settings in the frame
    // set, disables the settings (Close stays usable).
    void LoadSettings(VTFrameSet* frameSet, int resultId);

    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }
    int GetResultID() const { return m_iResultID; }

    QGroupBox* m_pBGSettings;
    QLineEdit* m_pEditScaling;
    QCheckBox* m_pRelativeScalingCheckBox;
    QSpinBox* m_pSpinLineWidth;
    QPushButton* m_pBtnColor;
    QCheckBox* m_pShowArrowHeadsCheckBox;
    QCheckBox* m_pFilteringCheckBox;
    QLineEdit* m_pEditFilteringMin;
    QLineEdit* m_pEditFilteringMax;
    QPushButton* m_pBtnReset;
    QPushButton* m_pBtnApply;
    QPushButton* m_pBtnOK;
    QPushButton* m_pBtnClose;

public slots:
    void SlotEnableFiltering(bool on);
    void SlotResetFilteringRange();
    void SlotSelectColor();
    void SlotApply();
    void SlotOK();

private:
    // The engine settings shown; null without a frame set or settings.
    VTVectorSettings* CurrentSettings() const;
    // Enables or disables everything but Close.
    void SetSettingsEnabled(bool on);
    // The result's value range over all frames into the filter fields;
    // false (fields unchanged) when there is none.
    bool ShowFullRange();

    VTFrameSet* m_pFrameSet;
    int m_iResultID;
    QDoubleValidator* m_pFilterValidator;
};
