/*
 * Builds the preferences dialog in code and moves preferences between it and three stores: the
 * settings store, the application's new-file settings and the plot manager. setupUi creates four
 * tabs (start folder, settings kept on a new file, 3D view colours, floating plot size) and the OK
 * and Cancel buttons. The constructor builds the form, fills it through LoadPreferences, and only
 * then connects the signals. The two enable/disable slots keep dependent widgets in step with
 * their check boxes and radio buttons. slot_Accept writes every store back, applies the colours to
 * the display module and accepts; Cancel only rejects.
 */
#include "KDSPreferencesDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSCommandHandler.h"
#include "KDSDialogService.h"
#include "KDSGUIServices.h"
#include "KDSNewFileSettings.h"
#include "KDSPlotManager.h"
#include "KDSSettings.h"

namespace {

// LoadPreferences reads and slot_Accept writes these same keys, so a key renamed here changes both
// sides and leaves values stored under the old name unread.
const char* const kSetWorkingFolderKey = "preferences/setWorkingFolderOnStartup";
const char* const kRememberFolderKey = "preferences/rememberLastWorkingFolder";
const char* const kStartupFolderKey = "preferences/startupFolder";
const char* const kBackgroundColorKey = "preferences/backgroundClr";
const char* const kMeshColorKey = "preferences/meshClr";

// The translation context is the dialog's class name, so every string of the form is looked up
// under that one context.
QString PreferencesTr(const char* text) { return QCoreApplication::translate("KDSPreferencesDialog", text); }

template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The QColor is built with the default opaque alpha; VTColorUbyte(255, 255, 255) becomes opaque
// white.
QColor ToQColor(const VTColorUbyte& color) { return QColor(color.red, color.green, color.blue); }

VTColorUbyte ToColorUbyte(const QColor& color) {
    // Each 0 to 255 channel is cast to VTubyte and the alpha is dropped, so a colour read from a
    // button round-trips through ToQColor unchanged.
    return VTColorUbyte(VTubyte(color.red()), VTubyte(color.green()), VTubyte(color.blue()));
}

// A decimal integer; 0 for a text that is none.
int DecimalOrZero(const QString& text) {
    bool ok = false;
    // Surrounding spaces are trimmed and base 10 is forced, so " 640 " gives 640, while "12px",
    // "0x10" and "" all fail and give 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

}  // namespace

void Ui_KDSPreferencesDialog::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSPreferencesDialog"));
    dialog->resize(412, 227);
    dialog->setWindowTitle(PreferencesTr("Preferences"));
    QVBoxLayout* layout = new QVBoxLayout(dialog);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    m_pTabWidget = Named(new QTabWidget(dialog), "m_pTabWidget");
    // Every tab's text whole: the dialog is made at least as wide as the
    // tabs, never scrolled through them.
    m_pTabWidget->setUsesScrollButtons(false);
    m_pTabWidget->setElideMode(Qt::ElideNone);
    layout->addWidget(m_pTabWidget);

