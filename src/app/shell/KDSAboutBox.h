// The about box: the application's long name, its release, the GUI version
// with the bitness, and the credit of the visualisation engine with its
// logo. Details opens the system details dialog with the same version line.
#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The form of the about box: its widgets and layouts by object name.
class Ui_KDSAboutBox {
public:
    QGridLayout* gridLayout;
    QVBoxLayout* vboxLayout;
    QFrame* Line1_4;
    QLabel* m_pAppName;
    QLabel* m_pRelease;
    QLabel* m_pGUIVersion;
    QFrame* Line1_3;
    QGridLayout* gridLayout1;
    QLabel* m_pRizaridLogo;
    QLabel* TextLabel1;
    QPushButton* m_pBtnDetails;
    QPushButton* m_pOKButton;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class KDSAboutBox : public QDialog, public Ui_KDSAboutBox {
    Q_OBJECT

public:
    explicit KDSAboutBox(QWidget* parent);
    ~KDSAboutBox() override;

    const QString& GetBitnessText() const { return m_bitness; }
    // "GUI version <version> <bitness>".
    QString GetGUIVersionText() const;

public slots:
    void slot_ShowDetails();

private:
    QString m_bitness;
};
