// Lists the utilities of the catalogue with their descriptions and manuals
// and starts one in a run dialog. The main window runs it modally.
#pragma once

#include <QDialog>
#include <QUrl>

class QHBoxLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;
class QVBoxLayout;

// The form of the info dialog: its widgets by object name.
class Ui_KDSUtilityInfoDialog_base {
public:
    QVBoxLayout* vboxLayout;
    QListWidget* m_pListBoxUtilities;
    QTextBrowser* m_pTextBrowserUtilityInfo;
    QPushButton* m_pBtnRun;
    QPushButton* m_pBtnClose;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSUtilityInfoDialog : public QDialog, public Ui_KDSUtilityInfoDialog_base {
    Q_OBJECT

public:
    explicit KDSUtilityInfoDialog(QWidget* parent);
    ~KDSUtilityInfoDialog() override;

    // One item per utility of the catalogue, its program name.
    void FillUtilityList();
    // The description and the manual link of the utility at the row.
    void ShowUtilityInfo(int row);

public slots:
    void SlotUtilityItemHightlighted();
    void SlotUtilityItemSelected();
    void SlotRun();
    void SlotLinkClicked(const QUrl& url);
};