    // Start folder.
    tab_1 = Named(new QWidget(), "tab_1");
    QVBoxLayout* page1 = new QVBoxLayout(tab_1);
    m_pCheckUseStartFolder = Named(new QCheckBox(PreferencesTr("Set working folder on start&up"), tab_1),
                                   "m_pCheckUseStartFolder");
    page1->addWidget(m_pCheckUseStartFolder);
    m_pStartFolderGroupBox = Named(new QGroupBox(PreferencesTr("Settings"), tab_1), "m_pStartFolderGroupBox");
    QGridLayout* folderGrid = new QGridLayout(m_pStartFolderGroupBox);
    m_pRadioStartInSpecificFolder =
        Named(new QRadioButton(PreferencesTr("Start in specific &folder:"), m_pStartFolderGroupBox),
              "m_pRadioStartInSpecificFolder");
    m_pEditStartFolder = Named(new QLineEdit(m_pStartFolderGroupBox), "m_pEditStartFolder");
    m_pBtnBrowse = Named(new QPushButton(PreferencesTr("&..."), m_pStartFolderGroupBox), "m_pBtnBrowse");
    // The narrow browse button sits beside the folder field in the same grid row.
    m_pBtnBrowse->setMaximumWidth(30);
    m_pRadioUseLastFolder = Named(new QRadioButton(PreferencesTr("&Remember last working folder"),
                                                   m_pStartFolderGroupBox),
                                  "m_pRadioUseLastFolder");
    // Both radio buttons have the group box as parent, so Qt's auto-exclusivity makes them a
    // single choice; LoadPreferences overwrites this default.
    m_pRadioUseLastFolder->setChecked(true);
    // The two radio buttons span both columns on rows 0 and 2; the field and the browse button
    // share row 1.
    folderGrid->addWidget(m_pRadioStartInSpecificFolder, 0, 0, 1, 2);
    folderGrid->addWidget(m_pEditStartFolder, 1, 0);
    folderGrid->addWidget(m_pBtnBrowse, 1, 1);
    folderGrid->addWidget(m_pRadioUseLastFolder, 2, 0, 1, 2);
    page1->addWidget(m_pStartFolderGroupBox);
    // The stretch keeps the check box and group box at the top of the page.
    page1->addStretch();
    m_pTabWidget->addTab(tab_1, PreferencesTr("&Start Folder"));

    // Settings kept on a new file.
    tab_2 = Named(new QWidget(), "tab_2");
    QVBoxLayout* page2 = new QVBoxLayout(tab_2);
    m_pCheckEnableKeepSettings = Named(new QCheckBox(PreferencesTr("&Enable"), tab_2), "m_pCheckEnableKeepSettings");
    page2->addWidget(m_pCheckEnableKeepSettings);
    m_pKeepSettingsGroupBox = Named(new QGroupBox(PreferencesTr("Se&ttings"), tab_2), "m_pKeepSettingsGroupBox");
    QGridLayout* keepGrid = new QGridLayout(m_pKeepSettingsGroupBox);
    m_pCheckViewPoint = Named(new QCheckBox(PreferencesTr("&Viewpoint"), m_pKeepSettingsGroupBox), "m_pCheckViewPoint");
    m_pCheckScalar = Named(new QCheckBox(PreferencesTr("&Scalar result"), m_pKeepSettingsGroupBox), "m_pCheckScalar");
    m_pCheckFringeRange =
        Named(new QCheckBox(PreferencesTr("Fringe range"), m_pKeepSettingsGroupBox), "m_pCheckFringeRange");
    m_pCheckStep = Named(new QCheckBox(PreferencesTr("Step &number"), m_pKeepSettingsGroupBox), "m_pCheckStep");
    keepGrid->addWidget(m_pCheckViewPoint, 0, 0);
    keepGrid->addWidget(m_pCheckScalar, 1, 0);
    // Fringe range sits beside Scalar result because slot_EnableDisableSettingsToKeepTabContents
    // enables it only while Scalar result is checked.
    keepGrid->addWidget(m_pCheckFringeRange, 1, 1);
    keepGrid->addWidget(m_pCheckStep, 2, 0);
    page2->addWidget(m_pKeepSettingsGroupBox);
    page2->addStretch();
    m_pTabWidget->addTab(tab_2, PreferencesTr("Settings To &Keep On New File"));

    // The 3D view's colours.
    tab_3 = Named(new QWidget(), "tab_3");
    QGridLayout* page3 = new QGridLayout(tab_3);
    label = Named(new QLabel(PreferencesTr("Background color:"), tab_3), "label");
    m_pBtnBackgroundColor = Named(new QPushButton(tab_3), "m_pBtnBackgroundColor");
    // The colour buttons have no text, so the minimum size keeps room for the colour
    // KDSSetColorButton gives them.
    m_pBtnBackgroundColor->setMinimumSize(60, 20);
    label_2 = Named(new QLabel(PreferencesTr("Mesh color:"), tab_3), "label_2");
    m_pBtnMeshColor = Named(new QPushButton(tab_3), "m_pBtnMeshColor");
    m_pBtnMeshColor->setMinimumSize(60, 20);
    page3->addWidget(label, 0, 0);
    page3->addWidget(m_pBtnBackgroundColor, 0, 1);
    page3->addWidget(label_2, 1, 0);
    page3->addWidget(m_pBtnMeshColor, 1, 1);
    // The empty third row and column take the spare space, so the labels and buttons stay in the
    // top left corner.
    page3->setRowStretch(2, 1);
    page3->setColumnStretch(2, 1);
    m_pTabWidget->addTab(tab_3, PreferencesTr("&3D View"));

