/*
 * Keeps the editor pages of the text editor window in a QStackedWidget, each page titled by its
 * window title. Pages enter through AddEditor, which watches for their destruction, so a page
 * deleted elsewhere is dropped by SlotWidgetDestroyed. Closing runs QuerySave and then
 * RemoveEditor, which disconnects the page before deleting it and shows the last editor if the
 * removed page was the shown one. The window learns of changes through NumEditorsChanged,
 * VisibleEditorChanged and CurrentEditorTitleChanged. The untitled counter is shared by every
 * manager in the run.
 */
#include "KDSTextEditorManager.h"

#include "KDSApplication.h"
#include "KDSDialogService.h"
#include "KDSTextEditor.h"

namespace {

// The number of the next untitled page, for the whole run.
int g_nextUntitled = 1;

}  // namespace

KDSTextEditorManager::KDSTextEditorManager(QWidget* parent) : QStackedWidget(parent) {}

KDSTextEditorManager::~KDSTextEditorManager() {
    // No Cancel is offered, so every editor page goes, even after a failed save.
    CloseAll(false);
    // Pages that are no editors go with the stack, unwatched.
    for (int i = 0; i < count(); ++i) disconnect(widget(i), nullptr, this, nullptr);
}

QString KDSTextEditorManager::GetTitle(const QWidget* page) { return page ? page->windowTitle() : QString(); }

void KDSTextEditorManager::AddEditor(QWidget* widget) {
    if (!widget) return;
    // The connection lets SlotWidgetDestroyed drop a page deleted elsewhere.
    connect(widget, &QObject::destroyed, this, &KDSTextEditorManager::SlotWidgetDestroyed);
    addWidget(widget);
}

void KDSTextEditorManager::RemoveEditor(QWidget* widget, bool deleteWidget) {
    if (!widget || indexOf(widget) < 0) return;
    const bool wasShown = currentWidget() == widget;
    // The connection is cut first, so deleting the page does not reach SlotWidgetDestroyed for a
    // page already removed.
    disconnect(widget, &QObject::destroyed, this, &KDSTextEditorManager::SlotWidgetDestroyed);
    removeWidget(widget);
    if (deleteWidget) delete widget;
    // NumEditorsChanged is emitted here only when the stack becomes empty.
    if (count() == 0) emit NumEditorsChanged();
    // Removing the shown page makes the last editor page the shown one.
    if (wasShown) ShowLastEditor();
}

void KDSTextEditorManager::SetCurrentIndex(int index) {
    if (index < 0 || index >= count()) return;
    setCurrentIndex(index);
    emit VisibleEditorChanged(currentWidget());
}

void KDSTextEditorManager::SetCurrentEditor(QWidget* widget) {
    if (!widget || indexOf(widget) < 0) return;
    setCurrentWidget(widget);
    emit VisibleEditorChanged(widget);
}

bool KDSTextEditorManager::NewFile(const QString& name) {
    // The font is read before the new page exists, so the new page takes the font of the page
    // shown until now.
    const QFont font = GetCurrentFont();
    KDSTextEditor* editor = new KDSTextEditor(this);
    // The counter moves only for blank names, so no untitled number comes up twice.
    editor->setWindowTitle(name.trimmed().isEmpty() ? QString("[untitled%1]").arg(g_nextUntitled++) : name);
    editor->SetFileName(name.trimmed().isEmpty() ? QString() : name);
    editor->SetEditorFont(font);
    connect(editor, &KDSTextEditor::SaveContents, this, &KDSTextEditorManager::SlotSaveContents);
    AddEditor(editor);
    SetCurrentEditor(editor);
    emit NumEditorsChanged();
    return true;
}

void KDSTextEditorManager::SaveCurrent(bool saveAs) {
    if (KDSTextEditor* editor = GetCurrentEditor()) SaveEditor(editor, saveAs);
}

bool KDSTextEditorManager::OpenFile(const QString& path) {
    QString chosen = path;
    if (chosen.trimmed().isEmpty())
        chosen = KDSGetDialogService()->GetOpenFileName(this, "Open File in Editor", QString(),
                                                        KDSTextEditor::GetFileFilter());
    // When no file is chosen or it cannot be read, nothing is created, because the file is read
    // before the page exists.
    if (chosen.trimmed().isEmpty()) return false;
    QString text;
    if (!KDSTextEditor::ReadTextFile(chosen, text)) return false;
    NewFile(chosen);
    // NewFile has made the new page current, so this is that page.
    KDSTextEditor* editor = GetCurrentEditor();
    editor->SetText(text);
    // The text just loaded does not count as a change.
    editor->SetModified(false);
    return true;
}

