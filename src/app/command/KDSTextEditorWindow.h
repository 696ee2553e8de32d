// The text editor window: a top-level dialog without parent that holds the
// editor pages (KDSTextEditorManager) with the File, Edit and Window menus,
// the find dialog and the font choice. It lives from first use until the
// main window is deleted; its title is the shown page's title, or
// "Pelar Editor" while no page is shown.
#pragma once

#include <QDialog>

#include "VTOString.h"

class QAction;
class QMenu;
class QMenuBar;
class KDSTextEditFindDialog;
class KDSTextEditor;
class KDSTextEditorManager;

class KDSTextEditorWindow : public QDialog {
    Q_OBJECT

public:
    KDSTextEditorWindow();
    ~KDSTextEditorWindow() override;

    // Closes every page, asking to save each modified one; true when all
    // were closed.
    bool CloseAllEditors();
    // Opens the file in a new page; false, with no page, when it cannot be
    // read.
    bool OpenFile(const VTString& path);
    // Opens a new untitled page. True.
    bool NewFile();
    // The shown page; null when none.
    KDSTextEditor* GetCurrentEditor() const;

    KDSTextEditorManager* GetEditorManager() const { return m_pManager; }
    KDSTextEditFindDialog* GetFindDialog() const { return m_pFindDialog; }
    QMenu* GetWindowMenu() const { return m_pWindowMenu; }

public slots:
    void SlotEditorNewFile();
    void SlotEditorOpenFile();
    void SlotEditorSaveFile();
    void SlotEditorSaveFileAs();
    void SlotEditorCloseFile();
    void SlotClose();
    void SlotEditorFind();
    void SlotEditorFindAgain();
    void SlotSelectFont();
    void SlotVisibleEditorChanged(const QWidget* widget);
    void SlotSetCurrentTitle(const QString& text);
    void SlotWindowMenuEditorSelected();

private:
    // The actions follow whether a page is shown; the Window menu lists the
    // pages.
    void RebuildWindowList();
    // The title of the shown page, "Pelar Editor" without one.
    void RefreshTitle();

    QMenuBar* m_pMenuBar;
    QMenu* m_pFileMenu;
    QMenu* m_pEditMenu;
    QMenu* m_pWindowMenu;
    QAction* m_pActionNew;
    QAction* m_pActionOpen;
    QAction* m_pActionSave;
    QAction* m_pActionSaveAs;
    QAction* m_pActionClose;
    QAction* m_pActionFind;
    QAction* m_pActionFindAgain;
    QAction* m_pActionFont;
    KDSTextEditFindDialog* m_pFindDialog;
    KDSTextEditorManager* m_pManager;
};