    // Plots.
    tab_4 = Named(new QWidget(), "tab_4");
    QGridLayout* page4 = new QGridLayout(tab_4);
    label_3 = Named(new QLabel(PreferencesTr("Default size for new floating plots:"), tab_4), "label_3");
    label_4 = Named(new QLabel(PreferencesTr("Width:"), tab_4), "label_4");
    m_pEditPlotDefaultWidth = Named(new QLineEdit(tab_4), "m_pEditPlotDefaultWidth");
    label_5 = Named(new QLabel(PreferencesTr("Height:"), tab_4), "label_5");
    m_pEditPlotDefaultHeight = Named(new QLineEdit(tab_4), "m_pEditPlotDefaultHeight");
    page4->addWidget(label_3, 0, 0, 1, 2);
    page4->addWidget(label_4, 1, 0);
    page4->addWidget(m_pEditPlotDefaultWidth, 1, 1);
    page4->addWidget(label_5, 2, 0);
    page4->addWidget(m_pEditPlotDefaultHeight, 2, 1);
    page4->setRowStretch(3, 1);
    m_pTabWidget->addTab(tab_4, PreferencesTr("&Plot Settings"));
    // The dialog opens on the start folder tab.
    m_pTabWidget->setCurrentIndex(0);

    QHBoxLayout* buttons = new QHBoxLayout();
    // The stretch pushes OK and Cancel to the right edge.
    buttons->addStretch();
    m_pBtnOK = Named(new QPushButton(PreferencesTr("&OK"), dialog), "m_pBtnOK");
    // As the default button, OK is pressed by Enter, which runs slot_Accept.
    m_pBtnOK->setDefault(true);
    m_pBtnCancel = Named(new QPushButton(PreferencesTr("&Cancel"), dialog), "m_pBtnCancel");
    buttons->addWidget(m_pBtnOK);
    buttons->addWidget(m_pBtnCancel);
    layout->addLayout(buttons);
}

KDSPreferencesDialog::KDSPreferencesDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    m_ui.setupUi(this);
    // Loading before connecting means the setChecked calls in LoadPreferences reach no slot;
    // LoadPreferences sets the enabled states itself at its end.
    LoadPreferences();
    connect(m_ui.m_pBtnBrowse, SIGNAL(clicked()), this, SLOT(slot_Browse()));
    connect(m_ui.m_pCheckUseStartFolder, SIGNAL(toggled(bool)), this, SLOT(slot_EnableDisableStartFolderTabContents()));
    // Only this radio button's toggled signal is connected. Because the two buttons are exclusive,
    // picking the other one also toggles this one, so one connection covers both.
    connect(m_ui.m_pRadioStartInSpecificFolder, SIGNAL(toggled(bool)), this,
            SLOT(slot_EnableDisableStartFolderTabContents()));
    connect(m_ui.m_pCheckEnableKeepSettings, SIGNAL(toggled(bool)), this,
            SLOT(slot_EnableDisableSettingsToKeepTabContents()));
    // Toggling Scalar result re-evaluates whether Fringe range can be edited.
    connect(m_ui.m_pCheckScalar, SIGNAL(toggled(bool)), this, SLOT(slot_EnableDisableSettingsToKeepTabContents()));
    connect(m_ui.m_pBtnBackgroundColor, SIGNAL(clicked()), this, SLOT(slot_SetBackgroundColor()));
    connect(m_ui.m_pBtnMeshColor, SIGNAL(clicked()), this, SLOT(slot_SetMeshColor()));
    connect(m_ui.m_pBtnOK, SIGNAL(clicked()), this, SLOT(slot_Accept()));
    // Cancel only rejects, so nothing from the form reaches any store.
    connect(m_ui.m_pBtnCancel, SIGNAL(clicked()), this, SLOT(reject()));
}

