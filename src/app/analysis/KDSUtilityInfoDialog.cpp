/*
 * Builds the utility dialog's form in code and drives it. The list shows one row per utility in
 * the application's catalogue, and the browser shows the description and manual link of the
 * current row. Selecting a row fills the browser and enables Run. Run, or activating a row, passes
 * the row index to the main window's run dialog and then closes this dialog with reject, so list
 * rows must stay aligned with catalogue indices. Clicking the manual link opens that document
 * through the application.
 */
#include "KDSUtilityInfoDialog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "KDSApplication.h"
#include "KDSMainWindow.h"
#include "KDSQStringToVTString.h"
#include "KDSUtilityInfo.h"

void Ui_KDSUtilityInfoDialog_base::setupUi(QDialog* dialog) {
    // A name already given to the dialog is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName(QStringLiteral("KDSUtilityInfoDialog_base"));
    dialog->resize(273, 252);
    dialog->setSizeGripEnabled(true);
    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(6);
    vboxLayout->setContentsMargins(11, 11, 11, 11);
    QHBoxLayout* lists = new QHBoxLayout();
    lists->setSpacing(6);
    m_pListBoxUtilities = new QListWidget(dialog);
    m_pListBoxUtilities->setObjectName(QStringLiteral("m_pListBoxUtilities"));
    lists->addWidget(m_pListBoxUtilities);
    m_pTextBrowserUtilityInfo = new QTextBrowser(dialog);
    m_pTextBrowserUtilityInfo->setObjectName(QStringLiteral("m_pTextBrowserUtilityInfo"));
    lists->addWidget(m_pTextBrowserUtilityInfo);
    vboxLayout->addLayout(lists);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->setSpacing(6);
    m_pBtnRun = new QPushButton(dialog);
    m_pBtnRun->setObjectName(QStringLiteral("m_pBtnRun"));
    // Run stays disabled until SlotUtilityItemHightlighted sees a current row.
    m_pBtnRun->setEnabled(false);
    // As the default button, Run is pressed by Enter.
    m_pBtnRun->setDefault(true);
    buttons->addWidget(m_pBtnRun);
    // The expanding spacer pushes Close to the right edge, away from Run.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnClose = new QPushButton(dialog);
    m_pBtnClose->setObjectName(QStringLiteral("m_pBtnClose"));
    buttons->addWidget(m_pBtnClose);
    vboxLayout->addLayout(buttons);
    // All texts are set in retranslateUi, so calling it again re-applies them.
    retranslateUi(dialog);
}

void Ui_KDSUtilityInfoDialog_base::retranslateUi(QDialog* dialog) {
    const char* context = "KDSUtilityInfoDialog_base";
    dialog->setWindowTitle(QCoreApplication::translate(context, "Utilities"));
    m_pBtnRun->setText(QCoreApplication::translate(context, "&Run"));
    m_pBtnRun->setShortcut(QKeySequence(QCoreApplication::translate(context, "Alt+R")));
    m_pBtnClose->setText(QCoreApplication::translate(context, "&Close"));
    m_pBtnClose->setShortcut(QKeySequence(QCoreApplication::translate(context, "Alt+C")));
}

KDSUtilityInfoDialog::KDSUtilityInfoDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setupUi(this);
    // Filled before the connections below, so adding the items does not reach the selection slot.
    FillUtilityList();
    m_pTextBrowserUtilityInfo->setReadOnly(true);
    // The manual link is handled here: the browser never follows it.
    m_pTextBrowserUtilityInfo->setOpenLinks(false);
    connect(m_pListBoxUtilities, SIGNAL(itemSelectionChanged()), this, SLOT(SlotUtilityItemHightlighted()));
    // Activating a row runs it directly, the same as Run.
    connect(m_pListBoxUtilities, SIGNAL(itemActivated(QListWidgetItem*)), this, SLOT(SlotRun()));
    connect(m_pTextBrowserUtilityInfo, SIGNAL(anchorClicked(QUrl)), this, SLOT(SlotLinkClicked(QUrl)));
    connect(m_pBtnRun, SIGNAL(clicked()), this, SLOT(SlotRun()));
    connect(m_pBtnClose, SIGNAL(clicked()), this, SLOT(reject()));
}

KDSUtilityInfoDialog::~KDSUtilityInfoDialog() {}

void KDSUtilityInfoDialog::FillUtilityList() {
    m_pListBoxUtilities->clear();
    KDSApplication* application = KDSGetApplication();
    // Without an application the list stays empty.
    const int count = application ? application->GetUtilityCount() : 0;
    for (int i = 0; i < count; ++i) {
        const KDSUtilityInfo* info = application->GetUtilityInfo(i);
        // A null entry still adds an empty item, so row k stays catalogue index k.
        m_pListBoxUtilities->addItem(info ? QString::fromLatin1(info->m_programName.GetStr()) : QString());
    }
}

void KDSUtilityInfoDialog::ShowUtilityInfo(int row) {
    KDSApplication* application = KDSGetApplication();
    // A row out of range, including -1 for no current row, shows nothing and keeps the browser's
    // text.
    const KDSUtilityInfo* info =
        application && row >= 0 && row < application->GetUtilityCount() ? application->GetUtilityInfo(row) : nullptr;
    if (!info) return;
    QString html = QStringLiteral("<b>Description:</b><br>%1<br><br>").arg(QString::fromLatin1(info->m_description.GetStr()));
    // The link appears only for a manual that is not blank; its target is the manual text as
    // written.
    if (!info->m_manual.IsBlank())
        html += QStringLiteral("<a href=\"%1\">User's Manual</a>").arg(QString::fromLatin1(info->m_manual.GetStr()));
    m_pTextBrowserUtilityInfo->setHtml(html);
}

void KDSUtilityInfoDialog::SlotUtilityItemHightlighted() {
    const int row = m_pListBoxUtilities->currentRow();
    // Without a current row, Run keeps its state.
    if (row < 0) return;
    ShowUtilityInfo(row);
    m_pBtnRun->setEnabled(true);
}

void KDSUtilityInfoDialog::SlotUtilityItemSelected() { SlotRun(); }

void KDSUtilityInfoDialog::SlotRun() {
    const int row = m_pListBoxUtilities->currentRow();
    if (row < 0) return;
    // Without a main window nothing runs, but the dialog still closes.
    if (KDSMainWindow* mainWindow = KDSGetMainWindow()) mainWindow->ShowUtilityRunDialog(mainWindow, row);
    reject();
}

void KDSUtilityInfoDialog::SlotLinkClicked(const QUrl& url) {
    // Only the file name of the link's path is passed; e.g. "docs/tool.pdf" gives "tool.pdf".
    const QString fileName = QFileInfo(url.path()).fileName();
    if (KDSApplication* application = KDSGetApplication())
        application->OpenDocumentInViewer(KDSQPathToVTString(fileName));
    // The browser's text is rebuilt for the current row after the click.
    ShowUtilityInfo(m_pListBoxUtilities->currentRow());
}
