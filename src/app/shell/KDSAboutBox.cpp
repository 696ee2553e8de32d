/*
 * Builds and fills the about dialog. Ui_KDSAboutBox::setupUi lays out a header column, a logo row
 * with a credit line, and a bottom row with the Details and OK buttons. It then calls
 * retranslateUi, which sets placeholder texts. The KDSAboutBox constructor runs setupUi first,
 * because that creates the labels, and then overwrites the name, title, release and GUI version
 * texts with the program's own values. The bitness text is stored in m_bitness before the GUI
 * version line is built from it. The same version line is passed on to the system details dialog.
 */
#include "KDSAboutBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSQStringToVTString.h"
#include "KDSSystemDetailsDialog.h"
#include "VTORenderContext.h"

namespace {

// The release of this build.
const int kReleaseMajor = 8;
const int kReleaseMinor = 9;
const int kReleaseYear = 2019;

// A sunken horizontal rule owned by the dialog; the header uses two of these, one above the name
// and one below the version lines.
QFrame* NewLine(QDialog* dialog, const char* name) {
    QFrame* line = new QFrame(dialog);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A label owned by the dialog that does not wrap, so each header line stays on one row.
QLabel* NewLabel(QDialog* dialog, const char* name) {
    QLabel* label = new QLabel(dialog);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(false);
    return label;
}

}  // namespace

// Builds a three-column grid. Row 0 holds the header column, which spans all three columns. Row 1
// holds the logo, centred between two expanding spacers, with the credit line under it. Row 2
// holds Details on the left, a spacer, and OK on the right.
void Ui_KDSAboutBox::setupUi(QDialog* dialog) {
    // The default object name is set only when the dialog has none, so a name the caller chose is
    // kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSAboutBox"));
    dialog->resize(357, 230);
    dialog->setMinimumSize(QSize(0, 0));
    dialog->setMaximumSize(QSize(32767, 32767));

    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setContentsMargins(11, 11, 11, 11);

    vboxLayout = new QVBoxLayout();
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    Line1_4 = NewLine(dialog, "Line1_4");
    vboxLayout->addWidget(Line1_4);
    m_pAppName = NewLabel(dialog, "m_pAppName");
    QFont appFont(QStringLiteral("Ms Sans Serif"), 12);
    appFont.setBold(true);
    appFont.setWeight(75);
    m_pAppName->setFont(appFont);
    vboxLayout->addWidget(m_pAppName);
    QFont lineFont(QStringLiteral("MS Sans Serif"));
    lineFont.setBold(true);
    lineFont.setWeight(75);
    m_pRelease = NewLabel(dialog, "m_pRelease");
    m_pRelease->setFont(lineFont);
    vboxLayout->addWidget(m_pRelease);
    m_pGUIVersion = NewLabel(dialog, "m_pGUIVersion");
    m_pGUIVersion->setFont(lineFont);
    vboxLayout->addWidget(m_pGUIVersion);
    Line1_3 = NewLine(dialog, "Line1_3");
    vboxLayout->addWidget(Line1_3);
    // The header column spans the grid's three columns so it sits above the whole button row.
    gridLayout->addLayout(vboxLayout, 0, 0, 1, 3);

    gridLayout1 = new QGridLayout();
    gridLayout1->setObjectName(QStringLiteral("gridLayout1"));
    gridLayout1->setSpacing(6);
    gridLayout1->addItem(new QSpacerItem(71, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    m_pRizaridLogo = new QLabel(dialog);
    m_pRizaridLogo->setObjectName(QStringLiteral("m_pRizaridLogo"));
    // The logo is a Qt resource picture; with scaled contents it fills the label's size.
    m_pRizaridLogo->setPixmap(QPixmap(QStringLiteral(":/rizaridlogo.png")));
    m_pRizaridLogo->setScaledContents(true);
    m_pRizaridLogo->setFrameShape(QFrame::NoFrame);
    m_pRizaridLogo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    gridLayout1->addWidget(m_pRizaridLogo, 0, 1);
    gridLayout1->addItem(new QSpacerItem(51, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    TextLabel1 = NewLabel(dialog, "TextLabel1");
    TextLabel1->setAlignment(Qt::AlignCenter);
    gridLayout1->addWidget(TextLabel1, 1, 0, 1, 3);
    gridLayout->addLayout(gridLayout1, 1, 0, 1, 3);

    m_pBtnDetails = new QPushButton(dialog);
    m_pBtnDetails->setObjectName(QStringLiteral("m_pBtnDetails"));
    m_pBtnDetails->setAutoDefault(false);
    m_pBtnDetails->setDefault(false);
    m_pBtnDetails->setAutoRepeat(false);
    gridLayout->addWidget(m_pBtnDetails, 2, 0);
    gridLayout->addItem(new QSpacerItem(181, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1);
    m_pOKButton = new QPushButton(dialog);
    m_pOKButton->setObjectName(QStringLiteral("m_pOKButton"));
    m_pOKButton->setAutoRepeat(false);
    // OK is the default button, so Enter closes the dialog; Details has auto-default off so it
    // never takes that role.
    m_pOKButton->setDefault(true);
    gridLayout->addWidget(m_pOKButton, 2, 2);

    // Texts are set only after every widget exists, since retranslateUi writes to each of them.
    retranslateUi(dialog);
    QObject::connect(m_pOKButton, SIGNAL(clicked()), dialog, SLOT(close()));
    // Connects any slot of the dialog named in Qt's on_<objectName>_<signal> pattern.
    QMetaObject::connectSlotsByName(dialog);
}

// The texts set here are placeholders; the KDSAboutBox constructor replaces the name, title,
// release and version texts afterwards.
void Ui_KDSAboutBox::retranslateUi(QDialog* dialog) {
    const char* context = "KDSAboutBox";
    dialog->setWindowTitle(QCoreApplication::translate(context, "About Vorn"));
    m_pOKButton->setText(QCoreApplication::translate(context, "&OK"));
    m_pOKButton->setShortcut(QKeySequence(QCoreApplication::translate(context, "Alt+O")));
    m_pBtnDetails->setText(QCoreApplication::translate(context, "&Details..."));
    m_pBtnDetails->setShortcut(QKeySequence(QCoreApplication::translate(context, "Alt+D")));
    m_pAppName->setText(QCoreApplication::translate(context, "Vorn"));
    m_pRelease->setText(QCoreApplication::translate(context, "Release:"));
    m_pGUIVersion->setText(QCoreApplication::translate(context, "GUI version:"));
    TextLabel1->setText(
        QCoreApplication::translate(context, "Graphics powered by Rizarid's DArire 3D Visualization API"));
}

// The dialog has a title bar, system menu and close button, and no help button.
KDSAboutBox::KDSAboutBox(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setupUi(this);
    m_pAppName->setText(QString::fromLatin1(KDSGetLongAppName().GetStr()));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(KDSGetShortAppName().GetStr()));
    // The bit count is the pointer size in bits; with 8-byte pointers this gives "(64 bit
    // version)". The %2 argument supplies the closing parenthesis.
    m_bitness = QStringLiteral("(%1 bit version%2").arg(static_cast<int>(sizeof(void*) * 8), 0, 10).arg(")");
    m_pRelease->setText(QString::asprintf("Release %d-%d, %d", kReleaseMajor, kReleaseMinor, kReleaseYear));
    // This needs m_bitness, so it must come after that field is set.
    m_pGUIVersion->setText(GetGUIVersionText());
    connect(m_pBtnDetails, SIGNAL(clicked()), this, SLOT(slot_ShowDetails()));
}

KDSAboutBox::~KDSAboutBox() {}

// For example "GUI version <version> (64 bit version)". The version text comes from
// KDSGetVersionString.
QString KDSAboutBox::GetGUIVersionText() const {
    return QString::asprintf("GUI version %s %s", KDSGetVersionString().GetStr(), m_bitness.toLatin1().constData());
}

void KDSAboutBox::slot_ShowDetails() {
    // The dialog is modal, runs through the dialog service, and is destroyed when this slot
    // returns.
    KDSSystemDetailsDialog details(VTGetCurrentRenderContext(), this);
    details.SetInfoText("Pelar Vorn", KDSQStringToVTString(GetGUIVersionText()));
    KDSGetDialogService()->ExecDialog(&details);
}