KDSPreferencesDialog::~KDSPreferencesDialog() {}

void KDSPreferencesDialog::LoadPreferences() {
    KDSApplication* application = KDSGetApplication();
    // Without an application or new-file settings, the carry-over tab keeps the unchecked defaults
    // from setupUi.
    if (KDSNewFileSettings* keep = application ? application->GetNewFileSettings() : nullptr) {
        m_ui.m_pCheckEnableKeepSettings->setChecked(keep->IsEnabled());
        m_ui.m_pKeepSettingsGroupBox->setEnabled(keep->IsEnabled());
        bool flags[4];
        // GetKeepFlags fills the array, which is sized for the four KEEP_ indices read below.
        keep->GetKeepFlags(flags);
        m_ui.m_pCheckScalar->setChecked(flags[KDSNewFileSettings::KEEP_SCALAR_RESULT]);
        m_ui.m_pCheckFringeRange->setChecked(flags[KDSNewFileSettings::KEEP_FRINGE_RANGE]);
        m_ui.m_pCheckStep->setChecked(flags[KDSNewFileSettings::KEEP_STEP_NUMBER]);
        m_ui.m_pCheckViewPoint->setChecked(flags[KDSNewFileSettings::KEEP_VIEWPOINT]);
    }
    slot_EnableDisableSettingsToKeepTabContents();

    {
        // The settings object is scoped to this block, so it exists only while the folder and
        // colour values are read.
        KDSSettings settings;
        // When a key is missing, both booleans default to true, so a first run selects both "Set
        // working folder" and "Remember last working folder".
        m_ui.m_pCheckUseStartFolder->setChecked(KDSSettingsGetBool(settings, kSetWorkingFolderKey, true));
        const QString folder = KDSSettingsGetString(settings, kStartupFolderKey, QString());
        if (KDSSettingsGetBool(settings, kRememberFolderKey, true))
            m_ui.m_pRadioUseLastFolder->setChecked(true);
        else
            m_ui.m_pRadioStartInSpecificFolder->setChecked(true);
        // An empty stored folder leaves the field as setupUi made it.
        if (!folder.isEmpty()) m_ui.m_pEditStartFolder->setText(folder);
        KDSSetColorButton(m_ui.m_pBtnBackgroundColor,
                          ToQColor(KDSSettingsGetColor(settings, kBackgroundColorKey, VTColorUbyte(255, 255, 255))));
        KDSSetColorButton(m_ui.m_pBtnMeshColor, ToQColor(KDSSettingsGetColor(settings, kMeshColorKey, VTColorUbyte())));
    }

    // Without a plot manager the size fields stay empty, and slot_Accept then reads 0 for both and
    // leaves the plot size alone.
    if (KDSPlotManager* plots = KDSGetPlotManager()) {
        const QSize size = plots->GetDefaultFloatingPlotSize();
        m_ui.m_pEditPlotDefaultWidth->setText(QString::number(size.width()));
        m_ui.m_pEditPlotDefaultHeight->setText(QString::number(size.height()));
    }

    // Both slots run after every widget has its value, so the enabled states match the loaded
    // choices.
    slot_EnableDisableStartFolderTabContents();
    slot_EnableDisableSettingsToKeepTabContents();
}

void KDSPreferencesDialog::slot_EnableDisableStartFolderTabContents() {
    // Children of a disabled group box are disabled too; with the check on and "Remember" chosen,
    // the group is enabled but the field and the browse button are not.
    m_ui.m_pStartFolderGroupBox->setEnabled(m_ui.m_pCheckUseStartFolder->isChecked());
    const bool specific = m_ui.m_pRadioStartInSpecificFolder->isChecked();
    m_ui.m_pEditStartFolder->setEnabled(specific);
    m_ui.m_pBtnBrowse->setEnabled(specific);
}

void KDSPreferencesDialog::slot_EnableDisableSettingsToKeepTabContents() {
    m_ui.m_pKeepSettingsGroupBox->setEnabled(m_ui.m_pCheckEnableKeepSettings->isChecked());
    // A disabled Fringe range box keeps its checked state, and slot_Accept still saves that state.
    m_ui.m_pCheckFringeRange->setEnabled(m_ui.m_pCheckScalar->isChecked());
}

