// "Part Attributes": the display attributes of one part at a time --
// visibility, smooth shading, colour and transparency. The list holds the
// parts of a frame set; the chosen part's attributes fill the controls and
// are written control by control while "A&uto Apply" is checked, or all
// together with Apply. Visibility and colour go through the display
// commands; shading, the transparency flag and the opacity are set on the
// frame set's part attribute records, followed by a redraw. The
// transparency label shows the slider's value however it changes; the value
// is applied when the handle is released.
#pragma once

#include <QDialog>
#include <QListWidgetItem>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class QToolButton;
class VTFrameSet;
class VTFrameSetPartAttributes;

// The list entry of one part: the part's name and id.
class KDSPartAttributesListBoxItem : public QListWidgetItem {
public:
    KDSPartAttributesListBoxItem(QListWidget* list, const QString& name, int partId);
    int GetPartID() const { return m_iPartID; }

private:
    int m_iPartID;
};

class KDSPartAttributesDialog : public QDialog {
    Q_OBJECT

public:
    explicit KDSPartAttributesDialog(QWidget* parent);
    ~KDSPartAttributesDialog() override;

    // Lists the frame set's parts (not owned) and makes the first current.
    void SetFrameSet(VTFrameSet* frameSet);
    VTFrameSet* GetFrameSet() const { return m_pFrameSet; }

    QListWidget* m_pListBoxParts;
    QTabWidget* m_pTabWidgetPartAttributes;
    QWidget* m_pPartAttributeTabPageMain;
    QCheckBox* m_pCheckBoxVisible;
    QCheckBox* m_pCheckBoxSmoothShading;
    QToolButton* m_pBtnColor;
    QCheckBox* m_pCheckBoxTransparent;
    QSlider* m_pSliderTransparency;
    QLabel* m_pLabelTransparency;
    QCheckBox* m_pCheckBoxAutoApply;
    QPushButton* m_BtnApply;
    QPushButton* m_pBtnClose;

public slots:
    void slot_UpdateUiFromCurrentSelection();
    void SlotShowHideSelectedPart();
    void SlotSetSmoothShadingForSelectedPart();
    void SlotSetPartTransparent();
    void SlotTogglePartTransparent(bool on);
    void SlotChangeSelectedPartColor();
    void SlotChangeSelectedPartTransparency();
    // Apply: writes every control into the current part; the dialog stays.
    void accept() override;

private:
    // The current row's record; null without a frame set or current row.
    VTFrameSetPartAttributes* CurrentRecord() const;
    bool AutoApply() const;
    // Redraws the active view of the frame set's view manager.
    void Redraw();
    // The colour command for the current row with the button's colour.
    void SendPartColor();

    VTFrameSet* m_pFrameSet;
};