bool KDSTextEditorManager::SaveEditor(KDSTextEditor* editor, bool saveAs) {
    if (!editor || !editor->SaveFile("Save File", saveAs)) return false;
    // The title is changed only after a successful save.
    editor->setWindowTitle(editor->GetFileName());
    emit CurrentEditorTitleChanged(editor->GetFileName());
    return true;
}

bool KDSTextEditorManager::QuerySave(KDSTextEditor* editor, bool* cancelled) {
    if (!editor || !editor->IsModified()) return false;
    // The answer is the button's index: 0 for Yes, 1 for No and 2 for Cancel.
    QStringList buttons = QStringList() << "Yes" << "No";
    if (cancelled) buttons << "Cancel";
    const int answer = KDSGetDialogService()->ShowMessageBox(
        this, KDSDialogService::WARNING, QString::fromLatin1(KDSGetShortAppName().GetStr()),
        QString("File '%1' has been modified. Save changes?").arg(GetTitle(editor)), buttons, 0);
    if (answer == 0) {
        if (SaveEditor(editor, false)) return true;
        // A save that fails or is cancelled must not lose the page.
        if (cancelled) *cancelled = true;
        return false;
    }
    // Any answer other than Yes or No counts as cancelled.
    if (answer != 1 && cancelled) *cancelled = true;
    return false;
}

void KDSTextEditorManager::CloseCurrent() {
    KDSTextEditor* editor = GetCurrentEditor();
    if (!editor) return;
    bool cancelled = false;
    QuerySave(editor, &cancelled);
    // The page goes after No, after a successful save and when it was not modified.
    if (!cancelled) RemoveEditor(editor, true);
}

bool KDSTextEditorManager::CloseAll(bool offerCancel) {
    // GetEditors returns a list made before the loop, so removing pages does not disturb it.
    // Without offerCancel, a page goes even when its save fails.
    for (KDSTextEditor* editor : GetEditors()) {
        bool cancelled = false;
        QuerySave(editor, offerCancel ? &cancelled : nullptr);
        if (cancelled) return false;
        RemoveEditor(editor, true);
    }
    return true;
}

bool KDSTextEditorManager::ShowLastEditor() {
    const QList<KDSTextEditor*> editors = GetEditors();
    if (editors.isEmpty()) return false;
    // Pages that are not editors are skipped, so this is the last editor page.
    SetCurrentEditor(editors.last());
    return true;
}

QStringList KDSTextEditorManager::GetTitles() const {
    QStringList titles;
    for (int i = 0; i < count(); ++i) titles << GetTitle(widget(i));
    return titles;
}

QList<KDSTextEditor*> KDSTextEditorManager::GetEditors() const {
    QList<KDSTextEditor*> editors;
    for (int i = 0; i < count(); ++i)
        if (KDSTextEditor* editor = qobject_cast<KDSTextEditor*>(widget(i))) editors << editor;
    return editors;
}

KDSTextEditor* KDSTextEditorManager::GetCurrentEditor() const { return qobject_cast<KDSTextEditor*>(currentWidget()); }

QFont KDSTextEditorManager::GetCurrentFont() const {
    const KDSTextEditor* editor = GetCurrentEditor();
    // Without a shown editor the editors' default font is used.
    return editor ? editor->GetEditorFont() : KDSTextEditor::GetDefaultFont();
}

void KDSTextEditorManager::SetFontOfAll(const QFont& font) {
    for (KDSTextEditor* editor : GetEditors()) editor->SetEditorFont(font);
}

void KDSTextEditorManager::FocusCurrent() {
    if (KDSTextEditor* editor = GetCurrentEditor()) editor->SetFocusToText();
}

void KDSTextEditorManager::SlotWidgetDestroyed(QObject* object) {
    for (int i = 0; i < count(); ++i) {
        // Only the pointer is compared, since the object is already being destroyed.
        if (static_cast<QObject*>(widget(i)) != object) continue;
        removeWidget(widget(i));
        if (count() == 0) emit NumEditorsChanged();
        return;
    }
}

// The Ctrl+S of an editor saves under its current name.
void KDSTextEditorManager::SlotSaveContents(KDSTextEditor* editor) { SaveEditor(editor, false); }