void KDSPreferencesDialog::slot_Browse() {
    // The folder chooser opens at the process's current directory. An empty result, as when the
    // chooser is cancelled, leaves the field unchanged.
    const QString folder = KDSGetDialogService()->GetExistingDirectory(this, QString(), QDir::currentPath());
    if (!folder.isEmpty()) m_ui.m_pEditStartFolder->setText(QDir::toNativeSeparators(folder));
}

void KDSPreferencesDialog::ChooseButtonColor(QPushButton* button) {
    // The chooser starts from the button's current colour. An invalid colour, as when it is
    // cancelled, leaves the button as it was. The colour reaches the settings only through
    // slot_Accept.
    const QColor color = KDSGetDialogService()->GetColor(KDSGetColorButtonColor(button), nullptr, QString());
    if (color.isValid()) KDSSetColorButton(button, color);
}

void KDSPreferencesDialog::slot_SetBackgroundColor() { ChooseButtonColor(m_ui.m_pBtnBackgroundColor); }

void KDSPreferencesDialog::slot_SetMeshColor() { ChooseButtonColor(m_ui.m_pBtnMeshColor); }

// Writes in a fixed order: new-file settings, settings store, display module, plot size, and
// accept last.
void KDSPreferencesDialog::slot_Accept() {
    KDSApplication* application = KDSGetApplication();
    if (KDSNewFileSettings* keep = application ? application->GetNewFileSettings() : nullptr) {
        keep->SetEnabled(m_ui.m_pCheckEnableKeepSettings->isChecked());
        bool flags[4];
        // All four entries are filled before SetKeepFlags reads the array.
        flags[KDSNewFileSettings::KEEP_SCALAR_RESULT] = m_ui.m_pCheckScalar->isChecked();
        flags[KDSNewFileSettings::KEEP_FRINGE_RANGE] = m_ui.m_pCheckFringeRange->isChecked();
        flags[KDSNewFileSettings::KEEP_STEP_NUMBER] = m_ui.m_pCheckStep->isChecked();
        flags[KDSNewFileSettings::KEEP_VIEWPOINT] = m_ui.m_pCheckViewPoint->isChecked();
        keep->SetKeepFlags(flags);
    }

    // Both colours are read once, so the values stored and the values applied to the view are the
    // same.
    const VTColorUbyte background = ToColorUbyte(KDSGetColorButtonColor(m_ui.m_pBtnBackgroundColor));
    const VTColorUbyte mesh = ToColorUbyte(KDSGetColorButtonColor(m_ui.m_pBtnMeshColor));
    {
        KDSSettings settings;
        const bool remember = m_ui.m_pRadioUseLastFolder->isChecked();
        KDSSettingsSetBool(settings, kSetWorkingFolderKey, m_ui.m_pCheckUseStartFolder->isChecked());
        KDSSettingsSetBool(settings, kRememberFolderKey, remember);
        KDSSettingsSetString(settings, kStartupFolderKey,
                             remember ? QDir::toNativeSeparators(QDir::currentPath()) : m_ui.m_pEditStartFolder->text());
        KDSSettingsSetColor(settings, kBackgroundColorKey, background);
        KDSSettingsSetColor(settings, kMeshColorKey, mesh);
    }

    // Without a command handler the colours are still stored but not applied to the current view.
    if (KDSCommandHandler* handler = KDSGetCommandHandler()) {
        handler->GetDisplayModule()->BgColor(background);
        handler->GetDisplayModule()->MeshColor(mesh);
    }

    const int width = DecimalOrZero(m_ui.m_pEditPlotDefaultWidth->text());
    const int height = DecimalOrZero(m_ui.m_pEditPlotDefaultHeight->text());
    // Both values must be positive: "800" with an empty height gives 800 and 0, and the default
    // plot size stays unchanged.
    if (width > 0 && height > 0) {
        if (KDSPlotManager* plots = KDSGetPlotManager()) plots->SetDefaultFloatingPlotSize(QSize(width, height));
    }
    // The dialog closes with the Accepted result only after every write above.
    accept();
}
